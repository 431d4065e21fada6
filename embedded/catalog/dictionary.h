// Reading and writing the SYS base tables: users, objects, tables, columns,
// constraints, sequences, synonyms and views. The SQL layer resolves names
// and runs DDL through these functions; the dictionary views read the same
// tables, so what DDL writes here shows up in them at once.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "constraint_type.h"

namespace orvixdb::cat {

// OBJ$.TYPE#
enum ObjType : int {
    kObjIndex = 1,
    kObjTable = 2,
    kObjView = 4,
    kObjSynonym = 5,
    kObjSequence = 6,
    kObjProcedure = 7,
    kObjFunction = 8,
    kObjTrigger = 12,
};

// Fixed USER$ numbers.
inline constexpr int64_t kSysUserId = 0;
inline constexpr int64_t kPublicUserId = 1;

// TAB$.PROPERTY bit: the table is stored in SQLite under its own name with
// its own column names (the SYS base tables). Other tables are stored as
// "T<obj#>" with columns "C<col#>" and the row id column "R".
inline constexpr int64_t kPropNamedStorage = 0x40000000;
// TAB$.PROPERTY bits of global temporary tables: temporary, and whether
// rows outlive the transaction (ON COMMIT PRESERVE ROWS).
inline constexpr int64_t kPropTemporary = 0x400000;
inline constexpr int64_t kPropPreserveRows = 0x800000;

struct ColumnMeta {
    int colNo = 0;           // COL$.COL#: position, renumbered when a column is dropped
    int intColNo = 0;        // COL$.INTCOL#: stable; names the SQLite column "C<intcol#>"
    std::string name;
    int type = 1;            // COL$.TYPE#
    int length = 0;          // bytes
    int precision = -1;      // -1: NULL in COL$
    int scale = -1;          // -1: NULL in COL$
    bool notNull = false;
    std::string defaultText; // DEFAULT$ as written
    std::string sqlName;     // column name in the SQLite table
};

struct ObjectMeta {
    int64_t objn = 0;
    int64_t ownerId = 0;
    std::string owner;
    std::string name;
    int type = 0;
    int status = 1;
};

struct TableMeta : ObjectMeta {
    std::string sqlName;     // SQLite table name (tables only)
    bool namedStorage = false;
    int64_t property = 0;    // TAB$.PROPERTY (tables only)
    std::vector<ColumnMeta> cols;
    std::string viewText;    // views only
};

struct ConstraintMeta {
    int64_t conId = 0;
    std::string owner;
    std::string name;
    int type = 0;  // CDEF$.TYPE# (ConstraintType)
    int64_t tableObjn = 0;
    std::vector<int> cols;       // INTCOL# in POS# order
    int64_t refTableObjn = 0;    // referential: the parent table
    int64_t refConId = 0;
    int deleteRule = 0;          // 0 no action, 1 cascade, 2 set null
    std::string condition;       // check text
    bool enabled = true;
    bool generatedName = false;
};

struct SequenceMeta {
    int64_t objn = 0;
    int64_t increment = 1;
    std::string minValue = "1";
    std::string maxValue = "999999999999999999999999999";
    bool cycle = false;
    bool order = false;
    int64_t cache = 20;
    int64_t highwater = 1;   // next value to hand out
};

std::optional<int64_t> userIdByName(sqlite3* db, const std::string& name);
std::string userNameById(sqlite3* db, int64_t userId);
// True for SYS and users holding the DBA role, directly or through roles.
bool isDba(sqlite3* db, int64_t userId);

// Objects in the main namespace (tables, views, synonyms, sequences ...).
std::optional<ObjectMeta> findObject(sqlite3* db, int64_t ownerId, const std::string& name);
std::optional<ObjectMeta> findIndex(sqlite3* db, int64_t ownerId, const std::string& name);
// Triggers have a namespace of their own: one may share a table's name.
std::optional<ObjectMeta> findTrigger(sqlite3* db, int64_t ownerId, const std::string& name);
std::optional<ObjectMeta> objectById(sqlite3* db, int64_t objn);
TableMeta loadTable(sqlite3* db, const ObjectMeta& obj);
// SYN$ target of a synonym: owner and name.
std::optional<std::pair<std::string, std::string>> synonymTarget(sqlite3* db, int64_t objn);
std::optional<SequenceMeta> loadSequence(sqlite3* db, int64_t objn);
std::vector<ConstraintMeta> tableConstraints(sqlite3* db, int64_t tableObjn);
// Referential constraints of other tables (or this one) that point at tableObjn.
std::vector<ConstraintMeta> referencingConstraints(sqlite3* db, int64_t tableObjn);
std::optional<ConstraintMeta> findConstraint(sqlite3* db, int64_t ownerId, const std::string& name);

// Writing.
int64_t nextObjectNumber(sqlite3* db);
int64_t nextConstraintNumber(sqlite3* db);
// Inserts the OBJ$ row and returns the new object number.
int64_t createObject(sqlite3* db, int64_t ownerId, const std::string& name, int type, int64_t flags = 0);
void touchObject(sqlite3* db, int64_t objn);  // MTIME := now
// Removes an object and everything keyed by its number (columns, comments,
// constraints, indexes' ICOL$ rows ...). Does not drop SQLite storage.
void deleteObjectRows(sqlite3* db, int64_t objn);
void insertConstraint(sqlite3* db, ConstraintMeta& c);  // assigns conId
void deleteConstraint(sqlite3* db, int64_t conId);
std::string generatedConstraintName(int64_t conId);  // SYS_Cnnnnn

// Catalog version: changed by every DDL so that cached translations of
// statements compiled against the old catalog are thrown away.
int64_t catalogVersion(sqlite3* db);
void bumpCatalogVersion(sqlite3* db);

// Seconds since 1970 for the current local time (catalog timestamps).
int64_t nowSeconds();

// Oracle type name for COL$.TYPE# and its describe size.
std::string typeName(int type, int precision, int scale);

}  // namespace orvixdb::cat
