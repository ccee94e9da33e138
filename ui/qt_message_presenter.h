#pragma once

#include <QString>
#include <functional>
#include <string>

#include "core/display_text.h"
#include "simulator/message_presenter.h"

class QWidget;

// Every message box of the desktop program goes through here: the boxes owned
// by a window and the ownerless ones of the platform layer alike. Called from
// another thread (a procedure's worker), a box is shown on the windows'
// thread, and the call returns once it is answered.

// Whether this is the thread of the windows, where every box is shown and
// where the tests' stand-ins answer them.
bool OnWindowsThread();

// Ownerless messages of the desktop program: an application-modal message box.
class QtMessagePresenter : public MessagePresenter {
  public:
    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageIcon icon) override;
};

// Message boxes owned by a window. Tests put a stand-in for the person in
// front of the screen here; nothing else replaces the real box.
using WindowMessageHandler = std::function<void(QWidget* owner, const std::string& text,
                                                const std::string& caption, MessageIcon icon)>;

void ShowWindowMessage(QWidget* owner, const std::string& text, const std::string& caption,
                       MessageIcon icon);

// Installs `handler` and returns the one it replaces; an empty handler
// restores the real message box.
WindowMessageHandler InstallWindowMessageHandler(WindowMessageHandler handler);

// A confirmation owned by a window: a question box with OK and Cancel, true
// for OK. Cancel is the default button. Tests answer it through their own handler, as above.
using WindowQuestionHandler =
    std::function<bool(QWidget* owner, const std::string& text, const std::string& caption)>;

bool AskWindowQuestion(QWidget* owner, const std::string& text, const std::string& caption);

WindowQuestionHandler InstallWindowQuestionHandler(WindowQuestionHandler handler);

// A name or message as the windows show it; rows keep the original bytes.
inline QString ToDisplayText(const std::string& bytes) {
    return QString::fromStdU16String(ToDisplayUtf16(bytes));
}

// What a message box is to the window manager: a dialog of the window it
// belongs to, with a title and a close button only. Without the hints some
// window managers give it the buttons of a main window.
inline constexpr Qt::WindowFlags kDialogOfParentFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// A message as a message box shows it: every path in it (a Windows path with
// its drive letter, or a host path from its first slash) kept on one line by
// word joiners, since a path broken after "C:" no longer reads as one.
QString KeepPathsOnOneLine(const QString& text);
