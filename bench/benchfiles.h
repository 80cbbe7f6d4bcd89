#pragma once

// What the benchmark programs and their floors share: where the shipped files are, the
// files they hand each other, their command lines and how each figure is timed; for the
// programs built with our code, installations in temporary directories built from the shipped
// editions. The floors use none of our code: what needs it is left out where its headers are
// not on the include path, as what needs the widgets is.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#if __has_include(<QApplication>)
#include <QApplication>
#include <QFontDatabase>
#endif
#if __has_include("files/provision.h")
#include "files/locations.h"
#include "files/provision.h"
#endif

namespace bench {

// The shipped files: $VIRAVEDAD_BENCH_RESOURCES (bench/run passes the build's
// bin/resources), else resources/ beside the executable.
inline QString resources_dir() {
    if (const char* dir = std::getenv("VIRAVEDAD_BENCH_RESOURCES"); dir != nullptr && *dir) {
        return QString::fromLocal8Bit(dir);
    }
    const auto exe = std::filesystem::read_symlink("/proc/self/exe");
    return QString::fromStdString((exe.parent_path() / "resources").string());
}

inline QStringList shipped_databases() {
    const QDir dir(resources_dir());
    QStringList paths;
    for (const QString& name : dir.entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name)) {
        paths << dir.filePath(name);
    }
    if (!paths.contains(dir.filePath(QStringLiteral("DOVI_Re.db")))) {
        throw std::runtime_error("No DOVI_Re.db in " + dir.path().toStdString());
    }
    return paths;
}

// A copy that is on disk before the measurement starts, so that no measured fsync has to
// write the pages of the copy.
inline void copy_synced(const QString& source, const QString& target) {
    namespace fs = std::filesystem;
    fs::copy_file(source.toStdString(), target.toStdString(), fs::copy_options::overwrite_existing);
    const int fd = ::open(target.toLocal8Bit().constData(), O_RDWR);
    if (fd < 0 || ::fsync(fd) != 0) {
        throw std::runtime_error("Cannot sync " + target.toStdString());
    }
    ::close(fd);
}

// An installation under root: resources/ with copies of the shipped edition databases
// (and, when with_files, the font and icon), no data/ yet.
inline QString make_app_dir(const QString& root, bool with_files = false) {
    const QString resources = QDir(root).filePath(QStringLiteral("resources"));
    QDir().mkpath(resources);
    for (const QString& path : shipped_databases()) {
        copy_synced(path, QDir(resources).filePath(QFileInfo(path).fileName()));
    }
    if (with_files) {
        for (const char* name : {"literata.ttf", "viravedad-icon.png"}) {
            const QString source = QDir(resources_dir()).filePath(QString::fromLatin1(name));
            if (QFileInfo::exists(source)) {
                copy_synced(source, QDir(resources).filePath(QString::fromLatin1(name)));
            }
        }
    }
    return root;
}

#if __has_include("files/provision.h")
// An installation made by make_app_dir under root, its working database provisioned as the
// program's first start does.
struct Installation {
    Locations locations;
    QString working_db;
};

inline Installation install(const QString& root, bool with_files = false) {
    const Locations locations(make_app_dir(root, with_files));
    const QString working = provision_working_db(locations);
    return {locations, working};
}
#endif

// The reading font's file among the shipped files.
inline QString reading_font_file() {
    return QDir(resources_dir()).filePath(QStringLiteral("literata.ttf"));
}

// The documents a figure's program writes for its floor, as UTF-8 text.
inline QString read_text(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString());
    }
    return QString::fromUtf8(file.readAll());
}

inline void write_text(const QString& path, const QString& text) {
    QFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

// The command line "--write-html DIR" of a figure's program: the folder to write its floor's
// documents to; no value for any other command line, which holds benchmark flags.
inline std::optional<QString> write_html_dir(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--write-html") {
        return QString::fromLocal8Bit(argv[2]);
    }
    return std::nullopt;
}

// A floor's command line: "--html DIR" (the folder its figure's program wrote) taken out of
// it, the rest (the program's name first) left for the benchmark flags.
struct FloorArgs {
    QString html_dir;
    std::vector<char*> rest;
};

inline FloorArgs floor_args(const char* program, int argc, char** argv) {
    FloorArgs args{QString(), {argv[0]}};
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--html" && i + 1 < argc) {
            args.html_dir = QString::fromLocal8Bit(argv[++i]);
        } else {
            args.rest.push_back(argv[i]);
        }
    }
    if (args.html_dir.isEmpty()) {
        throw std::runtime_error(std::string("usage: ") + program +
                                 " --html DIR [benchmark flags]");
    }
    return args;
}

// A figure timed by the benchmark itself (SetIterationTime), once per program run, in
// milliseconds: bench/run repeats the runs and takes the medians.
template <class Function, class... Args>
benchmark::internal::Benchmark* timed_once(const std::string& name, Function&& function,
                                           Args&&... args) {
    return benchmark::RegisterBenchmark(name.c_str(), std::forward<Function>(function),
                                        std::forward<Args>(args)...)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

// Runs the registered benchmarks under the benchmark flags in argv; 2, having run none, when
// argv holds anything else.
inline int run_benchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#if __has_include(<QApplication>)
// The reading font, which the documents ask for, added to the application's fonts.
inline void add_reading_font() {
    QFontDatabase::addApplicationFont(reading_font_file());
}

// Runs body under the application object and returns its status; an exception it lets out
// is told on stderr after the program's name, with status 1.
template <class Body>
int run_app(const char* program, int& argc, char** argv, Body&& body) {
    QApplication app(argc, argv);
    try {
        return body();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        return 1;
    }
}
#endif

}  // namespace bench
