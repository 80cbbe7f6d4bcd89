#pragma once

// Search hits drawn as rich text: the reference, then the verse with its matches marked,
// wrapped to the width of the list.

#include <QColor>
#include <QStyledItemDelegate>

#include "repo.h"

class QListView;
class QTextDocument;

// The hit as HTML: the escaped reference, a line break and the escaped verse text, each
// matched range inside <b>; blanks are kept as typed.
QString marked_html(const SearchHit& hit);

// Paints the HTML that an item holds under MARKED_ROLE; other items as the style does.
class HitDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int MARKED_ROLE = Qt::UserRole + 1;

    struct Colours {
        QColor text, selected_text, mark;
    };

    HitDelegate(QListView* list, Colours colours);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // Where the text goes in an item of the list's full width, and the document laid out
    // in it.
    QRect text_rect(QStyleOptionViewItem& option, const QModelIndex& index) const;
    void lay_out(QTextDocument& document, const QString& html, const QFont& font, int width) const;

    QListView* _list;
    Colours _colours;
};
