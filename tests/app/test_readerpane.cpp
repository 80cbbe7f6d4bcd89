// The reader pane over a real store: selectors, the chapter document, the bookmark toggle,
// the active pane and its watched widgets.

#include <SQLiteCpp/SQLiteCpp.h>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "windowfixture.h"

using winfix::Fixture;
using winfix::ordered_json;
using winfix::pane_json;

namespace {

// The expected chapter page, with eight numbered slots: text colour, font family, text size,
// number colour, number size, colour of a bookmarked number, colour of the empty notice, and the
// body. The pane's HTML is compared with the filled text character by character, so a changed
// space, line break or rule order on either side fails the comparison.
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

// All eight values go into one arg call, which fills the slots in a single pass. Text put into %8
// is therefore not searched again, so a verse holding "%1" would stay as written; chained calls
// would replace it. The number size is a parameter of its own, so that a test row states the size
// it expects instead of repeating a calculation.
QString document(bool dark, const QString& family, int size, int num_size, const QString& body) {
    return QString::fromUtf8(DOCUMENT).arg(
        dark ? QStringLiteral("#eee9e1") : QStringLiteral("#262a2f"), family, QString::number(size),
        dark ? QStringLiteral("#90b6a3") : QStringLiteral("#789788"), QString::number(num_size),
        dark ? QStringLiteral("#d2ad62") : QStringLiteral("#9b6b1f"),
        dark ? QStringLiteral("#9fa8a2") : QStringLiteral("#767d78"), body);
}

// Settings for a window that opens split. Tests write them before Fixture::open, as the window
// takes its panes, lock and active pane from the file when it opens. The order in the array is the
// pane index used by f.pane and f.state->pane.
ordered_json split_settings(const ordered_json& pane0, const ordered_json& pane1, bool locked,
                            int active) {
    return ordered_json{{"split", true},
                        {"sync_locked", locked},
                        {"active_pane", active},
                        {"panes", ordered_json::array({pane0, pane1})}};
}

// Counts the rows of all editions and chapters, where is_bookmarked asks for one verse. A bookmark
// stored under a wrong edition or verse would show up here, and a result of 1 also rules out a
// second row for the same click.
int bookmark_rows(AppState& state) {
    return state.store().connection().execAndGet("SELECT COUNT(*) FROM bookmarks").getInt();
}

}  // namespace

// Each test builds its own Fixture, so window, state, store and settings file are not carried from
// one test to the next. What the tests do share is the recording kept by the ui functions, which
// init clears and cleanup checks. A slot ending in _data fills the rows for the slot of the same
// name, which then runs once per row.
class TestReaderPane : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // While recording is on, questions are noted and answered with the value given to
    // set_next_answer. A real modal box would wait for a click and hold up the whole run.
    void initTestCase() { ui::set_recording(true); }
    void init() { ui::clear_recorded_messages(); }
    // Runs after each test and each data row, so a message no test asked for fails the test that
    // caused it, with the texts joined in the report. Questions are not counted: the bookmark
    // tests ask some and must still find this list empty.
    void cleanup() {
        QVERIFY2(ui::recorded_messages().isEmpty(),
                 qPrintable(ui::recorded_messages().join(QLatin1Char('\n'))));
    }

    void construction() {
        Fixture f;
        f.open();
        ReaderPane& pane = f.pane(0);
        const winfix::PaneParts parts(pane);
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
        // The count comes first because itemAt returns null past the end of the layout, and the
        // loop would then dereference it. It also catches an extra item behind the seven expected
        // ones, which the loop would not reach.
        QCOMPARE(row->count(), order.size());
        for (int i = 0; i < order.size(); ++i) {
            QCOMPARE(row->itemAt(i)->widget(), order[i]);
        }
        QCOMPARE(parts.prev_book->text(), QStringLiteral("\u2039"));
        QCOMPARE(parts.next_book->text(), QStringLiteral("\u203A"));
        QCOMPARE(parts.prev_chapter->text(), QStringLiteral("\u2039"));
        QCOMPARE(parts.next_chapter->text(), QStringLiteral("\u203A"));
        QCOMPARE(parts.edition_combo->minimumWidth(), 128);
        QCOMPARE(parts.edition_combo->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
        QCOMPARE(parts.book_combo->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(parts.chapter_combo->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
        // With openLinks off, a click on a verse number is reported by the browser but not
        // followed. Were it on, the browser would try to load "bookmark:2" as a page in place of
        // the chapter.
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
        // The item data holds the book number, not the position: the fourth item, index 3, carries
        // 40. Tests therefore look a book up with findData and do not use its number as an index.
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
            // The rows must be in the file before the window reads it. The inner block closes this
            // second connection before f.open runs.
            SQLite::Database db(f.db_path().toStdString(), SQLite::OPEN_READWRITE);
            // The chapter number is the largest signed 32-bit value, so a selector filled by
            // counting up to it would need over two billion items. The printf call repeats the
            // letter n 300 times, giving a book name longer than the lists show.
            db.exec(
                "INSERT INTO verses VALUES ('DOVI_Re', 1, 2147483647, 1, 'far away');"
                "INSERT INTO editions VALUES ('ZZ', '<img src=\"/dev/zero\"><h1>x</h1>',"
                " 'en', NULL, NULL);"
                "INSERT INTO verses VALUES ('ZZ', 1, 1, 1, 'z');"
                "INSERT INTO book_names VALUES ('ZZ', 1, printf('%.*c', 300, 'n'));");
        }
        f.open();
        ReaderPane& pane = f.pane(0);
        const winfix::PaneParts parts(pane);
        QCOMPARE(parts.chapter_combo->count(), 4);
        QCOMPARE(parts.chapter_combo->itemText(2), QStringLiteral("Ch 3"));
        QCOMPARE(parts.chapter_combo->itemText(3), QStringLiteral("Ch 2147483647"));
        // Index 3 stands for chapter 2147483647, which shows that the choice is taken from the
        // item's data. Index plus one would give chapter 4, which has no verses.
        parts.chapter_combo->setCurrentIndex(3);
        QCOMPARE(f.state->pane(0).chapter, 2147483647);
        QVERIFY(pane.html().contains(QStringLiteral("far away")));
        QCOMPARE(parts.chapter_combo->currentIndex(), 3);

        const int zz = parts.edition_combo->findData(QStringLiteral("ZZ"));
        QVERIFY(zz >= 0);
        const QString tip = parts.edition_combo->itemData(zz, Qt::ToolTipRole).toString();
        // The edition's name begins with an image tag. It has to reach the tooltip escaped, since
        // Qt tooltips render text that looks like HTML.
        QVERIFY2(tip.contains(QStringLiteral("&lt;img src=\"/dev/zero\"&gt;")), qPrintable(tip));
        parts.edition_combo->setCurrentIndex(zz);
        QCOMPARE(f.state->pane(0).edition_id, QStringLiteral("ZZ"));
        // The cut name is MAX_LISTED_NAME characters long in all: one fewer of the letter n, and
        // the ellipsis in the last place.
        QCOMPARE(parts.book_combo->itemText(0),
                 QString(MAX_LISTED_NAME - 1, QLatin1Char('n')) + QChar(0x2026));
    }

    // The expected number sizes agree with three quarters of the text size, cut to a whole number
    // and held at 10 or more: 16 gives 12, 15 gives 11 from 11.25, 28 gives 21, and 10 gives 10
    // where three quarters would be 7.5.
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
        // Font keys are matched by case: "Literata" with a capital is not the key "literata", so
        // the page falls back to Georgia.
        QTest::newRow("light, unknown key 28") << false << "Literata" << 28 << "Georgia" << 21;
    }

    // A bookmarked and a plain verse, compared with the whole expected document.
    void chapter_document() {
        QFETCH(bool, dark);
        QFETCH(QString, font_key);
        QFETCH(int, size);
        QFETCH(QString, family);
        QFETCH(int, num_size);

        // The fixture is made without its usual texts, because the test writes an edition of its
        // own with just two verses, short enough to spell out the whole page below.
        Fixture f(false);
        fixture::write_edition_db(f.db_path(), fixture::standard_books(),
                                  {{"DOVI_Re", "World English Bible", "en"}},
                                  {{"DOVI_Re", 1, 1, 1, "In the beginning."},
                                   {"DOVI_Re", 1, 1, 2, "And the earth was formless."}});
        MainWindow& w = f.open();
        // The bookmark and the three look values are set directly on store and state, behind the
        // window's back, so refresh_all has to follow before the HTML is read.
        f.state->store().add_bookmark(QStringLiteral("DOVI_Re"), 1, 1, 2);
        f.state->set_dark_mode(dark);
        f.state->set_font_key(font_key);
        f.state->set_font_size(size);
        w.refresh_all();

        const QString body = QStringLiteral(
            "<p id='v1'><a name='v1'></a><a class='num' href='bookmark:1'>1</a> In the "
            "beginning.</p>\n"
            "<p id='v2'><a name='v2'></a><a class='num bookmarked' href='bookmark:2'>2</a> And "
            "the earth was formless.</p>");
        QCOMPARE(f.pane(0).html(), document(dark, family, size, num_size, body));
    }

    void empty_edition_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }

    // ZERO is listed as an edition but has no verses. The settings name no font or size, so the
    // expected page also fixes the defaults: Literata at 16, with numbers at 12.
    void empty_edition() {
        QFETCH(bool, dark);
        Fixture f;
        f.write_settings(ordered_json{
            {"dark_mode", dark}, {"panes", ordered_json::array({pane_json("DOVI_Re", 1, 2)})}});
        f.open();
        ReaderPane& pane = f.pane(0);
        const winfix::PaneParts parts(pane);
        parts.edition_combo->setCurrentIndex(parts.edition_combo->findData(QStringLiteral("ZERO")));

        QCOMPARE(f.state->pane(0).edition_id, QStringLiteral("ZERO"));
        QCOMPARE(f.settings()["panes"][0]["edition_id"].get<std::string>(), std::string("ZERO"));
        QCOMPARE(parts.book_combo->count(), 0);
        // The chapter selector keeps a single item even without a book, and the slider below is
        // disabled while its count reads 1, so the controls do not show a range of zero chapters.
        QCOMPARE(parts.chapter_combo->count(), 1);
        QCOMPARE(parts.chapter_combo->itemText(0), QStringLiteral("Ch 1"));
        QCOMPARE(pane.html(),
                 document(dark, QStringLiteral("Literata"), 16, 12,
                          QStringLiteral("<p class='empty'>Not available in this edition</p>")));
        QVERIFY(!f.ui().chapter_slider->isEnabled());
        QCOMPARE(f.ui().chapter_count_label->text(), QStringLiteral("1"));
    }

    // The raw text holds both real markup characters and an entity already written out. Escaping
    // must treat "&amp;" as plain text and turn it into "&amp;amp;", so that the browser shows the
    // five characters again; the last check reads back what the browser displays, after the number
    // and its space.
    void markup_is_shown_literally() {
        const QString raw = QStringLiteral("<b>\"Tom\" & 'Jerry'</b> &amp; a<br>b");
        Fixture f(false);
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
        f.state->set_edition(QStringLiteral("GONE"));
        w.refresh_all();
        ReaderPane& pane = f.pane(0);
        const winfix::PaneParts parts(pane);
        // The selector cannot show an edition it does not list and stands at its first item, but
        // that is display only. Rebuilding it must not write DOVI_Re into the state, which keeps
        // GONE.
        QCOMPARE(parts.edition_combo->currentIndex(), 0);
        QCOMPARE(parts.edition_combo->currentData().toString(), QStringLiteral("DOVI_Re"));
        QCOMPARE(f.state->pane(0).edition_id, QStringLiteral("GONE"));
        QCOMPARE(parts.book_combo->count(), 0);
        QVERIFY(pane.html().contains(QStringLiteral("Not available in this edition")));
    }

    void bookmark_toggle_by_clicking_the_number() {
        Fixture f;
        f.write_settings(
            split_settings(pane_json("DOVI_Re", 1, 1), pane_json("SPA", 40, 1), false, 0));
        f.open();
        // The file is removed once the window is open, so that its mere existence at the end tells
        // whether a click caused a save. Pane 0 is already the active one, so the click has no
        // activation to save either.
        f.remove_settings();
        ReaderPane& pane = f.pane(0);
        const winfix::PaneParts parts(pane);
        QScrollBar* other = f.parts(1).browser->verticalScrollBar();
        other->setValue(60);

        const QPoint number = winfix::verse_number_position(parts.browser, 2);
        // A negative position would mean that the number was not found, and the click would then
        // miss the link without any error of its own.
        QVERIFY(number.x() >= 0);
        ui::set_next_answer(QMessageBox::Yes);
        QTest::mouseClick(parts.browser->viewport(), Qt::LeftButton, {}, number);
        QVERIFY(f.state->store().is_bookmarked(QStringLiteral("DOVI_Re"), 1, 1, 2));
        QCOMPARE(bookmark_rows(*f.state), 1);
        QVERIFY(pane.html().contains(QStringLiteral("class='num bookmarked' href='bookmark:2'")));
        // Every visible pane is redrawn and keeps its place.
        QCOMPARE(other->value(), 60);

        ui::set_next_answer(QMessageBox::Yes);
        // The position is asked for again because the page was redrawn with the bookmark. An
        // answer is set before each click, as each click asks its own question.
        QTest::mouseClick(parts.browser->viewport(), Qt::LeftButton, {},
                          winfix::verse_number_position(parts.browser, 2));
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
        const winfix::PaneParts parts(pane);
        // Becoming active is not part of the chapter HTML, so the page can be compared as a whole
        // although the press changes the active pane.
        const QString before = pane.html();

        ui::set_next_answer(QMessageBox::No);
        QTest::mouseClick(parts.browser->viewport(), Qt::LeftButton, {},
                          winfix::verse_number_position(parts.browser, 3));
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
        // The zero timer is set before the call that opens the box. open_verse_action blocks in
        // the box's own event loop, and the timer fires inside that loop, where it reads the box
        // and clicks Yes to let the call return.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                return;
            }
            title = box->windowTitle();
            text = box->text();
            yes_default = static_cast<QAbstractButton*>(box->defaultButton()) ==
                          box->button(QMessageBox::Yes);
            yes_and_no = box->standardButtons() == (QMessageBox::Yes | QMessageBox::No);
            box->button(QMessageBox::Yes)->click();
        });
        ui::set_recording(false);
        f.pane(0).open_verse_action(QUrl(QStringLiteral("bookmark:2")));
        // Recording is switched on again before the comparisons, since a failing comparison leaves
        // the function at once and the later tests would open real boxes.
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
        // The link goes to the inactive pane on purpose: it must be rejected before the pane is
        // made active, or active_pane would change and a settings file would appear.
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
        const winfix::PaneParts right_parts(right);
        QTest::mousePress(right_parts.book_combo, Qt::LeftButton);
        QCOMPARE(f.state->active_pane(), 1);
        // The press opened the selector's list as a real press does. It is closed here, and the
        // choice is then made through the index.
        right_parts.book_combo->hidePopup();
        right_parts.book_combo->setCurrentIndex(right_parts.book_combo->findData(2));
        QCOMPARE(f.state->pane(1).conical, 2);
        QCOMPARE(f.state->pane(0).conical, 1);
        QCOMPARE(f.settings()["panes"][1]["conical"].get<int>(), 2);

        right_parts.chapter_combo->setCurrentIndex(1);
        QCOMPARE(f.state->pane(1).chapter, 2);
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
        // Locking brings pane 0 to the active pane's place at once, from Genesis to Exodus 1. The
        // step that follows takes pane 0 to Exodus 2, while SPA, with one chapter of Exodus, goes
        // on to its next book, 40; locked panes may thus stand in different books.
        QCOMPARE(f.state->pane(0).conical, 2);
        QTest::mouseClick(f.ui().next, Qt::LeftButton);
        QCOMPARE(f.state->pane(0).conical, 2);
        QCOMPARE(f.state->pane(0).chapter, 2);
        QCOMPARE(f.state->pane(1).conical, 40);  // SPA lacks Leviticus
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
            QTest::newRow(name) << name << true;
        }
        // The scroll bar is the one target that must not activate: a reader can scroll the other
        // pane without making it the one that keys and buttons act on.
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
        const winfix::PaneParts parts(pane);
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
        QWidget* widget = widgets.value(target);
        QVERIFY(widget);
        QVERIFY(widget->isVisible());

        // The header's right margin is 6 pixels wide, so a point 2 pixels from the edge hits the
        // header itself and not the last button.
        const QPoint at = target == QLatin1String("header free area")
                              ? QPoint(parts.header->width() - 2, parts.header->height() / 2)
                              : QPoint(widget->width() / 2, widget->height() / 2);
        QTest::mousePress(widget, Qt::LeftButton, {}, at);
        QCOMPARE(f.state->active_pane(), activates ? 1 : 0);
        // Released away from the widget: no button fires, no position changes.
        QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(-20, -20));
        // A press on a selector opens its list, which is closed here so that no popup is left
        // standing when the fixture goes away.
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            combo->hidePopup();
        }
        QCOMPARE(f.state->pane(1).conical, 40);
        QCOMPARE(f.state->pane(1).chapter, 1);
    }

    // Moving the focus with Tab counts as the reader's own act and activates the pane, in both
    // directions, without a mouse press.
    void focus_makes_the_pane_active() {
        Fixture f;
        f.write_settings(
            split_settings(pane_json("DOVI_Re", 1, 1), pane_json("SPA", 1, 1), false, 0));
        f.open();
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
        QCOMPARE(f.state->active_pane(), 0);
        QVERIFY(!f.parts(0).card->property("active").toBool());
        QVERIFY(!f.parts(0).header->property("active").toBool());
        // An unset property also reads as false through toBool. This check makes sure that the
        // property was set to false, so that a style rule can match on it.
        QVERIFY(f.parts(0).card->property("active").isValid());
    }
};

// QTEST_MAIN supplies the main function and the application object. The class is declared in a
// source file, so the meta-object code generated for it has to be included after it.
QTEST_MAIN(TestReaderPane)
#include "test_readerpane.moc"
