#pragma once
// The settings dialog: appearance and the installed editions.

#include <QDialog>
#include <QString>

#include "download.h"

class AppState;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSlider;

// Appearance, the installed editions, and adding editions from a file, the download
// catalogue or a typed address.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // Built afresh at each opening, with the window as parent. Building it runs no handler
    // and writes nothing.
    SettingsDialog(AppState& app_state, QWidget* parent = nullptr);

    // How long the catalogue read may wait for the connection and for each piece of data.
    void set_catalogue_timeout(int ms) { _catalogue_timeout_ms = ms; }
    int catalogue_timeout() const { return _catalogue_timeout_ms; }

    QCheckBox* dark = nullptr;
    QComboBox* font_choice = nullptr;
    QLabel* size_label = nullptr;
    QSlider* size_slider = nullptr;
    QLabel* preview = nullptr;
    QListWidget* editions = nullptr;
    QLineEdit* url = nullptr;
    QLabel* status = nullptr;

    void refresh();
    void set_dark(bool enabled);
    void set_font();
    void set_size(int value);
    void remove_selected();

    // Adding editions: each reports its outcome in the status line, never in a box.
    void pick_file();
    void download_from_catalogue();
    void download();

Q_SIGNALS:
    // Dark mode changed: the window takes the matching style sheet.
    void style_changed();
    // The look or the installed editions changed: the window shows the panes again.
    void view_changed();

private:
    void _download_url(const QString& address, const QString& label);
    // The last steps of a successful addition: the window, the list, the status line.
    void _added(const QString& names);

    AppState& _state;
    int _catalogue_timeout_ms = CATALOGUE_TIMEOUT_MS;
};
