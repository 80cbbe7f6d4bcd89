#pragma once
// The settings' group for how the edition's apparatus shows.

#include <functional>

class AppState;
class QWidget;

// A group of check boxes, one per reading option, each named after its option
// ("showHeadings", "showFootnotes", "showCrossrefs", "christInRed", "textStyles",
// "paragraphs", "copyNotes"). Built without writing anything; each change writes the
// options' file, a failure shown over parent, and then calls changed.
QWidget* reading_options_group(AppState& state, QWidget* parent,
                               const std::function<void()>& changed);
