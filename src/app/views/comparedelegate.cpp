// Draws each row of the every-edition view as its edition and reference over the text.
#include "views/comparedelegate.h"

#include <QListView>

#include "look/themes.h"
#include "reading/state.h"

CompareDelegate::CompareDelegate(QListView* list, const AppState& state)
    : QStyledItemDelegate(list), _list(list), _state(state) {}

WrappedText CompareDelegate::_text(const QModelIndex& index, bool selected) const {
    const QString label = index.data(LABEL_ROLE).toString();
    const QString reference = index.data(REFERENCE_ROLE).toString();
    QString body = index.data(TEXT_ROLE).toString();
    const bool missing = index.data(MISSING_ROLE).toBool();
    // The heading on a line of its own; a line break in the text stays one.
    body.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    const QString heading = label + QStringLiteral("   ") + reference;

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
    WrappedText text{heading + QChar(QChar::LineSeparator) + body,
                     {{0, static_cast<int>(label.size()), bold},
                      {static_cast<int>(heading.size() - reference.size()),
                       static_cast<int>(reference.size()), quiet}}};
    if (missing) {
        text.formats.append(
            {static_cast<int>(heading.size() + 1), static_cast<int>(body.size()), absent});
    }
    return text;
}

void CompareDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const Palette& colours = palette(_state.dark_mode());
    const bool selected = (item.state & QStyle::State_Selected) != 0;
    paint_wrapped_item(painter, item, _text(index, selected),
                       QColor(QLatin1String(selected ? colours.selected_item_text : colours.text)));
}

QSize CompareDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // Rows take the list's full width and wrap the text to it.
    const int width = _list->viewport()->width();
    const QString key = QString::number(width) + QLatin1Char(' ') + option.font.key() +
                        QLatin1Char('\n') + index.data(LABEL_ROLE).toString() + QLatin1Char('\n') +
                        index.data(REFERENCE_ROLE).toString() + QLatin1Char('\n') +
                        index.data(TEXT_ROLE).toString();
    if (const auto found = _heights.constFind(key); found != _heights.cend()) {
        return {width, *found};
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const int height = wrapped_item_height(item, _text(index, false), width) + 6;
    // Kept small: a whole chapter in many editions makes long keys.
    if (_heights.size() > 200) {
        _heights.clear();
    }
    _heights.insert(key, height);
    return {width, height};
}
