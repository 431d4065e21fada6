#pragma once
// The result grid's exports: INSERT statements, delimited text and XML, each
// written from the field descriptions and the rows' raw values so that
// numbers are exact and in the C locale whatever the desktop's language.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace orvix {

class TOracleDataSet;

struct ExportField {
    QString name;
    int internalType = 1; // the Oracle type code: 2 NUMBER, 12 DATE, others as text
    bool nullable = true;
    int size = 0; // the column's size in characters
};

struct ExportData {
    QList<ExportField> fields;
    QList<QVariantList> rows;
};

// Every row of an open dataset (the rest are fetched first) and its fields.
ExportData exportData(TOracleDataSet &dataSet);

// A value as exact text: numbers in the C locale with every digit, dates as
// dateFormat, null as an empty string.
QString exportText(const ExportField &field, const QVariant &value,
                   const QString &dateFormat = QStringLiteral("MM/dd/yyyy hh:mm:ss"));

// "Insert into " + table, the column list and the values, five to a line,
// each statement ended by a "/" line; with commitEvery > 0 a "Commit" and "/"
// after every commitEvery rows and at the end.
QStringList exportInserts(const ExportData &data, const QString &table, int commitEvery);

// A header of the names (when header) and one line per row, values followed
// by separator except the last. A value holding the separator, a double
// quote, a line break or surrounding blanks is enclosed in double quotes with
// its quotes doubled.
QStringList exportDelimited(const ExportData &data, const QString &separator, bool header);

// One line per row (after a header of the names when header), each column
// as wide as the larger of its name and its size (30 for dates); values are
// padded to their column and cut to it, line breaks become blanks, and the
// blanks ending a line are dropped.
QStringList exportFixed(const ExportData &data, bool header);

// An XML document valid against the DTD it carries: root "main", one
// "DATA_RECORD" per row, one element per non-null value named after its
// column (made a valid, unique XML name).
QStringList exportXml(const ExportData &data);

// A column name as an XML element name.
QString xmlElementName(const QString &name);

} // namespace orvix
