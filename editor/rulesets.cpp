/*
 * Builds the colouring rule sets for SQL text and for execution-plan text. Keyword tables are
 * plain C string arrays turned into QStringLists on demand, and three helpers each append one rule
 * of a given drawing type, priority and colour to a TDrawRules. The full and compact SQL sets
 * share one layout in sqlRules and differ only in the word lists passed in; the compact variant
 * can move "OLD" to the other list. Each call builds a fresh set, so callers may change the
 * result.
 */
#include "editor/rulesets.h"

namespace orvix {

namespace {

// The rule built from this table is the only one created with partWord set.
const char *const kOperators[] = {
    "<", ">", ":", "+", "-", "=", "(", ")", ".", "/", "%",
};
// Coloured red at ZOrder 1, the lowest SQL priority, the same colour as the operators.
const char *const kLogicalWords[] = {
    "NOT", "AND", "OR", "IN", "ANY", "SOME", "ALL", "BETWEEN", "EXISTS", "LIKE", "IS", "NULL",
    "UNION", "INTERSECT", "MINUS", "PRIOR", "DISTINCT", "MOD", "XOR",
};
// Coloured blue at ZOrder 3. Some words, such as "NEW" and "TO", are also in the SQL table; both
// rules then produce a token for the word and the merge keeps one by Kind.
const char *const kPlsqlWords[] = {
    "ABORT", "ACCEPT", "ARRAY", "ARRAYLEN", "ASSERT", "ASSIGN", "AUTHORIZATION", "AVG",
    "BASE_TABLE", "BEGIN", "BINARY_INTEGER", "BODY", "BOOLEAN", "CASE", "CHAR_BASE", "CLOSE",
    "CLUSTERS", "COLAUTH", "COLUMNS", "CONSTANT", "CRASH", "CURRVAL", "CURSOR", "DATA_BASE",
    "DBA", "DEBUGOFF", "DEBUGON", "DECLARE", "DEFINITION", "DELAY", "DELTA", "DESC", "DIGITS",
    "DISPOSE", "DO", "ELSE", "ELSIF", "END", "ENTRY", "EXCEPTION", "EXCEPTION_INIT", "EXIT",
    "FALSE", "FETCH", "FOR", "FORM", "FUNCTION", "GENERIC", "GOTO", "IF", "INDICATOR",
    "INTERFACE", "LIMITED", "LOOP", "MEMBER", "MLSLABEL", "NATURAL", "NATURALN", "NEW",
    "NEXTVAL", "NUMBER_BASE", "OPEN", "OTHERS", "OUT", "PACKAGE", "PLS_INTEGER", "POSITIVE",
    "POSITIVEN", "PRAGMA", "PROCEDURE", "RAISE", "RANGE", "RECORD", "RELEASE", "REM", "REMR",
    "RETURN", "REVERSE", "ROWTYPE", "RUN", "SAVEPOINT", "SCHEMA", "SEPARATE", "SEPERATE",
    "SIGNTYPE", "SPACE", "SQL", "SQLCODE", "SQLERRM", "STATEMENT", "STDDEV", "SUBTYPE",
    "TABAUTH", "TASK", "TERMINATE", "THEN", "TO", "TRUE", "TYPE", "USE", "VARIANCE", "VIEWS",
    "WHEN", "WHILE", "WORK",
};
// Coloured purple at ZOrder 2. Adjacent string literals join at compile time, so "SPECIFI"
// "CATION" further down is a single entry.
const char *const kSqlWords[] = {
    "ACCESS", "ACCOUNT", "ACTIVATE", "ADD", "ADMIN", "AFTER", "ALLOCATE", "ALL_ROWS", "ALTER",
    "ANALYZE", "ARCHIVE", "ARCHIVELOG", "AS", "ASC", "AT", "AUDIT", "AUTHENTICATED",
    "AUTOEXTEND", "AUTOMATIC", "BACKUP", "BECOME", "BEFORE", "BFILE", "BITMAP", "BLOB", "BLOCK",
    "BY", "CACHE", "CACHE_INSTANCES", "CANCEL", "CASCADE", "CAST", "CFILE", "CHAINED", "CHANGE",
    "CHAR", "CHARACTER", "CHAR_CS", "CHECK", "CHECKPOINT", "CHOOSE", "CHUNK", "CLEAR", "CLOB",
    "CLONE", "CLOSED_CACHED_OPEN_CURSORS", "CLUSTER", "COALESCE", "COLUMN", "COMMENT", "COMMIT",
    "COMMITTED", "COMPATIBILITY", "COMPILE", "COMPLETE", "COMPOSITE_LIMIT", "COMPRESS",
    "COMPUTE", "CONNECT", "CONNECT_TIME", "CONSTRAINT", "CONSTRAINTS", "CONTENTS", "CONTINUE",
    "CONTROLFILE", "CONVERT", "COST", "COUNT", "CPU_PER_CALL", "CPU_PER_SESSION", "CREATE",
    "CURRENT", "CURRENT_SCHEMA", "CURRENT_USER", "CYCLE", "DANGLING", "DATABASE", "DATAFILE",
    "DATAFILES", "DATAOBJNO", "DATE", "DEALLOCATE", "DEBUG", "DEC", "DECIMAL", "DEFAULT",
    "DEFERRABLE", "DEFERRED", "DEGREE", "DELETE", "DEREF", "DIRECTORY", "DISABLE", "DISCONNECT",
    "DISMOUNT", "DISTRIBUTED", "DML", "DOUBLE", "DROP", "DUMP", "EACH", "ENABLE", "ENFORCE",
    "ESCAPE", "ESTIMATE", "EVENTS", "EXCEPTIONS", "EXCHANGE", "EXCLUDING", "EXCLUSIVE",
    "EXECUTE", "EXEMPT", "EXPIRE", "EXPLAIN", "EXTENT", "EXTENTS", "EXTERNALLY",
    "FAILED_LOGIN_ATTEMPTS", "FAST", "FILE", "FIRST_ROWS", "FLAGGER", "FLOAT", "FLUSH", "FORCE",
    "FOREIGN", "FREELIST", "FREELISTS", "FROM", "FULL", "GLOBAL", "GLOBALLY", "GLOBAL_NAME",
    "GRANT", "GROUP", "GROUPS", "HASH", "HASHKEYS", "HAVING", "HEADER", "HEAP", "IDENTIFIED",
    "IDLE_TIME", "IMMEDIATE", "INCLUDING", "INCREMENT", "INDEX", "INDEXED", "INDEXES",
    "IND_PARTITION", "INITIAL", "INITIALLY", "INITRANS", "INSERT", "INSTANCE", "INSTANCES",
    "INSTEAD", "INT", "INTEGER", "INTERMEDIATE", "INTO", "ISOLATION", "ISOLATION_LEVEL", "KEEP",
    "KEY", "KILL", "LAYER", "LESS", "LEVEL", "LIBRARY", "LIMIT", "LINK", "LIST", "LOB", "LOCAL",
    "LOCK", "LOG", "LOGFILE", "LOGGING", "LOGICAL_READS_PER_CALL", "LOGICAL_READS_PER_SESSION",
    "LONG", "MANAGE", "MASTER", "MAX", "MAXARCHLOGS", "MAXDATAFILES", "MAXEXTENTS",
    "MAXINSTANCES", "MAXLOGFILES", "MAXLOGHISTORY", "MAXLOGMEMBERS", "MAXSIZE", "MAXTRANS",
    "MAXVALUE", "MIN", "MINEXTENTS", "MINIMUM", "MINVALUE", "MODE", "MODIFY", "MOUNT", "MOVE",
    "MTS_DISPATCHERS", "MULTISET", "NATIONAL", "NCHAR", "NCHAR_CS", "NCLOB", "NEEDED", "NESTED",
    "NETWORK", "NEW", "NEXT", "NLS_CALENDAR", "NLS_CHARACTERSET", "NLS_ISO_CURRENCY",
    "NLS_LANGUAGE", "NLS_NUMERIC_CHARACTERS", "NLS_SORT", "NLS_TERRITORY", "NOARCHIVELOG",
    "NOAUDIT", "NOCACHE", "NOCOMPRESS", "NOCYCLE", "NOFORCE", "NOLOGGING", "NOMAXVALUE",
    "NOMINVALUE", "NONE", "NOOVERIDE", "NOPARALLEL", "NORESETLOGS", "NOREVERSE", "NORMAL",
    "NOSORT", "NOS_SPECIAL_CHARS", "NOTHING", "NOWAIT", "NUMBER", "NUMERIC", "NVARCHAR2",
    "OBJECT", "OBJNO", "OBJNO_REUSE", "OF", "OFF", "OFFLINE", "OID", "OIDINDEX", "OLD", "ON",
    "ONLINE", "ONLY", "OPCODE", "OPTIMAL", "OPTIMIZER_GOAL", "OPTION", "ORDER", "ORGANIZATION",
    "OVERFLOW", "OWN", "PARALLEL", "PARTITION", "PASSWORD", "PASSWORD_GRACE_TIME",
    "PASSWORD_LIFE_TIME", "PASSWORD_LOCK_TIME", "PASSWORD_REUSE_MAX", "PASSWORD_REUSE_TIME",
    "PASSWORD_VERIFY_FUNCTION", "PCTFREE", "PCTINCREASE", "PCTTHRESHOLD", "PCTUSED",
    "PCTVERSION", "PERCENT", "PERMANENT", "PLAN", "PLSQL_DEBUG", "POST_TRANSACTION",
    "PRECISION", "PRESERVE", "PRIMARY", "PRIVATE", "PRIVATE_SGA", "PRIVILEGE", "PRIVILEGES",
    "PROFILE", "PUBLIC", "PURGE", "QUEUE", "QUOTA", "RAW", "RBA", "READ", "REAL", "REBUILD",
    "RECOVER", "RECOVERABLE", "RECOVERY", "REF", "REFERENCES", "REFERENCING", "REFRESH",
    "RENAME", "REPLACE", "RESET", "RESETLOGS", "RESIZE", "RESOURCE", "RESTRICTED", "RETURNING",
    "REUSE", "REVOKE", "ROLE", "ROLES", "ROLLBACK", "ROW", "ROWID", "ROWLABEL", "ROWNUM",
    "ROWS", "RULE", "SAMPLE", "SCAN_INSTANCES", "SCN", "SCOPE", "SD_ALL", "SD_INHIBIT",
    "SD_SHOW", "SEGMENT", "SEG_BLOCK", "SEG_FILE", "SELECT", "SEQUENCE", "SERIALIZABLE",
    "SESSION", "SESSIONS_PER_USER", "SESSION_CACHED_CURSORS", "SET", "SHARE", "SHARED",
    "SHARED_POOL", "SHRINK", "SIZE", "SKIP_UNUSABLE_INDEXES", "SMALLINT", "SNAPSHOT", "SORT",
    "SPECIFI" "CATION", "SPLIT", "SPOOL", "SQLERROR", "SQL_TRACE", "STANDBY", "START",
    "STATEMENT_ID", "STATISTICS", "STOP", "STORAGE", "STORE", "STRUCTURE", "SUCCESSFUL", "SUM",
    "SWITCH", "SYNONYM", "SYSDATE", "SYSDBA", "SYSOPER", "SYSTEM", "TABLE", "TABLES",
    "TABLESPACE", "TABLESPACE_NO", "TABNO", "TEMPORARY", "THAN", "THE", "THREAD", "TIME",
    "TIMESTAMP", "TO", "TOPLEVEL", "TRACE", "TRACING", "TRANSACTION", "TRANSITIONAL", "TRIGGER",
    "TRIGGERS", "TRUNCATE", "TX", "UBA", "UID", "UNARCHIVED", "UNDER", "UNDO", "UNIQUE",
    "UNLIMITED", "UNLOCK", "UNRECOVERABLE", "UNTIL", "UNUSABLE", "UNUSED", "UPDATABLE",
    "UPDATE", "USAGE", "USER", "USING", "VALIDATE", "VALIDATION", "VALUE", "VALUES", "VARCHAR",
    "VARCHAR2", "VARRAY", "VARYING", "VIEW", "WHENEVER", "WHERE", "WITH", "WITHOUT", "WRITE",
    "XID",
};
// The compact tables are smaller picks for CompactSqlRules and also hold words the full tables
// lack, such as "NVL" and "DECODE".
const char *const kCompactLogicalWords[] = {
    "NOT", "AND", "OR", "IN", "EXISTS", "LIKE", "IS", "NULL", "UNION", "MINUS", "DISTINCT",
};
// "OLD" sits in this list by default; in the full tables it is an SQL word.
const char *const kCompactPlsqlWords[] = {
    "AVG", "BEGIN", "BOOLEAN", "CLOSE", "CLUSTERS", "CURSOR", "DECLARE", "DO", "ELSE", "ELSIF",
    "END", "FETCH", "FOR", "FUNCTION", "GOTO", "IF", "LOOP", "MLSLABEL", "NEW", "NEXTVAL",
    "NVL", "OLD", "OPEN", "OTHERS", "OUT", "PACKAGE", "PRAGMA", "PROCEDURE", "RAISE", "RELEASE",
    "REM", "RETURN", "ROWTYPE", "SAVEPOINT", "SCHEMA", "SQLCODE", "SQLERRM", "STATEMENT",
    "SUBSTR", "TASK", "TERMINATE", "THEN", "TO", "TO_NUMBER", "TO_DATE", "TO_CHAR", "TRUNC",
    "TRUE", "TYPE", "VARIANCE", "VIEWS", "WHEN", "WHILE",
};
// Holds "PRIOR", which the full set treats as a logical word, and "EXCEPTION", which the full set
// treats as a PL/SQL word.
const char *const kCompactSqlWords[] = {
    "ADD", "AFTER", "ALLOCATE", "ALTER", "ANALYZE", "AS", "ASC", "AUTOEXTEND", "BACKUP",
    "BEFORE", "BY", "CHAR", "CHOOSE", "CLUSTER", "COLUMN", "COMMENT", "COMMIT", "COMMITTED",
    "COMPILE", "COMPUTE", "CONNECT", "CONSTRAINT", "CONSTRAINTS", "COUNT", "CREATE", "CURRENT",
    "DATABASE", "DATAFILE", "DATE", "DEALLOCATE", "DEBUG", "DECODE", "DEFAULT", "DELETE",
    "DISCONNECT", "DISMOUNT", "DROP", "EACH", "ENABLE", "ESTIMATE", "EXCEPTION", "EXECUTE",
    "EXPLAIN", "EXTENT", "EXTENTS", "FILE", "FOREIGN", "FOUND", "FREELIST", "FREELISTS", "FROM",
    "GRANT", "GROUP", "HAVING", "IDENTIFIED", "IMMEDIATE", "INDEX", "INITIAL", "INITRANS",
    "INSERT", "INSTEAD", "INTEGER", "INTO", "KEY", "LINK", "LIST", "LOCK", "LOG", "LOGFILE",
    "LOGGING", "LONG", "MAX", "MAXEXTENTS", "MAXINSTANCES", "MAXLOGFILES", "MAXLOGHISTORY",
    "MAXLOGMEMBERS", "MAXSIZE", "MAXTRANS", "MAXVALUE", "MIN", "MINEXTENTS", "MINIMUM",
    "MINVALUE", "MOUNT", "NEXT", "NUMBER", "OBJECT", "OF", "ON", "ORDER", "PASSWORD", "PCTFREE",
    "PCTINCREASE", "PCTTHRESHOLD", "PCTUSED", "PCTVERSION", "PERCENT", "PERMANENT", "PLAN",
    "PRIMARY", "PRIOR", "PRIVILEGE", "PRIVILEGES", "PROFILE", "PUBLIC", "QUOTA", "RAW", "READ",
    "REAL", "REBUILD", "REF", "REFERENCES", "REFERENCING", "REPLACE", "RESET", "RETURNING",
    "REUSE", "REVOKE", "ROLE", "ROLES", "ROLLBACK", "ROW", "ROWID", "ROWLABEL", "ROWNUM",
    "ROWS", "RULE", "SELECT", "SEQUENCE", "SESSION", "SET", "SHRINK", "SIZE", "SMALLINT",
    "SNAPSHOT", "SORT", "SPOOL", "SQLERROR", "SQL_TRACE", "STANDBY", "START", "STATISTICS",
    "STOP", "STORAGE", "STORE", "STRUCTURE", "SUM", "SYNONYM", "SYSDATE", "TABLE", "TABLES",
    "TABLESPACE", "THAN", "TRIGGER", "TRIGGERS", "TRUNCATE", "UNDER", "UNDO", "UNIQUE",
    "UNLIMITED", "UNLOCK", "UNTIL", "UPDATE", "USER", "USING", "VALUES", "VARCHAR", "VARCHAR2",
    "VIEW", "WHENEVER", "WHERE", "WITH", "WITHOUT",
};

// Converts a table into a list of the same order; the entries are ASCII, so Latin-1 decoding keeps
// them as written. N comes from the array type, so the list is allocated once.
template <size_t N>
QStringList toList(const char *const (&words)[N])
{
    QStringList list;
    list.reserve(qsizetype(N));
    for (const char *w : words)
        list << QString::fromLatin1(w);
    return list;
}

// Appends a keyword rule drawn in one default colour; its ZOrder becomes the Kind, the merge
// priority, of every token it yields. The new rule is configured through the reference Add()
// returns.
void addKeyRule(TDrawRules &rules, quint8 zOrder, const QStringList &words, TRuleColor colour,
                bool partWord = false)
{
    TColorRule &r = rules.Add();
    r.setZOrder(zOrder);
    r.setKeyDrawingType(TKeyDrawingType::dtKeyShow);
    r.setPartWord(partWord);
    r.setDefKeyColor(colour);
    r.setKeywords(words);
}

// Appends a dtBeginEnd rule whose begin/end list holds only the given line.
void addBeginEndRule(TDrawRules &rules, quint8 zOrder, const QString &line, TRuleColor colour)
{
    TColorRule &r = rules.Add();
    r.setZOrder(zOrder);
    r.setKeyDrawingType(TKeyDrawingType::dtBeginEnd);
    r.setDefKeyColor(colour);
    r.setKeyBegEndLst({line});
}

// Appends a dtBeginLineEnd rule whose line-end list holds only the given line.
void addLineEndRule(TDrawRules &rules, quint8 zOrder, const QString &line, TRuleColor colour)
{
    TColorRule &r = rules.Add();
    r.setZOrder(zOrder);
    r.setKeyDrawingType(TKeyDrawingType::dtBeginLineEnd);
    r.setDefKeyColor(colour);
    r.setKeyLineEndLst({line});
}

// Priority comes from each rule's ZOrder, not from its place in the list: both comment rules have
// 6, strings 5, operators 4, PL/SQL words 3, SQL words 2, logical words 1. The block-comment rule
// is added first, so it is the set's first rule.
TDrawRules sqlRules(const QStringList &plsql, const QStringList &sql, const QStringList &logical)
{
    TDrawRules rules;
    addBeginEndRule(rules, 6, QStringLiteral("/*;*/;"), RuleColors::Green);
    // Shares colour and priority with the block-comment rule.
    addLineEndRule(rules, 6, QStringLiteral("--;"), RuleColors::Green);
    addKeyRule(rules, 4, SqlKeywords::Operators(), RuleColors::Red, true);
    addKeyRule(rules, 3, plsql, RuleColors::Blue);
    addKeyRule(rules, 2, sql, RuleColors::Purple);
    // Strings rank just below comments and above every keyword rule.
    addBeginEndRule(rules, 5, QStringLiteral("';';"), RuleColors::Navy);
    addKeyRule(rules, 1, logical, RuleColors::Red);
    return rules;
}

} // namespace

namespace SqlKeywords {
// Each function builds a new list from its table on every call.
QStringList Operators() { return toList(kOperators); }
QStringList LogicalWords() { return toList(kLogicalWords); }
QStringList PlsqlWords() { return toList(kPlsqlWords); }
QStringList SqlWords() { return toList(kSqlWords); }
QStringList CompactLogicalWords() { return toList(kCompactLogicalWords); }
QStringList CompactPlsqlWords() { return toList(kCompactPlsqlWords); }
QStringList CompactSqlWords() { return toList(kCompactSqlWords); }
} // namespace SqlKeywords

// Uses the full tables, in which "OLD" is only an SQL word.
TDrawRules FullSqlRules()
{
    return sqlRules(SqlKeywords::PlsqlWords(), SqlKeywords::SqlWords(),
                    SqlKeywords::LogicalWords());
}

TDrawRules CompactSqlRules(TOldWordPlacement old)
{
    QStringList plsql = SqlKeywords::CompactPlsqlWords();
    QStringList sql = SqlKeywords::CompactSqlWords();
    // With AsSqlWord, "OLD" leaves the PL/SQL list and joins the SQL list, so it is drawn purple
    // at ZOrder 2 instead of blue at 3; removeAll drops every copy, so it ends up in exactly one
    // list. Any other value leaves both lists unchanged.
    if (old == TOldWordPlacement::AsSqlWord) {
        plsql.removeAll(QStringLiteral("OLD"));
        sql << QStringLiteral("OLD");
    }
    return sqlRules(plsql, sql, SqlKeywords::CompactLogicalWords());
}

// Plan text gets keyword rules only, no comment or string rules; each entry is a whole phrase with
// spaces.
TDrawRules PlanRules()
{
    TDrawRules rules;
    // The full-scan phrase has priority 2, above the Lime rule's "TABLE ACCESS" at 1.
    addKeyRule(rules, 2, {QStringLiteral("TABLE ACCESS FULL;")}, RuleColors::Red);
    addKeyRule(rules, 1,
               {QStringLiteral("TABLE ACCESS"), QStringLiteral("BY ROWID;"),
                QStringLiteral("INDEX UNIQUE SCAN;")},
               RuleColors::Lime);
    // The last three rules share ZOrder 0 and differ only in phrase and colour.
    addKeyRule(rules, 0, {QStringLiteral("INDEX RANGE SCAN;")}, RuleColors::Green);
    addKeyRule(rules, 0, {QStringLiteral("SORT AGGREGATE;")}, RuleColors::Navy);
    addKeyRule(rules, 0, {QStringLiteral("SORT UNIQUE;")}, RuleColors::Blue);
    return rules;
}

} // namespace orvix
