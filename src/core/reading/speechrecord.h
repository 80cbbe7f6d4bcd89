#pragma once
// The reader's choices for reading aloud: the voice, the speed and whether the reading goes
// on into the next chapter. Kept in a file of its own beside the settings file, written only
// once the reader changes one of them.

#include <QString>

struct SpeechRecord {
    // The voice's name as the speech engine gives it; empty: the engine's voice for the
    // edition's language.
    QString voice;
    // -1 (slowest) to 1 (fastest), 0 the engine's normal speed.
    double rate = 0.0;
    bool continue_chapters = false;

    bool operator==(const SpeechRecord&) const = default;
};

// The file beside the settings file that holds the record ("speech.json" in its folder).
QString speech_file_beside(const QString& settings_path);

// Reads the record; a missing, unreadable or foreign file gives the defaults, and a member of
// the wrong type or out of range counts as absent. Never throws.
SpeechRecord read_speech_record(const QString& path);

// Replaces the file whole; throws std::runtime_error with the system's message on failure.
void write_speech_record(const QString& path, const SpeechRecord& record);

// Whether reading aloud was used before, kept in a small file of its own beside the settings
// file ("readaloud.json"), apart from the reader's choices, which are written only once the
// reader changes one: the window then starts the engine in the background at start.
QString speech_used_file_beside(const QString& settings_path);
// False for a missing, unreadable or foreign file. Never throws.
bool read_speech_used(const QString& path);
// Throws std::runtime_error with the system's message on failure.
void write_speech_used(const QString& path);
