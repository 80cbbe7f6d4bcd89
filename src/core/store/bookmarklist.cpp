// The bookmark list of the store, nearest to the reading place first.
#include <SQLiteCpp/SQLiteCpp.h>
#include <QByteArray>
#include <QHash>

#include <algorithm>
#include <compare>
#include <cstdlib>
#include <utility>
#include <vector>

#include "store/repo.h"
#include "store/sqltext.h"

using sqltext::name_or_id;
using sqltext::text_of;

// Written for speed, not as one plain joined and ordered query: that query alone is the
// floor of its bench line, "bookmarks_near, 2,000 bookmarks, three editions" (bench/run),
// and the plain form would make and sort the records on top of it.
QList<Bookmark> BibleRepo::bookmarks_near(const QString& edition_id, int conical, int chapter) {
    SQLite::Database& conn = connection();
    // The edition and book names come from three small tables read once, not from three
    // index searches per bookmark: the list has no limit. A bookmark whose edition or book
    // has no row is left out, as an inner join would.
    struct EditionEntry {
        int number;
        QString id;
        QString name;
    };
    QHash<QByteArray, EditionEntry> editions_by_id;  // by the id's stored bytes
    {
        SQLite::Statement query(conn, "SELECT edition_id, display_name FROM editions");
        while (query.executeStep()) {
            const SQLite::Column id_column = query.getColumn("edition_id");
            const QByteArray bytes(static_cast<const char*>(id_column.getText()),
                                   id_column.getBytes());
            const QString id = QString::fromUtf8(bytes);
            editions_by_id.insert(bytes,
                                  EditionEntry{static_cast<int>(editions_by_id.size()), id,
                                               name_or_id(query.getColumn("display_name"), id)});
        }
    }
    QHash<int, QString> long_names;
    {
        SQLite::Statement query(conn, "SELECT conical, long_name FROM books");
        while (query.executeStep()) {
            long_names.insert(query.getColumn("conical").getInt(),
                              text_of(query.getColumn("long_name")));
        }
    }
    QHash<std::pair<int, int>, QString> own_names;  // by edition number and book
    {
        SQLite::Statement query(conn, "SELECT edition_id, conical, name FROM book_names");
        while (query.executeStep()) {
            const SQLite::Column id_column = query.getColumn("edition_id");
            const auto edition = editions_by_id.constFind(QByteArray::fromRawData(
                static_cast<const char*>(id_column.getText()), id_column.getBytes()));
            if (edition != editions_by_id.cend()) {
                own_names.insert({edition->number, query.getColumn("conical").getInt()},
                                 text_of(query.getColumn("name")));
            }
        }
    }

    SQLite::Statement query(
        conn,
        "SELECT bm.id AS id, bm.edition_id AS edition_id, bm.conical AS conical,"
        " bm.chapter AS chapter, bm.verse AS verse, v.verse_text AS verse_text,"
        " bm.created_at AS created_at "
        "FROM bookmarks AS bm "
        "LEFT JOIN verses AS v ON v.edition_id = bm.edition_id AND v.conical = bm.conical"
        " AND v.chapter = bm.chapter AND v.verse = bm.verse");
    // Names looked up once, not per row.
    const int id_at = query.getColumnIndex("id");
    const int edition_at = query.getColumnIndex("edition_id");
    const int conical_at = query.getColumnIndex("conical");
    const int chapter_at = query.getColumnIndex("chapter");
    const int verse_at = query.getColumnIndex("verse");
    const int text_at = query.getColumnIndex("verse_text");
    const int created_at = query.getColumnIndex("created_at");

    // Nearest first: same edition, same book, same chapter number (whatever the book), nearer
    // book, nearer chapter number, lower verse, newer bookmark. Wide types keep the
    // differences from overflowing. Each key is worked out once, not at every comparison.
    struct Key {
        int other_edition, other_book, other_chapter;
        qint64 book_distance, chapter_distance;
        int verse;
        qint64 age;  // created_at with its bits inverted: newer first, and no overflow
        auto operator<=>(const Key&) const = default;
    };
    // Room for every row at once: growing the lists step by step had the allocator hand
    // memory back and fault it in again at every call, which cost more than the query.
    qsizetype capacity = 0;
    {
        SQLite::Statement count(conn, "SELECT COUNT(*) AS rows FROM bookmarks");
        count.executeStep();
        capacity = static_cast<qsizetype>(count.getColumn("rows").getInt64());
    }
    std::vector<std::pair<Key, qsizetype>> order;
    order.reserve(static_cast<std::size_t>(capacity));
    QList<Bookmark> rows;
    rows.reserve(capacity);
    while (query.executeStep()) {
        const SQLite::Column id_column = query.getColumn(edition_at);
        const auto edition = editions_by_id.constFind(QByteArray::fromRawData(
            static_cast<const char*>(id_column.getText()), id_column.getBytes()));
        const int book = query.getColumn(conical_at).getInt();
        const auto long_name = long_names.constFind(book);
        if (edition == editions_by_id.cend() || long_name == long_names.cend()) {
            continue;
        }
        const auto own_name = own_names.constFind({edition->number, book});
        const int bookmark_chapter = query.getColumn(chapter_at).getInt();
        const int verse = query.getColumn(verse_at).getInt();
        const qint64 created = query.getColumn(created_at).getInt64();
        order.emplace_back(
            Key{edition->id == edition_id ? 0 : 1, book == conical ? 0 : 1,
                bookmark_chapter == chapter ? 0 : 1, std::llabs(qint64(book) - qint64(conical)),
                std::llabs(qint64(bookmark_chapter) - qint64(chapter)), verse, ~created},
            rows.size());
        rows.append(Bookmark{query.getColumn(id_at).getInt64(), edition->id, edition->name, book,
                             own_name != own_names.cend() ? *own_name : *long_name,
                             bookmark_chapter, verse, text_of(query.getColumn(text_at)), created});
    }
    // Stable: bookmarks equal in every element keep the order the database returned them in.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Into that order in place, cycle by cycle, without a second list.
    for (qsizetype start = 0; start < rows.size(); ++start) {
        if (order[start].second == start) {
            continue;
        }
        Bookmark held = std::move(rows[start]);
        qsizetype at = start;
        while (order[at].second != start) {
            const qsizetype from = order[at].second;
            rows[at] = std::move(rows[from]);
            order[at].second = at;
            at = from;
        }
        rows[at] = std::move(held);
        order[at].second = at;
    }
    return rows;
}
