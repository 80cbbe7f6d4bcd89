// Headings, notes, cross-references and spans travel with their edition: import, sync, removal.

#include <SQLiteCpp/SQLiteCpp.h>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>

#include "apparatusdb.h"
#include "files/bundlesync.h"
#include "files/locations.h"
#include "fixturedb.h"
#include "store/apparatus.h"
#include "store/editioncopy.h"
#include "store/editionlayout.h"
#include "store/importcheck.h"
#include "store/repo.h"

namespace {

qint64 count_rows(SQLite::Database& db, const std::string& sql) {
    SQLite::Statement q(db, sql);
    q.executeStep();
    return q.getColumn(0).getInt64();
}

// The apparatus rows of one edition, as text lines in key order.
QStringList apparatus_of(SQLite::Database& db, const std::string& edition_id) {
    QStringList lines;
    for (const char* table : {"headings", "footnotes", "crossrefs", "spans"}) {
        SQLite::Statement q(db, std::string("SELECT * FROM main.") + table +
                                    " WHERE edition_id = ? ORDER BY conical, chapter, verse, 5");
        q.bind(1, edition_id);
        while (q.executeStep()) {
            QStringList cells{QString::fromLatin1(table)};
            for (int i = 1; i < q.getColumnCount(); ++i) {
                const auto col = q.getColumn(i);
                cells << (col.isNull() ? QStringLiteral("<null>")
                                       : QString::fromStdString(col.getString()));
            }
            lines << cells.join(QLatin1Char('|'));
        }
    }
    return lines;
}

// An edition file: edition id with Genesis 1:1-3, in the layout given (the whole one by
// default), and the SQL statements after it.
void write_file(const QString& path, const std::string& id, const std::string& extra_sql = {},
                const edition_layout::Layout& layout = edition_layout::tables()) {
    {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(edition_layout::schema(layout));
    }
    fixture::write_edition_db(path, {{1, "Gen", "Genesis"}}, {{id, id}},
                              fixture::chapter_block(id, 1, 1, 3), {}, false);
    if (!extra_sql.empty()) {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        db.exec(extra_sql);
    }
}

// One row of each apparatus table for edition id, the texts ending in mark.
std::string full_apparatus(const std::string& id, const std::string& mark) {
    const std::string e = "'" + id + "'";
    return "INSERT INTO headings VALUES (" + e + ", 1, 1, 1, 0, 'book', 'Genesis " + mark +
           "');"
           "INSERT INTO footnotes VALUES (" +
           e + ", 1, 1, 2, 0, 3, 'A note " + mark +
           "');"
           "INSERT INTO crossrefs VALUES (" +
           e + ", 1, 1, 2, 0, 0, 5, 'Genesis 1:3 " + mark +
           "', 1, 1, 3, 3);"
           "INSERT INTO spans VALUES (" +
           e + ", 1, 1, 3, 'c0-4');";
}

}  // namespace

class TestApparatus : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir;

    QString path(const QString& name) const { return dir->filePath(name); }

    // A working database as today's program leaves it: the four tables only.
    QString old_working() {
        const QString file = path("bible.db");
        write_file(file, "W", {}, edition_layout::text_only());
        return file;
    }

private Q_SLOTS:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }
    void cleanup() { dir.reset(); }

    // The working database gains the tables; a file of today's layout reads as before.
    void file_without_apparatus_imports_as_before() {
        BibleRepo repo(old_working());
        auto& db = repo.connection();
        for (const char* table : {"headings", "footnotes", "crossrefs", "spans"}) {
            QVERIFY2(db.tableExists(table), table);
        }
        const QString plain = path("plain.db");
        write_file(plain, "P", {}, edition_layout::text_only());
        QCOMPARE(repo.merge_from(plain), QStringLiteral("P - P"));
        QCOMPARE(repo.verses("P", 1, 1).size(), 3);
        QCOMPARE(apparatus_of(db, "P"), QStringList());
    }

    // Imported, replaced whole on import again (also by a file without the tables), and
    // gone with the edition.
    void apparatus_follows_its_edition() {
        BibleRepo repo(old_working());
        auto& db = repo.connection();
        const QString first = path("first.db");
        write_file(first, "E",
                   full_apparatus("E", "one") +
                       "INSERT INTO footnotes VALUES ('E', 1, 1, 3, 1, 0, 'only in the first');"
                       // Another edition's rows in the file are not the file's to give.
                       + full_apparatus("X", "stray"));
        repo.merge_from(first);
        QCOMPARE(
            apparatus_of(db, "E"),
            (QStringList{"headings|1|1|1|0|book|Genesis one", "footnotes|1|1|2|0|3|A note one",
                         "footnotes|1|1|3|1|0|only in the first",
                         "crossrefs|1|1|2|0|0|5|Genesis 1:3 one|1|1|3|3", "spans|1|1|3|c0-4"}));
        QCOMPARE(apparatus_of(db, "X"), QStringList());

        const QString second = path("second.db");
        write_file(second, "E", full_apparatus("E", "two"));
        repo.merge_from(second);
        QCOMPARE(
            apparatus_of(db, "E"),
            (QStringList{"headings|1|1|1|0|book|Genesis two", "footnotes|1|1|2|0|3|A note two",
                         "crossrefs|1|1|2|0|0|5|Genesis 1:3 two|1|1|3|3", "spans|1|1|3|c0-4"}));

        // Another edition's notes stay when one is imported or removed.
        const QString other = path("other.db");
        write_file(other, "O", full_apparatus("O", "kept"));
        repo.merge_from(other);

        const QString bare = path("bare.db");
        write_file(bare, "E", {}, edition_layout::text_only());
        repo.merge_from(bare);
        QCOMPARE(apparatus_of(db, "E"), QStringList());

        repo.merge_from(second);
        QCOMPARE(apparatus_of(db, "E").size(), 4);
        repo.remove_edition("E");
        QCOMPARE(apparatus_of(db, "E"), QStringList());
        QCOMPARE(apparatus_of(db, "O").size(), 4);
    }

    // Today's program copies by its own layout and never reads the new tables: a new file
    // passes its rules and brings its text.
    void new_file_imports_under_the_old_rules() {
        const QString work = old_working();
        const QString file = path("new.db");
        write_file(file, "N", full_apparatus("N", "new"));
        SQLite::Database db(work.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_URI);
        harden_connection(db);
        SQLite::Statement attach(db, "ATTACH DATABASE ? AS src");
        attach.bind(1, read_only_uri(file.toStdString()));
        attach.exec();
        const edition_layout::Layout old_layout = edition_layout::text_only();
        check_source_columns(db, "src", old_layout);
        copy_edition(db, "src", old_layout);
        QCOMPARE(count_rows(db, "SELECT COUNT(*) FROM verses WHERE edition_id = 'N'"), 3);
        QVERIFY(!db.tableExists("footnotes"));
    }

    // The shipped files bring their apparatus, and a rebuilt one leaves no stale rows.
    void shipped_sync_carries_apparatus() {
        const QString app = QFileInfo(dir->path()).canonicalFilePath() + "/app";
        QVERIFY(QDir().mkpath(app + "/resources"));
        QVERIFY(QDir().mkpath(app + "/data"));
        const QString target = app + "/data/bible.db";
        write_file(target, "W", {}, edition_layout::text_only());
        const QString shipped = app + "/resources/S.db";
        write_file(shipped, "S",
                   full_apparatus("S", "old") + "INSERT INTO spans VALUES ('S', 1, 1, 1, 'p0');");
        merge_bundled_databases(Locations(app), target);
        {
            SQLite::Database db(target.toStdString());
            QCOMPARE(apparatus_of(db, "S").size(), 5);
        }
        QVERIFY(QFile::remove(shipped));
        write_file(shipped, "S", full_apparatus("S", "new"));
        merge_bundled_databases(Locations(app), target);
        SQLite::Database db(target.toStdString());
        QCOMPARE(apparatus_of(db, "S").size(), 4);
        QCOMPARE(count_rows(db, "SELECT COUNT(*) FROM footnotes WHERE note_text = 'A note new'"),
                 1);
    }

    // The spans of the first apparatus files, a row a span: a working database that holds
    // them has them rewritten as one text of marks per verse, in their order, when opened;
    // such a file added later brings its other tables and passes over its spans.
    void spans_by_row_are_rewritten() {
        const QString work = old_working();
        const std::string by_row =
            "CREATE TABLE spans (edition_id TEXT NOT NULL, conical INTEGER NOT NULL,"
            " chapter INTEGER NOT NULL, verse INTEGER NOT NULL, seq INTEGER NOT NULL,"
            " kind TEXT NOT NULL, start_offset INTEGER NOT NULL, end_offset INTEGER NOT NULL,"
            " level INTEGER NOT NULL DEFAULT 0,"
            " PRIMARY KEY (edition_id, conical, chapter, verse, seq)) WITHOUT ROWID;";
        {
            SQLite::Database db(work.toStdString(), SQLite::OPEN_READWRITE);
            db.exec(by_row +
                    "INSERT INTO spans VALUES ('W', 1, 1, 1, 1, 'line', 0, 12, 1),"
                    " ('W', 1, 1, 1, 0, 'para', 0, 0, 0), ('W', 1, 1, 1, 2, 'christ', 3, 9, 0),"
                    " ('W', 1, 1, 2, 0, 'divine', 5, 9, 0), ('W', 1, 1, 2, 1, 'added', 0, 2, 0),"
                    " ('W', 1, 1, 3, 0, 'bold', 0, 2, 0);");
        }
        BibleRepo repo(work);
        auto& db = repo.connection();
        QCOMPARE(apparatus_of(db, "W"),
                 (QStringList{"spans|1|1|1|p0 l1:0-12 c3-9", "spans|1|1|2|d5-9 a0-2"}));
        QVERIFY(!db.tableExists("spans_by_row"));
        const ChapterApparatus read = ApparatusReader(db).chapter("W", 1, 1);
        QCOMPARE(read.spans.size(), 5);
        QCOMPARE(read.spans[1].kind, Span::Kind::Line);
        QCOMPARE(read.spans[1].level, 1);
        QCOMPARE(read.spans[1].end, 12);

        const QString file = path("by-row.db");
        write_file(file, "R", {}, edition_layout::text_only());
        {
            SQLite::Database old(file.toStdString(), SQLite::OPEN_READWRITE);
            old.exec(apparatusdb::TABLES);
            old.exec("DROP TABLE spans;" + by_row +
                     "INSERT INTO footnotes VALUES ('R', 1, 1, 2, 0, 3, 'kept');"
                     "INSERT INTO spans VALUES ('R', 1, 1, 1, 0, 'para', 0, 0, 0);");
        }
        QCOMPARE(repo.merge_from(file), QStringLiteral("R - R"));
        QCOMPARE(apparatus_of(db, "R"), QStringList{"footnotes|1|1|2|0|3|kept"});
    }

    // Rows the reader could not use are left out one by one; the edition's text and its
    // good rows come in.
    void bad_rows_are_skipped_data() {
        QTest::addColumn<QString>("row");
        const auto add = [](const char* name, const char* sql) {
            QTest::newRow(name) << QString::fromLatin1(sql);
        };
        add("negative offset", "INSERT INTO footnotes VALUES ('B', 1, 1, 1, 5, -1, 'n')");
        add("offset not whole", "INSERT INTO footnotes VALUES ('B', 1, 1, 1, 5, 2.5, 'n')");
        add("offset as text", "INSERT INTO footnotes VALUES ('B', 1, 1, 1, 5, 'three', 'n')");
        add("offset beyond any verse",
            "INSERT INTO footnotes VALUES ('B', 1, 1, 1, 5, 99999, 'n')");
        add("empty note", "INSERT INTO footnotes VALUES ('B', 1, 1, 1, 5, 0, '')");
        add("note with NUL", "INSERT INTO footnotes VALUES ('B', 1, 1, 1, 5, 0, 'a' || char(0))");
        add("note too long",
            "INSERT INTO footnotes VALUES ('B', 1, 1, 1, 5, 0, printf('%.*c', 20000, 'x'))");
        add("note as blob", "INSERT INTO footnotes VALUES ('B', 1, 1, 1, 5, 0, X'41')");
        add("seq beyond the cap", "INSERT INTO footnotes VALUES ('B', 1, 1, 1, 1000, 0, 'n')");
        add("verse zero", "INSERT INTO footnotes VALUES ('B', 1, 1, 0, 5, 0, 'n')");
        add("unknown heading kind", "INSERT INTO headings VALUES ('B', 1, 1, 1, 5, 'x', 'h')");
        add("heading with separator",
            "INSERT INTO headings VALUES ('B', 1, 1, 1, 5, 'psalm', 'a' || char(8233))");
        add("empty marks", "INSERT INTO spans VALUES ('B', 1, 1, 1, '')");
        add("marks as blob", "INSERT INTO spans VALUES ('B', 1, 1, 1, X'6330')");
        add("marks too long",
            "INSERT INTO spans VALUES ('B', 1, 1, 1, printf('%.*c', 20000, 'p'))");
        add("marks of chapter zero", "INSERT INTO spans VALUES ('B', 1, 0, 1, 'p0')");
        add("target half given",
            "INSERT INTO crossrefs VALUES ('B', 1, 1, 1, 5, 0, 0, 't', 1, NULL, 3, 3)");
        add("target range backwards",
            "INSERT INTO crossrefs VALUES ('B', 1, 1, 1, 5, 0, 0, 't', 1, 1, 3, 2)");
        add("target book zero",
            "INSERT INTO crossrefs VALUES ('B', 1, 1, 1, 5, 0, 0, 't', 0, 1, 3, 3)");
    }
    void bad_rows_are_skipped() {
        QFETCH(QString, row);
        BibleRepo repo(old_working());
        const QString file = path("bad.db");
        write_file(file, "B", full_apparatus("B", "good") + row.toStdString() + ";");
        QCOMPARE(repo.merge_from(file), QStringLiteral("B - B"));
        QCOMPARE(repo.verses("B", 1, 1).size(), 3);
        QCOMPARE(apparatus_of(repo.connection(), "B").size(), 4);
    }

    // Tables of an apparatus name that are not what the reader knows are passed over.
    void unlike_tables_are_passed_over_data() {
        QTest::addColumn<QString>("definition");
        QTest::newRow("other columns")
            << "CREATE TABLE footnotes (edition_id TEXT, conical INTEGER, note TEXT);"
               "INSERT INTO footnotes VALUES ('B', 1, 'n')";
        QTest::newRow("one column more")
            << "CREATE TABLE footnotes (edition_id, conical, chapter, verse, seq, char_offset,"
               " note_text, extra);"
               "INSERT INTO footnotes VALUES ('B', 1, 1, 1, 0, 0, 'n', 1)";
        QTest::newRow("a view") << "CREATE VIEW footnotes AS SELECT 'B' AS edition_id, 1 AS"
                                   " conical, 1 AS chapter, 1 AS verse, 0 AS seq, 0 AS"
                                   " char_offset, 'n' AS note_text";
        QTest::newRow("columns in another order")
            << "CREATE TABLE footnotes (note_text, char_offset, seq, verse, chapter, conical,"
               " edition_id);"
               "INSERT INTO footnotes VALUES ('n', 0, 0, 1, 1, 1, 'B')";
    }
    void unlike_tables_are_passed_over() {
        QFETCH(QString, definition);
        BibleRepo repo(old_working());
        const QString file = path("unlike.db");
        write_file(file, "B", {}, edition_layout::text_only());
        {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
            db.exec(definition.toStdString());
        }
        QCOMPARE(repo.merge_from(file), QStringLiteral("B - B"));
        QCOMPARE(repo.verses("B", 1, 1).size(), 3);
        // Only a table with the reader's columns, in whatever order, gives its rows.
        const qint64 expected = QTest::currentDataTag() == QByteArray("columns in another order");
        QCOMPARE(count_rows(repo.connection(), "SELECT COUNT(*) FROM footnotes"), expected);
    }

    // A verse with far more notes than any edition has keeps the first ones only, and the
    // import does not take long over the rest.
    void notes_per_verse_are_capped() {
        BibleRepo repo(old_working());
        const QString file = path("many.db");
        write_file(file, "M",
                   "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i <"
                   " 99999) INSERT INTO footnotes SELECT 'M', 1, 1, 1, i, 0, '<b>note</b> ' || i"
                   " FROM n;");
        repo.merge_from(file);
        auto& db = repo.connection();
        QCOMPARE(count_rows(db, "SELECT COUNT(*) FROM footnotes WHERE edition_id = 'M'"),
                 edition_layout::MAX_APPARATUS_PER_VERSE);
        // Markup is a note's text like any other; the reader shows it as plain text.
        QCOMPARE(count_rows(db, "SELECT COUNT(*) FROM footnotes WHERE note_text = '<b>note</b> 0'"),
                 1);
    }

    // Rows of verses the file's text lacks are not copied, and a chapter keeps at most its
    // bound of each table, the first by verse and place: a file could otherwise hand the
    // reader millions of rows to read at each showing of one chapter.
    void rows_follow_the_text_and_a_chapter_is_bounded() {
        BibleRepo repo(old_working());
        const QString file = path("crowded.db");
        // Genesis 1 with 40 verses, each with 1,000 notes; notes on verses 41 to 2,000 and
        // on a chapter the text does not have.
        write_file(file, "C",
                   "WITH RECURSIVE v(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM v WHERE i < 40)"
                   " INSERT INTO verses SELECT 'C', 1, 1, i, 'verse ' || i FROM v;"
                   "WITH RECURSIVE v(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM v WHERE i <"
                   " 2000), s(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM s WHERE j < 999)"
                   " INSERT INTO footnotes SELECT 'C', 1, 1, i, j, 0, 'n' FROM v, s"
                   " WHERE i <= 40 OR j < 10;"
                   "INSERT INTO footnotes VALUES ('C', 1, 2, 1, 0, 0, 'no such chapter');"
                   "INSERT INTO headings VALUES ('C', 1, 1, 41, 0, 'psalm', 'no such verse');"
                   "INSERT INTO spans VALUES ('C', 1, 1, 3, 'p0');"
                   "INSERT INTO spans VALUES ('C', 1, 1, 99, 'p0');"
                   "INSERT INTO crossrefs VALUES ('C', 1, 1, 2, 0, 0, 0, 'Genesis 1:3', 1, 1,"
                   " 3, 3);"
                   "INSERT INTO crossrefs VALUES ('C', 1, 1, 77, 0, 0, 0, 'Genesis 1:3', 1, 1,"
                   " 3, 3);");
        QCOMPARE(repo.merge_from(file), QStringLiteral("C - C"));
        auto& db = repo.connection();
        QCOMPARE(count_rows(db, "SELECT COUNT(*) FROM footnotes WHERE edition_id = 'C'"),
                 edition_layout::MAX_APPARATUS_PER_CHAPTER);
        const qint64 whole_verses =
            edition_layout::MAX_APPARATUS_PER_CHAPTER / edition_layout::MAX_APPARATUS_PER_VERSE;
        QCOMPARE(count_rows(db, "SELECT MAX(verse) FROM footnotes WHERE edition_id = 'C'"),
                 whole_verses);
        QCOMPARE(count_rows(db, "SELECT COUNT(*) FROM footnotes WHERE chapter <> 1"), 0);
        QCOMPARE(count_rows(db, "SELECT COUNT(*) FROM headings WHERE edition_id = 'C'"), 0);
        QCOMPARE(count_rows(db, "SELECT group_concat(verse) FROM spans WHERE edition_id = 'C'"), 3);
        QCOMPARE(count_rows(db,
                            "SELECT group_concat(verse) FROM crossrefs WHERE"
                            " edition_id = 'C'"),
                 2);
        // The chapter reads as it shows: each verse its share of what was kept.
        ApparatusReader reader(db);
        const ChapterApparatus chapter = reader.chapter(QStringLiteral("C"), 1, 1);
        QCOMPARE(chapter.footnotes.size(), whole_verses * MAX_VERSE_FOOTNOTES);
        QCOMPARE(chapter.footnotes.last().verse, static_cast<int>(whole_verses));
    }
};

QTEST_GUILESS_MAIN(TestApparatus)
#include "test_apparatus.moc"
