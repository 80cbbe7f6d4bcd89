#pragma once
// The printed chapter's document: what the pane shows, in the light look, for paper.

#include <QList>
#include <QString>

#include "chapter/chapterkeep.h"
#include "reading/readingoptions.h"
#include "store/apparatus.h"
#include "store/records.h"

// What one pane shows: the running head over its column, its verses and their marks.
struct PrintColumn {
    QString reference;  // "Psalm 119", in the edition's own book name
    QString edition;    // the edition's display name
    QList<Verse> verses;
    ChapterApparatus apparatus;  // shown as the job's options say
    VerseLayer layer;            // the reader's notes and highlights
};

// One or two columns (two side by side, verse beside verse), in the reading font at size:
// the reading size's number, so 16 prints as the screen's 16 pixels do, at 12 points.
struct PrintJob {
    QList<PrintColumn> columns;
    QString font_family;
    int font_size = 16;
    // The reading options the panes show the apparatus with; all off by default, so that a
    // job made by hand prints the bare text.
    ReadingOptions options = {false, false, false, false, false, false, false};
};

// The document the pages are made of, in the colours of the light look whatever the screen
// shows: paper is white. The verses carry the marks the screen shows them with (the
// edition's headings, notes and spans, the reader's notes and highlights), without the
// screen's links, bookmarks and marked verse; the footnotes and the reader's notes follow
// each chapter. Verse texts are escaped.
QString print_html(const PrintJob& job);
