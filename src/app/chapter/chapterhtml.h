#pragma once
// The chapter document, written once for the pane and the printout: a paragraph per verse
// (or the edition's paragraphs and lines), each with its number and the marks the reader
// asked for: the edition's headings, notes and spans, the reader's notes and highlights.

#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

#include "chapter/chaptermedium.h"
#include "store/records.h"

struct ApparatusRender;
struct VerseLayer;

// What the verses carry besides their text.
struct ChapterMarks {
    QSet<int> bookmarked;              // numbers in the bookmarked colour
    std::optional<int> marked;         // the verses a jump led to: marked … last_marked
    int last_marked = 0;               //
    const ApparatusRender* apparatus;  // the edition's apparatus, or null
    const VerseLayer* layer;           // the reader's notes and highlights, or null
};

// The style rules of the marks the body uses (apparatus, highlights, note markers, the
// marked verses); nothing when it uses none.
QString chapter_marks_style(const ChapterMarks& marks, bool dark_mode, int font_size,
                            ChapterMedium medium);

// Writes the body of a chapter and, for a printout of two editions side by side, its verses
// one at a time. The apparatus is used only when active.
class ChapterWriter {
public:
    ChapterWriter(const ChapterMarks& marks, ChapterMedium medium);

    // The verse blocks, separated by a newline; the verses ascending.
    QString body(const QList<Verse>& verses);
    // One verse as a cell's content: its headings, then its number and text.
    QString verse_cell(const Verse& verse);
    // The edition's marks written so far, in order: a footnote's index into the apparatus'
    // footnotes, or -1 - i for the cross-reference note of its crossrefs[i]. The n-th
    // footnote of the list is labelled mark_label(n).
    const QList<int>& marks_written() const { return _written; }

private:
    struct Items;
    void _number(QString& out, const Verse& verse, bool target) const;
    void _headings(QString& out, int verse, bool end);
    void _text(QString& out, const Verse& verse, bool in_paragraphs, bool target);

    const ChapterMarks& _marks;
    const ChapterMedium _medium;
    const ApparatusRender* _render = nullptr;  // the apparatus when it shows anything
    std::shared_ptr<Items> _items;
    int _mark_counter = 0;
    bool _block_open = false;
    QList<int> _written;
};

// The whole document of one chapter as the pane shows it: a style head and one paragraph
// per verse. A marked verse, the target of the last jump, gets a soft background, and so
// does every verse up to marked_last when a range was marked; without one the document has
// no rule for it. The reader's notes and highlights (layer) mark their verses; without any
// the document is the same as without a layer.
QString chapter_html(const QList<Verse>& verses, const QSet<int>& bookmarked,
                     const QString& font_key, int font_size, bool dark_mode,
                     std::optional<int> marked = std::nullopt,
                     std::optional<int> marked_last = std::nullopt,
                     const ApparatusRender* apparatus = nullptr, const VerseLayer* layer = nullptr);

// The chapter HTML as the browser is given it: without the per-verse anchor names (the
// paragraph's id and the empty named link). The toolkit keeps each distinct anchor name as
// a text format of its own and compares every new one with all earlier ones, so a chapter
// with them costs the square of its verse count to show; verses are found by their number
// links instead.
QString chapter_display_html(const QString& chapter_html);
