// The print and PDF commands: the print dialog, the system's printer dialog, and the PDF file.
#include "views/printcontrol.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QWidget>

#include "look/modules.h"
#include "look/uiutil.h"
#include "reading/state.h"
#include "views/chapterprint.h"
#include "views/printdialog.h"
#include "views/printservice.h"

// Prints what the state shows or writes it to a PDF file, started by two shortcuts or from the
// print dialog. Each run builds a new job from the state at print_size, so the pages match what is
// shown at that moment. print and save_pdf find out where the pages go; print_to and save_pdf_to
// produce them and turn an exception into a message and false. _size and _folder carry the
// reader's choices from one run to the next.
PrintControl::PrintControl(AppState& state, QWidget* window)
    : QObject(window), _state(state), _window(window) {
    const auto add = [this](const QKeySequence& key, void (PrintControl::*slot)()) {
        auto* action = new QAction(_window);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
        // A shortcut works only once its action is added to a widget; being the window's child is
        // not enough.
        _window->addAction(action);
    };
    add(print_key(), &PrintControl::print);
    add(pdf_key(), &PrintControl::save_pdf);
}

QKeySequence PrintControl::print_key() {
    return QKeySequence(Qt::CTRL | Qt::Key_P);
}

QKeySequence PrintControl::pdf_key() {
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P);
}

// An empty _size means that the reading size is followed, so later changes to it show up here
// without any update.
int PrintControl::print_size() const {
    return _size.value_or(_state.drawn_font_size());
}

QString PrintControl::description() const {
    const PrintJob job = print_job_of(_state, print_size());
    QStringList columns;
    for (const PrintColumn& column : job.columns) {
        // Both places are filled by one call, so a percent sign with a digit inside a book name is
        // not taken for a place to fill.
        columns << QStringLiteral("%1 \u2014 %2").arg(column.reference, column.edition);
    }
    if (columns.size() == 2) {
        return tr("Side by side: %1 and %2").arg(columns[0], columns[1]);
    }
    // Any count other than two is named by its first column; value(0) gives an empty string when
    // there is none.
    return columns.value(0);
}

PrintDialog* PrintControl::make_dialog() {
    return new PrintDialog(description(), print_size(), _state.drawn_font_size(), _window);
}

void PrintControl::open_dialog() {
    ui::guarded(_window, [&] {
        PrintDialog* dialog = make_dialog();
        const bool accepted = dialog->exec() == QDialog::Accepted;
        const PrintDialog::Choice choice = dialog->choice();
        const int size = dialog->print_size();
        // Comes before the early return, so a cancelled dialog is freed too. The choice and the
        // size have been read by then.
        dialog->deleteLater();
        if (!accepted) {
            return;
        }
        // Kept apart from the reading size only while the reader wants another.
        if (size == _state.drawn_font_size()) {
            // With a reading size of 18, accepting 18 clears _size and the print size follows
            // again, while accepting 14 keeps 14 even if the reading size changes later.
            _size.reset();
        } else {
            _size = size;
        }
        // _size is settled before this, so either command lays the pages out at the size just
        // accepted.
        if (choice == PrintDialog::Choice::Print) {
            print();
        } else if (choice == PrintDialog::Choice::SavePdf) {
            save_pdf();
        }
    });
}

void PrintControl::print() {
    ui::guarded(_window, [&] {
        // The printer dialog and the printer are the print module's: the toolkit's print
        // library is mapped only from the first print on.
        QString why;
        // The cast also gives null for an object that does not implement PrintModule. Whether why
        // is empty decides which message is shown.
        auto* module = qobject_cast<PrintModule*>(load_module(QStringLiteral("print"), why));
        if (module == nullptr) {
            ui::critical(_window, tr("Print"),
                         why.isEmpty()
                             ? tr("Printing needs the program's print module, and it is missing.")
                             : tr("Printing needs the program's print module, and it could not "
                                  "be loaded: %1")
                                   .arg(why));
            return;
        }
        // The result is not needed, since a cancelled printer dialog calls for no message.
        // print_to reports a std::exception itself, so a failed job does not throw through the
        // module.
        module->print(_window, description(),
                      [this](const PrintTarget& printer) { print_to(printer); });
    });
}

bool PrintControl::print_to(const PrintTarget& printer) {
    try {
        print_job(printer, print_job_of(_state, print_size()));
        return true;
    } catch (const std::exception& e) {
        ui::critical(_window, tr("Print"), QString::fromUtf8(e.what()));
    }
    return false;
}

void PrintControl::save_pdf() {
    ui::guarded(_window, [&] {
        const QString path = ui::save_file_name(_window, tr("Save as PDF"), tr("PDF files (*.pdf)"),
                                                _suggested_file(), QStringLiteral("pdf"));
        if (!path.isEmpty()) {
            save_pdf_to(path);
        }
    });
}

bool PrintControl::save_pdf_to(const QString& path) {
    try {
        write_pdf(print_job_of(_state, print_size()), path);
        // Set only after the write has succeeded, so a folder that could not be written to is not
        // suggested next time.
        _folder = QFileInfo(path).absolutePath();
        return true;
    } catch (const std::exception& e) {
        ui::critical(_window, tr("Save as PDF"), QString::fromUtf8(e.what()));
    }
    return false;
}

QString PrintControl::_suggested_file() const {
    QString name;
    // If the job cannot be made, name stays empty and the suggestion falls back to "chapter.pdf".
    ui::guarded(_window, [&] {
        const PrintJob job = print_job_of(_state, print_size());
        name = job.columns.isEmpty() ? QString() : job.columns.front().reference;
    });
    // A book name from an edition file names no folder and hides no suffix: only letters,
    // digits, spaces and dashes are kept of it.
    QString safe;
    // For example, "A/B 1:2-3" becomes "A_B 1_2-3".
    for (const QChar c : name) {
        safe += c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-')
                    ? c
                    : QLatin1Char('_');
    }
    // Trimmed before the empty test, so a name of spaces alone also gets the fallback.
    safe = safe.trimmed();
    if (safe.isEmpty()) {
        safe = QStringLiteral("chapter");
    }
    QString folder = _folder;
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
    // The folder of the last save may have been removed since, and the system may name no
    // documents folder; the home folder stands in for both.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QDir::homePath();
    }
    return QDir(folder).filePath(safe + QStringLiteral(".pdf"));
}
