// Fuzz target: a chapter of verses with an apparatus made from the input (headings,
// footnotes, cross-references and spans at any offsets, of any lengths, with any texts),
// built as the chapter HTML with random options and shown in a text browser.
//
// Whatever the apparatus holds, every verse keeps exactly one number link and reads back
// as its own text once the marks are left out; the only other links are the marks' own, to
// items that exist; headings are headings and hold no link; nothing becomes an image.

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "chapter/chapterapparatus.h"
#include "window/chaptertext.h"
#include "window/readerpane.h"

namespace {

namespace fuzz {
[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz property broken: %s\n", what.c_str());
    std::abort();
}
}  // namespace fuzz

struct Workspace {
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QTextBrowser> browser;

    Workspace() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_apparatus";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        browser = std::make_unique<QTextBrowser>();
        browser->setOpenLinks(false);
        browser->resize(500, 400);
    }
};

// Reads the input a byte at a time; past its end, zeros.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    int byte() { return at < size ? data[at++] : 0; }
    bool done() const { return at >= size; }
    // An offset mostly within a short verse, sometimes far outside it.
    int offset() {
        const int b = byte();
        return b < 200 ? b % 40 : (b - 228) * 1000;
    }
    // Text from an alphabet that holds markup, quotes, spaces and a character beyond the
    // Basic Multilingual Plane.
    QString text(int max) {
        static const QString alphabet = QStringLiteral("ab <>&'\"x;/=\u00E9") +
                                        QString::fromUcs4(U"\U0001D505") + QStringLiteral("c");
        QString out;
        const int length = byte() % max;
        for (int i = 0; i < length; ++i) {
            const int pick = byte() % static_cast<int>(alphabet.size());
            // Never half of the surrogate pair.
            if (alphabet[pick].isSurrogate()) {
                out += QString::fromUcs4(U"\U0001D505");
            } else {
                out += alphabet[pick];
            }
        }
        return out;
    }
};

QString without_spaces(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

void check(const QTextDocument& document, const QList<Verse>& verses,
           const ApparatusRender& render) {
    QList<int> links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const bool heading = block.userState() == HEADING_BLOCK_STATE;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat()) {
                fuzz::fail("a text became an image");
            }
            const QString href = format.anchorHref();
            if (href.isEmpty()) {
                continue;
            }
            if (heading) {
                fuzz::fail("a heading holds a link");
            }
            const QString scheme = href.section(QLatin1Char(':'), 0, 0);
            const int number = href.section(QLatin1Char(':'), 1).toInt();
            if (scheme == QLatin1String("bookmark")) {
                links.append(number);
            } else if (scheme == QLatin1String("note")) {
                if (number < 0 || number >= render.apparatus.footnotes.size()) {
                    fuzz::fail("a mark names a missing note");
                }
            } else if (scheme == QLatin1String("xref")) {
                if (number < 0 || number >= render.apparatus.crossrefs.size()) {
                    fuzz::fail("a mark names a missing cross-reference");
                }
            } else {
                fuzz::fail("a text became a link to " + href.toStdString());
            }
        }
    }
    QList<int> wanted;
    for (const Verse& verse : verses) {
        wanted.append(verse.num);
    }
    if (links != wanted) {
        fuzz::fail("the verse number links are not one per verse, in order");
    }
    for (const Verse& verse : verses) {
        if (without_spaces(verse_plain_text(&document, verse.num)) != without_spaces(verse.text)) {
            fuzz::fail("verse " + std::to_string(verse.num) + " does not read as its text");
        }
        if (verse_at(&document, verse_position(&document, verse.num)) != verse.num) {
            fuzz::fail("verse " + std::to_string(verse.num) + " is not found at its number");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Workspace work;
    Input in{data, size};
    const int options = in.byte();
    ApparatusRender render;
    render.options = ReadingOptions{(options & 1) != 0, (options & 2) != 0,  (options & 4) != 0,
                                    (options & 8) != 0, (options & 16) != 0, (options & 32) != 0,
                                    (options & 64) != 0};
    QList<Verse> verses;
    const int count = 1 + in.byte() % 3;
    for (int i = 0; i < count; ++i) {
        verses.append(Verse{i + 1, in.text(40)});
    }
    while (!in.done()) {
        const int verse = in.byte() % 4;  // 0 and 4 are verses the chapter lacks
        switch (in.byte() % 6) {
            case 0:
                render.apparatus.headings.append(
                    Heading{verse, static_cast<Heading::Kind>(in.byte() % 5), in.text(12)});
                break;
            case 1:
                render.apparatus.footnotes.append(Footnote{verse, in.offset(), in.text(12)});
                break;
            case 2: {
                CrossRef ref{verse, in.byte() % 3, in.offset(), in.text(8)};
                ref.target_conical = in.byte() % 2;
                ref.target_chapter = ref.target_verse = ref.target_last = 1;
                render.apparatus.crossrefs.append(ref);
                break;
            }
            default: {
                const int start = in.offset();
                const int end = in.byte() % 5 == 0 ? start : in.offset();
                render.apparatus.spans.append(Span{verse, static_cast<Span::Kind>(in.byte() % 5),
                                                   start, end, in.byte() % 5 - 1});
                break;
            }
        }
    }
    const QString html = chapter_html(verses, {1}, QStringLiteral("literata"), 16,
                                      (options & 128) != 0, 2, std::nullopt, &render);
    work.browser->setHtml(chapter_display_html(html));
    work.browser->document()->documentLayout()->documentSize();
    check(*work.browser->document(), verses, render);
    return 0;
}
