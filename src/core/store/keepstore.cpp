// The reader's own layer in the working database: its tables and the local changes to them.
#include "store/keepstore.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QUuid>

#include <algorithm>
#include <stdexcept>

#include "store/sqltext.h"

using sqltext::text_of;
using sqltext::utf8;

namespace keepstore {

namespace {

// One row per verse (or bookmark, or link) ever: removing leaves the row as a tombstone,
// and a later change revives the same row with the same id.
constexpr const char* TABLES =
    "CREATE TABLE IF NOT EXISTS main.keep_notes ("
    " uid TEXT NOT NULL UNIQUE, conical INTEGER NOT NULL, chapter INTEGER NOT NULL,"
    " verse INTEGER NOT NULL, body TEXT NOT NULL, changed_at INTEGER NOT NULL,"
    " removed INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (conical, chapter, verse));"
    "CREATE TABLE IF NOT EXISTS main.keep_highlights ("
    " uid TEXT NOT NULL UNIQUE, conical INTEGER NOT NULL, chapter INTEGER NOT NULL,"
    " verse INTEGER NOT NULL, colour INTEGER NOT NULL, changed_at INTEGER NOT NULL,"
    " removed INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (conical, chapter, verse));"
    "CREATE TABLE IF NOT EXISTS main.keep_labels ("
    " uid TEXT NOT NULL PRIMARY KEY, name TEXT NOT NULL, changed_at INTEGER NOT NULL,"
    " removed INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS main.keep_bookmarks ("
    " uid TEXT NOT NULL UNIQUE, edition_id TEXT NOT NULL, conical INTEGER NOT NULL,"
    " chapter INTEGER NOT NULL, verse INTEGER NOT NULL, changed_at INTEGER NOT NULL,"
    " removed INTEGER NOT NULL DEFAULT 0,"
    " PRIMARY KEY (edition_id, conical, chapter, verse));"
    "CREATE TABLE IF NOT EXISTS main.keep_bookmark_labels ("
    " uid TEXT NOT NULL UNIQUE, edition_id TEXT NOT NULL, conical INTEGER NOT NULL,"
    " chapter INTEGER NOT NULL, verse INTEGER NOT NULL, label_uid TEXT NOT NULL,"
    " changed_at INTEGER NOT NULL, removed INTEGER NOT NULL DEFAULT 0,"
    " PRIMARY KEY (edition_id, conical, chapter, verse, label_uid));"
    // What each note last had in common with each other side: the base of a merge of
    // texts. Only in this database; the export file does not carry it.
    "CREATE TABLE IF NOT EXISTS main.keep_note_bases ("
    " origin TEXT NOT NULL, conical INTEGER NOT NULL, chapter INTEGER NOT NULL,"
    " verse INTEGER NOT NULL, base TEXT NOT NULL,"
    " PRIMARY KEY (origin, conical, chapter, verse)) WITHOUT ROWID;";

// Callers mark each message with QT_TRANSLATE_NOOP under the same "Keep" context, which leaves the
// literal as it is. The translation is looked up here, at the throw, so it follows the language in
// use at that moment.
[[noreturn]] void refuse(const char* message) {
    throw std::runtime_error(QCoreApplication::translate("Keep", message).toStdString());
}

// Returns the trimmed name, and that is what the callers must store. The table has no unique
// constraint on name, so this check is the only bar to a double. It has to run in the same
// transaction as the write that follows it.
QString checked_label_name(SQLite::Database& db, const QString& name, const QString& own_id) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        refuse(QT_TRANSLATE_NOOP("Keep", "A label needs a name."));
    }
    // Measured after trimming and in UTF-16 units: 200 pass, 201 are refused, and a character
    // outside the basic plane counts as two.
    if (trimmed.size() > MAX_LABEL_CHARS) {
        refuse(QT_TRANSLATE_NOOP("Keep", "The label name is too long."));
    }
    // Leaving out own_id lets a label be renamed to the name it already has; for a new label the
    // fresh id matches no row. Removed labels do not block a name. The comparison is
    // case-sensitive, so "Home" and "home" can both exist.
    SQLite::Statement taken(db,
                            "SELECT EXISTS (SELECT 1 FROM keep_labels WHERE removed = 0"
                            " AND name = ? AND uid <> ?)");
    taken.bind(1, utf8(trimmed));
    taken.bind(2, utf8(own_id));
    taken.executeStep();
    if (taken.getColumn(0).getInt() != 0) {
        refuse(QT_TRANSLATE_NOOP("Keep", "There is already a label with that name."));
    }
    return trimmed;
}

// stamp_after in SQL, for a row's changed_at and the time now given as now.
std::string stamp_sql(const char* now) {
    // The argument is spliced in as SQL text, so it must be an expression such as ?2 or
    // excluded.changed_at, never a value. With now as 1000000, a row at 1000400 gets 1000401,
    // while a row at 999000 or at 2000000 gets 1000000. The bound at LATEST_MS - 1 keeps the added
    // millisecond inside the range.
    return std::string("(CASE WHEN changed_at >= ") + now + " AND changed_at < " + now + " + " +
           std::to_string(FUTURE_SKEW_MS) + " AND changed_at < " + std::to_string(LATEST_MS - 1) +
           " THEN changed_at + 1 ELSE " + now + " END)";
}

// The time of the verse's row in table, or -1 when it has none.
qint64 row_time(SQLite::Database& db, const char* table, int conical, int chapter, int verse) {
    // Tombstones are read too, so that a revived row is stamped after its own removal. The table
    // name is joined into the text because SQLite cannot bind names; callers pass literals.
    SQLite::Statement query(db, std::string("SELECT changed_at FROM ") + table +
                                    " WHERE conical = ? AND chapter = ? AND verse = ?");
    query.bind(1, conical);
    query.bind(2, chapter);
    query.bind(3, verse);
    return query.executeStep() ? query.getColumn(0).getInt64() : -1;
}

// Sets the verse's row in table (column value, or a tombstone when remove), in one
// transaction; a removal of nothing writes nothing.
template <class Bind>
void set_verse_row(SQLite::Database& db, const char* table, const char* column, int conical,
                   int chapter, int verse, bool remove, Bind bind_value) {
    // Opened before the old time is read, so that the time and the row built on it belong
    // together. Leaving without commit, by return or by exception, rolls back.
    SQLite::Transaction tx(db);
    const qint64 previous = row_time(db, table, conical, chapter, verse);
    if (previous < 0 && remove) {
        return;
    }
    // The uid is absent from the update list, so the fresh one bound below counts only when the
    // row is new; an existing row keeps its id. The last WHERE skips a tombstone written over a
    // tombstone: removing twice keeps the first removal's time, from which prune_removals counts.
    const std::string sql = std::string("INSERT INTO ") + table +
                            " (uid, conical, chapter, verse, " + column +
                            ", changed_at, removed) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"
                            " ON CONFLICT (conical, chapter, verse) DO UPDATE SET " +
                            column + " = excluded." + column +
                            ", changed_at = excluded.changed_at, removed = excluded.removed"
                            " WHERE removed = 0 OR excluded.removed = 0";
    SQLite::Statement upsert(db, sql);
    upsert.bind(1, utf8(new_id()));
    upsert.bind(2, conical);
    upsert.bind(3, chapter);
    upsert.bind(4, verse);
    // The callback binds the one value whose type differs between tables. For a removal it binds
    // an empty text or colour 0, so the tombstone no longer holds what was removed.
    bind_value(upsert, 5);
    // For a new row previous is -1, which lies before the clock, so stamp_after gives the present
    // time.
    upsert.bind(6, static_cast<int64_t>(stamp_after(previous)));
    upsert.bind(7, remove ? 1 : 0);
    upsert.exec();
    tx.commit();
}

// The key of a bookmark row; false when there is none.
bool bookmark_key(SQLite::Database& db, qint64 bookmark_id, std::string* edition, int* conical,
                  int* chapter, int* verse) {
    // Bookmark ids are row numbers of this database, while the side tables go by edition and
    // place, so an id has to be turned into that key first. The outputs are left untouched when
    // the result is false.
    SQLite::Statement query(
        db, "SELECT edition_id, conical, chapter, verse FROM bookmarks WHERE id = ?");
    query.bind(1, static_cast<int64_t>(bookmark_id));
    if (!query.executeStep()) {
        return false;
    }
    *edition = query.getColumn(0).getString();
    *conical = query.getColumn(1).getInt();
    *chapter = query.getColumn(2).getInt();
    *verse = query.getColumn(3).getInt();
    return true;
}

}  // namespace

// TABLES holds several statements, and the transaction creates all of them or none. It is harmless
// to repeat, but IF NOT EXISTS passes over a table that is there already, so a column added to
// TABLES would not reach an existing database.
void ensure_tables(SQLite::Database& db) {
    SQLite::Transaction tx(db);
    db.exec(TABLES);
    tx.commit();
}

// Gives 36 lower-case characters grouped 8-4-4-4-12, the same form that record_old_bookmarks
// builds in SQL.
QString new_id() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

qint64 now_ms() {
    return QDateTime::currentMSecsSinceEpoch();
}

// A clock set to 1970 yields the first moment of 2000, and one set past 2100 the last millisecond
// before it. The upper bound is LATEST_MS - 1 because the range excludes LATEST_MS itself.
qint64 stamp_now() {
    return std::clamp(now_ms(), EARLIEST_MS, LATEST_MS - 1);
}

// If previous is 400 ms ahead of the clock, the result is 401 ms ahead, so the new change still
// sorts later. If previous is an hour ahead, it is outside the skew and the plain present time is
// returned. Close to LATEST_MS the result stops growing instead of leaving the range.
qint64 stamp_after(qint64 previous) {
    const qint64 now = stamp_now();
    if (previous >= now && previous <= now + FUTURE_SKEW_MS) {
        return std::min(previous + 1, LATEST_MS - 1);
    }
    return now;
}

// A time one hour ahead comes back as five minutes ahead; past times are returned unchanged. The
// limit matches the window in stamp_after, which can therefore still count past a held time.
qint64 held_time(qint64 time) {
    return std::min(time, stamp_now() + FUTURE_SKEW_MS);
}

// Verse 16 of chapter 3 in book 1 gives "1:3:16". The colons keep chapter 1 verse 23 apart from
// chapter 12 verse 3. Look-ups in the result of note_bases must build their keys here.
QString note_place_key(int conical, int chapter, int verse) {
    return QStringLiteral("%1:%2:%3").arg(conical).arg(chapter).arg(verse);
}

// Test the result with contains: value() gives an empty text both for a base that says "no note"
// and for a verse without a base, and a merge has to tell these apart.
QHash<QString, QString> note_bases(SQLite::Database& db, const QString& origin) {
    SQLite::Statement query(db,
                            "SELECT conical, chapter, verse, base FROM keep_note_bases"
                            " WHERE origin = ?");
    query.bind(1, utf8(origin));
    QHash<QString, QString> result;
    while (query.executeStep()) {
        result.insert(note_place_key(query.getColumn(0).getInt(), query.getColumn(1).getInt(),
                                     query.getColumn(2).getInt()),
                      text_of(query.getColumn(3)));
    }
    return result;
}

// The key is origin and place, so a verse has one base for each origin and a later call replaces
// it. No transaction is opened here, so it can be called inside one.
void set_note_base(SQLite::Database& db, const QString& origin, int conical, int chapter, int verse,
                   const QString& base) {
    SQLite::Statement upsert(db,
                             "INSERT OR REPLACE INTO keep_note_bases"
                             " (origin, conical, chapter, verse, base) VALUES (?, ?, ?, ?, ?)");
    upsert.bind(1, utf8(origin));
    upsert.bind(2, conical);
    upsert.bind(3, chapter);
    upsert.bind(4, verse);
    upsert.bind(5, utf8(base));
    upsert.exec();
}

// Opens its own transaction, and SQLite does not nest BEGIN, so the caller must not be in one. A
// tombstone is copied as an empty base, which makes the removal itself common ground. Bases of
// verses that have no row in keep_notes stay as they were.
void note_bases_from_now(SQLite::Database& db, const QString& origin) {
    SQLite::Transaction tx(db);
    SQLite::Statement copy(db,
                           "INSERT OR REPLACE INTO keep_note_bases"
                           " (origin, conical, chapter, verse, base)"
                           " SELECT ?, conical, chapter, verse,"
                           " CASE WHEN removed = 0 THEN body ELSE '' END FROM keep_notes");
    copy.bind(1, utf8(origin));
    copy.exec();
    tx.commit();
}

// A verse without a live note is simply missing from the hash. The condition uses the first two
// columns of the primary key, so the other chapters are not read.
QHash<int, QString> chapter_notes(SQLite::Database& db, int conical, int chapter) {
    SQLite::Statement query(db,
                            "SELECT verse, body FROM keep_notes"
                            " WHERE conical = ? AND chapter = ? AND removed = 0");
    query.bind(1, conical);
    query.bind(2, chapter);
    QHash<int, QString> result;
    while (query.executeStep()) {
        result.insert(query.getColumn(0).getInt(), text_of(query.getColumn(1)));
    }
    return result;
}

QHash<int, int> chapter_highlights(SQLite::Database& db, int conical, int chapter) {
    SQLite::Statement query(db,
                            "SELECT verse, colour FROM keep_highlights"
                            " WHERE conical = ? AND chapter = ? AND removed = 0");
    query.bind(1, conical);
    query.bind(2, chapter);
    QHash<int, int> result;
    while (query.executeStep()) {
        result.insert(query.getColumn(0).getInt(), query.getColumn(1).getInt());
    }
    return result;
}

// An empty result means there is no note. set_note turns empty text into a tombstone, so it never
// leaves a live note with an empty body.
QString note(SQLite::Database& db, int conical, int chapter, int verse) {
    SQLite::Statement query(db,
                            "SELECT body FROM keep_notes WHERE conical = ? AND chapter = ?"
                            " AND verse = ? AND removed = 0");
    query.bind(1, conical);
    query.bind(2, chapter);
    query.bind(3, verse);
    return query.executeStep() ? text_of(query.getColumn(0)) : QString();
}

void set_note(SQLite::Database& db, int conical, int chapter, int verse, const QString& text) {
    // size() counts UTF-16 units, so an emoji usually takes two or more of the limit. Exactly
    // MAX_NOTE_CHARS is still accepted.
    if (text.size() > MAX_NOTE_CHARS) {
        // The limit named: the reader has to know how much to cut.
        throw std::runtime_error(
            QCoreApplication::translate("Keep", "The note is too long: at most %1 characters.")
                .arg(MAX_NOTE_CHARS)
                .toStdString());
    }
    // Not trimmed: a text of spaces alone is kept as a note.
    const bool remove = text.isEmpty();
    set_verse_row(db, "keep_notes", "body", conical, chapter, verse, remove,
                  [&](SQLite::Statement& s, int at) { s.bind(at, utf8(text)); });
}

void set_highlight(SQLite::Database& db, int conical, int chapter, int verse, int colour) {
    // Valid values are 0 for removal and 1 to 5 for a colour. The message is not translated,
    // unlike those sent through refuse, because it is meant for the calling code and not for the
    // reader.
    if (colour < 0 || colour > HIGHLIGHT_COLOURS) {
        throw std::invalid_argument("highlight colour out of range");
    }
    set_verse_row(db, "keep_highlights", "colour", conical, chapter, verse, colour == 0,
                  [&](SQLite::Statement& s, int at) { s.bind(at, colour); });
}

// Tombstones are left out, and the order is that of the places: book, chapter, verse. The columns
// are selected in the order of VerseNote's fields, which the brace initialisation depends on.
QList<VerseNote> notes(SQLite::Database& db) {
    SQLite::Statement query(db,
                            "SELECT uid, conical, chapter, verse, body, changed_at FROM keep_notes"
                            " WHERE removed = 0 ORDER BY conical, chapter, verse");
    QList<VerseNote> result;
    while (query.executeStep()) {
        result.append(VerseNote{text_of(query.getColumn(0)), query.getColumn(1).getInt(),
                                query.getColumn(2).getInt(), query.getColumn(3).getInt(),
                                text_of(query.getColumn(4)), query.getColumn(5).getInt64()});
    }
    return result;
}

// NOCASE puts "home" beside "Home", though it folds ASCII letters only. The plain name and then
// the uid settle ties, so the order is the same on each call. bookmark_labels sorts the same way.
QList<Label> labels(SQLite::Database& db) {
    SQLite::Statement query(db,
                            "SELECT uid, name FROM keep_labels WHERE removed = 0"
                            " ORDER BY name COLLATE NOCASE, name, uid");
    QList<Label> result;
    while (query.executeStep()) {
        result.append(Label{text_of(query.getColumn(0)), text_of(query.getColumn(1))});
    }
    return result;
}

// The id is made before the check, which needs one to leave out. A refused name throws and rolls
// back. A removed label of the same name is not revived: the new label has its own id and starts
// without bookmarks.
QString add_label(SQLite::Database& db, const QString& name) {
    SQLite::Transaction tx(db);
    const QString id = new_id();
    const QString checked = checked_label_name(db, name, id);
    SQLite::Statement insert(db,
                             "INSERT INTO keep_labels (uid, name, changed_at, removed)"
                             " VALUES (?, ?, ?, 0)");
    insert.bind(1, utf8(id));
    insert.bind(2, utf8(checked));
    insert.bind(3, static_cast<int64_t>(stamp_now()));
    insert.exec();
    tx.commit();
    return id;
}

// The name is checked first, so a bad one throws even when the id is unknown. With a good name, an
// unknown or removed id changes nothing and raises no error.
void rename_label(SQLite::Database& db, const QString& id, const QString& name) {
    SQLite::Transaction tx(db);
    const QString checked = checked_label_name(db, name, id);
    // The condition name <> ?1 keeps the old time when the name does not change, so an empty
    // rename cannot win over a real one made elsewhere. SQLite evaluates the stamp on the row's
    // values from before the update.
    SQLite::Statement update(
        db, (std::string("UPDATE keep_labels SET name = ?1, changed_at = ") + stamp_sql("?2") +
             " WHERE uid = ?3 AND removed = 0 AND name <> ?1"));
    update.bind(1, utf8(checked));
    update.bind(2, static_cast<int64_t>(stamp_now()));
    update.bind(3, utf8(id));
    update.exec();
    tx.commit();
}

// Bookmarks that carried the label stay; only their links to it become tombstones, in the same
// transaction as the label. The name is blanked because the tombstone needs only the id and the
// time.
void remove_label(SQLite::Database& db, const QString& id) {
    SQLite::Transaction tx(db);
    // One reading of the clock serves both statements. A row's time can still differ from it,
    // since stamp_sql moves each row past its own previous time.
    const int64_t now = stamp_now();
    for (const std::string& sql :
         {"UPDATE keep_labels SET removed = 1, name = '', changed_at = " + stamp_sql("?1") +
              " WHERE uid = ?2 AND removed = 0",
          "UPDATE keep_bookmark_labels SET removed = 1, changed_at = " + stamp_sql("?1") +
              " WHERE label_uid = ?2 AND removed = 0"}) {
        SQLite::Statement update(db, sql);
        update.bind(1, now);
        update.bind(2, utf8(id));
        update.exec();
    }
    tx.commit();
}

// Links are matched by edition and place, not by the bookmark's id, which the link table does not
// hold. The join with live labels hides a link whose label is gone. An unknown id gives an empty
// list.
QStringList bookmark_labels(SQLite::Database& db, qint64 bookmark_id) {
    SQLite::Statement query(
        db,
        "SELECT bl.label_uid FROM bookmarks AS b"
        " JOIN keep_bookmark_labels AS bl ON bl.edition_id = b.edition_id"
        " AND bl.conical = b.conical AND bl.chapter = b.chapter AND bl.verse = b.verse"
        " JOIN keep_labels AS l ON l.uid = bl.label_uid AND l.removed = 0"
        " WHERE b.id = ? AND bl.removed = 0 ORDER BY l.name COLLATE NOCASE, l.name, l.uid");
    query.bind(1, static_cast<int64_t>(bookmark_id));
    QStringList result;
    while (query.executeStep()) {
        result.append(text_of(query.getColumn(0)));
    }
    return result;
}

void set_bookmark_label(SQLite::Database& db, qint64 bookmark_id, const QString& label_id,
                        bool on) {
    SQLite::Transaction tx(db);
    std::string edition;
    int conical = 0, chapter = 0, verse = 0;
    if (!bookmark_key(db, bookmark_id, &edition, &conical, &chapter, &verse)) {
        return;  // the bookmark went meanwhile: nothing to label
    }
    SQLite::Statement label(db, "SELECT 1 FROM keep_labels WHERE uid = ? AND removed = 0");
    label.bind(1, utf8(label_id));
    // A label must be live to be put on, but a link can be taken off whatever the state of its
    // label. Returning here rolls back a transaction that has written nothing.
    if (on && !label.executeStep()) {
        return;
    }
    // The final WHERE lets the update through only when the state changes, so putting on a label
    // that is already on keeps the link's uid and time. In the update, a bare changed_at is the
    // stored row's and excluded.changed_at the newly bound one.
    SQLite::Statement upsert(
        db,
        "INSERT INTO keep_bookmark_labels"
        " (uid, edition_id, conical, chapter, verse, label_uid, changed_at, removed)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"
        " ON CONFLICT (edition_id, conical, chapter, verse, label_uid) DO UPDATE SET"
        " changed_at = " +
            stamp_sql("excluded.changed_at") +
            ", removed = excluded.removed WHERE removed <> excluded.removed");
    upsert.bind(1, utf8(new_id()));
    upsert.bind(2, edition);
    upsert.bind(3, conical);
    upsert.bind(4, chapter);
    upsert.bind(5, verse);
    upsert.bind(6, utf8(label_id));
    upsert.bind(7, static_cast<int64_t>(stamp_now()));
    upsert.bind(8, on ? 0 : 1);
    if (on) {
        upsert.exec();
    } else {
        // Taking off a label that was never on leaves nothing behind.
        SQLite::Statement present(
            db,
            "SELECT 1 FROM keep_bookmark_labels WHERE edition_id = ?"
            " AND conical = ? AND chapter = ? AND verse = ? AND label_uid = ?");
        present.bind(1, edition);
        present.bind(2, conical);
        present.bind(3, chapter);
        present.bind(4, verse);
        present.bind(5, utf8(label_id));
        // The row found may already be a tombstone; the upsert's own WHERE then leaves it as it
        // is.
        if (present.executeStep()) {
            upsert.exec();
        }
    }
    tx.commit();
}

// The existing row, live or removed, keeps its uid and gets a new time. Links that
// bookmark_removed turned into tombstones are not revived, so a bookmark set again comes back
// without its former labels.
void bookmark_added(SQLite::Database& db, const QString& edition_id, int conical, int chapter,
                    int verse) {
    SQLite::Statement upsert(
        db,
        "INSERT INTO keep_bookmarks (uid, edition_id, conical, chapter, verse, changed_at,"
        " removed) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0)"
        " ON CONFLICT (edition_id, conical, chapter, verse) DO UPDATE SET"
        " changed_at = " +
            stamp_sql("excluded.changed_at") + ", removed = 0");
    upsert.bind(1, utf8(new_id()));
    upsert.bind(2, utf8(edition_id));
    upsert.bind(3, conical);
    upsert.bind(4, chapter);
    upsert.bind(5, verse);
    upsert.bind(6, static_cast<int64_t>(stamp_now()));
    upsert.exec();
}

void bookmark_removed(SQLite::Database& db, const QString& edition_id, int conical, int chapter,
                      int verse) {
    const int64_t now = stamp_now();
    // An upsert and not an update, so that a bookmark without a side record still leaves a
    // tombstone. There is no condition on removed: calling this for a tombstone moves its time, so
    // callers call it only when a bookmark was really deleted.
    SQLite::Statement upsert(
        db,
        "INSERT INTO keep_bookmarks (uid, edition_id, conical, chapter, verse, changed_at,"
        " removed) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1)"
        " ON CONFLICT (edition_id, conical, chapter, verse) DO UPDATE SET"
        " changed_at = " +
            stamp_sql("excluded.changed_at") + ", removed = 1");
    upsert.bind(1, utf8(new_id()));
    upsert.bind(2, utf8(edition_id));
    upsert.bind(3, conical);
    upsert.bind(4, chapter);
    upsert.bind(5, verse);
    upsert.bind(6, now);
    upsert.exec();
    // No foreign key ties links to bookmarks, so the links of this place have to be marked here.
    // Those already removed keep their earlier time.
    SQLite::Statement links(
        db, "UPDATE keep_bookmark_labels SET removed = 1, changed_at = " + stamp_sql("?1") +
                " WHERE edition_id = ?2 AND conical = ?3 AND chapter = ?4"
                " AND verse = ?5 AND removed = 0");
    links.bind(1, now);
    links.bind(2, utf8(edition_id));
    links.bind(3, conical);
    links.bind(4, chapter);
    links.bind(5, verse);
    links.exec();
}

// The age counts from changed_at, which for a tombstone is the time of removal: one of 181 days
// goes, one of 179 days stays. Live rows are kept however old. keep_note_bases has no tombstones
// and is not touched.
void prune_removals(SQLite::Database& db) {
    const qint64 before = stamp_now() - REMOVAL_KEPT_MS;
    for (const char* table : {"keep_labels", "keep_bookmarks", "keep_bookmark_labels", "keep_notes",
                              "keep_highlights"}) {
        SQLite::Statement prune(
            db, std::string("DELETE FROM ") + table + " WHERE removed = 1 AND changed_at < ?");
        prune.bind(1, static_cast<int64_t>(before));
        prune.exec();
    }
}

// Repeating it adds nothing, since NOT EXISTS passes over a bookmark with any side record, a
// tombstone included. created_at is in seconds and the layer uses milliseconds: 1700000000 becomes
// 1700000000000. The id is put together as a version 4 UUID, with a fixed 4 opening the third
// group and one of 8, 9, a or b the fourth; substr drops one of four hex digits to make room.
void record_old_bookmarks(SQLite::Database& db) {
    // Random ids from the engine: one statement for every bookmark, however many.
    db.exec(
        "INSERT INTO keep_bookmarks (uid, edition_id, conical, chapter, verse, changed_at,"
        " removed) SELECT lower(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' ||"
        " substr(hex(randomblob(2)), 2) || '-' || substr('89ab', 1 + (abs(random()) % 4), 1) ||"
        " substr(hex(randomblob(2)), 2) || '-' || hex(randomblob(6))),"
        " b.edition_id, b.conical, b.chapter, b.verse, b.created_at * 1000, 0"
        " FROM bookmarks AS b WHERE NOT EXISTS (SELECT 1 FROM keep_bookmarks AS k"
        " WHERE k.edition_id = b.edition_id AND k.conical = b.conical"
        " AND k.chapter = b.chapter AND k.verse = b.verse)");
}

}  // namespace keepstore
