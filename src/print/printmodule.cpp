// The print module: the system's printer dialog and the printer it sets up.
#include <QMarginsF>
#include <QObject>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>

#include "views/printservice.h"

class PrintPlugin : public QObject, public PrintModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VIRAVEDAD_PRINT_MODULE_IID)
    Q_INTERFACES(PrintModule)
public:
    bool print(QWidget* parent, const QString& name,
               const std::function<void(const PrintTarget&)>& paint) override {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageMargins(QMarginsF(18, 14, 18, 14), QPageLayout::Millimeter);
        printer.setDocName(name);
        QPrintDialog dialog(&printer, parent);
        // Every page is printed: the pages are laid out only after the dialog.
        dialog.setOptions(QAbstractPrintDialog::PrintToFile |
                          QAbstractPrintDialog::PrintShowPageSize |
                          QAbstractPrintDialog::PrintCollateCopies);
        if (dialog.exec() != QDialog::Accepted) {
            return false;
        }
        paint(print_target(printer));
        return true;
    }
};

#include "printmodule.moc"
