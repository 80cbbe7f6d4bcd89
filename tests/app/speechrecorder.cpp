// The tests' speech engine and the plugin that offers it as "recorder".
#include "speechrecorder.h"

#include <QTextToSpeechPlugin>
#include <QtPlugin>

namespace {

RecorderEngine*& current_engine() {
    static RecorderEngine* engine = nullptr;
    return engine;
}

}  // namespace

RecorderEngine::RecorderEngine(QObject* parent) : QTextToSpeechEngine(parent) {
    current_engine() = this;
    _voice = availableVoices().value(0);
}

RecorderEngine::~RecorderEngine() {
    if (current_engine() == this) {
        current_engine() = nullptr;
    }
}

RecorderEngine* RecorderEngine::current() {
    return current_engine();
}

QStringList& RecorderEngine::log() {
    static QStringList lines;
    return lines;
}

QStringList RecorderEngine::said() {
    QStringList texts;
    for (const QString& line : log()) {
        if (line.startsWith(QLatin1String("say "))) {
            texts.append(line.mid(4));
        }
    }
    return texts;
}

void RecorderEngine::finish() {
    if (_state == QTextToSpeech::Speaking) {
        _set_state(QTextToSpeech::Ready);
    }
}

QList<QLocale> RecorderEngine::availableLocales() const {
    return {QLocale(QLocale::English, QLocale::UnitedStates),
            QLocale(QLocale::Spanish, QLocale::Spain)};
}

QList<QVoice> RecorderEngine::availableVoices() const {
    if (_locale.language() == QLocale::Spanish) {
        return {createVoice(QStringLiteral("Carmen"), _locale, QVoice::Female, QVoice::Adult, {})};
    }
    return {createVoice(QStringLiteral("Anna"), _locale, QVoice::Female, QVoice::Adult, {}),
            createVoice(QStringLiteral("Bert"), _locale, QVoice::Male, QVoice::Adult, {})};
}

void RecorderEngine::say(const QString& text) {
    log().append(QStringLiteral("say ") + text);
    _set_state(QTextToSpeech::Speaking);
}

void RecorderEngine::stop(QTextToSpeech::BoundaryHint) {
    log().append(QStringLiteral("stop"));
    _set_state(QTextToSpeech::Ready);
}

void RecorderEngine::pause(QTextToSpeech::BoundaryHint) {
    log().append(QStringLiteral("pause"));
    _set_state(QTextToSpeech::Paused);
}

void RecorderEngine::resume() {
    log().append(QStringLiteral("resume"));
    _set_state(QTextToSpeech::Speaking);
}

bool RecorderEngine::setRate(double rate) {
    log().append(QStringLiteral("rate %1").arg(rate));
    _rate = rate;
    return true;
}

bool RecorderEngine::setLocale(const QLocale& locale) {
    log().append(QStringLiteral("locale ") + locale.bcp47Name());
    _locale = locale;
    _voice = availableVoices().value(0);
    return true;
}

bool RecorderEngine::setVoice(const QVoice& voice) {
    log().append(QStringLiteral("voice ") + voice.name());
    _voice = voice;
    return true;
}

void RecorderEngine::_set_state(QTextToSpeech::State state) {
    if (_state != state) {
        _state = state;
        Q_EMIT stateChanged(state);
    }
}

class RecorderPlugin : public QObject, public QTextToSpeechPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.qt.speech.tts.plugin/6.0" FILE "speechrecorder.json")
    Q_INTERFACES(QTextToSpeechPlugin)
public:
    QTextToSpeechEngine* createTextToSpeechEngine(const QVariantMap&, QObject* parent,
                                                  QString*) const override {
        return new RecorderEngine(parent);
    }
};

#include "speechrecorder.moc"
