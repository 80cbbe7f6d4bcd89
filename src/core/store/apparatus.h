// What an edition prints beside its verses: headings, footnotes, cross-references and spans.
#pragma once

#include <QList>
#include <QString>
#include <memory>

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

// Offsets count Unicode code points of the verse's stored text: 0 before its first
// character, its length after the last.

struct Heading {
    enum class Kind { Book, Psalm, Acrostic, Division, End };
    int verse = 0;
    Kind kind = Kind::Division;
    QString text;  // plain text
};

struct Footnote {
    int verse = 0;
    int offset = 0;
    QString text;  // plain text
};

// One target of a printed cross-reference note; the targets of one note share its number.
struct CrossRef {
    int verse = 0;
    int note = 0;
    int offset = 0;
    QString text;  // the target as printed
    // 0 when the printed text names no verse this edition has.
    int target_conical = 0;
    int target_chapter = 0;
    int target_verse = 0;
    int target_last = 0;

    bool has_target() const { return target_conical > 0; }
};

struct Span {
    enum class Kind { Christ, Added, Divine, Para, Line };
    int verse = 0;
    Kind kind = Kind::Christ;
    int start = 0;
    int end = 0;
    int level = 0;  // a poetry line's indent, 0..3
};

// One chapter's apparatus, each list ordered by verse and then as stored.
struct ChapterApparatus {
    QList<Heading> headings;
    QList<Footnote> footnotes;
    QList<CrossRef> crossrefs;
    QList<Span> spans;

    bool empty() const {
        return headings.isEmpty() && footnotes.isEmpty() && crossrefs.isEmpty() && spans.isEmpty();
    }
};

// What one verse may carry at most; rows beyond are dropped, as are whole chapters' rows
// beyond CHAPTER_ROWS per table.
inline constexpr int MAX_VERSE_HEADINGS = 8;
inline constexpr int MAX_VERSE_FOOTNOTES = 40;
inline constexpr int MAX_VERSE_CROSSREFS = 60;
inline constexpr int MAX_VERSE_SPANS = 200;
inline constexpr int MAX_CHAPTER_ROWS = 20000;
inline constexpr int MAX_NOTE_LENGTH = 4000;
inline constexpr int MAX_HEADING_LENGTH = 300;

// Reads the apparatus tables of one connection. Each table is optional: a missing one, or
// one without the columns it should have, reads as empty, and rows of the wrong types or
// out of range are skipped. Which tables are there is looked up again only when the
// database's schema changes, so a file without them costs one pragma per chapter.
class ApparatusReader {
public:
    explicit ApparatusReader(SQLite::Database& db);
    ~ApparatusReader();
    ApparatusReader(const ApparatusReader&) = delete;
    ApparatusReader& operator=(const ApparatusReader&) = delete;

    ChapterApparatus chapter(const QString& edition_id, int conical, int chapter);
    // Whether any of the tables can be read; for tests.
    bool has_tables();

private:
    void _look_up_tables();

    SQLite::Database& _db;
    long long _schema_version = -1;
    std::unique_ptr<SQLite::Statement> _headings, _footnotes, _crossrefs, _spans;
};
