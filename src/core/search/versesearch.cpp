// Keeps a folded copy of each edition searched and scans it for the query within the chosen
// part of the edition.
#include "search/versesearch.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "search/textfold.h"
#include "search/versematch.h"

using versematch::match_span;
using versematch::Needle;
using versematch::prepare;
using versematch::Prepared;
using versematch::ranges_in;

VerseSearch::Bytes::Bytes(Bytes&& other) noexcept
    : size(std::exchange(other.size, 0)),
      capacity(std::exchange(other.capacity, 0)),
      block(std::exchange(other.block, nullptr)) {}

VerseSearch::Bytes& VerseSearch::Bytes::operator=(Bytes&& other) noexcept {
    if (this != &other) {
        this->~Bytes();
        size = std::exchange(other.size, 0);
        capacity = std::exchange(other.capacity, 0);
        block = std::exchange(other.block, nullptr);
    }
    return *this;
}

VerseSearch::Bytes::~Bytes() {
    std::free(block);
}

void VerseSearch::Bytes::reserve(std::size_t wanted) {
    if (wanted > capacity) {
        char* grown = static_cast<char*>(std::realloc(block, wanted));
        if (grown == nullptr) {
            throw std::bad_alloc();
        }
        block = grown;
        capacity = wanted;
    }
}

void VerseSearch::Bytes::shrink() {
    if (size == 0) {
        std::free(std::exchange(block, nullptr));
        capacity = 0;
    } else if (size < capacity) {
        if (char* fitted = static_cast<char*>(std::realloc(block, size))) {
            block = fitted;
            capacity = size;
        }
    }
}

char* VerseSearch::Bytes::room(std::size_t count) {
    if (size + count > capacity) {
        reserve(std::max({size + count, capacity * 2, std::size_t{65536}}));
    }
    return block + size;
}

void VerseSearch::append_folded(Bytes& out, const char* utf8, std::size_t size,
                                std::string& fallback) {
    // The folded form of ASCII is as long as the text, and most verse text is ASCII: the
    // room for that much is made once, and each other sequence makes room for its own.
    char* o = out.room(size + 1);
    const char* p = utf8;
    const char* end = utf8 + size;
    while (p < end) {
        const std::size_t ascii = textfold::fold_ascii_run(p, static_cast<std::size_t>(end - p), o);
        p += ascii;
        o += ascii;
        if (p == end) {
            break;
        }
        std::size_t length = 0;
        const std::string* folded = textfold::folded_sequence(p, end, length);
        if (folded == nullptr) {
            // Malformed bytes: the rest goes through the decoder, as the text would.
            fallback.clear();
            textfold::append_folded_utf8(p, static_cast<std::size_t>(end - p), fallback);
            out.size = static_cast<std::size_t>(o - out.data());
            o = out.room(fallback.size() + 1);
            std::memcpy(o, fallback.data(), fallback.size());
            o += fallback.size();
            break;
        }
        p += length;
        if (folded->size() > length) {
            out.size = static_cast<std::size_t>(o - out.data());
            o = out.room(folded->size() + static_cast<std::size_t>(end - p) + 1);
        }
        std::memcpy(o, folded->data(), folded->size());
        o += folded->size();
    }
    *o++ = '\n';
    out.size = static_cast<std::size_t>(o - out.data());
}

VerseSearch::Corpus VerseSearch::build(SQLite::Database& db, const QString& edition_id,
                                       const QList<BookInfo>& books) {
    Corpus corpus;
    // Room for the whole copy from the start, as address space alone: the file's size
    // bounds the edition's text, pages never written are never touched, and the block
    // shrinks to its use at the end. Growing it step by step copied it and touched every
    // page again, which made most of the cost of a first search.
    {
        SQLite::Statement size(db,
                               "SELECT p.page_count * s.page_size"
                               " FROM pragma_page_count AS p, pragma_page_size AS s");
        size.executeStep();
        corpus.folded.reserve(static_cast<std::size_t>(size.getColumn(0).getInt64()));
    }
    // One range scan of each listed book's rows in key order, the books in conical order;
    // verses of a book without a row in books are left out, as the plain search's join
    // leaves them. The rows are read through the engine's own interface, and the book is
    // bound rather than read: a wrapper object, or one more column, for every row cost as
    // much as the folding.
    sqlite3* handle = db.getHandle();
    sqlite3_stmt* raw = nullptr;
    const int prepared =
        sqlite3_prepare_v2(handle,
                           "SELECT chapter, verse, verse_text FROM verses"
                           " WHERE edition_id = ? AND conical = ? ORDER BY chapter, verse",
                           -1, &raw, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> rows(raw, sqlite3_finalize);
    if (prepared != SQLITE_OK) {
        throw SQLite::Exception(handle, prepared);
    }
    const QByteArray id = edition_id.toUtf8();
    sqlite3_bind_text(raw, 1, id.constData(), static_cast<int>(id.size()), SQLITE_STATIC);
    std::string fallback;
    for (const BookInfo& book : books) {
        sqlite3_reset(raw);
        sqlite3_bind_int(raw, 2, book.conical);
        const auto first = static_cast<std::uint32_t>(corpus.chapters.size());
        int status = SQLITE_ROW;
        while ((status = sqlite3_step(raw)) == SQLITE_ROW) {
            corpus.starts.push_back(static_cast<std::uint32_t>(corpus.folded.size));
            corpus.chapters.push_back(static_cast<std::uint32_t>(sqlite3_column_int(raw, 0)));
            corpus.verses.push_back(static_cast<std::uint32_t>(sqlite3_column_int(raw, 1)));
            // Text first, then its length, as the engine asks; a null text reads as empty.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 2));
            const int bytes = sqlite3_column_bytes(raw, 2);
            append_folded(corpus.folded, text != nullptr ? text : "",
                          text != nullptr ? static_cast<std::size_t>(bytes) : 0, fallback);
        }
        if (status != SQLITE_DONE) {
            throw SQLite::Exception(handle, status);
        }
        const auto end = static_cast<std::uint32_t>(corpus.chapters.size());
        if (end > first) {
            corpus.books.push_back(BookRows{book.conical, book.testament, first, end});
        }
    }
    corpus.starts.push_back(static_cast<std::uint32_t>(corpus.folded.size));
    corpus.folded.shrink();
    corpus.starts.shrink_to_fit();
    corpus.chapters.shrink_to_fit();
    corpus.verses.shrink_to_fit();
    return corpus;
}

std::size_t VerseSearch::memory_bytes() const {
    std::size_t total = 0;
    for (const auto& [id, corpus] : corpora) {
        total += corpus.folded.capacity +
                 sizeof(std::uint32_t) * (corpus.starts.capacity() + corpus.chapters.capacity() +
                                          corpus.verses.capacity()) +
                 sizeof(BookRows) * corpus.books.capacity();
    }
    return total;
}

QList<QString> VerseSearch::kept_editions() const {
    std::vector<std::pair<std::uint64_t, QString>> order;
    for (const auto& [id, corpus] : corpora) {
        order.emplace_back(corpus.last_use, id);
    }
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a > b; });
    QList<QString> ids;
    for (const auto& entry : order) {
        ids.append(entry.second);
    }
    return ids;
}

const VerseSearch::Corpus& VerseSearch::corpus_of(SQLite::Database& db, const QString& edition_id,
                                                  const QList<BookInfo>& books, Corpus& scratch) {
    // The copies hold while the file stays as the stamp saw it: a copy built at every search
    // would cost each search what the first after opening costs. Its bench lines: the
    // searches with options, such as "search, accents and case ignored, absent word"
    // (bench/run).
    if (const DbStamp now = DbStamp::of(db); now != stamp) {
        corpora.clear();
        stamp = now;
    }
    if (const auto found = corpora.find(edition_id); found != corpora.end()) {
        found->second.last_use = ++uses;
        return found->second;
    }
    if (!DbStamp::keepable(db)) {
        scratch = build(db, edition_id, books);
        return scratch;
    }
    Corpus built = build(db, edition_id, books);
    // The least recently searched copies make room, once the new one is built: a failed
    // build drops nothing. Its bench line: "memory after searching 10 editions" (bench/run).
    while (corpora.size() >= KEPT) {
        const auto oldest = std::min_element(
            corpora.begin(), corpora.end(),
            [](const auto& a, const auto& b) { return a.second.last_use < b.second.last_use; });
        corpora.erase(oldest);
    }
    built.last_use = ++uses;
    return corpora.emplace(edition_id, std::move(built)).first->second;
}

QList<VerseSearch::Found> VerseSearch::search(SQLite::Database& db, const QString& edition_id,
                                              const QList<BookInfo>& books, const QString& query,
                                              const SearchOptions& options, int offset, int limit,
                                              int* total) {
    if (total != nullptr) {
        *total = -1;
    }
    const std::optional<Prepared> prepared = prepare(query, options);
    if (!prepared || limit <= 0) {
        return {};
    }
    offset = std::max(offset, 0);

    Corpus scratch;
    const Corpus* corpus = &corpus_of(db, edition_id, books, scratch);
    // Where the folded copy decides the match, the scan goes on past the page to count the
    // rest: the count costs only the scan, not the verse texts.
    const bool counting = total != nullptr && prepared->fold;
    int matched = 0;

    // The rows of the scope, as runs of neighbouring books.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
    for (const BookRows& book : corpus->books) {
        bool inside = true;
        switch (options.scope) {
            case SearchScope::Edition:
                break;
            case SearchScope::OldTestament:
                inside = book.testament == QLatin1String("OT");
                break;
            case SearchScope::NewTestament:
                inside = book.testament == QLatin1String("NT");
                break;
            case SearchScope::Deuterocanon:
                inside = book.testament == QLatin1String("DC");
                break;
            case SearchScope::Book:
                inside = book.conical == options.book;
                break;
        }
        if (!inside) {
            continue;
        }
        if (!spans.empty() && spans.back().second == book.first) {
            spans.back().second = book.end;
        } else {
            spans.emplace_back(book.first, book.end);
        }
    }

    const auto conical_of = [corpus](std::uint32_t row) {
        const auto book =
            std::upper_bound(corpus->books.begin(), corpus->books.end(), row,
                             [](std::uint32_t r, const BookRows& b) { return r < b.first; });
        return std::prev(book)->conical;
    };
    // The verse texts themselves, for the hits and for the tests of the plain forms, which
    // the folded copy cannot make.
    std::unique_ptr<SQLite::Statement> fetch;
    const auto original = [&](std::uint32_t row) {
        if (!fetch) {
            fetch = std::make_unique<SQLite::Statement>(
                db,
                "SELECT verse_text FROM verses"
                " WHERE edition_id = ? AND conical = ? AND chapter = ? AND verse = ?");
            fetch->bind(1, edition_id.toStdString());
        }
        fetch->reset();
        fetch->bind(2, conical_of(row));
        fetch->bind(3, static_cast<int64_t>(corpus->chapters[row]));
        fetch->bind(4, static_cast<int64_t>(corpus->verses[row]));
        if (!fetch->executeStep() || fetch->getColumn(0).isNull()) {
            return QString();
        }
        const SQLite::Column column = fetch->getColumn(0);
        const char* utf8 = column.getText();
        return QString::fromUtf8(utf8, column.getBytes());
    };

    QList<Found> result;
    int skip = offset;
    const char* base = corpus->folded.data();
    // Whether the search is done after looking at row.
    const auto consider = [&](std::uint32_t row) {
        if (prepared->fold && !match_span(base + corpus->starts[row],
                                          base + corpus->starts[row + 1] - 1, *prepared, nullptr)) {
            return false;
        }
        if (counting) {
            ++matched;
            if (result.size() >= limit) {
                return false;  // the page is full: only counted
            }
        }
        if (prepared->fold && skip > 0) {
            --skip;
            return false;
        }
        const QString text = original(row);
        std::optional<QList<MatchRange>> ranges = ranges_in(text, *prepared);
        if (!ranges) {
            return false;
        }
        if (skip > 0) {
            --skip;
            return false;
        }
        result.append(Found{conical_of(row), static_cast<int>(corpus->chapters[row]),
                            static_cast<int>(corpus->verses[row]), text, std::move(*ranges)});
        return !counting && result.size() >= limit;
    };

    for (const auto& [first, end] : spans) {
        if (prepared->scan.empty()) {
            // Only a plain query of marks alone folds to nothing: every verse is a candidate.
            for (std::uint32_t row = first; row < end; ++row) {
                if (consider(row)) {
                    return result;
                }
            }
            continue;
        }
        const Needle scan(prepared->scan, versematch::same_bytes());
        const char* stop = base + corpus->starts[end];
        for (const char* p = base + corpus->starts[first]; (p = scan.find(p, stop)) != stop;) {
            const auto at = static_cast<std::uint32_t>(p - base);
            const auto row =
                static_cast<std::uint32_t>(std::upper_bound(corpus->starts.begin() + first,
                                                            corpus->starts.begin() + end + 1, at) -
                                           corpus->starts.begin() - 1);
            if (consider(row)) {
                return result;
            }
            p = base + corpus->starts[row + 1];
        }
    }
    if (counting) {
        *total = matched;
    }
    return result;
}
