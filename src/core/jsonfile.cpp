#include "jsonfile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <stdexcept>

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
    (void)decoder.decode(bytes);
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
    const std::string text = json_written_form(value);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw std::runtime_error(
            QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
    }
    file.write(text.data(), static_cast<qint64>(text.size()));
    if (!file.commit()) {
        throw std::runtime_error(
            QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
    }
}
