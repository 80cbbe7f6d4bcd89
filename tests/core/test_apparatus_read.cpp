/*
 * Checks how the apparatus of one chapter (headings, footnotes, cross-references and spans) is
 * read from an edition file, and how the reading options are kept on disk. Each test starts from a
 * fresh file without apparatus tables, adds the tables and rows it needs over its own connection,
 * then reads them back through an ApparatusReader on that connection or through an AppState that
 * opens the file itself. Rows are written raw, bad ones included, so what the checks see is the
 * reader's own filtering, order and limits. The option tests work on small JSON files in the same
 * temporary folder.
 */
#include <SQLiteCpp/SQLiteCpp.h>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "apparatusdb.h"
#include "files/jsonfile.h"
#include "fixturedb.h"
#include "reading/state.h"
#include "store/apparatus.h"
#include "store/repo.h"
#include "testutil.h"

namespace {

namespace adb = apparatusdb;

// DOVI_Re: Genesis 2 chapters, Matthew 1, of 5 verses; no Exodus.
void write_store(const QString& path) {
    // Gathers 10 rows of Genesis and 5 of Matthew, 15 in all. Tests that need a book the edition
    // lacks use Exodus, so adding it here would break them.
    std::vector<fixture::VerseRow> verses;
    for (auto part : {fixture::chapter_block("DOVI_Re", 1, 2, 5),
                      fixture::chapter_block("DOVI_Re", 40, 1, 5)}) {
        verses.insert(verses.end(), part.begin(), part.end());
    }
    fixture::write_edition_db(path, fixture::standard_books(),
                              {{"DOVI_Re", "World English Bible", "en"}}, verses);
    // The fixture writes every table of the layout; these tests start from a file of the
    // older form and add the apparatus tables themselves.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    // IF EXISTS lets this run whichever of the four tables the fixture wrote. The tests then
    // create them anew, and the first one depends on their absence.
    db.exec(
        "DROP TABLE IF EXISTS headings; DROP TABLE IF EXISTS footnotes;"
        " DROP TABLE IF EXISTS crossrefs; DROP TABLE IF EXISTS spans;");
}

}  // namespace

class TestApparatus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function, and for a data-driven test before each of its
    // rows, so no row sees what another wrote. The file has to be written before the connection
    // opens, because OPEN_READWRITE without OPEN_CREATE fails on a missing file.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        db_path_ = dir_->filePath(QStringLiteral("bible.db"));
        write_store(db_path_);
        db_ = std::make_unique<SQLite::Database>(db_path_.toStdString(), SQLite::OPEN_READWRITE);
    }

    void cleanup() {
        // The connection goes before the folder, so the database is closed when its file is
        // deleted. A test may have reset db_ already; resetting an empty pointer does nothing.
        db_.reset();
        dir_.reset();
    }

    void a_file_without_the_tables_reads_as_no_apparatus() {
        // One reader is used for the whole test, made while no table exists. A reader that looked
        // for the tables only when constructed would fail the later checks.
        ApparatusReader reader(*db_);
        QVERIFY(!reader.has_tables());
        QVERIFY(reader.chapter(QStringLiteral("DOVI_Re"), 1, 1).empty());
        // Tables added later, by an import say, are found at the next read.
        adb::create_tables(*db_);
        adb::footnote(*db_, "DOVI_Re", 1, 1, 1, 3, "a note");
        QVERIFY(reader.has_tables());
        QCOMPARE(reader.chapter(QStringLiteral("DOVI_Re"), 1, 1).footnotes.size(), 1);
        // And tables dropped again read as none, without an error.
        db_->exec("DROP TABLE footnotes");
        // The dropped table held the only row, so the chapter is empty though the other three
        // tables are still there.
        QVERIFY(reader.chapter(QStringLiteral("DOVI_Re"), 1, 1).empty());
    }

    void a_chapter_reads_with_all_it_carries_in_order() {
        adb::create_tables(*db_);
        adb::heading(*db_, "DOVI_Re", 1, 1, 1, "book", "GENESIS");
        adb::heading(*db_, "DOVI_Re", 1, 1, 3, "acrostic", "ALEPH");
        // Verse 2's note goes in before verse 1's, so finding "first" at index 0 below shows that
        // the order comes from the verse and not from the insertion.
        adb::footnote(*db_, "DOVI_Re", 1, 1, 2, 4, "second");
        adb::footnote(*db_, "DOVI_Re", 1, 1, 1, 0, "first");
        // The target reads as book, chapter, first verse and last verse: Matthew 1:2 to 1:2. The
        // next row has no target at all, only its text.
        adb::crossref(*db_, "DOVI_Re", 1, 1, 1, 0, 5, "Matthew 1:2", adb::Target{40, 1, 2, 2});
        adb::crossref(*db_, "DOVI_Re", 1, 1, 1, 0, 5, "Isaiah 57:15", std::nullopt);
        adb::span(*db_, "DOVI_Re", 1, 1, 1, "christ", 2, 6);
        adb::span(*db_, "DOVI_Re", 1, 1, 2, "line", 0, 4, 2);
        // Another chapter, another edition: not this chapter's.
        adb::footnote(*db_, "DOVI_Re", 1, 2, 1, 0, "other chapter");
        adb::footnote(*db_, "OTHER", 1, 1, 1, 0, "other edition");

        ApparatusReader reader(*db_);
        const ChapterApparatus found = reader.chapter(QStringLiteral("DOVI_Re"), 1, 1);
        QCOMPARE(found.headings.size(), 2);
        QCOMPARE(found.headings[0].kind, Heading::Kind::Book);
        QCOMPARE(found.headings[1].text, QStringLiteral("ALEPH"));
        // Four footnotes were written; the two of the other chapter and the other edition must not
        // be counted.
        QCOMPARE(found.footnotes.size(), 2);
        QCOMPARE(found.footnotes[0].text, QStringLiteral("first"));
        QCOMPARE(found.footnotes[1].offset, 4);
        QCOMPARE(found.crossrefs.size(), 2);
        QVERIFY(found.crossrefs[0].has_target());
        QCOMPARE(found.crossrefs[0].target_last, 2);
        // Text that did not parse stays text.
        QVERIFY(!found.crossrefs[1].has_target());
        QCOMPARE(found.crossrefs[1].text, QStringLiteral("Isaiah 57:15"));
        QCOMPARE(found.spans.size(), 2);
        QCOMPARE(found.spans[1].kind, Span::Kind::Line);
        QCOMPARE(found.spans[1].level, 2);
    }

    // Each row gives one statement and the counts expected after it, the good rows included. So 1,
    // 1, 0 means the added row was dropped, and a higher number means that something of it was
    // kept.
    void bad_rows_are_skipped_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("footnotes");
        QTest::addColumn<int>("spans");
        QTest::addColumn<int>("headings");
        // One good footnote and one good span are always there.
        QTest::newRow("negative anchor")
            << "INSERT INTO footnotes VALUES ('DOVI_Re',1,1,2,0,-3,'x')" << 1 << 1 << 0;
        QTest::newRow("anchor as text")
            << "INSERT INTO footnotes VALUES ('DOVI_Re',1,1,2,0,'abc','x')" << 1 << 1 << 0;
        QTest::newRow("note as a blob")
            << "INSERT INTO footnotes VALUES ('DOVI_Re',1,1,2,0,1,x'00ff')" << 1 << 1 << 0;
        QTest::newRow("blank note")
            << "INSERT INTO footnotes VALUES ('DOVI_Re',1,1,2,0,1,'  ')" << 1 << 1 << 0;
        QTest::newRow("span ending before it starts")
            << "INSERT INTO spans VALUES ('DOVI_Re',1,1,2,'c5-2')" << 1 << 1 << 0;
        QTest::newRow("negative span")
            << "INSERT INTO spans VALUES ('DOVI_Re',1,1,2,'a-4-2')" << 1 << 1 << 0;
        QTest::newRow("unknown span kind")
            << "INSERT INTO spans VALUES ('DOVI_Re',1,1,2,'<b>0-2')" << 1 << 1 << 0;
        QTest::newRow("marks as a blob")
            << "INSERT INTO spans VALUES ('DOVI_Re',1,1,2,x'63302d32')" << 1 << 1 << 0;
        // The verse keeps its marks that read: c0-2, p1 and l1:5-9.
        QTest::newRow("bad marks among good ones")
            << "INSERT INTO spans VALUES ('DOVI_Re',1,1,2,"
               "'c0-2 x1-2 c3 p1 l1:5-9 d2-1 a0-99999999 p2-3 l1-4 c1-2-3 l:1-2')"
            << 1 << 4 << 0;
        // Leading, doubled and trailing spaces do not spoil the marks: p0 and p1 both read, which
        // with the good span makes 3.
        QTest::newRow("spaces between no marks")
            << "INSERT INTO spans VALUES ('DOVI_Re',1,1,2,' p0  p1 ')" << 1 << 3 << 0;
        QTest::newRow("unknown heading kind")
            << "INSERT INTO headings VALUES ('DOVI_Re',1,1,2,0,'script','x')" << 1 << 1 << 0;
        QTest::newRow("heading as a blob")
            << "INSERT INTO headings VALUES ('DOVI_Re',1,1,2,0,'psalm',x'3c62')" << 1 << 1 << 0;
        // The largest signed 64-bit integer, which SQLite stores as it is. The note is dropped,
        // not moved to some nearer offset.
        QTest::newRow("huge offset")
            << "INSERT INTO footnotes VALUES ('DOVI_Re',1,1,2,0,9223372036854775807,'x')" << 1 << 1
            << 0;
        // Unlike a bad offset, a level that is too high does not cost the mark: the count is 2,
        // and the loop at the end of the test checks that the level came back within 0 to 3.
        QTest::newRow("deep poetry level is kept at the deepest")
            << "INSERT INTO spans VALUES ('DOVI_Re',1,1,2,'l99:0-2')" << 1 << 2 << 0;
        // HTML is text like any other: kept, and shown escaped.
        QTest::newRow("markup in a heading")
            << "INSERT INTO headings VALUES ('DOVI_Re',1,1,2,0,'psalm','<b>x</b>')" << 1 << 1 << 1;
    }

    void bad_rows_are_skipped() {
        QFETCH(QString, sql);
        QFETCH(int, footnotes);
        QFETCH(int, spans);
        QFETCH(int, headings);
        adb::create_tables(*db_);
        // The good rows sit on verse 1 and the rows under test on verse 2, so the two do not mix.
        adb::footnote(*db_, "DOVI_Re", 1, 1, 1, 1, "good");
        adb::span(*db_, "DOVI_Re", 1, 1, 1, "christ", 0, 3);
        // exec throws when SQLite refuses a statement, so a bad row has to get into the table
        // first; it is the reader that must then leave it out.
        db_->exec(sql.toStdString());
        ApparatusReader reader(*db_);
        const ChapterApparatus found = reader.chapter(QStringLiteral("DOVI_Re"), 1, 1);
        QCOMPARE(found.footnotes.size(), footnotes);
        QCOMPARE(found.spans.size(), spans);
        QCOMPARE(found.headings.size(), headings);
        for (const Span& span : found.spans) {
            QVERIFY(span.level >= 0 && span.level <= 3);
        }
    }

    void a_table_with_other_columns_reads_as_absent() {
        adb::create_tables(*db_);
        db_->exec("DROP TABLE footnotes");
        // The name is right but the columns are not. Only this table may drop out: the heading
        // written below must still be read.
        db_->exec("CREATE TABLE footnotes (edition_id TEXT, words TEXT)");
        db_->exec("INSERT INTO footnotes VALUES ('DOVI_Re', 'x')");
        adb::heading(*db_, "DOVI_Re", 1, 1, 1, "psalm", "A Psalm");
        ApparatusReader reader(*db_);
        const ChapterApparatus found = reader.chapter(QStringLiteral("DOVI_Re"), 1, 1);
        QVERIFY(found.footnotes.isEmpty());
        QCOMPARE(found.headings.size(), 1);
    }

    void one_verse_carries_no_more_than_its_share() {
        adb::create_tables(*db_);
        // 100,000 footnotes on one verse, written in one go.
        db_->exec(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999) "
            "INSERT INTO footnotes SELECT 'DOVI_Re', 1, 1, 1, i, 0, 'note ' || i FROM n");
        // This note sorts after all 100,000 others, so a single limit on the rows of the whole
        // chapter would lose it. The expected size is therefore the share of verse 1 plus one.
        adb::footnote(*db_, "DOVI_Re", 1, 1, 2, 0, "the next verse's");
        ApparatusReader reader(*db_);
        const ChapterApparatus found = reader.chapter(QStringLiteral("DOVI_Re"), 1, 1);
        // That verse gives its share, and the next verse still has its note.
        QCOMPARE(found.footnotes.size(), MAX_VERSE_FOOTNOTES + 1);
        QCOMPARE(found.footnotes.last().text, QStringLiteral("the next verse's"));
    }

    void long_texts_are_cut() {
        adb::create_tables(*db_);
        adb::footnote(*db_, "DOVI_Re", 1, 1, 1, 0, std::string(50000, 'n'));
        adb::heading(*db_, "DOVI_Re", 1, 1, 1, "psalm", std::string(5000, 'h'));
        ApparatusReader reader(*db_);
        const ChapterApparatus found = reader.chapter(QStringLiteral("DOVI_Re"), 1, 1);
        // A cut text comes back one character longer than its limit, so code that sizes anything
        // by these constants must allow for the extra one.
        QCOMPARE(found.footnotes[0].text.size(), MAX_NOTE_LENGTH + 1);
        QCOMPARE(found.headings[0].text.size(), MAX_HEADING_LENGTH + 1);
    }

    void the_state_reads_the_panes_chapter_and_drops_targets_in_missing_books() {
        adb::create_tables(*db_);
        // Three cases: a book the edition has, a real book it lacks, and a number that is no book.
        // The last two lose their target but keep their row and text, so the count stays 3.
        adb::crossref(*db_, "DOVI_Re", 1, 1, 1, 0, 0, "Matthew 1:3", adb::Target{40, 1, 3, 3});
        adb::crossref(*db_, "DOVI_Re", 1, 1, 1, 0, 0, "Exodus 1:1", adb::Target{2, 1, 1, 1});
        adb::crossref(*db_, "DOVI_Re", 1, 1, 1, 1, 0, "Nowhere 1:1", adb::Target{999, 1, 1, 1});
        // Closes the test's own connection before the state opens the same file through its repo.
        db_.reset();
        const QString settings = dir_->filePath(QStringLiteral("settings.json"));
        AppState state(std::make_unique<BibleRepo>(db_path_), settings);
        // No settings were saved in this folder, so the panes stand where a new state puts them;
        // the checks need that to be Genesis 1 of this edition.
        const ChapterApparatus found = state.apparatus(0);
        QCOMPARE(found.crossrefs.size(), 3);
        QVERIFY(found.crossrefs[0].has_target());
        QVERIFY(!found.crossrefs[1].has_target());
        QVERIFY(!found.crossrefs[2].has_target());
        QCOMPARE(found.crossrefs[2].text, QStringLiteral("Nowhere 1:1"));
        QVERIFY(state.apparatus(1).crossrefs.size() == 3);
        // The verses a target names, bounded.
        const QList<Verse> passage = state.passage(QStringLiteral("DOVI_Re"), 40, 1, 2, 999);
        // Matthew 1 has 5 verses, so asking for 2 to 999 gives verses 2, 3, 4 and 5.
        QCOMPARE(passage.size(), 4);
        QCOMPARE(passage.first().num, 2);
        state.close_store();
    }

    void the_options_file_is_written_only_once_changed() {
        const QString settings = dir_->filePath(QStringLiteral("settings.json"));
        const QString options_file = reading_file_beside(settings);
        AppState state(std::make_unique<BibleRepo>(db_path_), settings);
        QCOMPARE(state.reading_options(), ReadingOptions{});
        // Saving with the options still at their defaults must not create the options file.
        state.save();
        QVERIFY(!QFile::exists(options_file));
        ReadingOptions options;
        options.paragraphs = true;
        options.christ_red = false;
        // Writes the file at once; no save() stands between this call and the check that the file
        // exists.
        state.set_reading_options(options);
        QVERIFY(QFile::exists(options_file));
        // A second state on the same paths has only the disk to learn the options from, so
        // equality shows that they were written and read back.
        AppState again(std::make_unique<BibleRepo>(db_path_), settings);
        QCOMPARE(again.reading_options(), options);
        // The settings file itself keeps its written form.
        QVERIFY(!read_json_file(settings)->contains("paragraphs"));
    }

    void a_damaged_options_file_gives_the_defaults_for_what_it_lacks() {
        const QString path = dir_->filePath(QStringLiteral("reading.json"));
        // The number 1 is not taken as true, so paragraphs keeps its default, while the proper
        // false for footnotes is used. One bad value does not discard the rest.
        QVERIFY(testutil::write_bytes(path, "{\"paragraphs\": 1, \"footnotes\": false}"));
        ReadingOptions expected;
        expected.footnotes = false;
        QCOMPARE(read_reading_options(path), expected);
        // Text that is not JSON at all gives every option its default.
        QVERIFY(testutil::write_bytes(path, "[not json"));
        QCOMPARE(read_reading_options(path), ReadingOptions{});
    }

private:
    // Members are destroyed in reverse order, so with the folder declared first the connection
    // still closes before the folder is removed, even if cleanup() did not run.
    std::unique_ptr<QTemporaryDir> dir_;
    QString db_path_;
    std::unique_ptr<SQLite::Database> db_;
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestApparatus)
#include "test_apparatus_read.moc"
