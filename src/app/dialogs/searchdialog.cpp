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
#include "reading/state.h"

namespace {

// A hit in the list: its reference and text as the item's text, the hit itself for the
// delegate, which draws the marks from it.
class HitItem : public QListWidgetItem {
public:
    explicit HitItem(const SearchHit& hit)
        : QListWidgetItem(hit_reference(hit) + QLatin1Char('\n') + hit.text) {
        setData(HitDelegate::HIT_ROLE, QVariant::fromValue(hit));
    }
};

// Whether no option changes what the plain search finds.
bool all_off(const SearchOptions& options) {
    return !options.ignore_accents_and_case && !options.whole_words && !options.all_words &&
           options.scope == SearchScope::Edition;
}

}  // namespace

SearchDialog::SearchDialog(AppState& app_state, QWidget* parent)
    : QDialog(parent), _state(app_state) {
    setObjectName(QStringLiteral("searchDialog"));
    setWindowTitle(tr("Search"));
    resize(720, 520);

    timer = new QTimer(this);
    timer->setSingleShot(true);

    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    title = new QLabel;
    title->setTextFormat(Qt::PlainText);  // holds the edition's name
    auto* close = new QPushButton(tr("Close"));
    // Enter belongs to the query and the list; no button takes it.
    close->setAutoDefault(false);
    header->addWidget(title, 1);
    header->addWidget(close);
    layout->addLayout(header);

    query = new QLineEdit;
    query->setPlaceholderText(tr("Search verses"));
    query->installEventFilter(this);
    query->setAccessibleName(tr("Search for"));
    query->setAccessibleDescription(tr("Words to find; the matches are listed while typing"));
    layout->addWidget(query);

    _build_options();
    layout->addLayout([this] {
        auto* row = new QHBoxLayout;
        row->addWidget(ignore_accents);
        row->addWidget(whole_words);
        row->addWidget(all_words);
        row->addStretch(1);
        row->addWidget(scope);
        return row;
    }());

    count = new QLabel;
    layout->addWidget(count);

    results = new QListWidget;
    results->setWordWrap(true);
    results->setAccessibleName(tr("Matches"));
    results->setAccessibleDescription(tr("Enter goes to the verse"));
    results->setResizeMode(QListView::Adjust);
    results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    results->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    const Palette& colours = ::palette(_state.dark_mode);
    results->setItemDelegate(new HitDelegate(
        results,
        {QColor(QLatin1String(colours.text)), QColor(QLatin1String(colours.selected_item_text)),
         QColor(QLatin1String(colours.selection))}));
    layout->addWidget(results, 1);

    more = new QPushButton(tr("Show next 100"));
    more->setAutoDefault(false);
    more->hide();
    layout->addWidget(more, 0, Qt::AlignLeft);

    connect(timer, &QTimer::timeout, this, &SearchDialog::run_search);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Starting a running timer restarts it: one search after the last change.
    connect(query, &QLineEdit::textChanged, this, [this] { timer->start(_pause_ms); });
    connect(results, &QListWidget::itemActivated, this, &SearchDialog::open_hit);
    connect(more, &QPushButton::clicked, this, &SearchDialog::show_more);
    for (QCheckBox* box : {ignore_accents, whole_words, all_words}) {
        connect(box, &QCheckBox::toggled, this, &SearchDialog::_options_changed);
    }
    connect(scope, &QComboBox::currentIndexChanged, this, &SearchDialog::_options_changed);

    refresh_title();
}

void SearchDialog::_build_options() {
    const SearchOptions& kept = _state.search_options;
    ignore_accents = new QCheckBox(tr("Ignore accents and case"));
    ignore_accents->setChecked(kept.ignore_accents_and_case);
    whole_words = new QCheckBox(tr("Whole words"));
    whole_words->setChecked(kept.whole_words);
    all_words = new QCheckBox(tr("All words"));
    all_words->setChecked(kept.all_words);

    scope = new QComboBox;
    scope->setObjectName(QStringLiteral("searchScope"));
    scope->setAccessibleName(tr("Search in"));
    scope->setAccessibleDescription(tr("Part of the edition to search"));
    const auto add = [this](const QString& text, SearchScope value) {
        scope->addItem(text, static_cast<int>(value));
    };
    add(tr("Whole edition"), SearchScope::Edition);
    add(tr("Old Testament"), SearchScope::OldTestament);
    add(tr("New Testament"), SearchScope::NewTestament);
    const PaneState& pane = _state.panes[_state.active_pane];
    const QList<Book> books = _state.books(pane.edition_id);
    if (std::any_of(books.begin(), books.end(),
                    [](const Book& book) { return book.testament == QLatin1String("DC"); })) {
        add(tr("Deuterocanonical books"), SearchScope::Deuterocanon);
    }
    const auto book = std::find_if(books.begin(), books.end(),
                                   [&pane](const Book& b) { return b.conical == pane.conical; });
    if (book != books.end()) {
        add(book->long_name, SearchScope::Book);
    }
    // A kept scope this edition cannot offer shows as the whole edition.
    scope->setCurrentIndex(std::max(0, scope->findData(static_cast<int>(kept.scope))));
}

void SearchDialog::_options_changed() {
    SearchOptions& kept = _state.search_options;
    kept.ignore_accents_and_case = ignore_accents->isChecked();
    kept.whole_words = whole_words->isChecked();
    kept.all_words = all_words->isChecked();
    kept.scope = static_cast<SearchScope>(scope->currentData().toInt());
    timer->start(_pause_ms);
}

void SearchDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    query->setFocus();
    query->selectAll();
}

bool SearchDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == query && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            _open_selected_or_first();
            return true;
        }
        if (key == Qt::Key_Down && results->count() > 0) {
            if (results->currentItem() == nullptr) {
                results->setCurrentRow(0);
            }
            results->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SearchDialog::_open_selected_or_first() {
    // A search still waiting for its pause runs now: Enter answers what is typed.
    if (timer->isActive()) {
        timer->stop();
        run_search();
    }
    const QList<QListWidgetItem*> selected = results->selectedItems();
    QListWidgetItem* item = !selected.isEmpty() ? selected.first() : results->item(0);
    if (item != nullptr) {
        open_hit(item);
    }
}

void SearchDialog::refresh_title() {
    const AppState& state = _state;
    const QString& edition_id = state.panes[state.active_pane].edition_id;
    QString label = edition_id;
    for (const Edition& edition : state.editions) {
        if (edition.id == edition_id) {
            label = edition_signature_label(edition);
            break;
        }
    }
    title->setText(tr("Search %1").arg(label));
}

void SearchDialog::run_search() {
    const QString text = query->text();
    results->clear();
    more->hide();
    // Code points, not UTF-16 units: one character outside the BMP is still one.
    if (text.toUcs4().size() < 2) {
        count->clear();
        return;
    }
    _searched = text;
    _searched_options = _state.search_options;
    _searched_options.scope = static_cast<SearchScope>(scope->currentData().toInt());
    _load(0);
}

void SearchDialog::show_more() {
    _load(results->count());
}

void SearchDialog::_load(int offset) {
    const bool searched = ui::guarded(this, [&] {
        QList<SearchHit> hits;
        if (offset == 0 && all_off(_searched_options)) {
            // Without options the first page is the plain search itself.
            hits = _state.search_active(_searched);
            for (SearchHit& hit : hits) {
                hit.matches = match_ranges(hit.text, _searched, _searched_options)
                                  .value_or(QList<MatchRange>{});
            }
        } else {
            hits = _state.search_active(_searched, _searched_options, offset, PAGE);
        }
        for (const SearchHit& hit : hits) {
            results->addItem(new HitItem(hit));
        }
        // A full page may have more behind it.
        const bool cut_off = hits.size() >= PAGE;
        const int listed = results->count();
        count->setText(cut_off ? tr("First %1 matches").arg(listed) : tr("%1 matches").arg(listed));
        more->setVisible(cut_off);
        if (offset > 0 && offset < listed) {
            results->scrollToItem(results->item(offset), QAbstractItemView::PositionAtTop);
        }
    });
    if (!searched) {
        results->clear();
        count->clear();
        more->hide();
    }
}

void SearchDialog::open_hit(QListWidgetItem* item) {
    if (item == nullptr) {
        return;
    }
    const QVariant value = item->data(HitDelegate::HIT_ROLE);
    if (value.metaType() != QMetaType::fromType<SearchHit>()) {
        return;
    }
    const SearchHit hit = value.value<SearchHit>();
    Q_EMIT navigation_requested(
        [hit](AppState& state) { state.go_to_verse(hit.conical, hit.chapter, hit.verse); });
    accept();
}
