// Writes to the working database that the disk may refuse, told in the reader's words.
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>
#include <QCoreApplication>
#include <stdexcept>

// A change of the reader's data the disk refuses, said in the reader's words rather than the
// engine's: what is a translatable text with %1 for the reason.
template <class F>
void write_store(bool read_only, const char* what, F&& change) {
    const auto refuse = [what](const char* reason) {
        throw std::runtime_error(QCoreApplication::translate("State", what)
                                     .arg(QCoreApplication::translate("State", reason))
                                     .toStdString());
    };
    if (read_only) {
        refuse(QT_TRANSLATE_NOOP("State", "the data folder cannot be written to."));
    }
    try {
        change();
    } catch (const SQLite::Exception& e) {
        switch (e.getErrorCode() & 0xFF) {
            case SQLITE_FULL:
                refuse(QT_TRANSLATE_NOOP("State", "the disk is full."));
                break;
            case SQLITE_READONLY:
            case SQLITE_CANTOPEN:
            case SQLITE_PERM:
                refuse(QT_TRANSLATE_NOOP("State", "the data folder cannot be written to."));
                break;
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
                refuse(
                    QT_TRANSLATE_NOOP("State", "another program is using the working database."));
                break;
            default:
                throw;
        }
    }
}
