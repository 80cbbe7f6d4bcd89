#pragma once

// A query made ready for matching, and the matching of one text or one stretch of UTF-8 bytes
// against it: the single rule that both the edition scan and the marked ranges follow.

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// The matched ranges of query in text, in order, overlapping ones joined; no value when the
// text does not match. A blank query matches nothing.
std::optional<QList<MatchRange>> match_ranges(QStringView text, const QString& query,
                                              const SearchOptions& options);

namespace versematch {

// Byte maps applied to the scanned text: the folded forms are compared as they are, the
// plain form with ASCII letters in lower case, as LIKE does.
using ByteMap = std::array<unsigned char, 256>;
const ByteMap& same_bytes();
const ByteMap& ascii_lower_bytes();

// One word (or the whole query) in the form it is looked for, with Horspool's shift table.
class Needle {
public:
    Needle(std::string needle_bytes, const ByteMap& byte_map);

    std::size_t size() const { return bytes.size(); }

    // The first place at or after p where the needle ends by end; end when there is none.
    const char* find(const char* p, const char* end) const;

    // Whether the match at p stands on word boundaries within [begin, end): a word
    // character at either end of the needle must not touch another one.
    bool bounded(const char* begin, const char* end, const char* p) const;

private:
    std::string bytes;
    const ByteMap* map;
    std::array<std::size_t, 256> shift{};
    bool starts_word = false, ends_word = false;
};

// The query as the verses are tested against it.
struct Prepared {
    bool fold = false;
    bool whole = false;
    std::vector<Needle> needles;  // in the form the verse text takes
    std::string scan;             // folded bytes that every matching verse's folded copy holds
};

// No value for a query that can match nothing (blank, or marks alone when folded).
std::optional<Prepared> prepare(const QString& query, const SearchOptions& options);

using ByteRanges = std::vector<std::pair<std::size_t, std::size_t>>;

// Whether [begin, end) matches; when ranges is given, every match goes into it (offsets from
// begin), overlapping ones included.
bool match_span(const char* begin, const char* end, const Prepared& prepared, ByteRanges* ranges);

// The matched ranges of text in UTF-16 units, joined where they overlap; no value when the
// text does not match.
std::optional<QList<MatchRange>> ranges_in(QStringView text, const Prepared& prepared);

}  // namespace versematch
