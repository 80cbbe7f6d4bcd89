#include "jsonfile.h"

#include <QFile>
#include <QStringDecoder>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "atomicfile.h"

std::optional<nlohmann::ordered_json> read_json_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    // nlohmann skips a byte-order mark; our files never carry one, so it means a foreign file.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        return std::nullopt;
    }
    // nlohmann takes a NUL byte for the end of the input and would accept "{}\0junk";
    // valid JSON text never holds one.
    if (bytes.contains('\0')) {
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);  // decode() is lazy: converting runs the check
    if (decoder.hasError()) {
        return std::nullopt;
    }
    auto value = nlohmann::ordered_json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

std::string json_written_form(const nlohmann::ordered_json& value) {
    return value.dump(2, ' ', true);
}

void write_json_file(const QString& path, const nlohmann::ordered_json& value) {
    write_json_text(path, json_written_form(value));
}

void write_json_text(const QString& path, const std::string& text) {
    const auto fail = [&path](const std::error_code& error) {
        throw std::runtime_error(
            QStringLiteral("Cannot write %1: %2")
                .arg(path, QString::fromLocal8Bit(std::strerror(error.value())))
                .toStdString());
    };
    // A temporary file beside the target, flushed to disk, then swapped in: neither a crash
    // nor a power cut leaves half a file or an empty one.
    AtomicFile file(std::filesystem::path(QFile::encodeName(path).toStdString()),
                    AtomicFile::Naming::Unique, AtomicFile::Swap::Exchange,
                    AtomicFile::Durability::Synced);
    if (const std::error_code error = file.open()) {
        fail(error);
    }
    if (const std::error_code error = file.write(text.data(), text.size())) {
        fail(error);
    }
    if (const std::error_code error = file.commit()) {
        fail(error);
    }
}
