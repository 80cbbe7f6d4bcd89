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
};

using Layout = std::vector<Table>;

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
