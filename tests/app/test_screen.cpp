// The real program on a small X screen (Xvfb, 1280x720): the window fits the screen at
// every start, and its size, position and maximised state come back at the next start from
// the file beside the settings file.

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "files/jsonfile.h"
#include "xfixture.h"

namespace {

const QRect SCREEN(0, 0, 1280, 720);

}  // namespace

class TestScreen : public QObject {
    Q_OBJECT

private:
    xfixture::Xvfb xvfb;
    QString display;
    QTemporaryDir dir;
    QString executable;

    QString data_file(const char* name) const {
        return dir.filePath(QStringLiteral("app/data/")) + QLatin1String(name);
    }

    // Starts the program, waits until its window has settled, reads where the window stands
    // and closes it as a window manager would. The window's rectangle on the screen.
    QRect run_once() { return run_on(display).value(QStringLiteral("geometry")); }

    // Runs the program on the X display on; what xclose told: "geometry" (the window's
    // inside) and, under a window manager, "frame" (with its title bar and borders).
    QHash<QString, QRect> run_on(const QString& on) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), on);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(executable, QStringList());
        if (!program.waitForStarted(10000)) {
            return {};
        }
        QProcess closer;
        closer.setProcessEnvironment(env);
        closer.start(QStringLiteral(VIRAVEDAD_XCLOSE), {QStringLiteral("1500")});
        closer.waitForFinished(60000);
        const QList<QByteArray> lines = closer.readAllStandardOutput().trimmed().split('\n');
        if (!program.waitForFinished(20000)) {
            program.kill();
            program.waitForFinished(5000);
            return {};
        }
        QHash<QString, QRect> told;
        for (const QByteArray& line : lines) {
            const QList<QByteArray> words = line.trimmed().split(' ');
            if (words.size() == 5) {
                told.insert(
                    QString::fromLatin1(words[0]),
                    QRect(words[1].toInt(), words[2].toInt(), words[3].toInt(), words[4].toInt()));
            }
        }
        return told;
    }

    nlohmann::ordered_json saved_frame() const {
        const auto record = read_json_file(data_file("window.json"));
        return record && record->contains("window") ? (*record)["window"] : nullptr;
    }

    void write_frame(const nlohmann::ordered_json& frame) const {
        write_json_file(data_file("window.json"),
                        nlohmann::ordered_json{{"window", frame}, {"panes", nullptr}});
    }

private Q_SLOTS:
    void initTestCase() {
        if (QStringLiteral(VIRAVEDAD_XCLOSE).isEmpty()) {
            QSKIP("the X client library (libxcb) was not found at build time");
        }
        if (!xfixture::Xvfb::installed()) {
            QSKIP("Xvfb is not installed");
        }
        QVERIFY2(xvfb.start(QStringLiteral("1280x720x24")), "Xvfb gave no display number");
        display = xvfb.display();
        executable = xfixture::portable_program(dir.filePath(QStringLiteral("app")),
                                                QStringLiteral(VIRAVEDAD_EXE));
        QVERIFY(!executable.isEmpty());
    }

    // 1100x760 at the first start is taller than the screen: the bottom bar was off it.
    void the_first_start_fits_the_screen() {
        QFile::remove(data_file("window.json"));
        const QRect shown = run_once();
        QVERIFY2(SCREEN.contains(shown), qPrintable(text_of(shown)));
        // As wide as it was, only as high as the screen less a title bar's room.
        QCOMPARE(shown.width(), 1100);
        QVERIFY(shown.height() < SCREEN.height());
        QVERIFY(shown.height() > SCREEN.height() - 80);
        const nlohmann::ordered_json frame = saved_frame();
        QVERIFY(frame.is_object());
        QCOMPARE(frame["height"].get<int>(), shown.height());
        QCOMPARE(frame["maximized"].get<bool>(), false);
        // Never in the settings file.
        QVERIFY(!read_bytes_of(data_file("settings.json")).contains("width"));
    }

    void a_remembered_frame_comes_back_within_the_screen_data() {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("fits") << QRect(100, 80, 900, 500) << QRect(100, 80, 900, 500);
        QTest::newRow("larger than the screen") << QRect(-300, -200, 2000, 1500) << SCREEN;
        QTest::newRow("partly off the screen")
            << QRect(900, 500, 1000, 600) << QRect(280, 120, 1000, 600);
        QTest::newRow("on a screen that is gone")
            << QRect(3000, 100, 900, 500) << QRect(380, 100, 900, 500);
    }

    void a_remembered_frame_comes_back_within_the_screen() {
        QFETCH(QRect, saved);
        QFETCH(QRect, expected);
        write_frame({{"x", saved.x()},
                     {"y", saved.y()},
                     {"width", saved.width()},
                     {"height", saved.height()},
                     {"maximized", false}});
        QCOMPARE(run_once(), expected);
        // Kept for the next start as it was shown.
        const nlohmann::ordered_json frame = saved_frame();
        QCOMPARE(QRect(frame["x"].get<int>(), frame["y"].get<int>(), frame["width"].get<int>(),
                       frame["height"].get<int>()),
                 expected);
    }

    void the_maximised_state_comes_back() {
        write_frame({{"x", 100}, {"y", 80}, {"width", 900}, {"height", 500}, {"maximized", true}});
        QVERIFY(SCREEN.contains(run_once()));
        const nlohmann::ordered_json frame = saved_frame();
        QCOMPARE(frame["maximized"].get<bool>(), true);
        // The frame it returns to when no longer maximised.
        QCOMPARE(frame["width"].get<int>(), 900);
        QCOMPARE(frame["height"].get<int>(), 500);
    }

private:
    static QString text_of(const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }

    static QByteArray read_bytes_of(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

QTEST_GUILESS_MAIN(TestScreen)
#include "test_screen.moc"
