#pragma once

#include <QList>
#include <QString>
#include <array>
#include <memory>
#include <optional>

#include "repo.h"

struct PaneState {
    QString edition_id;
    int conical = 1;
    int chapter = 1;
    std::optional<int> pending_verse;
};

inline constexpr const char* NO_EDITIONS_MESSAGE = "The Bible database has no editions.";

// The one model of what the reader sees; every change rewrites the settings file.
class AppState {
public:
    // Throws std::runtime_error(NO_EDITIONS_MESSAGE) when the store has no edition.
    // Reads the settings file; never writes it.
    AppState(std::unique_ptr<BibleRepo> repo, QString settings_path);

    std::unique_ptr<BibleRepo> repo;
    QString settings_path;
    QList<Edition> editions;
    bool split = false;
    bool sync_locked = false;
    int active_pane = 0;
    bool dark_mode = true;
    QString font_key = QStringLiteral("literata");
    int font_size = 16;
    std::array<PaneState, 2> panes;

    // Throws std::runtime_error with the system's message when the file cannot be written;
    // the state in memory stays as it is.
    void save();
    void refresh_editions(bool save = true);
    QList<int> visible_panes() const;
    void set_active(int index);
    void set_split(bool enabled);
    void set_sync_locked(bool enabled);

    // Navigation: each ends in exactly one save().
    QList<int> targets() const;
    void set_edition(const QString& edition_id);
    void set_book(int conical);
    void set_chapter(int chapter);
    void step_book(int delta);
    void next_chapter();
    void previous_chapter();
    void go_to_verse(int conical, int chapter, int verse);
    void go_to_bookmark(const QString& edition_id, int conical, int chapter, int verse);
    void go_to_random_verse(const QString& edition_id, int conical, int chapter, int verse);

    void _clamp_pane(PaneState& pane);
};

// The edition texts of the selectors and dialogs.
QString edition_label(const Edition& edition);            // "EN - DOVI_Re"
QString edition_signature_label(const Edition& edition);  // "DOVI_Re - World English Bible"
