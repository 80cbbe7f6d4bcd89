#pragma once

#include <QDialog>
#include <QString>

class MainWindow;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSlider;

// The download locations. DOWNLOAD_BASE_URL is the address built in (the CMake cache
// variable DOWNLOAD_BASE_URL) unless the environment variable VIRAVEDAD_DOWNLOAD_BASE_URL
// is set and not empty; both are read at each use. Edition files are fetched from the base
// followed by their file name; the catalogue is the base followed by "manifest.json".
QString DOWNLOAD_BASE_URL();
QString DOWNLOAD_MANIFEST_URL();

// Appearance, the installed editions, and adding editions from a file, the download
// catalogue or a typed address.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // Built afresh at each opening, with the window as parent. Building it runs no handler
    // and writes nothing.
    explicit SettingsDialog(MainWindow& window);

    MainWindow& window;
    QCheckBox* dark = nullptr;
    QComboBox* font_choice = nullptr;
    QLabel* size_label = nullptr;
    QSlider* size = nullptr;
    QLabel* preview = nullptr;
    QListWidget* editions = nullptr;
    QLineEdit* url = nullptr;
    QLabel* status = nullptr;

    void refresh();
    void set_dark(bool enabled);
    void set_font();
    void set_size(int size);
    void remove_selected();

    // Adding editions: each reports its outcome in the status line, never in a box.
    void pick_file();
    void download_from_catalogue();
    void download();

private:
    void _download_url(const QString& url, const QString& label);
    void _merge(const QString& path, bool cleanup = false);
};
