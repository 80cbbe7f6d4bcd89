#pragma once
// The reader's main window: the panes side by side over the chapter bar, and the dialogs.

#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <optional>

#include "reading/state.h"

class BookmarksDialog;
class CompareView;
class NoteEditor;
class NotesDialog;
class GotoBox;
class PrintControl;
class QHBoxLayout;
class RandomizerDialog;
class ReaderPane;
class SearchDialog;
class SettingsDialog;
class QSplitter;
class QAction;
class QToolButton;
class QLabel;
class QSlider;
class ReadAloud;
class ReadAloudBar;
struct VoiceList;

// The passage first to last of the chapter where pane pane_index stands.
Reference pane_passage(const AppState& state, int pane_index, int first, int last);

// Runs what the panes and dialogs ask for on the state and shows the outcome. Its parts
// carry object names for the style sheet and for tests: "readerSplitter", "readerPane0/1",
// "firstButton", "previousButton", "nextButton", "lastButton", "chapterLabel",
// "chapterSlider", "chapterCountLabel", "splitButton", "lockButton", "searchButton",
// "bookmarksButton", "randomButton", "settingsButton", "backButton", "forwardButton",
// "gotoBox"; the open search dialog is "searchDialog".
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppState& app_state, QWidget* parent = nullptr);

    void set_active_pane(int index);
    // Runs action on the state, then refresh_all. A failure shows a critical message box.
    void navigate(const StateAction& action);
    void sync_scroll(int source_index, int value);
    void refresh_all();
    void apply_style();

    // The dialogs, each built with the window as parent and what it asks for connected to
    // the window; the caller owns it. The open_* members build one and run it.
    SearchDialog* make_search_dialog();
    BookmarksDialog* make_bookmarks_dialog();
    RandomizerDialog* make_randomizer_dialog();
    SettingsDialog* make_settings_dialog();

    void open_search();
    void open_bookmarks();
    void open_randomizer();
    void open_settings();

    // Reading aids (mainwindow_reading.cpp).
    // Moves to a typed reference, or shows beside the go-to field why it cannot.
    void go_to_reference(const QString& text);
    // One place back (-1) or forward (1) in the active pane's history.
    void step_history(int step);
    // The reading size one step larger (1) or smaller (-1), or back to the default (0).
    void zoom(int step);

    // A passage in every edition (mainwindow_compare.cpp): the view, shown beside the window
    // and reused while open; its key takes the verses the active pane points at.
    void open_compare(const Reference& passage);
    CompareView* compare_view() const;
    static QKeySequence compare_key();
    // Reading aloud (mainwindow_speech.cpp). Play, pause or resume in the active pane, from
    // its marked verse or else the verse at the top of its view; and stop.
    void toggle_reading();
    void stop_reading();
    void read_aloud_from(int pane, int verse);
    // The reading, made at the first use: the speech engine never starts with the window.
    ReadAloud& read_aloud();
    ReadAloud* read_aloud_if_made() const { return _read_aloud; }
    static QKeySequence read_key();
    static QKeySequence stop_reading_key();

    // The keys of the bar's buttons, also named in their tooltips.
    static QKeySequence split_key();
    static QKeySequence lock_key();
    static QKeySequence bookmarks_key();
    static QKeySequence random_key();
    static QKeySequence settings_key();
    // Print (Ctrl+P) and Save as PDF (Ctrl+Shift+P); the text's menu opens the print dialog.
    PrintControl* print_control() const { return _print; }

    // The reader's own layer (mainwindow_keep.cpp). The note editor of a verse of a pane's
    // chapter, or of any verse; one editor, kept open beside the text ("noteEditor").
    void open_note_editor(int pane_index, int verse);
    void open_note(int conical, int chapter, int verse);
    NoteEditor* note_editor() const;
    // The notes list, built like the other dialogs, and run.
    NotesDialog* make_notes_dialog();
    void open_notes();
    static QKeySequence notes_key();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Once shown, the window manager's frame is known: the window is kept inside the screen.
    void showEvent(QShowEvent* event) override;
    // A window manager frames the window a moment after it shows: then it is fitted again,
    // title bar and borders included.
    void moveEvent(QMoveEvent* event) override;
    // The mouse's back and forward buttons outside the text.
    void mousePressEvent(QMouseEvent* event) override;

private:
    void _build_reading_tools(QHBoxLayout* bar);
    void _add_reading_shortcuts();
    // After a move: the panes that left their chapter remember where they were, and the
    // state marks the verse a jump led to until the next move.
    void _after_move(const std::array<Place, 2>& before);
    void _update_history_buttons();
    // Where both panes stand, each with the verse at the top of its view.
    std::array<Place, 2> _places() const;
    // The panes that are no longer where they stood in from remember it as a back entry.
    void _remember(const std::array<Place, 2>& from);
    // A drag of the chapter slider is one move: one history entry, from where it began.
    void _watch_slider_drags();
    void _add_bar_shortcuts();
    void _add_compare_key();
    void _add_speech_shortcuts();
    void _show_reading(int pane, int verse);
    void _update_reading_bar();
    // The engine's voices for the settings dialog.
    VoiceList _voice_list();
    void _wire_keep();
    // "John 3:16", with the active pane's book names.
    QString _verse_name(int conical, int chapter, int verse) const;
    // Stores what the note editor holds; a refusal is told with the text.
    void _save_note();

    // The window's frame (mainwindow_place.cpp): the last run's, or the first start's size,
    // always within the available area of the screen it opens on.
    void _place_on_screen();
    void _keep_on_screen();
    // The window manager's frame around the window; none before it is framed.
    QMargins _frame_margins() const;
    // The frame and the panes' top verses, for the file beside the settings file.
    ViewRecord _view_record() const;

    AppState& _state;
    std::array<PlaceHistory, 2> _history;
    GotoBox* _goto = nullptr;
    QToolButton* _back_button = nullptr;
    QToolButton* _forward_button = nullptr;
    // Set while stepping through the history, which keeps its own lists.
    bool _replaying = false;
    // Where the panes stood when the slider was pressed, while it is dragged.
    std::optional<std::array<Place, 2>> _drag_start;
    bool _shown_once = false;
    // Shown, and not yet fitted with the window manager's frame around it.
    bool _frame_unseen = false;
    QPointer<SearchDialog> _search_dialog;
    QPointer<CompareView> _compare_view;
    QPointer<NoteEditor> _note_editor;
    std::array<ReaderPane*, 2> _panes{};
    QSplitter* _splitter = nullptr;
    QToolButton* _first = nullptr;
    QToolButton* _previous = nullptr;
    QToolButton* _next = nullptr;
    QToolButton* _last = nullptr;
    QLabel* _chapter_label = nullptr;
    QSlider* _chapter_slider = nullptr;
    QLabel* _chapter_count_label = nullptr;
    QToolButton* _split_button = nullptr;
    QToolButton* _lock_button = nullptr;
    bool _syncing_scroll = false;
    PrintControl* _print = nullptr;
    ReadAloud* _read_aloud = nullptr;
    ReadAloudBar* _reading_bar = nullptr;
    // Set once the reader asked for reading aloud in this window.
    bool _reading_asked = false;
    QAction* _escape_stop = nullptr;
};
