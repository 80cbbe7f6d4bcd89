#pragma once
// An X server of a test's own, and the real program copied into a portable folder, for the
// tests that run the program under xcb where the offscreen platform hides what they check.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include "fixturedb.h"

namespace xfixture {

// Xvfb on a display it picks itself (-displayfd writes its number on stdout), stopped with
// the object.
class Xvfb {
public:
    ~Xvfb() {
        if (_process.state() != QProcess::NotRunning) {
            _process.terminate();
            _process.waitForFinished(5000);
        }
    }

    static bool installed() { return !QStandardPaths::findExecutable(server()).isEmpty(); }

    // screen as Xvfb takes it ("1280x720x24"); false when the server gave no display.
    bool start(const QString& screen) {
        _process.start(
            QStandardPaths::findExecutable(server()),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
             QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!_process.waitForStarted(10000)) {
            return false;
        }
        QByteArray number;
        while (!number.contains('\n') && _process.waitForReadyRead(20000)) {
            number += _process.readAllStandardOutput();
        }
        if (!number.contains('\n')) {
            return false;
        }
        _display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        return true;
    }

    const QString& display() const { return _display; }

private:
    static QString server() { return QStringLiteral("Xvfb"); }

    QProcess _process;
    QString _display;
};

// The program at exe copied into root, with a small shipped edition (three chapters of
// Genesis) beside it; the copy's path, or empty text when it could not be made.
inline QString portable_program(const QString& root, const QString& exe) {
    QDir().mkpath(root + QStringLiteral("/resources"));
    const QString executable = root + QStringLiteral("/viravedad");
    if (!QFile::copy(exe, executable)) {
        return QString();
    }
    QFile::setPermissions(executable, QFile::permissions(exe));
    fixture::write_edition_db(root + QStringLiteral("/resources/DOVI_Re.db"),
                              fixture::standard_books(), {{"DOVI_Re", "World English Bible", "en"}},
                              fixture::chapter_block("DOVI_Re", 1, 3, 4));
    return executable;
}

}  // namespace xfixture
