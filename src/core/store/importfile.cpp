// An edition file from outside as a file: regular, whole, and read without writing beside it.
#include "store/importfile.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <array>
#include <cerrno>
#include <cstring>

#include "store/editioncopy.h"
#include "store/importcheck.h"

namespace {

std::runtime_error refusal(const char* text) {
    return std::runtime_error(QCoreApplication::translate("Import", text).toStdString());
}

// "28,672": numbers in messages, grouped in thousands.
QString grouped(qint64 value) {
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value);
}

QString system_error(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// A descriptor closed on every way out.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// What the first 100 bytes of an SQLite file say about it.
struct Header {
    bool database = false;
    bool write_ahead_log = false;
    // The length the header gives the file, 0 when it gives none.
    qint64 expected_bytes = 0;
};

quint32 big_endian(const unsigned char* bytes) {
    return (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) |
           quint32(bytes[3]);
}

Header read_header(const std::array<unsigned char, 100>& bytes) {
    Header header;
    static constexpr char magic[] = "SQLite format 3";
    if (std::memcmp(bytes.data(), magic, sizeof magic) != 0) {
        return header;
    }
    const quint32 page_size_field = (quint32(bytes[16]) << 8) | bytes[17];
    const quint32 page_size = page_size_field == 1 ? 65536 : page_size_field;
    // A power of two from 512 up, as SQLite requires; anything else is no database.
    if (page_size < 512 || (page_size & (page_size - 1)) != 0) {
        return header;
    }
    header.database = true;
    header.write_ahead_log = bytes[18] == 2 || bytes[19] == 2;
    // The page count is good only while the change counter matches its copy (SQLite's own
    // rule); older writers leave it stale, and then it says nothing.
    const quint32 pages = big_endian(&bytes[28]);
    if (pages != 0 && big_endian(&bytes[24]) == big_endian(&bytes[92])) {
        header.expected_bytes = qint64(pages) * page_size;
    }
    return header;
}

// Whether a log or journal beside path holds anything SQLite would read; a side file that is
// not a regular file is refused, since reading it could wait for ever.
bool has_side_file(const QString& side) {
    struct stat info {};
    if (::stat(QFile::encodeName(side).constData(), &info) != 0) {
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        throw std::runtime_error(
            QCoreApplication::translate("Import",
                                        "Beside the file lies %1, which is not a regular file.")
                .arg(QFileInfo(side).fileName())
                .toStdString());
    }
    return info.st_size > 0;
}

}  // namespace

ImportFile::ImportFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // Opened without waiting: a named pipe would otherwise block until someone writes to it.
    Descriptor file{::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) {
        throw std::runtime_error(
            QCoreApplication::translate("Import", "The file cannot be opened: %1.")
                .arg(system_error(errno))
                .toStdString());
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        throw refusal(QT_TRANSLATE_NOOP(
            "Import",
            "This is not a regular file (it is a folder, a pipe or a device), so it holds no "
            "edition. Pick an edition database (.db) file."));
    }
    // An empty file is an empty database to SQLite, refused later as holding no edition.
    if (info.st_size > 0) {
        std::array<unsigned char, 100> bytes{};
        const ssize_t got = ::pread(file.fd, bytes.data(), bytes.size(), 0);
        if (got != static_cast<ssize_t>(bytes.size())) {
            throw refusal(NOT_A_DATABASE_MESSAGE);
        }
        const Header header = read_header(bytes);
        if (!header.database) {
            throw refusal(NOT_A_DATABASE_MESSAGE);
        }
        if (header.expected_bytes > info.st_size) {
            throw std::runtime_error(
                QCoreApplication::translate("Import",
                                            "The file is cut short: it holds %1 of the %2 bytes "
                                            "it should have. Download or copy it again.")
                    .arg(grouped(info.st_size), grouped(header.expected_bytes))
                    .toStdString());
        }
        // SQLite reads a database in write-ahead mode through its log, and rolls a database
        // with a hot journal back first; both need writing beside the file.
        const bool side_files = has_side_file(path + QStringLiteral("-wal")) ||
                                has_side_file(path + QStringLiteral("-journal"));
        if (header.write_ahead_log || side_files) {
            _copy = std::make_unique<QTemporaryDir>();
            const QString copy = _copy->filePath(QStringLiteral("edition.db"));
            const auto copy_beside = [&](const QString& ending) {
                const QString side = path + ending;
                return !QFile::exists(side) || QFile::copy(side, copy + ending);
            };
            if (!_copy->isValid() || !QFile::copy(path, copy) ||
                !copy_beside(QStringLiteral("-wal")) || !copy_beside(QStringLiteral("-journal"))) {
                throw refusal(QT_TRANSLATE_NOOP(
                    "Import",
                    "The file has a log beside it, and no private copy of both could be made "
                    "to read them: the folder for temporary files may be full."));
            }
            // The copy is read as SQLite reads such a file, then turned into a plain one.
            SQLite::Database reader(copy.toStdString(), SQLite::OPEN_READWRITE);
            harden_connection(reader);
            reader.exec("SELECT COUNT(*) FROM sqlite_master; PRAGMA journal_mode = DELETE");
            _path = copy.toStdString();
            return;
        }
    }
    _path = std::string(name.constData(), static_cast<std::size_t>(name.size()));
}

ImportFile::~ImportFile() = default;

QString import_failure_text(const SQLite::Exception& failure, SQLite::Database& db,
                            const std::string& alias) {
    switch (failure.getErrorCode()) {
        case SQLITE_NOTADB:
            return QCoreApplication::translate("Import", NOT_A_DATABASE_MESSAGE);
        case SQLITE_CORRUPT: {
            // The damage may lie in the working database; only the attached file's own
            // check decides that the file is to blame.
            bool file_whole = false;
            try {
                SQLite::Statement check(db, "PRAGMA " + alias + ".quick_check(1)");
                file_whole = check.executeStep() && check.getColumn(0).getString() == "ok";
            } catch (const std::exception&) {
                file_whole = false;
            }
            return file_whole ? QString() : QCoreApplication::translate("Import", DAMAGED_MESSAGE);
        }
        case SQLITE_CANTOPEN:
            // The engine's message names the internal read-only address, not the file.
            return QCoreApplication::translate("Import", "The file cannot be opened: %1.")
                .arg(system_error(sqlite3_system_errno(db.getHandle())));
        default:
            return {};
    }
}
