// Stored date texts and the minute or day count beside them.
// Input: the date text, then optionally "\n" and a whole number.
#include "tests/fuzz/FuzzSupport.h"

#include "core_domain/Dates.h"
#include "core_domain/Errors.h"

#include <QDateTime>

using namespace zp;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto parts = fuzz::lines(input);
    const std::string_view date = parts[0];
    const std::optional<std::int64_t> number = parts.size() > 1 ? fuzz::wholeNumber(parts[1]) : std::nullopt;

    const auto parsed = parseIsoDate(date);
    if (parsed) {
        if (!parsed->isValid()) fuzz::finding("parseIsoDate gave an invalid date");
        if (parseIsoDate(isoDate(*parsed)) != parsed) fuzz::finding("isoDate does not parse back");
    }
    bool required = true;
    try {
        requireCalendarDate(date);
    } catch (const InvalidArgumentError&) {
        required = false;
    }
    if (required && !parsed) fuzz::finding("requireCalendarDate took what parseIsoDate refuses");

    const std::string before = previousIsoDate(date);
    if (!parsed && before != date) fuzz::finding("previousIsoDate changed a text that is not a date");
    if (number) {
        const std::int64_t n = *number;
        shiftIsoDate(date, n);
        const bool inDay = n >= 0 && n <= 1440;
        std::optional<std::int64_t> at;
        try {
            at = remindAtMillis(date, n);
            remindAtMillis(date, n, DateReading::lenient);
            if (!inDay) fuzz::finding("remindAtMillis took a minute outside the day");
        } catch (const InvalidArgumentError&) {
            if (inDay) fuzz::finding("remindAtMillis refused a minute of the day");
        }
        if (at && !parsed) fuzz::finding("remindAtMillis gave an instant for a text that is not a date");
        if (parsed && inDay && !at) fuzz::finding("remindAtMillis gave no instant for a day");
        if (at) {
            // The instant must fall on the day the minute names (a daylight-saving gap may move
            // it by an hour, never by more than a day).
            const std::int64_t want = parsed->toJulianDay() + n / 1440;
            const std::int64_t got = QDateTime::fromMSecsSinceEpoch(*at).date().toJulianDay();
            if (got < want - 1 || got > want + 1) fuzz::finding("remindAtMillis answered an instant on another day");
        }
    }
    return 0;
}
