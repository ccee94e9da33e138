/*
 * Drives the window that generates traffic, and the flights, summary and console windows it opens,
 * through clicks, keys and close requests, then compares what they show. Some tests fill the
 * window's results by hand and call ShowResults or ShowSaved; the tests built on ImportedSample
 * press "Generate" in the main window and use the results of a real run. Blocking windows go
 * through RunWithModal: the first callable opens the window, the second inspects it while it is
 * open. What the second callable sees is therefore copied into locals of the test and mostly
 * compared after the window has gone. A MessageRecorder collects the messages and supplies a
 * preset answer to questions.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <utility>

#include "app/main_dialog.h"
#include "app/traffic_database.h"
#include "generation/flights_by_ac_dialog.h"
#include "generation/gen_traffic_dialog.h"
#include "generation/save_and_compile.h"
#include "generation/summary_dialog.h"
#include "simulator/host_path.h"
#include "tests/support/programs.h"
#include "tests/ui/ui_test_support.h"
#include "traffic/traffic_dialog.h"
#include "ui/console_dialog.h"
#include "ui/window_texts.h"

using ui_testing::Find;
using ui_testing::kNoWindow;
using ui_testing::Rows;
using ui_testing::RunWithModal;

namespace {

// The buttons of the right-hand column and the bottom, in their order.
const char* const kButtons[] = {"generate",       "viewReport",      "showSummary",
                                "editAircraft",   "editFlightPlans", "saveOnly",
                                "saveAndCompile", "compileOnly",     "close"};

// A sample installation with its aircraft, airports and traffic imported in
// their own windows, and the main window that holds them.
struct ImportedSample {
    // Works through the main window's own buttons, so a test starts from the state a user reaches
    // after three imports: aircraft first, then airports, then traffic.
    ImportedSample() {
        ui_testing::RunStage(main, "aircraftImport", {"importAircraft"});
        ui_testing::RunStage(main, "sceneryImport", {"importFromFs"});
        ui_testing::RunStage(main, "trafficImport", {"import"});
        // Drops what the imports reported, so that tests can compare exact message counts.
        // runsOnTheSampleInstallation, for one, expects two messages for its two runs.
        messages.shown.clear();
    }
    // Turns a simulator path with drive letter and backslashes into the file below the sample's
    // prefix, so that a test can read what the simulator would read.
    std::filesystem::path Host(const char* windowsPath) const {
        return ResolveHostPath(sample.prefix(), windowsPath);
    }

    // The order of these members matters, because they are constructed from top to bottom and
    // destroyed in reverse. The sample must exist before using_ and main take it, and the recorder
    // is there before the main window is built and outlives it.
    testing_support::SampleInstallation sample{{"--plans", "300"}};
    testing_support::UsingSample using_{sample};
    ui_testing::MessageRecorder messages;
    CMainDialog main{sample.workingFolder()};
};

// The plan lines of `aircraftKey`, by the text before their first comma.
int PlansOf(const std::vector<std::string>& planLines, const std::string& aircraftKey) {
    // The whole key is compared, not a prefix: for "AC#1", the line "AC#10,N2,..." is cut to
    // "AC#10" and does not count. A line without a comma is compared in full, as find then returns
    // npos.
    int plans = 0;
    for (const std::string& line : planLines) {
        // The comparison gives a bool, which adds 1 for a match and 0 otherwise.
        plans += line.substr(0, line.find(',')) == aircraftKey;
    }
    return plans;
}

// What the run decided for each plan of the aircraft `aircraftKey`.
QStringList OutcomesOf(const GenerationResults& results, const std::string& aircraftKey) {
    QStringList outcomes;
    // Plan lines and outcomes belong together by index over the full list, so the index must come
    // from the unfiltered lines. With lines for AC#10, AC#1 and AC#1, the outcomes of AC#1 are
    // those at 1 and 2.
    for (size_t i = 0; i < results.newPlanLines.size(); ++i) {
        const std::string& line = results.newPlanLines[i];
        if (line.substr(0, line.find(',')) == aircraftKey) {
            // at() throws when a plan has no outcome, so a run that leaves the two lists at
            // different lengths stops the test instead of reading past the end.
            outcomes << QString::fromLatin1(OutcomeName(results.planOutcomes.at(i)));
        }
    }
    return outcomes;
}

// A last line counts with or without its line break: "a\nb" and "a\nb\n" both give 2, and an empty
// file gives 0. The count can therefore be compared directly with the number of plan lines.
int LineCount(const std::filesystem::path& file) {
    std::istringstream in(testing_support::ReadFile(file));
    int lines = 0;
    for (std::string line; std::getline(in, line);) {
        ++lines;
    }
    return lines;
}

}  // namespace

// Qt Test runs the private slots as test functions, except for reserved names such as init. The
// helpers at the end stand in a plain private section, which keeps them from being run as tests.
class GenTrafficDialogTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls this before each test function. Choices survive from one window to the next,
    // so without it the "Randomly" and the cleared "Hide Compiler" of one test would reach another
    // that expects the defaults.
    void init() { ui_testing::ForgetSettings(); }

    void opensWithOnlyGenerateAndCloseUsable() {
        CTrafficDatabase database;
        CGenTraffic dialog(database.records(), ui_testing::kNoStageFolder, nullptr);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Generate new traffic"));
        // With an empty database and no run there is nothing to view, save or compile. "Generate"
        // is still offered, as the missing imports do not disable it.
        QCOMPARE(enabledButtons(dialog), QStringList({"Generate", "Close"}));
        // The raw texts are compared here because enabledButtons removes the mnemonics. In a
        // button text "&&" shows one ampersand and "&m" underlines the m, which makes it the
        // shortcut.
        QCOMPARE(Find<QPushButton>(dialog, "saveAndCompile").text(),
                 QStringLiteral("Save && Co&mpile"));
        QCOMPARE(Find<QPushButton>(dialog, "editFlightPlans").text(),
                 QStringLiteral("Edit &FlightPlans"));
        QCOMPARE(Find<QGroupBox>(dialog, "optionsGroup").title(),
                 QStringLiteral("Generation options"));

        // The order of the entries matters beyond their texts: other code in this class picks
        // "Randomly" by index 1.
        QComboBox& method = Find<QComboBox>(dialog, "methodBox");
        QVERIFY(!method.isEditable());
        QCOMPARE(method.count(), 2);
        QCOMPARE(method.itemText(0), QStringLiteral("Evenly"));
        QCOMPARE(method.itemText(1), QStringLiteral("Randomly"));
        QVERIFY(dialog.SelectedMethod() == DistributionMethod::Evenly);
        method.setCurrentIndex(1);
        QVERIFY(dialog.SelectedMethod() == DistributionMethod::Randomly);

        QVERIFY(Find<QCheckBox>(dialog, "hideCompiler").isChecked());
        QVERIFY(dialog.HideCompiler());
        QCOMPARE(Find<QLineEdit>(dialog, "progressBox").text(), QString());

        QTreeView& list = Find<QTreeView>(dialog, "aircraftList");
        // The headings have to be there while the list is still empty, so the model must answer
        // headerData without any row.
        QCOMPARE(list.model()->rowCount(), 0);
        QCOMPARE(list.model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Aircraft Title"));
        QCOMPARE(list.model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Fl. freq."));
    }

    // The method, "Hide Compiler" and the window's size and place are as the
    // user last left them, in the traffic window too; a closed window keeps
    // them.
    void choicesAndSizesAreRememberedForTheNextWindow() {
        CTrafficDatabase database;
        QRect left;
        {
            CGenTraffic dialog(database.records(), ui_testing::kNoStageFolder, nullptr);
            dialog.show();
            // The window system may still place or resize a window while it appears, so the
            // geometry is changed only after the window is exposed.
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            Find<QComboBox>(dialog, "methodBox").setCurrentText(QStringLiteral("Randomly"));
            // The box starts checked, since init has dropped earlier choices, so a single click
            // clears it.
            QTest::mouseClick(&Find<QCheckBox>(dialog, "hideCompiler"), Qt::LeftButton);
            // Moves the left edge by 40 and the top by 30, the right edge by 120 and the bottom by
            // 90. The window thus shifts and also grows by 80 in width and 60 in height, so a
            // restored position and a restored size are both put to the test.
            dialog.setGeometry(dialog.geometry().adjusted(40, 30, 120, 90));
            // Read back from the window instead of being calculated, because the window system may
            // not grant exactly what was asked for.
            left = dialog.geometry();
            ui_testing::Press(dialog, "close");
        }
        // A second object, built after the first was destroyed, can know the choices only from
        // what was stored. Method and check box are read before show(), so the constructor has to
        // restore them.
        CGenTraffic dialog(database.records(), ui_testing::kNoStageFolder, nullptr);
        QCOMPARE(dialog.SelectedMethod(), DistributionMethod::Randomly);
        QVERIFY(!dialog.HideCompiler());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.geometry(), left);

        {
            // The traffic window still has its box checked although the generation window's was
            // cleared just before: the two windows remember the choice separately.
            CTraffic traffic(database.airportDirectory(), database.trafficAircraft(),
                             database.flightPlans(), ui_testing::kNoStageFolder, nullptr);
            QVERIFY(traffic.HideCompiler());
            // This window is neither shown nor closed, only destroyed at the end of the block, so
            // the choice must be kept without a close command.
            Find<QCheckBox>(traffic, "hideCompiler").setChecked(false);
        }
        CTraffic traffic(database.airportDirectory(), database.trafficAircraft(),
                         database.flightPlans(), ui_testing::kNoStageFolder, nullptr);
        QVERIFY(!traffic.HideCompiler());
    }

    // The flights window opens for the title of the row, as its bytes, on a
    // double-click and on Enter, whatever order the list shows; below the
    // last row, for the empty title, which lists nothing.
    void doubleClickOpensTheFlightsOfTheRow() {
        // The results are put together by hand, so their parts must agree: the title in
        // flightCounts leads to the aircraft with that title, and its key "AC#1" is the start of
        // the plan line.
        CTrafficDatabase database;
        database.airportDirectory().AddAirport("Europe", "United Kingdom", "England", "London",
                                               "London Heathrow", "EGLL");
        CGenTraffic dialog(database.records(), ui_testing::kNoStageFolder, nullptr);
        dialog.show();
        // The title holds the single byte E9, not UTF-8. It must be looked up as that byte and
        // appear as U+00E9 in the caption, so a title converted to display text and back in
        // another encoding would find no flights.
        dialog.newAircraft() = {{"AC#1", {"440", "Caf\xe9 Air"}}};
        dialog.newPlanLines() = {"AC#1,N1,100%,WEEK,IFR,0/06:00:00,0/07:10:00,230,F,1,EGLL"};
        dialog.flightCounts() = {{"Caf\xe9 Air", 1}};
        dialog.ShowResults();
        QTreeView& list = Find<QTreeView>(dialog, "aircraftList");
        QWidget* rowsArea = list.viewport();

        QStringList shown;
        const auto caption = RunWithModal(
            [&] {
                // An item view receives its mouse events on the viewport, and visualRect gives
                // coordinates of the viewport, so the click has to go there and not to the view
                // itself.
                QTest::mouseDClick(rowsArea, Qt::LeftButton, {},
                                   list.visualRect(list.model()->index(0, 0)).center());
            },
            [&](QDialog& flights) { shown = Rows(Find<QTreeView>(flights, "flightsList")); });
        QCOMPARE(caption.value_or(kNoWindow), QStringLiteral("Flights performed by Caf\u00e9 Air"));
        // The plan has a single leg, which fills only "From"; "To" stays empty. "Outcome" is empty
        // too, because this test sets no outcomes, and the window must cope with that.
        QCOMPARE(shown, QStringList({"London Heathrow, United Kingdom (EGLL)||"}));

        // "Zulu Air" has more flights and would lead a list with the most flown first. Sorting by
        // title puts the other aircraft in row 0, so the window must take the title from the row
        // shown and not from the position in the results.
        dialog.flightCounts() = {{"Caf\xe9 Air", 1}, {"Zulu Air", 5}};
        dialog.ShowResults();
        list.sortByColumn(0, Qt::AscendingOrder);
        list.setFocus();
        // The current cell is in the frequency column, yet Enter has to open the flights for the
        // title in column 0 of the same row.
        list.setCurrentIndex(list.model()->index(0, 1));
        const auto entered = RunWithModal([&] { QTest::keyClick(&list, Qt::Key_Return); });
        QCOMPARE(entered.value_or(kNoWindow), QStringLiteral("Flights performed by Caf\u00e9 Air"));

        const auto below = RunWithModal(
            [&] {
                // A point 5 pixels above the bottom of the viewport lies below the two rows, where
                // no index is found. `shown` still holds the rows of the first window, so the
                // empty list compared afterwards must come from this one.
                QTest::mouseDClick(rowsArea, Qt::LeftButton, {}, QPoint(5, rowsArea->height() - 5));
            },
            [&](QDialog& flights) { shown = Rows(Find<QTreeView>(flights, "flightsList")); });
        QCOMPARE(below.value_or(kNoWindow), QStringLiteral("Flights performed by "));
        QCOMPARE(shown, QStringList());
    }

    // Each plan with its own outcome: a flight that found only an airline
    // of GLOBAL shows as worldwide.
    void flightsWindowListsFromToAndOutcome() {
        // Builds the flights window directly from its parts, with an outcome for each plan, which
        // the hand-filled results of the test above do not have.
        CTrafficDatabase database;
        database.airportDirectory().AddAirport("Europe", "France", "", "Paris", "Orly", "LFPO");
        // One key is the beginning of the other, so a search by prefix would list the Dash 8's
        // plan under the Fokker 100.
        const std::map<std::string, NewAircraft> aircraft = {{"AC#1", {"440", "Fokker 100"}},
                                                             {"AC#10", {"440", "Dash 8"}}};
        const std::vector<std::string> plans = {
            "AC#10,N2,100%,WEEK,IFR,0/06:00:00,0/07:10:00,230,F,1,LFPO",
            "AC#1,N1,100%,WEEK,IFR,0/06:00:00,0/07:10:00,230,F,1,LFPO,"
            "0/08:00:00,0/09:10:00,230,F,2,KXYZ,0/10:00:00,0/11:10:00,230,F,3,LFPO",
            "AC#1,N3,100%,WEEK,IFR,0/06:00:00,0/07:10:00,230,F,1,LFPO",
        };
        // The outcomes are matched to the plans by position in the full list. The first, National,
        // belongs to AC#10 and must not appear; the two plans of AC#1 take the second and third.
        // Counting only the matching plans would show National and Worldwide instead.
        CFlightsByAcDlg dialog(
            database.airportDirectory(), "Fokker 100", plans,
            {FlightOutcome::National, FlightOutcome::Worldwide, FlightOutcome::GeneralAviation},
            aircraft, nullptr);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Flights performed by Fokker 100"));
        QTreeView& list = Find<QTreeView>(dialog, "flightsList");
        // The plan with three legs shows LFPO and KXYZ in one row; its third leg, back to LFPO,
        // adds none. KXYZ is not in the directory, so name and country stay blank and leave ",
        // (KXYZ)". The plan with one leg has no "To".
        QCOMPARE(Rows(list), QStringList({"Orly, France (LFPO)|,  (KXYZ)|Worldwide",
                                          "Orly, France (LFPO)||General aviation"}));
        QStringList headings;
        for (int column = 0; column < list.model()->columnCount(); ++column) {
            headings << list.model()->headerData(column, Qt::Horizontal).toString();
        }
        QCOMPARE(headings, QStringList({"From", "To", "Outcome"}));
        // The default button of a dialog is pressed by Enter, so Enter closes this window.
        QVERIFY(Find<QPushButton>(dialog, "close").isDefault());
    }

    // Every figure where it belongs, with the desktop's thousands
    // separators: the totals with their shares of the flights searched, a
    // row per category with a bar per outcome, the countries and the
    // suggestions, names kept as their bytes.
    void summaryWindowShowsTheCountsItIsGiven() {
        // The numbers are expected in the default locale's format, not with a fixed separator, so
        // the test holds on any desktop.
        const QLocale locale;
        CoverageSummary summary;
        // The four figures are national, worldwide, general aviation and no replacement, in that
        // order. Categories below use the same order.
        summary.totals = {3000, 600, 300, 100};
        summary.dropped = 2;
        summary.categories = {{"Jet", {2000, 500, 0, 0}}, {"Turboprop", {1000, 100, 300, 100}}};
        summary.countries = {{"C\xf4te d'Ivoire", 7}, {"", 2}};
        summary.installNext = {{"Jet", "France", 1400, 4, {"AIRFRANS", "BRIT AIR", "HOP"}},
                               {"Turboprop", "C\xf4te d'Ivoire", 4, 1, {"IVOIRE"}}};
        CSummaryDlg dialog(summary, nullptr);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Generation summary"));
        // The figure for all flights includes the dropped ones: 3000 + 600 + 300 + 100 + 2 = 4002.
        // The category rows cover only the four outcomes and add up to 4000.
        QCOMPARE(SummaryFigures(dialog),
                 QStringList({locale.toString(4002), locale.toString(3000), "2"}));
        QStringList totals;
        for (const char* name : {"worldwideFlights", "generalAviationFlights",
                                 "noReplacementFlights", "droppedFlights"}) {
            totals << Find<QLabel>(dialog, name).text();
        }
        QCOMPARE(totals, QStringList({"600", "300", "100", "2"}));

        const QTreeView& categories = Find<QTreeView>(dialog, "categoryTable");
        // Shares are taken of the row's own flights and not of the whole run. For the Turboprop
        // row, 1000 + 100 + 300 + 100 = 1500, which gives 66.7, 6.7, 20.0 and 6.7 percent. The
        // rounded shares add up to 100.1, so they must not be expected to sum to 100.
        QCOMPARE(
            Rows(categories),
            QStringList({"Jet|" + locale.toString(2500) + "|80.0 %|20.0 %|0.0 %|0.0 %",
                         "Turboprop|" + locale.toString(1500) + "|66.7 %|6.7 %|20.0 %|6.7 %"}));
        // Column 4 is general aviation, after category, flights, national and worldwide. The bar
        // takes its length from the fraction 300 / 1500 = 0.2, not from the rounded text in the
        // cell.
        QCOMPARE(categories.model()->index(1, 4).data(ShareBarDelegate::kShareRole).toDouble(),
                 0.2);
        QCOMPARE(
            categories.model()->index(1, 4).data(ShareBarDelegate::kBarColourRole).value<QColor>(),
            OutcomeColour(FlightOutcome::GeneralAviation));
        // The share and colour roles are custom data that a standard delegate would not draw, so
        // the table must really carry this one for the bars to appear.
        QVERIFY(dynamic_cast<ShareBarDelegate*>(categories.itemDelegate()));

        const QTreeView& countries = Find<QTreeView>(dialog, "countryList");
        // An empty country name stands for airports the directory does not know. It gets a text of
        // its own instead of a blank row.
        QCOMPARE(Rows(countries),
                 QStringList({"C\u00f4te d'Ivoire|7", "(airports not in the directory)|2"}));
        // The model keeps the original bytes next to the text shown, so code that looks a name up
        // need not convert the text back.
        QCOMPARE(countries.model()->index(0, 0).data(ByteRowModel::kBytesRole).toByteArray(),
                 QByteArray("C\xf4te d'Ivoire"));
        // The suggestions are what the window opens on.
        const QTreeView& installs = Find<QTreeView>(dialog, "installList");
        QVERIFY(installs.isVisible());
        // The suggestion for France counts 4 airlines but names 3, so an ellipsis marks the rest.
        // The other one names its only airline and gets no ellipsis.
        QCOMPARE(Rows(installs), QStringList({"Jet|France|" + locale.toString(1400) +
                                                  "|4 (AIRFRANS, BRIT AIR, HOP, \u2026)",
                                              "Turboprop|C\u00f4te d'Ivoire|4|1 (IVOIRE)"}));
        QCOMPARE(installs.model()->headerData(3, Qt::Horizontal).toString(),
                 QStringLiteral("Airlines"));
        QVERIFY(Find<QLabel>(dialog, "installNote").text().contains("no livery helps"));

        ui_testing::Press(dialog, "close");
        QVERIFY(!dialog.isVisible());
    }

    // The three tables in one file a spreadsheet reads: each under its
    // name, quoted where a name holds a comma or a quote, names as UTF-8.
    void summarySavesItsTablesAsCsv() {
        CoverageSummary summary;
        summary.totals = {20, 5, 0, 1};
        // The name holds a comma and quotes at once, so the field must be quoted and its inner
        // quotes doubled: Jet, "wide" becomes "Jet, ""wide""". The figure for its flights is the
        // sum 20 + 5 + 0 + 1 = 26.
        summary.categories = {{"Jet, \"wide\"", {20, 5, 0, 1}}};
        summary.countries = {{"C\xf4te d'Ivoire", 6}, {"", 1}};
        summary.installNext = {{"Jet, \"wide\"", "C\xf4te d'Ivoire", 6, 4, {"A", "B", "C"}}};
        CSummaryDlg dialog(summary, nullptr);
        testing_support::TempDir temp;
        // The file dialog's answer is UTF-16; the file takes its name from it.
        const QString path =
            QString::fromStdString(temp.path().string()) + QStringLiteral("/R\u00e9sum\u00e9.csv");
        QString error;
        QVERIFY2(dialog.SaveCsv(path, error), qPrintable(error));
        // Read back under the UTF-8 bytes of the name. A path narrowed to another encoding on its
        // way to the file system would create a file with a different name, and this read would
        // not find it.
        const std::string bytes = testing_support::ReadFile(temp / "R\xc3\xa9sum\xc3\xa9.csv");
        // The three bytes are the UTF-8 byte order mark, by which spreadsheets recognise the
        // encoding. They are cut off with substr(3) before the text is compared.
        QVERIFY(bytes.starts_with("\xEF\xBB\xBF"));
        // Lines end in CR LF and an empty line separates the tables. The airlines share one field,
        // quoted because of its commas, and the count 4 beside three names is the only sign that
        // one is left out.
        QCOMPARE(QString::fromStdString(bytes.substr(3)),
                 QStringLiteral("Categories\r\n"
                                "Category,Flights,National,Worldwide,General aviation,"
                                "No replacement\r\n"
                                "\"Jet, \"\"wide\"\"\",26,20,5,0,1\r\n"
                                "\r\n"
                                "Countries without an airline of their own\r\n"
                                "Country,Flights\r\n"
                                "C\u00f4te d'Ivoire,6\r\n"
                                "(airports not in the directory),1\r\n"
                                "\r\n"
                                "Install next\r\n"
                                "Category,Country,Flights,Airlines,First airlines\r\n"
                                "\"Jet, \"\"wide\"\"\",C\u00f4te d'Ivoire,6,4,\"A, B, C\"\r\n"));

        // A folder that is not there: the reason names the file, and
        // nothing is left behind.
        const QString nowhere = QString::fromStdString((temp / "gone" / "summary.csv").string());
        QVERIFY(!dialog.SaveCsv(nowhere, error));
        QVERIFY2(error.contains(QStringLiteral("summary.csv")), qPrintable(error));
        QVERIFY(!std::filesystem::exists(temp / "gone"));
    }

    // While a command of the window runs (here the flights window it opened,
    // which reads the results), a close request waits: the results must
    // outlive the command, and the window asks and closes once it has ended.
    void closeWaitsForTheRunningCommand() {
        ui_testing::MessageRecorder messages;
        // The Yes is for the question that comes after the flights window has ended. The results
        // are not saved, so without it the window would stay open.
        messages.answer = true;
        CTrafficDatabase database;
        CGenTraffic dialog(database.records(), ui_testing::kNoStageFolder, nullptr);
        dialog.show();
        dialog.newAircraft() = {{"AC#1", {"440", "Fokker 100"}}};
        dialog.newPlanLines() = {"AC#1,N1"};
        dialog.flightCounts() = {{"Fokker 100", 1}};
        dialog.ShowResults();
        QTreeView& list = Find<QTreeView>(dialog, "aircraftList");
        bool openWhileShown = false;
        std::vector<std::string> linesWhileShown;
        const auto caption = RunWithModal(
            [&] {
                QTest::mouseDClick(list.viewport(), Qt::LeftButton, {},
                                   list.visualRect(list.model()->index(0, 0)).center());
            },
            [&](QDialog&) {
                // close() returns without closing anything, because the double-click that opened
                // the flights window has not returned yet. The visibility and the plan lines are
                // copied at this moment, since both have changed by the time RunWithModal returns.
                dialog.close();
                openWhileShown = dialog.isVisible();
                linesWhileShown = dialog.newPlanLines();
            });
        QCOMPARE(caption.value_or(kNoWindow), QStringLiteral("Flights performed by Fokker 100"));
        QVERIFY(openWhileShown);
        QCOMPARE(linesWhileShown, std::vector<std::string>{"AC#1,N1"});
        // Exactly one message shows that the postponed request was carried out once, with its
        // question. The two checks after it show that the window then closed and emptied its
        // results.
        QCOMPARE(messages.shown.size(), size_t{1});
        QVERIFY(!dialog.isVisible());
        QVERIFY(dialog.newPlanLines().empty());
    }

    // "Close", Escape and the close box each close at once when nothing
    // would be lost, and throw the results away with the window; while the
    // results of a run are not saved each asks first, and a No keeps the
    // window and its results.
    void everyCloseAsksWhileTheResultsAreNotSaved() {
        // A question is expected only for results that are there and not saved. The other rows
        // answer No, so if a question came up by mistake the window would stay open and the row
        // would fail on that as well.
        const struct {
            const char* name;
            bool results;
            bool saved;
            bool answer;
            bool asks;
            bool closes;
        } cases[] = {
            {"no results", false, false, false, false, true},
            {"unsaved, cancelled", true, false, false, true, false},
            {"unsaved, confirmed", true, false, true, true, true},
            {"saved", true, true, false, false, true},
        };
        // The three ways reach the window by different routes: a button, a key handled by the
        // dialog and a close event. A rule placed in just one of those handlers would fail for the
        // others.
        const std::pair<const char*, std::function<void(CGenTraffic&)>> closes[] = {
            {"Close",
             [](CGenTraffic& dialog) {
                 QTest::mouseClick(&Find<QPushButton>(dialog, "close"), Qt::LeftButton);
             }},
            {"Escape", [](CGenTraffic& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }},
            {"close box", [](CGenTraffic& dialog) { dialog.close(); }},
        };
        // Each combination gets a new window and recorder, 3 ways times 4 cases, so neither
        // results nor messages carry over from the one before.
        for (const auto& [way, close] : closes) {
            for (const auto& c : cases) {
                const QByteArray name = QByteArray(way) + ", " + c.name;
                ui_testing::MessageRecorder messages;
                messages.answer = c.answer;
                CTrafficDatabase database;
                CGenTraffic dialog(database.records(), ui_testing::kNoStageFolder, nullptr);
                dialog.show();
                QVERIFY(QTest::qWaitForWindowActive(&dialog));
                if (c.results) {
                    dialog.newAircraft() = {{"AC#1", {"440", "Fokker 100"}}};
                    dialog.newPlanLines() = {"AC#1,N1"};
                    dialog.flightCounts() = {{"Fokker 100", 1}};
                    dialog.ShowResults();
                }
                if (c.saved) {
                    // Puts the window into its saved state without writing a file, which is enough
                    // to make the question go away.
                    dialog.ShowSaved();
                }
                close(dialog);
                // The bool becomes the expected count: 1 message when the case asks, 0 when it
                // does not.
                QVERIFY2(messages.shown.size() == size_t{c.asks}, name);
                if (c.asks) {
                    QCOMPARE(messages.shown[0].text,
                             std::string("The generated traffic has not been saved, and it is "
                                         "lost when this window closes. Close the window?"));
                    QVERIFY(messages.shown[0].icon == MessageIcon::Question);
                }
                QVERIFY2(dialog.isVisible() == !c.closes, name);
                if (c.closes) {
                    // The three ways must end with the same result code, so a caller cannot tell a
                    // confirmed close from an ordinary one.
                    QVERIFY2(dialog.result() == QDialog::Rejected, name);
                }
                // True only for "unsaved, cancelled", where the three containers must still be
                // filled. In the other cases they must be empty: there was nothing in them, or the
                // close has thrown it away.
                const bool kept = c.results && !c.closes;
                QVERIFY2(dialog.newPlanLines().empty() == !kept, name);
                QVERIFY2(dialog.newAircraft().empty() == !kept, name);
                QVERIFY2(dialog.flightCounts().empty() == !kept, name);
            }
        }
    }

    // The main window's "Close" and close box ask too while the generation
    // window holds results that are not saved; a No keeps both windows, a
    // Yes closes both.
    void theMainWindowAsksForTheUnsavedResults() {
        const std::pair<const char*, std::function<void(QDialog&)>> closes[] = {
            {"Close", [](QDialog& main) { ui_testing::Press(main, "close"); }},
            {"close box", [](QDialog& main) { main.close(); }},
        };
        for (const auto& entry : closes) {
            // Plain variables instead of a structured binding, because the lambda below captures
            // `close` and older compilers do not accept the capture of a structured binding.
            const char* const way = entry.first;
            const std::function<void(QDialog&)>& close = entry.second;
            // Built anew for each way, since the pass before ended with its main window closed.
            ImportedSample imported;
            // The main window has to be shown, as the checks below tell an open window from a
            // closed one by isVisible().
            imported.main.show();
            bool keptOnNo = false;
            bool closedOnYes = false;
            RunWithModal([&] { ui_testing::Press(imported.main, "generate"); },
                         [&](QDialog& window) {
                             ui_testing::Press(window, "generate");
                             // Removes the message about the finished run, so that the count of 1
                             // below stands for the question alone.
                             imported.messages.shown.clear();
                             imported.messages.answer = false;
                             // The request goes to the main window while the generation window is
                             // still open inside RunWithModal. The question must therefore cover
                             // the results held by the other window.
                             close(imported.main);
                             keptOnNo = imported.main.isVisible() && window.isVisible() &&
                                        imported.messages.shown.size() == 1;
                             // The messages are not cleared between the two attempts, which is why
                             // two are expected at the end: one question for the No and one for
                             // the Yes.
                             imported.messages.answer = true;
                             close(imported.main);
                             closedOnYes = !imported.main.isVisible() && !window.isVisible();
                         });
            QVERIFY2(keptOnNo, way);
            QVERIFY2(closedOnYes, way);
            QCOMPARE(imported.messages.shown.front().text,
                     std::string("The generated traffic has not been saved, and it is lost when "
                                 "Velmora closes. Close Velmora?"));
            QCOMPARE(imported.messages.shown.size(), size_t{2});
        }
    }

    // An opener that finds no application says so in a box of the window,
    // with the file's path to open it by hand.
    void failingOpenerNamesTheFile() {
        ui_testing::MessageRecorder messages;
        // The opener of this test ends with exit code 3, and the same number has to turn up in the
        // message.
        ui_testing::DesktopEditor editor(3);
        testing_support::TempDir work;
        CTrafficDatabase database;
        CGenTraffic dialog(database.records(), WorkingFolder(work.path()), nullptr);
        // Calling ShowResults without any results is enough to make "View Report" usable. The test
        // writes no report.txt, as only the path handed to the opener matters.
        dialog.ShowResults();
        QTest::mouseClick(&Find<QPushButton>(dialog, "viewReport"), Qt::LeftButton);
        QCOMPARE(editor.NextFileOpened(), (work.path() / "report.txt").string());
        // The failure becomes known only after the opener has ended, which is later than the
        // click. QTRY_COMPARE keeps events running until the message arrives or its time is up.
        QTRY_COMPARE(messages.shown.size(), size_t{1});
        QCOMPARE(messages.shown[0].text,
                 "Velmora could not open " + (work.path() / "report.txt").string() +
                     " in an editor: the desktop has no application for files of this kind "
                     "(xdg-open ended with exit code 3). Open the file by hand.");
        QCOMPARE(messages.shown[0].owner, static_cast<QWidget*>(&dialog));
        QVERIFY(messages.shown[0].icon == MessageIcon::Error);
    }

    // The report and the two traffic files open from the working folder.
    void editorButtonsOpenTheFilesOfTheWorkingFolder() {
        ui_testing::MessageRecorder messages;
        ui_testing::DesktopEditor editor;
        testing_support::TempDir work;
        CTrafficDatabase database;
        CGenTraffic dialog(database.records(), WorkingFolder(work.path()), nullptr);
        dialog.ShowResults();
        // The two edit buttons become usable only after a save; ShowResults alone would leave them
        // disabled and the clicks below without effect.
        dialog.ShowSaved();
        const struct {
            const char* button;
            const char* file;
        } cases[] = {{"viewReport", "report.txt"},
                     {"editAircraft", "Aircraft.txt"},
                     {"editFlightPlans", "FlightPlans.txt"}};
        for (const auto& c : cases) {
            QTest::mouseClick(&Find<QPushButton>(dialog, c.button), Qt::LeftButton);
            // Waits for the opened file before the next click, so that each path is matched to the
            // button that caused it.
            QCOMPARE(editor.NextFileOpened(), (work.path() / c.file).string());
        }
        // An opener that ended well is not heard of again.
        QTest::qWait(500);
        QCOMPARE(messages.shown.size(), size_t{0});
    }

    // Two runs on the sample, evenly and then randomly: each lists every
    // chosen title with its flights, the most flown first, after emptying
    // the list of the run before; a row opens the flights of its aircraft;
    // "Close" takes the results along, so the window opens afresh.
    void runsOnTheSampleInstallation() {
        // The locals start with values that cannot pass the checks at the end, for example -1 and
        // -2 for two counts that must be equal. If the callable stops early or is not run, the
        // test fails instead of comparing two untouched values.
        ImportedSample imported;
        QStringList whileRunning = {"not looked at"};
        bool methodWhileRunning = true;
        QStringList opened;
        QStringList afterEvenly;
        QStringList afterRandomly;
        int rowsWhenTheSecondRunBegan = -1;
        QString flightsCaption;
        int flightsRows = -1;
        int expectedFlightsRows = -2;
        QStringList shownOutcomes;
        QStringList expectedOutcomes;
        bool resultsKeptByClose = true;
        bool closeAsked = false;
        QString summaryCaption;
        QStringList summaryShown;
        QStringList expectedSummary;
        const auto caption = RunWithModal(
            [&] { ui_testing::Press(imported.main, "generate"); },
            [&](QDialog& window) {
                // The cast to a reference throws if another window has opened, so the rest does
                // not work on the wrong one.
                auto& dialog = dynamic_cast<CGenTraffic&>(window);
                QTreeView& list = Find<QTreeView>(dialog, "aircraftList");
                opened = enabledButtons(dialog);
                // The run's last message comes while it still runs: every
                // command of the window is shown disabled behind it.
                imported.messages.whileShown = [&](const ui_testing::ShownMessage&) {
                    whileRunning = enabledButtons(dialog);
                    methodWhileRunning = Find<QComboBox>(dialog, "methodBox").isEnabled();
                };
                ui_testing::Press(dialog, "generate");
                // Removes the hook before the next message; otherwise the second run and the
                // question at the close would overwrite what was noted here.
                imported.messages.whileShown = nullptr;
                afterEvenly = enabledButtons(dialog);
                // A failing check in here leaves only this callable, not the test function. The
                // steps after it are skipped, and the checks after RunWithModal still run on what
                // has been collected so far.
                QVERIFY(!dialog.flightCounts().empty());
                // The rows are sorted before the comparison, because titles with equal counts have
                // no fixed order in the list. The order by flights is checked separately in the
                // next step.
                QCOMPARE(Sorted(Rows(list)), CountedTitles(dialog));
                QCOMPARE(NotMostFlownFirst(Rows(list)), QString());
                QVERIFY(std::filesystem::exists(imported.sample.work() / "report.txt"));

                // The summary of this run, as the run counted it.
                const CoverageSummary coverage = dialog.results().coverage;
                expectedSummary = {QLocale().toString(coverage.Flights()),
                                   QLocale().toString(coverage.totals.national),
                                   QString::number(int(coverage.categories.size()))};
                summaryCaption =
                    RunWithModal([&] { ui_testing::Press(dialog, "showSummary"); },
                                 [&](QDialog& summary) { summaryShown = SummaryFigures(summary); })
                        .value_or(kNoWindow);

                // The flights window of the first row, the most flown title.
                const std::string title = list.model()
                                              ->index(0, 0)
                                              .data(ByteRowModel::kBytesRole)
                                              .toByteArray()
                                              .toStdString();
                // The title was read as bytes, since the aircraft hold their titles that way.
                // Several aircraft may carry the same title; the first one found is used, and the
                // test for a negative count keeps later ones from replacing it.
                for (const auto& [key, aircraft] : dialog.newAircraft()) {
                    if (aircraft.title == title && expectedFlightsRows < 0) {
                        expectedFlightsRows = PlansOf(dialog.newPlanLines(), key);
                        expectedOutcomes = OutcomesOf(dialog.results(), key);
                    }
                }
                flightsCaption =
                    RunWithModal(
                        [&] {
                            QTest::mouseDClick(list.viewport(), Qt::LeftButton, {},
                                               list.visualRect(list.model()->index(0, 0)).center());
                        },
                        [&](QDialog& flights) {
                            const QTreeView& shown = Find<QTreeView>(flights, "flightsList");
                            flightsRows = shown.model()->rowCount();
                            for (int row = 0; row < flightsRows; ++row) {
                                // Column 2 is the outcome. The texts are collected in row order
                                // and must match OutcomesOf in the same order, so the window has
                                // to keep the order of the plans.
                                shownOutcomes << shown.model()->index(row, 2).data().toString();
                            }
                        })
                        .value_or(kNoWindow);

                // The first change of the list once the second run begins.
                const QMetaObject::Connection watch =
                    connect(list.model(), &QAbstractItemModel::modelReset, [&] {
                        // Only the first reset counts. It must find no rows, as the old list is
                        // emptied when the run begins; the later reset that fills the list is
                        // ignored here.
                        if (rowsWhenTheSecondRunBegan < 0) {
                            rowsWhenTheSecondRunBegan = list.model()->rowCount();
                        }
                    });
                Find<QComboBox>(dialog, "methodBox").setCurrentIndex(1);
                ui_testing::Press(dialog, "generate");
                disconnect(watch);
                QCOMPARE(Sorted(Rows(list)), CountedTitles(dialog));
                // Copied before the close, which empties the window.
                afterRandomly = Rows(list);

                // Asked first, as the results are not saved.
                imported.messages.answer = true;
                const size_t shownBefore = imported.messages.shown.size();
                ui_testing::Press(dialog, "close");
                closeAsked = imported.messages.shown.size() == shownBefore + 1 &&
                             imported.messages.shown.back().icon == MessageIcon::Question;
                // Takes the question out again, so that only the messages of the two runs remain
                // for the checks below.
                if (closeAsked) {
                    imported.messages.shown.pop_back();
                }
                // The window object still exists here, so this looks at what the close itself did
                // and not at the effect of destroying the window.
                resultsKeptByClose = !dialog.newPlanLines().empty() ||
                                     !dialog.newAircraft().empty() ||
                                     !dialog.flightCounts().empty();
            });
        QCOMPARE(caption.value_or(kNoWindow), QStringLiteral("Generate new traffic"));
        QCOMPARE(opened, QStringList({"Generate", "Close"}));
        QCOMPARE(whileRunning, QStringList());
        QVERIFY(!methodWhileRunning);
        // Neither edit button nor "Compile Only" is in the list: they work on saved files, and
        // this run has not been saved.
        QCOMPARE(afterEvenly, QStringList({"Generate", "View Report", "Summary", "Save Only",
                                           "Save && Compile", "Close"}));
        QCOMPARE(summaryCaption, QStringLiteral("Generation summary"));
        QCOMPARE(summaryShown, expectedSummary);
        // With a single row the check of the order below would pass whatever the window does.
        QVERIFY(afterRandomly.size() > 1);
        QCOMPARE(NotMostFlownFirst(afterRandomly), QString());
        QCOMPARE(rowsWhenTheSecondRunBegan, 0);
        QVERIFY(flightsCaption.startsWith(QStringLiteral("Flights performed by ")));
        QVERIFY(expectedFlightsRows > 0);
        QCOMPARE(flightsRows, expectedFlightsRows);
        QCOMPARE(shownOutcomes, expectedOutcomes);
        QVERIFY(closeAsked);
        QVERIFY(!resultsKeptByClose);
        QCOMPARE(imported.messages.shown.size(), size_t{2});
        for (const auto& message : imported.messages.shown) {
            QVERIFY2(message.text.starts_with("Generation complete. "), message.text.c_str());
        }

        QStringList reopened;
        RunWithModal([&] { ui_testing::Press(imported.main, "generate"); },
                     [&](QDialog& window) {
                         auto& dialog = dynamic_cast<CGenTraffic&>(window);
                         reopened = enabledButtons(dialog);
                         reopened << QString::number(
                             Find<QTreeView>(dialog, "aircraftList").model()->rowCount());
                     });
        // The last entry is the number of rows. No run has taken place since the window was opened
        // again, so it must be 0.
        QCOMPARE(reopened, QStringList({"Generate", "Close", "0"}));
    }

    // A close request in the middle of a run is answered, not ignored
    // unseen; once the run is done, the window asks for its unsaved results
    // and closes.
    void closeDuringARunIsAnsweredAndCarriedOutAfterwards() {
        ImportedSample imported;
        // The Yes is for the question about unsaved results, which follows once the run has ended.
        imported.messages.answer = true;
        QString notice;
        bool openDuringTheRun = false;
        bool openAfterTheRun = true;
        RunWithModal([&] { ui_testing::Press(imported.main, "generate"); },
                     [&](QDialog& window) {
                         auto& dialog = dynamic_cast<CGenTraffic&>(window);
                         bool asked = false;
                         imported.messages.whileShown = [&](const ui_testing::ShownMessage&) {
                             // exchange returns the old value, so only the first message leads to
                             // a close request. The question after the run comes through the same
                             // hook and finds `asked` set; without this guard it would ask for
                             // another close from within the first.
                             if (std::exchange(asked, true)) {
                                 return;
                             }
                             dialog.close();
                             openDuringTheRun = dialog.isVisible();
                             // If the notice is missing or hidden, the text stays empty and the
                             // comparison after the run fails, with no null pointer being used.
                             if (auto* box = dialog.findChild<QMessageBox*>("closeNotice")) {
                                 notice = box->isVisible() ? box->text() : QString();
                             }
                         };
                         ui_testing::Press(dialog, "generate");
                         imported.messages.whileShown = nullptr;
                         // Read as soon as the press returns: the postponed close, with its
                         // question, must have been carried out by then.
                         openAfterTheRun = dialog.isVisible();
                     });
        QVERIFY(openDuringTheRun);
        QCOMPARE(notice, QStringLiteral(
                             "Velmora is still generating; this window closes when that is done."));
        QVERIFY(!openAfterTheRun);
        QCOMPARE(imported.messages.shown.back().text,
                 std::string("The generated traffic has not been saved, and it is lost when this "
                             "window closes. Close the window?"));
    }

    // "Save Only" writes the traffic files and opens them to editing; "Save
    // && Compile" with "Hide Compiler" cleared asks, then compiles into the
    // simulator's traffic file with the compiler's console shown; "Compile
    // only" compiles the files as they are, unseen.
    void savesAndCompilesOnTheSampleInstallation() {
        ImportedSample imported;
        imported.messages.answer = true;
        // The generation window is not handed this object. The test relies on console() to give
        // the console that a compile has opened, or null when there is none.
        QtConsoleOutput console;
        // Read before it goes, and closed by hand.
        console.SetClosesAfterSuccess(false);
        const std::filesystem::path traffic =
            imported.Host("C:\\FS2002\\SCENEDB\\ATC\\SCENERY\\TRAFFIC.BGL");
        // Kept from before the run, because the last check only asks whether the compile has
        // changed the file.
        const std::string original = testing_support::ReadFile(traffic);
        QStringList afterSave;
        int planLines = -1;
        QString consoleText;
        QString consoleState;
        QString consoleCaption;
        QString consoleCommand;
        bool consoleForCompileOnly = true;
        RunWithModal(
            [&] { ui_testing::Press(imported.main, "generate"); },
            [&](QDialog& window) {
                auto& dialog = dynamic_cast<CGenTraffic&>(window);
                ui_testing::Press(dialog, "generate");
                planLines = static_cast<int>(dialog.newPlanLines().size());
                // Removes the message about the finished run, so that the list compared below
                // starts with the one from "Save Only".
                imported.messages.shown.clear();
                ui_testing::Press(dialog, "saveOnly");
                afterSave = enabledButtons(dialog);

                // Clears the box, which is checked by default. It stays cleared for "Compile Only"
                // as well, so that command is unseen whatever the box says.
                QTest::mouseClick(&Find<QCheckBox>(dialog, "hideCompiler"), Qt::LeftButton);
                ui_testing::Press(dialog, "saveAndCompile");
                // If no console has opened, the texts stay empty and the checks further down
                // report it.
                if (CConsoleDialog* shown = console.console()) {
                    consoleText = Find<QPlainTextEdit>(*shown, "consoleText").toPlainText();
                    consoleState = Find<QLabel>(*shown, "consoleState").text();
                    consoleCaption = shown->windowTitle();
                    consoleCommand = Find<QLineEdit>(*shown, "consoleCommand").text();
                    // The window takes input again once its console is closed.
                    ui_testing::Press(*shown, "close");
                    // The console may go only after further events have run, so its end is waited
                    // for before the next command is given.
                    QTRY_VERIFY(!console.console());
                }
                ui_testing::Press(dialog, "compileOnly");
                consoleForCompileOnly = console.console() != nullptr;
            });
        // Nine is the number of entries in kButtons, so after a save all of them are usable, the
        // edit buttons and "Compile Only" included.
        QCOMPARE(afterSave.size(), 9);
        // The file holds one line for each plan and nothing else, neither heading nor blank line,
        // so the two numbers must be equal.
        QCOMPARE(LineCount(imported.sample.work() / "FlightPlans.txt"), planLines);
        QVERIFY(LineCount(imported.sample.work() / "Aircraft.txt") > 0);

        std::vector<std::string> shown;
        for (const auto& message : imported.messages.shown) {
            shown.push_back(message.text);
        }
        // The order follows the three commands: one message for "Save Only", a question and a
        // result for "Save & Compile", and a result alone for "Compile Only", which does not ask
        // first.
        QCOMPARE(shown,
                 std::vector<std::string>({
                     "The new AI traffic plans and new AI aircraft are saved. You may edit them "
                     "and after you have finished press Compile Only button to compile and apply "
                     "the changes.",
                     "The new AI traffic plans and new AI aircraft are saved. Press OK to compile "
                     "and apply the changes.",
                     "The compilation finished.",
                     "The compilation finished.",
                 }));
        QVERIFY2(consoleText.contains(QStringLiteral("tcompiler: ")), qPrintable(consoleText));
        QCOMPARE(consoleState, QStringLiteral("Finished."));
        QCOMPARE(consoleCaption, QStringLiteral("Traffic compiler"));
        // The carried tool by its name, not by its temporary copy's path.
        QCOMPARE(consoleCommand, QStringLiteral("Traffic compiler /np"));
        QVERIFY(!consoleForCompileOnly);
        QVERIFY(testing_support::ReadFile(traffic) != original);
    }

    // A save that fails (a folder where FlightPlans.txt goes, which not even
    // root can write as a file) says why and changes nothing: the window
    // keeps its results and its list, offers no compile, and the program
    // goes on to save once the folder is out of the way.
    void aFailedSaveKeepsTheResultsAndTheProgramGoesOn() {
        ImportedSample imported;
        imported.messages.answer = true;
        const std::filesystem::path plans = imported.sample.work() / "FlightPlans.txt";
        const std::filesystem::path userPlans = imported.sample.work() / "plans.user";
        std::vector<std::string> shown;
        size_t planLines = 0;
        size_t linesAfterFailure = 0;
        int rows = -1;
        int rowsAfterFailure = -2;
        QStringList buttonsAfterFailure;
        std::vector<std::string> shownOnSecondSave;
        RunWithModal([&] { ui_testing::Press(imported.main, "generate"); },
                     [&](QDialog& window) {
                         auto& dialog = dynamic_cast<CGenTraffic&>(window);
                         ui_testing::Press(dialog, "generate");
                         planLines = dialog.newPlanLines().size();
                         rows = Find<QTreeView>(dialog, "aircraftList").model()->rowCount();
                         imported.messages.shown.clear();
                         // The file of the import is moved aside, not deleted, so that it can be
                         // put back before the second save. A folder then takes its name, and
                         // opening that name for writing fails.
                         std::filesystem::rename(plans, userPlans);
                         std::filesystem::create_directory(plans);
                         ui_testing::Press(dialog, "saveOnly");
                         // The second command fails at its save step as well and must stop there.
                         // The two messages expected below leave no room for a question or a
                         // compile result.
                         ui_testing::Press(dialog, "saveAndCompile");
                         for (const auto& message : imported.messages.shown) {
                             shown.push_back(message.text);
                         }
                         linesAfterFailure = dialog.newPlanLines().size();
                         rowsAfterFailure =
                             Find<QTreeView>(dialog, "aircraftList").model()->rowCount();
                         buttonsAfterFailure = enabledButtons(dialog);

                         // remove() deletes only an empty folder and throws otherwise, so this
                         // also shows that the failed saves left nothing inside it.
                         std::filesystem::remove(plans);
                         std::filesystem::rename(userPlans, plans);
                         imported.messages.shown.clear();
                         ui_testing::Press(dialog, "saveOnly");
                         for (const auto& message : imported.messages.shown) {
                             shownOnSecondSave.push_back(message.text);
                         }
                     });
        QCOMPARE(shown.size(), size_t{2});
        for (const std::string& text : shown) {
            QVERIFY2(text.starts_with("Cannot find flightplans.txt: ") &&
                         text.find("cannot be written to") != std::string::npos,
                     text.c_str());
        }
        QCOMPARE(linesAfterFailure, planLines);
        QVERIFY(planLines > 0);
        QCOMPARE(rowsAfterFailure, rows);
        // The same buttons as after a run that has not been saved: a failed save must not count as
        // a save, or "Compile Only" would be offered for files that do not match the results.
        QCOMPARE(buttonsAfterFailure, QStringList({"Generate", "View Report", "Summary",
                                                   "Save Only", "Save && Compile", "Close"}));
        QCOMPARE(shownOnSecondSave,
                 std::vector<std::string>({CorrectedWindowText(kSavedOnlyMessage)}));
        // The second save has to write the full results over the file put back before it, which
        // shows that the failures took nothing from them.
        QCOMPARE(LineCount(plans), static_cast<int>(planLines));
    }

  private:
    // The figures every summary window shows first: all flights, the
    // national ones, the rows of categories.
    static QStringList SummaryFigures(QDialog& summary) {
        // The first two figures are returned as shown, with the locale's separators, so a caller
        // must format its expected values the same way. The number of rows is plain digits.
        return {Find<QLabel>(summary, "allFlights").text(),
                Find<QLabel>(summary, "nationalFlights").text(),
                QString::number(Find<QTreeView>(summary, "categoryTable").model()->rowCount())};
    }

    // What a run's list must hold, in title order: every title of its flight
    // counts with its count.
    static QStringList CountedTitles(CGenTraffic& dialog) {
        QStringList rows;
        for (const auto& [title, flights] : dialog.flightCounts()) {
            // Builds "title|flights", the form in which Rows gives a list row, with the bytes of
            // the title converted to display text.
            rows << ToDisplayText(title) + QLatin1Char('|') + QString::number(flights);
        }
        // Sorted again after the conversion, as the order of the display texts may differ from
        // that of the titles as bytes. Sorted() orders the shown rows in the same way.
        rows.sort();
        return rows;
    }
    // Takes its argument by value, so sorting leaves the caller's list in the order shown.
    static QStringList Sorted(QStringList rows) {
        rows.sort();
        return rows;
    }
    // Why the rows are not the most flown first, or empty.
    static QString NotMostFlownFirst(const QStringList& rows) {
        // Starts at 1 to compare each row with the one before, so an empty list or a single row
        // passes. Equal counts pass too, as only a rise is reported.
        for (int i = 1; i < rows.size(); ++i) {
            // section with start 1 gives what follows the first separator: "Fokker 100|5" yields
            // "5". This depends on titles without a "|", since the rest would not be a number and
            // toInt would give 0.
            if (rows[i - 1].section(QLatin1Char('|'), 1).toInt() <
                rows[i].section(QLatin1Char('|'), 1).toInt()) {
                return rows[i - 1] + QStringLiteral(" before ") + rows[i];
            }
        }
        return {};
    }
    // The result follows the order of kButtons and not the tab order or creation order, so tests
    // can compare it with a fixed list.
    static QStringList enabledButtons(CGenTraffic& dialog) {
        QStringList enabled;
        for (const char* id : kButtons) {
            const QPushButton& button = Find<QPushButton>(dialog, id);
            if (button.isEnabled()) {
                // Only the shortcut mark is removed; the doubled ampersand stays, so tests have to
                // expect "Save && Compile".
                enabled << ui_testing::WithoutMnemonic(button.text());
            }
        }
        return enabled;
    }
};

// Supplies main() with the application object that the windows need. Because the class with
// Q_OBJECT is defined in a source file and not in a header, the generated moc file has to be
// included after it.
QTEST_MAIN(GenTrafficDialogTest)
#include "gen_traffic_dialog_test.moc"
