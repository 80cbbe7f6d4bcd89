#pragma once

// Verse search with options: accents and case ignored or not, whole words, all words in any
// order, a part of the edition, and paging, over an in-memory folded copy of each edition.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "search/versematch.h"
#include "store/dbstamp.h"
#include "store/records.h"

namespace SQLite {
class Database;
}  // namespace SQLite

// The searches of one connection, with the folded copies of the editions searched last.
// A copy is built at an edition's first search and dropped when the database changes, or
// when more than KEPT editions have been searched since it was last used.
class VerseSearch {
public:
    // Copies kept at most: a few editions searched in turn stay quick, and a reader who
    // searches many editions in one run does not hold each one's copy (megabytes) till the end.
    static constexpr std::size_t KEPT = 3;

    struct BookInfo {
        int conical = 0;
        QString testament;  // 'OT', 'NT' or 'DC'
    };
    struct Found {
        int conical = 0;
        int chapter = 0;
        int verse = 0;
        QString text;
        QList<MatchRange> ranges;
    };

    // The matching verses of edition_id among books (those with a row in books, in conical
    // order), in book, chapter and verse order: limit of them after the first offset. When
    // total is given, it receives the count of all matching verses of the scope where the
    // folded copy decides the match (accents and case ignored), found in the same scan; -1
    // otherwise.
    QList<Found> search(SQLite::Database& db, const QString& edition_id,
                        const QList<BookInfo>& books, const QString& query,
                        const SearchOptions& options, int offset, int limit, int* total = nullptr);

    // The bytes the kept copies hold.
    std::size_t memory_bytes() const;
    // The editions whose copies are kept, most recently searched first.
    QList<QString> kept_editions() const;

private:
    struct BookRows {
        int conical;
        QString testament;
        std::uint32_t first, end;  // rows [first, end)
    };
    // Bytes in one block of malloc's: reserved at once for the whole copy and shrunk in place
    // at the end, so that no byte is copied and no page touched twice while it fills. Its
    // bench line: "first search after opening, accents and case ignored" (bench/run).
    class Bytes {
    public:
        Bytes() = default;
        Bytes(Bytes&& other) noexcept;
        Bytes& operator=(Bytes&& other) noexcept;
        ~Bytes();
        void reserve(std::size_t wanted);
        // Room for count more bytes after size, where the caller writes and then moves size.
        char* room(std::size_t count);
        void shrink();
        const char* data() const { return block; }
        char* data() { return block; }
        std::size_t size = 0, capacity = 0;

    private:
        char* block = nullptr;
    };
    struct Corpus {
        std::uint64_t last_use = 0;         // of the search counter, for dropping the oldest
        Bytes folded;                       // each verse folded, followed by '\n'
        std::vector<std::uint32_t> starts;  // where each row starts, and the end
        std::vector<std::uint32_t> chapters, verses;
        std::vector<BookRows> books;
    };

    // The folded bytes of one verse's UTF-8 text and its '\n', written in place at the end
    // of out; fallback is scratch for the rare malformed text.
    static void append_folded(Bytes& out, const char* utf8, std::size_t size,
                              std::string& fallback);
    static Corpus build(SQLite::Database& db, const QString& edition_id,
                        const QList<BookInfo>& books);

    // The kept copy of edition_id, built (and the oldest dropped) where needed; scratch
    // holds a copy that cannot be kept.
    const Corpus& corpus_of(SQLite::Database& db, const QString& edition_id,
                            const QList<BookInfo>& books, Corpus& scratch);

    DbStamp stamp;
    std::unordered_map<QString, Corpus> corpora;
    std::uint64_t uses = 0;
};
