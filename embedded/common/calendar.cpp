#include "orvixdb/calendar.h"

namespace orvixdb {

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

bool isLeapYear(int year) {
    int64_t y = toAstro(year);
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

int64_t daysFromCivil(int year, int month, int day) {
    int64_t y = toAstro(year);
    y -= month <= 2;
    int64_t era = floorDiv(y, 400);
    int64_t yoe = y - era * 400;
    int64_t mp = (month + 9) % 12;
    int64_t doy = (153 * mp + 2) / 5 + day - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    int64_t era = floorDiv(z, 146097);
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = fromAstro(y + (month <= 2));
}

int dayOfWeek(int64_t days) { return int(((days + 4) % 7 + 7) % 7); }

int64_t dateFromParts(int year, int month, int day, int hour, int minute, int second) {
    return daysFromCivil(year, month, day) * 86400 + int64_t(hour) * 3600 + int64_t(minute) * 60 + second;
}

void dateToParts(int64_t secs, int& year, int& month, int& day, int& hour, int& minute, int& second) {
    int64_t days = floorDiv(secs, 86400);
    int64_t rem = secs - days * 86400;
    civilFromDays(days, year, month, day);
    hour = int(rem / 3600);
    minute = int(rem / 60 % 60);
    second = int(rem % 60);
}

}  // namespace orvixdb
