/*
 * Checks how panes move through books and chapters when editions hold different books, and how
 * places are revisited. Before each test a small database is written with one full edition, one
 * with gaps and one without verses. Tests place the panes directly, then most pass an action
 * through run(), which also requires exactly one write of the settings file and stored positions
 * that match memory. Expected positions are written as edition, book and chapter, such as "ALPHA
 * 3:1". The last tests cover the top of a view, a removed edition and the history of places.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <climits>
#include <functional>

#include "files/jsonfile.h"
#include "fixturedb.h"
#include "reading/history.h"
#include "reading/state.h"
#include "settings_writes.h"
#include "store/repo.h"
#include "testutil.h"

namespace {

using testutil::pane_text;

std::vector<fixture::VerseRow> block(const std::string& edition, int conical, int chapters) {
    return fixture::chapter_block(edition, conical, chapters, 2);
}

// DOVI_Re: Genesis 3, Exodus 2, Leviticus 1, Matthew 2, John 3 chapters.
// ALPHA lacks Exodus and Matthew: Genesis 2, Leviticus 4, John 1. EMPTY has no verse.
void write_store(const QString& path) {
    std::vector<fixture::VerseRow> verses;
    // The chapter counts differ between the editions, with three against two in Genesis and one
    // against four in Leviticus. The result of a clamp thus shows which edition's count was used.
    for (auto part : {block("DOVI_Re", 1, 3), block("DOVI_Re", 2, 2), block("DOVI_Re", 3, 1),
                      block("DOVI_Re", 40, 2), block("DOVI_Re", 43, 3), block("ALPHA", 1, 2),
                      block("ALPHA", 3, 4), block("ALPHA", 43, 1)}) {
        verses.insert(verses.end(), part.begin(), part.end());
    }
    fixture::write_edition_db(path, fixture::standard_books(),
                              {{"DOVI_Re", "World English Bible", "en"},
                               {"ALPHA", "Alpha", "es"},
                               {"EMPTY", "Empty", "de"}},
                              verses);
}

// The two optional members stay empty, so a pending verse seen after an action was set by that
// action.
PaneState pane_at(const QString& edition, int conical, int chapter) {
    return PaneState{edition, conical, chapter, std::nullopt, std::nullopt};
}

using Action = std::function<void(AppState&)>;

// Turns the text of a data row into a call. Actions that need no number ignore arg, so rows can
// pass any value for them.
Action action_named(const QString& name, int arg) {
    if (name == QLatin1String("next_chapter")) {
        return [](AppState& s) { s.next_chapter(); };
    }
    if (name == QLatin1String("previous_chapter")) {
        return [](AppState& s) { s.previous_chapter(); };
    }
    if (name == QLatin1String("step_book")) {
        return [arg](AppState& s) { s.step_book(arg); };
    }
    if (name == QLatin1String("set_chapter")) {
        return [arg](AppState& s) { s.set_chapter(arg); };
    }
    if (name == QLatin1String("set_book")) {
        return [arg](AppState& s) { s.set_book(arg); };
    }
    if (name == QLatin1String("go_to_verse")) {
        // Here arg is the book; chapter 1 and verse 1 are fixed.
        return [arg](AppState& s) { s.go_to_verse(arg, 1, 1); };
    }
    // An unknown name gives an empty function. Calling it throws std::bad_function_call, so a
    // misspelled row fails instead of passing without doing anything.
    return {};
}

}  // namespace

class TestNavigation : public QObject {
    Q_OBJECT

private:
    // A new state on the current database and settings paths. When the settings file does not
    // exist yet, the panes start from defaults, which for pane 0 means DOVI_Re at Genesis 1.
    std::unique_ptr<AppState> open_state() {
        return std::make_unique<AppState>(std::make_unique<BibleRepo>(db_path_), settings_);
    }

    // Split and locked, pane 0 active, unless the caller changes it afterwards.
    std::unique_ptr<AppState> locked_state(const PaneState& first, const PaneState& second) {
        auto state = open_state();
        // Both switches come before the placing because setting the lock moves the other pane to
        // the active one's book and chapter. Locking last would overwrite the position given for
        // the second pane.
        state->set_split(true);
        state->set_sync_locked(true);
        AppStateProbe::place_pane(*state, 0, first);
        AppStateProbe::place_pane(*state, 1, second);
        return state;
    }

    // Runs one action and checks that it wrote the settings file exactly once, with the
    // positions now in memory.
    void run(AppState& state, const Action& action) {
        // Counting starts just before the action, so writes made while the state was being set up
        // are left out.
        FileWrites writes(settings_);
        action(state);
        QCOMPARE(writes.take(), 1);
        const auto stored = read_json_file(settings_);
        QVERIFY(stored.has_value());
        // Both panes are compared, even when the second is hidden, since both positions are
        // stored.
        for (std::size_t i = 0; i < 2; ++i) {
            const auto& pane = stored->at("panes").at(i);
            QCOMPARE(QString::fromStdString(pane.at("edition_id").get<std::string>()),
                     state.pane(static_cast<int>(i)).edition_id);
            QCOMPARE(pane.at("conical").get<int>(), state.pane(static_cast<int>(i)).conical);
            QCOMPARE(pane.at("chapter").get<int>(), state.pane(static_cast<int>(i)).chapter);
            // A pending verse lives in memory only. After a go_to_verse the state still holds it,
            // yet the file must say null, or the next start would jump to that verse again.
            QVERIFY(pane.at("pending_verse").is_null());
        }
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so every row starts with a
    // fresh database and no settings file. Replacing dir_ deletes the previous folder.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        db_path_ = dir_->filePath(QStringLiteral("bible.db"));
        settings_ = dir_->filePath(QStringLiteral("settings.json"));
        write_store(db_path_);
    }

    void single_pane_data() {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<int>("conical");
        QTest::addColumn<int>("chapter");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("arg");
        QTest::addColumn<QString>("expected");
        // Takes plain C strings so that the table below stays short; the order of the values must
        // match the columns added above.
        auto row = [](const char* tag, const char* edition, int conical, int chapter,
                      const char* action, int arg, const char* expected) {
            QTest::newRow(tag) << QString::fromLatin1(edition) << conical << chapter
                               << QString::fromLatin1(action) << arg
                               << QString::fromLatin1(expected);
        };
        row("next: within a book", "DOVI_Re", 1, 1, "next_chapter", 0, "DOVI_Re 1:2");
        row("next: last chapter to the next book", "DOVI_Re", 1, 3, "next_chapter", 0,
            "DOVI_Re 2:1");
        // ALPHA's Genesis ends at chapter 2 and its next book is number 3, so the step goes over
        // Exodus.
        row("next: skips books the edition lacks", "ALPHA", 1, 2, "next_chapter", 0, "ALPHA 3:1");
        row("next: no wrap at the end", "DOVI_Re", 43, 3, "next_chapter", 0, "DOVI_Re 43:3");
        // Genesis has three chapters, so 7 lies beyond its end. That counts as being at the last
        // chapter, and the step goes on to the next book.
        row("next: above the chapter count", "DOVI_Re", 1, 7, "next_chapter", 0, "DOVI_Re 2:1");
        row("next: book the edition lacks", "ALPHA", 2, 1, "next_chapter", 0, "ALPHA 2:1");
        row("next: edition without verses", "EMPTY", 1, 1, "next_chapter", 0, "EMPTY 1:1");
        row("previous: within a book", "DOVI_Re", 1, 3, "previous_chapter", 0, "DOVI_Re 1:2");
        row("previous: chapter 1 to the previous book's last", "DOVI_Re", 2, 1, "previous_chapter",
            0, "DOVI_Re 1:3");
        row("previous: into a one-chapter book", "DOVI_Re", 40, 1, "previous_chapter", 0,
            "DOVI_Re 3:1");
        row("previous: skips books the edition lacks", "ALPHA", 3, 1, "previous_chapter", 0,
            "ALPHA 1:2");
        row("previous: no wrap at the start", "DOVI_Re", 1, 1, "previous_chapter", 0,
            "DOVI_Re 1:1");
        // Going back only subtracts one and does not clamp: 9 becomes 8 although Leviticus has a
        // single chapter in this edition.
        row("previous: above the chapter count", "DOVI_Re", 3, 9, "previous_chapter", 0,
            "DOVI_Re 3:8");
        // Even in a book that the edition lacks, going back counts down to chapter 1. From there,
        // as the next row shows, no earlier book can be found and the pane stays.
        row("previous: book the edition lacks", "ALPHA", 2, 3, "previous_chapter", 0, "ALPHA 2:2");
        row("previous: book the edition lacks, chapter 1", "ALPHA", 2, 1, "previous_chapter", 0,
            "ALPHA 2:1");
        row("step +1", "DOVI_Re", 1, 3, "step_book", 1, "DOVI_Re 2:1");
        row("step -1", "DOVI_Re", 2, 2, "step_book", -1, "DOVI_Re 1:1");
        row("step +2", "DOVI_Re", 1, 1, "step_book", 2, "DOVI_Re 3:1");
        // A step that would leave the list of books does nothing at all; the chapter stays 2 and
        // is not reset to 1.
        row("step -1 at the first book", "DOVI_Re", 1, 2, "step_book", -1, "DOVI_Re 1:2");
        row("step +1 at the last book", "DOVI_Re", 43, 2, "step_book", 1, "DOVI_Re 43:2");
        row("step +1 skips books the edition lacks", "ALPHA", 1, 2, "step_book", 1, "ALPHA 3:1");
        // A book missing from the edition has position -1. One step forward gives 0, the first
        // book, while one step back gives -2, which is outside the list, so the pane in the next
        // row stays.
        row("step +1 from a book the edition lacks", "ALPHA", 2, 2, "step_book", 1, "ALPHA 1:1");
        row("step -1 from a book the edition lacks", "ALPHA", 2, 2, "step_book", -1, "ALPHA 2:2");
        row("step on an edition without verses", "EMPTY", 1, 1, "step_book", 1, "EMPTY 1:1");
        // Exodus is at position 1, and 1 + INT_MAX does not fit in an int. Such a step has to
        // count as out of range and leave the pane alone; INT_MIN below tests the other end.
        row("step by int max", "DOVI_Re", 2, 2, "step_book", INT_MAX, "DOVI_Re 2:2");
        row("step by int min", "DOVI_Re", 43, 2, "step_book", INT_MIN, "DOVI_Re 43:2");
        // Requests are clamped to the range from 1 to the book's last chapter: 0 and -5 give 1,
        // and 999 gives 3 in Genesis.
        row("set_chapter 0", "DOVI_Re", 1, 2, "set_chapter", 0, "DOVI_Re 1:1");
        row("set_chapter 999", "DOVI_Re", 1, 1, "set_chapter", 999, "DOVI_Re 1:3");
        row("set_chapter negative", "DOVI_Re", 1, 2, "set_chapter", -5, "DOVI_Re 1:1");
        row("set_chapter in range", "DOVI_Re", 1, 1, "set_chapter", 2, "DOVI_Re 1:2");
        // A book without chapters in this edition has no upper limit to clamp to, so the result is
        // chapter 1 whatever was asked for.
        row("set_chapter on a book the edition lacks", "ALPHA", 2, 1, "set_chapter", 5,
            "ALPHA 2:1");
        row("set_chapter on an edition without verses", "EMPTY", 7, 3, "set_chapter", 5,
            "EMPTY 7:1");
        row("set_book", "DOVI_Re", 1, 3, "set_book", 40, "DOVI_Re 40:1");
        // A book that the edition lacks, or that no edition has, leads to the edition's first book
        // at chapter 1.
        row("set_book the edition lacks", "ALPHA", 3, 2, "set_book", 2, "ALPHA 1:1");
        row("set_book that exists nowhere", "DOVI_Re", 3, 1, "set_book", 99, "DOVI_Re 1:1");
        // With no first book to fall back on, the pane takes the requested number, 5, as it
        // stands.
        row("set_book on an edition without verses", "EMPTY", 1, 1, "set_book", 5, "EMPTY 5:1");
    }
    void single_pane() {
        QFETCH(QString, edition);
        QFETCH(int, conical);
        QFETCH(int, chapter);
        QFETCH(QString, action);
        QFETCH(int, arg);
        QFETCH(QString, expected);
        auto state = open_state();
        AppStateProbe::place_pane(*state, 0, pane_at(edition, conical, chapter));
        // The second pane is hidden and gets a position that no row expects, so an action that
        // also moved it would show in the last check.
        AppStateProbe::place_pane(*state, 1, pane_at(QStringLiteral("ALPHA"), 3, 4));
        // Rows whose pane stays where it is go through run() too, so an action without effect must
        // still write the settings once.
        run(*state, action_named(action, arg));
        QCOMPARE(pane_text(state->pane(0)), expected);
        QVERIFY(!state->pane(0).pending_verse.has_value());
        QCOMPARE(pane_text(state->pane(1)), QStringLiteral("ALPHA 3:4"));
    }

    void targets_data() {
        QTest::addColumn<bool>("split");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<int>("active");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("single") << false << false << 0 << QList<int>{0};
        // The lock alone is not enough: without a split the second pane is left out of the
        // targets, whatever the lock says.
        QTest::newRow("locked, second pane hidden") << false << true << 0 << QList<int>{0};
        QTest::newRow("split, pane 1 active") << true << false << 1 << QList<int>{1};
        QTest::newRow("split and locked") << true << true << 0 << QList<int>{0, 1};
        QTest::newRow("split and locked, pane 1 active") << true << true << 1 << QList<int>{0, 1};
    }
    void targets() {
        QFETCH(bool, split);
        QFETCH(bool, locked);
        QFETCH(int, active);
        QFETCH(QList<int>, expected);
        auto state = open_state();
        state->set_split(split);
        state->set_sync_locked(locked);
        // The rows without a split leave pane 0 active, so only the split ones need to choose a
        // pane.
        if (split) {
            state->set_active(active);
        }
        QCOMPARE(state->targets(), expected);
    }

    void unlocked_moves_active_pane_only() {
        auto state = open_state();
        state->set_split(true);
        state->set_active(1);
        AppStateProbe::place_pane(*state, 0, pane_at(QStringLiteral("DOVI_Re"), 1, 1));
        AppStateProbe::place_pane(*state, 1, pane_at(QStringLiteral("ALPHA"), 1, 2));
        // From ALPHA 1:2 the active pane goes on to 3:1 over the missing Exodus, while pane 0
        // keeps its place because the lock is off.
        run(*state, [](AppState& s) { s.next_chapter(); });
        QCOMPARE(pane_text(state->pane(0)), QStringLiteral("DOVI_Re 1:1"));
        QCOMPARE(pane_text(state->pane(1)), QStringLiteral("ALPHA 3:1"));
    }

    void locked_panes_on_different_book_sets() {
        auto state = locked_state(pane_at(QStringLiteral("DOVI_Re"), 1, 1),
                                  pane_at(QStringLiteral("ALPHA"), 1, 1));
        // The steps build on one another, so each expected pair is the start of the next step.
        // Each pane works out its own target from its own edition: asked for chapter 999, one ends
        // at 3:1 and the other at 3:4. Three books forward takes DOVI_Re from Exodus to John, but
        // ALPHA has only three books and stays in Genesis.
        const std::vector<std::tuple<QString, int, QString, QString>> steps = {
            // ALPHA lacks Exodus: that pane goes to its first book.
            {QStringLiteral("set_book"), 2, QStringLiteral("DOVI_Re 2:1"),
             QStringLiteral("ALPHA 1:1")},
            {QStringLiteral("next_chapter"), 0, QStringLiteral("DOVI_Re 2:2"),
             QStringLiteral("ALPHA 1:2")},
            {QStringLiteral("next_chapter"), 0, QStringLiteral("DOVI_Re 3:1"),
             QStringLiteral("ALPHA 3:1")},
            {QStringLiteral("step_book"), 1, QStringLiteral("DOVI_Re 40:1"),
             QStringLiteral("ALPHA 43:1")},
            {QStringLiteral("previous_chapter"), 0, QStringLiteral("DOVI_Re 3:1"),
             QStringLiteral("ALPHA 3:4")},
            {QStringLiteral("set_chapter"), 999, QStringLiteral("DOVI_Re 3:1"),
             QStringLiteral("ALPHA 3:4")},
            {QStringLiteral("set_chapter"), 2, QStringLiteral("DOVI_Re 3:1"),
             QStringLiteral("ALPHA 3:2")},
            {QStringLiteral("step_book"), -1, QStringLiteral("DOVI_Re 2:1"),
             QStringLiteral("ALPHA 1:1")},
            {QStringLiteral("step_book"), 3, QStringLiteral("DOVI_Re 43:1"),
             QStringLiteral("ALPHA 1:1")},
            {QStringLiteral("next_chapter"), 0, QStringLiteral("DOVI_Re 43:2"),
             QStringLiteral("ALPHA 1:2")},
        };
        for (const auto& [name, arg, first, second] : steps) {
            run(*state, action_named(name, arg));
            QCOMPARE(pane_text(state->pane(0)), first);
            QCOMPARE(pane_text(state->pane(1)), second);
        }
    }

    void lock_set_where_other_edition_lacks_the_book() {
        auto state = open_state();
        state->set_split(true);
        AppStateProbe::place_pane(*state, 0, pane_at(QStringLiteral("DOVI_Re"), 2, 2));
        AppStateProbe::place_pane(*state, 1, pane_at(QStringLiteral("ALPHA"), 3, 4));
        // Setting the lock aligns the other pane at once. It takes book 2 and chapter 2 from the
        // active pane but keeps its own edition, even though ALPHA has no such book, and run()
        // requires this to be saved as well.
        run(*state, [](AppState& s) { s.set_sync_locked(true); });
        QCOMPARE(pane_text(state->pane(1)), QStringLiteral("ALPHA 2:2"));
        // Follows the second pane out of a book it lacks. Forward does nothing, back goes from
        // chapter 2 to 1 and then stops, and a step of one book leads from position -1 to 0, which
        // is Genesis.
        const std::vector<std::tuple<QString, QString, QString>> steps = {
            // Book position -1: the pane has no next book to go to.
            {QStringLiteral("next_chapter"), QStringLiteral("DOVI_Re 3:1"),
             QStringLiteral("ALPHA 2:2")},
            {QStringLiteral("previous_chapter"), QStringLiteral("DOVI_Re 2:2"),
             QStringLiteral("ALPHA 2:1")},
            {QStringLiteral("previous_chapter"), QStringLiteral("DOVI_Re 2:1"),
             QStringLiteral("ALPHA 2:1")},
            {QStringLiteral("step_book"), QStringLiteral("DOVI_Re 3:1"),
             QStringLiteral("ALPHA 1:1")},
        };
        for (const auto& [name, first, second] : steps) {
            // Every step passes 1, which only step_book uses.
            run(*state, action_named(name, 1));
            QCOMPARE(pane_text(state->pane(0)), first);
            QCOMPARE(pane_text(state->pane(1)), second);
        }
    }

    void lock_with_second_pane_hidden_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("arg");
        QTest::addColumn<QString>("expected");
        // The expected values start from chapter 2 of Genesis, the position that the settings file
        // in the test gives to pane 0.
        QTest::newRow("next_chapter") << "next_chapter" << 0 << "DOVI_Re 1:3";
        QTest::newRow("previous_chapter") << "previous_chapter" << 0 << "DOVI_Re 1:1";
        QTest::newRow("step_book") << "step_book" << 1 << "DOVI_Re 2:1";
        QTest::newRow("set_book") << "set_book" << 40 << "DOVI_Re 40:1";
        QTest::newRow("set_chapter") << "set_chapter" << 3 << "DOVI_Re 1:3";
        QTest::newRow("go_to_verse") << "go_to_verse" << 43 << "DOVI_Re 43:1";
    }
    void lock_with_second_pane_hidden() {
        QFETCH(QString, action);
        QFETCH(int, arg);
        QFETCH(QString, expected);
        // The settings are written by hand before the state opens, so the lock is on from loading
        // and was not set by a call that could align the panes. Values left out, such as the first
        // pane's edition, come from the defaults.
        QFile file(settings_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"split": false, "sync_locked": true,
                       "panes": [{"chapter": 2}, {"edition_id": "ALPHA", "conical": 3, "chapter": 2}]})");
        file.close();
        auto state = open_state();
        QCOMPARE(state->sync_locked(), true);
        run(*state, action_named(action, arg));
        QCOMPARE(pane_text(state->pane(0)), expected);
        // The hidden pane must not follow although the lock is on; otherwise it would turn up
        // somewhere else when the split is opened again.
        QCOMPARE(pane_text(state->pane(1)), QStringLiteral("ALPHA 3:2"));
        QVERIFY(!state->pane(1).pending_verse.has_value());
    }

    void set_edition_data() {
        QTest::addColumn<int>("conical");
        QTest::addColumn<int>("chapter");
        QTest::addColumn<QString>("edition");
        QTest::addColumn<QString>("expected");
        // ALPHA has Genesis with two chapters only, so chapter 3 is clamped to 2 and the book is
        // kept.
        QTest::newRow("keeps the book, fewer chapters") << 1 << 3 << "ALPHA"
                                                        << "ALPHA 1:2";
        QTest::newRow("keeps book and chapter") << 3 << 1 << "ALPHA"
                                                << "ALPHA 3:1";
        // ALPHA has no Exodus, so both book and chapter are given up for its first book at chapter
        // 1.
        QTest::newRow("loses the book") << 2 << 2 << "ALPHA"
                                        << "ALPHA 1:1";
        // An edition without verses offers nothing to clamp to or fall back on, so the position
        // stays as it was, chapter included.
        QTest::newRow("edition without verses") << 2 << 2 << "EMPTY"
                                                << "EMPTY 2:2";
    }
    void set_edition() {
        QFETCH(int, conical);
        QFETCH(int, chapter);
        QFETCH(QString, edition);
        QFETCH(QString, expected);
        // Locked, yet the other pane never follows an edition change.
        auto state = locked_state(pane_at(QStringLiteral("DOVI_Re"), conical, chapter),
                                  pane_at(QStringLiteral("DOVI_Re"), 43, 3));
        run(*state, [&](AppState& s) { s.set_edition(edition); });
        QCOMPARE(pane_text(state->pane(0)), expected);
        QCOMPARE(pane_text(state->pane(1)), QStringLiteral("DOVI_Re 43:3"));
    }

    void set_edition_on_pane_one() {
        auto state = locked_state(pane_at(QStringLiteral("DOVI_Re"), 1, 3),
                                  pane_at(QStringLiteral("DOVI_Re"), 2, 2));
        // Shows that the change goes to the active pane and not simply to pane 0. ALPHA lacks
        // Exodus, so that pane falls back to 1:1 while the first keeps its place despite the lock.
        state->set_active(1);
        run(*state, [](AppState& s) { s.set_edition(QStringLiteral("ALPHA")); });
        QCOMPARE(pane_text(state->pane(0)), QStringLiteral("DOVI_Re 1:3"));
        QCOMPARE(pane_text(state->pane(1)), QStringLiteral("ALPHA 1:1"));
    }

    void go_to_verse() {
        auto state = open_state();
        // Chapter 999 is clamped to Genesis 3, but the verse is passed on as given.
        run(*state, [](AppState& s) { s.go_to_verse(1, 999, 4); });
        QCOMPARE(pane_text(state->pane(0)), QStringLiteral("DOVI_Re 1:3"));
        // Written as null, kept in memory for the next rendering.
        QCOMPARE(state->pane(0).pending_verse, std::optional<int>(4));
        QVERIFY(!state->pane(1).pending_verse.has_value());
    }

    void go_to_verse_locked() {
        auto state = locked_state(pane_at(QStringLiteral("DOVI_Re"), 1, 1),
                                  pane_at(QStringLiteral("ALPHA"), 3, 4));
        run(*state, [](AppState& s) { s.go_to_verse(2, 2, 7); });
        QCOMPARE(pane_text(state->pane(0)), QStringLiteral("DOVI_Re 2:2"));
        // ALPHA falls back to its first book here, and the pending verse 7 is still set on this
        // pane although it now stands in another book than the one asked for.
        QCOMPARE(pane_text(state->pane(1)), QStringLiteral("ALPHA 1:1"));
        QCOMPARE(state->pane(0).pending_verse, std::optional<int>(7));
        QCOMPARE(state->pane(1).pending_verse, std::optional<int>(7));
    }

    void jump_moves_active_pane_only_data() {
        QTest::addColumn<bool>("bookmark");
        QTest::addColumn<QString>("edition");
        QTest::addColumn<int>("conical");
        QTest::addColumn<int>("chapter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bookmark, other edition") << true << "DOVI_Re" << 43 << 2 << "DOVI_Re 43:2";
        QTest::newRow("bookmark, chapter beyond the book")
            << true << "DOVI_Re" << 1 << 999 << "DOVI_Re 1:3";
        QTest::newRow("bookmark, book the edition lacks")
            << true << "ALPHA" << 2 << 1 << "ALPHA 1:1";
        QTest::newRow("random verse, other edition")
            << false << "DOVI_Re" << 43 << 2 << "DOVI_Re 43:2";
        QTest::newRow("random verse, chapter beyond the book")
            << false << "DOVI_Re" << 1 << 999 << "DOVI_Re 1:3";
    }
    void jump_moves_active_pane_only() {
        QFETCH(bool, bookmark);
        QFETCH(QString, edition);
        QFETCH(int, conical);
        QFETCH(int, chapter);
        QFETCH(QString, expected);
        // The lock is on and pane 1 is active, so a jump that followed the targets would move both
        // panes. Bookmarks and random verses bring an edition of their own, and only the active
        // pane may take it.
        auto state = locked_state(pane_at(QStringLiteral("DOVI_Re"), 2, 2),
                                  pane_at(QStringLiteral("ALPHA"), 3, 4));
        state->set_active(1);
        run(*state, [&](AppState& s) {
            if (bookmark) {
                s.go_to_bookmark(edition, conical, chapter, 5);
            } else {
                s.go_to_random_verse(edition, conical, chapter, 5);
            }
        });
        // Clamping and falling back work as for other moves: 999 ends at 1:3, and ALPHA without
        // Exodus ends at 1:1. The pending verse remains 5 in every row.
        QCOMPARE(pane_text(state->pane(1)), expected);
        QCOMPARE(state->pane(1).pending_verse, std::optional<int>(5));
        QCOMPARE(pane_text(state->pane(0)), QStringLiteral("DOVI_Re 2:2"));
        QVERIFY(!state->pane(0).pending_verse.has_value());
    }

    void nothing_is_cached() {
        auto state = open_state();
        AppStateProbe::place_pane(*state, 0, pane_at(QStringLiteral("ALPHA"), 3, 4));
        // This first action moves from 3:4 to 3:3 and makes the state read its books and chapters,
        // so anything it kept from that reading would be out of date after the changes below.
        run(*state, [](AppState& s) { s.previous_chapter(); });
        {
            // A second connection changes the database while the state's own stays open. The block
            // closes it again before the next action.
            SQLite::Database db(db_path_.toStdString(), SQLite::OPEN_READWRITE);
            // Matthew arrives in ALPHA and Leviticus loses its last chapter between two
            // actions.
            db.exec("INSERT INTO verses VALUES ('ALPHA', 40, 1, 1, 'a'), ('ALPHA', 40, 5, 1, 'b')");
            db.exec(
                "DELETE FROM verses WHERE edition_id = 'ALPHA' AND conical = 3 AND chapter = 4");
        }
        // Leviticus now ends at chapter 3, and Matthew follows it.
        run(*state, [](AppState& s) { s.next_chapter(); });
        QCOMPARE(pane_text(state->pane(0)), QStringLiteral("ALPHA 40:1"));
        run(*state, [](AppState& s) { s.set_chapter(999); });
        QCOMPARE(pane_text(state->pane(0)), QStringLiteral("ALPHA 40:5"));
    }

    // Back or forward to a place whose edition was removed since: the pane stays, and the
    // settings file is not written, so it never names the edition.
    void a_place_in_a_removed_edition_leads_nowhere() {
        auto state = open_state();
        // Makes the settings file exist with a known position, so that its bytes can be compared
        // after the failed move.
        run(*state, [](AppState& s) { s.set_book(2); });
        const QByteArray written = testutil::read_bytes(settings_);
        // Created after the first write so that only go_to_place() is counted. The call is made
        // directly because run() would insist on one write.
        FileWrites writes(settings_);
        state->go_to_place(0, Place{QStringLiteral("GONE"), 1, 1, 1, TopOfView{1, 0}});
        QCOMPARE(writes.take(), 0);
        QCOMPARE(pane_text(state->pane(0)), QStringLiteral("DOVI_Re 2:1"));
        QVERIFY(!state->pane(0).pending_verse.has_value());
        QVERIFY(!state->pending_top(0).has_value());
        QCOMPARE(testutil::read_bytes(settings_), written);
    }

    // A place with the top of its view returns there, its verse marked again but not made a
    // target; the top is taken once, and only on its own chapter.
    void a_place_returns_to_the_top_of_its_view() {
        auto state = open_state();
        // The places before the move are kept because mark_verses() takes them to decide what to
        // mark after it.
        const std::array<Place, 2> before{state->place(0), state->place(1)};
        run(*state, [](AppState& s) {
            s.go_to_place(0, Place{QStringLiteral("DOVI_Re"), 43, 2, 1, TopOfView{2, 5}});
        });
        QCOMPARE(pane_text(state->pane(0)), QStringLiteral("DOVI_Re 43:2"));
        QVERIFY(!state->pane(0).pending_verse.has_value());
        state->mark_verses(before);
        QCOMPARE(state->marked_verse(0), std::optional<int>(1));
        // pending_top() only looks, while take_pending_top() also clears the value. That is why
        // the first two calls agree and a second take finds nothing.
        QVERIFY(state->pending_top(0) == TopOfView({2, 5}));
        QVERIFY(state->take_pending_top(0) == TopOfView({2, 5}));
        QVERIFY(!state->take_pending_top(0).has_value());

        // Not shown before the pane moved on: dropped.
        state->go_to_place(0,
                           Place{QStringLiteral("DOVI_Re"), 43, 2, std::nullopt, TopOfView{2, 5}});
        // The move to chapter 3 comes before the top was taken. A top kept from chapter 2 would
        // otherwise scroll the wrong chapter.
        state->next_chapter();
        QVERIFY(!state->take_pending_top(0).has_value());
        // A chapter the edition lacks is clamped, and the top of another chapter is dropped.
        state->go_to_place(0,
                           Place{QStringLiteral("DOVI_Re"), 43, 9, std::nullopt, TopOfView{2, 5}});
        QCOMPARE(pane_text(state->pane(0)), QStringLiteral("DOVI_Re 43:3"));
        QVERIFY(!state->take_pending_top(0).has_value());
        // Without a top the place's verse is the target, as a jump's is.
        state->go_to_place(0, Place{QStringLiteral("DOVI_Re"), 1, 2, 2});
        QCOMPARE(state->pane(0).pending_verse, std::optional<int>(2));
        QVERIFY(!state->take_pending_top(0).has_value());
    }

    void history_forgets_places_and_keeps_the_latest_top() {
        // Builds places in book 1 without a verse, so in this test they differ only by edition,
        // chapter and top.
        const auto at = [](const char* edition, int chapter, std::optional<TopOfView> top = {}) {
            return Place{QString::fromLatin1(edition), 1, chapter, std::nullopt, top};
        };
        PlaceHistory history;
        // The top of the view is not part of what makes two places the same. After the next call
        // there is still one entry for chapter 1, now with {9, 4}, and the two places after it
        // bring the size to three.
        history.left(at("A", 1, TopOfView{3, 0}));
        // Left again from the same place: one entry, with the newer top.
        history.left(at("A", 1, TopOfView{9, 4}));
        history.left(at("B", 2));
        history.left(at("A", 3));
        QCOMPARE(history.size(), 3);
        // With the middle entry gone, chapters 1 and 3 of edition A become neighbours but stay two
        // entries.
        history.forget([](const Place& place) { return place.edition_id == QLatin1String("B"); });
        QCOMPARE(history.size(), 2);
        // Going back hands over the current place so that forward can return to it. The first call
        // gives chapter 3 and the second chapter 1, so there is something to go forward to.
        const std::optional<Place> back = history.back(at("A", 4));
        QCOMPARE(back->chapter, 3);
        const std::optional<Place> earlier = history.back(*back);
        QCOMPARE(earlier->chapter, 1);
        QVERIFY(earlier->top == TopOfView({9, 4}));
        QVERIFY(history.can_go_forward());
        // Only places of edition A are left by now, so forgetting them has to empty the forward
        // side as well as the back side.
        history.forget([](const Place& place) { return place.edition_id == QLatin1String("A"); });
        QVERIFY(!history.can_go_forward());
        QVERIFY(!history.can_go_back());
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString db_path_;
    // Only the path is set in init(); the file itself appears with the first write of a state, or
    // when a test writes it by hand.
    QString settings_;
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestNavigation)
#include "test_navigation.moc"
