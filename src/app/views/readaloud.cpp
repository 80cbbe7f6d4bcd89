// Reading aloud: the verse queue, the engine's states, and the voice for the edition.
#include "views/readaloud.h"

#include <QTextToSpeech>
#include <QTimer>
#include <QVoice>
#include <exception>

#include "reading/state.h"

namespace {

// How long a verse handed to the engine may wait for its first sound.
constexpr int SILENCE_MS = 15000;

QString& engine_name() {
    static QString name;
    return name;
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
}

ReadAloud::~ReadAloud() = default;

void ReadAloud::set_engine_name(const QString& name) {
    engine_name() = name;
}

QTextToSpeech* ReadAloud::engine() {
    if (_engine != nullptr) {
        return _engine;
    }
    _engine =
        engine_name().isEmpty() ? new QTextToSpeech(this) : new QTextToSpeech(engine_name(), this);
    if (QTextToSpeech::availableEngines().isEmpty()) {
        _trouble = tr("Reading aloud needs a speech engine, and none is installed.");
    } else if (_engine->state() == QTextToSpeech::Error) {
        const QString reason = _engine->errorString();
        _trouble = reason.isEmpty() ? tr("The speech service does not answer.")
                                    : tr("The speech service does not answer: %1").arg(reason);
    }
    connect(_engine, &QTextToSpeech::stateChanged, this,
            [this](QTextToSpeech::State state) { _engine_state(state); });
    connect(_engine, &QTextToSpeech::errorOccurred, this,
            [this](QTextToSpeech::ErrorReason, const QString& reason) { _fail(reason); });
    return _engine;
}

std::optional<int> ReadAloud::verse() const {
    if (_phase == Phase::Idle || _at < 0 || _at >= _verses.size()) {
        return std::nullopt;
    }
    return _verses[_at].num;
}

void ReadAloud::play(int pane, int verse) {
    stop();
    QTextToSpeech* speech = engine();
    // A failed verse before may have been the sound device's passing trouble: try again
    // unless the engine itself never started.
    if (speech->state() != QTextToSpeech::Error && !QTextToSpeech::availableEngines().isEmpty()) {
        _trouble.clear();
    }
    if (!_trouble.isEmpty()) {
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
    _choose_voice(language_of(_state, _place.edition_id));
    if (speech->rate() != _choices.rate) {
        speech->setRate(_choices.rate);
    }
    _set_phase(Phase::Reading);
    _speak_from(at);
}

void ReadAloud::pause() {
    if (_phase != Phase::Reading) {
        return;
    }
    _set_phase(Phase::Paused);
    _engine->pause();
}

void ReadAloud::resume() {
    if (_phase != Phase::Paused) {
        return;
    }
    _set_phase(Phase::Reading);
    if (_waiting) {
        _engine->resume();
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
    _set_phase(Phase::Idle);
    _engine->stop();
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
    QTextToSpeech* speech = engine();
    QList<SpeechVoice> found;
    if (!_trouble.isEmpty()) {
        return found;
    }
    // The engine lists the voices of its current language only.
    const QLocale kept = speech->locale();
    for (const QLocale& locale : speech->availableLocales()) {
        speech->setLocale(locale);
        for (const QVoice& voice : speech->availableVoices()) {
            found.append({voice.name(), locale});
        }
    }
    speech->setLocale(kept);
    return found;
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
    // The engine first: the window marks the verse while it is being said.
    _waiting = true;
    _begun = false;
    const int handed = ++_handed;
    _engine->say(_verses[at].text.trimmed());
    Q_EMIT verse_started(_pane, _verses[at].num);
    // A service that takes the verse and never begins it (no sound device behind it) would
    // leave the reading waiting for ever: after a while it is told as a failure.
    QTimer::singleShot(SILENCE_MS, this, [this, handed] {
        if (handed == _handed && _waiting && !_begun && _phase == Phase::Reading) {
            _fail(
                tr("The speech service took the verse and did not begin reading it. Is "
                   "there a sound device?"));
        }
    });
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
    _choose_voice(language_of(_state, _place.edition_id));
    _speak_from(0);
}

void ReadAloud::_engine_state(int state) {
    if (state == QTextToSpeech::Error) {
        _fail(_engine->errorString());
        return;
    }
    if (state == QTextToSpeech::Speaking) {
        _begun = true;
    }
    if (state != QTextToSpeech::Ready || !_waiting || _phase != Phase::Reading) {
        return;
    }
    _waiting = false;
    // The next verse once the engine has left its handler.
    QTimer::singleShot(0, this, [this, at = _at] {
        if (_phase == Phase::Reading && !_waiting && _at == at) {
            try {
                _speak_from(at + 1);
            } catch (const std::exception& e) {
                _fail(QString::fromUtf8(e.what()));
            }
        }
    });
}

void ReadAloud::_choose_voice(const QString& language_tag) {
    QTextToSpeech* speech = engine();
    const QLocale wanted(language_tag);
    _note.clear();
    // The engine speaking the language already, with no voice of the reader's to find, is
    // asked nothing: each question to the speech service is a round trip at the first verse.
    const QLocale current = speech->locale();
    if (_choices.voice.isEmpty() && wanted.language() != QLocale::C &&
        current.language() == wanted.language() &&
        (wanted.territory() == QLocale::AnyTerritory || current.territory() == wanted.territory() ||
         language_tag.size() <= 3)) {
        return;
    }
    const QList<QLocale> locales = speech->availableLocales();
    std::optional<QLocale> chosen;
    for (const QLocale& locale : locales) {
        if (locale.bcp47Name() == wanted.bcp47Name()) {
            chosen = locale;
            break;
        }
        if (!chosen && locale.language() == wanted.language()) {
            chosen = locale;
        }
    }
    if (chosen) {
        speech->setLocale(*chosen);
        for (const QVoice& voice : speech->availableVoices()) {
            if (voice.name() == _choices.voice) {
                speech->setVoice(voice);
                break;
            }
        }
        return;
    }
    // No voice speaks the language: the chosen voice reads, else the engine's own.
    QString reading_with;
    if (!_choices.voice.isEmpty()) {
        for (const SpeechVoice& voice : voices()) {
            if (voice.name == _choices.voice) {
                speech->setLocale(voice.locale);
                for (const QVoice& offered : speech->availableVoices()) {
                    if (offered.name() == voice.name) {
                        speech->setVoice(offered);
                        reading_with = voice.name;
                    }
                }
                break;
            }
        }
    }
    const QString language = language_tag.isEmpty() ? tr("this edition's language")
                             : wanted.language() == QLocale::C
                                 ? language_tag
                                 : QLocale::languageToString(wanted.language());
    _note = reading_with.isEmpty()
                ? tr("No voice speaks %1 here; another voice reads. Choose one in Settings.")
                      .arg(language)
                : tr("No voice speaks %1 here; %2 reads.").arg(language, reading_with);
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
    _waiting = false;
    _phase = Phase::Idle;
    Q_EMIT changed();
}
