#include "mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include "bookmarksdialog.h"
#include "locations.h"
#include "randomizerdialog.h"
#include "readerpane.h"
#include "searchdialog.h"
#include "settingsdialog.h"
#include "state.h"
#include "themes.h"
#include "uiutil.h"

MainWindow::MainWindow(AppState& state, QWidget* parent) : QMainWindow(parent), state(state) {
    const Locations locations = Locations::from_executable();
    setWindowTitle(QStringLiteral("Vira Vedad"));
    // A missing or unreadable icon leaves the window without one.
    if (const QIcon icon = png_icon(locations.icon_file()); !icon.isNull()) {
        setWindowIcon(icon);
    }
    resize(1100, 760);

    auto* central = new QWidget;
    auto* central_layout = new QVBoxLayout(central);
    central_layout->setContentsMargins(8, 8, 8, 8);
    central_layout->setSpacing(8);

    panes = {new ReaderPane(0, *this), new ReaderPane(1, *this)};
    _syncing_scroll = false;
    connect(panes[0]->browser->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { sync_scroll(0, value); });
    connect(panes[1]->browser->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { sync_scroll(1, value); });

    splitter = new QSplitter(Qt::Horizontal);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(panes[0]);
    splitter->addWidget(panes[1]);
    splitter->setSizes({1, 1});
    central_layout->addWidget(splitter, 1);

    auto* bar = new QHBoxLayout;
    first = tool_button(QStringLiteral("|\u2039"));
    previous = tool_button(QStringLiteral("\u2039\u2039"));
    chapter_label = new QLabel;
    chapter_slider = new QSlider(Qt::Horizontal);
    chapter_slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    chapter_count_label = new QLabel;
    next = tool_button(QStringLiteral("\u203A\u203A"));
    last = tool_button(QStringLiteral("\u203A|"));
    split_button = tool_button(QStringLiteral("Split"));
    split_button->setCheckable(true);
    lock_button = tool_button(QStringLiteral("Lock"));
    lock_button->setObjectName(QStringLiteral("lockButton"));
    lock_button->setCheckable(true);
    auto* search_button = tool_button(QStringLiteral("Search"));
    search_button->setObjectName(QStringLiteral("searchButton"));
    auto* bookmarks_button = tool_button(QStringLiteral("Bookmarks"));
    auto* random_button = tool_button(QStringLiteral("Random"));
    random_button->setObjectName(QStringLiteral("randomButton"));
    auto* settings_button = tool_button(QStringLiteral("Settings"));
    settings_button->setObjectName(QStringLiteral("settingsButton"));
    for (QWidget* widget : std::initializer_list<QWidget*>{
             first, previous, chapter_label, chapter_slider, chapter_count_label, next, last,
             split_button, lock_button, search_button, bookmarks_button, random_button,
             settings_button}) {
        bar->addWidget(widget);
    }
    central_layout->addLayout(bar);
    setCentralWidget(central);

    // "|‹" and "›|" step a whole book, not to the first or last chapter.
    connect(first, &QToolButton::clicked, this,
            [this] { navigate([](AppState& s) { s.step_book(-1); }); });
    connect(previous, &QToolButton::clicked, this,
            [this] { navigate([](AppState& s) { s.previous_chapter(); }); });
    connect(next, &QToolButton::clicked, this,
            [this] { navigate([](AppState& s) { s.next_chapter(); }); });
    connect(last, &QToolButton::clicked, this,
            [this] { navigate([](AppState& s) { s.step_book(1); }); });
    connect(chapter_slider, &QSlider::valueChanged, this,
            [this](int value) { navigate([value](AppState& s) { s.set_chapter(value); }); });
    // clicked, not toggled: refresh_all sets the checked states without acting.
    connect(split_button, &QToolButton::clicked, this,
            [this](bool checked) { navigate([checked](AppState& s) { s.set_split(checked); }); });
    connect(lock_button, &QToolButton::clicked, this, [this](bool checked) {
        navigate([checked](AppState& s) { s.set_sync_locked(checked); });
    });
    connect(search_button, &QToolButton::clicked, this, &MainWindow::open_search);
    connect(bookmarks_button, &QToolButton::clicked, this, &MainWindow::open_bookmarks);
    connect(random_button, &QToolButton::clicked, this, &MainWindow::open_randomizer);
    connect(settings_button, &QToolButton::clicked, this, &MainWindow::open_settings);

    auto* find_action = new QAction(this);
    find_action->setShortcut(QKeySequence::Find);
    connect(find_action, &QAction::triggered, this, &MainWindow::open_search);
    addAction(find_action);
    auto* left_action = new QAction(this);
    left_action->setShortcut(QKeySequence(Qt::Key_Left));
    connect(left_action, &QAction::triggered, this,
            [this] { navigate([](AppState& s) { s.previous_chapter(); }); });
    addAction(left_action);
    auto* right_action = new QAction(this);
    right_action->setShortcut(QKeySequence(Qt::Key_Right));
    connect(right_action, &QAction::triggered, this,
            [this] { navigate([](AppState& s) { s.next_chapter(); }); });
    addAction(right_action);

    // Without the font the chapter style falls back to Georgia, then any serif. Added
    // after the widgets are made and before the first chapter: start-up may still be
    // adding it on another thread, and this waits for that.
    register_font(locations.font_file());
    apply_style();
    refresh_all();
    // The first focus would otherwise land on pane 0's edition selector when the window
    // shows, and make pane 0 active without the reader touching it.
    panes[state.active_pane < 1 ? 0 : 1]->browser->setFocus();
}

void MainWindow::set_active_pane(int index) {
    if (state.active_pane == index) {
        return;
    }
    // The pane is active in memory even when the settings file cannot be written.
    ui::guarded(this, [&] { state.set_active(index); });
    refresh_all();
}

void MainWindow::navigate(const std::function<void(AppState&)>& action) {
    // A failed save leaves the move in memory, so the window shows it all the same.
    ui::guarded(this, [&] { action(state); });
    refresh_all();
}

void MainWindow::sync_scroll(int source_index, int value) {
    if (_syncing_scroll || !state.split || !state.sync_locked) {
        return;
    }
    if (source_index != state.active_pane) {
        return;
    }
    _syncing_scroll = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{_syncing_scroll};
    panes[1 - source_index]->browser->verticalScrollBar()->setValue(value);
}

void MainWindow::refresh_all() {
    ui::guarded(this, [&] {
        const bool was_hidden = panes[1]->isHidden();
        panes[1]->setVisible(state.split);
        if (was_hidden == state.split) {
            // Lays the splitter out for the new set of panes now: otherwise its first layout
            // still leaves room for the hidden pane's handle, and pane 0's chapter is laid
            // out twice before it is first painted.
            splitter->refresh();
        }
        split_button->setChecked(state.split);
        lock_button->setVisible(state.split);
        lock_button->setChecked(state.sync_locked);

        for (const int index : state.visible_panes()) {
            panes[index]->refresh();
        }

        const int active = state.active_pane < 1 ? 0 : 1;
        const PaneState& pane = state.panes[active];
        const int count = std::max(1, state.repo->chapter_count(pane.edition_id, pane.conical));
        {
            const QSignalBlocker blocker(chapter_slider);
            chapter_slider->setRange(1, std::max(2, count));
            chapter_slider->setEnabled(count > 1);
            chapter_slider->setValue(pane.chapter);
        }
        chapter_label->setText(QString::number(pane.chapter));
        chapter_count_label->setText(QString::number(count));

        if (state.split && state.sync_locked) {
            panes[1 - active]->browser->verticalScrollBar()->setValue(
                panes[active]->browser->verticalScrollBar()->value());
        }
    });
}

void MainWindow::apply_style() {
    qApp->setStyleSheet(style_sheet(state.dark_mode));
}

void MainWindow::open_search() {
    ui::guarded(this, [&] {
        // Each opening builds a fresh dialog; the previous one is not reused.
        delete search_dialog.data();
        auto* dialog = new SearchDialog(*this);
        search_dialog = dialog;
        dialog->exec();
    });
}

void MainWindow::open_bookmarks() {
    ui::guarded(this, [&] {
        auto* dialog = new BookmarksDialog(*this);
        dialog->exec();
        dialog->deleteLater();
    });
}

void MainWindow::open_randomizer() {
    ui::guarded(this, [&] {
        auto* dialog = new RandomizerDialog(*this);
        dialog->exec();
        dialog->deleteLater();
    });
}

void MainWindow::open_settings() {
    ui::guarded(this, [&] {
        auto* dialog = new SettingsDialog(*this);
        dialog->exec();
        dialog->deleteLater();
    });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A failed save is reported, and the window closes all the same: keeping it open would
    // trap the reader in a window that cannot be left while the disk refuses the file.
    ui::guarded(this, [&] { state.save(); });
    ui::guarded(this, [&] { state.repo->close(); });
    QMainWindow::closeEvent(event);
}
