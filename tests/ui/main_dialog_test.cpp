#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <vector>

#include "app/main_dialog.h"
#include "app/qt_message_presenter.h"

namespace {

struct ShownMessage {
    QWidget* owner;
    std::string text;
    MessageIcon icon;
};

}  // namespace

class MainDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        shown_.clear();
        InstallWindowMessageHandler([this](QWidget* owner, const std::string& text,
                                           const std::string& caption, MessageIcon icon) {
            QCOMPARE(caption, std::string("Velmora"));
            shown_.push_back({owner, text, icon});
        });
    }
    void cleanup() { InstallWindowMessageHandler({}); }

    void startsWithEveryStageNotImported() {
        CMainDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Velmora - version 0.6"));
        for (const char* stage : {"aircraftStatus", "sceneryStatus", "trafficStatus"}) {
            auto* status = dialog.findChild<QLabel*>(QString::fromLatin1(stage));
            QVERIFY2(status != nullptr, stage);
            QCOMPARE(status->text(), QStringLiteral("Not Imported"));
        }
    }

    void refusesStagesThatAreNotReady() {
        CMainDialog dialog;
        click(dialog, "trafficImport");
        click(dialog, "generate");
        QCOMPARE(shown_.size(), size_t{2});
        QCOMPARE(shown_[0].text,
                 std::string("Aircraft and scenry must be already imported to import AI traffic"));
        QCOMPARE(shown_[1].text, std::string("Aircraft, scenry and traffic must be already "
                                             "imported to generate new AI traffic"));
        for (const auto& message : shown_) {
            QCOMPARE(message.owner, static_cast<QWidget*>(&dialog));
            QVERIFY(message.icon == MessageIcon::Warning);
        }
    }

    void generationIsRefusedUntilTrafficIsImported() {
        CMainDialog dialog;
        dialog.database().aircraftModels().push_back({});
        dialog.database().airportDirectory().AddAirport("Europe", "France", "", "Paris", "Orly",
                                                        "LFPO");
        click(dialog, "trafficImport");
        QVERIFY(shown_.empty());
        click(dialog, "generate");
        QCOMPARE(shown_.size(), size_t{1});
        dialog.database().flightPlans().push_back({});
        click(dialog, "generate");
        QCOMPARE(shown_.size(), size_t{1});
    }

  private:
    void click(CMainDialog& dialog, const char* name) {
        auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
        QVERIFY2(button != nullptr, name);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    std::vector<ShownMessage> shown_;
};

QTEST_MAIN(MainDialogTest)
#include "main_dialog_test.moc"
