// The reading pane: its selectors, the chapter document, and the commands it asks for.
#include "window/readerpane.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "chapter/chapterhtml.h"
#include "chapter/chapterlinks.h"
#include "look/themes.h"
#include "look/uiutil.h"
#include "reading/state.h"
#include "window/chaptertext.h"
#include "window/selector.h"
#include "window/topverse.h"

namespace {

// One selector item: its text, its data and, for editions, its tooltip.
struct SelectorItem {
    QString text;
    QVariant data;
    QString tooltip;
};

// Gives the selector these items. A selector that holds exactly these already is left as
// it is: rebuilding it on every chapter step cost a model reset and a repaint for nothing.
void set_items(QComboBox* combo, const QList<SelectorItem>& items) {
    bool same = combo->count() == items.size();
    for (qsizetype i = 0; same && i < items.size(); ++i) {
        const int row = static_cast<int>(i);
        same = combo->itemText(row) == items[i].text && combo->itemData(row) == items[i].data &&
               combo->itemData(row, Qt::ToolTipRole).toString() == items[i].tooltip;
    }
    if (same) {
        return;
    }
    combo->clear();
    for (const SelectorItem& item : items) {
        combo->addItem(item.text, item.data);
        if (!item.tooltip.isEmpty()) {
            combo->setItemData(combo->count() - 1, item.tooltip, Qt::ToolTipRole);
        }
    }
}

}  // namespace

ReaderPane::ReaderPane(int pane_index, AppState& app_state, QWidget* parent)
    : QWidget(parent), index(pane_index), _state(app_state) {
    setObjectName(QStringLiteral("readerPane%1").arg(pane_index));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setSpacing(6);

    _header = new QFrame;
    _header->setObjectName(QStringLiteral("paneHeader"));
    auto* header_layout = new QHBoxLayout(_header);
    header_layout->setContentsMargins(6, 4, 6, 4);
    header_layout->setSpacing(6);

    _edition_combo = new Selector;
    _edition_combo->setObjectName(QStringLiteral("editionSelector"));
    _edition_combo->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    _edition_combo->setMinimumWidth(128);
    _prev_book = glyph_button(QStringLiteral("\u2039"), tr("Previous book"));
    _prev_book->setObjectName(QStringLiteral("previousBookButton"));
    _book_combo = new Selector;
    _book_combo->setObjectName(QStringLiteral("bookSelector"));
    _book_combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Long book names ("Additions to Esther") must not widen two split panes past the window;
    // at its narrowest the selector shows a letter and "…", so that the split window still
    // fits a screen 1024 pixels wide. It takes all the room the header has to spare.
    _book_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _book_combo->setMinimumContentsLength(1);
    _next_book = glyph_button(QStringLiteral("\u203A"), tr("Next book"));
    _next_book->setObjectName(QStringLiteral("nextBookButton"));
    _prev_chapter = glyph_button(QStringLiteral("\u2039"), tr("Previous chapter"));
    _prev_chapter->setObjectName(QStringLiteral("previousChapterButton"));
    _chapter_combo = new Selector;
    _chapter_combo->setObjectName(QStringLiteral("chapterSelector"));
    _chapter_combo->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Sized by the items it holds now (see Selector): measured once while still empty, it
    // kept a width for seven letters that "Ch 12" never needs, and the split window grew past
    // the screen.
    _chapter_combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    _next_chapter = glyph_button(QStringLiteral("\u203A"), tr("Next chapter"));
    _next_chapter->setObjectName(QStringLiteral("nextChapterButton"));

    _edition_combo->setAccessibleName(tr("Edition"));
    _book_combo->setAccessibleName(tr("Book"));
    _chapter_combo->setAccessibleName(tr("Chapter"));
    // Two panes show the same controls; the description tells a listener which pane.
    const bool left = pane_index == 0;
    _edition_combo->setAccessibleDescription(left ? tr("Edition read in the left pane")
                                                  : tr("Edition read in the right pane"));
    _book_combo->setAccessibleDescription(left ? tr("Book read in the left pane")
                                               : tr("Book read in the right pane"));
    _chapter_combo->setAccessibleDescription(left ? tr("Chapter read in the left pane")
                                                  : tr("Chapter read in the right pane"));

    header_layout->addWidget(_edition_combo);
    header_layout->addWidget(_prev_book);
    header_layout->addWidget(_book_combo, 1);
    header_layout->addWidget(_next_book);
    header_layout->addWidget(_prev_chapter);
    header_layout->addWidget(_chapter_combo);
    header_layout->addWidget(_next_chapter);
    layout->addWidget(_header);
    selector_label(tr("Edition"), _edition_combo);
    selector_label(tr("Book"), _book_combo);
    selector_label(tr("Chapter"), _chapter_combo);

    connect(_prev_book, &QToolButton::clicked, this,
            [this] { Q_EMIT navigation_requested([](AppState& s) { s.step_book(-1); }); });
    connect(_next_book, &QToolButton::clicked, this,
            [this] { Q_EMIT navigation_requested([](AppState& s) { s.step_book(1); }); });
    connect(_prev_chapter, &QToolButton::clicked, this,
            [this] { Q_EMIT navigation_requested([](AppState& s) { s.previous_chapter(); }); });
    connect(_next_chapter, &QToolButton::clicked, this,
            [this] { Q_EMIT navigation_requested([](AppState& s) { s.next_chapter(); }); });

    _card = new QFrame;
    _card->setObjectName(QStringLiteral("readerCard"));
    auto* card_layout = new QVBoxLayout(_card);
    card_layout->setContentsMargins(0, 0, 0, 0);
    _browser = new QTextBrowser;
    _browser->setObjectName(QStringLiteral("chapterText"));
    // A verse link must reach open_verse_action and nothing else.
    _browser->setOpenExternalLinks(false);
    _browser->setOpenLinks(false);
    _browser->setLineWrapMode(QTextEdit::WidgetWidth);
    _browser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A press on a scroll bar that takes no focus hands the focus to the browser, which
    // would make the pane active; dragging an inactive pane's scroll bar must not.
    _browser->verticalScrollBar()->setFocusPolicy(Qt::ClickFocus);
    _browser->setAccessibleName(left ? tr("Chapter text, left pane")
                                     : tr("Chapter text, right pane"));
    _browser->setAccessibleDescription(
        tr("Text of the chapter; a verse number is a link that adds or removes its bookmark"));
    card_layout->addWidget(_browser);
    _build_note_panel(card_layout);
    layout->addWidget(_card, 1);
    connect(_browser, &QTextBrowser::anchorClicked, this, &ReaderPane::_open_link);
    _top_hold = new TopVerseHold(_browser);
    connect(_browser->verticalScrollBar(), &QScrollBar::valueChanged, this, &ReaderPane::scrolled);

    // The header frame and the scroll bars stay unwatched: dragging a scroll bar must not
    // make the pane active.
    for (QObject* watched : std::initializer_list<QObject*>{
             this, _card, _browser, _browser->viewport(), _edition_combo, _book_combo,
             _chapter_combo, _prev_book, _next_book, _prev_chapter, _next_chapter}) {
        watched->installEventFilter(this);
    }

    connect(_edition_combo, &QComboBox::currentIndexChanged, this, &ReaderPane::_edition_changed);
    connect(_book_combo, &QComboBox::currentIndexChanged, this, &ReaderPane::_book_changed);
    connect(_chapter_combo, &QComboBox::currentIndexChanged, this, &ReaderPane::_chapter_changed);
    // A choice made, the reading keys belong to the text again: Down or PageDown left on a
    // selector would step through books.
    for (QComboBox* selector : {_edition_combo, _book_combo, _chapter_combo}) {
        connect(selector, &QComboBox::activated, this, &ReaderPane::focus_text);
    }
}

void ReaderPane::refresh() {
    _loading = true;
    // Cleared on every way out, so a failed refresh does not leave the selectors dead.
    struct LoadingReset {
        bool& flag;
        ~LoadingReset() { flag = false; }
    } loading_reset{_loading};

    const AppState& state = _state;
    const PaneState& pane = state.pane(index);

    const bool active = state.split() && state.active_pane() == index;
    // Restyling repolishes and repaints both frames; only a change of the property needs it.
    if (_card->property("active") != QVariant(active) ||
        _header->property("active") != QVariant(active)) {
        _card->setProperty("active", active);
        _header->setProperty("active", active);
        _card->style()->unpolish(_card);
        _card->style()->polish(_card);
        _header->style()->unpolish(_header);
        _header->style()->polish(_header);
    }

    QList<SelectorItem> edition_items;
    for (const Edition& edition : state.editions()) {
        edition_items.append(
            {edition_label(edition), edition.id, plain_tip(edition_signature_label(edition))});
    }
    set_items(_edition_combo, edition_items);
    const int edition_at = _edition_combo->findData(pane.edition_id);
    _edition_combo->setCurrentIndex(edition_at >= 0 ? edition_at : 0);

    QList<SelectorItem> book_items;
    for (const Book& book : state.books(pane.edition_id)) {
        book_items.append({elided_name(book.long_name), book.conical, plain_tip(book.long_name)});
    }
    set_items(_book_combo, book_items);
    const int book_at = _book_combo->findData(pane.conical);
    _book_combo->setCurrentIndex(book_at >= 0 ? book_at : 0);
    // A narrow pane cuts long names short; the tooltip shows the whole name.
    _book_combo->setToolTip(
        _book_combo->itemData(_book_combo->currentIndex(), Qt::ToolTipRole).toString());

    // One item per chapter the book has, never one per number up to the highest: a stored
    // number is no measure of how many there are.
    QList<int> chapters = state.chapters(pane.edition_id, pane.conical);
    if (chapters.isEmpty()) {
        chapters.append(1);
    }
    QList<SelectorItem> chapter_items;
    chapter_items.reserve(chapters.size());
    for (const int chapter : chapters) {
        chapter_items.append({tr("Ch %1").arg(chapter), chapter, QString()});
    }
    set_items(_chapter_combo, chapter_items);
    const int chapter_at = _chapter_combo->findData(pane.chapter);
    _chapter_combo->setCurrentIndex(chapter_at >= 0 ? chapter_at : 0);

    _loading = false;
    _render_verses();
}

void ReaderPane::_render_verses() {
    AppState& state = _state;
    const QList<Verse> verses = state.verses(index);
    const QSet<int> bookmarked = state.bookmarked_verses(index);
    _shown_layer = _layer();
    const VerseLayer& layer = _shown_layer;
    QString html = chapter_html(verses, bookmarked, state.font_key(), state.drawn_font_size(),
                                state.dark_mode(), state.marked_verse(index),
                                state.marked_last_verse(index), _read_apparatus(), &layer);
    const Place here = state.place(index);
    // The same chapter drawn again (the pane made active, a bookmark, the look or the size
    // changed) keeps the reader's place; only a new chapter starts at the top.
    const bool same_chapter = _shown && _shown->same_chapter(here);
    _shown = here;
    // A target verse wins over a place to return to; either is taken once.
    const std::optional<TopOfView> pending_top = state.take_pending_top(index);
    if (!same_chapter) {
        _top_hold->release();
        _drop_note();
    }
    if (const std::optional<int> pending = state.take_pending_verse(index)) {
        _top_hold->release();
        const int verse = *pending;
        if (html != _html) {
            _html = std::move(html);
            _browser->setHtml(chapter_display_html(_html));
        }
        // A little above the verse, so that it stands near the top with a line of air.
        const int air = -state.drawn_font_size() / 2;
        scroll_to_verse(_browser, verse, air);
        // The view may not have its final size yet when the window is being built.
        QTimer::singleShot(
            0, _browser, [target = _browser, verse, air] { scroll_to_verse(target, verse, air); });
        return;
    }
    if (const std::optional<TopOfView> top = pending_top ? pending_top : _top_hold->held()) {
        if (html != _html) {
            _html = std::move(html);
            const CursorPlace cursor = same_chapter ? _cursor_place() : CursorPlace{};
            _browser->setHtml(chapter_display_html(_html));
            _restore_cursor(cursor);
        }
        _top_hold->hold(*top);
        return;
    }
    if (same_chapter) {
        if (html == _html) {
            return;
        }
        const ViewPlace place = view_place(_browser);
        const CursorPlace cursor = _cursor_place();
        _html = std::move(html);
        _browser->setHtml(chapter_display_html(_html));
        _restore_cursor(cursor);
        if (place.verse != 0) {
            scroll_to_verse(_browser, place.verse, place.offset);
        } else {
            _browser->verticalScrollBar()->setValue(0);
        }
        return;
    }
    _html = std::move(html);
    _browser->setHtml(chapter_display_html(_html));
    _browser->verticalScrollBar()->setValue(0);
}

void ReaderPane::focus_text() {
    _browser->setFocus(Qt::OtherFocusReason);
}

void ReaderPane::open_verse_action(const QUrl& url) {
    if (url.scheme() == QLatin1String(MY_NOTE_SCHEME)) {
        _open_note_link(url);
        return;
    }
    if (url.scheme() != QLatin1String(BOOKMARK_SCHEME)) {
        return;
    }
    QString number = url.path();
    if (number.isEmpty()) {
        const QString whole = url.toString();
        const qsizetype colon = whole.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            return;
        }
        number = whole.mid(colon + 1);
    }
    bool ok = false;
    const int verse = number.toInt(&ok);
    if (!ok) {
        return;
    }

    Q_EMIT activation_requested(index);
    ui::guarded(this, [&] {
        const bool marked = _state.is_bookmarked(index, verse);
        // Whole sentences, so that each language can word them its own way.
        const QString text = marked ? tr("Remove bookmark for verse %1?").arg(verse)
                                    : tr("Add bookmark for verse %1?").arg(verse);
        const auto answer = ui::question(this, tr("Bookmark"), text,
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes) {
            return;
        }
        _state.set_bookmarked(index, verse, !marked);
        Q_EMIT bookmarks_changed();
    });
}

void ReaderPane::_edition_changed() {
    if (_loading) {
        return;
    }
    Q_EMIT activation_requested(index);
    const QString edition_id = _edition_combo->currentData().toString();
    if (!edition_id.isEmpty()) {
        Q_EMIT navigation_requested([edition_id](AppState& s) { s.set_edition(edition_id); });
    }
}

void ReaderPane::_book_changed() {
    if (_loading) {
        return;
    }
    Q_EMIT activation_requested(index);
    const int conical = _book_combo->currentData().toInt();
    if (conical != 0) {
        Q_EMIT navigation_requested([conical](AppState& s) { s.set_book(conical); });
    }
}

void ReaderPane::_chapter_changed() {
    if (_loading) {
        return;
    }
    Q_EMIT activation_requested(index);
    const int chapter = _chapter_combo->currentData().toInt();
    if (chapter != 0) {
        Q_EMIT navigation_requested([chapter](AppState& s) { s.set_chapter(chapter); });
    }
}

void ReaderPane::mousePressEvent(QMouseEvent* event) {
    Q_EMIT activation_requested(index);
    QWidget::mousePressEvent(event);
}

bool ReaderPane::eventFilter(QObject* watched, QEvent* event) {
    if (_reading_event(watched, event)) {
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        Q_EMIT activation_requested(index);
    } else if (event->type() == QEvent::FocusIn) {
        // Only the reader's own focus change: the window coming back to the front, or a
        // popup or dialog closing, hands the focus back to where it was and changes nothing.
        switch (static_cast<QFocusEvent*>(event)->reason()) {
            case Qt::MouseFocusReason:
            case Qt::TabFocusReason:
            case Qt::BacktabFocusReason:
            case Qt::ShortcutFocusReason:
                Q_EMIT activation_requested(index);
                break;
            default:
                break;
        }
    }
    // Never consumed: the press or focus goes on to its receiver.
    return QWidget::eventFilter(watched, event);
}
