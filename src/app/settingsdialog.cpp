#include "settingsdialog.h"

#include "mainwindow.h"

SettingsDialog::SettingsDialog(MainWindow& window) : QDialog(&window), window(window) {}
