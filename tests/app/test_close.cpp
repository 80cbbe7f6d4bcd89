// Close requests to the real program under an X server (Xvfb): a request sent right after
// the main window first shows always ends the program.

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include "xfixture.h"

// Starts the program on an Xvfb display 25 times, has a helper process ask it to close after a
// random delay, and checks that it ends by itself with code 0. initTestCase() has to succeed
// first, because it fills in the display name and the program path that the test reads. The server
// and the temporary folder are members, so they outlast each run.
class TestClose : public QObject {
    Q_OBJECT

private:
    xfixture::Xvfb xvfb;
    QString display;
    QTemporaryDir dir;
    QString executable;

private Q_SLOTS:
    void initTestCase() {
        // A skip in initTestCase() skips the tests of the class too, not just this step.
        if (QStringLiteral(VIRAVEDAD_XCLOSE).isEmpty()) {
            QSKIP("the X client library (libxcb) was not found at build time");
        }
        if (!xfixture::Xvfb::installed()) {
            QSKIP("Xvfb is not installed");
        }
        QVERIFY2(xvfb.start(QStringLiteral("1280x1024x24")), "Xvfb gave no display number");
        display = xvfb.display();
        executable = xfixture::portable_program(dir.filePath(QStringLiteral("app")),
                                                QStringLiteral(VIRAVEDAD_EXE));
        QVERIFY(!executable.isEmpty());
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
            // The upper bound is excluded, so the delay is 0 to 499 ms and differs between runs.
            const int delay = static_cast<int>(QRandomGenerator::global()->bounded(0, 500));
            closer.start(QStringLiteral(VIRAVEDAD_XCLOSE), {QString::number(delay)});
            QVERIFY(closer.waitForFinished(40000));
            QCOMPARE(closer.exitCode(), 0);
            // The result is kept rather than checked at once: a failing check leaves the function,
            // and a stuck program has to be killed first.
            const bool ended = program.waitForFinished(15000);
            if (!ended) {
                program.kill();
                program.waitForFinished(5000);
            }
            QVERIFY2(ended, qPrintable(QStringLiteral("run %1: still running after a close "
                                                      "request %2 ms after the window showed")
                                           .arg(run)
                                           .arg(delay)));
            // A crash also counts as finished, and the exit code means something only after a
            // normal exit.
            QCOMPARE(program.exitStatus(), QProcess::NormalExit);
            QCOMPARE(program.exitCode(), 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestClose)
#include "test_close.moc"
