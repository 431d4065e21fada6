/*
 * Turns SQLite failures into thrown OraError values and offers a small prepared-statement wrapper
 * plus quoting helpers for building SQL text. oraErrorFromSqlite chooses the error: the interrupt
 * and full result codes map to fixed errors, and a message carrying an embedded "ORA-nnnnn:" keeps
 * that code and text. Nesting-depth messages map to a third fixed error, and anything else becomes
 * error 600 with the SQLite message and context. execSql, throwSqliteError and SqlStmt::step all
 * throw through it.
 */
#include "orvixdb/sqlite_util.h"

#include <cstdlib>

#include "orvixdb/errors.h"

namespace orvixdb {

OraError oraErrorFromSqlite(int rc, const std::string& message, std::string_view context) {
    // Masking with 0xff keeps only the primary result code, so extended codes land in the same
    // cases.
    switch (rc & 0xff) {
        case SQLITE_INTERRUPT: return oraError(1013);
        case SQLITE_FULL: return oraError(1653);
        default: break;
    }
    auto at = message.find("ORA-");
    // Exactly five digits must sit between "ORA-" and the colon. For "ORA-01013: x", atoi reads
    // 1013 from at+4 and the text after the colon starts at at+10, with one leading blank dropped.
    if (at != std::string::npos && at + 10 <= message.size() && message[at + 9] == ':') {
        int code = std::atoi(message.c_str() + at + 4);
        std::string text = message.substr(at + 10);
        if (!text.empty() && text[0] == ' ') text.erase(0, 1);
        return OraError(code, text);
    }
    // A statement nested deeper than SQLite parses or evaluates (its parser
    // stack, its expression depth of 1000).
    if (message.starts_with("parser stack overflow") || message.starts_with("Expression tree is too large"))
        return oraError(3095, "1000");
    // A non-empty context is appended in square brackets after the SQLite message.
    if (context.empty()) return oraError(600, "sqlite", message);
    return oraError(600, "sqlite", message + " [" + std::string(context) + "]");
}

void throwSqliteError(sqlite3* db, int rc, std::string_view context) {
    // Without a connection handle, only the generic text for rc is available.
    throw oraErrorFromSqlite(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), context);
}

void execSql(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        // The message from sqlite3_exec is copied before sqlite3_free releases it. The context is
        // the first 200 characters of the SQL.
        std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw oraErrorFromSqlite(rc, msg, std::string_view(sql).substr(0, 200));
    }
}

SqlStmt::SqlStmt(sqlite3* db, const std::string& sql) : db_(db) {
    int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) throwSqliteError(db, rc, sql.substr(0, 200));
}

SqlStmt::~SqlStmt() { sqlite3_finalize(stmt_); }

SqlStmt& SqlStmt::bind(int i, int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
}
SqlStmt& SqlStmt::bind(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so v may be destroyed right after the call.
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
}
SqlStmt& SqlStmt::bindNull(int i) {
    sqlite3_bind_null(stmt_, i);
    return *this;
}
// An empty string is bound as NULL rather than as empty text.
SqlStmt& SqlStmt::bindText(int i, const std::string& v) { return v.empty() ? bindNull(i) : bind(i, v); }

bool SqlStmt::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The statement is reset before throwing, so it can be run again after the error.
    sqlite3_reset(stmt_);
    throwSqliteError(db_, rc);
}

void SqlStmt::reset() {
    sqlite3_reset(stmt_);
    // Clearing the bindings too means the next run starts with every parameter NULL.
    sqlite3_clear_bindings(stmt_);
}

std::string SqlStmt::text(int c) const {
    const unsigned char* t = sqlite3_column_text(stmt_, c);
    // A NULL column yields an empty string. The byte count is used so that embedded NUL bytes are
    // kept.
    if (!t) return {};
    return std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(stmt_, c));
}

// Each double quote inside is doubled, so a"b becomes "a""b".
std::string sqlIdent(std::string_view name) {
    std::string out = "\"";
    for (char ch : name) {
        if (ch == '"') out += '"';
        out += ch;
    }
    return out + "\"";
}

// Each single quote inside is doubled, so it's becomes 'it''s'.
std::string sqlString(std::string_view text) {
    std::string out = "'";
    for (char ch : text) {
        if (ch == '\'') out += '\'';
        out += ch;
    }
    return out + "'";
}

}  // namespace orvixdb
