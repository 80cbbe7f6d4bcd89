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
    std::optional<int> last_verse;  // the end of a range such as 16-18, never below verse
};

struct ReferenceResult {
    // NoChapter and NoVerse: a book was found, but the number is zero, negative or beyond
    // any int, so no book has it.
    enum class Fault { None, Empty, Unreadable, NoBook, NoChapter, NoVerse };
    Fault fault = Fault::None;
    Reference reference;
    QString book_text;    // the book part as typed, for the message of NoBook
    QString number_text;  // the number of NoChapter or NoVerse as typed, for its message
    bool chapter_given = false;
};

// Lower case without accents, spaces or dots: "1 Cor." and "1cor" fold alike, and so do
// "Génesis" and "genesis".
QString fold_name(const QString& text);

// The text without its format characters (direction marks, zero-width characters, ...) and
// controls other than blanks, which a copied reference may carry unseen.
QString drop_format_characters(const QString& text);

// Reads "book chapter[:verse]" (":" "." "," or a blank before the verse; a trailing range
// such as "-18" gives last_verse; the chapter may be left out and is then 1). Format
// characters are dropped first. The book is
// the first of books, in the given order, that one of its names or the common abbreviations
// of its OSIS id begins with the typed book; books should come in book order, so that an
// ambiguous prefix takes the earliest book. Needs nothing but its arguments.
ReferenceResult parse_reference(const QString& text, const QList<NamedBook>& books);

// A reference followed by "*" ("John 3:16 *", "John 3 *") asks for the passage in every
// edition: the text without that last "*", and whether it had one.
QString without_every_edition_mark(const QString& text, bool* marked);

// The reference read against a book of that many chapters: a book of one chapter is cited
// by its verse alone, so "Jude 24" is Jude 1:24.
Reference fit_to_book(const ReferenceResult& result, int chapters);

// Every book of the store with the names of every installed edition and the English name,
// in book order.
QList<NamedBook> named_books(BibleRepo& repo);
