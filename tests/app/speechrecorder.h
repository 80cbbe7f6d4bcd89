#pragma once
// A speech engine for the tests, loaded through the toolkit's own engine interface like the
// system's: it speaks nothing and keeps a log of every call that reaches it. A verse ends
// when the test says so (finish()). It lives on the program's speech thread: the test reaches
// it through on_engine(), and the log is shared under a lock.

#include <QList>
#include <QLocale>
#include <QStringList>
#include <QTextToSpeechEngine>
#include <QVoice>
#include <functional>

class RecorderEngine : public QTextToSpeechEngine {
    Q_OBJECT
public:
    explicit RecorderEngine(QObject* parent);
    ~RecorderEngine() override;

    // The engine made last, while it lives.
    static RecorderEngine* current();
    // Runs what on the current engine's thread and returns once it ran; false without an
    // engine. Everything asked of the engine before is done by then.
    static bool on_engine(const std::function<void(RecorderEngine&)>& what);
    // Every call, in order: "say <text>", "locale <bcp47>", "voice <name>", "rate <r>",
    // "pause", "resume", "stop".
    static QStringList log();
    static void clear_log();
    // The texts said, in order.
    static QStringList said();
    // Engines made in all, and alive now.
    static int made();
    static int alive();
    // While held, making an engine waits, as a speech service that never answers makes the
    // toolkit's engine wait; release() lets the waiting ones go on.
    static void hold();
    static void release();

    // The verse being said is done.
    void finish();

    QList<QLocale> availableLocales() const override;
    QList<QVoice> availableVoices() const override;
    void say(const QString& text) override;
    void stop(QTextToSpeech::BoundaryHint hint) override;
    void pause(QTextToSpeech::BoundaryHint hint) override;
    void resume() override;
    double rate() const override { return _rate; }
    bool setRate(double rate) override;
    double pitch() const override { return 0.0; }
    bool setPitch(double) override { return true; }
    QLocale locale() const override { return _locale; }
    bool setLocale(const QLocale& locale) override;
    double volume() const override { return 1.0; }
    bool setVolume(double) override { return true; }
    QVoice voice() const override { return _voice; }
    bool setVoice(const QVoice& voice) override;
    QTextToSpeech::State state() const override { return _state; }
    QTextToSpeech::ErrorReason errorReason() const override {
        return QTextToSpeech::ErrorReason::NoError;
    }
    QString errorString() const override { return {}; }

    // Waits while hold() is in force.
    static void wait_while_held();

private:
    void _set_state(QTextToSpeech::State state);

    QTextToSpeech::State _state = QTextToSpeech::Ready;
    QLocale _locale{QLocale::English, QLocale::UnitedStates};
    QVoice _voice;
    double _rate = 0.0;
};
