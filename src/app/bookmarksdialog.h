#pragma once

#include <QDialog>
#include <QMetaType>

#include "repo.h"

class MainWindow;
class QListWidget;
class QListWidgetItem;

Q_DECLARE_METATYPE(Bookmark)

// Lists every bookmark, nearest to the active pane first; opens or removes one.
class BookmarksDialog : public QDialog {
    Q_OBJECT
public:
    // Built afresh at each opening, with the window as parent.
    explicit BookmarksDialog(MainWindow& window);

    MainWindow& window;
    QListWidget* list = nullptr;

    void refresh();
    void open_bookmark(QListWidgetItem* item);
    void remove_selected();
};
