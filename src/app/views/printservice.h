#pragma once
// The small interface between the print commands and the print module (viravedad_print),
// which alone links the toolkit's print library: the program loads it when the reader first
// prints on a printer, never at start. Saving as PDF needs no module.

#include <QString>
#include <QtPlugin>
#include <functional>

class QPagedPaintDevice;
class QWidget;

// The module's entry: the plugin's root object implements it.
class PrintModule {
public:
    virtual ~PrintModule() = default;
    // The system's printer dialog over parent, for a document called name; once the reader
    // accepts it, paint lays the pages out on the printer chosen and paints them. False when
    // the reader cancelled the dialog. What paint throws reaches the caller.
    virtual bool print(QWidget* parent, const QString& name,
                       const std::function<void(QPagedPaintDevice&)>& paint) = 0;
};

#define VIRAVEDAD_PRINT_MODULE_IID "org.viravedad.PrintModule/1"
Q_DECLARE_INTERFACE(PrintModule, VIRAVEDAD_PRINT_MODULE_IID)
