// Character, numeric, date, conversion and session functions, the operator
// helpers, the column fitting helpers and the aggregates.
#include "sql_fixture.h"

namespace orvixdb::test {
namespace {

// Builds a date from ISO text by pasting the argument between quotes, so the argument must itself
// be a string literal. For example, DT("2000-01-01 00:00:00") becomes one ORA_TO_DATE call that
// reads the text with the YYYY-MM-DD HH24:MI:SS model.
#define DT(text) "ORA_TO_DATE('" text "','YYYY-MM-DD HH24:MI:SS')"
// Wraps a date expression so that its result is rendered as text in the same model DT reads, which
// lets date results be compared as plain strings. An error raised inside the wrapped expression is
// what such a case then expects.
#define ISO(expr) "ORA_TO_CHAR_DATE(" expr ",'YYYY-MM-DD HH24:MI:SS')"

using Functions = SqlFixture;

// Empty text counts as NULL in both NVL variants, so ORA_NVL2('', 1, 2) takes the NULL branch and
// yields 2. A wrong argument count is reported as an error message rather than as a result.
TEST_F(Functions, NullHandling) {
    // Each entry pairs an SQL expression with the text expected from it: <NULL> stands for an SQL
    // NULL, and an error message stands for a failed call. A string function whose result would be
    // empty yields NULL, as SUBSTR does when it starts past the end.
    const Case cases[] = {
        {"ORA_NVL(NULL, 5)", "5"},
        {"ORA_NVL('', 5)", "5"},  // '' is NULL
        {"ORA_NVL('a', 5)", "a"},
        {"ORA_NVL(NULL, '')", "<NULL>"},
        {"ORA_NVL2(NULL, 1, 2)", "2"},
        {"ORA_NVL2('x', 1, 2)", "1"},
        {"ORA_NVL2('', 1, 2)", "2"},
        {"ORA_NVL(1)", "ORA-00938: not enough arguments for function"},
        {"ORA_NVL(1, 2, 3)", "ORA-00939: too many arguments for function"},
        // Functions of NULL are NULL; results that would be '' are NULL.
        {"ORA_UPPER('')", "<NULL>"},
        {"ORA_SUBSTR('abc', 4)", "<NULL>"},
        {"ORA_LTRIM('xxx', 'x')", "<NULL>"},
        {"ORA_REPLACE('abc', 'abc')", "<NULL>"},
        {"ORA_ABS(NULL)", "<NULL>"},
        {"ORA_ADD_MONTHS(NULL, 1)", "<NULL>"},
        {"ORA_ROUND(1.5, NULL)", "<NULL>"},
    };
    check(cases);
}

// Positions count characters, not bytes, so multi-byte text such as 'héllo' indexes like ASCII
// text. Numbers passed where text is expected are converted first, as ORA_SUBSTR(12345, 2, 2) and
// ORA_LENGTH(123.5) show.
TEST_F(Functions, Characters) {
    // SUBSTR with start -3 on a 7-character string begins at 7 - 3 + 1 = 5, giving EF, and
    // fractional arguments are truncated, so 2.9 and 1.9 act as 2 and 1. INSTR finds 'OR' in
    // 'CORPORATE FLOOR' at 2, 5 and 14, so from position 3 the second match is 14. With start -3
    // it scans backwards from position 13 and meets 5 and then 2. Overlapping matches count, so
    // 'AA' occurs a second time in 'AAA' at position 2. LPAD cuts the repeated pad to fit, adding
    // xyx.
    const Case cases[] = {
        {"ORA_SUBSTR('ABCDEFG', 3, 4)", "CDEF"},
        {"ORA_SUBSTR('ABCDEFG', -3, 2)", "EF"},
        {"ORA_SUBSTR('ABCDEFG', 0, 2)", "AB"},
        {"ORA_SUBSTR('ABCDEFG', 2.9, 1.9)", "B"},
        {"ORA_SUBSTR('ABC', 2, 0)", "<NULL>"},
        {"ORA_SUBSTR('ABC', -5)", "<NULL>"},
        {"ORA_SUBSTR('héllo', 2, 3)", "éll"},
        {"ORA_SUBSTR(12345, 2, 2)", "23"},
        {"ORA_INSTR('CORPORATE FLOOR', 'OR', 3, 2)", "14"},
        {"ORA_INSTR('CORPORATE FLOOR', 'OR', -3, 2)", "2"},
        {"ORA_INSTR('CORPORATE FLOOR', 'OR')", "2"},
        {"ORA_INSTR('ABC', 'D')", "0"},
        {"ORA_INSTR('ABC', 'B', 0)", "0"},
        {"ORA_INSTR('AAA', 'AA', 1, 2)", "2"},
        {"ORA_INSTR('ABCABC', 'C', -1)", "6"},
        {"ORA_INSTR('ABC', 'B', 1, 0)", "ORA-01428: argument '0' is out of range"},
        {"ORA_INSTR('héllo', 'l')", "3"},
        {"ORA_LENGTH('héllo')", "5"},
        {"ORA_LENGTH('')", "<NULL>"},
        {"ORA_LENGTH(123.5)", "5"},
        {"ORA_LPAD('abc', 6, 'xy')", "xyxabc"},
        {"ORA_LPAD('abcdef', 3)", "abc"},
        {"ORA_LPAD('7', 3, '0')", "007"},
        {"ORA_RPAD('abc', 5)", "abc  "},
        {"ORA_RPAD('abc', 6, 'xy')", "abcxyx"},
        {"ORA_LPAD('abc', 0)", "<NULL>"},
        {"ORA_RPAD('é', 3, 'ü')", "éüü"},
        {"ORA_LTRIM('xxabcxx', 'x')", "abcxx"},
        {"ORA_LTRIM('  abc')", "abc"},
        {"ORA_RTRIM('abc   ')", "abc"},
        {"ORA_RTRIM('abcxyxy', 'xy')", "abc"},
        {"ORA_LTRIM('   ')", "<NULL>"},
        {"ORA_TRIM('BOTH', 'x', 'xxaxx')", "a"},
        {"ORA_TRIM('LEADING', 'x', 'xxaxx')", "axx"},
        {"ORA_TRIM('TRAILING', 'x', 'xxaxx')", "xxa"},
        {"ORA_TRIM('  a b  ')", "a b"},
        {"ORA_TRIM('BOTH', 'xy', 'a')", "ORA-30001: trim set should have only one character"},
        {"ORA_TRIM('BOTH', NULL, 'a')", "<NULL>"},
        {"ORA_UPPER('abcé')", "ABCé"},
        {"ORA_LOWER('ABC Ü')", "abc Ü"},
        {"ORA_INITCAP('the SOAP-opera 2nd')", "The Soap-Opera 2nd"},
        {"ORA_REPLACE('JACK and JUE', 'J', 'BL')", "BLACK and BLUE"},
        {"ORA_REPLACE('abcabc', 'b')", "acac"},
        {"ORA_REPLACE('abc', NULL, 'x')", "abc"},
        {"ORA_TRANSLATE('2KRW229', '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ', "
         "'9999999999XXXXXXXXXXXXXXXXXXXXXXXXXX')",
         "9XXX999"},
        {"ORA_TRANSLATE('a-b-c', 'a-', 'A')", "Abc"},
        {"ORA_TRANSLATE('abc', 'b', '')", "<NULL>"},
        {"ORA_TRANSLATE('héé', 'é', 'e')", "hee"},
        {"ORA_CHR(65)", "A"},
        {"ORA_CHR(50089)", "é"},
        {"ORA_LENGTHB(ORA_CHR(0))", "1"},
        {"ORA_LENGTHB(ORA_CHR(256))", "2"},
        {"ORA_ASCII('A')", "65"},
        {"ORA_ASCII('é')", "50089"},
        {"ORA_ASCII('')", "<NULL>"},
        {"ORA_CONCAT('a', NULL)", "a"},
        {"ORA_CONCAT(NULL, 'b')", "b"},
        {"ORA_CONCAT(NULL, '')", "<NULL>"},
        {"ORA_CONCAT('x', 0.5)", "x.5"},
        {"ORA_CONCAT(1, 2)", "12"},
        {"ORA_VSIZE('abc')", "3"},
        {"ORA_VSIZE('é')", "2"},
        {"ORA_VSIZE(0)", "1"},
        {"ORA_VSIZE(1)", "2"},
        {"ORA_VSIZE(100)", "2"},
        {"ORA_VSIZE(123)", "3"},
        {"ORA_VSIZE(-1)", "3"},
        {"ORA_VSIZE(0.5)", "2"},
        {"ORA_VSIZE(NULL)", "<NULL>"},
    };
    check(cases);
}

// The byte variants count UTF-8 bytes, and in 'héllo' the é takes bytes 2 and 3. SUBSTRB from byte
// 1 for 2 bytes therefore keeps h and turns the half character into a blank, and INSTRB finds the
// first l at byte 4.
TEST_F(Functions, BytesSoundexRawAndTrigonometry) {
    // SOUNDEX keeps the first letter plus three digits and pads with zeros, so Lee becomes L000;
    // text without letters yields NULL. HEXTORAW reads an odd number of hex digits as if a leading
    // zero were present, so 'abc' comes back as 0ABC. Where both TRIM argument orders could apply,
    // ORA_TRIM('BOTH', 'BOTH', 'B') trims B from the source BOTH, giving OTH. A two-argument call
    // whose second argument is not a mode is an argument-count error.
    const Case cases[] = {
        {"ORA_LENGTHB('héllo')", "6"},
        {"ORA_SUBSTRB('héllo', 2, 2)", "é"},
        {"ORA_SUBSTRB('héllo', 1, 2)", "h "},  // a cut character becomes blanks
        {"ORA_SUBSTRB('héllo', 3, 2)", " l"},
        {"ORA_SUBSTRB('héllo', -2)", "lo"},
        {"ORA_INSTRB('héllo', 'l')", "4"},
        {"ORA_INSTRB('héllo', 'l', -1)", "5"},
        {"ORA_SOUNDEX('Smythe')", "S530"},
        {"ORA_SOUNDEX('Ashcraft')", "A261"},
        {"ORA_SOUNDEX('Tymczak')", "T522"},
        {"ORA_SOUNDEX('Pfister')", "P236"},
        {"ORA_SOUNDEX('Lee')", "L000"},
        {"ORA_SOUNDEX('123')", "<NULL>"},
        {"ORA_RAWTOHEX(x'0aff')", "0AFF"},
        {"ORA_RAWTOHEX(ORA_HEXTORAW('abc'))", "0ABC"},
        {"ORA_HEXTORAW('zz')", "ORA-01465: invalid hex number"},
        {"ORA_BITAND(12, 10)", "8"},
        {"ORA_SIN(0)", "0"},
        {"ORA_COS(0)", "1"},
        {"ORA_TANH(0.5)", ".46211715726001"},
        {"ORA_ASIN(2)", "ORA-01428: argument '2' is out of range"},
        {"ORA_ATAN2(1, 1)", ".785398163397448"},
        {"ORA_NLS_UPPER('abc', 'NLS_SORT = BINARY')", "ABC"},
        {"ORA_NLS_INITCAP('mcdonald')", "Mcdonald"},
        // TRIM also takes (source, mode [, char]).
        {"ORA_TRIM('xxaxx', 'LEADING', 'x')", "axx"},
        {"ORA_TRIM('  a  ', 'TRAILING')", "  a"},
        {"ORA_TRIM('BOTH', 'B', 'BOTHB')", "OTH"},
        {"ORA_TRIM('BOTH', 'BOTH', 'B')", "OTH"},
        {"ORA_TRIM('x', 'a')", "ORA-00938: not enough arguments for function"},
    };
    check(cases);
}

// A % may match nothing or several characters, and the matcher must retry at later positions, as
// 'a%b%d' on 'abcbd' shows. An _ matches one whole character even when that character is
// multi-byte.
TEST_F(Functions, Like) {
    // After an escape character only %, _ or the escape itself may follow. Anything else, or an
    // escape at the end of the pattern, raises ORA-01424, and an escape text longer than one
    // character raises ORA-01425. A NULL or empty subject yields NULL, not 0.
    const Case cases[] = {
        {"ORA_LIKE('ABC', 'A%')", "1"},
        {"ORA_LIKE('abc', 'A%')", "0"},  // case-sensitive
        {"ORA_LIKE('ABC', '_B_')", "1"},
        {"ORA_LIKE('ABC', '_B')", "0"},
        {"ORA_LIKE('aXbXc', 'a%c')", "1"},
        {"ORA_LIKE('abcbd', 'a%b%d')", "1"},
        {"ORA_LIKE('abc', '%%c')", "1"},
        {"ORA_LIKE('héllo', 'h_llo')", "1"},
        {"ORA_LIKE('A_C', 'A\\_C', '\\')", "1"},
        {"ORA_LIKE('ABC', 'A\\_C', '\\')", "0"},
        {"ORA_LIKE('50%', '50\\%', '\\')", "1"},
        {"ORA_LIKE('a\\b', 'a\\\\b', '\\')", "1"},
        {"ORA_LIKE('abc', 'a\\b', '\\')", "ORA-01424: missing or illegal character following the escape character"},
        {"ORA_LIKE('abc', 'abc\\', '\\')", "ORA-01424: missing or illegal character following the escape character"},
        {"ORA_LIKE('abc', 'a%', 'xy')", "ORA-01425: escape character must be character string of length 1"},
        {"ORA_LIKE(NULL, '%')", "<NULL>"},
        {"ORA_LIKE('', '%')", "<NULL>"},
    };
    check(cases);
}

// Rounding is done in decimal, not binary: 2.675 is stored as slightly less than that in binary,
// yet ROUND to 2 places gives 2.68. Halves round away from zero, so -2.5 gives -3, and ROUND(2.4)
// comes back with the integer type.
TEST_F(Functions, Numbers) {
    // MOD takes the sign of the dividend, so -11 mod 4 is -3 and 11 mod -4 is 3. A zero divisor
    // returns the dividend, and the smallest 64-bit integer mod -1 gives 0 instead of overflowing.
    // POWER with a negative base accepts only whole exponents, and LOG takes the base first and
    // rejects base 1. GREATEST converts its arguments to the type of the first one, so after 1 the
    // text '3' compares as a number and 'x' fails. LEAST with any NULL argument is NULL.
    const Case cases[] = {
        {"ORA_ROUND(15.193, 1)", "15.2"},
        {"ORA_ROUND(15.193, -1)", "20"},
        {"ORA_ROUND(-2.5)", "-3"},
        {"ORA_ROUND(2.5)", "3"},
        {"ORA_ROUND(2.675, 2)", "2.68"},
        {"ORA_ROUND(1250, -2)", "1300"},
        {"ORA_ROUND(1234, 2)", "1234"},
        {"ORA_ROUND(0.1 + 0.2, 20)", ".3"},
        {"ORA_ROUND('1.55', 1)", "1.6"},
        {"typeof(ORA_ROUND(2.4))", "integer"},
        {"ORA_TRUNC(15.79, 1)", "15.7"},
        {"ORA_TRUNC(15.79, -1)", "10"},
        {"ORA_TRUNC(-2.5)", "-2"},
        {"ORA_ROUND('x')", "ORA-01722: invalid number"},
        {"ORA_MOD(11, 4)", "3"},
        {"ORA_MOD(-11, 4)", "-3"},
        {"ORA_MOD(11, -4)", "3"},
        {"ORA_MOD(11, 0)", "11"},
        {"ORA_MOD(5.5, 2)", "1.5"},
        {"ORA_MOD(0.3, 0.1)", "0"},
        {"ORA_MOD(-9223372036854775807 - 1, -1)", "0"},
        {"ORA_ABS(-5)", "5"},
        {"ORA_ABS(-5.5)", "5.5"},
        {"ORA_SIGN(-3.2)", "-1"},
        {"ORA_SIGN(0)", "0"},
        {"ORA_CEIL(15.7)", "16"},
        {"ORA_CEIL(-15.7)", "-15"},
        {"ORA_CEIL(0.1 + 0.2)", "1"},
        {"ORA_CEIL(0.1 * 3 * 10)", "3"},  // 3.0000000000000004 in binary
        {"ORA_FLOOR(-15.7)", "-16"},
        {"ORA_FLOOR(15.7)", "15"},
        {"ORA_POWER(3, 2)", "9"},
        {"ORA_POWER(2, -1)", ".5"},
        {"ORA_POWER(2, 62)", "4611686018427387904"},
        {"ORA_POWER(-1, 3)", "-1"},
        {"ORA_POWER(-2, 3)", "-8"},
        {"ORA_POWER(4, 0.5)", "2"},
        {"ORA_POWER(-2, 0.5)", "ORA-01428: argument '-2' is out of range"},
        {"ORA_SQRT(25)", "5"},
        {"ORA_SQRT(2)", "1.4142135623731"},
        {"ORA_SQRT(-1)", "ORA-01428: argument '-1' is out of range"},
        {"ORA_EXP(1)", "2.71828182845905"},
        {"ORA_LN(1)", "0"},
        {"ORA_LN(0)", "ORA-01428: argument '0' is out of range"},
        {"ORA_LOG(10, 100)", "2"},
        {"ORA_LOG(10, 1000)", "3"},
        {"ORA_LOG(2, 8)", "3"},
        {"ORA_LOG(1, 8)", "ORA-01428: argument '1' is out of range"},
        {"ORA_LOG(10, -0.5)", "ORA-01428: argument '-.5' is out of range"},
        {"ORA_GREATEST(1, '3', 2)", "3"},
        {"ORA_GREATEST('apple', 'banana')", "banana"},
        {"ORA_GREATEST('10', 9)", "9"},  // compared as text: the first argument is text
        {"ORA_LEAST(3, 1, 2)", "1"},
        {"ORA_LEAST(3, 1, NULL)", "<NULL>"},
        {"ORA_GREATEST(1, 'x')", "ORA-01722: invalid number"},
    };
    check(cases);
}

// ORA_DIV returns an integer when the quotient is whole, as with 6 / 3, and a decimal otherwise;
// text operands are converted first. A NULL operand gives NULL before the divisor is tested, so
// NULL / 0 is not an error.
TEST_F(Functions, OperatorHelpers) {
    // A text number beyond the double range is reported as an invalid number. POWER overflows from
    // 10^126 upward, 10^125 is still returned in exponent form, and 10^-131 underflows to 0.
    const Case cases[] = {
        {"ORA_DIV(7, 2)", "3.5"},
        {"ORA_DIV(6, 3)", "2"},
        {"typeof(ORA_DIV(6, 3))", "integer"},
        {"ORA_DIV(1, 4)", ".25"},
        {"ORA_DIV('10', '4')", "2.5"},
        {"ORA_DIV(1, 0)", "ORA-01476: divisor is equal to zero"},
        {"ORA_DIV(1.5, 0.0)", "ORA-01476: divisor is equal to zero"},
        {"ORA_DIV('x', 1)", "ORA-01722: invalid number"},
        {"ORA_DIV(NULL, 0)", "<NULL>"},
        {"ORA_TO_NUMBER('1e400')", "ORA-01722: invalid number"},
        {"ORA_POWER(10, 400)", "ORA-01426: numeric overflow"},
        {"ORA_POWER(10, 126)", "ORA-01426: numeric overflow"},
        {"ORA_POWER(10, 125)", "1.0000E+125"},
        {"ORA_POWER(10, -131)", "0"},
    };
    check(cases);
}

// ADD_MONTHS keeps the day of month but clamps it to the last day of the target month. A source on
// the last day of its month lands on the last day of the target, so April 30 plus one month is May
// 31. Fractional months are truncated, so 1.9 adds one month.
TEST_F(Functions, Dates) {
    // MONTHS_BETWEEN is a whole number, ignoring the time, when both dates share a day of month or
    // both are last days. Otherwise the remainder is divided by 31 days with the time included:
    // 1995-02-02 minus 1995-01-01 is 1 + 1/31 = 1.03225806451613, and 1.5 days gives 1.5 / 31.
    // DATE_ADD and DATE_DIFF work in days, so 1/24 is one hour and 1/86400 one second. A whole-day
    // difference has the integer type, and a result past year 9999 raises ORA-01841.
    const Case cases[] = {
        {ISO("ORA_ADD_MONTHS(" DT("2000-01-31 10:00:00") ", 1)"), "2000-02-29 10:00:00"},
        {ISO("ORA_ADD_MONTHS(" DT("2000-02-29 00:00:00") ", 12)"), "2001-02-28 00:00:00"},
        {ISO("ORA_ADD_MONTHS(" DT("2000-04-30 00:00:00") ", 1)"), "2000-05-31 00:00:00"},  // last day stays last
        {ISO("ORA_ADD_MONTHS(" DT("2000-01-15 00:00:00") ", -1)"), "1999-12-15 00:00:00"},
        {ISO("ORA_ADD_MONTHS(" DT("2000-01-15 00:00:00") ", 1.9)"), "2000-02-15 00:00:00"},
        {ISO("ORA_ADD_MONTHS('15-JAN-00', 1)"), "2000-02-15 00:00:00"},
        {ISO("ORA_ADD_MONTHS(" DT("9999-12-01 00:00:00") ", 1)"),
         "ORA-01841: (full) year must be between -4713 and +9999, and not be 0"},
        {"ORA_MONTHS_BETWEEN(" DT("1995-02-02 00:00:00") ", " DT("1995-01-01 00:00:00") ")", "1.03225806451613"},
        {"ORA_MONTHS_BETWEEN(" DT("2000-03-31 00:00:00") ", " DT("2000-02-29 00:00:00") ")", "1"},
        {"ORA_MONTHS_BETWEEN(" DT("2000-02-29 00:00:00") ", " DT("2000-01-31 12:00:00") ")", "1"},
        {"ORA_MONTHS_BETWEEN(" DT("2000-01-15 00:00:00") ", " DT("2000-03-15 11:00:00") ")", "-2"},
        {"ORA_MONTHS_BETWEEN(" DT("2000-01-02 12:00:00") ", " DT("2000-01-01 00:00:00") ")", ".0483870967741935"},
        {"ORA_MONTHS_BETWEEN(" DT("2000-01-01 12:00:00") ", " DT("2000-01-01 00:00:00") ")", "0"},  // same day
        {ISO("ORA_LAST_DAY(" DT("2000-02-15 08:30:00") ")"), "2000-02-29 08:30:00"},
        {ISO("ORA_LAST_DAY(" DT("1900-02-15 00:00:00") ")"), "1900-02-28 00:00:00"},
        {ISO("ORA_NEXT_DAY(" DT("2000-02-29 13:00:00") ", 'TUESDAY')"), "2000-03-07 13:00:00"},
        {ISO("ORA_NEXT_DAY(" DT("2000-02-29 13:00:00") ", 'wed')"), "2000-03-01 13:00:00"},
        {ISO("ORA_NEXT_DAY(" DT("2000-02-29 13:00:00") ", 'Monday')"), "2000-03-06 13:00:00"},
        {"ORA_NEXT_DAY(" DT("2000-02-29 13:00:00") ", 'XX')", "ORA-01846: not a valid day of the week"},
        {ISO("ORA_DATE_ADD(" DT("2000-02-29 13:05:09") ", ORA_DIV(1, 24))"), "2000-02-29 14:05:09"},
        {ISO("ORA_DATE_ADD(" DT("2000-02-29 13:05:09") ", ORA_DIV(1, 86400))"), "2000-02-29 13:05:10"},
        {ISO("ORA_DATE_ADD(" DT("2000-02-29 12:00:00") ", 1.5)"), "2000-03-02 00:00:00"},
        {ISO("ORA_DATE_ADD(" DT("2000-03-01 00:00:00") ", -1)"), "2000-02-29 00:00:00"},
        {ISO("ORA_DATE_ADD(" DT("9999-12-31 00:00:00") ", 1)"),
         "ORA-01841: (full) year must be between -4713 and +9999, and not be 0"},
        {"ORA_DATE_DIFF(" DT("2000-03-01 00:00:00") ", " DT("2000-02-28 00:00:00") ")", "2"},
        {"ORA_DATE_DIFF(" DT("2000-03-01 06:00:00") ", " DT("2000-03-01 18:00:00") ")", "-.5"},
        {"typeof(ORA_DATE_DIFF(" DT("2000-03-01 00:00:00") ", " DT("2000-02-28 00:00:00") "))", "integer"},
    };
    check(cases);
}

// TRUNC_DATE cuts to the start of the unit, or to midnight when no unit is given. 2000-02-29 is a
// Tuesday, so DAY goes back to Sunday the 27th and IW to Monday the 28th. WW goes to the 26th
// because 2000-01-01 was a Saturday, and W stays on the 29th because February 1 was a Tuesday. CC
// starts centuries at years ending in 01, so 2000 falls in the century that starts in 1901.
TEST_F(Functions, RoundAndTruncDates) {
// This fixed Tuesday at 13:05:09 is used by most cases. It is undefined after the array, so the
// name stays local to this test.
#define LEAPDAY DT("2000-02-29 13:05:09")
    // IYYY goes to the Monday that starts the ISO year, so 2005-01-01 truncates to 2003-12-29.
    // ROUND_DATE goes to the nearer boundary: with no unit, a time after noon moves to the next
    // day. Months round up from the 16th, quarters from the 16th of their second month, years from
    // July 1 and centuries from years ending in 51. An unlisted unit such as SS raises ORA-01899,
    // and a NULL unit gives NULL.
    const Case cases[] = {
        {ISO("ORA_TRUNC_DATE(" LEAPDAY ")"), "2000-02-29 00:00:00"},
        {ISO("ORA_TRUNC_DATE(" LEAPDAY ", 'YYYY')"), "2000-01-01 00:00:00"},
        {ISO("ORA_TRUNC_DATE(" LEAPDAY ", 'year')"), "2000-01-01 00:00:00"},
        {ISO("ORA_TRUNC_DATE(" LEAPDAY ", 'Q')"), "2000-01-01 00:00:00"},
        {ISO("ORA_TRUNC_DATE(" LEAPDAY ", 'MM')"), "2000-02-01 00:00:00"},
        {ISO("ORA_TRUNC_DATE(" LEAPDAY ", 'HH')"), "2000-02-29 13:00:00"},
        {ISO("ORA_TRUNC_DATE(" LEAPDAY ", 'MI')"), "2000-02-29 13:05:00"},
        {ISO("ORA_TRUNC_DATE(" LEAPDAY ", 'DAY')"), "2000-02-27 00:00:00"},  // Sunday
        {ISO("ORA_TRUNC_DATE(" LEAPDAY ", 'IW')"), "2000-02-28 00:00:00"},   // Monday
        {ISO("ORA_TRUNC_DATE(" LEAPDAY ", 'WW')"), "2000-02-26 00:00:00"},   // weekday of Jan 1
        {ISO("ORA_TRUNC_DATE(" LEAPDAY ", 'W')"), "2000-02-29 00:00:00"},    // weekday of the 1st
        {ISO("ORA_TRUNC_DATE(" LEAPDAY ", 'CC')"), "1901-01-01 00:00:00"},
        {ISO("ORA_TRUNC_DATE(" DT("2001-01-01 00:00:00") ", 'CC')"), "2001-01-01 00:00:00"},
        {ISO("ORA_TRUNC_DATE(" DT("2005-01-01 00:00:00") ", 'IYYY')"), "2003-12-29 00:00:00"},
        {ISO("ORA_ROUND_DATE(" LEAPDAY ")"), "2000-03-01 00:00:00"},
        {ISO("ORA_ROUND_DATE(" DT("2000-02-29 11:59:59") ")"), "2000-02-29 00:00:00"},
        {ISO("ORA_ROUND_DATE(" LEAPDAY ", 'YYYY')"), "2000-01-01 00:00:00"},
        {ISO("ORA_ROUND_DATE(" DT("2000-07-01 00:00:00") ", 'YYYY')"), "2001-01-01 00:00:00"},
        {ISO("ORA_ROUND_DATE(" DT("2000-02-16 00:00:00") ", 'MM')"), "2000-03-01 00:00:00"},
        {ISO("ORA_ROUND_DATE(" DT("2000-02-15 23:59:59") ", 'MM')"), "2000-02-01 00:00:00"},
        {ISO("ORA_ROUND_DATE(" LEAPDAY ", 'Q')"), "2000-04-01 00:00:00"},
        {ISO("ORA_ROUND_DATE(" DT("2000-02-15 00:00:00") ", 'Q')"), "2000-01-01 00:00:00"},
        {ISO("ORA_ROUND_DATE(" LEAPDAY ", 'HH')"), "2000-02-29 13:00:00"},
        {ISO("ORA_ROUND_DATE(" DT("2000-02-29 13:30:00") ", 'HH24')"), "2000-02-29 14:00:00"},
        {ISO("ORA_ROUND_DATE(" LEAPDAY ", 'MI')"), "2000-02-29 13:05:00"},
        {ISO("ORA_ROUND_DATE(" LEAPDAY ", 'DAY')"), "2000-02-27 00:00:00"},
        {ISO("ORA_ROUND_DATE(" DT("2000-03-01 12:00:00") ", 'DAY')"), "2000-03-05 00:00:00"},
        {ISO("ORA_ROUND_DATE(" LEAPDAY ", 'IW')"), "2000-02-28 00:00:00"},
        {ISO("ORA_ROUND_DATE(" DT("2000-03-02 12:00:00") ", 'IW')"), "2000-03-06 00:00:00"},
        {ISO("ORA_ROUND_DATE(" DT("2000-03-02 12:00:00") ", 'WW')"), "2000-03-04 00:00:00"},
        {ISO("ORA_ROUND_DATE(" DT("1950-06-01 00:00:00") ", 'CC')"), "1901-01-01 00:00:00"},
        {ISO("ORA_ROUND_DATE(" DT("1951-01-01 00:00:00") ", 'CC')"), "2001-01-01 00:00:00"},
        {"ORA_TRUNC_DATE(" LEAPDAY ", 'SS')", "ORA-01899: bad precision specifier"},
        {"ORA_TRUNC_DATE(" LEAPDAY ", NULL)", "<NULL>"},
    };
#undef LEAPDAY
    check(cases);
}

TEST_F(Functions, ColumnFitting) {
    // A NULL scale acts as 0. NULL precision and scale keep 1.25 unchanged, yet 0.1 + 0.2 comes
    // back equal to 0.3. FIT_VARCHAR and FIT_CHAR measure width in UTF-8 bytes, so 'éé' needs 4
    // bytes and does not fit in 3. FIT_CHAR pads with blanks up to the width and keeps trailing
    // blanks when measuring, so 'abcd ' is too long for 4.
    const Case cases[] = {
        {"ORA_FIT_NUMBER(123.456, 5, 2)", "123.46"},
        {"ORA_FIT_NUMBER(1234.5, 5, 2)", "ORA-01438: value larger than specified precision allowed for this column"},
        {"ORA_FIT_NUMBER(999.999, 5, 2)", "ORA-01438: value larger than specified precision allowed for this column"},
        {"ORA_FIT_NUMBER(-999.994, 5, 2)", "-999.99"},
        {"ORA_FIT_NUMBER(12345, 5, -2)", "12300"},
        {"ORA_FIT_NUMBER(1234567, 5, -2)", "1234600"},
        {"ORA_FIT_NUMBER(123456789, 5, -2)", "ORA-01438: value larger than specified precision allowed for this column"},
        {"ORA_FIT_NUMBER(0.000123, 2, 5)", ".00012"},
        {"ORA_FIT_NUMBER(0.001234, 2, 5)", "ORA-01438: value larger than specified precision allowed for this column"},
        {"ORA_FIT_NUMBER(99999, 5, 0)", "99999"},
        {"ORA_FIT_NUMBER(-99999, 5, 0)", "-99999"},
        {"ORA_FIT_NUMBER(100000, 5, 0)", "ORA-01438: value larger than specified precision allowed for this column"},
        {"ORA_FIT_NUMBER(-100000, 5, 0)", "ORA-01438: value larger than specified precision allowed for this column"},
        {"ORA_FIT_NUMBER(999, 5, 2)", "999"},
        {"ORA_FIT_NUMBER(1000, 5, 2)", "ORA-01438: value larger than specified precision allowed for this column"},
        {"ORA_FIT_NUMBER(0, 2, 5)", "0"},
        {"ORA_FIT_NUMBER(1, 2, 5)", "ORA-01438: value larger than specified precision allowed for this column"},
        {"ORA_FIT_NUMBER(9223372036854775807, 38, 0)", "9223372036854775807"},
        {"ORA_FIT_NUMBER(9223372036854775807, 18, 0)", "ORA-01438: value larger than specified precision allowed for this column"},
        {"ORA_FIT_NUMBER(7.5, 2, 0)", "8"},
        {"ORA_FIT_NUMBER(7.5, 2, NULL)", "8"},
        {"ORA_FIT_NUMBER('12', 3, 0)", "12"},
        {"ORA_FIT_NUMBER('x', 3, 0)", "ORA-01722: invalid number"},
        {"ORA_FIT_NUMBER(1.25, NULL, NULL)", "1.25"},
        {"ORA_FIT_NUMBER(0.1 + 0.2, NULL, NULL) = 0.3", "1"},
        {"ORA_FIT_NUMBER(0.1 + 0.2, 10, 2) = 0.3", "1"},
        {"typeof(ORA_FIT_NUMBER(2.0, NULL, NULL))", "integer"},
        {"ORA_FIT_NUMBER(NULL, 3, 0)", "<NULL>"},
        {"ORA_FIT_VARCHAR('abc', 3)", "abc"},
        {"ORA_FIT_VARCHAR('abcd', 3)", "ORA-01401: inserted value too large for column"},
        {"ORA_FIT_VARCHAR('éé', 3)", "ORA-01401: inserted value too large for column"},  // bytes
        {"ORA_FIT_VARCHAR(12.5, 4)", "12.5"},
        {"ORA_FIT_VARCHAR('', 3)", "<NULL>"},
        {"ORA_FIT_CHAR('ab', 4)", "ab  "},
        {"ORA_FIT_CHAR('abcd ', 4)", "ORA-01401: inserted value too large for column"},
        {"ORA_FIT_CHAR('é', 3)", "é "},  // the width counts bytes
        {"ORA_FIT_CHAR('abcde', 4)", "ORA-01401: inserted value too large for column"},
        {"ORA_FIT_CHAR(NULL, 4)", "<NULL>"},
    };
    check(cases);
}

// The expected user, id, language and session id must match the session the fixture provides.
// USERENV names match regardless of case, TERMINAL yields NULL, SESSIONID comes back as an
// integer, and an unknown name raises ORA-02003.
TEST_F(Functions, Session) {
    const Case cases[] = {
        {"ORA_USER()", "SCOTT"},
        {"ORA_UID()", "57"},
        {"ORA_USERENV('language')", "AMERICAN_AMERICA.AL32UTF8"},
        {"ORA_USERENV('TERMINAL')", "<NULL>"},
        {"typeof(ORA_USERENV('sessionid'))", "integer"},
        {"ORA_USERENV('SESSIONID')", "4711"},
        {"ORA_USERENV('NO_SUCH')", "ORA-02003: invalid USERENV parameter"},
    };
    check(cases);
    // SYSDATE is read between two readings of currentDate, so its integer value must fall inside
    // that window.
    int64_t before = currentDate();
    int64_t now = std::stoll(eval("ORA_SYSDATE()"));
    EXPECT_GE(now, before);
    EXPECT_LE(now, currentDate());
    EXPECT_EQ(now % 1, 0);
}

// ALTER SESSION SET NLS_DATE_FORMAT reaches every place a DATE meets text without a model.
TEST_F(Functions, SessionDateFormat) {
    // The format is set before the cases run, so every DATE conversion without a model in the
    // array uses it. Each test gets its own fixture object, so the change does not reach other
    // tests.
    env_.format = "YYYY-MM-DD HH24:MI";
    // With the format changed, text without a model is read by it, so '1999-12-31 23:59' parses
    // and gets zero seconds. Text in the DD-MON-YY shape, which the Dates test accepts, now fails.
    const Case cases[] = {
        {"ORA_TO_CHAR_DATE(" DT("2000-02-29 13:05:09") ")", "2000-02-29 13:05"},
        {"ORA_TO_CHAR_DATE(ORA_TO_DATE('1999-12-31 23:59'), 'DD.MM.YYYY HH24:MI:SS')", "31.12.1999 23:59:00"},
        {"ORA_TO_CHAR_DATE(ORA_ADD_MONTHS('2000-01-31 10:00', 1), 'DD.MM.YYYY')", "29.02.2000"},
        {"ORA_TO_DATE('29-FEB-00')", "ORA-01847: day of month must be between 1 and last day of month"},
    };
    check(cases);
}

// Registering the functions with a null environment still succeeds, and the session functions then
// return NULL instead of failing. A bare in-memory SQLite database is used so that no fixture
// state is involved.
TEST(FunctionsWithoutEnvironment, SessionFunctionsAreNull) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    registerOracleFunctions(db, nullptr);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT ORA_USER(), ORA_UID()", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_type(st, 0), SQLITE_NULL);
    EXPECT_EQ(sqlite3_column_type(st, 1), SQLITE_NULL);
    // The statement is finalized before the database is closed, because sqlite3_close refuses to
    // close while prepared statements remain.
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// Adds two tables on top of the base fixture. In t, group 1 holds 1 to 4, group 2 has one row,
// group 3 holds only NULL, and group 4 contains a duplicate so that DISTINCT changes the result.
class Aggregates : public SqlFixture {
protected:
    void SetUp() override {
        // The base SetUp runs first so that the connection exists before the tables are created.
        SqlFixture::SetUp();
        exec("CREATE TABLE t(g, x); INSERT INTO t VALUES (1, 1), (1, 2), (1, 3), (1, 4), (2, 7), (3, NULL),"
             " (4, 1), (4, 1), (4, 3)");
        // The salaries of the classic demo EMP table.
        exec("CREATE TABLE emp(sal); INSERT INTO emp VALUES (800), (1600), (1250), (2975), (1250), (2850),"
             " (2450), (3000), (5000), (1500), (1100), (950), (3000), (1300)");
    }
};

// VARIANCE is the sample variance, divided by the row count minus one, and a single row gives 0
// rather than NULL. For group 4, with values 1, 1 and 3, the mean is 5/3 and the squared
// deviations sum to 24/9; divided by 2 that is 1.33333333333333. With DISTINCT only 1 and 3
// remain, giving 2 / 1 = 2. NULLs are skipped, so a group of only NULLs is NULL, like an empty
// group. Text that is not a number raises ORA-01722.
TEST_F(Aggregates, VarianceAndStddev) {
    const Case cases[] = {
        {"ORA_VARIANCE(x) FROM t WHERE g = 1", "1.66666666666667"},
        {"ORA_STDDEV(x) FROM t WHERE g = 1", "1.29099444873581"},
        {"ORA_VARIANCE(x) FROM t WHERE g = 2", "0"},  // one row
        {"ORA_STDDEV(x) FROM t WHERE g = 2", "0"},
        {"ORA_VARIANCE(x) FROM t WHERE g = 3", "<NULL>"},  // only NULLs
        {"ORA_VARIANCE(x) FROM t WHERE g = 99", "<NULL>"},  // no rows
        {"ORA_VARIANCE(x) FROM t WHERE g = 4", "1.33333333333333"},
        {"ORA_VARIANCE(sal) FROM emp", "1398313.87362637"},
        {"ORA_STDDEV(sal) FROM emp", "1182.50322351627"},
        {"ORA_STDDEV(DISTINCT sal) FROM emp", "1229.95095677047"},
        {"ORA_VARIANCE(DISTINCT x) FROM t WHERE g = 4", "2"},
        {"ORA_VARIANCE(x) FROM (SELECT 'a' AS x)", "ORA-01722: invalid number"},
        {"ORA_VARIANCE(x) FROM (SELECT '2' AS x UNION ALL SELECT '4')", "2"},
    };
    check(cases);
}

}  // namespace
}  // namespace orvixdb::test
