#pragma once
// Finding verses in a shown chapter, and the plain text copied from it with its reference.

#include <QList>
#include <QString>
#include <QTextBlock>

#include "chapter/chapterhtml.h"

class QTextBrowser;
class QTextCursor;
class QTextDocument;

// The verse number of a paragraph of the chapter document; 0 for anything else.
int verse_of_block(const QTextBlock& block);
// The verse a position of the chapter document lies in: the last verse number at or before
// it, in its block or the blocks before it up to a heading; 0 in a heading or before the
// first verse.
int verse_at(const QTextDocument* document, int position);
// Where the verse's number link starts; -1 when the chapter has no such verse.
int verse_position(const QTextDocument* document, int verse);
// The paragraph that holds a verse's number; an invalid block when there is none.
QTextBlock block_of_verse(const QTextDocument* document, int verse);
// The verse at the top of the browser's view, and how far the view is scrolled into it.
struct ViewPlace {
    int verse = 0;
    int offset = 0;
};
ViewPlace view_place(const QTextBrowser* browser);
// Scrolls the browser so that verse stands offset pixels above the top of the view; a
// verse the chapter lacks leaves the view as it is. Lays the document out first.
void scroll_to_verse(QTextBrowser* browser, int verse, int offset);

// "John 3:16 (World English Bible)", or "John 3:16–18 (…)" when last is after first; the
// panes give the edition's name for references (AppState::reference_name) as edition_id.
QString verse_reference(const QString& book_name, int chapter, int first, int last,
                        const QString& edition_id);
// The verse's text without its number, then its reference on a line of its own.
QString verse_copy_text(const QTextBlock& block, const QString& book_name, int chapter,
                        const QString& edition_id);
// The selected text as shown (verse numbers kept when it spans verses), then the reference
// of the verses it touches; an empty string when nothing is selected.
QString selection_copy_text(const QTextCursor& selection, const QString& book_name, int chapter,
                            const QString& edition_id);
// The same with the selected text given: the text as selection_plain_text reads it.
QString selection_copy_text(const QTextCursor& selection, const QString& book_name, int chapter,
                            const QString& edition_id, const QString& text);
// A verse's text as read, without its number, note marks or headings, from its number to
// the next verse's, whatever blocks it spans; for a chapter shown with the apparatus.
QString verse_plain_text(const QTextDocument* document, int verse);
// The selected text without note marks or headings, verse numbers kept.
QString selection_plain_text(const QTextCursor& selection);
// Whether the selection holds the mark of a noted verse.
bool has_note_marker(const QTextCursor& selection);
// The verses the selection touches, first to last.
QList<int> selected_verses(const QTextCursor& selection);
// Whether the selection reaches over more than one verse.
bool spans_verses(const QTextCursor& selection);
