// The verse texts of the edition databases the repository carries, against a record taken
// before the builder learnt the apparatus, and that apparatus against its verses.

#include <SQLiteCpp/SQLiteCpp.h>
#include <QCryptographicHash>
#include <QFile>
#include <QTest>

#include <map>

namespace {

const QString SOURCE_DIR = QStringLiteral(VIRAVEDAD_SOURCE_DIR);

const char* const FILES[] = {"resources/DOVI_Re.db", "resources/RV1909.db", "catalogue/KJV.db"};

SQLite::Database open_file(const char* relative) {
    return SQLite::Database((SOURCE_DIR + QLatin1Char('/') + QLatin1String(relative)).toStdString(),
                            SQLite::OPEN_READONLY);
}

// Code points of a UTF-8 text.
qint64 length_of(const std::string& text) {
    qint64 n = 0;
    for (const char c : text) {
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

}  // namespace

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
                expected[cells.mid(0, 2).join(QLatin1Char(' '))] = cells.mid(2).join(' ');
            }
        }
        std::map<QString, QString> found;
        for (const char* file : FILES) {
            SQLite::Database db = open_file(file);
            SQLite::Statement q(db,
                                "SELECT edition_id, conical, chapter, verse, verse_text FROM verses"
                                " ORDER BY edition_id, conical, chapter, verse");
            QString current;
            QCryptographicHash hash(QCryptographicHash::Sha256);
            int verses = 0;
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
                    flush();
                    current = key;
                    hash.reset();
                    verses = 0;
                }
                hash.addData(QByteArray::number(q.getColumn(2).getInt()) + ':' +
                             QByteArray::number(q.getColumn(3).getInt()) + '\t');
                hash.addData(QByteArray::fromStdString(q.getColumn(4).getString()) + '\n');
                ++verses;
            }
            flush();
        }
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
            QCOMPARE(db.execAndGet("PRAGMA user_version").getInt(), 2);
            const std::string verse_of =
                " JOIN verses v USING (edition_id, conical, chapter, verse)";
            for (const char* table : {"headings", "footnotes", "crossrefs", "spans"}) {
                const std::string t = table;
                QCOMPARE(db.execAndGet("SELECT COUNT(*) FROM " + t +
                                       " a LEFT JOIN verses v"
                                       " USING (edition_id, conical, chapter, verse)"
                                       " WHERE v.verse IS NULL")
                             .getInt64(),
                         0);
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
                        verse_of +
                        " UNION ALL SELECT v.verse_text, a.start_offset, a.end_offset FROM"
                        " spans a" +
                        verse_of);
            while (offsets.executeStep()) {
                const qint64 length = length_of(offsets.getColumn(0).getString());
                const qint64 start = offsets.getColumn(1).getInt64();
                const qint64 end = offsets.getColumn(2).getInt64();
                QVERIFY2(0 <= start && start <= end && end <= length,
                         offsets.getColumn(0).getText());
            }
        }
    }

    // Marks where the printed edition has them.
    void apparatus_sits_where_the_edition_prints_it_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        const auto at = [](const char* tag, const char* file, const char* sql, const char* text) {
            QTest::newRow(tag) << QString::fromLatin1(file) << QString::fromLatin1(sql)
                               << QString::fromUtf8(text);
        };
        const char* note_before =
            "SELECT substr(v.verse_text, 1, f.char_offset) FROM footnotes f JOIN verses v USING"
            " (edition_id, conical, chapter, verse) WHERE conical = %1 AND chapter = %2 AND"
            " verse = %3 AND seq = 0";
        at("footnote after God", FILES[0],
           QString::fromLatin1(note_before).arg(1).arg(1).arg(1).toLatin1().constData(),
           "In the beginning, God");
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
        at("division", FILES[0],
           "SELECT group_concat(kind || ': ' || heading_text, '|') FROM headings WHERE conical ="
           " 19 AND chapter = 42 AND verse = 1",
           "division: BOOK 2|psalm: For the Chief Musician. A contemplation by the sons of Korah.");
        at("closing note", FILES[2],
           "SELECT kind || ': ' || heading_text FROM headings WHERE conical = 58 AND chapter = 13"
           " AND verse = 25",
           "end: Written to the Hebrews from Italy by Timothy.");
        at("book title", FILES[2],
           "SELECT kind || ': ' || heading_text FROM headings WHERE conical = 1 AND chapter = 1"
           " AND verse = 1",
           "book: The First Book of Moses, called Genesis");
        at("words of Christ", FILES[0],
           "SELECT substr(v.verse_text, s.start_offset + 1, s.end_offset - s.start_offset) FROM"
           " spans s JOIN verses v USING (edition_id, conical, chapter, verse) WHERE conical ="
           " 40 AND chapter = 5 AND verse = 3 AND kind = 'christ' AND seq < 3 LIMIT 1",
           "“Blessed are the poor in spirit,");
        at("divine name", FILES[2],
           "SELECT substr(v.verse_text, s.start_offset + 1, s.end_offset - s.start_offset) FROM"
           " spans s JOIN verses v USING (edition_id, conical, chapter, verse) WHERE conical ="
           " 2 AND chapter = 3 AND verse = 2 AND kind = 'divine'",
           "LORD");
        at("lines", FILES[0],
           "SELECT group_concat(level || '@' || start_offset, ' ') FROM spans WHERE conical = 19"
           " AND chapter = 1 AND verse = 1 AND kind = 'line'",
           "0@0 1@66 1@100");
        // The title comes from lines of its own; the front matter before it stays out.
        at("front matter stays out", FILES[0],
           "SELECT group_concat(kind || ': ' || heading_text, '|') FROM headings WHERE"
           " conical = 1 AND chapter = 1 AND verse = 1",
           "book: The First Book of Moses, Commonly Called Genesis");
        at("note after the words it explains", FILES[0],
           QString::fromLatin1(note_before).arg(43).arg(3).arg(16).toLatin1().constData(),
           "For God so loved the world, that he gave his only born");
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
        QVERIFY(q.executeStep());
        QCOMPARE(QString::fromStdString(q.getColumn(0).getString()), expected);
    }
};

QTEST_GUILESS_MAIN(TestShippedText)
#include "test_shipped_text.moc"
