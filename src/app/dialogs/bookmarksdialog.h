#pragma once
// The bookmarks dialog: every bookmark, to open or remove.

#include <QDialog>
#include <QMetaType>

#include "reading/state.h"
#include "store/records.h"

class QListWidget;
class QListWidgetItem;

Q_DECLARE_METATYPE(Bookmark)

// Lists every bookmark, nearest to the active pane first; opens or removes one. The list is
// named "bookmarkList".
class BookmarksDialog : public QDialog {
    Q_OBJECT
public:
    // Built afresh at each opening, with the window as parent.
    BookmarksDialog(AppState& app_state, QWidget* parent = nullptr);

    void refresh();
    void open_bookmark(QListWidgetItem* item);
    void remove_selected();

Q_SIGNALS:
    // Open the chosen bookmark: a move of the state, asked of the window.
    void navigation_requested(const StateAction& action);
    // A bookmark was removed: the panes must be shown again.
    void store_changed();

private:
    AppState& _state;
    QListWidget* _list = nullptr;
};
