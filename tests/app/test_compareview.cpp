// The view of a passage in every edition through the real window: its rows, copying one or
// all, opening one in the pane and stepping back, and the ways to it (the go-to box with
// "*", its key and the text's menu), bad references keeping their notes.

#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include "appfixture.h"
#include "views/compareview.h"
#include "window/chaptertext.h"

using appfix::Fixture;
using appfix::ordered_json;
using appfix::pane_json;

namespace {

// Pane 0 at DOVI_Re Genesis 1, pane 1 (hidden) at SPA Genesis 1.
void write_settings(Fixture& f) {
    // Callers write these settings before f.open(), so the window starts from them. DOVI_Re in the
    // active pane is what puts its row first in the lists expected below.
    f.write_settings(ordered_json{
        {"split", false},
        {"sync_locked", false},
        {"active_pane", 0},
        {"panes", ordered_json::array({pane_json("DOVI_Re", 1, 1), pane_json("SPA", 1, 1)})}});
}

// Ctrl+L goes to the window and the text straight to the field; Return submits it. With a trailing
// "*" this opens the view, without one it moves the active pane.
void type_reference(MainWindow& window, const QString& text) {
    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
    QTest::keyClicks(appfix::part<QLineEdit>(&window, "gotoField"), text);
    QTest::keyClick(appfix::part<QLineEdit>(&window, "gotoField"), Qt::Key_Return);
}

QString note(MainWindow& window) {
    // A hidden label gives an empty string even if it still holds text, so comparing with
    // QString() means that no note is on screen.
    auto* label = appfix::part<QLabel>(&window, "gotoMessage");
    return label->isVisible() ? label->text() : QString();
}

// The rows as "label | reference | text".
QStringList rows(const CompareView& view) {
    // The strings come from the view's entries, not from the list widget, which is why
    // go_to_box_forms() also checks the widget's row count.
    QStringList result;
    for (const AppState::EditionPassage& entry : view.entries()) {
        result << QStringLiteral("%1 | %2 | %3")
                      .arg(entry.label, entry.reference(), entry.shown_text());
    }
    return result;
}

QListWidget* list_of(CompareView& view) {
    return appfix::part<QListWidget>(&view, "compareList");
}

}  // namespace

// Every test builds its own Fixture and window, so panes, settings and the steps for Back do not
// carry over from one data row to the next. The clipboard is shared, and so is the list of
// recorded messages, which init() empties.
class TestCompareView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ui::set_recording(true); }
    void init() { ui::clear_recorded_messages(); }
    void cleanup() {
        // This runs after each data row, so a message the program recorded fails the row that
        // caused it, with the messages themselves as the failure text.
        QVERIFY2(ui::recorded_messages().isEmpty(),
                 qPrintable(ui::recorded_messages().join(QLatin1Char('\n'))));
    }

    // "*" after a reference lists it in every edition and leaves the panes where they are.
    void go_to_box_forms_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("rows");
        // The sample text spells out its own place: "DOVI_Re 1 1:2" is the edition, the book
        // number, then chapter and verse. A text from the wrong edition or book would therefore
        // show up in the comparison.
        QTest::newRow("verse") << "Genesis 1:2 *"
                               << QStringList{
                                      "EN - DOVI_Re | Genesis 1:2 | DOVI_Re 1 1:2",
                                      "ES - SPA | G\u00E9nesis 1:2 | SPA 1 1:2",
                                      "EN - ZERO | Genesis 1:2 | This edition lacks this verse."};
        // The short book name and the missing space before "*" are accepted too. With more than
        // one verse, each text gets its verse number in front: "2 DOVI_Re 1 2:2" followed by "3
        // DOVI_Re 1 2:3".
        QTest::newRow("range")
            << "gen 2:2-3*"
            << QStringList{"EN - DOVI_Re | Genesis 2:2\u20133 | 2 DOVI_Re 1 2:2 3 DOVI_Re 1 2:3",
                           "ES - SPA | G\u00E9nesis 2:2\u20133 | 2 SPA 1 2:2 3 SPA 1 2:3",
                           "EN - ZERO | Genesis 2:2\u20133 | This edition lacks this verse."};
        // For a whole chapter the notice says "chapter" instead of "verse", and the reference has
        // no verse part. The Spanish row still uses its own book name although it lacks the
        // chapter.
        QTest::newRow("chapter")
            << "Exodus 2 *"
            << QStringList{
                   "EN - DOVI_Re | Exodus 2 | 1 DOVI_Re 2 2:1 2 DOVI_Re 2 2:2 "
                   "3 DOVI_Re 2 2:3 4 DOVI_Re 2 2:4",
                   "ES - SPA | \u00C9xodo 2 | This edition lacks this chapter.",
                   "EN - ZERO | Exodus 2 | This edition lacks this chapter."};
    }

    void go_to_box_forms() {
        QFETCH(QString, typed);
        QFETCH(QStringList, rows);
        Fixture f;
        write_settings(f);
        MainWindow& w = f.open();
        type_reference(w, typed);
        CompareView* view = w.compare_view();
        QVERIFY(view != nullptr);
        QVERIFY(view->isVisible());
        // The leading :: is needed because the local variable fetched above hides the helper
        // function of the same name.
        QCOMPARE(::rows(*view), rows);
        QCOMPARE(list_of(*view)->count(), rows.size());
        QCOMPARE(list_of(*view)->currentRow(), 0);
        QCOMPARE(note(w), QString());
        // The pane's text is edition, book and chapter, so "DOVI_Re 1:1" stands for Genesis 1,
        // where the pane started.
        QCOMPARE(testutil::pane_text(f.state->pane(0)), QStringLiteral("DOVI_Re 1:1"));
    }

    // The view opens wherever an installed edition has the passage, also when the active
    // pane's edition lacks the book or the chapter; the title names the book as an edition
    // that has it does, and the editions without it say so in their rows.
    void passage_found_in_another_edition_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title");  // empty: no view, the note below
        QTest::addColumn<QStringList>("rows");
        // SPA is the active edition here, so its row comes first. It has no name of its own for
        // this book, and its row shows the one used by an edition that has it.
        QTest::newRow("a book the active edition lacks")
            << "Leviticus 1:2 *"
            << "Leviticus 1:2 in every edition"
            << QStringList{"ES - SPA | Leviticus 1:2 | This edition lacks this verse.",
                           "EN - DOVI_Re | Leviticus 1:2 | DOVI_Re 3 1:2",
                           "EN - ZERO | Leviticus 1:2 | This edition lacks this verse."};
        // Leviticus has one chapter in the test data, so the lone number is read as a verse: "Lev
        // 3" becomes Leviticus 1:3.
        QTest::newRow("a one-chapter book the active edition lacks, by its verse alone")
            << "Lev 3 *"
            << "Leviticus 1:3 in every edition"
            << QStringList{"ES - SPA | Leviticus 1:3 | This edition lacks this verse.",
                           "EN - DOVI_Re | Leviticus 1:3 | DOVI_Re 3 1:3",
                           "EN - ZERO | Leviticus 1:3 | This edition lacks this verse."};
        // SPA has the book but not this chapter. The title takes "Genesis" from DOVI_Re, which has
        // the verse, while the SPA row keeps its own spelling.
        QTest::newRow("a chapter the active edition lacks")
            << "Genesis 3:1 *"
            << "Genesis 3:1 in every edition"
            << QStringList{"ES - SPA | G\u00E9nesis 3:1 | This edition lacks this verse.",
                           "EN - DOVI_Re | Genesis 3:1 | DOVI_Re 1 3:1",
                           "EN - ZERO | Genesis 3:1 | This edition lacks this verse."};
        // With an empty title, the rows column holds one string, the expected note. DOVI_Re has
        // the book but not verse 9, and the note still speaks for SPA, the active edition.
        QTest::newRow("no edition has it: the active edition says why")
            << "Leviticus 1:9 *"
            << "" << QStringList{"SPA has no Leviticus."};
        QTest::newRow("no edition has the chapter")
            << "Genesis 7 *"
            << "" << QStringList{"G\u00E9nesis has no chapter 7."};
    }

    void passage_found_in_another_edition() {
        QFETCH(QString, typed);
        QFETCH(QString, title);
        QFETCH(QStringList, rows);
        Fixture f;
        // The editions are swapped compared with write_settings() above: SPA is in the active
        // pane, because these cases need an active edition that lacks the passage.
        f.write_settings(ordered_json{
            {"split", false},
            {"sync_locked", false},
            {"active_pane", 0},
            {"panes", ordered_json::array({pane_json("SPA", 1, 1), pane_json("DOVI_Re", 1, 1)})}});
        MainWindow& w = f.open();
        type_reference(w, typed);
        CompareView* view = w.compare_view();
        // An empty title marks a case where no view may open, and the note is compared with the
        // first string of the rows column.
        if (title.isEmpty()) {
            QCOMPARE(view, nullptr);
            QCOMPARE(note(w), rows.first());
            return;
        }
        QVERIFY(view != nullptr);
        QVERIFY(view->isVisible());
        QCOMPARE(note(w), QString());
        QCOMPARE(appfix::part<QLabel>(view, "compareTitle")->text(), title);
        QCOMPARE(::rows(*view), rows);
        // The panes stay where they were.
        QCOMPARE(testutil::pane_text(f.state->pane(0)), QStringLiteral("SPA 1:1"));
    }

    // A reference that leads nowhere keeps the note it has without the "*", and no view opens.
    void bad_forms_keep_their_notes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("mark alone") << "*"
                                    << "Type a book and a chapter, such as John 3:16.";
        QTest::newRow("no book") << "xyz 3 *"
                                 << "No book named \u201Cxyz\u201D.";
        QTest::newRow("no chapter") << "Genesis 9 *"
                                    << "Genesis has no chapter 9.";
        QTest::newRow("no verse") << "Genesis 1:99 *"
                                  << "Genesis 1 has no verse 99.";
        // The mark counts only at the end. Here the last number is taken as the chapter, and the
        // "*" stays in the book name that the note quotes.
        QTest::newRow("mark inside") << "Genesis * 1"
                                     << "No book named \u201CGenesis *\u201D.";
    }

    void bad_forms_keep_their_notes() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Fixture f;
        write_settings(f);
        MainWindow& w = f.open();
        type_reference(w, typed);
        QCOMPARE(w.compare_view(), nullptr);
        QCOMPARE(note(w), message);
        QCOMPARE(testutil::pane_text(f.state->pane(0)), QStringLiteral("DOVI_Re 1:1"));
    }

    void copy_one_and_all() {
        Fixture f;
        write_settings(f);
        MainWindow& w = f.open();
        type_reference(w, QStringLiteral("Genesis 1:2 *"));
        CompareView& view = *w.compare_view();
        QClipboard* clipboard = QGuiApplication::clipboard();
        // Emptied first, so that text left by an earlier test cannot pass for a fresh copy.
        clipboard->clear();
        // Row 1 is SPA. The copy holds the text, then the reference with the edition's full name
        // in brackets, not the short label shown in the list.
        list_of(view)->setCurrentRow(1);
        QTest::keyClick(list_of(view), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("SPA 1 1:2\nG\u00E9nesis 1:2 (Reina-Valera)"));
        // Row 2 is the edition without the verse; copying it gives its notice in place of the
        // text.
        list_of(view)->setCurrentRow(2);
        appfix::part<QPushButton>(&view, "compareCopyButton")->click();
        QCOMPARE(clipboard->text(),
                 QStringLiteral("This edition lacks this verse.\nGenesis 1:2 (No text)"));
        // Copying all does not depend on the current row. It joins the entries in list order with
        // a blank line between them, and row 2 stays current for the button check at the end.
        appfix::part<QPushButton>(&view, "compareCopyAllButton")->click();
        QCOMPARE(clipboard->text(),
                 QStringLiteral("DOVI_Re 1 1:2\nGenesis 1:2 (World English Bible)\n\n"
                                "SPA 1 1:2\nG\u00E9nesis 1:2 (Reina-Valera)\n\n"
                                "This edition lacks this verse.\nGenesis 1:2 (No text)"));
        // A row that lacks the passage has nothing to open.
        QVERIFY(!appfix::part<QPushButton>(&view, "compareOpenButton")->isEnabled());
    }

    // Enter on a row moves the active pane there, marked, as a go-to does; Back returns.
    void open_one_then_back() {
        Fixture f;
        write_settings(f);
        MainWindow& w = f.open();
        type_reference(w, QStringLiteral("Genesis 2:2-3 *"));
        CompareView& view = *w.compare_view();
        // Row 1 differs from the pane in both edition and chapter, so opening it has to change
        // both: "DOVI_Re 1:1" becomes "SPA 1:2", which is Genesis 2.
        list_of(view)->setCurrentRow(1);
        list_of(view)->setFocus();
        QTest::keyClick(list_of(view), Qt::Key_Return);
        QCOMPARE(testutil::pane_text(f.state->pane(0)), QStringLiteral("SPA 1:2"));
        // Both ends of the range are checked, since a mark on verse 2 alone would pass the first
        // comparison.
        QCOMPARE(f.state->marked_verse(0), std::optional<int>(2));
        QCOMPARE(f.state->marked_last_verse(0), std::optional<int>(3));
        QCOMPARE(appfix::PaneParts(f.pane(0)).edition_combo->currentData().toString(),
                 QStringLiteral("SPA"));
        // Opening a row leaves the view on screen, so another row can be opened from it.
        QVERIFY(view.isVisible());
        auto* back = appfix::part<QToolButton>(&w, "backButton");
        QVERIFY(back->isEnabled());
        // One step back restores the edition and the chapter together.
        back->click();
        QCOMPARE(testutil::pane_text(f.state->pane(0)), QStringLiteral("DOVI_Re 1:1"));
    }

    // The key takes the verse at a cursor the reader placed, else the marked verses; the
    // text's menu the verse under the pointer. The open view shows each in turn.
    void key_and_menu() {
        Fixture f;
        write_settings(f);
        MainWindow& w = f.open();
        // Without "*" this moves the pane to Genesis 2 and marks verses 2 and 3, which the key
        // press below picks up because no cursor has been placed yet.
        type_reference(w, QStringLiteral("Genesis 2:2-3"));
        QCOMPARE(w.compare_view(), nullptr);
        QTest::keyClick(&w, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        CompareView* view = w.compare_view();
        QVERIFY(view != nullptr);
        QCOMPARE(view->entries().first().reference(), QStringLiteral("Genesis 2:2\u20133"));

        QTextBrowser* browser = appfix::PaneParts(f.pane(0)).browser;
        QTextCursor cursor(browser->document());
        // Three characters into verse 1, which lies outside the marked verses; getting 2:1 below
        // shows that the cursor wins over the mark.
        cursor.setPosition(block_of_verse(browser->document(), 1).position() + 3);
        browser->setTextCursor(cursor);
        // Keyboard focus takes effect only in the active window, so the main window is activated
        // and waited for before the text gets focus.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        browser->setFocus();
        QTest::keyClick(browser, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        // The same pointer as before: the open view is filled again and no second one is made.
        QCOMPARE(w.compare_view(), view);
        QCOMPARE(view->entries().first().reference(), QStringLiteral("Genesis 2:1"));

        // Moving 30 pixels right of the number puts the pointer on the text of verse 3, while the
        // cursor is still in verse 1, so the result tells the two apart.
        const QPoint at = appfix::verse_number_position(browser, 3) + QPoint(30, 0);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at,
                                  browser->viewport()->mapToGlobal(at));
        QApplication::sendEvent(browser->viewport(), &request);
        // The menu is still open when sendEvent() returns, so it can be found as the active popup.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction* compare = nullptr;
        for (QAction* action : menu->actions()) {
            // The action is found by its visible text, so this string has to match the menu's
            // wording exactly.
            if (action->text() == QStringLiteral("This Verse in Every Edition")) {
                compare = action;
            }
        }
        QVERIFY(compare != nullptr);
        // Triggering the action from code does not close the menu, hence the explicit close()
        // after it.
        compare->trigger();
        menu->close();
        QCOMPARE(view->entries().first().reference(), QStringLiteral("Genesis 2:3"));
        QCOMPARE(list_of(*view)->count(), 3);
    }
};

QTEST_MAIN(TestCompareView)
#include "test_compareview.moc"
