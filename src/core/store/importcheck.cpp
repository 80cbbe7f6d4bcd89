// The checks an edition file from outside passes before the import copies anything from it.
#include "store/importcheck.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <QCoreApplication>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "store/editioncopy.h"
#include "store/editionlayout.h"

namespace {

// The one number an aggregate query gives; 0 for none.
long long single_number(SQLite::Database& db, const std::string& sql) {
    SQLite::Statement query(db, sql);
    if (!query.executeStep() || query.getColumn(0).isNull()) {
        return 0;
    }
    return query.getColumn(0).getInt64();
}

std::string with_thousands(long long number) {
    const std::string digits = std::to_string(number);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return grouped;
}

// A refusal in the reader's language; the argument fills its %1.
std::string message(const char* text, const std::string& argument = {}) {
    QString translated = QCoreApplication::translate("Import", text);
    if (!argument.empty()) {
        translated = translated.arg(QString::fromStdString(argument));
    }
    return translated.toStdString();
}

// A refusal with several values, filled in one pass so that a value holding "%1" stays as
// it is.
std::string message(const char* text, const QString& a, const QString& b, const QString& c = {}) {
    const QString translated = QCoreApplication::translate("Import", text);
    return (c.isNull() ? translated.arg(a, b) : translated.arg(a, b, c)).toStdString();
}

// Views run their own SQL during the copy (without end when one recurses), and a virtual
// table runs its module's code: every table of the layout must be a plain table. The
// engine says what each name is; names resolve without regard to letter case, so "BOOKS"
// would stand for books.
void check_table_kinds(SQLite::Database& db, const std::string& alias) {
    // The apparatus is read only from plain tables; any other kind is passed over (see
    // editioncopy.cpp).
    const edition_layout::Layout text = edition_layout::text_only();
    std::string places;
    for (std::size_t i = 0; i < text.size(); ++i) {
        places += i == 0 ? "?" : ", ?";
    }
    SQLite::Statement query(db,
                            "SELECT name FROM pragma_table_list WHERE schema = ? AND"
                            " name COLLATE NOCASE IN (" +
                                places + ") AND type <> 'table'");
    int place = 0;
    query.bind(++place, alias);
    for (const edition_layout::Table& table : text) {
        query.bind(++place, table.name);
    }
    if (query.executeStep()) {
        throw std::runtime_error(
            message(QT_TRANSLATE_NOOP("Import", "The file's %1 is not a table."),
                    query.getColumn(0).getString()));
    }
}

// What the pass over the verses measured: per chapter its verse count, longest text and
// bytes, per book its chapters (counted, or its highest number if higher).
struct VerseSizes {
    long long longest = 0, most_verses = 0, chapters = 0, largest = 0;

    // Takes the next verse in key order from row.
    void take(sqlite3_stmt* row, int edition_at, int book_at, int chapter_at, int text_at) {
        const auto* edition = static_cast<const char*>(sqlite3_column_blob(row, edition_at));
        const std::string_view edition_key(
            edition ? edition : "",
            static_cast<std::size_t>(sqlite3_column_bytes(row, edition_at)));
        const int edition_type = sqlite3_column_type(row, edition_at);
        const long long book_key = sqlite3_column_int64(row, book_at);
        const long long chapter_key = sqlite3_column_int64(row, chapter_at);
        const long long bytes = sqlite3_column_bytes(row, text_at);
        const bool same_book = _started && edition_key == _edition && book_key == _book &&
                               edition_type == _edition_type;
        if (!same_book || chapter_key != _chapter) {
            _chapter = chapter_key;
            _verses = 0;
            _bytes = 0;
            _book_chapters = same_book ? _book_chapters + 1 : 1;
            _highest_chapter = same_book ? std::max(_highest_chapter, chapter_key) : chapter_key;
        }
        if (!same_book) {
            _edition = edition_key;
            _edition_type = edition_type;
            _book = book_key;
            _started = true;
        }
        ++_verses;
        _bytes += bytes;
        longest = std::max(longest, bytes);
        most_verses = std::max(most_verses, _verses);
        largest = std::max(largest, _bytes);
        chapters = std::max(chapters, std::max(_book_chapters, _highest_chapter));
    }

private:
    bool _started = false;
    std::string _edition;
    int _edition_type = SQLITE_NULL;
    long long _book = 0, _chapter = 0, _verses = 0, _bytes = 0, _book_chapters = 0,
              _highest_chapter = 0;
};

// Every value of the layout's tables is of its column's kind: a whole number from 1 to
// MAX_NUMBER in a number column, a text without NUL characters or paragraph separators (the
// shown chapter would break the verse there) in a text column, and present where the
// column must hold one (a key column too: a missing book number would become a new one in
// the working database). The engine gives each value's kind as stored, so a text or a blob
// in a number column is seen as what it is, and a text's bytes are searched whole, past a
// NUL that cuts it short for some of SQLite's functions. One pass over each table's rows
// in C++: the same rules as SQL expressions cost several times the copy itself. Of the
// rules some row breaks, the first in column order is reported.
// The apparatus tables are left out: the copy passes over their rows that fail its filter.
// The pass over the verses, in key order, also measures them (VerseSizes).
VerseSizes check_values(SQLite::Database& db, const std::string& alias) {
    VerseSizes sizes;
    enum class Check { Missing, WholeNumber, Text, Nul, Separator };
    struct Rule {
        int column;
        std::string name;
        Check check;
        const char* text;
    };
    for (const edition_layout::Table& table : edition_layout::text_only()) {
        if (!source_has_table(db, alias, table.name)) {
            continue;
        }
        std::vector<Rule> rules;
        std::string list;
        SQLite::Statement columns(db,
                                  "SELECT name, upper(type) AS type,"
                                  " \"notnull\" OR pk > 0 AS required FROM "
                                  "pragma_table_info(?, 'main') ORDER BY cid");
        columns.bind(1, table.name);
        int column = 0;
        while (columns.executeStep()) {
            const std::string name = columns.getColumn("name").getString();
            const std::string type = columns.getColumn("type").getString();
            if (columns.getColumn("required").getInt() != 0) {
                rules.push_back(
                    {column, name, Check::Missing,
                     QT_TRANSLATE_NOOP("Import", "The file's %1 table has a row with no %2.")});
            }
            if (type == "INTEGER") {
                rules.push_back({column, name, Check::WholeNumber,
                                 QT_TRANSLATE_NOOP("Import",
                                                   "The file's %1 table has a value in %2 that is "
                                                   "not a whole number from 1 to %3.")});
            } else if (type == "TEXT") {
                rules.push_back({column, name, Check::Text,
                                 QT_TRANSLATE_NOOP("Import",
                                                   "The file's %1 table has a value in %2 that "
                                                   "is not a text.")});
                rules.push_back({column, name, Check::Nul,
                                 QT_TRANSLATE_NOOP("Import",
                                                   "The file's %1 table has a text in %2 that "
                                                   "holds a NUL character.")});
                rules.push_back({column, name, Check::Separator,
                                 QT_TRANSLATE_NOOP("Import",
                                                   "The file's %1 table has a text in %2 that "
                                                   "holds a paragraph separator.")});
            }
            list += (column == 0 ? "\"" : ", \"") + name + "\"";
            ++column;
        }
        if (rules.empty()) {
            continue;
        }
        std::vector<bool> broken(rules.size(), false);
        const bool verses = std::string(table.name) == "verses";
        const auto index_of = [&rules](const char* name) {
            for (const Rule& rule : rules) {
                if (rule.name == name) {
                    return rule.column;
                }
            }
            throw std::logic_error(std::string("no column ") + name);
        };
        const int edition_at = verses ? index_of("edition_id") : 0;
        const int book_at = verses ? index_of("conical") : 0;
        const int chapter_at = verses ? index_of("chapter") : 0;
        const int text_at = verses ? index_of("verse_text") : 0;
        // The verses in key order, which their primary key gives without a sort. The
        // engine's own calls: the wrapper's cost a multiple of the checks themselves.
        const std::string sql = "SELECT " + list + " FROM " + alias + "." + table.name +
                                (verses ? " ORDER BY edition_id, conical, chapter, verse" : "");
        sqlite3_stmt* prepared = nullptr;
        if (const int rc = sqlite3_prepare_v2(db.getHandle(), sql.c_str(), -1, &prepared, nullptr);
            rc != SQLITE_OK) {
            throw SQLite::Exception(db.getHandle(), rc);
        }
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> row(prepared, sqlite3_finalize);
        static constexpr char separator[] = "\xE2\x80\xA9";
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(row.get())) == SQLITE_ROW) {
            // Rules come column by column: each column's kind and text are asked once.
            int at = -1;
            int kind = SQLITE_NULL;
            std::string_view text;
            for (std::size_t i = 0; i < rules.size(); ++i) {
                const Rule& rule = rules[i];
                if (rule.column != at) {
                    at = rule.column;
                    kind = sqlite3_column_type(row.get(), at);
                    text = {};
                    if (kind == SQLITE_TEXT) {
                        // The text's pointer first: its length is known only after it.
                        const auto* start =
                            reinterpret_cast<const char*>(sqlite3_column_text(row.get(), at));
                        text = std::string_view(
                            start, static_cast<std::size_t>(sqlite3_column_bytes(row.get(), at)));
                    }
                }
                bool fails = false;
                switch (rule.check) {
                    case Check::Missing:
                        fails = kind == SQLITE_NULL;
                        break;
                    case Check::WholeNumber:
                        if (kind != SQLITE_NULL) {
                            const sqlite3_int64 value = sqlite3_column_int64(row.get(), at);
                            fails = kind != SQLITE_INTEGER || value < 1 || value > MAX_NUMBER;
                        }
                        break;
                    case Check::Text:
                        fails = kind != SQLITE_NULL && kind != SQLITE_TEXT;
                        break;
                    case Check::Nul:
                        fails = text.find('\0') != std::string_view::npos;
                        break;
                    case Check::Separator:
                        fails = text.find(separator) != std::string_view::npos;
                        break;
                }
                if (fails) {
                    broken[i] = true;
                }
            }
            if (verses) {
                sizes.take(row.get(), edition_at, book_at, chapter_at, text_at);
            }
        }
        if (rc != SQLITE_DONE) {
            throw SQLite::Exception(db.getHandle(), rc);
        }
        for (std::size_t i = 0; i < rules.size(); ++i) {
            if (broken[i]) {
                const QString range = rules[i].check == Check::WholeNumber
                                          ? QString::fromStdString(with_thousands(MAX_NUMBER))
                                          : QString();
                throw std::runtime_error(message(rules[i].text, QString::fromLatin1(table.name),
                                                 QString::fromStdString(rules[i].name), range));
            }
        }
    }
    return sizes;
}

}  // namespace

std::string read_only_uri(const std::string& path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == '/' || byte == '-' ||
                           byte == '.' || byte == '_' || byte == '~';
        if (plain) {
            uri += c;
        } else {
            uri += '%';
            uri += hex[byte >> 4];
            uri += hex[byte & 0xF];
        }
    }
    return uri + "?mode=ro&immutable=1";
}

void check_import_source(SQLite::Database& db, const std::string& alias) {
    // Also refuses an alias that is not a plain name, before any is spliced into SQL below.
    check_source_columns(db, alias);
    check_table_kinds(db, alias);
    // Such an edition could never be removed again.
    if (single_number(db, "SELECT COUNT(*) FROM " + alias +
                              ".editions WHERE typeof(edition_id) <> 'text'"
                              " OR edition_id = ''") > 0) {
        throw std::runtime_error(message(
            QT_TRANSLATE_NOOP("Import", "The file has an edition whose id is not a text.")));
    }

    const VerseSizes sizes = check_values(db, alias);

    const std::string too_long_name =
        message(QT_TRANSLATE_NOOP("Import", "The file has a name longer than %1 KiB."),
                std::to_string(MAX_NAME_BYTES / 1024));
    const std::string bytes = " > " + std::to_string(MAX_NAME_BYTES);
    if (single_number(db, "SELECT EXISTS (SELECT 1 FROM " + alias +
                              ".editions WHERE length(CAST(edition_id AS BLOB))" + bytes +
                              " OR length(CAST(display_name AS BLOB))" + bytes + ")") != 0 ||
        single_number(db, "SELECT EXISTS (SELECT 1 FROM " + alias +
                              ".books WHERE length(CAST(osis AS BLOB))" + bytes +
                              " OR length(CAST(long_name AS BLOB))" + bytes + ")") != 0) {
        throw std::runtime_error(too_long_name);
    }
    if (source_has_table(db, alias, "book_names") &&
        single_number(db, "SELECT EXISTS (SELECT 1 FROM " + alias +
                              ".book_names WHERE length(CAST(name AS BLOB))" + bytes + ")") != 0) {
        throw std::runtime_error(too_long_name);
    }

    if (sizes.longest > MAX_VERSE_TEXT_BYTES) {
        throw std::runtime_error(
            message(QT_TRANSLATE_NOOP("Import", "The file has a verse text longer than %1 KiB."),
                    std::to_string(MAX_VERSE_TEXT_BYTES / 1024)));
    }
    if (sizes.chapters > MAX_CHAPTERS_PER_BOOK) {
        throw std::runtime_error(
            message(QT_TRANSLATE_NOOP("Import", "The file has a book with more than %1 chapters."),
                    with_thousands(MAX_CHAPTERS_PER_BOOK)));
    }
    if (sizes.most_verses > MAX_VERSES_PER_CHAPTER) {
        throw std::runtime_error(
            message(QT_TRANSLATE_NOOP("Import", "The file has a chapter with more than %1 verses."),
                    with_thousands(MAX_VERSES_PER_CHAPTER)));
    }
    if (sizes.largest > MAX_CHAPTER_BYTES) {
        throw std::runtime_error(
            message(QT_TRANSLATE_NOOP("Import", "The file has a chapter longer than %1 KiB."),
                    std::to_string(MAX_CHAPTER_BYTES / 1024)));
    }
}
