// Number format models: TO_CHAR(number, fmt) and TO_NUMBER(text, fmt).
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "internal.h"
#include "number_format.h"
#include "orvixdb/errors.h"
#include "orvixdb/functions.h"

namespace orvixdb::fn {
namespace {

// Errors in a model raise 1481. Text that does not fit its model raises 1722.
OraError badModel() { return oraError(1481); }
OraError invalidNumber() { return oraError(1722); }

// Parsed form of a number format model. parseModel fills it left to right, and both
// formatNumberDecimal and numberTextForModel read it. It holds counts of integer, fraction and V
// digits, the positions of zero elements and group separators, and where the sign and currency go.
struct NumModel {
    enum Sign { Default, SLead, STrail, MI, PR };
    Sign sign = Default;
    bool fm = false, blank = false, dollar = false, sci = false;
    bool hex = false, hexLower = false, hexZero = false;
    int hexDigits = 0;
    bool roman = false, romanLower = false;
    bool tm = false, tmSci = false;
    std::string currLead, currTrail;
    // firstZero is the integer position of the first '0' element, and every position from there
    // right shows a zero. -1 means there is none.
    int intDigits = 0, firstZero = -1;
    bool hasPoint = false;
    // lastFracZero is the index of the last '0' in the fraction. FM trims trailing zeros only past
    // it.
    int fracDigits = 0, lastFracZero = -1;
    bool inV = false;
    int vDigits = 0;
    std::vector<std::pair<int, char>> groups;  // (integer positions before it, ',' or 'G')
    char pointChar = '.';                       // '.' or 'D'
    bool anyDigit = false;
    bool ended = false;  // MI/PR/trailing S seen: nothing may follow

    // Output length without FM: one column per digit, group and point, plus the sign columns (two
    // for PR's brackets), $, currency text, and 4 for E+nn. For 9,990.99 that is 4 + 1 + 3 + 1 =
    // 9.
    int width() const {
        int w = intDigits + int(groups.size()) + (hasPoint ? 1 + fracDigits : 0);
        if (sign == Default) w += 1;
        if (sign == SLead || sign == STrail || sign == MI) w += 1;
        if (sign == PR) w += 2;
        if (dollar) w += 1;
        w += int(currLead.size() + currTrail.size());
        if (sci) w += 4;
        return w;
    }
};

NumModel parseModel(const std::string& model, const NumberNls& nls) {
    NumModel m;
    size_t i = 0;
    // up gives NUL past the end, so starts can compare a prefix near the end of the model without
    // reading beyond it.
    auto up = [&](size_t k) { return k < model.size() ? char(std::toupper((unsigned char)model[k])) : '\0'; };
    auto starts = [&](const char* s) {
        for (size_t k = 0; s[k]; ++k)
            if (up(i + k) != s[k]) return false;
        return true;
    };
    if (model.empty()) throw badModel();
    while (i < model.size()) {
        char c = up(i);
        // After MI, PR, a trailing S or trailing currency, only FM may follow.
        if (m.ended && !(starts("FM"))) throw badModel();
        // Roman and TM models take no other element but FM.
        if (m.roman || m.tm) {
            if (starts("FM")) { m.fm = true; i += 2; continue; }
            throw badModel();
        }
        if (starts("FM")) { m.fm = true; i += 2; continue; }
        // The longer TM forms are tried first, so TME is not read as TM followed by E.
        if (starts("TME")) { m.tm = m.tmSci = true; i += 3; continue; }
        if (starts("TM9")) { m.tm = true; i += 3; continue; }
        if (starts("TM")) { m.tm = true; i += 2; continue; }
        if (starts("RN")) {
            if (m.anyDigit) throw badModel();
            m.roman = true;
            // The case of the first letter alone picks lowercase numerals.
            m.romanLower = model[i] == 'r';
            i += 2;
            continue;
        }
        if (starts("EEEE")) {
            // EEEE must come after at least one digit and may appear only once.
            if (!m.anyDigit || m.sci) throw badModel();
            m.sci = true;
            i += 4;
            continue;
        }
        if (starts("MI")) {
            if (m.sign != NumModel::Default) throw badModel();
            m.sign = NumModel::MI;
            m.ended = true;
            i += 2;
            continue;
        }
        if (starts("PR")) {
            if (m.sign != NumModel::Default) throw badModel();
            m.sign = NumModel::PR;
            m.ended = true;
            i += 2;
            continue;
        }
        switch (c) {
        case 'B': m.blank = true; break;
        case 'S':
            if (m.sign != NumModel::Default) throw badModel();
            // S before any digit is a leading sign. After digits it is a trailing sign and ends
            // the model.
            if (m.anyDigit) {
                m.sign = NumModel::STrail;
                m.ended = true;
            } else {
                m.sign = NumModel::SLead;
            }
            break;
        case '$':
            if (m.dollar) throw badModel();
            m.dollar = true;
            break;
        case 'L': case 'C': case 'U': {
            // A symbol after the digits is trailing and ends the model. Before them, only one
            // leading symbol is allowed.
            std::string sym(1, c);  // resolved against the NLS settings when formatting
            if (m.anyDigit) {
                m.currTrail = sym;
                m.ended = true;
            } else {
                if (!m.currLead.empty()) throw badModel();
                m.currLead = sym;
            }
            break;
        }
        case 'X':
            if (m.hasPoint || m.sci || m.inV) throw badModel();
            if (!m.hex) {
                // Only zeros may come before the X's.
                if (m.intDigits > 0 && m.firstZero != 0) throw badModel();
                m.hex = true;
                // Zeros before the X's make the output zero-padded, and they count toward
                // hexDigits: 0XX has 3 hex places.
                m.hexZero = m.intDigits > 0;
                m.hexDigits = m.intDigits;
                m.hexLower = model[i] == 'x';
            }
            m.hexDigits++;
            m.anyDigit = true;
            break;
        case '0': case '9':
            if (m.hex || m.sci) throw badModel();
            m.anyDigit = true;
            if (m.inV) {
                m.vDigits++;  // digits after V widen the integer part of the scaled value
                m.intDigits++;
            } else if (m.hasPoint) {
                m.fracDigits++;
                if (c == '0') m.lastFracZero = m.fracDigits - 1;
            } else {
                // Records the first '0' among integer digits; a later 0 leaves it as is.
                if (c == '0' && m.firstZero < 0) m.firstZero = m.intDigits;
                m.intDigits++;
            }
            break;
        case ',': case 'G':
            // A separator needs a digit before it and must be in the integer part. It records how
            // many integer digits come before it.
            if (!m.anyDigit || m.hasPoint || m.inV || m.hex) throw badModel();
            m.groups.push_back({m.intDigits, c});
            break;
        case '.': case 'D':
            if (m.hasPoint || m.inV || m.hex) throw badModel();
            m.hasPoint = true;
            m.pointChar = c;
            break;
        case 'V':
            if (m.inV || m.hasPoint || m.hex) throw badModel();
            m.inV = true;
            break;
        default:
            throw badModel();
        }
        ++i;
    }
    // Hex output takes no sign, currency or B element.
    if (m.hex && (m.sign != NumModel::Default || m.dollar || !m.currLead.empty() || m.blank))
        throw badModel();
    // A model with no digit, such as "S" or "FM", is rejected unless it is RN or TM.
    if (!m.anyDigit && !m.roman && !m.tm) throw badModel();
    auto symbol = [&](std::string& s) {
        if (s == "C") s = nls.isoCurrency;
        else if (!s.empty()) s = nls.currency;  // L, and U (the dual currency)
    };
    symbol(m.currLead);
    symbol(m.currTrail);
    // Only G and D take the NLS characters, while ',' and '.' stay literal.
    for (auto& g : m.groups) g.second = g.second == 'G' ? nls.group : ',';
    m.pointChar = m.pointChar == 'D' ? nls.decimal : '.';
    return m;
}

// Subtracts greedily, largest value first, including the subtractive pairs: 1994 gives M, CM, XC,
// IV, that is "MCMXCIV". The caller keeps n within 1..3999.
std::string romanNumeral(int64_t n) {
    static const struct { int v; const char* s; } table[] = {
        {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"},
        {50, "L"}, {40, "XL"}, {10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"}};
    std::string out;
    for (const auto& t : table)
        while (n >= t.v) {
            out += t.s;
            n -= t.v;
        }
    return out;
}

// Never cuts: text wider than width comes back as it is.
std::string padLeft(const std::string& s, int width) {
    return int(s.size()) >= width ? s : std::string(size_t(width) - s.size(), ' ') + s;
}

std::string exponentText(int e) {
    char buf[16];
    // Pads the exponent to at least two digits: 5 gives E+05 and 123 gives E+123.
    std::snprintf(buf, sizeof buf, "E%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
    return buf;
}

// Mantissa with one integer digit rounded to `places`, and its exponent.
void scientific(const Decimal& d, int places, Decimal& mant, int& e) {
    // Zero has no leading digit to move, so its exponent is 0.
    if (d.isZero()) {
        mant = d;
        e = 0;
        return;
    }
    mant = d;
    e = d.exp - 1;
    mant.exp = 1;
    mant = mant.rounded(places);
    // Rounding can carry to 10: 9.9996 at 3 places becomes "1" with exp 2, and the mantissa is
    // then set back to 1 with e one higher, giving 1.000E+01.
    if (mant.exp > 1) {
        mant.exp = 1;
        e += 1;
    }
}

// Default and S put the sign before the currency; Default leaves positives unsigned and lets the
// padding fill that column. MI adds a blank for positives unless FM is set. PR wraps negatives in
// angle brackets and gives positives a blank on each side.
std::string applySign(const NumModel& m, bool neg, const std::string& body) {
    std::string cur = (m.dollar ? "$" : "") + m.currLead;
    switch (m.sign) {
    case NumModel::Default: return (neg ? "-" : "") + cur + body + m.currTrail;
    case NumModel::SLead: return (neg ? "-" : "+") + cur + body + m.currTrail;
    case NumModel::STrail: return cur + body + m.currTrail + (neg ? "-" : "+");
    case NumModel::MI: return cur + body + m.currTrail + (neg ? "-" : (m.fm ? "" : " "));
    case NumModel::PR:
        if (neg) return "<" + cur + body + m.currTrail + ">";
        return m.fm ? cur + body + m.currTrail : " " + cur + body + m.currTrail + " ";
    }
    return body;
}

}  // namespace

// Reads KEY = value pairs separated by blanks. Keys are case-insensitive, and values quoted with '
// or " may hold blanks. A missing '=', an open quote, a bad value or an unknown key raises 12702.
NumberNls parseNumberNls(const std::string& text) {
    NumberNls nls;
    OraError bad = oraError(12702);
    size_t i = 0;
    auto skip = [&] { while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i; };
    while (true) {
        skip();
        if (i >= text.size()) break;
        size_t k = i;
        while (k < text.size() && (std::isalnum((unsigned char)text[k]) || text[k] == '_')) ++k;
        std::string key = upperAscii(text.substr(i, k - i));
        i = k;
        skip();
        if (i >= text.size() || text[i] != '=') throw bad;
        ++i;
        skip();
        std::string value;
        if (i < text.size() && (text[i] == '\'' || text[i] == '"')) {
            char q = text[i++];
            size_t close = text.find(q, i);
            if (close == std::string::npos) throw bad;
            value = text.substr(i, close - i);
            i = close + 1;
        } else {
            k = i;
            while (k < text.size() && text[k] != ' ' && text[k] != '\t') ++k;
            value = text.substr(i, k - i);
            i = k;
        }
        if (key == "NLS_NUMERIC_CHARACTERS") {
            // Takes exactly two different non-digit characters, the decimal one first: ",." sets
            // decimal ',' and group '.'.
            if (value.size() != 2 || value[0] == value[1] || std::isdigit((unsigned char)value[0]) ||
                std::isdigit((unsigned char)value[1]))
                throw bad;
            nls.decimal = value[0];
            nls.group = value[1];
        } else if (key == "NLS_CURRENCY") {
            if (value.empty() || value.size() > 10) throw bad;
            nls.currency = value;
        } else if (key == "NLS_ISO_CURRENCY") {
            std::string t = upperAscii(value);
            // Only the listed country names are known. Each maps to its currency code, and any
            // other name is rejected.
            if (t == "AMERICA") nls.isoCurrency = "USD";
            else if (t == "UNITED KINGDOM") nls.isoCurrency = "GBP";
            else if (t == "JAPAN") nls.isoCurrency = "JPY";
            else if (t == "GERMANY" || t == "FRANCE" || t == "ITALY" || t == "SPAIN" || t == "AUSTRIA" ||
                     t == "NETHERLANDS" || t == "BELGIUM" || t == "FINLAND" || t == "IRELAND" || t == "PORTUGAL")
                nls.isoCurrency = "EUR";
            else throw bad;
        } else if (key == "NLS_DATE_LANGUAGE" || key == "NLS_LANGUAGE") {
            // accepted: names are always AMERICAN
        } else {
            throw bad;
        }
    }
    return nls;
}

std::string formatNumberDecimal(const Decimal& value, const std::string& model, const NumberNls& nls) {
    // Tries TM, then RN, then hex, and each of these returns early. Only the digit models go on
    // past them.
    NumModel m = parseModel(model, nls);
    if (m.tm) {
        if (!m.tmSci) return value.plain();
        Decimal mant;
        int e;
        // places = digits - 1 leaves the mantissa unrounded, so 12345 prints as 1.2345E+04.
        scientific(value, int(value.digits.size()) - 1, mant, e);
        std::string s = mant.neg ? "-" : "";
        s += value.isZero() ? "0" : mant.intPart();
        if (mant.digits.size() > 1) s += "." + mant.fracPart(int(mant.digits.size()) - 1);
        return s + exponentText(e);
    }
    if (m.roman) {
        Decimal r = value.rounded(0);
        int64_t n = 0;
        // A value that rounds outside 1..3999 gives 15 '#', the width of the padded numerals.
        if (!r.toInt64(n) || n < 1 || n > 3999) return std::string(15, '#');
        std::string s = romanNumeral(n);
        if (m.romanLower)
            for (char& ch : s) ch = char(std::tolower((unsigned char)ch));
        return m.fm ? s : padLeft(s, 15);
    }
    if (m.hex) {
        Decimal r = value.rounded(0);
        int64_t n = 0;
        // Overflow shows one '#' per hex place plus one for the leading column.
        std::string hashes(size_t(m.hexDigits) + 1, '#');
        // Negative values have no hex form.
        if (r.neg || !r.toInt64(n)) return hashes;
        char buf[32];
        std::snprintf(buf, sizeof buf, m.hexLower ? "%llx" : "%llX", (unsigned long long)n);
        std::string s = buf;
        if (int(s.size()) > m.hexDigits) return hashes;
        // Leading zeros (0X) fill the width; otherwise one blank leads, as for a sign.
        if (m.hexZero) return std::string(size_t(m.hexDigits) - s.size(), '0') + s;
        return m.fm ? s : padLeft(s, m.hexDigits + 1);
    }

    Decimal d = value;
    // V multiplies by 10^vDigits by moving the point: 12.3 with 99V9 becomes 123.
    if (m.vDigits && !d.isZero()) d.exp += m.vDigits;
    const int width = m.width();

    if (m.sci) {
        Decimal mant;
        int e;
        scientific(d, m.fracDigits, mant, e);
        // With B, a zero mantissa gives only blanks across the model's width.
        if (m.blank && mant.isZero()) return std::string(size_t(width), ' ');
        std::string body = mant.isZero() ? "0" : mant.intPart();
        if (m.hasPoint) body += m.pointChar + mant.fracPart(m.fracDigits);
        body += exponentText(e);
        std::string s = applySign(m, mant.neg, body);
        // A three-digit exponent takes one more column.
        return m.fm ? s : padLeft(s, width + (e >= 100 || e <= -100 ? 1 : 0));
    }

    // Rounding comes before the overflow check, because a carry can add an integer digit: 9.99
    // with 9.9 becomes 10.0, whose 2 integer digits give "####".
    d = d.rounded(m.fracDigits);
    std::string ip = d.intPart();
    if (int(ip.size()) > m.intDigits) return std::string(size_t(width), '#');

    // Integer positions left to right: a digit, a forced zero, or nothing.
    std::vector<char> pos(size_t(m.intDigits), '\0');
    // Digits are set from the right. Places left of them show a zero only from firstZero on: 5
    // with 0999 gives "0005".
    for (int k = 0; k < m.intDigits; ++k) {
        int fromRight = m.intDigits - 1 - k;
        if (fromRight < int(ip.size()))
            pos[size_t(k)] = ip[ip.size() - 1 - size_t(fromRight)];
        else if (m.firstZero >= 0 && k >= m.firstZero && !(m.blank && ip.empty()))
            pos[size_t(k)] = '0';  // B blanks a zero integer part whatever the zeros say
    }
    bool anyPrinted = false;
    for (char ch : pos) anyPrinted = anyPrinted || ch;
    // 0 with 999 prints "0". With 999.99 the integer part stays empty and prints ".00".
    if (!anyPrinted && m.intDigits > 0 && (!m.hasPoint || m.fracDigits == 0) && !m.blank)
        pos.back() = '0';  // a zero value still shows its integer part

    std::string body;
    size_t g = 0;
    bool printed = false;
    for (int k = 0; k < m.intDigits; ++k) {
        if (pos[size_t(k)]) {
            body += pos[size_t(k)];
            printed = true;
        }
        // Separators follow the integer position they recorded, but only after a digit has
        // printed. So 1234 with 99,999 gives "1,234", while 12 gives "12".
        while (g < m.groups.size() && m.groups[g].first == k + 1) {
            if (printed) body += m.groups[g].second;
            ++g;
        }
    }
    if (m.hasPoint) {
        std::string frac = d.fracPart(m.fracDigits);
        if (m.fm)
            while (int(frac.size()) > m.lastFracZero + 1 && frac.back() == '0') frac.pop_back();
        body += m.pointChar + frac;
    }
    std::string s = applySign(m, d.neg, body);
    return m.fm ? s : padLeft(s, width);
}

// Checks text against a number model and returns it as plain number text.
std::string numberTextForModel(const std::string& text, const std::string& model, const NumberNls& nls) {
    // Trims blanks, removes the sign, $ and currency where the model puts them, and checks the
    // digits against the model. It returns plain number text for textToNumber.
    NumModel m = parseModel(model, nls);
    size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    std::string s = text.substr(b, e - b);
    if (s.empty()) throw invalidNumber();
    // TM takes the text as it stands.
    if (m.tm) return s;
    if (m.hex) {
        if (int(s.size()) > m.hexDigits) throw invalidNumber();
        unsigned long long v = 0;
        for (char ch : s) {
            int dgt;
            if (ch >= '0' && ch <= '9') dgt = ch - '0';
            else if (ch >= 'a' && ch <= 'f') dgt = ch - 'a' + 10;
            else if (ch >= 'A' && ch <= 'F') dgt = ch - 'A' + 10;
            else throw invalidNumber();
            // Stops before a further hex digit would overflow 64 bits.
            if (v > (~0ULL >> 4)) throw invalidNumber();
            v = v * 16 + unsigned(dgt);
        }
        if (v > uint64_t(INT64_MAX)) return std::to_string(double(v));
        return std::to_string(v);
    }
    // RN models cannot be read back into numbers.
    if (m.roman) throw badModel();
    bool neg = false;
    auto front = [&](char c) { if (!s.empty() && s.front() == c) { s.erase(0, 1); return true; } return false; };
    auto back = [&](char c) { if (!s.empty() && s.back() == c) { s.pop_back(); return true; } return false; };
    // PR means negatives in <...>. MI takes an optional trailing minus, S needs its sign, and
    // Default takes an optional leading sign.
    switch (m.sign) {
    case NumModel::PR:
        if (!s.empty() && s.front() == '<') {
            if (!back('>')) throw invalidNumber();
            s.erase(0, 1);
            neg = true;
        }
        break;
    case NumModel::MI:
        neg = back('-');
        break;
    case NumModel::STrail:
        if (back('-')) neg = true;
        else if (!back('+')) throw invalidNumber();
        break;
    case NumModel::SLead:
        if (front('-')) neg = true;
        else if (!front('+')) throw invalidNumber();
        break;
    case NumModel::Default:
        if (front('-')) neg = true;
        else front('+');
        break;
    }
    if (m.dollar && !front('$')) throw invalidNumber();
    if (!m.currLead.empty()) {
        if (s.compare(0, m.currLead.size(), m.currLead) != 0) throw invalidNumber();
        s.erase(0, m.currLead.size());
    }
    if (!m.currTrail.empty()) {
        if (s.size() < m.currTrail.size() || s.compare(s.size() - m.currTrail.size(), std::string::npos, m.currTrail) != 0)
            throw invalidNumber();
        s.resize(s.size() - m.currTrail.size());
    }
    std::string digits;
    int intCount = 0, fracCount = 0;
    bool point = false;
    size_t i = 0;
    for (; i < s.size(); ++i) {
        char ch = s[i];
        if (ch >= '0' && ch <= '9') {
            if (point) ++fracCount;
            else if (intCount > 0 || ch != '0') ++intCount;
            digits += ch;
        } else if (!point && !m.groups.empty() && (ch == m.groups.front().second || ch == m.groups.back().second)) {
            continue;
        } else if (ch == m.pointChar && !point && m.hasPoint) {
            point = true;
            digits += '.';
        } else if ((ch == 'E' || ch == 'e') && m.sci) {
            // In a scientific model, E ends the digits. The rest is the exponent, checked below.
            break;
        } else {
            throw invalidNumber();
        }
    }
    std::string expPart;
    if (i < s.size()) {
        expPart = s.substr(i);
        if (expPart.size() < 2) throw invalidNumber();
        for (size_t k = 1; k < expPart.size(); ++k) {
            char ch = expPart[k];
            // The exponent must be E, an optional sign, then at least one digit.
            if (!((ch >= '0' && ch <= '9') || (k == 1 && (ch == '+' || ch == '-')))) throw invalidNumber();
        }
    }
    if (digits.empty() || digits == ".") throw invalidNumber();
    // A scientific model does not limit the number of digits.
    if (!m.sci && (intCount > m.intDigits || fracCount > m.fracDigits)) throw invalidNumber();
    std::string out = (neg ? "-" : "") + digits + expPart;
    if (m.vDigits) {
        double v = 0;
        bool isInt = false;
        int64_t iv = 0;
        if (!textToNumber(out, v, isInt, iv)) throw invalidNumber();
        Decimal dv = isInt ? Decimal::fromInt(iv) : Decimal::fromDouble(v);
        // V divides by 10^vDigits: "123" with 99V9 gives "12.3".
        if (!dv.isZero()) dv.exp -= m.vDigits;
        return dv.plain();
    }
    return out;
}

}  // namespace orvixdb::fn

namespace orvixdb {

std::string formatNumber(double value, const std::string& model) {
    // Goes through fromDouble, so the format sees the 15-digit decimal form of the value.
    return fn::formatNumberDecimal(fn::Decimal::fromDouble(value), model);
}

double parseNumber(const std::string& text, const std::string& model) {
    std::string clean = fn::numberTextForModel(text, model);
    double v = 0;
    bool isInt = false;
    int64_t iv = 0;
    // Cleaned text that textToNumber rejects raises 1722.
    if (!textToNumber(clean, v, isInt, iv)) throw oraError(1722);
    return v;
}

}  // namespace orvixdb
