/*
 * Lets a second start on a working folder bring the window of the running one forward, over a
 * local socket whose name both derive from that folder. The listening side answers from Qt's event
 * loop; the asking side blocks on the socket and reports true only once the whole answer has come
 * back.
 */
#include "app/running_instance.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

const QByteArray kRaise = QByteArrayLiteral("raise\n");
const QByteArray kRaised = QByteArrayLiteral("raised\n");

// Long enough for a program that is busy between two events (a stage's
// procedure lets them run often); a second start waits no longer than this.
constexpr int kAnswerMilliseconds = 5000;

}  // namespace

QString RunningInstance::ChannelName(const WorkingFolder& folder) {
    // The folder as the file system knows it: two names of one folder are
    // one folder, and one lock.
    std::error_code error;
    // Resolves links and also accepts a folder whose last parts do not exist yet.
    std::filesystem::path real = std::filesystem::weakly_canonical(folder.path(), error);
    if (error) {
        real = folder.path();
    }
    // Sixteen hex digits, eight bytes of the hash, keep the name short however deep the folder
    // lies: Unix socket paths are limited to about a hundred bytes.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(real.string()), QCryptographicHash::Sha1)
            .toHex()
            .left(16));
#ifdef _WIN32
    // A named pipe of this user's, not a file.
    return QStringLiteral("velmora-%1-%2").arg(qEnvironmentVariable("USERNAME"), hash);
#else
    QString place = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (place.isEmpty()) {
        place = QDir::tempPath();
    }
    return place + QStringLiteral("/velmora-%1-%2").arg(::getuid()).arg(hash);
#endif
}

bool RunningInstance::RaiseRunning(const WorkingFolder& folder) {
    QLocalSocket socket;
    socket.connectToServer(ChannelName(folder));
    if (!socket.waitForConnected(kAnswerMilliseconds)) {
        return false;
    }
    socket.write(kRaise);
    if (!socket.waitForBytesWritten(kAnswerMilliseconds)) {
        return false;
    }
    QByteArray answer;
    // The answer may come in pieces; a timeout or a disconnect ends the loop, and a partial "rai"
    // then counts as no answer.
    while (!answer.endsWith('\n') && socket.waitForReadyRead(kAnswerMilliseconds)) {
        answer += socket.readAll();
    }
    return answer == kRaised;
}

bool RunningInstance::Listen(const WorkingFolder& folder, QWidget& window) {
    window_ = &window;
    const QString name = ChannelName(folder);
    // On Unix a killed process leaves its socket file behind, which would make listen() fail.
    QLocalServer::removeServer(name);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &RunningInstance::OnConnection);
    return server_.listen(name);
}

void RunningInstance::OnConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Part of a line stays buffered until the next readyRead.
            if (!socket->canReadLine()) {
                return;
            }
            socket->readAll();
            // An open modal dialog blocks input to the main window, so it goes first.
            QWidget* front = QApplication::activeModalWidget();
            if (!front) {
                front = window_;
            }
            if (front) {
                if (front->isMinimized()) {
                    front->showNormal();
                }
                front->raise();
                front->activateWindow();
            }
            socket->write(kRaised);
            // Closes only after the pending answer is written.
            socket->disconnectFromServer();
        });
    }
}
