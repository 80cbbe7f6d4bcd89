// Fuzz target: a crafted edition file imported into a scratch working database, then one of
// its chapters built as the chapter HTML and shown in a text browser as a reader pane shows
// it.
//
// Whatever the file holds, the shown chapter has one paragraph per verse, in order, each
// holding exactly one link, "bookmark:{its verse}", and nothing else that the text browser
// would fetch or follow: no verse text becomes markup.

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <memory>
#include <stdexcept>
#include <string>

#include "fuzzsupport.h"
#include "store/repo.h"
#include "window/chaptertext.h"
#include "window/readerpane.h"

namespace {

struct Workspace {
    QString database = fuzz::scratch().filePath(QStringLiteral("bible.db"));
    QString source = fuzz::scratch().filePath(QStringLiteral("picked.db"));
    QByteArray working_bytes;
    QList<QString> before;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QTextBrowser> browser;

    Workspace() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_chapter";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        browser = std::make_unique<QTextBrowser>();
        browser->setOpenLinks(false);
        browser->resize(600, 400);
        fuzz::write_working_fixture(database);
        {
            BibleRepo repo(database);
            for (const Edition& edition : repo.editions()) {
                before.append(edition.id);
            }
        }
        working_bytes = fuzz::read_bytes(database);
    }
};

// Checks the shown document against the verses it was built from.
void check_shown(const QTextDocument& document, const QList<Verse>& verses) {
    if (document.blockCount() != verses.size()) {
        fuzz::fail("the shown chapter has " + std::to_string(document.blockCount()) +
                   " paragraphs for " + std::to_string(verses.size()) + " verses");
    }
    int at = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next(), ++at) {
        const QString wanted = QStringLiteral("bookmark:%1").arg(verses[at].num);
        int links = 0;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat()) {
                fuzz::fail("a verse text became an image");
            }
            const QString href = format.anchorHref();
            if (!href.isEmpty() && href != wanted) {
                fuzz::fail("a verse text became a link to " + href.toStdString());
            }
            links += href.isEmpty() ? 0 : 1;
        }
        if (links == 0 || verse_of_block(block) != verses[at].num) {
            fuzz::fail("paragraph " + std::to_string(at) + " does not name its verse");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Workspace work;
    fuzz::remove_database(work.database);
    fuzz::write_bytes(work.database, work.working_bytes);
    fuzz::remove_database(work.source);
    fuzz::write_bytes(work.source, reinterpret_cast<const char*>(data), size);

    BibleRepo repo(work.database);
    try {
        repo.merge_from(work.source);
    } catch (const std::exception&) {
        return 0;  // refused: the import target checks what a refusal leaves
    }
    try {
        for (const Edition& edition : repo.editions()) {
            const QList<Book> books = repo.books(edition.id);
            if (work.before.contains(edition.id) || books.isEmpty()) {
                continue;
            }
            // The first chapter of the edition's last book: crafted files put their
            // oddities anywhere, and the first book is the fixture's own.
            const Book& book = books.last();
            const QList<int> chapters = repo.chapters(edition.id, book.conical);
            const int chapter = chapters.value(0, 1);
            const QList<Verse> verses = repo.verses(edition.id, book.conical, chapter);
            if (verses.isEmpty()) {
                continue;
            }
            const QString html =
                chapter_html(verses, {verses.first().num}, "literata", 18, true, verses.last().num);
            work.browser->setHtml(chapter_display_html(html));
            work.browser->document()->documentLayout()->documentSize();
            check_shown(*work.browser->document(), verses);
        }
    } catch (const std::exception& e) {
        fuzz::fail(std::string("an imported edition cannot be shown: ") + e.what());
    }
    return 0;
}
