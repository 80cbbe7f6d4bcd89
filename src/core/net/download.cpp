// The download catalogue, the download locations and the temporary files of downloads.
#include "net/download.h"

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace {

std::runtime_error failure(const QString& message) {
    return std::runtime_error(message.toStdString());
}

// Empty text stands for a missing key, null and any other type alike, so the callers needn't tell
// them apart.
QString text_member(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return {};
    }
    return QString::fromStdString(it->get<std::string>());
}

CatalogueEntry entry_from_json(const nlohmann::json& value) {
    CatalogueEntry entry;
    if (!value.is_object()) {
        // An entry with everything at its default; its empty file name marks it as not
        // downloadable.
        return entry;
    }
    entry.display_name = text_member(value, "display_name");
    entry.edition_id = text_member(value, "edition_id");
    entry.tag = text_member(value, "bcp47_tag");
    if (entry.tag.isEmpty()) {
        entry.tag = text_member(value, "language_subtag");
    }
    const auto count = value.find("verse_count");
    // A count written as 3.0 or "3" isn't an integer to the reader and leaves 0.
    if (count != value.end() && count->is_number_integer()) {
        entry.verse_count = count->get<qint64>();
    }
    entry.file = text_member(value, "file");
    return entry;
}

// The line and column of the byte at offset (0-based) of body, both counted from 1.
QString position_text(const QByteArray& body, std::size_t offset) {
    int line = 1;
    qsizetype column = 1;
    // The offset may lie beyond the body, as when the JSON ends too early; the position is then
    // the one just after the last byte.
    const qsizetype end = std::min<qsizetype>(static_cast<qsizetype>(offset), body.size());
    for (qsizetype i = 0; i < end; ++i) {
        if (body[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return QCoreApplication::translate("Download", "line %1, column %2")
        .arg(QString::number(line), QString::number(column));
}

// Thrown out of the parser's callback to stop the reading. It has no base class, so the handlers
// for the library's own exceptions can't take it for a syntax error.
struct TooDeep {};

constexpr int MAX_CATALOGUE_DEPTH = 64;

// The pattern in remove_stale_downloads spells this prefix out again, so the two must change
// together; otherwise files left behind would no longer be recognised.
const QString DOWNLOAD_PREFIX = QStringLiteral("viravedad-download-");

}  // namespace

QString CatalogueEntry::title() const {
    return display_name.isEmpty() ? edition_id : display_name;
}

QString CatalogueEntry::summary() const {
    // The three-argument arg() fills all places in one pass, so a "%2" inside an edition id stays
    // as it is.
    return QCoreApplication::translate("Download", "%1 - %2 - %3 verses")
        .arg(edition_id, tag, QString::number(verse_count));
}

QString CatalogueEntry::label() const {
    return display_name.isEmpty() ? file : display_name;
}

QList<CatalogueEntry> parse_catalogue(const QByteArray& body) {
    // The JSON reader would skip a byte-order mark; the catalogue must not carry one.
    if (body.startsWith("\xEF\xBB\xBF")) {
        throw failure(QCoreApplication::translate("Download",
                                                  "The catalogue begins with a byte-order mark."));
    }
    // The JSON reader takes a NUL byte for the end and would accept what follows it.
    if (const qsizetype nul = body.indexOf('\0'); nul >= 0) {
        throw failure(QCoreApplication::translate(
                          "Download", "The catalogue is not valid JSON (a NUL byte at %1).")
                          .arg(position_text(body, static_cast<std::size_t>(nul))));
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(body);  // decode() is lazy: convert to see errors
    if (decoder.hasError()) {
        throw failure(QCoreApplication::translate("Download", "The catalogue is not valid UTF-8."));
    }
    nlohmann::json document;
    try {
        // Deep nesting is refused while reading, before it costs stack or memory.
        document =
            nlohmann::json::parse(body.begin(), body.end(),
                                  [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
                                      if (depth > MAX_CATALOGUE_DEPTH) {
                                          throw TooDeep{};
                                      }
                                      // True keeps the value just read; false would drop it from
                                      // the document.
                                      return true;
                                  });
    } catch (const TooDeep&) {
        throw failure(QCoreApplication::translate(
                          "Download", "The catalogue is nested more than %1 levels deep.")
                          .arg(MAX_CATALOGUE_DEPTH));
    } catch (const nlohmann::json::parse_error& e) {
        // e.byte is the 1-based position of the offending byte.
        throw failure(
            QCoreApplication::translate("Download", "The catalogue is not valid JSON (%1).")
                .arg(position_text(body, e.byte > 0 ? e.byte - 1 : 0)));
    } catch (const nlohmann::json::exception&) {
        // This handler must come after the one for parse_error, which derives from the same base:
        // placed first, it would swallow the errors that carry a position.
        throw failure(QCoreApplication::translate("Download", "The catalogue is not valid JSON."));
    }
    if (!document.is_object()) {
        throw failure(QCoreApplication::translate(
            "Download", "The catalogue's top level is not a JSON object."));
    }
    QList<CatalogueEntry> entries;
    const auto editions = document.find("editions");
    if (editions == document.end() || !editions->is_array()) {
        return entries;
    }
    // One entry for each element, in the catalogue's order, even where the element is no object.
    for (const auto& value : *editions) {
        entries.append(entry_from_json(value));
    }
    return entries;
}

TransferLimits catalogue_limits(int timeout_ms) {
    return TransferLimits{timeout_ms, CATALOGUE_MAX_BYTES,
                          QCoreApplication::translate("Download", "The catalogue")};
}

TransferLimits edition_limits(int timeout_ms) {
    return TransferLimits{timeout_ms, EDITION_MAX_BYTES,
                          QCoreApplication::translate("Download", "The download")};
}

QString download_base_url() {
    const QString configured = qEnvironmentVariable("VIRAVEDAD_DOWNLOAD_BASE_URL");
    return configured.isEmpty() ? QString::fromUtf8(VIRAVEDAD_DEFAULT_DOWNLOAD_BASE_URL)
                                : configured;
}

// The name is appended as it stands, so the base must end with a slash: "v1/" gives
// "v1/manifest.json", "v1" would give "v1manifest.json".
QString download_manifest_url() {
    return download_base_url() + QStringLiteral("manifest.json");
}

DownloadFile::DownloadFile() {
    // Qt replaces the X's with random characters, giving a name such as
    // "viravedad-download-4711-aB3xYz.db". The process id between the hyphens is what
    // remove_stale_downloads reads back.
    QTemporaryFile temporary(QDir::tempPath() + QLatin1Char('/') + DOWNLOAD_PREFIX +
                             QString::number(QCoreApplication::applicationPid()) +
                             QStringLiteral("-XXXXXX.db"));
    // The local object ends with this constructor and would take the file with it. From here on
    // the destructor of DownloadFile removes it.
    temporary.setAutoRemove(false);
    if (!temporary.open()) {
        throw std::runtime_error(
            QCoreApplication::translate("Download", "Cannot create a temporary file in %1: %2")
                .arg(QDir::tempPath(), temporary.errorString())
                .toStdString());
    }
    // The real name exists only after open(); before that, fileName() doesn't give it.
    _path = temporary.fileName();
}

DownloadFile::~DownloadFile() {
    QFile::remove(_path);  // already gone is no error
}

int remove_stale_downloads(const QString& folder) {
    static const QRegularExpression name(QStringLiteral("^viravedad-download-(\\d+)-.*\\.db$"));
    QDir dir(folder.isEmpty() ? QDir::tempPath() : folder);
    int removed = 0;
    // The wildcard is only a first choice. The pattern below also asks for a process id and the
    // ending, so other files with the prefix stay.
    const QStringList candidates =
        dir.entryList({DOWNLOAD_PREFIX + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    for (const QString& file : candidates) {
        const QRegularExpressionMatch match = name.match(file);
        bool number = false;
        // A number too large for 64 bits clears the flag, and the file is then left alone.
        const qint64 pid = match.hasMatch() ? match.captured(1).toLongLong(&number) : 0;
        // Id 0 must not reach kill(), where it means the caller's whole process group. This
        // process's own files are skipped, as a download of its own may be using them.
        if (!number || pid <= 0 || pid == QCoreApplication::applicationPid()) {
            continue;
        }
        // A process that still runs may be downloading into it.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) {
            // Signal 0 sends nothing and only asks whether the process exists. A failure other
            // than ESRCH, such as EPERM for another user's process, doesn't prove it gone, so the
            // file stays.
            continue;
        }
        // Counts only what was really removed: a file that can't be deleted, or that vanished
        // since the listing, adds nothing and stops nothing.
        removed += QFile::remove(dir.filePath(file)) ? 1 : 0;
    }
    return removed;
}
