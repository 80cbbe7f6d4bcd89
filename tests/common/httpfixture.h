#pragma once

// Real HTTP servers on 127.0.0.1 for download tests: a static file server (Python's
// http.server over a directory) and a scripted server in the test process for the faults
// a static server cannot show (error statuses, a cut connection, silence, slow data).

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include <optional>

namespace httpfixture {

// python3 -m http.server on an ephemeral port of 127.0.0.1, serving directory.
class StaticServer {
public:
    explicit StaticServer(QString directory) : directory_(std::move(directory)) {}
    ~StaticServer() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    StaticServer(const StaticServer&) = delete;
    StaticServer& operator=(const StaticServer&) = delete;

    // Starts the server and waits for its port; on failure returns false with error set.
    bool start(QString* error) {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty()) {
            *error = QStringLiteral("python3 not found");
            return false;
        }
        process_.setStandardErrorFile(QProcess::nullDevice());  // request log
        process_.start(python,
                       {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                        QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                        QStringLiteral("--directory"), directory_});
        if (!process_.waitForStarted(10000)) {
            *error = process_.errorString();
            return false;
        }
        static const QRegularExpression port_line(QStringLiteral("port (\\d+)"));
        QByteArray output;
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            process_.waitForReadyRead(200);
            output += process_.readAllStandardOutput();
            const auto match = port_line.match(QString::fromUtf8(output));
            if (match.hasMatch()) {
                port_ = static_cast<quint16>(match.captured(1).toUInt());
                return true;
            }
            if (process_.state() == QProcess::NotRunning) {
                break;
            }
        }
        *error = QStringLiteral("http.server gave no port: %1").arg(QString::fromUtf8(output));
        return false;
    }

    quint16 port() const { return port_; }
    // "http://127.0.0.1:{port}/"
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port_); }

private:
    QString directory_;
    QProcess process_;
    quint16 port_ = 0;
};

// What the scripted server does for one path.
struct Reply {
    QByteArray bytes;    // status line, headers and body, sent as they are
    bool stall = false;  // read the request, then never answer and never close
    // Sent one by one after bytes, trickle_ms apart, then the connection closes.
    QList<QByteArray> trickle;
    int trickle_ms = 0;
};

inline Reply send(QByteArray bytes) {
    Reply reply;
    reply.bytes = std::move(bytes);
    return reply;
}

inline Reply stall() {
    Reply reply;
    reply.stall = true;
    return reply;
}

// A full response; content_length replaces the announced length when given.
inline QByteArray response(int code, const QByteArray& reason, const QByteArray& body,
                           std::optional<qint64> content_length = std::nullopt,
                           const QByteArray& extra_headers = {}) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(code) + ' ' + reason + "\r\n";
    out += "Content-Type: application/octet-stream\r\n";
    out += "Content-Length: " + QByteArray::number(content_length.value_or(body.size())) + "\r\n";
    out += "Connection: close\r\n";
    out += extra_headers;
    out += "\r\n";
    out += body;
    return out;
}

// A QTcpServer in the test process answering each path as scripted; unknown paths get 404.
class ScriptedServer : public QObject {
public:
    ScriptedServer() {
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] { accept_all(); });
    }
    bool start() { return server_.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return server_.serverPort(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port()); }
    void route(const QByteArray& path, Reply reply) { routes_.insert(path, std::move(reply)); }
    int requests() const { return requests_; }

private:
    void accept_all() {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            auto* request = new QByteArray;
            QObject::connect(socket, &QObject::destroyed, [request] { delete request; });
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
                if (request->contains("\r\n\r\n")) {
                    socket->readAll();
                    return;
                }
                *request += socket->readAll();
                if (request->contains("\r\n\r\n")) {
                    answer(socket, *request);
                }
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void answer(QTcpSocket* socket, const QByteArray& request) {
        ++requests_;
        const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
        const QByteArray path = words.size() > 1 ? words[1] : QByteArray("/");
        const auto it = routes_.constFind(path);
        const Reply reply =
            it != routes_.constEnd() ? *it : send(response(404, "Not Found", "no such path"));
        if (reply.stall) {
            return;
        }
        socket->write(reply.bytes);
        if (reply.trickle.isEmpty()) {
            socket->disconnectFromHost();
            return;
        }
        auto* timer = new QTimer(socket);
        auto remaining = std::make_shared<QList<QByteArray>>(reply.trickle);
        QPointer<QTcpSocket> guard(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [guard, timer, remaining] {
            if (!guard) {
                return;
            }
            if (remaining->isEmpty()) {
                timer->stop();
                guard->disconnectFromHost();
                return;
            }
            guard->write(remaining->takeFirst());
        });
        timer->start(reply.trickle_ms);
    }

    QTcpServer server_;
    QHash<QByteArray, Reply> routes_;
    int requests_ = 0;
};

}  // namespace httpfixture
