#pragma once
// The note editor: a small window beside the text that keeps a verse's note as it is typed.

#include <QDialog>
#include <QString>

class AppState;
class QLabel;
class QPlainTextEdit;
class QTimer;

// Edits the note of one verse at a time, without holding up the reading. What is typed is
// stored a moment after the typing pauses, every few seconds while it goes on without a
// pause, when another verse's note is opened in it, and when it closes; an empty note
// removes the verse's note. A store that refuses the text leaves it in the editor, which
// says so and stays open. Its parts are named "noteText", "noteStatus", "noteSavePause" and
// "noteSaveLongest".
class NoteEditor : public QDialog {
    Q_OBJECT
public:
    NoteEditor(AppState& app_state, QWidget* parent = nullptr);
    ~NoteEditor() override;

    // Shows the note of a verse, after storing the one shown so far; reference names the
    // verse in the title.
    void open_verse(int conical, int chapter, int verse, const QString& reference);
    // Stores the typed text when it differs from what is stored; false when the store
    // refused it (the editor then says why).
    bool save();

    int conical() const { return _conical; }
    int chapter() const { return _chapter; }
    int verse() const { return _verse; }
    QString text() const;

    // Closing stores the note first; a refused note keeps the editor open.
    void done(int result) override;

Q_SIGNALS:
    // A note was stored or removed: the panes show it.
    void saved();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    AppState& _state;
    QLabel* _status = nullptr;
    QPlainTextEdit* _text = nullptr;
    QTimer* _pause = nullptr;
    // Runs from the first change not yet stored: steady typing is stored when it ends.
    QTimer* _longest = nullptr;
    int _conical = 0;
    int _chapter = 0;
    int _verse = 0;
    // What the store holds for the verse, to store only a change.
    QString _stored;
};
