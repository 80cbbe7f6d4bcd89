// Edition files made to harm the reader: each is refused with a message, or imported
// without harm, and the working database stays whole.

#include <SQLiteCpp/SQLiteCpp.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "fixturedb.h"
#include "store/editioncopy.h"
#include "store/importcheck.h"
#include "store/importfile.h"
#include "store/repo.h"
#include "testutil.h"

namespace {

using fixture::snapshot;

// Only the first row is read, which is enough: SQLite answers with the single row "ok" when the
// database is sound, and otherwise with rows that describe the damage.
QString integrity(SQLite::Database& db) {
    SQLite::Statement q(db, "PRAGMA integrity_check");
    q.executeStep();
    return QString::fromStdString(q.getColumn(0).getString());
}

// The connection lives only for this call, so the changes are committed and the file is closed
// before an import looks at it. Several statements separated by semicolons run in turn, and the
// first that fails throws.
void run_sql(const QString& file, const std::string& sql) {
    SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(sql);
}

}  // namespace

// Each test imports a small edition file into a working database of its own. Refusals are judged
// by comparing snapshots of the store from before and after, so a partial write is noticed as well
// as a wrong message.
class TestImportCheck : public QObject {
    Q_OBJECT

private:
    // Declared before repo so that it is destroyed after it: the folder must outlast the
    // connection to the database inside it.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<BibleRepo> repo;

    QString path(const QString& name) const { return dir->filePath(name); }

    // A good source: edition N, Genesis 1:1-2 and Exodus 1:1.
    QString write_source(const QString& name = QStringLiteral("source.db")) {
        const QString file = path(name);
        // The data rows below lean on these contents: only one verse has number 2, so an update
        // with "WHERE verse = 2" touches exactly N 1 1:2, and book 2 holds nothing but 1:1.
        fixture::write_edition_db(
            file, {{1, "Gen", "Genesis"}, {2, "Exod", "Exodus"}}, {{"N", "New"}},
            {{"N", 1, 1, 1, "N 1 1:1"}, {"N", 1, 1, 2, "N 1 1:2"}, {"N", 2, 1, 1, "N 2 1:1"}},
            {{"N", 1, "Bereshit"}});
        return file;
    }

    // Expects a store that holds just the two editions from init, and a file whose import throws.
    // The message is compared whole, so a refusal for another reason also fails the test.
    void expect_refused(const QString& file, const QString& message) {
        auto& db = repo->connection();
        const QStringList before = snapshot(db);
        try {
            repo->merge_from(file);
            // Reached only if the merge returned. QFAIL records the failure and leaves this
            // helper, not the test that called it.
            QFAIL("no failure");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
        QCOMPARE(snapshot(db), before);
        QCOMPARE(integrity(db), QStringLiteral("ok"));
        // Nonzero means that no transaction is open. One left behind by a failed merge would
        // swallow later writes until somebody committed it, though the snapshot on this same
        // connection would look right.
        QVERIFY(sqlite3_get_autocommit(db.getHandle()) != 0);
        QCOMPARE(repo->editions().size(), 2);
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // what an earlier one imported.
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        auto verses = fixture::chapter_block("W", 1, 2, 3);
        auto k = fixture::chapter_block("K", 1, 1, 2);
        verses.insert(verses.end(), k.begin(), k.end());
        fixture::write_edition_db(path("bible.db"), {{1, "Gen", "Genesis"}, {2, "Exod", "Exodus"}},
                                  {{"W", "Working"}, {"K", "Kept"}}, verses,
                                  {{"W", 1, "Bereshit"}});
        // The file must be complete before the repository opens it, since the fixture writes it
        // through a path of its own.
        repo = std::make_unique<BibleRepo>(path("bible.db"));
        // Gives the working database something of the reader's own beside the editions.
        repo->add_bookmark("W", 1, 1, 1);
    }
    // The repository goes first, so that its connection is closed before the folder with the
    // database is deleted.
    void cleanup() {
        repo.reset();
        dir.reset();
    }

    // Each row's SQL turns a fresh good source into a hostile one, and the message is the refusal
    // expected for it. Most rows break one rule only and keep clear of the others, so that the
    // message shows which check fired.
    void hostile_files_are_refused_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        const QString not_table = QStringLiteral("The file's %1 is not a table.");
        const QString columns =
            QStringLiteral("The file's %1 table does not have the columns of an edition database.");
        // The recursion has no end, so any check that counted or read the rows of books would not
        // return. The kind of the object has to be judged from the schema first.
        QTest::newRow("endless view as books")
            << "DROP TABLE books; CREATE VIEW books AS WITH RECURSIVE r(n) AS (SELECT 1 UNION "
               "ALL SELECT n + 1 FROM r) SELECT n AS conical, 'x' AS osis, 'y' AS long_name, "
               "'OT' AS testament FROM r"
            << not_table.arg("books");
        // SQLite matches table names without regard to case, so the view would stand in for
        // book_names. The message repeats the name as the file spells it.
        QTest::newRow("view as book_names in capitals")
            << "DROP TABLE book_names; CREATE VIEW BOOK_NAMES AS SELECT 'N' AS edition_id, 1 AS "
               "conical, 'x' AS name"
            << not_table.arg("BOOK_NAMES");
        // The values go by position: id, display name, language subtag, tag and rights. The id is
        // the only one at fault here.
        QTest::newRow("null id") << "INSERT INTO editions VALUES (NULL, 'x', 'en', NULL, NULL)"
                                 << "The file has an edition whose id is not a text.";
        // The blob is the letter N and a zero byte. Read as a C string it would look like the id
        // N, which the file already has, so the stored kind must be tested and not the converted
        // value.
        QTest::newRow("blob id") << "INSERT INTO editions VALUES (X'4e00', 'x', 'en', NULL, NULL)"
                                 << "The file has an edition whose id is not a text.";
        QTest::newRow("empty id") << "INSERT INTO editions VALUES ('', 'x', 'en', NULL, NULL)"
                                  << "The file has an edition whose id is not a text.";
        // The printf call repeats the letter as often as the number says: 16,385 bytes is one more
        // than the 16,384 allowed.
        QTest::newRow("verse over 16 KiB")
            << "UPDATE verses SET verse_text = printf('%.*c', 16385, 'a') WHERE verse = 2"
            << "The file has a verse text longer than 16 KiB.";
        // Verses 3 to 20 are 18 rows of 16,000 bytes, 288,000 in all against a limit of 262,144.
        // Each row alone is under 16,384, so only the sum for the chapter can be refused.
        QTest::newRow("chapter over 256 KiB")
            << "WITH RECURSIVE c(n) AS (SELECT 3 UNION ALL SELECT n + 1 FROM c WHERE n < 20) "
               "INSERT INTO verses SELECT 'N', 1, 1, n, printf('%.*c', 16000, 'a') FROM c"
            << "The file has a chapter longer than 256 KiB.";
        // This is the largest number the range check lets through. Book 2 then has only two
        // chapters, 1 and 2,147,483,647, so the limit must look at the highest number and not at
        // how many chapters there are.
        QTest::newRow("absurd chapter number")
            << "INSERT INTO verses VALUES ('N', 2, 2147483647, 1, 'x')"
            << "The file has a book with more than 200 chapters.";
        // Chapters 2 to 201 join the existing chapter 1, one past the limit both by count and by
        // highest number.
        QTest::newRow("201 chapters")
            << "WITH RECURSIVE c(n) AS (SELECT 2 UNION ALL SELECT n + 1 FROM c WHERE n < 201) "
               "INSERT INTO verses SELECT 'N', 1, n, 1, 'x' FROM c"
            << "The file has a book with more than 200 chapters.";
        // Verses 3 to 2,001 join the two already there. One letter each keeps the chapter far
        // below its limit in bytes.
        QTest::newRow("2,001 verses")
            << "WITH RECURSIVE c(n) AS (SELECT 3 UNION ALL SELECT n + 1 FROM c WHERE n < 2001) "
               "INSERT INTO verses SELECT 'N', 1, 1, n, 'x' FROM c"
            << "The file has a chapter with more than 2,000 verses.";
        QTest::newRow("edition name over 1 KiB")
            << "UPDATE editions SET display_name = printf('%.*c', 1025, 'n')"
            << "The file has a name longer than 1 KiB.";
        QTest::newRow("book name over 1 KiB")
            << "UPDATE book_names SET name = printf('%.*c', 1025, 'n')"
            << "The file has a name longer than 1 KiB.";
        // Kinds as the engine stores them: an aggregate over mixed kinds reads anything.
        const QString not_number = QStringLiteral(
            "The file's %1 table has a value in %2 that is not a whole number from 1 to "
            "2,147,483,647.");
        // SQLite sorts blobs after all numbers, so max(chapter) would give the blob, which reads
        // as 0 and hides the huge chapter beside it. The kind of each value must be checked before
        // any limit relies on an aggregate.
        QTest::newRow("blob chapter beside a huge one")
            << "INSERT INTO verses VALUES ('N', 2, X'01', 1, 'x'), ('N', 2, 2147483647, 1, 'x')"
            << not_number.arg("verses", "chapter");
        // A text that does not look like a number stays a text even in an INTEGER column, so the
        // declared type of the column proves nothing about its values.
        QTest::newRow("text verse number") << "INSERT INTO verses VALUES ('N', 2, 3, 'one', 'x')"
                                           << not_number.arg("verses", "verse");
        QTest::newRow("chapter 0") << "INSERT INTO verses VALUES ('N', 2, 0, 1, 'x')"
                                   << not_number.arg("verses", "chapter");
        // The number is 2 to the power 32, plus 1. Cut to 32 bits it would read as verse 1, which
        // this chapter already has, so the range must be tested on the full 64-bit value.
        QTest::newRow("verse beyond whole numbers")
            << "INSERT INTO verses VALUES ('N', 2, 1, 4294967297, 'x')"
            << not_number.arg("verses", "verse");
        // A value with a fraction is stored as a real. Read as an integer it would become 1, the
        // book that already has a name in this file.
        QTest::newRow("real book number") << "INSERT INTO book_names VALUES ('N', 1.5, 'x')"
                                          << not_number.arg("book_names", "conical");
        // The byte is the letter A, so reading it as text would give a harmless looking verse. It
        // is refused for its stored kind.
        QTest::newRow("blob verse text") << "UPDATE verses SET verse_text = X'41' WHERE verse = 2"
                                         << "The file's verses table has a value in verse_text "
                                            "that is not a text.";
        // Code that takes the text as a C string would stop after "light", so what is checked or
        // shown could differ from what is stored.
        QTest::newRow("NUL in a verse")
            << "UPDATE verses SET verse_text = 'light' || char(0) || 'dark' WHERE verse = 2"
            << "The file's verses table has a text in verse_text that holds a NUL character.";
        // Character 8233 is U+2029, which Qt's text classes treat as the end of a paragraph, so
        // one verse would show as two.
        QTest::newRow("paragraph separator in a verse")
            << "UPDATE verses SET verse_text = 'one' || char(8233) || 'two' WHERE verse = 2"
            << "The file's verses table has a text in verse_text that holds a paragraph "
               "separator.";
        QTest::newRow("NUL in a book name")
            << "UPDATE book_names SET name = 'Be' || char(0) || 'reshit'"
            << "The file's book_names table has a text in name that holds a NUL character.";
        // Tables without the layout's constraints hold what these must not.
        const QString loose_verses = QStringLiteral(
            "CREATE TABLE loose (edition_id, conical, chapter, verse, verse_text);"
            "INSERT INTO loose SELECT * FROM verses; DROP TABLE verses;"
            "ALTER TABLE loose RENAME TO verses;");
        // A null equals nothing, not even another null, so a check that joins or filters on
        // edition_id would pass over this row.
        QTest::newRow("verse with a null edition")
            << loose_verses + "INSERT INTO verses VALUES (NULL, 1, 1, 3, 'x')"
            << "The file's verses table has a row with no edition_id.";
        // The table is rebuilt without types or keys because an INTEGER PRIMARY KEY would replace
        // the null with a number of its own, and the row would no longer show the case.
        QTest::newRow("book without a number")
            << "CREATE TABLE loose (conical, osis, long_name, testament);"
               "INSERT INTO loose SELECT * FROM books; DROP TABLE books;"
               "ALTER TABLE loose RENAME TO books;"
               "INSERT INTO books VALUES (NULL, 'Lev', 'Leviticus', 'OT')"
            << "The file's books table has a row with no conical.";
        // Aggregates such as max and count of a column skip nulls, so the limits on verses would
        // not notice this row.
        QTest::newRow("verse with a null number")
            << loose_verses + "INSERT INTO verses VALUES ('N', 1, 1, NULL, 'x')"
            << "The file's verses table has a row with no verse.";
        // SQLite stores its own wording of the statement; a crafted file may hold any text.
        QTest::newRow("full-text verses behind a comment")
            << "DROP TABLE verses; CREATE VIRTUAL TABLE verses USING fts5(edition_id, "
               "conical, chapter, verse, verse_text); PRAGMA writable_schema = ON;"
               "UPDATE sqlite_master SET sql = replace(sql, 'CREATE VIRTUAL', 'CREATE /*x*/ "
               "VIRTUAL') WHERE name = 'verses'"
            << not_table.arg("verses");
        // This row and the next two show that the set of column names must match exactly: a
        // renamed, a missing and an additional column are each refused, with the same message.
        QTest::newRow("renamed column")
            << "ALTER TABLE verses RENAME COLUMN verse_text TO text" << columns.arg("verses");
        QTest::newRow("missing column")
            << "ALTER TABLE editions DROP COLUMN rights" << columns.arg("editions");
        QTest::newRow("extra column")
            << "ALTER TABLE books ADD COLUMN extra TEXT" << columns.arg("books");
    }

    // After the refusal the same repository imports an untouched source. That would fail if the
    // refused file had left an attachment or a transaction behind.
    void hostile_files_are_refused() {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        const QString file = write_source();
        run_sql(file, sql.toStdString());
        expect_refused(file, message);
        // The store stays usable for the next file.
        QCOMPARE(repo->merge_from(write_source(QStringLiteral("good.db"))),
                 QStringLiteral("N - New"));
    }

    void limits_themselves_are_accepted() {
        const QString file = write_source();
        // Every limit is met exactly. Chapter 200 of book 2 gets 16 verses of 16,384 bytes, which
        // is 262,144, or 256 KiB. The filler for chapters 2 to 200 then meets the existing 200:1,
        // and OR IGNORE keeps the long verse there. In Genesis 1, verses 3 to 2,000 join the first
        // two.
        run_sql(file,
                "UPDATE verses SET verse_text = printf('%.*c', 16384, 'a') WHERE verse = 2;"
                "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 16) "
                "INSERT OR REPLACE INTO verses SELECT 'N', 2, 200, n, printf('%.*c', 16384, 'b') "
                "FROM c;"
                "UPDATE editions SET display_name = printf('%.*c', 1024, 'n');"
                "WITH RECURSIVE c(n) AS (SELECT 2 UNION ALL SELECT n + 1 FROM c WHERE n < 200) "
                "INSERT OR IGNORE INTO verses SELECT 'N', 2, n, 1, 'x' FROM c;"
                "WITH RECURSIVE c(n) AS (SELECT 3 UNION ALL SELECT n + 1 FROM c WHERE n < 2000) "
                "INSERT INTO verses SELECT 'N', 1, 1, n, 'x' FROM c;");
        repo->merge_from(file);
        QCOMPARE(repo->chapter_count("N", 2), 200);
        QCOMPARE(repo->verses("N", 1, 1).size(), 2000);
        // Index 1 is verse 2, the longest text allowed; its full length shows that it was stored
        // without being cut.
        QCOMPARE(repo->verses("N", 1, 1).value(1).text.size(), 16384);
        QCOMPARE(repo->verses("N", 2, 200).size(), 16);
    }

    // The same names in another order are copied by name, never by position.
    void columns_in_another_order_are_copied_by_name() {
        const QString file = write_source();
        run_sql(
            file,
            "CREATE TABLE v2 (verse_text TEXT, verse INTEGER, chapter INTEGER, "
            "conical INTEGER, edition_id TEXT);"
            "INSERT INTO v2 SELECT verse_text, verse, chapter, conical, edition_id FROM verses;"
            "DROP TABLE verses; ALTER TABLE v2 RENAME TO verses;"
            "CREATE TABLE e2 (rights, bcp47_tag, language_subtag, display_name, edition_id);"
            "INSERT INTO e2 SELECT rights, bcp47_tag, language_subtag, display_name, "
            "edition_id FROM editions; DROP TABLE editions; ALTER TABLE e2 RENAME TO editions;");
        QCOMPARE(repo->merge_from(file), QStringLiteral("N - New"));
        const auto verses = repo->verses("N", 1, 1);
        QCOMPARE(verses.size(), 2);
        QCOMPARE(verses[1].num, 2);
        QCOMPARE(verses[1].text, QStringLiteral("N 1 1:2"));
        // The list is ordered, not in order of arrival: N falls between K and W, by id as well as
        // by name, so it stands at index 1.
        QCOMPARE(repo->editions().value(1).display_name, QStringLiteral("New"));
    }

    // The shipped-edition synchronisation shares the copy and so its column check.
    void copy_refuses_other_columns_for_every_caller() {
        const QString file = write_source();
        run_sql(file, "ALTER TABLE verses RENAME COLUMN verse TO number");
        auto& db = repo->connection();
        const QStringList before = snapshot(db);
        // Attached by hand and passed straight to copy_edition, so the refusal has to come from
        // the copy itself and not from a check that merge_from makes earlier.
        db.exec("ATTACH DATABASE '" + file.toStdString() + "' AS other");
        try {
            copy_edition(db, "other");
            QFAIL("no failure");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QString::fromStdString(wrong_columns_message("verses")));
        }
        // The connection belongs to the repository and lives on, so the attachment must be given
        // up after a failure too.
        abandon_attachment(db, "other");
        QCOMPARE(snapshot(db), before);
    }

    // A file for INNOCENT that also carries rows of an edition the reader has and of one
    // with no editions row: only INNOCENT comes in, by the import and by the shipped-edition
    // copy alike.
    void file_adds_only_the_editions_it_names() {
        // Imported first, so that DOVI_Re is an edition the reader already has when the second
        // file brings other rows under the same id.
        const QString dovi = path(QStringLiteral("dovi.db"));
        fixture::write_edition_db(dovi, {{1, "Gen", "Genesis"}}, {{"DOVI_Re", "World English"}},
                                  {{"DOVI_Re", 1, 1, 1, "In the beginning"}},
                                  {{"DOVI_Re", 1, "Genesis"}});
        QCOMPARE(repo->merge_from(dovi), QStringLiteral("DOVI_Re - World English"));
        const QString file = path(QStringLiteral("innocent.db"));
        fixture::write_edition_db(
            file, {{1, "Gen", "Genesis"}}, {{"INNOCENT", "Innocent"}},
            {{"INNOCENT", 1, 1, 1, "innocent"},
             {"DOVI_Re", 1, 1, 1, "rewritten"},
             {"GHOST", 1, 1, 1, "ghost"},
             {"GHOST", 1, 1, 2, "ghost"}},
            {{"INNOCENT", 1, "Innocent Genesis"}, {"DOVI_Re", 1, "Renamed"}, {"GHOST", 1, "Boo"}});
        auto& db = repo->connection();
        const QStringList before = snapshot(db);
        QCOMPARE(repo->merge_from(file), QStringLiteral("INNOCENT - Innocent"));
        // Takes each earlier line away once, so that what remains is exactly what the import
        // added. A rewritten verse would remain here as a line of its own.
        QStringList added = snapshot(db);
        for (const QString& line : before) {
            added.removeOne(line);
        }
        QCOMPARE(added, (QStringList{"book_names|INNOCENT|1|Innocent Genesis",
                                     "editions|INNOCENT|Innocent|en|<null>|<null>",
                                     "verses|INNOCENT|1|1|1|innocent"}));
        // The subtraction above does not notice a line that disappeared. The count does: three
        // lines came in, so none of the old ones may be gone.
        QCOMPARE(snapshot(db).size(), before.size() + 3);

        // The shipped-edition synchronisation shares the copy.
        db.exec("ATTACH DATABASE '" + file.toStdString() + "' AS other");
        // INNOCENT is in the store by now, so this second copy meets an edition that exists as
        // well as the stray rows for DOVI_Re and GHOST.
        copy_edition(db, "other");
        abandon_attachment(db, "other");
        QCOMPARE(repo->verses("DOVI_Re", 1, 1).value(0).text, QStringLiteral("In the beginning"));
        QCOMPARE(repo->books("DOVI_Re").value(0).long_name, QStringLiteral("Genesis"));
        QVERIFY(repo->verses("GHOST", 1, 1).isEmpty());
    }

    // Whatever is not a regular file is refused in words before anything opens it: a named
    // pipe would make the open wait for a writer for ever.
    void named_pipe_is_refused_without_waiting() {
        const QString fifo = path(QStringLiteral("x.db"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        // Should the import wait on the pipe, a writer comes after a while and closes it
        // empty, so that the import ends with the wrong message rather than never.
        std::atomic<bool> done{false};
        // Waits at most 60 times 50 milliseconds, about three seconds, and ends sooner once the
        // import has returned and set done.
        std::thread writer([&] {
            for (int i = 0; i < 60 && !done; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            // Without O_NONBLOCK this open would itself wait for a reader. With it, the open fails
            // at once when nobody reads the pipe, which is the normal case after a refusal.
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
            }
        });
        // The message is kept and compared only after the join. A failed QCOMPARE returns from the
        // function, and destroying a thread that is still joinable ends the whole program.
        QString message;
        try {
            repo->merge_from(fifo);
        } catch (const std::runtime_error& e) {
            message = QString::fromUtf8(e.what());
        }
        done = true;
        writer.join();
        QCOMPARE(message, QStringLiteral("This is not a regular file (it is a folder, a pipe or a "
                                         "device), so it holds no edition. Pick an edition "
                                         "database (.db) file."));
        // The word comes from the address that read_only_uri builds; the reader should get a plain
        // explanation and not the text of a failed open.
        QVERIFY(!message.contains(QLatin1String("immutable")));
    }

    // Damage and a file cut short are told in words, with what to do.
    void broken_files_are_named_in_words_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("cut short") << "short"
                                   << "The file is cut short: it holds 4,096 of the 45,056 bytes "
                                      "it should have. Download or copy it again.";
        QTest::newRow("damaged page") << "damaged" << QString::fromLatin1(DAMAGED_MESSAGE);
        QTest::newRow("plain text") << "text" << QString::fromLatin1(NOT_A_DATABASE_MESSAGE);
    }
    void broken_files_are_named_in_words() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QString file = write_source();
        // Rewrites the file without free pages, so that its size depends only on its contents.
        run_sql(file, "VACUUM");
        QByteArray bytes = testutil::read_bytes(file);
        // Eleven pages of 4,096 bytes are the 45,056 bytes named in the "cut short" message. A
        // change to the fixture's schema or rows can alter the count, and both places must then
        // follow.
        QCOMPARE(bytes.size(), 11 * 4096);
        if (kind == "short") {
            // Keeps the first page alone. Its header still states the full number of pages, from
            // which the expected size can be told.
            bytes.truncate(4096);
        } else if (kind == "damaged") {
            // The verses table's root page, overwritten.
            int root = 0;
            {
                SQLite::Database db(file.toStdString());
                root = db.execAndGet("SELECT rootpage FROM sqlite_master WHERE name = 'verses'")
                           .getInt();
            }
            // Pages count from 1, so page 5, for example, starts at byte 16,384. The first page
            // with the header and schema stays whole: the file still opens as a database, and the
            // damage shows only when verses is read. The block above closes its connection before
            // the bytes are written back.
            bytes.replace((root - 1) * 4096, 4096, QByteArray(4096, '\x5a'));
        } else {
            // The line is 29 bytes long, so 600 of them make 17,400 bytes. The file is larger than
            // several pages and is refused for its content, not for being too short.
            bytes = QByteArray("Genesis 1:1 In the beginning\n").repeated(600);
        }
        QVERIFY(testutil::write_bytes(file, bytes));
        expect_refused(file, message);
    }

    void own_database_is_refused() {
        expect_refused(path("bible.db"), QString::fromLatin1(OWN_DATABASE_MESSAGE));
        // The link has another path but leads to the same file, so comparing the two paths as text
        // would not recognise the working database.
        QVERIFY(QFile::link(path("bible.db"), path("link.db")));
        expect_refused(path("link.db"), QString::fromLatin1(OWN_DATABASE_MESSAGE));
    }

    // A log or journal beside the picked file is neither replayed nor removed: the file and
    // everything beside it stay as they were.
    void picked_file_stays_byte_identical_data() {
        QTest::addColumn<QString>("beside");
        QTest::newRow("write-ahead log") << "-wal";
        QTest::newRow("hot journal") << "-journal";
    }

    void picked_file_stays_byte_identical() {
        QFETCH(QString, beside);
        const QString file = write_source(QStringLiteral("original.db"));
        const QString picked = path(QStringLiteral("picked.db"));
        if (beside == QLatin1String("-wal")) {
            // A connection that stays open keeps its log; a copy of both is a file with a
            // log beside it, as a program killed while writing leaves one.
            SQLite::Database writer(file.toStdString(), SQLite::OPEN_READWRITE);
            // With automatic checkpoints off, edition L stays in the log and does not reach the
            // main file. Both copies must be made while this writer is open, because closing the
            // last connection moves the log into the database and deletes it.
            writer.exec(
                "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                "INSERT INTO editions VALUES ('L', 'Logged', 'en', NULL, NULL)");
            QVERIFY(QFile::copy(file, picked));
            QVERIFY(QFile::copy(file + "-wal", picked + "-wal"));
        } else {
            QVERIFY(QFile::copy(file, picked));
            // The name is the one under which SQLite looks for a rollback journal of the picked
            // file. The length 8 is given so that the array is taken by size and not up to a zero
            // byte.
            QVERIFY(testutil::write_bytes(
                picked + "-journal",
                QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + QByteArray(4088, '\x01')));
        }
        const QByteArray main_bytes = testutil::read_bytes(picked);
        const QByteArray side_bytes = testutil::read_bytes(picked + beside);
        // An empty file beside the picked one would give SQLite nothing to replay, and the
        // comparison below would prove little.
        QVERIFY(!side_bytes.isEmpty());
        const QString added = repo->merge_from(picked);
        if (beside == QLatin1String("-wal")) {
            // Read as SQLite reads it: the log's newest rows are part of the file.
            QCOMPARE(added, QStringLiteral("N - New, L - Logged"));
        }
        QCOMPARE(testutil::read_bytes(picked), main_bytes);
        QCOMPARE(testutil::read_bytes(picked + beside), side_bytes);
        QCOMPARE(integrity(repo->connection()), QStringLiteral("ok"));
    }

    // A file whose whole content still lies in its log, as a tool leaves it that keeps its
    // connection open: read from a private copy, in a folder the reader may not write to.
    void file_wholly_in_its_log_imports() {
        QVERIFY(QDir().mkpath(path("locked")));
        const QString file = path(QStringLiteral("locked/logged.db"));
        // Stays open until the test ends, so the log is not folded into the database and removed
        // before the import reads it.
        SQLite::Database writer(file.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        writer.exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;");
        writer.exec(fixture::EDITION_SCHEMA);
        writer.exec(
            "INSERT INTO books VALUES (1, 'Gen', 'Genesis', 'OT');"
            "INSERT INTO editions VALUES ('L', 'Logged', 'en', NULL, NULL);"
            "INSERT INTO verses VALUES ('L', 1, 1, 1, 'logged text');");
        // Confirms the setup: the rows are in the log, so an import that read the main file alone
        // could not find the edition.
        QVERIFY(QFileInfo(file + "-wal").size() > QFileInfo(file).size());
        // Without the right to write here, SQLite cannot create files beside the database, so
        // opening it in place in the usual way may fail.
        QVERIFY(QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::ExeOwner));
        const QStringList beside = QDir(path("locked")).entryList(QDir::Files);
        QString added;
        // Any failure is kept as text, so that the permissions are restored before a comparison
        // can leave the function. A folder still locked could not be emptied by the cleanup.
        try {
            added = repo->merge_from(file);
        } catch (const std::exception& e) {
            added = QString::fromUtf8(e.what());
        }
        QFile::setPermissions(path("locked"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(added, QStringLiteral("L - Logged"));
        QCOMPARE(repo->verses("L", 1, 1).value(0).text, QStringLiteral("logged text"));
        QCOMPARE(QDir(path("locked")).entryList(QDir::Files), beside);
    }

    void file_in_read_only_folder_imports() {
        // The superuser can write to the folder whatever its mode, so the test would pass without
        // testing anything.
        if (::geteuid() == 0) {
            QSKIP("permissions do not bind the superuser");
        }
        QVERIFY(QDir().mkpath(path("locked")));
        const QString file = write_source(QStringLiteral("locked/source.db"));
        QVERIFY(QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::ExeOwner));
        QCOMPARE(repo->merge_from(file), QStringLiteral("N - New"));
        QFile::setPermissions(path("locked"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void uri_escapes_every_special_byte() {
        // A bare question mark would begin the parameters and a bare # would end the part SQLite
        // reads, so mode=ro could be lost. The percent sign becomes %25 so that it is not taken
        // for an escape, and the byte FF, which is not valid UTF-8, is escaped as it stands.
        // Slashes remain.
        QCOMPARE(QString::fromStdString(read_only_uri("/a b/%?#x\xff.db")),
                 QStringLiteral("file:/a%20b/%25%3F%23x%FF.db?mode=ro&immutable=1"));
    }

    void removal_of_an_unknown_edition_fails() {
        auto& db = repo->connection();
        const QStringList before = snapshot(db);
        // The store holds only W and K, so there is nothing to remove. The call must throw and not
        // pass in silence, and the snapshot shows that no rows went with it.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, repo->remove_edition("nothing"));
        QCOMPARE(snapshot(db), before);
    }
};

// Runs with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestImportCheck)
#include "test_importcheck.moc"
