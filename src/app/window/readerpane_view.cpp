// The pane's place in its text: the scroll position, and the verse at the top of the view.
#include <QScrollBar>
#include <QTextBrowser>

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
