#pragma once
// The printout of a chapter, or of both panes side by side, on a printer or into a PDF file.

#include <QList>
#include <QPageSize>
#include <QString>

#include "store/records.h"

class AppState;
class QPagedPaintDevice;

// What one pane shows: the running head over its column and its verses.
struct PrintColumn {
    QString reference;  // "Psalm 119", in the edition's own book name
    QString edition;    // the edition's display name
    QList<Verse> verses;
};

// One or two columns (two side by side, verse beside verse), in the reading font at size:
// the reading size's number, so 16 prints as the screen's 16 pixels do, at 12 points.
struct PrintJob {
    QList<PrintColumn> columns;
    QString font_family;
    int font_size = 16;
};

// The job of what the window shows: the active pane's chapter, or both panes' when the view
// is split. Reads the store; its failures reach the caller as std::exception.
PrintJob print_job_of(const AppState& state, int font_size);

// The document the pages are made of, in the colours of the light look whatever the screen
// shows: paper is white. Verse texts are escaped.
QString print_html(const PrintJob& job);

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
