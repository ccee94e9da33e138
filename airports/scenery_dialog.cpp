/*
 * Lets the user fill the airport directory by import or from the cache, and shows the result as a
 * tree. Both buttons lead to RunFilling, which empties the tree, runs the chosen function through
 * runner_ and refills the tree if the directory is complete. Meanwhile that function reports to
 * this object as its sink, and the status text it leaves decides whether the tree is filled.
 */
#include "airports/scenery_dialog.h"

#include <QLineEdit>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <vector>

#include "airports/directory_tree.h"
#include "ui/qt_message_presenter.h"
#include "ui/window_texts.h"
#include "ui_scenery_dialog.h"

namespace {

const QString kHelpText = QStringLiteral(
    "This dialog window imports the Airport and Facility Directory from the Flight simulator "
    "directory. The process is a little slow. After AFD is imported, it is cached (in "
    "sccache.txt file) so that during subsequent runs you do not have to wait that long. Load "
    "from the cached file is much faster.");

}  // namespace

CSceneryDialog::CSceneryDialog(AirportDirectory& directory, const ImageList& images,
                               const WorkingFolder& folder, QWidget* parent)
    : QDialog(parent),
      QtWindowSink(this),
      directory_(directory),
      images_(images),
      folder_(folder),
      ui_(std::make_unique<Ui::CSceneryDialog>()) {
    // Creates the widgets that the rest of the constructor works on, so it has to come first.
    ui_->setupUi(this);
    filterBox_ = AddTreeFilterBox(*ui_->directoryTree, "airportFilter");
    filterBox_->setPlaceholderText(QStringLiteral("Find airports by ICAO id or name (Ctrl+F)"));
    KeepTreeColumnWide(*ui_->directoryTree);
    ui_->loadCached->setToolTip(
        QStringLiteral("Loads the airports of the last import from sccache.txt, in a moment "
                       "instead of reading the scenery again."));
    ui_->helpText->setText(kHelpText);
    ScrollTexts(*ui_->sceneryLayout, ui_->sceneryLayout->indexOf(ui_->helpText), {ui_->helpText},
                0);
    // The counts of a complete import, below the progress of the command.
    resultLine_ = AddResultLine(*ui_->sceneryLayout,
                                ui_->sceneryLayout->indexOf(ui_->statusBox) + 1, "resultLine");
    runner_.AddProgressRow(*ui_->statusBox);
    connect(ui_->importFromFs, &QPushButton::clicked, this, &CSceneryDialog::OnImportFromFs);
    connect(ui_->loadCached, &QPushButton::clicked, this, &CSceneryDialog::OnLoadCached);
    connect(ui_->close, &QPushButton::clicked, this, &QDialog::accept);
    OpenAtDialogUnits(*this, 262, 263, true);
    RememberGeometry(*this, QStringLiteral("windows/scenery"));
}

// Defined here because the header only declares Ui::CSceneryDialog, and unique_ptr needs the
// complete type to delete it.
CSceneryDialog::~CSceneryDialog() = default;

// Qt brings accept, reject and the window's close button here, so this one place can hold back a
// close. When DeferClose takes the callback, the dialog stays open and done is entered again later
// with the same result.
void CSceneryDialog::done(int result) {
    if (!runner_.DeferClose([this, result] { done(result); })) {
        QDialog::done(result);
    }
}

// The filling function calls this from its own thread, while widgets may only be touched on the
// window's. The text is captured by reference, so it must stay alive until the lambda has run.
void CSceneryDialog::SetStatusText(const std::string& text) {
    OnWindowThread([&] {
        statusText_ = text;
        resultLine_->setText(WindowStatusText(text));
    });
}

// Sets the label directly, so it has to be called on the window's thread.
void CSceneryDialog::ShowProgress(const StageProgress& progress) {
    ui_->statusBox->setText(WindowStatusText(progress.text));
}

// The items are built away from the view and handed over in one go: a
// directory holds tens of thousands of airports.
void CSceneryDialog::FillDirectoryTree() {
    ui_->directoryTree->clear();
    QList<QTreeWidgetItem*> topLevel;
    // The last item of every depth so far: the parent of the next deeper one.
    std::vector<QTreeWidgetItem*> lastAtDepth;
    for (const DirectoryTreeItem& entry : DirectoryTreeItems(directory_)) {
        const size_t depth = static_cast<size_t>(entry.depth);
        // With a region at depth 0, a country at 1 and a city at 2, an airport at 3 takes
        // lastAtDepth[2], the city. An item without such a parent becomes a top-level one.
        QTreeWidgetItem* parent =
            depth > 0 && depth <= lastAtDepth.size() ? lastAtDepth[depth - 1] : nullptr;
        auto* item = new QTreeWidgetItem(parent, QStringList(ToDisplayText(entry.text)));
        // The picture follows the level, not the depth: a city without a state stands at depth 2
        // but shows image 3.
        item->setIcon(0, images_.value(entry.image));
        if (!parent) {
            topLevel.push_back(item);
        }
        // Forgets the items of this depth and deeper. A country after an airport at depth 3 cuts
        // four entries to one, the region, and then adds itself.
        lastAtDepth.resize(depth);
        lastAtDepth.push_back(item);
    }
    ui_->directoryTree->addTopLevelItems(topLevel);
    // The filter has to be applied again, because the items it last worked on are gone.
    if (!filterBox_->text().trimmed().isEmpty()) {
        FilterTree(*ui_->directoryTree, filterBox_->text());
    }
}

// The outcome that fill returns is not used. The status text must equal what CompletedText makes
// of the current counts, so any other wording leaves the tree empty.
void CSceneryDialog::RunFilling(const QString& activity,
                                StageOutcome (*fill)(AirportDirectory&, const WorkingFolder&,
                                                     SceneryWindowSink&)) {
    runner_.Run(activity, [this, fill] {
        ui_->directoryTree->clear();
        // The check below reads statusText_ and directory_, so it relies on OffThread returning
        // only after fill has ended.
        runner_.OffThread([this, fill] { fill(directory_, folder_, *this); });
        // Shown whenever the stage says that it holds the whole directory:
        // after a complete run, after one that could only not save the
        // cache, and after one refused before it changed anything.
        if (statusText_ == CompletedText(directory_.CountDirectory())) {
            FillDirectoryTree();
        }
    });
}

void CSceneryDialog::OnImportFromFs() {
    RunFilling(QStringLiteral("importing"), &ImportAfd);
}

void CSceneryDialog::OnLoadCached() {
    RunFilling(QStringLiteral("loading the cache"), &LoadCached);
}
