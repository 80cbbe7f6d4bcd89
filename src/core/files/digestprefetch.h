// Hashes the shipped edition databases on a helper thread while the toolkit starts.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <QString>
#include <atomic>
#include <future>
#include <map>
#include <optional>

// Digests hashed ahead, by canonical path; each serves only the same file, unchanged.
class ReadyDigests {
public:
    // The digest of path when it was hashed ahead and the file is as it was then.
    std::optional<QString> find(const QString& path) const;

private:
    friend class DigestPrefetch;
    // What a file was when it was hashed.
    struct FileState {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        struct timespec modified {};
        struct timespec changed {};
        bool operator==(const FileState& other) const;
    };
    static std::optional<FileState> state_of(const QString& path);
    struct Entry {
        FileState state;
        QString digest;
    };
    std::map<QString, Entry> entries;
};

// Start-up aid: hashes the shipped edition databases on a helper thread while the toolkit
// starts, so that the first synchronisation finds their digests ready. It decides nothing:
// a file whose digest is not ready, failed, or whose file changed since is hashed by the
// synchronisation itself. The helper touches no QObject.
class DigestPrefetch {
public:
    DigestPrefetch() = default;
    // Stops the helper and waits for it: the crypto library tears itself down at exit,
    // under a helper still hashing.
    ~DigestPrefetch();
    DigestPrefetch(const DigestPrefetch&) = delete;
    DigestPrefetch& operator=(const DigestPrefetch&) = delete;

    // Hashes the shipped edition databases of the running executable. Call before anything
    // else, before the toolkit exists.
    void start();
    // The same for the "*.db" files directly in resource_root.
    void start(const QString& resource_root);
    // Stops the helper and waits for it, dropping what it found.
    void stop();
    // Waits for the helper and hands over what it found, once; empty when it never ran or
    // was stopped.
    ReadyDigests take();

private:
    std::future<ReadyDigests> digests;
    // Tells the helper to give up: the program is leaving without synchronising.
    std::atomic<bool> stop_requested{false};
};
