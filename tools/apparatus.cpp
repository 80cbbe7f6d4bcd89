// Writes a verse's headings, notes and spans, and reads cross-references given as text.
#include "apparatus.h"

#include <cctype>
#include <cstdint>
#include <regex>

namespace apparatus {
namespace {

// The cast to unsigned char is needed because tolower is undefined for negative values, which the
// bytes of non-ASCII letters can be where char is signed.
std::string lower(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

// A string of nothing but spaces and tabs gives an empty one; once a first character is found, the
// search for the last cannot fail.
std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The verse a row belongs to, in the first four columns of every apparatus table.
void bind_verse(SQLite::Statement& q, const std::string& edition, int conical, int chapter,
                int verse) {
    // SQLite refuses new values on a statement that has been stepped until it is reset. Resetting
    // keeps the old values, so they are cleared as well; otherwise an unresolved cross-reference
    // would inherit the target columns of the row before it.
    q.reset();
    q.clearBindings();
    q.bind(1, edition);
    q.bind(2, conical);
    q.bind(3, chapter);
    q.bind(4, verse);
}

void bind_key(SQLite::Statement& q, const std::string& edition, int conical, int chapter, int verse,
              int seq) {
    bind_verse(q, edition, conical, chapter, verse);
    q.bind(5, seq);
}

}  // namespace

// Names are stored trimmed and in lower case, the form parse_targets looks them up in. A blank
// name is ignored.
void add_name(BookNames& names, const std::string& name, int conical) {
    const std::string key = lower(trimmed(name));
    if (key.empty()) {
        return;
    }
    // emplace leaves an existing entry alone, so when two books claim one name the first added
    // keeps it. The order of the calls therefore matters.
    names.emplace(key, conical);
    // A name ending in s is also entered without it, so "Psalms" is found as "psalm" too. Names of
    // one or two letters are left whole.
    if (key.size() > 2 && key.back() == 's') {
        names.emplace(key.substr(0, key.size() - 1), conical);
    }
}

std::vector<Target> parse_targets(const std::string& printed, const BookNames& names) {
    // "See Book 3:4-5,7": an optional "See", the book, the chapter, the verses.
    static const std::regex piece(
        R"(^(?:[Ss]ee\s+)?(.*?)\s*(\d+):(\d+(?:\s*-\s*\d+)?(?:\s*,\s*\d+(?:\s*-\s*\d+)?)*)$)");
    // Finds one verse or range at a time in the list the first expression has accepted; group 2 is
    // unset for a single verse.
    static const std::regex item(R"((\d+)(?:\s*-\s*(\d+))?)");
    std::vector<Target> targets;
    // The book of the last resolved piece, 0 for none. It lasts for one call only, so a note
    // cannot borrow a book from the note before it.
    int book = 0;
    std::size_t from = 0;
    // Pieces are separated by semicolons. When none is left, to becomes the size and from passes
    // it, which ends the loop; blank pieces are skipped without touching the book.
    while (from <= printed.size()) {
        std::size_t to = printed.find(';', from);
        if (to == std::string::npos) {
            to = printed.size();
        }
        const std::string text = trimmed(printed.substr(from, to - from));
        from = to + 1;
        if (text.empty()) {
            continue;
        }
        std::smatch m;
        int this_book = 0;
        if (std::regex_match(text, m, piece)) {
            const std::string name = lower(m[1].str());
            // "Isaiah 57:15; 66:2" gives the second piece no name, so it takes Isaiah from the
            // first.
            if (name.empty()) {
                this_book = book;
            } else if (const auto found = names.find(name); found != names.end()) {
                this_book = found->second;
            }
        }
        // Reached when the shape does not match, the name is unknown, or no book precedes a bare
        // number. The words are kept as a target without numbers, and the book is forgotten so
        // that a following "3:4" is not assigned to an earlier, unrelated book.
        if (this_book == 0) {
            targets.push_back({text});
            book = 0;
            continue;
        }
        book = this_book;
        const int chapter = std::stoi(m[2].str());
        const std::string verses = m[3].str();
        // The first target keeps the piece's words before its first comma, the others
        // their own numbers.
        const std::string head = text.substr(0, text.size() - verses.size());
        bool first = true;
        for (auto it = std::sregex_iterator(verses.begin(), verses.end(), item);
             it != std::sregex_iterator(); ++it) {
            const int verse = std::stoi((*it)[1].str());
            const int last = (*it)[2].matched ? std::stoi((*it)[2].str()) : verse;
            const std::string own = (*it)[0].str();
            // A range that runs backwards, such as 9-4, is kept as text only. The book stays valid
            // for what follows.
            if (last < verse) {
                targets.push_back({first ? head + own : own});
            } else {
                // "See Book 3:4-5,7" gives "See Book 3:4-5" with verses 4 to 5, then "7" with
                // verse and last both 7.
                targets.push_back({first ? head + own : own, book, chapter, verse, last});
            }
            first = false;
        }
    }
    return targets;
}

// The statements are prepared once and reused for each verse, so the tables must exist before a
// Writer is made. The inserts name no columns: the bind positions in write follow the column order
// of the tables.
Writer::Writer(SQLite::Database& db, std::string edition_id)
    : edition_(std::move(edition_id)),
      heading_(db, "INSERT INTO headings VALUES (?, ?, ?, ?, ?, ?, ?)"),
      footnote_(db, "INSERT INTO footnotes VALUES (?, ?, ?, ?, ?, ?, ?)"),
      crossref_(db, "INSERT INTO crossrefs VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
      span_(db, "INSERT INTO spans VALUES (?, ?, ?, ?, ?)") {}

// Numbering starts from 0 on each call, so a verse's parts have to arrive together in one call; a
// second call for the same verse would repeat the same keys.
void Writer::write(int conical, int chapter, int verse, const osis_parts::Parts& parts,
                   const BookNames& names) {
    int seq = 0;
    for (const auto& h : parts.headings) {
        bind_key(heading_, edition_, conical, chapter, verse, seq++);
        heading_.bind(6, h.kind);
        heading_.bind(7, h.text);
        heading_.exec();
        ++counts_.headings;
    }
    // note_seq numbers the cross-reference notes of the verse, while crossref_seq numbers the
    // targets across all of them. One note with two targets writes seq 0 and 1, both with note 0.
    int note_seq = 0;
    int footnote_seq = 0;
    int crossref_seq = 0;
    for (const auto& n : parts.notes) {
        if (!n.crossref) {
            bind_key(footnote_, edition_, conical, chapter, verse, footnote_seq++);
            footnote_.bind(6, static_cast<int64_t>(n.offset));
            footnote_.bind(7, n.text);
            footnote_.exec();
            ++counts_.footnotes;
            continue;
        }
        for (const Target& t : parse_targets(n.text, names)) {
            bind_key(crossref_, edition_, conical, chapter, verse, crossref_seq++);
            crossref_.bind(6, note_seq);
            crossref_.bind(7, static_cast<int64_t>(n.offset));
            crossref_.bind(8, t.text);
            // Columns 9 to 12 stay null for a target without a book, and its text is also
            // collected in the counts for the caller.
            if (t.conical > 0) {
                crossref_.bind(9, t.conical);
                crossref_.bind(10, t.chapter);
                crossref_.bind(11, t.verse);
                crossref_.bind(12, t.last);
                ++counts_.crossrefs_parsed;
            } else {
                ++counts_.crossrefs_unparsed;
                counts_.unparsed.push_back(t.text);
            }
            crossref_.exec();
        }
        ++note_seq;
    }
    // A verse without spans gets no row at all, so no row holds an empty marks string.
    if (parts.spans.empty()) {
        return;
    }
    // One row a verse, its spans in reading order as docs/edition-format.md writes them: a
    // row a span took most of the file's growth.
    std::string marks;
    for (const auto& s : parts.spans) {
        if (!marks.empty()) {
            marks += ' ';
        }
        // A line of level 1 from 66 to 100 becomes l1:66-100. The other kinds are written by their
        // first letter, so a new kind needs an initial of its own and must not be empty.
        if (s.kind == "line") {
            marks += 'l' + std::to_string(s.level) + ':';
        } else {
            marks += s.kind.front();
        }
        marks += std::to_string(s.start);
        // A para is a point and writes only its start, as in p0.
        if (s.kind != "para") {
            marks += '-' + std::to_string(s.end);
        }
        ++counts_.spans[s.kind];
    }
    // Spans have no seq, so the marks follow the four verse columns directly as the fifth.
    bind_verse(span_, edition_, conical, chapter, verse);
    span_.bind(5, marks);
    span_.exec();
}

}  // namespace apparatus
