// The edition store: the class over the working database; its records are in records.h.
#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "store/dbstamp.h"
#include "store/records.h"

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

// How long a connection to the working database waits for a lock another program holds
// before it gives up with SQLITE_BUSY: a lock is not damage, and is often brief.
inline constexpr int BUSY_TIMEOUT_MS = 5000;

// The edition store: one connection to the working database for the whole run.
// Failures of the engine reach the caller as SQLite::Exception (a std::runtime_error)
// carrying the engine's own message.
class BibleRepo {
public:
    explicit BibleRepo(const QString& path);
    ~BibleRepo();
    BibleRepo(const BibleRepo&) = delete;
    BibleRepo& operator=(const BibleRepo&) = delete;

    void close();

    const QString db_path;

    QList<Edition> editions();
    QList<Book> books(const QString& edition_id);
    int chapter_count(const QString& edition_id, int conical);
    // The numbers of the chapters that hold verses, ascending: as many as there are, whatever
    // the highest number.
    QList<int> chapters(const QString& edition_id, int conical);
    QList<Verse> verses(const QString& edition_id, int conical, int chapter);
    // Verses first..last of one chapter in every edition, in one query (repo_compare.cpp).
    struct EditionRange {
        QString edition_id;
        QString book_name;    // the edition's own name; the common one when it has none
        QList<Verse> verses;  // ascending; empty when the edition lacks them all
    };
    QList<EditionRange> verses_in_every_edition(int conical, int chapter, int first, int last);

    QSet<int> bookmarked_verses(const QString& edition_id, int conical, int chapter);
    bool is_bookmarked(const QString& edition_id, int conical, int chapter, int verse);
    void add_bookmark(const QString& edition_id, int conical, int chapter, int verse);
    void remove_bookmark(const QString& edition_id, int conical, int chapter, int verse);

    std::optional<RandomVerse> random_verse(const QString& edition_id);

    QList<Bookmark> bookmarks_near(const QString& edition_id, int conical, int chapter);
    void remove_bookmark_id(qint64 bookmark_id);

    // Adds every edition of the edition database at source (see repo_import.cpp).
    QString merge_from(const QString& source);
    // The same, with one "{edition_id} - {name}" per added edition, in the source's order.
    QStringList merge_each_from(const QString& source);
    // Removes one edition with its bookmarks, names and verses; fails when there is none.
    void remove_edition(const QString& edition_id);

    // The open connection; for the searches (editionsearch.h), and for benchmarks and tests
    // that inspect the file.
    SQLite::Database& connection();

private:
    // Room for one whole edition (about 6 MB of pages each): a search or a random pick
    // scans every verse of an edition, and with SQLite's default of 2 MB each scan read
    // every page from the file again.
    static constexpr const char* READING_CACHE = "PRAGMA cache_size = -16384";
    // SQLite's default. An import writes a whole edition in one transaction: with the
    // reading cache all of it waits for the commit and goes out in one burst, measured
    // slower than spilling to the file as the copy goes.
    static constexpr const char* COPYING_CACHE = "PRAGMA cache_size = -2000";

    void _ensure_bookmarks_table();
    // The reading queries that every chapter step runs, prepared once: preparing them cost
    // more than running them. The handle resets and unbinds the statement when its use
    // ends, however it ends: a stepped statement holds its read transaction until reset.
    struct ResetStatement {
        void operator()(SQLite::Statement* statement) const noexcept;
    };
    using PreparedStatement = std::unique_ptr<SQLite::Statement, ResetStatement>;
    PreparedStatement _prepared(const char* sql);

    // The book list of each edition asked for, kept while the database stays as the stamp
    // saw it; any change to the file since, from anywhere, drops it.
    struct BooksCache {
        DbStamp stamp;
        QHash<QString, QList<Book>> by_edition;
    };
    BooksCache books_cache;

    std::unique_ptr<SQLite::Database> db;
    // Declared after db, so they are finalised before the connection closes.
    std::unordered_map<const char*, std::unique_ptr<SQLite::Statement>> statements;
};
