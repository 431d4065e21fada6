// The connection facts: banner, clock offset and partitioning, and the
// fallbacks when the version or option views cannot be read.
#include "shell/connectionfacts.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace orvix;

namespace {

// Answers statements from a script; a statement containing a failing text
// raises that Oracle error.
class ScriptedRunner : public SqlRunner {
public:
    // Each key is matched case-insensitively against the whole joined statement. The first
    // matching key in the map's key order decides which message is thrown.
    QMap<QString, QString> failWhen; // text in the statement -> error message
    QList<QVariantList> bannerRows, versionRows, dualRows, userRows;
    QList<QStringList> ran;

    // Every statement is recorded before anything is checked, so a statement that throws still
    // appears in ran. Failures are tested before rows are chosen, so a failing view never returns
    // data. A statement naming v_$option gets the banner rows even if it also names other views,
    // because that check comes first.
    QList<QVariantList> select(const QStringList &sql) override
    {
        ran << sql;
        const QString text = sql.join(QLatin1Char('\n'));
        for (auto it = failWhen.cbegin(); it != failWhen.cend(); ++it)
            if (text.contains(it.key(), Qt::CaseInsensitive))
                throw std::runtime_error(it.value().toStdString());
        if (text.contains(QLatin1String("v_$option")))
            return bannerRows;
        if (text.contains(QLatin1String("v_$version")))
            return versionRows;
        if (text.contains(QLatin1String("dual")))
            return dualRows;
        return userRows;
    }
};

// Now is one minute later than DbNow, so every clock offset expected below is 60'000 ms, with a
// positive sign when the local clock is ahead.
const QDateTime Now(QDate(2026, 5, 4), QTime(10, 0, 0));
const QDateTime DbNow(QDate(2026, 5, 4), QTime(9, 59, 0));
const QString Banner = QStringLiteral("Oracle8i Enterprise Edition Release 8.1.7.0.0 - Production");

} // namespace

TEST(ConnectionFacts, BannerClockAndPartitioningFromTheFirstQuery)
{
    ScriptedRunner r;
    // A row holds the banner, the database time and the partitioning flag written as "1" or "0";
    // "0" in the second call turns partitioning off.
    r.bannerRows = {{Banner, DbNow, QStringLiteral("1")}};
    const ServerFacts f = readServerFacts(r, Now);
    EXPECT_EQ(f.banner, Banner);
    ASSERT_TRUE(f.clockOffsetMs);
    EXPECT_EQ(*f.clockOffsetMs, 60'000);
    EXPECT_TRUE(f.partitioning);
    // When the option view can be read, exactly one statement runs and it is the text
    // bannerQuery() builds.
    EXPECT_EQ(r.ran.size(), 1);
    EXPECT_EQ(r.ran[0], bannerQuery());
    r.bannerRows = {{Banner, DbNow, QStringLiteral("0")}};
    EXPECT_FALSE(readServerFacts(r, Now).partitioning);
}

TEST(ConnectionFacts, WithoutOptionAccessTheBannerComesFromTheSecondQuery)
{
    ScriptedRunner r;
    // Failing only v_$option forces the second query. Its row has no partitioning column, so
    // partitioning is expected false while banner and clock still come through.
    r.failWhen.insert(QStringLiteral("v_$option"),
                      QStringLiteral("ORA-00942: table or view does not exist"));
    r.versionRows = {{Banner, DbNow}};
    const ServerFacts f = readServerFacts(r, Now);
    EXPECT_EQ(f.banner, Banner);
    EXPECT_EQ(f.clockOffsetMs.value_or(-1), 60'000);
    EXPECT_FALSE(f.partitioning);
    ASSERT_EQ(r.ran.size(), 2);
    EXPECT_EQ(r.ran[1], bannerQueryWithoutOptions());
}

TEST(ConnectionFacts, WithoutVersionAccessOnlyTheClockIsRead)
{
    ScriptedRunner r;
    // "v_$" matches both the option and the version queries, so a third statement reading only
    // dual runs. The banner stays empty, but the clock still yields 60'000.
    r.failWhen.insert(QStringLiteral("v_$"),
                      QStringLiteral("ORA-00942: table or view does not exist"));
    r.dualRows = {{DbNow}};
    const ServerFacts f = readServerFacts(r, Now);
    EXPECT_TRUE(f.banner.isEmpty());
    EXPECT_EQ(f.clockOffsetMs.value_or(-1), 60'000);
    EXPECT_FALSE(f.partitioning);
    EXPECT_EQ(r.ran.size(), 3);
    // Only the last fallback's error reaches the caller.
    r.failWhen.insert(QStringLiteral("dual"), QStringLiteral("ORA-03114: not connected to ORACLE"));
    // With dual also failing, all three statements throw, and readServerFacts is expected to let
    // the last error propagate.
    EXPECT_THROW(readServerFacts(r, Now), std::runtime_error);
}

TEST(ConnectionFacts, UserListQueryText)
{
    // The prefix is spliced into both view names. The bool adds an exists clause that keeps only
    // users who own objects.
    EXPECT_EQ(
        userListQuery(QStringLiteral("DBA_"), false),
        (QStringList{"select au.USER_ID, au.USERNAME", "From Sys.DBA_users au", "Order by 2"}));
    EXPECT_EQ(userListQuery(QStringLiteral("ALL_"), true),
              (QStringList{"select au.USER_ID, au.USERNAME",
                           "From Sys.ALL_users au",
                           "where exists (select 'x'",
                           "From Sys.ALL_objects ao",
                           "where ao.owner = au.username)",
                           "Order by 2"}));
}

TEST(ConnectionFacts, UserListSwitchesToAllViewsOnce)
{
    ScriptedRunner r;
    // DBA_users fails with ORA-00942. loadUserList is expected to retry on ALL_, rewrite the
    // caller's prefix in place and call the callback once, so two statements run. Ids and names
    // keep the order of the returned rows.
    r.failWhen.insert(QStringLiteral("DBA_users"),
                      QStringLiteral("ORA-00942: table or view does not exist"));
    r.userRows = {{5, QStringLiteral("SCOTT")}, {2, QStringLiteral("SYSTEM")}};
    QString prefix = QStringLiteral("DBA_");
    int switched = 0;
    const UserList list = loadUserList(r, prefix, true, [&] { ++switched; });
    EXPECT_EQ(prefix, QStringLiteral("ALL_"));
    EXPECT_EQ(switched, 1);
    EXPECT_EQ(list.names, (QStringList{"SCOTT", "SYSTEM"}));
    EXPECT_EQ(list.ids, (QList<int>{5, 2}));
    EXPECT_EQ(r.ran.size(), 2);

    // Already on the ALL_ views: the error reaches the caller.
    r.failWhen.insert(QStringLiteral("ALL_users"),
                      QStringLiteral("ORA-00942: table or view does not exist"));
    // With prefix already "ALL_" there is nothing to switch to, so the same error is expected to
    // reach the caller.
    EXPECT_THROW(loadUserList(r, prefix, true), std::runtime_error);
}

TEST(ConnectionFacts, OtherErrorsLeaveTheUserListEmpty)
{
    ScriptedRunner r;
    // "users" matches both DBA_ and ALL_ statements. ORA-01031 is not the switching error, so the
    // list comes back empty without an exception, and the prefix is left as it was.
    r.failWhen.insert(QStringLiteral("users"),
                      QStringLiteral("ORA-01031: insufficient privileges"));
    QString prefix = QStringLiteral("DBA_");
    const UserList list = loadUserList(r, prefix, false);
    EXPECT_TRUE(list.names.isEmpty());
    EXPECT_EQ(prefix, QStringLiteral("DBA_"));
}
