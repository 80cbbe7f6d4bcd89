// Draws each search hit as a small rich-text document with its matched stretches marked.
#include "hitdelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

// Turns a search hit into HTML with its matches in bold, and paints and measures list items that
// carry such HTML. The delegate reads the HTML from MARKED_ROLE; an item without any is left to
// the base class. Painting and measuring share text_rect and lay_out, so the height reserved for
// an item fits the text drawn in it.
QString marked_html(const SearchHit& hit) {
    const QString reference =
        QStringLiteral("%1 %2:%3")
            .arg(hit.book_name, QString::number(hit.chapter), QString::number(hit.verse));
    // pre-wrap: rich text would otherwise fold runs of blanks that the reader searched for.
    QString html = QStringLiteral("<div style=\"white-space: pre-wrap\">") +
                   reference.toHtmlEscaped() + QStringLiteral("<br>");
    const QString& text = hit.text;
    qsizetype at = 0;
    for (const MatchRange& range : hit.matches) {
        // at marks the end of the text already written, so overlapping ranges repeat nothing. With
        // ten characters and ranges 2+4 and 4+5, the first marks 2 to 6 and the second only 6 to
        // 9. A range lying wholly before at becomes empty and is skipped.
        const qsizetype start = std::clamp(range.start, at, text.size());
        const qsizetype end = std::clamp(range.start + range.length, start, text.size());
        if (end == start) {
            continue;
        }
        html += text.mid(at, start - at).toHtmlEscaped();
        html += QStringLiteral("<b>") + text.mid(start, end - start).toHtmlEscaped() +
                QStringLiteral("</b>");
        at = end;
    }
    html += text.mid(at).toHtmlEscaped() + QStringLiteral("</div>");
    return html;
}

HitDelegate::HitDelegate(QListView* list, Colours colours)
    : QStyledItemDelegate(list), _list(list), _colours(colours) {}

// Also changes the caller's option: afterwards it holds the item's font, palette and state but no
// text, which paint and sizeHint rely on.
QRect HitDelegate::text_rect(QStyleOptionViewItem& option, const QModelIndex& index) const {
    initStyleOption(&option, index);
    option.text.clear();
    const QWidget* widget = option.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    return style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
}

void HitDelegate::lay_out(QTextDocument& document, const QString& html, const QFont& font,
                          int width) const {
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    // Must come before setHtml, as a default style sheet applies only to HTML set after it.
    document.setDefaultStyleSheet(
        QStringLiteral("b { background-color: %1; }").arg(_colours.mark.name()));
    document.setHtml(html);
    // At least 1, because a negative width would turn wrapping off.
    document.setTextWidth(std::max(width, 1));
}

void HitDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    const QString html = index.data(MARKED_ROLE).toString();
    if (html.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item = option;
    const QRect rect = text_rect(item, index);
    // The panel (background, selection, focus) as the style draws it, without its text.
    const QWidget* widget = item.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    QTextDocument document;
    lay_out(document, html, item.font, rect.width());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = item.palette;
    context.palette.setColor(QPalette::Text, (item.state & QStyle::State_Selected) != 0
                                                 ? _colours.selected_text
                                                 : _colours.text);
    // The painter is shared with the rest of the view, so the shift and the clip are undone
    // afterwards. The clip is set after the shift and therefore starts at the origin.
    painter->save();
    painter->translate(rect.topLeft());
    painter->setClipRect(QRect(QPoint(0, 0), rect.size()));
    document.documentLayout()->draw(painter, context);
    painter->restore();
}

QSize HitDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QString html = index.data(MARKED_ROLE).toString();
    if (html.isEmpty()) {
        return QStyledItemDelegate::sizeHint(option, index);
    }
    // Items take the list's full width and wrap the verse to it.
    QStyleOptionViewItem item = option;
    const int width = _list->viewport()->width();
    // The height of 1000 is provisional: only its difference from the text rectangle's height
    // counts. If the style leaves 994 for the text, 6 is added to the document's height.
    item.rect = QRect(0, 0, width, 1000);
    const QRect rect = text_rect(item, index);
    QTextDocument document;
    lay_out(document, html, item.font, rect.width());
    const int height = static_cast<int>(std::ceil(document.size().height())) +
                       (item.rect.height() - rect.height());
    return {width, height};
}
