// Where the program's files live, all derived from the application directory.
#include "files/locations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Byte order of UTF-8 is code point order.
bool path_less(const QString& a, const QString& b) {
    return a.toUtf8() < b.toUtf8();
}

// The folder that refused a new directory: the deepest one of path's parents that exists.
QString nearest_existing_folder(const QString& path) {
    QString folder = QFileInfo(path).absolutePath();
    while (!QFileInfo::exists(folder) && !QDir(folder).isRoot()) {
        folder = QFileInfo(folder).absolutePath();
    }
    return folder;
}

}  // namespace

QString system_resource_root() {
#ifdef VIRAVEDAD_SYSTEM_RESOURCE_DIR
    return QStringLiteral(VIRAVEDAD_SYSTEM_RESOURCE_DIR);
#else
    return {};
#endif
}

Locations::Locations(QString app_root) : root_(std::move(app_root)) {}

Locations::Locations(QString app_root, QString resource_root, QString data_root)
    : root_(std::move(app_root)),
      resource_root_(std::move(resource_root)),
      data_root_(std::move(data_root)) {}

Locations Locations::from_executable() {
    QString app_root;
    // The folder as the system names it, byte for byte: a name that is not valid UTF-8 has
    // no QString that names it back, and guessing would put the data somewhere else.
    std::error_code ec;
    const fs::path executable = fs::canonical("/proc/self/exe", ec);
    if (!ec) {
        const QByteArray bytes = QByteArray::fromStdString(executable.parent_path().string());
        app_root = QFile::decodeName(bytes);
        if (QFile::encodeName(app_root) != bytes) {
            throw std::runtime_error(
                QCoreApplication::translate(
                    "Files",
                    "Cannot run from the folder %1: its name is not valid UTF-8. "
                    "Move the program to a folder with a plain name.")
                    .arg(app_root)
                    .toStdString());
        }
    } else {
        const QString resolved =
            QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
        app_root = resolved.isEmpty() ? QCoreApplication::applicationDirPath()
                                      : QFileInfo(resolved).absolutePath();
    }
    const QString installed_resources = system_resource_root();
    if (installed_resources.isEmpty()) {
        return Locations(app_root);
    }
    // Named here rather than by the toolkit, which takes a relative XDG_DATA_HOME as it is
    // and an unset HOME for the root folder.
    const std::optional<QString> user_data =
        user_data_folder(qgetenv("XDG_DATA_HOME"), qgetenv("HOME"));
    if (!user_data) {
        throw std::runtime_error(
            QCoreApplication::translate(
                "Files",
                "Cannot find your home folder: HOME is not set to an absolute path. Set it "
                "(or XDG_DATA_HOME) to your home folder and start again.")
                .toStdString());
    }
    return Locations(app_root, installed_resources,
                     QDir(*user_data).filePath(QStringLiteral("viravedad")));
}

std::optional<QString> user_data_folder(const QByteArray& xdg_data_home, const QByteArray& home) {
    // The XDG rules: a relative value is invalid and is ignored, like an empty one.
    const QString data_home = QFile::decodeName(xdg_data_home);
    if (QDir::isAbsolutePath(data_home)) {
        return QDir::cleanPath(data_home);
    }
    const QString home_folder = QFile::decodeName(home);
    if (QDir::isAbsolutePath(home_folder)) {
        return QDir::cleanPath(home_folder + QStringLiteral("/.local/share"));
    }
    return std::nullopt;
}

QString Locations::app_root() const {
    return root_;
}

QString Locations::resource_root() const {
    if (!resource_root_.isEmpty()) {
        return resource_root_;
    }
    return QDir(root_).filePath(QStringLiteral("resources"));
}

QString Locations::data_root() const {
    const QString path =
        data_root_.isEmpty() ? QDir(root_).filePath(QStringLiteral("data")) : data_root_;
    std::error_code ec;
    const fs::path native = QFile::encodeName(path).toStdString();
    fs::create_directories(native, ec);
    if (!ec && !fs::is_directory(native, ec) && !ec) {
        ec = std::make_error_code(std::errc::not_a_directory);
    }
    const bool unwritable = ec == std::errc::permission_denied ||
                            ec == std::errc::read_only_file_system ||
                            ec == std::errc::operation_not_permitted;
    if (unwritable && data_root_.isEmpty()) {
        // The portable folder on a read-only medium, or one the reader may not write to.
        throw std::runtime_error(
            QCoreApplication::translate(
                "Files",
                "Cannot create the data folder %1: the program's folder cannot be written to "
                "(a read-only medium, or a folder you may not change). Copy the program's "
                "folder to a place you can write to, such as your home folder, and start it "
                "from there.")
                .arg(path)
                .toStdString());
    }
    if (unwritable) {
        // The user's own data folder: the program's folder is not the user's to change, so
        // the advice is about the folder that refused.
        throw std::runtime_error(
            QCoreApplication::translate(
                "Files",
                "Cannot create the data folder %1: %2 cannot be written to. Vira Vedad keeps "
                "your editions, bookmarks and settings there: make that folder writable, or "
                "set XDG_DATA_HOME to a folder you can write to, and start again.")
                .arg(path, nearest_existing_folder(path))
                .toStdString());
    }
    if (ec) {
        throw std::runtime_error(
            QCoreApplication::translate("Files", "Cannot create the data directory %1: %2")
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
    const QStringList names =
        dir.entryList({QStringLiteral("*.db")}, QDir::Files | QDir::CaseSensitive, QDir::NoSort);
    for (const QString& name : names) {
        paths << dir.filePath(name);
    }
    std::sort(paths.begin(), paths.end(), path_less);
    return paths;
}

QString Locations::working_db() const {
    return QDir(data_root()).filePath(QStringLiteral("bible.db"));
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
