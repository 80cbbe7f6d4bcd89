#pragma once
// The edition's apparatus in the chapter document: headings, note marks, styled spans and,
// on request, the edition's paragraphs and poetry lines.

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "chapter/chapterlinks.h"
#include "chapter/chaptermedium.h"
#include "reading/readingoptions.h"
#include "store/apparatus.h"
#include "store/records.h"

struct Palette;

// What chapter_html is given to show the apparatus with.
struct ApparatusRender {
    ChapterApparatus apparatus;
    ReadingOptions options;

    // Whether the options show anything this chapter carries; when not, the document is
    // exactly the one without apparatus.
    bool active() const;
    // Whether the verses flow in the edition's paragraphs and lines: asked for, and the
    // chapter has enough of them to mean it. An edition that marks one paragraph a chapter
    // would run a whole chapter, titles and all, into one block.
    bool flows() const;
};

// The user state of a heading's block in the shown document (-qt-user-state): headings are
// plain blocks, since the toolkit sizes an <hN>'s words by its level over the sheet's sizes.
inline constexpr int HEADING_BLOCK_STATE = 1;

// The fewest paragraph and line starts a chapter has for its verses to flow in them.
inline constexpr int MIN_FLOWING_BREAKS = 2;

// The style rules the apparatus adds to the document's head; sizes in pixels on the screen,
// in the points as many pixels make on paper.
QString apparatus_style(const Palette& colours, const ApparatusRender& render, int font_size,
                        ChapterMedium medium);

// The class of a heading's block and words ("hd-psalm").
const char* heading_class(Heading::Kind kind);
// The class of the block a paragraph ("pp") or poetry line ("l0" … "l3") opens.
QString block_class(const Span& span);
// Whether the options show spans of kind.
bool shows_span(const ReadingOptions& options, Span::Kind kind);

// One verse's text with its spans and marks, escaped; the breaks of paragraphs and poetry
// lines become block changes when in_paragraphs. Items that do not fit the text (offsets
// beyond its end, a span that ends before it starts) are left out. Exposed for fuzzing.
struct VerseItems {
    QList<int> footnotes;  // indices into apparatus.footnotes
    QList<int> crossrefs;  // indices of the first row of each note
    QList<int> spans;      // indices into apparatus.spans
};
// The marks written go to written, when given, in order: a footnote's index, or -1 - i for
// the cross-reference note of crossrefs[i].
void append_verse_text(QString& out, const QString& text, const VerseItems& items,
                       const ApparatusRender& render, bool in_paragraphs, bool target,
                       int& mark_counter, QList<int>* written = nullptr);

// The footnote mark's label for the n-th mark of a chapter: a, b, ... z, aa, ab, ...
QString mark_label(int n);
