// The builder's reading of headings, notes and spans out of raw OSIS entries.

#include <QTest>

#include "apparatus.h"
#include "osisparts.h"
#include "osistext.h"

namespace {

// The verse's spans and notes as "kind[covered text]" and "note@text before|note", in order.
QStringList described(const osis_parts::Parts& parts) {
    // Span and note offsets count QString units, so the text is converted before it is cut. A
    // curly quote is one unit here but three bytes in UTF-8.
    const QString text = QString::fromStdString(parts.text);
    QStringList out;
    for (const auto& s : parts.spans) {
        out << QString::fromStdString(s.kind) + QString::number(s.level) + '[' +
                   text.mid(s.start, s.end - s.start) + ']';
    }
    for (const auto& n : parts.notes) {
        out << QString(n.crossref ? "xref@" : "note@") + text.left(n.offset) + '|' +
                   QString::fromStdString(n.text);
    }
    // Headings come after spans and notes, so an expected list names them last wherever they stood
    // in the entry.
    for (const auto& h : parts.headings) {
        out << QString::fromStdString(h.kind) + ':' + QString::fromStdString(h.text);
    }
    return out;
}

}  // namespace

class TestOsisParts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void entry_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QStringList>("expected");
        // The raw entry has no blank between the note and "created". The offset ends right after
        // "God", and the annotateRef "1:1 " is left out of the note.
        QTest::newRow("note after its word, before the blank")
            << "In the beginning, God<note placement=\"foot\"><reference "
               "type=\"annotateRef\">1:1 </reference>The word.</note><w>created</w> it."
            << QStringList{"note@In the beginning, God|The word."};
        // A span inside another gets its own entry after the outer one. Peter's words give no
        // span.
        QTest::newRow("words of Christ and added words")
            << "<q who=\"Jesus\">“Follow <transChange type=\"added\">me</transChange>,</q> he "
               "said.<q who=\"Peter\">No</q>"
            << QStringList{"christ0[“Follow me,]", "added0[me]"};
        // The blank the converter puts before an added pronoun and takes out again.
        QTest::newRow("enclitic joined to its verb")
            << "Y díjo<transChange type=\"added\">le</transChange> Jesús: <divineName>Señor"
               "</divineName> mío."
            << QStringList{"added0[le]", "divine0[SEÑOR]"};
        // The paragraph mark is a point, with start equal to end, and covers no text. OSIS levels
        // 1 and 2 come out as 0 and 1, and "who walks. " loses its blank.
        QTest::newRow("lines and a paragraph mark")
            << "<div type=\"x-p\" sID=\"p1\"/>¶ Blessed<l level=\"1\" sID=\"a\"/> is he,<l "
               "eID=\"a\"/> <l level=\"2\" sID=\"b\"/>who walks. <l eID=\"b\"/>"
            << QStringList{"para0[]", "line0[is he,]", "line1[who walks.]"};
        QTest::newRow("cross-reference note")
            << "Blessed.<note type=\"crossReference\"> <reference type=\"annotateRef\">5:3 "
               "</reference> <reference>Isaiah 57:15; 66:2</reference> </note>"
            << QStringList{"xref@Blessed.|Isaiah 57:15; 66:2"};
        // The type decides the first two kinds: psalm, or division without one. A title after the
        // verse text becomes an end heading.
        QTest::newRow("headings before, closing note after")
            << "<title type=\"psalm\">A Psalm.</title><title>BOOK 1</title>Text.<chapter "
               "eID=\"x\"/><title>Written from Rome.</title><div type=\"book\" eID=\"b\"/>"
            << QStringList{"psalm:A Psalm.", "division:BOOK 1", "end:Written from Rome."};
    }
    void entry() {
        QFETCH(QString, raw);
        QFETCH(QStringList, expected);
        // A fresh carry for each row keeps one row's open lines and headings out of the next.
        osis_parts::Carry carry;
        const auto parts = osis_parts::read_entry(raw.toStdString(), "Gen", carry);
        // The text is the converter's, to the byte.
        QCOMPARE(parts.text, osis_text::verse_text(raw.toStdString()));
        QCOMPARE(described(parts), expected);
    }

    // An introduction or chapter entry hands its title and its open line to the verse after
    // it; what it holds of another book stays out.
    void entries_pass_on_what_they_open() {
        // One carry goes through all three calls, which must run in reading order. DanGr is not
        // the book asked for, so its title, text and paragraph are dropped. The two main titles of
        // Hos join into one heading.
        osis_parts::Carry carry;
        const auto intro = osis_parts::read_entry(
            "<div type=\"book\" osisID=\"DanGr\" sID=\"g\"/><title>Not ours</title>Foreign "
            "text.<div type=\"x-p\" sID=\"q\"/><div type=\"book\" eID=\"g\"/>"
            "<div type=\"book\" osisID=\"Hos\" sID=\"h\"/><title type=\"main\">The Book "
            "of</title> <title type=\"main\">Hosea</title>",
            "Hos", carry);
        const auto chapter =
            osis_parts::read_entry("<chapter sID=\"c\"/> <l level=\"1\" sID=\"l\"/>", "Hos", carry);
        // The line opens here but covers no text yet, so it waits in the carry.
        QVERIFY(chapter.spans.empty());
        const auto verse = osis_parts::read_entry("Words here.<l eID=\"l\"/>", "Hos", carry);
        QCOMPARE(described(verse), (QStringList{"line0[Words here.]", "book:The Book of Hosea"}));
        // The verse must empty the carry, or the following verse would receive the same heading
        // and line again.
        QVERIFY(carry.headings.empty() && carry.starts.empty());
    }

    void targets_data() {
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QStringList>("expected");
        // Expected form is text=book chapter:first-last. "66:2" names no book and takes 23 from
        // the piece before it.
        QTest::newRow("book carried to the next piece")
            << "Isaiah 57:15; 66:2" << QStringList{"Isaiah 57:15=23 57:15-15", "66:2=23 66:2-2"};
        // "15" takes over both the book and chapter 34.
        QTest::newRow("ranges and lists")
            << "See Ezekiel 34:11-12,15"
            << QStringList{"See Ezekiel 34:11-12=26 34:11-12", "15=26 34:15-15"};
        // "Psalm" must find the registered "Psalms", and the leading 1 of "1 Kings" belongs to the
        // name.
        QTest::newRow("singular of a plural name and a numbered book")
            << "Psalm 2:7; 1 Kings 19:18"
            << QStringList{"Psalm 2:7=19 2:7-7", "1 Kings 19:18=11 19:18-18"};
        // "3:4" has no known book before it to take over. 2 Kings is registered, but a range
        // across chapters gives no target.
        QTest::newRow("what does not parse is kept")
            << "Nowhere 1:2; 3:4; 2 Kings 6:31–7:20"
            << QStringList{"Nowhere 1:2=none", "3:4=none", "2 Kings 6:31–7:20=none"};
    }
    void targets() {
        QFETCH(QString, printed);
        QFETCH(QStringList, expected);
        apparatus::BookNames names;
        apparatus::add_name(names, "Isaiah", 23);
        apparatus::add_name(names, "Ezekiel", 26);
        apparatus::add_name(names, "Psalms", 19);
        apparatus::add_name(names, "1 Kings", 11);
        apparatus::add_name(names, "2 Kings", 12);
        QStringList got;
        for (const auto& t : apparatus::parse_targets(printed.toStdString(), names)) {
            // A conical of 0 marks a piece without a target, so its chapter and verses are not
            // compared.
            got << QString::fromStdString(t.text) + '=' +
                       (t.conical == 0
                            ? QStringLiteral("none")
                            : QStringLiteral("%1 %2:%3-%4")
                                  .arg(QString::number(t.conical), QString::number(t.chapter),
                                       QString::number(t.verse), QString::number(t.last)));
        }
        QCOMPARE(got, expected);
    }
};

QTEST_GUILESS_MAIN(TestOsisParts)
#include "test_osisparts.moc"
