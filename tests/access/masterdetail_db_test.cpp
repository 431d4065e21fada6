// Master/detail links between datasets: the detail follows the master's
// current record, re-querying only when the key values change.
#include "dbtest.h"

#include "orvix/access/oracledataset.h"
#include "orvix/access/oracleerror.h"

#include <gtest/gtest.h>

using namespace orvix;
using orvix::test::TestInstance;

namespace {

class MasterDetailDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        session = TestInstance::logOn();
        master.setSession(session.get());
        detail.setSession(session.get());
        detail.SQL = QStringList{
            QStringLiteral("select empno, ename from emp where deptno = :deptno order by empno")};
        detail.MasterFields = QStringLiteral("DEPTNO");
        detail.DetailFields = QStringLiteral("DEPTNO");
        detail.BeforeQuery = [this](TOracleDataSet *) { ++detailQueries; };
    }

    QStringList detailNames()
    {
        QStringList names;
        for (int i = 0; i < detail.FetchedCount(); ++i)
            names << detail.Value(i, 1).toString();
        return names;
    }

    std::unique_ptr<TOracleSession> session;
    TOracleDataSet master, detail;
    int detailQueries = 0;
};

TEST_F(MasterDetailDb, TheDetailFollowsTheMastersKeyAndOnlyWhenItChanges)
{
    // Two master records per department: scrolling between equal keys
    // must not query the detail again.
    master.SQL = QStringList{QStringLiteral(
        "select deptno, ename from emp where deptno in (10, 20) order by deptno, ename")};
    detail.setMaster(&master);
    master.Open();
    detail.Open();
    EXPECT_EQ(detailQueries, 1);
    EXPECT_EQ(detailNames(), (QStringList{"CLARK", "KING", "MILLER"}));
    master.Next(); // still department 10
    EXPECT_EQ(detailQueries, 1);
    master.Next();
    master.Next(); // department 20
    EXPECT_EQ(master.Field(QStringLiteral("DEPTNO")).toInt(), 20);
    EXPECT_EQ(detailQueries, 2);
    EXPECT_EQ(detailNames().size(), 5);
    master.First();
    EXPECT_EQ(detailQueries, 3);
    EXPECT_EQ(detailNames(), (QStringList{"CLARK", "KING", "MILLER"}));
    // A master without rows gives a detail without rows.
    master.Close();
    EXPECT_FALSE(detail.Active());
}

TEST_F(MasterDetailDb, APendingDetailEditIsPostedBeforeTheDetailFollows)
{
    master.SQL = QStringList{
        QStringLiteral("select deptno from dept where deptno in (10, 20) order by deptno")};
    detail.SQL = QStringList{QStringLiteral(
        "select rowid, empno, ename from emp where deptno = :deptno order by empno")};
    detail.setMaster(&master);
    master.Open();
    detail.Open();
    ASSERT_EQ(detail.Field(QStringLiteral("ENAME")).toString(), QStringLiteral("CLARK"));
    detail.Edit();
    detail.SetField(QStringLiteral("ENAME"), QStringLiteral("CLARKE"));
    master.Next();
    EXPECT_EQ(detailNames().size(), 5);
    auto other = TestInstance::logOn();
    TOracleQuery q;
    q.setSession(other.get());
    q.SQL = QStringList{QStringLiteral("select ename from emp where empno = 7782")};
    q.Execute();
    EXPECT_EQ(q.Field(0).toString(), QStringLiteral("CLARKE"));
    session->ExecSQL(QStringLiteral("update emp set ename = 'CLARK' where empno = 7782"));
    session->Commit();
}

TEST_F(MasterDetailDb, CyclesAndUnevenFieldListsAreRefused)
{
    TOracleDataSet third;
    detail.setMaster(&master);
    third.setMaster(&detail);
    const auto raised = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const EAccessError &e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_EQ(raised([&] { master.setMaster(&third); }),
              QStringLiteral("Circular master/detail dependency not allowed"));
    EXPECT_EQ(raised([&] { master.setMaster(&master); }),
              QStringLiteral("Circular master/detail dependency not allowed"));
    EXPECT_EQ(master.Master(), nullptr);

    master.SQL = QStringList{QStringLiteral("select deptno from dept")};
    master.Open();
    detail.DetailFields = QStringLiteral("DEPTNO;X");
    EXPECT_FALSE(raised([&] { detail.Open(); }).isEmpty());
    EXPECT_FALSE(detail.Active());
    // Another master closes the detail.
    detail.DetailFields = QStringLiteral("DEPTNO");
    detail.Open();
    ASSERT_TRUE(detail.Active());
    TOracleDataSet other;
    detail.setMaster(&other);
    EXPECT_FALSE(detail.Active());
}

} // namespace
