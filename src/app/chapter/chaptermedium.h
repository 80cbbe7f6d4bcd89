#pragma once
// Where a chapter document is shown, and the sizes it is written in for each.

#include <QLatin1String>
#include <QString>
#include <algorithm>
#include <cmath>

// On the screen a verse number is a link and a verse paragraph carries its number as a name;
// on paper neither, and sizes are given in points.
enum class ChapterMedium { Screen, Print };

// The size of the verse numbers at a reading size: the whole part of three quarters of it,
// never below 10; in double, since a hand-edited size may be any int.
inline int verse_number_size(int font_size) {
    return std::max(10, static_cast<int>(std::floor(font_size * 0.75)));
}

// A font size of the reading sizes (screen pixels) as the medium takes it: "16px", or on
// paper the points as many pixels make at 96 to the inch, "12.00pt".
inline QString css_size(int pixels, ChapterMedium medium) {
    if (medium == ChapterMedium::Screen) {
        return QString::number(pixels) + QLatin1String("px");
    }
    return QString::number(pixels * 0.75, 'f', 2) + QLatin1String("pt");
}
