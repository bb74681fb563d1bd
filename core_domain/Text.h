#pragma once

#include <cstddef>
#include <string_view>

namespace zp {

// UTF-8 text without leading and trailing Unicode white space; a view into the input.
std::string_view trimText(std::string_view text);

// Number of Unicode code points in UTF-8 text (a stray byte counts as one).
std::size_t codePointCount(std::string_view text);

} // namespace zp
