// Reading typed references: folding names, the abbreviations table and the store's names.
#include "reading/reference.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <limits>

#include "store/repo.h"

namespace {

// Short forms in use with the shipped English and Spanish editions that no full name
// begins with; names that are prefixes of a full name need no entry.
const QHash<QString, QStringList>& abbreviations() {
    static const QHash<QString, QStringList> table = {
        {QStringLiteral("Gen"), {QStringLiteral("gn")}},
        {QStringLiteral("Exod"), {QStringLiteral("exo")}},
        {QStringLiteral("Lev"), {QStringLiteral("lv")}},
        {QStringLiteral("Num"), {QStringLiteral("nm"), QStringLiteral("nb")}},
        {QStringLiteral("Deut"), {QStringLiteral("dt")}},
        {QStringLiteral("Josh"), {QStringLiteral("jos")}},
        {QStringLiteral("Judg"),
         {QStringLiteral("jdg"), QStringLiteral("jg"), QStringLiteral("jue")}},
        {QStringLiteral("Ruth"), {QStringLiteral("rt")}},
        {QStringLiteral("1Sam"), {QStringLiteral("1sm")}},
        {QStringLiteral("2Sam"), {QStringLiteral("2sm")}},
        {QStringLiteral("1Kgs"),
         {QStringLiteral("1kg"), QStringLiteral("1ki"), QStringLiteral("1r")}},
        {QStringLiteral("2Kgs"),
         {QStringLiteral("2kg"), QStringLiteral("2ki"), QStringLiteral("2r")}},
        {QStringLiteral("1Chr"), {QStringLiteral("1ch"), QStringLiteral("1cr")}},
        {QStringLiteral("2Chr"), {QStringLiteral("2ch"), QStringLiteral("2cr")}},
        {QStringLiteral("Esth"), {QStringLiteral("est")}},
        {QStringLiteral("Ps"),
         {QStringLiteral("psa"), QStringLiteral("sal"), QStringLiteral("sl")}},
        {QStringLiteral("Prov"), {QStringLiteral("pr"), QStringLiteral("prv")}},
        {QStringLiteral("Eccl"), {QStringLiteral("ecc"), QStringLiteral("qoh")}},
        {QStringLiteral("Song"),
         {QStringLiteral("sos"), QStringLiteral("cnt"), QStringLiteral("cant")}},
        {QStringLiteral("Ezek"), {QStringLiteral("ezk")}},
        {QStringLiteral("Matt"), {QStringLiteral("mt"), QStringLiteral("mat")}},
        {QStringLiteral("Mark"),
         {QStringLiteral("mk"), QStringLiteral("mr"), QStringLiteral("mc")}},
        {QStringLiteral("Luke"),
         {QStringLiteral("lk"), QStringLiteral("lc"), QStringLiteral("luc")}},
        {QStringLiteral("John"), {QStringLiteral("jn"), QStringLiteral("jhn")}},
        {QStringLiteral("Rom"), {QStringLiteral("rm")}},
        {QStringLiteral("Phil"), {QStringLiteral("php"), QStringLiteral("flp")}},
        {QStringLiteral("Phlm"), {QStringLiteral("phm"), QStringLiteral("flm")}},
        {QStringLiteral("Jas"), {QStringLiteral("jm"), QStringLiteral("stg")}},
        {QStringLiteral("1John"), {QStringLiteral("1jn"), QStringLiteral("1jhn")}},
        {QStringLiteral("2John"), {QStringLiteral("2jn"), QStringLiteral("2jhn")}},
        {QStringLiteral("3John"), {QStringLiteral("3jn"), QStringLiteral("3jhn")}},
        {QStringLiteral("Rev"),
         {QStringLiteral("rv"), QStringLiteral("ap"), QStringLiteral("apoc")}},
    };
    return table;
}

// Other names in common use that neither shipped edition gives its book, folded; matched
// from their start like the editions' own names.
const QHash<QString, QStringList>& other_names() {
    static const QHash<QString, QStringList> table = {
        {QStringLiteral("Song"),
         {QStringLiteral("songofsongs"), QStringLiteral("songofsolomon"),
          QStringLiteral("canticles"), QStringLiteral("cantares"),
          QStringLiteral("cantardeloscantares")}},
        {QStringLiteral("Obad"), {QStringLiteral("abdias")}},
        {QStringLiteral("Phlm"), {QStringLiteral("filemon")}},
        {QStringLiteral("Jude"), {QStringLiteral("judas")}},
    };
    return table;
}

bool names_match(const NamedBook& book, const QString& typed) {
    for (const QString& name : book.names) {
        if (fold_name(name).startsWith(typed)) {
            return true;
        }
    }
    if (fold_name(book.osis).startsWith(typed)) {
        return true;
    }
    for (const QString& name : other_names().value(book.osis)) {
        if (name.startsWith(typed)) {
            return true;
        }
    }
    // Abbreviations are whole words: "j" must not pick John over Joshua.
    return abbreviations().value(book.osis).contains(typed);
}

}  // namespace

QString fold_name(const QString& text) {
    // Names already folded (the state keeps them so) come back as they are, cheaply: each
    // reference is matched against every name of every book.
    const bool folded_already = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
               (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    });
    if (folded_already) {
        return text;
    }
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.isMark() || c.isSpace() || c == QLatin1Char('.')) {
            continue;
        }
        folded += c;
    }
    return folded.toCaseFolded();
}

QString drop_format_characters(const QString& text) {
    // Walked by code point: tag characters and other format characters lie beyond the
    // first plane too.
    QString kept;
    kept.reserve(text.size());
    for (qsizetype at = 0; at < text.size();) {
        char32_t code = text.at(at).unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(code) && at + 1 < text.size() &&
            text.at(at + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text.at(at), text.at(at + 1));
            length = 2;
        }
        const QChar::Category category = QChar::category(code);
        const bool invisible = category == QChar::Other_Format ||
                               (category == QChar::Other_Control && !QChar::isSpace(code));
        if (!invisible) {
            kept += QStringView(text).mid(at, length);
        }
        at += length;
    }
    return kept;
}

ReferenceResult parse_reference(const QString& text, const QList<NamedBook>& books) {
    ReferenceResult result;
    // Text copied from a web page may carry direction marks and zero-width characters;
    // digits of other scripts count as the digits they are.
    QString cleaned = drop_format_characters(text).simplified();
    for (QChar& c : cleaned) {
        if (c.isDigit() && c.unicode() > 0x7F) {
            c = QChar(u'0' + c.digitValue());
        }
    }
    if (cleaned.isEmpty()) {
        result.fault = ReferenceResult::Fault::Empty;
        return result;
    }
    // A book (an optional leading number, then letters), a chapter, then an optional verse
    // (after ":" "." "," or a blank) with an optional range after it. A sign before a
    // number belongs to the number, so that "gen -3" is a chapter no book has.
    static const QRegularExpression pattern(QStringLiteral(
        "^((?:[1-4]\\s*)?[^\\d\\s:,.][^\\d:,]*?)\\s*"
        "(?:([-\u2212\u2013]?\\s?\\d+)"
        "(?:(?:\\s*[:.,]\\s*|\\s+)([-\u2212\u2013]?\\d+)(?:\\s*[-\u2013]\\s*(\\d+))?)?)?$"));
    const QRegularExpressionMatch match = pattern.match(cleaned);
    if (!match.hasMatch()) {
        result.fault = ReferenceResult::Fault::Unreadable;
        return result;
    }
    result.book_text = match.captured(1).trimmed();
    const QString typed = fold_name(result.book_text);
    if (typed.isEmpty()) {
        result.fault = ReferenceResult::Fault::Unreadable;
        return result;
    }
    const NamedBook* found = nullptr;
    for (const NamedBook& book : books) {
        if (names_match(book, typed)) {
            found = &book;
            break;
        }
    }
    if (found == nullptr) {
        result.fault = ReferenceResult::Fault::NoBook;
        return result;
    }
    result.reference.conical = found->conical;
    // Numbers count from 1; a zero, a negative number or one too large for an int names
    // nothing, and the message repeats it as typed (without its leading zeros).
    const auto number = [&result](const QString& digits, ReferenceResult::Fault fault) {
        bool ok = false;
        const int value = digits.toInt(&ok);
        if (ok && value >= 1) {
            return std::optional<int>(value);
        }
        QString shown = digits;
        shown.remove(QLatin1Char(' '));
        shown.replace(QChar(0x2212), QLatin1Char('-')).replace(QChar(0x2013), QLatin1Char('-'));
        const bool negative = shown.startsWith(QLatin1Char('-'));
        shown.remove(0, negative ? 1 : 0);
        qsizetype zeros = 0;
        while (zeros + 1 < shown.size() && shown.at(zeros) == QLatin1Char('0')) {
            ++zeros;
        }
        shown.remove(0, zeros);
        result.number_text =
            (negative && shown != QLatin1String("0") ? QStringLiteral("-") : QString()) + shown;
        result.fault = fault;
        return std::optional<int>();
    };
    if (!match.captured(2).isEmpty()) {
        result.chapter_given = true;
        const std::optional<int> chapter =
            number(match.captured(2), ReferenceResult::Fault::NoChapter);
        if (!chapter) {
            return result;
        }
        result.reference.chapter = *chapter;
    }
    if (!match.captured(3).isEmpty()) {
        result.reference.verse = number(match.captured(3), ReferenceResult::Fault::NoVerse);
        if (!result.reference.verse) {
            return result;
        }
        // A range reaches to its last verse; one that runs backwards is its first verse.
        if (!match.captured(4).isEmpty()) {
            bool ok = false;
            const int last = match.captured(4).toInt(&ok);
            result.reference.last_verse =
                ok ? std::max(last, *result.reference.verse) : std::numeric_limits<int>::max();
        }
    }
    return result;
}

Reference fit_to_book(const ReferenceResult& result, int chapters) {
    Reference reference = result.reference;
    if (chapters == 1 && result.chapter_given && !reference.verse) {
        reference.verse = reference.chapter;
        reference.chapter = 1;
    }
    return reference;
}

QList<NamedBook> named_books(BibleRepo& repo) {
    QList<NamedBook> books;
    QHash<int, qsizetype> position;
    SQLite::Statement query(repo.connection(),
                            "SELECT conical, osis, long_name FROM books ORDER BY conical");
    while (query.executeStep()) {
        NamedBook book;
        book.conical = query.getColumn(0).getInt();
        book.osis = QString::fromStdString(query.getColumn(1).getString());
        book.names.append(QString::fromStdString(query.getColumn(2).getString()));
        position.insert(book.conical, books.size());
        books.append(std::move(book));
    }
    for (const Edition& edition : repo.editions()) {
        for (const Book& book : repo.books(edition.id)) {
            const auto at = position.constFind(book.conical);
            if (at != position.cend() && !books[*at].names.contains(book.long_name)) {
                books[*at].names.append(book.long_name);
            }
        }
    }
    return books;
}

QString without_every_edition_mark(const QString& text, bool* marked) {
    const QString plain = drop_format_characters(text).trimmed();
    const bool has_mark = plain.endsWith(QLatin1Char('*'));
    if (marked != nullptr) {
        *marked = has_mark;
    }
    return has_mark ? plain.chopped(1).trimmed() : text;
}
