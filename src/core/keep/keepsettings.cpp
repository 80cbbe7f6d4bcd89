// The layer's small settings file: read leniently, written whole.
#include "keep/keepsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <nlohmann/json.hpp>

#include "files/jsonfile.h"

namespace {

QString string_member(const nlohmann::ordered_json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return QString();
    }
    return QString::fromStdString(it->get_ref<const std::string&>());
}

}  // namespace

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
    // An id that could not name a file of ours is made again.
    static const QRegularExpression plain(QStringLiteral("^[0-9a-f-]{8,64}$"));
    if (!plain.match(settings.installation_id).hasMatch()) {
        settings.installation_id.clear();
    }
    return settings;
}

void write_keep_settings(const QString& path, const KeepSettings& settings) {
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    root["sync_folder"] = settings.sync_folder.toStdString();
    root["installation_id"] = settings.installation_id.toStdString();
    write_json_file(path, root);
}
