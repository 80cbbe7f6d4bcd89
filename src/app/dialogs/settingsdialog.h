#pragma once
// The settings dialog: appearance and the installed editions.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <memory>

#include "net/download.h"

class AppState;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSlider;

// Appearance, the installed editions, and adding editions from a file, the download
// catalogue or a typed address. Downloads run on the event loop, one at a time: while one
// runs, a progress bar and "Cancel" show and the buttons that would start or end something
// else are disabled. Closing the dialog cancels a running download first. Its parts are
// named "darkMode", "fontChoice", "sizeLabel", "sizeSlider", "fontPreview", "editionList",
// "removeButton", "pickButton", "catalogueButton", "downloadAddress", "getButton",
// "downloadProgress", "cancelButton", "statusLine" and "doneButton".
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // Built afresh at each opening, with the window as parent. Building it runs no handler
    // and writes nothing.
    SettingsDialog(AppState& app_state, QWidget* parent = nullptr);

    ~SettingsDialog() override;

    // The stall time-outs (transfer.h) of the catalogue read and of edition downloads.
    void set_catalogue_timeout(int ms) { _catalogue_timeout_ms = ms; }
    int catalogue_timeout() const { return _catalogue_timeout_ms; }
    void set_download_timeout(int ms) { _download_timeout_ms = ms; }
    int download_timeout() const { return _download_timeout_ms; }

    void refresh();
    void set_dark(bool enabled);
    void set_font();
    void set_size(int value);
    void remove_selected();

    // Adding editions: each reports its outcome in the status line, never in a box.
    void pick_file();
    void download_from_catalogue();
    void download();
    // Whether a catalogue read or a download runs, or its end is not yet handled.
    bool busy() const;
    // Stops the running transfer, removes its file and reports "Cancelled.".
    void cancel_download();

    // Ends the dialog; a running transfer is cancelled first.
    void done(int result) override;

Q_SIGNALS:
    // Dark mode changed: the window takes the matching style sheet.
    void style_changed();
    // The look or the installed editions changed: the window shows the panes again.
    void view_changed();

private:
    void _download_url(const QString& address, const QString& label);
    // Starts _transfer to path (empty: into memory) and shows it as running.
    void _start(const QUrl& url, const QString& path, const TransferLimits& limits,
                void (SettingsDialog::*on_end)());
    void _catalogue_loaded();
    void _downloaded();
    void _show_progress(qint64 received, qint64 total);
    // The finished transfer, taken from the dialog, which is idle again; null when none ran.
    Transfer* _take_finished();
    void _set_busy(bool running);
    // The last steps of a successful addition: the window, the list, the status line.
    void _added(const QString& names);

    AppState& _state;
    QCheckBox* _dark = nullptr;
    QComboBox* _font_choice = nullptr;
    QLabel* _size_label = nullptr;
    QSlider* _size_slider = nullptr;
    QLabel* _preview = nullptr;
    QListWidget* _editions = nullptr;
    QLineEdit* _url = nullptr;
    QLabel* _status = nullptr;
    QPushButton* _done_button = nullptr;
    QPushButton* _remove_button = nullptr;
    QPushButton* _pick_button = nullptr;
    QPushButton* _catalogue_button = nullptr;
    QPushButton* _get_button = nullptr;
    QProgressBar* _progress = nullptr;
    QPushButton* _cancel_button = nullptr;
    int _catalogue_timeout_ms = CATALOGUE_TIMEOUT_MS;
    int _download_timeout_ms = DOWNLOAD_TIMEOUT_MS;
    QPointer<Transfer> _transfer;
    std::unique_ptr<DownloadFile> _file;
};
