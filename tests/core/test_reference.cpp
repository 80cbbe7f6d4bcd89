// Typed references read against the shipped editions' book names and checked against an
// edition, and the place history.

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "reading/history.h"
#include "reading/reference.h"
#include "reading/state.h"
#include "store/repo.h"

namespace {

// Genesis, John, 1 John and Judges under their English names only.
QList<NamedBook> few_books() {
    // Judges stands before John, so a bare "j" meets 7 before 43. The order of this list is what
    // order_and_abbreviations turns round.
    return {{1, QStringLiteral("Gen"), {QStringLiteral("Genesis")}},
            {7, QStringLiteral("Judg"), {QStringLiteral("Judges")}},
            {43, QStringLiteral("John"), {QStringLiteral("John")}},
            {62, QStringLiteral("1John"), {QStringLiteral("1 John")}}};
}

// The edition is fixed and the last member stays empty, so the history tests tell places apart by
// their numbers alone.
Place place(int conical, int chapter) {
    return Place{QStringLiteral("DOVI_Re"), conical, chapter, std::nullopt};
}

}  // namespace

// The parsing tests read _shipped, while resolved() goes through _state, which has an active
// edition and can therefore refuse a chapter or verse that the edition lacks. The fold, order and
// history tests use neither.
class TestReference : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;
    std::unique_ptr<BibleRepo> _repo;
    // Taken once from the merged store, so the parsing rows see English and Spanish names side by
    // side without an active edition.
    QList<NamedBook> _shipped;
    std::unique_ptr<AppState> _state;

private Q_SLOTS:
    // The two shipped editions installed together, as after adding the Spanish one.
    void initTestCase() {
        // QStringLiteral takes nothing but a string literal, so the build has to define this macro
        // as a quoted path.
        const QString resources = QStringLiteral(VIRAVEDAD_RESOURCES);
        const QString db = _dir.filePath(QStringLiteral("bible.db"));
        // The merge below writes into the database, so it works on a copy and leaves the resource
        // as it is.
        QVERIFY(QFile::copy(resources + QStringLiteral("/DOVI_Re.db"), db));
        // QFile::copy carries the source's permissions over; a read-only resource would give a
        // copy that cannot be merged into.
        QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
        _repo = std::make_unique<BibleRepo>(db);
        // Has to come before named_books, or the Spanish rows such as "Juan 3,16" and
        // "Apocalipsis" would lack their names.
        _repo->merge_from(resources + QStringLiteral("/RV1909.db"));
        _shipped = named_books(*_repo);
        QVERIFY(_shipped.size() >= 66);
        // The state owns a second connection to the same file, opened after the merge. Its
        // settings go to the temporary directory too, away from those of the user running the
        // test.
        _state = std::make_unique<AppState>(std::make_unique<BibleRepo>(db),
                                            _dir.filePath(QStringLiteral("settings.json")));
        // The messages in resolved_data use this edition's book names, as in "Psalms has no
        // chapter 151."
        _state->set_edition(QStringLiteral("DOVI_Re"));
    }
    // Lets go of both connections while the temporary directory still exists, because some
    // platforms refuse to delete a file that is open.
    void cleanupTestCase() {
        _state.reset();
        _repo.reset();
    }

    void shipped_names_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("conical");
        QTest::addColumn<int>("chapter");
        QTest::addColumn<int>("verse");  // 0: none given
        QTest::newRow("jn 3:16") << "jn 3:16" << 43 << 3 << 16;
        QTest::newRow("John 3") << "John 3" << 43 << 3 << 0;
        QTest::newRow("1 cor 13:4") << "1 cor 13:4" << 46 << 13 << 4;
        QTest::newRow("ps 23") << "ps 23" << 19 << 23 << 0;
        QTest::newRow("Gen 50") << "Gen 50" << 1 << 50 << 0;
        // A comma parts chapter and verse as a colon does; the composed "Éxodo 3.2" below shows
        // the same for a full stop.
        QTest::newRow("Juan 3,16") << "Juan 3,16" << 43 << 3 << 16;
        QTest::newRow("génesis 1:1") << "g\u00E9nesis 1:1" << 1 << 1 << 1;
        QTest::newRow("1 Tesalonicenses 4") << "1 Tesalonicenses 4" << 52 << 4 << 0;
        QTest::newRow("GENESIS unaccented upper") << "GENESIS 2" << 1 << 2 << 0;
        QTest::newRow("Éxodo composed") << "\u00C9xodo 3.2" << 2 << 3 << 2;
        // E followed by the combining accent U+0301 must reach the same book as the single
        // character U+00C9 in the row above.
        QTest::newRow("Éxodo decomposed") << "E\u0301xodo 3" << 2 << 3 << 0;
        QTest::newRow("1Cor no space") << "1Cor 13" << 46 << 13 << 0;
        QTest::newRow("range starts at its first verse") << "John 3:16-18" << 43 << 3 << 16;
        QTest::newRow("en dash range") << "John 3:16\u201318" << 43 << 3 << 16;
        // Without a number the reference means chapter 1 and carries no verse.
        QTest::newRow("book alone") << "Apocalipsis" << 66 << 1 << 0;
        QTest::newRow("spaces around") << "  mt   5 : 3  " << 40 << 5 << 3;
        QTest::newRow("1 jn") << "1 jn 4:8" << 62 << 4 << 8;
        // Joshua, Job, Joel, John and Jonah all begin with "jo"; Joshua, number 6, comes first.
        QTest::newRow("ambiguous prefix: first in book order") << "jo 1" << 6 << 1 << 0;
        QTest::newRow("san mateo") << "San Mateo 5" << 40 << 5 << 0;
        QTest::newRow("blank before the verse") << "john 3 16" << 43 << 3 << 16;
        QTest::newRow("Song of Songs") << "Song of Songs 1" << 22 << 1 << 0;
        QTest::newRow("Song of Solomon") << "Song of Solomon 2" << 22 << 2 << 0;
        QTest::newRow("Cantares") << "Cantares 2" << 22 << 2 << 0;
        // Copied from a web page: marks nobody sees, and digits of another script.
        QTest::newRow("right-to-left override") << "\u202Ejn 3:16\u202C" << 43 << 3 << 16;
        QTest::newRow("zero-width characters")
            << "j\u200Bn\u200D 3:\u200C16\uFEFF" << 43 << 3 << 16;
        QTest::newRow("direction marks") << "\u200Fjn\u200E 3:16" << 43 << 3 << 16;
        // U+E0001 takes two QChar units in UTF-16, so a filter looking at single units would let
        // it through.
        QTest::newRow("tag characters beyond the first plane")
            << QString::fromUcs4(U"\U000E0001jn 3:16\U000E007F") << 43 << 3 << 16;
        // The escapes are the digits 3, 1 and 6, so the text reads as 3:16.
        QTest::newRow("Arabic-Indic digits") << "jn \u0663:\u0661\u0666" << 43 << 3 << 16;
    }

    // The fault is compared first: QCOMPARE leaves the function when it fails, so the numbers are
    // looked at just for a text that was understood.
    void shipped_names() {
        QFETCH(QString, text);
        QFETCH(int, conical);
        QFETCH(int, chapter);
        QFETCH(int, verse);
        const ReferenceResult result = parse_reference(text, _shipped);
        QCOMPARE(result.fault, ReferenceResult::Fault::None);
        QCOMPARE(result.reference.conical, conical);
        QCOMPARE(result.reference.chapter, chapter);
        QCOMPARE(result.reference.verse.value_or(0), verse);
    }

    // The fault travels as an int, which QTest can store and print without knowing the enum.
    void faults_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("named");  // the book or number as the message repeats it
        using F = ReferenceResult::Fault;
        QTest::newRow("empty") << "" << int(F::Empty) << "";
        QTest::newRow("blank") << "   " << int(F::Empty) << "";
        // The invisible marks are gone before the text is judged, which makes it Empty and not an
        // unknown book.
        QTest::newRow("only marks") << "\u202E\u200B" << int(F::Empty) << "";
        QTest::newRow("unknown book") << "xyz 3" << int(F::NoBook) << "xyz";
        // The book comes back as typed, with its accents, and not in the folded form used for
        // matching.
        QTest::newRow("unknown accented")
            << "\u00F1and\u00FA 1:1" << int(F::NoBook) << "\u00F1and\u00FA";
        QTest::newRow("numbers only") << "3:16" << int(F::Unreadable) << "";
        QTest::newRow("verse without chapter") << "John :16" << int(F::Unreadable) << "";
        QTest::newRow("trailing words") << "John 3 please" << int(F::Unreadable) << "";
        // 99999999999 is above 2147483647, the largest 32-bit int, so the digits have to be kept
        // as text for the message to repeat them.
        QTest::newRow("chapter beyond any int")
            << "gen 99999999999" << int(F::NoChapter) << "99999999999";
        QTest::newRow("chapter zero") << "John 0" << int(F::NoChapter) << "0";
        // Leading zeros are dropped from the repeated number, yet one zero remains: "000" becomes
        // "0".
        QTest::newRow("zeros") << "John 000" << int(F::NoChapter) << "0";
        QTest::newRow("negative chapter") << "gen -3" << int(F::NoChapter) << "-3";
        // U+2212 is read like the hyphen and comes back as one, so both rows expect "-3".
        QTest::newRow("negative chapter, minus sign") << "gen \u22123" << int(F::NoChapter) << "-3";
        QTest::newRow("verse zero") << "John 3:0" << int(F::NoVerse) << "0";
        QTest::newRow("negative verse") << "John 3:-2" << int(F::NoVerse) << "-2";
    }

    // The expected name or number is compared for NoBook, NoChapter and NoVerse; the rows for
    // Empty and Unreadable leave that column blank.
    void faults() {
        QFETCH(QString, text);
        QFETCH(int, fault);
        QFETCH(QString, named);
        const ReferenceResult result = parse_reference(text, _shipped);
        QCOMPARE(int(result.fault), fault);
        if (result.fault == ReferenceResult::Fault::NoBook) {
            QCOMPARE(result.book_text, named);
        }
        if (result.fault == ReferenceResult::Fault::NoChapter ||
            result.fault == ReferenceResult::Fault::NoVerse) {
            QCOMPARE(result.number_text, named);
        }
    }

    void ranges_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("verse");
        QTest::addColumn<int>("last");  // 0: no range
        QTest::newRow("hyphen") << "John 3:16-18" << 16 << 18;
        QTest::newRow("en dash") << "John 3:16\u201318" << 16 << 18;
        QTest::newRow("blanks") << "John 3 16 - 18" << 16 << 18;
        // The end, 16, lies before the start, so the range shrinks to 18-18. The last verse is set
        // to 18, not left out as in the row without a range.
        QTest::newRow("backwards: its first verse") << "John 3:18-16" << 18 << 18;
        QTest::newRow("no range") << "John 3:16" << 16 << 0;
    }

    void ranges() {
        QFETCH(QString, text);
        QFETCH(int, verse);
        QFETCH(int, last);
        const ReferenceResult result = parse_reference(text, _shipped);
        QCOMPARE(result.fault, ReferenceResult::Fault::None);
        QCOMPARE(result.reference.verse.value_or(0), verse);
        QCOMPARE(result.reference.last_verse.value_or(0), last);
    }

    // Read against the active edition: books of one chapter cited by verse alone, and the
    // messages of references that lead nowhere.
    void resolved_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("conical");  // 0: refused with message
        QTest::addColumn<int>("chapter");
        QTest::addColumn<int>("verse");
        QTest::addColumn<QString>("message");
        // Jude has a single chapter, so 24 cannot be meant as a chapter and is read as 1:24. "Jude
        // 1:3" below still works in the full form.
        QTest::newRow("Jude 24") << "Jude 24" << 65 << 1 << 24 << "";
        QTest::newRow("3 John 14") << "3 John 14" << 64 << 1 << 14 << "";
        QTest::newRow("Philemon 4") << "Philemon 4" << 57 << 1 << 4 << "";
        QTest::newRow("Abd\u00EDas 3") << "Abd\u00EDas 3" << 31 << 1 << 3 << "";
        QTest::newRow("Jude 1:3") << "Jude 1:3" << 65 << 1 << 3 << "";
        QTest::newRow("Jude alone") << "Jude" << 65 << 1 << 0 << "";
        // The message leaves the chapter out because the text cited none; "Jude 1:30" in the next
        // row names chapter 1.
        QTest::newRow("3 John 15: past its last verse")
            << "3 John 15" << 0 << 0 << 0 << "3 John has no verse 15.";
        QTest::newRow("Jude 1:30") << "Jude 1:30" << 0 << 0 << 0 << "Jude 1 has no verse 30.";
        QTest::newRow("Ps 151") << "Ps 151" << 0 << 0 << 0 << "Psalms has no chapter 151.";
        QTest::newRow("gen 12345") << "gen 12345" << 0 << 0 << 0 << "Genesis has no chapter 12345.";
        QTest::newRow("gen -3") << "gen -3" << 0 << 0 << 0 << "Genesis has no chapter -3.";
        QTest::newRow("gen 99999999999")
            << "gen 99999999999" << 0 << 0 << 0 << "Genesis has no chapter 99999999999.";
        QTest::newRow("John 3:0") << "John 3:0" << 0 << 0 << 0 << "John 3 has no verse 0.";
        // Of the 200 letters 79 are kept and the ellipsis makes 80 characters between the
        // quotation marks.
        QTest::newRow("a long unknown book, cut short")
            << QString(200, QLatin1Char('x')) + QStringLiteral(" 1") << 0 << 0 << 0
            << QStringLiteral("No book named \u201C") + QString(79, QLatin1Char('x')) +
                   QChar(0x2026) + QStringLiteral("\u201D.");
    }

    void resolved() {
        QFETCH(QString, text);
        QFETCH(int, conical);
        QFETCH(int, chapter);
        QFETCH(int, verse);
        QFETCH(QString, message);
        // Starts as a null string, which compares equal to the empty message of the rows that
        // resolve. A success must therefore leave no message behind.
        QString said;
        const std::optional<Reference> reference = _state->resolve_reference(text, &said);
        QCOMPARE(said, message);
        // A refused row has book 0, so a value is expected exactly when the row names a book.
        QCOMPARE(reference.has_value(), conical != 0);
        if (reference) {
            QCOMPARE(reference->conical, conical);
            QCOMPARE(reference->chapter, chapter);
            QCOMPARE(reference->verse.value_or(0), verse);
        }
    }

    // Pure over its arguments: a list in another order picks the first match of that list.
    void order_and_abbreviations() {
        QList<NamedBook> books = few_books();
        QCOMPARE(parse_reference(QStringLiteral("j 1"), books).reference.conical, 7);
        // No name in the list begins with "jn", so matching by prefix alone would not find John.
        // The same holds for "1jn" and 1 John.
        QCOMPARE(parse_reference(QStringLiteral("jn 1"), books).reference.conical, 43);
        QCOMPARE(parse_reference(QStringLiteral("1jn 1"), books).reference.conical, 62);
        // The list now runs 62, 43, 7, 1. "1 John" begins with a digit, so John is the first match
        // for "j".
        std::reverse(books.begin(), books.end());
        QCOMPARE(parse_reference(QStringLiteral("j 1"), books).reference.conical, 43);
        // An empty list is allowed and simply knows no book.
        QCOMPARE(parse_reference(QStringLiteral("jn 1"), {}).fault, ReferenceResult::Fault::NoBook);
    }

    void fold_name_folds() {
        // The blank, the full stop and the capital go while the digit stays; without it 1 Cor and
        // 2 Cor would fold to the same name.
        QCOMPARE(fold_name(QStringLiteral("1 Cor.")), QStringLiteral("1cor"));
        QCOMPARE(fold_name(QStringLiteral("G\u00C9NESIS")), QStringLiteral("genesis"));
    }

    void history_steps() {
        PlaceHistory history;
        // With nothing recorded there is no earlier place, and the result is empty.
        QVERIFY(!history.back(place(1, 1)));
        // left() records the place being departed from, not the one arrived at.
        history.left(place(1, 1));
        history.left(place(1, 2));
        // At 1:3 now: back to 1:2, back to 1:1, forward to 1:2.
        QCOMPARE(history.back(place(1, 3))->chapter, 2);
        QCOMPARE(history.back(place(1, 2))->chapter, 1);
        // A step back that fails must not record its argument as a place ahead, or the next
        // forward would give chapter 1 in place of 2.
        QVERIFY(!history.back(place(1, 1)));
        QVERIFY(history.can_go_forward());
        QCOMPARE(history.forward(place(1, 1))->chapter, 2);
        QCOMPARE(history.forward(place(1, 2))->chapter, 3);
        QVERIFY(!history.forward(place(1, 3)));
        // A new move drops what lay ahead.
        QCOMPARE(history.back(place(1, 3))->chapter, 2);
        history.left(place(1, 2));
        QVERIFY(!history.can_go_forward());
    }

    void history_keeps_at_most_a_hundred() {
        PlaceHistory history;
        // Leaves 1 to 150 in turn. The oldest fifty, 1 to 50, fall out, which keeps 51 to 150.
        for (int chapter = 1; chapter <= 150; ++chapter) {
            history.left(place(1, chapter));
        }
        QCOMPARE(history.size(), PlaceHistory::LIMIT);
        int steps = 0;
        Place at = place(1, 151);
        // Each step passes the place just reached, as a reader going back would. The loop ends at
        // the first empty result, 100 steps from 151 down to 51.
        while (const std::optional<Place> earlier = history.back(at)) {
            at = *earlier;
            ++steps;
        }
        QCOMPARE(steps, 100);
        QCOMPARE(at.chapter, 51);
        // Going back moves places to the forward side, which counts towards the same limit.
        QVERIFY(history.size() <= PlaceHistory::LIMIT);
    }
};

// Runs under QCoreApplication, so no display is needed. The moc include after it supplies the code
// for a Q_OBJECT class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestReference)
#include "test_reference.moc"
