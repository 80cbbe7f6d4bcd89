#pragma once
// How the edition's apparatus is shown: the reader's choices, kept in a file of their own
// beside the settings file and written only once one of them changes.

#include <QString>
#include <nlohmann/json.hpp>

struct ReadingOptions {
    bool headings = true;     // headings above their verse
    bool footnotes = true;    // footnote marks
    bool crossrefs = true;    // cross-reference marks
    bool christ_red = true;   // words of Christ in red
    bool text_styles = true;  // translators' additions in italics, the divine name in capitals
    bool paragraphs = false;  // verses flowing in the edition's paragraphs and poetry lines
    bool copy_notes = false;  // a copied verse ends with its footnotes

    bool operator==(const ReadingOptions&) const = default;
    // Whether anything of the apparatus is shown at all.
    bool shows_any() const {
        return headings || footnotes || crossrefs || christ_red || text_styles || paragraphs;
    }
};

// The file beside the settings file ("reading.json" in its folder).
QString reading_file_beside(const QString& settings_path);

// Reads the options; a missing or unreadable file, or a member of the wrong type, gives the
// default for what it lacks. Never throws.
ReadingOptions read_reading_options(const QString& path);

nlohmann::ordered_json reading_options_json(const ReadingOptions& options);
