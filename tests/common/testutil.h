#pragma once

// Small helpers shared by the test areas: whole-file bytes, a pane's position as text, a pane
// set where no move leads, and a child program run to its end.

#include <QByteArray>
#include <QFile>
#include <QProcess>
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

}  // namespace testutil

// Sets a pane as it is, unclamped: a place no operation of the state leads to (a chapter
// beyond the book's last, a book or an edition the store lacks), from which the tests check
// the rules. AppState names it its friend.
struct AppStateProbe {
    static void place_pane(AppState& state, int index, const PaneState& pane) {
        state._panes[static_cast<std::size_t>(index)] = pane;
    }
};

namespace testutil {

// "{edition} {book}:{chapter}", the pending verse left out.
inline QString pane_text(const PaneState& pane) {
    return QStringLiteral("%1 %2:%3").arg(pane.edition_id).arg(pane.conical).arg(pane.chapter);
}

// Starts program with arguments and waits for its end; false when it did not start or end
// within timeout_ms.
inline bool run_to_end(QProcess& process, const QString& program, const QStringList& arguments = {},
                       int timeout_ms = 30000) {
    process.start(program, arguments);
    return process.waitForFinished(timeout_ms);
}

}  // namespace testutil
