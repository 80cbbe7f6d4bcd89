#pragma once

// Small helpers shared by the test areas: whole-file bytes, a pane's position as text, a
// widget's part by its object name, and a child program run to its end.

#include <QByteArray>
#include <QFile>
#include <QObject>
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

// "{edition} {book}:{chapter}", the pending verse left out.
inline QString pane_text(const PaneState& pane) {
    return QStringLiteral("%1 %2:%3").arg(pane.edition_id).arg(pane.conical).arg(pane.chapter);
}

// The descendant of parent of type T named name. A missing part ends the run with a message
// that names it: every check after it would only fail on a null pointer.
template <class T>
T* part(const QObject* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        qFatal("%s \"%s\" has no %s named \"%s\"", parent->metaObject()->className(),
               qPrintable(parent->objectName()), T::staticMetaObject.className(), name);
    }
    return found;
}

// Starts program with arguments and waits for its end; false when it did not start or end
// within timeout_ms.
inline bool run_to_end(QProcess& process, const QString& program, const QStringList& arguments = {},
                       int timeout_ms = 30000) {
    process.start(program, arguments);
    return process.waitForFinished(timeout_ms);
}

}  // namespace testutil
