// HTTP reads of the download catalogue and of edition files, blocking in a local event loop.
#include "download.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QTimer>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace {

// Fetches the catalogue and edition files over HTTP for callers that want one blocking call.
// fetch_bytes and fetch_to_file both go through run_get, which checks the address, runs a GET in a
// local event loop and hands each chunk to a sink that appends to memory or writes to a file.
// parse_catalogue turns the catalogue's body into entries. with_downloaded_file puts a temporary
// file around a download and keeps download failures apart from those of the callback. Failures
// travel as exceptions, so a normal return means the whole body arrived.
std::runtime_error failure(const QString& message) {
    return std::runtime_error(message.toStdString());
}

// Numbers and other types are not converted: they read as empty, so callers need only test
// isEmpty().
QString text_member(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return {};
    }
    return QString::fromStdString(it->get<std::string>());
}

// An element that is not an object still yields an entry, so the list keeps one entry per array
// element.
CatalogueEntry entry_from_json(const nlohmann::json& value) {
    CatalogueEntry entry;
    if (!value.is_object()) {
        return entry;
    }
    entry.display_name = text_member(value, "display_name");
    entry.edition_id = text_member(value, "edition_id");
    entry.tag = text_member(value, "bcp47_tag");
    if (entry.tag.isEmpty()) {
        entry.tag = text_member(value, "language_subtag");
    }
    const auto count = value.find("verse_count");
    // A float such as 31102.0 or a quoted number fails this test and leaves the count at 0.
    if (count != value.end() && count->is_number_integer()) {
        entry.verse_count = count->get<qint64>();
    }
    entry.file = text_member(value, "file");
    return entry;
}

// Dividing by 1000.0 keeps fractions: 1500 gives "1.5", 20000 gives "20".
QString seconds_text(int ms) {
    return QString::number(ms / 1000.0);
}

// One GET, handing the body to sink piece by piece as it arrives. Waits in a local event
// loop that leaves user input queued, so the caller's windows still repaint.
void run_get(const QUrl& url, int timeout_ms, const std::function<void(const QByteArray&)>& sink) {
    // Checked here because fetch_bytes and fetch_to_file accept any QUrl; a bad one throws before
    // any request is made.
    const QUrl checked = checked_download_url(url.toString());

    QNetworkAccessManager manager;
    QNetworkRequest request(checked);
    // Redirects from http to https are followed, but one from https down to http ends as an error.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = manager.get(request);  // owned by manager

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timed_out = false;
    QString sink_error;
    qint64 received = 0;

    // A sink's exception must not unwind through Qt's signal delivery, so its text is kept and
    // thrown again after the loop. The abort makes the reply emit finished, which ends the loop.
    // Later chunks are read but dropped.
    auto drain = [&] {
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        if (chunk.isEmpty() || !sink_error.isEmpty()) {
            return;
        }
        try {
            sink(chunk);
        } catch (const std::exception& e) {
            sink_error = QString::fromUtf8(e.what());
            reply->abort();
        }
    };
    // The time-out bounds each wait, so any sign of life starts it again.
    auto alive = [&] {
        // A time-out of 0 never starts the timer. Once timed out, signals caused by the abort must
        // not start it again.
        if (timeout_ms > 0 && !timed_out) {
            timer.start(timeout_ms);
        }
    };

    // The lambdas use locals by reference. With loop as their context the connections end when
    // loop is destroyed, which happens before manager and its reply go.
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        alive();
        drain();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, alive);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, alive);
    QObject::connect(reply, &QNetworkReply::redirected, &loop, alive);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timed_out = true;
        reply->abort();
    });

    alive();
    // A quit() sent before exec() has no effect, so entering the loop with a finished reply would
    // wait for ever.
    if (!reply->isFinished()) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    timer.stop();
    // Bytes may still be buffered after the last readyRead. The sink can fail here too, so its
    // error is tested only afterwards.
    if (!timed_out && sink_error.isEmpty()) {
        drain();
    }

    // These two causes are tested first because both abort the reply, whose own error would then
    // only say that the operation was cancelled.
    if (timed_out) {
        throw failure(QStringLiteral("No answer from %1 within %2 seconds.")
                          .arg(checked.toDisplayString(), seconds_text(timeout_ms)));
    }
    if (!sink_error.isEmpty()) {
        throw failure(sink_error);
    }
    // A compressed body is counted after decompression, so its announced length says
    // nothing about what arrived.
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    // With 1000 bytes announced and 600 received this is true, unless the body came compressed.
    const bool cut_short = announced.isValid() && (encoding.isEmpty() || encoding == "identity") &&
                           received < announced.toLongLong();
    // Other errors, such as a 404, keep their own message below.
    if (cut_short && (reply->error() == QNetworkReply::NoError ||
                      reply->error() == QNetworkReply::RemoteHostClosedError)) {
        throw failure(QStringLiteral("The connection closed after %1 of %2 bytes.")
                          .arg(received)
                          .arg(announced.toLongLong()));
    }
    if (reply->error() != QNetworkReply::NoError) {
        throw failure(reply->errorString());
    }
    // Catches a status outside 200 to 299 that the reply did not count as an error. trimmed()
    // drops the space left when the server sends no reason phrase.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        throw failure(
            QStringLiteral("%1 answered HTTP %2 %3")
                .arg(reply->url().toDisplayString(), status.toString(),
                     reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                .trimmed());
    }
}

}  // namespace

QString CatalogueEntry::title() const {
    return display_name.isEmpty() ? edition_id : display_name;
}

// The three-argument arg() substitutes in one pass, so a "%3" inside an id or tag stays as it is.
QString CatalogueEntry::summary() const {
    return QStringLiteral("%1 - %2 - %3 verses").arg(edition_id, tag, QString::number(verse_count));
}

QString CatalogueEntry::label() const {
    return display_name.isEmpty() ? file : display_name;
}

QList<CatalogueEntry> parse_catalogue(const QByteArray& body) {
    // The JSON reader would skip a byte-order mark; the catalogue must not carry one.
    if (body.startsWith("\xEF\xBB\xBF")) {
        throw failure(QStringLiteral("The catalogue begins with a byte-order mark."));
    }
    // Decoding serves only as a check: the parser below reads the raw bytes.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(body);  // decode() is lazy: convert to see errors
    if (decoder.hasError()) {
        throw failure(QStringLiteral("The catalogue is not valid UTF-8."));
    }
    const nlohmann::json document = nlohmann::json::parse(body.begin(), body.end());
    if (!document.is_object()) {
        throw failure(QStringLiteral("The catalogue's top level is not a JSON object."));
    }
    QList<CatalogueEntry> entries;
    const auto editions = document.find("editions");
    if (editions == document.end() || !editions->is_array()) {
        return entries;
    }
    for (const auto& value : *editions) {
        entries.append(entry_from_json(value));
    }
    return entries;
}

QUrl checked_download_url(const QString& address) {
    const QUrl url(address);
    if (!url.isValid()) {
        throw failure(QStringLiteral("Invalid address \"%1\": %2").arg(address, url.errorString()));
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        throw failure(
            QStringLiteral("Unsupported address \"%1\": only http and https addresses can be "
                           "downloaded.")
                .arg(address));
    }
    // An address like "http:/a.db" parses as a path without a host and would pass the tests above.
    if (url.host().isEmpty()) {
        throw failure(QStringLiteral("Invalid address \"%1\": it names no host.").arg(address));
    }
    return url;
}

QByteArray fetch_bytes(const QUrl& url, int timeout_ms) {
    QByteArray body;
    run_get(url, timeout_ms, [&](const QByteArray& chunk) { body.append(chunk); });
    return body;
}

void fetch_to_file(const QUrl& url, const QString& path, int timeout_ms) {
    QFile file(path);
    // Opening empties the file before the request starts, and a failed download leaves a partial
    // file for the caller to remove.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw failure(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    }
    run_get(url, timeout_ms, [&](const QByteArray& chunk) {
        // Thrown inside run_get's drain, which stops the transfer and reports this message.
        if (file.write(chunk) != chunk.size()) {
            throw failure(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
        }
    });
    // QFile buffers writes, so a full disk may show only here.
    if (!file.flush()) {
        throw failure(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    }
    file.close();
}

QString download_base_url() {
    const QString configured = qEnvironmentVariable("VIRAVEDAD_DOWNLOAD_BASE_URL");
    return configured.isEmpty() ? QString::fromUtf8(VIRAVEDAD_DEFAULT_DOWNLOAD_BASE_URL)
                                : configured;
}

QString download_manifest_url() {
    // Nothing is put between the two parts, so the base must end in a slash: "files" would give
    // "filesmanifest.json".
    return download_base_url() + QStringLiteral("manifest.json");
}

QList<CatalogueEntry> fetch_catalogue(int timeout_ms) {
    return parse_catalogue(fetch_bytes(QUrl(download_manifest_url()), timeout_ms));
}

void with_downloaded_file(const QString& address, int timeout_ms,
                          const std::function<void(const QString& path)>& use) {
    // Stays empty until a temporary exists, so the removal does nothing if creating it fails. It
    // must be declared before removal, which refers to it.
    QString path;
    // Removes the file on every way out, the use's failures included.
    struct Removal {
        const QString& path;
        ~Removal() {
            if (!path.isEmpty()) {
                QFile::remove(path);  // already gone is no error
            }
        }
    } removal{path};
    try {
        QTemporaryFile temporary(QDir::tempPath() + QStringLiteral("/viravedad-XXXXXX.db"));
        // The QTemporaryFile object dies at the end of the try block, while the file must last
        // until use has returned.
        temporary.setAutoRemove(false);
        if (!temporary.open()) {
            throw failure(QStringLiteral("Cannot create a temporary file: %1")
                              .arg(temporary.errorString()));
        }
        // The final name is known only after open() has filled in the template.
        path = temporary.fileName();
        temporary.close();
        fetch_to_file(checked_download_url(address), path, timeout_ms);
    } catch (const std::exception& e) {
        throw DownloadError(e.what());
    }
    // Outside the try block, so that a failure of use is not turned into a DownloadError.
    use(path);
}
