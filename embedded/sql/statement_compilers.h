// Entry points of the statement families, used by compile().
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orvixdb/statement.h"
#include "catalog/dictionary.h"
#include "parser.h"

namespace orvixdb::sql {

std::unique_ptr<Statement> compileQuery(SessionContext& s, Parser& p, const std::vector<std::string>& binds);
std::unique_ptr<Statement> compileDml(SessionContext& s, Parser& p, const std::vector<std::string>& binds);
std::unique_ptr<Statement> compileDdl(SessionContext& s, Parser& p, const std::vector<std::string>& binds);
// CREATE/ALTER/DROP USER, ROLE and PROFILE; nullptr for other statements.
std::unique_ptr<Statement> compileSecurityDdl(SessionContext& s, Parser& p, const std::vector<std::string>& binds);
// CREATE [TEMPORARY], ALTER and DROP TABLESPACE; nullptr for other statements.
std::unique_ptr<Statement> compileTablespaceDdl(SessionContext& s, Parser& p, const std::vector<std::string>& binds);
// CREATE and DROP [PUBLIC] DATABASE LINK; nullptr for other statements.
std::unique_ptr<Statement> compileLinkDdl(SessionContext& s, Parser& p, const std::vector<std::string>& binds);
std::unique_ptr<Statement> compileAnalyze(SessionContext& s, Parser& p, const std::vector<std::string>& binds);
std::unique_ptr<Statement> compileGrant(SessionContext& s, Parser& p, const std::vector<std::string>& binds);
std::unique_ptr<Statement> compileSetRole(SessionContext& s, Parser& p, const std::vector<std::string>& binds);
// EXPLAIN PLAN [SET STATEMENT_ID = 'id'] [INTO table] FOR statement; text is
// the whole statement text.
std::unique_ptr<Statement> compileExplainPlan(SessionContext& s, Parser& p, std::string_view text);

// Runs a DDL action with Oracle's implicit commits before and after; the
// catalog version moves so cached translations are dropped.
void runDdl(SessionContext& s, const std::function<void()>& action);

// Parses and resolves a stored expression (DEFAULT, CHECK) against an
// optional table and returns its SQLite text; columns of the table are
// qualified with alias (empty: unqualified).
std::string translateStoredExpr(sqlite3* db, const std::string& text, const cat::TableMeta* table,
                                const std::string& alias, SqlType* typeOut = nullptr,
                                const std::string& schema = "SYS", int64_t userId = 0,
                                std::vector<int>* referencedIntCols = nullptr);

}  // namespace orvixdb::sql
