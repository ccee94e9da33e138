#include "app/main_dialog.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QVBoxLayout>

#include "aircraft/aircraft_dialog.h"
#include "airports/scenery_dialog.h"
#include "app/version.h"
#include "generation/gen_traffic_dialog.h"
#include "simulator/simulator_root.h"
#include "traffic/traffic_dialog.h"
#include "ui/qt_message_presenter.h"
#include "ui_about_dialog.h"
#include "ui_main_dialog.h"

namespace {

// The text of the About entry; an empty text would leave the entry out.
const QString kAboutEntryText = QStringLiteral("&About Korvel...");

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

}  // namespace

CMainDialog::CMainDialog(const WorkingFolder& folder, QWidget* parent)
    : QDialog(parent),
      folder_(folder),
      icon_(ProgramIcon()),
      ui_(std::make_unique<Ui::CMainDialog>()) {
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
        auto* button = new QPushButton(QStringLiteral("About"), this);
        button->setObjectName(QStringLiteral("aboutButton"));
        button->setAutoDefault(false);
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
    setWindowIcon(icon_);
    ui_->description->setText(kDescription);
    ui_->credits->setText(kCredits);
    // The folder the stages work in, and the prefix the simulator is looked
    // for in: set once when the program started.
    ui_->workFolder->setText(
        QStringLiteral("Working folder: %1\nWine prefix: %2")
            .arg(ToDisplayText(folder_.path().string()), ToDisplayText(WinePrefix().string())));
    imageList_ = LoadTreeImages();
    ScrollTexts(*ui_->mainLayout, ui_->mainLayout->indexOf(ui_->description),
                {ui_->description, ui_->credits}, 1);

    connect(ui_->aircraftImport, &QPushButton::clicked, this, &CMainDialog::OnImportAircraft);
    connect(ui_->sceneryImport, &QPushButton::clicked, this, &CMainDialog::OnImportScenery);
    connect(ui_->trafficImport, &QPushButton::clicked, this, &CMainDialog::OnImportTraffic);
    connect(ui_->generate, &QPushButton::clicked, this, &CMainDialog::OnGenerate);
    connect(ui_->close, &QPushButton::clicked, this, &QDialog::accept);
    // Not fixed in size: a long status line widens the window instead of
    // being cut.
    OpenAtDialogUnits(*this, 320, 297, true);
}

CMainDialog::~CMainDialog() = default;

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

void CMainDialog::done(int result) {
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

void CMainDialog::OnAbout() {
    CAboutDlg about(icon_, this);
    about.exec();
}

// A stage window that closes without importing hands back an empty text, and
// its status line becomes empty: what shows is what the window last said.
void CMainDialog::OnImportAircraft() {
    CAircraftDialog dialog(database_.aircraftModels(), database_.categories(), folder_, this);
    dialog.exec();
    ui_->aircraftStatus->setText(ToDisplayText(dialog.statusText()));
}

void CMainDialog::OnImportScenery() {
    CSceneryDialog dialog(database_.airportDirectory(), imageList_, folder_, this);
    dialog.exec();
    ui_->sceneryStatus->setText(ToDisplayText(dialog.statusText()));
}

// The readiness tests are asked anew at every press: a stage repeated in
// between may have emptied what the last answer relied on.
void CMainDialog::OnImportTraffic() {
    if (!database_.CanImportTraffic()) {
        ShowWindowMessage(this, kImportTrafficRefusal, kProductName, MessageIcon::Warning);
        return;
    }
    CTraffic dialog(database_.airportDirectory(), database_.trafficAircraft(),
                    database_.flightPlans(), this);
    dialog.exec();
    ui_->trafficStatus->setText(ToDisplayText(dialog.statusText()));
}

void CMainDialog::OnGenerate() {
    if (!database_.CanGenerate()) {
        ShowWindowMessage(this, kGenerateRefusal, kProductName, MessageIcon::Warning);
        return;
    }
    CGenTraffic dialog(database_.records(), folder_, this);
    generation_ = &dialog;
    dialog.exec();
}
