// The bookmarks and random verse dialogs over a real window, state and store.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include "appfixture.h"
#include "dialogs/bookmarksdialog.h"
#include "dialogs/randomizerdialog.h"

using appfix::button;
using appfix::StatementCounter;

namespace {

// Lists the rows from top to bottom, so one comparison with an expected QStringList checks the
// number of rows, their order and their text together. A list without rows gives an empty
// QStringList.
QStringList item_texts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->item(i)->text();
    }
    return texts;
}

}  // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around each one, so a test
// can change the store or drop a table without touching the next. The dialog tests set up state
// first, because both dialogs load their content while being built, then act through the widgets
// and check the dialog, the panes, the store or the settings file.
class TestDialogs : public QObject {
    Q_OBJECT

private:
    // Built anew in init() and dropped in cleanup(). A test's locals go out of scope before
    // cleanup() runs, so a StatementCounter on f->db() never outlives the database it was given.
    std::unique_ptr<appfix::Fixture> f;

    AppState& state() { return *f->state; }
    MainWindow& window() { return *f->window; }

private Q_SLOTS:
    // Runs once before the first test, and the setting stays on for the whole run. The tests that
    // read ui::recorded_messages() depend on it.
    void initTestCase() { ui::set_recording(true); }

    void init() {
        // The recorded messages live outside the fixture, so replacing the fixture does not empty
        // them. Without this, a message from one test would upset the exact counts in the store
        // failure tests.
        ui::clear_recorded_messages();
        f = appfix::Fixture::for_dialogs();
    }

    // Qt Test also calls this after a failed check, which returns early from the test, so the
    // fixture goes either way.
    void cleanup() { f.reset(); }

    // ---- Bookmarks ---------------------------------------------------------------------

    void bookmarks_layout() {
        const auto owned = f->make<BookmarksDialog>();
        BookmarksDialog& dialog = *owned;
        QCOMPARE(dialog.parentWidget(), &window());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Bookmarks"));
        QCOMPARE(dialog.size(), QSize(720, 520));
        QVERIFY(button(&dialog, QStringLiteral("Close")));
        QVERIFY(button(&dialog, QStringLiteral("Remove Selected Bookmark")));
        bool heading = false;
        // findChildren searches the whole widget tree, so the heading may sit in any nested layout
        // and among other labels.
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            heading = heading || label->text() == QStringLiteral("<h2>Bookmarks</h2>");
        }
        QVERIFY(heading);
        dialog.show();
        button(&dialog, QStringLiteral("Close"))->click();
        // Close counts as accepting here, unlike in the random verse dialog, where the same button
        // gives Rejected.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void no_bookmarks_shows_an_inert_item() {
        const auto owned = f->make<BookmarksDialog>();
        BookmarksDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        dialog.show();
        QCOMPARE(item_texts(parts.list), QStringList{"No bookmarks yet."});
        QListWidgetItem* placeholder = parts.list->item(0);
        QCOMPARE(placeholder->flags(), Qt::ItemFlags(Qt::NoItemFlags));
        // Rows for real bookmarks carry a Bookmark under Qt::UserRole. The invalid variant is what
        // sets the placeholder apart from them.
        QVERIFY(!placeholder->data(Qt::UserRole).isValid());

        const PaneState before = state().pane(0);
        // The signal is emitted by hand because a disabled item would not send it on a click. This
        // puts the placeholder straight in front of the dialog's handler.
        Q_EMIT parts.list->itemActivated(placeholder);
        parts.list->setCurrentItem(placeholder);
        button(&dialog, QStringLiteral("Remove Selected Bookmark"))->click();
        QVERIFY(dialog.isVisible());
        // 0 is both the starting result and QDialog::Rejected, so this alone would not show that
        // the dialog stayed open. The visibility check before it does.
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(item_texts(parts.list), QStringList{"No bookmarks yet."});
        QCOMPARE(state().pane(0).conical, before.conical);
        QVERIFY(!f->settings_exist());
    }

    // The bookmarks are added out of order on purpose. The expected rows put DOVI_Re before SPA,
    // though SPA went in first, and within DOVI_Re they follow book, chapter and verse: 1:2, 1:99,
    // then Exodus 2:4.
    void bookmarks_list_nearest_first_in_three_lines() {
        BibleRepo& repo = state().store();
        repo.add_bookmark(QStringLiteral("SPA"), 1, 1, 1);
        repo.add_bookmark(QStringLiteral("DOVI_Re"), 2, 2, 4);
        repo.add_bookmark(QStringLiteral("DOVI_Re"), 1, 1, 2);
        repo.add_bookmark(QStringLiteral("DOVI_Re"), 1, 1, 99);  // no such verse
        const auto owned = f->make<BookmarksDialog>();
        BookmarksDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        // Each row is reference, edition name and verse text, split by line breaks. Genesis 1:99
        // has no text but keeps its row, which ends in an empty third line, so the bookmark can
        // still be seen and removed.
        QCOMPARE(item_texts(parts.list),
                 (QStringList{"Genesis 1:2\nWorld English Bible\nRates rose 100% this year.",
                              "Genesis 1:99\nWorld English Bible\n",
                              "Exodus 2:4\nWorld English Bible\nExodus plague of frogs",
                              QString::fromUtf8("G\xC3\xA9nesis 1:1\nReina-Valera\nSPA 1 1:1")}));
        const QVariant data = parts.list->item(3)->data(Qt::UserRole);
        // The type is checked first because value<Bookmark>() on a variant of an unrelated type
        // returns a default Bookmark, which would hide the real cause of a failure.
        QCOMPARE(data.metaType(), QMetaType::fromType<Bookmark>());
        const Bookmark bookmark = data.value<Bookmark>();
        QCOMPARE(bookmark.edition_id, QStringLiteral("SPA"));
        QCOMPARE(bookmark.conical, 1);
        QCOMPARE(bookmark.verse, 1);
    }

    void opening_a_bookmark_moves_only_the_active_pane() {
        state().store().add_bookmark(QStringLiteral("SPA"), 2, 3, 2);
        // Pane 0 is the active one here; the matching random verse test passes 1 to make it the
        // second pane.
        f->split_locked(true);
        // A copy, not a reference, so the later checks compare with the state from before the
        // jump.
        const PaneState second = state().pane(1);
        const auto owned = f->make<BookmarksDialog>();
        BookmarksDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        dialog.show();
        // Emitted directly because the click that activates an item, single or double, depends on
        // the platform style.
        Q_EMIT parts.list->itemActivated(parts.list->item(0));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(state().pane(0).edition_id, QStringLiteral("SPA"));
        QCOMPARE(state().pane(0).conical, 2);
        QCOMPARE(state().pane(0).chapter, 3);
        QCOMPARE(state().pane(1).edition_id, second.edition_id);
        QCOMPARE(state().pane(1).conical, second.conical);
        QCOMPARE(state().pane(1).chapter, second.chapter);
    }

    void removing_a_bookmark_rebuilds_the_list_and_stays_open() {
        BibleRepo& repo = state().store();
        repo.add_bookmark(QStringLiteral("DOVI_Re"), 1, 1, 2);
        repo.add_bookmark(QStringLiteral("DOVI_Re"), 1, 1, 3);
        const auto owned = f->make<BookmarksDialog>();
        BookmarksDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        dialog.show();
        QPushButton* remove = button(&dialog, QStringLiteral("Remove Selected Bookmark"));

        parts.list->setCurrentRow(0);
        remove->click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(parts.list->count(), 1);
        QVERIFY(parts.list->item(0)->text().startsWith(QStringLiteral("Genesis 1:3\n")));
        // Asks the store as well as the list, so a row that vanished only from the widget would
        // fail. Verse 2 was in row 0, which leaves {3}.
        QCOMPARE(repo.bookmarked_verses(QStringLiteral("DOVI_Re"), 1, 1), QSet<int>{3});

        // No current item after the rebuild: the button does nothing.
        parts.list->setCurrentItem(nullptr);
        remove->click();
        QCOMPARE(parts.list->count(), 1);

        parts.list->setCurrentRow(0);
        remove->click();
        // Removing the last bookmark brings the placeholder back through the same rebuild.
        QCOMPARE(item_texts(parts.list), QStringList{"No bookmarks yet."});
        QVERIFY(repo.bookmarked_verses(QStringLiteral("DOVI_Re"), 1, 1).isEmpty());
        QVERIFY(!f->settings_exist());  // the reading state is not written
        QVERIFY(ui::recorded_messages().isEmpty());
    }

    void a_store_failure_while_listing_shows_a_message() {
        // The table has to go before the dialog is made, since the listing happens during
        // construction; the message is expected without show().
        f->db().exec("DROP TABLE bookmarks");
        const auto owned = f->make<BookmarksDialog>();
        BookmarksDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        QCOMPARE(ui::recorded_messages().size(), 1);
        QVERIFY2(ui::recorded_messages().first().contains(QStringLiteral("bookmarks")),
                 qPrintable(ui::recorded_messages().first()));
        // Not even the placeholder appears, so a failed read is not mistaken for an empty set of
        // bookmarks.
        QCOMPARE(parts.list->count(), 0);
    }

    // ---- Random verse ------------------------------------------------------------------

    void random_layout_and_first_draw() {
        // This edition has a single verse, Exodus 2:3, which makes the outcome of a random draw
        // predictable.
        state().set_edition(QStringLiteral("ONE"));
        // Created before the dialog so that it also sees the draw made during construction.
        StatementCounter draws(f->db(), QStringLiteral("RANDOM()"));
        const auto owned = f->make<RandomizerDialog>();
        RandomizerDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        QCOMPARE(draws.count(), 1);  // filling the combo drew nothing
        QCOMPARE(dialog.parentWidget(), &window());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Random Verse"));
        QCOMPARE(dialog.size(), QSize(620, 420));
        QCOMPARE(parts.edition_combo->count(), 4);
        QCOMPARE(parts.edition_combo->itemText(0), QStringLiteral("DOVI_Re - World English Bible"));
        // The item text joins id and name, while the item data is the id alone. Other tests rely
        // on this when they pick an edition with findData().
        QCOMPARE(parts.edition_combo->itemData(0).toString(), QStringLiteral("DOVI_Re"));
        QCOMPARE(parts.edition_combo->currentText(), QStringLiteral("ONE - One Verse"));
        QVERIFY(button(&dialog, QStringLiteral("Go")));
        QCOMPARE(parts.new_verse->text(), QStringLiteral("New Verse"));
        QCOMPARE(parts.reference->textInteractionFlags(),
                 Qt::TextInteractionFlags(Qt::TextSelectableByMouse));
        QCOMPARE(parts.reference->styleSheet(), QStringLiteral("font-weight: 700;"));
        QVERIFY(!parts.verse->openExternalLinks());
        QCOMPARE(parts.verse->minimumHeight(), 180);

        QVERIFY(dialog.current_verse().has_value());
        QCOMPARE(dialog.current_verse()->edition_id, QStringLiteral("ONE"));
        QCOMPARE(parts.reference->text(), QStringLiteral("Exodus 2:3"));
        // The plain text equals the stored constant, so the verse is shown literally and not read
        // as HTML. The line break comes from the two paragraphs.
        QCOMPARE(parts.verse->toPlainText(),
                 QString::fromUtf8(appfix::MARKUP_VERSE) + QStringLiteral("\nOne Verse"));
    }

    // Tests the HTML builder alone, with no dialog. The ampersand has to be replaced before the
    // other characters, or "&lt;" would turn into "&amp;lt;". The apostrophe is expected as
    // &#x27;, which QString::toHtmlEscaped() does not produce.
    void random_verse_html_escapes_both_paragraphs() {
        RandomVerse verse;
        verse.text = QStringLiteral("a < b & \"c\" 'd' > e");
        verse.edition_name = QStringLiteral("<i>Name</i>");
        QCOMPARE(random_verse_html(verse, 19, true),
                 QStringLiteral("<html><body>"
                                "<p style=\"font-size: 19px; line-height: 1.55;\">"
                                "a &lt; b &amp; &quot;c&quot; &#x27;d&#x27; &gt; e</p>"
                                "<p style=\"color: #888;\">&lt;i&gt;Name&lt;/i&gt;</p>"
                                "</body></html>"));
    }

    void random_draw_uses_the_font_size_of_the_moment() {
        state().set_edition(QStringLiteral("ONE"));
        const auto owned = f->make<RandomizerDialog>();
        RandomizerDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        // Changed after the first draw, so a size remembered at construction would fail here.
        state().set_font_size(23);
        parts.new_verse->click();
        // toHtml() returns Qt's own rewriting of the document, hence no blank after the colon,
        // unlike the string random_verse_html() builds.
        QVERIFY(parts.verse->toHtml().contains(QStringLiteral("font-size:23px")));
    }

    void random_selects_the_first_edition_when_the_pane_has_none_listed() {
        // No combo entry has this id, so the dialog falls back to index 0 and draws from that
        // edition.
        state().set_edition(QStringLiteral("GONE"));
        const auto owned = f->make<RandomizerDialog>();
        RandomizerDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        QCOMPARE(parts.edition_combo->currentIndex(), 0);
        QCOMPARE(dialog.current_verse()->edition_id, QStringLiteral("DOVI_Re"));
    }

    void choosing_an_edition_draws_at_once_and_new_verse_draws_again() {
        const auto owned = f->make<RandomizerDialog>();
        RandomizerDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        // Created after the dialog, so the draw made during construction is left out and the
        // counts start from 0.
        StatementCounter draws(f->db(), QStringLiteral("RANDOM()"));
        parts.edition_combo->setCurrentIndex(parts.edition_combo->findData("ONE"));
        QCOMPARE(draws.count(), 1);
        QCOMPARE(dialog.current_verse()->edition_id, QStringLiteral("ONE"));
        QCOMPARE(parts.reference->text(), QStringLiteral("Exodus 2:3"));

        // Draws are independent: the only verse comes again.
        parts.new_verse->click();
        // The count is the evidence for a second draw; the reference cannot show it, as this
        // edition has one verse to offer.
        QCOMPARE(draws.count(), 2);
        QCOMPARE(parts.reference->text(), QStringLiteral("Exodus 2:3"));

        parts.edition_combo->setCurrentIndex(parts.edition_combo->findData("SPA"));
        QCOMPARE(dialog.current_verse()->edition_id, QStringLiteral("SPA"));
        QCOMPARE(dialog.current_verse()->edition_name, QStringLiteral("Reina-Valera"));
        // The draw may land in either book, so only the start of the reference is fixed. The names
        // are the edition's own, not the English ones.
        QVERIFY(parts.reference->text().startsWith(QString::fromUtf8("G\xC3\xA9nesis ")) ||
                parts.reference->text().startsWith(QString::fromUtf8("\xC3\x89xodo ")));
        QVERIFY(!f->settings_exist());  // choosing in the dialog moves no pane
    }

    void an_edition_without_verses_gives_nothing_to_go_to() {
        state().set_edition(QStringLiteral("EMPTY"));
        // Setting the edition has already written the file, which is why its removal must succeed.
        QVERIFY(QFile::remove(f->settings_path()));  // so that any later write shows
        const auto owned = f->make<RandomizerDialog>();
        RandomizerDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        dialog.show();
        QVERIFY(!dialog.current_verse().has_value());
        QCOMPARE(parts.reference->text(), QStringLiteral("No verse available"));
        QCOMPARE(parts.verse->toPlainText(), QStringLiteral("No verse available in this edition."));
        // With no verse drawn, Go has to leave the dialog open and the pane where it is.
        button(&dialog, QStringLiteral("Go"))->click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(state().pane(0).edition_id, QStringLiteral("EMPTY"));
        QVERIFY(!f->settings_exist());
    }

    void no_edition_in_the_combo() {
        const auto owned = f->make<RandomizerDialog>();
        RandomizerDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        // Clearing moves the current index to -1. The dialog must react by dropping the verse it
        // drew at construction and showing texts different from those for an edition without
        // verses.
        parts.edition_combo->clear();
        QVERIFY(!dialog.current_verse().has_value());
        QCOMPARE(parts.reference->text(), QStringLiteral("No editions installed"));
        QCOMPARE(parts.verse->toPlainText(), QStringLiteral("No verse available."));
    }

    void go_moves_only_the_active_pane_to_the_drawn_verse() {
        // Makes the second pane active, so a jump that went to pane 0 regardless would be caught.
        f->split_locked(true, 1);
        const PaneState first = state().pane(0);
        const auto owned = f->make<RandomizerDialog>();
        RandomizerDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        dialog.show();
        parts.edition_combo->setCurrentIndex(parts.edition_combo->findData("ONE"));
        button(&dialog, QStringLiteral("Go"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(state().pane(1).edition_id, QStringLiteral("ONE"));
        // The only verse of ONE is Exodus 2:3, so book 2 and chapter 2 are certain despite the
        // random draw.
        QCOMPARE(state().pane(1).conical, 2);
        QCOMPARE(state().pane(1).chapter, 2);
        QCOMPARE(state().pane(0).edition_id, first.edition_id);
        QCOMPARE(state().pane(0).conical, first.conical);
        QCOMPARE(state().pane(0).chapter, first.chapter);
    }

    void close_rejects_the_random_dialog() {
        const auto owned = f->make<RandomizerDialog>();
        RandomizerDialog& dialog = *owned;
        dialog.show();
        button(&dialog, QStringLiteral("Close"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void a_store_failure_during_a_draw_shows_a_message() {
        // Dropped before construction, because the first draw happens there and is the one that
        // must fail with exactly one message.
        f->db().exec("DROP TABLE verses");
        const auto owned = f->make<RandomizerDialog>();
        RandomizerDialog& dialog = *owned;
        QCOMPARE(ui::recorded_messages().size(), 1);
        QVERIFY(!dialog.current_verse().has_value());
        button(&dialog, QStringLiteral("Go"))->click();
        // Accepting would have set the result to 1, so 0 shows that Go did nothing without a
        // verse.
        QCOMPARE(dialog.result(), 0);
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
