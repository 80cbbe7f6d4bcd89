// The edition store's writes from outside: importing an edition file, removing an edition.
#include <SQLiteCpp/SQLiteCpp.h>
#include <sys/stat.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <stdexcept>
#include <string>
#include <vector>

#include "store/editioncopy.h"
#include "store/editionlayout.h"
#include "store/importcheck.h"
#include "store/importfile.h"
#include "store/repo.h"
#include "store/sqltext.h"

using sqltext::name_or_id;
using sqltext::text_of;
using sqltext::utf8;

namespace {

// Whether both paths name one file, whatever links or names lead to it.
bool same_file(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

QString BibleRepo::merge_from(const QString& source) {
    return merge_each_from(source).join(QStringLiteral(", "));
}

QStringList BibleRepo::merge_each_from(const QString& source) {
    SQLite::Database& conn = connection();

    // ATTACH creates a missing file, which would leave an empty database behind the
    // reader's back; a missing source is a failure of its own.
    const QFileInfo info(source);
    if (!info.exists()) {
        throw std::runtime_error(QCoreApplication::translate("Import", "File not found: %1")
                                     .arg(info.absoluteFilePath())
                                     .toStdString());
    }
    // Attaching the working database to itself would wait on its own lock.
    if (same_file(source, db_path)) {
        throw std::runtime_error(
            QCoreApplication::translate("Import", OWN_DATABASE_MESSAGE).toStdString());
    }
    const ImportFile file(info.canonicalFilePath());

    const auto detach = [&conn] {
        try {
            conn.exec("DETACH DATABASE src");
        } catch (const std::exception&) {
            // Nothing attached (the attach failed) or nothing to do: the result or the
            // earlier failure is what the caller must see.
        }
    };

    QStringList reported;
    try {
        {
            SQLite::Statement attach(conn, "ATTACH DATABASE ? AS src");
            attach.bind(1, read_only_uri(file.path()));
            attach.exec();
        }
        if (!source_has_tables(conn, "src", edition_layout::import_names())) {
            throw std::runtime_error(
                QCoreApplication::translate("Import", NOT_AN_EDITION_DATABASE).toStdString());
        }
        check_import_source(conn, "src");
        {
            SQLite::Statement names(conn, "SELECT edition_id, display_name FROM src.editions");
            while (names.executeStep()) {
                const QString id = text_of(names.getColumn("edition_id"));
                reported.append(id + QStringLiteral(" - ") +
                                name_or_id(names.getColumn("display_name"), id));
            }
        }
        conn.exec(COPYING_CACHE);
        struct ReadingCache {
            SQLite::Database& conn;
            ~ReadingCache() { conn.tryExec(READING_CACHE); }
        } reading_cache{conn};
        copy_edition(conn, "src");
    } catch (const SQLite::Exception& failure) {
        // The engine's words ("file is not a database") tell the reader nothing to do.
        const QString words = import_failure_text(failure, conn, "src");
        detach();
        if (!words.isEmpty()) {
            throw std::runtime_error(words.toStdString());
        }
        throw;
    } catch (...) {
        detach();
        throw;
    }
    detach();
    return reported;
}

void BibleRepo::remove_edition(const QString& edition_id) {
    SQLite::Database& conn = connection();
    const std::string id = utf8(edition_id);
    SQLite::Transaction tx(conn);
    // The reader's bookmarks of the edition, then its rows in every table of the layout that
    // goes with it.
    std::vector<std::string> tables = {"bookmarks"};
    for (const edition_layout::Table& table : edition_layout::tables()) {
        if (table.removed_with_edition) {
            tables.emplace_back(table.name);
        }
    }
    int editions_removed = 0;
    for (const std::string& table : tables) {
        SQLite::Statement remove(conn, "DELETE FROM " + table + " WHERE edition_id = ?");
        remove.bind(1, id);
        const int removed = remove.exec();
        if (table == "editions") {
            editions_removed = removed;
        }
    }
    // Reporting success for nothing removed would tell the reader a wrong story.
    if (editions_removed == 0) {
        throw std::runtime_error(QCoreApplication::translate("Import", "No edition %1 to remove.")
                                     .arg(edition_id)
                                     .toStdString());
    }
    tx.commit();
}
