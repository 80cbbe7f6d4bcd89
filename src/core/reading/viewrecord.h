#pragma once
// What the window showed when it last closed: where it stood on the screen, and the verse at
// the top of each pane. Kept in a file of its own beside the settings file, never in it.

#include <QString>
#include <array>
#include <nlohmann/json.hpp>
#include <optional>

#include "reading/history.h"

// The window's frame in screen coordinates (its size without the window manager's frame)
// and whether it was maximised; for a maximised window, the frame it returns to.
struct WindowFrame {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool maximized = false;

    bool operator==(const WindowFrame&) const = default;
};

// The top of a pane's view, with the chapter it belongs to: it applies only while the pane
// still stands on that chapter.
struct PaneTop {
    QString edition_id;
    int conical = 1;
    int chapter = 1;
    TopOfView top;

    bool operator==(const PaneTop&) const = default;
};

struct ViewRecord {
    std::optional<WindowFrame> frame;
    std::array<std::optional<PaneTop>, 2> tops;

    bool operator==(const ViewRecord&) const = default;
};

// The file beside the settings file that holds the record ("window.json" in its folder).
QString view_file_beside(const QString& settings_path);

// Reads the record; a file that is missing, unreadable or not ours gives an empty record,
// and a member of the wrong type or out of range counts as absent. Never throws.
ViewRecord read_view_record(const QString& path);

// The record as written: {"window": {...}, "panes": [...]}, absent parts as null.
nlohmann::ordered_json view_record_json(const ViewRecord& record);
