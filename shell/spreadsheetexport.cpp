#include "shell/spreadsheetexport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace orvix {

namespace {

struct WorkbookCloser {
    void operator()(lxw_workbook *wb) const
    {
        if (wb)
            workbook_close(wb);
    }
};

constexpr double MaxExactInteger = 9007199254740992.0; // 2^53

lxw_datetime toLxw(const QDateTime &dt)
{
    lxw_datetime v{};
    v.year = dt.date().year();
    v.month = dt.date().month();
    v.day = dt.date().day();
    v.hour = dt.time().hour();
    v.min = dt.time().minute();
    v.sec = dt.time().second() + dt.time().msec() / 1000.0;
    return v;
}

QString cellText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

} // namespace

QString spreadsheetSheetName(const QString &name)
{
    QString s;
    for (const QChar c : name)
        s += QStringLiteral("[]:*?/\\").contains(c) ? QLatin1Char('_') : c;
    s = s.trimmed();
    if (s.startsWith(QLatin1Char('\'')))
        s[0] = QLatin1Char('_');
    if (s.isEmpty())
        s = QStringLiteral("Sheet1");
    return s.left(31);
}

QString spreadsheetTempPath(const QString &sheetName)
{
    QString base = spreadsheetSheetName(sheetName);
    base.replace(QLatin1Char(' '), QLatin1Char('_'));
    return QDir(QDir::tempPath()).filePath(QStringLiteral("Orvix_%1_%2.xlsx")
                                               .arg(base, QDateTime::currentDateTime().toString(
                                                              QStringLiteral("yyyyMMdd_hhmmss_zzz"))));
}

SpreadsheetResult writeSpreadsheet(const QString &path, const QString &sheetName,
                                   const QStringList &fields, const QList<QVariantList> &rows,
                                   int firstDataRow)
{
    SpreadsheetResult result;
    const QByteArray file = QFile::encodeName(path);
    std::unique_ptr<lxw_workbook, WorkbookCloser> wb(workbook_new(file.constData()));
    if (!wb) {
        result.error = QStringLiteral("cannot create %1").arg(path);
        return result;
    }
    const QByteArray sheetUtf8 = spreadsheetSheetName(sheetName).toUtf8();
    lxw_worksheet *ws = workbook_add_worksheet(wb.get(), sheetUtf8.constData());
    lxw_format *bold = workbook_add_format(wb.get());
    format_set_bold(bold);
    lxw_format *dateFormat = workbook_add_format(wb.get());
    format_set_num_format(dateFormat, "dd/mm/yyyy hh:mm:ss");
    if (!ws || !bold || !dateFormat) {
        result.error = QStringLiteral("cannot set up the workbook");
        return result;
    }

    std::vector<int> widths(fields.size(), 0);
    auto check = [&](lxw_error e) {
        if (e != LXW_NO_ERROR && result.error.isEmpty())
            result.error = QString::fromUtf8(lxw_strerror(e));
    };
    for (int c = 0; c < fields.size(); ++c) {
        check(worksheet_write_string(ws, 0, lxw_col_t(c), fields[c].toUtf8().constData(), bold));
        widths[c] = int(fields[c].size());
    }
    auto r = lxw_row_t(std::clamp(firstDataRow, 2, 1000) - 1);
    for (const QVariantList &row : rows) {
        for (int c = 0; c < fields.size() && c < row.size(); ++c) {
            const QVariant &v = row[c];
            const auto col = lxw_col_t(c);
            if (v.isNull() || !v.isValid())
                continue;
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Double:
            case QMetaType::Float:
                check(worksheet_write_number(ws, r, col, v.toDouble(), nullptr));
                break;
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
            case QMetaType::ULong:
                if (std::fabs(v.toDouble()) <= MaxExactInteger)
                    check(worksheet_write_number(ws, r, col, v.toDouble(), nullptr));
                else
                    check(worksheet_write_string(ws, r, col, v.toString().toUtf8().constData(), nullptr));
                break;
            case QMetaType::QDateTime:
            case QMetaType::QDate: {
                lxw_datetime dt = toLxw(v.toDateTime());
                check(worksheet_write_datetime(ws, r, col, &dt, dateFormat));
                break;
            }
            case QMetaType::Bool:
                check(worksheet_write_boolean(ws, r, col, v.toBool(), nullptr));
                break;
            default:
                check(worksheet_write_string(ws, r, col, v.toString().toUtf8().constData(), nullptr));
            }
            widths[c] = std::max(widths[c], int(cellText(v).size()));
        }
        ++r;
    }
    for (int c = 0; c < fields.size(); ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::min(widths[c], 80) + 2.0, nullptr);

    const lxw_error closed = workbook_close(wb.release());
    if (closed != LXW_NO_ERROR && result.error.isEmpty())
        result.error = QString::fromUtf8(lxw_strerror(closed));
    result.ok = result.error.isEmpty();
    if (!result.ok)
        QFile::remove(path);
    return result;
}

} // namespace orvix
