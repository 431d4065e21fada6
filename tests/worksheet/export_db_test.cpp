// The result grid's exports read back: INSERT statements run into a copy of
// the table, delimited text parsed with its quoting, XML parsed and checked
// against its own DTD.
#include "dbtest.h"

#include "worksheet/gridexport.h"
#include "worksheet/sqlrunner.h"

#include "orvix/access/oracledataset.h"
#include "orvix/access/oracleerror.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace orvix;
using orvix::test::TestInstance;

namespace {

// Rows with what exports get wrong: quotes, separators, line breaks, blanks
// at the ends, markup, NULLs, exact decimals and large integers, dates.
const char *const kRows[] = {
    "insert into ws_exp values (1, 'O''Brien; \"the\" <boss> & co', 1234567.125, "
    "to_date('2001-02-03 04:05:06', 'YYYY-MM-DD HH24:MI:SS'), 12345678901234567)",
    "insert into ws_exp values (2, null, null, null, null)",
    "insert into ws_exp values (3, '  two\nlines ', 0.1, to_date('1999-12-31 23:59:59', "
    "'YYYY-MM-DD HH24:MI:SS'), -5)",
};

// Each test starts from freshly built tables: ws_exp holds the three kRows rows and ws_exp_copy
// the same columns with no rows. data is a snapshot of ws_exp read through the worksheet's runner,
// and every export under test is made from it.
class ExportDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        session = TestInstance::logOn();
        for (const char *table : {"ws_exp", "ws_exp_copy"})
            try {
                session->ExecSQL(QStringLiteral("drop table ") + QString::fromLatin1(table));
            } catch (const EAccessError &) {
            }
        // "1st col" and "xml_x" are no valid element names as they stand.
        session->ExecSQL(
            QStringLiteral("create table ws_exp (id number(4) not null, \"1st col\" varchar2(60), "
                           "amount number, born date, xml_x number(20))"));
        // The condition 1 = 0 copies the column list and types but no rows, giving the insert
        // script an empty target.
        session->ExecSQL(
            QStringLiteral("create table ws_exp_copy as select * from ws_exp where 1 = 0"));
        for (const char *row : kRows)
            session->ExecSQL(QString::fromUtf8(row));
        session->Commit();
        runner = std::make_unique<TSqlRunner>(session.get());
        // Ordered by id, so data.rows[0], [1] and [2] hold ids 1, 2 and 3 as the tests index them.
        const RunOutcome r = runner->RunSQL({QStringLiteral("select * from ws_exp order by id")});
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        data = exportData(runner->DataSet());
    }

    std::unique_ptr<TOracleSession> session;
    std::unique_ptr<TSqlRunner> runner;
    ExportData data;
};

TEST_F(ExportDb, InsertStatementsRecreateTheRowsExactly)
{
    // The last argument sets how many rows go between commits: with three rows that is one commit
    // after row 2 and one at the end.
    const QStringList script = exportInserts(data, QStringLiteral("ws_exp_copy"), 2);
    // Five columns fit on one line; the commit comes after every two rows and at the end.
    EXPECT_EQ(script.count(QStringLiteral("Commit")), 2);
    TSqlRunner copy(session.get());
    const ScriptOutcome r = copy.RunScript(script, 0, true);
    ASSERT_FALSE(r.errors) << r.failure.message.toStdString() << "\n"
                           << r.failed.lines.join(QLatin1Char('\n')).toStdString();
    // Three INSERT statements plus the two Commit lines.
    EXPECT_EQ(r.run, 3 + 2);
    TOracleQuery diff;
    diff.setSession(session.get());
    // Compares both tables with minus and union all; the test expects the combined query to return
    // no rows.
    diff.SQL = QStringList{
        QStringLiteral("select count(*) from (select * from ws_exp minus select * from ws_exp_copy "
                       "union all select * from ws_exp_copy minus select * from ws_exp)")};
    diff.Execute();
    EXPECT_EQ(diff.FieldAsInteger(0), 0);
    TOracleQuery n;
    n.setSession(session.get());
    n.SQL = QStringList{QStringLiteral("select count(*), sum(xml_x) from ws_exp_copy")};
    n.Execute();
    EXPECT_EQ(n.FieldAsInteger(0), 3);
    // Read as a string so all 17 digits are compared: 12345678901234567 + (-5) =
    // 12345678901234562, more digits than a double holds exactly.
    EXPECT_EQ(n.FieldAsString(1), QStringLiteral("12345678901234562"));
}

// Splits delimited lines back into values, honouring the enclosing quotes.
QList<QStringList> parseDelimited(const QString &text, QChar separator)
{
    QList<QStringList> rows;
    QStringList row;
    QString value;
    bool quoted = false;
    // A small state machine: inside quotes everything but a quote is taken as text, so separators
    // and line breaks there stay in the value.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote inside quotes stands for one quote character; the index skips the
            // second one.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                value += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                value += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == separator) {
            row << value;
            value.clear();
        } else if (c == QLatin1Char('\n')) {
            // A line break outside quotes ends the row; text after the last line break is never
            // added to rows, which is why the caller appends one.
            row << value;
            rows << row;
            row.clear();
            value.clear();
        } else {
            value += c;
        }
    }
    return rows;
}

TEST_F(ExportDb, DelimitedValuesReadBackWhole)
{
    // The trailing line break makes the parser close the last row.
    const QString text = exportDelimited(data, QStringLiteral(";"), true).join(QLatin1Char('\n')) +
                         QLatin1Char('\n');
    const QList<QStringList> rows = parseDelimited(text, QLatin1Char(';'));
    // One header row plus the three data rows.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], (QStringList{"ID", "1st col", "AMOUNT", "BORN", "XML_X"}));
    EXPECT_EQ(rows[1],
              (QStringList{"1",
                           "O'Brien; \"the\" <boss> & co",
                           "1234567.125",
                           "02/03/2001 04:05:06",
                           "12345678901234567"}));
    // NULLs come back as empty values, one per column.
    EXPECT_EQ(rows[2], (QStringList{"2", "", "", "", ""}));
    // The expected two-line value is taken from the data itself; only its start is pinned here,
    // while the parsed field must match it whole, line break included.
    const QString twoLines = data.rows[2].value(1).toString();
    EXPECT_TRUE(twoLines.startsWith(QStringLiteral("  two"))) << twoLines.toStdString();
    // 0.1 is expected as .1, and dates are written month first with a 24-hour time.
    EXPECT_EQ(rows[3], (QStringList{"3", twoLines, ".1", "12/31/1999 23:59:59", "-5"}));
}

TEST_F(ExportDb, FixedWidthKeepsEveryColumnInItsPlace)
{
    const QStringList lines = exportFixed(data, true);
    ASSERT_EQ(lines.size(), 4);
    // ID NUMBER(4) has size 22 as a NUMBER; "1st col" 60; dates 30.
    const int nameAt = lines[0].indexOf(QStringLiteral("1st col"));
    const int amountAt = lines[0].indexOf(QStringLiteral("AMOUNT"));
    const int bornAt = lines[0].indexOf(QStringLiteral("BORN"));
    ASSERT_GT(nameAt, 0);
    // The name column is 60 wide and one blank separates it from AMOUNT, so AMOUNT starts 61
    // characters after "1st col".
    EXPECT_EQ(amountAt, nameAt + 61);
    EXPECT_EQ(lines[1].mid(nameAt, 60).trimmed(), QStringLiteral("O'Brien; \"the\" <boss> & co"));
    EXPECT_EQ(lines[1].mid(amountAt).section(QLatin1Char(' '), 0, 0),
              QStringLiteral("1234567.125"));
    // 19 characters cover the whole month/day/year value with its time.
    EXPECT_EQ(lines[1].mid(bornAt, 19), QStringLiteral("02/03/2001 04:05:06"));
    EXPECT_EQ(lines[3].mid(bornAt, 19), QStringLiteral("12/31/1999 23:59:59"));
    EXPECT_EQ(lines[2], QStringLiteral("2")); // NULLs leave only blanks, dropped at the end
    EXPECT_EQ(lines[3].mid(nameAt, 12),
              QStringLiteral("  two  lines")); // the line break became blanks
}

TEST_F(ExportDb, XmlIsValidAgainstItsOwnDtd)
{
    // The trailing line break ends the last line of the XML text.
    const QString text = exportXml(data).join(QLatin1Char('\n')) + QLatin1Char('\n');
    QXmlStreamReader xml(text);
    QStringList seen;
    QString current;
    QMap<QString, QString> record;
    QList<QMap<QString, QString>> records;
    // Collects each DATA_RECORD into a map from element name to text. current is cleared at every
    // end tag, so the blanks between elements are not taken into a value, and text that arrives as
    // several character events is joined with +=.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("DATA_RECORD"))
            record.clear();
        else if (xml.isStartElement() && xml.name() != QLatin1String("main"))
            current = xml.name().toString();
        else if (xml.isCharacters() && !current.isEmpty())
            record[current] += xml.text().toString();
        else if (xml.isEndElement() && xml.name() == QLatin1String("DATA_RECORD"))
            records << record;
        else if (xml.isEndElement())
            current.clear();
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line "
                                 << xml.lineNumber();
    // Three DATA_RECORD elements, one per row.
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].value(QStringLiteral("_1st_col")),
              QStringLiteral("O'Brien; \"the\" <boss> & co"));
    // Element names follow xmlElementName: "1st col" and XML_X both get a leading underscore. The
    // 17-digit value keeps all its digits as text.
    EXPECT_EQ(records[0].value(QStringLiteral("_XML_X")), QStringLiteral("12345678901234567"));
    // XML dates are written year first, unlike the delimited and fixed-width exports.
    EXPECT_EQ(records[0].value(QStringLiteral("BORN")), QStringLiteral("2001/02/03 04:05:06"));
    // Row 2 has NULLs in every column but ID, so its record holds the ID element only.
    EXPECT_EQ(records[1].keys(), QStringList{QStringLiteral("ID")}); // NULLs are left out
    EXPECT_EQ(records[2].value(QStringLiteral("AMOUNT")), QStringLiteral(".1"));
    // The reader decodes entities, so the escaping of the apostrophe is checked on the raw text.
    EXPECT_TRUE(text.contains(QStringLiteral("&apos;")));

#ifdef ORVIX_XMLLINT
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();
    QProcess lint;
    // xmllint with --valid checks the document against the DTD it declares, and --noout prints
    // nothing but the errors; exit code 0 means it passed.
    lint.start(QStringLiteral(ORVIX_XMLLINT),
               {QStringLiteral("--valid"), QStringLiteral("--noout"), path});
    // Waits up to 30000 ms for xmllint to finish.
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
#endif
}

TEST(XmlNames, ColumnNamesBecomeValidElementNames)
{
    // A name that is already valid stays as it is. A leading digit or a leading "xml" gets an
    // underscore in front, a blank, $ and # each become an underscore, and an empty name becomes a
    // lone underscore.
    const std::pair<const char *, const char *> cases[] = {{"ENAME", "ENAME"},
                                                           {"1st col", "_1st_col"},
                                                           {"A$B#C", "A_B_C"},
                                                           {"xmlish", "_xmlish"},
                                                           {"", "_"}};
    for (const auto &[name, element] : cases)
        EXPECT_EQ(xmlElementName(QString::fromUtf8(name)).toStdString(), element) << name;
}

} // namespace
