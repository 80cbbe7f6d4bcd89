#pragma once
// List items drawn as one block of plain text with formats, word-wrapped to the list's width.
// Laid out directly rather than parsed as rich text: a long list is sized in one go, and the
// text never acts as markup.

#include <QColor>
#include <QList>
#include <QString>
#include <QStyleOptionViewItem>
#include <QTextLayout>

class QPainter;

// What an item shows: its text, where QChar::LineSeparator starts a new line, and the formats
// over it.
struct WrappedText {
    QString text;
    QList<QTextLayout::FormatRange> formats;
};

// Both take the item's option as the delegate's initStyleOption left it; the option's own text
// is never drawn.

// Paints the item: its panel (background, selection, focus) as the style draws it, then the
// text in pen, wrapped to the style's text rectangle and clipped to it.
void paint_wrapped_item(QPainter* painter, QStyleOptionViewItem option, const WrappedText& text,
                        const QColor& pen);

// The height of an item width wide showing the text: the wrapped lines and the style's margins
// around them.
int wrapped_item_height(QStyleOptionViewItem option, const WrappedText& text, int width);
