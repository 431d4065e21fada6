#include "convert.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "orvixdb/calendar.h"
#include "orvixdb/functions.h"
#include "orvixdb/rowid.h"
#include "orvixdb/text.h"

namespace orvixdb::oci {
namespace {

// value = 0.digits x 10^point, digits without leading or trailing zeros.
std::string plainDecimal(bool negative, const std::string& digits, int point) {
    if (digits.empty()) return "0";
    std::string out = negative ? "-" : "";
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<size_t>(-point), '0');
        out += digits;
    } else if (static_cast<size_t>(point) >= digits.size()) {
        out += digits;
        out.append(static_cast<size_t>(point) - digits.size(), '0');
    } else {
        out += digits.substr(0, static_cast<size_t>(point));
        out += '.';
        out += digits.substr(static_cast<size_t>(point));
    }
    return out;
}

}  // namespace

int encodeNumber(const std::string& text, ub1 out[21]) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::string digits;
    int point = -1;
    long exp10 = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            digits += c;
        } else if (c == '.' && point < 0) {
            point = static_cast<int>(digits.size());
        } else if (c == 'e' || c == 'E') {
            exp10 = std::strtol(text.c_str() + i + 1, nullptr, 10);
            break;
        } else {
            break;
        }
    }
    if (point < 0) point = static_cast<int>(digits.size());
    size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0') ++lead;
    digits.erase(0, lead);
    point -= static_cast<int>(lead);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (digits.empty()) {
        out[0] = 0x80;
        return 1;
    }
    long p = point + exp10;
    if (p % 2 != 0) {
        digits.insert(digits.begin(), '0');
        ++p;
    }
    if (digits.size() > 40) {
        bool up = digits[40] >= '5';
        digits.resize(40);
        if (up) {
            int k = 39;
            while (k >= 0 && digits[k] == '9') digits[k--] = '0';
            if (k >= 0) {
                ++digits[k];
            } else {
                digits = "01";
                p += 2;
            }
        }
    }
    if (digits.size() % 2) digits += '0';
    while (digits.size() >= 2 && digits.compare(digits.size() - 2, 2, "00") == 0) digits.resize(digits.size() - 2);
    long e = p / 2 - 1;
    if (e > 62) {  // beyond NUMBER's range: the largest magnitude
        e = 62;
        digits.assign(40, '9');
    }
    if (e < -65) {
        out[0] = 0x80;
        return 1;
    }
    int pairs = static_cast<int>(digits.size() / 2);
    if (!negative) {
        out[0] = static_cast<ub1>(193 + e);
        for (int k = 0; k < pairs; ++k) out[k + 1] = static_cast<ub1>((digits[2 * k] - '0') * 10 + (digits[2 * k + 1] - '0') + 1);
        return pairs + 1;
    }
    out[0] = static_cast<ub1>(62 - e);
    for (int k = 0; k < pairs; ++k) out[k + 1] = static_cast<ub1>(101 - ((digits[2 * k] - '0') * 10 + (digits[2 * k + 1] - '0')));
    if (pairs < 20) {
        out[pairs + 1] = 102;
        return pairs + 2;
    }
    return pairs + 1;
}

std::string decodeNumber(const ub1* b, int length) {
    if (length <= 0) return "";
    if (b[0] == 0x80) return "0";
    bool negative = b[0] < 0x80;
    int e = negative ? 62 - b[0] : b[0] - 193;
    std::string digits;
    for (int k = 1; k < length && k <= 20; ++k) {
        int m = negative ? (b[k] == 102 ? -1 : 101 - b[k]) : b[k] - 1;
        if (m < 0 || m > 99) break;
        digits += static_cast<char>('0' + m / 10);
        digits += static_cast<char>('0' + m % 10);
    }
    int point = 2 * (e + 1);
    size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0') ++lead;
    digits.erase(0, lead);
    point -= static_cast<int>(lead);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    return plainDecimal(negative, digits, point);
}

std::string numberText(const Value& v) {
    switch (v.kind) {
        case Value::Int: return std::to_string(v.i);
        case Value::Real: {
            char buf[40];
            std::snprintf(buf, sizeof buf, "%.15g", v.r);
            return buf;
        }
        default: return v.s;
    }
}

bool parseNumberValue(const std::string& text, Value& out) {
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    std::string t = text.substr(b, e - b);
    if (t.empty()) return false;
    size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
    bool sawDigit = false, sawPoint = false, sawExp = false;
    int significant = 0;
    bool leadingZeros = true;
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (c >= '0' && c <= '9') {
            sawDigit = true;
            if (!sawExp) {
                if (c != '0') leadingZeros = false;
                if (!leadingZeros) ++significant;
            }
        } else if (c == '.' && !sawPoint && !sawExp) {
            sawPoint = true;
        } else if ((c == 'e' || c == 'E') && sawDigit && !sawExp) {
            sawExp = true;
            if (i + 1 < t.size() && (t[i + 1] == '+' || t[i + 1] == '-')) ++i;
            if (i + 1 >= t.size()) return false;
        } else {
            return false;
        }
    }
    if (!sawDigit) return false;
    if (!sawPoint && !sawExp && significant <= 18) {
        out = Value::integer(std::strtoll(t.c_str(), nullptr, 10));
        return true;
    }
    double d = std::strtod(t.c_str(), nullptr);
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15) {
        out = Value::integer(static_cast<int64_t>(d));
        return true;
    }
    if (significant <= 15 && std::isfinite(d)) {
        out = Value::real(d);
        return true;
    }
    out = Value::text(t);
    return true;
}

// Century and year bytes in excess-100 notation, then month, day and the time
// of day in excess-1. A BC year counts down from 100: 4712 BC is 53, 88.
void encodeDate(int64_t secs, ub1 out[7]) {
    int year, month, day, hour, minute, second;
    dateToParts(secs, year, month, day, hour, minute, second);
    out[0] = static_cast<ub1>(year / 100 + 100);
    out[1] = static_cast<ub1>(year % 100 + 100);
    out[2] = static_cast<ub1>(month);
    out[3] = static_cast<ub1>(day);
    out[4] = static_cast<ub1>(hour + 1);
    out[5] = static_cast<ub1>(minute + 1);
    out[6] = static_cast<ub1>(second + 1);
}

int dateYear(const ub1 in[7]) { return (in[0] - 100) * 100 + (in[1] - 100); }

bool decodeDate(const ub1 in[7], int64_t& secs) {
    int year = dateYear(in);
    int m = in[2], d = in[3];
    int hh = in[4] - 1, mi = in[5] - 1, ss = in[6] - 1;
    if (year == 0 || year < -4712 || year > 9999) return false;
    if (m < 1 || m > 12 || d < 1 || hh < 0 || hh > 23 || mi < 0 || mi > 59 || ss < 0 || ss > 59) return false;
    if (d > daysInMonth(year, m)) return false;
    secs = dateFromParts(year, m, d, hh, mi, ss);
    return true;
}

std::string rowidText(const OCIRowidParts& p) {
    RowidFields f;
    f.object = p.objnum;
    f.file = p.relfile;
    f.block = p.block;
    f.row = p.row;
    return encodeRowid(f);
}

bool parseRowid(const std::string& text, OCIRowidParts& out) {
    RowidFields f;
    if (!decodeRowid(text, f)) return false;
    if (f.object > 0xFFFFFFFFu || f.file > 0xFFFF || f.block > 0xFFFFFFFFu || f.row > 0xFFFF) return false;
    out.objnum = static_cast<ub4>(f.object);
    out.relfile = static_cast<ub2>(f.file);
    out.block = static_cast<ub4>(f.block);
    out.row = static_cast<ub2>(f.row);
    return true;
}

std::string valueText(const Value& v) {
    switch (v.kind) {
        case Value::Null: return "";
        case Value::Int: return std::to_string(v.i);
        case Value::Real: return numberToText(v.r);
        case Value::Text: return v.s;
        case Value::Raw: return hexText(v.s);
        case Value::Date: return formatDate(v.i, kDefaultDateFormat);
    }
    return "";
}

}  // namespace orvixdb::oci
