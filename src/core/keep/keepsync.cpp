// The sync folder: the own file written after changes, the others merged when they change.
#include "keep/keepsync.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>
#include <utility>

#include "files/jsonwriter.h"
#include "keep/keepfile.h"
#include "store/repo.h"

namespace {

// A burst of changes (typing a note) becomes one write; a file the sync service is still
// writing settles before it is read.
constexpr int WRITE_DELAY_MS = 400;
constexpr int MERGE_DELAY_MS = 300;
// A file that changed while read is read again after this; a file refused and unchanged
// after it is told of.
constexpr int RETRY_DELAY_MS = 2000;
// How often the folder's presence is looked at: a folder removed and made again, or missing
// at start and there later, takes part again.
constexpr int FOLDER_CHECK_MS = 3000;

}  // namespace

KeepSync::KeepSync(BibleRepo& repo, QString folder, QString installation_id,
                   std::function<void()> changed, std::function<void(const QString&)> problem)
    : _repo(repo),
      _folder(std::move(folder)),
      _installation_id(std::move(installation_id)),
      _changed(std::move(changed)),
      _report(std::move(problem)),
      _writer(std::make_unique<JsonFileWriter>()) {
    _write_timer.setSingleShot(true);
    _write_timer.setInterval(WRITE_DELAY_MS);
    QObject::connect(&_write_timer, &QTimer::timeout, [this] { _write(); });
    _merge_timer.setSingleShot(true);
    _merge_timer.setInterval(MERGE_DELAY_MS);
    QObject::connect(&_merge_timer, &QTimer::timeout, [this] { _merge(); });
    QObject::connect(&_watcher, &QFileSystemWatcher::directoryChanged,
                     [this] { _merge_timer.start(); });
    QObject::connect(&_watcher, &QFileSystemWatcher::fileChanged, [this] { _merge_timer.start(); });
    _folder_timer.setInterval(FOLDER_CHECK_MS);
    QObject::connect(&_folder_timer, &QTimer::timeout, [this] { _check_folder(); });
    _folder_timer.start();
    _folder_present = QFileInfo(_folder).isDir();
    _folder_inode = _folder_present ? _stamp(_folder).inode : 0;
    _watch();
    // At start: the others' changes first, then this installation's file, off the first
    // paint's way.
    _write_waiting = true;
    _merge_timer.start(0);
}

KeepSync::~KeepSync() {
    try {
        flush();
    } catch (...) {
        // The run ends; a write that failed now was told of, or will be tried next start.
    }
}

QString KeepSync::own_file() const {
    return QDir(_folder).filePath(_installation_id + QStringLiteral(".json"));
}

void KeepSync::local_change() {
    _write_waiting = true;
    // Not restarted by later changes: steady typing still reaches the folder.
    if (!_write_timer.isActive()) {
        _write_timer.start();
    }
}

void KeepSync::flush() {
    if (_write_waiting) {
        _write();
    }
    try {
        _writer->flush();
    } catch (const std::exception& e) {
        _problem(QString::fromStdString(e.what()));
    }
}

void KeepSync::merge_now() {
    _merge();
}

void KeepSync::_problem(const QString& message) {
    if (_reported) {
        return;
    }
    _reported = true;
    if (_report) {
        _report(message);
    }
}

void KeepSync::_watch() {
    if (!QFileInfo(_folder).isDir()) {
        return;
    }
    if (!_watcher.directories().contains(_folder)) {
        _watcher.addPath(_folder);
    }
}

KeepSync::Stamp KeepSync::_stamp(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return {};
    }
    return {static_cast<qint64>(info.st_size),
            static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
            static_cast<quint64>(info.st_ino)};
}

void KeepSync::_check_folder() {
    const bool present = QFileInfo(_folder).isDir();
    // A folder made again between two looks is another folder: its inode tells.
    const quint64 inode = present ? _stamp(_folder).inode : 0;
    if (present &&
        (!_folder_present || inode != _folder_inode || !_watcher.directories().contains(_folder))) {
        // Back: everything in it is read afresh, the own file written, and trouble told again.
        _merged.clear();
        _refused.clear();
        _reported = false;
        _write_waiting = true;
        _watch();
        _merge_timer.start(0);
    }
    _folder_present = present;
    _folder_inode = inode;
}

void KeepSync::_write() {
    _write_timer.stop();
    _write_waiting = false;
    if (!QFileInfo(_folder).isDir()) {
        _problem(QCoreApplication::translate(
                     "Keep", "The sync folder %1 is missing; notes are kept here only.")
                     .arg(QDir::toNativeSeparators(_folder)));
        return;
    }
    try {
        _writer->submit(own_file(), keep_export_text(_repo));
    } catch (const std::exception& e) {
        _problem(QCoreApplication::translate("Keep", "The sync folder cannot be written: %1")
                     .arg(QString::fromStdString(e.what())));
    }
}

void KeepSync::_merge() {
    _watch();
    const QDir dir(_folder);
    if (!dir.exists()) {
        _problem(QCoreApplication::translate(
                     "Keep", "The sync folder %1 is missing; notes are kept here only.")
                     .arg(QDir::toNativeSeparators(_folder)));
        if (_write_waiting) {
            _write_waiting = false;
        }
        return;
    }
    const QString own = _installation_id + QStringLiteral(".json");
    bool changed = false;
    bool again = false;
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& info : files) {
        if (info.fileName() == own) {
            continue;
        }
        const QString path = info.absoluteFilePath();
        const Stamp before = _stamp(path);
        if (_merged.value(path) == before) {
            continue;
        }
        if (const auto refused = _refused.find(path); refused != _refused.end()) {
            if (refused->stamp == before) {
                // Unchanged since refused: not read again, and told once it stays so.
                if (!refused->told) {
                    refused->told = true;
                    if (_report) {
                        _report(QCoreApplication::translate(
                                    "Keep", "The file %1 in the sync folder was not read: %2")
                                    .arg(info.fileName(), refused.value().reason));
                    }
                }
                continue;
            }
            _refused.erase(refused);
        }
        if (!_watcher.files().contains(path)) {
            _watcher.addPath(path);
        }
        try {
            const KeepItems items = read_keep_file(_repo, path);
            if (_stamp(path) != before) {
                again = true;  // it changed while read: the later content counts
                continue;
            }
            const KeepImportReport report =
                merge_keep(_repo, items, KeepSource{info.fileName(), own});
            _merged.insert(path, before);
            changed = changed || report.added + report.changed + report.removed > 0;
        } catch (const std::exception& e) {
            // Not whole yet, or not ours: read again when it changes; told of if it stays so.
            _refused.insert(path, Refused{before, false, QString::fromStdString(e.what())});
            again = true;
        }
    }
    if (again) {
        _merge_timer.start(RETRY_DELAY_MS);
    }
    if (changed) {
        _write_waiting = true;
        if (_changed) {
            _changed();
        }
    }
    if (_write_waiting) {
        _write();
    }
}
