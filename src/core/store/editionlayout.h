// The edition database layout that every shipped, catalogue and downloaded edition uses.
#pragma once

// The one list of an edition file's tables: what the builder writes, what an import and the
// shipped-edition synchronisation require and copy, and what goes with a removed edition
// all follow from it. The reader copies rows between edition databases by column name and
// the builder writes them by position, so the column order below is part of the format,
// not a detail (see docs/edition-format.md).

#include <SQLiteCpp/SQLiteCpp.h>

#include <string>
#include <vector>

namespace edition_layout {

struct Table {
    const char* name;
    // The columns in declaration order, and the statement's text after the table's name.
    std::vector<std::string> columns;
    const char* definition;
    // A file without an optional table is still an edition file; the working database gets
    // the table when it lacks it.
    bool required;
    // Rows shared by every edition (the books): the copy keeps a row already there, where an
    // edition's own rows replace those of the same key.
    bool shared;
    // Whether the edition copy brings the table's rows into the working database.
    bool copied;
    // Whether an edition's rows (by edition_id) go when the edition is removed.
    bool removed_with_edition;
    // Notes on an edition's text rather than the text itself (headings, footnotes,
    // cross-references, spans): the copy replaces an edition's rows as a whole, so that a
    // new version of a file leaves none of the old ones behind; it skips the table when its
    // columns differ and the rows that fail row_filter, where a required table refuses the
    // whole file. An edition without them still reads as plain text.
    bool apparatus = false;
    // An SQL condition over a source row that a copied row meets.
    std::string row_filter = {};
};

using Layout = std::vector<Table>;

// What the copy keeps of an edition's apparatus. The seq key counts from 0 within a verse,
// so a file cannot make one verse carry more rows than this; offsets count code points of
// the verse's text, which has at most MAX_VERSE_TEXT_BYTES (importcheck.h) bytes.
inline constexpr long long MAX_APPARATUS_PER_VERSE = 1000;
// What the copy keeps of one chapter's rows of each apparatus table, the first by verse and
// place; rows of verses the file's text lacks are not copied at all.
inline constexpr long long MAX_APPARATUS_PER_CHAPTER = 20000;
inline constexpr long long MAX_APPARATUS_OFFSET = 16 * 1024;
inline constexpr long long MAX_NOTE_BYTES = 16 * 1024;
inline constexpr long long MAX_HEADING_BYTES = 4 * 1024;
inline constexpr long long MAX_TARGET_TEXT_BYTES = 1024;
inline constexpr int MAX_LINE_LEVEL = 3;
// A verse's spans are one short text (see docs/edition-format.md): a few bytes a span.
inline constexpr long long MAX_MARKS_BYTES = 16 * 1024;

// The filters run once per copied row, so each test is the cheapest that holds: a BETWEEN
// of numbers fails for a missing value, a text and a blob (which sort after every number),
// and one typeof of a sum of the columns then tells a real among whole numbers.
namespace filter {

inline std::string whole(const std::string& column, const std::string& low, long long high) {
    return column + " BETWEEN " + low + " AND " + std::to_string(high);
}

inline std::string whole(const std::string& column, long long low, long long high) {
    return whole(column, std::to_string(low), high);
}

// Whether every one of the columns, already within range, holds a whole number.
inline std::string integral(const std::vector<std::string>& columns) {
    std::string sum;
    for (const std::string& column : columns) {
        sum += (sum.empty() ? "" : " + ") + column;
    }
    return "typeof(" + sum + ") = 'integer'";
}

// A non-empty text without NUL or paragraph separator, of at most max_bytes bytes: a
// function of the connection's own (harden_connection, editioncopy.h).
inline std::string text(const std::string& column, long long max_bytes) {
    return "viravedad_plain_text(" + column + ", " + std::to_string(max_bytes) + ")";
}

// An edition's verse. The edition id needs no test: the copy takes only ids that the file's
// editions table holds, which the import has checked.
inline std::string verse_key() {
    const long long most = 2147483647;
    return whole("conical", 1, most) + " AND " + whole("chapter", 1, most) + " AND " +
           whole("verse", 1, most);
}

// The key of the tables with a row per item: the verse and a place among its rows.
inline std::string key() {
    return verse_key() + " AND " + whole("seq", 0, MAX_APPARATUS_PER_VERSE - 1);
}

inline std::string offset(const std::string& column) {
    return whole(column, 0, MAX_APPARATUS_OFFSET);
}

}  // namespace filter

// The columns every apparatus table with a row per item starts with.
inline std::vector<std::string> apparatus_columns(std::vector<std::string> rest) {
    std::vector<std::string> all = {"edition_id", "conical", "chapter", "verse", "seq"};
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
}

// The tables in the order the builder creates and the reader copies them.
inline const Layout& tables() {
    static const Layout t = {
        {"books",
         {"conical", "osis", "long_name", "testament"},
         " (\n"
         "  conical   INTEGER PRIMARY KEY,\n"
         "  osis      TEXT NOT NULL,\n"
         "  long_name TEXT NOT NULL,\n"
         "  testament TEXT NOT NULL\n"
         ")",
         true,
         true,
         true,
         false},
        {"editions",
         {"edition_id", "display_name", "language_subtag", "bcp47_tag", "rights"},
         " (\n"
         "  edition_id      TEXT PRIMARY KEY,\n"
         "  display_name    TEXT,\n"
         "  language_subtag TEXT NOT NULL,\n"
         "  bcp47_tag       TEXT,\n"
         "  rights          TEXT\n"
         ")",
         true,
         false,
         true,
         true},
        {"verses",
         {"edition_id", "conical", "chapter", "verse", "verse_text"},
         " (\n"
         "  edition_id TEXT NOT NULL,\n"
         "  conical    INTEGER NOT NULL,\n"
         "  chapter    INTEGER NOT NULL,\n"
         "  verse      INTEGER NOT NULL,\n"
         "  verse_text TEXT,\n"
         "  PRIMARY KEY (edition_id, conical, chapter, verse)\n"
         ") WITHOUT ROWID",
         true,
         false,
         true,
         true},
        {"book_names",
         {"edition_id", "conical", "name"},
         " (\n"
         "  edition_id TEXT NOT NULL REFERENCES editions(edition_id),\n"
         "  conical    INTEGER NOT NULL REFERENCES books(conical),\n"
         "  name       TEXT NOT NULL,\n"
         "  PRIMARY KEY (edition_id, conical)\n"
         ")",
         false,
         false,
         true,
         true},
        {"headings", apparatus_columns({"kind", "heading_text"}),
         " (\n"
         "  edition_id   TEXT NOT NULL,\n"
         "  conical      INTEGER NOT NULL,\n"
         "  chapter      INTEGER NOT NULL,\n"
         "  verse        INTEGER NOT NULL,\n"
         "  seq          INTEGER NOT NULL,\n"
         "  kind         TEXT NOT NULL,\n"
         "  heading_text TEXT NOT NULL,\n"
         "  PRIMARY KEY (edition_id, conical, chapter, verse, seq)\n"
         ") WITHOUT ROWID",
         false, false, true, true, true,
         filter::key() + " AND kind IN ('book', 'psalm', 'acrostic', 'division', 'end') AND " +
             filter::text("heading_text", MAX_HEADING_BYTES) + " AND " +
             filter::integral({"conical", "chapter", "verse", "seq"})},
        {"footnotes", apparatus_columns({"char_offset", "note_text"}),
         " (\n"
         "  edition_id  TEXT NOT NULL,\n"
         "  conical     INTEGER NOT NULL,\n"
         "  chapter     INTEGER NOT NULL,\n"
         "  verse       INTEGER NOT NULL,\n"
         "  seq         INTEGER NOT NULL,\n"
         "  char_offset INTEGER NOT NULL,\n"
         "  note_text   TEXT NOT NULL,\n"
         "  PRIMARY KEY (edition_id, conical, chapter, verse, seq)\n"
         ") WITHOUT ROWID",
         false, false, true, true, true,
         filter::key() + " AND " + filter::offset("char_offset") + " AND " +
             filter::text("note_text", MAX_NOTE_BYTES) + " AND " +
             filter::integral({"conical", "chapter", "verse", "seq", "char_offset"})},
        {"crossrefs",
         apparatus_columns({"note_seq", "char_offset", "target_text", "target_conical",
                            "target_chapter", "target_verse", "target_last"}),
         " (\n"
         "  edition_id     TEXT NOT NULL,\n"
         "  conical        INTEGER NOT NULL,\n"
         "  chapter        INTEGER NOT NULL,\n"
         "  verse          INTEGER NOT NULL,\n"
         "  seq            INTEGER NOT NULL,\n"
         "  note_seq       INTEGER NOT NULL,\n"
         "  char_offset    INTEGER NOT NULL,\n"
         "  target_text    TEXT NOT NULL,\n"
         "  target_conical INTEGER,\n"
         "  target_chapter INTEGER,\n"
         "  target_verse   INTEGER,\n"
         "  target_last    INTEGER,\n"
         "  PRIMARY KEY (edition_id, conical, chapter, verse, seq)\n"
         ") WITHOUT ROWID",
         false, false, true, true, true,
         filter::key() + " AND " + filter::whole("note_seq", 0, MAX_APPARATUS_PER_VERSE - 1) +
             " AND " + filter::offset("char_offset") + " AND " +
             filter::text("target_text", MAX_TARGET_TEXT_BYTES) +
             " AND ((target_conical IS NULL AND target_chapter IS NULL AND target_verse IS NULL"
             " AND target_last IS NULL) OR (" +
             filter::whole("target_conical", 1, 2147483647) + " AND " +
             filter::whole("target_chapter", 1, 2147483647) + " AND " +
             filter::whole("target_verse", 1, 2147483647) + " AND " +
             filter::whole("target_last", 1, 2147483647) + " AND target_last >= target_verse AND " +
             filter::integral({"target_conical", "target_chapter", "target_verse", "target_last"}) +
             ")) AND " +
             filter::integral({"conical", "chapter", "verse", "seq", "note_seq", "char_offset"})},
        {"spans",
         {"edition_id", "conical", "chapter", "verse", "marks"},
         " (\n"
         "  edition_id TEXT NOT NULL,\n"
         "  conical    INTEGER NOT NULL,\n"
         "  chapter    INTEGER NOT NULL,\n"
         "  verse      INTEGER NOT NULL,\n"
         "  marks      TEXT NOT NULL,\n"
         "  PRIMARY KEY (edition_id, conical, chapter, verse)\n"
         ") WITHOUT ROWID",
         false,
         false,
         true,
         true,
         true,
         filter::verse_key() + " AND " + filter::text("marks", MAX_MARKS_BYTES) + " AND " +
             filter::integral({"conical", "chapter", "verse"})},
    };
    return t;
}

// The statements that create every table of layout, as the builder runs them.
inline std::string schema(const Layout& layout) {
    std::string sql = "\n";
    for (const Table& t : layout) {
        sql += std::string("CREATE TABLE ") + t.name + t.definition + ";\n";
    }
    return sql;
}

inline const std::string& schema() {
    static const std::string sql = schema(tables());
    return sql;
}

// Creates the optional tables of layout that the main database lacks.
inline std::string create_missing_optional(const Layout& layout = tables()) {
    std::string sql;
    for (const Table& t : layout) {
        if (!t.required) {
            sql += std::string("CREATE TABLE IF NOT EXISTS main.") + t.name + t.definition + ";";
        }
    }
    return sql;
}

// The layout without its apparatus tables: the four tables every edition file had before.
inline Layout text_only(const Layout& layout = tables()) {
    Layout plain;
    for (const Table& t : layout) {
        if (!t.apparatus) {
            plain.push_back(t);
        }
    }
    return plain;
}

// The names of the tables every edition file has.
inline std::vector<std::string> required_names(const Layout& layout = tables()) {
    std::vector<std::string> names;
    for (const Table& t : layout) {
        if (t.required) {
            names.emplace_back(t.name);
        }
    }
    return names;
}

// The tables an import looks for before anything else: the required ones that hold an
// edition's own rows. A file without a shared table is refused by the copy, with the
// engine's message.
inline std::vector<std::string> import_names(const Layout& layout = tables()) {
    std::vector<std::string> names;
    for (const Table& t : layout) {
        if (t.required && !t.shared) {
            names.emplace_back(t.name);
        }
    }
    return names;
}

// The column names of table in db ("main" schema), in declaration order; empty when the
// table does not exist.
inline std::vector<std::string> columns_of(SQLite::Database& db, const std::string& table) {
    std::vector<std::string> names;
    SQLite::Statement q(db, "SELECT name FROM pragma_table_info(?) ORDER BY cid");
    q.bind(1, table);
    while (q.executeStep()) {
        names.push_back(q.getColumn(0).getString());
    }
    return names;
}

// Empty when db has every required table of layout, and every table of it that it has,
// with exactly its columns in order; otherwise a sentence naming the first difference.
inline std::string layout_problem(SQLite::Database& db, const Layout& layout = tables()) {
    for (const Table& t : layout) {
        const auto have = columns_of(db, t.name);
        if (have.empty()) {
            if (!t.required) {
                continue;
            }
            return std::string("table ") + t.name + " is missing";
        }
        if (have != t.columns) {
            std::string want;
            for (const auto& c : t.columns) {
                want += (want.empty() ? "" : ", ") + c;
            }
            return std::string("table ") + t.name + " does not have the columns (" + want +
                   ") in this order";
        }
    }
    return {};
}

}  // namespace edition_layout
