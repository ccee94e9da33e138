/*
 * Drives the AI Traffic window through its real widgets and compares what it shows with plans,
 * sample reports and files on disk. Two tests build the window directly on a database in a
 * temporary folder; the other two work on a sample installation, one of them going through the
 * main window and its earlier stages. Modal windows are worked in callbacks that copy texts out
 * for comparison later. Rows and button states are turned into string lists first, so one
 * comparison covers both content and order.
 */
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>
#include <map>
#include <regex>
#include <sstream>

#include "app/main_dialog.h"
#include "app/traffic_database.h"
#include "tests/support/programs.h"
#include "tests/ui/ui_test_support.h"
#include "traffic/traffic_dialog.h"
#include "ui/console_dialog.h"

using ui_testing::Find;

namespace {}  // namespace

// Qt Test runs the private slots as tests, in the order they are declared, with init before each.
// The helpers under plain private are not slots and so are not run.
class TrafficDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { ui_testing::ForgetSettings(); }

    void opensEmptyWithTheCompilerHidden() {
        testing_support::TempDir noSimulator;
        // Points the program at an empty folder for the length of this test. It is declared after
        // the folder, so the variable is put back before the folder goes.
        testing_support::ScopedEnv prefix("WINEPREFIX", noSimulator.path().string());
        CTrafficDatabase database;
        CTraffic dialog(database.airportDirectory(), database.trafficAircraft(),
                        database.flightPlans(), WorkingFolder(noSimulator.path()), nullptr);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("AI Traffic"));
        QCOMPARE(dialog.statusText(), std::string());
        QCOMPARE(Find<QTreeView>(dialog, "airportList").model()->rowCount(), 0);
        QCOMPARE(Find<QLineEdit>(dialog, "progressLine").text(), QString());
        QVERIFY(Find<QLineEdit>(dialog, "progressLine").isReadOnly());
        QCOMPARE(Find<QLabel>(dialog, "helpText").text(),
                 QStringLiteral("This dialog imports the contents of traffic.bgl file that "
                                "contains FS AI traffic."));
        QVERIFY(Find<QPushButton>(dialog, "import").isEnabled());
        QVERIFY(Find<QPushButton>(dialog, "close").isEnabled());
        // No simulator in this prefix, so no copy of its traffic either.
        QVERIFY(!Find<QPushButton>(dialog, "restoreOriginal").isEnabled());
        QVERIFY(!Find<QPushButton>(dialog, "restorePrevious").isEnabled());

        QVERIFY(Find<QCheckBox>(dialog, "hideCompiler").isChecked());
        QVERIFY(dialog.HideCompiler());
        QTest::mouseClick(&Find<QCheckBox>(dialog, "hideCompiler"), Qt::LeftButton);
        QVERIFY(!dialog.HideCompiler());

        QTreeView& list = Find<QTreeView>(dialog, "airportList");
        const QStringList headings = {"Airport", "Country", "Fl. freq."};
        for (int column = 0; column < headings.size(); ++column) {
            QCOMPARE(list.model()->headerData(column, Qt::Horizontal).toString(), headings[column]);
        }
    }

    // The airports of the plans held, the busiest first and airports with
    // as many legs in identifier order, named from the directory (names
    // that are not UTF-8 shown as Windows-1252, an airport it does not hold
    // without a name); a second import replaces every row.
    void airportRowsReplaceTheList() {
        testing_support::TempDir work;
        CTrafficDatabase database;
        AirportDirectory& directory = database.airportDirectory();
        // XXXX is left out of the directory on purpose, to get a row without a name, and LFPO is
        // added although no plan of the first list uses it. The byte \xfc in Zürich is the ü of
        // Windows-1252 and is not valid UTF-8, so it exercises the fallback.
        directory.AddAirport("Europe", "United Kingdom", "England", "London", "London Heathrow",
                             "EGLL");
        directory.AddAirport("Europe", "France", "", "Paris", "Charles de Gaulle", "LFPG");
        directory.AddAirport("Europe", "France", "", "Paris", "Orly", "LFPO");
        directory.AddAirport("Europe", "Switzerland", "", "Z\xfcrich", "Z\xfcrich", "LSZH");
        // Builds a plan with one leg for each airport given. Only the airports matter here, so the
        // plans share the same aircraft and registration.
        const auto plan = [](std::vector<std::string> airports) {
            FlightPlan plan{"AC#1,N1", "AC#1", {}};
            for (std::string& airport : airports) {
                plan.legs.push_back({std::move(airport)});
            }
            return plan;
        };
        // Counted over the three plans, EGLL has 1 + 1 + 1 = 3 legs, while LFPG, LSZH and XXXX
        // have 2 each. EGLL therefore leads, and the tie is settled by identifier: LFPG, LSZH,
        // XXXX. The last gives the row "||2", with both name and country empty.
        database.flightPlans() = {plan({"LSZH", "EGLL", "EGLL", "XXXX"}),
                                  plan({"LFPG", "EGLL", "LSZH"}), plan({"XXXX", "LFPG"})};
        CTraffic dialog(directory, database.trafficAircraft(), database.flightPlans(),
                        WorkingFolder(work.path()), nullptr);
        dialog.ListAirports(AirportRowsOf(database.flightPlans(), directory));
        QCOMPARE(rows(dialog),
                 QStringList({"London Heathrow|United Kingdom|3", "Charles de Gaulle|France|2",
                              "Z\u00fcrich|Switzerland|2", "||2"}));
        // One plan with one leg must leave exactly one row. Had the rows been added to the old
        // ones, there would be five.
        database.flightPlans() = {plan({"LFPO"})};
        dialog.ListAirports(AirportRowsOf(database.flightPlans(), directory));
        QCOMPARE(rows(dialog), QStringList({"Orly|France|1"}));
    }

    // The whole road through the main window on the sample installation:
    // aircraft and scenery imported in their windows, then the traffic, once
    // with the decompiler hidden and once with its console shown. The list
    // holds every destination of the decompiled plans, the busiest first.
    void importOnTheSampleInstallation() {
        testing_support::SampleInstallation sample({"--plans", "300"});
        testing_support::UsingSample using_(sample);
        std::smatch reported;
        // The match keeps iterators into the string it searched, so the report is held in a
        // variable that lives as long as `reported` is read.
        const std::string report = sample.report();
        QVERIFY(std::regex_search(
            report, reported, std::regex("Traffic: (\\d+) plans, (\\d+) legs, (\\d+) aircraft")));
        // The report gives plans, legs and aircraft, but the window names the aircraft first,
        // hence the order 3, 1, 2. A report of 300 plans, 900 legs and 12 aircraft would give
        // "Loaded 12 AI aircraft, 300 plans, 900 legs".
        const QString loaded =
            QStringLiteral("Loaded %1 AI aircraft, %2 plans, %3 legs")
                .arg(QString::fromStdString(reported[3]), QString::fromStdString(reported[1]),
                     QString::fromStdString(reported[2]));
        ui_testing::MessageRecorder messages;
        QtConsoleOutput console;
        // Read while it is still there.
        console.SetClosesAfterSuccess(false);
        CMainDialog main(sample.workingFolder());
        // The stages go in the order a user needs them: aircraft, scenery, then traffic. They
        // share the main window's database, whose airport directory also supplies the expected
        // names below.
        QCOMPARE(ui_testing::RunStage(main, "aircraftImport", {"importAircraft"}),
                 QStringLiteral("Aircraft"));
        QCOMPARE(ui_testing::RunStage(main, "sceneryImport", {"importFromFs"}),
                 QStringLiteral("Scenery"));

        QStringList hidden;
        QString hiddenProgress;
        // Starts as true, the failing value, so the check below cannot pass if the callback never
        // ran.
        bool consoleWhileHidden = true;
        QStringList shown;
        QString consoleText;
        QString consoleState;
        QString consoleCaption;
        // Runs both imports in one opening of the window. Results are copied into the variables
        // above, because the window is only there to be read during the callback.
        const auto caption = ui_testing::RunWithModal(
            [&] { ui_testing::Press(main, "trafficImport"); },
            [&](QDialog& window) {
                auto& dialog = dynamic_cast<CTraffic&>(window);
                ui_testing::Press(dialog, "import");
                hidden = rows(dialog);
                hiddenProgress = Find<QLineEdit>(dialog, "progressLine").text();
                // Read before the second import, which brings up a console of its own.
                consoleWhileHidden = console.console() != nullptr;

                QTest::mouseClick(&Find<QCheckBox>(dialog, "hideCompiler"), Qt::LeftButton);
                ui_testing::Press(dialog, "import");
                shown = rows(dialog);
                // Without a console the three texts stay empty, and the comparisons after the
                // callback fail. The checks in here return only from the callback, not from the
                // test.
                if (CConsoleDialog* window = console.console()) {
                    QVERIFY(window->isVisible());
                    QCOMPARE(window->parentWidget(), static_cast<QWidget*>(&dialog));
                    consoleText = Find<QPlainTextEdit>(*window, "consoleText").toPlainText();
                    consoleState = Find<QLabel>(*window, "consoleState").text();
                    consoleCaption = window->windowTitle();
                }
            });
        QCOMPARE(caption.value_or(ui_testing::kNoWindow), QStringLiteral("AI Traffic"));
        QCOMPARE(hiddenProgress, loaded);
        QVERIFY(!consoleWhileHidden);

        std::vector<std::string> expected;
        // FlightPlans.txt is what the import wrote into the working folder, so it is counted only
        // now. This gives the legs by airport without going through the window's own counting.
        for (const auto& [icao, legs] :
             testing_support::CountDestinations(sample.work() / "FlightPlans.txt")) {
            AirportEntry airport;
            main.database().airportDirectory().LookupAirport(icao, airport);
            // Joined in the form that rows() gives, name, country and legs with bars between, and
            // turned into display text only afterwards, as the window does for names that are not
            // UTF-8.
            expected.push_back(airport.name + "|" + airport.country + "|" + std::to_string(legs));
        }
        QStringList sortedExpected;
        for (const std::string& row : expected) {
            sortedExpected << ToDisplayText(row);
        }
        sortedExpected.sort();
        // The content is compared on sorted copies, since the expected rows are not built in the
        // window's order. `hidden` itself keeps that order for the next check.
        QStringList sortedShown = hidden;
        sortedShown.sort();
        QCOMPARE(sortedShown, sortedExpected);
        // Takes the number after the second bar, such as 3 from "London Heathrow|United
        // Kingdom|3", and compares it with the row above. Equal counts are allowed.
        for (int i = 1; i < hidden.size(); ++i) {
            QVERIFY2(hidden[i - 1].section(QLatin1Char('|'), 2).toInt() >=
                         hidden[i].section(QLatin1Char('|'), 2).toInt(),
                     qPrintable(hidden[i]));
        }
        // Importing the same traffic again must give the same rows in the same order, whether or
        // not the console is shown.
        QCOMPARE(shown, hidden);

        // The decompiler's own report, with the counts of what it wrote.
        QVERIFY2(consoleText.contains(QStringLiteral("tdecompiler: ")), qPrintable(consoleText));
        QVERIFY2(consoleText.contains(QString::fromStdString(reported[1]) +
                                      QStringLiteral(" flight plans")),
                 qPrintable(consoleText));
        QCOMPARE(consoleState, QStringLiteral("Finished."));
        QCOMPARE(consoleCaption, QStringLiteral("Traffic decompiler"));
        // The main window repeats the traffic window's last line once that has closed.
        QCOMPARE(Find<QLabel>(main, "trafficStatus").text(), loaded);
    }

    // The restore buttons follow their copies: the first import makes the
    // backup, a compile the previous traffic; the original is offered only
    // while it differs from the traffic in place. A restore asks first, and
    // is told in a box of the window.
    void restoreButtonsPutTheCopiesBack() {
        testing_support::SampleInstallation sample({"--plans", "30"});
        testing_support::UsingSample using_(sample);
        ui_testing::MessageRecorder messages;
        const std::filesystem::path atc = sample.root() / "Scenedb" / "Atc";
        const std::filesystem::path traffic = atc / "Scenery" / "TRAFFIC.BGL";
        // Read before any import or compile, as the reference for the restored file.
        const std::string original = testing_support::ReadFile(traffic);
        CTrafficDatabase database;
        {
            // This window lives only in this block. The one used for the restores is built later,
            // when the traffic and its copies have been changed on disk.
            CTraffic dialog(database.airportDirectory(), database.trafficAircraft(),
                            database.flightPlans(), sample.workingFolder(), nullptr);
            dialog.show();
            QCOMPARE(enabledRestores(dialog), QStringList());
            ui_testing::Press(dialog, "import");
            QVERIFY(std::filesystem::exists(atc / "BACKUP_TRAFFIC.BGL"));
            // The backup now exists but equals the traffic in place, so there is still nothing to
            // offer.
            QCOMPARE(enabledRestores(dialog), QStringList());
        }
        // The order matters: the second call leaves its traffic in place, and the refused restore
        // below expects to find exactly that.
        const std::string before = testing_support::CompiledTraffic(sample, 20);
        const std::string compiled = testing_support::CompiledTraffic(sample, 10);
        QVERIFY(!before.empty() && !compiled.empty());
        // Stands in for the copy a compile would keep, so that the previous traffic can be offered
        // too.
        testing_support::WriteFile(atc / "PREVIOUS_TRAFFIC.BGL", before);
        CTraffic dialog(database.airportDirectory(), database.trafficAircraft(),
                        database.flightPlans(), sample.workingFolder(), nullptr);
        dialog.show();
        QCOMPARE(enabledRestores(dialog),
                 QStringList({"Restore original traffic", "Restore previous traffic"}));

        messages.shown.clear();
        // Answers the question with no: the traffic must stay the compiled one, and no information
        // box may follow.
        messages.answer = false;
        ui_testing::Press(dialog, "restoreOriginal");
        QVERIFY(testing_support::ReadFile(traffic) == compiled);
        messages.answer = true;
        // A restore keeps what it replaces. Here the traffic goes from compiled to original and
        // the previous copy from `before` to compiled; restoring the previous then swaps the two,
        // leaving compiled in place and the original as the copy.
        ui_testing::Press(dialog, "restoreOriginal");
        QVERIFY(testing_support::ReadFile(traffic) == original);
        QVERIFY(testing_support::ReadFile(atc / "PREVIOUS_TRAFFIC.BGL") == compiled);
        QCOMPARE(enabledRestores(dialog), QStringList({"Restore previous traffic"}));
        ui_testing::Press(dialog, "restorePrevious");
        QVERIFY(testing_support::ReadFile(traffic) == compiled);
        QVERIFY(testing_support::ReadFile(atc / "PREVIOUS_TRAFFIC.BGL") == original);

        QStringList shown;
        for (const ui_testing::ShownMessage& message : messages.shown) {
            QCOMPARE(message.owner, static_cast<QWidget*>(&dialog));
            // Keeps the icon's word and the first four words of the text, fields 0 to 3, so "The
            // original traffic is" is enough and the rest of the wording may change.
            shown << QString::fromLatin1(MessageIconWord(message.icon)) + QStringLiteral(": ") +
                         QString::fromStdString(message.text).section(' ', 0, 3);
        }
        // Five boxes for three presses: the refused one gives only its question, and each accepted
        // one a question and then its result.
        QCOMPARE(shown, QStringList({"question: Replace the simulator's traffic",
                                     "question: Replace the simulator's traffic",
                                     "information: The original traffic is",
                                     "question: Replace the simulator's traffic",
                                     "information: The previous traffic is"}));
        // The compiled traffic is back in place and differs from the original again, so both
        // buttons return.
        QCOMPARE(enabledRestores(dialog),
                 QStringList({"Restore original traffic", "Restore previous traffic"}));
    }

  private:
    // Lists the captions of the enabled buttons, the original always before the previous, so the
    // result can be compared with a fixed list.
    static QStringList enabledRestores(CTraffic& dialog) {
        QStringList enabled;
        for (const char* name : {"restoreOriginal", "restorePrevious"}) {
            if (Find<QPushButton>(dialog, name).isEnabled()) {
                enabled << ui_testing::WithoutMnemonic(Find<QPushButton>(dialog, name).text());
            }
        }
        return enabled;
    }

    // One string for each row, its columns joined by bars, in the order the list shows them.
    static QStringList rows(CTraffic& dialog) {
        return ui_testing::Rows(Find<QTreeView>(dialog, "airportList"));
    }
};

// Supplies main with a QApplication. The .moc file is included below because the Q_OBJECT class is
// declared in a source file, not in a header.
QTEST_MAIN(TrafficDialogTest)
#include "traffic_dialog_test.moc"
