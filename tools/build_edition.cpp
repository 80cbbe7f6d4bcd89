// viravedad-build-edition: turns one installed SWORD Bible module into an edition
// database in the reader's layout (docs/edition-format.md).
//
//   viravedad-build-edition [--id ID] [--name NAME] [--lang TAG] [--verbose] MODULE OUTPUT.db
//
// The database is written beside OUTPUT under a temporary name and renamed into place
// when complete, so a failed run never leaves a half-written edition behind. Building
// twice from the same module gives the same rows.

#include <swmgr.h>
#include <swmodule.h>
#include <versekey.h>
#include <versificationmgr.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "apparatus.h"
#include "booktable.h"
#include "files/atomicfile.h"
#include "langtag.h"
#include "osisparts.h"
#include "osistext.h"
#include "store/editionlayout.h"

namespace fs = std::filesystem;

namespace {

using lang_tag::bcp47;
using lang_tag::valid_language_tag;

const char* const PROGRAM = "viravedad-build-edition";

// Help that was asked for goes to standard output and usage after a bad command line to standard
// error, so the caller passes the stream.
void usage(std::ostream& out) {
    out << "Usage: " << PROGRAM << " [options] MODULE OUTPUT.db\n"
        << "Converts the installed SWORD Bible module MODULE into an edition database.\n"
        << "Options:\n"
        << "  --id ID       edition id (default: the module's Abbreviation, else its name)\n"
        << "  --name NAME   display name (default: the module's Description)\n"
        << "  --lang TAG    BCP 47 language tag (default: the module's Lang)\n"
        << "  --verbose     list the verses that the module leaves without text\n"
        << "SWORD finds its modules as usual (SWORD_PATH, ~/.sword, /usr/share/sword).\n";
}

// An empty string means the option was not given: build and run test these fields with empty() and
// then fall back to the module's configuration. Passing --name "" therefore has the same effect as
// leaving it out.
struct Options {
    std::string module;
    fs::path output;
    std::string id;
    std::string name;
    std::string lang;
    bool verbose = false;
};

// SWORD returns null for a key the configuration lacks. Turning that into an empty string lets
// callers treat a missing entry and a blank one alike, with a single empty() test.
std::string config(const sword::SWModule& mod, const char* key) {
    const char* value = mod.getConfigEntry(key);
    return value ? std::string(value) : std::string();
}

// The module's licence and source, as its configuration states them. Shown nowhere yet,
// but kept with the text so that the edition carries its own terms.
std::string rights_of(const sword::SWModule& mod) {
    std::string rights;
    // Adds one "label: value" line and skips empty values, so an entry the module lacks leaves no
    // bare label. The newline goes in front of every line but the first, so the result neither
    // starts nor ends with one.
    auto line = [&](const char* label, const std::string& value) {
        if (!value.empty()) {
            rights += (rights.empty() ? "" : "\n") + std::string(label) + ": " + value;
        }
    };
    line("Licence", config(mod, "DistributionLicense"));
    line("Copyright", config(mod, "Copyright"));
    line("Copyright holder", config(mod, "CopyrightHolder"));
    line("Copyright notes", config(mod, "CopyrightNotes"));
    std::string about = config(mod, "About");
    // Configuration texts use RTF-style paragraph marks.
    for (std::size_t p; (p = about.find("\\par")) != std::string::npos;) {
        // "\pard" begins with "\par", so the search finds both. The longer mark is tested here
        // because cutting only four characters from it would leave a stray "d" in the text. Each
        // pass puts a space in place of a mark, so the text shrinks and the loop ends.
        std::size_t len = about.compare(p, 5, "\\pard") == 0 ? 5 : 4;
        about.replace(p, len, " ");
    }
    line("About", osis_text::verse_text(about));
    // This value starts with fixed words and is never empty, so the rights text holds at least the
    // Source line even when the module states no terms.
    std::string source = "SWORD module " + std::string(mod.getName());
    if (!config(mod, "Version").empty()) {
        source += ", version " + config(mod, "Version");
    }
    if (!config(mod, "SwordVersionDate").empty()) {
        source += " of " + config(mod, "SwordVersionDate");
    }
    line("Source", source);
    return rights;
}

// Books and chapters count only those that gave at least one verse row, and verses counts the
// rows. The positions skipped for lack of text, linked ones included, are listed in empty_verses
// instead.
struct Totals {
    int books = 0;
    int chapters = 0;
    long verses = 0;
    std::vector<std::string> empty_verses;
    apparatus::Counts apparatus;
};

// Fills an empty database from the module in two passes over the books: the first gathers their
// titles, the second writes verses, apparatus and book rows. Everything after the schema and
// version number belongs to one transaction, and each refusal is an exception thrown before the
// commit, which run must let end the build.
Totals build(sword::SWModule& mod, const Options& opt, SQLite::Database& db,
             const std::string& edition_id) {
    const std::string lang_config = opt.lang.empty() ? config(mod, "Lang") : opt.lang;
    if (lang_config.empty()) {
        throw std::runtime_error(std::string("module ") + mod.getName() +
                                 " names no language (Lang); give one with --lang");
    }
    const std::string tag = bcp47(lang_config);
    if (!valid_language_tag(tag)) {
        throw std::runtime_error("not a language tag: " + lang_config);
    }
    // For "pt-BR" this gives "pt". For "en" there is no dash, find returns npos and substr keeps
    // the whole tag.
    const std::string subtag = tag.substr(0, tag.find('-'));
    const std::string display_name =
        opt.name.empty() ? std::string(mod.getDescription() ? mod.getDescription() : "") : opt.name;

    db.exec(edition_layout::schema());
    // Files with the apparatus tables, spans one row a verse, are of format version 3
    // (docs/edition-format.md).
    db.exec("PRAGMA user_version = 3");
    SQLite::Transaction tx(db);

    // The inserts here and below name no columns, so the number and order of the bound values must
    // match the tables that edition_layout::schema() creates. A column added there needs a change
    // here as well.
    SQLite::Statement ins_edition(db, "INSERT INTO editions VALUES (?, ?, ?, ?, ?)");
    ins_edition.bind(1, edition_id);
    if (display_name.empty()) {
        // Binding an index without a value stores NULL, so a missing name stays distinct from an
        // empty one; the catalogue tool writes it out as a JSON null.
        ins_edition.bind(2);
    } else {
        ins_edition.bind(2, display_name);
    }
    ins_edition.bind(3, subtag);
    ins_edition.bind(4, tag);
    ins_edition.bind(5, rights_of(mod));
    ins_edition.exec();

    SQLite::Statement ins_book(db, "INSERT INTO books VALUES (?, ?, ?, ?)");
    SQLite::Statement ins_name(db, "INSERT INTO book_names VALUES (?, ?, ?)");
    SQLite::Statement ins_verse(db, "INSERT INTO verses VALUES (?, ?, ?, ?, ?)");

    // createKey hands over ownership, so key_holder frees the key and key is only a typed view of
    // it. The cast gives null for modules that are not addressed by verse, such as dictionaries.
    std::unique_ptr<sword::SWKey> key_holder(mod.createKey());
    auto* key = dynamic_cast<sword::VerseKey*>(key_holder.get());
    if (!key) {
        throw std::runtime_error(std::string("module ") + mod.getName() +
                                 " has no verse keys; only Bible text modules can be converted");
    }
    // Intros make chapter 0 and verse 0 valid positions, which the introduction entries read below
    // need. With normalising off, the key stays at the position it is given and does not roll over
    // into a neighbouring chapter or book.
    key->setIntros(true);
    key->setAutoNormalize(false);
    const auto* sys = sword::VersificationMgr::getSystemVersificationMgr()->getVersificationSystem(
        key->getVersificationSystem());
    if (!sys) {
        throw std::runtime_error(std::string("unknown versification ") +
                                 key->getVersificationSystem());
    }
    // b counts from 0 through both testaments, while a key counts books from 1 within its
    // testament. With 39 Old Testament books, b = 38 becomes testament 1, book 39, and b = 39
    // becomes testament 2, book 39 - 39 + 1 = 1.
    const int ot_books = sys->getBMAX()[0];
    const auto place_book = [&](int b) {
        key->setTestament(b < ot_books ? 1 : 2);
        key->setBook(static_cast<char>(b < ot_books ? b + 1 : b - ot_books + 1));
    };

    // The books' own names first: cross-references anywhere may name any book.
    apparatus::BookNames names;
    for (const auto& info : book_table::BOOKS) {
        apparatus::add_name(names, std::string(info.long_name), info.conical);
        apparatus::add_name(names, std::string(info.osis), info.conical);
    }
    // Indexed by b like the versification's books, so the second pass can pick up the title again.
    // A book missing from the table keeps an empty title here, and the second pass reports it.
    std::vector<std::string> titles(static_cast<std::size_t>(sys->getBookCount()));
    for (int b = 0; b < sys->getBookCount(); ++b) {
        const auto* info = book_table::find_osis(sys->getBook(b)->getOSISName());
        if (info) {
            place_book(b);
            // Positions are set from the outside in, testament, book, chapter, then verse, because
            // setting a coarser part resets the finer ones. The module works on its own copy of
            // the key, so setKey must follow each move.
            key->setChapter(0);
            key->setVerse(0);
            mod.setKey(key);
            titles[b] = osis_text::book_title(mod.getRawEntry(), std::string(info->osis));
            apparatus::add_name(names, titles[b], info->conical);
        }
    }
    // The writer's statements run on this same connection inside tx, so apparatus rows are
    // committed together with the verses they belong to.
    apparatus::Writer writer(db, edition_id);

    Totals totals;
    std::set<int> seen_books;
    for (int b = 0; b < sys->getBookCount(); ++b) {
        const auto* book = sys->getBook(b);
        const auto* info = book_table::find_osis(book->getOSISName());
        if (!info) {
            // Thrown before any entry is read, so a book unknown to the table stops the build even
            // if the module has no text for it.
            throw std::runtime_error(std::string("book ") + book->getOSISName() +
                                     " is missing from the book table");
        }
        place_book(b);
        // The introduction and chapter entries hold headings and starts for the verse after.
        osis_parts::Carry carry;
        key->setChapter(0);
        key->setVerse(0);
        mod.setKey(key);
        // The returned parts are dropped: an introduction has no verse row of its own, and only
        // what it leaves in carry matters. Since carry is made anew for each book, nothing passes
        // from the end of one book into the next.
        osis_parts::read_entry(mod.getRawEntry(), std::string(info->osis), carry);

        // Empty at the start of each book, so a book's first verse never counts as linked. It
        // lives across chapters, so a chapter's first verse is compared with the last one of the
        // chapter before.
        std::unique_ptr<sword::SWKey> previous;
        long book_verses = 0;
        for (int c = 1; c <= book->getChapterMax(); ++c) {
            long chapter_verses = 0;
            key->setChapter(c);
            key->setVerse(0);
            mod.setKey(key);
            osis_parts::read_entry(mod.getRawEntry(), std::string(info->osis), carry);
            for (int v = 1; v <= book->getVerseMax(c); ++v) {
                key->setChapter(c);
                key->setVerse(v);
                mod.setKey(key);
                // A verse linked to the one before shares its entry; the text is written
                // once, at the first verse.
                const bool linked = previous && mod.isLinked(previous.get(), key);
                // A clone is needed because key itself moves on. It is taken before the empty-text
                // skip below, so in a run of linked verses each is compared with its direct
                // neighbour and not with the last verse written.
                previous.reset(key->clone());
                const osis_parts::Parts parts =
                    linked
                        ? osis_parts::Parts()
                        : osis_parts::read_entry(mod.getRawEntry(), std::string(info->osis), carry);
                const std::string& text = parts.text;
                if (text.empty()) {
                    // Gives entries such as "Matt 17:21", or "Matt 17:21 (linked)" when the text
                    // stands at an earlier verse. Such a position gets no verse row and adds
                    // nothing to the chapter's count.
                    totals.empty_verses.push_back(std::string(info->osis) + " " +
                                                  std::to_string(c) + ":" + std::to_string(v) +
                                                  (linked ? " (linked)" : ""));
                    continue;
                }
                ins_verse.bind(1, edition_id);
                ins_verse.bind(2, info->conical);
                ins_verse.bind(3, c);
                ins_verse.bind(4, v);
                ins_verse.bind(5, text);
                ins_verse.exec();
                // A statement that has run must be reset before new values can be bound to it for
                // the next row.
                ins_verse.reset();
                writer.write(info->conical, c, v, parts, names);
                ++chapter_verses;
            }
            if (chapter_verses > 0) {
                ++totals.chapters;
                book_verses += chapter_verses;
            }
        }
        if (book_verses == 0) {
            // A book without text gets no row in books or book_names, so a New Testament module
            // does not list Genesis. Its names were still added above, so references to it can be
            // recognised.
            continue;
        }
        if (!seen_books.insert(info->conical).second) {
            throw std::runtime_error("book " + std::string(info->osis) + " appears twice");
        }
        ++totals.books;
        totals.verses += book_verses;
        ins_book.bind(1, info->conical);
        ins_book.bind(2, std::string(info->osis));
        ins_book.bind(3, std::string(info->long_name));
        ins_book.bind(4, std::string(info->testament));
        ins_book.exec();
        ins_book.reset();

        const std::string& title = titles[b];
        // Without a title in the module no name row is written, and the long_name stored in books
        // is what remains to show.
        if (!title.empty()) {
            ins_name.bind(1, edition_id);
            ins_name.bind(2, info->conical);
            ins_name.bind(3, title);
            ins_name.exec();
            ins_name.reset();
        }
    }
    if (totals.verses == 0) {
        throw std::runtime_error(std::string("module ") + mod.getName() + " holds no verse text");
    }
    tx.commit();
    totals.apparatus = writer.counts();
    return totals;
}

// Bad arguments leave as std::invalid_argument and other failures as other exceptions; main turns
// the two into different exit codes, so the type thrown here matters.
int run(int argc, char** argv) {
    Options opt;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i forward so that the main loop does not read the value again as an argument of
        // its own. The next argument is taken as it stands, even if it begins with a dash.
        auto value = [&](const char* what) {
            if (i + 1 >= argc) {
                throw std::invalid_argument(a + " needs " + what);
            }
            return std::string(argv[++i]);
        };
        if (a == "-h" || a == "--help") {
            usage(std::cout);
            return 0;
        } else if (a == "--id") {
            opt.id = value("an edition id");
        } else if (a == "--name") {
            opt.name = value("a display name");
        } else if (a == "--lang") {
            opt.lang = value("a language tag");
        } else if (a == "--verbose") {
            opt.verbose = true;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" does not reach this branch and counts as a positional argument.
            throw std::invalid_argument("unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) {
        throw std::invalid_argument("expected MODULE and OUTPUT.db");
    }
    opt.module = positional[0];
    opt.output = positional[1];

    // The manager owns its modules, so mod stays valid only while mgr lives, and mgr has to
    // outlast the build and the summary that prints the module's name.
    sword::SWMgr mgr;
    sword::SWModule* mod = mgr.getModule(opt.module.c_str());
    if (!mod) {
        std::string installed;
        for (const auto& entry : mgr.getModules()) {
            if (std::string(entry.second->getType()) == "Biblical Texts") {
                installed += (installed.empty() ? "" : ", ") + std::string(entry.first.c_str());
            }
        }
        throw std::runtime_error("no SWORD module named \"" + opt.module +
                                 "\" is installed (Bible modules found: " +
                                 (installed.empty() ? "none" : installed) + ")");
    }
    // Commentaries have verse keys too, so the key check in build would let them through; the
    // module type is what rules them out.
    if (std::string(mod->getType()) != "Biblical Texts") {
        throw std::runtime_error("module " + opt.module + " is not a Bible text (" +
                                 mod->getType() + ")");
    }
    const std::string abbreviation = config(*mod, "Abbreviation");
    const std::string edition_id = !opt.id.empty()         ? opt.id
                                   : !abbreviation.empty() ? abbreviation
                                                           : mod->getName();
    // Read as unsigned so that the bytes of UTF-8 letters, 0x80 and up, do not turn negative and
    // fall below 0x20.
    for (unsigned char c : edition_id) {
        if (c < 0x20 || c == 0x7F) {
            throw std::runtime_error("the edition id must not hold control characters");
        }
    }

    if (fs::is_directory(opt.output)) {
        throw std::runtime_error(opt.output.string() + " is a folder, not a database file");
    }
    // Replaces the output only when the whole database was written: a temporary file in the
    // same folder, renamed over it at the end, removed with its journal on any failure.
    AtomicFile out(opt.output, AtomicFile::Naming::Part);
    Totals totals;
    try {
        // The database lives only inside this try block, so its file is closed before commit
        // renames it.
        SQLite::Database db(out.path().string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // The file only takes the output's name once complete, so it needs no journal and
        // no waits for the disk while it is written.
        db.exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF");
        totals = build(*mod, opt, db, edition_id);
        // SQLite refuses VACUUM inside a transaction, so it runs here, after build has committed.
        db.exec("VACUUM");
    } catch (const SQLite::Exception& ex) {
        // Only database errors are reworded to name the output; the errors build raises itself
        // pass through unchanged.
        throw std::runtime_error("cannot write " + opt.output.string() + ": " + ex.what());
    }
    if (const std::error_code ec = out.commit()) {
        throw std::runtime_error("cannot write " + opt.output.string() + ": " + ec.message());
    }

    if (opt.verbose) {
        for (const auto& v : totals.empty_verses) {
            std::cout << "no text: " << v << '\n';
        }
    }
    std::cout << "Wrote " << opt.output.string() << ": edition " << edition_id << " from "
              << mod->getName() << ", " << totals.books << " books, " << totals.chapters
              << " chapters, " << totals.verses << " verses";
    // The number of skipped positions is printed on every run that has some, while the list itself
    // needs --verbose.
    if (!totals.empty_verses.empty()) {
        std::cout << " (" << totals.empty_verses.size()
                  << " verse positions without text in the module)";
    }
    std::cout << ".\n";
    const apparatus::Counts& a = totals.apparatus;
    std::cout << "Apparatus: " << a.headings << " headings, " << a.footnotes << " footnotes, "
              << a.crossrefs_parsed << " cross-reference targets parsed, " << a.crossrefs_unparsed
              << " kept as text";
    for (const auto& [kind, count] : a.spans) {
        std::cout << ", " << count << " " << kind << " spans";
    }
    std::cout << ".\n";
    for (const auto& text : a.unparsed) {
        std::cout << "cross-reference kept as text: " << text << '\n';
    }
    return 0;
}

}  // namespace

// Exit codes are 0 for success or help, 2 for a wrong command line and 1 for any other standard
// exception. std::invalid_argument derives from std::exception, so its handler has to come first.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::invalid_argument& ex) {
        std::cerr << PROGRAM << ": " << ex.what() << '\n';
        usage(std::cerr);
        return 2;
    } catch (const std::exception& ex) {
        std::cerr << PROGRAM << ": " << ex.what() << '\n';
        return 1;
    }
}
