// The settings file under kills: a process that moves through chapters as fast as it can,
// with its writes on the writer thread, killed at random moments, leaves a whole file.

#include <signal.h>

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

#include "files/jsonfile.h"
#include "files/jsonwriter.h"
#include "fixturedb.h"
#include "reading/state.h"
#include "store/repo.h"
#include "testutil.h"

namespace {

// The child's part: navigates until killed.
int navigate_forever(const QString& db, const QString& settings) {
    AppState state(std::make_unique<BibleRepo>(db), settings);
    // Switched on before "ready" is printed, so the parent's kill can land while the writer thread
    // is at work.
    state.write_in_background();
    std::printf("ready\n");
    // Standard output is a pipe here and would be buffered in blocks; without the flush the parent
    // would wait for "ready" until its timeout.
    std::fflush(stdout);
    // Forth and back through the chapters, so that every write changes the file.
    for (;;) {
        for (int i = 0; i < 50; ++i) {
            state.next_chapter();
        }
        for (int i = 0; i < 50; ++i) {
            state.previous_chapter();
        }
    }
}

}  // namespace

class TestDurability : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writer_writes_the_latest_and_reports_failures() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        {
            JsonFileWriter writer;
            for (int i = 0; i < 500; ++i) {
                writer.submit(path, json_written_form(nlohmann::ordered_json{{"n", i}}));
            }
            // Waits for the writer thread. Of the 500 submissions the last, 499, must be what the
            // file holds; intermediate ones need not reach it.
            writer.flush();
            QCOMPARE(read_json_file(path)->at("n").get<int>(), 499);
            writer.submit(path, json_written_form(nlohmann::ordered_json{{"n", 500}}));
        }  // the destructor writes what waits
        QCOMPARE(read_json_file(path)->at("n").get<int>(), 500);
        // Hidden files are listed too, so a temporary file left beside the settings fails the
        // comparison, even one whose name starts with a dot.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("settings.json")});

        JsonFileWriter writer;
        const QString unwritable = dir.filePath(QStringLiteral("missing/settings.json"));
        writer.submit(unwritable, "{}");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, writer.flush());
        // An exception here would fail the test: the flush above has already handed the failure
        // over.
        writer.flush();  // reported once
    }

    void killed_while_navigating_leaves_a_whole_settings_file() {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("bible.db"));
        const QString settings = dir.filePath(QStringLiteral("settings.json"));
        std::vector<fixture::VerseRow> verses;
        for (int book : {1, 2, 3, 40, 43}) {
            const auto block = fixture::chapter_block("DOVI_Re", book, 20, 3);
            verses.insert(verses.end(), block.begin(), block.end());
        }
        fixture::write_edition_db(db, fixture::standard_books(),
                                  {{"DOVI_Re", "World English Bible", "en"}}, verses);
        // The settings file is kept between runs, so a later child starts from what an earlier
        // killed one left behind.
        for (int run = 0; run < 200; ++run) {
            QProcess child;
            // The test program starts itself again; with the program name these make the four
            // arguments that main() looks for.
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--navigate"), db, settings});
            QVERIFY(child.waitForStarted(10000));
            QVERIFY(child.waitForReadyRead(20000));
            // The upper bound is exclusive: the child gets 1 to 59 ms after its "ready".
            QTest::qSleep(static_cast<int>(QRandomGenerator::global()->bounded(1, 60)));
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(10000));
            // Death by signal counts as CrashExit. A child that ended by itself would show
            // NormalExit and fail here, as it would not have been killed in mid-navigation.
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            if (!QFile::exists(settings)) {
                continue;  // killed before its first write
            }
            const auto value = read_json_file(settings);
            QVERIFY2(value && value->contains("panes"),
                     qPrintable(QStringLiteral("run %1").arg(run)));
        }
    }
};

int main(int argc, char** argv) {
    // Decided before QTest::qExec sees the arguments, since a child must navigate and not run the
    // tests again.
    if (argc == 4 && qstrcmp(argv[1], "--navigate") == 0) {
        QCoreApplication app(argc, argv);
        return navigate_forever(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TestDurability test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_durability.moc"
