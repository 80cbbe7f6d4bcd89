// Writes a file whole or not at all: under a temporary name beside the target, then swapped in.
#include "atomicfile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <string>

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

}  // namespace

AtomicFile::AtomicFile(fs::path target, Naming naming, Swap swap, Durability durability)
    : target_(std::move(target)), swap_(swap), durability_(durability) {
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
        temporary_ += "." + random_suffix();
        // A new file gets the mode the umask allows, as any file the program creates.
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && (errno != EEXIST || attempt == 16)) {
            return last_error();
        }
    }
    owned_ = true;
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
    struct stat in_place {};
    if (swap_ == Swap::Exchange && ::lstat(target_.c_str(), &in_place) == 0 &&
        S_ISREG(in_place.st_mode) &&
        ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) ==
            0) {
        // The temporary's name now holds the replaced file.
        committed_ = true;
        ::unlink(temporary_.c_str());
        return synced ? sync_folder() : std::error_code();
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
