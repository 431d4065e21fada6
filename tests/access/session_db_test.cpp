// Sessions against a fresh embedded instance: log on and off, connect texts,
// external credentials, password expiry, transactions and DBMS_OUTPUT.
#include "dbtest.h"

#include "orvix/access/logonhistory.h"
#include "orvix/access/oraclelogon.h"
#include "orvix/access/oracleerror.h"
#include "orvix/access/tnsnames.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace orvix;
using orvix::test::TestInstance;

namespace {

QString firstValue(TOracleSession &session, const QString &sql)
{
    TOracleQuery q;
    q.setSession(&session);
    q.SQL << sql;
    q.Execute();
    return q.Eof() ? QStringLiteral("(no row)") : q.FieldAsString(0);
}

} // namespace

TEST(SessionDb, LogOnAndOff)
{
    TestInstance::ensure();
    TOracleSession session;
    int changes = 0;
    QStringList events;
    session.BeforeLogOn = [&](TOracleSession *) { events << "before"; };
    session.AfterLogOn = [&](TOracleSession *) { events << "after"; };
    session.OnChange = [&](TOracleSession *) { ++changes; };
    // The user name field holding the whole connect text fills all three.
    session.LogonUsername = "scott/TIGER@" + TestInstance::alias();
    session.setConnected(true);
    EXPECT_TRUE(session.Connected());
    EXPECT_EQ(session.LogonUsername, "scott");
    EXPECT_EQ(session.LogonPassword, "TIGER");
    EXPECT_EQ(session.LogonDatabase, TestInstance::alias());
    EXPECT_TRUE(session.ServerVersion().toUpper().contains("ORACLE8")) << session.ServerVersion().toStdString();
    EXPECT_EQ(firstValue(session, "select user from dual"), "SCOTT");
    TOracleQuery open;
    open.setSession(&session);
    open.SQL << "select ename from emp order by empno";
    open.Execute();
    ASSERT_FALSE(open.Eof());
    session.setConnected(false);
    EXPECT_FALSE(session.Connected());
    EXPECT_TRUE(open.Eof()) << "log off closes the session's statements";
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(events, (QStringList{"before", "after"}));
    try {
        open.Execute();
        FAIL();
    } catch (const EAccessError &error) {
        EXPECT_EQ(error.Message(), "Not logged on");
    }
}

// User name, password and database alias of a connect text ignore case.
TEST(SessionDb, ConnectTextIgnoresCase)
{
    TestInstance::ensure();
    const QString alias = TestInstance::alias();
    const QString mixedAlias = alias.left(1).toUpper() + alias.mid(1).toLower();
    const QStringList texts = {"scott/tiger@" + alias.toLower(),
                               "SCOTT/TIGER@" + alias.toUpper(),
                               "Scott/Tiger@" + mixedAlias,
                               "sCOTT/tIGER@" + alias};
    for (const QString &text : texts) {
        TOracleSession session;
        session.LogonUsername = text;
        try {
            session.LogOn();
        } catch (const EOracleError &error) {
            ADD_FAILURE() << text.toStdString() << ": " << error.Message().toStdString();
            continue;
        }
        EXPECT_EQ(firstValue(session, "select user from dual"), "SCOTT") << text.toStdString();
        session.setConnected(false);
    }
    TOracleSession wrong;
    wrong.LogonUsername = "Scott/Tigers@" + mixedAlias;
    try {
        wrong.LogOn();
        ADD_FAILURE() << "logged on with a wrong password";
    } catch (const EOracleError &error) {
        EXPECT_EQ(error.ErrorCode, 1017);
    }
}

TEST(SessionDb, LogOnErrors)
{
    TestInstance::ensure();
    struct Case {
        QString user, password, database;
        int code;
    };
    const QList<Case> cases = {
        {"scott", "wrong", TestInstance::alias(), 1017},
        {"nobody", "x", TestInstance::alias(), 1017},
        {"scott", "TIGER", "NO_SUCH_ALIAS", 12154},
    };
    for (const Case &c : cases) {
        TOracleSession session;
        session.LogonUsername = c.user;
        session.LogonPassword = c.password;
        session.LogonDatabase = c.database;
        try {
            session.LogOn();
            ADD_FAILURE() << "logged on as " << c.user.toStdString();
        } catch (const EOracleError &error) {
            EXPECT_EQ(error.ErrorCode, c.code);
            EXPECT_TRUE(error.Message().startsWith(QString("ORA-%1").arg(c.code, 5, 10, QChar('0'))))
                << error.Message().toStdString();
        }
        EXPECT_FALSE(session.Connected());
    }
}

TEST(SessionDb, ExternalCredentials)
{
    TestInstance::ensure();
    // The operating-system user the client reports.
    qputenv("USER", "orvixtester");
    const QString external = "OPS$ORVIXTESTER";
    const QString setup = TestInstance::asSystem({"create user \"" + external + "\" identified externally",
                                                  "grant create session to \"" + external + "\""});
    // Where the instance cannot create it, SYS turns SCOTT into an
    // externally identified account for the test (PASSWORD 'EXTERNAL' in
    // USER$, as Oracle keeps it) and restores it afterwards.
    std::unique_ptr<TOracleSession> sys;
    QString savedHash;
    if (!setup.isEmpty()) {
        sys = TestInstance::logOn("sys", "CHANGE_ON_INSTALL");
        savedHash = firstValue(*sys, "select password from user$ where name = 'SCOTT'");
        sys->ExecSQL("update user$ set name = '" + external + "', password = 'EXTERNAL' where name = 'SCOTT'");
        sys->Commit();
    }
    TOracleSession session;
    session.LogonDatabase = TestInstance::alias();
    EXPECT_NO_THROW(session.LogOn());
    EXPECT_TRUE(session.ExternalConnection());
    if (session.Connected()) {
        EXPECT_EQ(firstValue(session, "select user from dual"), external);
    }
    session.LogOff();
    // A database logon with a name but no password is not external.
    TOracleSession named;
    named.LogonUsername = external;
    named.LogonDatabase = TestInstance::alias();
    EXPECT_THROW(named.LogOn(), EOracleError);
    EXPECT_FALSE(named.ExternalConnection());
    if (sys) {
        TOracleQuery restore;
        restore.setSession(sys.get());
        restore.SQL << "update user$ set name = 'SCOTT', password = :hash where name = :name";
        restore.DeclareVariable("hash", otString);
        restore.DeclareVariable("name", otString);
        restore.SetVariable("hash", savedHash);
        restore.SetVariable("name", external);
        restore.Execute();
        sys->Commit();
        EXPECT_NO_THROW(TestInstance::logOn());
    }
}

TEST(SessionDb, CommitRollbackAndAutoCommit)
{
    auto writer = TestInstance::logOn();
    auto reader = TestInstance::logOn();
    writer->ExecSQL("create table tx_test (n number(5))");
    writer->ExecSQL("insert into tx_test values (1)");
    EXPECT_EQ(firstValue(*reader, "select count(*) from tx_test"), "0");
    writer->Rollback();
    writer->ExecSQL("insert into tx_test values (2)");
    writer->Commit();
    EXPECT_EQ(firstValue(*reader, "select sum(n) from tx_test"), "2");
    writer->AutoCommit = true;
    writer->ExecSQL("insert into tx_test values (3)");
    EXPECT_EQ(firstValue(*reader, "select sum(n) from tx_test"), "5");
    writer->AutoCommit = false;
    writer->Savepoint("a");
    writer->ExecSQL("insert into tx_test values (4)");
    writer->RollbackToSavepoint("a");
    writer->Commit();
    EXPECT_EQ(firstValue(*reader, "select sum(n) from tx_test"), "5");
    writer->ExecSQL("drop table tx_test");
}

TEST(SessionDb, DbmsOutput)
{
    auto session = TestInstance::logOn();
    TDBMS_Output *output = session->DBMS_Output();
    EXPECT_EQ(output, session->DBMS_Output());
    output->Enable(100000);
    session->ExecSQL("begin dbms_output.put_line('first'); dbms_output.put_line('second'); end;");
    QStringList lines;
    int status = 0;
    for (;;) {
        const QString line = output->GetLine(status);
        if (status != 0)
            break;
        lines << line;
    }
    EXPECT_EQ(lines, (QStringList{"first", "second"}));
    output->Disable();
    session->ExecSQL("begin dbms_output.put_line('gone'); end;");
    output->GetLine(status);
    EXPECT_NE(status, 0);
}

TEST(SessionDb, BlockTextOfThePackageCalls)
{
    EXPECT_EQ(TDBMS_Output::callBlock("dbms_output", "get_line", {"line", "status"}),
              (QStringList{"begin", "  sys.dbms_output.get_line(line => :line, status => :status);", "end;"}));
}

TEST(SessionDb, ErrorMessageText)
{
    auto session = TestInstance::logOn();
    EXPECT_TRUE(session->ErrorMessage(942).startsWith("ORA-00942")) << session->ErrorMessage(942).toStdString();
}

TEST(SessionDb, ThreadSafeCannotChangeWhileConnected)
{
    auto session = TestInstance::logOn();
    try {
        session->setThreadSafe(true);
        FAIL();
    } catch (const EAccessError &error) {
        EXPECT_EQ(error.Message(), "Cannot change ThreadSafe property when connected");
    }
}

// The main session is shared by the windows' worker threads: statements of
// several threads on one thread-safe session take their turns on it and each
// reads its own rows.
TEST(SessionDb, ThreadSafeSessionServesSeveralThreads)
{
    TestInstance::ensure();
    TOracleSession session;
    session.setThreadSafe(true);
    session.LogonUsername = QStringLiteral("scott");
    session.LogonPassword = QStringLiteral("TIGER");
    session.LogonDatabase = TestInstance::alias();
    session.LogOn();
    try {
        session.ExecSQL(QStringLiteral("drop table s_threads"));
    } catch (const EAccessError &) {
    }
    session.ExecSQL(QStringLiteral("create table s_threads (t number(2), n number(4))"));
    constexpr int Threads = 3, Rounds = 40;
    std::atomic<int> failures{0};
    QStringList errors;
    std::mutex errorsLock;
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([&, t] {
            try {
                TOracleQuery insert, read;
                insert.setSession(&session);
                insert.SQL << QStringLiteral("insert into s_threads values (:t, :n)");
                insert.DeclareVariable(QStringLiteral("t"), otInteger);
                insert.DeclareVariable(QStringLiteral("n"), otInteger);
                read.setSession(&session);
                read.SQL << QStringLiteral(
                    "select :t * 1000 + :n, count(*) from s_threads where t = :t");
                read.DeclareVariable(QStringLiteral("t"), otInteger);
                read.DeclareVariable(QStringLiteral("n"), otInteger);
                for (int n = 1; n <= Rounds; ++n) {
                    insert.SetVariable(QStringLiteral("t"), t);
                    insert.SetVariable(QStringLiteral("n"), n);
                    insert.Execute();
                    read.SetVariable(QStringLiteral("t"), t);
                    read.SetVariable(QStringLiteral("n"), n);
                    read.Execute();
                    // This thread's rows so far, whatever the others did meanwhile.
                    if (read.Eof() || read.FieldAsInteger(0) != t * 1000 + n ||
                        read.FieldAsInteger(1) != n)
                        ++failures;
                }
            } catch (const EAccessError &e) {
                const std::lock_guard<std::mutex> lock(errorsLock);
                errors << e.Message();
            }
        });
    for (std::thread &w : workers)
        w.join();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(firstValue(session, QStringLiteral("select count(*) from s_threads")),
              QString::number(Threads * Rounds));
    session.Rollback();
}

// The width of a character is found out once per connection; string
// variables still carry every byte of a value the server can store, so a
// multi-byte character set cuts nothing that fits.
TEST(SessionDb, DetectedCharacterWidthCutsNoBoundText)
{
    auto session = TestInstance::logOn();
    session->BytesPerCharacter = bcAutoDetect;
    const int width = session->bytesPerCharacter();
    EXPECT_GE(width, 1);
    EXPECT_LE(width, 4);
    try {
        session->ExecSQL(QStringLiteral("drop table s_wide"));
    } catch (const EAccessError &) {
    }
    session->ExecSQL(QStringLiteral("create table s_wide (v varchar2(4000))"));
    const QString text = QString(3000, QLatin1Char('x')) + QString(400, QChar(0x00FC));
    TOracleQuery insert;
    insert.setSession(session.get());
    insert.SQL << QStringLiteral("insert into s_wide values (:v)");
    insert.DeclareVariable(QStringLiteral("v"), otString);
    insert.SetVariable(QStringLiteral("v"), text);
    insert.Execute();
    EXPECT_EQ(firstValue(*session, QStringLiteral("select v from s_wide")), text);
    session->Rollback();
}

TEST(SessionDb, AliasListShowsTheInstances)
{
    TestInstance::ensure();
    ClientEnvironment environment = OciClient::instance().environment();
    const QString dir = tnsAdminDirectory(environment, QString());
    EXPECT_EQ(dir, TestInstance::directory());
    EXPECT_TRUE(readTnsAliases(QDir(dir).filePath("tnsnames.ora")).contains(TestInstance::alias(), Qt::CaseInsensitive));
}

// ---------------------------------------------------------------------------
// The logon component with a scripted dialog.

namespace {

class ScriptedPrompter : public TLogonPrompter {
public:
    QList<LogonFields> logons;      // answers of the logon form; empty = Cancel
    QList<QPair<QString, QString>> newPasswords;
    bool answerYes = true;
    int logonShown = 0;
    QStringList messages;
    QStringList titles;
    QStringList questions;
    QList<LogonFormSetup> setups;

    bool showLogon(const LogonFormSetup &setup, LogonFields &fields) override
    {
        ++logonShown;
        setups << setup;
        if (logons.isEmpty())
            return false;
        fields = logons.takeFirst();
        return true;
    }
    bool confirm(const QString &caption, const QString &text) override
    {
        questions << caption + "|" + text;
        return answerYes;
    }
    void showMessage(const QString &text) override { messages << text; }
    bool askNewPassword(const QString &title, QString &newPassword, QString &verification) override
    {
        titles << title;
        if (newPasswords.isEmpty())
            return false;
        const auto answer = newPasswords.takeFirst();
        newPassword = answer.first;
        verification = answer.second;
        return true;
    }
};

} // namespace

TEST(LogonDb, RetriesEndAfterOnePlusRetriesPasses)
{
    TestInstance::ensure();
    TOracleSession session;
    ScriptedPrompter prompter;
    for (int i = 0; i < 6; ++i)
        prompter.logons << LogonFields{"scott", "wrong", TestInstance::alias()};
    TOracleLogon logon;
    logon.Session = &session;
    logon.Prompter = &prompter;
    logon.Retries = 3;
    logon.Options = ldDatabase;
    EXPECT_TRUE(logon.Execute());
    EXPECT_FALSE(session.Connected());
    EXPECT_EQ(prompter.logonShown, 4);
    ASSERT_EQ(prompter.messages.size(), 4);
    EXPECT_TRUE(prompter.messages.first().startsWith("ORA-01017"));
}

TEST(LogonDb, CancelAndSuccessAndHistory)
{
    TestInstance::ensure();
    QTemporaryDir dir;
    const QString ini = dir.filePath("orvix.ini");
    TOracleSession session;
    ScriptedPrompter prompter;
    TOracleLogon logon;
    logon.Session = &session;
    logon.Prompter = &prompter;
    logon.Retries = 3;
    logon.Options = ldDatabase | ldDatabaseList | ldLogonHistory;
    logon.HistoryRegSection = "Software\\Orvix\\Logon History";
    logon.HistorySize = 10;
    logon.SettingsFactory = [ini] { return std::make_unique<QSettings>(ini, QSettings::IniFormat); };
    // Cancel at once: not confirmed.
    EXPECT_FALSE(logon.Execute());
    EXPECT_EQ(prompter.logonShown, 1);
    ASSERT_EQ(prompter.setups.size(), 1);
    EXPECT_TRUE(prompter.setups[0].aliases.contains(TestInstance::alias(), Qt::CaseInsensitive));

    prompter.logons << LogonFields{"scott", "wrong", TestInstance::alias()}
                    << LogonFields{"scott", "TIGER", TestInstance::alias()};
    EXPECT_TRUE(logon.Execute());
    EXPECT_TRUE(session.Connected());
    EXPECT_EQ(prompter.logonShown, 3);
    QSettings settings(ini, QSettings::IniFormat);
    EXPECT_EQ(unscrambleText(settings.value("Logon History/Logon0").toString()), "scott/@" + TestInstance::alias());
}

TEST(LogonDb, AutoWithCredentialsSkipsTheDialog)
{
    TestInstance::ensure();
    TOracleSession session;
    session.LogonUsername = "scott";
    session.LogonPassword = "TIGER";
    session.LogonDatabase = TestInstance::alias();
    ScriptedPrompter prompter;
    TOracleLogon logon;
    logon.Session = &session;
    logon.Prompter = &prompter;
    logon.Options = ldAuto | ldDatabase;
    EXPECT_TRUE(logon.Execute());
    EXPECT_TRUE(session.Connected());
    EXPECT_EQ(prompter.logonShown, 0);
    EXPECT_EQ(logon.Options, int(ldDatabase)) << "ldAuto is used once";
}

namespace {

QString runAs(const QString &user, const QString &password, const QStringList &statements)
{
    auto session = TestInstance::logOn(user, password);
    for (const QString &statement : statements) {
        try {
            session->ExecSQL(statement);
        } catch (const EAccessError &error) {
            return statement + ": " + error.Message();
        }
    }
    return {};
}

// Expires SCOTT's password the way a DBA would (ALTER USER ... PASSWORD
// EXPIRE), or starts its grace period through the account status in USER$
// (2: in its grace period, ending five days from now) as SYS, which is what a
// profile's PASSWORD_LIFE_TIME running out leaves behind.
void expireScott(bool grace)
{
    const QString error = grace ? runAs("sys", "CHANGE_ON_INSTALL",
                                        {"update user$ set astatus = 2, exptime = sysdate + 5 where name = 'SCOTT'",
                                         "commit"})
                                : runAs("system", "MANAGER", {"alter user scott password expire"});
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
}

// Gives SCOTT back its demo password.
void restoreScott(const QString &current)
{
    if (current == "TIGER")
        return;
    auto session = TestInstance::logOn("scott", current);
    session->ChangePassword("TIGER");
}

} // namespace

TEST(LogonDb, ExpiredPasswordIsChangedInTheDialog)
{
    TestInstance::ensure();
    expireScott(false);
    TOracleSession session;
    ScriptedPrompter prompter;
    prompter.logons << LogonFields{"scott", "TIGER", TestInstance::alias()};
    // A verification differing only in case is a different password.
    prompter.newPasswords << qMakePair(QString("New_Pw2"), QString("new_pw2"))
                          << qMakePair(QString("New_Pw2"), QString("New_Pw2"));
    TOracleLogon logon;
    logon.Session = &session;
    logon.Prompter = &prompter;
    logon.Options = ldDatabase;
    EXPECT_TRUE(logon.Execute());
    EXPECT_TRUE(session.Connected());
    EXPECT_EQ(prompter.titles, (QStringList{"Your password has expired", "Your password has expired"}));
    EXPECT_EQ(prompter.messages, QStringList{"Verification failed"});
    EXPECT_EQ(session.LogonPassword, "New_Pw2");
    EXPECT_EQ(firstValue(session, "select user from dual"), "SCOTT");
    session.LogOff();
    // The new password is the one that works now, in any case as Oracle 8i
    // passwords are.
    EXPECT_NO_THROW(TestInstance::logOn("scott", "new_pw2"));
    EXPECT_THROW(TestInstance::logOn("scott", "TIGER"), EOracleError);
    restoreScott("New_Pw2");
}

TEST(LogonDb, ExpiredPasswordOutsideTheDialogRaises)
{
    TestInstance::ensure();
    expireScott(false);
    try {
        TestInstance::logOn("scott", "TIGER");
        ADD_FAILURE() << "logged on with an expired password";
    } catch (const EOracleError &error) {
        EXPECT_EQ(error.ErrorCode, 28001);
    }
    // Changing it without a session logs on in the same step.
    TOracleSession session;
    session.LogonUsername = "scott";
    session.LogonPassword = "TIGER";
    session.LogonDatabase = TestInstance::alias();
    session.ChangePassword("Other1");
    EXPECT_TRUE(session.Connected());
    EXPECT_EQ(session.LogonPassword, "Other1");
    session.LogOff();
    restoreScott("Other1");
}

TEST(LogonDb, GracePeriodWarningOffersAChange)
{
    TestInstance::ensure();
    expireScott(true);
    TOracleSession session;
    ScriptedPrompter prompter;
    prompter.logons << LogonFields{"scott", "TIGER", TestInstance::alias()};
    prompter.newPasswords << qMakePair(QString("pw2"), QString("pw2"));
    TOracleLogon logon;
    logon.Session = &session;
    logon.Prompter = &prompter;
    logon.Options = ldDatabase;
    EXPECT_TRUE(logon.Execute());
    EXPECT_TRUE(session.Connected());
    EXPECT_TRUE(session.WarningText().startsWith("ORA-28002"));
    ASSERT_EQ(prompter.questions.size(), 1);
    EXPECT_TRUE(prompter.questions[0].startsWith("Confirm|ORA-28002"));
    EXPECT_TRUE(prompter.questions[0].endsWith("\r\nDo you wish to change your password now?"));
    EXPECT_EQ(session.LogonPassword, "pw2");
    session.LogOff();
    restoreScott("pw2");
}
