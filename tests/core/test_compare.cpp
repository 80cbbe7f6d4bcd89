// One passage in every edition read from a real store: the order of the editions, the
// verses each has, the references in their own book names, the copied text and the move to
// one of them; and the "*" that asks for it after a typed reference.

#include <QTemporaryDir>
#include <QtTest>

#include "files/jsonfile.h"
#include "fixturedb.h"
#include "reading/reference.h"
#include "reading/state.h"
#include "store/repo.h"

// Compares one passage across the editions of a small store written to a temporary folder.
// initTestCase writes the store once; the tests that need a state then open a fresh AppState on
// it, with settings that fix the two panes, and ask it for a passage. They pick the entries out by
// edition id and check order, references, text and copied text, or move the active pane to one
// edition. The last test needs no state and checks only how a typed "*" is taken off. Declaring
// Reference as a metatype lets it travel in the columns of a data-driven test.
Q_DECLARE_METATYPE(Reference)

namespace {

using Passage = AppState::EditionPassage;

// The text names its own edition and verse, so a verse taken from the wrong edition or under the
// wrong number fails the comparison: ("ZED", 18) gives "ZED John 3:18".
std::string text_of(const std::string& edition, int verse) {
    return edition + " John 3:" + std::to_string(verse);
}

// AAA ("Antigua", own name "Juan") has John 3:15-18; DOVI_Re has 3:16-17 and no name of its
// own; MID has Genesis alone; ZED ("Zed", own name "%2 Jean") has John 3:16 and 3:18.
void write_store(const QString& path) {
    std::vector<fixture::VerseRow> verses;
    for (int v = 15; v <= 18; ++v) {
        verses.push_back({"AAA", 43, 3, v, text_of("AAA", v)});
    }
    for (int v = 16; v <= 17; ++v) {
        verses.push_back({"DOVI_Re", 43, 3, v, text_of("DOVI_Re", v)});
    }
    // A verse in another chapter shows that a whole chapter stops at its bounds: asking for
    // chapter 4 must give verse 1 alone, without 16 and 17 of chapter 3.
    verses.push_back({"DOVI_Re", 43, 4, 1, "DOVI_Re John 4:1"});
    verses.push_back({"MID", 1, 1, 1, "MID Genesis 1:1"});
    // Verse 17 is left out on purpose of the range tests: 16-18 must give 16 and 18, and 17 alone
    // must give nothing.
    verses.push_back({"ZED", 43, 3, 16, text_of("ZED", 16)});
    verses.push_back({"ZED", 43, 3, 18, text_of("ZED", 18)});
    // DOVI_Re and MID get no book name of their own, so they fall back to the common "John". The
    // "%2" in ZED's name is a QString::arg place marker; a reference built by chained arg() calls
    // would replace it, and the tests expect it unchanged.
    fixture::write_edition_db(path, fixture::standard_books(),
                              {{"AAA", "Antigua", "es"},
                               {"DOVI_Re", "World English Bible", "en"},
                               {"MID", "Middle", "en"},
                               {"ZED", "Zed", "fr"}},
                              verses, {{"AAA", 43, "Juan"}, {"ZED", 43, "%2 Jean"}});
}

Reference verse(int chapter, int first, std::optional<int> last = std::nullopt) {
    return Reference{43, chapter, first, last};
}

QStringList ids(const QList<Passage>& entries) {
    QStringList result;
    for (const Passage& entry : entries) {
        result.append(entry.edition.id);
    }
    return result;
}

// The result points into entries, so the list must outlive it; callers keep the list in a local
// variable. An id that is not there ends the whole test program through qFatal, since there is no
// entry to return.
const Passage& entry_of(const QList<Passage>& entries, const QString& id) {
    for (const Passage& entry : entries) {
        if (entry.edition.id == id) {
            return entry;
        }
    }
    qFatal("no entry for %s", qPrintable(id));
}

}  // namespace

class TestCompare : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Set in initTestCase, which Qt Test runs before the other tests; open() relies on it.
    QString db_;

    // A state whose panes read pane0 and pane1, pane active the active one.
    std::unique_ptr<AppState> open(const std::string& pane0, const std::string& pane1, int active) {
        const QString settings = dir_.filePath(QStringLiteral("settings.json"));
        // Each call uses the same file name, so whatever an earlier state left there is cleared
        // before the new settings are written.
        QFile::remove(settings);
        write_json_file(
            settings,
            nlohmann::ordered_json{
                {"split", true},
                {"active_pane", active},
                {"panes", nlohmann::ordered_json::array(
                              {{{"edition_id", pane0}, {"conical", 43}, {"chapter", 3}},
                               {{"edition_id", pane1}, {"conical", 43}, {"chapter", 3}}})}});
        // The state takes ownership of a repo of its own, opened on the shared store.
        return std::make_unique<AppState>(std::make_unique<BibleRepo>(db_), settings);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        db_ = dir_.filePath(QStringLiteral("bible.db"));
        write_store(db_);
    }

    void panes_editions_lead_data() {
        QTest::addColumn<QString>("pane0");
        QTest::addColumn<QString>("pane1");
        QTest::addColumn<int>("active");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("left active") << "ZED"
                                     << "MID" << 0 << QStringList{"ZED", "MID", "AAA", "DOVI_Re"};
        QTest::newRow("right active") << "ZED"
                                      << "MID" << 1 << QStringList{"MID", "ZED", "AAA", "DOVI_Re"};
        // With DOVI_Re in both panes it leads once, and AAA, MID and ZED follow in the selector's
        // order without a second DOVI_Re.
        QTest::newRow("one edition in both")
            << "DOVI_Re"
            << "DOVI_Re" << 1 << QStringList{"DOVI_Re", "AAA", "MID", "ZED"};
    }

    // The panes' editions first, the active one before the other; then the selector's order;
    // each edition once.
    void panes_editions_lead() {
        QFETCH(QString, pane0);
        QFETCH(QString, pane1);
        QFETCH(int, active);
        QFETCH(QStringList, order);
        const auto state = open(pane0.toStdString(), pane1.toStdString(), active);
        // MID lacks John 3:16 but is still expected in its place: an edition without the passage
        // keeps its entry.
        QCOMPARE(ids(state->passage_in_every_edition(verse(3, 16))), order);
    }

    void one_verse() {
        const auto state = open("DOVI_Re", "AAA", 0);
        const QList<Passage> entries = state->passage_in_every_edition(verse(3, 16));
        QCOMPARE(entries.size(), 4);
        const Passage& mine = entry_of(entries, "DOVI_Re");
        QCOMPARE(mine.label, QStringLiteral("EN - DOVI_Re"));
        QCOMPARE(mine.reference(), QStringLiteral("John 3:16"));
        // One verse shows without its number.
        QCOMPARE(mine.text(), QString::fromStdString(text_of("DOVI_Re", 16)));
        // Copied text is the verse text, a line break, then the reference with the edition's full
        // name in brackets.
        QCOMPARE(mine.copy_text(),
                 QStringLiteral("DOVI_Re John 3:16\nJohn 3:16 (World English Bible)"));
        // Each edition's own name of the book.
        QCOMPARE(entry_of(entries, "AAA").reference(), QStringLiteral("Juan 3:16"));
        QCOMPARE(entry_of(entries, "ZED").reference(), QStringLiteral("%2 Jean 3:16"));
        // An edition without the book says so, under the common name.
        const Passage& missing = entry_of(entries, "MID");
        QVERIFY(missing.verses.isEmpty());
        QCOMPARE(missing.reference(), QStringLiteral("John 3:16"));
        // The notice stands in for the text both on screen and in the copy, while the list of
        // verses stays empty.
        QCOMPARE(missing.shown_text(), QStringLiteral("This edition lacks this verse."));
        QCOMPARE(missing.copy_text(),
                 QStringLiteral("This edition lacks this verse.\nJohn 3:16 (Middle)"));
    }

    // A range keeps the verses each edition has, numbered; one it lacks wholly is missing.
    void range_and_chapter_data() {
        QTest::addColumn<Reference>("passage");
        QTest::addColumn<QString>("edition");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QList<int>>("numbers");
        QTest::newRow("range, all there") << verse(3, 16, 18) << "AAA"
                                          << "Juan 3:16\u201318" << QList<int>{16, 17, 18};
        // The reference keeps the range that was asked for, 16–18, even though only 16 and 17 were
        // found.
        QTest::newRow("range, part there") << verse(3, 16, 18) << "DOVI_Re"
                                           << "John 3:16\u201318" << QList<int>{16, 17};
        QTest::newRow("range, a gap") << verse(3, 16, 18) << "ZED"
                                      << "%2 Jean 3:16\u201318" << QList<int>{16, 18};
        QTest::newRow("range, none there") << verse(3, 17, 17) << "ZED"
                                           << "%2 Jean 3:17" << QList<int>{};
        // A last verse below the first is ignored: 17 to 2 reads as verse 17 alone, and the
        // reference shows no dash.
        QTest::newRow("reversed range is one verse") << verse(3, 17, 2) << "AAA"
                                                     << "Juan 3:17" << QList<int>{17};
        QTest::newRow("whole chapter") << Reference{43, 3, std::nullopt, std::nullopt} << "AAA"
                                       << "Juan 3" << QList<int>{15, 16, 17, 18};
        // Without a first verse the last one counts for nothing: the 9 neither limits the chapter
        // nor appears in "John 4".
        QTest::newRow("whole chapter, another") << Reference{43, 4, std::nullopt, 9} << "DOVI_Re"
                                                << "John 4" << QList<int>{1};
    }

    void range_and_chapter() {
        QFETCH(Reference, passage);
        QFETCH(QString, edition);
        QFETCH(QString, reference);
        QFETCH(QList<int>, numbers);
        const auto state = open("DOVI_Re", "AAA", 0);
        const QList<Passage> entries = state->passage_in_every_edition(passage);
        const Passage& entry = entry_of(entries, edition);
        QCOMPARE(entry.reference(), reference);
        QList<int> found;
        QStringList expected_text;
        for (const Verse& v : entry.verses) {
            found.append(v.num);
            expected_text.append(QString::number(v.num) + QLatin1Char(' ') + v.text);
        }
        QCOMPARE(found, numbers);
        // The numbered form is compared only for two or more verses, because a single verse is
        // shown without its number.
        if (numbers.size() > 1) {
            QCOMPARE(entry.text(), expected_text.join(QLatin1Char(' ')));
        }
        if (numbers.isEmpty()) {
            QVERIFY(entry.copy_text().startsWith(QStringLiteral("This edition lacks")));
        }
    }

    // The active pane alone goes to the passage in the chosen edition, its verses marked.
    void go_to_passage() {
        const auto state = open("DOVI_Re", "AAA", 1);
        // The places are read before the move, because mark_verses is given where the panes stood
        // beforehand; read afterwards, they would already hold the new place.
        const std::array<Place, 2> before{state->place(0), state->place(1)};
        state->go_to_passage(QStringLiteral("ZED"), verse(3, 16, 18));
        state->mark_verses(before);
        QCOMPARE(state->pane(1).edition_id, QStringLiteral("ZED"));
        QCOMPARE(state->pane(1).chapter, 3);
        QCOMPARE(state->marked_verse(1), std::optional<int>(16));
        QCOMPARE(state->marked_last_verse(1), std::optional<int>(18));
        QCOMPARE(state->pane(0).edition_id, QStringLiteral("DOVI_Re"));
        // An edition removed since leads nowhere.
        state->go_to_passage(QStringLiteral("GONE"), verse(4, 1));
        QCOMPARE(state->pane(1).edition_id, QStringLiteral("ZED"));
        QCOMPARE(state->pane(1).chapter, 3);
    }

    void every_edition_mark_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("marked");
        QTest::newRow("verse") << "John 3:16 *"
                               << "John 3:16" << true;
        QTest::newRow("no blank") << "John 3:16*"
                                  << "John 3:16" << true;
        QTest::newRow("range") << " John 3:16-18  * "
                               << "John 3:16-18" << true;
        QTest::newRow("chapter") << "John 3 *"
                                 << "John 3" << true;
        QTest::newRow("mark alone") << "*"
                                    << "" << true;
        // U+200E is an invisible left-to-right mark; it must not hide the "*" in front of it.
        QTest::newRow("after a direction mark") << "John 3:16 *\u200E"
                                                << "John 3:16" << true;
        // Only the last mark comes off, so "**" leaves one "*" in the reference.
        QTest::newRow("two marks keep one") << "John 3:16 **"
                                            << "John 3:16 *" << true;
        QTest::newRow("none") << "John 3:16"
                              << "John 3:16" << false;
        QTest::newRow("inside") << "John * 3"
                                << "John * 3" << false;
    }

    void every_edition_mark() {
        QFETCH(QString, typed);
        QFETCH(QString, reference);
        QFETCH(bool, marked);
        // Starts as the opposite of the expected value, so a function that never writes the flag
        // fails.
        bool found = !marked;
        QCOMPARE(without_every_edition_mark(typed, &found), reference);
        QCOMPARE(found, marked);
    }
};

// This main creates a QCoreApplication, so the tests need no display. The .moc include below is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCompare)
#include "test_compare.moc"
