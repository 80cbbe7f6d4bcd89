// Reading an export file: refused whole when it is not ours, item by item checked otherwise.
#include <SQLiteCpp/SQLiteCpp.h>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSet>

#include <limits>
#include <stdexcept>
#include <utility>

#include "keep/keepfile.h"
#include "keep/keeptime.h"
#include "store/keepstore.h"
#include "store/repo.h"
#include "store/sqltext.h"

using json = nlohmann::json;
using sqltext::utf8;

namespace {

[[noreturn]] void refuse(const char* message) {
    throw std::runtime_error(QCoreApplication::translate("Keep", message).toStdString());
}

// Deeper nesting than the layout has is refused before the parser recurses into it.
bool too_deep(const QByteArray& bytes) {
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > KEEP_MAX_DEPTH) {
                return true;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// Ids and edition ids: short plain names, never text that could mean anything elsewhere.
bool plain_name(const std::string& text, std::size_t longest) {
    if (text.empty() || text.size() > longest) {
        return false;
    }
    for (const char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

const std::string* string_of(const json& item, const char* key) {
    const auto it = item.find(key);
    return it != item.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

std::optional<int> int_of(const json& item, const char* key, int low, int high) {
    const auto it = item.find(key);
    if (it == item.end() || !it->is_number_integer()) {
        return std::nullopt;
    }
    const std::int64_t value =
        it->is_number_unsigned()
            ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                  it->get<std::uint64_t>(), std::numeric_limits<std::int64_t>::max()))
            : it->get<std::int64_t>();
    if (value < low || value > high) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// Whether a verse is one that some installed edition has: the highest verse of each chapter
// asked about, over the editions, read once.
class VerseCheck {
public:
    explicit VerseCheck(SQLite::Database& db)
        : _query(db,
                 "SELECT MAX(v.verse) FROM editions AS e CROSS JOIN verses AS v"
                 " ON v.edition_id = e.edition_id WHERE v.conical = ? AND v.chapter = ?") {}
    bool has(int conical, int chapter, int verse) {
        const qint64 key = qint64(conical) << 32 | quint32(chapter);
        auto found = _last.constFind(key);
        if (found == _last.cend()) {
            _query.bind(1, conical);
            _query.bind(2, chapter);
            int last = 0;
            if (_query.executeStep() && !_query.getColumn(0).isNull()) {
                last = _query.getColumn(0).getInt();
            }
            _query.reset();
            found = _last.insert(key, last);
        }
        return verse >= 1 && verse <= *found;
    }

private:
    SQLite::Statement _query;
    QHash<qint64, int> _last;
};

// One item checked whole: true with item filled, or false and nothing taken.
bool read_item(const json& value, KeepKind kind, VerseCheck& verses, KeepItem* out) {
    if (!value.is_object()) {
        return false;
    }
    KeepItem item;
    item.kind = kind;
    const std::string* id = string_of(value, "id");
    const std::string* changed = string_of(value, "changed");
    if (id == nullptr || !plain_name(*id, 64) || changed == nullptr) {
        return false;
    }
    const std::optional<qint64> time = keeptime::from_iso(*changed);
    if (!time) {
        return false;
    }
    item.id = QString::fromStdString(*id);
    item.changed_at = *time;
    if (const auto removed = value.find("removed"); removed != value.end()) {
        if (!removed->is_boolean()) {
            return false;
        }
        item.removed = removed->get<bool>();
    }
    if (kind != KeepKind::Label) {
        const auto book = int_of(value, "book", 1, 999);
        const auto chapter = int_of(value, "chapter", 1, 9999);
        const auto verse = int_of(value, "verse", 1, 9999);
        if (!book || !chapter || !verse || !verses.has(*book, *chapter, *verse)) {
            return false;
        }
        item.conical = *book;
        item.chapter = *chapter;
        item.verse = *verse;
    }
    if (kind == KeepKind::Bookmark || kind == KeepKind::BookmarkLabel) {
        const std::string* edition = string_of(value, "edition");
        if (edition == nullptr || !plain_name(*edition, 64)) {
            return false;
        }
        item.edition_id = QString::fromStdString(*edition);
    }
    if (kind == KeepKind::BookmarkLabel) {
        const std::string* label = string_of(value, "label");
        if (label == nullptr || !plain_name(*label, 64)) {
            return false;
        }
        item.label_id = QString::fromStdString(*label);
    }
    if (!item.removed) {
        if (kind == KeepKind::Label || kind == KeepKind::Note) {
            const std::string* text = string_of(value, kind == KeepKind::Label ? "name" : "text");
            if (text == nullptr) {
                return false;
            }
            item.text = QString::fromStdString(*text);
            const int longest =
                kind == KeepKind::Label ? keepstore::MAX_LABEL_CHARS : keepstore::MAX_NOTE_CHARS;
            if (kind == KeepKind::Label) {
                item.text = item.text.trimmed();
            }
            if (item.text.isEmpty() || item.text.size() > longest) {
                return false;
            }
        } else if (kind == KeepKind::Highlight) {
            const auto colour = int_of(value, "colour", 1, keepstore::HIGHLIGHT_COLOURS);
            if (!colour) {
                return false;
            }
            item.colour = *colour;
        }
    }
    *out = std::move(item);
    return true;
}

// The key that makes two items the same thing, whatever their ids.
QString key_of(const KeepItem& item) {
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(item.edition_id, QString::number(item.conical), QString::number(item.chapter),
             QString::number(item.verse), item.label_id);
}

}  // namespace

KeepItems parse_keep(BibleRepo& repo, const QByteArray& bytes) {
    if (static_cast<std::size_t>(bytes.size()) > KEEP_MAX_BYTES) {
        refuse(QT_TRANSLATE_NOOP("Keep", "The file is too big to be an export of notes."));
    }
    if (too_deep(bytes)) {
        refuse(
            QT_TRANSLATE_NOOP("Keep", "The file is nested too deeply to be an export of notes."));
    }
    const json root = json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (root.is_discarded()) {
        refuse(
            QT_TRANSLATE_NOOP("Keep", "The file is incomplete or damaged: it is not whole JSON."));
    }
    const std::string* format = root.is_object() ? string_of(root, "format") : nullptr;
    if (format == nullptr || *format != KEEP_FORMAT) {
        refuse(QT_TRANSLATE_NOOP("Keep", "The file is not an export of Vira Vedad's notes."));
    }
    const auto version = int_of(root, "version", 1, std::numeric_limits<int>::max());
    if (!version) {
        refuse(QT_TRANSLATE_NOOP("Keep", "The file is not an export of Vira Vedad's notes."));
    }
    if (*version > KEEP_VERSION) {
        refuse(QT_TRANSLATE_NOOP("Keep", "The file was made by a newer version of Vira Vedad."));
    }
    static constexpr std::pair<const char*, KeepKind> lists[] = {
        {"labels", KeepKind::Label},
        {"bookmarks", KeepKind::Bookmark},
        {"bookmark_labels", KeepKind::BookmarkLabel},
        {"notes", KeepKind::Note},
        {"highlights", KeepKind::Highlight}};
    for (const auto& [name, kind] : lists) {
        const auto list = root.find(name);
        if (list != root.end() && !list->is_array()) {
            refuse(QT_TRANSLATE_NOOP("Keep", "The file is not an export of Vira Vedad's notes."));
        }
    }

    VerseCheck verses(repo.connection());
    KeepItems result;
    for (const auto& [name, kind] : lists) {
        const auto list = root.find(name);
        if (list == root.end()) {
            continue;
        }
        // A second item with an id or a key already seen in the file is a duplicate.
        QSet<QString> ids;
        QSet<QString> keys;
        for (const json& value : *list) {
            KeepItem item;
            if (!read_item(value, kind, verses, &item) || ids.contains(item.id) ||
                (kind != KeepKind::Label && keys.contains(key_of(item)))) {
                ++result.skipped;
                continue;
            }
            ids.insert(item.id);
            if (kind != KeepKind::Label) {
                keys.insert(key_of(item));
            }
            result.items.push_back(std::move(item));
        }
    }
    return result;
}

KeepItems read_keep_file(BibleRepo& repo, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(QCoreApplication::translate("Keep", "The file cannot be read: %1")
                                     .arg(file.errorString())
                                     .toStdString());
    }
    if (file.size() > static_cast<qint64>(KEEP_MAX_BYTES)) {
        refuse(QT_TRANSLATE_NOOP("Keep", "The file is too big to be an export of notes."));
    }
    // One byte beyond the limit tells a file that grew while read.
    const QByteArray bytes = file.read(static_cast<qint64>(KEEP_MAX_BYTES) + 1);
    return parse_keep(repo, bytes);
}
