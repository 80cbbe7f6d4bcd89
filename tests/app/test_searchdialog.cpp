// The search dialog over a real window, state and store: opening, the pause while typing, the
// hits and where they lead, failures, the options, marked matches, further pages and keys.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "appfixture.h"
#include "dialogs/hitdelegate.h"
#include "dialogs/searchdialog.h"

using appfix::button;
using appfix::StatementCounter;

namespace {

// A search pause short enough that waiting it out costs the tests nothing.
constexpr int SHORT_PAUSE_MS = 30;

// Reference line and verse text together, one entry per row in list order, for tests that compare
// an item's text as a whole.
QStringList item_texts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->item(i)->text();
    }
    return texts;
}

// The part before the first line break, which in a hit's item is the reference: "Exodus
// 2:4\nExodus plague of frogs" gives "Exodus 2:4". A text without a line break comes back whole.
QString first_line(const QString& text) {
    return text.section(QLatin1Char('\n'), 0, 0);
}

// Cuts each item at its first line break, so a test can name its hits as "Matthew 1:3" without the
// verse text. An empty list gives an empty QStringList, which is how rows that expect no hits are
// written.
QStringList references(const QListWidget* list) {
    QStringList found;
    for (int i = 0; i < list->count(); ++i) {
        found << list->item(i)->text().section(QLatin1Char('\n'), 0, 0);
    }
    return found;
}

// A separator is an item of the combo box too, with an empty text, so it shows here as "" and
// takes up an index of its own.
QStringList combo_texts(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) {
        texts << combo->itemText(i);
    }
    return texts;
}

// The item's hit as the delegate paints it: the reference line, then the verse with each
// marked span in brackets.
QString marked(const QListWidget* list, int row) {
    // The row must exist, since item() returns null outside the list. value() gives a default
    // SearchHit if the role holds some other type.
    const SearchHit hit = list->item(row)->data(HitDelegate::HIT_ROLE).value<SearchHit>();
    QString shown = hit_reference(hit) + QLatin1Char('\n');
    // The end of the last span copied. The loop relies on spans that ascend and do not overlap:
    // were start before at, mid() would get a negative length and copy everything up to the end.
    // With "abcdef" and the spans 0 to 2 and 3 to 5 it builds "[ab]", "c", "[de]", and the last
    // line adds "f".
    qsizetype at = 0;
    for (const auto& [start, end] : marked_spans(hit)) {
        shown += hit.text.mid(at, start - at) + QLatin1Char('[') +
                 hit.text.mid(start, end - start) + QLatin1Char(']');
        at = end;
    }
    return shown + hit.text.mid(at);
}

}  // namespace

// Runs the dialog against a fixture that is built anew for each test and data row. A test either
// types and lets the dialog's timer fire, or stops the timer and calls run_search() itself, then
// reads the child widgets through appfix::parts_of. Statement counters tell whether the store was
// asked, and recorded messages tell whether the user would have been told of a failure.
class TestSearchDialog : public QObject {
    Q_OBJECT

private:
    // Holds the store, the state and the window. A dialog is a child of that window and is also
    // owned by a unique_ptr in its test, so it has to go before the fixture does; as a local of
    // the test it is gone by the time cleanup() runs.
    std::unique_ptr<appfix::Fixture> f;

    // This and window() dereference without a check, so they are valid between init() and
    // cleanup() only.
    AppState& state() { return *f->state; }
    MainWindow& window() { return *f->window; }

    // Verses of Matthew in the default edition: accents, case, words inside words.
    void add_matthew() {
        // The wording of each verse serves the option tests. "Jesús" is found by "jesus" only with
        // accents ignored, "JESUS" also by the plain search. "love" is a word of its own in verse
        // 3 but just a part of "loved" in verse 4. "them" in verse 4 makes a plain search for
        // "the" reach Matthew.
        f->db().exec(
            "INSERT INTO verses (edition_id, conical, chapter, verse, verse_text) VALUES"
            " ('DOVI_Re', 40, 1, 1, 'Jesús dijo: amor al prójimo'),"
            " ('DOVI_Re', 40, 1, 2, 'JESUS wept'),"
            " ('DOVI_Re', 40, 1, 3, 'loved and love'),"
            " ('DOVI_Re', 40, 1, 4, 'He loved them')");
    }

    // The verse that the opened hit asked for: the window's rendering has used up the mark
    // by now, so the request runs again.
    int opened_verse(const QSignalSpy& requests) {
        // Exactly one request is expected. No test expects verse -1, so a missing or a second
        // request fails the caller's comparison.
        if (requests.count() != 1) {
            return -1;
        }
        // The signal's argument is itself the action to run on the state. Running it a second time
        // sets pending_verse again without rendering the pane, so the value is still there to read
        // on the next line.
        requests.first().first().value<StateAction>()(state());
        return state().pane(0).pending_verse.value_or(-1);
    }

    // A dialog whose first page of hits is already listed on return, without waiting for the
    // pause. Edition and options are taken from the state, so a test sets those before calling
    // this. The caller owns the dialog.
    std::unique_ptr<SearchDialog> searched(const QString& text) {
        auto dialog = f->make<SearchDialog>();
        const auto parts = appfix::parts_of(*dialog);
        dialog->set_pause(SHORT_PAUSE_MS);
        parts.query->setText(text);
        // setText() has started the pause. Left running, the timer would repeat the search at some
        // later turn of the event loop, perhaps after the test has asked for a further page, and
        // the list would start over.
        parts.timer->stop();
        dialog->run_search();
        return dialog;
    }

private Q_SLOTS:
    // Messages are read back through ui::recorded_messages(). Recording is switched on once for
    // the whole run; init() empties the list before each test.
    void initTestCase() { ui::set_recording(true); }

    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the edition, options, pane positions or extra verses that another one left.
    void init() {
        ui::clear_recorded_messages();
        f = appfix::Fixture::for_dialogs();
        add_matthew();
    }

    // Destroys the fixture as soon as the test ends. Left to the assignment in init(), the next
    // fixture would be built while the old one still existed.
    void cleanup() { f.reset(); }

    // ---- Opening, typing, hits and failures
    // ----------------------------------------------------------------------

    void search_opens_empty_with_the_edition_title() {
        const auto owned = f->make<SearchDialog>();
        SearchDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        QCOMPARE(dialog.parentWidget(), &window());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Search"));
        QCOMPARE(dialog.size(), QSize(720, 520));
        QCOMPARE(parts.title->text(), QStringLiteral("Search DOVI_Re - World English Bible"));
        QCOMPARE(parts.query->placeholderText(), QStringLiteral("Search verses"));
        QVERIFY(parts.query->text().isEmpty());
        QVERIFY(parts.count->text().isEmpty());
        QCOMPARE(parts.results->count(), 0);
        // Opening starts no search: the timer is set up but idle until the text or an option
        // changes.
        QVERIFY(parts.timer->isSingleShot());
        QVERIFY(!parts.timer->isActive());
        // Opening the dialog alone writes nothing to disk. Opening a hit does, as
        // opening_a_hit_moves_the_target_panes checks.
        QVERIFY(!f->settings_exist());
    }

    void search_title_shows_a_bare_unknown_edition_id() {
        // The store has no edition of this id, so there is no title to add after a dash and the
        // heading ends with the id itself.
        state().set_edition(QStringLiteral("GONE"));
        const auto owned = f->make<SearchDialog>();
        SearchDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        QCOMPARE(parts.title->text(), QStringLiteral("Search GONE"));
    }

    void search_shows_with_the_query_focused_and_selected() {
        const auto owned = f->make<SearchDialog>();
        SearchDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        // The text is set before show(), so that there is something to select when the dialog
        // appears.
        parts.query->setText(QStringLiteral("earth"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // This asks the dialog for its own focus widget, not the application, so the check does
        // not depend on the window having been activated.
        QCOMPARE(dialog.focusWidget(), parts.query);
        QCOMPARE(parts.query->selectedText(), QStringLiteral("earth"));
    }

    void search_close_rejects() {
        const auto owned = f->make<SearchDialog>();
        SearchDialog& dialog = *owned;
        dialog.show();
        button(&dialog, QStringLiteral("Close"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Rejected is 0, which is also the result of a dialog that has not been answered yet, so
        // it is the visibility that shows Close took effect.
        QVERIFY(!dialog.isVisible());
    }

    void typing_fast_runs_one_search_after_the_pause() {
        const auto owned = f->make<SearchDialog>();
        SearchDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        // The reader's pause; the tests below wait a shorter one.
        QCOMPARE(dialog.pause(), 250);
        dialog.set_pause(SHORT_PAUSE_MS);
        dialog.show();
        // Counts only the statements with LIKE in them, the form that the plain search takes, so
        // other reads of the store do not disturb the numbers below.
        StatementCounter searches(f->db(), QStringLiteral("LIKE"));
        QSignalSpy fired(parts.timer, &QTimer::timeout);

        // Two key presses are two changes of the text, yet a single timeout must follow. Two
        // characters are also the shortest text that is searched.
        QTest::keyClicks(parts.query, QStringLiteral("fr"));
        QCOMPARE(parts.query->text(), QStringLiteral("fr"));
        QVERIFY(parts.timer->isActive());
        QCOMPARE(parts.timer->interval(), SHORT_PAUSE_MS);
        QCOMPARE(parts.results->count(), 0);
        // The pause is running but has not ended, and the store has not been asked. No event loop
        // runs between the typing and this line, so the timer cannot have fired.
        QCOMPARE(searches.count(), 0);

        // QTRY_COMPARE runs the event loop while it waits, which is what lets the timer fire. The
        // search happens inside the same timeout, so its results can be read straight after.
        QTRY_COMPARE(fired.count(), 1);
        QCOMPARE(searches.count(), 1);
        QCOMPARE(parts.count->text(), QStringLiteral("1 matches"));
        QCOMPARE(item_texts(parts.results), QStringList{"Exodus 2:4\nExodus plague of frogs"});

        // Single-shot: nothing runs again until the text changes.
        QTest::qWait(2 * SHORT_PAUSE_MS);
        QCOMPARE(fired.count(), 1);
        QCOMPARE(searches.count(), 1);
    }

    // Setting a long interval on the running timer stands for a pause far from its end. The second
    // setText() must put the dialog's own interval back and start over; otherwise the timeout
    // would not come within the time that QTRY_COMPARE waits.
    void each_change_restarts_the_pause() {
        const auto owned = f->make<SearchDialog>();
        SearchDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        dialog.set_pause(SHORT_PAUSE_MS);
        QSignalSpy fired(parts.timer, &QTimer::timeout);
        parts.query->setText(QStringLiteral("fr"));
        QVERIFY(parts.timer->isActive());
        parts.timer->setInterval(60000);  // as if the reader were still typing
        parts.query->setText(QStringLiteral("fro"));
        QCOMPARE(parts.timer->interval(), SHORT_PAUSE_MS);
        QTRY_COMPARE(fired.count(), 1);
        QCOMPARE(parts.count->text(), QStringLiteral("1 matches"));
    }

    // Each row gives the typed text, the count label, the number of items, the first item's
    // reference and whether the store may be asked at all. Qt Test turns the plain string literals
    // into QString, so they fit the QString columns.
    void search_texts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("asks_store");

        // Texts of fewer than two characters give an empty label and no statement. That differs
        // from "0 matches", which stands for a search that was carried out or, for blanks alone,
        // answered without the store.
        QTest::newRow("empty") << ""
                               << "" << 0 << "" << false;
        QTest::newRow("one letter") << "a"
                                    << "" << 0 << "" << false;
        QTest::newRow("percent alone") << "%"
                                       << "" << 0 << "" << false;
        QTest::newRow("underscore alone") << "_"
                                          << "" << 0 << "" << false;
        QTest::newRow("backslash alone") << "\\"
                                         << "" << 0 << "" << false;
        // This character takes two UTF-16 units, so its QString has size 2. It must still count as
        // one character and be too short; the next row, with two of them, is long enough and does
        // reach the store.
        QTest::newRow("one code point outside the BMP")
            << QString::fromUtf8("\xF0\x9F\x98\x80") << "" << 0 << "" << false;
        QTest::newRow("two code points outside the BMP")
            << QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80") << "0 matches" << 0 << ""
            << true;
        // Long enough to be answered with "0 matches", but a text of blanks alone is settled
        // without a statement.
        QTest::newRow("two spaces") << "  "
                                    << "0 matches" << 0 << "" << false;
        // In a LIKE pattern % stands for any run of characters and _ for any single one. These
        // rows hold only if both, and the backslash, are taken as ordinary characters: an
        // unescaped "e_c" would also accept any letter between e and c.
        QTest::newRow("percent is literal") << "0%"
                                            << "1 matches" << 1 << "Genesis 1:2" << true;
        QTest::newRow("underscore is literal") << "e_c"
                                               << "1 matches" << 1 << "Genesis 1:3" << true;
        QTest::newRow("backslash is literal") << "k\\s"
                                              << "1 matches" << 1 << "Genesis 1:4" << true;
        // Blanks at the start belong to the searched text. Were they trimmed, "In" could match
        // where " In" does not; the next row shows the same blank matching between two words.
        QTest::newRow("leading space is searched") << " In"
                                                   << "0 matches" << 0 << "" << true;
        QTest::newRow("leading space matches after a space")
            << " God"
            << "1 matches" << 1 << "Genesis 1:1" << true;
        QTest::newRow("inner spaces kept") << "o  s"
                                           << "1 matches" << 1 << "Genesis 1:5" << true;
        QTest::newRow("ASCII case ignored") << "FROGS"
                                            << "1 matches" << 1 << "Exodus 2:4" << true;
        QTest::newRow("one hit") << "alpha"
                                 << "1 matches" << 1 << "Leviticus 1:1" << true;
        // One hit less than a full page of 100, so the number is known to be complete.
        QTest::newRow("99 hits") << "beta"
                                 << "99 matches" << 99 << "Leviticus 1:1" << true;
        // A full page says "First 100 matches" even when there are exactly 100, because the plain
        // search does not yet know whether more follow. The row with 101 hits therefore shows the
        // same label.
        QTest::newRow("100 hits") << "gamma"
                                  << "First 100 matches" << 100 << "Leviticus 1:1" << true;
        QTest::newRow("101 hits") << "delta"
                                  << "First 100 matches" << 100 << "Leviticus 1:1" << true;
    }
    void search_texts() {
        QFETCH(QString, text);
        QFETCH(QString, count);
        QFETCH(int, items);
        QFETCH(QString, first);
        QFETCH(bool, asks_store);

        const auto owned = f->make<SearchDialog>();
        SearchDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        parts.query->setText(text);
        parts.timer->stop();
        // Without a filter this counts each statement on the store. It is created after the dialog
        // and the text are in place, so what it counts belongs to run_search().
        StatementCounter statements(f->db());
        dialog.run_search();
        QCOMPARE(parts.count->text(), count);
        QCOMPARE(parts.results->count(), items);
        // item(0) is null for an empty list, so the first reference is read only when the row
        // expects hits.
        if (items > 0) {
            QCOMPARE(first_line(parts.results->item(0)->text()), first);
        }
        if (asks_store) {
            QVERIFY(statements.count() > 0);
        } else {
            QCOMPARE(statements.count(), 0);
        }
        QVERIFY(ui::recorded_messages().isEmpty());
    }

    void hits_carry_their_record_in_store_order() {
        const auto owned = f->make<SearchDialog>();
        SearchDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        parts.query->setText(QStringLiteral("beta"));
        dialog.run_search();
        QCOMPARE(parts.results->count(), 99);
        for (int i = 0; i < parts.results->count(); ++i) {
            const QVariant data = parts.results->item(i)->data(Qt::UserRole);
            // value<SearchHit>() quietly gives a default hit when the variant holds another type,
            // so the type is checked before the value is read.
            QCOMPARE(data.metaType(), QMetaType::fromType<SearchHit>());
            const SearchHit hit = data.value<SearchHit>();
            QCOMPARE(hit.conical, 3);
            QCOMPARE(hit.chapter, 1);
            // Row i must hold verse i + 1, which checks order, gaps and duplicates in one go: row
            // 0 is verse 1 and row 98 is verse 99.
            QCOMPARE(hit.verse, i + 1);
            QCOMPARE(parts.results->item(i)->text(),
                     QStringLiteral("Leviticus 1:%1\n%2").arg(hit.verse).arg(hit.text));
        }
    }

    void shortening_the_query_empties_the_list_without_asking_the_store() {
        const auto owned = f->make<SearchDialog>();
        SearchDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        dialog.set_pause(SHORT_PAUSE_MS);
        QSignalSpy fired(parts.timer, &QTimer::timeout);
        parts.query->setText(QStringLiteral("frogs"));
        QTRY_COMPARE(fired.count(), 1);
        QCOMPARE(parts.results->count(), 1);

        StatementCounter statements(f->db());
        parts.query->setText(QStringLiteral("f"));
        // The old hit stays listed while the pause runs; the list is emptied when the timer fires,
        // not when the text changes.
        QCOMPARE(parts.results->count(), 1);  // until the pause ends
        QTRY_COMPARE(fired.count(), 2);
        QCOMPARE(parts.results->count(), 0);
        QVERIFY(parts.count->text().isEmpty());

        parts.query->setText(QStringLiteral("frogs"));
        QTRY_COMPARE(fired.count(), 3);
        // The search for "frogs" just before has asked the store, so the count starts again here
        // and the check at the end covers clear() alone.
        statements.reset();
        parts.query->clear();
        QTRY_COMPARE(fired.count(), 4);
        QCOMPARE(parts.results->count(), 0);
        QVERIFY(parts.count->text().isEmpty());
        QCOMPARE(statements.count(), 0);
    }

    void search_reads_the_active_pane_at_each_search() {
        const auto owned = f->make<SearchDialog>();
        SearchDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        // The edition changes while the dialog is open. The heading keeps the one it opened with,
        // but the search goes to the pane's present edition, and the hits carry that edition's own
        // book names.
        state().set_edition(QStringLiteral("SPA"));
        parts.query->setText(QStringLiteral("SPA 2 3:"));
        dialog.run_search();
        QCOMPARE(parts.title->text(), QStringLiteral("Search DOVI_Re - World English Bible"));
        QCOMPARE(parts.count->text(), QStringLiteral("3 matches"));
        QCOMPARE(first_line(parts.results->item(0)->text()), QString::fromUtf8("\xC3\x89xodo 3:1"));
    }

    void search_uses_the_second_pane_when_it_is_active() {
        f->split_locked(false, 1);
        const auto owned = f->make<SearchDialog>();
        SearchDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        QCOMPARE(parts.title->text(), QStringLiteral("Search SPA - Reina-Valera"));
        // The first pane's edition does have this word, in Exodus 2:4, so "0 matches" shows that
        // the second pane's edition was searched.
        parts.query->setText(QStringLiteral("frogs"));
        dialog.run_search();
        QCOMPARE(parts.count->text(), QStringLiteral("0 matches"));
    }

    void opening_a_hit_moves_the_target_panes_data() {
        QTest::addColumn<bool>("locked");
        QTest::newRow("split and locked: both panes") << true;
        QTest::newRow("split, not locked: the active pane") << false;
    }
    void opening_a_hit_moves_the_target_panes() {
        QFETCH(bool, locked);
        f->split_locked(locked);
        const auto owned = f->make<SearchDialog>();
        SearchDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        dialog.show();
        parts.query->setText(QStringLiteral("frogs"));
        dialog.run_search();
        QCOMPARE(parts.results->count(), 1);
        // Emits the list's own signal, because whether one click or two activate an item depends
        // on the platform's style.
        Q_EMIT parts.results->itemActivated(parts.results->item(0));

        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        const PaneState& first = state().pane(0);
        // A hit changes the book and chapter of a pane but not its edition, so with locked panes
        // both show Exodus 2, each in its own edition.
        QCOMPARE(first.edition_id, QStringLiteral("DOVI_Re"));
        QCOMPARE(first.conical, 2);
        QCOMPARE(first.chapter, 2);
        const PaneState& second = state().pane(1);
        QCOMPARE(second.edition_id, QStringLiteral("SPA"));
        // Unlocked, the second pane stays at book 1, chapter 1, where it started.
        QCOMPARE(second.conical, locked ? 2 : 1);
        QCOMPARE(second.chapter, locked ? 2 : 1);
        QVERIFY(f->settings_exist());
        QVERIFY(ui::recorded_messages().isEmpty());
    }

    void a_store_failure_during_a_search_shows_a_message() {
        const auto owned = f->make<SearchDialog>();
        SearchDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        // The table is dropped once the dialog is open, so the single message recorded below comes
        // from the search and not from opening. The failure must end in that message and an empty
        // list, without an exception reaching the caller.
        f->db().exec("DROP TABLE verses");
        parts.query->setText(QStringLiteral("frogs"));
        dialog.run_search();
        QCOMPARE(ui::recorded_messages().size(), 1);
        QVERIFY2(ui::recorded_messages().first().contains(QStringLiteral("verses")),
                 qPrintable(ui::recorded_messages().first()));
        QCOMPARE(parts.results->count(), 0);
        QVERIFY(parts.count->text().isEmpty());
    }

    // ---- Options, marked matches, pages and keys ----

    void options_start_off_and_are_kept_for_the_run_only() {
        {
            // This dialog is destroyed at the end of the block, so what the next one shows cannot
            // come from a widget that is still alive.
            const auto dialog = f->make<SearchDialog>();
            const auto parts = appfix::parts_of(*dialog);
            QCOMPARE(parts.ignore_accents->text(), QStringLiteral("Ignore accents and case"));
            QCOMPARE(parts.whole_words->text(), QStringLiteral("Whole words"));
            QCOMPARE(parts.all_words->text(), QStringLiteral("All words"));
            QVERIFY(!parts.ignore_accents->isChecked());
            QVERIFY(!parts.whole_words->isChecked());
            QVERIFY(!parts.all_words->isChecked());
            // This edition has no deuterocanonical book; after the parts, a separator and
            // every book it has, not only the one being read.
            QCOMPARE(combo_texts(parts.scope),
                     (QStringList{"Whole edition", "Old Testament", "New Testament", "", "Genesis",
                                  "Exodus", "Leviticus", "Matthew"}));
            QCOMPARE(parts.scope->currentIndex(), 0);
            // The dialog is never shown here, so isVisible() would be false for any of its
            // widgets. isHidden() tells whether the button itself has been hidden.
            QVERIFY(parts.more->isHidden());

            parts.ignore_accents->setChecked(true);
            parts.all_words->setChecked(true);
            // Index 2 is "New Testament": 0 is the whole edition and 1 the Old Testament. The
            // separator is at 3, so the books begin at 4.
            parts.scope->setCurrentIndex(2);
        }
        const auto next = f->make<SearchDialog>();
        const auto next_parts = appfix::parts_of(*next);
        QVERIFY(next_parts.ignore_accents->isChecked());
        QVERIFY(!next_parts.whole_words->isChecked());
        QVERIFY(next_parts.all_words->isChecked());
        QCOMPARE(next_parts.scope->currentText(), QStringLiteral("New Testament"));
        QVERIFY(!f->settings_exist());
    }

    void deuterocanonical_scope_only_for_an_edition_that_has_some() {
        // The row in books names no edition. It is the verse added next that gives Tobit to
        // DOVI_Re, and SPA, which has no such verse, is not offered this scope further down.
        f->db().exec(
            "INSERT INTO books (conical, osis, long_name, testament)"
            " VALUES (67, 'Tob', 'Tobit', 'DC')");
        f->db().exec(
            "INSERT INTO verses (edition_id, conical, chapter, verse, verse_text)"
            " VALUES ('DOVI_Re', 67, 1, 1, 'Tobias loved his father')");
        // Matthew 1:3 and 1:4 contain "loved" as well, so the single hit after the scope is chosen
        // shows that the scope narrows the search.
        const auto dialog = searched(QStringLiteral("loved"));
        const auto parts = appfix::parts_of(*dialog);
        QVERIFY(combo_texts(parts.scope).contains(QStringLiteral("Deuterocanonical books")));
        // On a combo box that cannot be edited, setCurrentText() selects the entry with this text
        // and does nothing when there is none, so the text must match an entry exactly.
        parts.scope->setCurrentText(QStringLiteral("Deuterocanonical books"));
        dialog->run_search();
        QCOMPARE(references(parts.results), QStringList{"Tobit 1:1"});

        // A kept scope that the next edition lacks shows, and searches, as the whole edition.
        state().set_edition(QStringLiteral("SPA"));
        const auto spanish = f->make<SearchDialog>();
        const auto spanish_parts = appfix::parts_of(*spanish);
        QVERIFY(
            !combo_texts(spanish_parts.scope).contains(QStringLiteral("Deuterocanonical books")));
        QCOMPARE(spanish_parts.scope->currentText(), QStringLiteral("Whole edition"));
    }

    // "before" lists the hits with the options off and "after" those with the row's options on.
    // Each row changes at least one option, since setting a box to the value it already has would
    // not start the pause.
    void options_change_the_hits_after_the_pause_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fold");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");

        const QString edition = QStringLiteral("Whole edition");
        // The plain search ignores the case of ASCII letters, so "jesus" finds "JESUS" in verse 2.
        // It does not take ú for u, so verse 1 joins only when accents are ignored.
        QTest::newRow("accents and case")
            << "jesus" << true << false << false << edition << QStringList{"Matthew 1:2"}
            << QStringList{"Matthew 1:1", "Matthew 1:2"};
        QTest::newRow("whole words")
            << "love" << false << true << false << edition
            << QStringList{"Matthew 1:3", "Matthew 1:4"} << QStringList{"Matthew 1:3"};
        // The verse has "amor" before "prójimo". Taken as one phrase the text is found nowhere;
        // taken as separate words it matches in either order.
        QTest::newRow("all words, any order")
            << QString::fromUtf8("pr\xC3\xB3jimo amor") << false << false << true << edition
            << QStringList{} << QStringList{"Matthew 1:1"};
        QTest::newRow("all words folded") << "PROJIMO jesus" << true << false << true << edition
                                          << QStringList{} << QStringList{"Matthew 1:1"};
        QTest::newRow("old testament")
            << "loved" << false << false << false << "Old Testament"
            << QStringList{"Matthew 1:3", "Matthew 1:4"} << QStringList{};
        // Matthew 1:4 is a hit because "them" contains "the"; whole words are off in this row.
        QTest::newRow("new testament") << "the" << false << false << false << "New Testament"
                                       << QStringList{"Genesis 1:1", "Genesis 1:4", "Matthew 1:4"}
                                       << QStringList{"Matthew 1:4"};
        QTest::newRow("the active pane's book")
            << "the" << false << false << false << "Genesis"
            << QStringList{"Genesis 1:1", "Genesis 1:4", "Matthew 1:4"}
            << QStringList{"Genesis 1:1", "Genesis 1:4"};
        QTest::newRow("a book not being read")
            << "the" << false << false << false << "Matthew"
            << QStringList{"Genesis 1:1", "Genesis 1:4", "Matthew 1:4"}
            << QStringList{"Matthew 1:4"};
        QTest::newRow("a book not being read, folded")
            << "JESUS" << true << false << false << "Matthew" << QStringList{"Matthew 1:2"}
            << QStringList{"Matthew 1:1", "Matthew 1:2"};
    }

    // A chosen book is kept for the run like the other options, wherever the pane moves.
    void a_chosen_book_is_kept_for_the_run() {
        {
            const auto dialog = f->make<SearchDialog>();
            // The choice is made without any search being run, so it is the selection itself that
            // has to be kept.
            appfix::parts_of(*dialog).scope->setCurrentText(QStringLiteral("Exodus"));
        }
        state().go_to_verse(3, 1, 1);
        const auto next = searched(QStringLiteral("dovi"));  // Genesis 2 and Exodus hold it
        const auto parts = appfix::parts_of(*next);
        QCOMPARE(parts.scope->currentText(), QStringLiteral("Exodus"));
        // The matches in Genesis 2 must be missing here. The loop below names the first reference
        // that lies outside Exodus.
        QCOMPARE(parts.results->count(), 9);
        for (const QString& reference : references(parts.results)) {
            QVERIFY2(reference.startsWith(QLatin1String("Exodus ")), qPrintable(reference));
        }
    }
    void options_change_the_hits_after_the_pause() {
        QFETCH(QString, text);
        QFETCH(bool, fold);
        QFETCH(bool, whole);
        QFETCH(bool, all);
        QFETCH(QString, scope);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);

        const auto owned = f->make<SearchDialog>();
        SearchDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        dialog.set_pause(SHORT_PAUSE_MS);
        QSignalSpy fired(parts.timer, &QTimer::timeout);
        parts.query->setText(text);
        QTRY_COMPARE(fired.count(), 1);
        QCOMPARE(references(parts.results), before);

        // Up to four changes in a row each restart the pause, so one timeout, the second of this
        // test, covers them all. The old hits must stay until then.
        parts.ignore_accents->setChecked(fold);
        parts.whole_words->setChecked(whole);
        parts.all_words->setChecked(all);
        parts.scope->setCurrentText(scope);
        QVERIFY(parts.timer->isActive());
        QCOMPARE(references(parts.results), before);  // until the pause ends
        QTRY_COMPARE(fired.count(), 2);
        QCOMPARE(references(parts.results), after);
        // The rows have far fewer than 100 hits, so the label is the plain number whether accents
        // are ignored or not.
        QCOMPARE(parts.count->text(), QStringLiteral("%1 matches").arg(after.size()));

        // All off again: the plain search's hits.
        parts.ignore_accents->setChecked(false);
        parts.whole_words->setChecked(false);
        parts.all_words->setChecked(false);
        parts.scope->setCurrentIndex(0);
        QTRY_COMPARE(fired.count(), 3);
        QCOMPARE(references(parts.results), before);
        QVERIFY(ui::recorded_messages().isEmpty());
    }

    void with_options_off_the_plain_search_runs() {
        const auto owned = f->make<SearchDialog>();
        const auto owned_parts = appfix::parts_of(*owned);
        StatementCounter like(f->db(), QStringLiteral("LIKE"));
        owned_parts.query->setText(QStringLiteral("frogs"));
        owned->run_search();
        QCOMPARE(like.count(), 1);
        // With an option on, the search no longer uses LIKE, so the counter stays at 1 while the
        // hit is still found. No event loop runs between these calls, so the pause that
        // setChecked() starts cannot add a search of its own.
        owned_parts.whole_words->setChecked(true);
        owned->run_search();
        QCOMPARE(like.count(), 1);
        QCOMPARE(references(owned_parts.results), QStringList{"Exodus 2:4"});
    }

    // Ranges as the delegate may get them: the spans it marks stay inside the text, in order,
    // never overlapping and never empty.
    void marked_spans_keep_inside_the_text_data() {
        // A MatchRange is a start and a length, whereas marked_spans() gives a start and an end:
        // {3, 2} covers "de" and comes out as 3 to 5.
        QTest::addColumn<QList<MatchRange>>("ranges");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << QList<MatchRange>{} << "abcdef";
        QTest::newRow("two apart") << QList<MatchRange>{{0, 2}, {3, 2}} << "[ab]c[de]f";
        // A range of length 0 gives no span, so no empty pair of brackets appears.
        QTest::newRow("empty range") << QList<MatchRange>{{2, 0}} << "abcdef";
        // The second range covers 2 to 5 but the first has already taken 0 to 3, so just 3 to 5 is
        // left of it.
        QTest::newRow("overlap cut") << QList<MatchRange>{{0, 3}, {2, 3}} << "[abc][de]f";
        // The second range ends at 3, before the first one ends at 4. Nothing of it is left, so it
        // is dropped.
        QTest::newRow("inside the previous") << QList<MatchRange>{{0, 4}, {1, 2}} << "[abcd]ef";
        // The first range would end at 14 and is cut to the text's length, 6. The second starts at
        // 9, beyond the text, and gives no span.
        QTest::newRow("past the end") << QList<MatchRange>{{4, 10}, {9, 2}} << "abcd[ef]";
    }
    void marked_spans_keep_inside_the_text() {
        QFETCH(QList<MatchRange>, ranges);
        QFETCH(QString, shown);
        SearchHit hit;
        hit.text = QStringLiteral("abcdef");
        hit.matches = ranges;
        QString marked;
        qsizetype at = 0;
        for (const auto& [start, end] : marked_spans(hit)) {
            // Checked before the text is cut: the span begins at or after the previous end, is not
            // empty and ends inside the text. These are the conditions under which the mid() calls
            // copy each character once.
            QVERIFY(at <= start && start < end && end <= hit.text.size());
            marked += hit.text.mid(at, start - at) + QLatin1Char('[') +
                      hit.text.mid(start, end - start) + QLatin1Char(']');
            at = end;
        }
        QCOMPARE(marked + hit.text.mid(at), shown);
    }

    // "shown" is a part of what the first item must look like, with brackets around the matches.
    // Just the first hit of each search is looked at.
    void items_hold_the_matches_marked_data() {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fold");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("shown");

        QTest::newRow("plain") << "DOVI_Re"
                               << "FROGS" << false << false
                               << "Exodus 2:4\nExodus plague of [frogs]";
        // The match is found on folded letters, but its position has to fit the verse as written,
        // so the brackets enclose "Jesús" with its accent and capital.
        QTest::newRow("folded keeps the verse's own letters")
            << "DOVI_Re"
            << "jesus" << true << false << QString::fromUtf8("Matthew 1:1\n[Jes\xC3\xBAs] dijo");
        // The spans follow the order of the verse, not of the query: "amor" is marked first
        // although it was typed last.
        QTest::newRow("every word of all words")
            << "DOVI_Re"
            << "projimo amor" << true << true << QString::fromUtf8("[amor] al [pr\xC3\xB3jimo]");
        // The tags and quotes are characters of the verse itself. They must come through
        // unchanged, with the mark around the word between them.
        QTest::newRow("markup in the verse is text")
            << "ONE"
            << "bold" << false << false << "Exodus 2:3\n<b>[bold]</b> & \"quoted\" 'single'";
        QTest::newRow("blanks kept") << "DOVI_Re"
                                     << "o  s" << false << false << "Genesis 1:5\nTw[o  s]";
    }
    void items_hold_the_matches_marked() {
        QFETCH(QString, edition);
        QFETCH(QString, text);
        QFETCH(bool, fold);
        QFETCH(bool, all);
        QFETCH(QString, shown);
        state().set_edition(edition);
        // Copies the options, changes two and puts them back, so the others keep their values.
        // This has to happen before searched() opens the dialog, which starts from the state's
        // options.
        SearchOptions options = state().search_options();
        options.ignore_accents_and_case = fold;
        options.all_words = all;
        state().set_search_options(options);
        const auto dialog = searched(text);
        const auto parts = appfix::parts_of(*dialog);
        QVERIFY(parts.results->count() > 0);
        QVERIFY2(marked(parts.results, 0).contains(shown), qPrintable(marked(parts.results, 0)));
        // The item's own text stays the two plain lines.
        QVERIFY(!parts.results->item(0)->text().contains(QLatin1Char('<')) ||
                edition == QLatin1String("ONE"));
    }

    void show_next_100_appends_in_order_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fold");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("first_count");
        // Two pages, 100 and 1. The plain search learns the total only when the second page comes
        // back short; with accents and case ignored the total is in the label from the start.
        QTest::newRow("101 plain") << "delta" << false << 101 << "First 100 matches";
        // Accents and case ignored: the whole count at once.
        QTest::newRow("101 folded")
            << "DELTA" << true << 101 << "101 matches, the first 100 listed";
        // The first page is full, so the button is offered although nothing follows. The click
        // then adds no item, and the label changes from "First 100 matches" to "100 matches".
        QTest::newRow("exactly 100") << "gamma" << false << 100 << "First 100 matches";
    }
    void show_next_100_appends_in_order() {
        QFETCH(QString, text);
        QFETCH(bool, fold);
        QFETCH(int, total);
        QFETCH(QString, first_count);
        SearchOptions options = state().search_options();
        options.ignore_accents_and_case = fold;
        state().set_search_options(options);
        const auto dialog = searched(text);
        const auto parts = appfix::parts_of(*dialog);
        QCOMPARE(parts.count->text(), first_count);
        QCOMPARE(parts.results->count(), 100);
        QVERIFY(!parts.more->isHidden());
        QCOMPARE(parts.more->text(), QStringLiteral("Show next 100"));

        parts.more->click();
        QCOMPARE(parts.results->count(), total);
        // Goes over both pages, so a verse repeated or skipped where they join would show: row 99
        // must be verse 100 and row 100 verse 101.
        for (int i = 0; i < total; ++i) {
            const SearchHit hit = parts.results->item(i)->data(Qt::UserRole).value<SearchHit>();
            QCOMPARE(hit.conical, 3);
            QCOMPARE(hit.verse, i + 1);
            // The verses have the word in small letters, and the mark keeps the verse's letters,
            // so "DELTA" is expected as "[delta]".
            QVERIFY(marked(parts.results, i).contains(QStringLiteral("[%1]").arg(text.toLower())));
        }
        QCOMPARE(parts.count->text(), QStringLiteral("%1 matches").arg(total));
        QVERIFY(parts.more->isHidden());

        // A new search starts again from the first page.
        dialog->run_search();
        // The list is filled anew, not added to: 100 items, not 201.
        QCOMPARE(parts.results->count(), 100);
        QVERIFY(!parts.more->isHidden());
    }

    // 250 hits make pages of 100, 100 and 50. The second page is full, so the button must stay
    // after it; the third is short and ends the list.
    void full_pages_keep_the_button_data() {
        QTest::addColumn<bool>("fold");
        QTest::addColumn<QStringList>("counts");  // at each page
        QTest::newRow("plain") << false
                               << QStringList{"First 100 matches", "First 200 matches",
                                              "250 matches"};
        QTest::newRow("accents and case ignored")
            << true
            << QStringList{"250 matches, the first 100 listed", "250 matches, the first 200 listed",
                           "250 matches"};
    }
    void full_pages_keep_the_button() {
        QFETCH(bool, fold);
        QFETCH(QStringList, counts);
        SearchOptions options = state().search_options();
        options.ignore_accents_and_case = fold;
        state().set_search_options(options);
        // Builds one INSERT with 250 rows, with a comma before each row except the first:
        // "('DOVI_Re', 43, 1, 1, 'many words'),('DOVI_Re', 43, 1, 2, ...".
        std::string values;
        for (int v = 1; v <= 250; ++v) {
            values += (v > 1 ? "," : "") + std::string("('DOVI_Re', 43, 1, ") + std::to_string(v) +
                      ", 'many words')";
        }
        f->db().exec(
            "INSERT INTO verses (edition_id, conical, chapter, verse, verse_text)"
            " VALUES " +
            values);
        const auto dialog = searched(QStringLiteral("many"));
        const auto parts = appfix::parts_of(*dialog);
        QCOMPARE(parts.count->text(), counts[0]);
        parts.more->click();
        QCOMPARE(parts.count->text(), counts[1]);
        QVERIFY(!parts.more->isHidden());
        parts.more->click();
        QCOMPARE(parts.count->text(), counts[2]);
        QVERIFY(parts.more->isHidden());
        // The last item of the last page is the last verse added, so the order holds through all
        // three pages.
        QCOMPARE(references(parts.results).last(), QStringLiteral("John 1:250"));
    }

    void enter_in_the_query_opens_a_hit_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selected");  // -1: none
        QTest::addColumn<bool>("wait");
        QTest::addColumn<int>("verse");  // of Leviticus 1, or 0: the dialog stays
        QTest::newRow("first hit when none is selected") << "beta" << -1 << true << 1;
        // Row 4 of the hits for "beta" is verse 5, as the rows count from 0 and the verses from 1.
        QTest::newRow("the selected hit") << "beta" << 4 << true << 5;
        QTest::newRow("typed but not yet searched") << "alpha" << -1 << false << 1;
        QTest::newRow("no hit: the dialog stays") << "zzzz" << -1 << true << 0;
        QTest::newRow("too short: the dialog stays") << "b" << -1 << true << 0;
    }
    void enter_in_the_query_opens_a_hit() {
        QFETCH(QString, text);
        QFETCH(int, selected);
        QFETCH(bool, wait);
        QFETCH(int, verse);
        const auto owned = f->make<SearchDialog>();
        SearchDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        // With a pause of a minute the timer cannot fire during the test, so a hit can open only
        // if Enter runs the waiting search first.
        dialog.set_pause(wait ? SHORT_PAUSE_MS : 60000);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QSignalSpy requests(&dialog, &SearchDialog::navigation_requested);
        QTest::keyClicks(parts.query, text);
        if (wait) {
            // A single-shot timer goes inactive as it fires and the search runs within that same
            // timeout, so an inactive timer seen from here means that the list is up to date.
            QTRY_VERIFY(!parts.timer->isActive());
        }
        if (selected >= 0) {
            parts.results->setCurrentRow(selected);
            // Return has to be pressed in the query while a row of the list is selected; this
            // makes sure the query has the focus.
            parts.query->setFocus();
        }
        QTest::keyClick(parts.query, Qt::Key_Return);
        if (verse == 0) {
            QVERIFY(dialog.isVisible());
            // 0 is the result of a dialog not yet answered. Together with the pane still being at
            // book 1, it shows that Enter did nothing.
            QCOMPARE(dialog.result(), 0);
            QCOMPARE(state().pane(0).conical, 1);
            return;
        }
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(state().pane(0).conical, 3);
        QCOMPARE(state().pane(0).chapter, 1);
        // The pane's position above tells just book and chapter; the verse has to be read from the
        // request.
        QCOMPARE(opened_verse(requests), verse);
    }

    void down_moves_from_the_query_into_the_list() {
        const auto owned = f->make<SearchDialog>();
        SearchDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        dialog.set_pause(SHORT_PAUSE_MS);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // QApplication::focusWidget() is null while no window of the program is active, so this
        // dialog has to be the active one. Activation may come late, hence the waiting comparisons
        // below.
        dialog.activateWindow();
        QSignalSpy requests(&dialog, &SearchDialog::navigation_requested);

        // Nothing listed: Down stays in the query.
        QTest::keyClick(parts.query, Qt::Key_Down);
        QTRY_COMPARE(QApplication::focusWidget(), parts.query);

        QTest::keyClicks(parts.query, QStringLiteral("beta"));
        // Waits for the hits themselves, since Down moves into the list only when it has something
        // to select.
        QTRY_COMPARE(parts.results->count(), 99);
        QTest::keyClick(parts.query, Qt::Key_Down);
        QTRY_COMPARE(QApplication::focusWidget(), parts.results);
        QCOMPARE(parts.results->currentRow(), 0);
        // The key now goes to the list, which moves on by one row. Return there opens that row,
        // and row 1 is verse 2.
        QTest::keyClick(parts.results, Qt::Key_Down);
        QCOMPARE(parts.results->currentRow(), 1);
        QTest::keyClick(parts.results, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(opened_verse(requests), 2);
    }
};

// Widgets need a QApplication, which this macro creates before it runs the tests. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestSearchDialog)
#include "test_searchdialog.moc"
