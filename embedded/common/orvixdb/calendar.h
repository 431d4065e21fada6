// The calendar behind DATE values: day numbers, civil dates and the split of a
// DATE (seconds since 1970-01-01 00:00:00, proleptic Gregorian) into its parts.
// Years are Oracle years: there is no year 0, -1 is 1 BC.
#pragma once

#include <cstdint>

namespace orvixdb {

// Floor division (rounds towards minus infinity); b > 0.
int64_t floorDiv(int64_t a, int64_t b);

// Oracle year <-> astronomical year (1 BC is astronomical year 0).
inline int64_t toAstro(int year) { return year < 0 ? int64_t(year) + 1 : year; }
inline int fromAstro(int64_t y) { return int(y <= 0 ? y - 1 : y); }

bool isLeapYear(int year);
int daysInMonth(int year, int month);

// Days since 1970-01-01 of a civil date, and back.
int64_t daysFromCivil(int year, int month, int day);
void civilFromDays(int64_t days, int& year, int& month, int& day);
int dayOfWeek(int64_t days);  // 0 = Sunday

// DATE value <-> its parts.
int64_t dateFromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
void dateToParts(int64_t secs, int& year, int& month, int& day, int& hour, int& minute, int& second);

}  // namespace orvixdb
