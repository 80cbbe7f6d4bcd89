#include "paths.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "jsonfile.h"
#include "repo.h"

namespace fs = std::filesystem;

namespace {

constexpr qint64 FINGERPRINT_CHUNK = 1048576;

fs::path fs_path(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

[[noreturn]] void fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

QString system_message(const std::error_code& ec) {
    return QString::fromStdString(ec.message());
}

// Copies source to target through a temporary file beside the target, so that an
// interrupted or failed copy never leaves a partial working database behind.
void copy_keeping_times(const QString& source, const QString& target) {
    const auto describe = [&](const QString& reason) {
        return QStringLiteral("Cannot copy the default edition database %1 to %2: %3")
            .arg(source, target, reason);
    };
    // Taken before the copy reads the file, which may move its access time.
    struct stat source_stat {};
    if (::stat(QFile::encodeName(source).constData(), &source_stat) != 0) {
        fail(describe(QString::fromLocal8Bit(std::strerror(errno))));
    }
    const QString part = target + QStringLiteral(".part");
    const fs::path part_path = fs_path(part);
    std::error_code ec;
    const auto give_up = [&](const QString& reason) {
        std::error_code ignored;
        fs::remove(part_path, ignored);
        fail(describe(reason));
    };
    if (!fs::copy_file(fs_path(source), part_path, fs::copy_options::overwrite_existing, ec)) {
        give_up(system_message(ec));
    }
    // The working database is written to; a read-only shipped file must not make it read-only.
    fs::permissions(part_path, fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::add, ec);
    if (ec) {
        give_up(system_message(ec));
    }
    const struct timespec times[2] = {source_stat.st_atim, source_stat.st_mtim};
    if (::utimensat(AT_FDCWD, part_path.c_str(), times, 0) != 0) {
        give_up(QString::fromLocal8Bit(std::strerror(errno)));
    }
    fs::rename(part_path, fs_path(target), ec);
    if (ec) {
        give_up(system_message(ec));
    }
}

QString fingerprint_through(const QString& path, std::vector<char>& chunk);

std::string bundle_fingerprint(const QString& path, std::vector<char>& chunk) {
    return "v" + std::to_string(BUNDLE_SYNC_VERSION) + ":" +
           fingerprint_through(path, chunk).toStdString();
}

// Byte order of UTF-8 is code point order.
bool path_less(const QString& a, const QString& b) {
    return a.toUtf8() < b.toUtf8();
}

int edition_table_count(SQLite::Database& db, const std::string& alias) {
    SQLite::Statement query(db, "SELECT COUNT(*) FROM " + alias +
                                    ".sqlite_master WHERE type = 'table' AND name IN "
                                    "('books', 'editions', 'verses')");
    query.executeStep();
    return query.getColumn(0).getInt();
}

// Cleanup after a failure: the failure's own message is the one that matters, so errors
// here are ignored.
void abandon_attachment(SQLite::Database& db, const std::string& alias) {
    if (sqlite3_get_autocommit(db.getHandle()) == 0) {
        db.tryExec("ROLLBACK");
    }
    db.tryExec("DETACH DATABASE " + alias);
}

}  // namespace

Locations::Locations(QString app_root) : root_(std::move(app_root)) {}

Locations Locations::from_executable() {
    const QFileInfo executable(QCoreApplication::applicationFilePath());
    const QString resolved = executable.canonicalFilePath();
    if (resolved.isEmpty()) {
        return Locations(QCoreApplication::applicationDirPath());
    }
    return Locations(QFileInfo(resolved).absolutePath());
}

QString Locations::app_root() const {
    return root_;
}

QString Locations::resource_root() const {
    return QDir(root_).filePath(QStringLiteral("resources"));
}

QString Locations::data_root() const {
    const QString path = QDir(root_).filePath(QStringLiteral("data"));
    std::error_code ec;
    fs::create_directories(fs_path(path), ec);
    if (!ec && !fs::is_directory(fs_path(path), ec) && !ec) {
        ec = std::make_error_code(std::errc::not_a_directory);
    }
    if (ec) {
        fail(QStringLiteral("Cannot create the data directory %1: %2")
                 .arg(path, system_message(ec)));
    }
    return path;
}

QString Locations::bundled_db() const {
    return QDir(resource_root()).filePath(QStringLiteral("DOVI_Re.db"));
}

QStringList Locations::bundled_databases() const {
    const QDir dir(resource_root());
    QStringList paths;
    const QStringList names =
        dir.entryList({QStringLiteral("*.db")}, QDir::Files | QDir::CaseSensitive, QDir::NoSort);
    for (const QString& name : names) {
        paths << dir.filePath(name);
    }
    std::sort(paths.begin(), paths.end(), path_less);
    return paths;
}

QString Locations::working_db() const {
    const QString target = QDir(data_root()).filePath(QStringLiteral("bible.db"));
    if (!QFileInfo::exists(target)) {
        copy_keeping_times(bundled_db(), target);
    }
    merge_bundled_databases(*this, target);
    return target;
}

QString Locations::applied_bundles_file() const {
    return QDir(data_root()).filePath(QStringLiteral("bundled_editions.json"));
}

QString Locations::settings_file() const {
    return QDir(data_root()).filePath(QStringLiteral("settings.json"));
}

QString Locations::font_file() const {
    return QDir(resource_root()).filePath(QStringLiteral("literata.ttf"));
}

QString Locations::icon_file() const {
    return QDir(resource_root()).filePath(QStringLiteral("viravedad-icon.png"));
}

namespace {

// The digest of one file, read through the given chunk buffer.
QString fingerprint_through(const QString& path, std::vector<char>& chunk) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    }
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        fail(QStringLiteral("Cannot compute the SHA-256 digest of %1").arg(path));
    }
    for (;;) {
        const qint64 count = file.read(chunk.data(), FINGERPRINT_CHUNK);
        if (count < 0) {
            fail(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        }
        if (count == 0) {
            break;
        }
        if (EVP_DigestUpdate(context.get(), chunk.data(), static_cast<size_t>(count)) != 1) {
            fail(QStringLiteral("Cannot compute the SHA-256 digest of %1").arg(path));
        }
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
        fail(QStringLiteral("Cannot compute the SHA-256 digest of %1").arg(path));
    }
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length)).toHex());
}

}  // namespace

QString file_fingerprint(const QString& path) {
    std::vector<char> chunk(FINGERPRINT_CHUNK);
    return fingerprint_through(path, chunk);
}

void merge_bundled_databases(const Locations& locations, const QString& target) {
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
    if (const auto stored = read_json_file(record_file); stored && stored->is_object()) {
        record = nlohmann::json(*stored);
    }

    {
        // One chunk buffer for every file: each fresh megabyte cost its page faults again.
        std::vector<char> chunk(FINGERPRINT_CHUNK);
        SQLite::Database db(target.toStdString(), SQLite::OPEN_READWRITE);
        harden_connection(db);
        ensure_book_names_table(db);
        for (qsizetype index = 0; index < candidates.size(); ++index) {
            const QString& path = candidates.at(index);
            const std::string fingerprint = bundle_fingerprint(path, chunk);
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
                attach.bind(1, path.toStdString());
                attach.exec();
            }
            try {
                // A file without all three tables is examined again at every start.
                if (edition_table_count(db, alias) == 3) {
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
    write_json_file(record_file, nlohmann::ordered_json(record));
}
