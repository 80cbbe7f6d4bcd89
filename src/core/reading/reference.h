#pragma once
// Typed references such as "jn 3:16" or "Juan 3,16" read against the book names of the
// installed editions.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class BibleRepo;

// A book as typed references may name it: its number, OSIS id and every name it goes by
// (an edition's own name, the English name, ...). Names are matched after fold_name.
struct NamedBook {
    int conical = 0;
    QString osis;
    QStringList names;
};

struct Reference {
    int conical = 0;
    int chapter = 1;
    std::optional<int> verse;
};

struct ReferenceResult {
    enum class Fault { None, Empty, Unreadable, NoBook };
    Fault fault = Fault::None;
    Reference reference;
    QString book_text;  // the book part as typed, for the message of NoBook
};

// Lower case without accents, spaces or dots: "1 Cor." and "1cor" fold alike, and so do
// "Génesis" and "genesis".
QString fold_name(const QString& text);

// Reads "book chapter[:verse]" (":" "." or "," before the verse; a trailing range such as
// "-18" is read as its first verse; the chapter may be left out and is then 1). The book is
// the first of books, in the given order, that one of its names or the common abbreviations
// of its OSIS id begins with the typed book; books should come in book order, so that an
// ambiguous prefix takes the earliest book. Needs nothing but its arguments.
ReferenceResult parse_reference(const QString& text, const QList<NamedBook>& books);

// Every book of the store with the names of every installed edition and the English name,
// in book order.
QList<NamedBook> named_books(BibleRepo& repo);
