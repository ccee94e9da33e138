#include "app/main_dialog.h"

#include <QAction>
#include <QFileDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <system_error>

#include "aircraft/aircraft_dialog.h"
#include "aircraft/aircraft_import.h"
#include "airports/afd_import.h"
#include "airports/scenery_dialog.h"
#include "app/remembered_folders.h"
#include "app/simulator_in_prefix.h"
#include "app/version.h"
#include "generation/gen_traffic_dialog.h"
#include "simulator/simulator_root.h"
#include "simulator/working_folder.h"
#include "traffic/traffic_dialog.h"
#include "traffic/traffic_import.h"
#include "ui/open_in_editor.h"
#include "ui/qt_message_presenter.h"
#include "ui/qt_window_sink.h"
#include "ui/window_texts.h"
#include "ui_about_dialog.h"
#include "ui_main_dialog.h"

namespace {

// The text of the About entry; an empty text would leave the entry out.
const QString kAboutEntryText = QStringLiteral("&About Velmora...");

const QString kDescription = QStringLiteral(
    "Velmora imports every airport of your Flight Simulator 2002 scenery with its country, "
    "every aircraft you have installed with its airline and that airline's country, and the "
    "existing AI traffic with the aircraft and the airports of every flight. It then replaces "
    "the aircraft of every flight by one chosen at random among your installed aircraft of the "
    "same category that belong to an airline of a country the flight visits. When no such "
    "aircraft is installed, it falls back to the airlines flown worldwide and at last to a "
    "built-in aircraft that flies for no airline.\n"
    "\n"
    "What it does is controlled by the .cfg files in its working folder, which you can edit "
    "with any text editor: air_class.cfg sorts the aircraft into categories and air_nat.cfg "
    "names the airlines of every country.\n"
    "\n"
    "This is a beta version. If something does not work as it should, please report the "
    "problem to the Velmora developers, with the steps that led to it and the report.txt of "
    "the run.");

const QString kCredits =
    QStringLiteral(
        "Velmora %1, by the Velmora developers. It carries its own versions of two outside tool "
        "sets, the scenery disassembler scdis and the AI traffic compiler and decompiler of "
        "TTools, with thanks to their authors; tools.cfg can name the originals. Airport data: "
        "OurAirports (ourairports.com), public domain. Airline "
        "data: OpenFlights airline database (openflights.org), \u00a9 OpenFlights contributors, "
        "under the Open Database License (ODbL 1.0); air_nat.cfg is derived from it and stays "
        "under the ODbL.")
        .arg(QLatin1String(kVersion));

const QString kAboutText = QStringLiteral(
                               "Velmora, version %1\n"
                               "AI traffic flown by the aircraft you installed.\n"
                               "Airports: OurAirports. Airlines: OpenFlights (ODbL 1.0).")
                               .arg(QLatin1String(kVersion));

class CAboutDlg : public QDialog {
  public:
    CAboutDlg(const QIcon& icon, QWidget* parent) : QDialog(parent) {
        ui_.setupUi(this);
        setWindowFlags(kDialogOfParentFlags);
        ui_.aboutIcon->setPixmap(icon.pixmap(32, 32));
        ui_.aboutText->setText(kAboutText);
        connect(ui_.ok, &QPushButton::clicked, this, &QDialog::accept);
        OpenAtDialogUnits(*this, 235, 87, false);
    }

  private:
    Ui::CAboutDlg ui_;
};

// A stage run from the main window: its progress and then its result in the
// stage's status line, its boxes owned by the main window.
template <class Sink>
class StatusLineSink : public QtWindowSink<Sink> {
  public:
    StatusLineSink(QWidget* owner, QLabel& line) : QtWindowSink<Sink>(owner), line_(line) {}

    void SetStatusText(const std::string& text) override {
        status_ = text;
        line_.setText(WindowStatusText(text));
    }
    // The line as the stage left it, whatever progress it showed last.
    void ShowStatus() { line_.setText(WindowStatusText(status_)); }

  protected:
    void ShowProgress(const StageProgress& progress) override {
        line_.setText(WindowStatusText(progress.text));
    }

  private:
    QLabel& line_;
    std::string status_;
};

// The traffic window's "Hide Compiler", as it was last left.
class TrafficStatusSink : public StatusLineSink<TrafficWindowSink> {
  public:
    using StatusLineSink::StatusLineSink;
    bool HideCompiler() const override {
        return ProgramSettings().value(kTrafficHideCompilerKey, true).toBool();
    }
};

}  // namespace

CMainDialog::CMainDialog(const WorkingFolder& folder, QWidget* parent)
    : QDialog(parent),
      folder_(folder),
      icon_(ProgramIcon()),
      ui_(std::make_unique<Ui::CMainDialog>()),
      runner_(*this) {
    ui_->setupUi(this);
    setWindowTitle(QStringLiteral("Velmora - version %1").arg(QLatin1String(kVersion)));

    // A Linux window manager keeps the window menu to itself, so the About
    // entry goes where a user of this desktop looks for it: the window's
    // context menu, and F1.
    if (!kAboutEntryText.isEmpty()) {
        auto* separator = new QAction(this);
        separator->setSeparator(true);
        addAction(separator);
        auto* about = new QAction(kAboutEntryText, this);
        about->setObjectName(QStringLiteral("about"));
        about->setShortcut(QKeySequence(Qt::Key_F1));
        connect(about, &QAction::triggered, this, [this] { OnSysCommand(kAboutCommand); });
        addAction(about);
        setContextMenuPolicy(Qt::ActionsContextMenu);
        // Neither the context menu nor F1 shows itself: a button says that
        // there is an About box.
        auto* button = new QPushButton(QStringLiteral("A&bout"), this);
        button->setObjectName(QStringLiteral("aboutButton"));
        button->setToolTip(QStringLiteral("About Velmora (F1)"));
        connect(button, &QPushButton::clicked, about, &QAction::trigger);
        // The folders go on a line of their own above it, so that the row
        // of buttons still fits a small screen with a large font.
        ui_->bottomRow->removeWidget(ui_->workFolder);
        ui_->mainLayout->insertWidget(ui_->mainLayout->indexOf(ui_->trafficGroup) + 1,
                                      ui_->workFolder);
        ui_->bottomRow->insertWidget(0, button);
        ui_->bottomRow->insertStretch(1, 1);
    }
    auto* help = new QPushButton(QStringLiteral("&Help"), this);
    help->setObjectName(QStringLiteral("helpButton"));
    help->setToolTip(QStringLiteral("Opens Velmora's manual in the desktop's browser."));
    connect(help, &QPushButton::clicked, this, &CMainDialog::OnHelp);
    ui_->bottomRow->insertWidget(0, help);
    setWindowIcon(icon_);
    ui_->description->setText(kDescription);
    ui_->credits->setText(kCredits);
    ShowFolderLine();
    imageList_ = LoadTreeImages();
    ScrollTexts(*ui_->mainLayout, ui_->mainLayout->indexOf(ui_->description),
                {ui_->description, ui_->credits}, 1);

    // What every stage needs first, above them.
    auto* simulatorRow = new QHBoxLayout;
    simulatorLine_ = new QLabel(this);
    simulatorLine_->setObjectName(QStringLiteral("simulatorLine"));
    simulatorLine_->setTextFormat(Qt::PlainText);
    simulatorLine_->setWordWrap(true);
    simulatorLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* choose = new QPushButton(QStringLiteral("Ch&oose..."), this);
    choose->setObjectName(QStringLiteral("choosePrefix"));
    choose->setAutoDefault(false);
    choose->setToolTip(QStringLiteral("Choose the Wine prefix the simulator is installed in"));
    simulatorRow->addWidget(simulatorLine_, 1);
    simulatorRow->addWidget(choose, 0, Qt::AlignTop);
#ifdef _WIN32
    // The registry of the computer names the simulator; there is no prefix.
    choose->hide();
#endif
    ui_->mainLayout->insertLayout(ui_->mainLayout->indexOf(ui_->aircraftGroup), simulatorRow);
    ShowSimulatorLine();

    auto* importAll = new QPushButton(QStringLiteral("Import a&ll"), this);
    importAll->setObjectName(QStringLiteral("importAll"));
    importAll->setAutoDefault(false);
    importAll->setToolTip(
        QStringLiteral("Import the aircraft, the airports (from sccache.txt when it is there) "
                       "and the AI traffic, one after the other"));
    ui_->bottomRow->insertWidget(ui_->bottomRow->indexOf(ui_->generate), importAll);
    connect(choose, &QPushButton::clicked, this, &CMainDialog::OnChoosePrefix);
    connect(importAll, &QPushButton::clicked, this, &CMainDialog::OnImportAll);

    connect(ui_->aircraftImport, &QPushButton::clicked, this, &CMainDialog::OnImportAircraft);
    connect(ui_->sceneryImport, &QPushButton::clicked, this, &CMainDialog::OnImportScenery);
    connect(ui_->trafficImport, &QPushButton::clicked, this, &CMainDialog::OnImportTraffic);
    connect(ui_->generate, &QPushButton::clicked, this, &CMainDialog::OnGenerate);
    connect(ui_->close, &QPushButton::clicked, this, &QDialog::accept);
    // Not fixed in size: a long status line widens the window instead of
    // being cut.
    OpenAtDialogUnits(*this, 320, 297, true);
    RememberGeometry(*this, QStringLiteral("windows/main"));
}

CMainDialog::~CMainDialog() = default;

// The folder the stages work in, and the prefix the simulator is looked for
// in. Windows has no prefix: the simulator is found in its own registry.
void CMainDialog::ShowFolderLine() {
#ifdef _WIN32
    ui_->workFolder->setText(
        QStringLiteral("Working folder: %1").arg(ToDisplayText(folder_.path().string())));
#else
    ui_->workFolder->setText(
        QStringLiteral("Working folder: %1\nWine prefix: %2")
            .arg(ToDisplayText(folder_.path().string()), ToDisplayText(WinePrefix().string())));
#endif
}

void CMainDialog::ShowSimulatorLine() {
#ifdef _WIN32
    int failure = 0;
    const std::optional<std::string> root = FindSimulatorRoot(failure);
    simulatorLine_->setText(root ? QStringLiteral("Simulator: %1").arg(ToDisplayText(*root))
                                 : QStringLiteral("Simulator: none registered on this computer"));
    return;
#endif
    const SimulatorInPrefix simulator = FindSimulatorIn(WinePrefix());
    if (simulator.found()) {
        simulatorLine_->setText(
            QStringLiteral("Simulator: %1, here %2")
                .arg(ToDisplayText(simulator.root), ToDisplayText(simulator.hostFolder.string())));
        simulatorLine_->setToolTip({});
    } else {
        simulatorLine_->setText(QStringLiteral("Simulator: none found in the Wine prefix %1")
                                    .arg(ToDisplayText(WinePrefix().string())));
        simulatorLine_->setToolTip(ToDisplayText(simulator.problem));
    }
}

void CMainDialog::OnChoosePrefix() {
    QSettings settings = ProgramSettings();
    QFileDialog chooser(this, QStringLiteral("Choose the Wine prefix of the simulator"));
    chooser.setObjectName(QStringLiteral("prefixChooser"));
    // The dialog of the program, not the desktop's: prefixes are hidden
    // folders, which it must show.
    chooser.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ShowDirsOnly);
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setFilter(chooser.filter() | QDir::Hidden);
    QStringList history;
    QList<QUrl> places{QUrl::fromLocalFile(QDir::homePath())};
    for (const std::filesystem::path& recent : RecentPrefixes(settings)) {
        history << ToDisplayText(recent.string());
        places << QUrl::fromLocalFile(QString::fromStdString(recent.string()));
    }
    chooser.setHistory(history);
    chooser.setSidebarUrls(places);
    const std::filesystem::path current = WinePrefix();
    chooser.setDirectory(QString::fromStdString(current.parent_path().string()));
    chooser.selectFile(QString::fromStdString(current.string()));
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
        return;
    }
    const std::filesystem::path chosen =
        AbsoluteFolder(chooser.selectedFiles().front().toStdString());
    const SimulatorInPrefix simulator = FindSimulatorIn(chosen);
    if (!simulator.found()) {
        ShowWindowMessage(this,
                          simulator.problem + "\n\nThe simulator is still looked for in " +
                              current.string() + ".",
                          kProductName, MessageIcon::Warning);
        return;
    }
    UseWinePrefix(chosen);
    RememberPrefix(settings, chosen);
    settings.sync();
    ShowFolderLine();
    ShowSimulatorLine();
}

void CMainDialog::OnImportAll() {
    runner_.Run(QStringLiteral("importing"), [this] {
        StatusLineSink<AircraftWindowSink> aircraft(this, *ui_->aircraftStatus);
        const StageOutcome aircraftImport =
            ImportAircraft(database_.aircraftModels(), database_.categories(), folder_, aircraft);
        aircraft.ShowStatus();
        aircraftComplete_ = aircraftImport.complete();
        if (!aircraftComplete_) {
            return;
        }
        StatusLineSink<SceneryWindowSink> scenery(this, *ui_->sceneryStatus);
        std::error_code error;
        const bool cached = std::filesystem::exists(folder_.File("sccache.txt"), error);
        const StageOutcome sceneryImport =
            cached ? LoadCached(database_.airportDirectory(), folder_, scenery)
                   : ImportAfd(database_.airportDirectory(), folder_, scenery);
        scenery.ShowStatus();
        if (!sceneryImport.complete() || !database_.CanImportTraffic()) {
            return;
        }
        TrafficStatusSink traffic(this, *ui_->trafficStatus);
        ImportTraffic(traffic, folder_, database_.trafficAircraft(), database_.flightPlans());
        traffic.ShowStatus();
    });
}

void CMainDialog::OnSysCommand(int command) {
    if ((command & ~0xF) == kAboutCommand) {
        OnAbout();
    }
}

// Escape is one key away from losing every import; the Close button and
// the close box close at once, as they always have.
void CMainDialog::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel) && event->modifiers() == Qt::NoModifier) {
        const std::string imported = ImportedWork();
        if (!imported.empty() &&
            !AskWindowQuestion(this,
                               "Velmora holds the imported " + imported +
                                   ", which are lost when it closes. Close Velmora?",
                               kProductName)) {
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

// While Import all runs, the close waits for it.
void CMainDialog::done(int result) {
    if (runner_.DeferClose([this, result] { done(result); })) {
        return;
    }
    if (generation_) {
        if (generation_->HasUnsavedResults() &&
            !AskWindowQuestion(this,
                               "The generated traffic has not been saved, and it is lost when "
                               "Velmora closes. Close Velmora?",
                               kProductName)) {
            return;
        }
        generation_->CloseLosingResults();
    }
    QDialog::done(result);
}

std::string CMainDialog::ImportedWork() const {
    std::vector<std::string> parts;
    if (!database_.aircraftModels().empty()) {
        parts.push_back("aircraft");
    }
    if (!database_.airportDirectory().airportIndex().empty()) {
        parts.push_back("scenery");
    }
    if (!database_.flightPlans().empty()) {
        parts.push_back("traffic");
    }
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    }
    return text;
}

// The manual is the README, installed as a page beside the rule files.
void CMainDialog::OnHelp() {
    const std::filesystem::path folder = DefaultRuleFolder();
    OpenInBrowser(
        *this, folder.empty() ? std::filesystem::path(kManualFileName) : folder / kManualFileName);
}

void CMainDialog::OnAbout() {
    CAboutDlg about(icon_, this);
    about.exec();
}

// A status line changes only when the window did something, and then says
// what holds now: a window closed without an import leaves it as it was.
void CMainDialog::OnImportAircraft() {
    CAircraftDialog dialog(database_.aircraftModels(), database_.categories(), folder_, this,
                           aircraftComplete_);
    dialog.exec();
    aircraftComplete_ = dialog.catalogueComplete();
    if (!dialog.statusText().empty()) {
        ui_->aircraftStatus->setText(WindowStatusText(dialog.statusText()));
    }
}

void CMainDialog::OnImportScenery() {
    CSceneryDialog dialog(database_.airportDirectory(), imageList_, folder_, this);
    dialog.exec();
    if (!dialog.statusText().empty()) {
        ui_->sceneryStatus->setText(WindowStatusText(dialog.statusText()));
    }
}

// The readiness tests are asked anew at every press: a stage repeated in
// between may have emptied what the last answer relied on.
void CMainDialog::OnImportTraffic() {
    if (!database_.CanImportTraffic()) {
        ShowWindowMessage(this, kImportTrafficRefusal, kProductName, MessageIcon::Warning);
        return;
    }
    CTraffic dialog(database_.airportDirectory(), database_.trafficAircraft(),
                    database_.flightPlans(), folder_, this);
    dialog.exec();
    if (!dialog.statusText().empty()) {
        ui_->trafficStatus->setText(WindowStatusText(dialog.statusText()));
    }
}

void CMainDialog::OnGenerate() {
    if (!database_.CanGenerate()) {
        ShowWindowMessage(this, kGenerateRefusal, kProductName, MessageIcon::Warning);
        return;
    }
    CGenTraffic dialog(database_.records(), folder_, this);
    generation_ = &dialog;
    dialog.exec();
    // The simulator flies what was compiled, no longer what was imported.
    if (!dialog.compiledText().empty()) {
        ui_->trafficStatus->setText(ToDisplayText(dialog.compiledText()));
    }
}
