// Name resolution and type inference: binds every column reference to its
// FROM item (through synonyms, views and the current schema), checks access
// rights, infers Oracle types for describe and enforces the GROUP BY rules.
#pragma once

#include <sqlite3.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ast.h"
#include "catalog/dictionary.h"
#include "catalog/privileges.h"

namespace orvixdb::sql {

class Resolver {
public:
    Resolver(sqlite3* db, const std::string& user, int64_t userId, const std::string& schema,
             const std::vector<std::string>& bindNames);

    void resolveSelect(Select& s, QueryBlock* parent = nullptr);
    // Resolves an expression whose names refer to the FROM items of scope.
    void resolveExpr(Expr& e, QueryBlock& scope);

    // Follows synonyms to a table, view or sequence; ORA-00942 when the
    // object does not exist or the user may not see it.
    cat::ObjectMeta lookupObject(const std::vector<std::string>& name, int pos, bool allowSequence = false);
    cat::TableMeta lookupRelation(const std::vector<std::string>& name, int pos);
    // Fills a FROM item from a base table.
    void bindTable(FromItem& f, const cat::TableMeta& t);
    std::string newAlias() { return "a" + std::to_string(++aliasCounter_); }

    // Describe of a resolved query.
    std::vector<ColumnInfo> describe(const Select& s) const;

    bool usesNextval() const { return usesNextval_; }
    int rownumSlots() const { return rownumSlots_; }
    // Objects the statement names directly (views it reads count, their
    // contents do not), in the order met; may repeat.
    const std::vector<int64_t>& referencedObjects() const { return referenced_; }
    // Global temporary tables the statement reads or changes (views included).
    const std::vector<int64_t>& temporaryTables() const { return temporary_; }
    sqlite3* db() const { return db_; }
    // The object is visible to whoever's names apply now: owned, PUBLIC's,
    // covered by an ANY privilege or by some object privilege.
    bool canAccess(const cat::ObjectMeta& o);
    // The privilege on the whole object: owner, SYS, the ANY privilege or a grant.
    bool holdsOnObject(const cat::ObjectMeta& o, int objectPrivilege);
    // ORA-01031 unless the current context holds the object privilege (or
    // the matching ANY system privilege).
    void requirePrivilege(const cat::ObjectMeta& o, int objectPrivilege, int pos);
    // The same for INSERT, UPDATE or REFERENCES of these columns (COL#):
    // held on the whole object or on every one of them.
    void requireColumnPrivilege(const cat::ObjectMeta& o, int objectPrivilege, const std::vector<int>& colNos, int pos);
    const cat::Rights& rights();
    int64_t contextUserId() const { return ctxUserId_; }
    const std::string& contextSchema() const { return ctxSchema_; }

    // Canonical text of a resolved expression, for GROUP BY matching.
    static std::string key(const Expr& e);

private:
    void resolveBlock(QueryBlock& q, QueryBlock* parent);
    void resolveFrom(FromItem& f, QueryBlock& q);
    void expandStars(QueryBlock& q);
    void resolveJoins(QueryBlock& q);
    // The columns * stands for, in order: (item, column index).
    std::vector<std::pair<FromItem*, int>> starColumns(QueryBlock& q);
    void resolve(Expr& e, QueryBlock& q);
    void resolveColumn(Expr& e, QueryBlock& q);
    void resolveFunc(Expr& e, QueryBlock& q);
    void resolveAnalytic(Expr& e, QueryBlock& q);
    void inferCase(Expr& e);
    void checkGrouping(QueryBlock& q, Select* owner);
    void checkGroupedExpr(const Expr& e, const std::vector<std::string>& groupKeys, bool hasGroupBy,
                          const QueryBlock& q);
    void resolveOrderBy(Select& s);
    bool lookupSequence(Expr& e);
    std::optional<cat::ObjectMeta> findInSchema(int64_t ownerId, const std::string& name);

    sqlite3* db_;
    std::string user_;
    int64_t userId_;
    std::string schema_;
    int64_t ctxUserId_;      // whose names and rights apply (view owners while expanding views)
    std::string ctxSchema_;
    std::map<std::string, int> bindIndex_;
    int aliasCounter_ = 0;
    int rownumSlots_ = 0;
    int viewDepth_ = 0;
    bool analyticOk_ = false;  // analytic functions may stand here (select list, ORDER BY)
    bool usesNextval_ = false;
    std::vector<int64_t> referenced_;
    std::vector<int64_t> temporary_;
    void noteTable(const cat::TableMeta& t);
    std::map<int64_t, cat::Rights> rightsCache_;
};

}  // namespace orvixdb::sql
