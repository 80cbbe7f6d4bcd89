// The catalogue tool, and the edition databases that the repository ships
// (resources/*.db) and offers for download (catalogue/).

#include <SQLiteCpp/SQLiteCpp.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "booktable.h"
#include "fixturedb.h"
#include "store/editionlayout.h"
#include "store/repo.h"
#include "testutil.h"

using fixture::BookRow;
using fixture::EditionRow;
using fixture::VerseRow;

namespace {

const QString SOURCE_DIR = QStringLiteral(VIRAVEDAD_SOURCE_DIR);

using testutil::Run;

Run run_catalogue(const QStringList& args) {
    return testutil::run_program(QStringLiteral(VIRAVEDAD_CATALOGUE_TOOL), args, 60000);
}

// A file that cannot be opened or parsed gives an empty object. Callers then find an empty
// editions array, and their checks on it fail.
QJsonObject read_json(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(f.readAll()).object();
}

// A file that cannot be opened gives the same empty array as a file without content.
QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The edition databases that the repository carries: shipped ones and the catalogue's.
QStringList repository_databases() {
    // The order is fixed: resources before catalogue, and by name within each folder.
    QStringList paths;
    for (const char* dir : {"resources", "catalogue"}) {
        const QDir d(SOURCE_DIR + QLatin1Char('/') + QLatin1String(dir));
        for (const auto& name : d.entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name)) {
            paths << d.filePath(name);
        }
    }
    return paths;
}

qint64 count(SQLite::Database& db, const std::string& sql, const std::string& bound = {}) {
    SQLite::Statement q(db, sql);
    if (!bound.empty()) {
        q.bind(1, bound);
    }
    q.executeStep();
    return q.getColumn(0).getInt64();
}

// A working database as the store receives it when nothing is installed: the layout's
// tables, empty.
void make_empty_working_db(const QString& path) {
    fixture::write_edition_db(path, {}, {}, {});
}

}  // namespace

// The first four slots run the catalogue tool on small databases made in a temporary folder. The
// others check the files in the source tree, which they open read-only or copy, so that a test run
// leaves them as they were.
class TestShipped : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void catalogue_lists_every_edition();
    void catalogue_rerun_replaces_manifest();
    void catalogue_failures_data();
    void catalogue_failures();

    void repository_databases_exist();
    void repository_database_layout_data();
    void repository_database_layout();
    void repository_database_merges_data();
    void repository_database_merges();
    void first_start_merges_all_editions();
    void repository_catalogue_manifest();
};

void TestShipped::catalogue_lists_every_edition() {
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString a = tmp.filePath(QStringLiteral("one.db"));
    const QString b = tmp.filePath(QStringLiteral("two-editions.db"));
    // The last two arguments of chapter_block are chapters and verses in each: 2 chapters of 3
    // verses give the verse_count of 6 expected below.
    fixture::write_edition_db(a, fixture::standard_books(), {{"ONE", "First edition", "en"}},
                              fixture::chapter_block("ONE", 1, 2, 3));
    auto verses = fixture::chapter_block("TWO", 40, 1, 4);
    const auto more = fixture::chapter_block("THREE", 43, 1, 2);
    verses.insert(verses.end(), more.begin(), more.end());
    // TWO is given before THREE, but the manifest must list THREE first, since "TH" sorts before
    // "TW". This tells id order from the order of insertion.
    fixture::write_edition_db(b, fixture::standard_books(),
                              {{"TWO", std::nullopt, "de"}, {"THREE", "Dritte", "fr"}}, verses);
    {
        // A tag of its own, so that the manifest shows where each field comes from.
        SQLite::Database db(b.toStdString(), SQLite::OPEN_READWRITE);
        // Only the tag changes; the language stays "fr", so a manifest that fills one field from
        // the other fails below. The block closes this connection before the tool reads the file.
        db.exec("UPDATE editions SET bcp47_tag = 'fr-CH' WHERE edition_id = 'THREE'");
    }

    // Neither "site" nor "catalogue" exists yet, so the tool has to create both levels.
    const QString out = tmp.filePath(QStringLiteral("site/catalogue"));
    const Run r = run_catalogue({out, a, b});
    QCOMPARE(r.exit_code, 0);
    QVERIFY2(r.out.contains(QStringLiteral("manifest.json")), qPrintable(r.out));

    // The databases are copied unchanged.
    QCOMPARE(file_bytes(out + QStringLiteral("/one.db")), file_bytes(a));
    QCOMPARE(file_bytes(out + QStringLiteral("/two-editions.db")), file_bytes(b));

    const QJsonObject manifest = read_json(out + QStringLiteral("/manifest.json"));
    const QJsonArray eds = manifest.value(QStringLiteral("editions")).toArray();
    QCOMPARE(int(eds.size()), 3);

    // In argument order, and within one file in edition id order.
    const QJsonObject one = eds[0].toObject();
    QCOMPARE(one.value(QStringLiteral("edition_id")).toString(), QStringLiteral("ONE"));
    QCOMPARE(one.value(QStringLiteral("display_name")).toString(), QStringLiteral("First edition"));
    QCOMPARE(one.value(QStringLiteral("language_subtag")).toString(), QStringLiteral("en"));
    // The key must be present with a JSON null. A key left out would read as undefined, for which
    // isNull() is false.
    QVERIFY(one.value(QStringLiteral("bcp47_tag")).isNull());
    QCOMPARE(one.value(QStringLiteral("verse_count")).toInteger(), 6);
    QCOMPARE(one.value(QStringLiteral("file")).toString(), QStringLiteral("one.db"));

    const QJsonObject three = eds[1].toObject();
    QCOMPARE(three.value(QStringLiteral("edition_id")).toString(), QStringLiteral("THREE"));
    QCOMPARE(three.value(QStringLiteral("display_name")).toString(), QStringLiteral("Dritte"));
    QCOMPARE(three.value(QStringLiteral("bcp47_tag")).toString(), QStringLiteral("fr-CH"));
    QCOMPARE(three.value(QStringLiteral("language_subtag")).toString(), QStringLiteral("fr"));
    QCOMPARE(three.value(QStringLiteral("verse_count")).toInteger(), 2);
    QCOMPARE(three.value(QStringLiteral("file")).toString(), QStringLiteral("two-editions.db"));

    // A null display name stays null: the reader then shows the edition id.
    const QJsonObject two = eds[2].toObject();
    QCOMPARE(two.value(QStringLiteral("edition_id")).toString(), QStringLiteral("TWO"));
    QVERIFY(two.value(QStringLiteral("display_name")).isNull());
    QCOMPARE(two.value(QStringLiteral("verse_count")).toInteger(), 4);
    QCOMPARE(two.value(QStringLiteral("file")).toString(), QStringLiteral("two-editions.db"));

    // Written as the program writes its own JSON: two-blank indentation, ASCII only.
    const QByteArray raw = file_bytes(out + QStringLiteral("/manifest.json"));
    QVERIFY(raw.startsWith("{\n  \"editions\": ["));
    for (char c : raw) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the comparison
        // without the cast.
        QVERIFY(static_cast<unsigned char>(c) < 0x80);
    }
    // A successful run must leave no partial file beside the manifest.
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("/manifest.json.part")));
}

void TestShipped::catalogue_rerun_replaces_manifest() {
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString a = tmp.filePath(QStringLiteral("A.db"));
    const QString b = tmp.filePath(QStringLiteral("B.db"));
    fixture::write_edition_db(a, fixture::standard_books(), {{"A", "A", "en"}},
                              fixture::chapter_block("A", 1, 1, 1));
    fixture::write_edition_db(b, fixture::standard_books(), {{"B", "B", "en"}},
                              fixture::chapter_block("B", 1, 1, 2));
    const QString out = tmp.filePath(QStringLiteral("out"));
    // The first run leaves a manifest of two editions, so the second has something to replace.
    // Were entries added to the old list instead, the size checked after it would not be 1.
    QCOMPARE(run_catalogue({out, a, b}).exit_code, 0);
    QCOMPARE(int(read_json(out + QStringLiteral("/manifest.json"))
                     .value(QStringLiteral("editions"))
                     .toArray()
                     .size()),
             2);

    // The manifest lists what this run was given; a database already inside the folder
    // can be listed again from there.
    QCOMPARE(run_catalogue({out, out + QStringLiteral("/B.db")}).exit_code, 0);
    const QJsonArray eds = read_json(out + QStringLiteral("/manifest.json"))
                               .value(QStringLiteral("editions"))
                               .toArray();
    QCOMPARE(int(eds.size()), 1);
    QCOMPARE(eds[0].toObject().value(QStringLiteral("edition_id")).toString(), QStringLiteral("B"));
    QCOMPARE(eds[0].toObject().value(QStringLiteral("verse_count")).toInteger(), 2);
    // In the second run B.db was both the source and the destination. The comparison with the
    // original shows that it was not emptied or damaged by being copied onto itself.
    QCOMPARE(file_bytes(out + QStringLiteral("/B.db")), file_bytes(b));
}

// Exit code 2 stands for a wrong call and comes with the usage text; 1 stands for a run that
// failed on its input or output. The first column selects a branch in catalogue_failures, so the
// strings there must match these.
void TestShipped::catalogue_failures_data() {
    QTest::addColumn<QString>("case_name");
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QString>("message");

    QTest::newRow("no arguments") << "none" << 2 << "Usage:";
    // "folder only" matches no branch, so the tool gets just the output folder that args starts
    // with.
    QTest::newRow("no databases") << "folder only" << 2 << "Usage:";
    QTest::newRow("missing file") << "missing" << 1 << "no such file";
    QTest::newRow("not a database") << "text" << 1 << "";
    QTest::newRow("empty file") << "empty" << 1 << "not an edition database";
    QTest::newRow("columns in another order") << "reordered" << 1 << "table verses";
    QTest::newRow("no edition row") << "no editions" << 1 << "no row";
    QTest::newRow("name needs escaping") << "bad name" << 1 << "file name";
    QTest::newRow("same name twice") << "twice" << 1 << "file name";
    QTest::newRow("output folder cannot be made") << "bad folder" << 1 << "cannot create";
}

void TestShipped::catalogue_failures() {
    QFETCH(QString, case_name);
    QFETCH(int, exit_code);
    QFETCH(QString, message);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString good = tmp.filePath(QStringLiteral("good.db"));
    fixture::write_edition_db(good, fixture::standard_books(), {{"G", "G", "en"}},
                              fixture::chapter_block("G", 1, 1, 1));
    const QString out = tmp.filePath(QStringLiteral("out"));
    QStringList args{out};

    if (case_name == QLatin1String("none")) {
        args.clear();
    } else if (case_name == QLatin1String("missing")) {
        args << tmp.filePath(QStringLiteral("nothing.db"));
    } else if (case_name == QLatin1String("text") || case_name == QLatin1String("empty")) {
        // SQLite accepts a file of zero bytes as an empty database, so the empty case opens
        // without an error and must be caught by the missing tables. The text case is no database
        // at all.
        const QString p = tmp.filePath(QStringLiteral("x.db"));
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (case_name == QLatin1String("text")) {
            f.write("this is not a database, just some text that is long enough\n");
        }
        // Closing writes out the buffered text before the tool opens the file.
        f.close();
        // The good database comes first, so the run has valid input before it reaches the bad one
        // and must still end without a manifest.
        args << good << p;
    } else if (case_name == QLatin1String("reordered")) {
        const QString p = tmp.filePath(QStringLiteral("r.db"));
        // In verses, verse_text stands ahead of verse. All column names are there, so a check of
        // the names alone would accept the table. The connection closes at the end of this branch,
        // before the tool runs.
        SQLite::Database db(p.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(
            "CREATE TABLE books (conical INTEGER PRIMARY KEY, osis TEXT, long_name TEXT, "
            "testament TEXT);"
            "CREATE TABLE editions (edition_id TEXT PRIMARY KEY, display_name TEXT, "
            "language_subtag TEXT, bcp47_tag TEXT, rights TEXT);"
            "CREATE TABLE book_names (edition_id TEXT, conical INTEGER, name TEXT);"
            "CREATE TABLE verses (edition_id TEXT, conical INTEGER, chapter INTEGER, "
            "verse_text TEXT, verse INTEGER);"
            "INSERT INTO editions VALUES ('R', 'R', 'en', NULL, NULL);");
        args << p;
    } else if (case_name == QLatin1String("no editions")) {
        const QString p = tmp.filePath(QStringLiteral("n.db"));
        // The file has the right layout and one verse of edition N, but its editions table is
        // empty.
        fixture::write_edition_db(p, fixture::standard_books(), {},
                                  fixture::chapter_block("N", 1, 1, 1));
        args << p;
    } else if (case_name == QLatin1String("bad name")) {
        // A blank and a "#" cannot stand unescaped in a URL path; the "#" would begin the
        // fragment.
        const QString p = tmp.filePath(QStringLiteral("my edition#1.db"));
        QVERIFY(QFile::copy(good, p));
        args << p;
    } else if (case_name == QLatin1String("twice")) {
        // Two different paths with the same file name would both be copied to good.db in the
        // output folder.
        QVERIFY(QDir(tmp.path()).mkdir(QStringLiteral("other")));
        const QString p = tmp.filePath(QStringLiteral("other/good.db"));
        QVERIFY(QFile::copy(good, p));
        args << good << p;
    } else if (case_name == QLatin1String("bad folder")) {
        // A file stands where the folder would go.
        args = QStringList{good + QStringLiteral("/sub"), good};
    }

    const Run r = run_catalogue(args);
    QCOMPARE(r.exit_code, exit_code);
    // Messages are looked for in the error output, not in the standard output.
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // A failed run writes no manifest.
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("/manifest.json")));
}

// The other tests take whatever databases the lookup finds. Naming three files here makes a wrong
// source path or a lost file show up as a failure.
void TestShipped::repository_databases_exist() {
    const QStringList paths = repository_databases();
    QVERIFY(paths.contains(SOURCE_DIR + QStringLiteral("/resources/DOVI_Re.db")));
    QVERIFY(paths.contains(SOURCE_DIR + QStringLiteral("/resources/RV1909.db")));
    QVERIFY(paths.contains(SOURCE_DIR + QStringLiteral("/catalogue/KJV.db")));
}

void TestShipped::repository_database_layout_data() {
    QTest::addColumn<QString>("path");
    for (const auto& p : repository_databases()) {
        // The folder is part of the row name, so files of the same name in resources and catalogue
        // stay apart in the results.
        QTest::newRow(
            qPrintable(QFileInfo(p).dir().dirName() + QLatin1Char('/') + QFileInfo(p).fileName()))
            << p;
    }
}

// Exactly the layout, the books of the shared table, and the file compacted.
void TestShipped::repository_database_layout() {
    QFETCH(QString, path);
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);

    // The reader's presence test.
    QCOMPARE(count(db,
                   "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                   "('editions', 'verses')"),
             2);
    QCOMPARE(QString::fromStdString(edition_layout::layout_problem(db)), QString());

    // Every books row is the row of the canonical table, so that editions agree.
    SQLite::Statement q(db, "SELECT conical, osis, long_name, testament FROM books");
    int books = 0;
    while (q.executeStep()) {
        ++books;
        const int conical = q.getColumn(0).getInt();
        const auto* info = book_table::find_osis(q.getColumn(1).getString());
        // The row is found by its OSIS code and then compared by number and names. QVERIFY2 leaves
        // the function on an unknown code, before info is used.
        QVERIFY2(info, q.getColumn(1).getText());
        QCOMPARE(info->conical, conical);
        QCOMPARE(q.getColumn(2).getString(), std::string(info->long_name));
        QCOMPARE(q.getColumn(3).getString(), std::string(info->testament));
    }
    // 66 is a lower bound, because an edition may carry deuterocanonical books too.
    QVERIFY(books >= 66);
    // Each book listed has verses, and each verse a listed book.
    QCOMPARE(count(db, "SELECT COUNT(DISTINCT conical) FROM verses"), qint64(books));
    QCOMPARE(count(db,
                   "SELECT COUNT(*) FROM verses WHERE conical NOT IN (SELECT conical FROM "
                   "books)"),
             0);
    // NULL needs its own test, since comparing it with '' gives NULL and the row would not be
    // counted.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM verses WHERE verse_text IS NULL OR verse_text = ''"),
             0);
    // One edition per file, whose every verse and book name is its own.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM editions"), 1);
    QCOMPARE(count(db,
                   "SELECT COUNT(*) FROM verses WHERE edition_id NOT IN (SELECT edition_id "
                   "FROM editions)"),
             0);
    QCOMPARE(count(db,
                   "SELECT COUNT(*) FROM book_names WHERE edition_id NOT IN (SELECT "
                   "edition_id FROM editions)"),
             0);
    // Compacted: no free pages left behind.
    QCOMPARE(count(db, "PRAGMA freelist_count"), 0);
}

void TestShipped::repository_database_merges_data() {
    repository_database_layout_data();
}

// Each database merges on its own into a working database that holds nothing yet.
void TestShipped::repository_database_merges() {
    QFETCH(QString, path);
    std::string id;
    std::string name;
    qint64 verses = 0;
    qint64 books = 0;
    {
        // The expected values are read straight from the source file, so that they do not depend
        // on BibleRepo. The block closes this connection before the merge opens the same file.
        SQLite::Database src(path.toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement q(src, "SELECT edition_id, display_name FROM editions");
        QVERIFY(q.executeStep());
        id = q.getColumn(0).getString();
        name = q.getColumn(1).getString();
        verses = count(src, "SELECT COUNT(*) FROM verses");
        books = count(src, "SELECT COUNT(*) FROM books");
    }

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString work = tmp.filePath(QStringLiteral("bible.db"));
    make_empty_working_db(work);
    BibleRepo repo(work);
    // merge_from reports the edition as its id and display name, joined by " - ".
    QCOMPARE(repo.merge_from(path), QString::fromStdString(id + " - " + name));

    const QString qid = QString::fromStdString(id);
    const auto eds = repo.editions();
    QCOMPARE(int(eds.size()), 1);
    QCOMPARE(eds[0].id, qid);
    QCOMPARE(qint64(repo.books(qid).size()), books);
    QCOMPARE(count(repo.connection(), "SELECT COUNT(*) FROM verses WHERE edition_id = ?", id),
             verses);
    // Psalm 119 has 176 verses. An edition that follows the Greek numbering, where this psalm is
    // 118, would fail here, so each file must use the Hebrew one.
    QCOMPARE(int(repo.verses(qid, 19, 119).size()), 176);

    // A second merge of the same file changes nothing.
    QCOMPARE(repo.merge_from(path), QString::fromStdString(id + " - " + name));
    // This counts the verses of all editions, so rows doubled by the second merge would show.
    QCOMPARE(count(repo.connection(), "SELECT COUNT(*) FROM verses"), verses);
    repo.close();
}

// The first start as the reader meets it: the default edition copied as the working
// database, the other shipped edition and the catalogue's merged into it.
void TestShipped::first_start_merges_all_editions() {
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString work = tmp.filePath(QStringLiteral("bible.db"));
    QVERIFY(QFile::copy(SOURCE_DIR + QStringLiteral("/resources/DOVI_Re.db"), work));
    // QFile::copy also copies the permissions. From a read-only source tree the working database
    // would be read-only too, and the merges could not write to it.
    QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner);
    BibleRepo repo(work);
    for (const auto& p : repository_databases()) {
        // This edition is already there as the working database itself.
        if (!p.endsWith(QStringLiteral("/DOVI_Re.db"))) {
            repo.merge_from(p);
        }
    }
    QStringList ids;
    for (const auto& e : repo.editions()) {
        ids << e.id;
    }
    // The ids come back sorted, not in merge order: KJV is merged last, because the catalogue
    // folder is read second, yet stands before RV1909. The list is exact, so a database added to
    // either folder must be added here too.
    QCOMPARE(ids, (QStringList{QStringLiteral("DOVI_Re"), QStringLiteral("KJV"),
                               QStringLiteral("RV1909")}));

    // The two shipped languages side by side, each with its own book names.
    const auto en = repo.books(QStringLiteral("DOVI_Re"));
    const auto es = repo.books(QStringLiteral("RV1909"));
    // Both editions hold book 1. Their different names show that a merge does not overwrite the
    // names of the edition already there.
    QCOMPARE(en.first().long_name, QStringLiteral("Genesis"));
    QCOMPARE(es.first().long_name, QStringLiteral("Génesis"));
    QCOMPARE(int(es.size()), 66);
    QCOMPARE(int(en.size()), 80);  // with the 14 deuterocanonical books the module carries
    QCOMPARE(repo.chapter_count(QStringLiteral("RV1909"), 19), 150);
    // Book 43 is John, whose third chapter has 36 verses. This reads verses of an edition that
    // came from the catalogue folder.
    QCOMPARE(int(repo.verses(QStringLiteral("KJV"), 43, 3).size()), 36);
    const auto gen = repo.verses(QStringLiteral("DOVI_Re"), 1, 1);
    QCOMPARE(gen.first().text,
             QStringLiteral("In the beginning, God created the heavens and the earth."));
    repo.close();
}

// The catalogue folder is ready to serve: its manifest lists exactly its databases, with
// the values their editions tables hold.
void TestShipped::repository_catalogue_manifest() {
    const QString dir = SOURCE_DIR + QStringLiteral("/catalogue");
    const QJsonObject manifest = read_json(dir + QStringLiteral("/manifest.json"));
    const QJsonArray eds = manifest.value(QStringLiteral("editions")).toArray();
    // A missing manifest reads as an empty object, so the test stops here and does not go on to
    // loop over nothing.
    QVERIFY(!eds.isEmpty());
    QStringList listed;
    for (const auto& v : eds) {
        const QJsonObject e = v.toObject();
        const QString file = e.value(QStringLiteral("file")).toString();
        // A file is added once for each edition that names it. The folder listing at the end has
        // each name once, so a file listed for two editions would fail there.
        listed << file;
        SQLite::Database db((dir + QLatin1Char('/') + file).toStdString(), SQLite::OPEN_READONLY);
        const std::string id = e.value(QStringLiteral("edition_id")).toString().toStdString();
        SQLite::Statement q(db,
                            "SELECT display_name, language_subtag, bcp47_tag FROM editions "
                            "WHERE edition_id = ?");
        q.bind(1, id);
        // The edition must exist in the very file that the manifest names for it; only then are
        // there columns to compare.
        QVERIFY(q.executeStep());
        QCOMPARE(e.value(QStringLiteral("display_name")).toString().toStdString(),
                 q.getColumn(0).getString());
        QCOMPARE(e.value(QStringLiteral("language_subtag")).toString().toStdString(),
                 q.getColumn(1).getString());
        // A null tag on both sides compares equal, since toString() and getString() each turn null
        // into an empty string.
        QCOMPARE(e.value(QStringLiteral("bcp47_tag")).toString().toStdString(),
                 q.getColumn(2).getString());
        QCOMPARE(e.value(QStringLiteral("verse_count")).toInteger(),
                 count(db, "SELECT COUNT(*) FROM verses WHERE edition_id = ?", id));
    }
    // The manifest keeps the order in which the tool was given its files, while the folder is
    // listed by name. Equal lists mean that no database is left out and none is listed that is not
    // there.
    listed.sort();
    QCOMPARE(listed, QDir(dir).entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name));
}

// The guiless main starts a QCoreApplication, so the tests need no display. The moc file is
// included below because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_GUILESS_MAIN(TestShipped)
#include "test_shipped.moc"
