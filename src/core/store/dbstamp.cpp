// Where the working database stands, for the caches of what was read from it.
#include "store/dbstamp.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

DbStamp DbStamp::of(SQLite::Database& db, SQLite::Statement& query) {
    query.executeStep();
    return {query.getColumn(0).getInt64(), query.getColumn(1).getInt64(),
            sqlite3_total_changes64(db.getHandle())};
}

DbStamp DbStamp::of(SQLite::Database& db) {
    SQLite::Statement query(db, QUERY);
    return of(db, query);
}

bool DbStamp::keepable(SQLite::Database& db) {
    return sqlite3_get_autocommit(db.getHandle()) != 0;
}
