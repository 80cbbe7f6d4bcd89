// The searches of an edition in the store: the plain one and the one with options.
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include "search/versesearch.h"

class BibleRepo;

struct SearchHit {
    int conical = 0;
    QString book_name;
    int chapter = 0;
    int verse = 0;
    QString text;
    // Where the query matched in text, for marking; filled by the search with options.
    QList<MatchRange> matches;
};
// The search list's items carry their hit.
Q_DECLARE_METATYPE(SearchHit)

// The searches over one store's connection, keeping the folded copies (VerseSearch) of the
// editions searched with options for as long as the store's file stays as it was. The store
// must outlive this. Failures of the engine reach the caller as SQLite::Exception.
class EditionSearch {
public:
    explicit EditionSearch(BibleRepo& store);

    // Up to limit verses of edition_id that contain query as typed (ASCII letters in either
    // case), in book, chapter and verse order.
    QList<SearchHit> search(const QString& edition_id, const QString& query, int limit = 100);
    // The same search with options (versesearch.h): at most limit hits after the first
    // offset, in the same order, each with its matched ranges. Whether an edition has
    // deuterocanonical books shows in the testament field of the store's books(). total, when
    // given, receives the count of all hits where VerseSearch can give it, -1 otherwise.
    QList<SearchHit> search(const QString& edition_id, const QString& query,
                            const SearchOptions& options, int offset, int limit,
                            int* total = nullptr);

    // The folded copies, for tests and benchmarks of what they hold.
    const VerseSearch& folded() const { return _folded; }

private:
    BibleRepo& _store;
    VerseSearch _folded;
};
