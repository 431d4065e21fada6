#pragma once
// Variable types and values as the variables editor shows and reads them.

#include <QList>
#include <QString>
#include <QVariant>

namespace orvix {

class TOracleQuery;

// Types a user can choose, with their display names.
QList<int> editableVariableTypes();
QString variableTypeName(int type);

// Text a user typed, as a value of the type: integers and floats in the C
// locale, dates as ISO 8601 or the locale's short format. Empty text is null.
// Returns an invalid variant with ok false when the text does not fit.
QVariant variableValueFromText(int type, const QString &text, bool *ok = nullptr);
QString variableValueToText(int type, const QVariant &value);

// One row of the editor.
struct VariableEntry {
    QString name; // ":" + upper case
    int type = 5;
    QString text; // the value as text
    bool isNull = true;
};

// The query's variables, plus undeclared ones found in its SQL (as strings).
QList<VariableEntry> variableEntries(const TOracleQuery &query, bool scanSql);
// Declares the entries on the query (dropping variables not listed) and
// sets their values; throws EAccessError naming the first bad value.
void applyVariableEntries(TOracleQuery &query, const QList<VariableEntry> &entries);
// Makes to's variables those of from: the same names, types and values
// (PL/SQL tables and cursors, which a user cannot edit, are left out).
void copyVariables(const TOracleQuery &from, TOracleQuery &to);

} // namespace orvix
