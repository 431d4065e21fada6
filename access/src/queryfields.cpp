// The columns of a query: their description and the current row's values.
#include "orvix/access/oraclequery.h"

#include "ociapi.h"
#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclesession.h"
#include "querysupport.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvix {

using namespace querysupport;

namespace {

// Parses with the C locale so the result does not depend on the user's locale. When that fails and
// the text holds a comma, every comma becomes a point and parsing is tried again; as a last try a
// leading '.' or '-.' gets a zero put in front. Returns false when no attempt succeeds, and value
// is then not meaningful.
bool parseNumberText(QString text, double &value)
{
    text = text.trimmed();
    bool ok = false;
    value = QLocale::c().toDouble(text, &ok);
    if (!ok && text.contains(QLatin1Char(','))) {
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        value = QLocale::c().toDouble(text, &ok);
    }
    if (!ok) {
        // ".5" and "-.5" as Oracle prints them.
        if (text.startsWith(QLatin1Char('.')))
            value = QLocale::c().toDouble(QLatin1Char('0') + text, &ok);
        else if (text.startsWith(QLatin1String("-.")))
            value = QLocale::c().toDouble(QStringLiteral("-0") + text.mid(1), &ok);
    }
    return ok;
}

// The end of a conversion error's text.
QLatin1String conversionTarget(int type)
{
    // Any type other than String, Integer and Float, Date included, ends the message with the Date
    // wording.
    switch (type) {
    case otString:
        return QLatin1String(" to a String");
    case otInteger:
        return QLatin1String(" to an Integer");
    case otFloat:
        return QLatin1String(" to a Float");
    default:
        return QLatin1String(" to a Date");
    }
}

// The locale's long time format without its time-zone part: an Oracle DATE
// is a wall-clock time that belongs to no zone, so naming the machine's zone
// ("10:10:10 CET") would claim what the value does not say.
QString timeFormatWithoutZone(const QLocale &locale)
{
    // Drops each unquoted run of 't' letters together with the spaces before it, and copies quoted
    // literals unchanged, so "HH:mm:ss t" becomes "HH:mm:ss".
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            out += c;
        } else if (!quoted && c == QLatin1Char('t')) {
            while (i + 1 < format.size() && format.at(i + 1) == QLatin1Char('t'))
                ++i;
            while (!out.isEmpty() && out.back().isSpace())
                out.chop(1);
        } else {
            out += c;
        }
    }
    return out.trimmed();
}

// A date as text: the short date, and the long time when it has one.
QString dateText(const QDateTime &when)
{
    const QLocale locale;
    QString text = locale.toString(when.date(), QLocale::ShortFormat);
    // A time of exactly midnight shows only the date; any other time, even one second past, adds
    // the time part.
    if (when.time() != QTime(0, 0))
        text += QLatin1Char(' ') + locale.toString(when.time(), timeFormatWithoutZone(locale));
    return text;
}

} // namespace

const TFieldData &TOracleQuery::fieldAt(int i) const
{
    // The index check shared by the description getters, which work in any row state, unlike
    // fieldForRead.
    if (i < 0 || i >= FieldCount())
        throw EAccessError(QStringLiteral("Field %1 does not exist").arg(i));
    return *m_fields[i];
}

const TFieldData &TOracleQuery::fieldForRead(int i) const
{
    // Reading past the last row is refused before the index is checked, so a bad index after Eof
    // reports the Eof error.
    if (m_eof)
        throw EAccessError(QStringLiteral("You cannot access field data beyond Eof"));
    return fieldAt(i);
}

QString TOracleQuery::FieldName(int i) const
{
    return fieldAt(i).Name;
}
int TOracleQuery::FieldType(int i) const
{
    return fieldAt(i).ExternalType;
}
int TOracleQuery::FieldInternalType(int i) const
{
    return fieldAt(i).InternalType;
}
int TOracleQuery::FieldSize(int i) const
{
    const TFieldData &f = fieldAt(i);
    // Only string columns report a size: the buffer width less the byte kept for the terminating
    // zero, so BufferSize 21 gives 20. Every other type reports 0.
    return f.ExternalType == otString ? f.BufferSize - 1 : 0;
}
int TOracleQuery::FieldPrecision(int i) const
{
    return fieldAt(i).Precision;
}
int TOracleQuery::FieldScale(int i) const
{
    return fieldAt(i).Scale;
}
bool TOracleQuery::FieldOptional(int i) const
{
    return fieldAt(i).Nullable;
}

int TOracleQuery::FieldIndex(const QString &name) const
{
    // The match ignores case; with two columns of the same name the first one wins, and -1 means
    // no match.
    for (int i = 0; i < FieldCount(); ++i)
        if (m_fields[i]->Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TOracleQuery::FieldIndexOrRaise(const QString &name) const
{
    const int i = FieldIndex(name);
    // Same lookup as FieldIndex, but a missing name becomes an EAccessError instead of -1.
    if (i < 0)
        throw EAccessError(QStringLiteral("Field ") + name + QStringLiteral(" does not exist"));
    return i;
}

bool TOracleQuery::isNullAt(const TFieldData &f) const
{
    // LONG and LONG RAW columns keep a single indicator for the row being read; other columns have
    // one indicator per fetched row, chosen by m_currentIndex.
    if (f.ExternalType == otLong || f.ExternalType == otLongRaw)
        return f.LongIndicator == -1;
    return f.Indicators[m_currentIndex] == -1;
}

bool TOracleQuery::FieldIsNull(int i) const
{
    return isNullAt(fieldForRead(i));
}

QByteArray TOracleQuery::longBytes(const TFieldData &f) const
{
    QByteArray bytes;
    // A null LONG gives an empty array without reading the pieces.
    if (f.LongIndicator == -1)
        return bytes;
    for (const TLongPiece &p : f.Pieces)
        bytes.append(p.Data.data(), qsizetype(std::min<size_t>(p.Length, p.Data.size())));
    return bytes;
}

QString TOracleQuery::longText(const TFieldData &f) const
{
    const QString text = QString::fromUtf8(longBytes(f));
    return m_session->Preferences.ConvertCRLF ? toCRLF(text) : text;
}

QVariant TOracleQuery::fieldAs(int i, int type) const
{
    const TFieldData &f = fieldForRead(i);
    // Null converts to an empty string, day number 0 as a date, or 0 for the number types, never
    // to an error.
    if (isNullAt(f)) {
        switch (type) {
        case otString:
            return QString();
        case otDate:
            return dayNumberToDateTime(0);
        default:
            return 0;
        }
    }
    // The rows of a fetch lie side by side in one buffer, BufferSize bytes each: with BufferSize
    // 22 the third row (m_currentIndex 2) starts at byte 44.
    const char *slot = f.Buffer.data() + size_t(m_currentIndex) * f.BufferSize;
    // Numbers are cut towards zero to an Integer when they fit.
    const auto integer = [](double d) -> QVariant {
        // An out-of-range value yields an invalid QVariant, which ends in the conversion error
        // below; 3.9 gives 3 and -3.9 gives -3.
        if (d >= INT32_MIN && d <= INT32_MAX)
            return int(std::trunc(d));
        return {};
    };
    QVariant value;
    switch (f.ExternalType) {
    case otInteger: {
        const qint32 n = readInt32(slot);
        switch (type) {
        case otString:
            return QString::number(n);
        case otFloat:
            return double(n);
        case otDate:
            // An Integer read as a date is taken as a day number.
            return dayNumberToDateTime(n);
        default:
            return n;
        }
    }
    case otFloat: {
        const double d = readDouble(slot);
        // Fifteen significant digits, so 0.1 prints as 0.1. A Float asked for as a Date takes no
        // branch and ends in the conversion error.
        if (type == otString)
            value = QString::number(d, 'g', 15);
        else if (type == otFloat)
            value = d;
        else if (type == otInteger)
            value = integer(d);
        break;
    }
    case otString: {
        // The text stops at the first zero byte or at the slot's end, whichever comes first.
        QString text = QString::fromUtf8(slot, qsizetype(strnlen(slot, size_t(f.BufferSize))));
        // Trailing blanks are removed only from fixed-length CHAR columns (SQLT_AFC), and only
        // when the session preference asks for it.
        if (m_session->Preferences.TrimStringFields && f.InternalType == SQLT_AFC)
            while (text.endsWith(QLatin1Char(' ')))
                text.chop(1);
        if (m_session->Preferences.ConvertCRLF)
            text = toCRLF(text);
        if (type == otString) {
            value = text;
        } else if (type == otDate) {
            // Read with the locale's short format, first as a date with a time, then as a bare
            // date at midnight UTC; text matching neither leaves value invalid and throws.
            QDateTime when = QLocale().toDateTime(text, QLocale::ShortFormat);
            if (!when.isValid()) {
                const QDate date = QLocale().toDate(text, QLocale::ShortFormat);
                if (date.isValid())
                    when = QDateTime(date, QTime(0, 0), Qt::UTC);
            }
            if (when.isValid())
                value = when;
        } else {
            double d = 0;
            // Any other target parses the text as a number; an Integer target is then truncated
            // and range-checked through integer.
            if (parseNumberText(text, d))
                value = type == otFloat ? QVariant(d) : integer(d);
        }
        break;
    }
    case otDate: {
        const QDateTime when = decodeOracleDate(slot);
        switch (type) {
        case otString:
            return dateText(when);
        case otInteger:
            // Dates become day numbers; as an Integer the fraction of the day is dropped.
            return int(std::trunc(dateTimeToDayNumber(when)));
        case otFloat:
            return dateTimeToDayNumber(when);
        default:
            return when;
        }
    }
    case otLong:
        // A LONG converts only to a string; LONG RAW and any other external type reach the
        // conversion error.
        if (type == otString)
            value = longText(f);
        break;
    default:
        break;
    }
    if (value.isValid())
        return value;
    throw EAccessError(QStringLiteral("Cannot convert field ") + f.Name + conversionTarget(type));
}

QString TOracleQuery::FieldAsString(int i) const
{
    return fieldAs(i, otString).toString();
}

int TOracleQuery::FieldAsInteger(int i) const
{
    return fieldAs(i, otInteger).toInt();
}

double TOracleQuery::FieldAsFloat(int i) const
{
    return fieldAs(i, otFloat).toDouble();
}

QDateTime TOracleQuery::FieldAsDate(int i) const
{
    return fieldAs(i, otDate).toDateTime();
}

QVariant TOracleQuery::Field(int i) const
{
    const TFieldData &f = fieldForRead(i);
    // Null gives a QVariant holding nullptr when the session's NullValue is nvNull, otherwise an
    // invalid QVariant.
    if (isNullAt(f))
        return m_session->NullValue == nvNull ? QVariant::fromValue(nullptr) : QVariant();
    const char *slot = f.Buffer.data() + size_t(m_currentIndex) * f.BufferSize;
    switch (f.ExternalType) {
    case otInteger:
        return readInt32(slot);
    case otFloat:
        return readDouble(slot);
    case otDate:
        return decodeOracleDate(slot);
    case otLong:
        return longText(f);
    case otLongRaw:
        // LONG RAW comes back as raw bytes, without UTF-8 decoding or line-break conversion.
        return longBytes(f);
    default: {
        // Remaining types go through the string conversion, so the trimming and CR LF preferences
        // apply.
        const QString text = FieldAsString(i);
        if (f.ExactNumber) {
            // Whole numbers that fit 64 bits stay numbers; anything else
            // keeps its exact text.
            bool ok = false;
            // "12345678901234" comes back as a qlonglong, while "1.5" or a value beyond 64 bits
            // stays text.
            const qlonglong n = text.toLongLong(&ok);
            if (ok)
                return n;
        }
        return text;
    }
    }
}

int TOracleQuery::GetLongField(int i, void *buffer, int offset, int length) const
{
    const TFieldData &f = fieldForRead(i);
    // Only LONG and LONG RAW columns can be read in pieces.
    if (f.ExternalType != otLong && f.ExternalType != otLongRaw)
        throw EAccessError(QStringLiteral("Field %1 is not a Long").arg(i));
    // The whole value is rebuilt from its pieces on every call.
    const QByteArray bytes = longBytes(f);
    // offset counts bytes into the whole value; an offset at or past the end, or a non-positive
    // length, copies nothing and returns 0.
    if (offset < 0 || offset >= bytes.size() || length <= 0)
        return 0;
    // Copies as much as remains: a 10-byte value read at offset 8 with length 5 copies 2 bytes and
    // returns 2.
    const int n = std::min<int>(length, int(bytes.size()) - offset);
    std::memcpy(buffer, bytes.constData() + offset, size_t(n));
    return n;
}

} // namespace orvix
