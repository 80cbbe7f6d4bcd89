// The edition builder on the installed SWORD modules (sword-text-web, sword-text-sparv,
// sword-text-kjv), and the conversion of raw module entries that it rests on.

#include <markupfiltmgr.h>
#include <swmgr.h>
#include <swmodule.h>
#include <versekey.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "booktable.h"
#include "fixturedb.h"
#include "osistext.h"
#include "testutil.h"

namespace {

// The macro has to expand to a plain string literal, since QStringLiteral works only on one. Paths
// are made from it by adding a slash and a repository_file.
const QString SOURCE_DIR = QStringLiteral(VIRAVEDAD_SOURCE_DIR);

// The editions as tools/make-shipped-editions builds them, and where the repository
// keeps each.
struct Shipped {
    const char* module;
    // Names the built file in the temporary folder, the key into runs_ and the data row of each
    // test that loops over SHIPPED, so two entries must not share one.
    const char* id;
    const char* name;  // nullptr: the module's own description
    const char* repository_file;
};
// A row added here is built by initTestCase and picked up by the Psalm 119, count, plain text,
// books and repository tests. known_verses_data and edition_rows_data keep their own lists and
// need rows of their own.
const Shipped SHIPPED[] = {
    {"engWEB2015eb", "DOVI_Re", "World English Bible", "resources/DOVI_Re.db"},
    {"spaRV1909eb", "RV1909", nullptr, "resources/RV1909.db"},
    {"engKJV2006eb", "KJV", nullptr, "catalogue/KJV.db"},
};

using testutil::Run;

// The tool runs as a process of its own, so the tests judge it by what a caller sees: the exit
// code, standard output and the error text.
Run run_builder(const QStringList& args) {
    return testutil::run_program(QStringLiteral(VIRAVEDAD_BUILD_EDITION_TOOL), args, 120000);
}

// Options come first, then the module, then the output file. For the KJV this gives --id KJV
// engKJV2006eb and the path; the WEB entry also gets --name "World English Bible" before its
// module.
QStringList builder_args(const Shipped& s, const QString& output) {
    QStringList args{QStringLiteral("--id"), QString::fromLatin1(s.id)};
    if (s.name) {
        args << QStringLiteral("--name") << QString::fromUtf8(s.name);
    }
    return args << QString::fromLatin1(s.module) << output;
}

// The zeros are also the answer for a module that is not installed, which counts_match_module
// turns into a failure by asking for more than 30000 verses.
struct Counts {
    int books = 0;
    int chapters = 0;
    qint64 verses = 0;
};

// What a module holds, read through SWORD's own plain rendering rather than the builder:
// every verse position whose text has a letter, where a verse linked to the one before it
// shares that verse's entry and is counted once.
Counts module_counts(const char* name) {
    // The manager deletes the filter manager given to it and owns the modules it hands out, so the
    // module pointer below is good only while mgr lives.
    sword::SWMgr mgr(new sword::MarkupFilterMgr(sword::FMT_PLAIN));
    // With these left on, a heading or a footnote could put letters into a position whose verse is
    // otherwise empty, and that position would be counted although the builder drops such text.
    for (const char* option : {"Strong's Numbers", "Footnotes", "Headings", "Cross-references",
                               "Morphological Tags", "Words of Christ in Red"}) {
        mgr.setGlobalOption(option, "Off");
    }
    sword::SWModule* mod = mgr.getModule(name);
    if (!mod) {
        return {};
    }
    // createKey gives a new key that the caller must delete, hence the holder. The walk needs
    // chapters and verses, so the module has to be one keyed by verse.
    std::unique_ptr<sword::SWKey> holder(mod->createKey());
    auto* key = dynamic_cast<sword::VerseKey*>(holder.get());
    key->setIntros(false);
    QSet<QString> books;
    QSet<QString> chapters;
    Counts c;
    std::unique_ptr<sword::SWKey> previous;
    // Stepping past the last verse sets the key's error, which ends the loop. popError also clears
    // the error as it reads it.
    for (key->setPosition(sword::TOP); !key->popError(); key->increment()) {
        // Chapter 0 and verse 0 are places for introductions, not verses.
        if (key->getChapter() < 1 || key->getVerse() < 1) {
            continue;
        }
        mod->setKey(key);
        // Only neighbours are compared. If verses 5, 6 and 7 share one entry, 5 is counted, 6 is
        // linked to 5 and 7 to 6, so the three add one to the count. The first position has no
        // neighbour before it.
        const bool linked = previous && mod->isLinked(previous.get(), key);
        // The key moves on in place, so the position has to be cloned to be compared with the next
        // one. This happens before the skip below, so that previous is the position just before
        // even when that one was not counted.
        previous.reset(key->clone());
        const QString text = QString::fromUtf8(mod->stripText());
        // An entry of blanks, digits or punctuation alone is no verse.
        const bool has_letter =
            std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.isLetter(); });
        if (linked || !has_letter) {
            continue;
        }
        const QString book = QString::fromLatin1(key->getOSISBookName());
        books.insert(book);
        // The book goes into the chapter's entry, as in Gen.1, because chapter numbers start again
        // in every book. The sets absorb the repeats that come with each further verse.
        chapters.insert(book + QLatin1Char('.') + QString::number(key->getChapter()));
        ++c.verses;
    }
    c.books = int(books.size());
    c.chapters = int(chapters.size());
    return c;
}

// Reads the first column of the first row, so the query must yield a row, as COUNT and MAX without
// GROUP BY do even on an empty table.
qint64 count(SQLite::Database& db, const std::string& sql) {
    SQLite::Statement q(db, sql);
    q.executeStep();
    return q.getColumn(0).getInt64();
}

// Every row of an edition database's tables, apparatus included, as sorted text lines.
QStringList all_rows(const QString& path) {
    // Opened read-only, a file that does not exist raises an exception instead of being created
    // empty and then compared.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    return fixture::snapshot(db, {"books", "editions", "book_names", "verses", "headings",
                                  "footnotes", "crossrefs", "spans"});
}

// A verse without a row gives a marker that no expected text equals, which keeps a lost verse
// apart from one stored with empty text.
QString stored_text(const QString& path, int conical, int chapter, int verse) {
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement q(db,
                        "SELECT verse_text FROM verses WHERE conical = ? AND chapter = ? AND "
                        "verse = ?");
    q.bind(1, conical);
    q.bind(2, chapter);
    q.bind(3, verse);
    return q.executeStep() ? QString::fromStdString(q.getColumn(0).getString())
                           : QStringLiteral("<missing>");
}

}  // namespace

// Qt Test calls initTestCase first, then the other slots in the order declared here, running each
// test once per row of its _data slot. The editions built at the start are shared by the later
// tests, so a test that runs the builder again must write to another path and leave those files as
// they are.
class TestBuilder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void verse_text_data();
    void verse_text();
    void book_title_data();
    void book_title();

    void reports_what_it_wrote();
    void known_verses_data();
    void known_verses();
    void psalm_119_data();
    void psalm_119();
    void counts_match_module_data();
    void counts_match_module();
    void text_is_plain_data();
    void text_is_plain();
    void spanish_book_names();
    void edition_rows_data();
    void edition_rows();
    void books_rows_agree();
    void repository_copies_are_current_data();
    void repository_copies_are_current();
    void rebuild_gives_same_rows();
    void failures_data();
    void failures();

private:
    // Gives KJV.db in the temporary folder for the id KJV. Both the build and the tests that read
    // it go through here, so they agree on the place.
    QString path_of(const QString& id) const { return dir_.filePath(id + QStringLiteral(".db")); }

    // Removed with all it holds when the test object is destroyed.
    QTemporaryDir dir_;
    // The outcome of each build by edition id. Looking up an id that was never built gives an
    // empty Run, whose output then fails the checks for the expected report.
    QMap<QString, Run> runs_;
};

// One build of each edition, shared by the tests that read it.
void TestBuilder::initTestCase() {
    QVERIFY(dir_.isValid());
    for (const auto& s : SHIPPED) {
        const QString id = QString::fromLatin1(s.id);
        const Run r = run_builder(builder_args(s, path_of(id)));
        // A failure here makes Qt Test skip the tests that follow, so none of them runs against an
        // edition that was not built.
        QVERIFY2(r.exit_code == 0, qPrintable(r.err));
        runs_.insert(id, r);
    }
}

// Each row pairs a raw OSIS entry with the line expected from it. These rows need no installed
// module. Several are not well-formed on their own, because an element may open in one verse and
// close in another.
void TestBuilder::verse_text_data() {
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("text");

    QTest::newRow("strong's numbers and word markup")
        << R"(<w lemma="strong:H7225">In</w> the <w lemma="strong:G5547">beginning</w>.)"
        << "In the beginning.";
    // The source has no blank between the two words other than inside the note, so cutting the
    // note alone would give "Godcreated".
    QTest::newRow("note between two words keeps their blank")
        << R"(<w>God</w><note placement="foot"><reference>1:1 </reference>Elohim.</note><w>created</w> it.)"
        << "God created it.";
    QTest::newRow("note after a comma keeps the blank")
        << R"(Christ,<note placement="foot">Messiah</note><w>the</w> son)"
        << "Christ, the son";
    // The opposite case: a blank put in for every note would give "offspring .”" here.
    QTest::newRow("note before punctuation adds no blank")
        << R"(offspring<note placement="foot">or, seed</note>.” Then)"
        << "offspring.” Then";
    QTest::newRow("note before a dash adds no blank") << R"(heart<note>x</note>—a Father’s heart)"
                                                      << "heart—a Father’s heart";
    QTest::newRow("cross reference note dropped")
        << R"(mouth.’”</q><note type="crossReference"><reference>Deuteronomy 8:3</reference></note>)"
        << "mouth.’”";
    // The psalm title goes even though it is marked canonical. The l elements are empty start and
    // end marks, so the words between them are ordinary text and must stay.
    QTest::newRow("headings and speaker labels dropped")
        << R"(<title type="psalm" canonical="true">A Psalm by David.</title> <speaker>Beloved</speaker> <l sID="a"/>Yahweh, how<l eID="a"/> <l sID="b"/>many!<l eID="b"/>)"
        << "Yahweh, how many!";
    // The line break between the two poetry lines must turn into one blank, not vanish and not
    // stay as a break.
    QTest::newRow("poetry lines become one line")
        << "<lg sID=\"g\"/><l level=\"1\" sID=\"x\"/>first line,<l eID=\"x\"/>\n"
           "<l level=\"2\" sID=\"y\"/>second line.<l eID=\"y\"/> <l type=\"selah\" "
           "sID=\"z\"/>Selah.<l eID=\"z\"/>"
        << "first line, second line. Selah.";
    QTest::newRow("paragraph marks and doubled blanks")
        << R"(<div type="x-p" sID="p1"/>  ¶ And   it was <div eID="p1" type="x-p"/>  )"
        << "And it was";
    // The blank before the question mark stands in the source after the closing q tag and has to
    // be taken out, while the blanks between words stay.
    QTest::newRow("blank beside markup before closing punctuation")
        << R"(‘Take up your mat and walk’</q> ?” <div eID="p" type="x-p"/>)"
        << "‘Take up your mat and walk’?”";
    // The glossary is not enclosed by any element, only preceded by an empty start mark, so the
    // cut has to begin at the mark that ends the book and run to the end of the entry.
    QTest::newRow("glossary after the end of the book")
        << R"(Amen. <chapter eID="Rev.22"/><div eID="b1" osisID="Rev" type="book"/> <div sID="g1" type="glossary"/><title>Glossary</title> Abaddon is Hebrew for destruction.)"
        << "Amen.";
    // Here too the division is a pair of empty marks, and the text to drop is what lies between
    // the sID and the eID.
    QTest::newRow("introduction division dropped")
        << R"(<div sID="i1" type="introduction"/>About this book.<div eID="i1" type="introduction"/>In the beginning)"
        << "In the beginning";
    // The added words touch both neighbours in the source and need a blank on each side, but the
    // comma after the last word must not get one.
    QTest::newRow("added words butted against their neighbours")
        << R"(<w>de su</w> <w>ejército</w><transChange type="added">se llamaba</transChange><w>Sísara</w>,)"
        << "de su ejército se llamaba Sísara,";
    // Spanish writes such a pronoun onto the end of its verb, so this one is joined on its left
    // and gets a blank on its right: "díjole Dios". The next two rows hold the cases where it must
    // stay a separate word.
    QTest::newRow("added pronoun joined to its verb")
        << R"(<w>y díjo</w><transChange type="added">le</transChange><w>Dios</w>:)"
        << "y díjole Dios:";
    QTest::newRow("added pronoun after a word that is no verb")
        << R"(Y <w>no</w><transChange type="added">lo</transChange> hizo saber)"
        << "Y no lo hizo saber";
    // The name ends in an accented vowel, as many Spanish past tense verbs do, so that ending
    // alone does not make a word a verb.
    QTest::newRow("added pronoun after a name")
        << R"(y <w>Josué</w><transChange type="added">los</transChange> hirió)"
        << "y Josué los hirió";
    QTest::newRow("added word with its own blanks")
        << R"(<w>darkness</w> <transChange type="added">was</transChange> upon)"
        << "darkness was upon";
    // The name is capitalised although it sits two elements deep inside the added words, and "the"
    // beside it keeps its small letters.
    QTest::newRow("name of God in capitals")
        << R"(meet <transChange type="added">the <seg type="x-nested"><divineName>Lord</divineName></seg></transChange> yonder)"
        << "meet the LORD yonder";
    // Raising the whole element to capitals would give "LORD’S", so a name already in capitals
    // keeps its small s.
    QTest::newRow("possessive of the name of God as written")
        << R"(the <divineName><w>LORD’s</w></divineName> house)"
        << "the LORD’s house";
    // The marker is plain text with a backslash, not a tag, and the closing divineName has no
    // opening one. Neither may leave a trace or upset the words around it.
    QTest::newRow("left-over USFM markers") << R"(by my name \nd <w>JEHOVAH</w></divineName> was I)"
                                            << "by my name JEHOVAH was I";
    // One entity of each form: by name, by decimal number and by hexadecimal number. 8220 is
    // U+201C, the opening quotation mark, and x201D the closing one.
    QTest::newRow("entities decoded") << "Salt &amp; light &#8220;here&#x201D;"
                                      << "Salt & light “here”";
    // An entry with nothing but markup yields an empty string.
    QTest::newRow("only markup") << R"(<note>Verses 19-27 are omitted.</note> <l eID="a"/>)"
                                 << "";
}

void TestBuilder::verse_text() {
    QFETCH(QString, raw);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(osis_text::verse_text(raw.toStdString())), text);
}

// The raw column is the text that stands before a book's verses, and osis names the book whose
// title is wanted. An empty title means none was found.
void TestBuilder::book_title_data() {
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("osis");
    QTest::addColumn<QString>("title");

    QTest::newRow("table of contents name")
        << R"(<div canonical="true" osisID="Gen" sID="g2" type="book"/> <milestone n="Génesis" type="x-usfm-h"/> <milestone n="Génesis" type="x-usfm-toc2"/>)"
        << "Gen"
        << "Génesis";
    QTest::newRow("running header when no table of contents name")
        << R"(<div osisID="Matt" sID="g2" type="book"/><milestone n="San Mateo" type="x-usfm-h"/>)"
        << "Matt"
        << "San Mateo";
    // The preface carries the same kinds of marker and comes first, so taking the first marker
    // found would name Genesis "Preface".
    QTest::newRow("front matter before the book is not its title")
        << R"(<div sID="g2" type="front"/> <milestone n="Preface" type="x-usfm-h"/> <milestone n="Preface" type="x-usfm-toc2"/><div eID="g2" type="front"/><div osisID="Gen" sID="g3" type="book"/> <milestone n="Genesis" type="x-usfm-toc2"/>)"
        << "Gen"
        << "Genesis";
    // A title under another book's division must not be taken: better none than "Daniel (Greek)"
    // for Hosea. The x in the raw string's delimiters is needed because the text itself holds a
    // closing bracket followed by a quote.
    QTest::newRow("another book's introduction")
        << R"x(<div osisID="DanGr" sID="g1" type="book"/> <milestone n="Daniel (Greek)" type="x-usfm-h"/>)x"
        << "Hos"
        << "";
    // With no division to contradict it, the marker is accepted for the book asked for.
    QTest::newRow("no book division at all") << R"(<milestone n="Rut" type="x-usfm-toc2"/>)"
                                             << "Ruth"
                                             << "Rut";
    QTest::newRow("nothing") << ""
                             << "Gen"
                             << "";
}

void TestBuilder::book_title() {
    QFETCH(QString, raw);
    QFETCH(QString, osis);
    QFETCH(QString, title);
    QCOMPARE(QString::fromStdString(osis_text::book_title(raw.toStdString(), osis.toStdString())),
             title);
}

// These figures are written out by hand, while counts_match_module works them out from the module.
// An updated module with other totals needs them changed here.
void TestBuilder::reports_what_it_wrote() {
    const Run& r = runs_.value(QStringLiteral("KJV"));
    QVERIFY2(r.out.contains(QStringLiteral("66 books, 1189 chapters, 31102 verses")),
             qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("edition KJV from engKJV2006eb")), qPrintable(r.out));
    QVERIFY(runs_.value(QStringLiteral("RV1909")).out.contains(QStringLiteral("31084 verses")));
}

void TestBuilder::known_verses_data() {
    QTest::addColumn<QString>("id");
    // The book's number, counted from 1 for Genesis: 19 is Psalms, 40 Matthew, 43 John and 66
    // Revelation.
    QTest::addColumn<int>("conical");
    QTest::addColumn<int>("chapter");
    QTest::addColumn<int>("verse");
    QTest::addColumn<QString>("text");

    QTest::newRow("WEB Genesis 1:1, a note cut from between two words")
        << "DOVI_Re" << 1 << 1 << 1 << "In the beginning, God created the heavens and the earth.";
    QTest::newRow("WEB John 3:16, words of Christ and a note")
        << "DOVI_Re" << 43 << 3 << 16
        << "For God so loved the world, that he gave his only born Son, that whoever believes "
           "in him should not perish, but have eternal life.";
    QTest::newRow("WEB Psalm 3:2, poetry lines and Selah")
        << "DOVI_Re" << 19 << 3 << 2
        << "Many there are who say of my soul, “There is no help for him in God.” Selah.";
    // The quotation opens here and is not closed within the verse; the expected text leaves it
    // open.
    QTest::newRow("WEB Luke 12:6, a stray blank beside markup")
        << "DOVI_Re" << 42 << 12 << 6
        << "“Aren’t five sparrows sold for two assaria coins? Not one of them is forgotten by "
           "God.";
    QTest::newRow("WEB Revelation 22:21, glossary left out")
        << "DOVI_Re" << 66 << 22 << 21
        << "The grace of the Lord Jesus Christ be with all the saints. Amen.";
    QTest::newRow("KJV Genesis 1:1")
        << "KJV" << 1 << 1 << 1 << "In the beginning God created the heaven and the earth.";
    QTest::newRow("KJV John 3:16, pilcrow left out")
        << "KJV" << 43 << 3 << 16
        << "For God so loved the world, that he gave his only begotten Son, that whosoever "
           "believeth in him should not perish, but have everlasting life.";
    QTest::newRow("KJV Exodus 6:3, stray USFM marker")
        << "KJV" << 2 << 6 << 3
        << "And I appeared unto Abraham, unto Isaac, and unto Jacob, by the name of God "
           "Almighty, but by my name JEHOVAH was I not known to them.";
    // The old spelling and the capital N are the edition's own and are expected unchanged.
    QTest::newRow("RV1909 Genesis 1:1")
        << "RV1909" << 1 << 1 << 1 << "EN el principio crió Dios los cielos y la tierra.";
    QTest::newRow("RV1909 John 3:16")
        << "RV1909" << 43 << 3 << 16
        << "Porque de tal manera amó Dios al mundo, que ha dado á su Hijo unigénito, para que "
           "todo aquel que en él cree, no se pierda, mas tenga vida eterna.";
    // The built counterpart of the joined pronoun row in verse_text_data: "díjole" has to come out
    // as one word.
    QTest::newRow("RV1909 1 Kings 3:5, added words")
        << "RV1909" << 11 << 3 << 5
        << "Y aparecióse Jehová á Salomón en Gabaón una noche en sueños, y díjole Dios: Pide lo "
           "que quisieres que yo te dé.";
}

void TestBuilder::known_verses() {
    QFETCH(QString, id);
    QFETCH(int, conical);
    QFETCH(int, chapter);
    QFETCH(int, verse);
    QFETCH(QString, text);
    QCOMPARE(stored_text(path_of(id), conical, chapter, verse), text);
}

// counts_match_module and text_is_plain call this for their own rows, so the column name id is
// shared by all three tests.
void TestBuilder::psalm_119_data() {
    QTest::addColumn<QString>("id");
    for (const auto& s : SHIPPED) {
        QTest::newRow(s.id) << QString::fromLatin1(s.id);
    }
}

void TestBuilder::psalm_119() {
    QFETCH(QString, id);
    SQLite::Database db(path_of(id).toStdString(), SQLite::OPEN_READONLY);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM verses WHERE conical = 19 AND chapter = 119"), 176);
    // The count alone could hide a gap made up by a verse too many. With one row per verse from 1
    // up, 176 rows and a highest number of 176 leave no room for a gap.
    QCOMPARE(count(db, "SELECT MAX(verse) FROM verses WHERE conical = 19 AND chapter = 119"), 176);
}

void TestBuilder::counts_match_module_data() {
    psalm_119_data();
}

void TestBuilder::counts_match_module() {
    QFETCH(QString, id);
    const char* module = nullptr;
    // The data row carries only the id, so the module is looked up again. Every id comes from
    // SHIPPED, so a match is found.
    for (const auto& s : SHIPPED) {
        if (id == QLatin1String(s.id)) {
            module = s.module;
        }
    }
    const Counts want = module_counts(module);
    // Without this, a module that cannot be found would give zeros and agree with an empty
    // database.
    QVERIFY(want.verses > 30000);
    SQLite::Database db(path_of(id).toStdString(), SQLite::OPEN_READONLY);
    // The books table and the books that have verses must both match, so a book listed without a
    // single verse is caught as well.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM books"), qint64(want.books));
    QCOMPARE(count(db, "SELECT COUNT(DISTINCT conical) FROM verses"), qint64(want.books));
    // SQLite's COUNT(DISTINCT) takes one column only, so the pairs of book and chapter are made
    // distinct in an inner query and counted outside it.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM (SELECT DISTINCT conical, chapter FROM verses)"),
             qint64(want.chapters));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM verses"), want.verses);
    // The report names the same figures.
    QVERIFY2(runs_.value(id).out.contains(QStringLiteral("%1 books, %2 chapters, %3 verses")
                                              .arg(want.books)
                                              .arg(want.chapters)
                                              .arg(want.verses)),
             qPrintable(runs_.value(id).out));
}

void TestBuilder::text_is_plain_data() {
    psalm_119_data();
}

// Nothing of the markup, no Strong's numbers, no layout: one clean line per verse.
void TestBuilder::text_is_plain() {
    QFETCH(QString, id);
    // Finds a number such as H7225 standing as a word of its own, and the attribute text that
    // would be left if a tag were cut badly.
    const QRegularExpression strongs(QStringLiteral("\\b[GH]\\d{1,5}\\b|strong:[GH]|lemma="));
    // Two blanks in a row, white space at either end, tabs and line breaks, the pilcrow, a
    // backslash as in a left-over \nd, and angle brackets.
    const QRegularExpression layout(QStringLiteral("  |^\\s|\\s$|[\\t\\n\\r¶\\\\<>]"));
    SQLite::Database db(path_of(id).toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT conical, chapter, verse, verse_text FROM verses");
    int checked = 0;
    while (q.executeStep()) {
        const QString text = QString::fromStdString(q.getColumn(3).getString());
        // The place and the text go into the failure message. The text is filled in last, so a
        // percent sign and digit within it are not taken for a place to fill.
        const QString where = QStringLiteral("%1 %2:%3 %4")
                                  .arg(q.getColumn(0).getInt())
                                  .arg(q.getColumn(1).getInt())
                                  .arg(q.getColumn(2).getInt())
                                  .arg(text);
        QVERIFY2(!text.isEmpty(), qPrintable(where));
        QVERIFY2(!strongs.match(text).hasMatch(), qPrintable(where));
        QVERIFY2(!layout.match(text).hasMatch(), qPrintable(where));
        ++checked;
    }
    // A loop over an empty table would pass every check above, so the number of verses seen is
    // checked too.
    QVERIFY(checked > 30000);
}

void TestBuilder::spanish_book_names() {
    SQLite::Database db(path_of(QStringLiteral("RV1909")).toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT conical, name FROM book_names WHERE edition_id = 'RV1909'");
    QMap<int, QString> names;
    while (q.executeStep()) {
        names.insert(q.getColumn(0).getInt(), QString::fromStdString(q.getColumn(1).getString()));
    }
    QCOMPARE(names.value(1), QStringLiteral("Génesis"));
    QCOMPARE(names.value(2), QStringLiteral("Éxodo"));
    QCOMPARE(names.value(40), QStringLiteral("San Mateo"));
    QCOMPARE(names.value(66), QStringLiteral("Apocalipsis"));
    // The map keeps one name per book number, so this says that 66 different numbers have a name.
    QCOMPARE(int(names.size()), 66);
}

void TestBuilder::edition_rows_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("display_name");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("module");
    QTest::newRow("WEB") << "DOVI_Re"
                         << "World English Bible"
                         << "en"
                         << "engWEB2015eb";
    // This edition and the KJV are built without --name, so the names expected for them come from
    // the modules' descriptions. The WEB's is the one passed on the command line.
    QTest::newRow("RV1909") << "RV1909"
                            << "Reina Valera 1909"
                            << "es"
                            << "spaRV1909eb";
    QTest::newRow("KJV") << "KJV"
                         << "King James Version"
                         << "en"
                         << "engKJV2006eb";
}

void TestBuilder::edition_rows() {
    QFETCH(QString, id);
    QFETCH(QString, display_name);
    QFETCH(QString, language);
    QFETCH(QString, module);
    SQLite::Database db(path_of(id).toStdString(), SQLite::OPEN_READONLY);
    // The columns are read by name below, so their order in the table does not matter.
    SQLite::Statement q(db, "SELECT * FROM editions");
    QVERIFY(q.executeStep());
    QCOMPARE(QString::fromStdString(q.getColumn("edition_id").getString()), id);
    QCOMPARE(QString::fromStdString(q.getColumn("display_name").getString()), display_name);
    QCOMPARE(QString::fromStdString(q.getColumn("language_subtag").getString()), language);
    // The full tag equals the bare language here, with no region or script added.
    QCOMPARE(QString::fromStdString(q.getColumn("bcp47_tag").getString()), language);
    const QString rights = QString::fromStdString(q.getColumn("rights").getString());
    QVERIFY2(rights.contains(QStringLiteral("Licence: Public Domain")), qPrintable(rights));
    QVERIFY2(rights.contains(QStringLiteral("SWORD module ") + module), qPrintable(rights));
    // A second step must find nothing: the file holds exactly one edition.
    QVERIFY(!q.executeStep());
    // Every verse and book name belongs to this edition.
    QCOMPARE(
        count(db, "SELECT COUNT(*) FROM verses WHERE edition_id != '" + id.toStdString() + "'"), 0);
}

// Editions agree on every book they share, and the rows are those of the book table.
void TestBuilder::books_rows_agree() {
    // The row first seen for each book number, kept across the editions so that a later one is
    // compared with it.
    QMap<int, QString> seen;
    for (const auto& s : SHIPPED) {
        SQLite::Database db(path_of(QString::fromLatin1(s.id)).toStdString(),
                            SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT conical, osis, long_name, testament FROM books");
        while (q.executeStep()) {
            const int conical = q.getColumn(0).getInt();
            const QString row = QStringLiteral("%1|%2|%3")
                                    .arg(QString::fromStdString(q.getColumn(1).getString()),
                                         QString::fromStdString(q.getColumn(2).getString()),
                                         QString::fromStdString(q.getColumn(3).getString()));
            // Book numbers start at 1 and the table at 0, so number 67 is entry 66.
            const auto& b = book_table::BOOKS.at(std::size_t(conical - 1));
            QCOMPARE(row, QStringLiteral("%1|%2|%3")
                              .arg(QString::fromUtf8(b.osis.data(), b.osis.size()),
                                   QString::fromUtf8(b.long_name.data(), b.long_name.size()),
                                   QString::fromUtf8(b.testament.data(), b.testament.size())));
            if (seen.contains(conical)) {
                QCOMPARE(row, seen.value(conical));
            }
            seen.insert(conical, row);
        }
    }
    // The deuterocanonical books of the WEB take numbers from 67.
    QVERIFY(seen.contains(67));
    QCOMPARE(seen.value(67), QStringLiteral("Tob|Tobit|DC"));
}

void TestBuilder::repository_copies_are_current_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("repository_file");
    for (const auto& s : SHIPPED) {
        QTest::newRow(s.id) << QString::fromLatin1(s.id)
                            << SOURCE_DIR + QLatin1Char('/') + QLatin1String(s.repository_file);
    }
}

// The databases in the repository are what the builder makes of the installed modules
// (tools/make-shipped-editions rebuilds them).
void TestBuilder::repository_copies_are_current() {
    QFETCH(QString, id);
    QFETCH(QString, repository_file);
    // Checked first so that a missing copy fails by itself here, not through an exception when the
    // database is opened.
    QVERIFY(QFileInfo::exists(repository_file));
    QCOMPARE(all_rows(repository_file), all_rows(path_of(id)));
}

// A second build of the same module, with the edition id taken from the module's own
// abbreviation this time, gives the same rows and even the same file.
void TestBuilder::rebuild_gives_same_rows() {
    const QString again = dir_.filePath(QStringLiteral("again/RV1909.db"));
    // The folder has to be made beforehand: the builder refuses an output whose folder is missing,
    // as the failures test shows.
    QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("again")));
    // No --id is given. The edition id is part of the rows compared below, so they agree only if
    // the builder arrives at RV1909 by itself.
    const Run r = run_builder({QStringLiteral("spaRV1909eb"), again});
    QVERIFY2(r.exit_code == 0, qPrintable(r.err));
    QCOMPARE(all_rows(again), all_rows(path_of(QStringLiteral("RV1909"))));
    QFile a(again);
    QFile b(path_of(QStringLiteral("RV1909")));
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // Equal bytes mean that nothing that changes from run to run, such as the time or the output
    // path, gets into the file. The rows are compared first because a difference there is easier
    // to read.
    QVERIFY(a.readAll() == b.readAll());
}

// An @ stands for the temporary folder, whose path is known only at run time; failures() puts it
// in. Exit code 2 is for a command line that cannot be understood, 1 for a run that could not be
// carried out.
void TestBuilder::failures_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("output");  // a path that must not exist afterwards

    QTest::newRow("unknown module")
        << QStringList{QStringLiteral("NoSuchModule"), QStringLiteral("@/x.db")} << 1
        << "no SWORD module named \"NoSuchModule\""
        << "@/x.db";
    QTest::newRow("output folder missing")
        << QStringList{QStringLiteral("spaRV1909eb"), QStringLiteral("@/missing/x.db")} << 1
        << "cannot write @/missing/x.db"
        << "@/missing/x.db";
    // RV1909.db is a file built earlier, used here as if it were a folder. The row also puts that
    // file at risk, which the last check in failures() covers.
    QTest::newRow("output below a file")
        << QStringList{QStringLiteral("spaRV1909eb"), QStringLiteral("@/RV1909.db/x.db")} << 1
        << "cannot write"
        << "@/RV1909.db/x.db.part";
    // The folder itself exists and must stay, so the path that must be absent is the working file
    // that would lie beside it.
    QTest::newRow("output is a folder")
        << QStringList{QStringLiteral("spaRV1909eb"), QStringLiteral("@")} << 1 << "is a folder"
        << "@.part";
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--colour"), QStringLiteral("spaRV1909eb"),
                       QStringLiteral("@/x.db")}
        << 2 << "unknown option --colour"
        << "@/x.db";
    QTest::newRow("missing output") << QStringList{QStringLiteral("spaRV1909eb")} << 2 << "Usage:"
                                    << "@/x.db";
    // A one-letter tag is well placed on the command line but wrong in value, so the code is 1,
    // not 2.
    QTest::newRow("bad language tag")
        << QStringList{QStringLiteral("--lang"), QStringLiteral("e"), QStringLiteral("spaRV1909eb"),
                       QStringLiteral("@/x.db")}
        << 1 << "not a language tag"
        << "@/x.db";
}

void TestBuilder::failures() {
    QFETCH(QStringList, args);
    QFETCH(int, exit_code);
    QFETCH(QString, message);
    QFETCH(QString, output);
    const QString base = dir_.path();
    // QFETCH made local copies, so filling in the folder leaves the stored rows as they are.
    for (auto& a : args) {
        a.replace(QLatin1Char('@'), base);
    }
    message.replace(QLatin1Char('@'), base);
    output.replace(QLatin1Char('@'), base);

    // Taken before the run, so that the end of the test can tell whether the failed build touched
    // the finished edition.
    const QByteArray before = [&] {
        QFile f(path_of(QStringLiteral("RV1909")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const Run r = run_builder(args);
    QCOMPARE(r.exit_code, exit_code);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(!QFileInfo::exists(output));
    // The builder's working file carries this ending, and a failed run must not leave one behind.
    QVERIFY(!QFileInfo::exists(output + QStringLiteral(".part")));
    // The edition built before is untouched.
    QFile f(path_of(QStringLiteral("RV1909")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll() == before);
}

// Starts the tests with a QCoreApplication and no window system, so they run without a display.
QTEST_GUILESS_MAIN(TestBuilder)
#include "test_builder.moc"
