// The spreadsheet export writes a real workbook: unzip it and read the
// sheet, the shared strings and the styles back.
#include "shell/spreadsheetexport.h"

#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace orvix;

namespace {

QByteArray unzipMember(const QString &zip, const QString &member)
{
    QProcess p;
    p.start(QStringLiteral(ORVIX_UNZIP), {QStringLiteral("-p"), zip, member});
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << "cannot start " << ORVIX_UNZIP << " to read the workbook back: " << p.errorString().toStdString();
        return {};
    }
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

struct Cell {
    QString type;  // "s" shared string, "b" boolean, "" number
    int style = 0; // index into cellXfs
    QString value;
};

struct Workbook {
    QStringList sharedStrings;
    QMap<int, QMap<QString, Cell>> rows; // row number -> column letters -> cell
    QList<bool> xfBold;                  // per cellXfs entry: its font is bold
    QString sheetName;

    QString text(int row, const QString &col) const
    {
        const Cell c = rows.value(row).value(col);
        return c.type == QLatin1String("s") ? sharedStrings.value(c.value.toInt()) : c.value;
    }
    bool bold(int row, const QString &col) const { return xfBold.value(rows.value(row).value(col).style); }
};

Workbook readWorkbook(const QString &path)
{
    Workbook wb;
    QXmlStreamReader ss(unzipMember(path, QStringLiteral("xl/sharedStrings.xml")));
    while (!ss.atEnd())
        if (ss.readNext() == QXmlStreamReader::StartElement && ss.name() == QLatin1String("t"))
            wb.sharedStrings << ss.readElementText();

    QXmlStreamReader sheet(unzipMember(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    int row = 0;
    QString col;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (sheet.name() == QLatin1String("row")) {
            row = sheet.attributes().value(QLatin1String("r")).toInt();
        } else if (sheet.name() == QLatin1String("c")) {
            const QString ref = sheet.attributes().value(QLatin1String("r")).toString();
            col = ref.left(ref.indexOf(QRegularExpression(QStringLiteral("[0-9]"))));
            Cell &c = wb.rows[row][col];
            c.type = sheet.attributes().value(QLatin1String("t")).toString();
            c.style = sheet.attributes().value(QLatin1String("s")).toInt();
        } else if (sheet.name() == QLatin1String("v")) {
            wb.rows[row][col].value = sheet.readElementText();
        }
    }

    QXmlStreamReader styles(unzipMember(path, QStringLiteral("xl/styles.xml")));
    QList<bool> fontBold;
    bool inFonts = false, inXfs = false;
    while (!styles.atEnd()) {
        const auto token = styles.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (styles.name() == QLatin1String("fonts"))
                inFonts = false;
            if (styles.name() == QLatin1String("cellXfs"))
                inXfs = false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (styles.name() == QLatin1String("fonts"))
            inFonts = true;
        else if (styles.name() == QLatin1String("cellXfs"))
            inXfs = true;
        else if (inFonts && styles.name() == QLatin1String("font"))
            fontBold << false;
        else if (inFonts && styles.name() == QLatin1String("b"))
            fontBold.last() = true;
        else if (inXfs && styles.name() == QLatin1String("xf"))
            wb.xfBold << fontBold.value(styles.attributes().value(QLatin1String("fontId")).toInt());
    }

    QXmlStreamReader book(unzipMember(path, QStringLiteral("xl/workbook.xml")));
    while (!book.atEnd())
        if (book.readNext() == QXmlStreamReader::StartElement && book.name() == QLatin1String("sheet"))
            wb.sheetName = book.attributes().value(QLatin1String("name")).toString();
    return wb;
}

} // namespace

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

TEST(SpreadsheetExport, UnwritablePathReportsAFailure)
{
    const SpreadsheetResult r =
        writeSpreadsheet(QStringLiteral("/nonexistent-dir/x/out.xlsx"), QStringLiteral("S"), {"A"}, {{1}});
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
}
