#pragma once
// The edition's apparatus woven into the chapter document: headings, note marks, styled
// spans and, on request, the edition's paragraphs and poetry lines.

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "reading/readingoptions.h"
#include "store/apparatus.h"
#include "store/records.h"

struct VerseLayer;

struct Palette;

// What chapter_html is given to show the apparatus with.
struct ApparatusRender {
    ChapterApparatus apparatus;
    ReadingOptions options;

    // Whether the options show anything this chapter carries; when not, the document is
    // exactly the one without apparatus.
    bool active() const;
};

// The links of the marks: "note:{i}" for apparatus.footnotes[i], "xref:{i}" for the
// cross-reference note whose first target is apparatus.crossrefs[i].
// The user state of a heading's block in the shown document (-qt-user-state): headings are
// plain blocks, since the toolkit sizes an <hN>'s words by its level over the sheet's sizes.
inline constexpr int HEADING_BLOCK_STATE = 1;
inline constexpr const char* NOTE_SCHEME = "note";
inline constexpr const char* XREF_SCHEME = "xref";

// The style rules the apparatus adds to the document's head.
QString apparatus_style(const Palette& colours, const ApparatusRender& render, int font_size);

// The document's body, one block per verse as without apparatus, or the edition's paragraphs
// and lines when the option asks for them. marked..last_marked are the target verses.
// The reader's own marks (layer, may be null) go on the verses as in the plain chapter.
QString apparatus_body(const QList<Verse>& verses, const QSet<int>& bookmarked,
                       std::optional<int> marked, int last_marked, const ApparatusRender& render,
                       const VerseLayer* layer = nullptr);

// One verse's text with its spans and marks, escaped; the breaks of paragraphs and poetry
// lines become block changes when in_paragraphs. Items that do not fit the text (offsets
// beyond its end, a span that ends before it starts) are left out. Exposed for fuzzing.
struct VerseItems {
    QList<int> footnotes;  // indices into apparatus.footnotes
    QList<int> crossrefs;  // indices of the first row of each note
    QList<int> spans;      // indices into apparatus.spans
};
void append_verse_text(QString& out, const QString& text, const VerseItems& items,
                       const ApparatusRender& render, bool in_paragraphs, bool target,
                       int& mark_counter);

// The footnote mark's label for the n-th mark of a chapter: a, b, ... z, aa, ab, ...
QString mark_label(int n);
