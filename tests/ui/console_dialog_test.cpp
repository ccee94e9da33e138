#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "tests/ui/ui_test_support.h"
#include "ui/console_dialog.h"

using ui_testing::Find;

class ConsoleDialogTest : public QObject {
    Q_OBJECT

  private slots:
    // Lines arrive in pieces as the pipe hands them over, even in the middle
    // of a character; each shows once its end has come (UTF-8 as UTF-8, other
    // bytes as Windows-1252), the last one when the tool ends without one.
    void linesAreJoinedFromThePiecesOfOutput() {
        CConsoleDialog console("C:\\tools\\qor1A.exe /np", nullptr);
        QCOMPARE(console.windowTitle(), QStringLiteral("C:\\tools\\qor1A.exe /np"));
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
};

QTEST_MAIN(ConsoleDialogTest)
#include "console_dialog_test.moc"
