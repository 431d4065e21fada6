// The statement's bind variables: declaring them, and converting values into
// and out of their buffers.
#include "orvix/access/oraclequery.h"

#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclesession.h"
#include "orvix/access/textcut.h"
#include "querysupport.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvix {

using namespace querysupport;

namespace {

// Bytes per element in a variable's buffer. LONG, LONG RAW and substitution variables get 0
// because assignElement sizes their buffer to each value; string slots keep one byte beyond the
// longest text for the terminating zero; a date holds the 7 bytes copied from encodeOracleDate;
// handle types hold one pointer. An unknown type throws.
int elementSizeFor(int type)
{
    switch (type) {
    case otSubst:
    case otLong:
    case otLongRaw:
        return 0;
    case otInteger:
        return 4;
    case otFloat:
        return 8;
    case otString:
    case otChar:
        return 4001;
    case otPLSQLString:
        return 32513;
    case otDate:
        return 7;
    case otObject:
    case otReference:
    case otCLOB:
    case otBLOB:
    case otBFile:
    case otCursor:
        return int(sizeof(void *));
    default:
        throw EAccessError(QStringLiteral("Unsupported variable type"));
    }
}

bool isComplexType(int type)
{
    // Complex types hold handles and take neither a plain value nor an array.
    return type == otObject || type == otReference || type == otCLOB || type == otBLOB ||
           type == otBFile || type == otCursor;
}

} // namespace

TVariableData *TOracleQuery::findVariable(const QString &name) const
{
    // Lookup is by the normalized name, so it ignores case and a missing colon.
    const QString n = normalizedVariableName(name);
    for (const auto &v : m_variables)
        if (v->Name == n)
            return v.get();
    return nullptr;
}

QString TOracleQuery::VariableName(int i) const
{
    if (i < 0 || i >= VariableCount())
        throw EAccessError(QStringLiteral("Variable %1 does not exist").arg(i));
    return m_variables[i]->Name;
}

int TOracleQuery::VariableType(int i) const
{
    if (i < 0 || i >= VariableCount())
        throw EAccessError(QStringLiteral("Variable %1 does not exist").arg(i));
    return m_variables[i]->Type;
}

void TOracleQuery::DeclareVariable(const QString &name, int type)
{
    // Both "" and ":" would normalize to a bare colon.
    if (name.isEmpty() || name == QLatin1String(":"))
        throw EAccessError(QStringLiteral("You cannot declare a variable with an empty name"));
    auto v = std::make_unique<TVariableData>();
    v->Name = normalizedVariableName(name);
    v->Type = type;
    v->ElementSize = elementSizeFor(type);
    v->Complex = isComplexType(type);
    // At least one byte even for the 0-sized types, so Buffer.data() points into storage; the
    // variable starts out null.
    v->Buffer.assign(std::max(v->ElementSize, 1), 0);
    v->Indicators.assign(1, -1);
    const QString n = v->Name;
    auto it = std::find_if(
        m_variables.begin(), m_variables.end(), [&](const auto &x) { return x->Name == n; });
    // Redeclaring a name replaces its data in place and keeps its position; pointers obtained
    // earlier for that name are no longer valid.
    if (it != m_variables.end())
        *it = std::move(v);
    else
        m_variables.push_back(std::move(v));
    // Any change to the set of variables closes an open cursor and clears the parsed text, so the
    // next execution parses again.
    if (m_session && m_session->Connected())
        Close();
    m_parsedText.clear();
}

void TOracleQuery::DeclareArray(const QString &name, int type, int tableSize)
{
    DeclareVariable(name, type);
    TVariableData *v = findVariable(name);
    v->PLSQLTable = true;
    // A table size below 1 becomes 1; an Integer table of 10 gets 40 bytes and 10 null indicators,
    // with UsedLength 0 until an array is assigned.
    v->TableSize = std::max(tableSize, 1);
    v->ElementCount = v->TableSize;
    v->UsedLength = 0;
    v->Buffer.assign(size_t(std::max(v->ElementSize, 1)) * v->TableSize, 0);
    v->Indicators.assign(v->TableSize, -1);
}

void TOracleQuery::DeleteVariable(const QString &name)
{
    const QString n = normalizedVariableName(name);
    const auto it = std::find_if(
        m_variables.begin(), m_variables.end(), [&](const auto &x) { return x->Name == n; });
    // An undeclared name is ignored.
    if (it == m_variables.end())
        return;
    m_variables.erase(it);
    if (m_session && m_session->Connected())
        Close();
    m_parsedText.clear();
}

void TOracleQuery::DeleteVariables()
{
    m_variables.clear();
    if (m_session && m_session->Connected())
        Close();
    m_parsedText.clear();
}

void TOracleQuery::ClearVariables()
{
    // Sets every element of every variable to null but keeps the declarations, buffers and parsed
    // statement.
    for (auto &v : m_variables)
        std::fill(v->Indicators.begin(), v->Indicators.end(), short(-1));
}

void TOracleQuery::assignElement(TVariableData &v, int element, const QVariant &value)
{
    // An empty string counts as null, except for LONG and substitution variables, where it is a
    // real value.
    const bool isNull = !value.isValid() || value.isNull() ||
                        (value.typeId() == QMetaType::QString && value.toString().isEmpty() &&
                         v.Type != otLong && v.Type != otSubst);
    char *slot = v.Buffer.data() + size_t(element) * v.ElementSize;
    // For fixed-size types null only sets the indicator and leaves the slot's old bytes; LONG,
    // LONG RAW and substitution variables also reset their buffer below.
    if (isNull && v.Type != otLong && v.Type != otSubst && v.Type != otLongRaw) {
        v.Indicators[element] = -1;
        return;
    }
    // Without a session, line breaks are converted.
    const bool convertCRLF = !m_session || m_session->Preferences.ConvertCRLF;
    bool ok = true;
    switch (v.Type) {
    case otInteger: {
        double d = 0;
        const int id = value.typeId();
        // Floating values are rounded half away from zero (2.5 gives 3, -2.5 gives -3); other
        // types are tried as a 64-bit integer first, then as a rounded double.
        if (id == QMetaType::Double || id == QMetaType::Float) {
            d = std::round(value.toDouble());
        } else {
            const qint64 x = value.toLongLong(&ok);
            d = ok ? double(x) : std::round(value.toDouble(&ok));
        }
        // Values outside the 32-bit range, such as 3000000000, end in the conversion error.
        ok = ok && d >= INT32_MIN && d <= INT32_MAX;
        if (ok) {
            const qint32 n = qint32(d);
            std::memcpy(slot, &n, 4);
        }
        break;
    }
    case otFloat: {
        const double d = value.toDouble(&ok);
        if (ok)
            std::memcpy(slot, &d, 8);
        break;
    }
    case otString:
    case otPLSQLString:
    case otChar: {
        QString text = value.toString();
        if (convertCRLF)
            text = removeCR(text);
        // leftUtf8 is given ElementSize - 1 as its limit, keeping a byte for the zero written
        // after the text; a 4001-byte slot takes at most 4000 bytes.
        const QByteArray bytes = leftUtf8(text.toUtf8(), v.ElementSize - 1);
        std::memcpy(slot, bytes.constData(), size_t(bytes.size()));
        slot[bytes.size()] = 0;
        break;
    }
    case otLong:
    case otSubst: {
        // These types store one value, always in element 0, in a buffer sized to that value.
        if (isNull) {
            v.Buffer.assign(1, 0);
            v.ActualLength = 0;
            v.Indicators[0] = -1;
            return;
        }
        QString text = value.toString();
        // Substitution text always loses its CRs, whatever the preference; LONG text only when
        // converting.
        if (convertCRLF || v.Type == otSubst)
            text = removeCR(text);
        const QByteArray bytes = text.toUtf8();
        v.Buffer.assign(size_t(bytes.size()) + 1, 0);
        std::memcpy(v.Buffer.data(), bytes.constData(), size_t(bytes.size()));
        v.ActualLength = int(bytes.size());
        break;
    }
    case otLongRaw: {
        if (isNull) {
            v.Buffer.assign(1, 0);
            v.ActualLength = 0;
            v.Indicators[0] = -1;
            return;
        }
        QByteArray bytes;
        // Bytes are taken as they are and text as UTF-8; any other type is refused.
        if (value.typeId() == QMetaType::QByteArray)
            bytes = value.toByteArray();
        else if (value.typeId() == QMetaType::QString)
            bytes = value.toString().toUtf8();
        else
            throw EAccessError(QStringLiteral("Only one-dimensional array of bytes allowed for ") +
                               v.Name);
        v.Buffer.assign(size_t(bytes.size()) + 1, 0);
        std::memcpy(v.Buffer.data(), bytes.constData(), size_t(bytes.size()));
        v.ActualLength = int(bytes.size());
        break;
    }
    case otDate: {
        QDateTime when;
        if (value.typeId() == QMetaType::QDateTime) {
            when = value.toDateTime();
        } else if (value.typeId() == QMetaType::QDate) {
            // A bare QDate means midnight UTC. A string is tried as the locale's short date-time,
            // then as a short date at midnight, then as ISO 8601.
            when = QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
        } else if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString();
            when = QLocale().toDateTime(text, QLocale::ShortFormat);
            if (!when.isValid())
                when = QDateTime(QLocale().toDate(text, QLocale::ShortFormat), QTime(0, 0));
            if (!when.isValid())
                when = QDateTime::fromString(text, Qt::ISODate);
            ok = when.isValid();
        } else {
            // Numbers are day numbers; day 0 becomes null when there is no session or the
            // ZeroDateIsNull preference is set.
            const double day = value.toDouble(&ok);
            if (ok) {
                if (day == 0 && (!m_session || m_session->Preferences.ZeroDateIsNull)) {
                    v.Indicators[element] = -1;
                    return;
                }
                when = dayNumberToDateTime(day);
            }
        }
        if (ok) {
            const QByteArray bytes = encodeOracleDate(when);
            std::memcpy(slot, bytes.constData(), 7);
        }
        break;
    }
    default:
        throw EAccessError(v.Name +
                           QStringLiteral(" is a complex variable and cannot be assigned a value"));
    }
    if (!ok)
        throw EAccessError(QStringLiteral("Variant conversion error for variable ") + v.Name);
    // The indicator is marked non-null only after a successful conversion; a failed one throws and
    // leaves it as it was.
    v.Indicators[element] = 0;
}

void TOracleQuery::SetVariable(const QString &name, const QVariant &value)
{
    TVariableData *v = findVariable(name);
    if (!v)
        throw EAccessError(QStringLiteral("Variable ") + name + QStringLiteral(" not declared"));
    // A list assigns an array, one element per entry.
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
        const QVariantList list = value.toList();
        if (v->Complex)
            throw EAccessError(v->Name +
                               QStringLiteral(" is a complex variable and cannot be an array"));
        if (v->Type == otSubst)
            throw EAccessError(
                v->Name + QStringLiteral(" is a substitution variable and cannot be an array"));
        if (v->Type == otLong || v->Type == otLongRaw)
            throw EAccessError(QStringLiteral("Unsupported variable type for ") + v->Name);
        if (v->PLSQLTable) {
            // A PL/SQL table keeps its declared size: UsedLength records how many entries are
            // passed, and every indicator is reset so none from an earlier, longer array survives.
            if (list.size() > v->TableSize)
                throw EAccessError(QStringLiteral("Array is larger than PL/SQL Table (%1 > %2)")
                                       .arg(list.size())
                                       .arg(v->TableSize));
            v->UsedLength = unsigned(list.size());
            std::fill(v->Indicators.begin(), v->Indicators.end(), short(-1));
        } else {
            // A plain array is resized to the list with at least one element, so an empty list
            // leaves one null element.
            const int n = std::max<int>(int(list.size()), 1);
            v->ElementCount = n;
            v->Buffer.assign(size_t(v->ElementSize) * n, 0);
            v->Indicators.assign(n, -1);
        }
        v->LowBound = 0;
        for (int i = 0; i < list.size(); ++i)
            assignElement(*v, i, list.at(i));
        return;
    }
    if (v->PLSQLTable) {
        // A PL/SQL table takes only a null scalar, which empties it by setting UsedLength to 0.
        if (value.isValid() && !value.isNull())
            throw EAccessError(v->Name +
                               QStringLiteral(" is a PL/SQL Table, assign a variant array to it"));
        v->UsedLength = 0;
        return;
    }
    if (v->Complex) {
        if (v->Type == otCursor) {
            // A cursor variable stores the query pointer; an invalid QVariant clears it.
            v->CursorQuery = value.isValid() ? value.value<TOracleQuery *>() : nullptr;
            return;
        }
        throw EAccessError(v->Name +
                           QStringLiteral(" is a complex variable and cannot be assigned a value"));
    }
    // A variable that held an array goes back to a single null element before the value is
    // written.
    if (v->ElementCount != 1) {
        v->ElementCount = 1;
        v->Buffer.assign(std::max(v->ElementSize, 1), 0);
        v->Indicators.assign(1, -1);
    }
    assignElement(*v, 0, value);
}

QVariant TOracleQuery::elementValue(const TVariableData &v, int element) const
{
    // Null is a QVariant holding nullptr when the session's NullValue is nvNull, otherwise an
    // invalid QVariant.
    if (v.Indicators.empty() || v.Indicators[element] == -1)
        return m_session && m_session->NullValue == nvNull ? QVariant::fromValue(nullptr)
                                                           : QVariant();
    const char *slot = v.Buffer.data() + size_t(element) * v.ElementSize;
    const bool convertCRLF = !m_session || m_session->Preferences.ConvertCRLF;
    switch (v.Type) {
    case otInteger:
        return readInt32(slot);
    case otFloat:
        return readDouble(slot);
    case otString:
    case otPLSQLString:
    case otChar: {
        const QString text =
            QString::fromUtf8(slot, qsizetype(strnlen(slot, size_t(v.ElementSize))));
        return convertCRLF ? toCRLF(text) : text;
    }
    case otLong:
    case otSubst: {
        // LONG and substitution values are read from the buffer's start with their stored length,
        // whatever the element.
        const QString text = QString::fromUtf8(v.Buffer.data(), v.ActualLength);
        return convertCRLF ? toCRLF(text) : text;
    }
    case otLongRaw:
        return QByteArray(v.Buffer.data(), v.ActualLength);
    case otDate:
        return decodeOracleDate(slot);
    case otCursor:
        return QVariant::fromValue(v.CursorQuery);
    // Other complex types have no readable value.
    default:
        return {};
    }
}

QVariant TOracleQuery::GetVariable(const QString &name) const
{
    const TVariableData *v = findVariable(name);
    if (!v)
        throw EAccessError(QStringLiteral("Unknown variable: ") + name);
    // A PL/SQL table returns its used entries, possibly an empty list; a plain array returns all
    // its elements. A plain array set from a one-element list has ElementCount 1 and comes back as
    // a single value.
    if (v->PLSQLTable || v->ElementCount > 1) {
        const int n = v->PLSQLTable ? int(v->UsedLength) : v->ElementCount;
        QVariantList list;
        for (int i = 0; i < n; ++i)
            list << elementValue(*v, i);
        return list;
    }
    return elementValue(*v, 0);
}

} // namespace orvix
