// The verse texts of the edition databases the repository carries, against a record taken
// before the builder learnt the apparatus, and that apparatus against its verses.

#include <SQLiteCpp/SQLiteCpp.h>
#include <QCryptographicHash>
#include <QFile>
#include <QTest>

#include <QRegularExpression>

#include <map>
#include <optional>
#include <vector>

namespace {

// The macro comes from the build, so the tests find the databases and the record wherever they are
// started.
const QString SOURCE_DIR = QStringLiteral(VIRAVEDAD_SOURCE_DIR);

// The later tests pick files by position, FILES[0] and FILES[2], so a new file belongs at the end
// of the list.
const char* const FILES[] = {"resources/DOVI_Re.db", "resources/RV1909.db", "catalogue/KJV.db"};

// Read-only opening means a test can neither change a shipped database nor create a missing one. A
// path that does not exist makes the constructor throw, which fails the test that asked for it.
SQLite::Database open_file(const char* relative) {
    return SQLite::Database((SOURCE_DIR + QLatin1Char('/') + QLatin1String(relative)).toStdString(),
                            SQLite::OPEN_READONLY);
}

// One span of a verse's marks: its letter, line level and offsets.
struct Mark {
    // One of c, a, d, p or l, taken straight from the token.
    char kind;
    // Offsets count code points from the start of the verse, and end is exclusive. Level is 0 for
    // everything but an l mark, and a p mark has start equal to end.
    int level, start, end;
};

// The marks of a verse, each as the builder writes it; nullopt when one is not.
std::optional<std::vector<Mark>> marks_of(const std::string& marks) {
    // Three shapes share the expression: groups 1 to 3 hold a lettered span such as c0-31, group 4
    // a lone p offset, and groups 5 to 7 a line such as l1:66-100. The anchors refuse a token with
    // anything left over.
    static const QRegularExpression form(
        QStringLiteral("^(?:([cad])(\\d+)-(\\d+)|p(\\d+)|l([0-3]):(\\d+)-(\\d+))$"));
    std::vector<Mark> list;
    // Splitting keeps empty pieces, so an empty string, a doubled space or a trailing space yields
    // a token that fails the match and rejects the whole verse.
    for (const QString& token : QString::fromStdString(marks).split(QLatin1Char(' '))) {
        const QRegularExpressionMatch m = form.match(token);
        if (!m.hasMatch()) {
            return std::nullopt;
        }
        // A group that took no part in the match is captured as an empty string, which is how the
        // three shapes are told apart.
        if (!m.captured(1).isEmpty()) {
            list.push_back(Mark{m.captured(1).at(0).toLatin1(), 0, m.captured(2).toInt(),
                                m.captured(3).toInt()});
        } else if (!m.captured(4).isEmpty()) {
            // The p form carries a single offset; storing it twice lets the range check treat it
            // like the other marks.
            list.push_back(Mark{'p', 0, m.captured(4).toInt(), m.captured(4).toInt()});
        } else {
            list.push_back(
                Mark{'l', m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).toInt()});
        }
    }
    return list;
}

// Code points of a UTF-8 text.
qint64 length_of(const std::string& text) {
    qint64 n = 0;
    for (const char c : text) {
        // UTF-8 continuation bytes have the bits 10xxxxxx, so counting the remaining bytes counts
        // characters. The opening quote “ is the three bytes E2 80 9C and adds 1.
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

}  // namespace

// Each private slot is a test that Qt Test finds through the meta-object, except the one ending in
// _data, which fills the table for the slot of the same name. The tests share no state and open
// the databases anew.
class TestShippedText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Per edition and book: the verse count and a digest of "chapter:verse<TAB>text<LF>"
    // lines in order. A rebuild that changes one byte of one verse names its book here.
    void verse_texts_match_the_record() {
        QFile record(SOURCE_DIR + QStringLiteral("/tests/tools/verse_digests.txt"));
        QVERIFY(record.open(QIODevice::ReadOnly | QIODevice::Text));
        std::map<QString, QString> expected;
        while (!record.atEnd()) {
            const QString line = QString::fromUtf8(record.readLine()).trimmed();
            if (!line.isEmpty()) {
                const QStringList cells = line.split(QLatin1Char(' '));
                // The first two cells, edition and book number, form the key, and the rest, verse
                // count and hex digest, form the value. Both must be spelled exactly as flush and
                // the loop below build them.
                expected[cells.mid(0, 2).join(QLatin1Char(' '))] = cells.mid(2).join(' ');
            }
        }
        std::map<QString, QString> found;
        for (const char* file : FILES) {
            SQLite::Database db = open_file(file);
            // The order matters twice: the digest depends on the sequence of verses, and a book's
            // rows must be adjacent for the change of key to mark its end.
            SQLite::Statement q(db,
                                "SELECT edition_id, conical, chapter, verse, verse_text FROM verses"
                                " ORDER BY edition_id, conical, chapter, verse");
            QString current;
            QCryptographicHash hash(QCryptographicHash::Sha256);
            int verses = 0;
            // Stores the finished book under its key. The key is still empty before the first row,
            // so the first change of book stores nothing, and neither does a file without verses.
            const auto flush = [&] {
                if (!current.isEmpty()) {
                    found[current] =
                        QString::number(verses) + ' ' + QString::fromLatin1(hash.result().toHex());
                }
            };
            while (q.executeStep()) {
                const QString key = QString::fromStdString(q.getColumn(0).getString()) + ' ' +
                                    QString::number(q.getColumn(1).getInt());
                if (key != current) {
                    // The old book has to be stored before the key, the hash and the count are
                    // overwritten for the new one.
                    flush();
                    current = key;
                    hash.reset();
                    verses = 0;
                }
                // Chapter and verse go into the digest with the text, so a verse that keeps its
                // words but moves to another number also changes the result.
                hash.addData(QByteArray::number(q.getColumn(2).getInt()) + ':' +
                             QByteArray::number(q.getColumn(3).getInt()) + '\t');
                hash.addData(QByteArray::fromStdString(q.getColumn(4).getString()) + '\n');
                ++verses;
            }
            // No change of key follows the last book of a file, so it is stored here.
            flush();
        }
        // Equal sizes, together with the lookup of each expected key below, mean that the two sets
        // of books are the same. Without this line a book missing from the record would go
        // unnoticed.
        QCOMPARE(found.size(), expected.size());
        for (const auto& [key, value] : expected) {
            QVERIFY2(found.count(key) > 0, qPrintable(key));
            QVERIFY2(found[key] == value, qPrintable(key));
        }
    }

    // Every apparatus row stands on a verse of its edition, within its text, numbered from 0
    // without gaps.
    void apparatus_fits_its_verses() {
        for (const char* file : FILES) {
            SQLite::Database db = open_file(file);
            QCOMPARE(db.execAndGet("PRAGMA user_version").getInt(), 3);
            const std::string verse_of =
                " JOIN verses v USING (edition_id, conical, chapter, verse)";
            for (const char* table : {"headings", "footnotes", "crossrefs", "spans"}) {
                const std::string t = table;
                // The outer join keeps rows whose verse does not exist and counts them. The inner
                // joins further down would drop such rows silently, so their checks rely on this
                // one.
                QCOMPARE(db.execAndGet("SELECT COUNT(*) FROM " + t +
                                       " a LEFT JOIN verses v"
                                       " USING (edition_id, conical, chapter, verse)"
                                       " WHERE v.verse IS NULL")
                             .getInt64(),
                         0);
                // Spans take one row a verse and have no seq column to check.
                if (t == "spans") {
                    continue;
                }
                // Counts rows whose predecessor is absent. With seq 0, 1 and 3 on a verse, row 3
                // finds no row 2 and the count is 1; a verse whose only row has seq 1 is caught
                // the same way.
                QCOMPARE(db.execAndGet("SELECT COUNT(*) FROM " + t +
                                       " a WHERE seq > 0 AND NOT EXISTS (SELECT 1 FROM " + t +
                                       " b WHERE b.edition_id = a.edition_id AND b.conical ="
                                       " a.conical AND b.chapter = a.chapter AND b.verse ="
                                       " a.verse AND b.seq = a.seq - 1)")
                             .getInt64(),
                         0);
            }
            SQLite::Statement offsets(
                db, "SELECT v.verse_text, a.char_offset, a.char_offset FROM footnotes a" +
                        verse_of +
                        " UNION ALL SELECT v.verse_text, a.char_offset, a.char_offset FROM"
                        " crossrefs a" +
                        verse_of);
            while (offsets.executeStep()) {
                const qint64 length = length_of(offsets.getColumn(0).getString());
                const qint64 start = offsets.getColumn(1).getInt64();
                const qint64 end = offsets.getColumn(2).getInt64();
                // An offset equal to the length is allowed: it puts the mark after the last
                // character.
                QVERIFY2(0 <= start && start <= end && end <= length,
                         offsets.getColumn(0).getText());
            }
            SQLite::Statement spans(db, "SELECT v.verse_text, a.marks FROM spans a" + verse_of);
            while (spans.executeStep()) {
                const qint64 length = length_of(spans.getColumn(0).getString());
                const auto marks = marks_of(spans.getColumn(1).getString());
                // This must come before the loop, which dereferences the optional. The message
                // shows the marks as stored.
                QVERIFY2(marks.has_value(), spans.getColumn(1).getText());
                for (const Mark& mark : *marks) {
                    QVERIFY2(0 <= mark.start && mark.start <= mark.end && mark.end <= length,
                             spans.getColumn(1).getText());
                }
            }
        }
    }

    // Marks where the printed edition has them.
    void apparatus_sits_where_the_edition_prints_it_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // The expected text is decoded as UTF-8 because one row holds a Hebrew letter; the tag,
        // file name and SQL are plain ASCII.
        const auto at = [](const char* tag, const char* file, const char* sql, const char* text) {
            QTest::newRow(tag) << QString::fromLatin1(file) << QString::fromLatin1(sql)
                               << QString::fromUtf8(text);
        };
        // Selects the verse text up to its first footnote. SQLite's substr counts characters, as
        // char_offset does, so the expected string ends exactly where the mark stands. The three
        // places take book, chapter and verse.
        const char* note_before =
            "SELECT substr(v.verse_text, 1, f.char_offset) FROM footnotes f JOIN verses v USING"
            " (edition_id, conical, chapter, verse) WHERE conical = %1 AND chapter = %2 AND"
            " verse = %3 AND seq = 0";
        at("footnote after God", FILES[0],
           QString::fromLatin1(note_before).arg(1).arg(1).arg(1).toLatin1().constData(),
           "In the beginning, God");
        // The second target is printed without a book name, so its 23 shows that the book of the
        // preceding piece was carried over.
        at("crossref text", FILES[0],
           "SELECT group_concat(target_text || '=' || target_conical || ' ' || target_chapter ||"
           " ':' || target_verse, '|') FROM crossrefs WHERE conical = 40 AND chapter = 5 AND"
           " verse = 3",
           "Isaiah 57:15=23 57:15|66:2=23 66:2");
        at("psalm title", FILES[0],
           "SELECT kind || ': ' || heading_text FROM headings WHERE conical = 19 AND chapter = 3"
           " AND verse = 1",
           "psalm: A Psalm by David, when he fled from Absalom his son.");
        at("acrostic", FILES[2],
           "SELECT kind || ': ' || heading_text FROM headings WHERE conical = 19 AND chapter ="
           " 119 AND verse = 9",
           "acrostic: ב BETH.");
        // Two headings stand on one verse here, and the division comes before the psalm title.
        at("division", FILES[0],
           "SELECT group_concat(kind || ': ' || heading_text, '|') FROM headings WHERE conical ="
           " 19 AND chapter = 42 AND verse = 1",
           "division: BOOK 2|psalm: For the Chief Musician. A contemplation by the sons of Korah.");
        // A closing note hangs on the last verse of its book, since headings have no place of
        // their own apart from a verse.
        at("closing note", FILES[2],
           "SELECT kind || ': ' || heading_text FROM headings WHERE conical = 58 AND chapter = 13"
           " AND verse = 25",
           "end: Written to the Hebrews from Italy by Timothy.");
        at("book title", FILES[2],
           "SELECT kind || ': ' || heading_text FROM headings WHERE conical = 1 AND chapter = 1"
           " AND verse = 1",
           "book: The First Book of Moses, called Genesis");
        // The title comes from lines of its own; the front matter before it stays out.
        at("front matter stays out", FILES[0],
           "SELECT group_concat(kind || ': ' || heading_text, '|') FROM headings WHERE"
           " conical = 1 AND chapter = 1 AND verse = 1",
           "book: The First Book of Moses, Commonly Called Genesis");
        at("note after the words it explains", FILES[0],
           QString::fromLatin1(note_before).arg(43).arg(3).arg(16).toLatin1().constData(),
           "For God so loved the world, that he gave his only born");
        // A reference that could not be resolved has a null target_conical, which ifnull turns
        // into a word that can be compared.
        at("unparsed target kept as text", FILES[0],
           "SELECT target_text || '|' || ifnull(target_conical, 'none') FROM crossrefs WHERE"
           " target_text LIKE '%LXX'",
           "Deuteronomy 32:43 LXX|none");
    }
    void apparatus_sits_where_the_edition_prints_it() {
        QFETCH(QString, file);
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        SQLite::Database db = open_file(file.toLatin1().constData());
        SQLite::Statement q(db, sql.toStdString());
        // A plain query without a matching row fails here. The group_concat queries return one row
        // even when nothing matches, so for them the comparison below is what fails.
        QVERIFY(q.executeStep());
        QCOMPARE(QString::fromStdString(q.getColumn(0).getString()), expected);
    }

    // Spans over the words the printed edition marks.
    void spans_sit_where_the_edition_prints_them() {
        // Gives the marks of one verse and puts its text into the last argument. A verse without a
        // row, or with marks that do not parse, gives an empty list, which the comparisons below
        // then report as a mismatch.
        const auto marks_at = [](const char* file, int conical, int chapter, int verse,
                                 QString* text) {
            SQLite::Database db = open_file(file);
            SQLite::Statement q(db,
                                "SELECT v.verse_text, s.marks FROM spans s JOIN verses v USING"
                                " (edition_id, conical, chapter, verse) WHERE conical = ? AND"
                                " chapter = ? AND verse = ?");
            q.bind(1, conical);
            q.bind(2, chapter);
            q.bind(3, verse);
            if (!q.executeStep()) {
                return std::vector<Mark>();
            }
            *text = QString::fromStdString(q.getColumn(0).getString());
            return marks_of(q.getColumn(1).getString()).value_or(std::vector<Mark>());
        };
        // Cuts the marked words out of the verse. A QString is indexed in UTF-16 units, so the
        // text goes through UCS-4 to make the code point offsets fit.
        const auto covered = [](const QString& text, const Mark& mark) {
            const QList<uint> points = text.toUcs4();
            const QList<uint> part = points.mid(mark.start, mark.end - mark.start);
            return QString::fromUcs4(reinterpret_cast<const char32_t*>(part.constData()),
                                     part.size());
        };
        const auto first = [](const std::vector<Mark>& marks, char kind) {
            for (const Mark& mark : marks) {
                if (mark.kind == kind) {
                    return mark;
                }
            }
            return Mark{'?', 0, 0, 0};
        };
        QString text;
        // Each call to marks_at replaces text, so the words have to be compared before the next
        // verse is fetched.
        const auto christ = marks_at(FILES[0], 40, 5, 3, &text);
        QCOMPARE(covered(text, first(christ, 'c')),
                 QStringLiteral("“Blessed are the poor in spirit,"));
        const auto divine = marks_at(FILES[2], 2, 3, 2, &text);
        QCOMPARE(covered(text, first(divine, 'd')), QStringLiteral("LORD"));
        QStringList lines;
        // Keeps level and start of each line: 1@66 is a line of level 1 that begins at code point
        // 66. The order of the stored marks is checked along with them.
        for (const Mark& mark : marks_at(FILES[0], 19, 1, 1, &text)) {
            if (mark.kind == 'l') {
                lines << QStringLiteral("%1@%2").arg(mark.level).arg(mark.start);
            }
        }
        QCOMPARE(lines.join(QLatin1Char(' ')), QStringLiteral("0@0 1@66 1@100"));
    }
};

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestShippedText)
#include "test_shipped_text.moc"
