#include "aircraft/aircraft_dialog.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <vector>

#include "aircraft/airline_list.h"
#include "simulator/host_path.h"
#include "simulator/run_command.h"
#include "simulator/simulator_root.h"
#include "ui/qt_message_presenter.h"
#include "ui_aircraft_dialog.h"

namespace {

const QString kHelpText = QStringLiteral(
    "This dialog window imports yout Flight Simulator aircraft. The aircraft is classified "
    "according to rules in the air_class.cfg file. Please open this file in the notepad and "
    "edit its contents (the format instructions are inside) if some of your aircraft is "
    "classified incorrectly. The Generate airlines.cfg button becomes enabled once aircraft is "
    "imported and it re-generates fs2002\\aircraft\\airlines.cfg with airlines actually found "
    "in your aircraft folder. Please note that FS seem to be case-sensitive in regard to "
    "airlines, and so is this utility. It is advisable to open the airlines.cfg after "
    "generation and check for occurenses like LUFTHANSA and Lufthansa, and then correct your "
    "aircraft.cfg files so that you will have the correct spelling. Please also note that the "
    "airlines.cfg actully contains ATC callsigns, not the airline public names. Therefore if "
    "you have a third-party British Airways aircraft it should have Speed Bird in the "
    "atc_airline field. After the aircraft is imported, you may double-click  aircraft in the "
    "list vew to open its aircraft.cfg file (double-click in the list view) and edit it if you "
    "have to make changes. You will have to import the aircraft again after modifying "
    "aircraft.cfg file. Using cheboxes you may specify that you do not want a particular "
    "aircraft or class to be used for AI.");

constexpr const char* kAirlinesFromFailedImport =
    "The last aircraft import failed, so airlines.cfg was not changed: it would have "
    "lost the airlines of the aircraft that were not read. Import the aircraft again "
    "first.";

// Tree nodes keep their level and the bytes of their text.
constexpr int kLevelRole = Qt::UserRole;
constexpr int kBytesRole = Qt::UserRole + 1;

enum Column { kVariation, kCallsign, kAtcId, kTitle, kLocation, kColumnCount };

std::string ItemBytes(const QTreeWidgetItem* item) {
    return item->data(0, kBytesRole).toByteArray().toStdString();
}

}  // namespace

// The variations of the selected type, one row per entry of the catalogue.
// Rows point into the catalogue, so the list is emptied before anything can
// empty the catalogue; the check boxes read and set the entry's useForAi.
class VariationListModel : public QAbstractTableModel {
  public:
    using QAbstractTableModel::QAbstractTableModel;

    void Fill(std::vector<AircraftEntry*> entries) {
        beginResetModel();
        entries_ = std::move(entries);
        endResetModel();
    }
    void Clear() { Fill({}); }
    const AircraftEntry& Entry(int row) const { return *entries_[row]; }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(entries_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : kColumnCount;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags flags = QAbstractTableModel::flags(index);
        if (index.column() == kVariation) {
            flags |= Qt::ItemIsUserCheckable;
        }
        return flags;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) {
            return {};
        }
        const AircraftEntry& entry = Entry(index.row());
        if (role == Qt::CheckStateRole && index.column() == kVariation) {
            return entry.useForAi ? Qt::Checked : Qt::Unchecked;
        }
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
            return ToDisplayText(Field(entry, index.column()));
        }
        if (role == ByteRowModel::kBytesRole) {
            const std::string& field = Field(entry, index.column());
            return QByteArray(field.data(), static_cast<qsizetype>(field.size()));
        }
        return {};
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::CheckStateRole || index.column() != kVariation) {
            return false;
        }
        entries_[index.row()]->useForAi =
            static_cast<Qt::CheckState>(value.toInt()) != Qt::Unchecked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const char* const headings[kColumnCount] = {"Variation", "ATC Callsign", "ATC id",
                                                           "FS Title", "Location"};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < kColumnCount) {
            return QString::fromLatin1(headings[section]);
        }
        return {};
    }

  private:
    static const std::string& Field(const AircraftEntry& entry, int column) {
        switch (column) {
            case kVariation:
                return entry.uiVariation;
            case kCallsign:
                return entry.atcAirline;
            case kAtcId:
                return entry.atcId;
            case kTitle:
                return entry.title;
            default:
                return entry.location;
        }
    }

    std::vector<AircraftEntry*> entries_;
};

CAircraftDialog::CAircraftDialog(std::vector<AircraftModel>& aircraftModels,
                                 CategoryTable& categories, const WorkingFolder& folder,
                                 QWidget* parent)
    : QDialog(parent),
      QtWindowSink(this),
      aircraftModels_(aircraftModels),
      categories_(categories),
      folder_(folder),
      ui_(std::make_unique<Ui::CAircraftDialog>()) {
    aircraftModels_.clear();
    ui_->setupUi(this);
    variations_ = new VariationListModel(this);
    ui_->list->setModel(variations_);
    SetUpReportView(*ui_->list);
    UseClearCheckBoxes(*ui_->list);
    ui_->list->setEnabled(false);
    ui_->list->viewport()->installEventFilter(this);
    KeepTreeColumnWide(*ui_->tree);
    ui_->helpText->setText(kHelpText);
    ScrollTexts(*ui_->aircraftLayout, ui_->aircraftLayout->indexOf(ui_->helpText), {ui_->helpText},
                0);
    statusLine_ = AddResultLine(*ui_->aircraftLayout,
                                ui_->aircraftLayout->indexOf(ui_->treeAndList) + 2, "statusLine");
    runner_.AddProgressRow(*statusLine_);

    connect(ui_->importAircraft, &QPushButton::clicked, this, &CAircraftDialog::OnImportAircraft);
    connect(ui_->openAirClass, &QPushButton::clicked, this, &CAircraftDialog::OnOpenAirClass);
    connect(ui_->generateAirlines, &QPushButton::clicked, this,
            &CAircraftDialog::OnGenerateAirlines);
    connect(ui_->close, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->tree, &QTreeWidget::itemSelectionChanged, this,
            &CAircraftDialog::OnTreeSelectionChanged);

    OpenAtDialogUnits(*this, 408, 287, true);
    const QSize tree = DialogUnitsToPixels(font(), 125, 0);
    const QSize list = DialogUnitsToPixels(font(), 269, 0);
    ui_->treeAndList->setSizes({tree.width(), list.width()});
    // Each column a fifth of the list, less a pixel, at every width.
    KeepColumnProportions(
        *ui_->list, [](int width) { return QList<int>(kColumnCount, width / kColumnCount - 1); });
}

CAircraftDialog::~CAircraftDialog() = default;

void CAircraftDialog::SetStatusText(const std::string& text) {
    OnWindowThread([&] {
        statusText_ = text;
        statusLine_->setText(ToDisplayText(text));
    });
}

void CAircraftDialog::done(int result) {
    if (!runner_.DeferClose([this, result] { done(result); })) {
        QDialog::done(result);
    }
}

bool CAircraftDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->list->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        OnListDoubleClicked(static_cast<QMouseEvent*>(event)->position().toPoint());
    }
    return QDialog::eventFilter(watched, event);
}

void CAircraftDialog::AddCatalogueToTree() {
    for (const AircraftModel& model : aircraftModels_) {
        for (const auto& [title, entry] : model.variations) {
            QTreeWidgetItem* node = FindOrAddTreeNode(nullptr, model.category, kCategoryLevel);
            node = FindOrAddTreeNode(node, entry.uiManufacturer, kManufacturerLevel);
            FindOrAddTreeNode(node, entry.uiType, kTypeLevel);
        }
    }
}

// Siblings are matched by their bytes and placed in alphabetical order of
// what they show, capitals and small letters alike; equal names in another
// case fall back to byte order, so the place of every node is fixed.
QTreeWidgetItem* CAircraftDialog::FindOrAddTreeNode(QTreeWidgetItem* parent,
                                                    const std::string& text, int level) {
    QTreeWidgetItem* root = parent ? parent : ui_->tree->invisibleRootItem();
    const QString shown = ToDisplayText(text);
    int place = root->childCount();
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* child = root->child(i);
        const std::string bytes = ItemBytes(child);
        if (bytes == text) {
            return child;
        }
        if (place == root->childCount()) {
            const int order = QString::compare(shown, child->text(0), Qt::CaseInsensitive);
            if (order < 0 || (order == 0 && text < bytes)) {
                place = i;
            }
        }
    }
    auto* node = new QTreeWidgetItem(QStringList(shown));
    node->setData(0, kLevelRole, level);
    node->setData(0, kBytesRole, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    root->insertChild(place, node);
    return node;
}

// The import empties the catalogue that the rows point into, so the list goes
// first, and with it the selection that filled it: a node still highlighted
// over an empty list would not fill it again when clicked.
void CAircraftDialog::OnImportAircraft() {
    runner_.Run(QStringLiteral("importing"), [this] {
        ui_->tree->clearSelection();
        ui_->tree->setCurrentItem(nullptr);
        variations_->Clear();
        ui_->list->setEnabled(false);
        catalogueComplete_ = runner_.OffThread([this] {
            return ImportAircraft(aircraftModels_, categories_, folder_, *this).complete();
        });
        if (catalogueComplete_) {
            AddCatalogueToTree();
            // Once enabled, for the rest of the window's life.
            runner_.Enable(*ui_->generateAirlines);
        }
    });
}

void CAircraftDialog::OnOpenAirClass() {
    OpenInEditor(*this, folder_.File("air_class.cfg"));
}

void CAircraftDialog::OnGenerateAirlines() {
    runner_.Run(QStringLiteral("writing airlines.cfg"), [this] {
        if (!catalogueComplete_) {
            ShowMessage(kAirlinesFromFailedImport, kProductName, MessageIcon::Warning);
            return;
        }
        std::string root;
        std::string message;
        if (!GetSimulatorRoot(root, message)) {
            ShowMessage(message, kProductName, MessageIcon::Error);
            return;
        }
        GenerateAirlinesFile(aircraftModels_, root, *this);
    });
}

// A type node lists the variations of its manufacturer and type; any other
// node, or none, leaves the list empty.
void CAircraftDialog::OnTreeSelectionChanged() {
    const QList<QTreeWidgetItem*> selected = ui_->tree->selectedItems();
    const QTreeWidgetItem* node = selected.isEmpty() ? nullptr : selected.front();
    if (!node || node->data(0, kLevelRole).toInt() != kTypeLevel || !node->parent()) {
        variations_->Clear();
        ui_->list->setEnabled(false);
        return;
    }
    variations_->Fill(
        VariationsOfType(aircraftModels_, ItemBytes(node->parent()), ItemBytes(node)));
    ui_->list->setEnabled(true);
}

void CAircraftDialog::OnListDoubleClicked(const QPoint& position) {
    const QModelIndex index = ui_->list->indexAt(position);
    if (!index.isValid()) {
        return;
    }
    // A file of the simulator, named as Windows names it.
    const std::string& location = variations_->Entry(index.row()).location;
    const std::filesystem::path file = ResolveHostPath(location);
    if (file.empty()) {
        ShowWindowMessage(this,
                          "Velmora could not open " + location +
                              " in an editor: the file is not there. Import the aircraft again.",
                          kProductName, MessageIcon::Error);
        return;
    }
    OpenInEditor(*this, file);
}
