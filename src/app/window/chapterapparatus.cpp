// The chapter document with the edition's apparatus: headings, marks, spans and paragraphs.
#include "window/chapterapparatus.h"

#include <QHash>
#include <QLatin1String>
#include <algorithm>
#include <cmath>
#include <vector>

#include "look/themes.h"
#include "look/uiutil.h"
#include "window/chapterkeep.h"

namespace {

// Turns a chapter and its apparatus into HTML and the style sheet that goes with it.
// apparatus_body sorts the notes, spans and headings by verse number, then walks the verses in
// order and writes headings, number links and blocks, handing each verse's words to
// append_verse_text. That one turns positions into a sorted list of events and writes the text
// between them. One mark counter runs through the whole chapter, so footnote letters go on from
// verse to verse. The class names written into the body must match the rules in apparatus_style.
bool shows_span(const ReadingOptions& options, Span::Kind kind) {
    switch (kind) {
        case Span::Kind::Christ:
            return options.christ_red;
        case Span::Kind::Added:
        case Span::Kind::Divine:
            return options.text_styles;
        case Span::Kind::Para:
        case Span::Kind::Line:
            return options.paragraphs;
    }
    return false;
}

// The name serves twice in the body, on the paragraph and on the span inside it, and
// apparatus_style has a rule for each; a new kind needs both rules as well as a case here.
const char* heading_class(Heading::Kind kind) {
    switch (kind) {
        case Heading::Kind::Book:
            return "hd-book";
        case Heading::Kind::Psalm:
            return "hd-psalm";
        case Heading::Kind::Acrostic:
            return "hd-acrostic";
        case Heading::Kind::Division:
            return "hd-division";
        case Heading::Kind::End:
            return "hd-end";
    }
    return "hd-division";
}

// A place inside a verse where something happens, in code points.
struct Event {
    // The order of these names is the sort order for events at one position. A mark comes before a
    // break, so a note at the end of a paragraph stays in that paragraph instead of opening the
    // next.
    enum Type { Mark, Break, Open, Close };
    int pos;
    Type type;
    int index;  // the footnote, cross-reference or span
};

// The class of the block a paragraph or poetry line opens.
QString block_class(const Span& span) {
    // The clamp keeps the class within l0 to l3, the four levels apparatus_style writes rules for:
    // level 5 becomes l3, level -1 becomes l0.
    if (span.kind == Span::Kind::Line) {
        return QStringLiteral("l%1").arg(std::clamp(span.level, 0, 3));
    }
    return QStringLiteral("pp");
}

// Closes nothing itself: the caller must have ended the block before, or the paragraphs would
// nest. The class goes in unescaped, so it has to be a plain name.
void open_block(QString& out, const QString& css_class) {
    out += QLatin1String("\n<p class='");
    out += css_class;
    out += QLatin1String("'>");
}

}  // namespace

// An item counts only when its option is on and the chapter has some of it. With headings switched
// on but none in the chapter, and nothing else to show, the answer is false.
bool ApparatusRender::active() const {
    if (!options.shows_any()) {
        return false;
    }
    if ((options.headings && !apparatus.headings.isEmpty()) ||
        (options.footnotes && !apparatus.footnotes.isEmpty()) ||
        (options.crossrefs && !apparatus.crossrefs.isEmpty())) {
        return true;
    }
    return std::any_of(apparatus.spans.cbegin(), apparatus.spans.cend(),
                       [this](const Span& span) { return shows_span(options, span.kind); });
}

// Counts in letters without a zero digit: 0 is a, 25 is z, 26 is aa. For 27 the first round puts
// down b (27 % 26 = 1) and leaves 27 / 26 - 1 = 0, the second puts a before it, giving ab. The -1
// is what makes aa follow z; a negative number is treated as 0.
QString mark_label(int n) {
    QString label;
    n = std::max(0, n);
    do {
        label.prepend(QChar(u'a' + n % 26));
        n = n / 26 - 1;
    } while (n >= 0);
    return label;
}

// Sizes are whole pixels derived from font_size. At 18 the marks get 16 (16.2 rounded down), book
// headings 24 and division headings 20; marks do not go below 10.
QString apparatus_style(const Palette& colours, const ApparatusRender& render, int font_size) {
    // The raised text is drawn smaller again: the marks start near the text's own size.
    const int mark_size = std::max(10, static_cast<int>(std::floor(font_size * 0.9)));
    QString style;
    // The block takes the margins and the alignment; the words inside it their look.
    const QString size = QString::number(font_size);
    style +=
        QStringLiteral(
            "p.hd-book { margin: 16px 0 6px 0; text-align: center; }\n"
            "p.hd-division { margin: 16px 0 6px 0; text-align: center; }\n"
            "p.hd-acrostic { margin: 16px 0 6px 0; }\np.hd-psalm { margin: 16px 0 6px 0; }\n"
            "p.hd-end { margin: 6px 0 16px 0; }\n"
            "span.hd-book { color: %1; font-size: %2px; font-weight: 700; }\n"
            "span.hd-division { color: %1; font-size: %3px; font-weight: 700; }\n"
            "span.hd-acrostic { color: %1; font-size: %3px; font-weight: 700; }\n"
            "span.hd-psalm { color: %1; font-size: %4px; font-style: italic; }\n"
            "span.hd-end { color: %1; font-size: %4px; font-style: italic; }\n")
            .arg(QLatin1String(colours.heading_text), QString::number(font_size + font_size / 3),
                 QString::number(font_size + font_size / 8), size);
    style += QStringLiteral(
                 "a.fn { color: %1; text-decoration: none; font-size: %2px; font-weight: 700; }\n"
                 "a.xr { color: %1; text-decoration: none; font-size: %2px; font-weight: 700; }\n")
                 .arg(QLatin1String(colours.note_mark), QString::number(mark_size));
    if (render.options.christ_red) {
        style += QStringLiteral("span.wj { color: %1; }\n").arg(QLatin1String(colours.christ_text));
    }
    style +=
        QStringLiteral("span.add { font-style: italic; }\nspan.dn { font-variant: small-caps; }\n");
    // The tg rule is needed just for flowing paragraphs, where one block holds several verses.
    // With a block per verse, the block itself carries the class target.
    if (render.options.paragraphs) {
        style += QStringLiteral("span.tg { background-color: %1; }\n")
                     .arg(QLatin1String(colours.target_verse));
        style += QStringLiteral("p.pp { margin: 0 0 12px 0; }\n");
        for (int level = 0; level <= 3; ++level) {
            style += QStringLiteral("p.l%1 { margin: 0 0 0 %2px; }\n")
                         .arg(QString::number(level), QString::number(24 + 28 * level));
        }
    }
    return style;
}

// Appends one verse's words to out, with marks, styles and, when in_paragraphs is set, block
// breaks. It expects the caller to have opened the block and to close it, and moves mark_counter
// on by one for each footnote written.
void append_verse_text(QString& out, const QString& text, const VerseItems& items,
                       const ApparatusRender& render, bool in_paragraphs, bool target,
                       int& mark_counter) {
    // Where each code point starts in the UTF-16 text, and where the text ends.
    std::vector<qsizetype> at;
    at.reserve(static_cast<std::size_t>(text.size()) + 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The second half of a surrogate pair gets no entry of its own. For a letter, an emoji and
        // a letter (four UTF-16 units) the entries are 0, 1 and 3, and length is 3; a lone
        // surrogate counts as one code point.
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())) {
            at.push_back(i);
        }
    }
    const int length = static_cast<int>(at.size());
    // This extra entry makes at[length] valid, which a mark or span end right after the last
    // character needs.
    at.push_back(text.size());

    const ReadingOptions& options = render.options;
    const ChapterApparatus& apparatus = render.apparatus;
    std::vector<Event> events;
    if (options.footnotes) {
        for (const int i : items.footnotes) {
            const int offset = apparatus.footnotes[i].offset;
            // An offset equal to length is allowed and puts the mark after the last word; one
            // outside the text is dropped, since it would index past the table.
            if (offset >= 0 && offset <= length) {
                events.push_back({offset, Event::Mark, i});
            }
        }
    }
    if (options.crossrefs) {
        for (const int i : items.crossrefs) {
            const int offset = apparatus.crossrefs[i].offset;
            if (offset >= 0 && offset <= length) {
                // Told apart from footnotes by a negative index.
                events.push_back({offset, Event::Mark, -1 - i});
            }
        }
    }
    for (const int i : items.spans) {
        const Span& span = apparatus.spans[i];
        // The bounds are checked before any use of the positions as indexes into the table; a span
        // that fails is left out whole, not cut to fit.
        if (span.start < 0 || span.end < span.start || span.end > length ||
            !shows_span(options, span.kind)) {
            continue;
        }
        if (span.kind == Span::Kind::Para || span.kind == Span::Kind::Line) {
            // A break at the verse's start is the caller's; at its end it opens nothing.
            if (in_paragraphs && span.start > 0 && span.start < length) {
                events.push_back({span.start, Event::Break, i});
            }
        } else if (span.end > span.start) {
            // The span is not empty here, so its Open sorts before its Close and the counts below
            // are back at zero by the end of the verse.
            events.push_back({span.start, Event::Open, i});
            events.push_back({span.end, Event::Close, i});
        }
    }
    // Stable, so marks at the same position keep the order they were added in: footnotes before
    // cross-references, each in list order.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.pos != b.pos ? a.pos < b.pos : a.type < b.type;
    });

    // Counts rather than flags, because spans of one kind may overlap: with 0 to 10 and 5 to 15,
    // the first Close at 10 leaves the count at 1 and the style runs on to 15.
    int christ = 0, added = 0, divine = 0;
    int from = 0;
    // Writes the text from the last position up to this one, with a full set of style tags opened
    // and closed around it. Overlapping styles therefore nest properly: Christ 0 to 10 and Added 5
    // to 15 become three pieces, with wj, with both, and with add. No style tag opened here stays
    // open across a mark or a break.
    const auto emit_text = [&](int to) {
        if (to <= from) {
            return;
        }
        const QString piece = text.mid(at[from], at[to] - at[from]);
        from = to;
        if (target)
            out += QLatin1String("<span class='tg'>");
        if (christ > 0)
            out += QLatin1String("<span class='wj'>");
        if (added > 0)
            out += QLatin1String("<span class='add'>");
        if (divine > 0)
            out += QLatin1String("<span class='dn'>");
        // Escaped after cutting, because the positions count the raw text and escaping makes it
        // longer.
        out += html_escape(piece);
        if (divine > 0)
            out += QLatin1String("</span>");
        if (added > 0)
            out += QLatin1String("</span>");
        if (christ > 0)
            out += QLatin1String("</span>");
        if (target)
            out += QLatin1String("</span>");
    };
    for (const Event& event : events) {
        // The text before the event goes out first, while the counts still describe it; several
        // events at one position write no text between them.
        emit_text(event.pos);
        switch (event.type) {
            case Event::Mark:
                if (event.index >= 0) {
                    out += QLatin1String("<a class='fn' href='note:");
                    out += QString::number(event.index);
                    out += QLatin1String("'><sup>");
                    out += mark_label(mark_counter++);
                } else {
                    out += QLatin1String("<a class='xr' href='xref:");
                    // Undoes the shift made when the event was added: cross-reference 2 was stored
                    // as -3, and -1 - (-3) gives 2 again. Without the shift, index 0 could not be
                    // told from footnote 0.
                    out += QString::number(-1 - event.index);
                    out += QLatin1String("'><sup>");
                    out += QChar(0x2020);
                }
                out += QLatin1String("</sup></a>");
                break;
            case Event::Break:
                // One block ends and another begins, so a block is still open on return, as the
                // caller's block_open assumes.
                out += QLatin1String("</p>");
                open_block(out, block_class(apparatus.spans[event.index]));
                break;
            case Event::Open:
            case Event::Close: {
                const int step = event.type == Event::Open ? 1 : -1;
                switch (apparatus.spans[event.index].kind) {
                    case Span::Kind::Christ:
                        christ += step;
                        break;
                    case Span::Kind::Added:
                        added += step;
                        break;
                    // Divine is the one kind left here, as Para and Line spans become breaks and
                    // not Open or Close events.
                    default:
                        divine += step;
                        break;
                }
                break;
            }
        }
    }
    // Writes what follows the last event; a verse without events comes out here in one piece.
    emit_text(length);
}

// Builds the body in two passes: first lists of indexes by verse number, then the verses in the
// order given. Without a layer there are no highlights or note markers. Links carry the index into
// the apparatus lists, so whoever resolves them needs the same, unchanged apparatus.
QString apparatus_body(const QList<Verse>& verses, const QSet<int>& bookmarked,
                       std::optional<int> marked, int last_marked, const ApparatusRender& render,
                       const VerseLayer* layer) {
    const ReadingOptions& options = render.options;
    const ChapterApparatus& apparatus = render.apparatus;
    // Each verse's items; a cross-reference note shows one mark for all its targets.
    QHash<int, VerseItems> items;
    QHash<int, QList<int>> headings;
    if (options.headings) {
        for (qsizetype i = 0; i < apparatus.headings.size(); ++i) {
            QList<int>& list = headings[apparatus.headings[i].verse];
            // Headings past the limit are dropped, the first ones kept. With the option off the
            // table stays empty and add_headings writes nothing.
            if (list.size() < MAX_VERSE_HEADINGS) {
                list.append(static_cast<int>(i));
            }
        }
    }
    // Grouped whatever the options say; append_verse_text leaves out the kinds that are switched
    // off.
    for (qsizetype i = 0; i < apparatus.footnotes.size(); ++i) {
        QList<int>& list = items[apparatus.footnotes[i].verse].footnotes;
        if (list.size() < MAX_VERSE_FOOTNOTES) {
            list.append(static_cast<int>(i));
        }
    }
    QSet<std::pair<int, int>> notes_seen;
    for (qsizetype i = 0; i < apparatus.crossrefs.size(); ++i) {
        const CrossRef& ref = apparatus.crossrefs[i];
        QList<int>& list = items[ref.verse].crossrefs;
        // The first reference of a note stands for the rest: three references with verse 3 and
        // note 1 give one mark, linked to the index of the first. The limit thus counts marks, not
        // targets.
        if (list.size() < MAX_VERSE_CROSSREFS && !notes_seen.contains({ref.verse, ref.note})) {
            notes_seen.insert({ref.verse, ref.note});
            list.append(static_cast<int>(i));
        }
    }
    for (qsizetype i = 0; i < apparatus.spans.size(); ++i) {
        QList<int>& list = items[apparatus.spans[i].verse].spans;
        if (list.size() < MAX_VERSE_SPANS) {
            list.append(static_cast<int>(i));
        }
    }

    // A chapter without a paragraph or line of the edition's keeps a block per verse.
    const bool flowing =
        options.paragraphs &&
        std::any_of(apparatus.spans.cbegin(), apparatus.spans.cend(), [](const Span& span) {
            return span.kind == Span::Kind::Para || span.kind == Span::Kind::Line;
        });
    // Stays false with a block per verse, since each such verse closes its own paragraph at once.
    bool block_open = false;
    int mark_counter = 0;
    QString body;
    const auto close_block = [&] {
        if (block_open) {
            body += QLatin1String("</p>");
            block_open = false;
        }
    };
    // Called on both sides of a verse: with end false for the headings above it, with end true for
    // those of kind End below it.
    const auto add_headings = [&](int verse, bool end) {
        for (const int i : headings.value(verse)) {
            const Heading& heading = apparatus.headings[i];
            if ((heading.kind == Heading::Kind::End) != end) {
                continue;
            }
            // An empty block would lend its heading state to the verse after it.
            const QString text = heading.text.simplified();
            if (text.isEmpty()) {
                continue;
            }
            // A heading is a paragraph of its own, so the running one must end first; in flowing
            // text the next verse then finds no open block and starts a new one.
            close_block();
            const QLatin1String kind(heading_class(heading.kind));
            body += QLatin1String("\n<p class='");
            body += kind;
            body += QLatin1String("' style='-qt-user-state:");
            // Qt's rich text keeps this number as the user state of the text block, which lets a
            // heading be told from a verse in the finished document.
            body += QString::number(HEADING_BLOCK_STATE);
            body += QLatin1String("'><span class='");
            body += kind;
            body += QLatin1String("'>");
            body += html_escape(text);
            body += QLatin1String("</span></p>");
        }
    };
    // Headings the edition keeps before the first verse (a Psalm's title on its verse 0).
    if (!verses.isEmpty()) {
        QList<int> before;
        for (auto it = headings.cbegin(); it != headings.cend(); ++it) {
            if (it.key() < verses.first().num) {
                before.append(it.key());
            }
        }
        // The hash gives its keys in no fixed order; sorting makes the headings come out by verse
        // number on every run.
        std::sort(before.begin(), before.end());
        for (const int verse : before) {
            add_headings(verse, false);
            add_headings(verse, true);
        }
    }
    for (const Verse& verse : verses) {
        const QString num = QString::number(verse.num);
        // Both ends belong to the range: marked 16 with last_marked 18 covers 16, 17 and 18. A
        // last_marked below marked covers nothing.
        const bool target = marked && verse.num >= *marked && verse.num <= last_marked;
        const VerseItems verse_items = items.value(verse.num);
        add_headings(verse.num, false);
        // The empty anchor named v and the number is a place to scroll to; the visible number is a
        // separate link that carries the verse in its bookmark address.
        QString number_link =
            QLatin1String("<a name='v") + num +
            (bookmarked.contains(verse.num) ? QLatin1String("'></a><a class='num bookmarked")
                                            : QLatin1String("'></a><a class='num")) +
            QLatin1String("' href='bookmark:") + num + QLatin1String("'>") + num +
            QLatin1String("</a>");
        // The marked range wins over a highlight, so a verse has one background at a time.
        const QLatin1String highlight =
            layer != nullptr && !target ? highlight_class(*layer, verse.num) : QLatin1String();
        if (layer != nullptr) {
            append_note_marker(number_link, *layer, verse.num, num);
        }
        number_link += QLatin1Char(' ');
        if (flowing) {
            // A paragraph or line that starts with the verse opens before its number.
            std::optional<QString> starts;
            for (const int i : verse_items.spans) {
                const Span& span = apparatus.spans[i];
                if ((span.kind == Span::Kind::Para || span.kind == Span::Kind::Line) &&
                    span.start == 0) {
                    // No break out of the loop: when several spans start at 0 the last one
                    // decides, so a paragraph followed by a poetry line opens as the line.
                    starts = block_class(span);
                }
            }
            // A verse that starts no paragraph of its own runs on in the open block after a space.
            // With none open, as at the first verse or after a heading, it gets a plain pp block.
            if (starts || !block_open) {
                close_block();
                open_block(body, starts.value_or(QStringLiteral("pp")));
                block_open = true;
            } else {
                body += QLatin1Char(' ');
            }
            if (target) {
                // Covers the number alone; append_verse_text puts the same class around each piece
                // of the words, so the marking carries on after a break inside the verse.
                body += QLatin1String("<span class='tg'>") + number_link + QLatin1String("</span>");
            } else if (!highlight.isEmpty()) {
                body +=
                    QLatin1String("<span class='") + highlight + QLatin1String("'>") + number_link;
            } else {
                body += number_link;
            }
            append_verse_text(body, verse.text, verse_items, render, true, target, mark_counter);
            if (!target && !highlight.isEmpty()) {
                body += QLatin1String("</span>");
            }
        } else {
            // Headings bring their own line feed in front; this one does the same for a verse's
            // block.
            if (!body.isEmpty()) {
                body += QLatin1Char('\n');
            }
            body += QLatin1String("<p id='v") + num;
            if (target) {
                body += QLatin1String("' class='target'>");
            } else if (!highlight.isEmpty()) {
                body += QLatin1String("' class='") + highlight + QLatin1String("'>");
            } else {
                body += QLatin1String("'>");
            }
            body += number_link;
            // Both flags are false: paragraph breaks are ignored, and the marking already sits on
            // the block as its class.
            append_verse_text(body, verse.text, verse_items, render, false, false, mark_counter);
            body += QLatin1String("</p>");
        }
        add_headings(verse.num, true);
    }
    // In flowing text the last paragraph is still open here unless a closing heading ended it.
    close_block();
    // Headings and flowing blocks start with a line feed, so a body that begins with one of them
    // would open with an empty line.
    if (body.startsWith(QLatin1Char('\n'))) {
        body.remove(0, 1);
    }
    return body;
}
