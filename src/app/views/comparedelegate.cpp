// Draws each row of the every-edition view as its edition and reference over the text.
#include "views/comparedelegate.h"

#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "look/themes.h"
#include "reading/state.h"

CompareDelegate::CompareDelegate(QListView* list, const AppState& state)
    : QStyledItemDelegate(list), _list(list), _state(state) {}

QRect CompareDelegate::_text_rect(QStyleOptionViewItem& option, const QModelIndex& index) const {
    initStyleOption(&option, index);
    option.text.clear();
    const QWidget* widget = option.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    return style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
}

qreal CompareDelegate::_lay_out(QTextLayout& layout, const QModelIndex& index, const QFont& font,
                                int width, bool selected) const {
    const QString label = index.data(LABEL_ROLE).toString();
    const QString reference = index.data(REFERENCE_ROLE).toString();
    QString body = index.data(TEXT_ROLE).toString();
    const bool missing = index.data(MISSING_ROLE).toBool();
    // The heading on a line of its own; a line break in the text stays one.
    body.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    const QString heading = label + QStringLiteral("   ") + reference;
    layout.setText(heading + QChar(QChar::LineSeparator) + body);
    layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);

    const QColor note(QLatin1String(palette(_state.dark_mode()).edition_note));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat quiet;
    QTextCharFormat absent;
    absent.setFontItalic(true);
    // On the selection the grey of the notes would fade: the row keeps one colour there.
    if (!selected) {
        quiet.setForeground(note);
        absent.setForeground(note);
    }
    QList<QTextLayout::FormatRange> formats{{0, static_cast<int>(label.size()), bold},
                                            {static_cast<int>(heading.size() - reference.size()),
                                             static_cast<int>(reference.size()), quiet}};
    if (missing) {
        formats.append(
            {static_cast<int>(heading.size() + 1), static_cast<int>(body.size()), absent});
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

void CompareDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    const QRect rect = _text_rect(item, index);
    // The panel (background, selection, focus) as the style draws it, without its text.
    const QWidget* widget = item.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const Palette& colours = palette(_state.dark_mode());
    const bool selected = (item.state & QStyle::State_Selected) != 0;
    QTextLayout layout;
    _lay_out(layout, index, item.font, rect.width(), selected);
    painter->save();
    painter->setPen(QColor(QLatin1String(selected ? colours.selected_item_text : colours.text)));
    painter->setClipRect(rect);
    layout.draw(painter, rect.topLeft());
    painter->restore();
}

QSize CompareDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // Rows take the list's full width and wrap the text to it.
    QStyleOptionViewItem item = option;
    const int width = _list->viewport()->width();
    item.rect = QRect(0, 0, width, 1000);
    const QString key = QString::number(width) + QLatin1Char(' ') + item.font.key() +
                        QLatin1Char('\n') + index.data(LABEL_ROLE).toString() + QLatin1Char('\n') +
                        index.data(REFERENCE_ROLE).toString() + QLatin1Char('\n') +
                        index.data(TEXT_ROLE).toString();
    if (const auto found = _heights.constFind(key); found != _heights.cend()) {
        return {width, *found};
    }
    const QRect rect = _text_rect(item, index);
    QTextLayout layout;
    const qreal text_height = _lay_out(layout, index, item.font, rect.width(), false);
    const int height =
        static_cast<int>(std::ceil(text_height)) + (item.rect.height() - rect.height()) + 6;
    // Kept small: a whole chapter in many editions makes long keys.
    if (_heights.size() > 200) {
        _heights.clear();
    }
    _heights.insert(key, height);
    return {width, height};
}
