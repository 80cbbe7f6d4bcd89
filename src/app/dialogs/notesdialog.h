#pragma once
// The notes list: every note with its reference and first line, filtered as it is typed.

#include <QAbstractListModel>
#include <QDialog>
#include <QList>
#include <QString>

class AppState;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;

// One listed note.
struct NoteRow {
    int conical = 0;
    int chapter = 0;
    int verse = 0;
    qint64 changed_at = 0;
    QString reference;   // "John 3:16"
    QString first_line;  // the note's first line that holds text
    QString folded;      // reference and whole note, case-folded, for the filter
};

// The rows, in book order or newest first, those that hold every typed word shown.
class NotesModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Rows in book order.
    void set_rows(QList<NoteRow> rows);
    void set_newest_first(bool newest);
    void set_filter(const QString& text);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    const NoteRow& row(int shown) const { return _rows[_shown[shown]]; }
    int total() const { return static_cast<int>(_rows.size()); }

private:
    void _refilter(bool narrower);

    QList<NoteRow> _rows;
    QList<int> _order;  // indexes of _rows in the chosen order
    QList<int> _shown;  // those of _order the filter lets through
    QStringList _words;
    bool _newest = false;
};

// Lists every note; Enter or a double click opens one (the window goes to the verse and
// opens the editor). Its parts are named "notesFilter", "notesOrder", "notesList" and
// "notesCount".
class NotesDialog : public QDialog {
    Q_OBJECT
public:
    NotesDialog(AppState& app_state, QWidget* parent = nullptr);

    void refresh();
    NotesModel& model() { return *_model; }
    // Opens the note of a row of the list as shown.
    void open_row(int shown);

Q_SIGNALS:
    void note_opened(int conical, int chapter, int verse);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _show_count();

    AppState& _state;
    QLineEdit* _filter = nullptr;
    QComboBox* _order = nullptr;
    QListView* _list = nullptr;
    QLabel* _count = nullptr;
    NotesModel* _model = nullptr;
};
