// Where the working database stands, for the caches of what was read from it.
#pragma once

#include <QtGlobal>

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

// Moves with any change to the file since it was taken, from anywhere: the data version
// when another connection commits, the schema version on any change of tables, the change
// count when this connection writes rows (an import or a removal among them). A cache keeps
// what it read while the stamp stays as it was then.
struct DbStamp {
    qint64 data_version = -1, schema_version = -1, changes = -1;
    bool operator==(const DbStamp&) const = default;

    // The two versions, for a caller that keeps the statement prepared.
    static constexpr const char* QUERY =
        "SELECT d.data_version, s.schema_version"
        " FROM pragma_data_version AS d, pragma_schema_version AS s";
    // The stamp of db now, read through query: QUERY, prepared on db and not yet stepped.
    static DbStamp of(SQLite::Database& db, SQLite::Statement& query);
    // The same through a statement of its own.
    static DbStamp of(SQLite::Database& db);
    // Whether what is read now may be kept: inside a transaction it may yet be rolled back,
    // which no stamp would show.
    static bool keepable(SQLite::Database& db);
};
