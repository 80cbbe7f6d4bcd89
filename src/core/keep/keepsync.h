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
    // Size and time of each other file when it was last merged whole.
    QHash<QString, QPair<qint64, qint64>> _merged;
    std::unique_ptr<JsonFileWriter> _writer;
};
