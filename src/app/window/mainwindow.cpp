// The main window: layout, the chapter bar, and the wiring of panes and dialogs to the state.
#include "window/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QSlider>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include "dialogs/bookmarksdialog.h"
#include "dialogs/randomizerdialog.h"
#include "dialogs/searchdialog.h"
#include "dialogs/settingsdialog.h"
#include "dialogs/speechsettings.h"
#include "files/locations.h"
#include "look/themes.h"
#include "look/uiutil.h"
#include "reading/state.h"
#include "views/printcontrol.h"
#include "views/readaloud.h"
#include "window/readerpane.h"

MainWindow::MainWindow(AppState& app_state, QWidget* parent)
    : QMainWindow(parent), _state(app_state) {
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

    // Created without a parent; the splitter adopts them.
    _panes = {new ReaderPane(0, _state), new ReaderPane(1, _state)};
    _syncing_scroll = false;
    for (ReaderPane* pane : _panes) {
        const int index = pane->index;
        connect(pane, &ReaderPane::scrolled, this,
                [this, index](int value) { sync_scroll(index, value); });
        connect(pane, &ReaderPane::activation_requested, this, &MainWindow::set_active_pane);
        connect(pane, &ReaderPane::navigation_requested, this, &MainWindow::navigate);
        connect(pane, &ReaderPane::bookmarks_changed, this, &MainWindow::refresh_all);
        connect(pane, &ReaderPane::zoom_requested, this, &MainWindow::zoom);
        connect(pane, &ReaderPane::history_requested, this, &MainWindow::step_history);
        connect(pane, &ReaderPane::compare_requested, this, [this, pane](int first, int last) {
            open_compare(pane_passage(_state, pane->index, first, last));
        });
        connect(pane, &ReaderPane::print_requested, this, [this] { _print->open_dialog(); });
        connect(pane, &ReaderPane::read_aloud_requested, this, &MainWindow::read_aloud_from);
    }

    _splitter = new QSplitter(Qt::Horizontal);
    _splitter->setObjectName(QStringLiteral("readerSplitter"));
    _splitter->setChildrenCollapsible(false);
    _splitter->addWidget(_panes[0]);
    _splitter->addWidget(_panes[1]);
    _splitter->setSizes({1, 1});
    central_layout->addWidget(_splitter, 1);

    auto* bar = new QHBoxLayout;
    _build_reading_tools(bar);
    _first = glyph_button(QStringLiteral("|\u2039"), tr("Previous book"));
    _first->setObjectName(QStringLiteral("firstButton"));
    _previous = glyph_button(QStringLiteral("\u2039\u2039"), tr("Previous chapter"));
    _previous->setObjectName(QStringLiteral("previousButton"));
    _chapter_label = new QLabel;
    _chapter_label->setObjectName(QStringLiteral("chapterLabel"));
    _chapter_slider = new QSlider(Qt::Horizontal);
    _chapter_slider->setObjectName(QStringLiteral("chapterSlider"));
    _chapter_slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _chapter_count_label = new QLabel;
    _chapter_count_label->setObjectName(QStringLiteral("chapterCountLabel"));
    _next = glyph_button(QStringLiteral("\u203A\u203A"), tr("Next chapter"));
    _next->setObjectName(QStringLiteral("nextButton"));
    _last = glyph_button(QStringLiteral("\u203A|"), tr("Next book"));
    _last->setObjectName(QStringLiteral("lastButton"));
    _split_button = tool_button(tr("Split"));
    _split_button->setObjectName(QStringLiteral("splitButton"));
    _split_button->setCheckable(true);
    _lock_button = tool_button(tr("Lock"));
    _lock_button->setObjectName(QStringLiteral("lockButton"));
    _lock_button->setCheckable(true);
    auto* search_button = tool_button(tr("Search"));
    search_button->setObjectName(QStringLiteral("searchButton"));
    auto* bookmarks_button = tool_button(tr("Bookmarks"));
    bookmarks_button->setObjectName(QStringLiteral("bookmarksButton"));
    auto* random_button = tool_button(tr("Random"));
    random_button->setObjectName(QStringLiteral("randomButton"));
    auto* settings_button = tool_button(tr("Settings"));
    settings_button->setObjectName(QStringLiteral("settingsButton"));
    search_button->setAccessibleDescription(tr("Search the text of the edition (Ctrl+F)"));
    bookmarks_button->setAccessibleDescription(tr("List the bookmarked verses"));
    random_button->setAccessibleDescription(tr("Show a verse drawn at random"));
    settings_button->setAccessibleDescription(tr("Look, reading font and size, and editions"));
    for (QWidget* widget : std::initializer_list<QWidget*>{
             _first, _previous, _chapter_label, _chapter_slider, _chapter_count_label, _next, _last,
             _split_button, _lock_button, search_button, bookmarks_button, random_button,
             settings_button}) {
        bar->addWidget(widget);
    }
    central_layout->addLayout(bar);
    setCentralWidget(central);

    // "|‹" and "›|" step a whole book, not to the first or last chapter.
    connect(_first, &QToolButton::clicked, this,
            [this] { navigate([](AppState& s) { s.step_book(-1); }); });
    connect(_previous, &QToolButton::clicked, this,
            [this] { navigate([](AppState& s) { s.previous_chapter(); }); });
    connect(_next, &QToolButton::clicked, this,
            [this] { navigate([](AppState& s) { s.next_chapter(); }); });
    connect(_last, &QToolButton::clicked, this,
            [this] { navigate([](AppState& s) { s.step_book(1); }); });
    connect(_chapter_slider, &QSlider::valueChanged, this,
            [this](int value) { navigate([value](AppState& s) { s.set_chapter(value); }); });
    // clicked, not toggled: refresh_all sets the checked states without acting.
    connect(_split_button, &QToolButton::clicked, this,
            [this](bool checked) { navigate([checked](AppState& s) { s.set_split(checked); }); });
    connect(_lock_button, &QToolButton::clicked, this, [this](bool checked) {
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
    _add_reading_shortcuts();
    _add_bar_shortcuts();
    _add_compare_key();
    _print = new PrintControl(_state, this);
    _add_speech_shortcuts();
    _watch_slider_drags();
    _wire_keep();

    // Without the font the chapter style falls back to Georgia, then any serif. Added
    // after the widgets are made and before the first chapter: start-up may still be
    // adding it on another thread, and this waits for that.
    register_font(locations.font_file());
    apply_style();
    refresh_all();
    _place_on_screen();
    // The first focus would otherwise land on pane 0's edition selector when the window
    // shows, and make pane 0 active without the reader touching it.
    _panes[_state.active_pane() < 1 ? 0 : 1]->focus_text();
}

QKeySequence MainWindow::split_key() {
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
}

QKeySequence MainWindow::lock_key() {
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L);
}

QKeySequence MainWindow::bookmarks_key() {
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B);
}

QKeySequence MainWindow::random_key() {
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R);
}

QKeySequence MainWindow::settings_key() {
    return QKeySequence(Qt::CTRL | Qt::Key_Comma);
}

void MainWindow::_add_bar_shortcuts() {
    const auto add = [this](const QKeySequence& key, auto&& slot) {
        auto* action = new QAction(this);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
    };
    // Each does what a click on its button does; Lock only while its button shows.
    add(split_key(),
        [this] { navigate([split = !_state.split()](AppState& s) { s.set_split(split); }); });
    add(lock_key(), [this] {
        if (_state.split()) {
            navigate([locked = !_state.sync_locked()](AppState& s) { s.set_sync_locked(locked); });
        }
    });
    add(bookmarks_key(), [this] { open_bookmarks(); });
    add(random_key(), [this] { open_randomizer(); });
    add(settings_key(), [this] { open_settings(); });
    const auto with_key = [](const QString& tip, const QKeySequence& key) {
        return tip.arg(key.toString(QKeySequence::NativeText));
    };
    _split_button->setToolTip(with_key(tr("Show two panes side by side (%1)"), split_key()));
    _lock_button->setToolTip(with_key(tr("Move both panes together (%1)"), lock_key()));
    findChild<QToolButton*>(QStringLiteral("bookmarksButton"))
        ->setToolTip(with_key(tr("List the bookmarked verses (%1)"), bookmarks_key()));
    findChild<QToolButton*>(QStringLiteral("randomButton"))
        ->setToolTip(with_key(tr("Show a verse drawn at random (%1)"), random_key()));
    findChild<QToolButton*>(QStringLiteral("settingsButton"))
        ->setToolTip(
            with_key(tr("Look, reading font and size, and editions (%1)"), settings_key()));
}

void MainWindow::set_active_pane(int index) {
    if (_state.active_pane() == index) {
        return;
    }
    // The pane is active in memory even when the settings file cannot be written.
    ui::guarded(this, [&] { _state.set_active(index); });
    _update_history_buttons();
    refresh_all();
}

void MainWindow::navigate(const StateAction& action) {
    const std::array<Place, 2> before = _places();
    // A failed save leaves the move in memory, so the window shows it all the same.
    ui::guarded(this, [&] { action(_state); });
    _after_move(before);
    refresh_all();
}

void MainWindow::sync_scroll(int source_index, int value) {
    if (_syncing_scroll || !_state.split() || !_state.sync_locked()) {
        return;
    }
    if (source_index != _state.active_pane()) {
        return;
    }
    _syncing_scroll = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{_syncing_scroll};
    _panes[1 - source_index]->set_scroll_position(value);
}

void MainWindow::refresh_all() {
    ui::guarded(this, [&] {
        const bool was_hidden = _panes[1]->isHidden();
        _panes[1]->setVisible(_state.split());
        if (was_hidden == _state.split()) {
            // Lays the splitter out for the new set of panes now: otherwise its first layout
            // still leaves room for the hidden pane's handle, and pane 0's chapter is laid
            // out twice before it is first painted.
            _splitter->refresh();
        }
        _split_button->setChecked(_state.split());
        _lock_button->setVisible(_state.split());
        _lock_button->setChecked(_state.sync_locked());

        for (const int index : _state.visible_panes()) {
            _panes[index]->refresh();
        }

        const int active = _state.active_pane() < 1 ? 0 : 1;
        const PaneState& pane = _state.pane(active);
        const int count = std::max(1, _state.chapter_count(pane.edition_id, pane.conical));
        {
            const QSignalBlocker blocker(_chapter_slider);
            _chapter_slider->setRange(1, std::max(2, count));
            _chapter_slider->setEnabled(count > 1);
            _chapter_slider->setValue(pane.chapter);
        }
        _chapter_label->setText(QString::number(pane.chapter));
        _chapter_count_label->setText(QString::number(count));
        // A bare number says nothing to a listener: name the counters in words.
        const QString place =
            tr("Chapter %1 of %2").arg(QString::number(pane.chapter), QString::number(count));
        _chapter_label->setAccessibleName(place);
        _chapter_count_label->setAccessibleName(place);

        if (_state.split() && _state.sync_locked()) {
            _panes[1 - active]->set_scroll_position(_panes[active]->scroll_position());
        }
        _update_history_buttons();
    });
    // Every change the window shows passes here: a reading pane gone elsewhere stops reading.
    if (_read_aloud != nullptr) {
        _read_aloud->moved();
    }
}

void MainWindow::apply_style() {
    qApp->setStyleSheet(style_sheet(_state.dark_mode()));
}

SearchDialog* MainWindow::make_search_dialog() {
    auto* dialog = new SearchDialog(_state, this);
    connect(dialog, &SearchDialog::navigation_requested, this, &MainWindow::navigate);
    return dialog;
}

BookmarksDialog* MainWindow::make_bookmarks_dialog() {
    auto* dialog = new BookmarksDialog(_state, this);
    connect(dialog, &BookmarksDialog::navigation_requested, this, &MainWindow::navigate);
    connect(dialog, &BookmarksDialog::store_changed, this, &MainWindow::refresh_all);
    return dialog;
}

RandomizerDialog* MainWindow::make_randomizer_dialog() {
    auto* dialog = new RandomizerDialog(_state, this);
    connect(dialog, &RandomizerDialog::navigation_requested, this, &MainWindow::navigate);
    return dialog;
}

SettingsDialog* MainWindow::make_settings_dialog() {
    // The group of reading aloud keeps this to list the engine's voices when asked.
    set_voice_source([this] { return _voice_list(); });
    auto* dialog = new SettingsDialog(_state, this);
    set_voice_source({});
    connect(dialog, &SettingsDialog::style_changed, this, &MainWindow::apply_style);
    connect(dialog, &SettingsDialog::view_changed, this, &MainWindow::refresh_all);
    return dialog;
}

void MainWindow::open_search() {
    ui::guarded(this, [&] {
        // Each opening builds a fresh dialog; the previous one is not reused.
        delete _search_dialog.data();
        _search_dialog = make_search_dialog();
        _search_dialog->exec();
    });
}

void MainWindow::open_bookmarks() {
    ui::guarded(this, [&] {
        auto* dialog = make_bookmarks_dialog();
        dialog->exec();
        dialog->deleteLater();
    });
}

void MainWindow::open_randomizer() {
    ui::guarded(this, [&] {
        auto* dialog = make_randomizer_dialog();
        dialog->exec();
        dialog->deleteLater();
    });
}

void MainWindow::open_settings() {
    ui::guarded(this, [&] {
        auto* dialog = make_settings_dialog();
        dialog->exec();
        dialog->deleteLater();
        if (_read_aloud != nullptr) {
            _read_aloud->reload_choices();
        }
    });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A running download ends first, with its temporary file.
    for (SettingsDialog* dialog : findChildren<SettingsDialog*>()) {
        dialog->cancel_download();
    }
    // A failed save is reported, and the window closes all the same: keeping it open would
    // trap the reader in a window that cannot be left while the disk refuses the file.
    _save_note();
    ui::guarded(this, [&] { _state.save(); });
    ui::guarded(this, [&] { _state.save_view(_view_record()); });
    ui::guarded(this, [&] { _state.finish_writes(); });
    ui::guarded(this, [&] { _state.close_store(); });
    QMainWindow::closeEvent(event);
    // Every close request ends the run. The toolkit quits on the last window's close only
    // from a running event loop and only when no other top-level window shows; a request
    // handled before the loop runs, or while a dialog's loop runs, would otherwise leave the
    // program running. The quit is posted, so it acts once the main loop runs.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}
