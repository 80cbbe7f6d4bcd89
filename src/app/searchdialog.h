#pragma once

#include <QDialog>

class MainWindow;

class SearchDialog : public QDialog {
    Q_OBJECT
public:
    // Built afresh at each opening, with the window as parent.
    explicit SearchDialog(MainWindow& window);

    MainWindow& window;
};
