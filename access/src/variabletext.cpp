#include "orvix/access/variabletext.h"

#include "orvix/access/oraclequery.h"
#include "orvix/access/oracleerror.h"

#include <QLocale>

namespace orvix {

QList<int> editableVariableTypes()
{
    return {otString, otInteger, otFloat, otDate, otLong, otPLSQLString, otChar, otSubst};
}

QString variableTypeName(int type)
{
    switch (type) {
    case otSubst:
        return QStringLiteral("Substitution");
    case otInteger:
        return QStringLiteral("Integer");
    case otFloat:
        return QStringLiteral("Float");
    case otString:
        return QStringLiteral("String");
    case otLong:
        return QStringLiteral("Long");
    case otPLSQLString:
        return QStringLiteral("PL/SQL String");
    case otDate:
        return QStringLiteral("Date");
    case otLongRaw:
        return QStringLiteral("Long Raw");
    case otChar:
        return QStringLiteral("Char");
    case otObject:
        return QStringLiteral("Object");
    case otReference:
        return QStringLiteral("Reference");
    case otCLOB:
        return QStringLiteral("CLOB");
    case otBLOB:
        return QStringLiteral("BLOB");
    case otBFile:
        return QStringLiteral("BFile");
    case otCursor:
        return QStringLiteral("Cursor");
    default:
        return QString::number(type);
    }
}

QVariant variableValueFromText(int type, const QString &text, bool *ok)
{
    bool good = true;
    QVariant value;
    if (text.isEmpty() && type != otSubst && type != otLong) {
        value = QVariant();
    } else {
        switch (type) {
        case otInteger:
            value = QLocale::c().toInt(text.trimmed(), &good);
            break;
        case otFloat:
            value = QLocale::c().toDouble(text.trimmed(), &good);
            break;
        case otDate: {
            QDateTime when = QDateTime::fromString(text.trimmed(), Qt::ISODate);
            if (!when.isValid()) {
                const QDate date = QDate::fromString(text.trimmed(), Qt::ISODate);
                if (date.isValid())
                    when = QDateTime(date, QTime(0, 0), Qt::UTC);
            }
            if (!when.isValid())
                when = QLocale().toDateTime(text.trimmed(), QLocale::ShortFormat);
            good = when.isValid();
            if (good)
                value = QDateTime(when.date(), when.time(), Qt::UTC);
            break;
        }
        default:
            value = text;
        }
    }
    if (ok)
        *ok = good;
    return good ? value : QVariant();
}

QString variableValueToText(int type, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (type == otDate) {
        const QDateTime when = value.toDateTime();
        return when.time() == QTime(0, 0) ? when.date().toString(Qt::ISODate)
                                          : when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
    if (type == otFloat)
        return QLocale::c().toString(value.toDouble(), 'g', 17);
    return value.toString();
}

QList<VariableEntry> variableEntries(const TOracleQuery &query, bool scanSql)
{
    QList<VariableEntry> entries;
    for (const auto &v : query.Variables()) {
        VariableEntry entry;
        entry.name = v->Name;
        entry.type = v->Type;
        const QVariant value = v->Complex ? QVariant() : query.GetVariable(v->Name);
        entry.isNull = !value.isValid() || value.isNull();
        entry.text = variableValueToText(v->Type, value);
        entries << entry;
    }
    if (scanSql) {
        for (const auto &found : TOracleQuery::scanVariables(query.SQL.join(QLatin1Char('\n')), false)) {
            if (query.findVariable(found.name))
                continue;
            VariableEntry entry;
            entry.name = found.name;
            entries << entry;
        }
    }
    return entries;
}

void applyVariableEntries(TOracleQuery &query, const QList<VariableEntry> &entries)
{
    // Check every value before changing anything.
    QList<QVariant> values;
    for (const VariableEntry &entry : entries) {
        bool ok = true;
        values << (entry.isNull ? QVariant() : variableValueFromText(entry.type, entry.text, &ok));
        if (!ok)
            throw EAccessError(QStringLiteral("Variant conversion error for variable ")
                               + TOracleQuery::normalizedVariableName(entry.name));
    }
    QStringList keep;
    for (const VariableEntry &entry : entries)
        keep << TOracleQuery::normalizedVariableName(entry.name);
    for (int i = query.VariableCount() - 1; i >= 0; --i)
        if (!keep.contains(query.VariableName(i)))
            query.DeleteVariable(query.VariableName(i));
    for (int i = 0; i < entries.size(); ++i) {
        const VariableEntry &entry = entries.at(i);
        const TVariableData *existing = query.findVariable(entry.name);
        if (!existing || existing->Type != entry.type)
            query.DeclareVariable(entry.name, entry.type);
        query.SetVariable(entry.name, values.at(i));
    }
}

void copyVariables(const TOracleQuery &from, TOracleQuery &to)
{
    if (&from == &to)
        return;
    to.DeleteVariables();
    for (const auto &v : from.Variables()) {
        if (v->PLSQLTable || v->Complex || v->Type == otCursor)
            continue;
        to.DeclareVariable(v->Name, v->Type);
        to.SetVariable(v->Name, from.GetVariable(v->Name));
    }
}

} // namespace orvix
