#pragma once
// The reader's own marks in a chapter document: note markers and highlight backgrounds.

#include <QHash>
#include <QString>

#include "chapter/chapterlinks.h"
#include "chapter/chaptermedium.h"
#include "look/themes.h"

// What the reader keeps on the verses of one chapter: verse -> note text, verse -> colour
// 1..5. Shared by every edition shown at that chapter.
struct VerseLayer {
    QHash<int, QString> notes;
    QHash<int, int> highlights;

    bool empty() const { return notes.isEmpty() && highlights.isEmpty(); }
};

// The style rules of the highlight colours the layer uses and of the note marker; empty
// for an empty layer. The marker is drawn at the reading size.
QString keep_style(const VerseLayer& layer, const Palette& colours, int font_size,
                   ChapterMedium medium);
// The class of a verse's paragraph for its highlight ("h1" … "h5"), or empty.
QLatin1String highlight_class(const VerseLayer& layer, int verse);
// Appends the note marker of a verse, a link "mine:{verse}"; nothing when the verse has no
// note. The pane shows the note over it.
void append_note_marker(QString& body, const VerseLayer& layer, int verse, const QString& num);
