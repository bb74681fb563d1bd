#pragma once

#include <string>

namespace zp {

// "YYYY-MM-DD" of the Monday of the week holding the given ISO date; an unreadable date
// comes back unchanged.
std::string learningWeekStartOf(const std::string& isoDay);

} // namespace zp
