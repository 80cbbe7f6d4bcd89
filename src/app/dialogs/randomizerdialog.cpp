// The random verse dialog: an edition selector, the drawn verse, and a way to open it.
#include "dialogs/randomizerdialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "look/themes.h"
#include "look/uiutil.h"
#include "reading/state.h"

// Draws a random verse from the edition chosen in a combo box, shows it, and can take the reader
// to it. The constructor fills the combo, connects the signals and makes the first draw; after
// that a change of edition or a press of New Verse runs pick_random_verse, which replaces
// _current_verse and what is displayed. go_to_current works from _current_verse, not from the
// labels, so it does nothing after a draw that gave no verse. The move is handed out through
// navigation_requested as a function on the state, and the dialog then closes.
QString random_verse_html(const RandomVerse& verse, int font_size, bool dark_mode) {
    // All four values go into one arg call, which fills the places in a single pass: a verse text
    // that itself holds "%3" stays as it is, where chained calls would replace it.
    return QStringLiteral(
               "<html><body>"
               "<p style=\"font-size: %1px; line-height: 1.55;\">%2</p>"
               "<p style=\"color: %3;\">%4</p>"
               "</body></html>")
        .arg(QString::number(font_size), html_escape(verse.text),
             QLatin1String(palette(dark_mode).edition_note), html_escape(verse.edition_name));
}

RandomizerDialog::RandomizerDialog(AppState& app_state, QWidget* parent)
    : QDialog(parent), _state(app_state) {
    setWindowTitle(tr("Random Verse"));
    resize(620, 420);

    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(tr("<h2>Random Verse</h2>")), 1);
    auto* close = new QPushButton(tr("Close"));
    header->addWidget(close);
    layout->addLayout(header);

    auto* edition_row = new QHBoxLayout;
    edition_row->addWidget(new QLabel(tr("Edition")));
    _edition_combo = new QComboBox;
    _edition_combo->setObjectName(QStringLiteral("randomEdition"));
    _edition_combo->setAccessibleName(tr("Edition"));
    _edition_combo->setAccessibleDescription(tr("Edition to draw the verse from"));
    edition_row->addWidget(_edition_combo, 1);
    layout->addLayout(edition_row);

    const AppState& state = _state;
    const QString& active_edition = state.pane(state.active_pane()).edition_id;
    for (const Edition& edition : state.editions()) {
        _edition_combo->addItem(edition_signature_label(edition), edition.id);
    }
    // findData gives -1 when the active edition is not in the list, and max turns that into the
    // first entry. With no editions at all the combo stays without a current item, and
    // pick_random_verse then reads an empty id.
    _edition_combo->setCurrentIndex(std::max(0, _edition_combo->findData(active_edition)));

    _reference = new QLabel(tr("Reference"));
    _reference->setObjectName(QStringLiteral("randomReference"));
    _reference->setTextFormat(Qt::PlainText);  // holds names from the edition
    _reference->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _reference->setStyleSheet(QStringLiteral("font-weight: 700;"));
    layout->addWidget(_reference);

    _verse = new QTextBrowser;
    _verse->setObjectName(QStringLiteral("randomVerse"));
    _verse->setOpenExternalLinks(false);
    _verse->setMinimumHeight(180);
    _verse->setAccessibleName(tr("Verse text"));
    layout->addWidget(_verse, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* go = new QPushButton(tr("Go"));
    buttons->addWidget(go);
    go->setAccessibleDescription(tr("Show this verse in the reading pane"));
    _new_verse = new QPushButton(tr("New Verse"));
    _new_verse->setObjectName(QStringLiteral("newVerseButton"));
    buttons->addWidget(_new_verse);
    _new_verse->setAccessibleDescription(tr("Draw another verse at random"));
    layout->addLayout(buttons);

    // The combo is filled and set above, so connecting only now draws nothing yet.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(_edition_combo, &QComboBox::currentIndexChanged, this,
            &RandomizerDialog::pick_random_verse);
    connect(go, &QPushButton::clicked, this, &RandomizerDialog::go_to_current);
    connect(_new_verse, &QPushButton::clicked, this, &RandomizerDialog::pick_random_verse);

    // The first draw has to be asked for, since no signal fires for the selection made before the
    // connections.
    pick_random_verse();
}

void RandomizerDialog::pick_random_verse() {
    const QString edition_id = _edition_combo->currentData().toString();
    if (edition_id.isEmpty()) {
        _current_verse.reset();
        _reference->setText(tr("No editions installed"));
        _verse->setHtml(tr("<p>No verse available.</p>"));
        return;
    }
    // Cleared before the draw: if random_verse throws, the assignment is not reached, and the test
    // below must find no verse rather than the one drawn before.
    _current_verse.reset();
    ui::guarded(this, [&] { _current_verse = _state.random_verse(edition_id); });
    if (!_current_verse) {
        _reference->setText(tr("No verse available"));
        _verse->setHtml(tr("<p>No verse available in this edition.</p>"));
        return;
    }
    _reference->setText(QStringLiteral("%1 %2:%3")
                            .arg(_current_verse->book_name,
                                 QString::number(_current_verse->chapter),
                                 QString::number(_current_verse->verse)));
    _verse->setHtml(
        random_verse_html(*_current_verse, _state.drawn_font_size(), _state.dark_mode()));
}

void RandomizerDialog::go_to_current() {
    if (!_current_verse) {
        return;
    }
    // The action holds its own copy of the verse, so it can still run after another draw has
    // replaced _current_verse or the dialog is gone.
    Q_EMIT navigation_requested([v = *_current_verse](AppState& state) {
        state.go_to_random_verse(v.edition_id, v.conical, v.chapter, v.verse);
    });
    accept();
}
