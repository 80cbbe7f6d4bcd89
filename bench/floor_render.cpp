// Render floor: setHtml, layout and repaint of the same chapter document in a bare
// QTextBrowser, with a viewport of the same size, measured as bench_ui measures the reader
// (paintwait.h). One figure per painted pane of bench_ui's Right-key figures.
//
//   floor_render --html DIR [benchmark flags]
//       DIR is what `bench_ui --write-html DIR` wrote; the reading font is taken from
//       $VIRAVEDAD_BENCH_RESOURCES (else resources/ beside the executable), since the
//       document asks for it

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QTextBrowser>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "paintwait.h"

namespace {

struct Chapter {
    std::string name;
    QSize viewport;
    QString before;
    QString after;
};

QString read_text(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString());
    }
    return QString::fromUtf8(file.readAll());
}

std::vector<Chapter> read_manifest(const QString& dir) {
    std::vector<Chapter> chapters;
    const QStringList lines =
        read_text(QDir(dir).filePath(QStringLiteral("manifest.tsv"))).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() == 7 && f[0] == QLatin1String("pane")) {
            chapters.push_back(Chapter{(f[1] + QStringLiteral("/pane") + f[2]).toStdString(),
                                       QSize(f[3].toInt(), f[4].toInt()),
                                       read_text(QDir(dir).filePath(f[5])),
                                       read_text(QDir(dir).filePath(f[6]))});
        }
    }
    if (chapters.empty()) {
        throw std::runtime_error("no chapters in " + dir.toStdString());
    }
    return chapters;
}

QString resources_dir() {
    if (const char* dir = std::getenv("VIRAVEDAD_BENCH_RESOURCES"); dir != nullptr && *dir) {
        return QString::fromLocal8Bit(dir);
    }
    const auto exe = std::filesystem::read_symlink("/proc/self/exe");
    return QString::fromStdString((exe.parent_path() / "resources").string());
}

// One bare browser per chapter figure, made once and kept over the repetitions; they go
// before the application object does.
std::map<const Chapter*, std::unique_ptr<QTextBrowser>> browsers;

QTextBrowser& browser_for(const Chapter* chapter) {
    std::unique_ptr<QTextBrowser>& browser = browsers[chapter];
    if (!browser) {
        browser = std::make_unique<QTextBrowser>();
        browser->setHtml(chapter->after);
        browser->show();
        bench::settle(100);
        // The viewport the reader painted in; the frame and, with this document, the scroll
        // bar come on top.
        const QSize extra = browser->size() - browser->viewport()->size();
        browser->resize(chapter->viewport + extra);
        bench::settle(100);
        // One untimed change first (first paints fill glyph caches), as bench_ui does.
        bench::PaintWatch watch({browser->viewport()});
        browser->setHtml(chapter->before);
        bench::wait_painted(watch);
        watch.reset();
        browser->setHtml(chapter->after);
        bench::wait_painted(watch);
        bench::settle();
    }
    return *browser;
}

void BM_render(benchmark::State& state, const Chapter* chapter) {
    try {
        QTextBrowser& browser = browser_for(chapter);
        bench::PaintWatch watch({browser.viewport()});
        for (auto _ : state) {
            watch.reset();
            browser.setHtml(chapter->before);
            bench::wait_painted(watch);
            bench::settle();
            watch.reset();
            const auto start = std::chrono::steady_clock::now();
            browser.setHtml(chapter->after);
            bench::wait_painted(watch);
            const auto stop = std::chrono::steady_clock::now();
            state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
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
            throw std::runtime_error("usage: floor_render --html DIR [benchmark flags]");
        }
        QFontDatabase::addApplicationFont(QDir(resources_dir()).filePath("literata.ttf"));
        const std::vector<Chapter> chapters = read_manifest(html_dir);
        for (const Chapter& chapter : chapters) {
            benchmark::RegisterBenchmark(("render_floor/" + chapter.name).c_str(), BM_render,
                                         &chapter)
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
        int rest_count = static_cast<int>(rest.size());
        benchmark::Initialize(&rest_count, rest.data());
        if (benchmark::ReportUnrecognizedArguments(rest_count, rest.data())) {
            return 2;
        }
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        browsers.clear();
    } catch (const std::exception& e) {
        browsers.clear();
        std::fprintf(stderr, "floor_render: %s\n", e.what());
        return 1;
    }
    return 0;
}
