#pragma once

// A real main window over a real state, store and settings file in a temporary directory.

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <array>
#include <memory>
#include <string>

#include "files/jsonfile.h"
#include "fixturedb.h"
#include "look/uiutil.h"
#include "reading/state.h"
#include "store/repo.h"
#include "testutil.h"
#include "window/mainwindow.h"
#include "window/readerpane.h"

namespace winfix {

using nlohmann::ordered_json;

// A verse long enough that a chapter of them scrolls in a pane of any sensible size.
inline std::string long_text(const std::string& edition_id, int chapter, int verse) {
    return edition_id + " " + std::to_string(chapter) + ":" + std::to_string(verse) +
           " In the beginning was the word, and the word went out over the water, and the "
           "people who heard it wrote it down in the evening light.";
}

// DOVI_Re: Genesis 3 chapters, Exodus 2, Leviticus 1, Matthew 2 long chapters.
// SPA: Genesis 2, Exodus 1, Matthew 2 long chapters, with its own book names; no Leviticus.
// ZERO: an edition without a single verse.
inline void write_standard_db(const QString& path) {
    using fixture::VerseRow;
    std::vector<VerseRow> verses;
    auto add = [&](const std::vector<VerseRow>& rows) {
        verses.insert(verses.end(), rows.begin(), rows.end());
    };
    add(fixture::chapter_block("DOVI_Re", 1, 3, 4));
    add(fixture::chapter_block("DOVI_Re", 2, 2, 4));
    add(fixture::chapter_block("DOVI_Re", 3, 1, 3));
    add(fixture::chapter_block("SPA", 1, 2, 4));
    add(fixture::chapter_block("SPA", 2, 1, 4));
    for (const std::string id : {"DOVI_Re", "SPA"}) {
        for (int chapter = 1; chapter <= 2; ++chapter) {
            for (int verse = 1; verse <= 40; ++verse) {
                verses.push_back({id, 40, chapter, verse, long_text(id, chapter, verse)});
            }
        }
    }
    fixture::write_edition_db(
        path, fixture::standard_books(),
        {{"DOVI_Re", "World English Bible", "en"},
         {"SPA", "Reina-Valera", "es"},
         {"ZERO", "No text", "en"}},
        verses, {{"SPA", 1, "G\xC3\xA9nesis"}, {"SPA", 2, "\xC3\x89xodo"}, {"SPA", 40, "Mateo"}});
}

inline ordered_json pane_json(const std::string& edition_id, int conical, int chapter) {
    return ordered_json{{"edition_id", edition_id},
                        {"conical", conical},
                        {"chapter", chapter},
                        {"pending_verse", nullptr}};
}

using testutil::part;

// The window's parts, found by their object names.
struct Parts {
    explicit Parts(const MainWindow& w)
        : splitter(part<QSplitter>(&w, "readerSplitter")),
          panes{part<ReaderPane>(&w, "readerPane0"), part<ReaderPane>(&w, "readerPane1")},
          first(part<QToolButton>(&w, "firstButton")),
          previous(part<QToolButton>(&w, "previousButton")),
          next(part<QToolButton>(&w, "nextButton")),
          last(part<QToolButton>(&w, "lastButton")),
          chapter_label(part<QLabel>(&w, "chapterLabel")),
          chapter_slider(part<QSlider>(&w, "chapterSlider")),
          chapter_count_label(part<QLabel>(&w, "chapterCountLabel")),
          split_button(part<QToolButton>(&w, "splitButton")),
          lock_button(part<QToolButton>(&w, "lockButton")) {}

    QSplitter* splitter;
    std::array<ReaderPane*, 2> panes;
    QToolButton* first;
    QToolButton* previous;
    QToolButton* next;
    QToolButton* last;
    QLabel* chapter_label;
    QSlider* chapter_slider;
    QLabel* chapter_count_label;
    QToolButton* split_button;
    QToolButton* lock_button;
};

// A pane's parts, found by their object names.
struct PaneParts {
    explicit PaneParts(const ReaderPane& p)
        : header(part<QFrame>(&p, "paneHeader")),
          edition_combo(part<QComboBox>(&p, "editionSelector")),
          prev_book(part<QToolButton>(&p, "previousBookButton")),
          book_combo(part<QComboBox>(&p, "bookSelector")),
          next_book(part<QToolButton>(&p, "nextBookButton")),
          prev_chapter(part<QToolButton>(&p, "previousChapterButton")),
          chapter_combo(part<QComboBox>(&p, "chapterSelector")),
          next_chapter(part<QToolButton>(&p, "nextChapterButton")),
          card(part<QFrame>(&p, "readerCard")),
          browser(part<QTextBrowser>(&p, "chapterText")) {}

    QFrame* header;
    QComboBox* edition_combo;
    QToolButton* prev_book;
    QComboBox* book_combo;
    QToolButton* next_book;
    QToolButton* prev_chapter;
    QComboBox* chapter_combo;
    QToolButton* next_chapter;
    QFrame* card;
    QTextBrowser* browser;
};

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<AppState> state;
    std::unique_ptr<MainWindow> window;

    // Without the standard database the test writes its own at db_path() before open().
    explicit Fixture(bool standard = true) {
        if (standard) {
            write_standard_db(db_path());
        }
    }

    QString db_path() const { return dir.filePath(QStringLiteral("bible.db")); }
    QString settings_path() const { return dir.filePath(QStringLiteral("settings.json")); }

    void write_settings(const ordered_json& value) const {
        write_json_file(settings_path(), value);
    }

    ordered_json settings() const { return read_json_file(settings_path()).value_or(nullptr); }

    bool settings_exist() const { return QFile::exists(settings_path()); }

    void remove_settings() const { QFile::remove(settings_path()); }

    // Builds state and window and shows the window as the active one, so that the window's
    // shortcuts take key presses.
    MainWindow& open() {
        state = std::make_unique<AppState>(std::make_unique<BibleRepo>(db_path()), settings_path());
        window = std::make_unique<MainWindow>(*state);
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get())) {
            qWarning("main window did not become active");
        }
        return *window;
    }

    Parts ui() const { return Parts(*window); }
    ReaderPane& pane(int index) const { return *ui().panes[index]; }
    PaneParts parts(int index) const { return PaneParts(pane(index)); }
};

// Viewport position of the verse number link of verse in a pane's browser.
inline QPoint verse_number_position(QTextBrowser* browser, int verse) {
    const QString href = QStringLiteral("bookmark:%1").arg(verse);
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() == href) {
                QTextCursor cursor(browser->document());
                cursor.setPosition(fragment.position());
                const QRect caret = browser->cursorRect(cursor);
                return QPoint(caret.left() + 3, caret.center().y());
            }
        }
    }
    return QPoint(-1, -1);
}

// Clicks the viewport of a pane's browser at a free spot below the text's start.
inline void click_text(const ReaderPane& pane) {
    QWidget* viewport = PaneParts(pane).browser->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {},
                      QPoint(viewport->width() / 2, viewport->height() / 2));
}

}  // namespace winfix
