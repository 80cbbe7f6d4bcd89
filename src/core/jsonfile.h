#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// The program's own JSON files: settings and the applied-bundles record.

// Reads path as strict UTF-8 JSON. Missing, unreadable, a leading byte-order mark,
// invalid UTF-8 or invalid JSON: no value. Never throws.
std::optional<nlohmann::ordered_json> read_json_file(const QString& path);

// The written form: two-blank indentation, non-ASCII escaped, "{}" for an empty object,
// no line end after the last brace. Replaces the file whole and durably: the new content
// is flushed to disk before it takes the name, and the folder after, so that after a crash
// or a power cut the file holds the old or the new content. Throws std::runtime_error
// naming the file and the system's reason when it cannot be written.
void write_json_file(const QString& path, const nlohmann::ordered_json& value);
// The same for a text already in the written form (the writer thread's, jsonwriter.h).
void write_json_text(const QString& path, const std::string& text);

// The text write_json_file stores, for tests and callers that compare.
std::string json_written_form(const nlohmann::ordered_json& value);
