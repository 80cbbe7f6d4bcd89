#pragma once

// Plain verse text from a SWORD module's raw OSIS entry.
//
// SWORD's own plain rendering leaves too much behind for a reader: Strong's numbers that a
// module's filters do not take, words run together where a note is cut out, poetry line
// breaks, and introductions or a glossary that the module stores inside a book's first or
// last verse. This converter reads the raw entry itself and keeps only the verse's own
// words, punctuation and quotation marks, on one line.

#include <cstddef>
#include <string>

namespace sword {
class XMLTag;
}  // namespace sword

namespace osis_text {

// What the conversion meets on its way, for whoever also wants the markup's meaning (the
// apparatus, osisparts.h). Positions are byte offsets into the text written so far.
class Observer {
public:
    virtual ~Observer() = default;
    // A tag at raw[begin, end); skipped: the tag stands inside content that is not verse
    // text (a note, a heading, an introduction), as it was before the tag.
    virtual void tag(const sword::XMLTag& tag, std::size_t begin, std::size_t end,
                     std::size_t written, bool skipped) = 0;
    // A character of verse text goes at written (after any blank put before it).
    virtual void character(std::size_t written) = 0;
    // A pilcrow in the text, which the text itself leaves out.
    virtual void pilcrow() = 0;
    // The byte at the given position was taken out again.
    virtual void erased(std::size_t at) = 0;
};

// The verse's own text: markup, Strong's numbers, notes, headings, speaker labels and
// pilcrows removed; introductions, glossaries and anything after the end of the book
// dropped; a single blank wherever markup separated two words; runs of blanks collapsed;
// no leading or trailing blank. Empty when the entry holds no verse text.
std::string verse_text(const std::string& raw);
// The same text, telling observer what it meets.
std::string verse_text(const std::string& raw, Observer* observer);

// The book's own short name from a book introduction entry (chapter 0, verse 0): the
// table-of-contents name (USFM \toc2, else the running header \h) of the book whose OSIS
// id is osis. Empty when the entry carries none for that book.
std::string book_title(const std::string& raw, const std::string& osis);

}  // namespace osis_text
