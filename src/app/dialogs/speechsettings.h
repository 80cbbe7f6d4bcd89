#pragma once
// The settings of reading aloud: the voice, the speed, and going on into the next chapter.

#include <QList>
#include <QString>
#include <functional>

class AppState;
class QWidget;

// A voice of the speech engine and the language it speaks.
struct VoiceChoice {
    QString name;
    QString language_tag;   // such as "en-US"
    QString language_name;  // such as "English"
};

struct VoiceList {
    QList<VoiceChoice> voices;
    // Why there are none (no speech service), in words; empty when the engine answered.
    QString trouble;
};

// The voices of one language, as the voice list shows them under the language's name.
struct VoiceGroup {
    QString language_name;
    QList<VoiceChoice> voices;
};

// The voices grouped by the language they speak, whatever its regional variant: the
// language of first_tag (the edition read) first, then the others by name; in each group
// the voices by name. A voice whose tag names no known language is grouped by its language
// name, or else by its tag.
QList<VoiceGroup> group_voices(const QList<VoiceChoice>& voices, const QString& first_tag);

// Where the group finds the voices; the window gives it before it builds the dialog, so that
// the dialogs stay apart from the speech engine, and the group keeps it. It is asked once, when
// the voice list is first opened or reached by the keyboard. Without one no voices are listed.
using VoiceSource = std::function<VoiceList()>;
void set_voice_source(VoiceSource source);

// The group of the settings dialog: "voiceChoice" (once listed, the voices under a heading
// per language, the active pane's edition's language first; where none speaks it,
// "voiceNote" says so and the others are offered),
// "speechRate" and "continueChapters". A change is written at once to the file beside the
// settings file (speechrecord.h); nothing is written until the reader changes something.
QWidget* speech_settings_group(const AppState& state, QWidget* parent);
