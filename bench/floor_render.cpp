// Render floor: setHtml, layout and repaint of the same chapter document in a bare
// QTextBrowser, with a viewport of the same size, measured as bench_ui measures the reader
// (paintwait.h). One figure per painted pane of bench_ui's Right-key figures, and
//
//   render_floor/zoom
//       the floor of bench_ui's zoom figure: the same chapter's document at the size one
//       step larger, then back at the size it started at, each until painted; the mean
//   search_floor/100_hits
//       the floor of bench_ui's search dialog figure: the bare LIKE statement for the same
//       word through the SQLite C API, then 100 two-line items in a bare QListWidget of the
//       dialog's list size, until it has painted
//   compare_floor/10_editions
//       the floor of bench_ui's every-edition figure: ten single-verse statements (John
//       3:16, one per edition of the ten-edition database bench_ui wrote) through the SQLite
//       C API, then ten two-line items in a bare QListWidget of the view's list size, until
//       it has painted
//
//   speech_floor/engine_start
//       the floor of bench_ui's read-aloud figure: the speech-dispatcher engine made in a
//       bare program and its first say() returned, the engine's own start (needs the speech
//       service bench/run starts, named by $SPEECHD_ADDRESS)
//
//   floor_render --html DIR [benchmark flags]
//       DIR is what `bench_ui --write-html DIR` wrote; the reading font is taken from
//       $VIRAVEDAD_BENCH_RESOURCES (else resources/ beside the executable), since the
//       document asks for it; the search floor reads replace_target.db (the working
//       database) in $VIRAVEDAD_BENCH_WORK, which `bench_store --prepare` wrote

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QListWidget>
#include <QTextBrowser>
#include <QTextToSpeech>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "benchfiles.h"
#include "paintwait.h"

namespace {

struct Chapter {
    std::string name;
    QSize viewport;
    QString before;
    QString after;
};

// The search dialog's list viewport, from the manifest; empty when it names none.
QSize read_list_size(const QString& dir) {
    const QStringList lines = bench::read_text(QDir(dir).filePath(QStringLiteral("manifest.tsv")))
                                  .split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() == 3 && f[0] == QLatin1String("search_list")) {
            return QSize(f[1].toInt(), f[2].toInt());
        }
    }
    return {};
}

// The every-edition view's list viewport and database, from the manifest; none when it
// names none.
std::optional<std::pair<QSize, QString>> read_compare(const QString& dir) {
    const QStringList lines = bench::read_text(QDir(dir).filePath(QStringLiteral("manifest.tsv")))
                                  .split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() == 4 && f[0] == QLatin1String("compare_list")) {
            return std::make_pair(QSize(f[1].toInt(), f[2].toInt()), QDir(dir).filePath(f[3]));
        }
    }
    return std::nullopt;
}

// The zoom figure's chapter (before: the size it starts at, after: one step larger); none
// when the manifest names none.
std::optional<Chapter> read_zoom(const QString& dir) {
    const QStringList lines = bench::read_text(QDir(dir).filePath(QStringLiteral("manifest.tsv")))
                                  .split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() == 5 && f[0] == QLatin1String("zoom")) {
            return Chapter{"zoom", QSize(f[1].toInt(), f[2].toInt()),
                           bench::read_text(QDir(dir).filePath(f[3])),
                           bench::read_text(QDir(dir).filePath(f[4]))};
        }
    }
    return std::nullopt;
}

std::vector<Chapter> read_manifest(const QString& dir) {
    std::vector<Chapter> chapters;
    const QStringList lines = bench::read_text(QDir(dir).filePath(QStringLiteral("manifest.tsv")))
                                  .split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() == 7 && f[0] == QLatin1String("pane")) {
            chapters.push_back(Chapter{(f[1] + QStringLiteral("/pane") + f[2]).toStdString(),
                                       QSize(f[3].toInt(), f[4].toInt()),
                                       bench::read_text(QDir(dir).filePath(f[5])),
                                       bench::read_text(QDir(dir).filePath(f[6]))});
        }
    }
    if (chapters.empty()) {
        throw std::runtime_error("no chapters in " + dir.toStdString());
    }
    return chapters;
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

// The size changed in the document alone: the bare browser gets the whole new document, as
// the reader's pane does.
void BM_zoom(benchmark::State& state, const Chapter* chapter) {
    try {
        QTextBrowser& browser = browser_for(chapter);
        bench::PaintWatch watch({browser.viewport()});
        auto paint = [&](const QString& html) {
            watch.reset();
            const auto start = std::chrono::steady_clock::now();
            browser.setHtml(html);
            bench::wait_painted(watch);
            const auto stop = std::chrono::steady_clock::now();
            bench::settle();
            return std::chrono::duration<double>(stop - start).count();
        };
        paint(chapter->before);
        for (auto _ : state) {
            const double larger = paint(chapter->after);
            const double smaller = paint(chapter->before);
            state.SetIterationTime((larger + smaller) / 2);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// As bench_ui's search dialog figure: the edition and the common word.
constexpr const char* SEARCH_EDITION = "DOVI_Re";
constexpr const char* SEARCH_PATTERN = "%the%";

// The bare scan: one prepared LIKE statement, its rows as the items' two lines.
QStringList scan(sqlite3* db, sqlite3_stmt* like) {
    QStringList lines;
    int status = SQLITE_ROW;
    while ((status = sqlite3_step(like)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(like, 3));
        lines << QStringLiteral("%1 %2:%3\n%4")
                     .arg(QString::number(sqlite3_column_int(like, 0)),
                          QString::number(sqlite3_column_int(like, 1)),
                          QString::number(sqlite3_column_int(like, 2)),
                          QString::fromUtf8(text, sqlite3_column_bytes(like, 3)));
    }
    sqlite3_reset(like);
    if (status != SQLITE_DONE) {
        throw std::runtime_error(sqlite3_errmsg(db));
    }
    return lines;
}

void fill(QListWidget& list, const QStringList& lines) {
    list.clear();
    for (const QString& line : lines) {
        list.addItem(line);
    }
}

void BM_search_list(benchmark::State& state, QSize viewport) {
    sqlite3* db = nullptr;
    sqlite3_stmt* like = nullptr;
    try {
        const char* work = std::getenv("VIRAVEDAD_BENCH_WORK");
        if (work == nullptr || *work == '\0') {
            throw std::runtime_error("VIRAVEDAD_BENCH_WORK is not set");
        }
        const std::string path = std::string(work) + "/replace_target.db";
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
            sqlite3_exec(db, "PRAGMA cache_size = -16384", nullptr, nullptr, nullptr) !=
                SQLITE_OK ||
            sqlite3_prepare_v2(db,
                               "SELECT conical, chapter, verse, verse_text FROM verses"
                               " WHERE edition_id = ?1 AND verse_text LIKE ?2 ESCAPE '\\'"
                               " ORDER BY conical, chapter, verse LIMIT 100",
                               -1, &like, nullptr) != SQLITE_OK) {
            throw std::runtime_error("cannot read " + path);
        }
        sqlite3_bind_text(like, 1, SEARCH_EDITION, -1, SQLITE_STATIC);
        sqlite3_bind_text(like, 2, SEARCH_PATTERN, -1, SQLITE_STATIC);
        QListWidget list;
        list.show();
        bench::settle(100);
        list.resize(viewport + (list.size() - list.viewport()->size()));
        // One untimed fill first (first paints fill glyph caches), as bench_ui does.
        bench::PaintWatch watch({list.viewport()});
        fill(list, scan(db, like));
        bench::wait_painted(watch);
        bench::settle();
        for (auto _ : state) {
            // The list holds the hits of an earlier scan, as the dialog's does.
            watch.reset();
            fill(list, scan(db, like));
            bench::wait_painted(watch);
            bench::settle();
            watch.reset();
            const auto start = std::chrono::steady_clock::now();
            fill(list, scan(db, like));
            bench::wait_painted(watch);
            const auto stop = std::chrono::steady_clock::now();
            state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
            if (list.count() != 100) {
                state.SkipWithError("no 100 hits for the common word");
                break;
            }
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    sqlite3_finalize(like);
    sqlite3_close(db);
}

// One statement per edition, as a reader of one verse at a time would run them.
QStringList one_verse_each(sqlite3_stmt* verse, const QStringList& editions) {
    QStringList items;
    for (const QString& edition : editions) {
        const QByteArray id = edition.toUtf8();
        sqlite3_bind_text(verse, 1, id.constData(), static_cast<int>(id.size()), SQLITE_STATIC);
        QString text;
        if (sqlite3_step(verse) == SQLITE_ROW) {
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(verse, 0));
            text = QString::fromUtf8(bytes, sqlite3_column_bytes(verse, 0));
        }
        sqlite3_reset(verse);
        items << edition + QStringLiteral("  John 3:16\n") + text;
    }
    return items;
}

void BM_compare_list(benchmark::State& state, std::pair<QSize, QString> setup) {
    sqlite3* db = nullptr;
    sqlite3_stmt* verse = nullptr;
    try {
        const std::string path = setup.second.toStdString();
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db,
                               "SELECT verse_text FROM verses WHERE edition_id = ?1"
                               " AND conical = 43 AND chapter = 3 AND verse = 16",
                               -1, &verse, nullptr) != SQLITE_OK) {
            throw std::runtime_error("cannot read " + path);
        }
        QStringList editions;
        {
            sqlite3_stmt* ids = nullptr;
            sqlite3_prepare_v2(db, "SELECT edition_id FROM editions ORDER BY edition_id", -1, &ids,
                               nullptr);
            while (sqlite3_step(ids) == SQLITE_ROW) {
                editions << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(ids, 0)));
            }
            sqlite3_finalize(ids);
        }
        if (editions.size() != 10) {
            throw std::runtime_error("the compare database does not hold ten editions");
        }
        QListWidget list;
        list.setWordWrap(true);
        list.show();
        bench::settle(100);
        list.resize(setup.first + (list.size() - list.viewport()->size()));
        bench::PaintWatch watch({list.viewport()});
        fill(list, one_verse_each(verse, editions));
        bench::wait_painted(watch);
        bench::settle();
        for (auto _ : state) {
            watch.reset();
            const auto start = std::chrono::steady_clock::now();
            fill(list, one_verse_each(verse, editions));
            bench::wait_painted(watch);
            const auto stop = std::chrono::steady_clock::now();
            state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
            bench::settle();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    sqlite3_finalize(verse);
    sqlite3_close(db);
}

void BM_speech_start(benchmark::State& state) {
    if (qEnvironmentVariableIsEmpty("SPEECHD_ADDRESS")) {
        state.SkipWithError("no speech service for the run (bench/run starts one)");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto speech = std::make_unique<QTextToSpeech>(QStringLiteral("speechd"));
        speech->say(QStringLiteral("In the beginning God created the heaven and the earth."));
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        if (speech->state() == QTextToSpeech::Error) {
            state.SkipWithError(speech->errorString().toStdString().c_str());
            break;
        }
        speech->stop();
        speech.reset();
        bench::settle();
    }
}

}  // namespace

int main(int argc, char** argv) {
    return bench::run_app("floor_render", argc, argv, [&] {
        // The browsers go before the application object, however the run ends.
        struct Browsers {
            ~Browsers() { browsers.clear(); }
        } clear_browsers;
        bench::FloorArgs args = bench::floor_args("floor_render", argc, argv);
        bench::add_reading_font();
        const std::vector<Chapter> chapters = read_manifest(args.html_dir);
        for (const Chapter& chapter : chapters) {
            bench::timed_once("render_floor/" + chapter.name, BM_render, &chapter);
        }
        const std::optional<Chapter> zoom = read_zoom(args.html_dir);
        if (zoom) {
            bench::timed_once("render_floor/zoom", BM_zoom, &*zoom);
        }
        if (const QSize list_size = read_list_size(args.html_dir); !list_size.isEmpty()) {
            bench::timed_once("search_floor/100_hits", BM_search_list, list_size);
        }
        if (const auto compare = read_compare(args.html_dir)) {
            bench::timed_once("compare_floor/10_editions", BM_compare_list, *compare);
        }
        bench::timed_once("speech_floor/engine_start", BM_speech_start);
        return bench::run_benchmarks(static_cast<int>(args.rest.size()), args.rest.data());
    });
}
