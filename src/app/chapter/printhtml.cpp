// The printed chapter's document: the chapter writer's verses under the printout's own head.
#include "chapter/printhtml.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <map>

#include "chapter/chapterapparatus.h"
#include "chapter/chapterhtml.h"
#include "look/themes.h"
#include "look/uiutil.h"

namespace {

// Points per reading-size step: the reading size counts screen pixels, 96 to the inch.
constexpr double POINTS_PER_SIZE = 0.75;

// QString::number writes a decimal point whatever the locale, as a style rule needs; 12 becomes
// "12.00pt".
QString points(double value) {
    return QString::number(value, 'f', 2) + QStringLiteral("pt");
}

// A free function has no tr(), so the text is looked up under the context "ChapterPrint" by name.
// The translation is escaped because it goes into HTML as it is; the .empty rule of print_html
// colours it.
QString empty_note() {
    return QStringLiteral("<p class='empty'>") +
           html_escape(QCoreApplication::translate(
               "ChapterPrint",
               QT_TRANSLATE_NOOP("ChapterPrint", "Not available in this edition"))) +
           QStringLiteral("</p>");
}

// The verse numbers of both columns in order, each with its place in either column (-1
// where that column lacks it): verses stand beside their namesakes.
std::map<int, std::pair<qsizetype, qsizetype>> paired_verses(const QList<Verse>& left,
                                                             const QList<Verse>& right) {
    // The map sorts by verse number. With verses 1 and 2 on the left and 2 and 3 on the right the
    // rows are 1: (0, -1), 2: (1, 0) and 3: (-1, 1).
    std::map<int, std::pair<qsizetype, qsizetype>> rows;
    for (qsizetype i = 0; i < left.size(); ++i) {
        rows.try_emplace(left[i].num, i, -1);
    }
    for (qsizetype i = 0; i < right.size(); ++i) {
        // try_emplace leaves a row the left column made untouched and returns it, so this one line
        // serves both a shared verse and one only the right column has.
        rows.try_emplace(right[i].num, -1, -1).first->second.second = i;
    }
    return rows;
}

// A column's marks: its apparatus under the job's options, and the reader's layer.
struct ColumnMarks {
    // Stands at a fixed address while in use: marks.apparatus points to this very member.
    ApparatusRender render;
    ChapterMarks marks;

    // marks points into the column's layer, so the column must outlive this object. An empty layer
    // is passed as null, which is what notes_after tests for.
    ColumnMarks(const PrintColumn& column, const ReadingOptions& options)
        : render{column.apparatus, options},
          marks{{}, std::nullopt, 0, nullptr, column.layer.empty() ? nullptr : &column.layer} {
        // The apparatus stays null for a column without verses or when the options leave nothing
        // of it to show.
        if (!column.verses.isEmpty() && render.active()) {
            marks.apparatus = &render;
        }
    }
    // A copy's marks would still point to the render of the object it was copied from.
    ColumnMarks(const ColumnMarks&) = delete;
    ColumnMarks& operator=(const ColumnMarks&) = delete;
};

// What a page cannot show by pointing: the footnotes and cross-references whose marks the
// verses carry, and the reader's notes, each after its mark; nothing when there are none.
QString notes_after(const PrintColumn& column, const ColumnMarks& marks,
                    const ChapterWriter& writer, const QString& title) {
    // Must run after the writer has written its verses, since the footnotes and cross-references
    // listed are those it recorded on the way.
    QStringList lines;
    const ChapterApparatus& apparatus = column.apparatus;
    int label = 0;
    // One list holds both kinds of mark: a number from 0 up is an index into footnotes, a negative
    // one stands for crossrefs[-1 - written], so -1 is crossrefs[0] and -3 is crossrefs[2].
    for (const int written : writer.marks_written()) {
        if (written >= 0) {
            const Footnote& note = apparatus.footnotes[written];
            // The three values go in with one call to arg, so a "%1" inside a note's own text is
            // not taken for a place to fill. The label advances on footnotes alone;
            // cross-references all take the same dagger.
            lines << QStringLiteral("<span class='fn'>%1</span>&nbsp;%2&nbsp;%3")
                         .arg(mark_label(label++), QString::number(note.verse),
                              html_escape(note.text));
            continue;
        }
        const CrossRef& first = apparatus.crossrefs[-1 - written];
        QStringList targets;
        // The mark names only the first target of its note; every reference with the same verse
        // and note belongs to it, and they are joined on one line.
        for (const CrossRef& ref : apparatus.crossrefs) {
            if (ref.verse == first.verse && ref.note == first.note) {
                targets << html_escape(ref.text);
            }
        }
        lines << QStringLiteral("<span class='xr'>%1</span>&nbsp;%2&nbsp;%3")
                     .arg(QString(QChar(0x2020)), QString::number(first.verse),
                          targets.join(QStringLiteral("; ")));
    }
    if (marks.marks.layer != nullptr) {
        // A QHash gives its keys in no fixed order, so they are sorted to follow the verses.
        QList<int> noted = marks.marks.layer->notes.keys();
        std::sort(noted.begin(), noted.end());
        for (const int verse : noted) {
            const QString& text = marks.marks.layer->notes.value(verse);
            // append_note_marker draws no marker for an empty note either, so no line is left
            // without its mark.
            if (!text.isEmpty()) {
                // The text is escaped before its line breaks become <br>; the other way round the
                // tags would be escaped too and printed as text.
                lines << QStringLiteral("<span class='note'>%1</span>&nbsp;%2&nbsp;%3")
                             .arg(QString(QChar(0x270E)), QString::number(verse),
                                  html_escape(text).replace(QLatin1Char('\n'),
                                                            QStringLiteral("<br>")));
            }
        }
    }
    if (lines.isEmpty()) {
        return {};
    }
    // Set off from the text by a wider gap above the first.
    QString html;
    if (!title.isEmpty()) {
        // Prepended after the check for no lines, so a title never stands alone, and as the first
        // line it takes the wider gap.
        lines.prepend(QStringLiteral("<b>") + html_escape(title) + QStringLiteral("</b>"));
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        html += i == 0 ? QStringLiteral("<p class='notes first'>")
                       : QStringLiteral("<p class='notes'>");
        html += lines[i] + QStringLiteral("</p>\n");
    }
    return html;
}

}  // namespace

// The body and the notes are built before the head is finished, because the rules for notes are
// added only when there are some. The pieces are joined at the end. One column runs as plain text,
// two go into a table; with any other number the body stays empty.
QString print_html(const PrintJob& job) {
    const Palette& colours = palette(false);
    // In points: a reading size of 16 gives 12.
    const double size = job.font_size * POINTS_PER_SIZE;
    QString html = QStringLiteral("<html><head><style>\n");
    html +=
        QStringLiteral("body { color: %1; font-family: '%2', Georgia, serif; font-size: %3; }\n")
            .arg(QLatin1String(colours.chapter_text), job.font_family, points(size));
    html += QStringLiteral("p, td { line-height: 115%; }\n");
    // Margins and paddings take pixels only (the layout scales them to the device).
    html += QStringLiteral("p { margin-bottom: %1px; }\n")
                .arg(QString::number(job.font_size * 0.5, 'f', 2));
    // Three quarters of the text size but never under 7 points: 9 at a reading size of 16, while
    // 12 would give 6.75 and so takes 7.
    html += QStringLiteral("span.num { color: %1; font-weight: 700; font-size: %2; }\n")
                .arg(QLatin1String(colours.verse_number), points(std::max(7.0, size * 0.75)));
    html += QStringLiteral(".empty { color: %1; }\n").arg(QLatin1String(colours.empty_note));

    // Each column's marks, and the rules of every kind any column uses.
    std::vector<std::unique_ptr<ColumnMarks>> marks;
    QString marks_style;
    for (const PrintColumn& column : job.columns) {
        marks.push_back(std::make_unique<ColumnMarks>(column, job.options));
        const QString style =
            chapter_marks_style(marks.back()->marks, false, job.font_size, ChapterMedium::Print);
        // Two columns often need the same rule, such as one highlight colour used in both; it is
        // written once. This relies on chapter_marks_style putting each whole rule on a line of
        // its own.
        for (const QString& rule : style.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (!marks_style.contains(rule + QLatin1Char('\n'))) {
                marks_style += rule + QLatin1Char('\n');
            }
        }
    }
    QString body;
    QString notes;

    // A guess at the final length, with 80 characters of markup for each verse, to save
    // reallocations; a longer body still grows as needed.
    qsizetype length = 0;
    for (const PrintColumn& column : job.columns) {
        for (const Verse& verse : column.verses) {
            length += verse.text.size() + 80;
        }
    }
    body.reserve(length + 64);
    if (job.columns.size() == 1) {
        const QList<Verse>& verses = job.columns.front().verses;
        ChapterWriter writer(marks.front()->marks, ChapterMedium::Print);
        if (verses.isEmpty()) {
            body += empty_note();
        } else {
            body += writer.body(verses);
            body += QLatin1Char('\n');
        }
        // Takes the writer that wrote the body, as it holds the marks written. A single column
        // needs no title to say whose notes these are.
        notes += notes_after(job.columns.front(), *marks.front(), writer, QString());
    } else if (job.columns.size() == 2) {
        const QList<Verse>& left = job.columns[0].verses;
        const QList<Verse>& right = job.columns[1].verses;
        // A writer for each column, so that each records its own marks and the notes below can be
        // told apart.
        ChapterWriter left_writer(marks[0]->marks, ChapterMedium::Print);
        ChapterWriter right_writer(marks[1]->marks, ChapterMedium::Print);
        // Half the gap on each side of the middle.
        const QString gap = QString::number(job.font_size * 0.75, 'f', 2) + QStringLiteral("px");
        const QString below = QString::number(job.font_size * 0.5, 'f', 2) + QStringLiteral("px");
        const QString cell_left =
            QStringLiteral("<td width='50%' style='padding-right: %1; padding-bottom: %2;'>")
                .arg(gap, below);
        const QString cell_right =
            QStringLiteral("<td width='50%' style='padding-left: %1; padding-bottom: %2;'>")
                .arg(gap, below);
        body += QStringLiteral("<table width='100%' cellspacing='0' cellpadding='0'>\n");
        // With no verses at all the loop below makes no row, so this one carries the message. When
        // only one column is empty its cells are simply left blank.
        if (left.isEmpty() && right.isEmpty()) {
            body += QStringLiteral("<tr>") + cell_left + empty_note() + QStringLiteral("</td>") +
                    cell_right + empty_note() + QStringLiteral("</td></tr>\n");
        }
        for (const auto& [num, at] : paired_verses(left, right)) {
            body += QStringLiteral("<tr>") + cell_left;
            // The cell is written even when its verse is missing (-1), so that the other column
            // keeps its side.
            if (at.first >= 0) {
                body += left_writer.verse_cell(left[at.first]);
            }
            body += QStringLiteral("</td>") + cell_right;
            if (at.second >= 0) {
                body += right_writer.verse_cell(right[at.second]);
            }
            body += QStringLiteral("</td></tr>\n");
        }
        body += QStringLiteral("</table>\n");
        // Only after the loop, when both writers have met all their verses. The edition's name
        // heads each column's notes.
        notes += notes_after(job.columns[0], *marks[0], left_writer, job.columns[0].edition);
        notes += notes_after(job.columns[1], *marks[1], right_writer, job.columns[1].edition);
    }
    if (!notes.isEmpty()) {
        // At a reading size of 16: notes of 10.20pt, 4.00px between them and 24.00px above the
        // first of each column. Footnote and cross-reference marks share the colour %4.
        marks_style +=
            QStringLiteral(
                "p.notes { font-size: %1; margin-bottom: %2px; }\np.first { margin-top: %3px; }\n"
                "span.fn { color: %4; font-weight: 700; }\nspan.xr { color: %4; font-weight: 700; "
                "}\n"
                "span.note { color: %5; }\n")
                .arg(points(size * 0.85), QString::number(job.font_size * 0.25, 'f', 2),
                     QString::number(job.font_size * 1.5, 'f', 2), QLatin1String(colours.note_mark),
                     QLatin1String(colours.note_marker));
    }
    // Not added sooner, since the rules for notes may just have joined it.
    html += marks_style;
    html += QStringLiteral("</style></head><body>\n");
    html += body;
    html += notes;
    html += QStringLiteral("</body></html>");
    return html;
}
