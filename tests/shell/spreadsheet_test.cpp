// The spreadsheet export writes a real workbook: unzip it and read the
// sheet, the shared strings and the styles back.
#include "shell/spreadsheetexport.h"
#include "workbookreader.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvix;

using namespace workbooktest;

TEST(SpreadsheetExport, HeaderRowInBoldThenOneRowPerRecord)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("emp.xlsx"));
    const QStringList fields{"EMPNO", "ENAME", "SAL", "HIREDATE", "COMM"};
    const QList<QVariantList> rows{
        {7369, QStringLiteral("SMITH"), 800.5, QDateTime(QDate(1980, 12, 17), QTime(0, 0)), QVariant()},
        {7499, QStringLiteral("ALLEN & <Co>"), 1600, QDateTime(QDate(1981, 2, 20), QTime(13, 30)), 300},
        {Q_INT64_C(12345678901234567), QStringLiteral("ÅSA"), QStringLiteral("12345678901234567890.123"),
         QVariant(), 0},
    };
    const SpreadsheetResult result = writeSpreadsheet(path, QStringLiteral("Emp: [2026]"), fields, rows);
    ASSERT_TRUE(result.ok) << result.error.toStdString();

    const Workbook wb = readWorkbook(path);
    ASSERT_FALSE(wb.rows.isEmpty()) << "not a readable workbook";
    EXPECT_EQ(wb.sheetName, QStringLiteral("Emp_ _2026_"));
    EXPECT_EQ(wb.rows.size(), 4);
    const QStringList cols{"A", "B", "C", "D", "E"};
    for (int c = 0; c < fields.size(); ++c) {
        EXPECT_EQ(wb.text(1, cols[c]), fields[c]);
        EXPECT_TRUE(wb.bold(1, cols[c])) << c;
    }
    EXPECT_EQ(wb.text(2, "A"), QStringLiteral("7369"));
    EXPECT_FALSE(wb.bold(2, "A"));
    EXPECT_EQ(wb.text(2, "B"), QStringLiteral("SMITH"));
    EXPECT_EQ(wb.text(2, "C"), QStringLiteral("800.5"));
    EXPECT_FALSE(wb.rows.value(2).contains(QStringLiteral("E"))); // null: no cell
    // 1980-12-17 is day 29572 of the spreadsheet calendar.
    EXPECT_EQ(wb.text(2, "D"), QStringLiteral("29572"));
    EXPECT_EQ(wb.text(3, "B"), QStringLiteral("ALLEN & <Co>"));
    EXPECT_EQ(wb.text(3, "D").toDouble(), 29637 + 13.5 / 24);
    EXPECT_EQ(wb.text(3, "E"), QStringLiteral("300"));
    // Numbers a double cannot hold go in as text, every digit kept.
    EXPECT_EQ(wb.text(4, "A"), QStringLiteral("12345678901234567"));
    EXPECT_EQ(wb.rows.value(4).value("A").type, QStringLiteral("s"));
    EXPECT_EQ(wb.text(4, "B"), QStringLiteral("ÅSA"));
    EXPECT_EQ(wb.text(4, "C"), QStringLiteral("12345678901234567890.123"));
}

TEST(SpreadsheetExport, NoRowsStillWritesTheHeader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.xlsx"));
    ASSERT_TRUE(writeSpreadsheet(path, QString(), {"A"}, {}).ok);
    const Workbook wb = readWorkbook(path);
    EXPECT_EQ(wb.sheetName, QStringLiteral("Sheet1"));
    EXPECT_EQ(wb.rows.size(), 1);
    EXPECT_EQ(wb.text(1, "A"), QStringLiteral("A"));
}

// The records may start lower down, leaving empty rows under the header;
// without the option they start right under it.
TEST(SpreadsheetExport, FirstDataRowLeavesTheRowsAboveItEmpty)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= 10; ++i)
        rows << QVariantList{i, QStringLiteral("row %1").arg(i)};
    const struct {
        int firstDataRow;
        int first;
    } cases[] = {{2, 2}, {3, 3}, {1, 2}};
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ten.xlsx"));
        ASSERT_TRUE(
            writeSpreadsheet(path, QStringLiteral("S"), {"N", "T"}, rows, c.firstDataRow).ok);
        const Workbook wb = readWorkbook(path);
        EXPECT_EQ(wb.rows.size(), 11) << c.firstDataRow;
        EXPECT_EQ(wb.text(1, "A"), QStringLiteral("N"));
        EXPECT_TRUE(wb.bold(1, "B"));
        for (int r = 2; r < c.first; ++r)
            EXPECT_FALSE(wb.rows.contains(r)) << c.firstDataRow << " row " << r;
        for (int i = 1; i <= 10; ++i) {
            EXPECT_EQ(wb.text(c.first + i - 1, "A"), QString::number(i)) << c.firstDataRow;
            EXPECT_EQ(wb.text(c.first + i - 1, "B"), QStringLiteral("row %1").arg(i))
                << c.firstDataRow;
        }
        EXPECT_EQ(wb.rows.lastKey(), c.first + 9) << c.firstDataRow;
    }
}

TEST(SpreadsheetExport, UnwritablePathReportsAFailure)
{
    const SpreadsheetResult r =
        writeSpreadsheet(QStringLiteral("/nonexistent-dir/x/out.xlsx"), QStringLiteral("S"), {"A"}, {{1}});
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
}
