// Dictionary views over users, roles, grants, profiles and quotas.
#include "bootstrap_scripts.h"

namespace orvixdb::cat {

// Builds an SQL condition that is true when column holds UID, 1, or a role reached through up to
// four nested SYSAUTH$ grants. For column x the result is "(x IN (UID, 1) OR x IN (L1) OR x IN
// (L2) OR x IN (L3) OR x IN (L4))", where each L wraps the one before as its grantee list.
std::string currentGrantees(const std::string& column) {
    // The current user, PUBLIC, and the roles reachable from them. Role
    // grants are followed four levels deep, which covers the predefined
    // roles (DBA -> SELECT_CATALOG_ROLE) and ordinary role hierarchies.
    std::string level = "SELECT r1.privilege# FROM sys.sysauth$ r1 WHERE r1.privilege# > 1 AND r1.grantee# IN (UID, 1)";
    // privilege# > 1 follows only role grants: the negative system-privilege numbers and 1 itself
    // are never treated as roles.
    std::string out = "(" + column + " IN (UID, 1) OR " + column + " IN (" + level + ")";
    for (int depth = 2; depth <= 4; ++depth) {
        // Each depth gets its own alias (r2, r3, r4), so every nested subquery names its own
        // SYSAUTH$ row.
        std::string a = "r" + std::to_string(depth);
        level = "SELECT " + a + ".privilege# FROM sys.sysauth$ " + a + " WHERE " + a + ".privilege# > 1 AND " + a +
                ".grantee# IN (" + level + ")";
        // level now contains every shallower level inside it, so the string grows with each pass
        // and depth 4 is the longest.
        out += " OR " + column + " IN (" + level + ")";
    }
    // Closes the parenthesis opened at the start, so callers can append the whole result after AND
    // or OR.
    return out + ")";
}

// The caller's query must bind the alias o to OBJ$. The object counts as visible if UID or 1 owns
// it, if any current grantee holds an object grant on it, or if any current grantee holds one of
// the four listed system privileges.
std::string canSeeObject() {
    return "(o.owner# IN (UID, 1) "
           "OR EXISTS (SELECT 1 FROM sys.objauth$ oa WHERE oa.obj# = o.obj# AND " + currentGrantees("oa.grantee#") + ") "
           "OR EXISTS (SELECT 1 FROM sys.sysauth$ sa WHERE sa.privilege# IN (-47, -48, -49, -50) AND " +
           currentGrantees("sa.grantee#") + "))";
}

void addSecurityViews(std::vector<std::string>& s) {
    s.push_back(
        "CREATE VIEW sys.user_users (USERNAME, USER_ID, ACCOUNT_STATUS, LOCK_DATE, EXPIRY_DATE, DEFAULT_TABLESPACE, "
        "TEMPORARY_TABLESPACE, CREATED, INITIAL_RSRC_CONSUMER_GROUP, EXTERNAL_NAME) AS "
        "SELECT username, user_id, account_status, lock_date, expiry_date, default_tablespace, temporary_tablespace, "
        "created, initial_rsrc_consumer_group, external_name FROM sys.dba_users WHERE username = USER");

    // This base ends in a bare WHERE clause so that user_sys_privs can extend it with AND.
    std::string sysPrivs =
        "SELECT u.name, m.name, CAST(DECODE(sa.option$, 1, 'YES', 'NO') AS VARCHAR2(3)) "
        "FROM sys.sysauth$ sa, sys.user$ u, sys.system_privilege_map m "
        "WHERE sa.grantee# = u.user# AND sa.privilege# = m.privilege";
    s.push_back("CREATE VIEW sys.dba_sys_privs (GRANTEE, PRIVILEGE, ADMIN_OPTION) AS " + sysPrivs);
    // Only direct grants to the user or to 1 are listed; privileges that come through roles are
    // not.
    s.push_back("CREATE VIEW sys.user_sys_privs (USERNAME, PRIVILEGE, ADMIN_OPTION) AS " + sysPrivs +
                " AND sa.grantee# IN (UID, 1)");

    // DEFAULT_ROLE follows USER$.DEFROLE. Mode 0 gives NO and mode 1 gives YES. Mode 2 gives YES
    // only when a matching DEFROLE$ row exists, and mode 3 gives YES only when none exists. The
    // outer join keeps grants that have no DEFROLE$ row, leaving dr.role# NULL. r.type# = 0 keeps
    // roles only, because insertRole writes 0 and insertUser writes 1.
    s.push_back(
        "CREATE VIEW sys.dba_role_privs (GRANTEE, GRANTED_ROLE, ADMIN_OPTION, DEFAULT_ROLE) AS "
        "SELECT u.name, r.name, CAST(DECODE(sa.option$, 1, 'YES', 'NO') AS VARCHAR2(3)), "
        "CAST(DECODE(u.defrole, 0, 'NO', 1, 'YES', 2, DECODE(dr.role#, NULL, 'NO', 'YES'), "
        "3, DECODE(dr.role#, NULL, 'YES', 'NO'), 'NO') AS VARCHAR2(3)) "
        "FROM sys.sysauth$ sa, sys.user$ u, sys.user$ r, sys.defrole$ dr "
        "WHERE sa.grantee# = u.user# AND sa.privilege# = r.user# AND r.type# = 0 "
        "AND dr.user#(+) = sa.grantee# AND dr.role#(+) = sa.privilege#");
    // This filters on names, not numbers: the session user's rows plus those granted to PUBLIC.
    s.push_back(
        "CREATE VIEW sys.user_role_privs (USERNAME, GRANTED_ROLE, ADMIN_OPTION, DEFAULT_ROLE, OS_GRANTED) AS "
        "SELECT grantee, granted_role, admin_option, default_role, CAST('NO' AS VARCHAR2(3)) "
        "FROM sys.dba_role_privs WHERE grantee IN (USER, 'PUBLIC')");
    // A NULL password shows NO, EXTERNAL and GLOBAL show as stored, and any other stored value
    // shows YES. Row 1 is left out.
    s.push_back(
        "CREATE VIEW sys.dba_roles (ROLE, PASSWORD_REQUIRED) AS "
        "SELECT u.name, CAST(DECODE(u.password, NULL, 'NO', 'EXTERNAL', 'EXTERNAL', 'GLOBAL', 'GLOBAL', 'YES') "
        "AS VARCHAR2(8)) FROM sys.user$ u WHERE u.type# = 0 AND u.user# <> 1");

    // This FROM/WHERE tail is shared by all table-privilege views. col# IS NULL keeps table-wide
    // grants, because column grants go through colPrivs below.
    std::string tabPrivs =
        "FROM sys.objauth$ oa, sys.obj$ o, sys.user$ u, sys.user$ ur, sys.user$ ue, sys.table_privilege_map tpm "
        "WHERE oa.obj# = o.obj# AND o.owner# = u.user# AND oa.grantor# = ur.user# AND oa.grantee# = ue.user# "
        "AND oa.col# IS NULL AND oa.privilege# = tpm.privilege";
    // grantObjectPrivilege stores 1 or NULL in option$, and NULL falls through to NO.
    const char* grantable = "CAST(DECODE(oa.option$, 1, 'YES', 'NO') AS VARCHAR2(3))";
    s.push_back(std::string("CREATE VIEW sys.dba_tab_privs (GRANTEE, OWNER, TABLE_NAME, GRANTOR, PRIVILEGE, GRANTABLE) "
                            "AS SELECT ue.name, u.name, o.name, ur.name, tpm.name, ") + grantable + " " + tabPrivs);
    // UID is compared directly, so grants received through PUBLIC or a role do not appear here.
    s.push_back(std::string("CREATE VIEW sys.user_tab_privs (GRANTEE, OWNER, TABLE_NAME, GRANTOR, PRIVILEGE, GRANTABLE) "
                            "AS SELECT ue.name, u.name, o.name, ur.name, tpm.name, ") + grantable + " " + tabPrivs +
                " AND UID IN (oa.grantor#, oa.grantee#, o.owner#)");
    // Grantor and owner match on UID alone, but the grantee side also accepts 1 and reachable
    // roles.
    s.push_back(std::string("CREATE VIEW sys.all_tab_privs (GRANTOR, GRANTEE, TABLE_SCHEMA, TABLE_NAME, PRIVILEGE, "
                            "GRANTABLE) AS SELECT ur.name, ue.name, u.name, o.name, tpm.name, ") + grantable + " " +
                tabPrivs + " AND (UID IN (oa.grantor#, o.owner#) OR " + currentGrantees("oa.grantee#") + ")");

    // Grants made and received, table-wide.
    std::string tabSelect = std::string("ue.name, u.name, o.name, ur.name, tpm.name, ") + grantable + " " + tabPrivs;
    s.push_back("CREATE VIEW sys.all_tab_privs_made (GRANTEE, OWNER, TABLE_NAME, GRANTOR, PRIVILEGE, GRANTABLE) AS "
                "SELECT " + tabSelect + " AND UID IN (oa.grantor#, o.owner#)");
    // "Received" means granted to the user, to 1, or to any role reachable from them.
    s.push_back("CREATE VIEW sys.all_tab_privs_recd (GRANTEE, OWNER, TABLE_NAME, GRANTOR, PRIVILEGE, GRANTABLE) AS "
                "SELECT " + tabSelect + " AND " + currentGrantees("oa.grantee#"));
    // The OWNER column is dropped here, because the owner is always the session user.
    s.push_back(std::string("CREATE VIEW sys.user_tab_privs_made (GRANTEE, TABLE_NAME, GRANTOR, PRIVILEGE, GRANTABLE) "
                            "AS SELECT ue.name, o.name, ur.name, tpm.name, ") + grantable + " " + tabPrivs +
                " AND o.owner# = UID");
    s.push_back(std::string("CREATE VIEW sys.user_tab_privs_recd (OWNER, TABLE_NAME, GRANTOR, PRIVILEGE, GRANTABLE) "
                            "AS SELECT u.name, o.name, ur.name, tpm.name, ") + grantable + " " + tabPrivs +
                " AND oa.grantee# = UID");

    // Column grants: OBJAUTH$ rows that name a column (COL# of COL$).
    std::string colPrivs =
        "FROM sys.objauth$ oa, sys.obj$ o, sys.user$ u, sys.user$ ur, sys.user$ ue, sys.col$ c, "
        "sys.table_privilege_map tpm "
        "WHERE oa.obj# = o.obj# AND o.owner# = u.user# AND oa.grantor# = ur.user# AND oa.grantee# = ue.user# "
        "AND oa.col# IS NOT NULL AND c.obj# = oa.obj# AND c.col# = oa.col# AND oa.privilege# = tpm.privilege";
    // Column names come from joining COL$ on both OBJ# and COL#; a grant whose column has no COL$
    // row drops out.
    std::string colSelect = std::string("ue.name, u.name, o.name, c.name, ur.name, tpm.name, ") + grantable + " " + colPrivs;
    // The headings must stay in the same order as the colSelect list.
    const char* colHeads = "(GRANTEE, OWNER, TABLE_NAME, COLUMN_NAME, GRANTOR, PRIVILEGE, GRANTABLE)";
    s.push_back(std::string("CREATE VIEW sys.dba_col_privs ") + colHeads + " AS SELECT " + colSelect);
    s.push_back(std::string("CREATE VIEW sys.user_col_privs ") + colHeads + " AS SELECT " + colSelect +
                " AND UID IN (oa.grantor#, oa.grantee#, o.owner#)");
    s.push_back(std::string("CREATE VIEW sys.all_col_privs (GRANTOR, GRANTEE, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, "
                            "PRIVILEGE, GRANTABLE) AS SELECT ur.name, ue.name, u.name, o.name, c.name, tpm.name, ") +
                grantable + " " + colPrivs + " AND (UID IN (oa.grantor#, o.owner#) OR " +
                currentGrantees("oa.grantee#") + ")");
    s.push_back(std::string("CREATE VIEW sys.all_col_privs_made ") + colHeads + " AS SELECT " + colSelect +
                " AND UID IN (oa.grantor#, o.owner#)");
    s.push_back(std::string("CREATE VIEW sys.all_col_privs_recd ") + colHeads + " AS SELECT " + colSelect + " AND " +
                currentGrantees("oa.grantee#"));
    s.push_back(std::string("CREATE VIEW sys.user_col_privs_made (GRANTEE, TABLE_NAME, COLUMN_NAME, GRANTOR, PRIVILEGE, "
                            "GRANTABLE) AS SELECT ue.name, o.name, c.name, ur.name, tpm.name, ") +
                grantable + " " + colPrivs + " AND o.owner# = UID");
    s.push_back(std::string("CREATE VIEW sys.user_col_privs_recd (OWNER, TABLE_NAME, COLUMN_NAME, GRANTOR, PRIVILEGE, "
                            "GRANTABLE) AS SELECT u.name, o.name, c.name, ur.name, tpm.name, ") +
                grantable + " " + colPrivs + " AND oa.grantee# = UID");

    // What the session may do now: its enabled roles and system privileges.
    s.push_back("CREATE VIEW sys.session_roles (ROLE) AS SELECT u.name FROM sys.user$ u, sys.x$kzsro r "
                "WHERE u.user# = r.kzsrorol");
    // The privilege names come from SYSTEM_PRIVILEGE_MAP; only numbers listed in sys.x$kzspr are
    // kept.
    s.push_back("CREATE VIEW sys.session_privs (PRIVILEGE) AS SELECT m.name FROM sys.system_privilege_map m "
                "WHERE m.privilege IN (SELECT p.kzsprprv FROM sys.x$kzspr p)");

    // A LIMIT# of 0 shows DEFAULT. 2147483647 shows UNLIMITED, except for PASSWORD resource 4,
    // which shows NULL. PASSWORD resources 1, 2, 5 and 6 are divided by 86400, so 604800 reads 7
    // and 43200 reads 0.5. Every other value is shown as stored.
    s.push_back(
        "CREATE VIEW sys.dba_profiles (PROFILE, RESOURCE_NAME, RESOURCE_TYPE, LIMIT) AS "
        "SELECT n.name, m.name, CAST(DECODE(p.type#, 0, 'KERNEL', 'PASSWORD') AS VARCHAR2(8)), "
        "CAST(DECODE(p.limit#, 0, 'DEFAULT', 2147483647, DECODE(p.type#, 1, DECODE(p.resource#, 4, 'NULL', "
        "'UNLIMITED'), 'UNLIMITED'), DECODE(p.type#, 1, DECODE(p.resource#, 1, TO_CHAR(p.limit# / 86400), "
        "2, TO_CHAR(p.limit# / 86400), 5, TO_CHAR(p.limit# / 86400), 6, TO_CHAR(p.limit# / 86400), "
        "TO_CHAR(p.limit#)), TO_CHAR(p.limit#))) AS VARCHAR2(40)) "
        "FROM sys.profile$ p, sys.profname$ n, sys.resource_map m "
        "WHERE p.profile# = n.profile# AND p.resource# = m.resource# AND p.type# = m.type#");

    std::string quotas =
        "FROM sys.tsq$ q, sys.ts$ ts, sys.user$ u WHERE q.ts# = ts.ts# AND q.user# = u.user#";
    // Adds up the blocks of every SEG$ segment for this user and tablespace; NVL turns "no
    // segments" into 0.
    std::string used = "NVL((SELECT SUM(g.blocks) FROM sys.seg$ g WHERE g.user# = q.user# AND g.ts# = q.ts#), 0)";
    // MAX_BYTES keeps -1, the unlimited value from setQuota, instead of scaling it. For example,
    // maxblocks 128 with blocksize 8192 gives 1048576.
    std::string quotaCols = used + " * ts.blocksize, DECODE(q.maxblocks, -1, -1, q.maxblocks * ts.blocksize), " +
                            used + ", q.maxblocks ";
    s.push_back("CREATE VIEW sys.dba_ts_quotas (TABLESPACE_NAME, USERNAME, BYTES, MAX_BYTES, BLOCKS, MAX_BLOCKS) AS "
                "SELECT ts.name, u.name, " + quotaCols + quotas);
    // The quotas tail ends in a WHERE clause, so the filter on the session user can be appended
    // with AND.
    s.push_back("CREATE VIEW sys.user_ts_quotas (TABLESPACE_NAME, BYTES, MAX_BYTES, BLOCKS, MAX_BLOCKS) AS "
                "SELECT ts.name, " + quotaCols + quotas + " AND q.user# = UID");
}

}  // namespace orvixdb::cat
