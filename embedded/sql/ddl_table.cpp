// Parses and runs CREATE/ALTER/DROP TABLE and TRUNCATE.
#include "ddl_table.h"

#include <set>

#include "catalog/dictionary.h"
#include "catalog/dictionary_writes.h"
#include "catalog/storage.h"
#include "constraints.h"
#include "ddl_index.h"
#include "ddl_support.h"
#include "ddl_table_kinds.h"
#include "ddl_types.h"
#include "generator.h"
#include "orvixdb/errors.h"
#include "orvixdb/sqlite_util.h"
#include "partitions.h"
#include "resolver.h"
#include "statement_compilers.h"
#include "statements.h"
#include "temporary_tables.h"

namespace orvixdb::sql {

namespace {

// A constraint as parsed, not yet resolved: columns are names with token offsets and become
// INTCOL# numbers in addConstraint. deleteRule is 0 with no ON DELETE, 1 for CASCADE and 2 for SET
// NULL, as set by references().
struct ConstraintSpec {
    std::string name;
    int pos = 0;
    int type = 0;  // cat::ConstraintType
    std::vector<std::pair<std::string, int>> cols;
    std::vector<std::string> refTable;
    int refPos = 0;
    std::vector<std::pair<std::string, int>> refCols;
    int deleteRule = 0;
    std::string condition;
    bool enabled = true;
};

// Reads constraint-state words in any order until another word. Only ENABLE and DISABLE have an
// effect; the rest, including USING INDEX attributes and the EXCEPTIONS INTO table name, are
// consumed and dropped. NOT not followed by DEFERRABLE ends the loop, leaving NOT NULL to the
// caller.
void constraintState(Parser& p, ConstraintSpec& c) {
    for (;;) {
        if (p.accept("ENABLE")) c.enabled = true;
        else if (p.accept("DISABLE")) c.enabled = false;
        else if (p.accept("VALIDATE") || p.accept("NOVALIDATE") || p.accept("RELY") || p.accept("NORELY") ||
                 p.accept("DEFERRABLE")) {
        } else if (p.peek().is("NOT") && p.peek(1).is("DEFERRABLE")) {
            p.next();
            p.next();
        } else if (p.accept("INITIALLY")) {
            // INITIALLY must be followed by IMMEDIATE or DEFERRED, otherwise it fails with 905.
            if (!p.accept("IMMEDIATE")) p.expect("DEFERRED", 905);
        } else if (p.peek().is("USING") && p.peek(1).is("INDEX")) {
            p.next(); p.next();
            PhysicalAttributes ignored;
            parsePhysicalAttributes(p, ignored);
        } else if (p.accept("EXCEPTIONS")) {
            p.expect("INTO", 925);
            p.qualifiedName();
        } else
            return;
    }
}

// Called with REFERENCES already consumed. Without a column list refCols stays empty, which
// addConstraint takes to mean the parent's primary key.
void references(Parser& p, ConstraintSpec& c) {
    c.type = cat::kConReferential;
    c.refPos = p.peek().pos;
    c.refTable = p.qualifiedName();
    if (p.peek().isOp("(")) c.refCols = columnList(p);
    if (p.accept("ON")) {
        p.expect("DELETE", 905);
        if (p.accept("CASCADE")) c.deleteRule = 1;
        else {
            p.expect("SET", 905);
            p.expect("NULL", 905);
            c.deleteRule = 2;
        }
    }
}

// The expression is parsed only to find where it ends; the text kept is the source exactly as
// written between the offsets taken before and after it.
std::string checkCondition(Parser& p) {
    p.expectOp("(", 906);
    int start = p.peek().pos;
    p.expression();
    int end = p.peek().pos;
    p.expectOp(")", 907);
    return p.textBetween(start, end);
}

// An out-of-line constraint after CONSTRAINT name or at a constraint keyword.
bool outOfLineConstraint(Parser& p, ConstraintSpec& c) {
    // The position is taken before CONSTRAINT, so errors point at the start of the clause.
    c.pos = p.peek().pos;
    if (p.accept("CONSTRAINT")) c.name = p.identifier(902);
    if (p.peek().is("PRIMARY")) {
        p.next();
        p.expect("KEY", 905);
        c.type = cat::kConPrimaryKey;
        c.cols = columnList(p);
    } else if (p.peek().is("UNIQUE")) {
        p.next();
        c.type = cat::kConUnique;
        c.cols = columnList(p);
    } else if (p.peek().is("FOREIGN")) {
        p.next();
        p.expect("KEY", 905);
        c.cols = columnList(p);
        p.expect("REFERENCES", 905);
        references(p, c);
    } else if (p.peek().is("CHECK")) {
        p.next();
        c.type = cat::kConCheck;
        c.condition = checkCondition(p);
    } else {
        // A CONSTRAINT name with no constraint kind after it fails with 2253. Without a name
        // nothing has been consumed, so the caller reads the same token as a column name.
        if (!c.name.empty()) p.fail(2253);
        return false;
    }
    constraintState(p, c);
    return true;
}

// Column definition with its inline constraints.
ColumnSpec columnDefinition(Parser& p, std::vector<ConstraintSpec>& constraints, bool typeRequired = true) {
    // With typeRequired false (MODIFY and object tables) the type may be left out, and type.type
    // -1 then marks its absence.
    ColumnSpec col;
    col.pos = p.peek().pos;
    col.name = p.identifier(904);
    // An identifier that is not DEFAULT or a constraint keyword is taken as the start of a type.
    if (typeRequired || (p.peek().kind == Tok::Ident && !p.peek().is("DEFAULT") && !p.peek().is("NOT") &&
                         !p.peek().is("NULL") && !p.peek().is("CONSTRAINT") && !p.peek().is("PRIMARY") &&
                         !p.peek().is("UNIQUE") && !p.peek().is("REFERENCES") && !p.peek().is("CHECK"))) {
        col.type = p.dataType();
    } else {
        col.type.type = -1;  // MODIFY without a type
    }
    // DEFAULT and inline constraints may come in any order and be repeated; each pass handles one,
    // and the loop ends at the first word that is neither.
    for (;;) {
        if (p.accept("DEFAULT")) {
            int start = p.peek().pos;
            p.expression();
            // The default is kept as source text from the start of its expression to the token
            // after it.
            col.defaultText = p.textBetween(start, p.peek().pos);
            continue;
        }
        ConstraintSpec c;
        c.pos = p.peek().pos;
        if (p.accept("CONSTRAINT")) c.name = p.identifier(902);
        if (p.peek().is("NOT") && p.peek(1).is("NULL")) {
            p.next(); p.next();
            c.type = cat::kConNotNull;
        } else if (p.accept("NULL")) {
            // NULL creates no constraint; it only marks the column so that MODIFY removes its NOT
            // NULL.
            col.explicitNull = true;
            continue;
        } else if (p.accept("PRIMARY")) {
            p.expect("KEY", 905);
            c.type = cat::kConPrimaryKey;
        } else if (p.accept("UNIQUE")) {
            c.type = cat::kConUnique;
        } else if (p.accept("REFERENCES")) {
            references(p, c);
        } else if (p.accept("CHECK")) {
            c.type = cat::kConCheck;
            c.condition = checkCondition(p);
        } else {
            if (!c.name.empty()) p.fail(2253);
            break;
        }
        // Every inline constraint except CHECK gets this column as its only column; a CHECK keeps
        // its columns empty.
        if (c.type != cat::kConCheck) c.cols.emplace_back(col.name, col.pos);
        constraintState(p, c);
        // The column counts as NOT NULL only through an enabled constraint; with DISABLE the
        // constraint is still recorded but the column stays nullable.
        if (c.type == cat::kConNotNull) col.notNull = c.enabled;
        constraints.push_back(std::move(c));
    }
    return col;
}

// Reloading by OBJ# lets each step see the catalog changes made by earlier steps of the same
// statement; the object must exist.
cat::TableMeta reload(sqlite3* db, int64_t objn) { return cat::loadTable(db, *cat::objectById(db, objn)); }

// ALTER TABLE's physical attributes: only those the statement names change;
// the rest keep what CREATE or an earlier ALTER gave them.
void alterTableAttributes(sqlite3* db, int64_t objn, const PhysicalAttributes& a) {
    using P = PhysicalAttributes;
    // The stored PCTFREE and PCTUSED are read so that the sum check covers old and new values
    // together: stored PCTUSED 40 with a new PCTFREE 70 gives 110 and fails with 4000. With no
    // TAB$ row nothing changes.
    SqlStmt cur(db, "SELECT \"PCTFREE$\", \"PCTUSED$\", \"DATAOBJ#\" FROM \"TAB$\" WHERE \"OBJ#\" = ?");
    cur.bind(1, objn);
    if (!cur.step()) return;
    int64_t pctFree = a.given & P::kPctFree ? a.pctFree : cur.i64(0);
    int64_t pctUsed = a.given & P::kPctUsed ? a.pctUsed : cur.i64(1);
    int64_t dataObj = cur.i64(2);
    if (pctFree + pctUsed > 100) throw oraError(4000);
    auto named = [&a](unsigned bit, int64_t value) { return a.given & bit ? std::optional<int64_t>(value) : std::nullopt; };
    cat::TableAttributeChange c;
    c.pctFree = named(P::kPctFree, a.pctFree);
    c.pctUsed = named(P::kPctUsed, a.pctUsed);
    c.iniTrans = named(P::kIniTrans, a.iniTrans);
    c.maxTrans = named(P::kMaxTrans, a.maxTrans);
    // TAB$.FLAGS: 8 cached at the hot end of the buffer cache, 32 NOLOGGING.
    c.flagMask = (a.given & P::kCache ? 8 : 0) | (a.given & P::kLogging ? 32 : 0);
    // Bits outside flagMask are not applied: NOLOGGING alone gives mask 32 and bits 32, and the
    // cache bit stays as stored.
    c.flagBits = (a.cache ? 8 : 0) | (a.logging ? 0 : 32);
    cat::alterTableAttributes(db, objn, c);
    // Storage changes go to the segment of the table's data object; MINEXTENTS and FREELIST GROUPS
    // are not passed, and INITIAL has no field here.
    cat::SegmentStorageChange seg;
    seg.nextBlocks = named(P::kNext, std::max<int64_t>(1, (a.next + cat::kBlockSize - 1) / cat::kBlockSize));
    seg.maxExtents = named(P::kMaxExtents, a.maxExtents);
    seg.pctIncrease = named(P::kPctIncrease, a.pctIncrease);
    seg.freelists = named(P::kFreelists, a.freelists);
    seg.bufferPool = named(P::kBufferPool, a.bufferPool);
    cat::alterSegmentStorage(db, dataObj, seg);
}

// Adds a constraint to an existing (possibly non-empty) table.
void addConstraint(SessionContext& s, int64_t tableObjn, ConstraintSpec& def) {
    // Serves both CREATE TABLE, after any AS SELECT rows are in, and ALTER TABLE. An enabled
    // constraint is first checked against existing rows; the constraint row is inserted only after
    // all checks pass, and then the table's triggers are rebuilt.
    sqlite3* db = s.db();
    cat::TableMeta t = reload(db, tableObjn);
    cat::ConstraintMeta c;
    c.owner = t.owner;
    c.type = def.type;
    c.tableObjn = t.objn;
    c.enabled = def.enabled;
    c.deleteRule = def.deleteRule;
    // The number is drawn before naming because a generated name is derived from it.
    c.conId = cat::nextConstraintNumber(db);
    if (def.name.empty()) {
        c.name = cat::generatedConstraintName(c.conId);
        c.generatedName = true;
    } else {
        c.name = def.name;
        // A named constraint must be unused among the owner's constraints, otherwise it fails with
        // 2264.
        if (cat::findConstraint(db, t.ownerId, c.name)) throw oraErrorAt(def.pos, 2264);
    }
    std::string full = c.owner + "." + c.name;
    // Unknown column names fail with 904 at the column's own position.
    for (const auto& [name, pos] : def.cols) c.cols.push_back(intColOf(t, name, pos));
    // A column listed twice fails with 957 at its second occurrence; for example, (A, B, A) fails
    // at the last A.
    for (size_t i = 0; i < c.cols.size(); ++i)
        for (size_t k = i + 1; k < c.cols.size(); ++k)
            if (c.cols[i] == c.cols[k]) throw oraErrorAt(def.cols[k].second, 957);

    switch (c.type) {
        case cat::kConNotNull: {
            const auto* col = colByInt(t, c.cols.front());
            // A disabled NOT NULL is recorded without checking rows and without marking the
            // column; an enabled one fails with 2296 on any existing NULL.
            c.condition = "\"" + col->name + "\" IS NOT NULL";
            SqlStmt chk(db, "SELECT 1 FROM " + sqlIdent(t.sqlName) + " WHERE " + sqlIdent(col->sqlName) + " IS NULL LIMIT 1");
            if (c.enabled && chk.step()) throw oraErrorAt(def.pos, 2296, full);
            if (c.enabled) {
                cat::setColumnNotNull(db, t.objn, c.cols.front(), true);
            }
            break;
        }
        case cat::kConCheck: {
            c.condition = def.condition;
            std::string cond = translateStoredExpr(db, c.condition, &t, "NEW", nullptr, "SYS", 0, &c.cols);
            // A row where the condition is NULL is not selected, because NOT applied to NULL is
            // NULL, so only rows where the condition is false reject an enabled CHECK with 2293.
            SqlStmt chk(db, "SELECT 1 FROM " + sqlIdent(t.sqlName) + " AS \"NEW\" WHERE NOT (" + cond + ") LIMIT 1");
            if (c.enabled && chk.step()) throw oraErrorAt(def.pos, 2293, full);
            break;
        }
        case cat::kConPrimaryKey:
        case cat::kConUnique: {
            // A table may have only one primary key (2260). Each key column must hold no NULL
            // (2437), and each is marked NOT NULL before the key row is written.
            if (c.type == cat::kConPrimaryKey) {
                for (const auto& other : cat::tableConstraints(db, t.objn))
                    if (other.type == cat::kConPrimaryKey) throw oraErrorAt(def.pos, 2260);
                for (int ic : c.cols) {
                    SqlStmt chk(db, "SELECT 1 FROM " + sqlIdent(t.sqlName) + " WHERE " +
                                        sqlIdent(colByInt(t, ic)->sqlName) + " IS NULL LIMIT 1");
                    if (chk.step()) throw oraErrorAt(def.pos, 2437, full);
                    cat::setColumnNotNull(db, t.objn, ic, true);
                }
            }
            // A primary or unique key on the same INTCOL# list in the same order fails with 2261;
            // (A, B) and (B, A) are different lists here.
            for (const auto& other : cat::tableConstraints(db, t.objn))
                if ((other.type == cat::kConPrimaryKey || other.type == cat::kConUnique) && other.cols == c.cols)
                    throw oraErrorAt(def.pos, 2261);
            // A unique index on the key's columns, created before the key,
            // enforces it and stays when the key is dropped.
            if (uniqueIndexOn(db, t.objn, c.cols)) break;
            // The index takes the constraint's name and default attributes; duplicate key values
            // surface from it as 2299, which a primary key reports as 2437.
            PhysicalAttributes attrs;
            try {
                createIndexObject(db, t, t.ownerId, c.name, c.cols, true, attrs, def.pos, full);
            } catch (const OraError& e) {
                if (e.code() == 2299 && c.type == cat::kConPrimaryKey) throw oraErrorAt(def.pos, 2437, full);
                throw;
            }
            break;
        }
        case cat::kConReferential: {
            Resolver r(db, s.userName(), s.userId(), s.currentSchema(), {});
            auto parentObj = r.lookupObject(def.refTable, def.refPos);
            if (parentObj.type != cat::kObjTable) throw oraErrorAt(def.refPos, 2270);
            cat::TableMeta parent = cat::loadTable(db, parentObj);
            std::vector<int> pcols;
            for (const auto& [name, pos] : def.refCols) pcols.push_back(intColOf(parent, name, pos));
            const cat::ConstraintMeta* key = nullptr;
            auto parentCons = cat::tableConstraints(db, parent.objn);
            for (const auto& pc : parentCons) {
                bool isKey = pc.type == cat::kConPrimaryKey || pc.type == cat::kConUnique;
                // With no column list, the parent's first primary key is chosen; with a list, a
                // primary or unique key whose INTCOL# list equals it in the same order.
                if (pcols.empty() ? pc.type == cat::kConPrimaryKey : (isKey && pc.cols == pcols)) {
                    key = &pc;
                    break;
                }
            }
            if (!key) {
                // No primary key when none was named fails with 2268; no key matching the named
                // columns fails with 2270.
                if (pcols.empty()) throw oraErrorAt(def.refPos, 2268);
                throw oraErrorAt(def.refPos, 2270);
            }
            {
                // REFERENCES on the whole table or on each key column. The key belongs
                // to the table's owner, so the owner needs it, whoever runs the statement.
                std::vector<int> keyColNos;
                for (int ic : key->cols)
                    for (const auto& pc : parent.cols)
                        if (pc.intColNo == ic) keyColNos.push_back(pc.colNo);
                std::string ownerName = cat::userNameById(db, t.ownerId);
                Resolver owner(db, ownerName, t.ownerId, ownerName, {});
                owner.requireColumnPrivilege(parentObj, cat::kPrivReferences, keyColNos, def.refPos);
            }
            // The column count is compared only after the privilege check; unequal counts fail
            // with 2256.
            if (key->cols.size() != c.cols.size()) throw oraErrorAt(def.pos, 2256);
            c.refTableObjn = parent.objn;
            c.refConId = key->conId;
            if (c.enabled) {
                // Builds an anti-join over child rows with no NULL in the key columns, so a partly
                // NULL key is never checked. For child columns (A, B) against parent (X, Y): ch.A
                // IS NOT NULL AND ch.B IS NOT NULL AND NOT EXISTS a parent with ch.A = pa.X AND
                // ch.B = pa.Y. Any such row fails with 2298.
                std::string match, notNull;
                for (size_t i = 0; i < c.cols.size(); ++i) {
                    std::string cc = "ch." + sqlIdent(colByInt(t, c.cols[i])->sqlName);
                    match += (i ? " AND " : "") + cc + " = pa." + sqlIdent(colByInt(parent, key->cols[i])->sqlName);
                    notNull += (i ? " AND " : "") + cc + " IS NOT NULL";
                }
                SqlStmt chk(db, "SELECT 1 FROM " + sqlIdent(t.sqlName) + " ch WHERE " + notNull +
                                    " AND NOT EXISTS (SELECT 1 FROM " + sqlIdent(parent.sqlName) + " pa WHERE " + match +
                                    ") LIMIT 1");
                if (chk.step()) throw oraErrorAt(def.pos, 2298, full);
            }
            break;
        }
        default:
            break;
    }
    cat::insertConstraint(db, c);
    // Rebuilding the triggers after the insert makes the new constraint part of what the triggers
    // enforce.
    rebuildRelatedTriggers(db, t.objn);
}

// The default is translated only so that an invalid expression fails now; the translation itself
// is discarded.
void validateDefault(sqlite3* db, const ColumnSpec& c) {
    if (!c.defaultText.empty()) translateStoredExpr(db, c.defaultText, nullptr, "");
}

// A name already in the table fails with 1430. The column's NOT NULL is cleared before its COL$
// row is written because it is added afterwards as an inline constraint.
void addColumn(SessionContext& s, int64_t objn, ColumnSpec col, std::vector<ConstraintSpec>& inlineCons, int pos) {
    sqlite3* db = s.db();
    cat::TableMeta t = reload(db, objn);
    for (const auto& c : t.cols)
        if (c.name == col.name) throw oraErrorAt(col.pos, 1430);
    validateDefault(db, col);
    bool notNull = col.notNull;
    col.notNull = false;
    // The new numbers are the highest existing ones plus one: COL# 1 to 3 and INTCOL# up to 5 give
    // COL# 4 and INTCOL# 6.
    int colNo = 0, intCol = 0;
    for (const auto& c : t.cols) {
        colNo = std::max(colNo, c.colNo);
        intCol = std::max(intCol, c.intColNo);
    }
    SqlStmt any(db, "SELECT 1 FROM " + sqlIdent(t.sqlName) + " LIMIT 1");
    bool hasRows = any.step();
    // NOT NULL on a table with rows needs a default, otherwise it fails with 1758.
    if (notNull && hasRows && col.defaultText.empty()) throw oraErrorAt(pos, 1758);
    insertColumn(db, objn, colNo + 1, intCol + 1, col);
    cat::countAddedColumn(db, objn);
    // The SQLite column is named C followed by the new INTCOL#, the same scheme CREATE TABLE uses.
    std::string sqlCol = "C" + std::to_string(intCol + 1);
    execSql(db, "ALTER TABLE " + sqlIdent(t.sqlName) + " ADD COLUMN " + sqlIdent(sqlCol));
    // Existing rows get the default through one UPDATE, converted to fit the last column of the
    // reloaded metadata.
    if (!col.defaultText.empty() && hasRows) {
        cat::TableMeta nt = reload(db, objn);
        SqlType ty;
        std::string v = translateStoredExpr(db, col.defaultText, nullptr, "", &ty);
        Generator g(0);
        execSql(db, "UPDATE " + sqlIdent(t.sqlName) + " SET " + sqlIdent(sqlCol) + " = " +
                        g.fitSql(v, ty, false, nt.cols.back()));
    }
    // Inline constraints are added only after the column exists and has been filled, so a NOT NULL
    // check sees the defaulted values.
    for (auto& c : inlineCons) addConstraint(s, objn, c);
}

}  // namespace

// Everything is parsed and the column names are checked at compile time. The closure then creates
// the object, the TAB$ row and optional segment, the COL$ rows and the SQLite table, copies any
// query rows, and only then adds constraints, so they are checked against the copied rows.
std::unique_ptr<Statement> compileCreateTable(SessionContext& s, Parser& p, const std::vector<std::string>& binds,
                                              bool temporary) {
    TableKind kind;
    kind.temporary = temporary;
    auto target = targetName(s, p, "TABLE");
    std::vector<ColumnSpec> cols;
    std::vector<ConstraintSpec> cons;
    bool hasList = false;
    std::vector<std::string> typeName;
    int typePos = 0;
    // With OF, the columns come from the named type; the list after it may only add defaults and
    // constraints.
    if (p.accept("OF")) {
        // An object table: its columns are the type's attributes; the list
        // that may follow adds constraints and defaults to them.
        typePos = p.peek().pos;
        typeName = p.qualifiedName(902);
        if (p.accept("OBJECT")) {
            p.expect("IDENTIFIER", 905);
            p.expect("IS", 905);
            // OBJECT IDENTIFIER IS takes either SYSTEM GENERATED or PRIMARY KEY; both are parsed
            // and dropped.
            if (!p.accept("PRIMARY")) {
                p.expect("SYSTEM", 905);
                p.expect("GENERATED", 905);
            } else
                p.expect("KEY", 905);
        }
        if (p.acceptOp("(")) {
            do {
                ConstraintSpec c;
                if (outOfLineConstraint(p, c)) cons.push_back(std::move(c));
                else cols.push_back(columnDefinition(p, cons, false));
            } while (p.acceptOp(","));
            p.expectOp(")", 907);
        }
    } else if (p.peek().isOp("(")) {
        hasList = true;
        p.next();
        do {
            ConstraintSpec c;
            if (outOfLineConstraint(p, c)) cons.push_back(std::move(c));
            else cols.push_back(columnDefinition(p, cons, true));
        } while (p.acceptOp(","));
        p.expectOp(")", 907);
    }
    PhysicalAttributes attrs;
    // Physical attributes and table-kind clauses may interleave in any order; the loop ends when a
    // kind clause consumes nothing.
    do parsePhysicalAttributes(p, attrs); while (parseTableKindClause(p, kind));
    // A partitioning clause with no partitions fails with 14151.
    if (kind.partType && kind.partitions.empty()) p.fail(14151);
    std::shared_ptr<Select> query;
    int queryPos = 0;
    if (p.accept("AS")) {
        queryPos = p.peek().pos;
        query = std::shared_ptr<Select>(p.select().release());
    } else if (!hasList && typeName.empty()) {
        p.fail(906);
    }
    // An OF type together with AS fails with 922.
    if (!typeName.empty() && query) throw oraErrorAt(queryPos, 922);
    p.expectEnd();
    // A list holding only constraints fails with 904.
    if (hasList && cols.empty()) throw oraErrorAt(target.pos, 904);
    // Duplicate column names fail with 957 at the later one, before anything is created.
    for (size_t i = 0; i < cols.size(); ++i)
        for (size_t k = i + 1; k < cols.size(); ++k)
            if (cols[i].name == cols[k].name) throw oraErrorAt(cols[k].pos, 957);
    std::string text(p.text());
    return std::make_unique<ActionStatement>(
        kStmtCreate, kFnCreateTable, binds,
        [&s, target, cols, cons, attrs, query, queryPos, binds, kind, typeName,
         typePos](std::vector<Value>& values) mutable {
            runDdl(s, [&] {
                sqlite3* db = s.db();
                checkNameFree(db, target.ownerId, target.name, target.pos);
                int64_t typeObjn = 0;
                // For an object table, the type's attributes merged with the parsed list replace
                // cols, and typeObjn receives the type's object number.
                if (!typeName.empty()) cols = objectTableColumns(s, typeName, typePos, cols, typeObjn);
                std::string insertSql;
                if (query) {
                    Resolver r(db, s.userName(), s.userId(), s.currentSchema(), binds);
                    r.resolveSelect(*query);
                    const auto& first = *query->blocks.front();
                    // An explicit column list must have as many columns as the query's first block
                    // outputs, otherwise it fails with 1730.
                    if (!cols.empty() && cols.size() != first.outTypes.size()) throw oraErrorAt(queryPos, 1730);
                    if (cols.empty()) {
                        for (size_t i = 0; i < first.outTypes.size(); ++i) {
                            ColumnSpec c;
                            c.name = first.outNames[i];
                            c.pos = queryPos;
                            const SqlType& t = first.outTypes[i];
                            // Columns are typed from the query's first block: kChar gives 96,
                            // kNumber 2, kDate 12, kLong 8, kRaw 23, and anything else 1. Lengths
                            // are 22 for numbers, 7 for dates, and otherwise the output size with
                            // a minimum of 1.
                            c.type.type = t.ora == kChar     ? 96
                                          : t.ora == kNumber ? 2
                                          : t.ora == kDate   ? 12
                                          : t.ora == kLong   ? 8
                                          : t.ora == kRaw    ? 23
                                                             : 1;
                            c.type.length = t.ora == kNumber ? 22 : t.ora == kDate ? 7 : std::max(1, t.size);
                            // A NUMBER output whose scale is -127 gets no precision or scale.
                            if (t.ora == kNumber && t.scale != -127) {
                                c.type.precision = t.precision;
                                c.type.scale = t.scale;
                            }
                            // NOT NULL is carried over only for plain column references whose
                            // output is not nullable.
                            c.notNull = !t.nullable && first.items[i].expr->kind == Expr::Column;
                            cols.push_back(c);
                        }
                    }
                    // The generator is sized by the bind count so the query's binds keep their
                    // positions once it is wrapped in the INSERT below.
                    Generator g(static_cast<int>(binds.size()));
                    insertSql = g.select(*query, true);
                }
                for (const auto& c : cols) validateDefault(db, c);
                // The tablespace is resolved before createObject, so an unknown or refused
                // tablespace leaves no object row.
                int64_t ts = tablespaceNumber(db, attrs.tablespace, target.ownerId, target.pos);
                int64_t objn = cat::createObject(db, target.ownerId, target.name, cat::kObjTable);
                cat::TableDefinition tab;
                tab.objn = objn;
                tab.ts = ts;
                tab.columns = static_cast<int64_t>(cols.size());
                tab.pctFree = attrs.pctFree;
                tab.pctUsed = attrs.pctUsed;
                tab.iniTrans = attrs.iniTrans;
                tab.maxTrans = attrs.maxTrans;
                tab.flags = (attrs.logging ? 0 : 32) | (attrs.cache ? 8 : 0);
                // Known from the start, so that the key indexes made below take no segment.
                tab.property =
                    kind.temporary ? cat::kPropTemporary | (kind.preserveRows ? cat::kPropPreserveRows : 0) : 0;
                // Degree is at least 1.
                tab.degree = attrs.degree > 1 ? attrs.degree : 1;
                cat::insertTable(db, tab);
                // Temporary, index-organized and partitioned tables have no table segment of their own.
                if (kind.hasSegment()) insertSegment(db, objn, target.ownerId, ts, 5, attrs);
                // The SQLite table is T followed by the object number, with R as its INTEGER
                // PRIMARY KEY and C1 to Cn numbered like INTCOL#.
                std::string ddl = "CREATE TABLE " + sqlIdent("T" + std::to_string(objn)) + "(\"R\" INTEGER PRIMARY KEY";
                for (size_t i = 0; i < cols.size(); ++i) {
                    ColumnSpec c = cols[i];
                    c.notNull = false;  // recorded with its constraint below
                    insertColumn(db, objn, static_cast<int>(i) + 1, static_cast<int>(i) + 1, c);
                    ddl += ", " + sqlIdent("C" + std::to_string(i + 1));
                }
                execSql(db, ddl + ")");
                // Query rows are copied before any constraint is added, so addConstraint validates
                // them; duplicate rows under a PRIMARY KEY fail with 2437.
                if (query) {
                    cat::TableMeta t = reload(db, objn);
                    std::string colList, items;
                    for (size_t i = 0; i < t.cols.size(); ++i) {
                        colList += (i ? ", " : "") + sqlIdent(t.cols[i].sqlName);
                        items += (i ? ", " : "") + std::string("q.c") + std::to_string(i + 1);
                    }
                    SqlStmt ins(db, "INSERT INTO " + sqlIdent(t.sqlName) + "(" + colList + ") SELECT " + items +
                                        " FROM (" + insertSql + ") q");
                    // The execution values are bound by position, 1 to n, matching the binds the
                    // generator numbered.
                    for (size_t i = 0; i < values.size(); ++i)
                        bindValue(ins.handle(), static_cast<int>(i) + 1, values[i]);
                    ins.run();
                }
                for (auto& c : cons) {
                    if (c.type == cat::kConCheck || c.type == cat::kConNotNull || c.type == cat::kConPrimaryKey ||
                        c.type == cat::kConUnique || c.type == cat::kConReferential)
                        addConstraint(s, objn, c);
                }
                // A column marked NOT NULL without a declared NOT NULL constraint of its own, such
                // as one typed from a query, gets an unnamed NOT NULL constraint here.
                for (const auto& col : cols) {
                    if (!col.notNull) continue;
                    bool declared = false;
                    for (const auto& c : cons)
                        declared = declared || (c.type == cat::kConNotNull && c.cols.front().first == col.name);
                    if (!declared) {
                        ConstraintSpec c;
                        c.type = cat::kConNotNull;
                        c.cols.emplace_back(col.name, col.pos);
                        addConstraint(s, objn, c);
                    }
                }
                recordTableKind(s, objn, target, kind, attrs, ts);
                if (typeObjn) recordObjectTable(db, objn, target.ownerId, typeObjn);
                rebuildRelatedTriggers(db, objn);
            });
        });
}

// References from the table itself are ignored. Foreign keys of other tables pointing here fail
// the drop with 2449 unless cascade is set, in which case they are deleted. Parent and child
// tables are collected so their constraint triggers can be rebuilt after the table is gone.
void dropTable(SessionContext& s, int64_t objn, bool cascade, int pos) {
    sqlite3* db = s.db();
    checkTemporaryTableFree(s, objn, pos);
    std::set<int64_t> related;
    for (const auto& c : cat::tableConstraints(db, objn))
        if (c.type == cat::kConReferential && c.refTableObjn != objn) related.insert(c.refTableObjn);
    for (const auto& fk : cat::referencingConstraints(db, objn)) {
        if (fk.tableObjn == objn) continue;
        if (!cascade) throw oraErrorAt(pos, 2449);
        cat::deleteConstraint(db, fk.conId);
        related.insert(fk.tableObjn);
    }
    // Index numbers are all read before any rows are deleted, so no deletion happens while the
    // query is still stepping.
    SqlStmt idx(db, "SELECT \"OBJ#\" FROM \"IND$\" WHERE \"BO#\" = ?");
    idx.bind(1, objn);
    std::vector<int64_t> indexes;
    while (idx.step()) indexes.push_back(idx.i64(0));
    for (int64_t i : indexes) cat::deleteObjectRows(db, i);
    for (int64_t trigger : cat::tableTriggers(db, objn)) cat::deleteTrigger(db, trigger);
    dropPartitions(db, objn);
    cat::deleteObjectRows(db, objn);
    execSql(db, "DROP TABLE IF EXISTS " + sqlIdent("T" + std::to_string(objn)));
    for (int64_t t : related) rebuildConstraintTriggers(db, t);
}

std::unique_ptr<Statement> compileTruncate(SessionContext& s, Parser& p, const std::vector<std::string>& binds) {
    p.next();  // TRUNCATE
    p.expect("TABLE", 903);
    int pos = p.peek().pos;
    auto name = p.qualifiedName();
    bool reuse = false;
    // Either DROP or REUSE may come, each followed by STORAGE; reuse is set only when DROP did not
    // match.
    if (p.accept("DROP") || (reuse = p.accept("REUSE"))) p.expect("STORAGE", 905);
    p.expectEnd();
    return std::make_unique<ActionStatement>(
        kStmtUnknown, kFnTruncateTable, binds, [&s, name, pos, reuse](std::vector<Value>&) {
            runDdl(s, [&] {
                sqlite3* db = s.db();
                Resolver r(db, s.userName(), s.userId(), s.currentSchema(), {});
                auto obj = r.lookupObject(name, pos);
                if (obj.type != cat::kObjTable) throw oraErrorAt(pos, 942);
                requireOwnerOr(s, obj.ownerId, "DROP ANY TABLE", pos);
                for (const auto& fk : cat::referencingConstraints(db, obj.objn))
                    if (fk.tableObjn != obj.objn && fk.enabled) throw oraErrorAt(pos, 2266);
                cat::TableMeta t = cat::loadTable(db, obj);
                // A table with namedStorage set is refused with 1031.
                if (t.namedStorage) throw oraErrorAt(pos, 1031);
                if (isTemporaryTable(t)) {
                    // Only the session's own rows go, from its copy when it has one.
                    execSql(db, "DELETE FROM " + sqlIdent(t.sqlName));
                    return;
                }
                // K<objn>_D and K<objn>_DA are dropped before the DELETE and recreated by
                // rebuildConstraintTriggers after it, so the DELETE runs without them.
                for (const char* suffix : {"_D", "_DA"})
                    execSql(db, "DROP TRIGGER IF EXISTS " + sqlIdent("K" + std::to_string(obj.objn) + suffix));
                execSql(db, "DELETE FROM " + sqlIdent(t.sqlName));
                rebuildConstraintTriggers(db, obj.objn);
                // DROP STORAGE (the default) gives back all but MINEXTENTS extents.
                if (!reuse) {
                    // The table's segments: its own, or its partitions', and its indexes'.
                    std::vector<int64_t> segments = tablePartitions(db, obj.objn);
                    segments.push_back(obj.objn);
                    SqlStmt idx(db, "SELECT \"OBJ#\" FROM \"IND$\" WHERE \"BO#\" = ?");
                    idx.bind(1, obj.objn);
                    while (idx.step()) segments.push_back(idx.i64(0));
                    // Of the collected segments, only those with a SEG$ row whose HWMINCR equals
                    // the number are trimmed.
                    for (int64_t seg : segments) {
                        SqlStmt has(db, "SELECT 1 FROM \"SEG$\" WHERE \"HWMINCR\" = ?");
                        has.bind(1, seg);
                        if (has.step()) cat::trimSegment(db, seg);
                    }
                }
            });
        });
}

namespace {

// One change an ALTER TABLE statement makes, run against the table's OBJ#
// once the statement has been checked.
using AlterOp = std::function<void(int64_t)>;

// ADD column | constraint, or ADD (column | constraint, ...).
void parseAddClause(SessionContext& s, Parser& p, std::vector<AlterOp>& ops) {
    // Without parentheses exactly one column or constraint is read. Each item becomes an op that
    // runs later in order, so a constraint listed after a column can name it.
    bool parenthesized = p.acceptOp("(");
    do {
        ConstraintSpec c;
        if (outOfLineConstraint(p, c)) {
            ops.push_back([&s, c](int64_t objn) mutable { addConstraint(s, objn, c); });
        } else {
            std::vector<ConstraintSpec> inl;
            ColumnSpec col = columnDefinition(p, inl, true);
            // The column's position is kept for the 1758 error on a NOT NULL column added to a
            // non-empty table.
            int at = col.pos;
            ops.push_back([&s, col, inl, at](int64_t objn) mutable { addColumn(s, objn, col, inl, at); });
        }
    } while (parenthesized && p.acceptOp(","));
    if (parenthesized) p.expectOp(")", 907);
}

// MODIFY of one column: its type, default, NULL (drops its NOT NULL) and
// inline constraints.
void modifyColumn(SessionContext& s, int64_t objn, const ColumnSpec& col, std::vector<ConstraintSpec>& inl) {
    // A column not found by name fails with 904.
    sqlite3* db = s.db();
    cat::TableMeta t = reload(db, objn);
    const cat::ColumnMeta* m = nullptr;
    for (const auto& c : t.cols)
        if (c.name == col.name) m = &c;
    if (!m) throw oraErrorAt(col.pos, 904);
    if (col.type.type >= 0) {
        // The aggregates always return one row; on an empty table the count is 0 and the max is
        // NULL.
        SqlStmt any(db, "SELECT max(length(" + sqlIdent(m->sqlName) + ")), count(" + sqlIdent(m->sqlName) + ") FROM " +
                            sqlIdent(t.sqlName));
        any.step();
        // A column holding any non-NULL value cannot change its type code (1439). For type codes 1
        // and 96, a stored value longer than the new length fails with 1441: values of up to 12
        // characters with a new length of 10 fail.
        if (any.i64(1) > 0 && col.type.type != m->type) throw oraErrorAt(col.pos, 1439);
        if ((col.type.type == 1 || col.type.type == 96) && any.i64(0) > col.type.length)
            throw oraErrorAt(col.pos, 1441);
        cat::setColumnType(db, objn, m->intColNo, col.type.type, col.type.length, col.type.precision, col.type.scale);
    }
    if (!col.defaultText.empty()) {
        validateDefault(db, col);
        cat::setColumnDefault(db, objn, m->intColNo, col.defaultText);
    }
    // NULL on a primary key column fails with 1451. Otherwise the column's NOT NULL constraints
    // are deleted, and a column that was not NOT NULL to begin with also fails with 1451.
    if (col.explicitNull) {
        bool wasNotNull = m->notNull;
        for (const auto& c : cat::tableConstraints(db, objn)) {
            if (std::find(c.cols.begin(), c.cols.end(), m->intColNo) == c.cols.end()) continue;
            if (c.type == cat::kConPrimaryKey) throw oraErrorAt(col.pos, 1451);
            if (c.type == cat::kConNotNull) cat::deleteConstraint(db, c.conId);
        }
        if (!wasNotNull) throw oraErrorAt(col.pos, 1451);
        cat::setColumnNotNull(db, objn, m->intColNo, false);
    }
    for (auto& c : inl) {
        // A NOT NULL on a column that was already NOT NULL when reloaded fails with 1442.
        if (c.type == cat::kConNotNull && m->notNull) throw oraErrorAt(col.pos, 1442);
        addConstraint(s, objn, c);
    }
    rebuildRelatedTriggers(db, objn);
}

// MODIFY column ... or MODIFY (column ..., ...).
void parseModifyClause(SessionContext& s, Parser& p, std::vector<AlterOp>& ops) {
    // Each listed column becomes its own op, and the type may be left out.
    bool paren = p.acceptOp("(");
    do {
        std::vector<ConstraintSpec> inl;
        ColumnSpec col = columnDefinition(p, inl, false);
        ops.push_back([&s, col, inl](int64_t objn) mutable { modifyColumn(s, objn, col, inl); });
    } while (paren && p.acceptOp(","));
    if (paren) p.expectOp(")", 907);
}

// DROP CONSTRAINT and DROP PRIMARY KEY: a key takes its index along, and
// the foreign keys that reference it with CASCADE (ORA-02273 without); the
// columns of a NOT NULL or primary key constraint become nullable again.
void dropConstraint(SessionContext& s, int64_t objn, const cat::ConstraintMeta& c, bool cascade, int pos) {
    // Foreign keys on this key must be allowed by cascade, otherwise the drop fails with 2273;
    // dropped ones get their tables' triggers rebuilt. An index with the constraint's name goes
    // only if madeForConstraint says it was made for it.
    sqlite3* db = s.db();
    if (c.type == cat::kConPrimaryKey || c.type == cat::kConUnique) {
        for (const auto& fk : cat::referencingConstraints(db, objn)) {
            if (fk.refConId != c.conId) continue;
            if (!cascade) throw oraErrorAt(pos, 2273);
            cat::deleteConstraint(db, fk.conId);
            rebuildConstraintTriggers(db, fk.tableObjn);
        }
        auto t = reload(db, objn);
        if (auto idx = cat::findIndex(db, t.ownerId, c.name); idx && madeForConstraint(db, idx->objn))
            dropIndex(s, idx->objn, true, pos);
    }
    if (c.type == cat::kConNotNull || c.type == cat::kConPrimaryKey)
        for (int ic : c.cols) cat::setColumnNotNull(db, objn, ic, false);
    cat::deleteConstraint(db, c.conId);
    rebuildRelatedTriggers(db, objn);
}

// DROP COLUMN col | DROP (col, ...): the constraints and indexes on the
// column go with it.
void dropColumns(SessionContext& s, int64_t objn, const std::vector<std::pair<std::string, int>>& cols) {
    // Columns are dropped one at a time, reloading each time; dropping the last remaining column
    // fails with 12983.
    sqlite3* db = s.db();
    for (const auto& [cname, cpos] : cols) {
        cat::TableMeta t = reload(db, objn);
        if (t.cols.size() <= 1) throw oraErrorAt(cpos, 12983);
        int ic = intColOf(t, cname, cpos);
        const cat::ColumnMeta* m = colByInt(t, ic);
        // Constraints on the column are deleted first, along with any index sharing a deleted
        // constraint's name, then every index containing the column.
        for (const auto& name : cat::deleteColumnConstraints(db, objn, ic))
            if (auto idx = cat::findIndex(db, t.ownerId, name)) dropIndex(s, idx->objn, true, cpos);
        SqlStmt idx(db, "SELECT DISTINCT \"OBJ#\" FROM \"ICOL$\" WHERE \"BO#\" = ? AND \"INTCOL#\" = ?");
        idx.bind(1, objn).bind(2, ic);
        std::vector<int64_t> indexes;
        while (idx.step()) indexes.push_back(idx.i64(0));
        for (int64_t i : indexes) dropIndex(s, i, true, cpos);
        // SQLite refuses DROP COLUMN on a column used in a trigger, so the table's constraint
        // triggers are dropped first and rebuilt after the column is gone.
        for (const char* suffix : {"_I", "_U", "_D", "_DA"})
            execSql(db, "DROP TRIGGER IF EXISTS " + sqlIdent("K" + std::to_string(objn) + suffix));
        execSql(db, "ALTER TABLE " + sqlIdent(t.sqlName) + " DROP COLUMN " + sqlIdent(m->sqlName));
        cat::dropColumnRows(db, objn, ic, m->colNo);
        rebuildRelatedTriggers(db, objn);
    }
}

// DROP CONSTRAINT name [CASCADE] | DROP PRIMARY KEY [CASCADE] | DROP COLUMN ...
void parseDropClause(SessionContext& s, Parser& p, int pos, std::vector<AlterOp>& ops) {
    // The constraint is looked up by owner and name when the op runs; one that is missing or
    // belongs to another table fails with 2443.
    if (p.accept("CONSTRAINT")) {
        int cpos = p.peek().pos;
        std::string cname = p.identifier(904);
        bool cascade = p.accept("CASCADE");
        ops.push_back([&s, cname, cpos, cascade](int64_t objn) {
            sqlite3* db = s.db();
            cat::TableMeta t = reload(db, objn);
            auto c = cat::findConstraint(db, t.ownerId, cname);
            if (!c || c->tableObjn != objn) throw oraErrorAt(cpos, 2443);
            dropConstraint(s, objn, *c, cascade, cpos);
        });
        return;
    }
    if (p.accept("PRIMARY")) {
        p.expect("KEY", 905);
        bool cascade = p.accept("CASCADE");
        // Drops the first primary key found; a table without one fails with 2441.
        ops.push_back([&s, cascade, pos](int64_t objn) {
            for (const auto& c : cat::tableConstraints(s.db(), objn)) {
                if (c.type != cat::kConPrimaryKey) continue;
                dropConstraint(s, objn, c, cascade, pos);
                return;
            }
            throw oraErrorAt(pos, 2441);
        });
        return;
    }
    std::vector<std::pair<std::string, int>> cols;
    if (p.accept("COLUMN")) {
        int cpos = p.peek().pos;
        cols.emplace_back(p.identifier(904), cpos);
    } else {
        cols = columnList(p);
    }
    // CASCADE CONSTRAINTS is accepted; dropColumns removes the column's constraints either way.
    if (p.accept("CASCADE")) p.expect("CONSTRAINTS", 905);
    ops.push_back([&s, cols](int64_t objn) { dropColumns(s, objn, cols); });
}

// RENAME COLUMN a TO b | RENAME TO name.
void parseRenameClause(SessionContext& s, Parser& p, std::vector<AlterOp>& ops) {
    // A missing source column fails with 904 and a target name already in use with 957.
    if (p.accept("COLUMN")) {
        int cpos = p.peek().pos;
        std::string from = p.identifier(904);
        p.expect("TO", 905);
        std::string to = p.identifier(904);
        ops.push_back([&s, from, to, cpos](int64_t objn) {
            sqlite3* db = s.db();
            cat::TableMeta t = reload(db, objn);
            int ic = intColOf(t, from, cpos);
            for (const auto& c : t.cols)
                if (c.name == to) throw oraErrorAt(cpos, 957);
            cat::renameColumn(db, objn, ic, to);
            rebuildRelatedTriggers(db, objn);
        });
        return;
    }
    p.expect("TO", 905);
    int npos = p.peek().pos;
    std::string to = p.identifier(903);
    // The new name must be free among the owner's objects (955) before the rename.
    ops.push_back([&s, to, npos](int64_t objn) {
        sqlite3* db = s.db();
        auto obj = cat::objectById(db, objn);
        checkNameFree(db, obj->ownerId, to, npos);
        cat::renameObject(db, objn, to);
        rebuildRelatedTriggers(db, objn);
    });
}

// ENABLE | DISABLE [VALIDATE | NOVALIDATE] CONSTRAINT name.
void parseConstraintStateClause(SessionContext& s, Parser& p, std::vector<AlterOp>& ops) {
    // VALIDATE and NOVALIDATE are consumed and ignored, so enabling a constraint here does not
    // check existing rows.
    bool enable = p.next().is("ENABLE");
    p.accept("VALIDATE") || p.accept("NOVALIDATE");
    p.expect("CONSTRAINT", 905);
    int cpos = p.peek().pos;
    std::string cname = p.identifier(904);
    ops.push_back([&s, enable, cname, cpos](int64_t objn) {
        sqlite3* db = s.db();
        auto t = reload(db, objn);
        auto c = cat::findConstraint(db, t.ownerId, cname);
        if (!c || c->tableObjn != objn) throw oraErrorAt(cpos, 2431, cname);
        cat::setConstraintEnabled(db, c->conId, enable);
        rebuildRelatedTriggers(db, objn);
    });
}

// Physical attributes and storage; MOVE, ALLOCATE EXTENT, DEALLOCATE UNUSED
// and the like are accepted as no-ops.
void parseStorageClause(SessionContext& s, Parser& p, std::vector<AlterOp>& ops) {
    // When nothing is consumed, the rest of the statement up to ";" or the end is skipped, which
    // is how the no-op clauses are accepted. Naming INITIAL or MINEXTENTS fails with 2203 at the
    // start of the clause.
    PhysicalAttributes attrs;
    int before = p.peek().pos;
    parsePhysicalAttributes(p, attrs);
    if (p.peek().pos == before) {
        while (!p.atEnd() && !p.peek().isOp(";")) p.next();
        return;
    }
    if (attrs.given & (attrs.kInitial | attrs.kMinExtents)) throw oraErrorAt(before, 2203);
    ops.push_back([&s, attrs](int64_t objn) { alterTableAttributes(s.db(), objn, attrs); });
}

}  // namespace

// Only one clause is parsed per statement. Its ops are built at compile time and run at execution,
// in order and against the same OBJ#, after the table is found, the ALTER privilege is checked and
// a table with namedStorage is refused.
std::unique_ptr<Statement> compileAlterTable(SessionContext& s, Parser& p, const std::vector<std::string>& binds) {
    int pos = p.peek().pos;
    auto name = p.qualifiedName();
    std::vector<AlterOp> ops;
    if (auto op = parsePartitionOperation(s, p))
        ops.push_back(std::move(op));
    else if (p.accept("ADD"))
        parseAddClause(s, p, ops);
    else if (p.accept("MODIFY"))
        parseModifyClause(s, p, ops);
    else if (p.accept("DROP"))
        parseDropClause(s, p, pos, ops);
    else if (p.accept("RENAME"))
        parseRenameClause(s, p, ops);
    else if (p.peek().is("ENABLE") || p.peek().is("DISABLE"))
        parseConstraintStateClause(s, p, ops);
    else
        parseStorageClause(s, p, ops);
    p.expectEnd();
    return std::make_unique<ActionStatement>(kStmtAlter, kFnAlterTable, binds,
                                             [&s, name, pos, ops](std::vector<Value>&) {
                                                 // The temporary-table precheck runs outside runDdl,
                                                 // before any catalog work starts.
                                                 precheckTemporaryTable(s, name, pos);
                                                 runDdl(s, [&] {
                                                     sqlite3* db = s.db();
                                                     Resolver r(db, s.userName(), s.userId(), s.currentSchema(), {});
                                                     auto obj = r.lookupObject(name, pos);
                                                     if (obj.type != cat::kObjTable) throw oraErrorAt(pos, 942);
                                                     r.requirePrivilege(obj, cat::kPrivAlter, pos);
                                                     if (cat::loadTable(db, obj).namedStorage)
                                                         throw oraErrorAt(pos, 1031);
                                                     checkTemporaryTableFree(s, obj.objn, pos);
                                                     for (const auto& op : ops) op(obj.objn);
                                                     cat::touchObject(db, obj.objn);
                                                 });
                                             });
}

}  // namespace orvixdb::sql
