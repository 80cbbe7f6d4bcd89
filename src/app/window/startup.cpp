// The start-up: shipped editions synchronised, store and state opened, window shown.
#include "window/startup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <cstdio>
#include <cstring>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <system_error>

#include "files/digestprefetch.h"
#include "files/jsonwriter.h"
#include "files/locations.h"
#include "files/provision.h"
#include "look/language.h"
#include "look/uiutil.h"
#include "net/download.h"
#include "reading/state.h"
#include "store/repo.h"
#include "window/instance.h"
#include "window/mainwindow.h"

namespace {

// Platforms that draw nowhere: a message box there would wait for a click nobody can give.
bool display_available() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void report_start_failure(const QString& message) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    if (display_available()) {
        // Plain text, which the box wraps to its width; the converted form kept long lines
        // whole and the box cut off their end.
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Vira Vedad"), message,
                        QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
}

// Said once, on standard error and beside the window without holding it up; every change
// after it stays in memory without a word.
void tell_read_only(QWidget* window, const Locations& locations) {
    const QString data_folder = locations.data_root();
    // The portable folder can be copied elsewhere; an installed program's data folder is
    // the user's own, to be made writable or chosen elsewhere.
    const QString message =
        locations.data_beside_program()
            ? QCoreApplication::translate(
                  "Startup",
                  "The data folder %1 cannot be written to. You can read, but changes (the "
                  "place, the settings, bookmarks) will not be saved. To keep them, copy the "
                  "program's folder to a place you can write to, such as your home folder, "
                  "and start it from there.")
                  .arg(data_folder)
            : QCoreApplication::translate(
                  "Startup",
                  "The data folder %1 cannot be written to. You can read, but changes (the "
                  "place, the settings, bookmarks) will not be saved. To keep them, make that "
                  "folder writable, or set XDG_DATA_HOME to a folder you can write to, and "
                  "start again.")
                  .arg(data_folder);
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    if (!display_available()) {
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Vira Vedad"), message,
                                QMessageBox::Ok, window);
    box->setTextFormat(Qt::PlainText);  // the folder's name is outside text
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// --help and --version answer on standard output and end the program before anything is
// made or opened; every other argument goes to Qt, which ignores what it does not know.
// Returns the exit status when the program should end here.
std::optional<int> handle_info_options(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            const QString help =
                InterfaceLanguage()
                    .translate("Startup",
                               "Usage: %1 [Qt options]\n"
                               "Vira Vedad, a scripture reader: editions side by side, bookmarks "
                               "and notes, search, reading aloud.\n"
                               "\n"
                               "  -h, --help     show this help and exit\n"
                               "  --version      show the version and exit\n"
                               "\n"
                               "Any other option goes to Qt (for example -platform, -style).\n")
                    .arg(QString::fromLocal8Bit(argc > 0 ? argv[0] : "viravedad"));
            std::fputs(help.toLocal8Bit().constData(), stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Vira Vedad %s\n", VIRAVEDAD_VERSION);
            return 0;
        }
    }
    return std::nullopt;
}

}  // namespace

int run(int argc, char** argv) {
    if (const std::optional<int> status = handle_info_options(argc, argv)) {
        return *status;
    }
    // The shipped files are hashed while the toolkit starts, which mostly waits on the
    // display; the synchronisation below then finds their digests ready.
    // Declared first, so that on every way out it stops and waits for its helper last:
    // the crypto library tears itself down at exit, under a helper still hashing.
    DigestPrefetch digests_ahead;
    digests_ahead.start();
    // Qt takes the arguments it knows; the program has none of its own and ignores the rest.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vira Vedad"));
    // On Wayland the window's app id, which ties it to its desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.viravedad.ViraVedad"));
    // Before anything shows a text; it stays installed until the window has gone.
    InterfaceLanguage language;
    language.install();

    // Declared before the window, so the window goes first and the state outlives it.
    std::unique_ptr<AppState> state;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<SingleInstance> instance;
    bool read_only = false;
    try {
        const Locations locations = Locations::from_executable();
        // Before anything in the data folder is opened: a second reader on it would wait on
        // the first one's locks and write the same settings file.
        instance = std::make_unique<SingleInstance>(locations.data_root());
        if (!instance->acquired() && instance->handed_over()) {
            std::fprintf(
                stderr, "%s\n",
                QCoreApplication::translate("Startup",
                                            "Vira Vedad is already open: its window was brought to "
                                            "the front.")
                    .toLocal8Bit()
                    .constData());
            return 0;
        }
        if (!instance->acquired()) {
            report_start_failure(
                QCoreApplication::translate("Startup",
                                            "Vira Vedad is already open with the data folder %1.")
                    .arg(locations.data_root()));
            return 0;
        }
        // The icon is decoded and the reading font added beside the synchronisation, the
        // opening of the store and the making of the window; the icon is set before the
        // window is made, and the window waits for the font before its first chapter. Their
        // bench line: "warm start -> first painted chapter" (bench/run).
        std::future<QImage> icon_image;
        std::future<void> font_added;
        try {
            icon_image = std::async(std::launch::async, read_png_image, locations.icon_file());
            font_added = std::async(std::launch::async, register_font, locations.font_file());
        } catch (const std::system_error&) {
            // No thread to spare: png_icon reads the file and the window adds the font itself.
        }
        // The applied-bundles record, written at every start, and every move's settings file
        // are flushed to disk beside the window.
        auto writer = std::make_unique<JsonFileWriter>();
        const QString working_db =
            provision_working_db(locations, &digests_ahead, writer.get(), &read_only);
        auto repo = std::make_unique<BibleRepo>(working_db);
        state = std::make_unique<AppState>(std::move(repo), locations.settings_file());
        state->write_in_background(std::move(writer));
        if (read_only) {
            state->keep_in_memory();
        }
        // Downloads of earlier runs that were killed before they could remove their file.
        remove_stale_downloads();
        const QImage decoded = icon_image.valid() ? icon_image.get() : QImage();
        if (const QIcon icon = png_icon(locations.icon_file(), decoded); !icon.isNull()) {
            QApplication::setWindowIcon(icon);
        }
        window = std::make_unique<MainWindow>(*state);
        instance->set_window(window.get());
        window->show();
        if (read_only) {
            tell_read_only(window.get(), locations);
        }
    } catch (const std::exception& e) {
        report_start_failure(QString::fromUtf8(e.what()));
        return 1;
    } catch (...) {
        report_start_failure(QCoreApplication::translate("Startup", "Unknown error"));
        return 1;
    }
    // A close request handled before the loop runs has already ended the window.
    if (!window->isVisible()) {
        return 0;
    }
    return app.exec();
}
