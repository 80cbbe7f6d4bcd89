// Copies an edition from an attached database into the working one, for imports and shipped files.
#include "store/editioncopy.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>
#include <QCoreApplication>

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace {

// Aliases are spliced into SQL as schema names, so only plain identifiers pass.
void check_alias(const std::string& alias) {
    const bool plain = !alias.empty() && std::all_of(alias.begin(), alias.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
    if (!plain) {
        throw std::invalid_argument("Invalid schema name for an attached database: " + alias);
    }
}

// A column name for use between double quotes.
std::string quoted_name(const std::string& name) {
    std::string quoted;
    for (const char c : name) {
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return quoted;
}

}  // namespace

namespace {

// viravedad_plain_text(x, most): 1 when x is a text of 1 to most bytes that holds no NUL
// character and no paragraph separator, else 0. The copy's row filters ask it of every
// apparatus text; written in SQL (two instr() over each text) they cost more than the copy.
void plain_text(sqlite3_context* context, int, sqlite3_value** values) {
    bool plain = false;
    if (sqlite3_value_type(values[0]) == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
        const std::string_view bytes(text,
                                     static_cast<std::size_t>(sqlite3_value_bytes(values[0])));
        plain = !bytes.empty() &&
                static_cast<sqlite3_int64>(bytes.size()) <= sqlite3_value_int64(values[1]) &&
                bytes.find('\0') == std::string_view::npos &&
                bytes.find("\xE2\x80\xA9") == std::string_view::npos;
    }
    sqlite3_result_int(context, plain ? 1 : 0);
}

}  // namespace

void harden_connection(SQLite::Database& db) {
    db.exec("PRAGMA trusted_schema = OFF");
    int rc = sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    if (rc == SQLITE_OK) {
        // Direct only: no view or trigger of an attached file may call it.
        rc = sqlite3_create_function_v2(db.getHandle(), "viravedad_plain_text", 2,
                                        SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                                        nullptr, plain_text, nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        throw SQLite::Exception(db.getHandle(), rc);
    }
}

namespace {

// The first files with an apparatus held a row per span. A working database that took
// their rows keeps them, rewritten as the one text per verse that the table holds now
// (marks as docs/edition-format.md writes them).
void upgrade_row_spans(SQLite::Database& db, const edition_layout::Layout& layout) {
    static const std::vector<std::string> row_columns = {"edition_id",   "conical",    "chapter",
                                                         "verse",        "seq",        "kind",
                                                         "start_offset", "end_offset", "level"};
    if (edition_layout::columns_of(db, "spans") != row_columns) {
        return;
    }
    const auto table = std::find_if(layout.begin(), layout.end(),
                                    [](const auto& t) { return std::string(t.name) == "spans"; });
    if (table == layout.end()) {
        return;
    }
    db.exec("ALTER TABLE main.spans RENAME TO spans_by_row");
    db.exec(std::string("CREATE TABLE main.spans") + table->definition);
    db.exec(
        "INSERT INTO main.spans SELECT edition_id, conical, chapter, verse,"
        " group_concat(mark, ' ') FROM (SELECT edition_id, conical, chapter, verse,"
        " CASE kind WHEN 'para' THEN 'p' || start_offset"
        " WHEN 'line' THEN 'l' || level || ':' || start_offset || '-' || end_offset"
        " ELSE substr(kind, 1, 1) || start_offset || '-' || end_offset END AS mark"
        " FROM main.spans_by_row WHERE kind IN ('christ', 'added', 'divine', 'para', 'line')"
        " ORDER BY edition_id, conical, chapter, verse, seq)"
        " GROUP BY edition_id, conical, chapter, verse");
    db.exec("DROP TABLE main.spans_by_row");
}

}  // namespace

void ensure_optional_tables(SQLite::Database& db, const edition_layout::Layout& layout) {
    SQLite::Transaction tx(db);
    upgrade_row_spans(db, layout);
    db.exec(edition_layout::create_missing_optional(layout));
    tx.commit();
}

bool source_has_table(SQLite::Database& db, const std::string& alias,
                      const std::string& table_name) {
    check_alias(alias);
    SQLite::Statement query(db, "SELECT COUNT(*) AS found FROM " + alias +
                                    ".sqlite_master WHERE type = 'table' AND name = ?");
    query.bind(1, table_name);
    query.executeStep();
    return query.getColumn("found").getInt64() > 0;
}

bool source_has_tables(SQLite::Database& db, const std::string& alias,
                       const std::vector<std::string>& tables) {
    check_alias(alias);
    std::string places;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        places += i == 0 ? "?" : ", ?";
    }
    SQLite::Statement query(db, "SELECT COUNT(*) AS found FROM " + alias +
                                    ".sqlite_master WHERE type = 'table' AND name IN (" + places +
                                    ")");
    for (std::size_t i = 0; i < tables.size(); ++i) {
        query.bind(static_cast<int>(i + 1), tables[i]);
    }
    query.executeStep();
    return query.getColumn("found").getInt64() == static_cast<std::int64_t>(tables.size());
}

std::vector<std::string> table_columns(SQLite::Database& db, const std::string& alias,
                                       const std::string& table) {
    check_alias(alias);
    std::vector<std::string> names;
    SQLite::Statement query(db, "SELECT name FROM pragma_table_info(?, ?) ORDER BY cid");
    query.bind(1, table);
    query.bind(2, alias);
    while (query.executeStep()) {
        names.push_back(query.getColumn(0).getString());
    }
    return names;
}

std::string wrong_columns_message(const std::string& table) {
    return QCoreApplication::translate(
               "Import", "The file's %1 table does not have the columns of an edition database.")
        .arg(QString::fromStdString(table))
        .toStdString();
}

namespace {

std::string column_list(const std::vector<std::string>& columns) {
    std::string list;
    for (const std::string& column : columns) {
        list += (list.empty() ? "\"" : ", \"") + quoted_name(column) + "\"";
    }
    return list;
}

// Whether the source has a plain table of exactly this name: a view or a virtual table of
// an apparatus name is passed over like a missing one, where for the text it refuses the
// file (importcheck.cpp).
bool source_has_plain_table(SQLite::Database& db, const std::string& alias,
                            const std::string& table_name) {
    SQLite::Statement query(db,
                            "SELECT COUNT(*) FROM pragma_table_list WHERE schema = ? AND"
                            " name = ? AND type = 'table'");
    query.bind(1, alias);
    query.bind(2, table_name);
    query.executeStep();
    return query.getColumn(0).getInt64() > 0 && source_has_table(db, alias, table_name);
}

// An apparatus table: the rows of every edition the file names go first, also when the
// file has no such table, so that a new version of an edition keeps none of the old notes;
// then the file's rows that meet the table's filter come in, when its table has the working
// table's columns.
void apparatus_statements(SQLite::Database& db, const std::string& alias,
                          const edition_layout::Table& table,
                          std::vector<std::string>& statements) {
    const std::string named = "edition_id IN (SELECT edition_id FROM " + alias + ".editions)";
    statements.push_back(std::string("DELETE FROM main.") + table.name + " WHERE " + named);
    if (!source_has_plain_table(db, alias, table.name)) {
        return;
    }
    const std::vector<std::string> wanted = table_columns(db, "main", table.name);
    std::vector<std::string> have = table_columns(db, alias, table.name);
    std::vector<std::string> sorted_wanted = wanted;
    std::sort(sorted_wanted.begin(), sorted_wanted.end());
    std::sort(have.begin(), have.end());
    if (have != sorted_wanted) {
        return;
    }
    const std::string list = column_list(wanted);
    // Only the verses the file's text has carry rows, and a chapter at most
    // MAX_APPARATUS_PER_CHAPTER of a table, the first by verse and place: the reader reads
    // a chapter's rows at each showing, and a file could give one chapter millions.
    const bool by_item = std::find(wanted.begin(), wanted.end(), "seq") != wanted.end();
    const std::string order = by_item ? "verse, seq" : "verse";
    statements.push_back(
        std::string("INSERT OR REPLACE INTO main.") + table.name + " (" + list + ") SELECT " +
        list + " FROM (SELECT " + list +
        ", ROW_NUMBER() OVER (PARTITION BY edition_id, conical, chapter ORDER BY " + order +
        ") AS row_in_chapter FROM " + alias + "." + table.name + " WHERE " + named + " AND " +
        table.row_filter +
        " AND (edition_id, conical, chapter, verse) IN (SELECT edition_id, conical, chapter,"
        " verse FROM " +
        alias + ".verses)) WHERE row_in_chapter <= " +
        std::to_string(edition_layout::MAX_APPARATUS_PER_CHAPTER));
}

// The copy's statements, one per table present, after the column check.
std::vector<std::string> copy_statements(SQLite::Database& db, const std::string& alias,
                                         const edition_layout::Layout& layout) {
    check_alias(alias);
    // Every table is compared before anything is written: a copy by position would put a
    // text into a number's column when two columns trade places.
    std::vector<std::string> statements;
    for (const edition_layout::Table& table : layout) {
        if (!table.copied) {
            continue;
        }
        if (table.apparatus) {
            apparatus_statements(db, alias, table, statements);
            continue;
        }
        if (!table.required && !source_has_table(db, alias, table.name)) {
            continue;
        }
        const std::vector<std::string> wanted = table_columns(db, "main", table.name);
        std::vector<std::string> have = table_columns(db, alias, table.name);
        // A missing table is left to the copy, which fails with the engine's message.
        if (!have.empty()) {
            std::vector<std::string> sorted_wanted = wanted;
            std::sort(sorted_wanted.begin(), sorted_wanted.end());
            std::sort(have.begin(), have.end());
            if (have != sorted_wanted) {
                throw std::runtime_error(wrong_columns_message(table.name));
            }
        }
        const std::string list = column_list(wanted);
        const char* verb = table.shared ? "INSERT OR IGNORE" : "INSERT OR REPLACE";
        std::string sql = std::string(verb) + " INTO main." + table.name + " (" + list +
                          ") SELECT " + list + " FROM " + alias + "." + table.name;
        // Only the editions the file names come in: a row of any other edition would rewrite
        // an edition the reader has, or stay behind with none.
        if (!table.shared && std::string(table.name) != "editions" &&
            std::find(wanted.begin(), wanted.end(), "edition_id") != wanted.end()) {
            sql += " WHERE edition_id IN (SELECT edition_id FROM " + alias + ".editions)";
        }
        statements.push_back(sql);
    }
    return statements;
}

}  // namespace

void check_source_columns(SQLite::Database& db, const std::string& alias,
                          const edition_layout::Layout& layout) {
    copy_statements(db, alias, layout);
}

void copy_edition(SQLite::Database& db, const std::string& alias,
                  const edition_layout::Layout& layout) {
    const std::vector<std::string> statements = copy_statements(db, alias, layout);
    SQLite::Transaction tx(db);
    for (const std::string& sql : statements) {
        db.exec(sql);
    }
    tx.commit();
}

void abandon_attachment(SQLite::Database& db, const std::string& alias) {
    if (sqlite3_get_autocommit(db.getHandle()) == 0) {
        db.tryExec("ROLLBACK");
    }
    db.tryExec("DETACH DATABASE " + alias);
}
