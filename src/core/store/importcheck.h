// The checks an edition file from outside passes before the import copies anything from it.
#pragma once

#include <QtGlobal>
#include <string>

namespace SQLite {
class Database;
}  // namespace SQLite

// What no edition holds; a file beyond any of them is refused. The longest verse of the
// shipped editions has about 4 KiB and the longest chapter about 18 KiB. A chapter is laid
// out whole when it is shown, and a long run of letters without a blank costs the layout
// more than its length: within these bounds the largest chapter admitted still shows in
// well under a second.
inline constexpr long long MAX_VERSE_TEXT_BYTES = 16 * 1024;
inline constexpr long long MAX_CHAPTER_BYTES = 256 * 1024;
inline constexpr long long MAX_CHAPTERS_PER_BOOK = 200;
inline constexpr long long MAX_VERSES_PER_CHAPTER = 2000;
inline constexpr long long MAX_NAME_BYTES = 1024;
// Book, chapter and verse numbers count from 1 and fit the reader's whole numbers.
inline constexpr long long MAX_NUMBER = 2147483647;

inline constexpr const char* OWN_DATABASE_MESSAGE =
    QT_TRANSLATE_NOOP("Import", "This is the reader's own database.");

// The URI that attaches path read-only and immutable: SQLite then neither locks the file nor
// replays or removes a journal or write-ahead log beside it, so the file stays as it was.
// The connection must have been opened with URI filenames enabled.
std::string read_only_uri(const std::string& path);

// Throws std::runtime_error with a message for the reader when the database attached under
// alias is not one to import: a table of the layout that is a view or a virtual table, an
// edition whose id is not a non-empty text, a value of the wrong kind (a missing one, a
// number that is no whole number in range, a text holding a NUL character), or content
// beyond the limits above. Rows of editions the file does not name are left to the copy,
// which ignores them.
// Kinds are asked of the engine (typeof, pragma table_list), never read from schema text.
void check_import_source(SQLite::Database& db, const std::string& alias);
