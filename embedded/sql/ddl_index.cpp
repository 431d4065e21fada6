// ALTER INDEX: INITRANS, MAXTRANS and STORAGE of an index; REBUILD and
// the like change nothing on this storage.
#include "ddl_index.h"

#include <optional>

#include "catalog/dictionary.h"
#include "catalog/dictionary_writes.h"
#include "catalog/privileges.h"
#include "ddl_support.h"
#include "orvixdb/errors.h"
#include "orvixdb/sqlite_util.h"
#include "statement_compilers.h"
#include "statements.h"

namespace orvixdb::sql {

std::unique_ptr<Statement> compileAlterIndex(SessionContext& s, Parser& p, const std::vector<std::string>& binds) {
    // Physical attributes of an index: INITRANS, MAXTRANS and STORAGE.
    int pos = p.peek().pos;
    auto parts = p.qualifiedName();
    PhysicalAttributes attrs;
    int at = p.peek().pos;
    parsePhysicalAttributes(p, attrs);
    if (attrs.given == 0) {
        // REBUILD, COALESCE and the like: nothing to do on this storage.
        while (!p.atEnd() && !p.peek().isOp(";")) p.next();
        p.expectEnd();
        return std::make_unique<ActionStatement>(kStmtAlter, kFnAlterIndex, binds, [](std::vector<Value>&) {});
    }
    // PCTFREE and TABLESPACE take a REBUILD; a built segment keeps its first extent.
    if (attrs.given & (attrs.kPctFree | attrs.kPctUsed | attrs.kTablespace)) throw oraErrorAt(at, 2243);
    if (attrs.given & (attrs.kInitial | attrs.kMinExtents)) throw oraErrorAt(at, 2203);
    p.expectEnd();
    return std::make_unique<ActionStatement>(
        kStmtAlter, kFnAlterIndex, binds, [&s, parts, pos, attrs](std::vector<Value>&) {
            runDdl(s, [&] {
                sqlite3* db = s.db();
                std::string owner = parts.size() > 1 ? parts[0] : s.currentSchema();
                auto ownerId = cat::userIdByName(db, owner);
                auto idx = ownerId ? cat::findIndex(db, *ownerId, parts.back()) : std::nullopt;
                if (!idx || parts.size() > 2) throw oraErrorAt(pos, 1418);
                if (idx->ownerId != s.userId() && !cat::hasSystemPrivilege(db, s.userId(), "ALTER ANY INDEX"))
                    throw oraErrorAt(pos, 1031);
                auto named = [&attrs](unsigned bit, int64_t v) {
                    return attrs.given & bit ? std::optional<int64_t>(v) : std::nullopt;
                };
                cat::setIndexTransactions(db, idx->objn, named(attrs.kIniTrans, attrs.iniTrans),
                                          named(attrs.kMaxTrans, attrs.maxTrans));
                SqlStmt d(db, "SELECT \"DATAOBJ#\" FROM \"IND$\" WHERE \"OBJ#\" = ?");
                d.bind(1, idx->objn);
                if (d.step() && !d.isNull(0)) alterSegmentStorage(db, d.i64(0), attrs);
                cat::touchObject(db, idx->objn);
            });
        });
}

}  // namespace orvixdb::sql
