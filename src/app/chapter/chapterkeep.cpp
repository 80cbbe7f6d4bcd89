// The reader's own marks in a chapter document: the style rules, classes and note markers.
#include "chapter/chapterkeep.h"

#include <QLatin1String>
#include <array>

#include "look/themes.h"

namespace {

const std::array<QLatin1String, HIGHLIGHT_COLOURS> CLASSES = {
    QLatin1String("h1"), QLatin1String("h2"), QLatin1String("h3"), QLatin1String("h4"),
    QLatin1String("h5")};

}  // namespace

QString keep_style(const VerseLayer& layer, const Palette& colours, int font_size,
                   ChapterMedium medium) {
    QString style;
    if (layer.empty()) {
        return style;
    }
    std::array<bool, HIGHLIGHT_COLOURS> used{};
    for (const int colour : layer.highlights) {
        if (colour >= 1 && colour <= HIGHLIGHT_COLOURS) {
            used[colour - 1] = true;
        }
    }
    for (int i = 0; i < HIGHLIGHT_COLOURS; ++i) {
        if (used[i]) {
            // The span: a highlighted verse inside a paragraph the edition lays out.
            style += QStringLiteral(
                         "p.%1 { background-color: %2; }\nspan.%1 { background-color: %2; }\n")
                         .arg(CLASSES[i], QLatin1String(colours.highlight[i]));
        }
    }
    if (!layer.notes.isEmpty()) {
        // As tall as the text, so that the pencil reads as one and is easy to hit.
        style += QStringLiteral("a.note { color: %1; font-size: %2; text-decoration: none; }\n")
                     .arg(QLatin1String(colours.note_marker), css_size(font_size, medium));
    }
    return style;
}

QLatin1String highlight_class(const VerseLayer& layer, int verse) {
    const int colour = layer.highlights.value(verse, 0);
    if (colour < 1 || colour > HIGHLIGHT_COLOURS) {
        return {};
    }
    return CLASSES[colour - 1];
}

void append_note_marker(QString& body, const VerseLayer& layer, int verse, const QString& num) {
    const auto found = layer.notes.constFind(verse);
    if (found == layer.notes.cend() || found->isEmpty()) {
        return;
    }
    // The note itself stays out of the document: the pane shows it over the marker.
    body += QLatin1String("<a class='note' href='");
    body += chapter_link(MY_NOTE_SCHEME, num);
    body += QLatin1String("'>");
    body += QChar(0x270E);  // a pencil
    body += QLatin1String("</a>");
}
