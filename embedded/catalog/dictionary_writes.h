// What DDL does to the dictionary, written once: the SQL layer decides what
// a statement means and calls these to record it. Only the catalog writes
// the SYS base tables (a test keeps it so), so a change of their layout
// stays in this folder.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dictionary.h"

namespace orvixdb::cat {

// ---- Objects (OBJ$) ------------------------------------------------------

// OBJ$.STATUS: 1 valid, 5 invalid (a view created with FORCE).
void setObjectStatus(sqlite3* db, int64_t objn, int status);
// RENAME: the new name, MTIME now.
void renameObject(sqlite3* db, int64_t objn, const std::string& newName);
// A fresh OID$ for an object type.
void assignObjectId(sqlite3* db, int64_t objn);

// ---- Columns (COL$) --------------------------------------------------------

// The COL$ row of a new column of a table or view. The stored length is
// the type's (22 for NUMBER, 7 for DATE) or the declared one.
void insertColumn(sqlite3* db, int64_t objn, const ColumnMeta& c);

// ---- Views, synonyms, comments ---------------------------------------------

// CREATE OR REPLACE VIEW: forgets the old view's columns and text.
void clearViewDefinition(sqlite3* db, int64_t viewObjn);
void insertViewText(sqlite3* db, int64_t viewObjn, int64_t columns, bool readOnly, const std::string& text);
// DEPENDENCY$: the objects the view reads (each once, in order), replacing
// what it read before.
void replaceViewDependencies(sqlite3* db, int64_t viewObjn, int64_t ownerId, const std::vector<int64_t>& uses);
// SYN$: the synonym now stands for [link:]owner.name.
void setSynonymTarget(sqlite3* db, int64_t objn, const std::string& link, const std::string& owner,
                      const std::string& name);
// COM$: the comment of a table or view, or of one of its columns (COL#).
void setComment(sqlite3* db, int64_t objn, std::optional<int64_t> colNo, const std::string& text);

// ---- Object types -----------------------------------------------------------

struct TypeAttribute {
    std::string name;
    int type = 1;  // COL$.TYPE# codes
    int length = 0;
    int precision = -1, scale = -1;
};
// TYPE$ and ATTRIBUTE$ of an object type (OBJ$.OID$ names it).
void recordObjectType(sqlite3* db, int64_t typeObjn, int typecode, const std::vector<TypeAttribute>& attrs);
void deleteObjectTypeRows(sqlite3* db, int64_t typeObjn);
// SOURCE$: the declaration text, one row a line, replacing the old text.
void replaceSource(sqlite3* db, int64_t objn, const std::string& source);
// ERROR$: the compilation errors of stored code, replacing the old ones.
struct CompilationError {
    int line = 1, position = 1;
    std::string text;
};
void replaceErrors(sqlite3* db, int64_t objn, const std::vector<CompilationError>& errors);
// DROP TYPE FORCE: the dependents lose their dependency on the object.
void deleteDependenciesOn(sqlite3* db, int64_t parentObjn);
// An object table: TAB$.PROPERTY gets the bit, DEPENDENCY$ the type.
void recordObjectTable(sqlite3* db, int64_t tableObjn, int64_t ownerId, int64_t typeObjn, int64_t propertyBit);

// ---- Triggers (TRIGGER$, TRIGGERCOL$) ----------------------------------------

struct TriggerMeta {
    int type = 0;  // TRIGGER$.TYPE#: 0 BEFORE STATEMENT, 1 BEFORE EACH ROW, 2 AFTER STATEMENT, 3 AFTER EACH ROW
    bool onInsert = false, onUpdate = false, onDelete = false;
    int64_t baseObjn = 0;
    std::string refOld, refNew;      // REFERENCING names; empty for the defaults
    std::string definition;          // the header from the name on (DESCRIPTION)
    std::string when;                // the WHEN condition without its parentheses
    std::string action;              // the block (TRIGGER_BODY)
    std::vector<int> updateColumns;  // INTCOL# of the UPDATE OF columns
};
// The trigger's rows, replacing earlier ones; a new trigger is enabled, a
// replaced one keeps its state.
void replaceTrigger(sqlite3* db, int64_t objn, const TriggerMeta& m);
// ENABLE / DISABLE one trigger, or every trigger of a table.
void setTriggerEnabled(sqlite3* db, int64_t objn, bool enabled);
void setTableTriggersEnabled(sqlite3* db, int64_t tableObjn, bool enabled);
// True when the table has an enabled trigger.
bool hasEnabledTriggers(sqlite3* db, int64_t tableObjn);
// The object numbers of the triggers on a table.
std::vector<int64_t> tableTriggers(sqlite3* db, int64_t tableObjn);
// A table's triggers as DML fires them, in the order they were created.
struct TriggerDef {
    int64_t objn = 0;
    std::string owner, name;
    int status = 1;  // OBJ$.STATUS: 1 valid
    bool enabled = true;
    TriggerMeta meta;
};
std::vector<TriggerDef> loadTableTriggers(sqlite3* db, int64_t tableObjn);
std::optional<TriggerDef> loadTrigger(sqlite3* db, int64_t objn);
// DROP TRIGGER, and a dropped table's triggers: every row of the trigger.
void deleteTrigger(sqlite3* db, int64_t objn);

// ---- Sequences --------------------------------------------------------------

void insertSequence(sqlite3* db, int64_t objn, const SequenceMeta& m);
void updateSequence(sqlite3* db, int64_t objn, const SequenceMeta& m);

// ---- Optimizer statistics (ANALYZE) -------------------------------------

struct TableStatistics {
    int64_t rows = 0, blocks = 0, emptyBlocks = 0, avgSpace = 0, avgRowLength = 0;
    int64_t analyzed = 0;    // ANALYZETIME
    int64_t sampleSize = 0;
};
// TAB$ (a table) or TABPART$ (one partition) statistics.
void setTableStatistics(sqlite3* db, int64_t objn, const TableStatistics& st);
void setPartitionStatistics(sqlite3* db, int64_t partObjn, const TableStatistics& st);

struct IndexStatistics {
    int64_t blevel = 0, leafBlocks = 0, distinctKeys = 0, leafBlocksPerKey = 0, dataBlocksPerKey = 0;
    int64_t clusteringFactor = 0, analyzed = 0, sampleSize = 0, rows = 0;
};
void setIndexStatistics(sqlite3* db, int64_t indexObjn, const IndexStatistics& st);

struct ColumnStatistics {
    int colNo = 0, intColNo = 0;
    int64_t nulls = 0, analyzed = 0, sampleSize = 0, distinct = 0, avgLength = 0;
};
// HIST_HEAD$ rows of a table's columns, replacing those it had.
void replaceColumnStatistics(sqlite3* db, int64_t tableObjn, const std::vector<ColumnStatistics>& cols);

// DELETE STATISTICS: the table's, its partitions' and its columns'.
void clearTableStatistics(sqlite3* db, int64_t tableObjn);
void clearIndexStatistics(sqlite3* db, int64_t indexObjn);

// ---- Database links ---------------------------------------------------------

// LINK$: host, user and password empty for none.
void insertDatabaseLink(sqlite3* db, int64_t ownerId, const std::string& name, const std::string& host,
                        const std::optional<std::pair<std::string, std::string>>& credentials);
void deleteDatabaseLink(sqlite3* db, int64_t ownerId, const std::string& name);

// ---- Sequences --------------------------------------------------------------

// NEXTVAL: the next value to hand out.
void setSequenceHighwater(sqlite3* db, int64_t objn, int64_t highwater);

// ---- Segments and indexes ---------------------------------------------------

// The table's or index's row points at its segment header.
void setSegmentHeader(sqlite3* db, int64_t objn, bool isIndex, int64_t file, int64_t block);
// ALTER ... STORAGE: the values the statement named.
struct SegmentStorageChange {
    std::optional<int64_t> nextBlocks, minExtents, maxExtents, pctIncrease, freelists, freelistGroups, bufferPool;
};
void alterSegmentStorage(sqlite3* db, int64_t dataObj, const SegmentStorageChange& c);
// ALTER INDEX INITRANS / MAXTRANS.
void setIndexTransactions(sqlite3* db, int64_t indexObjn, std::optional<int64_t> iniTrans,
                          std::optional<int64_t> maxTrans);

// ---- Users and roles (USER$, DEFROLE$, TSQ$) -------------------------------

// CREATE USER: a user with default tablespaces SYSTEM, the DEFAULT profile
// and all its granted roles as default roles.
void insertUser(sqlite3* db, int64_t userId, const std::string& name);
// CREATE ROLE: the stored password text (a hash, EXTERNAL, GLOBAL or empty).
void insertRole(sqlite3* db, int64_t roleId, const std::string& name, const std::string& password);
// IDENTIFIED BY / EXTERNALLY: the stored password text; the password's time
// starts again and the account is no longer expired.
void setUserPassword(sqlite3* db, int64_t userId, const std::string& stored, int64_t now);
// ALTER ROLE ... IDENTIFIED: the stored text, empty for NOT IDENTIFIED.
void setRolePassword(sqlite3* db, int64_t roleId, const std::string& stored);
void setDefaultTablespace(sqlite3* db, int64_t userId, int64_t ts);
void setTemporaryTablespace(sqlite3* db, int64_t userId, int64_t ts);
// QUOTA on a tablespace: bytes 0 takes it away, negative is UNLIMITED.
void setQuota(sqlite3* db, int64_t ts, int64_t userId, int64_t grantorId, int64_t bytes);
void setUserProfile(sqlite3* db, int64_t userId, int64_t profile);
void expireUser(sqlite3* db, int64_t userId, int64_t now);
void lockUser(sqlite3* db, int64_t userId, int64_t now);
void unlockUser(sqlite3* db, int64_t userId);
// DEFAULT ROLE: mode as USER$.DEFROLE (0 none, 1 all, 2 the listed roles,
// 3 all but the listed roles), with the roles DEFROLE$ lists.
void setDefaultRoles(sqlite3* db, int64_t userId, int mode, const std::vector<int64_t>& roles);
// DROP USER: its grants (given and received), default roles, quotas,
// database links and the user itself. Its objects must be gone already.
void deleteUserRows(sqlite3* db, int64_t userId);
// DROP ROLE: the role, its grants either way and default-role entries.
void deleteRoleRows(sqlite3* db, int64_t roleId);

// ---- Grants (SYSAUTH$, OBJAUTH$) -------------------------------------------

// A system privilege (negative number) or role granted, replacing an
// earlier grant of the same.
void grantSystemPrivilege(sqlite3* db, int64_t grantee, int64_t privilege, bool withAdmin);
// The grant, unless the grantee holds the privilege already.
void addSystemGrantIfMissing(sqlite3* db, int64_t grantee, int64_t privilege, bool withAdmin);
// False when the grantee did not hold it.
bool revokeSystemPrivilege(sqlite3* db, int64_t grantee, int64_t privilege);
// A revoked role is no longer one of the user's default roles.
void deleteDefaultRole(sqlite3* db, int64_t userId, int64_t roleId);
// An object privilege from grantor to grantee, on the whole object (colNo 0)
// or one column, replacing an earlier grant of the same.
void grantObjectPrivilege(sqlite3* db, int64_t objn, int64_t grantor, int64_t grantee, int privilege, int colNo,
                          bool withGrant);
// False when grantor had granted nothing of the kind to grantee.
bool revokeObjectPrivilege(sqlite3* db, int64_t objn, int64_t grantor, int64_t grantee, int privilege);
// Everything grantor passed on of the privilege on the object.
void deleteObjectGrantsBy(sqlite3* db, int64_t objn, int64_t grantor, int privilege);

// ---- Profiles (PROFNAME$, PROFILE$) ----------------------------------------

// A new profile with every limit DEFAULT; returns its number.
int64_t insertProfile(sqlite3* db, const std::string& name);
void setProfileLimit(sqlite3* db, int64_t profile, int type, int resource, int64_t limit);
// DROP PROFILE: its users go back to DEFAULT.
void deleteProfile(sqlite3* db, int64_t profile);

// ---- Tables, columns and indexes (TAB$, COL$, IND$, ICOL$, CDEF$) --------

// TAB$ of a new table; its segment (if any) is recorded after.
struct TableDefinition {
    int64_t objn = 0, ts = 0, columns = 0;
    int64_t pctFree = 10, pctUsed = 40, iniTrans = 1, maxTrans = 255;
    int64_t flags = 0, property = 0, degree = 1;
};
void insertTable(sqlite3* db, const TableDefinition& t);
// ALTER TABLE physical attributes: TAB$ values the statement named, and the
// FLAGS bits under mask set to bits.
struct TableAttributeChange {
    std::optional<int64_t> pctFree, pctUsed, iniTrans, maxTrans;
    int64_t flagMask = 0, flagBits = 0;
};
void alterTableAttributes(sqlite3* db, int64_t tableObjn, const TableAttributeChange& c);
// ADD column: TAB$ counts one more column.
void countAddedColumn(sqlite3* db, int64_t tableObjn);
// DROP COLUMN: the column (INTCOL#), its comment and column grants go, later
// columns and their grants move up one COL#, TAB$ counts one column less.
void dropColumnRows(sqlite3* db, int64_t tableObjn, int intColNo, int colNo);
// DROP COLUMN: the constraints on the column (INTCOL#) go, with the foreign
// keys that reference them. Gives the names of those on the column, for the
// indexes of its keys to go with them.
std::vector<std::string> deleteColumnConstraints(sqlite3* db, int64_t tableObjn, int intColNo);
void renameColumn(sqlite3* db, int64_t tableObjn, int intColNo, const std::string& name);
// COL$.NULL$: whether a NOT NULL (or primary key) constraint holds the column.
void setColumnNotNull(sqlite3* db, int64_t tableObjn, int intColNo, bool notNull);
// MODIFY: the new type (length as for insertColumn) or default.
void setColumnType(sqlite3* db, int64_t tableObjn, int intColNo, int type, int length, int precision, int scale);
void setColumnDefault(sqlite3* db, int64_t tableObjn, int intColNo, const std::string& text);
// CDEF$.ENABLED of ALTER TABLE ENABLE / DISABLE CONSTRAINT.
void setConstraintEnabled(sqlite3* db, int64_t conId, bool enabled);

// IND$ and ICOL$ of a new index; columns as (INTCOL#, COL#) in key order.
struct IndexDefinition {
    int64_t objn = 0, tableObjn = 0, ts = 0;
    std::vector<std::pair<int, int>> columns;
    int64_t pctFree = 10, iniTrans = 2, maxTrans = 255;
    int64_t property = 0;  // 1 unique, 0x1000 made for a constraint
};
void insertIndex(sqlite3* db, const IndexDefinition& i);
// IND$.TYPE#: 1 normal, 2 bitmap, 4 IOT - TOP.
void setIndexType(sqlite3* db, int64_t indexObjn, int type);

// ---- Table kinds and partitions (TAB$, PARTOBJ$, PARTCOL$, TABPART$) -----

// TAB$.PROPERTY and TAB$.FLAGS bits set; OBJ$.FLAGS bits set.
void addTableProperty(sqlite3* db, int64_t tableObjn, int64_t bits);
void addTableFlags(sqlite3* db, int64_t tableObjn, int64_t bits);
void addObjectFlags(sqlite3* db, int64_t objn, int64_t bits);
// An index-organized table: its primary key index (by name) holds the rows,
// IND$.TYPE# 4 ("IOT - TOP").
void markIndexOrganizedTop(sqlite3* db, int64_t tableObjn, int64_t ownerId, const std::string& indexName);
// PARTOBJ$ of a partitioned table; its key columns go to PARTCOL$.
struct PartitionedTable {
    int partType = 1;  // 1 range, 2 hash
    int64_t partitions = 0, keyColumns = 0, defaultTs = 0;
    int64_t pctFree = 10, pctUsed = 40, iniTrans = 1, maxTrans = 255, freelists = 1, freelistGroups = 1;
};
void insertPartitionedTable(sqlite3* db, int64_t tableObjn, const PartitionedTable& p);
void insertPartitionColumn(sqlite3* db, int64_t tableObjn, int intColNo, int colNo, int position);
// TABPART$ of one partition (its OBJ$ row, with the partition name as
// SUBNAME, is made by the caller); then its segment is pointed at.
struct TablePartition {
    int64_t objn = 0, tableObjn = 0;
    int number = 0;                      // PART#
    std::optional<std::string> highValue;  // range partitions
    int64_t highValueLength = 0;
    int64_t ts = 0, pctFree = 10, pctUsed = 40, iniTrans = 1, maxTrans = 255;
    int64_t flags = 0;
};
void insertTablePartition(sqlite3* db, const TablePartition& p);
void setObjectSubname(sqlite3* db, int64_t objn, const std::string& subname);
// TABPART$ FILE#/BLOCK#: the partition's segment header from SEG$.
void pointPartitionAtSegment(sqlite3* db, int64_t partObjn);
// After a partition is dropped: the ones after it move up, PARTCNT follows.
void closePartitionGap(sqlite3* db, int64_t tableObjn, int number);
void updatePartitionCount(sqlite3* db, int64_t tableObjn);

// ---- Tablespaces and data files (TS$, FILE$, FILENAME$, FILESTATE$) -------

// CREATE TABLESPACE: a new online tablespace with the default storage of a
// new one; returns its number. Its files are added with addDataFile.
int64_t insertTablespace(sqlite3* db, const std::string& name);
// What CREATE/ALTER TABLESPACE named; blocks, not bytes.
struct TablespaceChange {
    std::optional<int64_t> initialBlocks, nextBlocks, minExtents, maxExtents, pctIncrease, minimumExtentBlocks;
    std::optional<int64_t> logging, online, contents, bitmapped;
};
void alterTablespace(sqlite3* db, int64_t ts, const TablespaceChange& c);
// DROP TABLESPACE once its segments are gone: its free space, file names
// and quotas go, its files are marked unused, users whose default or
// temporary tablespace it was fall back to SYSTEM, and it is marked dropped.
void dropTablespaceRows(sqlite3* db, int64_t ts);
void renameDataFile(sqlite3* db, int64_t file, const std::string& name);
void setDataFileAutoextend(sqlite3* db, int64_t file, int64_t maxBlocks, int64_t incBlocks);
void setDataFileOffline(sqlite3* db, int64_t file, bool offline);

}  // namespace orvixdb::cat
