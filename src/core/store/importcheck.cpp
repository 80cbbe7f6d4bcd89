// The checks an edition file from outside passes before the import copies anything from it.
#include "store/importcheck.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <QCoreApplication>

#include <stdexcept>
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

// Every value of the layout's tables is of its column's kind, asked of the engine: a whole
// number from 1 to MAX_NUMBER in a number column, a text without NUL characters in a text
// column, and present where the column must hold one (a key column too: a missing book
// number would become a new one in the working database). An aggregate over mixed kinds reads
// a text or a blob as anything at all, and a NUL cuts a text short for some of SQLite's
// functions but not for others, so two searches would see two texts.
// The apparatus tables are left out: the copy passes over their rows that fail its filter.
void check_values(SQLite::Database& db, const std::string& alias) {
    for (const edition_layout::Table& table : edition_layout::text_only()) {
        if (!source_has_table(db, alias, table.name)) {
            continue;
        }
        struct Rule {
            std::string column;
            std::string failure;
            const char* text;
            bool names_range = false;
        };
        std::vector<Rule> rules;
        SQLite::Statement columns(db,
                                  "SELECT name, upper(type) AS type,"
                                  " \"notnull\" OR pk > 0 AS required FROM "
                                  "pragma_table_info(?, 'main') ORDER BY cid");
        columns.bind(1, table.name);
        while (columns.executeStep()) {
            const std::string name = columns.getColumn("name").getString();
            const std::string type = columns.getColumn("type").getString();
            const bool required = columns.getColumn("required").getInt() != 0;
            const std::string value = "\"" + name + "\"";
            if (required) {
                rules.push_back(
                    {name, value + " IS NULL",
                     QT_TRANSLATE_NOOP("Import", "The file's %1 table has a row with no %2.")});
            }
            if (type == "INTEGER") {
                rules.push_back(
                    {name,
                     "(" + value + " IS NOT NULL AND (typeof(" + value + ") <> 'integer' OR " +
                         value + " < 1 OR " + value + " > " + std::to_string(MAX_NUMBER) + "))",
                     QT_TRANSLATE_NOOP("Import",
                                       "The file's %1 table has a value in %2 that is not a "
                                       "whole number from 1 to %3."),
                     true});
            } else if (type == "TEXT") {
                rules.push_back({name,
                                 "(" + value + " IS NOT NULL AND typeof(" + value + ") <> 'text')",
                                 QT_TRANSLATE_NOOP("Import",
                                                   "The file's %1 table has a value in %2 that "
                                                   "is not a text.")});
                rules.push_back({name,
                                 "(typeof(" + value + ") = 'text' AND instr(CAST(" + value +
                                     " AS BLOB), X'00') > 0)",
                                 QT_TRANSLATE_NOOP("Import",
                                                   "The file's %1 table has a text in %2 that "
                                                   "holds a NUL character.")});
                // The shown chapter would break the verse into two paragraphs there.
                rules.push_back(
                    {name,
                     "(typeof(" + value + ") = 'text' AND instr(" + value + ", char(8233)) > 0)",
                     QT_TRANSLATE_NOOP("Import",
                                       "The file's %1 table has a text in %2 that "
                                       "holds a paragraph separator.")});
            }
        }
        // One pass over the table for all of its rules.
        std::string sql = "SELECT ";
        for (std::size_t i = 0; i < rules.size(); ++i) {
            sql += (i == 0 ? "" : ", ") + std::string("MAX(") + rules[i].failure + ")";
        }
        SQLite::Statement query(db, sql + " FROM " + alias + "." + table.name);
        query.executeStep();
        for (std::size_t i = 0; i < rules.size(); ++i) {
            if (query.getColumn(static_cast<int>(i)).getInt() != 0) {
                const QString range = rules[i].names_range
                                          ? QString::fromStdString(with_thousands(MAX_NUMBER))
                                          : QString();
                throw std::runtime_error(message(rules[i].text, QString::fromLatin1(table.name),
                                                 QString::fromStdString(rules[i].column), range));
            }
        }
    }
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

    check_values(db, alias);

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

    // One pass over the verses in key order, which the primary key index gives without a
    // sort: per chapter its verse count and longest text, then per book its chapters.
    SQLite::Statement sizes(db,
                            "SELECT MAX(longest), MAX(most_verses), MAX(chapters),"
                            " MAX(largest) FROM ("
                            " SELECT MAX(longest) AS longest, MAX(verse_count) AS most_verses,"
                            " MAX(COUNT(*), MAX(chapter)) AS chapters, MAX(bytes) AS largest"
                            " FROM ("
                            "  SELECT edition_id, conical, chapter, COUNT(*) AS verse_count,"
                            "  MAX(length(CAST(verse_text AS BLOB))) AS longest,"
                            "  SUM(length(CAST(verse_text AS BLOB))) AS bytes FROM " +
                                alias +
                                ".verses GROUP BY edition_id, conical, chapter)"
                                " GROUP BY edition_id, conical)");
    sizes.executeStep();
    if (sizes.getColumn(0).getInt64() > MAX_VERSE_TEXT_BYTES) {
        throw std::runtime_error(
            message(QT_TRANSLATE_NOOP("Import", "The file has a verse text longer than %1 KiB."),
                    std::to_string(MAX_VERSE_TEXT_BYTES / 1024)));
    }
    if (sizes.getColumn(2).getInt64() > MAX_CHAPTERS_PER_BOOK) {
        throw std::runtime_error(
            message(QT_TRANSLATE_NOOP("Import", "The file has a book with more than %1 chapters."),
                    with_thousands(MAX_CHAPTERS_PER_BOOK)));
    }
    if (sizes.getColumn(1).getInt64() > MAX_VERSES_PER_CHAPTER) {
        throw std::runtime_error(
            message(QT_TRANSLATE_NOOP("Import", "The file has a chapter with more than %1 verses."),
                    with_thousands(MAX_VERSES_PER_CHAPTER)));
    }
    if (sizes.getColumn(3).getInt64() > MAX_CHAPTER_BYTES) {
        throw std::runtime_error(
            message(QT_TRANSLATE_NOOP("Import", "The file has a chapter longer than %1 KiB."),
                    std::to_string(MAX_CHAPTER_BYTES / 1024)));
    }
}
