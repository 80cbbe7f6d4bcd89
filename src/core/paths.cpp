#include "paths.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "jsonfile.h"
#include "repo.h"

namespace fs = std::filesystem;

namespace {

constexpr qint64 FINGERPRINT_CHUNK = 1048576;

fs::path fs_path(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

[[noreturn]] void fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

// The one place that knows the installation form chosen at build time: empty for the
// portable form; the directory of the shipped files for the system-wide form, which keeps
// its data in the user's data folder instead of beside the executable.
QString system_resource_root() {
#ifdef VIRAVEDAD_SYSTEM_RESOURCE_DIR
    return QStringLiteral(VIRAVEDAD_SYSTEM_RESOURCE_DIR);
#else
    return {};
#endif
}

QString system_message(const std::error_code& ec) {
    return QString::fromStdString(ec.message());
}

// Copies source to target through a temporary file beside the target, so that an
// interrupted or failed copy never leaves a partial working database behind.
void copy_keeping_times(const QString& source, const QString& target) {
    const auto describe = [&](const QString& reason) {
        return QStringLiteral("Cannot copy the default edition database %1 to %2: %3")
            .arg(source, target, reason);
    };
    // Taken before the copy reads the file, which may move its access time.
    struct stat source_stat {};
    if (::stat(QFile::encodeName(source).constData(), &source_stat) != 0) {
        fail(describe(QString::fromLocal8Bit(std::strerror(errno))));
    }
    const QString part = target + QStringLiteral(".part");
    const fs::path part_path = fs_path(part);
    std::error_code ec;
    const auto give_up = [&](const QString& reason) {
        std::error_code ignored;
        fs::remove(part_path, ignored);
        fail(describe(reason));
    };
    if (!fs::copy_file(fs_path(source), part_path, fs::copy_options::overwrite_existing, ec)) {
        give_up(system_message(ec));
    }
    // The working database is written to; a read-only shipped file must not make it read-only.
    fs::permissions(part_path, fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::add, ec);
    if (ec) {
        give_up(system_message(ec));
    }
    const struct timespec times[2] = {source_stat.st_atim, source_stat.st_mtim};
    if (::utimensat(AT_FDCWD, part_path.c_str(), times, 0) != 0) {
        give_up(QString::fromLocal8Bit(std::strerror(errno)));
    }
    fs::rename(part_path, fs_path(target), ec);
    if (ec) {
        give_up(system_message(ec));
    }
}

std::string bundle_fingerprint(const QString& digest) {
    return "v" + std::to_string(BUNDLE_SYNC_VERSION) + ":" + digest.toStdString();
}

// What a file was when it was hashed ahead: its digest serves only the same file, unchanged.
struct FileState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
    struct timespec changed {};

    bool operator==(const FileState& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

std::optional<FileState> state_of(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return std::nullopt;
    }
    return FileState{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// libcrypto is opened at its first use instead of being linked: loading it before main
// cost about 3 ms of every start, and its first use is on the hashing helper's thread.
struct Sha256Functions {
    decltype(&::EVP_MD_CTX_new) ctx_new = nullptr;
    decltype(&::EVP_MD_CTX_free) ctx_free = nullptr;
    decltype(&::EVP_sha256) sha256 = nullptr;
    decltype(&::EVP_DigestInit_ex) init = nullptr;
    decltype(&::EVP_DigestUpdate) update = nullptr;
    decltype(&::EVP_DigestFinal_ex) final = nullptr;
};

template <class Function>
bool resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

// The functions, or why they are missing. Loaded once, by whichever thread asks first.
const std::variant<Sha256Functions, QString>& sha256_functions() {
    static const std::variant<Sha256Functions, QString> loaded =
        []() -> std::variant<Sha256Functions, QString> {
        void* library = ::dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            return QString::fromLocal8Bit(::dlerror());
        }
        Sha256Functions f;
        if (!resolve(library, "EVP_MD_CTX_new", f.ctx_new) ||
            !resolve(library, "EVP_MD_CTX_free", f.ctx_free) ||
            !resolve(library, "EVP_sha256", f.sha256) ||
            !resolve(library, "EVP_DigestInit_ex", f.init) ||
            !resolve(library, "EVP_DigestUpdate", f.update) ||
            !resolve(library, "EVP_DigestFinal_ex", f.final)) {
            return QString::fromLocal8Bit(::dlerror());
        }
        return f;
    }();
    return loaded;
}

// One SHA-256 computation. Once a step fails, the rest do nothing and hex() gives no value.
class Sha256 {
public:
    Sha256() {
        const auto& loaded = sha256_functions();
        if (const auto* functions = std::get_if<Sha256Functions>(&loaded)) {
            f = functions;
            context = f->ctx_new();
            ok = context != nullptr && f->init(context, f->sha256(), nullptr) == 1;
        } else {
            problem = std::get<QString>(loaded);
        }
    }
    ~Sha256() {
        if (context != nullptr) {
            f->ctx_free(context);
        }
    }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    bool update(const char* data, std::size_t size) {
        ok = ok && f->update(context, data, size) == 1;
        return ok;
    }
    // Lower-case hex of the digest.
    std::optional<QString> hex() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (!ok || f->final(context, digest, &length) != 1) {
            return std::nullopt;
        }
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length))
                .toHex());
    }
    // Why no digest can be computed at all; empty when the library is there.
    QString why_unavailable() const { return problem; }

private:
    const Sha256Functions* f = nullptr;
    EVP_MD_CTX* context = nullptr;
    bool ok = false;
    QString problem;
};

// The SHA-256 digest of the file at path, read through chunk, or why there is none. No
// exceptions and no QObject, as the hashing helper runs it too; a set stop ends the reading
// early, without a digest.
struct FileDigest {
    std::optional<QString> digest;
    QString error;
};

FileDigest digest_of_file(const QString& path, std::vector<char>& chunk,
                          const std::atomic<bool>* stop = nullptr) {
    const auto cannot_read = [&] {
        return FileDigest{std::nullopt,
                          QStringLiteral("Cannot read %1: %2")
                              .arg(path, QString::fromLocal8Bit(std::strerror(errno)))};
    };
    const struct File {
        int fd;
        ~File() {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    } file{::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        return cannot_read();
    }
    Sha256 hash;
    for (;;) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
            return FileDigest{std::nullopt, QStringLiteral("Stopped reading %1").arg(path)};
        }
        const ssize_t count = ::read(file.fd, chunk.data(), FINGERPRINT_CHUNK);
        if (count < 0) {
            return cannot_read();
        }
        if (count == 0) {
            break;
        }
        if (!hash.update(chunk.data(), static_cast<std::size_t>(count))) {
            break;
        }
    }
    if (std::optional<QString> digest = hash.hex()) {
        return FileDigest{std::move(digest), QString()};
    }
    const QString why = hash.why_unavailable();
    return FileDigest{
        std::nullopt,
        why.isEmpty()
            ? QStringLiteral("Cannot compute the SHA-256 digest of %1").arg(path)
            : QStringLiteral("Cannot compute the SHA-256 digest of %1: %2").arg(path, why)};
}

// The digest of one file, read through the given chunk buffer. Throws when unreadable.
QString fingerprint_through(const QString& path, std::vector<char>& chunk) {
    FileDigest result = digest_of_file(path, chunk);
    if (!result.digest) {
        fail(result.error);
    }
    return *result.digest;
}

struct ReadyDigest {
    FileState state;
    QString digest;
};

// Digests hashed ahead at start-up, by canonical path; taken by the first synchronisation.
std::future<std::map<QString, ReadyDigest>> digests_ahead;
// Tells the helper to give up: the program is leaving without synchronising.
std::atomic<bool> digests_ahead_stop{false};

// Byte order of UTF-8 is code point order.
bool path_less(const QString& a, const QString& b) {
    return a.toUtf8() < b.toUtf8();
}

int edition_table_count(SQLite::Database& db, const std::string& alias) {
    SQLite::Statement query(db, "SELECT COUNT(*) FROM " + alias +
                                    ".sqlite_master WHERE type = 'table' AND name IN "
                                    "('books', 'editions', 'verses')");
    query.executeStep();
    return query.getColumn(0).getInt();
}

// Cleanup after a failure: the failure's own message is the one that matters, so errors
// here are ignored.
void abandon_attachment(SQLite::Database& db, const std::string& alias) {
    if (sqlite3_get_autocommit(db.getHandle()) == 0) {
        db.tryExec("ROLLBACK");
    }
    db.tryExec("DETACH DATABASE " + alias);
}

}  // namespace

Locations::Locations(QString app_root) : root_(std::move(app_root)) {}

Locations::Locations(QString app_root, QString resource_root, QString data_root)
    : root_(std::move(app_root)),
      resource_root_(std::move(resource_root)),
      data_root_(std::move(data_root)) {}

Locations Locations::from_executable() {
    const QFileInfo executable(QCoreApplication::applicationFilePath());
    const QString resolved = executable.canonicalFilePath();
    const QString app_root = resolved.isEmpty() ? QCoreApplication::applicationDirPath()
                                                : QFileInfo(resolved).absolutePath();
    const QString installed_resources = system_resource_root();
    if (installed_resources.isEmpty()) {
        return Locations(app_root);
    }
    // Named here rather than by AppDataLocation, which follows the application's name.
    const QString user_data =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (user_data.isEmpty()) {
        fail(QStringLiteral("Cannot find the user's data folder"));
    }
    return Locations(app_root, installed_resources,
                     QDir(user_data).filePath(QStringLiteral("viravedad")));
}

QString Locations::app_root() const {
    return root_;
}

QString Locations::resource_root() const {
    if (!resource_root_.isEmpty()) {
        return resource_root_;
    }
    return QDir(root_).filePath(QStringLiteral("resources"));
}

QString Locations::data_root() const {
    const QString path =
        data_root_.isEmpty() ? QDir(root_).filePath(QStringLiteral("data")) : data_root_;
    std::error_code ec;
    fs::create_directories(fs_path(path), ec);
    if (!ec && !fs::is_directory(fs_path(path), ec) && !ec) {
        ec = std::make_error_code(std::errc::not_a_directory);
    }
    if (ec) {
        fail(QStringLiteral("Cannot create the data directory %1: %2")
                 .arg(path, system_message(ec)));
    }
    return path;
}

QString Locations::bundled_db() const {
    return QDir(resource_root()).filePath(QStringLiteral("DOVI_Re.db"));
}

QStringList Locations::bundled_databases() const {
    const QDir dir(resource_root());
    QStringList paths;
    const QStringList names =
        dir.entryList({QStringLiteral("*.db")}, QDir::Files | QDir::CaseSensitive, QDir::NoSort);
    for (const QString& name : names) {
        paths << dir.filePath(name);
    }
    std::sort(paths.begin(), paths.end(), path_less);
    return paths;
}

QString Locations::working_db() const {
    const QString target = QDir(data_root()).filePath(QStringLiteral("bible.db"));
    if (!QFileInfo::exists(target)) {
        copy_keeping_times(bundled_db(), target);
    }
    merge_bundled_databases(*this, target);
    return target;
}

QString Locations::applied_bundles_file() const {
    return QDir(data_root()).filePath(QStringLiteral("bundled_editions.json"));
}

QString Locations::settings_file() const {
    return QDir(data_root()).filePath(QStringLiteral("settings.json"));
}

QString Locations::font_file() const {
    return QDir(resource_root()).filePath(QStringLiteral("literata.ttf"));
}

QString Locations::icon_file() const {
    return QDir(resource_root()).filePath(QStringLiteral("viravedad-icon.png"));
}


QString file_fingerprint(const QString& path) {
    std::vector<char> chunk(FINGERPRINT_CHUNK);
    return fingerprint_through(path, chunk);
}

void merge_bundled_databases(const Locations& locations, const QString& target) {
    const QString target_resolved = QFileInfo(target).canonicalFilePath();
    QStringList candidates;
    for (const QString& path : locations.bundled_databases()) {
        if (target_resolved.isEmpty() || QFileInfo(path).canonicalFilePath() != target_resolved) {
            candidates << path;
        }
    }
    if (candidates.isEmpty()) {
        return;
    }

    // A plain json object keeps its members sorted by key, which is the written order.
    const QString record_file = locations.applied_bundles_file();
    nlohmann::json record = nlohmann::json::object();
    if (const auto stored = read_json_file(record_file); stored && stored->is_object()) {
        record = nlohmann::json(*stored);
    }

    std::map<QString, ReadyDigest> ready;
    if (digests_ahead.valid()) {
        ready = digests_ahead.get();
    }
    // One chunk buffer for every file hashed here: each fresh megabyte cost its page faults.
    std::vector<char> chunk;
    const auto digest_of = [&](const QString& path) {
        const auto found = ready.find(QFileInfo(path).canonicalFilePath());
        if (found != ready.end() && state_of(path) == found->second.state) {
            return found->second.digest;
        }
        chunk.resize(FINGERPRINT_CHUNK);
        return fingerprint_through(path, chunk);
    };

    {
        SQLite::Database db(target.toStdString(), SQLite::OPEN_READWRITE);
        harden_connection(db);
        ensure_book_names_table(db);
        for (qsizetype index = 0; index < candidates.size(); ++index) {
            const QString& path = candidates.at(index);
            const std::string fingerprint = bundle_fingerprint(digest_of(path));
            const std::string name = QFileInfo(path).fileName().toStdString();
            if (const auto known = record.find(name);
                known != record.end() && known->is_string() &&
                known->get_ref<const std::string&>() == fingerprint) {
                continue;
            }
            // The alias is built here from a number; only the path comes from outside.
            const std::string alias = "bundle" + std::to_string(index);
            {
                SQLite::Statement attach(db, "ATTACH DATABASE ? AS " + alias);
                attach.bind(1, path.toStdString());
                attach.exec();
            }
            try {
                // A file without all three tables is examined again at every start.
                if (edition_table_count(db, alias) == 3) {
                    copy_edition(db, alias);
                    record[name] = fingerprint;
                }
            } catch (...) {
                abandon_attachment(db, alias);
                throw;
            }
            db.exec("DETACH DATABASE " + alias);
        }
    }
    write_json_file(record_file, nlohmann::ordered_json(record));
}

void start_fingerprint_prefetch() {
    // The resource directory as Locations::from_executable() finds it, before the toolkit
    // that it asks exists.
    if (const QString installed = system_resource_root(); !installed.isEmpty()) {
        start_fingerprint_prefetch(installed);
        return;
    }
    std::error_code ec;
    const fs::path executable = fs::canonical("/proc/self/exe", ec);
    if (!ec) {
        start_fingerprint_prefetch(QFile::decodeName(
            QByteArray::fromStdString((executable.parent_path() / "resources").string())));
    }
}

void start_fingerprint_prefetch(const QString& resource_root) {
    // Qt's main thread is the first one that asks for its thread: make sure it is this one.
    QThread::currentThread();
    const QDir resources(resource_root);
    QStringList paths;
    for (const QString& name :
         resources.entryList({QStringLiteral("*.db")}, QDir::Files | QDir::CaseSensitive)) {
        paths << QFileInfo(resources.filePath(name)).canonicalFilePath();
    }
    digests_ahead_stop = false;
    try {
        // The helper touches no QObject: the first thread that makes one becomes the
        // toolkit's main thread, and that must stay the thread that builds the application.
        digests_ahead = std::async(std::launch::async, [paths] {
            std::map<QString, ReadyDigest> digests;
            std::vector<char> chunk(FINGERPRINT_CHUNK);
            for (const QString& path : paths) {
                const auto before = state_of(path);
                const std::optional<QString> digest =
                    digest_of_file(path, chunk, &digests_ahead_stop).digest;
                const auto after = state_of(path);
                // Anything that went wrong is left for the synchronisation to meet and report.
                if (digest && before && after && *before == *after) {
                    digests.emplace(path, ReadyDigest{*after, *digest});
                }
            }
            return digests;
        });
    } catch (const std::system_error&) {
        // No thread to spare: the synchronisation hashes every file itself.
    }
}

void stop_fingerprint_prefetch() {
    if (digests_ahead.valid()) {
        digests_ahead_stop = true;
        digests_ahead.wait();
        digests_ahead = {};
    }
}
