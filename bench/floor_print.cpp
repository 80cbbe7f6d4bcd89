// Print floor: the document bench_print's Save as PDF is made of, printed by
// QTextDocument::print to a QPdfWriter writing the file, on the same paper with the same
// margins: no running head, no page numbers of its own layout, no store, no whole-or-nothing
// writing.
//
//   print_floor/ps119
//       setHtml of Psalm 119's document, then print to a new QPdfWriter until the file is
//       closed
//
//   floor_print --html DIR [benchmark flags]
//       DIR is what `bench_print --write-html DIR` wrote; the reading font is taken from
//       $VIRAVEDAD_BENCH_RESOURCES (else resources/ beside the executable)

#include <benchmark/benchmark.h>

#include <QDir>
#include <QLocale>
#include <QMarginsF>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <chrono>

#include "benchfiles.h"

namespace {

QString html;
QTemporaryDir* out = nullptr;

void BM_print(benchmark::State& st) {
    const QString path = out->filePath(QStringLiteral("floor.pdf"));
    for (auto _ : st) {
        const auto start = std::chrono::steady_clock::now();
        {
            QTextDocument document;
            document.setHtml(html);
            QPdfWriter writer(path);
            writer.setPageSize(
                QPageSize(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem
                              ? QPageSize::Letter
                              : QPageSize::A4));
            writer.setPageMargins(QMarginsF(18, 14, 18, 14), QPageLayout::Millimeter);
            document.print(&writer);
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        st.SetIterationTime(took.count());
    }
}

}  // namespace

int main(int argc, char** argv) {
    return bench::run_app("floor_print", argc, argv, [&] {
        bench::FloorArgs args = bench::floor_args("floor_print", argc, argv);
        bench::add_reading_font();
        html = bench::read_text(QDir(args.html_dir).filePath(QStringLiteral("print_ps119.html")));
        QTemporaryDir dir;
        out = &dir;
        bench::timed_once("print_floor/ps119", BM_print);
        const int status =
            bench::run_benchmarks(static_cast<int>(args.rest.size()), args.rest.data());
        out = nullptr;
        return status;
    });
}
