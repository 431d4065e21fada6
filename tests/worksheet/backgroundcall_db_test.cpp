// A statement run on the worker thread while the calling thread's events
// go on; what the work throws reaches the caller.
#include "dbtest.h"

#include "worksheet/backgroundcall.h"
#include "worksheet/sqlrunner.h"

#include "orvix/access/oracledataset.h"
#include "orvix/access/oracleerror.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace orvix;
using orvix::test::TestInstance;

TEST(BackgroundCall, AStatementRunsWhileTheCallersEventsGoOn)
{
    TestInstance::ensure();
    TOracleSession session;
    session.LogonUsername = QStringLiteral("scott");
    session.LogonPassword = QStringLiteral("TIGER");
    session.LogonDatabase = TestInstance::alias();
    session.setThreadSafe(true);
    session.LogOn();
    TSqlRunner runner(&session);
    TBackgroundCall call;
    int ticks = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] { ++ticks; });
    probe.start(5);
    RunOutcome outcome;
    call.run([&] {
        outcome = runner.RunSQL(
            {QStringLiteral("select count(*) from emp a, emp b, emp c, emp d, emp e"),
             QStringLiteral(" where a.empno + b.empno + c.empno + d.empno > e.empno")});
    });
    EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
    ASSERT_TRUE(runner.DataSet().Active());
    EXPECT_EQ(runner.DataSet().FetchedCount(), 1);
    EXPECT_GT(ticks, 2) << "the caller's timer stood still";
    EXPECT_FALSE(call.busy());

    // Again on the same worker, and a failure thrown there comes back here.
    call.run([&] { outcome = runner.RunSQL({QStringLiteral("select * from no_such_table")}); });
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.errorCode, 942);
    EXPECT_THROW(call.run([] { throw EAccessError(QStringLiteral("from the worker")); }),
                 EAccessError);
}
