// Reading through the real window: the place kept, the active pane kept, selectors under
// keys and the wheel, going to a reference, back and forward, zoom, the marked verse,
// copying with the reference, and words on the glyph buttons.

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QWheelEvent>
#include <QtTest>

#include "dialogs/bookmarksdialog.h"
#include "dialogs/searchdialog.h"
#include "dialogs/settingsdialog.h"
#include "look/themes.h"
#include "window/chaptertext.h"
#include "window/gotobox.h"
#include "windowfixture.h"

using winfix::Fixture;
using winfix::ordered_json;
using winfix::pane_json;

namespace {

ordered_json settings(const ordered_json& pane0, const ordered_json& pane1, bool split, bool locked,
                      int active) {
    return ordered_json{{"split", split},
                        {"sync_locked", locked},
                        {"active_pane", active},
                        {"panes", ordered_json::array({pane0, pane1})}};
}

ordered_json single(const ordered_json& pane0) {
    return settings(pane0, pane_json("DOVI_Re", 1, 1), false, false, 0);
}

QByteArray file_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The verse whose paragraph lies under the middle of the pane's view.
int verse_in_view_middle(const ReaderPane& pane) {
    QTextBrowser* browser = winfix::PaneParts(pane).browser;
    return verse_of_block(
        browser->cursorForPosition(QPoint(40, browser->viewport()->height() / 2)).block());
}

// Where the verse's paragraph starts, measured from the top of the view.
int verse_top_in_view(const ReaderPane& pane, int verse) {
    QTextBrowser* browser = winfix::PaneParts(pane).browser;
    const QTextBlock block = block_of_verse(browser->document(), verse);
    const QRectF rect = browser->document()->documentLayout()->blockBoundingRect(block);
    return static_cast<int>(rect.top()) - browser->verticalScrollBar()->value();
}

void wheel(QWidget* widget, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

void type_reference(MainWindow& window, const QString& text) {
    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
    auto* field = winfix::part<QLineEdit>(&window, "gotoField");
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

QString goto_message(MainWindow& window) {
    auto* message = winfix::part<QLabel>(&window, "gotoMessage");
    return message->isVisible() ? message->text() : QString();
}

}  // namespace

class TestReading : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ui::set_recording(true); }
    void init() { ui::clear_recorded_messages(); }
    void cleanup() {
        QVERIFY2(ui::recorded_messages().isEmpty(),
                 qPrintable(ui::recorded_messages().join(QLatin1Char('\n'))));
    }

    // Clicking a verse number in a scrolled inactive pane asks about that verse, and the
    // pane stays where it was.
    void inactive_pane_click_names_the_clicked_verse() {
        Fixture f;
        f.write_settings(
            settings(pane_json("DOVI_Re", 1, 1), pane_json("SPA", 40, 1), true, false, 0));
        f.open();
        ReaderPane& pane = f.pane(1);
        const winfix::PaneParts parts(pane);
        QScrollBar* bar = parts.browser->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        const int scrolled = bar->value();
        QVERIFY(scrolled > 0);
        const int verse = verse_in_view_middle(pane);
        QVERIFY(verse > 1);

        ui::set_next_answer(QMessageBox::Yes);
        QTest::mouseClick(parts.browser->viewport(), Qt::LeftButton, {},
                          winfix::verse_number_position(parts.browser, verse));
        QCOMPARE(f.state->active_pane(), 1);
        QCOMPARE(ui::recorded_questions(),
                 QStringList{QStringLiteral("Bookmark: Add bookmark for verse %1?").arg(verse)});
        QVERIFY(f.state->store().is_bookmarked(QStringLiteral("SPA"), 40, 1, verse));
        QCOMPARE(bar->value(), scrolled);
    }

    void same_chapter_keeps_its_place_data() {
        QTest::addColumn<QString>("change");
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
        const QByteArray bytes = file_bytes(f.settings_path());
        const QDateTime written = QFileInfo(f.settings_path()).lastModified();
        QTest::qWait(20);

        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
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
    void selectors_keep_keys_and_wheel() {
        Fixture f;
        f.write_settings(single(pane_json("DOVI_Re", 1, 1)));
        MainWindow& w = f.open();
        ReaderPane& pane = f.pane(0);
        const winfix::PaneParts parts(pane);
        parts.book_combo->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(parts.book_combo, Qt::Key_Down);
        QCOMPARE(f.state->pane(0).conical, 2);
        QCOMPARE(QApplication::focusWidget(), parts.book_combo);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(f.state->pane(0).conical, 3);

        // Chosen from the open list with the mouse.
        QTest::mouseClick(parts.book_combo, Qt::LeftButton);
        QAbstractItemView* view = parts.book_combo->view();
        QTRY_VERIFY(view->isVisible());
        // The list ignores a release that comes too soon after it opened.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        const QRect item = view->visualRect(view->model()->index(0, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
        QTRY_VERIFY(!view->isVisible());
        QCOMPARE(f.state->pane(0).conical, 1);
        QCOMPARE(QApplication::focusWidget(), parts.book_combo);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(f.state->pane(0).conical, 2);

        w.navigate([](AppState& s) { s.set_book(40); });
        parts.chapter_combo->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(parts.chapter_combo, Qt::Key_PageDown);
        QCOMPARE(f.state->pane(0).chapter, 2);
        QCOMPARE(QApplication::focusWidget(), parts.chapter_combo);

        w.navigate([](AppState& s) { s.set_book(1); });
        parts.browser->setFocus(Qt::MouseFocusReason);
        QScrollBar* text_bar = parts.browser->verticalScrollBar();
        wheel(parts.book_combo, -120);
        QCOMPARE(f.state->pane(0).conical, 2);
        QCOMPARE(text_bar->value(), 0);
        wheel(parts.chapter_combo, -120);
        QCOMPARE(f.state->pane(0).chapter, 2);
        wheel(f.ui().chapter_slider, -120);
        QCOMPARE(f.state->pane(0).chapter, 1);
        QCOMPARE(QApplication::focusWidget(), parts.browser);
    }

    void go_to_a_reference_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("conical");
        QTest::addColumn<int>("chapter");
        QTest::addColumn<int>("verse");  // 0: none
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
        QCOMPARE(goto_message(w), QString());
        QCOMPARE(f.state->pane(0).conical, conical);
        QCOMPARE(f.state->pane(0).chapter, chapter);
        QCOMPARE(f.settings()["panes"][0]["chapter"].get<int>(), chapter);
        ReaderPane& pane = f.pane(0);
        const winfix::PaneParts parts(pane);
        if (verse == 0) {
            QVERIFY(!pane.html().contains(QLatin1String("class='target'")));
            return;
        }
        QVERIFY(pane.html().contains(QStringLiteral("<p id='v%1' class='target'>").arg(verse)));
        const QTextBlock block = block_of_verse(parts.browser->document(), verse);
        QCOMPARE(block.blockFormat().background().color(),
                 QColor(QLatin1String(palette(f.state->dark_mode()).target_verse)));
        // Near the top of the pane whenever the chapter goes on far enough below it.
        QTRY_VERIFY(parts.browser->verticalScrollBar()->value() > 0 || verse < 5);
        const int top = verse_top_in_view(pane, verse);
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
        QTest::newRow("no such chapter") << "Gen 51"
                                         << "Genesis has no chapter 51.";
        QTest::newRow("no such verse") << "Lev 1:9"
                                       << "Leviticus 1 has no verse 9.";
        QTest::newRow("not a reference") << "3:16"
                                         << "Type a book and a chapter, such as John 3:16.";
        QTest::newRow("book the edition lacks") << "John 1"
                                                << "DOVI_Re has no John.";
    }

    void references_that_lead_nowhere() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        Fixture f;
        f.write_settings(single(pane_json("DOVI_Re", 2, 1)));
        MainWindow& w = f.open();
        const QByteArray bytes = file_bytes(f.settings_path());
        type_reference(w, text);
        QCOMPARE(goto_message(w), message);
        QCOMPARE(f.state->pane(0).conical, 2);
        QCOMPARE(f.state->pane(0).chapter, 1);
        QCOMPARE(file_bytes(f.settings_path()), bytes);
        // Typing again clears the note; Escape hands the keys back to the text.
        auto* field = winfix::part<QLineEdit>(&w, "gotoField");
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
        type_reference(w, QStringLiteral("mat 2:4"));
        for (int index : {0, 1}) {
            QCOMPARE(f.state->pane(index).conical, 40);
            QCOMPARE(f.state->pane(index).chapter, 2);
            QVERIFY(f.pane(index).html().contains(QLatin1String("<p id='v4' class='target'>")));
        }
        // Left and Right inside the field move its cursor, not the chapter.
        auto* field = winfix::part<QLineEdit>(&w, "gotoField");
        field->setFocus(Qt::ShortcutFocusReason);
        QTest::keyClick(field, Qt::Key_Left);
        QCOMPARE(f.state->pane(0).chapter, 2);
    }

    void back_and_forward_across_jumps() {
        Fixture f;
        f.write_settings(single(pane_json("DOVI_Re", 1, 1)));
        MainWindow& w = f.open();
        auto* back = winfix::part<QToolButton>(&w, "backButton");
        auto* forward = winfix::part<QToolButton>(&w, "forwardButton");
        QVERIFY(!back->isEnabled());
        type_reference(w, QStringLiteral("Exodus 2:3"));  // go-to
        w.navigate([](AppState& s) { s.go_to_bookmark(QStringLiteral("SPA"), 40, 2, 5); });
        w.navigate([](AppState& s) { s.go_to_random_verse(QStringLiteral("DOVI_Re"), 40, 1, 7); });
        f.parts(0).browser->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(&w, Qt::Key_Right);                                          // chapter step
        f.parts(0).book_combo->setCurrentIndex(f.parts(0).book_combo->findData(3));  // selector
        w.navigate([](AppState& s) { s.go_to_verse(3, 1, 2); });  // same chapter: no entry
        QVERIFY(back->isEnabled());

        using Stop = std::tuple<QString, int, int, int>;  // edition, book, chapter, marked
        auto here = [&] {
            const PaneState& pane = f.state->pane(0);
            return Stop{pane.edition_id, pane.conical, pane.chapter,
                        f.state->marked_verse(0).value_or(0)};
        };
        const QList<Stop> way_back = {{QStringLiteral("DOVI_Re"), 40, 2, 0},
                                      {QStringLiteral("DOVI_Re"), 40, 1, 7},
                                      {QStringLiteral("SPA"), 40, 2, 5},
                                      {QStringLiteral("DOVI_Re"), 2, 2, 3},
                                      {QStringLiteral("DOVI_Re"), 1, 1, 0}};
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
        QTest::keyClick(&w, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(here(), way_back[4]);

        QVERIFY(forward->isEnabled());
        QTest::keyClick(&w, Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(here(), way_back[3]);
        QTest::mouseClick(f.parts(0).browser->viewport(), Qt::ForwardButton, {}, QPoint(5, 5));
        QCOMPARE(here(), way_back[2]);
        // A new move drops the places ahead.
        QTest::keyClick(&w, Qt::Key_Left);
        QVERIFY(!forward->isEnabled());
        // The history lives for the run only.
        QVERIFY(!QString::fromStdString(f.settings().dump()).contains(QLatin1String("history")));
    }

    void zoom_keys_limits_and_saved_size() {
        Fixture f;
        f.write_settings(single(pane_json("DOVI_Re", 40, 1)));
        MainWindow& w = f.open();
        ReaderPane& pane = f.pane(0);
        const winfix::PaneParts parts(pane);
        QScrollBar* bar = parts.browser->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        const int verse = view_place(parts.browser).verse;

        QTest::keyClick(&w, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(f.state->font_size(), 17);
        QTest::keyClick(&w, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(f.state->font_size(), 18);
        QCOMPARE(f.settings()["font_size"].get<int>(), 18);
        QVERIFY(pane.html().contains(QLatin1String("font-size: 18px")));
        QCOMPARE(view_place(parts.browser).verse, verse);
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
        QCOMPARE(keys, (QStringList{"split", "sync_locked", "active_pane", "dark_mode", "font_key",
                                    "font_size", "panes"}));
    }

    void copy_with_the_reference() {
        Fixture f;
        f.write_settings(
            settings(pane_json("DOVI_Re", 1, 2), pane_json("SPA", 1, 1), true, false, 0));
        f.open();
        QClipboard* clipboard = QGuiApplication::clipboard();
        ReaderPane& pane = f.pane(0);
        const winfix::PaneParts parts(pane);

        // The menu of the text, asked for over verse 3.
        const QPoint at = winfix::verse_number_position(parts.browser, 3) + QPoint(30, 0);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at,
                                  parts.browser->viewport()->mapToGlobal(at));
        QApplication::sendEvent(parts.browser->viewport(), &request);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QStringList texts;
        for (QAction* action : menu->actions()) {
            texts << action->text();
        }
        QCOMPARE(texts, (QStringList{"Copy verse", "Copy"}));
        QVERIFY(!menu->actions().at(1)->isEnabled());
        menu->actions().at(0)->trigger();
        menu->close();
        QCOMPARE(clipboard->text(), QStringLiteral("DOVI_Re 1 2:3\nGenesis 2:3 (DOVI_Re)"));

        // The edition's own book name.
        f.pane(1).copy_verse(1);
        QCOMPARE(clipboard->text(), QStringLiteral("SPA 1 1:1\nG\u00E9nesis 1:1 (SPA)"));

        // A selection across verses keeps their numbers; Ctrl+C adds the reference.
        QTextCursor cursor(parts.browser->document());
        cursor.setPosition(block_of_verse(parts.browser->document(), 2).position() + 2);
        cursor.setPosition(block_of_verse(parts.browser->document(), 4).position() + 5,
                           QTextCursor::KeepAnchor);
        parts.browser->setTextCursor(cursor);
        parts.browser->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(parts.browser, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(
            clipboard->text(),
            QStringLiteral("DOVI_Re 1 2:2\n3 DOVI_Re 1 2:3\n4 DOV\nGenesis 2:2\u20134 (DOVI_Re)"));

        // Within one verse Ctrl+C copies the plain selection, as before.
        cursor.setPosition(block_of_verse(parts.browser->document(), 2).position() + 2);
        cursor.setPosition(block_of_verse(parts.browser->document(), 2).position() + 9,
                           QTextCursor::KeepAnchor);
        parts.browser->setTextCursor(cursor);
        QTest::keyClick(parts.browser, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("DOVI_Re"));
        // The menu's Copy adds the reference to it.
        pane.copy_selection();
        QCOMPARE(clipboard->text(), QStringLiteral("DOVI_Re\nGenesis 2:2 (DOVI_Re)"));
    }

    void glyph_buttons_say_what_they_do() {
        Fixture f;
        f.write_settings(
            settings(pane_json("DOVI_Re", 1, 1), pane_json("SPA", 1, 1), true, false, 0));
        MainWindow& w = f.open();
        QMap<QString, QString> words;
        for (QToolButton* button : w.findChildren<QToolButton*>()) {
            if (!button->isVisible() || button->text().contains(QRegularExpression("\\w"))) {
                continue;
            }
            QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->text()));
            QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->text()));
            words.insert(button->objectName(), button->accessibleName());
        }
        QCOMPARE(words.value("firstButton"), QStringLiteral("Previous book"));
        QCOMPARE(words.value("previousButton"), QStringLiteral("Previous chapter"));
        QCOMPARE(words.value("nextButton"), QStringLiteral("Next chapter"));
        QCOMPARE(words.value("lastButton"), QStringLiteral("Next book"));
        QCOMPARE(words.value("backButton"), QStringLiteral("Back"));
        QCOMPARE(f.parts(1).next_book->accessibleName(), QStringLiteral("Next book"));
        QCOMPARE(f.parts(1).prev_chapter->toolTip(), QStringLiteral("Previous chapter"));
        // The book's whole name, however narrow the selector.
        QCOMPARE(f.parts(1).book_combo->toolTip(), QStringLiteral("G\u00E9nesis"));
    }

    void verse_lists_wrap() {
        Fixture f;
        f.open();
        MainWindow& w = *f.window;
        std::unique_ptr<SearchDialog> search(w.make_search_dialog());
        std::unique_ptr<BookmarksDialog> bookmarks(w.make_bookmarks_dialog());
        for (QListWidget* list :
             {search->findChild<QListWidget*>(), bookmarks->findChild<QListWidget*>()}) {
            QVERIFY(list);
            QVERIFY(list->wordWrap());
            QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        }
    }
};

QTEST_MAIN(TestReading)
#include "test_reading.moc"
