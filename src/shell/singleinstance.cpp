/*
 * Keeps one running copy per archive and user by letting the first copy own a local socket. A
 * second copy connects, sends the line "raise\n" and waits for "ok\n". The socket name comes from
 * hashing the user and the canonical database path. The owning copy calls listenForOtherInstances
 * once it holds the archive; a starting copy calls raiseRunningInstance before opening it.
 */
#include "singleinstance.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QWidget>

namespace solvan::ui {

namespace {

// The same limit applies separately to connecting, writing and each read wait, so one attempt can
// take several multiples of it.
constexpr int kAnswerMs = 1500;  // how long a second copy waits for the first one's answer
const QByteArray kRaise = QByteArrayLiteral("raise\n");
const QByteArray kDone = QByteArrayLiteral("ok\n");

}  // namespace

QString instanceServerName(const QString& databasePath) {
    const QFileInfo info(databasePath);
    // canonicalFilePath resolves links but is empty for a missing file, hence the absolute path as
    // fallback; two paths to one existing file give one name.
    const QString canonical = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    // USER is set on Unix-like systems and USERNAME on Windows, so each user gets a separate
    // socket.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) {
        user = qEnvironmentVariable("USERNAME");
    }
    // Keeping 24 hex characters uses the first 12 bytes of the SHA-256 digest, which keeps the
    // socket name short.
    const QByteArray hash =
        QCryptographicHash::hash((user + QLatin1Char('\n') + canonical).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(24);
    return QStringLiteral("solvan-") + QString::fromLatin1(hash);
}

bool raiseRunningInstance(const QString& databasePath) {
    QLocalSocket socket;
    socket.connectToServer(instanceServerName(databasePath));
    if (!socket.waitForConnected(kAnswerMs)) {
        return false;
    }
    socket.write(kRaise);
    if (!socket.waitForBytesWritten(kAnswerMs)) {
        return false;
    }
    // A line may already be buffered. Otherwise each wait lasts up to kAnswerMs, and data without
    // a newline loops again. A timeout or a closed socket ends with false.
    while (socket.canReadLine() || socket.waitForReadyRead(kAnswerMs)) {
        if (socket.canReadLine()) {
            return socket.readLine() == kDone;
        }
    }
    return false;
}

void listenForOtherInstances(const QString& databasePath, QWidget* window) {
    auto* server = new QLocalServer(window);
    // UserAccessOption lets only the same user connect to the socket.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = instanceServerName(databasePath);
    if (!server->listen(name)) {
        // The archive is ours: whatever socket is left there belongs to a copy that is gone.
        QLocalServer::removeServer(name);
        if (!server->listen(name)) {
            delete server;
            return;
        }
    }
    // The QPointer turns null if the window is destroyed, so the handler then skips raising but
    // still answers.
    QPointer<QWidget> target(window);
    QObject::connect(server, &QLocalServer::newConnection, server, [server, target] {
        // One newConnection signal may cover several clients, so every pending connection is
        // taken.
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket,
                             &QLocalSocket::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, target] {
                if (!socket->canReadLine()) {
                    return;
                }
                if (socket->readLine() == kRaise && target) {
                    if (target->isMinimized()) {
                        target->showNormal();
                    }
                    target->show();
                    target->raise();
                    target->activateWindow();
                }
                // The reply is sent whatever line arrived, so raiseRunningInstance returns true
                // even if nothing was raised.
                socket->write(kDone);
                socket->flush();
            });
        }
    });
}

}  // namespace solvan::ui
