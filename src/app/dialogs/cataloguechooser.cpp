// The catalogue chooser: one row per catalogue entry, its title over its summary.

#include "dialogs/cataloguechooser.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CatalogueChooser::CatalogueChooser(const QList<CatalogueEntry>& entries, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Download .db"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Choose an edition to download.")));
    _list = new QListWidget;
    // Room between the entries, and whole names: long ones wrap instead of being cut.
    _list->setAccessibleName(tr("Editions to download"));
    _list->setSpacing(4);
    _list->setWordWrap(true);
    _list->setTextElideMode(Qt::ElideNone);
    _list->setMinimumWidth(360);
    for (const CatalogueEntry& entry : entries) {
        auto* item = new QListWidgetItem(entry.title() + QLatin1Char('\n') + entry.summary());
        item->setData(Qt::UserRole, QVariant::fromValue(entry));
        _list->addItem(item);
    }
    _list->setCurrentRow(0);
    _list->item(0)->setSelected(true);
    layout->addWidget(_list);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(tr("Cancel"));
    auto* download = new QPushButton(tr("Download"));
    buttons->addWidget(cancel);
    buttons->addWidget(download);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(download, &QPushButton::clicked, this, &QDialog::accept);
    // Enter downloads the current entry, and so does a double-click on an entry.
    cancel->setAutoDefault(false);
    download->setDefault(true);
    connect(_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

CatalogueEntry CatalogueChooser::chosen() const {
    if (const QListWidgetItem* current = _list->currentItem()) {
        return current->data(Qt::UserRole).value<CatalogueEntry>();
    }
    return CatalogueEntry();
}
