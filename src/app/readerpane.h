#pragma once
// One reading pane: edition, book and chapter selectors over the chapter's text.

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include "repo.h"
#include "state.h"

class QComboBox;
class QFrame;
class QTextBrowser;
class QToolButton;
class QUrl;

// The whole document of one chapter: a style head and one paragraph per verse.
QString chapter_html(const QList<Verse>& verses, const QSet<int>& bookmarked,
                     const QString& font_key, int font_size, bool dark_mode);

// One reading position: a header with edition, book and chapter selectors and step buttons
// above a card with the chapter. It reads the state and asks for every change by a signal;
// the window acts on them. Its object name is "readerPane" followed by its index.
class ReaderPane : public QWidget {
    Q_OBJECT
public:
    ReaderPane(int pane_index, AppState& app_state, QWidget* parent = nullptr);

    const int index;

    QFrame* header = nullptr;
    QComboBox* edition_combo = nullptr;
    QToolButton* prev_book = nullptr;
    QComboBox* book_combo = nullptr;
    QToolButton* next_book = nullptr;
    QToolButton* prev_chapter = nullptr;
    QComboBox* chapter_combo = nullptr;
    QToolButton* next_chapter = nullptr;
    QFrame* card = nullptr;
    QTextBrowser* browser = nullptr;

    // Rebuilds the selectors from the state and re-renders the chapter.
    void refresh();
    // The bookmark toggle behind a verse number link.
    void open_verse_action(const QUrl& url);

    // The document last given to the browser (the browser rewrites what it shows).
    QString html() const { return _html; }

Q_SIGNALS:
    // The pane asks to become the active one; sent before the command that follows it.
    void activation_requested(int index);
    // A change of the state, to be run and then shown.
    void navigation_requested(const StateAction& action);
    // A bookmark was added or removed: the panes must be shown again.
    void bookmarks_changed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _render_verses();
    void _edition_changed();
    void _book_changed();
    void _chapter_changed();

    AppState& _state;
    bool _loading = false;
    QString _html;
};
