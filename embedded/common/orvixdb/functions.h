// Oracle's SQL functions and operators as SQLite user functions.
//
// Naming: the Oracle function NAME is registered as ORA_NAME with Oracle's own
// argument list (ORA_NVL, ORA_SUBSTR, ORA_INSTR, ORA_TO_CHAR ...),
// so the SQL generator maps a call by prefixing its name. Where Oracle's
// behaviour depends on the argument's type, the generator picks the typed
// variant from its type inference:
//   ORA_TO_CHAR_DATE(d [, fmt [, nls]])   ORA_TO_CHAR_NUM(n [, fmt [, nls]])
//   ORA_ROUND_DATE(d [, fmt])             ORA_TRUNC_DATE(d [, fmt])
//   ORA_GREATEST/ORA_LEAST compare as the first argument's type
// Operators and conversions the generator emits:
//   ORA_CONCAT(a, b)           a || b, NULL counts as ''
//   ORA_DIV(a, b)              exact division (ORA-01476 on zero)
//   ORA_LIKE(s, pattern [, escape])   case-sensitive LIKE
//   ORA_DATE_ADD(d, days)      DATE + number (fractional days, to the second)
//   ORA_DATE_DIFF(d1, d2)      DATE - DATE in days
//   ORA_TO_NUMBER(x)           implicit text -> NUMBER (ORA-01722)
//   ORA_TO_DATE(x [, fmt])     implicit text -> DATE with DD-MON-RR (ORA-01858/01861 ...)
//   ORA_FIT_NUMBER(n, p, s)    value stored in NUMBER(p,s): rounds to s, ORA-01438 when too wide
//                              (p and s NULL: unconstrained NUMBER, a double cut to 15 digits)
//   ORA_FIT_VARCHAR(t, n)      ORA-01401 when longer than n bytes
//   ORA_FIT_CHAR(t, n)         blank-pads to n, ORA-01401 when longer
//   ORA_TRIM(mode, ch, s)      TRIM(mode ch FROM s); mode 'LEADING', 'TRAILING' or 'BOTH',
//                              ch one character (ORA-30001 otherwise); ORA_TRIM(s) trims blanks;
//                              ORA_TRIM(s, mode [, ch]) is accepted as well
// Also registered: ORA_LENGTHB, ORA_SUBSTRB, ORA_INSTRB (bytes), ORA_NLS_UPPER/LOWER/INITCAP,
// ORA_SOUNDEX, ORA_RAWTOHEX, ORA_HEXTORAW (BLOB result), ORA_BITAND, ORA_SIN, ORA_COS,
// ORA_TAN, ORA_SINH, ORA_COSH, ORA_TANH, ORA_ASIN, ORA_ACOS, ORA_ATAN, ORA_ATAN2.
// Conversion rules the generator can rely on:
//   - a DATE argument given as text is read with the session's date format
//     (FunctionEnvironment::dateFormat, DD-MON-RR unless changed): ORA_ADD_MONTHS('01-JAN-00', 1);
//   - ORA_TO_CHAR (untyped, for bind values) formats numbers, passes text through, and
//     formats an integer as a DATE when its model is a date model only;
//   - ORA_TO_DATE on a number reads its digits (TO_DATE(20000101, 'YYYYMMDD')); a DATE
//     value must not be passed to ORA_TO_DATE (wrap it in ORA_TO_CHAR_DATE first);
//   - ORA_GREATEST/ORA_LEAST see only SQLite types: a DATE is an integer
//     there and compares as one;
//   - numeric results are SQLite INTEGER whenever the value is a whole number that fits.
// Aggregates: ORA_VARIANCE, ORA_STDDEV (SUM/AVG/COUNT/MIN/MAX use SQLite's).
//
// Errors are raised through sqlite3_result_error with the full Oracle text
// ("ORA-01722: invalid number"); the caller turns that text back into OraError.
#pragma once

#include <cstdint>
#include <string>

#include "orvixdb/calendar.h"

struct sqlite3;

namespace orvixdb {

// What session-dependent functions (USER, UID, USERENV, SYSDATE) read.
class FunctionEnvironment {
public:
    virtual ~FunctionEnvironment() = default;
    virtual std::string user() const = 0;
    virtual int64_t uid() const = 0;
    virtual std::string userenv(const std::string& parameter) const = 0;  // upper-cased parameter
    // The session's NLS_DATE_FORMAT, used where a DATE meets text without a
    // model (TO_CHAR(d), TO_DATE(s), a DATE argument given as text).
    virtual std::string dateFormat() const { return "DD-MON-RR"; }
};

// Registers every ORA_ function on the connection. env must outlive it.
void registerOracleFunctions(sqlite3* db, const FunctionEnvironment* env);

// Oracle's text form of a NUMBER held as a double: at most 15 significant
// digits, no binary noise, no trailing zeros, ".5" style for |x| < 1.
std::string numberToText(double value);

// Parses Oracle number text (leading/trailing blanks allowed); false when invalid.
bool textToNumber(const std::string& text, double& out, bool& isInteger, int64_t& asInteger);

// DATE values: seconds since 1970-01-01 00:00:00, proleptic Gregorian (their
// parts: orvixdb/calendar.h).
int64_t currentDate();  // SYSDATE, local time, whole seconds

// Format models. Throw OraError on a bad value or model.
std::string formatDate(int64_t secs, const std::string& model);  // TO_CHAR(date, model)
int64_t parseDate(const std::string& text, const std::string& model);  // TO_DATE(text, model)
std::string formatNumber(double value, const std::string& model);  // TO_CHAR(number, model)
double parseNumber(const std::string& text, const std::string& model);  // TO_NUMBER(text, model)

// ROUND/TRUNC of a DATE to a format unit ('YYYY', 'Q', 'MM', 'DD', 'HH', 'MI',
// 'DAY', 'IW', 'WW', 'W', 'CC' ...). ORA-01899 for an unknown unit.
int64_t roundDate(int64_t secs, const std::string& unit);
int64_t truncDate(int64_t secs, const std::string& unit);

// The session's default date format.
inline constexpr const char* kDefaultDateFormat = "DD-MON-RR";

}  // namespace orvixdb
