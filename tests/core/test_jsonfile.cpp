/*
 * Checks reading and writing of JSON files: what read_json_file takes or turns away, the exact
 * bytes write_json_file leaves, and what either does when the file system refuses. Qt Test runs
 * init before each test and each data row, so every case starts with an empty temporary directory
 * and a path in it where nothing exists yet. Tests put raw bytes there with write_bytes, not with
 * the writer under test, so a fault in the writer cannot hide one in the reader. Results are
 * compared byte for byte through read_bytes. Tests that depend on permissions skip themselves for
 * a user whom permissions do not bind.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "files/jsonfile.h"
#include "settings_writes.h"

using json = nlohmann::ordered_json;

namespace {

// A failed check in here marks the running test as failed but returns only from this helper, so
// the caller goes on to its next line. The file is flushed and closed when the QFile goes out of
// scope, before the reader opens the same path.
void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file that cannot be opened gives an empty array, just as an empty file does. The callers
// compare with non-empty bytes, so a missing file still fails their comparison.
QByteArray read_bytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

}  // namespace

class TestJsonFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        // Assigning a new directory destroys the one of the case before, which removes its files.
        // No case can see what another left.
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        path_ = dir_->filePath(QStringLiteral("file.json"));
    }

    void read_rejects_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("blanks only") << QByteArray(" \n\t ");
        QTest::newRow("byte-order mark before an object") << QByteArray("\xEF\xBB\xBF{}");
        QTest::newRow("byte-order mark alone") << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("invalid UTF-8 in a string") << QByteArray("{\"a\": \"x\xFFy\"}");
        QTest::newRow("Latin-1 text") << QByteArray("{\"a\": \"caf\xE9\"}");
        // C0 AF is a two-byte spelling of U+002F, the slash, which has a one-byte form. UTF-8
        // allows only the shortest form, so the reader has to refuse it.
        QTest::newRow("overlong encoding") << QByteArray("{\"a\": \"\xC0\xAF\"}");
        // ED A0 80 decodes to U+D800, half of a UTF-16 pair. UTF-8 has no valid encoding for
        // surrogates.
        QTest::newRow("encoded surrogate") << QByteArray("{\"a\": \"\xED\xA0\x80\"}");
        // E2 announces a three-byte character, but the closing quote comes after two bytes.
        QTest::newRow("truncated sequence") << QByteArray("{\"a\": \"\xE2\x82\"}");
        QTest::newRow("unclosed object") << QByteArray("{\"a\": 1");
        QTest::newRow("trailing text") << QByteArray("{} x");
        QTest::newRow("two values") << QByteArray("{}{}");
        QTest::newRow("trailing comma") << QByteArray("{\"a\": 1,}");
        QTest::newRow("comment") << QByteArray("// note\n{}");
        QTest::newRow("single quotes") << QByteArray("{'a': 1}");
        // nlohmann alone stops at a NUL byte and accepts what came before it.
        QTest::newRow("NUL after the value") << QByteArray("{}\0", 3);
        // The length is given because a QByteArray made from a plain C string would end at the
        // first NUL. The seven bytes are the two braces, the NUL and the four characters after it.
        QTest::newRow("NUL then text") << QByteArray("{}\0{\"a\"", 7);
        QTest::newRow("lone escaped surrogate") << QByteArray("{\"a\": \"\\ud800\"}");
        QTest::newRow("UTF-16 text") << QByteArray("{\0}\0", 4);
    }
    void read_rejects() {
        QFETCH(QByteArray, bytes);
        write_bytes(path_, bytes);
        QVERIFY(!read_json_file(path_).has_value());
    }

    void read_missing_or_unreadable() {
        QVERIFY(!read_json_file(path_).has_value());
        // Something exists at this path, unlike in the check above, but it holds no bytes to
        // parse. Both give no value and neither throws.
        QVERIFY(!read_json_file(dir_->path()).has_value());  // a directory
    }

    void read_without_permission() {
        write_bytes(path_, "{}");
        QVERIFY(QFile::setPermissions(path_, QFileDevice::WriteOwner));
        // Root may read a file whatever its mode says, so the refusal cannot be provoked there.
        // Asking the system is surer than looking at the user id.
        if (::access(QFile::encodeName(path_).constData(), R_OK) == 0) {
            QSKIP("the file stays readable for this user (root)");
        }
        QVERIFY(!read_json_file(path_).has_value());
    }

    void read_accepts_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("compact");
        QTest::newRow("empty object") << QByteArray("{}") << QByteArray("{}");
        QTest::newRow("surrounding blanks")
            << QByteArray("\n  {\"a\": 1}\r\n") << QByteArray("{\"a\":1}");
        QTest::newRow("member order kept")
            << QByteArray("{\"b\": 1, \"a\": 2}") << QByteArray("{\"b\":1,\"a\":2}");
        // The four bytes F0 9D 94 85 are U+1D505, a character beyond the 16-bit range. The next
        // row spells the same text as the surrogate pair d835 dd05, and both must read as the same
        // string.
        QTest::newRow("raw UTF-8") << QByteArray("{\"a\": \"\xC3\xA9\xF0\x9D\x94\x85\"}")
                                   << QByteArray("{\"a\":\"\xC3\xA9\xF0\x9D\x94\x85\"}");
        QTest::newRow("escapes") << QByteArray("{\"a\": \"\\u00e9\\ud835\\udd05\"}")
                                 << QByteArray("{\"a\":\"\xC3\xA9\xF0\x9D\x94\x85\"}");
        // The reader returns any JSON value; what a non-object means is the caller's choice.
        QTest::newRow("array") << QByteArray("[1, 2.5, null]") << QByteArray("[1,2.5,null]");
        QTest::newRow("scalar") << QByteArray("7") << QByteArray("7");
    }
    void read_accepts() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, compact);
        write_bytes(path_, bytes);
        const auto value = read_json_file(path_);
        QVERIFY(value.has_value());
        // An indent of -1 gives the compact form, and the last argument leaves non-ASCII text as
        // raw UTF-8. Without it the expected bytes C3 A9 would come out as an escape.
        QCOMPARE(QByteArray::fromStdString(value->dump(-1, ' ', false)), compact);
    }

    // The rows fix the layout on disk: two blanks for each level, empty objects on one line,
    // non-ASCII text as lower-case escapes, members in their given order and no newline at the
    // end.
    void written_form_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty object") << QStringLiteral("{}") << QByteArray("{}");
        QTest::newRow("nested") << QStringLiteral(R"({"a": true, "b": [1, {"c": null}], "d": {}})")
                                << QByteArray(
                                       "{\n"
                                       "  \"a\": true,\n"
                                       "  \"b\": [\n"
                                       "    1,\n"
                                       "    {\n"
                                       "      \"c\": null\n"
                                       "    }\n"
                                       "  ],\n"
                                       "  \"d\": {}\n"
                                       "}");
        QTest::newRow("non-ASCII escaped")
            << QString::fromUtf8("{\"\xC3\xA9\": \"a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x94\x85\"}")
            << QByteArray("{\n  \"\\u00e9\": \"a\\u00e9\\u20ac\\ud835\\udd05\"\n}");
        QTest::newRow("member order kept")
            << QStringLiteral(R"({"z": 1, "a": 2})") << QByteArray("{\n  \"z\": 1,\n  \"a\": 2\n}");
    }
    // Checks the form twice, as text from json_written_form and as bytes in the file, so the two
    // cannot drift apart. Reading the file back then shows that the escapes lose nothing.
    void written_form() {
        QFETCH(QString, source);
        QFETCH(QByteArray, expected);
        const json value = json::parse(source.toStdString());
        QCOMPARE(QByteArray::fromStdString(json_written_form(value)), expected);
        write_json_file(path_, value);
        QCOMPARE(read_bytes(path_), expected);
        const auto back = read_json_file(path_);
        QVERIFY(back.has_value());
        QVERIFY(*back == value);
    }

    void write_replaces_whole_file() {
        // The old content is much longer than the two bytes that replace it. A write over the old
        // bytes without cutting the file would leave a tail of x.
        write_bytes(path_, QByteArray(4096, 'x'));
        write_json_file(path_, json::object());
        QCOMPARE(read_bytes(path_), QByteArray("{}"));
        // Atomic replacement leaves no temporary file behind.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("file.json")});
    }

    // The first write comes before the counter exists, so there is a file to replace and the
    // expected count of 1 belongs to the second write alone.
    void write_replaces_by_one_rename() {
        write_json_file(path_, json::object());
        FileWrites writes(path_);
        json value = json::object();
        value["a"] = 1;
        write_json_file(path_, value);
        QCOMPARE(writes.take(), 1);
        QCOMPARE(read_bytes(path_), QByteArray("{\n  \"a\": 1\n}"));
    }

    void write_failure_data() {
        QTest::addColumn<QString>("relative");
        QTest::newRow("missing directory") << QStringLiteral("missing/file.json");
        QTest::newRow("parent is a file") << QStringLiteral("plain/file.json");
        QTest::newRow("path is a directory") << QStringLiteral("folder");
    }
    void write_failure() {
        QFETCH(QString, relative);
        // Serves two purposes: it makes plain/file.json a path whose parent is no directory, and
        // its content shows afterwards that the failed write touched nothing beside its target.
        write_bytes(dir_->filePath(QStringLiteral("plain")), "keep");
        QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("folder")));
        const QString path = dir_->filePath(relative);
        try {
            write_json_file(path, json::object());
            QFAIL("write_json_file did not throw");
        } catch (const std::runtime_error& error) {
            const QString message = QString::fromUtf8(error.what());
            QVERIFY2(message.contains(path), qPrintable(message));
            // The system's own reason follows the path.
            QVERIFY2(message.size() > path.size() + 16, qPrintable(message));
        }
        QCOMPARE(read_bytes(dir_->filePath(QStringLiteral("plain"))), QByteArray("keep"));
        QVERIFY(QFileInfo(dir_->filePath(QStringLiteral("folder"))).isDir());
    }

    void write_failure_keeps_old_file() {
        write_bytes(path_, "{\"old\": 1}");
        // Without write permission on the directory no entry can be made or renamed in it,
        // although the file itself stays writable. This makes a write by replacement fail before
        // the old file is touched.
        QVERIFY(
            QFile::setPermissions(dir_->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const bool writable = ::access(QFile::encodeName(dir_->path()).constData(), W_OK) == 0;
        if (!writable) {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, write_json_file(path_, json::object()));
        }
        // Permission comes back before the skip below leaves the function, since the temporary
        // directory could not remove its own content without it.
        QVERIFY(QFile::setPermissions(dir_->path(), QFileDevice::ReadOwner |
                                                        QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner));
        if (writable) {
            QSKIP("the directory stays writable for this user (root)");
        }
        QCOMPARE(read_bytes(path_), QByteArray("{\"old\": 1}"));
    }

    // Files no writer of the program makes: too deep, too large, too many members, or not a
    // regular file. Each reads as unreadable (or whole, for many members), at once.
    void hostile_files_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("readable");
        // Wraps the number 1 in depth pairs of brackets: nested(2, "[", "]") gives [[1]]. The
        // opening part may hold a member name, as the row of nested objects does.
        const auto nested = [](int depth, const char* open, const char* close) {
            return QByteArray(open).repeated(depth) + "1" + QByteArray(close).repeated(depth);
        };
        QTest::newRow("60,000 nested arrays in a member")
            << "{\"x\":" + nested(60000, "[", "]") + "}" << int(SETTINGS_MAX_BYTES) << false;
        QTest::newRow("100,000 nested objects")
            << nested(100000, "{\"a\":", "}") << int(RECORD_MAX_BYTES) << false;
        QTest::newRow("nesting one beyond the bound")
            << nested(JSON_MAX_DEPTH + 1, "[", "]") << int(SETTINGS_MAX_BYTES) << false;
        QTest::newRow("nesting at the bound")
            << nested(JSON_MAX_DEPTH, "[", "]") << int(SETTINGS_MAX_BYTES) << true;
        // Two braces and the limit less one in blanks make the limit plus one. Blanks after a
        // value are valid JSON, so the size alone decides here; the next row has one blank fewer
        // and reads, so the limit itself is allowed.
        QTest::newRow("one byte over the size")
            << QByteArray("{}") + QByteArray(int(SETTINGS_MAX_BYTES) - 1, ' ')
            << int(SETTINGS_MAX_BYTES) << false;
        QTest::newRow("at the size")
            << QByteArray("{}") + QByteArray(int(SETTINGS_MAX_BYTES) - 2, ' ')
            << int(SETTINGS_MAX_BYTES) << true;
        QByteArray members = "{";
        // Base 36 keeps the names short and all different: 35 becomes z and 36 becomes 10. None of
        // them holds an underscore, so the last member, end_, is a new name too and the total is
        // 1,000,001.
        for (int i = 0; i < 1000000; ++i) {
            members += "\"" + QByteArray::number(i, 36) + "\":0,";
        }
        members += "\"end_\":1}";
        QTest::newRow("a million members") << members << int(RECORD_MAX_BYTES) << true;
    }
    void hostile_files() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, limit);
        QFETCH(bool, readable);
        write_bytes(path_, bytes);
        const auto value = read_json_file(path_, std::size_t(limit));
        QCOMPARE(value.has_value(), readable);
        // Only the row with a million members gets in here. The other readable rows hold an array
        // or an empty object.
        if (value && value->is_object() && !value->empty()) {
            QCOMPARE(value->size(), std::size_t(1000001));
            QVERIFY(value->rbegin().key() == "end_");
            // Written back at once too, not member by member against all the others.
            write_json_file(path_, *value);
        }
    }

    void repeated_member_keeps_first_place_and_last_value() {
        write_bytes(path_, "{\"a\": 1, \"b\": 2, \"a\": {\"c\": 3}}");
        const auto value = read_json_file(path_);
        QVERIFY(value.has_value());
        // The second a replaces the whole earlier value, 1, but keeps its place before b. A reader
        // that appended repeated members would give b first, or a twice.
        QCOMPARE(QByteArray::fromStdString(value->dump()), QByteArray("{\"a\":{\"c\":3},\"b\":2}"));
    }

    void special_files_are_not_read_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link to /dev/zero") << "/dev/zero";
        QTest::newRow("link to /dev/urandom") << "/dev/urandom";
        QTest::newRow("FIFO without a writer") << "fifo";
        QTest::newRow("directory") << "directory";
    }
    void special_files_are_not_read() {
        QFETCH(QString, kind);
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path_).constData(), 0600), 0);
        } else if (kind == QLatin1String("directory")) {
            QVERIFY(QDir().mkdir(path_));
        } else {
            QVERIFY(QFile::link(kind, path_));
        }
        // A file of a wrong kind gives no value and leaves the error unset. The error is kept for
        // a file that is there but cannot be opened, as the next test shows.
        std::error_code error;
        QVERIFY(!read_json_file(path_, RECORD_MAX_BYTES, &error).has_value());
        QVERIFY(!error);
    }

    void unopenable_file_reports_why() {
        write_bytes(path_, "{}");
        std::error_code error;
        QVERIFY(read_json_file(path_, SETTINGS_MAX_BYTES, &error).has_value());
        QVERIFY(!error);
        QVERIFY(!read_json_file(dir_->filePath("missing.json"), SETTINGS_MAX_BYTES, &error));
        QVERIFY(!error);
        QVERIFY(QFile::setPermissions(path_, QFileDevice::WriteOwner));
        if (::access(QFile::encodeName(path_).constData(), R_OK) == 0) {
            QSKIP("permissions do not bind this user (root)");
        }
        QVERIFY(!read_json_file(path_, SETTINGS_MAX_BYTES, &error).has_value());
        // Two error codes are equal only if their categories match as well as their numbers, so
        // the reader must report in the generic category.
        QCOMPARE(error, std::make_error_code(std::errc::permission_denied));
    }

    // What killed writers left is removed by the next write; a living writer's temporary
    // (locked) and other files beside the target stay.
    void write_removes_strays_of_killed_writers() {
        const QString stray = path_ + QStringLiteral(".tmp-k3x9a");
        const QString alive = path_ + QStringLiteral(".tmp-zz");
        write_bytes(stray, "{\"half");
        write_bytes(alive, "{");
        write_bytes(path_ + QStringLiteral(".bak"), "{}");
        // Has the prefix of a temporary but a dot further on. It must stay, so the prefix alone
        // does not mark a file as a stray.
        write_bytes(path_ + QStringLiteral(".tmp-not.ours"), "{}");
        // A lock from flock belongs to the open file, not to the process. This descriptor
        // therefore stands for another living writer, even though the write below runs in the same
        // process.
        const int held = ::open(QFile::encodeName(alive).constData(), O_RDONLY);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX), 0);
        write_json_file(path_, json::object());
        ::close(held);
        QVERIFY(!QFileInfo::exists(stray));
        QVERIFY(QFileInfo::exists(alive));
        QVERIFY(QFileInfo::exists(path_ + QStringLiteral(".bak")));
        QVERIFY(QFileInfo::exists(path_ + QStringLiteral(".tmp-not.ours")));
        QCOMPARE(read_bytes(path_), QByteArray("{}"));
    }

private:
    // Held by pointer so that init can replace it for each case.
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
};

QTEST_GUILESS_MAIN(TestJsonFile)
#include "test_jsonfile.moc"
