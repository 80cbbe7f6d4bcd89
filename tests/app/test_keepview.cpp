// The reader's own layer in the window: note markers and highlights in the chapter, the note
// editor, the notes list, labels in the bookmarks dialog, the text's menu and keys, and the
// settings' group, over a real window, state, store and files.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolTip>
#include <QtTest>

#include "apparatusdb.h"
#include "appfixture.h"
#include "chapter/chapterkeep.h"
#include "dialogs/bookmarksdialog.h"
#include "dialogs/keepsection.h"
#include "dialogs/noteeditor.h"
#include "dialogs/notesdialog.h"
#include "look/themes.h"
#include "reading/readingoptions.h"
#include "views/compareview.h"
#include "window/chaptertext.h"

using appfix::Fixture;
using appfix::pane_json;
using nlohmann::ordered_json;
using testutil::part;

namespace {

// Settings for a split window whose panes are not locked together. The tests write them before
// open() or build(). The explicit array() keeps the two panes a list, whatever shape each pane
// has.
ordered_json two_panes(const ordered_json& pane0, const ordered_json& pane1, int active = 0) {
    return ordered_json{{"split", true},
                        {"sync_locked", false},
                        {"active_pane", active},
                        {"panes", ordered_json::array({pane0, pane1})}};
}

// A separator has no text of its own, so it comes out as "" and the expected lists also pin down
// where the separators stand.
QStringList texts_of(const QList<QAction*>& actions) {
    QStringList texts;
    for (const QAction* action : actions) {
        texts << action->text();
    }
    return texts;
}

// Reads column 0 of the top-level rows through data(), whose default role is the displayed text.
// When the view's model filters or sorts, this gives what is left, in the order shown.
QStringList rows_of(const QAbstractItemModel& model) {
    QStringList rows;
    for (int i = 0; i < model.rowCount(); ++i) {
        rows << model.index(i, 0).data().toString();
    }
    return rows;
}

// Counts every item, so a row that only says the list is empty is returned like any other row.
QStringList item_texts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->item(i)->text();
    }
    return texts;
}

// The menu of a pane's text asked for over a verse's number, as the mouse asks for it.
QMenu* menu_over(ReaderPane& pane, int verse) {
    QTextBrowser* browser = appfix::PaneParts(pane).browser;
    // The point is moved 30 pixels right of the number's position, which keeps it on the same line
    // of text.
    const QPoint at = appfix::verse_number_position(browser, verse) + QPoint(30, 0);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, browser->viewport()->mapToGlobal(at));
    // sendEvent() returns only once the event has been handled, so the menu is already the active
    // popup on the next line. With no popup, or one that is not a menu, the result is null.
    QApplication::sendEvent(browser->viewport(), &request);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Counts from the start of each verse's block, so it suits chapters where every verse is a
// paragraph of its own. In a flowing paragraph several verses share one block, and
// place_in_verses() is the one to use.
void select_verses(QTextBrowser* browser, int first, int last) {
    QTextCursor cursor(browser->document());
    // The anchor goes 2 characters into the first verse, past a one-digit number and its space,
    // and the cursor 5 characters into the last. Both verses are only partly covered, yet callers
    // expect both to count as selected.
    cursor.setPosition(block_of_verse(browser->document(), first).position() + 2);
    cursor.setPosition(block_of_verse(browser->document(), last).position() + 5,
                       QTextCursor::KeepAnchor);
    browser->setTextCursor(cursor);
}

// Places the text cursor a few letters into a verse's text, or selects from a few letters
// into first to a few letters into last: never at a paragraph's start.
void place_in_verses(QTextBrowser* browser, int first, int last) {
    const QTextDocument* document = browser->document();
    QTextCursor cursor(browser->document());
    // Starts from the verse's own position and not from its block, so that verse 12 is found even
    // when it shares a paragraph with verse 11.
    cursor.setPosition(verse_position(document, first) + 8);
    // A last of 0 leaves a plain cursor with no selection. A last smaller than first puts the
    // cursor before the anchor, as a drag upwards does: 15 and 13 select from verse 15 back to
    // verse 13.
    if (last != 0) {
        cursor.setPosition(verse_position(document, last) + 8, QTextCursor::KeepAnchor);
    }
    browser->setTextCursor(cursor);
}

// Relative luminance, from 0 for black to 1 for white. Each sRGB channel is first made linear, by
// a straight line near black and a power curve above it, and then weighted. The three weights add
// up to 1.
double luminance(const QColor& colour) {
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// Contrast ratio of two colours given by name, from 1 for equal colours up to 21: white on black
// is (1 + 0.05) / (0 + 0.05). The lighter one is always divided by the darker, so the order of the
// arguments does not matter.
double contrast(const char* a, const char* b) {
    const double la = luminance(QColor(QLatin1String(a)));
    const double lb = luminance(QColor(QLatin1String(b)));
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

// Qt Test runs each private slot as a test, apart from initTestCase(), init() and the slots ending
// in _data, which supply rows to the slot of the same name. A test that needs a window or a dialog
// builds its own Fixture, so notes, highlights and labels do not pass from one test to the next.
// The clipboard, the tooltip and what ui records belong to the whole process and do outlive a
// test.
class TestKeep : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first test. The tests give their answers and file names to ui ahead of
    // time, as nobody is there to answer a modal box.
    void initTestCase() { ui::set_recording(true); }
    // Runs before every test and every data row, so a check that recorded_messages() is empty
    // speaks for that test alone.
    void init() { ui::clear_recorded_messages(); }

    // ---- The chapter document -----------------------------------------------------------

    void an_empty_layer_leaves_the_document_as_it_was() {
        const QList<Verse> verses{{1, QStringLiteral("First")}, {2, QStringLiteral("Second")}};
        const VerseLayer empty;
        for (const bool dark : {false, true}) {
            // The two calls differ only in the trailing arguments. A layer that is present but
            // empty must yield exactly the same string as no layer at all, in the light look and
            // in the dark one.
            QCOMPARE(chapter_html(verses, {2}, QStringLiteral("literata"), 16, dark, 1, 1, nullptr,
                                  &empty),
                     chapter_html(verses, {2}, QStringLiteral("literata"), 16, dark, 1, 1));
        }
    }

    void marks_and_the_note_as_plain_text() {
        const QList<Verse> verses{{1, QStringLiteral("First")},
                                  {2, QStringLiteral("Second")},
                                  {3, QStringLiteral("Third")}};
        VerseLayer layer;
        // The note holds a tag, an ampersand and quotes, so it would disturb the HTML if it were
        // written into it.
        layer.notes.insert(2, QStringLiteral("<b>kept</b> & 'yours'"));
        // Highlight colours are numbered from 1 while the palette's array starts at 0. Colour 4
        // therefore becomes class h4 and takes its background from highlight[3].
        layer.highlights.insert(1, 4);
        layer.highlights.insert(3, 9);  // no such colour: no mark
        const QString html = chapter_html(verses, {}, QStringLiteral("serif"), 16, false,
                                          std::nullopt, std::nullopt, nullptr, &layer);
        QVERIFY(html.contains(QStringLiteral("<p id='v1' class='h4'>")));
        // Verse 3 has an entry in the layer, but 9 is outside the range of colours, so its
        // paragraph must carry no class at all.
        QVERIFY(html.contains(QStringLiteral("<p id='v3'>")));
        QVERIFY(html.contains(QStringLiteral("p.h4 { background-color: %1; }")
                                  .arg(QLatin1String(palette(false).highlight[3]))));
        // Only colours in use get a style rule. No verse here has colour 1, so p.h1 must not
        // appear.
        QVERIFY(!html.contains(QStringLiteral("p.h1")));

        QTextDocument document;
        // Goes through chapter_display_html() and a real QTextDocument, so the checks below cover
        // the blocks and links as Qt parses them and not just the HTML string.
        document.setHtml(chapter_display_html(html));
        const QTextBlock noted = block_of_verse(&document, 2);
        QVERIFY(noted.isValid());
        // The two lookups must be inverses: from the verse to its block and back to the same
        // verse.
        QCOMPARE(verse_of_block(noted), 2);
        QString href;
        // The marker is a link inside the verse's paragraph, so it is looked for among the block's
        // fragments by the start of its address. If there is none, href stays empty and the
        // comparison below fails.
        for (auto it = noted.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorHref().startsWith(QLatin1String("mine:"))) {
                href = it.fragment().charFormat().anchorHref();
            }
        }
        QCOMPARE(href, QStringLiteral("mine:2"));
        // The note itself stays out of the document.
        QVERIFY(!html.contains(QStringLiteral("kept")));
        // The verse's copy leaves the marker out.
        QCOMPARE(verse_copy_text(noted, QStringLiteral("Genesis"), 1, QStringLiteral("WEB")),
                 QStringLiteral("Second\nGenesis 1:2 (WEB)"));
    }

    void highlights_stay_readable_in_both_looks() {
        for (const bool dark : {false, true}) {
            const Palette& colours = palette(dark);
            QStringList names;
            // The loop counts from 0 for the palette's array, while highlight_name() takes the
            // colour's number, counted from 1. That is why the name is asked for with colour + 1.
            for (int colour = 0; colour < HIGHLIGHT_COLOURS; ++colour) {
                const char* background = colours.highlight[colour];
                // The chapter's text needs a ratio of at least 7 against every highlight. The
                // verse number and the note marker, which are single signs and not running text,
                // need at least 3. On failure the message is the background's own colour.
                QVERIFY2(contrast(colours.chapter_text, background) >= 7.0, background);
                QVERIFY2(contrast(colours.bookmarked_number, background) >= 3.0, background);
                QVERIFY2(contrast(colours.note_marker, background) >= 3.0, background);
                names << highlight_name(colour + 1);
            }
            // A set drops repeated names, so equal sizes mean that no two colours of a look share
            // a name.
            QCOMPARE(names.size(), QSet<QString>(names.cbegin(), names.cend()).size());
        }
    }

    // ---- Both panes, every edition ------------------------------------------------------

    void marks_show_in_both_panes_and_every_edition() {
        Fixture f;
        // Two different editions open at the same chapter. Notes and highlights are stored by
        // book, chapter and verse with no edition, so both panes must show them.
        f.write_settings(two_panes(pane_json("DOVI_Re", 40, 1), pane_json("SPA", 40, 1)));
        f.open();
        f.state->set_note(40, 1, 2, QStringLiteral("A note"));
        f.state->set_highlight(40, 1, 3, 2);
        // The note and the highlight were set on the state directly, not through the window, so
        // the panes are asked to draw themselves again before their HTML is read.
        f.window->refresh_all();
        for (const int index : {0, 1}) {
            const QString html = f.pane(index).html();
            QVERIFY(html.contains(QStringLiteral("href='mine:2'")));
            QVERIFY(html.contains(QStringLiteral("<p id='v3' class='h2'>")));
            // Verse 3 is highlighted but has no note, and a highlight alone must not bring a
            // marker.
            QVERIFY(!html.contains(QStringLiteral("href='mine:3'")));
        }
        // Hovering the marker shows the note as plain text.
        QTextBrowser* browser = appfix::PaneParts(f.pane(1)).browser;
        QPoint marker;
        for (auto it = block_of_verse(browser->document(), 2).begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorHref() == QLatin1String("mine:2")) {
                QTextCursor cursor(browser->document());
                // A cursor at the fragment's start stands at the marker's left edge. The centre of
                // its rectangle gives the height of the line, and 3 pixels to the right land on
                // the marker itself.
                cursor.setPosition(it.fragment().position());
                marker = browser->cursorRect(cursor).center() + QPoint(3, 0);
            }
        }
        // The marker's place was measured before this change and still holds, because the document
        // carries only the marker and never the note's text.
        f.state->set_note(40, 1, 2, QStringLiteral("<b>A</b> note"));
        f.window->refresh_all();
        // A tooltip is asked for with a help event, so one is sent to the viewport directly. This
        // needs no real mouse movement and no hover delay.
        QHelpEvent hover(QEvent::ToolTip, marker, browser->viewport()->mapToGlobal(marker));
        QApplication::sendEvent(browser->viewport(), &hover);
        QTRY_VERIFY(QToolTip::isVisible());
        // The tooltip's text is read as HTML, the way the reader would see it. Escaped tags come
        // back as the characters typed, while unescaped ones would vanish and leave only "A note".
        QTextDocument tip;
        tip.setHtml(QToolTip::text());
        QCOMPARE(tip.toPlainText(), QStringLiteral("<b>A</b> note"));
        // The tooltip belongs to the application and not to this window, so it is put away before
        // the test goes on.
        QToolTip::hideText();

        // The other edition in pane 0 shows them too.
        f.window->navigate([](AppState& s) { s.set_edition(QStringLiteral("SPA")); });
        QVERIFY(f.pane(0).html().contains(QStringLiteral("href='mine:2'")));
        // Another chapter has none, and its document has no rule for them.
        f.window->navigate([](AppState& s) { s.next_chapter(); });
        // Neither a marker nor a style rule for notes may be left, which is why the bare word is
        // searched for and not a link.
        QVERIFY(!f.pane(0).html().contains(QStringLiteral("note")));
        QVERIFY(!f.pane(0).html().contains(QStringLiteral("p.h")));
    }

    // ---- The note editor ----------------------------------------------------------------

    void the_editor_saves_as_you_type_and_an_empty_note_removes_itself() {
        Fixture f;
        f.write_settings(two_panes(pane_json("DOVI_Re", 40, 1), pane_json("SPA", 40, 1)));
        f.open();
        // A click on the marker opens the editor; the keys first.
        f.pane(0).open_note(5);
        // The window hands out its one editor. The pointer is kept so that a later opening can be
        // shown to use the same one again.
        NoteEditor* editor = f.window->note_editor();
        QVERIFY(editor);
        QVERIFY(editor->isVisible());
        QVERIFY(editor->windowTitle().contains(QStringLiteral("Matthew 1:5")));
        auto* text = part<QPlainTextEdit>(editor, "noteText");
        QTest::keyClicks(text, QStringLiteral("Remember this"));
        // Typing only starts the wait before a store. Reading the state straight after the keys
        // shows that they are not written one by one.
        QVERIFY(f.state->note(40, 1, 5).isEmpty());  // not yet: the typing goes on
        // Polls while the event loop runs, so the editor's timer can fire. It passes as soon as
        // the note is stored and fails after 3 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(f.state->note(40, 1, 5), QStringLiteral("Remember this"), 3000);
        // No refresh_all() here: storing the note must by itself redraw both panes, including the
        // one the editor was not opened from.
        QVERIFY(f.pane(0).html().contains(QStringLiteral("href='mine:5'")));
        QVERIFY(f.pane(1).html().contains(QStringLiteral("href='mine:5'")));

        // The marker's link opens the same editor on its verse.
        f.pane(1).open_verse_action(QUrl(QStringLiteral("mine:5")));
        // The same pointer means that the editor was used again, not that a second one was opened
        // beside it. Two editors on one verse could overwrite each other.
        QCOMPARE(f.window->note_editor(), editor);
        QCOMPARE(editor->text(), QStringLiteral("Remember this"));

        // Emptied and closed: the note goes, and its marker with it.
        text->selectAll();
        QTest::keyClick(text, Qt::Key_Delete);
        // Closing stores at once, without waiting for the pause to end, so the state can be read
        // on the next line.
        editor->close();
        QVERIFY(f.state->note(40, 1, 5).isEmpty());
        QVERIFY(!f.pane(0).html().contains(QStringLiteral("href='mine:5'")));
        // Removing a note by emptying it happens without a question or a message.
        QVERIFY(ui::recorded_messages().isEmpty());
    }

    // Typing that never pauses as long as the pause before a store is still stored every few
    // seconds: a crash in the middle of it loses only the last moments.
    void steady_typing_is_stored_before_any_pause() {
        Fixture f;
        f.write_settings(two_panes(pane_json("DOVI_Re", 40, 1), pane_json("SPA", 40, 1)));
        f.open();
        f.pane(0).open_note(7);
        NoteEditor* editor = f.window->note_editor();
        QVERIFY(editor);
        auto* text = part<QPlainTextEdit>(editor, "noteText");
        // The editor's own timer is looked up by name, so the typing below keeps its pace relative
        // to the real interval even if that interval is changed.
        const auto* pause = part<QTimer>(editor, "noteSavePause");
        // A key every tenth of the pause: the pause alone never ends while this goes on.
        const int between = std::max(1, pause->interval() / 10);
        QElapsedTimer typing;
        typing.start();
        QString typed;
        QString stored;
        // A generous bound: far beyond the few seconds the editor waits at most.
        while (stored.isEmpty() && typing.elapsed() < 30000) {
            // Runs through a to z and starts again, so the 27th key is another a. Because
            // neighbouring letters differ, a lost or swapped key would show in the comparisons
            // below.
            const char letter = static_cast<char>('a' + typed.size() % 26);
            QTest::keyClick(text, letter);
            typed += QLatin1Char(letter);
            // Waits with the event loop running. The editor's timers could not fire during a plain
            // sleep, and nothing would ever be stored.
            QTest::qWait(between);
            stored = f.state->note(40, 1, 7);
        }
        QVERIFY2(!stored.isEmpty(), "nothing stored while the typing went on");
        // What was stored is what had been typed by then.
        QVERIFY(typed.startsWith(stored));
        // More than one letter shows that the store came in the course of the typing and was not
        // set off by the first key alone.
        QVERIFY(stored.size() > 1);
        editor->close();
        // The store in mid-typing held only the beginning. Closing must write the rest, up to the
        // last key.
        QCOMPARE(f.state->note(40, 1, 7), typed);
    }

    // Changing verses in the open editor must store what was typed for the old verse under the old
    // verse, before the text is replaced.
    void opening_another_verse_keeps_the_first_note() {
        Fixture f;
        f.write_settings(two_panes(pane_json("DOVI_Re", 40, 1), pane_json("SPA", 40, 1)));
        f.open();
        f.window->open_note(40, 1, 1);
        // This pointer is used again after the second open_note(). That works because the window
        // keeps the same editor and only changes what it holds.
        auto* text = part<QPlainTextEdit>(f.window->note_editor(), "noteText");
        QTest::keyClicks(text, QStringLiteral("one"));
        f.window->open_note(40, 1, 2);
        // Read with no wait in between, so the store must come from the change of verse and not
        // from the pause running out.
        QCOMPARE(f.state->note(40, 1, 1), QStringLiteral("one"));
        QVERIFY(text->toPlainText().isEmpty());
        // Blank lines alone are no note.
        QTest::keyClicks(text, QStringLiteral("  "));
        // save() reports success although nothing is kept: a note of blanks alone counts as empty,
        // which is not a failure.
        QVERIFY(f.window->note_editor()->save());
        QVERIFY(f.state->note(40, 1, 2).isEmpty());
    }

    void closing_the_window_saves_the_open_note() {
        Fixture f;
        f.write_settings(two_panes(pane_json("DOVI_Re", 40, 1), pane_json("SPA", 40, 1)));
        f.open();
        // The panes show chapter 1 while the note belongs to chapter 2, so the note's place has to
        // come from the editor and not from a pane.
        f.window->open_note(40, 2, 7);
        QTest::keyClicks(part<QPlainTextEdit>(f.window->note_editor(), "noteText"),
                         QStringLiteral("typed just before closing"));
        // Follows the last key directly, so the closing itself has to store the note.
        f.window->close();
        // The window goes before the state it works on. Both are gone before the next AppState
        // opens the same files, so what that one reads can only have come from disk.
        f.window.reset();
        f.state.reset();
        // A new run over the same files finds it.
        AppState again(std::make_unique<BibleRepo>(f.db_path()), f.settings_path());
        QCOMPARE(again.note(40, 2, 7), QStringLiteral("typed just before closing"));
    }

    // ---- The notes list -----------------------------------------------------------------

    void the_notes_list_orders_filters_and_opens() {
        Fixture f;
        f.write_settings(two_panes(pane_json("DOVI_Re", 1, 1), pane_json("SPA", 1, 1)));
        f.open();
        // Apart in time, so that each is newer than the one before.
        f.state->set_note(40, 2, 3, QStringLiteral("\n  Water into wine\nsecond line"));
        QTest::qWait(5);
        f.state->set_note(1, 2, 1, QStringLiteral("Rest on the seventh day"));
        QTest::qWait(5);
        f.state->set_note(1, 1, 4, QStringLiteral("Light and water"));
        const std::unique_ptr<NotesDialog> dialog(f.window->make_notes_dialog());
        auto* list = part<QListView>(dialog.get(), "notesList");
        auto* filter = part<QLineEdit>(dialog.get(), "notesFilter");
        auto* order = part<QComboBox>(dialog.get(), "notesOrder");
        // The rows run in the order of the books, although the notes were set in the reverse
        // order. Each row shows the reference and the first line that is not blank, trimmed: the
        // note starting with an empty line and two spaces is listed as "Water into wine".
        QCOMPARE(rows_of(*list->model()), (QStringList{"Genesis 1:4\nLight and water",
                                                       "Genesis 2:1\nRest on the seventh day",
                                                       "Matthew 2:3\nWater into wine"}));
        order->setCurrentIndex(1);
        QCOMPARE(rows_of(*list->model()).first(), QStringLiteral("Genesis 1:4\nLight and water"));
        QCOMPARE(rows_of(*list->model()).last(), QStringLiteral("Matthew 2:3\nWater into wine"));
        order->setCurrentIndex(0);

        // Every word typed, in any case, in the note or its reference.
        QTest::keyClicks(filter, QStringLiteral("WATER"));
        // "Light and water" and "Water into wine" both match, whatever the case. The note on
        // Genesis 2:1 does not.
        QCOMPARE(list->model()->rowCount(), 2);
        // Added to what is already there, so the field now holds "WATER matt". Both words must be
        // found, and the second one occurs only in the reference, Matthew 2:3.
        QTest::keyClicks(filter, QStringLiteral(" matt"));
        QCOMPARE(rows_of(*list->model()), QStringList{"Matthew 2:3\nWater into wine"});
        QCOMPARE(part<QLabel>(dialog.get(), "notesCount")->text(), QStringLiteral("1 of 3 notes"));
        filter->clear();
        QCOMPARE(list->model()->rowCount(), 3);
        // These words stand in a line that the list does not show, so the filter has to search the
        // whole note. Only Matthew 2:3 is left, which makes it row 0 for the opening below.
        QTest::keyClicks(filter, QStringLiteral("second line"));
        QCOMPARE(list->model()->rowCount(), 1);

        // Opening one goes to the verse and opens its note.
        dialog->open_row(0);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // Both panes started in Genesis 1, so book 40 and chapter 2 can only come from opening the
        // note.
        QCOMPARE(f.state->pane(0).conical, 40);
        QCOMPARE(f.state->pane(0).chapter, 2);
        QCOMPARE(f.state->marked_verse(0), std::optional<int>(3));
        QVERIFY(f.window->note_editor());
        QCOMPARE(f.window->note_editor()->verse(), 3);
        // The editor gets the note exactly as written, with its blank first line and its spaces.
        // Only the list's row is trimmed.
        QCOMPARE(f.window->note_editor()->text(),
                 QStringLiteral("\n  Water into wine\nsecond line"));
    }

    // ---- Labels in the bookmarks dialog --------------------------------------------------

    void labels_in_the_bookmarks_dialog() {
        const auto f = Fixture::for_dialogs();
        BibleRepo& repo = f->state->store();
        // Both bookmarks are stored before the dialog is made, so it lists them from the start.
        repo.add_bookmark(QStringLiteral("DOVI_Re"), 1, 1, 2);
        repo.add_bookmark(QStringLiteral("DOVI_Re"), 2, 2, 4);
        const auto dialog = f->make<BookmarksDialog>();
        auto* list = appfix::parts_of(*dialog).list;
        // The rows without any label serve as the measure for the rest of the test: a label may
        // add a line to its bookmark's row and must change nothing else.
        const QStringList plain = item_texts(list);
        QCOMPARE(plain.size(), 2);

        // The first label goes in through the field and its button, the second through
        // add_label(), so both ways are covered.
        QTest::keyClicks(part<QLineEdit>(dialog.get(), "labelName"), QStringLiteral("Promises"));
        part<QPushButton>(dialog.get(), "addLabelButton")->click();
        dialog->add_label(QStringLiteral("Plagues"));
        // A name taken twice is refused in words.
        dialog->add_label(QStringLiteral("Plagues"));
        const QString refusal = part<QLabel>(dialog.get(), "labelStatus")->text();
        QVERIFY2(refusal.contains(QStringLiteral("already")), qPrintable(refusal));
        auto* filter = part<QComboBox>(dialog.get(), "labelFilter");
        // "All bookmarks" and the two labels. The refused second "Plagues" must not have added an
        // entry.
        QCOMPARE(filter->count(), 3);
        // Each entry carries its label's id as data. The calls below use that id and not the name,
        // so it still holds after the label is renamed.
        const QString plagues =
            filter->itemData(filter->findText(QStringLiteral("Plagues"))).toString();
        const QString promises =
            filter->itemData(filter->findText(QStringLiteral("Promises"))).toString();

        // Still row for row as before: no bookmark carries a label yet.
        QCOMPARE(item_texts(list), plain);
        list->setCurrentRow(1);
        dialog->set_selected_label(plagues, true);
        // The row is chosen again before the second label is set, so the test does not count on
        // the selection outliving the first change.
        list->setCurrentRow(1);
        dialog->set_selected_label(promises, true);
        QCOMPARE(item_texts(list).at(0), plain.at(0));
        // Several labels share one line under the bookmark, while the other bookmark's row stays
        // as it was.
        QCOMPARE(item_texts(list).at(1),
                 plain.at(1) + QStringLiteral("\nLabels: Plagues, Promises"));

        dialog->choose_label(plagues);
        QCOMPARE(item_texts(list),
                 QStringList{plain.at(1) + QStringLiteral("\nLabels: Plagues, Promises")});
        // The field that names a new label also serves for renaming. The rename applies to the
        // label chosen in the filter, here Plagues.
        QTest::keyClicks(part<QLineEdit>(dialog.get(), "labelName"), QStringLiteral("Egypt"));
        part<QPushButton>(dialog.get(), "renameLabelButton")->click();
        // The bookmark is still listed under the renamed label and shows the new name, so the
        // rename kept its tie to the label.
        QCOMPARE(item_texts(list),
                 QStringList{plain.at(1) + QStringLiteral("\nLabels: Egypt, Promises")});
        QCOMPARE(filter->currentText(), QStringLiteral("Egypt"));

        // The answer has to be ready before the click, because the question is asked while the
        // click is being handled.
        ui::set_next_answer(QMessageBox::Yes);
        part<QPushButton>(dialog.get(), "removeLabelButton")->click();
        // The chosen label no longer exists, so the filter falls back to its first entry, all
        // bookmarks. Row 1 is therefore the labelled bookmark again, kept without the removed
        // label.
        QCOMPARE(filter->currentIndex(), 0);
        QCOMPARE(item_texts(list).at(1), plain.at(1) + QStringLiteral("\nLabels: Promises"));
        dialog->choose_label(promises);
        // The list now holds only the bookmarks labelled Promises, so the same bookmark is row 0
        // here and not row 1.
        list->setCurrentRow(0);
        dialog->set_selected_label(promises, false);
        // With the label taken off its last bookmark the list has nothing to show, and a row of
        // words stands in for the bookmarks.
        QCOMPARE(item_texts(list), QStringList{"No bookmarks with this label."});
        // A null id switches the filter off. With no label left on any bookmark, the rows must
        // equal those from the start.
        dialog->choose_label(QString());
        QCOMPARE(item_texts(list), plain);
    }

    // Labels by the ten thousand (a sync can bring them): every one is listed, sorted, and
    // chosen as with a few; the chooser is one list behind the box, not a widget item each.
    void very_many_labels_in_the_bookmarks_dialog() {
        const auto f = Fixture::for_dialogs();
        BibleRepo& repo = f->state->store();
        repo.add_bookmark(QStringLiteral("DOVI_Re"), 1, 1, 2);
        constexpr int COUNT = 50000;
        {
            // The labels are written straight into the table by one prepared statement in one
            // transaction. That costs a single commit instead of one for each of the 50000 rows.
            SQLite::Database& db = repo.connection();
            SQLite::Transaction tx(db);
            SQLite::Statement add(db,
                                  "INSERT INTO keep_labels (uid, name, changed_at, removed)"
                                  " VALUES (?, ?, 1000000000000, 0)");
            for (int i = 0; i < COUNT; ++i) {
                // Names run against the ids: id-0 is "Label 50000" and id-49999 is "Label 1". A
                // list left in the order of insertion would therefore not pass for a sorted one.
                add.bind(1, "id-" + std::to_string(i));
                add.bind(2, "Label " + std::to_string(COUNT - i));
                add.exec();
                // A statement that has run must be reset before it can be bound and run again.
                add.reset();
            }
            // Without this the transaction would be rolled back when it goes out of scope, and the
            // dialog would find no labels.
            tx.commit();
        }
        const auto dialog = f->make<BookmarksDialog>();
        auto* filter = part<QComboBox>(dialog.get(), "labelFilter");
        // One entry more than there are labels, for "All bookmarks" at index 0.
        QCOMPARE(filter->count(), COUNT + 1);
        QCOMPARE(filter->itemText(0), QStringLiteral("All bookmarks"));
        QCOMPARE(filter->itemText(1), QStringLiteral("Label 1"));
        dialog->choose_label(QStringLiteral("id-7"));
        // id-7 was given the name "Label " followed by 50000 - 7, so the box must show "Label
        // 49993".
        QCOMPARE(filter->currentText(), QStringLiteral("Label %1").arg(COUNT - 7));
        QCOMPARE(item_texts(appfix::parts_of(*dialog).list),
                 QStringList{"No bookmarks with this label."});
        // Renamed: the list is made again and the same label stays chosen.
        dialog->rename_chosen_label(QStringLiteral("Zion"));
        QCOMPARE(filter->currentText(), QStringLiteral("Zion"));
        // "Zion" sorts after every "Label ...", which moves it to the last entry. That is index
        // 50000, since index 0 is taken by "All bookmarks".
        QCOMPARE(filter->itemText(COUNT), QStringLiteral("Zion"));
    }

    // Enter in the name used to reach the dialog's default button and close it; the
    // reader's next Enter then went to a verse number's question.
    void enter_in_the_label_name_adds_it_and_stays() {
        const auto f = Fixture::for_dialogs();
        f->state->store().add_bookmark(QStringLiteral("DOVI_Re"), 1, 1, 2);
        const auto dialog = f->make<BookmarksDialog>();
        dialog->show();
        // Focus and key handling are only dependable in an active window, so the test waits for
        // that before it types.
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        auto* name = part<QLineEdit>(dialog.get(), "labelName");
        auto* filter = part<QComboBox>(dialog.get(), "labelFilter");
        name->setFocus();
        for (const QString& typed : {QStringLiteral("Promises"), QStringLiteral("Plagues")}) {
            QTest::keyClicks(name, typed);
            QTest::keyClick(name, Qt::Key_Return);
            QVERIFY(dialog->isVisible());
            QCOMPARE(dialog->result(), 0);
            // findText() gives -1 for a missing name, and index 0 is "All bookmarks", so only an
            // index above 0 is a label.
            QVERIFY(filter->findText(typed) > 0);
            QVERIFY(name->text().isEmpty());
            // The focus stays in the emptied field, so the next name can be typed at once, as the
            // next turn of the loop does.
            QCOMPARE(QApplication::focusWidget(), name);
        }
        // The keypad's Enter is a key of its own for Qt and is checked separately. The field is
        // empty at this point, so the key must neither close the dialog nor add a label: the count
        // stays at "All bookmarks" plus two.
        QTest::keyClick(name, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(dialog->isVisible());
        QCOMPARE(filter->count(), 3);
    }

    // ---- The text's menu and the keys ---------------------------------------------------

    void the_menu_notes_and_highlights_a_verse_or_a_selection() {
        Fixture f;
        f.write_settings(two_panes(pane_json("DOVI_Re", 40, 1), pane_json("SPA", 40, 1)));
        f.open();
        ReaderPane& pane = f.pane(0);
        QMenu* menu = menu_over(pane, 3);
        QVERIFY(menu);
        // The whole list is compared, separator included, because the entry for a note is later
        // picked by its position, 3.
        QCOMPARE(texts_of(menu->actions()),
                 (QStringList{"Copy verse", "Copy", "", "Note…", "Highlight", "All Notes…",
                              "Read aloud from here", "This Verse in Every Edition",
                              "Print or save as PDF\u2026"}));
        QMenu* colours = menu->findChild<QMenu*>(QStringLiteral("highlightMenu"));
        QVERIFY(colours);
        // The five colours take positions 0 to 4, one less than their numbers. The separator is 5
        // and "No highlight" is 6.
        QCOMPARE(texts_of(colours->actions()),
                 (QStringList{"Yellow", "Green", "Blue", "Pink", "Purple", "", "No highlight"}));
        colours->actions().at(1)->trigger();
        menu->close();
        // Position 1 is Green, colour 2, so verse 3 maps to 2 and no other verse is touched.
        QCOMPARE(f.state->chapter_highlights(0), (QHash<int, int>{{3, 2}}));
        QVERIFY(f.pane(1).html().contains(QStringLiteral("<p id='v3' class='h2'>")));

        // Over a selection, every verse of it.
        select_verses(appfix::PaneParts(pane).browser, 5, 7);
        // The menu is opened over verse 6, inside the selection of 5 to 7. Position 4 in the
        // submenu is Purple, so all three verses must get colour 5 while verse 3 keeps its own.
        menu = menu_over(pane, 6);
        menu->findChild<QMenu*>(QStringLiteral("highlightMenu"))->actions().at(4)->trigger();
        menu->close();
        QCOMPARE(f.state->chapter_highlights(0), (QHash<int, int>{{3, 2}, {5, 5}, {6, 5}, {7, 5}}));

        menu = menu_over(pane, 3);
        // Position 3 is "Note…", counting the separator at position 2. The note must open for the
        // verse the menu was asked for.
        menu->actions().at(3)->trigger();
        menu->close();
        QVERIFY(f.window->note_editor());
        QCOMPARE(f.window->note_editor()->verse(), 3);
    }

    void the_keys_act_on_the_cursor_verse_or_the_marked_one() {
        Fixture f;
        f.write_settings(two_panes(pane_json("DOVI_Re", 40, 1), pane_json("SPA", 40, 1)));
        f.open();
        // A jump marks verse 9: the keys act on it until the cursor is placed.
        f.window->go_to_reference(QStringLiteral("Matthew 1:9"));
        // No cursor has been placed in the text yet, so the verse marked by the jump is the one
        // the keys take.
        QCOMPARE(f.pane(0).key_verse(), 9);
        QTest::keyClick(f.window.get(), Qt::Key_2, Qt::AltModifier);
        QCOMPARE(f.state->chapter_highlights(0).value(9), 2);

        QTextBrowser* browser = appfix::PaneParts(f.pane(0)).browser;
        // Four characters into the block of verse 12. From here on the placed cursor must win over
        // the mark on verse 9.
        QTextCursor cursor(block_of_verse(browser->document(), 12));
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 4);
        browser->setTextCursor(cursor);
        QTest::keyClick(f.window.get(), Qt::Key_5, Qt::AltModifier);
        QCOMPARE(f.state->chapter_highlights(0).value(12), 5);
        // Alt+0 takes the highlight away: the verse leaves the map altogether and is not kept with
        // colour 0.
        QTest::keyClick(f.window.get(), Qt::Key_0, Qt::AltModifier);
        QVERIFY(!f.state->chapter_highlights(0).contains(12));
        select_verses(browser, 20, 21);
        QTest::keyClick(f.window.get(), Qt::Key_1, Qt::AltModifier);
        QCOMPARE(f.state->chapter_highlights(0).value(20), 1);
        QCOMPARE(f.state->chapter_highlights(0).value(21), 1);

        // A cursor of its own: the document was drawn again since.
        browser->setTextCursor(QTextCursor(block_of_verse(browser->document(), 12)));
        QTest::keyClick(f.window.get(), Qt::Key_N, Qt::ControlModifier);
        QVERIFY(f.window->note_editor());
        QCOMPARE(f.window->note_editor()->verse(), 12);
        f.window->note_editor()->close();
        // The editor had been the active window. The main window has to be active again for its
        // shortcuts to answer the next key.
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));

        // The notes list, closed as soon as it shows.
        bool shown = false;
        // Queued before the key is sent, because the list runs modally and keyClick() does not
        // return until it is closed. The timer fires inside the dialog's own event loop and
        // rejects it there.
        QTimer::singleShot(0, [&shown] {
            if (auto* dialog = qobject_cast<NotesDialog*>(QApplication::activeModalWidget())) {
                shown = true;
                dialog->reject();
            }
        });
        QTest::keyClick(f.window.get(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(shown);
    }

    // Verses flowing in the edition's paragraphs: each key acts on the verse the cursor is in
    // (or, over a selection, on its verses), as the text's menu does, never on the first
    // verse of the paragraph that holds it.
    void the_keys_find_their_verse_in_paragraphs_data() {
        // The first and last columns are handed to place_in_verses(). The expected column holds
        // the note's verse, the highlighted verses, or the two ends of the compared span,
        // depending on the key.
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");  // 0: a cursor in first; else a selection to last
        QTest::addColumn<QList<int>>("expected");
        // The paragraphs of this test begin at verses 1, 11, 21 and 31. Verse 12 is thus the
        // second verse of its paragraph, and a key that took the paragraph's first verse would
        // open 11.
        QTest::newRow("Ctrl+N in a paragraph's second verse")
            << "note" << 12 << 0 << QList<int>{12};
        QTest::newRow("Ctrl+N in a paragraph's last verse") << "note" << 20 << 0 << QList<int>{20};
        QTest::newRow("Ctrl+N in a paragraph's first verse") << "note" << 11 << 0 << QList<int>{11};
        QTest::newRow("Alt+2 in the chapter's second verse")
            << "highlight" << 2 << 0 << QList<int>{2};
        QTest::newRow("Ctrl+Shift+E in a paragraph's fourth verse")
            << "compare" << 14 << 0 << QList<int>{14, 14};
        // A selection: the note of its first verse (one editor holds one note), a highlight
        // on each verse, every edition for the whole span.
        QTest::newRow("Ctrl+N over a selection") << "note" << 13 << 15 << QList<int>{13};
        QTest::newRow("Ctrl+N over a selection dragged upwards")
            << "note" << 15 << 13 << QList<int>{13};
        QTest::newRow("Alt+2 over a selection")
            << "highlight" << 13 << 15 << QList<int>{13, 14, 15};
        // Verse 19 is in the paragraph from 11 to 20 and verse 22 in the next one, so the span
        // crosses a break.
        QTest::newRow("Ctrl+Shift+E over a selection across paragraphs")
            << "compare" << 19 << 22 << QList<int>{19, 22};
    }

    void the_keys_find_their_verse_in_paragraphs() {
        QFETCH(QString, key);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QList<int>, expected);
        Fixture f;
        {
            // Matthew 1 in paragraphs of ten verses.
            SQLite::Database db(f.db_path().toStdString(), SQLite::OPEN_READWRITE);
            apparatusdb::create_tables(db);
            // Each entry starts a paragraph at its verse. The database is closed at the end of
            // this block, before the window opens the same file.
            for (const int verse : {1, 11, 21, 31}) {
                apparatusdb::span(db, "DOVI_Re", 40, 1, verse, "para", 0, 0);
            }
        }
        ReadingOptions options;
        options.paragraphs = true;
        // The reading options live in a file beside the settings, and it has to be written before
        // open() for the window to draw the chapter in paragraphs.
        write_json_file(reading_file_beside(f.settings_path()), reading_options_json(options));
        f.write_settings(two_panes(pane_json("DOVI_Re", 40, 1), pane_json("SPA", 40, 1)));
        f.open();
        QTextBrowser* browser = appfix::PaneParts(f.pane(0)).browser;
        // The chapter does flow: verse 12 shares verse 11's paragraph.
        QCOMPARE(block_of_verse(browser->document(), 12), block_of_verse(browser->document(), 11));
        place_in_verses(browser, first, last);

        if (key == QLatin1String("note")) {
            QTest::keyClick(f.window.get(), Qt::Key_N, Qt::ControlModifier);
            QVERIFY(f.window->note_editor());
            QCOMPARE(f.window->note_editor()->verse(), expected.first());
        } else if (key == QLatin1String("highlight")) {
            QTest::keyClick(f.window.get(), Qt::Key_2, Qt::AltModifier);
            QList<int> highlighted = f.state->chapter_highlights(0).keys();
            // The highlights come from a QHash, whose keys have no fixed order, so they are sorted
            // before the comparison.
            std::sort(highlighted.begin(), highlighted.end());
            QCOMPARE(highlighted, expected);
        } else {
            QTest::keyClick(f.window.get(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
            CompareView* view = f.window->compare_view();
            QVERIFY(view);
            // The title names a single verse when both ends are equal, such as "14", and otherwise
            // both ends joined by an en dash, such as "19–22".
            const QString verses =
                expected[0] == expected[1]
                    ? QString::number(expected[0])
                    : QStringLiteral("%1\u2013%2").arg(expected[0]).arg(expected[1]);
            QCOMPARE(part<QLabel>(view, "compareTitle")->text(),
                     QStringLiteral("Matthew 1:%1 in every edition").arg(verses));
            view->close();
        }
    }

    void copying_leaves_the_note_marker_out() {
        Fixture f;
        f.write_settings(two_panes(pane_json("DOVI_Re", 40, 1), pane_json("SPA", 40, 1)));
        f.open();
        f.state->set_note(40, 1, 2, QStringLiteral("n"));
        f.state->set_note(40, 1, 3, QStringLiteral("n"));
        f.window->refresh_all();
        QClipboard* clipboard = QGuiApplication::clipboard();
        f.pane(0).copy_verse(2);
        QCOMPARE(clipboard->text(),
                 QStringLiteral("DOVI_Re 1:2 In the beginning was the word, and the word went out "
                                "over the water, and the people who heard it wrote it down in the "
                                "evening light.\nMatthew 1:2 (World English Bible)"));
        QTextBrowser* browser = appfix::PaneParts(f.pane(0)).browser;
        // The selection ends 5 characters into verse 3: its number, a space, the marker and two
        // letters. Without the marker that leaves "3 DO", which is looked for below.
        select_verses(browser, 2, 3);
        // The copy key is sent to the text itself, which needs the focus to handle it.
        browser->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(browser, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(!clipboard->text().contains(QChar(0x270E)));
        QVERIFY(clipboard->text().contains(QStringLiteral("\n3 DO")));
        // Within one verse, from its number over its marker.
        QTextCursor cursor(block_of_verse(browser->document(), 3));
        // Six characters from the start of the block, the marker among them, so five must reach
        // the clipboard: "3 DOV".
        cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 6);
        browser->setTextCursor(cursor);
        QTest::keyClick(browser, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("3 DOV"));
    }

    // ---- Settings -----------------------------------------------------------------------

    void export_import_and_notes_as_text_say_what_they_did() {
        Fixture f;
        f.write_settings(two_panes(pane_json("DOVI_Re", 40, 1), pane_json("SPA", 40, 1)));
        // Builds the fixture with build() and not open(), since this test works only on the
        // settings dialog and the state.
        f.build();
        f.state->set_note(40, 1, 2, QStringLiteral("Kept"));
        f.state->set_highlight(40, 1, 4, 3);
        const auto dialog = f.make<SettingsDialog>();
        auto* keep = dialog->findChild<KeepSection*>();
        QVERIFY(keep);
        auto* status = part<QLabel>(keep, "keepStatus");

        const QString exported = f.dir.filePath(QStringLiteral("mine.json"));
        // The name stands in for the file chooser's answer. It is given before each click, because
        // the chooser is asked while the click is handled.
        ui::set_next_file_name(exported);
        part<QPushButton>(keep, "exportNotesButton")->click();
        QVERIFY2(status->text().startsWith(QStringLiteral("Exported")), qPrintable(status->text()));
        QVERIFY(QFile::exists(exported));

        // The same file again changes nothing, and says so.
        ui::set_next_file_name(exported);
        part<QPushButton>(keep, "importNotesButton")->click();
        // The file holds just what the store already has, so the merge finds nothing to add,
        // change or remove, and the note stays.
        QCOMPARE(status->text(), QStringLiteral("Imported: 0 added, 0 changed, 0 removed."));
        QCOMPARE(f.state->note(40, 1, 2), QStringLiteral("Kept"));

        const QString bad = f.dir.filePath(QStringLiteral("bad.json"));
        // The brace is never closed, so the file is not valid JSON. The import has to refuse it as
        // a whole and say why after the colon.
        QVERIFY(testutil::write_bytes(bad, "{\"not\": \"ours\""));
        ui::set_next_file_name(bad);
        part<QPushButton>(keep, "importNotesButton")->click();
        QVERIFY2(status->text().startsWith(QStringLiteral("Nothing imported: ")),
                 qPrintable(status->text()));

        const QString markdown = f.dir.filePath(QStringLiteral("notes.md"));
        // One button writes both kinds, and the ending of the chosen name decides: .md gives
        // Markdown here and .txt plain text further down.
        ui::set_next_file_name(markdown);
        part<QPushButton>(keep, "notesTextButton")->click();
        QVERIFY2(status->text().contains(QStringLiteral("Markdown")), qPrintable(status->text()));
        QVERIFY(testutil::read_bytes(markdown).contains("Kept"));
        const QString plain = f.dir.filePath(QStringLiteral("notes.txt"));
        ui::set_next_file_name(plain);
        part<QPushButton>(keep, "notesTextButton")->click();
        QVERIFY(testutil::read_bytes(plain).contains("Kept"));
        // Success and failure alike are told in the section's status line, so even the refused
        // file must not have raised a message box.
        QVERIFY(ui::recorded_messages().isEmpty());
    }

    // A name typed without an ending was written as it was, and the import's filter for
    // *.json did not show it.
    void a_name_without_an_ending_takes_the_kinds_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("export") << "exportNotesButton"
                                << "mine"
                                << "mine.json";
        // An ending the reader typed is kept, even one that is not .json.
        QTest::newRow("export with its own ending") << "exportNotesButton"
                                                    << "mine.backup"
                                                    << "mine.backup";
        // With no ending to go by, the notes are written as plain text and not as Markdown.
        QTest::newRow("notes as text") << "notesTextButton"
                                       << "notes"
                                       << "notes.txt";
        QTest::newRow("notes as Markdown") << "notesTextButton"
                                           << "notes.md"
                                           << "notes.md";
    }
    void a_name_without_an_ending_takes_the_kinds() {
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        Fixture f;
        f.write_settings(two_panes(pane_json("DOVI_Re", 40, 1), pane_json("SPA", 40, 1)));
        f.build();
        f.state->set_note(40, 1, 2, QStringLiteral("Kept"));
        const auto dialog = f.make<SettingsDialog>();
        auto* keep = dialog->findChild<KeepSection*>();
        ui::set_next_file_name(f.dir.filePath(typed));
        part<QPushButton>(keep, qPrintable(button))->click();
        QVERIFY2(QFile::exists(f.dir.filePath(written)), qPrintable(written));
        // The typed name may exist only where it is also the written one. For "mine" there must be
        // a mine.json and no file called plain "mine" beside it.
        QCOMPARE(QFile::exists(f.dir.filePath(typed)), typed == written);
        // The status must name the file really written, ending included, so the reader can find
        // it.
        QVERIFY2(part<QLabel>(keep, "keepStatus")->text().contains(f.dir.filePath(written)),
                 qPrintable(part<QLabel>(keep, "keepStatus")->text()));
    }

    void the_sync_folder_is_chosen_and_cleared() {
        Fixture f;
        f.write_settings(two_panes(pane_json("DOVI_Re", 40, 1), pane_json("SPA", 40, 1)));
        f.build();
        const auto dialog = f.make<SettingsDialog>();
        auto* keep = dialog->findChild<KeepSection*>();
        auto* stop = part<QPushButton>(keep, "stopSyncButton");
        // There is no folder yet, so there is no sync to stop.
        QVERIFY(!stop->isEnabled());
        const QString folder = f.dir.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(folder));
        // The folder chooser takes its answer from the same place as the file choosers.
        ui::set_next_file_name(folder);
        part<QPushButton>(keep, "syncFolderButton")->click();
        QCOMPARE(f.state->sync_folder(), folder);
        QVERIFY(stop->isEnabled());
        QVERIFY(part<QLabel>(keep, "syncFolderLabel")->text().contains(folder));
        stop->click();
        // Stopping clears the folder in the state and disables the button again, as it was at the
        // start.
        QVERIFY(f.state->sync_folder().isEmpty());
        QVERIFY(!stop->isEnabled());
    }
};

// Supplies main() with a QApplication, which the windows need, and runs the slots in the order
// they are declared. The class is defined in a .cpp file, so its moc output has to be included
// below it.
QTEST_MAIN(TestKeep)
#include "test_keepview.moc"
