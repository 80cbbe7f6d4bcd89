// The pane's reading aids: the text's menu and copying with the reference, zoom by the
// wheel, the mouse's back and forward buttons.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTextBrowser>
#include <QWheelEvent>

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
    const int verse = verse_of_block(_browser->cursorForPosition(viewport_point).block());
    QAction* copy_verse_action = menu->addAction(tr("Copy verse"));
    copy_verse_action->setEnabled(verse != 0);
    connect(copy_verse_action, &QAction::triggered, this, [this, verse] { copy_verse(verse); });
    QAction* copy_action = menu->addAction(tr("Copy"));
    copy_action->setShortcut(QKeySequence::Copy);
    copy_action->setEnabled(_browser->textCursor().hasSelection());
    connect(copy_action, &QAction::triggered, this, &ReaderPane::copy_selection);
    return menu;
}

void ReaderPane::copy_verse(int verse) {
    ui::guarded(this, [&] {
        const QTextBlock block = block_of_verse(_browser->document(), verse);
        if (!block.isValid()) {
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
        const QString text = selection_copy_text(_browser->textCursor(), _book_name(), pane.chapter,
                                                 _state.reference_name(pane.edition_id));
        if (!text.isEmpty()) {
            QGuiApplication::clipboard()->setText(text);
        }
    });
}

bool ReaderPane::_reading_event(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Wheel: {
            auto* wheel = static_cast<QWheelEvent*>(event);
            if (watched == _browser->viewport() && wheel->modifiers() & Qt::ControlModifier) {
                const int delta = wheel->angleDelta().y();
                if (delta != 0) {
                    Q_EMIT zoom_requested(delta > 0 ? 1 : -1);
                }
                return true;
            }
            return false;
        }
        case QEvent::ContextMenu:
            if (watched == _browser->viewport()) {
                auto* request = static_cast<QContextMenuEvent*>(event);
                QMenu* menu = make_context_menu(request->pos());
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(request->globalPos());
                return true;
            }
            return false;
        case QEvent::KeyPress:
            // Ctrl+C over verses copies them with their reference; within one verse the
            // browser copies the plain selection as before.
            if (watched == _browser &&
                static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy) &&
                spans_verses(_browser->textCursor())) {
                copy_selection();
                return true;
            }
            return false;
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
