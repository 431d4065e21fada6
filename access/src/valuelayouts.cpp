// How values are laid out: DATE's seven bytes and the day numbers of date
// arithmetic, the text of a ROWID, and the buffer a NUMBER column is fetched
// into.
#include "orvix/access/oraclequery.h"

#include <algorithm>
#include <cmath>

namespace orvix {

namespace {

const QDate &dayZero()
{
    static const QDate zero(1899, 12, 30);
    return zero;
}

} // namespace

double TOracleQuery::dateTimeToDayNumber(const QDateTime &value)
{
    const double days = double(dayZero().daysTo(value.date()));
    const double fraction = value.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime TOracleQuery::dayNumberToDateTime(double dayNumber)
{
    const double whole = std::trunc(dayNumber);
    const double fraction = std::fabs(dayNumber - whole);
    const QDate date = dayZero().addDays(qint64(whole));
    const QTime time =
        QTime::fromMSecsSinceStartOfDay(int(std::llround(fraction * 86400000.0)) % 86400000);
    return QDateTime(date, time, Qt::UTC);
}

QByteArray TOracleQuery::encodeOracleDate(const QDateTime &value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    QByteArray bytes(7, 0);
    const int year = d.year();
    bytes[0] = char(year / 100 + 100);
    bytes[1] = char(year % 100 + 100);
    bytes[2] = char(d.month());
    bytes[3] = char(d.day());
    bytes[4] = char(t.hour() + 1);
    bytes[5] = char(t.minute() + 1);
    bytes[6] = char(t.second() + 1);
    return bytes;
}

QDateTime TOracleQuery::decodeOracleDate(const char *bytes)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes);
    const int year = b[0] * 100 + b[1] - 10100;
    return QDateTime(QDate(year, b[2], b[3]), QTime(b[4] - 1, b[5] - 1, b[6] - 1), Qt::UTC);
}

QString TOracleQuery::rowidText(unsigned objectNumber, unsigned relativeFile, unsigned block,
                                unsigned row)
{
    if (objectNumber == 0)
        return QString::asprintf("%8.8x.%4.4x.%4.4x", block, row, relativeFile);
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    auto digits = [](unsigned value, int count) {
        QString out(count, QLatin1Char('A'));
        for (int i = count - 1; i >= 0; --i) {
            out[i] = QLatin1Char(alphabet[value & 63]);
            value >>= 6;
        }
        return out;
    };
    return digits(objectNumber, 6) + digits(relativeFile, 3) + digits(block, 6) + digits(row, 3);
}

TOracleQuery::NumberLayout TOracleQuery::numberLayout(int precision, int scale, bool stringsOnly,
                                                      int integerPrecision, int floatPrecision)
{
    // Unconstrained NUMBER (and expressions) describe with precision 0;
    // FLOAT(b) with scale -127 and a binary precision.
    const bool floatColumn = scale == -127 && precision > 0;
    const bool unconstrained = precision == 0 && (scale == 0 || scale == -127);
    // Text wide enough for every value the column can hold.
    int textSize;
    if (unconstrained || floatColumn)
        textSize = 64;
    else if (scale <= 0)
        textSize = precision - scale + 2; // NUMBER(p, -s) holds p + s digits
    else
        textSize = std::max(precision, scale) + 3;
    if (stringsOnly || unconstrained)
        return {otString, textSize, true};
    if (floatColumn) {
        const int decimalDigits = int(std::ceil(precision * 0.30103));
        if (decimalDigits <= 15)
            return {otFloat, 8, false};
        return {otString, textSize, true};
    }
    const int maxInteger = integerPrecision == 0 ? 9 : integerPrecision;
    if (scale <= 0) {
        const int digits = precision - scale;
        if (digits <= maxInteger && digits <= 9)
            return {otInteger, 4, false};
        if (digits <= 15 && (floatPrecision == 0 || precision <= floatPrecision))
            return {otFloat, 8, false};
        return {otString, textSize, true};
    }
    if (precision <= 15 && (floatPrecision == 0 || precision <= floatPrecision))
        return {otFloat, 8, false};
    return {otString, textSize, true};
}

} // namespace orvix
