/*
 * Listen and Knock are the two ends of one local socket, whose path SocketPath derives from the
 * data folder, so both programs must name the same folder. The listening side raises its window
 * when the knock's text arrives and then hangs up; that hang-up is the answer Knock waits for.
 */
#include "ui/RunningWindow.h"

#include <QDir>
#include <QLocalSocket>
#include <QWidget>

namespace {

constexpr int kWaitMs = 2000;
constexpr char kKnock[] = "raise\n";

QString SocketPath(const QString& dataFolder)
{
    return QDir(dataFolder).absoluteFilePath(QString::fromLatin1(RunningWindow::kSocketName));
}

} // namespace

bool RunningWindow::Listen(const QString& dataFolder, QWidget& window)
{
    const QString path = SocketPath(dataFolder);
    // A socket file left behind would make listen fail because the address is in use.
    QLocalServer::removeServer(path);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    // The window is captured by reference and must outlive this object's connections.
    connect(&server_, &QLocalServer::newConnection, this, [this, &window] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket, &window] {
                if (socket->readAll().contains(kKnock))
                    Raise(window);
                // Hangs up after any data, knock or not.
                socket->disconnectFromServer();
            });
        }
    });
    return server_.listen(path);
}

bool RunningWindow::Knock(const QString& dataFolder)
{
    QLocalSocket socket;
    socket.connectToServer(SocketPath(dataFolder));
    // Each of the three waits has its own limit, so Knock can block for about six seconds. They
    // drive the socket themselves and need no running event loop.
    if (!socket.waitForConnected(kWaitMs))
        return false;
    socket.write(kKnock);
    // The running program hangs up once it has read the knock.
    return socket.waitForBytesWritten(kWaitMs) &&
           (socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(kWaitMs));
}

void RunningWindow::Raise(QWidget& window)
{
    // A window minimised, or hidden to the tray, comes back as it was.
    if (window.isMinimized())
        window.showNormal();
    else
        window.show();
    window.raise();
    window.activateWindow();
}
