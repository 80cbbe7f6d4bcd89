// Writes the seed corpora of the fuzz targets: files as the reader itself writes them, small
// edition databases, and a few damaged variants of each.
//
//   make_seeds OUTPUT_DIR
//
// Creates OUTPUT_DIR/{settings,record,catalogue,import,chapter,keep}. The shipped catalogue
// manifest is added by the caller (the shipped edition files are too large to be seeds).

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "files/bundlesync.h"
#include "files/locations.h"
#include "fuzzsupport.h"
#include "reading/state.h"
#include "store/repo.h"

namespace {

// mkpath also makes missing parents and succeeds when the folder is already there, so OUTPUT_DIR
// need not exist beforehand. A failure ends the process through fuzz::fail and never reaches the
// handler in main.
QString make_dir(const QString& parent, const char* name) {
    const QString path = QDir(parent).filePath(QString::fromLatin1(name));
    if (!QDir().mkpath(path)) {
        fuzz::fail("cannot create " + path.toStdString());
    }
    return path;
}

// An unknown member nested depth levels deep: a start from which the fuzzer's
// mutations reach the depths and sizes a reader must bound.
QByteArray nested(const char* member, int depth, bool objects) {
    QByteArray text = QByteArray("{\"") + member + "\": ";
    // Openers and closers are repeated equally often, so the text stays well-formed JSON at any
    // depth: nested("notes", 2, false) gives {"notes": [[1]]}, and with objects true {"notes":
    // {"a": {"a": 1}}}. The member name is not escaped, so it must hold no quotes or backslashes.
    text += (objects ? QByteArray("{\"a\": ") : QByteArray("[")).repeated(depth);
    text += "1";
    text += QByteArray(objects ? "}" : "]").repeated(depth);
    text += "}";
    return text;
}

void settings_seeds(const QString& out) {
    // The database goes to the scratch folder, because everything under out becomes a seed and
    // this corpus is for settings files alone.
    const QString database = fuzz::scratch().filePath(QStringLiteral("settings-bible.db"));
    fuzz::write_working_fixture(database);
    const QString path = QDir(out).filePath(QStringLiteral("settings.json"));
    AppState state(std::make_unique<BibleRepo>(database), path);
    state.save();  // the first start's settings
    state.set_split(true);
    // The active pane is chosen first, since set_edition and set_chapter take no pane argument.
    state.set_active(1);
    state.set_edition(QStringLiteral("BBB"));
    state.set_chapter(2);
    // The same settings, then a changed look, in a file of their own.
    const QString split_path = QDir(out).filePath(QStringLiteral("settings-split.json"));
    // QFile::copy never overwrites, so settings-split.json must not exist yet; a second run into
    // the same folder stops here.
    if (!QFile::copy(path, split_path)) {
        fuzz::fail("cannot copy " + path.toStdString());
    }
    // A second state over the same database but with its own settings path, so that the changed
    // look is not written to settings.json.
    AppState split(std::make_unique<BibleRepo>(database), split_path);
    split.set_dark_mode(false);
    split.set_font_size(21);
    // Hand edits: wrong types, a missing pane, an unknown member.
    fuzz::write_bytes(QDir(out).filePath(QStringLiteral("settings-edited.json")),
                      QByteArray("{\"split\": 1, \"font_size\": 2.5, \"font_key\": null,\n"
                                 " \"panes\": [{\"edition_id\": \"ZZZ\", \"conical\": 99,"
                                 " \"chapter\": -4}], \"extra\": [[], {}]}"));
    // 4000 arrays around a single number come to 8012 bytes, nearly all of them brackets.
    fuzz::write_bytes(QDir(out).filePath(QStringLiteral("settings-deep.json")),
                      nested("extra", 4000, false));
}

void record_seeds(const QString& out) {
    const Locations locations(fuzz::scratch().filePath(QStringLiteral("record-app")));
    // The shipped files and the working database must all be in place before
    // merge_bundled_databases runs, as the record read back below is its result.
    QDir().mkpath(locations.resource_root());
    fuzz::write_import_fixture(QDir(locations.resource_root()).filePath(QStringLiteral("SHIP.db")),
                               "SHP");
    // The record target ships SHIP.db alone, so an entry for TWO.db refers there to a file it does
    // not have.
    fuzz::write_import_fixture(QDir(locations.resource_root()).filePath(QStringLiteral("TWO.db")),
                               "TWO");
    const QString database = QDir(locations.data_root()).filePath(QStringLiteral("bible.db"));
    fuzz::write_working_fixture(database);
    merge_bundled_databases(locations, database);
    const QByteArray written = fuzz::read_bytes(locations.applied_bundles_file());
    fuzz::write_bytes(QDir(out).filePath(QStringLiteral("bundled_editions.json")), written);
    // OLD.db is a file the record target does not ship, and SHIP.db carries a number where that
    // target expects a string after the synchronisation.
    fuzz::write_bytes(QDir(out).filePath(QStringLiteral("bundled_editions-stale.json")),
                      QByteArray("{\n  \"OLD.db\": \"v1:00\",\n  \"SHIP.db\": 7\n}"));
    fuzz::write_bytes(QDir(out).filePath(QStringLiteral("bundled_editions-deep.json")),
                      nested("OLD.db", 300, true));
}

void catalogue_seeds(const QString& out) {
    fuzz::write_bytes(
        QDir(out).filePath(QStringLiteral("fallbacks.json")),
        QByteArray("{\"editions\": [{\"edition_id\": \"X\", \"language_subtag\": \"de\","
                   " \"verse_count\": \"12\", \"file\": null}, 3, {\"display_name\": \"\\u00e9\","
                   " \"bcp47_tag\": \"pt-BR\", \"verse_count\": 1e3, \"file\": \"x y.db\"}]}"));
    // The member is present but is no list, which differs from a manifest without it.
    fuzz::write_bytes(QDir(out).filePath(QStringLiteral("no-editions.json")),
                      QByteArray("{\"editions\": null}"));
    fuzz::write_bytes(QDir(out).filePath(QStringLiteral("deep.json")),
                      nested("editions", 4000, false));
}

// Also called by chapter_seeds for another folder, so every path is built from out.
void import_seeds(const QString& out) {
    const auto seed = [&out](const char* name) {
        return QDir(out).filePath(QString::fromLatin1(name));
    };
    fuzz::write_import_fixture(seed("new-edition.db"), "CCC");
    fuzz::write_import_fixture(seed("same-id.db"), "AAA");  // replaces an installed edition
    fuzz::write_working_fixture(seed("two-editions.db"));
    {
        fuzz::write_import_fixture(seed("no-book-names.db"), "DDD");
        // The connection lives only to the end of the block, so the file is closed before anything
        // else uses it.
        SQLite::Database db(seed("no-book-names.db").toStdString(), SQLite::OPEN_READWRITE);
        db.exec("DROP TABLE book_names");
    }
    {
        // Headings, notes, cross-references and spans, a few of them unusable.
        fuzz::write_import_fixture(seed("with-apparatus.db"), "AAA");
        SQLite::Database db(seed("with-apparatus.db").toStdString(), SQLite::OPEN_READWRITE);
        // The second footnote has offset -4, which append_verse_text leaves out because it accepts
        // offsets from 0 to the verse's length. The second cross-reference has NULL for its whole
        // target.
        db.exec(
            "INSERT INTO headings VALUES ('AAA', 1, 1, 1, 0, 'book', 'Genesis');"
            "INSERT INTO footnotes VALUES ('AAA', 1, 1, 2, 0, 3, '<b>note</b>');"
            "INSERT INTO footnotes VALUES ('AAA', 1, 1, 2, 1, -4, 'before the start');"
            "INSERT INTO crossrefs VALUES ('AAA', 1, 1, 2, 0, 0, 5, 'Matthew 1:1', 40, 1, 1, 1);"
            "INSERT INTO crossrefs VALUES ('AAA', 1, 1, 2, 1, 0, 5, 'Nowhere', NULL, NULL, NULL,"
            " NULL);"
            "INSERT INTO spans VALUES ('AAA', 1, 1, 3, 'c0-4 l7:9-2 p1');");
    }
    {
        // The columns of verses in another order.
        SQLite::Database db(seed("swapped-columns.db").toStdString(),
                            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // Built without the fixture, so it has only these two tables and no book_names. With
        // verse_text ahead of verse, reading by position would take 'In the beginning' for the
        // verse number.
        db.exec(
            "CREATE TABLE editions (edition_id TEXT PRIMARY KEY, display_name TEXT,"
            " language_subtag TEXT NOT NULL, bcp47_tag TEXT, rights TEXT);"
            "CREATE TABLE verses (edition_id TEXT NOT NULL, conical INTEGER NOT NULL,"
            " chapter INTEGER NOT NULL, verse_text TEXT, verse INTEGER NOT NULL);"
            "INSERT INTO editions VALUES ('EEE', 'Swapped', 'en', NULL, NULL);"
            "INSERT INTO verses VALUES ('EEE', 1, 1, 'In the beginning', 1);");
    }
    const QByteArray valid = fuzz::read_bytes(seed("new-edition.db"));
    // 100 bytes are exactly the SQLite file header, with nothing of the schema after it.
    fuzz::write_bytes(seed("truncated-header.db"), valid.left(100));
    fuzz::write_bytes(seed("truncated-page.db"), valid.left(1024));
    fuzz::write_bytes(seed("truncated-half.db"), valid.left(valid.size() / 2));
    QByteArray damaged = valid;
    // Starting a third of the way in spares the file header, so the damage is met after opening.
    // The step of 509 is odd and therefore shifts its place within each page; in a 12288-byte file
    // it hits 4096, 4605, 5114 and so on. XOR with a nonzero value changes every byte it touches
    // and keeps the size.
    for (qsizetype i = damaged.size() / 3; i < damaged.size(); i += 509) {
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    }
    fuzz::write_bytes(seed("damaged-pages.db"), damaged);
    // SQLite opens a file of no bytes as a valid database without tables, so the fault shows only
    // when a table is read.
    fuzz::write_bytes(seed("empty.db"), QByteArray());
}

// Editions whose verse texts look like markup, links, entities and breaks, for the chapter
// that shows them; the import's seeds too, which hold ordinary chapters.
void chapter_seeds(const QString& out) {
    import_seeds(out);
    const QString path = QDir(out).filePath(QStringLiteral("markup-verses.db"));
    fuzz::write_import_fixture(path, "MMM");
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    // The fixture fills books 1 and 40, so these rows in book 43 meet no existing ones. Verse 2
    // would close its paragraph and open one with the id v9 if it were not escaped. Verse 5 joins
    // a paragraph separator (8233) and a line feed, verses 4, 6 and 7 are gaps, and verse 8 has no
    // text.
    db.exec(
        "INSERT INTO verses VALUES ('MMM', 43, 1, 1, '<img src=\"/dev/zero\">'),"
        " ('MMM', 43, 1, 2, '<a href=\"https://example.org/\">x</a></p><p id=''v9''>'),"
        " ('MMM', 43, 1, 3, '&amp; &lt; '' \" <!-- <br> <style>p{}</style>'),"
        " ('MMM', 43, 1, 5, 'one' || char(8233) || 'two' || char(10) || 'three'),"
        " ('MMM', 43, 1, 8, NULL);"
        "INSERT INTO book_names VALUES ('MMM', 43, '<b>John</b>');");
}

// Export files as the reader writes them, over the fixture's verses (the keep target's
// database has the same): a note written apart on the target's own verse, removals, labels
// of a name the target has, and a time far ahead.
void keep_seeds(const QString& out) {
    const QString database = fuzz::scratch().filePath(QStringLiteral("keep-seeds.db"));
    // The fixture is written afresh, so the reader's layer holds only what the calls below put
    // there.
    fuzz::write_working_fixture(database);
    AppState state(std::make_unique<BibleRepo>(database),
                   fuzz::scratch().filePath(QStringLiteral("keep-settings.json")));
    state.set_note(1, 1, 1, QStringLiteral("first line\nwritten elsewhere"));
    state.set_note(1, 1, 3, QStringLiteral("a note \"quoted\" \u00e9"));
    state.set_highlight(1, 2, 1, 2);
    const QString label = state.add_label(QStringLiteral("Prayer"));
    state.set_bookmarked(0, 2, true);
    // Only one bookmark has been set by now, so at(0) is that one; the call must stay after
    // set_bookmarked, or the list would be empty.
    state.set_bookmark_label(state.bookmarks_near_active().at(0).id, label, true);
    state.add_label(QStringLiteral("gone"));
    // The label is picked by its place in labels(), not by name, so the order of that list decides
    // which of the two goes.
    state.remove_label(state.labels().at(0).id);
    state.set_note(1, 1, 4, QStringLiteral("removed"));
    // The note is written first and then emptied, so that there is something to remove before the
    // export.
    state.set_note(1, 1, 4, QString());
    const QString path = QDir(out).filePath(QStringLiteral("export.json"));
    state.export_keep(path);
    const QString text = QString::fromUtf8(fuzz::read_bytes(path));
    // [^"]* stops at the closing quote, so each match covers one time and all of them are
    // replaced. The pattern needs the export's exact spacing, one blank after the colon; otherwise
    // this file would equal export.json.
    fuzz::write_bytes(QDir(out).filePath(QStringLiteral("far-ahead.json")),
                      QString(text)
                          .replace(QRegularExpression(QStringLiteral("\"changed\": \"[^\"]*\"")),
                                   QStringLiteral("\"changed\": \"2099-12-31T23:59:59.999Z\""))
                          .toUtf8());
    // The notes are four values that are no objects and one empty object, while the label beside
    // them has an id, a time and a name.
    fuzz::write_bytes(
        QDir(out).filePath(QStringLiteral("not-objects.json")),
        QByteArray("{\"format\": \"viravedad-reader-layer\", \"version\": 1,"
                   " \"notes\": [0, [], null, \"x\", {}], \"labels\": [{\"id\":"
                   " \"l\", \"changed\": \"2026-01-01T00:00:00Z\", \"name\": \"Study\"}]}"));
    fuzz::write_bytes(QDir(out).filePath(QStringLiteral("deep.json")), nested("notes", 40, false));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: make_seeds OUTPUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // Each step gets a folder of its own and uses different names in the shared scratch folder, so
    // none reads another's files. Exceptions from SQLite or the reader's code end in status 1,
    // wrong usage in 2.
    try {
        settings_seeds(make_dir(out, "settings"));
        record_seeds(make_dir(out, "record"));
        catalogue_seeds(make_dir(out, "catalogue"));
        import_seeds(make_dir(out, "import"));
        chapter_seeds(make_dir(out, "chapter"));
        keep_seeds(make_dir(out, "keep"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
