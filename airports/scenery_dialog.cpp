#include "airports/scenery_dialog.h"

#include <QTreeWidgetItem>

#include "app/qt_message_presenter.h"
#include "ui_scenery_dialog.h"

namespace {

const QString kHelpText = QStringLiteral(
    "This dialog window imports the Airport and Facillity Directory from the Flight simulator "
    "directory. The process is a little slow. After AFD is imported, it is cached (in "
    "sccache.txt file) so that during subsequent runs you do not have to wait that long. Load "
    "from the cahed file is much faster.");

// Pictures of the tree levels in the main window's image list.
enum TreeImage { kRegionImage, kCountryImage, kStateImage, kCityImage, kAirportImage };

}  // namespace

CSceneryDialog::CSceneryDialog(AirportDirectory& directory, const ImageList& images,
                               QWidget* parent)
    : QDialog(parent),
      QtWindowSink(this),
      directory_(directory),
      images_(images),
      ui_(std::make_unique<Ui::CSceneryDialog>()) {
    ui_->setupUi(this);
    ui_->id1011->setText(kHelpText);
    connect(ui_->id1006, &QPushButton::clicked, this, &CSceneryDialog::OnImportFromFs);
    connect(ui_->id1007, &QPushButton::clicked, this, &CSceneryDialog::OnLoadCached);
    connect(ui_->id1, &QPushButton::clicked, this, &QDialog::accept);
    NameControlsByNumber(*this);
    OpenAtDialogUnits(*this, 262, 263, true);
}

CSceneryDialog::~CSceneryDialog() = default;

void CSceneryDialog::done(int result) {
    if (!running_) {
        QDialog::done(result);
    }
}

void CSceneryDialog::SetStatusBox(const std::string& text) {
    ui_->id1008->setText(ToDisplayText(text));
}

void CSceneryDialog::DeleteAllTreeItems() {
    ui_->id1009->clear();
}

// The items are built away from the view and handed over in one go: a
// directory holds tens of thousands of airports.
void CSceneryDialog::FillDirectoryTree() {
    const auto addItem = [this](QTreeWidgetItem* parent, const QString& text, TreeImage image) {
        auto* item = new QTreeWidgetItem(parent, QStringList(text));
        item->setIcon(0, images_.value(image));
        return item;
    };
    QList<QTreeWidgetItem*> regionItems;
    for (const auto& [region, countries] : directory_.regions()) {
        auto* regionItem = addItem(nullptr, ToDisplayText(region), kRegionImage);
        regionItems.push_back(regionItem);
        for (const auto& [country, states] : countries) {
            auto* countryItem = addItem(regionItem, ToDisplayText(country), kCountryImage);
            for (const auto& [state, cities] : states) {
                QTreeWidgetItem* cityParent = countryItem;
                if (state != "Default") {
                    cityParent = addItem(countryItem, ToDisplayText(state), kStateImage);
                }
                for (const auto& [city, airports] : cities) {
                    auto* cityItem = addItem(cityParent, ToDisplayText(city), kCityImage);
                    for (const auto& [name, icao] : airports) {
                        addItem(cityItem, ToDisplayText(name + " (" + icao + ")"), kAirportImage);
                    }
                }
            }
        }
    }
    ui_->id1009->addTopLevelItems(regionItems);
}

void CSceneryDialog::OnImportFromFs() {
    ReentryGuard guard(running_);
    if (!guard) {
        return;
    }
    // TODO(wire): ImportAfd(directory_, *this);
}

void CSceneryDialog::OnLoadCached() {
    ReentryGuard guard(running_);
    if (!guard) {
        return;
    }
    // TODO(wire): LoadCached(directory_, *this);
}
