// Fuzz target: an export file of the reader's own layer, read and merged into a scratch copy
// of a working database that holds notes, highlights, labels and bookmarks of its own.
//
// A refused file changes nothing. An accepted one leaves the database whole, and loses
// nothing that neither side removed: every line of every note either side holds is still
// there; every highlight, bookmark, label name and labelled bookmark of this side that the
// file does not remove is still live. Merging the same items again changes nothing.

#include <SQLiteCpp/SQLiteCpp.h>
#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <string>

#include "fuzzsupport.h"
#include "keep/keepfile.h"
#include "store/keepstore.h"
#include "store/repo.h"
#include "store/sqltext.h"

namespace {

using sqltext::text_of;

std::string integrity(SQLite::Database& db) {
    std::string result;
    SQLite::Statement q(db, "PRAGMA main.integrity_check");
    while (q.executeStep()) {
        result += (result.empty() ? "" : "; ") + q.getColumn(0).getString();
    }
    return result;
}

QString place(int conical, int chapter, int verse) {
    return QStringLiteral("%1 %2:%3").arg(conical).arg(chapter).arg(verse);
}

// What the reader sees of the layer: live items by place (and label names), and each note's
// lines.
struct Seen {
    QSet<QString> items;
    QHash<QString, QStringList> note_lines;
    QStringList rows;
};

Seen seen(SQLite::Database& db) {
    Seen out;
    SQLite::Statement notes(db,
                            "SELECT conical, chapter, verse, body FROM keep_notes"
                            " WHERE removed = 0");
    while (notes.executeStep()) {
        const QString at = place(notes.getColumn(0).getInt(), notes.getColumn(1).getInt(),
                                 notes.getColumn(2).getInt());
        out.items.insert(QStringLiteral("note ") + at);
        out.note_lines.insert(at, text_of(notes.getColumn(3)).split(QLatin1Char('\n')));
    }
    SQLite::Statement highlights(db,
                                 "SELECT conical, chapter, verse FROM keep_highlights"
                                 " WHERE removed = 0");
    while (highlights.executeStep()) {
        out.items.insert(QStringLiteral("highlight ") + place(highlights.getColumn(0).getInt(),
                                                              highlights.getColumn(1).getInt(),
                                                              highlights.getColumn(2).getInt()));
    }
    SQLite::Statement bookmarks(db, "SELECT edition_id, conical, chapter, verse FROM bookmarks");
    while (bookmarks.executeStep()) {
        out.items.insert(QStringLiteral("bookmark ") + text_of(bookmarks.getColumn(0)) + ' ' +
                         place(bookmarks.getColumn(1).getInt(), bookmarks.getColumn(2).getInt(),
                               bookmarks.getColumn(3).getInt()));
    }
    SQLite::Statement labels(db, "SELECT name FROM keep_labels WHERE removed = 0");
    while (labels.executeStep()) {
        out.items.insert(QStringLiteral("label ") + text_of(labels.getColumn(0)));
    }
    SQLite::Statement links(db,
                            "SELECT bl.edition_id, bl.conical, bl.chapter, bl.verse, l.name"
                            " FROM keep_bookmark_labels AS bl JOIN keep_labels AS l"
                            " ON l.uid = bl.label_uid AND l.removed = 0 WHERE bl.removed = 0");
    while (links.executeStep()) {
        out.items.insert(QStringLiteral("link ") + text_of(links.getColumn(0)) + ' ' +
                         place(links.getColumn(1).getInt(), links.getColumn(2).getInt(),
                               links.getColumn(3).getInt()) +
                         ' ' + text_of(links.getColumn(4)));
    }
    out.rows = fixture::snapshot(db, {"bookmarks", "keep_notes", "keep_highlights", "keep_labels",
                                      "keep_bookmarks", "keep_bookmark_labels"});
    return out;
}

// What the file names by id (an item of this side it names may change or go), and what it
// removes by place.
struct Removals {
    QSet<QString> ids;
    QSet<QString> places;
    bool any = false;
    bool held = false;  // a time beyond now, which wins afresh at every merge
};

Removals removals_of(const KeepItems& items) {
    Removals out;
    const qint64 now = keepstore::now_ms();
    for (const KeepItem& item : items.items) {
        out.ids.insert(item.id);
        out.held = out.held || item.changed_at > now;
        if (!item.removed) {
            continue;
        }
        out.any = true;
        const QString at = place(item.conical, item.chapter, item.verse);
        switch (item.kind) {
            case KeepKind::Highlight:
                out.places.insert(QStringLiteral("highlight ") + at);
                break;
            case KeepKind::Bookmark:
                out.places.insert(QStringLiteral("bookmark ") + item.edition_id + ' ' + at);
                break;
            default:
                break;
        }
    }
    return out;
}

struct Workspace {
    QString database = fuzz::scratch().filePath(QStringLiteral("keep-bible.db"));
    QByteArray bytes;
    // The ids of this side's items, by what the reader sees of them.
    QHash<QString, QString> ids;

    Workspace() {
        fuzz::write_working_fixture(database);
        {
            BibleRepo repo(database);
            SQLite::Database& db = repo.connection();
            keepstore::set_note(db, 1, 1, 1, QStringLiteral("first line\nsecond line"));
            keepstore::set_note(db, 1, 1, 2, QStringLiteral("<b>markup</b> stays text"));
            keepstore::set_note(db, 43, 1, 1, QStringLiteral("gone"));
            keepstore::set_note(db, 43, 1, 1, QString());
            keepstore::set_highlight(db, 1, 2, 1, 3);
            keepstore::set_highlight(db, 40, 1, 2, 5);
            const QString label = keepstore::add_label(db, QStringLiteral("Prayer"));
            keepstore::add_label(db, QStringLiteral("Study"));
            repo.add_bookmark(QStringLiteral("AAA"), 1, 1, 3);
            repo.add_bookmark(QStringLiteral("BBB"), 40, 1, 1);
            SQLite::Statement first(db, "SELECT id FROM bookmarks ORDER BY id LIMIT 1");
            first.executeStep();
            keepstore::set_bookmark_label(db, first.getColumn(0).getInt64(), label, true);
            SQLite::Statement all(
                db,
                "SELECT 'highlight ' || conical || ' ' || chapter || ':' || verse, uid"
                " FROM keep_highlights UNION ALL SELECT 'bookmark ' || edition_id || ' ' ||"
                " conical || ' ' || chapter || ':' || verse, uid FROM keep_bookmarks"
                " UNION ALL SELECT 'label ' || name, uid FROM keep_labels");
            while (all.executeStep()) {
                ids.insert(text_of(all.getColumn(0)), text_of(all.getColumn(1)));
            }
        }
        bytes = fuzz::read_bytes(database);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Workspace work;
    fuzz::remove_database(work.database);
    fuzz::write_bytes(work.database, work.bytes);
    BibleRepo repo(work.database);
    SQLite::Database& db = repo.connection();
    const Seen before = seen(db);
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    KeepItems items;
    try {
        items = parse_keep(repo, input);
    } catch (const std::runtime_error&) {
        if (seen(db).rows != before.rows) {
            fuzz::fail("a refused file changed the layer");
        }
        return 0;
    }
    if (items.items.size() > KEEP_MAX_ITEMS) {
        fuzz::fail("more items kept than a file may hold");
    }
    const Removals removed = removals_of(items);
    KeepImportReport report;
    try {
        report = merge_keep(repo, items,
                            KeepSource{QStringLiteral("fuzz.json"), QStringLiteral("here.json")});
    } catch (const std::exception& e) {
        fuzz::fail(std::string("a merge of checked items failed: ") + e.what());
    }
    if (const std::string check = integrity(db); check != "ok") {
        fuzz::fail("a merge left the database damaged: " + check);
    }
    const Seen after = seen(db);
    // This side's items the file does not remove (by id or place) are all still there; a
    // label may have become one with a label of its name, which is still there.
    for (const QString& item : before.items) {
        if (item.startsWith(QStringLiteral("note ")) || after.items.contains(item)) {
            continue;
        }
        const QString id = work.ids.value(item);
        if (removed.places.contains(item) || (!id.isEmpty() && removed.ids.contains(id))) {
            continue;
        }
        if (item.startsWith(QStringLiteral("link ")) || item.startsWith(QStringLiteral("label "))) {
            // A label named by id may be renamed or removed, and a link goes with its
            // bookmark.
            bool named = removed.any;
            for (const QString& named_id : removed.ids) {
                named = named || work.ids.key(named_id).startsWith(QStringLiteral("label "));
            }
            if (named) {
                continue;
            }
        }
        fuzz::fail("the merge lost " + item.toStdString());
    }
    // Every line of every note, of either side, is still there: a note's text is never
    // dropped for a time, and a removal does not beat an edit never seen.
    const auto keeps_lines = [&](const QString& at, const QStringList& lines) {
        const QStringList now = after.note_lines.value(at);
        for (const QString& line : lines) {
            if (!now.contains(line)) {
                fuzz::fail("the merge lost the line \"" + line.toStdString() +
                           "\" of the note at " + at.toStdString());
            }
        }
    };
    for (auto it = before.note_lines.cbegin(); it != before.note_lines.cend(); ++it) {
        keeps_lines(it.key(), it.value());
    }
    if (report.skipped == items.skipped) {
        for (const KeepItem& item : items.items) {
            if (item.kind == KeepKind::Note && !item.removed) {
                keeps_lines(place(item.conical, item.chapter, item.verse),
                            item.text.split(QLatin1Char('\n')));
            }
        }
    }
    // The same items again: nothing more happens.
    KeepImportReport again;
    try {
        again = merge_keep(repo, items,
                           KeepSource{QStringLiteral("fuzz.json"), QStringLiteral("here.json")});
    } catch (const std::exception& e) {
        fuzz::fail(std::string("a second merge failed: ") + e.what());
    }
    if (!removed.held && again.added + again.changed + again.removed != 0) {
        fuzz::fail("merging the same items twice changed the layer again");
    }
    return 0;
}
