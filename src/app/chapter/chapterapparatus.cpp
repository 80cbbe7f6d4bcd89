// The edition's apparatus in the chapter document: headings, marks, spans and paragraphs.
#include "chapter/chapterapparatus.h"

#include <QLatin1String>
#include <algorithm>
#include <cmath>
#include <vector>

#include "chapter/chaptermedium.h"
#include "look/themes.h"
#include "look/uiutil.h"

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

namespace {

// A place inside a verse where something happens, in code points.
struct Event {
    enum Type { Mark, Break, Open, Close };
    int pos;
    Type type;
    int index;  // the footnote, cross-reference or span
};

void open_block(QString& out, const QString& css_class) {
    out += QLatin1String("\n<p class='");
    out += css_class;
    out += QLatin1String("'>");
}

// The divine name's letters after a word's first capital, told apart from the first: a
// name stored in capitals ("LORD") under small capitals would show in full capitals, since
// small capitals change only small letters. The stored text is kept as it is, for copying;
// the letters are drawn smaller instead.
void append_divine(QString& out, const QString& text, qsizetype from, qsizetype to) {
    qsizetype run = from;
    bool small = false;
    const auto flush = [&](qsizetype until) {
        if (until <= run) {
            return;
        }
        if (small) {
            out += QLatin1String("<span class='sc'>");
        }
        out += html_escape(text.mid(run, until - run));
        if (small) {
            out += QLatin1String("</span>");
        }
        run = until;
    };
    for (qsizetype i = from; i < to; ++i) {
        // A capital after a letter of its word, an apostrophe between ("LORD'S").
        qsizetype before = i - 1;
        while (before >= 0 && (text[before] == u'\'' || text[before] == u'\u2019')) {
            --before;
        }
        const bool smaller = text[i].isUpper() && before >= 0 && text[before].isLetter();
        if (smaller != small) {
            flush(i);
            small = smaller;
        }
    }
    flush(to);
}

}  // namespace

QString block_class(const Span& span) {
    if (span.kind == Span::Kind::Line) {
        return QStringLiteral("l%1").arg(std::clamp(span.level, 0, 3));
    }
    return QStringLiteral("pp");
}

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

bool ApparatusRender::flows() const {
    if (!options.paragraphs) {
        return false;
    }
    const auto breaks =
        std::count_if(apparatus.spans.cbegin(), apparatus.spans.cend(), [](const Span& span) {
            return span.kind == Span::Kind::Para || span.kind == Span::Kind::Line;
        });
    return breaks >= MIN_FLOWING_BREAKS;
}

QString mark_label(int n) {
    QString label;
    n = std::max(0, n);
    do {
        label.prepend(QChar(u'a' + n % 26));
        n = n / 26 - 1;
    } while (n >= 0);
    return label;
}

QString apparatus_style(const Palette& colours, const ApparatusRender& render, int font_size,
                        ChapterMedium medium) {
    // Raised text is drawn at two thirds of its size: the marks are asked for half as large
    // again as the verse numbers, so that they stand as tall as those and are as easy to hit.
    const int mark_size = (verse_number_size(font_size) * 3 + 1) / 2;
    QString style;
    // The block takes the margins and the alignment; the words inside it their look.
    style +=
        QStringLiteral(
            "p.hd-book { margin: 16px 0 6px 0; text-align: center; }\n"
            "p.hd-division { margin: 16px 0 6px 0; text-align: center; }\n"
            "p.hd-acrostic { margin: 16px 0 6px 0; }\np.hd-psalm { margin: 16px 0 6px 0; }\n"
            "p.hd-end { margin: 6px 0 16px 0; }\n"
            "span.hd-book { color: %1; font-size: %2; font-weight: 700; }\n"
            "span.hd-division { color: %1; font-size: %3; font-weight: 700; }\n"
            "span.hd-acrostic { color: %1; font-size: %3; font-weight: 700; }\n"
            "span.hd-psalm { color: %1; font-size: %4; font-style: italic; }\n"
            "span.hd-end { color: %1; font-size: %4; font-style: italic; }\n")
            .arg(QLatin1String(colours.heading_text), css_size(font_size + font_size / 3, medium),
                 css_size(font_size + font_size / 8, medium), css_size(font_size, medium));
    style += QStringLiteral(
                 "a.fn { color: %1; text-decoration: none; font-size: %2; font-weight: 700; }\n"
                 "a.xr { color: %1; text-decoration: none; font-size: %2; font-weight: 700; }\n")
                 .arg(QLatin1String(colours.note_mark), css_size(mark_size, medium));
    if (render.options.christ_red) {
        style += QStringLiteral("span.wj { color: %1; }\n").arg(QLatin1String(colours.christ_text));
    }
    // The divine name's later capitals at about the height of small letters.
    style +=
        QStringLiteral(
            "span.add { font-style: italic; }\nspan.dn { font-variant: small-caps; }\n"
            "span.sc { font-size: %1; }\n")
            .arg(css_size(std::max(1, static_cast<int>(std::lround(font_size * 0.78))), medium));
    if (render.flows()) {
        style += QStringLiteral("span.tg { background-color: %1; }\n")
                     .arg(QLatin1String(colours.target_verse));
        style += QStringLiteral("p.pp { margin: 0 0 12px 0; }\n");
        // A verse's lines stand together, closer than the prose's lines; the space goes
        // between verses, as a printed Bible sets its poetry.
        for (int level = 0; level <= 3; ++level) {
            style += QStringLiteral("p.l%1 { margin: 0 0 0 %2px; line-height: 1.3; }\n")
                         .arg(QString::number(level), QString::number(24 + 28 * level));
        }
        style += QStringLiteral("p.vs { margin-top: %1px; }\n")
                     .arg(QString::number(std::max(6, font_size * 3 / 4)));
    }
    return style;
}

void append_verse_text(QString& out, const QString& text, const VerseItems& items,
                       const ApparatusRender& render, bool in_paragraphs, bool target,
                       int& mark_counter, QList<int>* written) {
    // Where each code point starts in the UTF-16 text, and where the text ends.
    std::vector<qsizetype> at;
    at.reserve(static_cast<std::size_t>(text.size()) + 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())) {
            at.push_back(i);
        }
    }
    const int length = static_cast<int>(at.size());
    at.push_back(text.size());

    const ReadingOptions& options = render.options;
    const ChapterApparatus& apparatus = render.apparatus;
    std::vector<Event> events;
    if (options.footnotes) {
        for (const int i : items.footnotes) {
            const int offset = apparatus.footnotes[i].offset;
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
            events.push_back({span.start, Event::Open, i});
            events.push_back({span.end, Event::Close, i});
        }
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.pos != b.pos ? a.pos < b.pos : a.type < b.type;
    });

    int christ = 0, added = 0, divine = 0;
    int from = 0;
    const auto emit_text = [&](int to) {
        if (to <= from) {
            return;
        }
        const int from_was = from;
        const QString piece = divine > 0 ? QString() : text.mid(at[from], at[to] - at[from]);
        from = to;
        if (target)
            out += QLatin1String("<span class='tg'>");
        if (christ > 0)
            out += QLatin1String("<span class='wj'>");
        if (added > 0)
            out += QLatin1String("<span class='add'>");
        if (divine > 0) {
            out += QLatin1String("<span class='dn'>");
            append_divine(out, text, at[from_was], at[to]);
        } else {
            out += html_escape(piece);
        }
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
        emit_text(event.pos);
        switch (event.type) {
            case Event::Mark:
                if (written != nullptr) {
                    written->append(event.index);
                }
                if (event.index >= 0) {
                    out += QLatin1String("<a class='fn' href='");
                    out += chapter_link(NOTE_SCHEME, QString::number(event.index));
                    out += QLatin1String("'><sup>");
                    out += mark_label(mark_counter++);
                } else {
                    out += QLatin1String("<a class='xr' href='");
                    out += chapter_link(XREF_SCHEME, QString::number(-1 - event.index));
                    out += QLatin1String("'><sup>");
                    out += QChar(0x2020);
                }
                out += QLatin1String("</sup></a>");
                break;
            case Event::Break:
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
                    default:
                        divine += step;
                        break;
                }
                break;
            }
        }
    }
    emit_text(length);
}
