// The layer's small settings file: read leniently, written whole.
#include "keep/keepsettings.h"

#include <sys/stat.h>
#include <QFile>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <nlohmann/json.hpp>

#include "files/jsonfile.h"

namespace {

// A missing member and one of the wrong type both come back empty, so a number under "sync_folder"
// reads as no folder.
QString string_member(const nlohmann::ordered_json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return QString();
    }
    return QString::fromStdString(it->get_ref<const std::string&>());
}

}  // namespace

// Lowercase hex digits and hyphens only, 8 to 64 of them: with no slash or dot let through, the id
// plus ".json" stays a name inside the sync folder. An empty id fails too.
bool valid_installation_id(const QString& id) {
    static const QRegularExpression plain(QStringLiteral("^[0-9a-f-]{8,64}$"));
    return plain.match(id).hasMatch();
}

QString data_folder_identity(const QString& folder) {
    struct stat info {};
    // stat follows symbolic links, so a link to the folder gives the identity of the folder
    // itself.
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0) {
        return QString();
    }
    // Device 2049 and inode 131 give "2049:131".
    return QStringLiteral("%1:%2")
        .arg(static_cast<qulonglong>(info.st_dev))
        .arg(static_cast<qulonglong>(info.st_ino));
}

QString keep_settings_beside(const QString& settings_path) {
    return QFileInfo(settings_path).dir().filePath(QStringLiteral("keep.json"));
}

KeepSettings read_keep_settings(const QString& path) {
    const std::optional<nlohmann::ordered_json> value = read_json_file(path);
    if (!value || !value->is_object()) {
        return {};
    }
    KeepSettings settings;
    settings.sync_folder = string_member(*value, "sync_folder");
    settings.installation_id = string_member(*value, "installation_id");
    settings.data_folder = string_member(*value, "data_folder");
    // An id that could not name a file of ours is made again (by the state, which saves it).
    if (!valid_installation_id(settings.installation_id)) {
        settings.installation_id.clear();
    }
    return settings;
}

void write_keep_settings(const QString& path, const KeepSettings& settings) {
    // Built from nothing, so a member the file held beyond these three is dropped on writing.
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    root["sync_folder"] = settings.sync_folder.toStdString();
    root["installation_id"] = settings.installation_id.toStdString();
    // Left out when unknown; string_member reads the missing member back as the same empty string.
    if (!settings.data_folder.isEmpty()) {
        root["data_folder"] = settings.data_folder.toStdString();
    }
    write_json_file(path, root);
}
