// An edition file from outside as a file: what it is on disk, and how it is read unchanged.
#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <stdexcept>
#include <string>

class QTemporaryDir;

namespace SQLite {
class Database;
class Exception;
}  // namespace SQLite

inline constexpr const char* NOT_A_DATABASE_MESSAGE = QT_TRANSLATE_NOOP(
    "Import",
    "The file is not an SQLite database, so it holds no edition. Pick an edition database "
    "(.db) file.");
inline constexpr const char* DAMAGED_MESSAGE = QT_TRANSLATE_NOOP(
    "Import",
    "The file is damaged: the database in it is broken. Download or copy the file again.");

// The file an import attaches: the reader's own file, or a private copy of it with its log
// replayed. The copy goes when this does.
class ImportFile {
public:
    // Refuses, with a message in words, anything that is not a regular file holding an
    // SQLite database whole (or an empty file, which SQLite reads as an empty database).
    // A database that SQLite would read with a write-ahead log or a journal beside it is
    // copied with it into a private folder and read there as SQLite would read it, so that
    // nothing is ever written beside the reader's file.
    explicit ImportFile(const QString& path);
    ~ImportFile();
    ImportFile(const ImportFile&) = delete;
    ImportFile& operator=(const ImportFile&) = delete;

    // The path to attach (read-only and immutable, see read_only_uri).
    const std::string& path() const { return _path; }
    bool private_copy() const { return _copy != nullptr; }

private:
    std::string _path;
    std::unique_ptr<QTemporaryDir> _copy;
};

// The reader's words for an engine failure met while the file from outside is attached to
// db under alias: a file that cannot be opened, is no database, or is damaged (the engine's
// own check of the attached file says so, not the working database's); empty for anything
// else.
QString import_failure_text(const SQLite::Exception& failure, SQLite::Database& db,
                            const std::string& alias);
