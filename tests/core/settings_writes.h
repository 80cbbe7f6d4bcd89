#pragma once

// Counts how often a file is put in place, by watching its directory with inotify: every
// replacement of the file (a new file created under its name, or a temporary file renamed
// onto it) is one write. Linux only, like the rest of the test set-up.

#include <sys/inotify.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

class FileWrites {
public:
    explicit FileWrites(const QString& path)
        : name_(QFile::encodeName(QFileInfo(path).fileName()).toStdString()) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0) {
            throw std::runtime_error(std::string("inotify_init1: ") + std::strerror(errno));
        }
        const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
        if (inotify_add_watch(fd_, dir.constData(), IN_CREATE | IN_MOVED_TO) < 0) {
            const int error = errno;
            ::close(fd_);
            throw std::runtime_error(std::string("inotify_add_watch: ") + std::strerror(error));
        }
    }
    ~FileWrites() { ::close(fd_); }
    FileWrites(const FileWrites&) = delete;
    FileWrites& operator=(const FileWrites&) = delete;

    // The number of writes since construction or the previous call.
    int take() {
        int count = 0;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t length = ::read(fd_, buffer, sizeof buffer);
            if (length <= 0) {
                break;
            }
            for (char* p = buffer; p < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                if (event->len > 0 && name_ == event->name) {
                    ++count;
                }
                p += sizeof(inotify_event) + event->len;
            }
        }
        return count;
    }

private:
    std::string name_;
    int fd_ = -1;
};
