/*
 * Converts between engine Values and the byte layouts that OCI clients use. encodeNumber and
 * decodeNumber map decimal text to and from the base-100 NUMBER format, encodeDate and decodeDate
 * handle the seven-byte DATE format, and the rowid helpers pass parts through RowidFields.
 * readBind turns one element of a client bind array into a Value. storeSlot writes a Value into a
 * define buffer through convertOut and reports its indicator, length and return code.
 * deliverPieces hands a LONG or LONG RAW value out in pieces through the client's callback.
 */
#include "convert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "handles.h"
#include "orvixdb/calendar.h"
#include "orvixdb/errors.h"
#include "orvixdb/functions.h"
#include "orvixdb/rowid.h"
#include "orvixdb/text.h"

namespace orvixdb::oci {
namespace {

// value = 0.digits x 10^point, digits without leading or trailing zeros.
std::string plainDecimal(bool negative, const std::string& digits, int point) {
    // An empty digit string means zero, whatever the sign and point.
    if (digits.empty()) return "0";
    std::string out = negative ? "-" : "";
    // With point at or below zero, the digits start after -point zeros: digits "5" with point -1
    // gives 0.05.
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

// Writes text as a NUMBER: one exponent byte, then up to 20 base-100 digit bytes, plus a 102
// terminator for negatives shorter than 20. Returns the byte count, at most 21. Parsing stops
// quietly at the first character that fits no number, so no input is rejected.
int encodeNumber(const std::string& text, ub1 out[21]) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::string digits;
    // point counts the digits before the decimal point and stays -1 until a point is seen.
    int point = -1;
    long exp10 = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            digits += c;
        } else if (c == '.' && point < 0) {
            point = static_cast<int>(digits.size());
        } else if (c == 'e' || c == 'E') {
            // strtol reads the exponent with its sign, and the scan ends here, so anything after
            // the exponent is ignored.
            exp10 = std::strtol(text.c_str() + i + 1, nullptr, 10);
            break;
        } else {
            break;
        }
    }
    // With no point seen, every digit is integral.
    if (point < 0) point = static_cast<int>(digits.size());
    // Dropping leading zeros moves the point left by the same count, which keeps value = 0.digits
    // x 10^point.
    size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0') ++lead;
    digits.erase(0, lead);
    point -= static_cast<int>(lead);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    // All digits were zero. 0x80 alone encodes zero, and decodeNumber reads it back as "0".
    if (digits.empty()) {
        out[0] = 0x80;
        return 1;
    }
    // p is the decimal exponent once the E part is applied. An odd p gets a leading 0 so the
    // digits group into base-100 pairs from the point: 123.45 has digits 12345 and p 3, which
    // becomes 012345 with p 4 and the pairs 01 23 45.
    long p = point + exp10;
    if (p % 2 != 0) {
        digits.insert(digits.begin(), '0');
        ++p;
    }
    // Past 40 digits (20 pairs), the value rounds half up on the 41st digit. A carry through all
    // nines yields 01 and raises p by 2, so 0.999... becomes 1.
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
    // An odd count gets a zero to finish the last pair, and zero pairs at the end are dropped
    // because they add nothing.
    if (digits.size() % 2) digits += '0';
    while (digits.size() >= 2 && digits.compare(digits.size() - 2, 2, "00") == 0) digits.resize(digits.size() - 2);
    // e is the base-100 exponent of the first pair: for 123.45, p 4 gives e 1.
    long e = p / 2 - 1;
    if (e > 62) {  // beyond NUMBER's range: the largest magnitude
        e = 62;
        digits.assign(40, '9');
    }
    // Values too small for the exponent byte become zero.
    if (e < -65) {
        out[0] = 0x80;
        return 1;
    }
    int pairs = static_cast<int>(digits.size() / 2);
    // A positive value gets exponent byte 193 + e, and each pair is stored plus one, so 123.45
    // encodes as 194, 2, 24, 46.
    if (!negative) {
        out[0] = static_cast<ub1>(193 + e);
        for (int k = 0; k < pairs; ++k) out[k + 1] = static_cast<ub1>((digits[2 * k] - '0') * 10 + (digits[2 * k + 1] - '0') + 1);
        return pairs + 1;
    }
    // A negative value gets exponent byte 62 - e, and each pair m is stored as 101 - m, so -123.45
    // gives 61, 100, 78, 56 and then 102.
    out[0] = static_cast<ub1>(62 - e);
    for (int k = 0; k < pairs; ++k) out[k + 1] = static_cast<ub1>(101 - ((digits[2 * k] - '0') * 10 + (digits[2 * k + 1] - '0')));
    // A full 20-pair mantissa already fills all 21 bytes, so only shorter negatives get the 102
    // terminator.
    if (pairs < 20) {
        out[pairs + 1] = 102;
        return pairs + 2;
    }
    return pairs + 1;
}

// Reverses encodeNumber and returns plain decimal text with no exponent. A non-positive length
// gives "" and the zero byte gives "0".
std::string decodeNumber(const ub1* b, int length) {
    if (length <= 0) return "";
    if (b[0] == 0x80) return "0";
    // An exponent byte below 0x80 marks a negative number, whose mantissa bytes are undone as 101
    // - b.
    bool negative = b[0] < 0x80;
    int e = negative ? 62 - b[0] : b[0] - 193;
    std::string digits;
    // At most 20 mantissa bytes are read. The 102 terminator, or any byte that falls outside 0..99
    // once undone, ends the digits early.
    for (int k = 1; k < length && k <= 20; ++k) {
        int m = negative ? (b[k] == 102 ? -1 : 101 - b[k]) : b[k] - 1;
        if (m < 0 || m > 99) break;
        digits += static_cast<char>('0' + m / 10);
        digits += static_cast<char>('0' + m % 10);
    }
    // Each pair before the point counts two digits. e 1 puts the point after four digits, so
    // 012345 becomes 0123.45, and then 123.45 once the leading zero is removed.
    int point = 2 * (e + 1);
    size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0') ++lead;
    digits.erase(0, lead);
    point -= static_cast<int>(lead);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    return plainDecimal(negative, digits, point);
}

// Gives the text that encodeNumber receives: integers exactly, reals to 15 significant digits, and
// any other kind as its string field unchanged.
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

// Checks text as a number (optional sign, digits, one point, an optional exponent that follows a
// digit and has digits after it, spaces around) and picks the narrowest Value that holds it.
// Returns false only for bad syntax. Any valid text yields an integer, a real, or the trimmed text
// itself when neither is exact enough.
bool parseNumberValue(const std::string& text, Value& out) {
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    std::string t = text.substr(b, e - b);
    if (t.empty()) return false;
    size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
    bool sawDigit = false, sawPoint = false, sawExp = false;
    // significant counts mantissa digits from the first nonzero one on, so 0.0050 counts 2.
    // Exponent digits never count.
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
    // Up to 18 significant digits always fit in int64, so plain integers parse exactly with
    // strtoll.
    if (!sawPoint && !sawExp && significant <= 18) {
        out = Value::integer(std::strtoll(t.c_str(), nullptr, 10));
        return true;
    }
    // Text with a point or exponent goes through strtod. An integral result below 9e15 in
    // magnitude becomes an integer, so 1.0 and 2e3 give 1 and 2000.
    double d = std::strtod(t.c_str(), nullptr);
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15) {
        out = Value::integer(static_cast<int64_t>(d));
        return true;
    }
    // Otherwise the result is a real only with 15 significant digits or fewer. Longer or
    // overflowing numbers stay text, so none of their digits are lost.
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

// Reverses the century and year bytes: 53, 88 gives (53-100)*100 + (88-100) = -4712.
int dateYear(const ub1 in[7]) { return (in[0] - 100) * 100 + (in[1] - 100); }

// Returns false and leaves secs alone for year 0, a year outside -4712..9999, an out-of-range
// month or time field, or a day past the month's end.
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

// Copies the four rowid parts into RowidFields and returns encodeRowid's text.
std::string rowidText(const OCIRowidParts& p) {
    RowidFields f;
    f.object = p.objnum;
    f.file = p.relfile;
    f.block = p.block;
    f.row = p.row;
    return encodeRowid(f);
}

// Decodes rowid text into parts. Fields wider than ub4 or ub2 fail, so the narrowing casts below
// never drop bits, and out changes only on success.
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

// Gives text for any Value kind: null is an empty string, reals go through numberToText, raw bytes
// become hex, and dates use the default date format.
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

// ---- Client buffers ---------------------------------------------------------

namespace {

// memcpy reads a T from a client buffer that may not be aligned.
template <class T>
T load(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A null destination is skipped, so the indicator, length and return-code pointers may each be
// absent.
template <class T>
void store(char* p, T v) {
    if (p) std::memcpy(p, &v, sizeof v);
}

// Error 932, naming the expected type and the supplied one.
OraError inconsistent(const char* expected, const char* got) { return oraError(932, expected, got); }

// Int, Real and Null all report as NUMBER.
const char* kindName(const Value& v) {
    switch (v.kind) {
        case Value::Date: return "DATE";
        case Value::Raw: return "BINARY";
        case Value::Text: return "CHAR";
        default: return "NUMBER";
    }
}

// Gives the integer for integer external types. Text goes through parseNumberValue first. A Real
// beyond about 9.2e18 in magnitude, or NaN, fails the comparison and raises 1455.
int64_t integerOf(const Value& v) {
    switch (v.kind) {
        case Value::Int: return v.i;
        case Value::Real:
            if (!(std::fabs(v.r) < 9.2e18)) throw oraError(1455);
            return static_cast<int64_t>(v.r);  // OCI drops the fraction
        case Value::Text: {
            Value n;
            if (!parseNumberValue(v.s, n)) throw oraError(1722);
            // Text that parseNumberValue keeps as text has too many digits or no finite value, so
            // it cannot become an int64.
            if (n.kind == Value::Text) throw oraError(1455);
            return integerOf(n);
        }
        default: throw inconsistent("NUMBER", kindName(v));
    }
}

// Gives the double for float external types. Text that stays text after parsing goes straight to
// strtod, which can return an infinity for huge values.
double doubleOf(const Value& v) {
    switch (v.kind) {
        case Value::Int: return static_cast<double>(v.i);
        case Value::Real: return v.r;
        case Value::Text: {
            Value n;
            if (!parseNumberValue(v.s, n)) throw oraError(1722);
            return n.kind == Value::Text ? std::strtod(n.s.c_str(), nullptr) : doubleOf(n);
        }
        default: throw inconsistent("NUMBER", kindName(v));
    }
}

// Holds what convertOut did; storeSlot turns it into the indicator, length and return code.
struct OutResult {
    ub4 length = 0;      // bytes stored
    size_t full = 0;     // length before truncation
    bool truncated = false;
};

// Converts one non-null value into a client buffer of the given external type.
OutResult convertOut(const Value& v, ub2 dty, char* buf, sb4 size) {
    OutResult r;
    // A negative size counts as no room.
    const size_t cap = size > 0 ? static_cast<size_t>(size) : 0;
    const bool binary = dty == SQLT_BIN || dty == SQLT_LBI || dty == SQLT_VBI || dty == SQLT_LVB;
    // Copies at most room bytes of s into buf and records the full size and whether the text was
    // cut. Returns the bytes copied, which callers store as the length.
    auto copyText = [&](const std::string& s, size_t room) {
        // n is the cut position. For text, s[n] is the first byte left out; while it is a
        // continuation byte, the cut moves back, so a character cut after its first byte is
        // dropped whole.
        size_t n = std::min(s.size(), room);
        // Text is UTF-8: a cut never splits a character.
        if (!binary && n < s.size())
            while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
        if (n) std::memcpy(buf, s.data(), n);
        r.full = s.size();
        r.truncated = s.size() > room;
        return n;
    };
    std::string scratch;
    // Gives the text form of v: text values by reference, raw as hex, and other kinds through
    // valueText into scratch, which lives until convertOut returns.
    auto textOf = [&]() -> const std::string& {
        if (v.kind == Value::Text) return v.s;
        scratch = v.kind == Value::Raw ? hexText(v.s) : valueText(v);
        return scratch;
    };
    switch (dty) {
        // Null-terminated text keeps one byte for the terminator, and the length leaves it out.
        // With no room, nothing is written and the full text size is reported.
        case SQLT_STR: {
            if (cap == 0) {
                r.truncated = true;
                r.full = textOf().size();
                return r;
            }
            size_t n = copyText(textOf(), cap - 1);
            buf[n] = 0;
            r.length = static_cast<ub4>(n);
            return r;
        }
        case SQLT_CHR:
        case SQLT_LNG:
        // Plain text with no padding or terminator; the length is the number of bytes copied.
        case SQLT_RID: r.length = static_cast<ub4>(copyText(textOf(), cap)); return r;
        // Fixed width: short text is blank-padded to fill the buffer, and the buffer size is the
        // length.
        case SQLT_AFC: {
            size_t n = copyText(textOf(), cap);
            if (n < cap) std::memset(buf + n, ' ', cap - n);
            r.length = static_cast<ub4>(cap);
            return r;
        }
        // Text is blank-padded to size - 1, with a terminator in the last byte.
        case SQLT_AVC: {
            if (cap == 0) {
                r.truncated = true;
                return r;
            }
            size_t n = copyText(textOf(), cap - 1);
            if (n < cap - 1) std::memset(buf + n, ' ', cap - 1 - n);
            buf[cap - 1] = 0;
            r.length = static_cast<ub4>(cap - 1);
            return r;
        }
        case SQLT_VCS: {
            // Two-byte length prefix. Text is copied to the front, at most 65535 bytes so the
            // count fits, and then memmove, which handles the overlap, shifts it past the prefix.
            size_t n = cap >= 2 ? copyText(textOf(), std::min<size_t>(cap - 2, 65535)) : 0;
            std::memmove(buf + 2, buf, n);
            store<ub2>(buf, static_cast<ub2>(n));
            r.length = static_cast<ub4>(n + 2);
            return r;
        }
        case SQLT_LVC:
        case SQLT_LVB: {
            // Four-byte signed length prefix. LVB takes raw bytes as they are and other kinds as
            // text, while LVC takes raw values as hex. This cut ignores character boundaries.
            std::string s = dty == SQLT_LVB && v.kind == Value::Raw ? v.s : textOf();
            size_t n = cap >= 4 ? std::min(s.size(), cap - 4) : 0;
            if (n) std::memcpy(buf + 4, s.data(), n);
            store<sb4>(buf, static_cast<sb4>(n));
            r.full = s.size();
            r.truncated = n < s.size();
            r.length = static_cast<ub4>(n + 4);
            return r;
        }
        case SQLT_INT: {
            // The value is converted first, so conversion errors come before a bad buffer size.
            // Sizes other than 1, 2, 4 and 8 raise 3115, and values outside the signed range of
            // the size raise 1455.
            int64_t x = integerOf(v);
            bool fits = (cap == 1 && x >= INT8_MIN && x <= INT8_MAX) || (cap == 2 && x >= INT16_MIN && x <= INT16_MAX) ||
                        (cap == 4 && x >= INT32_MIN && x <= INT32_MAX) || cap == 8;
            if (cap != 1 && cap != 2 && cap != 4 && cap != 8)
                throw oraError(3115, std::string("integer of ") + std::to_string(cap) + " bytes");
            if (!fits) throw oraError(1455);
            if (cap == 1) store<int8_t>(buf, static_cast<int8_t>(x));
            if (cap == 2) store<int16_t>(buf, static_cast<int16_t>(x));
            if (cap == 4) store<int32_t>(buf, static_cast<int32_t>(x));
            if (cap == 8) store<int64_t>(buf, x);
            r.length = static_cast<ub4>(cap);
            return r;
        }
        case SQLT_UIN: {
            // Negative values, and values above the unsigned range of the size, raise 1455. An
            // 8-byte buffer takes any non-negative int64.
            int64_t x = integerOf(v);
            if (x < 0 || (cap == 1 && x > UINT8_MAX) || (cap == 2 && x > UINT16_MAX) || (cap == 4 && x > UINT32_MAX))
                throw oraError(1455);
            if (cap == 1) store<uint8_t>(buf, static_cast<uint8_t>(x));
            else if (cap == 2) store<uint16_t>(buf, static_cast<uint16_t>(x));
            else if (cap == 4) store<uint32_t>(buf, static_cast<uint32_t>(x));
            else if (cap == 8) store<uint64_t>(buf, static_cast<uint64_t>(x));
            else
                throw oraError(3115);
            r.length = static_cast<ub4>(cap);
            return r;
        }
        case SQLT_FLT: {
            // Only 4-byte float and 8-byte double buffers are accepted, and a float holds the
            // double rounded.
            double d = doubleOf(v);
            if (cap == 4) store<float>(buf, static_cast<float>(d));
            else if (cap == 8) store<double>(buf, d);
            else
                throw oraError(3115, std::string("float of ") + std::to_string(cap) + " bytes");
            r.length = static_cast<ub4>(cap);
            return r;
        }
        case SQLT_NUM:
        case SQLT_VNU: {
            // Text is checked with parseNumberValue, but its own digits are encoded, so it keeps
            // up to 40 digits where a Real gives only 15.
            if (v.kind == Value::Date || v.kind == Value::Raw) throw inconsistent("NUMBER", kindName(v));
            std::string t = numberText(v);
            if (v.kind == Value::Text) {
                Value n;
                if (!parseNumberValue(t, n)) throw oraError(1722);
            }
            ub1 bytes[21];
            int n = encodeNumber(t, bytes);
            // VNU adds a leading byte holding the NUMBER length. A buffer that is too small gets
            // nothing, and full reports the bytes needed.
            size_t need = static_cast<size_t>(n) + (dty == SQLT_VNU ? 1 : 0);
            if (need > cap) {
                r.truncated = true;
                r.full = need;
                return r;
            }
            if (dty == SQLT_VNU) {
                buf[0] = static_cast<char>(n);
                std::memcpy(buf + 1, bytes, static_cast<size_t>(n));
            } else {
                std::memcpy(buf, bytes, static_cast<size_t>(n));
            }
            r.length = static_cast<ub4>(need);
            return r;
        }
        case SQLT_DAT: {
            int64_t secs;
            // Text is parsed with the default date format, and numbers and raw values raise 932.
            if (v.kind == Value::Date) secs = v.i;
            else if (v.kind == Value::Text) secs = parseDate(v.s, kDefaultDateFormat);
            else throw inconsistent("DATE", kindName(v));
            // Fewer than seven bytes counts as truncation, and nothing is written.
            if (cap < 7) {
                r.truncated = true;
                r.full = 7;
                return r;
            }
            ub1 d[7];
            encodeDate(secs, d);
            std::memcpy(buf, d, 7);
            r.length = 7;
            return r;
        }
        case SQLT_BIN:
        case SQLT_LBI:
        case SQLT_VBI: {
            std::string bytes;
            // Text is read as hex and raises 1465 when hexBytes rejects it. Dates and numbers
            // raise 932.
            if (v.kind == Value::Raw) bytes = v.s;
            else if (v.kind == Value::Text) {
                if (!hexBytes(v.s, bytes)) throw oraError(1465);
            } else {
                throw inconsistent("BINARY", kindName(v));
            }
            // VBI uses a two-byte length prefix. BIN and LBI copy the bytes with no prefix, and
            // copyText's binary mode cuts without regard to UTF-8.
            if (dty == SQLT_VBI) {
                size_t n = cap >= 2 ? std::min(bytes.size(), cap - 2) : 0;
                if (n) std::memcpy(buf + 2, bytes.data(), n);
                store<ub2>(buf, static_cast<ub2>(n));
                r.full = bytes.size();
                r.truncated = n < bytes.size();
                r.length = static_cast<ub4>(n + 2);
                return r;
            }
            r.length = static_cast<ub4>(copyText(bytes, cap));
            return r;
        }
        case SQLT_RDD: {
            // For rowid descriptors the buffer holds a descriptor pointer, not data. The text is
            // parsed into the descriptor, and its valid flag records the outcome before 1410 is
            // raised on failure.
            auto* desc = load<RowidDesc*>(buf);
            if (!desc || liveType(desc) != OCI_DTYPE_ROWID) throw oraError(1410);
            desc->valid = parseRowid(v.s, desc->parts);
            if (!desc->valid) throw oraError(1410);
            r.length = sizeof(void*);
            return r;
        }
        default: throw oraError(3115, std::string("external type ") + std::to_string(dty));
    }
}

}  // namespace

// Reads element i of a bound array as a Value, finding the indicator, value and actual length each
// by its own skip. A negative indicator or a missing value pointer gives null, and empty text or
// raw values also read as null.
Value readBind(const Bind& b, ub4 i) {
    if (b.indp && load<sb2>(b.indp + static_cast<size_t>(i) * b.indSkip) < 0) return Value::null();
    if (!b.valuep) return Value::null();
    const char* p = b.valuep + static_cast<size_t>(i) * b.valueSkip;
    // When an actual length entry is given, it replaces the declared value size.
    size_t len = b.valueSize > 0 ? static_cast<size_t>(b.valueSize) : 0;
    if (b.alenp) len = load<ub2>(b.alenp + static_cast<size_t>(i) * b.alenSkip);
    auto textValue = [](std::string s) { return s.empty() ? Value::null() : Value::text(std::move(s)); };
    auto rawValue = [](std::string s) { return s.empty() ? Value::null() : Value::raw(std::move(s)); };
    switch (b.dty) {
        case SQLT_STR:
        case SQLT_AVC: {
            // Reads up to the first NUL within the smaller of the buffer size and the actual
            // length, or up to that limit when there is no NUL.
            size_t cap = b.valueSize > 0 ? static_cast<size_t>(b.valueSize) : len;
            if (b.alenp) cap = std::min(cap, len);
            return textValue(std::string(p, strnlen(p, cap)));
        }
        case SQLT_CHR:
        case SQLT_LNG:
        case SQLT_AFC:
        case SQLT_RID: return textValue(std::string(p, len));
        // Length-prefixed forms take their length from the buffer: two unsigned bytes for VCS and
        // VBI, and four signed bytes for LVC and LVB, where a negative count reads as zero.
        case SQLT_VCS: return textValue(std::string(p + 2, load<ub2>(p)));
        case SQLT_LVC: return textValue(std::string(p + 4, static_cast<size_t>(std::max(0, load<sb4>(p)))));
        case SQLT_INT:
            switch (b.valueSize) {
                case 1: return Value::integer(load<int8_t>(p));
                case 2: return Value::integer(load<int16_t>(p));
                case 4: return Value::integer(load<int32_t>(p));
                case 8: return Value::integer(load<int64_t>(p));
            }
            throw oraError(3115, std::string("integer of ") + std::to_string(b.valueSize) + " bytes");
        case SQLT_UIN:
            switch (b.valueSize) {
                case 1: return Value::integer(load<uint8_t>(p));
                case 2: return Value::integer(load<uint16_t>(p));
                case 4: return Value::integer(load<uint32_t>(p));
                case 8: {
                    uint64_t u = load<uint64_t>(p);
                    // Unsigned 64-bit values above the int64 maximum are kept exactly as decimal
                    // text.
                    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                        return Value::text(std::to_string(u));
                    return Value::integer(static_cast<int64_t>(u));
                }
            }
            throw oraError(3115, std::string("unsigned of ") + std::to_string(b.valueSize) + " bytes");
        case SQLT_FLT: {
            // Any size but 4 reads a double, and infinities and NaN raise 1426.
            double d = b.valueSize == 4 ? load<float>(p) : load<double>(p);
            if (!std::isfinite(d)) throw oraError(1426);
            return Value::real(d);
        }
        case SQLT_NUM:
        case SQLT_VNU: {
            const ub1* u = reinterpret_cast<const ub1*>(p);
            // NUM takes its byte count from the actual length and VNU from its first byte. Zero
            // bytes mean null, and bytes past 21 are ignored.
            int n = static_cast<int>(len);
            if (b.dty == SQLT_VNU) {
                n = u[0];
                ++u;
            }
            if (n <= 0) return Value::null();
            Value v;
            // The decoded text is parsed again, so the result is an integer, real or text exactly
            // as parseNumberValue chooses.
            if (!parseNumberValue(decodeNumber(u, std::min(n, 21)), v)) throw oraError(1722);
            return v;
        }
        case SQLT_DAT: {
            int64_t secs;
            const ub1* u = reinterpret_cast<const ub1*>(p);
            if (!decodeDate(u, secs)) {
                // On failure the raw bytes pick the error, checking the year, month, hour, minute
                // and second in turn. 1847 covers what is left, which can only be a bad day.
                int year = dateYear(u);
                if (year == 0 || year < -4712 || year > 9999) throw oraError(1841);
                if (u[2] < 1 || u[2] > 12) throw oraError(1843);
                if (u[4] < 1 || u[4] > 24) throw oraError(1850);
                if (u[5] < 1 || u[5] > 60) throw oraError(1851);
                if (u[6] < 1 || u[6] > 60) throw oraError(1852);
                throw oraError(1847);
            }
            return Value::date(secs);
        }
        case SQLT_BIN:
        case SQLT_LBI: return rawValue(std::string(p, len));
        case SQLT_VBI: return rawValue(std::string(p + 2, load<ub2>(p)));
        case SQLT_LVB: return rawValue(std::string(p + 4, static_cast<size_t>(std::max(0, load<sb4>(p)))));
        case SQLT_RDD: {
            // The buffer holds a rowid descriptor pointer, and a descriptor not marked valid reads
            // as null.
            auto* r = load<RowidDesc*>(p);
            if (!r || liveType(r) != OCI_DTYPE_ROWID) throw oraError(1410);
            if (!r->valid) return Value::null();
            return Value::text(rowidText(r->parts));
        }
        default: throw oraError(3115, std::string("external type ") + std::to_string(b.dty));
    }
}

// Stores a value with its indicator, length and column return code. Returns
// 0, 1405 (null without an indicator) or 1406 (truncated).
int storeSlot(const Value& v, ub2 dty, char* buf, sb4 size, char* ind, char* len, char* rcode) {
    // A null writes indicator -1, length 0 and return code 1405 to whichever pointers are present.
    // The error is returned only when there is no indicator to carry the null.
    if (v.isNull()) {
        store<sb2>(ind, -1);
        store<ub2>(len, 0);
        store<ub2>(rcode, 1405);
        return ind ? 0 : 1405;
    }
    OutResult r = convertOut(v, dty, buf, size);
    // A truncated value's indicator carries its full length, or -2 when that exceeds 32767, and is
    // 0 otherwise. Lengths above 65535 are clamped to fit the two-byte length.
    store<sb2>(ind, r.truncated ? static_cast<sb2>(r.full > 32767 ? -2 : static_cast<sb2>(r.full)) : 0);
    store<ub2>(len, static_cast<ub2>(std::min<ub4>(r.length, 65535)));
    store<ub2>(rcode, r.truncated ? 1406 : 0);
    return r.truncated ? 1406 : 0;
}

// LONG and LONG RAW values through a dynamic define: the client's callback
// hands out one buffer per piece until the value is delivered.
void deliverPieces(Define& d, ub4 iter, const Value& v) {
    // LONG RAW targets take raw bytes, or hex-decoded text, falling back to the text's own bytes
    // when it is not hex. Other targets take text, with raw values as hex.
    std::string data;
    bool isNull = v.isNull();
    if (!isNull) {
        if (d.dty == SQLT_LBI || d.dty == SQLT_BIN) {
            if (v.kind == Value::Raw) data = v.s;
            else if (!hexBytes(v.s, data)) data = v.s;
        } else {
            data = v.kind == Value::Raw ? hexText(v.s) : valueText(v);
        }
    }
    // Each pass asks the callback for a buffer and reads its capacity from *alenp. The first pass
    // is marked as the first piece and later passes as the next piece.
    size_t offset = 0;
    ub1 piece = OCI_FIRST_PIECE;
    for (;;) {
        dvoid* bufp = nullptr;
        ub4* alenp = nullptr;
        dvoid* indp = nullptr;
        ub2* rcodep = nullptr;
        ub1 pc = piece;
        sb4 rc = d.callback(d.callbackContext, reinterpret_cast<OCIDefine*>(&d), iter, &bufp, &alenp, &pc, &indp,
                            &rcodep);
        // Any callback result other than OCI_CONTINUE stops delivery with 24343.
        if (rc != OCI_CONTINUE) throw oraError(24343);
        // A null value is finished on the first callback, with indicator -1 and return code 1405.
        if (isNull) {
            if (indp) store<sb2>(static_cast<char*>(indp), -1);
            if (alenp) *alenp = 0;
            if (rcodep) *rcodep = 1405;
            return;
        }
        // The bytes written replace the capacity in *alenp, and an empty value finishes after one
        // zero-length piece.
        ub4 room = alenp ? *alenp : 0;
        size_t n = std::min<size_t>(room, data.size() - offset);
        if (n && bufp) std::memcpy(bufp, data.data() + offset, n);
        offset += n;
        if (alenp) *alenp = static_cast<ub4>(n);
        if (indp) store<sb2>(static_cast<char*>(indp), 0);
        if (rcodep) *rcodep = 0;
        if (offset >= data.size()) return;
        // A pass that copied nothing while data remains would loop forever, so it raises 24343.
        if (n == 0 || !bufp) throw oraError(24343, "no buffer for the next piece");
        piece = OCI_NEXT_PIECE;
    }
}

}  // namespace orvixdb::oci
