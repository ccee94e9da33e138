#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include "tests/ui/ui_test_support.h"
#include "ui/console_dialog.h"
#include "ui/dialog_units.h"

using ui_testing::Find;

class ConsoleDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { ui_testing::ForgetSettings(); }

    // Lines arrive in pieces as the pipe hands them over, even in the middle
    // of a character; each shows once its end has come (UTF-8 as UTF-8, other
    // bytes as Windows-1252), the last one when the tool ends without one.
    void linesAreJoinedFromThePiecesOfOutput() {
        CConsoleDialog console("Traffic decompiler", "C:\\tools\\qor1A.exe /np", false, nullptr);
        QCOMPARE(console.windowTitle(), QStringLiteral("Traffic decompiler"));
        QCOMPARE(Find<QLineEdit>(console, "consoleCommand").text(),
                 QStringLiteral("C:\\tools\\qor1A.exe /np"));
        auto* text = &Find<QPlainTextEdit>(console, "consoleText");
        auto* state = &Find<QLabel>(console, "consoleState");
        auto* close = &Find<QPushButton>(console, "close");
        QCOMPARE(state->text(), QStringLiteral("Running..."));
        QVERIFY(!close->isEnabled());

        for (const char* piece :
             {"tdecompiler: rea", "ding\r", "\n\nCaf\xe9\n", "\xc3", "\xa9t\xc3\xa9\n", "no end"}) {
            console.AddOutput(piece);
        }
        QCOMPARE(text->toPlainText(),
                 QStringLiteral("tdecompiler: reading\n\nCaf\u00e9\n\u00e9t\u00e9"));
        console.Finish(3);
        QCOMPARE(text->toPlainText(),
                 QStringLiteral("tdecompiler: reading\n\nCaf\u00e9\n\u00e9t\u00e9\nno end"));
        QCOMPARE(state->text(), QStringLiteral("Ended with exit code 3."));
        QVERIFY(close->isEnabled());
    }

    // A run's console is captioned with the tool it was started for, and its
    // command line names the tool so too, with the arguments, rather than the
    // temporary copy it runs as; outside of one, the command line stands for
    // both.
    void consoleIsCaptionedWithItsTool() {
        QDialog window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QtConsoleOutput output;
        {
            const ConsoleCaption caption("Traffic compiler", "\"/tmp/velmora-run-1/qor2B.exe\"");
            output.Begin("\"/tmp/velmora-run-1/qor2B.exe\" /np");
        }
        QCOMPARE(output.console()->windowTitle(), QStringLiteral("Traffic compiler"));
        QCOMPARE(Find<QLineEdit>(*output.console(), "consoleCommand").text(),
                 QStringLiteral("Traffic compiler /np"));
        QCOMPARE(output.console()->parentWidget(), &window);
        output.End(1);
        output.Begin("/tmp/velmora-run-1/qor2C.exe /np");
        QCOMPARE(output.console()->windowTitle(),
                 QStringLiteral("/tmp/velmora-run-1/qor2C.exe /np"));
        QCOMPARE(Find<QLineEdit>(*output.console(), "consoleCommand").text(),
                 QStringLiteral("/tmp/velmora-run-1/qor2C.exe /np"));
        output.End(1);
    }

    // After a tool that succeeded the console goes by itself, unless its box
    // is cleared; after one that failed it stays to be read.
    void closesItselfOnlyAfterASuccess() {
        const struct {
            int exitCode;
            bool closesAfterSuccess;
            bool closes;
        } cases[] = {{0, true, true}, {3, true, false}, {0, false, false}};
        for (const auto& c : cases) {
            const QByteArray name =
                QByteArray::number(c.exitCode) + (c.closesAfterSuccess ? " on" : " off");
            QPointer<CConsoleDialog> console = new CConsoleDialog(
                "Traffic decompiler", "qor1.exe /np", c.closesAfterSuccess, nullptr);
            QCOMPARE(Find<QCheckBox>(*console, "closeAfterSuccess").isChecked(),
                     c.closesAfterSuccess);
            console->show();
            console->Finish(c.exitCode);
            QVERIFY2(console->isVisible(), name.constData());
            if (c.closes) {
                QTRY_VERIFY2(!console, name.constData());
            } else {
                QTest::qWait(CConsoleDialog::kCloseDelayMilliseconds * 2);
                QVERIFY2(console && console->isVisible(), name.constData());
                delete console;
            }
        }
    }

    // Clearing the box in one console keeps the next ones open too, in this
    // run and the next.
    void clearingTheBoxIsRemembered() {
        QDialog window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const auto clickBox = [](QtConsoleOutput& output) {
            output.Begin("qor1.exe /np");
            QTest::mouseClick(&Find<QCheckBox>(*output.console(), "closeAfterSuccess"),
                              Qt::LeftButton);
            output.End(1);
        };
        QtConsoleOutput output;
        output.SetClosesAfterSuccess(true);
        clickBox(output);
        QVERIFY(!output.closesAfterSuccess());
        QtConsoleOutput next;
        QVERIFY(!next.closesAfterSuccess());
        // As it was for the other tests.
        clickBox(next);
        QVERIFY(QtConsoleOutput().closesAfterSuccess());
    }

    // The console stands beside the window that ran the tool, or below it,
    // never over it.
    void consoleStandsBesideItsWindow() {
        QDialog window;
        window.resize(300, 200);
        window.move(0, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CConsoleDialog console("Traffic decompiler", "qor1.exe /np", false, &window);
        console.show();
        QVERIFY(QTest::qWaitForWindowExposed(&console));
        const QRect available = window.screen()->availableGeometry();
        QVERIFY2(!console.frameGeometry().intersects(window.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2").arg(console.x()).arg(console.y())));
        QVERIFY(available.contains(console.frameGeometry()));
    }

    void placeBesideTakesTheFirstSideWithRoom() {
        const QRect screen(0, 0, 1000, 800);
        const struct {
            const char* name;
            QRect owner;
            QSize size;
            QPoint place;
        } cases[] = {
            {"right", {100, 50, 400, 300}, {450, 400}, {500, 50}},
            {"right, moved up to fit", {100, 600, 400, 150}, {450, 400}, {500, 400}},
            {"below", {100, 50, 700, 300}, {450, 400}, {100, 350}},
            {"left", {500, 200, 500, 500}, {450, 400}, {50, 200}},
            {"above", {300, 450, 600, 350}, {450, 400}, {300, 50}},
            // No side has the room: the right side has the most, and the
            // window goes as far over as the screen allows.
            {"nowhere", {100, 100, 700, 600}, {450, 400}, {550, 100}},
        };
        for (const auto& c : cases) {
            QCOMPARE(PlaceBeside(c.owner, c.size, screen), c.place);
        }
    }
};

QTEST_MAIN(ConsoleDialogTest)
#include "console_dialog_test.moc"
