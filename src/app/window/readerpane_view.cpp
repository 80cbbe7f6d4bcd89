// The pane's place in its text: the scroll position, and the verse at the top of the view.
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBrowser>

#include "reading/state.h"
#include "window/chaptertext.h"

#include "window/readerpane.h"
#include "window/topverse.h"

int ReaderPane::scroll_position() const {
    return _browser->verticalScrollBar()->value();
}

void ReaderPane::set_scroll_position(int value) {
    // A position given from outside (the leading pane's, when locked) replaces a held verse.
    _top_hold->release();
    _browser->verticalScrollBar()->setValue(value);
}

std::optional<TopOfView> ReaderPane::top_of_view() const {
    // A hidden pane may still show a chapter it has left since.
    if (!_shown || !_shown->same_chapter(_state.place(index))) {
        return std::nullopt;
    }
    return ::top_of_view(_browser);
}

void ReaderPane::keep_verse_in_view(int verse) {
    const QTextBlock block = block_of_verse(_browser->document(), verse);
    if (!block.isValid()) {
        return;
    }
    const QRectF box = _browser->document()->documentLayout()->blockBoundingRect(block);
    const int top = _browser->verticalScrollBar()->value();
    const int height = _browser->viewport()->height();
    if (box.top() >= top && box.bottom() <= top + height) {
        return;
    }
    _top_hold->release();
    // A little above the verse, as a jump to it places it.
    scroll_to_verse(_browser, verse, -_state.drawn_font_size() / 2);
}
