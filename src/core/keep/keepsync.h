// The sync folder: this installation writes its own export file there after each change,
// and merges the files its other installations write there, at start and when they change.
#pragma once

#include <QFileSystemWatcher>
#include <QHash>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class BibleRepo;
class JsonFileWriter;

class KeepSync {
public:
    // Starts watching at once; the first merge and write follow on the event loop.
    KeepSync(BibleRepo& repo, QString folder, QString installation_id,
             std::function<void()> changed, std::function<void(const QString&)> problem);
    // Writes a change still waiting, and waits for the disk.
    ~KeepSync();
    KeepSync(const KeepSync&) = delete;
    KeepSync& operator=(const KeepSync&) = delete;

    // A local change: the own file is written soon, once for a burst of changes.
    void local_change();
    // Writes the own file now if a change waits, and waits for the disk.
    void flush();
    // Reads the other files now (a test's or a start's wish not to wait for the timer).
    void merge_now();
    QString own_file() const;

private:
    void _write();
    void _merge();
    void _problem(const QString& message);
    void _watch();
    void _check_folder();
    // A file's size, time and inode: a file refused is read again only when one changes.
    struct Stamp {
        qint64 size = -1;
        qint64 modified = 0;
        quint64 inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp _stamp(const QString& path);

    BibleRepo& _repo;
    QString _folder;
    QString _installation_id;
    std::function<void()> _changed;
    std::function<void(const QString&)> _report;
    bool _reported = false;
    bool _write_waiting = false;
    QFileSystemWatcher _watcher;
    QTimer _write_timer;
    QTimer _merge_timer;
    // Looks whether the folder went or came back: the watch is lost with the folder.
    QTimer _folder_timer;
    bool _folder_present = false;
    quint64 _folder_inode = 0;
    // Each other file when it was last merged whole.
    QHash<QString, Stamp> _merged;
    // Each other file that was refused, with whether the reader was told.
    struct Refused {
        Stamp stamp;
        bool told = false;
        QString reason;
    };
    QHash<QString, Refused> _refused;
    std::unique_ptr<JsonFileWriter> _writer;
};
