// One item of the reader's own layer as it travels in an export file, and the counts of a merge.
#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

// What a merge did, for the message shown to the reader.
struct KeepImportReport {
    int added = 0, changed = 0, removed = 0, skipped = 0;
};

enum class KeepKind { Label, Bookmark, BookmarkLabel, Note, Highlight };

// Every kind in one record: each kind uses the fields its table has. A tombstone carries
// its key and time only.
struct KeepItem {
    KeepKind kind = KeepKind::Note;
    QString id;
    qint64 changed_at = 0;  // UTC ms
    bool removed = false;
    QString edition_id;  // bookmarks and their labels
    int conical = 0;
    int chapter = 0;
    int verse = 0;
    QString text;      // a note's text, a label's name
    int colour = 0;    // a highlight's colour
    QString label_id;  // a bookmark's label
};

// Every item of a file that passed the checks, and how many did not.
struct KeepItems {
    std::vector<KeepItem> items;
    int skipped = 0;
};
