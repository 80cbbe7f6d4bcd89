#pragma once
// The small interface between the print commands and the print module (viravedad_print),
// which alone links the toolkit's print library: the program loads it when the reader first
// prints on a printer, never at start. Saving as PDF needs no module.

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QString>
#include <QtPlugin>
#include <functional>

class QWidget;

// A printer as the print commands see it: the device to paint, and, when the reader chose
// to print to a PDF file, that file and the page set-up, so that the file is made whole in
// memory first and written whole or not at all.
struct PrintTarget {
    QPagedPaintDevice& device;
    QString pdf_file;  // empty: a real printer
    QPageLayout layout;
    QString title;
    int resolution = 1200;
};

// The target of a QPrinter; a template, so that only the module and the tests, which link
// the toolkit's print library, need its declaration.
template <class Printer>
PrintTarget print_target(Printer& printer) {
    const bool to_file =
        printer.outputFormat() == Printer::PdfFormat && !printer.outputFileName().isEmpty();
    return PrintTarget{printer, to_file ? printer.outputFileName() : QString(),
                       printer.pageLayout(), printer.docName(), printer.resolution()};
}

// The module's entry: the plugin's root object implements it.
class PrintModule {
public:
    virtual ~PrintModule() = default;
    // The system's printer dialog over parent, for a document called name; once the reader
    // accepts it, paint lays the pages out on the printer chosen and paints them. False when
    // the reader cancelled the dialog. What paint throws reaches the caller.
    virtual bool print(QWidget* parent, const QString& name,
                       const std::function<void(const PrintTarget&)>& paint) = 0;
};

#define VIRAVEDAD_PRINT_MODULE_IID "org.viravedad.PrintModule/2"
Q_DECLARE_INTERFACE(PrintModule, VIRAVEDAD_PRINT_MODULE_IID)
