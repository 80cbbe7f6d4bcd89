// Puts the working database in place: the default edition copied when missing, checked,
// and the shipped editions synchronised into it.
#include "files/provision.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <QCoreApplication>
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

namespace fs = std::filesystem;

namespace {

fs::path fs_path(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

QString system_message(const std::error_code& ec) {
    return QString::fromStdString(ec.message());
}

// A working database that lost its tables (emptied, overwritten, not a database at all)
// would otherwise fail later with the engine's bare "no such table".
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
    QString problem;
    try {
        // Read-write, so that a hot journal left by a crash is rolled back as usual.
        SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE);
        if (!source_has_tables(db, "main", edition_layout::required_names())) {
            problem = QCoreApplication::translate("Files", "it has no edition tables");
        }
    } catch (const std::exception& e) {
        problem = QString::fromUtf8(e.what());
    }
    if (!problem.isEmpty()) {
        throw std::runtime_error(
            QCoreApplication::translate(
                "Files",
                "The working database %1 is damaged (%2). Move it aside, for "
                "example rename it to bible.db.old, and start again: the next start "
                "makes a new one from the shipped editions.")
                .arg(path, problem)
                .toStdString());
    }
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

QString provision_working_db(const Locations& locations, DigestPrefetch* ahead,
                             JsonFileWriter* writer) {
    const QString target = locations.working_db();
    if (!QFileInfo::exists(target)) {
        copy_default_edition(locations.bundled_db(), target);
    }
    check_working_db(target);
    merge_bundled_databases(locations, target, ahead, writer);
    return target;
}
