// Reading aloud: the verse queue, the engine's answers, and the voice for the edition.
#include "views/readaloud.h"

#include <QEventLoop>
#include <exception>

#include "look/modules.h"
#include "reading/state.h"

namespace {

// How long a verse handed to the engine may wait for its first sound, and how long a verse
// begun may take at most beyond that, by its length: far more than the slowest voice needs.
constexpr int SILENCE_MS = 15000;
constexpr int MS_PER_CHARACTER = 200;
// How long the engine's thread is waited on when the reading ends, when the engine answered.
constexpr int SHUTDOWN_MS = 2000;

QString& engine_name() {
    static QString name;
    return name;
}

int& start_patience() {
    // The speech-dispatcher engine takes some 3 s when it must start its service first, and
    // three times that on a busy machine.
    static int ms = 15000;
    return ms;
}

// The installed edition's language tag: bcp47_tag, else language_subtag.
QString language_of(const AppState& state, const QString& edition_id) {
    for (const Edition& edition : state.editions()) {
        if (edition.id == edition_id) {
            return edition.language_tag;
        }
    }
    return {};
}

}  // namespace

ReadAloud::ReadAloud(AppState& app_state, QObject* parent) : QObject(parent), _state(app_state) {
    _choices = read_speech_record(speech_file_beside(_state.settings_path()));
    _start_timer.setSingleShot(true);
    connect(&_start_timer, &QTimer::timeout, this, &ReadAloud::_start_timed_out);
    _verse_timer.setSingleShot(true);
    connect(&_verse_timer, &QTimer::timeout, this, [this] {
        if (!_waiting || _phase != Phase::Reading) {
            return;
        }
        _fail(_begun ? tr("The speech service began the verse and did not finish it. Is "
                          "there a sound device?")
                     : tr("The speech service took the verse and did not begin reading it. Is "
                          "there a sound device?"));
    });
}

ReadAloud::~ReadAloud() {
    _drop_service(_engine == Engine::Ready ? SHUTDOWN_MS : 0);
}

void ReadAloud::set_engine_name(const QString& name) {
    engine_name() = name;
}

void ReadAloud::set_start_patience(int ms) {
    start_patience() = ms;
}

SpeechService* ReadAloud::_service_started() {
    if (_service) {
        return _service.get();
    }
    QString why;
    auto* module = qobject_cast<SpeechModule*>(load_module(QStringLiteral("speech"), why));
    if (module == nullptr) {
        _trouble = why.isEmpty()
                       ? tr("Reading aloud needs the program's speech module, and it is missing.")
                       : tr("Reading aloud needs the program's speech module, and it could not "
                            "be loaded: %1")
                             .arg(why);
        _retry = false;
        return nullptr;
    }
    _service.reset(module->start(engine_name(), this));
    _engine = Engine::Starting;
    _start_timer.start(start_patience());
    return _service.get();
}

void ReadAloud::_drop_service(int wait_ms) {
    _start_timer.stop();
    _verse_timer.stop();
    if (_service) {
        _service->set_shutdown_wait(wait_ms);
        _service.reset();
    }
    _engine = Engine::None;
    _voices.reset();
}

void ReadAloud::warm_up() {
    if (!_service && _trouble.isEmpty()) {
        _service_started();
    }
}

std::optional<int> ReadAloud::verse() const {
    if (_phase == Phase::Idle || _at < 0 || _at >= _verses.size()) {
        return std::nullopt;
    }
    return _verses[_at].num;
}

void ReadAloud::play(int pane, int verse) {
    stop();
    if (_engine == Engine::Failed) {
        if (!_retry) {
            Q_EMIT changed();
            return;
        }
        // Another try: the engine that failed, or never answered, is left behind.
        _drop_service(0);
    }
    // A failed verse before may have been the sound device's passing trouble.
    _trouble.clear();
    _retry = true;
    if (_service_started() == nullptr) {
        Q_EMIT changed();
        return;
    }
    _pane = pane < 1 ? 0 : 1;
    _place = _state.place(_pane);
    _verses = _state.verses(_pane);
    qsizetype at = 0;
    for (qsizetype i = 0; i < _verses.size(); ++i) {
        if (_verses[i].num == verse) {
            at = i;
            break;
        }
    }
    _choose_voice();
    _service->set_rate(_choices.rate);
    _set_phase(Phase::Reading);
    _speak_from(at);
}

void ReadAloud::pause() {
    if (_phase != Phase::Reading) {
        return;
    }
    _set_phase(Phase::Paused);
    _verse_timer.stop();
    _service->pause();
}

void ReadAloud::resume() {
    if (_phase != Phase::Paused) {
        return;
    }
    _set_phase(Phase::Reading);
    if (_waiting) {
        _service->resume();
        _guard_verse();
    } else {
        // Paused between two verses: the next one was never handed over.
        _speak_from(_at + 1);
    }
}

void ReadAloud::stop() {
    if (_phase == Phase::Idle) {
        return;
    }
    // Idle first: the engine's own "ready" after the stop must not start the next verse.
    _waiting = false;
    _verse_timer.stop();
    _set_phase(Phase::Idle);
    if (_service) {
        _service->stop();
    }
}

void ReadAloud::moved() {
    if (_own_move || _phase == Phase::Idle) {
        return;
    }
    if (!_state.place(_pane).same_chapter(_place)) {
        stop();
    }
}

void ReadAloud::reload_choices() {
    _choices = read_speech_record(speech_file_beside(_state.settings_path()));
}

QList<SpeechVoice> ReadAloud::voices() {
    if (_voices) {
        return *_voices;
    }
    if (_engine == Engine::Failed && _retry) {
        _drop_service(0);
        _trouble.clear();
    }
    SpeechService* speech = _service_started();
    if (speech == nullptr || _engine == Engine::Failed) {
        return {};
    }
    speech->list_voices();
    // The window is drawn meanwhile, but takes no input: the caller's widgets stay as they
    // are until the answer.
    QEventLoop wait;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &wait, &QEventLoop::quit);
    const auto answered = connect(this, &ReadAloud::changed, &wait, [this, &wait] {
        if (_voices || _engine == Engine::Failed) {
            wait.quit();
        }
    });
    limit.start(start_patience() + SILENCE_MS);
    if (!_voices && _engine != Engine::Failed) {
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    disconnect(answered);
    if (_voices) {
        return *_voices;
    }
    if (_engine != Engine::Failed) {
        _start_timed_out();
    }
    return {};
}

void ReadAloud::speech_started(bool found, bool failed, const QString& error) {
    _start_timer.stop();
    if (found && !failed) {
        _engine = Engine::Ready;
        // The first verse is on its way to the engine from now on.
        _guard_verse();
        Q_EMIT changed();
        return;
    }
    _engine = Engine::Failed;
    _retry = found;
    _trouble = !found            ? tr("Reading aloud needs a speech engine, and none is installed.")
               : error.isEmpty() ? tr("The speech service does not answer.")
                                 : tr("The speech service does not answer: %1").arg(error);
    _waiting = false;
    _verse_timer.stop();
    _phase = Phase::Idle;
    Q_EMIT changed();
}

void ReadAloud::_start_timed_out() {
    _engine = Engine::Failed;
    _retry = true;
    _trouble = tr("The speech service does not answer.");
    _waiting = false;
    _phase = Phase::Idle;
    // Never waited on: it may be stuck inside the service for good.
    _drop_service(0);
    _engine = Engine::Failed;
    Q_EMIT changed();
}

void ReadAloud::speech_state(State state, int ticket, const QString& error) {
    if (_engine != Engine::Ready) {
        return;
    }
    if (state == State::Error) {
        _fail(error);
        return;
    }
    if (ticket != _handed) {
        // About a verse before the last stop.
        return;
    }
    if (state == State::Speaking && !_begun) {
        _begun = true;
        _guard_verse();
    }
    if (state != State::Ready || !_waiting || _phase != Phase::Reading) {
        return;
    }
    _waiting = false;
    _verse_timer.stop();
    try {
        _speak_from(_at + 1);
    } catch (const std::exception& e) {
        _fail(QString::fromUtf8(e.what()));
    }
}

void ReadAloud::speech_taken(int ticket) {
    if (ticket != _handed || !_waiting || _phase == Phase::Idle || _at >= _verses.size()) {
        return;
    }
    _guard_verse();
    _mark_used();
    Q_EMIT verse_started(_pane, _verses[_at].num);
}

void ReadAloud::speech_voice_chosen(bool language_found, const QString& reading_with) {
    if (language_found) {
        if (!_note.isEmpty()) {
            _note.clear();
            Q_EMIT changed();
        }
        return;
    }
    const QString tag = language_of(_state, _place.edition_id);
    const QLocale wanted(tag);
    const QString language = tag.isEmpty() ? tr("this edition's language")
                             : wanted.language() == QLocale::C
                                 ? tag
                                 : QLocale::languageToString(wanted.language());
    _note = reading_with.isEmpty()
                ? tr("No voice speaks %1 here; another voice reads. Choose one in Settings.")
                      .arg(language)
                : tr("No voice speaks %1 here; %2 reads.").arg(language, reading_with);
    Q_EMIT changed();
}

void ReadAloud::speech_voices(const QList<SpeechVoice>& voices) {
    _voices = voices;
    Q_EMIT changed();
}

void ReadAloud::_speak_from(qsizetype at) {
    // Verses without text (left out of this edition) are passed over.
    while (at < _verses.size() && _verses[at].text.trimmed().isEmpty()) {
        ++at;
    }
    if (at >= _verses.size()) {
        _chapter_ended();
        return;
    }
    _at = at;
    _waiting = true;
    _begun = false;
    _service->say(_verses[at].text.trimmed(), ++_handed);
    // While the engine starts, its own time limit stands in for the verse's.
    if (_engine == Engine::Ready) {
        _guard_verse();
    }
}

void ReadAloud::_guard_verse() {
    if (!_waiting || _phase != Phase::Reading) {
        _verse_timer.stop();
        return;
    }
    const qsizetype length = _at < _verses.size() ? _verses[_at].text.size() : 0;
    _verse_timer.start(_begun ? SILENCE_MS + static_cast<int>(length) * MS_PER_CHARACTER
                              : SILENCE_MS);
}

void ReadAloud::_chapter_ended() {
    if (!_choices.continue_chapters) {
        stop();
        return;
    }
    const Place before = _place;
    _own_move = true;
    Q_EMIT next_chapter_requested(_pane);
    _own_move = false;
    const Place now = _state.place(_pane);
    if (now.same_chapter(before) || _phase != Phase::Reading) {
        // The last chapter of the edition, or the move failed.
        stop();
        return;
    }
    _place = now;
    _verses = _state.verses(_pane);
    _choose_voice();
    _speak_from(0);
}

void ReadAloud::_choose_voice() {
    _note.clear();
    _service->choose_voice(language_of(_state, _place.edition_id), _choices.voice);
}

void ReadAloud::_mark_used() {
    if (_used_marked) {
        return;
    }
    _used_marked = true;
    const QString path = speech_used_file_beside(_state.settings_path());
    if (read_speech_used(path)) {
        return;
    }
    try {
        write_speech_used(path);
    } catch (const std::exception&) {
        // Only the next start's head start is lost.
    }
}

void ReadAloud::_set_phase(Phase phase) {
    if (_phase == phase) {
        return;
    }
    _phase = phase;
    Q_EMIT changed();
}

void ReadAloud::_fail(const QString& reason) {
    _trouble = reason.isEmpty() ? tr("The speech service stopped reading.")
                                : tr("The speech service stopped reading: %1").arg(reason);
    _retry = true;
    _waiting = false;
    _verse_timer.stop();
    _phase = Phase::Idle;
    // The next play starts the engine again: it may be stuck.
    _engine = Engine::Failed;
    Q_EMIT changed();
}
