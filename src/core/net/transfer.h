#pragma once
// One HTTP GET run on the event loop, its body kept in memory or streamed to a file.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// The bounds of one transfer.
struct TransferLimits {
    // The stall time-out: a window of this length in which less than MIN_PROGRESS_BYTES
    // arrive (and the transfer does not end) fails it. 0 waits for ever.
    int stall_ms = 20000;
    // The most bytes the body may have; a longer or longer-announced body fails.
    qint64 max_bytes = 0;
    // How a failure names the body: "The catalogue", "The download".
    QString what = QStringLiteral("The download");
};

// Less than this in a whole stall window is a stall, not a slow transfer.
inline constexpr qint64 MIN_PROGRESS_BYTES = 1024;

// Started by start(); ends exactly once with finished(), on success, failure or cancel().
// Never blocks: the caller's event loop runs it. Failures are messages in words, fit for
// the status line.
class Transfer : public QObject {
    Q_OBJECT
public:
    explicit Transfer(QObject* parent = nullptr);
    ~Transfer() override;

    // Starts a GET of url (http or https only), following redirects. With an empty path the
    // body is kept in memory; otherwise it is written to the file at path as it arrives,
    // replacing its content. A refused address or file ends the transfer at once, before
    // start() returns.
    void start(const QUrl& url, const QString& path, const TransferLimits& limits);
    // Stops the transfer now; finished() follows with cancelled() set.
    void cancel();

    bool running() const { return _running; }
    bool cancelled() const { return _cancelled; }
    // Empty on success.
    const QString& error() const { return _error; }
    const QByteArray& body() const { return _body; }

Q_SIGNALS:
    // total is the announced length, or -1 when none was announced.
    void progress(qint64 received, qint64 total);
    void finished();

private:
    void _on_ready_read();
    void _on_meta_data();
    void _on_tick();
    void _on_finished();
    void _fail(const QString& message);
    void _end();
    bool _write(const QByteArray& chunk);
    QString _reply_failure() const;

    std::unique_ptr<QNetworkAccessManager> _manager;
    QPointer<QNetworkReply> _reply;
    QTimer _stall_timer;
    TransferLimits _limits;
    QString _path;
    int _fd = -1;
    bool _running = false;
    bool _cancelled = false;
    QString _error;
    QByteArray _body;
    qint64 _received = 0;
    qint64 _received_at_tick = 0;
    qint64 _announced = -1;
};

// Accepts only http and https addresses that name a host; anything else throws
// std::runtime_error with a message in words. start() refuses what this refuses.
QUrl checked_download_url(const QString& address);

// "0.3 seconds", "20 seconds", "1 second".
QString seconds_text(int ms);
// "1,024": numbers in messages, grouped in thousands.
QString grouped(qint64 value);
// "16 MiB" for a whole number of MiB, else grouped bytes.
QString size_text(qint64 bytes);
