/*
 * Turns a fetched dataset into plain field descriptions and value rows, then writes those rows as
 * INSERT statements, delimited text, fixed-width columns or XML. exportData runs first, and each
 * writer reads only the ExportData it returns. Numeric columns are written with numberText in
 * every format, and an invalid or null variant is treated as null in every format.
 */
#include "worksheet/gridexport.h"

#include "orvix/access/oracledataset.h"
#include "orvix/access/sqlscan.h"
#include "shell/textutil.h"

#include <QDateTime>
#include <QLocale>
#include <QSet>

namespace orvix {

namespace {

constexpr int NumberType = 2;
constexpr int DateType = 12;

// Floating values use the shortest text that reads back as the same double, e.g. 0.1 gives "0.1";
// QString::number writes in the C locale whatever the desktop's language.
QString numberText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    default:
        return value.toString(); // exact text from the dataset
    }
}

bool nameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool nameChar(QChar c)
{
    // After the first character, digits, hyphens and dots are allowed too, so "COL-1.A" passes
    // unchanged while "COL 1" becomes "COL_1".
    return nameStart(c) || c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.');
}

} // namespace

ExportData exportData(TOracleDataSet &dataSet)
{
    ExportData data;
    // Fetches in batches of 500 until the dataset reports that all records are fetched; a batch
    // that adds no rows also ends the loop.
    while (!dataSet.AllRecordsFetched())
        if (dataSet.FetchRecords(500) == 0)
            break;
    for (int f = 0; f < dataSet.FieldCount(); ++f) {
        const TDataSetField &def = dataSet.FieldDef(f);
        data.fields.append({def.Name, def.InternalType, def.Nullable, def.Size});
    }
    for (int r = 0; r < dataSet.FetchedCount(); ++r) {
        // Rows marked deleted are left out, so positions in data.rows can differ from the
        // dataset's record numbers.
        if (dataSet.RecordState(r) == rsDeleted)
            continue;
        QVariantList row;
        for (int f = 0; f < dataSet.FieldCount(); ++f)
            row << dataSet.Value(r, f);
        data.rows << row;
    }
    return data;
}

QString exportText(const ExportField &field, const QVariant &value, const QString &dateFormat)
{
    if (!value.isValid() || value.isNull())
        return QString();
    // The variant's type is checked before the field's, so a datetime value is formatted with
    // dateFormat whatever its field's internal type.
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(dateFormat);
    if (field.internalType == NumberType)
        return numberText(value);
    return value.toString();
}

QStringList exportInserts(const ExportData &data, const QString &table, int commitEvery)
{
    QStringList out;
    // Writes items as a comma list in parentheses, starting a new line indented by one blank
    // before every fifth item; e.g. items a to g give "(a, b, c, d, e, " and " f, g)".
    auto list = [&](const QStringList &items) {
        QString line = QStringLiteral("(");
        for (int i = 0; i < items.size(); ++i) {
            if (i > 0 && i % 5 == 0) {
                out << line;
                line = QStringLiteral(" ");
            }
            line += items[i] + (i + 1 < items.size() ? QStringLiteral(", ") : QStringLiteral(")"));
        }
        out << line;
    };
    QStringList names;
    for (const ExportField &f : data.fields)
        names << sqlscan::quoteIdentifier(f.name);
    int count = 0;
    for (const QVariantList &row : data.rows) {
        // count holds the rows written since the last Commit; e.g. with commitEvery 2 and five
        // rows, Commit is written after rows 2 and 4 and again at the end.
        if (commitEvery > 0 && ++count > commitEvery) {
            out << QStringLiteral("Commit") << QStringLiteral("/");
            count = 1;
        }
        // The table name is written as passed, while the column names go through quoteIdentifier.
        out << QStringLiteral("Insert into ") + table;
        list(names);
        out << QStringLiteral("Values");
        QStringList values;
        for (int i = 0; i < data.fields.size(); ++i) {
            const ExportField &f = data.fields[i];
            const QVariant v = row.value(i);
            // Dates are written through TO_DATE with an explicit format so they are read back by
            // that format, and single quotes in text are doubled.
            if (!v.isValid() || v.isNull())
                values << QStringLiteral("NULL");
            else if (v.typeId() == QMetaType::QDateTime)
                values << QStringLiteral("TO_DATE('") +
                              v.toDateTime().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")) +
                              QStringLiteral("', 'MM/DD/YYYY HH24:MI:SS')");
            else if (f.internalType == NumberType)
                values << numberText(v);
            else
                values << QLatin1Char('\'') +
                              v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
                              QLatin1Char('\'');
        }
        list(values);
        out << QStringLiteral("/");
    }
    if (commitEvery > 0 && !data.rows.isEmpty())
        out << QStringLiteral("Commit") << QStringLiteral("/");
    return out;
}

QStringList exportDelimited(const ExportData &data, const QString &separator, bool header)
{
    auto field = [&](const QString &text) {
        // For example, with separator "," the text a,"b is written as "a,""b".
        const bool enclose = text.contains(separator) || text.contains(QLatin1Char('"')) ||
                             text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
                             (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
        if (!enclose)
            return text;
        QString quoted = text;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + quoted + QLatin1Char('"');
    };
    QStringList out;
    if (header) {
        QStringList names;
        for (const ExportField &f : data.fields)
            names << field(f.name);
        out << names.join(separator);
    }
    for (const QVariantList &row : data.rows) {
        QStringList values;
        for (int i = 0; i < data.fields.size(); ++i)
            values << field(exportText(data.fields[i], row.value(i)));
        out << values.join(separator);
    }
    return out;
}

QStringList exportFixed(const ExportData &data, bool header)
{
    QList<int> widths;
    for (const ExportField &f : data.fields)
        widths << std::max<int>(f.name.size(),
                                f.internalType == DateType ? 30 : std::max(f.size, 1));
    auto line = [&](const QStringList &values) {
        QString out;
        for (int i = 0; i < values.size(); ++i) {
            QString v = values[i];
            v.replace(QLatin1Char('\r'), QLatin1Char(' '))
                .replace(QLatin1Char('\n'), QLatin1Char(' '));
            out += v.left(widths[i]).leftJustified(widths[i]) + QLatin1Char(' ');
        }
        while (!out.isEmpty() && out.back() == QLatin1Char(' '))
            out.chop(1);
        return out;
    };
    QStringList out;
    if (header) {
        QStringList names;
        for (const ExportField &f : data.fields)
            names << f.name;
        out << line(names);
    }
    for (const QVariantList &row : data.rows) {
        QStringList values;
        for (int i = 0; i < data.fields.size(); ++i)
            values << exportText(data.fields[i], row.value(i));
        out << line(values);
    }
    return out;
}

QString xmlElementName(const QString &name)
{
    QString out;
    for (const QChar c : name)
        out += nameChar(c) ? c : QLatin1Char('_');
    // An underscore is put in front when the result is empty, does not start with a letter or
    // underscore, or starts with "xml" in any case; e.g. "1ST" becomes "_1ST" and "XmlData"
    // becomes "_XmlData".
    if (out.isEmpty() || !nameStart(out.front()) ||
        out.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
        out.prepend(QLatin1Char('_'));
    return out;
}

QStringList exportXml(const ExportData &data)
{
    QStringList names;
    // main and DATA_RECORD are taken from the start so no column element can clash with them;
    // repeated names get _2, _3 and so on, e.g. two columns named A give A and A_2, and a column
    // named main gives main_2.
    QSet<QString> taken{QStringLiteral("main"), QStringLiteral("DATA_RECORD")};
    for (const ExportField &f : data.fields) {
        QString name = xmlElementName(f.name);
        const QString base = name;
        for (int n = 2; taken.contains(name); ++n)
            name = base + QLatin1Char('_') + QString::number(n);
        taken.insert(name);
        names << name;
    }
    QStringList out;
    out << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
    out << QStringLiteral("<!DOCTYPE main [");
    out << QStringLiteral("  <!ELEMENT main (DATA_RECORD*)>");
    QStringList content;
    for (const QString &name : names)
        content << name + QLatin1Char('?');
    out << QStringLiteral("  <!ELEMENT DATA_RECORD ") +
               (content.isEmpty()
                    ? QStringLiteral("EMPTY")
                    : QLatin1Char('(') + content.join(QLatin1Char(',')) + QLatin1Char(')')) +
               QLatin1Char('>');
    for (const QString &name : names)
        out << QStringLiteral("  <!ELEMENT ") + name + QStringLiteral(" (#PCDATA)>");
    out << QStringLiteral("]>");
    out << QStringLiteral("<main>");
    for (const QVariantList &row : data.rows) {
        out << QStringLiteral("  <DATA_RECORD>");
        for (int i = 0; i < data.fields.size(); ++i) {
            const QVariant v = row.value(i);
            if (!v.isValid() || v.isNull())
                continue;
            out << QStringLiteral("    <") + names[i] + QLatin1Char('>') +
                       xmlEscape(
                           exportText(data.fields[i], v, QStringLiteral("yyyy/MM/dd hh:mm:ss"))) +
                       QStringLiteral("</") + names[i] + QLatin1Char('>');
        }
        out << QStringLiteral("  </DATA_RECORD>");
    }
    out << QStringLiteral("</main>");
    return out;
}

} // namespace orvix
