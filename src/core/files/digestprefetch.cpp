// Hashes the shipped edition databases on a helper thread while the toolkit starts.
#include "files/digestprefetch.h"
#include "files/locations.h"

#include <sys/stat.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>
#include <filesystem>
#include <system_error>
#include <vector>

#include "files/digest.h"

bool ReadyDigests::FileState::operator==(const FileState& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
}

std::optional<ReadyDigests::FileState> ReadyDigests::state_of(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return std::nullopt;
    }
    return FileState{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

std::optional<QString> ReadyDigests::find(const QString& path) const {
    const auto found = entries.find(QFileInfo(path).canonicalFilePath());
    if (found != entries.end() && state_of(path) == found->second.state) {
        return found->second.digest;
    }
    return std::nullopt;
}

DigestPrefetch::~DigestPrefetch() {
    stop();
}

void DigestPrefetch::start() {
    // The resource directory as Locations::from_executable() finds it, before the toolkit
    // that it asks exists.
    if (const QString installed = system_resource_root(); !installed.isEmpty()) {
        start(installed);
        return;
    }
    std::error_code ec;
    const std::filesystem::path executable = std::filesystem::canonical("/proc/self/exe", ec);
    if (!ec) {
        start(QFile::decodeName(
            QByteArray::fromStdString((executable.parent_path() / "resources").string())));
    }
}

void DigestPrefetch::start(const QString& resource_root) {
    // Qt's main thread is the first one that asks for its thread: make sure it is this one.
    QThread::currentThread();
    const QDir resources(resource_root);
    QStringList paths;
    for (const QString& name :
         resources.entryList({QStringLiteral("*.db")}, QDir::Files | QDir::CaseSensitive)) {
        paths << QFileInfo(resources.filePath(name)).canonicalFilePath();
    }
    stop_requested = false;
    try {
        // The helper touches no QObject: the first thread that makes one becomes the
        // toolkit's main thread, and that must stay the thread that builds the application.
        digests = std::async(std::launch::async, [paths, this] {
            ReadyDigests ready;
            std::vector<char> chunk;
            for (const QString& path : paths) {
                const auto before = ReadyDigests::state_of(path);
                const std::optional<QString> digest =
                    digest_of_file(path, chunk, &stop_requested).digest;
                const auto after = ReadyDigests::state_of(path);
                // Anything that went wrong is left for the synchronisation to meet and report.
                if (digest && before && after && *before == *after) {
                    ready.entries.emplace(path, ReadyDigests::Entry{*after, *digest});
                }
            }
            return ready;
        });
    } catch (const std::system_error&) {
        // No thread to spare: the synchronisation hashes every file itself.
    }
}

void DigestPrefetch::stop() {
    if (digests.valid()) {
        stop_requested = true;
        digests.wait();
        digests = {};
    }
}

ReadyDigests DigestPrefetch::take() {
    return digests.valid() ? digests.get() : ReadyDigests();
}
