// Writing the export file, and the notes as plain text or Markdown.
#include <SQLiteCpp/SQLiteCpp.h>
#include <QCoreApplication>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string>
#include <string_view>

#include "files/jsonfile.h"
#include "keep/keepfile.h"
#include "keep/keeptime.h"
#include "store/keepstore.h"
#include "store/repo.h"
#include "store/sqltext.h"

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

// The file's text as the library's dump(2, ' ', true) writes the same tree, written straight
// from the rows: building the tree first cost more than all the rest of the export.
class FileText {
public:
    FileText() : _text("{") {}

    void top_text(const char* name, std::string_view value) {
        top(name);
        put_string(value);
    }
    void top_number(const char* name, qint64 value) {
        top(name);
        put_number(value);
    }
    void begin_list(const char* name) {
        top(name);
        _text += '[';
        _items = 0;
    }
    void end_list() { _text += _items == 0 ? "]" : "\n  ]"; }
    std::size_t size() const { return _text.size(); }
    std::size_t items() const { return _all_items; }
    // Every item has at least its id, so no item is an empty object.
    void begin_item() {
        ++_all_items;
        _text += _items++ == 0 ? "\n    {" : ",\n    {";
        _members = 0;
    }
    void end_item() { _text += "\n    }"; }
    void text(const char* name, std::string_view value) {
        member(name);
        put_string(value);
    }
    void number(const char* name, qint64 value) {
        member(name);
        put_number(value);
    }
    void flag(const char* name) {
        member(name);
        _text += "true";
    }
    std::string finish() && {
        _text += "\n}";
        return std::move(_text);
    }

private:
    void top(const char* name) {
        _text += _text.size() == 1 ? "\n  \"" : ",\n  \"";
        _text += name;
        _text += "\": ";
    }
    void member(const char* name) {
        _text += _members++ == 0 ? "\n      \"" : ",\n      \"";
        _text += name;
        _text += "\": ";
    }
    // Printable ASCII without quotes or backslashes goes as it is; anything else through the
    // library's own escaping (which also refuses text that is not UTF-8, as the tree's dump
    // did).
    void put_string(std::string_view value) {
        const bool plain = std::all_of(value.begin(), value.end(), [](char c) {
            return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
        });
        if (plain) {
            _text += '"';
            _text += value;
            _text += '"';
        } else {
            _text += nlohmann::json(std::string(value)).dump(-1, ' ', true);
        }
    }
    void put_number(qint64 value) {
        char digits[24];
        _text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    }

    std::string _text;
    int _items = 0;
    int _members = 0;
    std::size_t _all_items = 0;
};

// A text column's bytes as they are, valid until the row's next step.
std::string_view text_view(const SQLite::Column& column) {
    return {static_cast<const char*>(column.getBlob()),
            static_cast<std::size_t>(column.getBytes())};
}

// Each query below reads uid, changed_at and removed first, then conical, chapter and verse
// when the item is on a verse, then its own columns: by position, as names cost a lookup
// per row. Returns whether the item is a tombstone.
bool item_head(FileText& out, SQLite::Statement& row) {
    out.begin_item();
    out.text("id", text_view(row.getColumn(0)));
    out.text("changed", keeptime::to_iso(row.getColumn(1).getInt64()));
    const bool removed = row.getColumn(2).getInt() != 0;
    if (removed) {
        out.flag("removed");
    }
    return removed;
}

void add_place(FileText& out, SQLite::Statement& row, const QHash<int, std::string>& names) {
    const int conical = row.getColumn(3).getInt();
    const int chapter = row.getColumn(4).getInt();
    const int verse = row.getColumn(5).getInt();
    out.number("book", conical);
    out.number("chapter", chapter);
    out.number("verse", verse);
    out.text("reference", reference(names, conical, chapter, verse));
}

}  // namespace

namespace {

// The file's text; without the removal records when removals is false.
FileText export_text(SQLite::Database& db, bool removals) {
    const std::string live = removals ? "" : " WHERE removed = 0";
    const std::string live_and = removals ? "" : " AND k.removed = 0";
    const QHash<int, std::string> names = book_names(db);
    FileText out;
    out.top_text("format", KEEP_FORMAT);
    out.top_number("version", KEEP_VERSION);
    out.top_text("exported", keeptime::to_iso(keepstore::now_ms()));

    out.begin_list("labels");
    SQLite::Statement label_rows(
        db, "SELECT uid, changed_at, removed, name FROM keep_labels" + live + " ORDER BY uid");
    while (label_rows.executeStep()) {
        if (!item_head(out, label_rows)) {
            out.text("name", text_view(label_rows.getColumn(3)));
        }
        out.end_item();
    }
    out.end_list();

    // A bookmark whose edition was removed here is neither kept nor removed elsewhere.
    out.begin_list("bookmarks");
    SQLite::Statement bookmark_rows(
        db,
        "SELECT k.uid, k.changed_at, k.removed, k.conical, k.chapter, k.verse,"
        " k.edition_id FROM keep_bookmarks AS k WHERE (k.removed = 1 OR EXISTS"
        " (SELECT 1 FROM bookmarks AS b WHERE b.edition_id = k.edition_id"
        " AND b.conical = k.conical AND b.chapter = k.chapter AND b.verse = k.verse))" +
            live_and + " ORDER BY k.conical, k.chapter, k.verse, k.edition_id");
    while (bookmark_rows.executeStep()) {
        item_head(out, bookmark_rows);
        out.text("edition", text_view(bookmark_rows.getColumn(6)));
        add_place(out, bookmark_rows, names);
        out.end_item();
    }
    out.end_list();

    out.begin_list("bookmark_labels");
    SQLite::Statement link_rows(db,
                                "SELECT uid, changed_at, removed, conical, chapter, verse,"
                                " edition_id, label_uid FROM keep_bookmark_labels" +
                                    live +
                                    " ORDER BY conical, chapter, verse, edition_id, label_uid");
    while (link_rows.executeStep()) {
        item_head(out, link_rows);
        out.text("label", text_view(link_rows.getColumn(7)));
        out.text("edition", text_view(link_rows.getColumn(6)));
        add_place(out, link_rows, names);
        out.end_item();
    }
    out.end_list();

    out.begin_list("notes");
    SQLite::Statement note_rows(db,
                                "SELECT uid, changed_at, removed, conical, chapter, verse, body"
                                " FROM keep_notes" +
                                    live + " ORDER BY conical, chapter, verse");
    while (note_rows.executeStep()) {
        const bool removed = item_head(out, note_rows);
        add_place(out, note_rows, names);
        if (!removed) {
            out.text("text", text_view(note_rows.getColumn(6)));
        }
        out.end_item();
    }
    out.end_list();

    out.begin_list("highlights");
    SQLite::Statement highlight_rows(db,
                                     "SELECT uid, changed_at, removed, conical, chapter, verse,"
                                     " colour FROM keep_highlights" +
                                         live + " ORDER BY conical, chapter, verse");
    while (highlight_rows.executeStep()) {
        const bool removed = item_head(out, highlight_rows);
        add_place(out, highlight_rows, names);
        if (!removed) {
            out.number("colour", highlight_rows.getColumn(6).getInt());
        }
        out.end_item();
    }
    out.end_list();
    return out;
}

bool fits(const FileText& text) {
    // The closing brace and line end still to come.
    return text.size() + 2 <= KEEP_MAX_BYTES && text.items() <= KEEP_MAX_ITEMS;
}

}  // namespace

std::string keep_export_text(BibleRepo& repo) {
    SQLite::Database& db = repo.connection();
    try {
        SQLite::Transaction tx(db);
        keepstore::record_old_bookmarks(db);
        keepstore::prune_removals(db);
        tx.commit();
    } catch (const SQLite::Exception&) {
        // A store that cannot be written still exports what already has its ids.
    }
    // Never a file the import refuses: the removal records, which only stop a removed item
    // from coming back, go first; the reader's own items are never left out.
    FileText out = export_text(db, true);
    if (!fits(out)) {
        out = export_text(db, false);
    }
    if (!fits(out)) {
        throw std::runtime_error(
            QCoreApplication::translate(
                "Keep", "There are too many notes, highlights and labels for one export file.")
                .toStdString());
    }
    return std::move(out).finish();
}

void export_keep_file(BibleRepo& repo, const QString& path) {
    write_json_text(path, keep_export_text(repo));
}

namespace {

// The edition the verses are quoted from, as the dialogs name it: "{name} ({id})".
QString quoted_edition(SQLite::Database& db, const QString& edition_id) {
    SQLite::Statement query(db, "SELECT display_name FROM editions WHERE edition_id = ?");
    query.bind(1, utf8(edition_id));
    QString name = query.executeStep() ? text_of(query.getColumn(0)) : QString();
    if (name.isEmpty() || name == edition_id) {
        return edition_id;
    }
    return QStringLiteral("%1 (%2)").arg(name, edition_id);
}

// Each line of text led by lead (the verse's words set in from the note).
QString led(const QString& text, const QString& lead) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        line.prepend(lead);
    }
    return lines.join(QLatin1Char('\n'));
}

// A note as Markdown: its single line breaks kept as hard breaks (two trailing blanks),
// its blank lines as paragraph breaks.
QString markdown_lines(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype at = 0; at + 1 < lines.size(); ++at) {
        if (!lines[at].trimmed().isEmpty() && !lines[at + 1].trimmed().isEmpty()) {
            lines[at] += QStringLiteral("  ");
        }
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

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
    // Which edition's words are quoted, as a reader of the file cannot tell otherwise.
    const QString source = QCoreApplication::translate("Keep", "Verses quoted from %1.")
                               .arg(quoted_edition(db, edition_id));
    QString out = source + QStringLiteral("\n\n");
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
                out += led(verse_text, QStringLiteral("> ")) + QStringLiteral("\n\n");
            }
            out += markdown_lines(body) + QStringLiteral("\n\n");
        } else {
            // The reference, the verse's words set in, then the note as written.
            out += place + QLatin1Char('\n');
            if (!verse_text.isEmpty()) {
                out += led(verse_text, QStringLiteral("    ")) + QLatin1Char('\n');
            }
            out += body + QStringLiteral("\n\n");
        }
    }
    return out;
}
