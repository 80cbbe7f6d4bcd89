// In-process figures of the reader window, on the shipped editions, run under the same X
// server as the start-up figures (bench/run starts one):
//
//   right_key/single/gen1, right_key/single/ps118
//       the Right key in a single pane, from Genesis 1 (Genesis 2 is painted) and from
//       Psalm 118 (Psalm 119 is painted), until the pane has painted the new chapter
//   right_key/split/gen1, right_key/split/ps118
//       the same with split, locked panes: the default edition left, the second shipped
//       edition right, until both panes have painted
//   right_key/apparatus/ps118, right_key/apparatus/mat4
//       the same in a single pane with every reading option on (paragraphs, headings,
//       marks, words of Christ in red), over the default edition given an apparatus like
//       the World English Bible's: Psalm 119 with its 22 acrostic headings and poetry lines,
//       Matthew 5 with words of Christ, footnotes, cross-references and paragraphs
//   goto_enter/single/gen1
//       Enter in the go-to field holding "gen 2", from Genesis 1 in a single pane, until the
//       pane has painted Genesis 2 (the same document as the Right key's, so the same floor)
//   zoom/key
//       Ctrl++ and then Ctrl+- (so that the size comes back), in a single pane at Genesis 1,
//       each until the pane has painted the chapter at the new size; the mean of the two
//   search_dialog/100_hits
//       the end of the search dialog's pause (its timer's slot) for a common word, until
//       the result list has painted its 100 hits
//   right_key/keep/ps118
//       right_key/single/ps118 with 50 verses of Psalm 119 highlighted and 50 noted
//   notes_list/filter_10000, notes_list_floor/bare_10000
//       typing "water" into the notes list's filter over 10,000 notes, each letter until
//       the list has painted; the floor types the same into a bare line edit whose slot
//       filters the same texts by hand into a bare list view over a string list
//
//   speech/key_to_engine
//       Ctrl+Shift+A in a single pane at Genesis 1, in a window of its own (the speech engine
//       starts at the first use in each window), until the first verse was handed to the
//       speech-dispatcher engine (needs the service bench/run starts, $SPEECHD_ADDRESS)
//
//   bench_ui --write-html DIR   writes the chapter documents these figures paint and the
//                               sizes they are painted at (DIR/manifest.tsv), and the
//                               document of the first start (DIR/start.html), and
//                               the ten-edition database (DIR/compare.db), for the
//                               floors; then exits

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "apparatusdb.h"
#include "benchfiles.h"
#include "dialogs/notesdialog.h"
#include "dialogs/searchdialog.h"
#include "look/modules.h"
#include "paintwait.h"
#include "reading/state.h"
#include "store/repo.h"
#include "views/compareview.h"
#include "views/readaloud.h"
#include "window/chaptertext.h"
#include "window/mainwindow.h"
#include "window/readerpane.h"

namespace {

const QString DEFAULT_EDITION = QStringLiteral("DOVI_Re");
const QString COMMON_WORD = QStringLiteral("the");

struct Scenario {
    const char* name;
    bool split;
    int conical;
    int chapter;             // before the key press
    bool apparatus = false;  // every reading option on; else every one off
};

const Scenario SCENARIOS[] = {
    {"single/gen1", false, 1, 1},
    {"single/ps118", false, 19, 118},
    {"split/gen1", true, 1, 1},
    {"split/ps118", true, 19, 118},
    {"apparatus/ps118", false, 19, 118, true},
    {"apparatus/mat4", false, 40, 4, true},
};

// Gives the default edition an apparatus like the World English Bible's in Psalms 118-119
// and Matthew 4-5 (tests/common/apparatusdb.h has the tables' layout).
void add_apparatus(BibleRepo& repo) {
    SQLite::Database& db = repo.connection();
    db.exec(apparatusdb::TABLES);
    const std::string edition = DEFAULT_EDITION.toStdString();
    static const char* const LETTERS[] = {
        "ALEPH", "BET", "GIMEL", "DALET",  "HE",   "VAV", "ZAYIN", "HET", "TET",  "YUD",  "KAF",
        "LAMED", "MEM", "NUN",   "SAMEKH", "AYIN", "PE",  "TZADI", "QOF", "RESH", "SHIN", "TAV"};
    SQLite::Transaction tx(db);
    for (const int chapter : {118, 119}) {
        for (const Verse& verse : repo.verses(DEFAULT_EDITION, 19, chapter)) {
            if (chapter == 119 && (verse.num - 1) % 8 == 0 && (verse.num - 1) / 8 < 22) {
                apparatusdb::heading(db, edition, 19, chapter, verse.num, "acrostic",
                                     LETTERS[(verse.num - 1) / 8]);
            }
            // Two poetry lines a verse, the second indented, broken at a middle space.
            const int length = static_cast<int>(verse.text.toUcs4().size());
            const int middle =
                static_cast<int>(
                    verse.text.left(verse.text.size() / 2).lastIndexOf(QLatin1Char(' '))) +
                1;
            apparatusdb::span(db, edition, 19, chapter, verse.num, "line", 0, middle, 0);
            apparatusdb::span(db, edition, 19, chapter, verse.num, "line", middle, length, 1);
            if (verse.text.contains(QLatin1String("Yahweh"))) {
                const int at = static_cast<int>(verse.text.indexOf(QLatin1String("Yahweh")));
                apparatusdb::span(db, edition, 19, chapter, verse.num, "divine", at, at + 6);
            }
        }
    }
    for (const int chapter : {4, 5}) {
        for (const Verse& verse : repo.verses(DEFAULT_EDITION, 40, chapter)) {
            const int length = static_cast<int>(verse.text.toUcs4().size());
            const int first_space = static_cast<int>(verse.text.indexOf(QLatin1Char(' ')));
            if (verse.num % 6 == 1) {
                apparatusdb::span(db, edition, 40, chapter, verse.num, "para", 0, 0);
            }
            if (chapter == 5 && verse.num >= 3) {
                apparatusdb::span(db, edition, 40, chapter, verse.num, "christ", 0, length);
            }
            if (verse.num % 4 == 0 && first_space > 0) {
                apparatusdb::footnote(db, edition, 40, chapter, verse.num, first_space,
                                      "Or, a reading some manuscripts give.");
            }
            if (verse.num % 5 == 3) {
                apparatusdb::crossref(db, edition, 40, chapter, verse.num, 0, length,
                                      "Isaiah 57:15", apparatusdb::Target{23, 57, 15, 15});
                apparatusdb::crossref(db, edition, 40, chapter, verse.num, 0, length, "Isaiah 66:2",
                                      apparatusdb::Target{23, 66, 2, 2});
            }
        }
    }
    tx.commit();
}

ReadingOptions options_for(const Scenario& scenario) {
    if (scenario.apparatus) {
        ReadingOptions every;
        every.paragraphs = true;
        every.copy_notes = true;
        return every;
    }
    return ReadingOptions{false, false, false, false, false, false, false};
}

// A part of a pane or dialog, found by its object name.
template <class T>
T* part(const QObject* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        throw std::runtime_error(std::string("no part named ") + name);
    }
    return found;
}

// The program as start-up builds it, over an installation in a temporary directory.
struct Reader {
    QTemporaryDir dir;
    std::unique_ptr<AppState> state;
    std::unique_ptr<MainWindow> window;
    QString second_edition = DEFAULT_EDITION;
    QString start_html;

    Reader() {
        const bench::Installation app = bench::install(dir.filePath(QStringLiteral("app")), true);
        auto repo = std::make_unique<BibleRepo>(app.working_db);
        add_apparatus(*repo);
        state = std::make_unique<AppState>(std::move(repo), app.locations.settings_file());
        // As start-up does: every move writes the settings file, flushed beside the window.
        state->write_in_background();
        for (const Edition& edition : state->editions()) {
            if (edition.id != DEFAULT_EDITION) {
                second_edition = edition.id;
                break;
            }
        }
        fresh_window();
        start_html = pane(0)->html();
    }

    // A new window over the same state, shown and active.
    void fresh_window() {
        window = std::make_unique<MainWindow>(*state);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            throw std::runtime_error("the main window was not shown");
        }
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get(), 2000)) {
            QApplication::setActiveWindow(window.get());
        }
        bench::settle(200);
    }

    std::vector<QWidget*> visible_viewports() const {
        std::vector<QWidget*> viewports;
        for (const int index : state->visible_panes()) {
            viewports.push_back(part<QTextBrowser>(pane(index), "chapterText")->viewport());
        }
        return viewports;
    }

    ReaderPane* pane(int index) const {
        return window->findChild<ReaderPane*>(QStringLiteral("readerPane%1").arg(index));
    }

    // Puts the panes where the scenario starts, painted and settled.
    void place(const Scenario& scenario) {
        window->navigate([&](AppState& s) {
            if (s.reading_options() != options_for(scenario)) {
                s.set_reading_options(options_for(scenario));
            }
            s.set_split(scenario.split);
            if (scenario.split) {
                s.set_sync_locked(true);
                s.set_active(1);
                s.set_edition(second_edition);
                s.set_active(0);
            }
            s.set_book(scenario.conical);
            s.set_chapter(scenario.chapter);
        });
        bench::PaintWatch watch(visible_viewports());
        // A pane already at the place keeps what it shows and is not drawn again.
        for (QWidget* viewport : visible_viewports()) {
            viewport->update();
        }
        bench::wait_painted(watch);
        bench::settle();
        if (state->pane(0).conical != scenario.conical ||
            state->pane(0).chapter != scenario.chapter) {
            throw std::runtime_error(std::string("cannot place the panes for ") + scenario.name);
        }
    }

    // The key press as the keyboard gives it: to the widget with the focus.
    void press_right() {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr ? target : window.get(), Qt::Key_Right);
    }

    // A zoom step as the keyboard gives it: Ctrl++ (step 1) or Ctrl+- (step -1).
    void press_zoom(int step) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr ? target : window.get(),
                        step > 0 ? Qt::Key_Plus : Qt::Key_Minus, Qt::ControlModifier);
    }

    // One zoom step, until the pane has painted; the seconds it took.
    double zoom_step(int step) {
        const int size = state->font_size();
        bench::PaintWatch watch(visible_viewports());
        const auto start = std::chrono::steady_clock::now();
        press_zoom(step);
        bench::wait_painted(watch);
        const auto stop = std::chrono::steady_clock::now();
        if (state->font_size() != size + step) {
            throw std::runtime_error("the zoom key did not change the size");
        }
        bench::settle();
        return std::chrono::duration<double>(stop - start).count();
    }
};

Reader* reader = nullptr;

void BM_right_key(benchmark::State& state, Scenario scenario) {
    try {
        // One untimed press first (first paints fill glyph caches), as floor_render does.
        static std::set<std::string> warmed;
        if (warmed.insert(scenario.name).second) {
            reader->place(scenario);
            bench::PaintWatch watch(reader->visible_viewports());
            reader->press_right();
            bench::wait_painted(watch);
        }
        for (auto _ : state) {
            reader->place(scenario);
            bench::PaintWatch watch(reader->visible_viewports());
            const auto start = std::chrono::steady_clock::now();
            reader->press_right();
            bench::wait_painted(watch);
            const auto stop = std::chrono::steady_clock::now();
            state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
            if (reader->state->pane(0).chapter != scenario.chapter + 1) {
                state.SkipWithError("the Right key did not move the pane");
                break;
            }
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_goto_enter(benchmark::State& state) {
    try {
        const Scenario& scenario = SCENARIOS[0];
        auto* field = reader->window->findChild<QLineEdit*>(QStringLiteral("gotoField"));
        if (field == nullptr) {
            throw std::runtime_error("no go-to field");
        }
        bool warm = false;
        for (auto _ : state) {
            // One untimed go first, as for the Right key.
            for (int pass = warm ? 1 : 0; pass < 2; ++pass) {
                reader->place(scenario);
                field->setFocus(Qt::ShortcutFocusReason);
                field->setText(QStringLiteral("gen 2"));
                bench::settle();
                bench::PaintWatch watch(reader->visible_viewports());
                const auto start = std::chrono::steady_clock::now();
                QTest::keyClick(field, Qt::Key_Return);
                bench::wait_painted(watch);
                const auto stop = std::chrono::steady_clock::now();
                if (pass == 1) {
                    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
                }
            }
            warm = true;
            if (reader->state->pane(0).conical != 1 || reader->state->pane(0).chapter != 2) {
                state.SkipWithError("Enter did not move the pane to Genesis 2");
                break;
            }
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_zoom(benchmark::State& state) {
    try {
        const Scenario& scenario = SCENARIOS[0];
        // One untimed step each way first, as for the Right key.
        static bool warm = false;
        if (!warm) {
            reader->place(scenario);
            reader->zoom_step(1);
            reader->zoom_step(-1);
            warm = true;
        }
        for (auto _ : state) {
            reader->place(scenario);
            const double larger = reader->zoom_step(1);
            const double smaller = reader->zoom_step(-1);
            state.SetIterationTime((larger + smaller) / 2);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_speech_key(benchmark::State& state) {
    if (qEnvironmentVariableIsEmpty("SPEECHD_ADDRESS")) {
        state.SkipWithError("no speech service for the run (bench/run starts one)");
        return;
    }
    try {
        ReadAloud::set_engine_name(QStringLiteral("speechd"));
        set_module_folder(QStringLiteral(VIRAVEDAD_MODULE_DIR));
        for (auto _ : state) {
            reader->fresh_window();
            reader->place(SCENARIOS[0]);
            QWidget* target = QApplication::focusWidget();
            const auto start = std::chrono::steady_clock::now();
            // The key returns at once; the engine, on its own thread, starts and takes the
            // verse, and the window hears of it.
            QTest::keySequence(target != nullptr ? target : reader->window.get(),
                               MainWindow::read_key());
            ReadAloud* made = reader->window->read_aloud_if_made();
            if (made == nullptr) {
                state.SkipWithError("the key started nothing");
                break;
            }
            bool taken = false;
            const QMetaObject::Connection watch =
                QObject::connect(made, &ReadAloud::verse_started, [&taken] { taken = true; });
            const QDeadlineTimer limit(60000);
            while (!taken && made->trouble().isEmpty() && !limit.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
            const auto stop = std::chrono::steady_clock::now();
            QObject::disconnect(watch);
            state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
            if (!taken || made->phase() != ReadAloud::Phase::Reading) {
                state.SkipWithError(made->trouble().isEmpty()
                                        ? "the engine took no verse"
                                        : made->trouble().toStdString().c_str());
                break;
            }
            made->stop();
            bench::settle();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_search_dialog(benchmark::State& state) {
    try {
        // Made once and kept over the repetitions, like the reader keeps it while typing.
        static SearchDialog* dialog = nullptr;
        static QListWidget* results = nullptr;
        if (dialog == nullptr) {
            reader->place(SCENARIOS[0]);
            dialog = reader->window->make_search_dialog();
            dialog->show();
            if (!QTest::qWaitForWindowExposed(dialog)) {
                throw std::runtime_error("the search dialog was not shown");
            }
            part<QLineEdit>(dialog, "searchQuery")->setText(COMMON_WORD);
            part<QTimer>(dialog, "searchPause")->stop();
            results = part<QListWidget>(dialog, "searchResults");
        }
        bench::PaintWatch watch({results->viewport()});
        for (auto _ : state) {
            // The list holds the hits of an earlier pause, as it does while the reader types.
            watch.reset();
            dialog->run_search();
            bench::wait_painted(watch);
            bench::settle();
            watch.reset();
            const auto start = std::chrono::steady_clock::now();
            dialog->run_search();
            bench::wait_painted(watch);
            const auto stop = std::chrono::steady_clock::now();
            state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
            if (results->count() != 100) {
                state.SkipWithError("no 100 hits for the common word");
                break;
            }
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

constexpr int COMPARE_EDITIONS = 10;

// Copies of the default edition's John 3 under new ids, until ten editions are installed.
void add_compare_editions(Reader& r) {
    SQLite::Database& db = r.state->store().connection();
    int count = static_cast<int>(r.state->editions().size());
    for (int i = 0; count < COMPARE_EDITIONS; ++i) {
        const std::string id = "CMP" + std::to_string(i);
        SQLite::Transaction tx(db);
        db.exec("DROP TABLE IF EXISTS temp.copy");
        db.exec("CREATE TEMP TABLE copy AS SELECT * FROM editions WHERE edition_id = 'DOVI_Re'");
        SQLite::Statement rename(db, "UPDATE temp.copy SET edition_id = ?");
        rename.bind(1, id);
        rename.exec();
        db.exec("INSERT INTO main.editions SELECT * FROM temp.copy");
        SQLite::Statement verses(db,
                                 "INSERT INTO main.verses SELECT ?, conical, chapter, verse,"
                                 " verse_text FROM main.verses WHERE edition_id = 'DOVI_Re'"
                                 " AND conical = 43 AND chapter = 3");
        verses.bind(1, id);
        verses.exec();
        db.exec("DROP TABLE temp.copy");
        tx.commit();
        ++count;
    }
    r.state->refresh_editions();
}

// The single pane at John 3, verse 16 marked, painted and settled.
void place_on_john(Reader& r) {
    r.place(SCENARIOS[0]);
    r.window->navigate([](AppState& s) { s.go_to_verse(43, 3, 16); });
    bench::PaintWatch watch(r.visible_viewports());
    bench::wait_painted(watch);
    bench::settle();
}

void BM_compare(benchmark::State& state) {
    try {
        static CompareView* view = nullptr;
        if (view == nullptr) {
            add_compare_editions(*reader);
            place_on_john(*reader);
            // Open once, untimed (first paints fill glyph caches), as the other figures do.
            reader->window->open_compare(Reference{43, 3, 15, std::nullopt});
            view = reader->window->compare_view();
            if (view == nullptr || !QTest::qWaitForWindowExposed(view)) {
                throw std::runtime_error("the every-edition view was not shown");
            }
        }
        QListWidget* list = part<QListWidget>(view, "compareList");
        for (auto _ : state) {
            // The view shows another verse, and the window has the keys again.
            reader->window->open_compare(Reference{43, 3, 15, std::nullopt});
            reader->window->activateWindow();
            reader->pane(0)->focus_text();
            bench::settle();
            bench::PaintWatch watch({list->viewport()});
            const auto start = std::chrono::steady_clock::now();
            QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget()
                                                                   : reader->window.get(),
                            Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
            bench::wait_painted(watch);
            const auto stop = std::chrono::steady_clock::now();
            state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
            if (list->count() != COMPARE_EDITIONS ||
                view->entries().value(0).passage.verse != std::optional<int>(16)) {
                state.SkipWithError("the key did not list John 3:16 in ten editions");
                break;
            }
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The reader's marks on Psalm 119, the chapter the Psalm step paints, or none.
void mark_psalm(bool on) {
    for (int verse = 1; verse <= 100; ++verse) {
        if (verse % 2 == 0) {
            reader->state->set_note(19, 119, verse,
                                    on ? QStringLiteral("A note on verse %1, with a few words "
                                                        "that a reader might keep.")
                                             .arg(verse)
                                       : QString());
        } else {
            reader->state->set_highlight(19, 119, verse, on ? 1 + verse % 5 : 0);
        }
    }
}

void BM_right_key_keep(benchmark::State& state) {
    try {
        mark_psalm(true);
        const Scenario scenario{"keep/ps118", false, 19, 118};
        BM_right_key(state, scenario);
        mark_psalm(false);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The notes of the list: 10,000 of them over the whole book order, some holding the word.
QList<NoteRow> many_notes() {
    QList<NoteRow> rows;
    for (int i = 0; i < 10000; ++i) {
        NoteRow row;
        row.conical = 1 + i / 200;
        row.chapter = 1 + (i / 20) % 10;
        row.verse = 1 + i % 20;
        row.changed_at = i;
        row.reference = QStringLiteral("Book %1 %2:%3")
                            .arg(QString::number(row.conical), QString::number(row.chapter),
                                 QString::number(row.verse));
        row.first_line = i % 7 == 0 ? QStringLiteral("Living water, note %1").arg(i)
                                    : QStringLiteral("A thought kept on the verse, note %1").arg(i);
        row.folded = (row.reference + QLatin1Char(' ') + row.first_line).toCaseFolded();
        rows.append(row);
    }
    return rows;
}

// Types the word into field letter by letter, each until view has painted; the seconds.
double type_word(QLineEdit* field, QWidget* view) {
    field->clear();
    bench::settle();
    bench::PaintWatch watch({view});
    double total = 0;
    for (const QChar letter : QStringLiteral("water")) {
        watch.reset();
        const auto start = std::chrono::steady_clock::now();
        QTest::keyClick(field, letter.toLatin1());
        bench::wait_painted(watch);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return total;
}

void BM_notes_list(benchmark::State& state) {
    try {
        static NotesDialog* dialog = nullptr;
        if (dialog == nullptr) {
            dialog = reader->window->make_notes_dialog();
            dialog->model().set_rows(many_notes());
            dialog->show();
            if (!QTest::qWaitForWindowExposed(dialog)) {
                throw std::runtime_error("the notes list was not shown");
            }
            type_word(part<QLineEdit>(dialog, "notesFilter"),
                      part<QListView>(dialog, "notesList")->viewport());
        }
        for (auto _ : state) {
            state.SetIterationTime(type_word(part<QLineEdit>(dialog, "notesFilter"),
                                             part<QListView>(dialog, "notesList")->viewport()));
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_notes_floor(benchmark::State& state) {
    try {
        static QWidget* window = nullptr;
        static QLineEdit* field = nullptr;
        static QListView* view = nullptr;
        if (window == nullptr) {
            window = new QWidget;
            window->resize(620, 520);
            field = new QLineEdit(window);
            view = new QListView(window);
            view->setGeometry(0, 40, 620, 480);
            view->setUniformItemSizes(true);
            auto* model = new QStringListModel(window);
            view->setModel(model);
            static QStringList texts;
            static QStringList folded;
            for (const NoteRow& row : many_notes()) {
                texts << row.reference + QLatin1Char('\n') + row.first_line;
                folded << row.folded;
            }
            QObject::connect(field, &QLineEdit::textChanged, model, [model](const QString& typed) {
                const QString word = typed.toCaseFolded();
                QStringList shown;
                for (qsizetype i = 0; i < texts.size(); ++i) {
                    if (folded[i].contains(word)) {
                        shown << texts[i];
                    }
                }
                model->setStringList(shown);
            });
            window->show();
            if (!QTest::qWaitForWindowExposed(window)) {
                throw std::runtime_error("the bare list was not shown");
            }
            type_word(field, view->viewport());
        }
        for (auto _ : state) {
            state.SetIterationTime(type_word(field, view->viewport()));
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// For each scenario and painted pane: the document before and after the key press, in the
// form the browser is given it, and the viewport it is painted in.
void write_html(const QString& dir) {
    QDir().mkpath(dir);
    bench::write_text(QDir(dir).filePath(QStringLiteral("start.html")),
                      chapter_display_html(reader->start_html));
    QString manifest = QStringLiteral("second_edition\t%1\n").arg(reader->second_edition);
    for (const Scenario& scenario : SCENARIOS) {
        reader->place(scenario);
        QStringList before;
        for (const int index : reader->state->visible_panes()) {
            before << reader->pane(index)->html();
        }
        bench::PaintWatch watch(reader->visible_viewports());
        reader->press_right();
        bench::wait_painted(watch);
        bench::settle();
        for (const int index : reader->state->visible_panes()) {
            const ReaderPane* pane = reader->pane(index);
            const QString stem =
                QString::fromLatin1(scenario.name).replace(QLatin1Char('/'), QLatin1Char('_')) +
                QStringLiteral("_pane%1").arg(index);
            bench::write_text(QDir(dir).filePath(stem + QStringLiteral("_before.html")),
                              chapter_display_html(before[index]));
            bench::write_text(QDir(dir).filePath(stem + QStringLiteral("_after.html")),
                              chapter_display_html(pane->html()));
            const QSize size = part<QTextBrowser>(pane, "chapterText")->viewport()->size();
            manifest += QStringLiteral("pane\t%1\t%2\t%3\t%4\t%5_before.html\t%5_after.html\n")
                            .arg(QString::fromLatin1(scenario.name))
                            .arg(index)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(stem);
        }
    }
    {
        // The zoom figure's chapter at the size it starts at and one step larger.
        reader->place(SCENARIOS[0]);
        const ReaderPane* pane = reader->pane(0);
        const QString before = pane->html();
        reader->zoom_step(1);
        const QString after = pane->html();
        reader->zoom_step(-1);
        bench::write_text(QDir(dir).filePath(QStringLiteral("zoom_before.html")),
                          chapter_display_html(before));
        bench::write_text(QDir(dir).filePath(QStringLiteral("zoom_after.html")),
                          chapter_display_html(after));
        const QSize size = part<QTextBrowser>(pane, "chapterText")->viewport()->size();
        manifest += QStringLiteral("zoom\t%1\t%2\tzoom_before.html\tzoom_after.html\n")
                        .arg(size.width())
                        .arg(size.height());
    }
    {
        // The search dialog's list, for the floor of its figure.
        std::unique_ptr<SearchDialog> dialog(reader->window->make_search_dialog());
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog.get())) {
            throw std::runtime_error("the search dialog was not shown");
        }
        const QSize size = part<QListWidget>(dialog.get(), "searchResults")->viewport()->size();
        manifest += QStringLiteral("search_list\t%1\t%2\n").arg(size.width()).arg(size.height());
    }
    {
        // The every-edition view's list and its ten editions, for the floor of its figure.
        add_compare_editions(*reader);
        place_on_john(*reader);
        reader->window->open_compare(Reference{43, 3, 16, std::nullopt});
        CompareView* view = reader->window->compare_view();
        if (view == nullptr || !QTest::qWaitForWindowExposed(view)) {
            throw std::runtime_error("the every-edition view was not shown");
        }
        const QString db = QDir(dir).filePath(QStringLiteral("compare.db"));
        QFile::remove(db);
        SQLite::Statement copy(reader->state->store().connection(), "VACUUM INTO ?");
        copy.bind(1, db.toStdString());
        copy.exec();
        const QSize size = part<QListWidget>(view, "compareList")->viewport()->size();
        manifest += QStringLiteral("compare_list\t%1\t%2\tcompare.db\n")
                        .arg(QString::number(size.width()), QString::number(size.height()));
    }
    bench::write_text(QDir(dir).filePath(QStringLiteral("manifest.tsv")), manifest);
}

}  // namespace

int main(int argc, char** argv) {
    return bench::run_app("bench_ui", argc, argv, [&] {
        Reader shared;
        reader = &shared;
        int status = 0;
        if (const std::optional<QString> dir = bench::write_html_dir(argc, argv)) {
            write_html(*dir);
        } else {
            for (const Scenario& scenario : SCENARIOS) {
                bench::timed_once(std::string("right_key/") + scenario.name, BM_right_key,
                                  scenario);
            }
            bench::timed_once("goto_enter/single/gen1", BM_goto_enter);
            bench::timed_once("zoom/key", BM_zoom);
            bench::timed_once("speech/key_to_engine", BM_speech_key);
            bench::timed_once("search_dialog/100_hits", BM_search_dialog);
            bench::timed_once("right_key/keep/ps118", BM_right_key_keep);
            bench::timed_once("notes_list/filter_10000", BM_notes_list);
            bench::timed_once("notes_list_floor/bare_10000", BM_notes_floor);
            // Last: it adds editions, which the figures above do not have.
            bench::timed_once("compare/10_editions", BM_compare);
            status = bench::run_benchmarks(argc, argv);
        }
        reader = nullptr;
        return status;
    });
}
