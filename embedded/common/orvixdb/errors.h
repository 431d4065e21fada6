// Oracle's error messages: one table from code to text, and the functions that
// raise an error by its code. Every error this instance raises takes its text
// from here; a code used with a number of arguments for which the table holds
// no text does not compile (see OraCodeOf).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "orvixdb/types.h"

namespace orvixdb {

// What an entry of the table is.
enum OraForm : unsigned char {
    kOracle,      // Oracle's text: raised, and reported by message lookups (oerhms)
    kVariant,     // a form this instance raises beside Oracle's text (a detail
                  // added, a name left out); message lookups never report it
    kLookupOnly,  // Oracle's text for a code this instance raises in a variant
                  // with as many arguments: only message lookups report it
};

struct OraMessage {
    int code;
    const char* text;  // each "%s" takes one argument, inserted as it stands
    OraForm form = kOracle;
};

// Sorted by code; Oracle's text first where a code has more than one entry.
inline constexpr OraMessage kOraMessages[] = {
    {0, "normal, successful completion"},
    {1, "unique constraint (%s.%s) violated"},
    // When the violated constraint cannot be named.
    {1, "unique constraint violated", kVariant},
    {36, "maximum number of recursive SQL levels (%s) exceeded"},
    {54, "resource busy and acquire with NOWAIT specified"},
    // An instance file another process holds while it is being upgraded.
    {54, "resource busy and acquire with NOWAIT specified (%s)", kVariant},
    {372, "file %s cannot be modified at this time"},
    {376, "file %s cannot be read at this time"},
    {600, "internal error code, arguments: [%s], [%s], [%s], [%s], [%s], [%s], [%s], [%s]", kLookupOnly},
    // Raised with only the arguments that are known.
    {600, "internal error code, arguments: [%s]", kVariant},
    {600, "internal error code, arguments: [%s], [%s]", kVariant},
    {900, "invalid SQL statement"},
    {901, "invalid CREATE command"},
    {902, "invalid datatype"},
    {903, "invalid table name"},
    {904, "invalid column name"},
    {905, "missing keyword"},
    {906, "missing left parenthesis"},
    {907, "missing right parenthesis"},
    {908, "missing NULL keyword"},
    {909, "invalid number of arguments"},
    {910, "specified length too long for its datatype"},
    {911, "invalid character"},
    {913, "too many values"},
    {917, "missing comma"},
    {918, "column ambiguously defined"},
    {920, "invalid relational operator"},
    {921, "unexpected end of SQL command"},
    {922, "missing or invalid option"},
    {923, "FROM keyword not found where expected"},
    {924, "missing BY keyword"},
    {925, "missing INTO keyword"},
    {926, "missing VALUES keyword"},
    {927, "missing equal sign"},
    {928, "missing SELECT keyword"},
    {932, "inconsistent datatypes"},
    // Where the two types are known, as later releases say it.
    {932, "inconsistent datatypes: expected %s got %s", kVariant},
    {933, "SQL command not properly ended"},
    {934, "group function is not allowed here"},
    {936, "missing expression"},
    {937, "not a single-group group function"},
    {938, "not enough arguments for function"},
    {939, "too many arguments for function"},
    {940, "invalid ALTER command"},
    {941, "missing TO keyword"},
    {942, "table or view does not exist"},
    {947, "not enough values"},
    {950, "invalid DROP option"},
    {955, "name is already used by an existing object"},
    {957, "duplicate column name"},
    {959, "tablespace '%s' does not exist"},
    // Where the name is not at hand.
    {959, "tablespace does not exist", kVariant},
    {960, "ambiguous column naming in select list"},
    {969, "missing ON keyword"},
    {971, "missing SET keyword"},
    {972, "identifier is too long"},
    {975, "date + date not allowed"},
    {979, "not a GROUP BY expression"},
    {987, "missing or invalid username(s)"},
    // REVOKE without FROM, given whole.
    {987, "%s", kVariant},
    {988, "missing or invalid password(s)"},
    {990, "missing or invalid privilege"},
    {998, "must name this expression with a column alias"},
    {1001, "invalid cursor"},
    {1002, "fetch out of sequence"},
    {1007, "variable not in select list"},
    {1008, "not all variables bound"},
    {1012, "not logged on"},
    {1013, "user requested cancel of current operation"},
    {1017, "invalid username/password; logon denied"},
    {1027, "bind variables not allowed for data definition operations"},
    {1031, "insufficient privileges"},
    {1034, "ORACLE not available"},
    // With the reason the instance could not be opened.
    {1034, "ORACLE not available (%s)", kVariant},
    {1036, "illegal variable name/number"},
    {1045, "user %s lacks CREATE SESSION privilege; logon denied"},
    {1086, "savepoint '%s' never established"},
    {1119, "error in creating database file '%s'"},
    {1121, "cannot rename database file %s - file is in use or recovery"},
    {1130, "database file version %s incompatible with ORACLE version %s"},
    {1283, "invalid number of file names specified"},
    {1400, "cannot insert NULL into (%s)"},
    {1401, "inserted value too large for column"},
    {1403, "no data found"},
    {1405, "fetched column value is NULL"},
    {1406, "fetched column value was truncated"},
    {1407, "cannot update (%s) to NULL"},
    {1408, "such column list already indexed"},
    {1410, "invalid ROWID"},
    {1417, "a table may be outer joined to at most one other table"},
    {1418, "specified index does not exist"},
    {1422, "exact fetch returns more than requested number of rows"},
    {1424, "missing or illegal character following the escape character"},
    {1425, "escape character must be character string of length 1"},
    {1426, "numeric overflow"},
    {1427, "single-row subquery returns more than one row"},
    {1428, "argument '%s' is out of range"},
    {1430, "column being added already exists in table"},
    {1432, "public synonym to be dropped does not exist"},
    {1434, "private synonym to be dropped does not exist"},
    {1435, "user does not exist"},
    {1436, "CONNECT BY loop in user data"},
    {1437, "cannot have join with CONNECT BY"},
    {1438, "value larger than specified precision allows for this column", kLookupOnly},
    // The text statements raise (message lookups report the one above).
    {1438, "value larger than specified precision allowed for this column", kVariant},
    {1439, "column to be modified must be empty to change datatype"},
    {1441, "cannot decrease column length because some value is too big"},
    {1442, "column to be modified to NOT NULL is already NOT NULL"},
    {1445, "cannot select ROWID from a join view without a key-preserved table"},
    {1451, "column to be modified to NULL cannot be modified to NULL"},
    {1452, "cannot CREATE UNIQUE INDEX; duplicate keys found"},
    {1455, "converting column overflows integer datatype"},
    {1465, "invalid hex number"},
    {1468, "a predicate may reference only one outer-joined table"},
    {1471, "cannot create a synonym with same name as object"},
    {1476, "divisor is equal to zero"},
    {1481, "invalid number format model"},
    {1490, "invalid ANALYZE command"},
    {1516, "nonexistent log file, datafile, or tempfile \"%s\""},
    {1525, "error in renaming data files"},
    {1536, "space quota exceeded for tablespace '%s'"},
    {1537, "cannot add data file '%s' - file already part of database"},
    {1539, "tablespace '%s' is not online"},
    {1541, "system tablespace cannot be brought offline; shut down if necessary"},
    {1542, "tablespace '%s' is offline, cannot allocate space in it"},
    {1543, "tablespace '%s' already exists"},
    {1549, "tablespace not empty, use INCLUDING CONTENTS option"},
    {1550, "cannot drop system tablespace"},
    {1631, "max # extents (%s) reached in %s%s"},
    {1647, "tablespace '%s' is read only, cannot allocate space in it"},
    {1653, "unable to extend table %s by %s in tablespace %s"},
    // When the file system holding the instance is full.
    {1653, "unable to extend table: disk full", kVariant},
    {1654, "unable to extend index %s by %s in tablespace %s"},
    {1658, "unable to create INITIAL extent for segment in tablespace %s"},
    {1702, "a view is not appropriate here"},
    {1704, "string literal too long"},
    {1722, "invalid number"},
    {1727, "numeric precision specifier is out of range (1 to 38)"},
    {1728, "numeric scale specifier is out of range (-84 to 127)"},
    {1730, "invalid number of column names specified"},
    {1731, "circular view definition encountered"},
    {1732, "data manipulation operation not legal on this view"},
    {1740, "missing double quote in identifier"},
    {1741, "illegal zero-length identifier"},
    {1749, "you may not GRANT/REVOKE privileges to/from yourself"},
    {1750, "UPDATE/REFERENCES may only be REVOKEd from the whole table, not by column"},
    {1756, "quoted string not properly terminated"},
    {1758, "table must be empty to add mandatory (NOT NULL) column"},
    {1775, "looping chain of synonyms"},
    {1780, "string literal required"},
    {1785, "ORDER BY item must be the number of a SELECT-list expression"},
    {1786, "FOR UPDATE of this query expression is not allowed"},
    {1789, "query block has incorrect number of result columns"},
    {1790, "expression must have same datatype as corresponding expression"},
    {1791, "not a SELECTed expression"},
    {1810, "format code appears twice"},
    {1818, "'HH24' precludes use of meridian indicator"},
    {1820, "format code cannot appear in date input format"},
    {1821, "date format not recognized"},
    {1830, "date format picture ends before converting entire input string"},
    {1831, "year conflicts with Julian date"},
    {1832, "day of year conflicts with Julian date"},
    {1833, "month conflicts with Julian date"},
    {1834, "day of month conflicts with Julian date"},
    {1836, "hour conflicts with seconds in day"},
    {1837, "minutes of hour conflicts with seconds in day"},
    {1838, "seconds of minute conflicts with seconds in day"},
    {1839, "date not valid for month specified"},
    {1841, "(full) year must be between -4713 and +9999, and not be 0"},
    {1843, "not a valid month"},
    {1846, "not a valid day of the week"},
    {1847, "day of month must be between 1 and last day of month"},
    {1848, "day of year must be between 1 and 365 (366 for leap year)"},
    {1849, "hour must be between 1 and 12"},
    {1850, "hour must be between 0 and 23"},
    {1851, "minutes must be between 0 and 59"},
    {1852, "seconds must be between 0 and 59"},
    {1853, "seconds in day must be between 0 and 86399"},
    {1854, "julian date must be between 1 and 5373484"},
    {1855, "AM/A.M. or PM/P.M. required"},
    {1856, "BC/B.C. or AD/A.D. required"},
    {1858, "a non-numeric character was found where a numeric was expected"},
    {1861, "literal does not match format string"},
    {1862, "the numeric value does not match the length of the format item"},
    {1899, "bad precision specifier"},
    {1917, "user or role '%s' does not exist"},
    {1918, "user '%s' does not exist"},
    {1919, "role '%s' does not exist"},
    // Where the name is not at hand.
    {1919, "role does not exist", kVariant},
    {1920, "user name '%s' conflicts with another user or role name"},
    {1921, "role name '%s' conflicts with another user or role name"},
    {1922, "CASCADE must be specified to drop '%s'"},
    {1924, "role '%s' not granted or does not exist"},
    {1927, "cannot REVOKE privileges you did not grant"},
    {1934, "circular role grant detected"},
    {1935, "missing user or role name"},
    {1937, "missing or invalid role name"},
    {1938, "IDENTIFIED BY must be specified for CREATE USER"},
    {1940, "cannot drop a user that is currently connected"},
    {1950, "no privileges on tablespace '%s'"},
    {1951, "ROLE '%s' not granted to '%s'"},
    {1952, "system privileges not granted to '%s'"},
    {1955, "DEFAULT ROLE '%s' not granted to user"},
    {1979, "missing or invalid password for role '%s'"},
    {2003, "invalid USERENV parameter"},
    {2010, "missing host connect string"},
    {2011, "duplicate database link name"},
    {2019, "connection description for remote database not found"},
    {2024, "database link not found"},
    {2076, "sequence or synonym not defined for this user"},
    {2091, "transaction rolled back"},
    {2142, "missing or invalid ALTER TABLESPACE option"},
    {2143, "invalid STORAGE option"},
    {2149, "Specified partition does not exist"},
    {2180, "invalid option for CREATE TABLESPACE"},
    {2187, "invalid quota specification"},
    {2195, "Attempt to create PERMANENT object in a TEMPORARY tablespace"},
    {2201, "sequence not allowed here"},
    {2203, "INITIAL storage options not allowed"},
    {2216, "tablespace name expected"},
    {2224, "EXECUTE privilege not allowed for tables"},
    {2231, "missing or invalid option to ALTER DATABASE"},
    {2236, "invalid file name"},
    {2243, "invalid ALTER INDEX or ALTER MATERIALIZED VIEW option"},
    {2248, "invalid option for ALTER SESSION"},
    {2253, "constraint specification not allowed here"},
    {2256, "number of referencing columns must match referenced columns"},
    {2260, "table can have only one primary key"},
    {2261, "such unique or primary key already exists in the table"},
    {2264, "name already used by an existing constraint"},
    {2266, "unique/primary keys in table referenced by enabled foreign keys"},
    {2268, "referenced table does not have a primary key"},
    {2270, "no matching unique or primary key for this column-list"},
    {2273, "this unique/primary key is referenced by some foreign keys"},
    {2283, "cannot alter starting sequence number"},
    {2289, "sequence does not exist"},
    {2290, "check constraint (%s.%s) violated"},
    {2291, "integrity constraint (%s.%s) violated - parent key not found"},
    {2292, "integrity constraint (%s.%s) violated - child record found"},
    {2293, "cannot validate (%s) - check constraint violated"},
    {2296, "cannot enable (%s) - null values found"},
    {2298, "cannot validate (%s) - parent keys not found"},
    {2299, "cannot validate (%s) - duplicate keys found"},
    {2303, "cannot drop or replace a type with type or table dependents"},
    {2376, "invalid or redundant resource"},
    {2377, "invalid resource limit"},
    {2379, "profile %s already exists"},
    // CREATE PROFILE without a name.
    {2379, "profile name missing", kVariant},
    {2380, "profile %s does not exist"},
    // Where the name is not at hand.
    {2380, "profile does not exist", kVariant},
    {2381, "cannot drop PUBLIC_DEFAULT profile"},
    {2382, "profile %s has users assigned, cannot drop without CASCADE"},
    {2391, "exceeded simultaneous SESSIONS_PER_USER limit"},
    {2404, "specified plan table not found"},
    {2429, "cannot drop index used for enforcement of unique/primary key"},
    {2431, "cannot disable constraint (%s) - no such constraint"},
    {2437, "cannot validate (%s) - primary key violated"},
    {2441, "Cannot drop nonexistent primary key"},
    {2443, "Cannot drop constraint  - nonexistent constraint"},
    {2449, "unique/primary keys in table referenced by foreign keys"},
    {3001, "unimplemented feature (%s is not supported by the Orvix embedded instance)"},
    // A statement nested deeper (parentheses, subqueries, operators, views)
    // than the instance parses and runs on the client's thread.
    {3095, "expression level is too deep, maximum %s"},
    {3113, "end-of-file on communication channel"},
    {3114, "not connected to ORACLE"},
    {3115, "unsupported network datatype or representation"},
    // With the external type or size that is not supported.
    {3115, "unsupported network datatype or representation (%s)", kVariant},
    {3297, "file contains used data beyond requested RESIZE value"},
    {4000, "the sum of PCTUSED and PCTFREE cannot exceed 100"},
    {4002, "INCREMENT must be a non-zero integer"},
    {4004, "MINVALUE must be less than MAXVALUE"},
    {4006, "START WITH cannot be less than MINVALUE"},
    {4008, "START WITH cannot be more than MAXVALUE"},
    {4010, "the number of values to CACHE must be greater than 1"},
    {4030, "out of process memory"},
    {4043, "object %s does not exist"},
    {4063, "view \"%s.%s\" has errors"},
    {4074, "invalid REFERENCING name"},
    {4077, "WHEN clause cannot be used with table level triggers"},
    {4079, "invalid trigger specification"},
    {4080, "trigger '%s' does not exist"},
    {4081, "trigger '%s' already exists"},
    {4082, "NEW or OLD references not allowed in table level triggers"},
    {4084, "cannot change NEW values for this trigger type"},
    {4085, "cannot change the value of an OLD reference variable"},
    {4088, "error during execution of trigger '%s.%s'"},
    {4089, "cannot create triggers on objects owned by SYS"},
    {4091, "table %s.%s is mutating, trigger/function may not see it"},
    {4092, "cannot %s in a trigger"},
    {4098, "trigger '%s.%s' is invalid and failed re-validation"},
    {6500, "PL/SQL: storage error"},
    // A PL/SQL program nested deeper (calls, recursion) than the instance runs.
    {6500, "PL/SQL: storage error (%s)", kVariant},
    {6501, "PL/SQL: program error"},
    {6502, "PL/SQL: numeric or value error"},
    // With the detail later releases add.
    {6502, "PL/SQL: numeric or value error: %s", kVariant},
    {6503, "PL/SQL: Function returned without value"},
    {6508, "PL/SQL: could not find program unit being called"},
    {6510, "PL/SQL: unhandled user-defined exception"},
    {6511, "PL/SQL: cursor already open"},
    {6512, "at %s"},
    {6550, "line %s, column %s:\n%s"},
    // A symbol a PL/SQL block cannot take, reported without its position.
    {6550, "PLS-00103: Encountered an unexpected symbol", kVariant},
    {8002, "sequence %s.CURRVAL is not yet defined in this session"},
    {8004, "sequence %s.NEXTVAL %s and cannot be instantiated"},
    {12154, "TNS:could not resolve service name"},
    // With the reason the instance directory could not be read.
    {12154, "TNS:could not resolve service name (%s)", kVariant},
    {12702, "invalid NLS parameter string used in SQL function"},
    {12983, "cannot drop all columns in a table"},
    {14006, "invalid partition name"},
    {14013, "duplicate partition name"},
    {14017, "partition bound list contains too many elements"},
    {14018, "partition bound list contains too few elements"},
    {14020, "this physical attribute may not be specified for a table partition"},
    {14074, "partition bound must collate higher than that of the last partition"},
    {14083, "cannot drop the only partition of a partitioned table"},
    {14151, "invalid table partitioning method"},
    {14152, "invalid number of partitions specified in PARTITIONS clause"},
    {14255, "table is not partitioned by Range method"},
    {14400, "inserted partition key does not map to any partition"},
    {14402, "updating partition key column would cause a partition change"},
    {14451, "unsupported feature with temporary table"},
    {14452, "attempt to create, alter or drop an index on temporary table already in use"},
    {14501, "object is not partitioned"},
    {20000, "ORU-10027: buffer overflow, limit of %s bytes"},
    {21000, "error number argument to raise_application_error of %s is out of range"},
    {22053, "overflow error"},
    {22060, "argument [2] is an invalid or uninitialized number"},
    {22065, "number to text translation for the given format causes overflow"},
    {24300, "bad value for mode (credentials %s)"},
    {24302, "invalid handle type passed to OCIHandleAlloc"},
    {24309, "already connected to a server"},
    {24313, "user already authenticated"},
    {24315, "illegal attribute type"},
    // With the attribute and handle type.
    {24315, "illegal attribute type (%s)", kVariant},
    {24324, "service handle not initialized"},
    // OCIDefineDynamic on a define made without OCI_DYNAMIC_FETCH, given whole.
    {24324, "%s", kVariant},
    {24333, "zero iteration count"},
    {24334, "no descriptor for this position"},
    {24337, "statement handle not prepared"},
    {24338, "statement handle not executed"},
    {24343, "user defined callback error"},
    // With what went wrong with the callback.
    {24343, "user defined callback error (%s)", kVariant},
    {24344, "success with compilation error"},
    {25001, "cannot create this trigger type on this type of view"},
    {25154, "column part of USING clause cannot have qualifier"},
    {25155, "column used in NATURAL join cannot have qualifier"},
    {25156, "old style outer join (+) cannot be used with ANSI joins"},
    {25175, "no PRIMARY KEY constraint found"},
    {28000, "the account is locked"},
    {28001, "the password has expired"},
    {28002, "the password will expire within %s days"},
    {30001, "trim set should have only one character"},
    {30481, "GROUPING function only supported with GROUP BY CUBE or ROLLUP"},
    {30483, "window functions are not allowed here"},
    {30484, "missing window specification for this function"},
    {30485, "missing ORDER BY expression in the window specification"},
    {30486, "invalid window aggregation group in the window specification"},
    {30487, "ORDER BY not allowed here"},
    {30562, "SAMPLE percentage must be in the range [0.000001,100)"},
};

constexpr int oraArgCount(const char* text) {
    int n = 0;
    for (; *text; ++text)
        if (text[0] == '%' && text[1] == 's') ++n;
    return n;
}

// The table is sorted by code; no two entries of a code share what they are
// raised with (a count of arguments) or what message lookups report.
constexpr bool oraMessagesWellFormed() {
    constexpr auto n = sizeof kOraMessages / sizeof kOraMessages[0];
    for (std::size_t i = 0; i < n; ++i) {
        const OraMessage& a = kOraMessages[i];
        if (i > 0 && kOraMessages[i - 1].code > a.code) return false;
        for (std::size_t j = i + 1; j < n && kOraMessages[j].code == a.code; ++j) {
            const OraMessage& b = kOraMessages[j];
            if (a.form != kLookupOnly && b.form != kLookupOnly && oraArgCount(a.text) == oraArgCount(b.text))
                return false;
            if (a.form != kVariant && b.form != kVariant) return false;
        }
    }
    return true;
}
static_assert(oraMessagesWellFormed(), "kOraMessages: out of order, or two texts for one use of a code");

// The text raised for code with `args` arguments, or nullptr.
constexpr const char* oraRaisedText(int code, int args) {
    for (const auto& m : kOraMessages)
        if (m.code == code && m.form != kLookupOnly && oraArgCount(m.text) == args) return m.text;
    return nullptr;
}

// Oracle's text for code as a message lookup reports it ("%s" left in), or
// nullptr for a code the table does not hold.
constexpr const char* oraMessageText(int code) {
    for (const auto& m : kOraMessages)
        if (m.code == code && m.form != kVariant) return m.text;
    return nullptr;
}

// An error code checked when the program is compiled: the table must hold a
// text for it that takes Args arguments. Built implicitly from a constant:
// oraError(905) compiles, oraError(99999) does not.
template <int Args>
struct OraCodeOf {
    consteval OraCodeOf(int c) : code(c), text(oraRaisedText(c, Args)) {
        if (!text) throw "kOraMessages holds no text for this code with this many arguments";
    }
    int code;
    const char* text;
};
using OraCode = OraCodeOf<0>;

// text with each "%s" replaced by the next argument.
inline std::string oraSubstitute(const char* text, std::initializer_list<std::string_view> args) {
    std::string out;
    auto arg = args.begin();
    for (const char* p = text; *p; ++p) {
        if (p[0] == '%' && p[1] == 's' && arg != args.end()) {
            out += *arg++;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// The message text of an error (without "ORA-nnnnn: ").
template <class... A>
std::string oraMessage(OraCodeOf<sizeof...(A)> code, const A&... args) {
    return oraSubstitute(code.text, {std::string_view(args)...});
}

// The error with code's text from the table.
template <class... A>
OraError oraError(OraCodeOf<sizeof...(A)> code, const A&... args) {
    return OraError(code.code, oraSubstitute(code.text, {std::string_view(args)...}));
}

// The same, with the parse error offset into the statement text.
template <class... A>
OraError oraErrorAt(int offset, OraCodeOf<sizeof...(A)> code, const A&... args) {
    return OraError(code.code, oraSubstitute(code.text, {std::string_view(args)...}), offset);
}

// The full text "ORA-nnnnn: message", as error records and SQLite triggers carry it.
template <class... A>
std::string oraErrorText(OraCodeOf<sizeof...(A)> code, const A&... args) {
    return OraError::format(code.code, oraSubstitute(code.text, {std::string_view(args)...}));
}

}  // namespace orvixdb
