// Print and Save as PDF over a real window, state and store: the PDF files read back with the
// poppler tools (pdftotext, pdftoppm, pdffonts).

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "appfixture.h"
#include "look/themes.h"
#include "views/chapterprint.h"
#include "views/printcontrol.h"
#include "views/printdialog.h"
#include "views/printservice.h"

using testutil::run_program;

namespace {

// The fixture's long chapters: 40 verses of Matthew 1 in both editions, several pages.
constexpr int MATTHEW = 40;

// An empty path from findExecutable means the program is not on the PATH. initTestCase turns that
// into a skip of the whole run instead of a row of failures.
bool has_tool(const char* name) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// The width of the PDF's first page, in points.
double page_width(const QString& path) {
    const testutil::Run run = run_program(QStringLiteral("pdfinfo"), {path});
    // Takes the first of the two numbers: "Page size: 595 x 842 pts" gives 595.
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([\\d.]+) x"));
    return size.match(run.out).captured(1).toDouble();
}

// The text of the PDF, one string per page, each with its white space folded to spaces;
// only what stands between left and left + width (in points) when width is given.
QStringList pdf_pages(const QString& path, double left = 0, double width = 0) {
    // UTF-8 is asked for by name so that accented letters and the ellipsis do not depend on the
    // locale the test runs under.
    QStringList arguments{QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (width > 0) {
        // pdftotext crops in pixels at 72 to the inch unless told otherwise, so points can be
        // passed as they are, rounded to whole numbers. The height of 5000 is far taller than the
        // page, which leaves the width as the real limit.
        arguments << QStringLiteral("-x") << QString::number(qRound(left)) << QStringLiteral("-y")
                  << QStringLiteral("0") << QStringLiteral("-W") << QString::number(qRound(width))
                  << QStringLiteral("-H") << QStringLiteral("5000");
    }
    const testutil::Run run =
        run_program(QStringLiteral("pdftotext"), arguments << path << QStringLiteral("-"));
    // A failed run gives an empty list, which callers see as no pages; the tool's own words go to
    // the test log.
    if (run.exit_code != 0) {
        qWarning("pdftotext: %s", qPrintable(run.err));
        return {};
    }
    // pdftotext ends each page with a form feed, so two pages "a\fb\f" split into three pieces and
    // the empty last one is dropped. Just one piece goes, so a blank last page still counts as a
    // page.
    QStringList pages = run.out.split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) {
        pages.removeLast();
    }
    for (QString& page : pages) {
        // Line breaks depend on the column width and the font. Folding them lets a verse be
        // searched for as one unbroken string.
        page = page.simplified();
    }
    return pages;
}

// The pages' texts without their running head and page number, joined: verses that run on
// to the next page read whole.
QString body_text(const QStringList& pages, const QString& head) {
    // The number at the very end of a page, with the space before it: "light 2" becomes "light".
    // Digits elsewhere, such as the verse numbers, stay.
    static const QRegularExpression page_number(QStringLiteral(" ?\\d+$"));
    QStringList bodies;
    // Each page is taken by value because remove() changes it in place; the caller's list is read
    // again later for the head and foot checks.
    for (QString page : pages) {
        if (page.startsWith(head)) {
            page.remove(0, head.size());
        }
        bodies << page.remove(page_number).trimmed();
    }
    // One space joins the pages, the same as a folded line break, so a verse cut by a page end
    // matches its source text.
    return bodies.join(QLatin1Char(' '));
}

// The heights of the boxes pdftotext gives the word, in points.
QList<double> word_heights(const QString& path, const QString& word) {
    // With -bbox the tool writes one word element per word, with its corners as attributes,
    // instead of plain text.
    const testutil::Run run = run_program(QStringLiteral("pdftotext"),
                                          {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    QList<double> heights;
    // Captures the top edge, the bottom edge and the word itself. The x values are matched but not
    // kept.
    static const QRegularExpression box(
        QStringLiteral("<word xMin=\"[\\d.]+\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = box.globalMatch(run.out); it.hasNext();) {
        const auto match = it.next();
        // The whole word has to be equal, so a word with a comma or full stop attached is passed
        // over.
        if (match.captured(3) == word) {
            // The y values grow downwards, so bottom less top is the height: yMin 100 and yMax
            // 127.5 give 27.5.
            heights << match.captured(2).toDouble() - match.captured(1).toDouble();
        }
    }
    return heights;
}

// Page first of the PDF rendered at 40 pixels to the inch.
QImage first_page_image(const QString& path, const QString& folder) {
    // The path has no ending here: with -singlefile pdftoppm adds just ".png", without a page
    // number, and that is the name read back below.
    const QString prefix = QDir(folder).filePath(QStringLiteral("page"));
    const testutil::Run run =
        run_program(QStringLiteral("pdftoppm"),
                    {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-f"),
                     QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                     QStringLiteral("-singlefile"), QStringLiteral("-png"), path, prefix});
    // A null image stands for a failed run, so callers check isNull() before they look at pixels.
    return run.exit_code == 0 ? QImage(prefix + QStringLiteral(".png")) : QImage();
}

}  // namespace

// Each test builds its own fixture in f, drives printing through control(), and reads the written
// PDF back with the helpers above. The folder out lives as long as the test object and is shared
// by all tests, so a test that checks whether a file exists needs a file name of its own. The dark
// look's page image is written there too.
class TestPrint : public QObject {
    Q_OBJECT

private:
    // Null between tests: cleanup() resets it, and a test fills it through open_matthew() or by
    // hand before it uses the window or the state.
    std::unique_ptr<appfix::Fixture> f;
    QTemporaryDir out;

    // Follows f and its window without a check, so it may be called only once a fixture is built.
    PrintControl& control() { return *f->window->print_control(); }
    QString out_file(const QString& name) const { return out.filePath(name); }

    // The window at Matthew 1, in one pane or split beside the second edition.
    void open_matthew(bool split) {
        // The state is set directly and not through the window's own controls, which is why the
        // window is refreshed at the end.
        f = std::make_unique<appfix::Fixture>();
        f->build();
        f->state->set_book(MATTHEW);
        if (split) {
            f->state->set_split(true);
            f->state->go_to_place(1, Place{QStringLiteral("SPA"), MATTHEW, 1, std::nullopt});
            // Leaves the first pane active whatever the calls before it did, so both forms of the
            // window start from the first edition.
            f->state->set_active(0);
        }
        f->window->refresh_all();
    }

private Q_SLOTS:
    void initTestCase() {
        // A skip in initTestCase skips every test of the class, so the tests need not look for
        // these three tools again.
        if (!has_tool("pdftotext") || !has_tool("pdftoppm") || !has_tool("pdffonts")) {
            QSKIP(
                "poppler-utils (pdftotext, pdftoppm, pdffonts) is not installed; "
                "scripts/dev installs it");
        }
        QVERIFY(out.isValid());
        // The reading font, as the window registers it from the installation's resources.
        register_font(QStringLiteral(VIRAVEDAD_RESOURCES "/literata.ttf"));
        // With recording on, the tests read messages back through ui::recorded_messages() and
        // compare them.
        ui::set_recording(true);
    }

    // Runs before each data row too. A message left by an earlier row would break the checks that
    // expect exactly one message, or none.
    void init() { ui::clear_recorded_messages(); }
    // Qt Test calls this after a failed test as well, so a window does not outlive the test that
    // opened it.
    void cleanup() { f.reset(); }

    void pdf_holds_the_verses_head_and_page_numbers_data() {
        QTest::addColumn<bool>("split");
        QTest::newRow("active pane") << false;
        QTest::newRow("split, side by side") << true;
    }
    void pdf_holds_the_verses_head_and_page_numbers() {
        QFETCH(bool, split);
        open_matthew(split);
        const QString path = out_file(QStringLiteral("matthew.pdf"));
        QVERIFY(control().save_pdf_to(path));
        // A save that succeeds tells the reader nothing.
        QCOMPARE(ui::recorded_messages(), QStringList());

        // Each column read alone: the first edition's, and beside it the second's.
        const QStringList pages = pdf_pages(path);
        // At least two pages, or the checks of the head and the number would say nothing about a
        // page that follows another.
        QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));
        const double width = page_width(path);
        QVERIFY(width > 0);
        // Clear of the page number, which stands in the gap between the columns.
        const QStringList left = split ? pdf_pages(path, 0, width / 2 - 6) : pages;
        // Without a split the list is empty, so right_text is empty too and the loop below expects
        // each Spanish verse 0 times.
        const QStringList right = split ? pdf_pages(path, width / 2 + 6, width / 2) : QStringList();
        const QString left_head = QStringLiteral("Matthew 1 World English Bible");
        const QString right_head = QStringLiteral("Mateo 1 Reina-Valera");
        const QString left_text = body_text(left, left_head);
        const QString right_text = body_text(right, right_head);
        for (int verse = 1; verse <= 40; ++verse) {
            const QString text = QString::fromStdString(appfix::long_text("DOVI_Re", 1, verse));
            // Exactly one: 0 would be a verse lost, for example at a page break, and 2 a verse
            // printed twice. The number is part of the search, so a verse under the wrong number
            // fails as well.
            QCOMPARE(left_text.count(QString::number(verse) + QLatin1Char(' ') + text), 1);
            const QString other = QString::fromStdString(appfix::long_text("SPA", 1, verse));
            QCOMPARE(right_text.count(QString::number(verse) + QLatin1Char(' ') + other),
                     split ? 1 : 0);
        }
        QVERIFY(!left_text.contains(QStringLiteral("SPA ")));
        // The running head over every page, and its number at the foot.
        for (int page = 0; page < pages.size(); ++page) {
            // value() gives an empty string when a crop has fewer pages than the whole, so the
            // check fails with a message instead of reading past the list.
            QVERIFY2(left.value(page).startsWith(left_head), qPrintable(left.value(page).left(80)));
            if (split) {
                QVERIFY2(right.value(page).startsWith(right_head),
                         qPrintable(right.value(page).left(80)));
            }
            // Looked for in the uncropped pages, since the column crops leave the number out. The
            // index starts at 0 and the numbers at 1, so pages[0] ends with " 1".
            QVERIFY2(pages[page].endsWith(QLatin1Char(' ') + QString::number(page + 1)),
                     qPrintable(pages[page].right(40)));
        }
        // In the reading font.
        const testutil::Run fonts = run_program(QStringLiteral("pdffonts"), {path});
        // A font embedded in part is listed with a prefix before its name, so the name is searched
        // for and not compared whole.
        QVERIFY2(fonts.out.contains(QStringLiteral("Literata")), qPrintable(fonts.out));
    }

    void verses_stand_beside_their_namesakes() {
        // Verses of either edition that the other lacks leave their neighbour's cell empty,
        // and the rest stay side by side.
        f = std::make_unique<appfix::Fixture>(appfix::Texts::Dialogs);
        f->build();
        f->split_locked(true);
        // Exodus 2: four verses in the first edition, three in the second.
        f->state->set_book(2);
        f->state->set_chapter(2);
        f->window->refresh_all();
        const PrintJob job = print_job_of(*f->state, 16);
        QCOMPARE(job.columns.size(), 2);
        QCOMPARE(job.columns[1].reference, QString::fromUtf8("\xC3\x89xodo 2"));
        const QString html = print_html(job);
        // One row for each verse number found in either column: four and three verses share four
        // rows, not seven.
        QCOMPARE(html.count(QStringLiteral("<tr>")), 4);
        // From the last row's start to the end of the page, so the two checks below cannot be met
        // by an earlier row.
        const QString last_row = html.mid(html.lastIndexOf(QStringLiteral("<tr>")));
        QVERIFY2(last_row.contains(QStringLiteral("frogs</td>")), qPrintable(last_row));
        // The right cell's opening tag is followed at once by its end: the cell is there, to keep
        // the columns in place, but holds nothing.
        QVERIFY2(last_row.contains(QStringLiteral("'></td></tr>")), qPrintable(last_row));
    }

    void verse_markup_prints_as_written() {
        f = std::make_unique<appfix::Fixture>(appfix::Texts::Dialogs);
        f->build();
        f->state->set_edition(QStringLiteral("ONE"));
        f->state->go_to_verse(2, 2, 3);
        f->window->refresh_all();
        const QString path = out_file(QStringLiteral("markup.pdf"));
        QVERIFY(control().save_pdf_to(path));
        const QString text = pdf_pages(path).join(QLatin1Char(' '));
        // The verse holds characters that mean something in HTML. They have to reach the paper as
        // characters, neither read as tags nor dropped.
        QVERIFY2(text.contains(QString::fromUtf8(appfix::MARKUP_VERSE)), qPrintable(text));
    }

    void pdf_is_light_with_the_dark_look() {
        open_matthew(true);
        // Both the state and the window's style are switched, so a page that took its colours from
        // the screen would come out dark.
        f->state->set_dark_mode(true);
        f->window->apply_style();
        const QString path = out_file(QStringLiteral("dark.pdf"));
        QVERIFY(control().save_pdf_to(path));
        const QImage page = first_page_image(path, out.path());
        QVERIFY(!page.isNull());
        // White paper at the corner and in the middle of the margin; the text itself dark.
        QCOMPARE(page.pixelColor(2, 2), QColor(Qt::white));
        QCOMPARE(page.pixelColor(page.width() / 2, page.height() - 4), QColor(Qt::white));
        // Starts at white and falls to the darkest grey found, so a page with no text would stay
        // at 255 and fail.
        int darkest = 255;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                darkest = std::min(darkest, qGray(page.pixel(x, y)));
            }
        }
        // The text colour #262a2f is grey 41, but at 40 pixels to the inch thin strokes blend with
        // the white around them. The limit of 110 leaves room for that.
        QVERIFY2(darkest < 110, qPrintable(QString::number(darkest)));
    }

    void print_size_starts_at_the_reading_size() {
        open_matthew(false);
        f->state->set_font_size(20);
        // Nothing has been chosen in the dialog yet, so the print size follows the reading size.
        QCOMPARE(control().print_size(), 20);
        const QString reading = out_file(QStringLiteral("reading.pdf"));
        QVERIFY(control().save_pdf_to(reading));

        // The dialog offers the reading size; a larger size chosen there is printed larger.
        const QString larger = out_file(QStringLiteral("larger.pdf"));
        // Answers the file step in advance; the dialog's save button leads there.
        ui::set_next_file_name(larger);
        bool seen = false;
        // Queued before the dialog exists: trigger() further down opens it and waits, and the
        // timer then fires inside the dialog's own event loop. Set after trigger(), it would come
        // too late.
        QTimer::singleShot(0, this, [&] {
            // With no dialog open the function returns and seen stays false, which the check after
            // trigger() reports.
            auto* dialog = qobject_cast<PrintDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            auto* size = testutil::part<QSpinBox>(dialog, "printSize");
            // Read before the new value goes in, or it would show 28.
            seen = size->value() == 20;
            size->setValue(28);
            testutil::part<QPushButton>(dialog, "savePdfButton")->click();
        });
        // From the text's menu, as the reader reaches the dialog.
        std::unique_ptr<QMenu> menu(f->pane(0).make_context_menu(QPoint(5, 5)));
        QAction* print = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("Print or save as PDF\u2026")) {
                print = action;
            }
        }
        QVERIFY(print != nullptr);
        print->trigger();
        QVERIFY(seen);
        // The size chosen in the dialog outlives it and no longer equals the reading size of 20.
        QCOMPARE(control().print_size(), 28);
        QCOMPARE(ui::recorded_messages(), QStringList());

        const QList<double> at_reading = word_heights(reading, QStringLiteral("beginning"));
        const QList<double> at_larger = word_heights(larger, QStringLiteral("beginning"));
        QVERIFY(!at_reading.isEmpty() && !at_larger.isEmpty());
        const double ratio = at_larger.front() / at_reading.front();
        // 28 / 20 is 1.4, so a ratio between 1.32 and 1.48 passes. The margin is for the rounding
        // in the PDF and in the tool's boxes.
        QVERIFY2(qAbs(ratio - 28.0 / 20.0) < 0.08, qPrintable(QString::number(ratio)));
        // Larger letters also have to be laid out again: the same chapter needs more pages, which
        // a mere scaling of the page would not give.
        QVERIFY(pdf_pages(larger).size() > pdf_pages(reading).size());

        // Chosen back to the reading size, the print size follows the reading size again.
        QTimer::singleShot(0, this, [&] {
            if (auto* dialog = qobject_cast<PrintDialog*>(QApplication::activeModalWidget())) {
                testutil::part<QSpinBox>(dialog, "printSize")->setValue(20);
                dialog->reject();
            }
        });
        control().open_dialog();
        QCOMPARE(control().print_size(), 28);  // cancelled: nothing changes
    }

    void save_key_asks_only_for_the_file_name() {
        open_matthew(false);
        // A shortcut reaches a window only when it is shown and active, so both are waited for
        // before the key is sent.
        f->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f->window.get()));
        f->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f->window.get()));
        const QString path = out_file(QStringLiteral("key.pdf"));
        ui::set_next_file_name(path);
        QTest::keySequence(f->window.get(), PrintControl::pdf_key());
        // No waiting is needed: the key's action runs to its end inside keySequence().
        QVERIFY(QFile::exists(path));
        QVERIFY(pdf_pages(path).join(QLatin1Char(' ')).contains(QStringLiteral("Matthew 1")));
        // A cancelled file step writes nothing and says nothing.
        QTest::keySequence(f->window.get(), PrintControl::pdf_key());
        // Nothing was cleared since the first key, so the empty list speaks for the successful
        // save as well as the cancelled one.
        QCOMPARE(ui::recorded_messages(), QStringList());
    }

    void printer_gets_the_same_pages() {
        open_matthew(true);
        const QString path = out_file(QStringLiteral("printer.pdf"));
        // A QPrinter that writes PDF stands for a paper printer, so the pages that went through
        // print_to() can be read back.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        QVERIFY(control().print_to(print_target(printer)));
        const double width = page_width(path);
        const QString text = body_text(pdf_pages(path, width / 2 + 6, width / 2),
                                       QStringLiteral("Mateo 1 Reina-Valera"));
        // Verse 40 in the right column is the very end of the job, so finding it shows that both
        // the second edition and the later pages were printed.
        QVERIFY2(text.contains(QString::fromStdString(appfix::long_text("SPA", 1, 40))),
                 qPrintable(text.right(200)));
    }

    void failure_is_told_and_nothing_is_half_written_data() {
        QTest::addColumn<QString>("target");  // relative to a fresh folder
        // A small code for what stands in the folder beforehand: empty for nothing, a plain name
        // for a file, a name ending in "/" for a folder with something in it, and one ending in
        // "/ro" for a read-only folder.
        QTest::addColumn<QString>("prepare");
        QTest::newRow("folder missing") << QStringLiteral("missing/out.pdf") << QString();
        QTest::newRow("folder is a file")
            << QStringLiteral("file/out.pdf") << QStringLiteral("file");
        // Renaming over a folder fails after the whole file was written beside it.
        QTest::newRow("a folder in the way")
            << QStringLiteral("out.pdf") << QStringLiteral("out.pdf/");
        // "ro" is a mark for the test and is never created; the folder made is "locked".
        QTest::newRow("folder read-only")
            << QStringLiteral("locked/out.pdf") << QStringLiteral("locked/ro");
    }
    void failure_is_told_and_nothing_is_half_written() {
        QFETCH(QString, target);
        QFETCH(QString, prepare);
        // Root is not held back by permission bits, so the save would succeed and the row would
        // fail for no fault of the program.
        if (prepare.endsWith(QLatin1String("/ro")) && ::geteuid() == 0) {
            QSKIP("running as root, which writes into read-only folders");
        }
        open_matthew(false);
        QTemporaryDir dir;
        const QDir root(dir.path());
        if (prepare.endsWith(QLatin1String("/ro"))) {
            const QString locked = root.filePath(prepare.section(QLatin1Char('/'), 0, 0));
            QVERIFY(root.mkpath(locked));
            // The owner may list and enter the folder but not create a file in it.
            QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
        } else if (prepare.endsWith(QLatin1Char('/'))) {
            // The inner folder keeps "out.pdf" from being empty, so it cannot simply be replaced
            // by the finished file.
            QVERIFY(root.mkpath(prepare + QStringLiteral("inside")));
        } else if (!prepare.isEmpty()) {
            QVERIFY(testutil::write_bytes(root.filePath(prepare), "old"));
        }
        // Takes in subfolders and hidden entries, so a temporary file left behind shows up
        // whatever its name. The names are sorted because the iterator promises no order.
        const auto listing = [&] {
            QStringList names;
            QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                names << root.relativeFilePath(it.next());
            }
            names.sort();
            return names;
        };
        const QStringList before = listing();

        QVERIFY(!control().save_pdf_to(root.filePath(target)));
        const QStringList messages = ui::recorded_messages();
        QCOMPARE(messages.size(), 1);
        // Compared up to the colon after the path; the reason that follows depends on the kind of
        // failure.
        QVERIFY2(messages.front().startsWith(QStringLiteral("Save as PDF: The PDF could not be "
                                                            "saved as ") +
                                             root.filePath(target) + QStringLiteral(": ")),
                 qPrintable(messages.front()));
        // This compares names only, so the contents of the old file are checked on their own
        // below.
        QCOMPARE(listing(), before);
        if (prepare == QLatin1String("file")) {
            QCOMPARE(testutil::read_bytes(root.filePath(prepare)), QByteArray("old"));
        }
        // Gives the folder its write bit back before dir removes itself. In the other rows there
        // is no such folder, the call fails and its result is ignored.
        QFile::setPermissions(root.filePath(QStringLiteral("locked")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // With no mark to show, the page is the bare text it always was.
    void plain_print_document_is_as_before() {
        // Built by hand with no fixture, so the text depends on print_html and the job alone and
        // can be compared to the last character.
        PrintJob job;
        job.font_family = QStringLiteral("Literata");
        job.columns = {{QStringLiteral("Genesis 1"),
                        QStringLiteral("One"),
                        {{1, QStringLiteral("In the <beginning>.")}, {2, QStringLiteral("Void.")}},
                        {},
                        {}}};
        const QString head = QStringLiteral(
            "<html><head><style>\n"
            "body { color: #262a2f; font-family: 'Literata', Georgia, serif; font-size: 12.00pt; "
            "}\np, td { line-height: 115%; }\np { margin-bottom: 8.00px; }\n"
            "span.num { color: #789788; font-weight: 700; font-size: 9.00pt; }\n"
            ".empty { color: #767d78; }\n</style></head><body>\n");
        // One column is set as paragraphs without a table. The angle brackets of the verse are
        // escaped, and the no-break space holds a number to its first word.
        QCOMPARE(print_html(job),
                 head + QStringLiteral("<p><span class='num'>1</span>&nbsp;In the "
                                       "&lt;beginning&gt;.</p>\n<p><span class='num'>2</span>"
                                       "&nbsp;Void.</p>\n</body></html>"));
        // This column lacks verse 1. If rows were paired by position, its verse 2 would land
        // beside verse 1; paired by number, the first right cell stays empty.
        job.columns.append({QStringLiteral("Genesis 1"),
                            QStringLiteral("Two"),
                            {{2, QStringLiteral("Empty.")}},
                            {},
                            {}});
        // Each cell is padded on its inner side, 12 px here and 12 px in the right cell, so the
        // columns stand 24 px apart.
        const QString left = QStringLiteral(
            "<td width='50%' style='padding-right: 12.00px; padding-bottom: 8.00px;'>");
        const QString right = QStringLiteral(
            "<td width='50%' style='padding-left: 12.00px; padding-bottom: 8.00px;'>");
        QCOMPARE(
            print_html(job),
            head + QStringLiteral("<table width='100%' cellspacing='0' cellpadding='0'>\n") +
                QStringLiteral("<tr>") + left +
                QStringLiteral("<span class='num'>1</span>&nbsp;In the &lt;beginning&gt;.</td>") +
                right + QStringLiteral("</td></tr>\n<tr>") + left +
                QStringLiteral("<span class='num'>2</span>&nbsp;Void.</td>") + right +
                QStringLiteral("<span class='num'>2</span>&nbsp;Empty.</td></tr>\n"
                               "</table>\n</body></html>"));
    }

    // The page shows what the pane shows: the reader's highlight and note (the note's words
    // after the chapter), in one column or beside another edition.
    void the_page_carries_the_marks_of_the_screen_data() {
        QTest::addColumn<bool>("split");
        QTest::newRow("active pane") << false;
        QTest::newRow("split, side by side") << true;
    }
    void the_page_carries_the_marks_of_the_screen() {
        QFETCH(bool, split);
        open_matthew(split);
        f->state->set_note(MATTHEW, 1, 2, QStringLiteral("A note to print"));
        f->state->set_highlight(MATTHEW, 1, 3, 2);
        f->window->refresh_all();
        const PrintJob job = print_job_of(*f->state, 16);
        // Verse 3 carries highlight 2 in the job, before any HTML is made, so a failure here
        // points at print_job_of and not at print_html.
        QCOMPARE(job.columns.front().layer.highlights.value(3), 2);
        const QString html = print_html(job);
        QVERIFY(html.contains(QStringLiteral("<span class='h2'><span class='num'>3</span>")));
        // Highlights count from 1 and the palette's array from 0, so highlight 2 is entry 1. The
        // light palette is asked for because paper is light.
        QVERIFY(html.contains(QLatin1String(palette(false).highlight[1])));
        const QString path = out_file(QStringLiteral("marks.pdf"));
        QVERIFY(control().save_pdf_to(path));
        const QString text = pdf_pages(path).join(QLatin1Char(' '));
        // The note is printed with the number of its verse in front.
        QVERIFY2(text.contains(QStringLiteral("2 A note to print")), qPrintable(text.right(300)));
    }

    // Print to File of the system's dialog writes as Save as PDF does: whole or not at all.
    // A file size limit stands in for a full disk.
    void printing_to_a_file_is_whole_or_nothing_data() {
        QTest::addColumn<QString>("target");  // relative to a fresh folder
        QTest::addColumn<QString>("prepare");
        QTest::newRow("the disk fills") << QStringLiteral("out.pdf") << QStringLiteral("full");
        QTest::newRow("folder is a file")
            << QStringLiteral("file/out.pdf") << QStringLiteral("file");
        QTest::newRow("a folder in the way")
            << QStringLiteral("out.pdf") << QStringLiteral("out.pdf/");
    }
    void printing_to_a_file_is_whole_or_nothing() {
        QFETCH(QString, target);
        QFETCH(QString, prepare);
        open_matthew(true);
        QTemporaryDir dir;
        const QDir root(dir.path());
        // 4000 bytes fit under the 8192 allowed below, so the old file itself stays within the
        // limit while the new PDF does not.
        const QByteArray old(4000, 'o');
        if (prepare.endsWith(QLatin1Char('/'))) {
            QVERIFY(root.mkpath(prepare + QStringLiteral("inside")));
        } else if (prepare == QLatin1String("file")) {
            QVERIFY(testutil::write_bytes(root.filePath(prepare), old));
        } else {
            QVERIFY(testutil::write_bytes(root.filePath(target), old));
        }
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(root.filePath(target));

        // Kept in a variable and checked after the limit is lifted: a failing QVERIFY returns at
        // once and would leave the whole process under the limit for the tests that follow.
        bool printed = false;
        if (prepare == QLatin1String("full")) {
            // No file may grow past 8 KiB: the PDF is larger, the old file smaller.
            rlimit before{};
            QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
            // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored,
            // it lets the write fail with an error, as a full disk would.
            const auto old_signal = ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit = before;
            // Lowers the soft limit and keeps the hard one, since a process without privileges can
            // raise the first again but not the second.
            limit.rlim_cur = 8192;
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
            printed = control().print_to(print_target(printer));
            ::setrlimit(RLIMIT_FSIZE, &before);
            ::signal(SIGXFSZ, old_signal);
        } else {
            printed = control().print_to(print_target(printer));
        }
        QVERIFY(!printed);
        const QStringList messages = ui::recorded_messages();
        QCOMPARE(messages.size(), 1);
        // The same sentence as for Save as PDF, under the title of the action the reader chose.
        QVERIFY2(
            messages.front().startsWith(QStringLiteral("Print: The PDF could not be saved as ") +
                                        root.filePath(target) + QStringLiteral(": ")),
            qPrintable(messages.front()));
        if (prepare == QLatin1String("full")) {
            QCOMPARE(testutil::read_bytes(root.filePath(target)), old);
            // The old file is the sole entry, hidden ones included, so the part written before the
            // limit struck has been removed.
            QCOMPARE(root.entryList(QDir::Files | QDir::Hidden), QStringList{target});
        }
        // The same printer to a good file prints the pages.
        printer.setOutputFileName(out_file(QStringLiteral("printed.pdf")));
        ui::clear_recorded_messages();
        // A failed job must not leave the printer unusable: with a new file name the same object
        // prints.
        QVERIFY(control().print_to(print_target(printer)));
        QVERIFY(pdf_pages(out_file(QStringLiteral("printed.pdf"))).size() >= 1);
    }

    void empty_chapter_says_so() {
        open_matthew(false);
        f->state->set_edition(QStringLiteral("ZERO"));
        f->window->refresh_all();
        const QString path = out_file(QStringLiteral("empty.pdf"));
        // A chapter without text is no failure: the save succeeds and the page itself carries the
        // notice.
        QVERIFY(control().save_pdf_to(path));
        QVERIFY(pdf_pages(path)
                    .join(QLatin1Char(' '))
                    .contains(QStringLiteral("Not available in this edition")));
    }
};

// The moc include that follows is needed because a Q_OBJECT class is declared in a source file;
// without it the class has no meta-object code to link.
QTEST_MAIN(TestPrint)
#include "test_print.moc"
