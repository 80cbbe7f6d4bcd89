// The reader's own layer in the working database: notes, highlights, labels, and the ids,
// times and tombstones that let bookmarks and all of these travel between installations.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "store/records.h"

namespace SQLite {
class Database;
}

namespace keepstore {

// Longest note and label name kept; longer text is refused, never cut.
inline constexpr int MAX_NOTE_CHARS = 100000;
inline constexpr int MAX_LABEL_CHARS = 200;
inline constexpr int HIGHLIGHT_COLOURS = 5;

// The times the export file carries: from 2000 up to, not including, 2100.
inline constexpr qint64 EARLIEST_MS = 946684800000LL;  // 2000-01-01T00:00:00Z
inline constexpr qint64 LATEST_MS = 4102444800000LL;   // 2100-01-01T00:00:00Z
// How far ahead of this computer's clock another's time is believed: beyond it, a merged
// time is held to now plus this, so that a wrong clock elsewhere cannot win for ever.
inline constexpr qint64 FUTURE_SKEW_MS = 5 * 60 * 1000;

// Creates the tables when missing; the edition copy and removal never name them.
void ensure_tables(SQLite::Database& db);

// A fresh random id, and the time a change made now is stamped with: never before the
// item's previous time (unless that lies beyond now and the skew, a time no clock of ours
// should have written), so that a local change counts as the newer one, and always within
// the file's range, whatever this computer's clock says.
QString new_id();
qint64 now_ms();
qint64 stamp_now();
qint64 stamp_after(qint64 previous);
// A time read from elsewhere, held to now plus the skew.
qint64 held_time(qint64 time);

// The text of each note this installation last had in common with origin (the file of
// another installation, or an imported file), by verse; an empty text is "no note". A verse
// without a row has nothing in common with origin yet.
QHash<QString, QString> note_bases(SQLite::Database& db, const QString& origin);
void set_note_base(SQLite::Database& db, const QString& origin, int conical, int chapter, int verse,
                   const QString& base);
// Every note as it stands now becomes what this installation has in common with origin: for
// a copy of the data folder, whose other half writes as origin.
void note_bases_from_now(SQLite::Database& db, const QString& origin);
QString note_place_key(int conical, int chapter, int verse);

QHash<int, QString> chapter_notes(SQLite::Database& db, int conical, int chapter);
QHash<int, int> chapter_highlights(SQLite::Database& db, int conical, int chapter);
QString note(SQLite::Database& db, int conical, int chapter, int verse);
// Empty text removes the note; colour 0 removes the highlight. Each in a transaction.
void set_note(SQLite::Database& db, int conical, int chapter, int verse, const QString& text);
void set_highlight(SQLite::Database& db, int conical, int chapter, int verse, int colour);
QList<VerseNote> notes(SQLite::Database& db);

QList<Label> labels(SQLite::Database& db);
// Throws std::runtime_error with a message in words for an empty, too long or taken name.
QString add_label(SQLite::Database& db, const QString& name);
void rename_label(SQLite::Database& db, const QString& id, const QString& name);
void remove_label(SQLite::Database& db, const QString& id);
QStringList bookmark_labels(SQLite::Database& db, qint64 bookmark_id);
void set_bookmark_label(SQLite::Database& db, qint64 bookmark_id, const QString& label_id, bool on);

// The bookmark side record, called by the bookmark operations inside their transaction:
// added gives the bookmark an id and a time (or revives its tombstone); removed leaves a
// tombstone for it and for its labels.
void bookmark_added(SQLite::Database& db, const QString& edition_id, int conical, int chapter,
                    int verse);
void bookmark_removed(SQLite::Database& db, const QString& edition_id, int conical, int chapter,
                      int verse);
// A removal record older than this is dropped: by then every installation that syncs has
// seen it. One that comes back after longer may bring a removed item back; nothing is lost.
inline constexpr qint64 REMOVAL_KEPT_MS = 180LL * 24 * 60 * 60 * 1000;
// Drops the removal records older than REMOVAL_KEPT_MS; inside a transaction.
void prune_removals(SQLite::Database& db);

// Gives bookmarks made before the layer existed their side record; inside a transaction.
void record_old_bookmarks(SQLite::Database& db);

}  // namespace keepstore
