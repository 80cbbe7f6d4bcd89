// Floors of the store figures: the least the jobs need, with no program logic around it.
//
//   copy_floor/new, copy_floor/replacing
//       the edition copy's own SQL statements (attach, the four table copies in one
//       transaction, detach) on the same files as merge_from/new and merge_from/replacing
//   hash_floor/shipped
//       reading and SHA-256 hashing the shipped files that merge_bundled_databases reads
//
// Needs $VIRAVEDAD_BENCH_WORK, a directory written by `bench_store --prepare DIR`.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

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

void copy_floor(benchmark::State& state, const char* target_template) {
    const std::string dir = work_dir();
    const std::string target = dir + "/floor_target.db";
    const std::string source = dir + "/source.db";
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
             "COMMIT;"
             "DETACH DATABASE src;");
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        sqlite3_close(db);
    }
    std::filesystem::remove(target);
}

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
