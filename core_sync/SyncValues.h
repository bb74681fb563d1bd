#pragma once

// Lenient reads of what a stored row or a peer's text holds, shared by the sync code: a value
// of another kind reads as nothing (or 0 / ""), never as an error.

#include "core_db/sql/SqlValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zp {

// The whole text as a decimal integer; none for anything else (empty, a sign alone, trailing
// characters, out of range).
std::optional<std::int64_t> parseInt(std::string_view s);

// An integer, a real cut to its integer part, or an integer's text; otherwise 0.
std::int64_t asInt(const SqlValue& v);
// A text value; otherwise "".
std::string asText(const SqlValue& v);

} // namespace zp
