/*
 * Routes each message to the installed handler, or to a modal Qt box that blocks until closed when
 * there is none. Both functions share one process-wide handler.
 */
#include "app/window_messages.h"

#include <QMessageBox>
#include <utility>

#include "app/display_text.h"
#include "app/qt_message_presenter.h"

namespace {

WindowMessageHandler& CurrentHandler() {
    // Created on first use, so installing a handler doesn't depend on static initialization order.
    static WindowMessageHandler handler;
    return handler;
}

}  // namespace

void ShowWindowMessage(QWidget* owner, const std::string& text, const std::string& caption,
                       MessageIcon icon) {
    if (const auto& handler = CurrentHandler()) {
        handler(owner, text, caption, icon);
        return;
    }
    QMessageBox box(static_cast<QMessageBox::Icon>(ToQtMessageIcon(icon)), ToDisplayText(caption),
                    ToDisplayText(text), QMessageBox::Ok, owner);
    box.exec();
}

WindowMessageHandler InstallWindowMessageHandler(WindowMessageHandler handler) {
    return std::exchange(CurrentHandler(), std::move(handler));
}
