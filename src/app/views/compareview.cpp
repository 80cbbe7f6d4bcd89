// The every-edition view: the rows, copying them with their references, and opening one.
#include "views/compareview.h"

#include <QClipboard>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "look/themes.h"
#include "look/uiutil.h"
#include "views/comparedelegate.h"

// Shows one passage as each edition has it, copies rows to the clipboard and asks for one to be
// opened. show_passage reads the entries from the state and adds one list item per entry in the
// same order, so a row number doubles as an index into _entries. The copying, opening and button
// code rest on that and take the index from _current. No pane is moved here: open_current emits an
// action for the receiver to run on the state.
QString every_edition_copy_text(const QList<AppState::EditionPassage>& entries) {
    QStringList parts;
    parts.reserve(entries.size());
    for (const AppState::EditionPassage& entry : entries) {
        parts.append(entry.copy_text());
    }
    // The separator goes only between entries: one entry is copied without a trailing blank line,
    // and an empty list gives an empty string.
    return parts.join(QStringLiteral("\n\n"));
}

// The state is kept by reference, here and in the row delegate, so it must outlive the view.
CompareView::CompareView(AppState& app_state, QWidget* parent)
    : QDialog(parent), _state(app_state) {
    setObjectName(QStringLiteral("compareView"));
    setWindowTitle(tr("In Every Edition"));
    resize(720, 560);

    auto* layout = new QVBoxLayout(this);
    _title = new QLabel;
    _title->setObjectName(QStringLiteral("compareTitle"));
    _title->setTextFormat(Qt::PlainText);  // holds a book name from an edition
    _title->setStyleSheet(QStringLiteral("font-size: 15pt; font-weight: 700;"));
    layout->addWidget(_title);

    _list = new QListWidget;
    _list->setObjectName(QStringLiteral("compareList"));
    _list->setWordWrap(true);
    _list->setResizeMode(QListView::Adjust);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setAccessibleName(tr("Editions"));
    _list->setAccessibleDescription(
        tr("The passage in each edition; Enter opens it in the pane, Ctrl+C copies it"));
    _list->setItemDelegate(new CompareDelegate(_list, _state));
    layout->addWidget(_list, 1);

    auto* buttons = new QHBoxLayout;
    _copy = new QPushButton(tr("&Copy"));
    _copy->setObjectName(QStringLiteral("compareCopyButton"));
    _copy->setAccessibleDescription(tr("Copy the chosen edition's text with its reference"));
    _copy_all = new QPushButton(tr("Copy &All"));
    _copy_all->setObjectName(QStringLiteral("compareCopyAllButton"));
    _copy_all->setAccessibleDescription(tr("Copy every edition's text with its reference"));
    _open = new QPushButton(tr("&Open in Pane"));
    _open->setObjectName(QStringLiteral("compareOpenButton"));
    _open->setAccessibleDescription(tr("Show the chosen edition's passage in the active pane"));
    auto* close = new QPushButton(tr("Close"));
    close->setAccessibleDescription(tr("Close this view"));
    // Enter belongs to the list, which opens the chosen row.
    for (QPushButton* button : {_copy, _copy_all, _open, close}) {
        button->setAutoDefault(false);
    }
    buttons->addWidget(_copy);
    buttons->addWidget(_copy_all);
    buttons->addWidget(_open);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // The filter sees key presses before the list does, which lets eventFilter take the copy key
    // away from it.
    _list->installEventFilter(this);
    connect(_copy, &QPushButton::clicked, this, &CompareView::copy_current);
    connect(_copy_all, &QPushButton::clicked, this, &CompareView::copy_all);
    connect(_open, &QPushButton::clicked, this, &CompareView::open_current);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // The list's signals carry an item or a row that the slots do not take, and Qt drops it. The
    // slots ask the list for its current row instead.
    connect(_list, &QListWidget::itemActivated, this, &CompareView::open_current);
    connect(_list, &QListWidget::currentRowChanged, this, &CompareView::_update_buttons);
    // Runs last, as it needs the list and the three buttons. With no entries yet it disables all
    // three.
    _update_buttons();
}

// Reuses the same list for each passage: rows and entries are emptied, read again and added in
// step, then the title, the current row and the buttons are brought into line.
void CompareView::show_passage(const Reference& passage) {
    // One layout of the new rows, not one per row added.
    _list->setUpdatesEnabled(false);
    _list->clear();
    _entries.clear();
    // _entries is already empty at this point, so a read that throws assigns nothing and the steps
    // below run on an empty list.
    ui::guarded(this, [&] { _entries = _state.passage_in_every_edition(passage); });
    // The view stays open between passages, so the reading font or its size may have changed since
    // the last one.
    QFont font(reading_font_family(_state.font_key()));
    font.setPixelSize(_state.drawn_font_size());
    if (font != _list->font()) {
        _list->setFont(font);
    }
    for (const AppState::EditionPassage& entry : _entries) {
        const bool missing = entry.verses.isEmpty();
        const QString text = entry.shown_text();
        // The item's own text is what a screen reader says of the row.
        auto* item = new QListWidgetItem(
            QStringLiteral("%1, %2: %3").arg(entry.label, entry.reference(), text));
        // The delegate paints from these roles and not from the item's own text, so both must be
        // filled from the same entry.
        item->setData(CompareDelegate::LABEL_ROLE, entry.label);
        item->setData(CompareDelegate::REFERENCE_ROLE, entry.reference());
        item->setData(CompareDelegate::TEXT_ROLE, text);
        item->setData(CompareDelegate::MISSING_ROLE, missing);
        _list->addItem(item);
    }
    // Named as an edition that has the passage names it: the first that lacks it may not
    // even have the book.
    QString reference = _entries.isEmpty() ? QString() : _entries.first().reference();
    // If the first edition lacks the passage and the second has it, the second one's reference is
    // used. If all lack it, the first one's stays, and with no entries the reference is empty.
    for (const AppState::EditionPassage& entry : _entries) {
        if (!entry.verses.isEmpty()) {
            reference = entry.reference();
            break;
        }
    }
    _title->setText(tr("%1 in every edition").arg(reference));
    setWindowTitle(tr("%1 in every edition").arg(reference));
    if (!_entries.isEmpty()) {
        _list->setCurrentRow(0);
    }
    // Must be reached after a failed read too, or the list would stay unpainted.
    _list->setUpdatesEnabled(true);
    _list->setFocus(Qt::OtherFocusReason);
    // Copy All depends on the entries and not on the current row, so the row signal alone does not
    // settle it, least of all when no row was added.
    _update_buttons();
}

// Returning true ends the key press here, so the list does not run its own copy as well. Other
// events go on to the base class.
bool CompareView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _list && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        copy_current();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Checks the row against _entries too, because the list and the entries are briefly out of step
// while show_passage refills them. With three entries, rows 0 to 2 are returned as they are.
int CompareView::_current() const {
    const int row = _list->currentRow();
    return row >= 0 && row < _entries.size() ? row : -1;
}

void CompareView::_update_buttons() {
    const int row = _current();
    _copy->setEnabled(row >= 0);
    _copy_all->setEnabled(!_entries.isEmpty());
    // The row is tested first, so _entries is never indexed with -1. A row without the passage can
    // still be copied but not opened.
    _open->setEnabled(row >= 0 && !_entries[row].verses.isEmpty());
}

// Serves both the button and the copy key. The key works whatever the button's state, hence the
// check, and without a row the clipboard keeps what it held.
void CompareView::copy_current() {
    if (const int row = _current(); row >= 0) {
        QGuiApplication::clipboard()->setText(_entries[row].copy_text());
    }
}

void CompareView::copy_all() {
    if (!_entries.isEmpty()) {
        QGuiApplication::clipboard()->setText(every_edition_copy_text(_entries));
    }
}

// Activating a row gets here even when the Open button is disabled, so the button's conditions are
// tested again.
void CompareView::open_current() {
    const int row = _current();
    // An edition without the passage has nothing to show there.
    if (row < 0 || _entries[row].verses.isEmpty()) {
        return;
    }
    // The action holds its own copies of the edition id and the passage, so it does not depend on
    // _entries, which the next show_passage replaces.
    Q_EMIT navigation_requested(
        [edition_id = _entries[row].edition.id, passage = _entries[row].passage](AppState& s) {
            s.go_to_passage(edition_id, passage);
        });
}
