#include "ui/qt_message_presenter.h"

#include <QMessageBox>
#include <utility>

namespace {

QMessageBox::Icon ToQtMessageIcon(MessageIcon icon) {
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
    return QMessageBox::NoIcon;
}

WindowMessageHandler& CurrentHandler() {
    static WindowMessageHandler handler;
    return handler;
}

WindowQuestionHandler& CurrentQuestionHandler() {
    static WindowQuestionHandler handler;
    return handler;
}

}  // namespace

void QtMessagePresenter::ShowMessage(const std::string& text, const std::string& caption,
                                     MessageIcon icon) {
    ShowWindowMessage(nullptr, text, caption, icon);
}

void ShowWindowMessage(QWidget* owner, const std::string& text, const std::string& caption,
                       MessageIcon icon) {
    if (const auto& handler = CurrentHandler()) {
        handler(owner, text, caption, icon);
        return;
    }
    QMessageBox box(ToQtMessageIcon(icon), ToDisplayText(caption), ToDisplayText(text),
                    QMessageBox::Ok, owner);
    box.exec();
}

WindowMessageHandler InstallWindowMessageHandler(WindowMessageHandler handler) {
    return std::exchange(CurrentHandler(), std::move(handler));
}

bool AskWindowQuestion(QWidget* owner, const std::string& text, const std::string& caption) {
    if (const auto& handler = CurrentQuestionHandler()) {
        return handler(owner, text, caption);
    }
    QMessageBox box(QMessageBox::Question, ToDisplayText(caption), ToDisplayText(text),
                    QMessageBox::Ok | QMessageBox::Cancel, owner);
    return box.exec() == QMessageBox::Ok;
}

WindowQuestionHandler InstallWindowQuestionHandler(WindowQuestionHandler handler) {
    return std::exchange(CurrentQuestionHandler(), std::move(handler));
}
