// The edition store: reading, bookmarks, random verses, and adding and removing editions.
#include "store/repo.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <QHash>
#include <QStringList>

#include <stdexcept>
#include <vector>

#include "store/editioncopy.h"
#include "store/keepstore.h"
#include "store/sqltext.h"

using sqltext::name_or_id;
using sqltext::text_of;
using sqltext::utf8;

// Without SQLite's create flag, a missing file makes the constructor throw instead of leaving a
// new empty database. The tables are made here, so the other methods can count on them. db is set
// in the initialiser list, which lets _ensure_bookmarks_table go through connection() in the body.
// The table steps follow one another and are not wrapped in a transaction, because two of them
// open their own.
BibleRepo::BibleRepo(const QString& path)
    : db_path(path),
      // One thread uses the connection, so SQLite's per-call locking is pure cost.
      // URI filenames let an import attach its source read-only and immutable.
      db(std::make_unique<SQLite::Database>(
          utf8(path), SQLite::OPEN_READWRITE | SQLite::OPEN_NOMUTEX | SQLite::OPEN_URI,
          BUSY_TIMEOUT_MS)) {
    harden_connection(*db);
    db->exec(READING_CACHE);
    ensure_optional_tables(*db);
    _ensure_bookmarks_table();
    keepstore::ensure_tables(*db);
}

// Defined where SQLite::Database is a complete type, as the unique_ptr needs for deleting it.
BibleRepo::~BibleRepo() = default;

// The cached statements belong to the connection, so they go first. No PreparedStatement may be
// alive at this point, because it points at a statement the cache owns. A second call does
// nothing; later reads throw from connection().
void BibleRepo::close() {
    statements.clear();
    db.reset();
}

// Compiles sql at its first use and hands out the same statement afterwards. The handle does not
// own it; letting the handle go only resets it. Two live handles for the same sql would share one
// cursor and one set of bindings, so a caller must finish with one before asking again. On a
// closed store, connection() throws before the cache is touched.
BibleRepo::PreparedStatement BibleRepo::_prepared(const char* sql) {
    SQLite::Database& conn = connection();
    auto& slot = statements[sql];
    if (!slot) {
        slot = std::make_unique<SQLite::Statement>(conn, sql);
    }
    return PreparedStatement(slot.get());
}

// Runs when a handle goes out of scope, also during an exception. The reset ends the read, which
// would otherwise stay open on the database, and clearing keeps one call's values from reaching
// the next. clearBindings can throw, and an exception leaving a noexcept function would end the
// program, so it is swallowed.
void BibleRepo::ResetStatement::operator()(SQLite::Statement* statement) const noexcept {
    statement->tryReset();
    try {
        statement->clearBindings();
    } catch (...) {
    }
}

SQLite::Database& BibleRepo::connection() {
    if (!db) {
        throw std::logic_error("The edition store is closed.");
    }
    return *db;
}

void BibleRepo::_ensure_bookmarks_table() {
    SQLite::Database& conn = connection();
    SQLite::Transaction tx(conn);
    // UNIQUE is what INSERT OR IGNORE in add_bookmark relies on. AUTOINCREMENT never hands out an
    // id again, so an id held after its bookmark was deleted cannot hit a newer one.
    conn.exec(
        "CREATE TABLE IF NOT EXISTS main.bookmarks ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " edition_id TEXT NOT NULL,"
        " conical INTEGER NOT NULL,"
        " chapter INTEGER NOT NULL,"
        " verse INTEGER NOT NULL,"
        " created_at INTEGER NOT NULL,"
        " UNIQUE (edition_id, conical, chapter, verse))");
    tx.commit();
}

QList<Edition> BibleRepo::editions() {
    SQLite::Statement query(connection(),
                            "SELECT edition_id, display_name, language_subtag FROM editions "
                            "ORDER BY edition_id");
    QList<Edition> result;
    while (query.executeStep()) {
        const QString id = text_of(query.getColumn("edition_id"));
        result.append(Edition{id, name_or_id(query.getColumn("display_name"), id),
                              text_of(query.getColumn("language_subtag"))});
    }
    return result;
}

QList<Book> BibleRepo::books(const QString& edition_id) {
    // Every pane refresh and chapter step asks for the list; reading it costs 80 index
    // searches. Kept while the file stays as the stamp saw it. Its bench lines: the "Right
    // key -> painted" ones (bench/run).
    SQLite::Database& conn = connection();
    DbStamp stamp;
    {
        // The inner block lets the handle go, and so resets its statement, before the list is
        // read. The stamp comes first on purpose: a list read after a change would sit under the
        // older stamp and be dropped at the next call.
        const PreparedStatement versions = _prepared(DbStamp::QUERY);
        stamp = DbStamp::of(conn, *versions);
    }
    // The stamp is for the database and not for one edition, so a difference drops the lists of
    // all editions together.
    if (books_cache.stamp != stamp) {
        books_cache = BooksCache{stamp, {}};
    }
    if (const auto found = books_cache.by_edition.constFind(edition_id);
        found != books_cache.by_edition.cend()) {
        return *found;
    }

    // A book without a verse in this edition is left out, so an edition of the New Testament alone
    // lists only those books. A missing entry in book_names falls back to the long name in books.
    const PreparedStatement query = _prepared(
        "SELECT b.conical AS conical, b.osis AS osis,"
        " COALESCE(bn.name, b.long_name) AS long_name,"
        " b.testament AS testament "
        "FROM books AS b "
        "LEFT JOIN book_names AS bn"
        " ON bn.edition_id = ?1 AND bn.conical = b.conical "
        "WHERE EXISTS (SELECT 1 FROM verses AS v"
        " WHERE v.edition_id = ?1 AND v.conical = b.conical) "
        "ORDER BY b.conical");
    query->bind(1, utf8(edition_id));
    // Names looked up once, not per row: every refresh of a pane asks for the books.
    const int conical_at = query->getColumnIndex("conical");
    const int osis_at = query->getColumnIndex("osis");
    const int name_at = query->getColumnIndex("long_name");
    const int testament_at = query->getColumnIndex("testament");
    QList<Book> result;
    while (query->executeStep()) {
        result.append(Book{query->getColumn(conical_at).getInt(),
                           text_of(query->getColumn(osis_at)), text_of(query->getColumn(name_at)),
                           text_of(query->getColumn(testament_at))});
    }
    // The list is returned either way; this decides only whether the next call may reuse it.
    if (DbStamp::keepable(conn)) {
        books_cache.by_edition.insert(edition_id, result);
    }
    return result;
}

// This is the highest chapter number, not a count: with chapters 1, 2 and 5 it gives 5, where
// chapters() gives three entries. The aggregate yields one row even without verses, so the step
// needs no test, and COALESCE turns that case into 0.
int BibleRepo::chapter_count(const QString& edition_id, int conical) {
    const PreparedStatement query = _prepared(
        "SELECT COALESCE(MAX(chapter), 0) AS last_chapter FROM verses "
        "WHERE edition_id = ? AND conical = ?");
    query->bind(1, utf8(edition_id));
    query->bind(2, conical);
    query->executeStep();
    return query->getColumn("last_chapter").getInt();
}

// With chapters 1, 2 and 5 the recursion gives 1, 2, 5 and then NULL, since nothing is larger than
// 5. The inner IS NOT NULL stops it there and the outer one drops that last row. An unknown
// edition or book starts with NULL and gives an empty list.
QList<int> BibleRepo::chapters(const QString& edition_id, int conical) {
    // From each chapter straight to the next through the key index: one search per chapter,
    // not a read of every verse.
    const PreparedStatement query = _prepared(
        "WITH RECURSIVE chapter_numbers(number) AS ("
        " SELECT MIN(chapter) FROM verses WHERE edition_id = ?1 AND conical = ?2"
        " UNION ALL"
        " SELECT (SELECT MIN(chapter) FROM verses"
        "  WHERE edition_id = ?1 AND conical = ?2 AND chapter > number)"
        " FROM chapter_numbers WHERE number IS NOT NULL) "
        "SELECT number FROM chapter_numbers WHERE number IS NOT NULL");
    query->bind(1, utf8(edition_id));
    query->bind(2, conical);
    QList<int> result;
    while (query->executeStep()) {
        result.append(query->getColumn(0).getInt());
    }
    return result;
}

// Verse numbers are taken as stored and may have gaps, so use num and not the position in the
// list.
QList<Verse> BibleRepo::verses(const QString& edition_id, int conical, int chapter) {
    const PreparedStatement query = _prepared(
        "SELECT verse, verse_text FROM verses "
        "WHERE edition_id = ? AND conical = ? AND chapter = ? "
        "ORDER BY verse");
    query->bind(1, utf8(edition_id));
    query->bind(2, conical);
    query->bind(3, chapter);
    // Names looked up once, not per row.
    const int verse_at = query->getColumnIndex("verse");
    const int text_at = query->getColumnIndex("verse_text");
    QList<Verse> result;
    while (query->executeStep()) {
        result.append(
            Verse{query->getColumn(verse_at).getInt(), text_of(query->getColumn(text_at))});
    }
    return result;
}

// Reads the marks of a whole chapter at once, which spares a caller one is_bookmarked query per
// verse. Bookmarks belong to an edition, so the same verse in another edition is not included.
QSet<int> BibleRepo::bookmarked_verses(const QString& edition_id, int conical, int chapter) {
    const PreparedStatement query = _prepared(
        "SELECT verse FROM bookmarks "
        "WHERE edition_id = ? AND conical = ? AND chapter = ?");
    query->bind(1, utf8(edition_id));
    query->bind(2, conical);
    query->bind(3, chapter);
    QSet<int> result;
    while (query->executeStep()) {
        result.insert(query->getColumn("verse").getInt());
    }
    return result;
}

// EXISTS gives one row holding 0 or 1 in either case, so the step's result needs no test.
bool BibleRepo::is_bookmarked(const QString& edition_id, int conical, int chapter, int verse) {
    const PreparedStatement query = _prepared(
        "SELECT EXISTS (SELECT 1 FROM bookmarks"
        " WHERE edition_id = ? AND conical = ? AND chapter = ? AND verse = ?)"
        " AS present");
    query->bind(1, utf8(edition_id));
    query->bind(2, conical);
    query->bind(3, chapter);
    query->bind(4, verse);
    query->executeStep();
    return query->getColumn("present").getInt() != 0;
}

// The bookmark and its side record are written in one transaction, so neither can exist without
// the other after a failure. created_at is in seconds, unlike the side record's time in
// milliseconds.
void BibleRepo::add_bookmark(const QString& edition_id, int conical, int chapter, int verse) {
    SQLite::Database& conn = connection();
    SQLite::Transaction tx(conn);
    SQLite::Statement insert(conn,
                             "INSERT OR IGNORE INTO bookmarks"
                             " (edition_id, conical, chapter, verse, created_at)"
                             " VALUES (?, ?, ?, ?, CAST(strftime('%s', 'now') AS INTEGER))");
    insert.bind(1, utf8(edition_id));
    insert.bind(2, conical);
    insert.bind(3, chapter);
    insert.bind(4, verse);
    // exec returns the number of rows changed: 0 means the verse was already bookmarked, and its
    // side record then keeps its time.
    if (insert.exec() > 0) {
        keepstore::bookmark_added(conn, edition_id, conical, chapter, verse);
    }
    tx.commit();
}

void BibleRepo::remove_bookmark(const QString& edition_id, int conical, int chapter, int verse) {
    SQLite::Database& conn = connection();
    SQLite::Transaction tx(conn);
    SQLite::Statement remove(conn,
                             "DELETE FROM bookmarks"
                             " WHERE edition_id = ? AND conical = ? AND chapter = ? AND verse = ?");
    remove.bind(1, utf8(edition_id));
    remove.bind(2, conical);
    remove.bind(3, chapter);
    remove.bind(4, verse);
    // Only a real deletion leaves a tombstone. Without this test, removing a bookmark that was
    // never set would record a removal that could travel to other installations.
    if (remove.exec() > 0) {
        keepstore::bookmark_removed(conn, edition_id, conical, chapter, verse);
    }
    tx.commit();
}

std::optional<RandomVerse> BibleRepo::random_verse(const QString& edition_id) {
    // Every candidate gets a RANDOM() value and the first in their order, the least, is drawn:
    // MIN() with bare columns takes that row in one pass, where ORDER BY RANDOM() LIMIT 1 kept
    // a sorted table. The candidates are walked book by book, so that each verse needs no
    // search in books, and only their keys are read; the drawn verse alone is then read whole
    // and named. Without candidates the draw is a row of nulls, which matches no verse.
    SQLite::Statement query(connection(),
                            "SELECT v.edition_id AS edition_id, e.display_name AS display_name,"
                            " v.conical AS conical, COALESCE(bn.name, b.long_name) AS book_name,"
                            " v.chapter AS chapter, v.verse AS verse, v.verse_text AS verse_text "
                            "FROM (SELECT c.conical AS conical, c.chapter AS chapter,"
                            " c.verse AS verse, MIN(RANDOM()) AS draw"
                            " FROM editions AS ce CROSS JOIN books AS cb CROSS JOIN verses AS c"
                            " ON c.edition_id = ce.edition_id AND c.conical = cb.conical"
                            " WHERE ce.edition_id = ?1) AS pick "
                            "JOIN verses AS v ON v.edition_id = ?1 AND v.conical = pick.conical"
                            " AND v.chapter = pick.chapter AND v.verse = pick.verse "
                            "JOIN editions AS e ON e.edition_id = v.edition_id "
                            "JOIN books AS b ON b.conical = v.conical "
                            "LEFT JOIN book_names AS bn"
                            " ON bn.edition_id = v.edition_id AND bn.conical = v.conical");
    query.bind(1, utf8(edition_id));
    // No row means that the edition is unknown or has no verses. The draw already goes through
    // editions and books, so a drawn verse has the rows that the outer joins need; only its name
    // in book_names may be missing.
    if (!query.executeStep()) {
        return std::nullopt;
    }
    const QString id = text_of(query.getColumn("edition_id"));
    return RandomVerse{id,
                       name_or_id(query.getColumn("display_name"), id),
                       query.getColumn("conical").getInt(),
                       text_of(query.getColumn("book_name")),
                       query.getColumn("chapter").getInt(),
                       query.getColumn("verse").getInt(),
                       text_of(query.getColumn("verse_text"))};
}

void BibleRepo::remove_bookmark_id(qint64 bookmark_id) {
    SQLite::Database& conn = connection();
    SQLite::Transaction tx(conn);
    // The key first, for the tombstone that lets the removal travel.
    SQLite::Statement key(conn,
                          "SELECT edition_id, conical, chapter, verse FROM bookmarks WHERE id = ?");
    key.bind(1, static_cast<int64_t>(bookmark_id));
    // The bookmark may be gone already; the transaction then ends without a write and no tombstone
    // is made.
    if (!key.executeStep()) {
        return;
    }
    const QString edition_id = text_of(key.getColumn(0));
    const int conical = key.getColumn(1).getInt();
    const int chapter = key.getColumn(2).getInt();
    const int verse = key.getColumn(3).getInt();
    // Ends the read on bookmarks before the delete from the same table. The columns have to be
    // copied out before this, because a reset statement has no current row.
    key.reset();
    SQLite::Statement remove(conn, "DELETE FROM bookmarks WHERE id = ?");
    remove.bind(1, static_cast<int64_t>(bookmark_id));
    remove.exec();
    // Needs no test of the deleted count, since the row was seen in this same transaction.
    keepstore::bookmark_removed(conn, edition_id, conical, chapter, verse);
    tx.commit();
}
