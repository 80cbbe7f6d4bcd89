// The note editor: loading a verse's note, storing it as it is typed and when it closes.
#include "dialogs/noteeditor.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "look/uiutil.h"
#include "reading/state.h"

namespace {

// How long the typing pauses before the note is stored.
constexpr int SAVE_PAUSE_MS = 700;
// The longest steady typing goes unstored: a crash or a power cut loses at most this much.
constexpr int SAVE_AT_LEAST_MS = 3000;

}  // namespace

NoteEditor::NoteEditor(AppState& app_state, QWidget* parent) : QDialog(parent), _state(app_state) {
    setObjectName(QStringLiteral("noteEditor"));
    setModal(false);
    resize(420, 280);
    auto* layout = new QVBoxLayout(this);
    _text = new QPlainTextEdit;
    _text->setObjectName(QStringLiteral("noteText"));
    _text->setAccessibleName(tr("Note"));
    _text->setAccessibleDescription(
        tr("The note of the verse; it is kept as you type, and an empty note is removed"));
    _text->setTabChangesFocus(true);
    layout->addWidget(_text, 1);
    _status = new QLabel;
    _status->setObjectName(QStringLiteral("noteStatus"));
    _status->setTextFormat(Qt::PlainText);
    _status->setWordWrap(true);
    layout->addWidget(_status);

    _pause = new QTimer(this);
    _pause->setObjectName(QStringLiteral("noteSavePause"));
    _pause->setSingleShot(true);
    _pause->setInterval(SAVE_PAUSE_MS);
    connect(_pause, &QTimer::timeout, this, [this] { save(); });
    // Started by the first change after a store and not by the ones after it.
    _longest = new QTimer(this);
    _longest->setObjectName(QStringLiteral("noteSaveLongest"));
    _longest->setSingleShot(true);
    _longest->setInterval(SAVE_AT_LEAST_MS);
    connect(_longest, &QTimer::timeout, this, [this] { save(); });
    connect(_text, &QPlainTextEdit::textChanged, this, [this] {
        _status->clear();
        _pause->start();
        if (!_longest->isActive()) {
            _longest->start();
        }
    });
}

// An editor taken down with its window stores what it holds; the window may be half gone
// by then, so it is not told.
NoteEditor::~NoteEditor() {
    blockSignals(true);
    save();
}

QString NoteEditor::text() const {
    return _text->toPlainText();
}

void NoteEditor::open_verse(int conical, int chapter, int verse, const QString& reference) {
    if (_verse != 0 && !save()) {
        // The note shown stays until it is stored: another would take its place unsaved.
        show();
        raise();
        return;
    }
    QString stored;
    if (!ui::guarded(this, [&] { stored = _state.note(conical, chapter, verse); })) {
        return;
    }
    _conical = conical;
    _chapter = chapter;
    _verse = verse;
    _stored = stored;
    setWindowTitle(tr("Note: %1").arg(reference));
    {
        const QSignalBlocker quiet(_text);
        _text->setPlainText(stored);
    }
    _pause->stop();
    _longest->stop();
    _status->clear();
    _text->moveCursor(QTextCursor::End);
    show();
    raise();
    activateWindow();
    _text->setFocus(Qt::OtherFocusReason);
}

bool NoteEditor::save() {
    _pause->stop();
    _longest->stop();
    if (_verse == 0) {
        return true;
    }
    // Blank lines alone are no note.
    QString typed = _text->toPlainText();
    if (typed.trimmed().isEmpty()) {
        typed.clear();
    }
    if (typed == _stored) {
        return true;
    }
    try {
        _state.set_note(_conical, _chapter, _verse, typed);
    } catch (const std::exception& e) {
        _status->setText(tr("Not saved: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    _stored = typed;
    _status->setText(typed.isEmpty() ? tr("Note removed.") : tr("Saved."));
    Q_EMIT saved();
    return true;
}

void NoteEditor::done(int result) {
    if (!save()) {
        return;
    }
    QDialog::done(result);
}

void NoteEditor::closeEvent(QCloseEvent* event) {
    if (!save()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
