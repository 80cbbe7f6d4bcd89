#pragma once

// Searchable forms of verse text: UTF-8 bytes as they are, or with accents and case removed,
// each byte traced back to its place in the original UTF-16 text.

#include <QString>
#include <QStringView>

#include <cstddef>
#include <string>
#include <vector>

namespace textfold {

// A text as the searches compare it. origin[i] is the UTF-16 index, in the original text,
// of the code point that byte i comes from; origin has one more entry, the text's length.
struct SearchForm {
    std::string bytes;
    std::vector<qsizetype> origin;
};

// The text in UTF-8, unchanged (a lone surrogate becomes U+FFFD).
SearchForm plain_form(QStringView text);

// The text with compatibility decomposition, without non-spacing marks and case-folded, code
// point by code point from Qt's Unicode tables: "JESÚS", "Jesús" and "jesus" fold alike, and
// so do "é" and "e" followed by U+0301.
SearchForm folded_form(QStringView text);

// The folded bytes alone, appended to out.
void append_folded(QStringView text, std::string& out);

// The folded bytes of UTF-8 text, appended to out: the same bytes as append_folded of the
// text decoded, with ASCII handled without decoding.
void append_folded_utf8(const char* utf8, std::size_t size, std::string& out);

// The folded bytes of the one well-formed UTF-8 sequence of a code point outside ASCII that
// starts at p (p < end), as append_folded_utf8 makes them, with the sequence's length in
// length; null when the bytes at p are not such a sequence.
const std::string* folded_sequence(const char* p, const char* end, std::size_t& length);

// Each ASCII byte in its folded form.
inline char fold_ascii(char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + ('a' - 'A')) : byte;
}

// Folds the ASCII bytes at the start of [in, in + size) into out, eight at a time where it
// can, up to the first byte outside ASCII; the count of bytes folded.
std::size_t fold_ascii_run(const char* in, std::size_t size, char* out);

// Letters, digits and marks make up words; anything else separates them.
bool is_word_char(char32_t code_point);

// The code point whose UTF-8 sequence starts at p (p < end); invalid bytes read as U+FFFD.
char32_t decode_at(const char* p, const char* end);

// The code point whose UTF-8 sequence ends just before p (begin < p).
char32_t decode_before(const char* begin, const char* p);

}  // namespace textfold
