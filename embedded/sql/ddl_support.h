// Helpers shared by the DDL executors: schema resolution and privilege
// checks, name conflicts, physical attribute clauses and column catalog rows.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/dictionary.h"
#include "orvixdb/session_context.h"
#include "parser.h"

namespace orvixdb::sql {

struct SchemaObjectName {
    int64_t ownerId = 0;
    std::string owner;
    std::string name;
    int pos = 0;
};

// [schema.]name for an object of the given kind ("TABLE", "VIEW", "INDEX" ...)
// being created. ORA-01031 without CREATE <kind> in the own schema or CREATE
// ANY <kind> in another; ORA-01918 when the user is unknown.
SchemaObjectName targetName(SessionContext& s, Parser& p, const char* kind);
// The same check for a name already split.
SchemaObjectName ownedName(SessionContext& s, const std::vector<std::string>& parts, int pos, const char* kind);
// ORA-01031 unless the session holds the system privilege.
void requireSystemPrivilege(SessionContext& s, const char* privilege, int pos);
// Changing or dropping another user's object: ORA-01031 unless the session
// holds the ANY privilege (for example "DROP ANY TABLE").
void requireOwnerOr(SessionContext& s, int64_t ownerId, const char* anyPrivilege, int pos);

// ORA-00955 when the name is taken in the table/view/sequence/synonym namespace.
void checkNameFree(sqlite3* db, int64_t ownerId, const std::string& name, int pos);

// Physical attributes: TABLESPACE, PCTFREE, STORAGE (...), LOGGING ... are
// parsed and recorded; unknown words end the clause.
struct PhysicalAttributes {
    std::string tablespace;
    int64_t pctFree = 10, pctUsed = 40, iniTrans = 1, maxTrans = 255;
    int64_t initial = 65536, next = 65536, minExtents = 1, maxExtents = 2147483645, pctIncrease = 50;
    int64_t freelists = 1, freelistGroups = 1;
    int bufferPool = 0;
    bool logging = true, cache = false;
    int degree = 1;
    // Which of the above the clause named (bits of Given): ALTER changes only those.
    enum Given : unsigned {
        kPctFree = 1, kPctUsed = 2, kIniTrans = 4, kMaxTrans = 8, kLogging = 16, kCache = 32, kInitial = 64,
        kNext = 128, kMinExtents = 256, kMaxExtents = 512, kPctIncrease = 1024, kFreelists = 2048,
        kFreelistGroups = 4096, kBufferPool = 8192, kTablespace = 16384
    };
    unsigned given = 0;
};
void parsePhysicalAttributes(Parser& p, PhysicalAttributes& a);
// ALTER TABLE/INDEX: writes the STORAGE values the statement named into the
// segment of the given data object.
void alterSegmentStorage(sqlite3* db, int64_t dataObj, const PhysicalAttributes& a);
// A size: a number with an optional K, M or G suffix, in bytes; the given
// error when no number comes next.
int64_t sizeInBytes(Parser& p, OraCode code);

// TS# of a tablespace (ORA-00959 when unknown) or of the user's default.
int64_t tablespaceNumber(sqlite3* db, const std::string& name, int64_t ownerId, int pos);

// Writes SEG$ for a new table or index segment.
void insertSegment(sqlite3* db, int64_t objn, int64_t ownerId, int64_t ts, int type, const PhysicalAttributes& a);

struct ColumnSpec {
    std::string name;
    int pos = 0;
    TypeSpec type;
    std::string defaultText;
    bool notNull = false;
    bool explicitNull = false;  // NULL written (ALTER TABLE MODIFY drops NOT NULL)
};
// Inserts the COL$ row of a column.
void insertColumn(sqlite3* db, int64_t objn, int colNo, int intColNo, const ColumnSpec& c);

// (name, ...) of columns, each with its offset; ASC and DESC are accepted.
std::vector<std::pair<std::string, int>> columnList(Parser& p);
// INTCOL# of a table's column by name; ORA-00904 at pos when there is none.
int intColOf(const cat::TableMeta& t, const std::string& name, int pos);
// The column with that INTCOL#, nullptr when there is none.
const cat::ColumnMeta* colByInt(const cat::TableMeta& t, int intCol);

}  // namespace orvixdb::sql
