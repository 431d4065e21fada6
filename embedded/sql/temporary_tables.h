// Global temporary tables. The shared file holds each one's definition: an
// empty "T<obj#>" with its indexes and constraint triggers. A session keeps
// its rows in a TEMP copy of that definition on its own connection, under
// the same name; SQLite resolves an unqualified name to the TEMP schema
// first, so every statement the generator writes reads and changes the
// session's own rows, and none of them reaches the shared file.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <vector>

#include "catalog/dictionary.h"
#include "orvixdb/session_context.h"

namespace orvixdb::sql {

inline bool isTemporaryTable(const cat::TableMeta& t) {
    return t.type == cat::kObjTable && !t.namedStorage && (t.property & cat::kPropTemporary) != 0;
}

// Makes the connection's copy of a temporary table when it has none, or
// remakes an empty one whose definition changed. Nothing for other tables,
// nor while DDL runs (DDL works on the shared definition).
void useTemporaryTable(sqlite3* db, const cat::TableMeta& t);

// Before a statement compiled against copies runs: a rollback undoes a copy
// made inside the transaction, and the statement must not fall through to
// the shared table.
void ensureTemporaryCopies(sqlite3* db, const std::vector<int64_t>& tables);

// ORA-14452 when DDL would change a temporary table that a session (this
// one included) holds rows in or uses in its open transaction.
void checkTemporaryTableFree(SessionContext& s, int64_t tableObjn, int pos);
// The same for other sessions only, before the DDL starts: a session using
// the table in its transaction would otherwise make the DDL wait for it.
// Names that do not resolve are left to the DDL to report.
void precheckTemporaryTable(SessionContext& s, const std::vector<std::string>& name, int pos);
void precheckTemporaryIndex(SessionContext& s, const std::vector<std::string>& indexName, int pos);

// DDL changes the shared definitions with unqualified names: the copies that
// hold no rows are dropped while it runs and made again (from the new
// definitions) when it ends.
class TemporaryCopiesAside {
public:
    explicit TemporaryCopiesAside(sqlite3* db);
    ~TemporaryCopiesAside();
    TemporaryCopiesAside(const TemporaryCopiesAside&) = delete;
    TemporaryCopiesAside& operator=(const TemporaryCopiesAside&) = delete;

private:
    sqlite3* db_;
    std::vector<int64_t> aside_;
};

// True when the connection's copy of table objn holds rows.
bool temporaryCopyHasRows(sqlite3* db, int64_t objn);

}  // namespace orvixdb::sql
