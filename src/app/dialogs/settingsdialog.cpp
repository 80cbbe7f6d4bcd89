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
#include <QSlider>
#include <QVBoxLayout>
#include <utility>

#include "dialogs/cataloguechooser.h"
#include "look/uiutil.h"
#include "net/download.h"
#include "net/editiondownload.h"
#include "reading/state.h"

namespace {

QString message_of(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

}  // namespace

SettingsDialog::SettingsDialog(AppState& app_state, QWidget* parent)
    : QDialog(parent), _state(app_state) {
    setWindowTitle(tr("Settings"));
    resize(620, 560);
    const AppState& state = _state;

    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(tr("<h2>Settings</h2>")), 1);
    done_button = new QPushButton(tr("Done"));
    header->addWidget(done_button);
    layout->addLayout(header);

    // Every control takes its value from the state before it is connected, so that
    // building the dialog changes nothing and writes nothing.
    dark = new QCheckBox(tr("Dark mode"));
    dark->setChecked(state.dark_mode);
    layout->addWidget(dark);

    auto* font_row = new QHBoxLayout;
    font_row->addWidget(new QLabel(tr("Font")));
    font_choice = new QComboBox;
    font_choice->setAccessibleName(tr("Reading font"));
    font_choice->setAccessibleDescription(tr("Font of the reading text"));
    font_choice->addItem(QStringLiteral("Literata"), QStringLiteral("literata"));
    font_choice->addItem(tr("Serif"), QStringLiteral("serif"));
    font_choice->setCurrentIndex(std::max(0, font_choice->findData(state.font_key)));
    font_row->addWidget(font_choice, 1);
    layout->addLayout(font_row);

    auto* size_row = new QHBoxLayout;
    size_label = new QLabel;
    size_row->addWidget(size_label);
    size_slider = new QSlider(Qt::Horizontal);
    size_slider->setRange(10, 28);
    size_slider->setAccessibleName(tr("Reading size"));
    size_slider->setValue(state.font_size);
    size_row->addWidget(size_slider, 1);
    layout->addLayout(size_row);

    preview = new QLabel(tr("In the beginning God created the heavens and the earth."));
    // Long texts wrap rather than widen the dialog.
    preview->setWordWrap(true);
    preview->setAccessibleDescription(tr("Preview of the reading font and size"));
    preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(preview);

    layout->addWidget(new QLabel(tr("<h3>Editions</h3>")));
    editions = new QListWidget;
    editions->setAccessibleName(tr("Editions"));
    layout->addWidget(editions, 1);
    remove_button = new QPushButton(tr("Remove Selected Edition"));
    layout->addWidget(remove_button);

    layout->addWidget(new QLabel(tr("<h3>Add Edition</h3>")));
    pick_button = new QPushButton(tr("Pick .db File"));
    layout->addWidget(pick_button);
    catalogue_button = new QPushButton(tr("Download .db"));
    layout->addWidget(catalogue_button);
    auto* url_row = new QHBoxLayout;
    url = new QLineEdit;
    url->setAccessibleName(tr("Download address"));
    url->setAccessibleDescription(tr("Address of an edition file; Enter downloads it"));
    url->setPlaceholderText(tr("Download URL (.db)"));
    url_row->addWidget(url, 1);
    get_button = new QPushButton(tr("Get"));
    url_row->addWidget(get_button);
    get_button->setAccessibleDescription(tr("Download the edition at the address"));
    layout->addLayout(url_row);

    auto* progress_row = new QHBoxLayout;
    progress = new QProgressBar;
    progress->setAccessibleName(tr("Download progress"));
    progress_row->addWidget(progress, 1);
    cancel_button = new QPushButton(tr("Cancel"));
    progress_row->addWidget(cancel_button);
    cancel_button->setAccessibleDescription(tr("Stop the download"));
    layout->addLayout(progress_row);
    progress->hide();
    cancel_button->hide();

    status = new QLabel;
    // The status quotes servers and files: shown as plain text, wrapped, never widening.
    status->setTextFormat(Qt::PlainText);
    status->setWordWrap(true);
    status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(status);

    // No button is the default: Enter in the address line downloads, and elsewhere it must
    // not end the dialog and lose what was typed.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    connect(done_button, &QPushButton::clicked, this, &QDialog::accept);
    connect(dark, &QCheckBox::toggled, this, &SettingsDialog::set_dark);
    connect(font_choice, &QComboBox::currentIndexChanged, this, [this] { set_font(); });
    connect(size_slider, &QSlider::valueChanged, this, &SettingsDialog::set_size);
    connect(remove_button, &QPushButton::clicked, this, &SettingsDialog::remove_selected);
    connect(pick_button, &QPushButton::clicked, this, &SettingsDialog::pick_file);
    connect(catalogue_button, &QPushButton::clicked, this,
            &SettingsDialog::download_from_catalogue);
    connect(get_button, &QPushButton::clicked, this, &SettingsDialog::download);
    connect(url, &QLineEdit::returnPressed, this, &SettingsDialog::download);
    connect(cancel_button, &QPushButton::clicked, this, &SettingsDialog::cancel_download);

    _download = new EditionDownload(
        [this](const QString& path) { return _state.add_edition_from_file(path); }, this);
    connect(_download, &EditionDownload::started, this, [this](const QString& text) {
        status->setText(text);
        _set_busy(true);
    });
    connect(_download, &EditionDownload::progress, this, &SettingsDialog::_show_progress);
    connect(_download, &EditionDownload::catalogue_read, this,
            [this](const QList<CatalogueEntry>& entries) {
                ui::guarded(this, [&] { _choose(entries); });
            });
    connect(_download, &EditionDownload::finished, this,
            [this](const QString& outcome, bool added) {
                ui::guarded(this, [&] { _ended(outcome, added); });
            });

    refresh();
}

// The download goes with the dialog, a child of it, and takes its transfer and file along.
SettingsDialog::~SettingsDialog() = default;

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

void SettingsDialog::refresh() {
    const AppState& state = _state;
    editions->clear();
    for (const Edition& edition : state.editions) {
        auto* item = new QListWidgetItem(
            tr("%1\nLanguage: %2").arg(edition_signature_label(edition), edition.language));
        item->setData(Qt::UserRole, edition.id);
        editions->addItem(item);
    }
    size_label->setText(tr("Size %1").arg(state.font_size));
    preview->setStyleSheet(QStringLiteral("font-size: %1px;").arg(state.font_size));
}

// A failed save is reported and the change stays in memory; the window still follows the
// state, so it shows what the state holds.
void SettingsDialog::set_dark(bool enabled) {
    _state.dark_mode = enabled;
    ui::guarded(this, [&] { _state.save(); });
    ui::guarded(this, [&] {
        Q_EMIT style_changed();
        Q_EMIT view_changed();
    });
}

void SettingsDialog::set_font() {
    _state.font_key = font_choice->currentData().toString();
    ui::guarded(this, [&] { _state.save(); });
    ui::guarded(this, [&] { Q_EMIT view_changed(); });
}

void SettingsDialog::set_size(int value) {
    _state.font_size = value;
    ui::guarded(this, [&] { _state.save(); });
    refresh();
    ui::guarded(this, [&] { Q_EMIT view_changed(); });
}

void SettingsDialog::remove_selected() {
    const QListWidgetItem* item = editions->currentItem();
    if (item == nullptr) {
        return;
    }
    AppState& state = _state;
    if (state.editions.size() <= 1) {
        ui::warning(this, tr("Remove Edition"), tr("At least one edition must remain installed."));
        return;
    }
    const QString edition_id = item->data(Qt::UserRole).toString();
    if (!ui::guarded(this, [&] { state.remove_edition(edition_id); })) {
        return;
    }
    ui::guarded(this, [&] { state.refresh_editions(true); });
    status->setText(tr("Edition removed."));
    ui::guarded(this, [&] { Q_EMIT view_changed(); });
    refresh();
}

void SettingsDialog::pick_file() {
    const QString path = ui::open_file_name(this, tr("Pick edition database"),
                                            tr("SQLite databases (*.db);;All files (*)"));
    if (path.isEmpty()) {
        return;
    }
    try {
        _added(_state.add_edition_from_file(path));
    } catch (const std::exception& e) {
        status->setText(tr("Failed: %1").arg(message_of(e)));
    }
}

void SettingsDialog::download_from_catalogue() {
    _download->read_catalogue();
}

void SettingsDialog::_choose(const QList<CatalogueEntry>& entries) {
    _set_busy(false);
    CatalogueChooser chooser(entries, this);
    if (chooser.exec() != QDialog::Accepted) {
        status->clear();
        return;
    }
    _download->fetch_entry(chooser.chosen());
}

void SettingsDialog::download() {
    const QString address = url->text().trimmed();
    if (address.isEmpty() || busy()) {
        return;
    }
    _download->fetch(address, tr("database"));
}

void SettingsDialog::_ended(const QString& outcome, bool added) {
    // Shown running only once a transfer started.
    if (!progress->isHidden()) {
        _set_busy(false);
    }
    if (added) {
        _show_added(outcome);
    } else {
        status->setText(outcome);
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
    cancel_download();
    QDialog::done(result);
}

void SettingsDialog::_show_progress(qint64 received, qint64 total) {
    if (total > 0) {
        progress->setRange(0, 1000);
        progress->setValue(static_cast<int>(std::min<qint64>(received, total) * 1000 / total));
        progress->setFormat(tr("%1 of %2 bytes").arg(grouped(received), grouped(total)));
    } else {
        progress->setRange(0, 0);  // busy: no length announced
    }
}

void SettingsDialog::_set_busy(bool running) {
    for (QPushButton* button :
         {done_button, remove_button, pick_button, catalogue_button, get_button}) {
        button->setEnabled(!running);
    }
    progress->setRange(0, 0);
    progress->setValue(0);
    progress->setVisible(running);
    cancel_button->setVisible(running);
    cancel_button->setEnabled(running);
}

void SettingsDialog::_added(const QString& names) {
    _show_added(tr("Added: %1").arg(names));
}

void SettingsDialog::_show_added(const QString& outcome) {
    Q_EMIT view_changed();
    refresh();
    status->setText(outcome);
}
