// The reader's own layer behind AppState: notes, highlights, labels, the export file and the
// sync folder.
#include <QCoreApplication>
#include <QFileInfo>
#include <stdexcept>
#include <utility>

#include "keep/keepfile.h"
#include "keep/keepsettings.h"
#include "keep/keepsync.h"
#include "reading/state.h"
#include "reading/storewrite.h"
#include "store/keepstore.h"
#include "store/repo.h"

namespace {

template <class F>
void write_keep(bool read_only, F&& change) {
    write_store(read_only, QT_TRANSLATE_NOOP("State", "The change cannot be saved: %1"),
                std::forward<F>(change));
}

}  // namespace

QHash<int, QString> AppState::chapter_notes(int pane_index) const {
    const PaneState& pane = _panes[pane_index];
    return keepstore::chapter_notes(repo->connection(), pane.conical, pane.chapter);
}

QHash<int, int> AppState::chapter_highlights(int pane_index) const {
    const PaneState& pane = _panes[pane_index];
    return keepstore::chapter_highlights(repo->connection(), pane.conical, pane.chapter);
}

QString AppState::note(int conical, int chapter, int verse) const {
    return keepstore::note(repo->connection(), conical, chapter, verse);
}

void AppState::set_note(int conical, int chapter, int verse, const QString& text) {
    write_keep(_read_only,
               [&] { keepstore::set_note(repo->connection(), conical, chapter, verse, text); });
    _keep_touched();
}

void AppState::set_highlight(int conical, int chapter, int verse, int colour) {
    write_keep(_read_only, [&] {
        keepstore::set_highlight(repo->connection(), conical, chapter, verse, colour);
    });
    _keep_touched();
}

QList<VerseNote> AppState::notes() const {
    return keepstore::notes(repo->connection());
}

QList<Label> AppState::labels() const {
    return keepstore::labels(repo->connection());
}

QString AppState::add_label(const QString& name) {
    QString id;
    write_keep(_read_only, [&] { id = keepstore::add_label(repo->connection(), name); });
    _keep_touched();
    return id;
}

void AppState::rename_label(const QString& id, const QString& name) {
    write_keep(_read_only, [&] { keepstore::rename_label(repo->connection(), id, name); });
    _keep_touched();
}

void AppState::remove_label(const QString& id) {
    write_keep(_read_only, [&] { keepstore::remove_label(repo->connection(), id); });
    _keep_touched();
}

QStringList AppState::bookmark_labels(qint64 bookmark_id) const {
    return keepstore::bookmark_labels(repo->connection(), bookmark_id);
}

void AppState::set_bookmark_label(qint64 bookmark_id, const QString& label_id, bool on) {
    write_keep(_read_only, [&] {
        keepstore::set_bookmark_label(repo->connection(), bookmark_id, label_id, on);
    });
    _keep_touched();
}

void AppState::export_keep(const QString& path) const {
    export_keep_file(*repo, path);
}

KeepImportReport AppState::import_keep(const QString& path) {
    KeepImportReport report;
    write_keep(_read_only, [&] {
        const KeepItems items = read_keep_file(*repo, path);
        // This installation is named by its file in the sync folder, when it has one.
        const QString id = read_keep_settings(keep_settings_beside(_settings_path)).installation_id;
        const QString local = id.isEmpty() ? QCoreApplication::translate("State", "this computer")
                                           : id + QStringLiteral(".json");
        report = merge_keep(*repo, items, KeepSource{QFileInfo(path).fileName(), local});
    });
    if (report.added + report.changed + report.removed > 0) {
        _keep_touched();
    }
    return report;
}

QString AppState::notes_as_text(const QString& edition_id, bool markdown) const {
    return keep_notes_text(*repo, edition_id, markdown);
}

QString AppState::sync_folder() const {
    if (!_sync_folder) {
        _sync_folder = read_keep_settings(keep_settings_beside(_settings_path)).sync_folder;
    }
    return *_sync_folder;
}

void AppState::set_sync_folder(const QString& folder) {
    if (folder == sync_folder()) {
        return;
    }
    const QString path = keep_settings_beside(_settings_path);
    KeepSettings settings = read_keep_settings(path);
    settings.sync_folder = folder;
    if (settings.installation_id.isEmpty()) {
        settings.installation_id = keepstore::new_id();
        settings.data_folder = data_folder_identity(QFileInfo(_settings_path).absolutePath());
    }
    if (!_read_only) {
        write_keep_settings(path, settings);
    }
    _sync_folder = folder;
    _keep_sync.reset();
    _start_sync(settings.sync_folder, settings.installation_id);
}

void AppState::on_keep_changed(std::function<void()> callback) {
    _keep_changed = std::move(callback);
}

void AppState::on_keep_problem(std::function<void(const QString&)> callback) {
    _keep_problem = std::move(callback);
}

void AppState::_keep_touched() {
    if (_keep_sync) {
        _keep_sync->local_change();
    }
}

void AppState::_start_sync() {
    const QString path = keep_settings_beside(_settings_path);
    KeepSettings settings = read_keep_settings(path);
    _sync_folder = settings.sync_folder;
    if (settings.sync_folder.isEmpty() || _read_only) {
        // A data folder that cannot be written keeps what its keep.json says: a new id
        // not saved would name a new file in the folder at every start.
        _start_sync(settings.sync_folder, settings.installation_id);
        return;
    }
    // The id must name this data folder alone: one that is not valid (cleared when read) is
    // made again, and so is one that came along with a copy of the folder, whose files then
    // start from what the copy had in common with the original.
    const QString here = data_folder_identity(QFileInfo(_settings_path).absolutePath());
    bool save = false;
    if (settings.installation_id.isEmpty()) {
        settings.installation_id = keepstore::new_id();
        settings.data_folder = here;
        save = true;
    } else if (settings.data_folder.isEmpty() && !here.isEmpty()) {
        settings.data_folder = here;
        save = true;
    } else if (!here.isEmpty() && settings.data_folder != here) {
        const QString original = settings.installation_id + QStringLiteral(".json");
        settings.installation_id = keepstore::new_id();
        settings.data_folder = here;
        save = true;
        try {
            keepstore::note_bases_from_now(repo->connection(), original);
        } catch (const std::exception&) {
            // Without them the copies' differing notes are kept both, never lost.
        }
    }
    if (save) {
        try {
            write_keep_settings(path, settings);
        } catch (const std::exception& e) {
            // Synced all the same under the new id for this run; told in words.
            if (_keep_problem) {
                _keep_problem(QString::fromStdString(e.what()));
            }
        }
    }
    _start_sync(settings.sync_folder, settings.installation_id);
}

void AppState::_start_sync(const QString& folder, const QString& installation_id) {
    if (folder.isEmpty() || installation_id.isEmpty()) {
        return;
    }
    // The callbacks are looked up when called: the window sets them after the state is made.
    _keep_sync = std::make_unique<KeepSync>(
        *repo, folder, installation_id,
        [this] {
            if (_keep_changed) {
                _keep_changed();
            }
        },
        [this](const QString& message) {
            if (_keep_problem) {
                _keep_problem(message);
            }
        });
}
