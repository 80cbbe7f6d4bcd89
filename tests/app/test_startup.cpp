// The real program started from a copy in a temporary application directory.

#include <SQLiteCpp/SQLiteCpp.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>

#include <unistd.h>

#include "files/jsonfile.h"
#include "fixturedb.h"
#include "testutil.h"

namespace {

constexpr int GENEROUS_MS = 120000;

// An application directory holding a copy of the built program, optionally with a
// resources folder that holds a default edition.
class Installation {
public:
    explicit Installation(bool with_default_edition) {
        root = dir.filePath(QStringLiteral("app"));
        QDir().mkpath(root);
        executable = QDir(root).filePath(QStringLiteral("viravedad"));
        QFile::copy(QStringLiteral(VIRAVEDAD_EXE), executable);
        QFile::setPermissions(executable, QFile::permissions(QStringLiteral(VIRAVEDAD_EXE)));
        if (with_default_edition) {
            QDir(root).mkpath(QStringLiteral("resources"));
            fixture::write_edition_db(path(QStringLiteral("resources/DOVI_Re.db")),
                                      fixture::standard_books(),
                                      {{"DOVI_Re", "World English Bible", "en"}},
                                      fixture::chapter_block("DOVI_Re", 1, 3, 4));
        }
    }

    QString path(const QString& relative) const { return QDir(root).filePath(relative); }

    // Runs the program (or a link to it) to its end, offscreen, from the temporary folder.
    testutil::Run run(const QString& program = QString(), const QStringList& arguments = {}) const {
        return testutil::run_program(program.isEmpty() ? executable : program, arguments,
                                     GENEROUS_MS, environment(), dir.path());
    }

    // Starts the program and leaves it running, set up as run() sets it up.
    void start(QProcess& process, const QStringList& arguments) const {
        process.setProcessEnvironment(environment());
        process.setWorkingDirectory(dir.path());
        process.start(executable, arguments);
    }

    static QProcessEnvironment environment() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

    QTemporaryDir dir;
    QString root;
    QString executable;
};

// The program's own message: the last line of its error output (the toolkit may write
// notices of its own before it).
QString last_error_line(const testutil::Run& run) {
    const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

// Runs the program as a user who may not write the installation: the test's own user when
// that is not root (the folders are then made read-only), "nobody" when it is root, whom
// permissions do not stop.
testutil::Run run_as_reader(const Installation& app, int timeout_ms) {
    QProcess process;
    process.setProcessEnvironment(Installation::environment());
    process.setWorkingDirectory(QDir::tempPath());
    if (::geteuid() == 0) {
        process.setChildProcessModifier([] {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
                ::_exit(99);
            }
        });
    }
    process.start(app.executable, {});
    testutil::Run run;
    run.ended = process.waitForFinished(timeout_ms);
    if (!run.ended) {
        process.terminate();
        process.waitForFinished(GENEROUS_MS);
    }
    run.crashed = !run.ended || process.exitStatus() == QProcess::CrashExit;
    if (run.ended && !run.crashed) {
        run.exit_code = process.exitCode();
    }
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Every folder from the temporary one down readable by others, and none writable.
void make_read_only(const QString& top) {
    QFile::setPermissions(QFileInfo(top).absolutePath(),
                          QFile::permissions(QFileInfo(top).absolutePath()) | QFile::ExeOther |
                              QFile::ReadOther | QFile::ExeGroup | QFile::ReadGroup);
    for (const QFileInfo& entry :
         QDir(top).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry.isDir()) {
            make_read_only(entry.filePath());
        } else {
            QFile::setPermissions(entry.filePath(), QFile::permissions(entry.filePath()) &
                                                        ~(QFile::WriteOwner | QFile::WriteUser |
                                                          QFile::WriteGroup | QFile::WriteOther));
        }
    }
    QFile::setPermissions(top, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                   QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

// Writable again by the test's user, so that the temporary folder can be removed.
void make_writable(const QString& top) {
    QFile::setPermissions(top, QFile::permissions(top) | QFile::WriteOwner);
    for (const QFileInfo& entry :
         QDir(top).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry.isDir()) {
            make_writable(entry.filePath());
        } else {
            QFile::setPermissions(entry.filePath(),
                                  QFile::permissions(entry.filePath()) | QFile::WriteOwner);
        }
    }
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

bool has_bookmarks_table(const QString& db_path) {
    try {
        SQLite::Database db(db_path.toStdString(), SQLite::OPEN_READONLY);
        return db.tableExists("bookmarks");
    } catch (const std::exception&) {
        return false;  // not there yet, or busy while the program writes it
    }
}

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void missing_default_edition_without_working_db() {
        Installation app(false);
        const testutil::Run run = app.run();
        QVERIFY(run.ended);
        QVERIFY(!run.crashed);
        QCOMPARE(run.exit_code, 1);
        QVERIFY(!last_error_line(run).isEmpty());
        QVERIFY(!QFile::exists(app.path(QStringLiteral("data/bible.db"))));
    }

    void working_db_without_editions() {
        Installation app(false);
        QDir(app.root).mkpath(QStringLiteral("data"));
        fixture::write_edition_db(app.path(QStringLiteral("data/bible.db")), {}, {}, {});
        const testutil::Run run = app.run();
        QVERIFY(run.ended);
        QVERIFY(!run.crashed);
        QCOMPARE(run.exit_code, 1);
        QCOMPARE(last_error_line(run), QStringLiteral("The Bible database has no editions."));
        QVERIFY(!QFile::exists(app.path(QStringLiteral("data/settings.json"))));
    }

    void data_blocked_by_a_file() {
        Installation app(true);
        QFile blocker(app.path(QStringLiteral("data")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const testutil::Run run = app.run();
        QVERIFY(run.ended);
        QVERIFY(!run.crashed);
        QCOMPARE(run.exit_code, 1);
        QVERIFY(!last_error_line(run).isEmpty());
        QVERIFY(QFileInfo(app.path(QStringLiteral("data"))).isFile());
    }

    // Started through a link elsewhere, the program still uses its own directory.
    void started_through_a_symbolic_link() {
        Installation app(false);
        QDir(app.root).mkpath(QStringLiteral("data"));
        fixture::write_edition_db(app.path(QStringLiteral("data/bible.db")), {}, {}, {});
        const QString elsewhere = app.dir.filePath(QStringLiteral("elsewhere"));
        QDir().mkpath(elsewhere);
        const QString link = QDir(elsewhere).filePath(QStringLiteral("viravedad"));
        QVERIFY(QFile::link(app.executable, link));
        const testutil::Run run = app.run(link);
        QVERIFY(run.ended);
        QCOMPARE(run.exit_code, 1);
        QCOMPARE(last_error_line(run), QStringLiteral("The Bible database has no editions."));
        QVERIFY(!QFile::exists(QDir(elsewhere).filePath(QStringLiteral("data"))));
    }

    // A folder name that is not valid UTF-8 cannot be named back: the program refuses to
    // start instead of guessing a folder, and writes nothing anywhere.
    void folder_name_not_utf8_is_refused() {
        Installation app(true);
        const std::filesystem::path odd =
            std::filesystem::path(QFile::encodeName(app.dir.path()).toStdString()) / "\xff\xfe";
        std::filesystem::create_directories(odd / "resources");
        std::filesystem::copy_file(QFile::encodeName(app.executable).toStdString(),
                                   odd / "viravedad");
        std::filesystem::permissions(odd / "viravedad", std::filesystem::perms::owner_all);
        std::filesystem::copy_file(
            QFile::encodeName(app.path(QStringLiteral("resources/DOVI_Re.db"))).toStdString(),
            odd / "resources" / "DOVI_Re.db");
        const QString elsewhere = app.dir.filePath(QStringLiteral("elsewhere"));
        QDir().mkpath(elsewhere);
        const QString link = QDir(elsewhere).filePath(QStringLiteral("viravedad"));
        QVERIFY(::symlink((odd / "viravedad").c_str(), QFile::encodeName(link).constData()) == 0);
        const testutil::Run run = app.run(link);
        QVERIFY(run.ended);
        QCOMPARE(run.exit_code, 1);
        QVERIFY(last_error_line(run).contains(QStringLiteral("not valid UTF-8")));
        QVERIFY(!std::filesystem::exists(odd / "data"));
        QVERIFY(!QFile::exists(QDir(elsewhere).filePath(QStringLiteral("data"))));
        QVERIFY(!QFile::exists(app.dir.filePath(QStringLiteral("data"))));
    }

    // A working database emptied or overwritten names itself and the way out, and is left
    // as it is for the reader to move aside.
    void damaged_working_db_is_named() {
        Installation app(true);
        QDir(app.root).mkpath(QStringLiteral("data"));
        const QString db = app.path(QStringLiteral("data/bible.db"));
        QFile empty(db);
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        const testutil::Run run = app.run();
        QVERIFY(run.ended);
        QCOMPARE(run.exit_code, 1);
        const QString message = last_error_line(run);
        QVERIFY2(message.contains(db) && message.contains(QStringLiteral("Move it aside")),
                 qPrintable(message));
        QCOMPARE(QFileInfo(db).size(), 0);
    }

    // A folder path too long for SQLite is named as such, not as "unable to open".
    void folder_path_too_long_is_named() {
        Installation app(true);
        QString deep = app.root;
        while (deep.size() < 600) {
            deep += QStringLiteral("/") + QString(60, QLatin1Char('d'));
        }
        QVERIFY(QDir().mkpath(deep + QStringLiteral("/resources")));
        QVERIFY(QFile::copy(app.executable, deep + QStringLiteral("/viravedad")));
        QFile::setPermissions(deep + QStringLiteral("/viravedad"),
                              QFile::permissions(app.executable));
        QVERIFY(QFile::copy(app.path(QStringLiteral("resources/DOVI_Re.db")),
                            deep + QStringLiteral("/resources/DOVI_Re.db")));
        const testutil::Run run = app.run(deep + QStringLiteral("/viravedad"));
        QVERIFY(run.ended);
        QCOMPARE(run.exit_code, 1);
        QVERIFY2(last_error_line(run).contains(QStringLiteral("shorter path")),
                 qPrintable(last_error_line(run)));
    }

    void first_start_provisions_the_data_directory() {
        Installation app(true);
        QVERIFY(!QFile::exists(app.path(QStringLiteral("data"))));
        QProcess process;
        // Arguments Qt does not know are ignored; there is no icon and no font to find.
        app.start(process, {QStringLiteral("--no-such-option"), QStringLiteral("x")});
        QVERIFY(process.waitForStarted(GENEROUS_MS));

        const QString db = app.path(QStringLiteral("data/bible.db"));
        const QString record = app.path(QStringLiteral("data/bundled_editions.json"));
        // The record is written after the copy and the merge; the store then adds its own
        // tables. Either all of that happens, or the program ends with a failure.
        QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning ||
                                     (QFile::exists(record) && has_bookmarks_table(db)),
                                 GENEROUS_MS);
        QVERIFY2(process.state() == QProcess::Running, process.readAllStandardError().constData());

        QVERIFY(read_json_file(record).has_value());
        QVERIFY(!QFile::exists(app.path(QStringLiteral("data/settings.json"))));
        {
            SQLite::Database copy(db.toStdString(), SQLite::OPEN_READONLY);
            QCOMPARE(copy.execAndGet("SELECT edition_id FROM editions").getString(),
                     std::string("DOVI_Re"));
            QCOMPARE(copy.execAndGet("SELECT COUNT(*) FROM verses").getInt(), 12);
        }

        process.terminate();
        QVERIFY(process.waitForFinished(GENEROUS_MS));
        // Ended by the signal, not by a failure of its own.
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    }

    // A second start on a data folder in use hands over to the running reader and ends
    // without touching the folder; a reader killed outright leaves no lock behind.
    void second_start_hands_over_and_ends() {
        Installation app(true);
        QProcess first;
        app.start(first, {});
        QVERIFY(first.waitForStarted(GENEROUS_MS));
        const QString db = app.path(QStringLiteral("data/bible.db"));
        QTRY_VERIFY_WITH_TIMEOUT(first.state() == QProcess::NotRunning || has_bookmarks_table(db),
                                 GENEROUS_MS);
        QVERIFY2(first.state() == QProcess::Running, first.readAllStandardError().constData());
        const QStringList before = entries(app.path(QStringLiteral("data")));

        const testutil::Run second = app.run();
        QVERIFY(second.ended);
        QCOMPARE(second.exit_code, 0);
        QVERIFY2(last_error_line(second).contains(QStringLiteral("already open")),
                 qPrintable(second.err));
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(entries(app.path(QStringLiteral("data"))), before);

        first.kill();
        QVERIFY(first.waitForFinished(GENEROUS_MS));
        QProcess third;
        app.start(third, {});
        QVERIFY(third.waitForStarted(GENEROUS_MS));
        QVERIFY(!third.waitForFinished(3000));
        QCOMPARE(third.state(), QProcess::Running);
        third.kill();
        QVERIFY(third.waitForFinished(GENEROUS_MS));
    }

    // Two starts at once on a fresh folder: one reader runs, the other hands over to it; no
    // start fails on the other's half-made working database.
    void two_starts_at_once_leave_one_reader() {
        for (int round = 0; round < 3; ++round) {
            Installation app(true);
            QProcess one;
            QProcess two;
            app.start(one, {});
            app.start(two, {});
            QVERIFY(one.waitForStarted(GENEROUS_MS) && two.waitForStarted(GENEROUS_MS));
            QTRY_VERIFY_WITH_TIMEOUT(
                one.state() == QProcess::NotRunning || two.state() == QProcess::NotRunning,
                GENEROUS_MS);
            QProcess& ended = one.state() == QProcess::NotRunning ? one : two;
            QProcess& running = one.state() == QProcess::NotRunning ? two : one;
            const QString said = QString::fromLocal8Bit(ended.readAllStandardError());
            QCOMPARE(ended.exitStatus(), QProcess::NormalExit);
            QVERIFY2(ended.exitCode() == 0 && said.contains(QStringLiteral("already open")),
                     qPrintable(said));
            QVERIFY(!running.waitForFinished(2000));
            running.kill();
            QVERIFY(running.waitForFinished(GENEROUS_MS));
        }
    }

    // A working database another program holds locked is waited for and then named as in
    // use, with no advice to move the reader's data aside.
    void locked_working_db_is_named_in_use() {
        Installation app(true);
        QDir(app.root).mkpath(QStringLiteral("data"));
        const QString db = app.path(QStringLiteral("data/bible.db"));
        QVERIFY(QFile::copy(app.path(QStringLiteral("resources/DOVI_Re.db")), db));
        SQLite::Database holder(db.toStdString(), SQLite::OPEN_READWRITE);
        holder.exec("BEGIN EXCLUSIVE");
        const testutil::Run run = app.run();
        holder.exec("ROLLBACK");
        QVERIFY(run.ended);
        QCOMPARE(run.exit_code, 1);
        const QString message = last_error_line(run);
        QVERIFY2(message.startsWith(QStringLiteral("Another program is using the working "
                                                   "database ") +
                                    db),
                 qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("Move it aside")), qPrintable(message));
    }

    // A folder the reader cannot write, without a data folder: why, and what to do.
    void read_only_folder_without_data_says_what_to_do() {
        Installation app(true);
        make_read_only(app.root);
        const testutil::Run run = run_as_reader(app, GENEROUS_MS);
        make_writable(app.root);
        QVERIFY(run.ended);
        QCOMPARE(run.exit_code, 1);
        const QString message = last_error_line(run);
        QVERIFY2(message.contains(app.path(QStringLiteral("data"))) &&
                     message.contains(QStringLiteral("cannot be written to")) &&
                     message.contains(QStringLiteral("Copy the program's folder")),
                 qPrintable(run.err));
        QVERIFY(!QFile::exists(app.path(QStringLiteral("data"))));
    }

    // A data folder present but not writable: the reader opens, says once that changes
    // will not be saved, and writes nothing (no settings, no record of the shipped files).
    void read_only_data_folder_opens_and_says_so_once() {
        Installation app(true);
        {
            QProcess first;
            app.start(first, {});
            QVERIFY(first.waitForStarted(GENEROUS_MS));
            const QString db = app.path(QStringLiteral("data/bible.db"));
            QTRY_VERIFY_WITH_TIMEOUT(
                first.state() == QProcess::NotRunning || has_bookmarks_table(db), GENEROUS_MS);
            first.kill();
            QVERIFY(first.waitForFinished(GENEROUS_MS));
        }
        // A changed shipped file would be merged by a writable start.
        {
            SQLite::Database shipped(app.path(QStringLiteral("resources/DOVI_Re.db")).toStdString(),
                                     SQLite::OPEN_READWRITE);
            shipped.exec("UPDATE verses SET verse_text = 'changed'");
        }
        const QByteArray record =
            testutil::read_bytes(app.path(QStringLiteral("data/bundled_editions.json")));
        const QStringList before = entries(app.path(QStringLiteral("data")));
        make_read_only(app.root);
        // Still running after a few seconds: read as done by the close of a running reader.
        const testutil::Run run = run_as_reader(app, 4000);
        make_writable(app.root);
        QVERIFY2(!run.ended, qPrintable(run.err));
        QCOMPARE(run.err.count(QStringLiteral("will not be saved")), 1);
        QVERIFY2(run.err.contains(app.path(QStringLiteral("data"))), qPrintable(run.err));
        QVERIFY(!run.err.contains(QStringLiteral("Cannot write")));
        QCOMPARE(entries(app.path(QStringLiteral("data"))), before);
        QCOMPARE(testutil::read_bytes(app.path(QStringLiteral("data/bundled_editions.json"))),
                 record);
    }

    // A first start on a nearly full disk: the data folder is a small file system of its
    // own (in a mount namespace, where the system allows one), too small for the second
    // shipped edition. The reader is told in words, not with the engine's bare reason.
    void first_start_on_a_full_disk_says_so() {
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty() ||
            testutil::run_program(unshare, {QStringLiteral("-rm"), QStringLiteral("true")})
                    .exit_code != 0) {
            QSKIP("no mount namespace to be had here");
        }
        Installation app(true);
        std::vector<fixture::VerseRow> verses;
        for (int verse = 1; verse <= 1500; ++verse) {
            verses.push_back({"BIG", 1, 1 + verse / 100, verse, std::string(2000, 'x')});
        }
        fixture::write_edition_db(app.path(QStringLiteral("resources/BIG.db")),
                                  fixture::standard_books(), {{"BIG", "Big", "en"}}, verses);
        QVERIFY(QDir(app.root).mkpath(QStringLiteral("data")));
        const QString script =
            QStringLiteral("mount -t tmpfs -o size=1m tmpfs \"$1\" || exit 77; exec \"$2\"");
        const testutil::Run run = testutil::run_program(
            unshare,
            {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script,
             QStringLiteral("sh"), app.path(QStringLiteral("data")), app.executable},
            GENEROUS_MS, Installation::environment(), app.dir.path());
        if (run.exit_code == 77) {
            QSKIP("no small file system to be had here");
        }
        QVERIFY(run.ended);
        QCOMPARE(run.exit_code, 1);
        const QString message = last_error_line(run);
        QVERIFY2(message.startsWith(QStringLiteral("The disk is full")), qPrintable(run.err));
        QVERIFY2(message.contains(QStringLiteral("Free some space")), qPrintable(message));
    }

    // Answered on standard output before anything is made: no window, no data directory.
    void info_options_end_at_once_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("first_line_start");
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << QStringLiteral("Usage:");
        QTest::newRow("short help")
            << QStringList{QStringLiteral("-h")} << QStringLiteral("Usage:");
        QTest::newRow("version") << QStringList{QStringLiteral("--version")}
                                 << QStringLiteral("Vira Vedad ");
        QTest::newRow("version after a Qt option")
            << QStringList{QStringLiteral("-style"), QStringLiteral("fusion"),
                           QStringLiteral("--version")}
            << QStringLiteral("Vira Vedad ");
    }

    void info_options_end_at_once() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, first_line_start);
        Installation app(true);
        const testutil::Run run = app.run(QString(), arguments);
        QVERIFY(run.ended);
        QCOMPARE(run.exit_code, 0);
        const QString output = run.out;
        QVERIFY2(output.startsWith(first_line_start), qPrintable(output));
        QVERIFY(output.endsWith(QLatin1Char('\n')));
        QVERIFY(!QFile::exists(app.path(QStringLiteral("data"))));
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
