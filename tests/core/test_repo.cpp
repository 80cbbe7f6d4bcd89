// The edition store's reading, search, random pick and bookmark operations over real
// SQLite files.

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>
#include <QDateTime>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <random>

#include "fixturedb.h"
#include "search/editionsearch.h"
#include "store/repo.h"

using fixture::BookRow;
using fixture::EditionRow;
using fixture::NameRow;
using fixture::VerseRow;

namespace {

// A verse position as "E 1:3:5", for readable comparisons.
QString position(const QString& edition, int conical, int chapter, int verse) {
    // Each arg() fills the lowest numbered marker still left, so the edition goes in first and the
    // numbers follow in order.
    return QStringLiteral("%1 %2:%3:%4").arg(edition).arg(conical).arg(chapter).arg(verse);
}

// The edition is part of the text because one bookmark list mixes editions. The overload for
// search hits leaves it out, since a search covers one edition.
QStringList positions(const QList<Bookmark>& marks) {
    QStringList out;
    for (const auto& m : marks) {
        out << position(m.edition_id, m.conical, m.chapter, m.verse);
    }
    return out;
}

QStringList positions(const QList<SearchHit>& hits) {
    QStringList out;
    for (const auto& h : hits) {
        out << QStringLiteral("%1:%2:%3").arg(h.conical).arg(h.chapter).arg(h.verse);
    }
    return out;
}

qint64 count_rows(SQLite::Database& db, const std::string& sql) {
    SQLite::Statement q(db, sql);
    q.executeStep();
    return q.getColumn(0).getInt64();
}

// Writes past the store to give a bookmark a known age. Real stamps count whole seconds, so
// bookmarks added in one test would mostly share the same time.
void set_created_at(SQLite::Database& db, qint64 id, qint64 when) {
    SQLite::Statement q(db, "UPDATE bookmarks SET created_at = ? WHERE id = ?");
    q.bind(1, static_cast<int64_t>(when));
    q.bind(2, static_cast<int64_t>(id));
    q.exec();
}

// The four columns are unique together, so at most one row fits. Where none does the result is -1,
// which no id given out by AUTOINCREMENT equals, as those start at 1.
qint64 bookmark_id(SQLite::Database& db, const std::string& edition, int conical, int chapter,
                   int verse) {
    SQLite::Statement q(db,
                        "SELECT id FROM bookmarks WHERE edition_id = ? AND conical = ? AND "
                        "chapter = ? AND verse = ?");
    q.bind(1, edition);
    q.bind(2, conical);
    q.bind(3, chapter);
    q.bind(4, verse);
    if (!q.executeStep()) {
        return -1;
    }
    return q.getColumn(0).getInt64();
}

}  // namespace

// Each test function, and each data row, gets a new directory from init(). The stores are locals
// of the tests, so they are closed before cleanup() deletes the directory beneath them.
class TestRepo : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir;

    // Needs the directory made by init(). A fixture file and a second connection in a test both
    // use this path, so they meet in the same database.
    QString db_path() const { return dir->filePath(QStringLiteral("bible.db")); }

    std::unique_ptr<BibleRepo> open_repo(const std::vector<BookRow>& books,
                                         const std::vector<EditionRow>& editions,
                                         const std::vector<VerseRow>& verses,
                                         const std::vector<NameRow>& names = {}) {
        // The file has to be complete first: the store does not create a missing database, and
        // what it adds on opening should be added to finished fixture data.
        fixture::write_edition_db(db_path(), books, editions, verses, names);
        return std::make_unique<BibleRepo>(db_path());
    }

    // Editions E and F over books 1, 2, 5 and 40, one verse at every position used by the
    // bookmark tests.
    std::unique_ptr<BibleRepo> open_bookmark_repo() {
        std::vector<BookRow> books = {{1, "Gen", "Genesis"},
                                      {2, "Exod", "Exodus"},
                                      {5, "Deut", "Deuteronomy"},
                                      {40, "Matt", "Matthew", "NT"}};
        std::vector<VerseRow> verses;
        // Written out as std::string since the literals alone would make the loop variable a const
        // char pointer.
        for (const std::string ed : {"E", "F"}) {
            for (int conical : {1, 2, 5, 40}) {
                auto block = fixture::chapter_block(ed, conical, 4, 5);
                verses.insert(verses.end(), block.begin(), block.end());
            }
        }
        // F has no name of its own, so its bookmarks show the id in place of a name.
        return open_repo(books, {{"E", "Edition E"}, {"F", std::nullopt}}, verses);
    }

private Q_SLOTS:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        // A QVERIFY that fails in init() makes QTest skip the test function, so no test runs
        // without a directory.
        QVERIFY(dir->isValid());
    }
    void cleanup() { dir.reset(); }

    // --- opening ---

    void open_creates_missing_tables_with_their_keys() {
        auto repo = open_repo(fixture::standard_books(), {{"E", "E"}}, {{"E", 1, 1, 1, "x"}});
        auto& db = repo->connection();
        QVERIFY(db.tableExists("book_names"));
        QVERIFY(db.tableExists("bookmarks"));

        // AUTOINCREMENT: the id of a deleted bookmark is never given again.
        repo->add_bookmark("E", 1, 1, 1);
        repo->add_bookmark("E", 1, 1, 2);
        // This is the highest id in the table. A plain INTEGER PRIMARY KEY would give it again
        // after the removal, since SQLite then takes the largest remaining id plus one. The ids
        // here run 1, 2, and then 3 rather than 2 once more.
        const qint64 last = bookmark_id(db, "E", 1, 1, 2);
        repo->remove_bookmark("E", 1, 1, 2);
        repo->add_bookmark("E", 1, 1, 3);
        QVERIFY(bookmark_id(db, "E", 1, 1, 3) > last);

        // One name per edition and book.
        db.exec("INSERT INTO book_names VALUES ('E', 1, 'Erste')");
        // The pair E and 1 is taken by the row just inserted, so a different name alone does not
        // make a new row.
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception,
                                 db.exec("INSERT INTO book_names VALUES ('E', 1, 'Zweite')"));
        // One bookmark per verse of an edition.
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception,
                                 db.exec("INSERT INTO bookmarks (edition_id, conical, chapter, "
                                         "verse, created_at) VALUES ('E', 1, 1, 1, 0)"));
    }

    void open_keeps_existing_tables_and_rows() {
        fixture::write_edition_db(db_path(), fixture::standard_books(), {{"E", "E"}},
                                  {{"E", 1, 1, 1, "x"}}, {{"E", 1, "Erste"}});
        {
            // The connection lives in its own block and is closed before the store opens the file.
            // The table is made by hand here, so the store finds it already there.
            SQLite::Database db(db_path().toStdString(), SQLite::OPEN_READWRITE);
            db.exec(
                "CREATE TABLE bookmarks (id INTEGER PRIMARY KEY AUTOINCREMENT, edition_id TEXT "
                "NOT NULL, conical INTEGER NOT NULL, chapter INTEGER NOT NULL, verse INTEGER NOT "
                "NULL, created_at INTEGER NOT NULL, UNIQUE (edition_id, conical, chapter, verse))");
            // The id 7 and the time 12345 are values the store would not give by itself, so a
            // table that was rebuilt or stamped anew would show.
            db.exec("INSERT INTO bookmarks VALUES (7, 'E', 1, 1, 1, 12345)");
        }
        BibleRepo repo(db_path());
        // value(0) gives a default book for an empty list, so a missing name shows up as a failed
        // comparison and not as an access out of range.
        QCOMPARE(repo.books("E").value(0).long_name, QStringLiteral("Erste"));
        const auto marks = repo.bookmarks_near("E", 1, 1);
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks[0].id, 7);
        QCOMPARE(marks[0].created_at, 12345);
    }

    void open_hardens_the_connection() {
        auto repo = open_repo(fixture::standard_books(), {{"E", "E"}}, {});
        auto& db = repo->connection();
        QCOMPARE(count_rows(db, "PRAGMA trusted_schema"), 0);
        // Passing -1 as the new value leaves the setting alone and writes the current one to the
        // pointer. Starting from -1 keeps an unwritten result from passing for 1.
        int defensive = -1;
        QCOMPARE(sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive),
                 SQLITE_OK);
        QCOMPARE(defensive, 1);
    }

    void open_of_a_missing_file_fails_without_creating_it() {
        // The braces matter: with parentheses the statement could be read as declaring a function
        // called db_path.
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, BibleRepo{db_path()});
        // SQLite creates a missing file when opened with its create flag, so the exception alone
        // would not show that nothing was left on the disk.
        QVERIFY(!QFileInfo::exists(db_path()));
    }

    void closed_store_refuses_use() {
        auto repo = open_repo(fixture::standard_books(), {{"E", "E"}}, {});
        repo->close();
        // The error is a logic_error and not an SQLite exception, because the fault lies with the
        // caller and the engine is not asked.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, repo->editions());
    }

    void reads_fail_with_the_engine_message_without_verses_table() {
        auto repo = open_repo(fixture::standard_books(), {{"E", "E"}}, {});
        // A list read before the table went must not be handed out after.
        QVERIFY(repo->books("E").isEmpty());
        repo->connection().exec("DROP TABLE verses");
        try {
            repo->books("E");
            // QFAIL returns from the function, so a read that succeeds ends the test here. The
            // catch below sees engine errors and no other kind.
            QFAIL("no failure");
        } catch (const SQLite::Exception& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains("no such table: verses"), e.what());
        }
    }

    // --- editions, books, chapters, verses ---

    void editions_in_byte_order_with_id_for_missing_name() {
        auto repo = open_repo(fixture::standard_books(),
                              {{"b", "Bee", "de"}, {"a", std::nullopt, "es"}, {"B", "Big", "en"}},
                              {{"a", 1, 1, 1, "x"}});
        const auto eds = repo->editions();
        QCOMPARE(eds.size(), 3);
        // In byte order B is 0x42, a is 0x61 and b is 0x62, so the capital comes first. Sorting
        // without regard to case would put a at the front.
        QCOMPARE(eds[0].id, QStringLiteral("B"));
        QCOMPARE(eds[1].id, QStringLiteral("a"));
        QCOMPARE(eds[2].id, QStringLiteral("b"));
        QCOMPARE(eds[1].display_name, QStringLiteral("a"));
        QCOMPARE(eds[0].display_name, QStringLiteral("Big"));
        QCOMPARE(eds[2].language, QStringLiteral("de"));
        // Listed although it has no verse; its book list is empty.
        QVERIFY(repo->books("b").isEmpty());
        QVERIFY(repo->books("unknown").isEmpty());
    }

    // The verses decide which books an edition has, and the book table adds their data. E is given
    // John before Genesis and has no Exodus, so its list must be 1, 43. Its own name for Genesis
    // replaces the long name and leaves the rest of the entry as it was.
    void books_only_with_verses_and_own_names() {
        auto repo = open_repo(
            fixture::standard_books(), {{"E", "E"}, {"F", "F"}},
            {{"E", 43, 1, 1, "j"}, {"E", 1, 1, 1, "g"}, {"F", 1, 1, 1, "g"}, {"F", 2, 1, 1, "e"}},
            {{"E", 1, "Bereshit"}});
        const auto e = repo->books("E");
        QCOMPARE(e.size(), 2);
        QCOMPARE(e[0].conical, 1);
        QCOMPARE(e[0].long_name, QStringLiteral("Bereshit"));
        QCOMPARE(e[0].osis, QStringLiteral("Gen"));
        QCOMPARE(e[0].testament, QStringLiteral("OT"));
        QCOMPARE(e[1].conical, 43);
        QCOMPARE(e[1].testament, QStringLiteral("NT"));

        const auto f = repo->books("F");
        QCOMPARE(f.size(), 2);
        // F has no name of its own for book 1, so E's "Bereshit" must not appear here.
        QCOMPARE(f[0].long_name, QStringLiteral("Genesis"));
        QCOMPARE(f[1].conical, 2);  // Exodus: missing in E, listed in F
    }

    // The book list is kept between calls; every kind of change to the file must show in the
    // next call all the same.
    void book_list_follows_every_change_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("first_name");  // of E's first book after the change
        QTest::addColumn<int>("count");
        QTest::newRow("own name added by another connection") << "other names"
                                                              << "Bereshit" << 2;
        // Leviticus is added behind the two books, so the first name stays Genesis and the count
        // alone tells that the list was read anew.
        QTest::newRow("verses added by another connection") << "other verses"
                                                            << "Genesis" << 3;
        QTest::newRow("own name added through the store") << "own names"
                                                          << "Bereshit" << 2;
        QTest::newRow("book dropped through the store") << "own delete"
                                                        << "Exodus" << 1;
        QTest::newRow("edition replaced through the store") << "merge"
                                                            << "Im Anfang" << 1;
        // Expects the state before the transaction: both books and the common name.
        QTest::newRow("change rolled back") << "rollback"
                                            << "Genesis" << 2;
    }
    void book_list_follows_every_change() {
        QFETCH(QString, change);
        QFETCH(QString, first_name);
        QFETCH(int, count);
        auto repo = open_repo(fixture::standard_books(), {{"E", "E"}},
                              {{"E", 1, 1, 1, "g"}, {"E", 2, 1, 1, "e"}});
        // The first call fills the kept list and the second may be answered from it. Without them
        // the change below would come before the first read and prove nothing.
        QCOMPARE(repo->books("E").size(), 2);
        QCOMPARE(repo->books("E").value(0).long_name, QStringLiteral("Genesis"));
        auto& own = repo->connection();
        if (change == "other names" || change == "other verses") {
            // Changes made by another connection do not show in SQLite's change counts for this
            // one, so the store has to notice them in some other way. The connection closes at the
            // end of the block, with its insert committed.
            SQLite::Database other(db_path().toStdString(), SQLite::OPEN_READWRITE);
            other.exec(change == "other names"
                           ? "INSERT INTO book_names VALUES ('E', 1, 'Bereshit')"
                           : "INSERT INTO verses VALUES ('E', 3, 1, 1, 'l')");
        } else if (change == "own names") {
            // The reverse case: SQLite's data_version does not move for commits made on the same
            // connection, so that value alone would miss this insert.
            own.exec("INSERT INTO book_names VALUES ('E', 1, 'Bereshit')");
        } else if (change == "own delete") {
            // Genesis loses its verses but keeps its row in the book table. It must leave the list
            // all the same, which moves Exodus to the front.
            own.exec("DELETE FROM verses WHERE conical = 1");
        } else if (change == "merge") {
            const QString source = dir->filePath(QStringLiteral("source.db"));
            fixture::write_edition_db(source, fixture::standard_books(), {{"E", "E"}},
                                      {{"E", 1, 1, 1, "x"}}, {{"E", 1, "Im Anfang"}});
            // E keeps its edition row but has no verses when the merge starts. What the list shows
            // afterwards, one book named "Im Anfang", therefore comes from the source.
            own.exec("DELETE FROM verses WHERE edition_id = 'E'");
            repo->merge_from(source);
        } else if (change == "rollback") {
            // The transaction is not committed, so its destructor rolls it back at the end of this
            // branch, before the last read.
            SQLite::Transaction tx(own);
            own.exec("INSERT INTO book_names VALUES ('E', 1, 'Bereshit')");
            // Read inside the transaction, then rolled back: that list must not be kept.
            QCOMPARE(repo->books("E").value(0).long_name, QStringLiteral("Bereshit"));
        }
        // The same call for all six changes. A list kept from before would give Genesis and 2,
        // which differs from the expected row in the name, the count or both, except after the
        // rollback, where the list read inside the transaction would give itself away by
        // "Bereshit".
        const auto books = repo->books("E");
        QCOMPARE(books.size(), count);
        QCOMPARE(books.value(0).long_name, first_name);
    }

    // A read leaves no statement open: another connection can write at once, and an
    // attached file can be detached.
    void reads_hold_no_lock() {
        auto repo = open_repo(fixture::standard_books(), {{"E", "E"}},
                              {{"E", 1, 1, 1, "g"}, {"E", 1, 2, 1, "g"}});
        // Several kinds of read run first, since each could leave a statement waiting on its last
        // row. A verse that is not bookmarked and an empty set are among them, so reads without a
        // result are covered too.
        QCOMPARE(repo->chapter_count("E", 1), 2);
        QCOMPARE(repo->verses("E", 1, 1).size(), 1);
        QVERIFY(!repo->is_bookmarked("E", 1, 1, 1));
        QVERIFY(repo->bookmarked_verses("E", 1, 1).isEmpty());
        QCOMPARE(repo->books("E").size(), 1);
        SQLite::Database other(db_path().toStdString(), SQLite::OPEN_READWRITE);
        // With no waiting time a lock that is still held makes the insert fail at once, instead of
        // hiding behind a retry.
        other.exec("PRAGMA busy_timeout = 0");
        other.exec("INSERT INTO verses VALUES ('E', 1, 3, 1, 'g')");
        // The new chapter is seen straight away, so the reading connection is not held on an old
        // snapshot either.
        QCOMPARE(repo->chapter_count("E", 1), 3);
        // Closing after so many reads must also take away whatever they keep for reuse; the next
        // call has to fail and not run on a closed connection.
        repo->close();
        QVERIFY_THROWS_EXCEPTION(std::logic_error, repo->chapter_count("E", 1));
    }

    void chapter_count_is_highest_chapter() {
        auto repo = open_repo(fixture::standard_books(), {{"E", "E"}},
                              {{"E", 1, 1, 1, "a"}, {"E", 1, 2, 1, "b"}, {"E", 1, 5, 1, "c"}});
        // Three chapters are stored, 1, 2 and 5, and the answer is 5. Chapters 3 and 4 count
        // although they have no verse.
        QCOMPARE(repo->chapter_count("E", 1), 5);
        // A book without verses and an unknown edition both give 0 rather than an error.
        QCOMPARE(repo->chapter_count("E", 2), 0);
        QCOMPARE(repo->chapter_count("X", 1), 0);
    }

    void verses_in_order_with_null_as_empty() {
        auto repo = open_repo(
            fixture::standard_books(), {{"E", "E"}},
            {{"E", 1, 1, 3, "three"}, {"E", 1, 1, 1, "één"}, {"E", 1, 1, 2, std::nullopt}});
        const auto vs = repo->verses("E", 1, 1);
        QCOMPARE(vs.size(), 3);
        QCOMPARE(vs[0].num, 1);
        QCOMPARE(vs[0].text, QStringLiteral("één"));
        QCOMPARE(vs[1].num, 2);
        // A verse without text keeps its place and number, so the numbering has no gap for a
        // reader.
        QVERIFY(vs[1].text.isEmpty());
        QCOMPARE(vs[2].num, 3);
        QVERIFY(repo->verses("E", 1, 2).isEmpty());
    }

    // --- per-verse bookmarks ---

    void bookmarks_per_verse() {
        auto repo = open_repo(fixture::standard_books(), {{"E", "E"}}, {});
        auto& db = repo->connection();
        repo->add_bookmark("E", 1, 1, 2);
        repo->add_bookmark("E", 1, 1, 5);
        repo->add_bookmark("E", 1, 2, 7);
        // The fixture holds no edition F and not a single verse. Adding a bookmark asks for
        // neither; the list in bookmarks_near is where rows without an edition fall out.
        repo->add_bookmark("F", 1, 1, 9);
        // Verse 7 belongs to another chapter and verse 9 to another edition, so neither may
        // appear.
        QCOMPARE(repo->bookmarked_verses("E", 1, 1), (QSet<int>{2, 5}));
        QVERIFY(repo->is_bookmarked("E", 1, 2, 7));
        // The chapter and the book each differ from the stored 1:2:7 in one of these two lines,
        // which shows that both take part in the lookup.
        QVERIFY(!repo->is_bookmarked("E", 1, 1, 7));
        QVERIFY(!repo->is_bookmarked("E", 2, 2, 7));

        // created_at is the engine's current Unix time.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Chapter 1 with verse 2 picks a single row out of the four, so the first row is the
        // wanted one.
        const qint64 stamped =
            count_rows(db, "SELECT created_at FROM bookmarks WHERE verse = 2 AND chapter = 1");
        // Two minutes of leeway allow for a slow machine while still telling seconds from
        // milliseconds.
        QVERIFY(qAbs(stamped - now) < 120);
        // SQLite stores a value in whatever type it arrives if it cannot convert it, so the type
        // is checked as well as the size.
        QCOMPARE(count_rows(db, "SELECT typeof(created_at) = 'integer' FROM bookmarks LIMIT 1"), 1);

        // Adding again keeps the row and its first time.
        const qint64 id = bookmark_id(db, "E", 1, 1, 2);
        // An old time makes a rewrite visible: if the second add replaced the row, the time would
        // jump from 1000 to the present, and the id would change.
        set_created_at(db, id, 1000);
        repo->add_bookmark("E", 1, 1, 2);
        QCOMPARE(count_rows(db, "SELECT COUNT(*) FROM bookmarks"), 4);
        QCOMPARE(bookmark_id(db, "E", 1, 1, 2), id);
        QCOMPARE(
            count_rows(db, "SELECT created_at FROM bookmarks WHERE id = " + std::to_string(id)),
            1000);

        repo->remove_bookmark("E", 1, 1, 2);
        QCOMPARE(repo->bookmarked_verses("E", 1, 1), (QSet<int>{5}));
        repo->remove_bookmark("E", 1, 1, 2);  // gone already: no failure
        repo->remove_bookmark("Z", 9, 9, 9);
        QCOMPARE(count_rows(db, "SELECT COUNT(*) FROM bookmarks"), 3);
    }

    void failed_bookmark_write_reports_engine_message() {
        auto repo = open_repo(fixture::standard_books(), {{"E", "E"}}, {});
        // The trigger makes the insert fail inside the engine, a failure that no check of the
        // arguments could foresee. The message must arrive without additions.
        repo->connection().exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON bookmarks BEGIN SELECT RAISE(ABORT, "
            "'refused'); END");
        try {
            repo->add_bookmark("E", 1, 1, 1);
            QFAIL("no failure");
        } catch (const SQLite::Exception& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("refused"));
        }
        QCOMPARE(count_rows(repo->connection(), "SELECT COUNT(*) FROM bookmarks"), 0);
        // No transaction stays open after the failure.
        QVERIFY(sqlite3_get_autocommit(repo->connection().getHandle()) != 0);
    }

    // --- search ---

    void search_matches_literally_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("percent") << "0%" << QStringList{"1:1:1"};
        // As a LIKE wildcard this would match any verse with text. Taken literally it finds the
        // two that contain the sign.
        QTest::newRow("percent alone") << "%" << QStringList{"1:1:1", "1:1:7"};
        // "axb" at 1:1:4 is the trap: an underscore taken as a wildcard would match it as well.
        QTest::newRow("underscore") << "a_b" << QStringList{"1:1:3"};
        QTest::newRow("underscore alone") << "_" << QStringList{"1:1:3"};
        QTest::newRow("backslash") << "k\\s" << QStringList{"1:1:5"};
        // Both characters are special if backslash is the escape sign, so each needs its own
        // escape to find "50\\% off".
        QTest::newRow("backslash then percent") << "\\%" << QStringList{"1:1:7"};
        QTest::newRow("single quote") << "it's" << QStringList{"1:1:8"};
        QTest::newRow("double quote") << "\"quoted\"" << QStringList{"1:1:8"};
        // The quotation marks belong to the search text. Put into the SQL as they are they would
        // end the string and make the condition true for other rows.
        QTest::newRow("sql fragment") << "' OR '1'='1" << QStringList{"1:1:9"};
        QTest::newRow("sql fragment unmatched") << "'; DROP TABLE verses; --" << QStringList{};
        QTest::newRow("ascii case folding") << "GOD SAID" << QStringList{"1:2:1", "1:2:2"};
        // Case is folded for the letters A to Z alone, so é and É lead to different verses.
        QTest::newRow("non-ascii case kept") << "élan" << QStringList{"1:2:3"};
        QTest::newRow("non-ascii upper") << "Élan" << QStringList{"1:2:4"};
        // The blank in front keeps out "lightning" at 1:2:5, where the word stands at the start of
        // the verse.
        QTest::newRow("leading space") << " light" << QStringList{"1:2:2"};
        // In 1:2:2 the word ends the verse, so there is no blank after it. A trimmed query would
        // find that verse and "lightning" too.
        QTest::newRow("trailing space kept") << "light " << QStringList{};
        QTest::newRow("no wildcard") << "100 sure" << QStringList{"1:1:2"};
    }

    void search_matches_literally() {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        auto repo = open_repo(fixture::standard_books(), {{"E", "E"}, {"F", "F"}},
                              {{"E", 1, 1, 1, "100% sure"},
                               {"E", 1, 1, 2, "100 sure"},
                               {"E", 1, 1, 3, "a_b"},
                               {"E", 1, 1, 4, "axb"},
                               {"E", 1, 1, 5, "back\\slash"},
                               {"E", 1, 1, 6, "backslash"},
                               {"E", 1, 1, 7, "50\\% off"},
                               {"E", 1, 1, 8, "it's \"quoted\""},
                               {"E", 1, 1, 9, "x' OR '1'='1"},
                               {"E", 1, 1, 10, std::nullopt},
                               {"E", 1, 2, 1, "And god said"},
                               {"E", 1, 2, 2, "God said let there be light"},
                               {"E", 1, 2, 3, "with élan"},
                               {"E", 1, 2, 4, "with Élan"},
                               {"E", 1, 2, 5, "lightning"},
                               {"F", 1, 1, 1, "100% sure"}});
        // F holds the same text as E 1:1:1, and 1:1:10 has no text at all; neither may turn up in
        // a result.
        QCOMPARE(positions(EditionSearch(*repo).search("E", query)), expected);
        // Fifteen verses of E and one of F. The count shows that no fragment of SQL in the queries
        // was carried out.
        QCOMPARE(count_rows(repo->connection(), "SELECT COUNT(*) FROM verses"), 16);
    }

    void search_without_query_does_not_touch_database_data() {
        QTest::addColumn<QString>("query");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces") << QStringLiteral("   ");
        QTest::newRow("tabs and newline") << QStringLiteral("\t\n ");
        // The ideographic, no-break and em spaces lie outside ASCII, so a test for plain blanks
        // and tabs would take this query for a word.
        QTest::newRow("unicode spaces") << QStringLiteral("\u3000\u00a0\u2003");
    }

    void search_without_query_does_not_touch_database() {
        QFETCH(QString, query);
        // The verse is a single blank, which a search for blanks taken literally would find.
        auto repo = open_repo(fixture::standard_books(), {{"E", "E"}}, {{"E", 1, 1, 1, " "}});
        // Without the table any query would fail: an empty result proves none ran.
        repo->connection().exec("DROP TABLE verses");
        QVERIFY(EditionSearch(*repo).search("E", query).isEmpty());
        // The counterpart that gives the empty result its meaning: a real query does reach the
        // missing table and fails.
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, EditionSearch(*repo).search("E", "x"));
    }

    void search_names_and_joins() {
        auto repo = open_repo(fixture::standard_books(), {{"E", "E"}},
                              {{"E", 2, 1, 1, "word two"},
                               {"E", 1, 1, 1, "word one"},
                               {"E", 99, 1, 1, "word in unknown book"}},
                              {{"E", 2, "Shemot"}});
        const auto hits = EditionSearch(*repo).search("E", "word");
        // Exodus was written first, so the order comes from the book numbers and not from the
        // rows.
        QCOMPARE(positions(hits), (QStringList{"1:1:1", "2:1:1"}));
        QCOMPARE(hits[0].book_name, QStringLiteral("Genesis"));
        QCOMPARE(hits[1].book_name, QStringLiteral("Shemot"));
        QCOMPARE(hits[1].text, QStringLiteral("word two"));
        QVERIFY(EditionSearch(*repo).search("F", "word").isEmpty());
    }

    void search_limit() {
        // 150 matches spread over books, chapters and verses, written in shuffled order.
        std::vector<VerseRow> verses;
        // Three books of ten chapters with five verses each give 150 verses, 50 to a book.
        for (int conical : {1, 2, 40}) {
            for (int c = 1; c <= 10; ++c) {
                for (int v = 1; v <= 5; ++v) {
                    verses.push_back({"E", conical, c, v, "match"});
                }
            }
        }
        // The fixed seed makes a failure repeatable. The shuffle itself keeps the insert order
        // from passing for a sorted result.
        std::mt19937 shuffle_rng(7);
        std::shuffle(verses.begin(), verses.end(), shuffle_rng);
        auto repo = open_repo(fixture::standard_books(), {{"E", "E"}}, verses);

        QStringList first_100;
        for (int conical : {1, 2, 40}) {
            for (int c = 1; c <= 10; ++c) {
                for (int v = 1; v <= 5; ++v) {
                    first_100 << QStringLiteral("%1:%2:%3").arg(conical).arg(c).arg(v);
                }
            }
        }
        // The first hundred are books 1 and 2 in full and nothing of book 40, so cutting before
        // sorting would show at once.
        first_100 = first_100.mid(0, 100);
        QCOMPARE(positions(EditionSearch(*repo).search("E", "match")), first_100);
        QCOMPARE(EditionSearch(*repo).search("E", "match", 3).size(), 3);
        // Zero and negative limits give nothing. Handed on to SQLite as it is, LIMIT -1 would mean
        // no limit and return the 150 verses.
        QVERIFY(EditionSearch(*repo).search("E", "match", 0).isEmpty());
        QVERIFY(EditionSearch(*repo).search("E", "match", -1).isEmpty());
        QCOMPARE(EditionSearch(*repo).search("E", "match", 1000).size(), 150);
    }

    // --- random pick ---

    void random_verse_fields_and_fallbacks() {
        auto repo = open_repo(fixture::standard_books(), {{"E", std::nullopt}, {"N", "No verses"}},
                              {{"E", 2, 3, 4, std::nullopt},
                               {"E", 99, 1, 1, "unknown book"},
                               {"X", 1, 1, 1, "no edition row"}},
                              {{"E", 2, "Shemot"}});
        // One verse qualifies, so each draw must give it. If the verse of unknown book 99 were
        // drawn half the time, 20 draws would miss it about once in a million runs.
        for (int i = 0; i < 20; ++i) {
            const auto pick = repo->random_verse("E");
            QVERIFY(pick.has_value());
            QCOMPARE(pick->edition_id, QStringLiteral("E"));
            // The edition has no name, so the id takes its place, as in the list of editions.
            QCOMPARE(pick->edition_name, QStringLiteral("E"));
            QCOMPARE(pick->conical, 2);
            QCOMPARE(pick->book_name, QStringLiteral("Shemot"));
            QCOMPARE(pick->chapter, 3);
            QCOMPARE(pick->verse, 4);
            QVERIFY(pick->text.isEmpty());
        }
        // Three ways to have nothing to pick: an edition without verses, verses without an edition
        // row, and an id found nowhere. None is an error.
        QVERIFY(!repo->random_verse("N").has_value());
        QVERIFY(!repo->random_verse("X").has_value());
        QVERIFY(!repo->random_verse("missing").has_value());
        QVERIFY(EditionSearch(*repo).search("N", "x").isEmpty());
    }

    void random_verse_reaches_every_candidate() {
        auto repo = open_repo(fixture::standard_books(), {{"E", "Named"}},
                              {{"E", 1, 1, 1, "a"}, {"E", 40, 2, 2, "b"}});
        QSet<QString> seen;
        // Stops as soon as both verses have come up, usually after a few draws. With even odds,
        // 200 draws showing just one of them is practically impossible.
        for (int i = 0; i < 200 && seen.size() < 2; ++i) {
            const auto pick = repo->random_verse("E");
            QVERIFY(pick.has_value());
            QCOMPARE(pick->edition_name, QStringLiteral("Named"));
            seen.insert(pick->text);
        }
        QCOMPARE(seen, (QSet<QString>{"a", "b"}));
    }

    // --- bookmark list ---

    void bookmarks_near_worked_order() {
        auto repo = open_bookmark_repo();
        // Added in exactly the reverse of the expected order, so a list returned as inserted would
        // fail.
        repo->add_bookmark("F", 1, 3, 1);
        repo->add_bookmark("E", 5, 1, 1);
        repo->add_bookmark("E", 2, 3, 1);
        repo->add_bookmark("E", 1, 4, 1);
        repo->add_bookmark("E", 1, 3, 5);
        // The reference is E 1:3. Its own edition comes first and, within it, its own book: 1:4:1
        // precedes 2:3:1 although the latter has the same chapter number. F 1:3:1 matches book and
        // chapter, yet stays behind the farthest bookmark of E.
        QCOMPARE(positions(repo->bookmarks_near("E", 1, 3)),
                 (QStringList{"E 1:3:5", "E 1:4:1", "E 2:3:1", "E 5:1:1", "F 1:3:1"}));
    }

    void bookmarks_near_chapter_number_ignores_book() {
        auto repo = open_bookmark_repo();
        repo->add_bookmark("E", 2, 1, 1);
        repo->add_bookmark("E", 40, 3, 1);
        // Matthew 3 shares the chapter number with the reference 1:3 and so precedes Exodus 1,
        // even though Exodus is one book away and Matthew 39.
        QCOMPARE(positions(repo->bookmarks_near("E", 1, 3)), (QStringList{"E 40:3:1", "E 2:1:1"}));
    }

    void bookmarks_near_nearer_then_verse_then_newer() {
        auto repo = open_bookmark_repo();
        auto& db = repo->connection();
        // Same chapter of the reference: verse order whatever the age.
        repo->add_bookmark("E", 1, 3, 4);
        repo->add_bookmark("E", 1, 3, 2);
        // Verse 2 is made the older one, so sorting by newest first would put verse 4 ahead and
        // fail.
        set_created_at(db, bookmark_id(db, "E", 1, 3, 2), 10);
        set_created_at(db, bookmark_id(db, "E", 1, 3, 4), 20);
        // Other books, other chapters: nearer book, then nearer chapter number.
        repo->add_bookmark("E", 40, 1, 1);
        // Book 5 is nearer to 1 than book 40 is. Within it chapter 2 is one away from 3 and
        // chapter 1 is two away, which gives 5:2:1, 5:1:1, 40:1:1.
        repo->add_bookmark("E", 5, 1, 1);
        repo->add_bookmark("E", 5, 2, 1);
        // Same position in two other editions: newer first.
        repo->add_bookmark("F", 2, 2, 2);
        repo->add_bookmark("E", 2, 2, 2);
        // The fixture has no G, and bookmarks whose edition has no row are dropped from the list.
        db.exec("INSERT INTO editions VALUES ('G', 'Gee', 'de', NULL, NULL)");
        repo->add_bookmark("G", 2, 2, 2);
        // F was added before G and also precedes it by name. With the times 100 and 200, G can
        // come first by age alone.
        set_created_at(db, bookmark_id(db, "F", 2, 2, 2), 100);
        set_created_at(db, bookmark_id(db, "G", 2, 2, 2), 200);

        // E 2:2:2 leads the bookmarks outside the reference's book and stays with its edition,
        // apart from the other two at the same position.
        QCOMPARE(positions(repo->bookmarks_near("E", 1, 3)),
                 (QStringList{"E 1:3:2", "E 1:3:4", "E 2:2:2", "E 5:2:1", "E 5:1:1", "E 40:1:1",
                              "G 2:2:2", "F 2:2:2"}));
    }

    void bookmarks_near_is_stable_for_equal_keys() {
        // Many ties so that an unstable sort would reorder them; the ties sit in editions
        // other than the reference, interleaved with bookmarks that sort before them.
        auto repo = open_bookmark_repo();
        auto& db = repo->connection();
        QStringList tied;
        for (int i = 0; i < 40; ++i) {
            // The ids run from T100 down to T61, so a sort that fell back on the edition id would
            // give another order than the insertion.
            const std::string ed = "T" + std::to_string(100 - i);  // ids against insert order
            SQLite::Statement ins(db, "INSERT INTO editions VALUES (?, ?, 'en', NULL, NULL)");
            ins.bind(1, ed);
            ins.bind(2, ed);
            ins.exec();
            repo->add_bookmark(QString::fromStdString(ed), 2, 2, 2);
            tied << position(QString::fromStdString(ed), 2, 2, 2);
            // Takes turns with the tied rows, giving verses 1 to 40 in the reference's own
            // chapter. The sort thus has to move rows past one another and cannot leave the ties
            // untouched.
            repo->add_bookmark("E", 1, 1, i + 1);
        }
        // The age is the last thing the order looks at. Making it equal leaves the tied bookmarks
        // with nothing to tell them apart.
        db.exec("UPDATE bookmarks SET created_at = 500");
        const auto marks = repo->bookmarks_near("E", 1, 1);
        QCOMPARE(marks.size(), 80);
        // The database returns the bookmarks in the order they were added.
        QCOMPARE(positions(marks).mid(40), tied);
    }

    void bookmarks_near_completes_and_filters() {
        auto repo = open_bookmark_repo();
        auto& db = repo->connection();
        // Gives F its own name for Exodus while E keeps the common one; the same position is
        // bookmarked in both to show the difference.
        db.exec("INSERT INTO book_names VALUES ('F', 2, 'Shemot')");
        repo->add_bookmark("E", 1, 9, 9);   // no such verse: empty text
        repo->add_bookmark("F", 2, 1, 1);   // own book name, null display name
        repo->add_bookmark("Z", 1, 1, 1);   // edition without row: dropped
        repo->add_bookmark("E", 77, 1, 1);  // book without row: dropped
        // Sets the text to null for F alone. E's verse at the same position keeps the text that
        // the fixture gave it, which is compared below.
        db.exec("UPDATE verses SET verse_text = NULL WHERE edition_id = 'F' AND conical = 2");
        repo->add_bookmark("E", 2, 1, 1);

        const auto marks = repo->bookmarks_near("E", 1, 1);
        // Five bookmarks were added and three remain. A missing verse merely empties the text,
        // whereas a missing edition or book removes the entry.
        QCOMPARE(positions(marks), (QStringList{"E 1:9:9", "E 2:1:1", "F 2:1:1"}));
        QVERIFY(marks[0].text.isEmpty());
        QCOMPARE(marks[0].edition_name, QStringLiteral("Edition E"));
        QCOMPARE(marks[0].book_name, QStringLiteral("Genesis"));
        QCOMPARE(marks[1].text, QStringLiteral("E 2 1:1"));
        QCOMPARE(marks[1].book_name, QStringLiteral("Exodus"));
        QCOMPARE(marks[2].edition_name, QStringLiteral("F"));
        QCOMPARE(marks[2].book_name, QStringLiteral("Shemot"));
        QVERIFY(marks[2].text.isEmpty());
        // The id has to be that of the bookmark row, because removal by id from the list depends
        // on it.
        QCOMPARE(marks[2].id, bookmark_id(db, "F", 2, 1, 1));
        QVERIFY(marks[2].created_at > 0);
    }

    void bookmarks_near_empty_and_removal_by_id() {
        auto repo = open_bookmark_repo();
        QVERIFY(repo->bookmarks_near("E", 1, 1).isEmpty());
        repo->add_bookmark("E", 1, 1, 1);
        repo->add_bookmark("F", 1, 1, 1);
        // The id is read from the table because the test has no other source for it here:
        // add_bookmark's result is not used.
        const qint64 id = bookmark_id(repo->connection(), "E", 1, 1, 1);
        repo->remove_bookmark_id(id + 1000);  // no such id: nothing changes
        QCOMPARE(repo->bookmarks_near("E", 1, 1).size(), 2);
        repo->remove_bookmark_id(id);
        // The bookmark of F at the same position stays, so the removal went by the id and not by
        // the place.
        QCOMPARE(positions(repo->bookmarks_near("E", 1, 1)), (QStringList{"F 1:1:1"}));
    }
};

// The tests need files and SQLite but no window, so an application object without a display is
// enough.
QTEST_GUILESS_MAIN(TestRepo)
#include "test_repo.moc"
