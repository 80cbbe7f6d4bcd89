#pragma once
// Writes the program's JSON files on a thread of its own, always the latest content.

#include <QString>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

// One writer thread. Each file is written whole and flushed to disk (write_json_text), so
// a crash or a power cut leaves it holding an earlier or the latest handed content, never
// nothing; content handed over while an earlier one waits replaces it, so a burst of
// changes costs one write. The caller never waits for the disk, except in flush().
class JsonFileWriter {
public:
    JsonFileWriter();
    // Writes what is still waiting, then ends the thread.
    ~JsonFileWriter();
    JsonFileWriter(const JsonFileWriter&) = delete;
    JsonFileWriter& operator=(const JsonFileWriter&) = delete;

    // Hands text over as the next content of path. Throws std::runtime_error with the
    // failure of an earlier write not yet reported, after taking text all the same. A
    // failure with the same message as the last one reported, with no write done between
    // them, is not reported again.
    void submit(const QString& path, std::string text);
    // Waits until everything handed over is on disk; throws the failure not yet reported.
    void flush();

private:
    void _run();
    void _throw_failure(std::unique_lock<std::mutex>& lock);

    std::mutex _mutex;
    std::condition_variable _changed;
    std::map<QString, std::string> _waiting;
    bool _writing = false;
    bool _stopping = false;
    std::string _failure;
    std::string _reported;  // the last failure thrown, until a write succeeds
    std::thread _thread;
};
