#pragma once

// The one fixture of the widget tests: a real main window over a real state, store and
// settings file in a temporary directory, the databases it starts with, and the ways to the
// parts of the window, its panes and its dialogs by their object names.

#include <sqlite3.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "dialogs/bookmarksdialog.h"
#include "dialogs/randomizerdialog.h"
#include "dialogs/searchdialog.h"
#include "dialogs/settingsdialog.h"
#include "files/jsonfile.h"
#include "fixturedb.h"
#include "look/uiutil.h"
#include "reading/state.h"
#include "store/repo.h"
#include "testutil.h"
#include "window/mainwindow.h"
#include "window/readerpane.h"

namespace appfix {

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
inline void write_reading_db(const QString& path) {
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

// The verse of the one-verse edition, full of characters that HTML would take as markup.
inline const char* const MARKUP_VERSE = "<b>bold</b> & \"quoted\" 'single'";

// DOVI_Re ("World English Bible", en): Genesis 1 with texts for the search's special
//   characters, Genesis 2 (3 verses), Exodus 1-3 (3 verses each), Leviticus 1 with 101 verses
//   marked so that "alpha" matches 1, "beta" 99, "gamma" 100 and "delta" 101 verses.
// SPA ("Reina-Valera", es): Genesis 1-2 and Exodus 1-3 with its own book names.
// ONE ("One Verse", en): Exodus 2:3 alone, with MARKUP_VERSE.
// EMPTY ("Empty Edition", en): no verse at all.
inline void write_dialog_db(const QString& path) {
    using fixture::VerseRow;
    std::vector<VerseRow> verses = {
        {"DOVI_Re", 1, 1, 1, "In the beginning God created the heavens and the earth."},
        {"DOVI_Re", 1, 1, 2, "Rates rose 100% this year."},
        {"DOVI_Re", 1, 1, 3, "snake_case and snakeXcase"},
        {"DOVI_Re", 1, 1, 4, "a back\\slash here, and backXslash there"},
        {"DOVI_Re", 1, 1, 5, "Two  spaces"},
    };
    auto add = [&](const std::vector<VerseRow>& rows) {
        verses.insert(verses.end(), rows.begin(), rows.end());
    };
    for (int v = 1; v <= 3; ++v) {
        verses.push_back({"DOVI_Re", 1, 2, v, "DOVI_Re 1 2:" + std::to_string(v)});
    }
    add(fixture::chapter_block("DOVI_Re", 2, 3, 3));
    verses.push_back({"DOVI_Re", 2, 2, 4, "Exodus plague of frogs"});
    for (int v = 1; v <= 101; ++v) {
        std::string text = "word " + std::to_string(v);
        if (v == 1) {
            text += " alpha";
        }
        if (v <= 99) {
            text += " beta";
        }
        if (v <= 100) {
            text += " gamma";
        }
        text += " delta";
        verses.push_back({"DOVI_Re", 3, 1, v, text});
    }
    add(fixture::chapter_block("SPA", 1, 2, 3));
    add(fixture::chapter_block("SPA", 2, 3, 3));
    verses.push_back({"ONE", 2, 2, 3, MARKUP_VERSE});
    fixture::write_edition_db(path, fixture::standard_books(),
                              {{"DOVI_Re", "World English Bible", "en"},
                               {"EMPTY", "Empty Edition", "en"},
                               {"ONE", "One Verse", "en"},
                               {"SPA", "Reina-Valera", "es"}},
                              verses, {{"SPA", 1, "G\xC3\xA9nesis"}, {"SPA", 2, "\xC3\x89xodo"}});
}

// Which texts the working database starts with: the reading texts (write_reading_db), the
// dialogs' texts (write_dialog_db), or none, when the test writes its own at db_path() before
// open() or build().
enum class Texts { Reading, Dialogs, None };

// A real main window over a real state, store and settings file in a temporary directory.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<AppState> state;
    std::unique_ptr<MainWindow> window;

    explicit Fixture(Texts texts = Texts::Reading) {
        if (texts == Texts::Reading) {
            write_reading_db(db_path());
        } else if (texts == Texts::Dialogs) {
            write_dialog_db(db_path());
        }
    }
    ~Fixture() {
        window.reset();
        state.reset();
    }

    // The dialogs' fixture: their texts, the window built and not shown.
    static std::unique_ptr<Fixture> for_dialogs() {
        auto made = std::make_unique<Fixture>(Texts::Dialogs);
        made->build();
        return made;
    }

    QString db_path() const { return dir.filePath(QStringLiteral("bible.db")); }
    QString settings_path() const { return dir.filePath(QStringLiteral("settings.json")); }

    void write_settings(const ordered_json& value) const {
        write_json_file(settings_path(), value);
    }

    ordered_json settings() const { return read_json_file(settings_path()).value_or(nullptr); }

    bool settings_exist() const { return QFile::exists(settings_path()); }

    void remove_settings() const { QFile::remove(settings_path()); }

    SQLite::Database& db() const { return state->store().connection(); }

    int count(const std::string& sql) const {
        SQLite::Statement q(db(), sql);
        q.executeStep();
        return q.getColumn(0).getInt();
    }

    // Builds state and window, without showing the window.
    MainWindow& build() {
        state = std::make_unique<AppState>(std::make_unique<BibleRepo>(db_path()), settings_path());
        window = std::make_unique<MainWindow>(*state);
        return *window;
    }

    // Builds state and window and shows the window as the active one, so that the window's
    // shortcuts take key presses.
    MainWindow& open() {
        build();
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get())) {
            qWarning("main window did not become active");
        }
        return *window;
    }

    // A dialog as the window makes it (its parent, its requests connected), owned here.
    template <class Dialog>
    std::unique_ptr<Dialog> make() const {
        if constexpr (std::is_same_v<Dialog, SearchDialog>) {
            return std::unique_ptr<Dialog>(window->make_search_dialog());
        } else if constexpr (std::is_same_v<Dialog, BookmarksDialog>) {
            return std::unique_ptr<Dialog>(window->make_bookmarks_dialog());
        } else if constexpr (std::is_same_v<Dialog, RandomizerDialog>) {
            return std::unique_ptr<Dialog>(window->make_randomizer_dialog());
        } else {
            return std::unique_ptr<Dialog>(window->make_settings_dialog());
        }
    }

    // Both panes shown, pane 1 at the second edition's Genesis 1 (the dialogs' texts), locked
    // or not, with the given pane active.
    void split_locked(bool locked, int active = 0) {
        state->set_split(true);
        state->go_to_place(1, Place{QStringLiteral("SPA"), 1, 1, std::nullopt});
        state->set_active(active);
        state->set_sync_locked(locked);
        window->refresh_all();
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

// Counts the statements that the store runs on its connection, optionally only those whose
// SQL contains a given text (case-insensitive).
class StatementCounter {
public:
    explicit StatementCounter(SQLite::Database& db, QString filter = {})
        : handle_(db.getHandle()), filter_(std::move(filter)) {
        sqlite3_trace_v2(handle_, SQLITE_TRACE_STMT, &StatementCounter::trace, this);
    }
    ~StatementCounter() { sqlite3_trace_v2(handle_, 0, nullptr, nullptr); }
    StatementCounter(const StatementCounter&) = delete;
    StatementCounter& operator=(const StatementCounter&) = delete;

    int count() const { return count_; }
    void reset() { count_ = 0; }

private:
    static int trace(unsigned, void* context, void*, void* sql) {
        auto* self = static_cast<StatementCounter*>(context);
        const QString text = QString::fromUtf8(static_cast<const char*>(sql));
        if (self->filter_.isEmpty() || text.contains(self->filter_, Qt::CaseInsensitive)) {
            ++self->count_;
        }
        return 0;
    }

    sqlite3* handle_;
    QString filter_;
    int count_ = 0;
};

// Each dialog's parts, found by their object names.
struct SearchParts {
    QTimer* timer;
    QLabel* title;
    QLineEdit* query;
    QCheckBox* ignore_accents;
    QCheckBox* whole_words;
    QCheckBox* all_words;
    QComboBox* scope;
    QLabel* count;
    QListWidget* results;
    QPushButton* more;
};

inline SearchParts parts_of(const SearchDialog& d) {
    return {part<QTimer>(&d, "searchPause"),        part<QLabel>(&d, "searchTitle"),
            part<QLineEdit>(&d, "searchQuery"),     part<QCheckBox>(&d, "ignoreAccents"),
            part<QCheckBox>(&d, "wholeWords"),      part<QCheckBox>(&d, "allWords"),
            part<QComboBox>(&d, "searchScope"),     part<QLabel>(&d, "matchCount"),
            part<QListWidget>(&d, "searchResults"), part<QPushButton>(&d, "moreButton")};
}

struct BookmarksParts {
    QListWidget* list;
};

inline BookmarksParts parts_of(const BookmarksDialog& d) {
    return {part<QListWidget>(&d, "bookmarkList")};
}

struct RandomizerParts {
    QComboBox* edition_combo;
    QLabel* reference;
    QTextBrowser* verse;
    QPushButton* new_verse;
};

inline RandomizerParts parts_of(const RandomizerDialog& d) {
    return {part<QComboBox>(&d, "randomEdition"), part<QLabel>(&d, "randomReference"),
            part<QTextBrowser>(&d, "randomVerse"), part<QPushButton>(&d, "newVerseButton")};
}

struct SettingsParts {
    QCheckBox* dark;
    QComboBox* font_choice;
    QLabel* size_label;
    QSlider* size_slider;
    QLabel* preview;
    QListWidget* editions;
    QLineEdit* url;
    QLabel* status;
    QPushButton* done_button;
    QPushButton* remove_button;
    QPushButton* pick_button;
    QPushButton* catalogue_button;
    QPushButton* get_button;
    QProgressBar* progress;
    QPushButton* cancel_button;
};

inline SettingsParts parts_of(const SettingsDialog& d) {
    return {part<QCheckBox>(&d, "darkMode"),        part<QComboBox>(&d, "fontChoice"),
            part<QLabel>(&d, "sizeLabel"),          part<QSlider>(&d, "sizeSlider"),
            part<QLabel>(&d, "fontPreview"),        part<QListWidget>(&d, "editionList"),
            part<QLineEdit>(&d, "downloadAddress"), part<QLabel>(&d, "statusLine"),
            part<QPushButton>(&d, "doneButton"),    part<QPushButton>(&d, "removeButton"),
            part<QPushButton>(&d, "pickButton"),    part<QPushButton>(&d, "catalogueButton"),
            part<QPushButton>(&d, "getButton"),     part<QProgressBar>(&d, "downloadProgress"),
            part<QPushButton>(&d, "cancelButton")};
}

// The push button of a dialog that shows text.
inline QPushButton* button(QWidget* dialog, const QString& text) {
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        if (b->text() == text) {
            return b;
        }
    }
    return nullptr;
}

}  // namespace appfix
