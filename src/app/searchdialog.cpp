#include "searchdialog.h"

#include "mainwindow.h"

SearchDialog::SearchDialog(MainWindow& window) : QDialog(&window), window(window) {}
