// Matches a prepared query against UTF-8 bytes: Horspool's scan, word boundaries, all words,
// and the way from matched bytes back to UTF-16 ranges of the original text.
#include "search/versematch.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstring>

#include "search/textfold.h"

namespace versematch {

namespace {

struct ByteMaps {
    ByteMap same{}, ascii_lower{};
    ByteMaps() {
        for (int b = 0; b < 256; ++b) {
            same[b] = static_cast<unsigned char>(b);
            ascii_lower[b] = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
        }
    }
};

const ByteMaps& maps() {
    static const ByteMaps built;
    return built;
}

}  // namespace

const ByteMap& same_bytes() {
    return maps().same;
}

const ByteMap& ascii_lower_bytes() {
    return maps().ascii_lower;
}

Needle::Needle(std::string needle, const ByteMap& byte_map)
    : bytes(std::move(needle)), map(&byte_map) {
    const std::size_t n = this->bytes.size();
    shift.fill(n);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        shift[static_cast<unsigned char>(this->bytes[i])] = n - 1 - i;
    }
    if (n > 0) {
        const char* data = this->bytes.data();
        starts_word = textfold::is_word_char(textfold::decode_at(data, data + n));
        ends_word = textfold::is_word_char(textfold::decode_before(data, data + n));
    }
}

const char* Needle::find(const char* p, const char* end) const {
    const std::size_t n = bytes.size();
    if (n == 0) {
        return p;
    }
    if (map == &same_bytes()) {
        // Bytes compared as they are: the C library's search is several times faster than
        // the table-driven loop below, and the folded copy is always searched this way.
        if (p >= end) {
            return end;
        }
        const void* at = ::memmem(p, static_cast<std::size_t>(end - p), bytes.data(), n);
        return at != nullptr ? static_cast<const char*>(at) : end;
    }
    const ByteMap& m = *map;
    const auto byte = [&m](const char* at) { return m[static_cast<unsigned char>(*at)]; };
    const unsigned char last = static_cast<unsigned char>(bytes[n - 1]);
    while (static_cast<std::size_t>(end - p) >= n) {
        const unsigned char c = byte(p + n - 1);
        if (c == last) {
            std::size_t i = 0;
            while (i + 1 < n && byte(p + i) == static_cast<unsigned char>(bytes[i])) {
                ++i;
            }
            if (i + 1 == n) {
                return p;
            }
        }
        p += shift[c];
    }
    return end;
}

bool Needle::bounded(const char* begin, const char* end, const char* p) const {
    using textfold::is_word_char;
    if (starts_word && p > begin && is_word_char(textfold::decode_before(begin, p))) {
        return false;
    }
    const char* after = p + bytes.size();
    return !(ends_word && after < end && is_word_char(textfold::decode_at(after, end)));
}

std::optional<Prepared> prepare(const QString& query, const SearchOptions& options) {
    if (query.trimmed().isEmpty()) {
        return std::nullopt;
    }
    // Words are split at white space in the Unicode sense; the whole query keeps its spaces.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words =
        options.all_words ? query.split(blanks, Qt::SkipEmptyParts) : QStringList{query};
    Prepared prepared;
    prepared.fold = options.ignore_accents_and_case;
    prepared.whole = options.whole_words;
    for (const QString& word : words) {
        std::string folded;
        textfold::append_folded(word, folded);
        if (prepared.fold) {
            // A word of marks alone folds to nothing and asks nothing of the verse.
            if (folded.empty()) {
                continue;
            }
            prepared.needles.emplace_back(folded, same_bytes());
        } else {
            std::string plain = textfold::plain_form(word).bytes;
            for (char& c : plain) {
                c = static_cast<char>(ascii_lower_bytes()[static_cast<unsigned char>(c)]);
            }
            prepared.needles.emplace_back(std::move(plain), ascii_lower_bytes());
        }
        // The longest word is the likeliest to rule verses out at once.
        if (folded.size() > prepared.scan.size()) {
            prepared.scan = std::move(folded);
        }
    }
    if (prepared.needles.empty()) {
        return std::nullopt;
    }
    return prepared;
}

bool match_span(const char* begin, const char* end, const Prepared& prepared, ByteRanges* ranges) {
    for (const Needle& needle : prepared.needles) {
        bool found = false;
        for (const char* p = begin; (p = needle.find(p, end)) != end; ++p) {
            if (prepared.whole && !needle.bounded(begin, end, p)) {
                continue;
            }
            found = true;
            if (ranges == nullptr) {
                break;
            }
            ranges->emplace_back(p - begin, needle.size());
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

std::optional<QList<MatchRange>> ranges_in(QStringView text, const Prepared& prepared) {
    const textfold::SearchForm form =
        prepared.fold ? textfold::folded_form(text) : textfold::plain_form(text);
    const char* begin = form.bytes.data();
    ByteRanges bytes;
    if (!match_span(begin, begin + form.bytes.size(), prepared, &bytes)) {
        return std::nullopt;
    }
    std::sort(bytes.begin(), bytes.end());
    QList<MatchRange> result;
    for (const auto& [at, length] : bytes) {
        const qsizetype start = form.origin[at];
        // The end goes past whatever the last matched code point brought along in the
        // original: the rest of its expansion and the marks that folding dropped.
        std::size_t next = at + length;
        while (next < form.bytes.size() && form.origin[next] == form.origin[at + length - 1]) {
            ++next;
        }
        const qsizetype stop = form.origin[next];
        if (!result.isEmpty() && start <= result.last().start + result.last().length) {
            MatchRange& last = result.last();
            last.length = std::max(last.start + last.length, stop) - last.start;
        } else {
            result.append(MatchRange{start, stop - start});
        }
    }
    return result;
}

}  // namespace versematch

std::optional<QList<MatchRange>> match_ranges(QStringView text, const QString& query,
                                              const SearchOptions& options) {
    const std::optional<versematch::Prepared> prepared = versematch::prepare(query, options);
    if (!prepared) {
        return std::nullopt;
    }
    return versematch::ranges_in(text, *prepared);
}
