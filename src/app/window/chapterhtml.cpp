// The chapter document: a style head and one paragraph per verse.
#include <QCoreApplication>
#include <QLatin1String>
#include <algorithm>
#include <cmath>

#include "look/themes.h"
#include "look/uiutil.h"
#include "window/chapterapparatus.h"
#include "window/chapterkeep.h"
#include "window/chaptertext.h"
#include "window/readerpane.h"

// Builds a chapter's HTML as one string, then offers a second pass that strips the verse anchors
// from it. The style head is collected first, and the body comes from one of three branches: the
// apparatus body, a notice for an empty chapter, or a plain loop over the verses.
// chapter_display_html works on the finished string by matching literal tag openings, so the verse
// markup written by the loop and the patterns it looks for have to change together.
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
    // The whole part of size * 0.75, never below 10; in double, since a hand-edited size may
    // be any int.
    const int num_size = std::max(10, static_cast<int>(std::floor(font_size * 0.75)));
    // With marked 16 and no marked_last this gives 16; with marked_last 18 it gives 18. An end
    // before the start collapses to the start.
    const int last_marked = std::max(marked.value_or(0), marked_last.value_or(0));

    QString style;
    style += QStringLiteral(
                 "body { color: %1; font-family: '%2', Georgia, serif; font-size: %3px; "
                 "line-height: 1.6; }\n")
                 .arg(text_color, family, QString::number(font_size));
    style += QStringLiteral("p { margin: 0 0 12px 0; }\n");
    style += QStringLiteral(
                 "a.num { color: %1; font-weight: 700; font-size: %2px; text-decoration: none; "
                 "}\n")
                 .arg(num_color, QString::number(num_size));
    // Stays after a.num: both rules weigh the same, so the later colour wins on a link of class
    // 'num bookmarked', which keeps the size and weight of a.num.
    style += QStringLiteral("a.bookmarked { color: %1; }\n").arg(bookmarked_color);
    style += QStringLiteral(".empty { color: %1; text-align: center; margin-top: 40px; }\n")
                 .arg(empty_color);
    // A null layer and an empty one count alike, and each use of *layer below is guarded by this
    // flag.
    const bool keep = layer != nullptr && !layer->empty();
    if (keep) {
        style += keep_style(*layer, colours, num_size);
    }
    if (marked) {
        style += QStringLiteral("p.target { background-color: %1; }\n")
                     .arg(QLatin1String(colours.target_verse));
    }

    QString body;
    if (apparatus != nullptr && apparatus->active() && !verses.isEmpty()) {
        style += apparatus_style(colours, *apparatus, font_size);
        body = apparatus_body(verses, bookmarked, marked, last_marked, *apparatus, layer);
    } else if (verses.isEmpty()) {
        body = QStringLiteral("<p class='empty'>") +
               QCoreApplication::translate("ReaderPane", "Not available in this edition") +
               QStringLiteral("</p>");
    } else {
        // One buffer for the whole chapter, written in place: this runs at every chapter step.
        qsizetype length = 0;
        // The sum is only an estimate of text plus markup; a longer body still fits, at the cost
        // of a reallocation.
        for (const Verse& verse : verses) {
            length += verse.text.size() + 112;
        }
        body.reserve(length);
        for (const Verse& verse : verses) {
            const QString num = QString::number(verse.num);
            if (!body.isEmpty()) {
                body += QLatin1Char('\n');
            }
            body += QLatin1String("<p id='v");
            body += num;
            if (marked && verse.num >= *marked && verse.num <= last_marked) {
                // A verse gets a single class, so the target range wins over the reader's
                // highlight.
                body += QLatin1String("' class='target");
            } else if (keep && !highlight_class(*layer, verse.num).isEmpty()) {
                body += QLatin1String("' class='");
                body += highlight_class(*layer, verse.num);
            }
            body += QLatin1String("'><a name='v");
            body += num;
            body += bookmarked.contains(verse.num) ? QLatin1String("'></a><a class='num bookmarked")
                                                   : QLatin1String("'></a><a class='num");
            body += QLatin1String("' href='bookmark:");
            body += num;
            body += QLatin1String("'>");
            body += num;
            body += QLatin1String("</a>");
            if (keep) {
                append_note_marker(body, *layer, verse.num, num);
            }
            body += QLatin1Char(' ');
            // Escaping also keeps a '<' in the text from being taken for a tag by
            // chapter_display_html.
            body += html_escape(verse.text);
            body += QLatin1String("</p>");
        }
    }
    // Joined with + and not arg(), so a "%1" inside a verse stays as it is.
    return QStringLiteral("<html><head><style>\n") + style +
           QStringLiteral("</style></head><body>\n") + body + QStringLiteral("\n</body></html>");
}

// Copies the text between tags and decides at each '<' what to keep: "<p id='v12'><a
// name='v12'></a><a class='num'" comes out as "<p><a class='num'".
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
            // Continues after the id's closing quote, so a class attribute is copied in the next
            // round; without a closing quote the rest is dropped.
            at = quote < 0 ? html.size() : quote + 1;
        } else if (rest.startsWith(named_link)) {
            // The named link is written empty, so the first "</a>" is its own; any content inside
            // it would be lost.
            const qsizetype end = html.indexOf(link_end, open);
            at = end < 0 ? html.size() : end + link_end.size();
        } else {
            shown += QLatin1Char('<');
            // Moves past the bracket alone, and the rest of the tag is then copied like text.
            at = open + 1;
        }
    }
    return shown;
}
