// The buffered dataset against the embedded instance: reading in batches,
// the locking modes seen from a second session, posting, inserting,
// deleting, cancelling, and which fields a join lets the user write.
#include "dbtest.h"

#include "orvix/access/oracledataset.h"
#include "orvix/access/oracleerror.h"

#include <gtest/gtest.h>

using namespace orvix;
using orvix::test::TestInstance;

namespace {

void run(TOracleSession &s, const QString &sql)
{
    s.ExecSQL(sql);
}

void dropQuietly(TOracleSession &s, const QString &table)
{
    try {
        s.ExecSQL(QStringLiteral("drop table ") + table);
    } catch (const EAccessError &) {
    }
}

QVariant scalar(TOracleSession &s, const QString &sql)
{
    TOracleQuery q;
    q.setSession(&s);
    q.SQL = QStringList{sql};
    q.Execute();
    return q.Eof() ? QVariant() : q.Field(0);
}

// The message an action raises, empty when it succeeds.
QString raised(const std::function<void()> &action)
{
    try {
        action();
    } catch (const EAccessError &error) {
        return error.Message();
    }
    return {};
}

class DataSetDb : public ::testing::Test {
protected:
    // A table of five rows (ID 1..5, NAME "n1".., AMOUNT id * 10) named for
    // the test, committed.
    void SetUp() override
    {
        a = TestInstance::logOn();
        b = TestInstance::logOn();
        table = QStringLiteral("DS_") +
                QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
                    .left(20)
                    .toUpper();
        dropQuietly(*a, table);
        run(*a,
            QStringLiteral("create table %1 (id number(9) primary key, name varchar2(30), amount "
                           "number(12,2))")
                .arg(table));
        for (int i = 1; i <= 5; ++i)
            run(*a,
                QStringLiteral("insert into %1 values (%2, 'n%2', %3)")
                    .arg(table)
                    .arg(i)
                    .arg(i * 10));
        a->Commit();
        ds.setSession(a.get());
        ds.SQL =
            QStringList{QStringLiteral("select t.rowid, t.* from %1 t order by id").arg(table)};
    }

    void TearDown() override
    {
        ds.Close();
        b->Rollback();
        a->Rollback();
        dropQuietly(*a, table);
    }

    QVariant otherSees(const QString &column, int id)
    {
        return scalar(*b,
                      QStringLiteral("select %1 from %2 where id = %3").arg(column, table).arg(id));
    }

    // True when the second session cannot lock row `id` at once.
    bool lockedForOther(int id)
    {
        const QString message = raised([&] {
            run(*b,
                QStringLiteral("select id from %1 where id = %2 for update nowait")
                    .arg(table)
                    .arg(id));
        });
        b->Rollback();
        return message.contains(QLatin1String("ORA-00054"));
    }

    std::unique_ptr<TOracleSession> a, b;
    QString table;
    TOracleDataSet ds;
};

TEST_F(DataSetDb, ReadsOnDemandInArrayBatchesOrAllAtOnce)
{
    for (int i = 6; i <= 60; ++i)
        run(*a,
            QStringLiteral("insert into %1 values (%2, 'n%2', %3)").arg(table).arg(i).arg(i * 10));
    a->Commit();
    ds.ReadBuffer = 25;
    ds.QueryAllRecords = false;
    ds.Open();
    EXPECT_EQ(ds.FetchedCount(), 25);
    EXPECT_FALSE(ds.AllRecordsFetched());
    EXPECT_EQ(ds.FetchRecords(25), 25);
    EXPECT_EQ(ds.FetchRecords(25), 10);
    EXPECT_TRUE(ds.AllRecordsFetched());
    EXPECT_EQ(ds.FetchRecords(25), 0);
    ds.Close();

    // Walking with Next reads further as it goes, in order.
    ds.Open();
    QList<int> ids;
    for (ds.First(); !ds.Eof(); ds.Next())
        ids << ds.Field(QStringLiteral("ID")).toInt();
    ASSERT_EQ(ids.size(), 60);
    EXPECT_EQ(ids.first(), 1);
    EXPECT_EQ(ids.last(), 60);
    ds.Close();

    ds.QueryAllRecords = true;
    ds.Open();
    EXPECT_EQ(ds.FetchedCount(), 60);
    EXPECT_TRUE(ds.AllRecordsFetched());
    EXPECT_EQ(ds.RecordCount(), 60);
    ds.CountAllRecords = true;
    EXPECT_EQ(ds.RecordCount(), 60);
}

TEST_F(DataSetDb, PostWritesTheChangedFieldCommitsAndReleasesTheLock)
{
    ds.Open();
    ASSERT_TRUE(ds.MoveTo(1)); // ID 2
    ds.Edit();
    ds.SetField(QStringLiteral("NAME"), QStringLiteral("changed"));
    EXPECT_EQ(otherSees("name", 2).toString(), QStringLiteral("n2"));
    ds.Post();
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.RecordState(1), rsModified);
    EXPECT_EQ(otherSees("name", 2).toString(), QStringLiteral("changed"));
    EXPECT_EQ(otherSees("amount", 2).toInt(), 20);
    EXPECT_FALSE(lockedForOther(2));
    // The posted values are the new baseline: a second edit passes its check.
    ds.Edit();
    ds.SetField(QStringLiteral("AMOUNT"), 21.5);
    ds.Post();
    EXPECT_DOUBLE_EQ(otherSees("amount", 2).toDouble(), 21.5);
    // A field set to null is written as null.
    ds.Edit();
    ds.SetField(QStringLiteral("NAME"), QVariant());
    ds.Post();
    EXPECT_TRUE(otherSees("name", 2).isNull() || otherSees("name", 2).toString().isEmpty());
}

TEST_F(DataSetDb, ConflictsWithAnotherSessionRaiseTheirMessagesThroughTheTranslation)
{
    QList<QPair<QChar, int>> translated;
    ds.OnTranslateMessage = [&](TOracleDataSet *, QChar action, int code, QString &message) {
        translated << qMakePair(action, code);
        if (message == TOracleDataSet::LockedMessage)
            message = QStringLiteral("locked: try later");
    };
    ds.Open();

    // Locked: another session holds the row; the edit stays pending.
    run(*b, QStringLiteral("update %1 set amount = amount where id = 1").arg(table));
    ds.Edit(); // a check only: no lock wanted yet
    ds.SetField(QStringLiteral("NAME"), QStringLiteral("mine"));
    EXPECT_EQ(raised([&] { ds.Post(); }), QStringLiteral("locked: try later"));
    EXPECT_EQ(translated.last(), qMakePair(QChar('L'), 54));
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(ds.Field(QStringLiteral("NAME")).toString(), QStringLiteral("mine"));
    b->Rollback();
    ds.Post();
    EXPECT_EQ(otherSees("name", 1).toString(), QStringLiteral("mine"));

    // Changed: another session changed the row since it was read.
    ASSERT_TRUE(ds.MoveTo(2));
    run(*b, QStringLiteral("update %1 set amount = 99 where id = 3").arg(table));
    b->Commit();
    EXPECT_EQ(raised([&] { ds.Edit(); }), TOracleDataSet::ChangedMessage);
    EXPECT_EQ(ds.State(), dsBrowse);
    ds.RefreshRecord();
    EXPECT_EQ(ds.Field(QStringLiteral("AMOUNT")).toInt(), 99);
    ds.Edit();
    ds.Cancel();

    // Deleted: the row is gone.
    ASSERT_TRUE(ds.MoveTo(3));
    run(*b, QStringLiteral("delete from %1 where id = 4").arg(table));
    b->Commit();
    EXPECT_EQ(raised([&] { ds.Edit(); }), TOracleDataSet::DeletedMessage);
    EXPECT_EQ(raised([&] { ds.Delete(); }), TOracleDataSet::DeletedMessage);
    EXPECT_EQ(translated.last().first, QChar('L'));
}

// What each locking mode does when an edit starts and when it is posted.
TEST_F(DataSetDb, EachLockingModeChecksAndLocksAtItsMoment)
{
    struct Case {
        TLockingMode mode;
        bool editChecks; // a change by another session is seen on Edit
        bool editLocks; // the row is locked from Edit on
        bool postChecks; // a change made after Edit is seen on Post
    };
    const Case cases[] = {
        {lmCheckImmediate, true, false, true},
        {lmLockImmediate, true, true, false}, // locked: nobody can change it after Edit
        {lmLockDelayed, false, false, true},
        {lmNone, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        run(*a, QStringLiteral("update %1 set amount = 10, name = 'n1' where id = 1").arg(table));
        a->Commit();
        ds.LockingMode = c.mode;
        ds.Open();
        run(*b, QStringLiteral("update %1 set amount = 11 where id = 1").arg(table));
        b->Commit();
        const QString onEdit = raised([&] { ds.Edit(); });
        EXPECT_EQ(onEdit, c.editChecks ? TOracleDataSet::ChangedMessage : QString());
        if (!onEdit.isEmpty()) {
            ds.RefreshRecord();
            ds.Edit();
        }
        EXPECT_EQ(lockedForOther(1), c.editLocks);
        ds.SetField(QStringLiteral("NAME"), QStringLiteral("edited"));
        if (!c.editLocks) {
            run(*b, QStringLiteral("update %1 set amount = 12 where id = 1").arg(table));
            b->Commit();
        }
        const QString onPost = raised([&] { ds.Post(); });
        EXPECT_EQ(onPost, c.postChecks ? TOracleDataSet::ChangedMessage : QString());
        EXPECT_EQ(otherSees("name", 1).toString(),
                  onPost.isEmpty() ? QStringLiteral("edited") : QStringLiteral("n1"));
        EXPECT_FALSE(lockedForOther(1));
        ds.Close();
    }
}

TEST_F(DataSetDb, CancelRollsBackToTheLockSavepointOnly)
{
    ds.LockingMode = lmLockImmediate;
    ds.Open();
    ds.Edit();
    EXPECT_TRUE(lockedForOther(1));
    ds.SetField(QStringLiteral("NAME"), QStringLiteral("dropped"));
    ds.Cancel();
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.Field(QStringLiteral("NAME")).toString(), QStringLiteral("n1"));
    EXPECT_FALSE(lockedForOther(1));
    // A failed post rolls back to the savepoint as well and keeps the edit.
    ds.Edit();
    ds.SetField(QStringLiteral("AMOUNT"), QStringLiteral("not a number"));
    EXPECT_NE(raised([&] { ds.Post(); }), QString());
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(ds.Field(QStringLiteral("AMOUNT")).toString(), QStringLiteral("not a number"));
    EXPECT_FALSE(lockedForOther(1));
    ds.Cancel();

    // Work of the user's own, not yet committed before the edit, survives
    // the cancel.
    run(*a, QStringLiteral("insert into %1 values (100, 'pending', 0)").arg(table));
    ds.Edit();
    ds.SetField(QStringLiteral("NAME"), QStringLiteral("dropped"));
    ds.Cancel();
    EXPECT_EQ(
        scalar(*a, QStringLiteral("select count(*) from %1 where id = 100").arg(table)).toInt(), 1);
    EXPECT_EQ(scalar(*a, QStringLiteral("select name from %1 where id = 1").arg(table)).toString(),
              QStringLiteral("n1"));
    a->Rollback();
}

TEST_F(DataSetDb, InsertReturnsTheRowidAndDeleteRemovesTheRow)
{
    ds.Open();
    ds.Append();
    ds.SetField(QStringLiteral("ID"), 6);
    ds.SetField(QStringLiteral("NAME"), QStringLiteral("new"));
    ds.Post();
    EXPECT_EQ(ds.FetchedCount(), 6);
    EXPECT_EQ(ds.RecordState(5), rsInserted);
    EXPECT_FALSE(ds.RowId().isEmpty());
    EXPECT_EQ(
        ds.RowId(),
        scalar(*b, QStringLiteral("select rowid from %1 where id = 6").arg(table)).toString());
    EXPECT_EQ(otherSees("name", 6).toString(), QStringLiteral("new"));
    EXPECT_TRUE(otherSees("amount", 6).isNull());
    // The new record is edited by the ROWID it got.
    ds.Edit();
    ds.SetField(QStringLiteral("AMOUNT"), 60);
    ds.Post();
    EXPECT_EQ(otherSees("amount", 6).toInt(), 60);

    // Insert before the current record, then give it up.
    ASSERT_TRUE(ds.MoveTo(0));
    ds.Insert();
    EXPECT_EQ(ds.FetchedCount(), 7);
    ds.Cancel();
    EXPECT_EQ(ds.FetchedCount(), 6);

    ASSERT_TRUE(ds.MoveTo(2));
    ds.Delete();
    EXPECT_EQ(ds.FetchedCount(), 5);
    EXPECT_EQ(ds.Field(QStringLiteral("ID")).toInt(), 4);
    EXPECT_EQ(scalar(*b, QStringLiteral("select count(*) from %1 where id = 3").arg(table)).toInt(),
              0);
    // A failed insert keeps what the user typed.
    ds.Append();
    ds.SetField(QStringLiteral("ID"), 1);
    EXPECT_TRUE(raised([&] { ds.Post(); }).contains(QLatin1String("ORA-00001")));
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_EQ(ds.Field(QStringLiteral("ID")).toInt(), 1);
    ds.Cancel();
}

TEST_F(DataSetDb, WithoutARowidChangesAreRefused)
{
    ds.SQL = QStringList{QStringLiteral("select id, name from %1").arg(table)};
    const QString hint = QStringLiteral(
        "\r\nProvide a rowid in the query or handle this action in the OnApplyRecord event");
    ds.Open();
    EXPECT_EQ(raised([&] { ds.Edit(); }),
              QStringLiteral("A lock, refresh or check cannot be performed without a rowid.") +
                  hint);
    ds.Close();
    ds.LockingMode = lmNone;
    ds.Open();
    ds.Edit();
    ds.SetField(QStringLiteral("NAME"), QStringLiteral("x"));
    EXPECT_EQ(raised([&] { ds.Post(); }),
              QStringLiteral("An update cannot be performed without a rowid.") + hint);
    ds.Cancel();
    EXPECT_EQ(raised([&] { ds.Delete(); }),
              QStringLiteral("A delete cannot be performed without a rowid.") + hint);
    // A handler that does the work itself is trusted.
    QString actions;
    ds.OnApplyRecord = [&](TOracleDataSet *, QChar action, bool &applied) {
        actions += action;
        applied = true;
    };
    ds.LockingMode = lmCheckImmediate;
    ds.Edit();
    ds.Cancel();
    EXPECT_EQ(actions, QStringLiteral("C"));
}

TEST_F(DataSetDb, MixedCaseAndReservedColumnNamesPost)
{
    const QString odd = table + QStringLiteral("_ODD");
    dropQuietly(*a, odd);
    run(*a,
        QStringLiteral(
            "create table %1 (id number(9), \"Mixed Name\" varchar2(20), \"select\" number(5))")
            .arg(odd));
    run(*a, QStringLiteral("insert into %1 values (1, 'a', 1)").arg(odd));
    a->Commit();
    ds.SQL = QStringList{QStringLiteral("select rowid, o.* from %1 o").arg(odd)};
    ds.Open();
    ds.Edit();
    ds.SetField(QStringLiteral("Mixed Name"), QStringLiteral("b"));
    ds.SetField(QStringLiteral("select"), 7);
    ds.Post();
    ds.Close();
    EXPECT_EQ(
        scalar(*b, QStringLiteral("select \"Mixed Name\" || '/' || \"select\" from %1").arg(odd))
            .toString(),
        QStringLiteral("b/7"));
    dropQuietly(*a, odd);
}

TEST_F(DataSetDb, OnlyColumnsOfTheUpdatingTableCanBeWritten)
{
    const QString other = table + QStringLiteral("_O");
    dropQuietly(*a, other);
    run(*a, QStringLiteral("create table %1 (id number(9), name varchar2(30))").arg(other));
    run(*a, QStringLiteral("insert into %1 values (1, 'other')").arg(other));
    a->Commit();
    struct Case {
        QString sql;
        QStringList writable;
    };
    const Case cases[] = {
        // NAME of the second table is not the first table's NAME.
        {QStringLiteral("select t.rowid, t.id, t.amount, o.name from %1 t, %2 o where o.id = t.id"),
         {"ID", "AMOUNT"}},
        {QStringLiteral("select t.rowid, t.*, o.* from %1 t, %2 o where o.id = t.id"),
         {"ID", "NAME", "AMOUNT"}},
        // Aliases name fields, not columns.
        {QStringLiteral(
             "select rowid, name as amount, amount as name, amount * 2 twice, sysdate from %1"),
         {"AMOUNT", "NAME"}},
        {QStringLiteral("select * from (select rowid, t.* from %1 t)"), {"ID", "NAME", "AMOUNT"}},
        {QStringLiteral("select * from (select rowid, name n from %1)"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        ds.SQL = QStringList{QString(c.sql).replace("%1", table).replace("%2", other)};
        ds.Open();
        QStringList writable;
        for (int i = 0; i < ds.FieldCount(); ++i)
            if (!ds.FieldDef(i).ReadOnly)
                writable << ds.FieldName(i);
        EXPECT_EQ(writable, c.writable);
        ds.Close();
    }
    // Editing the other table's field is refused; the swapped aliases write
    // where the values came from.
    ds.SQL = QStringList{QString(cases[0].sql).replace("%1", table).replace("%2", other)};
    ds.Open();
    ds.Edit();
    EXPECT_NE(raised([&] { ds.SetField(QStringLiteral("NAME"), QStringLiteral("lost")); }),
              QString());
    ds.Cancel();
    ds.Close();
    ds.SQL = QStringList{cases[2].sql.arg(table)};
    ds.Open();
    ds.Edit();
    ds.SetField(QStringLiteral("AMOUNT"), QStringLiteral("renamed")); // shows NAME
    ds.Post();
    EXPECT_EQ(otherSees("name", 1).toString(), QStringLiteral("renamed"));
    EXPECT_EQ(otherSees("amount", 1).toInt(), 10);
    ds.Close();
    dropQuietly(*a, other);
}

TEST_F(DataSetDb, RefreshBeforeEditShowsAnotherSessionsCommittedChange)
{
    struct Case {
        int options;
        const char *shown;
    };
    for (const Case c :
         {Case{0, "n1"}, Case{roBeforeEdit, "other"}, Case{roBeforeEdit | roAllFields, "other"}}) {
        SCOPED_TRACE(c.options);
        run(*a, QStringLiteral("update %1 set name = 'n1' where id = 1").arg(table));
        a->Commit();
        ds.RefreshOptions = c.options;
        ds.LockingMode = lmNone;
        ds.Open();
        run(*b, QStringLiteral("update %1 set name = 'other' where id = 1").arg(table));
        b->Commit();
        ds.Edit();
        EXPECT_EQ(ds.Field(QStringLiteral("NAME")).toString(), QLatin1String(c.shown));
        ds.Cancel();
        ds.Close();
    }
}

TEST_F(DataSetDb, AnAutoCommitSessionsPostIsCommittedWithoutCommitOnPost)
{
    a->AutoCommit = true;
    ds.CommitOnPost = false;
    ds.LockingMode = lmLockImmediate;
    ds.Open();
    ds.Edit();
    ds.SetField(QStringLiteral("NAME"), QStringLiteral("auto"));
    ds.Post();
    EXPECT_EQ(otherSees("name", 1).toString(), QStringLiteral("auto"));
    EXPECT_FALSE(lockedForOther(1));
    // The next edit starts afresh: cancelling it has no savepoint of the last
    // one to go back to, and its post is committed too.
    ds.Edit();
    EXPECT_EQ(raised([&] { ds.Cancel(); }), QString());
    ds.Edit();
    ds.SetField(QStringLiteral("NAME"), QStringLiteral("again"));
    ds.Post();
    a->AutoCommit = false;
    EXPECT_EQ(otherSees("name", 1).toString(), QStringLiteral("again"));
    EXPECT_FALSE(lockedForOther(1));
}

TEST_F(DataSetDb, RefreshWithTheOwnQueryKeepsItsConditionAndVariables)
{
    ds.SQL = QStringList{
        QStringLiteral(
            "select t.rowid, t.id, upper(t.name) big from %1 t where t.id > :low order by id")
            .arg(table)};
    ds.DeclareVariable(QStringLiteral("low"), otInteger);
    ds.SetVariable(QStringLiteral("low"), 2);
    ds.RefreshOptions = roAllFields;
    ds.Open();
    EXPECT_EQ(ds.FetchedCount(), 3);
    run(*b, QStringLiteral("update %1 set name = 'fresh' where id = 3").arg(table));
    b->Commit();
    EXPECT_EQ(raised([&] { ds.Edit(); }), TOracleDataSet::ChangedMessage);
    ds.RefreshRecord();
    EXPECT_EQ(ds.Field(QStringLiteral("BIG")).toString(), QStringLiteral("FRESH"));
    ds.Edit(); // now matches
    ds.Cancel();
}

} // namespace

TEST_F(DataSetDb, LogOffClosesTheSessionsDataSetsAndTheyOpenAgainAfterLogOn)
{
    ds.LockingMode = lmLockImmediate;
    ds.Open();
    ASSERT_TRUE(ds.Active());
    ds.Edit();
    EXPECT_TRUE(lockedForOther(1));
    a->LogOff();
    EXPECT_FALSE(ds.Active());
    EXPECT_FALSE(lockedForOther(1));
    a->LogOn();
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 5);
}

TEST(DataSetSession, ADataSetOutlivesItsSession)
{
    auto session = TestInstance::logOn();
    auto dataSet = std::make_unique<TOracleDataSet>();
    dataSet->setSession(session.get());
    dataSet->SQL = QStringList{QStringLiteral("select * from dual")};
    dataSet->Open();
    session.reset();
    EXPECT_EQ(dataSet->Session(), nullptr);
    EXPECT_FALSE(dataSet->Active());
    dataSet.reset(); // must not reach the freed session
}
