#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace zp {

// Where a plan item is reminded of: on the desktop, on the phone, or both.
struct ReminderSelection {
    bool pc = false;
    bool mobile = false;

    ReminderSelection copyWith(std::optional<bool> notifyPc = std::nullopt,
                               std::optional<bool> notifyMobile = std::nullopt) const;
    bool any() const { return pc || mobile; }

    bool operator==(const ReminderSelection&) const = default;
    std::size_t hash() const;
    // "ReminderSelection(pc: false, mobile: true)"
    std::string toString() const;
};

} // namespace zp
