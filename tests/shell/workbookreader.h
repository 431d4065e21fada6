// Reads a written workbook back: unzips its members and parses the sheet,
// the shared strings, the styles and the sheet's name.
#pragma once

#include <QList>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace workbooktest {

// Runs the tool named by ORVIX_UNZIP with -p, so the member's bytes come back on standard output.
// A tool that cannot start fails the test, but a timeout or a non-zero exit quietly returns an
// empty array, which the readers below parse as a document with no elements.
inline QByteArray unzipMember(const QString &zip, const QString &member)
{
    QProcess p;
    p.start(QStringLiteral(ORVIX_UNZIP), {QStringLiteral("-p"), zip, member});
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << "cannot start " << ORVIX_UNZIP
                      << " to read the workbook back: " << p.errorString().toStdString();
        return {};
    }
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

struct Cell {
    QString type; // "s" shared string, "b" boolean, "" number
    int style = 0; // index into cellXfs
    QString value;
};

// Cells are keyed by row number and then by column letters, so cell "B3" lands in rows[3]["B"].
struct Workbook {
    QStringList sharedStrings;
    QMap<int, QMap<QString, Cell>> rows; // row number -> column letters -> cell
    QList<bool> xfBold; // per cellXfs entry: its font is bold
    QString sheetName;

    // A cell of type "s" holds an index into sharedStrings, so value "2" returns sharedStrings[2].
    // Other cells return the raw value, and an absent cell gives an empty string.
    QString text(int row, const QString &col) const
    {
        const Cell c = rows.value(row).value(col);
        return c.type == QLatin1String("s") ? sharedStrings.value(c.value.toInt()) : c.value;
    }
    // An absent cell has style 0 and so reads xfBold[0]. A style beyond the list reads false.
    bool bold(int row, const QString &col) const
    {
        return xfBold.value(rows.value(row).value(col).style);
    }
};

inline Workbook readWorkbook(const QString &path)
{
    Workbook wb;
    // Each <t> is appended in document order, and its position in the list is the index that "s"
    // cells refer to.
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
        // Each <row> sets the row number for the <c> elements that follow it.
        if (sheet.name() == QLatin1String("row")) {
            row = sheet.attributes().value(QLatin1String("r")).toInt();
        } else if (sheet.name() == QLatin1String("c")) {
            const QString ref = sheet.attributes().value(QLatin1String("r")).toString();
            // The column letters are the part of the reference before its first digit, so "AB12"
            // gives "AB".
            col = ref.left(ref.indexOf(QRegularExpression(QStringLiteral("[0-9]"))));
            Cell &c = wb.rows[row][col];
            c.type = sheet.attributes().value(QLatin1String("t")).toString();
            c.style = sheet.attributes().value(QLatin1String("s")).toInt();
        } else if (sheet.name() == QLatin1String("v")) {
            // A <v> belongs to the last <c> read, so it reuses that cell's row and column.
            wb.rows[row][col].value = sheet.readElementText();
        }
    }

    QXmlStreamReader styles(unzipMember(path, QStringLiteral("xl/styles.xml")));
    QList<bool> fontBold;
    // The flags limit <font>, <b> and <xf> to their own sections, and the matching end element
    // clears each flag.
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
        // Each <font> appends false, and a <b> inside it turns that last entry true. Each <xf> in
        // cellXfs then copies the boldness of its fontId, so xfBold follows cellXfs order, which
        // is the order Cell::style indexes.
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

    // When the workbook lists several <sheet> elements, the last name read wins.
    QXmlStreamReader book(unzipMember(path, QStringLiteral("xl/workbook.xml")));
    while (!book.atEnd())
        if (book.readNext() == QXmlStreamReader::StartElement &&
            book.name() == QLatin1String("sheet"))
            wb.sheetName = book.attributes().value(QLatin1String("name")).toString();
    return wb;
}

} // namespace workbooktest
