#pragma once

// A reader's data folder for the tests of the reader's own layer: a small working database and
// a settings path, and what a state holds of the layer as comparable text.

#include <SQLiteCpp/SQLiteCpp.h>
#include <QDir>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>

#include "fixturedb.h"
#include "reading/state.h"
#include "store/repo.h"

namespace keepfix {

// DOVI_Re and SPA: Genesis 3 chapters of 5 verses, John 2 chapters of 5; SPA lacks John.
inline void write_db(const QString& path) {
    std::vector<fixture::VerseRow> verses;
    for (const auto& part :
         {fixture::chapter_block("DOVI_Re", 1, 3, 5), fixture::chapter_block("DOVI_Re", 43, 2, 5),
          fixture::chapter_block("SPA", 1, 3, 5)}) {
        verses.insert(verses.end(), part.begin(), part.end());
    }
    fixture::write_edition_db(path, fixture::standard_books(),
                              {{"DOVI_Re", "World English Bible", "en"}, {"SPA", "Reina", "es"}},
                              verses, {{"SPA", 1, "G\xC3\xA9nesis"}});
}

// A data folder inside parent, named name, with its database written.
struct Folder {
    Folder(const QString& parent, const QString& name) : path(QDir(parent).filePath(name)) {
        QDir().mkpath(path);
        write_db(db());
    }
    QString db() const { return QDir(path).filePath(QStringLiteral("bible.db")); }
    QString settings() const { return QDir(path).filePath(QStringLiteral("settings.json")); }
    std::unique_ptr<AppState> open() const {
        return std::make_unique<AppState>(std::make_unique<BibleRepo>(db()), settings());
    }
    QString path;
};

// Everything of the layer a reader can see, one line an item, sorted.
inline QStringList seen(AppState& state) {
    QStringList lines;
    for (const VerseNote& note : state.notes()) {
        lines << QStringLiteral("note %1 %2:%3 %4")
                     .arg(QString::number(note.conical), QString::number(note.chapter),
                          QString::number(note.verse), note.text);
    }
    QHash<QString, QString> label_names;
    for (const Label& label : state.labels()) {
        lines << QStringLiteral("label ") + label.name;
        label_names.insert(label.id, label.name);
    }
    for (const Bookmark& bookmark : state.bookmarks_near_active()) {
        QStringList names;
        for (const QString& id : state.bookmark_labels(bookmark.id)) {
            names << label_names.value(id);
        }
        names.sort();
        lines << QStringLiteral("bookmark %1 %2 %3:%4 [%5]")
                     .arg(bookmark.edition_id, QString::number(bookmark.conical),
                          QString::number(bookmark.chapter), QString::number(bookmark.verse),
                          names.join(QLatin1Char(',')));
    }
    SQLite::Statement highlights(state.store().connection(),
                                 "SELECT conical, chapter, verse, colour FROM keep_highlights"
                                 " WHERE removed = 0");
    while (highlights.executeStep()) {
        lines << QStringLiteral("highlight %1 %2:%3 %4")
                     .arg(QString::number(highlights.getColumn(0).getInt()),
                          QString::number(highlights.getColumn(1).getInt()),
                          QString::number(highlights.getColumn(2).getInt()),
                          QString::number(highlights.getColumn(3).getInt()));
    }
    lines.sort();
    return lines;
}

// Every row of the layer's tables, tombstones included, to tell "nothing changed".
inline QStringList rows(AppState& state) {
    return fixture::snapshot(state.store().connection(),
                             {"bookmarks", "keep_notes", "keep_highlights", "keep_labels",
                              "keep_bookmarks", "keep_bookmark_labels"});
}

}  // namespace keepfix
