#include "ui/qt_message_presenter.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QRegularExpression>
#include <QThread>
#include <utility>

#include "ui/window_texts.h"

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

// Returned by reference so that the install function can swap the stored handler; being a local
// static, it is constructed on first use.
WindowMessageHandler& CurrentHandler() {
    static WindowMessageHandler handler;
    return handler;
}

WindowQuestionHandler& CurrentQuestionHandler() {
    static WindowQuestionHandler handler;
    return handler;
}

// Has no width and forbids a line break on either side of it.
constexpr QChar kWordJoiner(0x2060);

// A message box of the program: a fixed dialog of its window (or, without
// one, of the window in front). Its text can be selected, so that a path can
// be copied, and Ctrl+C copies all of it; neither takes along the word
// joiners that keep its paths whole, so that a path pasted elsewhere works.
class ProgramMessageBox : public QMessageBox {
  public:
    ProgramMessageBox(MessageIcon icon, const std::string& caption, const std::string& text,
                      StandardButtons buttons, QWidget* owner)
        : QMessageBox(ToQtMessageIcon(icon), ToDisplayText(caption),
                      KeepPathsOnOneLine(ToDisplayText(text)), buttons, Owner(owner)) {
        setWindowFlags(kDialogOfParentFlags);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        QClipboard* clipboard = QApplication::clipboard();
        // With the box as context, the connection ends when the box is destroyed. Until then every
        // clipboard change is checked, not just copies made from this box.
        connect(clipboard, &QClipboard::dataChanged, this,
                [] { WithoutJoiners(QClipboard::Clipboard); });
        connect(clipboard, &QClipboard::selectionChanged, this,
                [] { WithoutJoiners(QClipboard::Selection); });
    }

    // The busy cursor of a running procedure is not for the box's buttons.
    int exec() override {
        // Override cursors form a stack, so the pop below must run only if the arrow was pushed
        // here; otherwise it would take away a procedure's cursor.
        const bool busy = QApplication::overrideCursor() != nullptr;
        if (busy) {
            QApplication::setOverrideCursor(Qt::ArrowCursor);
        }
        const int answer = QMessageBox::exec();
        if (busy) {
            QApplication::restoreOverrideCursor();
        }
        return answer;
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Copy)) {
            QApplication::clipboard()->setText(text().remove(kWordJoiner));
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

  private:
    // Setting the text signals another change and leads back here; the second pass finds no joiner
    // and stops.
    static void WithoutJoiners(QClipboard::Mode mode) {
        QClipboard* clipboard = QApplication::clipboard();
        const QString copied = clipboard->text(mode);
        if (copied.contains(kWordJoiner)) {
            clipboard->setText(QString(copied).remove(kWordJoiner), mode);
        }
    }
    // Static because it runs while the base class is still being constructed. A modal window comes
    // before the active one, and the result may be null.
    static QWidget* Owner(QWidget* owner) {
        if (owner) {
            return owner;
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            return modal;
        }
        return QApplication::activeWindow();
    }
};

}  // namespace

bool OnWindowsThread() {
    return !qApp || QThread::currentThread() == qApp->thread();
}

// For "See C:\a.txt" the match is the 8 characters of the path, which get 7 joiners between them.
// The slash in "and/or" follows a letter and is left alone, and a path containing a blank is
// joined only up to that blank.
QString KeepPathsOnOneLine(const QString& text) {
    // From a drive letter and its backslash, or a slash at the start of a
    // word, to the next blank or quote.
    static const QRegularExpression path(
        QStringLiteral(R"((?<![^\s"'(])(?:[A-Za-z]:\\|/)[^\s"']+)"));
    QString kept;
    qsizetype done = 0;
    for (const QRegularExpressionMatch& match : path.globalMatch(text)) {
        kept += text.mid(done, match.capturedStart() - done);
        const QString found = match.captured();
        for (qsizetype i = 0; i < found.size(); ++i) {
            // No joiner goes before the first character, so the line can still break ahead of the
            // path, and none goes inside a surrogate pair, which would destroy the character.
            if (i > 0 && !found[i].isLowSurrogate()) {
                kept += kWordJoiner;
            }
            kept += found[i];
        }
        done = match.capturedEnd();
    }
    // Copies the tail after the last path, or the whole text when there was none.
    kept += text.mid(done);
    return kept;
}

void QtMessagePresenter::ShowMessage(const std::string& text, const std::string& caption,
                                     MessageIcon icon) {
    ShowWindowMessage(nullptr, text, caption, icon);
}

// The boxes show the procedures' texts corrected; the batch program prints
// them as they are.
void ShowWindowMessage(QWidget* owner, const std::string& text, const std::string& caption,
                       MessageIcon icon) {
    if (!OnWindowsThread()) {
        QMetaObject::invokeMethod(
            qApp, [&] { ShowWindowMessage(owner, text, caption, icon); },
            Qt::BlockingQueuedConnection);
        return;
    }
    const std::string shown = CorrectedWindowText(text);
    const std::string shownCaption = CorrectedCaption(caption);
    if (const auto& handler = CurrentHandler()) {
        handler(owner, shown, shownCaption, icon);
        return;
    }
    ProgramMessageBox box(icon, shownCaption, shown, QMessageBox::Ok, owner);
    box.exec();
}

WindowMessageHandler InstallWindowMessageHandler(WindowMessageHandler handler) {
    return std::exchange(CurrentHandler(), std::move(handler));
}

bool AskWindowQuestion(QWidget* owner, const std::string& text, const std::string& caption) {
    if (!OnWindowsThread()) {
        bool answer = false;
        QMetaObject::invokeMethod(
            qApp, [&] { answer = AskWindowQuestion(owner, text, caption); },
            Qt::BlockingQueuedConnection);
        return answer;
    }
    const std::string shown = CorrectedWindowText(text);
    const std::string shownCaption = CorrectedCaption(caption);
    if (const auto& handler = CurrentQuestionHandler()) {
        return handler(owner, shown, shownCaption);
    }
    ProgramMessageBox box(MessageIcon::Question, shownCaption, shown,
                          QMessageBox::Ok | QMessageBox::Cancel, owner);
    // Every question asks before something is lost or replaced: a key
    // pressed without reading leaves things as they are.
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

WindowQuestionHandler InstallWindowQuestionHandler(WindowQuestionHandler handler) {
    return std::exchange(CurrentQuestionHandler(), std::move(handler));
}
