// Reading and writing the record of the window's frame and the panes' top verses.
#include "reading/viewrecord.h"

#include <QDir>
#include <QFileInfo>
#include <cstdint>
#include <limits>

#include "files/jsonfile.h"

namespace {

using json = nlohmann::ordered_json;

// Coordinates and sizes beyond this come from no screen; such a file was edited by hand.
constexpr std::int64_t MAX_COORDINATE = 1'000'000;
constexpr std::int64_t INT_MAX_VALUE = std::numeric_limits<int>::max();

// Gives nothing for a missing key, a number written as 1.0 or one outside low to high. Both bounds
// must fit an int, and high must not be negative, since it is compared as unsigned below.
std::optional<int> _int_in(const json& object, const char* key, std::int64_t low,
                           std::int64_t high) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) {
        return std::nullopt;
    }
    // Checked before the signed read, where a huge value would wrap: 18446744073709551615 would
    // become -1 and pass as a coordinate.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(high)) {
        return std::nullopt;
    }
    const auto number = it->get<std::int64_t>();
    if (number < low || number > high) {
        return std::nullopt;
    }
    return static_cast<int>(number);
}

std::optional<WindowFrame> _frame_from(const json& data) {
    if (!data.is_object()) {
        return std::nullopt;
    }
    const auto x = _int_in(data, "x", -MAX_COORDINATE, MAX_COORDINATE);
    const auto y = _int_in(data, "y", -MAX_COORDINATE, MAX_COORDINATE);
    // A size starts at 1, while a position may be negative, as on a screen left of the main one.
    const auto width = _int_in(data, "width", 1, MAX_COORDINATE);
    const auto height = _int_in(data, "height", 1, MAX_COORDINATE);
    // One bad number drops the whole frame, so a position is never paired with a made-up size.
    if (!x || !y || !width || !height) {
        return std::nullopt;
    }
    // A missing or non-boolean flag counts as false and keeps the frame. The type is tested first
    // because get<bool> throws on another type.
    const auto maximized = data.find("maximized");
    return WindowFrame{
        *x, *y, *width, *height,
        maximized != data.end() && maximized->is_boolean() && maximized->get<bool>()};
}

std::optional<PaneTop> _top_from(const json& data) {
    if (!data.is_object()) {
        return std::nullopt;
    }
    const auto edition = data.find("edition_id");
    const auto conical = _int_in(data, "conical", 1, INT_MAX_VALUE);
    const auto chapter = _int_in(data, "chapter", 1, INT_MAX_VALUE);
    const auto verse = _int_in(data, "top_verse", 1, INT_MAX_VALUE);
    const auto offset = _int_in(data, "top_offset", -MAX_COORDINATE, MAX_COORDINATE);
    // The offset is left out of this test: without a usable one the verse still stands, with an
    // offset of 0.
    if (edition == data.end() || !edition->is_string() || !conical || !chapter || !verse) {
        return std::nullopt;
    }
    return PaneTop{QString::fromStdString(edition->get<std::string>()), *conical, *chapter,
                   TopOfView{*verse, offset.value_or(0)}};
}

}  // namespace

QString view_file_beside(const QString& settings_path) {
    return QFileInfo(settings_path).dir().filePath(QStringLiteral("window.json"));
}

ViewRecord read_view_record(const QString& path) {
    ViewRecord record;
    const std::optional<json> value = read_json_file(path);
    if (!value || !value->is_object()) {
        return record;
    }
    if (const auto window = value->find("window"); window != value->end()) {
        // The null written for an absent frame is no object, so it comes back as an empty one.
        record.frame = _frame_from(*window);
    }
    if (const auto panes = value->find("panes"); panes != value->end() && panes->is_array()) {
        // Entry i belongs to pane i. Surplus entries are ignored, panes without an entry stay
        // empty, and a bad entry empties only its own pane.
        for (std::size_t i = 0; i < record.tops.size() && i < panes->size(); ++i) {
            record.tops[i] = _top_from((*panes)[i]);
        }
    }
    return record;
}

json view_record_json(const ViewRecord& record) {
    json window = nullptr;
    if (record.frame) {
        const WindowFrame& frame = *record.frame;
        window = json{{"x", frame.x},
                      {"y", frame.y},
                      {"width", frame.width},
                      {"height", frame.height},
                      {"maximized", frame.maximized}};
    }
    json panes = json::array();
    for (const std::optional<PaneTop>& top : record.tops) {
        if (top) {
            panes.push_back(json{{"edition_id", top->edition_id.toStdString()},
                                 {"conical", top->conical},
                                 {"chapter", top->chapter},
                                 {"top_verse", top->top.verse},
                                 {"top_offset", top->top.offset}});
        } else {
            // The null holds the place: with only the second pane's top known, the array is [null,
            // {...}], and reading it by index gives that top back to the second pane.
            panes.push_back(nullptr);
        }
    }
    return json{{"window", std::move(window)}, {"panes", std::move(panes)}};
}
