// The tests' speech engine and the plugin that offers it as "recorder".
#include "speechrecorder.h"

#include <QMutex>
#include <QTextToSpeechPlugin>
#include <QThread>
#include <QWaitCondition>
#include <QtPlugin>
#include <atomic>

namespace {

std::atomic<RecorderEngine*>& current_engine() {
    static std::atomic<RecorderEngine*> engine = nullptr;
    return engine;
}

// Guards both the log and the held flag; whoever touches shared_log() or held() must have it
// locked.
QMutex& lock() {
    static QMutex mutex;
    return mutex;
}

QStringList& shared_log() {
    static QStringList lines;
    return lines;
}

void append(const QString& line) {
    const QMutexLocker locked(&lock());
    shared_log().append(line);
}

std::atomic<int> made_count = 0;
std::atomic<int> alive_count = 0;

bool& held() {
    static bool value = false;
    return value;
}

QWaitCondition& released() {
    static QWaitCondition condition;
    return condition;
}

}  // namespace

RecorderEngine::RecorderEngine(QObject* parent) : QTextToSpeechEngine(parent) {
    current_engine() = this;
    ++made_count;
    ++alive_count;
    // The locale starts as English, so this is Anna.
    _voice = availableVoices().value(0);
}

RecorderEngine::~RecorderEngine() {
    --alive_count;
    RecorderEngine* self = this;
    // Clears the pointer only if it still names this engine. When a newer engine was made before
    // this one died, the newer one stays current.
    current_engine().compare_exchange_strong(self, nullptr);
}

RecorderEngine* RecorderEngine::current() {
    return current_engine();
}

bool RecorderEngine::on_engine(const std::function<void(RecorderEngine&)>& what) {
    RecorderEngine* engine = current();
    if (engine == nullptr) {
        return false;
    }
    // A blocking queued call to the caller's own thread would deadlock, so there the function is
    // called directly.
    if (engine->thread() == QThread::currentThread()) {
        what(*engine);
    } else {
        // The caller waits until the lambda has run, so what can be captured by reference. The
        // engine's thread must be running its event loop.
        QMetaObject::invokeMethod(
            engine, [engine, &what] { what(*engine); }, Qt::BlockingQueuedConnection);
    }
    return true;
}

int RecorderEngine::made() {
    return made_count;
}

int RecorderEngine::alive() {
    return alive_count;
}

QStringList RecorderEngine::log() {
    const QMutexLocker locked(&lock());
    return shared_log();
}

void RecorderEngine::clear_log() {
    const QMutexLocker locked(&lock());
    shared_log().clear();
}

void RecorderEngine::hold() {
    const QMutexLocker locked(&lock());
    held() = true;
}

void RecorderEngine::release() {
    const QMutexLocker locked(&lock());
    held() = false;
    released().wakeAll();
}

void RecorderEngine::wait_while_held() {
    QMutexLocker locked(&lock());
    // wait() gives up the lock while it sleeps, so release() can take it. The flag is tested again
    // after each wake-up, as hold() may have been called anew.
    while (held()) {
        released().wait(&lock());
    }
}

QStringList RecorderEngine::said() {
    QStringList texts;
    // Works on a copy of the log: "say In the beginning" gives "In the beginning", and other calls
    // are skipped.
    for (const QString& line : log()) {
        if (line.startsWith(QLatin1String("say "))) {
            texts.append(line.mid(4));
        }
    }
    return texts;
}

void RecorderEngine::finish() {
    // Does nothing when paused or idle. Unlike stop() it adds no log line, so a verse's natural
    // end can be told from a stop.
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
    // Logged before the state changes, so a slot run by stateChanged already finds the line.
    append(QStringLiteral("say ") + text);
    _set_state(QTextToSpeech::Speaking);
}

void RecorderEngine::stop(QTextToSpeech::BoundaryHint) {
    append(QStringLiteral("stop"));
    _set_state(QTextToSpeech::Ready);
}

void RecorderEngine::pause(QTextToSpeech::BoundaryHint) {
    append(QStringLiteral("pause"));
    _set_state(QTextToSpeech::Paused);
}

void RecorderEngine::resume() {
    append(QStringLiteral("resume"));
    _set_state(QTextToSpeech::Speaking);
}

bool RecorderEngine::setRate(double rate) {
    append(QStringLiteral("rate %1").arg(rate));
    _rate = rate;
    return true;
}

bool RecorderEngine::setLocale(const QLocale& locale) {
    append(QStringLiteral("locale ") + locale.bcp47Name());
    _locale = locale;
    // Must follow the new locale, which decides the voices on offer: changing to Spanish turns
    // Anna into Carmen. No "voice" line is logged for this.
    _voice = availableVoices().value(0);
    return true;
}

bool RecorderEngine::setVoice(const QVoice& voice) {
    append(QStringLiteral("voice ") + voice.name());
    _voice = voice;
    return true;
}

void RecorderEngine::_set_state(QTextToSpeech::State state) {
    // Signals real changes only: stop() on an idle engine is logged but emits nothing. The state
    // is stored first, so a slot that asks state() gets the new one.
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
        // Waits before the engine exists, so made() and current() do not change while held. The
        // thread that asked for the engine is blocked meanwhile.
        RecorderEngine::wait_while_held();
        return new RecorderEngine(parent);
    }
};

#include "speechrecorder.moc"
