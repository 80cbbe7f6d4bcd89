// Reading and writing the settings file, and the navigation rules on the panes.
#include "reading/state.h"

#include <QCoreApplication>
#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "files/jsonfile.h"
#include "files/jsonwriter.h"
#include "keep/keepsync.h"
#include "store/repo.h"

namespace {

using json = nlohmann::ordered_json;

constexpr const char* DEFAULT_EDITION_ID = "DOVI_Re";

// A settings file is written by us, but may have been edited by hand: a member of the wrong
// JSON type counts as absent, so each reader below answers only for the type it expects.

const json* _member(const json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<bool> _bool_member(const json& object, const char* key) {
    const json* value = _member(object, key);
    if (value == nullptr || !value->is_boolean()) {
        return std::nullopt;
    }
    return value->get<bool>();
}

// Only JSON integers that fit an int: a fraction such as 2.5 or 2.0, or a number beyond
// the int range, is not taken as a nearby integer.
std::optional<int> _int_member(const json& object, const char* key) {
    const json* value = _member(object, key);
    if (value == nullptr || !value->is_number_integer()) {
        return std::nullopt;
    }
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
            return std::nullopt;
        }
        return static_cast<int>(number);
    }
    const auto number = value->get<std::int64_t>();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(number);
}

std::optional<QString> _string_member(const json& object, const char* key) {
    const json* value = _member(object, key);
    if (value == nullptr || !value->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(value->get_ref<const std::string&>());
}

// The settings object; an empty one when the file is missing, unreadable, not JSON, or
// holds something other than an object.
json _load(const QString& path) {
    std::optional<json> value = read_json_file(path);
    if (!value || !value->is_object()) {
        return json::object();
    }
    return std::move(*value);
}

PaneState _pane_from_dict(const json& data, const QString& default_edition) {
    PaneState pane;
    pane.edition_id = default_edition;
    if (!data.is_object()) {
        return pane;
    }
    pane.edition_id = _string_member(data, "edition_id").value_or(default_edition);
    pane.conical = _int_member(data, "conical").value_or(1);
    pane.chapter = _int_member(data, "chapter").value_or(1);
    // "pending_verse" is written for completeness only; a jump never survives a restart.
    return pane;
}

// Index of the pane's book in its edition's book list, -1 when the edition lacks it.
qsizetype _book_position(const QList<Book>& books, int conical) {
    for (qsizetype i = 0; i < books.size(); ++i) {
        if (books[i].conical == conical) {
            return i;
        }
    }
    return -1;
}

}  // namespace

AppState::AppState(std::unique_ptr<BibleRepo> opened, QString path)
    : _settings_path(std::move(path)),
      repo(std::move(opened)),
      searches(std::make_unique<EditionSearch>(*repo)) {
    _editions = repo->editions();
    if (_editions.isEmpty()) {
        throw std::runtime_error(
            QCoreApplication::translate("State", NO_EDITIONS_MESSAGE).toStdString());
    }
    const json data = _load(_settings_path);

    QString default_edition = _editions.first().id;
    for (const Edition& edition : _editions) {
        if (edition.id == QLatin1String(DEFAULT_EDITION_ID)) {
            default_edition = edition.id;
            break;
        }
    }

    _split = _bool_member(data, "split").value_or(false);
    _sync_locked = _bool_member(data, "sync_locked").value_or(false);
    // Pane 1 can only be active while it is shown.
    _active_pane = (_split && _int_member(data, "active_pane").value_or(0) >= 1) ? 1 : 0;
    _dark_mode = _bool_member(data, "dark_mode").value_or(true);
    _font_key = _string_member(data, "font_key").value_or(QStringLiteral("literata"));
    // Taken as stored, also outside the sizes offered: the drawing bounds what it cannot
    // draw (drawn_font_size), and the file keeps the reader's value.
    _font_size = _int_member(data, "font_size").value_or(DEFAULT_FONT_SIZE);

    const json* stored_panes = _member(data, "panes");
    for (std::size_t i = 0; i < _panes.size(); ++i) {
        if (stored_panes != nullptr && stored_panes->is_array() && i < stored_panes->size()) {
            _panes[i] = _pane_from_dict((*stored_panes)[i], default_edition);
        } else {
            _panes[i] = _pane_from_dict(json::object(), default_edition);
        }
    }

    // The repaired positions reach the file with the first change, not now.
    refresh_editions(false);
    _return_to_saved_tops(read_view_record(view_file_beside(_settings_path)));
    _start_sync();
    _reading_options = read_reading_options(reading_file_beside(_settings_path));
}

AppState::~AppState() = default;

void AppState::save() {
    if (_read_only) {
        return;  // told once at start; the change stays in memory
    }
    json stored_panes = json::array();
    for (const PaneState& pane : _panes) {
        json object = json::object();
        object["edition_id"] = pane.edition_id.toStdString();
        object["conical"] = pane.conical;
        object["chapter"] = pane.chapter;
        object["pending_verse"] = nullptr;
        stored_panes.push_back(std::move(object));
    }
    json root = json::object();
    root["split"] = _split;
    root["sync_locked"] = _sync_locked;
    root["active_pane"] = _active_pane;
    root["dark_mode"] = _dark_mode;
    root["font_key"] = _font_key.toStdString();
    root["font_size"] = _font_size;
    root["panes"] = std::move(stored_panes);
    if (writer) {
        writer->submit(_settings_path, json_written_form(root));
    } else {
        write_json_file(_settings_path, root);
    }
}

void AppState::write_in_background() {
    if (!writer) {
        writer = std::make_unique<JsonFileWriter>();
    }
}

void AppState::write_in_background(std::unique_ptr<JsonFileWriter> given) {
    if (!writer) {
        writer = std::move(given);
    }
}

void AppState::finish_writes() {
    if (writer) {
        writer->flush();
    }
}

void AppState::refresh_editions(bool write) {
    QList<Edition> installed = repo->editions();
    // There is no edition to fall back on; keep the panes rather than invent one.
    if (installed.isEmpty()) {
        throw std::runtime_error(
            QCoreApplication::translate("State", NO_EDITIONS_MESSAGE).toStdString());
    }
    _editions = std::move(installed);
    _named_books.reset();
    const QString& fallback = _editions.first().id;
    for (PaneState& pane : _panes) {
        const bool present = std::any_of(_editions.cbegin(), _editions.cend(),
                                         [&](const Edition& e) { return e.id == pane.edition_id; });
        if (!present) {
            pane.edition_id = fallback;
            pane.conical = 1;
            pane.chapter = 1;
        }
        _clamp_pane(pane);
    }
    if (write) {
        save();
    }
}

QList<int> AppState::visible_panes() const {
    return _split ? QList<int>{0, 1} : QList<int>{0};
}

void AppState::set_active(int index) {
    _active_pane = index < 1 ? 0 : 1;
    save();
}

void AppState::set_split(bool enabled) {
    _split = enabled;
    if (!enabled) {
        _active_pane = 0;
    }
    save();
}

void AppState::set_sync_locked(bool enabled) {
    _sync_locked = enabled;
    if (enabled) {
        // Deliberately unclamped: the other pane may now stand where its edition has no text,
        // and the next locked move takes it back into its own book list.
        const PaneState& active = _panes[_active_pane];
        PaneState& other = _panes[1 - _active_pane];
        other.conical = active.conical;
        other.chapter = active.chapter;
    }
    save();
}

void AppState::set_dark_mode(bool enabled) {
    _dark_mode = enabled;
    save();
}

void AppState::set_font_key(const QString& key) {
    _font_key = key;
    save();
}

void AppState::set_search_options(const SearchOptions& options) {
    _search_options = options;
}

QList<int> AppState::targets() const {
    if (_split && _sync_locked) {
        return {0, 1};
    }
    return {_active_pane};
}

void AppState::set_edition(const QString& edition_id) {
    PaneState& pane = _panes[_active_pane];
    pane.edition_id = edition_id;
    _clamp_pane(pane);
    save();
}

void AppState::set_book(int conical) {
    for (int index : targets()) {
        PaneState& pane = _panes[index];
        pane.conical = conical;
        pane.chapter = 1;
        _clamp_pane(pane);
    }
    save();
}

void AppState::set_chapter(int chapter) {
    for (int index : targets()) {
        PaneState& pane = _panes[index];
        const int limit = std::max(1, repo->chapter_count(pane.edition_id, pane.conical));
        pane.chapter = std::clamp(chapter, 1, limit);
    }
    save();
}

void AppState::step_book(int delta) {
    for (int index : targets()) {
        PaneState& pane = _panes[index];
        const QList<Book> books = repo->books(pane.edition_id);
        // Wide arithmetic: delta comes from callers and must not overflow the sum.
        const qint64 target = static_cast<qint64>(_book_position(books, pane.conical)) + delta;
        if (target >= 0 && target < books.size()) {
            pane.conical = books[static_cast<qsizetype>(target)].conical;
            pane.chapter = 1;
        }
    }
    save();
}

void AppState::next_chapter() {
    for (int index : targets()) {
        PaneState& pane = _panes[index];
        if (pane.chapter < repo->chapter_count(pane.edition_id, pane.conical)) {
            ++pane.chapter;
            continue;
        }
        const QList<Book> books = repo->books(pane.edition_id);
        const qsizetype position = _book_position(books, pane.conical);
        if (position >= 0 && position + 1 < books.size()) {
            pane.conical = books[position + 1].conical;
            pane.chapter = 1;
        }
    }
    save();
}

void AppState::previous_chapter() {
    for (int index : targets()) {
        PaneState& pane = _panes[index];
        if (pane.chapter > 1) {
            --pane.chapter;
            continue;
        }
        const QList<Book> books = repo->books(pane.edition_id);
        const qsizetype position = _book_position(books, pane.conical);
        if (position > 0) {
            pane.conical = books[position - 1].conical;
            pane.chapter = std::max(1, repo->chapter_count(pane.edition_id, pane.conical));
        }
    }
    save();
}

void AppState::go_to_verse(int conical, int chapter, int verse) {
    for (int index : targets()) {
        PaneState& pane = _panes[index];
        pane.conical = conical;
        pane.chapter = chapter;
        pane.pending_verse = verse;
        _clamp_pane(pane);
    }
    save();
}

void AppState::go_to_bookmark(const QString& edition_id, int conical, int chapter, int verse) {
    PaneState& pane = _panes[_active_pane];
    pane.edition_id = edition_id;
    pane.conical = conical;
    pane.chapter = chapter;
    pane.pending_verse = verse;
    _clamp_pane(pane);
    save();
}

void AppState::go_to_random_verse(const QString& edition_id, int conical, int chapter, int verse) {
    go_to_bookmark(edition_id, conical, chapter, verse);
}

void AppState::_clamp_pane(PaneState& pane) {
    const QList<Book> books = repo->books(pane.edition_id);
    // An edition without any verse gives nothing to clamp to; the position stays.
    if (books.isEmpty()) {
        return;
    }
    if (_book_position(books, pane.conical) < 0) {
        pane.conical = books.first().conical;
        pane.chapter = 1;
    }
    const int limit = std::max(1, repo->chapter_count(pane.edition_id, pane.conical));
    pane.chapter = std::clamp(pane.chapter, 1, limit);
}

QString elided_name(const QString& text) {
    if (text.size() <= MAX_LISTED_NAME) {
        return text;
    }
    QString cut = text.left(MAX_LISTED_NAME - 1);
    // Never half a character: a pair of UTF-16 units stays whole or goes whole.
    if (cut.back().isHighSurrogate()) {
        cut.chop(1);
    }
    return cut + QChar(0x2026);
}

QString edition_label(const Edition& edition) {
    return elided_name(edition.language.toUpper()) + QStringLiteral(" - ") +
           elided_name(edition.id);
}

QString edition_signature_label(const Edition& edition) {
    return elided_name(edition.id) + QStringLiteral(" - ") + elided_name(edition.display_name);
}
