// Merging items into the working database: per item the newer change wins, all in one
// transaction.
#include <SQLiteCpp/SQLiteCpp.h>
#include <QHash>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "keep/keepfile.h"
#include "keep/notemerge.h"
#include "store/keepstore.h"
#include "store/repo.h"
#include "store/sqltext.h"

using sqltext::text_of;
using sqltext::utf8;

namespace {

// Where each kind lives: its table, what makes two items the same thing besides the id (the
// verse, and for some kinds the edition and the label too), and the one column of its
// content, if any.
struct KindTable {
    KeepKind kind;
    const char* table;
    bool by_verse;
    bool by_edition;
    bool by_label;
    const char* content;  // nullptr: the item is its key alone
};

const std::array<KindTable, 5>& kind_tables() {
    // Labels first: the links name them.
    static const std::array<KindTable, 5> tables = {{
        {KeepKind::Label, "keep_labels", false, false, false, "name"},
        {KeepKind::Bookmark, "keep_bookmarks", true, true, false, nullptr},
        {KeepKind::BookmarkLabel, "keep_bookmark_labels", true, true, true, nullptr},
        {KeepKind::Note, "keep_notes", true, false, false, "body"},
        {KeepKind::Highlight, "keep_highlights", true, false, false, "colour"},
    }};
    return tables;
}

// The key of an item of one kind: the fields its kind has no use for stay empty.
struct Place {
    QString edition_id;
    int conical = 0;
    int chapter = 0;
    int verse = 0;
    QString label_id;

    bool operator==(const Place&) const = default;
};

size_t qHash(const Place& place, size_t seed = 0) {
    return qHashMulti(seed, place.edition_id, place.conical, place.chapter, place.verse,
                      place.label_id);
}

// A kind's rows, read once for the whole merge and kept up to date with what the merge
// writes: most items of a file are already here, and comparing them in memory costs far less
// than a query each.
class KindMerge {
public:
    struct Local {
        QString uid;
        qint64 changed_at = 0;
        bool removed = false;
        QString content;  // as the table holds it: a removed highlight's colour reads "0"
        Place place;
    };

    KindMerge(SQLite::Database& db, const KindTable& table) : _t(table) {
        std::string key_columns;
        for (const char* column : key_columns_of(table)) {
            key_columns += std::string(", ") + column;
        }
        const std::string content = _t.content ? _t.content : "''";
        SQLite::Statement rows(
            db, "SELECT uid, changed_at, removed, " + content + key_columns + " FROM " + _t.table);
        while (rows.executeStep()) {
            Local local{text_of(rows.getColumn(0)), rows.getColumn(1).getInt64(),
                        rows.getColumn(2).getInt() != 0, text_of(rows.getColumn(3)), Place()};
            int at = 4;
            if (_t.by_edition) {
                local.place.edition_id = text_of(rows.getColumn(at++));
            }
            if (_t.by_verse) {
                local.place.conical = rows.getColumn(at++).getInt();
                local.place.chapter = rows.getColumn(at++).getInt();
                local.place.verse = rows.getColumn(at++).getInt();
            }
            if (_t.by_label) {
                local.place.label_id = text_of(rows.getColumn(at++));
            }
            keep(std::move(local));
        }

        std::string columns = "uid, changed_at, removed" + key_columns;
        std::string marks = "?, ?, ?";
        for (std::size_t i = 0; i < key_columns_of(table).size(); ++i) {
            marks += ", ?";
        }
        if (_t.content) {
            columns += std::string(", ") + _t.content;
            marks += ", ?";
        }
        _insert =
            std::make_unique<SQLite::Statement>(db, std::string("INSERT INTO ") + _t.table + " (" +
                                                        columns + ") VALUES (" + marks + ")");
        _update = std::make_unique<SQLite::Statement>(
            db, std::string("UPDATE ") + _t.table + " SET changed_at = ?, removed = ?" +
                    (_t.content ? std::string(", ") + _t.content + " = ?" : std::string()) +
                    " WHERE uid = ?");
    }

    KeepKind kind() const { return _t.kind; }

    // Live rows sharing a content (labels: a name) with another: each with the row that
    // stays, the one of the smallest id, so that every installation keeps the same one.
    std::vector<std::pair<Local*, QString>> same_content() {
        QHash<QString, QString> smallest;
        for (const Local& row : _rows) {
            if (!row.removed) {
                auto at = smallest.find(row.content);
                if (at == smallest.end()) {
                    smallest.insert(row.content, row.uid);
                } else if (row.uid < *at) {
                    *at = row.uid;
                }
            }
        }
        std::vector<std::pair<Local*, QString>> result;
        for (Local& row : _rows) {
            if (!row.removed && smallest.value(row.content) != row.uid) {
                result.emplace_back(&row, smallest.value(row.content));
            }
        }
        return result;
    }
    bool has_uid(const QString& uid) const { return _by_uid.contains(uid); }

    // The local row of the item: by its id, else by its key (the same thing made apart).
    Local* find(const KeepItem& item) {
        if (const auto by_uid = _by_uid.constFind(item.id); by_uid != _by_uid.cend()) {
            return &_rows[*by_uid];
        }
        if (_t.by_verse) {
            index_places();
            if (const auto by_place = _by_place->constFind(place_of(item));
                by_place != _by_place->cend()) {
                return &_rows[*by_place];
            }
        }
        return nullptr;
    }

    // False for an item whose id is here at another place, which no installation of ours
    // writes.
    bool key_matches(const Local& local, const KeepItem& item) const {
        return local.place == place_of(item);
    }

    void insert(const KeepItem& item) {
        SQLite::Statement& s = *_insert;
        s.bind(1, utf8(item.id));
        s.bind(2, static_cast<int64_t>(item.changed_at));
        s.bind(3, item.removed ? 1 : 0);
        int at = 4;
        if (_t.by_edition) {
            s.bind(at++, utf8(item.edition_id));
        }
        if (_t.by_verse) {
            s.bind(at++, item.conical);
            s.bind(at++, item.chapter);
            s.bind(at++, item.verse);
        }
        if (_t.by_label) {
            s.bind(at++, utf8(item.label_id));
        }
        if (_t.content) {
            bind_content(s, at, item);
        }
        s.exec();
        s.reset();
        keep(Local{item.id, item.changed_at, item.removed, stored_content(item), place_of(item)});
    }

    void update(Local& local, const KeepItem& item) {
        SQLite::Statement& s = *_update;
        s.bind(1, static_cast<int64_t>(item.changed_at));
        s.bind(2, item.removed ? 1 : 0);
        int at = 3;
        if (_t.content) {
            bind_content(s, at++, item);
        }
        s.bind(at, utf8(local.uid));
        s.exec();
        s.reset();
        local.changed_at = item.changed_at;
        local.removed = item.removed;
        local.content = stored_content(item);
    }

    // The item's content for comparing with a local row's.
    QString content_of(const KeepItem& item) const {
        if (item.removed || !_t.content) {
            return QString();
        }
        return item.kind == KeepKind::Highlight ? QString::number(item.colour) : item.text;
    }

private:
    static std::vector<const char*> key_columns_of(const KindTable& table) {
        std::vector<const char*> columns;
        if (table.by_edition) {
            columns.push_back("edition_id");
        }
        if (table.by_verse) {
            columns.insert(columns.end(), {"conical", "chapter", "verse"});
        }
        if (table.by_label) {
            columns.push_back("label_uid");
        }
        return columns;
    }

    Place place_of(const KeepItem& item) const {
        Place place;
        if (_t.by_edition) {
            place.edition_id = item.edition_id;
        }
        if (_t.by_verse) {
            place.conical = item.conical;
            place.chapter = item.chapter;
            place.verse = item.verse;
        }
        if (_t.by_label) {
            place.label_id = item.label_id;
        }
        return place;
    }

    void bind_content(SQLite::Statement& s, int at, const KeepItem& item) const {
        if (item.kind == KeepKind::Highlight) {
            s.bind(at, item.removed ? 0 : item.colour);
        } else {
            s.bind(at, utf8(item.removed ? QString() : item.text));
        }
    }

    // What the content column reads after the item is written.
    QString stored_content(const KeepItem& item) const {
        if (!_t.content) {
            return QString();
        }
        if (item.kind == KeepKind::Highlight) {
            return QString::number(item.removed ? 0 : item.colour);
        }
        return item.removed ? QString() : item.text;
    }

    void keep(Local&& local) {
        const qsizetype at = static_cast<qsizetype>(_rows.size());
        _by_uid.insert(local.uid, at);
        if (_by_place) {
            _by_place->insert(local.place, at);
        }
        _rows.push_back(std::move(local));
    }

    // Made at the first item not found by its id: a file mostly of known items needs none.
    void index_places() {
        if (_by_place) {
            return;
        }
        _by_place.emplace();
        _by_place->reserve(static_cast<qsizetype>(_rows.size()));
        for (std::size_t at = 0; at < _rows.size(); ++at) {
            _by_place->insert(_rows[at].place, static_cast<qsizetype>(at));
        }
    }

    const KindTable& _t;
    std::vector<Local> _rows;
    QHash<QString, qsizetype> _by_uid;
    std::optional<QHash<Place, qsizetype>> _by_place;
    std::unique_ptr<SQLite::Statement> _insert;
    std::unique_ptr<SQLite::Statement> _update;
};

// The bookmarks table follows its side record: the list and the question read it alone.
void follow_bookmark(SQLite::Database& db, const KeepItem& item) {
    SQLite::Statement s(db, item.removed
                                ? "DELETE FROM bookmarks WHERE edition_id = ? AND conical = ?"
                                  " AND chapter = ? AND verse = ?"
                                : "INSERT OR IGNORE INTO bookmarks (edition_id, conical, chapter,"
                                  " verse, created_at) VALUES (?, ?, ?, ?, ?)");
    s.bind(1, utf8(item.edition_id));
    s.bind(2, item.conical);
    s.bind(3, item.chapter);
    s.bind(4, item.verse);
    if (!item.removed) {
        s.bind(5, static_cast<int64_t>(item.changed_at / 1000));
    }
    s.exec();
}

// The counts of a row changed from what it was to item.
void count_change(bool was_removed, bool content_changed, const KeepItem& item,
                  KeepImportReport* report) {
    if (was_removed && !item.removed) {
        ++report->added;
    } else if (!was_removed && item.removed) {
        ++report->removed;
    } else if (!item.removed && content_changed) {
        ++report->changed;
    }
}

// A note: its text is what a person wrote, so no side's change is dropped for a later time.
// With base, the text both sides last had in common: the side that did not change it since
// takes the other's; a removal meets an edit: the edit stays; both changed: both changes.
// Afterwards the incoming text is what the two have in common.
class NoteMerge {
public:
    NoteMerge(SQLite::Database& db, const KeepSource& source)
        : _db(db), _source(source), _bases(keepstore::note_bases(db, source.origin)) {}

    void merge(KindMerge& merge, KindMerge::Local* local, const KeepItem& item, bool held,
               KeepImportReport* report) {
        const QString key = keepstore::note_place_key(item.conical, item.chapter, item.verse);
        const QString incoming = merge.content_of(item);
        if (!local) {
            merge.insert(item);
            if (!item.removed) {
                ++report->added;
            }
            set_base(key, item, incoming);
            return;
        }
        const QString mine = local->removed ? QString() : local->content;
        const auto base = _bases.constFind(key);
        const bool have_base = base != _bases.cend();
        if (incoming == mine) {
            // The same on both sides: the later time, so that the rows agree too.
            if (item.changed_at > local->changed_at && item.removed == local->removed && !held) {
                merge.update(*local, item);
            }
        } else if (have_base && incoming == *base) {
            return;  // the other side has not changed it since: ours stands
        } else if ((have_base && mine == *base) || incoming.isEmpty() || mine.isEmpty()) {
            // Only the other side changed it; or a removal met an edit, which stays.
            if (!incoming.isEmpty() || (have_base && mine == *base)) {
                const bool was_removed = local->removed;
                merge.update(*local, item);
                count_change(was_removed, true, item, report);
            }
        } else {
            const std::optional<QString> merged = merge_note_texts(
                have_base ? *base : QString(), {mine, local->changed_at, _source.local},
                {incoming, item.changed_at, _source.origin});
            if (!merged) {
                ++report->skipped;  // too long for one note: each side keeps its own
                return;
            }
            if (*merged == incoming) {
                merge.update(*local, item);
                ++report->changed;
            } else if (*merged != mine) {
                KeepItem both = item;
                both.text = *merged;
                both.removed = false;
                both.changed_at = std::min(std::max(local->changed_at, item.changed_at) + 1,
                                           keepstore::LATEST_MS - 1);
                merge.update(*local, both);
                ++report->changed;
            }
        }
        set_base(key, item, incoming);
    }

private:
    void set_base(const QString& key, const KeepItem& item, const QString& text) {
        const auto base = _bases.constFind(key);
        if (base != _bases.cend() && *base == text) {
            return;
        }
        keepstore::set_note_base(_db, _source.origin, item.conical, item.chapter, item.verse, text);
        _bases.insert(key, text);
    }

    SQLite::Database& _db;
    const KeepSource& _source;
    QHash<QString, QString> _bases;
};

// Merges the items of merge's kind; a link whose label is neither here nor merged before it
// is skipped.
void merge_kind(SQLite::Database& db, KindMerge& merge, const KindMerge& labels,
                const KeepItems& items, const KeepSource& source, KeepImportReport* report) {
    std::optional<NoteMerge> notes;
    if (merge.kind() == KeepKind::Note) {
        notes.emplace(db, source);
    }
    for (const KeepItem& read : items.items) {
        if (read.kind != merge.kind()) {
            continue;
        }
        // A time ahead of this clock counts as now (and the skew): one wrong clock elsewhere
        // must not win over every later change, nor stamp the next one beyond the range.
        KeepItem item = read;
        item.changed_at = keepstore::held_time(read.changed_at);
        const bool held = item.changed_at != read.changed_at;
        if (item.kind == KeepKind::BookmarkLabel && !labels.has_uid(item.label_id)) {
            ++report->skipped;
            continue;
        }
        KindMerge::Local* local = merge.find(item);
        if (local && !merge.key_matches(*local, item)) {
            ++report->skipped;
            continue;
        }
        if (notes) {
            notes->merge(merge, local, item, held, report);
            continue;
        }
        const QString content = merge.content_of(item);
        if (!local) {
            merge.insert(item);
            if (!item.removed) {
                ++report->added;
            }
        } else {
            // The newer change wins; at the same time the same one wins on every side.
            const bool newer = item.changed_at > local->changed_at ||
                               (item.changed_at == local->changed_at &&
                                std::make_pair(item.removed, content) >
                                    std::make_pair(local->removed, local->content));
            const bool content_changed =
                content != local->content || item.removed != local->removed;
            // A held time moves on with the clock: the same content held again is no change.
            if (!newer || (held && !content_changed)) {
                continue;
            }
            const bool was_removed = local->removed;
            merge.update(*local, item);
            count_change(was_removed, content_changed, item, report);
        }
        if (item.kind == KeepKind::Bookmark) {
            follow_bookmark(db, item);
        }
    }
}

// Labels of one name made apart are one label: the one of the smallest id stays, the others
// are removed, and their bookmarks move to it. Gives the ids that went, with the one that
// stays, for the links of the same file.
QHash<QString, QString> join_same_names(SQLite::Database& db, KindMerge& labels) {
    QHash<QString, QString> moved;
    for (auto& [gone, stays] : labels.same_content()) {
        const qint64 now = keepstore::stamp_after(gone->changed_at);
        SQLite::Statement copy(
            db,
            "INSERT INTO keep_bookmark_labels"
            " (uid, edition_id, conical, chapter, verse, label_uid, changed_at, removed)"
            " SELECT lower(hex(randomblob(16))), edition_id, conical, chapter, verse, ?1, ?2, 0"
            " FROM keep_bookmark_labels WHERE label_uid = ?3 AND removed = 0 AND true"
            " ON CONFLICT (edition_id, conical, chapter, verse, label_uid) DO UPDATE SET"
            " removed = 0, changed_at = MAX(changed_at + 1, excluded.changed_at)"
            " WHERE removed = 1");
        copy.bind(1, utf8(stays));
        copy.bind(2, static_cast<int64_t>(now));
        copy.bind(3, utf8(gone->uid));
        copy.exec();
        SQLite::Statement links(db,
                                "UPDATE keep_bookmark_labels SET removed = 1,"
                                " changed_at = MAX(changed_at + 1, ?1)"
                                " WHERE label_uid = ?2 AND removed = 0");
        links.bind(1, static_cast<int64_t>(now));
        links.bind(2, utf8(gone->uid));
        links.exec();
        KeepItem removal;
        removal.kind = KeepKind::Label;
        removal.id = gone->uid;
        removal.changed_at = now;
        removal.removed = true;
        labels.update(*gone, removal);
        moved.insert(removal.id, stays);
    }
    return moved;
}

}  // namespace

KeepImportReport merge_keep(BibleRepo& repo, const KeepItems& items, const KeepSource& source) {
    SQLite::Database& db = repo.connection();
    KeepImportReport report;
    report.skipped = items.skipped;
    SQLite::Transaction tx(db);
    keepstore::record_old_bookmarks(db);
    // Kinds in the order their references need: labels before the links that name them.
    const auto& tables = kind_tables();
    KindMerge labels(db, tables.front());
    merge_kind(db, labels, labels, items, source, &report);
    const QHash<QString, QString> moved = join_same_names(db, labels);
    report.changed += static_cast<int>(moved.size());
    KeepItems renamed;
    const KeepItems* merged = &items;
    if (!moved.isEmpty()) {
        // The file's bookmarks of a label that went go to the one that stays.
        renamed.items = items.items;
        for (KeepItem& item : renamed.items) {
            if (item.kind == KeepKind::BookmarkLabel && moved.contains(item.label_id)) {
                item.label_id = moved.value(item.label_id);
            }
        }
        merged = &renamed;
    }
    for (std::size_t i = 1; i < tables.size(); ++i) {
        KindMerge merge(db, tables[i]);
        merge_kind(db, merge, labels, *merged, source, &report);
    }
    tx.commit();
    return report;
}
