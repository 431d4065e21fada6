#pragma once
// Writes a result set to an .xlsx workbook: the field names in row 1 in
// bold, then one row per record, one column per field, each column wide
// enough for its longest text.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace orvix {

struct SpreadsheetResult {
    bool ok = false;
    QString error;
};

// The records start in row firstDataRow (counted from 1, at least 2); the
// rows between the header and the first record stay empty.
// Values: numbers stay numbers (integers beyond 2^53 and other exact
// numbers go in as text so no digit is lost), dates and times as dates,
// null as an empty cell, everything else as text.
SpreadsheetResult writeSpreadsheet(const QString &path, const QString &sheetName,
                                   const QStringList &fields, const QList<QVariantList> &rows,
                                   int firstDataRow = 2);

// A sheet name the format accepts: at most 31 characters, none of []:*?/\.
QString spreadsheetSheetName(const QString &name);

// Where the export of a window goes before it is opened.
QString spreadsheetTempPath(const QString &sheetName);

} // namespace orvix
