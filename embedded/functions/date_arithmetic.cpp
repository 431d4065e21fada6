// The date functions (ADD_MONTHS, MONTHS_BETWEEN, ROUND/TRUNC of a DATE ...)
// built on the calendar in orvixdb/calendar.h.
#include <cctype>
#include <cmath>
#include <ctime>

#include "internal.h"
#include "orvixdb/calendar.h"
#include "orvixdb/errors.h"
#include "orvixdb/functions.h"
#include "orvixdb/text.h"

namespace orvixdb::fn {

// Upper-case English names indexed from January and from Sunday. The date formatter and parser
// also read these tables, so their order matters there too.
const char* const kMonthNames[12] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                     "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
const char* const kDayNames[7] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};

// Days are rounded down, so a negative second count falls on the earlier day. The offset 2440588
// gives the day number that the J format element prints.
int64_t julianDay(int64_t secs) { return floorDiv(secs, 86400) + 2440588; }

void checkDateRange(int64_t secs) {
    // -4712-01-01 .. 9999-12-31 23:59:59
    static const int64_t lo = daysFromCivil(-4712, 1, 1) * 86400;
    // Both bounds are computed once, on the first call. The upper bound is the last second of the
    // last allowed day.
    static const int64_t hi = daysFromCivil(9999, 12, 31) * 86400 + 86399;
    if (secs < lo || secs > hi) throw oraError(1841);
}

int64_t addMonths(int64_t secs, int64_t months) {
    int y, m, d, hh, mi, ss;
    dateToParts(secs, y, m, d, hh, mi, ss);
    // A date on the last day of its month stays on the last day. For example, April 30 plus one
    // month gives May 31.
    bool wasLast = d == daysInMonth(y, m);
    // Months are counted as one running total on the toAstro scale. floorDiv keeps nm in 1..12 for
    // negative totals as well; a total of -1 gives ny -1 and nm 12.
    int64_t total = toAstro(y) * 12 + (m - 1) + months;
    int64_t ny = floorDiv(total, 12);
    int nm = int(total - ny * 12) + 1;
    if (ny < -4712 || ny > 9999) throw oraError(1841);
    int year = fromAstro(ny);
    int last = daysInMonth(year, nm);
    // Day 31 of January plus one month clips to February's last day, 28 or 29.
    int nd = (wasLast || d > last) ? last : d;
    int64_t r = dateFromParts(year, nm, nd, hh, mi, ss);
    // The year check above does not cover the full-second range, so the result is checked again.
    checkDateRange(r);
    return r;
}

double monthsBetween(int64_t a, int64_t b) {
    int y1, m1, d1, h1, i1, s1, y2, m2, d2, h2, i2, s2;
    dateToParts(a, y1, m1, d1, h1, i1, s1);
    dateToParts(b, y2, m2, d2, h2, i2, s2);
    // The result is positive when a is later than b.
    double months = double((toAstro(y1) - toAstro(y2)) * 12 + (m1 - m2));
    bool last1 = d1 == daysInMonth(y1, m1), last2 = d2 == daysInMonth(y2, m2);
    // Same day of month, or both on their month's last day, gives a whole number: January 31 to
    // February 28 of 2023 is exactly -1.
    if (d1 == d2 || (last1 && last2)) return months;
    // Otherwise the difference in days (with the time of day) over a 31-day month.
    double t1 = d1 + (h1 * 3600 + i1 * 60 + s1) / 86400.0;
    double t2 = d2 + (h2 * 3600 + i2 * 60 + s2) / 86400.0;
    // For example, a on January 15 and b on February 16, both at midnight, give -1 + (15 - 16) /
    // 31, about -1.032.
    return months + (t1 - t2) / 31.0;
}

int64_t lastDay(int64_t secs) {
    int y, m, d, hh, mi, ss;
    dateToParts(secs, y, m, d, hh, mi, ss);
    // The time of day is kept; only the day moves to the month's last day.
    return dateFromParts(y, m, daysInMonth(y, m), hh, mi, ss);
}

// Day name as NEXT_DAY takes it: the full name or any abbreviation of at least three letters.
static int matchDayName(const std::string& name) {
    std::string n = upperAscii(name);
    while (!n.empty() && n.back() == ' ') n.pop_back();
    while (!n.empty() && n.front() == ' ') n.erase(0, 1);
    // Leading and trailing blanks are ignored, and fewer than three letters always fails. "tue",
    // "TUES" and " Tuesday " all give index 2.
    if (n.size() >= 3)
        for (int i = 0; i < 7; ++i) {
            std::string full = kDayNames[i];
            if (n.size() <= full.size() && full.compare(0, n.size(), n) == 0) return i;
        }
    throw oraError(1846);
}

int64_t nextDay(int64_t secs, const std::string& dayName) {
    int target = matchDayName(dayName);
    int64_t days = floorDiv(secs, 86400);
    int dow = dayOfWeek(days);
    // The step counts forward from the current weekday, using the same Sunday-0 numbering as
    // kDayNames. Target Monday (1) from a Friday (5) gives (1 - 5 + 7) % 7 = 3 days.
    int step = (target - dow + 7) % 7;
    // The result is always strictly later, so the same weekday moves a full week ahead. The time
    // of day is kept.
    if (step == 0) step = 7;
    int64_t r = secs + int64_t(step) * 86400;
    checkDateRange(r);
    return r;
}

namespace {

enum class Unit { Century, Year, IsoYear, Quarter, Month, Week, IsoWeek, MonthWeek, Day, WeekDay, Hour, Minute };

// Format names are trimmed and case-insensitive, and each alias maps to one truncation unit.
// Anything else throws 1899.
Unit unitFor(const std::string& fmt) {
    std::string f = upperAscii(fmt);
    while (!f.empty() && f.back() == ' ') f.pop_back();
    while (!f.empty() && f.front() == ' ') f.erase(0, 1);
    if (f == "CC" || f == "SCC") return Unit::Century;
    if (f == "SYYYY" || f == "YYYY" || f == "YEAR" || f == "SYEAR" || f == "YYY" || f == "YY" || f == "Y")
        return Unit::Year;
    if (f == "IYYY" || f == "IYY" || f == "IY" || f == "I") return Unit::IsoYear;
    if (f == "Q") return Unit::Quarter;
    if (f == "MONTH" || f == "MON" || f == "MM" || f == "RM") return Unit::Month;
    if (f == "WW") return Unit::Week;
    if (f == "IW") return Unit::IsoWeek;
    if (f == "W") return Unit::MonthWeek;
    if (f == "DDD" || f == "DD" || f == "J") return Unit::Day;
    if (f == "DAY" || f == "DY" || f == "D") return Unit::WeekDay;
    if (f == "HH" || f == "HH12" || f == "HH24") return Unit::Hour;
    if (f == "MI") return Unit::Minute;
    throw oraError(1899);
}

int64_t isoYearStart(int year) {
    // Monday of the week holding January 4th.
    int64_t jan4 = daysFromCivil(year, 1, 4);
    // If January 4 is a Sunday (0), iso is 6, and the ISO year starts on December 29 of the
    // previous year.
    int iso = (dayOfWeek(jan4) + 6) % 7;  // 0 = Monday
    return jan4 - iso;
}

// Start of the unit holding `secs`, and the start of the next one.
void unitBounds(int64_t secs, Unit u, int64_t& start, int64_t& next) {
    int y, m, d, hh, mi, ss;
    dateToParts(secs, y, m, d, hh, mi, ss);
    int64_t days = floorDiv(secs, 86400);
    auto dayStart = [](int64_t dd) { return dd * 86400; };
    // Year -1 is followed by year 1, because the calendar here has no year 0.
    auto nextYear = [](int yy) { return yy == -1 ? 1 : yy + 1; };
    switch (u) {
    case Unit::Century: {
        int64_t a = toAstro(y);
        // Centuries begin in years ending in 01: a = 2000 gives first 1901, and a = 2001 gives
        // 2001.
        int64_t first = floorDiv(a - 1, 100) * 100 + 1;
        start = dayStart(daysFromCivil(fromAstro(first), 1, 1));
        next = dayStart(daysFromCivil(fromAstro(first + 100), 1, 1));
        return;
    }
    case Unit::Year:
        start = dayStart(daysFromCivil(y, 1, 1));
        next = dayStart(daysFromCivil(nextYear(y), 1, 1));
        return;
    case Unit::IsoYear: {
        int iy = y;
        // The calendar year is only a first guess. January 1, 2021 comes before the ISO start of
        // 2021 (January 4), so it belongs to ISO year 2020.
        if (days < isoYearStart(iy)) iy = iy == 1 ? -1 : iy - 1;
        else if (days >= isoYearStart(nextYear(iy))) iy = nextYear(iy);
        start = dayStart(isoYearStart(iy));
        next = dayStart(isoYearStart(nextYear(iy)));
        return;
    }
    case Unit::Quarter: {
        int qm = (m - 1) / 3 * 3 + 1;
        start = dayStart(daysFromCivil(y, qm, 1));
        next = qm == 10 ? dayStart(daysFromCivil(nextYear(y), 1, 1)) : dayStart(daysFromCivil(y, qm + 3, 1));
        return;
    }
    case Unit::Month:
        start = dayStart(daysFromCivil(y, m, 1));
        next = m == 12 ? dayStart(daysFromCivil(nextYear(y), 1, 1)) : dayStart(daysFromCivil(y, m + 1, 1));
        return;
    case Unit::Week: {
        int64_t jan1 = daysFromCivil(y, 1, 1);
        // Weeks run in 7-day blocks counted from January 1, so January 9 falls in the block
        // starting January 8. The offset is never negative here, so the division rounds down.
        int64_t s = jan1 + (days - jan1) / 7 * 7;
        start = dayStart(s);
        next = dayStart(s + 7);
        return;
    }
    case Unit::IsoWeek: {
        // Steps back to the Monday of the current week.
        int64_t s = days - (dayOfWeek(days) + 6) % 7;
        start = dayStart(s);
        next = dayStart(s + 7);
        return;
    }
    case Unit::MonthWeek: {
        int64_t first = daysFromCivil(y, m, 1);
        // Blocks count from the 1st of the month, so the last block's next bound can land in the
        // following month; roundDate clips it.
        int64_t s = first + (days - first) / 7 * 7;
        start = dayStart(s);
        next = dayStart(s + 7);
        return;
    }
    case Unit::Day:
        start = dayStart(days);
        next = start + 86400;
        return;
    case Unit::WeekDay: {
        // Steps back to the Sunday that starts the week.
        int64_t s = days - dayOfWeek(days);
        start = dayStart(s);
        next = dayStart(s + 7);
        return;
    }
    case Unit::Hour:
        // floorDiv keeps times before the epoch rounding down, not toward zero.
        start = floorDiv(secs, 3600) * 3600;
        next = start + 3600;
        return;
    case Unit::Minute:
        start = floorDiv(secs, 60) * 60;
        next = start + 60;
        return;
    }
}

}  // namespace

int64_t truncDate(int64_t secs, const std::string& fmt) {
    int64_t start, next;
    unitBounds(secs, unitFor(fmt), start, next);
    return start;
}

int64_t roundDate(int64_t secs, const std::string& fmt) {
    Unit u = unitFor(fmt);
    int64_t start, next;
    unitBounds(secs, u, start, next);
    int y, m, d, hh, mi, ss;
    dateToParts(secs, y, m, d, hh, mi, ss);
    bool up = false;
    switch (u) {
    case Unit::Century: {
        int64_t a = toAstro(y);
        int64_t first = floorDiv(a - 1, 100) * 100 + 1;
        // The century from 1901 rounds up from 1951 on: 1950 gives a - first = 49, 1951 gives 50.
        up = a - first >= 50;  // from the 51st year of the century on
        break;
    }
    case Unit::Year:
    case Unit::IsoYear:
        up = m >= 7;  // from July 1st
        break;
    case Unit::Quarter:
        // The third month of a quarter always rounds up. In the middle month, rounding up starts
        // on the 16th, so February 16 rounds to April 1.
        up = (m - 1) % 3 > 1 || ((m - 1) % 3 == 1 && d >= 16);  // from the 16th of the middle month
        break;
    case Unit::Month:
        up = d >= 16;
        break;
    case Unit::Week:
    case Unit::IsoWeek:
    case Unit::MonthWeek:
    case Unit::WeekDay:
        // 3.5 days after the week's start, rounding goes to the next week's start.
        up = secs - start >= 3 * 86400 + 43200;  // past the middle of the week
        break;
    case Unit::Day:
    case Unit::Hour:
    case Unit::Minute:
        // Exactly half way rounds up, so 12:00:00 rounds to the next day.
        up = (secs - start) * 2 >= (next - start);
        break;
    }
    if (!up) return start;
    if (u == Unit::MonthWeek) {
        // W: weeks restart on the 1st of each month.
        int64_t limit = dateFromParts(y, m, daysInMonth(y, m)) + 86400;
        if (next > limit) next = limit;
    }
    // Only next is checked, since start never exceeds secs.
    checkDateRange(next);
    return next;
}

static const char* const kOnes[20] = {"ZERO",    "ONE",     "TWO",       "THREE",    "FOUR",
                                      "FIVE",    "SIX",     "SEVEN",     "EIGHT",    "NINE",
                                      "TEN",     "ELEVEN",  "TWELVE",    "THIRTEEN", "FOURTEEN",
                                      "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
// The first two entries are empty, because values below 20 come from kOnes instead.
static const char* const kTens[10] = {"", "", "TWENTY", "THIRTY", "FORTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};

// Takes n from 0 to 999: 123 becomes "ONE HUNDRED TWENTY-THREE", and 300 becomes "THREE HUNDRED".
static std::string spellBelow1000(int64_t n) {
    std::string out;
    if (n >= 100) {
        out = std::string(kOnes[n / 100]) + " HUNDRED";
        n %= 100;
        if (n == 0) return out;
        out += ' ';
    }
    if (n < 20) return out + kOnes[n];
    out += kTens[n / 10];
    if (n % 10) out += std::string("-") + kOnes[n % 10];
    return out;
}

std::string spellNumber(int64_t n) {
    // Scales run from largest to smallest, and each part is spelled recursively. 1000005 becomes
    // "ONE MILLION FIVE", and values of a thousand trillion or more come out as "ONE THOUSAND
    // TRILLION".
    if (n < 0) return "MINUS " + spellNumber(-n);
    if (n < 1000) return spellBelow1000(n);
    static const struct { int64_t v; const char* name; } scales[] = {
        {1000000000000LL, "TRILLION"}, {1000000000LL, "BILLION"}, {1000000LL, "MILLION"}, {1000LL, "THOUSAND"}};
    std::string out;
    for (const auto& s : scales) {
        if (n >= s.v) {
            if (!out.empty()) out += ' ';
            out += spellNumber(n / s.v) + " " + s.name;
            n %= s.v;
        }
    }
    if (n) out += " " + spellBelow1000(n);
    return out;
}

std::string ordinalWords(const std::string& spelled) {
    // Only the word after the last blank or hyphen changes: "TWENTY-ONE" becomes "TWENTY-FIRST",
    // "TWENTY" becomes "TWENTIETH", and "ONE HUNDRED" becomes "ONE HUNDREDTH".
    size_t cut = spelled.find_last_of(" -");
    std::string head = cut == std::string::npos ? "" : spelled.substr(0, cut + 1);
    std::string last = cut == std::string::npos ? spelled : spelled.substr(cut + 1);
    static const struct { const char* from; const char* to; } special[] = {
        {"ONE", "FIRST"}, {"TWO", "SECOND"}, {"THREE", "THIRD"}, {"FIVE", "FIFTH"},
        {"EIGHT", "EIGHTH"}, {"NINE", "NINTH"}, {"TWELVE", "TWELFTH"}};
    for (const auto& s : special)
        if (last == s.from) return head + s.to;
    if (!last.empty() && last.back() == 'Y') return head + last.substr(0, last.size() - 1) + "IETH";
    return head + last + "TH";
}

std::string ordinalSuffix(int64_t n) {
    int64_t a = n < 0 ? -n : n;
    // The sign is ignored, and 11 to 13 in the last two digits take TH. So 111 gives TH, 21 gives
    // ST and 22 gives ND.
    if (a % 100 >= 11 && a % 100 <= 13) return "TH";
    switch (a % 10) {
    case 1: return "ST";
    case 2: return "ND";
    case 3: return "RD";
    default: return "TH";
    }
}

}  // namespace orvixdb::fn

namespace orvixdb {

int64_t currentDate() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    // Uses the local wall-clock time from the POSIX localtime_r, not UTC.
    localtime_r(&now, &tm);
    return dateFromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

// Public entry points that forward to the fn versions with the same unit strings.
int64_t roundDate(int64_t secs, const std::string& unit) { return fn::roundDate(secs, unit); }
int64_t truncDate(int64_t secs, const std::string& unit) { return fn::truncDate(secs, unit); }

}  // namespace orvixdb
