#include "ui/open_in_editor.h"

#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "core/display_text.h"
#include "simulator/run_command.h"
#include "ui/qt_message_presenter.h"

namespace {

// How often a watched editor's opener is looked at.
constexpr int kOpenerPollMilliseconds = 100;

// Why the desktop's opener failed, by the exit codes xdg-open documents.
QString OpenerFailure(int exitCode) {
    switch (exitCode) {
        case 1:
            return QStringLiteral("the opener did not understand its command line");
        case 2:
            return QStringLiteral("the file is not there");
        case 3:
            return QStringLiteral("the desktop has no application for files of this kind");
        case 4:
            return QStringLiteral("the application chosen for it failed");
        default:
            return QStringLiteral("the opener failed");
    }
}

}  // namespace

void OpenInEditor(QWidget& owner, const std::filesystem::path& file) {
    std::shared_ptr<WatchedProgram> opener = OpenWithDesktop(file);
    if (!opener) {
        return;
    }
    // The timer goes with the window: a window closed meanwhile hears no
    // more of its opener.
    auto* poll = new QTimer(&owner);
    poll->setInterval(kOpenerPollMilliseconds);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, opener, owner = &owner] {
        int exitCode = 0;
        if (!opener->Ended(exitCode)) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        if (exitCode == 0) {
            return;
        }
        const std::string& file = opener->editedFile();
        const QString text = QStringLiteral(
                                 "Velmora could not open %1 in an editor: %2 (xdg-open ended with "
                                 "exit code %3). Open the file by hand.")
                                 .arg(ToDisplayText(file), OpenerFailure(exitCode))
                                 .arg(exitCode);
        ShowWindowMessage(owner, text.toStdString(), kProductName, MessageIcon::Error);
    });
    poll->start();
}
