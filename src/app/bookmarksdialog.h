#pragma once

#include <QDialog>

class MainWindow;

class BookmarksDialog : public QDialog {
    Q_OBJECT
public:
    // Built afresh at each opening, with the window as parent.
    explicit BookmarksDialog(MainWindow& window);

    MainWindow& window;
};
