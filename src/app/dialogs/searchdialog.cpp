// The search dialog: a query line with its options, a pause while typing, and the list of
// hits with their matches marked, a page at a time.
#include "dialogs/searchdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "dialogs/hitdelegate.h"
#include "look/themes.h"
#include "look/uiutil.h"
#include "net/transfer.h"
#include "reading/state.h"
#include "search/versesearch.h"

namespace {

// A hit in the list: its reference and text as the item's text, the hit itself for the
// delegate, which draws the marks from it.
QListWidgetItem* hit_item(const SearchHit& hit) {
    auto* item = new QListWidgetItem(hit_reference(hit) + QLatin1Char('\n') + hit.text);
    // Stored as a SearchHit variant; open_hit compares this type before it reads the hit back.
    item->setData(HitDelegate::HIT_ROLE, QVariant::fromValue(hit));
    return item;
}

// Whether no option changes what the plain search finds.
bool all_off(const SearchOptions& options) {
    // The book needs no test of its own: _read_scope sets it to 0 unless the scope is a single
    // book.
    return !options.ignore_accents_and_case && !options.whole_words && !options.all_words &&
           options.scope == SearchScope::Edition;
}

}  // namespace

// Typing or changing an option starts the pause timer, and its timeout runs run_search. That keeps
// a copy of the text and options and loads the first page; show_more loads later pages from the
// same copies, so they continue the listed search even if the query line has changed since. The
// controls take their values before they are connected, so building the dialog stores no options
// and starts no search.
SearchDialog::SearchDialog(AppState& app_state, QWidget* parent)
    : QDialog(parent), _state(app_state) {
    setObjectName(QStringLiteral("searchDialog"));
    setWindowTitle(tr("Search"));
    resize(720, 520);

    _timer = new QTimer(this);
    _timer->setObjectName(QStringLiteral("searchPause"));
    _timer->setSingleShot(true);

    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    _title = new QLabel;
    _title->setObjectName(QStringLiteral("searchTitle"));
    _title->setTextFormat(Qt::PlainText);  // holds the edition's name
    auto* close = new QPushButton(tr("Close"));
    // Enter belongs to the query and the list; no button takes it.
    close->setAutoDefault(false);
    header->addWidget(_title, 1);
    header->addWidget(close);
    layout->addLayout(header);

    _query = new QLineEdit;
    _query->setObjectName(QStringLiteral("searchQuery"));
    _query->setPlaceholderText(tr("Search verses"));
    // Lets eventFilter see Enter and Down before the line edit handles them.
    _query->installEventFilter(this);
    _query->setAccessibleName(tr("Search for"));
    _query->setAccessibleDescription(tr("Words to find; the matches are listed while typing"));
    layout->addWidget(_query);

    // Has to come before the row below, which places the widgets created here, and before the
    // connections, so that setting the kept values sets off nothing.
    _build_options();
    layout->addLayout([this] {
        auto* row = new QHBoxLayout;
        row->addWidget(_ignore_accents);
        row->addWidget(_whole_words);
        row->addWidget(_all_words);
        row->addStretch(1);
        row->addWidget(_scope);
        return row;
    }());

    _count = new QLabel;
    _count->setObjectName(QStringLiteral("matchCount"));
    layout->addWidget(_count);

    _results = new QListWidget;
    _results->setObjectName(QStringLiteral("searchResults"));
    _results->setWordWrap(true);
    _results->setAccessibleName(tr("Matches"));
    _results->setAccessibleDescription(tr("Enter goes to the verse"));
    _results->setResizeMode(QListView::Adjust);
    _results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _results->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The leading :: is needed: inside a widget, plain palette would name QWidget::palette. The
    // colours are read once, here, for as long as the delegate lives.
    const Palette& colours = ::palette(_state.dark_mode());
    _results->setItemDelegate(new HitDelegate(
        _results,
        {QColor(QLatin1String(colours.text)), QColor(QLatin1String(colours.selected_item_text)),
         QColor(QLatin1String(colours.selection))}));
    layout->addWidget(_results, 1);

    _more = new QPushButton(tr("Show next 100"));
    _more->setObjectName(QStringLiteral("moreButton"));
    _more->setAutoDefault(false);
    // Stays hidden until _load finds that more hits may follow.
    _more->hide();
    layout->addWidget(_more, 0, Qt::AlignLeft);

    connect(_timer, &QTimer::timeout, this, &SearchDialog::run_search);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Starting a running timer restarts it: one search after the last change.
    connect(_query, &QLineEdit::textChanged, this, [this] { _timer->start(_pause_ms); });
    connect(_results, &QListWidget::itemActivated, this, &SearchDialog::open_hit);
    connect(_more, &QPushButton::clicked, this, &SearchDialog::show_more);
    for (QCheckBox* box : {_ignore_accents, _whole_words, _all_words}) {
        connect(box, &QCheckBox::toggled, this, &SearchDialog::_options_changed);
    }
    connect(_scope, &QComboBox::currentIndexChanged, this, &SearchDialog::_options_changed);

    refresh_title();
}

void SearchDialog::_build_options() {
    const SearchOptions& kept = _state.search_options();
    _ignore_accents = new QCheckBox(tr("Ignore accents and case"));
    _ignore_accents->setObjectName(QStringLiteral("ignoreAccents"));
    _ignore_accents->setChecked(kept.ignore_accents_and_case);
    _whole_words = new QCheckBox(tr("Whole words"));
    _whole_words->setObjectName(QStringLiteral("wholeWords"));
    _whole_words->setChecked(kept.whole_words);
    _all_words = new QCheckBox(tr("All words"));
    _all_words->setObjectName(QStringLiteral("allWords"));
    _all_words->setChecked(kept.all_words);

    _scope = new QComboBox;
    _scope->setObjectName(QStringLiteral("searchScope"));
    _scope->setAccessibleName(tr("Search in"));
    _scope->setAccessibleDescription(tr("Part of the edition to search"));
    const auto add = [this](const QString& text, SearchScope value) {
        _scope->addItem(text, static_cast<int>(value));
    };
    add(tr("Whole edition"), SearchScope::Edition);
    add(tr("Old Testament"), SearchScope::OldTestament);
    add(tr("New Testament"), SearchScope::NewTestament);
    const PaneState& pane = _state.pane(_state.active_pane());
    const QList<Book> books = _state.books(pane.edition_id);
    if (std::any_of(books.begin(), books.end(),
                    [](const Book& book) { return book.testament == QLatin1String("DC"); })) {
        add(tr("Deuterocanonical books"), SearchScope::Deuterocanon);
    }
    // Any book of the edition, after the parts; names from the edition show as they are
    // (combo items are plain text), and the list never widens the dialog.
    if (!books.isEmpty()) {
        // The separator takes an index of its own in the combo, so items are looked up by their
        // data and not by counting positions.
        _scope->insertSeparator(_scope->count());
    }
    for (const Book& book : books) {
        _scope->addItem(book.long_name, static_cast<int>(SearchScope::Book));
        // addItem stores only one value, the scope, so the book's number is set on the item just
        // appended, which is the last one.
        _scope->setItemData(_scope->count() - 1, book.conical, BOOK_ROLE);
    }
    _scope->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _scope->setMinimumContentsLength(18);
    // A kept scope this edition cannot offer shows as the whole edition; a book scope kept
    // without its book means the book being read.
    int current = _scope->findData(static_cast<int>(kept.scope));
    // Book items all carry the same scope value, so a search by scope would stop at the first
    // book; the number under BOOK_ROLE tells them apart. With kept.book 0 and the pane at conical
    // 40, the item holding 40 is chosen. A book that this edition lacks gives -1.
    if (kept.scope == SearchScope::Book) {
        current = _scope->findData(kept.book != 0 ? kept.book : pane.conical, BOOK_ROLE);
    }
    // Turns a -1 from either lookup into 0, the whole edition, which was added first.
    _scope->setCurrentIndex(std::max(0, current));
}

void SearchDialog::_read_scope(SearchOptions& options) const {
    options.scope = static_cast<SearchScope>(_scope->currentData().toInt());
    // Any other scope sets the book to 0, so a book chosen earlier does not linger in the options.
    options.book = options.scope == SearchScope::Book ? _scope->currentData(BOOK_ROLE).toInt() : 0;
}

void SearchDialog::_options_changed() {
    // Starts from a copy of the stored options and overwrites what the controls show, so anything
    // else held there is kept. The options are stored at once, while the search waits for the
    // pause like one started by typing.
    SearchOptions kept = _state.search_options();
    kept.ignore_accents_and_case = _ignore_accents->isChecked();
    kept.whole_words = _whole_words->isChecked();
    kept.all_words = _all_words->isChecked();
    _read_scope(kept);
    _state.set_search_options(kept);
    _timer->start(_pause_ms);
}

void SearchDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // With the old query selected, the first key typed replaces it.
    _query->setFocus();
    _query->selectAll();
}

bool SearchDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _query && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter. Returning
        // true stops the key here, so neither the line edit nor the dialog acts on it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            _open_selected_or_first();
            return true;
        }
        // Down moves from the query into the list, on the row that is already current or else on
        // the first. With an empty list the key goes on to its usual handling.
        if (key == Qt::Key_Down && _results->count() > 0) {
            if (_results->currentItem() == nullptr) {
                _results->setCurrentRow(0);
            }
            _results->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SearchDialog::_open_selected_or_first() {
    // A search still waiting for its pause runs now: Enter answers what is typed.
    if (_timer->isActive()) {
        _timer->stop();
        run_search();
    }
    // If the waiting search has just run, it has rebuilt the list and dropped the selection, so
    // Enter opens the first new hit. item(0) is null for an empty list, and then nothing opens.
    const QList<QListWidgetItem*> selected = _results->selectedItems();
    QListWidgetItem* item = !selected.isEmpty() ? selected.first() : _results->item(0);
    if (item != nullptr) {
        open_hit(item);
    }
}

void SearchDialog::refresh_title() {
    const AppState& state = _state;
    const QString& edition_id = state.pane(state.active_pane()).edition_id;
    // The bare id stands in as the title when the edition is not among those listed.
    QString label = edition_id;
    for (const Edition& edition : state.editions()) {
        if (edition.id == edition_id) {
            label = edition_signature_label(edition);
            break;
        }
    }
    _title->setText(tr("Search %1").arg(label));
}

void SearchDialog::run_search() {
    const QString text = _query->text();
    // The old hits go before the length test, so a query cut down to one character leaves no list
    // behind.
    _results->clear();
    _more->hide();
    // Code points, not UTF-16 units: one character outside the BMP is still one.
    if (text.toUcs4().size() < 2) {
        _count->clear();
        return;
    }
    // Kept as copies because show_more may run after the query line or the options have changed.
    _searched = text;
    _searched_options = _state.search_options();
    // The scope is read from the combo, not from the stored options, so that what is searched is
    // what is shown. If the stored scope is Deuterocanon and this edition has no such books, the
    // combo stands at the whole edition, and that is searched.
    _read_scope(_searched_options);
    _load(0);
}

void SearchDialog::show_more() {
    // Each hit is one item, so the number listed is also the offset of the next: with 100 listed,
    // the next page starts at offset 100.
    _load(_results->count());
}

// Appends one page to the list and brings the count and the button up to date. It does not clear
// the list when it starts: run_search does that before asking for offset 0, while show_more relies
// on the earlier items staying.
void SearchDialog::_load(int offset) {
    const bool searched = ui::guarded(this, [&] {
        QList<SearchHit> hits;
        // Stays -1 when no whole count is given, as with the plain search; the wording below
        // depends on it.
        int total = -1;
        if (offset == 0 && all_off(_searched_options)) {
            // Without options the first page is the plain search itself.
            hits = _state.search_active(_searched);
            for (SearchHit& hit : hits) {
                // When match_ranges gives no result, the hit is still listed, only without marks.
                hit.matches = match_ranges(hit.text, _searched, _searched_options)
                                  .value_or(QList<MatchRange>{});
            }
        } else {
            hits = _state.search_active(_searched, _searched_options, offset, PAGE, &total);
        }
        for (const SearchHit& hit : hits) {
            _results->addItem(hit_item(hit));
        }
        // Counts the earlier pages too, not just the hits of this one.
        const int listed = _results->count();
        if (total >= 0) {
            // The whole count came with the page: it is told at once.
            _count->setText(
                listed < total
                    ? tr("%1 matches, the first %2 listed").arg(grouped(total), grouped(listed))
                    : tr("%1 matches").arg(grouped(total)));
            // With 250 matches the button stays after 100 and after 200 listed, and goes once all
            // 250 are there.
            _more->setVisible(listed < total);
        } else {
            // A full page may have more behind it.
            const bool cut_off = hits.size() >= PAGE;
            // 37 hits read "37 matches" and hide the button; 100 read "First 100 matches" and show
            // it, even if the hundredth happens to be the last.
            _count->setText(cut_off ? tr("First %1 matches").arg(listed)
                                    : tr("%1 matches").arg(listed));
            _more->setVisible(cut_off);
        }
        // Brings the first newly added hit to the top, since its row equals the offset. A page
        // that added nothing leaves offset equal to listed, and the view stays where it is.
        if (offset > 0 && offset < listed) {
            _results->scrollToItem(_results->item(offset), QAbstractItemView::PositionAtTop);
        }
    });
    if (!searched) {
        // A failure may come after some items were added, so everything goes, earlier pages
        // included, rather than leaving a partial list under a count that does not fit it.
        _results->clear();
        _count->clear();
        _more->hide();
    }
}

void SearchDialog::open_hit(QListWidgetItem* item) {
    if (item == nullptr) {
        return;
    }
    const QVariant value = item->data(HitDelegate::HIT_ROLE);
    // Guards against an item that carries no SearchHit; converting its data would give a default
    // hit and send the reader to a verse nobody chose.
    if (value.metaType() != QMetaType::fromType<SearchHit>()) {
        return;
    }
    const SearchHit hit = value.value<SearchHit>();
    // The action captures the hit by value, so it does not depend on the list item, which the next
    // search deletes.
    Q_EMIT navigation_requested(
        [hit](AppState& state) { state.go_to_verse(hit.conical, hit.chapter, hit.verse); });
    accept();
}
