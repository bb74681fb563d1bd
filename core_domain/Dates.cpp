/*
 * Converts between calendar days, their text form and local instants. Text enters through
 * parseIsoDate, which the shifting, checking and reminder functions share, and leaves through
 * isoDate, which pads it. Parsing accepts more than storage does, so isCalendarDate adds a round
 * trip on top. Instants become days or minutes in the local time zone.
 */
#include "core_domain/Dates.h"

#include "core_domain/Clock.h"
#include "core_domain/Errors.h"
#include "core_domain/IntegerMath.h"

#include <QDateTime>
#include <QString>
#include <QTime>

#include <charconv>
#include <vector>

namespace zp {

namespace {

// The sign is put on after padding and does not count towards the width: -5 at width 4 gives
// "-0005".
std::string pad(long long value, int width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

// Digits only, so signs and spaces are refused; a number too large for long long gives none
// through the from_chars error.
std::optional<long long> wholeNumber(std::string_view part) {
    if (part.empty()) return std::nullopt;
    for (char c : part)
        if (c < '0' || c > '9') return std::nullopt;
    long long value = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
    return value;
}


} // namespace

std::string isoDate(int year, int month, int day) {
    return pad(year, 4) + "-" + pad(month, 2) + "-" + pad(day, 2);
}

std::string isoDate(const QDate& date) { return isoDate(date.year(), date.month(), date.day()); }

std::optional<QDate> parseIsoDate(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t dash = text.find('-', start);
        // Empty parts are kept, so "2025--5" has three parts and fails on the empty month, while a
        // leading minus adds a fourth part.
        parts.push_back(text.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start));
        if (dash == std::string_view::npos) break;
        start = dash + 1;
    }
    if (parts.size() != 3) return std::nullopt;
    auto y = wholeNumber(parts[0]);
    auto m = wholeNumber(parts[1]);
    auto d = wholeNumber(parts[2]);
    if (!y || !m || !d) return std::nullopt;
    if (*m < 1 || *m > 12 || *d < 1 || *d > 31) return std::nullopt;
    // Bounds the year before the cast to int below, which could otherwise change its value.
    if (*y > 1000000) return std::nullopt;
    QDate date(static_cast<int>(*y), static_cast<int>(*m), static_cast<int>(*d));
    // Catches days that pass the range checks but do not exist, such as 30 February.
    if (!date.isValid()) return std::nullopt;
    return date;
}

std::string shiftIsoDate(std::string_view date, std::int64_t days) {
    auto parsed = parseIsoDate(date);
    if (!parsed) return std::string(date);
    // Goes through the calendar, so -1 from "2025-03-01" gives "2025-02-28".
    return isoDate(parsed->addDays(days));
}

std::string previousIsoDate(std::string_view date) { return shiftIsoDate(date, -1); }

std::string today() { return isoDate(QDateTime::fromMSecsSinceEpoch(nowMillis()).date()); }

std::optional<std::int64_t> remindAtMillis(std::string_view date, std::int64_t minuteOfDay, DateReading reading) {
    // Refused before the arithmetic: a far-off minute would overflow the day count.
    if (minuteOfDay < 0 || minuteOfDay > 1440)
        throw InvalidArgumentError("minuteOfDay", "必须在 0..1440（当天第几分钟）", std::to_string(minuteOfDay), false);
    QDate day;
    if (auto strict = parseIsoDate(date)) day = *strict;
    if (!day.isValid() && reading == DateReading::strict) return std::nullopt;
    // Reached without a valid day only in lenient reading. Each attempt below runs only if the
    // ones before it found no day, and any time of day in the text is dropped by date().
    const QString text = QString::fromUtf8(date.data(), static_cast<qsizetype>(date.size())).trimmed();
    if (!day.isValid()) day = QDateTime::fromString(text, Qt::ISODateWithMs).date();
    if (!day.isValid()) day = QDateTime::fromString(text, Qt::ISODate).date();
    if (!day.isValid()) day = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    if (!day.isValid()) return std::nullopt;
    // Wall-clock arithmetic, as the calendar would normalise it; 1440 is the next midnight.
    const std::int64_t dayOffset = floorDiv(minuteOfDay, 1440);
    // 510 gives offset 0 and 08:30; 1440 gives offset 1 and rest 0, as QTime has no hour 24.
    const std::int64_t rest = minuteOfDay - dayOffset * 1440;
    QDateTime at(day.addDays(dayOffset), QTime(static_cast<int>(rest / 60), static_cast<int>(rest % 60)));
    return at.toMSecsSinceEpoch();
}

bool isCalendarDate(std::string_view text) {
    // Stored dates must be the padded form: they are compared as text and some are unique
    // keys, so "2025-1-5" beside "2025-01-05" would sort wrongly and make a second day.
    auto parsed = parseIsoDate(text);
    return parsed && isoDate(*parsed) == text;
}

void requireCalendarDate(std::string_view value, const std::string& argumentName) {
    if (!isCalendarDate(value))
        throw InvalidArgumentError(argumentName, "必须是合法的 YYYY-MM-DD 日历日", std::string(value));
}

int minuteOfDayNow(std::int64_t millis) {
    QTime t = QDateTime::fromMSecsSinceEpoch(millis).time();
    return t.hour() * 60 + t.minute();
}

int isoWeekday(const QDate& date) { return date.dayOfWeek(); }

} // namespace zp
