// Oracle's SQL functions and operators registered on a SQLite connection.
#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "internal.h"
#include "number_format.h"
#include "orvixdb/errors.h"
#include "orvixdb/functions.h"

namespace orvixdb {
namespace {

using fn::Decimal;

// ---------------------------------------------------------------- values

bool isNull(sqlite3_value* v) {
    int t = sqlite3_value_type(v);
    if (t == SQLITE_NULL) return true;
    if ((t == SQLITE_TEXT || t == SQLITE_BLOB) && sqlite3_value_bytes(v) == 0) return true;
    return false;
}

bool isNumeric(sqlite3_value* v) {
    int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

OraError invalidNumber() { return oraError(1722); }

// A NUMBER argument: exact when it is an integer.
struct Num {
    bool isInt = true;
    int64_t i = 0;
    double d = 0;
    double asDouble() const { return isInt ? double(i) : d; }
    Decimal dec() const { return isInt ? Decimal::fromInt(i) : Decimal::fromDouble(d); }
    bool isZero() const { return isInt ? i == 0 : d == 0; }
    bool negative() const { return isInt ? i < 0 : d < 0; }
};

Num numFromDouble(double d) {
    Num n;
    if (std::fabs(d) < 9.2e18 && d == std::trunc(d)) {
        n.isInt = true;
        n.i = int64_t(d);
    } else {
        n.isInt = false;
        n.d = d;
    }
    return n;
}

std::string textOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return numberToText(sqlite3_value_double(v));
    case SQLITE_BLOB: {
        const char* bytes = static_cast<const char*>(sqlite3_value_blob(v));
        return hexText(std::string_view(bytes, size_t(sqlite3_value_bytes(v))));
    }
    case SQLITE_TEXT:
        return std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)), size_t(sqlite3_value_bytes(v)));
    default: return std::string();
    }
}

Num numOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
        Num n;
        n.i = sqlite3_value_int64(v);
        return n;
    }
    case SQLITE_FLOAT: return numFromDouble(sqlite3_value_double(v));
    default: {
        double d;
        bool isInt;
        int64_t i;
        if (!textToNumber(textOf(v), d, isInt, i)) throw invalidNumber();
        Num n;
        if (isInt) n.i = i;
        else {
            n.isInt = false;
            n.d = d;
        }
        return n;
    }
    }
}

int64_t intOf(sqlite3_value* v) {  // a NUMBER argument truncated to an integer
    Num n = numOf(v);
    if (n.isInt) return n.i;
    double t = std::trunc(n.d);
    if (t >= 9.2e18) return INT64_MAX;
    if (t <= -9.2e18) return INT64_MIN;
    return int64_t(t);
}

const FunctionEnvironment* envOf(sqlite3_context* c) {
    return static_cast<const FunctionEnvironment*>(sqlite3_user_data(c));
}

std::string sessionDateFormat(sqlite3_context* c) {
    const FunctionEnvironment* env = envOf(c);
    return env ? env->dateFormat() : std::string(kDefaultDateFormat);
}

int64_t dateOf(sqlite3_context* c, sqlite3_value* v) {
    int64_t secs;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: secs = sqlite3_value_int64(v); break;
    case SQLITE_FLOAT: {
        double d = std::floor(sqlite3_value_double(v));
        secs = std::fabs(d) < 9e18 ? int64_t(d) : INT64_MAX;
        break;
    }
    default: return parseDate(textOf(v), sessionDateFormat(c));
    }
    fn::checkDateRange(secs);  // no DATE lies outside; keeps the calendar arithmetic in range
    return secs;
}

void resultText(sqlite3_context* c, const std::string& s) {
    if (s.empty()) sqlite3_result_null(c);
    else sqlite3_result_text(c, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

void resultValue(sqlite3_context* c, sqlite3_value* v) {
    if (isNull(v)) sqlite3_result_null(c);
    else sqlite3_result_value(c, v);
}

void resultDouble(sqlite3_context* c, double d) {
    // NUMBER holds magnitudes below 1E126; smaller than 1E-130 is zero.
    if (!std::isfinite(d) || std::fabs(d) >= 1e126) throw oraError(1426);
    if (std::fabs(d) < 1e-130) d = 0;  // also no negative zero
    Num n = numFromDouble(d);
    if (n.isInt) sqlite3_result_int64(c, n.i);
    else sqlite3_result_double(c, d);
}

void resultNum(sqlite3_context* c, const Num& n) {
    if (n.isInt) sqlite3_result_int64(c, n.i);
    else resultDouble(c, n.d);
}

void resultDecimal(sqlite3_context* c, const Decimal& d) {
    int64_t i;
    if (d.toInt64(i)) sqlite3_result_int64(c, i);
    else resultDouble(c, d.toDouble());
}

void resultDate(sqlite3_context* c, int64_t secs) {
    fn::checkDateRange(secs);
    sqlite3_result_int64(c, secs);
}

// The value as 15 significant digits: drops binary noise from a computed double.
double clean15(double d) { return std::isfinite(d) ? Decimal::fromDouble(d).toDouble() : d; }

void checkArgs(int argc, int lo, int hi) {
    if (argc < lo) throw oraError(938);
    if (argc > hi) throw oraError(939);
}

bool anyNull(int argc, sqlite3_value** v) {
    for (int k = 0; k < argc; ++k)
        if (isNull(v[k])) return true;
    return false;
}

// ---------------------------------------------------------------- UTF-8

// Byte offsets of each character's start, plus the total length at the end.
std::vector<size_t> charStarts(const std::string& s) {
    std::vector<size_t> out;
    for (size_t k = 0; k < s.size(); ++k)
        if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) out.push_back(k);
    out.push_back(s.size());
    return out;
}

std::vector<std::string> chars(const std::string& s) {
    std::vector<size_t> st = charStarts(s);
    std::vector<std::string> out;
    for (size_t k = 0; k + 1 < st.size(); ++k) out.push_back(s.substr(st[k], st[k + 1] - st[k]));
    return out;
}

// ---------------------------------------------------------------- comparisons

int compareNum(const Num& a, const Num& b) {
    if (a.isInt && b.isInt) return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
    double x = a.asDouble(), y = b.asDouble();
    return x < y ? -1 : x > y ? 1 : 0;
}

int compareText(const std::string& a, const std::string& b) {
    int r = a.compare(b);  // byte order: UTF-8 code point order
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// ---------------------------------------------------------------- general

void fNvl(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 2, 2);
    resultValue(c, isNull(v[0]) ? v[1] : v[0]);
}

void fNvl2(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 3, 3);
    resultValue(c, isNull(v[0]) ? v[2] : v[1]);
}

void greatestLeast(sqlite3_context* c, int argc, sqlite3_value** v, int sign) {
    checkArgs(argc, 1, 255);
    if (anyNull(argc, v)) {
        sqlite3_result_null(c);
        return;
    }
    if (isNumeric(v[0])) {
        Num best = numOf(v[0]);
        for (int k = 1; k < argc; ++k) {
            Num n = numOf(v[k]);
            if (compareNum(n, best) * sign > 0) best = n;
        }
        resultNum(c, best);
    } else {
        std::string best = textOf(v[0]);
        for (int k = 1; k < argc; ++k) {
            std::string s = textOf(v[k]);
            if (compareText(s, best) * sign > 0) best = s;
        }
        resultText(c, best);
    }
}
void fGreatest(sqlite3_context* c, int argc, sqlite3_value** v) { greatestLeast(c, argc, v, 1); }
void fLeast(sqlite3_context* c, int argc, sqlite3_value** v) { greatestLeast(c, argc, v, -1); }

int64_t vsizeNumber(const Decimal& d) {
    if (d.isZero()) return 1;
    size_t len = d.digits.size();
    if (d.exp % 2 != 0) ++len;  // base-100 digits start on an even decimal position
    int64_t pairs = int64_t((len + 1) / 2);
    return 1 + pairs + (d.neg && pairs < 20 ? 1 : 0);
}

void fVsize(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 1);
    if (isNull(v[0])) return sqlite3_result_null(c);
    if (isNumeric(v[0])) sqlite3_result_int64(c, vsizeNumber(numOf(v[0]).dec()));
    else sqlite3_result_int64(c, sqlite3_value_bytes(v[0]));
}

// ---------------------------------------------------------------- conversions

void fToCharNum(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 3);
    if (isNull(v[0]) || (argc >= 2 && isNull(v[1]))) return sqlite3_result_null(c);
    Num n = numOf(v[0]);
    if (argc == 1) {
        resultText(c, n.isInt ? std::to_string(n.i) : numberToText(n.d));
        return;
    }
    fn::NumberNls nls = argc == 3 && !isNull(v[2]) ? fn::parseNumberNls(textOf(v[2])) : fn::NumberNls{};
    resultText(c, fn::formatNumberDecimal(n.dec(), textOf(v[1]), nls));
}

void fToChar(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 3);
    if (isNull(v[0]) || (argc >= 2 && isNull(v[1]))) return sqlite3_result_null(c);
    int t = sqlite3_value_type(v[0]);
    if (t == SQLITE_TEXT && argc == 1) return resultText(c, textOf(v[0]));
    if (t == SQLITE_BLOB) return resultText(c, textOf(v[0]));
    try {
        fToCharNum(c, argc, v);
    } catch (const OraError& e) {
        // A bound DATE arrives as an integer: a model that only a date can take formats it as one.
        if (e.code() != 1481 || t != SQLITE_INTEGER) throw;
        std::string out;
        try {
            fn::checkDateRange(sqlite3_value_int64(v[0]));
            out = formatDate(sqlite3_value_int64(v[0]), textOf(v[1]));
        } catch (const OraError&) {
            throw e;
        }
        resultText(c, out);
    }
}

void fToCharDate(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 3);
    if (isNull(v[0]) || (argc >= 2 && isNull(v[1]))) return sqlite3_result_null(c);
    int64_t d = dateOf(c, v[0]);
    resultText(c, formatDate(d, argc >= 2 ? textOf(v[1]) : sessionDateFormat(c)));
}

void fToNumber(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 3);
    if (isNull(v[0]) || (argc >= 2 && isNull(v[1]))) return sqlite3_result_null(c);
    if (isNumeric(v[0])) return resultNum(c, numOf(v[0]));
    std::string text = textOf(v[0]);
    if (argc >= 2) {
        fn::NumberNls nls = argc == 3 && !isNull(v[2]) ? fn::parseNumberNls(textOf(v[2])) : fn::NumberNls{};
        text = fn::numberTextForModel(text, textOf(v[1]), nls);
    }
    double d;
    bool isInt;
    int64_t i;
    if (!textToNumber(text, d, isInt, i)) throw invalidNumber();
    if (isInt) sqlite3_result_int64(c, i);
    else resultDouble(c, d);
}

void fToDate(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 3);
    if (isNull(v[0]) || (argc >= 2 && isNull(v[1]))) return sqlite3_result_null(c);
    resultDate(c, parseDate(textOf(v[0]), argc >= 2 ? textOf(v[1]) : sessionDateFormat(c)));
}

// ---------------------------------------------------------------- characters

void fSubstr(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 2, 3);
    if (anyNull(argc, v)) return sqlite3_result_null(c);
    std::string s = textOf(v[0]);
    std::vector<size_t> st = charStarts(s);
    int64_t n = int64_t(st.size()) - 1;
    int64_t pos = intOf(v[1]);
    int64_t start;
    if (pos == 0) start = 0;
    else if (pos > 0) start = pos - 1;
    else start = n + pos;
    if (start < 0 || start >= n) return sqlite3_result_null(c);
    int64_t end = n;
    if (argc == 3) {
        int64_t len = intOf(v[2]);
        if (len < 1) return sqlite3_result_null(c);
        if (len < n - start) end = start + len;
    }
    resultText(c, s.substr(st[size_t(start)], st[size_t(end)] - st[size_t(start)]));
}

void fInstr(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 2, 4);
    if (anyNull(argc, v)) return sqlite3_result_null(c);
    std::string s = textOf(v[0]), sub = textOf(v[1]);
    int64_t pos = argc >= 3 ? intOf(v[2]) : 1;
    int64_t occ = argc >= 4 ? intOf(v[3]) : 1;
    if (occ <= 0) throw fn::argumentOutOfRange(double(occ));
    if (pos == 0) return sqlite3_result_int64(c, 0);
    std::vector<size_t> st = charStarts(s);
    int64_t n = int64_t(st.size()) - 1;
    auto matchAt = [&](int64_t idx) { return s.compare(st[size_t(idx)], sub.size(), sub) == 0; };
    int64_t found = 0;
    if (pos > 0) {
        for (int64_t idx = pos - 1; idx < n; ++idx)
            if (matchAt(idx) && ++found == occ) return sqlite3_result_int64(c, idx + 1);
    } else {
        for (int64_t idx = n + pos; idx >= 0; --idx)
            if (idx < n && matchAt(idx) && ++found == occ) return sqlite3_result_int64(c, idx + 1);
    }
    sqlite3_result_int64(c, 0);
}

void fLength(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 1);
    if (isNull(v[0])) return sqlite3_result_null(c);
    sqlite3_result_int64(c, int64_t(charStarts(textOf(v[0])).size()) - 1);
}

void pad(sqlite3_context* c, int argc, sqlite3_value** v, bool left) {
    checkArgs(argc, 2, 3);
    if (anyNull(argc, v)) return sqlite3_result_null(c);
    std::string s = textOf(v[0]);
    int64_t width = intOf(v[1]);
    std::string padText = argc == 3 ? textOf(v[2]) : " ";
    if (width < 1) return sqlite3_result_null(c);
    if (width > 4000) width = 4000;  // a SQL VARCHAR2 result holds at most 4000
    std::vector<size_t> st = charStarts(s);
    int64_t n = int64_t(st.size()) - 1;
    if (n >= width) return resultText(c, s.substr(0, st[size_t(width)]));
    std::vector<std::string> pc = chars(padText);
    std::string fill;
    for (int64_t k = 0; k < width - n; ++k) fill += pc[size_t(k) % pc.size()];
    resultText(c, left ? fill + s : s + fill);
}
void fLpad(sqlite3_context* c, int argc, sqlite3_value** v) { pad(c, argc, v, true); }
void fRpad(sqlite3_context* c, int argc, sqlite3_value** v) { pad(c, argc, v, false); }

std::string trimSet(const std::string& s, const std::string& set, bool leading, bool trailing) {
    std::vector<std::string> cs = chars(s);
    std::vector<std::string> setChars = chars(set);
    auto inSet = [&](const std::string& ch) {
        for (const auto& x : setChars)
            if (x == ch) return true;
        return false;
    };
    size_t b = 0, e = cs.size();
    if (leading)
        while (b < e && inSet(cs[b])) ++b;
    if (trailing)
        while (e > b && inSet(cs[e - 1])) --e;
    std::string out;
    for (size_t k = b; k < e; ++k) out += cs[k];
    return out;
}

void fLtrim(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 2);
    if (anyNull(argc, v)) return sqlite3_result_null(c);
    resultText(c, trimSet(textOf(v[0]), argc == 2 ? textOf(v[1]) : " ", true, false));
}

void fRtrim(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 2);
    if (anyNull(argc, v)) return sqlite3_result_null(c);
    resultText(c, trimSet(textOf(v[0]), argc == 2 ? textOf(v[1]) : " ", false, true));
}

bool isTrimMode(sqlite3_value* v) {
    if (isNull(v) || sqlite3_value_type(v) != SQLITE_TEXT) return false;
    std::string m = upperAscii(textOf(v));
    return m == "LEADING" || m == "TRAILING" || m == "BOTH";
}

// TRIM([LEADING|TRAILING|BOTH] [ch] FROM s) as ORA_TRIM(mode, ch, s), or ORA_TRIM(s)
// for blanks on both sides. ORA_TRIM(s, mode [, ch]) is read too: the mode is
// told apart by position, as ch is a single character and never a mode word.
void fTrim(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 3);
    if (argc == 1) return resultText(c, isNull(v[0]) ? "" : trimSet(textOf(v[0]), " ", true, true));
    sqlite3_value *modev, *chv, *sv;
    if (isTrimMode(v[1])) {
        sv = v[0];
        modev = v[1];
        chv = argc == 3 ? v[2] : nullptr;
    } else {
        if (argc != 3) throw oraError(938);
        modev = v[0];
        chv = v[1];
        sv = v[2];
    }
    if (!isTrimMode(modev)) throw oraError(907);
    std::string mode = upperAscii(textOf(modev));
    if ((chv && isNull(chv)) || isNull(sv)) return sqlite3_result_null(c);
    std::string ch = chv ? textOf(chv) : " ";
    if (chars(ch).size() != 1) throw oraError(30001);
    bool leading = mode != "TRAILING";
    bool trailing = mode != "LEADING";
    resultText(c, trimSet(textOf(sv), ch, leading, trailing));
}

void fUpper(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 1);
    if (isNull(v[0])) return sqlite3_result_null(c);
    resultText(c, upperAscii(textOf(v[0])));
}

void fLower(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 1);
    if (isNull(v[0])) return sqlite3_result_null(c);
    std::string s = textOf(v[0]);
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    resultText(c, s);
}

void fInitcap(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 1);
    if (isNull(v[0])) return sqlite3_result_null(c);
    std::string s = textOf(v[0]);
    bool start = true;
    for (char& ch : s) {
        unsigned char u = static_cast<unsigned char>(ch);
        bool word = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u >= 0x80;
        if (word) {
            if (start && u >= 'a' && u <= 'z') ch = char(u - 'a' + 'A');
            else if (!start && u >= 'A' && u <= 'Z') ch = char(u - 'A' + 'a');
        }
        start = !word;
    }
    resultText(c, s);
}

// NLS_UPPER/NLS_LOWER/NLS_INITCAP: the NLS parameter is accepted; the
// conversions are the same ASCII ones.
void fNlsUpper(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 2);
    fUpper(c, 1, v);
}
void fNlsLower(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 2);
    fLower(c, 1, v);
}
void fNlsInitcap(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 2);
    fInitcap(c, 1, v);
}

void fReplace(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 2, 3);
    if (isNull(v[0])) return sqlite3_result_null(c);
    std::string s = textOf(v[0]);
    if (isNull(v[1])) return resultText(c, s);
    std::string from = textOf(v[1]);
    std::string to = argc == 3 && !isNull(v[2]) ? textOf(v[2]) : "";
    std::string out;
    size_t k = 0;
    while (true) {
        size_t hit = s.find(from, k);
        if (hit == std::string::npos) break;
        out.append(s, k, hit - k);
        out += to;
        k = hit + from.size();
    }
    out.append(s, k, std::string::npos);
    resultText(c, out);
}

void fTranslate(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 3, 3);
    if (anyNull(argc, v)) return sqlite3_result_null(c);
    std::vector<std::string> from = chars(textOf(v[1])), to = chars(textOf(v[2]));
    std::string out;
    for (const std::string& ch : chars(textOf(v[0]))) {
        size_t k = 0;
        while (k < from.size() && from[k] != ch) ++k;
        if (k == from.size()) out += ch;
        else if (k < to.size()) out += to[k];
        // characters of `from` beyond the end of `to` are removed
    }
    resultText(c, out);
}

void fChr(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 1);
    if (isNull(v[0])) return sqlite3_result_null(c);
    int64_t n = intOf(v[0]);
    if (n < 0 || n > 0xFFFFFFFFLL) throw fn::argumentOutOfRange(double(n));
    std::string s;  // the code's bytes, most significant first, without leading zero bytes
    for (int shift = 24; shift >= 0; shift -= 8) {
        unsigned char b = static_cast<unsigned char>((n >> shift) & 0xFF);
        if (b || !s.empty()) s.push_back(char(b));
    }
    if (s.empty()) s.push_back('\0');
    sqlite3_result_text(c, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

void fAscii(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 1);
    if (isNull(v[0])) return sqlite3_result_null(c);
    std::string s = textOf(v[0]);
    std::vector<size_t> st = charStarts(s);
    int64_t code = 0;
    for (size_t k = 0; k < st[1]; ++k) code = code * 256 + static_cast<unsigned char>(s[k]);
    sqlite3_result_int64(c, code);
}

// Byte-oriented variants. SUBSTRB blanks out the bytes of a character it cuts.
void fLengthb(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 1);
    if (isNull(v[0])) return sqlite3_result_null(c);
    sqlite3_result_int64(c, int64_t(textOf(v[0]).size()));
}

void fSubstrb(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 2, 3);
    if (anyNull(argc, v)) return sqlite3_result_null(c);
    std::string s = textOf(v[0]);
    int64_t n = int64_t(s.size());
    int64_t pos = intOf(v[1]);
    int64_t start = pos == 0 ? 0 : pos > 0 ? pos - 1 : n + pos;
    if (start < 0 || start >= n) return sqlite3_result_null(c);
    int64_t end = n;
    if (argc == 3) {
        int64_t len = intOf(v[2]);
        if (len < 1) return sqlite3_result_null(c);
        if (len < n - start) end = start + len;
    }
    std::string out = s.substr(size_t(start), size_t(end - start));
    auto cont = [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) == 0x80; };
    for (size_t k = 0; k < out.size() && cont(out[k]); ++k) out[k] = ' ';  // tail of a cut character
    if (end < n && cont(s[size_t(end)])) {  // head of a character cut at the end
        size_t k = out.size();
        while (k > 0 && cont(out[k - 1])) --k;
        if (k > 0) --k;
        for (; k < out.size(); ++k) out[k] = ' ';
    }
    resultText(c, out);
}

void fInstrb(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 2, 4);
    if (anyNull(argc, v)) return sqlite3_result_null(c);
    std::string s = textOf(v[0]), sub = textOf(v[1]);
    int64_t pos = argc >= 3 ? intOf(v[2]) : 1;
    int64_t occ = argc >= 4 ? intOf(v[3]) : 1;
    if (occ <= 0) throw fn::argumentOutOfRange(double(occ));
    if (pos == 0) return sqlite3_result_int64(c, 0);
    int64_t n = int64_t(s.size()), found = 0;
    if (pos > 0) {
        for (int64_t idx = pos - 1; idx < n; ++idx)
            if (s.compare(size_t(idx), sub.size(), sub) == 0 && ++found == occ) return sqlite3_result_int64(c, idx + 1);
    } else {
        for (int64_t idx = n + pos; idx >= 0; --idx)
            if (idx < n && s.compare(size_t(idx), sub.size(), sub) == 0 && ++found == occ)
                return sqlite3_result_int64(c, idx + 1);
    }
    sqlite3_result_int64(c, 0);
}

void fSoundex(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 1);
    if (isNull(v[0])) return sqlite3_result_null(c);
    //                            ABCDEFGHIJKLMNOPQRSTUVWXYZ
    static const char codes[] = "01230120022455012623010202";
    std::string s = textOf(v[0]), out;
    char last = 0;
    for (char ch : s) {
        if (!std::isalpha(static_cast<unsigned char>(ch)) || static_cast<unsigned char>(ch) >= 0x80) continue;
        char up = char(std::toupper(static_cast<unsigned char>(ch)));
        char code = codes[up - 'A'];
        if (out.empty()) {
            out += up;
            last = code;
            continue;
        }
        if (up == 'H' || up == 'W') continue;  // do not separate equal codes
        if (code != '0' && code != last) out += code;
        last = code;
        if (out.size() == 4) break;
    }
    if (out.empty()) return sqlite3_result_null(c);
    out.resize(4, '0');
    resultText(c, out);
}

void fRawToHex(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 1);
    if (isNull(v[0])) return sqlite3_result_null(c);
    if (sqlite3_value_type(v[0]) == SQLITE_BLOB) return resultText(c, textOf(v[0]));
    std::string s = textOf(v[0]);  // text given for a RAW is already hex
    for (char ch : s)
        if (!std::isxdigit(static_cast<unsigned char>(ch))) throw oraError(1465);
    resultText(c, upperAscii(s));
}

void fHexToRaw(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 1);
    if (isNull(v[0])) return sqlite3_result_null(c);
    std::string out;
    if (!hexBytes(textOf(v[0]), out)) throw oraError(1465);
    sqlite3_result_blob(c, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

// ---------------------------------------------------------------- numbers

void roundTrunc(sqlite3_context* c, int argc, sqlite3_value** v, bool round) {
    checkArgs(argc, 1, 2);
    if (anyNull(argc, v)) return sqlite3_result_null(c);
    Num n = numOf(v[0]);
    int64_t places = argc == 2 ? intOf(v[1]) : 0;
    if (places > 1000) places = 1000;
    if (places < -1000) places = -1000;
    if (n.isInt && places >= 0) return resultNum(c, n);
    Decimal d = n.dec();
    resultDecimal(c, round ? d.rounded(int(places)) : d.truncated(int(places)));
}
void fRound(sqlite3_context* c, int argc, sqlite3_value** v) { roundTrunc(c, argc, v, true); }
void fTrunc(sqlite3_context* c, int argc, sqlite3_value** v) { roundTrunc(c, argc, v, false); }

void fMod(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 2, 2);
    if (anyNull(argc, v)) return sqlite3_result_null(c);
    Num m = numOf(v[0]), n = numOf(v[1]);
    if (n.isZero()) return resultNum(c, m);
    if (m.isInt && n.isInt) return sqlite3_result_int64(c, n.i == -1 ? 0 : m.i % n.i);
    double a = m.asDouble(), b = n.asDouble();
    double q = std::trunc(clean15(a / b));
    double r = a - b * q;
    // Cancel the binary noise of the subtraction at the operands' own scale.
    double ref = std::max(std::fabs(a), std::fabs(b));
    if (std::fabs(r) < ref * 1e-14) r = 0;
    else r = Decimal::fromDouble(r).rounded(14 - int(std::floor(std::log10(ref)))).toDouble();
    resultDouble(c, r);
}

void fAbs(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 1);
    if (isNull(v[0])) return sqlite3_result_null(c);
    Num n = numOf(v[0]);
    if (n.isInt && n.i != INT64_MIN) return sqlite3_result_int64(c, n.i < 0 ? -n.i : n.i);
    resultDouble(c, std::fabs(n.asDouble()));
}

void fSign(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 1);
    if (isNull(v[0])) return sqlite3_result_null(c);
    Num n = numOf(v[0]);
    double d = n.asDouble();
    sqlite3_result_int64(c, d > 0 ? 1 : d < 0 ? -1 : 0);
}

void ceilFloor(sqlite3_context* c, int argc, sqlite3_value** v, bool ceil) {
    checkArgs(argc, 1, 1);
    if (isNull(v[0])) return sqlite3_result_null(c);
    Num n = numOf(v[0]);
    if (n.isInt) return resultNum(c, n);
    Decimal d = n.dec();  // 15 digits: CEIL(0.1 + 0.2) is 1, not 2 from binary noise
    double t = d.truncated(0).toDouble();
    if (!d.isInteger()) {
        if (ceil && !d.neg) t += 1;
        if (!ceil && d.neg) t -= 1;
    }
    resultDouble(c, t);
}
void fCeil(sqlite3_context* c, int argc, sqlite3_value** v) { ceilFloor(c, argc, v, true); }
void fFloor(sqlite3_context* c, int argc, sqlite3_value** v) { ceilFloor(c, argc, v, false); }

void fPower(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 2, 2);
    if (anyNull(argc, v)) return sqlite3_result_null(c);
    Num m = numOf(v[0]), n = numOf(v[1]);
    if (m.negative() && !n.isInt) throw fn::argumentOutOfRange(m.asDouble());
    if (m.isZero() && n.negative()) throw fn::argumentOutOfRange(0);
    if (m.isInt && n.isInt && n.i >= 0) {
        // Exact while the result fits in 64 bits.
        __int128 r = 1, base = m.i;
        bool fits = true;
        for (int64_t k = 0; k < n.i && fits; ++k) {
            r *= base;
            if (r > INT64_MAX || r < INT64_MIN) fits = false;
            if (r == 0 || r == 1) break;
        }
        if (fits) {
            if (r == 1 && m.i == -1) r = (n.i % 2) ? -1 : 1;
            return sqlite3_result_int64(c, int64_t(r));
        }
    }
    resultDouble(c, clean15(std::pow(m.asDouble(), n.asDouble())));
}

void fSqrt(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 1);
    if (isNull(v[0])) return sqlite3_result_null(c);
    double d = numOf(v[0]).asDouble();
    if (d < 0) throw fn::argumentOutOfRange(d);
    resultDouble(c, std::sqrt(d));
}

void fExp(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 1);
    if (isNull(v[0])) return sqlite3_result_null(c);
    resultDouble(c, clean15(std::exp(numOf(v[0]).asDouble())));
}

void fLn(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 1);
    if (isNull(v[0])) return sqlite3_result_null(c);
    double d = numOf(v[0]).asDouble();
    if (d <= 0) throw fn::argumentOutOfRange(d);
    resultDouble(c, clean15(std::log(d)));
}

void fLog(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 2, 2);
    if (anyNull(argc, v)) return sqlite3_result_null(c);
    double base = numOf(v[0]).asDouble(), x = numOf(v[1]).asDouble();
    if (base <= 0 || base == 1) throw fn::argumentOutOfRange(base);
    if (x <= 0) throw fn::argumentOutOfRange(x);
    resultDouble(c, clean15(std::log(x) / std::log(base)));
}

void fBitand(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 2, 2);
    if (anyNull(argc, v)) return sqlite3_result_null(c);
    sqlite3_result_int64(c, intOf(v[0]) & intOf(v[1]));
}

// SIN, COS, ... : one-argument functions of a double.
template <double (*F)(double), bool (*Ok)(double)>
void mathFn(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 1);
    if (isNull(v[0])) return sqlite3_result_null(c);
    double d = numOf(v[0]).asDouble();
    if (!Ok(d)) throw fn::argumentOutOfRange(d);
    resultDouble(c, clean15(F(d)));
}
bool anyValue(double) { return true; }
bool unitRange(double d) { return d >= -1 && d <= 1; }
double sinD(double d) { return std::sin(d); }
double cosD(double d) { return std::cos(d); }
double tanD(double d) { return std::tan(d); }
double sinhD(double d) { return std::sinh(d); }
double coshD(double d) { return std::cosh(d); }
double tanhD(double d) { return std::tanh(d); }
double asinD(double d) { return std::asin(d); }
double acosD(double d) { return std::acos(d); }
double atanD(double d) { return std::atan(d); }

void fAtan2(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 2, 2);
    if (anyNull(argc, v)) return sqlite3_result_null(c);
    double y = numOf(v[0]).asDouble(), x = numOf(v[1]).asDouble();
    if (y == 0 && x == 0) throw fn::argumentOutOfRange(0);
    resultDouble(c, clean15(std::atan2(y, x)));
}

// ---------------------------------------------------------------- dates

void fAddMonths(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 2, 2);
    if (anyNull(argc, v)) return sqlite3_result_null(c);
    int64_t months = intOf(v[1]);
    if (months > 200000 || months < -200000) throw oraError(1841);
    resultDate(c, fn::addMonths(dateOf(c, v[0]), months));
}

void fMonthsBetween(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 2, 2);
    if (anyNull(argc, v)) return sqlite3_result_null(c);
    resultDouble(c, fn::monthsBetween(dateOf(c, v[0]), dateOf(c, v[1])));
}

void fLastDay(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 1);
    if (isNull(v[0])) return sqlite3_result_null(c);
    resultDate(c, fn::lastDay(dateOf(c, v[0])));
}

void fNextDay(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 2, 2);
    if (anyNull(argc, v)) return sqlite3_result_null(c);
    resultDate(c, fn::nextDay(dateOf(c, v[0]), textOf(v[1])));
}

void fRoundDate(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 2);
    if (anyNull(argc, v)) return sqlite3_result_null(c);
    resultDate(c, fn::roundDate(dateOf(c, v[0]), argc == 2 ? textOf(v[1]) : "DD"));
}

void fTruncDate(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 2);
    if (anyNull(argc, v)) return sqlite3_result_null(c);
    resultDate(c, fn::truncDate(dateOf(c, v[0]), argc == 2 ? textOf(v[1]) : "DD"));
}

void fSysdate(sqlite3_context* c, int argc, sqlite3_value**) {
    checkArgs(argc, 0, 0);
    sqlite3_result_int64(c, currentDate());
}

void fDateAdd(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 2, 2);
    if (anyNull(argc, v)) return sqlite3_result_null(c);
    int64_t d = dateOf(c, v[0]);
    Num n = numOf(v[1]);
    double secs = n.isInt ? double(n.i) * 86400.0 : n.d * 86400.0;
    if (std::fabs(secs) > 1e12) throw oraError(1841);
    int64_t add = n.isInt ? n.i * 86400 : std::llround(secs);
    resultDate(c, d + add);
}

void fDateDiff(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 2, 2);
    if (anyNull(argc, v)) return sqlite3_result_null(c);
    int64_t diff = dateOf(c, v[0]) - dateOf(c, v[1]);
    if (diff % 86400 == 0) sqlite3_result_int64(c, diff / 86400);
    else sqlite3_result_double(c, double(diff) / 86400.0);
}

// ---------------------------------------------------------------- operators

void fConcat(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 2, 2);
    std::string s = isNull(v[0]) ? "" : textOf(v[0]);
    if (!isNull(v[1])) s += textOf(v[1]);
    resultText(c, s);
}

void fDiv(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 2, 2);
    if (anyNull(argc, v)) return sqlite3_result_null(c);
    Num a = numOf(v[0]), b = numOf(v[1]);
    if (b.isZero()) throw oraError(1476);
    if (a.isInt && b.isInt && !(a.i == INT64_MIN && b.i == -1) && a.i % b.i == 0)
        return sqlite3_result_int64(c, a.i / b.i);
    resultDouble(c, a.asDouble() / b.asDouble());
}

// LIKE over characters: '%' any run, '_' one character, case-sensitive.
// Characters are compared as their UTF-8 byte sequences packed into 32 bits.
std::vector<uint32_t> charCodes(const unsigned char* p, int n) {
    std::vector<uint32_t> out;
    out.reserve(size_t(n));
    for (int k = 0; k < n;) {
        uint32_t code = p[k++];
        while (k < n && (p[k] & 0xC0) == 0x80) code = (code << 8) | p[k++];
        out.push_back(code);
    }
    return out;
}

std::vector<uint32_t> charCodes(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_TEXT)
        return charCodes(sqlite3_value_text(v), sqlite3_value_bytes(v));
    std::string s = textOf(v);
    return charCodes(reinterpret_cast<const unsigned char*>(s.data()), int(s.size()));
}

struct LikePattern {
    enum Kind : uint8_t { Lit, One, Any };
    std::vector<Kind> kind;
    std::vector<uint32_t> ch;
    uint32_t escape = 0;  // 0: none
};

bool likeMatch(const std::vector<uint32_t>& s, const LikePattern& p) {
    const size_t pn = p.kind.size();
    size_t si = 0, pi = 0, starP = SIZE_MAX, starS = 0;
    while (si < s.size()) {
        if (pi < pn && p.kind[pi] == LikePattern::Any) {
            starP = pi++;
            starS = si;
        } else if (pi < pn && (p.kind[pi] == LikePattern::One || p.ch[pi] == s[si])) {
            ++pi;
            ++si;
        } else if (starP != SIZE_MAX) {
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    while (pi < pn && p.kind[pi] == LikePattern::Any) ++pi;
    return pi == pn;
}

LikePattern compileLike(const std::vector<uint32_t>& pc, uint32_t esc) {
    LikePattern p;
    p.escape = esc;
    auto add = [&](LikePattern::Kind k, uint32_t ch) {
        p.kind.push_back(k);
        p.ch.push_back(ch);
    };
    for (size_t k = 0; k < pc.size(); ++k) {
        if (esc && pc[k] == esc) {
            if (k + 1 >= pc.size() || !(pc[k + 1] == '%' || pc[k + 1] == '_' || pc[k + 1] == esc)) throw oraError(1424);
            add(LikePattern::Lit, pc[++k]);
        } else if (pc[k] == '%') {
            if (p.kind.empty() || p.kind.back() != LikePattern::Any) add(LikePattern::Any, 0);
        } else if (pc[k] == '_') {
            add(LikePattern::One, 0);
        } else {
            add(LikePattern::Lit, pc[k]);
        }
    }
    return p;
}

void fLike(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 2, 3);
    if (anyNull(argc, v)) return sqlite3_result_null(c);
    uint32_t esc = 0;
    if (argc == 3) {
        std::vector<uint32_t> e = charCodes(v[2]);
        if (e.size() != 1) throw oraError(1425);
        esc = e[0];
    }
    // A constant pattern is compiled once per statement.
    auto* pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(c, 1));
    if (!pattern || pattern->escape != esc) {
        pattern = new LikePattern(compileLike(charCodes(v[1]), esc));
        sqlite3_set_auxdata(c, 1, pattern, [](void* p) { delete static_cast<LikePattern*>(p); });
        pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(c, 1));
        if (!pattern) return sqlite3_result_error_nomem(c);
    }
    sqlite3_result_int(c, likeMatch(charCodes(v[0]), *pattern) ? 1 : 0);
}

void fFitNumber(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 3);
    if (isNull(v[0])) return sqlite3_result_null(c);
    Num n = numOf(v[0]);
    bool hasP = argc >= 2 && !isNull(v[1]);
    bool hasS = argc >= 3 && !isNull(v[2]);
    // Unconstrained NUMBER: a double keeps the 15 digits it holds reliably, so
    // 0.1 + 0.2 is stored as .3 and compares equal to .3 afterwards.
    if (!hasP && !hasS) return n.isInt ? resultNum(c, n) : resultDecimal(c, n.dec());
    int64_t p = hasP ? intOf(v[1]) : 38;
    int64_t s = hasS ? intOf(v[2]) : 0;
    if (n.isInt && s >= 0 && p - s < 19) {
        // The common case of an integer: only the digit count matters.
        static const int64_t pow10[19] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                          1000000000, 10000000000LL, 100000000000LL, 1000000000000LL,
                                          10000000000000LL, 100000000000000LL, 1000000000000000LL,
                                          10000000000000000LL, 100000000000000000LL, 1000000000000000000LL};
        int64_t limit = p - s < 0 ? 0 : pow10[p - s];
        if (n.i == 0 || (n.i > -limit && n.i < limit)) return sqlite3_result_int64(c, n.i);
        throw oraError(1438);
    }
    Decimal d = n.dec().rounded(int(s));
    if (!d.isZero() && d.exp > p - s) throw oraError(1438);
    resultDecimal(c, d);
}

void fFitVarchar(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 2, 2);
    if (isNull(v[0])) return sqlite3_result_null(c);
    if (sqlite3_value_type(v[0]) == SQLITE_TEXT) {  // text passes through without a copy
        if (!isNull(v[1]) && int64_t(sqlite3_value_bytes(v[0])) > intOf(v[1])) throw oraError(1401);
        return sqlite3_result_value(c, v[0]);
    }
    std::string s = textOf(v[0]);
    if (!isNull(v[1]) && int64_t(s.size()) > intOf(v[1])) throw oraError(1401);
    resultText(c, s);
}

void fFitChar(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 2, 2);
    if (isNull(v[0])) return sqlite3_result_null(c);
    std::string s = textOf(v[0]);
    int64_t n = isNull(v[1]) ? 1 : intOf(v[1]);
    if (int64_t(s.size()) > n) throw oraError(1401);
    s.append(size_t(n - int64_t(s.size())), ' ');
    resultText(c, s);
}

// ---------------------------------------------------------------- session

void fUser(sqlite3_context* c, int argc, sqlite3_value**) {
    checkArgs(argc, 0, 0);
    const FunctionEnvironment* env = envOf(c);
    if (!env) return sqlite3_result_null(c);
    resultText(c, env->user());
}

void fUid(sqlite3_context* c, int argc, sqlite3_value**) {
    checkArgs(argc, 0, 0);
    const FunctionEnvironment* env = envOf(c);
    if (!env) return sqlite3_result_null(c);
    sqlite3_result_int64(c, env->uid());
}

void fUserenv(sqlite3_context* c, int argc, sqlite3_value** v) {
    checkArgs(argc, 1, 1);
    if (isNull(v[0])) throw oraError(2003);
    const FunctionEnvironment* env = envOf(c);
    std::string p = upperAscii(textOf(v[0]));
    // Oracle 8i's parameters, and the session names the server also answers.
    static const char* const known[] = {"CLIENT_INFO", "ENTRYID",  "INSTANCE",       "ISDBA",
                                        "LANG",        "LANGUAGE", "SESSIONID",      "TERMINAL",
                                        "CURRENT_SCHEMA", "SESSION_USER", "CURRENT_USER"};
    bool ok = false;
    for (const char* k : known) ok = ok || p == k;
    if (!ok) throw oraError(2003);
    if (!env) return sqlite3_result_null(c);
    std::string value = env->userenv(p);
    if (p == "ENTRYID" || p == "INSTANCE" || p == "SESSIONID") {  // these are NUMBERs
        double d;
        bool isInt;
        int64_t i;
        if (textToNumber(value, d, isInt, i) && isInt) return sqlite3_result_int64(c, i);
    }
    resultText(c, value);
}

// ---------------------------------------------------------------- aggregates

struct VarianceState {
    int64_t count;
    double mean;
    double m2;
};

void varianceStep(sqlite3_context* c, int argc, sqlite3_value** v) {
    try {
        checkArgs(argc, 1, 1);
        if (isNull(v[0])) return;
        auto* st = static_cast<VarianceState*>(sqlite3_aggregate_context(c, sizeof(VarianceState)));
        if (!st) return sqlite3_result_error_nomem(c);
        double x = numOf(v[0]).asDouble();
        st->count++;
        double delta = x - st->mean;
        st->mean += delta / double(st->count);
        st->m2 += delta * (x - st->mean);
    } catch (const OraError& e) {
        sqlite3_result_error(c, e.what(), -1);
    }
}

// Takes a row out of the state again, as a window slides past it.
void varianceInverse(sqlite3_context* c, int argc, sqlite3_value** v) {
    if (argc != 1 || isNull(v[0])) return;
    auto* st = static_cast<VarianceState*>(sqlite3_aggregate_context(c, sizeof(VarianceState)));
    if (!st || st->count == 0) return;
    try {
        double x = numOf(v[0]).asDouble();
        if (--st->count == 0) {
            st->mean = 0;
            st->m2 = 0;
            return;
        }
        double mean = st->mean;
        st->mean = (mean * double(st->count + 1) - x) / double(st->count);
        st->m2 -= (x - mean) * (x - st->mean);
        if (st->m2 < 0) st->m2 = 0;
    } catch (const OraError& e) { sqlite3_result_error(c, e.what(), -1); }
}

void varianceFinal(sqlite3_context* c, bool stddev) {
    auto* st = static_cast<VarianceState*>(sqlite3_aggregate_context(c, 0));
    if (!st || st->count == 0) return sqlite3_result_null(c);
    if (st->count == 1) return sqlite3_result_int64(c, 0);  // one row: 0, not NULL
    double var = st->m2 / double(st->count - 1);
    if (var < 0) var = 0;
    double r = clean15(stddev ? std::sqrt(var) : var);
    try {
        resultDouble(c, r);
    } catch (const OraError& e) {
        sqlite3_result_error(c, e.what(), -1);
    }
}
void varianceFinalV(sqlite3_context* c) { varianceFinal(c, false); }
void varianceFinalS(sqlite3_context* c) { varianceFinal(c, true); }

// ---------------------------------------------------------------- registration

using ScalarFn = void (*)(sqlite3_context*, int, sqlite3_value**);

template <ScalarFn F>
void guarded(sqlite3_context* c, int argc, sqlite3_value** v) {
    try {
        F(c, argc, v);
    } catch (const OraError& e) {
        sqlite3_result_error(c, e.what(), -1);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(c);
    } catch (const std::exception& e) {
        sqlite3_result_error(c, e.what(), -1);
    }
}

struct Entry {
    const char* name;
    ScalarFn fn;
    bool deterministic;
};

}  // namespace

void registerOracleFunctions(sqlite3* db, const FunctionEnvironment* env) {
    static const Entry entries[] = {
        {"ORA_NVL", guarded<fNvl>, true},
        {"ORA_NVL2", guarded<fNvl2>, true},
        {"ORA_GREATEST", guarded<fGreatest>, true},
        {"ORA_LEAST", guarded<fLeast>, true},
        {"ORA_VSIZE", guarded<fVsize>, true},
        {"ORA_TO_CHAR", guarded<fToChar>, true},
        {"ORA_TO_CHAR_NUM", guarded<fToCharNum>, true},
        {"ORA_TO_CHAR_DATE", guarded<fToCharDate>, true},
        {"ORA_TO_NUMBER", guarded<fToNumber>, true},
        // TO_DATE reads the current date for the fields a model leaves out.
        {"ORA_TO_DATE", guarded<fToDate>, false},
        {"ORA_SUBSTR", guarded<fSubstr>, true},
        {"ORA_INSTR", guarded<fInstr>, true},
        {"ORA_LENGTH", guarded<fLength>, true},
        {"ORA_LPAD", guarded<fLpad>, true},
        {"ORA_RPAD", guarded<fRpad>, true},
        {"ORA_LTRIM", guarded<fLtrim>, true},
        {"ORA_RTRIM", guarded<fRtrim>, true},
        {"ORA_TRIM", guarded<fTrim>, true},
        {"ORA_UPPER", guarded<fUpper>, true},
        {"ORA_LOWER", guarded<fLower>, true},
        {"ORA_INITCAP", guarded<fInitcap>, true},
        {"ORA_REPLACE", guarded<fReplace>, true},
        {"ORA_TRANSLATE", guarded<fTranslate>, true},
        {"ORA_CHR", guarded<fChr>, true},
        {"ORA_ASCII", guarded<fAscii>, true},
        {"ORA_ROUND", guarded<fRound>, true},
        {"ORA_TRUNC", guarded<fTrunc>, true},
        {"ORA_MOD", guarded<fMod>, true},
        {"ORA_ABS", guarded<fAbs>, true},
        {"ORA_SIGN", guarded<fSign>, true},
        {"ORA_CEIL", guarded<fCeil>, true},
        {"ORA_FLOOR", guarded<fFloor>, true},
        {"ORA_POWER", guarded<fPower>, true},
        {"ORA_SQRT", guarded<fSqrt>, true},
        {"ORA_EXP", guarded<fExp>, true},
        {"ORA_LN", guarded<fLn>, true},
        {"ORA_LOG", guarded<fLog>, true},
        {"ORA_ADD_MONTHS", guarded<fAddMonths>, true},
        {"ORA_MONTHS_BETWEEN", guarded<fMonthsBetween>, true},
        {"ORA_LAST_DAY", guarded<fLastDay>, true},
        {"ORA_NEXT_DAY", guarded<fNextDay>, true},
        {"ORA_ROUND_DATE", guarded<fRoundDate>, true},
        {"ORA_TRUNC_DATE", guarded<fTruncDate>, true},
        {"ORA_SYSDATE", guarded<fSysdate>, false},
        {"ORA_USER", guarded<fUser>, false},
        {"ORA_UID", guarded<fUid>, false},
        {"ORA_USERENV", guarded<fUserenv>, false},
        {"ORA_CONCAT", guarded<fConcat>, true},
        {"ORA_DIV", guarded<fDiv>, true},
        {"ORA_LIKE", guarded<fLike>, true},
        {"ORA_DATE_ADD", guarded<fDateAdd>, true},
        {"ORA_DATE_DIFF", guarded<fDateDiff>, true},
        {"ORA_FIT_NUMBER", guarded<fFitNumber>, true},
        {"ORA_FIT_VARCHAR", guarded<fFitVarchar>, true},
        {"ORA_FIT_CHAR", guarded<fFitChar>, true},
        {"ORA_LENGTHB", guarded<fLengthb>, true},
        {"ORA_SUBSTRB", guarded<fSubstrb>, true},
        {"ORA_INSTRB", guarded<fInstrb>, true},
        {"ORA_NLS_UPPER", guarded<fNlsUpper>, true},
        {"ORA_NLS_LOWER", guarded<fNlsLower>, true},
        {"ORA_NLS_INITCAP", guarded<fNlsInitcap>, true},
        {"ORA_SOUNDEX", guarded<fSoundex>, true},
        {"ORA_RAWTOHEX", guarded<fRawToHex>, true},
        {"ORA_HEXTORAW", guarded<fHexToRaw>, true},
        {"ORA_BITAND", guarded<fBitand>, true},
        {"ORA_SIN", guarded<mathFn<sinD, anyValue>>, true},
        {"ORA_COS", guarded<mathFn<cosD, anyValue>>, true},
        {"ORA_TAN", guarded<mathFn<tanD, anyValue>>, true},
        {"ORA_SINH", guarded<mathFn<sinhD, anyValue>>, true},
        {"ORA_COSH", guarded<mathFn<coshD, anyValue>>, true},
        {"ORA_TANH", guarded<mathFn<tanhD, anyValue>>, true},
        {"ORA_ASIN", guarded<mathFn<asinD, unitRange>>, true},
        {"ORA_ACOS", guarded<mathFn<acosD, unitRange>>, true},
        {"ORA_ATAN", guarded<mathFn<atanD, anyValue>>, true},
        {"ORA_ATAN2", guarded<fAtan2>, true},
    };
    void* data = const_cast<FunctionEnvironment*>(env);
    for (const Entry& e : entries) {
        int flags = SQLITE_UTF8 | (e.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db, e.name, -1, flags, data, e.fn, nullptr, nullptr, nullptr);
    }
    // Window functions as well (VARIANCE(x) OVER (...)): the value is read
    // without ending the state, and rows leave it as the frame moves on.
    sqlite3_create_window_function(db, "ORA_VARIANCE", 1, SQLITE_UTF8, nullptr, varianceStep, varianceFinalV,
                                   varianceFinalV, varianceInverse, nullptr);
    sqlite3_create_window_function(db, "ORA_STDDEV", 1, SQLITE_UTF8, nullptr, varianceStep, varianceFinalS,
                                   varianceFinalS, varianceInverse, nullptr);
}

}  // namespace orvixdb
