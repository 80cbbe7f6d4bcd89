// In-process figure of Save as PDF, on the shipped editions:
//
//   print_pdf/ps119
//       Psalm 119 of the default edition at the reading size saved as a PDF file, as the
//       window's Save as PDF writes it: the chapter read from the store, its document laid
//       out for the pages with the running head and page numbers, the file written whole
//       (in memory, then a synced temporary renamed over the target)
//
//   bench_print --write-html DIR   writes the document the pages are made of
//                                  (DIR/print_ps119.html) for the floor, then exits

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "benchfiles.h"
#include "files/locations.h"
#include "files/provision.h"
#include "look/uiutil.h"
#include "reading/state.h"
#include "store/repo.h"
#include "views/chapterprint.h"

namespace {

struct Reader {
    QTemporaryDir dir;
    std::unique_ptr<AppState> state;

    Reader() {
        const QString app = bench::make_app_dir(dir.filePath(QStringLiteral("app")), true);
        const Locations locations(app);
        auto repo = std::make_unique<BibleRepo>(provision_working_db(locations));
        state = std::make_unique<AppState>(std::move(repo), locations.settings_file());
        register_font(locations.font_file());
        state->set_edition(QStringLiteral("DOVI_Re"));
        state->set_book(19);
        state->set_chapter(119);
        if (state->pane(0).chapter != 119) {
            throw std::runtime_error("the default edition has no Psalm 119");
        }
    }
};

Reader* reader = nullptr;

void BM_print_pdf(benchmark::State& st) {
    const QString path = reader->dir.filePath(QStringLiteral("psalm119.pdf"));
    for (auto _ : st) {
        const auto start = std::chrono::steady_clock::now();
        write_pdf(print_job_of(*reader->state, reader->state->font_size()), path);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        st.SetIterationTime(took.count());
    }
}

void write_html(const QString& dir) {
    QDir().mkpath(dir);
    QFile file(QDir(dir).filePath(QStringLiteral("print_ps119.html")));
    const QByteArray html =
        print_html(print_job_of(*reader->state, reader->state->font_size())).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(html) != html.size()) {
        throw std::runtime_error("cannot write " + file.fileName().toStdString());
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int status = 0;
    try {
        Reader shared;
        reader = &shared;
        if (argc == 3 && std::string(argv[1]) == "--write-html") {
            write_html(QString::fromLocal8Bit(argv[2]));
        } else {
            benchmark::RegisterBenchmark("print_pdf/ps119", BM_print_pdf)
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
            benchmark::Initialize(&argc, argv);
            if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
                status = 2;
            } else {
                benchmark::RunSpecifiedBenchmarks();
                benchmark::Shutdown();
            }
        }
        reader = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_print: %s\n", e.what());
        status = 1;
    }
    return status;
}
