#pragma once
// One addition of editions from the network: the catalogue read, an edition file fetched into
// a temporary file and handed to the import, each ending with its outcome in words.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "net/download.h"
#include "net/transfer.h"

// Runs one transfer at a time on the event loop. Every run ends exactly once, with
// finished(), or for a catalogue that lists editions with catalogue_read(); after either
// the object is idle again. Nothing thrown leaves its handlers.
class EditionDownload : public QObject {
    Q_OBJECT
public:
    // Adds the editions of the file at path to the store; returns the names of the added
    // editions. A failure is thrown with its message in words. Kept apart from the store
    // through this, so that downloads know nothing of it.
    using Import = std::function<QString(const QString& path)>;

    EditionDownload(Import import, QObject* parent = nullptr);
    ~EditionDownload() override;

    // The stall time-outs (transfer.h) of the catalogue read and of edition downloads.
    int catalogue_timeout = CATALOGUE_TIMEOUT_MS;
    int download_timeout = DOWNLOAD_TIMEOUT_MS;

    // Reads the download catalogue.
    void read_catalogue();
    // Downloads the file of a catalogue entry from the download base.
    void fetch_entry(const CatalogueEntry& entry);
    // Downloads the edition file at address; label names it in the status line.
    void fetch(const QString& address, const QString& label);
    // Whether a transfer runs or its end is not yet handled.
    bool busy() const { return !_transfer.isNull(); }
    // Stops the running transfer and removes its file; finished() follows with "Cancelled.".
    void cancel();

Q_SIGNALS:
    // A transfer began: what the status line says while it runs.
    void started(const QString& status);
    // total is the announced length, or -1 when none was announced.
    void progress(qint64 received, qint64 total);
    // The catalogue was read and lists these editions (never none).
    void catalogue_read(const QList<CatalogueEntry>& entries);
    // The run ended: the outcome in words; added when editions were added to the store.
    void finished(const QString& outcome, bool added);

private:
    // Starts _transfer to path (empty: into memory) and says so with started(status).
    void _start(const QString& status, const QUrl& url, const QString& path,
                const TransferLimits& limits, void (EditionDownload::*on_end)(Transfer&));
    void _catalogue_ended(Transfer& transfer);
    void _download_ended(Transfer& transfer);

    Import _import;
    QPointer<Transfer> _transfer;
    std::unique_ptr<DownloadFile> _file;
};
