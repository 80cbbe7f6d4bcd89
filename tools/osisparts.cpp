// A verse's headings, notes and spans from its raw OSIS entry, beside its plain text.
#include "osisparts.h"

#include <utilxml.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>

#include "osistext.h"

namespace osis_parts {
namespace {

// Walks one raw entry through osis_text::verse_text while Reader listens in and collects headings,
// notes and spans. Tag positions are byte offsets into the raw entry, while spans and notes hold
// byte offsets into the text written so far, until finish turns them into code points. A start
// waits in a pending list until a character follows it. Starts and headings that no text follows
// go into Carry, so entries have to be read in order with the same Carry.
std::string attribute(const sword::XMLTag& tag, const char* name) {
    const char* value = tag.getAttribute(name);
    return value ? std::string(value) : std::string();
}

// The letters that head the stanzas of the alphabetic psalms, in the spellings the modules
// use.
bool is_letter_name(const std::string& text) {
    static const std::set<std::string> names = {
        "ALEPH",  "BETH",  "GIMEL", "DALETH", "HE",     "VAV",   "VAU",  "ZAYIN", "ZAIN",
        "HETH",   "CHETH", "TETH",  "YODH",   "JOD",    "YOD",   "KAPH", "CAPH",  "LAMEDH",
        "LAMED",  "MEM",   "NUN",   "SAMEKH", "SAMECH", "AYIN",  "AIN",  "PE",    "TZADHE",
        "TZADDI", "QOPH",  "KOPH",  "RESH",   "SHIN",   "SCHIN", "TAV",  "TAU"};
    // Judges the last word alone, without its full stops, so "PSALM ALEPH." gives "ALEPH". The
    // comparison is case-sensitive.
    std::string last =
        text.substr(text.find_last_of(' ') == std::string::npos ? 0 : text.find_last_of(' ') + 1);
    while (!last.empty() && last.back() == '.') {
        last.pop_back();
    }
    return names.count(last) > 0;
}

bool is_division(const std::string& text) {
    return text.size() > 5 && text.compare(0, 5, "BOOK ") == 0;
}

// Serves one entry: it holds references to the caller's raw text and carry, which must outlive it,
// and finish moves its results out.
class Reader : public osis_text::Observer {
public:
    Reader(const std::string& raw, const std::string& book, Carry& carry)
        : raw_(raw), want_book_(book), carry_(carry) {
        // Starts left by earlier entries wait again, so the first character of this entry gives
        // them their offset. Emptying carry here lets finish refill it without passing anything on
        // twice.
        for (Span& start : carry.starts) {
            pending_.push_back(start);
        }
        carry.starts.clear();
        before_ = std::move(carry.headings);
        carry.headings.clear();
    }

    void tag(const sword::XMLTag& t, std::size_t begin, std::size_t end, std::size_t written,
             bool skipped) override {
        const std::string name = t.getName();
        // This test has to come before the one on skipped: the converter reports everything inside
        // a note or title as skipped, its closing tag included, so the capture would otherwise
        // never end.
        if (capture_) {
            // Inside a note or heading: only its own close matters.
            if (name == capture_->name) {
                // Counts nested elements of the same name, so a title within a title goes 1, 2, 1,
                // 0 and ends at the outer close. Empty elements have no close and count as
                // nothing.
                capture_->depth += t.isEndTag() ? -1 : (t.isEmpty() ? 0 : 1);
                if (capture_->depth == 0) {
                    finish_capture(raw_.substr(capture_->from, begin - capture_->from));
                }
            }
            return;
        }
        const std::string type = attribute(t, "type");
        // Handled before the test on skipped, because after a book's end milestone the converter
        // skips until the next book division opens, and that opening must still be seen here.
        if (name == "div" && type == "book") {
            // Another book glued into this entry (as a module may store a book that its
            // versification lacks) gives nothing to this one.
            if (t.isEndTag() || !attribute(t, "eID").empty()) {
                // Must run before book_ is cleared, since foreign() reads it. A close whose
                // opening lay in an earlier entry finds book_ empty and counts as the wanted
                // book's own.
                book_closed_ = book_closed_ || !foreign();
                book_.clear();
            } else {
                book_ = attribute(t, "osisID");
            }
            return;
        }
        if (skipped || foreign()) {
            return;
        }
        // An element opens by a plain start tag or an empty one with sID, and closes by an end tag
        // or an empty one with eID. An empty tag with neither does neither.
        const bool start = !t.isEndTag() && (!t.isEmpty() || !attribute(t, "sID").empty());
        const bool stop = t.isEndTag() || (t.isEmpty() && !attribute(t, "eID").empty());
        if ((name == "note" || name == "title") && !t.isEndTag() && !t.isEmpty()) {
            capture_ = Capture{name, type, end, 1, written};
        } else if (name == "q") {
            if (start) {
                // Every quotation is pushed, whoever speaks, so that a close, which need not name
                // the speaker, is matched to the right opening.
                quotes_.push_back(attribute(t, "who") == "Jesus");
                if (quotes_.back()) {
                    open("christ", 0);
                }
            } else if (stop && !quotes_.empty()) {
                if (quotes_.back()) {
                    close("christ", written);
                }
                quotes_.pop_back();
            }
        } else if (name == "transChange" && type == "added") {
            start ? open("added", 0) : close("added", written);
        } else if (name == "transChange" && t.isEndTag()) {
            // An end tag carries no type, so a plain close arrives here rather than above. It does
            // nothing when no added span is open.
            close("added", written);
        } else if (name == "divineName") {
            start ? open("divine", 0) : close("divine", written);
        } else if (name == "l") {
            if (start) {
                const std::string level = attribute(t, "level");
                const int n = level.empty() ? 1 : std::atoi(level.c_str());
                // Levels count from 1 in the markup and from 0 in the span: "2" gives 1, a missing
                // level 0, and "9" is held to 3.
                open("line", std::clamp(n - 1, 0, 3));
            } else if (stop) {
                close("line", written);
            }
        } else if ((name == "div" && (type == "x-p" || type == "paragraph") && start) ||
                   (name == "lb" && type == "x-p") || (name == "p" && start)) {
            paragraph();
        }
    }

    void character(std::size_t written) override {
        if (foreign()) {
            return;
        }
        for (Span& s : pending_) {
            // The converter has already written any blank due before this character, so the span
            // starts at the character itself.
            s.start = static_cast<long>(written);
            // A paragraph starts at one place (a pilcrow beside a paragraph mark is one
            // start); the other spans run to their close.
            const bool again =
                s.kind == "para" && std::any_of(spans_.begin(), spans_.end(), [&](const Span& o) {
                    return o.kind == "para" && o.start == s.start;
                });
            if (!again) {
                // A paragraph is a point with equal start and end; -1 marks any other span as
                // still open.
                s.end = s.kind == "para" ? s.start : -1;
                spans_.push_back(s);
            }
        }
        pending_.clear();
        if (!any_text_) {
            any_text_ = true;
            // The first character settles which headings stand before the verse; titles captured
            // from now on go to after_.
            headings_ = std::move(before_);
            before_.clear();
        }
    }

    void pilcrow() override {
        if (!foreign()) {
            paragraph();
        }
    }

    void erased(std::size_t at) override {
        // The converter took out one blank at this offset, so later offsets move back by one. With
        // "dijo le" joined at 4, a span from 5 to 7 becomes 4 to 6. An open end of -1 is left
        // alone.
        const auto shift = [at](long& p) {
            if (p > static_cast<long>(at)) {
                --p;
            }
        };
        for (Span& s : spans_) {
            shift(s.start);
            shift(s.end);
        }
        for (Note& n : notes_) {
            shift(n.offset);
        }
    }

    Parts finish(std::string text) {
        Parts parts;
        if (!any_text_) {
            carry_.headings = std::move(before_);
            carry_.headings.insert(carry_.headings.end(), after_.begin(), after_.end());
            carry_.starts = std::move(pending_);
            parts.text = std::move(text);
            return parts;
        }
        // What follows the text: a letter's closing note at the book's end, anything else
        // for the verse after it.
        for (Heading& h : after_) {
            // Decided only now, because the book's close comes after the heading it affects.
            if (book_closed_ && h.kind == "division") {
                h.kind = "end";
                parts.headings.push_back(h);
            } else {
                carry_.headings.push_back(h);
            }
        }
        carry_.starts = std::move(pending_);
        parts.headings.insert(parts.headings.begin(), headings_.begin(), headings_.end());
        // Byte offsets to code points, in one pass over the text: at byte i, the characters
        // that start before it.
        std::vector<long> points(text.size() + 1, 0);
        long count = 0;
        for (std::size_t i = 0; i <= text.size(); ++i) {
            points[i] = count;
            if (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
                ++count;
            }
        }
        const auto at = [&](long byte) {
            return points[static_cast<std::size_t>(std::clamp<long>(byte, 0, text.size()))];
        };
        for (Note n : notes_) {
            n.offset = at(n.offset);
            parts.notes.push_back(n);
        }
        for (Span s : spans_) {
            // A span still open runs to the end of the verse. This must come before the
            // conversion, which would clamp -1 to 0.
            if (s.end < 0) {
                s.end = static_cast<long>(text.size());
            }
            s.start = at(s.start);
            s.end = at(s.end);
            if (s.kind != "para" && s.start >= s.end) {
                continue;
            }
            parts.spans.push_back(s);
        }
        // Moved last, because the conversions above still read the size of text.
        parts.text = std::move(text);
        return parts;
    }

private:
    struct Capture {
        std::string name;
        std::string type;
        std::size_t from;
        int depth;
        std::size_t written;
    };

    // Without an open book division book_ is empty and the content counts as the wanted book's.
    bool foreign() const { return !book_.empty() && book_ != want_book_; }

    void open(const char* kind, int level) { pending_.push_back({kind, 0, -1, level}); }

    // Closes the innermost open span of kind: one still waiting for its first character
    // had no text and goes; a line or quotation opened in an earlier verse has nothing to
    // close here.
    void close(const char* kind, std::size_t written) {
        // Pending spans are searched first because they were opened after everything in spans_,
        // which makes them the innermost.
        for (std::size_t k = pending_.size(); k-- > 0;) {
            if (pending_[k].kind == kind) {
                pending_.erase(pending_.begin() + static_cast<long>(k));
                return;
            }
        }
        for (std::size_t k = spans_.size(); k-- > 0;) {
            if (spans_[k].kind == kind && spans_[k].end < 0) {
                spans_[k].end = static_cast<long>(written);
                return;
            }
        }
    }

    void paragraph() {
        // Several marks before the same character, or one carried over from an earlier entry, make
        // a single start.
        if (std::none_of(pending_.begin(), pending_.end(),
                         [](const Span& s) { return s.kind == "para"; })) {
            pending_.push_back({"para", 0, 0, 0});
        }
    }

    void finish_capture(const std::string& inner) {
        // Copied before the reset, which destroys the captured value and lets the next tags be
        // read normally again.
        const Capture c = *capture_;
        capture_.reset();
        if (c.name == "note") {
            const std::string text = plain_note(inner);
            if (!text.empty()) {
                // The offset is the text length when the note opened, so it falls straight after
                // the word before it, ahead of any blank.
                notes_.push_back({static_cast<long>(c.written), c.type == "crossReference", text});
            }
            return;
        }
        // Converted without an observer, so tags inside the heading do not come back to this
        // Reader.
        const std::string text = osis_text::verse_text(inner);
        if (text.empty() || c.type == "x-introduction" || c.type == "sub") {
            return;
        }
        // The order decides: a title of type psalm reading "ALEPH" is an acrostic, and one
        // starting with "BOOK " a division. Whatever matches nothing is a division too.
        std::string kind = c.type == "main"       ? "book"
                           : is_division(text)    ? "division"
                           : is_letter_name(text) ? "acrostic"
                           : c.type == "psalm"    ? "psalm"
                                                  : "division";
        auto& list = any_text_ ? after_ : before_;
        // A book's title set on several lines is one heading.
        if (kind == "book" && !list.empty() && list.back().kind == "book") {
            list.back().text += " " + text;
            return;
        }
        list.push_back({kind, text});
    }

    const std::string& raw_;
    const std::string want_book_;
    std::string book_;
    Carry& carry_;
    std::optional<Capture> capture_;
    std::vector<bool> quotes_;
    // Spans opened but not yet followed by a character; their offsets mean nothing until
    // character() sets them.
    std::vector<Span> pending_;
    std::vector<Span> spans_;
    std::vector<Note> notes_;
    std::vector<Heading> before_;
    std::vector<Heading> headings_;
    std::vector<Heading> after_;
    bool any_text_ = false;
    bool book_closed_ = false;
};

}  // namespace

std::string plain_note(const std::string& raw) {
    // The module's label of the verse (<reference type="annotateRef">1:1 </reference>).
    std::string kept;
    std::size_t i = 0;
    while (i < raw.size()) {
        const std::size_t open = raw.find("<reference", i);
        if (open == std::string::npos) {
            break;
        }
        const std::size_t tag_end = raw.find('>', open);
        if (tag_end == std::string::npos) {
            break;
        }
        const std::string tag = raw.substr(open, tag_end - open + 1);
        if (tag.find("annotateRef") == std::string::npos) {
            // Other references are kept with their tag, which verse_text removes later, and their
            // words stay in the note.
            kept += raw.substr(i, tag_end + 1 - i);
            i = tag_end + 1;
            continue;
        }
        kept += raw.substr(i, open - i);
        const std::size_t close = raw.find("</reference>", tag_end);
        // The 12 is the length of "</reference>". A label that is never closed takes the rest of
        // the note with it.
        i = close == std::string::npos ? raw.size() : close + 12;
    }
    kept += raw.substr(std::min(i, raw.size()));
    return osis_text::verse_text(kept);
}

Parts read_entry(const std::string& raw, const std::string& book, Carry& carry) {
    // Reader and verse_text must get the same raw string, as the tag offsets reported by one index
    // into the other's copy of it.
    Reader reader(raw, book, carry);
    std::string text = osis_text::verse_text(raw, &reader);
    return reader.finish(std::move(text));
}

}  // namespace osis_parts
