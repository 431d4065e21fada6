// DDL extraction against embedded instances: a fixture schema is extracted,
// the script is run by `orvixdb sql` as the same user on a fresh instance,
// and extracting that must give the same script again. Texts that users
// rely on are checked in the first script.

#include "ddl/ddlrun.h"

#include "case_name.h"
#include "dbtest.h"
#include "orvix/access/oracleerror.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using orvix::ddl::DdlOptions;
using orvix::ddl::DdlRun;
using orvix::test::TestInstance;

namespace {

// Name of the second instance that the round-trip test creates with the database tool. The create
// command, the system logon and every fresh-instance logon all use this one name.
const QString Fresh = QStringLiteral("DDLFRESH");

// The users around the extracted schema, on both instances.
QStringList accounts()
{
    // These run as SYSTEM on both instances, users before their grants. DDLSRC gets view and
    // synonym rights because the fixture creates both kinds of object. DDLGRANTEE only needs to
    // log on, since it only receives grants. DDLREF owns the table that DDLSRC's foreign keys
    // point at.
    return {
        QStringLiteral("create user ddlsrc identified by pw default tablespace users"),
        QStringLiteral("grant connect, resource to ddlsrc"),
        QStringLiteral("grant create view, create synonym to ddlsrc"),
        QStringLiteral("create user ddlref identified by pw default tablespace users"),
        QStringLiteral("grant connect, resource to ddlref"),
        QStringLiteral("create user ddlgrantee identified by pw default tablespace users"),
        QStringLiteral("grant connect to ddlgrantee"),
    };
}

// DDLREF's table, which DDLSRC's foreign keys reference.
QStringList referencedSchema()
{
    // Run as DDLREF. The unique key on CODE lets CHILD_REFUK_FK reference a unique key in another
    // schema, not just its primary key. The references grant is what allows DDLSRC to create
    // foreign keys to the table at all.
    return {
        QStringLiteral("create table parent (id number(6) constraint parent_pk primary key, "
                       "code varchar2(5) constraint parent_uk unique)"),
        QStringLiteral("grant references on parent to ddlsrc"),
    };
}

// Run as DDLSRC, in this order, to build one of each kind of object the extract writes. PARENT2
// comes before CHILD so CHILD's keys can refer to it, and V_CHILD comes before V_CHILD2. KEYED's
// unique index comes before its key constraint. V_FORCE names a table that does not exist, so it
// needs FORCE. CHILD's unnamed check gets a server-made name, and CHILD_DIS_CK is created
// disabled.
QStringList fixture()
{
    return {
        QStringLiteral("create sequence seq1 start with 7 increment by 3"),
        QStringLiteral(
            "create table all_types (n1 number, n2 number(10,2) default 0 not null, n3 "
            "number(*,2), "
            "f1 float, f2 float(20), c1 char(3) default 'ab' not null, v1 varchar2(30) default "
            "'it''s', "
            "d1 date default sysdate not null, r1 raw(16), l1 long default 'x' not null, nc "
            "nchar(2), "
            "cl clob default 'none' not null, bl blob, \"mixed Case\" varchar2(5), rid rowid)"),
        QStringLiteral(
            "create table parent2 (a number, b number, code varchar2(10) not null, "
            "constraint parent2_pk primary key (a, b), constraint parent2_uk unique (code))"),
        QStringLiteral(
            "create table child (id number constraint child_pk primary key, a number, b number, "
            "code varchar2(10), "
            "mgr number, ref_id number(6), ref_code varchar2(5), amount number check (amount > 0), "
            "note varchar2(20), "
            "constraint child_fk foreign key (a, b) references parent2 (a, b) on delete cascade, "
            "constraint child_code_fk foreign key (code) references parent2 (code), "
            "constraint child_self_fk foreign key (mgr) references child (id), "
            "constraint child_ref_fk foreign key (ref_id) references ddlref.parent (id), "
            "constraint child_refuk_fk foreign key (ref_code) references ddlref.parent (code), "
            "constraint child_note_ck check (note is not null or amount is null), "
            "constraint child_dis_ck check (amount < 1000) disable)"),
        QStringLiteral("create index child_ab on child (a, b)"),
        QStringLiteral("create unique index child_note_u on child (note, code)"),
        // As scripts exported from Oracle build a key: its unique index
        // first, then the constraint that takes it over, then a reference.
        QStringLiteral("create table keyed (id number, name varchar2(10))"),
        QStringLiteral("create unique index keyed_pk on keyed (id)"),
        QStringLiteral("alter table keyed add constraint keyed_pk primary key (id)"),
        QStringLiteral("create table keyed_child (kid number, "
                       "constraint keyed_child_fk foreign key (kid) references keyed (id))"),
        QStringLiteral("create table \"lower_tab\" (\"Id\" number, \"select\" varchar2(3))"),
        QStringLiteral(
            "create table part_r (k number, d date) partition by range (k) "
            "(partition p1 values less than (100), partition p2 values less than (maxvalue))"),
        QStringLiteral(
            "create table part_h (k number) partition by hash (k) (partition h1, partition h2)"),
        QStringLiteral(
            "create table iot_t (k number, v varchar2(10), constraint iot_pk primary key (k)) "
            "organization index"),
        QStringLiteral("create global temporary table gtt (x number) on commit preserve rows"),
        QStringLiteral("create global temporary table gtt_d (x number) on commit delete rows"),
        QStringLiteral("comment on table child is 'O''Brien''s table'"),
        QStringLiteral("comment on column child.note is 'a \"note\"'"),
        QStringLiteral("create view v_child as select id, note from child"),
        QStringLiteral("create view v_child2 as select id from v_child"),
        QStringLiteral("create force view v_force as select * from no_such_table"),
        QStringLiteral("comment on table v_child is 'view''s comment'"),
        QStringLiteral("create synonym syn_child for child"),
        QStringLiteral(
            "create or replace procedure raise_all (pct number) is\nbegin\n  null;\nend;"),
        QStringLiteral("create or replace function add_one (a number) return number is\nbegin\n  "
                       "return a + 1;\nend;"),
        QStringLiteral("create or replace procedure\n   split_proc is begin null; end;"),
        QStringLiteral(
            "create or replace trigger child_note before insert or update of note on child\n"
            "referencing new as n for each row when (n.id > 0)\n"
            "begin\n  :n.note := upper(:n.note);\nend;"),
        QStringLiteral(
            "create trigger child_off after delete on child for each row begin null; end;"),
        QStringLiteral("alter trigger child_off disable"),
        QStringLiteral("create trigger parent2_ins after insert on parent2 begin null; end;"),
        QStringLiteral("grant select on child to ddlgrantee with grant option"),
        QStringLiteral("grant insert, update on child to ddlgrantee"),
        QStringLiteral("grant select on v_child to public"),
    };
}

// Runs the statements one by one and stops at the first EAccessError, so later statements are not
// tried. On success it returns an empty string, and an empty list succeeds at once. Callers
// compare the result with "", so a failure prints the statement together with the server message.
QString run(const std::unique_ptr<orvix::TOracleSession> &session, const QStringList &statements)
{
    for (const QString &statement : statements) {
        try {
            session->ExecSQL(statement);
        } catch (const orvix::EAccessError &error) {
            // For example, a failing "grant connect to x" comes back as "grant connect to x: "
            // followed by the error's message.
            return statement + QStringLiteral(": ") + error.Message();
        }
    }
    return {};
}

// Options of the round trip: no drop statements (the fresh schema has
// nothing to drop), views forced (one of them has no table).
DdlOptions roundTripOptions()
{
    DdlOptions o;
    o.includeDrop = false;
    o.forceViews = true;
    return o;
}

// Extracts the whole DDLSRC schema with a fresh DdlRun that uses the view prefix detected on the
// same session. A failed run is only an EXPECT, so the partial lines are still returned and
// compared by the caller. If error is given, it is filled whether or not the run succeeded.
QStringList extract(orvix::TOracleSession *session, const DdlOptions &options,
                    QString *error = nullptr)
{
    DdlRun r(session, orvix::ddl::detectViewPrefix(session), options);
    const bool ok = r.runSchema(QStringLiteral("DDLSRC"));
    if (error)
        *error = r.errorText();
    EXPECT_TRUE(ok) << r.errorText().toStdString();
    return r.lines();
}

// The lines that may differ between two extracts: where and when.
QStringList withoutHeaderFacts(QStringList lines)
{
    // Drops the two header lines that name the instance and the time. These differ between the
    // source and the fresh instance, while every other line of the two scripts must match exactly.
    lines.removeIf([](const QString &l) {
        return l.startsWith(QLatin1String("-- Extracted at ")) ||
               l.startsWith(QLatin1String("-- Extracted from "));
    });
    return lines;
}

// The fixture builds both schemas once and extracts the round-trip script into a static list.
// Every DdlDb test reads that list, as do the tests of DdlStatements, which derives from DdlDb.
class DdlDb : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Googletest calls SetUpTestSuite once per suite, and DdlStatements inherits this one, so
        // without the flag the users would be created a second time and fail. The flag is set
        // before the steps, so a setup that fails part-way is not retried by the next suite.
        static bool done = false;
        if (done)
            return;
        done = true;
        TestInstance::ensure();
        ASSERT_EQ(TestInstance::asSystem(accounts()).toStdString(), "");
        // DDLREF's table and grant must exist before the fixture, because CHILD's foreign keys to
        // DDLREF.PARENT are checked when CHILD is created.
        ASSERT_EQ(run(TestInstance::logOn(QStringLiteral("ddlref"), QStringLiteral("pw")),
                      referencedSchema())
                      .toStdString(),
                  "");
        ASSERT_EQ(
            run(TestInstance::logOn(QStringLiteral("ddlsrc"), QStringLiteral("pw")), fixture())
                .toStdString(),
            "");
        // Uses a separate logon for the extract, so nothing from the session that built the
        // fixture carries over into it.
        auto session = TestInstance::logOn(QStringLiteral("ddlsrc"), QStringLiteral("pw"));
        script() = extract(session.get(), roundTripOptions());
    }
    // A function-local static gives all suites one list that lives for the whole process. It stays
    // empty until the first setup fills it.
    static QStringList &script()
    {
        static QStringList lines;
        return lines;
    }
    // The statement (lines up to its "/") that holds a line starting with first.
    static QStringList statementWith(const QString &first)
    {
        const QStringList &s = script();
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (!s.at(i).startsWith(first))
                continue;
            qsizetype start = i;
            while (start > 0 && s.at(start - 1) != QLatin1String("/") && !s.at(start - 1).isEmpty())
                --start;
            qsizetype end = i;
            while (end < s.size() && s.at(end) != QLatin1String("/"))
                ++end;
            return s.mid(start, end - start);
        }
        return {};
    }
};

// PARENT2_INS was created without FOR EACH ROW, so it fires once per statement. Its extract must
// keep the timing line and carry no FOR EACH text on any line.
TEST_F(DdlDb, StatementTriggerIsWrittenWithoutAForEachClause)
{
    const QStringList trigger =
        statementWith(QStringLiteral("CREATE OR REPLACE TRIGGER DDLSRC.PARENT2_INS"));
    ASSERT_FALSE(trigger.isEmpty());
    EXPECT_TRUE(trigger.contains(QStringLiteral("  AFTER INSERT")))
        << trigger.join('\n').toStdString();
    for (const QString &line : trigger)
        EXPECT_FALSE(line.contains(QLatin1String("FOR EACH"))) << line.toStdString();
}

// Full round trip: save the script, create a new instance, recreate the users and DDLREF's table
// there, run the script through the SQL tool as DDLSRC, then extract again. The result must equal
// the first script apart from the header facts.
TEST_F(DdlDb, ScriptRunOnAFreshInstanceExtractsTheSameAgain)
{
    ASSERT_FALSE(script().isEmpty());
    // The temporary directory and the saved script are removed when dir goes out of scope at the
    // end of the test.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ddlsrc.sql"));
    QString error;
    // scriptText turns the lines into file text. The save goes through the same atomic save that
    // the command line uses.
    ASSERT_TRUE(orvix::ddl::saveAtomically(file, orvix::ddl::scriptText(script()), &error))
        << error.toStdString();

    QProcess create;
    create.start(QStringLiteral(ORVIX_DB_TOOL), {QStringLiteral("create"), Fresh});
    // Waits at most 120000 ms, which is two minutes. A tool that has not finished by then fails
    // the test.
    ASSERT_TRUE(create.waitForFinished(120000));
    ASSERT_EQ(create.exitCode(), 0) << create.readAllStandardError().toStdString();
    // Logs on as SYSTEM to the fresh instance by naming Fresh directly. The same account
    // statements as on the first instance then make the grants in the script resolvable.
    auto system = std::unique_ptr<orvix::TOracleSession>(new orvix::TOracleSession);
    system->LogonUsername = QStringLiteral("system");
    system->LogonPassword = QStringLiteral("MANAGER");
    system->LogonDatabase = Fresh;
    system->LogOn();
    ASSERT_EQ(run(system, accounts()).toStdString(), "");
    // Logs on to the fresh instance as the given user. The password is the "pw" that accounts()
    // gives each user.
    auto logOnFresh = [](const QString &user) {
        auto s = std::make_unique<orvix::TOracleSession>();
        s->LogonUsername = user;
        s->LogonPassword = QStringLiteral("pw");
        s->LogonDatabase = Fresh;
        s->LogOn();
        return s;
    };
    // DDLREF.PARENT is not part of DDLSRC's script, so it must be created here. Otherwise the
    // script's references to it would fail.
    ASSERT_EQ(run(logOnFresh(QStringLiteral("ddlref")), referencedSchema()).toStdString(), "");

    QProcess sql;
    // The arguments are "sql", the connect string "ddlsrc/pw@DDLFRESH", and "@" followed by the
    // script path, so the tool runs the file as DDLSRC.
    sql.start(
        QStringLiteral(ORVIX_DB_TOOL),
        {QStringLiteral("sql"), QStringLiteral("ddlsrc/pw@") + Fresh, QLatin1Char('@') + file});
    ASSERT_TRUE(sql.waitForFinished(120000));
    // Standard output and standard error are joined, so an ORA- server error or an SP2- tool error
    // is caught whichever stream it was written to.
    const QString output =
        QString::fromUtf8(sql.readAllStandardOutput() + sql.readAllStandardError());
    EXPECT_FALSE(output.contains(QLatin1String("ORA-"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QLatin1String("SP2-"))) << output.toStdString();

    // Extracts again from the fresh instance as DDLSRC with the same options. Any difference must
    // then come from the script, not from the settings.
    auto again = logOnFresh(QStringLiteral("ddlsrc"));
    const QStringList second = extract(again.get(), roundTripOptions());
    // Both sides are compared as one joined text, so a mismatch shows the two whole scripts.
    EXPECT_EQ(withoutHeaderFacts(second).join(QLatin1Char('\n')).toStdString(),
              withoutHeaderFacts(script()).join(QLatin1Char('\n')).toStdString());
}

// A statement of the script and the lines it must hold, in order.
struct StatementCase {
    // The test name given to the case by the instantiation's name lambda.
    const char *name;
    const char *first; // the line the statement is found by (its start)
    // Whole lines, spacing included, that must appear in this order within the statement. Other
    // lines may come between them.
    std::vector<const char *> lines;
};

// Shares DdlDb's one-time setup and script, so every case checks the same first extract.
class DdlStatements : public DdlDb, public ::testing::WithParamInterface<StatementCase> { };

TEST_P(DdlStatements, HoldTheirLines)
{
    const StatementCase &c = GetParam();
    const QStringList statement = statementWith(QString::fromUtf8(c.first));
    ASSERT_FALSE(statement.isEmpty()) << "no statement starting " << c.first << " in\n"
                                      << script().join(QLatin1Char('\n')).toStdString();
    // at moves to just past the previous match, so each expected line must come after the one
    // before it. indexOf on a QStringList matches whole, equal elements only. For example, if the
    // first expected line is found at index 3, the second is searched from index 4.
    qsizetype at = 0;
    for (const char *line : c.lines) {
        const qsizetype found = statement.indexOf(QString::fromUtf8(line), at);
        ASSERT_GE(found, 0) << "missing (in order) \"" << line << "\" in\n"
                            << statement.join(QLatin1Char('\n')).toStdString();
        at = found + 1;
    }
}

// Each case names the line its statement is found by and the lines it must hold. The column
// padding is part of the text: type text is padded to a fixed width, and LONG and CLOB are not.
// The generated-name check has no name to search for, so it is found by its check line, and
// statementWith then walks back to its "Alter table DDLSRC.CHILD" line. Each parameter's name
// becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Texts, DdlStatements,
    ::testing::Values(
        StatementCase{
            "DefaultAndNotNullOfEveryType",
            "create table DDLSRC.ALL_TYPES",
            {"  N1                                 NUMBER         ,",
             "  N2                                 NUMBER(10, 2)   DEFAULT 0 NOT NULL ,",
             "  F2                                 FLOAT(20)      ,",
             "  C1                                 CHAR(3)         DEFAULT 'ab' NOT NULL ,",
             "  V1                                 VARCHAR2(30)    DEFAULT 'it''s',",
             "  D1                                 DATE            DEFAULT sysdate NOT NULL ,",
             "  L1                                 LONG DEFAULT 'x' NOT NULL ,",
             "  CL                                 CLOB DEFAULT 'none' NOT NULL ,",
             "  \"mixed Case\"                       VARCHAR2(5)    ,",
             "  RID                                ROWID)",
             "tablespace    USERS"}},
        StatementCase{"QuotedNames",
                      "create table DDLSRC.\"lower_tab\"",
                      {"  \"Id\"                               NUMBER         ,",
                       "  \"select\"                           VARCHAR2(3)    )"}},
        StatementCase{"TemporaryTableKeepsItsRows",
                      "create GLOBAL TEMPORARY table DDLSRC.GTT",
                      {"(",
                       "  X                                  NUMBER         )",
                       "ON COMMIT PRESERVE ROWS"}},
        StatementCase{"IndexOrganizedTable",
                      "create table DDLSRC.IOT_T",
                      {"  V                                  VARCHAR2(10)   ,",
                       "Constraint IOT_PK Primary Key (K))",
                       "Organization Index",
                       "Tablespace USERS"}},
        StatementCase{"RangePartitions",
                      "create table DDLSRC.PART_R",
                      {"Partition by Range (K)",
                       "(",
                       " Partition P1 values less than (100)",
                       " Partition P2 values less than (maxvalue)",
                       ")"}},
        StatementCase{"CompositeForeignKeyCascades",
                      " add Constraint CHILD_FK",
                      {" foreign key (A, B)",
                       " references DDLSRC.PARENT2",
                       " ( A, B )",
                       " on delete cascade"}},
        StatementCase{"ForeignKeyToAUniqueKey",
                      " add Constraint CHILD_CODE_FK",
                      {" foreign key (CODE)", " references DDLSRC.PARENT2", " ( CODE )"}},
        StatementCase{"ForeignKeyToAnotherSchemasUniqueKey",
                      " add Constraint CHILD_REFUK_FK",
                      {" foreign key (REF_CODE)", " references DDLREF.PARENT", " (CODE)"}},
        StatementCase{"CheckThatMentionsIsNotNullIsKept",
                      " add Constraint CHILD_NOTE_CK",
                      {" check (note is not null or amount is null)"}},
        StatementCase{"CheckWithAGeneratedNameIsNamedByTheServer",
                      " check (amount > 0)",
                      {"Alter table DDLSRC.CHILD", " add", " check (amount > 0)"}},
        StatementCase{"DisabledCheckStaysDisabled",
                      " add Constraint CHILD_DIS_CK",
                      {" check (amount < 1000)", "Disable"}},
        StatementCase{"CompositePrimaryKeyWithItsIndexStorage",
                      " add Constraint PARENT2_PK",
                      {" primary key ( A, B )", " using index tablespace USERS", " storage ("}},
        StatementCase{"CompositeUniqueIndex",
                      "Create UNIQUE Index DDLSRC.CHILD_NOTE_U on DDLSRC.CHILD",
                      {"(", " NOTE,", " CODE", ")", "tablespace   USERS"}},
        StatementCase{"CommentQuotesDoubled",
                      "Comment on table DDLSRC.CHILD",
                      {"Comment on table DDLSRC.CHILD is 'O''Brien''s table'"}},
        StatementCase{
            "ViewWithColumnsForced",
            "Create or Replace FORCE View DDLSRC.V_CHILD",
            {" (", "     ID,", "     NOTE", "     )", "AS", "select id, note from child"}},
        StatementCase{"GrantOptionKept",
                      "Grant SELECT on DDLSRC.CHILD to DDLGRANTEE with grant option",
                      {"Grant SELECT on DDLSRC.CHILD to DDLGRANTEE with grant option"}},
        StatementCase{"PrivilegesOfAGranteeTogether",
                      "Grant INSERT, UPDATE on DDLSRC.CHILD to DDLGRANTEE",
                      {"Grant INSERT, UPDATE on DDLSRC.CHILD to DDLGRANTEE"}},
        StatementCase{"GrantToPublic",
                      "Grant SELECT on DDLSRC.V_CHILD to PUBLIC",
                      {"Grant SELECT on DDLSRC.V_CHILD to PUBLIC"}},
        StatementCase{"Synonym",
                      "CREATE  SYNONYM DDLSRC.SYN_CHILD",
                      {"CREATE  SYNONYM DDLSRC.SYN_CHILD FOR DDLSRC.CHILD"}},
        StatementCase{"ProcedureNamedWithItsOwner",
                      "Procedure DDLSRC.raise_all (pct number) is",
                      {"CREATE OR REPLACE",
                       "Procedure DDLSRC.raise_all (pct number) is",
                       "begin",
                       "  null;",
                       "end;"}},
        StatementCase{"FunctionNamedWithItsOwner",
                      "Function DDLSRC.add_one (a number) return number is",
                      {"CREATE OR REPLACE",
                       "Function DDLSRC.add_one (a number) return number is",
                       "  return a + 1;"}},
        StatementCase{
            "NameOnTheLineAfterTheKeyword",
            "   DDLSRC.split_proc is begin null; end;",
            {"CREATE OR REPLACE", "Procedure", "   DDLSRC.split_proc is begin null; end;"}},
        StatementCase{"RowTriggerWithColumnsReferencingAndWhen",
                      "CREATE OR REPLACE TRIGGER DDLSRC.CHILD_NOTE",
                      {"  BEFORE INSERT or UPDATE",
                       "  OF",
                       "    NOTE",
                       "  ON DDLSRC.CHILD",
                       "  REFERENCING NEW AS N OLD AS OLD",
                       "  FOR EACH ROW",
                       "     n.id > 0",
                       "begin",
                       "  :n.note := upper(:n.note);",
                       "end;"}},
        StatementCase{
            "RowTriggerOnDelete",
            "CREATE OR REPLACE TRIGGER DDLSRC.CHILD_OFF",
            {"  AFTER DELETE", "  ON DDLSRC.CHILD", "  FOR EACH ROW", "begin null; end;"}},
        StatementCase{"DisabledTriggerIsDisabledAgain",
                      "ALTER TRIGGER DDLSRC.CHILD_OFF DISABLE",
                      {"ALTER TRIGGER DDLSRC.CHILD_OFF DISABLE"}},
        StatementCase{
            "Sequence",
            "Create sequence DDLSRC.SEQ1",
            {"  Start with    7", "  Increment by  3", "  Nocycle", "  Cache         20"}}),
    [](const ::testing::TestParamInfo<StatementCase> &c) { return std::string(c.param.name); });

// The copy form: the table under another name, made from its rows in key
// order, with nothing of the original's script around it.
TEST_F(DdlDb, CopyFormMakesTheTableUnderANewNameFromItsRows)
{
    // The rows go in out of key order, 2 before 1. If the copy keeps ID order, "a" must come
    // first, which shows that the Order By line takes effect.
    auto session = TestInstance::logOn(QStringLiteral("ddlsrc"), QStringLiteral("pw"));
    ASSERT_EQ(run(session,
                  {QStringLiteral("insert into keyed values (2, 'b')"),
                   QStringLiteral("insert into keyed values (1, 'a')"),
                   QStringLiteral("commit")})
                  .toStdString(),
              "");
    DdlRun r(session.get(), orvix::ddl::detectViewPrefix(session.get()), DdlOptions());
    // Called directly on the extractor rather than through runObjects, with KEYED_COPY passed as
    // the name the table is written under. The positional flags are left as they stand.
    r.extractor().ExtractTableDDL(QStringLiteral("DDLSRC"),
                                  QStringLiteral("KEYED"),
                                  false,
                                  false,
                                  false,
                                  false,
                                  false,
                                  false,
                                  true,
                                  QStringLiteral("KEYED_COPY"),
                                  true);
    const QStringList lines = r.lines();
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.first(), QStringLiteral("create table DDLSRC.KEYED_COPY"));
    const qsizetype as = lines.indexOf(QStringLiteral("as select * from DDLSRC.KEYED"));
    // The "as select" line must come after the create line, so it cannot be at index 0 or missing.
    ASSERT_GT(as, 0) << lines.join('\n').toStdString();
    // The copy statement ends with the key-ordered select, its "/" terminator and a final empty
    // line.
    EXPECT_EQ(lines.mid(as),
              QStringList({QStringLiteral("as select * from DDLSRC.KEYED"),
                           QStringLiteral("Order By ID"),
                           QStringLiteral("/"),
                           QString()}));
    EXPECT_TRUE(lines.contains(QStringLiteral("tablespace    USERS")));
    // The copy is made from a select, so there is no column list "(", no header comment, no drop
    // and no Comment statement around it.
    for (const QString &line : lines) {
        EXPECT_FALSE(line.startsWith(QLatin1String("--"))) << line.toStdString();
        EXPECT_FALSE(line.startsWith(QLatin1String("drop"))) << line.toStdString();
        EXPECT_FALSE(line.startsWith(QLatin1String("Comment"))) << line.toStdString();
        EXPECT_NE(line, QStringLiteral("("));
    }
    // The statement runs and copies the rows.
    ASSERT_EQ(run(session, {lines.mid(0, as + 2).join(QLatin1Char('\n'))}).toStdString(), "");
    DdlRun check(session.get(), orvix::ddl::detectViewPrefix(session.get()), DdlOptions());
    // Rows are read back through a second run's extractor. Values are keyed by upper-case column
    // name and compared as strings, so ID 2 reads as "2".
    const orvix::ddl::DdlRows copied =
        check.extractor().select(QStringLiteral("select id, name from keyed_copy order by id"));
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied[0].value(QStringLiteral("NAME")), QStringLiteral("a"));
    EXPECT_EQ(copied[1].value(QStringLiteral("ID")), QStringLiteral("2"));
    // Drops the copy so that later extracts of the whole schema do not include it.
    EXPECT_EQ(run(session, {QStringLiteral("drop table keyed_copy")}).toStdString(), "");
}

// The window's Cancel is asked between objects: what is written stays, and
// nothing more comes, not even the closing recompile statements.
TEST_F(DdlDb, CancelStopsTheRunBetweenObjects)
{
    auto session = TestInstance::logOn(QStringLiteral("ddlsrc"), QStringLiteral("pw"));
    DdlRun r(session.get(), orvix::ddl::detectViewPrefix(session.get()), roundTripOptions());
    int asked = 0;
    // cancelled is false on the first ask and true from the second on, since asked goes 1, 2 and
    // so on. The run therefore writes CHILD and is stopped before PARENT2. runObjects still
    // returns true, because a cancel is not a failure.
    r.cancelled = [&asked] { return ++asked > 1; };
    EXPECT_TRUE(r.runObjects(QStringLiteral("DDLSRC"),
                             QStringLiteral("Table"),
                             {QStringLiteral("CHILD"), QStringLiteral("PARENT2")}));
    EXPECT_TRUE(r.wasCancelled());
    const QStringList lines = r.lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("create table DDLSRC.CHILD")));
    EXPECT_FALSE(lines.contains(QStringLiteral("create table DDLSRC.PARENT2")));
    for (const QString &line : lines)
        EXPECT_FALSE(line.startsWith(QLatin1String("-- Recompile"))) << line.toStdString();
}

TEST_F(DdlDb, NotNullChecksAreLeftToTheColumnsAndDeleteRowsTablesNeedNoClause)
{
    // Not-null checks appear as NOT NULL on their columns, never as separate constraints. The
    // search is case-sensitive, so CHILD_NOTE_CK's lower-case "is not null" does not match it.
    for (const QString &line : script())
        EXPECT_FALSE(line.contains(QLatin1String("IS NOT NULL"))) << line.toStdString();
    // GTT_D keeps the ON COMMIT DELETE ROWS default. Its statement must carry neither an ON COMMIT
    // clause nor a storage clause.
    const QStringList gtt =
        statementWith(QStringLiteral("create GLOBAL TEMPORARY table DDLSRC.GTT_D"));
    ASSERT_FALSE(gtt.isEmpty());
    EXPECT_FALSE(gtt.join(QLatin1Char('\n')).contains(QLatin1String("ON COMMIT")));
    EXPECT_FALSE(gtt.join(QLatin1Char('\n')).contains(QLatin1String("storage")));
}

TEST_F(DdlDb, ScriptRunsInDependencyOrder)
{
    const QString text = script().join(QLatin1Char('\n'));
    // Returns the position of the needle in the whole script. A missing needle is reported as a
    // failure and returns -1.
    auto at = [&text](const char *needle) {
        const qsizetype i = text.indexOf(QString::fromUtf8(needle));
        EXPECT_GE(i, 0) << needle;
        return i;
    };
    // The order runs as follows: sequences, then tables, then indexes, then primary and unique
    // keys, then checks, then foreign keys, then views in dependency order, then synonyms, then
    // grants. The trailing "\n" after V_CHILD stops that needle from matching V_CHILD2.
    EXPECT_LT(at("Create sequence DDLSRC.SEQ1"), at("create table DDLSRC.ALL_TYPES"));
    EXPECT_LT(at("create table DDLSRC.PARENT2"), at("Create Index DDLSRC.CHILD_AB"));
    EXPECT_LT(at("Create Index DDLSRC.CHILD_AB"), at(" add Constraint PARENT2_PK"));
    EXPECT_LT(at(" add Constraint PARENT2_UK"), at(" add Constraint CHILD_NOTE_CK"));
    EXPECT_LT(at(" add Constraint CHILD_NOTE_CK"), at(" add Constraint CHILD_FK"));
    EXPECT_LT(at(" add Constraint CHILD_FK"), at("View DDLSRC.V_CHILD\n"));
    EXPECT_LT(at("View DDLSRC.V_CHILD\n"), at("View DDLSRC.V_CHILD2"));
    EXPECT_LT(at("View DDLSRC.V_CHILD2"), at("CREATE  SYNONYM"));
    EXPECT_LT(at("CREATE  SYNONYM"), at("-- Grants for CHILD"));
}

TEST_F(DdlDb, WithoutSchemaPrefixNamesAreBareButOtherSchemasStayNamed)
{
    auto session = TestInstance::logOn(QStringLiteral("ddlsrc"), QStringLiteral("pw"));
    DdlOptions o;
    // Only the schema prefix is turned off. Default options otherwise apply, which is why a drop
    // statement is expected.
    o.schemaPrefix = false;
    DdlRun r(session.get(), orvix::ddl::detectViewPrefix(session.get()), o);
    ASSERT_TRUE(
        r.runObjects(QStringLiteral("DDLSRC"), QStringLiteral("Table"), {QStringLiteral("CHILD")}))
        << r.errorText().toStdString();
    const QStringList &lines = r.lines();
    // The text is matched exactly as written, including the two spaces in "create  table".
    // DDLREF.PARENT keeps its schema, because only DDLSRC's own names go bare.
    EXPECT_TRUE(lines.contains(QStringLiteral("drop table CHILD cascade constraints")));
    EXPECT_TRUE(lines.contains(QStringLiteral("create  table CHILD")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Alter table CHILD")));
    EXPECT_TRUE(lines.contains(QStringLiteral(" references PARENT2")));
    EXPECT_TRUE(lines.contains(QStringLiteral(" references DDLREF.PARENT")));
    EXPECT_TRUE(
        lines.contains(QStringLiteral("Grant SELECT on CHILD to DDLGRANTEE with grant option")));
    // The table's follow-ups: comments, indexes, constraints, grants, and
    // the views that use it recompiled.
    EXPECT_TRUE(lines.contains(QStringLiteral("Create Index CHILD_AB on CHILD")));
    // Either form of the recompile header is accepted, the one for all extracted objects or the
    // one naming CHILD.
    EXPECT_TRUE(
        lines.contains(QStringLiteral(
            "-- Recompile Statements for objects dependant on all objects in DDL Extract")) ||
        lines.contains(QStringLiteral("-- Recompile Statements for objects dependant on 'CHILD'")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Alter VIEW V_CHILD Compile")));
    // The script ends with a statement terminator, so it can be run as it stands.
    EXPECT_EQ(lines.last(), QStringLiteral("/"));
}

TEST_F(DdlDb, HeaderSaysWhereAndWhenAndPublicSynonymsFollowTheirObject)
{
    // The public synonym is created by SYSTEM, and it stays after this test.
    ASSERT_EQ(
        TestInstance::asSystem({QStringLiteral("create public synonym child_pub for ddlsrc.child")})
            .toStdString(),
        "");
    auto session = TestInstance::logOn(QStringLiteral("ddlsrc"), QStringLiteral("pw"));
    DdlOptions o;
    o.publicSynonyms = true;
    DdlRun r(session.get(), orvix::ddl::detectViewPrefix(session.get()), o);
    // A fixed clock makes the "Extracted at" line exact. The time is written first, then the date
    // with the month before the day.
    r.extractor().clock = [] { return QDateTime(QDate(2026, 3, 4), QTime(7, 5, 9)); };
    ASSERT_TRUE(r.runObjects(
        QStringLiteral("DDLSRC"), QStringLiteral("Sequence"), {QStringLiteral("SEQ1")}))
        << r.errorText().toStdString();
    ASSERT_TRUE(
        r.runObjects(QStringLiteral("DDLSRC"), QStringLiteral("Table"), {QStringLiteral("CHILD")}))
        << r.errorText().toStdString();
    const QStringList &lines = r.lines();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.at(0), QStringLiteral("-- Begin DDL Extract of Sequence DDLSRC.SEQ1"));
    EXPECT_EQ(lines.at(1),
              QStringLiteral("-- Extracted from ") + TestInstance::alias() +
                  QStringLiteral(" by DDLSRC"));
    EXPECT_EQ(lines.at(2), QStringLiteral("-- Extracted at 07:05:09, 03/04/2026"));
    const qsizetype synonym =
        lines.indexOf(QStringLiteral("-- Begin Extract of Public Synonym for CHILD"));
    // The synonym's block must follow the end of CHILD's block. SEQ1 has no public synonym, so no
    // block is written for it even with the option on.
    ASSERT_GT(synonym, lines.indexOf(QStringLiteral("-- End DDL Extract of Table DDLSRC.CHILD")));
    EXPECT_EQ(lines.mid(synonym + 1, 3),
              (QStringList{QStringLiteral("CREATE PUBLIC SYNONYM CHILD_PUB FOR DDLSRC.CHILD"),
                           QStringLiteral("/"),
                           QStringLiteral("-- End Extract of Public Synonym for CHILD")}));
    EXPECT_FALSE(lines.contains(QStringLiteral("-- Begin Extract of Public Synonym for SEQ1")));
}

TEST_F(DdlDb, AllModeWritesWhatIndividualModeWrites)
{
    auto session = TestInstance::logOn(QStringLiteral("ddlsrc"), QStringLiteral("pw"));
    const QStringList tables = {QStringLiteral("ALL_TYPES"),
                                QStringLiteral("CHILD"),
                                QStringLiteral("PARENT2"),
                                QStringLiteral("IOT_T"),
                                QStringLiteral("lower_tab")};
    // The two runs differ only in selectAll. Extent summing is off in both, and the header facts
    // are removed before the comparison.
    auto extractTables = [&](bool all) {
        DdlOptions o;
        o.selectAll = all;
        o.tableSumExtents = false;
        o.indexSumExtents = false;
        DdlRun r(session.get(), orvix::ddl::detectViewPrefix(session.get()), o);
        EXPECT_TRUE(r.runObjects(QStringLiteral("DDLSRC"), QStringLiteral("Table"), tables))
            << r.errorText().toStdString();
        return withoutHeaderFacts(r.lines());
    };
    const QStringList individual = extractTables(false);
    // Requiring more than 100 lines ensures the comparison covers real table scripts, not two
    // empty or tiny results.
    EXPECT_GT(individual.size(), 100);
    EXPECT_EQ(extractTables(true).join(QLatin1Char('\n')).toStdString(),
              individual.join(QLatin1Char('\n')).toStdString());
}

TEST_F(DdlDb, RecompileListIsBoundNotSpliced)
{
    auto session = TestInstance::logOn(QStringLiteral("ddlsrc"), QStringLiteral("pw"));
    DdlRun r(session.get(), orvix::ddl::detectViewPrefix(session.get()), DdlOptions());
    // CHILD's dependants include V_CHILD, so a recompile line for it must appear.
    r.extractor().RecompileReferences(QStringLiteral("DDLSRC"), {QStringLiteral("CHILD")});
    EXPECT_TRUE(r.lines().contains(QStringLiteral("Alter VIEW DDLSRC.V_CHILD Compile")));
    r.extractor().clearLines();
    // The name holds quotes and a condition that is true for every row. Used as a bound value, it
    // is only a name that no object has, so the output stays at a single line.
    r.extractor().RecompileReferences(QStringLiteral("DDLSRC"),
                                      {QStringLiteral("X') or ('1' = '1")});
    EXPECT_EQ(r.lines().size(), 1) << r.lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(DdlDb, AnErrorStopsTheRunWithThePartialScript)
{
    auto session = TestInstance::logOn(QStringLiteral("ddlsrc"), QStringLiteral("pw"));
    DdlRun r(session.get(), orvix::ddl::detectViewPrefix(session.get()), DdlOptions());
    int tables = 0;
    // Counts "Extracting Table " status messages and logs the session off when the second one
    // arrives. The short-circuit means only those messages increase tables. Tables are extracted
    // in the order given, so PARENT2 completes and CHILD is cut off.
    r.extractor().onStatus = [&](const QString &text) {
        if (text.startsWith(QLatin1String("Extracting Table ")) && ++tables == 2)
            session->LogOff();
    };
    // The run returns false with an error text set. It keeps PARENT2's complete block, but has no
    // create for CHILD.
    EXPECT_FALSE(r.runObjects(QStringLiteral("DDLSRC"),
                              QStringLiteral("Table"),
                              {QStringLiteral("PARENT2"), QStringLiteral("CHILD")}));
    EXPECT_FALSE(r.errorText().isEmpty());
    EXPECT_TRUE(r.lines().contains(QStringLiteral("-- End DDL Extract of Table DDLSRC.PARENT2")));
    EXPECT_FALSE(
        r.lines().join(QLatin1Char('\n')).contains(QLatin1String("create table DDLSRC.CHILD")));
}

// ---- the command-line extractor ----

struct ToolRun {
    int code;
    QString out;
    QString err;
};

// Runs the command-line extractor with the given arguments and waits up to two minutes, recording
// a timeout as a failure. It returns the exit code and both outputs as text.
ToolRun tool(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral(ORVIX_DDL_TOOL), arguments);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(),
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

TEST_F(DdlDb, CommandLineWritesTheScriptToAFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.sql"));
    // Writes an old script first, so the test can see that it is replaced. It also later shows
    // that a failed logon leaves this file as it was.
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old script\n");
    old.close();
    const QString logon = QStringLiteral("ddlsrc/pw@") + TestInstance::alias();
    const ToolRun r = tool({logon, QStringLiteral("ddlsrc"), QStringLiteral("-o"), file});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // With -o the script goes only to the file, and nothing is written to standard output.
    EXPECT_TRUE(r.out.isEmpty());
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    EXPECT_TRUE(text.startsWith(QLatin1String("-- Begin DDL Extract of Sequence DDLSRC.SEQ1\n")));
    EXPECT_TRUE(text.contains(QLatin1String("\ndrop table DDLSRC.CHILD cascade constraints\n/\n")));
    EXPECT_TRUE(text.contains(QLatin1String("\nCreate or Replace FORCE View DDLSRC.V_FORCE\n")));
    EXPECT_TRUE(text.contains(
        QLatin1String("\nGrant SELECT on DDLSRC.CHILD to DDLGRANTEE with grant option\n")));
    // Only out.sql is left in the directory, so the save leaves no other files behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.sql")});

    // Named objects, without the schema, to standard output.
    const ToolRun named = tool({logon,
                                QStringLiteral("DDLSRC"),
                                QStringLiteral("--no-prefix"),
                                QStringLiteral("table"),
                                QStringLiteral("child"),
                                QStringLiteral("TABLE"),
                                QStringLiteral("\"lower_tab\"")});
    ASSERT_EQ(named.code, 0) << named.err.toStdString();
    EXPECT_TRUE(named.out.contains(QLatin1String("\ncreate  table CHILD\n")));
    EXPECT_TRUE(named.out.contains(QLatin1String("\ncreate  table \"lower_tab\"\n")));
    EXPECT_FALSE(named.out.contains(QLatin1String("PARENT2\n(")));

    // A logon that fails leaves the file as it was.
    const ToolRun denied = tool({QStringLiteral("ddlsrc/wrong@") + TestInstance::alias(),
                                 QStringLiteral("ddlsrc"),
                                 QStringLiteral("-o"),
                                 file});
    // A failed logon exits with code 1 and the server's ORA-01017 message. This is distinct from
    // code 2, which is used for bad arguments.
    EXPECT_EQ(denied.code, 1);
    EXPECT_TRUE(denied.err.contains(QLatin1String("ORA-01017"))) << denied.err.toStdString();
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(kept.readAll()), text);
}

struct BadArguments {
    const char *name;
    std::vector<const char *> arguments;
    const char *message;
};

class DdlCommandLine : public ::testing::TestWithParam<BadArguments> { };

// Every bad argument list exits with code 2. Its message and the usage line go to standard error,
// and nothing goes to standard output.
TEST_P(DdlCommandLine, RefusesBadArguments)
{
    QStringList arguments;
    for (const char *a : GetParam().arguments)
        arguments.append(QString::fromUtf8(a));
    const ToolRun r = tool(arguments);
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(GetParam().message))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String("usage: orvix-ddl USER/PASSWORD[@DATABASE] SCHEMA")));
    EXPECT_TRUE(r.out.isEmpty());
}

// Each case gives an argument list and a part of the expected message. The name lambda turns each
// case's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Arguments, DdlCommandLine,
    ::testing::Values(
        BadArguments{"Nothing", {}, "a logon (USER/PASSWORD[@DATABASE]) and a schema are needed"},
        BadArguments{"NoSchema", {"scott/tiger"}, "and a schema are needed"},
        BadArguments{"NoPassword", {"scott", "scott"}, "the logon must read USER/PASSWORD"},
        BadArguments{"OutputWithoutFile", {"scott/tiger", "scott", "-o"}, "-o needs a file name"},
        BadArguments{"UnknownOption", {"scott/tiger", "scott", "--drop"}, "unknown option --drop"},
        BadArguments{
            "UnknownType", {"scott/tiger", "scott", "TABEL", "EMP"}, "unknown object type"},
        BadArguments{"TypeWithoutName", {"scott/tiger", "scott", "TABLE"}, "has no name"}),
    [](const ::testing::TestParamInfo<BadArguments> &c) { return std::string(c.param.name); });

// ---- column types ----

struct TypeCase {
    const char *name;
    // The dictionary values as text. An empty string stands for an absent precision or scale.
    const char *type, *length, *precision, *scale;
    const char *text;
};

class DdlColumnType : public ::testing::TestWithParam<TypeCase> { };

// Type text is padded to 15 characters. For example, NUMBER with precision 10 and scale 2 gives
// "NUMBER(10, 2)", which is 13 characters, plus two spaces. A scale without a precision is written
// as NUMBER(*,s). LONG is written with no padding.
TEST_P(DdlColumnType, IsWrittenSoTheColumnComesBack)
{
    const TypeCase &c = GetParam();
    EXPECT_EQ(orvix::ddl::columnTypeText(QString::fromUtf8(c.type),
                                         QString::fromUtf8(c.length),
                                         QString::fromUtf8(c.precision),
                                         QString::fromUtf8(c.scale))
                  .toStdString(),
              c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Types, DdlColumnType,
    ::testing::Values(
        TypeCase{"Number", "NUMBER", "22", "", "", "NUMBER         "},
        TypeCase{"NumberPrecisionScale", "NUMBER", "22", "10", "2", "NUMBER(10, 2)  "},
        TypeCase{"NumberStarScale", "NUMBER", "22", "", "2", "NUMBER(*,2)    "},
        TypeCase{"NumberStarZeroIsAnInteger", "NUMBER", "22", "", "0", "NUMBER(*,0)    "},
        TypeCase{"Varchar2", "VARCHAR2", "30", "", "", "VARCHAR2(30)   "},
        TypeCase{"Raw", "RAW", "16", "", "", "RAW(16)        "},
        TypeCase{"Date", "DATE", "7", "", "", "DATE           "},
        TypeCase{"FloatKeepsItsPrecision", "FLOAT", "22", "20", "", "FLOAT(20)      "},
        TypeCase{"Long", "LONG", "0", "", "", "LONG"}),
    [](const ::testing::TestParamInfo<TypeCase> &c) { return std::string(c.param.name); });

TEST(DdlNames, PlainUpperCaseNamesStayBareOthersAreQuoted)
{
    // Names made only of upper-case letters, digits, "_", "$" and "#" stay bare. Lower case, a
    // space, the reserved word DATE and a leading digit all need quotes. An embedded double quote
    // is doubled inside them.
    EXPECT_EQ(orvix::ddl::quoteIdentifier(QStringLiteral("EMP_1$#")), QStringLiteral("EMP_1$#"));
    EXPECT_EQ(orvix::ddl::quoteIdentifier(QStringLiteral("emp")), QStringLiteral("\"emp\""));
    EXPECT_EQ(orvix::ddl::quoteIdentifier(QStringLiteral("MY TABLE")),
              QStringLiteral("\"MY TABLE\""));
    EXPECT_EQ(orvix::ddl::quoteIdentifier(QStringLiteral("DATE")), QStringLiteral("\"DATE\""));
    EXPECT_EQ(orvix::ddl::quoteIdentifier(QStringLiteral("1ST")), QStringLiteral("\"1ST\""));
    EXPECT_EQ(orvix::ddl::quoteIdentifier(QStringLiteral("A\"B")), QStringLiteral("\"A\"\"B\""));
}

TEST(DdlFiles, SavingReplacesTheFileWholeNeverInPlace)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("s.sql"));
    QString error;
    ASSERT_TRUE(orvix::ddl::saveAtomically(file, QStringLiteral("one\n"), &error));
    // A reader of the old script keeps reading it whole while the new one
    // is written: the new file takes the old one's place only when complete.
    QFile reader(file);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    ASSERT_TRUE(orvix::ddl::saveAtomically(file, QStringLiteral("two, a longer script\n"), &error));
    EXPECT_EQ(reader.readAll(), QByteArray("one\n"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("two, a longer script\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("s.sql")});
    // A target that cannot be made is an error, not a success.
    EXPECT_FALSE(orvix::ddl::saveAtomically(
        dir.filePath(QStringLiteral("no/such/folder/x.sql")), QStringLiteral("x"), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
