/*
 * Builds a small Bible database on disk, opens the application's state and main window over it,
 * and hands out the window's dialogs with typed pointers to their widgets. A test makes a Fixture,
 * asks make() for a dialog and passes it to the parts_of() overload for its type. Fixture::db()
 * exposes the store's own connection, for count() to check rows and StatementCounter to watch the
 * SQL. Dialogs and counters have to be destroyed before the Fixture whose window and connection
 * they use.
 */
#pragma once

// A real main window over a real state and working database in a temporary directory, for
// the dialogs, and a statement counter on the store's connection.

#include <sqlite3.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "dialogs/bookmarksdialog.h"
#include "dialogs/randomizerdialog.h"
#include "dialogs/searchdialog.h"
#include "dialogs/settingsdialog.h"
#include "fixturedb.h"
#include "look/uiutil.h"
#include "reading/state.h"
#include "store/repo.h"
#include "testutil.h"
#include "window/mainwindow.h"

namespace dlgfix {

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
    // Verses 2 to 4 hold %, _ and a backslash, which a LIKE pattern can take as wildcards or an
    // escape. Verse 3 pairs snake_case with snakeXcase: an underscore read as a wildcard would
    // match both words.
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
    // Exodus 2 ends up with four verses, as the block above gives it verses 1 to 3.
    verses.push_back({"DOVI_Re", 2, 2, 4, "Exodus plague of frogs"});
    // The limits put the match counts just below, at and just above 100. Verse 1 reads "word 1
    // alpha beta gamma delta", verse 100 "word 100 gamma delta" and verse 101 "word 101 delta".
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
    // EMPTY gets an edition row although no verse names it. The accented book names are spelled as
    // UTF-8 bytes.
    fixture::write_edition_db(path, fixture::standard_books(),
                              {{"DOVI_Re", "World English Bible", "en"},
                               {"EMPTY", "Empty Edition", "en"},
                               {"ONE", "One Verse", "en"},
                               {"SPA", "Reina-Valera", "es"}},
                              verses, {{"SPA", 1, "G\xC3\xA9nesis"}, {"SPA", 2, "\xC3\x89xodo"}});
}

struct Fixture {
    // Declared first and so destroyed last: the directory is removed only after the window and the
    // state are gone.
    QTemporaryDir dir;
    std::unique_ptr<AppState> state;
    std::unique_ptr<MainWindow> window;

    // Each step needs the one before: the repo opens the database just written, the state takes
    // over the repo, and the window is built on the state.
    Fixture() {
        write_dialog_db(db_path());
        state = std::make_unique<AppState>(std::make_unique<BibleRepo>(db_path()), settings_path());
        window = std::make_unique<MainWindow>(*state);
    }
    ~Fixture() {
        window.reset();
        state.reset();
    }

    QString db_path() const { return dir.filePath(QStringLiteral("bible.db")); }
    QString settings_path() const { return dir.filePath(QStringLiteral("settings.json")); }
    // The fixture writes no settings file itself, so this tells whether something has saved one
    // since.
    bool settings_exist() const { return QFile::exists(settings_path()); }
    SQLite::Database& db() const { return state->store().connection(); }

    // A dialog as the window makes it (its parent, its requests connected), owned here.
    template <class Dialog>
    std::unique_ptr<Dialog> make() const {
        // if constexpr drops the branches not taken; with a plain if, each would have to compile
        // for every Dialog, and the pointer types do not match. The window is the dialog's Qt
        // parent and would delete it too, so the returned pointer has to go first, as a local
        // declared after the Fixture does.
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

    // Reads the first column of the first row, so the SQL must yield a row, as SELECT COUNT(*)
    // does; without one getColumn() throws. It runs on the store's connection, so a live
    // StatementCounter counts this query as well.
    int count(const std::string& sql) const {
        SQLite::Statement q(db(), sql);
        q.executeStep();
        return q.getColumn(0).getInt();
    }
};

// Counts the statements that the store runs on its connection, optionally only those whose
// SQL contains a given text (case-insensitive).
class StatementCounter {
public:
    explicit StatementCounter(SQLite::Database& db, QString filter = {})
        : handle_(db.getHandle()), filter_(std::move(filter)) {
        // SQLite keeps one trace callback per connection, so a second counter on the same one
        // replaces the first. It is handed this object's address, which is why the class cannot be
        // copied.
        sqlite3_trace_v2(handle_, SQLITE_TRACE_STMT, &StatementCounter::trace, this);
    }
    // Turns tracing off, or the connection would go on calling into a dead object. The connection
    // must still be open here.
    ~StatementCounter() { sqlite3_trace_v2(handle_, 0, nullptr, nullptr); }
    StatementCounter(const StatementCounter&) = delete;
    StatementCounter& operator=(const StatementCounter&) = delete;

    int count() const { return count_; }
    void reset() { count_ = 0; }

private:
    // Called once when a statement starts to run, not for each row. The text is the SQL as
    // prepared, with placeholders in place of bound values, so a filter can match a table name but
    // not a bound search word.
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

using testutil::part;

// Each dialog's parts, found by their object names.
struct SearchParts {
    // parts_of() fills the fields by position, so their order must match its list. Swapping two of
    // the same type, such as the check boxes, would still compile.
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
    // Looks through all descendants and compares the whole text, including any & that marks a
    // shortcut key. The first match wins.
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        if (b->text() == text) {
            return b;
        }
    }
    return nullptr;
}

}  // namespace dlgfix
