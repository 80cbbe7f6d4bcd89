// The notes list: its rows, their order and filter, and opening one.
#include "dialogs/notesdialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "look/uiutil.h"
#include "reading/state.h"

// Lists the notes as two-line rows that can be filtered, reordered and opened. The model keeps the
// rows in the order given and works on positions: _order is the sequence to show, _shown the part
// of it that passes the filter. NotesDialog::refresh builds the rows from AppState and hands them
// over whole; a change of order runs through set_rows again, a change of filter only through
// _refilter. _show_count must follow a change to the model, as it reads the model's sizes. Opening
// a row closes the dialog, then emits note_opened.
void NotesModel::set_rows(QList<NoteRow> rows) {
    beginResetModel();
    _rows = std::move(rows);
    _order.clear();
    _order.reserve(_rows.size());
    for (int i = 0; i < _rows.size(); ++i) {
        _order.append(i);
    }
    if (_newest) {
        // Stable, so notes with equal times stay in the order given: times 5, 9, 5 give positions
        // 1, 0, 2.
        std::stable_sort(_order.begin(), _order.end(), [this](int a, int b) {
            return _rows[a].changed_at > _rows[b].changed_at;
        });
    }
    endResetModel();
    // A full pass is needed: _shown was worked out for the former rows and order.
    _refilter(false);
}

void NotesModel::set_newest_first(bool newest) {
    if (newest == _newest) {
        return;
    }
    _newest = newest;
    // The rows are moved out and back in, not copied. Only _order is sorted, so book order returns
    // by counting up from 0 again.
    set_rows(std::move(_rows));
}

void NotesModel::set_filter(const QString& text) {
    const QStringList words = text.toCaseFolded().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words == _words) {
        return;
    }
    // Typing on only narrows: the rows shown are the only ones to look at again.
    bool narrower = !_words.isEmpty() && words.size() >= _words.size();
    // Each old word must be inside the new word at its place: "gra" to "grace" narrows, "grace" to
    // "grac" does not and starts again from _order. The size check above keeps words[i] in range.
    for (qsizetype i = 0; narrower && i < _words.size(); ++i) {
        narrower = words[i].contains(_words[i]);
    }
    _words = words;
    _refilter(narrower);
}

void NotesModel::_refilter(bool narrower) {
    // May refer to _shown itself, so the result is gathered in a list of its own and put in place
    // after the loop.
    const QList<int>& from = narrower ? _shown : _order;
    QList<int> shown;
    shown.reserve(from.size());
    for (const int at : from) {
        const QString& folded = _rows[at].folded;
        // Matches parts of words, wherever they stand; with no words all_of is true and the row
        // stays.
        const bool all =
            std::all_of(_words.cbegin(), _words.cend(),
                        [&folded](const QString& word) { return folded.contains(word); });
        if (all) {
            shown.append(at);
        }
    }
    beginResetModel();
    _shown = std::move(shown);
    endResetModel();
}

int NotesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_shown.size());
}

QVariant NotesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _shown.size()) {
        return {};
    }
    const NoteRow& note = row(index.row());
    if (role == Qt::DisplayRole) {
        return QString(note.reference + QLatin1Char('\n') + note.first_line);
    }
    if (role == Qt::AccessibleTextRole) {
        return QString(note.reference + QStringLiteral(": ") + note.first_line);
    }
    return {};
}

NotesDialog::NotesDialog(AppState& app_state, QWidget* parent)
    : QDialog(parent), _state(app_state) {
    setObjectName(QStringLiteral("notesDialog"));
    setWindowTitle(tr("Notes"));
    resize(620, 520);
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(tr("<h2>Notes</h2>")), 1);
    auto* close = new QPushButton(tr("Close"));
    header->addWidget(close);
    layout->addLayout(header);

    auto* tools = new QHBoxLayout;
    _filter = new QLineEdit;
    _filter->setObjectName(QStringLiteral("notesFilter"));
    _filter->setPlaceholderText(tr("Filter notes"));
    _filter->setAccessibleName(tr("Filter notes"));
    _filter->setAccessibleDescription(tr("Shows the notes that hold every word typed"));
    _filter->setClearButtonEnabled(true);
    tools->addWidget(_filter, 1);
    _order = new QComboBox;
    _order->setObjectName(QStringLiteral("notesOrder"));
    _order->setAccessibleName(tr("Order of the notes"));
    // The handler below takes position 1 for newest first, so these two must keep their places.
    _order->addItem(tr("Book order"));
    _order->addItem(tr("Newest first"));
    tools->addWidget(_order);
    layout->addLayout(tools);

    _model = new NotesModel(this);
    _list = new QListView;
    _list->setObjectName(QStringLiteral("notesList"));
    _list->setAccessibleName(tr("Notes"));
    _list->setAccessibleDescription(tr("Enter goes to the verse and opens its note"));
    // Every row is two lines: the view need not measure each one.
    _list->setUniformItemSizes(true);
    // Air between the notes, as the sheet gives the other lists' rows.
    _list->setSpacing(4);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setModel(_model);
    layout->addWidget(_list, 1);
    _count = new QLabel;
    _count->setObjectName(QStringLiteral("notesCount"));
    layout->addWidget(_count);

    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(_filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        _model->set_filter(text);
        _show_count();
    });
    connect(_order, &QComboBox::currentIndexChanged, this, [this](int at) {
        _model->set_newest_first(at == 1);
        _show_count();
    });
    connect(_list, &QListView::activated, this,
            [this](const QModelIndex& index) { open_row(index.row()); });
    // Down from the filter goes into the list, so that the keyboard reaches a row at once.
    _filter->installEventFilter(this);
    connect(_filter, &QLineEdit::returnPressed, this, [this] {
        if (_model->rowCount() > 0) {
            // Resetting the model clears the view's current row, so Enter straight after typing
            // opens the first match.
            open_row(_list->currentIndex().isValid() ? _list->currentIndex().row() : 0);
        }
    });
    refresh();
}

void NotesDialog::refresh() {
    // If a read throws, set_rows is not reached and the model keeps its former rows.
    ui::guarded(this, [&] {
        // Book names as the active pane's edition gives them, else as any edition does.
        QHash<int, QString> names;
        const QString active = _state.pane(_state.active_pane() < 1 ? 0 : 1).edition_id;
        for (const Book& book : _state.books(active)) {
            names.insert(book.conical, book.long_name);
        }
        QList<NoteRow> rows;
        const QList<VerseNote> notes = _state.notes();
        rows.reserve(notes.size());
        for (const VerseNote& note : notes) {
            if (!names.contains(note.conical)) {
                for (const Edition& edition : _state.editions()) {
                    for (const Book& book : _state.books(edition.id)) {
                        // A name already known is put back unchanged, so the active edition wins
                        // over the others, and among those the first to name the book.
                        names.insert(book.conical, names.value(book.conical, book.long_name));
                    }
                }
                // Storing the fallback, such as "Book 70", spares later notes of that book another
                // walk through the editions.
                names.insert(note.conical,
                             names.value(note.conical, tr("Book %1").arg(note.conical)));
            }
            NoteRow row{note.conical, note.chapter, note.verse, note.changed_at, {}, {}, {}};
            row.reference = QStringLiteral("%1 %2:%3")
                                .arg(names.value(note.conical), QString::number(note.chapter),
                                     QString::number(note.verse));
            // Finds the first line that is not blank: an empty line followed by "  Hope" gives
            // "Hope". It is copied out because the views last only as long as notes.
            for (const QStringView line : QStringView(note.text).split(QLatin1Char('\n'))) {
                if (!line.trimmed().isEmpty()) {
                    row.first_line = line.trimmed().toString();
                    break;
                }
            }
            // The reference and the whole text are searched, not just the line shown. The folding
            // must match set_filter's, since contains compares exactly.
            row.folded = (row.reference + QLatin1Char(' ') + note.text).toCaseFolded();
            rows.append(std::move(row));
        }
        _model->set_rows(std::move(rows));
    });
    _show_count();
}

void NotesDialog::open_row(int shown) {
    if (shown < 0 || shown >= _model->rowCount()) {
        return;
    }
    const NoteRow& note = _model->row(shown);
    // Copied before accept(): note refers into the model, whose rows a slot run by the closing may
    // replace.
    const int conical = note.conical;
    const int chapter = note.chapter;
    const int verse = note.verse;
    accept();
    Q_EMIT note_opened(conical, chapter, verse);
}

bool NotesDialog::eventFilter(QObject* watched, QEvent* event) {
    // The type is tested before the cast, which holds only for key events. With no rows the key
    // goes on to the filter field.
    if (watched == _filter && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && _model->rowCount() > 0) {
        _list->setFocus(Qt::TabFocusReason);
        _list->setCurrentIndex(_model->index(0));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void NotesDialog::_show_count() {
    // Only for no notes at all; a filter that matches none of 12 reads "0 of 12 notes".
    if (_model->total() == 0) {
        _count->setText(
            tr("No notes yet. Right-click a verse and choose \"Note…\", or press %1.")
                .arg(QKeySequence(Qt::CTRL | Qt::Key_N).toString(QKeySequence::NativeText)));
        return;
    }
    _count->setText(
        tr("%1 of %2 notes")
            .arg(QString::number(_model->rowCount()), QString::number(_model->total())));
}
