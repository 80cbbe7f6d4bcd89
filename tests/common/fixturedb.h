#pragma once

// Small edition databases in the shipped layout, built in the test itself.

#include <SQLiteCpp/SQLiteCpp.h>
#include <QDir>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "store/editionlayout.h"

namespace fixture {

// The shipped layout, from the one place that defines it.
inline const char* const EDITION_SCHEMA = edition_layout::schema().c_str();

struct BookRow {
    int conical;
    std::string osis;
    std::string long_name;
    std::string testament = "OT";
};

struct EditionRow {
    std::string id;
    std::optional<std::string> display_name;
    std::string language = "en";
};

struct VerseRow {
    std::string edition_id;
    int conical;
    int chapter;
    int verse;
    std::optional<std::string> text;
};

struct NameRow {
    std::string edition_id;
    int conical;
    std::string name;
};

// A standard book set for tests: Genesis, Exodus, Leviticus, Matthew, John.
inline std::vector<BookRow> standard_books() {
    return {{1, "Gen", "Genesis", "OT"},
            {2, "Exod", "Exodus", "OT"},
            {3, "Lev", "Leviticus", "OT"},
            {40, "Matt", "Matthew", "NT"},
            {43, "John", "John", "NT"}};
}

// Opens (creating when missing) path with the edition layout and the given rows.
inline void write_edition_db(const QString& path, const std::vector<BookRow>& books,
                             const std::vector<EditionRow>& editions,
                             const std::vector<VerseRow>& verses,
                             const std::vector<NameRow>& names = {}, bool with_schema = true) {
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    if (with_schema) {
        db.exec(EDITION_SCHEMA);
    }
    SQLite::Transaction tx(db);
    for (const auto& b : books) {
        SQLite::Statement q(db, "INSERT INTO books VALUES (?, ?, ?, ?)");
        q.bind(1, b.conical);
        q.bind(2, b.osis);
        q.bind(3, b.long_name);
        q.bind(4, b.testament);
        q.exec();
    }
    for (const auto& e : editions) {
        SQLite::Statement q(db, "INSERT INTO editions VALUES (?, ?, ?, NULL, NULL)");
        q.bind(1, e.id);
        if (e.display_name) {
            q.bind(2, *e.display_name);
        } else {
            q.bind(2);
        }
        q.bind(3, e.language);
        q.exec();
    }
    for (const auto& v : verses) {
        SQLite::Statement q(db, "INSERT INTO verses VALUES (?, ?, ?, ?, ?)");
        q.bind(1, v.edition_id);
        q.bind(2, v.conical);
        q.bind(3, v.chapter);
        q.bind(4, v.verse);
        if (v.text) {
            q.bind(5, *v.text);
        } else {
            q.bind(5);
        }
        q.exec();
    }
    for (const auto& n : names) {
        SQLite::Statement q(db, "INSERT INTO book_names VALUES (?, ?, ?)");
        q.bind(1, n.edition_id);
        q.bind(2, n.conical);
        q.bind(3, n.name);
        q.exec();
    }
    tx.commit();
}

// Verses 1..verses_per_chapter for chapters 1..chapters of one book, text "{id} b c:v".
inline std::vector<VerseRow> chapter_block(const std::string& edition_id, int conical, int chapters,
                                           int verses_per_chapter) {
    std::vector<VerseRow> rows;
    for (int c = 1; c <= chapters; ++c) {
        for (int v = 1; v <= verses_per_chapter; ++v) {
            rows.push_back({edition_id, conical, c, v,
                            edition_id + " " + std::to_string(conical) + " " + std::to_string(c) +
                                ":" + std::to_string(v)});
        }
    }
    return rows;
}

// Every row of the given tables (by default the five working tables) as sorted text lines,
// to compare a database before and after an operation.
inline QStringList snapshot(SQLite::Database& db,
                            std::initializer_list<const char*> tables = {
                                "books", "editions", "verses", "book_names", "bookmarks"}) {
    QStringList lines;
    for (const char* table : tables) {
        SQLite::Statement q(db, std::string("SELECT * FROM main.") + table);
        while (q.executeStep()) {
            QStringList cells{QString::fromLatin1(table)};
            for (int i = 0; i < q.getColumnCount(); ++i) {
                const auto col = q.getColumn(i);
                cells << (col.isNull() ? QStringLiteral("<null>")
                                       : QString::fromStdString(col.getString()));
            }
            lines << cells.join(QLatin1Char('|'));
        }
    }
    lines.sort();
    return lines;
}

}  // namespace fixture
