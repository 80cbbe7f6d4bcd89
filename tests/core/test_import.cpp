// Importing edition database files into the working database and removing editions.

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "fixturedb.h"
#include "store/editioncopy.h"
#include "store/editionlayout.h"
#include "store/importfile.h"
#include "store/repo.h"

using fixture::BookRow;
using fixture::EditionRow;
using fixture::NameRow;
using fixture::VerseRow;

namespace {

using fixture::snapshot;

// The rows of snapshot that belong to an edition other than the given one (and every
// books row).
QStringList snapshot_without(SQLite::Database& db, const QString& edition_id) {
    // Each line is split at the bar: the table name is cell 0 and the row's columns follow. A
    // verses row of W has W in cell 1, while a bookmarks row has its own id there and W in cell 2.
    // Later bars inside verse text do no harm, since just the first three cells are read, and the
    // line is kept whole.
    QStringList kept;
    for (const auto& line : snapshot(db)) {
        const QStringList cells = line.split(QLatin1Char('|'));
        const QString table = cells[0];
        // The edition id is the first column everywhere but in bookmarks (after the id).
        const QString ed = table == QLatin1String("bookmarks") ? cells.value(2) : cells.value(1);
        if (table == QLatin1String("books") || ed != edition_id) {
            kept << line;
        }
    }
    return kept;
}

// SQLite lists main, any attached database and, once it is in use, temp. A result of just main
// therefore shows that an import has detached its source again.
QStringList attached(SQLite::Database& db) {
    QStringList names;
    SQLite::Statement q(db, "PRAGMA database_list");
    while (q.executeStep()) {
        names << QString::fromStdString(q.getColumn("name").getString());
    }
    return names;
}

// The query must yield at least one row, as a COUNT without GROUP BY does even on an empty table,
// because the result of the step is not checked before column 0 is read.
qint64 count_rows(SQLite::Database& db, const std::string& sql) {
    SQLite::Statement q(db, sql);
    q.executeStep();
    return q.getColumn(0).getInt64();
}

}  // namespace

// Qt Test runs each private slot as a test, with init and cleanup around every test and every data
// row, so no test sees what another wrote. A slot ending in _data supplies the rows for the slot
// of the same name. The helpers above the slots are plain members and are not run as tests.
class TestImport : public QObject {
    Q_OBJECT

private:
    // The directory holds the database file that repo has open, so repo must go first. Declaring
    // it second gives that order on destruction too, as members are destroyed in reverse.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<BibleRepo> repo;

    QString path(const QString& name) const { return dir->filePath(name); }

    // The working database: edition W (Genesis with its own name, two chapters) and edition
    // K, each with a bookmark.
    void open_working() {
        // The last two numbers are chapters and verses per chapter: W gets chapters 1 and 2 with
        // three verses each, K one chapter with two. Tests rely on these counts.
        auto verses = fixture::chapter_block("W", 1, 2, 3);
        auto k = fixture::chapter_block("K", 1, 1, 2);
        verses.insert(verses.end(), k.begin(), k.end());
        // The file is complete before the repo opens it; the bookmarks are then added through the
        // repo itself. Exodus has a books row but no verses.
        fixture::write_edition_db(path("bible.db"), {{1, "Gen", "Genesis"}, {2, "Exod", "Exodus"}},
                                  {{"W", "Working"}, {"K", "Kept"}}, verses,
                                  {{"W", 1, "Bereshit"}, {"K", 1, "Genese"}});
        repo = std::make_unique<BibleRepo>(path("bible.db"));
        repo->add_bookmark("W", 1, 1, 1);
        repo->add_bookmark("K", 1, 1, 2);
    }

    // A source file with editions S (named) and A (null name), books 1 and 40 (with its own
    // long name for 1), and a name for S's Genesis.
    QString write_source(const QString& name = QStringLiteral("source.db")) {
        const QString file = path(name);
        // S gets Genesis 1:1 and 1:2 plus one verse of book 40, and A a single verse, four in all.
        // Book 1 clashes with the working database on purpose, while book 40 is new to it.
        auto verses = fixture::chapter_block("S", 1, 1, 2);
        verses.push_back({"S", 40, 1, 1, "S 40 1:1"});
        verses.push_back({"A", 1, 1, 1, "A 1 1:1"});
        fixture::write_edition_db(
            file, {{1, "Gen", "Source Genesis"}, {40, "Matt", "Matthew", "NT"}},
            {{"S", "Source"}, {"A", std::nullopt}}, verses, {{"S", 1, "Anfang"}});
        return file;
    }

private Q_SLOTS:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        // A failed check returns from init before the working database is written, and Qt Test
        // then skips the test itself.
        QVERIFY(dir->isValid());
        open_working();
    }
    void cleanup() {
        // Closes the connection before the directory is deleted, since some platforms refuse to
        // remove a file that is still open.
        repo.reset();
        dir.reset();
    }

    void merge_adds_editions_and_reports_them_in_source_order() {
        const QString source = write_source();
        // A has a null name, so its id stands in for it and gives "A - A". S comes first as in the
        // source; sorting by id would put A first.
        QCOMPARE(repo->merge_from(source), QStringLiteral("S - Source, A - A"));
        QCOMPARE(attached(repo->connection()), QStringList{"main"});

        QStringList ids;
        for (const auto& e : repo->editions()) {
            ids << e.id;
        }
        // Insertion order would be W, K, S, A, so this expects a sorted listing. The extra
        // parentheses keep the macro from splitting its arguments at the commas inside the braces.
        QCOMPARE(ids, (QStringList{"A", "K", "S", "W"}));
        QCOMPARE(repo->verses("S", 1, 1).size(), 2);
        // S has its own name for book 1, which wins over the books row, but none for book 40,
        // which falls back to the books row. A has no names at all, so its book 1 shows the shared
        // row: still the working Genesis, not Source Genesis.
        const auto s_books = repo->books("S");
        QCOMPARE(s_books.size(), 2);
        QCOMPARE(s_books[0].long_name, QStringLiteral("Anfang"));
        QCOMPARE(s_books[1].long_name, QStringLiteral("Matthew"));
        // The first file that brought a book fixes its row.
        QCOMPARE(repo->books("A").value(0).long_name, QStringLiteral("Genesis"));
        // Names and bookmarks already present stay.
        QCOMPARE(repo->books("W").value(0).long_name, QStringLiteral("Bereshit"));
        // The count takes in K's bookmark at 1:2 as well as W's at 1:1; W alone would give 1.
        QCOMPARE(repo->bookmarks_near("W", 1, 1).size(), 2);
    }

    void merge_through_relative_path_and_link() {
        const QString source = write_source();
        const QString link = path("link.db");
        QVERIFY(QFile::link(source, link));
        QCOMPARE(repo->merge_from(link), QStringLiteral("S - Source, A - A"));
        // The path is relative to the process's current directory, not to the working database.
        // This second merge brings the same editions again and still has to report them.
        const QString relative = QDir::current().relativeFilePath(source);
        QCOMPARE(repo->merge_from(relative), QStringLiteral("S - Source, A - A"));
        QCOMPARE(attached(repo->connection()), QStringList{"main"});
    }

    void merging_again_changes_nothing() {
        const QString source = write_source();
        const QString first = repo->merge_from(source);
        const QStringList after_first = snapshot(repo->connection());
        // The report names the editions the file holds, not just those that were new, so it is the
        // same although no row changes.
        QCOMPARE(repo->merge_from(source), first);
        QCOMPARE(snapshot(repo->connection()), after_first);
    }

    void newer_file_replaces_rows_and_keeps_the_rest() {
        const QString file = path("newer.db");
        // The file holds one verse of W, a new display name and a different long name for book 1.
        // Each of these meets an existing row, and they are not treated alike: verse and edition
        // are replaced, the edition's own book name is kept.
        fixture::write_edition_db(file, {{1, "Gen", "Other"}}, {{"W", "Working 2"}},
                                  {{"W", 1, 1, 1, "new text"}});
        QCOMPARE(repo->merge_from(file), QStringLiteral("W - Working 2"));
        const auto vs = repo->verses("W", 1, 1);
        QCOMPARE(vs.size(), 3);  // verses the newer file lacks stay
        QCOMPARE(vs[0].text, QStringLiteral("new text"));
        QCOMPARE(vs[1].text, QStringLiteral("W 1 1:2"));
        // No book_names in the file: the edition keeps its own names.
        QCOMPARE(repo->books("W").value(0).long_name, QStringLiteral("Bereshit"));
        // W sorts last, so last() is the updated edition.
        QCOMPARE(repo->editions().last().display_name, QStringLiteral("Working 2"));
        // The bookmark from the setup is on the very verse whose row was replaced, so replacing a
        // verse must not take its bookmark along.
        QVERIFY(repo->is_bookmarked("W", 1, 1, 1));
    }

    void source_without_book_names_table_keeps_names() {
        const QString file = path("nonames.db");
        fixture::write_edition_db(file, {}, {}, {}, {}, false);
        {
            // The inner scope closes this connection before the merge opens the file. The
            // statements have no IF NOT EXISTS, so they would fail if the fixture had already made
            // these tables.
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
            db.exec(
                "CREATE TABLE books (conical INTEGER PRIMARY KEY, osis TEXT NOT NULL, long_name "
                "TEXT NOT NULL, testament TEXT NOT NULL);"
                "CREATE TABLE editions (edition_id TEXT PRIMARY KEY, display_name TEXT, "
                "language_subtag TEXT NOT NULL, bcp47_tag TEXT, rights TEXT);"
                "CREATE TABLE verses (edition_id TEXT NOT NULL, conical INTEGER NOT NULL, chapter "
                "INTEGER NOT NULL, verse INTEGER NOT NULL, verse_text TEXT, PRIMARY KEY "
                "(edition_id, conical, chapter, verse)) WITHOUT ROWID;"
                "INSERT INTO books VALUES (1, 'Gen', 'Genesis', 'OT');"
                "INSERT INTO editions VALUES ('K', 'Kept again', 'fr', NULL, NULL);"
                "INSERT INTO verses VALUES ('K', 1, 2, 1, 'added');");
        }
        QCOMPARE(repo->merge_from(file), QStringLiteral("K - Kept again"));
        QCOMPARE(repo->books("K").value(0).long_name, QStringLiteral("Genese"));
        // K had chapter 1; the file adds verse 2:1, which makes two chapters.
        QCOMPARE(repo->chapter_count("K", 1), 2);
    }

    // The file names no edition, so it adds none: its verses of the reader's W are not W's.
    void empty_editions_table_copies_and_reports_nothing() {
        const QString file = path("noeditions.db");
        fixture::write_edition_db(file, {{3, "Lev", "Leviticus"}}, {}, {{"W", 3, 1, 1, "lev"}});
        QCOMPARE(repo->merge_from(file), QString());
        QVERIFY(repo->verses("W", 3, 1).isEmpty());
        QCOMPARE(attached(repo->connection()), QStringList{"main"});
    }

    void merge_failures_leave_the_database_unchanged_data() {
        // The kind selects how the bad file is built, and the message is the expected start of the
        // error text, not necessarily all of it.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a database") << "garbage" << NOT_A_DATABASE_MESSAGE;
        QTest::newRow("zero bytes") << "empty" << NOT_AN_EDITION_DATABASE;
        QTest::newRow("no editions table") << "no_editions" << NOT_AN_EDITION_DATABASE;
        QTest::newRow("no verses table") << "no_verses" << NOT_AN_EDITION_DATABASE;
        // SQLite ignores letter case in table names, so a query on editions would find Editions.
        // The expected refusal therefore depends on comparing the names exactly.
        QTest::newRow("other letter case") << "upper_case" << NOT_AN_EDITION_DATABASE;
        // A file with editions and verses but no books gets past the check that gives the general
        // message. It fails later, on a statement that reads from the attached src, hence SQLite's
        // own wording.
        QTest::newRow("no books table") << "no_books"
                                        << "no such table: src.books";
        QTest::newRow("another number of columns")
            << "extra_column"
            << "The file's verses table does not have the columns of an edition database.";
        QTest::newRow("directory")
            << "directory"
            << "This is not a regular file (it is a folder, a pipe or a device)";
    }

    void merge_failures_leave_the_database_unchanged() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QString file = path(QStringLiteral("bad.db"));
        // Creates the file if it is missing, or changes the one the fixture wrote. The connection
        // closes when the lambda returns, so the merge finds a finished file.
        const auto run = [&](const char* sql) {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec(sql);
        };
        if (kind == "garbage") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Forty copies of a 41-byte line make 1640 bytes, well past SQLite's 100-byte header,
            // so the content is judged and not a short length. Leaving the branch destroys f,
            // which flushes and closes it.
            f.write(QByteArray("This is plain text, not a database file.\n").repeated(40));
        } else if (kind == "empty") {
            QFile f(file);
            // Opening for writing is enough to create the file. SQLite accepts zero bytes as a
            // database without tables, so the expected message is about missing tables, not about
            // the format.
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (kind == "no_editions") {
            run("CREATE TABLE verses (a); CREATE TABLE books (b);");
        } else if (kind == "no_verses") {
            run("CREATE TABLE editions (a); CREATE TABLE books (b);");
        } else if (kind == "upper_case") {
            run("CREATE TABLE Editions (a); CREATE TABLE VERSES (b);");
        } else if (kind == "no_books") {
            // Writing a full edition file first leaves the books table as the one thing wrong with
            // it.
            fixture::write_edition_db(file, {}, {{"N", "New"}}, {{"N", 1, 1, 1, "x"}});
            run("DROP TABLE books");
        } else if (kind == "extra_column") {
            // books and editions would copy; verses fails, so everything is rolled back.
            fixture::write_edition_db(file, {{3, "Lev", "Leviticus"}}, {{"N", "New"}}, {});
            run("DROP TABLE verses; CREATE TABLE verses (edition_id, conical, chapter, verse, "
                "verse_text, extra); INSERT INTO verses VALUES ('N', 3, 1, 1, 'x', 'y');");
        } else if (kind == "directory") {
            QVERIFY(QDir().mkpath(file));
        }

        auto& db = repo->connection();
        // Both snapshots are read through the repo's own connection, so changes left in an
        // uncommitted transaction would show up as well.
        const QStringList before = snapshot(db);
        try {
            repo->merge_from(file);
            QFAIL("no failure");
        } catch (const std::runtime_error& e) {
            // SQLite::Exception derives from std::runtime_error, so SQLite's errors and the
            // import's own messages both arrive here. On a mismatch the actual text is printed.
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(message), e.what());
        }
        QCOMPARE(snapshot(db), before);
        QCOMPARE(attached(db), QStringList{"main"});
        // SQLite returns zero here while a transaction is open, so a failed import must also have
        // ended its transaction.
        QVERIFY(sqlite3_get_autocommit(db.getHandle()) != 0);
        // The store stays usable and can import the next file.
        QCOMPARE(repo->merge_from(write_source()), QStringLiteral("S - Source, A - A"));
        QCOMPARE(attached(db), QStringList{"main"});
    }

    void merge_of_a_missing_file_fails_without_creating_it() {
        const QString missing = path(QStringLiteral("missing.db"));
        auto& db = repo->connection();
        const QStringList before = snapshot(db);
        try {
            repo->merge_from(missing);
            QFAIL("no failure");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("File not found: ") + missing);
        }
        // SQLite's ATTACH can create a database at a path that does not exist, so a mistyped name
        // could leave a stray file behind.
        QVERIFY(!QFileInfo::exists(missing));
        QCOMPARE(snapshot(db), before);
        QCOMPARE(attached(db), QStringList{"main"});
    }

    void copy_refuses_unplain_alias() {
        auto& db = repo->connection();
        // A schema name cannot be bound as a statement parameter, so an alias has to be checked
        // before it becomes part of SQL text. The empty alias is refused too.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, copy_edition(db, "src; DROP TABLE x"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, copy_edition(db, ""));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, source_has_table(db, "a.b", "verses"));
        QVERIFY(source_has_table(db, "main", "verses"));
        QVERIFY(!source_has_table(db, "main", "Verses"));
        // The table name must be treated as a value. Pasted between quotes, this one would turn
        // the condition into name = 'x' OR '1'='1', which holds for every row, and the answer
        // would be true.
        QVERIFY(!source_has_table(db, "main", "x' OR '1'='1"));
    }

    // A layout with one more optional table, as the next ones will have: a file without it is
    // still an edition file, and one with it has its rows copied.
    void optional_table_is_copied_only_when_the_file_has_it() {
        // This is a copy, so the added table exists in this test alone and the built-in layout
        // stays as it is.
        edition_layout::Layout layout = edition_layout::tables();
        layout.push_back({"epigraphs",
                          {"edition_id", "conical", "chapter", "verse", "heading"},
                          " (\n  edition_id TEXT NOT NULL,\n  conical INTEGER NOT NULL,\n"
                          "  chapter INTEGER NOT NULL,\n  verse INTEGER NOT NULL,\n"
                          "  heading TEXT NOT NULL\n)",
                          false,
                          false,
                          true,
                          true});
        // The extra table must show up in neither list: a file without it would otherwise no
        // longer count as an edition file.
        QCOMPARE(edition_layout::required_names(layout), edition_layout::required_names());
        QCOMPARE(edition_layout::import_names(layout), edition_layout::import_names());

        const QString without = write_source();
        const QString with = dir->filePath("with_headings.db");
        fixture::write_edition_db(with, fixture::standard_books(), {{"H", "Headed"}},
                                  {{"H", 1, 1, 1, "text"}});
        {
            SQLite::Database source(with.toStdString(), SQLite::OPEN_READWRITE);
            source.exec(std::string("CREATE TABLE epigraphs") + layout.back().definition);
            source.exec("INSERT INTO epigraphs VALUES ('H', 1, 1, 1, 'The beginning')");
            // An empty string means that the layout fits.
            QCOMPARE(QString::fromStdString(edition_layout::layout_problem(source, layout)),
                     QString());
            // An optional table may be absent, but once present its columns must match. The extra
            // column is dropped again so that the file can be copied below.
            source.exec("ALTER TABLE epigraphs ADD COLUMN extra TEXT");
            QVERIFY(QString::fromStdString(edition_layout::layout_problem(source, layout))
                        .startsWith("table epigraphs does not have the columns"));
            source.exec("ALTER TABLE epigraphs DROP COLUMN extra");
        }
        {
            SQLite::Database source(without.toStdString(), SQLite::OPEN_READONLY);
            QCOMPARE(QString::fromStdString(edition_layout::layout_problem(source, layout)),
                     QString());
        }

        auto& db = repo->connection();
        // The repo was opened without knowing the added table, so it has to be created in the
        // working database before rows can be copied into it.
        ensure_optional_tables(db, layout);
        QVERIFY(db.tableExists("epigraphs"));
        // Both files use the alias src in turn, so each must be detached before the next is
        // attached. The path is bound as a value and needs no quoting.
        for (const QString& source : {without, with}) {
            SQLite::Statement attach(db, "ATTACH DATABASE ? AS src");
            attach.bind(1, source.toStdString());
            attach.exec();
            copy_edition(db, "src", layout);
            db.exec("DETACH DATABASE src");
        }
        // The difference of one is H's single verse. The filter leaves out S and A, which the
        // first file brought in.
        QCOMPARE(count_rows(db, "SELECT COUNT(*) FROM verses WHERE edition_id IN ('W', 'H')"),
                 count_rows(db, "SELECT COUNT(*) FROM verses WHERE edition_id = 'W'") + 1);
        QCOMPARE(count_rows(db, "SELECT COUNT(*) FROM epigraphs WHERE edition_id = 'H'"), 1);
    }

    void remove_edition_takes_only_its_rows() {
        repo->merge_from(write_source());
        repo->add_bookmark("S", 1, 1, 1);
        auto& db = repo->connection();
        // The expected state is worked out before the removal: everything except W's rows. The
        // size check shows that W had rows to lose, without which the comparison would prove
        // nothing.
        const QStringList others = snapshot_without(db, "W");
        QVERIFY(others.size() < snapshot(db).size());

        repo->remove_edition("W");
        QCOMPARE(snapshot(db), others);
        // Books are shared between editions and stay: 1 and 2 from the working database and 40
        // from the source, though no edition has verses in book 2.
        QCOMPARE(count_rows(db, "SELECT COUNT(*) FROM books"), 3);
        QCOMPARE(count_rows(db, "SELECT COUNT(*) FROM verses WHERE edition_id = 'W'"), 0);

        // Unknown id: nothing to delete, which is a failure.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, repo->remove_edition("nothing"));
        QCOMPARE(snapshot(db), others);
    }

    void failed_removal_is_rolled_back() {
        auto& db = repo->connection();
        // ABORT undoes the failing DELETE but leaves an enclosing transaction open. Rows of W
        // already deleted from other tables come back only if remove_edition rolls the whole
        // transaction back.
        db.exec(
            "CREATE TRIGGER keep_editions BEFORE DELETE ON editions BEGIN SELECT RAISE(ABORT, "
            "'editions are kept'); END");
        const QStringList before = snapshot(db);
        try {
            repo->remove_edition("W");
            QFAIL("no failure");
        } catch (const SQLite::Exception& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("editions are kept"));
        }
        QCOMPARE(snapshot(db), before);
    }

    void edition_merged_after_removal_comes_back_without_bookmarks() {
        const QString source = write_source();
        repo->merge_from(source);
        repo->add_bookmark("S", 1, 1, 2);
        QVERIFY(repo->is_bookmarked("S", 1, 1, 2));
        // Removal has to take the bookmark too. Verse 1:2 returns with the next merge under the
        // same edition, book, chapter and verse, so a leftover bookmark would attach itself to it
        // again.
        repo->remove_edition("S");
        QCOMPARE(repo->merge_from(source), QStringLiteral("S - Source, A - A"));
        QCOMPARE(repo->verses("S", 1, 1).size(), 2);
        QVERIFY(!repo->is_bookmarked("S", 1, 1, 2));
        QVERIFY(repo->bookmarked_verses("S", 1, 1).isEmpty());
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc include
// after it is needed because a Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestImport)
#include "test_import.moc"
