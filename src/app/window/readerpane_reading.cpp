// The pane's reading aids: the text's menu and copying with the reference, zoom by the
// wheel, the mouse's back and forward buttons, and the keys that leave the text or step
// through its verse numbers.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTextBrowser>
#include <QWheelEvent>
#include <algorithm>

#include "look/uiutil.h"
#include "window/chaptertext.h"
#include "window/readerpane.h"

QString ReaderPane::_book_name() const {
    const PaneState& pane = _state.pane(index);
    for (const Book& book : _state.books(pane.edition_id)) {
        if (book.conical == pane.conical) {
            return book.long_name;
        }
    }
    return {};
}

QMenu* ReaderPane::make_context_menu(const QPoint& viewport_point) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("textMenu"));
    const int verse =
        verse_at(_browser->document(), _browser->cursorForPosition(viewport_point).position());
    QAction* copy_verse_action = menu->addAction(tr("Copy verse"));
    copy_verse_action->setEnabled(verse != 0);
    connect(copy_verse_action, &QAction::triggered, this, [this, verse] { copy_verse(verse); });
    QAction* copy_action = menu->addAction(tr("Copy"));
    copy_action->setShortcut(QKeySequence::Copy);
    copy_action->setEnabled(_browser->textCursor().hasSelection());
    connect(copy_action, &QAction::triggered, this, &ReaderPane::copy_selection);
    _add_keep_actions(menu, verse);
    QAction* read_action = menu->addAction(tr("Read aloud from here"));
    read_action->setEnabled(verse != 0);
    connect(read_action, &QAction::triggered, this,
            [this, verse] { Q_EMIT read_aloud_requested(index, verse); });
    QAction* compare = menu->addAction(tr("This Verse in Every Edition"));
    compare->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    compare->setEnabled(verse != 0);
    connect(compare, &QAction::triggered, this,
            [this, verse] { Q_EMIT compare_requested(verse, verse); });
    QAction* print_action = menu->addAction(tr("Print or save as PDF\u2026"));
    connect(print_action, &QAction::triggered, this, &ReaderPane::print_requested);
    return menu;
}

void ReaderPane::copy_verse(int verse) {
    ui::guarded(this, [&] {
        const QTextBlock block = block_of_verse(_browser->document(), verse);
        if (!block.isValid()) {
            return;
        }
        if (_apparatus_shown) {
            QGuiApplication::clipboard()->setText(_apparatus_copy_text(verse));
            return;
        }
        const PaneState& pane = _state.pane(index);
        QGuiApplication::clipboard()->setText(verse_copy_text(
            block, _book_name(), pane.chapter, _state.reference_name(pane.edition_id)));
    });
}

void ReaderPane::copy_selection() {
    ui::guarded(this, [&] {
        const PaneState& pane = _state.pane(index);
        const QTextCursor cursor = _browser->textCursor();
        // Without note marks, the reader's note markers or headings when the chapter shows
        // them.
        const QString text = _apparatus_shown || has_note_marker(cursor)
                                 ? selection_copy_text(cursor, _book_name(), pane.chapter,
                                                       _state.reference_name(pane.edition_id),
                                                       selection_plain_text(cursor))
                                 : selection_copy_text(cursor, _book_name(), pane.chapter,
                                                       _state.reference_name(pane.edition_id));
        if (!text.isEmpty()) {
            QGuiApplication::clipboard()->setText(text);
        }
    });
}

std::pair<int, int> ReaderPane::chosen_verses() const {
    const QTextCursor cursor = _browser->textCursor();
    // By the number links, not the paragraphs: verses flowing in one paragraph each count.
    if (const QList<int> selected = selected_verses(cursor); !selected.isEmpty()) {
        const auto [first, last] = std::minmax_element(selected.cbegin(), selected.cend());
        return {*first, *last};
    }
    // A chapter is shown with the cursor at its start: only a cursor the reader moved counts.
    if (const int at =
            cursor.position() > 0 ? verse_at(_browser->document(), cursor.position()) : 0;
        at != 0) {
        return {at, at};
    }
    if (const std::optional<int> marked = _state.marked_verse(index)) {
        return {*marked, _state.marked_last_verse(index).value_or(*marked)};
    }
    const std::optional<TopOfView> top = top_of_view();
    return {top ? top->verse : 1, top ? top->verse : 1};
}

void ReaderPane::_show_text_menu(const QPoint& viewport_point, const QPoint& global_point) {
    QMenu* menu = make_context_menu(viewport_point);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(global_point);
}

void ReaderPane::_show_text_menu_at_cursor() {
    const QRect cursor = _browser->cursorRect();
    _show_text_menu(cursor.center(), _browser->viewport()->mapToGlobal(cursor.bottomLeft()));
}

void ReaderPane::_start_link_steps(bool forward) {
    QTextCursor cursor = _browser->textCursor();
    // A selection is the link reached last (or the reader's own): the steps go on from it.
    // Without one the browser would start at the top of the chapter.
    if (cursor.hasSelection()) {
        return;
    }
    QTextDocument* document = _browser->document();
    int verse = 0;
    if (cursor.position() > 0) {
        verse = verse_at(document, cursor.position());
    } else if (const std::optional<int> marked = _state.marked_verse(index)) {
        verse = *marked;
    }
    const int number = verse == 0 ? -1 : verse_position(document, verse);
    if (number < 0) {
        return;
    }
    // A character selected just before the verse's number (forward) or at its end (back):
    // the browser's next step is that number itself.
    const int end = document->characterCount() - 1;
    const int digits = static_cast<int>(QString::number(verse).size());
    if (forward && number == 0) {
        return;
    }
    QTextCursor start(document);
    if (forward) {
        start.setPosition(number - 1);
        start.setPosition(number, QTextCursor::KeepAnchor);
    } else {
        start.setPosition(std::min(number + digits, end));
        start.setPosition(std::min(number + digits + 1, end), QTextCursor::KeepAnchor);
    }
    _browser->setTextCursor(start);
}

// Tab and Shift+Tab leave the text at once, as from any other control; Ctrl+Tab and
// Ctrl+Shift+Tab step through the verse numbers, as Tab alone did, so that each stays
// reachable from the keyboard (Enter on one asks about its bookmark). True when consumed.
bool ReaderPane::_tab_key(QKeyEvent* key) {
    if (_stepping_links || (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) ||
        (key->modifiers() & Qt::AltModifier)) {
        return false;
    }
    const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
    if (key->modifiers() & Qt::ControlModifier) {
        _start_link_steps(forward);
        // The browser's own Tab handling is the one that knows the links: give it a Tab.
        QKeyEvent plain(QEvent::KeyPress, key->key(), key->modifiers() & ~Qt::ControlModifier,
                        key->text());
        _stepping_links = true;
        QCoreApplication::sendEvent(_browser, &plain);
        _stepping_links = false;
        return true;
    }
    focusNextPrevChild(forward);
    return true;
}

bool ReaderPane::_reading_event(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Wheel: {
            auto* wheel = static_cast<QWheelEvent*>(event);
            // A wheel over a closed selector must not change the book or the chapter under
            // the reader's hand: it scrolls the text instead (an open list takes its own).
            if (qobject_cast<QComboBox*>(watched) != nullptr) {
                QCoreApplication::sendEvent(_browser->viewport(), wheel);
                return true;
            }
            if (watched == _browser->viewport() && wheel->modifiers() & Qt::ControlModifier) {
                const int delta = wheel->angleDelta().y();
                if (delta != 0) {
                    Q_EMIT zoom_requested(delta > 0 ? 1 : -1);
                }
                return true;
            }
            return false;
        }
        case QEvent::ContextMenu: {
            auto* request = static_cast<QContextMenuEvent*>(event);
            if (watched == _browser->viewport()) {
                _show_text_menu(request->pos(), request->globalPos());
                return true;
            }
            // The menu key reaches the browser itself: the same menu, for the verse at the
            // text cursor.
            if (watched == _browser) {
                _show_text_menu_at_cursor();
                return true;
            }
            return false;
        }
        case QEvent::KeyPress:
            if (watched == _browser && _tab_key(static_cast<QKeyEvent*>(event))) {
                return true;
            }
            // Shift+F10, the other menu key, which the toolkit leaves to the widget.
            if (watched == _browser && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F10 &&
                static_cast<QKeyEvent*>(event)->modifiers() == Qt::ShiftModifier) {
                _show_text_menu_at_cursor();
                return true;
            }
            // Ctrl+C over verses copies them with their reference; within one verse the
            // browser copies the plain selection as before.
            if (watched == _browser &&
                static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy) &&
                spans_verses(_browser->textCursor())) {
                copy_selection();
                return true;
            }
            // Within one verse, the marks the chapter shows stay out of the copy.
            if (watched == _browser &&
                static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy) &&
                _browser->textCursor().hasSelection() &&
                (_apparatus_shown || has_note_marker(_browser->textCursor()))) {
                QGuiApplication::clipboard()->setText(selection_plain_text(_browser->textCursor()));
                return true;
            }
            return false;
        case QEvent::ToolTip: {
            // A note marker shows its note, as plain text, whatever it holds.
            auto* help = static_cast<QHelpEvent*>(event);
            return watched == _browser->viewport() &&
                   _show_note_tip(help->pos(), help->globalPos());
        }
        case QEvent::MouseButtonPress: {
            const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
            if (button == Qt::BackButton || button == Qt::ForwardButton) {
                Q_EMIT history_requested(button == Qt::BackButton ? -1 : 1);
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}
