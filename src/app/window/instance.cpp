// One running reader per data folder: a lock taken at start, and a local socket that a
// second start uses to bring the running window to the front.
#include "window/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QWidget>

namespace {

constexpr QByteArrayView SHOW_REQUEST = "show\n";
// The running reader may still be on its way to listening when a second start knocks.
constexpr int HAND_OVER_MS = 5000;

}  // namespace

SingleInstance::SingleInstance(const QString& data_folder, QObject* parent) : QObject(parent) {
    // The folder as the system resolves it, so that two ways of naming it meet; per user,
    // because the lock and the socket live in the shared temporary folder.
    QString folder = QFileInfo(data_folder).canonicalFilePath();
    if (folder.isEmpty()) {
        folder = data_folder;
    }
    const QByteArray digest =
        QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha256)
            .toHex()
            .left(24);
    _name = QStringLiteral("viravedad-%1-%2")
                .arg(QString::number(::getuid()), QString::fromLatin1(digest));
    // A lock in the temporary folder rather than the data folder, which may be read-only;
    // flock() is released by the system when the process ends, so none is ever left stale.
    const QByteArray lock_path =
        QFile::encodeName(QDir(QDir::tempPath()).filePath(_name + ".lock"));
    const int fd = ::open(lock_path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        // No lock to be had (a temporary folder that cannot be written): run unguarded,
        // as before, rather than refuse to read.
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        _hand_over();
        return;
    }
    _lock_fd = fd;
    _listen();
}

SingleInstance::~SingleInstance() {
    if (_server != nullptr) {
        _server->close();
    }
    if (_lock_fd >= 0) {
        ::close(_lock_fd);
    }
}

void SingleInstance::_listen() {
    _server = new QLocalServer(this);
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the lock, whatever socket file has this name was left by a reader that ended.
    QLocalServer::removeServer(_name);
    if (!_server->listen(_name)) {
        return;  // later starts then say that the reader is open, without raising it
    }
    connect(_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = _server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(SHOW_REQUEST.trimmed().toByteArray())) {
                    _show_window();
                }
            });
        }
    });
}

void SingleInstance::_hand_over() {
    const QDeadlineTimer deadline(HAND_OVER_MS);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(_name);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            socket.write(SHOW_REQUEST.toByteArray());
            _handed_over = socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
            socket.disconnectFromServer();
            return;
        }
        QThread::msleep(50);
    }
}

void SingleInstance::_show_window() {
    if (_window == nullptr) {
        return;
    }
    _window->show();
    _window->setWindowState((_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    _window->raise();
    _window->activateWindow();
}
