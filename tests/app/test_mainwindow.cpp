// The main window over a real store and settings file: bottom bar, shortcuts, split and
// lock, the active pane, slider and labels, scroll mirroring, themes and failures; the place
// kept in the history and across starts, and the window's frame on the screen.

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QDateTime>
#include <QDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <future>

#include "appfixture.h"
#include "dialogs/searchdialog.h"
#include "look/language.h"
#include "look/themes.h"
#include "look/uiutil.h"
#include "window/chaptertext.h"
#include "window/selector.h"

using appfix::Fixture;
using appfix::ordered_json;
using appfix::pane_json;

namespace {

// Builds the settings object that a test writes before it opens the window. With a null pane1 the
// panes array holds one entry, so the file says nothing of the second pane. Keys outside the four
// here, dark_mode for one, are left out as well.
ordered_json settings_with(const ordered_json& pane0, const ordered_json& pane1 = nullptr,
                           bool split = false, bool locked = false, int active = 0) {
    // array() names the type outright, so a list holding one object stays an array of one and is
    // not taken for the object itself.
    ordered_json panes = ordered_json::array({pane0});
    if (!pane1.is_null()) {
        panes.push_back(pane1);
    }
    return ordered_json{
        {"split", split}, {"sync_locked", locked}, {"active_pane", active}, {"panes", panes}};
}

// Closes whatever modal dialog runs once the event loop turns.
void close_next_modal() {
    // Call this before the step that opens the dialog. A modal dialog blocks its caller but runs
    // an event loop of its own, and the queued timer fires in there; queued afterwards, it would
    // come too late and the test would hang. With no modal dialog open the timer does nothing.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->reject();
        }
    });
}

// Describes the bottom bar from left to right, as item 1 of the central layout, below the splitter
// at item 0. A button gives text and object name, as in "Split#splitButton"; labels and sliders
// give only their kind, so one comparison pins both the order and the names.
QStringList bar_texts(MainWindow& window) {
    auto* central = qobject_cast<QVBoxLayout*>(window.centralWidget()->layout());
    auto* bar = qobject_cast<QHBoxLayout*>(central->itemAt(1)->layout());
    QStringList texts;
    for (int i = 0; i < bar->count(); ++i) {
        // A spacer or nested layout has no widget and gives null here. The casts turn null into
        // null, so such items drop out of the list.
        QWidget* widget = bar->itemAt(i)->widget();
        if (auto* button = qobject_cast<QToolButton*>(widget)) {
            texts << button->text() + QLatin1Char('#') + button->objectName();
        } else if (qobject_cast<QLabel*>(widget)) {
            texts << QStringLiteral("label");
        } else if (qobject_cast<QSlider*>(widget)) {
            texts << QStringLiteral("slider");
        }
    }
    return texts;
}

}  // namespace

// QtTest runs the private slots one by one, and a slot with a partner ending in _data once for
// each row of it, with init before and cleanup after each run. A test makes its own Fixture, so
// settings and store start afresh; the message list of ui is shared by the whole process, which is
// why init clears it.
class TestMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Set once for the whole run: messages are then collected in ui::recorded_messages(), where
    // cleanup looks for unexpected ones and the test of failed saves counts them.
    void initTestCase() { ui::set_recording(true); }
    void init() { ui::clear_recorded_messages(); }
    // A failure box nobody expected is a failure of the test.
    void cleanup() {
        // The flag is read and put back before the check, because QVERIFY2 returns from the
        // function when it fails. Reset after it, the permission could carry over to the next
        // test.
        const bool expected = _expect_messages;
        _expect_messages = false;
        QVERIFY2(expected || ui::recorded_messages().isEmpty(),
                 qPrintable(ui::recorded_messages().join(QLatin1Char('\n'))));
    }

    void construction_builds_the_window() {
        Fixture f;
        MainWindow& w = f.open();
        QCOMPARE(w.windowTitle(), QStringLiteral("Vira Vedad"));
        QCOMPARE(w.size(), QSize(1100, 760));
        // No resources beside the test executable: no icon, no font, no failure.
        QVERIFY(w.windowIcon().isNull());
        // Opening the window alone leaves no settings file behind; other tests rely on this when
        // they take a file that appears as proof of a save.
        QVERIFY(!f.settings_exist());

        auto* central = qobject_cast<QVBoxLayout*>(w.centralWidget()->layout());
        QVERIFY(central);
        QCOMPARE(central->contentsMargins(), QMargins(8, 8, 8, 8));
        QCOMPARE(central->spacing(), 8);
        QCOMPARE(central->itemAt(0)->widget(), f.ui().splitter);
        // The stretch of 1 lets the panes take the extra height when the window grows.
        QCOMPARE(central->stretch(0), 1);
        QCOMPARE(f.ui().splitter->orientation(), Qt::Horizontal);
        QVERIFY(!f.ui().splitter->childrenCollapsible());
        QCOMPARE(f.ui().splitter->widget(0), f.ui().panes[0]);
        QCOMPARE(f.ui().splitter->widget(1), f.ui().panes[1]);

        // Labels and slider carry no name in this list, so it fixes their places only; the checks
        // on chapter_label and chapter_count_label further down cover what they say.
        const QStringList expected = {QStringLiteral("|\u2039#firstButton"),
                                      QStringLiteral("\u2039\u2039#previousButton"),
                                      QStringLiteral("label"),
                                      QStringLiteral("slider"),
                                      QStringLiteral("label"),
                                      QStringLiteral("\u203A\u203A#nextButton"),
                                      QStringLiteral("\u203A|#lastButton"),
                                      QStringLiteral("Split#splitButton"),
                                      QStringLiteral("Lock#lockButton"),
                                      QStringLiteral("Search#searchButton"),
                                      QStringLiteral("Bookmarks#bookmarksButton"),
                                      QStringLiteral("Random#randomButton"),
                                      QStringLiteral("Settings#settingsButton")};
        QCOMPARE(bar_texts(w), expected);
        QCOMPARE(f.ui().chapter_slider->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(f.ui().chapter_slider->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        QVERIFY(f.ui().split_button->isCheckable());
        QVERIFY(f.ui().lock_button->isCheckable());

        // Single pane at start: the second pane and the lock are hidden.
        QVERIFY(f.ui().panes[0]->isVisible());
        QVERIFY(!f.ui().panes[1]->isVisible());
        QVERIFY(!f.ui().lock_button->isVisible());
        QCOMPARE(f.ui().chapter_label->text(), QStringLiteral("1"));
        QCOMPARE(f.ui().chapter_count_label->text(), QStringLiteral("3"));

        // Read in the order in which the actions were added to the window. The search key is
        // compared through QKeySequence::Find, since the platform decides which keys that stands
        // for; the others are fixed strings.
        QStringList shortcuts;
        for (QAction* action : w.actions()) {
            shortcuts << action->shortcut().toString();
            QCOMPARE(action->shortcutContext(), Qt::WindowShortcut);
        }
        // The three of the bar first; the reading aids' keys follow them.
        QCOMPARE(shortcuts.mid(0, 3),
                 (QStringList{QKeySequence(QKeySequence::Find).toString(), QStringLiteral("Left"),
                              QStringLiteral("Right")}));
        QCOMPARE(shortcuts.mid(3),
                 (QStringList{QStringLiteral("Ctrl+L"),       QStringLiteral("Alt+Left"),
                              QStringLiteral("Alt+Right"),    QStringLiteral("Ctrl++"),
                              QStringLiteral("Ctrl+-"),       QStringLiteral("Ctrl+0"),
                              QStringLiteral("Ctrl+Shift+S"), QStringLiteral("Ctrl+Shift+L"),
                              QStringLiteral("Ctrl+Shift+B"), QStringLiteral("Ctrl+Shift+R"),
                              QStringLiteral("Ctrl+,"),       QStringLiteral("Ctrl+Shift+E"),
                              QStringLiteral("Ctrl+P"),       QStringLiteral("Ctrl+Shift+P"),
                              QStringLiteral("Ctrl+Shift+A"), QStringLiteral("Ctrl+Shift+X"),
                              QStringLiteral("Ctrl+N"),       QStringLiteral("Alt+0"),
                              QStringLiteral("Alt+1"),        QStringLiteral("Alt+2"),
                              QStringLiteral("Alt+3"),        QStringLiteral("Alt+4"),
                              QStringLiteral("Alt+5"),        QStringLiteral("Ctrl+Shift+N")}));
    }

    // Each of the bar's buttons has a key, and its tooltip names it.
    void bar_buttons_have_keys_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QKeySequence>("key");
        // The class name of the dialog that the key must open. An empty name marks a key that
        // switches a state instead, and sends the row down the other branches of the test.
        QTest::addColumn<QString>("dialog");
        QTest::newRow("split") << "splitButton" << QKeySequence("Ctrl+Shift+S") << "";
        QTest::newRow("lock") << "lockButton" << QKeySequence("Ctrl+Shift+L") << "";
        QTest::newRow("bookmarks")
            << "bookmarksButton" << QKeySequence("Ctrl+Shift+B") << "BookmarksDialog";
        QTest::newRow("random") << "randomButton" << QKeySequence("Ctrl+Shift+R")
                                << "RandomizerDialog";
        QTest::newRow("settings") << "settingsButton" << QKeySequence("Ctrl+,") << "SettingsDialog";
    }

    void bar_buttons_have_keys() {
        QFETCH(QString, button);
        QFETCH(QKeySequence, key);
        QFETCH(QString, dialog);
        Fixture f;
        MainWindow& w = f.open();
        auto* target = appfix::part<QToolButton>(&w, button.toUtf8().constData());
        // The tooltip must close with the key in brackets; for the settings button that is "
        // (Ctrl+,)". The text before it is left open.
        QVERIFY2(target->toolTip().endsWith(QStringLiteral(" (%1)").arg(key.toString())),
                 qPrintable(target->toolTip()));
        if (!dialog.isEmpty()) {
            QString opened;
            // Queued before the key is sent, because keySequence does not return until the modal
            // dialog has closed. The class name is taken while the dialog is still up; if none
            // opens, the string stays empty and the comparison fails.
            QTimer::singleShot(0, [&opened] {
                if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    opened = QString::fromLatin1(modal->metaObject()->className());
                    modal->reject();
                }
            });
            QTest::keySequence(&w, key);
            QCOMPARE(opened, dialog);
            return;
        }
        if (button == QLatin1String("lockButton")) {
            // Like its button, the lock's key acts only while the second pane shows.
            QTest::keySequence(&w, key);
            QVERIFY(!f.state->sync_locked());
            // Splitting shows the second pane, after which the same lock key that just did nothing
            // sets the lock, and a further press clears it.
            QTest::keySequence(&w, QKeySequence("Ctrl+Shift+S"));
            QTest::keySequence(&w, key);
            QVERIFY(f.state->sync_locked());
            QVERIFY(f.ui().lock_button->isChecked());
            QTest::keySequence(&w, key);
            QVERIFY(!f.state->sync_locked());
            return;
        }
        // The split row is the one that gets this far, as the dialog rows and the lock row have
        // returned. The first press must split and be saved, the second must undo it.
        QTest::keySequence(&w, key);
        QVERIFY(f.state->split());
        QVERIFY(f.ui().panes[1]->isVisible());
        QVERIFY(f.settings()["split"].get<bool>());
        QTest::keySequence(&w, key);
        QVERIFY(!f.state->split());
    }

    void commands_move_and_write_settings_data() {
        // The part before the colon tells how the command is given: a key sent to the window, a
        // button of the bottom bar, or a button in the header of the first pane.
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("from_book");
        QTest::addColumn<int>("from_chapter");
        QTest::addColumn<int>("to_book");
        QTest::addColumn<int>("to_chapter");

        // The rows rest on the chapters of the fixture's DOVI_Re: book 1 ends at chapter 3, book 2
        // at chapter 2, book 3 has one chapter, and book 40 comes last with two. So a step on from
        // 1:3 gives 2:1.
        QTest::newRow("Right key, last chapter to next book") << "key:right" << 1 << 3 << 2 << 1;
        QTest::newRow("Left key, first chapter to previous book's last")
            << "key:left" << 2 << 1 << 1 << 3;
        QTest::newRow("Right key within a book") << "key:right" << 1 << 1 << 1 << 2;
        QTest::newRow("Left key at the very start stays") << "key:left" << 1 << 1 << 1 << 1;
        QTest::newRow("bar next across a book") << "bar:next" << 2 << 2 << 3 << 1;
        // Going back by a chapter enters the earlier book at its end, 3:1 to 2:2, while going back
        // by a book, two rows on, enters it at its start, 3:1 to 2:1.
        QTest::newRow("bar previous across a book") << "bar:previous" << 3 << 1 << 2 << 2;
        QTest::newRow("bar last steps one book") << "bar:last" << 1 << 2 << 2 << 1;
        QTest::newRow("bar first steps one book back") << "bar:first" << 3 << 1 << 2 << 1;
        // Started from chapter 2 on purpose: with no earlier book the button must leave the
        // chapter alone too, and not fall back to 1:1.
        QTest::newRow("bar first in the first book stays") << "bar:first" << 1 << 2 << 1 << 2;
        QTest::newRow("bar last in the last book stays") << "bar:last" << 40 << 2 << 40 << 2;
        QTest::newRow("next at the end of the edition stays") << "bar:next" << 40 << 2 << 40 << 2;
        QTest::newRow("header next chapter across a book")
            << "pane:next_chapter" << 1 << 3 << 2 << 1;
        QTest::newRow("header previous chapter across a book")
            << "pane:prev_chapter" << 2 << 1 << 1 << 3;
        QTest::newRow("header next book") << "pane:next_book" << 2 << 2 << 3 << 1;
        QTest::newRow("header previous book") << "pane:prev_book" << 2 << 2 << 1 << 1;
    }

    void commands_move_and_write_settings() {
        QFETCH(QString, command);
        QFETCH(int, from_book);
        QFETCH(int, from_chapter);
        QFETCH(int, to_book);
        QFETCH(int, to_chapter);

        Fixture f;
        f.write_settings(settings_with(pane_json("DOVI_Re", from_book, from_chapter)));
        MainWindow& w = f.open();
        // With the start-up file gone, a settings file found after the command can only have been
        // written by the command.
        f.remove_settings();

        if (command == QLatin1String("key:right")) {
            QTest::keyClick(&w, Qt::Key_Right);
        } else if (command == QLatin1String("key:left")) {
            QTest::keyClick(&w, Qt::Key_Left);
        } else {
            // Built after open(), since the map holds pointers to the widgets of the live window.
            const QMap<QString, QToolButton*> buttons = {
                {QStringLiteral("bar:next"), f.ui().next},
                {QStringLiteral("bar:previous"), f.ui().previous},
                {QStringLiteral("bar:first"), f.ui().first},
                {QStringLiteral("bar:last"), f.ui().last},
                {QStringLiteral("pane:next_chapter"), f.parts(0).next_chapter},
                {QStringLiteral("pane:prev_chapter"), f.parts(0).prev_chapter},
                {QStringLiteral("pane:next_book"), f.parts(0).next_book},
                {QStringLiteral("pane:prev_book"), f.parts(0).prev_book}};
            // A command misspelt in the table would otherwise give a null button to mouseClick.
            QVERIFY(buttons.contains(command));
            QTest::mouseClick(buttons.value(command), Qt::LeftButton);
        }

        QCOMPARE(f.state->pane(0).conical, to_book);
        QCOMPARE(f.state->pane(0).chapter, to_chapter);
        // Written even when nothing moved.
        const ordered_json saved = f.settings();
        // Checked before indexing, because looking up a key in a JSON value that is no object
        // throws, and the test would end with an exception in place of a plain failure.
        QVERIFY(saved.is_object());
        QCOMPARE(saved["panes"][0]["conical"].get<int>(), to_book);
        QCOMPARE(saved["panes"][0]["chapter"].get<int>(), to_chapter);
        QCOMPARE(f.ui().chapter_label->text(), QString::number(to_chapter));
        QCOMPARE(f.ui().chapter_slider->value(), to_chapter);
        // The fixture writes the verses of book 40 in another form, without the book number.
        // Chapter 2 there gives "DOVI_Re 2:1 In", while book 2, chapter 1 gives "DOVI_Re 2 1:1".
        // Finding it in the page shows that the text was redrawn, not just the state moved.
        const QString first_verse =
            to_book == 40 ? QStringLiteral("DOVI_Re %1:1 In").arg(to_chapter)
                          : QStringLiteral("DOVI_Re %1 %2:1").arg(to_book).arg(to_chapter);
        QVERIFY(f.pane(0).html().contains(first_verse));
        QCOMPARE(f.parts(0).book_combo->currentData().toInt(), to_book);
        QCOMPARE(f.parts(0).chapter_combo->currentText(), QStringLiteral("Ch %1").arg(to_chapter));
    }

    void split_lock_and_active_pane() {
        Fixture f;
        // The second pane has a place in the file although the split is off; turning the split on
        // must bring that place up.
        f.write_settings(
            settings_with(pane_json("DOVI_Re", 1, 2), pane_json("SPA", 2, 1), false, false));
        MainWindow& w = f.open();

        QTest::mouseClick(f.ui().split_button, Qt::LeftButton);
        QVERIFY(f.state->split());
        QVERIFY(f.ui().split_button->isChecked());
        QVERIFY(f.ui().panes[1]->isVisible());
        QVERIFY(f.ui().lock_button->isVisible());
        QVERIFY(!f.ui().lock_button->isChecked());
        QCOMPARE(f.settings()["split"].get<bool>(), true);
        // The second pane shows its remembered position.
        QCOMPARE(f.parts(1).book_combo->currentText(), QStringLiteral("\u00C9xodo"));

        // Unlocked: a key moves the active pane only.
        QTest::keyClick(&w, Qt::Key_Right);
        // Pane 0 goes from 1:2 to 1:3, and pane 1 stays at 2:1.
        QCOMPARE(f.state->pane(0).chapter, 3);
        QCOMPARE(f.state->pane(1).chapter, 1);

        // A press on the second pane's text makes it active and writes the file.
        f.remove_settings();
        // The file was removed just before, so what is read next was written by this click. The
        // labels must now speak of the second pane, whose book has one chapter in SPA.
        appfix::click_text(f.pane(1));
        QCOMPARE(f.state->active_pane(), 1);
        QCOMPARE(f.settings()["active_pane"].get<int>(), 1);
        QCOMPARE(f.ui().chapter_label->text(), QStringLiteral("1"));
        QCOMPARE(f.ui().chapter_count_label->text(), QStringLiteral("1"));

        // Locking copies the active pane's book and chapter into the other pane.
        QTest::mouseClick(f.ui().lock_button, Qt::LeftButton);
        QVERIFY(f.state->sync_locked());
        QVERIFY(f.ui().lock_button->isChecked());
        // Pane 1 is active at 2:1, so pane 0 gives up its 1:3 and takes 2:1. The copy goes from
        // the active pane to the other, not from left to right.
        QCOMPARE(f.state->pane(0).conical, 2);
        QCOMPARE(f.state->pane(0).chapter, 1);
        QCOMPARE(f.settings()["sync_locked"].get<bool>(), true);

        // Locked: one key moves both panes, each in its own edition.
        QTest::keyClick(&w, Qt::Key_Right);
        // Both panes stood at 2:1. In DOVI_Re the next chapter is 2:2, but in SPA book 2 is
        // already at its end, so the same key takes pane 1 to its next book, 40.
        QCOMPARE(f.state->pane(0).conical, 2);
        QCOMPARE(f.state->pane(0).chapter, 2);
        QCOMPARE(f.state->pane(1).conical, 40);  // SPA has one chapter of Exodus, no Leviticus
        QCOMPARE(f.state->pane(1).chapter, 1);

        // Split off: pane 1 and the lock are hidden, pane 0 is active, the lock stays set.
        QTest::mouseClick(f.ui().split_button, Qt::LeftButton);
        QVERIFY(!f.state->split());
        QCOMPARE(f.state->active_pane(), 0);
        QVERIFY(f.state->sync_locked());
        QVERIFY(!f.ui().panes[1]->isVisible());
        QVERIFY(!f.ui().lock_button->isVisible());
        const ordered_json saved = f.settings();
        // The lock is saved as set although its button is hidden, so the file keeps what the state
        // holds and not what the window shows.
        QCOMPARE(saved["split"].get<bool>(), false);
        QCOMPARE(saved["active_pane"].get<int>(), 0);
        QCOMPARE(saved["sync_locked"].get<bool>(), true);

        // Hidden second pane: the lock no longer carries moves across.
        QTest::keyClick(&w, Qt::Key_Left);
        // Pane 0 steps back from 2:2 to 2:1. With the lock still set, pane 1 would have moved off
        // 40:1 if hidden panes were carried along.
        QCOMPARE(f.state->pane(0).chapter, 1);
        QCOMPARE(f.state->pane(1).conical, 40);
        QCOMPARE(f.state->pane(1).chapter, 1);
    }

    // The first keyboard focus must not make a pane active on its own.
    void showing_the_window_writes_nothing() {
        Fixture f;
        // The second pane is the active one here. If focus falling on the first pane counted as a
        // touch, it would change active_pane and rewrite the file.
        f.write_settings(
            settings_with(pane_json("DOVI_Re", 1, 1), pane_json("SPA", 1, 1), true, false, 1));
        QFile file(f.settings_path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        // The time is kept as well as the bytes, since a save of unchanged settings would leave
        // the same bytes behind.
        const QDateTime written = QFileInfo(f.settings_path()).lastModified();

        f.open();
        // Lets focus and show events still in the queue arrive before the checks, so that a late
        // switch of panes would be caught.
        QCoreApplication::processEvents();
        QCOMPARE(f.state->active_pane(), 1);
        QVERIFY(f.parts(1).browser->hasFocus());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QCOMPARE(QFileInfo(f.settings_path()).lastModified(), written);
    }

    void toggles_act_on_clicks_only() {
        Fixture f;
        MainWindow& w = f.open();
        // refresh_all sets the checked states; no action may follow from it.
        f.ui().split_button->setChecked(true);
        // setChecked emits toggled but not clicked. A window that listened to toggled would change
        // its state and save at this point.
        f.ui().lock_button->setChecked(true);
        QVERIFY(!f.state->split());
        QVERIFY(!f.state->sync_locked());
        QVERIFY(!f.settings_exist());
        // The state was not touched, so the refresh must set the button back to unchecked, again
        // without saving.
        w.refresh_all();
        QVERIFY(!f.ui().split_button->isChecked());
        QVERIFY(!f.settings_exist());
    }

    void set_active_pane_on_the_active_pane_does_nothing() {
        Fixture f;
        // Book 40, chapter 1 is long enough to scroll, which the test needs in order to notice a
        // redraw.
        f.write_settings(
            settings_with(pane_json("DOVI_Re", 40, 1), pane_json("SPA", 40, 1), true, false, 0));
        MainWindow& w = f.open();
        f.remove_settings();
        QScrollBar* bar = f.parts(0).browser->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // The middle of the range is told apart from both ends, so a jump to the top or the bottom
        // would show below.
        bar->setValue(bar->maximum() / 2);
        const int scrolled = bar->value();

        w.set_active_pane(0);
        appfix::click_text(f.pane(0));
        // A press on the header of the active pane must not count as a switch either. The click
        // opens the list of the selector, which has to be closed again before the test goes on.
        QTest::mouseClick(f.parts(0).chapter_combo, Qt::LeftButton);
        f.parts(0).chapter_combo->hidePopup();

        QVERIFY(!f.settings_exist());
        // No redraw either: a re-render would have returned the text to the top.
        QCOMPARE(bar->value(), scrolled);

        // Touching the inactive pane switches, once.
        w.set_active_pane(1);
        QCOMPARE(f.state->active_pane(), 1);
        QVERIFY(f.settings_exist());
    }

    void slider_follows_the_active_pane() {
        Fixture f;
        // Pane 0 shows a book of one chapter and pane 1 chapter 2 of a book of three, so range,
        // value and enabled state must all change when the active pane does.
        f.write_settings(
            settings_with(pane_json("DOVI_Re", 3, 1), pane_json("DOVI_Re", 1, 2), true, false, 0));
        f.open();
        f.remove_settings();

        // A book of one chapter.
        QCOMPARE(f.ui().chapter_slider->minimum(), 1);
        // With a single chapter the slider still spans 1 to 2 and is disabled instead; the count
        // label gives the real number, 1.
        QCOMPARE(f.ui().chapter_slider->maximum(), 2);
        QVERIFY(!f.ui().chapter_slider->isEnabled());
        QCOMPARE(f.ui().chapter_slider->value(), 1);
        QCOMPARE(f.ui().chapter_label->text(), QStringLiteral("1"));
        QCOMPARE(f.ui().chapter_count_label->text(), QStringLiteral("1"));
        // Setting the slider in refresh_all navigated nowhere.
        QVERIFY(!f.settings_exist());

        // The click activates pane 1, and the slider must take over its chapter without moving
        // either pane.
        appfix::click_text(f.pane(1));
        QCOMPARE(f.ui().chapter_slider->maximum(), 3);
        QVERIFY(f.ui().chapter_slider->isEnabled());
        QCOMPARE(f.ui().chapter_slider->value(), 2);
        QCOMPARE(f.ui().chapter_label->text(), QStringLiteral("2"));
        QCOMPARE(f.ui().chapter_count_label->text(), QStringLiteral("3"));

        // Moving the slider moves the active pane.
        f.ui().chapter_slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        // The single step took the slider from 2 to 3, and the active pane, here the second, went
        // with it while pane 0 kept its chapter.
        QCOMPARE(f.state->pane(1).chapter, 3);
        QCOMPARE(f.state->pane(0).chapter, 1);
        QCOMPARE(f.settings()["panes"][1]["chapter"].get<int>(), 3);
        QCOMPARE(f.ui().chapter_label->text(), QStringLiteral("3"));
        QCOMPARE(f.parts(1).chapter_combo->currentText(), QStringLiteral("Ch 3"));
    }

    void book_missing_in_the_active_edition() {
        Fixture f;
        // Locked panes: SPA has no Leviticus, so the lock leaves its pane on a book it lacks.
        f.write_settings(
            settings_with(pane_json("DOVI_Re", 3, 1), pane_json("SPA", 1, 1), true, false, 0));
        f.open();
        QTest::mouseClick(f.ui().lock_button, Qt::LeftButton);
        // Pane 0 is active, so its book 3 replaces book 1 in the SPA pane, and stays there
        // although SPA lacks it.
        QCOMPARE(f.state->pane(1).conical, 3);
        appfix::click_text(f.pane(1));
        QCOMPARE(f.state->active_pane(), 1);
        // For a book the edition lacks the count reads 1, not 0, and the slider is disabled just
        // as for a book of one chapter.
        QCOMPARE(f.ui().chapter_count_label->text(), QStringLiteral("1"));
        QVERIFY(!f.ui().chapter_slider->isEnabled());
        QVERIFY(f.pane(1).html().contains(QStringLiteral("Not available in this edition")));
    }

    void scroll_mirroring() {
        Fixture f;
        // Starts already split and locked, on a chapter long enough to scroll in both editions.
        f.write_settings(
            settings_with(pane_json("DOVI_Re", 40, 1), pane_json("SPA", 40, 1), true, true, 0));
        MainWindow& w = f.open();
        QScrollBar* active = f.parts(0).browser->verticalScrollBar();
        QScrollBar* other = f.parts(1).browser->verticalScrollBar();
        // Both ranges must reach past the values used below. A scroll bar cuts a value down to its
        // maximum, and a cut 80 would look like failed mirroring.
        QVERIFY(active->maximum() > 100);
        QVERIFY(other->maximum() > 100);

        active->setValue(80);
        QCOMPARE(other->value(), 80);

        // The inactive pane scrolls alone, and stays inactive: scroll bars are not watched.
        other->setValue(20);
        QCOMPARE(active->value(), 80);
        QCOMPARE(f.state->active_pane(), 0);

        // Every refresh ends with the other pane at the active pane's value; the same
        // chapters drawn again keep their place.
        w.refresh_all();
        // Before the refresh the bars stood at 80 and 20. The active pane keeps its own value and
        // the other is brought to it, not the other way round.
        QCOMPARE(active->value(), 80);
        QCOMPARE(other->value(), 80);

        // Unlocked: no mirroring.
        QTest::mouseClick(f.ui().lock_button, Qt::LeftButton);
        active->setValue(50);
        QCOMPARE(other->value(), 80);
    }

    void pending_verse_scrolls_once() {
        Fixture f;
        f.write_settings(settings_with(pane_json("DOVI_Re", 1, 1)));
        MainWindow& w = f.open();
        // go_to_verse asks for a verse to be scrolled to, and navigate has used up that request by
        // the time it returns. Left in place, it would pull the text back to verse 35 at the next
        // drawing.
        w.navigate([](AppState& s) { s.go_to_verse(40, 1, 35); });
        QVERIFY(!f.state->pane(0).pending_verse.has_value());
        QScrollBar* bar = f.parts(0).browser->verticalScrollBar();
        // Waits for the scroll, as the text may get its full height only once the event loop has
        // run.
        QTRY_VERIFY(bar->value() > 0);
        // Drawn again, the chapter keeps its place; the next chapter starts at the top.
        const int at_verse = bar->value();
        w.refresh_all();
        QCOMPARE(bar->value(), at_verse);
        w.navigate([](AppState& s) { s.next_chapter(); });
        QCOMPARE(bar->value(), 0);
    }

    void apply_style_installs_the_sheet_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }

    void apply_style_installs_the_sheet() {
        QFETCH(bool, dark);
        Fixture f;
        // The file holds this one key, so the split, the lock and the panes come from the
        // defaults.
        f.write_settings(ordered_json{{"dark_mode", dark}});
        MainWindow& w = f.open();
        QCOMPARE(qApp->styleSheet(), style_sheet(dark));
        f.state->set_dark_mode(!dark);
        w.apply_style();
        QCOMPARE(qApp->styleSheet(), style_sheet(!dark));
        // The sheet belongs to the application, which lets it reach dialogs too; the window keeps
        // none of its own.
        QVERIFY(w.styleSheet().isEmpty());
    }

    // The window icon: read as PNG only, kept after the first read, read again once the
    // file has changed, and the same whether decoded on this thread or another.
    void png_icons_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("has_icon");
        QTest::newRow("png") << "png" << true;
        QTest::newRow("missing file") << "missing" << false;
        QTest::newRow("not an image") << "garbage" << false;
        // The name promises a PNG but the bytes are JPEG. The reader must go by PNG alone and
        // refuse it, even where Qt could decode the picture.
        QTest::newRow("jpeg named .png") << "jpeg" << false;
        QTest::newRow("empty file") << "empty" << false;
    }
    void png_icons() {
        QFETCH(QString, kind);
        QFETCH(bool, has_icon);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("icon.png"));
        QImage image(64, 48, QImage::Format_ARGB32);
        image.fill(QColor(200, 30, 40));
        // The missing kind falls through every branch and leaves no file at all, while the empty
        // kind makes a file of no bytes.
        if (kind == "png") {
            QVERIFY(image.save(path, "PNG"));
        } else if (kind == "jpeg") {
            QVERIFY(image.save(path, "JPEG"));
        } else if (kind != "missing") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(kind == "garbage" ? QByteArray("not a picture at all") : QByteArray());
        }
        // This first call reads the file, and for a good PNG it also fills the store of kept icons
        // that the last part of the test tries to catch out.
        QCOMPARE(!png_icon(path).isNull(), has_icon);
        // std::launch::async makes sure that the decoding runs on a thread of its own, and get()
        // waits for its result.
        const QImage decoded = std::async(std::launch::async, read_png_image, path).get();
        QCOMPARE(!decoded.isNull(), has_icon);
        if (!has_icon) {
            return;
        }
        QCOMPARE(decoded.size(), QSize(64, 48));
        QCOMPARE(decoded.pixelColor(3, 3), QColor(200, 30, 40));
        // The second form takes a picture already decoded, as start-up can have it from another
        // thread, and must give an icon of the picture's own size.
        const QIcon icon = png_icon(path, decoded);
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(64, 48)});

        // Rewritten in place with another picture: the kept one must not be handed out.
        QImage other(32, 32, QImage::Format_ARGB32);
        other.fill(Qt::blue);
        QVERIFY(other.save(path, "PNG"));
        // Size and colour both tell the pictures apart: an icon still holding the 64x48 red one
        // would be scaled to 32x24 here, since QIcon keeps the proportions.
        const QImage shown = png_icon(path).pixmap(QSize(32, 32)).toImage();
        QCOMPARE(shown.size(), QSize(32, 32));
        QCOMPARE(shown.pixelColor(5, 5), QColor(Qt::blue));
    }

    // Start-up adds the reading font on another thread while the window may ask for it too:
    // the file is added once, and every caller returns after it has been added.
    void fonts_are_added_once() {
        const QString font = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        if (!QFileInfo::exists(font)) {
            QSKIP("fonts-dejavu-core is not installed");
        }
        QTemporaryDir dir;
        // A fresh copy has a path that nothing in the process has registered yet, so the three
        // calls below compete for the first addition.
        const QString copy = dir.filePath(QStringLiteral("reading.ttf"));
        QVERIFY(QFile::copy(font, copy));
        auto first = std::async(std::launch::async, register_font, copy);
        auto second = std::async(std::launch::async, register_font, copy);
        register_font(copy);
        // Both threads must be done before the font ids are looked at.
        first.get();
        second.get();
        register_font(dir.filePath(QStringLiteral("missing.ttf")));
        // Application font ids count up from 0: one earlier addition leaves the next at 1.
        const int next = QFontDatabase::addApplicationFont(copy);
        // A second addition of the file would have made this 2 or more. The number also rests on
        // no other test in this process adding an application font, so a new test that does so
        // would upset it.
        QCOMPARE(next, 1);
        QVERIFY(QFontDatabase::applicationFontFamilies(0).contains(QStringLiteral("DejaVu Sans")));
    }

    void settings_naming_what_is_gone_data() {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<int>("book");
        QTest::addColumn<int>("chapter");
        QTest::addColumn<QString>("shown_edition");
        QTest::addColumn<QString>("shown_book");
        QTest::addColumn<int>("shown_chapter");

        // With the edition gone, its place is dropped as a whole: the pane starts at Genesis 1 in
        // DOVI_Re and does not carry over book 2, chapter 2, although DOVI_Re has it.
        QTest::newRow("removed edition") << "GONE" << 2 << 2 << "DOVI_Re"
                                         << "Genesis" << 1;
        // The edition is still there and is kept; only the book gives way, to the first one of
        // SPA.
        QTest::newRow("missing book") << "SPA" << 3 << 1 << "SPA"
                                      << "G\u00E9nesis" << 1;
        // Here the book is kept and the chapter is cut down to the last one it has, 999 to 2.
        QTest::newRow("chapter 999") << "DOVI_Re" << 2 << 999 << "DOVI_Re"
                                     << "Exodus" << 2;
    }

    void settings_naming_what_is_gone() {
        QFETCH(QString, edition);
        QFETCH(int, book);
        QFETCH(int, chapter);
        QFETCH(QString, shown_edition);
        QFETCH(QString, shown_book);
        QFETCH(int, shown_chapter);

        Fixture f;
        f.write_settings(settings_with(pane_json(edition.toStdString(), book, chapter)));
        f.open();
        ReaderPane& pane = f.pane(0);
        const appfix::PaneParts parts(pane);
        QCOMPARE(parts.edition_combo->currentData().toString(), shown_edition);
        QCOMPARE(parts.book_combo->currentText(), shown_book);
        QCOMPARE(parts.chapter_combo->currentText(), QStringLiteral("Ch %1").arg(shown_chapter));
        QCOMPARE(f.ui().chapter_label->text(), QString::number(shown_chapter));
        // The bookmark link of verse 1 stands in the drawn text, so the pane shows a real chapter
        // and not a notice.
        QVERIFY(pane.html().contains(QStringLiteral("href='bookmark:1'")));
    }

    void unwritable_settings_while_navigating() {
        Fixture f;
        f.write_settings(settings_with(pane_json("DOVI_Re", 1, 3)));
        MainWindow& w = f.open();
        // A directory in the file's place refuses every write, whoever runs the test.
        f.remove_settings();
        QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("settings.json")));

        // The step from 1:3 to 2:1 tries to save and fails, which must give one message and not
        // stop the move.
        QTest::keyClick(&w, Qt::Key_Right);
        QCOMPARE(ui::recorded_messages().size(), 1);
        QVERIFY(ui::recorded_messages().first().startsWith(QStringLiteral("Vira Vedad: ")));
        // The move happened in memory and shows.
        QCOMPARE(f.state->pane(0).conical, 2);
        QCOMPARE(f.parts(0).book_combo->currentText(), QStringLiteral("Exodus"));
        QCOMPARE(f.ui().chapter_label->text(), QStringLiteral("1"));

        QTest::mouseClick(f.ui().split_button, Qt::LeftButton);
        appfix::click_text(f.pane(1));
        QCOMPARE(f.state->active_pane(), 1);
        // The split button and the click on the second pane each tried one save, bringing the
        // count from 1 to 3.
        QCOMPARE(ui::recorded_messages().size(), 3);

        // Closing reports the failed save and closes all the same.
        QVERIFY(w.close());
        QVERIFY(!w.isVisible());
        QCOMPARE(ui::recorded_messages().size(), 4);
        // Set at the very end: a check that fails earlier returns before this line, and cleanup
        // then prints the recorded messages along with the failure.
        _expect_messages = true;
    }

    void closing_saves_and_closes() {
        Fixture f;
        MainWindow& w = f.open();
        // Nothing has been saved up to here, so the file read below was written by closing.
        QVERIFY(!f.settings_exist());
        QVERIFY(w.close());
        QVERIFY(!w.isVisible());
        const ordered_json saved = f.settings();
        QVERIFY(saved.is_object());
        QCOMPARE(saved["panes"][0]["edition_id"].get<std::string>(), std::string("DOVI_Re"));
        bool store_closed = false;
        // A closed store answers with std::logic_error. Getting it shows that closing the window
        // also closed the store, while the state object itself is still alive.
        try {
            f.state->store().editions();
        } catch (const std::logic_error&) {
            store_closed = true;
        }
        QVERIFY(store_closed);
    }

    void search_opens_a_fresh_dialog_each_time() {
        Fixture f;
        MainWindow& w = f.open();
        // Looks the dialog up anew at each call, because the pointer changes from one opening to
        // the next.
        const auto search_dialog = [&w] {
            return w.findChild<SearchDialog*>(QStringLiteral("searchDialog"));
        };
        QVERIFY(search_dialog() == nullptr);
        close_next_modal();
        QTest::keySequence(&w, QKeySequence::Find);
        // The dialog is still a child of the window after it was rejected. QPointer turns null by
        // itself when the dialog is destroyed, so it can be tested later where a plain pointer
        // would dangle.
        QPointer<SearchDialog> first = search_dialog();
        QVERIFY(!first.isNull());
        QCOMPARE(first->parent(), &w);

        close_next_modal();
        auto* search_button = w.findChild<QToolButton*>(QStringLiteral("searchButton"));
        QTest::mouseClick(search_button, Qt::LeftButton);
        QVERIFY(search_dialog() != nullptr);
        QVERIFY(search_dialog() != first);
        // Opening the second dialog got rid of the first, so closed search dialogs do not pile up
        // under the window.
        QVERIFY(first.isNull());
    }

    void other_dialogs_open_and_go_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("bookmarks") << "Bookmarks";
        QTest::newRow("random") << "Random";
        QTest::newRow("settings") << "Settings";
    }

    void other_dialogs_open_and_go() {
        QFETCH(QString, button);
        Fixture f;
        MainWindow& w = f.open();
        QToolButton* target = nullptr;
        // Finds the button by the text it shows, among all tool buttons of the window, those in
        // the pane headers included.
        for (auto* candidate : w.findChildren<QToolButton*>()) {
            if (candidate->text() == button) {
                target = candidate;
            }
        }
        QVERIFY(target);
        bool opened = false;
        // Runs inside the event loop of the dialog, so it has to be queued before the click. The
        // parent is read first, while the dialog is certain to exist.
        QTimer::singleShot(0, [&opened, &w] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog) {
                opened = dialog->parent() == &w;
                dialog->reject();
            }
        });
        QTest::mouseClick(target, Qt::LeftButton);
        QVERIFY(opened);
        // Objects given to deleteLater go only when their deferred event is delivered, so it is
        // sent here by hand; otherwise a closed dialog could still be counted as a child.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.findChildren<QDialog*>().isEmpty());
    }

    // Psalm 119 read to its end, a step to Psalm 120 and back: the view shows the end of
    // Psalm 119 again, not its first verse; forward and back keep each place's top.
    void back_and_forward_return_to_the_top_of_the_view() {
        // The fixture is asked for no texts, and the test writes its own database before the
        // window opens.
        Fixture f(appfix::Texts::None);
        write_psalms_db(f.db_path());
        f.write_settings(settings_with(pane_json("DOVI_Re", 19, 119)));
        MainWindow& w = f.open();
        QTextBrowser* text = f.parts(0).browser;
        QScrollBar* bar = text->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // Read to the last verse, once the text is laid out whole (the browser lays a long
        // text out piecemeal from the event loop).
        text->document()->documentLayout()->documentSize();
        // Asking for the document size forces the whole layout. The scroll range may follow
        // through the event loop, so maximum() is read only after the events have run.
        QCoreApplication::processEvents();
        bar->setValue(bar->maximum());
        const int at_end = bar->value();
        const ViewPlace end_place = view_place(text);
        // Guards the setup: the top of the view must lie near the end of the 176 verses, or coming
        // back to the start of the psalm could pass unnoticed.
        QVERIFY(end_place.verse > 150);

        QTest::keyClick(&w, Qt::Key_Right);
        QCOMPARE(f.state->pane(0).chapter, 120);
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(&w, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(f.state->pane(0).chapter, 119);
        QCOMPARE(bar->value(), at_end);
        QCOMPARE(view_place(text).verse, end_place.verse);
        // The same value is checked again a little later, so that a layout step or timer arriving
        // afterwards cannot move the text unseen.
        QTest::qWait(20);
        QCOMPARE(bar->value(), at_end);

        // Halfway through the chapter, off by a few pixels into a verse.
        bar->setValue(bar->maximum() / 2 + 7);
        const ViewPlace middle = view_place(text);
        // Kept both as a bar value and as verse and offset: the value is enough while the width
        // stays the same, but after a resize only the verse can be compared.
        const int middle_value = bar->value();
        w.navigate([](AppState& s) { s.set_book(1); });
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(&w, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(f.state->pane(0).conical, 19);
        QCOMPARE(bar->value(), middle_value);
        QCOMPARE(view_place(text).verse, middle.verse);
        QCOMPARE(view_place(text).offset, middle.offset);

        // The verse stays at the top while the window takes another size, until the reader
        // scrolls.
        w.resize(w.width() - 300, w.height());
        // A narrower window wraps the lines more often and moves every verse down, so an unchanged
        // bar value would show another verse at the top.
        QTest::qWait(20);
        QCOMPARE(view_place(text).verse, middle.verse);
        // A page down on the bar is the reader's own scroll and ends the hold on the verse. When
        // the window widens again, the old verse must not be brought back.
        QTest::keyClick(bar, Qt::Key_PageDown);
        const int scrolled = bar->value();
        QVERIFY(scrolled > middle_value);
        w.resize(w.width() + 300, w.height());
        QTest::qWait(20);
        QVERIFY(view_place(text).verse != middle.verse);

        // Forward returns to Genesis at the top it had.
        QTest::keyClick(&w, Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(f.state->pane(0).conical, 1);
        QCOMPARE(bar->value(), 0);
    }

    // Dragging the slider moves the chapter at every step, and is one place in the history.
    void a_slider_drag_is_one_move() {
        Fixture f(appfix::Texts::None);
        write_psalms_db(f.db_path());
        f.write_settings(settings_with(pane_json("DOVI_Re", 19, 1)));
        MainWindow& w = f.open();
        QSlider* slider = f.ui().chapter_slider;
        // The handle takes up part of the slider's width and the style decides how much, so its
        // length is asked for; only the rest of the width stands for chapters.
        const int length = slider->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, slider);
        // Four pixels a chapter, whatever width the machine's fonts leave the slider: at less
        // than one, two steps of the drag would land on one chapter.
        slider->setFixedWidth(length + 4 * slider->maximum());
        // A new fixed width takes effect when the layout next runs, so the test waits for it
        // before working out any mouse positions.
        QTRY_COMPARE(slider->width(), length + 4 * slider->maximum());
        // Gives the middle of the handle for a chapter. sliderPositionFromValue returns the
        // handle's left edge within the free width, hence the half length added. With 130 chapters
        // on 520 free pixels, neighbouring chapters lie about 4 pixels apart.
        const auto at = [&](int chapter) {
            return QPoint(QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(),
                                                          chapter, slider->width() - length) +
                              length / 2,
                          slider->height() / 2);
        };
        // The press lands on the handle, which stands at chapter 1, and so starts a drag instead
        // of a page step.
        QTest::mousePress(slider, Qt::LeftButton, {}, at(1));
        QVERIFY(slider->isSliderDown());
        QList<int> passed;
        for (int chapter = 2; chapter <= 13; ++chapter) {
            QTest::mouseMove(slider, at(chapter));
            passed << f.state->pane(0).chapter;
        }
        QTest::mouseRelease(slider, Qt::LeftButton, {}, at(13));
        // The text followed the drag, through a dozen chapters.
        QVERIFY(f.state->pane(0).chapter >= 13);
        QCOMPARE(f.state->pane(0).chapter, slider->value());
        // A set drops repeats, so equal sizes mean that no two of the twelve mouse steps left the
        // pane at the same chapter.
        QCOMPARE(QSet<int>(passed.begin(), passed.end()).size(), passed.size());

        auto* back = appfix::part<QToolButton>(&w, "backButton");
        QVERIFY(back->isEnabled());
        QTest::keyClick(&w, Qt::Key_Left, Qt::AltModifier);
        // One step back jumps from the end of the drag straight to chapter 1, where the history
        // begins, so the button goes dark. Had the steps in between been kept, it would have
        // stopped at the chapter before the last.
        QCOMPARE(f.state->pane(0).chapter, 1);
        QVERIFY(!back->isEnabled());
    }

    // A restart shows each pane at the verse it had at its top; the settings file keeps its
    // form, and the record lies beside it.
    void a_restart_returns_each_pane_to_its_top() {
        Fixture f;
        f.write_settings(
            settings_with(pane_json("DOVI_Re", 40, 1), pane_json("SPA", 40, 2), true, false, 0));
        MainWindow& w = f.open();
        QTextBrowser* left = f.parts(0).browser;
        QTextBrowser* right = f.parts(1).browser;
        // The left pane gets an offset of 6 into its verse and the right one none, so both a cut
        // verse and a whole one at the top are covered.
        scroll_to_verse(left, 20, 6);
        scroll_to_verse(right, 31, 0);
        const ViewPlace left_place = view_place(left);
        const ViewPlace right_place = view_place(right);
        QCOMPARE(left_place.verse, 20);
        QCOMPARE(right_place.verse, 31);
        QVERIFY(w.close());

        // The exact list in its order: a place or window key slipping into the settings file would
        // fail here, as would a reordering.
        QCOMPARE(keys_of(f.settings()),
                 (QStringList{"split", "sync_locked", "active_pane", "dark_mode", "font_key",
                              "font_size", "panes"}));
        const QString record_path = f.dir.filePath(QStringLiteral("window.json"));
        const auto record = read_json_file(record_path);
        QVERIFY(record.has_value());
        QCOMPARE((*record)["panes"][0]["top_verse"].get<int>(), 20);
        QCOMPARE((*record)["panes"][1]["edition_id"].get<std::string>(), std::string("SPA"));

        // A restart in small: the window goes first, then the state it works on, and open() builds
        // both again from the same directory.
        f.window.reset();
        f.state.reset();
        f.open();
        QTest::qWait(20);
        QCOMPARE(view_place(f.parts(0).browser).verse, left_place.verse);
        QCOMPARE(view_place(f.parts(0).browser).offset, left_place.offset);
        QCOMPARE(view_place(f.parts(1).browser).verse, right_place.verse);
        // Nothing is marked: the pane only returns where it was.
        QVERIFY(!f.state->marked_verse(0).has_value());

        // Settings that now name another chapter leave that pane at its top.
        f.window.reset();
        f.state.reset();
        f.write_settings(
            settings_with(pane_json("DOVI_Re", 40, 2), pane_json("SPA", 40, 2), true, false, 0));
        f.open();
        QTest::qWait(20);
        // The record for pane 0 speaks of chapter 1, the settings now of chapter 2, so its verse
        // 20 must not be applied. Pane 1 still agrees with its record and goes back to verse 31.
        QCOMPARE(f.parts(0).browser->verticalScrollBar()->value(), 0);
        QCOMPARE(view_place(f.parts(1).browser).verse, right_place.verse);
    }

    // The window opens within the screen it stood on, as large as it was where there is
    // room. The offscreen desktop: 1600x1000 at 0,0 and 1280x720 to its right.
    void the_window_fits_the_screen_it_opens_on_data() {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<bool>("shrunk");
        // Both rectangles must match the screens the test runs on, as they are compared with the
        // window's real place.
        const QRect desktop(0, 0, 1600, 1000);
        const QRect small(1600, 0, 1280, 720);
        QTest::newRow("as it was") << QRect(100, 60, 900, 700) << desktop << false;
        QTest::newRow("larger than the desktop") << QRect(0, 0, 3000, 2000) << desktop << true;
        // The saved corner lies on the small screen, so the window must be cut to 1280x720 there
        // and not moved to the desktop, where more of it would fit.
        QTest::newRow("larger than the small screen")
            << QRect(1700, 50, 1400, 900) << small << true;
        // From 1200,700 the window would reach 2100,1400, past the 1600x1000 desktop. It fits by
        // size, so it must be moved and not shrunk.
        QTest::newRow("over the edge") << QRect(1200, 700, 900, 700) << desktop << false;
        // The rectangle touches neither screen, so the window must come up on the desktop with its
        // size kept.
        QTest::newRow("on a screen that is gone")
            << QRect(5000, 5000, 900, 700) << desktop << false;
    }

    void the_window_fits_the_screen_it_opens_on() {
        QFETCH(QRect, saved);
        QFETCH(QRect, screen);
        QFETCH(bool, shrunk);
        Fixture f;
        write_frame(f, saved, false);
        MainWindow& w = f.open();
        QTest::qWait(20);
        // frameGeometry includes the title bar and borders that geometry leaves out; the whole of
        // it has to lie on the screen.
        const QRect outside = w.frameGeometry();
        QVERIFY2(screen.contains(outside), qPrintable(rect_text(outside)));
        if (shrunk) {
            // Shrunk to the screen, not below.
            QVERIFY(outside.width() == screen.width() || outside.height() == screen.height());
        } else {
            QCOMPARE(w.size(), saved.size());
        }
        // In this row nothing needs correcting, so the position must come back exactly as well.
        // The other rows check only the bounds and the size.
        if (saved == QRect(100, 60, 900, 700)) {
            QCOMPARE(w.geometry(), saved);
        }
    }

    // Size, position and the maximised state come back at the next start.
    void the_frame_is_kept_across_starts() {
        Fixture f;
        MainWindow& w = f.open();
        QCOMPARE(w.size(), QSize(1100, 760));
        w.setGeometry(120, 90, 1000, 640);
        QTest::qWait(20);
        // Read back after the wait, so that the comparison uses what the window system granted and
        // not merely what was asked for.
        const QRect normal = w.geometry();
        QVERIFY(w.close());
        f.window.reset();
        f.state.reset();
        MainWindow& again = f.open();
        QCOMPARE(again.geometry(), normal);

        again.showMaximized();
        QTest::qWait(20);
        QVERIFY(again.close());
        const auto record = read_json_file(f.dir.filePath(QStringLiteral("window.json")));
        QVERIFY(record.has_value());
        QCOMPARE((*record)["window"]["maximized"].get<bool>(), true);
        // The saved width is that of the normal window, not of the maximised one, so that leaving
        // the maximised state later has a size to return to.
        QCOMPARE((*record)["window"]["width"].get<int>(), normal.width());
        f.window.reset();
        f.state.reset();
        MainWindow& maximised = f.open();
        QVERIFY(maximised.isMaximized());
        // The frame lives in window.json; the settings file must not have picked up any of it.
        QVERIFY(!QString::fromStdString(f.settings().dump()).contains(QLatin1String("width")));
    }

    // Back and forward skip the places of an edition that was removed meanwhile; the pane
    // never shows it, and the settings file never names it.
    void history_skips_a_removed_edition() {
        Fixture f;
        f.write_settings(settings_with(pane_json("DOVI_Re", 2, 1)));
        MainWindow& w = f.open();
        // The four moves leave places in SPA between two stretches in DOVI_Re, the last of them at
        // 40:1, which is where the pane stands when SPA goes.
        w.navigate([](AppState& s) { s.set_edition(QStringLiteral("SPA")); });
        w.navigate([](AppState& s) { s.set_chapter(1); });
        w.navigate([](AppState& s) { s.set_edition(QStringLiteral("DOVI_Re")); });
        w.navigate([](AppState& s) { s.set_book(40); });
        auto* back = appfix::part<QToolButton>(&w, "backButton");
        QVERIFY(back->isEnabled());

        // The edition is removed first, then the state reads its list of editions again, and only
        // then is the window drawn from it.
        f.state->remove_edition(QStringLiteral("SPA"));
        f.state->refresh_editions();
        w.refresh_all();
        QTest::keyClick(&w, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(testutil::pane_text(f.state->pane(0)), QStringLiteral("DOVI_Re 2:1"));
        // The step back from 40:1 reached DOVI_Re 2:1. Behind it lie the removed SPA places and,
        // before them, the same DOVI_Re 2:1 once more, which would be no move, so the button is
        // off.
        QVERIFY(!back->isEnabled());
        // With nothing left to go back to, the key must leave the pane where it is, and the way
        // forward to 40:1 must survive the attempt.
        QTest::keyClick(&w, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(testutil::pane_text(f.state->pane(0)), QStringLiteral("DOVI_Re 2:1"));
        QCOMPARE(f.parts(0).edition_combo->currentData().toString(), QStringLiteral("DOVI_Re"));
        QVERIFY(!QString::fromStdString(f.settings().dump()).contains(QLatin1String("SPA")));
        QTest::keyClick(&w, Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(testutil::pane_text(f.state->pane(0)), QStringLiteral("DOVI_Re 40:1"));
    }

    // The chapter selector shows its whole label, "Ch 1" to "Ch 150", in both languages and
    // in both panes of a split window 1280 pixels wide. Measured with the selector's own font
    // and the field its style gives the label, so that it holds whatever fonts the machine
    // has.
    void chapter_selector_shows_its_whole_label_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("English") << "en"
                                 << "Ch ";
        QTest::newRow("Spanish") << "es"
                                 << "Cap. ";
    }

    void chapter_selector_shows_its_whole_label() {
        QFETCH(QString, language);
        QFETCH(QString, prefix);
        // Installed before the window is built, so that its labels are made in this language:
        // chapter 7 reads "Ch 7" in English and "Cap. 7" in Spanish.
        InterfaceLanguage spoken{QLocale(language)};
        spoken.install();
        Fixture f(appfix::Texts::None);
        write_many_chapters_db(f.db_path());
        // The saved frame puts the window on the second screen of the offscreen desktop, 1280
        // pixels wide, where the two panes leave their selectors little room.
        write_frame(f, QRect(1600, 0, 1280, 720), false);
        f.write_settings(
            settings_with(pane_json("DOVI_Re", 1, 1), pane_json("SPA", 1, 1), true, true, 0));
        MainWindow& w = f.open();
        QTest::qWait(20);
        // The small screen holds it, as wide as that screen lets it be.
        QVERIFY(w.width() > 1200 && w.width() <= 1280);
        // Book n has n chapters, so going to chapter n of book n shows its last one, and the loop
        // passes through every label from 1 to 150. The lock takes the second pane along.
        for (int chapters = 1; chapters <= MANY_CHAPTERS; ++chapters) {
            // The last chapter: its label is the longest the selector holds.
            w.navigate([chapters](AppState& s) { s.go_to_verse(chapters, chapters, 1); });
            // A longer label may ask for a wider selector. The layout requests are delivered at
            // once, so the widths are up to date before they are checked.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            for (int pane = 0; pane < 2; ++pane) {
                auto* selector = dynamic_cast<Selector*>(f.parts(pane).chapter_combo);
                QVERIFY(selector);
                QCOMPARE(selector->currentText(), prefix + QString::number(chapters));
                // The full text and the text as painted differ when the selector had to shorten
                // it; the message then gives both, with the width.
                QVERIFY2(selector->shown_text() == selector->currentText(),
                         qPrintable(QStringLiteral("%1 shown as %2, %3 pixels wide")
                                        .arg(selector->currentText(), selector->shown_text())
                                        .arg(selector->width())));
            }
        }
    }

private:
    // Set by a test that expects messages, then read and cleared by cleanup, so it holds for one
    // run of one test.
    bool _expect_messages = false;
    // Used for the database and for the loop that walks through it; the two must agree, or the
    // loop would ask for books that do not exist.
    static constexpr int MANY_CHAPTERS = 150;

    // Gives the keys in the order they have in the file, which ordered_json keeps; the comparison
    // with a fixed list depends on that.
    static QStringList keys_of(const ordered_json& object) {
        QStringList keys;
        for (const auto& item : object.items()) {
            keys << QString::fromStdString(item.key());
        }
        return keys;
    }

    static QString rect_text(const QRect& rect) {
        return QStringLiteral("%1,%2 %3x%4")
            .arg(QString::number(rect.x()), QString::number(rect.y()),
                 QString::number(rect.width()), QString::number(rect.height()));
    }

    // Lays down the window's record as an earlier run would have left it, so it must be called
    // before open(). It holds no panes entry, so it gives no pane a verse to return to.
    static void write_frame(const Fixture& f, const QRect& frame, bool maximized) {
        write_json_file(f.dir.filePath(QStringLiteral("window.json")),
                        ordered_json{{"window",
                                      {{"x", frame.x()},
                                       {"y", frame.y()},
                                       {"width", frame.width()},
                                       {"height", frame.height()},
                                       {"maximized", maximized}}}});
    }

    // DOVI_Re and SPA: books 1 to 150, book n of n chapters of one verse each.
    static void write_many_chapters_db(const QString& path) {
        std::vector<fixture::BookRow> books;
        std::vector<fixture::VerseRow> verses;
        for (int book = 1; book <= MANY_CHAPTERS; ++book) {
            books.push_back({book, "B" + std::to_string(book), "Book " + std::to_string(book)});
            for (const std::string id : {"DOVI_Re", "SPA"}) {
                // The arguments are edition, book, number of chapters and verses per chapter.
                // Passing the book number twice gives book 7 seven chapters.
                const auto block = fixture::chapter_block(id, book, book, 1);
                verses.insert(verses.end(), block.begin(), block.end());
            }
        }
        fixture::write_edition_db(
            path, books, {{"DOVI_Re", "World English Bible", "en"}, {"SPA", "Reina-Valera", "es"}},
            verses);
    }

    // DOVI_Re: Psalms 1 to 130 of three verses each, but Psalm 119 of 176 verses long enough
    // that the chapter scrolls far; Genesis 1. SPA: Genesis 1.
    static void write_psalms_db(const QString& path) {
        std::vector<fixture::BookRow> books = fixture::standard_books();
        // Psalms joins the standard books here, because the verses below refer to it by its
        // number, 19.
        books.push_back({19, "Ps", "Psalms", "OT"});
        std::vector<fixture::VerseRow> verses = fixture::chapter_block("DOVI_Re", 1, 1, 3);
        for (int chapter = 1; chapter <= 130; ++chapter) {
            // Only Psalm 119 needs to scroll. Its short neighbours let a single step reach a
            // chapter that starts at the top.
            const int count = chapter == 119 ? 176 : 3;
            for (int verse = 1; verse <= count; ++verse) {
                verses.push_back(
                    {"DOVI_Re", 19, chapter, verse, appfix::long_text("DOVI_Re", chapter, verse)});
            }
        }
        // SPA gets one short chapter, so that the second edition is not empty even though these
        // tests read DOVI_Re alone.
        const auto spa = fixture::chapter_block("SPA", 1, 1, 3);
        verses.insert(verses.end(), spa.begin(), spa.end());
        fixture::write_edition_db(
            path, books, {{"DOVI_Re", "World English Bible", "en"}, {"SPA", "Reina-Valera", "es"}},
            verses);
    }
};

// Makes a main() that creates the application object the widgets need and runs the test slots. As
// the Q_OBJECT class stands in a source file, moc's output for it has to be included below, after
// the class.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
