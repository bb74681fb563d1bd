#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace zp {

inline constexpr const char* kStartupLogFileName = "zenplot_startup.log";

// Local time as "2026-11-07T08:09:10.123", with three more digits when the microseconds
// are not zero; no zone.
QString startupLogTimestamp(std::int64_t microsSinceEpoch);

// Appends "<time> <message>\n" to the start-up log of the folder; without a folder nothing
// happens. Lines land in call order; a failed write is dropped silently.
void logStartup(const std::optional<QString>& folder, const QString& message);

} // namespace zp
