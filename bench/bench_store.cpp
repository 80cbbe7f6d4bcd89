// In-process figures of the edition store and the shipped edition synchronisation, on the
// shipped editions. Their floors are in floor_store.cpp, which works on the same files.
//
//   bench_store --prepare DIR   writes the files both programs use into DIR and exits
//   bench_store [benchmark flags]
//                               uses $VIRAVEDAD_BENCH_WORK when set (bench/run prepares
//                               it), else prepares a temporary directory of its own

#include <benchmark/benchmark.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "benchfiles.h"
#include "files/bundlesync.h"
#include "files/jsonwriter.h"
#include "files/locations.h"
#include "keep/keepfile.h"
#include "search/editionsearch.h"
#include "store/repo.h"

namespace {

const QString DEFAULT_EDITION = QStringLiteral("DOVI_Re");
// Not a word of any shipped edition: the search reads every verse of the edition.
const QString ABSENT_WORD = QStringLiteral("zyzzyva");
constexpr int BOOKMARK_COUNT = 2000;
// The reader's own layer of the export figure: notes, highlights and bookmarks, a third each.
constexpr int KEEP_ITEMS = 10000;
const char* const THIRD_EDITION = "BENCH_Third";

QString at(const QString& dir, const char* name) {
    return QDir(dir).filePath(QString::fromLatin1(name));
}

// A third edition for the bookmark list: the default edition under another id.
void write_third_edition(const QString& source, const QString& target) {
    bench::copy_synced(source, target);
    SQLite::Database db(target.toStdString(), SQLite::OPEN_READWRITE);
    SQLite::Transaction tx(db);
    for (const char* table : {"editions", "verses", "book_names"}) {
        SQLite::Statement update(
            db, std::string("UPDATE ") + table + " SET edition_id = ? WHERE edition_id = ?");
        update.bind(1, THIRD_EDITION);
        update.bind(2, DEFAULT_EDITION.toStdString());
        update.exec();
    }
    db.exec("UPDATE editions SET display_name = 'Benchmark copy'");
    tx.commit();
    db.exec("VACUUM");
}

// 2,000 bookmarks spread evenly over the installed editions, at verses drawn with a fixed
// seed, in one transaction.
void add_bookmarks(BibleRepo& repo) {
    SQLite::Database& db = repo.connection();
    std::vector<std::tuple<int, int, int>> keys;
    {
        SQLite::Statement query(db,
                                "SELECT conical, chapter, verse FROM verses WHERE edition_id = ?");
        query.bind(1, DEFAULT_EDITION.toStdString());
        while (query.executeStep()) {
            keys.emplace_back(query.getColumn(0).getInt(), query.getColumn(1).getInt(),
                              query.getColumn(2).getInt());
        }
    }
    const QList<Edition> editions = repo.editions();
    SQLite::Transaction tx(db);
    SQLite::Statement insert(db,
                             "INSERT OR IGNORE INTO bookmarks"
                             " (edition_id, conical, chapter, verse, created_at)"
                             " VALUES (?, ?, ?, ?, ?)");
    unsigned long long seed = 20240601;
    int added = 0;
    for (int i = 0; added < BOOKMARK_COUNT; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const auto& [conical, chapter, verse] = keys[(seed >> 33) % keys.size()];
        insert.reset();
        insert.bind(1, editions[i % editions.size()].id.toStdString());
        insert.bind(2, conical);
        insert.bind(3, chapter);
        insert.bind(4, verse);
        insert.bind(5, static_cast<int64_t>(1700000000 + i));
        added += insert.exec();
    }
    tx.commit();
}

// KEEP_ITEMS items of the reader's own layer over the default edition's verses, with ids and
// times as the program gives them, in one transaction.
void add_keep_items(BibleRepo& repo) {
    SQLite::Database& db = repo.connection();
    SQLite::Transaction tx(db);
    const int third = KEEP_ITEMS / 3;
    const std::string pick =
        " FROM verses WHERE edition_id = 'DOVI_Re' ORDER BY conical, chapter, verse LIMIT ";
    const std::string id = "lower(hex(randomblob(16)))";
    db.exec("INSERT INTO keep_notes (uid, conical, chapter, verse, body, changed_at) SELECT " + id +
            ", conical, chapter, verse, 'A note on ' || conical || ' ' || chapter || ':' ||"
            " verse || ', long enough to be a real one.', 1790000000000 + verse" +
            pick + std::to_string(KEEP_ITEMS - 2 * third));
    db.exec(
        "INSERT INTO keep_highlights (uid, conical, chapter, verse, colour, changed_at)"
        " SELECT " +
        id + ", conical, chapter, verse, 1 + verse % 5, 1790000000000" + pick +
        std::to_string(third));
    db.exec(
        "INSERT INTO bookmarks (edition_id, conical, chapter, verse, created_at)"
        " SELECT edition_id, conical, chapter, verse, 1790000000" +
        pick + std::to_string(third) + " OFFSET 20000");
    tx.commit();
}

// The files of both store benchmarks:
//   app/                  an installation with the shipped editions, data/ provisioned
//   replace_target.db     its working database (every shipped edition)
//   new_target.db         the same without the default edition
//   source.db             the default edition's shipped file
//   kjv.db                the catalogue's King James
//   reading.db            the working database with a third edition and 2,000 bookmarks
//   keep.db, keep.json    the working database with KEEP_ITEMS items of the reader's own
//                         layer, and their export file (floor_store writes and parses it)
void prepare(const QString& dir) {
    QDir().mkpath(dir);
    const bench::Installation app = bench::install(at(dir, "app"));
    bench::copy_synced(app.working_db, at(dir, "replace_target.db"));
    bench::copy_synced(app.locations.bundled_db(), at(dir, "source.db"));
    bench::copy_synced(QStringLiteral(VIRAVEDAD_CATALOGUE_KJV), at(dir, "kjv.db"));

    bench::copy_synced(app.working_db, at(dir, "new_target.db"));
    {
        BibleRepo repo(at(dir, "new_target.db"));
        repo.remove_edition(DEFAULT_EDITION);
        repo.connection().exec("VACUUM");
    }

    const QString third = at(dir, "third.db");
    write_third_edition(app.locations.bundled_db(), third);
    bench::copy_synced(app.working_db, at(dir, "reading.db"));
    {
        BibleRepo repo(at(dir, "reading.db"));
        repo.merge_from(third);
        add_bookmarks(repo);
    }
    bench::copy_synced(app.working_db, at(dir, "keep.db"));
    {
        BibleRepo repo(at(dir, "keep.db"));
        add_keep_items(repo);
        export_keep_file(repo, at(dir, "keep.json"));
    }
}

QString work_dir() {
    static QTemporaryDir own;
    static const QString dir = [] {
        if (const char* env = std::getenv("VIRAVEDAD_BENCH_WORK"); env != nullptr && *env) {
            return QString::fromLocal8Bit(env);
        }
        prepare(own.path());
        return own.path();
    }();
    return dir;
}

BibleRepo& reading_repo() {
    static BibleRepo repo(at(work_dir(), "reading.db"));
    return repo;
}

// The searches over reading_repo(), their folded copies kept from one figure to the next.
EditionSearch& reading_search() {
    static EditionSearch search(reading_repo());
    return search;
}

// The writing figures first, so that they run in a fresh process as their floors do.
// Each merge works on a fresh copy of its target, made and synced outside the measurement.
void merge_into(benchmark::State& state, const char* target_template,
                const char* source_name = "source.db", const QString& edition = DEFAULT_EDITION) {
    const QString dir = work_dir();
    const QString target = at(dir, "merge_target.db");
    const QString source = at(dir, source_name);
    for (auto _ : state) {
        bench::copy_synced(at(dir, target_template), target);
        BibleRepo repo(target);
        const auto start = std::chrono::steady_clock::now();
        const QString added = repo.merge_from(source);
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        if (!added.startsWith(edition)) {
            state.SkipWithError("the merge reported nothing");
            break;
        }
    }
    QFile::remove(target);
}

void BM_merge_new(benchmark::State& state) {
    merge_into(state, "new_target.db");
}
BENCHMARK(BM_merge_new)
    ->Name("merge_from/new")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_merge_replacing(benchmark::State& state) {
    merge_into(state, "replace_target.db");
}
BENCHMARK(BM_merge_replacing)
    ->Name("merge_from/replacing")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The catalogue's King James, with its notes, added spans and divine name.
void BM_merge_kjv(benchmark::State& state) {
    merge_into(state, "new_target.db", "kjv.db", QStringLiteral("KJV"));
}
BENCHMARK(BM_merge_kjv)
    ->Name("merge_from/kjv")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The shipped World English Bible as the repository carries it (counter "MiB").
void BM_size_web(benchmark::State& state) {
    for (auto _ : state) {
        state.counters["MiB"] =
            static_cast<double>(QFileInfo(at(work_dir(), "source.db")).size()) / 1048576.0;
    }
}
BENCHMARK(BM_size_web)->Name("size/shipped_web")->Iterations(1);

void BM_merge_bundled_unchanged(benchmark::State& state) {
    const Locations locations(at(work_dir(), "app"));
    const QString target = QDir(locations.data_root()).filePath(QStringLiteral("bible.db"));
    // As at start-up, the record goes to the writer thread, whose flush to disk runs beside
    // the window and is not part of the start-up's own time.
    JsonFileWriter writer;
    for (auto _ : state) {
        merge_bundled_databases(locations, target, nullptr, &writer);
        state.PauseTiming();
        writer.flush();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_merge_bundled_unchanged)
    ->Name("merge_bundled_databases/unchanged")
    ->Unit(benchmark::kMillisecond);

void BM_search_absent(benchmark::State& state) {
    EditionSearch& search = reading_search();
    for (auto _ : state) {
        const QList<SearchHit> hits = search.search(DEFAULT_EDITION, ABSENT_WORD);
        if (!hits.isEmpty()) {
            state.SkipWithError("the absent word was found");
            break;
        }
    }
}
BENCHMARK(BM_search_absent)->Name("search/absent")->Unit(benchmark::kMillisecond);

// The search with options over the kept folded copy, built before the measurement. The
// counters give the copy's size against the edition's text (UTF-8 bytes in the database).
void search_with(benchmark::State& state, const SearchOptions& options) {
    BibleRepo& repo = reading_repo();
    EditionSearch& search = reading_search();
    search.search(DEFAULT_EDITION, ABSENT_WORD, options, 0, 100);
    for (auto _ : state) {
        const QList<SearchHit> hits = search.search(DEFAULT_EDITION, ABSENT_WORD, options, 0, 100);
        if (!hits.isEmpty()) {
            state.SkipWithError("the absent word was found");
            break;
        }
    }
    VerseSearch own;
    QList<VerseSearch::BookInfo> books;
    for (const Book& book : repo.books(DEFAULT_EDITION)) {
        books.append({book.conical, book.testament});
    }
    own.search(repo.connection(), DEFAULT_EDITION, books, ABSENT_WORD, options, 0, 100);
    SQLite::Statement size(repo.connection(),
                           "SELECT SUM(LENGTH(CAST(verse_text AS BLOB))) FROM verses"
                           " WHERE edition_id = ?");
    size.bind(1, DEFAULT_EDITION.toStdString());
    size.executeStep();
    const double text_bytes = static_cast<double>(size.getColumn(0).getInt64());
    state.counters["copy_MB"] = static_cast<double>(own.memory_bytes()) / 1e6;
    state.counters["copy_per_text"] = static_cast<double>(own.memory_bytes()) / text_bytes;
}

SearchOptions search_options(bool fold, bool whole, bool all) {
    SearchOptions options;
    options.ignore_accents_and_case = fold;
    options.whole_words = whole;
    options.all_words = all;
    return options;
}

void BM_search_folded(benchmark::State& state) {
    search_with(state, search_options(true, false, false));
}
BENCHMARK(BM_search_folded)->Name("search/folded_absent")->Unit(benchmark::kMillisecond);

void BM_search_whole(benchmark::State& state) {
    search_with(state, search_options(false, true, false));
}
BENCHMARK(BM_search_whole)->Name("search/whole_words_absent")->Unit(benchmark::kMillisecond);

void BM_search_all(benchmark::State& state) {
    search_with(state, search_options(false, false, true));
}
BENCHMARK(BM_search_all)->Name("search/all_words_absent")->Unit(benchmark::kMillisecond);

// A store opened afresh and its first search: with options, copy included, or the plain
// search, which reads the same pages from the file. The opening itself is not measured.
void first_search(benchmark::State& state, bool with_options) {
    const QString path = at(work_dir(), "reading.db");
    const SearchOptions folded = search_options(true, false, false);
    for (auto _ : state) {
        state.PauseTiming();
        {
            BibleRepo repo(path);
            EditionSearch search(repo);
            repo.books(DEFAULT_EDITION);
            state.ResumeTiming();
            const QList<SearchHit> hits =
                with_options ? search.search(DEFAULT_EDITION, ABSENT_WORD, folded, 0, 100)
                             : search.search(DEFAULT_EDITION, ABSENT_WORD);
            state.PauseTiming();
            if (!hits.isEmpty()) {
                state.SkipWithError("the absent word was found");
            }
        }
        state.ResumeTiming();
    }
}

void BM_search_first_folded(benchmark::State& state) {
    first_search(state, true);
}
BENCHMARK(BM_search_first_folded)
    ->Name("search/first_folded_after_open")
    ->Unit(benchmark::kMillisecond);

void BM_search_first_plain(benchmark::State& state) {
    first_search(state, false);
}
BENCHMARK(BM_search_first_plain)
    ->Name("search/first_plain_after_open")
    ->Unit(benchmark::kMillisecond);

// Ten editions searched in turn, accents and case ignored, by a fresh search object: the
// MiB its folded copies hold afterwards (counter "MiB"). The editions are the default
// edition's text under ten other ids, added to a copy of reading.db outside the measurement.
void BM_search_memory_ten(benchmark::State& state) {
    const QString path = at(work_dir(), "ten_editions.db");
    if (!QFile::exists(path)) {
        bench::copy_synced(at(work_dir(), "reading.db"), path);
        BibleRepo repo(path);
        SQLite::Transaction transaction(repo.connection());
        for (int i = 0; i < 10; ++i) {
            SQLite::Statement edition(repo.connection(),
                                      "INSERT INTO editions (edition_id, display_name,"
                                      " language_subtag) VALUES (?, ?, 'en')");
            const std::string id = "COPY" + std::to_string(i);
            edition.bind(1, id);
            edition.bind(2, id);
            edition.exec();
            SQLite::Statement verses(repo.connection(),
                                     "INSERT INTO verses (edition_id, conical, chapter, verse,"
                                     " verse_text) SELECT ?, conical, chapter, verse, verse_text"
                                     " FROM verses WHERE edition_id = ?");
            verses.bind(1, id);
            verses.bind(2, DEFAULT_EDITION.toStdString());
            verses.exec();
        }
        transaction.commit();
    }
    BibleRepo repo(path);
    const SearchOptions folded = search_options(true, false, false);
    for (auto _ : state) {
        EditionSearch search(repo);
        for (int i = 0; i < 10; ++i) {
            search.search(QStringLiteral("COPY%1").arg(i), ABSENT_WORD, folded, 0, 100);
        }
        state.counters["MiB"] = static_cast<double>(search.folded().memory_bytes()) / 1048576.0;
    }
}
BENCHMARK(BM_search_memory_ten)->Name("search/memory_after_10_editions")->Iterations(1);

void BM_random_verse(benchmark::State& state) {
    BibleRepo& repo = reading_repo();
    for (auto _ : state) {
        benchmark::DoNotOptimize(repo.random_verse(DEFAULT_EDITION));
    }
}
BENCHMARK(BM_random_verse)->Name("random_verse")->Unit(benchmark::kMillisecond);

void BM_bookmarks_near(benchmark::State& state) {
    BibleRepo& repo = reading_repo();
    for (auto _ : state) {
        const QList<Bookmark> list = repo.bookmarks_near(DEFAULT_EDITION, 19, 119);
        if (list.size() != BOOKMARK_COUNT) {
            state.SkipWithError("unexpected number of bookmarks");
            break;
        }
    }
}
BENCHMARK(BM_bookmarks_near)->Name("bookmarks_near/2000")->Unit(benchmark::kMillisecond);

// The export file written, then read and merged back: every item is known, so the merge
// compares each one and changes nothing, as a sync folder's files mostly are.
void BM_keep_export_import(benchmark::State& state) {
    static BibleRepo repo(at(work_dir(), "keep.db"));
    const QString path = at(work_dir(), "keep_figure.json");
    for (auto _ : state) {
        export_keep_file(repo, path);
        const KeepItems items = read_keep_file(repo, path);
        const KeepImportReport report = merge_keep(repo, items);
        if (items.items.size() != static_cast<std::size_t>(KEEP_ITEMS) || report.skipped != 0 ||
            report.added + report.changed + report.removed != 0) {
            state.SkipWithError("the round trip lost or changed items");
            break;
        }
    }
}
BENCHMARK(BM_keep_export_import)->Name("keep/export_import_10000")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        if (argc == 3 && std::string(argv[1]) == "--prepare") {
            prepare(QString::fromLocal8Bit(argv[2]));
            return 0;
        }
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
            return 2;
        }
        work_dir();
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_store: %s\n", e.what());
        return 1;
    }
    return 0;
}
