#pragma once

// Plain verse text from a SWORD module's raw OSIS entry.
//
// SWORD's own plain rendering leaves too much behind for a reader: Strong's numbers that a
// module's filters do not take, words run together where a note is cut out, poetry line
// breaks, and introductions or a glossary that the module stores inside a book's first or
// last verse. This converter reads the raw entry itself and keeps only the verse's own
// words, punctuation and quotation marks, on one line.

#include <string>

namespace osis_text {

// The verse's own text: markup, Strong's numbers, notes, headings, speaker labels and
// pilcrows removed; introductions, glossaries and anything after the end of the book
// dropped; a single blank wherever markup separated two words; runs of blanks collapsed;
// no leading or trailing blank. Empty when the entry holds no verse text.
std::string verse_text(const std::string& raw);

// The book's own short name from a book introduction entry (chapter 0, verse 0): the
// table-of-contents name (USFM \toc2, else the running header \h) of the book whose OSIS
// id is osis. Empty when the entry carries none for that book.
std::string book_title(const std::string& raw, const std::string& osis);

}  // namespace osis_text
