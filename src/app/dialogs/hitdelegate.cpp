// Draws each search hit as the reference over the verse, its matched stretches marked.
#include "dialogs/hitdelegate.h"

#include <QListView>

#include <algorithm>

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

WrappedText HitDelegate::wrapped(const SearchHit& hit) const {
    const QString reference = hit_reference(hit);
    const qsizetype offset = reference.size() + 1;
    // The reference on a line of its own; a line break in the verse stays one, as pre-wrap
    // keeps it, and blanks are kept as they are.
    WrappedText text{reference + QChar(QChar::LineSeparator) + hit.text, {}};
    text.text.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));

    QTextCharFormat mark;
    mark.setFontWeight(QFont::Bold);
    mark.setBackground(_colours.mark);
    for (const auto& [start, end] : marked_spans(hit)) {
        text.formats.append(
            {static_cast<int>(offset + start), static_cast<int>(end - start), mark});
    }
    return text;
}

void HitDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    const QVariant value = index.data(HIT_ROLE);
    if (value.metaType() != QMetaType::fromType<SearchHit>()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    paint_wrapped_item(
        painter, item, wrapped(value.value<SearchHit>()),
        (item.state & QStyle::State_Selected) != 0 ? _colours.selected_text : _colours.text);
}

QSize HitDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QVariant value = index.data(HIT_ROLE);
    if (value.metaType() != QMetaType::fromType<SearchHit>()) {
        return QStyledItemDelegate::sizeHint(option, index);
    }
    // Items take the list's full width and wrap the verse to it.
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const int width = _list->viewport()->width();
    return {width, wrapped_item_height(item, wrapped(value.value<SearchHit>()), width)};
}
