#pragma once

// The two looks of the program: one palette per theme, from which the application style
// sheet and the colours of rendered chapters are made.

#include <QString>

// The reader's highlight colours: each palette has this many, numbered 1 to 5.
inline constexpr int HIGHLIGHT_COLOURS = 5;

// Colours as CSS values. Each field names the role it plays; the sheet uses each of the first
// group, the chapter HTML the second.
struct Palette {
    const char* window;
    const char* text;
    const char* header;
    const char* header_border;
    const char* header_active;
    const char* accent;
    const char* card;
    const char* card_border;
    const char* selection;
    const char* selection_text;
    const char* field;
    const char* field_border;
    const char* field_hover_border;
    const char* field_focus;
    const char* button;
    const char* button_text;
    const char* button_disabled_text;  // greyed so that a button that does nothing looks it
    const char* button_border;
    const char* button_hover;
    const char* button_hover_border;
    const char* button_pressed;
    const char* checked;
    const char* checked_text;
    const char* lock_checked;
    const char* lock_checked_border;
    const char* lock_checked_text;
    const char* search_button;
    const char* search_button_border;
    const char* search_button_text;
    const char* search_button_hover;
    const char* search_button_hover_border;
    const char* random_button;
    const char* random_button_border;
    const char* random_button_text;
    const char* random_button_hover;
    const char* random_button_hover_border;
    const char* settings_button;
    const char* settings_button_border;
    const char* settings_button_text;
    const char* settings_button_hover;
    const char* settings_button_hover_border;
    const char* slider_groove;
    const char* slider_handle_border;
    const char* selected_item_text;
    const char* browser_text;  // text of the reading view; empty: inherited
    const char* focus_mark;    // border of the control that has the keyboard focus
    const char* check_border;  // border of a check box's indicator
    const char* check_mark;    // image of the mark in a checked box, as a CSS url()

    const char* chapter_text;       // reading text of a chapter
    const char* verse_number;       // verse numbers
    const char* bookmarked_number;  // numbers of bookmarked verses
    const char* empty_note;         // "not available" note of an empty chapter
    const char* edition_note;       // edition line under a random verse
    const char* target_verse;       // background of the verse a jump led to
    const char* christ_text;        // words of Christ, when shown in red
    const char* note_mark;          // footnote and cross-reference marks
    const char* heading_text;       // headings the edition prints above verses
    const char* note_marker;        // the mark after the number of a verse with a note
    // Backgrounds of highlighted verses, colour 1 to 5; the chapter text stays readable on
    // each.
    const char* highlight[HIGHLIGHT_COLOURS];
};

// The name of highlight colour 1 to 5, as the menus show it ("Yellow").
QString highlight_name(int colour);

// The palette of the given look.
const Palette& palette(bool dark_mode);

// The application-wide style sheet made from a palette; both looks share every rule.
QString style_sheet(const Palette& palette);

// The sheet for the given mode.
QString style_sheet(bool dark_mode);

// The family that the reading text takes for a font key of the settings ("literata" or
// "serif"); the reading view and the settings preview both show it.
QString reading_font_family(const QString& font_key);
