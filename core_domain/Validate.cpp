/*
 * Checks text values and returns an owned, trimmed copy, or throws. The date check settles the
 * shape first and the calendar second, because the numbers are read from fixed positions without
 * further tests.
 */
#include "core_domain/Validate.h"

#include "core_domain/Errors.h"
#include "core_domain/Text.h"

namespace zp {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Expects digits at all `count` positions; the caller has to check that first.
int digitsAt(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) value = value * 10 + (text[at + i] - '0');
    return value;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be in 1..12, as it indexes the table; calendarDate tests the month before it
// calls this.
int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

} // namespace

std::string Validate::nonEmpty(std::string_view text) {
    std::string_view trimmed = trimText(text);
    // One message for every field: callers only ever check titles.
    if (trimmed.empty()) throw DomainValidationException("title 不能为空");
    return std::string(trimmed);
}

std::string Validate::calendarDate(std::string_view value, std::string_view fieldName) {
    const std::string trimmed(trimText(value));
    const std::string field(fieldName);
    bool wellFormed = trimmed.size() == 10 && trimmed[4] == '-' && trimmed[7] == '-';
    // The && stops text of another length from being indexed, since wellFormed is already false.
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        wellFormed = wellFormed && isDigit(trimmed[i]);
    if (!wellFormed)
        throw DomainValidationException(field + " 必须是 YYYY-MM-DD 格式，实际 \"" + trimmed + "\"");
    const int year = digitsAt(trimmed, 0, 4);
    const int month = digitsAt(trimmed, 5, 2);
    const int day = digitsAt(trimmed, 8, 2);
    // "2023-02-29" fails here because February 2023 has 28 days, while "2024-02-29" passes.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        throw DomainValidationException(field + " 日期不存在：" + trimmed);
    return trimmed;
}

} // namespace zp
