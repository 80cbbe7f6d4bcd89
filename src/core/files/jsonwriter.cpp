// The writer thread of the program's JSON files: the latest content of each, flushed to disk.
#include "files/jsonwriter.h"

#include <stdexcept>
#include <utility>

#include "files/jsonfile.h"

JsonFileWriter::JsonFileWriter() : _thread([this] { _run(); }) {}

JsonFileWriter::~JsonFileWriter() {
    {
        const std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _changed.notify_all();
    _thread.join();
}

void JsonFileWriter::submit(const QString& path, std::string text) {
    std::unique_lock lock(_mutex);
    _waiting[path] = std::move(text);
    _changed.notify_all();
    _throw_failure(lock);
}

void JsonFileWriter::flush() {
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [this] { return _waiting.empty() && !_writing; });
    _throw_failure(lock);
}

void JsonFileWriter::_throw_failure(std::unique_lock<std::mutex>& lock) {
    if (_failure.empty()) {
        return;
    }
    const std::string failure = std::exchange(_failure, std::string());
    // The reader was told of this failure and nothing was written since: telling again at
    // every change (or twice at close) adds boxes and no news.
    if (failure == _reported) {
        return;
    }
    _reported = failure;
    lock.unlock();
    throw std::runtime_error(failure);
}

void JsonFileWriter::_run() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _changed.wait(lock, [this] { return !_waiting.empty() || _stopping; });
        if (_waiting.empty()) {
            return;  // stopping, and everything is written
        }
        auto first = _waiting.begin();
        const QString path = first->first;
        const std::string text = std::move(first->second);
        _waiting.erase(first);
        _writing = true;
        lock.unlock();
        std::string failure;
        try {
            write_json_text(path, text);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        lock.lock();
        _writing = false;
        if (!failure.empty()) {
            _failure = failure;
        } else {
            _reported.clear();
        }
        _changed.notify_all();
    }
}
