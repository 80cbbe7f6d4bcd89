// Turns verse text into the UTF-8 forms that searches scan, with the way back to UTF-16.
#include "search/textfold.h"

#include <QChar>

#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace textfold {

namespace {

void append_utf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// The code point at text[i], and how many UTF-16 units it takes. A lone surrogate reads as
// U+FFFD, which is what UTF-8 can carry.
char32_t code_point_at(QStringView text, qsizetype i, qsizetype& units) {
    const QChar c = text[i];
    units = 1;
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    if (c.isSurrogate()) {
        return 0xFFFD;
    }
    return c.unicode();
}

QString without_nonspacing_marks(const QString& text) {
    QString kept;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype units = 1;
        const char32_t cp = code_point_at(text, i, units);
        if (QChar::category(cp) != QChar::Mark_NonSpacing) {
            kept.append(text.mid(i, units));
        }
        i += units;
    }
    return kept;
}

// Decomposition and mark removal again after folding: a few case foldings bring a mark
// back (U+0130 folds to "i" and U+0307).
std::string fold_code_point(char32_t cp) {
    QString text = QString::fromUcs4(&cp, 1);
    text = without_nonspacing_marks(text.normalized(QString::NormalizationForm_KD));
    text = text.toCaseFolded();
    text = without_nonspacing_marks(text.normalized(QString::NormalizationForm_KD));
    std::string out;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype units = 1;
        append_utf8(code_point_at(text, i, units), out);
        i += units;
    }
    return out;
}

// Folding goes code point by code point, so each one is worked out once per thread.
const std::string& folded_code_point(char32_t cp) {
    thread_local std::unordered_map<char32_t, std::string> known;
    auto found = known.find(cp);
    if (found == known.end()) {
        found = known.emplace(cp, fold_code_point(cp)).first;
    }
    return found->second;
}

char ascii_lower(char16_t c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

template <typename Emit>
void walk(QStringView text, bool fold, Emit&& emit) {
    for (qsizetype i = 0; i < text.size();) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            const char byte = fold ? ascii_lower(unit) : static_cast<char>(unit);
            emit(i, &byte, 1);
            ++i;
            continue;
        }
        qsizetype units = 1;
        const char32_t cp = code_point_at(text, i, units);
        if (fold) {
            const std::string& bytes = folded_code_point(cp);
            emit(i, bytes.data(), bytes.size());
        } else {
            std::string bytes;
            append_utf8(cp, bytes);
            emit(i, bytes.data(), bytes.size());
        }
        i += units;
    }
}

SearchForm form(QStringView text, bool fold) {
    SearchForm result;
    result.bytes.reserve(static_cast<std::size_t>(text.size()));
    result.origin.reserve(static_cast<std::size_t>(text.size()) + 1);
    walk(text, fold, [&result](qsizetype at, const char* bytes, std::size_t count) {
        result.bytes.append(bytes, count);
        result.origin.insert(result.origin.end(), count, at);
    });
    result.origin.push_back(text.size());
    return result;
}

}  // namespace

SearchForm plain_form(QStringView text) {
    return form(text, false);
}

SearchForm folded_form(QStringView text) {
    return form(text, true);
}

void append_folded(QStringView text, std::string& out) {
    walk(text, true,
         [&out](qsizetype, const char* bytes, std::size_t count) { out.append(bytes, count); });
}

void append_folded_utf8(const char* utf8, std::size_t size, std::string& out) {
    const char* p = utf8;
    const char* end = utf8 + size;
    const auto ascii = [](const char* at) { return static_cast<unsigned char>(*at) < 0x80; };
    while (p < end) {
        const char* run = p;
        while (p < end && ascii(p)) {
            ++p;
        }
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(p - run));
        char* o = out.data() + at;
        for (const char* q = run; q < p; ++q) {
            *o++ = ascii_lower(static_cast<char16_t>(*q));
        }
        // Anything else goes through the decoder, run by run: an ASCII byte always ends a
        // sequence, so the runs decode as the whole text would.
        run = p;
        while (p < end && !ascii(p)) {
            ++p;
        }
        if (p > run) {
            append_folded(QString::fromUtf8(run, p - run), out);
        }
    }
}

const std::string* folded_sequence(const char* p, const char* end, std::size_t& length) {
    const auto byte = [](const char* at) { return static_cast<unsigned char>(*at); };
    const unsigned char lead = byte(p);
    std::size_t extra = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        least = 0x10000;
    } else {
        return nullptr;
    }
    if (static_cast<std::size_t>(end - p) <= extra) {
        return nullptr;
    }
    const char32_t cp = decode_at(p, end);
    // Overlong forms, surrogates and code points beyond Unicode are left to the decoder,
    // whose replacement characters the copy must repeat exactly.
    if (cp == 0xFFFD || cp < least || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        return nullptr;
    }
    length = extra + 1;
    return &folded_code_point(cp);
}

std::size_t fold_ascii_run(const char* in, std::size_t size, char* out) {
    constexpr std::uint64_t high = 0x8080808080808080ULL;
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, in + i, 8);
        if ((word & high) != 0) {
            break;
        }
        // Every byte is below 0x80, so no sum carries into the next byte: the high bit of
        // each byte says whether it is at least 'A', and whether it is beyond 'Z'.
        const std::uint64_t from_a = word + ones * (0x80 - 'A');
        const std::uint64_t past_z = word + ones * (0x7F - 'Z');
        const std::uint64_t upper = from_a & ~past_z & high;
        word |= upper >> 2;  // 0x80 >> 2 is the case bit, 0x20
        std::memcpy(out + i, &word, 8);
    }
    for (; i < size && static_cast<unsigned char>(in[i]) < 0x80; ++i) {
        out[i] = fold_ascii(in[i]);
    }
    return i;
}

bool is_word_char(char32_t code_point) {
    return QChar::isLetterOrNumber(code_point) || QChar::isMark(code_point);
}

char32_t decode_at(const char* p, const char* end) {
    const auto byte = [](const char* at) { return static_cast<unsigned char>(*at); };
    const unsigned char lead = byte(p);
    if (lead < 0x80) {
        return lead;
    }
    int extra = 0;
    char32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return 0xFFFD;
    }
    if (end - p <= extra) {
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        if ((byte(p + k) & 0xC0) != 0x80) {
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(p + k) & 0x3F);
    }
    return cp;
}

char32_t decode_before(const char* begin, const char* p) {
    const char* start = p - 1;
    // Back over at most three continuation bytes to the lead byte.
    while (start > begin && p - start < 4 && (static_cast<unsigned char>(*start) & 0xC0) == 0x80) {
        --start;
    }
    return decode_at(start, p);
}

}  // namespace textfold
