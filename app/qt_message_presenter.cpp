/*
 * Shows messages that have no owner window through the same function as the windows' own, and maps
 * the program's icons to Qt's.
 */
#include "app/qt_message_presenter.h"

#include <QMessageBox>

#include "app/window_messages.h"

int ToQtMessageIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Error:
            return QMessageBox::Critical;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Question:
            return QMessageBox::Question;
    }
    // Reached only by a value outside the four enumerators.
    return QMessageBox::NoIcon;
}

void QtMessagePresenter::ShowMessage(const std::string& text, const std::string& caption,
                                     MessageIcon icon) {
    // The null pointer stands for the missing owner.
    ShowWindowMessage(nullptr, text, caption, icon);
}
