// The print dialog: the printout's contents named, its size, and the printer or a PDF file.
#include "views/printdialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "look/uiutil.h"
#include "reading/state.h"

// Builds a dialog that names the printout, takes a size and records which way out was clicked. It
// prints and saves nothing itself: the Print and PDF buttons each set _choice and accept, and the
// caller then reads choice() and print_size(). After a cancel _choice is still None.
PrintDialog::PrintDialog(const QString& what, int chosen, int reading_size, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("printDialog"));
    setWindowTitle(tr("Print"));
    setMinimumWidth(440);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(12);

    // Book and edition names come from the edition file: shown as written.
    auto* what_label = new QLabel;
    what_label->setObjectName(QStringLiteral("printWhat"));
    what_label->setWordWrap(true);
    set_plain_text(what_label, what);
    what_label->setAccessibleName(tr("What is printed"));
    layout->addWidget(what_label);

    auto* form = new QFormLayout;
    _size = new QSpinBox;
    _size->setObjectName(QStringLiteral("printSize"));
    _size->setRange(AppState::MIN_FONT_SIZE, AppState::MAX_FONT_SIZE);
    // The range must be set first: the value is held to the range in force, which for a new spin
    // box ends at 99.
    _size->setValue(chosen);
    _size->setAccessibleName(tr("Print size"));
    _size->setAccessibleDescription(
        tr("Size of the printed text; the reading size is %1").arg(reading_size));
    _size->setToolTip(tr("The reading size is %1").arg(reading_size));
    auto* size_label = new QLabel(tr("Print &size"));
    size_label->setBuddy(_size);
    form->addRow(size_label, _size);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox;
    // This button and the PDF one share the accept role, so the box's accepted signal could not
    // tell them apart. Each button's own click is connected instead.
    QPushButton* print = buttons->addButton(tr("&Print\u2026"), QDialogButtonBox::AcceptRole);
    print->setObjectName(QStringLiteral("printButton"));
    print->setAccessibleDescription(tr("Choose a printer and print"));
    QPushButton* pdf = buttons->addButton(tr("Save as P&DF\u2026"), QDialogButtonBox::AcceptRole);
    pdf->setObjectName(QStringLiteral("savePdfButton"));
    pdf->setAccessibleDescription(tr("Choose a file name and save the pages as PDF"));
    buttons->addButton(QDialogButtonBox::Cancel);
    print->setDefault(true);
    layout->addWidget(buttons);

    connect(print, &QPushButton::clicked, this, [this] {
        // Set before accept, so the choice is in place when the dialog reports that it has
        // finished.
        _choice = Choice::Print;
        accept();
    });
    connect(pdf, &QPushButton::clicked, this, [this] {
        _choice = Choice::SavePdf;
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    _size->setFocus();
}

// Reads the spin box directly, so the caller must ask before the dialog is deleted.
int PrintDialog::print_size() const {
    return _size->value();
}
