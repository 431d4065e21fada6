// Statements against a fresh embedded instance: fetching, variables,
// describe, LONG pieces, array DML, ROWIDs, error positions and threads.
#include "dbtest.h"

#include "orvix/access/oracleerror.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

using namespace orvix;
using orvix::test::TestInstance;

namespace {

class QueryDb : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        auto s = TestInstance::logOn();
        for (const char *sql : {"drop table q_rows",
                                "drop table q_long",
                                "drop table q_nums",
                                "drop table q_pk",
                                "drop table q_conv",
                                "drop table q_nulls"}) {
            try {
                s->ExecSQL(sql);
            } catch (const EAccessError &) {
            }
        }
        s->ExecSQL("create table q_rows (n number(9), txt varchar2(20), d date)");
        TOracleQuery insert;
        insert.setSession(s.get());
        insert.SQL << "insert into q_rows values (:n, :t, :d)";
        insert.DeclareVariable("n", otInteger);
        insert.DeclareVariable("t", otString);
        insert.DeclareVariable("d", otDate);
        QVariantList ns, ts, ds;
        for (int i = 1; i <= 60; ++i) {
            ns << i;
            ts << QString("row %1").arg(i);
            ds << QDateTime(QDate(2000, 1, 1).addDays(i), i % 2 ? QTime(0, 0) : QTime(10, 10, 10));
        }
        insert.SetVariable("n", ns);
        insert.SetVariable("t", ts);
        insert.SetVariable("d", ds);
        EXPECT_EQ(insert.ExecuteArray(0, 60), 60);
        s->Commit();
    }

    void SetUp() override
    {
        session = TestInstance::logOn();
        q.setSession(session.get());
    }

    QString raised(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const EAccessError &error) {
            return error.Message();
        }
        return "(nothing raised)";
    }

    std::unique_ptr<TOracleSession> session;
    TOracleQuery q;
};

} // namespace

TEST_F(QueryDb, SixtyRowsWithReadBuffer25)
{
    q.ReadBuffer = 25;
    q.SQL << "select n, txt from q_rows order by n";
    q.Execute();
    int seen = 0;
    while (!q.Eof()) {
        ++seen;
        EXPECT_EQ(q.FieldAsInteger(0), seen);
        EXPECT_EQ(q.FieldAsString("TXT"), QString("row %1").arg(seen));
        EXPECT_EQ(q.RowCount(), seen);
        q.Next();
    }
    EXPECT_EQ(seen, 60);
    EXPECT_EQ(q.RowCount(), 60);
    EXPECT_EQ(q.SQLType(), 4);
}

TEST_F(QueryDb, NoRows)
{
    int afterQuery = 0;
    q.AfterQuery = [&](TOracleQuery *) { ++afterQuery; };
    q.SQL << "select * from q_rows where n < 0";
    q.Execute();
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.RowCount(), 0);
    EXPECT_EQ(q.FieldCount(), 3);
    EXPECT_EQ(raised([&] { q.FieldAsString(0); }), "You cannot access field data beyond Eof");
    EXPECT_EQ(afterQuery, 1);
}

TEST_F(QueryDb, DescribeWithoutExecuting)
{
    q.SQL << "select empno, ename, hiredate, sal, comm from emp";
    q.Describe();
    EXPECT_TRUE(q.Eof());
    ASSERT_EQ(q.FieldCount(), 5);
    EXPECT_EQ(q.FieldName(1), "ENAME");
    EXPECT_EQ(q.FieldType(1), otString);
    EXPECT_EQ(q.FieldSize(1), 10);
    EXPECT_EQ(q.FieldType(2), otDate);
    EXPECT_EQ(q.FieldPrecision(3), 7);
    EXPECT_EQ(q.FieldScale(3), 2);
    EXPECT_FALSE(q.FieldOptional(0));
    EXPECT_EQ(q.FieldIndex("sal"), 3);
    EXPECT_EQ(q.FieldIndex("nope"), -1);
    EXPECT_EQ(raised([&] { q.FieldIndexOrRaise("nope"); }), "Field nope does not exist");
}

TEST_F(QueryDb, DatesReadAsText)
{
    // A date reads as the locale's short date, followed by its long time
    // (naming no time zone: a DATE has none) when it has a time part.
    QLocale::setDefault(QLocale::c());
    q.SQL << "select d from q_rows where n in (1, 2) order by n";
    q.Execute();
    EXPECT_EQ(q.FieldAsString(0).toStdString(), "2 Jan 2000");
    EXPECT_EQ(q.FieldAsDate(0), QDateTime(QDate(2000, 1, 2), QTime(0, 0), Qt::UTC));
    q.Next();
    const QDateTime morning(QDate(2000, 1, 3), QTime(10, 10, 10), Qt::UTC);
    EXPECT_EQ(q.FieldAsString(0).toStdString(), "3 Jan 2000 10:10:10");
    EXPECT_EQ(q.Field(0).toDateTime(), morning);
    EXPECT_DOUBLE_EQ(q.FieldAsFloat(0), 36528 + (10 * 3600 + 10 * 60 + 10) / 86400.0);
}

TEST_F(QueryDb, BindVariablesInAndOut)
{
    q.SQL << "select :i + 1, :f * 2, :s || 'x', :nothing from dual";
    q.DeclareVariable("i", otInteger);
    q.DeclareVariable("f", otFloat);
    q.DeclareVariable("s", otString);
    q.DeclareVariable("nothing", otString);
    q.SetVariable("i", 41);
    q.SetVariable("f", 1.25);
    q.SetVariable("s", QString::fromUtf8("\xc3\xbc"));
    q.Execute();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldAsInteger(0), 42);
    EXPECT_DOUBLE_EQ(q.FieldAsFloat(1), 2.5);
    EXPECT_EQ(q.FieldAsString(2), QString::fromUtf8("\xc3\xbcx"));
    EXPECT_TRUE(q.FieldIsNull(3));


    // A PL/SQL block with in and out variables.
    TOracleQuery block;
    block.setSession(session.get());
    block.SQL << "begin" << "  sys.dbms_output.enable(buffer_size => :size);"
              << "  sys.dbms_output.put_line(:text);"
              << "  sys.dbms_output.get_line(line => :line, status => :status);" << "end;";
    block.DeclareVariable("size", otInteger);
    block.DeclareVariable("text", otString);
    block.DeclareVariable("line", otString);
    block.DeclareVariable("status", otInteger);
    block.SetVariable("size", 10000);
    block.SetVariable("text", QString::fromUtf8("gr\xc3\xbc\xc3\x9f"));
    block.Execute();
    EXPECT_EQ(block.SQLType(), 34);
    EXPECT_EQ(block.GetVariable("line").toString(), QString::fromUtf8("gr\xc3\xbc\xc3\x9f"));
    EXPECT_EQ(block.GetVariable("status").toInt(), 0);
}

TEST_F(QueryDb, SubstitutionVariable)
{
    q.SQL << "select count(*) from :tab where txt <> ':tab'";
    q.DeclareVariable("tab", otSubst);
    q.SetVariable("tab", "q_rows");
    q.Execute();
    EXPECT_EQ(q.FieldAsInteger(0), 60);
}

TEST_F(QueryDb, OptimizeReusesTheParse)
{
    q.SQL << "select count(*) from q_rows where n <= :n";
    q.DeclareVariable("n", otInteger);
    q.SetVariable("n", 10);
    q.Execute();
    EXPECT_EQ(q.FieldAsInteger(0), 10);
    q.SetVariable("n", 20);
    q.Execute();
    EXPECT_EQ(q.FieldAsInteger(0), 20);
    EXPECT_EQ(q.ParseCount(), 1) << "same text: one parse, two executions";
    // A changed line parses again.
    q.SQL[0] = "select count(*) * 2 from q_rows where n <= :n";
    q.Execute();
    EXPECT_EQ(q.FieldAsInteger(0), 40);
    EXPECT_EQ(q.ParseCount(), 2);
    // Without Optimize every execution parses.
    q.Optimize = false;
    q.Execute();
    EXPECT_EQ(q.ParseCount(), 3);
    // Re-declaring a variable forgets the parse.
    q.Optimize = true;
    q.DeclareVariable("n", otInteger);
    q.SetVariable("n", 1);
    q.Execute();
    EXPECT_EQ(q.FieldAsInteger(0), 2);
    EXPECT_EQ(q.ParseCount(), 4);
}

TEST_F(QueryDb, ErrorLineAndColumn)
{
    q.SQL << "select n," << "       txt" << "  from q_rows where nosuchcol = 1";
    try {
        q.Execute();
        FAIL();
    } catch (const EOracleError &error) {
        EXPECT_EQ(error.ErrorCode, 904);
        EXPECT_TRUE(error.Message().startsWith("ORA-00904"));
    }
    EXPECT_EQ(q.ErrorLine(), 3);
    EXPECT_EQ(q.ErrorColumn(), 21);
    // The failed text is parsed again next time.
    q.SQL[2] = "  from q_rows where n = 1";
    q.Execute();
    EXPECT_EQ(q.FieldAsInteger(0), 1);
}

TEST_F(QueryDb, NumbersKeepTheirDigits)
{
    // Whole numbers past a double's 15 digits, a negative scale, and an
    // unconstrained NUMBER holding 2^53 + 1.
    session->ExecSQL("create table q_nums (big number(19), neg number(5,-3), free number, small number(5,2))");
    session->ExecSQL("insert into q_nums values (1234567890123456789, 99999000, 9007199254740993, 123.45)");
    q.SQL << "select big, neg, free, small from q_nums";
    q.Execute();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldType(0), otString);
    EXPECT_EQ(q.FieldAsString(0), "1234567890123456789");
    EXPECT_EQ(q.Field(0).toLongLong(), 1234567890123456789LL);
    EXPECT_EQ(q.FieldAsInteger(1), 99999000);
    EXPECT_EQ(q.FieldType(2), otString);
    EXPECT_EQ(q.FieldAsString(2), "9007199254740993");
    EXPECT_EQ(q.FieldType(3), otFloat);
    EXPECT_DOUBLE_EQ(q.FieldAsFloat(3), 123.45);
    EXPECT_EQ(q.FieldAsString(3), "123.45");
}

// Runs with TZ=Europe/Berlin (see CMakeLists.txt): an Oracle DATE is a wall
// clock time of no zone, and its text names none, not even in summer or in
// the hour that the zone's clocks skip.
TEST_F(QueryDb, DateTextNamesNoTimeZone)
{
    // The zone is in effect, or this test could not fail.
    ASSERT_EQ(QDateTime(QDate(1999, 1, 10), QTime(10, 10, 10)).offsetFromUtc(), 3600);
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    struct Case {
        const char *date;
        const char *text;
    };
    const Case cases[] = {
        {"10-10-1999 10:10:10", "10/10/1999 10:10:10"}, // summer time
        {"10-01-1999 10:10:10", "10/01/1999 10:10:10"}, // winter time
        {"28-03-2021 02:30:00", "28/03/2021 02:30:00"}, // the skipped hour
        {"31-10-1999 02:30:00", "31/10/1999 02:30:00"}, // the hour that comes twice
        {"10-10-1999 00:00:00", "10/10/1999"}, // midnight: the date alone
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date);
        q.SQL.clear();
        q.SQL << QString("select to_date('%1', 'dd-mm-yyyy hh24:mi:ss') from dual").arg(c.date);
        q.Execute();
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.FieldAsString(0), c.text);
        EXPECT_EQ(q.FieldAsDate(0).toString("dd-MM-yyyy hh:mm:ss"), c.date);
    }
    QLocale::setDefault(previous);
}

TEST_F(QueryDb, FieldConversionsFromEachLayout)
{
    QLocale::setDefault(QLocale::c());
    const QLocale c = QLocale::c();
    const QDateTime when(QDate(2000, 1, 3), QTime(10, 10, 10), Qt::UTC);
    const QString dateText = c.toString(QDate(2000, 1, 2), QLocale::ShortFormat);
    session->ExecSQL(
        "create table q_conv (k number(2), i number(9), f number(7,2), s varchar2(20), d date)");
    TOracleQuery insert;
    insert.setSession(session.get());
    insert.SQL << "insert into q_conv values (:k, :i, :f, :s, :d)";
    for (const char *name : {"k", "i", "f"})
        insert.DeclareVariable(name, name[0] == 'f' ? otFloat : otInteger);
    insert.DeclareVariable("s", otString);
    insert.DeclareVariable("d", otDate);
    insert.SetVariable("k", QVariantList{1, 2, 3, 4, 5});
    insert.SetVariable("i", QVariantList{7, -3, QVariant(), 0, 0});
    insert.SetVariable("f", QVariantList{-2.75, 12345.5, QVariant(), 0, 0});
    insert.SetVariable("s", QVariantList{"42", " 3,5 ", QVariant(), "abc", dateText});
    insert.SetVariable(
        "d",
        QVariantList{
            when, QDateTime(QDate(2000, 1, 2), QTime(0, 0), Qt::UTC), QVariant(), when, when});
    EXPECT_EQ(insert.ExecuteArray(0, 5), 5);

    // Each column's four conversions as text: the value, or the error raised.
    const auto conversions = [&](int i) {
        const auto attempt = [&](const std::function<QString()> &f) {
            try {
                return f();
            } catch (const EAccessError &error) {
                return error.Message();
            }
        };
        return QStringList{attempt([&] { return q.FieldAsString(i); }),
                           attempt([&] { return QString::number(q.FieldAsInteger(i)); }),
                           attempt([&] { return QString::number(q.FieldAsFloat(i), 'g', 17); }),
                           attempt([&] { return q.FieldAsDate(i).toString(Qt::ISODate); })};
    };
    // The short date and the long time, which names no zone.
    const QString whenText = c.toString(when.date(), QLocale::ShortFormat) + " 10:10:10";
    const QString whenDays = QString::number(TOracleQuery::dateTimeToDayNumber(when), 'g', 17);
    const auto noDate = [](const char *column) {
        return QString("Cannot convert field %1 to a Date").arg(column);
    };
    struct Row {
        QStringList i, f, s, d;
    } rows[] = {
        {{"7", "7", "7", "1900-01-06T00:00:00Z"},
         {"-2.75", "-2", "-2.75", noDate("F")},
         {"42", "42", "42", noDate("S")},
         {whenText, "36528", whenDays, "2000-01-03T10:10:10Z"}},
        {{"-3", "-3", "-3", "1899-12-27T00:00:00Z"},
         {"12345.5", "12345", "12345.5", noDate("F")},
         {" 3,5 ", "3", "3.5", noDate("S")},
         {c.toString(QDate(2000, 1, 2), QLocale::ShortFormat),
          "36527",
          "36527",
          "2000-01-02T00:00:00Z"}},
        // Nulls: empty text, zero, and day zero.
        {{"", "0", "0", "1899-12-30T00:00:00Z"},
         {"", "0", "0", "1899-12-30T00:00:00Z"},
         {"", "0", "0", "1899-12-30T00:00:00Z"},
         {"", "0", "0", "1899-12-30T00:00:00Z"}},
        {{"0", "0", "0", "1899-12-30T00:00:00Z"},
         {"0", "0", "0", noDate("F")},
         {"abc",
          "Cannot convert field S to an Integer",
          "Cannot convert field S to a Float",
          noDate("S")},
         {whenText, "36528", whenDays, "2000-01-03T10:10:10Z"}},
        {{"0", "0", "0", "1899-12-30T00:00:00Z"},
         {"0", "0", "0", noDate("F")},
         {dateText,
          "Cannot convert field S to an Integer",
          "Cannot convert field S to a Float",
          "2000-01-02T00:00:00Z"},
         {whenText, "36528", whenDays, "2000-01-03T10:10:10Z"}},
    };
    q.SQL << "select i, f, s, d from q_conv order by k";
    q.Execute();
    ASSERT_EQ(q.FieldType(0), otInteger);
    ASSERT_EQ(q.FieldType(1), otFloat);
    ASSERT_EQ(q.FieldType(2), otString);
    ASSERT_EQ(q.FieldType(3), otDate);
    for (const Row &row : rows) {
        ASSERT_FALSE(q.Eof());
        SCOPED_TRACE(q.RowCount());
        EXPECT_EQ(conversions(0), row.i);
        EXPECT_EQ(conversions(1), row.f);
        EXPECT_EQ(conversions(2), row.s);
        EXPECT_EQ(conversions(3), row.d);
        q.Next();
    }
    EXPECT_TRUE(q.Eof());
    session->Rollback();
}

TEST_F(QueryDb, LongValuesArriveInPieces)
{
    session->ExecSQL("create table q_long (id number(5), body long)");
    const QString big = QString("0123456789abcdef").repeated(6250) + QString::fromUtf8("\xc3\xbc"); // 100 002 bytes
    TOracleQuery insert;
    insert.setSession(session.get());
    insert.SQL << "insert into q_long values (:id, :body)";
    insert.DeclareVariable("id", otInteger);
    insert.DeclareVariable("body", otLong);
    insert.SetVariable("id", 1);
    insert.SetVariable("body", big);
    insert.Execute();
    insert.SetVariable("id", 2);
    insert.SetVariable("body", QVariant());
    insert.Execute();
    session->Commit();

    q.ReadBuffer = 500;
    q.SQL << "select id, body from q_long order by id";
    q.Execute();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldType(1), otLong);
    EXPECT_EQ(q.FieldAsString(1), big);
    EXPECT_EQ(q.Field(1).toString(), big);
    QByteArray slice(10, 0);
    EXPECT_EQ(q.GetLongField(1, slice.data(), 99990, 10), 10);
    EXPECT_EQ(slice, big.toUtf8().mid(99990, 10));
    EXPECT_EQ(q.GetLongField(1, slice.data(), 100000, 10), 2);
    EXPECT_EQ(raised([&] { q.GetLongField(0, slice.data(), 0, 1); }), "Field 0 is not a Long");
    q.Next();
    ASSERT_FALSE(q.Eof());
    EXPECT_TRUE(q.FieldIsNull(1));
    EXPECT_EQ(q.FieldAsString(1), "");
    q.Next();
    EXPECT_TRUE(q.Eof());
}

TEST_F(QueryDb, ArrayDmlWithOnArrayError)
{
    session->ExecSQL("create table q_pk (id number(5) primary key, name varchar2(10))");
    q.SQL << "insert into q_pk values (:id, :name)";
    q.DeclareVariable("id", otInteger);
    q.DeclareVariable("name", otString);
    q.SetVariable("id", QVariantList{1, 2, 3, 2, 5, 1});
    q.SetVariable("name", QVariantList{"a", "b", "c", "dup", "e", "dup"});
    QList<int> failed;
    QList<int> codes;
    q.OnArrayError = [&](TOracleQuery *, int index, bool &carryOn, int code, const QString &) {
        failed << index;
        codes << code;
        carryOn = true;
    };
    EXPECT_EQ(q.ExecuteArray(0, 6), 4);
    EXPECT_EQ(failed, (QList<int>{3, 5}));
    EXPECT_EQ(codes, (QList<int>{1, 1}));

    // An update runs element by element, so the failing element is exact
    // even when an element touches several rows.
    TOracleQuery update;
    update.setSession(session.get());
    update.SQL << "update q_pk set name = :name where id >= :id";
    update.DeclareVariable("id", otInteger);
    update.DeclareVariable("name", otString);
    update.SetVariable("id", QVariantList{3, 1, 5});
    update.SetVariable("name", QVariantList{"x", "far too long a name", "y"});
    failed.clear();
    update.OnArrayError = [&](TOracleQuery *, int index, bool &carryOn, int, const QString &) {
        failed << index;
        carryOn = false;
    };
    EXPECT_EQ(update.ExecuteArray(0, 3), 2);
    EXPECT_EQ(failed, QList<int>{1});

    // Without a handler the error is raised.
    TOracleQuery again;
    again.setSession(session.get());
    again.SQL << "insert into q_pk values (:id, 'z')";
    again.DeclareVariable("id", otInteger);
    again.SetVariable("id", QVariantList{7, 1});
    try {
        again.ExecuteArray(0, 2);
        FAIL();
    } catch (const EOracleError &error) {
        EXPECT_EQ(error.ErrorCode, 1);
    }
    // Arrays of different sizes.
    again.DeclareVariable("other", otInteger);
    again.SetVariable("other", QVariantList{1, 2, 3});
    again.SQL[0] = "insert into q_pk values (:id, to_char(:other))";
    EXPECT_EQ(raised([&] { again.Execute(); }), "All arrays must be of equal size for Array DML");
    session->Rollback();
}

// NULLs on rows after the first of an array DML and of a fetch batch: each
// row's indicator is its own, written and read at that row's slot.
TEST_F(QueryDb, NullsOnLaterRowsOfArraysAndBatches)
{
    session->ExecSQL(
        "create table q_nulls (n number(5), txt varchar2(10), d date, f number(9, 2))");
    TOracleQuery insert;
    insert.setSession(session.get());
    insert.SQL << "insert into q_nulls values (:n, :t, :d, :f)";
    insert.DeclareVariable("n", otInteger);
    insert.DeclareVariable("t", otString);
    insert.DeclareVariable("d", otDate);
    insert.DeclareVariable("f", otFloat);
    // Row n has a NULL text when n % 3 == 0, a NULL date when n % 4 == 2 and a
    // NULL amount when n % 5 == 4: never on the first row, often on later ones.
    auto textOf = [](int n) { return n % 3 == 0 ? QVariant() : QVariant(QString("t%1").arg(n)); };
    auto dateOf = [](int n) {
        return n % 4 == 2 ? QVariant()
                          : QVariant(QDateTime(QDate(2001, 2, n), QTime(0, 0), Qt::UTC));
    };
    auto amountOf = [](int n) { return n % 5 == 4 ? QVariant() : QVariant(n + 0.25); };
    QVariantList ns, ts, ds, fs;
    for (int n = 1; n <= 11; ++n) {
        ns << n;
        ts << textOf(n);
        ds << dateOf(n);
        fs << amountOf(n);
    }
    insert.SetVariable("n", ns);
    insert.SetVariable("t", ts);
    insert.SetVariable("d", ds);
    insert.SetVariable("f", fs);
    EXPECT_EQ(insert.ExecuteArray(0, 11), 11);

    // Which rows hold NULLs, asked in SQL.
    auto numbersWhere = [&](const QString &condition) {
        TOracleQuery check;
        check.setSession(session.get());
        check.SQL << "select n from q_nulls where " + condition + " order by n";
        check.Execute();
        QList<int> found;
        for (; !check.Eof(); check.Next())
            found << check.FieldAsInteger(0);
        return found;
    };
    EXPECT_EQ(numbersWhere("txt is null"), (QList<int>{3, 6, 9}));
    EXPECT_EQ(numbersWhere("d is null"), (QList<int>{2, 6, 10}));
    EXPECT_EQ(numbersWhere("f is null"), (QList<int>{4, 9}));
    EXPECT_EQ(numbersWhere("txt = 't11' and d = to_date('2001-02-11', 'YYYY-MM-DD') and f = 11.25"),
              QList<int>{11});

    // Read back in batches of four: every row's FieldIsNull and value.
    q.ReadBuffer = 4;
    q.SQL << "select n, txt, d, f from q_nulls order by n";
    q.Execute();
    int n = 0;
    for (; !q.Eof(); q.Next()) {
        ++n;
        SCOPED_TRACE(n);
        EXPECT_EQ(q.FieldAsInteger(0), n);
        EXPECT_EQ(q.FieldIsNull(1), textOf(n).isNull());
        EXPECT_EQ(q.FieldAsString(1), textOf(n).toString());
        EXPECT_EQ(q.FieldIsNull(2), dateOf(n).isNull());
        if (!dateOf(n).isNull()) {
            EXPECT_EQ(q.FieldAsDate(2), dateOf(n).toDateTime());
        }
        EXPECT_EQ(q.FieldIsNull(3), amountOf(n).isNull());
        EXPECT_EQ(q.FieldAsFloat(3), amountOf(n).isNull() ? 0.0 : amountOf(n).toDouble());
    }
    EXPECT_EQ(n, 11);
    session->Rollback();
}

TEST_F(QueryDb, RowidOfTheLastRowProcessed)
{
    q.SQL << "update emp set sal = sal where empno = 7369";
    q.Execute();
    EXPECT_EQ(q.RowsProcessed(), 1);
    EXPECT_EQ(q.SQLType(), 5);
    const QString rowid = q.RowId();
    TOracleQuery check;
    check.setSession(session.get());
    check.SQL << "select rowid, empno from emp where rowid = :r";
    check.DeclareVariable("r", otString);
    check.SetVariable("r", rowid);
    check.Execute();
    ASSERT_FALSE(check.Eof()) << rowid.toStdString();
    EXPECT_EQ(check.FieldAsString(0), rowid);
    EXPECT_EQ(check.FieldAsInteger(1), 7369);
    EXPECT_EQ(rowid.size(), 18);
    session->Rollback();
}

TEST_F(QueryDb, ThreadedStatementDeliversRows)
{
    q.Threaded = true;
    q.ReadBuffer = 7;
    q.SQL << "select n, txt, d from q_rows order by n";
    QStringList rows;
    QStringList events;
    q.OnThreadExecuted = [&](TOracleQuery *) { events << "executed"; };
    q.OnThreadRecord = [&](TOracleQuery *query) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        rows << QString("%1|%2|%3")
                    .arg(query->FieldAsInteger(0))
                    .arg(query->FieldAsString(1))
                    .arg(query->FieldAsDate(2).toString(Qt::ISODate));
    };
    q.OnThreadFinished = [&](TOracleQuery *) { events << "finished"; };
    q.Execute();
    EXPECT_EQ(raised([&] { q.Execute(); }), "Query thread is still in progress");
    QElapsedTimer timer;
    timer.start();
    while (q.ThreadIsRunning() && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    // The values the suite inserted, row by row across the batches of seven.
    QStringList expected;
    for (int n = 1; n <= 60; ++n)
        expected << QString("%1|row %1|%2")
                        .arg(n)
                        .arg(QDate(2000, 1, 1).addDays(n).toString(Qt::ISODate) +
                             (n % 2 ? "T00:00:00Z" : "T10:10:10Z"));
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(events, (QStringList{"executed", "finished"}));
}

TEST_F(QueryDb, BreakThreadCancelsALongStatement)
{
    session->setConnected(false);
    session->setThreadSafe(true);
    session->LogOn();
    q.Threaded = true;
    q.SQL << "select count(*) from q_rows a, q_rows b, q_rows c, q_rows d, q_rows e";
    QList<int> errors;
    bool finished = false;
    q.OnThreadError = [&](TOracleQuery *, int code, const QString &) { errors << code; };
    q.OnThreadFinished = [&](TOracleQuery *) { finished = true; };
    q.Execute();
    QThread::msleep(300);
    QElapsedTimer timer;
    timer.start();
    q.BreakThread();
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_FALSE(q.ThreadIsRunning());
    EXPECT_TRUE(finished);
    EXPECT_EQ(errors, QList<int>{1013});
    // The session is usable afterwards.
    TOracleQuery after;
    after.setSession(session.get());
    after.SQL << "select 1 from dual";
    after.Execute();
    EXPECT_EQ(after.FieldAsInteger(0), 1);
}

TEST_F(QueryDb, StringFieldsOnly)
{
    q.StringFieldsOnly = true;
    q.SQL << "select n, d from q_rows where n = 2";
    q.Execute();
    EXPECT_EQ(q.FieldType(0), otString);
    EXPECT_EQ(q.FieldType(1), otString);
    EXPECT_EQ(q.FieldAsString(0), "2");
    EXPECT_GE(q.FieldSize(1), 9);
}

TEST_F(QueryDb, CursorVariableIsRefusedForNow)
{
    TOracleQuery cursor;
    cursor.setSession(session.get());
    q.SQL << "begin" << "  open :c for select ename from emp where deptno = 10 order by empno;" << "end;";
    q.DeclareVariable("c", otCursor);
    q.SetVariable("c", QVariant::fromValue(&cursor));
    try {
        q.Execute();
        FAIL()
            << "the instance opened a cursor variable: enable CursorVariableFillsAnotherStatement";
    } catch (const EOracleError &error) {
        // The PL/SQL engine of the instance opens no cursor variables yet.
        EXPECT_EQ(error.ErrorCode, 6550);
        EXPECT_EQ(error.Message().toStdString(),
                  "ORA-06550: line 2, column 11:\n"
                  "PLS-00999: implementation restriction (may be temporary) OPEN ... FOR\n"
                  "ORA-06550: line 2, column 3:\n"
                  "PL/SQL: Statement ignored");
    }
}

// The behaviour cursor variables must have once the instance opens them; it
// stays disabled until then, and CursorVariableIsRefusedForNow fails first.
TEST_F(QueryDb, DISABLED_CursorVariableFillsAnotherStatement)
{
    TOracleQuery cursor;
    cursor.setSession(session.get());
    q.SQL << "begin"
          << "  open :c for select ename from emp where deptno = 10 order by empno;"
          << "end;";
    q.DeclareVariable("c", otCursor);
    q.SetVariable("c", QVariant::fromValue(&cursor));
    q.Execute();
    QStringList names;
    while (!cursor.Eof()) {
        names << cursor.FieldAsString(0);
        cursor.Next();
    }
    EXPECT_EQ(names, (QStringList{"CLARK", "KING", "MILLER"}));
}

TEST_F(QueryDb, NilComplexVariablesAreRefused)
{
    q.SQL << "begin open :c for select 1 from dual; end;";
    q.DeclareVariable("c", otCursor);
    EXPECT_EQ(raised([&] { q.Execute(); }), "Cursor variable :C cannot be nil");
    q.DeclareVariable("c", otCLOB);
    EXPECT_EQ(raised([&] { q.Execute(); }), "LOB variable :C cannot be nil");
}

TEST_F(QueryDb, DebugShowsTheTextAndTheVariables)
{
    QStringList shown;
    TOracleQuery::debugHook() = [&](const QString &text) { shown << text; };
    q.Debug = true;
    q.SQL << "select count(*) from q_rows" << "where n in (:a, :b) or txt = :c";
    q.DeclareVariable("a", otInteger);
    q.DeclareVariable("b", otInteger);
    q.DeclareVariable("c", otLong);
    q.SetVariable("a", 7);
    q.SetVariable("c", "x");
    q.Execute();
    q.Describe();
    TOracleQuery::debugHook() = nullptr;
    ASSERT_EQ(shown.size(), 1) << "not for a describe";
    EXPECT_EQ(shown[0], "select count(*) from q_rows\nwhere n in (:a, :b) or txt = :c\n:A = 7\n:B = Null\n:C = (Long)");
}
