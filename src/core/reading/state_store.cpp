// The store behind AppState: what the panes and dialogs read from and change in the store.

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>
#include <QCoreApplication>
#include <stdexcept>
#include <utility>

#include "keep/keepsync.h"
#include "reading/state.h"
#include "reading/storewrite.h"
#include "store/repo.h"

namespace {

// A bookmark change the disk refuses, said in the reader's words rather than the engine's.
template <class F>
void write_bookmark(bool read_only, F&& change) {
    // The text is only marked for translation here; write_store looks it up in the same "State"
    // context when a write fails and puts the reason in place of %1.
    write_store(read_only, QT_TRANSLATE_NOOP("State", "The bookmark cannot be saved: %1"),
                std::forward<F>(change));
}

}  // namespace

QList<Book> AppState::books(const QString& edition_id) const {
    return repo->books(edition_id);
}

// The highest chapter number, not a count of the chapters present: an edition with chapters 1, 2
// and 5 of a book gives 5, and one without the book gives 0.
int AppState::chapter_count(const QString& edition_id, int conical) const {
    return repo->chapter_count(edition_id, conical);
}

QList<int> AppState::chapters(const QString& edition_id, int conical) const {
    return repo->chapters(edition_id, conical);
}

QList<Verse> AppState::verses(int pane_index) const {
    const PaneState& pane = _panes[pane_index];
    return repo->verses(pane.edition_id, pane.conical, pane.chapter);
}

QSet<int> AppState::bookmarked_verses(int pane_index) const {
    const PaneState& pane = _panes[pane_index];
    return repo->bookmarked_verses(pane.edition_id, pane.conical, pane.chapter);
}

bool AppState::is_bookmarked(int pane_index, int verse) const {
    const PaneState& pane = _panes[pane_index];
    return repo->is_bookmarked(pane.edition_id, pane.conical, pane.chapter, verse);
}

// Sets a state rather than toggling it, so a repeated call changes nothing: adding ignores a
// bookmark already there, and removing an absent one deletes no row.
void AppState::set_bookmarked(int pane_index, int verse, bool bookmarked) {
    const PaneState& pane = _panes[pane_index];
    write_bookmark(_read_only, [&] {
        if (bookmarked) {
            repo->add_bookmark(pane.edition_id, pane.conical, pane.chapter, verse);
        } else {
            repo->remove_bookmark(pane.edition_id, pane.conical, pane.chapter, verse);
        }
    });
    // Reached only after a write that went through: write_store throws for a read-only store and
    // for a failed change.
    _keep_touched();
}

QList<Bookmark> AppState::bookmarks_near_active() const {
    const PaneState& pane = _panes[_active_pane];
    return repo->bookmarks_near(pane.edition_id, pane.conical, pane.chapter);
}

void AppState::remove_bookmark(qint64 bookmark_id) {
    write_bookmark(_read_only, [&] { repo->remove_bookmark_id(bookmark_id); });
    _keep_touched();
}

QList<SearchHit> AppState::search_active(const QString& text) const {
    return searches->search(_panes[_active_pane].edition_id, text);
}

QList<SearchHit> AppState::search_active(const QString& text, SearchOptions options, int offset,
                                         int limit, int* total) const {
    const PaneState& pane = _panes[_active_pane];
    // A book of 0 becomes the active pane's book. The options are a copy, so the caller's own keep
    // their 0.
    if (options.book == 0) {
        options.book = pane.conical;
    }
    return searches->search(pane.edition_id, text, options, offset, limit, total);
}

std::optional<RandomVerse> AppState::random_verse(const QString& edition_id) const {
    return repo->random_verse(edition_id);
}

QString AppState::add_edition_from_file(const QString& path) {
    return add_editions_from_file(path).join(QStringLiteral(", "));
}

QStringList AppState::add_editions_from_file(const QString& path) {
    QStringList names = repo->merge_each_from(path);
    // Runs only once the merge has returned; if that throws, nothing is refreshed.
    refresh_editions(true);
    return names;
}

// The edition's bookmarks and its own book names go with its verses, in one transaction.
void AppState::remove_edition(const QString& edition_id) {
    repo->remove_edition(edition_id);
}

void AppState::close_store() {
    _keep_sync.reset();  // its last write reads the store
    _apparatus_reader.reset();
    // Closed last, because from here on a query through the repo throws std::logic_error.
    repo->close();
}
