#pragma once
// Widget-free HTTP reads for adding editions (catalogue and edition downloads).
//
// The reads block their caller: each runs a local event loop that handles everything but
// user input, so windows keep repainting while the reader cannot start a second action.
// Every failure is a std::runtime_error carrying a message fit for the status line.

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUrl>
#include <functional>
#include <stdexcept>

// How long the catalogue read may wait for the connection and for each piece of data.
inline constexpr int CATALOGUE_TIMEOUT_MS = 20000;

// The download locations. download_base_url is the address built in (the CMake cache
// variable DOWNLOAD_BASE_URL) unless the environment variable VIRAVEDAD_DOWNLOAD_BASE_URL
// is set and not empty; both are read at each use. Edition files are fetched from the base
// followed by their file name; the catalogue is the base followed by "manifest.json".
QString download_base_url();
QString download_manifest_url();

// A failure to get a file, as opposed to a failure of what is then done with it.
class DownloadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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

// Reads a catalogue body: strict UTF-8, JSON without a leading byte-order mark, an object
// at the top level. Throws with the reader's message when any of that fails. An "editions"
// value that is absent, null or not an array gives no entries; elements that are not
// objects read as entries with every value at its fallback.
QList<CatalogueEntry> parse_catalogue(const QByteArray& body);

// Accepts only http and https addresses; anything else throws with a clear message.
QUrl checked_download_url(const QString& address);

// GET of url, whole body in memory. timeout_ms bounds the connection and each wait for
// data, not the whole transfer; 0 waits for ever. An HTTP error status, a broken
// connection or a body shorter than its announced length throws.
QByteArray fetch_bytes(const QUrl& url, int timeout_ms);

// GET of url following redirects; the body is written into the file at path as it
// arrives, replacing the file's content. Same failures and time-out as fetch_bytes.
void fetch_to_file(const QUrl& url, const QString& path, int timeout_ms = 0);

// The catalogue at download_manifest_url(), read with fetch_bytes and parse_catalogue.
QList<CatalogueEntry> fetch_catalogue(int timeout_ms = CATALOGUE_TIMEOUT_MS);

// Downloads address (http or https only) into a new temporary file and hands its path to
// use; the file is removed afterwards however either step ends. Any failure before use is
// called throws DownloadError with the reader's message; exceptions of use pass unchanged.
void with_downloaded_file(const QString& address, int timeout_ms,
                          const std::function<void(const QString& path)>& use);
