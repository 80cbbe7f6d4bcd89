// Verse lookup in a rendered chapter and the copied text with its reference.
#include "window/chaptertext.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <algorithm>

int verse_of_block(const QTextBlock& block) {
    // Each verse paragraph holds exactly one link, "bookmark:{num}", on its number.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QString href = it.fragment().charFormat().anchorHref();
        if (href.startsWith(QLatin1String("bookmark:"))) {
            bool ok = false;
            const int verse = QStringView(href).mid(9).toInt(&ok);
            return ok ? verse : 0;
        }
    }
    return 0;
}

QTextBlock block_of_verse(const QTextDocument* document, int verse) {
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (verse_of_block(block) == verse) {
            return block;
        }
    }
    return {};
}

ViewPlace view_place(const QTextBrowser* browser) {
    // The first paragraph whose bottom lies below the top of the view.
    const int top = browser->verticalScrollBar()->value();
    const QAbstractTextDocumentLayout* layout = browser->document()->documentLayout();
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        const QRectF rect = layout->blockBoundingRect(block);
        if (rect.bottom() > top) {
            const int verse = verse_of_block(block);
            return verse == 0 ? ViewPlace{} : ViewPlace{verse, top - static_cast<int>(rect.top())};
        }
    }
    return {};
}

void scroll_to_verse(QTextBrowser* browser, int verse, int offset) {
    QTextDocument* document = browser->document();
    const QTextBlock block = block_of_verse(document, verse);
    if (!block.isValid()) {
        return;
    }
    // Asking for the size lays the whole document out, and the browser sets its scroll
    // range from the new size before the value below is clamped to it.
    document->documentLayout()->documentSize();
    QScrollBar* bar = browser->verticalScrollBar();
    const QRectF rect = document->documentLayout()->blockBoundingRect(block);
    bar->setValue(static_cast<int>(rect.top()) + offset);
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
    return fragment.charFormat().anchorHref().startsWith(QLatin1String("note:"));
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

QString selection_plain_text(const QTextCursor& selection) {
    if (!has_note_marker(selection)) {
        return selection.selection().toPlainText();
    }
    // A copy of the selection, its markers taken out from the last one back.
    QTextDocument copy;
    QTextCursor(&copy).insertFragment(selection.selection());
    QList<std::pair<int, int>> markers;
    for (QTextBlock block = copy.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (is_note_marker(it.fragment())) {
                markers.append({it.fragment().position(), it.fragment().length()});
            }
        }
    }
    for (auto it = markers.crbegin(); it != markers.crend(); ++it) {
        QTextCursor cut(&copy);
        cut.setPosition(it->first);
        cut.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
    }
    return copy.toPlainText();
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
    const int first = verse_of_block(document->findBlock(selection.selectionStart()));
    // The end position is just past the last selected character.
    const int end = std::max(selection.selectionStart(), selection.selectionEnd() - 1);
    const int last = verse_of_block(document->findBlock(end));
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

QList<int> selected_verses(const QTextCursor& selection) {
    if (!selection.hasSelection()) {
        return {};
    }
    // The verses the chapter has between the two ends, never a number it lacks.
    const QTextDocument* document = selection.document();
    const int end = std::max(selection.selectionStart(), selection.selectionEnd() - 1);
    QList<int> verses;
    for (QTextBlock block = document->findBlock(selection.selectionStart());
         block.isValid() && block.position() <= end; block = block.next()) {
        if (const int verse = verse_of_block(block); verse != 0) {
            verses.append(verse);
        }
    }
    return verses;
}
