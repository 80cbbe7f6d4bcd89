// SHA-256 of a file, read in chunks, through libcrypto opened at its first use.
#pragma once

#include <QString>
#include <atomic>
#include <optional>
#include <vector>

// The digest of a file, or why there is none.
struct FileDigest {
    std::optional<QString> digest;  // lower-case hex
    QString error;
};

// The SHA-256 digest of the file at path, read in 1 MiB chunks through chunk (sized here).
// No exceptions and no QObject, as the hashing helper thread runs it too; a set stop ends
// the reading early, without a digest.
FileDigest digest_of_file(const QString& path, std::vector<char>& chunk,
                          const std::atomic<bool>* stop = nullptr);

// Lower-case hex SHA-256 of the file's bytes, read in 1 MiB chunks. Throws when unreadable.
QString file_fingerprint(const QString& path);
// The same through the caller's chunk buffer, reused from file to file.
QString file_fingerprint(const QString& path, std::vector<char>& chunk);
