// A verse kept at the top of a chapter's view until the reader moves the view.
#include "window/topverse.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>

#include "window/chaptertext.h"

std::optional<TopOfView> top_of_view(const QTextBrowser* browser) {
    const ViewPlace place = view_place(browser);
    if (place.verse == 0) {
        return std::nullopt;
    }
    return TopOfView{place.verse, place.offset};
}

TopVerseHold::TopVerseHold(QTextBrowser* browser) : QObject(browser), _browser(browser) {
    browser->installEventFilter(this);
    browser->viewport()->installEventFilter(this);
    // The reader's own moves of the scroll bar: dragging, its arrows, its trough.
    connect(browser->verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this] { release(); });
}

void TopVerseHold::hold(const TopOfView& top) {
    _top = top;
    _apply();
    // The view may not have its final size yet when the window is being built.
    QTimer::singleShot(0, this, [this] { _apply(); });
}

void TopVerseHold::_apply() {
    if (!_top) {
        return;
    }
    // Within the verse, even when the text has grown smaller since.
    const QTextBlock block = block_of_verse(_browser->document(), _top->verse);
    if (!block.isValid()) {
        return;
    }
    const int height =
        static_cast<int>(_browser->document()->documentLayout()->blockBoundingRect(block).height());
    scroll_to_verse(_browser, _top->verse, std::min(_top->offset, std::max(0, height - 1)));
}

bool TopVerseHold::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Resize:
            if (_top && watched == _browser->viewport()) {
                // The text is laid out for the new width once the resize is handled.
                QTimer::singleShot(0, this, [this] { _apply(); });
            }
            break;
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
            release();
            break;
        default:
            break;
    }
    return false;
}
