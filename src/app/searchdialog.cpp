// The search dialog: a query line, a pause while typing, and the list of hits.
#include "searchdialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "state.h"
#include "uiutil.h"

// Typing restarts the timer, its timeout calls run_search, and activating a row calls open_hit.
// The title is filled in last, once its label exists.
SearchDialog::SearchDialog(AppState& app_state, QWidget* parent)
    : QDialog(parent), _state(app_state) {
    setObjectName(QStringLiteral("searchDialog"));
    setWindowTitle(QStringLiteral("Search"));
    resize(720, 520);

    timer = new QTimer(this);
    timer->setSingleShot(true);

    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    title = new QLabel;
    auto* close = new QPushButton(QStringLiteral("Close"));
    header->addWidget(title, 1);
    header->addWidget(close);
    layout->addLayout(header);

    query = new QLineEdit;
    query->setPlaceholderText(QStringLiteral("Search verses"));
    layout->addWidget(query);

    count = new QLabel;
    layout->addWidget(count);

    results = new QListWidget;
    // Long verses wrap rather than scroll sideways.
    results->setWordWrap(true);
    results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(results, 1);

    connect(timer, &QTimer::timeout, this, &SearchDialog::run_search);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Starting a running timer restarts it: one search after the last change.
    connect(query, &QLineEdit::textChanged, this, [this] { timer->start(_pause_ms); });
    connect(results, &QListWidget::itemActivated, this, &SearchDialog::open_hit);

    refresh_title();
}

void SearchDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // With the old query selected, the first key typed replaces it.
    query->setFocus();
    query->selectAll();
}

// Shows the edition's id itself when no listed edition has that id.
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
    title->setText(QStringLiteral("Search %1").arg(label));
}

// Old hits go first, so a query under two characters leaves both the list and the count empty.
void SearchDialog::run_search() {
    const QString text = query->text();
    results->clear();
    // Code points, not UTF-16 units: one character outside the BMP is still one.
    if (text.toUcs4().size() < 2) {
        count->clear();
        return;
    }
    const bool searched = ui::guarded(this, [&] {
        const QList<SearchHit> hits = _state.search_active(text);
        // From 100 hits on the label gives no exact number: 99 hits read "99 matches", 100 read
        // "First 100 matches".
        count->setText(hits.size() >= 100 ? QStringLiteral("First 100 matches")
                                          : QStringLiteral("%1 matches").arg(hits.size()));
        for (const SearchHit& hit : hits) {
            // All four values go in with one arg call, so a "%1" inside a verse or book name is
            // not taken for a placeholder. Chapter 3, verse 16 gives the book name, "3:16", then
            // the verse on a new line.
            auto* item = new QListWidgetItem(QStringLiteral("%1 %2:%3\n%4")
                                                 .arg(hit.book_name, QString::number(hit.chapter),
                                                      QString::number(hit.verse), hit.text));
            // The row carries its whole hit, so open_hit needs no second lookup.
            item->setData(Qt::UserRole, QVariant::fromValue(hit));
            results->addItem(item);
        }
    });
    // An exception midway can leave a count and some rows behind; both are cleared so that a
    // partial list does not pass for the result.
    if (!searched) {
        results->clear();
        count->clear();
    }
}

void SearchDialog::open_hit(QListWidgetItem* item) {
    if (item == nullptr) {
        return;
    }
    const QVariant value = item->data(Qt::UserRole);
    // Without this check, a row holding no hit would convert to a default SearchHit and move the
    // reader there.
    if (value.metaType() != QMetaType::fromType<SearchHit>()) {
        return;
    }
    const SearchHit hit = value.value<SearchHit>();
    // The action captures its own copy of the hit, so it does not depend on the row, which the
    // next search deletes.
    Q_EMIT navigation_requested(
        [hit](AppState& state) { state.go_to_verse(hit.conical, hit.chapter, hit.verse); });
    accept();
}
