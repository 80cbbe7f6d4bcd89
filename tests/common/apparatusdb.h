/*
 * Creates four tables of extra matter for verses (headings, footnotes, cross references and text
 * spans) and adds rows to them through a database connection the caller owns. The tables must
 * exist before any row is added. Headings, footnotes and cross references are numbered per verse
 * by asking the table for its next free number just before each insert. Spans work differently: a
 * verse has a single row, and each further mark is appended to its text.
 */
#pragma once

// The edition's optional apparatus tables, made by the tests themselves with the agreed
// layout, and rows for them.

#include <SQLiteCpp/SQLiteCpp.h>
#include <optional>
#include <string>

namespace apparatusdb {

// The order of columns matters, because the inserts below name no columns and bind by position.
// The target columns of crossrefs are the only ones that may be NULL. The key of spans has no seq,
// which limits it to one row per verse and is what the upsert in span_mark relies on.
inline const char* const TABLES =
    "CREATE TABLE IF NOT EXISTS headings (edition_id TEXT NOT NULL, conical INTEGER NOT NULL,"
    " chapter INTEGER NOT NULL, verse INTEGER NOT NULL, seq INTEGER NOT NULL,"
    " kind TEXT NOT NULL, heading_text TEXT NOT NULL,"
    " PRIMARY KEY (edition_id, conical, chapter, verse, seq)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS footnotes (edition_id TEXT NOT NULL, conical INTEGER NOT NULL,"
    " chapter INTEGER NOT NULL, verse INTEGER NOT NULL, seq INTEGER NOT NULL,"
    " char_offset INTEGER NOT NULL, note_text TEXT NOT NULL,"
    " PRIMARY KEY (edition_id, conical, chapter, verse, seq)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS crossrefs (edition_id TEXT NOT NULL, conical INTEGER NOT NULL,"
    " chapter INTEGER NOT NULL, verse INTEGER NOT NULL, seq INTEGER NOT NULL,"
    " note_seq INTEGER NOT NULL, char_offset INTEGER NOT NULL, target_text TEXT NOT NULL,"
    " target_conical INTEGER, target_chapter INTEGER, target_verse INTEGER,"
    " target_last INTEGER,"
    " PRIMARY KEY (edition_id, conical, chapter, verse, seq)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS spans (edition_id TEXT NOT NULL, conical INTEGER NOT NULL,"
    " chapter INTEGER NOT NULL, verse INTEGER NOT NULL, marks TEXT NOT NULL,"
    " PRIMARY KEY (edition_id, conical, chapter, verse)) WITHOUT ROWID;";

// exec runs all the statements in the string. Calling it again leaves existing tables and their
// rows alone.
inline void create_tables(SQLite::Database& db) {
    db.exec(TABLES);
}

// Each adds one row; seq is the next free one of the verse.
inline int next_seq(SQLite::Database& db, const char* table, const std::string& edition,
                    int conical, int chapter, int verse) {
    // MAX over no rows is NULL, which COALESCE turns into -1, so the first row of a verse gets 0;
    // after rows 0 and 1 the result is 2. The table name is joined into the text because SQL
    // cannot bind a name, and the table must have a seq column, which spans lacks.
    SQLite::Statement q(db, std::string("SELECT COALESCE(MAX(seq), -1) + 1 FROM ") + table +
                                " WHERE edition_id = ? AND conical = ? AND chapter = ?"
                                " AND verse = ?");
    q.bind(1, edition);
    q.bind(2, conical);
    q.bind(3, chapter);
    q.bind(4, verse);
    // An aggregate without GROUP BY gives exactly one row even for an empty table, so there is a
    // row to read.
    q.executeStep();
    return q.getColumn(0).getInt();
}

inline void heading(SQLite::Database& db, const std::string& edition, int conical, int chapter,
                    int verse, const std::string& kind, const std::string& text) {
    SQLite::Statement q(db, "INSERT INTO headings VALUES (?, ?, ?, ?, ?, ?, ?)");
    q.bind(1, edition);
    q.bind(2, conical);
    q.bind(3, chapter);
    q.bind(4, verse);
    // The number is read by a separate statement before this insert runs, so the new row does not
    // count itself.
    q.bind(5, next_seq(db, "headings", edition, conical, chapter, verse));
    q.bind(6, kind);
    q.bind(7, text);
    q.exec();
}

inline void footnote(SQLite::Database& db, const std::string& edition, int conical, int chapter,
                     int verse, int offset, const std::string& text) {
    SQLite::Statement q(db, "INSERT INTO footnotes VALUES (?, ?, ?, ?, ?, ?, ?)");
    q.bind(1, edition);
    q.bind(2, conical);
    q.bind(3, chapter);
    q.bind(4, verse);
    // Counted within footnotes only: a verse's first footnote gets 0 however many headings it has.
    q.bind(5, next_seq(db, "footnotes", edition, conical, chapter, verse));
    q.bind(6, offset);
    q.bind(7, text);
    q.exec();
}

// Where a cross reference points. The four values are stored together or, when there is no target,
// all left out.
struct Target {
    int conical, chapter, verse, last;
};

// The note number is stored as given in note_seq. No foreign key ties it to a footnote, so a test
// may add the two in either order.
inline void crossref(SQLite::Database& db, const std::string& edition, int conical, int chapter,
                     int verse, int note, int offset, const std::string& text,
                     std::optional<Target> target) {
    SQLite::Statement q(db, "INSERT INTO crossrefs VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    q.bind(1, edition);
    q.bind(2, conical);
    q.bind(3, chapter);
    q.bind(4, verse);
    q.bind(5, next_seq(db, "crossrefs", edition, conical, chapter, verse));
    q.bind(6, note);
    q.bind(7, offset);
    q.bind(8, text);
    // Parameters that are never bound are NULL in SQLite, so without a target columns 9 to 12 are
    // stored as NULL.
    if (target) {
        q.bind(9, target->conical);
        q.bind(10, target->chapter);
        q.bind(11, target->verse);
        q.bind(12, target->last);
    }
    q.exec();
}

// The mark of one span as the builder writes it; a kind of no known letter is written out
// whole, so that the reader meets a mark it must pass over.
inline std::string mark(const std::string& kind, int start, int end, int level = 0) {
    // Examples: christ from 3 to 9 gives "c3-9", line from 0 to 15 at level 2 gives "l2:0-15", and
    // para at 0 gives "p0" because its end is dropped. An unknown kind such as "foo" from 1 to 4
    // gives "foo1-4". The level counts for line alone.
    const std::string letter = kind == "christ"   ? "c"
                               : kind == "added"  ? "a"
                               : kind == "divine" ? "d"
                               : kind == "para"   ? "p"
                               : kind == "line"   ? "l" + std::to_string(level) + ":"
                                                  : kind;
    return letter + std::to_string(start) + (kind == "para" ? "" : "-" + std::to_string(end));
}

// Adds a mark after the verse's others.
inline void span_mark(SQLite::Database& db, const std::string& edition, int conical, int chapter,
                      int verse, const std::string& marks) {
    // The first mark of a verse inserts the row; later ones hit the primary key and are joined on
    // with a space. "c3-9" followed by "a12-15" leaves "c3-9 a12-15". Marks stay in the order of
    // the calls, and one added twice appears twice.
    SQLite::Statement q(db,
                        "INSERT INTO spans VALUES (?, ?, ?, ?, ?) ON CONFLICT DO UPDATE"
                        " SET marks = marks || ' ' || excluded.marks");
    q.bind(1, edition);
    q.bind(2, conical);
    q.bind(3, chapter);
    q.bind(4, verse);
    q.bind(5, marks);
    q.exec();
}

// Formats one span and appends it. To store text that mark() would not produce, call span_mark
// directly.
inline void span(SQLite::Database& db, const std::string& edition, int conical, int chapter,
                 int verse, const std::string& kind, int start, int end, int level = 0) {
    span_mark(db, edition, conical, chapter, verse, mark(kind, start, end, level));
}

}  // namespace apparatusdb
