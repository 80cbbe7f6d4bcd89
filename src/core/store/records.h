#pragma once
// The plain records the store hands out and takes, apart from the store itself, so that the
// reading state and the widgets can hold them without the store's class.

#include <QList>
#include <QString>
#include <QtGlobal>

// What a search with options looks for (versesearch.h), and where it matched.
enum class SearchScope { Edition, OldTestament, NewTestament, Deuterocanon, Book };

struct SearchOptions {
    // Unicode case folding and no accents on both sides; otherwise, as SQLite's LIKE, ASCII
    // letters match in either case and every other character only itself.
    bool ignore_accents_and_case = false;
    // Matches only where no letter, digit or mark stands directly before or after.
    bool whole_words = false;
    // Each blank-separated word of the query, anywhere in the verse, in any order.
    bool all_words = false;
    SearchScope scope = SearchScope::Edition;
    int book = 0;  // the book's conical, when scope is Book
};

// A matched stretch of a verse text, in UTF-16 units of the text.
struct MatchRange {
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const MatchRange&) const = default;
};

// Immutable records handed out by the store.
struct Edition {
    QString id;
    QString display_name;  // the edition id when the stored name is null
    QString language;      // language_subtag as stored
};

struct Book {
    int conical = 0;
    QString osis;
    QString long_name;  // the edition's own name when book_names has one
    QString testament;
};

struct Verse {
    int num = 0;
    QString text;
};

struct SearchHit {
    int conical = 0;
    QString book_name;
    int chapter = 0;
    int verse = 0;
    QString text;
    // Where the query matched in text, for marking; filled by the search with options.
    QList<MatchRange> matches;
};

struct RandomVerse {
    QString edition_id;
    QString edition_name;
    int conical = 0;
    QString book_name;
    int chapter = 0;
    int verse = 0;
    QString text;
};

struct Bookmark {
    qint64 id = 0;
    QString edition_id;
    QString edition_name;
    int conical = 0;
    QString book_name;
    int chapter = 0;
    int verse = 0;
    QString text;
    qint64 created_at = 0;
};
