// The layer's own small settings file beside settings.json: the sync folder and this
// installation's random id, written only once a sync folder is chosen.
#pragma once

#include <QString>

struct KeepSettings {
    QString sync_folder;      // empty: none
    QString installation_id;  // names this installation's file in the sync folder
};

// The file beside the settings file ("keep.json" in its folder).
QString keep_settings_beside(const QString& settings_path);
// A missing, unreadable or foreign file gives empty settings; never throws.
KeepSettings read_keep_settings(const QString& path);
// Whole or nothing; throws std::runtime_error naming the file and the reason.
void write_keep_settings(const QString& path, const KeepSettings& settings);
