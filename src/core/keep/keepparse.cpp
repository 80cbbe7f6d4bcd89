// Reading an export file: refused whole when it is not ours, item by item checked otherwise.
#include <SQLiteCpp/SQLiteCpp.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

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

// A member as the file gives it. Only the types the layout uses are told apart: anything
// else (null, a fraction, a list, an object) is Other, which no check takes; a member not
// given is std::monostate.
struct Other {};
using Member = std::variant<std::monostate, Other, std::string, std::int64_t, std::uint64_t, bool>;

// An element of one of the lists, with the members the checks read.
struct FileItem {
    Member id, changed, removed, book, chapter, verse, edition, label, name, text, colour;
};

const std::string* string_of(const Member& member) {
    return std::get_if<std::string>(&member);
}

std::optional<int> int_of(const Member& member, int low, int high) {
    std::int64_t value = 0;
    if (const auto* number = std::get_if<std::int64_t>(&member)) {
        value = *number;
    } else if (const auto* large = std::get_if<std::uint64_t>(&member)) {
        value = static_cast<std::int64_t>(
            std::min<std::uint64_t>(*large, std::numeric_limits<std::int64_t>::max()));
    } else {
        return std::nullopt;
    }
    if (value < low || value > high) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

Member* member_named(FileItem& item, const std::string& name) {
    static constexpr std::pair<std::string_view, Member FileItem::*> members[] = {
        {"id", &FileItem::id},           {"changed", &FileItem::changed},
        {"removed", &FileItem::removed}, {"book", &FileItem::book},
        {"chapter", &FileItem::chapter}, {"verse", &FileItem::verse},
        {"edition", &FileItem::edition}, {"label", &FileItem::label},
        {"name", &FileItem::name},       {"text", &FileItem::text},
        {"colour", &FileItem::colour}};
    for (const auto& [member_name, member] : members) {
        if (name == member_name) {
            return &(item.*member);
        }
    }
    return nullptr;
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
bool read_item(const FileItem& value, KeepKind kind, VerseCheck& verses, KeepItem* out) {
    KeepItem item;
    item.kind = kind;
    const std::string* id = string_of(value.id);
    const std::string* changed = string_of(value.changed);
    if (id == nullptr || !plain_name(*id, 64) || changed == nullptr) {
        return false;
    }
    const std::optional<qint64> time = keeptime::from_iso(*changed);
    if (!time) {
        return false;
    }
    item.id = QString::fromStdString(*id);
    item.changed_at = *time;
    if (!std::holds_alternative<std::monostate>(value.removed)) {
        const bool* removed = std::get_if<bool>(&value.removed);
        if (removed == nullptr) {
            return false;
        }
        item.removed = *removed;
    }
    if (kind != KeepKind::Label) {
        const auto book = int_of(value.book, 1, 999);
        const auto chapter = int_of(value.chapter, 1, 9999);
        const auto verse = int_of(value.verse, 1, 9999);
        if (!book || !chapter || !verse || !verses.has(*book, *chapter, *verse)) {
            return false;
        }
        item.conical = *book;
        item.chapter = *chapter;
        item.verse = *verse;
    }
    if (kind == KeepKind::Bookmark || kind == KeepKind::BookmarkLabel) {
        const std::string* edition = string_of(value.edition);
        if (edition == nullptr || !plain_name(*edition, 64)) {
            return false;
        }
        item.edition_id = QString::fromStdString(*edition);
    }
    if (kind == KeepKind::BookmarkLabel) {
        const std::string* label = string_of(value.label);
        if (label == nullptr || !plain_name(*label, 64)) {
            return false;
        }
        item.label_id = QString::fromStdString(*label);
    }
    if (!item.removed) {
        if (kind == KeepKind::Label || kind == KeepKind::Note) {
            const std::string* text = string_of(kind == KeepKind::Label ? value.name : value.text);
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
            const auto colour = int_of(value.colour, 1, keepstore::HIGHLIGHT_COLOURS);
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
std::string key_of(const KeepItem& item) {
    std::string key = item.edition_id.toStdString();
    for (const int number : {item.conical, item.chapter, item.verse}) {
        key += '|';
        key += std::to_string(number);
    }
    key += '|';
    key += item.label_id.toStdString();
    return key;
}

constexpr std::pair<std::string_view, KeepKind> LISTS[] = {
    {"labels", KeepKind::Label},
    {"bookmarks", KeepKind::Bookmark},
    {"bookmark_labels", KeepKind::BookmarkLabel},
    {"notes", KeepKind::Note},
    {"highlights", KeepKind::Highlight}};
constexpr std::size_t LIST_COUNT = std::size(LISTS);

// One list's items as they are checked, one by one while the file is read: an element is
// kept only as the item it makes, so memory follows what the file holds, not how many
// elements it lists.
struct FileList {
    bool present = false;
    bool is_array = false;
    std::vector<KeepItem> items;
    int skipped = 0;
    // A second item with an id or a key already seen in the list is a duplicate.
    std::unordered_set<QString> ids;
    std::unordered_set<std::string> keys;
};

// Takes the parser's events straight into the root's format and version and each list's
// items, with no tree of the whole file: the tree cost more than all the checks. What it
// keeps is what the tree would hold: a later member of the same name replaces an earlier one.
// Levels: 1 the root's members, 2 a list's elements, 3 an element's members.
class FileReader {
public:
    explicit FileReader(VerseCheck& verses) : _verses(verses) {}

    bool root_is_object = false;
    bool too_many = false;
    Member format;
    Member version;
    std::array<FileList, LIST_COUNT> lists;

    bool null() { return value(Other{}); }
    bool boolean(bool flag) { return value(flag); }
    bool number_integer(std::int64_t number) { return value(number); }
    bool number_unsigned(std::uint64_t number) { return value(number); }
    bool number_float(double, const std::string&) { return value(Other{}); }
    bool string(std::string& text) { return value(std::move(text)); }
    bool binary(json::binary_t&) { return value(Other{}); }
    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(std::string& name) {
        if (_depth == 1) {
            _root_member = name == "format" ? &format : name == "version" ? &version : nullptr;
            _root_list.reset();
            for (std::size_t i = 0; i < LIST_COUNT; ++i) {
                if (name == LISTS[i].first) {
                    _root_list = i;
                }
            }
        } else if (_depth == 3 && _in_item) {
            _member = member_named(_item, name);
        }
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&) {
        return false;
    }

private:
    // An element that is no object is no item: counted, and nothing of it kept.
    bool element() {
        if (++_elements > KEEP_MAX_ITEMS) {
            too_many = true;
            return false;
        }
        return true;
    }
    bool value(Member&& member) {
        if (_depth == 1) {
            if (_root_member != nullptr) {
                *_root_member = std::move(member);
            } else if (_root_list) {
                lists[*_root_list] = FileList{true, false, {}, 0, {}, {}};
            }
        } else if (_depth == 2 && _list) {
            ++lists[*_list].skipped;
            return element();
        } else if (_depth == 3 && _member != nullptr) {
            *_member = std::move(member);
        }
        return true;
    }
    bool open(bool object) {
        if (_depth == 0) {
            root_is_object = object;
        } else if (_depth == 1) {
            if (_root_member != nullptr) {
                *_root_member = Other{};
            } else if (_root_list) {
                lists[*_root_list] = FileList{true, !object, {}, 0, {}, {}};
                if (!object) {
                    _list = _root_list;
                }
            }
        } else if (_depth == 2 && _list) {
            if (!element()) {
                return false;
            }
            if (object) {
                _item = FileItem{};
                _in_item = true;
                _member = nullptr;
            } else {
                ++lists[*_list].skipped;
            }
        } else if (_depth == 3 && _member != nullptr) {
            *_member = Other{};
        }
        ++_depth;
        return true;
    }
    bool close() {
        --_depth;
        if (_depth == 1) {
            _list.reset();
        } else if (_depth == 2) {
            if (_in_item && _list) {
                take(lists[*_list], LISTS[*_list].second);
            }
            _in_item = false;
            _member = nullptr;
        }
        return true;
    }
    void take(FileList& list, KeepKind kind) {
        KeepItem item;
        if (!read_item(_item, kind, _verses, &item) || !list.ids.insert(item.id).second ||
            (kind != KeepKind::Label && !list.keys.insert(key_of(item)).second)) {
            ++list.skipped;
            return;
        }
        list.items.push_back(std::move(item));
    }

    VerseCheck& _verses;
    int _depth = 0;
    std::size_t _elements = 0;
    Member* _root_member = nullptr;         // format or version, while its value is read
    std::optional<std::size_t> _root_list;  // the list whose value is read
    std::optional<std::size_t> _list;       // the list whose elements are read
    FileItem _item;                         // the element whose members are read
    bool _in_item = false;
    Member* _member = nullptr;  // a member of _item whose value is read
};

}  // namespace

KeepItems parse_keep(BibleRepo& repo, const QByteArray& bytes) {
    if (static_cast<std::size_t>(bytes.size()) > KEEP_MAX_BYTES) {
        refuse(QT_TRANSLATE_NOOP("Keep", "The file is too big to be an export of notes."));
    }
    // The parser takes a NUL byte for the end of the input and would accept "{...}\0junk";
    // valid JSON text never holds one.
    if (bytes.contains('\0')) {
        refuse(
            QT_TRANSLATE_NOOP("Keep", "The file is incomplete or damaged: it is not whole JSON."));
    }
    if (too_deep(bytes)) {
        refuse(
            QT_TRANSLATE_NOOP("Keep", "The file is nested too deeply to be an export of notes."));
    }
    // The verses asked about are read under one lock for the whole file, not one per query.
    SQLite::Transaction reading(repo.connection());
    VerseCheck verses(repo.connection());
    FileReader file(verses);
    bool whole = false;
    try {
        whole = json::sax_parse(bytes.constBegin(), bytes.constEnd(), &file);
    } catch (const std::exception&) {
        whole = false;
    }
    if (file.too_many) {
        refuse(
            QT_TRANSLATE_NOOP("Keep", "The file holds too many items to be an export of notes."));
    }
    if (!whole) {
        refuse(
            QT_TRANSLATE_NOOP("Keep", "The file is incomplete or damaged: it is not whole JSON."));
    }
    const std::string* format = file.root_is_object ? string_of(file.format) : nullptr;
    if (format == nullptr || *format != KEEP_FORMAT) {
        refuse(QT_TRANSLATE_NOOP("Keep", "The file is not an export of Vira Vedad's notes."));
    }
    const auto version = int_of(file.version, 1, std::numeric_limits<int>::max());
    if (!version) {
        refuse(QT_TRANSLATE_NOOP("Keep", "The file is not an export of Vira Vedad's notes."));
    }
    if (*version > KEEP_VERSION) {
        refuse(QT_TRANSLATE_NOOP("Keep", "The file was made by a newer version of Vira Vedad."));
    }
    for (const FileList& list : file.lists) {
        if (list.present && !list.is_array) {
            refuse(QT_TRANSLATE_NOOP("Keep", "The file is not an export of Vira Vedad's notes."));
        }
    }

    KeepItems result;
    std::size_t count = 0;
    for (const FileList& list : file.lists) {
        count += list.items.size();
    }
    result.items.reserve(count);
    for (FileList& list : file.lists) {
        result.skipped += list.skipped;
        std::move(list.items.begin(), list.items.end(), std::back_inserter(result.items));
        list.items = {};
    }
    return result;
}

KeepItems read_keep_file(BibleRepo& repo, const QString& path) {
    QFile file(path);
    // Opened as editions are: without waiting (a FIFO or a device would block, or never
    // end), and only a regular file is read.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const QString reason =
            fd < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : file.errorString();
        if (fd >= 0) {
            ::close(fd);
        }
        throw std::runtime_error(QCoreApplication::translate("Keep", "The file cannot be read: %1")
                                     .arg(reason)
                                     .toStdString());
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        refuse(QT_TRANSLATE_NOOP("Keep", "The file is not a regular file."));
    }
    if (info.st_size > static_cast<qint64>(KEEP_MAX_BYTES)) {
        refuse(QT_TRANSLATE_NOOP("Keep", "The file is too big to be an export of notes."));
    }
    // The size the file has and one byte more, which tells a file that grew while read: that
    // one is read on to one byte beyond the limit, which tells a file grown too big. (A buffer
    // of the limit's size costs a fault per page filled, every time.)
    const qint64 size = info.st_size;
    QByteArray bytes = file.read(size + 1);
    if (bytes.size() > size) {
        bytes += file.read(static_cast<qint64>(KEEP_MAX_BYTES) + 1 - bytes.size());
    }
    return parse_keep(repo, bytes);
}
