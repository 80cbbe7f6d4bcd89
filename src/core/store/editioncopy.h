// Copies an edition from an attached database into the working one, for imports and shipped files.
#pragma once

#include <QtGlobal>

#include <string>
#include <vector>

#include "store/editionlayout.h"

namespace SQLite {
class Database;
}  // namespace SQLite

// Message of the import's presence test.
inline constexpr const char* NOT_AN_EDITION_DATABASE =
    QT_TRANSLATE_NOOP("Import", "Not an edition database; missing editions or verses table.");

// Sets trusted_schema off and the defensive flag: the connection may attach files of
// unknown origin. Also gives it the function the copy's row filters call
// (edition_layout::filter::text).
void harden_connection(SQLite::Database& db);

// Creates the layout's optional tables that the main database of db lacks.
void ensure_optional_tables(SQLite::Database& db,
                            const edition_layout::Layout& layout = edition_layout::tables());

// Whether the database attached under alias has a table named exactly table_name.
bool source_has_table(SQLite::Database& db, const std::string& alias,
                      const std::string& table_name);

// Whether the database attached under alias has every one of tables (names matched
// exactly); the lists come from editionlayout.h.
bool source_has_tables(SQLite::Database& db, const std::string& alias,
                       const std::vector<std::string>& tables);

// The column names of table in the database attached under alias, in declaration order;
// empty when it has no such table.
std::vector<std::string> table_columns(SQLite::Database& db, const std::string& alias,
                                       const std::string& table);

// The message of a source table whose columns are not those of the working database.
std::string wrong_columns_message(const std::string& table);

// Throws wrong_columns_message for the first table of the source whose columns are not the
// working table's (see copy_edition).
void check_source_columns(SQLite::Database& db, const std::string& alias,
                          const edition_layout::Layout& layout = edition_layout::tables());

// The edition copy: every copied table of the layout, in its order, an optional one only
// when the source has it; shared rows insert-or-ignore, an edition's own insert-or-replace
// and only for the editions the source's editions table names;
// in one transaction that is rolled back on any failure. alias names an attached database.
// Each source table must have the working table's column names, in any order; rows are
// copied by name. A table with other names is refused with wrong_columns_message and
// nothing is copied; a missing required table fails with the engine's message.
void copy_edition(SQLite::Database& db, const std::string& alias,
                  const edition_layout::Layout& layout = edition_layout::tables());

// Cleanup after a failure with alias attached: an open transaction is rolled back and the
// database detached. The failure's own message is the one that matters, so errors here
// are ignored.
void abandon_attachment(SQLite::Database& db, const std::string& alias);
