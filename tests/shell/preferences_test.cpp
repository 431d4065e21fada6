// The export options' visible controls and file names, and the grid font rule.
#include "shell/preferences.h"

#include <gtest/gtest.h>

using namespace orvix;

TEST(ExportOptions, VisibilityMatrix)
{
    struct Case {
        int exportAs;
        ExportControlsVisible v; // insertInto, commitEvery, separator, names, eol, enclosed, note
    } cases[] = {
        {eaInsertStatements, {true, true, false, false, false, false, false}},
        {eaFixedFields, {false, false, false, true, false, false, false}},
        {eaDelimitedFields, {false, false, true, true, true, false, false}},
        {eaSqlLoader, {false, false, true, false, false, true, false}},
        {eaXml, {false, false, false, false, false, false, true}},
    };
    for (const Case &c : cases) {
        const ExportControlsVisible v = exportControlsVisible(c.exportAs);
        SCOPED_TRACE(c.exportAs);
        EXPECT_EQ(v.insertInto, c.v.insertInto);
        EXPECT_EQ(v.commitEvery, c.v.commitEvery);
        EXPECT_EQ(v.fieldSeparator, c.v.fieldSeparator);
        EXPECT_EQ(v.fieldNames, c.v.fieldNames);
        EXPECT_EQ(v.eolSeparator, c.v.eolSeparator);
        EXPECT_EQ(v.enclosedBy, c.v.enclosedBy);
        EXPECT_EQ(v.loaderNote, c.v.loaderNote);
    }
}

TEST(ExportOptions, FileNames)
{
    struct Case {
        int exportAs, destination;
        const char *insertInto, *name;
    } cases[] = {
        {eaInsertStatements, edFile, "EMP", "EMP.SQL"},
        {eaInsertStatements, edFile, "n/a", "Data.sql"},
        {eaInsertStatements, edFile, "", "Data.sql"},
        {eaDelimitedFields, edFile, "DEPT", "DEPT.SQL"},
        {eaXml, edFile, "EMP", "Data.XML"},
        {eaXml, edPrinterPortrait, "EMP", "Printer"},
        {eaInsertStatements, edPrinterLandscape, "EMP", "Printer"},
        {eaFixedFields, edClipboard, "EMP", "Printer"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(exportFileName(c.exportAs, c.destination, QString::fromLatin1(c.insertInto)),
                  QString::fromLatin1(c.name))
            << c.exportAs << " " << c.destination << " " << c.insertInto;
}

TEST(Preferences, GridFontRule)
{
    EXPECT_FALSE(gridFontApplies(QStringLiteral("MS Sans Serif"), 8));
    EXPECT_TRUE(gridFontApplies(QStringLiteral("MS Sans Serif"), 9));
    EXPECT_TRUE(gridFontApplies(QStringLiteral("DejaVu Sans"), 8));
}
