// Merging items into the working database: per item the newer change wins, all in one
// transaction.
#include <SQLiteCpp/SQLiteCpp.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "keep/keepfile.h"
#include "store/keepstore.h"
#include "store/repo.h"
#include "store/sqltext.h"

using sqltext::text_of;
using sqltext::utf8;

namespace {

// Where each kind lives: its table, the columns that make two items the same thing (besides
// the id), and the one column of its content, if any.
struct KindTable {
    KeepKind kind;
    const char* table;
    std::vector<const char*> key;
    const char* content;  // nullptr: the item is its key alone
};

const std::array<KindTable, 5>& kind_tables() {
    static const std::array<KindTable, 5> tables = {{
        {KeepKind::Label, "keep_labels", {}, "name"},
        {KeepKind::Bookmark,
         "keep_bookmarks",
         {"edition_id", "conical", "chapter", "verse"},
         nullptr},
        {KeepKind::BookmarkLabel,
         "keep_bookmark_labels",
         {"edition_id", "conical", "chapter", "verse", "label_uid"},
         nullptr},
        {KeepKind::Note, "keep_notes", {"conical", "chapter", "verse"}, "body"},
        {KeepKind::Highlight, "keep_highlights", {"conical", "chapter", "verse"}, "colour"},
    }};
    return tables;
}

void bind_column(SQLite::Statement& s, int at, const std::string& column, const KeepItem& item) {
    if (column == "edition_id") {
        s.bind(at, utf8(item.edition_id));
    } else if (column == "conical") {
        s.bind(at, item.conical);
    } else if (column == "chapter") {
        s.bind(at, item.chapter);
    } else if (column == "verse") {
        s.bind(at, item.verse);
    } else if (column == "label_uid") {
        s.bind(at, utf8(item.label_id));
    } else if (column == "colour") {
        s.bind(at, item.removed ? 0 : item.colour);
    } else {  // body, name
        s.bind(at, utf8(item.removed ? QString() : item.text));
    }
}

// A kind's statements, prepared once for the whole merge.
class KindMerge {
public:
    KindMerge(SQLite::Database& db, const KindTable& table) : _t(table) {
        std::string key_where;
        std::string key_columns;
        for (const char* column : _t.key) {
            key_where += std::string(key_where.empty() ? "" : " AND ") + column + " = ?";
            key_columns += std::string(", ") + column;
        }
        const std::string content = _t.content ? _t.content : "''";
        const std::string select = "SELECT uid, changed_at, removed, " + content + " AS content" +
                                   key_columns + " FROM " + _t.table;
        _by_id = std::make_unique<SQLite::Statement>(db, select + " WHERE uid = ?");
        if (!_t.key.empty()) {
            _by_key = std::make_unique<SQLite::Statement>(db, select + " WHERE " + key_where);
        }
        std::string columns = "uid, changed_at, removed" + key_columns;
        std::string marks = "?, ?, ?";
        for (std::size_t i = 0; i < _t.key.size(); ++i) {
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

    struct Local {
        QString uid;
        qint64 changed_at = 0;
        bool removed = false;
        QString content;
    };

    // The local row of the item: by its id, else by its key (the same thing made apart).
    void find(const KeepItem& item, std::optional<Local>* local) {
        local->reset();
        read(*_by_id, item, true, local);
        if (!*local && _by_key) {
            read(*_by_key, item, false, local);
        }
    }

    // After find: false for an item whose id is here at another place, which no
    // installation of ours writes.
    bool key_matches() const { return _key_matches; }

    void insert(const KeepItem& item) {
        SQLite::Statement& s = *_insert;
        s.bind(1, utf8(item.id));
        s.bind(2, static_cast<int64_t>(item.changed_at));
        s.bind(3, item.removed ? 1 : 0);
        int at = 4;
        for (const char* column : _t.key) {
            bind_column(s, at++, column, item);
        }
        if (_t.content) {
            bind_column(s, at, _t.content, item);
        }
        s.exec();
        s.reset();
    }

    void update(const QString& uid, const KeepItem& item) {
        SQLite::Statement& s = *_update;
        s.bind(1, static_cast<int64_t>(item.changed_at));
        s.bind(2, item.removed ? 1 : 0);
        int at = 3;
        if (_t.content) {
            bind_column(s, at++, _t.content, item);
        }
        s.bind(at, utf8(uid));
        s.exec();
        s.reset();
    }

    // The item's content as the table holds it, for comparing with a local row.
    QString content_of(const KeepItem& item) const {
        if (item.removed || !_t.content) {
            return QString();
        }
        return item.kind == KeepKind::Highlight ? QString::number(item.colour) : item.text;
    }

private:
    void read(SQLite::Statement& s, const KeepItem& item, bool by_id, std::optional<Local>* local) {
        if (by_id) {
            s.bind(1, utf8(item.id));
        } else {
            int at = 1;
            for (const char* column : _t.key) {
                bind_column(s, at++, column, item);
            }
        }
        _key_matches = true;
        if (s.executeStep()) {
            *local = Local{text_of(s.getColumn(0)), s.getColumn(1).getInt64(),
                           s.getColumn(2).getInt() != 0, text_of(s.getColumn(3))};
            if (by_id) {
                KeepItem here = item;
                int at = 4;
                for (const char* column : _t.key) {
                    const SQLite::Column value = s.getColumn(at++);
                    const std::string name = column;
                    if (name == "edition_id") {
                        here.edition_id = text_of(value);
                    } else if (name == "label_uid") {
                        here.label_id = text_of(value);
                    } else if (name == "conical") {
                        here.conical = value.getInt();
                    } else if (name == "chapter") {
                        here.chapter = value.getInt();
                    } else {
                        here.verse = value.getInt();
                    }
                }
                _key_matches = here.edition_id == item.edition_id &&
                               here.label_id == item.label_id && here.conical == item.conical &&
                               here.chapter == item.chapter && here.verse == item.verse;
            }
        }
        s.reset();
        s.clearBindings();
    }

    const KindTable& _t;
    std::unique_ptr<SQLite::Statement> _by_id;
    std::unique_ptr<SQLite::Statement> _by_key;
    std::unique_ptr<SQLite::Statement> _insert;
    std::unique_ptr<SQLite::Statement> _update;
    bool _key_matches = true;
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

}  // namespace

KeepImportReport merge_keep(BibleRepo& repo, const KeepItems& items) {
    SQLite::Database& db = repo.connection();
    KeepImportReport report;
    report.skipped = items.skipped;
    SQLite::Transaction tx(db);
    keepstore::record_old_bookmarks(db);
    SQLite::Statement label_known(db, "SELECT 1 FROM keep_labels WHERE uid = ?");
    // Kinds in the order their references need: labels before the links that name them.
    for (const KindTable& table : kind_tables()) {
        KindMerge merge(db, table);
        for (const KeepItem& item : items.items) {
            if (item.kind != table.kind) {
                continue;
            }
            if (item.kind == KeepKind::BookmarkLabel) {
                label_known.bind(1, utf8(item.label_id));
                const bool known = label_known.executeStep();
                label_known.reset();
                if (!known) {
                    ++report.skipped;
                    continue;
                }
            }
            std::optional<KindMerge::Local> local;
            merge.find(item, &local);
            if (local && !merge.key_matches()) {
                ++report.skipped;
                continue;
            }
            const QString content = merge.content_of(item);
            if (!local) {
                merge.insert(item);
                if (!item.removed) {
                    ++report.added;
                }
            } else {
                // The newer change wins; at the same time the same one wins on every side.
                const bool newer = item.changed_at > local->changed_at ||
                                   (item.changed_at == local->changed_at &&
                                    std::make_pair(item.removed, content) >
                                        std::make_pair(local->removed, local->content));
                if (!newer) {
                    continue;
                }
                merge.update(local->uid, item);
                if (local->removed && !item.removed) {
                    ++report.added;
                } else if (!local->removed && item.removed) {
                    ++report.removed;
                } else if (!item.removed && content != local->content) {
                    ++report.changed;
                }
            }
            if (item.kind == KeepKind::Bookmark) {
                follow_bookmark(db, item);
            }
        }
    }
    tx.commit();
    return report;
}
