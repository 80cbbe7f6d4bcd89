// The searches of an edition in the store: the plain one through SQLite's LIKE, the one with
// options over the folded copies.
#include "search/editionsearch.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <QHash>

#include <utility>

#include "store/repo.h"
#include "store/sqltext.h"

using sqltext::text_of;
using sqltext::utf8;

namespace {

// Escapes LIKE's wildcards so that every character of the query matches itself.
// Backslashes first, so that the escapes added afterwards stay single.
QString like_escaped(QString query) {
    query.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    query.replace(QLatin1String("%"), QLatin1String("\\%"));
    query.replace(QLatin1String("_"), QLatin1String("\\_"));
    return query;
}

}  // namespace

EditionSearch::EditionSearch(BibleRepo& store) : _store(store) {}

QList<SearchHit> EditionSearch::search(const QString& edition_id, const QString& query, int limit) {
    // SQLite reads a negative LIMIT as "no limit"; here it means no room for any hit.
    if (query.trimmed().isEmpty() || limit < 0) {
        return {};
    }
    const QString pattern = QLatin1Char('%') + like_escaped(query) + QLatin1Char('%');
    SQLite::Statement select(_store.connection(),
                             "SELECT v.conical AS conical,"
                             " COALESCE(bn.name, b.long_name) AS book_name,"
                             " v.chapter AS chapter, v.verse AS verse, v.verse_text AS verse_text "
                             "FROM verses AS v "
                             "JOIN books AS b ON b.conical = v.conical "
                             "LEFT JOIN book_names AS bn"
                             " ON bn.edition_id = v.edition_id AND bn.conical = v.conical "
                             "WHERE v.edition_id = ? AND v.verse_text LIKE ? ESCAPE '\\' "
                             "ORDER BY v.conical, v.chapter, v.verse "
                             "LIMIT ?");
    select.bind(1, utf8(edition_id));
    select.bind(2, utf8(pattern));
    select.bind(3, limit);
    QList<SearchHit> result;
    while (select.executeStep()) {
        result.append(SearchHit{select.getColumn("conical").getInt(),
                                text_of(select.getColumn("book_name")),
                                select.getColumn("chapter").getInt(),
                                select.getColumn("verse").getInt(),
                                text_of(select.getColumn("verse_text")),
                                {}});
    }
    return result;
}

QList<SearchHit> EditionSearch::search(const QString& edition_id, const QString& query,
                                       const SearchOptions& options, int offset, int limit,
                                       int* total) {
    if (total != nullptr) {
        *total = -1;
    }
    if (query.trimmed().isEmpty() || limit <= 0) {
        return {};
    }
    // The book list carries the join with books and each book's name in this edition.
    QList<VerseSearch::BookInfo> infos;
    QHash<int, QString> names;
    for (const Book& book : _store.books(edition_id)) {
        infos.append(VerseSearch::BookInfo{book.conical, book.testament});
        names.insert(book.conical, book.long_name);
    }
    QList<SearchHit> hits;
    for (VerseSearch::Found& found : _folded.search(_store.connection(), edition_id, infos, query,
                                                    options, offset, limit, total)) {
        hits.append(SearchHit{found.conical, names.value(found.conical), found.chapter, found.verse,
                              std::move(found.text), std::move(found.ranges)});
    }
    return hits;
}
