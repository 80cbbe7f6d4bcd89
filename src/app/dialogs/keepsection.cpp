// The settings' group for notes and highlights: the export file, importing, notes as text
// and the sync folder.
#include "dialogs/keepsection.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <exception>

#include "files/jsonfile.h"
#include "look/uiutil.h"
#include "reading/state.h"

namespace {

// Turns five buttons into calls on one AppState and shows each outcome in a status label. The
// handlers that need a file or folder ask for it and stop on an empty answer; the state is then
// called inside a try, and either the result or the exception's text is written. The folder label
// and the stop button follow the state: _show_folder reads the folder back at construction and
// after each attempt to change it.
QString message_of(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

}  // namespace

// The buttons and labels are made without a parent; adding them to the grid, which is installed on
// this group, gives them an owner. _show_folder runs last because it writes to _folder and _stop.
KeepSection::KeepSection(AppState& app_state, QWidget* parent)
    : QGroupBox(tr("Notes and highlights"), parent), _state(app_state) {
    setObjectName(QStringLiteral("keepSettings"));
    auto* grid = new QGridLayout(this);
    const auto button = [this](const QString& text, const char* name, const QString& about) {
        auto* made = new QPushButton(text);
        made->setObjectName(QLatin1String(name));
        made->setAccessibleDescription(about);
        // A push button in a dialog is auto-default unless told otherwise, so Enter in another
        // field could press it and open a file chooser.
        made->setAutoDefault(false);
        return made;
    };
    auto* export_button = button(tr("Export My Notes…"), "exportNotesButton",
                                 tr("Write bookmarks, labels, notes and highlights to one file"));
    auto* import_button = button(tr("Import…"), "importNotesButton",
                                 tr("Merge notes, highlights, labels and bookmarks from a file"));
    auto* text_button = button(tr("Notes as Text…"), "notesTextButton",
                               tr("Write every note with its verse as plain text, or as "
                                  "Markdown when the name ends in .md"));
    auto* folder_button =
        button(tr("Sync Folder…"), "syncFolderButton",
               tr("A folder that a file-sync service keeps the same on your computers"));
    _stop = button(tr("Stop Syncing"), "stopSyncButton", tr("Use no sync folder"));
    _folder = new QLabel;
    _folder->setObjectName(QStringLiteral("syncFolderLabel"));
    _folder->setTextFormat(Qt::PlainText);
    _folder->setWordWrap(true);
    // Ignored takes the text's width out of the layout's reckoning: a long path wraps in the room
    // its column has instead of widening the group.
    _folder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _status = new QLabel;
    _status->setObjectName(QStringLiteral("keepStatus"));
    _status->setTextFormat(Qt::PlainText);
    _status->setWordWrap(true);
    _status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grid->addWidget(export_button, 0, 0);
    grid->addWidget(import_button, 0, 1);
    grid->addWidget(text_button, 0, 2);
    grid->addWidget(folder_button, 1, 0);
    grid->addWidget(_stop, 1, 1);
    grid->addWidget(_folder, 1, 2);
    grid->addWidget(_status, 2, 0, 1, 3);

    connect(export_button, &QPushButton::clicked, this, &KeepSection::export_notes);
    connect(import_button, &QPushButton::clicked, this, &KeepSection::import_notes);
    connect(text_button, &QPushButton::clicked, this, &KeepSection::notes_as_text);
    connect(folder_button, &QPushButton::clicked, this, &KeepSection::choose_sync_folder);
    connect(_stop, &QPushButton::clicked, this, &KeepSection::stop_syncing);
    _show_folder();
}

void KeepSection::export_notes() {
    // A name typed without an ending takes .json, so that importing finds the file.
    const QString path =
        ui::with_default_suffix(ui::save_file_name(this, tr("Export my notes"),
                                                   tr("Vira Vedad notes (*.json);;All files (*)"),
                                                   QString(), QStringLiteral("json")),
                                QStringLiteral("json"));
    if (path.isEmpty()) {
        return;
    }
    try {
        // The success text follows the call in the same try: a throw skips it, so the line tells
        // one outcome or the other.
        _state.export_keep(path);
        _status->setText(tr("Exported to %1.").arg(QDir::toNativeSeparators(path)));
    } catch (const std::exception& e) {
        _status->setText(tr("Not exported: %1").arg(message_of(e)));
    }
}

void KeepSection::import_notes() {
    const QString path = ui::open_file_name(this, tr("Import notes"),
                                            tr("Vira Vedad notes (*.json);;All files (*)"));
    if (path.isEmpty()) {
        return;
    }
    // Declared outside the try because the counts are read after it; a failed import returns
    // before that and emits nothing.
    KeepImportReport report;
    try {
        report = _state.import_keep(path);
    } catch (const std::exception& e) {
        _status->setText(tr("Nothing imported: %1").arg(message_of(e)));
        return;
    }
    QString told = tr("Imported: %1 added, %2 changed, %3 removed.")
                       .arg(QString::number(report.added), QString::number(report.changed),
                            QString::number(report.removed));
    // The second sentence appears only when something was left out: with 2 skipped, "2 items were
    // not valid and were skipped." follows the three counts.
    if (report.skipped > 0) {
        told +=
            QLatin1Char(' ') +
            tr("%1 items were not valid and were skipped.").arg(QString::number(report.skipped));
    }
    _status->setText(told);
    // The import is done and told by now. Emitting outside the try keeps an exception from a
    // connected slot from being reported as "Nothing imported".
    ui::guarded(this, [&] { Q_EMIT layer_changed(); });
}

void KeepSection::notes_as_text() {
    // Plain text unless the Markdown kind was chosen or the name ends in .md.
    const QString path = ui::with_default_suffix(
        ui::save_file_name(this, tr("Notes as text"),
                           tr("Plain text (*.txt);;Markdown (*.md);;All files (*)"), QString(),
                           QStringLiteral("txt")),
        QStringLiteral("txt"));
    if (path.isEmpty()) {
        return;
    }
    // The name's last ending decides, in upper or lower case: "Psalms.MD" gives Markdown,
    // "notes.md.txt" gives plain text.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool markdown = suffix == QLatin1String("md") || suffix == QLatin1String("markdown");
    try {
        // Maps the active pane to one of two: 0 or less gives pane 0, 1 or more gives pane 1.
        const PaneState& pane = _state.pane(_state.active_pane() < 1 ? 0 : 1);
        // The text is complete before the file is touched, so a failure while building it leaves
        // an existing file as it was.
        const QString text = _state.notes_as_text(pane.edition_id, markdown);
        // Written whole or not at all, as every file the program writes.
        write_json_text(path, text.toStdString());
        _status->setText(
            markdown ? tr("Notes written as Markdown to %1.").arg(QDir::toNativeSeparators(path))
                     : tr("Notes written as text to %1.").arg(QDir::toNativeSeparators(path)));
    } catch (const std::exception& e) {
        _status->setText(tr("Not written: %1").arg(message_of(e)));
    }
}

void KeepSection::choose_sync_folder() {
    const QString folder = ui::folder_name(this, tr("Sync folder"));
    if (folder.isEmpty()) {
        return;
    }
    try {
        _state.set_sync_folder(folder);
        _status->setText(
            tr("Notes are kept in step through %1.").arg(QDir::toNativeSeparators(folder)));
    } catch (const std::exception& e) {
        _status->setText(tr("Sync folder not set: %1").arg(message_of(e)));
    }
    // Reached after a refusal too. Reading the folder back shows what the state holds, not what
    // was picked.
    _show_folder();
    ui::guarded(this, [&] { Q_EMIT layer_changed(); });
}

void KeepSection::stop_syncing() {
    try {
        _state.set_sync_folder(QString());
        _status->setText(tr("No sync folder: the notes stay on this computer."));
    } catch (const std::exception& e) {
        _status->setText(tr("Sync folder not cleared: %1").arg(message_of(e)));
    }
    _show_folder();
}

void KeepSection::_show_folder() {
    // Filled inside the guarded call: if the read fails it stays empty, and the label and button
    // then look as they do with no folder.
    QString folder;
    ui::guarded(this, [&] { folder = _state.sync_folder(); });
    _folder->setText(folder.isEmpty()
                         ? tr("No sync folder")
                         : tr("Sync folder: %1").arg(QDir::toNativeSeparators(folder)));
    _stop->setEnabled(!folder.isEmpty());
}
