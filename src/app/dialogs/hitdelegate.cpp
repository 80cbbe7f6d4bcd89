// Draws each search hit as the reference over the verse, its matched stretches marked.
#include "dialogs/hitdelegate.h"

#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

QString hit_reference(const SearchHit& hit) {
    return QStringLiteral("%1 %2:%3")
        .arg(hit.book_name, QString::number(hit.chapter), QString::number(hit.verse));
}

QList<std::pair<qsizetype, qsizetype>> marked_spans(const SearchHit& hit) {
    QList<std::pair<qsizetype, qsizetype>> spans;
    const qsizetype size = hit.text.size();
    qsizetype at = 0;
    for (const MatchRange& range : hit.matches) {
        const qsizetype start = std::clamp(range.start, at, size);
        const qsizetype end = std::clamp(range.start + range.length, start, size);
        if (end == start) {
            continue;
        }
        spans.append({start, end});
        at = end;
    }
    return spans;
}

HitDelegate::HitDelegate(QListView* list, Colours colours)
    : QStyledItemDelegate(list), _list(list), _colours(colours) {}

QRect HitDelegate::text_rect(QStyleOptionViewItem& option, const QModelIndex& index) const {
    initStyleOption(&option, index);
    option.text.clear();
    const QWidget* widget = option.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    return style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
}

qreal HitDelegate::lay_out(QTextLayout& layout, const SearchHit& hit, const QFont& font,
                           int width) const {
    const QString reference = hit_reference(hit);
    const qsizetype offset = reference.size() + 1;
    // The reference on a line of its own; a line break in the verse stays one, as pre-wrap
    // keeps it, and blanks are kept as they are.
    QString text = reference + QChar(QChar::LineSeparator) + hit.text;
    text.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    layout.setText(text);
    layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);

    QTextCharFormat mark;
    mark.setFontWeight(QFont::Bold);
    mark.setBackground(_colours.mark);
    QList<QTextLayout::FormatRange> formats;
    for (const auto& [start, end] : marked_spans(hit)) {
        formats.append({static_cast<int>(offset + start), static_cast<int>(end - start), mark});
    }
    layout.setFormats(formats);

    const qreal line_width = std::max(width, 1);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(line_width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

void HitDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    const QVariant value = index.data(HIT_ROLE);
    if (value.metaType() != QMetaType::fromType<SearchHit>()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item = option;
    const QRect rect = text_rect(item, index);
    // The panel (background, selection, focus) as the style draws it, without its text.
    const QWidget* widget = item.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    QTextLayout layout;
    lay_out(layout, value.value<SearchHit>(), item.font, rect.width());
    painter->save();
    painter->setPen((item.state & QStyle::State_Selected) != 0 ? _colours.selected_text
                                                               : _colours.text);
    painter->setClipRect(rect);
    layout.draw(painter, rect.topLeft());
    painter->restore();
}

QSize HitDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QVariant value = index.data(HIT_ROLE);
    if (value.metaType() != QMetaType::fromType<SearchHit>()) {
        return QStyledItemDelegate::sizeHint(option, index);
    }
    // Items take the list's full width and wrap the verse to it.
    QStyleOptionViewItem item = option;
    const int width = _list->viewport()->width();
    item.rect = QRect(0, 0, width, 1000);
    const QRect rect = text_rect(item, index);
    QTextLayout layout;
    const qreal text_height = lay_out(layout, value.value<SearchHit>(), item.font, rect.width());
    const int height =
        static_cast<int>(std::ceil(text_height)) + (item.rect.height() - rect.height());
    return {width, height};
}
