// Emits SQLite SQL from a resolved syntax tree, implementing Oracle's
// semantics with the ORA_ functions and the instance's own ORVIX_ helpers.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ast.h"
#include "catalog/dictionary.h"

namespace orvixdb::sql {

class Generator {
public:
    // bindCount: number of statement binds; ROWNUM counters take the
    // SQLite parameters after them.
    explicit Generator(int bindCount) : bindCount_(bindCount) {}

    // A whole query. aliasColumns names the result columns c1..cn (for use
    // as a FROM subquery); rowidOf appends the row id column of that item.
    std::string select(Select& s, bool aliasColumns = false, const FromItem* rowidOf = nullptr);
    std::string expr(Expr& e);
    // e converted to kind 'C', 'N' or 'D'.
    std::string as(Expr& e, char kind);
    // A value stored into a column of the given declared type.
    std::string fit(Expr& e, const cat::ColumnMeta& col);
    std::string fitSql(const std::string& sql, const SqlType& from, bool isBind, const cat::ColumnMeta& col);

    // Columns of the DML target are written without a qualifier (RETURNING).
    void setUnqualified(const FromItem* f) { unqualified_ = f; }

    // Wraps the select-list items of the next generated block (UPDATE SET (a, b) = (SELECT ...)).
    void setItemWrapper(std::function<std::string(size_t, Expr&, const std::string&)> w) { wrap_ = std::move(w); }

    // WHERE text of an UPDATE or DELETE on scope's single table, with its
    // ROWNUM filter.
    std::string dmlWhere(QueryBlock& scope, Expr& where);

private:
    std::string block(QueryBlock& q, bool aliasColumns, const FromItem* rowidOf);
    std::string source(FromItem& f, QueryBlock& q);
    std::string func(Expr& e);
    std::string analytic(Expr& e);
    std::string compare(Expr& e);
    std::string column(const Expr& e);
    std::string columnOf(const FromItem& f, int index);
    // GROUP BY ROLLUP/CUBE: the grouping sets as rows of a counter "GS$".n,
    // and for each grouping key (by Resolver::key) the condition under which
    // the set of the row holds it; empty for keys every set holds.
    void planGroupingSets(QueryBlock& q);
    std::string param(int slot) const { return "?" + std::to_string(bindCount_ + slot + 1); }
    // The SQLite alias of a FROM item where it is named now.
    const std::string& alias(const FromItem& f) const;
    std::string rowidColumn(const FromItem& f) const;  // "R" or rowid, qualified

    int bindCount_;
    const FromItem* unqualified_ = nullptr;
    QueryBlock* current_ = nullptr;
    bool inRownumFilter_ = false;
    std::string levelOverride_;  // LEVEL inside START WITH / CONNECT BY
    std::function<std::string(size_t, Expr&, const std::string&)> wrap_;
    // ROWNUM <= n filters of a block: it returns at most n rows.
    std::map<const QueryBlock*, int64_t> rownumLimits_;
    // CONNECT BY as a recursive query: while its START WITH and CONNECT BY
    // are written, the item's rows are "t" there; once written, PRIOR reads
    // the rows found so far, "h", for the items in prior_.
    const FromItem* recursive_ = nullptr;
    std::set<const FromItem*> recursiveWritten_;
    std::set<const FromItem*> prior_;
    using GroupKeys = std::map<std::string, std::string>;
    std::map<const QueryBlock*, GroupKeys> groupingSets_;
    const GroupKeys* groupKeys_ = nullptr;  // the keys of the clause being written
    std::map<const QueryBlock*, int64_t> groupingSetCount_;
    bool rawGroupKeys_ = false;  // writing a key itself, or an aggregate's arguments
};

// Conjuncts of an AND tree.
void splitAnd(Expr* e, std::vector<Expr*>& out);
bool containsRownum(const Expr& e);

}  // namespace orvixdb::sql
