// CREATE/DROP TYPE ... AS OBJECT and the object tables made of such types.
#include "ddl_types.h"

#include "catalog/dictionary.h"
#include "catalog/dictionary_writes.h"
#include "catalog/privileges.h"
#include "orvixdb/errors.h"
#include "orvixdb/sqlite_util.h"
#include "resolver.h"
#include "statement_compilers.h"
#include "statements.h"

namespace orvixdb::sql {

namespace {

// OBJ$ object type of a type; findType and DROP TYPE accept only objects of this type.
constexpr int kObjType = 13;         // OBJ$.TYPE#
constexpr int kTypecodeObject = 108; // TYPE$.TYPECODE

std::optional<cat::ObjectMeta> findType(sqlite3* db, int64_t ownerId, const std::string& name) {
    // Finds any object of that name and discards it unless it is a type, so a table with the name
    // yields nullopt.
    auto obj = cat::findObject(db, ownerId, name);
    if (obj && obj->type == kObjType) return obj;
    return std::nullopt;
}

bool hasDependents(sqlite3* db, int64_t typeObjn) {
    // A single row naming the type as parent object is enough to block a replace or a plain drop.
    SqlStmt d(db, "SELECT 1 FROM \"DEPENDENCY$\" WHERE \"P_OBJ#\" = ?");
    d.bind(1, typeObjn);
    return d.step();
}

struct Attribute {
    std::string name;
    int pos = 0;
    TypeSpec type;
};

void writeType(sqlite3* db, int64_t objn, const std::vector<Attribute>& attrs, const std::string& source) {
    std::vector<cat::TypeAttribute> rows;
    // One attribute row per declared attribute, in declaration order.
    for (const auto& a : attrs) rows.push_back({a.name, a.type.type, a.type.length, a.type.precision, a.type.scale});
    cat::recordObjectType(db, objn, kTypecodeObject, rows);
    // The type's declaration text, as the source views show it.
    cat::replaceSource(db, objn, source);
}

}  // namespace

std::unique_ptr<Statement> compileCreateType(SessionContext& s, Parser& p, const std::vector<std::string>& binds,
                                             bool orReplace) {
    // Taken at the type name, so the stored source reads TYPE name AS OBJECT (...).
    int start = p.peek().pos;
    auto target = targetName(s, p, "TYPE");
    if (!p.accept("AS")) p.expect("IS", 905);
    if (!p.peek().is("OBJECT")) p.fail(902);  // collections are not supported
    p.next();
    p.expectOp("(", 906);
    std::vector<Attribute> attrs;
    do {
        Attribute a;
        a.pos = p.peek().pos;
        a.name = p.identifier(904);
        // A repeated attribute name raises 957 at its second occurrence.
        for (const auto& other : attrs)
            if (other.name == a.name) throw oraErrorAt(a.pos, 957);
        a.type = p.dataType();
        // Attributes of data type 8 or 24 are refused with 902.
        if (a.type.type == 8 || a.type.type == 24) throw oraErrorAt(a.pos, 902);
        attrs.push_back(std::move(a));
    } while (p.acceptOp(","));
    p.expectOp(")", 907);
    int end = p.peek().pos;
    std::string source = "TYPE " + std::string(p.textBetween(start, end));
    // A type is created as a program unit is: its text may end with ';'.
    p.acceptOp(";");
    p.expectEnd();
    return std::make_unique<ActionStatement>(
        kStmtCreate, kFnCreateType, binds, [&s, target, attrs, source, orReplace](std::vector<Value>&) {
            runDdl(s, [&] {
                sqlite3* db = s.db();
                auto existing = cat::findObject(db, target.ownerId, target.name);
                if (existing) {
                    // An existing object of any kind under the name gives 955 unless it is a type
                    // and OR REPLACE was given; a type with dependents then gives 2303.
                    if (existing->type != kObjType || !orReplace) throw oraErrorAt(target.pos, 955);
                    if (hasDependents(db, existing->objn)) throw oraErrorAt(target.pos, 2303);
                    // Replacing keeps the object number: old attribute rows are removed before the
                    // new ones are written.
                    cat::deleteObjectTypeRows(db, existing->objn);
                    writeType(db, existing->objn, attrs, source);
                    cat::touchObject(db, existing->objn);
                    return;
                }
                int64_t objn = cat::createObject(db, target.ownerId, target.name, kObjType);
                // A new type gets an object id; objectTableColumns finds attributes by joining
                // that id to ATTRIBUTE$.TOID.
                cat::assignObjectId(db, objn);
                writeType(db, objn, attrs, source);
            });
        });
}

std::unique_ptr<Statement> compileDropType(SessionContext& s, Parser& p, const std::vector<std::string>& binds) {
    p.next();  // DROP
    p.next();  // TYPE
    int pos = p.peek().pos;
    auto parts = p.qualifiedName();
    bool force = p.accept("FORCE");
    p.acceptOp(";");
    p.expectEnd();
    return std::make_unique<ActionStatement>(
        kStmtDrop, kFnDropType, binds, [&s, parts, pos, force](std::vector<Value>&) {
            runDdl(s, [&] {
                sqlite3* db = s.db();
                std::string owner = parts.size() > 1 ? parts[0] : s.currentSchema();
                auto ownerId = cat::userIdByName(db, owner);
                // An unknown owner gives 4043, the same as a missing type.
                auto type = ownerId ? findType(db, *ownerId, parts.back()) : std::nullopt;
                if (!type) throw oraErrorAt(pos, 4043, parts.back());
                requireOwnerOr(s, type->ownerId, "DROP ANY TYPE", pos);
                // Without FORCE a type with dependents cannot be dropped.
                if (hasDependents(db, type->objn)) {
                    if (!force) throw oraErrorAt(pos, 2303);
                    // FORCE leaves the dependents without their type.
                    cat::deleteDependenciesOn(db, type->objn);
                }
                cat::deleteObjectTypeRows(db, type->objn);
                cat::deleteObjectRows(db, type->objn);
            });
        });
}

std::vector<ColumnSpec> objectTableColumns(SessionContext& s, const std::vector<std::string>& typeName, int pos,
                                           const std::vector<ColumnSpec>& declared, int64_t& typeObjn) {
    sqlite3* db = s.db();
    std::string owner = typeName.size() > 1 ? typeName[0] : s.currentSchema();
    auto ownerId = cat::userIdByName(db, owner);
    auto type = ownerId ? findType(db, *ownerId, typeName.back()) : std::nullopt;
    // A type owned by another user is treated as unknown unless the user can access it or holds
    // EXECUTE ANY TYPE, giving 902 either way.
    if (type && type->ownerId != s.userId()) {
        Resolver r(db, s.userName(), s.userId(), s.currentSchema(), {});
        if (!r.canAccess(*type) && !r.rights().has("EXECUTE ANY TYPE")) type.reset();
    }
    if (!type) throw oraErrorAt(pos, 902);
    typeObjn = type->objn;
    std::vector<ColumnSpec> cols;
    SqlStmt a(db, "SELECT a.\"NAME\", a.\"TYPE#\", a.\"LENGTH\", a.\"PRECISION#\", a.\"SCALE\" FROM \"ATTRIBUTE$\" a "
                  "JOIN \"OBJ$\" o ON o.\"OID$\" = a.\"TOID\" WHERE o.\"OBJ#\" = ? ORDER BY a.\"ATTRIBUTE#\"");
    a.bind(1, type->objn);
    while (a.step()) {
        ColumnSpec c;
        c.name = a.text(0);
        c.pos = pos;
        c.type.type = static_cast<int>(a.i64(1));
        c.type.length = static_cast<int>(a.i64(2));
        // A NULL precision or scale becomes -1.
        c.type.precision = a.isNull(3) ? -1 : static_cast<int>(a.i64(3));
        c.type.scale = a.isNull(4) ? -1 : static_cast<int>(a.i64(4));
        cols.push_back(std::move(c));
    }
    // NOT NULL is added, never removed; a non-empty DEFAULT replaces the column's; the error
    // position moves to the entry. A repeated entry overwrites the earlier DEFAULT.
    for (const auto& d : declared) {
        ColumnSpec* match = nullptr;
        for (auto& c : cols) if (c.name == d.name) match = &c;
        if (!match) throw oraErrorAt(d.pos, 904);
        match->notNull = match->notNull || d.notNull;
        if (!d.defaultText.empty()) match->defaultText = d.defaultText;
        match->pos = d.pos;
    }
    return cols;
}

void recordObjectTable(sqlite3* db, int64_t tableObjn, int64_t ownerId, int64_t typeObjn) {
    cat::recordObjectTable(db, tableObjn, ownerId, typeObjn, kPropObjectTable);
}

std::string objectTableType(sqlite3* db, int64_t tableObjn) {
    // Bit 1 of TAB$.PROPERTY together with a dependency on an object of type 13 marks an object
    // table; the first such type name is returned.
    SqlStmt s(db, "SELECT p.\"NAME\" FROM \"DEPENDENCY$\" d JOIN \"OBJ$\" p ON p.\"OBJ#\" = d.\"P_OBJ#\" "
                  "JOIN \"TAB$\" t ON t.\"OBJ#\" = d.\"D_OBJ#\" WHERE d.\"D_OBJ#\" = ? AND p.\"TYPE#\" = 13 "
                  "AND (t.\"PROPERTY\" & 1) = 1");
    s.bind(1, tableObjn);
    return s.step() ? s.text(0) : std::string();
}

}  // namespace orvixdb::sql
