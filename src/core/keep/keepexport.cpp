// Writing the export file, and the notes as plain text or Markdown.
#include <SQLiteCpp/SQLiteCpp.h>
#include <QCoreApplication>
#include <QHash>

#include <stdexcept>

#include "files/jsonfile.h"
#include "keep/keepfile.h"
#include "keep/keeptime.h"
#include "store/keepstore.h"
#include "store/repo.h"
#include "store/sqltext.h"

using json = nlohmann::ordered_json;
using sqltext::text_of;
using sqltext::utf8;

namespace {

// The books' general names, for the readable reference beside each number.
QHash<int, std::string> book_names(SQLite::Database& db) {
    QHash<int, std::string> names;
    SQLite::Statement query(db, "SELECT conical, long_name FROM books");
    while (query.executeStep()) {
        names.insert(query.getColumn(0).getInt(), query.getColumn(1).getString());
    }
    return names;
}

std::string reference(const QHash<int, std::string>& names, int conical, int chapter, int verse) {
    const auto name = names.constFind(conical);
    return (name != names.cend() ? *name : std::to_string(conical)) + " " +
           std::to_string(chapter) + ":" + std::to_string(verse);
}

// Each query below reads uid, changed_at and removed first, then conical, chapter and verse
// when the item is on a verse, then its own columns: by position, as names cost a lookup
// per row.
json item_head(SQLite::Statement& row) {
    json item = json::object();
    item["id"] = row.getColumn(0).getString();
    item["changed"] = keeptime::to_iso(row.getColumn(1).getInt64());
    if (row.getColumn(2).getInt() != 0) {
        item["removed"] = true;
    }
    return item;
}

void add_place(json& item, SQLite::Statement& row, const QHash<int, std::string>& names) {
    const int conical = row.getColumn(3).getInt();
    const int chapter = row.getColumn(4).getInt();
    const int verse = row.getColumn(5).getInt();
    item["book"] = conical;
    item["chapter"] = chapter;
    item["verse"] = verse;
    item["reference"] = reference(names, conical, chapter, verse);
}

}  // namespace

json keep_export_json(BibleRepo& repo) {
    SQLite::Database& db = repo.connection();
    try {
        SQLite::Transaction tx(db);
        keepstore::record_old_bookmarks(db);
        tx.commit();
    } catch (const SQLite::Exception&) {
        // A store that cannot be written still exports what already has its ids.
    }
    const QHash<int, std::string> names = book_names(db);
    json root = json::object();
    root["format"] = KEEP_FORMAT;
    root["version"] = KEEP_VERSION;
    root["exported"] = keeptime::to_iso(keepstore::now_ms());

    json labels = json::array();
    SQLite::Statement label_rows(db,
                                 "SELECT uid, changed_at, removed, name FROM keep_labels"
                                 " ORDER BY uid");
    while (label_rows.executeStep()) {
        json item = item_head(label_rows);
        if (!item.contains("removed")) {
            item["name"] = label_rows.getColumn(3).getString();
        }
        labels.push_back(std::move(item));
    }
    root["labels"] = std::move(labels);

    // A bookmark whose edition was removed here is neither kept nor removed elsewhere.
    json bookmarks = json::array();
    SQLite::Statement bookmark_rows(
        db,
        "SELECT k.uid, k.changed_at, k.removed, k.conical, k.chapter, k.verse,"
        " k.edition_id FROM keep_bookmarks AS k WHERE k.removed = 1 OR EXISTS"
        " (SELECT 1 FROM bookmarks AS b WHERE b.edition_id = k.edition_id"
        " AND b.conical = k.conical AND b.chapter = k.chapter AND b.verse = k.verse)"
        " ORDER BY k.conical, k.chapter, k.verse, k.edition_id");
    while (bookmark_rows.executeStep()) {
        json item = item_head(bookmark_rows);
        item["edition"] = bookmark_rows.getColumn(6).getString();
        add_place(item, bookmark_rows, names);
        bookmarks.push_back(std::move(item));
    }
    root["bookmarks"] = std::move(bookmarks);

    json links = json::array();
    SQLite::Statement link_rows(db,
                                "SELECT uid, changed_at, removed, conical, chapter, verse,"
                                " edition_id, label_uid FROM keep_bookmark_labels"
                                " ORDER BY conical, chapter, verse, edition_id, label_uid");
    while (link_rows.executeStep()) {
        json item = item_head(link_rows);
        item["label"] = link_rows.getColumn(7).getString();
        item["edition"] = link_rows.getColumn(6).getString();
        add_place(item, link_rows, names);
        links.push_back(std::move(item));
    }
    root["bookmark_labels"] = std::move(links);

    json notes = json::array();
    SQLite::Statement note_rows(db,
                                "SELECT uid, changed_at, removed, conical, chapter, verse, body"
                                " FROM keep_notes ORDER BY conical, chapter, verse");
    while (note_rows.executeStep()) {
        json item = item_head(note_rows);
        add_place(item, note_rows, names);
        if (!item.contains("removed")) {
            item["text"] = note_rows.getColumn(6).getString();
        }
        notes.push_back(std::move(item));
    }
    root["notes"] = std::move(notes);

    json highlights = json::array();
    SQLite::Statement highlight_rows(db,
                                     "SELECT uid, changed_at, removed, conical, chapter, verse,"
                                     " colour FROM keep_highlights"
                                     " ORDER BY conical, chapter, verse");
    while (highlight_rows.executeStep()) {
        json item = item_head(highlight_rows);
        add_place(item, highlight_rows, names);
        if (!item.contains("removed")) {
            item["colour"] = highlight_rows.getColumn(6).getInt();
        }
        highlights.push_back(std::move(item));
    }
    root["highlights"] = std::move(highlights);
    return root;
}

void export_keep_file(BibleRepo& repo, const QString& path) {
    write_json_file(path, keep_export_json(repo));
}

QString keep_notes_text(BibleRepo& repo, const QString& edition_id, bool markdown) {
    SQLite::Database& db = repo.connection();
    // The edition's own book names where it has them, as the panes show.
    SQLite::Statement query(
        db,
        "SELECT n.conical AS conical, n.chapter AS chapter, n.verse AS verse, n.body AS body,"
        " COALESCE(bn.name, b.long_name, '') AS book_name, v.verse_text AS verse_text"
        " FROM keep_notes AS n"
        " LEFT JOIN books AS b ON b.conical = n.conical"
        " LEFT JOIN book_names AS bn ON bn.edition_id = ?1 AND bn.conical = n.conical"
        " LEFT JOIN verses AS v ON v.edition_id = ?1 AND v.conical = n.conical"
        " AND v.chapter = n.chapter AND v.verse = n.verse"
        " WHERE n.removed = 0 ORDER BY n.conical, n.chapter, n.verse");
    query.bind(1, utf8(edition_id));
    QString out;
    while (query.executeStep()) {
        QString name = text_of(query.getColumn("book_name"));
        if (name.isEmpty()) {
            name = QString::number(query.getColumn("conical").getInt());
        }
        const QString place = QStringLiteral("%1 %2:%3")
                                  .arg(name, QString::number(query.getColumn("chapter").getInt()),
                                       QString::number(query.getColumn("verse").getInt()));
        const QString verse_text = text_of(query.getColumn("verse_text"));
        const QString body = text_of(query.getColumn("body"));
        if (markdown) {
            out += QStringLiteral("## ") + place + QStringLiteral("\n\n");
            if (!verse_text.isEmpty()) {
                out += QStringLiteral("> ") + verse_text + QStringLiteral("\n\n");
            }
            out += body + QStringLiteral("\n\n");
        } else {
            out += place + QLatin1Char('\n');
            if (!verse_text.isEmpty()) {
                out += verse_text + QLatin1Char('\n');
            }
            out += body + QStringLiteral("\n\n");
        }
    }
    return out;
}
