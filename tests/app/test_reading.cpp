// Reading through the real window and its panes: the pane's selectors, chapter document,
// bookmark toggle and active state; the place kept, the active pane kept, selectors under keys
// and the wheel, going to a reference, back and forward, zoom, the marked verse, copying with
// the reference, and words on the glyph buttons.

#include <SQLiteCpp/SQLiteCpp.h>
#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

#include "appfixture.h"
#include "dialogs/bookmarksdialog.h"
#include "dialogs/searchdialog.h"
#include "dialogs/settingsdialog.h"
#include "look/themes.h"
#include "window/chaptertext.h"
#include "window/gotobox.h"
#include "window/selector.h"

using appfix::Fixture;
using appfix::ordered_json;
using appfix::pane_json;

namespace {

// The page that ReaderPane::html is expected to return. It has no rule for the "target" class,
// which matters in go_to_a_reference: after a move the word must be gone from the whole HTML,
// style block included.
const char* const DOCUMENT =
    "<html><head><style>\n"
    "body { color: %1; font-family: '%2', Georgia, serif; font-size: %3px; line-height: 1.6; }\n"
    "p { margin: 0 0 12px 0; }\n"
    "a.num { color: %4; font-weight: 700; font-size: %5px; text-decoration: none; }\n"
    "a.bookmarked { color: %6; }\n"
    ".empty { color: %7; text-align: center; margin-top: 40px; }\n"
    "</style></head><body>\n"
    "%8\n"
    "</body></html>";

// The dark flag chooses four colours at once, for text, numbers, bookmarked numbers and the empty
// notice, so a page that mixes the two looks cannot match. The multi-argument form of arg fills
// the slots in one pass and leaves percent signs in the body alone.
QString document(bool dark, const QString& family, int size, int num_size, const QString& body) {
    return QString::fromUtf8(DOCUMENT).arg(
        dark ? QStringLiteral("#eee9e1") : QStringLiteral("#262a2f"), family, QString::number(size),
        dark ? QStringLiteral("#90b6a3") : QStringLiteral("#789788"), QString::number(num_size),
        dark ? QStringLiteral("#d2ad62") : QStringLiteral("#9b6b1f"),
        dark ? QStringLiteral("#9fa8a2") : QStringLiteral("#767d78"), body);
}

// Fixes split to true for the tests of the pane itself; the tests of the window use settings,
// where split is a parameter. Both must be written before the window opens.
ordered_json split_settings(const ordered_json& pane0, const ordered_json& pane1, bool locked,
                            int active) {
    return ordered_json{{"split", true},
                        {"sync_locked", locked},
                        {"active_pane", active},
                        {"panes", ordered_json::array({pane0, pane1})}};
}

// Goes past the store's own functions to the table, so that the number of rows is checked apart
// from what is_bookmarked reports for one verse.
int bookmark_rows(AppState& state) {
    return state.store().connection().execAndGet("SELECT COUNT(*) FROM bookmarks").getInt();
}

ordered_json settings(const ordered_json& pane0, const ordered_json& pane1, bool split, bool locked,
                      int active) {
    return ordered_json{{"split", split},
                        {"sync_locked", locked},
                        {"active_pane", active},
                        {"panes", ordered_json::array({pane0, pane1})}};
}

// One visible pane. A second pane entry at Genesis 1 is still written, because the file stores
// both panes whether or not the window is split.
ordered_json single(const ordered_json& pane0) {
    return settings(pane0, pane_json("DOVI_Re", 1, 1), false, false, 0);
}

// The raw bytes of a file, used to show that an action saved nothing at all. An unreadable or
// absent file gives an empty array.
QByteArray file_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The verse whose paragraph lies under the middle of the pane's view.
int verse_in_view_middle(const ReaderPane& pane) {
    // cursorForPosition takes viewport coordinates and returns the nearest text position, so a
    // point between two lines still yields a block. The offset of 40 pixels from the left keeps
    // the point off the page margin.
    QTextBrowser* browser = appfix::PaneParts(pane).browser;
    return verse_of_block(
        browser->cursorForPosition(QPoint(40, browser->viewport()->height() / 2)).block());
}

// Where the verse's paragraph starts, measured from the top of the view.
int verse_top_in_view(const ReaderPane& pane, int verse) {
    QTextBrowser* browser = appfix::PaneParts(pane).browser;
    const QTextBlock block = block_of_verse(browser->document(), verse);
    // The layout gives positions from the top of the whole document, and the scroll value is what
    // has moved out of view above. A block at 900 with the bar at 880 starts 20 pixels below the
    // top edge; a negative result means that the verse begins above the view.
    const QRectF rect = browser->document()->documentLayout()->blockBoundingRect(block);
    return static_cast<int>(rect.top()) - browser->verticalScrollBar()->value();
}

// Sends the event straight to the widget, so neither the pointer's place nor the focus matters. A
// delta of 120 is one notch of an ordinary wheel; positive turns away from the user and scrolls
// up, negative scrolls down. sendEvent returns after the event was handled, so a result can be
// checked on the next line.
void wheel(QWidget* widget, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// Takes the reader's way: Ctrl+L on the window, the text typed key by key, then Return. It
// therefore tests the shortcut and the field's handling of keys along with the reading of the
// reference.
void type_reference(MainWindow& window, const QString& text) {
    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
    auto* field = appfix::part<QLineEdit>(&window, "gotoField");
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

QString goto_message(MainWindow& window) {
    auto* message = appfix::part<QLabel>(&window, "gotoMessage");
    // A hidden label counts as no message, whatever text it may still hold, so tests see what the
    // reader sees.
    return message->isVisible() ? message->text() : QString();
}

}  // namespace

// The first half tests one pane at a time, the second half reading through the window. A test acts
// by input events, by a setter on the state followed by refresh_all, or by MainWindow::navigate,
// and then compares state, settings file and shown page, which have to agree. Each test has its
// own Fixture; the ui recording is common to all and is emptied by init.
class TestReading : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Recording has to be on before the first test, as any question would otherwise open a modal
    // box. bookmark_question_box switches it off for one call and restores it.
    void initTestCase() { ui::set_recording(true); }
    void init() { ui::clear_recorded_messages(); }
    void cleanup() {
        // Checked after every row, with the recorded texts as the failure message. Bookmark
        // questions are recorded in a list of their own, read by recorded_questions, and do not
        // fail a test here.
        QVERIFY2(ui::recorded_messages().isEmpty(),
                 qPrintable(ui::recorded_messages().join(QLatin1Char('\n'))));
    }

    // ---- The pane: selectors, the chapter document, bookmarks, the active pane ----

    void construction() {
        Fixture f;
        f.open();
        ReaderPane& pane = f.pane(0);
        const appfix::PaneParts parts(pane);
        QCOMPARE(parts.header->objectName(), QStringLiteral("paneHeader"));
        QCOMPARE(parts.card->objectName(), QStringLiteral("readerCard"));
        QCOMPARE(pane.layout()->contentsMargins(), QMargins(10, 4, 10, 4));
        QCOMPARE(pane.layout()->spacing(), 6);
        QCOMPARE(parts.header->layout()->contentsMargins(), QMargins(6, 4, 6, 4));
        QCOMPARE(parts.header->layout()->spacing(), 6);
        QCOMPARE(parts.card->layout()->contentsMargins(), QMargins(0, 0, 0, 0));

        QLayout* row = parts.header->layout();
        const QList<QWidget*> order = {parts.edition_combo, parts.prev_book,    parts.book_combo,
                                       parts.next_book,     parts.prev_chapter, parts.chapter_combo,
                                       parts.next_chapter};
        // Guards the loop below: itemAt gives null beyond the last item, and a control added to
        // the end would otherwise go unnoticed.
        QCOMPARE(row->count(), order.size());
        for (int i = 0; i < order.size(); ++i) {
            QCOMPARE(row->itemAt(i)->widget(), order[i]);
        }
        QCOMPARE(parts.prev_book->text(), QStringLiteral("\u2039"));
        QCOMPARE(parts.next_book->text(), QStringLiteral("\u203A"));
        QCOMPARE(parts.prev_chapter->text(), QStringLiteral("\u2039"));
        QCOMPARE(parts.next_chapter->text(), QStringLiteral("\u203A"));
        QCOMPARE(parts.edition_combo->minimumWidth(), 128);
        // The policies share out the header's width: edition and chapter take no more than their
        // size hint, and the book selector, which holds the longest names, gets what is left.
        QCOMPARE(parts.edition_combo->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
        QCOMPARE(parts.book_combo->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(parts.chapter_combo->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
        // Verse numbers are links with the scheme "bookmark". The browser must hand them to the
        // pane and not load them itself, which would replace the chapter.
        QVERIFY(!parts.browser->openLinks());
        QVERIFY(!parts.browser->openExternalLinks());
        QCOMPARE(parts.browser->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

        // Selector items carry their values; edition items carry the signature as tooltip.
        QCOMPARE(parts.edition_combo->count(), 3);
        QCOMPARE(parts.edition_combo->itemText(0), QStringLiteral("EN - DOVI_Re"));
        QCOMPARE(parts.edition_combo->itemData(0).toString(), QStringLiteral("DOVI_Re"));
        QCOMPARE(parts.edition_combo->itemData(0, Qt::ToolTipRole).toString(),
                 QStringLiteral("DOVI_Re - World English Bible"));
        QCOMPARE(parts.edition_combo->itemText(1), QStringLiteral("ES - SPA"));
        QCOMPARE(parts.book_combo->count(), 4);  // John has no verses
        QCOMPARE(parts.book_combo->itemData(3).toInt(), 40);
        QCOMPARE(parts.chapter_combo->count(), 3);
        QCOMPARE(parts.chapter_combo->itemText(2), QStringLiteral("Ch 3"));
        QCOMPARE(parts.chapter_combo->itemData(2).toInt(), 3);
    }

    // A stored chapter number is no count: the selector lists the chapters there are, and
    // names that look like markup are shown as written, however long, cut in lists.
    void hostile_edition_content() {
        Fixture f;
        {
            // A separate connection adds the rows and is closed at the end of the block, before
            // the window opens the same file.
            SQLite::Database db(f.db_path().toStdString(), SQLite::OPEN_READWRITE);
            db.exec(
                "INSERT INTO verses VALUES ('DOVI_Re', 1, 2147483647, 1, 'far away');"
                "INSERT INTO editions VALUES ('ZZ', '<img src=\"/dev/zero\"><h1>x</h1>',"
                " 'en', NULL, NULL);"
                "INSERT INTO verses VALUES ('ZZ', 1, 1, 1, 'z');"
                "INSERT INTO book_names VALUES ('ZZ', 1, printf('%.*c', 300, 'n'));");
        }
        f.open();
        ReaderPane& pane = f.pane(0);
        const appfix::PaneParts parts(pane);
        // Chapters 1, 2, 3 and 2147483647 make four items. Filling the selector up to the highest
        // stored number would not end in any useful time or memory.
        QCOMPARE(parts.chapter_combo->count(), 4);
        QCOMPARE(parts.chapter_combo->itemText(2), QStringLiteral("Ch 3"));
        QCOMPARE(parts.chapter_combo->itemText(3), QStringLiteral("Ch 2147483647"));
        parts.chapter_combo->setCurrentIndex(3);
        QCOMPARE(f.state->pane(0).chapter, 2147483647);
        QVERIFY(pane.html().contains(QStringLiteral("far away")));
        // The redraw after the choice rebuilds the selector, which must find its current item by
        // value, since here number and index are far apart.
        QCOMPARE(parts.chapter_combo->currentIndex(), 3);

        const int zz = parts.edition_combo->findData(QStringLiteral("ZZ"));
        QVERIFY(zz >= 0);
        const QString tip = parts.edition_combo->itemData(zz, Qt::ToolTipRole).toString();
        QVERIFY2(tip.contains(QStringLiteral("&lt;img src=\"/dev/zero\"&gt;")), qPrintable(tip));
        parts.edition_combo->setCurrentIndex(zz);
        QCOMPARE(f.state->pane(0).edition_id, QStringLiteral("ZZ"));
        // The list is given at most MAX_LISTED_NAME characters, the ellipsis counted, whereas the
        // stored name has 300.
        QCOMPARE(parts.book_combo->itemText(0),
                 QString(MAX_LISTED_NAME - 1, QLatin1Char('n')) + QChar(0x2026));
    }

    // Text size and number size are given side by side. They fit three quarters of the size,
    // rounded down, with 10 as the least: 14 gives 10 from 10.5, and 10 gives 10 and not 7.
    void chapter_document_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("font_key");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("num_size");

        QTest::newRow("dark, literata 16") << true << "literata" << 16 << "Literata" << 12;
        QTest::newRow("light, literata 16") << false << "literata" << 16 << "Literata" << 12;
        QTest::newRow("dark, serif 10") << true << "serif" << 10 << "Georgia" << 10;
        QTest::newRow("light, serif 14") << false << "serif" << 14 << "Georgia" << 10;
        QTest::newRow("dark, literata 15") << true << "literata" << 15 << "Literata" << 11;
        QTest::newRow("light, unknown key 28") << false << "Literata" << 28 << "Georgia" << 21;
    }

    // A bookmarked and a plain verse, compared with the whole expected document.
    void chapter_document() {
        QFETCH(bool, dark);
        QFETCH(QString, font_key);
        QFETCH(int, size);
        QFETCH(QString, family);
        QFETCH(int, num_size);

        Fixture f(appfix::Texts::None);
        // Two short verses of its own, one to be bookmarked, so the expected body can be written
        // out in full. The file has to exist before f.open.
        fixture::write_edition_db(f.db_path(), fixture::standard_books(),
                                  {{"DOVI_Re", "World English Bible", "en"}},
                                  {{"DOVI_Re", 1, 1, 1, "In the beginning."},
                                   {"DOVI_Re", 1, 1, 2, "And the earth was formless."}});
        MainWindow& w = f.open();
        f.state->store().add_bookmark(QStringLiteral("DOVI_Re"), 1, 1, 2);
        f.state->set_dark_mode(dark);
        f.state->set_font_key(font_key);
        f.state->set_font_size(size);
        // Neither the store nor the setters on the state draw anything here; refresh_all brings
        // bookmark, colours, font and size onto the page in one go.
        w.refresh_all();

        const QString body = QStringLiteral(
            "<p id='v1'><a name='v1'></a><a class='num' href='bookmark:1'>1</a> In the "
            "beginning.</p>\n"
            "<p id='v2'><a name='v2'></a><a class='num bookmarked' href='bookmark:2'>2</a> And "
            "the earth was formless.</p>");
        QCOMPARE(f.pane(0).html(), document(dark, family, size, num_size, body));
    }

    // However a chapter comes to be shown (anew, at a verse to go to, at a place to return
    // to, redrawn in place), the browser never gets the anchor names that make a long
    // chapter's layout take the square of its verses.
    void no_way_of_showing_gives_the_browser_anchor_names_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("a new chapter") << QStringLiteral("new");
        QTest::newRow("a verse to go to") << QStringLiteral("verse");
        QTest::newRow("a place to return to") << QStringLiteral("top");
        QTest::newRow("the same chapter redrawn") << QStringLiteral("same");
    }
    void no_way_of_showing_gives_the_browser_anchor_names() {
        QFETCH(QString, way);
        constexpr int VERSES = 2000;
        Fixture f(appfix::Texts::None);
        // chapter_block makes verses for every chapter up to the given one, so the loop keeps
        // chapter 2 alone. Genesis 1 then has 3 verses and Genesis 2 has 2000: the window opens on
        // the short chapter, and the long one is reached solely in the way under test.
        std::vector<fixture::VerseRow> rows = fixture::chapter_block("DOVI_Re", 1, 1, 3);
        for (const fixture::VerseRow& row : fixture::chapter_block("DOVI_Re", 1, 2, VERSES)) {
            if (row.chapter == 2) {
                rows.push_back(row);
            }
        }
        fixture::write_edition_db(f.db_path(), fixture::standard_books(),
                                  {{"DOVI_Re", "World English Bible", "en"}}, rows);
        MainWindow& w = f.open();
        const QString id = QStringLiteral("DOVI_Re");
        if (way == QLatin1String("verse")) {
            // The three forms of Place differ in what the view is to show: a verse to go to and
            // mark, a verse with an offset of 0 that was at the top of the view, or just the
            // chapter, which is also the first step of the redraw case.
            f.state->go_to_place(0, Place{id, 1, 2, 1500});
        } else if (way == QLatin1String("top")) {
            f.state->go_to_place(0, Place{id, 1, 2, std::nullopt, TopOfView{1500, 0}});
        } else {
            f.state->go_to_place(0, Place{id, 1, 2, std::nullopt});
        }
        w.refresh_all();
        // The new bookmark changes the HTML of a chapter that is already shown, so the second
        // refresh has to redraw it in place and does not find it unchanged.
        if (way == QLatin1String("same")) {
            f.state->store().add_bookmark(id, 1, 2, 7);
            w.refresh_all();
        }
        const appfix::PaneParts parts(f.pane(0));
        QTextDocument* document = parts.browser->document();
        // One text block for each verse. This is what lets block_of_verse and verse_of_block
        // translate between blocks and verses.
        QCOMPARE(document->blockCount(), VERSES);
        QVERIFY(f.pane(0).html().contains(QStringLiteral("<a name='v2000'></a>")));
        int named = 0;
        // allFormats lists the distinct formats of the document, so an anchor name set on any
        // piece of text would be found, without walking through 2000 blocks.
        for (const QTextFormat& format : document->allFormats()) {
            named += format.hasProperty(QTextFormat::AnchorName) ? 1 : 0;
        }
        QCOMPARE(named, 0);
        // Verses are found by their number links all the same.
        QCOMPARE(verse_of_block(block_of_verse(document, 1500)), 1500);
    }

    // The browser holds the chapter without anchor names: the toolkit compares each distinct
    // one with all earlier ones, so a chapter of many verses took the square of their number
    // to show. The chapter HTML stays as it is, and only the names leave the shown form.
    void shown_chapter_has_no_anchor_names() {
        Fixture f(appfix::Texts::None);
        fixture::write_edition_db(f.db_path(), fixture::standard_books(),
                                  {{"DOVI_Re", "World English Bible", "en"}},
                                  fixture::chapter_block("DOVI_Re", 1, 1, 300));
        f.open();
        f.state->store().add_bookmark(QStringLiteral("DOVI_Re"), 1, 1, 7);
        ReaderPane& pane = f.pane(0);
        const appfix::PaneParts parts(pane);
        // The names are still in the HTML that the pane returns. The check keeps the test honest:
        // without it, a count of zero below could simply mean that they had not been made at all.
        QVERIFY(pane.html().contains(QLatin1String("<p id='v300'><a name='v300'></a>")));
        int named = 0;
        for (const QTextFormat& format : parts.browser->document()->allFormats()) {
            named += format.hasProperty(QTextFormat::AnchorName) ? 1 : 0;
        }
        QCOMPARE(named, 0);
        QCOMPARE(parts.browser->document()->blockCount(), 300);
        QCOMPARE(verse_of_block(block_of_verse(parts.browser->document(), 300)), 300);
        // The last paragraph reads as number, space and verse text. The fixture's verse text is
        // itself edition, book number and chapter:verse, a form that copy_with_the_reference
        // relies on too.
        QCOMPARE(parts.browser->document()->lastBlock().text(),
                 QStringLiteral("300 DOVI_Re 1 1:300"));

        QString expected = pane.html();
        // The expected text is made with two plain replacements over the whole page: the id is cut
        // out of each verse paragraph, and the empty named anchor goes altogether. The rest,
        // number links and style block included, has to come through unchanged.
        expected.replace(QRegularExpression(QStringLiteral("<p id='v\\d+'")), QStringLiteral("<p"));
        expected.replace(QRegularExpression(QStringLiteral("<a name='v\\d+'></a>")), QString());
        // A harder paragraph: the class that follows the id must stay, and the verse text quotes
        // such a tag in escaped form. The quoted one is text, so it has to remain although it
        // resembles what is removed.
        const QString marked = QStringLiteral(
            "<p id='v2' class='target'><a name='v2'></a><a class='num bookmarked' "
            "href='bookmark:2'>2</a> a &lt;p id=&#x27;v3&#x27;&gt; b</p>");
        QCOMPARE(chapter_display_html(pane.html()), expected);
        QCOMPARE(
            chapter_display_html(marked),
            QStringLiteral("<p class='target'><a class='num bookmarked' href='bookmark:2'>2</a> "
                           "a &lt;p id=&#x27;v3&#x27;&gt; b</p>"));
    }

    void empty_edition_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }

    void empty_edition() {
        QFETCH(bool, dark);
        Fixture f;
        // Only the look and one pane are given; what the file leaves out takes its default, which
        // is why the expected page has Literata at 16. The pane starts in chapter 2, so the single
        // item "Ch 1" comes from the change of edition.
        f.write_settings(ordered_json{
            {"dark_mode", dark}, {"panes", ordered_json::array({pane_json("DOVI_Re", 1, 2)})}});
        f.open();
        ReaderPane& pane = f.pane(0);
        const appfix::PaneParts parts(pane);
        parts.edition_combo->setCurrentIndex(parts.edition_combo->findData(QStringLiteral("ZERO")));

        QCOMPARE(f.state->pane(0).edition_id, QStringLiteral("ZERO"));
        // A choice in the selector is saved at once, even when the chosen edition has nothing to
        // show.
        QCOMPARE(f.settings()["panes"][0]["edition_id"].get<std::string>(), std::string("ZERO"));
        QCOMPARE(parts.book_combo->count(), 0);
        QCOMPARE(parts.chapter_combo->count(), 1);
        QCOMPARE(parts.chapter_combo->itemText(0), QStringLiteral("Ch 1"));
        QCOMPARE(pane.html(),
                 document(dark, QStringLiteral("Literata"), 16, 12,
                          QStringLiteral("<p class='empty'>Not available in this edition</p>")));
        QVERIFY(!f.ui().chapter_slider->isEnabled());
        QCOMPARE(f.ui().chapter_count_label->text(), QStringLiteral("1"));
    }

    void markup_is_shown_literally() {
        // Holds tags, both kinds of quotes, a bare ampersand and an entity in written form, so
        // each replacement and their order are tested. If the ampersand were escaped last, the
        // entities made for the brackets would be broken.
        const QString raw = QStringLiteral("<b>\"Tom\" & 'Jerry'</b> &amp; a<br>b");
        Fixture f(appfix::Texts::None);
        fixture::write_edition_db(f.db_path(), fixture::standard_books(),
                                  {{"DOVI_Re", "World English Bible", "en"}},
                                  {{"DOVI_Re", 1, 1, 1, raw.toStdString()}});
        f.open();
        QVERIFY(f.pane(0).html().contains(QStringLiteral(
            "</a> &lt;b&gt;&quot;Tom&quot; &amp; &#x27;Jerry&#x27;&lt;/b&gt; &amp;amp; "
            "a&lt;br&gt;b</p>")));
        QCOMPARE(f.parts(0).browser->toPlainText(), QStringLiteral("1 ") + raw);
    }

    void edition_missing_from_the_list() {
        Fixture f;
        MainWindow& w = f.open();
        // set_edition accepts an id that no edition has. This is the situation after an edition
        // has disappeared from the store while the state still names it.
        f.state->set_edition(QStringLiteral("GONE"));
        w.refresh_all();
        ReaderPane& pane = f.pane(0);
        const appfix::PaneParts parts(pane);
        QCOMPARE(parts.edition_combo->currentIndex(), 0);
        QCOMPARE(parts.edition_combo->currentData().toString(), QStringLiteral("DOVI_Re"));
        // State and selector differ here, and have to: were the selector's fallback to index 0
        // taken as a choice, a mere redraw would change the reader's edition.
        QCOMPARE(f.state->pane(0).edition_id, QStringLiteral("GONE"));
        QCOMPARE(parts.book_combo->count(), 0);
        QVERIFY(pane.html().contains(QStringLiteral("Not available in this edition")));
    }

    void bookmark_toggle_by_clicking_the_number() {
        Fixture f;
        f.write_settings(
            split_settings(pane_json("DOVI_Re", 1, 1), pane_json("SPA", 40, 1), false, 0));
        f.open();
        f.remove_settings();
        ReaderPane& pane = f.pane(0);
        const appfix::PaneParts parts(pane);
        QScrollBar* other = f.parts(1).browser->verticalScrollBar();
        // Pane 1 is scrolled by hand to a value other than zero, so that a redraw which starts
        // again at the top can be told from one that keeps the place.
        other->setValue(60);

        const QPoint number = appfix::verse_number_position(parts.browser, 2);
        QVERIFY(number.x() >= 0);
        ui::set_next_answer(QMessageBox::Yes);
        // Pane 0 is active already, so this click changes nothing but the bookmark. That makes the
        // later check for an absent settings file meaningful.
        QTest::mouseClick(parts.browser->viewport(), Qt::LeftButton, {}, number);
        QVERIFY(f.state->store().is_bookmarked(QStringLiteral("DOVI_Re"), 1, 1, 2));
        QCOMPARE(bookmark_rows(*f.state), 1);
        QVERIFY(pane.html().contains(QStringLiteral("class='num bookmarked' href='bookmark:2'")));
        // Every visible pane is redrawn and keeps its place.
        QCOMPARE(other->value(), 60);

        ui::set_next_answer(QMessageBox::Yes);
        QTest::mouseClick(parts.browser->viewport(), Qt::LeftButton, {},
                          appfix::verse_number_position(parts.browser, 2));
        QVERIFY(!f.state->store().is_bookmarked(QStringLiteral("DOVI_Re"), 1, 1, 2));
        QCOMPARE(bookmark_rows(*f.state), 0);
        QVERIFY(pane.html().contains(QStringLiteral("class='num' href='bookmark:2'")));
        // The toggle is no state action: the settings file stays unwritten.
        QVERIFY(!f.settings_exist());
    }

    void bookmark_toggle_declined() {
        Fixture f;
        f.write_settings(
            split_settings(pane_json("DOVI_Re", 1, 1), pane_json("DOVI_Re", 1, 2), false, 0));
        f.open();
        f.remove_settings();
        ReaderPane& pane = f.pane(1);
        const appfix::PaneParts parts(pane);
        const QString before = pane.html();

        // The answer No must leave both table and page alone. The press itself still activates
        // pane 1, independently of the question that follows it.
        ui::set_next_answer(QMessageBox::No);
        QTest::mouseClick(parts.browser->viewport(), Qt::LeftButton, {},
                          appfix::verse_number_position(parts.browser, 3));
        QCOMPARE(bookmark_rows(*f.state), 0);
        QCOMPARE(pane.html(), before);
        // The press made the pane active; that alone was written.
        QCOMPARE(f.state->active_pane(), 1);
        QCOMPARE(f.settings()["active_pane"].get<int>(), 1);
    }

    // The real question box: its title, text, buttons and default.
    void bookmark_question_box() {
        Fixture f;
        f.open();
        f.state->store().add_bookmark(QStringLiteral("DOVI_Re"), 1, 1, 2);
        QString title;
        QString text;
        bool yes_default = false;
        bool yes_and_no = false;
        // The call further down does not return while the box is open, so the box is examined from
        // a timer that fires in the box's event loop. If no modal box is found, the strings stay
        // empty and the comparisons fail.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                return;
            }
            title = box->windowTitle();
            text = box->text();
            // defaultButton returns a QPushButton and button a QAbstractButton, hence the cast to
            // a common type before the pointers are compared.
            yes_default = static_cast<QAbstractButton*>(box->defaultButton()) ==
                          box->button(QMessageBox::Yes);
            yes_and_no = box->standardButtons() == (QMessageBox::Yes | QMessageBox::No);
            box->button(QMessageBox::Yes)->click();
        });
        ui::set_recording(false);
        f.pane(0).open_verse_action(QUrl(QStringLiteral("bookmark:2")));
        // Must come before the first comparison: a failed QCOMPARE returns from the function, and
        // recording would stay off for the tests that follow.
        ui::set_recording(true);
        QCOMPARE(title, QStringLiteral("Bookmark"));
        QCOMPARE(text, QStringLiteral("Remove bookmark for verse 2?"));
        QVERIFY(yes_default);
        QVERIFY(yes_and_no);
        QCOMPARE(bookmark_rows(*f.state), 0);
    }

    void links_without_a_verse_are_ignored_data() {
        QTest::addColumn<QString>("link");
        QTest::newRow("other scheme") << "https://example.org/3";
        QTest::newRow("no number") << "bookmark:";
        // The part after the colon has to be a whole number. Reading digits up to the first other
        // character would accept the last row as verse 3.
        QTest::newRow("not a number") << "bookmark:three";
        QTest::newRow("number with tail") << "bookmark:3x";
    }

    void links_without_a_verse_are_ignored() {
        QFETCH(QString, link);
        Fixture f;
        f.write_settings(
            split_settings(pane_json("DOVI_Re", 1, 1), pane_json("DOVI_Re", 1, 2), false, 0));
        f.open();
        f.remove_settings();
        // Called on the inactive pane, so a link that was acted on in part would be seen as a
        // change of the active pane or as a new settings file. The call with "bookmark:3" then
        // shows that the same pane and chapter do respond.
        f.pane(1).open_verse_action(QUrl(link));
        QCOMPARE(f.state->active_pane(), 0);
        QVERIFY(!f.settings_exist());
        QCOMPARE(bookmark_rows(*f.state), 0);

        // The same pane with a verse number: it becomes active and the verse is marked.
        ui::set_next_answer(QMessageBox::Yes);
        f.pane(1).open_verse_action(QUrl(QStringLiteral("bookmark:3")));
        QCOMPARE(f.state->active_pane(), 1);
        QVERIFY(f.state->store().is_bookmarked(QStringLiteral("DOVI_Re"), 1, 2, 3));
    }

    void selectors_navigate() {
        Fixture f;
        f.write_settings(
            split_settings(pane_json("DOVI_Re", 1, 1), pane_json("DOVI_Re", 1, 1), false, 0));
        MainWindow& w = f.open();
        f.remove_settings();
        // Rebuilding the selectors navigates nowhere.
        w.refresh_all();
        QVERIFY(!f.settings_exist());

        // A press on the inactive pane's book selector makes it active before the choice.
        ReaderPane& right = f.pane(1);
        const appfix::PaneParts right_parts(right);
        // Two things happen in order: the press activates pane 1, and the choice then moves the
        // active pane. In the other order the book would change in pane 0.
        QTest::mousePress(right_parts.book_combo, Qt::LeftButton);
        QCOMPARE(f.state->active_pane(), 1);
        right_parts.book_combo->hidePopup();
        right_parts.book_combo->setCurrentIndex(right_parts.book_combo->findData(2));
        QCOMPARE(f.state->pane(1).conical, 2);
        QCOMPARE(f.state->pane(0).conical, 1);
        QCOMPARE(f.settings()["panes"][1]["conical"].get<int>(), 2);

        right_parts.chapter_combo->setCurrentIndex(1);
        QCOMPARE(f.state->pane(1).chapter, 2);
        // The label in the window's bar follows the active pane, which by now is pane 1.
        QCOMPARE(f.ui().chapter_label->text(), QStringLiteral("2"));

        right_parts.edition_combo->setCurrentIndex(
            right_parts.edition_combo->findData(QStringLiteral("SPA")));
        QCOMPARE(f.state->pane(1).edition_id, QStringLiteral("SPA"));
        // SPA has one chapter of Exodus: same book, chapter brought into range.
        QCOMPARE(f.state->pane(1).conical, 2);
        QCOMPARE(f.state->pane(1).chapter, 1);
        QCOMPARE(right_parts.book_combo->currentText(), QStringLiteral("\u00C9xodo"));
        QCOMPARE(f.settings()["panes"][1]["edition_id"].get<std::string>(), std::string("SPA"));

        // Locked: both panes move, each within its own edition's books.
        QTest::mouseClick(f.ui().lock_button, Qt::LeftButton);
        // Turning the lock on moves pane 0 to the place of the active pane 1, from Genesis to
        // Exodus.
        QCOMPARE(f.state->pane(0).conical, 2);
        QTest::mouseClick(f.ui().next, Qt::LeftButton);
        QCOMPARE(f.state->pane(0).conical, 2);
        // Both panes stood in Exodus 1. Pane 0 has a second chapter to go to, while pane 1 has
        // reached the end of Exodus in SPA and steps into book 40.
        QCOMPARE(f.state->pane(0).chapter, 2);
        QCOMPARE(f.state->pane(1).conical, 40);  // SPA lacks Leviticus
        // A choice made in one locked pane is given to both, which brings them together again
        // after they had parted.
        right_parts.book_combo->setCurrentIndex(right_parts.book_combo->findData(1));
        QCOMPARE(f.state->pane(0).conical, 1);
        QCOMPARE(f.state->pane(1).conical, 1);
        right_parts.chapter_combo->setCurrentIndex(1);
        QCOMPARE(f.state->pane(0).chapter, 2);
        QCOMPARE(f.state->pane(1).chapter, 2);
        QCOMPARE(f.parts(0).chapter_combo->currentText(), QStringLiteral("Ch 2"));
    }

    void watched_widgets_make_the_pane_active_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("activates");
        for (const char* name :
             {"pane", "card", "browser", "viewport", "edition_combo", "book_combo", "chapter_combo",
              "prev_book", "next_book", "prev_chapter", "next_chapter", "header free area"}) {
            // The name serves as the row's title and as its data; Qt Test turns the C string into
            // the QString that the column asks for.
            QTest::newRow(name) << name << true;
        }
        QTest::newRow("scroll bar") << "scroll bar" << false;
    }

    void watched_widgets_make_the_pane_active() {
        QFETCH(QString, target);
        QFETCH(bool, activates);
        Fixture f;
        f.write_settings(
            split_settings(pane_json("DOVI_Re", 40, 1), pane_json("SPA", 40, 1), false, 0));
        f.open();
        ReaderPane& pane = f.pane(1);
        const appfix::PaneParts parts(pane);
        const QMap<QString, QWidget*> widgets = {
            {QStringLiteral("pane"), &pane},
            {QStringLiteral("card"), parts.card},
            {QStringLiteral("browser"), parts.browser},
            {QStringLiteral("viewport"), parts.browser->viewport()},
            {QStringLiteral("edition_combo"), parts.edition_combo},
            {QStringLiteral("book_combo"), parts.book_combo},
            {QStringLiteral("chapter_combo"), parts.chapter_combo},
            {QStringLiteral("prev_book"), parts.prev_book},
            {QStringLiteral("next_book"), parts.next_book},
            {QStringLiteral("prev_chapter"), parts.prev_chapter},
            {QStringLiteral("next_chapter"), parts.next_chapter},
            {QStringLiteral("header free area"), parts.header},
            {QStringLiteral("scroll bar"), parts.browser->verticalScrollBar()}};
        // value returns null for a name missing from the map, so a misspelt row stops at the next
        // line and does not crash.
        QWidget* widget = widgets.value(target);
        QVERIFY(widget);
        QVERIFY(widget->isVisible());

        // Two pixels from the right edge lies inside the header's margin of 6, where no button or
        // selector covers it. The other targets are pressed in the middle.
        const QPoint at = target == QLatin1String("header free area")
                              ? QPoint(parts.header->width() - 2, parts.header->height() / 2)
                              : QPoint(widget->width() / 2, widget->height() / 2);
        QTest::mousePress(widget, Qt::LeftButton, {}, at);
        QCOMPARE(f.state->active_pane(), activates ? 1 : 0);
        // Released away from the widget: no button fires, no position changes.
        QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(-20, -20));
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            combo->hidePopup();
        }
        // Book and chapter are as they were: had the release counted as a click, next_chapter for
        // one would have led to chapter 2.
        QCOMPARE(f.state->pane(1).conical, 40);
        QCOMPARE(f.state->pane(1).chapter, 1);
    }

    void focus_makes_the_pane_active() {
        Fixture f;
        f.write_settings(
            split_settings(pane_json("DOVI_Re", 1, 1), pane_json("SPA", 1, 1), false, 0));
        f.open();
        // The focus reason matters: Tab activates the pane, whereas
        // leaving_the_window_keeps_the_active_pane shows that other reasons do not.
        f.parts(1).chapter_combo->setFocus(Qt::TabFocusReason);
        QCOMPARE(f.state->active_pane(), 1);
        f.parts(0).browser->setFocus(Qt::TabFocusReason);
        QCOMPARE(f.state->active_pane(), 0);
    }

    void active_property_only_while_split() {
        Fixture f;
        f.write_settings(
            split_settings(pane_json("DOVI_Re", 1, 1), pane_json("SPA", 1, 1), false, 1));
        f.open();
        QVERIFY(f.parts(1).card->property("active").toBool());
        QVERIFY(f.parts(1).header->property("active").toBool());
        QVERIFY(!f.parts(0).card->property("active").toBool());
        QVERIFY(!f.parts(0).header->property("active").toBool());

        QTest::mouseClick(f.ui().split_button, Qt::LeftButton);
        // Closing the split makes pane 0 the active one, although pane 1 was active before, since
        // it is the pane that stays visible. No pane is marked then, as there is nothing to tell
        // apart.
        QCOMPARE(f.state->active_pane(), 0);
        QVERIFY(!f.parts(0).card->property("active").toBool());
        QVERIFY(!f.parts(0).header->property("active").toBool());
        // Tells a property set to false from one that was not set at all, because toBool gives
        // false for both.
        QVERIFY(f.parts(0).card->property("active").isValid());
    }

    // ---- Reading through the window ----

    // Clicking a verse number in a scrolled inactive pane asks about that verse, and the
    // pane stays where it was.
    void inactive_pane_click_names_the_clicked_verse() {
        Fixture f;
        f.write_settings(
            settings(pane_json("DOVI_Re", 1, 1), pane_json("SPA", 40, 1), true, false, 0));
        f.open();
        ReaderPane& pane = f.pane(1);
        const appfix::PaneParts parts(pane);
        QScrollBar* bar = parts.browser->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        // The value is read back because the bar limits what it is given. A value above zero also
        // proves that the chapter is longer than the view, without which the test would show
        // nothing.
        const int scrolled = bar->value();
        QVERIFY(scrolled > 0);
        const int verse = verse_in_view_middle(pane);
        // Verse 1 would also be hit in a pane that had jumped to its top, so the clicked verse has
        // to be a later one.
        QVERIFY(verse > 1);

        ui::set_next_answer(QMessageBox::Yes);
        QTest::mouseClick(parts.browser->viewport(), Qt::LeftButton, {},
                          appfix::verse_number_position(parts.browser, verse));
        QCOMPARE(f.state->active_pane(), 1);
        // Title and text are recorded as one string joined by a colon. The list must equal this
        // single entry, so the click asked once and about the verse that was under the pointer
        // before the pane became active.
        QCOMPARE(ui::recorded_questions(),
                 QStringList{QStringLiteral("Bookmark: Add bookmark for verse %1?").arg(verse)});
        QVERIFY(f.state->store().is_bookmarked(QStringLiteral("SPA"), 40, 1, verse));
        QCOMPARE(bar->value(), scrolled);
    }

    void same_chapter_keeps_its_place_data() {
        QTest::addColumn<QString>("change");
        // The five things that redraw a chapter without leaving it: another active pane, a
        // bookmark, the colours, the font and the size.
        for (const char* change : {"activation", "bookmark", "look", "font", "size"}) {
            QTest::newRow(change) << change;
        }
    }

    void same_chapter_keeps_its_place() {
        QFETCH(QString, change);
        Fixture f;
        f.write_settings(
            settings(pane_json("DOVI_Re", 40, 1), pane_json("SPA", 40, 1), true, false, 0));
        MainWindow& w = f.open();
        std::array<int, 2> verses{};
        for (int index : {0, 1}) {
            QScrollBar* bar = f.parts(index).browser->verticalScrollBar();
            bar->setValue(bar->maximum() / 2);
            // The place is kept as a verse and not as a scroll value, since a new font or size
            // changes the height of every paragraph. The same verse then stands at quite another
            // pixel.
            verses[index] = view_place(f.parts(index).browser).verse;
            QVERIFY(verses[index] > 1);
        }
        if (change == QLatin1String("activation")) {
            QTest::mouseClick(f.parts(1).browser->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
            QCOMPARE(f.state->active_pane(), 1);
        } else if (change == QLatin1String("bookmark")) {
            ui::set_next_answer(QMessageBox::Yes);
            f.pane(0).open_verse_action(QUrl(QStringLiteral("bookmark:%1").arg(verses[0])));
        } else {
            // The dialog comes as a plain pointer that the caller owns. Its setters take effect at
            // once, with no confirmation, so the places can be checked after the branch.
            std::unique_ptr<SettingsDialog> dialog(w.make_settings_dialog());
            if (change == QLatin1String("look")) {
                dialog->set_dark(!f.state->dark_mode());
            } else if (change == QLatin1String("font")) {
                f.state->set_font_key(QStringLiteral("serif"));
                w.refresh_all();
            } else {
                dialog->set_size(24);
            }
        }
        for (int index : {0, 1}) {
            QCOMPARE(view_place(f.parts(index).browser).verse, verses[index]);
        }
        // A move to another chapter starts at the top.
        w.navigate([](AppState& s) { s.next_chapter(); });
        // The active pane is looked up and not assumed: in the activation row it is pane 1, in the
        // others pane 0.
        QCOMPARE(f.parts(f.state->active_pane()).browser->verticalScrollBar()->value(), 0);
    }

    // The window losing and regaining the focus makes no pane active and writes nothing.
    void leaving_the_window_keeps_the_active_pane() {
        Fixture f;
        f.write_settings(
            settings(pane_json("DOVI_Re", 1, 1), pane_json("SPA", 1, 1), true, false, 1));
        MainWindow& w = f.open();
        // The focus is left in pane 0 by the program, not by the reader.
        f.parts(0).browser->setFocus(Qt::OtherFocusReason);
        QCOMPARE(f.state->active_pane(), 1);
        // Content and time are both noted, because saving the same settings again would leave the
        // bytes equal. The short wait makes sure that such a save would get a later time.
        const QByteArray bytes = file_bytes(f.settings_path());
        const QDateTime written = QFileInfo(f.settings_path()).lastModified();
        QTest::qWait(20);

        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // The window events are also sent by hand, after the real change of window, so that the
        // handlers run even where the platform delivers few of them.
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(&w, &deactivate);
        QFocusEvent focus_out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(f.parts(0).browser, &focus_out);

        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&w, &activate);
        QEvent change(QEvent::ActivationChange);
        QApplication::sendEvent(&w, &change);
        // The focus comes back to pane 0 with the reason of a window change, and then of a closed
        // popup. Neither is a choice of the reader, so pane 1 has to stay active although the
        // focus is in pane 0.
        QFocusEvent focus_in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(f.parts(0).browser, &focus_in);
        QFocusEvent popup_in(QEvent::FocusIn, Qt::PopupFocusReason);
        QApplication::sendEvent(f.parts(0).book_combo, &popup_in);

        QCOMPARE(f.state->active_pane(), 1);
        QCOMPARE(file_bytes(f.settings_path()), bytes);
        QCOMPARE(QFileInfo(f.settings_path()).lastModified(), written);

        // The next Right key moves the pane that was active.
        QTest::keyClick(&w, Qt::Key_Right);
        QCOMPARE(f.state->pane(1).chapter, 2);
        QCOMPARE(f.state->pane(0).chapter, 1);
    }

    // After a choice in a selector, its keys go on choosing; the wheel over a selector or
    // the slider without the focus changes book or chapter, not the text.
    // The same through real input under an X server: test_panekeys.
    void selectors_give_back_keys_and_wheel() {
        Fixture f;
        f.write_settings(single(pane_json("DOVI_Re", 1, 1)));
        MainWindow& w = f.open();
        ReaderPane& pane = f.pane(0);
        const appfix::PaneParts parts(pane);
        parts.book_combo->setFocus(Qt::MouseFocusReason);
        // A choice made by key sends the focus to the text. The next Down therefore goes to the
        // browser, and the book remains 2.
        QTest::keyClick(parts.book_combo, Qt::Key_Down);
        QCOMPARE(f.state->pane(0).conical, 2);
        QCOMPARE(QApplication::focusWidget(), parts.browser);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(f.state->pane(0).conical, 2);

        w.navigate([](AppState& s) { s.set_book(40); });
        parts.chapter_combo->setFocus(Qt::MouseFocusReason);
        // In a closed selector PageDown moves one item on, from chapter 1 to 2, and then gives up
        // the focus as Down did.
        QTest::keyClick(parts.chapter_combo, Qt::Key_PageDown);
        QCOMPARE(f.state->pane(0).chapter, 2);
        QCOMPARE(QApplication::focusWidget(), parts.browser);

        // A wheel over a closed selector scrolls the text; over the slider it steps chapters.
        w.navigate([](AppState& s) { s.set_chapter(1); });
        QScrollBar* text_bar = parts.browser->verticalScrollBar();
        QCOMPARE(text_bar->value(), 0);
        // The selector passes the wheel on to the text: one notch down moves the text off its top,
        // and the notch up over the chapter selector brings it back to 0. Book, chapter and
        // edition stay the same all the while.
        wheel(parts.book_combo, -120);
        QCOMPARE(f.state->pane(0).conical, 40);
        QVERIFY(text_bar->value() > 0);
        wheel(parts.chapter_combo, 120);
        QCOMPARE(f.state->pane(0).chapter, 1);
        QCOMPARE(text_bar->value(), 0);
        wheel(parts.edition_combo, -120);
        QCOMPARE(f.state->pane(0).edition_id, QStringLiteral("DOVI_Re"));
        // A notch upwards raises the slider's value, so the chapter goes from 1 to 2. The slider
        // does not take the focus from the text by this.
        wheel(f.ui().chapter_slider, 120);
        QCOMPARE(f.state->pane(0).chapter, 2);
        QCOMPARE(QApplication::focusWidget(), parts.browser);
    }

    void go_to_a_reference_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("conical");
        QTest::addColumn<int>("chapter");
        QTest::addColumn<int>("verse");  // 0: none
        // The rows vary the name (full, shortened, Spanish, capitals, a two-letter form) and the
        // separator before the verse, which may be a colon, a comma or a full stop. "Mateo" is
        // found although the pane shows the English edition.
        QTest::newRow("book and chapter") << "Exodus 2" << 2 << 2 << 0;
        QTest::newRow("abbreviated with verse") << "gen 2:3" << 1 << 2 << 3;
        QTest::newRow("Spanish name, comma") << "Mateo 2,30" << 40 << 2 << 30;
        QTest::newRow("accents folded") << "GENESIS 3.1" << 1 << 3 << 1;
        QTest::newRow("osis abbreviation") << "mt 1:38" << 40 << 1 << 38;
    }

    void go_to_a_reference() {
        QFETCH(QString, text);
        QFETCH(int, conical);
        QFETCH(int, chapter);
        QFETCH(int, verse);
        Fixture f;
        f.write_settings(single(pane_json("DOVI_Re", 1, 1)));
        MainWindow& w = f.open();
        type_reference(w, text);
        // Checked first, because a reference that was not understood leaves a message, which
        // explains a failure better than a wrong chapter number.
        QCOMPARE(goto_message(w), QString());
        QCOMPARE(f.state->pane(0).conical, conical);
        QCOMPARE(f.state->pane(0).chapter, chapter);
        QCOMPARE(f.settings()["panes"][0]["chapter"].get<int>(), chapter);
        ReaderPane& pane = f.pane(0);
        const appfix::PaneParts parts(pane);
        // A reference without a verse marks nothing, so there is no paragraph to look for and the
        // rest of the test does not apply.
        if (verse == 0) {
            QVERIFY(!pane.html().contains(QLatin1String("class='target'")));
            return;
        }
        QVERIFY(pane.html().contains(QStringLiteral("<p id='v%1' class='target'>").arg(verse)));
        // The HTML carries the class, but the colour is checked on the text block itself, as it is
        // in the document the browser shows that the mark must be visible.
        const QTextBlock block = block_of_verse(parts.browser->document(), verse);
        QCOMPARE(block.blockFormat().background().color(),
                 QColor(QLatin1String(palette(f.state->dark_mode()).target_verse)));
        // Near the top of the pane whenever the chapter goes on far enough below it.
        QTRY_VERIFY(parts.browser->verticalScrollBar()->value() > 0 || verse < 5);
        const int top = verse_top_in_view(pane, verse);
        // A verse close to the end of its chapter cannot be brought to the top, as the bar stops
        // at its maximum; the position is then left unchecked. Otherwise the verse may start from
        // one text size above the edge to a fifth of the view below it: with a size of 16 and a
        // view of 600 pixels, from -16 to 120.
        if (parts.browser->verticalScrollBar()->value() <
            parts.browser->verticalScrollBar()->maximum()) {
            QVERIFY2(top >= -f.state->font_size() && top <= parts.browser->viewport()->height() / 5,
                     qPrintable(QString::number(top)));
        }
        // Marked until the next move.
        QTest::keyClick(&w, Qt::Key_Left);
        QVERIFY(!pane.html().contains(QLatin1String("target")));
    }

    void references_that_lead_nowhere_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such book") << "xyz 3:16"
                                      << "No book named \u201Cxyz\u201D.";
        // The message names the book in full although "Gen" was typed, which shows that the book
        // was recognised and the chapter was what failed.
        QTest::newRow("no such chapter") << "Gen 51"
                                         << "Genesis has no chapter 51.";
        QTest::newRow("no such verse") << "Lev 1:9"
                                       << "Leviticus 1 has no verse 9.";
        QTest::newRow("not a reference") << "3:16"
                                         << "Type a book and a chapter, such as John 3:16.";
        // John is a known book, but this edition has no verses for it. That case has its own
        // message, apart from a name that matches no book.
        QTest::newRow("book the edition lacks") << "John 1"
                                                << "DOVI_Re has no John.";
    }

    void references_that_lead_nowhere() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        Fixture f;
        // The pane starts in Exodus and not at the default of Genesis 1, so that staying put can
        // be told from falling back to the start.
        f.write_settings(single(pane_json("DOVI_Re", 2, 1)));
        MainWindow& w = f.open();
        const QByteArray bytes = file_bytes(f.settings_path());
        type_reference(w, text);
        QCOMPARE(goto_message(w), message);
        QCOMPARE(f.state->pane(0).conical, 2);
        QCOMPARE(f.state->pane(0).chapter, 1);
        QCOMPARE(file_bytes(f.settings_path()), bytes);
        // Typing again clears the note; Escape hands the keys back to the text.
        auto* field = appfix::part<QLineEdit>(&w, "gotoField");
        // The message belongs to the text as it was when Return was pressed, so the first edit has
        // to remove it.
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(goto_message(w), QString());
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), f.parts(0).browser);
    }

    void go_to_moves_both_locked_panes() {
        Fixture f;
        f.write_settings(
            settings(pane_json("DOVI_Re", 1, 1), pane_json("SPA", 1, 1), true, true, 0));
        MainWindow& w = f.open();
        // Typed once while pane 0 is active; the lock takes book, chapter and marked verse over to
        // pane 1 in its own edition.
        type_reference(w, QStringLiteral("mat 2:4"));
        for (int index : {0, 1}) {
            QCOMPARE(f.state->pane(index).conical, 40);
            QCOMPARE(f.state->pane(index).chapter, 2);
            QVERIFY(f.pane(index).html().contains(QLatin1String("<p id='v4' class='target'>")));
        }
        // Left and Right inside the field move its cursor, not the chapter.
        auto* field = appfix::part<QLineEdit>(&w, "gotoField");
        field->setFocus(Qt::ShortcutFocusReason);
        // The same key steps back a chapter when the window gets it, so the field has to keep it
        // while it is being edited. A chapter of 1 would mean that the key had gone through.
        QTest::keyClick(field, Qt::Key_Left);
        QCOMPARE(f.state->pane(0).chapter, 2);
    }

    void back_and_forward_across_jumps() {
        Fixture f;
        f.write_settings(single(pane_json("DOVI_Re", 1, 1)));
        MainWindow& w = f.open();
        auto* back = appfix::part<QToolButton>(&w, "backButton");
        auto* forward = appfix::part<QToolButton>(&w, "forwardButton");
        QVERIFY(!back->isEnabled());
        // From here five moves each add the place they leave: Genesis 1, Exodus 2:3, SPA 40 2:5,
        // DOVI_Re 40 1:7 and DOVI_Re 40 2. The sixth stays in Leviticus 1 and adds none, so five
        // steps lead back to the beginning.
        type_reference(w, QStringLiteral("Exodus 2:3"));  // go-to
        w.navigate([](AppState& s) { s.go_to_bookmark(QStringLiteral("SPA"), 40, 2, 5); });
        w.navigate([](AppState& s) { s.go_to_random_verse(QStringLiteral("DOVI_Re"), 40, 1, 7); });
        f.parts(0).browser->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(&w, Qt::Key_Right);                                          // chapter step
        f.parts(0).book_combo->setCurrentIndex(f.parts(0).book_combo->findData(3));  // selector
        w.navigate([](AppState& s) { s.go_to_verse(3, 1, 2); });  // same chapter: no entry
        QVERIFY(back->isEnabled());

        using Stop = std::tuple<QString, int, int, int>;  // edition, book, chapter, marked
        // Puts the active edition, book, chapter and mark into one value, with 0 where no verse is
        // marked, so that a stop is compared as a whole.
        auto here = [&] {
            const PaneState& pane = f.state->pane(0);
            return Stop{pane.edition_id, pane.conical, pane.chapter,
                        f.state->marked_verse(0).value_or(0)};
        };
        // The stops in the order in which going back meets them, the latest first. The marked
        // verses 7, 5 and 3 return with their places; the two places reached without a verse have
        // 0.
        const QList<Stop> way_back = {{QStringLiteral("DOVI_Re"), 40, 2, 0},
                                      {QStringLiteral("DOVI_Re"), 40, 1, 7},
                                      {QStringLiteral("SPA"), 40, 2, 5},
                                      {QStringLiteral("DOVI_Re"), 2, 2, 3},
                                      {QStringLiteral("DOVI_Re"), 1, 1, 0}};
        // Going back is tried in its three forms, by Alt+Left, by the button and by the mouse's
        // own Back button. They share one history, so mixing them must not skip or repeat a stop.
        QTest::keyClick(&w, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(here(), way_back[0]);
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(here(), way_back[1]);
        QTest::mouseClick(f.parts(0).browser->viewport(), Qt::BackButton, {}, QPoint(5, 5));
        QCOMPARE(here(), way_back[2]);
        QTest::keyClick(&w, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(here(), way_back[3]);
        QTest::keyClick(&w, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(here(), way_back[4]);
        QVERIFY(!back->isEnabled());
        // One step beyond the first place does nothing: the state stays at Genesis 1.
        QTest::keyClick(&w, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(here(), way_back[4]);

        QVERIFY(forward->isEnabled());
        QTest::keyClick(&w, Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(here(), way_back[3]);
        QTest::mouseClick(f.parts(0).browser->viewport(), Qt::ForwardButton, {}, QPoint(5, 5));
        QCOMPARE(here(), way_back[2]);
        // A new move drops the places ahead.
        QTest::keyClick(&w, Qt::Key_Left);
        // Left moved from SPA 40 2 to another chapter while places ahead were still there. That is
        // a new path, so going forward to the old ones is no longer offered.
        QVERIFY(!forward->isEnabled());
        // The history lives for the run only.
        QVERIFY(!QString::fromStdString(f.settings().dump()).contains(QLatin1String("history")));
    }

    void zoom_keys_limits_and_saved_size() {
        Fixture f;
        f.write_settings(single(pane_json("DOVI_Re", 40, 1)));
        MainWindow& w = f.open();
        ReaderPane& pane = f.pane(0);
        const appfix::PaneParts parts(pane);
        QScrollBar* bar = parts.browser->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        const int verse = view_place(parts.browser).verse;

        QTest::keyClick(&w, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(f.state->font_size(), 17);
        // On many keyboards plus is the shifted equals key, so Ctrl with the plain key has to
        // enlarge as well.
        QTest::keyClick(&w, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(f.state->font_size(), 18);
        QCOMPARE(f.settings()["font_size"].get<int>(), 18);
        QVERIFY(pane.html().contains(QLatin1String("font-size: 18px")));
        // The text is larger and the scroll value with it, but the verse at the top of the view is
        // the one noted before.
        QCOMPARE(view_place(parts.browser).verse, verse);
        // Fifteen steps from 18 would give 33; the size stops at 28, the upper end of the range.
        // Likewise ten steps down from 16 would give 6, and it stops at 10.
        for (int i = 0; i < 15; ++i) {
            QTest::keyClick(&w, Qt::Key_Equal, Qt::ControlModifier);
        }
        QCOMPARE(f.state->font_size(), 28);
        QCOMPARE(f.settings()["font_size"].get<int>(), 28);
        QTest::keyClick(&w, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(f.state->font_size(), 16);
        for (int i = 0; i < 10; ++i) {
            QTest::keyClick(&w, Qt::Key_Minus, Qt::ControlModifier);
        }
        QCOMPARE(f.state->font_size(), 10);
        QCOMPARE(f.settings()["font_size"].get<int>(), 10);

        // Ctrl+wheel over the text zooms, and does not scroll.
        wheel(parts.browser->viewport(), 120, Qt::ControlModifier);
        QCOMPARE(f.state->font_size(), 11);
        wheel(parts.browser->viewport(), -120, Qt::ControlModifier);
        QCOMPARE(f.state->font_size(), 10);
        QCOMPARE(view_place(parts.browser).verse, verse);
        // The settings file keeps its form: the same members, in the same order.
        QStringList keys;
        const ordered_json stored = f.settings();
        for (const auto& item : stored.items()) {
            keys << QString::fromStdString(item.key());
        }
        // The test wrote four members, and the saved file has all seven in a fixed order.
        // ordered_json keeps the order of the file, which a sorted map would hide.
        QCOMPARE(keys, (QStringList{"split", "sync_locked", "active_pane", "dark_mode", "font_key",
                                    "font_size", "panes"}));
    }

    // A hand-edited size outside the offered range is read, drawn and written back as stored;
    // only a size no drawing could finish is drawn smaller, and the zoom keys step from the
    // stored size towards the offered range.
    void stored_size_kept_and_drawn_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("drawn");
        QTest::addColumn<int>("larger");   // after Ctrl+Plus
        QTest::addColumn<int>("smaller");  // after Ctrl+Minus
        QTest::newRow("offered") << 20 << 20 << 21 << 19;
        // 99 lies above the range of 10 to 28. Larger leaves it alone, as the step may not lead
        // further away, and smaller goes straight to 28. 8 behaves the same way at the lower end,
        // with 10 as the next size up.
        QTest::newRow("hand-edited 99") << 99 << 99 << 99 << 28;
        QTest::newRow("hand-edited 8") << 8 << 8 << 10 << 8;
        // Drawn at 200 but kept as 8000: the limit applies to the page, while the state and the
        // file hold on to the stored value.
        QTest::newRow("far beyond any screen") << 8000 << 200 << 8000 << 28;
    }

    void stored_size_kept_and_drawn() {
        QFETCH(int, stored);
        QFETCH(int, drawn);
        QFETCH(int, larger);
        QFETCH(int, smaller);
        // Each direction starts from a window and file of its own, since the first key press would
        // already have changed the stored size for the second.
        for (const bool zoom_in : {true, false}) {
            Fixture f;
            ordered_json settings = single(pane_json("DOVI_Re", 40, 1));
            settings["font_size"] = stored;
            f.write_settings(settings);
            MainWindow& w = f.open();
            QCOMPARE(f.state->font_size(), stored);
            QVERIFY(f.pane(0).html().contains(QStringLiteral("font-size: %1px").arg(drawn)));
            // Any save writes it back as it was.
            w.navigate([](AppState& s) { s.next_chapter(); });
            QCOMPARE(f.settings()["font_size"].get<int>(), stored);
            QTest::keyClick(&w, zoom_in ? Qt::Key_Plus : Qt::Key_Minus, Qt::ControlModifier);
            QCOMPARE(f.state->font_size(), zoom_in ? larger : smaller);
            QCOMPARE(f.settings()["font_size"].get<int>(), zoom_in ? larger : smaller);
        }
    }

    void copy_with_the_reference() {
        Fixture f;
        f.write_settings(
            settings(pane_json("DOVI_Re", 1, 2), pane_json("SPA", 1, 1), true, false, 0));
        f.open();
        QClipboard* clipboard = QGuiApplication::clipboard();
        ReaderPane& pane = f.pane(0);
        const appfix::PaneParts parts(pane);

        // The menu of the text, asked for over verse 3.
        const QPoint at = appfix::verse_number_position(parts.browser, 3) + QPoint(30, 0);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at,
                                  parts.browser->viewport()->mapToGlobal(at));
        QApplication::sendEvent(parts.browser->viewport(), &request);
        // The menu is shown without blocking, so it can be picked up as the active popup right
        // after the event was sent.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QStringList texts;
        for (QAction* action : menu->actions()) {
            texts << action->text();
        }
        // The empty third entry is the separator. The checks below use positions: 0 is "Copy
        // verse" and 1 is "Copy", which is disabled because nothing is selected.
        QCOMPARE(texts, (QStringList{"Copy verse", "Copy", "", "Note…", "Highlight", "All Notes…",
                                     "Read aloud from here", "This Verse in Every Edition",
                                     "Print or save as PDF\u2026"}));
        QVERIFY(!menu->actions().at(1)->isEnabled());
        menu->actions().at(0)->trigger();
        menu->close();
        QCOMPARE(clipboard->text(),
                 QStringLiteral("DOVI_Re 1 2:3\nGenesis 2:3 (World English Bible)"));

        // The edition's own book name.
        f.pane(1).copy_verse(1);
        QCOMPARE(clipboard->text(), QStringLiteral("SPA 1 1:1\nG\u00E9nesis 1:1 (Reina-Valera)"));

        // A selection across verses keeps their numbers; Ctrl+C adds the reference.
        QTextCursor cursor(parts.browser->document());
        // The paragraph of verse 2 starts with "2 ", so an offset of 2 begins at its text. The end
        // at offset 5 in verse 4 takes in "4 DOV". The result is thus a first verse without its
        // number, verse 3 whole, a cut verse 4, and the range 2:2–4 with an en dash.
        cursor.setPosition(block_of_verse(parts.browser->document(), 2).position() + 2);
        cursor.setPosition(block_of_verse(parts.browser->document(), 4).position() + 5,
                           QTextCursor::KeepAnchor);
        parts.browser->setTextCursor(cursor);
        parts.browser->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(parts.browser, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(
            clipboard->text(),
            QStringLiteral(
                "DOVI_Re 1 2:2\n3 DOVI_Re 1 2:3\n4 DOV\nGenesis 2:2\u20134 (World English Bible)"));

        // Within one verse Ctrl+C copies the plain selection, as before.
        cursor.setPosition(block_of_verse(parts.browser->document(), 2).position() + 2);
        // From offset 2 to 9 are the seven characters "DOVI_Re", all within verse 2.
        cursor.setPosition(block_of_verse(parts.browser->document(), 2).position() + 9,
                           QTextCursor::KeepAnchor);
        parts.browser->setTextCursor(cursor);
        QTest::keyClick(parts.browser, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("DOVI_Re"));
        // The menu's Copy adds the reference to it.
        pane.copy_selection();
        QCOMPARE(clipboard->text(), QStringLiteral("DOVI_Re\nGenesis 2:2 (World English Bible)"));
    }

    void glyph_buttons_say_what_they_do() {
        Fixture f;
        f.write_settings(
            settings(pane_json("DOVI_Re", 1, 1), pane_json("SPA", 1, 1), true, false, 0));
        MainWindow& w = f.open();
        QMap<QString, QString> words;
        for (QToolButton* button : w.findChildren<QToolButton*>()) {
            // Passes over hidden buttons and those whose text holds a letter or digit, as they can
            // be read aloud as they are. What remains are buttons with a bare sign such as an
            // arrow.
            if (!button->isVisible() || button->text().contains(QRegularExpression("\\w"))) {
                continue;
            }
            QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->text()));
            QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->text()));
            words.insert(button->objectName(), button->accessibleName());
        }
        // The object names do not match the actions: firstButton and lastButton go to the previous
        // and next book, not to the first or last one.
        QCOMPARE(words.value("firstButton"), QStringLiteral("Previous book"));
        QCOMPARE(words.value("previousButton"), QStringLiteral("Previous chapter"));
        QCOMPARE(words.value("nextButton"), QStringLiteral("Next chapter"));
        QCOMPARE(words.value("lastButton"), QStringLiteral("Next book"));
        QCOMPARE(words.value("backButton"), QStringLiteral("Back"));
        QCOMPARE(f.parts(1).next_book->accessibleName(), QStringLiteral("Next book"));
        QCOMPARE(f.parts(1).prev_chapter->toolTip(), QStringLiteral("Previous chapter"));
        // The book's whole name, however narrow the selector.
        QCOMPARE(f.parts(1).book_combo->toolTip(), plain_tip(QStringLiteral("G\u00E9nesis")));
    }

    void long_book_names_elided_whole_in_the_tooltip() {
        Fixture f(appfix::Texts::None);
        const std::string long_name = "The First Book of Moses, Commonly Called <b>Genesis</b>";
        // Genesis gets the long name and two chapters. Exodus keeps its standard name and gives
        // the end of the test a book whose name is short enough to be drawn whole.
        std::vector<fixture::VerseRow> verses = fixture::chapter_block("DOVI_Re", 1, 2, 3);
        for (const fixture::VerseRow& row : fixture::chapter_block("DOVI_Re", 2, 1, 3)) {
            verses.push_back(row);
        }
        fixture::write_edition_db(f.db_path(), fixture::standard_books(),
                                  {{"DOVI_Re", "World English Bible", "en"}}, verses,
                                  {{"DOVI_Re", 1, long_name}});
        f.write_settings(
            settings(pane_json("DOVI_Re", 1, 1), pane_json("DOVI_Re", 1, 1), true, false, 0));
        MainWindow& w = f.open();
        w.resize(1000, 700);
        // Lets the pending layout events run, because the selectors have their new width only
        // after them and the name is shortened to that width.
        QTest::qWait(0);
        const QString whole = QString::fromStdString(long_name);
        for (const int index : {0, 1}) {
            // The fixture hands the selector out as a plain QComboBox. shown_text, the text as
            // drawn, belongs to Selector, so the cast is needed.
            auto* book = dynamic_cast<Selector*>(f.parts(index).book_combo);
            QVERIFY(book != nullptr);
            // The item's text is not shortened; the ellipsis exists in the drawing alone. What is
            // drawn must be a true beginning of the name and narrower than the widget.
            QCOMPARE(book->currentText(), whole);
            const QString shown = book->shown_text();
            QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
            QVERIFY2(whole.startsWith(shown.chopped(1)), qPrintable(shown));
            QVERIFY(book->fontMetrics().horizontalAdvance(shown) < book->width());
            // The whole name, shown literally, on the selector and on its item in the list.
            QCOMPARE(book->toolTip(), plain_tip(whole));
            QCOMPARE(book->itemData(0, Qt::ToolTipRole).toString(), plain_tip(whole));
        }
        // A name that fits is drawn whole.
        w.resize(1400, 700);
        w.navigate([](AppState& s) { s.set_book(2); });
        QTest::qWait(0);
        auto* book = dynamic_cast<Selector*>(f.parts(0).book_combo);
        QCOMPARE(book->shown_text(), QStringLiteral("Exodus"));
    }

    void split_view_fits_a_1024_pixel_screen() {
        Fixture f;
        f.write_settings(
            settings(pane_json("DOVI_Re", 40, 1), pane_json("SPA", 40, 1), true, true, 0));
        MainWindow& w = f.open();
        // Room left for a window frame on a screen 1024 pixels wide.
        QVERIFY2(w.minimumSizeHint().width() <= 1004,
                 qPrintable(QString::number(w.minimumSizeHint().width())));
        // Makes the window as narrow as it can be, where controls are the first to be pushed out
        // or cut off.
        w.resize(std::max(w.minimumSizeHint().width(), w.minimumWidth()), 700);
        QTest::qWait(0);
        QVERIFY(w.width() <= 1004);
        // Every control of both panes and of the bar lies wholly inside the window.
        for (QWidget* widget : w.findChildren<QWidget*>()) {
            if (!widget->isVisible() || (qobject_cast<QAbstractButton*>(widget) == nullptr &&
                                         qobject_cast<QComboBox*>(widget) == nullptr)) {
                continue;
            }
            // A widget's geometry is relative to its parent, so it is mapped to the window before
            // it is compared with the window's rectangle.
            const QRect box(widget->mapTo(&w, QPoint(0, 0)), widget->size());
            QVERIFY2(w.rect().contains(box), qPrintable(widget->objectName()));
        }
    }

    void reading_controls_named_for_screen_readers() {
        Fixture f;
        f.write_settings(single(pane_json("DOVI_Re", 1, 1)));
        MainWindow& w = f.open();
        const appfix::Parts parts = f.ui();
        // The two labels show the bare numbers 1 and 3. Each carries the full phrase as its
        // accessible name, since a screen reader may come to either one alone.
        QCOMPARE(parts.chapter_label->accessibleName(), QStringLiteral("Chapter 1 of 3"));
        QCOMPARE(parts.chapter_count_label->accessibleName(), QStringLiteral("Chapter 1 of 3"));
        w.navigate([](AppState& s) { s.set_chapter(2); });
        QCOMPARE(parts.chapter_label->accessibleName(), QStringLiteral("Chapter 2 of 3"));
        // Each selector is labelled by what it selects: "Book", then its value, "Genesis".
        const appfix::PaneParts pane = f.parts(0);
        const QList<QPair<QComboBox*, QString>> selectors = {
            {pane.edition_combo, QStringLiteral("Edition")},
            {pane.book_combo, QStringLiteral("Book")},
            {pane.chapter_combo, QStringLiteral("Chapter")}};
        for (const auto& [combo, name] : selectors) {
            QAccessibleInterface* selector = QAccessible::queryAccessibleInterface(combo);
            QVERIFY(selector != nullptr);
            // Asks for the accessible objects that label the selector. Exactly one is expected,
            // and its name is the word the selector is announced with; the current value is
            // reported separately.
            const auto labels = selector->relations(QAccessible::Label);
            QCOMPARE(labels.size(), 1);
            QCOMPARE(labels.first().first->text(QAccessible::Name), name);
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(pane.book_combo)->text(QAccessible::Value),
                 QStringLiteral("Genesis"));
    }

    void verse_lists_wrap() {
        Fixture f;
        f.open();
        MainWindow& w = *f.window;
        // Both dialogs are owned here and declared after the fixture, so they are destroyed before
        // the window that made them.
        std::unique_ptr<SearchDialog> search(w.make_search_dialog());
        std::unique_ptr<BookmarksDialog> bookmarks(w.make_bookmarks_dialog());
        for (QListWidget* list :
             {search->findChild<QListWidget*>(), bookmarks->findChild<QListWidget*>()}) {
            QVERIFY(list);
            QVERIFY(list->wordWrap());
            // Wrapping and the missing horizontal bar belong together: without the wrap, the end
            // of a long verse could not be reached.
            QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        }
    }
};

// This source file becomes a program of its own, with the main function supplied by the macro. The
// include after it brings in the meta-object code for the class above, through which Qt Test finds
// the slots.
QTEST_MAIN(TestReading)
#include "test_reading.moc"
