// Reading aloud through the real window and the program's speech module, whose engine runs on
// a thread of its own: what reaches the speech engine through the toolkit's own engine
// interface (the verse texts in order, the language and the voice, pause, resume, stop), the
// verse read marked in its pane, a chapter change that stops the reading, the option that goes
// on into the next chapter, the play controls when no engine answers or the service never
// does, the engine started ahead for a reader who used reading aloud before, and the settings
// of reading aloud. One case runs the real speech-dispatcher when it is there, and one a
// speech-dispatcher socket that takes the connection and never answers.

#include <QAction>
#include <QLocalServer>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTextToSpeech>
#include <QtPlugin>

#include "appfixture.h"
#include "dialogs/speechsettings.h"
#include "look/modules.h"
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

// Everything asked of the engine so far done, and its answers taken in by the window: the
// engine's thread is waited on, then the window's events run, a few times over, as an answer
// may ask the engine for more (the next verse).
void settle() {
    for (int round = 0; round < 3; ++round) {
        RecorderEngine::on_engine([](RecorderEngine&) {});
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
    }
}

void finish_verse() {
    QVERIFY(RecorderEngine::on_engine([](RecorderEngine& engine) { engine.finish(); }));
    settle();
}

// The key, the engine started when it was not, and the verse it took marked in its pane.
void press(MainWindow* window, const QKeySequence& key) {
    QTest::keySequence(window, key);
    if (const ReadAloud* reader = window->read_aloud_if_made()) {
        // The real service may take long to start on a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(!reader->starting(), 60000);
    }
    settle();
}

QString status_of(const MainWindow& window) {
    return testutil::part<QLabel>(window.findChild<ReadAloudBar*>(), "readAloudStatus")->text();
}

}  // namespace

class TestReadAloud : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { set_module_folder(QStringLiteral(VIRAVEDAD_MODULE_DIR)); }

    void init() {
        ReadAloud::set_engine_name(QStringLiteral("recorder"));
        RecorderEngine::clear_log();
    }

    void engine_starts_at_first_use_only() {
        Fixture f;
        f.open();
        QTest::qWait(0);
        QVERIFY(f.window->read_aloud_if_made() == nullptr);
        QVERIFY(f.window->findChild<ReadAloudBar*>() == nullptr);
        QVERIFY(RecorderEngine::current() == nullptr);
        QVERIFY(!QFile::exists(speech_file_beside(f.settings_path())));
        QVERIFY(!QFile::exists(speech_used_file_beside(f.settings_path())));
    }

    // Once a verse was read, the next window starts the engine by itself, and shows nothing
    // of it; the reader's choices are still not written.
    void engine_starts_ahead_once_reading_was_used() {
        Fixture f;
        f.open();
        press(f.window.get(), MainWindow::read_key());
        QCOMPARE(RecorderEngine::said(), QStringList{genesis(1, 1)});
        const QString used = speech_used_file_beside(f.settings_path());
        QVERIFY(read_speech_used(used));
        QVERIFY(!QFile::exists(speech_file_beside(f.settings_path())));
        f.window.reset();
        QTRY_COMPARE(RecorderEngine::alive(), 0);

        f.open();
        QVERIFY(f.window->read_aloud_if_made() == nullptr);
        QTRY_VERIFY(RecorderEngine::current() != nullptr);
        ReadAloud* reader = f.window->read_aloud_if_made();
        QVERIFY(reader != nullptr);
        // The engine's answer to its start taken in.
        settle();
        QCOMPARE(reader->phase(), ReadAloud::Phase::Idle);
        QVERIFY(!f.window->findChild<ReadAloudBar*>()->isVisible());
        QCOMPARE(RecorderEngine::said().size(), 1);
        QVERIFY(!QFile::exists(speech_file_beside(f.settings_path())));
        // The key then reads at once: the engine already answered.
        const int made = RecorderEngine::made();
        QTest::keySequence(f.window.get(), MainWindow::read_key());
        QVERIFY(!reader->starting());
        settle();
        QCOMPARE(RecorderEngine::said().last(), genesis(1, 1));
        QCOMPARE(RecorderEngine::made(), made);
    }

    // A service that takes the connection and never answers: the key comes back at once, the
    // window goes on, the bar says what is happening and then why nothing is read, and the
    // next try starts the engine again.
    void a_service_that_never_answers_holds_up_nothing() {
        ReadAloud::set_start_patience(300);
        RecorderEngine::hold();
        struct Restore {
            ~Restore() {
                RecorderEngine::release();
                ReadAloud::set_start_patience(15000);
            }
        } restore;
        Fixture f;
        f.open();
        QTest::keySequence(f.window.get(), MainWindow::read_key());
        ReadAloud& reader = f.window->read_aloud();
        QVERIFY(reader.starting());
        auto* bar = f.window->findChild<ReadAloudBar*>();
        QVERIFY(bar->isVisible());
        QCOMPARE(status_of(*f.window), QStringLiteral("Starting the speech service\u2026"));
        bool ran = false;
        QTimer::singleShot(0, f.window.get(), [&ran] { ran = true; });
        QTRY_VERIFY(ran);
        QTRY_VERIFY(!reader.trouble().isEmpty());
        QCOMPARE(reader.trouble(), QStringLiteral("The speech service does not answer."));
        QCOMPARE(reader.phase(), ReadAloud::Phase::Idle);
        QCOMPARE(status_of(*f.window), reader.trouble());
        auto* play = testutil::part<QToolButton>(bar, "readAloudPlay");
        QVERIFY(play->isEnabled());
        QVERIFY(play->toolTip().contains(QLatin1String("does not answer")));
        QVERIFY(!f.state->marked_verse(0));
        QVERIFY(!QFile::exists(speech_used_file_beside(f.settings_path())));

        // The engine left behind ends once the service lets it go, and says nothing.
        const int made = RecorderEngine::made();
        RecorderEngine::release();
        QTRY_COMPARE(RecorderEngine::made(), made + 1);
        QTRY_COMPARE(RecorderEngine::alive(), 0);
        QVERIFY(RecorderEngine::said().isEmpty());
        play->click();
        QTRY_VERIFY(!reader.starting());
        settle();
        QCOMPARE(RecorderEngine::said(), QStringList{genesis(1, 1)});
        QCOMPARE(reader.phase(), ReadAloud::Phase::Reading);
        QVERIFY(reader.trouble().isEmpty());
        QCOMPARE(status_of(*f.window), QStringLiteral("Reading Genesis 1:1"));
        QCOMPARE(f.state->marked_verse(0), std::optional<int>(1));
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
        RecorderEngine::clear_log();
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
        settle();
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
        settle();
        QCOMPARE(RecorderEngine::said().size(), 2);
        QCOMPARE(f.state->marked_verse(0), std::optional<int>(2));
    }

    void a_move_by_the_reader_stops_the_reading() {
        Fixture f;
        f.open();
        press(f.window.get(), MainWindow::read_key());
        f.window->navigate([](AppState& s) { s.next_chapter(); });
        QCOMPARE(f.window->read_aloud().phase(), ReadAloud::Phase::Idle);
        settle();
        QCOMPARE(RecorderEngine::log().last(), QStringLiteral("stop"));
        finish_verse();
        QCOMPARE(RecorderEngine::said().size(), 1);
        // Zoom redraws the same chapter: that is no move.
        RecorderEngine::clear_log();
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
        QLocale locale;
        QString voice_name;
        QVERIFY(RecorderEngine::on_engine([&](RecorderEngine& engine) {
            locale = engine.locale();
            voice_name = engine.voice().name();
        }));
        QCOMPARE(QLocale::languageToCode(locale.language()), language);
        QCOMPARE(voice_name, voice);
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
        // The engine may start another time: the play control tries again, and says why it
        // did not.
        QVERIFY(play->isEnabled());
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
    void a_speech_dispatcher_that_never_answers();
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
            ReadAloud::set_start_patience(15000);
            process.terminate();
            process.waitForFinished(5000);
        }
    } cleanup{service};

    ReadAloud::set_engine_name(QStringLiteral("speechd"));
    ReadAloud::set_start_patience(60000);
    Fixture f;
    f.open();
    press(f.window.get(), MainWindow::read_key());
    ReadAloud& reader = f.window->read_aloud();
    QVERIFY2(reader.trouble().isEmpty(), qPrintable(reader.trouble()));
    // A voice of the edition's language was found.
    QVERIFY2(reader.note().isEmpty(), qPrintable(reader.note()));
    // The service reads the chapter's verses one after another to the chapter's end, where
    // the reading stops by itself; a failure would stop it too, and say why.
    QTRY_COMPARE_WITH_TIMEOUT(reader.phase(), ReadAloud::Phase::Idle, 60000);
    QCoreApplication::processEvents();
    QCOMPARE(f.state->marked_verse(0), std::optional<int>(4));
    QVERIFY(reader.trouble().isEmpty());
    // The service lists its voices, more than one language's.
    QSet<QString> languages;
    for (const SpeechVoice& voice : reader.voices()) {
        languages.insert(voice.locale.bcp47Name());
    }
    QVERIFY2(languages.size() > 1, qPrintable(reader.trouble()));
}

void TestReadAloud::a_speech_dispatcher_that_never_answers() {
    if (!QTextToSpeech::availableEngines().contains(QLatin1String("speechd"))) {
        QSKIP("the speech-dispatcher engine of the toolkit is not installed");
    }
    // A socket that takes the engine's connection and never says a word: the engine's start
    // waits on it for good.
    QTemporaryDir run;
    const QString socket = run.filePath(QStringLiteral("speechd.sock"));
    auto server = std::make_unique<QLocalServer>();
    QVERIFY(server->listen(socket));
    qputenv("SPEECHD_ADDRESS", (QStringLiteral("unix_socket:") + socket).toUtf8());
    ReadAloud::set_start_patience(500);
    struct Cleanup {
        ~Cleanup() {
            qunsetenv("SPEECHD_ADDRESS");
            ReadAloud::set_start_patience(15000);
        }
    } cleanup;

    ReadAloud::set_engine_name(QStringLiteral("speechd"));
    Fixture f;
    f.open();
    QTest::keySequence(f.window.get(), MainWindow::read_key());
    ReadAloud& reader = f.window->read_aloud();
    QVERIFY(reader.starting());
    QTRY_VERIFY(server->hasPendingConnections() || !reader.trouble().isEmpty());
    QTRY_COMPARE(reader.trouble(), QStringLiteral("The speech service does not answer."));
    QCOMPARE(status_of(*f.window), reader.trouble());
    QVERIFY(testutil::part<QToolButton>(f.window->findChild<ReadAloudBar*>(), "readAloudPlay")
                ->isEnabled());
    QVERIFY(!f.state->marked_verse(0));
    // The window closes at once; the socket closed, the engine left behind gives up.
    f.window.reset();
    server.reset();
}

QTEST_MAIN(TestReadAloud)
#include "test_readaloud.moc"
