// The checks an edition file from outside passes before the import copies anything from it.
#pragma once

#include <QtGlobal>
#include <string>

namespace SQLite {
class Database;
}  // namespace SQLite

// What no edition holds; a file beyond any of them is refused.
inline constexpr long long MAX_VERSE_TEXT_BYTES = 64 * 1024;
inline constexpr long long MAX_CHAPTERS_PER_BOOK = 200;
inline constexpr long long MAX_VERSES_PER_CHAPTER = 2000;
inline constexpr long long MAX_NAME_BYTES = 1024;

inline constexpr const char* OWN_DATABASE_MESSAGE =
    QT_TRANSLATE_NOOP("Import", "This is the reader's own database.");

// The URI that attaches path read-only and immutable: SQLite then neither locks the file nor
// replays or removes a journal or write-ahead log beside it, so the file stays as it was.
// The connection must have been opened with URI filenames enabled.
std::string read_only_uri(const std::string& path);

// Throws std::runtime_error with a message for the reader when the database attached under
// alias is not one to import: a table of the layout that is a view or a virtual table, an
// edition whose id is not a non-empty text, or content beyond the limits above.
void check_import_source(SQLite::Database& db, const std::string& alias);
