#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QtTest>

#include "apparatusdb.h"
#include "appfixture.h"
#include "chapter/chapterapparatus.h"
#include "chapter/chapterhtml.h"
#include "chapter/chapterkeep.h"
#include "chapter/chapterlinks.h"
#include "chapter/printhtml.h"
#include "look/themes.h"
#include "window/chaptertext.h"

namespace {

using appfix::Fixture;
using appfix::pane_json;
namespace adb = apparatusdb;

const char* const PSALM[] = {"The LORD is my shepherd; I shall lack nothing.",
                             "He makes me lie down in green pastures.",
                             "He leads me beside still waters.", "He restores my soul."};
const char* const SERMON[] = {
    "Seeing the multitudes, he went up onto the mountain.",
    "He opened his mouth and taught them, saying,",
    "Blessed are the poor in spirit, for theirs is the Kingdom of Heaven.",
    "Blessed are those who mourn, for they shall be comforted.",
    "Blessed are the gentle, for they shall inherit the earth."};

int offset_of(const char* text, const char* word) {
    return static_cast<int>(std::string(text).find(word));
}

int length_of(const char* text) {
    return static_cast<int>(QString::fromUtf8(text).size());
}

// DOVI_Re: Genesis 1 set as a psalm with headings, lines and the divine name; Matthew 1 as
// the sermon with words of Christ, footnotes and cross-references; John 3:16. PLAIN: the
// same verses without any apparatus.
void write_apparatus_db(const QString& path) {
    std::vector<fixture::VerseRow> verses;
    for (const std::string id : {"DOVI_Re", "PLAIN"}) {
        for (int v = 0; v < 4; ++v) {
            verses.push_back({id, 1, 1, v + 1, PSALM[v]});
        }
        for (int v = 0; v < 5; ++v) {
            verses.push_back({id, 40, 1, v + 1, SERMON[v]});
        }
        verses.push_back({id, 43, 3, 16, "For God so loved the world."});
    }
    fixture::write_edition_db(
        path, fixture::standard_books(),
        {{"DOVI_Re", "World English Bible", "en"}, {"PLAIN", "Plain Text", "en"}}, verses);
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    adb::create_tables(db);
    adb::heading(db, "DOVI_Re", 1, 1, 1, "psalm", "A Psalm by <b>David</b>.");
    adb::heading(db, "DOVI_Re", 1, 1, 1, "acrostic", "ALEPH");
    adb::heading(db, "DOVI_Re", 1, 1, 4, "end", "Selah.");
    adb::span(db, "DOVI_Re", 1, 1, 1, "divine", 4, 8);
    adb::span(db, "DOVI_Re", 1, 1, 1, "line", 0, 25, 0);
    adb::span(db, "DOVI_Re", 1, 1, 1, "line", 25, length_of(PSALM[0]), 1);
    adb::span(db, "DOVI_Re", 1, 1, 2, "line", 0, length_of(PSALM[1]), 0);
    adb::span(db, "DOVI_Re", 1, 1, 3, "para", 0, 0);
    adb::span(db, "DOVI_Re", 40, 1, 1, "para", 0, 0);
    adb::heading(db, "DOVI_Re", 40, 1, 0, "book", "THE GOSPEL OF MATTHEW");
    adb::span(db, "DOVI_Re", 40, 1, 3, "para", 0, 0);
    adb::span(db, "DOVI_Re", 40, 1, 2, "added", offset_of(SERMON[1], "saying"),
              length_of(SERMON[1]) - 1);
    adb::span(db, "DOVI_Re", 40, 1, 3, "christ", 0, length_of(SERMON[2]));
    adb::span(db, "DOVI_Re", 40, 1, 4, "christ", 0, length_of(SERMON[3]));
    adb::footnote(db, "DOVI_Re", 40, 1, 3, 7, "or, Happy. See John 3:16.");
    adb::footnote(db, "DOVI_Re", 40, 1, 3, 999, "beyond the verse");
    adb::crossref(db, "DOVI_Re", 40, 1, 3, 0, length_of(SERMON[2]), "Isaiah 57:15", std::nullopt);
    adb::crossref(db, "DOVI_Re", 40, 1, 3, 0, length_of(SERMON[2]), "John 3:16",
                  adb::Target{43, 3, 16, 16});
    adb::crossref(db, "DOVI_Re", 40, 1, 4, 0, 7, "Genesis 1:2", adb::Target{1, 1, 2, 2});
}

std::unique_ptr<Fixture> open_on(const std::string& edition, int conical, int chapter,
                                 const ReadingOptions* options = nullptr) {
    auto f = std::make_unique<Fixture>(appfix::Texts::None);
    write_apparatus_db(f->db_path());
    f->write_settings(
        {{"split", false},
         {"sync_locked", false},
         {"active_pane", 0},
         {"dark_mode", false},
         {"font_key", "literata"},
         {"font_size", 16},
         {"panes", {pane_json(edition, conical, chapter), pane_json("PLAIN", conical, chapter)}}});
    if (options != nullptr) {
        write_json_file(reading_file_beside(f->settings_path()), reading_options_json(*options));
    }
    f->open();
    return f;
}

QTextBrowser* browser_of(const Fixture& f, int pane = 0) {
    return f.parts(pane).browser;
}

// The char format at the first character of word in the shown document.
QTextCharFormat format_at(QTextBrowser* browser, const QString& word) {
    const QTextCursor found = browser->document()->find(word);
    QTextCursor cursor(browser->document());
    cursor.setPosition(found.selectionStart() + 1);
    return cursor.charFormat();
}

ReadingOptions all_on() {
    ReadingOptions options;
    options.paragraphs = true;
    options.copy_notes = true;
    return options;
}

// A chapter with some of everything: a title, a footnote, a cross-reference note of two
// targets, the divine name, a note and a highlight of the reader's.
struct Sample {
    QList<Verse> verses{{1, QStringLiteral("The LORD is my shepherd.")},
                        {2, QStringLiteral("He leads me <beside> still waters.")},
                        {3, QStringLiteral("He restores my soul.")}};
    ApparatusRender render;
    VerseLayer layer;

    Sample() {
        render.apparatus.headings = {{1, Heading::Kind::Psalm, QStringLiteral("A Psalm")},
                                     {3, Heading::Kind::End, QStringLiteral("Selah.")}};
        render.apparatus.footnotes = {{2, 5, QStringLiteral("Or, leads me gently")}};
        render.apparatus.crossrefs = {{3, 0, 3, QStringLiteral("Isaiah 57:15")},
                                      {3, 0, 3, QStringLiteral("John 3:16")}};
        render.apparatus.spans = {{1, Span::Kind::Divine, 4, 8, 0}};
        layer.notes = {{2, QStringLiteral("my note")}};
        layer.highlights = {{3, 1}};
    }
};

// The links of a laid-out document, each with the block it stands in.
QList<std::pair<QString, QTextBlock>> links_of(const QTextDocument& document) {
    QList<std::pair<QString, QTextBlock>> links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString href = it.fragment().charFormat().anchorHref();
            if (!href.isEmpty() &&
                (links.isEmpty() || links.last().first != href || links.last().second != block)) {
                links.append({href, block});
            }
        }
    }
    return links;
}

// The size the glyphs at position are drawn at, superscript taken into account.
qreal drawn_size(const QTextDocument& document, int position) {
    const QTextBlock block = document.findBlock(position);
    const QList<QGlyphRun> runs = block.layout()->glyphRuns(position - block.position(), 1);
    return runs.isEmpty() ? 0.0 : runs.first().rawFont().pixelSize();
}

}  // namespace

class TestApparatusView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void the_document_is_unchanged_without_apparatus_or_with_it_off() {
        const QList<Verse> verses{{1, QStringLiteral("In the beginning.")},
                                  {2, QStringLiteral("And the earth <was> void.")}};
        const QString plain =
            chapter_html(verses, {2}, QStringLiteral("literata"), 16, true, 2, std::nullopt);
        ApparatusRender none;
        QCOMPARE(
            chapter_html(verses, {2}, QStringLiteral("literata"), 16, true, 2, std::nullopt, &none),
            plain);
        // An edition's apparatus with every option off.
        ApparatusRender off;
        off.apparatus.footnotes = {{1, 3, QStringLiteral("a note")}};
        off.apparatus.headings = {{1, Heading::Kind::Psalm, QStringLiteral("A Psalm")}};
        off.apparatus.spans = {{2, Span::Kind::Christ, 0, 3, 0}, {2, Span::Kind::Para, 0, 0, 0}};
        off.options = ReadingOptions{false, false, false, false, false, false, true};
        QVERIFY(!off.active());
        QCOMPARE(
            chapter_html(verses, {2}, QStringLiteral("literata"), 16, true, 2, std::nullopt, &off),
            plain);
        // Paragraph starts alone, with paragraphs off, change nothing either.
        off.options = ReadingOptions{};
        off.apparatus.footnotes.clear();
        off.apparatus.headings.clear();
        off.apparatus.spans = {{2, Span::Kind::Para, 0, 0, 0}};
        QCOMPARE(
            chapter_html(verses, {2}, QStringLiteral("literata"), 16, true, 2, std::nullopt, &off),
            plain);

        // Paragraphs asked for in a chapter that has none keep a block per verse.
        ApparatusRender notes_only;
        notes_only.apparatus.footnotes = {{1, 3, QStringLiteral("a note")}};
        notes_only.options.paragraphs = true;
        const QString with_note = chapter_html(verses, {}, QStringLiteral("literata"), 16, true,
                                               std::nullopt, std::nullopt, &notes_only);
        QVERIFY(with_note.contains(QStringLiteral("<p id='v1'>")));
        QVERIFY(with_note.contains(QStringLiteral("<p id='v2'>")));

        // A heading without words is left out: its empty block would lend its heading state
        // to the verse after it.
        ApparatusRender blank;
        blank.apparatus.headings = {{1, Heading::Kind::Book, QStringLiteral(" \n ")}};
        const QString with_blank = chapter_html(verses, {}, QStringLiteral("literata"), 16, true,
                                                std::nullopt, std::nullopt, &blank);
        QVERIFY(!with_blank.contains(QStringLiteral("hd-book'")));

        // In the window, an edition without apparatus shows what it showed before.
        const auto f = open_on("PLAIN", 40, 1);
        const QList<Verse> shown = f->state->verses(0);
        QCOMPARE(f->pane(0).html(), chapter_html(shown, {}, QStringLiteral("literata"), 16, false));
    }

    // One document for the screen and the page: every verse has one number link, each mark
    // leads to an item the chapter has, headings carry no link, and the printed chapter reads
    // as the shown one, its notes after it.
    void the_screen_and_the_page_show_one_chapter() {
        const Sample sample;
        const QString html =
            chapter_html(sample.verses, {1}, QStringLiteral("serif"), 16, false, std::nullopt,
                         std::nullopt, &sample.render, &sample.layer);
        QTextDocument screen;
        screen.setHtml(chapter_display_html(html));
        QMap<int, int> number_links;
        int notes = 0, crossrefs = 0, mine = 0;
        for (const auto& [href, block] : links_of(screen)) {
            QVERIFY2(block.userState() != HEADING_BLOCK_STATE, qPrintable(href));
            if (const int verse = link_number(href, BOOKMARK_SCHEME)) {
                ++number_links[verse];
                QCOMPARE(verse_of_block(block), verse);
            } else if (is_link_of(href, NOTE_SCHEME)) {
                QVERIFY(link_number(href, NOTE_SCHEME) < sample.render.apparatus.footnotes.size());
                ++notes;
            } else if (is_link_of(href, XREF_SCHEME)) {
                QVERIFY(link_number(href, XREF_SCHEME) < sample.render.apparatus.crossrefs.size());
                ++crossrefs;
            } else {
                QVERIFY2(is_link_of(href, MY_NOTE_SCHEME), qPrintable(href));
                QVERIFY(sample.layer.notes.contains(link_number(href, MY_NOTE_SCHEME)));
                ++mine;
            }
        }
        QCOMPARE(number_links, (QMap<int, int>{{1, 1}, {2, 1}, {3, 1}}));
        QCOMPARE(notes, 1);
        QCOMPARE(crossrefs, 1);  // one mark for a note of two targets
        QCOMPARE(mine, 1);

        PrintJob job;
        job.options = sample.render.options;
        job.columns = {{QStringLiteral("Psalm 23"), QStringLiteral("Test"), sample.verses,
                        sample.render.apparatus, sample.layer}};
        QTextDocument page;
        page.setHtml(print_html(job));
        const QString shown = screen.toPlainText();
        const QString printed = page.toPlainText().replace(QChar::Nbsp, QLatin1Char(' '));
        QVERIFY2(printed.startsWith(shown), qPrintable(shown + QStringLiteral("|") + printed));
        const QString notes_part = printed.mid(shown.size());
        QVERIFY(notes_part.contains(QStringLiteral("a 2 Or, leads me gently")));
        QVERIFY(notes_part.contains(QStringLiteral("3 Isaiah 57:15; John 3:16")));
        QVERIFY(notes_part.contains(QStringLiteral("2 my note")));
        // The highlight goes on the printed words, which the printout draws line by line.
        const QTextCursor restores = page.find(QStringLiteral("restores"));
        QCOMPARE(restores.charFormat().background().color(), QColor(palette(false).highlight[0]));

        // Without any mark, paper and screen still read alike.
        job.columns.front().apparatus = {};
        job.columns.front().layer = {};
        page.setHtml(print_html(job));
        QTextDocument bare;
        bare.setHtml(chapter_display_html(
            chapter_html(sample.verses, {}, QStringLiteral("serif"), 16, false)));
        QCOMPARE(page.toPlainText().replace(QChar::Nbsp, QLatin1Char(' ')), bare.toPlainText());
    }

    // Small capitals change only small letters: the divine name stored in capitals shows its
    // later letters smaller, and is copied as stored.
    void the_divine_name_is_set_in_small_capitals() {
        const auto f = open_on("DOVI_Re", 1, 1);
        QTextBrowser* browser = browser_of(*f);
        const QTextDocument& document = *browser->document();
        const int at = document.find(QStringLiteral("LORD")).selectionStart();
        document.documentLayout()->documentSize();
        QVERIFY(drawn_size(document, at + 1) < drawn_size(document, at) * 0.9);
        QCOMPARE(drawn_size(document, at), drawn_size(document, at - 2));
        QCOMPARE(verse_plain_text(&document, 1), QString::fromUtf8(PSALM[0]));
        f->pane(0).copy_verse(1);
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(QString::fromUtf8(PSALM[0])));
    }

    // An edition that marks a paragraph a chapter would run each chapter into one block,
    // its title and all: such a chapter keeps a verse a line, and a heading is always a block
    // of its own.
    void sparse_paragraphs_keep_a_verse_a_line_data() {
        QTest::addColumn<QList<int>>("starts");
        QTest::addColumn<bool>("flows");
        QTest::newRow("one paragraph a chapter") << QList<int>{1} << false;
        QTest::newRow("paragraphs") << QList<int>{1, 3} << true;
    }
    void sparse_paragraphs_keep_a_verse_a_line() {
        QFETCH(QList<int>, starts);
        QFETCH(bool, flows);
        Sample sample;
        sample.render.options = ReadingOptions{true, false, false, false, false, true, false};
        for (const int verse : starts) {
            sample.render.apparatus.spans.append({verse, Span::Kind::Para, 0, 0, 0});
        }
        QCOMPARE(sample.render.flows(), flows);
        QTextDocument document;
        document.setHtml(
            chapter_display_html(chapter_html(sample.verses, {}, QStringLiteral("serif"), 16, false,
                                              std::nullopt, std::nullopt, &sample.render)));
        QTextBlock block = document.begin();
        QCOMPARE(block.text(), QStringLiteral("A Psalm"));
        QCOMPARE(block.userState(), HEADING_BLOCK_STATE);
        block = block.next();
        QVERIFY(block.text().startsWith(QStringLiteral("1 The")));
        QCOMPARE(block.text().contains(QStringLiteral("2 He leads")), flows);
        QCOMPARE(block_of_verse(&document, 3) == block_of_verse(&document, 2), false);
        QCOMPARE(document.lastBlock().text(), QStringLiteral("Selah."));
    }

    // Poetry under paragraphs: a verse's lines stand together and the space goes between
    // verses, not a body line's height around every line.
    void poetry_lines_of_a_verse_stand_together() {
        const ReadingOptions options = all_on();
        const auto f = open_on("DOVI_Re", 1, 1, &options);
        QTextDocument* document = browser_of(*f)->document();
        document->documentLayout()->documentSize();
        const auto top = [&](const QString& words) {
            const QTextBlock block = document->findBlock(document->find(words).selectionStart());
            return block.layout()->position().y() + block.layout()->lineAt(0).y();
        };
        const qreal first = top(QStringLiteral("The LORD"));
        const qreal second = top(QStringLiteral("I shall lack"));  // verse 1, its second line
        const qreal next = top(QStringLiteral("He makes me"));     // verse 2
        const qreal within = second - first;
        const qreal between = next - second;
        QVERIFY2(within * 1.2 < between,
                 qPrintable(QStringLiteral("%1 %2").arg(within).arg(between)));
    }

    // The marks stand as tall as the verse numbers: a footnote letter, a cross-reference's
    // dagger and the reader's pencil.
    void marks_are_as_tall_as_verse_numbers() {
        const Sample sample;
        QTextDocument document;
        document.setHtml(chapter_display_html(
            chapter_html(sample.verses, {}, QStringLiteral("serif"), 16, false, std::nullopt,
                         std::nullopt, &sample.render, &sample.layer)));
        document.documentLayout()->documentSize();
        const qreal number = drawn_size(document, verse_position(&document, 2));
        QCOMPARE(number, 12.0);
        int checked = 0;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QString href = it.fragment().charFormat().anchorHref();
                if (is_mark_link(href)) {
                    const int at = it.fragment().position();
                    QVERIFY2(drawn_size(document, at) >= number, qPrintable(href));
                    ++checked;
                }
            }
        }
        QCOMPARE(checked, 3);
    }

    // A highlight stays in sight on the verse a jump marked; the mark goes on its number.
    void a_marked_verse_keeps_its_highlight() {
        const Sample sample;
        QTextDocument document;
        document.setHtml(chapter_display_html(chapter_html(
            sample.verses, {}, QStringLiteral("serif"), 16, false, 2, 3, nullptr, &sample.layer)));
        const QTextBlock three = block_of_verse(&document, 3);
        QCOMPARE(three.blockFormat().background().color(), QColor(palette(false).highlight[0]));
        QTextCursor number(&document);
        number.setPosition(verse_position(&document, 3) + 1);
        QCOMPARE(number.charFormat().background().color(), QColor(palette(false).target_verse));
        // Verse 2, marked and not highlighted, has the marked verse's tint.
        QCOMPARE(block_of_verse(&document, 2).blockFormat().background().color(),
                 QColor(palette(false).target_verse));
    }

    void headings_marks_and_styles_appear() {
        const auto f = open_on("DOVI_Re", 1, 1);
        const QString html = f->pane(0).html();
        QVERIFY(html.contains(QStringLiteral(
            "<p class='hd-psalm' style='-qt-user-state:1'><span class='hd-psalm'>A Psalm by"
            " &lt;b&gt;David")));
        QVERIFY(html.contains(QStringLiteral("<span class='hd-acrostic'>ALEPH</span></p>")));
        QVERIFY(html.indexOf(QStringLiteral("ALEPH")) < html.indexOf(QStringLiteral("id='v1'")));
        QVERIFY(html.indexOf(QStringLiteral("Selah.")) > html.indexOf(QStringLiteral("id='v4'")));
        QTextBrowser* browser = browser_of(*f);
        // A heading is no verse, and each verse keeps its block.
        const QTextBlock first = browser->document()->begin();
        QCOMPARE(first.text(), QStringLiteral("A Psalm by <b>David</b>."));
        QCOMPARE(verse_of_block(first), 0);
        QCOMPARE(verse_of_block(block_of_verse(browser->document(), 2)), 2);
        // Headings take their size from the sheet, not from the widget's font: the size the
        // words are drawn at, which a heading's level would otherwise set.
        QCOMPARE(format_at(browser, QStringLiteral("ALEPH")).font().pixelSize(), 18);
        QCOMPARE(format_at(browser, QStringLiteral("Psalm by")).font().pixelSize(), 16);
        QCOMPARE(format_at(browser, QStringLiteral("LORD")).fontCapitalization(), QFont::SmallCaps);

        f->state->go_to_place(0, Place{QStringLiteral("DOVI_Re"), 40, 1, std::nullopt});
        f->window->refresh_all();
        const QString sermon = f->pane(0).html();
        QVERIFY(sermon.contains(QStringLiteral("<a class='fn' href='note:0'><sup>a</sup></a>")));
        // A title kept on verse 0 stands before the first verse.
        QVERIFY(sermon.indexOf(
                    QStringLiteral("<span class='hd-book'>THE GOSPEL OF MATTHEW</span></p>")) <
                sermon.indexOf(QStringLiteral("id='v1'")));
        QVERIFY(sermon.contains(QStringLiteral("<p class='hd-book' style='-qt-user-state:1'>")));
        QVERIFY(sermon.contains(QStringLiteral("href='xref:")));
        // The anchor beyond the verse's end is left out.
        QVERIFY(!sermon.contains(QStringLiteral("href='note:1'")));
        QCOMPARE(format_at(browser, QStringLiteral("poor in spirit")).foreground().color(),
                 QColor(palette(false).christ_text));
        QVERIFY(format_at(browser, QStringLiteral("saying")).fontItalic());
        QVERIFY(!format_at(browser, QStringLiteral("opened")).fontItalic());
        // Red belongs to the look.
        f->state->set_dark_mode(true);
        f->window->refresh_all();
        QCOMPARE(format_at(browser, QStringLiteral("poor in spirit")).foreground().color(),
                 QColor(palette(true).christ_text));
    }

    void a_footnote_shows_on_hover_and_pins_on_click() {
        const auto f = open_on("DOVI_Re", 40, 1);
        ReaderPane& pane = f->pane(0);
        QCOMPARE(pane.apparatus_tip(QUrl(QStringLiteral("note:0"))),
                 QStringLiteral("or, Happy. See John 3:16."));
        QVERIFY(pane.apparatus_tip(QUrl(QStringLiteral("note:77"))).isEmpty());
        QVERIFY(pane.pinned_note().isEmpty());
        // A click on the mark, as the browser reports it.
        Q_EMIT browser_of(*f)->anchorClicked(QUrl(QStringLiteral("note:0")));
        auto* panel = appfix::part<QFrame>(&pane, "notePanel");
        QVERIFY(panel->isVisible());
        QCOMPARE(appfix::part<QLabel>(&pane, "noteTitle")->text(),
                 QStringLiteral("Matthew 1:3 (World English Bible)"));
        // The reference inside the note is a link; the rest is text.
        QVERIFY(pane.pinned_note().contains(QStringLiteral("<a href='go:43:3:16' style='color: ")));
        QVERIFY(pane.pinned_note().startsWith(QStringLiteral("or, Happy. See ")));
        QVERIFY(pane.pinned_note().endsWith(QStringLiteral(">John 3:16</a>.")));
        // It stays while the chapter is drawn again, until dismissed.
        f->window->refresh_all();
        QVERIFY(panel->isVisible());
        QTest::mouseClick(appfix::part<QToolButton>(&pane, "closeNoteButton"), Qt::LeftButton);
        QVERIFY(!panel->isVisible());
        QVERIFY(pane.pinned_note().isEmpty());
        // Its link opens the place in the pane, and back returns.
        Q_EMIT browser_of(*f)->anchorClicked(QUrl(QStringLiteral("note:0")));
        Q_EMIT appfix::part<QLabel>(&pane, "noteText")->linkActivated(QStringLiteral("go:43:3:16"));
        QCOMPARE(f->state->pane(0).conical, 43);
        QCOMPARE(f->state->marked_verse(0), std::optional<int>(16));
        f->window->step_history(-1);
        QCOMPARE(f->state->pane(0).conical, 40);
    }

    // A note pinned in one chapter stayed under the text of every chapter read after it.
    void a_pinned_note_belongs_to_its_chapter_data() {
        QTest::addColumn<int>("move");
        QTest::newRow("next chapter") << 0;
        QTest::newRow("another book") << 1;
        QTest::newRow("another edition") << 2;
        QTest::newRow("the note's own link") << 3;
    }
    void a_pinned_note_belongs_to_its_chapter() {
        QFETCH(int, move);
        const auto f = open_on("DOVI_Re", 40, 1);
        ReaderPane& pane = f->pane(0);
        auto* panel = appfix::part<QFrame>(&pane, "notePanel");
        Q_EMIT browser_of(*f)->anchorClicked(QUrl(QStringLiteral("note:0")));
        QVERIFY(panel->isVisible());
        switch (move) {
            case 0:
                f->window->navigate([](AppState& state) { state.next_chapter(); });
                break;
            case 1:
                f->window->navigate([](AppState& state) { state.step_book(1); });
                break;
            case 2:
                f->window->navigate(
                    [](AppState& state) { state.set_edition(QStringLiteral("PLAIN")); });
                break;
            default:
                Q_EMIT appfix::part<QLabel>(&pane, "noteText")
                    ->linkActivated(QStringLiteral("go:43:3:16"));
                break;
        }
        QVERIFY(!f->state->place(0).same_chapter(Place{QStringLiteral("DOVI_Re"), 40, 1, {}}));
        QVERIFY(!panel->isVisible());
        QVERIFY(pane.pinned_note().isEmpty());
        QVERIFY(appfix::part<QLabel>(&pane, "noteTitle")->text().isEmpty());
    }

    // Escape closed the note only once Tab had put the focus in it.
    void escape_closes_the_note_from_anywhere_in_the_pane_data() {
        QTest::addColumn<QString>("focus");
        QTest::newRow("the text") << "chapterText";
        QTest::newRow("the book selector") << "bookSelector";
        QTest::newRow("the close button") << "closeNoteButton";
    }
    void escape_closes_the_note_from_anywhere_in_the_pane() {
        QFETCH(QString, focus);
        const auto f = open_on("DOVI_Re", 40, 1);
        ReaderPane& pane = f->pane(0);
        auto* panel = appfix::part<QFrame>(&pane, "notePanel");
        Q_EMIT browser_of(*f)->anchorClicked(QUrl(QStringLiteral("note:0")));
        QVERIFY(panel->isVisible());
        auto* target = pane.findChild<QWidget*>(focus);
        QVERIFY(target != nullptr);
        target->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key_Escape);
        QVERIFY(!panel->isVisible());
        QVERIFY(pane.pinned_note().isEmpty());
        // With no note, Escape there changes nothing else.
        const Place before = f->state->place(0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(f->state->place(0).same_chapter(before));
    }

    void a_cross_reference_shows_its_target_and_opens_it() {
        const auto f = open_on("DOVI_Re", 40, 1);
        ReaderPane& pane = f->pane(0);
        const QString html = pane.html();
        const qsizetype at = html.indexOf(QStringLiteral("href='xref:"));
        const QString second = html.mid(html.indexOf(QStringLiteral("href='xref:"), at + 1) + 6);
        const QUrl two_targets(html.mid(at + 6, html.indexOf(QLatin1Char('\''), at + 6) - at - 6));
        const QUrl one_target(second.left(second.indexOf(QLatin1Char('\''))));
        // Hovering shows the target's text in the pane's edition; what did not parse, as printed.
        const QString tip = pane.apparatus_tip(two_targets);
        QVERIFY(tip.contains(QStringLiteral("Isaiah 57:15")));
        QVERIFY(tip.contains(QStringLiteral("John 3:16\n16 For God so loved the world.")));
        // Several targets are pinned to choose from.
        pane.open_apparatus_link(two_targets);
        QVERIFY(pane.pinned_note().contains(QStringLiteral("Isaiah 57:15; <a href='go:43:3:16'")));
        // One target opens at once, in the back and forward lists.
        QVERIFY(pane.apparatus_tip(one_target).contains(QStringLiteral("green pastures")));
        Q_EMIT browser_of(*f)->anchorClicked(one_target);
        QCOMPARE(f->state->pane(0).conical, 1);
        QCOMPARE(f->state->marked_verse(0), std::optional<int>(2));
        f->window->step_history(-1);
        QCOMPARE(f->state->pane(0).conical, 40);
        f->window->step_history(1);
        QCOMPARE(f->state->pane(0).conical, 1);
    }

    void paragraphs_flow_and_keep_their_verse_links() {
        const ReadingOptions options = all_on();
        const auto f = open_on("DOVI_Re", 1, 1, &options);
        const QString html = f->pane(0).html();
        QVERIFY(!html.contains(QStringLiteral("<p id='v")));
        QVERIFY(html.contains(QStringLiteral("<p class='l1'>I shall lack nothing.")));
        QTextBrowser* browser = browser_of(*f);
        QTextDocument* document = browser->document();
        for (int verse = 1; verse <= 4; ++verse) {
            QVERIFY(verse_position(document, verse) >= 0);
            QCOMPARE(verse_at(document, verse_position(document, verse)), verse);
        }
        // The second line of verse 1 is a block of its own, and still verse 1.
        const int line = document->find(QStringLiteral("I shall")).selectionStart();
        QCOMPARE(verse_at(document, line), 1);
        // Verses 3 and 4 share a paragraph: the text of 4 is found inside it.
        QCOMPARE(block_of_verse(document, 3), block_of_verse(document, 4));
        const int within_four = document->find(QStringLiteral("restores")).selectionStart();
        QCOMPARE(verse_at(document, within_four), 4);
        // Headings are no verse.
        QCOMPARE(verse_at(document, 0), 0);

        // The place at the top of the view is found and returned to, lines into a paragraph.
        f->window->resize(320, 260);
        QTest::qWait(20);
        document->documentLayout()->documentSize();
        QScrollBar* bar = browser->verticalScrollBar();
        QVERIFY(bar->maximum() > 40);
        for (const int value : {bar->maximum() / 3, bar->maximum() / 2, bar->maximum()}) {
            bar->setValue(value);
            const ViewPlace place = view_place(browser);
            QVERIFY(place.verse != 0);
            bar->setValue(0);
            scroll_to_verse(browser, place.verse, place.offset);
            QCOMPARE(bar->value(), value);
        }
        // A jump marks its verse in the flow.
        f->window->navigate([](AppState& s) { s.go_to_verse(1, 1, 4); });
        QVERIFY(f->pane(0).html().contains(QStringLiteral("<span class='tg'><a name='v4'>")));
    }

    void copying_leaves_the_marks_and_headings_out() {
        const ReadingOptions options = all_on();
        const auto f = open_on("DOVI_Re", 40, 1, &options);
        QClipboard* clipboard = QGuiApplication::clipboard();
        ReaderPane& pane = f->pane(0);
        pane.copy_verse(3);
        QCOMPARE(clipboard->text(),
                 QStringLiteral("Blessed are the poor in spirit, for theirs is the Kingdom of "
                                "Heaven.\nMatthew 1:3 (World English Bible)\n1. or, Happy. See "
                                "John 3:16."));
        // A selection over verses: numbers kept, marks left out.
        QTextBrowser* browser = browser_of(*f);
        QTextDocument* document = browser->document();
        QTextCursor cursor(document);
        const int three =
            document->find(QStringLiteral("Blessed"), verse_position(document, 3)).selectionStart();
        cursor.setPosition(three);
        cursor.setPosition(document->find(QStringLiteral("who mourn")).selectionEnd(),
                           QTextCursor::KeepAnchor);
        browser->setTextCursor(cursor);
        browser->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(browser, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(),
                 QStringLiteral("Blessed are the poor in spirit, for theirs is the Kingdom of "
                                "Heaven. 4 Blessed are those who mourn\nMatthew 1:3\u20134 (World "
                                "English Bible)"));
        // Within one verse, the plain words.
        cursor.setPosition(three);
        cursor.setPosition(document->find(QStringLiteral("poor in")).selectionEnd(),
                           QTextCursor::KeepAnchor);
        browser->setTextCursor(cursor);
        QTest::keyClick(browser, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("Blessed are the poor in"));

        // One block per verse: the same texts.
        ReadingOptions blocks = options;
        blocks.paragraphs = false;
        blocks.copy_notes = false;
        f->state->set_reading_options(blocks);
        f->window->refresh_all();
        pane.copy_verse(3);
        QCOMPARE(clipboard->text(),
                 QStringLiteral("Blessed are the poor in spirit, for theirs is the Kingdom of "
                                "Heaven.\nMatthew 1:3 (World English Bible)"));
    }

    void both_panes_show_their_own_editions() {
        const auto f = open_on("DOVI_Re", 40, 1);
        f->state->set_split(true);
        f->window->refresh_all();
        QVERIFY(f->pane(0).html().contains(QStringLiteral("href='note:0'")));
        QVERIFY(!f->pane(1).html().contains(QStringLiteral("href='note:")));
        f->state->go_to_place(1, Place{QStringLiteral("DOVI_Re"), 40, 1, std::nullopt});
        f->window->refresh_all();
        QVERIFY(f->pane(1).html().contains(QStringLiteral("href='note:0'")));
        // A note pinned in one pane leaves the other's alone.
        f->pane(1).open_apparatus_link(QUrl(QStringLiteral("note:0")));
        QVERIFY(!f->pane(1).pinned_note().isEmpty());
        QVERIFY(f->pane(0).pinned_note().isEmpty());
    }

    void the_settings_group_sets_the_options() {
        const auto f = open_on("DOVI_Re", 40, 1);
        const QString options_file = reading_file_beside(f->settings_path());
        std::unique_ptr<SettingsDialog> dialog = f->make<SettingsDialog>();
        QVERIFY(!QFile::exists(options_file));
        auto* red = appfix::part<QCheckBox>(dialog.get(), "christInRed");
        for (const char* name : {"showHeadings", "showFootnotes", "showCrossrefs", "christInRed",
                                 "textStyles", "paragraphs", "copyNotes"}) {
            QVERIFY(!appfix::part<QCheckBox>(dialog.get(), name)->accessibleName().isEmpty());
        }
        QVERIFY(red->isChecked());
        QVERIFY(f->pane(0).html().contains(QStringLiteral("span class='wj'")));
        red->setChecked(false);
        QVERIFY(QFile::exists(options_file));
        QVERIFY(!f->state->reading_options().christ_red);
        QVERIFY(!f->pane(0).html().contains(QStringLiteral("span class='wj'")));
        appfix::part<QCheckBox>(dialog.get(), "paragraphs")->setChecked(true);
        QVERIFY(!f->pane(0).html().contains(QStringLiteral("<p id='v")));
    }
};

QTEST_MAIN(TestApparatusView)
#include "test_apparatus_view.moc"
