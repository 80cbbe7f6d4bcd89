// Writes a file whole or not at all: under a temporary name beside the target, then swapped in.
#include "files/atomicfile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace {

std::error_code last_error() {
    return std::error_code(errno, std::generic_category());
}

// A random number in base 36, as a suffix that no other writer is likely to pick.
std::string random_suffix() {
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uint32_t value = static_cast<std::uint32_t>(generator());
    std::string digits;
    do {
        digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36]);
        value /= 36;
    } while (value != 0);
    return digits;
}

// Between the target's name and the random suffix of a Unique temporary: distinct enough
// that no file of the reader's own beside the target is ever taken for a stray.
constexpr std::string_view TEMPORARY_INFIX = ".tmp-";

// Whether name is the target's name, the infix and a suffix random_suffix() could give.
bool is_temporary_of(const std::string& name, const std::string& target_name) {
    const std::size_t start = target_name.size() + TEMPORARY_INFIX.size();
    if (name.size() <= start || name.size() > start + 7 ||
        name.compare(0, target_name.size(), target_name) != 0 ||
        name.compare(target_name.size(), TEMPORARY_INFIX.size(), TEMPORARY_INFIX) != 0) {
        return false;
    }
    for (std::size_t i = start; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) {
            return false;
        }
    }
    return true;
}

// Removes the temporaries that writers killed before their swap left beside target: a
// living writer holds a lock on its own. Once per target and run: a writer of this run
// never leaves one behind, so the first sweep finds all there are.
void remove_strays_once(const fs::path& target) {
    static std::mutex mutex;
    static std::set<fs::path> swept;
    {
        const std::lock_guard lock(mutex);
        if (!swept.insert(target).second) {
            return;
        }
    }
    const std::string target_name = target.filename().string();
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code error;
    // Best effort: a folder that cannot be listed leaves its strays, never fails the write.
    fs::directory_iterator entries(folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const fs::directory_entry& entry = *entries;
        if (!is_temporary_of(entry.path().filename().string(), target_name)) {
            continue;
        }
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlink(entry.path().c_str());
        }
        ::close(fd);
    }
}

}  // namespace

AtomicFile::AtomicFile(fs::path target, Naming naming, Durability durability)
    : target_(std::move(target)), durability_(durability) {
    if (naming == Naming::Part) {
        temporary_ = target_;
        temporary_ += ".part";
        std::error_code ignored;
        fs::remove(temporary_, ignored);
        owned_ = true;
    }
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (owned_ && !committed_) {
        std::error_code ignored;
        fs::remove(temporary_, ignored);
        // A database built at the temporary may have left its rollback journal beside it.
        fs::path journal = temporary_;
        journal += "-journal";
        fs::remove(journal, ignored);
    }
}

std::error_code AtomicFile::open() {
    for (int attempt = 0; fd_ < 0; ++attempt) {
        temporary_ = target_;
        temporary_ += std::string(TEMPORARY_INFIX) + random_suffix();
        // A new file gets the mode the umask allows, as any file the program creates.
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && (errno != EEXIST || attempt == 16)) {
            return last_error();
        }
        // The lock marks the temporary as alive while its writer lives. A sweep by another
        // writer may have removed it before the lock was taken: then take another name.
        struct stat held {};
        struct stat named {};
        if (fd_ >= 0 && (::flock(fd_, LOCK_EX) != 0 || ::fstat(fd_, &held) != 0 ||
                         ::stat(temporary_.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
                         held.st_dev != named.st_dev)) {
            ::close(fd_);
            fd_ = -1;
            if (attempt == 16) {
                return std::make_error_code(std::errc::resource_unavailable_try_again);
            }
        }
    }
    owned_ = true;
    remove_strays_once(target_);
    // A replaced file keeps its mode.
    struct stat old_file {};
    if (::stat(target_.c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode) &&
        ::fchmod(fd_, old_file.st_mode & 07777) != 0) {
        return last_error();
    }
    return {};
}

std::error_code AtomicFile::write(const char* data, std::size_t size) {
    for (std::size_t written = 0; written < size;) {
        const ssize_t count = ::write(fd_, data + written, size - written);
        if (count < 0 && errno != EINTR) {
            return last_error();
        }
        written += count > 0 ? static_cast<std::size_t>(count) : 0;
    }
    return {};
}

std::error_code AtomicFile::commit() {
    const bool synced = durability_ == Durability::Synced;
    if (synced && fd_ < 0) {
        // A temporary the caller wrote itself is opened to be flushed.
        fd_ = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            return last_error();
        }
    }
    if (fd_ >= 0) {
        const int fd = fd_;
        fd_ = -1;
        const bool flushed = !synced || ::fsync(fd) == 0;
        const int flush_error = errno;
        if (::close(fd) != 0 || !flushed) {
            return flushed ? last_error() : std::error_code(flush_error, std::generic_category());
        }
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        return last_error();
    }
    committed_ = true;
    return synced ? sync_folder() : std::error_code();
}

std::error_code AtomicFile::sync_folder() const {
    fs::path folder = target_.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return last_error();
    }
    const bool flushed = ::fsync(fd) == 0;
    const std::error_code error = flushed ? std::error_code() : last_error();
    ::close(fd);
    return error;
}
