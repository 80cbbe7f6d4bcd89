// The window's part in the reader's own layer: the note editor, the notes list, the keys,
// and the panes shown again when the layer changes behind them.
#include <QAction>
#include <QMetaObject>
#include <QPointer>

#include "dialogs/noteeditor.h"
#include "dialogs/notesdialog.h"
#include "look/uiutil.h"
#include "reading/state.h"
#include "window/mainwindow.h"
#include "window/readerpane.h"

QKeySequence MainWindow::notes_key() {
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N);
}

void MainWindow::_wire_keep() {
    for (ReaderPane* pane : _panes) {
        connect(pane, &ReaderPane::note_requested, this, &MainWindow::open_note_editor);
        connect(pane, &ReaderPane::keep_changed, this, &MainWindow::refresh_all);
        connect(pane, &ReaderPane::notes_list_requested, this, &MainWindow::open_notes);
    }
    const auto add = [this](const QKeySequence& key, auto&& slot) {
        auto* action = new QAction(this);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
    };
    add(ReaderPane::note_key(), [this] {
        ReaderPane* pane = _panes[_state.active_pane() < 1 ? 0 : 1];
        pane->open_note(pane->key_verse());
    });
    for (int colour = 0; colour <= HIGHLIGHT_COLOURS; ++colour) {
        add(ReaderPane::highlight_key(colour), [this, colour] {
            ReaderPane* pane = _panes[_state.active_pane() < 1 ? 0 : 1];
            pane->highlight(pane->key_verses(), colour);
        });
    }
    add(notes_key(), [this] { open_notes(); });

    // A merge from the sync folder, or its trouble, may be told from the watcher's own
    // turn of the loop: both are acted on in a turn of their own.
    // The state may outlive the window: a call after the window is gone does nothing.
    const QPointer<MainWindow> self(this);
    _state.on_keep_changed([self] {
        if (!self.isNull()) {
            QMetaObject::invokeMethod(
                self.data(), [self] { self->refresh_all(); }, Qt::QueuedConnection);
        }
    });
    _state.on_keep_problem([self](const QString& message) {
        if (!self.isNull()) {
            QMetaObject::invokeMethod(
                self.data(),
                [self, message] { ui::notice(self.data(), tr("Notes and highlights"), message); },
                Qt::QueuedConnection);
        }
    });
}

QString MainWindow::_verse_name(int conical, int chapter, int verse) const {
    const QString edition = _state.pane(_state.active_pane() < 1 ? 0 : 1).edition_id;
    QString book;
    for (const Book& each : _state.books(edition)) {
        if (each.conical == conical) {
            book = each.long_name;
        }
    }
    if (book.isEmpty()) {
        book = tr("Book %1").arg(conical);
    }
    return QStringLiteral("%1 %2:%3").arg(book, QString::number(chapter), QString::number(verse));
}

NoteEditor* MainWindow::note_editor() const {
    return _note_editor.data();
}

void MainWindow::open_note_editor(int pane_index, int verse) {
    const PaneState& pane = _state.pane(pane_index);
    open_note(pane.conical, pane.chapter, verse);
}

void MainWindow::open_note(int conical, int chapter, int verse) {
    ui::guarded(this, [&] {
        if (_note_editor.isNull()) {
            _note_editor = new NoteEditor(_state, this);
            connect(_note_editor, &NoteEditor::saved, this, &MainWindow::refresh_all);
        }
        _note_editor->open_verse(conical, chapter, verse, _verse_name(conical, chapter, verse));
    });
}

NotesDialog* MainWindow::make_notes_dialog() {
    auto* dialog = new NotesDialog(_state, this);
    connect(dialog, &NotesDialog::note_opened, this, [this](int conical, int chapter, int verse) {
        navigate([=](AppState& s) { s.go_to_verse(conical, chapter, verse); });
        open_note(conical, chapter, verse);
    });
    return dialog;
}

void MainWindow::open_notes() {
    ui::guarded(this, [&] {
        // What the editor holds is in the list too.
        if (!_note_editor.isNull()) {
            _note_editor->save();
        }
        auto* dialog = make_notes_dialog();
        dialog->exec();
        dialog->deleteLater();
    });
}

void MainWindow::_save_note() {
    if (!_note_editor.isNull() && !_note_editor->save()) {
        // Said in words; the text stays in the editor, which closes with the window.
        ui::critical(this, tr("Note"),
                     tr("The note could not be saved. Its text: %1").arg(_note_editor->text()));
    }
}
