// The printout: one document laid out for the device's pages, a running head and page numbers
// drawn around each page, and the PDF file written whole or not at all.
#include "views/chapterprint.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QLocale>
#include <QMarginsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <vector>

#include "files/atomicfile.h"
#include "look/themes.h"
#include "look/uiutil.h"
#include "reading/state.h"

namespace {

QString translated(const char* text) {
    return QCoreApplication::translate("ChapterPrint", text);
}

std::runtime_error failure(const QString& message) {
    return std::runtime_error(message.toStdString());
}

// Points per reading-size step: the reading size counts screen pixels, 96 to the inch.
constexpr double POINTS_PER_SIZE = 0.75;

QString points(double value) {
    return QString::number(value, 'f', 2) + QStringLiteral("pt");
}

void append_verse(QString& html, const Verse& verse) {
    html += QStringLiteral("<span class='num'>");
    html += QString::number(verse.num);
    html += QStringLiteral("</span>&nbsp;");
    html += html_escape(verse.text);
}

QString empty_note() {
    return QStringLiteral("<p class='empty'>") +
           html_escape(
               translated(QT_TRANSLATE_NOOP("ChapterPrint", "Not available in this edition"))) +
           QStringLiteral("</p>");
}

// The verse numbers of both columns in order, each with its place in either column (-1
// where that column lacks it): verses stand beside their namesakes.
std::map<int, std::pair<qsizetype, qsizetype>> paired_verses(const QList<Verse>& left,
                                                             const QList<Verse>& right) {
    std::map<int, std::pair<qsizetype, qsizetype>> rows;
    for (qsizetype i = 0; i < left.size(); ++i) {
        rows.try_emplace(left[i].num, i, -1);
    }
    for (qsizetype i = 0; i < right.size(); ++i) {
        rows.try_emplace(right[i].num, -1, -1).first->second.second = i;
    }
    return rows;
}

// A line of the document and where its block's layout stands on the document.
struct PlacedLine {
    QTextLayout* layout;
    int line;
    QPointF origin;
};

// Where each column's text stands across the page, as the layout placed it: from the left
// edge of its leftmost line to the right of its widest. One column takes the whole width.
QList<std::pair<double, double>> column_spans(const QTextDocument& document, int count,
                                              double width) {
    QList<std::pair<double, double>> spans(count, {width, 0.0});
    if (count == 1) {
        spans[0] = {0.0, width};
        return spans;
    }
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextTable* table = QTextCursor(block).currentTable();
        if (table == nullptr) {
            continue;
        }
        const int column = table->cellAt(block.position()).column();
        if (column < 0 || column >= count) {
            continue;
        }
        if (block.layout()->lineCount() == 0) {
            continue;
        }
        const QRectF rect = document.documentLayout()->blockBoundingRect(block);
        auto& [left, right] = spans[column];
        left = std::min(left, rect.left());
        right = std::max(right, rect.left() + block.layout()->lineAt(0).width());
    }
    for (auto& [left, right] : spans) {
        right = left < right ? right - left : 0.0;
    }
    return spans;
}

}  // namespace

PrintJob print_job_of(const AppState& state, int font_size) {
    PrintJob job;
    job.font_family = reading_font_family(state.font_key());
    job.font_size = font_size;
    const QList<int> panes =
        state.split() ? QList<int>{0, 1} : QList<int>{state.active_pane() < 1 ? 0 : 1};
    for (const int index : panes) {
        const PaneState& pane = state.pane(index);
        PrintColumn column;
        QString book_name;
        for (const Book& book : state.books(pane.edition_id)) {
            if (book.conical == pane.conical) {
                book_name = book.long_name;
                break;
            }
        }
        column.reference = QStringLiteral("%1 %2").arg(book_name, QString::number(pane.chapter));
        column.edition = pane.edition_id;
        for (const Edition& edition : state.editions()) {
            if (edition.id == pane.edition_id) {
                column.edition = edition.display_name;
                break;
            }
        }
        column.verses = state.verses(index);
        job.columns.append(column);
    }
    return job;
}

QString print_html(const PrintJob& job) {
    const Palette& colours = palette(false);
    const double size = job.font_size * POINTS_PER_SIZE;
    QString html = QStringLiteral("<html><head><style>\n");
    html +=
        QStringLiteral("body { color: %1; font-family: '%2', Georgia, serif; font-size: %3; }\n")
            .arg(QLatin1String(colours.chapter_text), job.font_family, points(size));
    html += QStringLiteral("p, td { line-height: 115%; }\n");
    // Margins and paddings take pixels only (the layout scales them to the device).
    html += QStringLiteral("p { margin-bottom: %1px; }\n")
                .arg(QString::number(job.font_size * 0.5, 'f', 2));
    html += QStringLiteral("span.num { color: %1; font-weight: 700; font-size: %2; }\n")
                .arg(QLatin1String(colours.verse_number), points(std::max(7.0, size * 0.75)));
    html += QStringLiteral(".empty { color: %1; }\n").arg(QLatin1String(colours.empty_note));
    html += QStringLiteral("</style></head><body>\n");

    qsizetype length = 0;
    for (const PrintColumn& column : job.columns) {
        for (const Verse& verse : column.verses) {
            length += verse.text.size() + 80;
        }
    }
    html.reserve(html.size() + length + 64);
    if (job.columns.size() == 1) {
        const QList<Verse>& verses = job.columns.front().verses;
        if (verses.isEmpty()) {
            html += empty_note();
        }
        for (const Verse& verse : verses) {
            html += QStringLiteral("<p>");
            append_verse(html, verse);
            html += QStringLiteral("</p>\n");
        }
    } else if (job.columns.size() == 2) {
        const QList<Verse>& left = job.columns[0].verses;
        const QList<Verse>& right = job.columns[1].verses;
        // Half the gap on each side of the middle.
        const QString gap = QString::number(job.font_size * 0.75, 'f', 2) + QStringLiteral("px");
        const QString below = QString::number(job.font_size * 0.5, 'f', 2) + QStringLiteral("px");
        const QString cell_left =
            QStringLiteral("<td width='50%' style='padding-right: %1; padding-bottom: %2;'>")
                .arg(gap, below);
        const QString cell_right =
            QStringLiteral("<td width='50%' style='padding-left: %1; padding-bottom: %2;'>")
                .arg(gap, below);
        html += QStringLiteral("<table width='100%' cellspacing='0' cellpadding='0'>\n");
        if (left.isEmpty() && right.isEmpty()) {
            html += QStringLiteral("<tr>") + cell_left + empty_note() + QStringLiteral("</td>") +
                    cell_right + empty_note() + QStringLiteral("</td></tr>\n");
        }
        for (const auto& [num, at] : paired_verses(left, right)) {
            html += QStringLiteral("<tr>") + cell_left;
            if (at.first >= 0) {
                append_verse(html, left[at.first]);
            }
            html += QStringLiteral("</td>") + cell_right;
            if (at.second >= 0) {
                append_verse(html, right[at.second]);
            }
            html += QStringLiteral("</td></tr>\n");
        }
        html += QStringLiteral("</table>\n");
    }
    html += QStringLiteral("</body></html>");
    return html;
}

QPageSize default_page_size() {
    return QPageSize(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem
                         ? QPageSize::Letter
                         : QPageSize::A4);
}

int paint_job(QPagedPaintDevice& device, const PrintJob& job) {
    if (job.columns.isEmpty()) {
        throw failure(translated(QT_TRANSLATE_NOOP("ChapterPrint", "There is nothing to print.")));
    }
    QPainter painter;
    if (!painter.begin(&device)) {
        throw failure(
            translated(QT_TRANSLATE_NOOP("ChapterPrint", "The printer could not be started.")));
    }
    const Palette& colours = palette(false);
    const double size = job.font_size * POINTS_PER_SIZE;

    // Laid out on the device itself, so that the points of the document are the page's.
    QTextDocument document;
    document.documentLayout()->setPaintDevice(&device);
    document.setDocumentMargin(0);
    QFont body_font(job.font_family);
    body_font.setPointSizeF(size);
    document.setDefaultFont(body_font);
    document.setHtml(print_html(job));

    QFont head_font(job.font_family);
    head_font.setPointSizeF(std::max(7.0, size * 0.75));
    const QFontMetricsF head_metrics(head_font, &device);
    const double line = head_metrics.height();
    const double width = device.width();
    const double height = device.height();
    // The head: a line of text, then a rule halfway down a line's gap; the foot: a gap, then
    // the page number.
    const double head = line * 2.0;
    const double foot = line * 2.0;
    const QRectF body(0, head, width, height - head - foot);
    if (body.height() < line * 3 || width < line * 6) {
        painter.end();
        throw failure(translated(
            QT_TRANSLATE_NOOP("ChapterPrint", "The page is too small for the printout.")));
    }
    document.setPageSize(body.size());
    const int pages = std::max(1, document.pageCount());
    const QList<std::pair<double, double>> spans =
        column_spans(document, static_cast<int>(job.columns.size()), width);
    const int dpi = std::max(1, device.logicalDpiY());

    // Each line on the page its top stands on, drawn alone: the layout moves lines so that
    // none straddles a page's edge, but drawing the whole document under a clip would put
    // the lines of the other pages into each page as hidden text, which a reader of the
    // PDF's text would read twice.
    std::vector<std::vector<PlacedLine>> lines(static_cast<std::size_t>(pages));
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextLayout* layout = block.layout();
        const QPointF origin = document.documentLayout()->blockBoundingRect(block).topLeft();
        for (int index = 0; index < layout->lineCount(); ++index) {
            const double top = origin.y() + layout->lineAt(index).y();
            const int page_of_line =
                std::clamp(static_cast<int>((top + 1.0) / body.height()), 0, pages - 1);
            lines[static_cast<std::size_t>(page_of_line)].push_back({layout, index, origin});
        }
    }
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !device.newPage()) {
            painter.end();
            throw failure(translated(
                QT_TRANSLATE_NOOP("ChapterPrint", "The printer did not take the next page.")));
        }
        painter.setFont(head_font);
        painter.setPen(QColor(QLatin1String(colours.empty_note)));
        for (int index = 0; index < job.columns.size(); ++index) {
            const auto [left, span] = spans[index];
            const PrintColumn& column = job.columns[index];
            const QRectF cell(left, 0, span, line);
            const double reference_width =
                std::min(span, head_metrics.horizontalAdvance(column.reference));
            painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                             head_metrics.elidedText(column.reference, Qt::ElideRight, span));
            // The edition fills what the reference leaves, a space's width apart.
            const double room =
                span - reference_width - head_metrics.horizontalAdvance(QStringLiteral("    "));
            if (room > 0) {
                painter.drawText(cell, Qt::AlignRight | Qt::AlignVCenter,
                                 head_metrics.elidedText(column.edition, Qt::ElideRight, room));
            }
        }
        painter.setPen(QPen(QColor(QLatin1String(colours.card_border)), dpi / 96.0));
        painter.drawLine(QPointF(0, line * 1.4), QPointF(width, line * 1.4));

        painter.save();
        painter.translate(0, body.top() - page * body.height());
        painter.setPen(QColor(QLatin1String(colours.chapter_text)));
        for (const PlacedLine& placed : lines[page]) {
            placed.layout->lineAt(placed.line).draw(&painter, placed.origin);
        }
        painter.restore();

        painter.setFont(head_font);
        painter.setPen(QColor(QLatin1String(colours.empty_note)));
        painter.drawText(QRectF(0, height - line, width, line), Qt::AlignHCenter | Qt::AlignBottom,
                         QString::number(page + 1));
    }
    if (!painter.end()) {
        throw failure(
            translated(QT_TRANSLATE_NOOP("ChapterPrint", "The printout could not be finished.")));
    }
    return pages;
}

int write_pdf(const PrintJob& job, const QString& path) {
    const auto told = [&path](const QString& why) {
        return failure(
            translated(QT_TRANSLATE_NOOP("ChapterPrint", "The PDF could not be saved as %1: %2"))
                .arg(path, why));
    };
    // The whole file is made in memory first: nothing reaches the disk until it is complete.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    int pages = 0;
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Vira Vedad"));
        if (!job.columns.isEmpty()) {
            writer.setTitle(job.columns.front().reference + QStringLiteral(" \u2014 ") +
                            job.columns.front().edition);
        }
        writer.setPageSize(default_page_size());
        writer.setPageMargins(QMarginsF(18, 14, 18, 14), QPageLayout::Millimeter);
        try {
            pages = paint_job(writer, job);
        } catch (const std::exception& e) {
            throw told(QString::fromUtf8(e.what()));
        }
    }
    AtomicFile file(std::filesystem::path(QFile::encodeName(path).toStdString()),
                    AtomicFile::Naming::Unique, AtomicFile::Durability::Synced);
    std::error_code error = file.open();
    if (!error) {
        error = file.write(buffer.data().constData(), static_cast<std::size_t>(buffer.size()));
    }
    if (!error) {
        error = file.commit();
    }
    if (error) {
        throw told(QString::fromLocal8Bit(error.message().c_str()));
    }
    return pages;
}
