#include <QClipboard>
#include <QMessageBox>
#include <QTextBoundaryFinder>
#include <QtTest>

#include "tests/ui/ui_test_support.h"
#include "ui/qt_message_presenter.h"

namespace {

constexpr QChar kWordJoiner(0x2060);

// The places inside `part` of `text` where a line may break.
QList<qsizetype> BreaksInside(const QString& text, const QString& part) {
    const qsizetype start = text.indexOf(part);
    QList<qsizetype> breaks;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (qsizetype at = finder.toNextBoundary(); at >= 0; at = finder.toNextBoundary()) {
        if (at > start && at < start + part.size()) {
            breaks << at;
        }
    }
    return breaks;
}

}  // namespace

class MessageBoxTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { ui_testing::ForgetSettings(); }

    // A path in a message breaks nowhere, and reads as before; the words
    // around it break as they did.
    void pathsStayOnOneLine() {
        const struct {
            const char* text;
            const char* path;
        } cases[] = {
            {"The original traffic.bgl file was backed up as "
             "C:\\FS2002\\SCENEDB\\ATC\\TRAFFIC.BGL. This operation happens only once",
             "C:\\FS2002\\SCENEDB\\ATC\\TRAFFIC.BGL."},
            {"Velmora could not open /home/me/.local/share/velmora/report.txt in an editor",
             "/home/me/.local/share/velmora/report.txt"},
            {"CreateProcess (\"/tmp/velmora-run-Ab12/qor1F.exe\" /np) failed: 0x2",
             "/tmp/velmora-run-Ab12/qor1F.exe"},
            {"(C:\\FS2002\\Aircraft\\b737\\aircraft.cfg)",
             "C:\\FS2002\\Aircraft\\b737\\aircraft.cfg"},
        };
        for (const auto& c : cases) {
            const QString text = QString::fromLatin1(c.text);
            const QString kept = KeepPathsOnOneLine(text);
            QCOMPARE(QString(kept).remove(kWordJoiner), text);
            QString joinedPath;
            for (const QChar character : QString::fromLatin1(c.path)) {
                joinedPath += (joinedPath.isEmpty() ? QString() : QString(kWordJoiner)) + character;
            }
            QVERIFY2(kept.contains(joinedPath), c.text);
            QCOMPARE(BreaksInside(kept, joinedPath), QList<qsizetype>());
            // Without them, each could break.
            QVERIFY2(!BreaksInside(text, QString::fromLatin1(c.path)).isEmpty(), c.path);
        }
        // Slashes inside words are not paths.
        QCOMPARE(KeepPathsOnOneLine(QStringLiteral("Aircraft and/or scenry")),
                 QStringLiteral("Aircraft and/or scenry"));
    }

    // A box is a fixed dialog of its window, or of the window in front when
    // it has none, with no buttons of a main window; over a busy window it
    // shows the arrow; what it copies leaves out the word joiners.
    void boxesAreFixedDialogsOfTheirWindow() {
        for (const bool owned : {true, false}) {
            QDialog window;
            window.show();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            QWidget* owner = owned ? &window : nullptr;
            QWidget* parent = nullptr;
            Qt::WindowFlags flags;
            bool fixed = false;
            Qt::CursorShape cursor = Qt::WaitCursor;
            QString copied;
            QApplication::setOverrideCursor(Qt::WaitCursor);
            ui_testing::RunWithModal(
                [&] {
                    ShowWindowMessage(owner, "The backup is C:\\FS2002\\SCENEDB\\ATC\\BACKUP.BGL",
                                      "Velmora", MessageIcon::Information);
                },
                [&](QDialog& box) {
                    parent = box.parentWidget();
                    flags = box.windowFlags();
                    fixed = box.minimumSize() == box.maximumSize();
                    cursor = QApplication::overrideCursor()->shape();
                    QTest::keySequence(&box, QKeySequence::Copy);
                    copied = QApplication::clipboard()->text();
                    // What a selection in it puts on the clipboard, too.
                    QApplication::clipboard()->setText(
                        qobject_cast<QMessageBox*>(&box)->text().right(22));
                    copied += QLatin1Char('|') + QApplication::clipboard()->text();
                });
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            QApplication::restoreOverrideCursor();
            QCOMPARE(parent, &window);
            QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
            QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
            QVERIFY(flags & Qt::WindowCloseButtonHint);
            QVERIFY(fixed);
            QCOMPARE(cursor, Qt::ArrowCursor);
            QCOMPARE(copied, QStringLiteral("The backup is C:\\FS2002\\SCENEDB\\ATC\\BACKUP.BGL|"
                                            "\\BACKUP.BGL"));
        }
    }

    // A question asks before something is lost or replaced: Enter, pressed
    // without reading, answers Cancel; OK must be chosen.
    void questionsDefaultToCancel() {
        QDialog window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        for (const bool pressOk : {false, true}) {
            bool answer = !pressOk;
            QString defaultButton;
            ui_testing::RunWithModal(
                [&] { answer = AskWindowQuestion(&window, "Replace the traffic?", "Velmora"); },
                [&](QDialog& dialog) {
                    auto& box = dynamic_cast<QMessageBox&>(dialog);
                    defaultButton = box.defaultButton()->text();
                    if (pressOk) {
                        box.button(QMessageBox::Ok)->click();
                    } else {
                        QTest::keyClick(&box, Qt::Key_Return);
                    }
                });
            QCOMPARE(defaultButton, QStringLiteral("Cancel"));
            QCOMPARE(answer, pressOk);
        }
    }
};

QTEST_MAIN(MessageBoxTest)
#include "message_box_test.moc"
