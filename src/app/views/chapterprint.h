#pragma once
// The printout of a chapter, or of both panes side by side, on a printer or into a PDF file.

#include <QList>
#include <QPageSize>
#include <QString>

#include "chapter/printhtml.h"
#include "store/records.h"

class AppState;
class QPagedPaintDevice;
struct PrintTarget;

// The job of what the window shows: the active pane's chapter, or both panes' when the view
// is split, with the marks the panes show under the reading options. Reads the store; its
// failures reach the caller as std::exception (an unreadable apparatus prints the bare text,
// as the pane shows it).
PrintJob print_job_of(const AppState& state, int font_size);

// The paper a PDF is written on: Letter where the system measures in inches, else A4.
QPageSize default_page_size();

// Lays the job out for the device's pages and paints them, each with the running head and
// its page number. Throws std::runtime_error, in words, when the device cannot be painted.
// Returns the number of pages.
int paint_job(QPagedPaintDevice& device, const PrintJob& job);

// The job as a PDF file at path, written whole or not at all: an existing file there is
// kept as it was when the writing fails. Throws std::runtime_error saying why, in words.
// Returns the number of pages.
int write_pdf(const PrintJob& job, const QString& path);

// Prints the job on a printer the system's dialog set up. A printer that prints to a file
// makes the PDF in memory on the printer's page layout and writes it whole or not at all,
// as write_pdf does. Throws std::runtime_error saying why, in words; returns the pages.
int print_job(const PrintTarget& printer, const PrintJob& job);
