#pragma once
// Widget-free reads for adding editions: the download catalogue, its locations, the
// temporary file of an edition download. The transfers themselves run on the event loop
// (transfer.h).
//
// Every failure is a std::runtime_error carrying a message fit for the status line.

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUrl>

#include "net/transfer.h"

// The stall time-out of the catalogue read and of edition downloads (transfer.h).
inline constexpr int CATALOGUE_TIMEOUT_MS = 20000;
inline constexpr int DOWNLOAD_TIMEOUT_MS = 20000;
// The largest catalogue and edition file taken: far above any real one.
inline constexpr qint64 CATALOGUE_MAX_BYTES = 16LL * 1024 * 1024;
inline constexpr qint64 EDITION_MAX_BYTES = 512LL * 1024 * 1024;

TransferLimits catalogue_limits(int timeout_ms = CATALOGUE_TIMEOUT_MS);
TransferLimits edition_limits(int timeout_ms = DOWNLOAD_TIMEOUT_MS);

// The download locations. download_base_url is the address built in (the CMake cache
// variable DOWNLOAD_BASE_URL) unless the environment variable VIRAVEDAD_DOWNLOAD_BASE_URL
// is set and not empty; both are read at each use. Edition files are fetched from the base
// followed by their file name; the catalogue is the base followed by "manifest.json".
QString download_base_url();
QString download_manifest_url();

// One entry of the download catalogue ("manifest.json"), its values already read through
// the catalogue's fallbacks: a missing, null or wrongly typed value reads as empty text
// (or 0 for verse_count).
struct CatalogueEntry {
    QString display_name;
    QString edition_id;
    QString tag;  // bcp47_tag, else language_subtag, else empty
    qint64 verse_count = 0;
    QString file;  // empty: the entry cannot be downloaded

    // First line in the chooser: the display name, else the edition id.
    QString title() const;
    // Second line in the chooser: "{edition_id} - {tag} - {verse_count} verses".
    QString summary() const;
    // Status-line label of the download: the display name, else the file name.
    QString label() const;
};
Q_DECLARE_METATYPE(CatalogueEntry)

// Reads a catalogue body: strict UTF-8 without NUL bytes, JSON without a leading
// byte-order mark, nested at most 64 deep, an object at the top level. Throws with a
// message in words when any of that fails. An "editions" value that is absent, null or not
// an array gives no entries; elements that are not objects read as entries with every value
// at its fallback.
QList<CatalogueEntry> parse_catalogue(const QByteArray& body);

// The temporary file of one edition download: a new empty file in the system's folder for
// temporary files whose name carries the process id ("viravedad-download-{pid}-*.db"), so
// that remove_stale_downloads finds it after a kill. Removed when this ends.
class DownloadFile {
public:
    DownloadFile();  // throws std::runtime_error when the file cannot be made
    ~DownloadFile();
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;
    const QString& path() const { return _path; }

private:
    QString _path;
};

// Removes the download files of processes that no longer run from folder (the system's
// folder for temporary files when empty); returns how many it removed.
int remove_stale_downloads(const QString& folder = QString());
