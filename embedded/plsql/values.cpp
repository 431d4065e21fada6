// Conversions between PL/SQL values and the checks of assignment to a
// declared type.
#include <cmath>

#include "orvixdb/errors.h"
#include "orvixdb/functions.h"
#include "orvixdb/text.h"
#include "program.h"

namespace orvixdb::plsql {

int Program::line(int pos) const {
    int lo = 0, hi = static_cast<int>(lineStarts.size()) - 1;
    while (lo < hi) {
        int mid = (lo + hi + 1) / 2;
        if (lineStarts[mid] <= pos)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo + 1;
}

std::string Program::where(int pos) const {
    std::string l = "line " + std::to_string(line(pos));
    return unitName.empty() ? l : "\"" + unitName + "\", " + l;
}

// Text becomes an Int when textToNumber reports it whole, else a Real; kinds other than Null, Int,
// Real and Text raise ORA-06502.
Value toNumber(const Value& v) {
    switch (v.kind) {
        case Value::Null:
        case Value::Int:
        case Value::Real: return v;
        case Value::Text: {
            double d;
            bool isInt;
            int64_t i;
            if (!textToNumber(v.s, d, isInt, i)) throw oraError(6502, "character to number conversion error");
            return isInt ? Value::integer(i) : Value::real(d);
        }
        default: throw oraError(6502);
    }
}

// NULL gives the empty string; kinds not listed return their string member as it stands.
std::string toText(const Value& v, const std::string& dateFormat) {
    switch (v.kind) {
        case Value::Null: return {};
        case Value::Int: return std::to_string(v.i);
        case Value::Real: return numberToText(v.r);
        case Value::Date: return formatDate(v.i, dateFormat);
        case Value::Raw: return hexText(v.s);
        default: return v.s;
    }
}

namespace {

// Digits before the decimal point of |x| (0 for |x| < 1).
int integerDigits(double x) {
    x = std::fabs(x);
    if (x < 1) return 0;
    // For 999.5, log10 is about 2.9998, floor gives 2 and the result is 3.
    return static_cast<int>(std::floor(std::log10(x))) + 1;
}

Value roundTo(const Value& v, int scale) {
    if (v.kind != Value::Real) return v;
    double f = std::pow(10.0, scale);
    double r = std::round(v.r * f) / f;
    if (scale <= 0 && std::fabs(r) < 9e15) return Value::integer(static_cast<int64_t>(r));
    if (r == std::floor(r) && std::fabs(r) < 9e15) return Value::integer(static_cast<int64_t>(r));
    return Value::real(r);
}

}  // namespace

Value fitValue(const Value& v, const DataType& t, bool notNull, const std::string& dateFormat) {
    // Empty text counts as NULL except for CHAR, which goes on to the string path and is padded
    // there when the CHAR has a length.
    if (v.isNull() || (v.kind == Value::Text && v.s.empty() && t.base != DataType::Char)) {
        if (notNull) throw oraError(6502);
        return Value::null();
    }
    switch (t.base) {
        case DataType::Unknown:
        case DataType::Record: return v;
        case DataType::Boolean: return v;
        case DataType::Number:
        case DataType::Integer: {
            if (v.kind == Value::Date) throw oraError(6502);
            Value n = toNumber(v);
            // After rounding, a Real means the value is beyond 9e15, so it and anything outside
            // ±2147483647 raise ORA-01426. The subtype range applies only when lower <= upper.
            if (t.base == DataType::Integer) {
                n = roundTo(n, 0);
                if (n.kind == Value::Real) throw oraError(1426);
                if (n.i > 2147483647LL || n.i < -2147483647LL) throw oraError(1426);
                if (t.lower <= t.upper && (n.i < t.lower || n.i > t.upper)) throw oraError(6502);
                return n;
            }
            // For NUMBER(5,2), 1234.567 rounds to 1234.57, whose 4 integer digits exceed the 5 - 2
            // = 3 allowed, raising ORA-06502. With only a precision, the scale is taken as 0.
            if (t.scale >= 0 || t.precision > 0) {
                int scale = t.scale >= 0 ? t.scale : 0;
                n = roundTo(n, scale);
                if (t.precision > 0) {
                    double x = n.kind == Value::Int ? static_cast<double>(n.i) : n.r;
                    if (integerDigits(x) > t.precision - scale) throw oraError(6502, "number precision too large");
                }
            }
            return n;
        }
        case DataType::Date: {
            if (v.kind == Value::Date) return v;
            if (v.kind == Value::Text) return Value::date(parseDate(v.s, dateFormat));
            throw oraError(6502);
        }
        case DataType::Raw: {
            if (v.kind == Value::Raw) {
                if (t.length > 0 && static_cast<int>(v.s.size()) > t.length)
                    throw oraError(6502, "raw variable length too long");
                return v;
            }
            // A non-RAW value is turned to text and read as hex, then fitted again as RAW so the
            // length limit applies to the decoded bytes.
            std::string bytes;
            if (!hexBytes(toText(v, dateFormat), bytes)) throw oraError(6502, "hex to raw conversion error");
            return fitValue(Value::raw(bytes), t, notNull, dateFormat);
        }
        default: break;
    }
    std::string s = v.kind == Value::Text ? v.s : toText(v, dateFormat);
    // The length is checked before CHAR padding, so padding never raises this error; a length of 0
    // means no limit.
    if (t.length > 0 && static_cast<int>(s.size()) > t.length)
        throw oraError(6502, "character string buffer too small");
    if (t.base == DataType::Char && t.length > 0) s.resize(static_cast<size_t>(t.length), ' ');
    if (s.empty()) {
        if (notNull) throw oraError(6502);
        return Value::null();
    }
    return Value::text(std::move(s));
}

DataType typeOfColumn(int oraType, int size, int precision, int scale) {
    DataType t;
    switch (oraType) {
        case kVarchar2:
            t.base = DataType::Varchar2;
            t.length = size;
            break;
        case kChar:
            t.base = DataType::Char;
            t.length = size;
            break;
        case kNumber:
            t.base = DataType::Number;
            if (precision > 0) t.precision = precision;
            // The scale is kept unless it is -127 or both precision and scale are 0, so a plain
            // NUMBER column stays unconstrained.
            if (scale != -127 && (precision > 0 || scale != 0)) t.scale = scale;
            break;
        case kDate: t.base = DataType::Date; break;
        case kLong: t.base = DataType::Long; break;
        case kRaw:
        case kLongRaw:
            t.base = DataType::Raw;
            // LONG RAW gets length 0, which fitValue treats as no length limit.
            t.length = oraType == kRaw ? size : 0;
            break;
        case kRowid:
        case kRowidDesc: t.base = DataType::Rowid; break;
        default: t.base = DataType::Varchar2; break;
    }
    return t;
}

}  // namespace orvixdb::plsql
