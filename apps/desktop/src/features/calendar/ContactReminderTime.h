#pragma once

#include <QString>

#include <optional>

namespace zp {

// A typed alert time: valid with a minute of the day, valid and blank (no alert time), or invalid.
struct ReminderTimeEntry {
    bool valid = false;
    std::optional<int> minute;

    bool operator==(const ReminderTimeEntry&) const = default;
};

// Trimmed "H:mm" or "HH:mm" in ASCII digits, hours 0..23, minutes 0..59; blank means no time.
ReminderTimeEntry parseReminderTime(const QString& text);
// "HH:mm" of a minute 0..1439; empty for none or anything outside.
QString formatReminderMinute(std::optional<int> minute);

} // namespace zp
