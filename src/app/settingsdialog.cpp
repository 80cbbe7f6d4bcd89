// The settings dialog: appearance controls, the edition list, and adding editions.
#include "settingsdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "cataloguechooser.h"
#include "download.h"
#include "state.h"
#include "uiutil.h"

namespace {

// Takes the what() bytes as UTF-8, so text in the message that is not ASCII reaches the status
// line intact when it was encoded that way.
QString message_of(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

}  // namespace

// Keeps a reference to app_state, so that object must outlive the dialog. The widgets are made
// without a parent; the layouts hand them to the dialog, which then deletes them.
SettingsDialog::SettingsDialog(AppState& app_state, QWidget* parent)
    : QDialog(parent), _state(app_state) {
    setWindowTitle(QStringLiteral("Settings"));
    resize(620, 560);
    const AppState& state = _state;

    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("<h2>Settings</h2>")), 1);
    auto* done = new QPushButton(QStringLiteral("Done"));
    header->addWidget(done);
    layout->addLayout(header);

    // Every control takes its value from the state before it is connected, so that
    // building the dialog changes nothing and writes nothing.
    dark = new QCheckBox(QStringLiteral("Dark mode"));
    dark->setChecked(state.dark_mode);
    layout->addWidget(dark);

    auto* font_row = new QHBoxLayout;
    font_row->addWidget(new QLabel(QStringLiteral("Font")));
    font_choice = new QComboBox;
    font_choice->addItem(QStringLiteral("Literata"), QStringLiteral("literata"));
    font_choice->addItem(QStringLiteral("Serif"), QStringLiteral("serif"));
    // findData gives -1 when the stored key is neither "literata" nor "serif"; max turns that into
    // 0, so the box shows Literata while the state keeps its own key.
    font_choice->setCurrentIndex(std::max(0, font_choice->findData(state.font_key)));
    font_row->addWidget(font_choice, 1);
    layout->addLayout(font_row);

    auto* size_row = new QHBoxLayout;
    size_label = new QLabel;
    size_row->addWidget(size_label);
    size_slider = new QSlider(Qt::Horizontal);
    size_slider->setRange(10, 28);
    // The slider holds its value within 10 to 28: a stored 20 stays 20, a stored 8 shows as 10.
    // The state is not altered by this, as set_size is not connected yet.
    size_slider->setValue(state.font_size);
    size_row->addWidget(size_slider, 1);
    layout->addLayout(size_row);

    preview = new QLabel(QStringLiteral("In the beginning God created the heavens and the earth."));
    layout->addWidget(preview);

    layout->addWidget(new QLabel(QStringLiteral("<h3>Editions</h3>")));
    editions = new QListWidget;
    layout->addWidget(editions, 1);
    auto* remove = new QPushButton(QStringLiteral("Remove Selected Edition"));
    layout->addWidget(remove);

    layout->addWidget(new QLabel(QStringLiteral("<h3>Add Edition</h3>")));
    auto* pick = new QPushButton(QStringLiteral("Pick .db File"));
    layout->addWidget(pick);
    auto* catalogue = new QPushButton(QStringLiteral("Download .db"));
    layout->addWidget(catalogue);
    auto* url_row = new QHBoxLayout;
    url = new QLineEdit;
    url->setPlaceholderText(QStringLiteral("Download URL (.db)"));
    url_row->addWidget(url, 1);
    auto* get = new QPushButton(QStringLiteral("Get"));
    url_row->addWidget(get);
    layout->addLayout(url_row);

    status = new QLabel;
    status->setTextFormat(Qt::PlainText);  // names and messages from files and servers
    layout->addWidget(status);

    // There is nothing to apply or roll back here: each handler below changes the state as soon as
    // its control is used.
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    connect(dark, &QCheckBox::toggled, this, &SettingsDialog::set_dark);
    // The lambda drops the index the signal carries; set_font reads the key from the box itself.
    connect(font_choice, &QComboBox::currentIndexChanged, this, [this] { set_font(); });
    connect(size_slider, &QSlider::valueChanged, this, &SettingsDialog::set_size);
    connect(remove, &QPushButton::clicked, this, &SettingsDialog::remove_selected);
    connect(pick, &QPushButton::clicked, this, &SettingsDialog::pick_file);
    connect(catalogue, &QPushButton::clicked, this, &SettingsDialog::download_from_catalogue);
    connect(get, &QPushButton::clicked, this, &SettingsDialog::download);

    // Fills the edition list, the size label and the preview, which have been created without
    // their content. It has to follow the creation of all three.
    refresh();
}

// Rebuilds what depends on the state instead of patching it, so it can run after any change. It
// sets neither the check box, the font box nor the slider, and so sets off none of their handlers.
void SettingsDialog::refresh() {
    const AppState& state = _state;
    // Deletes the old items, so a pointer to a row taken earlier is dangling after this call.
    editions->clear();
    for (const Edition& edition : state.editions) {
        auto* item =
            new QListWidgetItem(QStringLiteral("%1\nLanguage: %2")
                                    .arg(edition_signature_label(edition), edition.language));
        // The id travels unseen with the row; remove_selected reads it back from the same role, so
        // the visible text can change freely.
        item->setData(Qt::UserRole, edition.id);
        editions->addItem(item);
    }
    size_label->setText(QStringLiteral("Size %1").arg(state.font_size));
    preview->setStyleSheet(QStringLiteral("font-size: %1px;").arg(state.font_size));
}

// A failed save is reported and the change stays in memory; the window still follows the
// state, so it shows what the state holds.
void SettingsDialog::set_dark(bool enabled) {
    _state.dark_mode = enabled;
    ui::guarded(this, [&] { _state.save(); });
    // Guarded apart from the save, so that a failed save does not keep the window from following.
    // Within this block the style goes first, and the panes are then shown again under the new
    // sheet.
    ui::guarded(this, [&] {
        Q_EMIT style_changed();
        Q_EMIT view_changed();
    });
}

void SettingsDialog::set_font() {
    // Stores the item's data, such as "serif", not the label "Serif"; the constructor looks the
    // same key up with findData.
    _state.font_key = font_choice->currentData().toString();
    ui::guarded(this, [&] { _state.save(); });
    ui::guarded(this, [&] { Q_EMIT view_changed(); });
}

// Runs for each value the slider passes during a drag, not just the last, so each step is saved
// and shown.
void SettingsDialog::set_size(int value) {
    _state.font_size = value;
    ui::guarded(this, [&] { _state.save(); });
    // Comes before the signal, so the label and the preview already have the new size when the
    // window reacts.
    refresh();
    ui::guarded(this, [&] { Q_EMIT view_changed(); });
}

void SettingsDialog::remove_selected() {
    const QListWidgetItem* item = editions->currentItem();
    if (item == nullptr) {
        return;
    }
    AppState& state = _state;
    // Counts the editions in the state, not the rows: with two installed one may go, with one the
    // removal stops here.
    if (state.editions.size() <= 1) {
        ui::warning(this, QStringLiteral("Remove Edition"),
                    QStringLiteral("At least one edition must remain installed."));
        return;
    }
    // Copies the id out of the item, because refresh() at the end deletes the item.
    const QString edition_id = item->data(Qt::UserRole).toString();
    // A failed removal ends here, before the status line can say that the edition is gone.
    if (!ui::guarded(this, [&] { state.remove_edition(edition_id); })) {
        return;
    }
    // A failure here does not stop the rest, since the edition has been removed by now. It
    // precedes the signal and refresh(), so both work from the state it leaves.
    ui::guarded(this, [&] { state.refresh_editions(true); });
    status->setText(QStringLiteral("Edition removed."));
    ui::guarded(this, [&] { Q_EMIT view_changed(); });
    refresh();
}

void SettingsDialog::pick_file() {
    const QString path =
        ui::open_file_name(this, QStringLiteral("Pick edition database"),
                           QStringLiteral("SQLite databases (*.db);;All files (*)"));
    // With no path there is nothing to add, and the status line keeps its earlier text.
    if (path.isEmpty()) {
        return;
    }
    try {
        _added(_state.add_edition_from_file(path));
    } catch (const std::exception& e) {
        status->setText(QStringLiteral("Failed: %1").arg(message_of(e)));
    }
}

void SettingsDialog::download_from_catalogue() {
    status->setText(QStringLiteral("Loading downloads..."));
    // setText only schedules a repaint; handling the pending events lets the text appear before
    // the fetch holds up this handler.
    QApplication::processEvents();

    QList<CatalogueEntry> entries;
    try {
        entries = fetch_catalogue(_catalogue_timeout_ms);
    } catch (const std::exception& e) {
        status->setText(QStringLiteral("Could not load downloads: %1").arg(message_of(e)));
        return;
    }
    // A catalogue that was read but lists nothing gets its own message, apart from a failed read.
    if (entries.isEmpty()) {
        status->setText(QStringLiteral("No downloads found."));
        return;
    }

    // Lives on the stack although it has a parent: it is destroyed on leaving this function,
    // before entries, and takes itself off the dialog's children.
    CatalogueChooser chooser(entries, this);
    if (chooser.exec() != QDialog::Accepted) {
        // Wipes "Loading downloads...", which would otherwise stay after the chooser is dismissed.
        status->clear();
        return;
    }
    const CatalogueEntry entry = chooser.chosen();
    if (entry.file.isEmpty()) {
        status->setText(QStringLiteral("Download entry has no file."));
        return;
    }
    // The two parts are joined as they are, with no separator put between them.
    _download_url(download_base_url() + entry.file, entry.label());
}

void SettingsDialog::download() {
    // Blanks around a pasted address are dropped; an address of blanks alone becomes empty and is
    // ignored.
    const QString address = url->text().trimmed();
    if (address.isEmpty()) {
        return;
    }
    _download_url(address, QStringLiteral("database"));
}

// The shared end of both download routes. label is used only for the progress text, for instance
// "Downloading database..." for a typed address.
void SettingsDialog::_download_url(const QString& address, const QString& label) {
    status->setText(QStringLiteral("Downloading %1...").arg(label));
    QApplication::processEvents();

    try {
        _added(_state.add_edition_from_url(address));
    } catch (const DownloadError& e) {
        // DownloadError is itself a std::exception, so its handler has to stand before the general
        // one or it would not be reached.
        status->setText(QStringLiteral("Download failed: %1").arg(message_of(e)));
    } catch (const std::exception& e) {
        status->setText(QStringLiteral("Failed: %1").arg(message_of(e)));
    }
}

// Called inside the callers' try blocks: if a slot of view_changed throws, the remaining steps are
// skipped and the caller writes the message instead.
void SettingsDialog::_added(const QString& names) {
    Q_EMIT view_changed();
    refresh();
    // Written last, replacing the "Downloading" text once the window and the list have been
    // updated.
    status->setText(QStringLiteral("Added: %1").arg(names));
}
