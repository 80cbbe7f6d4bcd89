// Reading and writing the reader's choices of how the apparatus is shown.
#include "reading/readingoptions.h"

#include <QDir>
#include <QFileInfo>
#include <utility>

#include "files/jsonfile.h"

namespace {

using json = nlohmann::ordered_json;

// Each option with its key in the file, in the order written.
const std::pair<const char*, bool ReadingOptions::*> OPTION_KEYS[] = {
    {"headings", &ReadingOptions::headings},       {"footnotes", &ReadingOptions::footnotes},
    {"crossrefs", &ReadingOptions::crossrefs},     {"christ_red", &ReadingOptions::christ_red},
    {"text_styles", &ReadingOptions::text_styles}, {"paragraphs", &ReadingOptions::paragraphs},
    {"copy_notes", &ReadingOptions::copy_notes},
};

}  // namespace

QString reading_file_beside(const QString& settings_path) {
    // Only the path is worked out, no file is touched: "/a/settings.json" gives "/a/reading.json".
    return QFileInfo(settings_path).dir().filePath(QStringLiteral("reading.json"));
}

ReadingOptions read_reading_options(const QString& path) {
    ReadingOptions options;
    const std::optional<json> value = read_json_file(path);
    // Valid JSON may still be an array or a number, which has no members to look up.
    if (!value || !value->is_object()) {
        return options;
    }
    for (const auto& [key, member] : OPTION_KEYS) {
        const auto it = value->find(key);
        // The type is tested first because get<bool>() throws on anything but a boolean; a 1 or
        // "true" leaves the default standing.
        if (it != value->end() && it->is_boolean()) {
            options.*member = it->get<bool>();
        }
    }
    return options;
}

json reading_options_json(const ReadingOptions& options) {
    json object = json::object();
    // Reading and writing share this table, so a new field without a row there is neither saved
    // nor restored. The ordered JSON type keeps the rows' order.
    for (const auto& [key, member] : OPTION_KEYS) {
        object[key] = options.*member;
    }
    return object;
}
