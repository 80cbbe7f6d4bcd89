#pragma once
// The print dialog of the window: what will be printed, at which size, and where to.

#include <QDialog>

class QSpinBox;

// Names what the printout holds (a plain text line), offers the print size and ends with
// the way out the reader chose. Its parts are named "printWhat", "printSize",
// "printButton" and "savePdfButton"; the dialog itself "printDialog".
class PrintDialog : public QDialog {
    Q_OBJECT
public:
    enum class Choice { None, Print, SavePdf };

    PrintDialog(const QString& what, int chosen, int reading_size, QWidget* parent = nullptr);

    int print_size() const;
    Choice choice() const { return _choice; }

private:
    QSpinBox* _size = nullptr;
    Choice _choice = Choice::None;
};
