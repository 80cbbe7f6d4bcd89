// The palettes of both looks and the application style sheet made from them.

#include "look/themes.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <array>
#include <cctype>
#include <cstddef>
#include <utility>

namespace {

// Holds one table of colours for each look and fills a style sheet template from whichever is
// asked for. The builder walks the template line by line, finds each $name in ROLES and reads that
// member from the palette it was given, so both looks share one template and one lookup. The
// fields from chapter_text on have no entry in ROLES: the sheet cannot name them, and callers read
// them through palette(). A new sheet colour needs a field in Palette, a value in both tables and
// an entry in ROLES; without the entry the lines that use it drop out of the sheet.
const Palette LIGHT{
    .window = "#f4f1ed",
    .text = "#262a2f",
    .header = "#ebe8e2",
    .header_border = "#d6d1c8",
    .header_active = "#e3ece7",
    .accent = "#789788",
    .card = "#fffdf9",
    .card_border = "#d8d2c8",
    .selection = "#cfe0d8",
    .selection_text = "#17201d",
    .field = "#fffdf9",
    .field_border = "#c8c2ba",
    .field_hover_border = "#9ea89f",
    .field_focus = "#ffffff",
    .button = "#ece9e3",
    .button_text = "#2c3035",
    .button_disabled_text = "#a39e97",
    .button_border = "#c9c3ba",
    .button_hover = "#e3e7e2",
    .button_hover_border = "#9cac9f",
    .button_pressed = "#d8ded6",
    .checked = "#dbe8e1",
    .checked_text = "#244239",
    .lock_checked = "#dee8f2",
    .lock_checked_border = "#7b93ad",
    .lock_checked_text = "#243f5d",
    .search_button = "#f1e7e6",
    .search_button_border = "#caa7a3",
    .search_button_text = "#633a38",
    .search_button_hover = "#ead8d6",
    .search_button_hover_border = "#b8847f",
    .random_button = "#e6ecef",
    .random_button_border = "#9eb6c1",
    .random_button_text = "#294653",
    .random_button_hover = "#d9e5e9",
    .random_button_hover_border = "#7ea1ae",
    .settings_button = "#e8e4ed",
    .settings_button_border = "#b7aac4",
    .settings_button_text = "#473956",
    .settings_button_hover = "#ded8e7",
    .settings_button_hover_border = "#9e8eb0",
    .slider_groove = "#d7d2ca",
    .slider_handle_border = "#5f7f70",
    .selected_item_text = "#1f332d",
    .browser_text = "",
    .focus_mark = "#4f7565",
    .check_border = "#7d857f",
    .check_mark = "url(:/look/check-light.png)",
    .chapter_text = "#262a2f",
    .verse_number = "#789788",
    .bookmarked_number = "#9b6b1f",
    .empty_note = "#767d78",
    .edition_note = "#888",
    .target_verse = "#fbd9bd",
    .christ_text = "#b0241b",
    .note_mark = "#2f6f8f",
    .heading_text = "#6b5438",
    .note_marker = "#9b6b1f",
    .highlight = {"#f8eaa8", "#d5ebcf", "#d3e3f4", "#f4d6e0", "#e3daf2"},
};

// The initialisers have to stand in the order of Palette's fields. A field left out would compile
// as a null pointer, and style_sheet reads the first character of each colour it uses, so a role
// without a colour is written as "" and not omitted. Here browser_text has a value, so the
// QTextBrowser rule keeps its color line; in LIGHT it is empty and the line goes.
const Palette DARK{
    .window = "#18191b",
    .text = "#eee9e1",
    .header = "#232528",
    .header_border = "#3a3e42",
    .header_active = "#24302d",
    .accent = "#90b6a3",
    .card = "#202225",
    .card_border = "#3a3e42",
    .selection = "#426456",
    .selection_text = "#f8f5ef",
    .field = "#24272a",
    .field_border = "#4b5055",
    .field_hover_border = "#687077",
    .field_focus = "#272b2e",
    .button = "#292c30",
    .button_text = "#eee9e1",
    .button_disabled_text = "#6c7075",
    .button_border = "#4b5055",
    .button_hover = "#32363a",
    .button_hover_border = "#687077",
    .button_pressed = "#3a403d",
    .checked = "#2f453d",
    .checked_text = "#dff1e9",
    .lock_checked = "#2b3d54",
    .lock_checked_border = "#8ba8c6",
    .lock_checked_text = "#e2efff",
    .search_button = "#3a2d31",
    .search_button_border = "#9b7478",
    .search_button_text = "#f1d8da",
    .search_button_hover = "#463438",
    .search_button_hover_border = "#bc8f94",
    .random_button = "#29363b",
    .random_button_border = "#7194a0",
    .random_button_text = "#dceff5",
    .random_button_hover = "#314249",
    .random_button_hover_border = "#8db2bf",
    .settings_button = "#332d3b",
    .settings_button_border = "#837293",
    .settings_button_text = "#eadff4",
    .settings_button_hover = "#3f3748",
    .settings_button_hover_border = "#9b88ad",
    .slider_groove = "#3e4347",
    .slider_handle_border = "#b7d5c7",
    .selected_item_text = "#e8f5ef",
    .browser_text = "#eee9e1",
    .focus_mark = "#a8d0bd",
    .check_border = "#9aa19c",
    .check_mark = "url(:/look/check-dark.png)",
    .chapter_text = "#eee9e1",
    .verse_number = "#90b6a3",
    .bookmarked_number = "#d2ad62",
    .empty_note = "#9fa8a2",
    .edition_note = "#888",
    .target_verse = "#503524",
    .christ_text = "#f28b82",
    .note_mark = "#8fc3dc",
    .heading_text = "#d8c3a0",
    .note_marker = "#d2ad62",
    .highlight = {"#4d4520", "#22402c", "#1f3a52", "#4b2636", "#3a2f52"},
};

// Object names and the dynamic property "active" are set by the window and the panes. Each
// $role is replaced by that colour of the palette; a line whose colour is empty is left out.
const char* const SHEET = R"css(
QMainWindow, QWidget {
    background: $window;
    color: $text;
}
QDialog {
    background: $window;
}
QFrame#paneHeader {
    background: $header;
    border: 1px solid $header_border;
    border-radius: 8px;
}
QFrame#paneHeader[active="true"] {
    background: $header_active;
    border-color: $accent;
}
QFrame#readerCard {
    background: $card;
    border: 1px solid $card_border;
    border-radius: 8px;
}
QFrame#readerCard[active="true"] {
    border: 2px solid $accent;
}
QTextBrowser {
    background: transparent;
    border: none;
    padding: 12px;
    color: $browser_text;
    selection-background-color: $selection;
    selection-color: $selection_text;
}
QComboBox, QLineEdit, QSpinBox {
    background: $field;
    color: $text;
    border: 1px solid $field_border;
    border-radius: 6px;
    padding: 5px 8px;
}
QComboBox:hover, QLineEdit:hover, QSpinBox:hover {
    border-color: $field_hover_border;
}
QComboBox:focus, QLineEdit:focus, QSpinBox:focus {
    border: 1px solid $accent;
    background: $field_focus;
}
QPushButton, QToolButton {
    background: $button;
    color: $button_text;
    border: 1px solid $button_border;
    border-radius: 6px;
    padding: 6px 10px;
}
QPushButton:hover, QToolButton:hover {
    background: $button_hover;
    border-color: $button_hover_border;
}
QPushButton:pressed, QToolButton:pressed {
    background: $button_pressed;
}
QPushButton:checked, QToolButton:checked {
    background: $checked;
    border-color: $accent;
    color: $checked_text;
}
QPushButton:disabled, QToolButton:disabled {
    color: $button_disabled_text;
}
QToolButton#lockButton:checked {
    background: $lock_checked;
    border-color: $lock_checked_border;
    color: $lock_checked_text;
}
QToolButton#searchButton {
    background: $search_button;
    border-color: $search_button_border;
    color: $search_button_text;
}
QToolButton#searchButton:hover {
    background: $search_button_hover;
    border-color: $search_button_hover_border;
}
QToolButton#randomButton {
    background: $random_button;
    border-color: $random_button_border;
    color: $random_button_text;
}
QToolButton#randomButton:hover {
    background: $random_button_hover;
    border-color: $random_button_hover_border;
}
QToolButton#settingsButton {
    background: $settings_button;
    border-color: $settings_button_border;
    color: $settings_button_text;
}
QToolButton#settingsButton:hover {
    background: $settings_button_hover;
    border-color: $settings_button_hover_border;
}
QSplitter::handle {
    background: $header_border;
}
QSplitter::handle:horizontal {
    width: 9px;
    margin: 4px 0;
    border-radius: 4px;
}
QSplitter::handle:hover {
    background: $accent;
}
QSlider::groove:horizontal {
    height: 5px;
    background: $slider_groove;
    border-radius: 2px;
}
QSlider::handle:horizontal {
    width: 16px;
    margin: -6px 0;
    background: $accent;
    border: 1px solid $slider_handle_border;
    border-radius: 8px;
}
QListWidget {
    background: $card;
    border: 1px solid $card_border;
    border-radius: 7px;
    padding: 4px;
}
QListWidget::item {
    padding: 7px;
    border-radius: 5px;
}
QListWidget::item:selected {
    background: $checked;
    color: $selected_item_text;
}
QPushButton:focus, QToolButton:focus, QToolButton#lockButton:focus,
QToolButton#searchButton:focus, QToolButton#randomButton:focus,
QToolButton#settingsButton:focus {
    border: 2px solid $focus_mark;
    padding: 5px 9px;
}
QSlider {
    border: 2px solid transparent;
    border-radius: 6px;
}
QSlider:focus {
    border-color: $focus_mark;
}
QCheckBox::indicator {
    width: 14px;
    height: 14px;
    background: $field;
    border: 1px solid $check_border;
    border-radius: 3px;
}
QCheckBox::indicator:hover {
    border-color: $accent;
}
QCheckBox::indicator:focus {
    border: 2px solid $focus_mark;
    width: 12px;
    height: 12px;
}
QCheckBox::indicator:checked {
    image: $check_mark;
}
QCheckBox::indicator:disabled {
    border-color: $field_border;
}
)css";

using Role = const char* Palette::*;

// Pointers to members rather than colours, so that one table serves both palettes. The names are
// those of the template without the dollar sign, and their order does not matter. The size is
// written by hand and has to grow with the list: one entry too many does not compile, while a size
// too large leaves pairs of null pointers at the end.
const std::array<std::pair<const char*, Role>, 48> ROLES = {{
    {"window", &Palette::window},
    {"text", &Palette::text},
    {"header", &Palette::header},
    {"header_border", &Palette::header_border},
    {"header_active", &Palette::header_active},
    {"accent", &Palette::accent},
    {"card", &Palette::card},
    {"card_border", &Palette::card_border},
    {"selection", &Palette::selection},
    {"selection_text", &Palette::selection_text},
    {"field", &Palette::field},
    {"field_border", &Palette::field_border},
    {"field_hover_border", &Palette::field_hover_border},
    {"field_focus", &Palette::field_focus},
    {"button", &Palette::button},
    {"button_text", &Palette::button_text},
    {"button_disabled_text", &Palette::button_disabled_text},
    {"button_border", &Palette::button_border},
    {"button_hover", &Palette::button_hover},
    {"button_hover_border", &Palette::button_hover_border},
    {"button_pressed", &Palette::button_pressed},
    {"checked", &Palette::checked},
    {"checked_text", &Palette::checked_text},
    {"lock_checked", &Palette::lock_checked},
    {"lock_checked_border", &Palette::lock_checked_border},
    {"lock_checked_text", &Palette::lock_checked_text},
    {"search_button", &Palette::search_button},
    {"search_button_border", &Palette::search_button_border},
    {"search_button_text", &Palette::search_button_text},
    {"search_button_hover", &Palette::search_button_hover},
    {"search_button_hover_border", &Palette::search_button_hover_border},
    {"random_button", &Palette::random_button},
    {"random_button_border", &Palette::random_button_border},
    {"random_button_text", &Palette::random_button_text},
    {"random_button_hover", &Palette::random_button_hover},
    {"random_button_hover_border", &Palette::random_button_hover_border},
    {"settings_button", &Palette::settings_button},
    {"settings_button_border", &Palette::settings_button_border},
    {"settings_button_text", &Palette::settings_button_text},
    {"settings_button_hover", &Palette::settings_button_hover},
    {"settings_button_hover_border", &Palette::settings_button_hover_border},
    {"slider_groove", &Palette::slider_groove},
    {"slider_handle_border", &Palette::slider_handle_border},
    {"selected_item_text", &Palette::selected_item_text},
    {"browser_text", &Palette::browser_text},
    {"focus_mark", &Palette::focus_mark},
    {"check_border", &Palette::check_border},
    {"check_mark", &Palette::check_mark},
}};

// Compares whole names by their characters, one entry after the other, so "header" is not taken
// for "header_border". A name that is not in the table, or the empty name after a lone dollar
// sign, gives a null member pointer, which the caller has to test before using it.
Role role_named(const QByteArray& name) {
    for (const auto& [role_name, role] : ROLES) {
        if (name == role_name) {
            return role;
        }
    }
    return nullptr;
}

}  // namespace

// Colours count from 1 and the table from 0: colour 4 reads NAMES[3], "Pink", while 0 and 6 give
// an empty string. The translation is looked up at each call, so a catalogue installed after an
// earlier call still takes effect.
QString highlight_name(int colour) {
    // The macro only marks the words for the translation tools and leaves the English literal in
    // the table. Its context has to stay the same as the one given to translate() below, or the
    // lookup finds nothing and the English word shows.
    static const char* const NAMES[HIGHLIGHT_COLOURS] = {
        QT_TRANSLATE_NOOP("Highlight", "Yellow"), QT_TRANSLATE_NOOP("Highlight", "Green"),
        QT_TRANSLATE_NOOP("Highlight", "Blue"), QT_TRANSLATE_NOOP("Highlight", "Pink"),
        QT_TRANSLATE_NOOP("Highlight", "Purple")};
    if (colour < 1 || colour > HIGHLIGHT_COLOURS) {
        return {};
    }
    return QCoreApplication::translate("Highlight", NAMES[colour - 1]);
}

// The reference is to a constant of this file that lives for the whole run, so callers may keep
// it, and the strings it points to.
const Palette& palette(bool dark_mode) {
    return dark_mode ? DARK : LIGHT;
}

// Builds the sheet anew at each call, in one pass over the template. A colour is put in as it
// stands and not searched for further $names, so a palette value cannot refer to another role.
QString style_sheet(const Palette& colours) {
    QByteArray sheet;
    const QByteArray text(SHEET);
    // Works by line because a line is the unit that can be left out. The template opens with a
    // line end, so the first piece is empty and the sheet starts with a blank line, which means
    // nothing in CSS.
    for (const QByteArray& line : text.split('\n')) {
        QByteArray out;
        // Starts afresh for each line, so an empty colour costs only its own line. A declaration
        // whose colour may be empty therefore needs a line to itself, without the selector or a
        // brace.
        bool empty_colour = false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line[i] != '$') {
                out += line[i];
                continue;
            }
            // The name is the longest run of lower-case letters and underscores after the dollar
            // sign; a digit, a capital or punctuation ends it, so role names can hold neither
            // digits nor capitals. The cast is needed because islower is undefined for negative
            // values, which a plain char can have.
            qsizetype end = i + 1;
            while (end < line.size() &&
                   (std::islower(static_cast<unsigned char>(line[end])) || line[end] == '_')) {
                ++end;
            }
            // In "    color: $text;" the dollar sign is at 11 and the semicolon at 16, so this
            // takes 4 characters from 12, "text".
            const Role role = role_named(line.mid(i + 1, end - i - 1));
            // An unknown name is treated like an empty colour, and its line is left out without
            // any message.
            const char* colour = role != nullptr ? colours.*role : "";
            // Once set it stays set for the line: one empty colour is enough to drop it, even if
            // another on the same line has a value.
            empty_colour = empty_colour || *colour == '\0';
            out += colour;
            // Stops on the last character of the name, since the loop's own step moves on to the
            // one after it: from 15 to the semicolon at 16 in the example above.
            i = end - 1;
        }
        // A declaration without a value is not valid CSS, so the line goes as a whole, its line
        // end included. With LIGHT, QTextBrowser thus sets no text colour of its own and takes the
        // one from the QWidget rule.
        if (!empty_colour) {
            sheet += out;
            sheet += '\n';
        }
    }
    // This counts on the last line being kept: with an empty colour in it, the chop would take the
    // line end of the line before.
    sheet.chop(1);  // the template's last line has no line end of its own
    return QString::fromUtf8(sheet);
}

// Pass a palette to the other overload by reference: a pointer to one would convert to bool and
// choose the dark sheet here.
QString style_sheet(bool dark_mode) {
    return style_sheet(palette(dark_mode));
}

// Only the exact key "literata" gives that family; "serif", an empty key and an unknown one all
// give Georgia. It returns just the name and neither loads the font nor checks that it is
// installed.
QString reading_font_family(const QString& font_key) {
    return font_key == QLatin1String("literata") ? QStringLiteral("Literata")
                                                 : QStringLiteral("Georgia");
}
