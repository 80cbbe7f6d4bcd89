#pragma once

#include <QDialog>

class MainWindow;

class RandomizerDialog : public QDialog {
    Q_OBJECT
public:
    // Built afresh at each opening, with the window as parent.
    explicit RandomizerDialog(MainWindow& window);

    MainWindow& window;
};
