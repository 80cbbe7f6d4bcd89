// The go-to box through the real window: the room its note takes, where the focus goes after
// a jump, ranges and other typed forms, and names and typing that hold markup or "%1".

#include <QClipboard>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTextBlock>
#include <QToolButton>
#include <QtTest>
#include <algorithm>

#include "appfixture.h"
#include "look/themes.h"
#include "views/compareview.h"
#include "window/chaptertext.h"

using appfix::Fixture;
using appfix::ordered_json;
using appfix::pane_json;

namespace {

ordered_json settings(const ordered_json& pane0, const ordered_json& pane1, bool split,
                      int active) {
    return ordered_json{{"split", split},
                        {"sync_locked", false},
                        {"active_pane", active},
                        {"panes", ordered_json::array({pane0, pane1})}};
}

ordered_json single(const ordered_json& pane0) {
    return settings(pane0, pane_json("DOVI_Re", 1, 1), false, 0);
}

QLineEdit* field(MainWindow& window) {
    return appfix::part<QLineEdit>(&window, "gotoField");
}
QLabel* note(MainWindow& window) {
    return appfix::part<QLabel>(&window, "gotoMessage");
}

// Ctrl+L, the text typed key by key (or pasted, as a reader brings in dashes and marks copied
// from elsewhere), Enter.
void type_reference(MainWindow& window, const QString& text) {
    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
    const bool ascii =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 128; });
    if (ascii) {
        QTest::keyClicks(field(window), text);
    } else {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(field(window), Qt::Key_V, Qt::ControlModifier);
    }
    QTest::keyClick(field(window), Qt::Key_Return);
}

QString shown_note(MainWindow& window) {
    return note(window)->isVisible() ? note(window)->text() : QString();
}

// Whether the widget lies wholly inside the window's width.
bool inside(QWidget* widget, const QWidget& window) {
    const QRect rect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
    return rect.left() >= 0 && rect.right() < window.width();
}

// An edition whose id and Genesis name hold markup and "%1", with two chapters of Genesis.
void write_hostile_db(const QString& path, const std::string& id, const std::string& genesis) {
    fixture::write_edition_db(path, fixture::standard_books(), {{id, std::string("Hostile"), "en"}},
                              fixture::chapter_block(id, 1, 2, 3), {{id, 1, genesis}});
}

}  // namespace

class TestGoto : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ui::set_recording(true); }
    void init() { ui::clear_recorded_messages(); }
    void cleanup() {
        QVERIFY2(ui::recorded_messages().isEmpty(),
                 qPrintable(ui::recorded_messages().join(QLatin1Char('\n'))));
    }

    // A note never asks the window for room: it floats above the field, wrapped within the
    // window's width.
    void long_note_keeps_the_window_size_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("split");
        QTest::newRow("long nonsense") << QStringLiteral(
                                              "Lorem ipsum dolor sit amet consectetur adipiscing "
                                              "elit sed do eiusmod tempor incididunt ut labore "
                                              "et dolore magna aliqua 3:16")
                                       << false;
        QTest::newRow("long nonsense, split")
            << QStringLiteral("Lorem ipsum dolor sit amet consectetur adipiscing elit 3:16")
            << true;
        QTest::newRow("short") << QStringLiteral("xyz 3:16") << false;
    }

    void long_note_keeps_the_window_size() {
        QFETCH(QString, text);
        QFETCH(bool, split);
        Fixture f;
        f.write_settings(settings(pane_json("DOVI_Re", 2, 1), pane_json("SPA", 1, 1), split, 0));
        MainWindow& w = f.open();
        QTest::qWait(50);
        const QSize before = w.size();
        type_reference(w, text);
        QTest::qWait(50);
        QCOMPARE(w.size(), before);
        QVERIFY(shown_note(w).startsWith(QStringLiteral("No book named")));
        QVERIFY(note(w)->width() > 0);
        QVERIFY(inside(note(w), w));
        // Over the text, above the field: nothing of the bar is covered.
        const QPoint field_at = field(w)->mapTo(&w, QPoint(0, 0));
        QVERIFY(note(w)->mapTo(&w, QPoint(0, note(w)->height())).y() <= field_at.y());
        // Its lines hold the whole text.
        QVERIFY(note(w)->height() >= note(w)->heightForWidth(note(w)->width()));
        auto* settings_button = appfix::part<QToolButton>(&w, "settingsButton");
        QVERIFY(settings_button->isVisible());
        QVERIFY(inside(settings_button, w));
        QTest::keyClick(field(w), Qt::Key_Escape);
        QTest::qWait(20);
        QCOMPARE(w.size(), before);
        QCOMPARE(shown_note(w), QString());
    }

    // After a jump the reading keys act on the text; after a refusal the field keeps them,
    // its text selected to be mended or typed over.
    void focus_after_go_to_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("split");
        QTest::addColumn<int>("active");
        QTest::addColumn<bool>("found");
        QTest::newRow("found") << "Exodus 2:3" << false << 0 << true;
        QTest::newRow("found, second pane active") << "gen 2" << true << 1 << true;
        QTest::newRow("no such book") << "xyz 3" << false << 0 << false;
        QTest::newRow("no such chapter") << "Gen 51" << true << 1 << false;
    }

    void focus_after_go_to() {
        QFETCH(QString, text);
        QFETCH(bool, split);
        QFETCH(int, active);
        QFETCH(bool, found);
        Fixture f;
        f.write_settings(
            settings(pane_json("DOVI_Re", 1, 1), pane_json("DOVI_Re", 1, 1), split, active));
        MainWindow& w = f.open();
        type_reference(w, text);
        if (found) {
            QCOMPARE(shown_note(w), QString());
            QCOMPARE(QApplication::focusWidget(), f.parts(active).browser);
            return;
        }
        QVERIFY(!shown_note(w).isEmpty());
        QCOMPARE(QApplication::focusWidget(), field(w));
        QCOMPARE(field(w)->selectedText(), text);
        // Typed over at once.
        QTest::keyClicks(field(w), QStringLiteral("Exodus 1"));
        QCOMPARE(field(w)->text(), QStringLiteral("Exodus 1"));
    }

    // Forms a reader types: a blank before the verse, a verse alone in a book of one chapter,
    // a range (every verse of it marked), and marks a copied reference carries unseen.
    void typed_forms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("conical");
        QTest::addColumn<int>("chapter");
        QTest::addColumn<QList<int>>("marked");
        QTest::newRow("blank separator") << "exodus 2 3" << 2 << 2 << QList<int>{3};
        QTest::newRow("one-chapter book, verse alone") << "Lev 3" << 3 << 1 << QList<int>{3};
        QTest::newRow("range") << "Exodus 2:2-3" << 2 << 2 << QList<int>{2, 3};
        QTest::newRow("range past the chapter's end")
            << "Gen 2:3\u20139" << 1 << 2 << QList<int>{3, 4};
        QTest::newRow("direction and zero-width marks")
            << "\u202Eex\u200Bodus 2:4\u202C" << 2 << 2 << QList<int>{4};
    }

    void typed_forms() {
        QFETCH(QString, text);
        QFETCH(int, conical);
        QFETCH(int, chapter);
        QFETCH(QList<int>, marked);
        Fixture f;
        f.write_settings(single(pane_json("DOVI_Re", 1, 1)));
        MainWindow& w = f.open();
        type_reference(w, text);
        QCOMPARE(shown_note(w), QString());
        QCOMPARE(f.state->pane(0).conical, conical);
        QCOMPARE(f.state->pane(0).chapter, chapter);
        const QColor target(QLatin1String(palette(f.state->dark_mode()).target_verse));
        QTextDocument* document = f.parts(0).browser->document();
        for (int verse = 1; verse <= 4; ++verse) {
            const QTextBlock block = block_of_verse(document, verse);
            if (!block.isValid()) {  // Leviticus has three verses
                QVERIFY(!marked.contains(verse));
                continue;
            }
            const bool is_marked = block.blockFormat().background().color() == target;
            QVERIFY2(is_marked == marked.contains(verse), qPrintable(QString::number(verse)));
        }
        // The marks go with the next move.
        QTest::keyClick(&w, Qt::Key_Left);
        QVERIFY(!f.pane(0).html().contains(QLatin1String("target")));
    }

    // A verse past the end of a book's last chapter leads nowhere: the note says the verse is
    // not there, and no pane moves, least of all into the next book.
    void past_the_last_verse_moves_nowhere_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("one-chapter book, verse alone") << "Lev 4"
                                                       << "Leviticus has no verse 4.";
        QTest::newRow("one-chapter book, chapter and verse") << "Leviticus 1:4"
                                                             << "Leviticus 1 has no verse 4.";
        QTest::newRow("one-chapter book, far past") << "Lev 999"
                                                    << "Leviticus has no verse 999.";
        QTest::newRow("every edition") << "Lev 4 *"
                                       << "Leviticus has no verse 4.";
        QTest::newRow("last chapter of a longer book") << "Exodus 2:5"
                                                       << "Exodus 2 has no verse 5.";
    }

    void past_the_last_verse_moves_nowhere() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        Fixture f;
        f.write_settings(settings(pane_json("DOVI_Re", 3, 1), pane_json("DOVI_Re", 2, 2), true, 0));
        MainWindow& w = f.open();
        type_reference(w, text);
        QCOMPARE(shown_note(w), message);
        QCOMPARE(testutil::pane_text(f.state->pane(0)), QStringLiteral("DOVI_Re 3:1"));
        QCOMPARE(testutil::pane_text(f.state->pane(1)), QStringLiteral("DOVI_Re 2:2"));
        QCOMPARE(w.compare_view(), nullptr);
    }

    // Book names, edition ids and the typed text show literally in the note,
    // and a "%1" in them is never filled by the message's next value.
    void hostile_names_show_literally_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString genesis = QStringLiteral("<img src='/dev/zero'>G%2n%1");
        QTest::newRow("book name, no such chapter")
            << "gen 99" << genesis + QStringLiteral(" has no chapter 99.");
        QTest::newRow("book name, no such verse")
            << "gen 1:9" << genesis + QStringLiteral(" 1 has no verse 9.");
        QTest::newRow("book name, a number beyond any int")
            << "gen 99999999999" << genesis + QStringLiteral(" has no chapter 99999999999.");
        QTest::newRow("edition id") << "Exodus 1"
                                    << "<b>E%1</b> has no Exodus.";
        QTest::newRow("typed text") << "<img src=/dev/zero> 3"
                                    << "No book named \u201C<img src=/dev/zero>\u201D.";
    }

    void hostile_names_show_literally() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        Fixture f(appfix::Texts::None);
        write_hostile_db(f.db_path(), "<b>E%1</b>", "<img src='/dev/zero'>G%2n%1");
        MainWindow& w = f.open();
        type_reference(w, text);
        QCOMPARE(shown_note(w), message);
        QCOMPARE(note(w)->textFormat(), Qt::PlainText);
    }

    // The reference a copy carries fills its places at once, so names holding "%1" stay.
    void copied_reference_keeps_names_with_places() {
        QCOMPARE(verse_reference(QStringLiteral("G%2n%1"), 3, 16, 18, QStringLiteral("E%1")),
                 QStringLiteral("G%2n%1 3:16\u201318 (E%1)"));
    }
};

QTEST_MAIN(TestGoto)
#include "test_goto.moc"
