// Dictionary views over stored code, triggers, dependencies, links, jobs,
// rollback segments, snapshots, object types and partitioned tables.
#include "bootstrap_scripts.h"

namespace orvixdb::cat {

namespace {

const char* kCodeType =
    "CAST(DECODE(o.type#, 1, 'INDEX', 2, 'TABLE', 4, 'VIEW', 5, 'SYNONYM', 6, 'SEQUENCE', 7, 'PROCEDURE', "
    "8, 'FUNCTION', 9, 'PACKAGE', 11, 'PACKAGE BODY', 12, 'TRIGGER', 13, 'TYPE', 14, 'TYPE BODY', 22, 'LIBRARY', "
    "28, 'JAVA SOURCE', 43, 'DIMENSION', 'UNDEFINED') AS VARCHAR2(12))";

// DBA_x and ALL_x share the body (ALL_ adds the visibility test on the OBJ$
// alias "o"); USER_x selects userCols from DBA_x where ownerCol is the user.
void family(std::vector<std::string>& s, const std::string& name, const std::string& cols, const std::string& body,
            const std::string& userCols, const std::string& ownerCol) {
    s.push_back("CREATE VIEW sys.dba_" + name + " (" + cols + ") AS " + body);
    s.push_back("CREATE VIEW sys.all_" + name + " (" + cols + ") AS " + body + " AND " + canSeeObject());
    s.push_back("CREATE VIEW sys.user_" + name + " (" + userCols + ") AS SELECT " + userCols + " FROM sys.dba_" + name +
                " WHERE " + ownerCol + " = USER");
}

std::string withoutFirst(const std::string& cols) { return cols.substr(cols.find(',') + 2); }

}  // namespace

void addProgramViews(std::vector<std::string>& s) {
    std::string cols = "OWNER, NAME, TYPE, LINE, TEXT";
    family(s, "source", cols,
           std::string("SELECT u.name, o.name, ") + kCodeType +
               ", src.line, src.source FROM sys.source$ src, sys.obj$ o, sys.user$ u "
               "WHERE src.obj# = o.obj# AND o.owner# = u.user#",
           withoutFirst(cols), "owner");

    cols = "OWNER, NAME, TYPE, SEQUENCE, LINE, POSITION, TEXT";
    family(s, "errors", cols,
           std::string("SELECT u.name, o.name, ") + kCodeType +
               ", e.sequence#, e.line, e.position#, e.text FROM sys.error$ e, sys.obj$ o, sys.user$ u "
               "WHERE e.obj# = o.obj# AND o.owner# = u.user#",
           withoutFirst(cols), "owner");

    cols = "OWNER, NAME, TYPE, REFERENCED_OWNER, REFERENCED_NAME, REFERENCED_TYPE, REFERENCED_LINK_NAME, "
           "DEPENDENCY_TYPE";
    std::string refType = std::string(kCodeType).replace(std::string(kCodeType).find("o.type#"), 7, "p.type#");
    family(s, "dependencies", cols,
           std::string("SELECT u.name, o.name, ") + kCodeType + ", pu.name, CAST(p.name AS VARCHAR2(64)), " + refType +
               ", CAST(p.linkname AS VARCHAR2(128)), CAST(DECODE(BITAND(d.property, 2), 2, 'REF', 'HARD') AS VARCHAR2(4)) "
               "FROM sys.dependency$ d, sys.obj$ o, sys.user$ u, sys.obj$ p, sys.user$ pu "
               "WHERE d.d_obj# = o.obj# AND o.owner# = u.user# AND d.p_obj# = p.obj# AND p.owner# = pu.user#",
           withoutFirst(cols), "owner");

    cols = "OWNER, TRIGGER_NAME, TRIGGER_TYPE, TRIGGERING_EVENT, TABLE_OWNER, BASE_OBJECT_TYPE, TABLE_NAME, "
           "COLUMN_NAME, REFERENCING_NAMES, WHEN_CLAUSE, STATUS, DESCRIPTION, ACTION_TYPE, TRIGGER_BODY";
    family(s, "triggers", cols,
           "SELECT u.name, o.name, CAST(DECODE(t.type#, 0, 'BEFORE STATEMENT', 1, 'BEFORE EACH ROW', "
           "2, 'AFTER STATEMENT', 3, 'AFTER EACH ROW', 4, 'INSTEAD OF', 'UNDEFINED') AS VARCHAR2(16)), "
           "CAST(DECODE(t.insert$ * 100 + t.update$ * 10 + t.delete$, 100, 'INSERT', 10, 'UPDATE', 1, 'DELETE', "
           "110, 'INSERT OR UPDATE', 101, 'INSERT OR DELETE', 11, 'UPDATE OR DELETE', "
           "111, 'INSERT OR UPDATE OR DELETE', NULL) AS VARCHAR2(216)), bu.name, "
           "CAST(DECODE(b.type#, 2, 'TABLE', 4, 'VIEW', NULL, 'SCHEMA', 'TABLE') AS VARCHAR2(16)), b.name, "
           "CAST(NULL AS VARCHAR2(4000)), CAST('REFERENCING NEW AS ' || NVL(t.refnewname, 'NEW') || ' OLD AS ' || "
           "NVL(t.refoldname, 'OLD') AS VARCHAR2(128)), CAST(t.whenclause AS VARCHAR2(4000)), "
           "CAST(DECODE(t.enabled, 0, 'DISABLED', 'ENABLED') AS VARCHAR2(8)), CAST(t.definition AS VARCHAR2(4000)), "
           "CAST('PL/SQL' AS VARCHAR2(11)), t.action# "
           "FROM sys.trigger$ t, sys.obj$ o, sys.user$ u, sys.obj$ b, sys.user$ bu "
           "WHERE t.obj# = o.obj# AND o.owner# = u.user# AND b.obj#(+) = t.baseobject AND bu.user#(+) = b.owner#",
           withoutFirst(cols), "owner");

    cols = "TRIGGER_OWNER, TRIGGER_NAME, TABLE_OWNER, TABLE_NAME, COLUMN_NAME, COLUMN_LIST, COLUMN_USAGE";
    std::string triggerCols =
        "SELECT u.name, o.name, bu.name, b.name, CAST(c.name AS VARCHAR2(4000)), "
        "CAST(DECODE(BITAND(tc.type#, 1024), 1024, 'YES', 'NO') AS VARCHAR2(3)), "
        "CAST(DECODE(BITAND(tc.type#, 31), 5, 'NEW IN', 6, 'OLD IN', 7, 'NEW IN OLD IN', 9, 'NEW OUT', "
        "13, 'NEW IN OUT', 14, 'NEW OUT OLD IN', 15, 'NEW IN OUT OLD IN', NULL) AS VARCHAR2(17)) "
        "FROM sys.triggercol$ tc, sys.trigger$ t, sys.obj$ o, sys.user$ u, sys.obj$ b, sys.user$ bu, sys.col$ c "
        "WHERE tc.obj# = t.obj# AND t.obj# = o.obj# AND o.owner# = u.user# AND t.baseobject = b.obj# "
        "AND b.owner# = bu.user# AND c.obj# = b.obj# AND c.intcol# = tc.intcol#";
    s.push_back("CREATE VIEW sys.dba_trigger_cols (" + cols + ") AS " + triggerCols);
    s.push_back("CREATE VIEW sys.all_trigger_cols (" + cols + ") AS " + triggerCols + " AND " + canSeeObject());
    s.push_back("CREATE VIEW sys.user_trigger_cols (" + cols + ") AS SELECT " + cols +
                " FROM sys.dba_trigger_cols WHERE trigger_owner = USER");

    std::string links = "FROM sys.link$ l, sys.user$ u WHERE l.owner# = u.user#";
    s.push_back("CREATE VIEW sys.dba_db_links (OWNER, DB_LINK, USERNAME, HOST, CREATED) AS "
                "SELECT u.name, l.name, l.userid, l.host, l.ctime " + links);
    s.push_back("CREATE VIEW sys.all_db_links (OWNER, DB_LINK, USERNAME, HOST, CREATED) AS "
                "SELECT u.name, l.name, l.userid, l.host, l.ctime " + links + " AND l.owner# IN (UID, 1)");
    s.push_back("CREATE VIEW sys.user_db_links (DB_LINK, USERNAME, PASSWORD, HOST, CREATED) AS "
                "SELECT l.name, l.userid, l.password, l.host, l.ctime " + links + " AND l.owner# = UID");

    cols = "OWNER, LIBRARY_NAME, FILE_SPEC, DYNAMIC, STATUS";
    family(s, "libraries", cols,
           "SELECT u.name, o.name, l.filespec, CAST(DECODE(BITAND(l.property, 1), 0, 'Y', 'N') AS VARCHAR2(1)), "
           "CAST(DECODE(o.status, 1, 'VALID', 'INVALID') AS VARCHAR2(7)) "
           "FROM sys.library$ l, sys.obj$ o, sys.user$ u WHERE l.obj# = o.obj# AND o.owner# = u.user#",
           withoutFirst(cols), "owner");

    // Arguments of stored routines: a packaged routine is named by PROCEDURE$
    // under the package's object. There is no DBA_ARGUMENTS.
    cols = "OWNER, OBJECT_NAME, PACKAGE_NAME, OBJECT_ID, OVERLOAD, ARGUMENT_NAME, POSITION, SEQUENCE, DATA_LEVEL, "
           "DATA_TYPE, DEFAULT_VALUE, DEFAULT_LENGTH, IN_OUT, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, RADIX, "
           "CHARACTER_SET_NAME, TYPE_OWNER, TYPE_NAME, TYPE_SUBNAME, TYPE_LINK, PLS_TYPE";
    std::string args =
        "SELECT u.name, CAST(NVL(a.procedure$, o.name) AS VARCHAR2(30)), "
        "CAST(DECODE(a.procedure$, NULL, NULL, o.name) AS VARCHAR2(30)), o.obj#, "
        "CAST(DECODE(a.overload#, 0, NULL, TO_CHAR(a.overload#)) AS VARCHAR2(40)), a.argument, a.position#, "
        "a.sequence#, a.level#, CAST(DECODE(a.type#, 0, NULL, 1, 'VARCHAR2', 2, 'NUMBER', 3, 'BINARY_INTEGER', "
        "8, 'LONG', 11, 'ROWID', 12, 'DATE', 23, 'RAW', 24, 'LONG RAW', 58, 'OPAQUE/XMLTYPE', 69, 'ROWID', "
        "96, 'CHAR', 102, 'REF CURSOR', 104, 'UROWID', 106, 'MLSLABEL', 110, 'REF', 111, 'REF', 112, 'CLOB', "
        "113, 'BLOB', 114, 'BFILE', 121, 'OBJECT', 122, 'TABLE', 123, 'VARRAY', 250, 'PL/SQL RECORD', "
        "251, 'PL/SQL TABLE', 252, 'PL/SQL BOOLEAN', 'UNDEFINED') AS VARCHAR2(30)), a.default$, a.deflength, "
        "CAST(DECODE(a.in_out, NULL, 'IN', 1, 'OUT', 2, 'IN/OUT', 'Undefined') AS VARCHAR2(9)), a.length, "
        "a.precision#, a.scale, a.radix, CAST(DECODE(a.charsetform, 1, 'CHAR_CS', 2, 'NCHAR_CS', NULL) AS "
        "VARCHAR2(44)), a.type_owner, a.type_name, a.type_subname, a.type_linkname, a.pls_type "
        "FROM sys.argument$ a, sys.obj$ o, sys.user$ u WHERE a.obj# = o.obj# AND o.owner# = u.user#";
    s.push_back("CREATE VIEW sys.all_arguments (" + cols + ") AS " + args + " AND " + canSeeObject());
    s.push_back("CREATE VIEW sys.user_arguments (" + withoutFirst(cols) + ") AS SELECT " + withoutFirst(cols) +
                " FROM sys.all_arguments WHERE owner = USER");

    cols = "JOB, LOG_USER, PRIV_USER, SCHEMA_USER, LAST_DATE, LAST_SEC, THIS_DATE, THIS_SEC, NEXT_DATE, NEXT_SEC, "
           "TOTAL_TIME, BROKEN, INTERVAL, FAILURES, WHAT, NLS_ENV, MISC_ENV, INSTANCE";
    std::string jobs =
        "SELECT j.job, j.lowner, j.powner, j.cowner, j.last_date, CAST(TO_CHAR(j.last_date, 'HH24:MI:SS') AS VARCHAR2(8)), "
        "j.this_date, CAST(TO_CHAR(j.this_date, 'HH24:MI:SS') AS VARCHAR2(8)), j.next_date, "
        "CAST(TO_CHAR(j.next_date, 'HH24:MI:SS') AS VARCHAR2(8)), "
        "j.total + DECODE(j.this_date, NULL, 0, (SYSDATE - j.this_date) * 86400), "
        "CAST(DECODE(BITAND(j.flag, 1), 0, 'N', 'Y') AS VARCHAR2(1)), j.interval#, j.failures, j.what, j.nlsenv, "
        "j.env, NVL(j.field1, 0) FROM sys.job$ j";
    s.push_back("CREATE VIEW sys.dba_jobs (" + cols + ") AS " + jobs);
    s.push_back("CREATE VIEW sys.user_jobs (" + cols + ") AS " + jobs + " WHERE j.powner = USER");

    s.push_back(
        "CREATE VIEW sys.dba_rollback_segs (SEGMENT_NAME, OWNER, TABLESPACE_NAME, SEGMENT_ID, FILE_ID, BLOCK_ID, "
        "INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE, STATUS, INSTANCE_NUM, RELATIVE_FNO) AS "
        "SELECT un.name, CAST(DECODE(un.user#, 1, 'PUBLIC', 'SYS') AS VARCHAR2(6)), ts.name, un.us#, un.file#, "
        "un.block#, s.iniexts * ts.blocksize, s.extsize * ts.blocksize, s.minexts, s.maxexts, s.extpct, "
        "CAST(DECODE(un.status$, 1, 'INVALID', 2, 'OFFLINE', 3, 'ONLINE', 4, 'UNDEFINED', 5, 'NEEDS RECOVERY', "
        "6, 'PARTLY AVAILABLE', 'UNDEFINED') AS VARCHAR2(16)), CAST(TO_CHAR(un.inst#) AS VARCHAR2(40)), f.relfile# "
        "FROM sys.undo$ un, sys.seg$ s, sys.ts$ ts, sys.file$ f "
        "WHERE s.file# = un.file# AND s.block# = un.block# AND un.ts# = ts.ts# AND un.file# = f.file#");

    cols = "OWNER, TYPE_NAME, TYPE_OID, TYPECODE, ATTRIBUTES, METHODS, PREDEFINED, INCOMPLETE";
    family(s, "types", cols,
           "SELECT u.name, o.name, t.toid, CAST(DECODE(t.typecode, 108, 'OBJECT', 122, 'COLLECTION', 'UNKNOWN') "
           "AS VARCHAR2(30)), t.attributes, t.methods, CAST('NO' AS VARCHAR2(3)), "
           "CAST(DECODE(o.status, 1, 'NO', 'YES') AS VARCHAR2(3)) "
           "FROM sys.type$ t, sys.obj$ o, sys.user$ u WHERE o.oid$ = t.toid AND o.type# = 13 AND o.owner# = u.user#",
           withoutFirst(cols), "owner");

    cols = "OWNER, TYPE_NAME, ATTR_NAME, ATTR_TYPE_MOD, ATTR_TYPE_OWNER, ATTR_TYPE_NAME, LENGTH, PRECISION, SCALE, "
           "CHARACTER_SET_NAME, ATTR_NO";
    family(s, "type_attrs", cols,
           "SELECT u.name, o.name, a.name, CAST(NULL AS VARCHAR2(7)), CAST(NULL AS VARCHAR2(30)), "
           "CAST(DECODE(a.type#, 1, 'VARCHAR2', 2, DECODE(a.scale, NULL, DECODE(a.precision#, NULL, 'NUMBER', "
           "'FLOAT'), 'NUMBER'), 12, 'DATE', 23, 'RAW', 96, 'CHAR', 112, 'CLOB', 113, 'BLOB', 'UNDEFINED') "
           "AS VARCHAR2(30)), DECODE(a.type#, 1, a.length, 96, a.length, 23, a.length, NULL), a.precision#, a.scale, "
           "CAST(DECODE(a.type#, 1, 'CHAR_CS', 96, 'CHAR_CS', 112, 'CHAR_CS', NULL) AS VARCHAR2(44)), a.attribute# "
           "FROM sys.attribute$ a, sys.obj$ o, sys.user$ u WHERE o.oid$ = a.toid AND o.type# = 13 "
           "AND o.owner# = u.user#",
           withoutFirst(cols), "owner");

    cols = "OWNER, TABLE_NAME, PARTITIONING_TYPE, SUBPARTITIONING_TYPE, PARTITION_COUNT, DEF_SUBPARTITION_COUNT, "
           "PARTITIONING_KEY_COUNT, SUBPARTITIONING_KEY_COUNT, DEF_TABLESPACE_NAME, DEF_PCT_FREE, DEF_PCT_USED, "
           "DEF_INI_TRANS, DEF_MAX_TRANS, DEF_INITIAL_EXTENT, DEF_NEXT_EXTENT, DEF_MIN_EXTENTS, DEF_MAX_EXTENTS, "
           "DEF_PCT_INCREASE, DEF_FREELISTS, DEF_FREELIST_GROUPS, DEF_LOGGING, DEF_BUFFER_POOL";
    family(s, "part_tables", cols,
           "SELECT u.name, o.name, CAST(DECODE(po.parttype, 1, 'RANGE', 2, 'HASH', 'UNKNOWN') AS VARCHAR2(7)), "
           "CAST('NONE' AS VARCHAR2(7)), po.partcnt, 0, po.partkeycols, 0, ts.name, po.defpctfree, po.defpctused, "
           "po.definitrans, po.defmaxtrans, CAST('DEFAULT' AS VARCHAR2(40)), CAST('DEFAULT' AS VARCHAR2(40)), "
           "CAST('DEFAULT' AS VARCHAR2(40)), CAST('DEFAULT' AS VARCHAR2(40)), CAST('DEFAULT' AS VARCHAR2(40)), "
           "po.deflists, po.defgroups, CAST(DECODE(po.deflogging, 0, 'NONE', 1, 'YES', 2, 'NO', 'UNKNOWN') "
           "AS VARCHAR2(7)), CAST('DEFAULT' AS VARCHAR2(7)) "
           "FROM sys.partobj$ po, sys.obj$ o, sys.user$ u, sys.ts$ ts "
           "WHERE po.obj# = o.obj# AND o.type# = 2 AND o.owner# = u.user# AND ts.ts#(+) = po.defts#",
           withoutFirst(cols), "owner");

    cols = "TABLE_OWNER, TABLE_NAME, COMPOSITE, PARTITION_NAME, SUBPARTITION_COUNT, HIGH_VALUE, HIGH_VALUE_LENGTH, "
           "PARTITION_POSITION, TABLESPACE_NAME, PCT_FREE, PCT_USED, INI_TRANS, MAX_TRANS, INITIAL_EXTENT, "
           "NEXT_EXTENT, MIN_EXTENT, MAX_EXTENT, PCT_INCREASE, FREELISTS, FREELIST_GROUPS, LOGGING, NUM_ROWS, BLOCKS, "
           "EMPTY_BLOCKS, AVG_SPACE, CHAIN_CNT, AVG_ROW_LEN, SAMPLE_SIZE, LAST_ANALYZED, BUFFER_POOL, GLOBAL_STATS, "
           "USER_STATS";
    family(s, "tab_partitions", cols,
           "SELECT u.name, o.name, CAST('NO' AS VARCHAR2(3)), po.subname, 0, tp.hiboundval, tp.hiboundlen, tp.part#, "
           "ts.name, tp.pctfree$, tp.pctused$, tp.initrans, tp.maxtrans, s.iniexts * ts.blocksize, "
           "s.extsize * ts.blocksize, s.minexts, s.maxexts, s.extpct, DECODE(NVL(s.lists, 0), 0, 1, s.lists), "
           "DECODE(NVL(s.groups, 0), 0, 1, s.groups), CAST(DECODE(BITAND(tp.flags, 4), 4, 'NO', 'YES') AS VARCHAR2(7)), "
           "tp.rowcnt, tp.blkcnt, tp.empcnt, tp.avgspc, tp.chncnt, tp.avgrln, tp.samplesize, tp.analyzetime, "
           "CAST(DECODE(s.cachehint, 1, 'KEEP', 2, 'RECYCLE', 'DEFAULT') AS VARCHAR2(7)), CAST('NO' AS VARCHAR2(3)), "
           "CAST('NO' AS VARCHAR2(3)) "
           "FROM sys.tabpart$ tp, sys.obj$ po, sys.obj$ o, sys.user$ u, sys.ts$ ts, sys.seg$ s "
           "WHERE tp.obj# = po.obj# AND tp.bo# = o.obj# AND o.owner# = u.user# AND tp.ts# = ts.ts# "
           "AND s.hwmincr(+) = tp.dataobj#",
           withoutFirst(cols), "table_owner");

    cols = "OWNER, NAME, TABLE_NAME, MASTER_VIEW, MASTER_OWNER, MASTER, MASTER_LINK, CAN_USE_LOG, UPDATABLE, "
           "REFRESH_METHOD, LAST_REFRESH, ERROR, FR_OPERATIONS, CR_OPERATIONS, TYPE, NEXT, START_WITH, "
           "REFRESH_GROUP, UPDATE_TRIG, UPDATE_LOG, QUERY, MASTER_ROLLBACK_SEG, STATUS, REFRESH_MODE, PREBUILT";
    s.push_back(
        "CREATE VIEW sys.dba_snapshots (" + cols + ") AS "
        "SELECT s.sowner, s.vname, s.tname, s.mview, s.mowner, s.master, s.mlink, "
        "CAST(DECODE(BITAND(s.flag, 1), 0, 'NO', 'YES') AS VARCHAR2(3)), "
        "CAST(DECODE(BITAND(s.flag, 2), 0, 'NO', 'YES') AS VARCHAR2(3)), "
        "CAST(DECODE(BITAND(s.flag, 32), 32, 'PRIMARY KEY', DECODE(BITAND(s.flag, 16), 16, 'ROWID', 'JOIN VIEW')) "
        "AS VARCHAR2(11)), s.snaptime, s.error#, s.fr_ops, s.cr_ops, "
        "CAST(DECODE(s.auto_fast, 'C', 'COMPLETE', 'F', 'FAST', '?', 'FORCE', 'N', 'NEVER', 'ERROR') AS VARCHAR2(8)), "
        "s.auto_fun, s.auto_date, s.refgroup, s.ustrg, s.uslog, s.query_txt, s.mas_roll_seg, "
        "CAST(DECODE(s.status, 0, 'VALID', 1, 'INVALID', 'UNKNOWN') AS VARCHAR2(7)), "
        "CAST(DECODE(s.refmode, 1, 'COMMIT', 2, 'NEVER', 'DEMAND') AS VARCHAR2(8)), "
        "CAST(DECODE(BITAND(s.flag, 64), 0, 'NO', 'YES') AS VARCHAR2(3)) FROM sys.snap$ s");
    // A snapshot is visible where its container table is.
    s.push_back("CREATE VIEW sys.all_snapshots (" + cols + ") AS SELECT " + cols +
                " FROM sys.dba_snapshots d WHERE EXISTS (SELECT 1 FROM sys.obj$ o, sys.user$ u "
                "WHERE o.owner# = u.user# AND u.name = d.owner AND o.name = d.table_name AND o.type# = 2 AND " +
                canSeeObject() + ")");
    s.push_back("CREATE VIEW sys.user_snapshots (" + cols + ") AS SELECT " + cols +
                " FROM sys.dba_snapshots WHERE owner = USER");

    cols = "OWNER, NAME, OBJECT_TYPE, COLUMN_NAME, COLUMN_POSITION";
    family(s, "part_key_columns", cols,
           "SELECT u.name, o.name, CAST(DECODE(o.type#, 2, 'TABLE', 'INDEX') AS CHAR(5)), c.name, pc.pos# "
           "FROM sys.partcol$ pc, sys.obj$ o, sys.user$ u, sys.col$ c "
           "WHERE pc.obj# = o.obj# AND o.owner# = u.user# AND c.obj# = pc.obj# AND c.intcol# = pc.intcol#",
           withoutFirst(cols), "owner");
}

}  // namespace orvixdb::cat
