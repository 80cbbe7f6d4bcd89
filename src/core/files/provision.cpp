// Puts the working database in place: the default edition copied when missing, checked,
// and the shipped editions synchronised into it.
#include "files/provision.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "files/atomicfile.h"
#include "files/bundlesync.h"
#include "files/locations.h"
#include "store/editioncopy.h"
#include "store/editionlayout.h"
#include "store/repo.h"

namespace fs = std::filesystem;

namespace {

fs::path fs_path(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

QString system_message(const std::error_code& ec) {
    return QString::fromStdString(ec.message());
}

// The primary result code of an engine failure; 0 when the failure is not the engine's.
int engine_code(const std::exception& failure) {
    const auto* engine = dynamic_cast<const SQLite::Exception*>(&failure);
    return engine == nullptr ? 0 : (engine->getErrorCode() & 0xFF);
}

bool is_busy(int code) {
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

[[noreturn]] void throw_in_use(const QString& path) {
    throw std::runtime_error(
        QCoreApplication::translate(
            "Files",
            "Another program is using the working database %1. Close it, or wait until it "
            "is done, and start again.")
            .arg(path)
            .toStdString());
}

// The engine's own integrity check: empty when it finds the file sound, its first finding
// (or its failure to read the file at all) otherwise. A lock met on the way is no finding.
QString integrity_finding(const QString& path) {
    try {
        SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READONLY,
                            BUSY_TIMEOUT_MS);
        SQLite::Statement check(db, "PRAGMA quick_check(1)");
        if (check.executeStep()) {
            const std::string verdict = check.getColumn(0).getString();
            if (verdict != "ok") {
                return QString::fromStdString(verdict);
            }
        }
        return {};
    } catch (const std::exception& e) {
        if (is_busy(engine_code(e))) {
            throw_in_use(path);
        }
        return QString::fromUtf8(e.what());
    }
}

[[noreturn]] void throw_damaged(const QString& path, const QString& problem) {
    throw std::runtime_error(
        QCoreApplication::translate(
            "Files",
            "The working database %1 is damaged (%2). Move it aside, for "
            "example rename it to bible.db.old, and start again: the next start "
            "makes a new one from the shipped editions.")
            .arg(path, problem)
            .toStdString());
}

// A working database that lost its tables (emptied, overwritten, not a database at all)
// would otherwise fail later with the engine's bare "no such table". Moving the file aside
// is advised only when it is not a working database or the engine finds it damaged: a lock
// held by another program is waited for, then named as such.
void check_working_db(const QString& path) {
    // SQLite's default limit on a file name; beyond it the engine only says "unable to open".
    constexpr qsizetype MAX_PATH_BYTES = 512;
    if (QFile::encodeName(path).size() > MAX_PATH_BYTES) {
        throw std::runtime_error(
            QCoreApplication::translate(
                "Files",
                "The path of the working database %1 is longer than the %2 bytes "
                "SQLite accepts. Move the program to a folder with a shorter path.")
                .arg(path, QString::number(MAX_PATH_BYTES))
                .toStdString());
    }
    QString failure;
    try {
        // Read-write, so that a hot journal left by a crash is rolled back as usual.
        SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE,
                            BUSY_TIMEOUT_MS);
        if (!source_has_tables(db, "main", edition_layout::required_names())) {
            throw_damaged(path, QCoreApplication::translate("Files", "it has no edition tables"));
        }
        return;
    } catch (const SQLite::Exception& e) {
        if (is_busy(engine_code(e))) {
            throw_in_use(path);
        }
        failure = QString::fromUtf8(e.what());
    }
    const QString finding = integrity_finding(path);
    if (!finding.isEmpty()) {
        throw_damaged(path, finding);
    }
    throw std::runtime_error(
        QCoreApplication::translate("Files", "Cannot open the working database %1: %2")
            .arg(path, failure)
            .toStdString());
}

}  // namespace

void copy_default_edition(const QString& source, const QString& target) {
    const auto fail = [&](const QString& reason) {
        throw std::runtime_error(
            QCoreApplication::translate("Files",
                                        "Cannot copy the default edition database %1 to %2: %3")
                .arg(source, target, reason)
                .toStdString());
    };
    // Taken before the copy reads the file, which may move its access time.
    struct stat source_stat {};
    if (::stat(QFile::encodeName(source).constData(), &source_stat) != 0) {
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    }
    AtomicFile part(fs_path(target), AtomicFile::Naming::Part);
    std::error_code ec;
    if (!fs::copy_file(fs_path(source), part.path(), fs::copy_options::overwrite_existing, ec)) {
        // A full disk shows as whatever the copy's last call returned (often an I/O error);
        // the free space says what the reader can act on.
        std::error_code ignored;
        const fs::space_info room = fs::space(part.path().parent_path(), ignored);
        if (!ignored && room.available < static_cast<std::uintmax_t>(source_stat.st_size)) {
            throw std::runtime_error(
                QCoreApplication::translate("Files", "Not enough disk space to copy %1 to %2.")
                    .arg(source, target)
                    .toStdString());
        }
        fail(system_message(ec));
    }
    // The working database is written to; a read-only shipped file must not make it read-only.
    fs::permissions(part.path(), fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::add, ec);
    if (ec) {
        fail(system_message(ec));
    }
    const struct timespec times[2] = {source_stat.st_atim, source_stat.st_mtim};
    if (::utimensat(AT_FDCWD, part.path().c_str(), times, 0) != 0) {
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (const std::error_code renamed = part.commit()) {
        fail(system_message(renamed));
    }
}

bool data_folder_writable(const Locations& locations) {
    const auto refused = [](int error) {
        return error == EACCES || error == EROFS || error == EPERM;
    };
    QByteArray probe = QFile::encodeName(
        QDir(locations.data_root()).filePath(QStringLiteral(".write-test-XXXXXX")));
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        // Other failures (a full disk, say) speak for themselves at the write that meets them.
        return !refused(errno);
    }
    ::close(fd);
    ::unlink(probe.constData());
    const QByteArray database = QFile::encodeName(locations.working_db());
    // Opened for writing and closed at once: nothing is written, the file stays as it is.
    const int db_fd = ::open(database.constData(), O_WRONLY | O_CLOEXEC);
    if (db_fd < 0) {
        return !refused(errno);
    }
    ::close(db_fd);
    return true;
}

QString provision_working_db(const Locations& locations, DigestPrefetch* ahead,
                             JsonFileWriter* writer, bool* read_only) {
    const QString target = locations.working_db();
    const bool writable = data_folder_writable(locations);
    if (read_only != nullptr) {
        *read_only = !writable;
    }
    if (!QFileInfo::exists(target)) {
        if (!writable && locations.data_beside_program()) {
            throw std::runtime_error(
                QCoreApplication::translate(
                    "Files",
                    "The data folder %1 cannot be written to (a read-only medium, or a folder "
                    "you may not change), and it holds no working database yet. Copy the "
                    "program's folder to a place you can write to, such as your home folder, "
                    "and start it from there.")
                    .arg(locations.data_root())
                    .toStdString());
        }
        if (!writable) {
            // The user's own data folder: copying an installed program would not help.
            throw std::runtime_error(
                QCoreApplication::translate(
                    "Files",
                    "The data folder %1 cannot be written to, and it holds no working database "
                    "yet. Make that folder writable, or set XDG_DATA_HOME to a folder you can "
                    "write to, and start again.")
                    .arg(locations.data_root())
                    .toStdString());
        }
        copy_default_edition(locations.bundled_db(), target);
    }
    check_working_db(target);
    // Nothing of the shipped editions could be kept: the working database is read as it is.
    if (!writable) {
        return target;
    }
    try {
        merge_bundled_databases(locations, target, ahead, writer);
    } catch (const std::exception& e) {
        const int code = engine_code(e);
        if (is_busy(code)) {
            throw_in_use(target);
        }
        if (code == SQLITE_FULL) {
            throw std::runtime_error(
                QCoreApplication::translate(
                    "Files",
                    "The disk is full: the shipped editions cannot be added to the working "
                    "database %1. Free some space and start again.")
                    .arg(target)
                    .toStdString());
        }
        throw;
    }
    return target;
}
