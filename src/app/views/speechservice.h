#pragma once
// The small interface between reading aloud and the speech module (viravedad_speech), which
// alone links the toolkit's speech library. The program loads the module at the first use of
// reading aloud, never at start, and the module runs the engine on a thread of its own: a
// speech service that is slow to start, or never answers, holds up nothing but that thread.

#include <QList>
#include <QLocale>
#include <QString>
#include <QtPlugin>

// A voice the engine offers, with the language it speaks.
struct SpeechVoice {
    QString name;
    QLocale locale;
};

// What the engine's thread reports. Every call comes on the thread that started the service,
// in the order of the requests that caused it, and none after the service is deleted.
class SpeechListener {
public:
    enum class State { Ready, Speaking, Paused, Error };

    virtual ~SpeechListener() = default;
    // The engine was made. found: the toolkit has an engine at all; error: the engine's own
    // words when it failed to start (failed), else empty.
    virtual void speech_started(bool found, bool failed, const QString& error) = 0;
    // The engine's state; ticket is that of the last text handed over before it changed.
    virtual void speech_state(State state, int ticket, const QString& error) = 0;
    // The engine took the text of say(ticket): its say() returned.
    virtual void speech_taken(int ticket) = 0;
    // After choose_voice: whether a voice speaks the language, and, when none does, the
    // reader's voice that reads instead (empty: the engine's own).
    virtual void speech_voice_chosen(bool language_found, const QString& reading_with) = 0;
    // After list_voices: every voice of every language.
    virtual void speech_voices(const QList<SpeechVoice>& voices) = 0;
};

// Requests to the engine. Each returns at once; the engine's thread runs them in order.
class SpeechService {
public:
    // Ends the engine's thread; waits on it at most wait_ms, so that an engine that does not
    // answer is left to end by itself.
    virtual ~SpeechService() = default;
    virtual void set_shutdown_wait(int wait_ms) = 0;
    // language_tag: the edition's BCP 47 tag or language subtag; voice: the reader's voice,
    // empty for the language's own.
    virtual void choose_voice(const QString& language_tag, const QString& voice) = 0;
    virtual void set_rate(double rate) = 0;
    virtual void say(const QString& text, int ticket) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual void list_voices() = 0;
};

// The module's entry: the plugin's root object implements it.
class SpeechModule {
public:
    virtual ~SpeechModule() = default;
    // Starts engine (empty: the toolkit's choice) on a thread of its own; the caller owns the
    // service, and listener must outlive it.
    virtual SpeechService* start(const QString& engine, SpeechListener* listener) = 0;
};

#define VIRAVEDAD_SPEECH_MODULE_IID "org.viravedad.SpeechModule/1"
Q_DECLARE_INTERFACE(SpeechModule, VIRAVEDAD_SPEECH_MODULE_IID)
