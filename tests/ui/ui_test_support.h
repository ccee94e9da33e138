#pragma once

// What the window tests share: a stand-in for the person who answers the
// message boxes, a way to look into a modal window that a command opens, and
// a desktop editor that tells which file it was asked to open.

#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "simulator/working_folder.h"
#include "tests/simulator/process_test_support.h"
#include "tests/support/test_support.h"
#include "ui/program_resources.h"
#include "ui/qt_message_presenter.h"

namespace ui_testing {

// The working folder of a window whose stages a test does not run.
inline const WorkingFolder kNoStageFolder{std::filesystem::path()};

struct ShownMessage {
    QWidget* owner;
    std::string text;
    std::string caption;
    MessageIcon icon;
};

// Records every window message box, and answers every question box with
// `answer`, for its lifetime; `whileShown` looks at the screen while a box
// is up.
class MessageRecorder {
  public:
    MessageRecorder() {
        InstallWindowMessageHandler([this](QWidget* owner, const std::string& text,
                                           const std::string& caption, MessageIcon icon) {
            shown.push_back({owner, text, caption, icon});
            if (whileShown) {
                whileShown(shown.back());
            }
        });
        InstallWindowQuestionHandler(
            [this](QWidget* owner, const std::string& text, const std::string& caption) {
                shown.push_back({owner, text, caption, MessageIcon::Question});
                if (whileShown) {
                    whileShown(shown.back());
                }
                return answer;
            });
    }
    ~MessageRecorder() {
        InstallWindowMessageHandler({});
        InstallWindowQuestionHandler({});
    }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    std::vector<ShownMessage> shown;
    bool answer = false;
    std::function<void(const ShownMessage&)> whileShown;
};

// Each row of a list as its columns' shown texts, "|" between; with
// `withTick`, the first column's check box follows (1 ticked).
inline QStringList Rows(const QTreeView& list, bool withTick = false) {
    const QAbstractItemModel* model = list.model();
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column) {
            cells << model->index(row, column).data().toString();
        }
        if (withTick) {
            cells << QString::number(model->index(row, 0).data(Qt::CheckStateRole).toInt() ==
                                     Qt::Checked);
        }
        shown << cells.join(QLatin1Char('|'));
    }
    return shown;
}

// A button's text without the marks of its Alt key: "Save && Co&mpile"
// reads "Save && Compile".
inline QString WithoutMnemonic(const QString& text) {
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
            plain += QStringLiteral("&&");
            ++i;
        } else if (text[i] != QLatin1Char('&')) {
            plain += text[i];
        }
    }
    return plain;
}

// Every test starts without what windows of earlier tests remembered: their
// sizes, choices and folders. For a test class's init().
inline void ForgetSettings() {
    QSettings settings = ProgramSettings();
    settings.clear();
    settings.sync();
}

// What RunWithModal's caption reads as when no window opened.
inline const QString kNoWindow = QStringLiteral("(no window)");

// Runs `command`; when it opens a modal window, `inspect` sees it once it is
// up, and the window is then closed as its close box would. Returns the
// caption of the window, or nothing when the command opened none.
inline std::optional<QString> RunWithModal(const std::function<void()>& command,
                                           const std::function<void(QDialog&)>& inspect = {}) {
    std::optional<QString> caption;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible() || caption) {
            return;
        }
        caption = window->windowTitle();
        if (inspect) {
            inspect(*window);
        }
        window->close();
    });
    poll.start();
    command();
    poll.stop();
    return caption;
}

// The control (or action) `name` of `window`, as the form or the code names
// it. A test that asks for one the window does not have, or one of another
// kind, stops there and says which.
template <class Control>
Control& Find(const QObject& window, const char* name) {
    auto* control = window.findChild<Control*>(QString::fromLatin1(name));
    if (!control) {
        qFatal("%s has no %s named %s", qPrintable(window.objectName()),
               Control::staticMetaObject.className(), name);
    }
    return *control;
}

// Presses the button `name` of `window`, as a user would.
inline void Press(QWidget& window, const char* name) {
    QTest::mouseClick(&Find<QPushButton>(window, name), Qt::LeftButton);
}

// Opens a stage window with the main window's button `stage`, presses the
// buttons `commands` in it one after the other, and closes it, as a user
// who imports with the stage's own commands. Returns the stage's caption.
inline QString RunStage(QWidget& main, const char* stage,
                        std::initializer_list<const char*> commands) {
    return RunWithModal([&] { Press(main, stage); },
                        [&](QDialog& window) {
                            for (const char* command : commands) {
                                Press(window, command);
                            }
                        })
        .value_or(kNoWindow);
}

// Puts a desktop editor on PATH that writes the file it is asked to open into
// a named pipe; NextFileOpened waits for it without a clock. Its opener ends
// with `exitCode`, as xdg-open does when it finds no application (3).
class DesktopEditor {
  public:
    explicit DesktopEditor(int exitCode = 0)
        : bin_(folder_ / "bin"),
          pipe_(folder_ / "opened"),
          makeBin_((std::filesystem::create_directories(bin_), 0)),
          path_("PATH", testing_support::PathWith(bin_)),
          pipeName_("VELMORA_TEST_OPENED", pipe_.string()) {
        testing_support::MakeFifo(pipe_);
        testing_support::WriteScript(bin_ / "xdg-open",
                                     "printf '%s' \"$1\" > \"$VELMORA_TEST_OPENED\"\nexit " +
                                         std::to_string(exitCode) + "\n");
    }

    // The file of the next start of the editor. A hang means no editor was
    // started; the alarm ends the test then.
    std::string NextFileOpened() {
        alarm(120);
        std::string opened = testing_support::ReadFifo(pipe_);
        alarm(0);
        return opened;
    }

  private:
    testing_support::TempDir folder_;
    std::filesystem::path bin_;
    std::filesystem::path pipe_;
    int makeBin_;
    testing_support::ScopedEnv path_;
    testing_support::ScopedEnv pipeName_;
};

}  // namespace ui_testing
