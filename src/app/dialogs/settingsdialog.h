#pragma once
// The settings dialog: appearance and the installed editions.

#include <QDialog>
#include <QList>
#include <QString>

class AppState;
class EditionDownload;
struct CatalogueEntry;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QScrollArea;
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
    void set_catalogue_timeout(int ms);
    int catalogue_timeout() const;
    void set_download_timeout(int ms);
    int download_timeout() const;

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
    // The catalogue lists editions: the reader picks one to download.
    void _choose(const QList<CatalogueEntry>& entries);
    // A download's outcome in the status line; the window and the list follow an addition.
    void _ended(const QString& outcome, bool added);
    void _show_progress(qint64 received, qint64 total);
    void _set_busy(bool running);
    // The last steps of a successful addition: the window, the list, the status line.
    void _added(const QString& names);
    void _show_added(const QString& outcome);

    AppState& _state;
    QCheckBox* _dark = nullptr;
    QComboBox* _font_choice = nullptr;
    QLabel* _size_label = nullptr;
    QSlider* _size_slider = nullptr;
    QLabel* _preview = nullptr;
    QListWidget* _editions = nullptr;
    QLineEdit* _url = nullptr;
    QLabel* _status = nullptr;
    QScrollArea* _status_area = nullptr;
    QPushButton* _done_button = nullptr;
    QPushButton* _remove_button = nullptr;
    QPushButton* _pick_button = nullptr;
    QPushButton* _catalogue_button = nullptr;
    QPushButton* _get_button = nullptr;
    QProgressBar* _progress = nullptr;
    QPushButton* _cancel_button = nullptr;
    // The catalogue read and the downloads, a child of the dialog.
    EditionDownload* _download = nullptr;
};
