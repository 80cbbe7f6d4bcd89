// The search dialog's options, marked matches, further pages and keys, over a real window,
// state and store.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "dialogfixture.h"
#include "dialogs/hitdelegate.h"
#include "dialogs/searchdialog.h"

using dlgfix::StatementCounter;

namespace {

constexpr int SHORT_PAUSE_MS = 30;

QStringList references(const QListWidget* list) {
    QStringList found;
    for (int i = 0; i < list->count(); ++i) {
        found << list->item(i)->text().section(QLatin1Char('\n'), 0, 0);
    }
    return found;
}

QStringList combo_texts(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) {
        texts << combo->itemText(i);
    }
    return texts;
}

// The item's hit as the delegate paints it: the reference, a line break and the verse, each
// marked span in brackets.
QString marked(const QListWidget* list, int row) {
    const SearchHit hit = list->item(row)->data(HitDelegate::HIT_ROLE).value<SearchHit>();
    QString shown = hit_reference(hit) + QLatin1Char('\n');
    qsizetype at = 0;
    for (const auto& [start, end] : marked_spans(hit)) {
        shown += hit.text.mid(at, start - at) + QLatin1Char('[') +
                 hit.text.mid(start, end - start) + QLatin1Char(']');
        at = end;
    }
    return shown + hit.text.mid(at);
}

}  // namespace

class TestSearchDialog : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<dlgfix::Fixture> f;

    AppState& state() { return *f->state; }

    // Verses of Matthew in the default edition: accents, case, words inside words.
    void add_matthew() {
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
        if (requests.count() != 1) {
            return -1;
        }
        requests.first().first().value<StateAction>()(state());
        return state().panes[0].pending_verse.value_or(-1);
    }

    std::unique_ptr<SearchDialog> searched(const QString& text) {
        auto dialog = f->make<SearchDialog>();
        dialog->set_pause(SHORT_PAUSE_MS);
        dialog->query->setText(text);
        dialog->timer->stop();
        dialog->run_search();
        return dialog;
    }

private Q_SLOTS:
    void initTestCase() { ui::set_recording(true); }

    void init() {
        ui::clear_recorded_messages();
        f = std::make_unique<dlgfix::Fixture>();
        add_matthew();
    }

    void cleanup() { f.reset(); }

    void options_start_off_and_are_kept_for_the_run_only() {
        {
            const auto dialog = f->make<SearchDialog>();
            QCOMPARE(dialog->ignore_accents->text(), QStringLiteral("Ignore accents and case"));
            QCOMPARE(dialog->whole_words->text(), QStringLiteral("Whole words"));
            QCOMPARE(dialog->all_words->text(), QStringLiteral("All words"));
            QVERIFY(!dialog->ignore_accents->isChecked());
            QVERIFY(!dialog->whole_words->isChecked());
            QVERIFY(!dialog->all_words->isChecked());
            // The active pane stands in Genesis; this edition has no deuterocanonical book.
            QCOMPARE(combo_texts(dialog->scope),
                     (QStringList{"Whole edition", "Old Testament", "New Testament", "Genesis"}));
            QCOMPARE(dialog->scope->currentIndex(), 0);
            QVERIFY(dialog->more->isHidden());

            dialog->ignore_accents->setChecked(true);
            dialog->all_words->setChecked(true);
            dialog->scope->setCurrentIndex(2);
        }
        const auto next = f->make<SearchDialog>();
        QVERIFY(next->ignore_accents->isChecked());
        QVERIFY(!next->whole_words->isChecked());
        QVERIFY(next->all_words->isChecked());
        QCOMPARE(next->scope->currentText(), QStringLiteral("New Testament"));
        QVERIFY(!f->settings_exist());
    }

    void deuterocanonical_scope_only_for_an_edition_that_has_some() {
        f->db().exec(
            "INSERT INTO books (conical, osis, long_name, testament)"
            " VALUES (67, 'Tob', 'Tobit', 'DC')");
        f->db().exec(
            "INSERT INTO verses (edition_id, conical, chapter, verse, verse_text)"
            " VALUES ('DOVI_Re', 67, 1, 1, 'Tobias loved his father')");
        const auto dialog = searched(QStringLiteral("loved"));
        QVERIFY(combo_texts(dialog->scope).contains(QStringLiteral("Deuterocanonical books")));
        dialog->scope->setCurrentText(QStringLiteral("Deuterocanonical books"));
        dialog->run_search();
        QCOMPARE(references(dialog->results), QStringList{"Tobit 1:1"});

        // A kept scope that the next edition lacks shows, and searches, as the whole edition.
        state().panes[0].edition_id = QStringLiteral("SPA");
        const auto spanish = f->make<SearchDialog>();
        QVERIFY(!combo_texts(spanish->scope).contains(QStringLiteral("Deuterocanonical books")));
        QCOMPARE(spanish->scope->currentText(), QStringLiteral("Whole edition"));
    }

    void options_change_the_hits_after_the_pause_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fold");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");

        const QString edition = QStringLiteral("Whole edition");
        QTest::newRow("accents and case")
            << "jesus" << true << false << false << edition << QStringList{"Matthew 1:2"}
            << QStringList{"Matthew 1:1", "Matthew 1:2"};
        QTest::newRow("whole words")
            << "love" << false << true << false << edition
            << QStringList{"Matthew 1:3", "Matthew 1:4"} << QStringList{"Matthew 1:3"};
        QTest::newRow("all words, any order")
            << QString::fromUtf8("pr\xC3\xB3jimo amor") << false << false << true << edition
            << QStringList{} << QStringList{"Matthew 1:1"};
        QTest::newRow("all words folded") << "PROJIMO jesus" << true << false << true << edition
                                          << QStringList{} << QStringList{"Matthew 1:1"};
        QTest::newRow("old testament")
            << "loved" << false << false << false << "Old Testament"
            << QStringList{"Matthew 1:3", "Matthew 1:4"} << QStringList{};
        QTest::newRow("new testament") << "the" << false << false << false << "New Testament"
                                       << QStringList{"Genesis 1:1", "Genesis 1:4", "Matthew 1:4"}
                                       << QStringList{"Matthew 1:4"};
        QTest::newRow("the active pane's book")
            << "the" << false << false << false << "Genesis"
            << QStringList{"Genesis 1:1", "Genesis 1:4", "Matthew 1:4"}
            << QStringList{"Genesis 1:1", "Genesis 1:4"};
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
        dialog.set_pause(SHORT_PAUSE_MS);
        QSignalSpy fired(dialog.timer, &QTimer::timeout);
        dialog.query->setText(text);
        QTRY_COMPARE(fired.count(), 1);
        QCOMPARE(references(dialog.results), before);

        dialog.ignore_accents->setChecked(fold);
        dialog.whole_words->setChecked(whole);
        dialog.all_words->setChecked(all);
        dialog.scope->setCurrentText(scope);
        QVERIFY(dialog.timer->isActive());
        QCOMPARE(references(dialog.results), before);  // until the pause ends
        QTRY_COMPARE(fired.count(), 2);
        QCOMPARE(references(dialog.results), after);
        QCOMPARE(dialog.count->text(), QStringLiteral("%1 matches").arg(after.size()));

        // All off again: the plain search's hits.
        dialog.ignore_accents->setChecked(false);
        dialog.whole_words->setChecked(false);
        dialog.all_words->setChecked(false);
        dialog.scope->setCurrentIndex(0);
        QTRY_COMPARE(fired.count(), 3);
        QCOMPARE(references(dialog.results), before);
        QVERIFY(ui::recorded_messages().isEmpty());
    }

    void with_options_off_the_plain_search_runs() {
        const auto owned = f->make<SearchDialog>();
        StatementCounter like(f->db(), QStringLiteral("LIKE"));
        owned->query->setText(QStringLiteral("frogs"));
        owned->run_search();
        QCOMPARE(like.count(), 1);
        owned->whole_words->setChecked(true);
        owned->run_search();
        QCOMPARE(like.count(), 1);
        QCOMPARE(references(owned->results), QStringList{"Exodus 2:4"});
    }

    void items_hold_the_matches_marked_data() {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fold");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("shown");

        QTest::newRow("plain") << "DOVI_Re"
                               << "FROGS" << false << false
                               << "Exodus 2:4\nExodus plague of [frogs]";
        QTest::newRow("folded keeps the verse's own letters")
            << "DOVI_Re"
            << "jesus" << true << false << QString::fromUtf8("Matthew 1:1\n[Jes\xC3\xBAs] dijo");
        QTest::newRow("every word of all words")
            << "DOVI_Re"
            << "projimo amor" << true << true << QString::fromUtf8("[amor] al [pr\xC3\xB3jimo]");
        QTest::newRow("markup in the verse is text")
            << "ONE"
            << "bold" << false << false << "Exodus 2:3\n<b>[bold]</b> & \"quoted\" 'single'";
        QTest::newRow("blanks kept") << "DOVI_Re"
                                     << "o  s" << false << false << "Genesis 1:5\nTw[o  s]paces";
    }
    void items_hold_the_matches_marked() {
        QFETCH(QString, edition);
        QFETCH(QString, text);
        QFETCH(bool, fold);
        QFETCH(bool, all);
        QFETCH(QString, shown);
        state().panes[0].edition_id = edition;
        state().search_options.ignore_accents_and_case = fold;
        state().search_options.all_words = all;
        const auto dialog = searched(text);
        QVERIFY(dialog->results->count() > 0);
        QVERIFY2(marked(dialog->results, 0).contains(shown),
                 qPrintable(marked(dialog->results, 0)));
        // The item's own text stays the two plain lines.
        QVERIFY(!dialog->results->item(0)->text().contains(QLatin1Char('<')) ||
                edition == QLatin1String("ONE"));
    }

    void show_next_100_appends_in_order_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fold");
        QTest::addColumn<int>("total");
        QTest::newRow("101 plain") << "delta" << false << 101;
        QTest::newRow("101 folded") << "DELTA" << true << 101;
        QTest::newRow("exactly 100") << "gamma" << false << 100;
    }
    void show_next_100_appends_in_order() {
        QFETCH(QString, text);
        QFETCH(bool, fold);
        QFETCH(int, total);
        state().search_options.ignore_accents_and_case = fold;
        const auto dialog = searched(text);
        QCOMPARE(dialog->count->text(), QStringLiteral("First 100 matches"));
        QCOMPARE(dialog->results->count(), 100);
        QVERIFY(!dialog->more->isHidden());
        QCOMPARE(dialog->more->text(), QStringLiteral("Show next 100"));

        dialog->more->click();
        QCOMPARE(dialog->results->count(), total);
        for (int i = 0; i < total; ++i) {
            const SearchHit hit = dialog->results->item(i)->data(Qt::UserRole).value<SearchHit>();
            QCOMPARE(hit.conical, 3);
            QCOMPARE(hit.verse, i + 1);
            QVERIFY(
                marked(dialog->results, i).contains(QStringLiteral("[%1]").arg(text.toLower())));
        }
        QCOMPARE(dialog->count->text(), QStringLiteral("%1 matches").arg(total));
        QVERIFY(dialog->more->isHidden());

        // A new search starts again from the first page.
        dialog->run_search();
        QCOMPARE(dialog->results->count(), 100);
        QVERIFY(!dialog->more->isHidden());
    }

    void full_pages_keep_the_button() {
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
        dialog->more->click();
        QCOMPARE(dialog->count->text(), QStringLiteral("First 200 matches"));
        QVERIFY(!dialog->more->isHidden());
        dialog->more->click();
        QCOMPARE(dialog->count->text(), QStringLiteral("250 matches"));
        QCOMPARE(references(dialog->results).last(), QStringLiteral("John 1:250"));
    }

    void enter_in_the_query_opens_a_hit_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selected");  // -1: none
        QTest::addColumn<bool>("wait");
        QTest::addColumn<int>("verse");  // of Leviticus 1, or 0: the dialog stays
        QTest::newRow("first hit when none is selected") << "beta" << -1 << true << 1;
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
        dialog.set_pause(wait ? SHORT_PAUSE_MS : 60000);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QSignalSpy requests(&dialog, &SearchDialog::navigation_requested);
        QTest::keyClicks(dialog.query, text);
        if (wait) {
            QTRY_VERIFY(!dialog.timer->isActive());
        }
        if (selected >= 0) {
            dialog.results->setCurrentRow(selected);
            dialog.query->setFocus();
        }
        QTest::keyClick(dialog.query, Qt::Key_Return);
        if (verse == 0) {
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.result(), 0);
            QCOMPARE(state().panes[0].conical, 1);
            return;
        }
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(state().panes[0].conical, 3);
        QCOMPARE(state().panes[0].chapter, 1);
        QCOMPARE(opened_verse(requests), verse);
    }

    void down_moves_from_the_query_into_the_list() {
        const auto owned = f->make<SearchDialog>();
        SearchDialog& dialog = *owned;
        dialog.set_pause(SHORT_PAUSE_MS);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        QSignalSpy requests(&dialog, &SearchDialog::navigation_requested);

        // Nothing listed: Down stays in the query.
        QTest::keyClick(dialog.query, Qt::Key_Down);
        QTRY_COMPARE(QApplication::focusWidget(), dialog.query);

        QTest::keyClicks(dialog.query, QStringLiteral("beta"));
        QTRY_COMPARE(dialog.results->count(), 99);
        QTest::keyClick(dialog.query, Qt::Key_Down);
        QTRY_COMPARE(QApplication::focusWidget(), dialog.results);
        QCOMPARE(dialog.results->currentRow(), 0);
        QTest::keyClick(dialog.results, Qt::Key_Down);
        QCOMPARE(dialog.results->currentRow(), 1);
        QTest::keyClick(dialog.results, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(opened_verse(requests), 2);
    }
};

QTEST_MAIN(TestSearchDialog)
#include "test_searchdialog.moc"
