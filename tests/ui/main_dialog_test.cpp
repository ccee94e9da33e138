/*
 * Drives the program's main window by pressing its buttons by object name and reads back its
 * labels, its in-memory database and the messages it shows. RunWithModal performs an action and
 * yields the title of the modal window that opened, or nothing when none did, while a
 * MessageRecorder gathers the refusals and questions that would otherwise wait for a user. Some
 * tests run in kNoStageFolder and fill the database by hand. The others build a
 * SampleInstallation, with its own Wine prefix and working folder, and run real imports against
 * it. The status lines carry what one step leaves for the next, so the order of the presses inside
 * a test matters.
 */
#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>
#include <filesystem>
#include <vector>

#include "aircraft/aircraft_dialog.h"
#include "airports/scenery_dialog.h"
#include "app/main_dialog.h"
#include "app/remembered_folders.h"
#include "app/version.h"
#include "generation/gen_traffic_dialog.h"
#include "simulator/simulator_root.h"
#include "tests/support/programs.h"
#include "tests/ui/ui_test_support.h"
#include "traffic/traffic_dialog.h"

using ui_testing::Find;
using ui_testing::kNoWindow;
using ui_testing::RunWithModal;

// QtTest runs the private slots as separate tests in one process, so whatever outlives a dialog,
// such as the settings or WINEPREFIX, could reach the next test. The dialogs are therefore built
// inside the tests and never shared between them.
class MainDialogTest : public QObject {
    Q_OBJECT

  private slots:
    // QtTest calls a slot named init before each test instead of running it as a test. Clearing
    // the settings matters because choosingAPrefixChecksItAndRemembersIt stores a prefix, and it
    // also begins by expecting that none is remembered.
    void init() { ui_testing::ForgetSettings(); }

    void startsWithEveryStageNotImported() {
        CMainDialog dialog(ui_testing::kNoStageFolder);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Velmora - version %1").arg(kVersion));
        QVERIFY(!dialog.windowIcon().isNull());
        for (const char* stage : {"aircraftStatus", "sceneryStatus", "trafficStatus"}) {
            QCOMPARE(Find<QLabel>(dialog, stage).text(), QStringLiteral("Not Imported"));
        }
        // Only presence is checked, so the wording can change freely. The second argument of
        // QVERIFY2 names the label that failed, which the loop would otherwise hide.
        for (const char* text : {"description", "credits"}) {
            QVERIFY2(!Find<QLabel>(dialog, text).text().isEmpty(), text);
        }
    }

    void refusesStagesThatAreNotReady() {
        ui_testing::MessageRecorder messages;
        CMainDialog dialog(ui_testing::kNoStageFolder);
        // An empty result means that no stage window opened. The refusal is looked for in the
        // recorder, where the two presses must leave two messages in the order of the presses.
        QVERIFY(!RunWithModal([&] { ui_testing::Press(dialog, "trafficImport"); }));
        QVERIFY(!RunWithModal([&] { ui_testing::Press(dialog, "generate"); }));
        QCOMPARE(messages.shown.size(), size_t{2});
        QCOMPARE(messages.shown[0].text,
                 std::string("Aircraft and scenery must be already imported to import AI traffic"));
        QCOMPARE(messages.shown[1].text, std::string("Aircraft, scenery and traffic must be already "
                                                     "imported to generate new AI traffic"));
        // The owner has to be the main window itself, so that the box belongs to it, and the icon
        // is a warning: a stage that is not ready is not an error.
        for (const auto& message : messages.shown) {
            QCOMPARE(message.owner, static_cast<QWidget*>(&dialog));
            QCOMPARE(message.caption, std::string("Velmora"));
            QVERIFY(message.icon == MessageIcon::Warning);
        }
    }

    void readyStagesOpenTheirWindows() {
        ui_testing::MessageRecorder messages;
        CMainDialog dialog(ui_testing::kNoStageFolder);
        // One default-made model and one airport are enough, since a stage is ready as soon as the
        // lists it needs are not empty. Nothing has been imported here, so readiness cannot depend
        // on the status lines.
        dialog.database().aircraftModels().push_back({});
        dialog.database().airportDirectory().AddAirport("Europe", "France", "", "Paris", "Orly",
                                                        "LFPO");
        QCOMPARE(
            RunWithModal([&] { ui_testing::Press(dialog, "trafficImport"); }).value_or(kNoWindow),
            QStringLiteral("AI Traffic"));
        // Aircraft and scenery suffice for the traffic window but not for generation, which also
        // needs a flight plan. This press is refused and leaves the one message counted below.
        QVERIFY(!RunWithModal([&] { ui_testing::Press(dialog, "generate"); }));
        QCOMPARE(messages.shown.size(), size_t{1});

        dialog.database().flightPlans().push_back({});
        QCOMPARE(RunWithModal([&] { ui_testing::Press(dialog, "generate"); }).value_or(kNoWindow),
                 QStringLiteral("Generate new traffic"));
        // The count is still 1, left from the refused press, so the second try opened its window
        // without a further message.
        QCOMPARE(messages.shown.size(), size_t{1});
    }

    // What a stage window says when it closes becomes its status line; a
    // window that did nothing leaves the line, and what it held, as they
    // were.
    void stageWindowsHandBackTheirStatusText() {
        ui_testing::MessageRecorder messages;
        CMainDialog dialog(ui_testing::kNoStageFolder);
        dialog.database().aircraftModels().push_back({});
        dialog.database().airportDirectory().AddAirport("Europe", "France", "", "Paris", "Orly",
                                                        "LFPO");

        // The second callback runs while the stage window is open and sets the text that the main
        // window picks up after it closes. The cast to a reference throws when another kind of
        // window has opened, so a wrong window cannot pass unnoticed.
        RunWithModal([&] { ui_testing::Press(dialog, "sceneryImport"); },
                     [](QDialog& scenery) {
                         QCOMPARE(scenery.windowTitle(), QStringLiteral("Scenery"));
                         dynamic_cast<CSceneryDialog&>(scenery).SetStatusText(
                             "Import completed. 1 airports in 1 countries");
                     });
        QCOMPARE(Find<QLabel>(dialog, "sceneryStatus").text(),
                 QStringLiteral("Import completed. 1 airports in 1 countries"));

        RunWithModal([&] { ui_testing::Press(dialog, "trafficImport"); },
                     [](QDialog& traffic) {
                         dynamic_cast<CTraffic&>(traffic).SetStatusText("Import Failed");
                     });
        QCOMPARE(Find<QLabel>(dialog, "trafficStatus").text(), QStringLiteral("Import Failed"));

        // No callback is given, so the three windows open and close untouched. Two of them had set
        // a text earlier and one never did, which covers both an old text that is kept and the
        // initial one.
        for (const char* stage : {"aircraftImport", "sceneryImport", "trafficImport"}) {
            QVERIFY(RunWithModal([&] { ui_testing::Press(dialog, stage); }));
        }
        // The database has held a model since the start, yet the line still says that nothing was
        // imported: it follows what the window reports and not the contents of the list.
        QCOMPARE(Find<QLabel>(dialog, "aircraftStatus").text(), QStringLiteral("Not Imported"));
        QCOMPARE(Find<QLabel>(dialog, "sceneryStatus").text(),
                 QStringLiteral("Import completed. 1 airports in 1 countries"));
        QCOMPARE(Find<QLabel>(dialog, "trafficStatus").text(), QStringLiteral("Import Failed"));
        QCOMPARE(dialog.database().aircraftModels().size(), size_t{1});
        QVERIFY(messages.shown.empty());
    }

    // Without the simulator or air_class.cfg the aircraft window refuses the
    // import in its own box, and the program goes on: the scenery imported
    // before is kept, and the same window imports once the file is back.
    void anImportWithoutTheSimulatorRefusesAndTheProgramGoesOn() {
        // Locals are destroyed in reverse order, so the dialog goes first and the sample last.
        // Keep the sample declared first, because the dialog works in its folder.
        testing_support::SampleInstallation sample({"--plans", "10"});
        testing_support::UsingSample using_(sample);
        ui_testing::MessageRecorder messages;
        CMainDialog dialog(sample.workingFolder());
        QCOMPARE(ui_testing::RunStage(dialog, "sceneryImport", {"importFromFs"}),
                 QStringLiteral("Scenery"));
        // Kept to be compared after the failed aircraft imports, which must not touch the scenery
        // line.
        const QString scenery = Find<QLabel>(dialog, "sceneryStatus").text();
        QVERIFY(scenery.startsWith(QStringLiteral("Import completed.")));

        const std::filesystem::path registry = sample.prefix() / "system.reg";
        const std::filesystem::path rules = sample.work() / "air_class.cfg";
        // Each case moves one file away and gives the full text expected for it. Without the
        // registry the simulator's folder cannot be found; without the rules the message also
        // names the working folder that was searched.
        const struct {
            std::filesystem::path away;
            std::string message;
        } cases[] = {
            {registry, "Cannot find FS2002 root folder (2)"},
            {rules, "Cannot find air_class.cfg\n\nLooked for in the working folder " +
                        sample.work().string() + ". Name another with --work DIR."},
        };
        for (const auto& c : cases) {
            messages.shown.clear();
            std::filesystem::rename(c.away, c.away.string() + ".away");
            QCOMPARE(ui_testing::RunStage(dialog, "aircraftImport", {"importAircraft"}),
                     QStringLiteral("Aircraft"));
            // Put back before the results are checked, so that the next case fails for its own
            // file alone. After the last case the installation is whole again for the import that
            // must succeed.
            std::filesystem::rename(c.away.string() + ".away", c.away);
            QCOMPARE(messages.shown.size(), size_t{1});
            QCOMPARE(messages.shown[0].text, c.message);
            QVERIFY(messages.shown[0].owner != nullptr);
            QVERIFY(messages.shown[0].icon == MessageIcon::Error);
            QCOMPARE(Find<QLabel>(dialog, "aircraftStatus").text(),
                     QStringLiteral("Import failed."));
            QCOMPARE(Find<QLabel>(dialog, "sceneryStatus").text(), scenery);
            // A failed import must leave no half-filled list, since a single model would already
            // count towards making the traffic stage ready.
            QVERIFY(dialog.database().aircraftModels().empty());
        }

        messages.shown.clear();
        // The same dialog is used again on purpose: the two failures must leave nothing behind in
        // it that stops a later import.
        ui_testing::RunStage(dialog, "aircraftImport", {"importAircraft"});
        QVERIFY(messages.shown.empty());
        QVERIFY(Find<QLabel>(dialog, "aircraftStatus").text().startsWith("Import succeeded."));
        // The airports are still there: the traffic stage is ready.
        QCOMPARE(
            RunWithModal([&] { ui_testing::Press(dialog, "trafficImport"); }).value_or(kNoWindow),
            QStringLiteral("AI Traffic"));
    }

    // The line above the stages names the simulator's folder, as Windows and
    // as this machine know it, or says that the prefix holds none and, in
    // its tooltip, why.
    void simulatorLineSaysWhereTheSimulatorIs() {
        testing_support::SampleInstallation sample({"--plans", "10"});
        testing_support::UsingSample using_(sample);
        {
            CMainDialog dialog(sample.workingFolder());
            QCOMPARE(Find<QLabel>(dialog, "simulatorLine").text(),
                     QStringLiteral("Simulator: C:\\FS2002, here %1")
                         .arg(QString::fromStdString(sample.root().string())));
            QCOMPARE(Find<QLabel>(dialog, "simulatorLine").toolTip(), QString());
        }
        const std::filesystem::path registry = sample.prefix() / "system.reg";
        // The second case overwrites the registry instead of renaming it, so its contents are kept
        // here to be written back.
        const std::string registered = testing_support::ReadFile(registry);
        const struct {
            std::filesystem::path away;  // or, when empty, a registry without the simulator
            const char* why;
        } cases[] = {
            {registry, "is not a Wine prefix: it has no system.reg"},
            {{}, "No Flight Simulator 2002 is registered in the Wine prefix "},
            {sample.root(),
             "gives the simulator's folder as \"C:\\FS2002\", but there is no "
             "such folder in the prefix."},
        };
        // The cases fail at successive steps: no registry at all, a registry without an entry for
        // the simulator, and an entry whose folder does not exist. The line reads the same for the
        // three, and only the tooltip tells them apart.
        for (const auto& c : cases) {
            if (c.away.empty()) {
                // This leaves the heading of a Wine registry with no keys under it, so the prefix
                // is accepted as one and the search fails later, at the simulator's entry.
                testing_support::WriteFile(registry, "WINE REGISTRY Version 2\n#arch=win32\n");
            } else {
                std::filesystem::rename(c.away, c.away.string() + ".away");
            }
            // The dialog is built while the piece is missing, and the piece is back before the
            // label is read. The checks pass only because the line and its tooltip were filled in
            // while the dialog was being built.
            CMainDialog dialog(sample.workingFolder());
            if (c.away.empty()) {
                testing_support::WriteFile(registry, registered);
            } else {
                std::filesystem::rename(c.away.string() + ".away", c.away);
            }
            QCOMPARE(Find<QLabel>(dialog, "simulatorLine").text(),
                     QStringLiteral("Simulator: none found in the Wine prefix %1")
                         .arg(QString::fromStdString(sample.prefix().string())));
            QVERIFY2(Find<QLabel>(dialog, "simulatorLine").toolTip().contains(c.why),
                     qPrintable(Find<QLabel>(dialog, "simulatorLine").toolTip()));
        }
    }

    // "Choose..." takes a prefix only when the simulator is registered in
    // it, and then uses it, shows it and remembers it as --prefix would,
    // first among the recent ones that the chooser offers next time.
    void choosingAPrefixChecksItAndRemembersIt() {
        testing_support::SampleInstallation sample({"--plans", "10"});
        testing_support::TempDir empty;
        // The dialog starts on an empty folder as its prefix, so a later change to the sample's
        // prefix can only come from the chooser. No UsingSample is made here for the same reason.
        testing_support::ScopedEnv prefix("WINEPREFIX", empty.path().string());
        ui_testing::MessageRecorder messages;
        CMainDialog dialog(sample.workingFolder());
        QVERIFY(Find<QLabel>(dialog, "simulatorLine").text().startsWith("Simulator: none found"));
        QString caption;
        // Chooses the folder in the file dialog and returns the history offered before that
        // choice. A folder chosen for the first time is thus missing from the result and appears
        // in that of the next call. The window's title is left in caption.
        const auto choose = [&](const std::filesystem::path& folder) {
            QStringList offered;
            caption = RunWithModal([&] { ui_testing::Press(dialog, "choosePrefix"); },
                                   [&](QDialog& window) {
                                       auto& chooser = dynamic_cast<QFileDialog&>(window);
                                       offered = chooser.history();
                                       // QFileDialog declares accept as protected while QDialog
                                       // has it public, hence the cast that follows. The call is
                                       // virtual and still runs the file dialog's own version.
                                       chooser.selectFile(QString::fromStdString(folder.string()));
                                       // As the button "Choose" does.
                                       static_cast<QDialog&>(chooser).accept();
                                   })
                          .value_or(kNoWindow);
            return offered;
        };

        // The working folder exists but has no system.reg, so it can be selected and is then
        // refused. The message also names the prefix that stays in use.
        choose(sample.work());
        QCOMPARE(caption, QStringLiteral("Choose the Wine prefix of the simulator"));
        QCOMPARE(messages.shown.size(), size_t{1});
        QCOMPARE(messages.shown[0].text,
                 sample.work().string() +
                     " is not a Wine prefix: it has no system.reg, the registry Wine keeps "
                     "there.\n\nThe simulator is still looked for in " +
                     empty.path().string() + ".");
        // A refused folder must change neither the prefix in use nor the remembered one. If it
        // were remembered, the next start would go to a folder without a simulator.
        QCOMPARE(WinePrefix(), empty.path());
        QVERIFY(!RememberedFolder(ProgramSettings(), kPrefixKey));

        const QString chosen = QString::fromStdString(sample.prefix().string());
        // The first accepted choice. The history was read before it, so the prefix is not among
        // the folders offered yet; the call at the end of these checks finds it there.
        QVERIFY(!choose(sample.prefix()).contains(chosen));
        // Still the one message from the refused folder: an accepted prefix is taken without a
        // word.
        QCOMPARE(messages.shown.size(), size_t{1});
        QCOMPARE(WinePrefix(), sample.prefix());
        // The dialog is the one built on the empty prefix, so both of its lines have to be
        // refreshed after the choice and not just at the start.
        QVERIFY(Find<QLabel>(dialog, "simulatorLine").text().startsWith("Simulator: C:\\FS2002"));
        QVERIFY(Find<QLabel>(dialog, "workFolder")
                    .text()
                    .endsWith("Wine prefix: " + QString::fromStdString(sample.prefix().string())));
        QCOMPARE(RememberedFolder(ProgramSettings(), kPrefixKey), sample.prefix());
        QVERIFY(choose(sample.prefix()).contains(chosen));

        // The stages look there now.
        messages.shown.clear();
        // The environment named an empty prefix when the dialog was built, so this import can find
        // the simulator only through the folder just chosen.
        ui_testing::RunStage(dialog, "aircraftImport", {"importAircraft"});
        QVERIFY(messages.shown.empty());
        QVERIFY(Find<QLabel>(dialog, "aircraftStatus").text().startsWith("Import succeeded."));
    }

    // "Import all" runs the three imports, each into its line, the airports
    // from the simulator the first time and from their cache afterwards.
    void importAllRunsTheThreeImportsInTheirOrder() {
        testing_support::SampleInstallation sample({"--plans", "30"});
        testing_support::UsingSample using_(sample);
        ui_testing::MessageRecorder messages;
        CMainDialog dialog(sample.workingFolder());
        // The simulator's airport files. Moving this folder away before the second run leaves the
        // cache, sccache.txt in the working folder, as the only source for the scenery import.
        const std::filesystem::path afd = sample.root() / "Scenedb" / "AFDFiles";
        QVERIFY(std::filesystem::is_directory(afd));
        for (int run = 0; run < 2; ++run) {
            if (run == 1) {
                // Emptied so that the 30 plans counted below must have been loaded by the second
                // run and are not left over from the first.
                dialog.database().flightPlans().clear();
                std::filesystem::rename(afd, afd.string() + ".away");
            }
            // Cleared so that the count belongs to this run alone. The bool becomes a number in
            // the check: run 0 expects 1 message and run 1 expects 0.
            messages.shown.clear();
            // The results are read right after the press, so the three imports have to be finished
            // by the time the click returns.
            ui_testing::Press(dialog, "importAll");
            // Only the first traffic import's word on the backup it made.
            QCOMPARE(messages.shown.size(), size_t{run == 0});
            QVERIFY(Find<QLabel>(dialog, "aircraftStatus").text().startsWith("Import succeeded."));
            QVERIFY(Find<QLabel>(dialog, "sceneryStatus").text().startsWith("Import completed."));
            // Takes the text up to the first blank, so that the check does not depend on the
            // counts that follow it.
            QCOMPARE(Find<QLabel>(dialog, "trafficStatus").text().section(' ', 0, 0),
                     QStringLiteral("Loaded"));
            QCOMPARE(dialog.database().flightPlans().size(), size_t{30});
            QVERIFY(std::filesystem::exists(sample.work() / "sccache.txt"));
        }
        std::filesystem::rename(afd.string() + ".away", afd);

        // The first import that fails ends it, and says so in its line.
        std::filesystem::rename(sample.work() / "air_class.cfg", sample.work() / "rules.away");
        // The plans of the last run would hide whether the traffic import still ran. With the list
        // emptied, it stays empty only if the failed aircraft import stopped the rest.
        dialog.database().flightPlans().clear();
        messages.shown.clear();
        ui_testing::Press(dialog, "importAll");
        // One message for three imports: the later ones were not tried and so could not add their
        // own.
        QCOMPARE(messages.shown.size(), size_t{1});
        QCOMPARE(Find<QLabel>(dialog, "aircraftStatus").text(), QStringLiteral("Import failed."));
        QVERIFY(dialog.database().flightPlans().empty());
    }

    // After Save & Compile the traffic line describes the compiled traffic;
    // after a restore, the restored file that wants an import; a window
    // opened and closed meanwhile changes nothing.
    void theTrafficLineFollowsCompileAndRestore() {
        testing_support::SampleInstallation sample({"--plans", "30"});
        testing_support::UsingSample using_(sample);
        ui_testing::MessageRecorder messages;
        // Questions put through the recorder are answered with yes, so a step that asks for
        // confirmation goes ahead.
        messages.answer = true;
        CMainDialog dialog(sample.workingFolder());
        ui_testing::Press(dialog, "importAll");
        // The text of a plain import, needed twice: generating alone must leave it, and importing
        // the restored file must bring it back.
        const QString traffic = Find<QLabel>(dialog, "trafficStatus").text();
        size_t plans = 0;
        size_t aircraft = 0;
        RunWithModal([&] { ui_testing::Press(dialog, "generate"); },
                     [&](QDialog& window) {
                         auto& generation = dynamic_cast<CGenTraffic&>(window);
                         ui_testing::Press(generation, "generate");
                         // Generated plans exist only in the window so far. The line may change
                         // once they are saved and compiled, not before.
                         QCOMPARE(Find<QLabel>(dialog, "trafficStatus").text(), traffic);
                         ui_testing::Press(generation, "saveAndCompile");
                         // The counts are copied out while the window is open, because the results
                         // belong to it and are out of reach after it closes.
                         plans = generation.results().newPlanLines.size();
                         aircraft = generation.results().newAircraft.size();
                     });
        // Guards against an empty generation, for which a line with two zeros would prove nothing.
        // A check that fails inside the callback leaves only the callback, so the counts are then
        // still 0 and the test stops here.
        QVERIFY(plans > 0 && aircraft > 0);
        QCOMPARE(Find<QLabel>(dialog, "trafficStatus").text(),
                 QStringLiteral("Compiled the new traffic: %1 plans, %2 AI aircraft")
                     .arg(plans)
                     .arg(aircraft));
        const QString compiled = Find<QLabel>(dialog, "trafficStatus").text();
        QVERIFY(RunWithModal([&] { ui_testing::Press(dialog, "trafficImport"); }));
        QVERIFY(RunWithModal([&] { ui_testing::Press(dialog, "generate"); }));
        QCOMPARE(Find<QLabel>(dialog, "trafficStatus").text(), compiled);

        ui_testing::RunStage(dialog, "trafficImport", {"restoreOriginal"});
        QCOMPARE(Find<QLabel>(dialog, "trafficStatus").text(),
                 QStringLiteral("Original traffic restored in the simulator: import it again"));
        ui_testing::RunStage(dialog, "trafficImport", {"import"});
        // The first import and this one read the same original file, so the same text shows that
        // the restore really brought it back.
        QCOMPARE(Find<QLabel>(dialog, "trafficStatus").text(), traffic);
    }

    // A long status line widens the window rather than being cut.
    void statusLinesAreNeverCut() {
        CMainDialog dialog(ui_testing::kNoStageFolder);
        // Shown before the long text is set, so the window already has its size and must grow for
        // the text.
        dialog.show();
        QLabel* status = &Find<QLabel>(dialog, "aircraftStatus");
        status->setText(
            QStringLiteral("Import succeeded. 1234 airlines, 5678 models, 91011 "
                           "variations, and then some more words to be sure."));
        QApplication::processEvents();
        // The new size arrives through posted events, which is why the check is repeated for a
        // while. The size hint is the width the whole text needs.
        QTRY_VERIFY(status->width() >= status->sizeHint().width());
    }

    // The About entry answers to every command number that differs from 16
    // only in the four low bits.
    // Enter presses the button that has the focus.
    void enterPressesTheFocusedButton() {
        CMainDialog dialog(ui_testing::kNoStageFolder);
        dialog.show();
        // Key presses and focus depend on the window being active, so the test waits for that
        // before it sends one.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto& import = Find<QPushButton>(dialog, "aircraftImport");
        import.setFocus();
        // The aircraft window's title shows that the key reached this button and not another one.
        // The press runs inside RunWithModal because the modal window keeps keyClick from
        // returning until it closes.
        const auto caption = RunWithModal([&] { QTest::keyClick(&import, Qt::Key_Return); });
        QCOMPARE(caption.value_or(ui_testing::kNoWindow), QStringLiteral("Aircraft"));
    }

    // "Help" opens the manual, the README's part for users, in the
    // desktop's application for pages.
    void helpOpensTheManual() {
        // Has to exist before the button is pressed, so that the file goes to it and not to a real
        // browser.
        ui_testing::DesktopEditor browser;
        CMainDialog dialog(ui_testing::kNoStageFolder);
        ui_testing::Press(dialog, "helpButton");
        const std::filesystem::path manual = DefaultRuleFolder() / CMainDialog::kManualFileName;
        QCOMPARE(browser.NextFileOpened(), manual.string());
        const std::string page = testing_support::ReadFile(manual);
        QVERIFY(page.find("<title>Velmora</title>") != std::string::npos);
        QVERIFY(page.find("The batch program") != std::string::npos);
        // The developers' part of the README must not end up in the page, so this text has to be
        // absent while the users' part above is present.
        QVERIFY(page.find("For developers") == std::string::npos);
    }

    void aboutBoxOpensForItsCommandNumbers() {
        CMainDialog dialog(ui_testing::kNoStageFolder);
        // With the four low bits cleared, 17 and 31 both become 16 and open the box. 15 becomes 0,
        // while 32 and 0xF060 stay as they are, so none of these does. 15 and 32 are the nearest
        // numbers on either side of the range.
        const struct {
            int command;
            bool opens;
        } cases[] = {{16, true},  {17, true},  {31, true},     {0, false},
                     {15, false}, {32, false}, {0xF060, false}};
        for (const auto& c : cases) {
            const auto caption = RunWithModal([&] { dialog.OnSysCommand(c.command); });
            QVERIFY2(caption.has_value() == c.opens, qPrintable(QString::number(c.command)));
            if (caption) {
                QCOMPARE(*caption, QStringLiteral("About Velmora"));
            }
        }
    }

    void aboutBoxIsInTheContextMenuAndOnF1() {
        CMainDialog dialog(ui_testing::kNoStageFolder);
        QCOMPARE(dialog.contextMenuPolicy(), Qt::ActionsContextMenu);
        auto* about = &Find<QAction>(dialog, "about");
        QVERIFY(about != nullptr);
        QCOMPARE(about->text(), QStringLiteral("&About Velmora..."));
        QVERIFY(dialog.actions().contains(about));
        // With this policy Qt builds the context menu from the widget's own actions in their
        // order, so the separator stands first and About comes after it.
        QVERIFY(dialog.actions().front()->isSeparator());
        QVERIFY(RunWithModal([&] { about->trigger(); }));

        // The one sign of it that shows without a key or a right-click.
        QCOMPARE(
            RunWithModal([&] { ui_testing::Press(dialog, "aboutButton"); }).value_or(kNoWindow),
            QStringLiteral("About Velmora"));

        dialog.show();
        // A shortcut fires only in the active window, so F1 would be lost without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        const auto caption = RunWithModal([&] { QTest::keyClick(&dialog, Qt::Key_F1); });
        QCOMPARE(caption.value_or(kNoWindow), QStringLiteral("About Velmora"));
    }

    // Escape ends the program at once only when nothing would be lost; after
    // an import it asks first. "Close" closes without asking.
    void escapeAsksBeforeItLosesImports() {
        // The answer matters only where a question is asked. The first case has it as false and
        // still closes, which shows that nothing was asked when nothing was held.
        const struct {
            const char* name;
            bool imported;
            bool answer;
            bool asks;
            bool closes;
        } cases[] = {
            {"nothing imported", false, false, false, true},
            {"imported, cancelled", true, false, true, false},
            {"imported, confirmed", true, true, true, true},
        };
        for (const auto& c : cases) {
            ui_testing::MessageRecorder messages;
            messages.answer = c.answer;
            CMainDialog dialog(ui_testing::kNoStageFolder);
            if (c.imported) {
                // An airport and a plan are added but no aircraft, and the question below
                // accordingly speaks of scenery and traffic alone.
                dialog.database().airportDirectory().AddAirport("Europe", "France", "", "Paris",
                                                                "Orly", "LFPO");
                dialog.database().flightPlans().push_back({});
            }
            dialog.show();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            QTest::keyClick(&dialog, Qt::Key_Escape);
            // The bool turns into the expected count, 1 when a question is due and 0 otherwise, so
            // a question asked twice fails as well.
            QVERIFY2(messages.shown.size() == size_t{c.asks}, c.name);
            if (c.asks) {
                QCOMPARE(messages.shown[0].text,
                         std::string("Velmora holds the imported scenery and traffic, which are "
                                     "lost when it closes. Close Velmora?"));
                QCOMPARE(messages.shown[0].caption, std::string("Velmora"));
                QCOMPARE(messages.shown[0].owner, static_cast<QWidget*>(&dialog));
            }
            QVERIFY2(dialog.isVisible() == !c.closes, c.name);
        }

        ui_testing::MessageRecorder messages;
        CMainDialog dialog(ui_testing::kNoStageFolder);
        // A plan is held, so Escape would ask here. That the window closes without a message is
        // what sets the button apart.
        dialog.database().flightPlans().push_back({});
        dialog.show();
        ui_testing::Press(dialog, "close");
        QVERIFY(!dialog.isVisible());
        QVERIFY(messages.shown.empty());
    }
};

// Supplies main with a QApplication, which widgets need before they are built. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(MainDialogTest)
#include "main_dialog_test.moc"
