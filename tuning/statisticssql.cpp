/*
 * Builds the SQL text, bind lists and display strings for the statistics and tuning pages. Each
 * page function returns either a Statement (SQL lines plus named binds) or plain lines, and
 * prepare loads a Statement into a TOracleQuery, choosing each bind's type from its QVariant.
 * ServerVersion, read from the server banner, decides which rows pageListRows offers and which
 * columns some queries use. Filter structs from the pages turn into optional WHERE lines, and each
 * bind is added only together with its line. The lock, hit-ratio and memo helpers turn fetched
 * values back into text.
 */
#include "tuning/statisticssql.h"

#include "shell/textutil.h"

#include "orvix/access/oraclequery.h"

#include <QRegularExpression>

namespace orvix::stats {

namespace {

QString quoted(const QString &text)
{
    // Wraps doubleQuotes(text) in single quotes. This literal is used wherever a value is spliced
    // into the SQL text instead of being bound: user names, object names and paddr.
    return QLatin1Char('\'') + doubleQuotes(text) + QLatin1Char('\'');
}

const QStringList &structureRows()
{
    // Page-list rows that pageBuiltHere reports as not built here; the list is built on first call
    // and shared by reference. "TSpace Frag", "Redo Log Stats" and "Rollback Segs" are absent from
    // it, so they count as built here.
    static const QStringList rows{QStringLiteral("Analyze"),
                                  QStringLiteral("Extents"),
                                  QStringLiteral("Col Defs"),
                                  QStringLiteral("Index Storage"),
                                  QStringLiteral("Index Usage"),
                                  QStringLiteral("Table Growth"),
                                  QStringLiteral("Datafile Growth"),
                                  QStringLiteral("Log Miner")};
    return rows;
}

} // namespace

ServerVersion ServerVersion::fromBanner(const QString &banner)
{
    // Each flag is a plain substring test, and the leading space keeps a match from starting
    // inside a longer number. A banner containing " 8.1.7" sets both v8 and v81, because " 8." is
    // a prefix of " 8.1"; v73 stays false for it.
    ServerVersion v;
    v.v73 = banner.contains(QLatin1String(" 7.3"));
    v.v8 = banner.contains(QLatin1String(" 8."));
    v.v81 = banner.contains(QLatin1String(" 8.1"));
    return v;
}

int bindType(const QVariant &value)
{
    // Int and LongLong (a qint64 session number is LongLong) become otInteger, Double becomes
    // otFloat, and every other type, strings included, is declared as otString.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return otInteger;
    case QMetaType::Double:
        return otFloat;
    default:
        return otString;
    }
}

void prepare(TOracleQuery &query, const Statement &statement)
{
    // The query is closed and DeleteVariables is called before the SQL is replaced. Each bind is
    // then declared with its bindType and given its value, in list order.
    query.Close();
    query.DeleteVariables();
    query.SQL = statement.sql;
    for (const Bind &b : statement.binds) {
        query.DeclareVariable(b.name, bindType(b.value));
        query.SetVariable(b.name, b.value);
    }
}

// ---- the page list --------------------------------------------------------

QStringList pageListRows(const ServerVersion &version)
{
    // Rows holding '=' are headings (see isHeadingRow). The three groups are Structures, Activity
    // and Other, in that order.
    QStringList rows{QStringLiteral("============="),
                     QStringLiteral("= Structures"),
                     QStringLiteral("============="),
                     QStringLiteral("Analyze"),
                     QStringLiteral("Extents"),
                     QStringLiteral("Col Defs"),
                     QStringLiteral("Index Storage"),
                     QStringLiteral("Index Usage"),
                     QStringLiteral("TSpace Frag"),
                     QStringLiteral("Table Growth"),
                     QStringLiteral("Datafile Growth")};
    // Redo Log Stats is offered only when the banner matched " 8."; it is placed between Datafile
    // Growth and Rollback Segs.
    if (version.v8)
        rows << QStringLiteral("Redo Log Stats");
    rows << QStringLiteral("Rollback Segs") << QStringLiteral("=============")
         << QStringLiteral("=  Activity") << QStringLiteral("=============")
         << QStringLiteral("Objects in Use") << QStringLiteral("Total DB Stats")
         << QStringLiteral("SQLs in Cache") << QStringLiteral("Stats by Session")
         << QStringLiteral("Top Sessions") << QStringLiteral("Various Stats")
         << QStringLiteral("Library Cache") << QStringLiteral("Locks");
    // The Other banner lines are one '=' longer than the rest; isHeadingRow needs only one '=' to
    // treat them as headings.
    rows << QStringLiteral("==============") << QStringLiteral("= Other")
         << QStringLiteral("==============") << QStringLiteral("System Params");
    // Log Miner comes last and appears only for a " 8.1" banner, which also sets v8.
    if (version.v81)
        rows << QStringLiteral("Log Miner");
    return rows;
}

bool isHeadingRow(const QString &row)
{
    // Any '=' anywhere marks a heading, so no page name may contain '='.
    return row.contains(QLatin1Char('='));
}

QString pageCaption(const QString &row)
{
    // Lookup is linear over this table after the row is trimmed. A row not in the table, including
    // every heading row, yields an empty string, and pageBuiltHere relies on that.
    static const QList<QPair<QString, QString>> pages{
        {QStringLiteral("Analyze"), QStringLiteral("Analyze Tables and Indexes")},
        {QStringLiteral("Extents"), QStringLiteral("Table and Index Extents")},
        {QStringLiteral("Col Defs"), QStringLiteral("Column Definitions")},
        {QStringLiteral("Index Storage"), QStringLiteral("Index Storage")},
        {QStringLiteral("Index Usage"), QStringLiteral("Index Usage")},
        {QStringLiteral("TSpace Frag"), QStringLiteral("TableSpace Fragmentation")},
        {QStringLiteral("Table Growth"), QStringLiteral("Table Growth Rates")},
        {QStringLiteral("Datafile Growth"), QStringLiteral("DataFile Growth Rates")},
        {QStringLiteral("Redo Log Stats"), QStringLiteral("Redo Log Stats")},
        {QStringLiteral("Rollback Segs"), QStringLiteral("RollBack Segments")},
        {QStringLiteral("Objects in Use"), QStringLiteral("Objects in Use")},
        {QStringLiteral("Total DB Stats"), QStringLiteral("Total DB Statistics")},
        {QStringLiteral("SQLs in Cache"), QStringLiteral("Offensive SQLs in Cache")},
        {QStringLiteral("Stats by Session"), QStringLiteral("Statistics per Session")},
        {QStringLiteral("Top Sessions"), QStringLiteral("Sessions by Resource")},
        {QStringLiteral("Various Stats"), QStringLiteral("Various Statistics")},
        {QStringLiteral("Library Cache"), QStringLiteral("Library Cache Statistics")},
        {QStringLiteral("Locks"), QStringLiteral("Locks")},
        {QStringLiteral("System Params"), QStringLiteral("System Parameters")},
        {QStringLiteral("Log Miner"), QStringLiteral("Log Miner")},
    };
    const QString key = row.trimmed();
    for (const auto &[name, caption] : pages)
        if (name == key)
            return caption;
    return QString();
}

bool pageBuiltHere(const QString &row)
{
    const QString key = row.trimmed();
    // True only for a row that is not a heading, has a caption and is not in structureRows. For
    // example, "Locks" and "TSpace Frag" give true, while "Analyze", "Log Miner" and "= Other"
    // give false.
    return !isHeadingRow(key) && !pageCaption(key).isEmpty() && !structureRows().contains(key);
}

// ---- Total DB Statistics ---------------------------------------------------

QStringList sysStatSql(bool nonZeroOnly, const QString &orderLine)
{
    // The list always has four lines. Without nonZeroOnly, the filter line is an empty string
    // rather than being removed, and an empty orderLine falls back to sorting by NAME, the second
    // column.
    return {QStringLiteral("Select STATISTIC#, NAME, CLASS, VALUE"),
            QStringLiteral("from sys.V_$Sysstat"),
            nonZeroOnly ? QStringLiteral("Where Value > 0") : QString(),
            orderLine.isEmpty() ? QStringLiteral("Order by 2") : orderLine};
}

QString toggledOrder(const QString &currentOrderLine, int column)
{
    // Example with column 3: a current line "order by 3 desc" (any case, outer spaces trimmed)
    // gives "Order by 3 Asc". "Order by 3 Asc", an empty line, or a sort on another column all
    // give "Order by 3 Desc".
    const QString base = QStringLiteral("Order by ") + QString::number(column);
    // Only a descending sort of the same column turns ascending.
    if (currentOrderLine.trimmed().compare(base + QStringLiteral(" Desc"), Qt::CaseInsensitive) ==
        0)
        return base + QStringLiteral(" Asc");
    return base + QStringLiteral(" Desc");
}

// ---- Statistics per Session -----------------------------------------------

QStringList sessionMasterSql()
{
    // last_call turns LAST_CALL_ET, a count of seconds, into a date by subtracting it from sysdate
    // as a fraction of a 86400-second day. Only USER-type sessions with a user name are listed.
    return {QStringLiteral(
                "SELECT SID, USERNAME, STATUS, OSUSER, TERMINAL, PROGRAM, LOGON_TIME, serial#, "
                "sysdate - (LAST_CALL_ET / 86400) last_call, FIXED_TABLE_SEQUENCE"),
            QStringLiteral("FROM   SYS.V_$SESSION"),
            QStringLiteral("WHERE  TYPE = 'USER'"),
            QStringLiteral("AND    USERNAME IS NOT NULL")};
}

QStringList sessionDetailSql(bool nonZeroOnly, qint64 sid)
{
    // The session number is spliced into the text as digits rather than bound. The non-zero filter
    // line is an empty string when off, which keeps the list at six lines.
    return {QStringLiteral("select SS.NAME,"),
            QStringLiteral("       S.VALUE"),
            QStringLiteral("FROM   SYS.V_$SYSSTAT SS, SYS.V_$SESSTAT S"),
            QStringLiteral("WHERE  S.STATISTIC# = SS.STATISTIC#"),
            nonZeroOnly ? QStringLiteral(" AND S.VALUE > 0") : QString(),
            QStringLiteral("AND    S.SID = ") + QString::number(sid)};
}

Statement sessionHitRatioInputs(qint64 sid)
{
    Statement s;
    // Returns one row of three sums over the session's statistics, and each decode keeps a value
    // only for its own statistic name. Consistent gets 900, db block gets 100 and physical reads
    // 50 come back as 900, 100 and 50, in the argument order of bufferCacheHitRatio.
    s.sql = QStringList{
        QStringLiteral(
            "select sum(decode(n.name, 'consistent gets', t.value, 0)) consistent_gets,"),
        QStringLiteral("       sum(decode(n.name, 'db block gets', t.value, 0)) block_gets,"),
        QStringLiteral("       sum(decode(n.name, 'physical reads', t.value, 0)) physical_reads"),
        QStringLiteral("from   sys.v_$sesstat t, sys.v_$statname n"),
        QStringLiteral("where  t.statistic# = n.statistic#"),
        QStringLiteral("and    t.sid = :sid")};
    s.binds << Bind{QStringLiteral(":SID"), QVariant(sid)};
    return s;
}

std::optional<double> bufferCacheHitRatio(double consistentGets, double dbBlockGets,
                                          double physicalReads)
{
    // Gives the percentage of gets not served by a physical read. With 900 consistent gets, 100
    // block gets and 50 physical reads, gets is 1000 and the result is 100 × 950 / 1000 = 95. No
    // gets at all (0 or less) gives nullopt instead of a division by zero.
    const double gets = consistentGets + dbBlockGets;
    if (gets <= 0)
        return std::nullopt;
    return 100.0 * (gets - physicalReads) / gets;
}

QString hitRatioLine(const std::optional<double> &ratio)
{
    // A missing ratio yields the explanatory line. Otherwise the ratio is printed fixed with two
    // decimals, so 95 becomes "95.00".
    if (!ratio)
        return QStringLiteral(
            "Buffer Cache Hit Ratio : (none yet: the session has read no blocks)");
    return QStringLiteral("Buffer Cache Hit Ratio : ") + QString::number(*ratio, 'f', 2);
}

QString statisticsMemo(const QString &hitLine, const QString &currentSql)
{
    // The hit line is always followed by a blank line; the Current SQL part is added only when
    // there is SQL text.
    QString text = hitLine + QStringLiteral("\n\n");
    if (!currentSql.isEmpty())
        text += QStringLiteral("Current SQL : ") + currentSql;
    return text;
}

QString currentSqlMemo(const QString &previousFirstLine, const QString &sqlText)
{
    // With no previous first line, the SQL text stands alone. Otherwise the previous line, a blank
    // line and a "Current SQL :" heading come before it.
    if (previousFirstLine.isEmpty())
        return sqlText;
    return previousFirstLine + QStringLiteral("\n\nCurrent SQL :\n") + sqlText;
}

Statement sessionSqlQuery(const QString &user, qint64 sid, bool previous)
{
    Statement s;
    // previous selects prev_sql_addr instead of sql_address in the subquery. v$sqltext stores a
    // statement in pieces, and they come back in piece order so they can be joined in sequence.
    // Both the user name and the session number are bound.
    s.sql = QStringList{QStringLiteral("select sql_text"),
                        QStringLiteral("from sys.v_$sqltext"),
                        previous ? QStringLiteral("where address = (select prev_sql_addr")
                                 : QStringLiteral("where address = (select sql_address"),
                        QStringLiteral("                 from   sys.v_$session"),
                        QStringLiteral("                 where username = :uname"),
                        QStringLiteral("                 and sid = :snum)"),
                        QStringLiteral("ORDER BY piece")};
    s.binds << Bind{QStringLiteral(":UNAME"), QVariant(user)}
            << Bind{QStringLiteral(":SNUM"), QVariant(sid)};
    return s;
}

QString currentSqlsForUser(const QString &user)
{
    // Returns one runnable text joined by newlines, whose first line is an SQL comment naming the
    // user. The user name is spliced as a quoted literal, not bound, and a row matches either the
    // session's current or its previous statement.
    return QStringList{QStringLiteral("-- Current SQL by User ") + user,
                       QStringLiteral("select v1.sql_text, v2.sid, v2.machine, v2.program"),
                       QStringLiteral("from  sys.v_$sql v1, sys.v_$session v2"),
                       QStringLiteral("where (v1.address = v2.sql_address or"),
                       QStringLiteral("       v1.address = v2.prev_sql_addr)"),
                       QStringLiteral("and v2.username = ") + quoted(user)}
        .join(QLatin1Char('\n'));
}

// ---- kill and trace --------------------------------------------------------

bool isSessionNumber(const QString &text)
{
    // Accepts one to ten ASCII digits and nothing else. "123" passes, while "", "12a", " 12" and
    // an eleven-digit string fail. The expression is compiled once and shared.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
    return digits.match(text).hasMatch();
}

QString killQuestion(const QString &sid, const QString &serial)
{
    // Question text only. Sid "12" and serial "345" give "Alter System Kill Session '12, 345'?
    // Are you sure?".
    return QStringLiteral("Alter System Kill Session '") + sid + QStringLiteral(", ") + serial +
           QStringLiteral("'") + QStringLiteral("?  Are you sure?");
}

QString killStatement(const QString &sid, const QString &serial)
{
    // Builds the statement itself: sid "12" and serial "345" give "Alter system kill session
    // '12,345'". Both values are spliced as given, inside the single quotes.
    return QStringLiteral("Alter system kill session '") + sid + QLatin1Char(',') + serial +
           QLatin1Char('\'');
}

QString traceQuestion(const QString &sid, const QString &serial, bool start)
{
    // Wording of the question for the traceBlock call, with TRUE for start and FALSE for stop,
    // followed by the confirmation.
    return QStringLiteral("Execute DBMS_System.Set_SQL_Trace_In_Session(") + sid +
           QStringLiteral(", ") + serial +
           (start ? QStringLiteral(",TRUE)") : QStringLiteral(",FALSE)")) +
           QStringLiteral("?  Are you sure?");
}

QStringList traceBlock(const QString &sid, const QString &serial, bool start)
{
    // Builds a three-line anonymous PL/SQL block with sid and serial spliced unquoted, so both
    // must be plain numbers for the block to parse.
    return {QStringLiteral("Begin"),
            QStringLiteral(" SYS.DBMS_System.Set_SQL_Trace_In_Session(") + sid +
                QStringLiteral(", ") + serial +
                (start ? QStringLiteral(",TRUE);") : QStringLiteral(",FALSE);")),
            QStringLiteral("End;")};
}

QString traceDoneMessage(bool start)
{
    // The message follows the same start flag that traceBlock was given.
    return start ? QStringLiteral("SQL Tracing Started.") : QStringLiteral("SQL Tracing Stopped.");
}

// ---- Sessions by Resource ---------------------------------------------------

QStringList minimalStatisticNames()
{
    // The 28 statistic names of the minimal list. statisticNamesQuery quotes each one into an IN
    // list, so a name the instance lacks simply returns no row.
    return {QStringLiteral("table scans (long tables)"),
            QStringLiteral("bytes received via SQL*Net from client"),
            QStringLiteral("bytes received via SQL*Net from dblink"),
            QStringLiteral("consistent changes"),
            QStringLiteral("consistent gets"),
            QStringLiteral("CPU used by this session"),
            QStringLiteral("physical reads"),
            QStringLiteral("physical writes"),
            QStringLiteral("session pga memory"),
            QStringLiteral("session pga memory max"),
            QStringLiteral("session uga memory"),
            QStringLiteral("session uga memory max"),
            QStringLiteral("sorts (disk)"),
            QStringLiteral("table fetch continued row"),
            QStringLiteral("opened cursors cumulative"),
            QStringLiteral("opened cursors current"),
            QStringLiteral("parse time cpu"),
            QStringLiteral("redo blocks written"),
            QStringLiteral("redo buffer allocation retries"),
            QStringLiteral("redo entries"),
            QStringLiteral("redo log space requests"),
            QStringLiteral("redo size"),
            QStringLiteral("redo synch time"),
            QStringLiteral("redo synch writes"),
            QStringLiteral("redo wastage"),
            QStringLiteral("redo write time"),
            QStringLiteral("redo writer latching time"),
            QStringLiteral("redo writes")};
}

Statement statisticNamesQuery(bool minimal, const QString &pattern)
{
    Statement s;
    // Minimal mode builds an IN list of quoted literals and binds nothing. Otherwise the pattern
    // is bound and upper() is applied on both sides, so matching ignores case, and an empty
    // pattern becomes "%", which matches every name. Both branches sort by upper(name).
    if (minimal) {
        QStringList names;
        for (const QString &n : minimalStatisticNames())
            names << quoted(n);
        s.sql = QStringList{QStringLiteral("select name from sys.v_$statname"),
                            QStringLiteral("where name in ( ") + names.join(QStringLiteral(", ")) +
                                QStringLiteral(")"),
                            QStringLiteral("order by upper(name)")};
        return s;
    }
    s.sql = QStringList{QStringLiteral("select name from sys.v_$statname where upper(name) like "
                                       "upper(:pattern) order by upper(name)")};
    s.binds << Bind{QStringLiteral(":PATTERN"),
                    QVariant(pattern.isEmpty() ? QStringLiteral("%") : pattern)};
    return s;
}

Statement topSessionsQuery(const QString &statisticName, bool excludeSystem)
{
    Statement s;
    // Ranks sessions by one statistic's value, highest first. excludeSystem adds s.user# > 0 ahead
    // of the name condition, and the statistic name is always bound.
    s.sql =
        QStringList{QStringLiteral("select t.value, s.sid, s.username, s.Program, s.machine"),
                    QStringLiteral("from   sys.v_$session s, sys.v_$sesstat t, sys.v_$statname sn"),
                    QStringLiteral("where  s.sid = t.sid"),
                    QStringLiteral("and    t.statistic# = sn.statistic#")};
    if (excludeSystem)
        s.sql << QStringLiteral("and    s.user# > 0");
    s.sql << QStringLiteral("and    sn.name = :sname") << QStringLiteral("order by 1 desc");
    s.binds << Bind{QStringLiteral(":SNAME"), QVariant(statisticName)};
    return s;
}

// ---- Library Cache --------------------------------------------------------

Statement libraryCacheQuery(const LibraryCacheFilter &f)
{
    Statement s;
    s.sql = QStringList{QStringLiteral("Select *"),
                        QStringLiteral("from SYS.V_$DB_OBJECT_CACHE"),
                        QStringLiteral("Where sharable_mem > :sm"),
                        QStringLiteral("and loads > :loads"),
                        QStringLiteral("and executions > :execs"),
                        QStringLiteral("and locks > :locks"),
                        QStringLiteral("and pins > :pins"),
                        QStringLiteral("and kept like :kept")};
    // Owner "NULL" selects rows without an owner and binds nothing, and an empty owner or "ALL"
    // adds no owner condition. Any other text adds the :owner line. The bind test further down
    // repeats these three cases, so the bind exists exactly when the line does.
    if (f.owner == QLatin1String("NULL"))
        s.sql << QStringLiteral("and owner is null");
    else if (!f.owner.isEmpty() && f.owner != QLatin1String("ALL"))
        s.sql << QStringLiteral("and owner = :owner");
    s.sql << QStringLiteral("order by 1");
    auto number = [](const QString &text) { return QVariant(text.trimmed().toDouble()); };
    s.binds << Bind{QStringLiteral(":SM"), number(f.sharableMem)}
            << Bind{QStringLiteral(":LOADS"), number(f.loads)}
            << Bind{QStringLiteral(":EXECS"), number(f.executions)}
            << Bind{QStringLiteral(":LOCKS"), number(f.locks)}
            << Bind{QStringLiteral(":PINS"), number(f.pins)}
            << Bind{QStringLiteral(":KEPT"),
                    QVariant(f.kept.isEmpty() ? QStringLiteral("%") : f.kept)};
    if (!f.owner.isEmpty() && f.owner != QLatin1String("ALL") && f.owner != QLatin1String("NULL"))
        s.binds << Bind{QStringLiteral(":OWNER"), QVariant(f.owner)};
    return s;
}

QStringList keepBlock(const QString &owner, const QString &name, bool keep)
{
    // Builds a three-line block calling KEEP or UNKEEP with owner and name as one quoted literal,
    // so owner SCOTT and name PKG give 'SCOTT.PKG'.
    return {QStringLiteral("Begin"),
            QStringLiteral("  SYS.DBMS_SHARED_POOL.") +
                (keep ? QStringLiteral("KEEP(") : QStringLiteral("UNKEEP(")) +
                quoted(owner + QLatin1Char('.') + name) + QStringLiteral(", 'P');"),
            QStringLiteral("End;")};
}

bool isPinnableType(const QString &type)
{
    // Exactly four type names qualify, compared case-sensitively.
    return type == QLatin1String("PACKAGE") || type == QLatin1String("PROCEDURE") ||
           type == QLatin1String("PACKAGE BODY") || type == QLatin1String("FUNCTION");
}

// ---- Locks -----------------------------------------------------------------

QStringList lockQuery(const LockFilter &f)
{
    // The decodes in the SELECT turn the lock type, the held and requested modes and the blocking
    // flag into text, falling back to the raw value. SQL_HASH_VALUE falls back to the previous
    // statement's hash when the current one is 0.
    QStringList sql{
        QStringLiteral("select L.sid session_id, substr(S.username, 1, 10) DBUser,"),
        QStringLiteral("       decode(L.type, 'MR', 'Media Recovery', 'RT', 'Redo Thread', 'UN', "
                       "'User Name',"),
        QStringLiteral("              'TX', 'Transaction', 'TM', 'DML', 'UL', 'PL/SQL User Lock',"),
        QStringLiteral("              'DX', 'Distributed Xaction', 'CF', 'Control File', 'IS', "
                       "'Instance State',"),
        QStringLiteral("              'FS', 'File Set', 'IR', 'Instance Recovery', 'ST', 'Disk "
                       "Space Transaction',"),
        QStringLiteral("              'TS', 'Temp Segment', 'IV', 'Library Cache Invalidation',"),
        QStringLiteral("              'LS', 'Log Start or Switch', 'RW', 'Row Wait', 'SQ', "
                       "'Sequence Number',"),
        QStringLiteral(
            "              'TE', 'Extend Table', 'TT', 'Temp Table', L.type) lock_type,"),
        QStringLiteral("       decode(L.lmode, 0, 'None', 1, 'Null', 2, 'Row-S (SS)', 3, 'Row-X "
                       "(SX)', 4, 'Share',"),
        QStringLiteral(
            "              5, 'S/Row-X (SSX)', 6, 'Exclusive', to_char(L.lmode)) mode_held,"),
        QStringLiteral("       decode(L.request, 0, 'None', 1, 'Null', 2, 'Row-S (SS)', 3, 'Row-X "
                       "(SX)', 4, 'Share',"),
        QStringLiteral("              5, 'S/Row-X (SSX)', 6, 'Exclusive', to_char(L.request)) "
                       "mode_requested,"),
        QStringLiteral("       L.id1 lock_id1,"),
        QStringLiteral("       decode(L.block, 0, 'Not Blocking', 1, 'Blocking', 2, 'Global', "
                       "to_char(L.block)) "
                       "blocking_others,"),
        QStringLiteral("       L.id2 lock_id2, S.User#, S.status, S.schemaname, S.osuser, "
                       "S.machine, S.Program,"),
        QStringLiteral("       S.type, S.logon_time, S.Serial#, S.paddr,"),
        QStringLiteral("       decode(S.sql_hash_value, 0, S.prev_hash_value, S.sql_hash_value) "
                       "SQL_HASH_VALUE"),
        QStringLiteral("from   sys.v_$lock L, sys.v_$session S"),
        QStringLiteral("where  L.sid = S.sid")};
    // commonObjects keeps only locks whose id1 appears in more than one v$lock row. The three
    // filters are independent and are appended in this order, before the final sort by session id.
    if (f.commonObjects)
        sql << QStringLiteral("    and   L.id1 in")
            << QStringLiteral("    (select id1 from sys.v_$lock group by id1 having count(*)>1)");
    if (f.userProcesses)
        sql << QStringLiteral("And S.type <> 'BACKGROUND'");
    if (f.blockingOnly)
        sql << QStringLiteral("and L.Block = 1");
    sql << QStringLiteral("order by 1");
    return sql;
}

QString lockTypeText(const QString &code)
{
    // Holds the same pairs as the type decode in lockQuery. An unknown code is returned unchanged,
    // just as the decode's default returns L.type.
    static const QList<QPair<QString, QString>> types{
        {QStringLiteral("MR"), QStringLiteral("Media Recovery")},
        {QStringLiteral("RT"), QStringLiteral("Redo Thread")},
        {QStringLiteral("UN"), QStringLiteral("User Name")},
        {QStringLiteral("TX"), QStringLiteral("Transaction")},
        {QStringLiteral("TM"), QStringLiteral("DML")},
        {QStringLiteral("UL"), QStringLiteral("PL/SQL User Lock")},
        {QStringLiteral("DX"), QStringLiteral("Distributed Xaction")},
        {QStringLiteral("CF"), QStringLiteral("Control File")},
        {QStringLiteral("IS"), QStringLiteral("Instance State")},
        {QStringLiteral("FS"), QStringLiteral("File Set")},
        {QStringLiteral("IR"), QStringLiteral("Instance Recovery")},
        {QStringLiteral("ST"), QStringLiteral("Disk Space Transaction")},
        {QStringLiteral("TS"), QStringLiteral("Temp Segment")},
        {QStringLiteral("IV"), QStringLiteral("Library Cache Invalidation")},
        {QStringLiteral("LS"), QStringLiteral("Log Start or Switch")},
        {QStringLiteral("RW"), QStringLiteral("Row Wait")},
        {QStringLiteral("SQ"), QStringLiteral("Sequence Number")},
        {QStringLiteral("TE"), QStringLiteral("Extend Table")},
        {QStringLiteral("TT"), QStringLiteral("Temp Table")},
    };
    for (const auto &[c, text] : types)
        if (c == code)
            return text;
    return code;
}

QString lockModeText(qint64 mode)
{
    static const char *const modes[] = {
        "None", "Null", "Row-S (SS)", "Row-X (SX)", "Share", "S/Row-X (SSX)", "Exclusive"};
    // Modes 0 to 6 index the array directly, so 3 gives "Row-X (SX)". Anything outside that range,
    // negatives included, is printed as its number, so the array is never read past its ends.
    if (mode >= 0 && mode <= 6)
        return QString::fromLatin1(modes[mode]);
    return QString::number(mode);
}

QString blockingText(qint64 block)
{
    // 0, 1 and 2 have names; any other value becomes its decimal text, as in the SQL decode.
    switch (block) {
    case 0:
        return QStringLiteral("Not Blocking");
    case 1:
        return QStringLiteral("Blocking");
    case 2:
        return QStringLiteral("Global");
    default:
        return QString::number(block);
    }
}

QString lockMemo(const LockDetail &d)
{
    // The memo is built line by line and joined with newlines, and empty QString entries become
    // blank separator lines. An invalid logon time leaves both the time line and the date line
    // empty after their labels.
    QStringList lines{
        QStringLiteral("Session Info  :"),
        QStringLiteral(" Serial #     : ") + d.serial,
        QStringLiteral(" User #       : ") + d.userNo,
        QStringLiteral(" User Name    : ") + d.userName,
        QStringLiteral(" SchemaName   : ") + d.schemaName,
        QString(),
        QStringLiteral(" Process Type : ") + d.processType,
        QStringLiteral(" OS User      : ") + d.osUser,
        QStringLiteral(" Program      : ") + d.program,
        QStringLiteral(" Machine      : ") + d.machine,
        QString(),
        QStringLiteral(" Status       : ") + d.status,
        QStringLiteral(" Logon Time   : ") +
            (d.logonTime.isValid() ? d.logonTime.toString(QStringLiteral("hh:mm:ss")) : QString()),
        QStringLiteral(" Logon Date   : ") +
            (d.logonTime.isValid() ? d.logonTime.toString(QStringLiteral("MM/dd/yyyy"))
                                   : QString())};
    // The background block appears only for process type BACKGROUND. The lock block that follows
    // is chosen by the decoded type text ("Transaction" or "DML"), not by the two-letter code.
    if (d.processType == QLatin1String("BACKGROUND")) {
        lines << QString() << QStringLiteral("BackGround Process Info :")
              << QStringLiteral(" Process Name : ") + d.backgroundName
              << QStringLiteral(" Process Desc : ") + d.backgroundDescription;
    }
    if (d.lockType == QLatin1String("Transaction")) {
        lines << QString() << QStringLiteral("Rollback Lock :")
              << QStringLiteral("  Rollback Segment ") + d.rollbackSegment;
    } else if (d.lockType == QLatin1String("DML")) {
        lines << QString() << QStringLiteral("Table / Row Lock :")
              << QStringLiteral(" Object Type   : ") + d.objectType
              << QStringLiteral(" Object Owner  : ") + d.objectOwner
              << QStringLiteral(" Object Name   : ") + d.objectName;
        // Current SQL is added only for DML locks, and only when the text is not empty.
        if (!d.currentSql.isEmpty())
            lines << QString() << QStringLiteral("Current SQL  : ") << d.currentSql;
    }
    return lines.join(QLatin1Char('\n'));
}

QString backgroundProcessQuery(const QString &paddr)
{
    // The process address is spliced as a quoted literal, not bound.
    return QStringLiteral("select name, description from sys.v_$bgprocess\nwhere  paddr = ") +
           quoted(paddr);
}

QString rollbackNameQuery(qint64 lockId1)
{
    // The lock id is spliced as digits into the usn expression; nothing is bound.
    return QStringLiteral("select name from v$rollname where usn = trunc(") +
           QString::number(lockId1) + QStringLiteral("/65536)");
}

QStringList lockedObjectQuery(const QString &viewPrefix, qint64 lockId1)
{
    // viewPrefix is spliced between "sys." and "objects", so "dba_" yields sys.dba_objects; the
    // object id is spliced as digits.
    return {QStringLiteral("select owner, object_name, object_type"),
            QStringLiteral("from   sys.") + viewPrefix + QStringLiteral("objects"),
            QStringLiteral("where  object_id = ") + QString::number(lockId1)};
}

QString lockSqlQuery(qint64 hashValue)
{
    // The hash value is spliced as digits rather than bound.
    return QStringLiteral("select sql_text from sys.v_$sqlarea\nwhere hash_value = ") +
           QString::number(hashValue);
}

// ---- Objects in Use -------------------------------------------------------

QStringList accessObjectTypes()
{
    // The 21 object types in alphabetical order. An entry used as AccessFilter::type is bound as
    // :obj_type by addAccessFilters.
    return {QStringLiteral("CLUSTER"),
            QStringLiteral("CURSOR"),
            QStringLiteral("FUNCTION"),
            QStringLiteral("INDEX"),
            QStringLiteral("JAVA CLASS"),
            QStringLiteral("JAVA RESOURCE"),
            QStringLiteral("LIBRARY"),
            QStringLiteral("OPERATOR"),
            QStringLiteral("PACKAGE"),
            QStringLiteral("PACKAGE BODY"),
            QStringLiteral("PROCEDURE"),
            QStringLiteral("QUEUE"),
            QStringLiteral("RESOURCE PLAN"),
            QStringLiteral("SEQUENCE"),
            QStringLiteral("SYNONYM"),
            QStringLiteral("TABLE"),
            QStringLiteral("TABLE PARTITION"),
            QStringLiteral("TRIGGER"),
            QStringLiteral("TYPE"),
            QStringLiteral("TYPE BODY"),
            QStringLiteral("VIEW")};
}

namespace {

const QStringList &liveAccessLines()
{
    // Holds the instantaneous V$ACCESS query, shared by accessQuery, createAccessTable and
    // accessScanInsert, so the recorded table's columns and the rows inserted into it come from
    // the same select list. It already ends in a WHERE, so filters follow with And.
    static const QStringList lines{
        QStringLiteral("SELECT A.OWNER, A.OBJECT, A.TYPE, A.SID, S.USERNAME, S.PROGRAM, TERMINAL"),
        QStringLiteral("FROM  SYS.V_$ACCESS A, SYS.V_$SESSION S"),
        QStringLiteral("WHERE A.SID = S.SID")};
    return lines;
}

void addAccessFilters(Statement &s, const AccessFilter &f, QChar alias, QChar sessionAlias)
{
    // alias prefixes the object columns, and sessionAlias prefixes USERNAME. The live query takes
    // USERNAME from session S, while the recorded table carries it in its own rows, so both
    // aliases are E there. "Any User", "Any Type" and empty texts add no condition; owner and type
    // are bound, while the SYS and CURSOR exclusions are literal.
    const QString a = QString(alias), se = QString(sessionAlias);
    if (!f.owner.isEmpty() && f.owner != QLatin1String("Any User")) {
        s.sql << QStringLiteral("And %1.OWNER = :owner").arg(a);
        s.binds << Bind{QStringLiteral(":OWNER"), QVariant(f.owner)};
    }
    if (f.ignoreSys)
        s.sql << QStringLiteral("And %1.OWNER <> 'SYS'").arg(a);
    if (!f.type.isEmpty() && f.type != QLatin1String("Any Type")) {
        s.sql << QStringLiteral("And %1.TYPE = :obj_type").arg(a);
        s.binds << Bind{QStringLiteral(":OBJ_TYPE"), QVariant(f.type)};
    }
    // An empty accessedBy adds nothing; there is no "any" value for it.
    if (!f.accessedBy.isEmpty()) {
        s.sql << QStringLiteral("And %1.USERNAME = :access_by").arg(se);
        s.binds << Bind{QStringLiteral(":ACCESS_BY"), QVariant(f.accessedBy)};
    }
    if (f.ignoreCursors)
        s.sql << QStringLiteral("And  %1.TYPE <> 'CURSOR'").arg(a);
}

} // namespace

Statement accessQuery(const AccessFilter &f, bool cumulative)
{
    Statement s;
    // The recorded table gets "Where 1=1" so that every filter line can start with And, as it does
    // after the live query's join condition. Both variants sort by owner, object and type.
    if (cumulative) {
        s.sql = QStringList{
            QStringLiteral(
                "SELECT E.OWNER, E.OBJECT, E.TYPE, E.SID, E.USERNAME, E.PROGRAM, E.TERMINAL"),
            QStringLiteral("FROM  ") + AccessTable + QStringLiteral(" E"),
            QStringLiteral("Where 1=1")};
        addAccessFilters(s, f, QLatin1Char('E'), QLatin1Char('E'));
    } else {
        s.sql = liveAccessLines();
        addAccessFilters(s, f, QLatin1Char('A'), QLatin1Char('S'));
    }
    s.sql << QStringLiteral("Order by 1,2,3");
    return s;
}

// The live select is given an always-false condition, so the new table takes that select's columns
// but none of its rows.
QString createAccessTable()
{
    // The live query already has its WHERE: the empty copy adds a condition.
    return QStringLiteral("Create Table ") + AccessTable + QStringLiteral(" as\n") +
           liveAccessLines().join(QLatin1Char('\n')) + QStringLiteral("\nAND 0=1");
}

QString dropAccessTable()
{
    return QStringLiteral("Drop Table ") + AccessTable;
}

QString truncateAccessTable()
{
    return QStringLiteral("Truncate Table ") + AccessTable;
}

Statement accessScanInsert(const AccessFilter &f)
{
    // Inserts the rows the live query sees now, filtered as in the list, minus every row already
    // recorded, so repeated scans add only new rows; MINUS also removes duplicates within one
    // scan. The filters sit before Minus, so they apply to the live half only.
    Statement s;
    s.sql = QStringList{QStringLiteral("INSERT INTO ") + AccessTable};
    s.sql << liveAccessLines();
    addAccessFilters(s, f, QLatin1Char('A'), QLatin1Char('S'));
    s.sql << QStringLiteral("Minus") << QStringLiteral("Select * from ") + AccessTable;
    return s;
}

// ---- Offensive SQLs in Cache -------------------------------------------------

namespace {

QString comparison(const QString &op)
{
    // Only "<" is kept. Any other text, "=" or empty included, becomes ">", so only these two
    // operators ever reach the SQL.
    return op == QLatin1String("<") ? QStringLiteral("<") : QStringLiteral(">");
}

QVariant numberValue(const QString &text)
{
    return QVariant(text.trimmed().toDouble());
}

} // namespace

Statement offendQuery(const OffendFilter &f)
{
    // Builds an outer SELECT over an inline view s of V$SQL joined to all_users, optionally joined
    // to v$session as se. Thresholds on executions, first load age and sorts filter inside the
    // view. Gets, reads and rows filter outside it, on the view's columns, which are per execution
    // when perExecution is set.
    Statement s;
    QStringList &q = s.sql;
    QString outer = QStringLiteral("Select s.sql_text \"Text\", s.executions \"Exec Count\", "
                                   "s.buffergets BufferGets, s.diskreads DiskReads,");
    // ReadsGetsPerRow divides by rowsprocd but treats NULL or 0 rows as 1. A statement that
    // returned no rows therefore shows its total reads and gets, with no division error.
    q << outer << QStringLiteral("       s.diskreads + s.buffergets ReadsGets,")
      << QStringLiteral("       round((s.diskreads + s.buffergets) / decode(nvl(s.rowsprocd, 0), "
                        "0, 1, s.rowsprocd), 2) "
                        "ReadsGetsPerRow,")
      << QStringLiteral(
             "       s.rowsprocd RowsProcd, s.sorts Sorts, s.optimizer_cost Optimizer_Cost,")
      << QStringLiteral(
             "       s.first_load_time First_Load_Time, s.optimizer_mode Optimizer_Mode,")
      << (f.showSession ? QStringLiteral("       s.parsing_user Parsing_User, s.address Address,")
                        : QStringLiteral("       s.parsing_user Parsing_User, s.address Address"));
    // The Address line ends in a comma only when these session columns follow, which keeps the
    // select list valid either way.
    if (f.showSession)
        q << QStringLiteral("       se.sid SID, se.username UserName, nvl(se.osuser, 'Session Info "
                            "Unknown') OSUser,")
          << QStringLiteral(
                 "       se.program Program, se.machine Machine, se.serial# \"Serial#\"");
    q << QStringLiteral("from");
    q << QStringLiteral("( select  c.SQL_text,c.Executions, ");
    // In per-execution mode, each counter is divided by executions and rounded, and 0 or NULL
    // executions give 0; for example, 5000 buffer gets over 20 executions become 250. Each of
    // these lines, like the totals line, ends in a comma because optimizer_cost follows.
    if (f.perExecution) {
        for (const auto &[column, alias] : {std::pair{"buffer_gets", "buffergets"},
                                            std::pair{"disk_reads", "diskreads"},
                                            std::pair{"rows_processed", "rowsprocd"},
                                            std::pair{"sorts", "sorts"}})
            q << QStringLiteral(
                     "          decode(nvl(c.executions, 0), 0, 0, round(c.%1 / c.executions)) %2,")
                     .arg(QLatin1String(column), QLatin1String(alias));
    } else {
        q << QStringLiteral("          c.buffer_gets buffergets, c.disk_reads diskreads, "
                            "c.rows_processed rowsprocd, "
                            "c.sorts sorts,");
    }
    // Inside the view, first_load_time is stored as text; it is parsed with its mask and must be
    // newer than :flt days before now. The execution and sort operators come from comparison().
    q << QStringLiteral("          c.optimizer_cost, c.first_load_time, c.optimizer_mode, "
                        "u.username parsing_user, "
                        "c.address")
      << QStringLiteral("  from    sys.V_$SQL c, sys.all_users u")
      << QStringLiteral("  where   c.parsing_user_id = u.user_id")
      << QStringLiteral(" and      c.Executions ") + comparison(f.executionsOp) +
             QStringLiteral(" :executions")
      << QStringLiteral(
             " and      to_date(first_load_time, 'YYYY-MM-DD/HH24:MI:SS') > sysdate - :flt")
      << QStringLiteral(" and      c.sorts ") + comparison(f.sortsOp) +
             QStringLiteral(" :sort_count");
    s.binds << Bind{QStringLiteral(":EXECUTIONS"), numberValue(f.executions)}
            << Bind{QStringLiteral(":FLT"), numberValue(f.firstLoadDays)}
            << Bind{QStringLiteral(":SORT_COUNT"), numberValue(f.sorts)};
    // The parsing-user filter belongs inside the view, on u.username, and is skipped when the name
    // is empty.
    if (!f.parsingUser.isEmpty()) {
        q << QStringLiteral(" and u.username =:uname");
        s.binds << Bind{QStringLiteral(":UNAME"), QVariant(f.parsingUser)};
    }
    // The session table joins only when showSession is set. "Where 1=1" lets every later condition
    // start with and.
    q << (f.showSession ? QStringLiteral(") s, sys.v_$session se") : QStringLiteral(") s"));
    q << QStringLiteral("Where 1=1");
    if (f.showSession)
        q << (f.currentPerSession
                  ? QStringLiteral("and s.address in (se.sql_address, se.prev_sql_addr)")
                  : QStringLiteral("and se.sql_address (+) = s.address"));
    // Empty text or a lone "%" adds no text filter. For case-insensitive matching, both the column
    // and the bound pattern are upper-cased.
    if (!f.textLike.isEmpty() && f.textLike != QLatin1String("%")) {
        q << (f.caseSensitive ? QStringLiteral("and s.sql_text like :text_like")
                              : QStringLiteral("and upper(s.sql_text) like :text_like"));
        s.binds << Bind{QStringLiteral(":TEXT_LIKE"),
                        QVariant(f.caseSensitive ? f.textLike : f.textLike.toUpper())};
    }
    // getsOrReads switches the first test between or and and. With thresholds 1000 and 100, a
    // statement with 1500 gets and 10 reads passes with or and fails with and.
    q << QStringLiteral("and      (s.buffergets > :buf_gets ") +
             (f.getsOrReads ? QStringLiteral("or") : QStringLiteral("and")) +
             QStringLiteral(" s.diskreads  > :disk_reads)")
      << QStringLiteral("and (s.diskreads + s.buffergets) ") + comparison(f.diskBufOp) +
             QStringLiteral(" :diskbuf")
      << QStringLiteral("and      s.rowsprocd ") + comparison(f.rowsOp) +
             QStringLiteral(" :rows_procd");
    s.binds << Bind{QStringLiteral(":BUF_GETS"), numberValue(f.bufferGets)}
            << Bind{QStringLiteral(":DISK_READS"), numberValue(f.diskReads)}
            << Bind{QStringLiteral(":DISKBUF"), numberValue(f.diskBuf)}
            << Bind{QStringLiteral(":ROWS_PROCD"), numberValue(f.rows)};
    // Session filters are added only with showSession, because se exists only then. The machine
    // text matches anywhere in the name because it is wrapped in %, the others must match exactly,
    // and an unset optional adds nothing.
    if (f.showSession) {
        if (f.machine) {
            q << QStringLiteral("and se.machine like :machine");
            s.binds << Bind{QStringLiteral(":MACHINE"),
                            QVariant(QLatin1Char('%') + *f.machine + QLatin1Char('%'))};
        }
        if (f.program) {
            q << QStringLiteral("and se.program = :program");
            s.binds << Bind{QStringLiteral(":PROGRAM"), QVariant(*f.program)};
        }
        if (f.sid) {
            q << QStringLiteral("and se.sid = :sess_id");
            s.binds << Bind{QStringLiteral(":SESS_ID"), numberValue(*f.sid)};
        }
        if (f.user) {
            q << QStringLiteral("and se.username = :sess_user");
            s.binds << Bind{QStringLiteral(":SESS_USER"), QVariant(*f.user)};
        }
        if (f.osUser) {
            q << QStringLiteral("and se.osuser = :os_user");
            s.binds << Bind{QStringLiteral(":OS_USER"), QVariant(*f.osUser)};
        }
    }
    // noSort leaves the rows unordered. An empty orderLine sorts by the fourth column, DiskReads,
    // descending.
    if (!f.noSort)
        q << (f.orderLine.isEmpty() ? QStringLiteral("order by 4 Desc") : f.orderLine);
    return s;
}

QStringList offendSessionListQuery(const QString &column)
{
    // column is spliced into the text three times, so it must be a v$session column name. The
    // result is that column's distinct non-null values in order.
    return {QStringLiteral("select distinct ") + column,
            QStringLiteral("from sys.v_$session"),
            QStringLiteral("where ") + column + QStringLiteral(" is not null"),
            QStringLiteral("order by 1")};
}

// ---- Rollback Segments, System Parameters ------------------------------------

QStringList rollbackSql()
{
    // The outer join on r.usn keeps segments missing from V$Rollstat; their usn is null, so their
    // name gets " (Offline)". A gets count of 0 turns into null, so the wait ratio is null instead
    // of failing on a division by zero.
    return {
        QStringLiteral(
            "select decode(r.usn, null, d.segment_name || ' (Offline)', d.segment_name) \"Name\","),
        QStringLiteral("       s.extents \"Segment Count\", r.hwmsize \"High Water Mark\", "
                       "r.optsize \"Optimal Size\","),
        QStringLiteral("       r.shrinks \"Shrinks\", r.aveshrink \"Average Shrink\", r.aveactive "
                       "\"Avg Active Size\","),
        QStringLiteral(
            "       r.wraps \"Wraps\", r.extends \"Extends\", r.gets \"Gets\", r.waits \"Waits\","),
        QStringLiteral(
            "       round(r.waits * 100 / decode(r.gets, 0, null, r.gets), 2) \"Wait Ratio (%)\","),
        QStringLiteral("       d.tablespace_name \"Tablespace\", s.initial_extent \"Extent Size\""),
        QStringLiteral("from   sys.V_$Rollstat r, sys.dba_rollback_segs d, sys.dba_segments s"),
        QStringLiteral("where  r.usn (+) = d.segment_id"),
        QStringLiteral("and    s.segment_name = d.segment_name"),
        QStringLiteral("and    s.owner = d.owner"),
        QStringLiteral("and    s.segment_type = 'ROLLBACK'"),
        QStringLiteral("order by r.hwmsize")};
}

QStringList rollbackNotes()
{
    // Static advice lines; nothing here depends on data.
    return {
        QStringLiteral("If Shrinks are High and Avg Size is High, then you should lower OPTIMAL"),
        QStringLiteral("If Shrinks are High and Avg Size is Low, then you should lower OPTIMAL"),
        QStringLiteral("If Shrinks are Low and Avg Size is Low, then you should raise OPTIMAL ") +
            QStringLiteral("  (unless it is nearly equal to Avg Size)."),
        QStringLiteral("If Shrinks are Low and Avg Size is High, then OPTIMAL is good."),
        QStringLiteral("Oracle recommends ") + QStringLiteral("having a wait ratio of ") +
            QStringLiteral("1% or less.")};
}

QStringList parameterSql()
{
    // Returns SQL only. :def, :ismod and :modif must be bound before it runs, and :ismod and
    // :modif each appear in two places.
    return {QStringLiteral(
                "Select Name, Value, isdefault, isses_modifiable, issys_modifiable, ismodified, "
                "isadjusted, description"),
            QStringLiteral("from sys.v_$system_parameter"),
            QStringLiteral("where isdefault like :def"),
            QStringLiteral("and (isses_modifiable like :ismod"),
            QStringLiteral("or issys_modifiable like :ismod)"),
            QStringLiteral("and (ismodified like :modif"),
            QStringLiteral("or isadjusted like :modif)"),
            QStringLiteral("Order by Name")};
}

// ---- TableSpace Fragmentation -----------------------------------------------

QStringList fragmentationSql(bool perDataFile, const ServerVersion &version)
{
    if (!perDataFile)
        return {
            // For each tablespace, file totals come from file$ and free extents from fet$, each
            // grouped by ts#. The outer join on e keeps tablespaces with no free extents, whose
            // counts show 0 through nvl. Free pieces shorter than 5 blocks are summed as Unusable
            // Pieces.
            QStringLiteral(
                "select t.name \"TableSpace\", f.files \"# of Files\", f.blocks \"Total Blocks\","),
            QStringLiteral("       nvl(e.empty, 0) \"Empty Blocks\","),
            QStringLiteral(
                "       round(100 * nvl(e.empty, 0) / decode(f.blocks, 0, null, f.blocks), 2) "
                "\"Percent Empty\","),
            QStringLiteral("       nvl(e.pieces, 0) \"# of Pieces\", e.biggest \"Biggest Piece\","),
            QStringLiteral(
                "       e.smallest \"Smallest Piece\", round(e.average) \"Average Piece\","),
            QStringLiteral("       nvl(e.unusable, 0) \"Unusable Pieces\""),
            QStringLiteral("from   sys.ts$ t,"),
            QStringLiteral("       (select ts#, count(*) files, sum(blocks) blocks from sys.file$ "
                           "group by ts#) f,"),
            QStringLiteral(
                "       (select ts#, sum(length) empty, count(*) pieces, max(length) biggest,"),
            QStringLiteral("               min(length) smallest, avg(length) average,"),
            QStringLiteral("               sum(decode(sign(length - 5), -1, length, 0)) unusable"),
            QStringLiteral("        from sys.fet$ group by ts#) e"),
            QStringLiteral("where  f.ts# = t.ts#"),
            QStringLiteral("and    e.ts# (+) = t.ts#"),
            QStringLiteral("order by 1")};
    // Per data file, the column is relfile# for a v8 banner and file# otherwise. The same
    // expression must appear in both the select and the group by, so it is built once.
    const QString fileColumn =
        version.v8 ? QStringLiteral("f.relfile#") : QStringLiteral("f.file#");
    return {
        QStringLiteral("select t.name \"TableSpace\", ") + fileColumn +
            QStringLiteral(" \"File ID\", f.blocks \"Total Blocks\","),
        QStringLiteral("       nvl(sum(e.length), 0) \"Empty Blocks\","),
        QStringLiteral(
            "       round(100 * nvl(sum(e.length), 0) / decode(f.blocks, 0, null, f.blocks), 2) "
            "\"Percent Empty\","),
        QStringLiteral("       count(e.length) \"# of Pieces\", max(e.length) \"Biggest Piece\","),
        QStringLiteral(
            "       min(e.length) \"Smallest Piece\", round(avg(e.length)) \"Average Piece\","),
        QStringLiteral(
            "       nvl(sum(decode(sign(e.length - 5), -1, e.length, 0)), 0) \"Unusable Pieces\""),
        QStringLiteral("from   sys.fet$ e, sys.file$ f, sys.ts$ t"),
        QStringLiteral("where  t.ts# = f.ts#"),
        QStringLiteral("and    e.ts# (+) = f.ts#"),
        QStringLiteral("and    e.file# (+) = f.file#"),
        QStringLiteral("group by t.name, ") + fileColumn + QStringLiteral(", f.blocks"),
        QStringLiteral("order by 1, 2")};
}

Statement fragmentDetailQuery(const QString &tablespace, std::optional<qint64> fileId)
{
    Statement s;
    // These where lines go into both halves of the union, so :tsn, and :fid when present, each
    // appear twice but are bound once. The :fid line and its bind exist only when fileId is set.
    // Rows sort by block id, then by name.
    QStringList conditions{QStringLiteral("where tablespace_name =:tsn")};
    if (fileId)
        conditions << QStringLiteral("and file_id =:fid");
    s.sql
        << QStringLiteral(
               "Select owner segment_owner, Segment_name, Block_ID, File_id, Blocks, segment_type")
        << QStringLiteral("from sys.DBA_Extents") << conditions << QStringLiteral("union")
        << QStringLiteral("Select null, 'Free Space', Block_ID, File_id, Blocks, null")
        << QStringLiteral("from sys.DBA_FREE_SPACE") << conditions
        << QStringLiteral("order by 3, 2");
    s.binds << Bind{QStringLiteral(":TSN"), QVariant(tablespace)};
    if (fileId)
        s.binds << Bind{QStringLiteral(":FID"), QVariant(*fileId)};
    return s;
}

QString coalesceStatement(const QString &tablespace)
{
    // Tablespace names come from the dictionary; quote any that is not a
    // plain upper-case name.
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$#]*$"));
    // USERS and TEMP_01 stay as written. A name such as users, my ts or A"B is wrapped in double
    // quotes with every inner double quote doubled, so A"B becomes "A""B".
    const QString name =
        plain.match(tablespace).hasMatch()
            ? tablespace
            : QLatin1Char('"') +
                  QString(tablespace).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                  QLatin1Char('"');
    return QStringLiteral("Alter tablespace ") + name + QStringLiteral(" coalesce");
}

QString defragmentHelp()
{
    // Fixed help text; its 5-block limit matches the Unusable Pieces expression of
    // fragmentationSql.
    return QStringLiteral(
        "How to De-Fragment a TableSpace\n\n"
        "Free space in a tablespace falls into pieces as segments are created, extended and "
        "dropped. "
        "A segment can only take a new extent from one piece that is large enough, so a tablespace "
        "with "
        "plenty of free blocks can still fail to extend an object when every piece is small.\n\n"
        "1. Coalesce first: neighbouring free pieces are joined into one (the button on this "
        "page). "
        "SMON does this on its own only for tablespaces whose default PCTINCREASE is not 0.\n"
        "2. Pieces shorter than 5 blocks (\"Unusable Pieces\") are rarely of use to any segment.\n"
        "3. To remove the fragmentation, export the objects of the tablespace, drop them, "
        "coalesce, and "
        "import them again with COMPRESS=N and sensible uniform extent sizes; or move tables and "
        "rebuild "
        "indexes into a new tablespace with uniform extents, then drop the old tablespace.\n"
        "4. Give the segments of one tablespace the same INITIAL and NEXT sizes (or multiples of "
        "one size) "
        "and PCTINCREASE 0: freed extents can then always be reused.");
}

// ---- Redo Log Stats --------------------------------------------------------

QString logPeriodExpression(LogPer per)
{
    // The mask for Day is the starting value, so the Day case changes nothing. For example, Hour
    // gives to_char(first_time, 'YYYY-MM-DD, "Hour" HH24').
    const char *fmt = "'YYYY-MM-DD (Day)'";
    switch (per) {
    case LogPer::Minute:
        fmt = "'YYYY-MM-DD, HH24:MI'";
        break;
    case LogPer::Hour:
        fmt = "'YYYY-MM-DD, \"Hour\" HH24'";
        break;
    case LogPer::Day:
        break;
    case LogPer::Week:
        fmt = "'YYYY-MM, \"Week\" W'";
        break;
    case LogPer::Month:
        fmt = "'YYYY-MM'";
        break;
    case LogPer::Year:
        fmt = "'YYYY'";
        break;
    }
    // The same expression serves as both the select item and the group-by key in logStatSql, as
    // GROUP BY requires.
    return QStringLiteral("to_char(first_time, %1)").arg(QLatin1String(fmt));
}

QString logRangeLine(const LogStatChoice &c)
{
    // None adds no line. Current starts at the beginning of the present hour, day, week, month or
    // year. Last is a sliding window back from now, with a month counted as 31 days and a year as
    // 365.
    switch (c.range) {
    case LogRange::None:
        return QString();
    case LogRange::Current:
        switch (c.unit) {
        case LogUnit::Hour:
            return QStringLiteral("where first_time >= trunc(sysdate, 'HH24')");
        case LogUnit::Day:
            return QStringLiteral("where first_time >= trunc(sysdate)");
        case LogUnit::Week:
            return QStringLiteral(
                "where first_time >= trunc(sysdate) - to_number(to_char(sysdate, 'd')) + 1");
        case LogUnit::Month:
            // Example: on the 15th, to_char(sysdate, 'dd') is 15, so trunc(sysdate) - 15 + 1 is
            // the 1st at midnight. The week and year lines apply the same step to the day of the
            // week and the day of the year.
            return QStringLiteral(
                "where first_time >= trunc(sysdate) - to_number(to_char(sysdate, 'dd')) + 1");
        case LogUnit::Year:
            return QStringLiteral(
                "where first_time >= trunc(sysdate) - to_number(to_char(sysdate, 'ddd')) + 1");
        }
        // A unit value outside the listed ones leaves the switch and ends in an empty string.
        break;
    case LogRange::Last:
        switch (c.unit) {
        case LogUnit::Hour:
            return QStringLiteral("Where first_time >= sysdate - 1/24");
        case LogUnit::Day:
            return QStringLiteral("Where first_time >= sysdate - 1");
        case LogUnit::Week:
            return QStringLiteral("Where first_time >= sysdate - 7");
        case LogUnit::Month:
            return QStringLiteral("Where first_time >= sysdate - 31");
        case LogUnit::Year:
            return QStringLiteral("Where first_time >= sysdate - 365");
        }
        break;
    case LogRange::Between: {
        // Qt's "hh" without an AM/PM marker prints hours 0 to 23, which matches Oracle's HH24 in
        // the mask. Both bounds are spliced as literals, and between includes them.
        const QString format = QStringLiteral("MM/dd/yyyy hh:mm:ss");
        return QStringLiteral("Where first_time between to_date('") + c.from.toString(format) +
               QStringLiteral("', 'MM/DD/YYYY HH24:MI:SS') and ") + QStringLiteral("to_date('") +
               c.to.toString(format) + QStringLiteral("', 'MM/DD/YYYY HH24:MI:SS')");
    }
    }
    return QString();
}

QStringList logStatSql(const LogStatChoice &c)
{
    // The changes of each log are next_change# minus first_change#, summed per period. For
    // example, 1,500,000 changes show as 1500 thousands and 1.5 millions.
    const QString period = logPeriodExpression(c.per);
    QStringList sql{
        QStringLiteral("select ") + period + QStringLiteral(" \"Transaction Period\","),
        QStringLiteral("       sum(next_change# - first_change#) \"Number of Changes\","),
        QStringLiteral(
            "       round(sum(next_change# - first_change#) / 1000, 3) \"Thousands of Changes\","),
        QStringLiteral(
            "       round(sum(next_change# - first_change#) / 1000000, 3) \"Millions of Changes\""),
        QStringLiteral("FROM v$log_history")};
    const QString range = logRangeLine(c);
    // An empty range line is skipped, so group by follows FROM directly.
    if (!range.isEmpty())
        sql << range;
    sql << QStringLiteral("group by ") + period << QStringLiteral("order by 1");
    return sql;
}

// ---- texts -------------------------------------------------------------

QStringList startupQuery(bool v81)
{
    // With v81, one select reads STARTUP_TIME. Otherwise the time and date come from two
    // v$instance rows selected by key, seconds after midnight ('SSSSS') and a Julian day ('J'),
    // each formatted with its own mask.
    if (v81)
        return {QStringLiteral("Select 'Database was Started at ' ||  TO_CHAR(STARTUP_TIME, "
                               "'HH:MI:SS AM, Mon DD YYYY.') "
                               "From SYS.V_$INSTANCE")};
    return {QStringLiteral("select 'Database was started at ' ||"),
            QStringLiteral("       to_char(to_date(s.value, 'SSSSS'), 'HH:MI:SS AM') || ' on ' ||"),
            QStringLiteral("       to_char(to_date(j.value, 'J'), 'fmMonth DD, YYYY') || '.'"),
            QStringLiteral("from   sys.v_$instance j, sys.v_$instance s"),
            QStringLiteral("where  j.key = 'STARTUP TIME - JULIAN'"),
            QStringLiteral("and    s.key = 'STARTUP TIME - SECONDS'")};
}

QString objectsInUseHelp()
{
    return QStringLiteral("Objects in Use\n\n"
                          "\"Instantaneous\" lists the objects that sessions are using at this "
                          "moment (V$ACCESS): what their open "
                          "statements and running programs name. An object listed here cannot be "
                          "altered or dropped without "
                          "waiting for those sessions.\n\n"
                          "Objects are usually in use for a very short time, so one look rarely "
                          "shows which objects an "
                          "application touches. \"Cumulative\" keeps a history instead:\n"
                          "1. \"Create\" makes the table Orvix_ACCESS in your schema (empty).\n"
                          "2. \"Start Scanning\" looks at V$ACCESS every \"Scan Interval (sec)\" "
                          "seconds and adds the rows the "
                          "table does not hold yet, with the filters chosen on this page.\n"
                          "3. \"List\" shows what was recorded; \"Truncate\" empties the table and "
                          "\"Drop\" removes it.\n\n"
                          "Scanning runs while this window is open; \"Stop Scanning\", switching "
                          "\"Display Results\" or closing "
                          "the window ends it. Each scan is one INSERT ... MINUS statement, "
                          "committed with your session's next "
                          "commit; keep the interval reasonable on a busy instance.");
}

QString libraryCacheNote()
{
    // Static note text for the library cache page.
    return QStringLiteral("The library cache holds the parsed form of statements and of stored "
                          "code. Objects that are loaded "
                          "again and again (Loads much higher than 1) were aged out between uses; "
                          "pinning large, often used "
                          "packages (DBMS_SHARED_POOL.KEEP) keeps them in memory. Pin them right "
                          "after the instance starts, "
                          "before the shared pool is fragmented.");
}

} // namespace orvix::stats
