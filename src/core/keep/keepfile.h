// The export file of the reader's own layer (docs/reader-layer-format.md): writing it,
// reading it with every field checked, and merging it into the working database.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <string>

#include "keep/keepitem.h"

class BibleRepo;

inline constexpr const char* KEEP_FORMAT = "viravedad-reader-layer";
inline constexpr int KEEP_VERSION = 1;
// Beyond these a file is refused before it is parsed.
inline constexpr std::size_t KEEP_MAX_BYTES = std::size_t{64} << 20;
inline constexpr int KEEP_MAX_DEPTH = 8;
// At most this many elements over all the lists: beyond it a file is refused while read, so
// that a file of tiny elements cannot cost memory out of all proportion to its size. No
// export of ours comes near it (its removal records age out, keepstore.h).
inline constexpr std::size_t KEEP_MAX_ITEMS = 1'000'000;

// Every item, tombstones included, as the file's text. Gives bookmarks made before the layer
// existed their ids first.
std::string keep_export_text(BibleRepo& repo);
// Writes the file whole or not at all; throws std::runtime_error in words.
void export_keep_file(BibleRepo& repo, const QString& path);

// The items of a file's bytes that pass every check, with the count of those that do not.
// Throws std::runtime_error in words when the bytes are not a whole file of ours.
KeepItems parse_keep(BibleRepo& repo, const QByteArray& bytes);
// Reads path (at most KEEP_MAX_BYTES) and parses it; throws as parse_keep does.
KeepItems read_keep_file(BibleRepo& repo, const QString& path);

// Where the items of a merge come from, for the notes' texts: origin names the other side (a
// file's name: another installation's file in the sync folder, or the imported file) and
// keys what this installation last had in common with it; local names this installation in
// a conflict's marked line.
struct KeepSource {
    QString origin;
    QString local;
};

// Merges items in one transaction: per item, the newer change wins; a tombstone removes.
// A note's text changed on both sides since they last had it in common keeps both changes
// (notemerge.h); a removal meeting an edit keeps the edit. Times beyond now (and the skew)
// are held to it. Merging the same items again changes nothing.
KeepImportReport merge_keep(BibleRepo& repo, const KeepItems& items, const KeepSource& source = {});

// Every note with its reference and the verse's text in edition_id.
QString keep_notes_text(BibleRepo& repo, const QString& edition_id, bool markdown);
