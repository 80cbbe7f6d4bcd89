/*
 * Ties the dialog to its main window, as parent and as reference.
 */
#include "bookmarksdialog.h"

#include "mainwindow.h"

BookmarksDialog::BookmarksDialog(MainWindow& window) : QDialog(&window), window(window) {}
