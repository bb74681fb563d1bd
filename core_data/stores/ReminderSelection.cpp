/*
 * Copies, hashes and prints the pair of reminder channel flags.
 */
#include "core_data/stores/ReminderSelection.h"

namespace zp {

// An omitted argument keeps the current flag; an explicit false turns it off.
ReminderSelection ReminderSelection::copyWith(std::optional<bool> notifyPc, std::optional<bool> notifyMobile) const {
    return {.pc = notifyPc.value_or(pc), .mobile = notifyMobile.value_or(mobile)};
}

// Each combination gets its own value, 0 to 3.
std::size_t ReminderSelection::hash() const { return (pc ? 1u : 0u) * 2u + (mobile ? 1u : 0u); }

std::string ReminderSelection::toString() const {
    return std::string("ReminderSelection(pc: ") + (pc ? "true" : "false") + ", mobile: " + (mobile ? "true" : "false") +
           ")";
}

} // namespace zp
