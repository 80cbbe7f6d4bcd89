// The settings dialog's group for reading aloud.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <numeric>
#include <utility>

#include "dialogs/speechsettings.h"
#include "look/uiutil.h"
#include "reading/speechrecord.h"
#include "reading/state.h"

namespace {

// Builds the controls for the voice, the speed and going on into the next chapter, and sorts the
// voices by language. The voice source sits in one static object and is copied into the voice
// list's fill function while the group is built, so it has to be set before that. The first focus
// or opening of the list runs this function, which asks the source, arranges the answer with
// group_voices and selects the earlier choice again. Changes to the controls go through one shared
// function that compares them with the file before it writes.
VoiceSource& voice_source() {
    static VoiceSource source;
    return source;
}

// The speed slider's steps: -10 to 10 for the engine's -1 to 1.
constexpr int RATE_STEPS = 10;

// The tag of the edition in the active pane: an index below 1 means pane 0, and any other means
// pane 1. Empty when that edition is not among the installed ones.
QString active_language(const AppState& state) {
    const QString& edition_id = state.pane(state.active_pane() < 1 ? 0 : 1).edition_id;
    for (const Edition& edition : state.editions()) {
        if (edition.id == edition_id) {
            return edition.language_tag;
        }
    }
    return {};
}

// A voice list filled at its first use, opened or reached by the keyboard: listing the
// voices starts the speech engine, which opening the settings must not do.
class VoiceCombo : public QComboBox {
public:
    // Run at most once for each assignment; while it is empty, the list behaves as a plain combo
    // box.
    std::function<void()> fill;

protected:
    void showPopup() override {
        _fill_once();
        QComboBox::showPopup();
    }
    void focusInEvent(QFocusEvent* event) override {
        _fill_once();
        QComboBox::focusInEvent(event);
    }

private:
    void _fill_once() {
        if (fill) {
            // Moved out and cleared before the call, so that an event arriving while the voices
            // are listed cannot start a second listing.
            const std::function<void()> run = std::move(fill);
            fill = nullptr;
            run();
        }
    }
};

}  // namespace

// The group's words, under a translation context of their own.
class SpeechSettings {
    Q_DECLARE_TR_FUNCTIONS(SpeechSettings)
public:
    static QWidget* group(const AppState& state, QWidget* parent);
};

QList<VoiceGroup> group_voices(const QList<VoiceChoice>& voices, const QString& first_tag) {
    // The language as the key, so that "en-US" and "en-GB" share a group.
    const auto key_of = [](const QString& tag, const QString& name) {
        // QLocale falls back to the C locale for a tag it does not know; such voices are keyed by
        // name instead. The prefixes "l:" and "n:" keep a language number from ever equalling a
        // name.
        const QLocale locale(tag);
        if (!tag.isEmpty() && locale.language() != QLocale::C) {
            return QStringLiteral("l:") + QString::number(int(locale.language()));
        }
        return QStringLiteral("n:") + (name.isEmpty() ? tag : name);
    };
    // groups and keys run in parallel: keys[i] belongs to groups[i], so both must grow together.
    QList<VoiceGroup> groups;
    QStringList keys;
    for (const VoiceChoice& choice : voices) {
        const QString key = key_of(choice.language_tag, choice.language_name);
        qsizetype at = keys.indexOf(key);
        if (at < 0) {
            keys.append(key);
            // The first voice met names the whole group; its tag, then "?", stand in for a missing
            // name.
            QString name = choice.language_name;
            if (name.isEmpty()) {
                name = choice.language_tag.isEmpty() ? QStringLiteral("?") : choice.language_tag;
            }
            groups.append(VoiceGroup{name, {}});
            at = keys.size() - 1;
        }
        groups[at].voices.append(choice);
    }
    // An empty key matches no group, since each real key starts with a prefix; the groups are then
    // ordered by name alone.
    const QString first = first_tag.isEmpty() ? QString() : key_of(first_tag, QString());
    const auto by_name = [](const QString& a, const QString& b) {
        const int order = QString::localeAwareCompare(a, b);
        // Different names can compare as equal in a locale; the plain comparison then settles
        // their order.
        return order != 0 ? order < 0 : a < b;
    };
    // Positions are sorted rather than the groups themselves, because the comparison looks up keys
    // by the same index.
    QList<qsizetype> order(groups.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const bool a_first = keys[a] == first;
        const bool b_first = keys[b] == first;
        if (a_first != b_first) {
            return a_first;
        }
        return by_name(groups[a].language_name, groups[b].language_name);
    });
    QList<VoiceGroup> sorted;
    sorted.reserve(groups.size());
    for (const qsizetype at : order) {
        VoiceGroup group = groups[at];
        std::stable_sort(
            group.voices.begin(), group.voices.end(),
            [&](const VoiceChoice& a, const VoiceChoice& b) { return by_name(a.name, b.name); });
        sorted.append(std::move(group));
    }
    return sorted;
}

// Affects only groups built afterwards; an existing one keeps the copy it took.
void set_voice_source(VoiceSource source) {
    voice_source() = std::move(source);
}

QWidget* speech_settings_group(const AppState& state, QWidget* parent) {
    return SpeechSettings::group(state, parent);
}

// The state is used only during the call: the handlers capture the path and the controls, not the
// state.
QWidget* SpeechSettings::group(const AppState& state, QWidget* parent) {
    auto* group = new QWidget(parent);
    group->setObjectName(QStringLiteral("speechSettings"));
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("<h3>Reading Aloud</h3>")));

    const QString path = speech_file_beside(state.settings_path());
    const SpeechRecord record = read_speech_record(path);
    const QString tag = active_language(state);
    auto* voice_row = new QHBoxLayout;
    auto* voice_label = new QLabel(tr("Voice"));
    voice_row->addWidget(voice_label);
    auto* voice = new VoiceCombo;
    voice->setObjectName(QStringLiteral("voiceChoice"));
    voice->setAccessibleName(tr("Voice"));
    voice->setAccessibleDescription(tr("The voice that reads the text aloud"));
    voice_label->setBuddy(voice);
    // Item 0, with empty data, stands for no particular voice and stays in place when the list is
    // filled.
    voice->addItem(tr("The language's own voice"), QString());
    // The recorded voice is shown from the file alone, so the choice is visible before the engine
    // is asked.
    if (!record.voice.isEmpty()) {
        voice->addItem(record.voice, record.voice);
        voice->setCurrentIndex(1);
    }
    voice_row->addWidget(voice, 1);
    layout->addLayout(voice_row);

    auto* note = new QLabel;
    note->setObjectName(QStringLiteral("voiceNote"));
    note->setWordWrap(true);
    // Ignored across, so that a long message wraps instead of widening the dialog.
    note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    note->hide();
    layout->addWidget(note);

    // Under a heading per language, the edition's language first: an engine may offer
    // hundreds of voices and variants.
    voice->fill = [voice, note, tag, source = voice_source()] {
        const VoiceList list = source ? source() : VoiceList{};
        const QLocale wanted(tag);
        const bool known = !tag.isEmpty() && wanted.language() != QLocale::C;
        const QString kept = voice->currentData().toString();
        // Removing and adding items moves the current index, which would otherwise run the write
        // handler without any choice by the reader.
        const QSignalBlocker blocker(voice);
        while (voice->count() > 1) {
            voice->removeItem(1);
        }
        const QList<VoiceGroup> groups = group_voices(list.voices, tag);
        // Looking at the first group is enough, as group_voices puts the wanted language there if
        // any voice speaks it. For an edition in "en-GB", a first voice in "en-US" counts, as only
        // the languages are compared.
        const bool spoken =
            known && !groups.isEmpty() && !groups.first().voices.isEmpty() &&
            QLocale(groups.first().voices.first().language_tag).language() == wanted.language();
        // Item flags can be changed only through the standard item model; with another model the
        // headings would stay ordinary items.
        auto* model = qobject_cast<QStandardItemModel*>(voice->model());
        QFont heading_font = voice->font();
        heading_font.setBold(true);
        for (const VoiceGroup& language : groups) {
            voice->addItem(language.language_name);
            if (model != nullptr) {
                // A heading, not a choice: it cannot be chosen or reached by the keys.
                QStandardItem* heading = model->item(voice->count() - 1);
                heading->setFlags(Qt::NoItemFlags);
                heading->setData(heading_font, Qt::FontRole);
                heading->setData(tr("Voices for %1").arg(language.language_name),
                                 Qt::AccessibleTextRole);
            }
            for (const VoiceChoice& choice : language.voices) {
                voice->addItem(choice.name, choice.name);
            }
        }
        // findData gives -1 for a voice no longer offered, which becomes item 0.
        voice->setCurrentIndex(std::max(0, voice->findData(kept)));
        // The engine's own trouble takes precedence over the remark about the language. If neither
        // applies, the note keeps the text it had.
        if (!list.trouble.isEmpty()) {
            set_plain_text(note, list.trouble);
        } else if (!spoken && !list.voices.isEmpty()) {
            const QString language = known ? QLocale::languageToString(wanted.language())
                                           : (tag.isEmpty() ? QStringLiteral("?") : tag);
            set_plain_text(note, tr("No voice here speaks %1, the language of the edition "
                                    "read. The voices of other languages are offered.")
                                     .arg(language));
        }
        note->setVisible(!note->text().isEmpty());
    };

    auto* rate_row = new QHBoxLayout;
    auto* rate_label = new QLabel(tr("Speed"));
    rate_row->addWidget(rate_label);
    auto* rate = new QSlider(Qt::Horizontal);
    rate->setObjectName(QStringLiteral("speechRate"));
    rate->setRange(-RATE_STEPS, RATE_STEPS);
    // Rounded to a whole step: a recorded rate of 0.25 gives 2.5, shows as 3 and would be written
    // as 0.3.
    rate->setValue(qRound(record.rate * RATE_STEPS));
    rate->setAccessibleName(tr("Reading speed"));
    rate->setAccessibleDescription(tr("Slower to the left, faster to the right"));
    rate_label->setBuddy(rate);
    rate_row->addWidget(rate, 1);
    layout->addLayout(rate_row);

    auto* more = new QCheckBox(tr("Continue into the next chapter"));
    more->setObjectName(QStringLiteral("continueChapters"));
    more->setChecked(record.continue_chapters);
    layout->addWidget(more);

    // Written only when what the controls show differs from what the file holds.
    const auto write = [=] {
        // The record is rebuilt from all three controls, whichever of them changed. The pointers
        // and the path are captured by value, since this runs long after the function has
        // returned.
        SpeechRecord changed;
        changed.voice = voice->currentData().toString();
        changed.rate = static_cast<double>(rate->value()) / RATE_STEPS;
        changed.continue_chapters = more->isChecked();
        if (changed == read_speech_record(path)) {
            return;
        }
        // Caught here because an exception must not pass out of a slot into Qt's event handling;
        // the message goes into the note.
        try {
            write_speech_record(path, changed);
        } catch (const std::exception& e) {
            set_plain_text(note, QString::fromUtf8(e.what()));
            note->show();
        }
    };
    // Connected last, so that the starting values set above write nothing.
    QObject::connect(voice, &QComboBox::currentIndexChanged, group, write);
    QObject::connect(rate, &QSlider::valueChanged, group, write);
    QObject::connect(more, &QCheckBox::toggled, group, write);
    return group;
}
