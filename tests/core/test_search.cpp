// The store's search with options: accents and case, whole words, all words, scope, paging,
// matched ranges, and copies that follow imports and removals, over real SQLite files.

#include <SQLiteCpp/SQLiteCpp.h>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "fixturedb.h"
#include "search/editionsearch.h"
#include "search/versesearch.h"
#include "store/repo.h"

using fixture::BookRow;
using fixture::EditionRow;
using fixture::NameRow;
using fixture::VerseRow;

// QTest carries the columns of its data tables as QVariant, so the types fetched with QFETCH below
// are registered as metatypes here.
Q_DECLARE_METATYPE(SearchOptions)
Q_DECLARE_METATYPE(QList<MatchRange>)

namespace {

const QString E = QStringLiteral("E");

// Reduces hits to "book:chapter:verse" strings and keeps their order, so comparing with an
// expected list checks the sorting as well as which verses were found. Texts, names and ranges are
// not looked at here; hits_carry_names_texts_and_ranges does that.
QStringList positions(const QList<SearchHit>& hits) {
    QStringList out;
    for (const auto& h : hits) {
        out << QStringLiteral("%1:%2:%3").arg(h.conical).arg(h.chapter).arg(h.verse);
    }
    return out;
}

// Sets each option explicitly, so the cases do not lean on the defaults of SearchOptions. The book
// number is passed only along with SearchScope::Book.
SearchOptions opts(bool fold, bool whole = false, bool all = false,
                   SearchScope scope = SearchScope::Edition, int book = 0) {
    SearchOptions o;
    o.ignore_accents_and_case = fold;
    o.whole_words = whole;
    o.all_words = all;
    o.scope = scope;
    o.book = book;
    return o;
}

// One book or more for each testament value. Exodus has no verse in E at first, which makes it the
// absent book of the scope cases and the place where a later import adds a verse.
std::vector<BookRow> books() {
    return {{1, "Gen", "Genesis", "OT"},
            {2, "Exod", "Exodus", "OT"},
            {40, "Matt", "Matthew", "NT"},
            {67, "Tob", "Tobit", "DC"}};
}

// Edition E: accents composed and decomposed, upper case, punctuation, wildcard characters;
// book 99 has no row in books. Edition F holds one verse of its own.
std::vector<VerseRow> verses() {
    // Expected results in the tests name these rows by position, so changing a text or number here
    // means going through those lists. A \x escape takes in as many hex digits as follow it:
    // "\xc3\xb3jimo" is right only because j is not one, and a letter from a to f there would need
    // the literal split in two. The verse with nullopt has no text and must not turn up in a
    // result.
    return {
        {"E", 1, 1, 1, "In the beginning God created the heaven."},
        {"E", 1, 1, 2, "Jesús dijo: amor al prójimo."},
        {"E", 1, 1, 3, "JESÚS within the café"},
        {"E", 1, 1, 4, "cafe\xcc\x81 con leche"},
        {"E", 1, 1, 5, "El niño loved 100% of it_all \\ here"},
        {"E", 1, 1, 6, std::nullopt},
        {"E", 1, 2, 1, "Love, love; LOVE!"},
        {"E", 40, 1, 1, "jesus said: Love thy neighbour"},
        {"E", 40, 1, 2, "pr\xc3\xb3jimo y amor"},
        {"E", 67, 1, 1, "Tobit saw the caf\xc3\xa9"},
        {"E", 99, 1, 1, "love in a book without a row"},
        {"F", 1, 1, 1, "love in another edition"},
    };
}

}  // namespace

// QTest runs init and cleanup around each test function, and around each row of a data-driven one,
// so no case sees the database or the kept copies of another. A slot named with the suffix _data
// fills the table for the slot of the same name without it.
class TestSearch : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, unlike dir, and is only read from after initTestCase.
    QTemporaryDir template_dir;
    // The order of these three matters: members are destroyed last to first, so the search goes
    // before the repo it was built on, and the repo before the directory that holds its file.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<BibleRepo> repo;
    std::unique_ptr<EditionSearch> search;

    // Valid only between init and cleanup, since it reads through dir.
    QString path(const char* name) const { return dir->filePath(QString::fromLatin1(name)); }

private Q_SLOTS:
    // Written once and copied for each case: writing a database costs more than a search.
    void initTestCase() {
        QVERIFY(template_dir.isValid());
        // The last argument gives book 1 its own name in edition E, "Génesis" in place of
        // "Genesis". Book 67 gets none, so a hit there shows the name from books().
        fixture::write_edition_db(template_dir.filePath(QStringLiteral("bible.db")), books(),
                                  {{"E", "Edition E"}, {"F", "F"}}, verses(),
                                  {{"E", 1, "G\xc3\xa9nesis"}});
    }
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        // QFile::copy does not overwrite an existing file and returns false instead, so the copy
        // relies on the directory being new for each case.
        QVERIFY(QFile::copy(template_dir.filePath(QStringLiteral("bible.db")), path("bible.db")));
        repo = std::make_unique<BibleRepo>(path("bible.db"));
        search = std::make_unique<EditionSearch>(*repo);
    }
    // Taken down in the reverse order of init: the database has to be closed before its directory
    // is removed, as some platforms refuse to delete a file that is still open.
    void cleanup() {
        search.reset();
        repo.reset();
        dir.reset();
    }

    void finds_by_mode_and_scope_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<SearchOptions>("options");
        QTest::addColumn<QStringList>("expected");
        // Gives the expected list a declared parameter type, so that a row can pass it as a plain
        // braced list, which operator<< would not accept.
        const auto row = [](const char* name, const QString& query, SearchOptions options,
                            QStringList expected) {
            QTest::newRow(name) << query << options << expected;
        };
        const QString jesus_accent = QStringLiteral("jes\u00fas");
        // Plain: ASCII letters in either case, everything else exact, as LIKE.
        row("plain ascii case", QStringLiteral("JESUS"), opts(false), {"40:1:1"});
        // Finds "Jesús" in 1:1:2 but not "JESÚS" in 1:1:3: s and S are the same here, ú and Ú are
        // not, since only ASCII letters are matched in either case.
        row("plain accent exact", jesus_accent, opts(false), {"1:1:2"});
        // Verse 1:1:4 spells its é as e followed by a combining mark, a different sequence of
        // characters, so the composed query passes it by.
        row("plain composed only", QStringLiteral("caf\u00e9"), opts(false), {"1:1:3", "67:1:1"});
        row("plain n is not ñ", QStringLiteral("nino"), opts(false), {});
        // Folded: case and accents ignored on both sides, é composed or not.
        row("folded lower", QStringLiteral("jesus"), opts(true), {"1:1:2", "1:1:3", "40:1:1"});
        row("folded upper accent", QStringLiteral("JES\u00daS"), opts(true),
            {"1:1:2", "1:1:3", "40:1:1"});
        row("folded cafe", QStringLiteral("cafe"), opts(true), {"1:1:3", "1:1:4", "67:1:1"});
        row("folded decomposed query", QStringLiteral("cafe\u0301"), opts(true),
            {"1:1:3", "1:1:4", "67:1:1"});
        row("folded n finds ñ", QStringLiteral("nino"), opts(true), {"1:1:5"});
        // Folding drops combining marks, so nothing is left of this query. It must find nothing,
        // not match each verse as an empty string would.
        row("folded marks alone", QStringLiteral("\u0301\u0301"), opts(true), {});
        // Whole words: start and end of the text and punctuation are boundaries.
        row("substring in the", QStringLiteral("in the"), opts(false), {"1:1:1", "1:1:3"});
        // Verse 1:1:3 drops out because its "in the" begins inside "within the".
        row("whole in the", QStringLiteral("in the"), opts(false, true), {"1:1:1"});
        row("substring love", QStringLiteral("love"), opts(false), {"1:1:5", "1:2:1", "40:1:1"});
        // Verse 1:1:5 has only "loved", so it is found as a substring and not as a word.
        row("whole love", QStringLiteral("love"), opts(false, true), {"1:2:1", "40:1:1"});
        row("whole at verse end", QStringLiteral("heaven"), opts(false, true), {"1:1:1"});
        row("whole at verse start", QStringLiteral("tobit"), opts(true, true), {"67:1:1"});
        // In 1:1:4 the letters "cafe" are followed by a combining mark. Without folding the mark
        // counts as part of the word, so the word does not end after the e.
        row("whole plain mark joins word", QStringLiteral("cafe"), opts(false, true), {});
        // The same verse is found here, because folding removes the mark and leaves "cafe"
        // followed by a space.
        row("whole folded mark dropped", QStringLiteral("cafe"), opts(true, true),
            {"1:1:3", "1:1:4", "67:1:1"});
        row("whole part of word", QStringLiteral("con lech"), opts(false, true), {});
        // All words, in any order; with whole words each word whole.
        row("all words", QStringLiteral("amor pr\u00f3jimo"), opts(false, false, true),
            {"1:1:2", "40:1:2"});
        // The query is split at any run of white space, tabs included, and blanks at either end
        // add no empty word.
        row("all words reversed", QStringLiteral("  pr\u00f3jimo\tamor "), opts(false, false, true),
            {"1:1:2", "40:1:2"});
        row("all words plain accent", QStringLiteral("amor projimo"), opts(false, false, true), {});
        row("all words folded", QStringLiteral("AMOR projimo"), opts(true, false, true),
            {"1:1:2", "40:1:2"});
        // Without all_words the query is one phrase. Both words stand in 1:1:2 and 40:1:2, but
        // never side by side in this order.
        row("phrase not all words", QStringLiteral("pr\u00f3jimo amor"), opts(true), {});
        row("all words parts", QStringLiteral("amor proj"), opts(true, false, true),
            {"1:1:2", "40:1:2"});
        row("all words whole parts", QStringLiteral("amor proj"), opts(true, true, true), {});
        // LIKE's wildcards and its escape character match themselves in every mode.
        for (const bool fold : {false, true}) {
            for (const bool whole : {false, true}) {
                // Puts both modes into the row name, so the sixteen rows made by these loops can
                // be told apart in a report.
                const QByteArray tag =
                    QByteArray(fold ? "folded" : "plain") + (whole ? " whole " : " ");
                // An unescaped % would match each verse that has a text. With whole words it is
                // still found in "100%", although a digit stands directly before it.
                QTest::newRow(tag + "percent")
                    << QStringLiteral("%") << opts(fold, whole) << QStringList{"1:1:5"};
                // Whole words stay off here in both rounds, because "t_a" lies inside "it_all" and
                // could not match as a word.
                QTest::newRow(tag + "underscore")
                    << QStringLiteral("t_a") << opts(fold, false) << QStringList{"1:1:5"};
                QTest::newRow(tag + "backslash")
                    << QStringLiteral("\\") << opts(fold, whole) << QStringList{"1:1:5"};
                // Read as a pattern, "o%" would match any verse with an o in it. No verse has the
                // letter o followed by a percent sign; the one in "100%" follows a zero.
                QTest::newRow(tag + "wildcard not wild")
                    << QStringLiteral("o%") << opts(fold, whole, true) << QStringList{};
            }
        }
        // Scope: testaments from books.testament, one book, never a book without a row.
        row("scope old", QStringLiteral("love"),
            opts(true, false, false, SearchScope::OldTestament), {"1:1:5", "1:2:1"});
        row("scope new", QStringLiteral("love"),
            opts(true, false, false, SearchScope::NewTestament), {"40:1:1"});
        row("scope dc", QStringLiteral("the"), opts(false, false, false, SearchScope::Deuterocanon),
            {"67:1:1"});
        row("scope book", QStringLiteral("jesus"), opts(true, false, false, SearchScope::Book, 40),
            {"40:1:1"});
        // Exodus is listed in books but has no verse in E, so the scope is valid and empty.
        row("scope absent book", QStringLiteral("love"),
            opts(true, false, false, SearchScope::Book, 2), {});
        // The reverse of the case above: E does have a verse with "love" in book 99, but the book
        // has no row in books, so the scope must not reach it.
        row("scope book without row", QStringLiteral("love"),
            opts(true, false, false, SearchScope::Book, 99), {});
        // Blank queries find nothing; the query is otherwise used untrimmed.
        row("blank", QStringLiteral("  \t "), opts(true), {});
        row("blank all words", QStringLiteral(" "), opts(false, false, true), {});
        // Tobit stands at the very start of its verse with no space before it. A trimmed query
        // would find 67:1:1.
        row("leading space", QStringLiteral(" tobit"), opts(true), {});
    }
    void finds_by_mode_and_scope() {
        QFETCH(QString, query);
        QFETCH(SearchOptions, options);
        QFETCH(QStringList, expected);
        QCOMPARE(positions(search->search(E, query, options, 0, 100)), expected);
        // The same again from the kept copy.
        QCOMPARE(positions(search->search(E, query, options, 0, 100)), expected);
    }

    void hits_carry_names_texts_and_ranges() {
        const QList<SearchHit> hits = search->search(E, QStringLiteral("cafe"), opts(true), 0, 100);
        QCOMPARE(hits.size(), 3);
        QCOMPARE(hits[0].book_name, QStringLiteral("G\u00e9nesis"));
        QCOMPARE(hits[0].text, QStringLiteral("JES\u00daS within the caf\u00e9"));
        // Ranges are a start and a length in the original text: "JESÚS within the " takes up 17
        // characters, and "café" the next 4.
        QCOMPARE(hits[0].matches, (QList<MatchRange>{{17, 4}}));
        QCOMPARE(hits[1].text, QStringLiteral("cafe\u0301 con leche"));
        // Five and not four: the combining mark belongs to the match, though the query has no
        // accent.
        QCOMPARE(hits[1].matches, (QList<MatchRange>{{0, 5}}));
        QCOMPARE(hits[2].book_name, QStringLiteral("Tobit"));
    }

    // Calls match_ranges directly on short texts, without a database. Starts and lengths count
    // UTF-16 units of the unfolded text, which is what a caller needs to mark the match in a
    // QString.
    void ranges_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<SearchOptions>("options");
        QTest::addColumn<QList<MatchRange>>("expected");
        const auto row = [](const char* name, const QString& text, const QString& query,
                            SearchOptions options, QList<MatchRange> expected) {
            QTest::newRow(name) << text << query << options << expected;
        };
        row("folded accent", QStringLiteral("JES\u00daS dijo"), QStringLiteral("jesus"), opts(true),
            {{0, 5}});
        row("decomposed keeps its mark", QStringLiteral("a cafe\u0301."),
            QStringLiteral("caf\u00e9"), opts(true), {{2, 5}});
        // "loved" at the end gets no range, since the word goes on after the e.
        row("every whole word", QStringLiteral("Love, love; LOVE! loved"), QStringLiteral("love"),
            opts(false, true), {{0, 4}, {6, 4}, {12, 4}});
        // Ranges follow the text and not the order of the query words, and each occurrence counts:
        // "amor" at 7 and again at 24, "prójimo" between them at 15.
        row("all words in text order", QStringLiteral("Jes\u00fas: amor al pr\u00f3jimo, amor"),
            QStringLiteral("pr\u00f3jimo amor"), opts(false, false, true),
            {{7, 4}, {15, 7}, {24, 4}});
        // "aa" matches at 1 and again at 2. The two overlap, so they come back as one range of
        // three characters.
        row("overlapping joined", QStringLiteral("xaaay"), QStringLiteral("aa"), opts(false),
            {{1, 3}});
        // The ligature folds to the two letters f and i, so a query of four letters covers only
        // three characters of the text, and the range must be measured in the text.
        row("ligature", QStringLiteral("\ufb01sh"), QStringLiteral("fish"), opts(true), {{0, 3}});
        // The first letter is a surrogate pair, two units long, so the match is 2 + 2 = 4 units.
        // The same letter alone at the end is no match.
        row("outside the BMP", QStringLiteral("\U0001D400bc \U0001D400"), QStringLiteral("ABC"),
            opts(true), {{0, 4}});
        row("percent", QStringLiteral("100% sure"), QStringLiteral("0%"), opts(false), {{2, 2}});
    }
    void ranges() {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(SearchOptions, options);
        QFETCH(QList<MatchRange>, expected);
        const auto found = match_ranges(text, query, options);
        QVERIFY(found.has_value());
        QCOMPARE(*found, expected);
        // No match is an empty optional and not an empty list. The word occurs in none of the
        // texts, so each row checks this under its own options.
        QVERIFY(!match_ranges(text, QStringLiteral("zyzzyva"), options).has_value());
    }

    void pages_in_order() {
        std::vector<VerseRow> rows;
        for (int c = 1; c <= 5; ++c) {
            for (int v = 1; v <= 50; ++v) {
                rows.push_back({"P", 2, c, v, "a word here, and another"});
                // A decoy for each real match: "awordless" contains "word" but not as a whole
                // word. Sorted by verse, the decoys 101 to 150 come between the matches of one
                // chapter and those of the next, so a page that counted them in its offset or
                // limit would come out wrong.
                rows.push_back({"P", 2, c, v + 100, "awordless verse"});
            }
        }
        fixture::write_edition_db(path("paging.db"), {}, {{"P", "P"}}, rows, {}, true);
        repo->merge_from(path("paging.db"));
        const QString P = QStringLiteral("P");
        // The 250 expected matches in reading order, five chapters of 50; the pages below are
        // slices of this list.
        QStringList all;
        for (int c = 1; c <= 5; ++c) {
            for (int v = 1; v <= 50; ++v) {
                all << QStringLiteral("2:%1:%2").arg(c).arg(v);
            }
        }
        const SearchOptions whole = opts(false, true);
        QCOMPARE(positions(search->search(P, QStringLiteral("word"), whole, 0, 100)),
                 all.mid(0, 100));
        QCOMPARE(positions(search->search(P, QStringLiteral("word"), whole, 100, 100)),
                 all.mid(100, 100));
        // Only 50 matches are left after 200, so the last page is shorter than its limit.
        QCOMPARE(positions(search->search(P, QStringLiteral("WORD"), opts(true, true), 200, 100)),
                 all.mid(200));
        // An offset equal to the number of matches is already past the last one.
        QVERIFY(search->search(P, QStringLiteral("word"), whole, 250, 100).isEmpty());
        // A negative offset counts as 0, while a limit of zero or less gives an empty page.
        QCOMPARE(positions(search->search(P, QStringLiteral("word"), whole, -5, 3)), all.mid(0, 3));
        QVERIFY(search->search(P, QStringLiteral("word"), whole, 0, 0).isEmpty());
        QVERIFY(search->search(P, QStringLiteral("word"), whole, 0, -1).isEmpty());
        // Without options the order and the first hundred are those of the plain search.
        QCOMPARE(positions(search->search(P, QStringLiteral("WORD"), SearchOptions{}, 0, 100)),
                 positions(search->search(P, QStringLiteral("WORD"))));
    }

    // With accents and case ignored the whole count comes with each page, the scan that
    // finds the page going on to the end; the other modes cannot tell it from the copy.
    void totals_come_with_the_page() {
        std::vector<VerseRow> rows;
        for (int c = 1; c <= 5; ++c) {
            for (int v = 1; v <= 50; ++v) {
                // Folded, "word" matches all 250 verses of book 2 and the 50 in chapter 1 of book
                // 40, 300 in all. Without folding the Ó keeps book 2 out and leaves 50.
                rows.push_back({"P", 2, c, v, "a W\xc3\x93RD here"});
                rows.push_back({"P", 40, c, v, c == 1 ? "one word" : "none"});
            }
        }
        fixture::write_edition_db(path("totals.db"), {}, {{"P", "P"}}, rows, {}, true);
        repo->merge_from(path("totals.db"));
        const QString P = QStringLiteral("P");
        // listed is the number of hits expected on the page, total the count expected for the
        // whole scope, with -1 where no count is given.
        struct Case {
            SearchOptions options;
            int offset, limit, listed, total;
        };
        for (const Case& c : {
                 Case{opts(true), 0, 100, 100, 300},
                 Case{opts(true), 100, 100, 100, 300},
                 Case{opts(true), 250, 100, 50, 300},
                 Case{opts(true), 400, 100, 0, 300},
                 Case{opts(true, true), 0, 10, 10, 300},
                 Case{opts(true, false, false, SearchScope::Book, 40), 0, 100, 50, 50},
                 Case{opts(true, false, false, SearchScope::Book, 2), 0, 100, 100, 250},
                 Case{opts(true, false, false, SearchScope::NewTestament), 0, 20, 20, 50},
                 Case{opts(false, true), 0, 100, 50, -1},
             }) {
            // Starts at a value that is neither a count nor the -1 for "not counted", so a search
            // that left it untouched would fail the check.
            int total = -2;
            const auto hits =
                search->search(P, QStringLiteral("word"), c.options, c.offset, c.limit, &total);
            // The cases share one test function and have no row names, so the message has to say
            // which one failed.
            const QByteArray at = QByteArray::number(c.offset) + " " +
                                  QByteArray::number(static_cast<int>(c.options.scope));
            QVERIFY2(hits.size() == c.listed && total == c.total,
                     at + " listed " + QByteArray::number(hits.size()) + " total " +
                         QByteArray::number(total));
        }
        // The page is the same with or without the count.
        int total = 0;
        QCOMPARE(positions(search->search(P, QStringLiteral("word"), opts(true), 150, 20, &total)),
                 positions(search->search(P, QStringLiteral("word"), opts(true), 150, 20)));
        // A query that can match nothing counts nothing.
        search->search(P, QStringLiteral(" "), opts(true), 0, 100, &total);
        // The counted search before this one used the same variable, so -1 also shows that an old
        // total is overwritten.
        QCOMPARE(total, -1);
    }

    // The folded copies of the editions searched last are kept, the least recently searched
    // dropped beyond a few; a dropped one is built again when it is searched again.
    void keeps_the_copies_of_the_editions_searched_last() {
        std::vector<VerseRow> rows;
        std::vector<EditionRow> editions;
        for (const char* id : {"G1", "G2", "G3", "G4"}) {
            editions.push_back({id, id});
            rows.push_back({id, 1, 1, 1, std::string("love in ") + id});
        }
        fixture::write_edition_db(path("more.db"), books(), editions, rows);
        repo->merge_from(path("more.db"));
        // kept_editions lists the copies with the last searched first, and the checks below
        // compare that order too.
        const VerseSearch& copies = search->folded();
        const auto searched = [&](const char* id) {
            return positions(search->search(QString::fromLatin1(id), QStringLiteral("LOVE"),
                                            opts(true), 0, 100));
        };
        // The sequence of searches below is worked out for three copies. If KEPT changes, the
        // expected lists have to be worked out again.
        QCOMPARE(VerseSearch::KEPT, std::size_t{3});
        QCOMPARE(searched("E"), (QStringList{"1:1:5", "1:2:1", "40:1:1"}));
        searched("F");
        searched("G1");
        QCOMPARE(copies.kept_editions(), (QList<QString>{"G1", "F", "E"}));
        const std::size_t three = copies.memory_bytes();
        // A fourth edition pushes out E, which was searched longest ago.
        searched("G2");
        QCOMPARE(copies.kept_editions(), (QList<QString>{"G2", "G1", "F"}));
        searched("F");  // used again: kept before the others
        // F had moved to the front, so G1 is now the oldest and is dropped. Had the repeated
        // search not counted as use, F would have gone instead.
        searched("G3");
        QCOMPARE(copies.kept_editions(), (QList<QString>{"G3", "F", "G2"}));
        searched("G4");
        QCOMPARE(copies.kept_editions(), (QList<QString>{"G4", "G3", "F"}));
        // The three copies left hold one verse each, while the earlier figure included all of E.
        QVERIFY(copies.memory_bytes() < three);  // E, the largest, is gone
        QCOMPARE(searched("E"), (QStringList{"1:1:5", "1:2:1", "40:1:1"}));
        QCOMPARE(copies.kept_editions(), (QList<QString>{"E", "G4", "G3"}));
    }

    void follows_imports_removals_and_other_connections() {
        const SearchOptions folded = opts(true);
        // This search comes before any change on purpose: it builds the folded copy, so that an
        // outdated one would show in the checks that follow.
        QCOMPARE(positions(search->search(E, QStringLiteral("love"), folded, 0, 100)),
                 (QStringList{"1:1:5", "1:2:1", "40:1:1"}));
        // The import replaces the text of 1:2:1, adds 2:1:1 and leaves the other verses of E in
        // place, so one match goes, one is new and two stay.
        fixture::write_edition_db(path("update.db"), books(), {{"E", "Edition E"}},
                                  {{"E", 1, 2, 1, "Nothing here"}, {"E", 2, 1, 1, "LOVE again"}});
        repo->merge_from(path("update.db"));
        QCOMPARE(positions(search->search(E, QStringLiteral("love"), folded, 0, 100)),
                 (QStringList{"1:1:5", "2:1:1", "40:1:1"}));
        {
            // Writes to the same file past the repo, which is told nothing about it, so the search
            // has to notice the change by itself. The block closes this connection before the next
            // search.
            SQLite::Database other(path("bible.db").toStdString(), SQLite::OPEN_READWRITE);
            other.exec("UPDATE verses SET verse_text = 'no more' WHERE conical = 40");
        }
        QCOMPARE(positions(search->search(E, QStringLiteral("love"), folded, 0, 100)),
                 (QStringList{"1:1:5", "2:1:1"}));
        QCOMPARE(
            positions(search->search(QStringLiteral("F"), QStringLiteral("love"), folded, 0, 100)),
            (QStringList{"1:1:1"}));
        // Removing E must empty its results even though a copy of it was in use, and must leave
        // those of F as they were.
        repo->remove_edition(E);
        QVERIFY(search->search(E, QStringLiteral("love"), folded, 0, 100).isEmpty());
        QCOMPARE(
            positions(search->search(QStringLiteral("F"), QStringLiteral("love"), folded, 0, 100)),
            (QStringList{"1:1:1"}));
        // An edition that does not exist gives an empty list and no exception.
        QVERIFY(search->search(QStringLiteral("nobody"), QStringLiteral("love"), folded, 0, 100)
                    .isEmpty());
    }

    // The shipped Spanish edition as a working database.
    void shipped_edition_folds_jesus() {
        const QString shipped = QFINDTESTDATA("../../resources/RV1909.db");
        QVERIFY(!shipped.isEmpty());
        QVERIFY(QFile::copy(shipped, path("rv.db")));
        // QFile::copy takes over the permissions of the source, so a copy of a read-only file
        // would be read-only too.
        QFile(path("rv.db")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        BibleRepo store(path("rv.db"));
        EditionSearch rv(store);
        const QString id = QStringLiteral("RV1909");
        const QStringList expected =
            positions(rv.search(id, QStringLiteral("jesus"), opts(true), 0, 100000));
        // The count belongs to the text of the shipped file and has to be updated if that text
        // changes. The limit of 100000 is far above it, so the list is complete and not just one
        // page.
        QCOMPARE(expected.size(), 765);
        for (const QString& query : {QStringLiteral("JESUS"), QStringLiteral("Jes\u00fas"),
                                     QStringLiteral("JES\u00daS")}) {
            QCOMPARE(positions(rv.search(id, query, opts(true), 0, 100000)), expected);
        }
        // Without options it agrees with LIKE.
        for (const QString& query :
             {QStringLiteral("Jes\u00fas"), QStringLiteral("SE\u00f1OR"), QStringLiteral(" y "),
              QStringLiteral("%"), QStringLiteral("a_b")}) {
            QCOMPARE(positions(rv.search(id, query, SearchOptions{}, 0, 100)),
                     positions(rv.search(id, query)));
        }
    }
};

// Provides a main without a GUI application, so the test needs no display. The moc output is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSearch)
#include "test_search.moc"
