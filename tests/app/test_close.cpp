// Close requests to the real program under an X server (Xvfb): a request sent right after
// the main window first shows always ends the program.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "fixturedb.h"

class TestClose : public QObject {
    Q_OBJECT

private:
    QProcess xvfb;
    QString display;
    QTemporaryDir dir;
    QString executable;

private Q_SLOTS:
    void initTestCase() {
        const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (QStringLiteral(VIRAVEDAD_XCLOSE).isEmpty()) {
            QSKIP("the X client library (libxcb) was not found at build time");
        }
        if (server.isEmpty()) {
            QSKIP("Xvfb is not installed");
        }
        // -displayfd 1: the server picks a free display and writes its number on stdout.
        xvfb.start(server,
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QVERIFY(xvfb.waitForStarted(10000));
        QByteArray number;
        while (!number.contains('\n') && xvfb.waitForReadyRead(20000)) {
            number += xvfb.readAllStandardOutput();
        }
        QVERIFY2(number.contains('\n'), "Xvfb gave no display number");
        display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());

        const QString root = dir.filePath(QStringLiteral("app"));
        QDir().mkpath(root + QStringLiteral("/resources"));
        executable = root + QStringLiteral("/viravedad");
        QVERIFY(QFile::copy(QStringLiteral(VIRAVEDAD_EXE), executable));
        QFile::setPermissions(executable, QFile::permissions(QStringLiteral(VIRAVEDAD_EXE)));
        fixture::write_edition_db(
            root + QStringLiteral("/resources/DOVI_Re.db"), fixture::standard_books(),
            {{"DOVI_Re", "World English Bible", "en"}}, fixture::chapter_block("DOVI_Re", 1, 3, 4));
    }

    void cleanupTestCase() {
        if (xvfb.state() != QProcess::NotRunning) {
            xvfb.terminate();
            xvfb.waitForFinished(5000);
        }
    }

    void a_close_right_after_the_window_shows_ends_the_program() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (int run = 0; run < 25; ++run) {
            QProcess program;
            program.setProcessEnvironment(env);
            program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            program.start(executable, QStringList());
            QVERIFY(program.waitForStarted(10000));
            QProcess closer;
            closer.setProcessEnvironment(env);
            const int delay = static_cast<int>(QRandomGenerator::global()->bounded(0, 500));
            closer.start(QStringLiteral(VIRAVEDAD_XCLOSE), {QString::number(delay)});
            QVERIFY(closer.waitForFinished(40000));
            QCOMPARE(closer.exitCode(), 0);
            const bool ended = program.waitForFinished(15000);
            if (!ended) {
                program.kill();
                program.waitForFinished(5000);
            }
            QVERIFY2(ended, qPrintable(QStringLiteral("run %1: still running after a close "
                                                      "request %2 ms after the window showed")
                                           .arg(run)
                                           .arg(delay)));
            QCOMPARE(program.exitStatus(), QProcess::NormalExit);
            QCOMPARE(program.exitCode(), 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestClose)
#include "test_close.moc"
