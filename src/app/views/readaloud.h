#pragma once
// Reading a pane's chapter aloud, verse by verse, through the system's speech engine.

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

#include "reading/history.h"
#include "reading/speechrecord.h"
#include "store/records.h"
#include "views/speechservice.h"

class AppState;

// Reads the verse texts of one pane's chapter in order, each on its own, so that the verse
// being read can be marked; verse numbers are never read. The engine is started at the first
// use, never with the window, in the speech module (speechservice.h) on a thread of its own:
// every request returns at once and the engine's answers come back as events, so a speech
// service that is slow to answer or missing never holds up the window. One that does not
// answer in time is told as trouble, and the next play starts the engine again. It moves no
// pane itself: at the end of a chapter it asks for the next one, and the window tells it of
// every move it ran (moved()).
class ReadAloud : public QObject, private SpeechListener {
    Q_OBJECT
public:
    enum class Phase { Idle, Reading, Paused };

    ReadAloud(AppState& app_state, QObject* parent = nullptr);
    ~ReadAloud() override;

    // The engine ReadAloud objects made later start: empty lets the toolkit choose (the
    // speech-dispatcher one on Debian). Tests and benchmarks name an engine of their own.
    static void set_engine_name(const QString& name);
    // How long the engine may take to start before it is told as not answering.
    static void set_start_patience(int ms);

    // Starts the engine in the background, when the reader used reading aloud before, so that
    // the first verse is read at once.
    void warm_up();

    // Reads pane's chapter from verse, or from its first verse when it has no such verse.
    // Without a working engine nothing starts and trouble() says why, at once or once the
    // engine has answered.
    void play(int pane, int verse);
    void pause();
    void resume();
    // Ends the reading; the verse last read stays marked, so that play starts there again.
    void stop();

    Phase phase() const { return _phase; }
    int pane() const { return _pane; }
    // The verse being read, while reading or paused.
    std::optional<int> verse() const;
    // True while the reading waits for the engine to start.
    bool starting() const { return _phase == Phase::Reading && _engine == Engine::Starting; }
    // Why nothing can be read (no speech service, no sound), in words; empty while the engine
    // works or before it was started.
    QString trouble() const { return _trouble; }
    // Whether play() starts the engine again after the trouble: false when there is no engine
    // to start at all.
    bool can_retry() const { return _retry; }
    // A remark on the reading, such as the language no voice speaks; empty without one.
    QString note() const { return _note; }

    // After each move the window ran: the reading pane gone to another chapter or edition,
    // by the reader, ends the reading.
    void moved();
    // The reader's choices, read again after the settings changed them.
    void reload_choices();
    const SpeechRecord& choices() const { return _choices; }

    // Every voice of the engine, each with its language; starts the engine. Kept after the
    // first answer; until it comes the call waits, drawing the window, at most as long as
    // the engine may take to start. Empty with trouble() saying why when it did not answer.
    QList<SpeechVoice> voices();

Q_SIGNALS:
    // The engine took the verse: the window marks it and keeps it in view.
    void verse_started(int pane, int verse);
    // The chapter is read to its end and the reader wants the next: the window moves pane.
    void next_chapter_requested(int pane);
    // The phase, the trouble or the note changed.
    void changed();

private:
    enum class Engine { None, Starting, Ready, Failed };

    void speech_started(bool found, bool failed, const QString& error) override;
    void speech_state(State state, int ticket, const QString& error) override;
    void speech_taken(int ticket) override;
    void speech_voice_chosen(bool language_found, const QString& reading_with) override;
    void speech_voices(const QList<SpeechVoice>& voices) override;

    // The service, started when there is none; null with trouble() saying why.
    SpeechService* _service_started();
    void _drop_service(int wait_ms);
    void _speak_from(qsizetype at);
    void _chapter_ended();
    void _choose_voice();
    void _set_phase(Phase phase);
    void _fail(const QString& reason);
    void _guard_verse();
    void _start_timed_out();
    void _mark_used();

    AppState& _state;
    std::unique_ptr<SpeechService> _service;
    Engine _engine = Engine::None;
    QTimer _start_timer;
    // Runs while a verse handed over is not done: one that never begins, or never ends, is
    // told as a failure instead of leaving the reading waiting for ever.
    QTimer _verse_timer;
    SpeechRecord _choices;
    Phase _phase = Phase::Idle;
    int _pane = 0;
    Place _place;
    QList<Verse> _verses;
    qsizetype _at = 0;
    // Set between a say() and the end of that verse.
    bool _waiting = false;
    // Set once the engine began the verse handed to it last; the ticket of that verse.
    bool _begun = false;
    int _handed = 0;
    // Set while the window runs the move this reading asked for.
    bool _own_move = false;
    QString _trouble;
    bool _retry = true;
    QString _note;
    std::optional<QList<SpeechVoice>> _voices;
    bool _used_marked = false;
};
