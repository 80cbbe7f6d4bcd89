// Reading aloud through the real window: what reaches the speech engine through the toolkit's
// own engine interface (the verse texts in order, the language and the voice, pause, resume,
// stop), the verse read marked in its pane, a chapter change that stops the reading, the
// option that goes on into the next chapter, the play controls when no engine answers, and
// the settings of reading aloud. One case runs the real speech-dispatcher when it is there.

#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTextToSpeech>
#include <QtPlugin>

#include "appfixture.h"
#include "dialogs/speechsettings.h"
#include "reading/speechrecord.h"
#include "speechrecorder.h"
#include "views/readaloud.h"
#include "views/readaloudbar.h"

Q_IMPORT_PLUGIN(RecorderPlugin)

using appfix::Fixture;
using appfix::Texts;

namespace {

// "DOVI_Re 1 1:1" and so on: the texts of the reading fixture's Genesis.
QString genesis(int chapter, int verse, const char* edition = "DOVI_Re") {
    return QStringLiteral("%1 1 %2:%3")
        .arg(QLatin1String(edition), QString::number(chapter), QString::number(verse));
}

void finish_verse() {
    QVERIFY(RecorderEngine::current() != nullptr);
    RecorderEngine::current()->finish();
    // The next verse is handed over once the engine's handler has returned, and marked
    // after that.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The key, and the verse it hands to the engine marked in its pane.
void press(QWidget* window, const QKeySequence& key) {
    QTest::keySequence(window, key);
    QCoreApplication::processEvents();
}

}  // namespace

class TestReadAloud : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        ReadAloud::set_engine_name(QStringLiteral("recorder"));
        RecorderEngine::log().clear();
    }

    void engine_starts_at_first_use_only() {
        Fixture f;
        f.open();
        QVERIFY(f.window->read_aloud_if_made() == nullptr);
        QVERIFY(f.window->findChild<ReadAloudBar*>() == nullptr);
        QVERIFY(RecorderEngine::current() == nullptr);
        QVERIFY(!QFile::exists(speech_file_beside(f.settings_path())));
    }

    void reads_the_chapter_verse_by_verse_and_marks_each() {
        Fixture f;
        f.open();
        press(f.window.get(), MainWindow::read_key());
        ReadAloud& reader = f.window->read_aloud();
        QCOMPARE(reader.phase(), ReadAloud::Phase::Reading);
        QCOMPARE(RecorderEngine::said(), QStringList{genesis(1, 1)});
        QCOMPARE(f.state->marked_verse(0), std::optional<int>(1));
        QVERIFY(f.pane(0).html().contains(QLatin1String("<p id='v1' class='target'>")));
        auto* bar = f.window->findChild<ReadAloudBar*>();
        QVERIFY(bar != nullptr && bar->isVisible());
        for (int verse = 2; verse <= 4; ++verse) {
            finish_verse();
            QCOMPARE(RecorderEngine::said().last(), genesis(1, verse));
            QCOMPARE(f.state->marked_verse(0), std::optional<int>(verse));
        }
        finish_verse();
        // The chapter's end: nothing more is said, and the pane stays where it is.
        QCOMPARE(RecorderEngine::said().size(), 4);
        QCOMPARE(reader.phase(), ReadAloud::Phase::Idle);
        QCOMPARE(f.state->pane(0).chapter, 1);
        QVERIFY(!bar->isVisible());
        // Verse numbers are never read.
        for (const QString& text : RecorderEngine::said()) {
            QVERIFY(!text.startsWith(QLatin1Char('1')));
        }
    }

    void starts_at_the_marked_verse_or_from_the_menu() {
        Fixture f;
        f.open();
        f.window->go_to_reference(QStringLiteral("Genesis 1:3"));
        press(f.window.get(), MainWindow::read_key());
        QCOMPARE(RecorderEngine::said(), QStringList{genesis(1, 3)});
        press(f.window.get(), MainWindow::stop_reading_key());
        QCOMPARE(f.window->read_aloud().phase(), ReadAloud::Phase::Idle);
        QCOMPARE(RecorderEngine::log().last(), QStringLiteral("stop"));
        // Escape in the text stops as well, while reading.
        press(f.window.get(), MainWindow::read_key());
        QCOMPARE(f.window->read_aloud().phase(), ReadAloud::Phase::Reading);
        QTest::keyClick(f.parts(0).browser, Qt::Key_Escape);
        QCOMPARE(f.window->read_aloud().phase(), ReadAloud::Phase::Idle);

        // "Read aloud from here" on verse 2.
        RecorderEngine::log().clear();
        const appfix::PaneParts parts = f.parts(0);
        std::unique_ptr<QMenu> menu(
            f.pane(0).make_context_menu(appfix::verse_number_position(parts.browser, 2)));
        QAction* read = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == QLatin1String("Read aloud from here")) {
                read = action;
            }
        }
        QVERIFY(read != nullptr && read->isEnabled());
        read->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(RecorderEngine::said(), QStringList{genesis(1, 2)});
        QCOMPARE(f.state->marked_verse(0), std::optional<int>(2));
    }

    void pause_resume_and_stop_reach_the_engine() {
        Fixture f;
        f.open();
        press(f.window.get(), MainWindow::read_key());
        press(f.window.get(), MainWindow::read_key());
        QCOMPARE(f.window->read_aloud().phase(), ReadAloud::Phase::Paused);
        QCOMPARE(RecorderEngine::log().last(), QStringLiteral("pause"));
        press(f.window.get(), MainWindow::read_key());
        QCOMPARE(f.window->read_aloud().phase(), ReadAloud::Phase::Reading);
        QCOMPARE(RecorderEngine::log().last(), QStringLiteral("resume"));
        finish_verse();
        QCOMPARE(RecorderEngine::said().last(), genesis(1, 2));
        press(f.window.get(), MainWindow::stop_reading_key());
        QCOMPARE(RecorderEngine::log().last(), QStringLiteral("stop"));
        // The stop's own "ready" starts nothing, and the verse read stays marked.
        QCoreApplication::processEvents();
        QCOMPARE(RecorderEngine::said().size(), 2);
        QCOMPARE(f.state->marked_verse(0), std::optional<int>(2));
    }

    void a_move_by_the_reader_stops_the_reading() {
        Fixture f;
        f.open();
        press(f.window.get(), MainWindow::read_key());
        f.window->navigate([](AppState& s) { s.next_chapter(); });
        QCOMPARE(f.window->read_aloud().phase(), ReadAloud::Phase::Idle);
        QCOMPARE(RecorderEngine::log().last(), QStringLiteral("stop"));
        finish_verse();
        QCOMPARE(RecorderEngine::said().size(), 1);
        // Zoom redraws the same chapter: that is no move.
        RecorderEngine::log().clear();
        press(f.window.get(), MainWindow::read_key());
        f.window->zoom(1);
        QCOMPARE(f.window->read_aloud().phase(), ReadAloud::Phase::Reading);
    }

    void continues_into_the_next_chapter_when_asked() {
        Fixture f;
        write_speech_record(speech_file_beside(f.settings_path()),
                            SpeechRecord{QString(), 0.0, true});
        f.open();
        f.window->go_to_reference(QStringLiteral("Genesis 2:4"));
        press(f.window.get(), MainWindow::read_key());
        finish_verse();
        QCOMPARE(f.state->pane(0).chapter, 3);
        QCOMPARE(RecorderEngine::said(), (QStringList{genesis(2, 4), genesis(3, 1)}));
        QCOMPARE(f.window->read_aloud().phase(), ReadAloud::Phase::Reading);
        QCOMPARE(f.state->marked_verse(0), std::optional<int>(1));
        QVERIFY(!RecorderEngine::log().contains(QStringLiteral("stop")));
        // On past the book's end into the next book.
        for (int verse = 1; verse <= 4; ++verse) {
            finish_verse();
        }
        QCOMPARE(f.state->pane(0).conical, 2);
        QCOMPARE(RecorderEngine::said().last(), QStringLiteral("DOVI_Re 2 1:1"));
    }

    void voice_follows_the_editions_language_data() {
        QTest::addColumn<QString>("bcp47");
        QTest::addColumn<QString>("subtag");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("voice");
        QTest::addColumn<bool>("noted");
        QTest::newRow("subtag") << QString() << "es" << QString() << "es"
                                << "Carmen" << false;
        QTest::newRow("tag first") << "es-ES"
                                   << "en" << QString() << "es"
                                   << "Carmen" << false;
        QTest::newRow("chosen voice") << QString() << "en"
                                      << "Bert"
                                      << "en"
                                      << "Bert" << false;
        QTest::newRow("voice of another language kept out") << QString() << "es"
                                                            << "Bert"
                                                            << "es"
                                                            << "Carmen" << false;
        QTest::newRow("no voice for the language") << QString() << "eo" << QString() << "en"
                                                   << "Anna" << true;
        QTest::newRow("no voice, the chosen one reads") << QString() << "eo"
                                                        << "Carmen"
                                                        << "es"
                                                        << "Carmen" << true;
    }

    void voice_follows_the_editions_language() {
        QFETCH(QString, bcp47);
        QFETCH(QString, subtag);
        QFETCH(QString, chosen);
        QFETCH(QString, language);
        QFETCH(QString, voice);
        QFETCH(bool, noted);
        Fixture f(Texts::None);
        fixture::write_edition_db(f.db_path(), fixture::standard_books(),
                                  {{"ED", "Edition", subtag.toStdString()}},
                                  fixture::chapter_block("ED", 1, 1, 2));
        if (!bcp47.isEmpty()) {
            SQLite::Database db(f.db_path().toStdString(), SQLite::OPEN_READWRITE);
            SQLite::Statement q(db, "UPDATE editions SET bcp47_tag = ?");
            q.bind(1, bcp47.toStdString());
            q.exec();
        }
        write_speech_record(speech_file_beside(f.settings_path()),
                            SpeechRecord{chosen, 0.5, false});
        f.open();
        press(f.window.get(), MainWindow::read_key());
        QCOMPARE(RecorderEngine::said(), QStringList{QStringLiteral("ED 1 1:1")});
        // The engine as it was when the verse reached it.
        const RecorderEngine* engine = RecorderEngine::current();
        QCOMPARE(QLocale::languageToCode(engine->locale().language()), language);
        QCOMPARE(engine->voice().name(), voice);
        QVERIFY(RecorderEngine::log().contains(QStringLiteral("rate 0.5")));
        QCOMPARE(!f.window->read_aloud().note().isEmpty(), noted);
    }

    void without_an_engine_the_play_control_says_why() {
        ReadAloud::set_engine_name(QStringLiteral("no-such-engine"));
        Fixture f;
        f.open();
        const std::string before = f.settings().dump();
        press(f.window.get(), MainWindow::read_key());
        ReadAloud& reader = f.window->read_aloud();
        QCOMPARE(reader.phase(), ReadAloud::Phase::Idle);
        QVERIFY(!reader.trouble().isEmpty());
        auto* bar = f.window->findChild<ReadAloudBar*>();
        QVERIFY(bar != nullptr && bar->isVisible());
        auto* play = testutil::part<QToolButton>(bar, "readAloudPlay");
        QVERIFY(!play->isEnabled());
        QVERIFY(play->toolTip().contains(reader.trouble().left(20)));
        QCOMPARE(testutil::part<QLabel>(bar, "readAloudStatus")->text(), reader.trouble());
        QVERIFY(!play->accessibleName().isEmpty());
        // Nothing else changed: the reading goes on as before.
        QVERIFY(!f.state->marked_verse(0));
        QCOMPARE(f.settings().dump(), before);
        testutil::part<QToolButton>(bar, "readAloudClose")->click();
        QVERIFY(!bar->isVisible());
        f.window->navigate([](AppState& s) { s.next_chapter(); });
        QCOMPARE(f.state->pane(0).chapter, 2);
    }

    void settings_offer_voices_and_write_only_changes() {
        Fixture f;
        f.open();
        auto dialog = f.make<SettingsDialog>();
        auto* voice = testutil::part<QComboBox>(dialog.get(), "voiceChoice");
        auto* note = testutil::part<QLabel>(dialog.get(), "voiceNote");
        const QString path = speech_file_beside(f.settings_path());
        QVERIFY(!QFile::exists(path));
        // Opening the settings starts no engine; opening the voice list does.
        QCOMPARE(voice->count(), 1);
        QVERIFY(f.window->read_aloud_if_made() == nullptr);
        voice->showPopup();
        voice->hidePopup();
        QVERIFY(!QFile::exists(path));
        // English first, then the others, each under a heading with its language's name.
        QCOMPARE(voice->itemText(1), QStringLiteral("English"));
        QCOMPARE(voice->itemData(2).toString(), QStringLiteral("Anna"));
        QCOMPARE(voice->itemData(3).toString(), QStringLiteral("Bert"));
        QCOMPARE(voice->itemText(4), QStringLiteral("Spanish"));
        QCOMPARE(voice->itemData(5).toString(), QStringLiteral("Carmen"));
        QVERIFY(note->isHidden());
        voice->setCurrentIndex(3);
        testutil::part<QSlider>(dialog.get(), "speechRate")->setValue(5);
        testutil::part<QCheckBox>(dialog.get(), "continueChapters")->setChecked(true);
        QCOMPARE(read_speech_record(path), (SpeechRecord{QStringLiteral("Bert"), 0.5, true}));
        dialog.reset();
        // The reading takes the choices made.
        f.window->read_aloud().reload_choices();
        press(f.window.get(), MainWindow::read_key());
        QVERIFY(RecorderEngine::log().contains(QStringLiteral("voice Bert")));
        QVERIFY(RecorderEngine::log().contains(QStringLiteral("rate 0.5")));
    }

    void settings_say_when_no_voice_speaks_the_language() {
        Fixture f(Texts::None);
        fixture::write_edition_db(f.db_path(), fixture::standard_books(),
                                  {{"EO", "Esperanto", "eo"}},
                                  fixture::chapter_block("EO", 1, 1, 2));
        f.open();
        auto dialog = f.make<SettingsDialog>();
        auto* note = testutil::part<QLabel>(dialog.get(), "voiceNote");
        auto* voice = testutil::part<QComboBox>(dialog.get(), "voiceChoice");
        voice->showPopup();
        voice->hidePopup();
        QVERIFY(!note->isHidden());
        QVERIFY(note->text().contains(QLatin1String("Esperanto")));
        // Every voice is offered then, under two headings.
        QCOMPARE(voice->count(), 6);
        QVERIFY(!QFile::exists(speech_file_beside(f.settings_path())));
    }

    void reads_through_the_real_speech_service();
};

void TestReadAloud::reads_through_the_real_speech_service() {
#ifdef VIRAVEDAD_SANITIZED
    QSKIP("the real service is checked in the plain build");
#endif
    if (!QTextToSpeech::availableEngines().contains(QLatin1String("speechd"))) {
        QSKIP("the speech-dispatcher engine of the toolkit is not installed");
    }
    const QString server = QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher"));
    if (server.isEmpty() || !QFile::exists(QStringLiteral("/etc/speech-dispatcher/speechd.conf"))) {
        QSKIP("speech-dispatcher is not installed");
    }
    // A server of the test's own, its sound sent to libao's null output, so that it runs
    // where there is no sound device and never speaks into the machine's.
    QTemporaryDir home;
    const QString conf = home.filePath(QStringLiteral("conf"));
    const QString run = home.filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkpath(conf) && QDir().mkpath(run));
    QProcess copy;
    copy.start(QStringLiteral("cp"),
               {QStringLiteral("-r"), QStringLiteral("/etc/speech-dispatcher/."), conf});
    QVERIFY(copy.waitForFinished());
    QFile config(conf + QStringLiteral("/speechd.conf"));
    QVERIFY(config.open(QIODevice::Append));
    config.write("\nAudioOutputMethod \"libao\"\nDefaultModule espeak-ng\n");
    config.close();
    QFile libao(home.filePath(QStringLiteral(".libao")));
    QVERIFY(libao.open(QIODevice::WriteOnly));
    libao.write("default_driver=null\n");
    libao.close();
    const QString socket = run + QStringLiteral("/speechd.sock");
    QProcess service;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
    service.setProcessEnvironment(environment);
    service.start(server,
                  {QStringLiteral("-s"), QStringLiteral("-t"), QStringLiteral("30"),
                   QStringLiteral("-C"), conf, QStringLiteral("-S"), socket, QStringLiteral("-P"),
                   run + QStringLiteral("/pid"), QStringLiteral("-L"), run});
    QVERIFY(service.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 10000);
    qputenv("SPEECHD_ADDRESS", (QStringLiteral("unix_socket:") + socket).toUtf8());
    struct Cleanup {
        QProcess& process;
        ~Cleanup() {
            qunsetenv("SPEECHD_ADDRESS");
            process.terminate();
            process.waitForFinished(5000);
        }
    } cleanup{service};

    ReadAloud::set_engine_name(QStringLiteral("speechd"));
    Fixture f;
    f.open();
    press(f.window.get(), MainWindow::read_key());
    ReadAloud& reader = f.window->read_aloud();
    QVERIFY2(reader.trouble().isEmpty(), qPrintable(reader.trouble()));
    QVERIFY(reader.engine()->availableLocales().size() > 1);
    // A voice of the edition's language was found.
    QVERIFY2(reader.note().isEmpty(), qPrintable(reader.note()));
    qDebug() << "speech-dispatcher reads in" << reader.engine()->locale()
             << reader.engine()->voice().name();
    // The service reads the chapter's verses one after another to the chapter's end, where
    // the reading stops by itself; a failure would stop it too, and say why.
    QTRY_COMPARE_WITH_TIMEOUT(reader.phase(), ReadAloud::Phase::Idle, 60000);
    QCoreApplication::processEvents();
    QCOMPARE(f.state->marked_verse(0), std::optional<int>(4));
    QVERIFY(reader.trouble().isEmpty());
}

QTEST_MAIN(TestReadAloud)
#include "test_readaloud.moc"
