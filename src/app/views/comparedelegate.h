#pragma once
// A row of the every-edition view: the edition and the reference over the passage's text.

#include <QHash>
#include <QStyledItemDelegate>

#include "look/wrappedtext.h"

class AppState;
class QListView;

// Paints the row an item holds: its label (LABEL_ROLE) in bold and its reference
// (REFERENCE_ROLE) on the first line, then the text (TEXT_ROLE) wrapped to the list's width,
// in the note colour when MISSING_ROLE is set. All plain text, laid out with formats: an
// edition's words never act as markup. The colours follow the state's look at each paint.
class CompareDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int LABEL_ROLE = Qt::UserRole;
    static constexpr int REFERENCE_ROLE = Qt::UserRole + 1;
    static constexpr int TEXT_ROLE = Qt::UserRole + 2;
    static constexpr int MISSING_ROLE = Qt::UserRole + 3;

    CompareDelegate(QListView* list, const AppState& state);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // What the row shows, coloured for a selected row or not.
    WrappedText _text(const QModelIndex& index, bool selected) const;

    QListView* _list;
    const AppState& _state;
    // Row heights by width and text: the list asks for each row's size several times per
    // layout, and each answer lays the text out.
    mutable QHash<QString, int> _heights;
};
