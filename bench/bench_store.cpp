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
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "benchfiles.h"
#include "bundlesync.h"
#include "locations.h"
#include "repo.h"

namespace {

const QString DEFAULT_EDITION = QStringLiteral("DOVI_Re");
// Not a word of any shipped edition: the search reads every verse of the edition.
const QString ABSENT_WORD = QStringLiteral("zyzzyva");
constexpr int BOOKMARK_COUNT = 2000;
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

// The files of both store benchmarks:
//   app/                  an installation with the shipped editions, data/ provisioned
//   replace_target.db     its working database (every shipped edition)
//   new_target.db         the same without the default edition
//   source.db             the default edition's shipped file
//   reading.db            the working database with a third edition and 2,000 bookmarks
void prepare(const QString& dir) {
    QDir().mkpath(dir);
    const QString app = bench::make_app_dir(at(dir, "app"));
    const Locations locations(app);
    const QString working = locations.working_db();
    bench::copy_synced(working, at(dir, "replace_target.db"));
    bench::copy_synced(locations.bundled_db(), at(dir, "source.db"));

    bench::copy_synced(working, at(dir, "new_target.db"));
    {
        BibleRepo repo(at(dir, "new_target.db"));
        repo.remove_edition(DEFAULT_EDITION);
        repo.connection().exec("VACUUM");
    }

    const QString third = at(dir, "third.db");
    write_third_edition(locations.bundled_db(), third);
    bench::copy_synced(working, at(dir, "reading.db"));
    {
        BibleRepo repo(at(dir, "reading.db"));
        repo.merge_from(third);
        add_bookmarks(repo);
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

// The writing figures first, so that they run in a fresh process as their floors do.
// Each merge works on a fresh copy of its target, made and synced outside the measurement.
void merge_into(benchmark::State& state, const char* target_template) {
    const QString dir = work_dir();
    const QString target = at(dir, "merge_target.db");
    const QString source = at(dir, "source.db");
    for (auto _ : state) {
        bench::copy_synced(at(dir, target_template), target);
        BibleRepo repo(target);
        const auto start = std::chrono::steady_clock::now();
        const QString added = repo.merge_from(source);
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        if (!added.startsWith(DEFAULT_EDITION)) {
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

void BM_merge_bundled_unchanged(benchmark::State& state) {
    const Locations locations(at(work_dir(), "app"));
    const QString target = QDir(locations.data_root()).filePath(QStringLiteral("bible.db"));
    for (auto _ : state) {
        merge_bundled_databases(locations, target);
    }
}
BENCHMARK(BM_merge_bundled_unchanged)
    ->Name("merge_bundled_databases/unchanged")
    ->Unit(benchmark::kMillisecond);

void BM_search_absent(benchmark::State& state) {
    BibleRepo& repo = reading_repo();
    for (auto _ : state) {
        const QList<SearchHit> hits = repo.search(DEFAULT_EDITION, ABSENT_WORD);
        if (!hits.isEmpty()) {
            state.SkipWithError("the absent word was found");
            break;
        }
    }
}
BENCHMARK(BM_search_absent)->Name("search/absent")->Unit(benchmark::kMillisecond);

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
