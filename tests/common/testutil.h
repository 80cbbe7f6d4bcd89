#pragma once

// Small helpers shared by the test areas: whole-file bytes, a pane's position as text, and
// the one way the tests run a child program to its end.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "reading/state.h"

namespace testutil {

// Replaces the file's content with bytes; false when the file cannot be written whole.
inline bool write_bytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The file's content; empty when it cannot be read.
inline QByteArray read_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "{edition} {book}:{chapter}", the pending verse left out.
inline QString pane_text(const PaneState& pane) {
    return QStringLiteral("%1 %2:%3").arg(pane.edition_id).arg(pane.conical).arg(pane.chapter);
}

// What a child program left: ended is false when it did not start, or did not end in time
// (it is then killed); exit_code is -1 unless it ended normally.
struct Run {
    bool ended = false;
    bool crashed = false;
    int exit_code = -1;
    QString out;
    QString err;
};

// Runs program with arguments to its end, within timeout_ms, in environment (the test's own
// by default) and from folder (the test's own when empty).
inline Run run_program(
    const QString& program, const QStringList& arguments = {}, int timeout_ms = 30000,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
    const QString& folder = QString()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!folder.isEmpty()) {
        process.setWorkingDirectory(folder);
    }
    process.start(program, arguments);
    Run run;
    run.ended = process.waitForFinished(timeout_ms);
    if (!run.ended) {
        process.kill();
        process.waitForFinished();
    }
    run.crashed = process.exitStatus() == QProcess::CrashExit;
    if (run.ended && !run.crashed) {
        run.exit_code = process.exitCode();
    }
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

}  // namespace testutil
