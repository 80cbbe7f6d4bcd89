#include "repo.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace {

// Null text becomes empty text; callers always expect a string.
QString text_of(const SQLite::Column& column) {
    if (column.isNull()) {
        return QString();
    }
    // Straight from SQLite's buffer: text first, then its length, as SQLite advises.
    const char* text = column.getText();
    return QString::fromUtf8(text, column.getBytes());
}

// The display name of an edition: the stored name, or its id when the name is null.
QString name_or_id(const SQLite::Column& name, const QString& id) {
    return name.isNull() ? id : text_of(name);
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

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

// Escapes LIKE's wildcards so that every character of the query matches itself.
// Backslashes first, so that the escapes added afterwards stay single.
QString like_escaped(QString query) {
    query.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    query.replace(QLatin1String("%"), QLatin1String("\\%"));
    query.replace(QLatin1String("_"), QLatin1String("\\_"));
    return query;
}

// Room for one whole edition (about 6 MB of pages each): a search or a random pick scans
// every verse of an edition, and with SQLite's default of 2 MB each scan read every page from
// the file again.
constexpr const char* READING_CACHE = "PRAGMA cache_size = -16384";
// SQLite's default. An import writes a whole edition in one transaction: with the reading
// cache all of it waits for the commit and goes out in one burst, measured slower than
// spilling to the file as the copy goes.
constexpr const char* COPYING_CACHE = "PRAGMA cache_size = -2000";

}  // namespace

void harden_connection(SQLite::Database& db) {
    db.exec("PRAGMA trusted_schema = OFF");
    const int rc = sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    if (rc != SQLITE_OK) {
        throw SQLite::Exception(db.getHandle(), rc);
    }
}

void ensure_book_names_table(SQLite::Database& db) {
    SQLite::Transaction tx(db);
    db.exec(
        "CREATE TABLE IF NOT EXISTS main.book_names ("
        " edition_id TEXT NOT NULL REFERENCES editions(edition_id),"
        " conical INTEGER NOT NULL REFERENCES books(conical),"
        " name TEXT NOT NULL,"
        " PRIMARY KEY (edition_id, conical))");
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

void copy_edition(SQLite::Database& db, const std::string& alias) {
    check_alias(alias);
    SQLite::Transaction tx(db);
    db.exec("INSERT OR IGNORE INTO main.books SELECT * FROM " + alias + ".books");
    db.exec("INSERT OR REPLACE INTO main.editions SELECT * FROM " + alias + ".editions");
    if (source_has_table(db, alias, "book_names")) {
        db.exec("INSERT OR REPLACE INTO main.book_names SELECT * FROM " + alias + ".book_names");
    }
    db.exec("INSERT OR REPLACE INTO main.verses SELECT * FROM " + alias + ".verses");
    tx.commit();
}

BibleRepo::BibleRepo(const QString& db_path)
    : db_path(db_path),
      // One thread uses the connection, so SQLite's per-call locking is pure cost.
      db(std::make_unique<SQLite::Database>(utf8(db_path),
                                            SQLite::OPEN_READWRITE | SQLite::OPEN_NOMUTEX)) {
    harden_connection(*db);
    db->exec(READING_CACHE);
    _ensure_book_names_table();
    _ensure_bookmarks_table();
}

BibleRepo::~BibleRepo() = default;

void BibleRepo::close() {
    statements.clear();
    db.reset();
}

BibleRepo::PreparedStatement BibleRepo::_prepared(const char* sql) {
    SQLite::Database& conn = connection();
    auto& slot = statements[sql];
    if (!slot) {
        slot = std::make_unique<SQLite::Statement>(conn, sql);
    }
    return PreparedStatement(slot.get());
}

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

void BibleRepo::_ensure_book_names_table() {
    ensure_book_names_table(connection());
}

void BibleRepo::_ensure_bookmarks_table() {
    SQLite::Database& conn = connection();
    SQLite::Transaction tx(conn);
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

bool BibleRepo::_source_has_table(const std::string& alias, const std::string& table_name) {
    return source_has_table(connection(), alias, table_name);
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
    // searches. The data version moves when another connection commits, the schema version
    // on any change of tables, the change count when this connection writes rows.
    SQLite::Database& conn = connection();
    BooksCache::Stamp stamp;
    {
        const PreparedStatement versions = _prepared(
            "SELECT d.data_version, s.schema_version"
            " FROM pragma_data_version AS d, pragma_schema_version AS s");
        versions->executeStep();
        stamp = {versions->getColumn(0).getInt64(), versions->getColumn(1).getInt64(),
                 sqlite3_total_changes64(conn.getHandle())};
    }
    if (books_cache.stamp != stamp) {
        books_cache = BooksCache{stamp, {}};
    }
    if (const auto found = books_cache.by_edition.constFind(edition_id);
        found != books_cache.by_edition.cend()) {
        return *found;
    }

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
    // Inside a transaction the list may yet be rolled back, which no stamp would show.
    if (sqlite3_get_autocommit(conn.getHandle()) != 0) {
        books_cache.by_edition.insert(edition_id, result);
    }
    return result;
}

int BibleRepo::chapter_count(const QString& edition_id, int conical) {
    const PreparedStatement query = _prepared(
        "SELECT COALESCE(MAX(chapter), 0) AS last_chapter FROM verses "
        "WHERE edition_id = ? AND conical = ?");
    query->bind(1, utf8(edition_id));
    query->bind(2, conical);
    query->executeStep();
    return query->getColumn("last_chapter").getInt();
}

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
    insert.exec();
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
    remove.exec();
    tx.commit();
}

QList<SearchHit> BibleRepo::search(const QString& edition_id, const QString& query, int limit) {
    // SQLite reads a negative LIMIT as "no limit"; here it means no room for any hit.
    if (query.trimmed().isEmpty() || limit < 0) {
        return {};
    }
    const QString pattern = QLatin1Char('%') + like_escaped(query) + QLatin1Char('%');
    SQLite::Statement select(connection(),
                             "SELECT v.conical AS conical,"
                             " COALESCE(bn.name, b.long_name) AS book_name,"
                             " v.chapter AS chapter, v.verse AS verse, v.verse_text AS verse_text "
                             "FROM verses AS v "
                             "JOIN books AS b ON b.conical = v.conical "
                             "LEFT JOIN book_names AS bn"
                             " ON bn.edition_id = v.edition_id AND bn.conical = v.conical "
                             "WHERE v.edition_id = ? AND v.verse_text LIKE ? ESCAPE '\\' "
                             "ORDER BY v.conical, v.chapter, v.verse "
                             "LIMIT ?");
    select.bind(1, utf8(edition_id));
    select.bind(2, utf8(pattern));
    select.bind(3, limit);
    QList<SearchHit> result;
    while (select.executeStep()) {
        result.append(
            SearchHit{select.getColumn("conical").getInt(), text_of(select.getColumn("book_name")),
                      select.getColumn("chapter").getInt(), select.getColumn("verse").getInt(),
                      text_of(select.getColumn("verse_text")), {}});
    }
    return result;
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

QList<Bookmark> BibleRepo::bookmarks_near(const QString& edition_id, int conical, int chapter) {
    SQLite::Database& conn = connection();
    // The edition and book names come from three small tables read once, not from three
    // index searches per bookmark: the list has no limit. A bookmark whose edition or book
    // has no row is left out, as an inner join would.
    struct EditionEntry {
        int number;
        QString id;
        QString name;
    };
    QHash<QByteArray, EditionEntry> editions_by_id;  // by the id's stored bytes
    {
        SQLite::Statement query(conn, "SELECT edition_id, display_name FROM editions");
        while (query.executeStep()) {
            const SQLite::Column id_column = query.getColumn("edition_id");
            const QByteArray bytes(static_cast<const char*>(id_column.getText()),
                                   id_column.getBytes());
            const QString id = QString::fromUtf8(bytes);
            editions_by_id.insert(bytes,
                                  EditionEntry{static_cast<int>(editions_by_id.size()), id,
                                               name_or_id(query.getColumn("display_name"), id)});
        }
    }
    QHash<int, QString> long_names;
    {
        SQLite::Statement query(conn, "SELECT conical, long_name FROM books");
        while (query.executeStep()) {
            long_names.insert(query.getColumn("conical").getInt(),
                              text_of(query.getColumn("long_name")));
        }
    }
    QHash<std::pair<int, int>, QString> own_names;  // by edition number and book
    {
        SQLite::Statement query(conn, "SELECT edition_id, conical, name FROM book_names");
        while (query.executeStep()) {
            const SQLite::Column id_column = query.getColumn("edition_id");
            const auto edition = editions_by_id.constFind(QByteArray::fromRawData(
                static_cast<const char*>(id_column.getText()), id_column.getBytes()));
            if (edition != editions_by_id.cend()) {
                own_names.insert({edition->number, query.getColumn("conical").getInt()},
                                 text_of(query.getColumn("name")));
            }
        }
    }

    SQLite::Statement query(
        conn,
        "SELECT bm.id AS id, bm.edition_id AS edition_id, bm.conical AS conical,"
        " bm.chapter AS chapter, bm.verse AS verse, v.verse_text AS verse_text,"
        " bm.created_at AS created_at "
        "FROM bookmarks AS bm "
        "LEFT JOIN verses AS v ON v.edition_id = bm.edition_id AND v.conical = bm.conical"
        " AND v.chapter = bm.chapter AND v.verse = bm.verse");
    // Names looked up once, not per row.
    const int id_at = query.getColumnIndex("id");
    const int edition_at = query.getColumnIndex("edition_id");
    const int conical_at = query.getColumnIndex("conical");
    const int chapter_at = query.getColumnIndex("chapter");
    const int verse_at = query.getColumnIndex("verse");
    const int text_at = query.getColumnIndex("verse_text");
    const int created_at = query.getColumnIndex("created_at");

    // Nearest first: same edition, same book, same chapter number (whatever the book), nearer
    // book, nearer chapter number, lower verse, newer bookmark. Wide types keep the
    // differences from overflowing. Each key is worked out once, not at every comparison.
    struct Key {
        int other_edition, other_book, other_chapter;
        qint64 book_distance, chapter_distance;
        int verse;
        qint64 age;  // created_at with its bits inverted: newer first, and no overflow
        auto operator<=>(const Key&) const = default;
    };
    // Room for every row at once: growing the lists step by step had the allocator hand
    // memory back and fault it in again at every call, which cost more than the query.
    qsizetype capacity = 0;
    {
        SQLite::Statement count(conn, "SELECT COUNT(*) AS rows FROM bookmarks");
        count.executeStep();
        capacity = static_cast<qsizetype>(count.getColumn("rows").getInt64());
    }
    std::vector<std::pair<Key, qsizetype>> order;
    order.reserve(static_cast<std::size_t>(capacity));
    QList<Bookmark> rows;
    rows.reserve(capacity);
    while (query.executeStep()) {
        const SQLite::Column id_column = query.getColumn(edition_at);
        const auto edition = editions_by_id.constFind(QByteArray::fromRawData(
            static_cast<const char*>(id_column.getText()), id_column.getBytes()));
        const int book = query.getColumn(conical_at).getInt();
        const auto long_name = long_names.constFind(book);
        if (edition == editions_by_id.cend() || long_name == long_names.cend()) {
            continue;
        }
        const auto own_name = own_names.constFind({edition->number, book});
        const int bookmark_chapter = query.getColumn(chapter_at).getInt();
        const int verse = query.getColumn(verse_at).getInt();
        const qint64 created = query.getColumn(created_at).getInt64();
        order.emplace_back(
            Key{edition->id == edition_id ? 0 : 1, book == conical ? 0 : 1,
                bookmark_chapter == chapter ? 0 : 1, std::llabs(qint64(book) - qint64(conical)),
                std::llabs(qint64(bookmark_chapter) - qint64(chapter)), verse, ~created},
            rows.size());
        rows.append(Bookmark{query.getColumn(id_at).getInt64(), edition->id, edition->name, book,
                             own_name != own_names.cend() ? *own_name : *long_name,
                             bookmark_chapter, verse, text_of(query.getColumn(text_at)), created});
    }
    // Stable: bookmarks equal in every element keep the order the database returned them in.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Into that order in place, cycle by cycle, without a second list.
    for (qsizetype start = 0; start < rows.size(); ++start) {
        if (order[start].second == start) {
            continue;
        }
        Bookmark held = std::move(rows[start]);
        qsizetype at = start;
        while (order[at].second != start) {
            const qsizetype from = order[at].second;
            rows[at] = std::move(rows[from]);
            order[at].second = at;
            at = from;
        }
        rows[at] = std::move(held);
        order[at].second = at;
    }
    return rows;
}

void BibleRepo::remove_bookmark_id(qint64 bookmark_id) {
    SQLite::Database& conn = connection();
    SQLite::Transaction tx(conn);
    SQLite::Statement remove(conn, "DELETE FROM bookmarks WHERE id = ?");
    remove.bind(1, static_cast<int64_t>(bookmark_id));
    remove.exec();
    tx.commit();
}

QString BibleRepo::merge_from(const QString& source) {
    SQLite::Database& conn = connection();

    // ATTACH creates a missing file, which would leave an empty database behind the
    // reader's back; a missing source is a failure of its own.
    const QFileInfo info(source);
    if (!info.exists()) {
        throw std::runtime_error(
            QStringLiteral("File not found: %1").arg(info.absoluteFilePath()).toStdString());
    }
    const std::string path = utf8(info.canonicalFilePath());

    const auto detach = [&conn] {
        try {
            conn.exec("DETACH DATABASE src");
        } catch (const std::exception&) {
            // Nothing attached (the attach failed) or nothing to do: the result or the
            // earlier failure is what the caller must see.
        }
    };

    QStringList reported;
    try {
        {
            SQLite::Statement attach(conn, "ATTACH DATABASE ? AS src");
            attach.bind(1, path);
            attach.exec();
        }
        {
            SQLite::Statement presence(conn,
                                       "SELECT COUNT(*) AS found FROM src.sqlite_master "
                                       "WHERE type = 'table' AND name IN ('editions', 'verses')");
            presence.executeStep();
            if (presence.getColumn("found").getInt64() != 2) {
                throw std::runtime_error(NOT_AN_EDITION_DATABASE);
            }
        }
        {
            SQLite::Statement names(conn, "SELECT edition_id, display_name FROM src.editions");
            while (names.executeStep()) {
                const QString id = text_of(names.getColumn("edition_id"));
                reported.append(id + QStringLiteral(" - ") +
                                name_or_id(names.getColumn("display_name"), id));
            }
        }
        conn.exec(COPYING_CACHE);
        struct ReadingCache {
            SQLite::Database& conn;
            ~ReadingCache() { conn.tryExec(READING_CACHE); }
        } reading_cache{conn};
        copy_edition(conn, "src");
    } catch (...) {
        detach();
        throw;
    }
    detach();
    return reported.join(QStringLiteral(", "));
}

void BibleRepo::remove_edition(const QString& edition_id) {
    SQLite::Database& conn = connection();
    const std::string id = utf8(edition_id);
    SQLite::Transaction tx(conn);
    for (const char* sql :
         {"DELETE FROM bookmarks WHERE edition_id = ?",
          "DELETE FROM book_names WHERE edition_id = ?", "DELETE FROM verses WHERE edition_id = ?",
          "DELETE FROM editions WHERE edition_id = ?"}) {
        SQLite::Statement remove(conn, sql);
        remove.bind(1, id);
        remove.exec();
    }
    tx.commit();
}
