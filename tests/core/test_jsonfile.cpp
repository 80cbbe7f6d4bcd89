#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "jsonfile.h"
#include "settings_writes.h"

using json = nlohmann::ordered_json;

namespace {

void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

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
        QTest::newRow("overlong encoding") << QByteArray("{\"a\": \"\xC0\xAF\"}");
        QTest::newRow("encoded surrogate") << QByteArray("{\"a\": \"\xED\xA0\x80\"}");
        QTest::newRow("truncated sequence") << QByteArray("{\"a\": \"\xE2\x82\"}");
        QTest::newRow("unclosed object") << QByteArray("{\"a\": 1");
        QTest::newRow("trailing text") << QByteArray("{} x");
        QTest::newRow("two values") << QByteArray("{}{}");
        QTest::newRow("trailing comma") << QByteArray("{\"a\": 1,}");
        QTest::newRow("comment") << QByteArray("// note\n{}");
        QTest::newRow("single quotes") << QByteArray("{'a': 1}");
        // nlohmann alone stops at a NUL byte and accepts what came before it.
        QTest::newRow("NUL after the value") << QByteArray("{}\0", 3);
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
        QVERIFY(!read_json_file(dir_->path()).has_value());  // a directory
    }

    void read_without_permission() {
        write_bytes(path_, "{}");
        QVERIFY(QFile::setPermissions(path_, QFileDevice::WriteOwner));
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
        QCOMPARE(QByteArray::fromStdString(value->dump(-1, ' ', false)), compact);
    }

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
        write_bytes(path_, QByteArray(4096, 'x'));
        write_json_file(path_, json::object());
        QCOMPARE(read_bytes(path_), QByteArray("{}"));
        // Atomic replacement leaves no temporary file behind.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("file.json")});
    }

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
        QVERIFY(
            QFile::setPermissions(dir_->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const bool writable = ::access(QFile::encodeName(dir_->path()).constData(), W_OK) == 0;
        if (!writable) {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, write_json_file(path_, json::object()));
        }
        QVERIFY(QFile::setPermissions(dir_->path(), QFileDevice::ReadOwner |
                                                        QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner));
        if (writable) {
            QSKIP("the directory stays writable for this user (root)");
        }
        QCOMPARE(read_bytes(path_), QByteArray("{\"old\": 1}"));
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
};

QTEST_GUILESS_MAIN(TestJsonFile)
#include "test_jsonfile.moc"
