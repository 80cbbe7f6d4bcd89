// Lays out, paints and measures the wrapped text of a list item.
#include "look/wrappedtext.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace {

// Where the text goes in the item; clears the option's text, so that the style draws the
// panel alone.
QRect text_rect(QStyleOptionViewItem& option) {
    option.text.clear();
    const QWidget* widget = option.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    return style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
}

// The text laid out in the layout at this width, its lines one under the other; their height.
qreal lay_out(QTextLayout& layout, const WrappedText& text, const QFont& font, int width) {
    layout.setText(text.text);
    layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setFormats(text.formats);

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

}  // namespace

void paint_wrapped_item(QPainter* painter, QStyleOptionViewItem option, const WrappedText& text,
                        const QColor& pen) {
    const QRect rect = text_rect(option);
    const QWidget* widget = option.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &option, painter, widget);

    QTextLayout layout;
    lay_out(layout, text, option.font, rect.width());
    painter->save();
    painter->setPen(pen);
    painter->setClipRect(rect);
    layout.draw(painter, rect.topLeft());
    painter->restore();
}

int wrapped_item_height(QStyleOptionViewItem option, const WrappedText& text, int width) {
    // The style's margins are what the item has outside its text rectangle.
    option.rect = QRect(0, 0, width, 1000);
    const QRect rect = text_rect(option);
    QTextLayout layout;
    const qreal text_height = lay_out(layout, text, option.font, rect.width());
    return static_cast<int>(std::ceil(text_height)) + (option.rect.height() - rect.height());
}
