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

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

#include "benchfiles.h"
#include "look/uiutil.h"
#include "reading/state.h"
#include "store/repo.h"
#include "views/chapterprint.h"

namespace {

struct Reader {
    QTemporaryDir dir;
    std::unique_ptr<AppState> state;

    Reader() {
        const bench::Installation app = bench::install(dir.filePath(QStringLiteral("app")), true);
        state = std::make_unique<AppState>(std::make_unique<BibleRepo>(app.working_db),
                                           app.locations.settings_file());
        register_font(app.locations.font_file());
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
    bench::write_text(QDir(dir).filePath(QStringLiteral("print_ps119.html")),
                      print_html(print_job_of(*reader->state, reader->state->font_size())));
}

}  // namespace

int main(int argc, char** argv) {
    return bench::run_app("bench_print", argc, argv, [&] {
        Reader shared;
        reader = &shared;
        int status = 0;
        if (const std::optional<QString> dir = bench::write_html_dir(argc, argv)) {
            write_html(*dir);
        } else {
            bench::timed_once("print_pdf/ps119", BM_print_pdf);
            status = bench::run_benchmarks(argc, argv);
        }
        reader = nullptr;
        return status;
    });
}
