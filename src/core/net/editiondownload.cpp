// One addition of editions from the network: catalogue read, download, import, outcome.
#include "net/editiondownload.h"

#include <exception>
#include <stdexcept>
#include <utility>

namespace {

QString message_of(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

}  // namespace

EditionDownload::EditionDownload(Import import, QObject* parent)
    : QObject(parent), _import(std::move(import)) {}

EditionDownload::~EditionDownload() {
    // The file must not outlive the transfer that writes it.
    delete _transfer.data();
    _file.reset();
}

void EditionDownload::read_catalogue() {
    if (busy()) {
        return;
    }
    _start(tr("Loading downloads..."), QUrl(download_manifest_url()), QString(),
           catalogue_limits(catalogue_timeout), &EditionDownload::_catalogue_ended);
}

void EditionDownload::fetch_entry(const CatalogueEntry& entry) {
    if (entry.file.isEmpty()) {
        Q_EMIT finished(tr("Download entry has no file."), false);
        return;
    }
    fetch(download_base_url() + entry.file, entry.label());
}

void EditionDownload::fetch(const QString& address, const QString& label) {
    if (busy()) {
        return;
    }
    try {
        // Refused here, while the typed text is still at hand to name it.
        checked_download_url(address);
        _file = std::make_unique<DownloadFile>();
    } catch (const std::exception& e) {
        Q_EMIT finished(tr("Download failed: %1").arg(message_of(e)), false);
        return;
    }
    _start(tr("Downloading %1...").arg(label), QUrl(address), _file->path(),
           edition_limits(download_timeout), &EditionDownload::_download_ended);
}

void EditionDownload::cancel() {
    if (_transfer && _transfer->running()) {
        _transfer->cancel();
        _file.reset();  // the transfer has closed it
    }
}

void EditionDownload::_start(const QString& status, const QUrl& url, const QString& path,
                             const TransferLimits& limits,
                             void (EditionDownload::*on_end)(Transfer&)) {
    _transfer = new Transfer(this);
    connect(_transfer, &Transfer::progress, this, &EditionDownload::progress);
    // Queued: a transfer refused at once ends inside start(), before anyone shows it running.
    connect(
        _transfer, &Transfer::finished, this,
        [this, on_end] {
            Transfer* transfer = std::exchange(_transfer, nullptr);
            if (transfer == nullptr) {
                return;
            }
            // Still readable until the event loop comes round again.
            transfer->deleteLater();
            try {
                (this->*on_end)(*transfer);
            } catch (const std::exception& e) {
                Q_EMIT finished(message_of(e), false);
            }
        },
        Qt::QueuedConnection);
    Q_EMIT started(status);
    _transfer->start(url, path, limits);
}

void EditionDownload::_catalogue_ended(Transfer& transfer) {
    if (transfer.cancelled()) {
        Q_EMIT finished(transfer.error(), false);
        return;
    }
    QList<CatalogueEntry> entries;
    try {
        if (!transfer.error().isEmpty()) {
            throw std::runtime_error(transfer.error().toStdString());
        }
        entries = parse_catalogue(transfer.body());
    } catch (const std::exception& e) {
        Q_EMIT finished(tr("Could not load downloads: %1").arg(message_of(e)), false);
        return;
    }
    if (entries.isEmpty()) {
        Q_EMIT finished(tr("No downloads found."), false);
        return;
    }
    Q_EMIT catalogue_read(entries);
}

void EditionDownload::_download_ended(Transfer& transfer) {
    // The file goes on every way out, after the import when there is one.
    const std::unique_ptr<DownloadFile> file = std::move(_file);
    if (transfer.cancelled()) {
        Q_EMIT finished(transfer.error(), false);
        return;
    }
    if (!transfer.error().isEmpty()) {
        Q_EMIT finished(tr("Download failed: %1").arg(transfer.error()), false);
        return;
    }
    QString names;
    try {
        names = _import(file->path());
    } catch (const std::exception& e) {
        Q_EMIT finished(tr("Failed: %1").arg(message_of(e)), false);
        return;
    }
    Q_EMIT finished(tr("Added: %1").arg(names), true);
}
