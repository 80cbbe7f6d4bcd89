// The settings dialog: appearance controls, the edition list, and adding editions.
#include "dialogs/settingsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <utility>

#include "dialogs/cataloguechooser.h"
#include "dialogs/keepsection.h"
#include "dialogs/settingsdialog_reading.h"
#include "dialogs/speechsettings.h"
#include "look/themes.h"
#include "look/uiutil.h"
#include "net/download.h"
#include "net/editiondownload.h"
#include "reading/state.h"

namespace {

// Reads the bytes of what() as UTF-8, so names with accents in an error message come out right.
QString message_of(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

// Lines of the status line in sight at once; a longer outcome scrolls.
constexpr int STATUS_LINES = 3;

}  // namespace

// Built in a fixed order: the widgets with their values from the state, then the connections, then
// the download object with its own, and last refresh, which fills in what the constructor leaves
// empty. Changes of appearance go straight to the state and are announced with view_changed.
// Adding an edition, from a file or by download, ends in _show_added; a download reports back
// through signals, which switch the controls between busy and idle.
SettingsDialog::SettingsDialog(AppState& app_state, QWidget* parent)
    : QDialog(parent), _state(app_state) {
    setWindowTitle(tr("Settings"));
    resize(620, 560);
    const AppState& state = _state;

    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(tr("<h2>Settings</h2>")), 1);
    _done_button = new QPushButton(tr("Done"));
    _done_button->setObjectName(QStringLiteral("doneButton"));
    header->addWidget(_done_button);
    layout->addLayout(header);

    // Everything below the heading scrolls, so that the dialog fits a small screen and
    // every button stays within reach however many sections it holds.
    auto* sections = new QWidget;
    sections->setObjectName(QStringLiteral("settingsSections"));
    // From here on outer is the dialog's own layout, and layout is reused for the scrolled column.
    // What must stay in sight, such as the status area, goes into outer.
    auto* outer = layout;
    layout = new QVBoxLayout(sections);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll, 1);

    // Every control takes its value from the state before it is connected, so that
    // building the dialog changes nothing and writes nothing.
    _dark = new QCheckBox(tr("Dark mode"));
    _dark->setObjectName(QStringLiteral("darkMode"));
    _dark->setChecked(state.dark_mode());
    layout->addWidget(_dark);

    auto* font_row = new QHBoxLayout;
    font_row->addWidget(new QLabel(tr("Font")));
    _font_choice = new QComboBox;
    _font_choice->setObjectName(QStringLiteral("fontChoice"));
    _font_choice->setAccessibleName(tr("Reading font"));
    _font_choice->setAccessibleDescription(tr("Font of the reading text"));
    _font_choice->addItem(QStringLiteral("Literata"), QStringLiteral("literata"));
    _font_choice->addItem(tr("Serif"), QStringLiteral("serif"));
    // A stored key that matches no entry gives -1 from findData and shows as the first font; the
    // state itself is not changed by that.
    _font_choice->setCurrentIndex(std::max(0, _font_choice->findData(state.font_key())));
    font_row->addWidget(_font_choice, 1);
    layout->addLayout(font_row);

    auto* size_row = new QHBoxLayout;
    _size_label = new QLabel;
    _size_label->setObjectName(QStringLiteral("sizeLabel"));
    size_row->addWidget(_size_label);
    _size_slider = new QSlider(Qt::Horizontal);
    _size_slider->setObjectName(QStringLiteral("sizeSlider"));
    // The range has to be set before the value: a slider clamps its value to the range it has at
    // that moment, which is 0 to 99 by default.
    _size_slider->setRange(AppState::MIN_FONT_SIZE, AppState::MAX_FONT_SIZE);
    _size_slider->setAccessibleName(tr("Reading size"));
    _size_slider->setValue(state.font_size());
    size_row->addWidget(_size_slider, 1);
    layout->addLayout(size_row);

    _preview = new QLabel(tr("In the beginning God created the heavens and the earth."));
    _preview->setObjectName(QStringLiteral("fontPreview"));
    // Long texts wrap rather than widen the dialog.
    _preview->setWordWrap(true);
    _preview->setAccessibleDescription(tr("Preview of the reading font and size"));
    _preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(_preview);
    // The options in this group get a callback in place of a connection, so that a change there is
    // announced like those made here.
    layout->addWidget(reading_options_group(_state, this, [this] { Q_EMIT view_changed(); }));

    layout->addWidget(speech_settings_group(state, this));
    layout->addWidget(new QLabel(tr("<h3>Editions</h3>")));
    _editions = new QListWidget;
    _editions->setObjectName(QStringLiteral("editionList"));
    _editions->setAccessibleName(tr("Editions"));
    // Within the scrolled column the list takes a few rows and scrolls itself.
    _editions->setMinimumHeight(_editions->fontMetrics().lineSpacing() * 8);
    layout->addWidget(_editions, 1);
    _remove_button = new QPushButton(tr("Remove Selected Edition"));
    _remove_button->setObjectName(QStringLiteral("removeButton"));
    layout->addWidget(_remove_button);

    layout->addWidget(new QLabel(tr("<h3>Add Edition</h3>")));
    _pick_button = new QPushButton(tr("Pick .db File"));
    _pick_button->setObjectName(QStringLiteral("pickButton"));
    layout->addWidget(_pick_button);
    _catalogue_button = new QPushButton(tr("Download .db"));
    _catalogue_button->setObjectName(QStringLiteral("catalogueButton"));
    layout->addWidget(_catalogue_button);
    auto* url_row = new QHBoxLayout;
    _url = new QLineEdit;
    _url->setObjectName(QStringLiteral("downloadAddress"));
    _url->setAccessibleName(tr("Download address"));
    _url->setAccessibleDescription(tr("Address of an edition file; Enter downloads it"));
    _url->setPlaceholderText(tr("Download URL (.db)"));
    url_row->addWidget(_url, 1);
    _get_button = new QPushButton(tr("Get"));
    _get_button->setObjectName(QStringLiteral("getButton"));
    url_row->addWidget(_get_button);
    _get_button->setAccessibleDescription(tr("Download the edition at the address"));
    layout->addLayout(url_row);

    auto* progress_row = new QHBoxLayout;
    _progress = new QProgressBar;
    _progress->setObjectName(QStringLiteral("downloadProgress"));
    _progress->setAccessibleName(tr("Download progress"));
    progress_row->addWidget(_progress, 1);
    _cancel_button = new QPushButton(tr("Cancel"));
    _cancel_button->setObjectName(QStringLiteral("cancelButton"));
    progress_row->addWidget(_cancel_button);
    _cancel_button->setAccessibleDescription(tr("Stop the download"));
    layout->addLayout(progress_row);
    // Hidden by hand until a download starts; _ended reads this hidden state to tell whether one
    // did.
    _progress->hide();
    _cancel_button->hide();

    auto* keep = new KeepSection(_state, this);
    connect(keep, &KeepSection::layer_changed, this, &SettingsDialog::view_changed);
    layout->addWidget(keep);
    // The column has no parent until this call, which gives it to the scroll area. It must come
    // before the findChildren loop below, or the buttons inside the column would not be found.
    scroll->setWidget(sections);

    _status = new QLabel;
    _status->setObjectName(QStringLiteral("statusLine"));
    // The status quotes servers and files: shown as plain text, wrapped, never widening.
    _status->setTextFormat(Qt::PlainText);
    _status->setWordWrap(true);
    _status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Below the scrolled column, always in sight; a long outcome (an import of many
    // editions) scrolls within a few lines rather than stretching the dialog.
    _status_area = new QScrollArea;
    _status_area->setObjectName(QStringLiteral("statusArea"));
    _status_area->setWidgetResizable(true);
    _status_area->setFrameShape(QFrame::NoFrame);
    _status_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _status_area->setWidget(_status);
    _status_area->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Room for three lines of text plus the frame on both sides: at a line spacing of 17 and a
    // frame width of 0 that is 51 pixels.
    _status_area->setFixedHeight(_status->fontMetrics().lineSpacing() * STATUS_LINES +
                                 2 * _status_area->frameWidth());
    outer->addWidget(_status_area);

    // No button is the default: Enter in the address line downloads, and elsewhere it must
    // not end the dialog and lose what was typed.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        // The search goes through all levels of children, so it also reaches push buttons that the
        // nested sections have created by now. One added after this loop would keep Qt's automatic
        // default and could take Enter.
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    connect(_done_button, &QPushButton::clicked, this, &QDialog::accept);
    connect(_dark, &QCheckBox::toggled, this, &SettingsDialog::set_dark);
    connect(_font_choice, &QComboBox::currentIndexChanged, this, [this] { set_font(); });
    connect(_size_slider, &QSlider::valueChanged, this, &SettingsDialog::set_size);
    connect(_remove_button, &QPushButton::clicked, this, &SettingsDialog::remove_selected);
    connect(_pick_button, &QPushButton::clicked, this, &SettingsDialog::pick_file);
    connect(_catalogue_button, &QPushButton::clicked, this,
            &SettingsDialog::download_from_catalogue);
    connect(_get_button, &QPushButton::clicked, this, &SettingsDialog::download);
    // Enter in the address line does the same as the Get button.
    connect(_url, &QLineEdit::returnPressed, this, &SettingsDialog::download);
    connect(_cancel_button, &QPushButton::clicked, this, &SettingsDialog::cancel_download);

    // The function given here turns a file into installed editions and returns their names as
    // text, by the same calls that pick_file makes.
    _download = new EditionDownload(
        [this](const QString& path) { return isolated_names(_state.add_editions_from_file(path)); },
        this);
    connect(_download, &EditionDownload::started, this, [this](const QString& text) {
        _status->setText(text);
        _set_busy(true);
    });
    connect(_download, &EditionDownload::progress, this, &SettingsDialog::_show_progress);
    connect(_download, &EditionDownload::catalogue_read, this,
            [this](const QList<CatalogueEntry>& entries) {
                // The chooser opens inside guarded, so that an exception does not escape from a
                // slot into Qt's event loop, which does not support that.
                ui::guarded(this, [&] { _choose(entries); });
            });
    connect(_download, &EditionDownload::finished, this,
            [this](const QString& outcome, bool added) {
                ui::guarded(this, [&] { _ended(outcome, added); });
            });

    // Fills the edition list, the size label and the preview's font, none of which is set above.
    refresh();
}

// The download goes with the dialog, a child of it, and takes its transfer and file along.
SettingsDialog::~SettingsDialog() = default;

// The timeouts, in milliseconds, are held by the download object, so these four accessors only
// work once the constructor has created it.
void SettingsDialog::set_catalogue_timeout(int ms) {
    _download->catalogue_timeout = ms;
}

int SettingsDialog::catalogue_timeout() const {
    return _download->catalogue_timeout;
}

void SettingsDialog::set_download_timeout(int ms) {
    _download->download_timeout = ms;
}

int SettingsDialog::download_timeout() const {
    return _download->download_timeout;
}

// Rebuilds what is shown from the state: the edition list, the size label and the preview.
// Clearing the list deletes its items and drops the current one, so no item pointer may be used
// after this call. The status line is left alone, and the dark mode, font and size controls are
// not read again.
void SettingsDialog::refresh() {
    const AppState& state = _state;
    _editions->clear();
    for (const Edition& edition : state.editions()) {
        auto* item = new QListWidgetItem(
            tr("%1\nLanguage: %2").arg(edition_signature_label(edition), edition.language));
        // remove_selected finds the edition by this id, since the visible text is only a label.
        item->setData(Qt::UserRole, edition.id);
        _editions->addItem(item);
    }
    _size_label->setText(tr("Size %1").arg(state.font_size()));
    // The family and size that the reading text takes, so the preview shows the choice.
    _preview->setStyleSheet(
        QStringLiteral("font-family: '%1', Georgia, serif; font-size: %2px;")
            .arg(reading_font_family(state.font_key()), QString::number(state.drawn_font_size())));
}

// A failed save is reported and the change stays in memory; the window still follows the
// state, so it shows what the state holds.
void SettingsDialog::set_dark(bool enabled) {
    ui::guarded(this, [&] { _state.set_dark_mode(enabled); });
    // A guarded call of its own: in one block with the save, an exception there would skip both
    // signals.
    ui::guarded(this, [&] {
        Q_EMIT style_changed();
        Q_EMIT view_changed();
    });
}

void SettingsDialog::set_font() {
    ui::guarded(this, [&] { _state.set_font_key(_font_choice->currentData().toString()); });
    // Runs even after a failed save, so the preview follows what the state holds and not what the
    // combo was set to.
    refresh();
    ui::guarded(this, [&] { Q_EMIT view_changed(); });
}

void SettingsDialog::set_size(int value) {
    // A slider reports its value while it is being dragged, by default, so one drag can pass
    // through here many times, storing the size and redrawing the view at each step.
    ui::guarded(this, [&] { _state.set_font_size(value); });
    refresh();
    ui::guarded(this, [&] { Q_EMIT view_changed(); });
}

void SettingsDialog::remove_selected() {
    const QListWidgetItem* item = _editions->currentItem();
    if (item == nullptr) {
        return;
    }
    AppState& state = _state;
    // The last edition stays installed: with two in the list one can go, with one left only the
    // warning appears.
    if (state.editions().size() <= 1) {
        ui::warning(this, tr("Remove Edition"), tr("At least one edition must remain installed."));
        return;
    }
    // Copied out of the item, because refresh deletes the item later on.
    const QString edition_id = item->data(Qt::UserRole).toString();
    // If the removal fails, it ends here, before the status line could claim that the edition is
    // gone.
    if (!ui::guarded(this, [&] { state.remove_edition(edition_id); })) {
        return;
    }
    // Guarded apart from the removal, which has already taken effect: if reading the editions
    // again fails, the status, the signal and the list still follow.
    ui::guarded(this, [&] { state.refresh_editions(true); });
    _status->setText(tr("Edition removed."));
    ui::guarded(this, [&] { Q_EMIT view_changed(); });
    refresh();
}

void SettingsDialog::pick_file() {
    const QString path = ui::open_file_name(this, tr("Pick edition database"),
                                            tr("SQLite databases (*.db);;All files (*)"));
    // The path is empty when the reader cancels the file dialog.
    if (path.isEmpty()) {
        return;
    }
    // Caught here rather than through guarded, so that the reason for a failure lands in the
    // status line. The block covers _added as well, so an exception thrown while the view updates
    // is reported the same way.
    try {
        _added(isolated_names(_state.add_editions_from_file(path)));
    } catch (const std::exception& e) {
        _status->setText(tr("Failed: %1").arg(message_of(e)));
    }
}

void SettingsDialog::download_from_catalogue() {
    // Returns without a list: the entries come later through catalogue_read, which leads to
    // _choose.
    _download->read_catalogue();
}

void SettingsDialog::_choose(const QList<CatalogueEntry>& entries) {
    // Reading the catalogue is over, so the controls are freed before the chooser opens. If an
    // entry is then fetched, the started signal makes them busy again.
    _set_busy(false);
    CatalogueChooser chooser(entries, this);
    if (chooser.exec() != QDialog::Accepted) {
        // Removes the text shown while the catalogue was read, since nothing follows a cancelled
        // choice.
        _status->clear();
        return;
    }
    _download->fetch_entry(chooser.chosen());
}

void SettingsDialog::download() {
    const QString address = _url->text().trimmed();
    // The busy test is needed although Get is disabled during a download: _set_busy leaves the
    // address line enabled, and Enter there still arrives here.
    if (address.isEmpty() || busy()) {
        return;
    }
    _download->fetch(address, tr("database"));
}

void SettingsDialog::_ended(const QString& outcome, bool added) {
    // Shown running only once a transfer started.
    if (!_progress->isHidden()) {
        // isHidden tells whether the bar itself was hidden, whatever the state of the dialog
        // around it. An attempt that ends before started was emitted leaves the controls as they
        // are.
        _set_busy(false);
    }
    // Only a download that added editions changes the view and the list; any other outcome is just
    // told in the status line.
    if (added) {
        _show_added(outcome);
    } else {
        _status->setText(outcome);
    }
}

bool SettingsDialog::busy() const {
    // Until its end is handled: the status line then tells the outcome.
    return _download->busy();
}

void SettingsDialog::cancel_download() {
    _download->cancel();
}

void SettingsDialog::done(int result) {
    // Escape and the close control end up here too: a running download is not dropped
    // without the reader saying so, and a "No" leaves it running in the open dialog.
    if (busy()) {
        const auto answer = ui::question(this, tr("Download"), tr("Cancel the download?"),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            return;
        }
        // Cancelled before the dialog closes, and only after a "Yes"; "No" is the preselected
        // answer, so a stray Enter keeps the download.
        cancel_download();
    }
    QDialog::done(result);
}

void SettingsDialog::_show_progress(qint64 received, qint64 total) {
    if (total > 0) {
        // The bar counts in thousandths because it takes an int, which a byte count can exceed:
        // 1,500,000,000 of 3,000,000,000 bytes gives 500. The smaller of received and total is
        // used, so a transfer longer than announced stops at 1000, while the text still shows the
        // bytes received.
        _progress->setRange(0, 1000);
        _progress->setValue(static_cast<int>(std::min<qint64>(received, total) * 1000 / total));
        _progress->setFormat(tr("%1 of %2 bytes").arg(grouped(received), grouped(total)));
    } else {
        _progress->setRange(0, 0);  // busy: no length announced
    }
}

// Switches the dialog between idle and downloading: the buttons that would close it, change the
// editions or start another transfer are enabled exactly when Cancel is not. The appearance
// controls and the address line stay usable throughout.
void SettingsDialog::_set_busy(bool running) {
    for (QPushButton* button :
         {_done_button, _remove_button, _pick_button, _catalogue_button, _get_button}) {
        button->setEnabled(!running);
    }
    // An empty range shows the moving bar of unknown length, until _show_progress learns a total.
    // Resetting it here also removes what the last download left.
    _progress->setRange(0, 0);
    _progress->setValue(0);
    _progress->setVisible(running);
    _cancel_button->setVisible(running);
    _cancel_button->setEnabled(running);
}

void SettingsDialog::_added(const QString& names) {
    // Used for a picked file, where only the names are known; a download brings its outcome as a
    // finished sentence and goes to _show_added directly.
    _show_added(tr("Added: %1").arg(names));
}

void SettingsDialog::_show_added(const QString& outcome) {
    // Not guarded here: pick_file calls this inside its try block, and the finished handler inside
    // guarded. An exception from a connected slot therefore ends up there, and the lines below are
    // skipped.
    Q_EMIT view_changed();
    refresh();
    // Comes last, so the outcome appears once the list already shows the new editions.
    _status->setText(outcome);
}
