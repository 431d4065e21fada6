#include "fixed_tables.h"

#include <cctype>
#include <sstream>

#include "bootstrap_scripts.h"
#include "orvixdb/text.h"


namespace orvixdb::cat {

namespace {

// NAME TYPE, ...: N (NUMBER), V<len> (VARCHAR2), D (DATE), R<len> (RAW).
FixedTable fixed(const std::string& name, const std::string& layout) {
    FixedTable t{name, {}};
    std::stringstream in(layout);
    std::string item;
    while (std::getline(in, item, ',')) {
        std::stringstream words(item);
        std::string col, type;
        words >> col >> type;
        BaseColumn c{col, 2, 22, -1, -1, false};
        switch (type[0]) {
            case 'V': c.type = 1; c.length = std::stoi(type.substr(1)); break;
            case 'D': c.type = 12; c.length = 7; break;
            case 'R': c.type = 23; c.length = std::stoi(type.substr(1)); break;
            default: break;
        }
        t.cols.push_back(c);
    }
    return t;
}

std::string columnList(const FixedTable& t) {
    std::string out;
    for (const auto& c : t.cols) out += (out.empty() ? "" : ", ") + c.name;
    return out;
}

}  // namespace

const std::vector<FixedTable>& fixedTables() {
    static const std::vector<FixedTable> tables = {
        fixed("X$INSTANCE",
              "INSTANCE_NUMBER N, INSTANCE_NAME V16, HOST_NAME V64, VERSION V17, STARTUP_TIME D, STATUS V7, "
              "PARALLEL V3, THREAD# N, ARCHIVER V7, LOG_SWITCH_WAIT V11, LOGINS V10, SHUTDOWN_PENDING V3, "
              "DATABASE_STATUS V17, INSTANCE_ROLE V18"),
        fixed("X$DATABASE",
              "DBID N, NAME V9, CREATED D, RESETLOGS_CHANGE# N, RESETLOGS_TIME D, PRIOR_RESETLOGS_CHANGE# N, "
              "PRIOR_RESETLOGS_TIME D, LOG_MODE V12, CHECKPOINT_CHANGE# N, ARCHIVE_CHANGE# N, CONTROLFILE_TYPE V7, "
              "CONTROLFILE_CREATED D, CONTROLFILE_SEQUENCE# N, CONTROLFILE_CHANGE# N, CONTROLFILE_TIME D, "
              "OPEN_RESETLOGS V11, VERSION_TIME D, OPEN_MODE V10"),
        fixed("X$PARAMETER",
              "NUM N, NAME V64, TYPE N, VALUE V512, ISDEFAULT V9, ISSES_MODIFIABLE V5, ISSYS_MODIFIABLE V9, "
              "ISMODIFIED V10, ISADJUSTED V5, DESCRIPTION V64"),
        fixed("X$SESSION",
              "SADDR R4, SID N, SERIAL# N, AUDSID N, PADDR R4, USER# N, USERNAME V30, COMMAND N, OWNERID N, "
              "TADDR V8, LOCKWAIT V8, STATUS V8, SERVER V9, SCHEMA# N, SCHEMANAME V30, OSUSER V30, PROCESS V9, "
              "MACHINE V64, TERMINAL V16, PROGRAM V48, TYPE V10, SQL_ADDRESS R4, SQL_HASH_VALUE N, "
              "PREV_SQL_ADDR R4, PREV_HASH_VALUE N, MODULE V48, MODULE_HASH N, ACTION V32, ACTION_HASH N, "
              "CLIENT_INFO V64, FIXED_TABLE_SEQUENCE N, ROW_WAIT_OBJ# N, ROW_WAIT_FILE# N, ROW_WAIT_BLOCK# N, "
              "ROW_WAIT_ROW# N, LOGON_TIME D, LAST_CALL_ET N, PDML_ENABLED V3, FAILOVER_TYPE V13, "
              "FAILOVER_METHOD V10, FAILED_OVER V3, RESOURCE_CONSUMER_GROUP V32, PDML_STATUS V8, PDDL_STATUS V8, "
              "PQ_STATUS V8"),
        fixed("X$PROCESS",
              "ADDR R4, PID N, SPID V12, USERNAME V15, SERIAL# N, TERMINAL V30, PROGRAM V48, BACKGROUND V1, "
              "LATCHWAIT V8, LATCHSPIN V8"),
        fixed("X$LOCK", "ADDR R4, KADDR R4, SID N, TYPE V2, ID1 N, ID2 N, LMODE N, REQUEST N, CTIME N, BLOCK N"),
        fixed("X$SQL",
              "SQL_TEXT V1000, SHARABLE_MEM N, PERSISTENT_MEM N, RUNTIME_MEM N, SORTS N, LOADED_VERSIONS N, "
              "OPEN_VERSIONS N, USERS_OPENING N, EXECUTIONS N, USERS_EXECUTING N, LOADS N, FIRST_LOAD_TIME V19, "
              "INVALIDATIONS N, PARSE_CALLS N, DISK_READS N, BUFFER_GETS N, ROWS_PROCESSED N, COMMAND_TYPE N, "
              "OPTIMIZER_MODE V10, OPTIMIZER_COST N, PARSING_USER_ID N, PARSING_SCHEMA_ID N, KEPT_VERSIONS N, "
              "ADDRESS R4, TYPE_CHK_HEAP R4, HASH_VALUE N, CHILD_NUMBER N, MODULE V64, MODULE_HASH N, "
              "ACTION V64, ACTION_HASH N, SERIALIZABLE_ABORTS N, OUTLINE_CATEGORY V64"),
        fixed("X$SQLAREA",
              "SQL_TEXT V1000, SHARABLE_MEM N, PERSISTENT_MEM N, RUNTIME_MEM N, SORTS N, VERSION_COUNT N, "
              "LOADED_VERSIONS N, OPEN_VERSIONS N, USERS_OPENING N, EXECUTIONS N, USERS_EXECUTING N, LOADS N, "
              "FIRST_LOAD_TIME V19, INVALIDATIONS N, PARSE_CALLS N, DISK_READS N, BUFFER_GETS N, ROWS_PROCESSED N, "
              "COMMAND_TYPE N, OPTIMIZER_MODE V25, PARSING_USER_ID N, PARSING_SCHEMA_ID N, KEPT_VERSIONS N, "
              "ADDRESS R4, HASH_VALUE N, MODULE V64, MODULE_HASH N, ACTION V64, ACTION_HASH N, "
              "SERIALIZABLE_ABORTS N"),
        fixed("X$SQLTEXT", "ADDRESS R4, HASH_VALUE N, COMMAND_TYPE N, PIECE N, SQL_TEXT V64"),
        fixed("X$STATNAME", "STATISTIC# N, NAME V64, CLASS N"),
        fixed("X$SYSSTAT", "STATISTIC# N, NAME V64, CLASS N, VALUE N"),
        fixed("X$SESSTAT", "SID N, STATISTIC# N, VALUE N"),
        fixed("X$FILEIO", "PHYRDS N, PHYWRTS N, PHYBLKRD N, PHYBLKWRT N"),
        fixed("X$LOG",
              "GROUP# N, THREAD# N, SEQUENCE# N, BYTES N, MEMBERS N, ARCHIVED V3, STATUS V16, FIRST_CHANGE# N, "
              "FIRST_TIME D"),
        fixed("X$LOGFILE", "GROUP# N, STATUS V7, MEMBER V513"),
        // The session's enabled roles and the system privileges it holds now.
        fixed("X$KZSRO", "KZSROROL N"),
        fixed("X$KZSPR", "KZSPRPRV N"),
        fixed("X$INDEX_STATS",
              "HEIGHT N, BLOCKS N, NAME V30, PARTITION_NAME V30, LF_ROWS N, LF_BLKS N, LF_ROWS_LEN N, LF_BLK_LEN N, "
              "BR_ROWS N, BR_BLKS N, BR_ROWS_LEN N, BR_BLK_LEN N, DEL_LF_ROWS N, DEL_LF_ROWS_LEN N, DISTINCT_KEYS N, "
              "MOST_REPEATED_KEY N, BTREE_SPACE N, USED_SPACE N, PCT_USED N, ROWS_PER_KEY N, "
              "BLKS_GETS_PER_ACCESS N, PRE_ROWS N, PRE_ROWS_LEN N"),
        fixed("X$INDEX_HISTOGRAM", "REPEAT_COUNT N, KEYS_WITH_REPEAT_COUNT N"),
        fixed("X$OPEN_CURSOR", "SADDR R4, SID N, USER_NAME V30, ADDRESS R4, HASH_VALUE N, SQL_TEXT V60"),
        fixed("X$ACCESS", "SID N, OBJN N"),
        fixed("X$OBJECT_CACHE",
              "OBJN N, TEXT V1000, SHARABLE_MEM N, LOADS N, EXECUTIONS N, LOCKS N, PINS N"),
        fixed("X$LIBRARYCACHE",
              "NAMESPACE V15, GETS N, GETHITS N, GETHITRATIO N, PINS N, PINHITS N, PINHITRATIO N, RELOADS N, "
              "INVALIDATIONS N, DLM_LOCK_REQUESTS N, DLM_PIN_REQUESTS N, DLM_PIN_RELEASES N, "
              "DLM_INVALIDATION_REQUESTS N, DLM_INVALIDATIONS N"),
        fixed("X$ROWCACHE",
              "CACHE# N, TYPE V11, SUBORDINATE# N, PARAMETER V32, COUNT N, USAGE N, FIXED N, GETS N, GETMISSES N, "
              "SCANS N, SCANMISSES N, SCANCOMPLETES N, MODIFICATIONS N, FLUSHES N, DLM_REQUESTS N, "
              "DLM_CONFLICTS N, DLM_RELEASES N"),
        fixed("X$SGASTAT", "POOL V11, NAME V26, BYTES N"),
        fixed("X$LATCH",
              "ADDR R4, LATCH# N, LEVEL# N, NAME V64, GETS N, MISSES N, SLEEPS N, IMMEDIATE_GETS N, "
              "IMMEDIATE_MISSES N, WAITERS_WOKEN N, WAITS_HOLDING_LATCH N, SPIN_GETS N, SLEEP1 N, SLEEP2 N, "
              "SLEEP3 N, SLEEP4 N, SLEEP5 N, SLEEP6 N, SLEEP7 N, SLEEP8 N, SLEEP9 N, SLEEP10 N, SLEEP11 N"),
        fixed("X$LATCHHOLDER", "PID N, SID N, LADDR R4, NAME V64"),
        fixed("X$BGPROCESS", "PADDR R4, NAME V5, DESCRIPTION V64, ERROR N"),
        fixed("X$WAITSTAT", "CLASS V18, COUNT N, TIME N"),
        fixed("X$UNDOSTAT", "USN N, XACTS N, GETS N, WAITS N"),
        fixed("X$LOG_HISTORY",
              "RECID N, STAMP N, THREAD# N, SEQUENCE# N, FIRST_CHANGE# N, FIRST_TIME D, NEXT_CHANGE# N"),
        fixed("X$LOGMNR_LOGS",
              "LOG_ID N, FILENAME V513, LOW_TIME D, HIGH_TIME D, DB_ID N, DB_NAME V8, RESET_SCN N, "
              "RESET_SCN_TIME N, THREAD_ID N, THREAD_SQN N, LOW_SCN N, NEXT_SCN N, INFO V32, STATUS N"),
        fixed("X$LOGMNR_CONTENTS",
              "SCN N, TIMESTAMP D, THREAD# N, LOG_ID N, XIDUSN N, XIDSLOT N, XIDSQN N, RBASQN N, RBABLK N, "
              "RBABYTE N, UBAFIL N, UBABLK N, UBAREC N, UBASQN N, ABS_FILE# N, REL_FILE# N, DATA_BLK# N, "
              "DATA_OBJ# N, DATA_DOBJ# N, SEG_OWNER V30, SEG_NAME V81, SEG_TYPE N, TABLE_SPACE_NAME V30, "
              "ROW_ID V18, SESSION# N, SERIAL# N, USER_NAME V30, SESSION_INFO V4000, ROLLBACK N, OPERATION V30, "
              "SQL_REDO V4000, SQL_UNDO V4000, RS_ID V32, SSN N, CSF N, INFO V32, STATUS N"),
    };
    return tables;
}

bool isFixedObject(int64_t objn) {
    return objn >= kFixedObjectBase && objn < kFixedObjectBase + static_cast<int64_t>(fixedTables().size());
}

std::optional<ObjectMeta> findFixedTable(const std::string& name) {
    const auto& all = fixedTables();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].name != name) continue;
        ObjectMeta m;
        m.objn = kFixedObjectBase + static_cast<int64_t>(i);
        m.ownerId = kSysUserId;
        m.owner = "SYS";
        m.name = name;
        m.type = kObjTable;
        m.status = 1;
        return m;
    }
    return std::nullopt;
}

TableMeta fixedTableMeta(const ObjectMeta& obj) {
    const FixedTable& f = fixedTables().at(static_cast<size_t>(obj.objn - kFixedObjectBase));
    TableMeta t;
    static_cast<ObjectMeta&>(t) = obj;
    t.sqlName = f.name;
    t.namedStorage = true;
    int no = 0;
    for (const auto& c : f.cols) {
        ColumnMeta m;
        m.colNo = m.intColNo = ++no;
        m.name = c.name;
        m.type = c.type;
        m.length = c.length;
        m.precision = c.precision;
        m.scale = c.scale;
        m.sqlName = c.name;
        t.cols.push_back(std::move(m));
    }
    return t;
}

std::string fixedTableDeclaration(const FixedTable& t) {
    std::string out = "CREATE TABLE x(";
    bool first = true;
    for (const auto& c : t.cols) {
        out += first ? "\"" : ", \"";
        first = false;
        out += c.name + "\"";
    }
    return out + ")";
}

void addPerformanceViews(std::vector<std::string>& s) {
    // Views that show a fixed table as it is.
    const std::pair<const char*, const char*> plain[] = {
        {"instance", "X$INSTANCE"}, {"database", "X$DATABASE"}, {"parameter", "X$PARAMETER"},
        {"session", "X$SESSION"},   {"process", "X$PROCESS"},   {"lock", "X$LOCK"},
        {"sql", "X$SQL"},           {"sqlarea", "X$SQLAREA"},   {"sqltext", "X$SQLTEXT"},
        {"statname", "X$STATNAME"}, {"sysstat", "X$SYSSTAT"},   {"sesstat", "X$SESSTAT"},
        {"log", "X$LOG"},           {"logfile", "X$LOGFILE"},
        {"open_cursor", "X$OPEN_CURSOR"}, {"librarycache", "X$LIBRARYCACHE"}, {"rowcache", "X$ROWCACHE"},
        {"sgastat", "X$SGASTAT"},   {"latch", "X$LATCH"},     {"latchholder", "X$LATCHHOLDER"},
        {"bgprocess", "X$BGPROCESS"}, {"waitstat", "X$WAITSTAT"}, {"log_history", "X$LOG_HISTORY"},
        {"logmnr_logs", "X$LOGMNR_LOGS"}, {"logmnr_contents", "X$LOGMNR_CONTENTS"},
    };
    for (const auto& [view, table] : plain) {
        const FixedTable* t = nullptr;
        for (const auto& f : fixedTables())
            if (f.name == table) t = &f;
        std::string cols = columnList(*t);
        s.push_back(std::string("CREATE VIEW sys.v_$") + view + " (" + cols + ") AS SELECT " + cols +
                    " FROM sys." + table);
    }
    // The session's last validated index; every user may read them.
    for (const char* t : {"index_stats", "index_histogram"}) {
        std::string table = upperAscii(std::string("X$") + t);
        for (const auto& f : fixedTables())
            if (f.name == table) s.push_back(std::string("CREATE VIEW sys.") + t + " (" + columnList(f) + ") AS SELECT " +
                                             columnList(f) + " FROM sys." + table);
    }
    s.push_back("CREATE VIEW sys.v_$latchname (LATCH#, NAME) AS SELECT latch#, name FROM sys.x$latch");
    // The instance-wide parameter values are the session's: sessions cannot
    // change them.
    s.push_back(
        "CREATE VIEW sys.v_$system_parameter (NUM, NAME, TYPE, VALUE, ISDEFAULT, ISSES_MODIFIABLE, "
        "ISSYS_MODIFIABLE, ISMODIFIED, ISADJUSTED, DESCRIPTION) AS SELECT num, name, type, value, isdefault, "
        "isses_modifiable, issys_modifiable, CAST(ismodified AS VARCHAR2(8)), isadjusted, description "
        "FROM sys.x$parameter");
    // Per-session I/O: the matching rows of the session statistics.
    s.push_back(
        "CREATE VIEW sys.v_$sess_io (SID, BLOCK_GETS, CONSISTENT_GETS, PHYSICAL_READS, BLOCK_CHANGES, "
        "CONSISTENT_CHANGES) AS SELECT sid, SUM(DECODE(statistic#, 38, value, 0)), "
        "SUM(DECODE(statistic#, 37, value, 0)), SUM(DECODE(statistic#, 39, value, 0)), "
        "SUM(DECODE(statistic#, 41, value, 0)), SUM(DECODE(statistic#, 42, value, 0)) "
        "FROM sys.x$sesstat GROUP BY sid");
    // Objects that sessions' open statements use.
    s.push_back(
        "CREATE VIEW sys.v_$access (SID, OWNER, OBJECT, TYPE) AS "
        "SELECT DISTINCT a.sid, CAST(u.name AS VARCHAR2(64)), CAST(o.name AS VARCHAR2(1000)), "
        "CAST(" + std::string(objectTypeDecode()) + " AS VARCHAR2(12)) "
        "FROM sys.x$access a, sys.obj$ o, sys.user$ u WHERE o.obj# = a.objn AND u.user# = o.owner#");
    // The library cache: objects that cached statements use, then the
    // statements themselves (no owner).
    s.push_back(
        "CREATE VIEW sys.v_$db_object_cache (OWNER, NAME, DB_LINK, NAMESPACE, TYPE, SHARABLE_MEM, LOADS, "
        "EXECUTIONS, LOCKS, PINS, KEPT) AS "
        "SELECT CAST(u.name AS VARCHAR2(64)), CAST(o.name AS VARCHAR2(1000)), CAST(NULL AS VARCHAR2(64)), "
        "CAST('TABLE/PROCEDURE' AS VARCHAR2(28)), CAST(" + std::string(objectTypeDecode()) + " AS VARCHAR2(28)), "
        "c.sharable_mem, c.loads, c.executions, c.locks, c.pins, CAST('NO' AS VARCHAR2(3)) "
        "FROM sys.x$object_cache c, sys.obj$ o, sys.user$ u WHERE c.objn IS NOT NULL AND o.obj# = c.objn "
        "AND u.user# = o.owner# "
        "UNION ALL SELECT NULL, c.text, NULL, 'CURSOR', 'CURSOR', c.sharable_mem, c.loads, c.executions, c.locks, "
        "c.pins, 'NO' FROM sys.x$object_cache c WHERE c.objn IS NULL");
    // Rollback segments: the online ones of UNDO$, with their segments'
    // sizes and the transactions the instance gave them.
    s.push_back("CREATE VIEW sys.v_$rollname (USN, NAME) AS SELECT us#, name FROM sys.undo$ WHERE status$ = 3");
    s.push_back(
        "CREATE VIEW sys.v_$rollstat (USN, EXTENTS, RSSIZE, WRITES, XACTS, GETS, WAITS, OPTSIZE, HWMSIZE, SHRINKS, "
        "WRAPS, EXTENDS, AVESHRINK, AVEACTIVE, STATUS, CUREXT, CURBLK) AS "
        "SELECT un.us#, s.extents, (s.blocks - 1) * ts.blocksize, CAST(0 AS NUMBER), NVL(x.xacts, 0), "
        "NVL(x.gets, 0), NVL(x.waits, 0), un.optimal, (s.blocks - 1) * ts.blocksize, CAST(0 AS NUMBER), "
        "CAST(0 AS NUMBER), CAST(0 AS NUMBER), CAST(0 AS NUMBER), CAST(0 AS NUMBER), "
        "CAST('ONLINE' AS VARCHAR2(15)), CAST(0 AS NUMBER), CAST(0 AS NUMBER) "
        "FROM sys.undo$ un, sys.seg$ s, sys.ts$ ts, sys.x$undostat x "
        "WHERE un.status$ = 3 AND s.file# = un.file# AND s.block# = un.block# AND ts.ts# = un.ts# "
        "AND x.usn (+) = un.us#");
    // Data files: the simulated files of the storage model, opened when the
    // instance started.
    s.push_back(
        "CREATE VIEW sys.v_$datafile (FILE#, CREATION_CHANGE#, CREATION_TIME, TS#, RFILE#, STATUS, ENABLED, "
        "CHECKPOINT_CHANGE#, CHECKPOINT_TIME, UNRECOVERABLE_CHANGE#, UNRECOVERABLE_TIME, LAST_CHANGE#, LAST_TIME, "
        "OFFLINE_CHANGE#, ONLINE_CHANGE#, ONLINE_TIME, BYTES, BLOCKS, CREATE_BYTES, BLOCK_SIZE, NAME, PLUGGED_IN, "
        "BLOCK1_OFFSET, AUX_NAME) AS "
        "SELECT f.file#, NVL(f.crscnbas, 0), d.created, f.ts#, f.relfile#, "
        "CAST(DECODE(f.ts#, 0, 'SYSTEM', DECODE(ts.online$, 2, 'OFFLINE', DECODE(x.offline, 1, 'OFFLINE', 'ONLINE'))) "
        "AS VARCHAR2(7)), "
        "CAST(DECODE(x.offline, 1, 'DISABLED', DECODE(ts.online$, 2, 'DISABLED', 4, 'READ ONLY', 'READ WRITE')) "
        "AS VARCHAR2(10)), "
        "d.checkpoint_change#, i.startup_time, CAST(0 AS NUMBER), CAST(NULL AS DATE), CAST(NULL AS NUMBER), "
        "CAST(NULL AS DATE), CAST(0 AS NUMBER), CAST(0 AS NUMBER), i.startup_time, f.blocks * ts.blocksize, f.blocks, "
        "f.blocks * ts.blocksize, ts.blocksize, CAST(n.name AS VARCHAR2(513)), ts.plugged, ts.blocksize, "
        "CAST('NONE' AS VARCHAR2(513)) "
        "FROM sys.file$ f, sys.ts$ ts, sys.filename$ n, sys.filestate$ x, sys.x$database d, sys.x$instance i "
        "WHERE f.ts# = ts.ts# AND n.file# = f.file# AND x.file#(+) = f.file# AND f.status$ = 2");
    // The instance file's real I/O; it is all charged to the first data file,
    // which holds the dictionary.
    s.push_back(
        "CREATE VIEW sys.v_$filestat (FILE#, PHYRDS, PHYWRTS, PHYBLKRD, PHYBLKWRT, READTIM, WRITETIM, AVGIOTIM, "
        "LSTIOTIM, MINIOTIM, MAXIORTM, MAXIOWTM) AS "
        "SELECT f.file#, DECODE(f.file#, 1, x.phyrds, 0), DECODE(f.file#, 1, x.phywrts, 0), "
        "DECODE(f.file#, 1, x.phyblkrd, 0), DECODE(f.file#, 1, x.phyblkwrt, 0), CAST(0 AS NUMBER), "
        "CAST(0 AS NUMBER), CAST(0 AS NUMBER), CAST(0 AS NUMBER), CAST(0 AS NUMBER), CAST(0 AS NUMBER), "
        "CAST(0 AS NUMBER) FROM sys.file$ f, sys.x$fileio x WHERE f.status$ = 2");
}

}  // namespace orvixdb::cat
