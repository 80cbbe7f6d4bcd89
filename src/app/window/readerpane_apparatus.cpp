// The pane's side of the edition's apparatus: reading it with the chapter, the marks' tips,
// the pinned note panel and copying without the marks.
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "chapter/chapterapparatus.h"
#include "chapter/chapterkeep.h"
#include "chapter/chapterlinks.h"
#include "look/themes.h"
#include "look/uiutil.h"
#include "window/chaptertext.h"
#include "window/readerpane.h"

namespace {

// The most a tip shows of the verses a cross-reference leads to.
constexpr int MAX_TIP_TARGETS = 4;
// In a cross-reference's tip this limit holds for each target by itself, so four long targets can
// show 400 characters each. A note's tip gets twice the limit, 800 characters.
constexpr int MAX_TIP_LENGTH = 400;

// The index a mark's link names, when the apparatus has it.
std::optional<int> link_index(const QUrl& url, const char* scheme, qsizetype count) {
    // A link of another scheme gives no index rather than an error, so a caller can try one scheme
    // after the other on the same link.
    if (url.scheme() != QLatin1String(scheme)) {
        return std::nullopt;
    }
    bool ok = false;
    const int index = url.path().toInt(&ok);
    // The number comes from a link, so it is checked against the list before use: with a count of
    // 3 the indexes 0 to 2 pass, while 3, -1, an empty path or a word give nothing.
    if (!ok || index < 0 || index >= count) {
        return std::nullopt;
    }
    return index;
}

// The ellipsis comes on top of the limit: a text of 401 characters cut to 400 becomes 400 and the
// mark, and one of exactly 400 stays whole.
QString cut(const QString& text, int length) {
    return text.size() <= length ? text : text.left(length) + QChar(0x2026);
}

// The link of a place to go to in the pane: "go:{conical}:{chapter}:{verse}".
QString place_link(int conical, int chapter, int verse) {
    // open_apparatus_link reads this form back by splitting the path at the colons, so both must
    // change together. Numbers 1, 2 and 3 give "go:1:2:3", with scheme "go" and path "1:2:3".
    return QStringLiteral("go:%1:%2:%3")
        .arg(QString::number(conical), QString::number(chapter), QString::number(verse));
}

// A link of the pinned panel, in the marks' colour of the look; text is escaped here.
QString panel_link(const QString& href, const QString& text, bool dark) {
    // One call fills all three places in a single pass, so a "%1" inside the text is not taken for
    // a placeholder. The href goes in unescaped and must hold no quote; place_link gives only
    // digits, signs and colons after "go:".
    return QStringLiteral("<a href='%1' style='color: %2;'>%3</a>")
        .arg(href, QLatin1String(palette(dark).note_mark), html_escape(text));
}

}  // namespace

// Makes a new render at each call and keeps it in _apparatus, which owns what the returned pointer
// shows; the pointer holds until the next call. The options are kept even when nothing is shown,
// because copying a verse reads them too.
const ApparatusRender* ReaderPane::_read_apparatus() {
    auto render = std::make_shared<ApparatusRender>();
    render->options = _state.reading_options();
    if (render->options.shows_any()) {
        // The text shows without its apparatus rather than not at all.
        try {
            render->apparatus = _state.apparatus(index);
        } catch (const std::exception&) {
            render->apparatus = {};
        }
    }
    // The marks' links are looked up by index in this render's lists, so the document shown has to
    // be drawn from this same render; against another one an index could name a different note.
    _apparatus = std::move(render);
    _apparatus_shown = _apparatus->active();
    return _apparatus_shown ? _apparatus.get() : nullptr;
}

// Needs _browser to exist already, as its signal is connected here. The panel has to be built
// before the pane handles a shortcut key, because event() asks it whether a note is pinned.
void ReaderPane::_build_note_panel(QVBoxLayout* card_layout) {
    _note_panel = new QFrame;
    _note_panel->setObjectName(QStringLiteral("notePanel"));
    _note_panel->setAccessibleName(tr("Pinned note"));
    auto* layout = new QHBoxLayout(_note_panel);
    layout->setContentsMargins(10, 6, 6, 6);
    auto* texts = new QVBoxLayout;
    _note_title = new QLabel;
    _note_title->setObjectName(QStringLiteral("noteTitle"));
    _note_title->setTextFormat(Qt::PlainText);
    _note_title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    _note_text = new QLabel;
    _note_text->setObjectName(QStringLiteral("noteText"));
    _note_text->setAccessibleName(tr("Note text"));
    // Built from escaped text and the program's own links only.
    _note_text->setTextFormat(Qt::RichText);
    _note_text->setWordWrap(true);
    _note_text->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // The width the text would like is ignored, so a long note wraps within the card instead of
    // widening the pane.
    _note_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(_note_title);
    texts->addWidget(_note_text);
    layout->addLayout(texts, 1);
    QToolButton* close = glyph_button(QStringLiteral("\u00D7"), tr("Close note"));
    close->setObjectName(QStringLiteral("closeNoteButton"));
    close->setAccessibleName(tr("Close note"));
    layout->addWidget(close, 0, Qt::AlignTop);
    card_layout->addWidget(_note_panel);
    // Hidden explicitly, so that showing the pane does not bring up an empty panel with it. From
    // then on isHidden() is what tells a closed note from a pinned one.
    _note_panel->hide();

    connect(close, &QToolButton::clicked, this, &ReaderPane::close_note);
    connect(_note_text, &QLabel::linkActivated, this,
            [this](const QString& link) { open_apparatus_link(QUrl(link)); });
    // Hovering a mark shows what it stands for; the browser tells which link is under the
    // mouse, or has the keyboard focus.
    connect(_browser, &QTextBrowser::highlighted, this, [this](const QUrl& url) {
        // The browser also sends this signal with an empty link when a mark is left; that gives an
        // empty tip, which takes the old one down.
        const QString tip = apparatus_tip(url);
        if (tip.isEmpty()) {
            QToolTip::hideText();
            return;
        }
        // The signal does not say whether mouse or keyboard caused it. With the pointer outside
        // the text, the tip goes under the text cursor instead of to a far-off pointer.
        const bool mouse = _browser->viewport()->rect().contains(
            _browser->viewport()->mapFromGlobal(QCursor::pos()));
        const QPoint at =
            mouse ? QCursor::pos()
                  : _browser->viewport()->mapToGlobal(_browser->cursorRect().bottomLeft());
        QToolTip::showText(at, plain_tip(tip), _browser);
    });
}

void ReaderPane::_open_link(const QUrl& url) {
    if (url.scheme() == QLatin1String(BOOKMARK_SCHEME) ||
        url.scheme() == QLatin1String(MY_NOTE_SCHEME)) {
        open_verse_action(url);
    } else {
        open_apparatus_link(url);
    }
}

// The book's name is taken from the pane's own edition. Chapter 1, verses 3 to 5 of a book named
// "Genesis" give "Genesis 1:3–5"; a last verse not above the first adds no range, and a reference
// without a target keeps its own text.
QString ReaderPane::_target_name(const CrossRef& ref) const {
    if (!ref.has_target()) {
        return ref.text;
    }
    QString book;
    for (const Book& candidate : _state.books(_state.pane(index).edition_id)) {
        if (candidate.conical == ref.target_conical) {
            book = candidate.long_name;
        }
    }
    QString name =
        QStringLiteral("%1 %2:%3")
            .arg(book, QString::number(ref.target_chapter), QString::number(ref.target_verse));
    if (ref.target_last > ref.target_verse) {
        name += QChar(0x2013) + QString::number(ref.target_last);
    }
    return name;
}

QString ReaderPane::apparatus_tip(const QUrl& url) const {
    if (!_apparatus || !_apparatus_shown) {
        return {};
    }
    const ChapterApparatus& apparatus = _apparatus->apparatus;
    if (const auto note = link_index(url, NOTE_SCHEME, apparatus.footnotes.size())) {
        return cut(apparatus.footnotes[*note].text, MAX_TIP_LENGTH * 2);
    }
    const auto first = link_index(url, XREF_SCHEME, apparatus.crossrefs.size());
    if (!first) {
        return {};
    }
    // Each target with the verses it names, in the pane's edition.
    const CrossRef& head = apparatus.crossrefs[*first];
    const QString edition = _state.pane(index).edition_id;
    QStringList parts;
    int shown = 0;
    // One mark stands for every entry with the same verse and note, from the linked entry onwards.
    // Others are skipped rather than ending the search, so the group need not be adjacent; of six
    // targets the first four are shown.
    for (qsizetype i = *first; i < apparatus.crossrefs.size() && shown < MAX_TIP_TARGETS; ++i) {
        const CrossRef& ref = apparatus.crossrefs[i];
        if (ref.verse != head.verse || ref.note != head.note) {
            continue;
        }
        ++shown;
        QString part = _target_name(ref);
        if (ref.has_target()) {
            QStringList verses;
            // Caught for each target separately: when its verses can't be read, the tip still has
            // its name, and the other targets keep their text.
            try {
                for (const Verse& verse :
                     _state.passage(edition, ref.target_conical, ref.target_chapter,
                                    ref.target_verse, ref.target_last)) {
                    verses.append(QString::number(verse.num) + QLatin1Char(' ') + verse.text);
                }
            } catch (const std::exception&) {
                verses.clear();
            }
            if (!verses.isEmpty()) {
                part += QLatin1Char('\n') + cut(verses.join(QLatin1Char(' ')), MAX_TIP_LENGTH);
            }
        }
        parts.append(part);
    }
    return parts.join(QStringLiteral("\n\n"));
}

void ReaderPane::open_apparatus_link(const QUrl& url) {
    Q_EMIT activation_requested(index);
    ui::guarded(this, [&] {
        // Handled before the apparatus is looked at, since a place to go to needs none of its
        // lists.
        if (url.scheme() == QLatin1String("go")) {
            const QStringList parts = url.path().split(QLatin1Char(':'));
            bool ok[3] = {false, false, false};
            const int conical = parts.value(0).toInt(&ok[0]);
            const int chapter = parts.value(1).toInt(&ok[1]);
            const int verse = parts.value(2).toInt(&ok[2]);
            // A missing part reads as an empty string, which is no number, so "go:1:2" is refused
            // there; the size check refuses a fourth part.
            if (parts.size() != 3 || !ok[0] || !ok[1] || !ok[2]) {
                return;
            }
            const Place place{_state.pane(index).edition_id, conical, chapter, verse};
            const int pane = index;
            // The action holds copies and not the pane itself, so it does not depend on when the
            // receiver runs it.
            Q_EMIT navigation_requested([pane, place](AppState& s) { s.go_to_place(pane, place); });
            return;
        }
        if (!_apparatus || !_apparatus_shown) {
            return;
        }
        const ChapterApparatus& apparatus = _apparatus->apparatus;
        const PaneState& pane = _state.pane(index);
        if (const auto note = link_index(url, NOTE_SCHEME, apparatus.footnotes.size())) {
            const Footnote& footnote = apparatus.footnotes[*note];
            // References the note names become links to them: the numbers, with up to
            // three words before them for the book ("1 Kings", "Song of Solomon").
            static const QRegularExpression numbers(
                QStringLiteral("\\b\\d{1,3}:\\d{1,3}(?:[-\u2013]\\d{1,3})?"));
            // Tied to the end of the text before the number, so the words must stand directly
            // before it, each followed by one space.
            static const QRegularExpression words(QStringLiteral("(?:[\\w.]+ ){1,3}$"));
            QString html;
            qsizetype at = 0;
            const QString& text = footnote.text;
            for (auto it = numbers.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                // Looks back at most 40 characters and never before the end of the last link, so
                // no words land in two links.
                const qsizetype from = std::max(at, match.capturedStart() - 40);
                const QRegularExpressionMatch before =
                    words.match(text.mid(from, match.capturedStart() - from));
                if (!before.hasMatch()) {
                    // The number stays plain text: "at" has not moved, so the next piece written,
                    // or the rest at the end, includes it.
                    continue;
                }
                // The fewest words that name a book.
                const QStringList named =
                    before.captured().split(QLatin1Char(' '), Qt::SkipEmptyParts);
                static const QRegularExpression numeral(QStringLiteral("^[1-3]$"));
                // In "see 1 Kings 2:3" one word gives "Kings", skipped because "1" stands before
                // it; two words give "1 Kings", and "1 Kings 2:3" is tried. If that resolves to a
                // verse, "see" is never added to the book.
                for (qsizetype take = 1; take <= named.size(); ++take) {
                    // "1 Kings", never "Kings" alone.
                    if (take < named.size() &&
                        numeral.match(named[named.size() - take - 1]).hasMatch()) {
                        continue;
                    }
                    const QString book = named.mid(named.size() - take).join(QLatin1Char(' '));
                    const std::optional<Reference> found = _state.resolve_reference(
                        book + QLatin1Char(' ') + match.captured(), nullptr);
                    // Not a reference to a verse with these words, so one more word is tried. When
                    // none fit, the passage stays plain.
                    if (!found || !found->verse) {
                        continue;
                    }
                    // The extra one is the space between book and number. In "see 1 Kings 2:3" the
                    // number starts at 12 and the book has 7 characters, so the link starts at 4.
                    const qsizetype start = match.capturedStart() - book.size() - 1;
                    html += html_escape(text.mid(at, start - at));
                    html += panel_link(place_link(found->conical, found->chapter, *found->verse),
                                       text.mid(start, match.capturedEnd() - start),
                                       _state.dark_mode());
                    at = match.capturedEnd();
                    break;
                }
            }
            // The rest after the last link; for a note without any resolved reference this is the
            // whole text.
            html += html_escape(text.mid(at));
            _pin_note(verse_reference(_book_name(), pane.chapter, footnote.verse, footnote.verse,
                                      _state.reference_name(pane.edition_id)),
                      html);
            return;
        }
        const auto first = link_index(url, XREF_SCHEME, apparatus.crossrefs.size());
        if (!first) {
            return;
        }
        const CrossRef& head = apparatus.crossrefs[*first];
        // These point into the current render's list, so they are good only while _apparatus is
        // not replaced.
        QList<const CrossRef*> targets;
        for (qsizetype i = *first; i < apparatus.crossrefs.size(); ++i) {
            const CrossRef& ref = apparatus.crossrefs[i];
            if (ref.verse == head.verse && ref.note == head.note) {
                targets.append(&ref);
            }
        }
        // One target that leads somewhere opens at once; several are listed to choose from.
        if (targets.size() == 1 && head.has_target()) {
            // Goes through the "go" branch above, so it opens as a click in the panel would.
            // Nothing of the old lists is read afterwards, as the navigation may have the
            // chapter's apparatus read anew.
            open_apparatus_link(
                QUrl(place_link(head.target_conical, head.target_chapter, head.target_verse)));
            return;
        }
        // Also reached by a single reference without a target: its text is pinned, with no link to
        // follow.
        QStringList links;
        for (const CrossRef* ref : targets) {
            links.append(ref->has_target()
                             ? panel_link(place_link(ref->target_conical, ref->target_chapter,
                                                     ref->target_verse),
                                          _target_name(*ref), _state.dark_mode())
                             : html_escape(ref->text));
        }
        _pin_note(verse_reference(_book_name(), pane.chapter, head.verse, head.verse,
                                  _state.reference_name(pane.edition_id)),
                  links.join(QStringLiteral("; ")));
    });
}

void ReaderPane::_pin_note(const QString& title, const QString& html) {
    _note_title->setText(title);
    _note_text->setText(html);
    _note_panel->show();
}

void ReaderPane::_drop_note() {
    _note_panel->hide();
    _note_title->clear();
    _note_text->clear();
}

bool ReaderPane::event(QEvent* event) {
    // Escape closes the pinned note wherever the focus is in the pane: in the text, a
    // selector or the note. Taken before the window's shortcuts see it, as the focused
    // widget's own keys are, so that it does not also stop reading aloud.
    if (event->type() == QEvent::ShortcutOverride && !_note_panel->isHidden()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver Escape as an ordinary key press instead of
        // running a shortcut. With no note pinned, or with a modifier held, the key takes its
        // usual way.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            event->accept();
            close_note();
            return true;
        }
    }
    return QWidget::event(event);
}

QString ReaderPane::pinned_note() const {
    // Asks isHidden() and not isVisible(), so a pinned note still counts while the pane itself is
    // out of sight.
    return _note_panel->isHidden() ? QString() : _note_text->text();
}

void ReaderPane::close_note() {
    _drop_note();
    // The focus may have been on the close button or a link of the note, which are now hidden, so
    // it returns to the text.
    focus_text();
}

QString ReaderPane::_apparatus_copy_text(int verse) const {
    const PaneState& pane = _state.pane(index);
    QString text = verse_plain_text(_browser->document(), verse) + QLatin1Char('\n') +
                   verse_reference(_book_name(), pane.chapter, verse, verse,
                                   _state.reference_name(pane.edition_id));
    if (_apparatus && _apparatus->options.copy_notes) {
        // Numbers count within the verse, in the order of the list: a verse with two notes gets
        // "1." and "2.", wherever they stand in the chapter. Without notes, only the text and its
        // reference are copied.
        int number = 0;
        for (const Footnote& note : _apparatus->apparatus.footnotes) {
            if (note.verse == verse) {
                text += QStringLiteral("\n%1. %2").arg(QString::number(++number), note.text);
            }
        }
    }
    return text;
}
