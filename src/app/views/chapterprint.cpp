// The printout: one document laid out for the device's pages, a running head and page numbers
// drawn around each page, and the PDF file written whole or not at all.
#include "views/chapterprint.h"
#include "views/printservice.h"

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
    job.options = state.reading_options();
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
        if (job.options.shows_any()) {
            // The text prints without its apparatus rather than not at all, as it shows.
            try {
                column.apparatus = state.apparatus(index);
            } catch (const std::exception&) {
                column.apparatus = {};
            }
        }
        column.layer = VerseLayer{state.chapter_notes(index), state.chapter_highlights(index)};
        job.columns.append(column);
    }
    return job;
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

namespace {

std::runtime_error not_saved(const QString& path, const QString& why) {
    return failure(
        translated(QT_TRANSLATE_NOOP("ChapterPrint", "The PDF could not be saved as %1: %2"))
            .arg(path, why));
}

// The bytes as the file at path, whole or not at all: an existing file there is kept as it
// was when any step fails.
void save_whole(const QString& path, const QByteArray& bytes) {
    AtomicFile file(std::filesystem::path(QFile::encodeName(path).toStdString()),
                    AtomicFile::Naming::Unique, AtomicFile::Durability::Synced);
    std::error_code error = file.open();
    if (!error) {
        error = file.write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    if (!error) {
        error = file.commit();
    }
    if (error) {
        throw not_saved(path, QString::fromLocal8Bit(error.message().c_str()));
    }
}

// The job painted into a PDF in memory on layout; the pages.
int paint_pdf(QByteArray& bytes, const PrintJob& job, const QPageLayout& layout,
              const QString& title, int resolution, const QString& path) {
    // The whole file is made in memory first: nothing reaches the disk until it is complete.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("Vira Vedad"));
    writer.setTitle(title);
    writer.setResolution(resolution);
    writer.setPageLayout(layout);
    try {
        return paint_job(writer, job);
    } catch (const std::exception& e) {
        throw not_saved(path, QString::fromUtf8(e.what()));
    }
}

}  // namespace

int write_pdf(const PrintJob& job, const QString& path) {
    QString title;
    if (!job.columns.isEmpty()) {
        title = job.columns.front().reference + QStringLiteral(" \u2014 ") +
                job.columns.front().edition;
    }
    const QPageLayout layout(default_page_size(), QPageLayout::Portrait, QMarginsF(18, 14, 18, 14),
                             QPageLayout::Millimeter);
    QByteArray bytes;
    const int pages = paint_pdf(bytes, job, layout, title, 1200, path);
    save_whole(path, bytes);
    return pages;
}

int print_job(const PrintTarget& printer, const PrintJob& job) {
    const QString path = printer.pdf_file;
    if (path.isEmpty()) {
        return paint_job(printer.device, job);
    }
    // The printer would write the file as it goes: a full disk would leave half a file in
    // place of the old one, and say nothing.
    QByteArray bytes;
    const int pages =
        paint_pdf(bytes, job, printer.layout, printer.title, printer.resolution, path);
    save_whole(path, bytes);
    return pages;
}
