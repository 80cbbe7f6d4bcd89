#pragma once
// The reader's state (panes, layout, appearance) kept in the settings file, and the one way
// the widgets reach the store behind it.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "keep/keepitem.h"
#include "reading/history.h"
#include "reading/readingoptions.h"
#include "reading/reference.h"
#include "reading/viewrecord.h"
#include "search/editionsearch.h"
#include "store/apparatus.h"
#include "store/records.h"

class BibleRepo;
class JsonFileWriter;
class KeepSync;

struct PaneState {
    QString edition_id;
    int conical = 1;
    int chapter = 1;
    std::optional<int> pending_verse;
    std::optional<int> pending_last;  // the end of a range that starts at pending_verse
};

inline constexpr const char* NO_EDITIONS_MESSAGE =
    QT_TRANSLATE_NOOP("State", "The Bible database has no editions.");

class AppState;
// A change the widgets ask of the state; the window runs it and then shows the result.
using StateAction = std::function<void(AppState&)>;

// The one model of what the reader sees; every change rewrites the settings file.
class AppState {
public:
    // Throws std::runtime_error(NO_EDITIONS_MESSAGE) when the store has no edition.
    // Reads the settings file; never writes it.
    AppState(std::unique_ptr<BibleRepo> opened, QString path);
    ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // What the state holds, for reading; each change goes through an operation below.
    const QString& settings_path() const { return _settings_path; }
    const QList<Edition>& editions() const { return _editions; }
    bool split() const { return _split; }
    bool sync_locked() const { return _sync_locked; }
    int active_pane() const { return _active_pane; }
    bool dark_mode() const { return _dark_mode; }
    const QString& font_key() const { return _font_key; }
    int font_size() const { return _font_size; }
    // Pane 0 or 1.
    const PaneState& pane(int index) const { return _panes[index]; }
    const SearchOptions& search_options() const { return _search_options; }
    // The verse marked in pane index's text, if any.
    std::optional<int> marked_verse(int index) const { return _marked_verses[index]; }
    // The last verse marked with it when a range was marked; else the marked verse itself.
    std::optional<int> marked_last_verse(int index) const {
        return _marked_last[index] ? _marked_last[index] : _marked_verses[index];
    }

    // Throws std::runtime_error with the system's message when the file cannot be written;
    // the state in memory stays as it is. Once write_in_background() was called, the file is
    // written by a writer thread and a failure is thrown by the save after it.
    void save();
    // Hands the settings writes to a thread of their own (jsonwriter.h), so that the flush
    // to disk of each write never holds up the window.
    void write_in_background();
    // The same with a writer made before the state, which may hold writes of its own still
    // waiting (the applied-bundles record).
    void write_in_background(std::unique_ptr<JsonFileWriter> given);
    // Waits for the writes handed to that thread; throws a failure not yet reported.
    void finish_writes();
    // For a data folder that cannot be written: from now on save() keeps every change in
    // memory without trying the file, and a bookmark change fails saying why.
    void keep_in_memory() { _read_only = true; }
    bool kept_in_memory() const { return _read_only; }
    void refresh_editions(bool save = true);
    QList<int> visible_panes() const;
    void set_active(int index);
    void set_split(bool enabled);
    void set_sync_locked(bool enabled);
    // The look of the text; each ends in one save(), the change kept in memory when that
    // fails.
    void set_dark_mode(bool enabled);
    void set_font_key(const QString& key);
    // Kept for the run only: the settings file does not hold the search options.
    void set_search_options(const SearchOptions& options);

    // Navigation: each ends in exactly one save().
    QList<int> targets() const;
    void set_edition(const QString& edition_id);
    void set_book(int conical);
    void set_chapter(int chapter);
    void step_book(int delta);
    void next_chapter();
    void previous_chapter();
    void go_to_verse(int conical, int chapter, int verse);
    void go_to_bookmark(const QString& edition_id, int conical, int chapter, int verse);
    void go_to_random_verse(const QString& edition_id, int conical, int chapter, int verse);

    // Reading aids (state_reading.cpp), each move ending in one save() like the others.

    // The reading sizes the settings offer, and the size a fresh settings file has.
    static constexpr int MIN_FONT_SIZE = 10;
    static constexpr int MAX_FONT_SIZE = 28;
    static constexpr int DEFAULT_FONT_SIZE = 16;
    // Sets the font size, kept within the offered sizes.
    void set_font_size(int size);
    // The largest size the text is drawn at: a hand-edited size far beyond it would stall the
    // layout for minutes. Only the drawing is bounded; the state and the file keep the size.
    static constexpr int MAX_DRAWN_FONT_SIZE = 200;
    // The size to draw the text at: font_size within 1 and MAX_DRAWN_FONT_SIZE.
    int drawn_font_size() const;
    // Reads a typed reference against the books of every installed edition and checks it
    // against the active pane's edition. Returns the reference, or a short message saying
    // why it leads nowhere.
    std::optional<Reference> resolve_reference(const QString& text, QString* message) const;
    // The same for the passage in every edition: read against the active pane's edition, else
    // against the first other installed edition that has the passage (the other pane's
    // first); the message is the active edition's when none has it.
    std::optional<Reference> resolve_reference_anywhere(const QString& text,
                                                        QString* message) const;
    // Moves the target panes to the book and chapter, and to the verse when there is one.
    void go_to_reference(const Reference& reference);
    // Where pane pane_index stands, with the verse marked there.
    Place place(int pane_index) const;
    // Moves pane pane_index alone to place. With a top of the view the pane returns to it, the
    // place's verse marked again; without one its verse, if any, becomes the target. A place
    // whose edition is no longer installed moves nothing and writes nothing.
    void go_to_place(int pane_index, const Place& place);
    bool has_edition(const QString& edition_id) const;
    // After a move from the places before: a pane with a verse to go to marks that verse, and
    // a pane that went to another chapter without one marks none. Neither this nor the next
    // writes the settings file: marks and targets live for the run.
    void mark_verses(const std::array<Place, 2>& before);
    // The verse pane index was sent to, once: the pane scrolls to it when it next shows its
    // chapter, and later showings keep the reader's place.
    std::optional<int> take_pending_verse(int index);
    // Marks verse alone in pane index's chapter, or no verse: the verse being read aloud.
    void mark_verse(int index, std::optional<int> verse);
    // The top of the view pane index returns to, once, when it next shows its chapter;
    // nothing when it has moved to another chapter since. Set by go_to_place and, at
    // construction, by the record of the last run.
    std::optional<TopOfView> take_pending_top(int index);
    std::optional<TopOfView> pending_top(int index) const;

    // The window's frame and the panes' top verses of the last run, read at construction
    // from the file beside the settings file (viewrecord.h); empty when there is none.
    const ViewRecord& saved_view() const { return _saved_view; }
    // Replaces that file whole, as save() does the settings file, and throws as save() does.
    void save_view(const ViewRecord& record);

    // One passage in every installed edition (state_compare.cpp). The editions come in the
    // edition selector's order, the active pane's and then the other pane's first; the store
    // is read once for all of them.
    struct EditionPassage {
        Edition edition;
        QString label;           // as the edition selector shows it
        QString reference_name;  // the name a copied reference ends with
        QString book_name;       // the edition's own name of the book
        Reference passage;       // without a verse: the whole chapter
        QList<Verse> verses;     // those of the passage the edition has; none: it lacks it
        // "Juan 3:16", "Juan 3:16–18" or "Juan 3".
        QString reference() const;
        // The text, each verse after its number when there are several.
        QString text() const;
        // The text, or words saying the edition lacks the passage.
        QString shown_text() const;
        // The shown text, then the reference with the edition's name.
        QString copy_text() const;
    };
    QList<EditionPassage> passage_in_every_edition(const Reference& passage) const;
    // Moves the active pane alone to the passage in that edition, marking its verses.
    void go_to_passage(const QString& edition_id, const Reference& passage);

    // The name a copied reference ends with: the edition's display name when it has a short
    // one, else its id.
    QString reference_name(const QString& edition_id) const;
    // The store behind the state (state_store.cpp). Failures of the store reach the caller
    // as std::exception carrying the store's own message.

    QList<Book> books(const QString& edition_id) const;
    int chapter_count(const QString& edition_id, int conical) const;
    // The numbers of the chapters the book has, ascending.
    QList<int> chapters(const QString& edition_id, int conical) const;
    // The chapter where pane pane_index stands, and which of its verses are bookmarked.
    QList<Verse> verses(int pane_index) const;
    QSet<int> bookmarked_verses(int pane_index) const;
    bool is_bookmarked(int pane_index, int verse) const;
    // Sets or clears the bookmark of a verse in pane pane_index's chapter.
    void set_bookmarked(int pane_index, int verse, bool bookmarked);
    // Every bookmark, nearest to the active pane's position first.
    QList<Bookmark> bookmarks_near_active() const;
    void remove_bookmark(qint64 bookmark_id);
    // Up to 100 verses of the active pane's edition that contain text.
    QList<SearchHit> search_active(const QString& text) const;
    // The search with options in the active pane's edition: limit hits after the first
    // offset, each with its matched ranges. A book scope means options.book, or the active
    // pane's book when that is 0. total: as EditionSearch's.
    QList<SearchHit> search_active(const QString& text, SearchOptions options, int offset,
                                   int limit, int* total = nullptr) const;
    // The edition searches, for tests and benchmarks of the copies they keep.
    const EditionSearch& edition_search() const { return *searches; }
    std::optional<RandomVerse> random_verse(const QString& edition_id) const;

    // Adding and removing editions. Adding merges the file's editions into the store, then
    // refreshes the edition list (one save); returns the names the store gives the added
    // editions. A download (editiondownload.h) is fetched into a temporary file on the event
    // loop and then added from there.
    QString add_edition_from_file(const QString& path);
    // The same, one name per added edition.
    QStringList add_editions_from_file(const QString& path);
    // Removes the edition from the store only: the caller refreshes the edition list, so
    // that a failed save after a done removal is told apart from a failed removal.
    void remove_edition(const QString& edition_id);

    // The reader's own layer (state_keep.cpp): notes and highlights belong to the verse,
    // whatever the edition; labels go on bookmarks. Nothing of it is read before a chapter
    // or a list asks. Each change is kept in the working database and, with a sync folder,
    // written to this installation's file there soon after.
    QHash<int, QString> chapter_notes(int pane_index) const;   // verse -> note, pane's chapter
    QHash<int, int> chapter_highlights(int pane_index) const;  // verse -> colour 1..5
    QString note(int conical, int chapter, int verse) const;   // empty when none
    // Empty text removes the note, colour 0 the highlight. Throw std::runtime_error in words.
    void set_note(int conical, int chapter, int verse, const QString& text);
    void set_highlight(int conical, int chapter, int verse, int colour);
    QList<VerseNote> notes() const;  // every note, in book order
    QList<Label> labels() const;     // by name
    // Returns the new label's id; throws std::runtime_error with a message in words.
    QString add_label(const QString& name);
    void rename_label(const QString& id, const QString& name);
    void remove_label(const QString& id);
    QStringList bookmark_labels(qint64 bookmark_id) const;  // label ids
    void set_bookmark_label(qint64 bookmark_id, const QString& label_id, bool on);
    // The export file (docs/reader-layer-format.md). Both throw std::runtime_error with a
    // message in words; a refused import changes nothing.
    void export_keep(const QString& path) const;
    KeepImportReport import_keep(const QString& path);
    // Every note as text, with the verse in edition_id: plain text or Markdown.
    QString notes_as_text(const QString& edition_id, bool markdown) const;
    // The sync folder (empty: none), kept in keep.json beside the settings file.
    QString sync_folder() const;
    // Throws std::runtime_error when the choice cannot be kept.
    void set_sync_folder(const QString& folder);
    // Called after a merge from the sync folder changed items, so the window repaints.
    void on_keep_changed(std::function<void()> callback);
    // Called once with a message in words when the sync folder is missing or cannot be
    // written.
    void on_keep_problem(std::function<void(const QString&)> callback);
    // The edition's apparatus (state_apparatus.cpp).
    const ReadingOptions& reading_options() const { return _reading_options; }
    // Takes new options and writes their file beside the settings file, as save() does.
    void set_reading_options(const ReadingOptions& options);
    // The apparatus of the chapter where pane pane_index stands; a target in a book the
    // edition lacks is kept as printed text only.
    ChapterApparatus apparatus(int pane_index) const;
    // The verses first..last of a chapter of an edition, at most MAX_PASSAGE_VERSES.
    static constexpr int MAX_PASSAGE_VERSES = 12;
    QList<Verse> passage(const QString& edition_id, int conical, int chapter, int first,
                         int last) const;

    // Closes the store's connection at the end of the run.
    void close_store();
    // The store itself, for tests and benchmarks that inspect or prepare the database;
    // widgets go through the operations above.
    BibleRepo& store() const { return *repo; }

private:
    // Tests place panes where no operation leads, to check the rules there.
    friend struct AppStateProbe;

    void _clamp_pane(PaneState& pane);
    // A typed reference read against the books of every edition, or the message why not.
    std::optional<ReferenceResult> _parse_reference(const QString& text, QString* message) const;
    // A read reference checked against one edition's books, chapters and verses.
    std::optional<Reference> _resolve_in(const ReferenceResult& result, const QString& edition_id,
                                         QString* message) const;
    // Holds the record of the last run, and sends each pane still on the chapter it names
    // back to its top verse.
    void _return_to_saved_tops(ViewRecord record);
    // After each change of the reader's own layer: the sync file follows.
    void _keep_touched();
    // Starts the sync folder's work when keep.json names a folder.
    void _start_sync();
    void _start_sync(const QString& folder, const QString& installation_id);

    QString _settings_path;
    QList<Edition> _editions;
    bool _split = false;
    bool _sync_locked = false;
    int _active_pane = 0;
    bool _dark_mode = true;
    bool _read_only = false;
    QString _font_key = QStringLiteral("literata");
    int _font_size = DEFAULT_FONT_SIZE;
    std::array<PaneState, 2> _panes;
    SearchOptions _search_options;
    // Per pane, the verse a jump led to, marked in the text until the pane moves on.
    std::array<std::optional<int>, 2> _marked_verses;
    std::array<std::optional<int>, 2> _marked_last;
    // Per pane, the place to return to with its top verse, until the pane shows it.
    std::array<std::optional<Place>, 2> _pending_tops;
    ViewRecord _saved_view;
    std::unique_ptr<BibleRepo> repo;
    // Over repo's connection, so declared after it; its folded copies follow the store's
    // imports and removals by themselves.
    std::unique_ptr<EditionSearch> searches;
    std::unique_ptr<JsonFileWriter> writer;
    ReadingOptions _reading_options;
    // Over repo's connection, so declared after it; made at its first use.
    mutable std::unique_ptr<ApparatusReader> _apparatus_reader;
    // The book names typed references are read against, made at the first use and again
    // after the edition list changes.
    mutable std::optional<QList<NamedBook>> _named_books;
    // The sync folder, read from its file at the first use.
    mutable std::optional<QString> _sync_folder;
    std::function<void()> _keep_changed;
    std::function<void(const QString&)> _keep_problem;
    std::unique_ptr<KeepSync> _keep_sync;
};

// The edition texts of the selectors and dialogs.
// Names from an edition are cut to this many characters in lists, the cut marked by "…".
inline constexpr int MAX_LISTED_NAME = 80;
QString elided_name(const QString& text);
QString edition_label(const Edition& edition);            // "EN - DOVI_Re"
QString edition_signature_label(const Edition& edition);  // "DOVI_Re - World English Bible"
// Display names up to this many characters end a copied reference; longer ones give the id.
inline constexpr int MAX_REFERENCE_NAME = 40;
QString reference_edition_name(const Edition& edition);  // "World English Bible"
