#pragma once

#include <string>
#include <string_view>

namespace zp {

// The domain's value checks; each failure is a DomainValidationException.
class Validate {
public:
    Validate() = delete;

    // The trimmed text; refuses text that is blank.
    static std::string nonEmpty(std::string_view text);

    // The trimmed value when it is a real day written exactly "YYYY-MM-DD".
    static std::string calendarDate(std::string_view value, std::string_view fieldName);
};

} // namespace zp
