// Writes a file whole or not at all: under a temporary name beside the target, then swapped in.
#pragma once

#include <cstddef>
#include <filesystem>
#include <system_error>

// The temporary file of one replacement. Until commit() succeeds the target is untouched;
// a replacement never committed removes its temporary when it ends, however it ends.
// Synced durability flushes the new content to disk before the swap and the folder after
// it, so that after a power cut the target holds the old or the new content.
class AtomicFile {
public:
    enum class Naming {
        // target + ".part", a fixed name: a leftover of an earlier run is removed first. The
        // caller writes the file at path() itself (a copy, a database, a stream).
        Part,
        // target + ".tmp-" + a random base-36 number, created exclusively by open(), so that
        // writers never share a temporary, and locked while its writer lives: the first
        // open() of a run for a target removes the unlocked ones killed writers left. The
        // caller writes through write().
        Unique,
    };
    enum class Durability {
        // No flush: the caller's copy is checked or rebuilt after a crash.
        Unsynced,
        // fsync of the temporary before the swap and of the folder after it.
        Synced,
    };

    AtomicFile(std::filesystem::path target, Naming naming,
               Durability durability = Durability::Unsynced);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // The temporary file's path.
    const std::filesystem::path& path() const { return temporary_; }

    // Unique naming: creates the temporary (mode as the umask allows, or the mode of a
    // regular file it will replace) and keeps it open for write().
    std::error_code open();
    // Writes all of size bytes to the file open().
    std::error_code write(const char* data, std::size_t size);
    // Closes the file open() made, then renames the temporary over the target, so that the
    // name holds a whole file at every moment.
    std::error_code commit();

private:
    // fsync of the target's folder, so that the new name is on disk too.
    std::error_code sync_folder() const;

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    Durability durability_;
    int fd_ = -1;
    // Whether the temporary is ours to remove: a Unique name becomes ours once created.
    bool owned_ = false;
    bool committed_ = false;
};
