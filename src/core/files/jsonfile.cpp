// Reading and writing the program's own JSON files, bounded in size, depth and time.
#include "files/jsonfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>

#include <QFile>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "files/atomicfile.h"

namespace {

using json = nlohmann::ordered_json;

// The whole file when it is a regular file of at most max_bytes; a FIFO or a device would
// block or never end, so it is opened without waiting and refused.
std::optional<QByteArray> bounded_contents(const QString& path, std::size_t max_bytes,
                                           std::error_code* open_error) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR && open_error != nullptr) {
            *open_error = std::error_code(errno, std::generic_category());
        }
        return std::nullopt;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::size_t>(info.st_size) > max_bytes) {
        return std::nullopt;
    }
    QByteArray bytes(static_cast<qsizetype>(max_bytes) + 1, Qt::Uninitialized);
    std::size_t filled = 0;
    // One byte more than allowed tells a file that grew since the size was taken.
    while (filled < max_bytes + 1) {
        const ssize_t count = ::read(fd, bytes.data() + filled, max_bytes + 1 - filled);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return std::nullopt;
        }
        if (count == 0) {
            break;
        }
        filled += static_cast<std::size_t>(count);
    }
    if (filled > max_bytes) {
        return std::nullopt;
    }
    bytes.truncate(static_cast<qsizetype>(filled));
    return bytes;
}

// Builds the value as the library's own builder does, but finds a repeated member through
// an index, not by a search through the members so far (quadratic in their number), and
// stops at JSON_MAX_DEPTH. A repeated member keeps its first place and takes the last value,
// as with the library's builder.
class Builder {
public:
    json root;

    bool null() { return put(nullptr); }
    bool boolean(bool value) { return put(value); }
    bool number_integer(json::number_integer_t value) { return put(value); }
    bool number_unsigned(json::number_unsigned_t value) { return put(value); }
    bool number_float(json::number_float_t value, const std::string&) { return put(value); }
    bool string(std::string& value) { return put(std::move(value)); }
    bool binary(json::binary_t& value) { return put(std::move(value)); }
    bool start_object(std::size_t) { return open(json::object()); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(std::string& name) {
        auto& members =
            static_cast<json::object_t::Container&>(stack_.back()->get_ref<json::object_t&>());
        auto [found, fresh] = indexes_.back().try_emplace(name, members.size());
        if (fresh) {
            members.emplace_back(std::move(name), nullptr);
        }
        slot_ = &members[found->second].second;
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&) {
        return false;
    }

private:
    std::vector<json*> stack_;
    std::vector<std::unordered_map<std::string, std::size_t>> indexes_;
    json* slot_ = nullptr;

    template <class Value>
    json* place(Value&& value) {
        if (stack_.empty()) {
            root = json(std::forward<Value>(value));
            return &root;
        }
        json& top = *stack_.back();
        if (top.is_array()) {
            auto& items = top.get_ref<json::array_t&>();
            items.emplace_back(std::forward<Value>(value));
            return &items.back();
        }
        *slot_ = json(std::forward<Value>(value));
        return slot_;
    }
    template <class Value>
    bool put(Value&& value) {
        place(std::forward<Value>(value));
        return true;
    }
    bool open(json&& container) {
        if (stack_.size() >= static_cast<std::size_t>(JSON_MAX_DEPTH)) {
            return false;
        }
        stack_.push_back(place(std::move(container)));
        indexes_.emplace_back();
        return true;
    }
    bool close() {
        stack_.pop_back();
        indexes_.pop_back();
        return true;
    }
};

}  // namespace

std::optional<json> read_json_file(const QString& path, std::size_t max_bytes,
                                   std::error_code* open_error) {
    const std::optional<QByteArray> contents = bounded_contents(path, max_bytes, open_error);
    if (!contents) {
        return std::nullopt;
    }
    const QByteArray& bytes = *contents;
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
    Builder builder;
    bool parsed = false;
    try {
        parsed = json::sax_parse(bytes.begin(), bytes.end(), &builder);
    } catch (const std::exception&) {
        parsed = false;
    }
    if (!parsed) {
        return std::nullopt;
    }
    return std::move(builder.root);
}

std::string json_written_form(const json& value) {
    return value.dump(2, ' ', true);
}

void write_json_file(const QString& path, const json& value) {
    write_json_text(path, json_written_form(value));
}

void write_json_text(const QString& path, const std::string& text) {
    const auto fail = [&path](const std::error_code& error) {
        throw std::runtime_error(
            QCoreApplication::translate("Files", "Cannot write %1: %2")
                .arg(path, QString::fromLocal8Bit(std::strerror(error.value())))
                .toStdString());
    };
    // A temporary file beside the target, flushed to disk, then swapped in: neither a crash
    // nor a power cut leaves half a file or an empty one.
    AtomicFile file(std::filesystem::path(QFile::encodeName(path).toStdString()),
                    AtomicFile::Naming::Unique, AtomicFile::Durability::Synced);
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
