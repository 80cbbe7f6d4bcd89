// One HTTP GET on the event loop: stall time-out, size cap, body to memory or a file.
#include "net/transfer.h"

#include <fcntl.h>
#include <unistd.h>
#include <QCoreApplication>

#include <QFile>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <cerrno>
#include <cstring>
#include <exception>
#include <stdexcept>

// Takes one download from address check to final signal. start() checks the address, opens the
// target file if there is one and sends the request; after that the reply's signals and the stall
// timer drive the object. Body data goes from _on_ready_read() to _write(), which chooses memory
// or file by whether _fd is open. Failures go through _fail(), which drops the reply and the file,
// and both outcomes meet in _end(), which clears _running and emits finished(). A step may end the
// transfer midway, so callers test _running or a returned bool before going on.
QString seconds_text(int ms) {
    if (ms == 1000) {
        return QCoreApplication::translate("Download", "1 second");
    }
    // The floating-point division keeps fractions: 1500 gives "1.5", while 20000 gives a plain
    // "20".
    return QCoreApplication::translate("Download", "%1 seconds").arg(QString::number(ms / 1000.0));
}

QString grouped(qint64 value) {
    // The locale is fixed, so the grouping does not change with the user's settings.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value);
}

QString size_text(qint64 bytes) {
    constexpr qint64 mib = 1024 * 1024;
    // Only exact multiples are shortened, so a limit is never misstated by rounding: 16777216
    // becomes "16 MiB", 16777217 stays "16,777,217 bytes". Zero also divides evenly, hence the
    // first test.
    if (bytes >= mib && bytes % mib == 0) {
        return QCoreApplication::translate("Download", "%1 MiB").arg(grouped(bytes / mib));
    }
    return QCoreApplication::translate("Download", "%1 bytes").arg(grouped(bytes));
}

QUrl checked_download_url(const QString& address) {
    const QUrl url(address);
    if (!url.isValid()) {
        // The toolkit's reason begins with what is wrong and goes on to repeat the address.
        const QString detail = url.errorString().section(QLatin1Char(';'), 0, 0).trimmed();
        // Address and reason go in through one arg() call, so a percent sequence inside the
        // address, such as %20, is not taken for a placeholder.
        const QString text =
            detail.isEmpty()
                ? QCoreApplication::translate(
                      "Download", "Invalid address \"%1\": it is not a well-formed web address.")
                      .arg(address)
                : QCoreApplication::translate(
                      "Download",
                      "Invalid address \"%1\": it is not a well-formed web address (%2).")
                      .arg(address, detail);
        throw std::runtime_error(text.toStdString());
    }
    const QString scheme = url.scheme().toLower();
    // Text without a scheme, such as "editions/a.db", parses as a valid relative URL and is
    // stopped here.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        throw std::runtime_error(
            QCoreApplication::translate(
                "Download",
                "Unsupported address \"%1\": only http and https addresses can be "
                "downloaded.")
                .arg(address)
                .toStdString());
    }
    if (url.host().isEmpty()) {
        throw std::runtime_error(
            QCoreApplication::translate("Download", "Invalid address \"%1\": it names no host.")
                .arg(address)
                .toStdString());
    }
    return url;
}

Transfer::Transfer(QObject* parent) : QObject(parent) {
    // The timer repeats, so each time-out closes one window and opens the next until _end() stops
    // it.
    connect(&_stall_timer, &QTimer::timeout, this, &Transfer::_on_tick);
}

// Ends a running transfer silently: finished() is not emitted. The reply is disconnected first
// because abort() emits its finished signal at once, which would call back into an object being
// destroyed.
Transfer::~Transfer() {
    if (_reply) {
        _reply->disconnect(this);
        _reply->abort();
    }
    if (_fd >= 0) {
        ::close(_fd);
    }
}

// An instance serves one run: the counters, body, error and cancelled flag are not reset here.
void Transfer::start(const QUrl& url, const QString& path, const TransferLimits& limits) {
    _limits = limits;
    _path = path;
    _running = true;
    QUrl checked;
    try {
        // Not every caller has checked the address before: the catalogue read passes its own
        // straight in.
        checked = checked_download_url(url.toString());
    } catch (const std::exception& e) {
        _fail(QString::fromUtf8(e.what()));
        return;
    }
    if (!_path.isEmpty()) {
        // Opened before the request is made, so an unwritable path fails without any network
        // traffic. The mode applies only when the file is created here.
        _fd = ::open(QFile::encodeName(_path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                     0600);
        if (_fd < 0) {
            _fail(QCoreApplication::translate("Download", "Cannot write %1: %2.")
                      .arg(_path, QString::fromLocal8Bit(std::strerror(errno))));
            return;
        }
    }
    _manager = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(checked);
    // Redirects from http to https are followed, those from https to http are refused;
    // _reply_failure() words that refusal.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    _reply = _manager->get(request);
    connect(_reply, &QNetworkReply::readyRead, this, &Transfer::_on_ready_read);
    connect(_reply, &QNetworkReply::metaDataChanged, this, &Transfer::_on_meta_data);
    connect(_reply, &QNetworkReply::finished, this, &Transfer::_on_finished);
    if (_limits.stall_ms > 0) {
        _stall_timer.start(_limits.stall_ms);
    }
}

void Transfer::cancel() {
    if (!_running) {
        return;
    }
    // Must be set before _fail(), which emits finished() before it returns; a slot connected
    // directly reads cancelled() at that moment.
    _cancelled = true;
    _fail(QCoreApplication::translate("Download", "Cancelled."));
}

// On false the transfer has already ended through _fail(), so the caller must not report progress
// or fail it again.
bool Transfer::_write(const QByteArray& chunk) {
    if (_fd < 0) {
        _body.append(chunk);
        return true;
    }
    // write() may take only part of the data: if 4,096 of 10,000 bytes go out, the next round
    // offers the remaining 5,904 from that offset.
    for (qsizetype written = 0; written < chunk.size();) {
        const ssize_t count =
            ::write(_fd, chunk.constData() + written, static_cast<size_t>(chunk.size() - written));
        // A signal interrupted the call before anything was written, so the same range is tried
        // again.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            _fail(QCoreApplication::translate("Download", "Cannot write %1: %2.")
                      .arg(_path, QString::fromLocal8Bit(std::strerror(errno))));
            return false;
        }
        written += count;
    }
    return true;
}

void Transfer::_on_ready_read() {
    if (!_running || !_reply) {
        return;
    }
    const QByteArray chunk = _reply->readAll();
    if (chunk.isEmpty()) {
        return;
    }
    // Tested before the chunk is counted or stored, so neither memory nor file grows past the cap.
    // With a cap of 1,000 and 900 received, a chunk of 100 passes and one of 101 fails. A cap of 0
    // means no limit.
    if (_limits.max_bytes > 0 && _received + chunk.size() > _limits.max_bytes) {
        _fail(QCoreApplication::translate("Download",
                                          "%1 is larger than %2, the most the program takes.")
                  .arg(_limits.what, size_text(_limits.max_bytes)));
        return;
    }
    _received += chunk.size();
    if (_write(chunk)) {
        Q_EMIT progress(_received, _announced);
    }
}

void Transfer::_on_meta_data() {
    if (!_running || !_reply) {
        return;
    }
    const QVariant length = _reply->header(QNetworkRequest::ContentLengthHeader);
    _announced = length.isValid() ? length.toLongLong() : -1;
    const int status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A large length announced with an error status is not refused here, so that _reply_failure()
    // can report the status instead.
    const bool success = status >= 200 && status <= 299;
    if (success && _limits.max_bytes > 0 && _announced > _limits.max_bytes) {
        _fail(QCoreApplication::translate(
                  "Download",
                  "%1 is larger than %2, the most the program takes (the server "
                  "announced %3 bytes).")
                  .arg(_limits.what, size_text(_limits.max_bytes), grouped(_announced)));
        return;
    }
    Q_EMIT progress(_received, _announced);
}

void Transfer::_on_tick() {
    if (!_running) {
        return;
    }
    // Only bytes since the previous tick count. If _received goes from 5,000 to 6,024 the window
    // passes with exactly 1,024; if it then reaches 6,500, the 476 bytes fail it. As windows are
    // not restarted by arriving data, a stall can take nearly two of them to be noticed.
    const qint64 moved = _received - _received_at_tick;
    _received_at_tick = _received;
    if (moved >= MIN_PROGRESS_BYTES) {
        return;
    }
    const QString span = seconds_text(_limits.stall_ms);
    // Has to come first: with nothing received at all, moved is 0 as well and the next branch
    // would match.
    if (_received == 0) {
        _fail(
            QCoreApplication::translate("Download", "No answer from the server for %1.").arg(span));
    } else if (moved == 0) {
        _fail(QCoreApplication::translate("Download",
                                          "The server stopped sending for %1 after %2 bytes.")
                  .arg(span, grouped(_received)));
    } else {
        _fail(
            QCoreApplication::translate("Download", "The transfer almost stopped: %1 bytes in %2.")
                .arg(grouped(moved), span));
    }
}

void Transfer::_on_finished() {
    if (!_running || !_reply) {
        return;
    }
    // Takes in what is still buffered before the length is judged. This can itself end the
    // transfer, by the cap or a write error, which is why _running is tested again.
    _on_ready_read();
    if (!_running) {
        return;
    }
    if (const QString failure = _reply_failure(); !failure.isEmpty()) {
        _fail(failure);
        return;
    }
    if (_fd >= 0) {
        const int fd = _fd;
        // Cleared before close(), so that _fail() does not close the same descriptor number a
        // second time. The result of close() matters because it can report a delayed write error.
        _fd = -1;
        if (::close(fd) != 0) {
            _fail(QCoreApplication::translate("Download", "Cannot write %1: %2.")
                      .arg(_path, QString::fromLocal8Bit(std::strerror(errno))));
            return;
        }
    }
    _end();
}

// Returns an empty string for success. The order of the tests decides the message: refused
// redirects, then a short body, then the HTTP status, then the toolkit's error code. Needs a live
// _reply, which _on_finished() ensures.
QString Transfer::_reply_failure() const {
    const QString host = _reply->url().host();
    // A compressed body is counted after decompression, so its announced length says
    // nothing about what arrived.
    const QByteArray encoding = _reply->rawHeader("Content-Encoding").trimmed().toLower();
    const bool plain = encoding.isEmpty() || encoding == "identity";
    const QNetworkReply::NetworkError error = _reply->error();
    // A redirect that is refused leaves the redirect's own status behind: its reason is the
    // refusal, not a missing address.
    if (error == QNetworkReply::TooManyRedirectsError) {
        return QCoreApplication::translate(
            "Download",
            "The server sent the request on too many times: its addresses lead round in a "
            "circle.");
    }
    if (error == QNetworkReply::InsecureRedirectError) {
        return QCoreApplication::translate(
            "Download", "The server sent the request on from https to http, which is refused.");
    }
    // NoError is included so that a body cut short, say 3,000 of 5,000 bytes, does not pass as
    // complete even when the toolkit reports no error.
    if (plain && _announced >= 0 && _received < _announced &&
        (error == QNetworkReply::NoError || error == QNetworkReply::RemoteHostClosedError)) {
        return QCoreApplication::translate("Download",
                                           "The connection was closed after %1 of %2 bytes.")
            .arg(grouped(_received), grouped(_announced));
    }
    const QVariant status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Comes before the switch because the toolkit also sets an error code for statuses such as
    // 404, and the server's own answer says more.
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        // The reason phrase is the server's own text: kept short.
        const QString reason =
            _reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().left(100);
        // trimmed() removes the space left when the server sends no reason phrase.
        const QString answer =
            QStringLiteral("%1 %2").arg(QString::number(status.toInt()), reason).trimmed();
        if (status.toInt() >= 300 && status.toInt() <= 399) {
            const QUrl target =
                _reply->url().resolved(QUrl(QString::fromUtf8(_reply->rawHeader("Location"))));
            // A missing Location resolves to the reply's own address, whose scheme is accepted, so
            // that case falls through to the "named no address" message.
            const QString scheme = target.scheme().toLower();
            if (!target.isEmpty() && scheme != QLatin1String("http") &&
                scheme != QLatin1String("https")) {
                return QCoreApplication::translate("Download",
                                                   "The server sent the request on to %1, which "
                                                   "is not an http or https address.")
                    .arg(target.toString().left(200));
            }
            return QCoreApplication::translate(
                       "Download", "The server answered %1 but named no address to go to.")
                .arg(answer);
        }
        return QCoreApplication::translate("Download", "The server answered %1.").arg(answer);
    }
    switch (error) {
        case QNetworkReply::NoError:
            return {};
        case QNetworkReply::ConnectionRefusedError:
            return QCoreApplication::translate("Download", "The server %1 refused the connection.")
                .arg(host);
        case QNetworkReply::RemoteHostClosedError:
            return QCoreApplication::translate(
                       "Download", "The server %1 closed the connection without an answer.")
                .arg(host);
        case QNetworkReply::HostNotFoundError:
            return QCoreApplication::translate("Download", "The server %1 was not found.")
                .arg(host);
        case QNetworkReply::SslHandshakeFailedError:
            return QCoreApplication::translate("Download", "The secure connection to %1 failed: %2")
                .arg(host, _reply->errorString());
        default:
            break;
    }
    const QString text = _reply->errorString();
    // Recognised by the start of the toolkit's text; with any other wording the general message
    // below is used.
    if (text.startsWith(QLatin1String("Decompression failed"))) {
        return QCoreApplication::translate("Download",
                                           "The server's compressed data could not be unpacked.");
    }
    return QCoreApplication::translate("Download", "The transfer from %1 failed: %2")
        .arg(host, text);
}

// The one way to a failed end. The reply is disconnected before abort(), whose immediate finished
// signal would otherwise re-enter _on_finished(). It is deleted later because this may run inside
// one of its own signals. A partly written file stays on disk for its owner to remove.
void Transfer::_fail(const QString& message) {
    _error = message;
    if (_reply) {
        _reply->disconnect(this);
        _reply->abort();
        _reply->deleteLater();
        _reply = nullptr;
    }
    if (_fd >= 0) {
        ::close(_fd);
        _fd = -1;
    }
    _end();
}

void Transfer::_end() {
    _stall_timer.stop();
    if (_reply) {
        _reply->deleteLater();
        _reply = nullptr;
    }
    // Cleared before the signal, so a slot sees a stopped transfer and a cancel() from it does
    // nothing. Error and body stay readable afterwards.
    _running = false;
    Q_EMIT finished();
}
