#pragma once
// Reading a pane's chapter aloud, verse by verse, through the system's speech engine.

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <optional>

#include "reading/history.h"
#include "reading/speechrecord.h"
#include "store/records.h"

class AppState;
class QTextToSpeech;

// A voice the engine offers, with the language it speaks.
struct SpeechVoice {
    QString name;
    QLocale locale;
};

// Reads the verse texts of one pane's chapter in order, each on its own, so that the verse
// being read can be marked; verse numbers are never read. The engine is started at the first
// use, never with the window: a speech service that is slow to answer or missing costs the
// reader nothing until reading is asked for. It moves no pane itself: at the end of a chapter
// it asks for the next one, and the window tells it of every move it ran (moved()).
class ReadAloud : public QObject {
    Q_OBJECT
public:
    enum class Phase { Idle, Reading, Paused };

    ReadAloud(AppState& app_state, QObject* parent = nullptr);
    ~ReadAloud() override;

    // The engine ReadAloud objects made later start: empty lets the toolkit choose (the
    // speech-dispatcher one on Debian). Tests and benchmarks name an engine of their own.
    static void set_engine_name(const QString& name);

    // Reads pane's chapter from verse, or from its first verse when it has no such verse.
    // Without a working engine nothing starts and trouble() says why.
    void play(int pane, int verse);
    void pause();
    void resume();
    // Ends the reading; the verse last read stays marked, so that play starts there again.
    void stop();

    Phase phase() const { return _phase; }
    int pane() const { return _pane; }
    // The verse being read, while reading or paused.
    std::optional<int> verse() const;
    // Why nothing can be read (no speech service, no sound), in words; empty while the engine
    // works or before it was started.
    QString trouble() const { return _trouble; }
    // A remark on the reading, such as the language no voice speaks; empty without one.
    QString note() const { return _note; }

    // After each move the window ran: the reading pane gone to another chapter or edition,
    // by the reader, ends the reading.
    void moved();
    // The reader's choices, read again after the settings changed them.
    void reload_choices();
    const SpeechRecord& choices() const { return _choices; }

    // Every voice of the engine, each with its language; starts the engine.
    QList<SpeechVoice> voices();
    // The engine, started at the first call; never null after it.
    QTextToSpeech* engine();

Q_SIGNALS:
    // The verse is about to be read: the window marks it and keeps it in view.
    void verse_started(int pane, int verse);
    // The chapter is read to its end and the reader wants the next: the window moves pane.
    void next_chapter_requested(int pane);
    // The phase, the trouble or the note changed.
    void changed();

private:
    void _speak_from(qsizetype at);
    void _chapter_ended();
    void _engine_state(int state);
    void _choose_voice(const QString& language_tag);
    void _set_phase(Phase phase);
    void _fail(const QString& reason);

    AppState& _state;
    QTextToSpeech* _engine = nullptr;
    SpeechRecord _choices;
    Phase _phase = Phase::Idle;
    int _pane = 0;
    Place _place;
    QList<Verse> _verses;
    qsizetype _at = 0;
    // Set between a say() and the end of that verse.
    bool _waiting = false;
    // Set once the engine began the verse handed to it last; the count of verses handed.
    bool _begun = false;
    int _handed = 0;
    // Set while the window runs the move this reading asked for.
    bool _own_move = false;
    QString _trouble;
    QString _note;
};
