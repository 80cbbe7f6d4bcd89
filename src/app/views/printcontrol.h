#pragma once
// The window's print and PDF commands: their keys, the print dialog and the steps of each.

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <optional>

class AppState;
class PrintDialog;
struct PrintTarget;
class QWidget;

// Prints what the window shows (views/chapterprint.h) at the print size, which starts as the
// reading size and follows it until the reader picks another in the print dialog; the
// choice lasts for the run. Failures are told in a message box over the window.
class PrintControl : public QObject {
    Q_OBJECT
public:
    // Adds the keys to window.
    PrintControl(AppState& state, QWidget* window);

    static QKeySequence print_key();
    static QKeySequence pdf_key();

    int print_size() const;
    // What the printout holds, in words, for the dialog.
    QString description() const;
    // The print dialog over the window, at the print size; the caller owns it.
    PrintDialog* make_dialog();
    // Runs the print dialog, keeps its size and goes on the way it ends.
    void open_dialog();
    // The system's printer dialog, then the pages; both come from the print module, loaded
    // at the first print.
    void print();
    // Prints on a printer already set up (or any paged device); false when it failed (and
    // was told).
    bool print_to(const PrintTarget& printer);
    // A file name, then the file: no printer dialog.
    void save_pdf();
    // Writes the file; false when it failed (and was told).
    bool save_pdf_to(const QString& path);

private:
    // "Psalm 119.pdf" in the folder last saved to, or the documents folder.
    QString _suggested_file() const;

    AppState& _state;
    QWidget* _window;
    std::optional<int> _size;
    QString _folder;
};
