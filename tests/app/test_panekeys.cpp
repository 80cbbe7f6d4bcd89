// The reader pane's keys, wheel and keyboard menu through a real X server (Xvfb, the xcb
// platform) and real input (xdotool): a choice in a selector hands the keys back to the
// text, a wheel over a closed selector never changes the choice, one Tab leaves the text
// while Ctrl+Tab steps through its verse numbers, and the menu key opens the text's own menu.
// The offscreen platform hid the selector faults, so this test starts its own X server.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QClipboard>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <string>

#include "appfixture.h"
#include "window/chaptertext.h"

using appfix::Fixture;
using appfix::pane_json;
using nlohmann::ordered_json;

namespace {

constexpr int SKIP = 77;

ordered_json one_pane(int conical, int chapter) {
    return ordered_json{{"split", false},
                        {"sync_locked", false},
                        {"active_pane", 0},
                        {"panes", ordered_json::array({pane_json("DOVI_Re", conical, chapter),
                                                       pane_json("DOVI_Re", 1, 1)})}};
}

// Runs xdotool with these arguments; false when it is missing or fails.
bool xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

// Moves the real pointer over the middle of widget (or over point in it).
bool pointer_to(QWidget* widget, QPoint point = QPoint(-1, -1)) {
    if (point.x() < 0) {
        point = widget->rect().center();
    }
    const QPoint at = widget->mapToGlobal(point);
    const bool moved =
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    QTest::qWait(50);
    return moved;
}

// A real button press and release: 1 the left button, 4 and 5 the wheel up and down.
bool click(int button, int times = 1) {
    const bool done = xdotool({QStringLiteral("click"), QStringLiteral("--repeat"),
                               QString::number(times), QString::number(button)});
    QTest::qWait(100);
    return done;
}

bool key(const QString& name) {
    const bool done = xdotool({QStringLiteral("key"), name});
    QTest::qWait(100);
    return done;
}

QComboBox* selector(const appfix::PaneParts& parts, const QString& name) {
    if (name == QLatin1String("edition")) {
        return parts.edition_combo;
    }
    return name == QLatin1String("book") ? parts.book_combo : parts.chapter_combo;
}

QString focus_name() {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? focus->objectName() : QStringLiteral("(none)");
}

}  // namespace

class TestPaneKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
            QSKIP("xdotool is not installed");
        }
        ui::set_recording(true);
    }
    void init() { ui::clear_recorded_messages(); }

    void choice_gives_the_keys_back_to_the_text_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("from_the_list");
        QTest::addColumn<QString>("expected");  // the pane after the choice
        QTest::newRow("book, Down key") << "book" << false << "DOVI_Re 2:1";
        QTest::newRow("chapter, Down key") << "chapter" << false << "DOVI_Re 1:2";
        // The second item of the list in each case.
        QTest::newRow("book, from the list") << "book" << true << "DOVI_Re 2:1";
        QTest::newRow("chapter, from the list") << "chapter" << true << "DOVI_Re 1:2";
        QTest::newRow("edition, from the list") << "edition" << true << "SPA 1:1";
    }

    void choice_gives_the_keys_back_to_the_text() {
        QFETCH(QString, which);
        QFETCH(bool, from_the_list);
        QFETCH(QString, expected);
        Fixture f;
        f.write_settings(one_pane(1, 1));
        f.open();
        const appfix::PaneParts parts(f.pane(0));
        QComboBox* combo = selector(parts, which);
        if (from_the_list) {
            // Opened and chosen with the real pointer.
            QVERIFY(pointer_to(combo));
            QVERIFY(click(1));
            QAbstractItemView* view = combo->view();
            QTRY_VERIFY(view->isVisible());
            // The list ignores a release that comes too soon after it opened.
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            // The middle of the list's width: an item's rectangle may reach past it.
            const QRect item = view->visualRect(view->model()->index(1, 0));
            QVERIFY(pointer_to(view->viewport(),
                               QPoint(view->viewport()->width() / 2, item.center().y())));
            QVERIFY(click(1));
            QTRY_VERIFY(!view->isVisible());
        } else {
            combo->setFocus(Qt::TabFocusReason);
            QVERIFY(key(QStringLiteral("Down")));
        }
        QTRY_COMPARE(testutil::pane_text(f.state->pane(0)), expected);
        QTRY_COMPARE(focus_name(), QStringLiteral("chapterText"));
        // The reading keys now act on the text, never on the selector.
        QVERIFY(key(QStringLiteral("Next")));
        QVERIFY(key(QStringLiteral("Down")));
        QCOMPARE(testutil::pane_text(f.state->pane(0)), expected);
    }

    void wheel_over_a_closed_selector_scrolls_the_text_data() {
        QTest::addColumn<QString>("which");
        QTest::newRow("edition") << "edition";
        QTest::newRow("book") << "book";
        QTest::newRow("chapter") << "chapter";
    }

    void wheel_over_a_closed_selector_scrolls_the_text() {
        QFETCH(QString, which);
        Fixture f;
        // Matthew 1: long enough to scroll.
        f.write_settings(one_pane(40, 1));
        f.open();
        const appfix::PaneParts parts(f.pane(0));
        QScrollBar* bar = parts.browser->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        QVERIFY(pointer_to(selector(parts, which)));
        QVERIFY(click(5, 3));
        QTRY_VERIFY(bar->value() > 0);
        QVERIFY(click(4, 3));
        QTRY_COMPARE(bar->value(), 0);
        QCOMPARE(testutil::pane_text(f.state->pane(0)), QStringLiteral("DOVI_Re 40:1"));
        QVERIFY(!selector(parts, which)->view()->isVisible());
    }

    void tab_leaves_the_text_and_ctrl_tab_steps_through_the_numbers() {
        Fixture f;
        f.write_settings(one_pane(1, 1));
        MainWindow& w = f.open();
        const appfix::PaneParts parts(f.pane(0));
        parts.browser->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(focus_name(), QStringLiteral("chapterText"));

        // Ctrl+Tab reaches the numbers one after another, and Enter on one asks about its
        // bookmark.
        for (const int verse : {1, 2, 3}) {
            QVERIFY(key(QStringLiteral("ctrl+Tab")));
            QCOMPARE(focus_name(), QStringLiteral("chapterText"));
            QTRY_COMPARE(parts.browser->textCursor().charFormat().anchorHref(),
                         QStringLiteral("bookmark:%1").arg(verse));
        }
        QVERIFY(key(QStringLiteral("ctrl+shift+Tab")));
        QTRY_COMPARE(parts.browser->textCursor().charFormat().anchorHref(),
                     QStringLiteral("bookmark:2"));
        ui::set_next_answer(QMessageBox::No);
        QVERIFY(key(QStringLiteral("Return")));
        QTRY_COMPARE(ui::recorded_questions(),
                     QStringList{QStringLiteral("Bookmark: Add bookmark for verse 2?")});

        // One Tab leaves the text, wherever its cursor is; Shift+Tab comes back.
        QVERIFY(key(QStringLiteral("Tab")));
        QTRY_VERIFY(focus_name() != QStringLiteral("chapterText"));
        QWidget* next = QApplication::focusWidget();
        QVERIFY(w.isAncestorOf(next));
        QVERIFY(!parts.browser->isAncestorOf(next));
        QVERIFY(key(QStringLiteral("shift+Tab")));
        QTRY_COMPARE(focus_name(), QStringLiteral("chapterText"));
        QVERIFY(key(QStringLiteral("shift+Tab")));
        QTRY_VERIFY(focus_name() != QStringLiteral("chapterText"));
    }

    // The first Ctrl+Tab from a place starts at the verse there: the verse a go-to marked,
    // or the verse the reader clicked in; not at the chapter's first number.
    void ctrl_tab_starts_at_the_verse_of_the_place_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("verse");
        QTest::newRow("after a go-to") << "go-to" << true << 12;
        QTest::newRow("after a go-to, backwards") << "go-to" << false << 12;
        QTest::newRow("after a click") << "click" << true << 20;
        QTest::newRow("after a click, backwards") << "click" << false << 20;
    }

    void ctrl_tab_starts_at_the_verse_of_the_place() {
        QFETCH(QString, how);
        QFETCH(bool, forward);
        QFETCH(int, verse);
        Fixture f;
        f.write_settings(one_pane(40, 2));
        MainWindow& w = f.open();
        const appfix::PaneParts parts(f.pane(0));
        if (how == QLatin1String("go-to")) {
            w.go_to_reference(QStringLiteral("Matthew 1:%1").arg(verse));
        } else {
            w.go_to_reference(QStringLiteral("Matthew 1"));
            scroll_to_verse(parts.browser, verse, -20);
            // A few letters into the verse's text, clear of its number.
            QTextCursor inside(parts.browser->document());
            inside.setPosition(verse_position(parts.browser->document(), verse) + 12);
            QVERIFY(
                pointer_to(parts.browser->viewport(), parts.browser->cursorRect(inside).center()));
            QVERIFY(click(1));
            QTRY_VERIFY(parts.browser->textCursor().position() > 0);
            QCOMPARE(verse_at(parts.browser->document(), parts.browser->textCursor().position()),
                     verse);
        }
        QTRY_COMPARE(focus_name(), QStringLiteral("chapterText"));
        const QString step =
            forward ? QStringLiteral("ctrl+Tab") : QStringLiteral("ctrl+shift+Tab");
        QVERIFY(key(step));
        QTRY_COMPARE(parts.browser->textCursor().charFormat().anchorHref(),
                     QStringLiteral("bookmark:%1").arg(verse));
        // Then on from there.
        QVERIFY(key(step));
        QTRY_COMPARE(parts.browser->textCursor().charFormat().anchorHref(),
                     QStringLiteral("bookmark:%1").arg(forward ? verse + 1 : verse - 1));
    }

    void keyboard_menu_is_the_text_menu_data() {
        QTest::addColumn<QString>("keys");
        QTest::newRow("menu key") << "Menu";
        QTest::newRow("shift+F10") << "shift+F10";
    }

    void keyboard_menu_is_the_text_menu() {
        QFETCH(QString, keys);
        Fixture f;
        f.write_settings(one_pane(1, 1));
        f.open();
        const appfix::PaneParts parts(f.pane(0));
        parts.browser->setFocus(Qt::TabFocusReason);
        // The text cursor inside verse 2, as the arrow keys leave it.
        QTextCursor cursor(block_of_verse(parts.browser->document(), 2));
        cursor.movePosition(QTextCursor::EndOfBlock);
        parts.browser->setTextCursor(cursor);
        QGuiApplication::clipboard()->clear();

        QVERIFY(key(keys));
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->objectName(), QStringLiteral("textMenu"));
        QStringList texts;
        for (QAction* action : menu->actions()) {
            texts << action->text();
        }
        QCOMPARE(texts, (QStringList{QStringLiteral("Copy verse"), QStringLiteral("Copy"),
                                     QString(), QStringLiteral("Note\u2026"),
                                     QStringLiteral("Highlight"), QStringLiteral("All Notes\u2026"),
                                     QStringLiteral("Read aloud from here"),
                                     QStringLiteral("This Verse in Every Edition"),
                                     QStringLiteral("Print or save as PDF\u2026")}));
        // Shown at the text cursor, inside the text.
        const QRect text_area(parts.browser->viewport()->mapToGlobal(QPoint(0, 0)),
                              parts.browser->viewport()->size());
        QVERIFY(text_area.contains(menu->pos()));
        menu->actions().at(0)->trigger();
        menu->close();
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY2(copied.contains(QStringLiteral("Genesis 1:2")), qPrintable(copied));
    }
};

// An X server of its own: -displayfd lets it pick a free display and say which, so that
// test runs side by side never share one. Started before the application, which connects at
// construction.
int main(int argc, char** argv) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
        return 1;
    }
    const pid_t server = fork();
    if (server == 0) {
        close(pipe_fds[0]);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        const std::string fd = std::to_string(pipe_fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe_fds[1]);
    std::string number;
    char c = 0;
    while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(pipe_fds[0]);
    if (server < 0 || number.empty()) {
        std::puts("Xvfb is not installed or did not start: skipped");
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        return SKIP;
    }
    qputenv("DISPLAY", QByteArray(":") + QByteArray::fromStdString(number));
    qputenv("QT_QPA_PLATFORM", "xcb");
    int status = 0;
    {
        QApplication app(argc, argv);
        TestPaneKeys test;
        status = QTest::qExec(&test, argc, argv);
    }
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    return status;
}

#include "test_panekeys.moc"
