#pragma once
// The settings' part for the reader's own layer: export, import, notes as text, sync folder.

#include <QGroupBox>

class AppState;
class QLabel;
class QPushButton;

// "Notes and highlights": writes the export file, merges one, writes the notes as plain
// text or Markdown (by the file name's suffix), and chooses or clears the sync folder. Each
// outcome, and each failure, is told in its status line. Its parts are named
// "exportNotesButton", "importNotesButton", "notesTextButton", "syncFolderButton",
// "stopSyncButton", "syncFolderLabel" and "keepStatus".
class KeepSection : public QGroupBox {
    Q_OBJECT
public:
    KeepSection(AppState& app_state, QWidget* parent = nullptr);

    void export_notes();
    void import_notes();
    void notes_as_text();
    void choose_sync_folder();
    void stop_syncing();

Q_SIGNALS:
    // An import or a new sync folder changed what the panes show.
    void layer_changed();

private:
    void _show_folder();

    AppState& _state;
    QLabel* _folder = nullptr;
    QPushButton* _stop = nullptr;
    QLabel* _status = nullptr;
};
