#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <filesystem>
#include <vector>

#include "aircraft/aircraft_dialog.h"
#include "airports/scenery_dialog.h"
#include "app/main_dialog.h"
#include "app/version.h"
#include "tests/support/programs.h"
#include "tests/ui/ui_test_support.h"
#include "traffic/traffic_dialog.h"

using ui_testing::Find;
using ui_testing::kNoWindow;
using ui_testing::RunWithModal;

class MainDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { ui_testing::ForgetSettings(); }

    void startsWithEveryStageNotImported() {
        CMainDialog dialog(ui_testing::kNoStageFolder);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Velmora - version %1").arg(kVersion));
        QVERIFY(!dialog.windowIcon().isNull());
        for (const char* stage : {"aircraftStatus", "sceneryStatus", "trafficStatus"}) {
            QCOMPARE(Find<QLabel>(dialog, stage).text(), QStringLiteral("Not Imported"));
        }
        for (const char* text : {"description", "credits"}) {
            QVERIFY2(!Find<QLabel>(dialog, text).text().isEmpty(), text);
        }
    }

    void refusesStagesThatAreNotReady() {
        ui_testing::MessageRecorder messages;
        CMainDialog dialog(ui_testing::kNoStageFolder);
        QVERIFY(!RunWithModal([&] { ui_testing::Press(dialog, "trafficImport"); }));
        QVERIFY(!RunWithModal([&] { ui_testing::Press(dialog, "generate"); }));
        QCOMPARE(messages.shown.size(), size_t{2});
        QCOMPARE(messages.shown[0].text,
                 std::string("Aircraft and scenry must be already imported to import AI traffic"));
        QCOMPARE(messages.shown[1].text, std::string("Aircraft, scenry and traffic must be already "
                                                     "imported to generate new AI traffic"));
        for (const auto& message : messages.shown) {
            QCOMPARE(message.owner, static_cast<QWidget*>(&dialog));
            QCOMPARE(message.caption, std::string("Velmora"));
            QVERIFY(message.icon == MessageIcon::Warning);
        }
    }

    void readyStagesOpenTheirWindows() {
        ui_testing::MessageRecorder messages;
        CMainDialog dialog(ui_testing::kNoStageFolder);
        dialog.database().aircraftModels().push_back({});
        dialog.database().airportDirectory().AddAirport("Europe", "France", "", "Paris", "Orly",
                                                        "LFPO");
        QCOMPARE(
            RunWithModal([&] { ui_testing::Press(dialog, "trafficImport"); }).value_or(kNoWindow),
            QStringLiteral("AI Traffic"));
        QVERIFY(!RunWithModal([&] { ui_testing::Press(dialog, "generate"); }));
        QCOMPARE(messages.shown.size(), size_t{1});

        dialog.database().flightPlans().push_back({});
        QCOMPARE(RunWithModal([&] { ui_testing::Press(dialog, "generate"); }).value_or(kNoWindow),
                 QStringLiteral("Generate new traffic"));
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

        for (const char* stage : {"aircraftImport", "sceneryImport", "trafficImport"}) {
            QVERIFY(RunWithModal([&] { ui_testing::Press(dialog, stage); }));
        }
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
        testing_support::SampleInstallation sample({"--plans", "10"});
        testing_support::UsingSample using_(sample);
        ui_testing::MessageRecorder messages;
        CMainDialog dialog(sample.workingFolder());
        QCOMPARE(ui_testing::RunStage(dialog, "sceneryImport", {"importFromFs"}),
                 QStringLiteral("Scenery"));
        const QString scenery = Find<QLabel>(dialog, "sceneryStatus").text();
        QVERIFY(scenery.startsWith(QStringLiteral("Import completed.")));

        const std::filesystem::path registry = sample.prefix() / "system.reg";
        const std::filesystem::path rules = sample.work() / "air_class.cfg";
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
            std::filesystem::rename(c.away.string() + ".away", c.away);
            QCOMPARE(messages.shown.size(), size_t{1});
            QCOMPARE(messages.shown[0].text, c.message);
            QVERIFY(messages.shown[0].owner != nullptr);
            QVERIFY(messages.shown[0].icon == MessageIcon::Error);
            QCOMPARE(Find<QLabel>(dialog, "aircraftStatus").text(),
                     QStringLiteral("Import failed."));
            QCOMPARE(Find<QLabel>(dialog, "sceneryStatus").text(), scenery);
            QVERIFY(dialog.database().aircraftModels().empty());
        }

        messages.shown.clear();
        ui_testing::RunStage(dialog, "aircraftImport", {"importAircraft"});
        QVERIFY(messages.shown.empty());
        QVERIFY(Find<QLabel>(dialog, "aircraftStatus").text().startsWith("Import succeeded."));
        // The airports are still there: the traffic stage is ready.
        QCOMPARE(
            RunWithModal([&] { ui_testing::Press(dialog, "trafficImport"); }).value_or(kNoWindow),
            QStringLiteral("AI Traffic"));
    }

    // A long status line widens the window rather than being cut.
    void statusLinesAreNeverCut() {
        CMainDialog dialog(ui_testing::kNoStageFolder);
        dialog.show();
        QLabel* status = &Find<QLabel>(dialog, "aircraftStatus");
        status->setText(
            QStringLiteral("Import succeeded. 1234 airlines, 5678 models, 91011 "
                           "variations, and then some more words to be sure."));
        QApplication::processEvents();
        QTRY_VERIFY(status->width() >= status->sizeHint().width());
    }

    // The About entry answers to every command number that differs from 16
    // only in the four low bits.
    void aboutBoxOpensForItsCommandNumbers() {
        CMainDialog dialog(ui_testing::kNoStageFolder);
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
        QCOMPARE(about->text(), QStringLiteral("&About Korvel..."));
        QVERIFY(dialog.actions().contains(about));
        QVERIFY(dialog.actions().front()->isSeparator());
        QVERIFY(RunWithModal([&] { about->trigger(); }));

        // The one sign of it that shows without a key or a right-click.
        QCOMPARE(
            RunWithModal([&] { ui_testing::Press(dialog, "aboutButton"); }).value_or(kNoWindow),
            QStringLiteral("About Velmora"));

        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        const auto caption = RunWithModal([&] { QTest::keyClick(&dialog, Qt::Key_F1); });
        QCOMPARE(caption.value_or(kNoWindow), QStringLiteral("About Velmora"));
    }

    // Escape ends the program at once only when nothing would be lost; after
    // an import it asks first. "Close" closes without asking.
    void escapeAsksBeforeItLosesImports() {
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
                dialog.database().airportDirectory().AddAirport("Europe", "France", "", "Paris",
                                                                "Orly", "LFPO");
                dialog.database().flightPlans().push_back({});
            }
            dialog.show();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            QTest::keyClick(&dialog, Qt::Key_Escape);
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
        dialog.database().flightPlans().push_back({});
        dialog.show();
        ui_testing::Press(dialog, "close");
        QVERIFY(!dialog.isVisible());
        QVERIFY(messages.shown.empty());
    }
};

QTEST_MAIN(MainDialogTest)
#include "main_dialog_test.moc"
