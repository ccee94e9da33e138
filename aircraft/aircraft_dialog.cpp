/*
 * Shows the imported aircraft catalogue as a tree of category, manufacturer and type, next to a
 * list of the selected node's variations, and starts the import and the writing of airlines.cfg.
 * Selecting a node gathers pointers into the catalogue and hands them to the list model. A tick
 * changes the entry through such a pointer, then the unticked list, which is saved at once. An
 * import empties the catalogue on another thread, so the list has to be emptied first. The
 * unticked list has to be read before nodes are added, because new category boxes take their state
 * from it.
 */
#include "aircraft/aircraft_dialog.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <functional>
#include <set>
#include <vector>

#include "aircraft/airline_list.h"
#include "aircraft/unticked_aircraft.h"
#include "simulator/host_path.h"
#include "simulator/run_command.h"
#include "simulator/simulator_root.h"
#include "ui/program_resources.h"
#include "ui/qt_message_presenter.h"
#include "ui/window_texts.h"
#include "ui_aircraft_dialog.h"

namespace {

const QString kHelpText = QStringLiteral(
    "This dialog window imports your Flight Simulator aircraft. The aircraft is classified "
    "according to rules in the air_class.cfg file. Please open this file in a text editor and "
    "edit its contents (the format instructions are inside) if some of your aircraft is "
    "classified incorrectly. The Generate airlines.cfg button becomes enabled once aircraft is "
    "imported and it re-generates fs2002\\aircraft\\airlines.cfg with airlines actually found "
    "in your aircraft folder. Please note that FS seem to be case-sensitive in regard to "
    "airlines, and so is this utility. It is advisable to open the airlines.cfg after "
    "generation and check for occurrences like LUFTHANSA and Lufthansa, and then correct your "
    "aircraft.cfg files so that you will have the correct spelling. Please also note that the "
    "airlines.cfg actually contains ATC callsigns, not the airline public names. Therefore if "
    "you have a third-party British Airways aircraft it should have Speed Bird in the "
    "atc_airline field. After the aircraft is imported, you may double-click  aircraft in the "
    "list view to open its aircraft.cfg file (double-click in the list view) and edit it if you "
    "have to make changes. You will have to import the aircraft again after modifying "
    "aircraft.cfg file. Using checkboxes you may specify that you do not want a particular "
    "aircraft or class to be used for AI.");

// Needed because the Generate button stays enabled after one complete import, even when a later
// import in the same window fails.
constexpr const char* kAirlinesFromFailedImport =
    "The last aircraft import failed, so airlines.cfg was not changed: it would have "
    "lost the airlines of the aircraft that were not read. Import the aircraft again "
    "first.";

// Tree nodes keep their level and the bytes of their text.
constexpr int kLevelRole = Qt::UserRole;
// The text on show has been through ToDisplayText, so lookups in the catalogue and the unticked
// list use these bytes instead.
constexpr int kBytesRole = Qt::UserRole + 1;

// The order is that of the headings in headerData, and kColumnCount has to stay last, since it
// sizes that array and ends the column loops.
enum Column { kVariation, kCallsign, kAtcId, kTitle, kLocation, kColumnCount };

// A node without the role gives an empty string, as an invalid QVariant converts to an empty byte
// array.
std::string ItemBytes(const QTreeWidgetItem* item) {
    return item->data(0, kBytesRole).toByteArray().toStdString();
}

}  // namespace

// The variations of the selected type, one row per entry of the catalogue.
// Rows point into the catalogue, so the list is emptied before anything can
// empty the catalogue; the check boxes read and set the entry's useForAi.
class VariationListModel : public QAbstractTableModel, public FastRowOrder {
  public:
    using QAbstractTableModel::QAbstractTableModel;

    // `locked`: the rows whose category is unticked, whose own box cannot
    // tick them.
    void Fill(std::vector<AircraftEntry*> entries, std::vector<bool> locked = {}) {
        // Both vectors change between begin and end of the reset, so no view or proxy asks for a
        // row while their lengths differ.
        beginResetModel();
        entries_ = std::move(entries);
        locked_ = std::move(locked);
        // Pads with false, so a call without `locked` leaves every row free to tick, and
        // locked_[row] is valid for each row of entries_.
        locked_.resize(entries_.size());
        endResetModel();
    }
    void Clear() { Fill({}); }
    // Called with the entry whose box the user changed.
    std::function<void(const AircraftEntry&)> ticked;
    // The row is not checked, and the reference is good only until the catalogue is emptied or
    // rebuilt.
    const AircraftEntry& Entry(int row) const { return *entries_[row]; }

    // A flat table: a valid parent is a cell, and cells have no children.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(entries_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : kColumnCount;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags flags = QAbstractTableModel::flags(index);
        // A locked row still reports its check state in data(), but without this flag the view
        // does not let the user change it. setData refuses such a row as well, because the context
        // menu calls it directly and never looks at the flags.
        if (index.column() == kVariation && !locked_[index.row()]) {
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
        // The field as it is stored, without the conversion to display text. The size is passed
        // along, so a zero byte inside would not cut it short.
        if (role == ByteRowModel::kBytesRole) {
            const std::string& field = Field(entry, index.column());
            return QByteArray(field.data(), static_cast<qsizetype>(field.size()));
        }
        return {};
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::CheckStateRole || index.column() != kVariation ||
            locked_[index.row()]) {
            return false;
        }
        // Writes straight into the catalogue entry, so whoever reads the catalogue next sees the
        // tick. Any state but Unchecked counts as ticked.
        entries_[index.row()]->useForAi =
            static_cast<Qt::CheckState>(value.toInt()) != Qt::Unchecked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        // Comes after the entry has changed, since the receiver reads useForAi from it to learn
        // the new state. Fill does not come through here, so showing a list saves nothing.
        if (ticked) {
            ticked(*entries_[index.row()]);
        }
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

    // `a` and `b` are rows of this model, not positions in the sorted view.
    bool RowLess(int a, int b, int column) const override {
        return CompareCellTexts(Field(Entry(a), column), Field(Entry(b), column)) < 0;
    }
    // One matching column is enough, so a filter text found only in the folder path keeps the row
    // too.
    bool RowContains(int row, const QString& needle) const override {
        for (int column = 0; column < kColumnCount; ++column) {
            if (CellContains(Field(Entry(row), column), needle)) {
                return true;
            }
        }
        return false;
    }

  private:
    // Returns a reference into the entry, so sorting and filtering copy no strings. The default
    // case serves kLocation.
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
    // Parallel to entries_: the same index means the same row, and Fill replaces both together.
    std::vector<bool> locked_;
};

CAircraftDialog::CAircraftDialog(std::vector<AircraftModel>& aircraftModels,
                                 CategoryTable& categories, const WorkingFolder& folder,
                                 QWidget* parent, bool catalogueComplete)
    : QDialog(parent),
      QtWindowSink(this),
      aircraftModels_(aircraftModels),
      categories_(categories),
      folder_(folder),
      catalogueComplete_(catalogueComplete && !aircraftModels.empty()),
      ui_(std::make_unique<Ui::CAircraftDialog>()) {
    ui_->setupUi(this);
    variations_ = new VariationListModel(this);
    variations_->ticked = [this](const AircraftEntry& entry) { OnVariationTicked(entry); };
    shownVariations_ = SetUpReportView(*ui_->list, *variations_);
    UseClearCheckBoxes(*ui_->list);
    // Stays disabled until a tree node is selected; OnTreeSelectionChanged switches it from then
    // on.
    ui_->list->setEnabled(false);
    filterBox_ = AddFilterBox(*ui_->list, *shownVariations_, "listFilter");
    OpenRowsOnDoubleClickAndEnter(*ui_->list, [this](int row) { OpenAircraftConfig(row); });
    ui_->list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui_->list, &QWidget::customContextMenuRequested, this,
            &CAircraftDialog::OnListContextMenu);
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
    // reject() ends in done(), so this button also waits for a running procedure, as closing the
    // window does.
    connect(ui_->close, &QPushButton::clicked, this, &QDialog::reject);
    // On a row of its own: the row of the window's four buttons must still
    // fit a small screen with a large font.
    ui_->buttonRow->removeWidget(ui_->restoreAirlines);
    auto* restoreRow = new QHBoxLayout;
    restoreRow->addStretch(1);
    restoreRow->addWidget(ui_->restoreAirlines);
    // The index is looked up at this moment, so the new row lands directly above the button row
    // whatever was inserted earlier.
    ui_->aircraftLayout->insertLayout(ui_->aircraftLayout->indexOf(ui_->buttonRow), restoreRow);
    connect(ui_->restoreAirlines, &QPushButton::clicked, this, &CAircraftDialog::OnRestoreAirlines);
    connect(ui_->tree, &QTreeWidget::itemSelectionChanged, this,
            &CAircraftDialog::OnTreeSelectionChanged);
    connect(ui_->tree, &QTreeWidget::itemChanged, this, &CAircraftDialog::OnTreeItemChanged);
    EnableRestoreAirlines();
    // What the last visit imported is still held, and shown.
    if (!aircraftModels_.empty()) {
        // Has to precede AddCatalogueToTree: FindOrAddTreeNode sets each new category box from
        // unticked_, and an empty set would show every category as ticked.
        ReadUnticked();
        AddCatalogueToTree();
        // A catalogue left by a failed import is shown, but the button stays off until an import
        // completes.
        if (catalogueComplete_) {
            ui_->generateAirlines->setEnabled(true);
        }
    }

    OpenAtDialogUnits(*this, 408, 287, true);
    RememberGeometry(*this, QStringLiteral("windows/aircraft"));
    const QSize tree = DialogUnitsToPixels(font(), 125, 0);
    const QSize list = DialogUnitsToPixels(font(), 269, 0);
    ui_->treeAndList->setSizes({tree.width(), list.width()});
    // The title and the folder are long, and what tells the paints apart:
    // they keep half of the list; the rest are short words.
    KeepColumnProportions(*ui_->list, ContentWidths(*ui_->list, {kTitle, kLocation}, 0.5));
}

// Defined here, where Ui::CAircraftDialog is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
CAircraftDialog::~CAircraftDialog() = default;

void CAircraftDialog::SetStatusText(const std::string& text) {
    // ImportAircraft calls this from the thread that OffThread gives it, while widgets may be
    // touched only on the window's own thread.
    OnWindowThread([&] {
        statusText_ = text;
        statusLine_->setText(WindowStatusText(text));
    });
}

void CAircraftDialog::done(int result) {
    // When the runner defers the close, it gets a callback that enters done() again with the same
    // result, so the dialog closes through this one path.
    if (!runner_.DeferClose([this, result] { done(result); })) {
        QDialog::done(result);
    }
}

void CAircraftDialog::AddCatalogueToTree() {
    for (const AircraftModel& model : aircraftModels_) {
        // Category comes from the model, manufacturer and type from each variation, so one model
        // can spread over several branches. A model without variations adds no node, not even its
        // category.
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
    // childCount() doubles as "no place found yet", which also means appending at the end. With
    // Airbus and Cessna present, Boeing first sorts before the child at 1, so place becomes 1 and
    // stays there. With Boeing present, boeing compares equal without case, but its first byte 98
    // is not below 66, so it goes after.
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
    // Without this, setting up a node could raise itemChanged and reach OnTreeItemChanged as if
    // the user had clicked the box.
    const QSignalBlocker quiet(ui_->tree);
    // Only categories carry a box in the tree; single variations are ticked in the list.
    if (level == kCategoryLevel) {
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(0, unticked_.categories.contains(text) ? Qt::Unchecked : Qt::Checked);
    }
    root->insertChild(place, node);
    return node;
}

void CAircraftDialog::ReadUnticked() {
    if (std::string error; !ReadUntickedFile(folder_, unticked_, error)) {
        unticked_ = {};
    }
    // The boxes are being brought in line with the file, which is not a change by the user and
    // must not be written back.
    const QSignalBlocker quiet(ui_->tree);
    for (int i = 0; i < ui_->tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = ui_->tree->topLevelItem(i);
        node->setCheckState(
            0, unticked_.categories.contains(ItemBytes(node)) ? Qt::Unchecked : Qt::Checked);
    }
}

// Every change is written at once: the list is the user's, and a window
// closed by a crash must not lose it.
void CAircraftDialog::SaveUnticked() {
    if (std::string error; !WriteUntickedFile(folder_, unticked_, error)) {
        ShowMessage(error, kProductName, MessageIcon::Error);
    }
}

// The list is kept by title, and setData has already stored the new state in the entry. Category
// ticks leave these titles alone, which is how each variation finds its own state again later.
void CAircraftDialog::OnVariationTicked(const AircraftEntry& entry) {
    if (entry.useForAi) {
        unticked_.titles.erase(entry.title);
    } else {
        unticked_.titles.insert(entry.title);
    }
    SaveUnticked();
}

// A category unticked keeps every variation of its models away, those
// installed later too; ticked again, each variation is as its own box says.
void CAircraftDialog::OnTreeItemChanged(QTreeWidgetItem* node, int column) {
    // itemChanged is raised for any data of any node; only a category's first column holds a box.
    if (column != 0 || node->data(0, kLevelRole).toInt() != kCategoryLevel) {
        return;
    }
    const std::string category = ItemBytes(node);
    const bool used = node->checkState(0) != Qt::Unchecked;
    // The box already agrees with the list, so something else about the node changed and there is
    // nothing to save.
    if (used == !unticked_.categories.contains(category)) {
        return;
    }
    if (used) {
        unticked_.categories.erase(category);
    } else {
        unticked_.categories.insert(category);
    }
    // The flag is worked out anew from both sets, not simply copied from the box, so a title
    // unticked by itself stays off when its category is ticked again.
    for (AircraftModel& model : aircraftModels_) {
        if (model.category == category) {
            for (auto& [title, entry] : model.variations) {
                entry.useForAi = UsedForAi(unticked_, model.category, title);
            }
        }
    }
    SaveUnticked();
    // The selection has not changed, so no signal would refresh the list; this call redraws the
    // ticks and locks or frees the rows.
    OnTreeSelectionChanged();
}

// The import empties the catalogue that the rows point into, so the list goes
// first, and with it the selection that filled it: a node still highlighted
// over an empty list would not fill it again when clicked.
void CAircraftDialog::OnImportAircraft() {
    runner_.Run(QStringLiteral("importing"), [this] {
        ui_->tree->clearSelection();
        ui_->tree->setCurrentItem(nullptr);
        // clearSelection empties the list only if something was selected; this covers the other
        // case. No row may be left once the import starts, as each holds a pointer that
        // models.clear() makes invalid.
        variations_->Clear();
        ui_->list->setEnabled(false);
        // Also false when the user stopped the import, since a stop is returned as a failure with
        // an empty reason.
        catalogueComplete_ = runner_.OffThread([this] {
            return ImportAircraft(aircraftModels_, categories_, folder_, *this).complete();
        });
        // The import applied the file to the entries through a copy of its own. Reading it here
        // keeps unticked_ in step, for the boxes now and for the next save.
        ReadUnticked();
        // After a failed import the nodes of earlier ones stay in the tree, and selecting one
        // lists whatever part of the catalogue was read.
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
    // Runs whichever way the block above ended, because its returns leave only the lambda. A newly
    // written airlines.cfg can change whether there is something to restore.
    EnableRestoreAirlines();
}

void CAircraftDialog::OnRestoreAirlines() {
    runner_.Run(QStringLiteral("writing airlines.cfg"), [this] {
        std::string root;
        std::string message;
        if (!GetSimulatorRoot(root, message)) {
            ShowMessage(message, kProductName, MessageIcon::Error);
            return;
        }
        RestoreAirlinesFile(root, *this);
    });
    EnableRestoreAirlines();
}

// Looked up quietly: a window that merely opens says nothing about the
// registry.
void CAircraftDialog::EnableRestoreAirlines() {
    int failure = 0;
    const std::optional<std::string> root = FindSimulatorRoot(failure);
    // Without a simulator folder the button is off and the backup is not looked at; the failure
    // code is dropped on purpose.
    ui_->restoreAirlines->setEnabled(root && AirlinesBackupWouldChange(*root));
}

// A type node lists the variations of its manufacturer and type; a category
// or a manufacturer node those below it; none leaves the list empty.
void CAircraftDialog::OnTreeSelectionChanged() {
    const QList<QTreeWidgetItem*> selected = ui_->tree->selectedItems();
    const QTreeWidgetItem* node = selected.isEmpty() ? nullptr : selected.front();
    if (!node) {
        variations_->Clear();
        ui_->list->setEnabled(false);
        return;
    }
    std::vector<AircraftEntry*> entries;
    switch (node->data(0, kLevelRole).toInt()) {
        case kTypeLevel:
            // Only manufacturer and type are passed, not the category, so the rows need not all
            // belong to the category above the selected node.
            entries = VariationsOfType(aircraftModels_, ItemBytes(node->parent()), ItemBytes(node));
            break;
        case kManufacturerLevel: {
            const std::string manufacturer = ItemBytes(node);
            entries =
                VariationsOfCategory(aircraftModels_, ItemBytes(node->parent()), &manufacturer);
            break;
        }
        default:
            entries = VariationsOfCategory(aircraftModels_, ItemBytes(node));
            break;
    }
    // A variation whose model's category is unticked stays unticked.
    std::set<const AircraftEntry*> ofUntickedCategories;
    // Hence the lock is decided per entry, from the category of the model that owns it, not from
    // the selected node. Entries are compared by address, which works because the rows point at
    // the catalogue's own objects.
    for (const AircraftModel& model : aircraftModels_) {
        if (unticked_.categories.contains(model.category)) {
            for (const auto& [title, entry] : model.variations) {
                ofUntickedCategories.insert(&entry);
            }
        }
    }
    std::vector<bool> locked;
    // One flag per entry in the same order, built before `entries` is moved into the model.
    for (const AircraftEntry* entry : entries) {
        locked.push_back(ofUntickedCategories.contains(entry));
    }
    variations_->Fill(std::move(entries), std::move(locked));
    ui_->list->setEnabled(true);
}

void CAircraftDialog::OpenAircraftConfig(int row) {
    // A file of the simulator, named as Windows names it.
    const std::string& location = variations_->Entry(row).location;
    // Turns the Windows path into one the host can open; an empty result means that no such file
    // was found.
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

void CAircraftDialog::OpenAircraftFolder(int row) {
    const std::string& location = variations_->Entry(row).location;
    const std::filesystem::path file = ResolveHostPath(location);
    if (file.empty()) {
        ShowWindowMessage(this,
                          "Velmora could not open the folder of " + location +
                              ": the file is not there. Import the aircraft again.",
                          kProductName, MessageIcon::Error);
        return;
    }
    // The aircraft.cfg is resolved first and its parent opened, so the folder opens only if the
    // file is still there.
    OpenFolder(*this, file.parent_path());
}

// What a user does to one aircraft: its files, its title for a search
// elsewhere, and its tick.
void CAircraftDialog::OnListContextMenu(const QPoint& position) {
    const QModelIndex index = ui_->list->indexAt(position);
    if (!index.isValid()) {
        return;
    }
    // The clicked index belongs to the sorted and filtered view, while the handlers below need the
    // row of the model underneath. The first line on show may be row 7 there.
    const int row = shownVariations_->SourceRow(index);
    // Reads the box from the first column, whichever column was clicked.
    const QModelIndex tick = variations_->index(row, kVariation);
    const bool ticked = tick.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // popup() returns at once, so the menu must outlive this method; it lives on the heap and
    // deletes itself when closed.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("rowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [menu](const QString& text, const char* name, auto&& triggered) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        // With the menu as context object, the connections end together with it.
        connect(action, &QAction::triggered, menu, triggered);
    };
    add(QStringLiteral("&Open aircraft.cfg"), "openConfig",
        [this, row] { OpenAircraftConfig(row); });
    add(QStringLiteral("Open its &folder"), "openFolder", [this, row] { OpenAircraftFolder(row); });
    add(QStringLiteral("&Copy the title"), "copyTitle", [this, row] {
        QApplication::clipboard()->setText(ToDisplayText(variations_->Entry(row).title));
    });
    add(ticked ? QStringLiteral("&Untick: not for AI traffic")
               : QStringLiteral("&Tick: for AI traffic"),
        "toggleTick", [this, row, ticked] {
            // The new state is the opposite of the one read when the menu opened, so the action
            // does what its caption says. Going through setData also updates the view and saves
            // the unticked list.
            variations_->setData(variations_->index(row, kVariation),
                                 ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        });
    // For a scrolling view the position is relative to the viewport, not to the widget with its
    // header, so the viewport does the mapping.
    menu->popup(ui_->list->viewport()->mapToGlobal(position));
}
