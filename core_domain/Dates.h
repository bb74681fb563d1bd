#pragma once

#include <QDate>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zp {

// Calendar dates are local days written "YYYY-MM-DD"; they compare correctly as text.
std::string isoDate(const QDate& date);
std::string isoDate(int year, int month, int day);

// Accepts unpadded parts ("2025-1-5"); refuses anything that is not a real calendar day.
std::optional<QDate> parseIsoDate(std::string_view text);

// Calendar arithmetic; text that is not a date comes back unchanged.
std::string shiftIsoDate(std::string_view date, std::int64_t days);
std::string previousIsoDate(std::string_view date);

// Today's local date, read from the program clock.
std::string today();

// How a reminder's date text is read: repositories hand over stored days; the dialogs' reminder
// code also takes any ISO 8601 date or date-time ("2025-03-01T08:00:00", "20250301").
enum class DateReading { strict, lenient };

// Local instant of the date's midnight plus the minute of the day (0..1440, 1440 being the
// next midnight; others throw InvalidArgumentError); only the day of the text counts. None
// when the text is no date in the chosen reading.
std::optional<std::int64_t> remindAtMillis(std::string_view date, std::int64_t minuteOfDay,
                                           DateReading reading = DateReading::strict);

// Whether the text is a calendar day in its padded form, the one form dates are stored in.
bool isCalendarDate(std::string_view text);

// Throws InvalidArgumentError naming the argument when the text is not a calendar day in its
// padded form.
void requireCalendarDate(std::string_view value, const std::string& argumentName = "date");

// Local hour * 60 + minute of an instant.
int minuteOfDayNow(std::int64_t millis);

// ISO weekday of a date: 1 = Monday ... 7 = Sunday.
int isoWeekday(const QDate& date);

} // namespace zp
