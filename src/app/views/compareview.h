#pragma once
// The view of one passage in every installed edition.

#include <QDialog>
#include <QList>

#include "reading/state.h"

class QLabel;
class QListWidget;
class QPushButton;

// Lists a verse, a range or a whole chapter in every edition: the edition's label, the
// reference in its own book names and the text, or words saying it lacks the passage. A row
// can be copied, or all of them, each with its reference, and opened in the active pane. It
// stays open beside the window and shows the next passage asked for. Its parts are named
// "compareTitle", "compareList", "compareCopyButton", "compareCopyAllButton" and
// "compareOpenButton"; the view itself is "compareView".
class CompareView : public QDialog {
    Q_OBJECT
public:
    CompareView(AppState& app_state, QWidget* parent = nullptr);

    // Reads the passage in every edition and lists it, the first row chosen. A failure of
    // the store is shown in words and leaves the list empty.
    void show_passage(const Reference& passage);
    const QList<AppState::EditionPassage>& entries() const { return _entries; }

    // The chosen row, or every row, with its reference onto the clipboard.
    void copy_current();
    void copy_all();
    // Asks the window to move the active pane to the chosen row's edition and passage.
    void open_current();

Q_SIGNALS:
    void navigation_requested(const StateAction& action);

protected:
    // Ctrl+C in the list copies the row with its reference, not the list's own line.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The row chosen in the list; -1 when there is none.
    int _current() const;
    void _update_buttons();

    AppState& _state;
    QList<AppState::EditionPassage> _entries;
    QLabel* _title = nullptr;
    QListWidget* _list = nullptr;
    QPushButton* _copy = nullptr;
    QPushButton* _copy_all = nullptr;
    QPushButton* _open = nullptr;
};

// All rows as copied together: each row's copy, a blank line between them.
QString every_edition_copy_text(const QList<AppState::EditionPassage>& entries);
