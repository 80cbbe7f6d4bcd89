// The sync folder with real installations over real folders, and the layer's files and
// database under kills.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

#include "files/jsonfile.h"
#include "keep/keepfile.h"
#include "keep/keepsettings.h"
#include "keep/keeptime.h"
#include "keepfixture.h"
#include "testutil.h"

namespace {

// An upper bound for the polling waits below, not a fixed delay: the QTRY macros return as soon as
// their condition holds, so a generous limit costs time only when a test fails.
constexpr int CONVERGE_MS = 15000;

// The children's parts: each works until killed.
int export_forever(AppState& state, const QString& path) {
    // The parent starts its kill timer on this line. Standard output into a pipe is buffered in
    // full, so without the flush the word would stay in the child and the parent's wait for output
    // would run out.
    std::printf("ready\n");
    std::fflush(stdout);
    for (int i = 0;; ++i) {
        // The two remainders walk through fifteen verses of book 1, and i = 4 gives chapter 2,
        // verse 5. The text carries i, so successive exports differ and keep rewriting the file
        // with new content.
        state.set_note(1, 1 + i % 3, 1 + i % 5, QStringLiteral("note %1").arg(i));
        state.export_keep(path);
    }
}

// Rounds of files that each add or remove every note of Genesis, later each time.
nlohmann::ordered_json round_file(int round) {
    nlohmann::ordered_json notes = nlohmann::ordered_json::array();
    // Fifteen notes fill chapters 1 to 3 with five verses apiece: i = 7 gives chapter 2, verse 3.
    // The ids do not depend on the round, so a later round speaks about the same notes as an
    // earlier one.
    for (int i = 0; i < 15; ++i) {
        nlohmann::ordered_json item = {
            {"id", "n" + std::to_string(i)},
            {"changed", keeptime::to_iso(keeptime::EARLIEST_MS + round * 1000LL)},
            {"book", 1},
            {"chapter", 1 + i / 5},
            {"verse", 1 + i % 5}};
        // Odd rounds remove all fifteen notes and even rounds give all fifteen one common text,
        // such as "round 4". A completed import therefore leaves either no note or fifteen equal
        // ones, which is what the kill test looks for.
        if (round % 2 == 1) {
            item["removed"] = true;
        } else {
            item["text"] = "round " + std::to_string(round);
        }
        notes.push_back(std::move(item));
    }
    return {{"format", KEEP_FORMAT}, {"version", KEEP_VERSION}, {"notes", notes}};
}

int import_forever(AppState& state, const QString& path) {
    std::printf("ready\n");
    std::fflush(stdout);
    for (int round = 0;; ++round) {
        // Writing and importing alternate on one thread, so an import reads the file of its own
        // round. A kill can land in either step, which puts both the file and the database at
        // risk.
        write_json_file(path, round_file(round));
        state.import_keep(path);
    }
}

int sync_forever(AppState& state, const QString& folder) {
    state.set_sync_folder(folder);
    std::printf("ready\n");
    std::fflush(stdout);
    for (int i = 0;; ++i) {
        // Even passes write to book 1, chapter 1 and odd ones to book 43, chapter 2: i = 3 gives
        // 43 2:4. The changing text means there is something new to sync on each pass.
        state.set_note(1 + (i % 2) * 42, 1 + i % 2, 1 + i % 5, QStringLiteral("sync %1").arg(i));
        // The loop does not return to an event loop, so timers and queued calls on this thread get
        // their turn here. Without this call, sync work that depends on them would not run before
        // the kill.
        QCoreApplication::processEvents();
        QTest::qSleep(2);
    }
}

// A file of count notes (up to 15) over Genesis.
void write_many_notes(const QString& path, int count) {
    // Round 0 is even, so its notes carry text rather than removals. What follows the first count
    // entries is erased; a count above 15 would move the iterator past the end of the array.
    nlohmann::ordered_json file = round_file(0);
    file["notes"].erase(file["notes"].begin() + count, file["notes"].end());
    write_json_file(path, file);
}

}  // namespace

// Each test builds its installations as data folders inside its own temporary directory, so
// nothing is shared between tests. What arrives through the sync folder comes at no fixed moment,
// so expected arrivals are polled for, while fixed waits are used where nothing should happen.
class TestKeepSync : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void two_installations_converge() {
        QTemporaryDir dir;
        const QString shared = dir.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(shared));
        const keepfix::Folder a_folder(dir.path(), QStringLiteral("a"));
        const keepfix::Folder b_folder(dir.path(), QStringLiteral("b"));
        const auto a = a_folder.open();
        const auto b = b_folder.open();
        int a_changed = 0;
        a->on_keep_changed([&] { ++a_changed; });
        QStringList problems;
        b->on_keep_problem([&](const QString& message) { problems << message; });

        // Something on each side before they meet.
        a->set_note(1, 1, 1, QStringLiteral("from a"));
        b->set_highlight(1, 2, 2, 3);
        a->set_sync_folder(shared);
        b->set_sync_folder(shared);
        QCOMPARE(a->sync_folder(), shared);
        // Before an exchange one side holds only a note and the other only a highlight, so they
        // can be equal only after syncing. The size check that follows rules out that they agreed
        // by dropping an entry.
        QTRY_COMPARE_WITH_TIMEOUT(keepfix::seen(*a), keepfix::seen(*b), CONVERGE_MS);
        QTRY_COMPARE_WITH_TIMEOUT(keepfix::seen(*a).size(), 2, CONVERGE_MS);
        QTRY_VERIFY_WITH_TIMEOUT(a_changed > 0, CONVERGE_MS);

        // Changes on both sides.
        const QString label = a->add_label(QStringLiteral("Prayer"));
        a->set_bookmarked(0, 3, true);
        // No other bookmark has been made on either side yet, so index 0 is the one set on the
        // line above.
        a->set_bookmark_label(a->bookmarks_near_active().at(0).id, label, true);
        b->set_note(43, 2, 5, QStringLiteral("from b"));
        b->set_bookmarked(0, 4, true);
        // Six entries: the first note and highlight, the label, one bookmark from each side and
        // the new note in book 43. Putting the label on a bookmark adds no entry of its own.
        QTRY_COMPARE_WITH_TIMEOUT(keepfix::seen(*b).size(), 6, CONVERGE_MS);
        QTRY_COMPARE_WITH_TIMEOUT(keepfix::seen(*a), keepfix::seen(*b), CONVERGE_MS);

        // Removals on both sides, of what the other side made too.
        a->set_note(43, 2, 5, QString());
        a->remove_bookmark(a->bookmarks_near_active().at(1).id);
        b->remove_label(label);
        b->set_highlight(1, 2, 2, 0);
        // Two of the six entries are gone from a by its own removals, so it reaches two only when
        // b's removals arrive. The first note and one bookmark remain.
        QTRY_COMPARE_WITH_TIMEOUT(keepfix::seen(*a).size(), 2, CONVERGE_MS);
        QTRY_COMPARE_WITH_TIMEOUT(keepfix::seen(*a), keepfix::seen(*b), CONVERGE_MS);
        QCOMPARE(problems, QStringList());
        // Each writes its own file alone.
        QCOMPARE(QDir(shared).entryList(QDir::Files).size(), 2);

        // A third installation starting later catches up from the folder alone.
        const keepfix::Folder c_folder(dir.path(), QStringLiteral("c"));
        const auto c = c_folder.open();
        c->set_sync_folder(shared);
        QTRY_COMPARE_WITH_TIMEOUT(keepfix::seen(*c), keepfix::seen(*a), CONVERGE_MS);
        // The newcomer has made no change of its own, yet it must still add its file to the
        // folder, which brings the count to three.
        QTRY_COMPARE_WITH_TIMEOUT(QDir(shared).entryList(QDir::Files).size(), 3, CONVERGE_MS);
        // A restarted one finds its folder and its own file's name in its keep.json.
        c->close_store();
        QTest::qWait(50);
        const auto restarted = c_folder.open();
        QCOMPARE(restarted->sync_folder(), shared);
        QTRY_COMPARE_WITH_TIMEOUT(keepfix::seen(*restarted), keepfix::seen(*a), CONVERGE_MS);
        // Still three: had the restarted installation taken a new name, a fourth file would have
        // appeared beside its old one.
        QCOMPARE(QDir(shared).entryList(QDir::Files).size(), 3);
    }

    // The reported loss: a note on one verse written on each computer before either saw the
    // other's file ended as one of them on both.
    void notes_written_apart_keep_both_texts() {
        QTemporaryDir dir;
        const QString shared = dir.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(shared));
        const keepfix::Folder a_folder(dir.path(), QStringLiteral("a"));
        const keepfix::Folder b_folder(dir.path(), QStringLiteral("b"));
        const auto a = a_folder.open();
        const auto b = b_folder.open();
        a->set_note(1, 1, 1, QStringLiteral("The Lord is my shepherd.\nWritten on the desk."));
        // Puts a few milliseconds between the two notes, so b's has the later change time. Simply
        // keeping the newer one would lose the desk's text.
        QTest::qWait(5);
        b->set_note(1, 1, 1, QStringLiteral("I shall not want.\nWritten on the laptop."));
        // The folder is chosen only after both notes exist, so neither side can have seen the
        // other's text while writing its own.
        a->set_sync_folder(shared);
        b->set_sync_folder(shared);
        const auto both = [&](AppState& state) {
            const QString text = state.note(1, 1, 1);
            return text.contains(QStringLiteral("Written on the desk.")) &&
                   text.contains(QStringLiteral("Written on the laptop."));
        };
        // Finding both texts on both sides is not enough, since they could stand in a different
        // order or under different marker lines. The comparison after it requires the same result
        // on each side.
        QTRY_VERIFY_WITH_TIMEOUT(both(*a) && both(*b), CONVERGE_MS);
        QTRY_COMPARE_WITH_TIMEOUT(keepfix::seen(*a), keepfix::seen(*b), CONVERGE_MS);
        // Each text once, with the marked line naming where the second came from.
        const QString text = a->note(1, 1, 1);
        // A count of one catches a merge that takes an already joined text for a new conflict and
        // appends to it again.
        QCOMPARE(text.count(QStringLiteral("Written on the desk.")), 1);
        QCOMPARE(text.count(QStringLiteral("Written on the laptop.")), 1);
        const QStringList files = QDir(shared).entryList({QStringLiteral("*.json")}, QDir::Files);
        QCOMPARE(files.size(), 2);
        // Which of the two texts counts as the second is left open here, so the marker line may
        // name either installation's file.
        QVERIFY(text.contains(files.at(0)) || text.contains(files.at(1)));
        QVERIFY(text.contains(QStringLiteral(" UTC ")));

        // A third merge changes nothing: each side's file read again, through the same
        // origin as the sync folder's.
        QTest::qWait(1500);
        const QStringList a_rows = keepfix::rows(*a);
        const QStringList b_rows = keepfix::rows(*b);
        for (const QString& name : files) {
            // Both files go into both states, so each state also reads back the file it wrote
            // itself. All four counters have to stay at zero in each of the four imports.
            for (AppState* state : {a.get(), b.get()}) {
                const KeepImportReport again = state->import_keep(QDir(shared).filePath(name));
                QCOMPARE(again.added + again.changed + again.removed + again.skipped, 0);
            }
        }
        QCOMPARE(keepfix::rows(*a), a_rows);
        QCOMPARE(keepfix::rows(*b), b_rows);
        QCOMPARE(b->note(1, 1, 1), text);

        // Edits after that travel as before, with no conflict: the other side had not changed
        // the text since they last agreed.
        b->set_note(1, 1, 1, text + QStringLiteral("\nTidied on the laptop."));
        QTRY_COMPARE_WITH_TIMEOUT(a->note(1, 1, 1), b->note(1, 1, 1), CONVERGE_MS);
        QVERIFY(a->note(1, 1, 1).endsWith(QStringLiteral("Tidied on the laptop.")));
        QCOMPARE(a->note(1, 1, 1).count(QStringLiteral("Written on the desk.")), 1);
    }

    void a_missing_folder_is_told_once_and_reading_goes_on() {
        QTemporaryDir dir;
        const keepfix::Folder folder(dir.path(), QStringLiteral("a"));
        const auto state = folder.open();
        QStringList problems;
        state->on_keep_problem([&](const QString& message) { problems << message; });
        // Nothing creates this path during the test, so every attempt to sync into it has to fail.
        state->set_sync_folder(dir.filePath(QStringLiteral("not/there")));
        // Three changes 600 ms apart give sync repeated occasions to fail. The problem must still
        // be reported a single time, and the notes must be stored regardless.
        for (int i = 0; i < 3; ++i) {
            state->set_note(1, 1, 1 + i, QStringLiteral("still kept"));
            QTest::qWait(600);
        }
        QCOMPARE(problems.size(), 1);
        QCOMPARE(state->notes().size(), 3);
        // The choice itself is kept beside the settings, and read by the next run.
        const auto again = folder.open();
        QCOMPARE(again->sync_folder(), dir.filePath(QStringLiteral("not/there")));
    }

    void a_file_not_yet_whole_is_read_again() {
        QTemporaryDir dir;
        const QString shared = dir.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(shared));
        const keepfix::Folder folder(dir.path(), QStringLiteral("a"));
        const auto state = folder.open();
        state->set_sync_folder(shared);
        const QString other = QDir(shared).filePath(QStringLiteral("other.json"));
        // This file lies beside the shared folder and not in it, so sync does not see it; it only
        // supplies the bytes for the two writes below.
        write_many_notes(dir.filePath(QStringLiteral("whole.json")), 3);
        const QByteArray whole = testutil::read_bytes(dir.filePath(QStringLiteral("whole.json")));
        // Cutting the last ten bytes takes away the closing brackets, so what remains is not valid
        // JSON, like a file that a sync service is still copying.
        QVERIFY(testutil::write_bytes(other, whole.left(whole.size() - 10)));
        QTest::qWait(800);
        QCOMPARE(state->notes().size(), 0);
        // The first failed reading must not mark the file as done with: the same name now holds
        // the full content, and its three notes have to arrive.
        QVERIFY(testutil::write_bytes(other, whole));
        QTRY_COMPARE_WITH_TIMEOUT(state->notes().size(), 3, CONVERGE_MS);
    }

    // A file the program refuses is not read again until it changes, and the reader is told
    // once which file and why.
    void a_refused_file_is_told_once_and_read_again_only_when_changed() {
        QTemporaryDir dir;
        const QString shared = dir.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(shared));
        const keepfix::Folder folder(dir.path(), QStringLiteral("a"));
        const auto state = folder.open();
        QStringList problems;
        state->on_keep_problem([&](const QString& message) { problems << message; });
        const QString newer = QDir(shared).filePath(QStringLiteral("newer.json"));
        write_many_notes(newer, 3);
        QByteArray bytes = testutil::read_bytes(newer);
        const QByteArray version = QByteArrayLiteral("\"version\": 1");
        // Guards the replacement below. If the writer's spacing changed, replace() would find
        // nothing, and the file would stay acceptable instead of being refused.
        QVERIFY(bytes.contains(version));
        // Both strings are twelve bytes long, since the dropped space makes room for the second
        // digit of 99. The file's size therefore stays the same when the acceptable bytes are put
        // back later.
        QVERIFY(testutil::write_bytes(
            newer, QByteArray(bytes).replace(version, QByteArrayLiteral("\"version\":99"))));
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(newer).constData(), &before), 0);
        state->set_sync_folder(shared);
        QTRY_COMPARE_WITH_TIMEOUT(problems.size(), 1, CONVERGE_MS);
        QVERIFY(problems.at(0).contains(QStringLiteral("newer.json")));
        QVERIFY(problems.at(0).contains(QStringLiteral("newer version")));

        // The same size, time and file with content the program would take: unchanged as far
        // as can be seen, so not read again.
        {
            // ReadWrite does not truncate, so the bytes go over the old ones in the same file.
            // Replacing the file by a new one would give it another inode and so a visible change.
            QFile file(newer);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QCOMPARE(file.write(bytes), qint64(bytes.size()));
        }
        // Restores access and modification times to the nanosecond. The inode's change time cannot
        // be set back this way and does move on, so the test expects that sync does not go by it.
        const timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(newer).constData(), times, 0), 0);
        // A change of its own gives sync a reason to run while the altered file lies there. One
        // note afterwards means that none of the file's three came in.
        state->set_note(1, 3, 1, QStringLiteral("a change here"));
        QTest::qWait(5000);
        QCOMPARE(state->notes().size(), 1);
        QCOMPARE(problems.size(), 1);
        // Changed: read, and merged.
        QVERIFY(testutil::write_bytes(newer, bytes + QByteArray(" ")));
        QTRY_COMPARE_WITH_TIMEOUT(state->notes().size(), 4, CONVERGE_MS);
        QCOMPARE(problems.size(), 1);
    }

    // The watch goes with the folder: a folder removed and made again, or missing at start,
    // is taken up again when it is there.
    void sync_resumes_when_the_folder_comes_back_data() {
        QTest::addColumn<bool>("missing_at_start");
        QTest::newRow("missing at start") << true;
        QTest::newRow("removed and made again") << false;
    }

    void sync_resumes_when_the_folder_comes_back() {
        QFETCH(bool, missing_at_start);
        QTemporaryDir dir;
        const QString shared = dir.filePath(QStringLiteral("shared"));
        if (!missing_at_start) {
            QVERIFY(QDir().mkpath(shared));
        }
        const keepfix::Folder folder(dir.path(), QStringLiteral("a"));
        const auto state = folder.open();
        // The note lies in book 43, away from the Genesis verses of the other file, so the count
        // of three below is a plain sum of one and two.
        state->set_note(43, 1, 1, QStringLiteral("mine"));
        state->set_sync_folder(shared);
        if (!missing_at_start) {
            // Waits until this installation's file is there, so that sync is known to be working
            // before its folder is taken away. The pause after the removal leaves time to notice
            // the loss.
            QTRY_COMPARE_WITH_TIMEOUT(
                QDir(shared).entryList({QStringLiteral("*.json")}, QDir::Files).size(), 1,
                CONVERGE_MS);
            QVERIFY(QDir(shared).removeRecursively());
            QTest::qWait(1000);
        }
        QVERIFY(QDir().mkpath(shared));
        write_many_notes(QDir(shared).filePath(QStringLiteral("other.json")), 2);
        QTRY_COMPARE_WITH_TIMEOUT(state->notes().size(), 3, CONVERGE_MS);
        // One file is the other.json just written; the second is this installation's own, which
        // has to be written into the new folder although its note has not changed since.
        QTRY_COMPARE_WITH_TIMEOUT(
            QDir(shared).entryList({QStringLiteral("*.json")}, QDir::Files).size(), 2, CONVERGE_MS);
    }

    // keep.json's id: one that cannot name a file of ours, or one that came with a copy of
    // the data folder, is made again and saved, and sync goes on.
    void the_installation_id_names_one_data_folder_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("upper case") << QStringLiteral("ABCDEF12-3456");
        QTest::newRow("too long") << QString(80, QLatin1Char('a'));
        QTest::newRow("empty") << QString();
    }

    void the_installation_id_names_one_data_folder() {
        QFETCH(QString, id);
        QTemporaryDir dir;
        const QString shared = dir.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(shared));
        const keepfix::Folder folder(dir.path(), QStringLiteral("a"));
        const QString keep = QDir(folder.path).filePath(QStringLiteral("keep.json"));
        // The file is put in place before the first start, so the state meets the unusable id
        // while loading and has to replace it without losing the folder stored beside it.
        write_json_file(
            keep, {{"sync_folder", shared.toStdString()}, {"installation_id", id.toStdString()}});
        const auto state = folder.open();
        QCOMPARE(state->sync_folder(), shared);
        state->set_note(1, 1, 1, QStringLiteral("travels"));
        // Read at once, without a wait: the replacement id must already be on disk by now. An id
        // held only in memory would change with each start and leave a new file in the folder each
        // time.
        const auto saved = read_json_file(keep);
        QVERIFY(saved);
        const QString made =
            QString::fromStdString(saved->at("installation_id").get<std::string>());
        QVERIFY(made != id);
        QVERIFY(valid_installation_id(made));
        QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(QDir(shared).filePath(made + QStringLiteral(".json"))), CONVERGE_MS);
    }

    void a_copied_data_folder_writes_its_own_file() {
        QTemporaryDir dir;
        const QString shared = dir.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(shared));
        const keepfix::Folder original(dir.path(), QStringLiteral("a"));
        {
            const auto state = original.open();
            state->set_note(1, 1, 1, QStringLiteral("before the copy"));
            state->set_sync_folder(shared);
            QTRY_COMPARE_WITH_TIMEOUT(
                QDir(shared).entryList({QStringLiteral("*.json")}, QDir::Files).size(), 1,
                CONVERGE_MS);
            state->close_store();
        }
        const QString copy = dir.filePath(QStringLiteral("copy"));
        QVERIFY(QDir().mkpath(copy));
        // Everything goes over, keep.json included, so the copy starts with the same installation
        // id as the original.
        for (const QString& name : QDir(original.path).entryList(QDir::Files)) {
            QVERIFY(QFile::copy(QDir(original.path).filePath(name), QDir(copy).filePath(name)));
        }
        AppState copied(
            std::make_unique<BibleRepo>(QDir(copy).filePath(QStringLiteral("bible.db"))),
            QDir(copy).filePath(QStringLiteral("settings.json")));
        const auto back = original.open();
        copied.set_note(1, 2, 1, QStringLiteral("on the copy"));
        back->set_note(1, 3, 1, QStringLiteral("on the original"));
        // Two files appear only if one of the two takes a new id. With one id between them they
        // would keep overwriting a single file, and the count would stay at one.
        QTRY_COMPARE_WITH_TIMEOUT(
            QDir(shared).entryList({QStringLiteral("*.json")}, QDir::Files).size(), 2, CONVERGE_MS);
        QTRY_COMPARE_WITH_TIMEOUT(keepfix::seen(copied), keepfix::seen(*back), CONVERGE_MS);
        QCOMPARE(keepfix::seen(copied).size(), 3);
        // What both had when copied is no conflict.
        QCOMPARE(copied.note(1, 1, 1), QStringLiteral("before the copy"));
    }

    void killed_while_writing_leaves_nothing_half_written_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("export") << QStringLiteral("--export");
        QTest::newRow("import") << QStringLiteral("--import");
        QTest::newRow("sync") << QStringLiteral("--sync");
    }

    void killed_while_writing_leaves_nothing_half_written() {
        QFETCH(QString, mode);
        QTemporaryDir dir;
        const keepfix::Folder folder(dir.path(), QStringLiteral("a"));
        // Keeps the database as the fixture made it, so each run starts from the same content and
        // damage in one run cannot show up in the next.
        const QString pristine = dir.filePath(QStringLiteral("pristine.db"));
        QVERIFY(QFile::copy(folder.db(), pristine));
        const QString target = dir.filePath(QStringLiteral("target"));
        QVERIFY(QDir().mkpath(target));
        // The import source lies in the target folder too, so the check on whole files at the end
        // of each run also covers the writing of that file.
        const QString import_file = QDir(target).filePath(QStringLiteral("round.json"));
        const QString argument = mode == QStringLiteral("--export")
                                     ? QDir(target).filePath(QStringLiteral("export.json"))
                                 : mode == QStringLiteral("--import") ? import_file
                                                                      : target;
        // The moment of the kill is random, between 1 and 39 ms since the upper bound is
        // exclusive. Forty runs spread the kills over different steps of the work.
        for (int run = 0; run < 40; ++run) {
            // QFile::copy does not overwrite an existing file, so the old database has to go
            // first.
            QFile::remove(folder.db());
            QVERIFY(QFile::copy(pristine, folder.db()));
            QProcess child;
            // Starts this same program again. With its own name that makes five arguments, the
            // number by which main() recognises a child.
            child.start(QCoreApplication::applicationFilePath(),
                        {mode, folder.db(), folder.settings(), argument});
            QVERIFY(child.waitForStarted(10000));
            QVERIFY(child.waitForReadyRead(20000));
            QTest::qSleep(static_cast<int>(QRandomGenerator::global()->bounded(1, 40)));
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(10000));
            const QString what = QStringLiteral("run %1").arg(run);
            // The database: whole, and the import in it all or not at all.
            {
                const auto state = folder.open();
                SQLite::Statement check(state->store().connection(), "PRAGMA integrity_check");
                QVERIFY(check.executeStep());
                QCOMPARE(check.getColumn(0).getString(), std::string("ok"));
                // Only the import changes all notes together. Fifteen notes with unequal texts
                // would be a mix of two rounds, and a number between 0 and 15 would be an import
                // that was cut short.
                if (mode == QStringLiteral("--import")) {
                    const QList<VerseNote> notes = state->notes();
                    QVERIFY2(notes.isEmpty() || notes.size() == 15, qPrintable(what));
                    for (const VerseNote& note : notes) {
                        QCOMPARE(note.text, notes.first().text);
                    }
                }
            }
            // Every file of ours in the folder is whole.
            for (const QFileInfo& info : QDir(target).entryInfoList({"*.json"}, QDir::Files)) {
                // A truncated file does not parse and yields no value. The target folder is not
                // emptied between runs, so files from earlier runs are checked again.
                const auto value = read_json_file(info.absoluteFilePath(), KEEP_MAX_BYTES);
                QVERIFY2(value && value->contains("notes"), qPrintable(what));
            }
        }
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Qt Test's own options begin with a single dash, so a double dash together with exactly four
    // arguments marks a child process. The child returns from here without running a test.
    if (argc == 5 && argv[1][0] == '-' && argv[1][1] == '-') {
        const QString mode = QString::fromLocal8Bit(argv[1]);
        AppState state(std::make_unique<BibleRepo>(QString::fromLocal8Bit(argv[2])),
                       QString::fromLocal8Bit(argv[3]));
        const QString argument = QString::fromLocal8Bit(argv[4]);
        if (mode == QStringLiteral("--export")) {
            return export_forever(state, argument);
        }
        if (mode == QStringLiteral("--import")) {
            return import_forever(state, argument);
        }
        // Any other mode ends up here, so a new mode needs its own branch above or it would
        // silently run as sync.
        return sync_forever(state, argument);
    }
    TestKeepSync test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_keepsync.moc"
