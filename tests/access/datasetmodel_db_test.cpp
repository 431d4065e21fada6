// The grid model over a dataset: rows arrive one array fetch at a time, and
// edits made through the model follow the dataset's posting rules.
#include "dbtest.h"

#include "orvix/access/datasetmodel.h"
#include "orvix/access/oracledataset.h"
#include "orvix/access/oracleerror.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace orvix;
using orvix::test::TestInstance;

namespace {

QVariant scalar(TOracleSession &s, const QString &sql)
{
    TOracleQuery q;
    q.setSession(&s);
    q.SQL = QStringList{sql};
    q.Execute();
    return q.Eof() ? QVariant() : q.Field(0);
}

class DataSetModelDb : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        auto s = TestInstance::logOn();
        try {
            s->ExecSQL(QStringLiteral("drop table dm_rows"));
        } catch (const EAccessError &) {
        }
        s->ExecSQL(
            QStringLiteral("create table dm_rows (id number(9), name varchar2(30), born date)"));
        TOracleQuery insert;
        insert.setSession(s.get());
        insert.SQL = QStringList{QStringLiteral("insert into dm_rows values (:i, :n, :d)")};
        insert.DeclareVariable(QStringLiteral("i"), otInteger);
        insert.DeclareVariable(QStringLiteral("n"), otString);
        insert.DeclareVariable(QStringLiteral("d"), otDate);
        QVariantList ids, names, dates;
        for (int i = 1; i <= 250; ++i) {
            ids << i;
            names << QStringLiteral("name %1").arg(i);
            dates << QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), QTimeZone::utc());
        }
        insert.SetVariable(QStringLiteral("i"), ids);
        insert.SetVariable(QStringLiteral("n"), names);
        insert.SetVariable(QStringLiteral("d"), dates);
        insert.ExecuteArray(0, 250);
        s->Commit();
    }

    void SetUp() override
    {
        a = TestInstance::logOn();
        b = TestInstance::logOn();
        ds.setSession(a.get());
        ds.SQL = QStringList{
            QStringLiteral("select rowid, id, name, born, id * 2 twice from dm_rows order by id")};
        ds.ReadBuffer = 100;
        ds.QueryAllRecords = false;
    }

    void TearDown() override
    {
        ds.Close();
        b->Rollback();
    }

    std::unique_ptr<TOracleSession> a, b;
    TOracleDataSet ds;
};

TEST_F(DataSetModelDb, RowsArriveOneArrayFetchAtATime)
{
    TDataSetModel model(&ds);
    EXPECT_EQ(model.rowCount(), 0);
    ds.Open();
    EXPECT_EQ(model.rowCount(), 100);
    EXPECT_EQ(model.columnCount(), 5);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("ID"));
    EXPECT_EQ(model.data(model.index(99, 2)).toString(), QStringLiteral("name 100"));
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), QStringLiteral("03/02/2001 04:05:06"));
    QList<QPair<int, int>> inserted;
    QObject::connect(
        &model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int first, int last) {
            inserted << qMakePair(first, last);
        });
    ASSERT_TRUE(model.canFetchMore(QModelIndex()));
    model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), 200);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0], qMakePair(100, 199));
    model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), 250);
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
    ds.Close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(DataSetModelDb, EditsArePostedWhenTheGridLeavesTheRow)
{
    TDataSetModel model(&ds);
    ds.Open();
    EXPECT_TRUE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, 4)) & Qt::ItemIsEditable); // an expression
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable); // the ROWID
    EXPECT_FALSE(model.setData(model.index(0, 4), 5));
    EXPECT_FALSE(model.LastError().isEmpty());

    ASSERT_TRUE(model.setData(model.index(2, 2), QStringLiteral("third")));
    ASSERT_TRUE(model.setData(model.index(2, 3), QStringLiteral("24/12/1999 18:30:00")));
    EXPECT_EQ(model.data(model.index(2, 2)).toString(), QStringLiteral("third"));
    EXPECT_EQ(scalar(*b, QStringLiteral("select name from dm_rows where id = 3")).toString(),
              QStringLiteral("name 3"));
    // Moving to another row posts the one left behind (and commits).
    ASSERT_TRUE(model.setData(model.index(4, 2), QStringLiteral("fifth")));
    EXPECT_EQ(
        scalar(*b,
               QStringLiteral(
                   "select name || to_char(born, ' yyyy-mm-dd hh24:mi') from dm_rows where id = 3"))
            .toString(),
        QStringLiteral("third 1999-12-24 18:30"));
    ASSERT_TRUE(model.submit());
    EXPECT_EQ(scalar(*b, QStringLiteral("select name from dm_rows where id = 5")).toString(),
              QStringLiteral("fifth"));
    // Revert gives the edit up.
    ASSERT_TRUE(model.setData(model.index(5, 2), QStringLiteral("never")));
    model.revert();
    EXPECT_EQ(model.data(model.index(5, 2)).toString(), QStringLiteral("name 6"));
    // A date that does not read as one is refused before anything is written.
    EXPECT_FALSE(model.setData(model.index(5, 3), QStringLiteral("31/02/x")));
    EXPECT_EQ(ds.State(), dsBrowse);
}

TEST_F(DataSetModelDb, TypedTextIsReadBackAsTheColumnsValue)
{
    // What the user types is text; after the post the record holds what the
    // database stored, so the next edit's check finds no change.
    TDataSetModel model(&ds);
    ds.Open();
    ASSERT_TRUE(model.setData(model.index(6, 1), QStringLiteral("0007.0")));
    ASSERT_TRUE(model.submit());
    EXPECT_EQ(model.data(model.index(6, 1)).toString(), QStringLiteral("7"));
    EXPECT_EQ(model.data(model.index(6, 1), TDataSetModel::ValueRole), QVariant(7));
    ASSERT_TRUE(model.setData(model.index(6, 2), QStringLiteral("seventh")));
    EXPECT_TRUE(model.submit()) << model.LastError().toStdString();
    EXPECT_EQ(scalar(*b, QStringLiteral("select name from dm_rows where id = 7")).toString(),
              QStringLiteral("seventh"));
    a->ExecSQL(QStringLiteral("update dm_rows set name = 'name 7' where id = 7"));
    a->Commit();
}

TEST_F(DataSetModelDb, AFailedPostKeepsTheUsersValues)
{
    TDataSetModel model(&ds);
    QStringList errors;
    QObject::connect(&model, &TDataSetModel::errorOccurred, [&](const QString &m) { errors << m; });
    ds.Open();
    b->ExecSQL(QStringLiteral("update dm_rows set name = name where id = 1"));
    ASSERT_TRUE(model.setData(model.index(0, 2), QStringLiteral("mine")));
    EXPECT_FALSE(model.submit());
    EXPECT_EQ(errors, QStringList{TOracleDataSet::LockedMessage});
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("mine"));
    b->Rollback();
    EXPECT_TRUE(model.submit());
    EXPECT_EQ(scalar(*b, QStringLiteral("select name from dm_rows where id = 1")).toString(),
              QStringLiteral("mine"));
    a->ExecSQL(QStringLiteral("update dm_rows set name = 'name 1' where id = 1"));
    a->Commit();
}

TEST_F(DataSetModelDb, RowsAreInsertedAndRemovedThroughTheDataSet)
{
    TDataSetModel model(&ds);
    ds.Open();
    const int rows = model.rowCount();
    ASSERT_TRUE(model.insertRows(1, 1));
    EXPECT_EQ(model.rowCount(), rows + 1);
    ASSERT_TRUE(model.setData(model.index(1, 1), 1000));
    ASSERT_TRUE(model.setData(model.index(1, 2), QStringLiteral("inserted")));
    ASSERT_TRUE(model.submit());
    EXPECT_EQ(scalar(*b, QStringLiteral("select name from dm_rows where id = 1000")).toString(),
              QStringLiteral("inserted"));
    ASSERT_TRUE(model.removeRows(1, 1));
    EXPECT_EQ(model.rowCount(), rows);
    EXPECT_EQ(scalar(*b, QStringLiteral("select count(*) from dm_rows where id = 1000")).toInt(),
              0);
    // An inserted row given up leaves nothing behind.
    ASSERT_TRUE(model.insertRows(0, 1));
    model.revert();
    EXPECT_EQ(model.rowCount(), rows);
}

} // namespace
