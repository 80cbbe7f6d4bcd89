// The speech module: the toolkit's speech engine, made and asked on a thread of its own.
#include <QDeadlineTimer>
#include <QObject>
#include <QTextToSpeech>
#include <QThread>
#include <QVoice>
#include <atomic>
#include <optional>
#include <utility>

#include "views/speechservice.h"

namespace {

using State = SpeechListener::State;

// States without a case of their own fall to Ready, so the listener hears of four states whatever
// else the toolkit reports.
State state_of(QTextToSpeech::State state) {
    switch (state) {
        case QTextToSpeech::Speaking:
            return State::Speaking;
        case QTextToSpeech::Paused:
            return State::Paused;
        case QTextToSpeech::Error:
            return State::Error;
        default:
            return State::Ready;
    }
}

}  // namespace

// Lives on the engine's thread and owns the engine; its signals reach the service queued.
class SpeechWorker : public QObject {
    Q_OBJECT
public:
    // Runs first of all requests, since the SpeechThread constructor posts it, so the other
    // methods can use _engine without a null check. An empty name leaves the choice of engine to
    // the toolkit.
    void start(const QString& name) {
        const bool found = !QTextToSpeech::availableEngines().isEmpty();
        _engine = name.isEmpty() ? new QTextToSpeech(this) : new QTextToSpeech(name, this);
        // Both handlers read _ticket at the moment the engine reports, so a report carries the
        // ticket of the latest say(), or 0 before the first.
        connect(_engine, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
            // The state crosses the threads as a plain int and is cast back in the SpeechThread
            // constructor.
            Q_EMIT state_changed(
                static_cast<int>(state_of(state)), _ticket,
                state == QTextToSpeech::Error ? _engine->errorString() : QString());
        });
        connect(_engine, &QTextToSpeech::errorOccurred, this,
                [this](QTextToSpeech::ErrorReason, const QString& reason) {
                    Q_EMIT state_changed(static_cast<int>(State::Error), _ticket, reason);
                });
        // An engine that failed while being constructed did so before the handlers above were
        // connected, so its state is asked for directly.
        const bool failed = _engine->state() == QTextToSpeech::Error;
        Q_EMIT started(found, failed, failed ? _engine->errorString() : QString());
    }

    void say(const QString& text, int ticket) {
        // Set before the engine gets the text, so a state change raised inside say() already
        // carries the new ticket.
        _ticket = ticket;
        _engine->say(text);
        // Sent after say() returns: state changes raised within that call are queued ahead of it
        // and reach the listener first.
        Q_EMIT taken(ticket);
    }
    void pause() { _engine->pause(); }
    void resume() { _engine->resume(); }
    void stop() { _engine->stop(); }
    void set_rate(double rate) {
        if (_engine->rate() != rate) {
            _engine->setRate(rate);
        }
    }

    // Sends names and locales as two lists of equal length, paired by index; SpeechThread joins
    // them again.
    void list_voices() {
        const QList<SpeechVoice> found = _voices();
        QStringList names;
        QList<QLocale> locales;
        for (const SpeechVoice& voice : found) {
            names.append(voice.name);
            locales.append(voice.locale);
        }
        Q_EMIT voices(names, locales);
    }

    // The edition's language, and the reader's voice within it when it has one.
    void choose_voice(const QString& language_tag, const QString& wanted_voice) {
        const QLocale wanted(language_tag);
        // The engine speaking the language already, with no voice of the reader's to find, is
        // asked nothing: each question to the speech service is a round trip at the first
        // verse.
        const QLocale current = _engine->locale();
        // A bare language such as "pt" gets a default territory from QLocale, so tags of up to
        // three characters are compared by language alone: "pt" accepts an engine set to pt_PT,
        // while "pt-PT" does not accept one set to pt_BR. An unknown tag becomes the C locale and
        // goes on to the search.
        if (wanted_voice.isEmpty() && wanted.language() != QLocale::C &&
            current.language() == wanted.language() &&
            (wanted.territory() == QLocale::AnyTerritory ||
             current.territory() == wanted.territory() || language_tag.size() <= 3)) {
            Q_EMIT chosen(true, QString());
            return;
        }
        // An exact match wins wherever it stands in the list, else the first locale of the same
        // language. With en_GB and en_US offered in that order, "en-US" first takes en_GB and then
        // replaces it with en_US, while "en-AU" keeps en_GB.
        std::optional<QLocale> found;
        for (const QLocale& locale : _engine->availableLocales()) {
            if (locale.bcp47Name() == wanted.bcp47Name()) {
                found = locale;
                break;
            }
            if (!found && locale.language() == wanted.language()) {
                found = locale;
            }
        }
        if (found) {
            // The locale goes first, because availableVoices() lists only the voices of the
            // current one. If the wanted voice is not among them, the engine keeps the voice it
            // has for this locale, and the answer is still true.
            _engine->setLocale(*found);
            for (const QVoice& voice : _engine->availableVoices()) {
                if (voice.name() == wanted_voice) {
                    _engine->setVoice(voice);
                    break;
                }
            }
            Q_EMIT chosen(true, QString());
            return;
        }
        // No voice speaks the language: the reader's voice reads, else the engine's own.
        QString reading_with;
        if (!wanted_voice.isEmpty()) {
            for (const SpeechVoice& voice : _voices()) {
                if (voice.name == wanted_voice) {
                    _engine->setLocale(voice.locale);
                    for (const QVoice& offered : _engine->availableVoices()) {
                        if (offered.name() == voice.name) {
                            _engine->setVoice(offered);
                            reading_with = voice.name;
                        }
                    }
                    break;
                }
            }
        }
        // reading_with is filled only once the voice has been set, so an empty one means that the
        // reader's voice was not wanted or not found.
        Q_EMIT chosen(false, reading_with);
    }

Q_SIGNALS:
    void started(bool found, bool failed, const QString& error);
    void state_changed(int state, int ticket, const QString& error);
    void taken(int ticket);
    void chosen(bool language_found, const QString& reading_with);
    void voices(const QStringList& names, const QList<QLocale>& locales);

private:
    // Collects the voices by switching the engine through each locale in turn. A name offered in
    // two locales appears twice, and choose_voice takes the first.
    QList<SpeechVoice> _voices() {
        QList<SpeechVoice> found;
        // The engine lists the voices of its current language only.
        const QLocale kept = _engine->locale();
        for (const QLocale& locale : _engine->availableLocales()) {
            _engine->setLocale(locale);
            for (const QVoice& voice : _engine->availableVoices()) {
                found.append({voice.name(), locale});
            }
        }
        // The walk leaves the engine on the last locale, so the earlier one is put back;
        // choose_voice must set a voice's locale again before looking it up.
        _engine->setLocale(kept);
        return found;
    }

    // Made in start() on the engine's thread as a child of the worker, so deleting the worker
    // deletes it too.
    QTextToSpeech* _engine = nullptr;
    int _ticket = 0;

public:
    // Set by the service as it goes: the requests still queued are dropped.
    std::atomic<bool> closing = false;
};

// Lives on the thread that started it: hands requests to the worker and its answers to the
// listener.
class SpeechThread : public QObject, public SpeechService {
    Q_OBJECT
public:
    SpeechThread(const QString& engine, SpeechListener* listener) : _listener(listener) {
        // Has no parent, because the thread may have to outlive this object when the shutdown wait
        // runs out.
        _thread = new QThread;
        _thread->setObjectName(QStringLiteral("speech"));
        _worker = new SpeechWorker;
        // A QObject with a parent cannot be moved to another thread, so the worker is made without
        // one.
        _worker->moveToThread(_thread);
        // With this object as context, each handler runs on its thread and not on the engine's.
        // All are connected before the thread starts, so no answer is missed.
        connect(_worker, &SpeechWorker::started, this,
                [this](bool found, bool failed, const QString& error) {
                    _listener->speech_started(found, failed, error);
                });
        connect(_worker, &SpeechWorker::state_changed, this,
                [this](int state, int ticket, const QString& error) {
                    _listener->speech_state(static_cast<State>(state), ticket, error);
                });
        connect(_worker, &SpeechWorker::taken, this,
                [this](int ticket) { _listener->speech_taken(ticket); });
        connect(_worker, &SpeechWorker::chosen, this,
                [this](bool language_found, const QString& reading_with) {
                    _listener->speech_voice_chosen(language_found, reading_with);
                });
        connect(_worker, &SpeechWorker::voices, this,
                [this](const QStringList& names, const QList<QLocale>& locales) {
                    QList<SpeechVoice> found;
                    for (qsizetype i = 0; i < names.size() && i < locales.size(); ++i) {
                        found.append({names[i], locales[i]});
                    }
                    _listener->speech_voices(found);
                });
        _thread->start();
        // Posted before the caller can ask for anything, so the engine exists when the next
        // request runs.
        _post([engine](SpeechWorker& worker) { worker.start(engine); });
    }

    ~SpeechThread() override {
        // From here no new answer is sent to the listener; those already queued for this object
        // are dropped with it.
        disconnect(_worker, nullptr, this, nullptr);
        _worker->closing = true;
        // The engine goes with the thread it was made on.
        SpeechWorker* worker = _worker;
        // Queued directly, since _post would drop it now that closing is set. A request already
        // running finishes first, and those waiting ahead of this one do nothing.
        QMetaObject::invokeMethod(
            worker,
            [worker] {
                delete worker;
                QThread::currentThread()->quit();
            },
            Qt::QueuedConnection);
        // The thread object may be deleted only once its thread has finished, so it is deleted
        // here only when the wait succeeds.
        if (_thread->wait(QDeadlineTimer(_wait_ms))) {
            delete _thread;
        } else {
            // Still inside the engine: it ends by itself, or with the program.
            QThread* thread = _thread;
            connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        }
    }

    // Kept on this side and not posted: only the destructor reads it.
    void set_shutdown_wait(int wait_ms) override { _wait_ms = wait_ms; }
    void choose_voice(const QString& language_tag, const QString& voice) override {
        _post([language_tag, voice](SpeechWorker& worker) {
            worker.choose_voice(language_tag, voice);
        });
    }
    void set_rate(double rate) override {
        _post([rate](SpeechWorker& worker) { worker.set_rate(rate); });
    }
    void say(const QString& text, int ticket) override {
        _post([text, ticket](SpeechWorker& worker) { worker.say(text, ticket); });
    }
    void pause() override {
        _post([](SpeechWorker& worker) { worker.pause(); });
    }
    void resume() override {
        _post([](SpeechWorker& worker) { worker.resume(); });
    }
    void stop() override {
        _post([](SpeechWorker& worker) { worker.stop(); });
    }
    void list_voices() override {
        _post([](SpeechWorker& worker) { worker.list_voices(); });
    }

private:
    template <typename Request>
    void _post(Request request) {
        // The request holds copies of its arguments and of the worker pointer, so it needs nothing
        // of the caller or of this object when it runs. Requests run one at a time, in the order
        // posted; closing is tested when each one's turn comes, which also drops those queued
        // before it was set.
        QMetaObject::invokeMethod(
            _worker,
            [worker = _worker, request = std::move(request)] {
                if (!worker->closing) {
                    request(*worker);
                }
            },
            Qt::QueuedConnection);
    }

    // Not owned; it must stay valid for as long as this object lives.
    SpeechListener* _listener;
    QThread* _thread = nullptr;
    SpeechWorker* _worker = nullptr;
    // In milliseconds; at 0 the destructor does not wait for the thread to end.
    int _wait_ms = 0;
};

class SpeechPlugin : public QObject, public SpeechModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VIRAVEDAD_SPEECH_MODULE_IID)
    Q_INTERFACES(SpeechModule)
public:
    // Returns before the engine is made; whether that worked comes later through speech_started.
    // The new service has no parent and no reference to it is kept here.
    SpeechService* start(const QString& engine, SpeechListener* listener) override {
        return new SpeechThread(engine, listener);
    }
};

#include "speechmodule.moc"
