#pragma once

// Files for the in-process benchmarks of our code: where the shipped editions are, and
// installations in temporary directories built from them.

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

// The shipped files: $VIRAVEDAD_BENCH_RESOURCES (bench/run passes the build's
// bin/resources), else resources/ beside the executable.
inline QString resources_dir() {
    if (const char* dir = std::getenv("VIRAVEDAD_BENCH_RESOURCES"); dir != nullptr && *dir) {
        return QString::fromLocal8Bit(dir);
    }
    const auto exe = std::filesystem::read_symlink("/proc/self/exe");
    return QString::fromStdString((exe.parent_path() / "resources").string());
}

inline QStringList shipped_databases() {
    const QDir dir(resources_dir());
    QStringList paths;
    for (const QString& name : dir.entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name)) {
        paths << dir.filePath(name);
    }
    if (!paths.contains(dir.filePath(QStringLiteral("DOVI_Re.db")))) {
        throw std::runtime_error("No DOVI_Re.db in " + dir.path().toStdString());
    }
    return paths;
}

// A copy that is on disk before the measurement starts, so that no measured fsync has to
// write the pages of the copy.
inline void copy_synced(const QString& source, const QString& target) {
    namespace fs = std::filesystem;
    fs::copy_file(source.toStdString(), target.toStdString(), fs::copy_options::overwrite_existing);
    const int fd = ::open(target.toLocal8Bit().constData(), O_RDWR);
    if (fd < 0 || ::fsync(fd) != 0) {
        throw std::runtime_error("Cannot sync " + target.toStdString());
    }
    ::close(fd);
}

// An installation under root: resources/ with copies of the shipped edition databases
// (and, when with_files, the font and icon), no data/ yet.
inline QString make_app_dir(const QString& root, bool with_files = false) {
    const QString resources = QDir(root).filePath(QStringLiteral("resources"));
    QDir().mkpath(resources);
    for (const QString& path : shipped_databases()) {
        copy_synced(path, QDir(resources).filePath(QFileInfo(path).fileName()));
    }
    if (with_files) {
        for (const char* name : {"literata.ttf", "viravedad-icon.png"}) {
            const QString source = QDir(resources_dir()).filePath(QString::fromLatin1(name));
            if (QFileInfo::exists(source)) {
                copy_synced(source, QDir(resources).filePath(QString::fromLatin1(name)));
            }
        }
    }
    return root;
}

}  // namespace bench
