#pragma once

#include <QDialog>

class MainWindow;

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // Built afresh at each opening, with the window as parent.
    explicit SettingsDialog(MainWindow& window);

    MainWindow& window;
};
