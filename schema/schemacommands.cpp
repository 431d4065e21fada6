/*
 * Builds SQL text for schema-maintenance actions (drop, compile, analyze, enable, pin, reports,
 * copies) from owner, name and type strings, and runs it through a SchemaCommands object bound to
 * one session. The free functions only assemble strings: they quote identifiers with sqlName and
 * string values with literal, and they never touch the database. SchemaCommands pairs these
 * builders with confirmation prompts, status updates and message callbacks. Every statement passes
 * through execute, which records it in executed before running it. Dictionary lookups run through
 * TOracleQuery with string bind variables, and the view prefix given at construction is pasted
 * after "sys." in every view name.
 */
#include "schema/schemacommands.h"

#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclequery.h"
#include "shell/textutil.h"

#include <QRegularExpression>

#include <algorithm>

namespace orvix::schema {

namespace {

// Wraps a Latin-1 C string as a QString so the long report and lock-mode tables stay short.
QString L(const char *s)
{
    return QString::fromLatin1(s);
}

// Matching is case-insensitive, so both "Package Body" and "PACKAGE BODY" count as bodies, while
// "Package" and "Body" alone do not.
bool isBody(const QString &type)
{
    return type.endsWith(QLatin1String(" Body"), Qt::CaseInsensitive);
}

// "Package Body" -> "Package": the object a body statement names.
QString baseType(const QString &type)
{
    // Removes the five characters of " Body". For example, "Type Body" (size 9) keeps left(4) =
    // "Type".
    return isBody(type) ? type.left(type.size() - 5) : type;
}

// Prefers the access layer's own message when the exception is an EAccessError, and otherwise
// decodes what() with the local 8-bit codec so the text can be shown to the user.
QString errorOf(const std::exception &e)
{
    if (const auto *a = dynamic_cast<const EAccessError *>(&e))
        return a->Message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

// Returns names that are already upper case and start with a letter, such as EMP_2 or A$B#,
// unchanged. Anything else is wrapped in double quotes with embedded quotes doubled, so "Emp"
// becomes "Emp" in quotes and My"T becomes "My""T". Mixed-case and spaced names therefore keep
// their exact spelling when Oracle reads them.
QString sqlName(const QString &name)
{
    // The pattern is static so it is compiled only once, no matter how many identifiers are
    // quoted.
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$#]*$"));
    if (plain.match(name).hasMatch())
        return name;
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Quotes the two halves separately, giving, for example, SCOTT."Emp" and never "SCOTT.Emp".
QString qualified(const QString &owner, const QString &name)
{
    return sqlName(owner) + QLatin1Char('.') + sqlName(name);
}

// Produces a single-quoted SQL string literal from the text as processed by doubleQuotes.
// reportSql and the dictionary queries use it for the names they embed.
QString literal(const QString &text)
{
    return QLatin1Char('\'') + doubleQuotes(text) + QLatin1Char('\'');
}

// For bodies the statement names the base object and appends Compile Body. For example, ("Package
// Body", "SCOTT", "PKG") gives "Alter Package SCOTT.PKG Compile Body", while ("View", ...) gives
// "Alter View SCOTT.V Compile".
QString compileSql(const QString &type, const QString &owner, const QString &name)
{
    return QStringLiteral("Alter ") + baseType(type) + QLatin1Char(' ') + qualified(owner, name) +
           (isBody(type) ? QStringLiteral(" Compile Body") : QStringLiteral(" Compile"));
}

// table is read only for constraints, which are dropped through their table. A private synonym, or
// any type not listed, falls through to "Drop <type> owner.name", so type must already be valid
// SQL wording such as "Package Body" or "View".
QString dropSql(const QString &type, const QString &owner, const QString &name,
                const QString &table)
{
    // A user is dropped with cascade, so the objects it owns go with it. Drop warns about this in
    // its prompt.
    if (type == QLatin1String("User"))
        return QStringLiteral("Drop user ") + sqlName(name) + QStringLiteral(" cascade");
    if (type == QLatin1String("Tablespace"))
        return QStringLiteral("Drop Tablespace ") + sqlName(name) +
               QStringLiteral(" including contents");
    if (type == QLatin1String("Role"))
        return QStringLiteral("Drop role ") + sqlName(name);
    if (type == QLatin1String("Rollback Segment"))
        return QStringLiteral("Drop Rollback Segment ") + sqlName(name);
    if (type == QLatin1String("Constraint"))
        return QStringLiteral("Alter Table ") + qualified(owner, table) +
               QStringLiteral(" Drop Constraint ") + sqlName(name);
    // Only an owner of exactly "PUBLIC" selects the public form. Synonyms with any other owner use
    // the generic owner-qualified drop below.
    if (type == QLatin1String("Synonym") && owner == QLatin1String("PUBLIC"))
        return QStringLiteral("Drop Public Synonym ") + sqlName(name);
    if (type == QLatin1String("Database Link"))
        return (owner == QLatin1String("PUBLIC") ? QStringLiteral("Drop Public Database Link ")
                                                 : QStringLiteral("Drop Database Link ")) +
               name; // a link's name is dotted (LINK.DOMAIN) and not quoted
    return QStringLiteral("Drop ") + type + QLatin1Char(' ') + qualified(owner, name);
}

// Appends Reuse Storage only on request, so the default statement lets Oracle release the table's
// extents.
QString truncateSql(const QString &owner, const QString &name, bool reuseStorage)
{
    return QStringLiteral("Truncate Table ") + qualified(owner, name) +
           (reuseStorage ? QStringLiteral(" Reuse Storage") : QString());
}

// Any type other than "Constraint" is treated as a trigger. Constraints need their table name,
// which callers look up with constraintTable.
QString enableSql(const QString &type, const QString &owner, const QString &name,
                  const QString &table, bool enable)
{
    const QString verb = enable ? QStringLiteral("Enable") : QStringLiteral("Disable");
    if (type == QLatin1String("Constraint"))
        return QStringLiteral("Alter Table ") + qualified(owner, table) + QLatin1Char(' ') + verb +
               QStringLiteral(" Constraint ") + sqlName(name);
    return QStringLiteral("Alter Trigger ") + qualified(owner, name) + QLatin1Char(' ') + verb;
}

QString pinSql(const QString &owner, const QString &name, bool keep)
{
    // Builds an anonymous PL/SQL block. The qualified name is passed as a string literal, so for
    // SCOTT.PKG with keep the call reads KEEP('SCOTT.PKG', 'P') when literal leaves the name
    // unchanged.
    return QStringLiteral("Begin\n  SYS.DBMS_SHARED_POOL.%1(%2, 'P');\nEnd;")
        .arg(keep ? QStringLiteral("KEEP") : QStringLiteral("UNKEEP"),
             literal(qualified(owner, name)));
}

QString rebuildIndexSql(const QString &owner, const QString &name)
{
    return QStringLiteral("Alter Index ") + qualified(owner, name) + QStringLiteral(" Rebuild");
}

QString publicSynonymSql(const QString &owner, const QString &name)
{
    // The synonym takes the object's own name, so creating one for SCOTT.EMP yields the public
    // synonym EMP pointing at SCOTT.EMP.
    return QStringLiteral("Create public synonym ") + sqlName(name) + QStringLiteral(" for ") +
           qualified(owner, name);
}

QString cacheSql(const QString &owner, const QString &name)
{
    return QStringLiteral("Alter Table ") + qualified(owner, name) + QStringLiteral(" Cache");
}

QString coalesceSql(const QString &tablespace)
{
    return QStringLiteral("Alter tablespace ") + sqlName(tablespace) + QStringLiteral(" coalesce");
}

// The order matters: analyzeSql indexes this list with the option value, and the same value is
// compared with the Estimate and ListChainedRows constants. The list order and those constants
// must stay in step.
const QStringList &analyzeCaptions()
{
    static const QStringList c = {L("Compute Statistics"),
                                  L("Estimate Statistics"),
                                  L("Delete Statistics"),
                                  L("List Chained Rows"),
                                  L("Validate Structure")};
    return c;
}

// For a user, the whole schema is analyzed through DBMS_UTILITY. Otherwise an Analyze statement is
// built for a single object, and the caption at position option supplies the clause text.
QString analyzeSql(const QString &type, const QString &owner, const QString &name, int option,
                   int percent)
{
    // Only the first three options apply to a schema. Any other option returns an empty string,
    // and Analyze treats that as a refusal and shows a message.
    if (type == QLatin1String("User")) {
        static const char *const methods[] = {"COMPUTE", "ESTIMATE", "DELETE"};
        if (option < 0 || option > 2)
            return {};
        // The leading quote in tail closes the method literal. percent is sent only for Estimate,
        // and NULL otherwise.
        const QString tail = option == Estimate ? QStringLiteral("',NULL, %1);").arg(percent)
                                                : QStringLiteral("',NULL, NULL);");
        // chopped(1) drops literal's closing quote so that "','" ends the name and opens the
        // method string. If literal gives 'SCOTT', option Estimate with 20 reads
        // ANALYZE_SCHEMA('SCOTT','ESTIMATE',NULL, 20);.
        return QStringLiteral("Begin\n  SYS.DBMS_UTILITY.ANALYZE_SCHEMA(") +
               literal(name).chopped(1) + QStringLiteral("','") +
               QString::fromLatin1(methods[option]) + tail + QStringLiteral("\nEnd;");
    }
    // type is inserted verbatim, so it must read as SQL, e.g. "Table" or "Index". value(option)
    // yields an empty caption for an option outside the list.
    QString sql = QStringLiteral("Analyze ") + type + QLatin1Char(' ') + qualified(owner, name) +
                  QLatin1Char(' ') + analyzeCaptions().value(option);
    // Estimate adds a sample size on its own line, e.g. "Sample 20 Percent". Chained-row listing
    // writes into CHAINED_ROWS only for tables.
    if (option == Estimate)
        sql += QStringLiteral("\nSample %1 Percent").arg(percent);
    else if (option == ListChainedRows && type == QLatin1String("Table"))
        sql += QStringLiteral("\ninto CHAINED_ROWS");
    return sql;
}

// Looks the caption up by exact text, including the '&' accelerator markers, so menu captions must
// be passed unchanged. report is written only when a match is found, and false leaves it
// untouched.
bool reportForCaption(const QString &caption, Report *report)
{
    static const QList<QPair<QString, Report>> map = {
        {L("List All Objects in Tablespace"), Report::AllObjectsInTablespace},
        {L("Users with this TS as a Default"), Report::UsersWithDefaultTs},
        {L("Users with this TS as a Temporary"), Report::UsersWithTemporaryTs},
        {L("List Quotas"), Report::Quotas},
        {L("Object Summary"), Report::ObjectSummary},
        {L("List Cached Tables"), Report::CachedTables},
        {L("List Invalid Objects"), Report::InvalidObjects},
        {L("List Object Coun&ts"), Report::ObjectCounts},
        {L("List Objects Being Used by User"), Report::ObjectsUsedByUser},
        {L("&List Tables by Index Count"), Report::TablesByIndexCount},
        {L("List Tables by Index Count, Uniqueness"), Report::TablesByIndexCountUniqueness},
        {L("Show Buffer Cache Hit Ratio For This User"), Report::HitRatioForUser},
        {L("Show Buffer Cache Hit Ratios For This User's Sessions"), Report::HitRatiosForSessions},
    };
    // A linear scan is enough for the thirteen fixed entries. The first match wins.
    for (const auto &[c, r] : map)
        if (c == caption) {
            *report = r;
            return true;
        }
    return false;
}

// name becomes a quoted literal in each WHERE clause. P is pasted directly in front of dictionary
// view names such as OBJECTS and TABLES. The lines are joined with newlines, so the embedded "--"
// comments each end at their own line.
QString reportSql(Report report, const QString &name, const QString &P)
{
    // The literal is built once and shared by every branch that filters on the tablespace or user
    // name.
    const QString lit = literal(name);
    QStringList s;
    switch (report) {
    case Report::AllObjectsInTablespace:
        s << L("select s.owner, s.segment_name, s.segment_type,")
          << L("       sum(s.bytes) size_in_bytes,")
          << L("       round(sum(s.bytes) / 1024 / 1024, 2) size_in_m,") << L("       f.file_name")
          << L("from   sys.dba_segments s, sys.dba_data_files f")
          << L("where  f.tablespace_name = s.tablespace_name")
          << L("and    f.file_id = s.header_file") << L("and    s.tablespace_name = ") + lit
          << L("-- A good thing to check is for objects in the SYSTEM tablespace that have s.owner "
               "<> 'SYS'")
          << L("group by s.owner, s.segment_name, s.segment_type, f.file_name")
          << L("Order by s.owner, s.segment_name");
        break;
    case Report::UsersWithDefaultTs:
    // The two user reports share their text and differ only in which tablespace column is
    // filtered.
    case Report::UsersWithTemporaryTs:
        s << L("select * from dba_users")
          << (report == Report::UsersWithDefaultTs ? L("where    default_tablespace = ")
                                                   : L("where    temporary_tablespace = ")) +
                 lit
          << L("order by username");
        break;
    case Report::Quotas:
        s << L("select   USERNAME,") << L("         BYTES,")
          << L("         DECODE(MAX_BYTES, -1, 'Unlimited', MAX_BYTES) MAX_BYTES,")
          << L("         BLOCKS,")
          << L("         DECODE(MAX_BLOCKS, -1, 'Unlimited', MAX_BLOCKS) MAX_BLOCKS")
          << L("from     sys.dba_ts_quotas") << L("where    tablespace_name = ") + lit
          << L("order by USERNAME");
        break;
    case Report::ObjectSummary:
        s << L("select owner, segment_type \"Object Type\",")
          << L("       count(owner) \"Number of Objects\",")
          << L("       round(sum(bytes) / 1024 / 1024, 2) \"Total Size in MB\"")
          << L("from   sys.dba_segments") << L("where  tablespace_name = ") + lit
          << L("group by owner, segment_type") << L("Order by owner, segment_type");
        break;
    case Report::CachedTables:
        // Compares cache after trimming because the dictionary may pad the flag. Only rows reading
        // 'Y' are listed.
        s << L("select   *") << L("from     Sys.") + P + L("TABLES") << L("where    owner = ") + lit
          << L("and      rtrim(ltrim(cache)) = 'Y'");
        break;
    case Report::InvalidObjects:
        s << L("select   *") << L("from     Sys.") + P + L("OBJECTS")
          << L("where    owner = ") + lit << L("and      status = 'INVALID'");
        break;
    case Report::ObjectCounts:
        s << L("select   OBJECT_TYPE, count(OWNER) OBJECT_COUNT")
          << L("from     ") + P + L("OBJECTS") << L("where    OWNER = ") + lit
          << L("group by OBJECT_TYPE");
        break;
    case Report::ObjectsUsedByUser:
        s << L("select   s.SID,")
          << L("         a.TYPE || ' ' || a.OWNER || '.' || a.OBJECT \"Object\",")
          << L("         s.OSUSER,   s.machine,  s.program")
          << L("from     sys.v_$session s, sys.v_$access a") << L("where    s.SID = a.SID")
          << L("and      s.USERNAME = ") + lit << L("--Comment Next line to Exclude System Objects")
          << L("and   a.OWNER not in ('SYS','SYSTEM')")
          << L("order by a.OWNER, a.TYPE, A.OBJECT, s.USERNAME");
        break;
    case Report::TablesByIndexCount:
    // Both index-count reports outer-join tables to indexes so tables with no index still appear
    // with a count of 0.
    case Report::TablesByIndexCountUniqueness: {
        const bool uniq = report == Report::TablesByIndexCountUniqueness;
        // The uniqueness variant adds a column, so its ORDER BY below sorts by column 3 instead of
        // 2.
        if (uniq)
            s << L("select   T.TABLE_NAME,")
              << L("         NVL(I.UNIQUENESS, '*** No Indexes! ***') UNIQUENESS,")
              << L("         COUNT(I.TABLE_NAME) INDEX_COUNT");
        else
            s << L("select   T.TABLE_NAME, COUNT(I.TABLE_NAME) INDEX_COUNT");
        // The (+) markers are Oracle's outer-join syntax. They keep tables that have no matching
        // index row.
        s << L("from     ALL_TABLES T, ALL_INDEXES I") << L("where    T.OWNER = I.TABLE_OWNER (+)")
          << L("and      T.TABLE_NAME = I.TABLE_NAME (+)") << L("and      T.OWNER = ") + lit
          << L("-- next line can be used for min/max requirements on index counts")
          << L("-- having   count(I.TABLE_NAME) = 0");
        if (uniq)
            s << L("group by T.TABLE_NAME, I.UNIQUENESS") << L("order by 3,1");
        else
            s << L("group by T.TABLE_NAME") << L("order by 2,1");
        break;
    }
    case Report::HitRatioForUser:
        // The ratio is (consistent + block gets - physical reads) / (consistent + block gets) *
        // 100. For example, 900 + 100 gets with 50 reads gives 95. The > 0 filter keeps the
        // divisor from being zero.
        s << L("-- this query sums all sessions for the selected user and shows the avg hit ratio")
          << L("select   USERNAME,") << L("         sum(CONSISTENT_GETS) consistent_gets,")
          << L("         sum(BLOCK_GETS) block_gets,")
          << L("         sum(PHYSICAL_READS) physical_reads,")
          << L("         round(((sum(CONSISTENT_GETS) + sum(BLOCK_GETS) - sum(PHYSICAL_READS)) / "
               "(sum(CONSISTENT_GETS) + sum(BLOCK_GETS))) * 100, 2) as Hit_ratio")
          << L("from     sys.v_$session a, sys.v_$sess_io b") << L("where    a.SID = b.SID")
          << L("and      (CONSISTENT_GETS+BLOCK_GETS) > 0") << L("and      USERNAME = ") + lit
          << L("group by username");
        break;
    case Report::HitRatiosForSessions:
        s << L("select   a.sid, a.osuser, a.machine,a.program,")
          << L("         round(((CONSISTENT_GETS+BLOCK_GETS-PHYSICAL_READS) / "
               "(CONSISTENT_GETS+BLOCK_GETS))* 100, "
               "2) hit_ratio")
          << L("from     sys.v_$session a, sys.v_$sess_io b") << L("where    a.SID = b.SID")
          << L("and      (CONSISTENT_GETS+BLOCK_GETS) > 0") << L("and      USERNAME = ") + lit
          << L("order by 5");
        break;
    case Report::TablespaceSpace:
        // Used percent is (allocated - free) / allocated * 100. For example, 100 MB allocated with
        // 25 MB free gives 75 used and 25 free. Tablespaces with no free-space rows drop out of
        // the inner join.
        s << L("select a.TABLESPACE_NAME \"TableSpace Name\",")
          << L("       a.BYTES \"Bytes Allocated\",") << L("       a.BYTES-b.BYTES \"Bytes Used\",")
          << L("       round(((a.BYTES-b.BYTES)/a.BYTES)*100,2) \"Percent Used\",")
          << L("       b.BYTES \"Bytes Free\",")
          << L("       round((1-((a.BYTES-b.BYTES)/a.BYTES))*100,2) \"Precent Free\"")
          << L("from   (select   TABLESPACE_NAME,") << L("                 sum(BYTES) BYTES")
          << L("        from     sys.dba_data_files") << L("        group by TABLESPACE_NAME) a,")
          << L("       (select   TABLESPACE_NAME,") << L("                 sum(BYTES) BYTES")
          << L("        from     sys.dba_free_space") << L("        group by TABLESPACE_NAME) b")
          << L("where  a.TABLESPACE_NAME=b.TABLESPACE_NAME")
          << L("-- Comment out the next line to see info for all tablespaces")
          << L("And    a.tablespace_name = ") + lit
          << L("order  by ((a.BYTES-b.BYTES)/a.BYTES) desc");
        break;
    }
    return s.join(QLatin1Char('\n'));
}

// Counts the distinct data blocks that hold the table's rows and compares them with the blocks
// allocated to its segment. server8 chooses how the block is taken from each rowid.
QString tableSpaceUsageSql(const QString &owner, const QString &table, bool server8, int ownerId)
{
    QStringList s;
    // Uses DBMS_ROWID to extract the block number and the DBA_SEGMENTS sum for the allocation.
    if (server8) {
        s << L("-- ") << L("-- Note : This query will not work with Oracle 7") << L("-- ")
          << L("SELECT S.BLOCKS \"Blocks Allocated\",")
          << L("       COUNT(DISTINCT(DBMS_ROWID.ROWID_BLOCK_NUMBER(T.ROWID))) \"Blocks Used\",")
          << L("       ROUND(COUNT(DISTINCT(DBMS_ROWID.ROWID_BLOCK_NUMBER(T.ROWID))) / s.blocks * "
               "100, 2) \"% "
               "Blocks Used\"")
          << L("FROM ") + qualified(owner, table) + L(" T,") << L("    (SELECT SUM(BLOCKS) BLOCKS")
          << L("     FROM SYS.DBA_SEGMENTS") << L("     WHERE OWNER = ") + literal(owner)
          << L("     AND SEGMENT_NAME = ") + literal(table) + L(") S") << L("GROUP BY S.BLOCKS");
    } else {
        // Builds a block key from rowid substrings (characters 1-8 and 15-18) and reads allocation
        // from the internal obj$, tab$ and seg$ tables.
        s << L("-- ") << L("-- Note : This query will not work with Oracle 8") << L("-- ")
          << L("SELECT      s.blocks \"Blocks Allocated\",")
          << L("            count(distinct substr(ut.rowid,1,8) || substr(ut.rowid,15,4)) \"Blocks "
               "Used\",")
          << L("            round((count(distinct substr(ut.rowid,1,8) || substr(ut.rowid,15,4)) / "
               "s.blocks) * 100, "
               "2) \"% Blocks Used\"")
          << L("FROM        sys.obj$ o,") << L("            sys.ts$ ts,")
          << L("            sys.tab$ ta,") << L("            sys.seg$ s,")
          << L("            ") + qualified(owner, table) + L(" ut")
          << L("WHERE       s.file# = ta.file#") << L("AND         s.block# = ta.block#")
          << L("AND         s.ts# = ts.ts#") << L("AND         o.obj# = ta.obj#")
          << L("AND         s.type = 5") << L("AND         o.type = 2")
          << (ownerId >= 0
                  ? L("AND         o.owner# = ") + QString::number(ownerId)
                  : L("AND         o.owner# = (select user# from sys.user$ where name = ") +
                        literal(owner) + L(")"))
          << L("AND         o.name = ") + literal(table) << L("GROUP BY    s.blocks");
    }
    return s.join(QLatin1Char('\n'));
}

// names and ids are parallel lists. The result is -1 when the name is absent or its index has no
// matching id, which tableSpaceUsageSql reads as "look the owner up by name".
int userIdByName(const QString &name, const QStringList &names, const QList<int> &ids)
{
    const int i = int(names.indexOf(name));
    return i >= 0 && i < ids.size() ? ids[i] : -1;
}

// Checks run in order, and the first failure sets message and returns false. An empty first entry
// is reported before any comparison, and the quote rule exists because changePasswordSql wraps the
// password in double quotes without escaping.
bool checkNewPassword(const QString &first, const QString &second, QString *message)
{
    if (first.isEmpty()) {
        *message = QStringLiteral("Password not changed.");
        return false;
    }
    if (first != second) {
        *message = QStringLiteral("The two entries differ.  Password not changed.");
        return false;
    }
    if (first.contains(QLatin1Char('"'))) {
        *message =
            QStringLiteral("A password cannot contain a double quote.  Password not changed.");
        return false;
    }
    return true;
}

// The user name is quoted with sqlName, but the password is placed raw between double quotes.
// Callers must pass it through checkNewPassword first.
QString changePasswordSql(const QString &user, const QString &password)
{
    return QStringLiteral("Alter User ") + sqlName(user) + QStringLiteral(" identified by \"") +
           password + QLatin1Char('"');
}

// Any type other than "Tablespace" is treated as a rollback segment. mode is appended only when
// taking a tablespace offline, e.g. " Offline NORMAL". It is inserted verbatim.
QString onlineSql(const QString &type, const QString &name, bool online, const QString &mode)
{
    if (type == QLatin1String("Tablespace"))
        return QStringLiteral("Alter tablespace ") + sqlName(name) +
               (online ? QStringLiteral(" Online") : QStringLiteral(" Offline ") + mode);
    return QStringLiteral("Alter Rollback Segment ") + sqlName(name) +
           (online ? QStringLiteral(" Online") : QStringLiteral(" Offline"));
}

// Gives the modes offered for lockSql, in order of increasing strength from ROW SHARE to
// EXCLUSIVE.
const QStringList &lockModes()
{
    static const QStringList modes = {L("ROW SHARE"),
                                      L("ROW EXCLUSIVE"),
                                      L("SHARE UPDATE"),
                                      L("SHARE"),
                                      L("SHARE ROW EXCLUSIVE"),
                                      L("EXCLUSIVE")};
    return modes;
}

// mode is inserted verbatim, so it should come from lockModes. Without wait, NOWAIT makes the
// statement fail at once instead of blocking when the table is already locked.
QString lockSql(const QString &owner, const QString &name, const QString &mode, bool wait)
{
    return QStringLiteral(
               "-- Table/View is Unlocked when a COMMIT or ROLLBACK is performed.\nLock Table ") +
           qualified(owner, name) + QStringLiteral(" in ") + mode + QStringLiteral(" MODE") +
           (wait ? QString() : QStringLiteral(" NOWAIT"));
}

// Each column yields its maximum length aliased to its own name, because both %1 markers take the
// same argument. For example, ENAME gives "Max(length(ENAME)) ENAME".
QString maxColumnSizesSql(const QString &owner, const QString &name, const QStringList &columns)
{
    QStringList parts;
    for (const QString &c : columns)
        parts << QStringLiteral("       Max(length(%1)) %1").arg(sqlName(c));
    return QStringLiteral("Select\n") + parts.join(QStringLiteral(",\n")) +
           QStringLiteral("\nFrom ") + qualified(owner, name);
}

// Row length is approximated as the sum of vsize over all columns, with nulls counted as 0. With
// no columns, every row length is the constant 0, so the statistics stay valid SQL.
QString rowStatisticsSql(const QString &owner, const QString &name, const QStringList &columns)
{
    QStringList parts;
    for (const QString &c : columns)
        parts << QStringLiteral("nvl(vsize(%1), 0)").arg(sqlName(c));
    return QStringLiteral("Select avg(row_length) \"Average Row Length\",\n"
                          "       max(row_length) \"Maximum Row Length\",\n"
                          "       min(row_length) \"Minimum Row Length\",\n"
                          "       variance(row_length) \"Variance\",\n"
                          "       stddev(row_length) \"Standard Deviation\",\n"
                          "       count(*) \"Row Count\"\n"
                          "From (Select ") +
           (parts.isEmpty() ? QStringLiteral("0") : parts.join(QStringLiteral(" + "))) +
           QStringLiteral(" row_length\n      From ") + qualified(owner, name) + QLatin1Char(')');
}

// Lists foreign keys in which the table is either the child or the referenced parent. cc joins the
// key's columns, and the results are ordered by constraint and then column position.
QString parentChildSql(const QString &P, const QString &owner, const QString &table)
{
    return QStringLiteral(
               "select c.constraint_name, c.owner child_owner, c.table_name child_table,\n"
               "       p.owner parent_owner, p.table_name parent_table,\n"
               "       cc.column_name fk_column, c.delete_rule, c.status\n"
               "from   sys.%1constraints c, sys.%1constraints p, sys.%1cons_columns cc\n"
               "where  c.constraint_type = 'R'\n"
               "and    p.owner = c.r_owner\n"
               "and    p.constraint_name = c.r_constraint_name\n"
               "and    cc.owner = c.owner\n"
               "and    cc.constraint_name = c.constraint_name\n"
               "and    ((c.owner = %2 and c.table_name = %3)\n"
               "    or (p.owner = %2 and p.table_name = %3))\n"
               "order by c.constraint_name, cc.position")
        .arg(P, literal(owner), literal(table));
}

// With referenced true, the query lists what the object depends on. Otherwise it lists the objects
// that depend on it. Both directions sort by type, owner and name.
QString dependenciesSql(const QString &P, const QString &owner, const QString &name,
                        bool referenced)
{
    if (referenced)
        return QStringLiteral(
                   "select referenced_owner owner, referenced_name name, referenced_type type\n"
                   "from   sys.%1dependencies\nwhere  owner = %2\nand    name = %3\n"
                   "order by 3, 1, 2")
            .arg(P, literal(owner), literal(name));
    return QStringLiteral(
               "select owner, name, type\nfrom   sys.%1dependencies\n"
               "where  referenced_owner = %2\nand    referenced_name = %3\norder by 3, 1, 2")
        .arg(P, literal(owner), literal(name));
}

// All three queries are built up front. A subtype that is not Index, Constraint or Trigger returns
// their union ordered by kind and then name.
QString subobjectsSql(const QString &P, const QString &subtype, const QString &owner,
                      const QString &table)
{
    const QString index = QStringLiteral("select index_name name, 'INDEX' kind from sys.%1indexes\n"
                                         "where  table_owner = %2 and table_name = %3")
                              .arg(P, literal(owner), literal(table));
    const QString constraint =
        QStringLiteral("select constraint_name name, 'CONSTRAINT' kind from sys.%1constraints\n"
                       "where  owner = %2 and table_name = %3")
            .arg(P, literal(owner), literal(table));
    const QString trigger =
        QStringLiteral("select trigger_name name, 'TRIGGER' kind from sys.%1triggers\n"
                       "where  table_owner = %2 and table_name = %3")
            .arg(P, literal(owner), literal(table));
    if (subtype == QLatin1String("Index"))
        return index;
    if (subtype == QLatin1String("Constraint"))
        return constraint;
    if (subtype == QLatin1String("Trigger"))
        return trigger;
    return index + QStringLiteral("\nunion all\n") + constraint + QStringLiteral("\nunion all\n") +
           trigger + QStringLiteral("\norder by 2, 1");
}

// ---------------------------------------------------------------------------

SchemaCommands::SchemaCommands(TOracleSession *session, const QString &viewPrefix)
    : m_session(session), m_prefix(viewPrefix)
{
    // Every callback gets a harmless default so methods can call them unconditionally. With these
    // defaults, confirmations answer no and text prompts return empty, so destructive actions and
    // password or copy prompts abort.
    AskYesNo = [](const QString &) { return false; };
    ShowMessage = [](const QString &) {};
    Status = [](const QString &) {};
    AskText = [](const QString &, const QString &, const QString &, bool) { return QString(); };
}

// The statement is appended to executed before it runs, so failed statements are logged too. A
// caller that passes error receives the message and shows it itself. Otherwise the failure goes
// straight to ShowMessage.
bool SchemaCommands::execute(const QString &sql, QString *error)
{
    executed << sql;
    TOracleQuery q;
    q.setSession(m_session);
    // Splits on newlines because TOracleQuery takes its text as a list of lines.
    q.SQL = sql.split(QLatin1Char('\n'));
    try {
        q.Execute();
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = errorOf(e);
        else
            ShowMessage(errorOf(e));
        return false;
    }
}

// Runs sql(name) for each name in order and stops at the first failure. The return value is the
// number that succeeded, so callers compare it with names.size() to decide whether to report
// completion. An empty status skips the progress updates.
int SchemaCommands::executeEach(const QStringList &names, const QString &status,
                                const std::function<QString(const QString &)> &sql)
{
    int done = 0;
    for (const QString &name : names) {
        if (!status.isEmpty())
            Status(status + name);
        if (!execute(sql(name)))
            break;
        ++done;
    }
    return done;
}

// Finds the table that an index, trigger or constraint belongs to. The type is compared in upper
// case, and other types return an empty string. Query exceptions are not caught here.
QString SchemaCommands::ObjectTable(const QString &type, const QString &owner, const QString &name)
{
    const QString t = type.toUpper();
    if (t == QLatin1String("CONSTRAINT"))
        return constraintTable(owner, name);
    QString sql;
    // Indexes are resolved through their columns, and distinct collapses multi-column indexes to
    // one table name.
    if (t == QLatin1String("INDEX"))
        sql = QStringLiteral("select distinct table_name\nfrom   sys.") + m_prefix +
              QStringLiteral("ind_columns\nwhere  index_owner = :owner\nand    index_name = :name");
    else if (t == QLatin1String("TRIGGER"))
        sql = QStringLiteral(
            "Select o1.name\nfrom   sys.obj$ o1, sys.obj$ o2, sys.trigger$ t, sys.user$ u\n"
            "where  t.baseobject = o1.obj#\nand    t.obj# = o2.obj#\nand    o2.owner# = u.user#\n"
            "and    u.name = :owner\nand    o2.name = :name");
    else
        return {};
    // value(0) returns an empty string when no row matches.
    return names(sql, {{QStringLiteral("owner"), owner}, {QStringLiteral("name"), name}}).value(0);
}

// Returns the first matching table name, or an empty string when the constraint is not found.
// Execution errors propagate, and Drop and Enable catch them per name.
QString SchemaCommands::constraintTable(const QString &owner, const QString &name)
{
    TOracleQuery q;
    q.setSession(m_session);
    q.SQL = QStringList{QStringLiteral("Select Table_name from sys.") + m_prefix +
                            QStringLiteral("constraints"),
                        QStringLiteral("Where owner = :owner"),
                        QStringLiteral("and constraint_name = :con_name")};
    q.DeclareVariable(QStringLiteral("owner"), otString);
    q.DeclareVariable(QStringLiteral("con_name"), otString);
    q.SetVariable(QStringLiteral("owner"), owner);
    q.SetVariable(QStringLiteral("con_name"), name);
    q.Execute();
    return q.Eof() ? QString() : q.FieldAsString(0);
}

// Asks once for the whole selection, then drops each name separately. A failure is reported and
// the loop moves on to the next name, unlike executeEach. Returns the number actually dropped.
int SchemaCommands::Drop(const QString &type, const QString &owner, const QStringList &names)
{
    if (names.isEmpty())
        return 0;
    // A single name is quoted by name, and larger selections by count, e.g. "Drop 3 objects?".
    const QString what = names.size() == 1
                             ? names.front()
                             : QString::number(names.size()) + QStringLiteral(" objects");
    QString question = QStringLiteral("Drop ") + what;
    if (type == QLatin1String("User"))
        question += QStringLiteral(" and all associated objects ");
    question += QStringLiteral("?  This cannot be undone!  Proceed?");
    if (type == QLatin1String("User"))
        question += QStringLiteral(
            "\n\nNote - dropping a user is faster if you first truncate all tables, then drop "
            "all objects, then drop the user.");
    if (!AskYesNo(question)) {
        ShowMessage(QStringLiteral("Drop Aborted."));
        return 0;
    }
    // Every tablespace needs its own second confirmation before anything is dropped. A single
    // refusal cancels the whole batch.
    if (type == QLatin1String("Tablespace")) {
        for (const QString &name : names)
            if (!AskYesNo(QStringLiteral("Are you really sure?  ALL DATA IN TABLESPACE ") + name +
                          QStringLiteral(" WILL BE DELETED!  CONTINUE?"))) {
                ShowMessage(QStringLiteral("Drop Aborted."));
                return 0;
            }
    }
    int done = 0;
    for (const QString &name : names) {
        Status(QStringLiteral("Dropping ") + name);
        QString error;
        QString table;
        // A constraint is dropped through Alter Table, so its table must be found first. A lookup
        // failure is stored in error and skips the drop for that name.
        if (type == QLatin1String("Constraint")) {
            try {
                table = constraintTable(owner, name);
            } catch (const std::exception &e) {
                error = errorOf(e);
            }
        }
        // Passing &error keeps execute from showing its own message, so the failure is reported
        // once together with the object name.
        if (error.isEmpty() && execute(dropSql(type, owner, name, table), &error))
            ++done;
        else
            ShowMessage(name + QStringLiteral(" NOT dropped.") +
                        (error.isEmpty() ? QString() : QStringLiteral("\n\n") + error));
    }
    // Dropping a tablespace leaves its operating-system files behind, so the user is reminded once
    // after at least one success.
    if (type == QLatin1String("Tablespace") && done > 0)
        ShowMessage(QStringLiteral("Datafiles for dropped tablespaces must be removed manually"));
    return done;
}

// Confirms once, asks once whether to reuse storage for every table, and continues past failures.
// The summary count is shown even when it is zero.
int SchemaCommands::Truncate(const QString &owner, const QStringList &names)
{
    if (names.isEmpty())
        return 0;
    const QString what = names.size() == 1
                             ? names.front()
                             : QString::number(names.size()) + QStringLiteral(" tables");
    if (!AskYesNo(QStringLiteral("Truncate ") + what +
                  QStringLiteral("?  This cannot be undone!  Proceed?"))) {
        ShowMessage(QStringLiteral("Truncate Aborted."));
        return 0;
    }
    const bool reuse = AskYesNo(QStringLiteral("Reuse Storage?"));
    int done = 0;
    for (const QString &name : names) {
        Status(QStringLiteral("Truncating ") + name);
        QString error;
        if (execute(truncateSql(owner, name, reuse), &error))
            ++done;
        else
            ShowMessage(name + QStringLiteral(" NOT truncated.\n\n") + error);
    }
    ShowMessage(QString::number(done) + QStringLiteral(" tables truncated."));
    return done;
}

// Stops at the first compile error, and execute reports it. The completion message appears only
// when every name compiled.
int SchemaCommands::Compile(const QString &type, const QString &owner, const QStringList &names)
{
    const int done = executeEach(names, QStringLiteral("Compiling "), [&](const QString &name) {
        return compileSql(type, owner, name);
    });
    if (done == names.size())
        ShowMessage(QStringLiteral("Compile Complete."));
    return done;
}

// Enables or disables triggers or constraints one by one. The first lookup or statement failure
// ends the loop and returns the count done so far.
int SchemaCommands::Enable(const QString &type, const QString &owner, const QStringList &names,
                           bool enable)
{
    int done = 0;
    for (const QString &name : names) {
        Status((enable ? QStringLiteral("Enabling ") : QStringLiteral("Disabling ")) + name);
        QString table;
        if (type == QLatin1String("Constraint")) {
            try {
                table = constraintTable(owner, name);
            } catch (const std::exception &e) {
                ShowMessage(errorOf(e));
                return done;
            }
        }
        if (!execute(enableSql(type, owner, name, table, enable)))
            return done;
        ++done;
    }
    return done;
}

int SchemaCommands::Pin(const QString &type, const QString &owner, const QStringList &names,
                        bool keep)
{
    // Compiling first is offered only when pinning. A failed compile returns 0 before any pin is
    // attempted, even if earlier names compiled.
    if (keep && AskYesNo(QStringLiteral(
                    "Do you want to Compile first so the object(s) get loaded into memory?"))) {
        for (const QString &name : names)
            if (!execute(compileSql(type, owner, name)))
                return 0;
    }
    // An empty status prefix makes executeEach skip per-name status updates.
    const int done =
        executeEach(names, {}, [&](const QString &name) { return pinSql(owner, name, keep); });
    if (done == names.size())
        ShowMessage(QStringLiteral("Done"));
    return done;
}

int SchemaCommands::RebuildIndexes(const QString &owner, const QStringList &names)
{
    const int done = executeEach(names, QStringLiteral("Rebuilding "), [&](const QString &name) {
        return rebuildIndexSql(owner, name);
    });
    if (done == names.size())
        ShowMessage(QStringLiteral("Indexes have been rebuilt"));
    return done;
}

int SchemaCommands::CreatePublicSynonyms(const QString &owner, const QStringList &names)
{
    const int done = executeEach(names, QStringLiteral("Working on "), [&](const QString &name) {
        return publicSynonymSql(owner, name);
    });
    if (done == names.size())
        ShowMessage(QStringLiteral("Public synonym(s) created."));
    return done;
}

int SchemaCommands::CacheTables(const QString &owner, const QStringList &names)
{
    const int done =
        executeEach(names, {}, [&](const QString &name) { return cacheSql(owner, name); });
    if (done == names.size())
        ShowMessage(QStringLiteral(
            "Table(s) will be stored at the Most Recently Used end of the Buffer Cache the next "
            "time a full table scan is performed on them."));
    return done;
}

int SchemaCommands::Coalesce(const QStringList &tablespaces)
{
    const int done =
        executeEach(tablespaces, {}, [](const QString &name) { return coalesceSql(name); });
    if (done == tablespaces.size())
        ShowMessage(QStringLiteral("Free space coalesced."));
    return done;
}

// An empty statement from analyzeSql means the option does not apply to a schema. Execution errors
// are shown by execute.
bool SchemaCommands::Analyze(const QString &type, const QString &owner, const QString &name,
                             int option, int percent)
{
    const QString sql = analyzeSql(type, owner, name, option, percent);
    if (sql.isEmpty()) {
        ShowMessage(QStringLiteral("You can only use this for 'Estimate', 'Compute', or 'Delete'"));
        return false;
    }
    if (!execute(sql))
        return false;
    ShowMessage(QStringLiteral("Analysis Complete."));
    return true;
}

// An empty first entry is taken as a cancel and returns without a message. The second entry is
// checked only through checkNewPassword.
bool SchemaCommands::ChangePassword(const QString &user)
{
    const QString first =
        AskText(QStringLiteral("Change Password"), QStringLiteral("Enter New Password"), {}, true);
    if (first.isEmpty())
        return false;
    const QString second = AskText(
        QStringLiteral("Change Password"), QStringLiteral("Re-enter New Password"), {}, true);
    QString message;
    if (!checkNewPassword(first, second, &message)) {
        ShowMessage(message);
        return false;
    }
    if (!execute(changePasswordSql(user, first)))
        return false;
    ShowMessage(QStringLiteral("Password has been changed."));
    return true;
}

// Runs a query and returns the first column of every row. Each bind is declared as a string and
// set by name, and exceptions are not caught here.
QStringList SchemaCommands::names(const QString &sql, const QList<QPair<QString, QString>> &binds)
{
    TOracleQuery q;
    q.setSession(m_session);
    q.SQL = sql.split(QLatin1Char('\n'));
    for (const auto &[name, value] : binds) {
        q.DeclareVariable(name, otString);
        q.SetVariable(name, value);
    }
    q.Execute();
    QStringList result;
    for (; !q.Eof(); q.Next())
        result << q.FieldAsString(0);
    return result;
}

// An empty list or a refusal returns 0 without running anything. The success message appears only
// when every name succeeded.
int SchemaCommands::SetOnline(const QString &type, const QStringList &names, bool online,
                              const QString &mode)
{
    if (names.isEmpty() ||
        !AskYesNo(QStringLiteral("Set Selected ") + type + QStringLiteral("(s) ") +
                  (online ? QStringLiteral("Online?") : QStringLiteral("Offline?"))))
        return 0;
    const int done = executeEach(
        names, {}, [&](const QString &name) { return onlineSql(type, name, online, mode); });
    if (done != names.size())
        return done;
    const QString what = type == QLatin1String("Tablespace")
                             ? QStringLiteral("Tablespace(s)")
                             : QStringLiteral("Rollback segment(s)");
    ShowMessage(what + (online ? QStringLiteral(" set online.") : QStringLiteral(" set offline.")));
    return done;
}

bool SchemaCommands::SetTransaction(const QString &rollbackSegment)
{
    if (!execute(QStringLiteral("Set Transaction use rollback segment ") +
                 sqlName(rollbackSegment)))
        return false;
    // The message shows the segment name as given, not its quoted form.
    ShowMessage(QStringLiteral("Transaction has been set to rollback segment ") + rollbackSegment);
    return true;
}

// Stops at the first segment that fails to shrink.
int SchemaCommands::Shrink(const QStringList &rollbackSegments)
{
    const int done = executeEach(rollbackSegments, {}, [](const QString &name) {
        return QStringLiteral("Alter Rollback Segment ") + sqlName(name) +
               QStringLiteral(" Shrink");
    });
    if (done == rollbackSegments.size())
        ShowMessage(QStringLiteral("Rollback segment(s) shrunk."));
    return done;
}

// Refresh Force lets Oracle choose a fast refresh if possible and a complete one otherwise.
int SchemaCommands::RefreshSnapshots(const QString &owner, const QStringList &names)
{
    const int done = executeEach(names, {}, [&](const QString &name) {
        return QStringLiteral("Alter snapshot ") + qualified(owner, name) +
               QStringLiteral(" Refresh Force");
    });
    if (done == names.size())
        ShowMessage(QStringLiteral("Snapshot(s) refreshed."));
    return done;
}

// kind "Triggers" selects triggers, and any other value selects constraints. Each table's objects
// in the opposite state are fetched and switched one by one. The first failure returns the running
// total across all tables.
int SchemaCommands::EnableAll(const QString &owner, const QStringList &tables, const QString &kind,
                              bool enable)
{
    const bool triggers = kind == QLatin1String("Triggers");
    // Enabling looks for DISABLED objects and disabling for ENABLED ones, so objects already in
    // the target state are skipped.
    const QString from = enable ? QStringLiteral("DISABLED") : QStringLiteral("ENABLED");
    int done = 0;
    for (const QString &table : tables) {
        const QString sql =
            triggers
                ? QStringLiteral("select trigger_name from sys.") + m_prefix +
                      QStringLiteral(
                          "triggers\nwhere table_owner = :owner and table_name = :tname\n"
                          "and status = :status\norder by 1")
                : QStringLiteral("select constraint_name from sys.") + m_prefix +
                      QStringLiteral("constraints\nwhere owner = :owner and table_name = :tname\n"
                                     "and status = :status\n"
                                     "order by decode(constraint_type, 'R', 2, 1), 1");
        const QStringList found = names(sql,
                                        {{QStringLiteral("owner"), owner},
                                         {QStringLiteral("tname"), table},
                                         {QStringLiteral("status"), from}});
        // A table with nothing to switch only gets a message. The loop goes on to the remaining
        // tables.
        if (found.isEmpty()) {
            ShowMessage(QStringLiteral("There were no %1 %2 on this table to %3")
                            .arg(from.toLower(),
                                 kind.toLower(),
                                 enable ? QStringLiteral("enable") : QStringLiteral("disable")));
            continue;
        }
        // Foreign keys go off first and come back last.
        QStringList ordered = found;
        if (!enable)
            std::reverse(ordered.begin(), ordered.end());
        for (const QString &name : ordered) {
            Status((enable ? QStringLiteral("Enabling ") : QStringLiteral("Disabling ")) + name);
            const QString stmt =
                triggers ? enableSql(QStringLiteral("Trigger"), owner, name, {}, enable)
                         : enableSql(QStringLiteral("Constraint"), owner, name, table, enable);
            if (!execute(stmt))
                return done;
            ++done;
        }
    }
    return done;
}

// Asks first and reports either the refusal or the success. Execution errors come from execute.
bool SchemaCommands::DropColumn(const QString &owner, const QString &table, const QString &column)
{
    if (!AskYesNo(QStringLiteral("Drop column ") + column + QStringLiteral("? Are you sure?"))) {
        ShowMessage(QStringLiteral("Column drop aborted."));
        return false;
    }
    if (!execute(QStringLiteral("Alter Table ") + qualified(owner, table) +
                 QStringLiteral(" Drop Column ") + sqlName(column)))
        return false;
    ShowMessage(QStringLiteral("Column has been dropped."));
    return true;
}

// Recompiles the user's code objects in dependency-friendly order and counts the successes. When
// stopOnErrors is false, failures are reported and skipped, and the final message is shown
// regardless.
int SchemaCommands::CompileSchema(const QString &user, bool invalidOnly, bool stopOnErrors)
{
    TOracleQuery q;
    q.setSession(m_session);
    // When invalidOnly is false, the status line is an empty string in the SQL list. The decode
    // sorts types and packages before views, functions and procedures, and bodies after their
    // specifications.
    q.SQL = QStringList{
        QStringLiteral("select object_name, object_type from sys.") + m_prefix +
            QStringLiteral("objects"),
        QStringLiteral("where owner = :owner"),
        QStringLiteral("and object_type in ('PROCEDURE', 'VIEW', 'FUNCTION', 'PACKAGE', 'PACKAGE "
                       "BODY', 'TYPE',"),
        QStringLiteral("                    'TYPE BODY', 'TRIGGER')"),
        invalidOnly ? QStringLiteral("and status = 'INVALID'") : QString(),
        QStringLiteral(
            "order by decode(object_type, 'TYPE', 1, 'PACKAGE', 2, 'VIEW', 3, 'FUNCTION', 4,"),
        QStringLiteral(
            "                 'PROCEDURE', 5, 'TYPE BODY', 6, 'PACKAGE BODY', 7, 8), object_name")};
    q.DeclareVariable(QStringLiteral("owner"), otString);
    q.SetVariable(QStringLiteral("owner"), user);
    q.Execute();
    // Rows are collected first so the listing query is finished before any compile statement runs.
    QList<QPair<QString, QString>> objects;
    for (; !q.Eof(); q.Next()) {
        // Converts the dictionary's upper-case type to title case, e.g. "TYPE BODY" becomes "Type
        // Body", so compileSql's body test and base type apply.
        QStringList words = q.FieldAsString(1).toLower().split(QLatin1Char(' '));
        for (QString &w : words)
            if (!w.isEmpty())
                w[0] = w[0].toUpper();
        objects.append({words.join(QLatin1Char(' ')), q.FieldAsString(0)});
    }
    int done = 0;
    for (const auto &[type, name] : objects) {
        Status(QStringLiteral("Compiling ") + name);
        QString error;
        if (execute(compileSql(type, user, name), &error)) {
            ++done;
        } else {
            ShowMessage(type + QLatin1Char(' ') + name + QStringLiteral(": ") + error);
            if (stopOnErrors)
                return done;
        }
    }
    ShowMessage(QStringLiteral("Objects have been recompiled."));
    return done;
}

// Column names come back in table order (column_id). An unknown table gives an empty list.
QStringList SchemaCommands::columnsOf(const QString &owner, const QString &name)
{
    TOracleQuery q;
    q.setSession(m_session);
    q.SQL = QStringList{QStringLiteral("select column_name from sys.") + m_prefix +
                            QStringLiteral("tab_columns"),
                        QStringLiteral("where owner = :owner and table_name = :tname"),
                        QStringLiteral("order by column_id")};
    q.DeclareVariable(QStringLiteral("owner"), otString);
    q.DeclareVariable(QStringLiteral("tname"), otString);
    q.SetVariable(QStringLiteral("owner"), owner);
    q.SetVariable(QStringLiteral("tname"), name);
    q.Execute();
    QStringList columns;
    for (; !q.Eof(); q.Next())
        columns << q.FieldAsString(0);
    return columns;
}

// Adds Rowid after the quoted columns so rows fetched by this query can be located again, e.g.
// "Select EMPNO, ENAME, Rowid".
QStringList SchemaCommands::EditDataSql(const QString &owner, const QString &name)
{
    QStringList columns;
    for (const QString &c : columnsOf(owner, name))
        columns << sqlName(c);
    columns << QStringLiteral("Rowid");
    return {QStringLiteral("Select ") + columns.join(QStringLiteral(", ")),
            QStringLiteral("From ") + qualified(owner, name)};
}

// option selects the copy style: 0 copies data with default storage, 1 data with the source's
// storage, 2 structure only with default storage, and 3 structure only with the source's storage.
// The default new name is the source name plus "_2".
bool SchemaCommands::CopyLocally(const QString &owner, const QString &name, int option)
{
    if (option < 0 || option > 3)
        return false;
    const QString newName = AskText(QStringLiteral("Copy Locally"),
                                    QStringLiteral("Enter New Table Name"),
                                    name + QStringLiteral("_2"),
                                    false);
    if (newName.isEmpty())
        return false;
    const bool sameStorage = option == 1 || option == 3;
    const bool noData = option >= 2;
    QStringList s;
    try {
        TOracleQuery q;
        q.setSession(m_session);
        // Column definitions are rebuilt from the dictionary so defaults and NOT NULL carry over,
        // which a plain create-as-select would not keep.
        q.SQL = QStringList{QStringLiteral("select column_name, data_default, nullable from sys.") +
                                m_prefix + QStringLiteral("tab_columns"),
                            QStringLiteral("where owner = :owner and table_name = :tname"),
                            QStringLiteral("order by column_id")};
        q.DeclareVariable(QStringLiteral("owner"), otString);
        q.DeclareVariable(QStringLiteral("tname"), otString);
        q.SetVariable(QStringLiteral("owner"), owner);
        q.SetVariable(QStringLiteral("tname"), name);
        q.Execute();
        QStringList columns;
        for (; !q.Eof(); q.Next()) {
            QString line = QStringLiteral("  ") + sqlName(q.FieldAsString(0));
            const QString def = q.FieldAsString(1).trimmed();
            if (!def.isEmpty())
                line += QStringLiteral(" DEFAULT ") + def;
            if (q.FieldAsString(2) == QLatin1String("N"))
                line += QStringLiteral(" NOT NULL ");
            columns << line;
        }
        // No column rows means the table does not exist for this owner, so the copy stops before
        // building any statement.
        if (columns.isEmpty()) {
            ShowMessage(QStringLiteral("Table ") + qualified(owner, name) +
                        QStringLiteral(" not found."));
            return false;
        }
        s << QStringLiteral("Create Table ") + qualified(owner, newName) << QStringLiteral("(");
        // Each column line ends with a comma except the last, which closes the list.
        for (int i = 0; i < columns.size(); ++i)
            s << columns[i] + (i + 1 < columns.size() ? QStringLiteral(",") : QStringLiteral(")"));
        if (sameStorage) {
            TOracleQuery t;
            t.setSession(m_session);
            t.SQL = QStringList{
                QStringLiteral("select pct_free, pct_used, ini_trans, max_trans, tablespace_name,"),
                QStringLiteral("       initial_extent, next_extent, pct_increase, max_extents"),
                QStringLiteral("from sys.") + m_prefix + QStringLiteral("tables"),
                QStringLiteral("where owner = :owner and table_name = :tname")};
            t.DeclareVariable(QStringLiteral("owner"), otString);
            t.DeclareVariable(QStringLiteral("tname"), otString);
            t.SetVariable(QStringLiteral("owner"), owner);
            t.SetVariable(QStringLiteral("tname"), name);
            t.Execute();
            // Storage clauses are added only when the source's row is found. Otherwise the copy
            // silently uses default storage.
            if (!t.Eof()) {
                auto v = [&t](int i) { return t.FieldAsString(i); };
                s << QStringLiteral("pctfree       ") + v(0)
                  << QStringLiteral("pctused       ") + v(1)
                  << QStringLiteral("initrans      ") + v(2)
                  << QStringLiteral("maxtrans      ") + v(3)
                  << QStringLiteral("tablespace    ") + sqlName(v(4)) << QStringLiteral("storage (")
                  << QStringLiteral("          initial     ") + v(5)
                  << QStringLiteral("          next        ") + v(6)
                  << QStringLiteral("          pctincrease ") + v(7)
                  << QStringLiteral("          maxextents  ") + v(8) << QStringLiteral("        )");
            }
        }
    } catch (const std::exception &e) {
        ShowMessage(errorOf(e));
        return false;
    }
    // The copy is filled by a select from the source. Adding "Where 0=1" matches no rows, so only
    // the structure is created.
    s << QStringLiteral(" as select * from ") + qualified(owner, name);
    if (noData)
        s << QStringLiteral("Where 0=1");
    if (!execute(s.join(QLatin1Char('\n'))))
        return false;
    ShowMessage(QStringLiteral("Copy Complete."));
    return true;
}

// Produces a script in which each compile statement is followed by "/", the line that runs it in a
// SQL script. Nothing is executed.
QStringList SchemaCommands::CompileStatements(const QString &type, const QString &owner,
                                              const QStringList &names) const
{
    QStringList lines;
    for (const QString &name : names)
        lines << compileSql(type, owner, name) << QStringLiteral("/");
    return lines;
}

// Builds compile statements for every object that references owner.name. The join with OBJECTS
// keeps only dependents that still exist.
QStringList SchemaCommands::DependencyCompileStatements(const QString &owner, const QString &name)
{
    TOracleQuery q;
    q.setSession(m_session);
    q.SQL = QStringList{QStringLiteral("Select AD.OWNER, AD.NAME, AD.TYPE"),
                        QStringLiteral("From sys.") + m_prefix +
                            QStringLiteral("DEPENDENCIES AD, SYS.") + m_prefix +
                            QStringLiteral("OBJECTS AO"),
                        QStringLiteral("where  AD.REFERENCED_OWNER = :ref_owner"),
                        QStringLiteral("AND    AD.REFERENCED_NAME = :ref_name"),
                        QStringLiteral("AND    AO.OWNER = AD.OWNER"),
                        QStringLiteral("AND    AO.OBJECT_NAME = AD.NAME"),
                        QStringLiteral("AND    AO.OBJECT_TYPE = AD.TYPE"),
                        QStringLiteral("ORDER BY AD.TYPE, AD.NAME")};
    q.DeclareVariable(QStringLiteral("ref_owner"), otString);
    q.DeclareVariable(QStringLiteral("ref_name"), otString);
    q.SetVariable(QStringLiteral("ref_owner"), owner);
    q.SetVariable(QStringLiteral("ref_name"), name);
    q.Execute();
    QStringList lines;
    for (; !q.Eof(); q.Next()) {
        // "PACKAGE BODY" -> "Package Body"
        QStringList words = q.FieldAsString(2).toLower().split(QLatin1Char(' '));
        for (QString &w : words)
            if (!w.isEmpty())
                w[0] = w[0].toUpper();
        lines << compileSql(words.join(QLatin1Char(' ')), q.FieldAsString(0), q.FieldAsString(1))
              << QStringLiteral("/");
    }
    return lines;
}

// Rebuilds the grantee's object, system and role grants as script lines. Each row's text carries
// line breaks around a "/" separator, so it is split into a GRANT line and a "/" line.
QStringList SchemaCommands::GrantStatements(const QString &grantee, bool isUser)
{
    TOracleQuery q;
    q.setSession(m_session);
    q.SQL = QStringList{
        QStringLiteral("select 'GRANT ' || privilege || ' ON ' || owner || '.' || table_name || ' "
                       "TO ' || grantee ||"),
        QStringLiteral(
            "       decode(grantable, 'YES', ' WITH GRANT OPTION') || chr(13) || chr(10) || '/' || "
            "chr(13) || chr(10)"),
        QStringLiteral("from   SYS.DBA_TAB_PRIVS where grantee = :gtee"),
        QStringLiteral("union all"),
        QStringLiteral("select 'GRANT ' || privilege || ' TO ' || grantee ||"),
        QStringLiteral("       decode(admin_option, 'YES', ' WITH admin OPTION') || chr(13) || "
                       "chr(10) || '/' || "
                       "chr(13) || chr(10)"),
        QStringLiteral("from   SYS.DBA_sys_PRIVS where grantee = :gtee"),
        QStringLiteral("union all"),
        QStringLiteral(
            "select 'GRANT ' || granted_role || ' TO ' || grantee || chr(13) || chr(10) || '/' || "
            "chr(13) || chr(10)"),
        QStringLiteral("from   SYS.DBA_ROLE_PRIVS where grantee = :gtee")};
    q.DeclareVariable(QStringLiteral("gtee"), otString);
    q.SetVariable(QStringLiteral("gtee"), grantee);
    q.Execute();
    QStringList lines;
    for (; !q.Eof(); q.Next()) {
        QString text = q.FieldAsString(0);
        // Carriage returns are removed before splitting, and empty parts are skipped, so the CRLF
        // pairs leave no blank lines.
        text.remove(QLatin1Char('\r'));
        lines << text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // For users, the default roles are restored with one Alter user statement. It is omitted when
    // the user has no default roles.
    if (isUser) {
        TOracleQuery r;
        r.setSession(m_session);
        r.SQL = QStringList{QStringLiteral("select GRANTED_ROLE from sys.dba_role_privs"),
                            QStringLiteral("where grantee = :gtee"),
                            QStringLiteral("AND DEFAULT_ROLE = 'YES'")};
        r.DeclareVariable(QStringLiteral("gtee"), otString);
        r.SetVariable(QStringLiteral("gtee"), grantee);
        r.Execute();
        QStringList roles;
        for (; !r.Eof(); r.Next())
            roles << sqlName(r.FieldAsString(0));
        if (!roles.isEmpty())
            lines << QStringLiteral("Alter user ") + sqlName(grantee) +
                         QStringLiteral(" default role ") + roles.join(QLatin1Char(','))
                  << QStringLiteral("/");
    }
    return lines;
}

} // namespace orvix::schema
