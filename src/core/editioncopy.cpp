// Copies an edition from an attached database into the working one, for imports and shipped files.
#include "editioncopy.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>

#include "editionlayout.h"

namespace {

// Aliases are spliced into SQL as schema names, so only plain identifiers pass.
void check_alias(const std::string& alias) {
    // all_of is true for an empty range, hence the separate test for emptiness. "src_1" passes;
    // "a.b" and "a b" do not.
    const bool plain = !alias.empty() && std::all_of(alias.begin(), alias.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
    if (!plain) {
        throw std::invalid_argument("Invalid schema name for an attached database: " + alias);
    }
}

}  // namespace

void harden_connection(SQLite::Database& db) {
    // Both settings belong to the connection, not to the database file, so each new connection
    // needs them. Defensive mode refuses SQL that could corrupt the file, such as direct writes to
    // the schema table.
    db.exec("PRAGMA trusted_schema = OFF");
    const int rc = sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    if (rc != SQLITE_OK) {
        throw SQLite::Exception(db.getHandle(), rc);
    }
}

void ensure_book_names_table(SQLite::Database& db) {
    // If exec throws, the destructor of tx rolls back. SQLite does not nest BEGIN, so no
    // transaction may be open on entry.
    SQLite::Transaction tx(db);
    db.exec(edition_layout::CREATE_BOOK_NAMES_IF_MISSING);
    tx.commit();
}

bool source_has_table(SQLite::Database& db, const std::string& alias,
                      const std::string& table_name) {
    check_alias(alias);
    // A schema name cannot be a bound parameter, so only the table name is bound. COUNT gives one
    // row even when nothing matches.
    SQLite::Statement query(db, "SELECT COUNT(*) AS found FROM " + alias +
                                    ".sqlite_master WHERE type = 'table' AND name = ?");
    query.bind(1, table_name);
    query.executeStep();
    return query.getColumn("found").getInt64() > 0;
}

bool source_has_tables(SQLite::Database& db, const std::string& alias,
                       std::span<const char* const> tables) {
    check_alias(alias);
    std::string places;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        // Three tables give "?, ?, ?".
        places += i == 0 ? "?" : ", ?";
    }
    SQLite::Statement query(db, "SELECT COUNT(*) AS found FROM " + alias +
                                    ".sqlite_master WHERE type = 'table' AND name IN (" + places +
                                    ")");
    for (std::size_t i = 0; i < tables.size(); ++i) {
        query.bind(static_cast<int>(i + 1), tables[i]);
    }
    query.executeStep();
    // The names in tables must be distinct: a repeated one is counted once, and the comparison
    // fails.
    return query.getColumn("found").getInt64() == static_cast<std::int64_t>(tables.size());
}

void copy_edition(SQLite::Database& db, const std::string& alias) {
    check_alias(alias);
    // One transaction, so a failing step leaves main unchanged. SELECT * matches columns by
    // position, so both sides need the same columns in the same order. Books already present are
    // kept, while rows of the other tables are replaced.
    SQLite::Transaction tx(db);
    db.exec("INSERT OR IGNORE INTO main.books SELECT * FROM " + alias + ".books");
    db.exec("INSERT OR REPLACE INTO main.editions SELECT * FROM " + alias + ".editions");
    if (source_has_table(db, alias, "book_names")) {
        db.exec("INSERT OR REPLACE INTO main.book_names SELECT * FROM " + alias + ".book_names");
    }
    db.exec("INSERT OR REPLACE INTO main.verses SELECT * FROM " + alias + ".verses");
    tx.commit();
}

void abandon_attachment(SQLite::Database& db, const std::string& alias) {
    // Autocommit is off while a transaction is open, and SQLite cannot detach a database inside
    // one. tryExec returns an error code instead of throwing, so this can run while another
    // failure is being handled.
    if (sqlite3_get_autocommit(db.getHandle()) == 0) {
        db.tryExec("ROLLBACK");
    }
    db.tryExec("DETACH DATABASE " + alias);
}
