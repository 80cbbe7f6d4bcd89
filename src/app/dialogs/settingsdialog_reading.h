#pragma once
// The settings' group for how the edition's apparatus shows.

class AppState;
class QWidget;
class SettingsDialog;

// A group of check boxes, one per reading option, each named after its option
// ("showHeadings", "showFootnotes", "showCrossrefs", "christInRed", "textStyles",
// "paragraphs", "copyNotes"). Built without writing anything; each change writes the
// options' file and asks the window to show the panes again.
QWidget* reading_options_group(AppState& state, SettingsDialog* dialog);
