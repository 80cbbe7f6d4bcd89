// SHA-256 of a file, read in chunks, through libcrypto opened at its first use.
#include "files/digest.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <unistd.h>
#include <QCoreApplication>

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <variant>

namespace {

constexpr std::size_t CHUNK = 1048576;

// libcrypto is opened at its first use instead of being linked: loading it before main
// cost about 3 ms of every start, and its first use is on the hashing helper's thread. Its
// bench line: "warm start -> first painted chapter" (bench/run).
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
        // The system's OpenSSL configuration chooses providers and algorithms for secure
        // channels; a file's SHA-256 needs none of it, and reading it cost half a MiB of
        // every start's memory.
        decltype(&::OPENSSL_init_crypto) init_crypto = nullptr;
        if (resolve(library, "OPENSSL_init_crypto", init_crypto)) {
            init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr);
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

}  // namespace

FileDigest digest_of_file(const QString& path, std::vector<char>& chunk,
                          const std::atomic<bool>* stop) {
    const auto cannot_read = [&] {
        return FileDigest{std::nullopt,
                          QCoreApplication::translate("Files", "Cannot read %1: %2")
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
    chunk.resize(CHUNK);
    Sha256 hash;
    for (;;) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
            return FileDigest{std::nullopt,
                              QCoreApplication::translate("Files", "Stopped reading %1").arg(path)};
        }
        const ssize_t count = ::read(file.fd, chunk.data(), CHUNK);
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
            ? QCoreApplication::translate("Files", "Cannot compute the SHA-256 digest of %1")
                  .arg(path)
            : QCoreApplication::translate("Files", "Cannot compute the SHA-256 digest of %1: %2")
                  .arg(path, why)};
}

QString file_fingerprint(const QString& path, std::vector<char>& chunk) {
    FileDigest result = digest_of_file(path, chunk);
    if (!result.digest) {
        throw std::runtime_error(result.error.toStdString());
    }
    return *result.digest;
}

QString file_fingerprint(const QString& path) {
    std::vector<char> chunk;
    return file_fingerprint(path, chunk);
}
