// Reading the optional apparatus tables of a chapter, skipping what does not fit.
#include "store/apparatus.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>
#include <QHash>
#include <algorithm>
#include <optional>

#include "store/editionlayout.h"
#include "store/sqltext.h"

using sqltext::utf8;

namespace {

// The queries name every column they need: a table of the right name but other columns
// fails to prepare and counts as absent. Each verse gives at most its share of rows, so one
// verse with far too many cannot crowd out the rest, and the chapter as a whole is bounded.
#define APPARATUS_QUERY(columns, table, share)                        \
    "SELECT " columns                                                 \
    " FROM (SELECT *, ROW_NUMBER() OVER (PARTITION BY verse ORDER BY" \
    " seq) AS row_in_verse FROM " table                               \
    " WHERE edition_id = ?1 AND conical = ?2 AND chapter = ?3)"       \
    " WHERE row_in_verse <= " share " ORDER BY verse, seq LIMIT 20000"

// The copy keeps no more of a chapter than the reader reads of it.
static_assert(MAX_CHAPTER_ROWS == edition_layout::MAX_APPARATUS_PER_CHAPTER);

constexpr const char* HEADINGS_SQL = APPARATUS_QUERY("verse, kind, heading_text", "headings", "8");
constexpr const char* FOOTNOTES_SQL =
    APPARATUS_QUERY("verse, char_offset, note_text", "footnotes", "40");
constexpr const char* CROSSREFS_SQL = APPARATUS_QUERY(
    "verse, note_seq, char_offset, target_text, target_conical, target_chapter, target_verse,"
    " target_last",
    "crossrefs", "60");
#undef APPARATUS_QUERY
// A verse's spans are one row; its text caps their number.
constexpr const char* SPANS_SQL =
    "SELECT verse, marks FROM spans WHERE edition_id = ?1 AND conical = ?2 AND chapter = ?3"
    " ORDER BY verse LIMIT 20000";

std::optional<int> int_of(const SQLite::Column& column, int low, int high) {
    if (column.getType() != SQLITE_INTEGER) {
        return std::nullopt;
    }
    const long long value = column.getInt64();
    if (value < low || value > high) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

std::optional<QString> text_of(const SQLite::Column& column, int max_length) {
    if (column.getType() != SQLITE_TEXT) {
        return std::nullopt;
    }
    QString text = sqltext::text_of(column);
    if (text.size() > max_length) {
        text.truncate(max_length);
        text += QChar(0x2026);
    }
    return text;
}

constexpr int MAX_OFFSET = 1 << 20;
constexpr int MAX_NUMBER = 1 << 24;

std::optional<Heading::Kind> heading_kind(const QString& text) {
    static const QHash<QString, Heading::Kind> kinds{
        {QStringLiteral("book"), Heading::Kind::Book},
        {QStringLiteral("psalm"), Heading::Kind::Psalm},
        {QStringLiteral("acrostic"), Heading::Kind::Acrostic},
        {QStringLiteral("division"), Heading::Kind::Division},
        {QStringLiteral("end"), Heading::Kind::End}};
    const auto found = kinds.constFind(text);
    return found == kinds.cend() ? std::nullopt : std::optional(*found);
}

// Reads a number of at most seven digits at *at, moving past it.
std::optional<int> number_at(const char*& at, const char* end) {
    int value = 0;
    int digits = 0;
    while (at != end && *at >= '0' && *at <= '9') {
        if (++digits > 7) {
            return std::nullopt;
        }
        value = value * 10 + (*at++ - '0');
    }
    return digits > 0 ? std::optional(value) : std::nullopt;
}

// One span of a verse's marks ("c12-40", "p0", "l1:31-58"); nullopt for anything else.
std::optional<Span> read_mark(const char* at, const char* end, int verse) {
    if (at == end) {
        return std::nullopt;
    }
    Span span;
    span.verse = verse;
    switch (*at++) {
        case 'c':
            span.kind = Span::Kind::Christ;
            break;
        case 'a':
            span.kind = Span::Kind::Added;
            break;
        case 'd':
            span.kind = Span::Kind::Divine;
            break;
        case 'p':
            span.kind = Span::Kind::Para;
            break;
        case 'l':
            span.kind = Span::Kind::Line;
            break;
        default:
            return std::nullopt;
    }
    if (span.kind == Span::Kind::Line) {
        const auto level = number_at(at, end);
        if (!level || at == end || *at++ != ':') {
            return std::nullopt;
        }
        span.level = std::min(*level, 3);
    }
    const auto start = number_at(at, end);
    if (!start || *start > MAX_OFFSET) {
        return std::nullopt;
    }
    span.start = span.end = *start;
    if (span.kind != Span::Kind::Para) {
        if (at == end || *at++ != '-') {
            return std::nullopt;
        }
        const auto last = number_at(at, end);
        if (!last || *last > MAX_OFFSET || *last < *start) {
            return std::nullopt;
        }
        span.end = *last;
    }
    return at == end ? std::optional(span) : std::nullopt;
}

// Counts the rows of each verse, so that one verse cannot carry more than its share.
struct VerseCap {
    int limit;
    int verse = -1;
    int count = 0;
    bool take(int row_verse) {
        if (row_verse != verse) {
            verse = row_verse;
            count = 0;
        }
        return ++count <= limit;
    }
};

// Runs a prepared query for one chapter, row by row; a table that breaks mid-way (dropped
// by another program, say) keeps the rows read so far.
template <class Row>
bool read_rows(SQLite::Statement* query, const QString& edition_id, int conical, int chapter,
               Row&& row) {
    if (query == nullptr) {
        return true;
    }
    const std::string edition = utf8(edition_id);
    try {
        query->reset();
        query->bind(1, edition);
        query->bind(2, conical);
        query->bind(3, chapter);
        while (query->executeStep()) {
            row(*query);
        }
        query->reset();
        return true;
    } catch (const SQLite::Exception&) {
        query->tryReset();
        return false;
    }
}

}  // namespace

ApparatusReader::ApparatusReader(SQLite::Database& db) : _db(db) {}

ApparatusReader::~ApparatusReader() = default;

void ApparatusReader::_look_up_tables() {
    const long long version = _db.execAndGet("PRAGMA schema_version").getInt64();
    if (version == _schema_version) {
        return;
    }
    _schema_version = version;
    const auto prepare = [this](const char* table, const char* sql) {
        std::unique_ptr<SQLite::Statement> query;
        if (!_db.tableExists(table)) {
            return query;
        }
        try {
            query = std::make_unique<SQLite::Statement>(_db, sql);
        } catch (const SQLite::Exception&) {
            query.reset();
        }
        return query;
    };
    _headings = prepare("headings", HEADINGS_SQL);
    _footnotes = prepare("footnotes", FOOTNOTES_SQL);
    _crossrefs = prepare("crossrefs", CROSSREFS_SQL);
    _spans = prepare("spans", SPANS_SQL);
}

bool ApparatusReader::has_tables() {
    _look_up_tables();
    return _headings || _footnotes || _crossrefs || _spans;
}

ChapterApparatus ApparatusReader::chapter(const QString& edition_id, int conical, int chapter) {
    _look_up_tables();
    ChapterApparatus result;
    bool whole = true;

    VerseCap heading_cap{MAX_VERSE_HEADINGS};
    whole &= read_rows(_headings.get(), edition_id, conical, chapter, [&](SQLite::Statement& q) {
        const auto verse = int_of(q.getColumn(0), 0, MAX_NUMBER);
        const auto kind = text_of(q.getColumn(1), 16);
        const auto text = text_of(q.getColumn(2), MAX_HEADING_LENGTH);
        const auto known = kind ? heading_kind(*kind) : std::nullopt;
        if (verse && known && text && !text->trimmed().isEmpty() && heading_cap.take(*verse)) {
            result.headings.append(Heading{*verse, *known, *text});
        }
    });

    VerseCap footnote_cap{MAX_VERSE_FOOTNOTES};
    whole &= read_rows(_footnotes.get(), edition_id, conical, chapter, [&](SQLite::Statement& q) {
        const auto verse = int_of(q.getColumn(0), 0, MAX_NUMBER);
        const auto offset = int_of(q.getColumn(1), 0, MAX_OFFSET);
        const auto text = text_of(q.getColumn(2), MAX_NOTE_LENGTH);
        if (verse && offset && text && !text->trimmed().isEmpty() && footnote_cap.take(*verse)) {
            result.footnotes.append(Footnote{*verse, *offset, *text});
        }
    });

    VerseCap crossref_cap{MAX_VERSE_CROSSREFS};
    whole &= read_rows(_crossrefs.get(), edition_id, conical, chapter, [&](SQLite::Statement& q) {
        const auto verse = int_of(q.getColumn(0), 0, MAX_NUMBER);
        const auto note = int_of(q.getColumn(1), 0, MAX_NUMBER);
        const auto offset = int_of(q.getColumn(2), 0, MAX_OFFSET);
        const auto text = text_of(q.getColumn(3), MAX_HEADING_LENGTH);
        if (!verse || !note || !offset || !text || !crossref_cap.take(*verse)) {
            return;
        }
        CrossRef ref{*verse, *note, *offset, *text};
        const auto book = int_of(q.getColumn(4), 1, MAX_NUMBER);
        const auto target_chapter = int_of(q.getColumn(5), 1, MAX_NUMBER);
        const auto target_verse = int_of(q.getColumn(6), 1, MAX_NUMBER);
        const auto last = int_of(q.getColumn(7), 1, MAX_NUMBER);
        // A target that does not parse stays as its printed text.
        if (book && target_chapter && target_verse) {
            ref.target_conical = *book;
            ref.target_chapter = *target_chapter;
            ref.target_verse = *target_verse;
            ref.target_last = last && *last >= *target_verse ? *last : *target_verse;
        }
        if (ref.text.trimmed().isEmpty() && !ref.has_target()) {
            return;
        }
        result.crossrefs.append(ref);
    });

    whole &= read_rows(_spans.get(), edition_id, conical, chapter, [&](SQLite::Statement& q) {
        const auto verse = int_of(q.getColumn(0), 0, MAX_NUMBER);
        const SQLite::Column marks = q.getColumn(1);
        if (!verse || marks.getType() != SQLITE_TEXT) {
            return;
        }
        // Marks that do not read are passed over one by one; the verse keeps the rest.
        const char* at = marks.getText();
        const char* const end = at + marks.getBytes();
        int taken = 0;
        while (at != end && taken < MAX_VERSE_SPANS && result.spans.size() < MAX_CHAPTER_ROWS) {
            const char* space = std::find(at, end, ' ');
            if (const auto span = read_mark(at, space, *verse)) {
                result.spans.append(*span);
                ++taken;
            }
            at = space == end ? end : space + 1;
        }
    });

    if (!whole) {
        // A table changed under the reader: look the tables up again next time.
        _schema_version = -1;
    }
    return result;
}
