// The export file's times: UTC ms to and from ISO 8601 text ("2026-12-17T13:05:09.120Z"),
// by hand, as the file holds one per item and the general parser was the slow part.
#pragma once

#include <QtGlobal>
#include <optional>
#include <string>

namespace keeptime {

// Times before 2000 or from 2100 on are not ones the program wrote.
inline constexpr qint64 EARLIEST_MS = 946684800000LL;  // 2000-01-01T00:00:00Z
inline constexpr qint64 LATEST_MS = 4102444800000LL;   // 2100-01-01T00:00:00Z

std::string to_iso(qint64 ms);
// Exactly the form to_iso writes, milliseconds optional, within the range above.
std::optional<qint64> from_iso(const std::string& text);

}  // namespace keeptime
