#pragma once

#include <QString>
#include <QStringList>

// Where the program's files live. Everything is derived from the application directory,
// so tests build a Locations over a directory of their own.
class Locations {
public:
    // app_root: absolute, symbolic links resolved by the caller or by from_executable().
    explicit Locations(QString app_root);
    // Shipped files and data in directories of their own, not beside the executable.
    Locations(QString app_root, QString resource_root, QString data_root);
    // The directory that holds the running executable (needs a QCoreApplication). A
    // system-wide build reads its shipped files from its shared folder and keeps its data
    // in the user's data folder ($XDG_DATA_HOME/viravedad).
    static Locations from_executable();

    QString app_root() const;
    QString resource_root() const;
    // Creates the data directory with missing parents on every call; throws
    // std::runtime_error when that fails.
    QString data_root() const;

    QString bundled_db() const;
    QStringList bundled_databases() const;
    // Provisions the working database: copies the default edition when missing,
    // then synchronises the shipped editions. Throws on failure.
    QString working_db() const;
    QString applied_bundles_file() const;
    QString settings_file() const;
    QString font_file() const;
    QString icon_file() const;

private:
    QString root_;
    QString resource_root_;  // empty: "resources" in root_
    QString data_root_;      // empty: "data" in root_
};

inline constexpr int BUNDLE_SYNC_VERSION = 2;

// Lower-case hex SHA-256 of the file's bytes, read in 1 MiB chunks. Throws when unreadable.
QString file_fingerprint(const QString& path);

// Merges every shipped edition database whose fingerprint changed into target.
void merge_bundled_databases(const Locations& locations, const QString& target);

// Start-up aid: hashes the shipped edition databases of the running executable on a helper
// thread while the toolkit starts, so that the first merge_bundled_databases finds their
// digests ready. It decides nothing: a file whose digest is not ready, failed, or whose
// file changed since is hashed by the synchronisation itself. Call before anything else.
void start_fingerprint_prefetch();
// The same for the "*.db" files directly in resource_root.
void start_fingerprint_prefetch(const QString& resource_root);
// Stops the helper and waits for it, dropping what it found. Call before leaving main() on
// any path: the crypto library tears itself down at exit, under a helper still hashing.
void stop_fingerprint_prefetch();
