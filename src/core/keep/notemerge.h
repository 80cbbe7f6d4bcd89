// Two texts of one note written apart: merged by lines where their changes do not meet,
// otherwise both kept, one after the other, with a marked line between them.
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

struct NoteSide {
    QString text;
    qint64 changed_at = 0;  // UTC ms
    QString origin;         // where the text was written: an installation's file, a file
};

// The line between two texts kept whole: where the second came from, and when. No words
// of any language, so that two installations set out the same conflict alike.
QString note_conflict_line(const QString& origin, qint64 changed_at);

// The text holding both sides' changes since base (the text both last had in common). Both
// sides changed it and differ. In order: a merge of lines where the changes do not touch;
// the one side when it already holds every line of the other in order (a conflict already
// set out); else both whole, the earlier first, with the line naming the second between.
// The same on either side: merging (base, a, b) and (base, b, a) give one text. Nothing when
// the result would be longer than a note may be.
std::optional<QString> merge_note_texts(const QString& base, const NoteSide& local,
                                        const NoteSide& incoming);
