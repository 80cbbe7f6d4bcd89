#pragma once
// One reading pane: edition, book and chapter selectors over the chapter's text.

#include <QKeySequence>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <utility>

#include "chapter/chapterhtml.h"
#include "chapter/chapterkeep.h"
#include "reading/state.h"
#include "store/records.h"

class QComboBox;
class QMenu;
class QFrame;
class QKeyEvent;
class QLabel;
class QVBoxLayout;
class QTextBrowser;
class QToolButton;
class QUrl;
class TopVerseHold;
struct ApparatusRender;

// One reading position: a header with edition, book and chapter selectors and step buttons
// above a card with the chapter. It reads the state and asks for every change by a signal;
// the window acts on them. Its object name is "readerPane" followed by its index; its parts
// are named "paneHeader", "editionSelector", "previousBookButton", "bookSelector",
// "nextBookButton", "previousChapterButton", "chapterSelector", "nextChapterButton",
// "readerCard" and "chapterText".
class ReaderPane : public QWidget {
    Q_OBJECT
public:
    ReaderPane(int pane_index, AppState& app_state, QWidget* parent = nullptr);

    const int index;

    // Rebuilds the selectors from the state and re-renders the chapter.
    void refresh();
    // The bookmark toggle behind a verse number link.
    void open_verse_action(const QUrl& url);

    // The document last given to the browser (the browser rewrites what it shows).
    QString html() const { return _html; }

    // The text menu for a point of the viewport: "Copy verse" (the verse under the point),
    // "Copy" (the selection), the verse in every edition and "Print or save as PDF…"; the
    // caller owns it.
    QMenu* make_context_menu(const QPoint& viewport_point);
    // Puts the verse, or the selection, on the clipboard with its reference.
    void copy_verse(int verse);
    void copy_selection();

    // The reader's own layer (readerpane_keep.cpp). The keys the window gives the commands.
    static QKeySequence note_key();
    static QKeySequence highlight_key(int colour);  // 0: no highlight
    // The verse the keys act on: the first verse of a selection, else the verse a jump led
    // to while the reader has not placed the text cursor, else the cursor's verse (by the
    // verse numbers, also where verses flow in paragraphs); 0 for none. The highlight keys
    // act on every verse of a selection.
    int key_verse() const;
    QList<int> key_verses() const;
    // Asks the window for the note editor of a verse of the pane's chapter.
    void open_note(int verse);
    // Gives the verses colour 1..5, or none (0).
    void highlight(const QList<int>& verses, int colour);

    // How far the text is scrolled down, as its scroll bar counts.
    int scroll_position() const;
    void set_scroll_position(int value);
    // The verse at the top of the view while it shows the pane's chapter.
    std::optional<TopOfView> top_of_view() const;
    // Puts the keyboard focus in the text.
    void focus_text();
    // The verses the reader points at: those selected, else the one at the text cursor once
    // it was placed, else those marked, else the one at the top of the view.
    std::pair<int, int> chosen_verses() const;

    // The edition's apparatus (readerpane_apparatus.cpp). A note mark's link pins its note
    // in the panel under the text; a cross-reference's opens its target in this pane, or
    // pins the list of its targets when it has several.
    void open_apparatus_link(const QUrl& url);
    // What hovering a mark shows: the note, or the text of the verses it refers to.
    QString apparatus_tip(const QUrl& url) const;
    // The pinned panel's text as shown (its links kept as HTML); empty when it is closed.
    // A pinned note belongs to its chapter: showing another chapter or edition closes it.
    QString pinned_note() const;
    void close_note();
    // Scrolls the verse into view when it is not wholly in it (the verse read aloud).
    void keep_verse_in_view(int verse);

Q_SIGNALS:
    // The pane asks to become the active one; sent before the command that follows it.
    void activation_requested(int index);
    // A change of the state, to be run and then shown.
    void navigation_requested(const StateAction& action);
    // A bookmark was added or removed: the panes must be shown again.
    void bookmarks_changed();
    // Ctrl+wheel over the text: one size step larger (1) or smaller (-1).
    void zoom_requested(int step);
    // The mouse's back (-1) or forward (1) button.
    void history_requested(int step);
    // The text was scrolled, by the reader or by the program.
    void scrolled(int value);
    // The verses first to last of the pane's chapter, asked for in every edition.
    void compare_requested(int first, int last);
    // The text's menu asks for the print dialog.
    void print_requested();
    // "Read aloud from here" on a verse of the text's menu.
    void read_aloud_requested(int index, int verse);
    // The note editor of a verse of the pane's chapter is asked for.
    void note_requested(int index, int verse);
    // A note or highlight changed: the panes must be shown again.
    void keep_changed();
    // The list of every note is asked for.
    void notes_list_requested();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _render_verses();
    // Reads the shown chapter's apparatus with the options; null when it shows nothing.
    const ApparatusRender* _read_apparatus();
    void _build_note_panel(QVBoxLayout* card_layout);
    void _open_link(const QUrl& url);
    void _pin_note(const QString& title, const QString& html);
    // Closes the pinned note without moving the focus.
    void _drop_note();
    // The shown verse's text without marks and with its reference, and its notes when the
    // options ask for them.
    QString _apparatus_copy_text(int verse) const;
    QString _target_name(const CrossRef& ref) const;
    void _edition_changed();
    void _book_changed();
    void _chapter_changed();

    // The pane's events beyond activation: wheel and keys on the selectors, the text's
    // menu, copying, zoom and the mouse's back and forward buttons. True when consumed.
    bool _reading_event(QObject* watched, QEvent* event);
    bool _tab_key(QKeyEvent* key);
    // Before the first Ctrl+Tab from a place: the steps start at the number of the verse at
    // the text cursor, or of the verse a jump marked, instead of at the top of the chapter.
    void _start_link_steps(bool forward);
    // The text's menu for a point of the viewport, shown at global_point; from the keyboard,
    // for the verse at the text cursor, shown below it.
    void _show_text_menu(const QPoint& viewport_point, const QPoint& global_point);
    void _show_text_menu_at_cursor();
    QString _book_name() const;
    void _add_keep_actions(QMenu* menu, int verse);
    void _open_note_link(const QUrl& url);
    VerseLayer _layer() const;
    // The text cursor as verses and places in them, kept over a new document of the same
    // chapter (a highlight or a note drawn): the keys act on the verse the reader chose.
    struct CursorPlace {
        int anchor_verse = 0;
        int anchor_offset = 0;
        int verse = 0;
        int offset = 0;
    };
    CursorPlace _cursor_place() const;
    void _restore_cursor(const CursorPlace& place);
    // The note of the marker under the pointer, as plain text; true when one was shown.
    bool _show_note_tip(const QPoint& viewport_point, const QPoint& global_point);

    QFrame* _header = nullptr;
    QComboBox* _edition_combo = nullptr;
    QToolButton* _prev_book = nullptr;
    QComboBox* _book_combo = nullptr;
    QToolButton* _next_book = nullptr;
    QToolButton* _prev_chapter = nullptr;
    QComboBox* _chapter_combo = nullptr;
    QToolButton* _next_chapter = nullptr;
    QFrame* _card = nullptr;
    QTextBrowser* _browser = nullptr;

    AppState& _state;
    bool _loading = false;
    // Set while a Ctrl+Tab is handed to the browser as a Tab that steps through the links.
    bool _stepping_links = false;
    QString _html;
    // The notes and highlights of the chapter shown, for the markers' tooltips.
    VerseLayer _shown_layer;
    // The chapter the browser shows, to tell a new chapter from the same one drawn again.
    std::optional<Place> _shown;
    // The apparatus the browser shows, and whether it changed the document.
    std::shared_ptr<ApparatusRender> _apparatus;
    bool _apparatus_shown = false;
    QFrame* _note_panel = nullptr;
    QLabel* _note_title = nullptr;
    QLabel* _note_text = nullptr;
    // Keeps the verse the pane returned to at the top of the view until the reader moves.
    TopVerseHold* _top_hold = nullptr;
};
