// Writing the export file, and the notes as plain text or Markdown.
#include <SQLiteCpp/SQLiteCpp.h>
#include <QCoreApplication>
#include <QHash>

#include <stdexcept>
#include <vector>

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

json item_head(SQLite::Statement& row) {
    json item = json::object();
    item["id"] = row.getColumn(0).getString();
    item["changed"] = keeptime::to_iso(row.getColumn(1).getInt64());
    if (row.getColumn(2).getInt() != 0) {
        item["removed"] = true;
    }
    return item;
}

// The place is the book, chapter and verse of the columns from first on, and the readable
// reference beside them.
void add_place(json& item, SQLite::Statement& row, int first,
               const QHash<int, std::string>& names) {
    const int conical = row.getColumn(first).getInt();
    const int chapter = row.getColumn(first + 1).getInt();
    const int verse = row.getColumn(first + 2).getInt();
    item["book"] = conical;
    item["chapter"] = chapter;
    item["verse"] = verse;
    item["reference"] = reference(names, conical, chapter, verse);
}

enum class Value { Text, Number, Place };

// A field of an item after its head (id, changed, removed): what it holds, its name in the
// file (none for the place, which writes four), the row's column it is read from (the first
// of three for the place), and whether a removed item leaves it out.
struct Field {
    Value value;
    const char* name;
    int column;
    bool kept_only;
};

constexpr Field PLACE{Value::Place, nullptr, 3, false};

// Each kind of item: its list in the file, the query of its rows, and its fields in the
// file's order. Every query reads uid, changed_at and removed first, then conical, chapter
// and verse when the item is on a verse, then its own columns: by position, as names cost a
// lookup per row.
struct Kind {
    const char* list;
    const char* sql;
    std::vector<Field> fields;
};

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all{
        {"labels",
         "SELECT uid, changed_at, removed, name FROM keep_labels ORDER BY uid",
         {{Value::Text, "name", 3, true}}},
        // A bookmark whose edition was removed here is neither kept nor removed elsewhere.
        {"bookmarks",
         "SELECT k.uid, k.changed_at, k.removed, k.conical, k.chapter, k.verse,"
         " k.edition_id FROM keep_bookmarks AS k WHERE k.removed = 1 OR EXISTS"
         " (SELECT 1 FROM bookmarks AS b WHERE b.edition_id = k.edition_id"
         " AND b.conical = k.conical AND b.chapter = k.chapter AND b.verse = k.verse)"
         " ORDER BY k.conical, k.chapter, k.verse, k.edition_id",
         {{Value::Text, "edition", 6, false}, PLACE}},
        {"bookmark_labels",
         "SELECT uid, changed_at, removed, conical, chapter, verse, edition_id, label_uid"
         " FROM keep_bookmark_labels ORDER BY conical, chapter, verse, edition_id, label_uid",
         {{Value::Text, "label", 7, false}, {Value::Text, "edition", 6, false}, PLACE}},
        {"notes",
         "SELECT uid, changed_at, removed, conical, chapter, verse, body"
         " FROM keep_notes ORDER BY conical, chapter, verse",
         {PLACE, {Value::Text, "text", 6, true}}},
        {"highlights",
         "SELECT uid, changed_at, removed, conical, chapter, verse, colour"
         " FROM keep_highlights ORDER BY conical, chapter, verse",
         {PLACE, {Value::Number, "colour", 6, true}}},
    };
    return all;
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

    for (const Kind& kind : kinds()) {
        json list = json::array();
        SQLite::Statement rows(db, kind.sql);
        while (rows.executeStep()) {
            json item = item_head(rows);
            const bool removed = item.contains("removed");
            for (const Field& field : kind.fields) {
                if (removed && field.kept_only) {
                    continue;
                }
                switch (field.value) {
                    case Value::Text:
                        item[field.name] = rows.getColumn(field.column).getString();
                        break;
                    case Value::Number:
                        item[field.name] = rows.getColumn(field.column).getInt();
                        break;
                    case Value::Place:
                        add_place(item, rows, field.column, names);
                        break;
                }
            }
            list.push_back(std::move(item));
        }
        root[kind.list] = std::move(list);
    }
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
