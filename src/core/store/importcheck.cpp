// The checks an edition file from outside passes before the import copies anything from it.
#include "store/importcheck.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <QCoreApplication>

#include <stdexcept>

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
    std::string digits = std::to_string(number);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), ",");
    }
    return digits;
}

// A refusal in the reader's language; the argument fills its %1.
std::string message(const char* text, const std::string& argument = {}) {
    QString translated = QCoreApplication::translate("Import", text);
    if (!argument.empty()) {
        translated = translated.arg(QString::fromStdString(argument));
    }
    return translated.toStdString();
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
    // Names resolve without regard to letter case, so "BOOKS" would stand for books. A view
    // runs its own SQL during the copy, without end when it recurses.
    {
        std::string places;
        for (std::size_t i = 0; i < edition_layout::tables().size(); ++i) {
            places += i == 0 ? "?" : ", ?";
        }
        SQLite::Statement query(db, "SELECT name FROM " + alias +
                                        ".sqlite_master WHERE name COLLATE NOCASE IN (" + places +
                                        ") AND (type <> 'table' OR sql LIKE 'CREATE VIRTUAL%')");
        int place = 0;
        for (const edition_layout::Table& table : edition_layout::tables()) {
            query.bind(++place, table.name);
        }
        if (query.executeStep()) {
            throw std::runtime_error(
                message(QT_TRANSLATE_NOOP("Import", "The file's %1 is not a table."),
                        query.getColumn(0).getString()));
        }
    }
    // Such an edition could never be removed again.
    if (single_number(db, "SELECT COUNT(*) FROM " + alias +
                              ".editions WHERE typeof(edition_id) <> 'text'"
                              " OR edition_id = ''") > 0) {
        throw std::runtime_error(message(
            QT_TRANSLATE_NOOP("Import", "The file has an edition whose id is not a text.")));
    }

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
                            "SELECT MAX(longest), MAX(most_verses), MAX(chapters) FROM ("
                            " SELECT MAX(longest) AS longest, MAX(verse_count) AS most_verses,"
                            " MAX(COUNT(*), MAX(chapter)) AS chapters FROM ("
                            "  SELECT edition_id, conical, chapter, COUNT(*) AS verse_count,"
                            "  MAX(length(CAST(verse_text AS BLOB))) AS longest FROM " +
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
}
