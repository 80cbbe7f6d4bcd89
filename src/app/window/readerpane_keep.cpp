// The pane's part in the reader's own layer: the note and highlight commands of the text's
// menu and keys, and the verses they apply to.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QToolTip>
#include <algorithm>

#include "chapter/chapterkeep.h"
#include "chapter/chapterlinks.h"
#include "look/themes.h"
#include "look/uiutil.h"
#include "window/chaptertext.h"
#include "window/readerpane.h"

QKeySequence ReaderPane::note_key() {
    return QKeySequence(Qt::CTRL | Qt::Key_N);
}

QKeySequence ReaderPane::highlight_key(int colour) {
    return QKeySequence(Qt::ALT | static_cast<Qt::Key>(Qt::Key_0 + colour));
}

int ReaderPane::key_verse() const {
    const QTextCursor cursor = _browser->textCursor();
    // Over a selection, its first verse: the one the reader's eye starts at, as the
    // highlight keys start with it.
    if (cursor.hasSelection()) {
        const QList<int> selected = selected_verses(cursor);
        if (!selected.isEmpty()) {
            return selected.first();
        }
    }
    // A chapter just shown has its cursor at the start: the verse a jump led to is the one
    // meant, until the reader puts the cursor somewhere.
    if (cursor.position() == 0 && !cursor.hasSelection()) {
        if (const std::optional<int> marked = _state.marked_verse(index)) {
            if (block_of_verse(_browser->document(), *marked).isValid()) {
                return *marked;
            }
        }
    }
    // By the number links, not the paragraph: verses flowing in one paragraph each count.
    return verse_at(_browser->document(), cursor.position());
}

QList<int> ReaderPane::key_verses() const {
    const QList<int> selected = selected_verses(_browser->textCursor());
    if (!selected.isEmpty()) {
        return selected;
    }
    const int verse = key_verse();
    return verse == 0 ? QList<int>{} : QList<int>{verse};
}

void ReaderPane::open_note(int verse) {
    if (verse == 0) {
        return;
    }
    Q_EMIT activation_requested(index);
    Q_EMIT note_requested(index, verse);
}

void ReaderPane::highlight(const QList<int>& verses, int colour) {
    if (verses.isEmpty()) {
        return;
    }
    Q_EMIT activation_requested(index);
    ui::guarded(this, [&] {
        const PaneState& pane = _state.pane(index);
        for (const int verse : verses) {
            _state.set_highlight(pane.conical, pane.chapter, verse, colour);
        }
    });
    // Shown whatever part was stored before a failure.
    Q_EMIT keep_changed();
}

void ReaderPane::_add_keep_actions(QMenu* menu, int verse) {
    // The selection's verses when the menu was asked over one of them; else the verse under
    // the pointer.
    QList<int> verses = selected_verses(_browser->textCursor());
    if (!verses.contains(verse)) {
        verses = verse == 0 ? QList<int>{} : QList<int>{verse};
    }
    menu->addSeparator();
    QAction* note = menu->addAction(tr("Note…"));
    note->setObjectName(QStringLiteral("noteAction"));
    note->setShortcut(note_key());
    note->setEnabled(verse != 0);
    connect(note, &QAction::triggered, this, [this, verse] { open_note(verse); });

    QMenu* colours = menu->addMenu(tr("Highlight"));
    colours->setObjectName(QStringLiteral("highlightMenu"));
    colours->setEnabled(!verses.isEmpty());
    for (int colour = 1; colour <= HIGHLIGHT_COLOURS; ++colour) {
        QAction* action = colours->addAction(highlight_name(colour));
        action->setShortcut(highlight_key(colour));
        action->setData(colour);
        connect(action, &QAction::triggered, this,
                [this, verses, colour] { highlight(verses, colour); });
    }
    colours->addSeparator();
    QAction* none = colours->addAction(tr("No highlight"));
    none->setShortcut(highlight_key(0));
    none->setData(0);
    connect(none, &QAction::triggered, this, [this, verses] { highlight(verses, 0); });

    QAction* list = menu->addAction(tr("All Notes…"));
    list->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    connect(list, &QAction::triggered, this, &ReaderPane::notes_list_requested);
}

void ReaderPane::_open_note_link(const QUrl& url) {
    // "mine:{verse}", made by the chapter document itself.
    const QString whole = url.toString();
    bool ok = false;
    const int verse = QStringView(whole).mid(whole.indexOf(QLatin1Char(':')) + 1).toInt(&ok);
    if (ok) {
        open_note(verse);
    }
}

VerseLayer ReaderPane::_layer() const {
    return VerseLayer{_state.chapter_notes(index), _state.chapter_highlights(index)};
}

ReaderPane::CursorPlace ReaderPane::_cursor_place() const {
    const QTextCursor cursor = _browser->textCursor();
    if (cursor.position() == 0 && !cursor.hasSelection()) {
        return {};
    }
    // Each end as a verse and a place from its number: a paragraph may hold several verses,
    // and a poetry line none.
    const QTextDocument* document = _browser->document();
    const int anchor_verse = verse_at(document, cursor.anchor());
    const int verse = verse_at(document, cursor.position());
    if (anchor_verse == 0 || verse == 0) {
        return {};
    }
    return {anchor_verse, cursor.anchor() - verse_position(document, anchor_verse), verse,
            cursor.position() - verse_position(document, verse)};
}

void ReaderPane::_restore_cursor(const CursorPlace& place) {
    if (place.verse == 0 || place.anchor_verse == 0) {
        return;
    }
    const QTextDocument* document = _browser->document();
    const int anchor = verse_position(document, place.anchor_verse);
    const int at = verse_position(document, place.verse);
    if (anchor < 0 || at < 0) {
        return;
    }
    // A marker added or taken away moves the text of its verse by one place at most.
    const int end = document->characterCount() - 1;
    QTextCursor cursor(_browser->document());
    cursor.setPosition(std::clamp(anchor + place.anchor_offset, 0, end));
    cursor.setPosition(std::clamp(at + place.offset, 0, end), QTextCursor::KeepAnchor);
    _browser->setTextCursor(cursor);
}

bool ReaderPane::_show_note_tip(const QPoint& viewport_point, const QPoint& global_point) {
    const QString href = _browser->anchorAt(viewport_point);
    if (!is_link_of(href, MY_NOTE_SCHEME)) {
        return false;
    }
    const int verse = link_number(href, MY_NOTE_SCHEME);
    QString note = verse != 0 ? _shown_layer.notes.value(verse) : QString();
    if (note.isEmpty()) {
        return false;
    }
    // A long note shows its start: a page of it over the text hides what it is about.
    constexpr qsizetype TIP_LENGTH = 600;
    if (note.size() > TIP_LENGTH) {
        note = note.left(TIP_LENGTH) + QChar(0x2026);
    }
    QToolTip::showText(global_point, plain_tip(note), _browser->viewport());
    return true;
}
