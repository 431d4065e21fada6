// What the statistics window would send to the server, built from the user's
// choices: the page list of each server version, the SQL builders with
// their filters, the lock texts, the kill and trace statements and the redo
// log's periods and ranges.
#include "tuning/statisticssql.h"

#include <gtest/gtest.h>

using namespace orvix::stats;

namespace {

const QString Banner817 =
    QStringLiteral("Oracle8i Enterprise Edition Release 8.1.7.0.0 - Production");
const QString Banner805 =
    QStringLiteral("Oracle8 Enterprise Edition Release 8.0.5.0.0 - Production");
const QString Banner734 = QStringLiteral("Oracle7 Server Release 7.3.4.0.0 - Production");

// Matches whole lines only, not substrings, so every expected line must carry its exact leading
// spaces and letter case.
bool hasLine(const QStringList &sql, const QString &line)
{
    return sql.contains(line);
}

} // namespace

TEST(StatisticsPages, ListFollowsTheServerVersion)
{
    // Each list is built from the version parsed out of a banner: the 8.1 list has both the redo
    // log page and Log Miner, 8.0 has only the redo page, and 7.3 has neither.
    const QStringList v81 = pageListRows(ServerVersion::fromBanner(Banner817));
    const QStringList v80 = pageListRows(ServerVersion::fromBanner(Banner805));
    const QStringList v73 = pageListRows(ServerVersion::fromBanner(Banner734));
    EXPECT_TRUE(v81.contains(QStringLiteral("Redo Log Stats")));
    EXPECT_TRUE(v81.contains(QStringLiteral("Log Miner")));
    EXPECT_TRUE(v80.contains(QStringLiteral("Redo Log Stats")));
    EXPECT_FALSE(v80.contains(QStringLiteral("Log Miner")));
    EXPECT_FALSE(v73.contains(QStringLiteral("Redo Log Stats")));
    EXPECT_FALSE(v73.contains(QStringLiteral("Log Miner")));
    // The designed order, the "Other" rows appended at the end.
    EXPECT_EQ(v81.first(), QStringLiteral("============="));
    // "Rollback Segs" must sit right after "Redo Log Stats" and right before a heading row, so the
    // version-dependent redo page goes inside a group rather than at the end of the list.
    EXPECT_EQ(v81.at(v81.indexOf(QStringLiteral("Rollback Segs")) - 1),
              QStringLiteral("Redo Log Stats"));
    EXPECT_EQ(v81.at(v81.indexOf(QStringLiteral("Rollback Segs")) + 1),
              QStringLiteral("============="));
    // The tail of the 8.1 list runs from "Objects in Use" to the end: the "Other" group is framed
    // by two rule rows one '=' longer than the first heading, and Log Miner comes last, after
    // System Params.
    EXPECT_EQ(v81.mid(v81.indexOf(QStringLiteral("Objects in Use"))),
              (QStringList{QStringLiteral("Objects in Use"),
                           QStringLiteral("Total DB Stats"),
                           QStringLiteral("SQLs in Cache"),
                           QStringLiteral("Stats by Session"),
                           QStringLiteral("Top Sessions"),
                           QStringLiteral("Various Stats"),
                           QStringLiteral("Library Cache"),
                           QStringLiteral("Locks"),
                           QStringLiteral("=============="),
                           QStringLiteral("= Other"),
                           QStringLiteral("=============="),
                           QStringLiteral("System Params"),
                           QStringLiteral("Log Miner")}));
    // 28 rows on 8.0; the window test sees 29 on 8.1, the one extra row being Log Miner.
    EXPECT_EQ(v80.size(), 28);
    // Heading rows map to an empty caption and every other row maps to a non-empty one, so the
    // caption also tells the two kinds of row apart.
    for (const QString &row : v81) {
        if (isHeadingRow(row))
            EXPECT_TRUE(pageCaption(row).isEmpty()) << row.toStdString();
        else
            EXPECT_FALSE(pageCaption(row).isEmpty()) << row.toStdString();
    }
    // The lookup ignores surrounding spaces, and a page's caption need not match its row text.
    EXPECT_EQ(pageCaption(QStringLiteral(" Top Sessions ")),
              QStringLiteral("Sessions by Resource"));
    // Only pages this window builds itself answer true; a page such as "Analyze" and a heading row
    // answer false.
    EXPECT_TRUE(pageBuiltHere(QStringLiteral("Locks")));
    EXPECT_FALSE(pageBuiltHere(QStringLiteral("Analyze")));
    EXPECT_FALSE(pageBuiltHere(QStringLiteral("= Other")));
}

TEST(StatisticsPages, VariousStatisticsListHasTheBufferRangesOnlyOn73)
{
    // 8.1 gets 18 entries and 7.3 gets 20; the extra two are the buffer gain and loss entries at
    // positions 2 and 3, which shift every later entry on 7.3.
    const auto v81 = variousStatistics(ServerVersion::fromBanner(Banner817));
    const auto v73 = variousStatistics(ServerVersion::fromBanner(Banner734));
    EXPECT_EQ(v81.size(), 18);
    EXPECT_EQ(v73.size(), 20);
    EXPECT_EQ(v73.at(2).item, QStringLiteral("Buf. Hits gained by increasing db_block_buffers"));
    EXPECT_EQ(v73.at(3).item, QStringLiteral("Buf. Hits lost by decreasing db_block_buffers"));
    EXPECT_EQ(v81.first().item, QStringLiteral("Buffer Cache Hit Ratio"));
    EXPECT_EQ(v81.last().item, QStringLiteral("SGA Statistics"));
    // On 7.3, the larger list, each entry has both a query and its advice text.
    for (const auto &c : v73) {
        EXPECT_FALSE(c.sql.isEmpty()) << c.item.toStdString();
        EXPECT_FALSE(c.comment.isEmpty()) << c.item.toStdString();
    }
    // The advice keeps its figures.
    EXPECT_TRUE(v81.first().comment.contains(QLatin1String("95%")));
    // The advice for the first entry keeps all three bands: 95%, 70 to 94% and 69% or less.
    EXPECT_TRUE(v81.first().comment.contains(QLatin1String("70 to 94%")));
    EXPECT_TRUE(v81.first().comment.contains(QLatin1String("69% or less")));
}

TEST(TotalStatistics, SortingKeepsTheNonZeroFilter)
{
    // With the filter on, the statement is four lines, and the filter and the sort sit at the
    // fixed indexes SysStatFilterLine and SysStatOrderLine, so either can be rewritten without
    // touching the other.
    QStringList sql = sysStatSql(true);
    EXPECT_EQ(sql,
              (QStringList{QStringLiteral("Select STATISTIC#, NAME, CLASS, VALUE"),
                           QStringLiteral("from sys.V_$Sysstat"),
                           QStringLiteral("Where Value > 0"),
                           QStringLiteral("Order by 2")}));
    // A title click rewrites only the sort line.
    sql[SysStatOrderLine] = toggledOrder(sql[SysStatOrderLine], 4);
    EXPECT_EQ(sql[SysStatFilterLine], QStringLiteral("Where Value > 0"));
    // A new column starts descending and a second click on the same column flips it: "Order by 2"
    // → click 4 → "Order by 4 Desc" → click 4 → "Order by 4 Asc" → click 2 → "Order by 2 Desc".
    EXPECT_EQ(sql[SysStatOrderLine], QStringLiteral("Order by 4 Desc"));
    sql[SysStatOrderLine] = toggledOrder(sql[SysStatOrderLine], 4);
    EXPECT_EQ(sql[SysStatOrderLine], QStringLiteral("Order by 4 Asc"));
    sql[SysStatOrderLine] = toggledOrder(sql[SysStatOrderLine], 2);
    EXPECT_EQ(sql[SysStatOrderLine], QStringLiteral("Order by 2 Desc"));
    // Toggling the box keeps the sort.
    EXPECT_EQ(sysStatSql(false, sql[SysStatOrderLine]).at(SysStatFilterLine), QString());
    EXPECT_EQ(sysStatSql(false, sql[SysStatOrderLine]).at(SysStatOrderLine),
              QStringLiteral("Order by 2 Desc"));
}

TEST(SessionStatistics, HitRatioNeedsReads)
{
    // When the first two arguments are both zero there is no ratio, even if the third is non-zero;
    // (80, 20, 10) must give exactly 90.
    EXPECT_FALSE(bufferCacheHitRatio(0, 0, 0).has_value());
    EXPECT_FALSE(bufferCacheHitRatio(0, 0, 5).has_value());
    ASSERT_TRUE(bufferCacheHitRatio(80, 20, 10).has_value());
    EXPECT_DOUBLE_EQ(*bufferCacheHitRatio(80, 20, 10), 90.0);
    EXPECT_EQ(hitRatioLine(90.0), QStringLiteral("Buffer Cache Hit Ratio : 90.00"));
    // With no ratio, the line keeps its label and prints no NaN text.
    EXPECT_FALSE(hitRatioLine(std::nullopt).contains(QLatin1String("nan"), Qt::CaseInsensitive));
    EXPECT_TRUE(hitRatioLine(std::nullopt).startsWith(QLatin1String("Buffer Cache Hit Ratio : ")));
}

TEST(SessionStatistics, DetailAndMemoTexts)
{
    EXPECT_EQ(sessionDetailSql(true, 12).at(4), QStringLiteral(" AND S.VALUE > 0"));
    EXPECT_EQ(sessionDetailSql(false, 12).at(4), QString());
    EXPECT_EQ(sessionDetailSql(false, 12).at(5), QStringLiteral("AND    S.SID = 12"));
    // The ratio is always followed by a blank line; "Current SQL : " and the SQL are added only
    // when the SQL is non-empty.
    EXPECT_EQ(statisticsMemo(QStringLiteral("Buffer Cache Hit Ratio : 99.00"), QString()),
              QStringLiteral("Buffer Cache Hit Ratio : 99.00\n\n"));
    EXPECT_EQ(statisticsMemo(QStringLiteral("Buffer Cache Hit Ratio : 99.00"),
                             QStringLiteral("select 1 from dual")),
              QStringLiteral("Buffer Cache Hit Ratio : 99.00\n\nCurrent SQL : select 1 from dual"));
    // With no ratio, the memo is just the SQL; with a ratio, the SQL goes on its own line below
    // "Current SQL :", unlike the single-line form of statisticsMemo.
    EXPECT_EQ(currentSqlMemo(QString(), QStringLiteral("select 1 from dual")),
              QStringLiteral("select 1 from dual"));
    EXPECT_EQ(
        currentSqlMemo(QStringLiteral("Buffer Cache Hit Ratio : 99.00"),
                       QStringLiteral("select 1 from dual")),
        QStringLiteral("Buffer Cache Hit Ratio : 99.00\n\nCurrent SQL :\nselect 1 from dual"));
    // The user and sid are bound, and the fallback reads the previous statement.
    const Statement current = sessionSqlQuery(QStringLiteral("O'BRIEN"), 7, false);
    const Statement previous = sessionSqlQuery(QStringLiteral("O'BRIEN"), 7, true);
    EXPECT_FALSE(current.text().contains(QLatin1String("O'BRIEN")));
    EXPECT_EQ(current.sql.at(2), QStringLiteral("where address = (select sql_address"));
    EXPECT_EQ(previous.sql.at(2), QStringLiteral("where address = (select prev_sql_addr"));
    ASSERT_EQ(current.binds.size(), 2);
    EXPECT_EQ(current.binds.at(0).value.toString(), QStringLiteral("O'BRIEN"));
    // This builder puts the name into the text as a literal instead, so its quote has to be
    // doubled.
    EXPECT_TRUE(currentSqlsForUser(QStringLiteral("O'BRIEN"))
                    .endsWith(QLatin1String("and v2.username = 'O''BRIEN'")));
}

TEST(SessionActions, KillAndTraceStatements)
{
    // The question shows the pair as "12, 345", with a space, while the statement it asks about
    // uses "12,345" with no space.
    EXPECT_EQ(killQuestion(QStringLiteral("12"), QStringLiteral("345")),
              QStringLiteral("Alter System Kill Session '12, 345'?  Are you sure?"));
    EXPECT_EQ(killStatement(QStringLiteral("12"), QStringLiteral("345")),
              QStringLiteral("Alter system kill session '12,345'"));
    // The flag only changes the TRUE/FALSE argument; the question ends with the same confirmation
    // phrase either way.
    EXPECT_EQ(traceQuestion(QStringLiteral("12"), QStringLiteral("345"), true),
              QStringLiteral(
                  "Execute DBMS_System.Set_SQL_Trace_In_Session(12, 345,TRUE)?  Are you sure?"));
    EXPECT_EQ(traceQuestion(QStringLiteral("12"), QStringLiteral("345"), false),
              QStringLiteral(
                  "Execute DBMS_System.Set_SQL_Trace_In_Session(12, 345,FALSE)?  Are you sure?"));
    // The block calls the SYS-qualified procedure and wraps it in Begin/End; the question shows
    // the name without the SYS prefix.
    EXPECT_EQ(
        traceBlock(QStringLiteral("12"), QStringLiteral("345"), true),
        (QStringList{QStringLiteral("Begin"),
                     QStringLiteral(" SYS.DBMS_System.Set_SQL_Trace_In_Session(12, 345,TRUE);"),
                     QStringLiteral("End;")}));
    EXPECT_EQ(traceBlock(QStringLiteral("12"), QStringLiteral("345"), false).at(1),
              QStringLiteral(" SYS.DBMS_System.Set_SQL_Trace_In_Session(12, 345,FALSE);"));
    EXPECT_EQ(traceDoneMessage(true), QStringLiteral("SQL Tracing Started."));
    EXPECT_EQ(traceDoneMessage(false), QStringLiteral("SQL Tracing Stopped."));
    // These numbers are pasted straight into the kill and trace texts, so the check rejects empty
    // text, commas, quotes, a sign, a trailing space and an 11-digit value, but accepts "0".
    for (const char *bad : {"", "1,2", "1'", "-1", "1 ", "12345678901"})
        EXPECT_FALSE(isSessionNumber(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(isSessionNumber(QStringLiteral("0")));
}

TEST(TopSessions, PatternIsBoundAndStatisticNamesAreExact)
{
    // A pattern containing quotes must never appear in the text; it is passed unchanged as the
    // only bind.
    const Statement byPattern = statisticNamesQuery(false, QStringLiteral("%redo' or 'x'='x"));
    EXPECT_FALSE(byPattern.text().contains(QLatin1String("redo")));
    ASSERT_EQ(byPattern.binds.size(), 1);
    EXPECT_EQ(byPattern.binds.at(0).value.toString(), QStringLiteral("%redo' or 'x'='x"));
    // An empty pattern binds "%", which matches every name.
    EXPECT_EQ(statisticNamesQuery(false, QString()).binds.at(0).value.toString(),
              QStringLiteral("%"));
    // In minimal mode the pattern is ignored and nothing is bound: a fixed list of 28 names is
    // written into the text as quoted literals and sorted by upper(name).
    const Statement minimal = statisticNamesQuery(true, QStringLiteral("ignored"));
    EXPECT_TRUE(minimal.binds.isEmpty());
    EXPECT_EQ(minimalStatisticNames().size(), 28);
    EXPECT_TRUE(minimal.text().contains(QLatin1String("'bytes received via SQL*Net from client'")));
    EXPECT_TRUE(minimal.text().endsWith(QLatin1String("order by upper(name)")));

    // The statistic name is bound as :sname. The second argument adds the "s.user# > 0" line, and
    // the rows are ordered by the first column, descending.
    const Statement top = topSessionsQuery(QStringLiteral("user commits"), true);
    EXPECT_TRUE(hasLine(top.sql, QStringLiteral("and    s.user# > 0")));
    EXPECT_TRUE(hasLine(top.sql, QStringLiteral("and    sn.name = :sname")));
    EXPECT_EQ(top.sql.last(), QStringLiteral("order by 1 desc"));
    EXPECT_FALSE(hasLine(topSessionsQuery(QStringLiteral("user commits"), false).sql,
                         QStringLiteral("and    s.user# > 0")));
}

TEST(LibraryCache, FiltersAndOwnerLines)
{
    // A default filter with owner "ALL" writes no owner line and carries six binds: the first is
    // -1 and the sixth is "%" for the kept value.
    LibraryCacheFilter f;
    f.owner = QStringLiteral("ALL");
    Statement s = libraryCacheQuery(f);
    EXPECT_EQ(s.sql.last(), QStringLiteral("order by 1"));
    EXPECT_FALSE(s.text().contains(QLatin1String("owner")));
    EXPECT_EQ(s.binds.size(), 6);
    EXPECT_EQ(s.binds.at(0).value.toDouble(), -1.0);
    EXPECT_EQ(s.binds.at(5).value.toString(), QStringLiteral("%"));
    // "NULL" is a keyword here, giving an "is null" test; any other owner name is bound as :owner
    // after the kept value.
    f.owner = QStringLiteral("NULL");
    EXPECT_TRUE(hasLine(libraryCacheQuery(f).sql, QStringLiteral("and owner is null")));
    f.owner = QStringLiteral("SCOTT");
    f.kept = QStringLiteral("YES");
    s = libraryCacheQuery(f);
    EXPECT_TRUE(hasLine(s.sql, QStringLiteral("and owner = :owner")));
    EXPECT_EQ(s.binds.last().value.toString(), QStringLiteral("SCOTT"));
    EXPECT_EQ(s.binds.at(5).value.toString(), QStringLiteral("YES"));
    // The owner and object are joined as owner.name with quotes doubled, and the type is always
    // 'P'; true means KEEP and false means UNKEEP.
    EXPECT_EQ(keepBlock(QStringLiteral("SCOTT"), QStringLiteral("PKG"), true),
              (QStringList{QStringLiteral("Begin"),
                           QStringLiteral("  SYS.DBMS_SHARED_POOL.KEEP('SCOTT.PKG', 'P');"),
                           QStringLiteral("End;")}));
    EXPECT_EQ(keepBlock(QStringLiteral("SCOTT"), QStringLiteral("IT'S"), false).at(1),
              QStringLiteral("  SYS.DBMS_SHARED_POOL.UNKEEP('SCOTT.IT''S', 'P');"));
    for (const char *t : {"PACKAGE", "PROCEDURE", "PACKAGE BODY", "FUNCTION"})
        EXPECT_TRUE(isPinnableType(QString::fromLatin1(t)));
    EXPECT_FALSE(isPinnableType(QStringLiteral("TABLE")));
}

TEST(Locks, FilterLinesAndTexts)
{
    // The three flags each add filter lines. A default-constructed set equals {false, true,
    // false}, so only the second flag is on by default.
    const QStringList plain = lockQuery({false, false, false});
    const QStringList all = lockQuery({true, true, true});
    EXPECT_FALSE(hasLine(plain, QStringLiteral("And S.type <> 'BACKGROUND'")));
    EXPECT_TRUE(hasLine(all, QStringLiteral("And S.type <> 'BACKGROUND'")));
    EXPECT_TRUE(hasLine(all, QStringLiteral("and L.Block = 1")));
    EXPECT_TRUE(hasLine(
        all, QStringLiteral("    (select id1 from sys.v_$lock group by id1 having count(*)>1)")));
    EXPECT_EQ(lockQuery({}), lockQuery({false, true, false}));

    // Known two-letter lock codes map to a description; an unknown code such as "ZZ" is returned
    // as it is.
    const std::pair<const char *, const char *> types[] = {{"MR", "Media Recovery"},
                                                           {"TX", "Transaction"},
                                                           {"TM", "DML"},
                                                           {"UL", "PL/SQL User Lock"},
                                                           {"IV", "Library Cache Invalidation"},
                                                           {"TT", "Temp Table"},
                                                           {"ZZ", "ZZ"}};
    for (const auto &[code, text] : types)
        EXPECT_EQ(lockTypeText(QString::fromLatin1(code)), QString::fromLatin1(text));
    // Mode numbers outside the table, such as 9, fall back to the number itself as text.
    EXPECT_EQ(lockModeText(0), QStringLiteral("None"));
    EXPECT_EQ(lockModeText(3), QStringLiteral("Row-X (SX)"));
    EXPECT_EQ(lockModeText(6), QStringLiteral("Exclusive"));
    EXPECT_EQ(lockModeText(9), QStringLiteral("9"));
    EXPECT_EQ(blockingText(1), QStringLiteral("Blocking"));
    EXPECT_EQ(blockingText(2), QStringLiteral("Global"));

    // The memo is built from the section headings and aligned labels below; the logon time is
    // printed as HH:MM:SS and the date as MM/DD/YYYY.
    LockDetail d;
    d.serial = QStringLiteral("7");
    d.userName = QStringLiteral("SCOTT");
    d.processType = QStringLiteral("USER");
    d.lockType = QStringLiteral("DML");
    d.objectOwner = QStringLiteral("SCOTT");
    d.objectName = QStringLiteral("EMP");
    d.objectType = QStringLiteral("TABLE");
    d.currentSql = QStringLiteral("update emp set sal = sal");
    d.logonTime = QDateTime(QDate(2026, 12, 13), QTime(9, 5, 1));
    const QString memo = lockMemo(d);
    EXPECT_TRUE(memo.startsWith(QLatin1String("Session Info  :\n Serial #     : 7\n")));
    EXPECT_TRUE(memo.contains(QLatin1String("\n User Name    : SCOTT\n")));
    EXPECT_TRUE(
        memo.contains(QLatin1String("\n Logon Time   : 09:05:01\n Logon Date   : 12/13/2026")));
    EXPECT_TRUE(memo.contains(
        QLatin1String("Table / Row Lock :\n Object Type   : TABLE\n Object Owner  : SCOTT\n"
                      " Object Name   : EMP")));
    // The memo ends with the current SQL on its own line, after the "Current SQL  : " label.
    EXPECT_TRUE(memo.endsWith(QLatin1String("Current SQL  : \nupdate emp set sal = sal")));
    // A Transaction lock ends with a rollback segment section instead of the object section.
    d.lockType = QStringLiteral("Transaction");
    d.rollbackSegment = QStringLiteral("RBS1");
    EXPECT_TRUE(lockMemo(d).endsWith(QLatin1String("Rollback Lock :\n  Rollback Segment RBS1")));
    // A BACKGROUND process type adds the process name section.
    d.processType = QStringLiteral("BACKGROUND");
    d.backgroundName = QStringLiteral("PMON");
    EXPECT_TRUE(
        lockMemo(d).contains(QLatin1String("BackGround Process Info :\n Process Name : PMON")));
    // The number is written into the text as it is, and the division and truncation are left to
    // the server.
    EXPECT_EQ(rollbackNameQuery(196613),
              QStringLiteral("select name from v$rollname where usn = trunc(196613/65536)"));
    // The prefix chooses which family of dictionary views is read: "all_" gives sys.all_objects.
    EXPECT_EQ(lockedObjectQuery(QStringLiteral("all_"), 42).at(1),
              QStringLiteral("from   sys.all_objects"));
    // The address is put in as a literal, with its quote doubled: "AB'" becomes 'AB'''.
    EXPECT_EQ(
        backgroundProcessQuery(QStringLiteral("AB'")),
        QStringLiteral("select name, description from sys.v_$bgprocess\nwhere  paddr = 'AB'''"));
}

TEST(ObjectsInUse, FiltersAreBoundAndTheScanAddsOnlyNewRows)
{
    // A default filter reads the live access view joined to sessions, leaves out SYS objects and
    // cursors through fixed lines, binds nothing and sorts by the first three columns.
    AccessFilter f;
    Statement live = accessQuery(f, false);
    EXPECT_EQ(live.sql.mid(0, 3),
              (QStringList{
                  QStringLiteral(
                      "SELECT A.OWNER, A.OBJECT, A.TYPE, A.SID, S.USERNAME, S.PROGRAM, TERMINAL"),
                  QStringLiteral("FROM  SYS.V_$ACCESS A, SYS.V_$SESSION S"),
                  QStringLiteral("WHERE A.SID = S.SID")}));
    EXPECT_TRUE(hasLine(live.sql, QStringLiteral("And A.OWNER <> 'SYS'")));
    EXPECT_TRUE(hasLine(live.sql, QStringLiteral("And  A.TYPE <> 'CURSOR'")));
    EXPECT_EQ(live.sql.last(), QStringLiteral("Order by 1,2,3"));
    EXPECT_TRUE(live.binds.isEmpty());
    f.owner = QStringLiteral("SCOTT");
    f.type = QStringLiteral("TABLE");
    f.accessedBy = QStringLiteral("O'NEIL");
    f.ignoreSys = f.ignoreCursors = false;
    // Cumulative mode reads the stored Orvix_ACCESS table under alias E. Owner, type and accessor
    // are bound, so a quote in a name never reaches the text.
    Statement cumulative = accessQuery(f, true);
    EXPECT_EQ(cumulative.sql.at(1), QStringLiteral("FROM  Orvix_ACCESS E"));
    EXPECT_TRUE(hasLine(cumulative.sql, QStringLiteral("And E.OWNER = :owner")));
    EXPECT_TRUE(hasLine(cumulative.sql, QStringLiteral("And E.TYPE = :obj_type")));
    EXPECT_TRUE(hasLine(cumulative.sql, QStringLiteral("And E.USERNAME = :access_by")));
    EXPECT_FALSE(cumulative.text().contains(QLatin1String("O'NEIL")));
    EXPECT_EQ(cumulative.binds.size(), 3);
    // "Any User", "Any Type" and an empty accessor mean no filter at all, so nothing is bound.
    f.owner = QStringLiteral("Any User");
    f.type = QStringLiteral("Any Type");
    f.accessedBy.clear();
    EXPECT_TRUE(accessQuery(f, false).binds.isEmpty());
    // The scan inserts the live rows minus those already stored, so repeated scans add only new
    // rows and never duplicates.
    const Statement scan = accessScanInsert(AccessFilter{});
    EXPECT_EQ(scan.sql.first(), QStringLiteral("INSERT INTO Orvix_ACCESS"));
    EXPECT_EQ(scan.sql.mid(scan.sql.size() - 2),
              (QStringList{QStringLiteral("Minus"), QStringLiteral("Select * from Orvix_ACCESS")}));
    // The same select with "AND 0=1" gives the table the access view's columns while copying no
    // rows.
    EXPECT_EQ(
        createAccessTable(),
        QStringLiteral(
            "Create Table Orvix_ACCESS as\nSELECT A.OWNER, A.OBJECT, A.TYPE, A.SID, S.USERNAME, "
            "S.PROGRAM, TERMINAL\nFROM  SYS.V_$ACCESS A, SYS.V_$SESSION S\nWHERE A.SID = S.SID\n"
            "AND 0=1"));
}

TEST(OffendingSql, DefaultsBindEveryNumberAndSortByBufferGets)
{
    // The defaults sort by buffer gets, descending, bind executions, first-load age, gets and
    // reads, require both gets and reads to pass, and outer-join the session so statements without
    // a session still show.
    OffendFilter f;
    Statement s = offendQuery(f);
    EXPECT_EQ(s.sql.last(), QStringLiteral("order by 4 Desc"));
    EXPECT_TRUE(hasLine(s.sql, QStringLiteral(" and      c.Executions > :executions")));
    EXPECT_TRUE(hasLine(
        s.sql,
        QStringLiteral(
            " and      to_date(first_load_time, 'YYYY-MM-DD/HH24:MI:SS') > sysdate - :flt")));
    EXPECT_TRUE(hasLine(
        s.sql,
        QStringLiteral("and      (s.buffergets > :buf_gets and s.diskreads  > :disk_reads)")));
    EXPECT_TRUE(hasLine(s.sql, QStringLiteral("and se.sql_address (+) = s.address")));
    EXPECT_FALSE(s.text().contains(QLatin1String("text_like")));
    // Each setting changes one line: the text pattern adds a bound like, gets-or-reads turns "and"
    // into "or", the operator replaces ">", per-session matches the current or previous address,
    // the machine is bound, and noSort drops the order line.
    f.textLike = QStringLiteral("%emp%");
    f.getsOrReads = true;
    f.executionsOp = QStringLiteral("<");
    f.currentPerSession = true;
    f.machine = QStringLiteral("host'1");
    f.noSort = true;
    s = offendQuery(f);
    EXPECT_TRUE(hasLine(s.sql, QStringLiteral("and upper(s.sql_text) like :text_like")));
    EXPECT_TRUE(hasLine(
        s.sql,
        QStringLiteral("and      (s.buffergets > :buf_gets or s.diskreads  > :disk_reads)")));
    EXPECT_TRUE(hasLine(s.sql, QStringLiteral(" and      c.Executions < :executions")));
    EXPECT_TRUE(
        hasLine(s.sql, QStringLiteral("and s.address in (se.sql_address, se.prev_sql_addr)")));
    EXPECT_TRUE(hasLine(s.sql, QStringLiteral("and se.machine like :machine")));
    EXPECT_FALSE(s.text().contains(QLatin1String("host'1")));
    EXPECT_FALSE(s.sql.last().startsWith(QLatin1String("order by")));
    // Without the session join, the machine filter is dropped too, even while a machine is set.
    f.showSession = false;
    EXPECT_FALSE(offendQuery(f).text().contains(QLatin1String("v_$session")));
    EXPECT_FALSE(offendQuery(f).text().contains(QLatin1String(":machine")));
}

TEST(RedoLog, PeriodsAndRanges)
{
    // Each period maps to a to_char mask on first_time, used both in the select and in the group
    // by.
    const std::pair<LogPer, const char *> periods[] = {
        {LogPer::Minute, "to_char(first_time, 'YYYY-MM-DD, HH24:MI')"},
        {LogPer::Hour, "to_char(first_time, 'YYYY-MM-DD, \"Hour\" HH24')"},
        {LogPer::Day, "to_char(first_time, 'YYYY-MM-DD (Day)')"},
        {LogPer::Week, "to_char(first_time, 'YYYY-MM, \"Week\" W')"},
        {LogPer::Month, "to_char(first_time, 'YYYY-MM')"},
        {LogPer::Year, "to_char(first_time, 'YYYY')"}};
    for (const auto &[per, text] : periods)
        EXPECT_EQ(logPeriodExpression(per), QString::fromLatin1(text));

    // "Current" counts from the start of the present hour, day, week, month or year using trunc
    // and the day number; "Last" steps back a fixed span, with a month as 31 days and a year as
    // 365.
    const std::tuple<LogRange, LogUnit, const char *> ranges[] = {
        {LogRange::Current, LogUnit::Hour, "where first_time >= trunc(sysdate, 'HH24')"},
        {LogRange::Current, LogUnit::Day, "where first_time >= trunc(sysdate)"},
        {LogRange::Current,
         LogUnit::Week,
         "where first_time >= trunc(sysdate) - to_number(to_char(sysdate, 'd')) + 1"},
        {LogRange::Current,
         LogUnit::Month,
         "where first_time >= trunc(sysdate) - to_number(to_char(sysdate, 'dd')) + 1"},
        {LogRange::Current,
         LogUnit::Year,
         "where first_time >= trunc(sysdate) - to_number(to_char(sysdate, 'ddd')) + 1"},
        {LogRange::Last, LogUnit::Hour, "Where first_time >= sysdate - 1/24"},
        {LogRange::Last, LogUnit::Day, "Where first_time >= sysdate - 1"},
        {LogRange::Last, LogUnit::Week, "Where first_time >= sysdate - 7"},
        {LogRange::Last, LogUnit::Month, "Where first_time >= sysdate - 31"},
        {LogRange::Last, LogUnit::Year, "Where first_time >= sysdate - 365"}};
    for (const auto &[range, unit, text] : ranges) {
        LogStatChoice c;
        c.range = range;
        c.unit = unit;
        EXPECT_EQ(logRangeLine(c), QString::fromLatin1(text));
    }
    // With the default range, no filter line is written, so the select runs straight from FROM
    // into the group by.
    LogStatChoice c;
    c.per = LogPer::Month;
    EXPECT_EQ(logStatSql(c),
              (QStringList{
                  QStringLiteral("select to_char(first_time, 'YYYY-MM') \"Transaction Period\","),
                  QStringLiteral("       sum(next_change# - first_change#) \"Number of Changes\","),
                  QStringLiteral("       round(sum(next_change# - first_change#) / 1000, 3) "
                                 "\"Thousands of Changes\","),
                  QStringLiteral("       round(sum(next_change# - first_change#) / 1000000, 3) "
                                 "\"Millions of Changes\""),
                  QStringLiteral("FROM v$log_history"),
                  QStringLiteral("group by to_char(first_time, 'YYYY-MM')"),
                  QStringLiteral("order by 1")}));
    // Between writes both ends as to_date literals in MM/DD/YYYY HH24:MI:SS form.
    c.range = LogRange::Between;
    c.from = QDateTime(QDate(2026, 12, 12), QTime(0, 0, 0));
    c.to = QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59));
    EXPECT_EQ(logRangeLine(c),
              QStringLiteral("Where first_time between to_date('12/12/2026 00:00:00', "
                             "'MM/DD/YYYY HH24:MI:SS') and to_date('12/13/2026 23:59:59', "
                             "'MM/DD/YYYY HH24:MI:SS')"));
    // When there is a range, its line is inserted at index 5, between FROM and the group by.
    EXPECT_EQ(logStatSql(c).at(5), logRangeLine(c));
}

TEST(Fragmentation, FileColumnFollowsTheVersionAndNamesAreQuoted)
{
    // The file column comes from relfile# on 8.1 and from file# on 7.3.
    EXPECT_TRUE(fragmentationSql(true, ServerVersion::fromBanner(Banner817))
                    .first()
                    .contains(QLatin1String("f.relfile# \"File ID\"")));
    EXPECT_TRUE(fragmentationSql(true, ServerVersion::fromBanner(Banner734))
                    .first()
                    .contains(QLatin1String("f.file# \"File ID\"")));
    // A plain upper-case name is left unquoted; any other name is double-quoted, with inner double
    // quotes doubled.
    EXPECT_EQ(coalesceStatement(QStringLiteral("USERS")),
              QStringLiteral("Alter tablespace USERS coalesce"));
    EXPECT_EQ(coalesceStatement(QStringLiteral("my \"ts")),
              QStringLiteral("Alter tablespace \"my \"\"ts\" coalesce"));
    // With a file id, the file filter appears on two lines, both using :fid; without one, only a
    // single bind is left.
    const Statement perFile = fragmentDetailQuery(QStringLiteral("USERS"), 4);
    EXPECT_EQ(perFile.sql.count(QStringLiteral("and file_id =:fid")), 2);
    EXPECT_EQ(perFile.sql.last(), QStringLiteral("order by 3, 2"));
    EXPECT_EQ(fragmentDetailQuery(QStringLiteral("USERS"), std::nullopt).binds.size(), 1);
}
