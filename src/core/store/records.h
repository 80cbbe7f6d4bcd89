#pragma once
// The plain records the store hands out, apart from the store itself, so that the reading
// state and the widgets can hold them without the store's class.

#include <QList>
#include <QString>
#include <QtGlobal>

// Immutable records handed out by the store.
struct Edition {
    QString id;
    QString display_name;  // the edition id when the stored name is null
    QString language;      // language_subtag as stored
};

struct Book {
    int conical = 0;
    QString osis;
    QString long_name;  // the edition's own name when book_names has one
    QString testament;
};

struct Verse {
    int num = 0;
    QString text;
};

struct RandomVerse {
    QString edition_id;
    QString edition_name;
    int conical = 0;
    QString book_name;
    int chapter = 0;
    int verse = 0;
    QString text;
};

struct Bookmark {
    qint64 id = 0;
    QString edition_id;
    QString edition_name;
    int conical = 0;
    QString book_name;
    int chapter = 0;
    int verse = 0;
    QString text;
    qint64 created_at = 0;
};

// A note on a verse: it belongs to the verse, whatever the edition shown.
struct VerseNote {
    QString id;
    int conical = 0;
    int chapter = 0;
    int verse = 0;
    QString text;
    qint64 changed_at = 0;  // UTC ms
};

struct Label {
    QString id;
    QString name;
};
