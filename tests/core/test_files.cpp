// Locations, provisioning of the working database and the shipped edition synchronisation,
// on real directories, real SQLite files and real record files.

#include <fcntl.h>
#include <sys/stat.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "files/bundlesync.h"
#include "files/digest.h"
#include "files/digestprefetch.h"
#include "files/jsonwriter.h"
#include "files/locations.h"
#include "files/provision.h"
#include "fixturedb.h"

namespace {

// Gives an empty array both for an empty file and for one that cannot be opened, so a test that
// relies on content has to check for it separately.
QByteArray read_bytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// Replaces the whole content, and the file is closed on return, so SQLite or the code under test
// can open it at once. A failed check marks the test as failed but by default returns from this
// helper only; the caller goes on.
void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// One edition with the standard books and two chapters of Genesis.
void make_edition(const QString& path, const std::string& id) {
    fixture::write_edition_db(path, fixture::standard_books(), {{id, id + " name", "en"}},
                              fixture::chapter_block(id, 1, 2, 3));
}

// A working database with the edition tables and no rows.
void make_working(const QString& path) {
    fixture::write_edition_db(path, {}, {}, {});
}

// SQLiteCpp opens read-only unless told otherwise, so asking about a database that does not exist
// throws instead of creating an empty one. Numbers come back as text too: a COUNT(*) of six is
// "6".
QStringList column_texts(const QString& db_path, const std::string& sql) {
    SQLite::Database db(db_path.toStdString());
    SQLite::Statement query(db, sql);
    QStringList texts;
    while (query.executeStep()) {
        texts << QString::fromStdString(query.getColumn(0).getString());
    }
    return texts;
}

// Sorted by the query, so the comparisons do not depend on the order in which files were merged.
QStringList edition_ids(const QString& db_path) {
    return column_texts(db_path, "SELECT edition_id FROM editions ORDER BY edition_id");
}

// Looks in book 1 alone, the book that make_edition fills.
QString verse_text(const QString& db_path, const std::string& edition_id, int chapter, int verse) {
    const QStringList texts =
        column_texts(db_path, "SELECT verse_text FROM verses WHERE edition_id = '" + edition_id +
                                  "' AND conical = 1 AND chapter = " + std::to_string(chapter) +
                                  " AND verse = " + std::to_string(verse));
    // A marker rather than an empty string, so that an absent row cannot pass for a verse with
    // empty text.
    return texts.isEmpty() ? QStringLiteral("<none>") : texts.first();
}

// Takes an edition out of the working database behind the record's back. If the rows return after
// a synchronisation, the file was merged again; if not, the record kept it from being read. Rows
// in books stay, as they belong to no edition.
void remove_edition_rows(const QString& db_path, const std::string& edition_id) {
    SQLite::Database db(db_path.toStdString(), SQLite::OPEN_READWRITE);
    db.exec("DELETE FROM verses WHERE edition_id = '" + edition_id + "'");
    db.exec("DELETE FROM book_names WHERE edition_id = '" + edition_id + "'");
    db.exec("DELETE FROM editions WHERE edition_id = '" + edition_id + "'");
}

// The value the record holds for a file: the version prefix and then the hex digest of the file's
// bytes.
std::string bundle_print(const QString& path) {
    return "v2:" + file_fingerprint(path).toStdString();
}

// The record as the program writes it, built independently of the program's writer.
QByteArray record_text(const std::vector<std::pair<std::string, std::string>>& members) {
    // An empty record is the two braces alone, with no line break between them.
    if (members.empty()) {
        return "{}";
    }
    std::string text = "{\n";
    for (size_t i = 0; i < members.size(); ++i) {
        // Names go in exactly as given: the caller supplies them already escaped and in the order
        // expected in the file. One member a.db gives an opening brace, a line with two spaces of
        // indent, and a closing brace without a newline after it.
        text += "  \"" + members[i].first + "\": \"" + members[i].second + "\"";
        text += i + 1 < members.size() ? ",\n" : "\n";
    }
    text += "}";
    return QByteArray::fromStdString(text);
}

// Throws on invalid JSON, which fails the calling test.
nlohmann::json parsed(const QByteArray& bytes) {
    return nlohmann::json::parse(bytes.begin(), bytes.end());
}

// The word struct is needed in the return type and the declaration, because the function stat has
// the same name and hides the type.
struct stat stat_of(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// File descriptors of this process that refer to path: a closed connection leaves none.
int open_handles_to(const QString& path) {
    // The links under /proc/self/fd show resolved paths, so the path is resolved before comparing.
    // The file has to exist, since canonicalFilePath() is empty for one that does not.
    const std::filesystem::path real(QFileInfo(path).canonicalFilePath().toStdString());
    int count = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code link_ec;
        // The variant with an error code does not throw when a descriptor is gone by the time its
        // link is read.
        if (std::filesystem::read_symlink(entry.path(), link_ec) == real) {
            ++count;
        }
    }
    return count;
}

}  // namespace

// Every test gets an application folder of its own, made by init() and deleted by cleanup(). It
// starts with an empty resources folder and no data folder, because several tests check when the
// data folder comes into being; those that need a working database beforehand call
// prepare_target() or make one themselves.
class TestFiles : public QObject {
    Q_OBJECT

private:
    // Owns the folder on disk: resetting the pointer deletes it with all its content.
    std::unique_ptr<QTemporaryDir> tmp;
    QString app;

    // Built anew at each call from the path alone, so a test can change the folders between two
    // calls.
    Locations locations() const { return Locations(app); }
    QString res(const QString& name) const { return app + "/resources/" + name; }
    QString dat(const QString& name) const { return app + "/data/" + name; }
    QString target() const { return dat("bible.db"); }
    // A data directory holding an empty working database.
    void prepare_target() {
        // The data folder must exist first, because SQLite creates a database file but not the
        // folder around it.
        QVERIFY(QDir().mkpath(app + "/data"));
        make_working(target());
    }

private Q_SLOTS:
    void init() {
        tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(tmp->isValid());
        // Resolved, so that expected paths still match where the temporary folder itself is
        // reached through a link. The app level below it leaves room for tests that put files
        // beside the application folder.
        app = QFileInfo(tmp->path()).canonicalFilePath() + "/app";
        QVERIFY(QDir().mkpath(app + "/resources"));
    }
    // Runs after failed tests too, so no files carry over into the next one.
    void cleanup() { tmp.reset(); }

    // ---- locations

    void locations_name_the_fixed_files() {
        const Locations loc(app);
        QCOMPARE(loc.app_root(), app);
        QCOMPARE(loc.resource_root(), app + "/resources");
        QCOMPARE(loc.bundled_db(), app + "/resources/DOVI_Re.db");
        QCOMPARE(loc.font_file(), app + "/resources/literata.ttf");
        QCOMPARE(loc.icon_file(), app + "/resources/viravedad-icon.png");
        // Naming the resources has not created the data folder; the next call, for the settings
        // file, does so as a side effect.
        QVERIFY(!QFileInfo::exists(app + "/data"));
        QCOMPARE(loc.settings_file(), app + "/data/settings.json");
        QVERIFY(QFileInfo(app + "/data").isDir());
        // Removed again to show that the call for the record's path creates the folder by itself
        // and does not lean on the earlier one.
        QVERIFY(QDir(app + "/data").removeRecursively());
        QCOMPARE(loc.applied_bundles_file(), app + "/data/bundled_editions.json");
        QVERIFY(QFileInfo(app + "/data").isDir());
        QCOMPARE(loc.data_root(), app + "/data");
    }

    void from_executable_is_the_resolved_executable_directory() {
        // Never asks for the data directory: that would write into the build tree.
        const Locations loc = Locations::from_executable();
        // Links are resolved first and the folder is taken afterwards. In the other order, a
        // program started through a link would look for its resources beside the link.
        const QString expected =
            QFileInfo(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath())
                .absolutePath();
        QCOMPARE(loc.app_root(), expected);
        QVERIFY(QDir::isAbsolutePath(loc.app_root()));
        QCOMPARE(loc.resource_root(), expected + "/resources");
    }

    void data_root_creates_missing_parents() {
        const QString deep = tmp->path() + "/one/two/app";
        const Locations loc(deep);
        QCOMPARE(loc.data_root(), deep + "/data");
        QVERIFY(QFileInfo(deep + "/data").isDir());
        // An existing directory is accepted.
        QCOMPARE(loc.data_root(), deep + "/data");
    }

    // Two ways to block the folder: a file sits where data should be, or a file sits where one of
    // its parents should be. Both columns are relative to the temporary folder.
    void data_root_fails_when_blocked_data() {
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<QString>("root");
        QTest::newRow("file named data") << "app/data"
                                         << "app";
        QTest::newRow("application directory is a file") << "plain"
                                                         << "plain/app";
    }
    void data_root_fails_when_blocked() {
        QFETCH(QString, blocker);
        QFETCH(QString, root);
        // In the first row the app folder is there already from init(), so a file can be put
        // inside it; in the second the blocker lies directly in the temporary folder.
        write_bytes(tmp->path() + "/" + blocker, "not a directory");
        const Locations loc(tmp->path() + "/" + root);
        try {
            loc.data_root();
            // By default QFAIL records the failure and returns from the test; it does not throw,
            // so the handler below does not swallow it.
            QFAIL("data_root did not fail");
        } catch (const std::runtime_error& error) {
            const QString message = QString::fromUtf8(error.what());
            // The message has to name the folder that could not be made, so the reader can find
            // what is in the way.
            QVERIFY2(message.contains(tmp->path() + "/" + root + "/data"), error.what());
        }
        // The path of the settings file depends on the data folder, so the same obstacle has to
        // surface here as well.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, loc.settings_file());
    }

    void bundled_databases_lists_db_files_in_order() {
        // Four of these are listed. The others fall out through another ending, an upper-case
        // ending or a leading dot. The order follows character codes and not a dictionary: A
        // (0x41), a (0x61), b (0x62), then é.
        for (const char* name :
             {"b.db", "é.db", "a.db", "A.db", "notes.txt", "c.db.bak", "UPPER.DB", ".hidden.db"}) {
            write_bytes(res(QString::fromUtf8(name)), "x");
        }
        // The right ending is not enough: a folder named like a database is left out, and so is a
        // database one level down.
        QVERIFY(QDir().mkpath(res("folder.db")));
        QVERIFY(QDir().mkpath(res("sub")));
        write_bytes(res("sub/inner.db"), "x");
        QCOMPARE(locations().bundled_databases(),
                 QStringList({res("A.db"), res("a.db"), res("b.db"), res("é.db")}));
    }

    void bundled_databases_may_be_empty() {
        QVERIFY(locations().bundled_databases().isEmpty());
        // A resources folder that does not exist counts as one without databases and is no error.
        QVERIFY(QDir(app + "/resources").removeRecursively());
        QVERIFY(locations().bundled_databases().isEmpty());
    }

    // ---- provisioning

    void working_db_only_names_the_file() {
        make_edition(res("DOVI_Re.db"), "DOVI_Re");
        QCOMPARE(locations().working_db(), target());
        // Asking for the path copies nothing and records nothing, even with a default ready to be
        // copied; that is left to provision_working_db().
        QVERIFY(!QFileInfo::exists(target()));
        QVERIFY(!QFileInfo::exists(dat("bundled_editions.json")));
    }

    void first_start_copies_default_and_records_it() {
        make_edition(res("DOVI_Re.db"), "DOVI_Re");
        const QString path = provision_working_db(locations());
        QCOMPARE(path, target());
        QCOMPARE(edition_ids(path), QStringList({"DOVI_Re"}));
        // Two chapters of three verses each make six rows.
        QCOMPARE(column_texts(path, "SELECT COUNT(*) FROM verses"), QStringList({"6"}));
        const std::string print = bundle_print(res("DOVI_Re.db"));
        QVERIFY(print.starts_with("v2:"));
        // Three characters for "v2:" and 64 hex digits for a SHA-256 digest make 67.
        QCOMPARE(print.size(), size_t(67));
        QCOMPARE(read_bytes(dat("bundled_editions.json")), record_text({{"DOVI_Re.db", print}}));
        // No intermediate file under this name may remain once the copy is in place.
        QVERIFY(!QFileInfo::exists(dat("bible.db.part")));
    }

    void copy_keeps_bytes_and_file_times() {
        make_edition(res("DOVI_Re.db"), "DOVI_Re");
        // Recorded already, so the synchronisation leaves the copy as it is. The access time
        // lies ahead, where reading the copy does not move it on a relatime mount.
        QVERIFY(QDir().mkpath(app + "/data"));
        write_bytes(dat("bundled_editions.json"),
                    record_text({{"DOVI_Re.db", bundle_print(res("DOVI_Re.db"))}}));
        // The order is fixed by utimensat: access time first, modification time second. The
        // nanosecond parts differ from zero, so a copy that keeps whole seconds only would fail.
        const struct timespec times[2] = {{QDateTime::currentSecsSinceEpoch() + 86400, 250},
                                          {1000000000, 123456789}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(res("DOVI_Re.db")).constData(), times, 0),
                 0);
        const QByteArray shipped = read_bytes(res("DOVI_Re.db"));

        provision_working_db(locations());

        // Taken before the copy is read for its bytes further down, as reading a file may move its
        // access time.
        const struct stat copy = stat_of(target());
        QCOMPARE(copy.st_mtim.tv_sec, times[1].tv_sec);
        QCOMPARE(copy.st_mtim.tv_nsec, times[1].tv_nsec);
        QCOMPARE(copy.st_atim.tv_sec, times[0].tv_sec);
        QCOMPARE(copy.st_atim.tv_nsec, times[0].tv_nsec);
        QVERIFY(read_bytes(target()) == shipped);
    }

    void copy_of_read_only_default_is_writable() {
        make_edition(res("DOVI_Re.db"), "DOVI_Re");
        // An installed default is often read-only. A copy that took over these permissions could
        // not be written by the synchronisation or by the program.
        QVERIFY(QFile::setPermissions(res("DOVI_Re.db"),
                                      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        provision_working_db(locations());
        QVERIFY(stat_of(target()).st_mode & S_IWUSR);
        // A real write on top of the permission bit: the connection has to open for writing and
        // change rows.
        SQLite::Database db(target().toStdString(), SQLite::OPEN_READWRITE);
        db.exec("DELETE FROM verses WHERE verse = 3");
    }

    void existing_working_db_is_never_replaced() {
        make_edition(res("DOVI_Re.db"), "DOVI_Re");
        QVERIFY(QDir().mkpath(app + "/data"));
        // Different from the default on purpose: if the default were copied over this file, MINE
        // would be gone.
        make_edition(target(), "MINE");

        provision_working_db(locations());
        QCOMPARE(edition_ids(target()), QStringList({"DOVI_Re", "MINE"}));

        // A changed default reaches the working database through the synchronisation alone.
        {
            // The block closes the connection, so the change is in the file before its fingerprint
            // is taken again.
            SQLite::Database db(res("DOVI_Re.db").toStdString(), SQLite::OPEN_READWRITE);
            db.exec("UPDATE verses SET verse_text = 'changed' WHERE chapter = 1 AND verse = 1");
        }
        provision_working_db(locations());
        QCOMPARE(edition_ids(target()), QStringList({"DOVI_Re", "MINE"}));
        QCOMPARE(verse_text(target(), "DOVI_Re", 1, 1), QStringLiteral("changed"));
        // The fixture text reads edition, book, chapter:verse. The reader's own edition still has
        // it after two synchronisations.
        QCOMPARE(verse_text(target(), "MINE", 1, 1), QStringLiteral("MINE 1 1:1"));
    }

    void missing_default_without_working_db_fails() {
        // Another shipped edition does not stand in for the default: without a working database
        // the start has to fail, and name the file it wanted.
        make_edition(res("other.db"), "OTHER");
        try {
            provision_working_db(locations());
            QFAIL("provisioning did not fail");
        } catch (const std::runtime_error& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(res("DOVI_Re.db")), error.what());
        }
        // Nothing may be left in the data folder, neither a partial database nor a record, or the
        // next start would take it for a working state.
        QCOMPARE(QDir(app + "/data").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void missing_default_with_working_db_proceeds() {
        make_edition(res("other.db"), "OTHER");
        prepare_target();
        // The default is needed only to create the working database. Once that exists, the other
        // shipped files are merged as usual.
        QCOMPARE(provision_working_db(locations()), target());
        QCOMPARE(edition_ids(target()), QStringList({"OTHER"}));
        QCOMPARE(read_bytes(dat("bundled_editions.json")),
                 record_text({{"other.db", bundle_print(res("other.db"))}}));
    }

    // ---- fingerprints

    void file_fingerprint_digests_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        // The first two rows hold the well-known SHA-256 values of empty input and of "abc"; the
        // larger ones are compared with Qt's hash over the whole content.
        QTest::newRow("empty")
            << QByteArray() << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
        QTest::newRow("abc") << QByteArray("abc")
                             << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
        // One size is exactly a mebibyte and the other is three of them and 5 bytes, 3145733 in
        // all, so reading in pieces is tried both without and with a short remainder.
        for (const qsizetype size : {qsizetype(1048576), qsizetype(3 * 1048576 + 5)}) {
            QByteArray big(size, '\0');
            for (qsizetype i = 0; i < size; ++i) {
                // The pattern moves on by one with each mebibyte: byte 0 is 0, byte 1048576 is 1.
                // A piece that was read twice, left out or put in the wrong place therefore
                // changes the digest.
                big[i] = char((i * 31 + i / 1048576) & 0xff);
            }
            QTest::addRow("%lld bytes", static_cast<long long>(size))
                << big
                << QString::fromLatin1(
                       QCryptographicHash::hash(big, QCryptographicHash::Sha256).toHex());
        }
    }
    void file_fingerprint_digests() {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        write_bytes(res("file.bin"), content);
        QCOMPARE(file_fingerprint(res("file.bin")), expected);
    }

    void file_fingerprint_of_unreadable_fails() {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, file_fingerprint(res("missing.db")));
        // A folder exists but has no bytes to read; it must fail like an absent file and not yield
        // the digest of empty input.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, file_fingerprint(app + "/resources"));
    }

    // ---- synchronisation: the record

    void record_is_sorted_and_escaped() {
        prepare_target();
        const QString alpha = res("alpha.db");
        const QString zeta = res("Zeta.db");
        const QString e_acute = res(QString::fromUtf8("é.db"));
        const QString fraktur = res(QString::fromUtf8("\xF0\x9D\x94\x85.db"));  // U+1D505
        make_edition(alpha, "ALPHA");
        make_edition(zeta, "ZETA");
        make_edition(e_acute, "EACUTE");
        make_edition(fraktur, "FRAKTUR");

        merge_bundled_databases(locations(), target());

        // Members are sorted by the bytes of their names: Z (0x5A), a (0x61), é (0xC3 first), then
        // the four-byte letter (0xF0 first). Escaping follows JSON: above U+FFFF a character takes
        // two units. For 0x1D505 less 0x10000 the rest is 0xD505; its upper ten bits give D835,
        // its lower ten DD05.
        QCOMPARE(read_bytes(dat("bundled_editions.json")),
                 record_text({{"Zeta.db", bundle_print(zeta)},
                              {"alpha.db", bundle_print(alpha)},
                              {"\\u00e9.db", bundle_print(e_acute)},
                              {"\\ud835\\udd05.db", bundle_print(fraktur)}}));
        QCOMPARE(edition_ids(target()), QStringList({"ALPHA", "EACUTE", "FRAKTUR", "ZETA"}));
    }

    void record_without_members_is_written_empty() {
        prepare_target();
        // A shipped file that is no edition gets no member, but since there was a candidate the
        // record is written all the same.
        write_bytes(res("empty.db"), "");
        merge_bundled_databases(locations(), target());
        QCOMPARE(read_bytes(dat("bundled_editions.json")), QByteArray("{}"));
    }

    void no_candidates_leave_record_alone() {
        // Nothing shipped: no connection is opened (the target does not even exist).
        merge_bundled_databases(locations(), dat("bible.db"));
        QVERIFY(!QFileInfo::exists(dat("bundled_editions.json")));

        // The only shipped file is the target itself, reached through a link.
        make_edition(res("DOVI_Re.db"), "DOVI_Re");
        QVERIFY(QDir().mkpath(app + "/data"));
        // A working database that is a link to the shipped file must not be merged into itself;
        // the comparison has to see through the link.
        QVERIFY(QFile::link(res("DOVI_Re.db"), target()));
        // Not JSON on purpose: a synchronisation that went on to write its record would replace
        // this text.
        write_bytes(dat("bundled_editions.json"), "left as it is");
        const QByteArray shipped = read_bytes(res("DOVI_Re.db"));
        merge_bundled_databases(locations(), target());
        QCOMPARE(read_bytes(dat("bundled_editions.json")), QByteArray("left as it is"));
        QVERIFY(read_bytes(res("DOVI_Re.db")) == shipped);
    }

    void unchanged_files_are_not_attached() {
        prepare_target();
        make_edition(res("a.db"), "ALPHA");
        // Recorded garbage would fail the moment it was attached.
        write_bytes(res("junk.db"), QByteArray("no database here ").repeated(100));
        // Both files are recorded with their present fingerprints, so neither may be opened as a
        // database; reading their bytes for the digest is all that happens to them.
        const QByteArray record = record_text(
            {{"a.db", bundle_print(res("a.db"))}, {"junk.db", bundle_print(res("junk.db"))}});
        write_bytes(dat("bundled_editions.json"), record);
        // The inode number tells a new file from one rewritten in place, which equal bytes cannot.
        const ino_t before = stat_of(dat("bundled_editions.json")).st_ino;

        merge_bundled_databases(locations(), target());

        // ALPHA is absent although a.db is there: the record decides what is merged, not the rows
        // found in the working database.
        QCOMPARE(edition_ids(target()), QStringList());
        QCOMPARE(read_bytes(dat("bundled_editions.json")), record);
        // Written again, as a new file put in place.
        QVERIFY(stat_of(dat("bundled_editions.json")).st_ino != before);
    }

    void changed_file_alone_is_merged_again() {
        prepare_target();
        make_edition(res("a.db"), "ALPHA");
        make_edition(res("b.db"), "BETA");
        merge_bundled_databases(locations(), target());
        const std::string alpha_print = bundle_print(res("a.db"));
        // From here ALPHA is recorded but has no rows. Merging a.db again would bring it back, so
        // its absence below shows that only b.db was read.
        remove_edition_rows(target(), "ALPHA");

        // One byte of one verse text, changed in the file itself.
        QByteArray bytes = read_bytes(res("b.db"));
        const qsizetype at = bytes.indexOf("BETA 1 2:2");
        QVERIFY(at >= 0);
        // Offset 9 is the last character of "BETA 1 2:2", the verse number in the text. The length
        // stays the same, so the file remains a valid database.
        bytes[at + 9] = '9';
        write_bytes(res("b.db"), bytes);

        merge_bundled_databases(locations(), target());
        QCOMPARE(edition_ids(target()), QStringList({"BETA"}));
        QCOMPARE(verse_text(target(), "BETA", 2, 2), QStringLiteral("BETA 1 2:9"));
        QCOMPARE(read_bytes(dat("bundled_editions.json")),
                 record_text({{"a.db", alpha_print}, {"b.db", bundle_print(res("b.db"))}}));

        // Rows that a newer file no longer holds stay in the working database.
        {
            SQLite::Database db(res("b.db").toStdString(), SQLite::OPEN_READWRITE);
            db.exec("DELETE FROM verses WHERE chapter = 2 AND verse = 3");
            db.exec("UPDATE verses SET verse_text = 'new' WHERE chapter = 1 AND verse = 1");
        }
        merge_bundled_databases(locations(), target());
        // The deleted verse is still there while the changed one is updated: a merge adds and
        // replaces rows but takes none away.
        QCOMPARE(verse_text(target(), "BETA", 2, 3), QStringLiteral("BETA 1 2:3"));
        QCOMPARE(verse_text(target(), "BETA", 1, 1), QStringLiteral("new"));
    }

    // ---- digests hashed ahead at start-up

    void digests_hashed_ahead_give_the_same_result() {
        prepare_target();
        make_edition(res("a.db"), "ALPHA");
        make_edition(res("b.db"), "BETA");
        DigestPrefetch ahead;
        // Started before the synchronisation, which is then given the helper. Whether its digests
        // are ready by that time must make no difference to the rows or the record.
        ahead.start(app + "/resources");
        merge_bundled_databases(locations(), target(), &ahead);
        QCOMPARE(edition_ids(target()), QStringList({"ALPHA", "BETA"}));
        QCOMPARE(read_bytes(dat("bundled_editions.json")),
                 record_text(
                     {{"a.db", bundle_print(res("a.db"))}, {"b.db", bundle_print(res("b.db"))}}));
    }

    // A start that fails before synchronising stops the helper; nothing it left behind
    // may be taken later.
    void stopped_hashing_ahead_leaves_the_synchronisation_to_hash() {
        prepare_target();
        make_edition(res("a.db"), "ALPHA");
        DigestPrefetch ahead;
        ahead.start(app + "/resources");
        ahead.stop();
        // A second stop must do no harm, so that clean-up code can call it without knowing whether
        // it was called before.
        ahead.stop();
        // The stopped helper is still passed in: the synchronisation has to cope with finding no
        // digests there and hash the files itself.
        merge_bundled_databases(locations(), target(), &ahead);
        QCOMPARE(edition_ids(target()), QStringList({"ALPHA"}));
        QCOMPARE(read_bytes(dat("bundled_editions.json")),
                 record_text({{"a.db", bundle_print(res("a.db"))}}));
    }

    void file_changed_after_hashing_ahead_is_hashed_again() {
        prepare_target();
        make_edition(res("a.db"), "ALPHA");
        // Merged once so that the record holds the print of the first content. A digest of that
        // content used after the change would match it, and the file would be skipped.
        merge_bundled_databases(locations(), target());
        DigestPrefetch ahead;
        ahead.start(app + "/resources");

        // Same length, one verse text changed: only its digest tells the file has changed.
        QByteArray bytes = read_bytes(res("a.db"));
        const qsizetype at = bytes.indexOf("ALPHA 1 2:2");
        QVERIFY(at >= 0);
        // Offset 10 is the last character of "ALPHA 1 2:2".
        bytes[at + 10] = '9';
        write_bytes(res("a.db"), bytes);

        merge_bundled_databases(locations(), target(), &ahead);
        // Reads 2:9 only if the file was hashed after the change. With the early digest the text
        // would still be 2:2.
        QCOMPARE(verse_text(target(), "ALPHA", 2, 2), QStringLiteral("ALPHA 1 2:9"));
        QCOMPARE(read_bytes(dat("bundled_editions.json")),
                 record_text({{"a.db", bundle_print(res("a.db"))}}));
    }

    void files_without_edition_tables_are_skipped_data() {
        QTest::addColumn<QString>("kind");
        // Each kind lacks one thing a shipped edition needs. Such a file is passed over without an
        // error, and it gets no member in the record.
        QTest::newRow("zero length") << "zero";
        QTest::newRow("no verses table") << "no verses";
        QTest::newRow("no books table") << "no books";
        // SQLite itself treats Books and books as the same name, but the check for the tables goes
        // by the exact spelling.
        QTest::newRow("tables in other letter case") << "case";
    }
    void files_without_edition_tables_are_skipped() {
        QFETCH(QString, kind);
        prepare_target();
        make_edition(res("good.db"), "GOOD");
        const QString odd = res("odd.db");
        if (kind == "zero") {
            write_bytes(odd, "");
        } else {
            SQLite::Database db(odd.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            if (kind != "no books") {
                db.exec(kind == "case" ? "CREATE TABLE Books (conical INTEGER PRIMARY KEY, osis "
                                         "TEXT, long_name TEXT, testament TEXT)"
                                       : "CREATE TABLE books (conical INTEGER PRIMARY KEY, osis "
                                         "TEXT, long_name TEXT, testament TEXT)");
            }
            db.exec(
                "CREATE TABLE editions (edition_id TEXT PRIMARY KEY, display_name TEXT, "
                "language_subtag TEXT, bcp47_tag TEXT, rights TEXT)");
            // A row that would show up among the edition ids if this file were merged after all.
            db.exec("INSERT INTO editions VALUES ('ODD', NULL, 'en', NULL, NULL)");
            if (kind != "no verses") {
                db.exec(
                    "CREATE TABLE verses (edition_id TEXT, conical INTEGER, chapter "
                    "INTEGER, verse INTEGER, verse_text TEXT)");
            }
        }
        // Only good.db is expected in the record; a member for odd.db would mark it as done.
        const QByteArray expected = record_text({{"good.db", bundle_print(res("good.db"))}});
        // The first round starts without a record, the second with the one just written. The odd
        // file must be passed over both times.
        for (int start = 0; start < 2; ++start) {
            merge_bundled_databases(locations(), target());
            QCOMPARE(edition_ids(target()), QStringList({"GOOD"}));
            QCOMPARE(read_bytes(dat("bundled_editions.json")), expected);
        }
    }

    void unusable_record_is_read_as_empty_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("with_print");
        // Rows that carry the right fingerprint show the record was not trusted.
        QTest::newRow("array") << QByteArray("[\"a.db\"]") << false;
        QTest::newRow("text") << QByteArray("\"a.db\"") << false;
        QTest::newRow("invalid JSON") << QByteArray("{\"a.db\": ") << false;
        // The two rows with a print hold only the offending bytes; the test builds the rest of the
        // record around them once the fingerprint is known.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") << true;
        QTest::newRow("invalid UTF-8") << QByteArray("\xFF") << true;
    }
    void unusable_record_is_read_as_empty() {
        QFETCH(QByteArray, content);
        QFETCH(bool, with_print);
        prepare_target();
        make_edition(res("a.db"), "ALPHA");
        const QByteArray good = record_text({{"a.db", bundle_print(res("a.db"))}});
        if (with_print) {
            // The byte-order mark goes in front of an otherwise perfect record. The invalid byte
            // becomes the name of a second member, next to a correct one for a.db.
            if (content.startsWith("\xEF")) {
                content += good;
            } else {
                content = "{\"a.db\": \"" + QByteArray::fromStdString(bundle_print(res("a.db"))) +
                          "\", \"" + content + "\": 1}";
            }
        }
        write_bytes(dat("bundled_editions.json"), content);

        merge_bundled_databases(locations(), target());
        // The working database started without editions, so ALPHA can only come from a merge. Had
        // the member for a.db been believed, the list would be empty.
        QCOMPARE(edition_ids(target()), QStringList({"ALPHA"}));
        // The unusable content is replaced by a proper record, so the next start can skip the
        // file.
        QCOMPARE(read_bytes(dat("bundled_editions.json")), good);
    }

    void value_other_than_current_print_merges_again_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("number") << QByteArray("5");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("object") << QByteArray("{\"print\": \"x\"}");
        // DIGEST and UPPER are placeholders, since the digest is known only after the test has
        // built its file.
        QTest::newRow("earlier version") << QByteArray("\"v1:DIGEST\"");
        QTest::newRow("digest alone") << QByteArray("\"DIGEST\"");
        QTest::newRow("upper-case digest") << QByteArray("\"v2:UPPER\"");
    }
    void value_other_than_current_print_merges_again() {
        QFETCH(QByteArray, value);
        prepare_target();
        make_edition(res("a.db"), "ALPHA");
        const QString digest = file_fingerprint(res("a.db"));
        // replace() changes the array in place and returns it, so the calls can be chained. Rows
        // without a placeholder stay as they are. The upper-case row shows that prints are
        // compared letter for letter.
        value.replace("DIGEST", digest.toLatin1()).replace("UPPER", digest.toUpper().toLatin1());
        write_bytes(dat("bundled_editions.json"), "{\"a.db\": " + value + "}");

        merge_bundled_databases(locations(), target());
        QCOMPARE(edition_ids(target()), QStringList({"ALPHA"}));
        QCOMPARE(read_bytes(dat("bundled_editions.json")),
                 record_text({{"a.db", bundle_print(res("a.db"))}}));
    }

    void members_of_files_no_longer_shipped_stay() {
        prepare_target();
        make_edition(res("a.db"), "ALPHA");
        // Neither file is in the resources folder. One value is not even a string, and it has to
        // survive the rewriting unchanged.
        write_bytes(dat("bundled_editions.json"),
                    "{\"old.db\": [1, \"x\"], \"gone.db\": \"v2:abc\"}");
        merge_bundled_databases(locations(), target());
        // nlohmann reads a list of pairs that each begin with a string as an object. The inner
        // pair begins with a number and so becomes an array, as in the record above.
        const nlohmann::json expected = {
            {"a.db", bundle_print(res("a.db"))}, {"gone.db", "v2:abc"}, {"old.db", {1, "x"}}};
        const QByteArray written = read_bytes(dat("bundled_editions.json"));
        QCOMPARE(parsed(written), expected);
        // The comparison of parsed values cannot see the order, as nlohmann::json sorts its
        // members itself; the positions in the written bytes do show it.
        QVERIFY(written.indexOf("\"a.db\"") < written.indexOf("\"gone.db\""));
        QVERIFY(written.indexOf("\"gone.db\"") < written.indexOf("\"old.db\""));
    }

    // ---- synchronisation: the copy

    void later_file_wins_except_for_books() {
        prepare_target();
        // Both files describe the same edition, book and verse and differ in the letter only. A.db
        // comes first in the order of the shipped files, B.db second.
        for (const char* letter : {"A", "B"}) {
            const std::string l = letter;
            fixture::write_edition_db(res(QString::fromStdString(l) + ".db"),
                                      {{1, "Gen", "Genesis " + l, "OT"}},
                                      {{"SAME", "Name " + l, "en"}},
                                      {{"SAME", 1, 1, 1, "text " + l}}, {{"SAME", 1, "Gen " + l}});
        }
        merge_bundled_databases(locations(), target());
        // A book already present is kept, so the first file's name stays. Edition, book name and
        // verse are replaced by the later file.
        QCOMPARE(column_texts(target(), "SELECT long_name FROM books"), QStringList({"Genesis A"}));
        QCOMPARE(column_texts(target(), "SELECT display_name FROM editions"),
                 QStringList({"Name B"}));
        QCOMPARE(column_texts(target(), "SELECT name FROM book_names"), QStringList({"Gen B"}));
        QCOMPARE(verse_text(target(), "SAME", 1, 1), QStringLiteral("text B"));
    }

    void failing_file_stops_the_synchronisation_data() {
        QTest::addColumn<bool>("is_database");
        QTest::newRow("not a database") << false;
        QTest::newRow("column mismatch") << true;
    }
    void failing_file_stops_the_synchronisation() {
        QFETCH(bool, is_database);
        prepare_target();
        // The failing file b.db lies between two good ones in the order of merging, which shows
        // what happens before and after a failure.
        make_edition(res("a.db"), "ALPHA");
        make_edition(res("c.db"), "GAMMA");
        const QString bad = res("b.db");
        if (is_database) {
            SQLite::Database db(bad.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec(fixture::EDITION_SCHEMA);
            // One column more than the working table has, so copying the verses fails although the
            // tables needed are there.
            db.exec("ALTER TABLE verses ADD COLUMN note TEXT");
            // Book 9 is in no other file. If it turned up in the working database, part of the
            // failed file would have been kept.
            db.exec("INSERT INTO books VALUES (9, 'Deut', 'Deuteronomy', 'OT')");
            db.exec("INSERT INTO editions VALUES ('BETA', NULL, 'en', NULL, NULL)");
            db.exec("INSERT INTO verses VALUES ('BETA', 9, 1, 1, 'text', 'note')");
        } else {
            write_bytes(bad, QByteArray("This is no SQLite database. ").repeated(200));
        }
        const QByteArray record = record_text({{"old.db", "v2:x"}});
        write_bytes(dat("bundled_editions.json"), record);

        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 merge_bundled_databases(locations(), target()));

        // a.db was merged before the failure and stays, nothing of b.db is kept, and c.db was not
        // reached.
        QCOMPARE(edition_ids(target()), QStringList({"ALPHA"}));
        QCOMPARE(column_texts(target(), "SELECT COUNT(*) FROM books WHERE conical = 9"),
                 QStringList({"0"}));
        // The record is left untouched by a failure, even for a.db, so the next start merges that
        // file again; doing so gives the same rows.
        QCOMPARE(read_bytes(dat("bundled_editions.json")), record);
        for (const QString& path : {target(), res("a.db"), bad}) {
            // The exception path has to close the connection as well, which also lets go of the
            // attached files.
            QCOMPARE(open_handles_to(path), 0);
        }
        SQLite::Database other(target().toStdString(), SQLite::OPEN_READWRITE);
        // A second connection can write, so no lock or open transaction was left on the working
        // database.
        other.exec("INSERT INTO editions VALUES ('LATER', NULL, 'en', NULL, NULL)");
        QCOMPARE(edition_ids(target()), QStringList({"ALPHA", "LATER"}));
    }

    // Start-up hands the record to the settings writer, so that its flush to disk runs
    // beside the window: the same bytes reach the file, a failure comes from the writer,
    // and a failed synchronisation hands it nothing.
    void record_handed_to_a_writer() {
        prepare_target();
        make_edition(res("a.db"), "ALPHA");
        {
            JsonFileWriter writer;
            merge_bundled_databases(locations(), target(), nullptr, &writer);
            // The write runs on another thread; without this wait the file might not be there yet
            // when it is read below.
            writer.flush();
        }
        QCOMPARE(read_bytes(dat("bundled_editions.json")),
                 record_text({{"a.db", bundle_print(res("a.db"))}}));
        QCOMPARE(edition_ids(target()), QStringList({"ALPHA"}));

        // A folder in the record's place: the merge itself succeeds, the writer reports.
        QVERIFY(QFile::remove(dat("bundled_editions.json")));
        // A folder under the record's name cannot be replaced by a file, so the write is bound to
        // fail.
        QVERIFY(QDir().mkpath(dat("bundled_editions.json")));
        make_edition(res("b.db"), "BETA");
        {
            JsonFileWriter writer;
            // Must not throw: from here on the record is the writer's concern, and the failure
            // comes out at the flush.
            merge_bundled_databases(locations(), target(), nullptr, &writer);
            try {
                writer.flush();
                QFAIL("no failure reported");
            } catch (const std::runtime_error& e) {
                QVERIFY2(QString::fromUtf8(e.what()).contains(dat("bundled_editions.json")),
                         e.what());
            }
        }
        // BETA arrived although the record could not be written. The rows do not wait for the
        // record.
        QCOMPARE(edition_ids(target()), QStringList({"ALPHA", "BETA"}));

        QVERIFY(QDir(dat("bundled_editions.json")).removeRecursively());
        // Puts a plain record back, so that any write by the failing synchronisation below would
        // be visible.
        write_bytes(dat("bundled_editions.json"), "{}");
        write_bytes(res("c.db"), QByteArray("This is no SQLite database. ").repeated(200));
        {
            JsonFileWriter writer;
            QVERIFY_THROWS_EXCEPTION(
                std::runtime_error,
                merge_bundled_databases(locations(), target(), nullptr, &writer));
            // Passes without an exception and leaves the record as it was, since the failed
            // synchronisation submitted nothing.
            writer.flush();
        }
        QCOMPARE(read_bytes(dat("bundled_editions.json")), QByteArray("{}"));
    }

    void connection_is_closed_after_success() {
        prepare_target();
        make_edition(res("a.db"), "ALPHA");
        merge_bundled_databases(locations(), target());
        // Counted through the process's own descriptors, so a connection kept open somewhere is
        // noticed even if it holds no lock.
        QCOMPARE(open_handles_to(target()), 0);
        QCOMPARE(open_handles_to(res("a.db")), 0);
    }

    // The XDG rules: a relative or empty XDG_DATA_HOME is ignored; without an absolute HOME
    // there is no user's data folder at all, rather than one under the root folder.
    void user_data_folder_follows_the_rules_data() {
        QTest::addColumn<QByteArray>("xdg");
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QString>("expected");  // empty: none
        // The trailing slash is dropped in the result.
        QTest::newRow("absolute XDG_DATA_HOME")
            << QByteArray("/srv/d/") << QByteArray("/home/u") << QStringLiteral("/srv/d");
        QTest::newRow("relative XDG_DATA_HOME") << QByteArray("rel/data") << QByteArray("/home/u")
                                                << QStringLiteral("/home/u/.local/share");
        QTest::newRow("dot XDG_DATA_HOME")
            << QByteArray(".") << QByteArray("/home/u") << QStringLiteral("/home/u/.local/share");
        QTest::newRow("empty XDG_DATA_HOME")
            << QByteArray("") << QByteArray("/home/u") << QStringLiteral("/home/u/.local/share");
        // A default-made QByteArray is null, which stands for a variable that is not set, as
        // opposed to one set to empty text.
        QTest::newRow("HOME unset") << QByteArray() << QByteArray() << QString();
        QTest::newRow("HOME relative") << QByteArray() << QByteArray("home/u") << QString();
        QTest::newRow("both relative") << QByteArray("d") << QByteArray("u") << QString();
        // An absolute XDG_DATA_HOME is enough by itself; HOME matters only as the fallback.
        QTest::newRow("XDG_DATA_HOME without HOME")
            << QByteArray("/srv/d") << QByteArray() << QStringLiteral("/srv/d");
    }
    void user_data_folder_follows_the_rules() {
        QFETCH(QByteArray, xdg);
        QFETCH(QByteArray, home);
        QFETCH(QString, expected);
        const std::optional<QString> folder = user_data_folder(xdg, home);
        QCOMPARE(folder.value_or(QString()), expected);
        // Needed besides the comparison above, where no folder and a folder with an empty name
        // would look alike.
        QCOMPARE(folder.has_value(), !expected.isEmpty());
    }

    // A lock another connection holds is waited for, then named as a lock: no advice to
    // move the reader's database aside, and the file is left as it was.
    void locked_working_db_is_named_in_use() {
        make_edition(res("DOVI_Re.db"), "DOVI_Re");
        QVERIFY(QDir().mkpath(app + "/data"));
        make_edition(target(), "MINE");
        // Read before the other connection opens the file. On POSIX systems, closing any
        // descriptor of a file drops the locks the process holds on it, so reading it during the
        // transaction could undo the lock.
        const QByteArray before = read_bytes(target());
        SQLite::Database holder(target().toStdString(), SQLite::OPEN_READWRITE);
        // An exclusive transaction keeps out readers as well as writers. It is held by this same
        // thread, so provisioning has to give up after a while; nothing can release the lock in
        // the meantime.
        holder.exec("BEGIN EXCLUSIVE");
        try {
            provision_working_db(locations());
            QFAIL("provisioning did not fail");
        } catch (const std::runtime_error& error) {
            const QString message = QString::fromUtf8(error.what());
            QVERIFY2(message.startsWith(QStringLiteral("Another program is using the working "
                                                       "database ") +
                                        target()),
                     error.what());
            QVERIFY2(!message.contains(QStringLiteral("damaged")), error.what());
            QVERIFY2(!message.contains(QStringLiteral("Move it aside")), error.what());
        }
        // Releases the lock before the bytes are compared, for the same reason that they were
        // first read before it was taken.
        holder.exec("ROLLBACK");
        QVERIFY(read_bytes(target()) == before);
        // Once the lock is gone, the same start goes through.
        QCOMPARE(provision_working_db(locations()), target());
    }

    // Moving the file aside is advised for a file that is no working database or that the
    // engine's own check finds damaged, and for nothing else.
    void damaged_working_db_advice_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("advised");
        QTest::newRow("text file") << QByteArray("no database here ").repeated(300) << true;
        // SQLite opens a file of zero length as a new, empty database, so this case needs a check
        // of its own beyond the opening.
        QTest::newRow("empty file") << QByteArray("") << true;
        // The 16 bytes of the signature, its closing zero included, and 84 zeros make 100 bytes,
        // the size of the SQLite header. The length is given because the array would otherwise end
        // before the zero byte.
        QTest::newRow("header only")
            << QByteArray("SQLite format 3\0", 16) + QByteArray(84, '\0') << true;
    }
    void damaged_working_db_advice() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, advised);
        make_edition(res("DOVI_Re.db"), "DOVI_Re");
        QVERIFY(QDir().mkpath(app + "/data"));
        write_bytes(target(), bytes);
        try {
            provision_working_db(locations());
            QFAIL("provisioning did not fail");
        } catch (const std::runtime_error& error) {
            const QString message = QString::fromUtf8(error.what());
            QVERIFY2(message.contains(target()), error.what());
            QCOMPARE(message.contains(QStringLiteral("Move it aside")), advised);
        }
        // Advice is all the reader gets: the file itself must not be repaired, replaced or
        // emptied.
        QVERIFY(read_bytes(target()) == bytes);
    }

    // The shipped files are attached read-only: a write-ahead log left beside one is neither
    // replayed into it nor removed, so the shipped folder stays byte for byte as it was.
    void shipped_files_are_attached_read_only() {
        prepare_target();
        const QString shipped = res("a.db");
        // Prepared outside the resources folder, so that only the two copied files, database and
        // log, lie there when the synchronisation runs.
        const QString staged = tmp->path() + "/staged.db";
        make_edition(staged, "ALPHA");
        {
            // A committed change kept in the log only: copied while the writer still holds it.
            SQLite::Database writer(staged.toStdString(), SQLite::OPEN_READWRITE);
            writer.exec("PRAGMA journal_mode = WAL");
            // Keeps SQLite from moving the log into the database by itself, so the update stays in
            // the log.
            writer.exec("PRAGMA wal_autocheckpoint = 0");
            writer.exec("UPDATE verses SET verse_text = 'from the log'");
            // Both copies are made before the block ends: when the last connection closes, SQLite
            // writes the log back into the database and removes it.
            QVERIFY(QFile::copy(staged, shipped));
            QVERIFY(QFile::copy(staged + "-wal", shipped + "-wal"));
        }
        const QByteArray main_bytes = read_bytes(shipped);
        const QByteArray log_bytes = read_bytes(shipped + "-wal");
        // Guards the comparison below, which would also hold for two empty arrays if the log had
        // not been copied.
        QVERIFY(!log_bytes.isEmpty());

        merge_bundled_databases(locations(), target());

        QCOMPARE(edition_ids(target()), QStringList({"ALPHA"}));
        QVERIFY(read_bytes(shipped) == main_bytes);
        QVERIFY(read_bytes(shipped + "-wal") == log_bytes);
        // An ordinary connection to a database in WAL mode would create this shared-memory file
        // beside it.
        QVERIFY(!QFileInfo::exists(shipped + "-shm"));
    }

    // A write that keeps failing the same way is reported once, not at every change nor
    // twice at close; a write that succeeds makes the next failure news again.
    void writer_reports_a_failure_once() {
        // The path leads through a regular file, so no folder can be made there and every write to
        // it fails.
        const QString blocked = tmp->path() + "/file/settings.json";
        write_bytes(tmp->path() + "/file", "a file where a folder should be");
        const QString fine = tmp->path() + "/fine.json";
        JsonFileWriter writer;
        // Submits one write, waits for it, and counts the exceptions. Either call may be the one
        // that reports, so both are caught; a failure reported twice would give 2.
        const auto failures = [&](const QString& path) {
            int count = 0;
            try {
                writer.submit(path, "{}");
            } catch (const std::runtime_error&) {
                ++count;
            }
            try {
                writer.flush();
            } catch (const std::runtime_error&) {
                ++count;
            }
            return count;
        };
        // The first failure is news, the next two repeat it and stay silent. The successful write
        // to the other path clears that memory, so the same failure counts again at the end.
        QCOMPARE(failures(blocked), 1);
        QCOMPARE(failures(blocked), 0);
        QCOMPARE(failures(blocked), 0);
        QCOMPARE(failures(fine), 0);
        QCOMPARE(read_bytes(fine), QByteArray("{}"));
        QCOMPARE(failures(blocked), 1);
    }

    // Tied to the "v2:" that bundle_print() puts in front of each digest: if the version changes,
    // the expected records here have to change with it.
    void sync_version_is_two() { QCOMPARE(BUNDLE_SYNC_VERSION, 2); }
};

// Supplies a main() with a QCoreApplication and no window system. The application object is needed
// for applicationFilePath() in the test of the executable's folder.
QTEST_GUILESS_MAIN(TestFiles)
#include "test_files.moc"
