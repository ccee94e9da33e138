#include <QLabel>
#include <QtTest>

#include "app/main_dialog.h"

class MainDialogTest : public QObject {
    Q_OBJECT

private slots:
    void startsWithEveryStageNotImported() {
        CMainDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Velmora - version 0.6"));
        for (const char* stage : {"aircraftStatus", "sceneryStatus", "trafficStatus"}) {
            auto* status = dialog.findChild<QLabel*>(QString::fromLatin1(stage));
            QVERIFY2(status != nullptr, stage);
            QCOMPARE(status->text(), QStringLiteral("Not Imported"));
        }
    }
};

QTEST_MAIN(MainDialogTest)
#include "main_dialog_test.moc"
