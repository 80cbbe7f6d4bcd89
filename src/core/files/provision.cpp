// Puts a copy of the default edition database in place as the working database.
#include "files/provision.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <QCoreApplication>

#include <QFile>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "files/atomicfile.h"

namespace fs = std::filesystem;

namespace {

fs::path fs_path(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

QString system_message(const std::error_code& ec) {
    return QString::fromStdString(ec.message());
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
