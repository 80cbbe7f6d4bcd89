#pragma once
// A speech engine for the tests, loaded through the toolkit's own engine interface like the
// system's: it speaks nothing and keeps a log of every call that reaches it. A verse ends
// when the test says so (finish()).

#include <QList>
#include <QLocale>
#include <QStringList>
#include <QTextToSpeechEngine>
#include <QVoice>

class RecorderEngine : public QTextToSpeechEngine {
    Q_OBJECT
public:
    explicit RecorderEngine(QObject* parent);
    ~RecorderEngine() override;

    // The engine made last, while it lives.
    static RecorderEngine* current();
    // Every call, in order: "say <text>", "locale <bcp47>", "voice <name>", "rate <r>",
    // "pause", "resume", "stop".
    static QStringList& log();
    // The texts said, in order.
    static QStringList said();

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

private:
    void _set_state(QTextToSpeech::State state);

    QTextToSpeech::State _state = QTextToSpeech::Ready;
    QLocale _locale{QLocale::English, QLocale::UnitedStates};
    QVoice _voice;
    double _rate = 0.0;
};
