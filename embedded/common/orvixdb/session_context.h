// What a compiled statement needs from the session that runs it. The server
// implements this; the SQL layer only calls it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "orvixdb/types.h"

struct sqlite3;

namespace orvixdb {

// Per-session DBMS_OUTPUT buffer.
class DbmsOutput {
public:
    virtual ~DbmsOutput() = default;
    virtual void enable(int64_t bufferSize) = 0;   // ENABLE; a second ENABLE keeps the text
    virtual void disable() = 0;                     // DISABLE: drops buffered text
    virtual void put(const std::string& text) = 0;  // PUT (ORA-20000 on overflow)
    virtual void newLine() = 0;                     // NEW_LINE
    // GET_LINE: false (status 1) when no complete line is buffered.
    virtual bool getLine(std::string& line) = 0;
};

class SessionContext {
public:
    virtual ~SessionContext() = default;

    // The session's own SQLite connection to the instance file.
    virtual sqlite3* db() = 0;

    virtual const std::string& userName() const = 0;      // logged-on user, upper case
    virtual int64_t userId() const = 0;                   // USER# of that user
    virtual const std::string& currentSchema() const = 0; // ALTER SESSION SET CURRENT_SCHEMA
    virtual void setCurrentSchema(const std::string& schema) = 0;

    // Called before any statement that changes data or locks rows (DML,
    // SELECT ... FOR UPDATE, DDL). Starts the session's transaction when none
    // is open, waiting for other sessions' uncommitted changes. Throws
    // ORA-00054 at once when nowait is set and it would have to wait, and
    // ORA-01013 when the wait is cancelled by a break.
    virtual void beginWrite(bool nowait) = 0;
    virtual bool inTransaction() const = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual void savepoint(const std::string& name) = 0;
    virtual void rollbackToSavepoint(const std::string& name) = 0;  // ORA-01086 when unknown

    virtual DbmsOutput& dbmsOutput() = 0;

    // True once a break was requested for the call in progress.
    virtual bool breakRequested() const = 0;

    // True when some session of the instance (this one too when includeSelf)
    // holds rows in the global temporary table, or has changed it in its
    // open transaction.
    virtual bool temporaryTableInUse(int64_t tableObjn, bool includeSelf) const {
        (void)tableObjn;
        (void)includeSelf;
        return false;
    }

    // The structure of the index last validated by the session (ANALYZE
    // INDEX ... VALIDATE STRUCTURE): the row INDEX_STATS shows and the
    // (repeat count, keys) pairs INDEX_HISTOGRAM shows.
    struct IndexStructure {
        std::vector<Value> stats;
        std::vector<std::pair<int64_t, int64_t>> histogram;
    };
    virtual void setIndexStructure(IndexStructure structure) { (void)structure; }
    virtual IndexStructure indexStructure() const { return {}; }
};

}  // namespace orvixdb
