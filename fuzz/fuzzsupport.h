// Scratch folders, small edition fixtures and the failure report shared by the fuzz targets.
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fixturedb.h"

namespace fuzz {

// A broken property, not an expected refusal: libFuzzer keeps the input that caused it.
[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz property broken: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

// One folder per process, removed at exit; every target works inside it.
inline const QDir& scratch() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/viravedad-fuzz-XXXXXX"));
    static const QDir path = [] {
        if (!dir.isValid()) {
            fail("cannot create a scratch folder under " + QDir::tempPath().toStdString());
        }
        return QDir(dir.path());
    }();
    return path;
}

inline void write_bytes(const QString& path, const char* data, std::size_t size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(data, static_cast<qint64>(size)) != static_cast<qint64>(size)) {
        fail("cannot write " + path.toStdString());
    }
}

inline void write_bytes(const QString& path, const QByteArray& bytes) {
    write_bytes(path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

inline QByteArray read_bytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail("cannot read " + path.toStdString());
    }
    return file.readAll();
}

// Removes path and the journal files SQLite may leave beside it.
inline void remove_database(const QString& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        QFile::remove(path + QString::fromLatin1(suffix));
    }
}

// A working database as the reader keeps one: two editions over a few books, with
// chapters enough that clamping and book steps have something to do.
inline void write_working_fixture(const QString& path) {
    remove_database(path);
    std::vector<fixture::VerseRow> verses;
    for (const auto& block :
         {fixture::chapter_block("AAA", 1, 3, 4), fixture::chapter_block("AAA", 2, 2, 3),
          fixture::chapter_block("AAA", 43, 2, 2), fixture::chapter_block("BBB", 1, 2, 2),
          fixture::chapter_block("BBB", 40, 1, 5)}) {
        verses.insert(verses.end(), block.begin(), block.end());
    }
    fixture::write_edition_db(path, fixture::standard_books(),
                              {{"AAA", std::string("Alpha"), "en"}, {"BBB", std::nullopt, "de"}},
                              verses, {{"BBB", 1, "Erstes Buch"}});
}

// A small edition file as an import receives it: one edition of its own.
inline void write_import_fixture(const QString& path, const std::string& edition_id) {
    remove_database(path);
    auto verses = fixture::chapter_block(edition_id, 1, 2, 3);
    const auto more = fixture::chapter_block(edition_id, 40, 1, 2);
    verses.insert(verses.end(), more.begin(), more.end());
    fixture::write_edition_db(path, fixture::standard_books(),
                              {{edition_id, "Imported " + edition_id, "fr"}}, verses,
                              {{edition_id, 40, "Matthieu"}});
}

}  // namespace fuzz
