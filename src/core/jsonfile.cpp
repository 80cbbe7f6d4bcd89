#include "jsonfile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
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
    const std::string text = json_written_form(value);
    const auto fail = [&path](int error) {
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2")
                                     .arg(path, QString::fromLocal8Bit(std::strerror(error)))
                                     .toStdString());
    };
    // A temporary file beside the target, renamed onto it: a crash never leaves half a file.
    // No sync to disk: the settings file is written at every navigation, and the sync took
    // longer than painting the chapter; a file lost to a power failure reads as empty.
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        // A new file gets the mode the umask allows, as any file the program creates.
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 16)) {
            fail(errno);
        }
    }
    const auto give_up = [&](int error) {
        ::close(fd);
        ::unlink(temporary.constData());
        fail(error);
    };
    // A replaced file keeps its mode.
    struct stat old_file {};
    if (::stat(target.constData(), &old_file) == 0 && S_ISREG(old_file.st_mode) &&
        ::fchmod(fd, old_file.st_mode & 07777) != 0) {
        give_up(errno);
    }
    for (std::size_t written = 0; written < text.size();) {
        const ssize_t count = ::write(fd, text.data() + written, text.size() - written);
        if (count < 0 && errno != EINTR) {
            give_up(errno);
        }
        written += count > 0 ? static_cast<std::size_t>(count) : 0;
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        fail(error);
    }
    // A file in place is swapped with the new one and then removed: renaming over it made
    // ext4 start writing the new file out there and then, a quarter of a millisecond at every
    // navigation. Either way the name holds a whole file at every moment.
    struct stat in_place {};
    if (::lstat(target.constData(), &in_place) == 0 && S_ISREG(in_place.st_mode) &&
        ::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(),
                    RENAME_EXCHANGE) == 0) {
        ::unlink(temporary.constData());
        return;
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        fail(error);
    }
}
