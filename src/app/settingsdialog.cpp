#include "settingsdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <stdexcept>

#include "download.h"
#include "mainwindow.h"
#include "state.h"
#include "uiutil.h"

QString DOWNLOAD_BASE_URL() {
    const QString configured = qEnvironmentVariable("VIRAVEDAD_DOWNLOAD_BASE_URL");
    return configured.isEmpty() ? QString::fromUtf8(VIRAVEDAD_DEFAULT_DOWNLOAD_BASE_URL)
                                : configured;
}

QString DOWNLOAD_MANIFEST_URL() {
    return DOWNLOAD_BASE_URL() + QStringLiteral("manifest.json");
}

namespace {

QString message_of(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

}  // namespace

SettingsDialog::SettingsDialog(MainWindow& window) : QDialog(&window), window(window) {
    setWindowTitle(QStringLiteral("Settings"));
    resize(620, 560);
    const AppState& state = window.state;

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
    font_choice->setCurrentIndex(std::max(0, font_choice->findData(state.font_key)));
    font_row->addWidget(font_choice, 1);
    layout->addLayout(font_row);

    auto* size_row = new QHBoxLayout;
    size_label = new QLabel;
    size_row->addWidget(size_label);
    size = new QSlider(Qt::Horizontal);
    size->setRange(10, 28);
    size->setValue(state.font_size);
    size_row->addWidget(size, 1);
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
    layout->addWidget(status);

    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    connect(dark, &QCheckBox::toggled, this, &SettingsDialog::set_dark);
    connect(font_choice, &QComboBox::currentIndexChanged, this, [this] { set_font(); });
    connect(size, &QSlider::valueChanged, this, &SettingsDialog::set_size);
    connect(remove, &QPushButton::clicked, this, &SettingsDialog::remove_selected);
    connect(pick, &QPushButton::clicked, this, &SettingsDialog::pick_file);
    connect(catalogue, &QPushButton::clicked, this, &SettingsDialog::download_from_catalogue);
    connect(get, &QPushButton::clicked, this, &SettingsDialog::download);

    refresh();
}

void SettingsDialog::refresh() {
    const AppState& state = window.state;
    editions->clear();
    for (const Edition& edition : state.editions) {
        auto* item =
            new QListWidgetItem(QStringLiteral("%1\nLanguage: %2")
                                    .arg(edition_signature_label(edition), edition.language));
        item->setData(Qt::UserRole, edition.id);
        editions->addItem(item);
    }
    size_label->setText(QStringLiteral("Size %1").arg(state.font_size));
    preview->setStyleSheet(QStringLiteral("font-size: %1px;").arg(state.font_size));
}

// A failed save is reported and the change stays in memory; the window still follows the
// state, so it shows what the state holds.
void SettingsDialog::set_dark(bool enabled) {
    window.state.dark_mode = enabled;
    ui::guarded(this, [&] { window.state.save(); });
    ui::guarded(this, [&] {
        window.apply_style();
        window.refresh_all();
    });
}

void SettingsDialog::set_font() {
    window.state.font_key = font_choice->currentData().toString();
    ui::guarded(this, [&] { window.state.save(); });
    ui::guarded(this, [&] { window.refresh_all(); });
}

void SettingsDialog::set_size(int value) {
    window.state.font_size = value;
    ui::guarded(this, [&] { window.state.save(); });
    refresh();
    ui::guarded(this, [&] { window.refresh_all(); });
}

void SettingsDialog::remove_selected() {
    const QListWidgetItem* item = editions->currentItem();
    if (item == nullptr) {
        return;
    }
    AppState& state = window.state;
    if (state.editions.size() <= 1) {
        ui::warning(this, QStringLiteral("Remove Edition"),
                    QStringLiteral("At least one edition must remain installed."));
        return;
    }
    const QString edition_id = item->data(Qt::UserRole).toString();
    if (!ui::guarded(this, [&] { state.repo->remove_edition(edition_id); })) {
        return;
    }
    ui::guarded(this, [&] { state.refresh_editions(true); });
    status->setText(QStringLiteral("Edition removed."));
    ui::guarded(this, [&] { window.refresh_all(); });
    refresh();
}

void SettingsDialog::pick_file() {
    const QString path =
        ui::open_file_name(this, QStringLiteral("Pick edition database"),
                           QStringLiteral("SQLite databases (*.db);;All files (*)"));
    if (path.isEmpty()) {
        return;
    }
    _merge(path, false);
}

void SettingsDialog::download_from_catalogue() {
    status->setText(QStringLiteral("Loading downloads..."));
    QApplication::processEvents();

    QList<CatalogueEntry> entries;
    try {
        entries = parse_catalogue(fetch_bytes(QUrl(DOWNLOAD_MANIFEST_URL()), CATALOGUE_TIMEOUT_MS));
    } catch (const std::exception& e) {
        status->setText(QStringLiteral("Could not load downloads: %1").arg(message_of(e)));
        return;
    }
    if (entries.isEmpty()) {
        status->setText(QStringLiteral("No downloads found."));
        return;
    }

    QDialog chooser(this);
    chooser.setWindowTitle(QStringLiteral("Download .db"));
    auto* layout = new QVBoxLayout(&chooser);
    layout->addWidget(new QLabel(QStringLiteral("Choose an edition to download.")));
    auto* list = new QListWidget;
    for (const CatalogueEntry& entry : entries) {
        auto* item = new QListWidgetItem(entry.title() + QLatin1Char('\n') + entry.summary());
        item->setData(Qt::UserRole, QVariant::fromValue(entry));
        list->addItem(item);
    }
    list->setCurrentRow(0);
    list->item(0)->setSelected(true);
    layout->addWidget(list);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    auto* accept = new QPushButton(QStringLiteral("Download"));
    buttons->addWidget(cancel);
    buttons->addWidget(accept);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, &chooser, &QDialog::reject);
    connect(accept, &QPushButton::clicked, &chooser, &QDialog::accept);

    if (chooser.exec() != QDialog::Accepted) {
        status->clear();
        return;
    }
    CatalogueEntry entry;
    if (const QListWidgetItem* current = list->currentItem()) {
        entry = current->data(Qt::UserRole).value<CatalogueEntry>();
    }
    if (entry.file.isEmpty()) {
        status->setText(QStringLiteral("Download entry has no file."));
        return;
    }
    _download_url(DOWNLOAD_BASE_URL() + entry.file, entry.label());
}

void SettingsDialog::download() {
    const QString address = url->text().trimmed();
    if (address.isEmpty()) {
        return;
    }
    _download_url(address, QStringLiteral("database"));
}

void SettingsDialog::_download_url(const QString& address, const QString& label) {
    status->setText(QStringLiteral("Downloading %1...").arg(label));
    QApplication::processEvents();

    QString path;
    try {
        QTemporaryFile temporary(QDir::tempPath() + QStringLiteral("/viravedad-XXXXXX.db"));
        temporary.setAutoRemove(false);
        if (!temporary.open()) {
            throw std::runtime_error(QStringLiteral("Cannot create a temporary file: %1")
                                         .arg(temporary.errorString())
                                         .toStdString());
        }
        path = temporary.fileName();
        temporary.close();
        fetch_to_file(checked_download_url(address), path);
    } catch (const std::exception& e) {
        status->setText(QStringLiteral("Download failed: %1").arg(message_of(e)));
        if (!path.isEmpty()) {
            QFile::remove(path);
        }
        return;
    }
    _merge(path, true);
}

void SettingsDialog::_merge(const QString& path, bool cleanup) {
    try {
        AppState& state = window.state;
        const QString names = state.repo->merge_from(path);
        state.refresh_editions(true);
        window.refresh_all();
        refresh();
        status->setText(QStringLiteral("Added: %1").arg(names));
    } catch (const std::exception& e) {
        status->setText(QStringLiteral("Failed: %1").arg(message_of(e)));
    }
    if (cleanup) {
        QFile::remove(path);  // already gone is no error
    }
}
