// Small RAII helpers over the SQLite C API, used by every stage of the instance.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "orvixdb/types.h"

namespace orvixdb {

// The Oracle error for a failed SQLite call, the one translation every stage
// uses. rc is the call's result code (extended codes allowed), message SQLite's
// text for it. A break is ORA-01013 and a full disk ORA-01653. Errors our SQL
// functions and triggers raise arrive as "ORA-nnnnn: text" inside the message
// and keep their number and text; anything else is an internal error naming
// SQLite's text, followed by context (the SQL) when one is given.
OraError oraErrorFromSqlite(int rc, const std::string& message, std::string_view context = {});
// Throws oraErrorFromSqlite for the connection's last error.
[[noreturn]] void throwSqliteError(sqlite3* db, int rc, std::string_view context = {});

// Runs one or more statements that return no rows.
void execSql(sqlite3* db, const std::string& sql);

// A prepared statement owned for one use.
class SqlStmt {
public:
    SqlStmt(sqlite3* db, const std::string& sql);
    ~SqlStmt();
    SqlStmt(const SqlStmt&) = delete;
    SqlStmt& operator=(const SqlStmt&) = delete;

    SqlStmt& bind(int i, int64_t v);
    SqlStmt& bind(int i, int v) { return bind(i, static_cast<int64_t>(v)); }
    SqlStmt& bind(int i, const std::string& v);
    SqlStmt& bind(int i, const char* v) { return bind(i, std::string(v)); }
    SqlStmt& bindNull(int i);
    // Binds an optional text: empty binds NULL.
    SqlStmt& bindText(int i, const std::string& v);

    bool step();  // true while a row is available
    void run() { while (step()) {} }
    void reset();

    int64_t i64(int c) const { return sqlite3_column_int64(stmt_, c); }
    double dbl(int c) const { return sqlite3_column_double(stmt_, c); }
    std::string text(int c) const;
    bool isNull(int c) const { return sqlite3_column_type(stmt_, c) == SQLITE_NULL; }
    sqlite3_stmt* handle() const { return stmt_; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Prepares sql, binds args to its parameters 1, 2 ... in order (as
// SqlStmt::bind) and runs it to the end.
template <typename... Args>
void runSql(sqlite3* db, const std::string& sql, const Args&... args) {
    SqlStmt s(db, sql);
    [[maybe_unused]] int i = 0;
    (s.bind(++i, args), ...);
    s.run();
}

// SQLite identifier quoting: "name" with embedded quotes doubled.
std::string sqlIdent(std::string_view name);
// SQL string literal: 'text' with embedded quotes doubled.
std::string sqlString(std::string_view text);

}  // namespace orvixdb
