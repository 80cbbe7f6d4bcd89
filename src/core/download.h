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

// How long the catalogue read may wait for the connection and for each piece of data.
inline constexpr int CATALOGUE_TIMEOUT_MS = 20000;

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
