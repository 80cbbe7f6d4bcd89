// Floors of the store figures: the least the jobs need, with no program logic around it.
//
//   copy_floor/new, copy_floor/replacing, copy_floor/kjv
//       the edition copy's own SQL statements (attach, the table copies in one
//       transaction, detach) on the same files as merge_from/new, merge_from/replacing and
//       merge_from/kjv
//   size_floor/web_text_only
//       the shipped World English Bible without its apparatus tables, compacted: the
//       file as it was before it carried them (counter "MiB")
//   hash_floor/shipped
//       reading and SHA-256 hashing the shipped files that merge_bundled_databases reads
//
// and of the reading figures, on reading.db as bench_store reads it, with the same page cache:
//
//   search_floor/absent           one prepared LIKE statement for the absent word
//   search_floor/first_after_open the same LIKE statement, prepared on a fresh connection
//   random_floor                  ORDER BY RANDOM() LIMIT 1 over the edition's verses
//   bookmarks_floor/2000          the bookmark rows, their verses and names, as one query
//   scan_floor/absent             memmem of the absent word over an in-memory copy of the
//                                 edition's text, ASCII-lowercased, one verse a line: the
//                                 least the searches with options do
//   scan_floor/first_after_open   reading that copy from a fresh connection, then the scan
//   memory_floor/one_edition      the MiB that copy holds (counter "MiB"): one edition's
//                                 text held in memory once
//
//   keep_floor/json_10000         the export file of the reader's layer (keep.json) written
//                                 whole (temporary, fsync, rename, fsync of the folder, as
//                                 the program's files are) and parsed again, by the JSON
//                                 library alone
//
// Needs $VIRAVEDAD_BENCH_WORK, a directory written by `bench_store --prepare DIR`.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// As in bench_store.cpp.
const char* const DEFAULT_EDITION = "DOVI_Re";
const char* const ABSENT_WORD = "zyzzyva";
constexpr int BOOKMARK_COUNT = 2000;

std::string work_dir() {
    const char* env = std::getenv("VIRAVEDAD_BENCH_WORK");
    if (env == nullptr || *env == '\0') {
        throw std::runtime_error(
            "set VIRAVEDAD_BENCH_WORK to a directory that "
            "`bench_store --prepare DIR` wrote");
    }
    return env;
}

void copy_synced(const std::string& source, const std::string& target) {
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
    const int fd = ::open(target.c_str(), O_RDWR);
    if (fd < 0 || ::fsync(fd) != 0) {
        throw std::runtime_error("cannot sync " + target);
    }
    ::close(fd);
}

void exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
}

void copy_floor(benchmark::State& state, const char* target_template,
                const char* source_name = "source.db") {
    const std::string dir = work_dir();
    const std::string target = dir + "/floor_target.db";
    const std::string source = dir + "/" + source_name;
    for (auto _ : state) {
        copy_synced(dir + "/" + target_template, target);
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(target.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            throw std::runtime_error("cannot open " + target);
        }
        const auto start = std::chrono::steady_clock::now();
        sqlite3_stmt* attach = nullptr;
        sqlite3_prepare_v2(db, "ATTACH DATABASE ? AS src", -1, &attach, nullptr);
        sqlite3_bind_text(attach, 1, source.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(attach) != SQLITE_DONE) {
            throw std::runtime_error(sqlite3_errmsg(db));
        }
        sqlite3_finalize(attach);
        exec(db,
             "BEGIN;"
             "INSERT OR IGNORE INTO main.books SELECT * FROM src.books;"
             "INSERT OR REPLACE INTO main.editions SELECT * FROM src.editions;"
             "INSERT OR REPLACE INTO main.book_names SELECT * FROM src.book_names;"
             "INSERT OR REPLACE INTO main.verses SELECT * FROM src.verses;"
             "INSERT OR REPLACE INTO main.headings SELECT * FROM src.headings;"
             "INSERT OR REPLACE INTO main.footnotes SELECT * FROM src.footnotes;"
             "INSERT OR REPLACE INTO main.crossrefs SELECT * FROM src.crossrefs;"
             "INSERT OR REPLACE INTO main.spans SELECT * FROM src.spans;"
             "COMMIT;"
             "DETACH DATABASE src;");
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        sqlite3_close(db);
    }
    std::filesystem::remove(target);
}

void BM_keep_json(benchmark::State& state) {
    const std::string dir = work_dir();
    std::string text;
    {
        std::FILE* in = std::fopen((dir + "/keep.json").c_str(), "rb");
        if (in == nullptr) {
            throw std::runtime_error("no keep.json");
        }
        char chunk[65536];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;) {
            text.append(chunk, got);
        }
        std::fclose(in);
    }
    const nlohmann::ordered_json value = nlohmann::ordered_json::parse(text);
    const std::string target = dir + "/keep_floor.json";
    const std::string temporary = target + ".tmp";
    for (auto _ : state) {
        const std::string written = value.dump(2, ' ', true);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 ||
            ::write(fd, written.data(), written.size()) != static_cast<ssize_t>(written.size()) ||
            ::fsync(fd) != 0 || ::close(fd) != 0 ||
            ::rename(temporary.c_str(), target.c_str()) != 0) {
            throw std::runtime_error("cannot write " + target);
        }
        const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
        if (folder < 0 || ::fsync(folder) != 0 || ::close(folder) != 0) {
            throw std::runtime_error("cannot sync " + dir);
        }
        std::string back;
        std::FILE* in = std::fopen(target.c_str(), "rb");
        char chunk[65536];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;) {
            back.append(chunk, got);
        }
        std::fclose(in);
        benchmark::DoNotOptimize(nlohmann::ordered_json::parse(back));
    }
}
BENCHMARK(BM_keep_json)->Name("keep_floor/json_10000")->Unit(benchmark::kMillisecond);

void BM_copy_new(benchmark::State& state) {
    copy_floor(state, "new_target.db");
}
BENCHMARK(BM_copy_new)
    ->Name("copy_floor/new")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_copy_replacing(benchmark::State& state) {
    copy_floor(state, "replace_target.db");
}
BENCHMARK(BM_copy_replacing)
    ->Name("copy_floor/replacing")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_copy_kjv(benchmark::State& state) {
    copy_floor(state, "new_target.db", "kjv.db");
}
BENCHMARK(BM_copy_kjv)
    ->Name("copy_floor/kjv")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_size_floor(benchmark::State& state) {
    const std::string dir = work_dir();
    const std::string copy = dir + "/text_only.db";
    for (auto _ : state) {
        copy_synced(dir + "/source.db", copy);
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            throw std::runtime_error("cannot open " + copy);
        }
        exec(db,
             "DROP TABLE IF EXISTS headings; DROP TABLE IF EXISTS footnotes;"
             "DROP TABLE IF EXISTS crossrefs; DROP TABLE IF EXISTS spans; VACUUM;");
        sqlite3_close(db);
        state.counters["MiB"] = static_cast<double>(std::filesystem::file_size(copy)) / 1048576.0;
    }
    std::filesystem::remove(copy);
}
BENCHMARK(BM_size_floor)->Name("size_floor/web_text_only")->Iterations(1);

std::vector<std::string> shipped_files() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(work_dir() + "/app/resources")) {
        if (entry.path().extension() == ".db") {
            files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

void BM_hash(benchmark::State& state) {
    const std::vector<std::string> files = shipped_files();
    std::vector<unsigned char> chunk(1048576);
    for (auto _ : state) {
        for (const std::string& file : files) {
            const int fd = ::open(file.c_str(), O_RDONLY);
            EVP_MD_CTX* context = EVP_MD_CTX_new();
            EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
            ssize_t count = 0;
            while ((count = ::read(fd, chunk.data(), chunk.size())) > 0) {
                EVP_DigestUpdate(context, chunk.data(), static_cast<size_t>(count));
            }
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int length = 0;
            EVP_DigestFinal_ex(context, digest, &length);
            EVP_MD_CTX_free(context);
            ::close(fd);
            benchmark::DoNotOptimize(digest);
        }
    }
}
BENCHMARK(BM_hash)->Name("hash_floor/shipped")->Unit(benchmark::kMillisecond);

// The reading floors' connection, with the page cache the store gives its reading connection
// (room for a whole edition), so that the scans compare alike.
sqlite3* open_reading() {
    const std::string path = work_dir() + "/reading.db";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        throw std::runtime_error("cannot open " + path);
    }
    exec(db, "PRAGMA cache_size = -16384");
    return db;
}

sqlite3* reading_db() {
    static sqlite3* db = open_reading();
    return db;
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : _db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return _stmt; }
    void text(int index, const char* value) {
        sqlite3_bind_text(_stmt, index, value, -1, SQLITE_TRANSIENT);
    }
    // Steps through every row, reading each column as the store reads it; the row count.
    int drain() {
        int rows = 0;
        int status = SQLITE_ROW;
        while ((status = sqlite3_step(_stmt)) == SQLITE_ROW) {
            for (int i = 0, n = sqlite3_column_count(_stmt); i < n; ++i) {
                if (sqlite3_column_type(_stmt, i) == SQLITE_TEXT) {
                    benchmark::DoNotOptimize(sqlite3_column_text(_stmt, i));
                    benchmark::DoNotOptimize(sqlite3_column_bytes(_stmt, i));
                } else {
                    benchmark::DoNotOptimize(sqlite3_column_int64(_stmt, i));
                }
            }
            ++rows;
        }
        if (status != SQLITE_DONE) {
            throw std::runtime_error(sqlite3_errmsg(_db));
        }
        sqlite3_reset(_stmt);
        return rows;
    }

private:
    sqlite3* _db;
    sqlite3_stmt* _stmt = nullptr;
};

const char* const LIKE_SQL =
    "SELECT conical, chapter, verse, verse_text FROM verses"
    " WHERE edition_id = ?1 AND verse_text LIKE ?2 ESCAPE '\\'"
    " ORDER BY conical, chapter, verse LIMIT 100";

void BM_search_floor(benchmark::State& state) {
    Statement like(reading_db(), LIKE_SQL);
    like.text(1, DEFAULT_EDITION);
    like.text(2, (std::string("%") + ABSENT_WORD + "%").c_str());
    for (auto _ : state) {
        if (like.drain() != 0) {
            state.SkipWithError("the absent word was found");
            break;
        }
    }
}
BENCHMARK(BM_search_floor)->Name("search_floor/absent")->Unit(benchmark::kMillisecond);

void BM_random_floor(benchmark::State& state) {
    Statement pick(reading_db(),
                   "SELECT conical, chapter, verse, verse_text FROM verses"
                   " WHERE edition_id = ?1 ORDER BY RANDOM() LIMIT 1");
    pick.text(1, DEFAULT_EDITION);
    for (auto _ : state) {
        if (pick.drain() != 1) {
            state.SkipWithError("no verse drawn");
            break;
        }
    }
}
BENCHMARK(BM_random_floor)->Name("random_floor")->Unit(benchmark::kMillisecond);

void BM_bookmarks_floor(benchmark::State& state) {
    Statement rows(reading_db(),
                   "SELECT bm.id, bm.edition_id, e.display_name, bm.conical,"
                   " COALESCE(bn.name, b.long_name), bm.chapter, bm.verse, v.verse_text,"
                   " bm.created_at "
                   "FROM bookmarks AS bm "
                   "JOIN editions AS e ON e.edition_id = bm.edition_id "
                   "JOIN books AS b ON b.conical = bm.conical "
                   "LEFT JOIN book_names AS bn"
                   " ON bn.edition_id = bm.edition_id AND bn.conical = bm.conical "
                   "LEFT JOIN verses AS v ON v.edition_id = bm.edition_id"
                   " AND v.conical = bm.conical AND v.chapter = bm.chapter AND v.verse = bm.verse");
    for (auto _ : state) {
        if (rows.drain() != BOOKMARK_COUNT) {
            state.SkipWithError("unexpected number of bookmarks");
            break;
        }
    }
}
BENCHMARK(BM_bookmarks_floor)->Name("bookmarks_floor/2000")->Unit(benchmark::kMillisecond);

// The edition's text in key order, ASCII-lowercased, each verse followed by '\n'.
std::string read_text(sqlite3* db) {
    Statement rows(db,
                   "SELECT verse_text FROM verses WHERE edition_id = ?1"
                   " ORDER BY conical, chapter, verse");
    rows.text(1, DEFAULT_EDITION);
    std::string text;
    while (sqlite3_step(rows.get()) == SQLITE_ROW) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 0));
        const int count = sqlite3_column_bytes(rows.get(), 0);
        for (int i = 0; i < count; ++i) {
            const char c = bytes[i];
            text.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        }
        text.push_back('\n');
    }
    return text;
}

bool contains(const std::string& text) {
    // memmem is pure: without this the compiler hoists the whole scan out of the loop.
    const char* data = text.data();
    benchmark::DoNotOptimize(data);
    return ::memmem(data, text.size(), ABSENT_WORD, std::strlen(ABSENT_WORD)) != nullptr;
}

void BM_scan_floor(benchmark::State& state) {
    const std::string text = read_text(reading_db());
    for (auto _ : state) {
        if (contains(text)) {
            state.SkipWithError("the absent word was found");
            break;
        }
    }
}
BENCHMARK(BM_scan_floor)->Name("scan_floor/absent")->Unit(benchmark::kMillisecond);

void BM_memory_floor(benchmark::State& state) {
    for (auto _ : state) {
        const std::string text = read_text(reading_db());
        state.counters["MiB"] = static_cast<double>(text.size()) / 1048576.0;
    }
}
BENCHMARK(BM_memory_floor)->Name("memory_floor/one_edition")->Iterations(1);

// A fresh connection each time, opened and its cache set outside the measurement, as
// bench_store's first searches open the store.
void first_after_open(benchmark::State& state, bool scan) {
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* db = open_reading();
        state.ResumeTiming();
        bool found = false;
        if (scan) {
            found = contains(read_text(db));
        } else {
            Statement like(db, LIKE_SQL);
            like.text(1, DEFAULT_EDITION);
            like.text(2, (std::string("%") + ABSENT_WORD + "%").c_str());
            found = like.drain() != 0;
        }
        state.PauseTiming();
        sqlite3_close(db);
        if (found) {
            state.SkipWithError("the absent word was found");
        }
        state.ResumeTiming();
    }
}

void BM_search_floor_first(benchmark::State& state) {
    first_after_open(state, false);
}
BENCHMARK(BM_search_floor_first)
    ->Name("search_floor/first_after_open")
    ->Unit(benchmark::kMillisecond);

void BM_scan_floor_first(benchmark::State& state) {
    first_after_open(state, true);
}
BENCHMARK(BM_scan_floor_first)->Name("scan_floor/first_after_open")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    try {
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
            return 2;
        }
        work_dir();
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "floor_store: %s\n", e.what());
        return 1;
    }
    return 0;
}
