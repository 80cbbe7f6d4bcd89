// The program's own JSON files: settings and the applied-bundles record.
#pragma once

#include <QString>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

// Beyond these a file is not one the program wrote, and is read as unreadable without
// being read whole.
inline constexpr std::size_t SETTINGS_MAX_BYTES = std::size_t{1} << 20;
inline constexpr std::size_t RECORD_MAX_BYTES = std::size_t{16} << 20;
// Arrays and objects nested deeper than this make a file unreadable: the library's copies,
// comparisons and writes recurse once per level.
inline constexpr int JSON_MAX_DEPTH = 64;

// Reads path as strict UTF-8 JSON in time linear in its size. Missing, not a regular file,
// larger than max_bytes, unreadable, a leading byte-order mark, invalid UTF-8, invalid JSON
// or nested deeper than JSON_MAX_DEPTH: no value. When the file exists but cannot be
// opened (its permissions, say), open_error, if given, receives the reason. Never throws.
std::optional<nlohmann::ordered_json> read_json_file(const QString& path,
                                                     std::size_t max_bytes = SETTINGS_MAX_BYTES,
                                                     std::error_code* open_error = nullptr);

// The written form: two-blank indentation, non-ASCII escaped, "{}" for an empty object,
// no line end after the last brace. Replaces the file whole and durably, removing what
// killed writers left beside it: the new content is flushed to disk before it takes the
// name, and the folder after, so that after a crash or a power cut the file holds the old
// or the new content. Throws std::runtime_error naming the file and the system's reason
// when it cannot be written.
void write_json_file(const QString& path, const nlohmann::ordered_json& value);
// The same for a text already in the written form (the writer thread's, jsonwriter.h).
void write_json_text(const QString& path, const std::string& text);

// The text write_json_file stores, for tests and callers that compare.
std::string json_written_form(const nlohmann::ordered_json& value);
