#pragma once
// Small widget helpers: HTML escaping, icons, fonts, tool buttons, and answerable boxes.

#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

class QLabel;
class QToolButton;
class QWidget;

// Text with the five HTML-special characters written as entities, the ampersand first, so
// markup in a verse shows literally.
QString html_escape(const QString& text);

// Text from outside the program (an edition file, a catalogue, a server, settings, the
// reader's typing) may hold markup: every label, tooltip and box that shows it goes through
// these, so it shows literally and never loads what the markup names.
void set_plain_text(QLabel* label, const QString& text);
// Names from outside joined for one line of text, each set apart from the writing direction
// of the rest (first strong isolate ... pop directional isolate), so that a right-to-left
// name, or a stray direction override in one, does not reorder the names after it.
QString isolated_names(const QStringList& names, const QString& separator = QStringLiteral(", "));

// A tooltip that shows text literally, whatever it holds.
QString plain_tip(const QString& text);

// The PNG image at path, ready for the screen; null when it is missing or unreadable.
// Read as PNG only: guessing the format from the content loads and asks every image
// plugin first, which cost more than the decoding. Safe on any thread.
QImage read_png_image(const QString& path);
// The PNG icon at path, or a null icon. Kept after the first read, as QPixmap keeps a
// file; decoded, when given, is that file already read by read_png_image.
QIcon png_icon(const QString& path, const QImage& decoded = QImage());

// Adds the font file to the application's fonts, once per path however often and from
// whichever threads it is asked; a second caller waits for the first to finish. A missing
// or unreadable file adds nothing and is not reported.
void register_font(const QString& path);

// A new tool button showing text, with no other setting.
QToolButton* tool_button(const QString& text);

// A tool button showing a glyph, which says little on its own: words for screen readers,
// and a tooltip (the words unless another tip is given).
QToolButton* glyph_button(const QString& glyph, const QString& words,
                          const QString& tip = QString());

// Modal questions and file dialogs go through here so that tests can answer them
// without a nested event loop (set an answer, then act).
namespace ui {

QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton default_button);
void warning(QWidget* parent, const QString& title, const QString& text);
void critical(QWidget* parent, const QString& title, const QString& text);
QString open_file_name(QWidget* parent, const QString& caption, const QString& filter);
// The name of a file to write, suggested as suggested, suffix added to a name typed without
// one; a file that exists is replaced only once the reader agrees. Empty when cancelled.
// The seam below answers it, and folder_name, as it does open_file_name.
QString save_file_name(QWidget* parent, const QString& caption, const QString& filter,
                       const QString& suggested = QString(), const QString& suffix = QString());
// path with ".suffix" added when its name has no ending of its own; empty stays empty.
QString with_default_suffix(const QString& path, const QString& suffix);
// A folder to use; empty when cancelled.
QString folder_name(QWidget* parent, const QString& caption);
// A message that does not wait for an answer: the box shows and the reading goes on.
void notice(QWidget* parent, const QString& title, const QString& text);

// Test seams: the next question is answered with answer without showing a box; the next
// file dialog returns path. Shown warnings and critical messages are recorded and no box
// is shown while recording is on; a question with no answer set then counts as closed
// (NoButton) and a file dialog with no name set as cancelled.
void set_next_answer(QMessageBox::StandardButton answer);
void set_next_file_name(const QString& path);
void set_recording(bool on);
QStringList recorded_messages();  // "title: text" per box, oldest first
void clear_recorded_messages();   // and the recorded questions
// Questions asked while recording is on, answered or not: "title: text", oldest first.
QStringList recorded_questions();

// Runs f; an exception that escapes it is shown in a critical message box instead of
// crossing the event loop. Returns whether f completed.
template <class F>
bool guarded(QWidget* parent, F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        critical(parent, QStringLiteral("Vira Vedad"), QString::fromUtf8(e.what()));
    } catch (...) {
        critical(parent, QStringLiteral("Vira Vedad"),
                 QCoreApplication::translate("Startup", "Unknown error"));
    }
    return false;
}

}  // namespace ui
