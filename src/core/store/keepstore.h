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

// Creates the tables when missing; the edition copy and removal never name them.
void ensure_tables(SQLite::Database& db);

// A fresh random id, and the time a change made now is stamped with: never before the
// item's previous time, so that a local change always counts as the newer one.
QString new_id();
qint64 now_ms();
qint64 stamp_after(qint64 previous);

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
// Gives bookmarks made before the layer existed their side record; inside a transaction.
void record_old_bookmarks(SQLite::Database& db);

}  // namespace keepstore
