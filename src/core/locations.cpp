// Where the program's files live, all derived from the application directory.
#include "locations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "bundlesync.h"
#include "provision.h"

namespace fs = std::filesystem;

namespace {

// Byte order of UTF-8 is code point order.
bool path_less(const QString& a, const QString& b) {
    // QString's own comparison goes by UTF-16 units, which puts a character beyond U+FFFF, stored
    // as surrogates from U+D800 on, before one at U+FF21. The UTF-8 bytes put it after.
    return a.toUtf8() < b.toUtf8();
}

}  // namespace

Locations::Locations(QString app_root) : root_(std::move(app_root)) {}

// Symbolic links are resolved first, so a start through a link elsewhere still finds the folder of
// the real executable. The canonical path is empty when the file can't be found; then Qt's own
// application folder serves.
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

// Creates the folder on each call if need be, so the paths built on it below can be written to at
// once. Those callers throw too when this does.
QString Locations::data_root() const {
    const QString path = QDir(root_).filePath(QStringLiteral("data"));
    std::error_code ec;
    const fs::path native = QFile::encodeName(path).toStdString();
    fs::create_directories(native, ec);
    // Catches a path that exists but is no directory. The second !ec keeps the error of a failed
    // is_directory itself from being replaced by not_a_directory.
    if (!ec && !fs::is_directory(native, ec) && !ec) {
        ec = std::make_error_code(std::errc::not_a_directory);
    }
    if (ec) {
        throw std::runtime_error(QStringLiteral("Cannot create the data directory %1: %2")
                                     .arg(path, QString::fromStdString(ec.message()))
                                     .toStdString());
    }
    return path;
}

QString Locations::bundled_db() const {
    return QDir(resource_root()).filePath(QStringLiteral("DOVI_Re.db"));
}

QStringList Locations::bundled_databases() const {
    const QDir dir(resource_root());
    QStringList paths;
    // Left unsorted here, as the sort below sets the order. The match is case-sensitive, so "X.DB"
    // isn't taken.
    const QStringList names =
        dir.entryList({QStringLiteral("*.db")}, QDir::Files | QDir::CaseSensitive, QDir::NoSort);
    for (const QString& name : names) {
        paths << dir.filePath(name);
    }
    std::sort(paths.begin(), paths.end(), path_less);
    return paths;
}

// The default edition is copied only when bible.db doesn't exist, so an existing database is never
// replaced by it. The merge runs on every call, after the copy, because it works on the target
// file.
QString Locations::working_db(DigestPrefetch* ahead) const {
    const QString target = QDir(data_root()).filePath(QStringLiteral("bible.db"));
    if (!QFileInfo::exists(target)) {
        copy_default_edition(bundled_db(), target);
    }
    merge_bundled_databases(*this, target, ahead);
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
