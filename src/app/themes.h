#pragma once

#include <QString>

// The two application-wide style sheets. Both have the same rules in the same order and
// differ in colours only; the colours inside a rendered chapter come from the chapter HTML.
extern const char* const LIGHT_STYLE;
extern const char* const DARK_STYLE;

// The sheet for the given mode.
QString style_sheet(bool dark_mode);
