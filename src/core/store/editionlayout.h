// The edition database layout that every shipped, catalogue and downloaded edition uses.
#pragma once

// The reader copies rows between edition databases by column position, so the column
// order below is part of the format, not a detail (see docs/edition-format.md).

#include <SQLiteCpp/SQLiteCpp.h>

#include <array>
#include <string>
#include <vector>

namespace edition_layout {

// The columns of book_names, the one table the reader adds to a working database that
// lacks it.
#define EDITION_LAYOUT_BOOK_NAMES_COLUMNS                           \
    " (\n"                                                          \
    "  edition_id TEXT NOT NULL REFERENCES editions(edition_id),\n" \
    "  conical    INTEGER NOT NULL REFERENCES books(conical),\n"    \
    "  name       TEXT NOT NULL,\n"                                 \
    "  PRIMARY KEY (edition_id, conical)\n"                         \
    ")"

inline constexpr const char* SCHEMA = R"sql(
CREATE TABLE books (
  conical   INTEGER PRIMARY KEY,
  osis      TEXT NOT NULL,
  long_name TEXT NOT NULL,
  testament TEXT NOT NULL
);
CREATE TABLE editions (
  edition_id      TEXT PRIMARY KEY,
  display_name    TEXT,
  language_subtag TEXT NOT NULL,
  bcp47_tag       TEXT,
  rights          TEXT
);
CREATE TABLE verses (
  edition_id TEXT NOT NULL,
  conical    INTEGER NOT NULL,
  chapter    INTEGER NOT NULL,
  verse      INTEGER NOT NULL,
  verse_text TEXT,
  PRIMARY KEY (edition_id, conical, chapter, verse)
) WITHOUT ROWID;
CREATE TABLE book_names)sql" EDITION_LAYOUT_BOOK_NAMES_COLUMNS R"sql(;
)sql";

// Creates book_names in the main database when it is missing.
inline constexpr const char* CREATE_BOOK_NAMES_IF_MISSING =
    "CREATE TABLE IF NOT EXISTS main.book_names" EDITION_LAYOUT_BOOK_NAMES_COLUMNS;

#undef EDITION_LAYOUT_BOOK_NAMES_COLUMNS

// The tables without which a file is not an edition database the reader can import.
inline constexpr std::array<const char*, 2> IMPORT_TABLES = {"editions", "verses"};
// The tables a shipped edition database needs before it is merged into the working one.
inline constexpr std::array<const char*, 3> SHIPPED_TABLES = {"books", "editions", "verses"};

struct TableColumns {
    const char* table;
    std::vector<std::string> columns;
};

// The tables in the order the reader copies them, each with its columns in order.
inline const std::vector<TableColumns>& tables() {
    static const std::vector<TableColumns> t = {
        {"books", {"conical", "osis", "long_name", "testament"}},
        {"editions", {"edition_id", "display_name", "language_subtag", "bcp47_tag", "rights"}},
        {"book_names", {"edition_id", "conical", "name"}},
        {"verses", {"edition_id", "conical", "chapter", "verse", "verse_text"}},
    };
    return t;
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

// Empty when db has every table of the layout with exactly its columns in order;
// otherwise a sentence naming the first difference.
inline std::string layout_problem(SQLite::Database& db) {
    for (const auto& t : tables()) {
        const auto have = columns_of(db, t.table);
        if (have.empty()) {
            return std::string("table ") + t.table + " is missing";
        }
        if (have != t.columns) {
            std::string want;
            for (const auto& c : t.columns) {
                want += (want.empty() ? "" : ", ") + c;
            }
            return std::string("table ") + t.table + " does not have the columns (" + want +
                   ") in this order";
        }
    }
    return {};
}

}  // namespace edition_layout
