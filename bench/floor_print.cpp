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

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLocale>
#include <QMarginsF>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

QString resources_dir() {
    if (const char* dir = std::getenv("VIRAVEDAD_BENCH_RESOURCES"); dir != nullptr && *dir) {
        return QString::fromLocal8Bit(dir);
    }
    const auto exe = std::filesystem::read_symlink("/proc/self/exe");
    return QString::fromStdString((exe.parent_path() / "resources").string());
}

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
    QApplication app(argc, argv);
    try {
        QString html_dir;
        std::vector<char*> rest{argv[0]};
        for (int i = 1; i < argc; ++i) {
            if (std::string(argv[i]) == "--html" && i + 1 < argc) {
                html_dir = QString::fromLocal8Bit(argv[++i]);
            } else {
                rest.push_back(argv[i]);
            }
        }
        if (html_dir.isEmpty()) {
            throw std::runtime_error("usage: floor_print --html DIR [benchmark flags]");
        }
        QFontDatabase::addApplicationFont(QDir(resources_dir()).filePath("literata.ttf"));
        QFile file(QDir(html_dir).filePath(QStringLiteral("print_ps119.html")));
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error("cannot read " + file.fileName().toStdString());
        }
        html = QString::fromUtf8(file.readAll());
        QTemporaryDir dir;
        out = &dir;
        benchmark::RegisterBenchmark("print_floor/ps119", BM_print)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        int rest_count = static_cast<int>(rest.size());
        benchmark::Initialize(&rest_count, rest.data());
        if (benchmark::ReportUnrecognizedArguments(rest_count, rest.data())) {
            return 2;
        }
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        out = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "floor_print: %s\n", e.what());
        return 1;
    }
    return 0;
}
