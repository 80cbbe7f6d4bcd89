// Brings the shipped edition databases into the working database when they have changed.
#include "files/bundlesync.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "files/digest.h"
#include "files/digestprefetch.h"
#include "files/jsonfile.h"
#include "files/jsonwriter.h"
#include "files/locations.h"
#include "store/editioncopy.h"
#include "store/editionlayout.h"
#include "store/importcheck.h"
#include "store/repo.h"

namespace {

std::string bundle_fingerprint(const QString& digest) {
    return "v" + std::to_string(BUNDLE_SYNC_VERSION) + ":" + digest.toStdString();
}

}  // namespace

void merge_bundled_databases(const Locations& locations, const QString& target,
                             DigestPrefetch* ahead, JsonFileWriter* writer) {
    const QString target_resolved = QFileInfo(target).canonicalFilePath();
    QStringList candidates;
    for (const QString& path : locations.bundled_databases()) {
        if (target_resolved.isEmpty() || QFileInfo(path).canonicalFilePath() != target_resolved) {
            candidates << path;
        }
    }
    if (candidates.isEmpty()) {
        return;
    }

    // A plain json object keeps its members sorted by key, which is the written order.
    const QString record_file = locations.applied_bundles_file();
    nlohmann::json record = nlohmann::json::object();
    std::error_code unreadable;
    const auto stored = read_json_file(record_file, RECORD_MAX_BYTES, &unreadable);
    // Read as empty, a record that exists but cannot be opened would merge every shipped
    // file again at every start and bring back the editions the reader removed.
    if (unreadable) {
        throw std::runtime_error(
            QCoreApplication::translate("Files", "Cannot read %1: %2")
                .arg(record_file, QString::fromLocal8Bit(std::strerror(unreadable.value())))
                .toStdString());
    }
    if (stored && stored->is_object()) {
        record = nlohmann::json(*stored);
    }

    const ReadyDigests ready = ahead != nullptr ? ahead->take() : ReadyDigests();
    // One chunk buffer for every file hashed here: each fresh megabyte cost its page faults.
    std::vector<char> chunk;
    const auto digest_of = [&](const QString& path) {
        if (std::optional<QString> digest = ready.find(path)) {
            return *digest;
        }
        return file_fingerprint(path, chunk);
    };

    {
        // URI filenames, so that the shipped files are attached read-only: they are never
        // written, and a journal or log beside one is neither replayed nor removed.
        SQLite::Database db(target.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_URI,
                            BUSY_TIMEOUT_MS);
        harden_connection(db);
        ensure_optional_tables(db);
        for (qsizetype index = 0; index < candidates.size(); ++index) {
            const QString& path = candidates.at(index);
            const std::string fingerprint = bundle_fingerprint(digest_of(path));
            const std::string name = QFileInfo(path).fileName().toStdString();
            if (const auto known = record.find(name);
                known != record.end() && known->is_string() &&
                known->get_ref<const std::string&>() == fingerprint) {
                continue;
            }
            // The alias is built here from a number; only the path comes from outside.
            const std::string alias = "bundle" + std::to_string(index);
            {
                SQLite::Statement attach(db, "ATTACH DATABASE ? AS " + alias);
                attach.bind(1, read_only_uri(QFile::encodeName(path).toStdString()));
                attach.exec();
            }
            try {
                // A file without every required table is examined again at every start.
                if (source_has_tables(db, alias, edition_layout::required_names())) {
                    copy_edition(db, alias);
                    record[name] = fingerprint;
                }
            } catch (...) {
                abandon_attachment(db, alias);
                throw;
            }
            db.exec("DETACH DATABASE " + alias);
        }
    }
    std::string text = json_written_form(nlohmann::ordered_json(record));
    if (writer != nullptr) {
        writer->submit(record_file, std::move(text));
    } else {
        write_json_text(record_file, text);
    }
}
