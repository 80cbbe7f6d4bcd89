// The reader's own layer in the store, and the export file: round trips, merges, and files
// that are refused or partly skipped.

#include <sys/resource.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <nlohmann/json.hpp>

#include "files/jsonfile.h"
#include "keep/keepfile.h"
#include "keep/keeptime.h"
#include "keep/notemerge.h"
#include "keepfixture.h"
#include "store/keepstore.h"
#include "testutil.h"

// Lets Qt carry JSON values in a test table, which addColumn and QFETCH need for the item column.
// The macro has to stand outside any namespace, so it comes before the alias and spells the type
// out.
Q_DECLARE_METATYPE(nlohmann::ordered_json)

namespace {

using json = nlohmann::ordered_json;

// A file of ours holding one good note (Genesis 1:1) and item in the list named list.
json file_with(const char* list, json item) {
    // Both the labels and the notes list are there from the start. An item for notes therefore
    // lands behind the good note, which makes the item the second of any duplicate pair.
    json root = {{"format", KEEP_FORMAT},
                 {"version", KEEP_VERSION},
                 {"labels", json::array()},
                 {"notes", json::array({{{"id", "good-note"},
                                         {"changed", "2026-01-02T03:04:05.006Z"},
                                         {"book", 1},
                                         {"chapter", 1},
                                         {"verse", 1},
                                         {"text", "kept"}}})}};
    // Only lists other than these two have to be made first, for example highlights, bookmarks or
    // bookmark_labels.
    if (!root.contains(list)) {
        root[list] = json::array();
    }
    root[list].push_back(std::move(item));
    return root;
}

// The text is taken as a JSON value and not as a string, so a test can pass a list or another
// wrong type. The time is the same as that of the good note.
json note_item(const std::string& id, int book, int chapter, int verse, json text) {
    return {{"id", id},       {"changed", "2026-01-02T03:04:05.006Z"},
            {"book", book},   {"chapter", chapter},
            {"verse", verse}, {"text", std::move(text)}};
}

void write_text(const QString& path, const QByteArray& bytes) {
    QVERIFY(testutil::write_bytes(path, bytes));
}

}  // namespace

class TestKeep : public QObject {
    Q_OBJECT

private:
    // One directory serves the whole run, so files left by one test are still there for the next.
    // Tests that use a fixed file name write the file before they read it.
    QTemporaryDir dir;
    // Goes up with every folder. Some tests also put it in their file names, after they have
    // opened their folders, so that each data row gets files of its own.
    int made = 0;
    // A fresh data folder for each use.
    keepfix::Folder folder() { return keepfix::Folder(dir.path(), QString::number(made++)); }

private Q_SLOTS:
    void notes_and_highlights_belong_to_the_verse() {
        const auto state = folder().open();
        state->set_note(1, 2, 3, QStringLiteral("a thought"));
        state->set_highlight(1, 2, 3, 4);
        state->set_highlight(1, 2, 4, 1);
        // chapter_notes and chapter_highlights take a pane and answer for the chapter it shows, so
        // the pane has to be at chapter 2 before they are asked. Their keys are verse numbers.
        state->go_to_verse(1, 2, 1);
        QCOMPARE(state->chapter_notes(0), (QHash<int, QString>{{3, QStringLiteral("a thought")}}));
        QCOMPARE(state->chapter_highlights(0), (QHash<int, int>{{3, 4}, {4, 1}}));
        // The other edition's pane at the same verse shows the same.
        state->set_split(true);
        // The edition is changed for the active pane, so pane 1 is made active first. Otherwise
        // both panes would be compared in one edition and the check would show nothing.
        state->set_active(1);
        state->set_edition(QStringLiteral("SPA"));
        state->go_to_verse(1, 2, 1);
        QCOMPARE(state->pane(1).edition_id, QStringLiteral("SPA"));
        QCOMPARE(state->chapter_notes(1), state->chapter_notes(0));
        QCOMPARE(state->chapter_highlights(1), state->chapter_highlights(0));

        // Written before the note on 1 3:5 and yet expected after it: notes come in the order of
        // book, chapter and verse, not in the order of writing.
        state->set_note(43, 1, 1, QStringLiteral("later book"));
        state->set_note(1, 3, 5, QStringLiteral("second"));
        QStringList order;
        for (const VerseNote& note : state->notes()) {
            order << note.text;
            QVERIFY(!note.id.isEmpty() && note.changed_at > 0);
        }
        QCOMPARE(order, (QStringList{"a thought", "second", "later book"}));

        // Empty text and colour 0 remove, and what is removed stays removed when set again.
        state->set_note(1, 2, 3, QString());
        state->set_highlight(1, 2, 3, 0);
        QCOMPARE(state->note(1, 2, 3), QString());
        // Only verse 3 has lost its colour. Verse 4 of the same chapter keeps its own.
        QCOMPARE(state->chapter_highlights(0), (QHash<int, int>{{4, 1}}));
        state->set_note(1, 2, 3, QStringLiteral("back"));
        QCOMPARE(state->note(1, 2, 3), QStringLiteral("back"));
        // Colours run from 1 to 5 and 0 removes, so 6 is the first value out of range. The
        // exception is of another family than the runtime_error a long note gives, so a caller
        // that catches only one misses the other.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, state->set_highlight(1, 2, 3, 6));
        // The refusal names the limit.
        try {
            state->set_note(1, 2, 3, QString(keepstore::MAX_NOTE_CHARS + 1, QLatin1Char('x')));
            QFAIL("a note over the limit was kept");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("The note is too long: at most 100000 characters."));
        }
        // The refused text has not replaced or cut the note that was there.
        QCOMPARE(state->note(1, 2, 3), QStringLiteral("back"));
        // Nothing was written beside the settings: no sync folder was chosen.
        QVERIFY(!QFile::exists(QFileInfo(state->settings_path()).dir().filePath("keep.json")));
    }

    void labels_on_bookmarks() {
        const auto state = folder().open();
        const QString prayer = state->add_label(QStringLiteral("Prayer"));
        const QString hope = state->add_label(QStringLiteral("  hope "));
        QCOMPARE(state->labels().size(), 2);
        // The blanks round the name are gone, and hope comes before Prayer although it was added
        // later. The order ignores case: by byte values the capital P would come first.
        QCOMPARE(state->labels().at(0).name, QStringLiteral("hope"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, state->add_label(QStringLiteral("Prayer")));
        // Trimming leaves nothing of this name, so it is refused as empty.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, state->add_label(QStringLiteral("  ")));
        // Renaming keeps to the same rule as adding: no two labels may share a name.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, state->rename_label(hope, "Prayer"));

        state->set_bookmarked(0, 2, true);
        state->set_bookmarked(0, 3, true);
        const QList<Bookmark> marks = state->bookmarks_near_active();
        QCOMPARE(marks.size(), 2);
        state->set_bookmark_label(marks[0].id, prayer, true);
        state->set_bookmark_label(marks[0].id, hope, true);
        state->set_bookmark_label(marks[1].id, hope, true);
        // The order is that of the label names, not of attaching: prayer was attached first and
        // still comes second.
        QCOMPARE(state->bookmark_labels(marks[0].id), (QStringList{hope, prayer}));
        state->set_bookmark_label(marks[0].id, hope, false);
        QCOMPARE(state->bookmark_labels(marks[0].id), QStringList{prayer});

        // The label keeps its id under the new name, so bookmarks that carry it need no change.
        state->rename_label(prayer, QStringLiteral("Praise"));
        QCOMPARE(state->labels().at(1).name, QStringLiteral("Praise"));
        state->remove_label(hope);
        QCOMPARE(state->labels().size(), 1);
        // Removing a label also takes it off the bookmarks that carried it, and the bookmarks
        // stay.
        QCOMPARE(state->bookmark_labels(marks[1].id), QStringList());

        // A bookmark removed and made again has lost its labels.
        state->remove_bookmark(marks[0].id);
        state->set_bookmarked(0, marks[0].verse, true);
        QCOMPARE(state->bookmark_labels(state->bookmarks_near_active().at(0).id), QStringList());
    }

    void export_and_import_round_trip() {
        const auto from = folder().open();
        const QString label = from->add_label(QStringLiteral("Prayer"));
        from->set_bookmarked(0, 1, true);
        from->set_bookmarked(0, 4, true);
        from->set_bookmark_label(from->bookmarks_near_active().at(0).id, label, true);
        from->set_note(43, 2, 5, QStringLiteral("Line one\nline \"two\" \xC3\xA9"));
        from->set_highlight(1, 1, 1, 2);
        from->set_highlight(1, 1, 2, 5);
        from->set_note(1, 1, 1, QStringLiteral("gone"));
        // Only the removal is left of this note, with no text to show. It must not count as an
        // addition on the other side, which never had the note.
        from->set_note(1, 1, 1, QString());  // a tombstone travels too
        const QString path = dir.filePath(QStringLiteral("export.json"));
        from->export_keep(path);

        // The readable parts of the file.
        const auto file = read_json_file(path, KEEP_MAX_BYTES);
        QVERIFY(file);
        QCOMPARE(file->at("version").get<int>(), KEEP_VERSION);
        // Index 1, because the removed note on Genesis 1:1 stands before it. The export lists
        // notes by verse and includes removals, although John 2:5 was written first.
        QCOMPARE(file->at("notes").at(1).at("reference").get<std::string>(),
                 std::string("John 2:5"));
        QVERIFY(keeptime::from_iso(file->at("notes").at(1).at("changed").get<std::string>()));

        const auto to = folder().open();
        to->set_note(1, 3, 3, QStringLiteral("mine"));
        const KeepImportReport first = to->import_keep(path);
        // The sum is 1 label, 2 bookmarks, 1 link between them, 1 note and 2 highlights. The
        // removed note adds nothing to any of the counts.
        QCOMPARE(first.added, 7);  // label, two bookmarks, a link, a note, two highlights
        QCOMPARE(first.skipped, 0);
        QStringList expected = keepfix::seen(*from);
        // The note the importing side already had must survive, so it is added to what the other
        // side shows. Sorting afterwards puts it where keepfix::seen would have it.
        expected << QStringLiteral("note 1 3:3 mine");
        expected.sort();
        QCOMPARE(keepfix::seen(*to), expected);

        // The same file again changes nothing at all.
        const QStringList rows = keepfix::rows(*to);
        const KeepImportReport second = to->import_keep(path);
        QCOMPARE(second.added + second.changed + second.removed + second.skipped, 0);
        QCOMPARE(keepfix::rows(*to), rows);
    }

    // The file is written by hand, not by the library: its bytes must be the library's
    // written form of what it holds, with every list empty and with text that needs escaping.
    void export_is_the_written_form_of_its_content() {
        const auto state = folder().open();
        const QString path = dir.filePath(QStringLiteral("form.json"));
        // Exports and parses the file again, so that json_written_form can produce the library's
        // bytes from the same content. Any difference in blanks, order or escaping then shows in
        // the comparison.
        const auto exported = [&] {
            state->export_keep(path);
            return read_json_file(path, KEEP_MAX_BYTES);
        };
        auto value = exported();
        QVERIFY(value);
        // The store is still untouched here, so this first comparison covers the file with its
        // lists empty. The one further down covers filled lists.
        QCOMPARE(testutil::read_bytes(path), QByteArray::fromStdString(json_written_form(*value)));

        // One odd character in each text: plain text is written as it is and the rest is
        // escaped, so each must be seen alone.
        const QStringList odd = {QStringLiteral("a \"quote\""),
                                 QStringLiteral("a back\\slash"),
                                 QStringLiteral("a\ttab"),
                                 QStringLiteral("two\nlines"),
                                 QStringLiteral("control \x01 \x1f"),
                                 QStringLiteral("delete \x7f"),
                                 QString::fromUtf8("caf\xC3\xA9 \xE4\xB8\xAD"),
                                 QString::fromUtf8("beyond \xF0\x9F\x98\x80"),
                                 QString::fromUtf8("separator \xE2\x80\xA8 here")};
        for (int i = 0; i < odd.size(); ++i) {
            // Spreads the texts over verses that exist, five to a chapter: i = 4 goes to 1:5, i =
            // 5 to 2:1 and i = 8 to 2:4. The verses rise with i, so the notes come out in the
            // order of the list.
            state->set_note(1, 1 + i / 5, 1 + i % 5, odd[i]);
            state->add_label(odd[i]);
        }
        state->set_bookmarked(0, 2, true);
        state->set_bookmark_label(state->bookmarks_near_active().at(0).id, state->labels().at(0).id,
                                  true);
        // The removed note is put in a later book so that it follows all the others. On an earlier
        // verse it would shift the indexes used in the loop below.
        state->set_note(43, 1, 1, QStringLiteral("gone"));
        state->set_note(43, 1, 1, QString());
        state->set_highlight(43, 1, 1, 5);
        value = exported();
        QVERIFY(value);
        QCOMPARE(testutil::read_bytes(path), QByteArray::fromStdString(json_written_form(*value)));
        for (int i = 0; i < odd.size(); ++i) {
            // The comparison of bytes starts from the file itself and so cannot notice a character
            // lost on the way into it. This one goes back to the text that was set.
            QCOMPARE(QString::fromStdString(value->at("notes").at(i).at("text").get<std::string>()),
                     odd[i]);
        }
    }

    // Each item is found by its id, else by its verse; the later change wins (a note's text
    // is merged instead: note_merges_keep_what_was_written). The local highlight is colour 3
    // on Genesis 1:1, and the file holds one highlight.
    void merge_by_id_then_place_data() {
        // When true, the file's item carries the id of the local highlight, read from the store;
        // when false, it has an id the store does not know.
        QTest::addColumn<bool>("same_id");
        QTest::addColumn<int>("verse");
        // Milliseconds added to the local highlight's own time, so -1, 0 and 1 are the closest
        // cases on each side of a tie.
        QTest::addColumn<int>("later_ms");
        QTest::addColumn<int>("colour");  // 0: a tombstone
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QList<int>>("counts");  // added, changed, removed, skipped
        // The local highlight as keepfix::seen writes it: book 1, chapter 1, verse 1, colour 3.
        // Rows that expect this expect the file's item to lose.
        const QString middle = QStringLiteral("highlight 1 1:1 3");
        QTest::newRow("same id, later")
            << true << 1 << 1 << 4 << QStringList{"highlight 1 1:1 4"} << QList<int>{0, 1, 0, 0};
        QTest::newRow("same id, earlier")
            << true << 1 << -1 << 2 << QStringList{middle} << QList<int>{0, 0, 0, 0};
        // At the same time the larger content wins, and a removal wins over any.
        QTest::newRow("same id, same time, larger")
            << true << 1 << 0 << 5 << QStringList{"highlight 1 1:1 5"} << QList<int>{0, 1, 0, 0};
        // Together with the row above this fixes the tie: 5 beats 3 and 1 does not. Both sides can
        // decide it from the content alone, so they end with the same colour whichever of them
        // imports.
        QTest::newRow("same id, same time, smaller")
            << true << 1 << 0 << 1 << QStringList{middle} << QList<int>{0, 0, 0, 0};
        QTest::newRow("same id, same time, removed")
            << true << 1 << 0 << 0 << QStringList{} << QList<int>{0, 0, 1, 0};
        QTest::newRow("other id on the verse, later")
            << false << 1 << 1 << 4 << QStringList{"highlight 1 1:1 4"} << QList<int>{0, 1, 0, 0};
        QTest::newRow("other id on the verse, earlier")
            << false << 1 << -1 << 4 << QStringList{middle} << QList<int>{0, 0, 0, 0};
        // No installation of ours moves an item: the same id at another verse is skipped.
        QTest::newRow("same id on another verse")
            << true << 2 << 1 << 4 << QStringList{middle} << QList<int>{0, 0, 0, 1};
        QTest::newRow("other id on another verse")
            << false << 2 << 1 << 4 << QStringList{middle, "highlight 1 1:2 4"}
            << QList<int>{1, 0, 0, 0};
    }

    void merge_by_id_then_place() {
        QFETCH(bool, same_id);
        QFETCH(int, verse);
        QFETCH(int, later_ms);
        QFETCH(int, colour);
        QFETCH(QStringList, expected);
        QFETCH(QList<int>, counts);
        const auto state = folder().open();
        state->set_highlight(1, 1, 1, 3);
        // The exact stored time is needed to place the file's item one millisecond before or after
        // it. The clock read here would already be later than the stamp.
        SQLite::Statement local(state->store().connection(),
                                "SELECT uid, changed_at FROM keep_highlights");
        QVERIFY(local.executeStep());
        const std::string local_id = local.getColumn(0).getString();
        const qint64 local_time = local.getColumn(1).getInt64();
        // Ends the open read on the store before the import writes to it.
        local.reset();
        json item = {{"id", same_id ? local_id : std::string("from-elsewhere")},
                     {"changed", keeptime::to_iso(local_time + later_ms)},
                     {"book", 1},
                     {"chapter", 1},
                     {"verse", verse}};
        // A removal carries the flag in place of a colour. Its id, time and verse stay, since they
        // are what the merge goes by.
        if (colour == 0) {
            item["removed"] = true;
        } else {
            item["colour"] = colour;
        }
        const QString path = dir.filePath(QStringLiteral("one.json"));
        // Only the highlights are given. A file may leave out its other lists, and the import then
        // has nothing to do for them.
        write_json_file(path, {{"format", KEEP_FORMAT},
                               {"version", KEEP_VERSION},
                               {"highlights", json::array({item})}});
        const KeepImportReport report = state->import_keep(path);
        QCOMPARE((QList<int>{report.added, report.changed, report.removed, report.skipped}),
                 counts);
        QCOMPARE(keepfix::seen(*state), expected);
        // The local highlight keeps its id whatever won.
        SQLite::Statement ids(state->store().connection(),
                              "SELECT uid FROM keep_highlights WHERE verse = 1");
        // Holds in the rows where an item with another id wins as well: its colour and time are
        // taken over, its id is not.
        QVERIFY(ids.executeStep());
        QCOMPARE(ids.getColumn(0).getString(), local_id);
        // The same file again changes nothing.
        const KeepImportReport again = state->import_keep(path);
        // The skipped count is left out of the sum, because an item refused the first time, such
        // as the one with its id on another verse, is refused again.
        QCOMPARE(again.added + again.changed + again.removed, 0);
        QCOMPARE(keepfix::seen(*state), expected);
    }

    void newer_change_wins_both_ways_and_tombstones_remove() {
        const auto a = folder().open();
        const auto b = folder().open();
        const QString a_file = dir.filePath(QStringLiteral("a.json"));
        const QString b_file = dir.filePath(QStringLiteral("b.json"));
        // Made apart on both sides, so with different ids: the later one wins everywhere.
        b->set_highlight(1, 1, 1, 1);
        // Times are kept in milliseconds, and two changes in quick succession could share one. A
        // tie would be decided by the larger colour and not by the time this test is about.
        QTest::qWait(5);
        a->set_highlight(1, 1, 1, 2);
        a->export_keep(a_file);
        b->export_keep(b_file);
        QCOMPARE(b->import_keep(a_file).changed, 1);
        // This file was written before B took over A's colour, so it still holds B's older colour
        // 1, and A keeps its own.
        QCOMPARE(a->import_keep(b_file).changed, 0);
        QCOMPARE(a->chapter_highlights(0).value(1), 2);
        QCOMPARE(b->chapter_highlights(0).value(1), 2);

        // Then B changes it: now A takes B's.
        QTest::qWait(5);
        b->set_highlight(1, 1, 1, 3);
        b->export_keep(b_file);
        QCOMPARE(a->import_keep(b_file).changed, 1);
        QCOMPARE(a->chapter_highlights(0).value(1), 3);
        // An older file does not undo it.
        QCOMPARE(b->import_keep(a_file).changed, 0);
        QCOMPARE(b->chapter_highlights(0).value(1), 3);

        // A removal travels, and a later change there brings it back: for a note too, once
        // both have it in common.
        a->set_bookmarked(0, 2, true);
        a->set_note(1, 1, 1, QStringLiteral("shared"));
        a->export_keep(a_file);
        b->import_keep(a_file);
        b->export_keep(b_file);
        // B's file tells A that B now holds the same note. Without this way back A could not know
        // the text as one they share, and a later change might be joined to it as if written
        // apart.
        a->import_keep(b_file);
        QCOMPARE(b->bookmarks_near_active().size(), 1);
        QCOMPARE(b->note(1, 1, 1), QStringLiteral("shared"));
        QTest::qWait(5);
        a->set_note(1, 1, 1, QString());
        a->remove_bookmark(a->bookmarks_near_active().at(0).id);
        a->export_keep(a_file);
        const KeepImportReport removal = b->import_keep(a_file);
        // The two removals are the note and the bookmark. The highlight in the same file is the
        // same on both sides and is not counted.
        QCOMPARE(removal.removed, 2);
        QCOMPARE(b->note(1, 1, 1), QString());
        QCOMPARE(b->bookmarks_near_active().size(), 0);
        QTest::qWait(5);
        b->set_note(1, 1, 1, QStringLiteral("again"));
        b->export_keep(b_file);
        // Counts as added and not as changed: A had only the record of the removal, so a note
        // appears where none was to be seen.
        QCOMPARE(a->import_keep(b_file).added, 1);
        QCOMPARE(a->note(1, 1, 1), QStringLiteral("again"));
    }

    void refused_files_change_nothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Would import without complaint as it stands. The rows that cut it in half or append to
        // it therefore fail for that one reason.
        const QByteArray good =
            QByteArray::fromStdString(file_with("notes", note_item("n2", 1, 1, 2, "fine")).dump());
        QTest::newRow("not JSON") << QByteArray("hello");
        QTest::newRow("truncated") << good.left(good.size() / 2);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not ours") << QByteArray(R"({"panes": [], "split": false})");
        QTest::newRow("other format")
            << QByteArray(R"({"format": "something-else", "version": 1, "notes": []})");
        QTest::newRow("array") << QByteArray("[1, 2]");
        QTest::newRow("no version") << QByteArray(R"({"format": "viravedad-reader-layer"})");
        // A version above the known one is refused as a whole, even though the notes list in it
        // could be read. Its rules are not known here.
        QTest::newRow("newer version")
            << QByteArray(R"({"format": "viravedad-reader-layer", "version": 99, "notes": []})");
        QTest::newRow("list not a list")
            << QByteArray(R"({"format": "viravedad-reader-layer", "version": 1, "notes": {}})");
        QTest::newRow("too deep")
            << QByteArray(R"({"format": "viravedad-reader-layer", "version": 1, "notes": [)") +
                   QByteArray(40, '[') + QByteArray(40, ']') + QByteArray("]}");
        // The parser would stop at a NUL and take what came before it.
        QTest::newRow("NUL after the closing brace") << good + QByteArray("\0garbage", 8);
        // The repeated part gives exactly KEEP_MAX_ITEMS elements and the last zero makes one
        // more. The elements are no notes either, but a file of bad items alone would be taken and
        // the items counted as skipped.
        QTest::newRow("more elements than any export holds")
            << QByteArray(R"({"format": "viravedad-reader-layer", "version": 1, "notes": [)") +
                   QByteArray("0,").repeated(static_cast<qsizetype>(KEEP_MAX_ITEMS)) +
                   QByteArray("0]}");
        QTest::newRow("invalid UTF-8") << QByteArray(
            "{\"format\": \"viravedad-reader-layer\", \"version\": 1,"
            " \"labels\": [{\"id\": \"x\", \"name\": \"\xff\"}]}");
    }

    void refused_files_change_nothing() {
        QFETCH(QByteArray, bytes);
        const auto state = folder().open();
        state->set_note(1, 1, 1, QStringLiteral("here"));
        // Taken after a note is in place, so the test can tell a refused import from one that
        // cleared the store first.
        const QStringList before = keepfix::rows(*state);
        const QString path = dir.filePath(QStringLiteral("refused.json"));
        write_text(path, bytes);
        try {
            state->import_keep(path);
            QFAIL("the file was taken");
        } catch (const std::runtime_error& e) {
            // The user gets to see this text, so an exception without one would not do.
            QVERIFY(!QString::fromUtf8(e.what()).isEmpty());
        }
        // The refusal covers the whole file: nothing read before the bad place may have reached
        // the store.
        QCOMPARE(keepfix::rows(*state), before);
    }

    void too_big_a_file_is_refused_unread() {
        const auto state = folder().open();
        const QString path = dir.filePath(QStringLiteral("big.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(static_cast<qint64>(KEEP_MAX_BYTES) + 1));  // sparse: quick
        file.close();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, state->import_keep(path));
        // A missing file is an exception here too, whereas read_json_file answers it with no value
        // and no error.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 state->import_keep(dir.filePath(QStringLiteral("missing.json"))));
    }

    void bad_items_are_skipped_and_counted_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<json>("item");
        // Starts from a note that would be accepted on Genesis 1:2 and spoils one member, so each
        // row breaks a single rule. A null value takes the member out instead of setting it to
        // null.
        const auto note = [](const char* key, json value) {
            json item = note_item("n2", 1, 1, 2, "fine");
            if (value.is_null()) {
                item.erase(key);
            } else {
                item[key] = std::move(value);
            }
            return item;
        };
        QTest::newRow("no id") << "notes" << note("id", nullptr);
        QTest::newRow("id with a slash") << "notes" << note("id", "../x");
        QTest::newRow("id a number") << "notes" << note("id", 7);
        QTest::newRow("id too long") << "notes" << note("id", std::string(65, 'a'));
        QTest::newRow("no time") << "notes" << note("changed", nullptr);
        // The form with an offset names a definite moment, but the files keep to UTC with a
        // closing Z, and nothing converts it.
        QTest::newRow("time not UTC") << "notes" << note("changed", "2026-01-02T03:04:05+02:00");
        // The digits have the right form, but February has no day 30. The check has to go by the
        // calendar, since reckoning on would turn it into a day in March.
        QTest::newRow("time no date") << "notes" << note("changed", "2026-02-30T03:04:05Z");
        QTest::newRow("time too early") << "notes" << note("changed", "1990-01-02T03:04:05Z");
        QTest::newRow("no book has it") << "notes" << note("book", 99);
        QTest::newRow("book as text") << "notes" << note("book", "1");
        // The test books are small: other tests write to chapter 3 and to verse 5, so chapter 4
        // and, in the next row, verse 6 are the first ones beyond.
        QTest::newRow("chapter beyond") << "notes" << note("chapter", 4);
        QTest::newRow("verse beyond") << "notes" << note("verse", 6);
        QTest::newRow("verse zero") << "notes" << note("verse", 0);
        // Cutting the fraction off would put the note on verse 2, a real verse the reader never
        // chose.
        QTest::newRow("verse fraction") << "notes" << note("verse", 2.5);
        // Far beyond any integer type. It has to be caught as a number before it is converted,
        // because C++ leaves the result of such a conversion undefined.
        QTest::newRow("verse huge") << "notes" << note("verse", 1e30);
        QTest::newRow("empty text") << "notes" << note("text", "");
        QTest::newRow("text too long")
            << "notes" << note("text", std::string(keepstore::MAX_NOTE_CHARS + 1, 'x'));
        QTest::newRow("text a list") << "notes" << note("text", json::array({"a"}));
        QTest::newRow("removed not a flag") << "notes" << note("removed", "yes");
        QTest::newRow("not an object") << "notes" << json("note");
        // The good note already has this id, on another verse. The first item to use an id keeps
        // it, and the later one is skipped.
        QTest::newRow("duplicate id") << "notes" << note_item("good-note", 1, 1, 2, "x");
        // A new id, but on the verse of the good note. One file may hold only one note for a
        // verse.
        QTest::newRow("duplicate verse") << "notes" << note_item("other", 1, 1, 1, "x");
        json colour = {{"id", "h"},  {"changed", "2026-01-02T03:04:05Z"},
                       {"book", 1},  {"chapter", 1},
                       {"verse", 1}, {"colour", 6}};
        QTest::newRow("colour out of range") << "highlights" << colour;
        // A valid colour in the wrong type: text is not turned into a number.
        colour["colour"] = "3";
        QTest::newRow("colour as text") << "highlights" << colour;
        QTest::newRow("label without name")
            << "labels" << json{{"id", "l"}, {"changed", "2026-01-02T03:04:05Z"}};
        QTest::newRow("label name too long")
            << "labels"
            << json{{"id", "l"},
                    {"changed", "2026-01-02T03:04:05Z"},
                    {"name", std::string(keepstore::MAX_LABEL_CHARS + 1, 'x')}};
        json bookmark = {{"id", "b"},        {"changed", "2026-01-02T03:04:05Z"},
                         {"edition", "a b"}, {"book", 1},
                         {"chapter", 1},     {"verse", 1}};
        QTest::newRow("edition with a space") << "bookmarks" << bookmark;
        // Mends the edition and names a label instead, so that the same item becomes a link
        // between a bookmark and a label. Now the unknown label is what is wrong with it.
        bookmark["edition"] = "DOVI_Re";
        bookmark["label"] = "no-such-label";
        QTest::newRow("label nobody has") << "bookmark_labels" << bookmark;
    }

    void bad_items_are_skipped_and_counted() {
        QFETCH(QString, list);
        QFETCH(json, item);
        const auto state = folder().open();
        const QString path = dir.filePath(QStringLiteral("partly.json"));
        write_text(path, QByteArray::fromStdString(file_with(qPrintable(list), item).dump()));
        const KeepImportReport report = state->import_keep(path);
        // One item is refused and the good note beside it still arrives, so a single bad item does
        // not cost the reader the rest of the file.
        QCOMPARE(report.skipped, 1);
        QCOMPARE(report.added, 1);
        QCOMPARE(keepfix::seen(*state), QStringList{QStringLiteral("note 1 1:1 kept")});
    }

    // Elements that are no objects cost nothing kept: the file's items are checked as they
    // are read, so what stays is what passed. Memory stays within a small multiple of the
    // file, where every element once became a large record before any check.
    void elements_that_are_no_items_cost_no_memory_data() {
        QTest::addColumn<QByteArray>("element");
        QTest::newRow("zero") << QByteArray("0");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("empty list") << QByteArray("[]");
        QTest::newRow("empty object") << QByteArray("{}");
        QTest::newRow("object of no use") << QByteArray(R"({"x":1})");
    }

    void elements_that_are_no_items_cost_no_memory() {
        QFETCH(QByteArray, element);
        const auto state = folder().open();
        // As many as the count allows, in as large a file as the elements make.
        const qsizetype count =
            std::min<qsizetype>(static_cast<qsizetype>(KEEP_MAX_ITEMS) - 1,
                                static_cast<qsizetype>(KEEP_MAX_BYTES) / (element.size() + 1) - 1);
        QByteArray bytes(R"({"format": "viravedad-reader-layer", "version": 1, "notes": [)");
        bytes += (element + ',').repeated(count);
        bytes += element + "]}";
        rusage before{};
        // Read once the text is complete, so the memory of the file itself is already in the first
        // figure. The peak of a process does not fall, so the difference is what parsing added to
        // it.
        getrusage(RUSAGE_SELF, &before);
        // Calls the parser directly, so that reading a file does not blur the figure.
        const KeepItems items = parse_keep(state->store(), bytes);
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        QCOMPARE(items.items.size(), std::size_t{0});
        // The repeated elements and the last one without a comma: each is counted as skipped,
        // though none is kept.
        QCOMPARE(items.skipped, static_cast<int>(count + 1));
        // The peak grew by less than four times the file (ru_maxrss is in KiB).
        QVERIFY2((after.ru_maxrss - before.ru_maxrss) * 1024 < 4 * bytes.size(),
                 qPrintable(QStringLiteral("%1 KiB more for %2 bytes")
                                .arg(after.ru_maxrss - before.ru_maxrss)
                                .arg(bytes.size())));
    }

    // The layer's files are opened as editions are: a FIFO, a device or a folder is refused
    // at once, never waited on.
    void only_regular_files_are_read_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << QStringLiteral("fifo");
        QTest::newRow("link to a FIFO") << QStringLiteral("link");
        QTest::newRow("device") << QStringLiteral("device");
        QTest::newRow("folder") << QStringLiteral("folder");
    }

    void only_regular_files_are_read() {
        QFETCH(QString, kind);
        const auto state = folder().open();
        // The number was raised by opening the folder just above, so each row makes its pipe under
        // a name not yet taken.
        const QString fifo = dir.filePath(QStringLiteral("pipe-%1").arg(made));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QString path = fifo;
        if (kind == QStringLiteral("link")) {
            path = dir.filePath(QStringLiteral("link-%1.json").arg(made));
            QVERIFY(QFile::link(fifo, path));
        } else if (kind == QStringLiteral("device")) {
            path = QStringLiteral("/dev/zero");
        } else if (kind == QStringLiteral("folder")) {
            path = dir.path();
        }
        // A blocking open of a FIFO without a writer would never return: the test would hang.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, state->import_keep(path));
        QCOMPARE(state->notes().size(), 0);
    }

    // Notes: what a person wrote. The two installations first agree on common (empty: no note),
    // then each changes it apart ("-": removes it), then each reads the other's file.
    void note_merges_keep_what_was_written_data() {
        QTest::addColumn<QString>("common");
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("expected");  // "*": both texts, with the marked line
        QTest::newRow("written apart") << ""
                                       << "mine"
                                       << "theirs"
                                       << "*";
        // Both wrote the same text without knowing of each other. That is no conflict, so there is
        // one copy and no marked line.
        QTest::newRow("written apart, one the same") << ""
                                                     << "same"
                                                     << "same"
                                                     << "same";
        QTest::newRow("only theirs changed") << "x"
                                             << "x"
                                             << "x\ny"
                                             << "x\ny";
        QTest::newRow("only mine changed") << "x"
                                           << "x mine"
                                           << "x"
                                           << "x mine";
        // The common text shows which side changed which line: the first differs from it only
        // here, the third only there. Both changes are taken, and no marked line is needed.
        QTest::newRow("different lines changed") << "one\ntwo\nthree"
                                                 << "ONE\ntwo\nthree"
                                                 << "one\ntwo\nTHREE"
                                                 << "ONE\ntwo\nTHREE";
        QTest::newRow("a line added at each end") << "middle"
                                                  << "top\nmiddle"
                                                  << "middle\nbottom"
                                                  << "top\nmiddle\nbottom";
        QTest::newRow("the same line changed") << "one"
                                               << "one mine"
                                               << "one theirs"
                                               << "*";
        QTest::newRow("the same change") << "one"
                                         << "two"
                                         << "two"
                                         << "two";
        // A removal gives way to an edit, because the edit is something a person wrote since. The
        // next row shows the same with the sides exchanged.
        QTest::newRow("removed here, edited there") << "x"
                                                    << "-"
                                                    << "x edited"
                                                    << "x edited";
        QTest::newRow("edited here, removed there") << "x"
                                                    << "x edited"
                                                    << "-"
                                                    << "x edited";
        QTest::newRow("removed on both") << "x"
                                         << "-"
                                         << "-"
                                         << "";
        // Here nothing was written after the common text, so the removal goes through on both
        // sides.
        QTest::newRow("removed here, unchanged there") << "x"
                                                       << "-"
                                                       << "x"
                                                       << "";
        // Both added lines at the same place, but one text begins with the whole of the other. The
        // longer one already holds everything, so they are not joined.
        QTest::newRow("one holds the other") << "a"
                                             << "a\nb"
                                             << "a\nb\nc"
                                             << "a\nb\nc";
    }

    void note_merges_keep_what_was_written() {
        QFETCH(QString, common);
        QFETCH(QString, mine);
        QFETCH(QString, theirs);
        QFETCH(QString, expected);
        const auto a = folder().open();
        const auto b = folder().open();
        const QString a_file = dir.filePath(QStringLiteral("a-%1.json").arg(made));
        const QString b_file = dir.filePath(QStringLiteral("b-%1.json").arg(made));
        // Both files are written before either is read. Each side therefore merges with what the
        // other held before its own merge, as when two installations work at the same moment.
        const auto exchange = [&] {
            a->export_keep(a_file);
            b->export_keep(b_file);
            a->import_keep(b_file);
            b->import_keep(a_file);
        };
        if (!common.isEmpty()) {
            a->set_note(1, 1, 1, common);
            exchange();
            // The first exchange brings the text to B. The second lets A read that B has it, and
            // from then on it is the common text both sides compare with.
            exchange();
            QCOMPARE(b->note(1, 1, 1), common);
        }
        // The dash of the table becomes the empty text, which is how a note is removed.
        const auto text_of = [](const QString& change) {
            return change == QStringLiteral("-") ? QString() : change;
        };
        QTest::qWait(2);
        // A side whose text equals the common one does nothing at all. Setting the same text again
        // could give the note a new time and blur the case of a single change.
        if (mine != common) {
            a->set_note(1, 1, 1, text_of(mine));
        }
        QTest::qWait(2);
        if (theirs != common) {
            b->set_note(1, 1, 1, text_of(theirs));
        }
        // The first exchange merges and the others carry the result across. By the third both
        // sides must have settled on one text.
        exchange();
        exchange();
        exchange();
        const QString first = a->note(1, 1, 1);
        QCOMPARE(b->note(1, 1, 1), first);
        if (expected == QStringLiteral("*")) {
            const QStringList lines = first.split(QLatin1Char('\n'));
            // The texts in these rows have one line each, so a joined note is one text, the marked
            // line and the other text. Which of the two comes first is left open.
            QCOMPARE(lines.size(), 3);
            QVERIFY(lines.contains(mine));
            QVERIFY(lines.contains(theirs));
            QVERIFY(lines.at(1).startsWith(QStringLiteral("\u2014\u2014\u2014 ")));
            QVERIFY(lines.at(1).contains(QStringLiteral(" UTC ")));
        } else {
            QCOMPARE(first, expected);
        }
        // Nothing more happens: the same files again change nothing.
        const QStringList rows = keepfix::rows(*a);
        a->export_keep(a_file);
        b->export_keep(b_file);
        const KeepImportReport again = a->import_keep(b_file);
        QCOMPARE(again.added + again.changed + again.removed + again.skipped, 0);
        QCOMPARE(keepfix::rows(*a), rows);
    }

    // Either side merging gives one text, whichever is "local": two installations that merge
    // at the same moment hold the same note afterwards.
    void note_texts_merge_alike_on_either_side_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("one");
        QTest::addColumn<QString>("other");
        QTest::newRow("no base") << ""
                                 << "a"
                                 << "b";
        QTest::newRow("apart lines") << "1\n2\n3\n4"
                                     << "1\nX\n3\n4"
                                     << "1\n2\n3\nY";
        QTest::newRow("same line") << "1\n2"
                                   << "1\nX"
                                   << "1\nY";
        QTest::newRow("deleted and changed") << "1\n2\n3"
                                             << "1\n3"
                                             << "1\n2 changed\n3";
        QTest::newRow("both appended") << "1"
                                       << "1\na"
                                       << "1\nb";
        QTest::newRow("one holds the other") << ""
                                             << "a\nb"
                                             << "a";
    }

    void note_texts_merge_alike_on_either_side() {
        QFETCH(QString, base);
        QFETCH(QString, one);
        QFETCH(QString, other);
        // The two sides differ in time and in name, so a merge that leans on either of them has
        // the chance to give a different result when the arguments change places.
        const NoteSide a{one, keeptime::EARLIEST_MS + 10, QStringLiteral("a.json")};
        const NoteSide b{other, keeptime::EARLIEST_MS + 20, QStringLiteral("b.json")};
        const auto ab = merge_note_texts(base, a, b);
        const auto ba = merge_note_texts(base, b, a);
        QVERIFY(ab);
        // The order of the arguments must not show in the text, nor in the marked line between the
        // two.
        QCOMPARE(*ab, *ba);
        // Nothing either wrote is lost: every line of both is there.
        for (const QString& line : one.split(QLatin1Char('\n')) + other.split(QLatin1Char('\n'))) {
            if (!base.split(QLatin1Char('\n')).contains(line)) {
                QVERIFY2(ab->split(QLatin1Char('\n')).contains(line), qPrintable(*ab));
            }
        }
        // Too long for one note: nothing, never a cut text.
        const QString long_text(keepstore::MAX_NOTE_CHARS, QLatin1Char('x'));
        // The first text fills a note exactly and the second is one character longer, so no joined
        // text can fit. The caller gets no value and has to deal with it, instead of losing the
        // end of a text.
        QVERIFY(!merge_note_texts(QString(), {long_text, 1, "a"}, {long_text + "y", 2, "b"}));
    }

    // A time far ahead, from a wrong clock elsewhere, counts as now: it cannot hold the item
    // for ever, and the next change here is stamped within the file's range.
    void far_times_are_held_to_now() {
        const auto state = folder().open();
        state->set_highlight(1, 1, 1, 1);
        state->set_note(1, 1, 2, QStringLiteral("mine"));
        json file = {{"format", KEEP_FORMAT}, {"version", KEEP_VERSION}};
        // The same verse as the local highlight but another id, so the two meet by their place and
        // the times decide.
        file["highlights"] = json::array({{{"id", "far-h"},
                                           {"changed", "2099-12-31T23:59:59.999Z"},
                                           {"book", 1},
                                           {"chapter", 1},
                                           {"verse", 1},
                                           {"colour", 2}}});
        json far_note = note_item("far-n", 1, 1, 2, "from the future");
        far_note["changed"] = "2099-12-31T23:59:59.999Z";
        file["notes"] = json::array({far_note});
        const QString path = dir.filePath(QStringLiteral("far.json"));
        write_json_file(path, file);
        state->import_keep(path);
        // The highlight is the later change, as now; the note keeps both texts.
        QCOMPARE(state->chapter_highlights(0).value(1, 0), 2);
        // The two notes were written apart with no common text. The later time does not let one
        // replace the other, as it does for highlights.
        QVERIFY(state->note(1, 1, 2).contains(QStringLiteral("mine")));
        QVERIFY(state->note(1, 1, 2).contains(QStringLiteral("from the future")));
        // The most a stored time may lie ahead: the tolerated difference between clocks, and one
        // second more for the time the test itself takes. Had the date of 2099 been stored as it
        // is, it would be far above this.
        const qint64 bound = keepstore::now_ms() + keepstore::FUTURE_SKEW_MS + 1000;
        SQLite::Statement times(state->store().connection(),
                                "SELECT MAX(changed_at) FROM (SELECT changed_at FROM keep_notes"
                                " UNION ALL SELECT changed_at FROM keep_highlights)");
        QVERIFY(times.executeStep());
        QVERIFY(times.getColumn(0).getInt64() < bound);

        // The next change here wins, and its file is one every installation reads.
        state->set_highlight(1, 1, 1, 4);
        state->set_note(1, 1, 2, QStringLiteral("tidied"));
        const QString out = dir.filePath(QStringLiteral("after-far.json"));
        state->export_keep(out);
        const auto other = folder().open();
        const KeepImportReport report = other->import_keep(out);
        // Nothing skipped means that each time in the file passed the reader's check of the range.
        QCOMPARE(report.skipped, 0);
        QCOMPARE(other->chapter_highlights(0).value(1, 0), 4);
        QCOMPARE(other->note(1, 1, 2), QStringLiteral("tidied"));
    }

    void local_stamps_stay_in_range_data() {
        QTest::addColumn<qint64>("previous");
        QTest::addColumn<bool>("after_previous");
        const qint64 now = keepstore::now_ms();
        QTest::newRow("long ago") << keeptime::EARLIEST_MS << false;
        // Sixty seconds ahead is within what clocks may differ by. The new stamp must follow the
        // previous one, or the newer change would lose the merge to the older.
        QTest::newRow("a moment ahead") << now + 60'000 << true;
        // About 315 billion milliseconds ahead. The LL keeps the product from overflowing a 32-bit
        // int. So far a time is not followed, and the stamp falls back to the present.
        QTest::newRow("far ahead") << now + 10LL * 365 * 24 * 3600 * 1000 << false;
        // One more than this would be LATEST_MS, which lies outside the range. Adding one without
        // a check would produce a time that from_iso does not take.
        QTest::newRow("the last time there is") << keeptime::LATEST_MS - 1 << false;
    }

    void local_stamps_stay_in_range() {
        QFETCH(qint64, previous);
        QFETCH(bool, after_previous);
        const qint64 stamp = keepstore::stamp_after(previous);
        // The range includes its first value and excludes its last, here as in the files.
        QVERIFY(stamp >= keeptime::EARLIEST_MS && stamp < keeptime::LATEST_MS);
        QVERIFY(keeptime::from_iso(keeptime::to_iso(stamp)));
        if (after_previous) {
            QCOMPARE(stamp, previous + 1);
        } else {
            // The second of slack is for clock steps between the two calls. It is small beside the
            // ten years of the far row.
            QVERIFY(stamp <= keepstore::now_ms() + 1000);
        }
    }

    // Labels of one name made apart are one label after a merge, with the bookmarks of both.
    void same_name_labels_become_one() {
        const auto a = folder().open();
        const auto b = folder().open();
        const QString a_label = a->add_label(QStringLiteral("Prayer"));
        a->set_bookmarked(0, 1, true);
        a->set_bookmark_label(a->bookmarks_near_active().at(0).id, a_label, true);
        const QString b_label = b->add_label(QStringLiteral("Prayer"));
        b->set_bookmarked(0, 2, true);
        b->set_bookmark_label(b->bookmarks_near_active().at(0).id, b_label, true);
        const QString a_file = dir.filePath(QStringLiteral("labels-a.json"));
        const QString b_file = dir.filePath(QStringLiteral("labels-b.json"));
        // Both export before either imports, so each side finds the other's label at the same
        // time. Both must then choose the same one to stay, or they would swap labels from round
        // to round.
        for (int round = 0; round < 3; ++round) {
            a->export_keep(a_file);
            b->export_keep(b_file);
            a->import_keep(b_file);
            b->import_keep(a_file);
        }
        QCOMPARE(a->labels().size(), 1);
        QCOMPARE(keepfix::seen(*a), keepfix::seen(*b));
        const QStringList seen = keepfix::seen(*a);
        // One bookmark came from each side. If the label that was given up had taken its links
        // with it, only one would still carry the name.
        QCOMPARE(seen.filter(QStringLiteral("[Prayer]")).size(), 2);
    }

    // Removal records age out, and an export never holds more than an import takes.
    void removals_age_out_and_exports_stay_importable() {
        const auto state = folder().open();
        state->set_note(1, 1, 1, QStringLiteral("soon gone"));
        state->set_note(1, 1, 1, QString());
        const QString label = state->add_label(QStringLiteral("old"));
        state->remove_label(label);
        // Age them beyond the time they are kept.
        state->store().connection().exec("UPDATE keep_notes SET changed_at = changed_at - " +
                                         std::to_string(keepstore::REMOVAL_KEPT_MS + 1000) +
                                         "; UPDATE keep_labels SET changed_at = changed_at - " +
                                         std::to_string(keepstore::REMOVAL_KEPT_MS + 1000));
        // Written after the ageing, so it keeps a present time and is the one note the export may
        // hold.
        state->set_note(1, 1, 2, QStringLiteral("stays"));
        const QString path = dir.filePath(QStringLiteral("aged.json"));
        state->export_keep(path);
        const auto file = read_json_file(path, KEEP_MAX_BYTES);
        QVERIFY(file);
        QCOMPARE(file->at("notes").size(), std::size_t{1});
        QCOMPARE(file->at("labels").size(), std::size_t{0});

        // More removal records than a file may hold: the file leaves them out, never the
        // reader's own items, and the other side reads it.
        SQLite::Database& db = state->store().connection();
        {
            // One transaction for all the rows. Without it SQLite would commit each insert by
            // itself, which takes far longer for so many.
            SQLite::Transaction tx(db);
            SQLite::Statement add(db,
                                  "INSERT INTO keep_labels (uid, name, changed_at, removed)"
                                  " VALUES (?, '', ?, 1)");
            // Counts up to and including the limit, so there is one removal record more than a
            // file may hold, even before the note is counted.
            for (std::size_t i = 0; i <= KEEP_MAX_ITEMS; ++i) {
                add.bind(1, "gone-" + std::to_string(i));
                // A present time, so these records are too young to age out. Only the limit on
                // items can keep them from the file.
                add.bind(2, static_cast<int64_t>(keepstore::now_ms()));
                add.exec();
                add.reset();
            }
            tx.commit();
        }
        state->export_keep(path);
        const auto other = folder().open();
        const KeepImportReport report = other->import_keep(path);
        // Just the note arrives. Removals of labels the other side never had would not be counted
        // in any case.
        QCOMPARE(report.added, 1);
        QCOMPARE(other->note(1, 1, 2), QStringLiteral("stays"));
    }

    // The edition quoted is named; in text the verse's words are set in, apart from the note;
    // in Markdown a note's lines stay lines.
    void notes_as_text_in_an_edition_data() {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<bool>("markdown");
        QTest::addColumn<QString>("expected");
        // Book names follow the edition, hence the Spanish name of Genesis. John 1:1 has no words
        // quoted in this edition, and its note is still listed, under the name John.
        QTest::newRow("text") << "SPA" << false
                              << QStringLiteral(
                                     "Verses quoted from Reina (SPA).\n\n"
                                     "G\u00e9nesis 1:2\n    SPA 1 1:2\nmy note\n\n"
                                     "G\u00e9nesis 1:3\n    SPA 1 1:3\nfirst line\nsecond line\n\n"
                                     "third after a gap\n\n"
                                     "John 1:1\nonly in one\n\n");
        // The two blanks after "first line" are Markdown's sign for a line break; without them the
        // two lines would run together. The empty line in the note stays a break between
        // paragraphs.
        QTest::newRow("markdown")
            << "DOVI_Re" << true
            << QStringLiteral(
                   "Verses quoted from World English Bible (DOVI_Re).\n\n"
                   "## Genesis 1:2\n\n> DOVI_Re 1 1:2\n\nmy note\n\n"
                   "## Genesis 1:3\n\n> DOVI_Re 1 1:3\n\nfirst line  \nsecond line\n\n"
                   "third after a gap\n\n"
                   "## John 1:1\n\n> DOVI_Re 43 1:1\n\nonly in one\n\n");
    }
    void notes_as_text_in_an_edition() {
        QFETCH(QString, edition);
        QFETCH(bool, markdown);
        QFETCH(QString, expected);
        const auto state = folder().open();
        state->set_note(1, 1, 2, QStringLiteral("my note"));
        // Holds both kinds of break, a single newline and an empty line, because Markdown treats
        // the two differently.
        state->set_note(1, 1, 3, QStringLiteral("first line\nsecond line\n\nthird after a gap"));
        state->set_note(43, 1, 1, QStringLiteral("only in one"));
        QCOMPARE(state->notes_as_text(edition, markdown), expected);
    }

    void times_read_back_as_written() {
        // Takes both ends of the range, a time whose last digits are not zero, to show that
        // milliseconds survive, and a leap day.
        for (const qint64 ms : {keeptime::EARLIEST_MS, qint64(1798000000123), qint64(951782400000),
                                keeptime::LATEST_MS - 1}) {
            QCOMPARE(keeptime::from_iso(keeptime::to_iso(ms)), std::optional<qint64>(ms));
        }
        QCOMPARE(keeptime::to_iso(951782400000), std::string("2000-02-29T00:00:00.000Z"));
        // The part with milliseconds may be absent when reading, though to_iso writes three digits
        // for it.
        QCOMPARE(keeptime::from_iso("2000-02-29T00:00:00Z"), std::optional<qint64>(951782400000));
        // The first moment after 2099 is out of range, while the last millisecond of that year was
        // read in an earlier test.
        QVERIFY(!keeptime::from_iso("2100-01-01T00:00:00Z"));
        // 2001 is no leap year. The year 2000 is one, although it ends a century, because it
        // divides by 400.
        QVERIFY(!keeptime::from_iso("2001-02-29T00:00:00Z"));
        // One digit could be read as a tenth of a second or as one millisecond, so a fraction of
        // this length is refused.
        QVERIFY(!keeptime::from_iso("2001-01-01T00:00:00.1Z"));
    }
};

QTEST_GUILESS_MAIN(TestKeep)
#include "test_keep.moc"
