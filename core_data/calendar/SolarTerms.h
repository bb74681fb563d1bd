#pragma once

#include <QDate>

#include <cstddef>

namespace zp {

// Civil day in UTC+8 on which the Sun's apparent longitude reaches the term's value in the
// given Gregorian year: termIndex 0 = Qingming (15°), 1 = winter solstice (270°).
// Solved once per (year, term) and kept for the process. Years 1900..2100 only.
QDate solarTermDateOf(int year, int termIndex);

// Julian Ephemeris Day at which the apparent solar longitude equals `longitude` degrees,
// searched from 20 March of the year.
double solarTermJde(int year, double longitude);

// Number of (year, term) pairs solved so far.
std::size_t solarTermMemoSize();

} // namespace zp
