// Decimal view of NUMBER values and Oracle's default number <-> text conversion.
//
// Precision: integers are exact over the whole 64-bit range. Other values are
// held as doubles, and every conversion to text or decimal rounding goes
// through their first 15 significant digits, which a double always carries
// exactly. So 0.1 + 0.2 prints as .3, 1/3 as .333333333333333, and ROUND(2.675, 2)
// is 2.68 as in Oracle's decimal arithmetic. Digits past the 15th are not kept.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "internal.h"
#include "orvixdb/errors.h"
#include "orvixdb/functions.h"

namespace orvixdb::fn {

// Restores the invariant of no leading or trailing zero digits. Each leading zero dropped lowers
// exp by one, so the value is unchanged: digits "0012" with exp 4 becomes "12" with exp 2, still
// 12. Trailing zeros carry no value because exp alone places the point. An empty result is zero,
// so neg and exp are reset and every zero has the same fields.
void Decimal::normalize() {
    size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0') ++lead;
    if (lead) {
        digits.erase(0, lead);
        exp -= int(lead);
    }
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (digits.empty()) {
        neg = false;
        exp = 0;
    }
}

Decimal Decimal::fromDouble(double v) {
    Decimal d;
    if (v == 0 || !std::isfinite(v)) return d;
    char buf[40];
    // %.14e prints one digit before the point and 14 after, 15 significant digits rounded by the C
    // library. So 0.1 + 0.2 prints as 3.00000000000000e-01 and the noise past the 15th digit is
    // gone.
    std::snprintf(buf, sizeof buf, "%.14e", v);  // d.dddddddddddddde+XX: 15 digits
    const char* p = buf;
    if (*p == '-') {
        d.neg = true;
        ++p;
    }
    // Collects the mantissa digits and skips the point: 1.25 yields "125000000000000", and
    // normalize trims that to "125".
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.digits += *p;
    int e = 0;
    if (*p == 'e') e = std::atoi(p + 1);
    // The text is d.ddd times 10^e, but the struct stores 0.ddd times 10^exp, hence e + 1. For
    // 1.25e+00, exp is 1.
    d.exp = e + 1;
    d.normalize();
    return d;
}

Decimal Decimal::fromInt(int64_t v) {
    Decimal d;
    uint64_t u;
    if (v < 0) {
        d.neg = true;
        // Negates in unsigned arithmetic, so INT64_MIN becomes 9223372036854775808 without signed
        // overflow.
        u = uint64_t(0) - uint64_t(v);
    } else {
        u = uint64_t(v);
    }
    d.digits = std::to_string(u);
    // Every digit is an integer digit: 120 gives "120" with exp 3, and normalize strips it to "12"
    // with exp 3.
    d.exp = int(d.digits.size());
    d.normalize();
    return d;
}

Decimal Decimal::truncated(int scale) const {
    Decimal r = *this;
    // For 123.456 (digits "123456", exp 3) at scale 1, keep is 4 and the result is "1234", which
    // is 123.4. At scale -3, keep is 0 and the result is zero.
    long keep = long(exp) + scale;  // digits that stay
    if (keep >= long(r.digits.size())) return r;
    if (keep <= 0) return Decimal{};
    r.digits.resize(size_t(keep));
    r.normalize();
    return r;
}

Decimal Decimal::rounded(int scale) const {
    long keep = long(exp) + scale;
    // keep == 0 is allowed here, unlike in truncated. For 0.6 (digits "6", exp 0) at scale 0,
    // digits[0] decides, the empty kept string carries to "1" with exp 1, and the result is 1.
    if (keep >= long(digits.size())) return *this;
    if (keep < 0) return Decimal{};
    // Only the first dropped digit decides. 2.675 from a double is "2675" with exp 1, so at scale
    // 2 the '5' rounds it up to 2.68.
    bool up = digits[size_t(keep)] >= '5';
    Decimal r = *this;
    r.digits.resize(size_t(keep));
    if (up) {
        long i = keep - 1;
        // A carry runs left through the 9s: "1995" kept to 3 digits becomes "200", with exp
        // unchanged.
        while (i >= 0 && r.digits[size_t(i)] == '9') {
            r.digits[size_t(i)] = '0';
            --i;
        }
        // Every kept digit was 9, or none was kept. For 9.99 at scale 1 the kept "99" becomes
        // "00", and the new leading 1 gives "100" with exp 2, which is 10.
        if (i < 0) {
            r.digits.insert(r.digits.begin(), '1');
            r.exp += 1;
        } else {
            r.digits[size_t(i)] += 1;
        }
    }
    r.normalize();
    if (r.digits.empty()) r.neg = false;
    return r;
}

std::string Decimal::intPart() const {
    // The integer part has exp digits, and places past the stored digits are zeros: 120000 ("12",
    // exp 6) gives "120000".
    if (isZero() || exp <= 0) return "";
    std::string s = digits.substr(0, std::min<size_t>(digits.size(), size_t(exp)));
    if (int(s.size()) < exp) s.append(size_t(exp) - s.size(), '0');
    return s;
}

std::string Decimal::fracPart(int places) const {
    std::string s;
    for (int i = 0; i < places; ++i) {
        // A negative idx is a zero between the point and the first digit: 0.05 ("5", exp -1) gives
        // fracPart(2) = "05".
        long idx = long(exp) + i;  // index into digits of the (i+1)th fraction digit
        s += (idx >= 0 && idx < long(digits.size())) ? digits[size_t(idx)] : '0';
    }
    return s;
}

std::string Decimal::plain() const {
    if (isZero()) return "0";
    std::string s = neg ? "-" : "";
    // Values below 1 print with no leading 0 and with -exp zeros after the point: ("5", exp -1)
    // prints as ".05".
    if (exp <= 0) {
        s += '.';
        s.append(size_t(-exp), '0');
        s += digits;
    } else if (exp >= int(digits.size())) {
        s += digits;
        s.append(size_t(exp) - digits.size(), '0');
    } else {
        s += digits.substr(0, size_t(exp));
        s += '.';
        s += digits.substr(size_t(exp));
    }
    return s;
}

double Decimal::toDouble() const {
    if (isZero()) return 0;
    // Rebuilds the 0.ddd e exp form as text so that strtod does a single conversion.
    std::string s = (neg ? "-0." : "0.") + digits + "e" + std::to_string(exp);
    return std::strtod(s.c_str(), nullptr);
}

bool Decimal::toInt64(int64_t& out) const {
    if (isZero()) {
        out = 0;
        return true;
    }
    // More than 19 integer digits cannot fit in 64 bits. Nineteen digits can still pass INT64_MAX,
    // so the checks below decide.
    if (!isInteger() || exp > 19) return false;
    std::string s = intPart();
    errno = 0;
    char* end = nullptr;
    unsigned long long u = std::strtoull(s.c_str(), &end, 10);
    if (errno == ERANGE) return false;
    if (neg) {
        // The negative side takes one more value, INT64_MAX + 1, which 0 - u turns into INT64_MIN.
        if (u > uint64_t(INT64_MAX) + 1) return false;
        out = int64_t(0 - u);
    } else {
        if (u > uint64_t(INT64_MAX)) return false;
        out = int64_t(u);
    }
    return true;
}

OraError argumentOutOfRange(double v) { return oraError(1428, numberToText(v)); }

}  // namespace orvixdb::fn

namespace orvixdb {

// TO_CHAR(n) without a format: the shortest positional text, up to 40
// characters; longer values switch to scientific notation with a five-digit
// mantissa (1.0000E+50), as Oracle's default conversion does.
std::string numberToText(double value) {
    // NaN and infinities print as tildes, and negative infinity keeps its sign.
    if (std::isnan(value)) return "~";
    if (std::isinf(value)) return value > 0 ? "~" : "-~";
    fn::Decimal d = fn::Decimal::fromDouble(value);
    std::string s = d.plain();
    // 1e50 prints plainly as 51 characters, so it goes on to scientific form.
    if (s.size() <= 40) return s;
    // Scientific: one integer digit, four decimals, E+nn.
    fn::Decimal m = d;
    // Puts the point after the first digit: 1e50 has exp 51, which gives e = 50 and mantissa 1.
    int e = m.exp - 1;
    m.exp = 1;
    m = m.rounded(4);
    if (m.exp > 1) {  // 9.99995 rounded up to 10.0000
        m.exp = 1;
        e += 1;
    }
    std::string out = m.neg ? "-" : "";
    out += m.intPart();
    out += '.';
    out += m.fracPart(4);
    char ebuf[16];
    // %02d pads the exponent: 1e50 gives "1.0000E+50" and 1e-45 gives "1.0000E-45".
    std::snprintf(ebuf, sizeof ebuf, "E%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
    return out + ebuf;
}

// Checks the whole shape first: an optional sign, digits, an optional point with fraction, and an
// optional exponent, with blanks around them. strtoll and strtod then only see text they read to
// the end.
bool textToNumber(const std::string& text, double& out, bool& isInteger, int64_t& asInteger) {
    size_t b = 0, e = text.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    // Empty or all-blank text is not a number.
    if (b == e) return false;
    size_t i = b;
    if (text[i] == '+' || text[i] == '-') ++i;
    size_t intStart = i;
    while (i < e && text[i] >= '0' && text[i] <= '9') ++i;
    size_t intDigits = i - intStart;
    size_t fracDigits = 0;
    bool hasPoint = false;
    if (i < e && text[i] == '.') {
        hasPoint = true;
        ++i;
        size_t f = i;
        while (i < e && text[i] >= '0' && text[i] <= '9') ++i;
        fracDigits = i - f;
    }
    // A digit is needed on one side of the point: "." and "-" fail, while ".5" and "5." pass.
    if (intDigits + fracDigits == 0) return false;
    bool hasExp = false;
    if (i < e && (text[i] == 'e' || text[i] == 'E')) {
        hasExp = true;
        ++i;
        if (i < e && (text[i] == '+' || text[i] == '-')) ++i;
        size_t f = i;
        while (i < e && text[i] >= '0' && text[i] <= '9') ++i;
        // An exponent needs digits, so "1e" and "1e+" fail.
        if (i == f) return false;
    }
    if (i != e) return false;
    std::string body = text.substr(b, e - b);
    // Plain integer text is read exactly as int64. On ERANGE it falls to the double path below and
    // comes back as a non-integer.
    if (!hasPoint && !hasExp) {
        errno = 0;
        char* end = nullptr;
        long long v = std::strtoll(body.c_str(), &end, 10);
        if (errno != ERANGE) {
            isInteger = true;
            asInteger = v;
            out = double(v);
            return true;
        }
    }
    double v = std::strtod(body.c_str(), nullptr);
    if (!std::isfinite(v)) return false;
    if (v == 0) v = 0;  // no negative zero
    out = v;
    isInteger = false;
    // A whole double within int64 also counts as an integer: "1.5e3" gives asInteger 1500. The
    // 9.2e18 bound stays below INT64_MAX, so the cast fits.
    if (std::fabs(v) < 9.2e18 && v == std::trunc(v)) {
        isInteger = true;
        asInteger = int64_t(v);
    }
    return true;
}

}  // namespace orvixdb
