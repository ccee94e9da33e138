// The long work of the stage windows on the real sample installation: its
// progress bar, its Cancel at random moments, and the window alive while it
// runs.
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/main_dialog.h"
#include "generation/gen_traffic_dialog.h"
#include "simulator/interrupts.h"
#include "tests/support/programs.h"
#include "tests/ui/ui_test_support.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;
using ui_testing::Find;
using ui_testing::RunWithModal;

namespace {

// Every file below a folder by its relative path: its bytes, "/" for a
// folder, "-> " and the target for a link.
using Files = std::map<std::string, std::string>;

Files FilesBelow(const fs::path& folder) {
    Files files;
    for (auto it = fs::recursive_directory_iterator(folder);
         it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().lexically_relative(folder).string();
        if (it->is_symlink()) {
            files[name] = "-> " + fs::read_symlink(it->path()).string();
        } else if (it->is_directory()) {
            files[name] = "/";
        } else {
            files[name] = ReadFile(it->path());
        }
    }
    return files;
}

// The names of what differs, for a readable failure.
QStringList Differences(const Files& before, const Files& after) {
    QStringList names;
    for (const auto& [name, bytes] : before) {
        const auto found = after.find(name);
        if (found == after.end() || found->second != bytes) {
            names << QString::fromStdString(name);
        }
    }
    for (const auto& [name, bytes] : after) {
        if (!before.count(name)) {
            names << QString::fromStdString(name) + QStringLiteral(" (new)");
        }
    }
    return names;
}

// The user's files: the working folder and the simulator's folder.
struct UserFiles {
    Files work;
    Files simulator;
};

// What one press of a command showed of its progress bar.
struct BarSeen {
    bool busy = false;    // a bar without a total
    bool full = false;    // a bar filled to its total
    bool shown = false;   // the bar and Cancel were up while it ran
    int windowTicks = 0;  // a timer's ticks while it ran
    int paints = 0;       // paint events of the window while it ran
};

// Counts the paint events of a window's widgets.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

// Presses `command` in `window` and watches its bar: the run's window is
// resized and repainted by a timer meanwhile, as a user who drags its edge.
BarSeen PressWatching(QDialog& window, const char* command) {
    BarSeen seen;
    auto& bar = Find<QProgressBar>(window, "progressBar");
    const auto look = [&] {
        if (bar.isVisible()) {
            seen.shown = seen.shown || Find<QPushButton>(window, "cancel").isVisible();
            seen.busy = seen.busy || bar.maximum() == 0;
            seen.full = seen.full || (bar.maximum() > 0 && bar.value() == bar.maximum());
        }
    };
    const QMetaObject::Connection value = QObject::connect(&bar, &QProgressBar::valueChanged, look);
    PaintCounter counter;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!bar.isVisible()) {
            return;
        }
        look();
        ++seen.windowTicks;
        const int paintsBefore = counter.paints;
        window.resize(window.width() + (seen.windowTicks % 2 ? 1 : -1), window.height());
        window.repaint();
        if (counter.paints > paintsBefore) {
            ++seen.paints;
        }
    });
    window.installEventFilter(&counter);
    tick.start();
    ui_testing::Press(window, command);
    tick.stop();
    window.removeEventFilter(&counter);
    QObject::disconnect(value);
    return seen;
}

// Presses `command` in `window` and Cancel `delay` milliseconds later, if
// the work still runs then. True when the window says that it was
// cancelled.
bool PressAndCancel(QDialog& window, const char* command, const char* statusLine, int delay) {
    auto& cancel = Find<QPushButton>(window, "cancel");
    auto& line = Find<QLineEdit>(window, statusLine);
    line.clear();
    QTimer later;
    later.setSingleShot(true);
    later.setInterval(delay);
    QObject::connect(&later, &QTimer::timeout, [&] {
        if (cancel.isVisible() && cancel.isEnabled()) {
            QTest::mouseClick(&cancel, Qt::LeftButton);
        }
    });
    later.start();
    ui_testing::Press(window, command);
    later.stop();
    return line.text().startsWith(QStringLiteral("Cancelled while"));
}

}  // namespace

class StageCancelTest : public QObject {
    Q_OBJECT

  private slots:
    // As the desktop program does: a tool gets a process group of its own,
    // which Cancel ends.
    void initTestCase() { InstallInterruptHandling(); }

    // Every long command of the four stages: it runs with the bar beside the
    // window's status line, filled to its total where it counts (folders,
    // files, percent, bytes of the plans, flights) and busy while a tool
    // runs, and its window takes its events meanwhile, repainting as it is
    // resized. The bar and Cancel go once the work is done.
    void barsReachTheirTotalAndTheWindowsLiveMeanwhile() {
        testing_support::SampleInstallation sample({"--plans", "20000"});
        testing_support::UsingSample using_(sample);
        ui_testing::MessageRecorder messages;
        messages.answer = true;
        CMainDialog main(sample.workingFolder());
        const struct {
            const char* stage;
            const char* first;  // pressed before, when not null
            const char* command;
            bool counts;
            bool runsATool;
        } commands[] = {
            {"aircraftImport", nullptr, "importAircraft", true, false},
            {"sceneryImport", nullptr, "importFromFs", true, true},
            {"sceneryImport", nullptr, "loadCached", true, false},
            {"trafficImport", nullptr, "import", true, true},
            {"generate", nullptr, "generate", true, false},
            {"generate", "generate", "saveAndCompile", false, true},
        };
        for (const auto& c : commands) {
            const QByteArray name = QByteArray(c.stage) + " " + c.command;
            BarSeen seen;
            bool goneAfterwards = false;
            RunWithModal([&] { ui_testing::Press(main, c.stage); },
                         [&](QDialog& window) {
                             if (c.first) {
                                 ui_testing::Press(window, c.first);
                             }
                             seen = PressWatching(window, c.command);
                             goneAfterwards =
                                 !Find<QProgressBar>(window, "progressBar").isVisible() &&
                                 !Find<QPushButton>(window, "cancel").isVisible();
                         });
            QVERIFY2(seen.shown, name);
            QVERIFY2(seen.full == c.counts, name);
            if (c.runsATool) {
                QVERIFY2(seen.busy, name);
            }
            QVERIFY2(seen.windowTicks > 0, name);
            QVERIFY2(seen.paints > 0, name);
            QVERIFY2(goneAfterwards, name);
        }
        // Nothing failed on the way.
        for (const ui_testing::ShownMessage& message : messages.shown) {
            QVERIFY2(message.icon != MessageIcon::Error, message.text.c_str());
        }
    }

    // Cancel at random moments of each long command: a run that the window
    // says was cancelled left every file of the working folder and of the
    // simulator as it was (a run that ended before the Cancel came may have
    // changed them), and the window goes on: its commands work again. Before
    // each command the files it writes hold something else than it would
    // write, so that a run that went on would show.
    void cancelAtRandomMomentsLeavesEveryFileAsItWas() {
        testing_support::SampleInstallation sample({"--plans", "20000"});
        testing_support::UsingSample using_(sample);
        ui_testing::MessageRecorder messages;
        messages.answer = true;
        CMainDialog main(sample.workingFolder());
        ui_testing::RunStage(main, "aircraftImport", {"importAircraft"});
        ui_testing::RunStage(main, "sceneryImport", {"importFromFs"});
        ui_testing::RunStage(main, "trafficImport", {"import"});
        const fs::path work = sample.work();
        const auto stale = [&](std::vector<std::string> names) {
            return [&work, names] {
                for (const std::string& name : names) {
                    WriteFile(work / name, "stale " + name + "\r\n");
                }
            };
        };
        const struct {
            const char* stage;
            const char* first;  // pressed before, when not null
            const char* command;
            const char* statusLine;
            std::function<void()> prepare;
        } commands[] = {
            {"aircraftImport", nullptr, "importAircraft", "statusLine", [] {}},
            {"sceneryImport", nullptr, "importFromFs", "statusBox", stale({"sccache.txt"})},
            {"trafficImport", nullptr, "import", "progressLine",
             stale({"Aircraft.txt", "FlightPlans.txt", "Airports.txt"})},
            {"generate", nullptr, "generate", "progressBox", stale({"report.txt"})},
            {"generate", "generate", "saveAndCompile", "progressBox", [] {}},
            // The previous traffic, as the original is offered only while the traffic
            // differs from it, and a whole restore makes them the same.
            {"trafficImport", nullptr, "restorePrevious", "progressLine", [] {}},
        };
        std::mt19937 random(2002);
        int cancelled = 0;
        for (const auto& c : commands) {
            RunWithModal(
                [&] { ui_testing::Press(main, c.stage); },
                [&](QDialog& window) {
                    // A whole run first, to know how long one takes, and so
                    // that the generation window has results to save.
                    if (c.first) {
                        ui_testing::Press(window, c.first);
                    }
                    QElapsedTimer clock;
                    clock.start();
                    ui_testing::Press(window, c.command);
                    const int span = std::max<int>(1, static_cast<int>(clock.elapsed()));
                    int cancelledHere = 0;
                    for (int trial = 0; trial < 6; ++trial) {
                        c.prepare();
                        const UserFiles before{FilesBelow(work), FilesBelow(sample.root())};
                        const size_t shownBefore = messages.shown.size();
                        const int delay = std::uniform_int_distribution<int>(0, span)(random);
                        const QByteArray name = QByteArray(c.command) + " cancelled after " +
                                                QByteArray::number(delay) + " ms";
                        if (!PressAndCancel(window, c.command, c.statusLine, delay)) {
                            continue;
                        }
                        ++cancelled;
                        ++cancelledHere;
                        const UserFiles after{FilesBelow(work), FilesBelow(sample.root())};
                        QVERIFY2(Differences(before.simulator, after.simulator).isEmpty(),
                                 qPrintable(name + ": " +
                                            Differences(before.simulator, after.simulator)
                                                .join(QStringLiteral(", "))
                                                .toUtf8()));
                        // The save before the compile is a step of its own:
                        // once its question came, the new pair is in place.
                        bool saved = false;
                        for (size_t i = shownBefore; i < messages.shown.size(); ++i) {
                            saved = saved || messages.shown[i].text.starts_with(
                                                 "The new AI traffic plans and new AI airctaft "
                                                 "are saved.");
                        }
                        if (!saved) {
                            QVERIFY2(Differences(before.work, after.work).isEmpty(),
                                     qPrintable(name + ": " +
                                                Differences(before.work, after.work)
                                                    .join(QStringLiteral(", "))
                                                    .toUtf8()));
                        }
                        QVERIFY2(!Find<QPushButton>(window, "cancel").isVisible(), name);
                        QVERIFY2(Find<QPushButton>(window, "close").isEnabled(), name);
                    }
                    QVERIFY2(cancelledHere > 0, c.command);
                    // The window goes on: the command runs whole again.
                    c.prepare();
                    Find<QLineEdit>(window, c.statusLine).clear();
                    ui_testing::Press(window, c.command);
                    QVERIFY(!Find<QLineEdit>(window, c.statusLine)
                                 .text()
                                 .startsWith(QStringLiteral("Cancelled while")));
                });
        }
        // Most moments fall inside a run.
        QVERIFY2(cancelled >= 18, qPrintable(QString::number(cancelled)));
    }
};

QTEST_MAIN(StageCancelTest)
#include "stage_cancel_test.moc"
