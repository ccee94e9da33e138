#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>
#include <filesystem>

#include "generation/flights_by_ac_dialog.h"
#include "generation/gen_traffic_dialog.h"
#include "tests/ui/ui_test_support.h"

using ui_testing::kNoWindow;
using ui_testing::RunWithModal;

namespace {

// The buttons of the right-hand column and the bottom, by number.
const char* const kButtons[] = {"1019", "1023", "1025", "1026", "1020", "1022", "1027", "2"};

QStringList Rows(const QTreeView& list) {
    const QAbstractItemModel* model = list.model();
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column) {
            cells << model->index(row, column).data().toString();
        }
        shown << cells.join(QLatin1Char('|'));
    }
    return shown;
}

}  // namespace

class GenTrafficDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void opensWithOnlyGenerateAndCloseUsable() {
        CTrafficDatabase database;
        CGenTraffic dialog(database, nullptr);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Generate new traffic"));
        QCOMPARE(enabledButtons(dialog), QStringList({"Generate", "Close"}));
        QCOMPARE(find<QPushButton>(dialog, "1022").text(), QStringLiteral("Save && Compile"));
        QCOMPARE(find<QPushButton>(dialog, "1026").text(), QStringLiteral("Edit FlighPlans"));
        QCOMPARE(find<QGroupBox>(dialog, "optionsGroup").title(),
                 QStringLiteral("Generation oprtions"));

        QComboBox& method = find<QComboBox>(dialog, "1029");
        QVERIFY(!method.isEditable());
        QCOMPARE(method.count(), 2);
        QCOMPARE(method.itemText(0), QStringLiteral("Evenly"));
        QCOMPARE(method.itemText(1), QStringLiteral("Randomly"));
        QCOMPARE(dialog.DistributionMethod(), std::string("Evenly"));
        method.setCurrentIndex(1);
        QCOMPARE(dialog.DistributionMethod(), std::string("Randomly"));

        QVERIFY(find<QCheckBox>(dialog, "1028").isChecked());
        QVERIFY(dialog.HideCompiler());
        QCOMPARE(find<QLineEdit>(dialog, "1008").text(), QString());

        QTreeView& list = find<QTreeView>(dialog, "1021");
        QCOMPARE(list.model()->rowCount(), 0);
        QCOMPARE(list.model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Aircraft Title"));
        QCOMPARE(list.model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Fl. freq."));
        const int width = list.viewport()->width();
        QCOMPARE(list.columnWidth(0), static_cast<int>(width * 0.8));
        QCOMPARE(list.columnWidth(1), static_cast<int>(width * 0.2));
    }

    // The title with most flights first; a new run's list holds nothing of
    // the last; buttons, once enabled, stay so.
    void listAndButtonsFollowTheRunsAndSaves() {
        CTrafficDatabase database;
        CGenTraffic dialog(database, nullptr);
        dialog.flightCounts() = {
            {"Boeing 737 KLM", 5}, {"Airbus A321 Lufthansa", 9}, {"Fokker 100 Swiss", 5}};
        dialog.FillAircraftList();
        dialog.EnableAfterGeneration();
        QCOMPARE(
            Rows(find<QTreeView>(dialog, "1021")),
            QStringList({"Airbus A321 Lufthansa|9", "Boeing 737 KLM|5", "Fokker 100 Swiss|5"}));
        QCOMPARE(enabledButtons(dialog),
                 QStringList({"Generate", "View Report", "Save Only", "Save && Compile", "Close"}));

        dialog.EnableAfterSave();
        dialog.ClearAircraftList();
        dialog.flightCounts() = {{"Caf\xe9 Air", 2}};
        dialog.FillAircraftList();
        dialog.EnableAfterGeneration();
        QCOMPARE(Rows(find<QTreeView>(dialog, "1021")), QStringList({"Caf\u00e9 Air|2"}));
        QCOMPARE(enabledButtons(dialog).size(), 8);
    }

    // The flights window opens for the title of the row, as its bytes; below
    // the last row, for the empty title, which lists nothing.
    void doubleClickOpensTheFlightsOfTheRow() {
        CTrafficDatabase database;
        database.airportDirectory().AddAirport("Europe", "United Kingdom", "England", "London",
                                               "London Heathrow", "EGLL");
        CGenTraffic dialog(database, nullptr);
        dialog.show();
        dialog.newAircraft() = {{"AC#1", {"440", "Caf\xe9 Air"}}};
        dialog.newPlanLines() = {"AC#1,N1,100%,WEEK,IFR,0/06:00:00,0/07:10:00,230,F,1,EGLL"};
        dialog.flightCounts() = {{"Caf\xe9 Air", 1}};
        dialog.FillAircraftList();
        QTreeView& list = find<QTreeView>(dialog, "1021");
        QWidget* rowsArea = list.viewport();

        QStringList shown;
        const auto caption = RunWithModal(
            [&] {
                QTest::mouseDClick(rowsArea, Qt::LeftButton, {},
                                   list.visualRect(list.model()->index(0, 0)).center());
            },
            [&](QDialog& flights) { shown = Rows(*flights.findChild<QTreeView*>("1025")); });
        QCOMPARE(caption.value_or(kNoWindow), QStringLiteral("Flights performed by Caf\u00e9 Air"));
        QCOMPARE(shown, QStringList({"London Heathrow, United Kingdom (EGLL)|"}));

        const auto below = RunWithModal(
            [&] {
                QTest::mouseDClick(rowsArea, Qt::LeftButton, {}, QPoint(5, rowsArea->height() - 5));
            },
            [&](QDialog& flights) { shown = Rows(*flights.findChild<QTreeView*>("1025")); });
        QCOMPARE(below.value_or(kNoWindow), QStringLiteral("Flights performed by "));
        QCOMPARE(shown, QStringList());
    }

    void flightsWindowListsFromAndTo() {
        CTrafficDatabase database;
        database.airportDirectory().AddAirport("Europe", "France", "", "Paris", "Orly", "LFPO");
        const std::map<std::string, NewAircraft> aircraft = {{"AC#1", {"440", "Fokker 100"}},
                                                             {"AC#10", {"440", "Dash 8"}}};
        const std::vector<std::string> plans = {
            "AC#10,N2,100%,WEEK,IFR,0/06:00:00,0/07:10:00,230,F,1,LFPO",
            "AC#1,N1,100%,WEEK,IFR,0/06:00:00,0/07:10:00,230,F,1,LFPO,"
            "0/08:00:00,0/09:10:00,230,F,2,KXYZ,0/10:00:00,0/11:10:00,230,F,3,LFPO",
        };
        CFlightsByAcDlg dialog(database, "Fokker 100", plans, aircraft, nullptr);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Flights performed by Fokker 100"));
        QTreeView& list = *dialog.findChild<QTreeView*>("1025");
        QCOMPARE(Rows(list), QStringList({"Orly, France (LFPO)|,  (KXYZ)"}));
        QCOMPARE(list.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("From"));
        QCOMPARE(list.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("To"));
        QCOMPARE(list.columnWidth(0), list.viewport()->width() / 2);
        QCOMPARE(list.columnWidth(1), list.viewport()->width() / 2);
        QVERIFY(dialog.findChild<QPushButton*>("1")->isDefault());
    }

    void closeDiscardsTheResults() {
        CTrafficDatabase database;
        CGenTraffic dialog(database, nullptr);
        dialog.show();
        dialog.newAircraft() = {{"AC#1", {"440", "Fokker 100"}}};
        dialog.newPlanLines() = {"AC#1,N1"};
        dialog.flightCounts() = {{"Fokker 100", 1}};
        QTest::mouseClick(&find<QPushButton>(dialog, "2"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.newAircraft().empty());
        QVERIFY(dialog.newPlanLines().empty());
        QVERIFY(dialog.flightCounts().empty());
    }

    // While a command of the window runs (here the flights window it opened,
    // which reads the results), a close request is ignored: the results
    // must outlive the command.
    void closeWaitsForTheRunningCommand() {
        CTrafficDatabase database;
        CGenTraffic dialog(database, nullptr);
        dialog.show();
        dialog.newAircraft() = {{"AC#1", {"440", "Fokker 100"}}};
        dialog.newPlanLines() = {"AC#1,N1"};
        dialog.flightCounts() = {{"Fokker 100", 1}};
        dialog.FillAircraftList();
        QTreeView& list = find<QTreeView>(dialog, "1021");
        const auto caption = RunWithModal(
            [&] {
                QTest::mouseDClick(list.viewport(), Qt::LeftButton, {},
                                   list.visualRect(list.model()->index(0, 0)).center());
            },
            [&](QDialog&) { dialog.close(); });
        QCOMPARE(caption.value_or(kNoWindow), QStringLiteral("Flights performed by Fokker 100"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.newPlanLines(), std::vector<std::string>{"AC#1,N1"});
        QCOMPARE(dialog.flightCounts().size(), size_t{1});
    }

    // The report and the two traffic files open from the working folder.
    void editorButtonsOpenTheFilesOfTheWorkingFolder() {
        ui_testing::DesktopEditor editor;
        testing_support::TempDir work;
        testing_support::ScopedCurrentDir inWork(work.path());
        CTrafficDatabase database;
        CGenTraffic dialog(database, nullptr);
        dialog.EnableAfterGeneration();
        dialog.EnableAfterSave();
        const struct {
            const char* button;
            const char* file;
        } cases[] = {{"1023", "report.txt"}, {"1025", "Aircraft.txt"}, {"1026", "FlightPlans.txt"}};
        for (const auto& c : cases) {
            QTest::mouseClick(&find<QPushButton>(dialog, c.button), Qt::LeftButton);
            QCOMPARE(editor.NextFileOpened(), (work.path() / c.file).string());
        }
    }

    void saveCommandsTellTheUserAndAskBeforeCompiling() {
        ui_testing::MessageRecorder messages;
        CTrafficDatabase database;
        CGenTraffic dialog(database, nullptr);
        dialog.EnableAfterGeneration();
        QTest::mouseClick(&find<QPushButton>(dialog, "1020"), Qt::LeftButton);
        QTest::mouseClick(&find<QPushButton>(dialog, "1022"), Qt::LeftButton);
        QCOMPARE(messages.shown.size(), size_t{2});
        QCOMPARE(messages.shown[0].text,
                 std::string("The new AI traffic plans and new AI airctaft are saved. You may "
                             "edit them and after you have finished press Compile Only button "
                             "to compile and apply the changes."));
        QVERIFY(messages.shown[0].icon == MessageIcon::Information);
        QCOMPARE(messages.shown[1].text,
                 std::string("The new AI traffic plans and new AI airctaft are saved. Press OK "
                             "to compile and apply the changes."));
        QVERIFY(messages.shown[1].icon == MessageIcon::Question);
        for (const auto& message : messages.shown) {
            QCOMPARE(message.caption, std::string("Velmora"));
            QCOMPARE(message.owner, static_cast<QWidget*>(&dialog));
        }
    }

  private:
    template <class Widget>
    static Widget& find(CGenTraffic& dialog, const char* name) {
        auto* widget = dialog.findChild<Widget*>(QString::fromLatin1(name));
        if (!widget) {
            qFatal("no control %s", name);
        }
        return *widget;
    }
    static QStringList enabledButtons(CGenTraffic& dialog) {
        QStringList enabled;
        for (const char* id : kButtons) {
            const QPushButton& button = find<QPushButton>(dialog, id);
            if (button.isEnabled()) {
                enabled << button.text();
            }
        }
        return enabled;
    }
};

QTEST_MAIN(GenTrafficDialogTest)
#include "gen_traffic_dialog_test.moc"
