// The layer's own small settings file beside settings.json: the sync folder and this
// installation's random id, written only once a sync folder is chosen.
#pragma once

#include <QString>

struct KeepSettings {
    QString sync_folder;      // empty: none
    QString installation_id;  // names this installation's file in the sync folder
    // The data folder the id was made in, as "device:inode": a copy of the folder carries
    // keep.json along, and must not write under the same name as the original.
    QString data_folder;
};

// Whether id could name a file of ours.
bool valid_installation_id(const QString& id);
// The data folder's identity as data_folder records it ("device:inode"); empty when unknown.
QString data_folder_identity(const QString& folder);

// The file beside the settings file ("keep.json" in its folder).
QString keep_settings_beside(const QString& settings_path);
// A missing, unreadable or foreign file gives empty settings; never throws.
KeepSettings read_keep_settings(const QString& path);
// Whole or nothing; throws std::runtime_error naming the file and the reason.
void write_keep_settings(const QString& path, const KeepSettings& settings);
