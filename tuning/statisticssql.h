#pragma once
// What the statistics window asks the instance, built from the user's
// choices without any widget: the page list for a server's banner, the SQL
// of every page with its filters, the canned diagnostics with their advice,
// the texts of the lock details, the kill and trace statements with their
// confirmations, and the redo log's periods and ranges.
//
// User text never goes into SQL unescaped: values a user types or picks are
// bind variables (their names and values are returned beside the text), and
// names that must be literals have their quotes doubled.

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace orvix {
class TOracleQuery;
}

namespace orvix::stats {

// What the window reads from the server's version text.
struct ServerVersion {
    bool v73 = false; // " 7.3"
    bool v8 = false; // " 8."
    bool v81 = false; // " 8.1"
    static ServerVersion fromBanner(const QString &banner);
};

// ---- the page list --------------------------------------------------------

// The rows of the page list, headings included, as the window shows them
// for a server: "Redo Log Stats" only for version 8 servers, the "Other"
// rows appended, "Log Miner" only for 8.1.
QStringList pageListRows(const ServerVersion &version);
// Rows containing "=" are headings and open no page.
bool isHeadingRow(const QString &row);
// The caption of the page a row opens ("Total DB Stats" -> "Total DB
// Statistics"); empty for headings and unknown rows.
QString pageCaption(const QString &row);
// The pages this window builds; the structure pages and the log miner live
// elsewhere.
bool pageBuiltHere(const QString &row);

// ---- a statement with its binds --------------------------------------------

struct Bind {
    QString name; // ":NAME"
    QVariant value;
    bool integer = false;
};

struct Statement {
    QStringList sql;
    QList<Bind> binds;
    QString text() const { return sql.join(QLatin1Char('\n')); }
};
// The access layer's type for a bind value: integer, float or string.
int bindType(const QVariant &value);
// Closes query, replaces its SQL and variables by the statement's.
void prepare(TOracleQuery &query, const Statement &statement);

// ---- Total DB Statistics ---------------------------------------------------

// Lines: select, from, the non-zero filter (empty when off), the sort.
// The sort sits on its own line so that sorting keeps the filter.
constexpr int SysStatFilterLine = 2;
constexpr int SysStatOrderLine = 3;
QStringList sysStatSql(bool nonZeroOnly, const QString &orderLine = QString());
// The sort line after a click on column `column` (1-based): descending, or
// ascending when it already was descending on that column.
QString toggledOrder(const QString &currentOrderLine, int column);

// ---- Statistics per Session -----------------------------------------------

QStringList sessionMasterSql();
QStringList sessionDetailSql(bool nonZeroOnly, qint64 sid);
// One session's statistic values by name, for the hit ratio (sid bound).
Statement sessionHitRatioInputs(qint64 sid);
// 100 * (consistent gets + db block gets - physical reads) / (consistent
// gets + db block gets); nothing when the session has read no block yet.
std::optional<double> bufferCacheHitRatio(double consistentGets, double dbBlockGets,
                                          double physicalReads);
// "Buffer Cache Hit Ratio : <value>" (two decimals), or the text saying it
// cannot be computed yet.
QString hitRatioLine(const std::optional<double> &ratio);
// The memo of Show Statistics: the hit ratio line, an empty line, and the
// session's SQL below "Current SQL : " when the memo held some.
QString statisticsMemo(const QString &hitLine, const QString &currentSql);
// The memo of Show Current SQL: when the memo already held a first line
// (the hit ratio), that line, an empty line, "Current SQL :" and the text.
QString currentSqlMemo(const QString &previousFirstLine, const QString &sqlText);
// The current statement of a session, or its previous one when it has none
// (user and sid bound).
Statement sessionSqlQuery(const QString &user, qint64 sid, bool previous);
// The worksheet text of "Show Current SQLs for User" (the user quoted).
QString currentSqlsForUser(const QString &user);

// ---- kill and trace --------------------------------------------------------

QString killQuestion(const QString &sid, const QString &serial);
QString killStatement(const QString &sid, const QString &serial);
QString traceQuestion(const QString &sid, const QString &serial, bool start);
QStringList traceBlock(const QString &sid, const QString &serial, bool start);
QString traceDoneMessage(bool start);
// SIDs and serial numbers are whole numbers; anything else is refused
// before a statement is built from it.
bool isSessionNumber(const QString &text);

// ---- Sessions by Resource (Top Sessions) -------------------------------------

QStringList minimalStatisticNames();
// The statistic names: the minimal list, or the names like the pattern
// (bound, compared case-blind).
Statement statisticNamesQuery(bool minimal, const QString &pattern);
Statement topSessionsQuery(const QString &statisticName, bool excludeSystem);

// ---- Various Statistics -----------------------------------------------------

struct CannedStatistic {
    QString item;
    QStringList sql;
    QString comment;
};
// The canned diagnostics in list order; the two buffer-range items only for
// version 7.3 servers.
QList<CannedStatistic> variousStatistics(const ServerVersion &version);

// ---- Library Cache --------------------------------------------------------

struct LibraryCacheFilter {
    QString sharableMem = QStringLiteral("-1"), loads = QStringLiteral("-1"),
            executions = QStringLiteral("-1"), locks = QStringLiteral("-1"),
            pins = QStringLiteral("-1");
    QString kept; // "YES", "NO" or empty for any
    QString owner; // "NULL", "ALL" or an owner
};
Statement libraryCacheQuery(const LibraryCacheFilter &filter);
QStringList keepBlock(const QString &owner, const QString &name, bool keep);
bool isPinnableType(const QString &type);

// ---- Locks -----------------------------------------------------------------

struct LockFilter {
    bool commonObjects = false;
    bool userProcesses = true;
    bool blockingOnly = false;
};
QStringList lockQuery(const LockFilter &filter);
QString lockTypeText(const QString &code);
QString lockModeText(qint64 mode);
QString blockingText(qint64 block);

// What the memo beside the lock grid shows of one lock.
struct LockDetail {
    QString serial, userNo, userName, schemaName, processType, osUser, program, machine, status;
    QDateTime logonTime;
    QString lockType; // decoded
    // Filled by the window from its look-ups, empty when none was found.
    QString backgroundName, backgroundDescription;
    QString rollbackSegment;
    QString objectType, objectOwner, objectName;
    QString currentSql;
};
QString lockMemo(const LockDetail &detail);
QString backgroundProcessQuery(const QString &paddr);
QString rollbackNameQuery(qint64 lockId1);
QStringList lockedObjectQuery(const QString &viewPrefix, qint64 lockId1);
QString lockSqlQuery(qint64 hashValue);

// ---- Objects in Use -------------------------------------------------------

struct AccessFilter {
    QString owner; // "Any User" or empty for any
    bool ignoreSys = true;
    QString type; // "Any Type" or empty for any
    QString accessedBy;
    bool ignoreCursors = true;
};
QStringList accessObjectTypes();
inline const QString AccessTable = QStringLiteral("Orvix_ACCESS");
// The live view, or the history table when cumulative.
Statement accessQuery(const AccessFilter &filter, bool cumulative);
QString createAccessTable();
QString dropAccessTable();
QString truncateAccessTable();
// One scan: the live rows the history table does not hold yet.
Statement accessScanInsert(const AccessFilter &filter);

// ---- Offensive SQLs in Cache -------------------------------------------------

struct OffendFilter {
    bool perExecution = false;
    QString executionsOp = QStringLiteral(">"), executions = QStringLiteral("-1");
    QString firstLoadDays = QStringLiteral("7");
    QString sortsOp = QStringLiteral(">"), sorts = QStringLiteral("-1");
    QString parsingUser; // empty: any
    QString textLike = QStringLiteral("%");
    bool caseSensitive = false;
    QString bufferGets = QStringLiteral("-1"), diskReads = QStringLiteral("-1");
    bool getsOrReads = false; // "and" by default
    QString diskBufOp = QStringLiteral(">"), diskBuf = QStringLiteral("-1");
    QString rowsOp = QStringLiteral(">"), rows = QStringLiteral("-1");
    bool showSession = true;
    bool currentPerSession = false;
    // Session items, each only when given.
    std::optional<QString> machine, program, sid, user, osUser;
    bool noSort = false;
    QString orderLine; // the last clicked sort, empty: "order by 4 Desc"
};
Statement offendQuery(const OffendFilter &filter);
// The pick-lists of the session items.
QStringList offendSessionListQuery(const QString &column);

// ---- Rollback Segments, System Parameters ------------------------------------

QStringList rollbackSql();
QStringList rollbackNotes();
QStringList parameterSql();

// ---- TableSpace Fragmentation -----------------------------------------------

QStringList fragmentationSql(bool perDataFile, const ServerVersion &version);
Statement fragmentDetailQuery(const QString &tablespace, std::optional<qint64> fileId);
QString coalesceStatement(const QString &tablespace);
QString defragmentHelp();

// ---- Redo Log Stats --------------------------------------------------------

enum class LogPer { Minute, Hour, Day, Week, Month, Year };
enum class LogUnit { Hour, Day, Week, Month, Year };
enum class LogRange { None, Current, Last, Between };
struct LogStatChoice {
    LogPer per = LogPer::Day;
    LogRange range = LogRange::None;
    LogUnit unit = LogUnit::Day;
    QDateTime from, to;
};
QString logPeriodExpression(LogPer per);
QString logRangeLine(const LogStatChoice &choice);
QStringList logStatSql(const LogStatChoice &choice);

// ---- texts -------------------------------------------------------------

inline const QString NoPrivilegesMessage = QStringLiteral(
    "You probably don't have enough privileges to use most of the functions in this window.");
QStringList startupQuery(bool v81);
QString objectsInUseHelp();
QString libraryCacheNote();

} // namespace orvix::stats
