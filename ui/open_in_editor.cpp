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

// `where` says what the file was to be opened in (" in an editor"), `what`
// what it is ("file").
void OpenWatched(QWidget& owner, const std::filesystem::path& file, const QString& where,
                 const QString& what) {
    std::shared_ptr<WatchedProgram> opener = OpenWithDesktop(file);
    if (!opener) {
        return;
    }
    // The timer goes with the window: a window closed meanwhile hears no
    // more of its opener.
    auto* poll = new QTimer(&owner);
    poll->setInterval(kOpenerPollMilliseconds);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, opener, owner = &owner, where, what] {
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
                                 "Velmora could not open %1%2: %3 (xdg-open ended with "
                                 "exit code %4). Open the %5 by hand.")
                                 .arg(ToDisplayText(file), where, OpenerFailure(exitCode))
                                 .arg(exitCode)
                                 .arg(what);
        ShowWindowMessage(owner, text.toStdString(), kProductName, MessageIcon::Error);
    });
    poll->start();
}

}  // namespace

void OpenInEditor(QWidget& owner, const std::filesystem::path& file) {
    OpenWatched(owner, file, QStringLiteral(" in an editor"), QStringLiteral("file"));
}

void OpenFolder(QWidget& owner, const std::filesystem::path& folder) {
    OpenWatched(owner, folder, QString(), QStringLiteral("folder"));
}

void OpenInBrowser(QWidget& owner, const std::filesystem::path& page) {
    OpenWatched(owner, page, QStringLiteral(" in a browser"), QStringLiteral("file"));
}
