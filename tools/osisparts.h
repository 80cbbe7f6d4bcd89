// A verse's headings, notes and spans read out of its raw OSIS entry.
#pragma once

// A verse's apparatus from a SWORD module's raw OSIS entry: the headings before (or, for
// a letter's closing note, after) it, its footnotes and cross-reference notes, and the
// spans over its plain text (words of Christ, added words, the divine name, paragraph
// starts, poetry lines). Offsets count Unicode code points of the verse's plain text,
// which is exactly osis_text::verse_text of the same entry.

#include <string>
#include <vector>

namespace osis_parts {

struct Heading {
    std::string kind;  // book, psalm, acrostic, division, end
    std::string text;
};

struct Note {
    long offset = 0;
    bool crossref = false;
    std::string text;
};

struct Span {
    std::string kind;  // christ, added, divine, para, line
    long start = 0;
    long end = 0;
    int level = 0;
};

// What an entry leaves open for the verse after it: headings and paragraph or line starts
// that no text of the entry followed (an introduction entry holds nothing else).
struct Carry {
    std::vector<Heading> headings;
    std::vector<Span> starts;
};

struct Parts {
    std::string text;
    std::vector<Heading> headings;
    std::vector<Note> notes;
    std::vector<Span> spans;
};

// The entry's text and apparatus for the book whose OSIS id is book (what the entry holds of
// another book is passed over); carry brings what the entries before left open and takes
// what this one leaves. An entry without text passes everything on.
Parts read_entry(const std::string& raw, const std::string& book, Carry& carry);

// A note's or heading's markup as plain text, without the verse label the module puts in
// front of a note.
std::string plain_note(const std::string& raw);

}  // namespace osis_parts
