// The widget-free download code: catalogue reading with its fallbacks, address checks, real
// transfers against servers on 127.0.0.1, and whole additions of editions from there.

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "fixturedb.h"
#include "httpfixture.h"
#include "net/download.h"
#include "net/editiondownload.h"
#include "net/transfer.h"
#include "store/repo.h"
#include "testutil.h"

namespace {

// Runs the download code against two local servers and compares the messages, the bodies and the
// files left on disk. initTestCase fills a folder for the static server and gives the scripted
// server routes that fail, stall or redirect in set ways; the tests share both servers, and some
// add and remove files in that folder. Single transfers go through transferred(), which makes a
// call that returns or throws out of an asynchronous transfer, and whole additions through
// run_to_end(), which gathers the signals of one EditionDownload. error_of turns a thrown
// exception into its message, and gives an empty string when nothing was thrown.
QString error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// A max_bytes of 0 sets no cap: the 70,000-byte payload passes with it. The text is the subject of
// messages such as "The download is larger than ...".
TransferLimits within(int stall_ms, qint64 max_bytes = 0) {
    return TransferLimits{stall_ms, max_bytes, QStringLiteral("The download")};
}

// Runs one transfer to its end on an event loop of its own, as the program's event loop runs
// it, into memory (empty path) or a file; returns the body, or throws the transfer's message.
QByteArray transferred(const QUrl& url, const QString& path, const TransferLimits& limits) {
    Transfer transfer;
    QEventLoop loop;
    // Connected before start(), so that an end reported during start() is not missed.
    QObject::connect(&transfer, &Transfer::finished, &loop, &QEventLoop::quit);
    transfer.start(url, path, limits);
    // A transfer that is already over after start() has sent its signal before the loop runs. A
    // quit() before exec() has no effect, so entering the loop then would wait forever.
    if (transfer.running()) {
        loop.exec();
    }
    // An empty error text means success; anything else is thrown, so that error_of can pick it up.
    if (!transfer.error().isEmpty()) {
        throw std::runtime_error(transfer.error().toStdString());
    }
    return transfer.body();
}

// What one run of an EditionDownload said, from its start to its end.
struct Run {
    QStringList started;
    QString outcome;
    bool added = false;
    QList<CatalogueEntry> entries;
    bool ended = false;
};

// Begins a run with begin and waits for its end: finished(), or the catalogue's entries.
Run run_to_end(EditionDownload& download, const std::function<void()>& begin) {
    Run run;
    QEventLoop loop;
    const auto end = [&] {
        run.ended = true;
        loop.quit();
    };
    // The context object of the three connections. It is declared after run and loop and so
    // destroyed before them, which cuts the connections on return: a download that lives longer
    // cannot write into these locals, and a second run on the same download reports only to its
    // own Run.
    QObject guard;
    QObject::connect(&download, &EditionDownload::started, &guard,
                     [&](const QString& status) { run.started << status; });
    QObject::connect(&download, &EditionDownload::finished, &guard,
                     [&](const QString& outcome, bool added) {
                         run.outcome = outcome;
                         run.added = added;
                         end();
                     });
    QObject::connect(&download, &EditionDownload::catalogue_read, &guard,
                     [&](const QList<CatalogueEntry>& entries) {
                         run.entries = entries;
                         end();
                     });
    begin();
    // The end may come while begin() is still running, as it can for an entry refused at once. Its
    // quit() would be lost, so the loop is entered only if the end is still to come.
    if (!run.ended) {
        // An upper bound of 30 seconds: a run that never ends returns with its default values and
        // fails the caller's checks instead of hanging the program.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return run;
}

}  // namespace

class TestDownload : public QObject {
    Q_OBJECT

private:
    // Declared before files, so the server is destroyed before the folder it serves is deleted.
    QTemporaryDir served;
    std::unique_ptr<httpfixture::StaticServer> files;
    httpfixture::ScriptedServer scripted;
    QByteArray payload;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(served.isValid());
        // 70,000 bytes lie just above the 65,536-byte cap that a later test sets. The repeating
        // alphabet makes content that arrives shifted or out of place differ from the original.
        for (int i = 0; i < 70000; ++i) {
            payload += char('a' + i % 26);
        }
        QVERIFY(testutil::write_bytes(served.filePath(QStringLiteral("payload.db")), payload));
        files = std::make_unique<httpfixture::StaticServer>(served.path());
        QString error;
        QVERIFY2(files->start(&error), qPrintable(error));
        QVERIFY(scripted.start());

        using httpfixture::response;
        using httpfixture::send;
        scripted.route("/error.db", send(response(500, "Internal Server Error", "boom")));
        scripted.route("/gone.db", send(response(404, "Not Found", "nothing here")));
        // The last argument is the announced length: 100 bytes are sent where 5,000 are promised,
        // so the end of the connection must count as a failure.
        scripted.route("/short.db", send(response(200, "OK", QByteArray(100, 'x'), 5000)));
        scripted.route("/silent.json", httpfixture::stall());
        // The route redirects to itself, so following it never reaches a body and only a limit on
        // redirects ends it.
        scripted.route("/loop.db",
                       send(response(302, "Found", {}, std::nullopt,
                                     "Location: " + scripted.base().toUtf8() + "loop.db\r\n")));
        // A redirect from the web to a local file, which the transfer must refuse instead of
        // opening.
        scripted.route("/tofile.db", send(response(302, "Found", {}, std::nullopt,
                                                   "Location: file:///etc/passwd\r\n")));
        // An edition file cut in half, served with the half's length: the transfer is whole.
        {
            QTemporaryDir build;
            const QString whole = build.filePath(QStringLiteral("whole.db"));
            fixture::write_edition_db(whole, fixture::standard_books(), {{"CUT", "Cut"}},
                                      fixture::chapter_block("CUT", 1, 50, 30));
            const QByteArray bytes = testutil::read_bytes(whole);
            // Guarantees that the half served below still holds at least 4,096 bytes, so it is a
            // real beginning of a store and not a few stray bytes.
            QVERIFY(bytes.size() > 8192);
            QVERIFY(testutil::write_bytes(served.filePath(QStringLiteral("cut.db")),
                                          bytes.left(bytes.size() / 2)));
        }
        scripted.route("/redirect.db",
                       send(response(302, "Found", {}, std::nullopt,
                                     "Location: " + files->base().toUtf8() + "payload.db\r\n")));
        // Slow as a whole but moving: 30 pieces of 2 KiB 100 ms apart.
        httpfixture::Reply slow = send(response(200, "OK", {}, 30 * 2048));
        for (int i = 0; i < 30; ++i) {
            slow.trickle.append(QByteArray(2048, 's'));
        }
        slow.trickle_ms = 100;
        scripted.route("/slow.db", slow);
        // One byte at a time, 50 ms apart: alive, but not a transfer.
        httpfixture::Reply drip = send(response(200, "OK", {}, 1000));
        for (int i = 0; i < 1000; ++i) {
            drip.trickle.append("d");
        }
        drip.trickle_ms = 50;
        scripted.route("/drip.db", drip);
        // Some data, then silence with the connection open.
        httpfixture::Reply pause = send(response(200, "OK", QByteArray(3000, 'p'), 9000));
        pause.trickle = {QByteArray(3000, 'p')};
        pause.trickle_ms = 60000;
        scripted.route("/pause.db", pause);
        // Announces 4 GiB, more than 32 bits can hold, for a body of ten bytes, so the refusal has
        // to rest on the announced length. The LL keeps the shift in 64 bits; as an int it would
        // overflow.
        scripted.route("/huge.db", send(response(200, "OK", QByteArray(10, 'h'), 4LL << 30)));
        scripted.route("/nolocation.db", send(response(302, "Found", {})));
    }

    // The expected lists show two different fallbacks for a missing display name: the title takes
    // the edition id, the label takes the file name. The summary is id, language tag and verse
    // count.
    void catalogue_entries_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("summaries");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("file_names");

        // With both tags present the fuller "en-GB" wins over "en". Fields the entry has no use
        // for, such as "sha256" and "version", do no harm.
        QTest::newRow("full entry")
            << QByteArray(R"({"editions": [{"display_name": "King James", "edition_id": "KJV",
                 "bcp47_tag": "en-GB", "language_subtag": "en", "verse_count": 31102,
                 "file": "KJV.db", "sha256": "ignored"}], "version": 3})")
            << QStringList{"King James"} << QStringList{"KJV - en-GB - 31102 verses"}
            << QStringList{"King James"} << QStringList{"KJV.db"};
        // A missing tag leaves its place empty, hence the two blanks in "B -  - 0 verses"; a
        // missing count reads as 0.
        QTest::newRow("order kept")
            << QByteArray(R"({"editions": [{"edition_id": "B", "file": "b.db"},
                                            {"edition_id": "A", "file": "a.db"}]})")
            << QStringList{"B", "A"} << QStringList{"B -  - 0 verses", "A -  - 0 verses"}
            << QStringList{"b.db", "a.db"} << QStringList{"b.db", "a.db"};
        QTest::newRow("empty display name shows the id, labels with the file")
            << QByteArray(R"({"editions": [{"display_name": "", "edition_id": "X",
                 "language_subtag": "de", "verse_count": 5, "file": "x.db"}]})")
            << QStringList{"X"} << QStringList{"X - de - 5 verses"} << QStringList{"x.db"}
            << QStringList{"x.db"};
        QTest::newRow("null display name and tag")
            << QByteArray(R"({"editions": [{"display_name": null, "edition_id": "X",
                 "bcp47_tag": null, "language_subtag": "fr", "file": "x.db"}]})")
            << QStringList{"X"} << QStringList{"X - fr - 0 verses"} << QStringList{"x.db"}
            << QStringList{"x.db"};
        // An empty tag counts as absent, just like the null one in the row above.
        QTest::newRow("empty bcp47 tag falls back to the subtag")
            << QByteArray(R"({"editions": [{"edition_id": "X", "bcp47_tag": "",
                 "language_subtag": "es", "file": "x.db"}]})")
            << QStringList{"X"} << QStringList{"X - es - 0 verses"} << QStringList{"x.db"}
            << QStringList{"x.db"};
        QTest::newRow("neither tag")
            << QByteArray(R"({"editions": [{"display_name": "N", "edition_id": "X",
                 "verse_count": 7, "file": "x.db"}]})")
            << QStringList{"N"} << QStringList{"X -  - 7 verses"} << QStringList{"N"}
            << QStringList{"x.db"};
        QTest::newRow("no file")
            << QByteArray(R"({"editions": [{"display_name": "N", "edition_id": "X"}]})")
            << QStringList{"N"} << QStringList{"X -  - 0 verses"} << QStringList{"N"}
            << QStringList{""};
        // Values of the wrong type are not converted: the number 5 does not become a name, and the
        // string "12" does not become a count of 12.
        QTest::newRow("wrong types read as fallbacks")
            << QByteArray(R"({"editions": [{"display_name": 5, "edition_id": ["X"],
                 "bcp47_tag": 1, "language_subtag": {}, "verse_count": "12", "file": 7}]})")
            << QStringList{""} << QStringList{" -  - 0 verses"} << QStringList{""}
            << QStringList{""};
        // 1.5 is neither rounded nor cut to 1; a count that is not a whole number reads as 0.
        QTest::newRow("fractional verse count")
            << QByteArray(R"({"editions": [{"edition_id": "X", "verse_count": 1.5}]})")
            << QStringList{"X"} << QStringList{"X -  - 0 verses"} << QStringList{""}
            << QStringList{""};
        // Items that are not objects are kept as blank entries, so three items still give three
        // entries and the others hold their positions.
        QTest::newRow("entry that is not an object")
            << QByteArray(R"({"editions": [3, "x", null]})") << QStringList{"", "", ""}
            << QStringList{" -  - 0 verses", " -  - 0 verses", " -  - 0 verses"}
            << QStringList{"", "", ""} << QStringList{"", "", ""};
        // An ordinary literal instead of a raw one, because the two UTF-8 bytes of "é" are written
        // as escapes. The escape \xA9 ends safely before "n", which is not a hex digit.
        QTest::newRow("non-ASCII names")
            << QByteArray(
                   "{\"editions\": [{\"display_name\": \"Reina-Valera G\xC3\xA9nesis\", "
                   "\"edition_id\": \"RV\", \"file\": \"rv.db\"}]}")
            << QStringList{QString::fromUtf8("Reina-Valera G\xC3\xA9nesis")}
            << QStringList{"RV -  - 0 verses"}
            << QStringList{QString::fromUtf8("Reina-Valera G\xC3\xA9nesis")}
            << QStringList{"rv.db"};
        // A missing, null or wrongly typed "editions" gives an empty list and no error, as long as
        // the top level is an object. Each body also serves as the name of its row.
        for (const char* empty :
             {R"({})", R"({"editions": null})", R"({"editions": []})", R"({"editions": 5})",
              R"({"editions": {"file": "x.db"}})", R"({"other": [1]})"}) {
            QTest::newRow(empty) << QByteArray(empty) << QStringList{} << QStringList{}
                                 << QStringList{} << QStringList{};
        }
    }
    void catalogue_entries() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, summaries);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, file_names);
        const QList<CatalogueEntry> entries = parse_catalogue(body);
        QStringList got_titles, got_summaries, got_labels, got_files;
        for (const CatalogueEntry& entry : entries) {
            got_titles << entry.title();
            got_summaries << entry.summary();
            got_labels << entry.label();
            got_files << entry.file;
        }
        // Comparing whole lists checks the number and the order of the entries along with their
        // values.
        QCOMPARE(got_titles, titles);
        QCOMPARE(got_summaries, summaries);
        QCOMPARE(got_labels, labels);
        QCOMPARE(got_files, file_names);
    }

    // Each message is a fragment that the error must contain. Positions count lines and columns
    // from 1.
    void catalogue_faults_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty body") << QByteArray() << "not valid JSON (line 1, column 1).";
        QTest::newRow("not JSON") << QByteArray("{editions")
                                  << "not valid JSON (line 1, column 2).";
        QTest::newRow("error on a later line")
            << QByteArray("{\n  \"editions\": [1,\n  ]}") << "(line 3, column 3).";
        // QByteArrayLiteral takes its length from the literal and keeps the bytes after the NUL;
        // QByteArray(const char*) would stop there and leave valid JSON. The object before it is
        // 16 characters long, so the NUL stands in column 17.
        QTest::newRow("NUL byte and garbage after the JSON")
            << QByteArrayLiteral("{\"editions\": []}\0garbage")
            << "a NUL byte at line 1, column 17";
        // 100,000 open brackets must end in a message about the depth; a parser that calls itself
        // for each level could run out of stack on them.
        QTest::newRow("nested too deep")
            << QByteArray("{\"x\":") + QByteArray(100000, '[') + QByteArray(100000, ']') + "}"
            << "nested more than 64 levels deep";
        QTest::newRow("array top level")
            << QByteArray(R"([{"file": "x.db"}])") << "top level is not a JSON object";
        QTest::newRow("string top level") << QByteArray(R"("x")") << "top level";
        QTest::newRow("byte-order mark")
            << QByteArray("\xEF\xBB\xBF{\"editions\": []}") << "byte-order mark";
        // C3 opens a two-byte character, but 28 is not a continuation byte.
        QTest::newRow("invalid UTF-8")
            << QByteArray("{\"editions\": [{\"display_name\": \"\xC3\x28\"}]}")
            << "The catalogue is not valid UTF-8.";
        // C0 AF spells "/" (U+002F) in two bytes; UTF-8 allows only the shortest form, which is
        // one byte.
        QTest::newRow("overlong encoding")
            << QByteArray("{\"x\": \"\xC0\xAF\"}") << "The catalogue is not valid UTF-8.";
        QTest::newRow("lone byte")
            << QByteArray("{\"x\": \"\xFF\"}") << "The catalogue is not valid UTF-8.";
        // ED A0 80 would decode to U+D800, a surrogate, which UTF-8 does not allow.
        QTest::newRow("encoded surrogate")
            << QByteArray("{\"x\": \"\xED\xA0\x80\"}") << "The catalogue is not valid UTF-8.";
    }
    void catalogue_faults() {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // A body that is wrongly accepted leaves the error empty, and the check for the message
        // then fails.
        const QString error = error_of([&] { parse_catalogue(body); });
        QVERIFY2(error.contains(message), qPrintable(error));
        // No library's internal text reaches the reader.
        QVERIFY2(!error.contains("json.exception") && !error.contains("parse_error"),
                 qPrintable(error));
    }

    void addresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");  // empty: accepted
        QTest::newRow("http") << "http://127.0.0.1:8000/a.db"
                              << "";
        // Schemes are compared without regard to case.
        QTest::newRow("https, upper-case scheme") << "HTTPS://example.org/a.db"
                                                  << "";
        QTest::newRow("ftp") << "ftp://example.org/a.db"
                             << "only http and https";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "only http and https";
        QTest::newRow("no scheme") << "example.org/a.db"
                                   << "only http and https";
        // Three slashes leave the host part empty, although the scheme is right.
        QTest::newRow("no host") << "http:///a.db"
                                 << "no host";
        // The row stops at the opening bracket, so the detail given inside the brackets is not
        // pinned down.
        QTest::newRow("bracket left open") << "http://[::1"
                                           << "it is not a well-formed web address (";
    }
    void addresses() {
        QFETCH(QString, address);
        QFETCH(QString, message);
        const QString error = error_of([&] { checked_download_url(address); });
        if (message.isEmpty()) {
            QCOMPARE(error, QString());
        } else {
            QVERIFY2(error.contains(message), qPrintable(error));
            // A refusal must quote the address as it was typed, so the reader sees which one is
            // meant.
            QVERIFY2(error.contains(address), qPrintable(error));
        }
    }

    void transfer_whole_body() {
        QCOMPARE(transferred(QUrl(files->base() + "payload.db"), {}, within(5000)), payload);
    }

    // The messages are in lower case because the test lowers the error before it searches. The
    // "static:" prefix sends a row to the static server; the others go to the scripted one.
    void transfer_failures_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("404 from a static server") << "static:missing.db"
                                                  << "the server answered 404 file not found.";
        QTest::newRow("404") << "gone.db"
                             << "the server answered 404 not found.";
        QTest::newRow("500") << "error.db"
                             << "the server answered 500 internal server error.";
        QTest::newRow("body shorter than announced")
            << "short.db"
            << "the connection was closed after 100 of 5,000 bytes.";
        QTest::newRow("redirect without a location")
            << "nolocation.db"
            << "the server answered 302 found but named no address to go to.";
        QTest::newRow("redirect loop")
            << "loop.db"
            << "the server sent the request on too many times: its addresses lead round in a "
               "circle.";
        QTest::newRow("redirect to a file")
            << "tofile.db"
            << "the server sent the request on to file:///etc/passwd, which is not an http or "
               "https address.";
        QTest::newRow("announced length over the cap")
            << "huge.db"
            << "the download is larger than 1 mib, the most the program takes";
    }
    void transfer_failures() {
        QFETCH(QString, path);
        QFETCH(QString, message);
        // mid(7) drops the seven characters of "static:" and leaves the file name.
        const QUrl url = path.startsWith("static:") ? QUrl(files->base() + path.mid(7))
                                                    : QUrl(scripted.base() + path);
        // The cap of 1 << 20 bytes is the "1 mib" of the last row; the other answers stay well
        // below it.
        const QString error = error_of([&] { transferred(url, {}, within(5000, 1 << 20)); });
        QVERIFY2(!error.isEmpty(), "no failure");
        QVERIFY2(error.toLower().contains(message), qPrintable(error));

        QTemporaryDir dir;
        const QString target = dir.filePath("out.db");
        // The same request again, this time into a file: the failure must be reported in the same
        // words whichever way the body is taken.
        const QString to_file_error =
            error_of([&] { transferred(url, target, within(5000, 1 << 20)); });
        QVERIFY2(!to_file_error.isEmpty(), "no failure");
        QVERIFY2(to_file_error.toLower().contains(message), qPrintable(to_file_error));
    }

    void stalls_end_the_transfer_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("stall_ms");
        QTest::addColumn<QString>("message");
        QTest::newRow("no answer")
            << "silent.json" << 300 << "No answer from the server for 0.3 seconds.";
        QTest::newRow("silence after some data")
            << "pause.db" << 400 << "The server stopped sending for 0.4 seconds after 3,000 bytes.";
        // A byte comes every 50 ms, so a timer for silence alone would never reach 500 ms. The
        // transfer must also weigh how much arrives, here about ten bytes in that time.
        QTest::newRow("one byte at a time") << "drip.db" << 500 << "The transfer almost stopped: ";
    }
    void stalls_end_the_transfer() {
        QFETCH(QString, path);
        QFETCH(int, stall_ms);
        QFETCH(QString, message);
        QElapsedTimer clock;
        clock.start();
        const QString error =
            error_of([&] { transferred(QUrl(scripted.base() + path), {}, within(stall_ms)); });
        QVERIFY2(error.startsWith(message), qPrintable(error));
        // Left alone, the drip would last 50 seconds and the pause a minute, so an end within five
        // seconds can only come from the stall bound.
        QVERIFY(clock.elapsed() < 5000);
    }

    // The counterpart of the drip: 2 KiB every 100 ms is slow, but it counts as moving, and each
    // wait is a tenth of the bound.
    void time_out_bounds_each_wait_not_the_transfer() {
        // 30 pieces 100 ms apart take about three seconds, longer than the one-second bound.
        QCOMPARE(transferred(QUrl(scripted.base() + "slow.db"), {}, within(1000)),
                 QByteArray(30 * 2048, 's'));
    }

    void body_over_the_cap_is_refused_as_it_arrives() {
        // The static server announces the length; the cap is checked on what arrives too.
        const QString error = error_of(
            [&] { transferred(QUrl(files->base() + "payload.db"), {}, within(5000, 65536)); });
        QCOMPARE(error, QStringLiteral("The download is larger than 65,536 bytes, the most the "
                                       "program takes (the server announced 70,000 bytes)."));
        QTemporaryDir dir;
        const QString target = dir.filePath("out.db");
        const QString streamed = error_of(
            [&] { transferred(QUrl(scripted.base() + "slow.db"), target, within(5000, 10000)); });
        QVERIFY2(streamed.startsWith("The download is larger than 10,000 bytes"),
                 qPrintable(streamed));
    }

    void full_folder_names_the_file_and_the_cause() {
        // /dev/full is a Linux device that opens normally and fails each write with ENOSPC, which
        // stands in for a full disk. Systems without it skip the test.
        if (!QFile::exists("/dev/full")) {
            QSKIP("no /dev/full");
        }
        const QString error = error_of(
            [&] { transferred(QUrl(files->base() + "payload.db"), "/dev/full", within(5000)); });
        // The expected text is built with strerror, because its wording depends on the system and
        // the locale.
        QCOMPARE(error, QStringLiteral("Cannot write /dev/full: ") +
                            QString::fromLocal8Bit(std::strerror(ENOSPC)) + '.');
    }

    void refused_connection_fails() {
        QTcpServer closed;
        // Port 0 lets the system choose a free port. Closing the server afterwards leaves a number
        // on which nothing listens, so the connection is refused at once instead of timing out.
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        const QString error = error_of([&] {
            transferred(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port)), {}, within(5000));
        });
        QVERIFY2(error.contains("refused", Qt::CaseInsensitive), qPrintable(error));
    }

    void transfer_to_file_follows_redirects_and_replaces_content() {
        QTemporaryDir dir;
        const QString target = dir.filePath("out.db");
        // The old content is 200,000 bytes, longer than the 70,000 that replace it, so a target
        // that was overwritten but not shortened would still show old bytes at its end.
        QVERIFY(testutil::write_bytes(target, QByteArray(200000, 'z')));
        transferred(QUrl(scripted.base() + "redirect.db"), target, within(5000));
        QCOMPARE(testutil::read_bytes(target), payload);
    }

    // The address goes straight to the transfer here, without a call to checked_download_url, so
    // the transfer has to refuse the scheme itself.
    void transfer_refuses_other_schemes() {
        QTemporaryDir dir;
        const QString error = error_of(
            [&] { transferred(QUrl("ftp://127.0.0.1/x.db"), dir.filePath("o.db"), within(5000)); });
        QVERIFY2(error.contains("only http and https"), qPrintable(error));
    }

    // ---- A downloaded temporary file ---------------------------------------------------

    void download_files_of_ended_processes_are_removed() {
        QTemporaryDir temp_root;
        const QByteArray saved_tmpdir = qgetenv("TMPDIR");
        // A temporary folder of its own keeps the sweep away from the machine's real one and makes
        // the count of removed files exact.
        qputenv("TMPDIR", QFile::encodeName(temp_root.path()));
        // QVERIFY leaves the function on failure, so the saved value is put back by a destructor,
        // which runs on that path too. The reference is valid because saved_tmpdir is declared
        // earlier and destroyed later.
        struct Restore {
            const QByteArray& value;
            ~Restore() { qputenv("TMPDIR", value); }
        } restore{saved_tmpdir};

        // A process that has ended: a child that ran and was waited for.
        QProcess ended;
        ended.start("true", QStringList());
        QVERIFY(ended.waitForStarted(10000));
        // Read between start and finish: QProcess gives 0 as the id once it knows that the process
        // has ended.
        const QString dead = QString::number(ended.processId());
        QVERIFY(ended.waitForFinished(10000));
        QDir dir(temp_root.path());
        const QString stale = dir.filePath("viravedad-download-" + dead + "-abc123.db");
        const QString live = dir.filePath("viravedad-download-1-abc123.db");  // init runs
        // Carries the dead process's number but not the prefix of the downloads, so the sweep must
        // leave it alone.
        const QString other = dir.filePath("other-" + dead + ".db");
        for (const QString& path : {stale, live, other}) {
            QVERIFY(testutil::write_bytes(path, "x"));
        }
        {
            // The block ends the life of own, whose file must then be gone: the list at the end
            // finds only the live one.
            const DownloadFile own;
            QVERIFY(own.path().startsWith(dir.filePath(
                "viravedad-download-" + QString::number(QCoreApplication::applicationPid()))));
            QVERIFY(QFile::exists(own.path()));
            // Exactly one file goes, the stale one: process 1 and this process are still running.
            QCOMPARE(remove_stale_downloads(), 1);
            QVERIFY(QFile::exists(own.path()));  // this process still runs
        }
        QVERIFY(!QFile::exists(stale));
        QVERIFY(QFile::exists(live));
        QVERIFY(QFile::exists(other));
        QCOMPARE(dir.entryList({"viravedad-download-*"}, QDir::Files),
                 QStringList{QFileInfo(live).fileName()});
    }

    // ---- Adding editions from the network ----------------------------------------------

    void download_adds_the_edition_and_removes_its_file() {
        QTemporaryDir work;
        const QString edition = served.filePath(QStringLiteral("new.db"));
        fixture::write_edition_db(edition, fixture::standard_books(), {{"NEW", "New Edition"}},
                                  {{"NEW", 1, 1, 1, "new text"}});
        fixture::write_edition_db(work.filePath("bible.db"), fixture::standard_books(),
                                  {{"OLD", "Old"}}, {{"OLD", 1, 1, 1, "old text"}});
        BibleRepo repo(work.filePath("bible.db"));
        QString imported;
        bool there = false;
        // The import is passed in as a function. What it returns becomes the text after "Added: ",
        // and whether the file exists is noted here because it is removed once the run has ended.
        EditionDownload download([&](const QString& path) {
            imported = path;
            there = QFileInfo::exists(path);
            return repo.merge_from(path);
        });
        QList<qint64> received;
        connect(&download, &EditionDownload::progress, this,
                [&](qint64 bytes, qint64) { received << bytes; });
        const Run run = run_to_end(download, [&] {
            download.fetch(files->base() + "new.db", QStringLiteral("New"));
            // Already busy when fetch() returns, before the event loop has moved any data. A
            // failure here leaves only the lambda, not the test.
            QVERIFY(download.busy());
        });
        QCOMPARE(run.started, QStringList{"Downloading New..."});
        QCOMPARE(run.outcome, QStringLiteral("Added: NEW - New Edition"));
        QVERIFY(run.added);
        QVERIFY(!download.busy());
        QVERIFY(!received.isEmpty());
        // The last progress report must reach the full size of the file, so a display of it ends
        // complete.
        QCOMPARE(received.last(), QFileInfo(edition).size());
        QVERIFY(there);
        QVERIFY(imported.contains("viravedad-download-"));
        QVERIFY(!QFileInfo::exists(imported));
        // The new edition joins the old one and does not replace it.
        QCOMPARE(repo.editions().size(), 2);
        // The folder is shared by the tests, so the file is taken out of it again.
        QVERIFY(QFile::remove(edition));
    }

    // "imported" says whether the import was reached. Trouble with the address or the transfer
    // stops before it and reads "Download failed: "; a file that arrived whole but is no good
    // reads "Failed: ".
    void download_failures_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("outcome");  // its beginning
        QTest::addColumn<bool>("imported");
        QTest::newRow("not found") << "{scripted}gone.db"
                                   << "Download failed: The server answered 404" << false;
        QTest::newRow("refused address") << "ftp://127.0.0.1/x.db"
                                         << "Download failed: Unsupported address" << false;
        QTest::newRow("the import refuses the file") << "{static}payload.db"
                                                     << "Failed: " << true;
        QTest::newRow("typed address left open")
            << "http://[::1"
            << "Download failed: Invalid address \"http://[::1\": it is not a well-formed web "
               "address ("
            << false;
        // The announced length is that of the half, so the transfer sees nothing wrong and only
        // the import can notice the cut.
        QTest::newRow("cut short with its length announced")
            << "{static}cut.db"
            << "Failed: The file is cut short: it holds " << true;
    }
    void download_failures() {
        QFETCH(QString, address);
        QFETCH(QString, outcome);
        QFETCH(bool, imported);
        // The rows carry placeholders for the servers' base addresses, which are filled in here;
        // an address without a placeholder stays as it is.
        address.replace("{scripted}", scripted.base()).replace("{static}", files->base());
        QTemporaryDir work;
        fixture::write_edition_db(work.filePath("bible.db"), fixture::standard_books(),
                                  {{"OLD", "Old"}}, {{"OLD", 1, 1, 1, "old text"}});
        BibleRepo repo(work.filePath("bible.db"));
        QString file;
        EditionDownload download([&](const QString& path) {
            file = path;
            return repo.merge_from(path);
        });
        const Run run = run_to_end(download, [&] { download.fetch(address, "x"); });
        QVERIFY2(run.outcome.startsWith(outcome), qPrintable(run.outcome));
        QVERIFY(!run.added);
        // The path is recorded only when the import is called, so a non-empty one means that it
        // was reached.
        QCOMPARE(!file.isEmpty(), imported);
        QVERIFY(file.isEmpty() || !QFileInfo::exists(file));
        // The store still has only OLD: a refused file adds no edition.
        QCOMPARE(repo.editions().size(), 1);
        QVERIFY(!download.busy());
    }

    void cancel_ends_the_download_and_removes_its_file() {
        // An import that throws would end the run with another outcome than "Cancelled.", so one
        // that came after the cancel would show.
        EditionDownload download([](const QString&) -> QString {
            throw std::runtime_error("no import after a cancel");
        });
        download.download_timeout = 5000;
        QString file;
        connect(&download, &EditionDownload::progress, this, [&](qint64 bytes, qint64) {
            // Waits for the first bytes, so that the cancel falls in the middle of the transfer
            // and its file already exists. Once a name has been noted, later reports do not cancel
            // again.
            if (bytes > 0 && file.isEmpty()) {
                const QStringList part =
                    QDir::temp().entryList({QStringLiteral("viravedad-download-%1-*")
                                                .arg(QCoreApplication::applicationPid())},
                                           QDir::Files);
                // value(0) gives an empty string when no file matches, and the check after the run
                // then fails. The name holds no folder, which is why it is looked up through
                // QDir::temp() again.
                file = part.value(0);
                download.cancel();
            }
        });
        const Run run =
            run_to_end(download, [&] { download.fetch(scripted.base() + "slow.db", "slow"); });
        QCOMPARE(run.outcome, QStringLiteral("Cancelled."));
        QVERIFY(!run.added);
        QVERIFY(!file.isEmpty());
        QVERIFY(!QDir::temp().exists(file));
        QVERIFY(!download.busy());
    }

    void catalogue_outcomes_data() {
        QTest::addColumn<QByteArray>("manifest");  // empty: none served
        QTest::addColumn<QString>("outcome");      // empty: the entries are read
        QTest::newRow("entries")
            << QByteArray(
                   R"({"editions": [{"display_name": "New Edition", "edition_id": "NEW", "file": "new.db"}]})")
            << QString();
        QTest::newRow("no entries") << QByteArray(R"({"editions": []})") << "No downloads found.";
        QTest::newRow("not JSON")
            << QByteArray("{editions")
            << "Could not load downloads: The catalogue is not valid JSON (line 1, column 2).";
        QTest::newRow("none served")
            << QByteArray() << "Could not load downloads: The server answered 404";
    }
    void catalogue_outcomes() {
        QFETCH(QByteArray, manifest);
        QFETCH(QString, outcome);
        const QString manifest_file = served.filePath(QStringLiteral("manifest.json"));
        // Clears what an earlier row may have left, so that the row with an empty manifest really
        // gets a 404.
        QFile::remove(manifest_file);
        if (!manifest.isEmpty()) {
            QVERIFY(testutil::write_bytes(manifest_file, manifest));
        }
        qputenv("VIRAVEDAD_DOWNLOAD_BASE_URL", files->base().toUtf8());
        EditionDownload download([](const QString&) { return QString(); });
        const Run run = run_to_end(download, [&] { download.read_catalogue(); });
        // Unset before the checks, because a failing check leaves the function and would pass the
        // variable on to later tests.
        qunsetenv("VIRAVEDAD_DOWNLOAD_BASE_URL");
        QFile::remove(manifest_file);
        QCOMPARE(run.started, QStringList{"Loading downloads..."});
        QVERIFY(!download.busy());
        // Entries and outcome exclude each other: a catalogue that was read sends no finished()
        // text, and one that failed or is empty sends no entries.
        if (outcome.isEmpty()) {
            QCOMPARE(run.entries.size(), 1);
            QCOMPARE(run.entries.first().file, QStringLiteral("new.db"));
            QCOMPARE(run.outcome, QString());
        } else {
            QVERIFY(run.entries.isEmpty());
            QVERIFY2(run.outcome.startsWith(outcome), qPrintable(run.outcome));
        }
    }

    void catalogue_entry_is_fetched_from_the_download_base() {
        const QString edition = served.filePath(QStringLiteral("new.db"));
        fixture::write_edition_db(edition, fixture::standard_books(), {{"NEW", "New Edition"}},
                                  {{"NEW", 1, 1, 1, "new text"}});
        qputenv("VIRAVEDAD_DOWNLOAD_BASE_URL", files->base().toUtf8());
        QByteArray fetched;
        EditionDownload download([&](const QString& path) {
            // Copied during the import, while the downloaded file is still there.
            fetched = testutil::read_bytes(path);
            return QStringLiteral("NEW - New Edition");
        });
        CatalogueEntry entry;
        entry.display_name = QStringLiteral("New Edition");
        entry.file = QStringLiteral("new.db");
        // Only the name and the file are set: the file name is added to the base address, and the
        // name appears in the status.
        const Run run = run_to_end(download, [&] { download.fetch_entry(entry); });
        QCOMPARE(run.started, QStringList{"Downloading New Edition..."});
        QCOMPARE(run.outcome, QStringLiteral("Added: NEW - New Edition"));
        QCOMPARE(fetched, testutil::read_bytes(edition));

        entry.file.clear();
        // The same download runs a second time. Without a file name it ends with its message and
        // never sends started().
        const Run without_file = run_to_end(download, [&] { download.fetch_entry(entry); });
        QCOMPARE(without_file.outcome, QStringLiteral("Download entry has no file."));
        QVERIFY(without_file.started.isEmpty());
        qunsetenv("VIRAVEDAD_DOWNLOAD_BASE_URL");
        QVERIFY(QFile::remove(edition));
    }

    void download_base_comes_from_the_build_or_the_environment() {
        // Cleared first, so that the value read next is the one from the build.
        qunsetenv("VIRAVEDAD_DOWNLOAD_BASE_URL");
        const QString built_in = download_base_url();
        QVERIFY(built_in.endsWith(QStringLiteral("/main/dezi_do_derozevu/")));
        QCOMPARE(download_manifest_url(), built_in + QStringLiteral("manifest.json"));
        // A variable that is set but empty counts as not set, so the built-in address stays in
        // force.
        qputenv("VIRAVEDAD_DOWNLOAD_BASE_URL", "");
        QCOMPARE(download_base_url(), built_in);
        qputenv("VIRAVEDAD_DOWNLOAD_BASE_URL", "http://127.0.0.1:1/cat/");
        QCOMPARE(download_base_url(), QStringLiteral("http://127.0.0.1:1/cat/"));
        // The manifest's name is appended directly, so a base address has to bring its own slash
        // at the end.
        QCOMPARE(download_manifest_url(), QStringLiteral("http://127.0.0.1:1/cat/manifest.json"));
        qunsetenv("VIRAVEDAD_DOWNLOAD_BASE_URL");
    }
};

// No display is needed, but the QCoreApplication made here is: sockets, timers and the local event
// loops depend on it.
QTEST_GUILESS_MAIN(TestDownload)
#include "test_download.moc"
