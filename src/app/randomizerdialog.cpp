/*
 * Builds the dialog as a child of the window it refers to.
 */
#include "randomizerdialog.h"

#include "mainwindow.h"

RandomizerDialog::RandomizerDialog(MainWindow& window) : QDialog(&window), window(window) {}
