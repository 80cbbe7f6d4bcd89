#include "osistext.h"

#include <utilxml.h>

#include <cctype>
#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

namespace osis_text {
namespace {

// Elements that flow inside a sentence: their tags never separate words.
bool is_inline(std::string_view name) {
    static const std::set<std::string_view> names = {
        "w",    "transChange", "divineName", "q",         "hi",         "foreign",
        "name", "seg",         "reference",  "rdg",       "abbr",       "date",
        "a",    "mentioned",   "index",      "catchWord", "inscription"};
    return names.count(name) > 0;
}

// Elements whose content is not verse text: notes, headings and speaker labels.
bool is_dropped_element(std::string_view name) {
    return name == "note" || name == "title" || name == "speaker" || name == "head" ||
           name == "figure";
}

// Divisions that hold front or back matter rather than the book's text.
bool is_dropped_division(std::string_view type) {
    static const std::set<std::string_view> types = {
        "front",        "back",       "introduction",    "glossary",      "preface",
        "colophon",     "titlePage",  "coverPage",       "index",         "acknowledgement",
        "bibliography", "dedication", "publicationData", "x-introduction"};
    return types.count(type) > 0;
}

std::string attribute(const sword::XMLTag& tag, const char* name) {
    const char* value = tag.getAttribute(name);
    return value ? std::string(value) : std::string();
}

void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// XML character references and the five predefined entities; anything else is kept as
// written.
std::string decode_entities(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        const std::size_t end = s.find(';', i);
        if (end == std::string_view::npos || end - i > 10) {
            out += s[i];
            continue;
        }
        const std::string_view ent = s.substr(i + 1, end - i - 1);
        std::uint32_t cp = 0;
        bool known = true;
        if (ent == "amp") {
            cp = '&';
        } else if (ent == "lt") {
            cp = '<';
        } else if (ent == "gt") {
            cp = '>';
        } else if (ent == "quot") {
            cp = '"';
        } else if (ent == "apos") {
            cp = '\'';
        } else if (ent.size() > 1 && ent[0] == '#') {
            try {
                const bool hex = ent[1] == 'x' || ent[1] == 'X';
                cp = static_cast<std::uint32_t>(
                    std::stoul(std::string(ent.substr(hex ? 2 : 1)), nullptr, hex ? 16 : 10));
            } catch (...) {
                known = false;
            }
        } else {
            known = false;
        }
        if (!known) {
            out += s[i];
            continue;
        }
        append_utf8(out, cp);
        i = end;
    }
    return out;
}

// Reads one UTF-8 code point at s[i], advancing i; malformed bytes come back one by one.
std::uint32_t next_code_point(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int len = b0 < 0x80           ? 1
              : (b0 >> 5) == 0x6  ? 2
              : (b0 >> 4) == 0xE  ? 3
              : (b0 >> 3) == 0x1E ? 4
                                  : 1;
    if (i + len > s.size()) {
        len = 1;
    }
    std::uint32_t cp = len == 1   ? b0
                       : len == 2 ? (b0 & 0x1F)
                       : len == 3 ? (b0 & 0x0F)
                                  : (b0 & 0x07);
    for (int k = 1; k < len; ++k) {
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    i += len;
    return cp;
}

std::uint32_t last_code_point(const std::string& s) {
    std::size_t start = s.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) {
        --start;
    }
    std::size_t i = start;
    return next_code_point(s, i);
}

bool is_blank(std::uint32_t cp) {
    return cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r' || cp == 0xB6;  // ¶ included
}

// Punctuation that closes up to the word before it.
bool closes(std::uint32_t cp) {
    switch (cp) {
        case '.':
        case ',':
        case ';':
        case ':':
        case '!':
        case '?':
        case ')':
        case ']':
        case '}':
        case 0x2019:
        case 0x201D:
        case 0xBB:
        case 0x203A:
        case 0x2026:
            return true;
        default:
            return false;
    }
}

// Punctuation that closes up to the word after it.
bool opens(std::uint32_t cp) {
    switch (cp) {
        case '(':
        case '[':
        case '{':
        case 0x2018:
        case 0x201C:
        case 0xAB:
        case 0x2039:
        case 0xBF:
        case 0xA1:
            return true;
        default:
            return false;
    }
}

bool is_dash(std::uint32_t cp) {
    return cp == 0x2014 || cp == 0x2013;
}

// What separates the text written so far from the next character, weakest first.
//   word:  a boundary of text that an edition added for sense (transChange), which some
//          modules butt against the neighbouring words;
//   block: a structural boundary or white space beside markup (line, paragraph, heading);
//   cut:   a removed note, placed straight after the word it annotates;
//   space: white space the module wrote between two characters of text.
enum class Gap { none, word, block, cut, space };

// Object pronouns that Spanish joins to the verb before it ("díjole", "viéndolo").
bool is_enclitic(std::string_view w) {
    static const std::set<std::string_view> words = {"me",  "te", "se",  "le",  "lo", "la",
                                                     "nos", "os", "les", "los", "las"};
    return words.count(w) > 0;
}

bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Lower case for ASCII and the Latin-1 letters, which is all the check below needs.
std::string lower_latin(std::string_view w) {
    std::string out;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const auto c = static_cast<unsigned char>(w[i]);
        if (c < 0x80) {
            out += static_cast<char>(std::tolower(c));
        } else if (c == 0xC3 && i + 1 < w.size() && static_cast<unsigned char>(w[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(w[i + 1]) <= 0x9E &&
                   static_cast<unsigned char>(w[i + 1]) != 0x97) {
            out += w[i];
            out += static_cast<char>(static_cast<unsigned char>(w[i + 1]) + 0x20);
            ++i;
        } else {
            out += w[i];
        }
    }
    return out;
}

// Whether a word can carry an enclitic pronoun: a verb in the shapes that take one
// (infinitive, gerund, imperative, or a form written with its stress accent, as the
// Reina-Valera writes "díjole"). Names inside a sentence and question words do not.
bool takes_enclitic(std::string_view word, bool sentence_start) {
    if (word.empty()) {
        return false;
    }
    const auto first = static_cast<unsigned char>(word[0]);
    const bool capital =
        (first >= 'A' && first <= 'Z') ||
        (first == 0xC3 && word.size() > 1 && static_cast<unsigned char>(word[1]) >= 0x80 &&
         static_cast<unsigned char>(word[1]) <= 0x9E);
    if (capital && !sentence_start) {
        return false;
    }
    const std::string w = lower_latin(word);
    static const std::set<std::string_view> question_words = {
        "cuánto", "cuánta", "cuántos", "cuántas", "cuán", "qué",
        "cómo",   "dónde",  "cuándo",  "quién",   "cuál"};
    if (question_words.count(w) > 0) {
        return false;
    }
    static const std::set<std::string_view> short_verbs = {"da", "di",  "haz", "he",  "vi",
                                                           "ve", "pon", "ten", "sal", "ven"};
    if (short_verbs.count(w) > 0) {
        return true;
    }
    for (std::string_view tail : {"ar", "er", "ir", "ír", "ndo", "ad", "ed", "id"}) {
        if (ends_with(w, tail)) {
            return true;
        }
    }
    for (std::string_view accented : {"á", "é", "í", "ó", "ú"}) {
        if (w.find(accented) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Upper case for ASCII and the Latin-1 letters.
std::string upper_latin(std::string_view w) {
    std::string out;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const auto c = static_cast<unsigned char>(w[i]);
        if (c < 0x80) {
            out += static_cast<char>(std::toupper(c));
        } else if (c == 0xC3 && i + 1 < w.size() && static_cast<unsigned char>(w[i + 1]) >= 0xA0 &&
                   static_cast<unsigned char>(w[i + 1]) <= 0xBE &&
                   static_cast<unsigned char>(w[i + 1]) != 0xB7) {
            out += w[i];
            out += static_cast<char>(static_cast<unsigned char>(w[i + 1]) - 0x20);
            ++i;
        } else {
            out += w[i];
        }
    }
    return out;
}

bool is_word_char(std::uint32_t cp) {
    if (cp < 0x80) {
        return std::isalnum(static_cast<int>(cp)) != 0;
    }
    // Latin-1 punctuation and the general punctuation block are not letters.
    return !(cp <= 0xBF || cp == 0xD7 || cp == 0xF7 || (cp >= 0x2000 && cp <= 0x206F));
}

class Converter {
public:
    explicit Converter(Observer* observer = nullptr) : observer_(observer) {}

    std::string run(const std::string& raw) {
        std::size_t i = 0;
        while (i < raw.size()) {
            if (raw[i] == '<') {
                const std::size_t end = raw.find('>', i);
                if (end == std::string::npos) {
                    break;  // a broken tag at the end: nothing after it is text
                }
                tag_begin_ = i;
                tag_end_ = end + 1;
                tag(raw.substr(i, end - i + 1));
                i = end + 1;
            } else {
                const std::size_t end = raw.find('<', i);
                const std::size_t stop = end == std::string::npos ? raw.size() : end;
                if (!skipping()) {
                    text(decode_entities(std::string_view(raw).substr(i, stop - i)));
                }
                i = stop;
            }
        }
        return out_;
    }

private:
    struct Open {
        std::string name;
        bool drops;
    };

    bool skipping() const { return drop_depth_ > 0 || !dropped_ids_.empty() || outside_book_; }

    void gap(Gap g) {
        if (static_cast<int>(g) > static_cast<int>(gap_)) {
            gap_ = g;
        }
    }

    void tag(const std::string& raw_tag) {
        sword::XMLTag t(raw_tag.c_str());
        const std::string name = t.getName();
        const bool drops_element = is_dropped_element(name) ||
                                   (name == "div" && is_dropped_division(attribute(t, "type")));
        const std::string sid = attribute(t, "sID");
        const std::string eid = attribute(t, "eID");
        if (observer_ != nullptr) {
            observer_->tag(t, tag_begin_, tag_end_, out_.size(), skipping());
        }

        if (name == "div" && attribute(t, "type") == "book") {
            // Whatever follows the end of a book in its last verse (a glossary, the next
            // book's introduction) is not part of the verse.
            if (!eid.empty()) {
                outside_book_ = true;
            } else if (!sid.empty() || !t.isEndTag()) {
                outside_book_ = false;
            }
        }

        if (name == "divineName" && !t.isEmpty()) {
            divine_name_ += t.isEndTag() ? (divine_name_ > 0 ? -1 : 0) : 1;
        }
        if (name == "transChange" && !t.isEmpty()) {
            if (t.isEndTag()) {
                added_end();
            } else {
                added_start();
            }
        }

        if (t.isEndTag()) {
            // Close the innermost open element of this name and everything opened inside it.
            for (std::size_t k = open_.size(); k-- > 0;) {
                if (open_[k].name == name) {
                    while (open_.size() > k) {
                        if (open_.back().drops) {
                            --drop_depth_;
                        }
                        open_.pop_back();
                    }
                    break;
                }
            }
            boundary(name, drops_element);
            return;
        }

        if (t.isEmpty()) {
            // Milestone form: <div sID="x" type="introduction"/> ... <div eID="x" .../>.
            if (drops_element && !sid.empty()) {
                dropped_ids_.insert(sid);
            } else if (!eid.empty() && dropped_ids_.erase(eid) > 0) {
                boundary(name, true);
                return;
            }
            boundary(name, false);
            return;
        }

        open_.push_back({name, drops_element});
        if (drops_element) {
            ++drop_depth_;
        }
        boundary(name, false);
    }

    // Added words: a blank on each side where the module left none, unless the added word
    // is an enclitic pronoun that belongs to the verb before it.
    void added_start() {
        gap(Gap::word);
        added_mark_ = out_.size();
        added_open_ = true;
    }

    void added_end() {
        if (added_open_ && added_blank_inserted_ && added_mark_ < out_.size() &&
            out_[added_mark_] == ' ' &&
            is_enclitic(std::string_view(out_).substr(added_mark_ + 1))) {
            // The word before the added pronoun, and whether a sentence begins with it.
            std::size_t begin = added_mark_;
            while (begin > 0) {
                std::size_t k = begin - 1;
                while (k > 0 && (static_cast<unsigned char>(out_[k]) & 0xC0) == 0x80) {
                    --k;
                }
                std::size_t at = k;
                if (!is_word_char(next_code_point(out_, at))) {
                    break;
                }
                begin = k;
            }
            std::size_t before = begin;
            while (before > 0 && out_[before - 1] == ' ') {
                --before;
            }
            bool sentence_start = before == 0;
            if (!sentence_start) {
                std::size_t k = before - 1;
                while (k > 0 && (static_cast<unsigned char>(out_[k]) & 0xC0) == 0x80) {
                    --k;
                }
                std::size_t at = k;
                const std::uint32_t p = next_code_point(out_, at);
                sentence_start =
                    p == '.' || p == ':' || p == ';' || p == '?' || p == '!' || opens(p);
            }
            if (takes_enclitic(std::string_view(out_).substr(begin, added_mark_ - begin),
                               sentence_start)) {
                out_.erase(added_mark_, 1);
                if (observer_ != nullptr) {
                    observer_->erased(added_mark_);
                }
            }
        }
        added_open_ = false;
        added_blank_inserted_ = false;
        gap(Gap::word);
    }

    // A tag separates words unless it is inline; a dropped note leaves a cut, across which
    // the words on either side still need their blank.
    void boundary(const std::string& name, bool after_drop) {
        if (after_drop) {
            gap(name == "note" ? Gap::cut : Gap::block);
        } else if (!is_inline(name)) {
            gap(Gap::block);
        }
    }

    void text(const std::string& s) {
        // White space at either end of a text run sits beside markup: it lays the source
        // out, and some modules leave it where no blank belongs ("walk’</q> ?”").
        std::size_t first = 0;
        std::size_t last = s.size();
        {
            std::size_t i = 0;
            bool seen = false;
            while (i < s.size()) {
                const std::size_t at = i;
                const std::uint32_t cp = next_code_point(s, i);
                if (cp == 0xB6 && observer_ != nullptr) {
                    observer_->pilcrow();
                }
                if (!is_blank(cp)) {
                    if (!seen) {
                        first = at;
                        seen = true;
                    }
                    last = i;
                }
            }
            if (!seen) {
                gap(Gap::block);
                return;
            }
        }
        if (first > 0) {
            gap(Gap::block);
        }
        std::size_t i = first;
        while (i < last) {
            const std::size_t start = i;
            const std::uint32_t cp = next_code_point(s, i);
            if (is_blank(cp)) {
                gap(Gap::space);
                continue;
            }
            if (cp == '\\' && skip_usfm_marker(s, i)) {
                continue;
            }
            emit_gap(cp);
            if (observer_ != nullptr) {
                observer_->character(out_.size());
            }
            if (divine_name_ > 0 &&
                (out_.empty() || (last_code_point(out_) != 0x2019 && out_.back() != '\''))) {
                // The name of God is set in small capitals, which plain text writes as
                // capitals; a possessive ending stays as the module writes it ("LORD’s").
                out_ += upper_latin(s.substr(start, i - start));
            } else {
                out_.append(s, start, i - start);
            }
        }
        if (last < s.size()) {
            gap(Gap::block);
        }
    }

    // USFM character markers that a module's conversion left in its text (a backslash,
    // an optional plus, the marker's letters and digits, an optional star). i points just
    // after the backslash; on success it is moved past the marker.
    static bool skip_usfm_marker(const std::string& s, std::size_t& i) {
        std::size_t k = i;
        if (k < s.size() && s[k] == '+') {
            ++k;
        }
        const std::size_t letters = k;
        while (k < s.size() && std::islower(static_cast<unsigned char>(s[k]))) {
            ++k;
        }
        if (k == letters) {
            return false;
        }
        while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) {
            ++k;
        }
        if (k < s.size() && s[k] == '*') {
            ++k;
        }
        i = k;
        return true;
    }

    void emit_gap(std::uint32_t cp) {
        if (!out_.empty() && gap_ != Gap::none) {
            const std::uint32_t prev = last_code_point(out_);
            bool blank = true;
            switch (gap_) {
                case Gap::word:
                    blank = is_word_char(prev) && is_word_char(cp);
                    break;
                case Gap::block:
                case Gap::cut:
                    // Markup, not the module, put this gap here: no blank inside punctuation.
                    blank = !closes(cp) && !opens(prev);
                    if (gap_ == Gap::cut && (is_dash(cp) || is_dash(prev))) {
                        blank = false;
                    }
                    break;
                default:
                    break;
            }
            if (blank) {
                if (gap_ == Gap::word && added_open_ && out_.size() == added_mark_) {
                    added_blank_inserted_ = true;
                }
                out_ += ' ';
            }
        }
        gap_ = Gap::none;
    }

    Observer* observer_ = nullptr;
    std::size_t tag_begin_ = 0;
    std::size_t tag_end_ = 0;
    std::string out_;
    Gap gap_ = Gap::none;
    int divine_name_ = 0;
    std::size_t added_mark_ = 0;
    bool added_open_ = false;
    bool added_blank_inserted_ = false;
    std::vector<Open> open_;
    int drop_depth_ = 0;
    std::set<std::string> dropped_ids_;
    bool outside_book_ = false;
};

}  // namespace

std::string verse_text(const std::string& raw) {
    return Converter().run(raw);
}

std::string verse_text(const std::string& raw, Observer* observer) {
    return Converter(observer).run(raw);
}

std::string book_title(const std::string& raw, const std::string& osis) {
    // An introduction entry may also carry the front matter of the whole Bible (a preface
    // with its own headers) before the book's division begins, so only the headers inside
    // the division of this book count, unless the entry marks no book division at all.
    struct Header {
        std::string book;
        std::string type;
        std::string name;
    };
    std::vector<Header> headers;
    std::string current;
    bool any_book_div = false;
    std::size_t i = 0;
    while ((i = raw.find('<', i)) != std::string::npos) {
        const std::size_t end = raw.find('>', i);
        if (end == std::string::npos) {
            break;
        }
        sword::XMLTag t(raw.substr(i, end - i + 1).c_str());
        i = end + 1;
        const std::string name = t.getName();
        if (name == "div" && attribute(t, "type") == "book") {
            any_book_div = true;
            current = attribute(t, "eID").empty() && !t.isEndTag() ? attribute(t, "osisID") : "";
        } else if (name == "milestone") {
            headers.push_back({current, attribute(t, "type"), decode_entities(attribute(t, "n"))});
        }
    }
    for (const char* wanted : {"x-usfm-toc2", "x-usfm-h"}) {
        for (const auto& h : headers) {
            if (h.type == wanted && (any_book_div ? h.book == osis : true)) {
                const std::string title = verse_text(h.name);
                if (!title.empty()) {
                    return title;
                }
            }
        }
    }
    return {};
}

}  // namespace osis_text
