// Writes a verse's apparatus into an edition database; reads cross-reference texts.
#pragma once

// Writes a verse's apparatus (osisparts.h) into an edition database's optional tables, and
// reads cross-references given as text ("Isaiah 57:15; 66:2") with the edition's book names.

#include <SQLiteCpp/SQLiteCpp.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "osisparts.h"

namespace apparatus {

// One target of a cross-reference; the numbers are 0 when the text did not parse.
struct Target {
    std::string text;
    int conical = 0;
    int chapter = 0;
    int verse = 0;
    int last = 0;
};

// Book names (any letter case) to book numbers.
using BookNames = std::map<std::string, int>;

// Adds name for conical, and the singular of a plural name ("Psalm" for "Psalms").
void add_name(BookNames& names, const std::string& name, int conical);

// The targets of a note's text: pieces between semicolons, each a book (or the piece
// before's), a chapter and a list of verses or verse ranges after a colon.
std::vector<Target> parse_targets(const std::string& printed, const BookNames& names);

struct Counts {
    long headings = 0;
    long footnotes = 0;
    long crossrefs_parsed = 0;
    long crossrefs_unparsed = 0;
    std::map<std::string, long> spans;
    std::vector<std::string> unparsed;
};

class Writer {
public:
    Writer(SQLite::Database& db, std::string edition_id);
    void write(int conical, int chapter, int verse, const osis_parts::Parts& parts,
               const BookNames& names);
    const Counts& counts() const { return counts_; }

private:
    std::string edition_;
    SQLite::Statement heading_;
    SQLite::Statement footnote_;
    SQLite::Statement crossref_;
    SQLite::Statement span_;
    Counts counts_;
};

}  // namespace apparatus
