// The chapter document: a style head and one paragraph per verse, with the marks the reader
// asked for, for the pane and for the printout alike.
#include "chapter/chapterhtml.h"

#include <QCoreApplication>
#include <QHash>
#include <QLatin1String>
#include <algorithm>
#include <cmath>

#include "chapter/chapterapparatus.h"
#include "chapter/chapterkeep.h"
#include "chapter/chapterlinks.h"
#include "look/themes.h"
#include "look/uiutil.h"

// Collects the rules for whatever the marks carry, in the order highlights and notes, marked
// verses, apparatus. Each part adds nothing when its source is absent, so a chapter with no marks
// gets an empty string.
QString chapter_marks_style(const ChapterMarks& marks, bool dark_mode, int font_size,
                            ChapterMedium medium) {
    const Palette& colours = palette(dark_mode);
    QString style;
    // A layer that exists but is empty counts as no layer, which keeps the document the same in
    // both cases.
    const bool keep = marks.layer != nullptr && !marks.layer->empty();
    if (keep) {
        style += keep_style(*marks.layer, colours, font_size, medium);
    }
    if (marks.marked) {
        // A marked verse that is highlighted keeps its highlight; its number shows the mark.
        style += QStringLiteral("p.target { background-color: %1; }\n")
                     .arg(QLatin1String(colours.target_verse));
        // The number carries the target class just when its verse is highlighted as well, so
        // without highlights this rule would match nothing.
        if (keep && !marks.layer->highlights.isEmpty()) {
            style += QStringLiteral("a.target { background-color: %1; }\n")
                         .arg(QLatin1String(colours.target_verse));
        }
    }
    if (marks.apparatus != nullptr && marks.apparatus->active()) {
        style += apparatus_style(colours, *marks.apparatus, font_size, medium);
    }
    return style;
}

// The apparatus sorted by verse number, as indices into its lists. A verse that carries nothing
// has no entry, so the lookups must allow for a miss.
struct ChapterWriter::Items {
    QHash<int, VerseItems> verses;
    QHash<int, QList<int>> headings;
    bool flowing = false;
    bool before_done = false;  // the headings before the first verse, written by verse_cell
};

// Groups the apparatus by verse once, so that writing a verse takes a hash lookup and not a
// search. With no active apparatus _render stays null and the other methods write plain verses.
// The marks are kept by reference and the apparatus by pointer, so both must outlive the writer.
ChapterWriter::ChapterWriter(const ChapterMarks& marks, ChapterMedium medium)
    : _marks(marks), _medium(medium), _items(std::make_shared<Items>()) {
    if (marks.apparatus == nullptr || !marks.apparatus->active()) {
        return;
    }
    _render = marks.apparatus;
    const ReadingOptions& options = _render->options;
    const ChapterApparatus& apparatus = _render->apparatus;
    // Each verse's items; a cross-reference note shows one mark for all its targets.
    if (options.headings) {
        // Headings are left out here when the options hide them. Notes and spans are grouped
        // whatever the options say, and append_verse_text receives the options through the render.
        // Past its cap a list takes no more items, so the earliest ones in the apparatus stay.
        for (qsizetype i = 0; i < apparatus.headings.size(); ++i) {
            QList<int>& list = _items->headings[apparatus.headings[i].verse];
            if (list.size() < MAX_VERSE_HEADINGS) {
                list.append(static_cast<int>(i));
            }
        }
    }
    for (qsizetype i = 0; i < apparatus.footnotes.size(); ++i) {
        QList<int>& list = _items->verses[apparatus.footnotes[i].verse].footnotes;
        if (list.size() < MAX_VERSE_FOOTNOTES) {
            list.append(static_cast<int>(i));
        }
    }
    QSet<std::pair<int, int>> notes_seen;
    for (qsizetype i = 0; i < apparatus.crossrefs.size(); ++i) {
        const CrossRef& ref = apparatus.crossrefs[i];
        QList<int>& list = _items->verses[ref.verse].crossrefs;
        // One note can fill several rows, one for each target. If rows 0 and 1 are note 1 of verse
        // 3 and row 2 is its note 2, the list becomes 0, 2. The verse is part of the key because
        // another verse may use the same note number.
        if (list.size() < MAX_VERSE_CROSSREFS && !notes_seen.contains({ref.verse, ref.note})) {
            notes_seen.insert({ref.verse, ref.note});
            list.append(static_cast<int>(i));
        }
    }
    for (qsizetype i = 0; i < apparatus.spans.size(); ++i) {
        QList<int>& list = _items->verses[apparatus.spans[i].verse].spans;
        if (list.size() < MAX_VERSE_SPANS) {
            list.append(static_cast<int>(i));
        }
    }
    _items->flowing = _render->flows();
}

// On the screen the number is a bookmark link behind an empty named link; on paper it is a plain
// span, where bookmarked and target have no effect. chapter_display_html finds the named link by
// its exact opening text, so the two must change together.
void ChapterWriter::_number(QString& out, const Verse& verse, bool target) const {
    const QString num = QString::number(verse.num);
    if (_medium == ChapterMedium::Screen) {
        out += QLatin1String("<a name='v");
        out += num;
        out += _marks.bookmarked.contains(verse.num)
                   ? QLatin1String("'></a><a class='num bookmarked")
                   : QLatin1String("'></a><a class='num");
        if (target) {
            out += QLatin1String(" target");
        }
        out += QLatin1String("' href='");
        out += chapter_link(BOOKMARK_SCHEME, num);
        out += QLatin1String("'>");
        out += num;
        out += QLatin1String("</a>");
    } else {
        out += QLatin1String("<span class='num'>");
        out += num;
        out += QLatin1String("</span>");
    }
    // The marker goes before the space, so it sits against the number and not against the first
    // word.
    if (_marks.layer != nullptr) {
        append_note_marker(out, *_marks.layer, verse.num, num);
    }
    // Paper keeps the number with the word after it.
    out += _medium == ChapterMedium::Screen ? QLatin1String(" ") : QLatin1String("&nbsp;");
}

// Writes either the End headings of a verse or all its others, as end says; callers invoke it on
// both sides of the verse. It may close the open paragraph, so flowing text must look at
// _block_open again afterwards.
void ChapterWriter::_headings(QString& out, int verse, bool end) {
    if (_render == nullptr) {
        return;
    }
    const auto found = _items->headings.constFind(verse);
    if (found == _items->headings.cend()) {
        return;
    }
    for (const int i : *found) {
        const Heading& heading = _render->apparatus.headings[i];
        if ((heading.kind == Heading::Kind::End) != end) {
            continue;
        }
        // An empty block would lend its heading state to the verse after it.
        const QString text = heading.text.simplified();
        if (text.isEmpty()) {
            continue;
        }
        // A heading never runs on in a paragraph.
        if (_block_open) {
            out += QLatin1String("</p>");
            _block_open = false;
        }
        const QLatin1String kind(heading_class(heading.kind));
        out += QLatin1String("\n<p class='");
        out += kind;
        out += QLatin1String("' style='-qt-user-state:");
        out += QString::number(HEADING_BLOCK_STATE);
        out += QLatin1String("'><span class='");
        out += kind;
        out += QLatin1String("'>");
        out += html_escape(text);
        out += QLatin1String("</span></p>");
    }
}

// Takes one of three ways: plain escaped text without an apparatus, escaped text for a verse with
// no items, or append_verse_text for the rest. The first can ignore target, since body passes it
// as true just in flowing text, which needs an apparatus.
void ChapterWriter::_text(QString& out, const Verse& verse, bool in_paragraphs, bool target) {
    if (_render == nullptr) {
        out += html_escape(verse.text);
        return;
    }
    const auto found = _items->verses.constFind(verse.num);
    if (found == _items->verses.cend()) {
        const bool tinted = target && !verse.text.isEmpty();
        if (tinted) {
            out += QLatin1String("<span class='tg'>");
        }
        out += html_escape(verse.text);
        if (tinted) {
            out += QLatin1String("</span>");
        }
        return;
    }
    // The counter and the written list belong to the writer and run on from verse to verse, so
    // labels do not start again at each one. Verses must therefore be written in reading order,
    // once each.
    append_verse_text(out, verse.text, *found, *_render, in_paragraphs, target, _mark_counter,
                      &_written);
}

// Each verse goes out as its leading headings, its number, its text and its End headings. In
// flowing text a block may stay open from one verse to the next, and _block_open records that;
// otherwise each verse opens and closes its own paragraph.
QString ChapterWriter::body(const QList<Verse>& verses) {
    const bool screen = _medium == ChapterMedium::Screen;
    const bool keep = _marks.layer != nullptr && !_marks.layer->empty();
    QString body;
    // One buffer for the whole chapter, written in place: this runs at every chapter step.
    qsizetype length = 0;
    for (const Verse& verse : verses) {
        // The extra 112 leaves room for a verse's markup: verses of 100 and 60 characters reserve
        // 384. It is just an estimate, and the string still grows if the markup takes more.
        length += verse.text.size() + 112;
    }
    body.reserve(length);

    // Headings the edition keeps before the first verse (a Psalm's title on its verse 0).
    if (_render != nullptr && !verses.isEmpty()) {
        QList<int> before;
        // A QHash has no useful order, so the numbers below the first verse are gathered and
        // sorted before their headings are written.
        for (auto it = _items->headings.cbegin(); it != _items->headings.cend(); ++it) {
            if (it.key() < verses.first().num) {
                before.append(it.key());
            }
        }
        std::sort(before.begin(), before.end());
        for (const int verse : before) {
            _headings(body, verse, false);
            _headings(body, verse, true);
        }
    }
    for (const Verse& verse : verses) {
        // Both ends of the range count: marked 3 with last_marked 5 takes in verses 3, 4 and 5.
        // Paper shows no jump target.
        const bool target = screen && _marks.marked && verse.num >= *_marks.marked &&
                            verse.num <= _marks.last_marked;
        const QLatin1String highlight =
            keep ? highlight_class(*_marks.layer, verse.num) : QLatin1String();
        // A highlight stays in sight on a marked verse: the mark goes on the number.
        const bool tinted = target && highlight.isEmpty();
        _headings(body, verse.num, false);
        if (_items->flowing) {
            // A paragraph or line that starts with the verse opens before its number.
            std::optional<QString> starts;
            // value() gives an empty set of items for a verse without an entry and adds nothing to
            // the hash. The loop keeps that temporary alive while it walks its spans.
            for (const int i : _items->verses.value(verse.num).spans) {
                const Span& span = _render->apparatus.spans[i];
                if ((span.kind == Span::Kind::Para || span.kind == Span::Kind::Line) &&
                    span.start == 0) {
                    // When several spans start at 0, the last in the list decides the class.
                    starts = block_class(span);
                    if (span.kind == Span::Kind::Line) {
                        // The space between verses goes above the verse's first line.
                        *starts += QLatin1String(" vs");
                    }
                }
            }
            // A verse opens a block when the edition starts one there or when none is open, as
            // after a heading; the latter falls back to "pp". Otherwise it runs on after a space.
            // So if verse 1 starts a paragraph and verse 2 starts nothing, both share one block.
            if (starts || !_block_open) {
                if (_block_open) {
                    body += QLatin1String("</p>");
                }
                body += QLatin1String("\n<p class='");
                body += starts.value_or(QStringLiteral("pp"));
                body += QLatin1String("'>");
                _block_open = true;
            } else {
                body += QLatin1Char(' ');
            }
            // The tint is closed again after the number because _text tints the words itself. A
            // highlight's span stays open over number and text and is closed after _text.
            if (tinted) {
                body += QLatin1String("<span class='tg'>");
                _number(body, verse, false);
                body += QLatin1String("</span>");
            } else if (!highlight.isEmpty()) {
                body += QLatin1String("<span class='") + highlight + QLatin1String("'>");
                _number(body, verse, target);
            } else {
                _number(body, verse, false);
            }
            _text(body, verse, true, tinted);
            if (!highlight.isEmpty()) {
                body += QLatin1String("</span>");
            }
        } else {
            if (!body.isEmpty()) {
                body += QLatin1Char('\n');
            }
            // chapter_display_html looks for exactly this opening, so the id must stay the first
            // attribute and keep its single quotes.
            body += screen
                        ? QLatin1String("<p id='v") + QString::number(verse.num) + QLatin1Char('\'')
                        : QStringLiteral("<p");
            // A tinted verse has no highlight, so at most one class attribute is written.
            if (tinted) {
                body += QLatin1String(" class='target'");
            } else if (screen && !highlight.isEmpty()) {
                body += QLatin1String(" class='") + highlight + QLatin1Char('\'');
            }
            body += QLatin1Char('>');
            // Paper takes the highlight on the words: the printout draws lines, not blocks.
            const bool on_words = !screen && !highlight.isEmpty();
            if (on_words) {
                body += QLatin1String("<span class='") + highlight + QLatin1String("'>");
            }
            // The number takes the target mark just for a marked verse that is also highlighted;
            // otherwise the paragraph's own background shows it.
            _number(body, verse, target && !tinted);
            _text(body, verse, false, false);
            if (on_words) {
                body += QLatin1String("</span>");
            }
            body += QLatin1String("</p>");
        }
        _headings(body, verse.num, true);
    }
    if (_block_open) {
        body += QLatin1String("</p>");
        _block_open = false;
    }
    // Headings and flowing blocks begin with a newline, which would otherwise stand at the head of
    // the body.
    if (body.startsWith(QLatin1Char('\n'))) {
        body.remove(0, 1);
    }
    return body;
}

// The verse gets no paragraph of its own and never flows, even when the chapter would. The first
// call also writes the headings kept on lower verse numbers, and before_done stops later calls
// from repeating them, so one writer must be given the verses in ascending order.
QString ChapterWriter::verse_cell(const Verse& verse) {
    QString cell;
    if (_render != nullptr && !_items->before_done) {
        _items->before_done = true;
        QList<int> before;
        for (auto it = _items->headings.cbegin(); it != _items->headings.cend(); ++it) {
            if (it.key() < verse.num) {
                before.append(it.key());
            }
        }
        std::sort(before.begin(), before.end());
        for (const int number : before) {
            _headings(cell, number, false);
            _headings(cell, number, true);
        }
    }
    _headings(cell, verse.num, false);
    const QLatin1String highlight =
        _marks.layer != nullptr ? highlight_class(*_marks.layer, verse.num) : QLatin1String();
    if (!highlight.isEmpty()) {
        cell += QLatin1String("<span class='") + highlight + QLatin1String("'>");
    }
    _number(cell, verse, false);
    _text(cell, verse, false, false);
    if (!highlight.isEmpty()) {
        cell += QLatin1String("</span>");
    }
    _headings(cell, verse.num, true);
    if (cell.startsWith(QLatin1Char('\n'))) {
        cell.remove(0, 1);
    }
    return cell;
}

// Builds the base style, adds the rules of the marks, then lets a ChapterWriter fill the body. An
// empty verse list gives a single notice paragraph instead.
QString chapter_html(const QList<Verse>& verses, const QSet<int>& bookmarked,
                     const QString& font_key, int font_size, bool dark_mode,
                     std::optional<int> marked, std::optional<int> marked_last,
                     const ApparatusRender* apparatus, const VerseLayer* layer) {
    const Palette& colours = palette(dark_mode);
    const QLatin1String text_color(colours.chapter_text);
    const QLatin1String num_color(colours.verse_number);
    const QLatin1String bookmarked_color(colours.bookmarked_number);
    const QLatin1String empty_color(colours.empty_note);
    const QString family = font_key == QLatin1String("literata") ? QStringLiteral("Literata")
                                                                 : QStringLiteral("Georgia");
    const int num_size = verse_number_size(font_size);

    QString style;
    // The sizes are passed as strings because this form of arg() takes strings and fills all the
    // places in one pass, so an inserted value is not searched for further places.
    style += QStringLiteral(
                 "body { color: %1; font-family: '%2', Georgia, serif; font-size: %3px; "
                 "line-height: 1.6; }\n")
                 .arg(text_color, family, QString::number(font_size));
    style += QStringLiteral("p { margin: 0 0 12px 0; }\n");
    style += QStringLiteral(
                 "a.num { color: %1; font-weight: 700; font-size: %2px; text-decoration: none; "
                 "}\n")
                 .arg(num_color, QString::number(num_size));
    style += QStringLiteral("a.bookmarked { color: %1; }\n").arg(bookmarked_color);
    style += QStringLiteral(".empty { color: %1; text-align: center; margin-top: 40px; }\n")
                 .arg(empty_color);

    // The larger number ends the range, so marked 7 without marked_last gives 7 to 7, and a
    // marked_last of 4 does the same. An empty chapter drops the apparatus and with it its rules.
    const ChapterMarks marks{bookmarked, marked,
                             std::max(marked.value_or(0), marked_last.value_or(0)),
                             verses.isEmpty() ? nullptr : apparatus, layer};
    style += chapter_marks_style(marks, dark_mode, font_size, ChapterMedium::Screen);
    QString body;
    if (verses.isEmpty()) {
        body = QStringLiteral("<p class='empty'>") +
               QCoreApplication::translate("ReaderPane", "Not available in this edition") +
               QStringLiteral("</p>");
    } else {
        body = ChapterWriter(marks, ChapterMedium::Screen).body(verses);
    }
    return QStringLiteral("<html><head><style>\n") + style +
           QStringLiteral("</style></head><body>\n") + body + QStringLiteral("\n</body></html>");
}

// Copies the document in one forward pass and leaves out the two anchor forms that ChapterWriter
// writes. It matches their exact text and does not parse HTML, so other markup passes unchanged.
QString chapter_display_html(const QString& chapter_html) {
    // Verse texts are escaped, so every '<' opens the document's own markup.
    static const QLatin1String paragraph_id("<p id='v");
    static const QLatin1String named_link("<a name='v");
    static const QLatin1String link_end("</a>");
    const QStringView html(chapter_html);
    QString shown;
    shown.reserve(html.size());
    qsizetype at = 0;
    while (at < html.size()) {
        const qsizetype open = html.indexOf(QLatin1Char('<'), at);
        if (open < 0) {
            shown += html.mid(at);
            break;
        }
        shown += html.mid(at, open - at);
        const QStringView rest = html.mid(open);
        if (rest.startsWith(paragraph_id)) {
            // "<p id='v12' class='target'>" becomes "<p class='target'>".
            const qsizetype quote = html.indexOf(QLatin1Char('\''), open + paragraph_id.size());
            shown += QLatin1String("<p");
            // Copying resumes just after the id's closing quote, so a class attribute that follows
            // is kept. With no closing quote the rest of the input is dropped and the loop ends.
            at = quote < 0 ? html.size() : quote + 1;
        } else if (rest.startsWith(named_link)) {
            // For "<a name='v12'></a><a class='num'" the first closing tag ends the empty link,
            // and copying goes on at the number's own link.
            const qsizetype end = html.indexOf(link_end, open);
            at = end < 0 ? html.size() : end + link_end.size();
        } else {
            // Stepping past the bracket alone is enough: the next turn copies the rest of the tag
            // as ordinary text, and the position moves forward each time.
            shown += QLatin1Char('<');
            at = open + 1;
        }
    }
    return shown;
}
