#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include "repo.h"

class MainWindow;
struct PaneState;
class QComboBox;
class QFrame;
class QTextBrowser;
class QToolButton;
class QUrl;

// The whole document of one chapter: a style head and one paragraph per verse.
QString chapter_html(const QList<Verse>& verses, const QSet<int>& bookmarked,
                     const QString& font_key, int font_size, bool dark_mode);

// One reading position: a header with edition, book and chapter selectors and step buttons
// above a card with the chapter. Every command goes through the window's navigate.
class ReaderPane : public QWidget {
    Q_OBJECT
public:
    // Created without a parent; the window's splitter adopts it.
    ReaderPane(int index, MainWindow& window);

    const int index;
    MainWindow& window;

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

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _render_verses(PaneState& pane);
    void _edition_changed();
    void _book_changed();
    void _chapter_changed();

    bool _loading = false;
    QString _html;
};
