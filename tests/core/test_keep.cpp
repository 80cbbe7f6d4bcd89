// The reader's own layer in the store, and the export file: round trips, merges, and files
// that are refused or partly skipped.

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <nlohmann/json.hpp>

#include "files/jsonfile.h"
#include "keep/keepfile.h"
#include "keep/keeptime.h"
#include "keepfixture.h"
#include "store/keepstore.h"
#include "testutil.h"

Q_DECLARE_METATYPE(nlohmann::ordered_json)

namespace {

using json = nlohmann::ordered_json;

// A file of ours holding one good note (Genesis 1:1) and item in the list named list.
json file_with(const char* list, json item) {
    json root = {{"format", KEEP_FORMAT},
                 {"version", KEEP_VERSION},
                 {"labels", json::array()},
                 {"notes", json::array({{{"id", "good-note"},
                                         {"changed", "2026-01-02T03:04:05.006Z"},
                                         {"book", 1},
                                         {"chapter", 1},
                                         {"verse", 1},
                                         {"text", "kept"}}})}};
    if (!root.contains(list)) {
        root[list] = json::array();
    }
    root[list].push_back(std::move(item));
    return root;
}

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
    QTemporaryDir dir;
    int made = 0;
    // A fresh data folder for each use.
    keepfix::Folder folder() { return keepfix::Folder(dir.path(), QString::number(made++)); }

private Q_SLOTS:
    void notes_and_highlights_belong_to_the_verse() {
        const auto state = folder().open();
        state->set_note(1, 2, 3, QStringLiteral("a thought"));
        state->set_highlight(1, 2, 3, 4);
        state->set_highlight(1, 2, 4, 1);
        state->go_to_verse(1, 2, 1);
        QCOMPARE(state->chapter_notes(0), (QHash<int, QString>{{3, QStringLiteral("a thought")}}));
        QCOMPARE(state->chapter_highlights(0), (QHash<int, int>{{3, 4}, {4, 1}}));
        // The other edition's pane at the same verse shows the same.
        state->set_split(true);
        state->set_active(1);
        state->set_edition(QStringLiteral("SPA"));
        state->go_to_verse(1, 2, 1);
        QCOMPARE(state->pane(1).edition_id, QStringLiteral("SPA"));
        QCOMPARE(state->chapter_notes(1), state->chapter_notes(0));
        QCOMPARE(state->chapter_highlights(1), state->chapter_highlights(0));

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
        QCOMPARE(state->chapter_highlights(0), (QHash<int, int>{{4, 1}}));
        state->set_note(1, 2, 3, QStringLiteral("back"));
        QCOMPARE(state->note(1, 2, 3), QStringLiteral("back"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, state->set_highlight(1, 2, 3, 6));
        // The refusal names the limit.
        try {
            state->set_note(1, 2, 3, QString(keepstore::MAX_NOTE_CHARS + 1, QLatin1Char('x')));
            QFAIL("a note over the limit was kept");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("The note is too long: at most 100000 characters."));
        }
        QCOMPARE(state->note(1, 2, 3), QStringLiteral("back"));
        // Nothing was written beside the settings: no sync folder was chosen.
        QVERIFY(!QFile::exists(QFileInfo(state->settings_path()).dir().filePath("keep.json")));
    }

    void labels_on_bookmarks() {
        const auto state = folder().open();
        const QString prayer = state->add_label(QStringLiteral("Prayer"));
        const QString hope = state->add_label(QStringLiteral("  hope "));
        QCOMPARE(state->labels().size(), 2);
        QCOMPARE(state->labels().at(0).name, QStringLiteral("hope"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, state->add_label(QStringLiteral("Prayer")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, state->add_label(QStringLiteral("  ")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, state->rename_label(hope, "Prayer"));

        state->set_bookmarked(0, 2, true);
        state->set_bookmarked(0, 3, true);
        const QList<Bookmark> marks = state->bookmarks_near_active();
        QCOMPARE(marks.size(), 2);
        state->set_bookmark_label(marks[0].id, prayer, true);
        state->set_bookmark_label(marks[0].id, hope, true);
        state->set_bookmark_label(marks[1].id, hope, true);
        QCOMPARE(state->bookmark_labels(marks[0].id), (QStringList{hope, prayer}));
        state->set_bookmark_label(marks[0].id, hope, false);
        QCOMPARE(state->bookmark_labels(marks[0].id), QStringList{prayer});

        state->rename_label(prayer, QStringLiteral("Praise"));
        QCOMPARE(state->labels().at(1).name, QStringLiteral("Praise"));
        state->remove_label(hope);
        QCOMPARE(state->labels().size(), 1);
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
        from->set_note(1, 1, 1, QString());  // a tombstone travels too
        const QString path = dir.filePath(QStringLiteral("export.json"));
        from->export_keep(path);

        // The readable parts of the file.
        const auto file = read_json_file(path, KEEP_MAX_BYTES);
        QVERIFY(file);
        QCOMPARE(file->at("version").get<int>(), KEEP_VERSION);
        QCOMPARE(file->at("notes").at(1).at("reference").get<std::string>(),
                 std::string("John 2:5"));
        QVERIFY(keeptime::from_iso(file->at("notes").at(1).at("changed").get<std::string>()));

        const auto to = folder().open();
        to->set_note(1, 3, 3, QStringLiteral("mine"));
        const KeepImportReport first = to->import_keep(path);
        QCOMPARE(first.added, 7);  // label, two bookmarks, a link, a note, two highlights
        QCOMPARE(first.skipped, 0);
        QStringList expected = keepfix::seen(*from);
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
        const auto exported = [&] {
            state->export_keep(path);
            return read_json_file(path, KEEP_MAX_BYTES);
        };
        auto value = exported();
        QVERIFY(value);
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
            state->set_note(1, 1 + i / 5, 1 + i % 5, odd[i]);
            state->add_label(odd[i]);
        }
        state->set_bookmarked(0, 2, true);
        state->set_bookmark_label(state->bookmarks_near_active().at(0).id, state->labels().at(0).id,
                                  true);
        state->set_note(43, 1, 1, QStringLiteral("gone"));
        state->set_note(43, 1, 1, QString());
        state->set_highlight(43, 1, 1, 5);
        value = exported();
        QVERIFY(value);
        QCOMPARE(testutil::read_bytes(path), QByteArray::fromStdString(json_written_form(*value)));
        for (int i = 0; i < odd.size(); ++i) {
            QCOMPARE(QString::fromStdString(value->at("notes").at(i).at("text").get<std::string>()),
                     odd[i]);
        }
    }

    // Each item is found by its id, else by its verse; the local note is "middle" on
    // Genesis 1:1, and the file holds one note.
    void merge_by_id_then_place_data() {
        QTest::addColumn<bool>("same_id");
        QTest::addColumn<int>("verse");
        QTest::addColumn<int>("later_ms");
        QTest::addColumn<QString>("text");  // empty: a tombstone
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QList<int>>("counts");  // added, changed, removed, skipped
        const QString middle = QStringLiteral("note 1 1:1 middle");
        QTest::newRow("same id, later")
            << true << 1 << 1 << "later" << QStringList{"note 1 1:1 later"}
            << QList<int>{0, 1, 0, 0};
        QTest::newRow("same id, earlier")
            << true << 1 << -1 << "earlier" << QStringList{middle} << QList<int>{0, 0, 0, 0};
        // At the same time the larger content wins, and a removal wins over any.
        QTest::newRow("same id, same time, larger")
            << true << 1 << 0 << "zzz" << QStringList{"note 1 1:1 zzz"} << QList<int>{0, 1, 0, 0};
        QTest::newRow("same id, same time, smaller")
            << true << 1 << 0 << "aaa" << QStringList{middle} << QList<int>{0, 0, 0, 0};
        QTest::newRow("same id, same time, removed")
            << true << 1 << 0 << "" << QStringList{} << QList<int>{0, 0, 1, 0};
        QTest::newRow("other id on the verse, later")
            << false << 1 << 1 << "later" << QStringList{"note 1 1:1 later"}
            << QList<int>{0, 1, 0, 0};
        QTest::newRow("other id on the verse, earlier")
            << false << 1 << -1 << "earlier" << QStringList{middle} << QList<int>{0, 0, 0, 0};
        // No installation of ours moves an item: the same id at another verse is skipped.
        QTest::newRow("same id on another verse")
            << true << 2 << 1 << "moved" << QStringList{middle} << QList<int>{0, 0, 0, 1};
        QTest::newRow("other id on another verse")
            << false << 2 << 1 << "new" << QStringList{middle, "note 1 1:2 new"}
            << QList<int>{1, 0, 0, 0};
    }

    void merge_by_id_then_place() {
        QFETCH(bool, same_id);
        QFETCH(int, verse);
        QFETCH(int, later_ms);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QFETCH(QList<int>, counts);
        const auto state = folder().open();
        state->set_note(1, 1, 1, QStringLiteral("middle"));
        const VerseNote local = state->notes().at(0);
        json item = {{"id", same_id ? local.id.toStdString() : std::string("from-elsewhere")},
                     {"changed", keeptime::to_iso(local.changed_at + later_ms)},
                     {"book", 1},
                     {"chapter", 1},
                     {"verse", verse}};
        if (text.isEmpty()) {
            item["removed"] = true;
        } else {
            item["text"] = text.toStdString();
        }
        const QString path = dir.filePath(QStringLiteral("one.json"));
        write_json_file(
            path,
            {{"format", KEEP_FORMAT}, {"version", KEEP_VERSION}, {"notes", json::array({item})}});
        const KeepImportReport report = state->import_keep(path);
        QCOMPARE((QList<int>{report.added, report.changed, report.removed, report.skipped}),
                 counts);
        QCOMPARE(keepfix::seen(*state), expected);
        // The local note keeps its id whatever won.
        for (const VerseNote& note : state->notes()) {
            if (note.verse == 1) {
                QCOMPARE(note.id, local.id);
            }
        }
        // The same file again changes nothing.
        const KeepImportReport again = state->import_keep(path);
        QCOMPARE(again.added + again.changed + again.removed, 0);
        QCOMPARE(keepfix::seen(*state), expected);
    }

    void newer_change_wins_both_ways_and_tombstones_remove() {
        const auto a = folder().open();
        const auto b = folder().open();
        const QString a_file = dir.filePath(QStringLiteral("a.json"));
        const QString b_file = dir.filePath(QStringLiteral("b.json"));
        // Made apart on both sides, so with different ids: the later one wins everywhere.
        b->set_note(1, 1, 1, QStringLiteral("older"));
        QTest::qWait(5);
        a->set_note(1, 1, 1, QStringLiteral("newer"));
        a->export_keep(a_file);
        b->export_keep(b_file);
        QCOMPARE(b->import_keep(a_file).changed, 1);
        QCOMPARE(a->import_keep(b_file).changed, 0);
        QCOMPARE(a->note(1, 1, 1), QStringLiteral("newer"));
        QCOMPARE(b->note(1, 1, 1), QStringLiteral("newer"));

        // Then B changes it: now A takes B's.
        QTest::qWait(5);
        b->set_note(1, 1, 1, QStringLiteral("newest"));
        b->export_keep(b_file);
        QCOMPARE(a->import_keep(b_file).changed, 1);
        QCOMPARE(a->note(1, 1, 1), QStringLiteral("newest"));
        // An older file does not undo it.
        QCOMPARE(b->import_keep(a_file).changed, 0);
        QCOMPARE(b->note(1, 1, 1), QStringLiteral("newest"));

        // A removal travels, and a later change there brings it back.
        a->set_bookmarked(0, 2, true);
        a->export_keep(a_file);
        b->import_keep(a_file);
        QCOMPARE(b->bookmarks_near_active().size(), 1);
        QTest::qWait(5);
        a->set_note(1, 1, 1, QString());
        a->remove_bookmark(a->bookmarks_near_active().at(0).id);
        a->export_keep(a_file);
        const KeepImportReport removal = b->import_keep(a_file);
        QCOMPARE(removal.removed, 2);
        QCOMPARE(b->note(1, 1, 1), QString());
        QCOMPARE(b->bookmarks_near_active().size(), 0);
        QTest::qWait(5);
        b->set_note(1, 1, 1, QStringLiteral("again"));
        b->export_keep(b_file);
        QCOMPARE(a->import_keep(b_file).added, 1);
        QCOMPARE(a->note(1, 1, 1), QStringLiteral("again"));
    }

    void refused_files_change_nothing_data() {
        QTest::addColumn<QByteArray>("bytes");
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
        QTest::newRow("newer version")
            << QByteArray(R"({"format": "viravedad-reader-layer", "version": 99, "notes": []})");
        QTest::newRow("list not a list")
            << QByteArray(R"({"format": "viravedad-reader-layer", "version": 1, "notes": {}})");
        QTest::newRow("too deep")
            << QByteArray(R"({"format": "viravedad-reader-layer", "version": 1, "notes": [)") +
                   QByteArray(40, '[') + QByteArray(40, ']') + QByteArray("]}");
        QTest::newRow("invalid UTF-8") << QByteArray(
            "{\"format\": \"viravedad-reader-layer\", \"version\": 1,"
            " \"labels\": [{\"id\": \"x\", \"name\": \"\xff\"}]}");
    }

    void refused_files_change_nothing() {
        QFETCH(QByteArray, bytes);
        const auto state = folder().open();
        state->set_note(1, 1, 1, QStringLiteral("here"));
        const QStringList before = keepfix::rows(*state);
        const QString path = dir.filePath(QStringLiteral("refused.json"));
        write_text(path, bytes);
        try {
            state->import_keep(path);
            QFAIL("the file was taken");
        } catch (const std::runtime_error& e) {
            QVERIFY(!QString::fromUtf8(e.what()).isEmpty());
        }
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
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 state->import_keep(dir.filePath(QStringLiteral("missing.json"))));
    }

    void bad_items_are_skipped_and_counted_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<json>("item");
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
        QTest::newRow("time not UTC") << "notes" << note("changed", "2026-01-02T03:04:05+02:00");
        QTest::newRow("time no date") << "notes" << note("changed", "2026-02-30T03:04:05Z");
        QTest::newRow("time too early") << "notes" << note("changed", "1990-01-02T03:04:05Z");
        QTest::newRow("no book has it") << "notes" << note("book", 99);
        QTest::newRow("book as text") << "notes" << note("book", "1");
        QTest::newRow("chapter beyond") << "notes" << note("chapter", 4);
        QTest::newRow("verse beyond") << "notes" << note("verse", 6);
        QTest::newRow("verse zero") << "notes" << note("verse", 0);
        QTest::newRow("verse fraction") << "notes" << note("verse", 2.5);
        QTest::newRow("verse huge") << "notes" << note("verse", 1e30);
        QTest::newRow("empty text") << "notes" << note("text", "");
        QTest::newRow("text too long")
            << "notes" << note("text", std::string(keepstore::MAX_NOTE_CHARS + 1, 'x'));
        QTest::newRow("text a list") << "notes" << note("text", json::array({"a"}));
        QTest::newRow("removed not a flag") << "notes" << note("removed", "yes");
        QTest::newRow("not an object") << "notes" << json("note");
        QTest::newRow("duplicate id") << "notes" << note_item("good-note", 1, 1, 2, "x");
        QTest::newRow("duplicate verse") << "notes" << note_item("other", 1, 1, 1, "x");
        json colour = {{"id", "h"},  {"changed", "2026-01-02T03:04:05Z"},
                       {"book", 1},  {"chapter", 1},
                       {"verse", 1}, {"colour", 6}};
        QTest::newRow("colour out of range") << "highlights" << colour;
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
        QCOMPARE(report.skipped, 1);
        QCOMPARE(report.added, 1);
        QCOMPARE(keepfix::seen(*state), QStringList{QStringLiteral("note 1 1:1 kept")});
    }

    // The edition quoted is named; in text the verse's words are set in, apart from the note;
    // in Markdown a note's lines stay lines.
    void notes_as_text_in_an_edition_data() {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<bool>("markdown");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << "SPA" << false
                              << QStringLiteral(
                                     "Verses quoted from Reina (SPA).\n\n"
                                     "G\u00e9nesis 1:2\n    SPA 1 1:2\nmy note\n\n"
                                     "G\u00e9nesis 1:3\n    SPA 1 1:3\nfirst line\nsecond line\n\n"
                                     "third after a gap\n\n"
                                     "John 1:1\nonly in one\n\n");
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
        state->set_note(1, 1, 3, QStringLiteral("first line\nsecond line\n\nthird after a gap"));
        state->set_note(43, 1, 1, QStringLiteral("only in one"));
        QCOMPARE(state->notes_as_text(edition, markdown), expected);
    }

    void times_read_back_as_written() {
        for (const qint64 ms : {keeptime::EARLIEST_MS, qint64(1798000000123), qint64(951782400000),
                                keeptime::LATEST_MS - 1}) {
            QCOMPARE(keeptime::from_iso(keeptime::to_iso(ms)), std::optional<qint64>(ms));
        }
        QCOMPARE(keeptime::to_iso(951782400000), std::string("2000-02-29T00:00:00.000Z"));
        QCOMPARE(keeptime::from_iso("2000-02-29T00:00:00Z"), std::optional<qint64>(951782400000));
        QVERIFY(!keeptime::from_iso("2100-01-01T00:00:00Z"));
        QVERIFY(!keeptime::from_iso("2001-02-29T00:00:00Z"));
        QVERIFY(!keeptime::from_iso("2001-01-01T00:00:00.1Z"));
    }
};

QTEST_GUILESS_MAIN(TestKeep)
#include "test_keep.moc"
