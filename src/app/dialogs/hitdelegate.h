#pragma once

// Search hits drawn as rich text: the reference, then the verse with its matches marked,
// wrapped to the width of the list.

#include <QColor>
#include <QList>
#include <QStyledItemDelegate>
#include <utility>

#include "look/wrappedtext.h"
#include "search/editionsearch.h"

class QListView;

// "Book chapter:verse", the first line of a hit.
QString hit_reference(const SearchHit& hit);

// The stretches of the hit's text to mark, as (start, end) pairs: in order, inside the text,
// never overlapping, never empty.
QList<std::pair<qsizetype, qsizetype>> marked_spans(const SearchHit& hit);

// Paints the hit an item holds under HIT_ROLE: the reference on a line of its own, then the
// verse with its marked spans in bold on the mark colour, blanks kept as typed. It is laid
// out as plain text with formats rather than parsed as HTML: a list of a hundred hits is
// sized in one go. Other items are painted as the style does.
class HitDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int HIT_ROLE = Qt::UserRole;

    struct Colours {
        QColor text, selected_text, mark;
    };

    HitDelegate(QListView* list, Colours colours);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // What the hit's item shows: the reference, then the verse with its spans marked.
    WrappedText wrapped(const SearchHit& hit) const;

    QListView* _list;
    Colours _colours;
};
