// Reading and writing the reader's choices for reading aloud.
#include "reading/speechrecord.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <nlohmann/json.hpp>

#include "files/jsonfile.h"

namespace {

using json = nlohmann::ordered_json;

// A voice name longer than this comes from no engine; such a file was edited by hand.
constexpr std::size_t MAX_VOICE_NAME = 200;

}  // namespace

// Only the folder of settings_path counts: "/a/settings.json" gives "/a/speech.json", whether or
// not either file exists.
QString speech_file_beside(const QString& settings_path) {
    return QFileInfo(settings_path).dir().filePath(QStringLiteral("speech.json"));
}

SpeechRecord read_speech_record(const QString& path) {
    SpeechRecord record;
    const std::optional<json> value = read_json_file(path);
    if (!value || !value->is_object()) {
        return record;
    }
    // The type test must come before get_ref, which throws on a value that is not a string. The
    // length is in UTF-8 bytes, not characters: 101 two-byte letters make 202 and leave the voice
    // empty.
    if (const auto voice = value->find("voice");
        voice != value->end() && voice->is_string() &&
        voice->get_ref<const std::string&>().size() <= MAX_VOICE_NAME) {
        record.voice = QString::fromStdString(voice->get<std::string>());
    }
    if (const auto rate = value->find("rate"); rate != value->end() && rate->is_number()) {
        const double number = rate->get<double>();
        // A rate out of range is dropped, not clamped: 1.5 leaves 0.0, while a whole number such
        // as 1 is read as 1.0.
        if (std::isfinite(number) && number >= -1.0 && number <= 1.0) {
            record.rate = number;
        }
    }
    if (const auto more = value->find("continue_chapters");
        more != value->end() && more->is_boolean()) {
        record.continue_chapters = more->get<bool>();
    }
    return record;
}

// All three members are written, those still at their defaults too.
void write_speech_record(const QString& path, const SpeechRecord& record) {
    write_json_file(path, json{{"voice", record.voice.toStdString()},
                               {"rate", record.rate},
                               {"continue_chapters", record.continue_chapters}});
}

QString speech_used_file_beside(const QString& settings_path) {
    return QFileInfo(settings_path).dir().filePath(QStringLiteral("readaloud.json"));
}

bool read_speech_used(const QString& path) {
    const std::optional<json> value = read_json_file(path);
    if (!value || !value->is_object()) {
        return false;
    }
    const auto used = value->find("used");
    // Only a JSON true counts; 1 or "true" gives false.
    return used != value->end() && used->is_boolean() && used->get<bool>();
}

void write_speech_used(const QString& path) {
    // The inner braces make this an object; with a single pair it would be an array, which
    // read_speech_used takes as not used.
    write_json_file(path, json{{"used", true}});
}
