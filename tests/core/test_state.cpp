/*
 * Tests how an `AppState` starts, changes and saves itself over a small SQLite store and a JSON
 * settings file. Most tests write a settings file, construct the state over the store and compare
 * its values, then check the bytes on disk or the number of writes a `FileWrites` object counted.
 * Damaged input falls back to defaults, places the store lacks are moved to ones it has, and those
 * repairs stay in memory until a later save. Two records kept beside the settings file, one for
 * the window and pane tops and one for speech, are tested the same way. The fixture store made
 * before each test fixes the editions, books and chapter counts on which the expected places rest.
 */
#include <SQLiteCpp/SQLiteCpp.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <climits>

#include "files/jsonfile.h"
#include "fixturedb.h"
#include "reading/speechrecord.h"
#include "reading/state.h"
#include "settings_writes.h"
#include "store/repo.h"
#include "testutil.h"

// Lets a `ViewRecord` travel through the QVariant-based columns of a Qt Test data table, as
// `view_record_read_data` needs.
Q_DECLARE_METATYPE(ViewRecord)

namespace {

using testutil::pane_text;
using testutil::read_bytes;

// The test fails when the settings file it prepares cannot be written.
void write_bytes(const QString& path, const QByteArray& bytes) {
    // A failed QVERIFY marks the running test as failed but returns from this helper alone, so the
    // calling test still goes on to its next line.
    QVERIFY(testutil::write_bytes(path, bytes));
}

// An edition id outside ASCII, with a character beyond the Basic Multilingual Plane.
const std::string WIDE_ID = "\xC3\x89\xF0\x9D\x94\x85";  // "É𝔅"

// Builds the rows of one book of one edition. `chapters` sets the highest chapter a pane can be
// clamped to: with 3 for DOVI_Re's book 1, a stored chapter 999 becomes 3.
std::vector<fixture::VerseRow> block(const std::string& edition, int conical, int chapters) {
    return fixture::chapter_block(edition, conical, chapters, 2);
}

// ALPHA sorts before DOVI_Re and lacks Exodus; ZED has the New Testament books only;
// EMPTY has no verse at all.
void write_store(const QString& path) {
    // The expected places in the tests follow from these counts. DOVI_Re has 3, 2 and 1 chapters
    // in books 1, 2 and 3; ALPHA has 2 in book 1 and 4 in book 3; ZED has 2 in book 40 and 1 in
    // book 43. A change here moves the clamped results in many tables.
    std::vector<fixture::VerseRow> verses;
    for (auto part : {block("DOVI_Re", 1, 3), block("DOVI_Re", 2, 2), block("DOVI_Re", 3, 1),
                      block("ALPHA", 1, 2), block("ALPHA", 3, 4), block("ZED", 40, 2),
                      block("ZED", 43, 1), block(WIDE_ID, 1, 1)}) {
        verses.insert(verses.end(), part.begin(), part.end());
    }
    // The editions are not listed in id order, so a test that finds ALPHA first shows that the
    // list is sorted on the way. ALPHA has no display name, which the label tests use to see the
    // id stand in for it.
    fixture::write_edition_db(path, fixture::standard_books(),
                              {{"DOVI_Re", "World English Bible", "en"},
                               {"ALPHA", std::nullopt, "es"},
                               {"EMPTY", "Empty", "de"},
                               {"ZED", "Zed", "fr"},
                               {WIDE_ID, "Wide", "el"}},
                              verses);
}

// A record of the window and the panes' tops, in the file's words.
nlohmann::ordered_json frame_json(int x, int y, int width, int height, bool maximized) {
    return {{"x", x}, {"y", y}, {"width", width}, {"height", height}, {"maximized", maximized}};
}

// `conical` is the book number, as in the settings file. An `ordered_json` keeps its members in
// the order given here, so the text made from it is predictable.
nlohmann::ordered_json top_json(const std::string& edition, int conical, int chapter, int verse,
                                int offset) {
    return {{"edition_id", edition},
            {"conical", conical},
            {"chapter", chapter},
            {"top_verse", verse},
            {"top_offset", offset}};
}

// Reads one value of the state by name, so that a single table can cover booleans, numbers,
// strings and whole panes. The type put into the QVariant must match the type of the expected
// value in the row. A name not listed here gives an invalid QVariant.
QVariant field(const AppState& state, const QString& name) {
    if (name == QLatin1String("split")) {
        return state.split();
    }
    if (name == QLatin1String("sync_locked")) {
        return state.sync_locked();
    }
    if (name == QLatin1String("active_pane")) {
        return state.active_pane();
    }
    if (name == QLatin1String("dark_mode")) {
        return state.dark_mode();
    }
    if (name == QLatin1String("font_key")) {
        return state.font_key();
    }
    if (name == QLatin1String("font_size")) {
        return state.font_size();
    }
    if (name == QLatin1String("pane0")) {
        return pane_text(state.pane(0));
    }
    if (name == QLatin1String("pane1")) {
        return pane_text(state.pane(1));
    }
    return {};
}

}  // namespace

// Qt Test calls the private slots one by one. A slot ending in `_data` fills the table for the
// slot of the same name without that ending, which then runs once for each row. `init` runs before
// every such run, so no test sees files left by another.
class TestState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Replacing `dir_` destroys the previous QTemporaryDir, which removes its folder with all
    // files in it. The store is written anew, while `settings_` is just a path: a test that writes
    // nothing there starts without a settings file.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        db_path_ = dir_->filePath(QStringLiteral("bible.db"));
        settings_ = dir_->filePath(QStringLiteral("settings.json"));
        write_store(db_path_);
    }

    // A state needs at least one edition to put its panes on, so construction over a store without
    // editions throws. The message is compared word for word, and the failed start must not leave
    // a settings file behind.
    void no_editions() {
        const QString empty_db = dir_->filePath(QStringLiteral("empty.db"));
        fixture::write_edition_db(empty_db, fixture::standard_books(), {}, {});
        try {
            AppState state(std::make_unique<BibleRepo>(empty_db), settings_);
            // Reached when the constructor returns normally; without this line a missing exception
            // would let the test pass.
            QFAIL("construction did not throw");
        } catch (const std::runtime_error& error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("The Bible database has no editions."));
        }
        QVERIFY(!QFile::exists(settings_));
    }

    void defaults_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("directory");
        // The values differ from the defaults, so if any part of a damaged file were still taken,
        // the comparisons in `defaults` would show it.
        const QByteArray filled =
            R"({"split": true, "dark_mode": false, "font_size": 30, "panes": [{"edition_id": "ZED"}]})";
        // A null QByteArray means that no file is written, while the empty but non-null one in the
        // next row means a file of zero bytes. `defaults` tells them apart with `isNull`.
        QTest::newRow("no file") << QByteArray() << false;
        QTest::newRow("empty file") << QByteArray("") << false;
        QTest::newRow("empty object") << QByteArray("{}") << false;
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") + filled << false;
        // A lone E9 byte followed by a quote is not valid UTF-8. The file is refused as a whole:
        // the well-formed `split` member after it is not taken either.
        QTest::newRow("not UTF-8")
            << QByteArray("{\"font_key\": \"caf\xE9\", \"split\": true}") << false;
        // Cutting off the last byte removes the closing brace, so the text breaks off after
        // members that were complete.
        QTest::newRow("not JSON") << filled.left(filled.size() - 1) << false;
        // The right members are one level too deep here. The root must be an object, and an array
        // holding that object counts as nothing.
        QTest::newRow("array") << QByteArray("[") + filled + "]" << false;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("string") << QByteArray("\"split\"") << false;
        QTest::newRow("unknown members only")
            << QByteArray(R"({"theme": "dark", "zoom": 3})") << false;
        QTest::newRow("directory in its place") << QByteArray() << true;
    }
    void defaults() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, directory);
        const bool has_file = !bytes.isNull();
        if (directory) {
            QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("settings.json")));
        } else if (has_file) {
            write_bytes(settings_, bytes);
        }
        // The counter is set up after the test has prepared the file, so the test's own write is
        // not taken for one by the state.
        FileWrites writes(settings_);
        AppState state(std::make_unique<BibleRepo>(db_path_), settings_);
        QCOMPARE(state.split(), false);
        QCOMPARE(state.sync_locked(), false);
        QCOMPARE(state.active_pane(), 0);
        QCOMPARE(state.dark_mode(), true);
        QCOMPARE(state.font_key(), QStringLiteral("literata"));
        QCOMPARE(state.font_size(), 16);
        // Both panes get a place at the start, including the second one, which is hidden while the
        // view is not split.
        for (const PaneState& pane : {state.pane(0), state.pane(1)}) {
            QCOMPARE(pane_text(pane), QStringLiteral("DOVI_Re 1:1"));
            QVERIFY(!pane.pending_verse.has_value());
        }
        // EMPTY is counted too: an edition without verses is still listed.
        QCOMPARE(state.editions().size(), 5);
        QCOMPARE(state.editions().first().id, QStringLiteral("ALPHA"));
        QCOMPARE(state.visible_panes(), QList<int>{0});
        // Construction never writes the file.
        QCOMPARE(writes.take(), 0);
        if (directory) {
            QVERIFY(QFileInfo(settings_).isDir());
        } else {
            // Existence is checked apart from the bytes because a null and an empty QByteArray
            // compare equal, so the next line alone could not tell a missing file from an empty
            // one.
            QCOMPARE(QFile::exists(settings_), has_file);
            QCOMPARE(read_bytes(settings_), bytes);
        }
    }

    // Without DOVI_Re in the store the default falls to the lowest id. MARK is given second but
    // sorts before ZED, and its lowest book is 40, so both panes start at MARK 40:1 and not at a
    // fixed book 1.
    void default_edition_without_dovi() {
        const QString other_db = dir_->filePath(QStringLiteral("other.db"));
        std::vector<fixture::VerseRow> verses = block("MARK", 40, 2);
        for (auto& row : block("ZED", 43, 1)) {
            verses.push_back(row);
        }
        fixture::write_edition_db(other_db, fixture::standard_books(),
                                  {{"ZED", "Zed", "fr"}, {"MARK", "Mark", "en"}}, verses);
        AppState state(std::make_unique<BibleRepo>(other_db), settings_);
        // The first edition by id, on its first book.
        QCOMPARE(pane_text(state.pane(0)), QStringLiteral("MARK 40:1"));
        QCOMPARE(pane_text(state.pane(1)), QStringLiteral("MARK 40:1"));
    }

    void values_read() {
        // The members stand in another order than the program writes, and `extra` and `note` are
        // unknown to it. Neither may disturb the reading. Both places exist in the fixture store,
        // so no repair hides a wrongly read number.
        write_bytes(settings_, R"({
            "font_size": 22, "font_key": "serif", "dark_mode": false, "active_pane": 1,
            "sync_locked": true, "split": true, "extra": [1, 2],
            "panes": [{"edition_id": "ALPHA", "conical": 3, "chapter": 4, "note": "x"},
                      {"chapter": 2, "conical": 2, "edition_id": "DOVI_Re"}]})");
        AppState state(std::make_unique<BibleRepo>(db_path_), settings_);
        QCOMPARE(state.split(), true);
        QCOMPARE(state.sync_locked(), true);
        QCOMPARE(state.active_pane(), 1);
        QCOMPARE(state.dark_mode(), false);
        QCOMPARE(state.font_key(), QStringLiteral("serif"));
        QCOMPARE(state.font_size(), 22);
        QCOMPARE(pane_text(state.pane(0)), QStringLiteral("ALPHA 3:4"));
        QCOMPARE(pane_text(state.pane(1)), QStringLiteral("DOVI_Re 2:2"));
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(state.visible_panes(), (QList<int>{0, 1}));
    }

    // Each row breaks or stretches one member and names the value to look at. The rule behind the
    // table is that a member of the wrong type counts as absent and takes its default, without
    // spoiling its neighbours; nothing is converted, so the string "true" is not a true.
    void member_values_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("expected");
        auto row = [](const char* tag, const char* bytes, const char* name, QVariant expected) {
            QTest::newRow(tag) << QByteArray(bytes) << QString::fromLatin1(name) << expected;
        };
        row("split as string", R"({"split": "true"})", "split", false);
        row("split as number", R"({"split": 1})", "split", false);
        row("split null", R"({"split": null})", "split", false);
        row("sync_locked as string", R"({"sync_locked": "yes"})", "sync_locked", false);
        row("dark_mode as number", R"({"dark_mode": 0})", "dark_mode", true);
        row("dark_mode as string", R"({"dark_mode": "false"})", "dark_mode", true);
        row("font_key as number", R"({"font_key": 5})", "font_key", QStringLiteral("literata"));
        row("font_key null", R"({"font_key": null})", "font_key", QStringLiteral("literata"));
        row("font_key as array", R"({"font_key": ["serif"]})", "font_key",
            QStringLiteral("literata"));
        row("font_key unknown text", R"({"font_key": "comic"})", "font_key",
            QStringLiteral("comic"));
        row("font_key empty", R"({"font_key": ""})", "font_key", QString(""));
        row("font_key escaped", R"({"font_key": "s\u00e9rif"})", "font_key",
            QString::fromUtf8("s\xC3\xA9rif"));
        row("font_size as string", R"({"font_size": "20"})", "font_size", 16);
        row("font_size fraction", R"({"font_size": 20.5})", "font_size", 16);
        // The JSON parser stores 20.0 as a floating-point number, and a whole value does not make
        // it an integer. The same holds for 2e1 in the next row, so both give the default 16.
        row("font_size integral fraction", R"({"font_size": 20.0})", "font_size", 16);
        row("font_size exponent", R"({"font_size": 2e1})", "font_size", 16);
        // One more than the largest int. The value is neither wrapped round nor clamped to the
        // limit but dropped, which gives 16. The largest int itself is kept, as a later row shows.
        row("font_size above int", R"({"font_size": 2147483648})", "font_size", 16);
        row("font_size below int", R"({"font_size": -2147483649})", "font_size", 16);
        // A number too long for 64 bits is parsed as floating point, so it falls under the same
        // rule as a fraction.
        row("font_size beyond 64 bits", R"({"font_size": 99999999999999999999999})", "font_size",
            16);
        // Sizes outside the offered range are taken as stored (font_size_kept_as_stored).
        row("font_size int max", R"({"font_size": 2147483647})", "font_size", 2147483647);
        // INT_MIN is used because the literal 2147483648 does not fit an int, so its negation
        // would have a wider type than the int that `field` puts into its QVariant.
        row("font_size int min", R"({"font_size": -2147483648})", "font_size", INT_MIN);
        row("font_size zero", R"({"font_size": 0})", "font_size", 0);
        row("font_size lowest", R"({"font_size": 10})", "font_size", 10);
        row("font_size highest", R"({"font_size": 28})", "font_size", 28);
        // An index that is a valid int is clamped to the two panes: 7 becomes 1 and -2 becomes 0.
        // These rows set `split`, since without it the second pane is hidden and the index falls
        // back to 0, as the two rows about a missing split show.
        row("active_pane 7", R"({"split": true, "active_pane": 7})", "active_pane", 1);
        row("active_pane -2", R"({"split": true, "active_pane": -2})", "active_pane", 0);
        row("active_pane 1", R"({"split": true, "active_pane": 1})", "active_pane", 1);
        row("active_pane 1 not split", R"({"split": false, "active_pane": 1})", "active_pane", 0);
        row("active_pane 1 split absent", R"({"active_pane": 1})", "active_pane", 0);
        row("active_pane as string", R"({"split": true, "active_pane": "1"})", "active_pane", 0);
        row("active_pane fraction", R"({"split": true, "active_pane": 1.0})", "active_pane", 0);
        // 4294967296 lies beyond int and so counts as absent, giving pane 0. Were it clamped like
        // the 7 above, the result would be 1.
        row("active_pane beyond int", R"({"split": true, "active_pane": 4294967296})",
            "active_pane", 0);
        row("panes an object", R"({"panes": {"edition_id": "ZED"}})", "pane0",
            QStringLiteral("DOVI_Re 1:1"));
        row("panes a string", R"({"panes": "ZED"})", "pane0", QStringLiteral("DOVI_Re 1:1"));
        row("pane not an object", R"({"panes": [5, {"edition_id": "ZED"}]})", "pane0",
            QStringLiteral("DOVI_Re 1:1"));
        // Panes are matched by position. The null entry leaves pane 0 at its default but still
        // takes up its place, so ZED goes to pane 1 and not to pane 0.
        row("pane after a bad one", R"({"panes": [null, {"edition_id": "ZED"}]})", "pane1",
            QStringLiteral("ZED 40:1"));
        row("pane an array", R"({"panes": [["ZED", 43, 1]]})", "pane0",
            QStringLiteral("DOVI_Re 1:1"));
        row("edition_id as number", R"({"panes": [{"edition_id": 5}]})", "pane0",
            QStringLiteral("DOVI_Re 1:1"));
        // The members of a pane fall back one at a time: the null edition becomes the default
        // DOVI_Re, while chapter 2 beside it is kept.
        row("edition_id null", R"({"panes": [{"edition_id": null, "chapter": 2}]})", "pane0",
            QStringLiteral("DOVI_Re 1:2"));
        row("conical as string", R"({"panes": [{"conical": "2", "chapter": 2}]})", "pane0",
            QStringLiteral("DOVI_Re 1:2"));
        row("conical fraction", R"({"panes": [{"conical": 2.5}]})", "pane0",
            QStringLiteral("DOVI_Re 1:1"));
        // Here the book is good and the chapter is not: 2.0 is no integer, so the chapter falls to
        // 1 while book 2 stays.
        row("chapter integral fraction", R"({"panes": [{"conical": 2, "chapter": 2.0}]})", "pane0",
            QStringLiteral("DOVI_Re 2:1"));
        row("chapter as string", R"({"panes": [{"chapter": "3"}]})", "pane0",
            QStringLiteral("DOVI_Re 1:1"));
        // A chapter that is a valid int but too high would be clamped to 3, the last chapter of
        // this book. This one does not fit an int, so it is treated as absent and gives 1.
        row("chapter beyond int", R"({"panes": [{"chapter": 10000000002}]})", "pane0",
            QStringLiteral("DOVI_Re 1:1"));
        row("one pane", R"({"panes": [{"edition_id": "ZED", "conical": 43}]})", "pane1",
            QStringLiteral("DOVI_Re 1:1"));
        row("empty panes", R"({"panes": []})", "pane0", QStringLiteral("DOVI_Re 1:1"));
        // With more entries than panes the first two are taken; the third, EMPTY, shows up in
        // neither this row nor the next.
        row("three panes, second",
            R"({"panes": [{"edition_id": "ALPHA"}, {"edition_id": "ZED"}, {"edition_id": "EMPTY"}]})",
            "pane1", QStringLiteral("ZED 40:1"));
        row("three panes, first",
            R"({"panes": [{"edition_id": "ALPHA"}, {"edition_id": "ZED"}, {"edition_id": "EMPTY"}]})",
            "pane0", QStringLiteral("ALPHA 1:1"));
    }
    void member_values() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QVariant, expected);
        write_bytes(settings_, bytes);
        AppState state(std::make_unique<BibleRepo>(db_path_), settings_);
        QCOMPARE(field(state, name), expected);
    }

    // A hand-edited size outside the offered 10 to 28 stays in the state and in the file
    // as stored; only the size the text is drawn at is bounded, where no drawing could
    // finish.
    void font_size_kept_as_stored_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("drawn");
        QTest::newRow("offered") << 22 << 22;
        QTest::newRow("above the offered sizes") << 99 << 99;
        QTest::newRow("below the offered sizes") << 8 << 8;
        QTest::newRow("the drawing's bound") << 200 << 200;
        // From here the two columns part. The drawn size is held between 1 and 200: 8000 is drawn
        // at 200, and 0 and -3 are drawn at 1, while 99 and 8 pass unchanged although they lie
        // outside the offered sizes.
        QTest::newRow("a layout that would hang") << 8000 << 200;
        QTest::newRow("int max") << 2147483647 << 200;
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("negative") << -3 << 1;
    }
    void font_size_kept_as_stored() {
        QFETCH(int, stored);
        QFETCH(int, drawn);
        write_bytes(settings_, QByteArray(R"({"font_size": )") + QByteArray::number(stored) + "}");
        AppState state(std::make_unique<BibleRepo>(db_path_), settings_);
        QCOMPARE(state.font_size(), stored);
        // The two getters must stay separate. If the bounded size were stored in place of the read
        // one, the next save would replace the user's 8000 with 200.
        QCOMPARE(state.drawn_font_size(), drawn);
        // Any later save writes it back as it was.
        state.set_split(true);
        const auto file = read_json_file(settings_);
        QVERIFY(file.has_value());
        QCOMPARE(file->value("font_size", 0), stored);
    }

    // A pending verse belongs to a jump made in the running program, so one found in the file is
    // ignored even when it is a sound number. The book beside it is still read, which the place
    // 2:1 shows.
    void pending_verse_not_read() {
        write_bytes(settings_, R"({"panes": [{"conical": 2, "pending_verse": 2},
                                             {"pending_verse": 1}]})");
        AppState state(std::make_unique<BibleRepo>(db_path_), settings_);
        QCOMPARE(pane_text(state.pane(0)), QStringLiteral("DOVI_Re 2:1"));
        QVERIFY(!state.pane(0).pending_verse.has_value());
        QVERIFY(!state.pane(1).pending_verse.has_value());
    }

    // The stored values here have the right types but may name a place the store does not have.
    // The columns hold what the file says and the place pane 0 must end up on.
    void repaired_panes_data() {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<int>("conical");
        QTest::addColumn<int>("chapter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("in range") << "ALPHA" << 3 << 4 << "ALPHA 3:4";
        QTest::newRow("chapter 0") << "DOVI_Re" << 2 << 0 << "DOVI_Re 2:1";
        QTest::newRow("chapter negative") << "DOVI_Re" << 2 << -4 << "DOVI_Re 2:1";
        // The chapter is clamped to the range of its book: 999 becomes 3, the last chapter of book
        // 1, and in the rows before, 0 and -4 become 1.
        QTest::newRow("chapter 999") << "DOVI_Re" << 1 << 999 << "DOVI_Re 1:3";
        // When the edition lacks the book, the pane goes to the edition's first book at chapter 1.
        // The stored chapter 2 is dropped with the book, although ALPHA's book 1 does have a
        // second chapter.
        QTest::newRow("book the edition lacks") << "ALPHA" << 2 << 2 << "ALPHA 1:1";
        QTest::newRow("book lacking, edition starts later") << "ZED" << 1 << 1 << "ZED 40:1";
        QTest::newRow("book that exists nowhere") << "DOVI_Re" << 99 << 5 << "DOVI_Re 1:1";
        // The fallback is the first edition by id, not the default edition.
        QTest::newRow("removed edition") << "GONE" << 3 << 1 << "ALPHA 1:1";
        QTest::newRow("edition id empty") << "" << 3 << 1 << "ALPHA 1:1";
        // Without verses there is no first book to go to and no range to clamp to, so even chapter
        // 99 is left as it is.
        QTest::newRow("edition without verses") << "EMPTY" << 7 << 99 << "EMPTY 7:99";
    }
    void repaired_panes() {
        QFETCH(QString, edition);
        QFETCH(int, conical);
        QFETCH(int, chapter);
        QFETCH(QString, expected);
        nlohmann::ordered_json pane = {
            {"edition_id", edition.toStdString()}, {"conical", conical}, {"chapter", chapter}};
        // The explicit `array` call makes a list of one pane; nested braces alone leave it to the
        // library to choose between a list and a copy of its single element.
        nlohmann::ordered_json root = {{"panes", nlohmann::ordered_json::array({pane})}};
        const QByteArray bytes = QByteArray::fromStdString(root.dump());
        write_bytes(settings_, bytes);
        FileWrites writes(settings_);
        AppState state(std::make_unique<BibleRepo>(db_path_), settings_);
        QCOMPARE(pane_text(state.pane(0)), expected);
        // A pane that names no edition takes the default edition.
        QCOMPARE(pane_text(state.pane(1)), QStringLiteral("DOVI_Re 1:1"));
        // Repairs stay in memory until the next change.
        QCOMPARE(writes.take(), 0);
        QCOMPARE(read_bytes(settings_), bytes);
    }

    // Pins the file byte for byte: two-space indent, a fixed order of members and no line break at
    // the end. Then a second state reads the file back, so writing and reading are tested against
    // each other.
    void written_form() {
        AppState state(std::make_unique<BibleRepo>(db_path_), settings_);
        state.set_split(true);
        state.set_active(1);
        state.set_dark_mode(false);
        state.set_font_key(QStringLiteral("serif"));
        state.set_font_size(18);
        state.go_to_place(0, Place{QStringLiteral("DOVI_Re"), 2, 2, 4});
        state.go_to_place(1, Place{QString::fromStdString(WIDE_ID), 1, 1, std::nullopt});
        // Set up after the setters, which save as well, so that the count of 1 belongs to `save`
        // alone.
        FileWrites writes(settings_);
        state.save();
        QCOMPARE(writes.take(), 1);
        // Characters outside ASCII are written as escapes. The second one of `WIDE_ID` is U+1D505,
        // which does not fit four hex digits and becomes the surrogate pair d835 and dd05. Read
        // back, the pair must give the same id again, or the edition would not be found.
        const QByteArray expected =
            "{\n"
            "  \"split\": true,\n"
            "  \"sync_locked\": false,\n"
            "  \"active_pane\": 1,\n"
            "  \"dark_mode\": false,\n"
            "  \"font_key\": \"serif\",\n"
            "  \"font_size\": 18,\n"
            "  \"panes\": [\n"
            "    {\n"
            "      \"edition_id\": \"DOVI_Re\",\n"
            "      \"conical\": 2,\n"
            "      \"chapter\": 2,\n"
            "      \"pending_verse\": null\n"
            "    },\n"
            "    {\n"
            "      \"edition_id\": \"\\u00c9\\ud835\\udd05\",\n"
            "      \"conical\": 1,\n"
            "      \"chapter\": 1,\n"
            "      \"pending_verse\": null\n"
            "    }\n"
            "  ]\n"
            "}";
        QCOMPARE(read_bytes(settings_), expected);
        // The pending verse is written as null but stays for the next rendering.
        QCOMPARE(state.pane(0).pending_verse, std::optional<int>(4));

        AppState again(std::make_unique<BibleRepo>(db_path_), settings_);
        QCOMPARE(again.split(), true);
        QCOMPARE(again.active_pane(), 1);
        QCOMPARE(again.dark_mode(), false);
        QCOMPARE(again.font_key(), QStringLiteral("serif"));
        QCOMPARE(again.font_size(), 18);
        QCOMPARE(pane_text(again.pane(0)), QStringLiteral("DOVI_Re 2:2"));
        QCOMPARE(again.pane(1).edition_id, QString::fromStdString(WIDE_ID));
        // The verse 4 that was pending in the first state is not handed on, since the file holds
        // null for it.
        QVERIFY(!again.pane(0).pending_verse.has_value());
    }

    // A data folder that cannot be written: changes stay in memory without trying the file,
    // and a bookmark change is refused in words, leaving the bookmarks as they were.
    void kept_in_memory_writes_nothing() {
        AppState state(std::make_unique<BibleRepo>(db_path_), settings_);
        // Must come before the first change, since each setter would otherwise try to save. The
        // file is absent afterwards, and the font size shows that the change itself was taken.
        state.keep_in_memory();
        FileWrites writes(settings_);
        state.set_split(true);
        state.set_font_size(20);
        state.next_chapter();
        state.save();
        QCOMPARE(writes.take(), 0);
        QVERIFY(!QFile::exists(settings_));
        QCOMPARE(state.font_size(), 20);
        try {
            state.set_bookmarked(0, 1, true);
            QFAIL("the bookmark was taken");
        } catch (const std::runtime_error& error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("The bookmark cannot be saved: the data folder cannot be "
                                    "written to."));
        }
        // The refusal must leave no trace in memory either, or the mark would be shown and then be
        // gone at the next start.
        QVERIFY(!state.is_bookmarked(0, 1));
    }

    // A store that refuses writes (a read-only file or folder) is said in words, not in the
    // engine's.
    void bookmark_on_a_read_only_store_is_said_in_words() {
        AppState state(std::make_unique<BibleRepo>(db_path_), settings_);
        // This mark is set while the store still takes writes, so that the loop below has
        // something to remove.
        state.set_bookmarked(0, 2, true);
        // With `query_only` on, SQLite refuses changes made through this connection. It has to be
        // the state's own connection, because the setting does not reach others.
        state.store().connection().exec("PRAGMA query_only = ON");
        // Both directions are tried: the first pass adds a mark at 1, the second removes the one
        // at 2. Each would really change the store, so neither can succeed by having nothing to
        // do.
        for (const bool bookmarked : {true, false}) {
            try {
                state.set_bookmarked(0, bookmarked ? 1 : 2, bookmarked);
                QFAIL("the change was taken");
            } catch (const std::runtime_error& error) {
                QCOMPARE(QString::fromUtf8(error.what()),
                         QStringLiteral("The bookmark cannot be saved: the data folder cannot "
                                        "be written to."));
            }
        }
        QVERIFY(!state.is_bookmarked(0, 1));
        QVERIFY(state.is_bookmarked(0, 2));
    }

    // An explicit `save` writes the defaults out in full, including the pane that is hidden, so
    // the file does not depend on what was changed before.
    void written_form_of_defaults() {
        AppState state(std::make_unique<BibleRepo>(db_path_), settings_);
        state.save();
        QCOMPARE(read_bytes(settings_),
                 QByteArray("{\n  \"split\": false,\n  \"sync_locked\": false,\n"
                            "  \"active_pane\": 0,\n  \"dark_mode\": true,\n"
                            "  \"font_key\": \"literata\",\n  \"font_size\": 16,\n"
                            "  \"panes\": [\n"
                            "    {\n      \"edition_id\": \"DOVI_Re\",\n      \"conical\": 1,\n"
                            "      \"chapter\": 1,\n      \"pending_verse\": null\n    },\n"
                            "    {\n      \"edition_id\": \"DOVI_Re\",\n      \"conical\": 1,\n"
                            "      \"chapter\": 1,\n      \"pending_verse\": null\n    }\n"
                            "  ]\n}"));
    }

    void save_failure_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("parent is a file") << "file";
        QTest::newRow("directory in its place") << "directory";
        QTest::newRow("read-only directory") << "read-only";
    }
    void save_failure() {
        QFETCH(QString, kind);
        QString path = settings_;
        const QString locked = dir_->filePath(QStringLiteral("locked"));
        if (kind == QLatin1String("file")) {
            write_bytes(dir_->filePath(QStringLiteral("plain")), "x");
            // The path runs through a plain file as if it were a folder, so nothing can be created
            // there.
            path = dir_->filePath(QStringLiteral("plain/settings.json"));
        } else if (kind == QLatin1String("directory")) {
            QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("settings.json")));
        } else {
            QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("locked")));
            // Read and execute without write: the folder can be entered and listed, but no file
            // can be made in it.
            QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            // Permission bits do not bind root, for whom the save would succeed and the test would
            // fail wrongly. The question is put to the system instead of looking at the user id.
            if (::access(QFile::encodeName(locked).constData(), W_OK) == 0) {
                QSKIP("the directory stays writable for this user (root)");
            }
            path = locked + QStringLiteral("/settings.json");
        }
        AppState state(std::make_unique<BibleRepo>(db_path_), path);
        // The change is made in memory first and saved after, so the exception reports the failed
        // save while the new value stands. Callers must not take the exception to mean that
        // nothing changed.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, state.set_split(true));
        QCOMPARE(state.split(), true);
        // The move stays in memory though its save failed.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, state.set_chapter(2));
        // Starts from the chapter 2 kept by the failed call before it, and so reaches 3, DOVI_Re's
        // last chapter in book 1. Had either move been undone, the place below would differ.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, state.next_chapter());
        QCOMPARE(pane_text(state.pane(0)), QStringLiteral("DOVI_Re 1:3"));
        if (kind == QLatin1String("read-only")) {
            QVERIFY(QFile::setPermissions(
                locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
            // The failed saves must not leave an empty or partial file under the settings name.
            QVERIFY(!QFile::exists(path));
        }
    }

    void set_active_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("expected");
        QTest::newRow("7") << 7 << 1;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("-2") << -2 << 0;
        QTest::newRow("int min") << INT_MIN << 0;
    }
    void set_active() {
        QFETCH(int, index);
        QFETCH(int, expected);
        // The file starts with pane 1 active, so the rows that expect 0 need a real change. The
        // rows for 7 and 1 end where they began and still count one write: the setter saves
        // without checking whether the value differs.
        write_bytes(settings_, R"({"split": true, "active_pane": 1})");
        AppState state(std::make_unique<BibleRepo>(db_path_), settings_);
        FileWrites writes(settings_);
        state.set_active(index);
        QCOMPARE(state.active_pane(), expected);
        QCOMPARE(writes.take(), 1);
        QCOMPARE(read_json_file(settings_)->at("active_pane").get<int>(), expected);
    }

    // Hiding the second pane makes pane 0 active, because the active pane has to be visible.
    // Showing it again does not bring back the old choice, so the index stays 0. The lock is
    // independent of the split and survives both steps.
    void set_split() {
        write_bytes(settings_,
                    R"({"split": true, "sync_locked": true, "active_pane": 1,
                        "panes": [{"conical": 2}, {"edition_id": "ZED", "conical": 43}]})");
        AppState state(std::make_unique<BibleRepo>(db_path_), settings_);
        FileWrites writes(settings_);
        state.set_split(false);
        QCOMPARE(writes.take(), 1);
        QCOMPARE(state.split(), false);
        QCOMPARE(state.active_pane(), 0);
        QCOMPARE(state.sync_locked(), true);
        QCOMPARE(state.visible_panes(), QList<int>{0});
        state.set_split(true);
        QCOMPARE(writes.take(), 1);
        QCOMPARE(state.active_pane(), 0);
        QCOMPARE(state.sync_locked(), true);
        QCOMPARE(state.visible_panes(), (QList<int>{0, 1}));
        // Showing or hiding the second pane moves no pane.
        QCOMPARE(pane_text(state.pane(0)), QStringLiteral("DOVI_Re 2:1"));
        QCOMPARE(pane_text(state.pane(1)), QStringLiteral("ZED 43:1"));
        const auto stored = read_json_file(settings_);
        QCOMPARE(stored->at("split").get<bool>(), true);
        QCOMPARE(stored->at("sync_locked").get<bool>(), true);
    }

    void set_sync_locked_data() {
        QTest::addColumn<int>("active");
        QTest::addColumn<QString>("pane0");
        QTest::addColumn<QString>("pane1");
        // The other pane takes book and chapter unclamped: ALPHA lacks Exodus, and DOVI_Re's
        // Leviticus has one chapter.
        QTest::newRow("pane 0 active") << 0 << "DOVI_Re 2:2"
                                       << "ALPHA 2:2";
        QTest::newRow("pane 1 active") << 1 << "DOVI_Re 3:4"
                                       << "ALPHA 3:4";
    }
    void set_sync_locked() {
        QFETCH(int, active);
        QFETCH(QString, pane0);
        QFETCH(QString, pane1);
        write_bytes(settings_, R"({"split": true, "active_pane": )" + QByteArray::number(active) +
                                   R"(, "panes": [{"conical": 2, "chapter": 2},
                                        {"edition_id": "ALPHA", "conical": 3, "chapter": 4}]})");
        AppState state(std::make_unique<BibleRepo>(db_path_), settings_);
        // `1 - active` is the index of the other pane, the one the lock will move. Going to its
        // own place with a verse added leaves book and chapter alone and sets a pending verse,
        // which must outlive the move.
        Place target = state.place(1 - active);
        target.verse = 9;
        state.go_to_place(1 - active, target);
        // Counting starts after this preparation, so the single write below is that of the lock,
        // with the moved pane already in it.
        FileWrites writes(settings_);
        state.set_sync_locked(true);
        QCOMPARE(writes.take(), 1);
        QCOMPARE(state.sync_locked(), true);
        QCOMPARE(pane_text(state.pane(0)), pane0);
        QCOMPARE(pane_text(state.pane(1)), pane1);
        QCOMPARE(state.pane(1 - active).pending_verse, std::optional<int>(9));
        const auto stored = read_json_file(settings_);
        QCOMPARE(stored->at("sync_locked").get<bool>(), true);
        // The unclamped chapter is what goes into the file too, so memory and file agree after the
        // lock is set.
        QCOMPARE(stored->at("panes").at(1 - active).at("chapter").get<int>(),
                 state.pane(1 - active).chapter);

        // Clearing the lock moves nothing.
        state.set_sync_locked(false);
        QCOMPARE(writes.take(), 1);
        QCOMPARE(state.sync_locked(), false);
        QCOMPARE(pane_text(state.pane(0)), pane0);
        QCOMPARE(pane_text(state.pane(1)), pane1);
    }

    void refresh_editions() {
        write_bytes(settings_, R"({"panes": [{"edition_id": "ZED", "conical": 43},
                                             {"conical": 1, "chapter": 3}]})");
        AppState state(std::make_unique<BibleRepo>(db_path_), settings_);
        // Gives pane 0 a pending verse without moving it, to see below that the verse is kept when
        // the pane has to change its edition.
        Place target = state.place(0);
        target.verse = 2;
        state.go_to_place(0, target);
        {
            // Another connection removes ZED and DOVI_Re's Genesis 3, as a removal would.
            SQLite::Database db(db_path_.toStdString(), SQLite::OPEN_READWRITE);
            // The block closes this connection before the state looks at the store again. The rows
            // are removed behind the state's back, so its list of editions is out of date until
            // `refresh_editions` runs.
            db.exec("DELETE FROM verses WHERE edition_id = 'ZED'");
            db.exec("DELETE FROM editions WHERE edition_id = 'ZED'");
            db.exec(
                "DELETE FROM verses WHERE edition_id = 'DOVI_Re' AND conical = 1 AND "
                "chapter = 3");
        }
        FileWrites writes(settings_);
        // With false the panes are repaired in memory without a save; the default argument, used
        // further down, saves.
        state.refresh_editions(false);
        QCOMPARE(writes.take(), 0);
        QCOMPARE(state.editions().size(), 4);
        // The first edition by id; "DOVI_Re" has no preference here.
        QCOMPARE(pane_text(state.pane(0)), QStringLiteral("ALPHA 1:1"));
        QCOMPARE(state.pane(0).pending_verse, std::optional<int>(2));
        // Clamped even though its edition stayed.
        QCOMPARE(pane_text(state.pane(1)), QStringLiteral("DOVI_Re 1:2"));

        // Nothing is left to repair by now, yet the file is written once. This is what brings the
        // earlier repairs to disk.
        state.refresh_editions();
        QCOMPARE(writes.take(), 1);
        const auto stored = read_json_file(settings_);
        QCOMPARE(stored->at("panes").at(0).at("edition_id").get<std::string>(), "ALPHA");
        QCOMPARE(stored->at("panes").at(1).at("chapter").get<int>(), 2);
    }

    void refresh_editions_moves_hidden_pane() {
        // The empty object gives pane 0 its defaults and keeps the second entry in the place of
        // pane 1. As `split` is absent, that pane is hidden.
        write_bytes(settings_,
                    R"({"panes": [{}, {"edition_id": "ZED", "conical": 40, "chapter": 2}]})");
        AppState state(std::make_unique<BibleRepo>(db_path_), settings_);
        QCOMPARE(state.split(), false);
        {
            SQLite::Database db(db_path_.toStdString(), SQLite::OPEN_READWRITE);
            // Just the edition's row goes, and its verses stay in the store. The pane must move
            // all the same, so what counts is the list of editions and not whether the text can
            // still be found.
            db.exec("DELETE FROM editions WHERE edition_id = 'ZED'");
        }
        state.refresh_editions();
        QCOMPARE(pane_text(state.pane(1)), QStringLiteral("ALPHA 1:1"));
    }

    // The refresh has to see that there is no edition before it alters anything. If it replaced
    // the list first, the exception would leave the panes on editions that the state no longer
    // knows.
    void refresh_editions_needs_an_edition() {
        AppState state(std::make_unique<BibleRepo>(db_path_), settings_);
        {
            SQLite::Database db(db_path_.toStdString(), SQLite::OPEN_READWRITE);
            db.exec("DELETE FROM editions");
        }
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, state.refresh_editions());
        // Nothing to fall back on: the panes and the known editions stay.
        QCOMPARE(pane_text(state.pane(0)), QStringLiteral("DOVI_Re 1:1"));
        QCOMPARE(state.editions().size(), 5);
        QVERIFY(!QFile::exists(settings_));
    }

    void labels() {
        AppState state(std::make_unique<BibleRepo>(db_path_), settings_);
        // These are references into the state's own list, so they hold as long as the state lives
        // and its editions are not refreshed. The positions rest on the order by id.
        const Edition& alpha = state.editions().at(0);
        const Edition& dovi = state.editions().at(1);
        QCOMPARE(edition_label(dovi), QStringLiteral("EN - DOVI_Re"));
        QCOMPARE(edition_signature_label(dovi), QStringLiteral("DOVI_Re - World English Bible"));
        QCOMPARE(edition_label(alpha), QStringLiteral("ES - ALPHA"));
        // ALPHA has no name in the store, so its id appears on both sides of the dash.
        QCOMPARE(edition_signature_label(alpha), QStringLiteral("ALPHA - ALPHA"));
        // The whole language tag is put in capitals, including the part after the hyphen.
        QCOMPARE(edition_label(Edition{QStringLiteral("X"), QStringLiteral("Y"),
                                       QStringLiteral("sr-Latn"), QStringLiteral("sr-Latn")}),
                 QStringLiteral("SR-LATN - X"));
    }

    // The record beside the settings file: what a hand, a crash or an older run may leave
    // there is read as far as it holds sound values.
    void view_record_read_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<ViewRecord>("expected");
        using json = nlohmann::ordered_json;
        // Uses the program's own writer for the text, so the sound rows have the form a real file
        // has.
        const auto text = [](const json& value) {
            return QByteArray::fromStdString(json_written_form(value));
        };
        const WindowFrame frame{10, -20, 900, 600, true};
        const PaneTop top{QStringLiteral("DOVI_Re"), 1, 2, TopOfView{3, -4}};
        QTest::newRow("missing") << QByteArray() << ViewRecord{};
        QTest::newRow("not JSON") << QByteArray("{\"window\": ") << ViewRecord{};
        QTest::newRow("not an object") << QByteArray("[1, 2]") << ViewRecord{};
        // The null in the list stands for a pane without a recorded top. It keeps its position and
        // reads as `nullopt`.
        QTest::newRow("whole") << text({{"window", frame_json(10, -20, 900, 600, true)},
                                        {"panes", {top_json("DOVI_Re", 1, 2, 3, -4), nullptr}}})
                               << ViewRecord{frame, {top, std::nullopt}};
        // The offset and the maximized flag may be missing and then read as 0 and false. The other
        // members are needed, as the rows about wrong types show.
        json no_offset = top_json("DOVI_Re", 1, 2, 3, 0);
        no_offset.erase("top_offset");
        QTest::newRow("no offset, no maximized member")
            << text({{"window", {{"x", 10}, {"y", -20}, {"width", 900}, {"height", 600}}},
                     {"panes", {nullptr, no_offset}}})
            << ViewRecord{WindowFrame{10, -20, 900, 600, false},
                          {std::nullopt, PaneTop{QStringLiteral("DOVI_Re"), 1, 2, {3, 0}}}};
        // Unlike the settings file, where a bad member falls back alone, one bad member here drops
        // the whole window or the whole top: an `x` given as text loses the sound width and height
        // with it.
        json wrong = frame_json(10, 20, 900, 600, false);
        wrong["x"] = "10";
        json fraction = top_json("A", 1, 1, 1, 0);
        fraction["top_verse"] = 2.5;
        QTest::newRow("wrong types")
            << text({{"window", wrong},
                     {"panes",
                      {{{"edition_id", 5}, {"conical", 1}, {"chapter", 1}, {"top_verse", 1}},
                       fraction}}})
            << ViewRecord{};
        // A width of 0, a top verse of 0 and a chapter of -1 are proper integers but not usable
        // values, so each drops the part it stands in.
        QTest::newRow("sizes no screen has")
            << text({{"window", frame_json(0, 0, 0, 600, false)},
                     {"panes", {top_json("A", 1, 1, 0, 0), top_json("A", 1, -1, 1, 0)}}})
            << ViewRecord{};
        // The width fits an int, so the type alone would let it pass; it is refused for its size.
        QTest::newRow("beyond every screen")
            << text({{"window", frame_json(0, 0, 2'000'000'000, 600, false)},
                     {"panes", json::array()}})
            << ViewRecord{};
    }

    void view_record_read() {
        QFETCH(QByteArray, text);
        QFETCH(ViewRecord, expected);
        const QString path = view_file_beside(settings_);
        // The name is derived from the settings path and is part of what is tested: a changed name
        // would make the program lose the record of earlier runs.
        QCOMPARE(path, dir_->filePath(QStringLiteral("window.json")));
        if (!text.isNull()) {
            write_bytes(path, text);
        }
        QVERIFY(read_view_record(path) == expected);
    }

    // The choices for reading aloud, in their own file beside the settings file: a member
    // that is not what the program writes counts as absent.
    void speech_record_read_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("voice");
        QTest::addColumn<double>("rate");
        QTest::addColumn<bool>("more");
        // An absent record means an empty voice, a rate of 0.0 and no reading on into the next
        // chapter. The rows with bad input expect these same values.
        QTest::newRow("missing") << QByteArray() << QString() << 0.0 << false;
        QTest::newRow("not JSON") << QByteArray("{\"voice\": ") << QString() << 0.0 << false;
        QTest::newRow("whole")
            << QByteArray(R"({"voice": "Anna", "rate": -0.3, "continue_chapters": true})")
            << QStringLiteral("Anna") << -0.3 << true;
        // The number 1 is not accepted for true, in line with the strict types of the settings
        // file.
        QTest::newRow("wrong types")
            << QByteArray(R"({"voice": 5, "rate": "fast", "continue_chapters": 1})") << QString()
            << 0.0 << false;
        // A rate out of range is dropped and not clamped: 4 gives 0.0 and not the nearest rate
        // allowed.
        QTest::newRow("rate beyond the engine's")
            << QByteArray(R"({"rate": 4})") << QString() << 0.0 << false;
        // The name has 300 characters. It is a proper string but too long to be taken, so the
        // voice reads as empty.
        QTest::newRow("a name no engine gives")
            << QByteArray("{\"voice\": \"" + QByteArray(300, 'a') + "\"}") << QString() << 0.0
            << false;
    }

    void speech_record_read() {
        QFETCH(QByteArray, text);
        QFETCH(QString, voice);
        QFETCH(double, rate);
        QFETCH(bool, more);
        const QString path = speech_file_beside(settings_);
        QCOMPARE(path, dir_->filePath(QStringLiteral("speech.json")));
        if (!text.isNull()) {
            write_bytes(path, text);
        }
        const SpeechRecord record = read_speech_record(path);
        QCOMPARE(record.voice, voice);
        QCOMPARE(record.rate, rate);
        QCOMPARE(record.continue_chapters, more);
        // What is written reads back the same.
        write_speech_record(path, record);
        QVERIFY(read_speech_record(path) == record);
    }

    // Written whole beside the settings file, which it never touches; the state reads it at
    // construction and sends each pane still on its chapter back to its top, once.
    void view_record_kept_beside_the_settings() {
        // The two tops are chosen against the settings written further down: pane 0 will stand on
        // the recorded DOVI_Re 2:2, while ZED will stand on 40:2 and not on the recorded 40:1.
        const ViewRecord record{WindowFrame{5, 6, 700, 500, false},
                                {PaneTop{QStringLiteral("DOVI_Re"), 2, 2, {3, 12}},
                                 PaneTop{QStringLiteral("ZED"), 40, 1, {2, 0}}}};
        {
            // The first state ends with this block, so the second one further down can know the
            // record from the file alone.
            AppState state(std::make_unique<BibleRepo>(db_path_), settings_);
            QVERIFY(state.saved_view() == ViewRecord{});
            state.save_view(record);
            QVERIFY(state.saved_view() == record);
        }
        QVERIFY(!QFile::exists(settings_));
        QVERIFY(read_view_record(view_file_beside(settings_)) == record);
        QCOMPARE(read_bytes(view_file_beside(settings_)),
                 QByteArray::fromStdString(json_written_form(view_record_json(record))));

        // Written by the test itself, since saving the view must not have made this file. Its text
        // is kept to show at the end that reading the record and taking a top leave it alone.
        write_bytes(settings_, R"({"panes": [{"edition_id": "DOVI_Re", "conical": 2,
            "chapter": 2}, {"edition_id": "ZED", "conical": 40, "chapter": 2}]})");
        const QByteArray settings_text = read_bytes(settings_);
        AppState state(std::make_unique<BibleRepo>(db_path_), settings_);
        QVERIFY(state.saved_view() == record);
        // `pending_top` looks without using the value up, so the `take_pending_top` that follows
        // still finds it. The second take finds nothing, which keeps a pane from being sent back
        // again after the reader has scrolled on.
        QVERIFY(state.pending_top(0) == TopOfView({3, 12}));
        // Pane 1 stands on another chapter now.
        QVERIFY(!state.pending_top(1).has_value());
        QVERIFY(state.take_pending_top(0) == TopOfView({3, 12}));
        QVERIFY(!state.take_pending_top(0).has_value());
        QCOMPARE(read_bytes(settings_), settings_text);
    }

    // A copied reference ends with the edition's display name where it is short and plain.
    void reference_names_data() {
        QTest::addColumn<QString>("display_name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short name") << "World English Bible"
                                    << "World English Bible";
        QTest::newRow("no name: the id stands in") << "ID"
                                                   << "ID";
        // A name of blanks is empty once trimmed, and a reference ending in nothing would not say
        // which edition it is from, so the id is used.
        QTest::newRow("blank") << " \t "
                               << "ID";
        // Blanks at both ends go, and each run of blanks or line breaks inside becomes one space,
        // so the copied reference stays on one line.
        QTest::newRow("blanks folded") << "  Reina   Valera\n1909 "
                                       << "Reina Valera 1909";
        // Forty characters are the longest name taken. The next row has 41 and gives the id, so a
        // longer name is replaced as a whole and not cut.
        QTest::newRow("forty characters")
            << QString(40, QLatin1Char('n')) << QString(40, QLatin1Char('n'));
        QTest::newRow("longer") << QString(41, QLatin1Char('n')) << "ID";
        // U+202E makes the text after it run from right to left and would turn round whatever
        // follows the pasted reference. The escape takes exactly four hex digits, so the `e` after
        // it belongs to the text.
        QTest::newRow("direction override") << "Bible \u202Eelbib"
                                            << "ID";
        QTest::newRow("control character") << "Bible\u0007"
                                           << "ID";
    }

    void reference_names() {
        QFETCH(QString, display_name);
        QFETCH(QString, expected);
        QCOMPARE(reference_edition_name(Edition{QStringLiteral("ID"), display_name,
                                                QStringLiteral("en"), QStringLiteral("en")}),
                 expected);
    }

    void reference_name_of_the_state() {
        AppState state(std::make_unique<BibleRepo>(db_path_), settings_);
        QCOMPARE(state.reference_name(QStringLiteral("DOVI_Re")),
                 QStringLiteral("World English Bible"));
        // A null display name reads as the id.
        QCOMPARE(state.reference_name(QStringLiteral("ALPHA")), QStringLiteral("ALPHA"));
        // An id the state does not know is given back as it is, so a caller gets something to
        // print without checking first.
        QCOMPARE(state.reference_name(QStringLiteral("GONE")), QStringLiteral("GONE"));
    }

private:
    // Owns the folder on disk: when the object is destroyed or replaced, the store and the
    // settings file inside go with it.
    std::unique_ptr<QTemporaryDir> dir_;
    QString db_path_;
    // Also the base for the window and speech records, whose paths are derived from it.
    QString settings_;
};

// Runs the tests without a GUI application, so no display is needed. The include after it brings
// in the code that moc makes for a Q_OBJECT class defined in a source file; without it the test
// would not link.
QTEST_GUILESS_MAIN(TestState)
#include "test_state.moc"
