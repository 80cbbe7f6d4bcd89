// Verse lookup in a rendered chapter and the copied text with its reference.
#include "window/chaptertext.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QTextLayout>
#include <algorithm>

#include "chapter/chapterapparatus.h"
#include "chapter/chapterlinks.h"

int verse_of_block(const QTextBlock& block) {
    // Each verse paragraph holds a link, "bookmark:{num}", on its number; a paragraph of
    // the edition's may hold several, and this is the first.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QString href = it.fragment().charFormat().anchorHref();
        if (is_link_of(href, BOOKMARK_SCHEME)) {
            return link_number(href, BOOKMARK_SCHEME);
        }
    }
    return 0;
}

namespace {

// The verse of a number link, or 0.
int verse_of_href(const QString& href) {
    return link_number(href, BOOKMARK_SCHEME);
}

bool is_heading(const QTextBlock& block) {
    return block.userState() == HEADING_BLOCK_STATE;
}

// The top of the line that holds position, in document coordinates: the block's top for its
// first line, as for a block per verse.
qreal line_top(const QTextDocument* document, int position) {
    const QTextBlock block = document->findBlock(position);
    const qreal top = document->documentLayout()->blockBoundingRect(block).top();
    const QTextLayout* layout = block.layout();
    if (layout == nullptr) {
        return top;
    }
    const QTextLine line = layout->lineForTextPosition(position - block.position());
    return line.isValid() && line.lineNumber() > 0 ? top + line.y() : top;
}

}  // namespace

int verse_at(const QTextDocument* document, int position) {
    QTextBlock block = document->findBlock(position);
    if (!block.isValid() || is_heading(block)) {
        return 0;
    }
    int found = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().position() > position) {
            break;
        }
        if (const int verse = verse_of_href(it.fragment().charFormat().anchorHref())) {
            found = verse;
        }
    }
    // Text before a block's first number continues the verse of an earlier block.
    for (block = block.previous(); found == 0 && block.isValid() && !is_heading(block);
         block = block.previous()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (const int verse = verse_of_href(it.fragment().charFormat().anchorHref())) {
                found = verse;
            }
        }
    }
    return found;
}

int verse_position(const QTextDocument* document, int verse) {
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (verse_of_href(it.fragment().charFormat().anchorHref()) == verse) {
                return it.fragment().position();
            }
        }
    }
    return -1;
}

QTextBlock block_of_verse(const QTextDocument* document, int verse) {
    const int position = verse_position(document, verse);
    return position < 0 ? QTextBlock() : document->findBlock(position);
}

ViewPlace view_place(const QTextBrowser* browser) {
    // The first paragraph whose bottom lies below the top of the view.
    const int top = browser->verticalScrollBar()->value();
    const QTextDocument* document = browser->document();
    const QAbstractTextDocumentLayout* layout = document->documentLayout();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QRectF rect = layout->blockBoundingRect(block);
        if (rect.bottom() <= top) {
            continue;
        }
        // A heading at the top belongs to the verse below it.
        while (block.isValid() && is_heading(block)) {
            block = block.next();
        }
        if (!block.isValid()) {
            return {};
        }
        // The line at the top of the view, in a block that may hold several verses.
        int position = block.position();
        if (const QTextLayout* lines = block.layout(); lines != nullptr) {
            const qreal within = top - layout->blockBoundingRect(block).top();
            for (int i = 0; i < lines->lineCount(); ++i) {
                const QTextLine line = lines->lineAt(i);
                if (line.y() + line.height() > within) {
                    position = block.position() + line.textStart();
                    break;
                }
            }
        }
        int verse = verse_at(document, position);
        if (verse == 0 && verse_of_block(block) != 0) {
            verse = verse_of_block(block);
        }
        if (verse == 0) {
            return {};
        }
        return ViewPlace{
            verse, top - static_cast<int>(line_top(document, verse_position(document, verse)))};
    }
    return {};
}

void scroll_to_verse(QTextBrowser* browser, int verse, int offset) {
    QTextDocument* document = browser->document();
    const int position = verse_position(document, verse);
    if (position < 0) {
        return;
    }
    // Asking for the size lays the whole document out, and the browser sets its scroll
    // range from the new size before the value below is clamped to it.
    document->documentLayout()->documentSize();
    QScrollBar* bar = browser->verticalScrollBar();
    bar->setValue(static_cast<int>(line_top(document, position)) + offset);
}

QString verse_reference(const QString& book_name, int chapter, int first, int last,
                        const QString& edition_id) {
    QString verses = QString::number(first);
    if (last > first) {
        verses += QChar(0x2013) + QString::number(last);
    }
    return QStringLiteral("%1 %2:%3 (%4)")
        .arg(book_name, QString::number(chapter), verses, edition_id);
}

namespace {

bool is_note_marker(const QTextFragment& fragment) {
    return is_link_of(fragment.charFormat().anchorHref(), MY_NOTE_SCHEME);
}

// The paragraph's text without its note marker.
QString block_text(const QTextBlock& block) {
    QString text;
    bool marker = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (is_note_marker(it.fragment())) {
            marker = true;
        } else {
            text += it.fragment().text();
        }
    }
    return marker ? text : block.text();
}

}  // namespace

bool has_note_marker(const QTextCursor& selection) {
    if (!selection.hasSelection()) {
        return false;
    }
    const QTextDocument* document = selection.document();
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (is_note_marker(fragment) && fragment.position() < end &&
                fragment.position() + fragment.length() > start) {
                return true;
            }
        }
    }
    return false;
}

QString verse_copy_text(const QTextBlock& block, const QString& book_name, int chapter,
                        const QString& edition_id) {
    const int verse = verse_of_block(block);
    if (verse == 0) {
        return {};
    }
    // The paragraph reads "{num} {text}".
    QString text = block_text(block);
    const QString number = QString::number(verse) + QLatin1Char(' ');
    if (text.startsWith(number)) {
        text.remove(0, number.size());
    }
    return text + QLatin1Char('\n') + verse_reference(book_name, chapter, verse, verse, edition_id);
}

namespace {

// The verses at both ends of a selection; 0 where an end lies outside every verse.
std::pair<int, int> selection_verses(const QTextCursor& selection) {
    const QTextDocument* document = selection.document();
    const int first = verse_at(document, selection.selectionStart());
    // The end position is just past the last selected character.
    const int end = std::max(selection.selectionStart(), selection.selectionEnd() - 1);
    const int last = verse_at(document, end);
    return {first, last};
}

}  // namespace

bool spans_verses(const QTextCursor& selection) {
    if (!selection.hasSelection()) {
        return false;
    }
    const auto [first, last] = selection_verses(selection);
    return first != 0 && last != 0 && first != last;
}

QString selection_copy_text(const QTextCursor& selection, const QString& book_name, int chapter,
                            const QString& edition_id) {
    if (!selection.hasSelection()) {
        return {};
    }
    const QString text = selection_plain_text(selection).trimmed();
    const auto [first, last] = selection_verses(selection);
    if (first == 0 || last == 0) {
        return text;
    }
    return text + QLatin1Char('\n') +
           verse_reference(book_name, chapter, std::min(first, last), std::max(first, last),
                           edition_id);
}

namespace {

bool is_mark(const QString& href) {
    return is_mark_link(href);
}

// The document's text from from to to as it reads, without note marks, headings or, when
// asked, verse numbers; its blocks joined by between.
QString text_between(const QTextDocument* document, int from, int to, bool numbers, QChar between) {
    QString text;
    bool first_block = true;
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        if (is_heading(block)) {
            continue;
        }
        if (!first_block) {
            text += between;
        }
        first_block = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString href = fragment.charFormat().anchorHref();
            if (is_mark(href) || (!numbers && verse_of_href(href) != 0)) {
                continue;
            }
            const int start = std::max(from, fragment.position());
            const int end = std::min(to, fragment.position() + fragment.length());
            if (end > start) {
                text += fragment.text().mid(start - fragment.position(), end - start);
            }
        }
    }
    text.replace(QChar::LineSeparator, between);
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    return text;
}

}  // namespace

QString verse_plain_text(const QTextDocument* document, int verse) {
    const int start = verse_position(document, verse);
    if (start < 0) {
        return {};
    }
    // Up to the next verse's number, wherever the blocks break.
    int end = document->characterCount();
    bool past = false;
    for (QTextBlock block = document->findBlock(start); block.isValid() && !past;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const int number = verse_of_href(it.fragment().charFormat().anchorHref());
            if (number != 0 && it.fragment().position() > start) {
                end = it.fragment().position();
                past = true;
                break;
            }
        }
    }
    return text_between(document, start, end, false, QLatin1Char(' ')).simplified();
}

QString selection_plain_text(const QTextCursor& selection) {
    if (!selection.hasSelection()) {
        return {};
    }
    return text_between(selection.document(), selection.selectionStart(), selection.selectionEnd(),
                        true, QLatin1Char('\n'))
        .trimmed();
}

QString selection_copy_text(const QTextCursor& selection, const QString& book_name, int chapter,
                            const QString& edition_id, const QString& text) {
    const auto [first, last] = selection_verses(selection);
    if (first == 0 || last == 0) {
        return text;
    }
    return text + QLatin1Char('\n') +
           verse_reference(book_name, chapter, std::min(first, last), std::max(first, last),
                           edition_id);
}

QList<int> selected_verses(const QTextCursor& selection) {
    if (!selection.hasSelection()) {
        return {};
    }
    // The verse the selection starts in, then every verse whose number it reaches; by the
    // number links, so that verses flowing in one paragraph count one by one.
    const QTextDocument* document = selection.document();
    const int start = selection.selectionStart();
    const int end = std::max(start, selection.selectionEnd() - 1);
    QList<int> verses;
    if (const int first = verse_at(document, start); first != 0) {
        verses.append(first);
    }
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int verse = verse_of_href(fragment.charFormat().anchorHref());
            if (verse != 0 && fragment.position() > start && fragment.position() <= end &&
                !verses.contains(verse)) {
                verses.append(verse);
            }
        }
    }
    return verses;
}
