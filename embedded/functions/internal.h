// Internal pieces of the functions library: decimal arithmetic on NUMBER
// values, the calendar, and the date arithmetic behind the SQL functions.
#pragma once

#include <cstdint>
#include <string>

#include "orvixdb/calendar.h"
#include "orvixdb/text.h"
#include "orvixdb/types.h"

namespace orvixdb::fn {

// A NUMBER as decimal digits: value = (neg ? -1 : 1) * 0.d1d2d3... * 10^exp.
// digits has no leading or trailing zeros; zero is an empty digit string.
// Built from a double it carries 15 significant digits (what a double holds
// reliably); built from an integer it is exact.
struct Decimal {
    bool neg = false;
    std::string digits;
    int exp = 0;

    static Decimal fromDouble(double v);
    static Decimal fromInt(int64_t v);
    bool isZero() const { return digits.empty(); }
    // Digits before the decimal point (0 for |x| < 1).
    int integerDigits() const { return isZero() || exp < 0 ? 0 : exp; }
    bool isInteger() const { return isZero() || int(digits.size()) <= exp; }
    // Round half away from zero / truncate to `scale` places after the point
    // (negative scale rounds to tens, hundreds ...).
    Decimal rounded(int scale) const;
    Decimal truncated(int scale) const;
    // Plain positional text: "-12.5", ".25", "0" (Oracle's style, no "0.").
    std::string plain() const;
    // Digits of the integer part ("" when zero) and exactly `places` fraction digits.
    std::string intPart() const;
    std::string fracPart(int places) const;
    double toDouble() const;
    bool toInt64(int64_t& out) const;  // false unless an integer within range
    void normalize();
};

// Oracle's "argument 'x' is out of range" with the number printed as Oracle does.
OraError argumentOutOfRange(double v);

// Date arithmetic on the calendar of orvixdb/calendar.h.
int64_t julianDay(int64_t secs);  // Oracle's J
void checkDateRange(int64_t secs);  // ORA-01841 outside -4712 .. 9999

int64_t addMonths(int64_t secs, int64_t months);
double monthsBetween(int64_t a, int64_t b);
int64_t lastDay(int64_t secs);
int64_t nextDay(int64_t secs, const std::string& dayName);
int64_t roundDate(int64_t secs, const std::string& fmt);
int64_t truncDate(int64_t secs, const std::string& fmt);

// English names used by the format models and NEXT_DAY.
extern const char* const kMonthNames[12];
extern const char* const kDayNames[7];
std::string spellNumber(int64_t n);  // "TWENTY-ONE"
std::string ordinalWords(const std::string& spelled);  // "TWENTY-FIRST"
std::string ordinalSuffix(int64_t n);  // "ST", "ND", "RD", "TH"

}  // namespace orvixdb::fn
