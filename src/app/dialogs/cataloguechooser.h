#pragma once
// The chooser of one entry of the download catalogue.

#include <QDialog>
#include <QList>

#include "net/download.h"

class QListWidget;

// Lists the catalogue's entries, the first one chosen, with "Download" (the default, as is
// a double-click on an entry) and "Cancel".
class CatalogueChooser : public QDialog {
    Q_OBJECT
public:
    // entries must not be empty.
    CatalogueChooser(const QList<CatalogueEntry>& entries, QWidget* parent = nullptr);

    // The entry of the current row; an entry without a file when there is none.
    CatalogueEntry chosen() const;

private:
    QListWidget* _list = nullptr;
};
