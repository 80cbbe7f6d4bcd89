// The settings dialog over a real window, state and store: appearance, removing editions,
// and adding editions from a picked file, the download catalogue and typed addresses, the
// downloads served by real HTTP servers on 127.0.0.1.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "appfixture.h"
#include "dialogs/cataloguechooser.h"
#include "dialogs/settingsdialog.h"
#include "dialogs/speechsettings.h"
#include "files/jsonfile.h"
#include "httpfixture.h"
#include "net/download.h"
#include "testutil.h"

using appfix::button;
using testutil::read_bytes;
using testutil::write_bytes;

namespace {

// The exact status line for a database that opens but lacks the tables looked for. Two kinds in
// write_source() expect it, "empty file" and "books only", and so does a catalogue row whose file
// is the "books only" database. Other failures are matched by the prefix "Failed: ", because the
// text after it comes from SQLite.
const QString NOT_AN_EDITION =
    QStringLiteral("Failed: Not an edition database; missing editions or verses table.");

// Reads the rows in display order, for the dialog's editions list and for the chooser's list
// alike. A row holds two lines, so an expected text contains a line break, as in "SPA -
// Reina-Valera\nLanguage: es".
QStringList item_texts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->item(i)->text();
    }
    return texts;
}

// The status line after an addition: each name set apart from the line's direction.
QString added(const QStringList& names) {
    // One name gives "Added: ", U+2068, the name, U+2069. Several names are joined by a comma and
    // a blank outside the isolates. An empty list gives just "Added: ", which is what a file
    // without edition rows is expected to show.
    return QStringLiteral("Added: ") + isolated_names(names);
}

// Edition database files to add, by kind. Returns the status line that merging it gives
// ("Failed: " alone where the engine's own message follows).
QString write_source(const QString& kind, const QString& path) {
    using fixture::write_edition_db;
    // The path must not hold an older database: the branches below create tables, and CREATE TABLE
    // fails where the table already exists. Callers that reuse a path between rows or runs of a
    // test therefore remove the file first.
    const auto books = fixture::standard_books();
    if (kind == "edition") {
        // The last two numbers of chapter_block() multiply to the verse count: 2 chapters of 3
        // verses make the 6 verses that later tests count in the store and read in the catalogue
        // as "6 verses". The final argument adds one book name for the edition.
        write_edition_db(path, books, {{"NEW", "New Edition", "de"}},
                         fixture::chapter_block("NEW", 1, 2, 3), {{"NEW", 1, "Mose"}});
        return added({QStringLiteral("NEW - New Edition")});
    }
    if (kind == "two editions") {
        // Two editions in one file, with 2 verses each and in different books. Merging the file
        // has to bring in both, and the status line has to name them in this order.
        auto verses = fixture::chapter_block("A2", 1, 1, 2);
        const auto more = fixture::chapter_block("B2", 2, 1, 2);
        verses.insert(verses.end(), more.begin(), more.end());
        write_edition_db(path, books, {{"A2", "Alpha", "en"}, {"B2", "Beta", "fr"}}, verses);
        return added({QStringLiteral("A2 - Alpha"), QStringLiteral("B2 - Beta")});
    }
    if (kind == "installed again") {
        // SPA is already among the fixture's four editions. Adding it again is expected to succeed
        // with the ordinary status line instead of reporting a duplicate.
        write_edition_db(path, books, {{"SPA", "Reina-Valera", "es"}},
                         fixture::chapter_block("SPA", 1, 1, 1));
        return added({QStringLiteral("SPA - Reina-Valera")});
    }
    if (kind == "null display name") {
        // With a NULL display name the id stands in for it, so the status line shows "NN - NN".
        write_edition_db(path, books, {{"NN", std::nullopt, "en"}},
                         fixture::chapter_block("NN", 1, 1, 1));
        return added({QStringLiteral("NN - NN")});
    }
    if (kind == "no editions rows") {
        // The tables exist but hold no editions. This counts as a success that added nothing: the
        // status is "Added: " with no name after it, and the tests treat it like the other
        // successful merges.
        write_edition_db(path, books, {}, {});
        return added({});
    }
    if (kind == "empty file") {
        // SQLite opens a file of zero bytes as a valid, empty database. The failure is therefore
        // about missing tables and not about the file format, which is why the message is the same
        // as for "books only".
        write_bytes(path, {});
        return NOT_AN_EDITION;
    }
    if (kind == "books only") {
        // A real SQLite file with a books table but neither editions nor verses. The database
        // object closes the file when the function returns, so the caller can read or serve the
        // finished bytes.
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(
            "CREATE TABLE books (conical INTEGER PRIMARY KEY, osis TEXT, long_name TEXT, "
            "testament TEXT)");
        return NOT_AN_EDITION;
    }
    if (kind == "not SQLite") {
        // Text where SQLite expects its file header. The engine reports this itself, so just the
        // prefix is returned and the caller checks that some message follows it.
        write_bytes(path, "<html>not a database</html>\n");
        return QStringLiteral("Failed: ");
    }
    if (kind == "other columns") {
        // Both required tables are present, so the check for missing tables passes. The editions
        // table has a column lang where the "no books table" kind below has language_subtag, so
        // the merge fails later, with a message from the engine.
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(
            "CREATE TABLE books (conical INTEGER PRIMARY KEY, osis TEXT, long_name TEXT, "
            "testament TEXT);"
            "CREATE TABLE editions (edition_id TEXT PRIMARY KEY, display_name TEXT, lang TEXT);"
            "CREATE TABLE verses (edition_id TEXT, conical INTEGER, chapter INTEGER, "
            "verse INTEGER, verse_text TEXT);"
            "INSERT INTO editions VALUES ('ODD', 'Odd', 'en');"
            "INSERT INTO verses VALUES ('ODD', 1, 1, 1, 'odd');");
        return QStringLiteral("Failed: ");
    }
    if (kind == "no books table") {
        // The counterpart of "books only": editions and verses are there with usable columns, and
        // books is missing. The message differs from NOT_AN_EDITION, which speaks of editions and
        // verses, so again just the prefix is fixed.
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(
            "CREATE TABLE editions (edition_id TEXT PRIMARY KEY, display_name TEXT, "
            "language_subtag TEXT NOT NULL, bcp47_tag TEXT, rights TEXT);"
            "CREATE TABLE verses (edition_id TEXT, conical INTEGER, chapter INTEGER, "
            "verse INTEGER, verse_text TEXT);"
            "INSERT INTO editions VALUES ('NOB', 'No Books', 'en', NULL, NULL);"
            "INSERT INTO verses VALUES ('NOB', 1, 1, 1, 'text');");
        return QStringLiteral("Failed: ");
    }
    // qFatal() ends the process, so a misspelt kind stops the run at once instead of returning an
    // empty expectation. It does not return, which is why no return statement follows.
    qFatal("unknown source kind");
}

// Acts on the "Download .db" chooser once it runs, and records what the status line shows
// meanwhile. The chooser runs modally inside the handler, so a timer drives it.
class ChooserDriver {
public:
    // press: "Download", "Cancel", or "" to leave the chooser alone.
    ChooserDriver(QLabel* status, QString press, int row = 0)
        : status_(status), press_(std::move(press)), row_(row) {
        // The timer is a member and the connection lives no longer than it does, so no tick can
        // reach a destroyed driver. A tick reads the status label, though, so the driver must go
        // before the dialog: tests declare it after the dialog's owner.
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        // A zero interval runs at every pass of the event loop, the handler's single
        // processEvents() included, so no status text is missed.
        timer_.start(0);
    }

    // The distinct status texts in the order they were seen, with repeats in a row kept once.
    // Tests start the driver just before the click, so the first entry is the text the click set
    // and not the one before it.
    QStringList statuses;
    // True once the chooser was found and acted on. Tests use it both ways: a good catalogue must
    // open the chooser, and a faulty one must not.
    bool seen = false;
    QString title;
    QString label;
    QStringList items;
    // The row the chooser itself had made current when it opened, read before the driver moves the
    // selection. It stays -1 if no chooser appeared.
    int current_row = -1;
    bool current_selected = false;
    QStringList buttons;

private:
    void tick() {
        // The status is recorded before any of the reasons to return below, so a driver with an
        // empty press_ still serves as a plain recorder of status texts.
        const QString now = status_->text();
        if (statuses.isEmpty() || statuses.last() != now) {
            statuses << now;
        }
        // activeModalWidget() may be null or some other dialog, the settings dialog among them.
        // The cast and the title check together let through just the chooser.
        auto* chooser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (seen || press_.isEmpty() || chooser == nullptr ||
            chooser->windowTitle() != QStringLiteral("Download .db")) {
            return;
        }
        // Set before the button is clicked, because the timer keeps firing. Later ticks go on
        // recording the status but do not touch a dialog a second time.
        seen = true;
        title = chooser->windowTitle();
        if (auto* l = chooser->findChild<QLabel*>()) {
            label = l->text();
        }
        auto* list = chooser->findChild<QListWidget*>();
        items = item_texts(list);
        current_row = list->currentRow();
        current_selected = list->currentItem() && list->currentItem()->isSelected();
        for (const QPushButton* b : chooser->findChildren<QPushButton*>()) {
            buttons << b->text();
        }
        // Selecting comes last, after the chooser's own state is recorded. The click then ends the
        // chooser's modal loop, so nothing may use the chooser pointer after it.
        list->setCurrentRow(row_);
        button(chooser, press_)->click();
    }

    QLabel* status_;
    QString press_;
    int row_;
    QTimer timer_;
};

// Waits until the dialog's transfer has ended and its end is handled.
bool wait_idle(const SettingsDialog& dialog, int ms = 30000) {
    // qWait() runs the event loop between the checks. A plain sleep would starve the timers and
    // events on this thread, the ChooserDriver's among them, and the dialog could not reach its
    // end.
    QDeadlineTimer deadline(ms);
    while (dialog.busy() && !deadline.hasExpired()) {
        QTest::qWait(10);
    }
    // The answer is the dialog's state and not whether time ran out, so a transfer that ends
    // during the last wait still counts as ended.
    return !dialog.busy();
}

// The pixels of a button's middle (inside its border and rounded corners) that differ
// clearly from the commonest colour there: what its icon draws.
int icon_pixels(QWidget& widget) {
    // Format_RGB32 gives one known pixel layout without transparency, whatever the platform's grab
    // returns, so equal colours have equal keys in the hash.
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Four pixels are cut from each side: a 24 by 24 button leaves an inner square of 16 by 16, at
    // most 256 pixels to count.
    const QRect inner = image.rect().adjusted(4, 4, -4, -4);
    QHash<QRgb, int> counts;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    QRgb background = 0;
    int most = -1;
    // The commonest colour is taken as the background, so the count works under a dark or a light
    // sheet. It relies on the icon covering less of the button than the plain ground does.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    int drawn = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const int distance = std::abs(qRed(pixel) - qRed(background)) +
                                 std::abs(qGreen(pixel) - qGreen(background)) +
                                 std::abs(qBlue(pixel) - qBlue(background));
            // The distance is the sum of the three channel differences, from 0 to 765. A pixel 20
            // off in each channel gives 60 and is not counted, while 21 off in each gives 63 and
            // is. Faint smoothing at the edges thus stays out.
            drawn += distance > 60 ? 1 : 0;
        }
    }
    return drawn;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // Installs itself as the widget's event filter and so sees events before the widget does. Qt
    // drops the filter when this object is destroyed, so a counter may be a local variable of a
    // test.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        // False passes the event on. Returning true would swallow the paint events, and the widget
        // would stop drawing.
        return false;
    }
};

// A response that trickles count bytes, interval_ms apart; the length announced or none.
httpfixture::Reply dripping(int count, int interval_ms, bool announce) {
    // The head goes out with an empty body and the trickle supplies the bytes. With announce the
    // head names count as the length; without it the reply has no length, and closing the
    // connection marks its end, as "Connection: close" says.
    httpfixture::Reply reply =
        httpfixture::send(announce ? httpfixture::response(200, "OK", {}, count)
                                   : QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"));
    for (int i = 0; i < count; ++i) {
        reply.trickle.append("d");
    }
    // The interval times the count sets how long the transfer lasts: 400 bytes at 20 ms take about
    // 8 seconds, which leaves room to look at a running download and cancel it.
    reply.trickle_ms = interval_ms;
    return reply;
}

}  // namespace

// Each test builds its dialog over a fresh fixture, acts on its controls, and then compares four
// places: the widgets, the AppState, the database and the settings file. The two servers and the
// two folders live for the whole run, so tests keep apart by using paths of their own. Messages,
// questions and file names go through the ui recorder, so most tests open no real box.
class TestSettingsDialog : public QObject {
    Q_OBJECT

private:
    // Owns the database, state and main window of one test. init() makes it and cleanup() drops
    // it, so nothing a test stores or removes reaches the next one.
    std::unique_ptr<appfix::Fixture> f;
    QTemporaryDir served;  // the static server's root
    QTemporaryDir picked;  // files the reader picks
    std::unique_ptr<httpfixture::StaticServer> files;
    // Answers by routes that the tests set. Neither init() nor cleanup() clears them, so a test
    // sets the route it needs before it starts the dialog's request.
    httpfixture::ScriptedServer scripted;

    // These look through f at each call, because the fixture changes with every test and one test
    // replaces the state and window midway. A reference kept across such a change would dangle.
    AppState& state() { return *f->state; }
    MainWindow& window() { return *f->window; }

    static QStringList temp_databases() {
        // Lists hidden and system files too, so a leftover with a leading dot would still be
        // found. Subfolders are not searched, which matters because the run's other temporary
        // folders lie in the same place and hold .db files that are meant to be there.
        return QDir(QDir::tempPath())
            .entryList({QStringLiteral("*.db")}, QDir::Files | QDir::Hidden | QDir::System);
    }

    QString working_db_summary() {
        // Row counts of five tables joined by commas, taken before and after an action. Equal
        // strings show that a failed addition left no rows behind in any of these tables. Counts
        // are compared, not contents.
        QStringList parts;
        for (const char* table : {"books", "editions", "verses", "book_names", "bookmarks"}) {
            parts << QString::number(f->count(std::string("SELECT COUNT(*) FROM ") + table));
        }
        return parts.join(',');
    }

    // Sets where the dialog looks for the catalogue and its files. The value must end with a
    // slash, as those of the callers do, so that "cat/" leads to "cat/manifest.json". The variable
    // belongs to the whole process, so init() and cleanup() unset it.
    void use_base(const QString& base) { qputenv("VIRAVEDAD_DOWNLOAD_BASE_URL", base.toUtf8()); }

    // Makes the parent folder but not the file, so a caller can write to the path at once, remove
    // an old file there, or just ask whether it exists.
    QString served_file(const QString& relative) {
        const QString path = served.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        return path;
    }

    void write_manifest(const QString& folder, const QByteArray& body) {
        // QVERIFY returns from this helper and not from the test that called it. A failed write
        // marks the test as failed while its remaining lines still run.
        QVERIFY(write_bytes(served_file(folder + "/manifest.json"), body));
    }

    // A served folder per data row, named after the row without blanks.
    static QString row_folder(const QString& prefix) {
        // In the row "empty body" the prefix "faults/" gives "faults/empty-body". Blanks become
        // hyphens because the name goes into an address, and a folder per row keeps one row's
        // manifest from being served to another.
        return prefix + QString::fromUtf8(QTest::currentDataTag()).replace(' ', '-');
    }

    static void add_source_rows() {
        QTest::addColumn<QString>("kind");
        // The text is both the row's name in the report and the kind given to write_source(), so
        // an entry here needs a matching branch there. The picked file and the typed address share
        // these rows, which holds both ways of adding to the same status lines.
        for (const char* kind :
             {"edition", "two editions", "installed again", "null display name", "no editions rows",
              "empty file", "books only", "not SQLite", "other columns", "no books table"}) {
            QTest::newRow(kind) << QString::fromUtf8(kind);
        }
    }

    nlohmann::ordered_json settings_file() const {
        // A settings file that cannot be read becomes JSON null. Indexing the returned temporary
        // by a key then yields another null, so a comparison such as ["dark_mode"] == false fails
        // the test in the ordinary way and throws nothing.
        return read_json_file(f->settings_path()).value_or(nullptr);
    }

private Q_SLOTS:
    void initTestCase() {
        // While recording is on, messages and questions land in lists the tests read, and file
        // names and answers are supplied beforehand. Without it a box would wait for a person and
        // the run would stand still.
        ui::set_recording(true);
        QVERIFY(served.isValid());
        QVERIFY(picked.isValid());
        files = std::make_unique<httpfixture::StaticServer>(served.path());
        QString error;
        QVERIFY2(files->start(&error), qPrintable(error));
        QVERIFY(scripted.start());
        // The temporary folder must hold no database at the start. Otherwise the comparisons with
        // an empty list after each test would blame a test for a file it did not make.
        QVERIFY(temp_databases().isEmpty());
    }

    void init() {
        // QtTest calls init() before each test function and before each data row, so recorded
        // messages, the base address and the fixture start afresh for every row.
        ui::clear_recorded_messages();
        qunsetenv("VIRAVEDAD_DOWNLOAD_BASE_URL");
        // The fixture's store holds four editions, listed as DOVI_Re, EMPTY, ONE and SPA. Tests
        // rely on that order: row 3 is SPA, and an untouched list has 4 entries.
        f = appfix::Fixture::for_dialogs();
    }

    void cleanup() {
        // The fixture goes first, so whatever its window and state still hold is released before
        // the folder is checked. The check runs after every row, and a download file left behind
        // is thus reported against the test that left it.
        f.reset();
        qunsetenv("VIRAVEDAD_DOWNLOAD_BASE_URL");
        QCOMPARE(temp_databases(), QStringList());
    }

    // ---- The voice list ----------------------------------------------------------------

    // Made-up voices: the grouping never asks an engine, so no machine's voices count.
    void voices_group_by_language_data() {
        QTest::addColumn<QString>("edition_tag");
        QTest::addColumn<QString>("expected");
        // The tag "es" takes in es-MX and es-ES, so Carmen and Diego share one group and it comes
        // first. The remaining groups follow by language name, and the voices inside a group by
        // their own names.
        QTest::newRow("the edition's language first, its variants together")
            << "es"
            << "Spanish: Carmen, Diego | English: Anna, Zed | German: Hans | Klingon: Kor";
        // Matching goes by the language and not the region: "en-GB" brings the whole English group
        // forward. Anna, who is en-US, still stands before Zed, who is en-GB, because names are
        // sorted regardless of region.
        QTest::newRow("a regional edition tag")
            << "en-GB"
            << "English: Anna, Zed | German: Hans | Klingon: Kor "
               "| Spanish: Carmen, Diego";
        // With no match there is no group to bring forward, and the order is purely by language
        // name. An empty tag, in the next row, gives the same result.
        QTest::newRow("no voice speaks the edition's language")
            << "eo"
            << "English: Anna, Zed | German: Hans | Klingon: Kor | Spanish: Carmen, Diego";
        QTest::newRow("no edition tag")
            << ""
            << "English: Anna, Zed | German: Hans | Klingon: Kor | Spanish: Carmen, Diego";
    }
    void voices_group_by_language() {
        QFETCH(QString, edition_tag);
        QFETCH(QString, expected);
        // The input follows neither language nor name, and the two voices of a language do not
        // stand together. Both the grouping and the order in the result must therefore come from
        // group_voices().
        const QList<VoiceChoice> voices = {
            {QStringLiteral("Zed"), QStringLiteral("en-GB"), QStringLiteral("English")},
            {QStringLiteral("Diego"), QStringLiteral("es-MX"), QStringLiteral("Spanish")},
            {QStringLiteral("Hans"), QStringLiteral("de-DE"), QStringLiteral("German")},
            {QStringLiteral("Kor"), QStringLiteral("tlh"), QStringLiteral("Klingon")},
            {QStringLiteral("Carmen"), QStringLiteral("es-ES"), QStringLiteral("Spanish")},
            {QStringLiteral("Anna"), QStringLiteral("en-US"), QStringLiteral("English")},
        };
        QStringList shown;
        for (const VoiceGroup& group : group_voices(voices, edition_tag)) {
            QStringList names;
            for (const VoiceChoice& voice : group.voices) {
                names << voice.name;
            }
            // Flattens the groups into one line, such as "Spanish: Carmen, Diego", so a single
            // comparison covers the order of groups, the order of voices and the heading names.
            shown << group.language_name + QStringLiteral(": ") + names.join(QStringLiteral(", "));
        }
        QCOMPARE(shown.join(QStringLiteral(" | ")), expected);
    }

    // The list shows a heading per language that cannot be chosen, the voices under it.
    void the_voice_list_has_a_heading_per_language() {
        // The source is set for the whole program, not for one dialog, so it must be in place
        // before the constructor runs.
        set_voice_source([] {
            VoiceList list;
            for (const char* name : {"Zed", "Anna"}) {
                list.voices.append({QString::fromLatin1(name), QStringLiteral("en-US"),
                                    QStringLiteral("English")});
            }
            list.voices.append(
                {QStringLiteral("Carmen"), QStringLiteral("es-ES"), QStringLiteral("Spanish")});
            return list;
        });
        // Built as the window builds it, with this list in place of the engine's.
        const auto owned = std::make_unique<SettingsDialog>(state(), &window());
        // Put back at once, before any check can leave the test early. Otherwise dialogs in later
        // tests would still list these made-up voices.
        set_voice_source(nullptr);
        auto* voice = owned->findChild<QComboBox*>(QStringLiteral("voiceChoice"));
        QVERIFY(voice != nullptr);
        voice->showPopup();
        voice->hidePopup();
        QStringList items;
        for (int i = 0; i < voice->count(); ++i) {
            // A heading is told from a voice by having no item data. Brackets are added here so
            // that the comparison shows which rows are headings. The first entry, the language's
            // own voice, does carry data.
            const bool heading = !voice->itemData(i).isValid();
            items << (heading ? QStringLiteral("[%1]") : QStringLiteral("%1"))
                         .arg(voice->itemText(i));
        }
        QCOMPARE(items, (QStringList{"The language's own voice", "[English]", "Anna", "Zed",
                                     "[Spanish]", "Carmen"}));
        auto* model = qobject_cast<QStandardItemModel*>(voice->model());
        QVERIFY(model != nullptr);
        // No flags at all means that the heading is neither enabled nor selectable, so mouse and
        // keys pass over it. Row 2, the first voice below it, must still be enabled.
        QCOMPARE(model->item(1)->flags(), Qt::ItemFlags(Qt::NoItemFlags));
        QVERIFY(model->item(2)->isEnabled());
        QCOMPARE(voice->currentIndex(), 0);
    }

    // ---- Appearance --------------------------------------------------------------------

    void opens_with_the_state_and_writes_nothing() {
        // make() builds the dialog over the fixture's state with the main window as its parent,
        // and parts_of() gathers its controls. The values checked below are those of a state with
        // no settings file behind it.
        const auto owned = f->make<SettingsDialog>();
        SettingsDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        QCOMPARE(dialog.parentWidget(), &window());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(dialog.size(), QSize(620, 560));
        QCOMPARE(parts.dark->text(), QStringLiteral("Dark mode"));
        QVERIFY(parts.dark->isChecked());
        QCOMPARE(parts.font_choice->count(), 2);
        QCOMPARE(parts.font_choice->itemText(0), QStringLiteral("Literata"));
        QCOMPARE(parts.font_choice->itemData(0).toString(), QStringLiteral("literata"));
        QCOMPARE(parts.font_choice->itemText(1), QStringLiteral("Serif"));
        QCOMPARE(parts.font_choice->itemData(1).toString(), QStringLiteral("serif"));
        QCOMPARE(parts.font_choice->currentIndex(), 0);
        QCOMPARE(parts.size_slider->minimum(), 10);
        QCOMPARE(parts.size_slider->maximum(), 28);
        QCOMPARE(parts.size_slider->value(), 16);
        QCOMPARE(parts.size_slider->orientation(), Qt::Horizontal);
        QCOMPARE(parts.size_label->text(), QStringLiteral("Size 16"));
        QCOMPARE(parts.preview->text(),
                 QStringLiteral("In the beginning God created the heavens and the earth."));
        // The preview takes its font from a style sheet, which Qt applies when a widget is
        // polished, normally as it is first shown. The dialog is still hidden here, so polishing
        // is forced before the font is read.
        parts.preview->ensurePolished();
        QCOMPARE(parts.preview->font().families().value(0), QStringLiteral("Literata"));
        QCOMPARE(parts.preview->font().pixelSize(), 16);
        QCOMPARE(
            item_texts(parts.editions),
            (QStringList{"DOVI_Re - World English Bible\nLanguage: en",
                         "EMPTY - Empty Edition\nLanguage: en", "ONE - One Verse\nLanguage: en",
                         "SPA - Reina-Valera\nLanguage: es"}));
        // The item's data holds the bare edition id, separate from the text shown, so the id need
        // not be cut out of "SPA - Reina-Valera".
        QCOMPARE(parts.editions->item(3)->data(Qt::UserRole).toString(), QStringLiteral("SPA"));
        QCOMPARE(parts.url->placeholderText(), QStringLiteral("Download URL (.db)"));
        QVERIFY(parts.status->text().isEmpty());
        for (const char* text :
             {"Done", "Remove Selected Edition", "Pick .db File", "Download .db", "Get"}) {
            QVERIFY2(button(&dialog, QString::fromUtf8(text)), text);
        }
        QStringList headings;
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->text().startsWith(QLatin1String("<h"))) {
                headings << label->text();
            }
        }
        QCOMPARE(headings, (QStringList{"<h2>Settings</h2>", "<h3>Reading Aloud</h3>",
                                        "<h3>Editions</h3>", "<h3>Add Edition</h3>"}));

        dialog.show();
        button(&dialog, QStringLiteral("Done"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Done accepts the dialog but saves nothing by itself. Settings are written when a control
        // changes, so opening and closing must not create the file.
        QVERIFY(!f->settings_exist());
        QVERIFY(ui::recorded_messages().isEmpty());
    }

    void opening_from_the_window_writes_nothing() {
        bool seen = false;
        QTimer poll;
        // open_settings() runs the dialog modally and returns after it has closed. The timer
        // therefore has to be started first, and it presses Done from inside the dialog's own
        // event loop.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget());
            if (dialog != nullptr && !seen) {
                seen = true;
                QCOMPARE(dialog->parentWidget(), &window());
                button(dialog, QStringLiteral("Done"))->click();
            }
        });
        poll.start(5);
        window().open_settings();
        poll.stop();
        // Without this check the test would also pass if no settings dialog had ever appeared.
        QVERIFY(seen);
        QVERIFY(!f->settings_exist());
    }

    void stored_values_show_as_stored_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("font_key");
        QTest::addColumn<int>("font_size");
        QTest::addColumn<QString>("font_text");
        QTest::addColumn<int>("slider");
        QTest::addColumn<QString>("family");  // of the preview, as the reading text takes it
        QTest::newRow("light, serif, 20") << false << "serif" << 20 << "Serif" << 20 << "Georgia";
        // The slider spans 10 to 28, so a stored 40 puts it at 28 while the label reads "Size 40".
        // The row with 5 does the same at the lower end and puts it at 10.
        QTest::newRow("size above the range")
            << true << "literata" << 40 << "Literata" << 28 << "Literata";
        QTest::newRow("hand-edited 99")
            << true << "literata" << 99 << "Literata" << 28 << "Literata";
        QTest::newRow("size below the range")
            << true << "literata" << 5 << "Literata" << 10 << "Literata";
        // An unknown key falls back differently in two places: the choice shows its first item,
        // Literata, while the preview takes Georgia, as the reading text does. The state still
        // reports "comic".
        QTest::newRow("unknown font key") << true << "comic" << 16 << "Literata" << 16 << "Georgia";
    }
    void stored_values_show_as_stored() {
        QFETCH(bool, dark);
        QFETCH(QString, font_key);
        QFETCH(int, font_size);
        QFETCH(QString, font_text);
        QFETCH(int, slider);
        QFETCH(QString, family);
        // As a settings file holds them.
        const QByteArray stored =
            QStringLiteral(R"({"dark_mode": %1, "font_key": "%2", "font_size": %3})")
                .arg(dark ? QStringLiteral("true") : QStringLiteral("false"), font_key)
                .arg(font_size)
                .toUtf8();
        QVERIFY(write_bytes(f->settings_path(), stored));
        // The window refers to the state, so it must go before the state is replaced, and a new
        // one is built over the new state. The file has to be written before this, since the new
        // AppState is to start from it.
        f->window.reset();
        f->state = std::make_unique<AppState>(std::make_unique<BibleRepo>(f->db_path()),
                                              f->settings_path());
        f->window = std::make_unique<MainWindow>(*f->state);

        const auto owned = f->make<SettingsDialog>();
        SettingsDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        QCOMPARE(parts.dark->isChecked(), dark);
        QCOMPARE(parts.font_choice->currentText(), font_text);
        // A size out of the offered range sets the slider at its nearest end, while the label
        // and the preview show it as stored.
        QCOMPARE(parts.size_slider->value(), slider);
        QCOMPARE(parts.size_label->text(), QStringLiteral("Size %1").arg(font_size));
        parts.preview->ensurePolished();
        QCOMPARE(parts.preview->font().families().value(0), family);
        QCOMPARE(parts.preview->font().pixelSize(), font_size);
        // The state and the file keep what was stored until the reader moves a control.
        QCOMPARE(state().font_key(), font_key);
        QCOMPARE(state().font_size(), font_size);
        QCOMPARE(state().dark_mode(), dark);

        // Choosing the item that is already current changes nothing.
        parts.font_choice->setCurrentIndex(parts.font_choice->currentIndex());
        QCOMPARE(state().font_key(), font_key);
        // Compared byte for byte: a rewrite would show even if the values stayed the same, since
        // the spacing would have to match as well.
        QCOMPARE(read_bytes(f->settings_path()), stored);
    }

    void dark_mode_restyles_saves_and_redraws() {
        const auto owned = f->make<SettingsDialog>();
        SettingsDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        dialog.show();
        // The sheet is kept so that the second click can be checked for an exact return to it.
        // Checking just that the sheet changed would not show that dark mode comes back as it was.
        const QString dark_sheet = qApp->styleSheet();
        parts.dark->click();
        QVERIFY(!state().dark_mode());
        // The file is read right after the click with the dialog still open, so the save must
        // happen with the change and not when the dialog closes.
        QVERIFY(settings_file()["dark_mode"] == false);
        const QString light_sheet = qApp->styleSheet();
        QVERIFY(!light_sheet.isEmpty());
        QVERIFY(light_sheet != dark_sheet);
        QVERIFY(dialog.styleSheet().isEmpty());  // the application sheet styles the dialog

        parts.dark->click();
        QVERIFY(state().dark_mode());
        QVERIFY(settings_file()["dark_mode"] == true);
        QCOMPARE(qApp->styleSheet(), dark_sheet);
        QVERIFY(ui::recorded_messages().isEmpty());
    }

    void font_choice_saves_the_key() {
        const auto owned = f->make<SettingsDialog>();
        SettingsDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        // The preview shows the chosen family, as the reading text does, at the same size.
        parts.preview->ensurePolished();
        // Reads the label afresh at each call, so the same expression can be compared before and
        // after each change of the font.
        const auto previewed = [&] { return parts.preview->font().families().value(0); };
        QCOMPARE(previewed(), QStringLiteral("Literata"));
        parts.font_choice->setCurrentIndex(1);
        QCOMPARE(state().font_key(), QStringLiteral("serif"));
        QVERIFY(settings_file()["font_key"] == "serif");
        QCOMPARE(previewed(), QStringLiteral("Georgia"));
        QCOMPARE(parts.preview->font().pixelSize(), state().font_size());
        parts.font_choice->setCurrentIndex(0);
        QCOMPARE(state().font_key(), QStringLiteral("literata"));
        QVERIFY(settings_file()["font_key"] == "literata");
        QCOMPARE(previewed(), QStringLiteral("Literata"));
    }

    void size_saves_and_redraws_the_dialog() {
        const auto owned = f->make<SettingsDialog>();
        SettingsDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        // A current row is set so that its loss can be seen. Rebuilding the list drops its items
        // and the current one with them, which is why currentItem() is null afterwards although
        // the count is still 4.
        parts.editions->setCurrentRow(1);
        parts.size_slider->setValue(21);
        QCOMPARE(state().font_size(), 21);
        QVERIFY(settings_file()["font_size"] == 21);
        QCOMPARE(parts.size_label->text(), QStringLiteral("Size 21"));
        parts.preview->ensurePolished();
        QCOMPARE(parts.preview->font().pixelSize(), 21);
        QCOMPARE(parts.editions->currentItem(), nullptr);  // the list was rebuilt
        QCOMPARE(parts.editions->count(), 4);
    }

    void size_outside_the_range_is_clamped_data() {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("kept");
        QTest::newRow("above") << 40 << 28;
        QTest::newRow("below") << 3 << 10;
    }
    void size_outside_the_range_is_clamped() {
        QFETCH(int, asked);
        QFETCH(int, kept);
        const auto owned = f->make<SettingsDialog>();
        SettingsDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        // Called directly because the slider cannot hold a value outside 10 to 28. Here the value
        // is clamped before it is kept, so 40 becomes 28 in the state, the file and the label. A
        // size read from the file, by contrast, stays as stored.
        dialog.set_size(asked);
        QCOMPARE(state().font_size(), kept);
        QVERIFY(settings_file()["font_size"] == kept);
        QCOMPARE(parts.size_label->text(), QStringLiteral("Size %1").arg(kept));
        QCOMPARE(parts.size_slider->minimum(), 10);
        QCOMPARE(parts.size_slider->maximum(), 28);
    }

    void a_failed_save_is_shown_and_the_change_stays() {
        // A directory where the file should be: every save fails.
        QVERIFY(QDir(f->dir.path()).mkdir(QStringLiteral("settings.json")));
        const auto owned = f->make<SettingsDialog>();
        SettingsDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        parts.size_slider->setValue(22);
        // One change leads to one attempt to save and so to one message. The new size is not taken
        // back: state and label show 22 although nothing could be written.
        QCOMPARE(ui::recorded_messages().size(), 1);
        QCOMPARE(state().font_size(), 22);
        QCOMPARE(parts.size_label->text(), QStringLiteral("Size 22"));
    }

    // ---- Removing editions -------------------------------------------------------------

    void removing_an_edition_moves_its_pane_and_drops_its_bookmarks() {
        // One bookmark in the edition to be removed and one in another. Afterwards the total must
        // be 1 and the count for SPA 0, which shows that the removal took the right one.
        state().store().add_bookmark(QStringLiteral("SPA"), 1, 1, 1);
        state().store().add_bookmark(QStringLiteral("DOVI_Re"), 1, 1, 1);
        state().set_split(true);
        // The second pane stands in SPA at book 2, chapter 3, away from the start. After the
        // removal it must show DOVI_Re at book 1, chapter 1, so the old place is not carried over
        // to the other edition.
        state().go_to_place(1, Place{QStringLiteral("SPA"), 2, 3, std::nullopt});
        window().refresh_all();

        const auto owned = f->make<SettingsDialog>();
        SettingsDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        // Row 3 is SPA in the fixture's list. The button acts on the current item, so the row must
        // be chosen before the click.
        parts.editions->setCurrentRow(3);
        button(&dialog, QStringLiteral("Remove Selected Edition"))->click();

        QCOMPARE(parts.status->text(), QStringLiteral("Edition removed."));
        QCOMPARE(parts.editions->count(), 3);
        QVERIFY(!item_texts(parts.editions).join('\n').contains(QStringLiteral("SPA")));
        QCOMPARE(state().editions().size(), 3);
        QCOMPARE(state().pane(1).edition_id, QStringLiteral("DOVI_Re"));
        QCOMPARE(state().pane(1).conical, 1);
        QCOMPARE(state().pane(1).chapter, 1);
        QCOMPARE(f->count("SELECT COUNT(*) FROM verses WHERE edition_id = 'SPA'"), 0);
        QCOMPARE(f->count("SELECT COUNT(*) FROM bookmarks WHERE edition_id = 'SPA'"), 0);
        QCOMPARE(f->count("SELECT COUNT(*) FROM bookmarks"), 1);
        // The pane's new edition must reach the settings file too. Otherwise the next start would
        // look for an edition that is gone.
        QVERIFY(settings_file()["panes"][1]["edition_id"] == "DOVI_Re");
        QVERIFY(ui::recorded_messages().isEmpty());
    }

    // A file of thirty editions: the status line stretched the dialog off the screen, and a
    // right-to-left override in one name reversed the names after it.
    void a_long_outcome_scrolls_in_its_line_and_each_name_stands_apart() {
        const QString path = f->dir.filePath(QStringLiteral("thirty.db"));
        std::vector<fixture::EditionRow> editions;
        std::vector<fixture::VerseRow> verses;
        QStringList names;
        for (int at = 0; at < 30; ++at) {
            // The number is padded to two digits, so 5 gives "E05" and sorting by id keeps the
            // order of creation, which the expected status line relies on.
            const std::string id =
                QStringLiteral("E%1").arg(at, 2, 10, QLatin1Char('0')).toStdString();
            std::string name = "Edition number " + std::to_string(at);
            if (at == 5) {
                name = "\xE2\x80\xAE" + name;  // U+202E, right-to-left override
            }
            editions.push_back({id, name, "en"});
            const auto block = fixture::chapter_block(id, 1, 1, 1);
            verses.insert(verses.end(), block.begin(), block.end());
            names << QString::fromStdString(id + " - " + name);
        }
        fixture::write_edition_db(path, fixture::standard_books(), editions, verses);
        const auto owned = f->make<SettingsDialog>();
        SettingsDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Measured once the window is exposed, when the layout has settled. Measured earlier, a
        // size change from the layout itself could be taken for one caused by the long text.
        const QSize before = dialog.size();
        auto* area = dialog.findChild<QScrollArea*>(QStringLiteral("statusArea"));
        QVERIFY(area != nullptr);
        const int area_height = area->height();

        ui::set_next_file_name(path);
        dialog.pick_file();
        QCoreApplication::processEvents();
        QStringList isolated;
        for (const QString& name : names) {
            // The isolates are put in by hand here and not through added(), which calls
            // isolated_names() itself. The status line is thus compared with the characters as
            // they should stand, the override in edition 5 included.
            isolated << QChar(0x2068) + name + QChar(0x2069);
        }
        QCOMPARE(parts.status->text(),
                 QStringLiteral("Added: ") + isolated.join(QStringLiteral(", ")));
        QCOMPARE(dialog.size(), before);
        QCOMPARE(area->height(), area_height);
        // Wrapped within the dialog's width, the rest reached by scrolling.
        QVERIFY(parts.status->width() <= area->viewport()->width());
        // A maximum above zero means that the text is taller than the area and can be scrolled.
        // With the unchanged height above, this shows that the line kept its place and lost no
        // text.
        QVERIFY(area->verticalScrollBar()->maximum() > 0);
    }

    // A name's own closing isolate or an isolate left open cannot end the one around it.
    void isolated_names_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("expected");
        // U+2068 opens an isolate whose direction comes from its first strong character, U+2066
        // opens a left-to-right one, and U+2069 closes the innermost one still open.
        const QChar fsi(0x2068);
        const QChar lri(0x2066);
        const QChar pdi(0x2069);
        QTest::newRow("plain") << QStringList{"A - Alpha", "B - Beta"}
                               << QString(fsi) + "A - Alpha" + pdi + ", " + fsi + "B - Beta" + pdi;
        QTest::newRow("an override inside") << QStringList{QString(QChar(0x202E)) + "evil"}
                                            << QString(fsi) + QChar(0x202E) + "evil" + pdi;
        // A closing mark with nothing open inside the name would end the isolate around it, so it
        // is dropped: "a", U+2069, "b" comes out as "ab" between the outer pair.
        QTest::newRow("a stray closing isolate")
            << QStringList{QString("a") + pdi + "b"} << QString(fsi) + "ab" + pdi;
        // Here the name opens an isolate and does not close it. One more U+2069 is added, so that
        // the first closes the name's own isolate and the second the one around it.
        QTest::newRow("an isolate left open")
            << QStringList{QString("a") + lri + "b"} << QString(fsi) + "a" + lri + "b" + pdi + pdi;
        QTest::newRow("none") << QStringList{} << QString();
    }
    void isolated_names() {
        QFETCH(QStringList, names);
        QFETCH(QString, expected);
        // The leading :: is needed: inside the class the plain name means this test function,
        // which hides the function under test.
        QCOMPARE(::isolated_names(names), expected);
    }

    void the_last_edition_is_never_removed() {
        for (const char* id : {"EMPTY", "ONE", "SPA"}) {
            // The editions are taken out through the store, behind the state's back, so
            // refresh_editions() must follow before the dialog is built. Otherwise the list would
            // still show four.
            state().store().remove_edition(QString::fromUtf8(id));
        }
        state().refresh_editions(false);
        const auto owned = f->make<SettingsDialog>();
        SettingsDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        QCOMPARE(parts.editions->count(), 1);
        QPushButton* remove = button(&dialog, QStringLiteral("Remove Selected Edition"));

        remove->click();  // no current item: nothing at all
        QVERIFY(ui::recorded_messages().isEmpty());

        parts.editions->setCurrentRow(0);
        remove->click();
        // A recorded message is its title, a colon and its text. The refusal happens before
        // anything is changed, so the edition stays, the status line stays empty and no settings
        // file appears.
        QCOMPARE(ui::recorded_messages(),
                 QStringList{"Remove Edition: At least one edition must remain installed."});
        QCOMPARE(state().editions().size(), 1);
        QCOMPARE(f->count("SELECT COUNT(*) FROM editions"), 1);
        QVERIFY(parts.status->text().isEmpty());
        QVERIFY(!f->settings_exist());
    }

    void no_current_item_removes_nothing() {
        const auto owned = f->make<SettingsDialog>();
        SettingsDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        button(&dialog, QStringLiteral("Remove Selected Edition"))->click();
        QCOMPARE(state().editions().size(), 4);
        QVERIFY(parts.status->text().isEmpty());
    }

    void a_store_failure_while_removing_shows_a_message() {
        // Removing an edition also touches book_names, so without that table the removal fails
        // with a database error. The table is dropped before the dialog opens, which must still
        // work.
        f->db().exec("DROP TABLE book_names");
        const auto owned = f->make<SettingsDialog>();
        SettingsDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        parts.editions->setCurrentRow(3);
        button(&dialog, QStringLiteral("Remove Selected Edition"))->click();
        QCOMPARE(ui::recorded_messages().size(), 1);
        QVERIFY(parts.status->text().isEmpty());
        QCOMPARE(parts.editions->count(), 4);
        // SPA has 15 verses in the fixture. Finding all of them shows that a removal that fails
        // partway leaves the edition whole.
        QCOMPARE(f->count("SELECT COUNT(*) FROM verses WHERE edition_id = 'SPA'"), 15);
    }

    // ---- Adding editions: a picked file ------------------------------------------------

    void picking_a_file_merges_it_and_keeps_it_data() { add_source_rows(); }
    void picking_a_file_merges_it_and_keeps_it() {
        QFETCH(QString, kind);
        const QString path = picked.filePath(kind + QStringLiteral(".db"));
        // The folder is shared by the whole run, so a file of that name is removed before
        // write_source() creates its tables in it.
        QFile::remove(path);
        const QString expected = write_source(kind, path);
        // The bytes are kept to be compared after the merge, since the file belongs to the reader
        // and must come out unchanged, whether or not the merge succeeds.
        const QByteArray bytes = read_bytes(path);
        const QString before = working_db_summary();
        const int editions_before = state().editions().size();

        const auto owned = f->make<SettingsDialog>();
        SettingsDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        ui::set_next_file_name(path);
        button(&dialog, QStringLiteral("Pick .db File"))->click();

        const QString status = parts.status->text();
        // Where the engine words the message, the test asks for the prefix and at least one
        // character after it. The other kinds have a fixed line and are compared in full.
        if (expected == QLatin1String("Failed: ")) {
            QVERIFY2(status.startsWith(expected) && status.size() > expected.size(),
                     qPrintable(status));
        } else {
            QCOMPARE(status, expected);
        }
        // Goes by the status actually shown, so it covers fixed and engine-worded failures
        // together. A failure must leave row counts, editions and settings as they were. A success
        // must write the settings file, even for the kind that adds no edition.
        if (status.startsWith(QLatin1String("Failed: "))) {
            QCOMPARE(working_db_summary(), before);
            QCOMPARE(state().editions().size(), editions_before);
            QVERIFY(!f->settings_exist());
        } else {
            QCOMPARE(parts.editions->count(), state().editions().size());
            QVERIFY(f->settings_exist());
        }
        QVERIFY(QFile::exists(path));  // a picked file is only read
        QCOMPARE(read_bytes(path), bytes);
        QVERIFY(ui::recorded_messages().isEmpty());
    }

    void a_picked_edition_shows_in_the_list_and_not_in_the_panes() {
        const QString path = picked.filePath(QStringLiteral("new.db"));
        write_source(QStringLiteral("edition"), path);
        const auto owned = f->make<SettingsDialog>();
        SettingsDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        ui::set_next_file_name(path);
        dialog.pick_file();
        QVERIFY(
            item_texts(parts.editions).contains(QStringLiteral("NEW - New Edition\nLanguage: de")));
        // Adding an edition does not switch the reader to it: the first pane keeps DOVI_Re. The 6
        // verses are the 2 chapters of 3 written by the "edition" kind.
        QCOMPARE(state().pane(0).edition_id, QStringLiteral("DOVI_Re"));
        QCOMPARE(f->count("SELECT COUNT(*) FROM verses WHERE edition_id = 'NEW'"), 6);
    }

    // The file dialog's toolbar under the application sheet: each icon shows whole, not as
    // a dot squeezed by the sheet's padding.
    void the_file_dialog_shows_its_toolbar_icons() {
        const auto owned = f->make<SettingsDialog>();
        owned->show();
        QStringList drawn;  // per toolbar button: its name and the pixels its icon covers
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] {
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // Waits for a visible file dialog, since hidden buttons have no drawn icon to measure.
            // A filled list means that the measuring is done, so a late tick does not repeat it.
            if (chooser == nullptr || !drawn.isEmpty() || !chooser->isVisible()) {
                return;
            }
            for (QToolButton* tool : chooser->findChildren<QToolButton*>()) {
                if (tool->isVisible() && !tool->icon().isNull()) {
                    drawn << QStringLiteral("%1 %2").arg(tool->objectName(),
                                                         QString::number(icon_pixels(*tool)));
                }
            }
            // Rejecting ends the file dialog's modal loop. The click on "Pick .db File" further
            // down does not return before that.
            chooser->reject();
        });
        timer.start(20);
        // The recorder would answer with a file name instead of opening a dialog, so it is off for
        // this one click. It goes on again before the checks, which may leave the test early.
        ui::set_recording(false);
        button(owned.get(), QStringLiteral("Pick .db File"))->click();
        ui::set_recording(true);
        QVERIFY2(drawn.size() >= 4, qPrintable(drawn.join(QLatin1String(", "))));
        for (const QString& one : drawn) {
            // An entry is a name, a blank and a count. section() takes what follows the first
            // blank, so an entry ending in " 120" gives 120, which is enough, while an icon
            // squeezed to a dot stays below 80.
            QVERIFY2(one.section(QLatin1Char(' '), 1).toInt() >= 80,
                     qPrintable(drawn.join(QLatin1String(", "))));
        }
    }

    void cancelling_the_file_dialog_does_nothing() {
        const auto owned = f->make<SettingsDialog>();
        SettingsDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        // A marker text tells a status line left alone from one that was cleared or set anew. An
        // empty line at the start could not show the difference.
        parts.status->setText(QStringLiteral("earlier"));
        // An empty file name is what a cancelled file dialog returns, so this plays the reader
        // pressing Cancel.
        ui::set_next_file_name(QString());
        button(&dialog, QStringLiteral("Pick .db File"))->click();
        QCOMPARE(parts.status->text(), QStringLiteral("earlier"));
        QCOMPARE(state().editions().size(), 4);
    }

    // ---- Adding editions: a typed address ----------------------------------------------

    void downloading_a_typed_address_data() { add_source_rows(); }
    void downloading_a_typed_address() {
        QFETCH(QString, kind);
        // The kind is copied into a new QString because replace() works in place and the original
        // is still needed for write_source(). "two editions" is served as "typed/two-editions.db",
        // without a blank in the address.
        const QString file = QStringLiteral("typed/") + QString(kind).replace(' ', '-') + ".db";
        QFile::remove(served_file(file));
        const QString expected = write_source(kind, served_file(file));
        const QString before = working_db_summary();

        const auto owned = f->make<SettingsDialog>();
        SettingsDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        // Blanks and a tab surround the address. The download must ignore them, while the input
        // line must keep the text just as typed, which is compared at the end.
        const QString address = QStringLiteral("  %1%2 \t").arg(files->base(), file);
        parts.url->setText(address);
        // An empty press leaves choosers alone, so the driver just records the status texts and
        // shows that "Downloading database..." was the first.
        ChooserDriver watch(parts.status, QString());
        button(&dialog, QStringLiteral("Get"))->click();
        QVERIFY(wait_idle(dialog));

        const QString status = parts.status->text();
        if (expected == QLatin1String("Failed: ")) {
            QVERIFY2(status.startsWith(expected) && status.size() > expected.size(),
                     qPrintable(status));
        } else {
            QCOMPARE(status, expected);
        }
        if (status.startsWith(QLatin1String("Failed: "))) {
            QCOMPARE(working_db_summary(), before);
        }
        QCOMPARE(parts.url->text(), address);  // the line keeps its text
        QCOMPARE(watch.statuses.value(0), QStringLiteral("Downloading database..."));
        // The downloaded copy must be gone after a failed merge as well as after a good one, so
        // this check stands outside the branches above.
        QCOMPARE(temp_databases(), QStringList());
        QVERIFY(ui::recorded_messages().isEmpty());
    }

    void download_failures_data() {
        QTest::addColumn<QString>("address");  // "{static}" and "{scripted}" name the servers
        QTest::addColumn<QString>("message");  // expected inside the status
        QTest::newRow("404") << "{static}typed/absent.db"
                             << "The server answered 404 File not found.";
        QTest::newRow("500") << "{scripted}error.db"
                             << "The server answered 500 Internal Server Error.";
        // The server names 5000 bytes and closes after 100. The partial file must be reported as a
        // broken transfer and not passed on to the merge.
        QTest::newRow("closed before the announced length")
            << "{scripted}short.db"
            << "The connection was closed after 100 of 5,000 bytes.";
        QTest::newRow("redirect without a location")
            << "{scripted}nowhere.db"
            << "The server answered 302 Found but named no address to go to.";
        // Refusal must come from the announced length, as the server sends a body of one byte.
        // Were the length ignored, the row would end with the message for a connection closed too
        // early.
        QTest::newRow("over the size cap")
            << "{scripted}huge.db"
            << "The download is larger than 512 MiB, the most the program";
        // Port 1 on the loopback address normally has no listener, so the system refuses at once
        // and the row needs no server and no waiting.
        QTest::newRow("refused connection") << "http://127.0.0.1:1/x.db"
                                            << "The server 127.0.0.1 refused the connection.";
        QTest::newRow("ftp") << "ftp://127.0.0.1/x.db"
                             << "only http and https";
        // A missing scheme is not filled in with http. The address is turned down with the same
        // words as ftp.
        QTest::newRow("no scheme") << "127.0.0.1/x.db"
                                   << "only http and https";
    }
    void download_failures() {
        QFETCH(QString, address);
        QFETCH(QString, message);
        using httpfixture::response;
        scripted.route("/error.db",
                       httpfixture::send(response(500, "Internal Server Error", "boom")));
        scripted.route("/short.db",
                       httpfixture::send(response(200, "OK", QByteArray(100, 'x'), 5000)));
        scripted.route("/nowhere.db", httpfixture::send(response(302, "Found", {})));
        // 1LL << 32 is 4,294,967,296 bytes against a limit of 512 MiB, or 536,870,912. The LL
        // matters: shifting a 32-bit int by 32 places is undefined.
        scripted.route("/huge.db", httpfixture::send(response(200, "OK", "x", 1LL << 32)));
        // The servers' base addresses are put in here, so "{static}typed/absent.db" becomes the
        // static server's address followed by "typed/absent.db". Rows without a placeholder pass
        // through unchanged.
        address.replace(QStringLiteral("{static}"), files->base())
            .replace(QStringLiteral("{scripted}"), scripted.base());
        const QString before = working_db_summary();

        const auto owned = f->make<SettingsDialog>();
        SettingsDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        parts.url->setText(address);
        button(&dialog, QStringLiteral("Get"))->click();
        QVERIFY(wait_idle(dialog));
        const QString status = parts.status->text();
        // The prefix tells a failed transfer from a failed merge, which reads "Failed: " alone.
        // The message is looked for inside the line, since some rows hold just a part of it.
        QVERIFY2(status.startsWith(QLatin1String("Download failed: ")) && status.contains(message),
                 qPrintable(status));
        QCOMPARE(working_db_summary(), before);
        QCOMPARE(temp_databases(), QStringList());
        QVERIFY(ui::recorded_messages().isEmpty());
    }

    void a_redirect_is_followed() {
        write_source(QStringLiteral("edition"), served_file(QStringLiteral("moved/new.db")));
        // The redirect leads from one server to the other, so following it means a new connection
        // to another port. The extra header is inserted as it stands and has to bring its own line
        // end.
        scripted.route("/old.db", httpfixture::send(httpfixture::response(
                                      301, "Moved Permanently", {}, std::nullopt,
                                      "Location: " + files->base().toUtf8() + "moved/new.db\r\n")));
        const auto owned = f->make<SettingsDialog>();
        SettingsDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        parts.url->setText(scripted.base() + QStringLiteral("old.db"));
        dialog.download();
        QVERIFY(wait_idle(dialog));
        QCOMPARE(parts.status->text(), added({QStringLiteral("NEW - New Edition")}));
    }

    void a_blank_address_does_nothing_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << " \t  ";
    }
    void a_blank_address_does_nothing() {
        QFETCH(QString, text);
        const auto owned = f->make<SettingsDialog>();
        SettingsDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        parts.status->setText(QStringLiteral("earlier"));
        parts.url->setText(text);
        // The count is taken just before the click, because the server has already answered other
        // tests. An equal count afterwards shows that no request was sent.
        const int requests = scripted.requests();
        button(&dialog, QStringLiteral("Get"))->click();
        QCOMPARE(parts.status->text(), QStringLiteral("earlier"));
        QCOMPARE(parts.url->text(), text);
        QCOMPARE(scripted.requests(), requests);
    }

    // ---- Adding editions: the download catalogue ---------------------------------------

    void catalogue_made_by_the_tool_downloads_the_chosen_edition_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("downloading");
        QTest::addColumn<QString>("added");
        QTest::newRow("first") << 0 << "Downloading New Edition..."
                               << added({QStringLiteral("NEW - New Edition")});
        // The catalogue lists editions, but the download is the file behind the entry. Choosing
        // Alpha fetches the file it shares with Beta, so both appear in the status line.
        QTest::newRow("second") << 1 << "Downloading Alpha..."
                                << added(
                                       {QStringLiteral("A2 - Alpha"), QStringLiteral("B2 - Beta")});
    }
    void catalogue_made_by_the_tool_downloads_the_chosen_edition() {
#ifndef VIRAVEDAD_CATALOGUE_TOOL
        QSKIP("viravedad-catalogue is not built");
#else
        QFETCH(int, row);
        QFETCH(QString, downloading);
        // This local name hides the helper added() for the rest of the function. The expected line
        // was already built by that helper in the data rows.
        QFETCH(QString, added);
        const QString sources = picked.filePath(QStringLiteral("catalogue-sources"));
        QDir().mkpath(sources);
        QFile::remove(sources + "/new-edition.db");
        QFile::remove(sources + "/pair.db");
        write_source(QStringLiteral("edition"), sources + "/new-edition.db");
        write_source(QStringLiteral("two editions"), sources + "/pair.db");
        // The tool gets the output folder first and then the source databases. It fills the served
        // folder "cat", and the order of the sources is the order in which the chooser lists the
        // editions.
        const testutil::Run tool =
            testutil::run_program(QStringLiteral(VIRAVEDAD_CATALOGUE_TOOL),
                                  {served_file(QStringLiteral("cat")), sources + "/new-edition.db",
                                   sources + "/pair.db"});
        QVERIFY2(tool.exit_code == 0, qPrintable(tool.err));
        use_base(files->base() + QStringLiteral("cat/"));

        const auto owned = f->make<SettingsDialog>();
        SettingsDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        ChooserDriver chooser(parts.status, QStringLiteral("Download"), row);
        button(&dialog, QStringLiteral("Download .db"))->click();
        QVERIFY(wait_idle(dialog));

        QVERIFY(chooser.seen);
        QCOMPARE(chooser.title, QStringLiteral("Download .db"));
        QCOMPARE(chooser.label, QStringLiteral("Choose an edition to download."));
        QCOMPARE(chooser.items,
                 (QStringList{"New Edition\nNEW - de - 6 verses", "Alpha\nA2 - en - 2 verses",
                              "Beta\nB2 - fr - 2 verses"}));
        // These two values were recorded before the driver chose its row, so they describe the
        // chooser as it opened: the first entry current and selected, ready for Enter.
        QCOMPARE(chooser.current_row, 0);
        QVERIFY(chooser.current_selected);
        QCOMPARE(chooser.buttons, (QStringList{"Cancel", "Download"}));
        QCOMPARE(chooser.statuses.value(0), QStringLiteral("Loading downloads..."));
        QVERIFY2(chooser.statuses.contains(downloading), qPrintable(chooser.statuses.join(" | ")));
        QCOMPARE(parts.status->text(), added);
        // "Added: " takes 7 characters and the opening isolate one more, so the name starts at
        // index 8. mid(8, 2) gives "NE" in the first row and "A2" in the second, enough to find
        // the new edition in the list.
        QVERIFY(item_texts(parts.editions).join('\n').contains(added.mid(8, 2)));
        QVERIFY(f->settings_exist());
        QCOMPARE(temp_databases(), QStringList());
#endif
    }

    void cancelling_the_chooser_empties_the_status() {
        // The manifest names x.db, but no such file is written. A download started in spite of
        // Cancel would end with a failure in the status line, so the empty line also shows that
        // none was made.
        write_manifest(
            QStringLiteral("cancel"),
            R"({"editions": [{"display_name": "N", "edition_id": "X", "file": "x.db"}]})");
        use_base(files->base() + QStringLiteral("cancel/"));
        const auto owned = f->make<SettingsDialog>();
        SettingsDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        ChooserDriver chooser(parts.status, QStringLiteral("Cancel"));
        const int editions = state().editions().size();
        dialog.download_from_catalogue();
        QVERIFY(wait_idle(dialog));
        QVERIFY(chooser.seen);
        QCOMPARE(parts.status->text(), QString());
        QCOMPARE(state().editions().size(), editions);
    }

    void catalogue_entries_and_their_fallbacks_data() {
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("status");
        QTest::newRow("entry without file")
            << QByteArray(R"({"editions": [{"display_name": "N", "edition_id": "X",
                 "bcp47_tag": "en", "verse_count": 3}]})")
            << "N\nX - en - 3 verses"
            << "Download entry has no file.";
        // A null file counts as a missing one. Such an entry is still listed, and the fault shows
        // once the reader chooses it.
        QTest::newRow("entry with a null file")
            << QByteArray(
                   R"({"editions": [{"display_name": "N", "edition_id": "X", "file": null}]})")
            << "N\nX -  - 0 verses"
            << "Download entry has no file.";
        // A bare string instead of an object gives an entry with every field at its default: empty
        // name, id and tag, and 0 verses. It leaves the catalogue readable and is refused for
        // having no file.
        QTest::newRow("entry that is not an object")
            << QByteArray(R"({"editions": ["new-edition.db"]})") << "\n -  - 0 verses"
            << "Download entry has no file.";
        // Neither bcp47_tag nor language_subtag is given, so the place between the hyphens stays
        // empty. The tag is for display and the download goes ahead without it.
        QTest::newRow("neither tag")
            << QByteArray(R"({"editions": [{"display_name": "N", "edition_id": "X",
                 "verse_count": 7, "file": "new-edition.db"}]})")
            << "N\nX -  - 7 verses" << added({QStringLiteral("NEW - New Edition")});
        QTest::newRow("file that is not an edition database")
            << QByteArray(R"({"editions": [{"display_name": "Junk", "edition_id": "J",
                 "language_subtag": "xx", "file": "books-only.db"}]})")
            << "Junk\nJ - xx - 0 verses" << NOT_AN_EDITION;
        QTest::newRow("file missing on the server")
            << QByteArray(R"({"editions": [{"display_name": "Gone", "edition_id": "G",
                 "file": "absent.db"}]})")
            << "Gone\nG -  - 0 verses"
            << "Download failed: The server answered 404 File not found.";
    }
    void catalogue_entries_and_their_fallbacks() {
        QFETCH(QByteArray, manifest);
        QFETCH(QString, item);
        QFETCH(QString, status);
        const QString folder = row_folder(QStringLiteral("entries/"));
        write_manifest(folder, manifest);
        // Both files are put in every row's folder, although a manifest names at most one. What a
        // row downloads thus depends on its manifest alone, and "absent.db" is the name that is
        // not there.
        write_source(QStringLiteral("edition"), served_file(folder + "/new-edition.db"));
        write_source(QStringLiteral("books only"), served_file(folder + "/books-only.db"));
        const QString base = files->base() + folder + "/";
        use_base(base);

        const auto owned = f->make<SettingsDialog>();
        SettingsDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        ChooserDriver chooser(parts.status, QStringLiteral("Download"));
        button(&dialog, QStringLiteral("Download .db"))->click();
        QVERIFY(wait_idle(dialog));
        QVERIFY(chooser.seen);
        QCOMPARE(chooser.items, QStringList{item});
        QCOMPARE(parts.status->text(), QString(status).replace(QStringLiteral("{base}"), base));
        QCOMPARE(temp_databases(), QStringList());
        QVERIFY(QFile::exists(served_file(folder + "/books-only.db")));
    }

    void an_entry_without_a_name_downloads_under_its_file_name() {
        // Served slowly, so that the status line can be seen during the download.
        const QString source = picked.filePath(QStringLiteral("slow-source.db"));
        QFile::remove(source);
        write_source(QStringLiteral("edition"), source);
        const QByteArray bytes = read_bytes(source);
        // The head announces the full length with an empty body, and the trickle below delivers
        // the bytes. A wrong length here would make the client see a broken transfer.
        httpfixture::Reply slow =
            httpfixture::send(httpfixture::response(200, "OK", {}, bytes.size()));
        // The step is a quarter of the size plus one, which gives at most four pieces: 8192 bytes
        // go out as 2049, 2049, 2049 and 2045. The plus one also keeps the step above zero for a
        // tiny file.
        for (qsizetype at = 0; at < bytes.size(); at += bytes.size() / 4 + 1) {
            slow.trickle.append(bytes.mid(at, bytes.size() / 4 + 1));
        }
        slow.trickle_ms = 60;
        scripted.route("/noname/new-edition.db", slow);
        scripted.route("/noname/manifest.json",
                       httpfixture::send(httpfixture::response(
                           200, "OK",
                           R"({"editions": [{"display_name": "", "edition_id": "NEW",
                               "language_subtag": "de", "verse_count": 6,
                               "file": "new-edition.db"}]})")));
        use_base(scripted.base() + QStringLiteral("noname/"));

        const auto owned = f->make<SettingsDialog>();
        SettingsDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        ChooserDriver chooser(parts.status, QStringLiteral("Download"));
        dialog.download_from_catalogue();
        QVERIFY(wait_idle(dialog));
        // Two fallbacks for one empty name: the chooser shows the edition id in its place, while
        // the status line during the download shows the file name.
        QCOMPARE(chooser.items, QStringList{"NEW\nNEW - de - 6 verses"});
        QVERIFY2(chooser.statuses.contains(QStringLiteral("Downloading new-edition.db...")),
                 qPrintable(chooser.statuses.join(" | ")));
        QCOMPARE(parts.status->text(), added({QStringLiteral("NEW - New Edition")}));
    }

    void catalogue_faults_data() {
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<QString>("status");
        // A missing, empty or null list and a list of the wrong type all count as a catalogue with
        // nothing in it. The messages that begin "Could not load downloads" are for bodies that
        // cannot be read as a catalogue.
        QTest::newRow("no editions key")
            << QByteArray(R"({"version": 1})") << "No downloads found.";
        QTest::newRow("empty editions")
            << QByteArray(R"({"editions": []})") << "No downloads found.";
        QTest::newRow("null editions")
            << QByteArray(R"({"editions": null})") << "No downloads found.";
        QTest::newRow("editions not an array")
            << QByteArray(R"({"editions": {"file": "x.db"}})") << "No downloads found.";
        QTest::newRow("empty body")
            << QByteArray()
            << "Could not load downloads: The catalogue is not valid JSON (line 1, column 1).";
        // The length is given because QByteArray would otherwise stop at the NUL. The JSON takes
        // 16 characters, the NUL is the 17th, hence "column 17", and "<html>" brings the total to
        // 23.
        QTest::newRow("NUL byte and garbage after the JSON")
            << QByteArray("{\"editions\": []}\0<html>", 23)
            << "Could not load downloads: The catalogue is not valid JSON (a NUL byte at line 1, "
               "column 17).";
        QTest::newRow("array top level")
            << QByteArray(R"([{"file": "x.db"}])")
            << "Could not load downloads: The catalogue's top level is not a JSON object.";
        QTest::newRow("byte-order mark")
            << QByteArray("\xEF\xBB\xBF{\"editions\": [{\"file\": \"x.db\"}]}")
            << "Could not load downloads: The catalogue begins with a byte-order mark.";
        // The byte 0xFF cannot occur in UTF-8 at all. The fault sits inside a string of otherwise
        // valid JSON, so it must be found as an encoding error and not as a syntax error.
        QTest::newRow("invalid UTF-8")
            << QByteArray("{\"editions\": [{\"display_name\": \"\xFF\", \"file\": \"x.db\"}]}")
            << "Could not load downloads: The catalogue is not valid UTF-8.";
    }
    void catalogue_faults() {
        QFETCH(QByteArray, manifest);
        QFETCH(QString, status);
        const QString folder = row_folder(QStringLiteral("faults/"));
        write_manifest(folder, manifest);
        use_base(files->base() + folder + "/");
        const auto owned = f->make<SettingsDialog>();
        SettingsDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        ChooserDriver chooser(parts.status, QStringLiteral("Download"));
        dialog.download_from_catalogue();
        QVERIFY(wait_idle(dialog));
        QVERIFY(!chooser.seen);
        // Compared by its beginning, so a message may carry more detail after the part given in
        // the row. That the chooser did not open is checked separately.
        QVERIFY2(parts.status->text().startsWith(status), qPrintable(parts.status->text()));
        QCOMPARE(chooser.statuses.value(0), QStringLiteral("Loading downloads..."));
    }

    void a_missing_catalogue_cannot_be_loaded() {
        use_base(files->base() + QStringLiteral("nowhere/"));
        const auto owned = f->make<SettingsDialog>();
        SettingsDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        dialog.download_from_catalogue();
        QVERIFY(wait_idle(dialog));
        QCOMPARE(parts.status->text(),
                 QStringLiteral("Could not load downloads: The server answered 404 File not "
                                "found."));
    }

    void a_catalogue_that_never_answers_times_out() {
        // The server takes the request and sends nothing, so the client's own time limit is the
        // one thing that can end the wait.
        scripted.route("/silent/manifest.json", httpfixture::stall());
        use_base(scripted.base() + QStringLiteral("silent/"));
        const auto owned = f->make<SettingsDialog>();
        SettingsDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        // The reader waits 20 seconds; the test makes it short and sees the same message.
        QCOMPARE(dialog.catalogue_timeout(), 20000);
        dialog.set_catalogue_timeout(300);
        dialog.download_from_catalogue();
        QVERIFY(wait_idle(dialog));
        QCOMPARE(parts.status->text(),
                 QStringLiteral("Could not load downloads: No answer from the server for 0.3 "
                                "seconds."));
        // A typed address has the same bound.
        QCOMPARE(dialog.download_timeout(), 20000);
        dialog.set_download_timeout(300);
        // The same silent route serves as a typed address. It ends through the other limit and
        // with the other prefix, "Download failed: ", so the two limits are seen to work
        // separately.
        parts.url->setText(scripted.base() + QStringLiteral("silent/manifest.json"));
        dialog.download();
        QVERIFY(wait_idle(dialog));
        QCOMPARE(parts.status->text(),
                 QStringLiteral("Download failed: No answer from the server for 0.3 seconds."));
        QCOMPARE(temp_databases(), QStringList());
    }

    // ---- A running download --------------------------------------------------------------

    void a_running_download_shows_progress_and_blocks_other_actions_data() {
        QTest::addColumn<bool>("announce");
        QTest::newRow("length announced") << true;
        QTest::newRow("no length") << false;
    }
    void a_running_download_shows_progress_and_blocks_other_actions() {
        QFETCH(bool, announce);
        // 400 bytes at 20 ms apart last about 8 seconds, long enough for the checks below. The
        // test cancels the transfer and does not wait for its end.
        scripted.route("/drip.db", dripping(400, 20, announce));
        const auto owned = f->make<SettingsDialog>();
        SettingsDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        window().show();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const int editions = state().editions().size();
        parts.editions->setCurrentRow(0);
        // Created after the window has been shown and exposed. It watches the main window, which
        // lies behind the modal dialog and must go on drawing during a transfer.
        PaintCounter window_paints(&window());

        parts.url->setText(scripted.base() + QStringLiteral("drip.db"));
        QTest::mouseClick(button(&dialog, QStringLiteral("Get")), Qt::LeftButton);
        QVERIFY(dialog.busy());
        QCOMPARE(parts.status->text(), QStringLiteral("Downloading database..."));
        QVERIFY(parts.progress->isVisible());
        QVERIFY(parts.cancel_button->isVisible());
        // Exactly one temporary database exists while the transfer runs. This gives weight to the
        // later check for none: the file was there and was removed.
        QCOMPARE(temp_databases().size(), 1);
        if (announce) {
            QTRY_VERIFY_WITH_TIMEOUT(parts.progress->value() > 0, 5000);
            const int earlier = parts.progress->value();
            // A second, higher value shows that the bar moves with the data and does not just jump
            // once. The bar runs to 1000, so one of the 400 bytes is worth 2.5 steps.
            QTRY_VERIFY_WITH_TIMEOUT(parts.progress->value() > earlier, 5000);
            QCOMPARE(parts.progress->maximum(), 1000);
        } else {
            QTest::qWait(200);
            QCOMPARE(parts.progress->maximum(), 0);  // a busy bar
        }
        // Clicks on the other controls do nothing, now or later.
        for (const char* text :
             {"Done", "Remove Selected Edition", "Pick .db File", "Download .db", "Get"}) {
            QPushButton* other = button(&dialog, QString::fromLatin1(text));
            // The button is checked for being disabled and then clicked all the same. Had the
            // click on Done been kept for later, the dialog would be closed by the check that
            // follows the loop.
            QVERIFY2(!other->isEnabled(), text);
            QTest::mouseClick(other, Qt::LeftButton);
        }
        QVERIFY(dialog.isVisible());
        // The window behind keeps repainting.
        window().update();
        // update() just asks for a repaint, which happens in the event loop. The macro runs the
        // loop while it waits, so a handler that blocked it would show up here.
        QTRY_VERIFY_WITH_TIMEOUT(window_paints.paints > 0, 5000);

        QTest::mouseClick(parts.cancel_button, Qt::LeftButton);
        // Checked before wait_idle() lets the event loop run, so the file must be gone by the time
        // the click on Cancel returns.
        QCOMPARE(temp_databases(), QStringList());  // at once
        QVERIFY(wait_idle(dialog, 2000));
        QCOMPARE(parts.status->text(), QStringLiteral("Cancelled."));
        QVERIFY(!parts.progress->isVisible());
        QVERIFY(button(&dialog, QStringLiteral("Done"))->isEnabled());
        QVERIFY(dialog.isVisible());
        QCOMPARE(state().editions().size(), editions);
        QVERIFY(ui::recorded_messages().isEmpty());
    }

    // Escape and the close control ask before they drop a running download: "Yes" cancels
    // it and closes, "No" (or a closed box) leaves both running; closing the window cancels.
    void closing_during_a_download_asks_first_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closes");
        // Kept as int because the data column holds int. NoButton means that no answer is
        // supplied, which stands for a box closed without a choice.
        const int yes = QMessageBox::Yes, no = QMessageBox::No, none = QMessageBox::NoButton;
        QTest::newRow("Escape, yes") << "escape" << yes << true << true;
        QTest::newRow("Escape, no") << "escape" << no << true << false;
        QTest::newRow("Escape, box closed") << "escape" << none << true << false;
        QTest::newRow("close control, yes") << "close" << yes << true << true;
        QTest::newRow("close control, no") << "close" << no << true << false;
        // Closing the main window cancels without asking, so this row expects no question, and no
        // answer is set for it.
        QTest::newRow("main window") << "window" << none << false << true;
    }
    void closing_during_a_download_asks_first() {
        QFETCH(QString, how);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closes);
        scripted.route("/drip.db", dripping(400, 20, true));
        const auto owned = f->make<SettingsDialog>();
        SettingsDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        parts.url->setText(scripted.base() + QStringLiteral("drip.db"));
        dialog.download();
        // Waits until bytes have arrived, so the closing really meets a transfer in progress and
        // not one that is still connecting.
        QTRY_VERIFY_WITH_TIMEOUT(parts.progress->value() > 0, 5000);
        // An answer is set just where the row has one. It must be in place before the key press or
        // close below, since the question is asked and answered inside that call.
        if (answer != QMessageBox::NoButton) {
            ui::set_next_answer(static_cast<QMessageBox::StandardButton>(answer));
        }
        if (how == QLatin1String("escape")) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else if (how == QLatin1String("close")) {
            dialog.close();
        } else {
            window().close();
        }
        QCOMPARE(ui::recorded_questions(),
                 asked ? QStringList{"Download: Cancel the download?"} : QStringList{});
        if (closes) {
            QCOMPARE(temp_databases(), QStringList());
            QVERIFY(wait_idle(dialog, 2000));
            QCOMPARE(parts.status->text(), QStringLiteral("Cancelled."));
            // The main window's row makes no claim about the dialog's own visibility. The row is
            // about the cancelled download, the removed file and the absent question.
            if (how != QLatin1String("window")) {
                QVERIFY(!dialog.isVisible());
            }
            return;
        }
        // Still open, still downloading: the bar goes on.
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.busy());
        // The bar is read after the question was answered with "No" and then has to pass that
        // value. A dialog that stayed open but had stopped its transfer would fail here.
        const int earlier = parts.progress->value();
        QTRY_VERIFY_WITH_TIMEOUT(parts.progress->value() > earlier, 5000);
        QCOMPARE(parts.status->text(), QStringLiteral("Downloading database..."));
        QTest::mouseClick(parts.cancel_button, Qt::LeftButton);
        QVERIFY(wait_idle(dialog, 2000));
        QCOMPARE(parts.status->text(), QStringLiteral("Cancelled."));
        QVERIFY(dialog.isVisible());
        // Once nothing runs, Escape closes without a question.
        ui::clear_recorded_messages();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QVERIFY(ui::recorded_questions().isEmpty());
    }

    void enter_in_the_address_line_downloads() {
        write_source(QStringLiteral("edition"), served_file(QStringLiteral("enter/new.db")));
        const auto owned = f->make<SettingsDialog>();
        SettingsDialog& dialog = *owned;
        const auto parts = appfix::parts_of(dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        parts.url->setFocus();
        // Typed key by key into the focused line, as a reader would. The exposed window above is
        // needed first, since keys go to widgets that are shown.
        QTest::keyClicks(parts.url, files->base() + QStringLiteral("enter/new.db"));
        QTest::keyClick(parts.url, Qt::Key_Return);
        QVERIFY(dialog.isVisible());  // Enter does not end the dialog
        QVERIFY(wait_idle(dialog));
        QCOMPARE(parts.status->text(), added({QStringLiteral("NEW - New Edition")}));
        QCOMPARE(parts.url->text(), files->base() + QStringLiteral("enter/new.db"));
        // Enter in the editions list must not close the dialog either. In a QDialog an Enter that
        // the focused widget leaves unused can press a button, Done among them.
        QTest::keyClick(parts.editions, Qt::Key_Return);
        QVERIFY(dialog.isVisible());
    }

    void the_chooser_downloads_on_enter_and_double_click_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Enter") << "enter";
        QTest::newRow("double-click") << "double";
    }
    void the_chooser_downloads_on_enter_and_double_click() {
        QFETCH(QString, how);
        // The chooser is tested by itself, without a server or a settings dialog. The first entry
        // has no display name, and the second has a long one that needs wrapping.
        QList<CatalogueEntry> entries(2);
        entries[0].edition_id = QStringLiteral("A");
        entries[0].file = QStringLiteral("a.db");
        entries[1].display_name = QStringLiteral(
            "A name long enough to be cut in a narrow list, "
            "which the chooser shows whole");
        entries[1].edition_id = QStringLiteral("B");
        entries[1].file = QStringLiteral("b.db");
        CatalogueChooser chooser(entries);
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        auto* list = chooser.findChild<QListWidget*>();
        QVERIFY(button(&chooser, QStringLiteral("Download"))->isDefault());
        QVERIFY(list->wordWrap());
        if (how == QLatin1String("enter")) {
            // Row 1 is chosen on purpose: the chooser starts on row 0, so getting "b.db" at the
            // end shows that the selection was followed and not the default.
            list->setCurrentRow(1);
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            // visualItemRect() gives coordinates of the list's viewport, so the clicks go to the
            // viewport and not to the list widget, whose frame would shift them.
            const QRect rect = list->visualItemRect(list->item(1));
            // A double-click is a click and then the double-click event on the same place.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        }
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        QCOMPARE(chooser.chosen().file, QStringLiteral("b.db"));
    }
};

int main(int argc, char** argv) {
    // Downloads make their temporary files in QDir::tempPath(); a directory of this run's own
    // shows that none is left behind, whatever else runs on the machine.
    QTemporaryDir temp_root;
    // Without a private folder the checks for leftover files would look at a folder shared with
    // other programs, so the run ends as failed before any test starts.
    if (!temp_root.isValid()) {
        return 1;
    }
    // Qt reads TMPDIR when it asks for the temporary path on Unix. It must be set before the test
    // object exists, because that object's own temporary folders are made in its constructor.
    // temp_root is declared first and so is destroyed last, after everything that lies inside it.
    qputenv("TMPDIR", QFile::encodeName(temp_root.path()));
    QApplication app(argc, argv);
    TestSettingsDialog test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_settingsdialog.moc"
