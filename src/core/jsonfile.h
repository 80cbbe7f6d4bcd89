#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// The program's own JSON files: settings and the applied-bundles record.

// Reads path as strict UTF-8 JSON. Missing, unreadable, a leading byte-order mark,
// invalid UTF-8 or invalid JSON: no value. Never throws.
std::optional<nlohmann::ordered_json> read_json_file(const QString& path);

// The written form: two-blank indentation, non-ASCII escaped, "{}" for an empty object,
// no line end after the last brace. Replaces the file atomically; throws
// std::runtime_error with the system's message when the file cannot be written.
void write_json_file(const QString& path, const nlohmann::ordered_json& value);

// The text write_json_file stores, for tests and callers that compare.
std::string json_written_form(const nlohmann::ordered_json& value);
