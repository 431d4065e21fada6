// The PL/SQL compiler: scopes and names, types, slots of the frames, and the
// embedded SQL compiled by the SQL front end with the variables as binds.
#include <map>

#include "catalog/dictionary.h"
#include "catalog/privileges.h"
#include "orvixdb/errors.h"
#include "orvixdb/session_context.h"
#include "orvixdb/sqlite_util.h"
#include "orvixdb/statement.h"
#include "parser.h"
#include "program.h"
#include "sql/builtins.h"
#include "sql/plsql_hooks.h"

namespace orvixdb::plsql {

namespace {

struct Symbol {
    enum Kind { Variable, Exception, Cursor, RecordType, Subprograms };
    Kind kind = Variable;
    int level = 0, slot = 0;
    DataType type;
    bool constant = false;
    int64_t exceptionId = 0;
    int cursor = -1;
    std::vector<Subprogram*> subs;
    int declPos = 0;
};

struct Scope {
    Scope* parent = nullptr;
    std::string label;
    std::map<std::string, Symbol> names;
};

struct Unit {
    int level = 0;
    int slots = 0;
    int cursors = 0;
    Subprogram* sub = nullptr;  // null for the anonymous block
};

struct Loop {
    std::string label;
    int id;
};

struct VarRef {
    int level = 0, slot = 0, field = -1;
    DataType type;
    bool constant = false;
    std::string dotted;  // the name as written, joined by dots
    int parts = 0;       // name parts it takes
};

// Placeholders of RETURNING ... INTO targets are named by this character
// and the target's number.
constexpr char kReturningMarker = '\x02';

const std::map<std::string, int>& predefinedExceptions() {
    static const std::map<std::string, int> m = {
        {"NO_DATA_FOUND", 1403},       {"TOO_MANY_ROWS", 1422},          {"ZERO_DIVIDE", 1476},
        {"VALUE_ERROR", 6502},         {"DUP_VAL_ON_INDEX", 1},          {"INVALID_CURSOR", 1001},
        {"CURSOR_ALREADY_OPEN", 6511}, {"INVALID_NUMBER", 1722},         {"LOGIN_DENIED", 1017},
        {"NOT_LOGGED_ON", 1012},       {"PROGRAM_ERROR", 6501},          {"STORAGE_ERROR", 6500},
        {"TIMEOUT_ON_RESOURCE", 51},   {"ROWTYPE_MISMATCH", 6504},       {"ACCESS_INTO_NULL", 6530},
        {"COLLECTION_IS_NULL", 6531},  {"SUBSCRIPT_BEYOND_COUNT", 6533}, {"SUBSCRIPT_OUTSIDE_LIMIT", 6532},
        {"SELF_IS_NULL", 30625},
    };
    return m;
}

std::string joined(const std::vector<std::string>& names, size_t n) {
    std::string s;
    for (size_t i = 0; i < n && i < names.size(); ++i) s += (i ? "." : "") + names[i];
    return s;
}

class Compiler {
public:
    Compiler(SessionContext& s, Program& p) : session_(s), prog_(p) {}

    void runStored() {
        Scope none;
        Unit outer;
        subprogram(*prog_.unit, &none, outer);
    }

    void run() {
        Unit unit;
        Scope host;
        // Host binds are the outermost variables: slot i is bind i.
        for (size_t i = 0; i < prog_.binds.size(); ++i) {
            Symbol sym;
            sym.level = 0;
            sym.slot = unit.slots++;
            host.names[":" + prog_.binds[i]] = sym;
        }
        block(*prog_.root, &host, unit);
        prog_.rootSlots = unit.slots;
        prog_.rootCursors = unit.cursors;
    }

    // A trigger's body or WHEN condition: the OLD and NEW records (for row
    // triggers) are the outermost variables; a WHEN program also gets the
    // slot it sets.
    void runTrigger(const TriggerNames& names, bool when) {
        trigger_ = &names;
        Unit unit;
        Scope host;
        if (names.row) {
            DataType rec;
            rec.base = DataType::Record;
            rec.record = names.row;
            for (int k = 0; k < 2; ++k) {
                Symbol sym;
                sym.level = 0;
                sym.slot = newSlots(unit, rec);
                sym.type = rec;
                sym.constant = k == 0 || !names.newWritable;
                host.names[k == 0 ? names.oldName : names.newName] = sym;
            }
        }
        if (when) {
            Symbol fire;
            fire.level = 0;
            fire.slot = unit.slots++;
            host.names[":FIRE"] = fire;
        }
        block(*prog_.root, &host, unit);
        prog_.rootSlots = unit.slots;
        prog_.rootCursors = unit.cursors;
    }

private:
    // Throws a compile error whose first message points at pos and whose second message points at
    // the statement being compiled; when no statement is in progress (stmtPos_ is -1), both point
    // at pos. Both positions go through written(), so trigger record references are reported where
    // the user typed them.
    [[noreturn]] void error(int pos, const std::string& msg, const char* second = "PL/SQL: Statement ignored") {
        int at = stmtPos_ >= 0 ? stmtPos_ : pos;
        throw compileError(prog_.text, written(pos), msg, written(at), second);
    }
    // A position as the user wrote it: a trigger's :NEW and :OLD start at
    // their colon.
    int written(int pos) const {
        // withoutRecordColons records each colon it blanked. A name that starts right after a
        // blanked colon is reported at the colon. For example, with ":NEW.X" and its colon at 10
        // blanked, a name at 11 is reported at 10; any other position is returned as it is.
        if (!trigger_ || pos <= 0) return pos;
        for (int b : trigger_->blanked)
            if (b == pos - 1) return b;
        return pos;
    }
    [[noreturn]] void undeclared(int pos, const std::string& name) {
        error(pos, "PLS-00201: identifier '" + name + "' must be declared");
    }

    // ---- types ----

    DataType resolveType(const TypeRef& t, Scope* scope) {
        // Turns a parsed type reference into a DataType. %TYPE and %ROWTYPE are handled first,
        // then a record type declared in scope, then the scalar type names; any other name is
        // reported as undeclared.
        DataType d;
        const std::string& n = t.name.empty() ? std::string() : t.name[0];
        // %TYPE: a variable named by every part copies that variable's type but not its NOT NULL.
        // A name of two or more parts that is not a variable is tried as [schema.]table.column; a
        // single unknown name is undeclared.
        if (t.attribute == "TYPE") {
            VarRef v;
            if (lookupVar(t.name, scope, v) && v.parts == static_cast<int>(t.name.size())) {
                d = v.type;
                d.notNull = false;
                return d;
            }
            if (t.name.size() >= 2) return columnType(t);
            undeclared(t.pos, joined(t.name, t.name.size()));
        }
        // %ROWTYPE of a single name declared as a cursor gives that cursor's row record; every
        // other name is looked up as a [schema.]table.
        if (t.attribute == "ROWTYPE") {
            if (t.name.size() == 1) {
                if (const Symbol* s = find(scope, n); s && s->kind == Symbol::Cursor) {
                    d.base = DataType::Record;
                    d.record = prog_.cursors[static_cast<size_t>(s->cursor)]->row;
                    return d;
                }
            }
            return tableRowType(t);
        }
        if (t.name.size() == 1) {
            if (const Symbol* s = find(scope, n); s && s->kind == Symbol::RecordType) return s->type;
        }
        // Built-in type names are single words, so any qualified name that reached here is
        // undeclared.
        if (t.name.size() != 1) undeclared(t.pos, joined(t.name, t.name.size()));
        // The default length is used only by CHAR-like types: CHAR with no length gets length 1.
        auto lengthOf = [&](int dflt) { return t.length > 0 ? t.length : dflt; };
        if (n == "NUMBER" || n == "DECIMAL" || n == "DEC" || n == "NUMERIC") {
            d.base = DataType::Number;
            d.precision = t.precision;
            d.scale = t.scale;
            // DECIMAL, DEC and NUMERIC with a precision and no scale get scale 0; NUMBER keeps the
            // parsed scale. For example, DECIMAL(5) with scale -1 becomes precision 5, scale 0.
            if (n != "NUMBER" && d.precision > 0 && d.scale < 0) d.scale = 0;
        } else if (n == "FLOAT" || n == "REAL") {
            d.base = DataType::Number;
        } else if (n == "INTEGER" || n == "INT" || n == "SMALLINT") {
            // Integer SQL types are exact numbers: NUMBER with precision 38 and scale 0.
            d.base = DataType::Number;
            d.precision = 38;
            d.scale = 0;
        } else if (n == "PLS_INTEGER" || n == "BINARY_INTEGER") {
            d.base = DataType::Integer;
        } else if (n == "NATURAL" || n == "NATURALN") {
            // The subtypes share the Integer base and differ only in their lower and upper bounds;
            // PLS_INTEGER and BINARY_INTEGER get no bounds.
            d.base = DataType::Integer;
            d.lower = 0;
            d.upper = 2147483647;
        } else if (n == "POSITIVE" || n == "POSITIVEN") {
            d.base = DataType::Integer;
            d.lower = 1;
            d.upper = 2147483647;
        } else if (n == "SIGNTYPE") {
            d.base = DataType::Integer;
            d.lower = -1;
            d.upper = 1;
        } else if (n == "VARCHAR2" || n == "VARCHAR" || n == "STRING" || n == "NVARCHAR2") {
            // VARCHAR2 and RAW need an explicit length, unlike CHAR, so a missing or zero length
            // is rejected here.
            if (t.length <= 0) error(t.pos, "PLS-00215: String length constraints must be in range (1 .. 32767)");
            d.base = DataType::Varchar2;
            d.length = t.length;
        } else if (n == "CHAR" || n == "CHARACTER" || n == "NCHAR") {
            d.base = DataType::Char;
            d.length = lengthOf(1);
        } else if (n == "LONG") {
            d.base = DataType::Long;
            d.length = 32760;
        } else if (n == "RAW") {
            if (t.length <= 0) error(t.pos, "PLS-00215: String length constraints must be in range (1 .. 32767)");
            d.base = DataType::Raw;
            d.length = t.length;
        } else if (n == "LONG RAW") {
            d.base = DataType::Raw;
            d.length = 32760;
        } else if (n == "DATE") {
            d.base = DataType::Date;
        } else if (n == "BOOLEAN") {
            d.base = DataType::Boolean;
        } else if (n == "ROWID" || n == "UROWID") {
            d.base = DataType::Rowid;
        } else {
            undeclared(t.pos, n);
        }
        // Upper-bound check for every string type, for example VARCHAR2(40000); LONG and LONG RAW
        // are set to 32760, which passes.
        if (d.length > 32767) error(t.pos, "PLS-00215: String length constraints must be in range (1 .. 32767)");
        return d;
    }

    // The type of table.column (or schema.table.column) as the dictionary describes it.
    DataType columnType(const TypeRef& t) {
        // Compiles SELECT "column" FROM "schema"."table" through the SQL front end and reads the
        // declared type of its one result column. Any OraError, such as a missing table or column,
        // is reported as the whole dotted name being undeclared.
        std::string table = joined(t.name, t.name.size() - 1);
        try {
            auto st =
                compile(session_, "SELECT " + quote(t.name.back()) + " FROM " + quotedPath(t.name, t.name.size() - 1));
            const auto& c = st->columns().at(0);
            return typeOfColumn(c.oraType, c.dataSize, c.precision, c.scale);
        } catch (const OraError&) { undeclared(t.pos, joined(t.name, t.name.size())); }
    }

    DataType tableRowType(const TypeRef& t) {
        try {
            // SELECT * gives every column in table order; each field of the record takes one
            // column's name and type.
            auto st = compile(session_, "SELECT * FROM " + quotedPath(t.name, t.name.size()));
            DataType d;
            d.base = DataType::Record;
            auto rec = std::make_shared<RecordType>();
            rec->name = joined(t.name, t.name.size());
            for (const auto& c : st->columns()) {
                rec->fields.push_back(c.name);
                rec->types.push_back(typeOfColumn(c.oraType, c.dataSize, c.precision, c.scale));
            }
            d.record = rec;
            return d;
        } catch (const OraError&) { undeclared(t.pos, joined(t.name, t.name.size())); }
    }

    static std::string quote(const std::string& name) {
        // Wraps a name in double quotes and doubles any embedded quote: a"b becomes "a""b". The
        // name therefore keeps its case exactly as stored in the TypeRef.
        std::string s = "\"";
        for (char c : name) s += c == '"' ? std::string("\"\"") : std::string(1, c);
        return s + "\"";
    }
    static std::string quotedPath(const std::vector<std::string>& names, size_t n) {
        std::string s;
        // Quotes and dot-joins the first n names, for example {"S","T"} becomes "S"."T".
        for (size_t i = 0; i < n; ++i) s += (i ? "." : "") + quote(names[i]);
        return s;
    }

    // ---- scopes ----

    static const Symbol* find(Scope* scope, const std::string& name) {
        // Searches from the innermost scope outward, so an inner declaration hides an outer one of
        // the same name; returns null when no scope has the name.
        for (Scope* s = scope; s; s = s->parent) {
            auto it = s->names.find(name);
            if (it != s->names.end()) return &it->second;
        }
        return nullptr;
    }

    // A variable named by the leading parts of names: x, rec.field,
    // label.x, label.rec.field.
    bool lookupVar(const std::vector<std::string>& names, Scope* scope, VarRef& out) {
        // Succeeds only for Variable symbols. out.parts counts the names used, and callers compare
        // it with names.size() when the whole chain must be a variable. For example, with R a
        // record that has field F, {"R","F","G"} gives parts 2 and dotted "R.F", and the caller
        // sees that G is left over.
        if (names.empty()) return false;
        auto fromSymbol = [&](const Symbol& sym, size_t used) {
            if (sym.kind != Symbol::Variable) return false;
            out.level = sym.level;
            out.slot = sym.slot;
            out.field = -1;
            out.type = sym.type;
            out.constant = sym.constant;
            out.parts = static_cast<int>(used);
            // A record followed by another name must have that name as a field; an unknown field
            // makes the whole lookup fail rather than stopping at the record.
            if (sym.type.base == DataType::Record && names.size() > used) {
                int f = sym.type.record->find(names[used]);
                if (f < 0) return false;
                out.field = f;
                out.type = sym.type.record->types[static_cast<size_t>(f)];
                out.parts = static_cast<int>(used + 1);
            }
            out.dotted = joined(names, static_cast<size_t>(out.parts));
            return true;
        };
        // A first name found in any scope decides the result: a cursor or exception of that name
        // blocks the label.x reading below.
        if (const Symbol* s = find(scope, names[0])) {
            if (s->kind == Symbol::Variable) return fromSymbol(*s, 1);
            return false;
        }
        // label.x looks only in the scopes whose label matches, and only in that scope's own map,
        // not in its parents; label.rec.field resolves the field as above.
        if (names.size() >= 2) {
            for (Scope* s = scope; s; s = s->parent) {
                if (s->label != names[0]) continue;
                auto it = s->names.find(names[1]);
                if (it != s->names.end()) {
                    std::vector<std::string> rest(names.begin() + 1, names.end());
                    VarRef inner;
                    const Symbol& sym = it->second;
                    if (sym.kind != Symbol::Variable) return false;
                    out.level = sym.level;
                    out.slot = sym.slot;
                    out.type = sym.type;
                    out.constant = sym.constant;
                    out.field = -1;
                    out.parts = 2;
                    if (sym.type.base == DataType::Record && names.size() > 2) {
                        int f = sym.type.record->find(names[2]);
                        if (f < 0) return false;
                        out.field = f;
                        out.type = sym.type.record->types[static_cast<size_t>(f)];
                        out.parts = 3;
                    }
                    out.dotted = joined(names, static_cast<size_t>(out.parts));
                    return true;
                }
            }
        }
        return false;
    }

    int newSlots(Unit& unit, const DataType& t) {
        // Returns the first slot of the new variable and reserves one slot per record field, or
        // one slot for a scalar. For example, a 3-field record declared with slots at 5 gets slot
        // 5 and leaves slots at 8. An empty record still takes one slot so each variable has a
        // slot of its own.
        int slot = unit.slots;
        unit.slots += t.base == DataType::Record ? static_cast<int>(t.record->fields.size()) : 1;
        if (t.base == DataType::Record && t.record->fields.empty()) unit.slots += 1;
        return slot;
    }

    void declareName(Scope& scope, const std::string& name, Symbol sym, int pos) {
        // The first declaration of a name in a scope wins; a second one is an error unless both
        // are subprogram groups, whose lists are merged.
        auto [it, inserted] = scope.names.emplace(name, sym);
        if (!inserted) {
            // Local subprograms may be declared forward and then defined, or overloaded.
            if (sym.kind == Symbol::Subprograms && it->second.kind == Symbol::Subprograms) {
                for (auto* s : sym.subs) it->second.subs.push_back(s);
                return;
            }
            error(pos, "PLS-00371: at most one declaration for '" + name + "' is permitted in the declaration section");
        }
    }

    // ---- blocks ----

    void block(Block& b, Scope* parent, Unit& unit) {
        // Declarations are compiled in order, so each one sees only the ones before it. b.slots[i]
        // ends up as declaration i's first slot, or its cursor's index in prog_.cursors, or -1 for
        // declarations that take neither.
        Scope scope;
        scope.parent = parent;
        scope.label = b.label;
        b.slots.assign(b.decls.size(), -1);
        for (size_t i = 0; i < b.decls.size(); ++i) declaration(b.decls[i], b.slots[i], scope, unit);
        statements(b.body, &scope, unit);
        // Handlers compile in the block's scope, so they see its declarations. Each handler name
        // gets an id in h.ids, parallel to h.names, with 0 for OTHERS.
        for (auto& h : b.handlers) {
            for (size_t i = 0; i < h.names.size(); ++i) {
                const std::string& n = h.names[i];
                if (n == "OTHERS") {
                    // OTHERS must be the only name in its WHEN list and in the last handler of the
                    // block.
                    if (h.names.size() > 1 || &h != &b.handlers.back())
                        throw compileError(prog_.text, h.namePos[i],
                                           "PLS-00370: OTHERS handler must be last among the exception handlers of "
                                           "a block");
                    h.ids.push_back(0);
                    continue;
                }
                h.ids.push_back(exceptionId(n, h.namePos[i], &scope));
            }
            // handlerDepth_ tells the RAISE case of statement() that a bare RAISE is inside a
            // handler.
            ++handlerDepth_;
            statements(h.body, &scope, unit);
            --handlerDepth_;
        }
    }

    int64_t exceptionId(const std::string& n, int pos, Scope* scope) {
        // A declared exception in scope takes precedence over a predefined one. A STANDARD. prefix
        // is stripped before the predefined lookup, so STANDARD.ZERO_DIVIDE resolves like
        // ZERO_DIVIDE.
        const Symbol* s = find(scope, n);
        if (s && s->kind == Symbol::Exception) return s->exceptionId;
        std::string bare = n.rfind("STANDARD.", 0) == 0 ? n.substr(9) : n;
        auto it = predefinedExceptions().find(bare);
        if (it != predefinedExceptions().end()) return it->second;
        throw compileError(prog_.text, pos, "PLS-00201: identifier '" + n + "' must be declared");
    }

    void declaration(Decl& d, int& slot, Scope& scope, Unit& unit) {
        // stmtPos_ makes errors in the declaration point at it; it is reset to -1 at the end
        // because no statement encloses a declaration.
        stmtPos_ = d.pos;
        switch (d.kind) {
            case Decl::Variable: {
                DataType t = resolveType(d.type, &scope);
                // The initializer compiles before the name is declared, so "x NUMBER := x" reads
                // an x from an enclosing scope or fails.
                if (d.init) {
                    expr(*d.init, &scope, unit);
                    checkAssignable(t, *d.init);
                } else if (d.notNull) {
                    error(d.pos, "PLS-00218: a variable declared NOT NULL must have an initialization assignment");
                } else if (d.constant) {
                    error(d.pos, "PLS-00322: declaration of a constant '" + d.name +
                                     "' must contain an initialization assignment");
                }
                // Record variables take no initializer, even one of the same record type.
                if (t.base == DataType::Record && d.init) error(d.init->pos, "PLS-00382: expression is of wrong type");
                Symbol sym;
                sym.kind = Symbol::Variable;
                sym.level = unit.level;
                sym.type = t;
                sym.type.notNull = d.notNull;
                d.resolvedType = sym.type;
                sym.constant = d.constant;
                sym.slot = slot = newSlots(unit, t);
                declareName(scope, d.name, sym, d.pos);
                break;
            }
            case Decl::Exception: {
                Symbol sym;
                sym.kind = Symbol::Exception;
                // User exceptions get ids counting up from kUserExceptionBase in declaration order
                // across the whole program; the name is kept at the same index of
                // prog_.exceptionNames.
                sym.exceptionId = kUserExceptionBase + static_cast<int64_t>(prog_.exceptionNames.size());
                prog_.exceptionNames.push_back(d.name);
                declareName(scope, d.name, sym, d.pos);
                break;
            }
            case Decl::ExceptionInit: {
                auto it = scope.names.find(d.name);
                if (it == scope.names.end() || it->second.kind != Symbol::Exception)
                    error(d.pos, "PLS-00109: unknown exception name '" + d.name + "' in PRAGMA EXCEPTION_INIT");
                int code = d.errorCode;
                // Error code 100 is treated as -1403. Any code must be negative and at least
                // -1000000, and the exception's id becomes its absolute value, which is the same
                // numbering as the predefined map. For example, -1476 gives id 1476, the id mapped
                // to ZERO_DIVIDE, so handlers of either name catch it.
                if (code == 100) code = -1403;
                if (code >= 0 || code < -1000000)
                    error(d.pos, "PLS-00701: illegal ORACLE error number " + std::to_string(d.errorCode) +
                                     " for PRAGMA EXCEPTION_INIT");
                it->second.exceptionId = -code;
                break;
            }
            case Decl::RecordTypeDecl: {
                auto rec = std::make_shared<RecordType>();
                rec->name = d.name;
                // Field names must be distinct, and a field may not itself be a record.
                for (auto& f : d.params) {
                    if (rec->find(f.name) >= 0)
                        error(f.pos, "PLS-00410: duplicate fields in RECORD,TABLE or argument list are not permitted");
                    rec->fields.push_back(f.name);
                    rec->types.push_back(resolveType(f.type, &scope));
                    if (rec->types.back().base == DataType::Record)
                        error(f.type.pos, "PLS-00999: implementation restriction (may be temporary) nested records");
                }
                Symbol sym;
                sym.kind = Symbol::RecordType;
                sym.type.base = DataType::Record;
                sym.type.record = rec;
                declareName(scope, d.name, sym, d.pos);
                break;
            }
            case Decl::Cursor: {
                // def->index is the cursor's place in this unit's cursor frame; sym.cursor below
                // is its index in prog_.cursors, which is also what the block's slot entry
                // receives.
                auto def = std::make_unique<CursorDef>();
                def->name = d.name;
                def->level = unit.level;
                def->index = unit.cursors++;
                Scope params;
                params.parent = &scope;
                // Cursor parameters are constant variables with slots in the enclosing unit. They
                // are declared in a scope of their own that only the query sees, and their default
                // expressions compile in the outer scope.
                for (auto& p : d.params) {
                    Symbol sym;
                    sym.kind = Symbol::Variable;
                    sym.level = unit.level;
                    sym.type = resolveType(p.type, &scope);
                    sym.constant = true;
                    sym.slot = newSlots(unit, sym.type);
                    if (p.defaultValue) expr(*p.defaultValue, &scope, unit);
                    def->paramSlots.push_back(sym.slot);
                    def->paramTypes.push_back(sym.type);
                    def->params.push_back(&p);
                    declareName(params, p.name, sym, p.pos);
                }
                // Compiling the query with the parameter scope makes the parameters its binds; its
                // result columns become the row record used by %ROWTYPE, FETCH and cursor FOR
                // loops.
                def->query.text = d.query;
                compileSql(def->query, &params, unit);
                auto rec = std::make_shared<RecordType>();
                rec->name = d.name;
                for (const auto& c : def->query.compiled->columns()) {
                    rec->fields.push_back(c.name);
                    rec->types.push_back(typeOfColumn(c.oraType, c.dataSize, c.precision, c.scale));
                }
                def->row = rec;
                Symbol sym;
                sym.kind = Symbol::Cursor;
                sym.cursor = static_cast<int>(prog_.cursors.size());
                slot = sym.cursor;
                prog_.cursors.push_back(std::move(def));
                declareName(scope, d.name, sym, d.pos);
                break;
            }
            case Decl::Procedure: {
                // The name is declared before the body compiles, so recursive calls resolve. An
                // earlier bodiless declaration with the same parameter count and the same
                // function-ness is linked to this definition through other->definition, which
                // chooseOverload follows.
                Subprogram& sp = *d.sub;
                Symbol sym;
                sym.kind = Symbol::Subprograms;
                sym.subs.push_back(&sp);
                // Declared before its body compiles, so that it may call itself.
                auto existing = scope.names.find(sp.name);
                if (existing != scope.names.end() && existing->second.kind == Symbol::Subprograms) {
                    for (Subprogram* other : existing->second.subs) {
                        if (!other->body && sp.body && other->params.size() == sp.params.size() &&
                            other->function == sp.function) {
                            other->definition = &sp;
                        }
                    }
                }
                declareName(scope, sp.name, sym, d.pos);
                // The subprogram compiles against the declaring scope, so its body sees the
                // declarations before it and its own name.
                subprogram(sp, &scope, unit);
                break;
            }
        }
        stmtPos_ = -1;
    }

    void subprogram(Subprogram& sp, Scope* scope, Unit& outer) {
        // Each subprogram lays out a new frame one level deeper than its declarer; nesting deeper
        // than 60 levels is rejected.
        Unit unit;
        unit.level = outer.level + 1;
        unit.sub = &sp;
        sp.level = unit.level;
        if (unit.level > 60) error(sp.pos, "PLS-00123: program too large");
        Scope params;
        params.parent = scope;
        // Parameters live in their own scope below the declaring scope. IN-only parameters are
        // constant, while OUT and IN OUT parameters are assignable.
        for (auto& p : sp.params) {
            Symbol sym;
            sym.kind = Symbol::Variable;
            sym.level = unit.level;
            p.resolved = resolveType(p.type, scope);
            sym.type = p.resolved;
            sym.constant = p.in && !p.out;
            sym.slot = newSlots(unit, sym.type);
            if (p.defaultValue) {
                if (p.out) error(p.pos, "PLS-00230: OUT and IN OUT formal parameters may not have default expressions");
                // Default expressions compile against the declaring scope and the declaring unit's
                // frame, not against the parameter scope.
                expr(*p.defaultValue, scope, outer);
            }
            declareName(params, p.name, sym, p.pos);
        }
        if (sp.function) sp.returnType = resolveType(sp.returns, scope);
        if (sp.body) {
            // Loops, GOTO labels, handler depth and the current subprogram are saved and cleared,
            // so the body cannot EXIT or GOTO into the enclosing code or use a bare RAISE that
            // belongs to an enclosing handler; all of them are restored afterwards.
            int savedStmt = stmtPos_;
            auto savedLoops = std::move(loops_);
            loops_.clear();
            auto savedLabels = std::move(gotoLabels_);
            gotoLabels_.clear();
            int savedHandler = handlerDepth_;
            handlerDepth_ = 0;
            Unit* savedUnit = currentSub_;
            currentSub_ = &unit;
            block(*sp.body, &params, unit);
            currentSub_ = savedUnit;
            handlerDepth_ = savedHandler;
            loops_ = std::move(savedLoops);
            gotoLabels_ = std::move(savedLabels);
            stmtPos_ = savedStmt;
        }
        // The frame size counts parameters and locals; a forward declaration without a body still
        // gets its parameter slots.
        sp.frameSize = unit.slots;
        sp.cursorCount = unit.cursors;
    }

    // ---- statements ----

    // A statement list: its labels are GOTO targets for the statements in
    // it and in the lists nested in it.
    void statements(StmtList& list, Scope* scope, Unit& unit) {
        // Every label gets its id before any statement compiles, so a GOTO may jump forward. The
        // labels are pushed as one layer of a stack: nested lists see this layer, but code outside
        // this list never sees labels inside it. A repeated label keeps its first id in the map.
        std::map<std::string, int> labels;
        for (auto& st : list) {
            if (st->label.empty()) continue;
            st->gotoId = nextGoto_++;
            labels.emplace(st->label, st->gotoId);
        }
        gotoLabels_.push_back(std::move(labels));
        for (auto& st : list) statement(*st, scope, unit);
        gotoLabels_.pop_back();
    }

    void condition(Expr& e, Scope* scope, Unit& unit) {
        // Unknown types, such as host binds, pass as conditions; only a known non-Boolean type is
        // rejected.
        expr(e, scope, unit);
        if (e.type.base != DataType::Boolean && e.type.base != DataType::Unknown)
            error(e.pos, "PLS-00382: expression is of wrong type");
    }

    // Lets a Scope object be passed where the pointer overload is expected.
    void statement(Stmt& st, Scope& scope, Unit& unit) { statement(st, &scope, unit); }

    void statement(Stmt& st, Scope* scope, Unit& unit) {
        // stmtPos_ is saved and restored, so a nested statement reports errors at itself and the
        // enclosing statement resumes afterwards.
        int saved = stmtPos_;
        stmtPos_ = st.pos;
        switch (st.kind) {
            case Stmt::Null: break;
            case Stmt::Goto: {
                // loopId holds the GOTO target's id. Ids start at 1, so 0 means no label was
                // found; layers are searched innermost first.
                st.loopId = 0;
                for (auto it = gotoLabels_.rbegin(); it != gotoLabels_.rend() && !st.loopId; ++it)
                    if (auto l = it->find(st.var); l != it->end()) st.loopId = l->second;
                if (!st.loopId)
                    error(st.pos,
                          "PLS-00375: illegal GOTO statement; this GOTO cannot branch to label '" + st.var + "'");
                break;
            }
            case Stmt::Assign: {
                // The target resolves before the value, so an undeclared or constant target is
                // reported first.
                target(*st.target, scope, unit);
                expr(*st.value, scope, unit);
                checkAssignable(st.target->type, *st.value);
                break;
            }
            case Stmt::If: {
                for (auto& c : st.conditions) condition(*c, scope, unit);
                for (auto& b : st.branches) statements(b, scope, unit);
                break;
            }
            // A WHILE loop keeps its condition in st.low; a plain LOOP has none.
            case Stmt::Loop:
            case Stmt::While: {
                if (st.kind == Stmt::While) condition(*st.low, scope, unit);
                loopBody(st, scope, unit);
                break;
            }
            case Stmt::ForRange: {
                // The bounds compile in the enclosing scope, before the loop variable exists. The
                // loop variable is an Integer constant with its own slot, visible only inside the
                // loop body.
                expr(*st.low, scope, unit);
                expr(*st.high, scope, unit);
                for (Expr* b : {st.low.get(), st.high.get()})
                    if (b->type.base == DataType::Boolean) error(b->pos, "PLS-00382: expression is of wrong type");
                Scope inner;
                inner.parent = scope;
                Symbol sym;
                sym.kind = Symbol::Variable;
                sym.level = unit.level;
                sym.type.base = DataType::Integer;
                sym.constant = true;
                sym.slot = st.slot = newSlots(unit, sym.type);
                inner.names[st.var] = sym;
                loopBody(st, &inner, unit);
                break;
            }
            case Stmt::ForCursor: {
                std::shared_ptr<const RecordType> row;
                // An inline query gets an unnamed record built from its result columns; a named
                // cursor is compiled as a call, so its arguments are checked, and its declared row
                // is reused.
                if (st.sql) {
                    compileSql(*st.sql, scope, unit);
                    auto rec = std::make_shared<RecordType>();
                    for (const auto& c : st.sql->compiled->columns()) {
                        rec->fields.push_back(c.name);
                        rec->types.push_back(typeOfColumn(c.oraType, c.dataSize, c.precision, c.scale));
                    }
                    row = rec;
                } else {
                    const CursorDef& def = cursorCall(*st.cursor, scope, unit);
                    row = def.row;
                }
                st.rowType = row;
                Scope inner;
                inner.parent = scope;
                Symbol sym;
                sym.kind = Symbol::Variable;
                sym.level = unit.level;
                sym.type.base = DataType::Record;
                sym.type.record = row;
                sym.slot = st.slot = newSlots(unit, sym.type);
                inner.names[st.var] = sym;
                loopBody(st, &inner, unit);
                break;
            }
            case Stmt::Exit: {
                if (loops_.empty()) error(st.pos, "PLS-00376: illegal EXIT statement; it must appear inside a loop");
                // A bare EXIT leaves the innermost loop. EXIT label searches outward for a loop
                // with that label, and -1 marks that none matched; the WHEN condition sits in
                // st.value.
                st.loopId = loops_.back().id;
                if (!st.var.empty()) {
                    st.loopId = -1;
                    for (auto it = loops_.rbegin(); it != loops_.rend(); ++it)
                        if (it->label == st.var) {
                            st.loopId = it->id;
                            break;
                        }
                    if (st.loopId < 0)
                        error(st.pos, "PLS-00373: EXIT label '" + st.var + "' must label a LOOP statement");
                }
                if (st.value) condition(*st.value, scope, unit);
                break;
            }
            case Stmt::Return: {
                if (st.value) {
                    // currentSub_ is null in anonymous blocks and triggers, so RETURN with a value
                    // is allowed only inside a function; a function's RETURN must carry a value
                    // that fits its return type.
                    if (!currentSub_ || !currentSub_->sub->function)
                        error(st.pos, "PLS-00372: In a procedure, RETURN statement cannot contain an expression");
                    expr(*st.value, scope, unit);
                    checkAssignable(currentSub_->sub->returnType, *st.value);
                } else if (currentSub_ && currentSub_->sub->function) {
                    error(st.pos, "PLS-00503: RETURN <value> statement required for this return from function");
                }
                break;
            }
            case Stmt::Raise: {
                if (st.var.empty()) {
                    if (handlerDepth_ == 0)
                        error(st.pos,
                              "PLS-00367: a RAISE statement with no exception name must be inside an "
                              "exception handler");
                    // A bare RAISE gets id -1, meaning the exception being handled is raised
                    // again.
                    st.exceptionId = -1;
                } else {
                    st.exceptionId = exceptionId(st.var, st.pos, scope);
                }
                break;
            }
            case Stmt::Call: callStatement(st, scope, unit); break;
            case Stmt::Nested: block(*st.block, scope, unit); break;
            case Stmt::Sql: {
                // RETURNING ... INTO targets resolve before the SQL is compiled; their count tells
                // compileSql how many placeholders to put in.
                for (auto& t : st.into) target(*t, scope, unit);
                compileSql(*st.sql, scope, unit, static_cast<int>(st.into.size()));
                break;
            }
            case Stmt::SelectInto: {
                // The SQL compiles first, because the INTO list is checked against its number of
                // result columns.
                compileSql(*st.sql, scope, unit);
                for (auto& t : st.into) target(*t, scope, unit);
                checkInto(st.into, st.sql->compiled->columns().size(), st.pos);
                break;
            }
            case Stmt::Open:
            // OPEN binds the cursor's arguments; CLOSE accepts no arguments.
            case Stmt::Close: cursorCall(*st.cursor, scope, unit, st.kind == Stmt::Open); break;
            case Stmt::Fetch: {
                const CursorDef& def = cursorCall(*st.cursor, scope, unit, false);
                for (auto& t : st.into) target(*t, scope, unit);
                // A single whole-record target must have as many fields as the cursor has columns;
                // otherwise each target takes one column. For example, a 3-column cursor fetched
                // INTO a, b is rejected.
                if (st.into.size() == 1 && st.into[0]->type.base == DataType::Record && st.into[0]->field < 0) {
                    if (st.into[0]->type.record->fields.size() != def.row->fields.size())
                        error(st.pos, "PLS-00394: wrong number of values in the INTO list of a FETCH statement");
                } else if (st.into.size() != def.row->fields.size()) {
                    error(st.pos, "PLS-00394: wrong number of values in the INTO list of a FETCH statement");
                }
                break;
            }
            case Stmt::ExecuteImmediate: {
                expr(*st.value, scope, unit);
                for (auto& t : st.into) target(*t, scope, unit);
                for (size_t i = 0; i < st.usingArgs.size(); ++i) {
                    // usingModes 1 marks an IN argument, which is compiled as an expression; any
                    // other mode must be an assignable target.
                    if (st.usingModes[i] == 1)
                        expr(*st.usingArgs[i], scope, unit);
                    else
                        target(*st.usingArgs[i], scope, unit);
                }
                break;
            }
        }
        stmtPos_ = saved;
    }

    void loopBody(Stmt& st, Scope* scope, Unit& unit) {
        // The loop goes on loops_ before its body compiles, so an EXIT inside finds it; ids start
        // at 1 and are unique across the program.
        loops_.push_back({st.label, nextLoop_++});
        st.loopId = loops_.back().id;
        statements(st.body, scope, unit);
        loops_.pop_back();
    }

    void checkInto(std::vector<ExprP>& into, size_t columns, int pos) {
        // A single whole-record target counts as its number of fields. For example, 2 columns INTO
        // a 3-field record gives n 3, which is more than 2, and raises the text of error 947; too
        // few targets raise that of 913.
        size_t n = into.size();
        if (n == 1 && into[0]->type.base == DataType::Record && into[0]->field < 0)
            n = into[0]->type.record->fields.size();
        if (n < columns) error(pos, "PL/SQL: " + oraErrorText(913), "PL/SQL: SQL Statement ignored");
        if (n > columns) error(pos, "PL/SQL: " + oraErrorText(947), "PL/SQL: SQL Statement ignored");
    }

    const CursorDef& cursorCall(Expr& e, Scope* scope, Unit& unit, bool allowArgs = true) {
        // A cursor must be named by one plain name with no % attribute; a longer name is reported
        // with up to nine of its parts.
        if (e.kind != Expr::Name || !e.op.empty() || e.names.size() != 1) undeclared(e.pos, joined(e.names, 9));
        const Symbol* s = find(scope, e.names[0]);
        if (!s) undeclared(e.pos, e.names[0]);
        if (s->kind != Symbol::Cursor) error(e.pos, "PLS-00456: item '" + e.names[0] + "' is not a cursor");
        CursorDef& def = *prog_.cursors[static_cast<size_t>(s->cursor)];
        // FETCH and CLOSE pass allowArgs false, so a parenthesized argument list there is an
        // error; e.cursor gets the index in prog_.cursors.
        if (e.hasArgs && !allowArgs) error(e.pos, "PLS-00103: Encountered the symbol \"(\"");
        e.cursor = s->cursor;
        if (allowArgs) bindArguments(e, def.params, scope, unit, def.name);
        return def;
    }

    // Orders the arguments of a call by parameter (named notation, defaults):
    // afterwards args[i] is parameter i's argument, null where the default applies.
    void bindArguments(Expr& e, const std::vector<const Param*>& params, Scope* scope, Unit& unit,
                       const std::string& name) {
        // Example: parameters (A, B with a default, C) and the call f(1, C => 3). The 1 is
        // positional and goes to index 0, C goes to index 2, and B stays null because it has a
        // default. An unknown name, a repeated parameter or too many positional arguments make idx
        // invalid or the slot taken, and wrong() is raised.
        std::vector<ExprP> ordered(params.size());
        size_t positional = 0;
        bool sawNamed = false;
        auto wrong = [&]() { error(e.pos, "PLS-00306: wrong number or types of arguments in call to '" + name + "'"); };
        for (size_t i = 0; i < e.args.size(); ++i) {
            size_t idx = params.size();
            const std::string& an = i < e.argNames.size() ? e.argNames[i] : std::string();
            if (an.empty()) {
                if (sawNamed)
                    error(e.args[i]->pos,
                          "PLS-00312: a positional parameter association may not follow a named "
                          "association");
                idx = positional++;
            } else {
                sawNamed = true;
                for (size_t k = 0; k < params.size(); ++k)
                    if (params[k]->name == an) idx = k;
            }
            if (idx >= params.size() || ordered[idx]) wrong();
            ordered[idx] = std::move(e.args[i]);
        }
        // Missing arguments need defaults. OUT parameters need assignable targets; others compile
        // as expressions and are checked against the parameter's resolved type. Built-in
        // parameters have an Unknown type, which checkAssignable accepts.
        for (size_t k = 0; k < params.size(); ++k) {
            if (!ordered[k]) {
                if (!params[k]->defaultValue) wrong();
                continue;
            }
            if (params[k]->out) {
                target(*ordered[k], scope, unit);
            } else {
                expr(*ordered[k], scope, unit);
                checkAssignable(params[k]->resolved.base == DataType::Unknown ? ordered[k]->type : params[k]->resolved,
                                *ordered[k]);
            }
        }
        // After this the arguments are in parameter order, so argument names are no longer needed.
        e.args = std::move(ordered);
        e.argNames.clear();
    }

    static bool boolean(const DataType& t) { return t.base == DataType::Boolean; }

    void checkAssignable(const DataType& to, const Expr& from) {
        // Unknown on either side and a literal NULL always pass. Otherwise Boolean goes only to
        // Boolean and record only to record; other scalar types are not compared.
        if (to.base == DataType::Unknown || from.type.base == DataType::Unknown) return;
        if (from.kind == Expr::Literal && from.value.isNull()) return;
        if (boolean(to) != boolean(from.type) || (to.base == DataType::Record) != (from.type.base == DataType::Record))
            error(from.pos, "PLS-00382: expression is of wrong type");
        // A whole record takes only a record variable of the same shape.
        if (to.base == DataType::Record &&
            (from.kind != Expr::Var || from.field >= 0 || from.type.record->fields.size() != to.record->fields.size()))
            error(from.pos, "PLS-00382: expression is of wrong type");
    }

    void callStatement(Stmt& st, Scope* scope, Unit& unit) {
        Expr& e = *st.value;
        // Call statements reject % attributes. A single name declared as a subprogram group is a
        // local call; a single name declared as anything else is an error rather than falling
        // through to packages.
        std::string name = joined(e.names, e.names.size());
        if (!e.op.empty()) error(e.pos, "PLS-00103: Encountered the symbol \"%\"");
        // Local procedures first, then the built-in packages.
        if (e.names.size() == 1) {
            const Symbol* s = find(scope, e.names[0]);
            if (s && s->kind == Symbol::Subprograms) {
                Subprogram* sp = chooseOverload(*s, e, false);
                e.kind = Expr::Call;
                e.callee = sp;
                std::vector<const Param*> params;
                for (auto& p : sp->params) params.push_back(&p);
                bindArguments(e, params, scope, unit, sp->name);
                return;
            }
            if (s) error(e.pos, "PLS-00221: '" + e.names[0] + "' is not a procedure or is undefined");
        }
        std::vector<std::string> parts = e.names;
        // SYS.PACKAGE.PROC is looked up as PACKAGE.PROC. A name that is not a built-in is tried as
        // a stored procedure before being reported as undeclared.
        if (parts.size() == 3 && parts[0] == "SYS") parts.erase(parts.begin());
        std::string proc = joined(parts, parts.size());
        const Builtin* b = builtin(proc);
        if (!b && storedCall(e, false, scope, unit)) return;
        if (!b) undeclared(e.pos, name);
        // e.op holds the built-in's name for the runtime. Built-in arguments may not be Boolean or
        // records; a null entry is a defaulted argument and is skipped.
        e.kind = Expr::Call;
        e.op = b->name;
        e.callee = nullptr;
        bindArguments(e, b->params(), scope, unit, parts.back());
        for (size_t i = 0; i < e.args.size(); ++i) {
            if (e.args[i] && (e.args[i]->type.base == DataType::Boolean || e.args[i]->type.base == DataType::Record))
                error(e.pos, "PLS-00306: wrong number or types of arguments in call to '" + parts.back() + "'");
        }
    }

    // A call of a stored procedure or function: [schema.]name, compiled from
    // its source once per top-level program.
    bool storedCall(Expr& e, bool function, Scope* scope, Unit& unit) {
        // Returns false, so callers go on with other readings, when the name has more than two
        // parts, has an attribute, names no schema or object, is not a procedure or function, or
        // the session lacks access. Access is granted by owning the object, being the SYS user, or
        // holding EXECUTE ANY PROCEDURE.
        if (e.names.size() > 2 || !e.op.empty()) return false;
        sqlite3* db = session_.db();
        // A one-part name resolves in the current schema, which trigger and stored code
        // compilation set to the owner.
        const std::string schema = e.names.size() == 2 ? e.names[0] : session_.currentSchema();
        const std::string& unitName = e.names.back();
        auto owner = cat::userIdByName(db, schema);
        if (!owner) return false;
        auto obj = cat::findObject(db, *owner, unitName);
        if (!obj || (obj->type != cat::kObjProcedure && obj->type != cat::kObjFunction)) return false;
        if (*owner != session_.userId() && session_.userId() != cat::kSysUserId &&
            !cat::hasSystemPrivilege(db, session_.userId(), "EXECUTE ANY PROCEDURE"))
            return false;
        // A function used as a statement, or a procedure used in an expression, is an error rather
        // than a fallthrough.
        if ((obj->type == cat::kObjFunction) != function) {
            if (function) error(e.pos, "PLS-00222: no function with name '" + unitName + "' exists in this scope");
            error(e.pos, "PLS-00221: '" + unitName + "' is not a procedure or is undefined");
        }
        // Callees are cached by object number across the top-level program. compileStoredProgram
        // registers itself in the same cache before compiling its body, so a unit that calls
        // itself finds its own entry.
        auto& cache = *prog_.unitCache;
        std::shared_ptr<Program> callee;
        if (auto it = cache.find(obj->objn); it != cache.end()) {
            callee = it->second;
        } else {
            std::string source;
            // The source is the object's lines concatenated in LINE order; any compile error in it
            // is reported at the call as an invalid object.
            SqlStmt q(db, "SELECT \"SOURCE\" FROM \"SOURCE$\" WHERE \"OBJ#\" = ? ORDER BY \"LINE\"");
            q.bind(1, obj->objn);
            while (q.step()) source += q.text(0);
            try {
                callee = compileStoredProgram(session_, source, schema, unitName, &cache, obj->objn);
            } catch (const OraError&) { error(e.pos, "PLS-00905: object " + schema + "." + unitName + " is invalid"); }
        }
        Subprogram& sp = *callee->unit;
        e.kind = Expr::Call;
        e.callee = &sp;
        // e.program points into the callee Program, which the shared cache keeps alive; a stored
        // function's return type becomes the call's type.
        e.program = callee.get();
        std::vector<const Param*> params;
        for (auto& p : sp.params) params.push_back(&p);
        bindArguments(e, params, scope, unit, sp.name);
        e.type = sp.returnType;
        return true;
    }

    Subprogram* chooseOverload(const Symbol& s, const Expr& e, bool function) {
        // Candidates are filtered only by kind (function or procedure) and by argument count:
        // between the number of parameters without defaults and the total number of parameters.
        // Argument types are not compared.
        Subprogram* pick = nullptr;
        for (Subprogram* sp : s.subs) {
            if (sp->function != function) continue;
            size_t required = 0;
            for (auto& p : sp->params)
                if (!p.defaultValue) ++required;
            if (e.args.size() < required || e.args.size() > sp->params.size()) continue;
            // A forward declaration and its definition count as one candidate: the declaration is
            // replaced by its definition, and a definition already picked is not counted again.
            // Two distinct candidates give PLS-00307.
            if (pick && pick->definition == sp) continue;
            if (sp->definition) sp = sp->definition;
            if (!pick || pick == sp) {
                pick = sp;
                continue;
            }
            error(e.pos, "PLS-00307: too many declarations of '" + sp->name + "' match this call");
        }
        // With no match, a name declared only as the other kind gets the more specific error;
        // otherwise the argument count is reported as wrong.
        if (!pick) {
            if (function) {
                for (Subprogram* sp : s.subs)
                    if (!sp->function)
                        error(e.pos, "PLS-00222: no function with name '" + sp->name + "' exists in this scope");
            } else {
                for (Subprogram* sp : s.subs)
                    if (sp->function) error(e.pos, "PLS-00221: '" + sp->name + "' is not a procedure or is undefined");
            }
            error(e.pos, "PLS-00306: wrong number or types of arguments in call to '" + s.subs.front()->name + "'");
        }
        return pick;
    }

    // ---- built-in procedures ----

public:
    // A built-in package procedure. formal owns its parameters, and list holds pointers to them in
    // the form bindArguments takes.
    struct Builtin {
        const char* name;
        std::vector<Param> formal;
        std::vector<const Param*> list;
        const std::vector<const Param*>& params() const { return list; }
    };

private:
    // The table is built once, on the first call, and searched linearly by exact name such as
    // "DBMS_OUTPUT.PUT_LINE".
    static const Builtin* builtin(const std::string& name) {
        // An object, not a pointer never freed: the library can be unloaded,
        // and what it holds goes with it.
        static const std::vector<Builtin> all = [] {
            std::vector<Builtin> table;
            // Parameter modes: 1 is IN, 2 is OUT only, 3 would be IN OUT. Parameters past the
            // first `required` ones get a default expression, so they may be omitted.
            auto add = [&](const char* n, std::vector<std::pair<const char*, int>> ps, int required) {
                Builtin b;
                b.name = n;
                int i = 0;
                for (auto& [pn, mode] : ps) {
                    Param p;
                    p.name = pn;
                    p.in = mode != 2;
                    p.out = mode >= 2;
                    if (i++ >= required) {
                        p.defaultValue = std::make_unique<Expr>();  // a NULL literal
                    }
                    b.formal.push_back(std::move(p));
                }
                table.push_back(std::move(b));
            };
            add("DBMS_OUTPUT.ENABLE", {{"BUFFER_SIZE", 1}}, 0);
            add("DBMS_OUTPUT.DISABLE", {}, 0);
            add("DBMS_OUTPUT.PUT", {{"A", 1}}, 1);
            add("DBMS_OUTPUT.PUT_LINE", {{"A", 1}}, 1);
            add("DBMS_OUTPUT.NEW_LINE", {}, 0);
            add("DBMS_OUTPUT.GET_LINE", {{"LINE", 2}, {"STATUS", 2}}, 2);
            add("RAISE_APPLICATION_ERROR", {{"NUM", 1}, {"MSG", 1}, {"KEEPERRORSTACK", 1}}, 2);
            // The parameter lists point into each entry's own parameters,
            // which stay where they are when the table is moved out.
            for (auto& b : table)
                for (auto& p : b.formal) b.list.push_back(&p);
            return table;
        }();
        for (const auto& b : all)
            if (name == b.name) return &b;
        return nullptr;
    }

    // ---- expressions ----

    void target(Expr& e, Scope* scope, Unit& unit) {
        (void)unit;
        // Host and trigger binds resolve through bindRef; any other target must be a plain name
        // whose whole chain is a variable or record field, with no % attribute and no arguments.
        if (e.kind == Expr::Bind) {
            bindRef(e, scope);
            return;
        }
        VarRef v;
        bool isVar = e.kind == Expr::Name && e.op.empty() && !e.hasArgs && lookupVar(e.names, scope, v) &&
                     v.parts == static_cast<int>(e.names.size());
        // A first name not declared anywhere is reported as undeclared before the more general
        // not-a-target error.
        if (!isVar && e.kind == Expr::Name && !find(scope, e.names[0]))
            undeclared(e.pos, joined(e.names, e.names.size()));
        // Assigning a field of a constant OLD or NEW record (OLD always, NEW unless writable)
        // gives the specific error texts for those records instead of PLS-00363.
        if (isVar && v.constant && trigger_ && trigger_->row && e.names.size() == 2) {
            if (e.names[0] == trigger_->oldName) error(e.pos, oraErrorText(4085));
            if (e.names[0] == trigger_->newName) error(e.pos, oraErrorText(4084));
        }
        if (!isVar || v.constant)
            error(e.pos, "PLS-00363: expression '" + sourceOf(e) + "' cannot be used as an assignment target");
        // The name node becomes a direct frame reference: level, slot, record field or -1, and
        // type.
        e.kind = Expr::Var;
        e.level = v.level;
        e.slot = v.slot;
        e.field = v.field;
        e.type = v.type;
    }

    std::string sourceOf(const Expr& e) const {
        // The text for error messages: the dotted name, NULL, a text literal's string, or the
        // node's op otherwise.
        if (e.kind == Expr::Name) return joined(e.names, e.names.size());
        if (e.kind == Expr::Literal) return e.value.isNull() ? "NULL" : e.value.kind == Value::Text ? e.value.s : e.op;
        return e.op;
    }

    void bindRef(Expr& e, Scope* scope) {
        // Binds are stored with a leading colon. A trigger's OLD or NEW used as a bind without a
        // field gets its own error text; binds get an Unknown type, so type checks accept them.
        const Symbol* s = find(scope, ":" + e.op);
        if (!s && trigger_ && (e.op == trigger_->oldName || e.op == trigger_->newName))
            error(e.pos, oraErrorText(4082));
        if (!s) error(e.pos, "PLS-00049: bad bind variable '" + e.op + "'");
        e.kind = Expr::Var;
        e.level = s->level;
        e.slot = s->slot;
        e.field = -1;
        e.type = DataType();
    }

    void expr(Expr& e, Scope* scope, Unit& unit) {
        // Checks each node bottom-up and sets e.type. Literals keep the type the parser gave them,
        // and kinds not listed are left unchanged.
        switch (e.kind) {
            case Expr::Literal: return;
            case Expr::Bind: bindRef(e, scope); return;
            case Expr::Negate:
                expr(*e.args[0], scope, unit);
                numericOperand(*e.args[0], "-");
                e.type.base = DataType::Number;
                return;
            case Expr::Arith: {
                expr(*e.args[0], scope, unit);
                expr(*e.args[1], scope, unit);
                numericOperand(*e.args[0], e.op);
                numericOperand(*e.args[1], e.op);
                // Date arithmetic: DATE + n, n + DATE and DATE - n give Date; DATE - DATE and n -
                // DATE give Number, because the Date case needs exactly one Date operand and, for
                // minus, the Date on the left.
                bool ld = e.args[0]->type.base == DataType::Date, rd = e.args[1]->type.base == DataType::Date;
                e.type.base = (ld != rd && (e.op == "+" || (e.op == "-" && ld))) ? DataType::Date : DataType::Number;
                return;
            }
            case Expr::Concat:
                for (auto& a : e.args) {
                    expr(*a, scope, unit);
                    // Concatenation accepts any scalar, including numbers and dates, but not
                    // Boolean or records.
                    if (a->type.base == DataType::Boolean || a->type.base == DataType::Record)
                        error(a->pos, "PLS-00306: wrong number or types of arguments in call to '||'");
                }
                e.type.base = DataType::Varchar2;
                return;
            case Expr::Compare:
            case Expr::Like:
            case Expr::Between:
            case Expr::In: {
                for (auto& a : e.args) {
                    expr(*a, scope, unit);
                    // Comparisons, LIKE, BETWEEN and IN accept any scalar operands and reject
                    // records; the result is Boolean.
                    if (a->type.base == DataType::Record)
                        error(a->pos, "PLS-00306: wrong number or types of arguments in call to '" + e.op + "'");
                }
                e.type.base = DataType::Boolean;
                return;
            }
            case Expr::IsNull:
                expr(*e.args[0], scope, unit);
                e.type.base = DataType::Boolean;
                return;
            case Expr::And:
            case Expr::Or:
            case Expr::Not:
                // AND, OR and NOT require Boolean (or Unknown) operands.
                for (auto& a : e.args) condition(*a, scope, unit);
                e.type.base = DataType::Boolean;
                return;
            case Expr::Name: name(e, scope, unit); return;
            default: return;
        }
    }

    void numericOperand(const Expr& a, const std::string& op) {
        // Only Boolean and record operands are rejected, so strings and dates pass here.
        if (a.type.base == DataType::Boolean || a.type.base == DataType::Record)
            error(a.pos, "PLS-00306: wrong number or types of arguments in call to '" + op + "'");
    }

    void name(Expr& e, Scope* scope, Unit& unit) {
        // Names resolve in this order: a cursor attribute; a variable or field; a trigger
        // predicate; a single-name local function, SQLCODE, SQLERRM, stored function or SQL
        // built-in; a two-part stored function; and finally the errors.
        const std::string full = joined(e.names, e.names.size());
        // Attributes: c%FOUND, SQL%ROWCOUNT ...
        if (!e.op.empty()) {
            const std::string attr = e.op;
            if (attr != "FOUND" && attr != "NOTFOUND" && attr != "ISOPEN" && attr != "ROWCOUNT")
                error(e.pos, "PLS-00208: identifier '" + attr + "' is not a legal cursor attribute");
            // SQL%attribute refers to the most recent SQL statement and gets cursor -1; any other
            // attribute needs a single name declared as a cursor.
            if (e.names.size() == 1 && e.names[0] == "SQL") {
                e.kind = Expr::SqlAttr;
                e.cursor = -1;
            } else {
                const Symbol* s = e.names.size() == 1 ? find(scope, e.names[0]) : nullptr;
                if (!s) undeclared(e.pos, full);
                if (s->kind != Symbol::Cursor)
                    error(e.pos, "PLS-00324: cursor attribute may not be applied to non-cursor '" + full + "'");
                e.kind = Expr::CursorAttr;
                e.cursor = s->cursor;
            }
            // ROWCOUNT is a Number; FOUND, NOTFOUND and ISOPEN are Boolean.
            e.type.base = attr == "ROWCOUNT" ? DataType::Number : DataType::Boolean;
            return;
        }
        VarRef v;
        if (!e.hasArgs && lookupVar(e.names, scope, v) && v.parts == static_cast<int>(e.names.size())) {
            e.kind = Expr::Var;
            e.level = v.level;
            e.slot = v.slot;
            e.field = v.field;
            e.type = v.type;
            return;
        }
        // INSERTING, UPDATING and DELETING are predicates only inside triggers and only when no
        // declaration hides them; only UPDATING may take one argument, such as a column name.
        if (e.names.size() == 1 && trigger_ && !find(scope, e.names[0]) &&
            (e.names[0] == "INSERTING" || e.names[0] == "UPDATING" || e.names[0] == "DELETING")) {
            if (e.args.size() > (e.names[0] == "UPDATING" ? 1u : 0u))
                error(e.pos, "PLS-00306: wrong number or types of arguments in call to '" + e.names[0] + "'");
            for (auto& a : e.args) expr(*a, scope, unit);
            e.kind = Expr::TriggerPredicate;
            e.op = e.names[0];
            e.type.base = DataType::Boolean;
            return;
        }
        if (e.names.size() == 1) {
            const Symbol* s = find(scope, e.names[0]);
            if (s && s->kind == Symbol::Subprograms) {
                Subprogram* sp = chooseOverload(*s, e, true);
                e.kind = Expr::Call;
                e.callee = sp;
                std::vector<const Param*> params;
                for (auto& p : sp->params) params.push_back(&p);
                bindArguments(e, params, scope, unit, sp->name);
                e.type = sp->returnType;
                return;
            }
            // A variable called with arguments is not a function, and an exception, cursor or
            // record type cannot be used as a value.
            if (s && s->kind == Symbol::Variable && e.hasArgs)
                error(e.pos, "PLS-00222: no function with name '" + e.names[0] + "' exists in this scope");
            if (s && s->kind != Symbol::Variable) undeclaredOrWrong(e, *s);
            const std::string& n = e.names[0];
            // SQLCODE takes no arguments; SQLERRM takes zero or one argument and is text.
            if (n == "SQLCODE" && !e.hasArgs) {
                e.kind = Expr::SqlCode;
                e.type.base = DataType::Number;
                return;
            }
            if (n == "SQLERRM") {
                e.kind = Expr::SqlErrm;
                if (e.args.size() > 1)
                    error(e.pos, "PLS-00306: wrong number or types of arguments in call to 'SQLERRM'");
                for (auto& a : e.args) expr(*a, scope, unit);
                e.type.base = DataType::Varchar2;
                return;
            }
            // A single name that is not a stored function must be a SQL built-in, or sqlFunction
            // reports it as undeclared.
            if (storedCall(e, true, scope, unit)) return;
            sqlFunction(e, scope, unit);
            return;
        }
        // A two-part name is tried as schema.function only when its first part is not declared in
        // scope, so record.field and label.x readings come first.
        if (e.names.size() == 2 && !find(scope, e.names[0]) && storedCall(e, true, scope, unit)) return;
        // r.f.g, with r a record and f a field, reaches here with parts 2 and reports g; r.x with
        // no field x fails lookupVar and is reported by the check below as component x.
        if (lookupVar(e.names, scope, v) && v.type.base == DataType::Record &&
            v.parts < static_cast<int>(e.names.size()))
            error(e.pos, "PLS-00302: component '" + e.names[static_cast<size_t>(v.parts)] + "' must be declared");
        const Symbol* s = find(scope, e.names[0]);
        if (s && s->kind == Symbol::Variable && s->type.base == DataType::Record)
            error(e.pos, "PLS-00302: component '" + e.names[1] + "' must be declared");
        undeclared(e.pos, full);
    }

    [[noreturn]] void undeclaredOrWrong(const Expr& e, const Symbol& s) {
        // Reached for exceptions, cursors and record types named where a value is expected; all
        // three get PLS-00320.
        if (s.kind == Symbol::Exception || s.kind == Symbol::Cursor || s.kind == Symbol::RecordType)
            error(e.pos, "PLS-00320: the declaration of the type of this expression is incomplete or malformed");
        undeclared(e.pos, joined(e.names, e.names.size()));
    }

    // A call of one of the instance's SQL functions: SELECT f(:1, ...) FROM DUAL.
    void sqlFunction(Expr& e, Scope* scope, Unit& unit) {
        // SYSDATE, USER and UID take no argument list. Every other name must be a non-aggregate
        // SQL built-in other than DECODE, called with at least its minimum arguments and without
        // named notation.
        const std::string& n = e.names[0];
        const bool pseudo = n == "SYSDATE" || n == "USER" || n == "UID";
        const sql::Builtin* b = pseudo ? nullptr : sql::findBuiltin(n);
        if (!pseudo && !b) undeclared(e.pos, n);
        if (pseudo && e.hasArgs) undeclared(e.pos, n);
        if (b && (b->aggregate || n == "DECODE"))
            error(e.pos, "PLS-00204: function or pseudo-column '" + n + "' may be used inside a SQL statement only");
        if (!pseudo && !e.hasArgs && b->minArgs > 0)
            error(e.pos, "PLS-00306: wrong number or types of arguments in call to '" + n + "'");
        for (size_t i = 0; i < e.argNames.size(); ++i)
            if (!e.argNames[i].empty())
                error(e.pos, "PLS-00306: wrong number or types of arguments in call to '" + n + "'");
        // Each argument becomes a positional bind. Numeric values are wrapped as (:n + 0); dates
        // as 1970-01-01 plus the bound number divided by 86400. For example, SUBSTR(v, a, b) with
        // a VARCHAR2 v and NUMBER a and b gives SELECT SUBSTR(:1, (:2 + 0), (:3 + 0)) FROM DUAL.
        std::string text = "SELECT " + n;
        if (e.hasArgs) {
            text += "(";
            for (size_t i = 0; i < e.args.size(); ++i) {
                expr(*e.args[i], scope, unit);
                const DataType& t = e.args[i]->type;
                if (t.base == DataType::Boolean || t.base == DataType::Record)
                    error(e.args[i]->pos, "PLS-00306: wrong number or types of arguments in call to '" + n + "'");
                std::string ph = ":" + std::to_string(i + 1);
                if (t.isNumeric())
                    ph = "(" + ph + " + 0)";
                else if (t.base == DataType::Date)
                    ph = "(TO_DATE('1970-01-01', 'YYYY-MM-DD') + " + ph + " / 86400)";
                text += (i ? ", " : "") + ph;
            }
            text += ")";
        }
        text += " FROM DUAL";
        try {
            e.sql = compile(session_, text);
        } catch (const OraError&) {
            error(e.pos, "PLS-00306: wrong number or types of arguments in call to '" + n + "'");
        }
        e.sqlText = text;
        e.kind = Expr::SqlFunction;
        const auto& c = e.sql->columns().at(0);
        // The call's type is the result column's type with its length cleared.
        e.type = typeOfColumn(c.oraType, c.dataSize, c.precision, c.scale);
        e.type.length = 0;
    }

    // ---- embedded SQL ----

    void compileSql(SqlStatement& q, Scope* scope, Unit& unit, int returningTargets = 0) {
        (void)unit;
        // The statement's text is taken from the program source. Characters in cut ranges are
        // turned into blanks while newlines stay, so offsets and line numbers up to any RETURNING
        // rewrite still match the source.
        const std::string& text = prog_.text;
        std::string sqlText =
            text.substr(static_cast<size_t>(q.text.from), static_cast<size_t>(q.text.to - q.text.from));
        for (auto [a, b] : q.text.cut)
            for (int i = a; i < b; ++i) {
                char& c = sqlText[static_cast<size_t>(i - q.text.from)];
                if (c != '\n') c = ' ';
            }
        // RETURNING ... INTO targets: placeholders the SQL layer fills.
        if (q.text.returningFrom >= 0) {
            // The RETURNING ... INTO range becomes one placeholder per target, named by
            // kReturningMarker and the target's index 0, 1, ... and joined by ", ".
            size_t a = static_cast<size_t>(q.text.returningFrom - q.text.from);
            size_t b = static_cast<size_t>(q.text.returningTo - q.text.from);
            std::string holders;
            for (int i = 0; i < returningTargets; ++i)
                holders += (i ? ", " : "") + std::string(":\"") + kReturningMarker + std::to_string(i) + "\"";
            sqlText = sqlText.substr(0, a) + holders + " " + sqlText.substr(b);
        }
        q.sql = sqlText;
        // The PL/SQL names the statement mentions: the longest name chains
        // that denote variables in scope.
        std::vector<std::string> locals;
        std::vector<VarRef> refs;
        const auto& toks = prog_.tokens;
        // Scans the tokens inside the statement and outside the cuts. Only an identifier that
        // starts a dotted chain, meaning it is not preceded by ".", can name a local, and a chain
        // followed by "(" is taken as a function call and skipped.
        for (size_t i = 0; i < toks.size(); ++i) {
            const auto& t = toks[i];
            if (t.pos < q.text.from || t.pos >= q.text.to || t.kind == sql::Tok::End) continue;
            bool inCut = false;
            for (auto [a, b] : q.text.cut) inCut = inCut || (t.pos >= a && t.pos < b);
            if (inCut) continue;
            if (t.kind != sql::Tok::Ident && t.kind != sql::Tok::QuotedIdent) continue;
            if (i > 0 && toks[i - 1].isOp(".")) continue;
            std::vector<std::string> chain{t.text};
            size_t j = i;
            while (j + 2 < toks.size() && toks[j + 1].isOp(".") &&
                   (toks[j + 2].kind == sql::Tok::Ident || toks[j + 2].kind == sql::Tok::QuotedIdent)) {
                chain.push_back(toks[j + 2].text);
                j += 2;
            }
            if (j + 1 < toks.size() && toks[j + 1].isOp("(")) continue;
            VarRef v;
            // lookupVar matches leading parts, so for a chain r.f.x the local is "r.f". Whole
            // records are skipped, and each dotted name is recorded once, with locals and refs
            // kept parallel.
            if (!lookupVar(chain, scope, v)) continue;
            if (v.type.base == DataType::Record && v.field < 0) continue;
            bool seen = false;
            for (const auto& l : locals) seen = seen || l == v.dotted;
            if (seen) continue;
            locals.push_back(v.dotted);
            refs.push_back(v);
        }
        q.locals = locals;
        try {
            // The SQL front end gets the local names; an error offset, relative to the statement
            // text, is added to the statement's start to report the error at its place in the
            // block.
            q.compiled = sql::compileWithLocals(session_, sqlText, locals);
        } catch (const OraError& err) {
            int pos = q.text.from + (err.offset() >= 0 ? err.offset() : 0);
            std::string what = err.what();
            throw compileError(text, pos, "PL/SQL: " + what, q.text.from, "PL/SQL: SQL Statement ignored");
        }
        // The session's catalog and role stamps at compile time are stored with the compiled
        // statement.
        auto stamp = compileStamp(session_);
        q.catalogStamp = stamp.catalog;
        q.rolesStamp = stamp.roles;
        q.binds.clear();
        q.returning.clear();
        // One bind expression per bind the compiled statement reports, in its order. q.returning
        // is parallel to q.binds: the RETURNING target index for placeholders, -1 otherwise.
        for (const auto& bn : q.compiled->bindNames()) {
            auto e = std::make_unique<Expr>();
            e->kind = Expr::Var;
            e->pos = q.text.from;
            q.returning.push_back(-1);
            // A RETURNING placeholder gets a Literal node in place of a variable reference; its
            // target index follows the marker.
            if (!bn.empty() && bn[0] == kReturningMarker) {
                e->kind = Expr::Literal;
                q.returning.back() = std::stoi(bn.substr(1));
            } else if (!bn.empty() && bn[0] == sql::kLocalBindMarker) {
                for (size_t k = 0; k < locals.size(); ++k) {
                    // Compares the bind name after its one-character marker with each local's
                    // dotted name, and copies that local's frame reference and type.
                    if (bn.compare(1, std::string::npos, locals[k]) != 0) continue;
                    e->level = refs[k].level;
                    e->slot = refs[k].slot;
                    e->field = refs[k].field;
                    e->type = refs[k].type;
                }
                // Boolean variables cannot be passed into SQL.
                if (e->type.base == DataType::Boolean)
                    error(q.text.from, "PLS-00382: expression is of wrong type", "PL/SQL: SQL Statement ignored");
            } else {
                // Any other bind must be a host bind or a trigger's :FIRE, both stored with a
                // colon prefix.
                const Symbol* s = find(scope, ":" + bn);
                if (!s) error(q.text.from, "PLS-00049: bad bind variable '" + bn + "'");
                e->level = s->level;
                e->slot = s->slot;
            }
            q.binds.push_back(std::move(e));
        }
    }

    SessionContext& session_;
    Program& prog_;
    // The position of the statement or declaration being compiled, or -1 outside one.
    int stmtPos_ = -1;
    // Enclosing loops, innermost last; cleared for each subprogram body.
    std::vector<Loop> loops_;
    // Loop ids start at 1 and are unique across the program.
    int nextLoop_ = 1;
    // One map of label to GOTO id per enclosing statement list, innermost last.
    std::vector<std::map<std::string, int>> gotoLabels_;
    // GOTO ids start at 1, so a loopId of 0 on a GOTO means its label was not found.
    int nextGoto_ = 1;
    // The number of exception handlers being compiled around the current statement in this
    // subprogram body.
    int handlerDepth_ = 0;
    // The frame of the subprogram whose body is compiling; null in anonymous blocks and triggers.
    Unit* currentSub_ = nullptr;
    // Set only while compiling a trigger; enables the OLD and NEW checks, trigger predicates and
    // colon positions.
    const TriggerNames* trigger_ = nullptr;
};

// :NEW.x and :OLD.x (by their REFERENCING names) read as the records NEW.x
// and OLD.x: the colon is blanked, so positions stay as written.
std::string withoutRecordColons(std::string text, TriggerNames& names) {
    // Each bind token such as :NEW followed by "." and matching a REFERENCING name has its colon
    // replaced by a blank, and the colon's position is recorded. For example, ":NEW.SAL" becomes "
    // NEW.SAL" at the same length. A statement-level trigger (names.row null) rejects such
    // references.
    names.blanked.clear();
    auto tokens = sql::tokenize(text);
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        const auto& t = tokens[i];
        if (t.kind != sql::Tok::Bind || !tokens[i + 1].isOp(".")) continue;
        if (t.text != names.oldName && t.text != names.newName) continue;
        if (!names.row) throw compileError(text, t.pos, oraErrorText(4082));
        if (t.pos >= 0 && static_cast<size_t>(t.pos) < text.size() && text[static_cast<size_t>(t.pos)] == ':') {
            text[static_cast<size_t>(t.pos)] = ' ';
            names.blanked.push_back(t.pos);
        }
    }
    return text;
}

std::shared_ptr<Program> compileTrigger(SessionContext& session, std::string text, const std::string& owner,
                                        const std::string& name, TriggerNames names, bool when) {
    // The program is parsed as an anonymous block from the colon-free text, with its own cache for
    // stored callees.
    auto prog = std::make_shared<Program>();
    prog->text = withoutRecordColons(std::move(text), names);
    prog->tokens = sql::tokenize(prog->text);
    prog->unitName = owner + "." + name;
    // lineStarts holds the offset where each line begins: "A\nB" gives {0, 2}.
    prog->lineStarts.push_back(0);
    for (size_t i = 0; i < prog->text.size(); ++i)
        if (prog->text[i] == '\n') prog->lineStarts.push_back(static_cast<int>(i + 1));
    prog->root = parseAnonymousBlock(prog->text, prog->tokens);
    prog->unitCache = &prog->units;
    // The destructor puts the session's schema back on every exit, including a thrown compile
    // error, while names resolve in the trigger owner's schema.
    struct Schema {
        SessionContext& s;
        std::string saved;
        ~Schema() { s.setCurrentSchema(saved); }
    } schema{session, session.currentSchema()};
    session.setCurrentSchema(owner);
    Compiler c(session, *prog);
    c.runTrigger(names, when);
    return prog;
}

}  // namespace

std::shared_ptr<Program> compileProgram(SessionContext& session, std::string_view text,
                                        const std::vector<sql::Token>& tokens, const std::vector<std::string>& binds) {
    // Unlike triggers and stored units, this takes tokens the caller already made and the host
    // bind names, and compiles in the session's current schema.
    auto prog = std::make_shared<Program>();
    prog->text = std::string(text);
    prog->tokens = tokens;
    prog->binds = binds;
    prog->lineStarts.push_back(0);
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') prog->lineStarts.push_back(static_cast<int>(i + 1));
    prog->root = parseAnonymousBlock(prog->text, prog->tokens);
    prog->unitCache = &prog->units;
    Compiler c(session, *prog);
    c.run();
    return prog;
}

std::shared_ptr<Program> compileTriggerBody(SessionContext& session, std::string_view body, const std::string& owner,
                                            const std::string& name, const TriggerNames& names) {
    return compileTrigger(session, std::string(body), owner, name, names, false);
}

std::shared_ptr<Program> compileTriggerWhen(SessionContext& session, std::string_view condition,
                                            const std::string& owner, const std::string& name,
                                            const TriggerNames& names) {
    // The condition is wrapped in a block that sets :FIRE to 1 when it holds, so positions in the
    // program text are 10 characters past those in the condition.
    return compileTrigger(session, "BEGIN IF (" + std::string(condition) + ") THEN :FIRE := 1; END IF; END;", owner,
                          name, names, true);
}

std::shared_ptr<Program> compileStoredProgram(SessionContext& session, std::string_view source,
                                              const std::string& owner, const std::string& name,
                                              std::map<int64_t, std::shared_ptr<Program>>* cache, int64_t objn) {
    // The stored unit parses as one Subprogram. It shares the caller's cache when one is given,
    // and uses a cache of its own otherwise.
    auto prog = std::make_shared<Program>();
    prog->text = std::string(source);
    prog->tokens = sql::tokenize(prog->text);
    prog->unitName = owner + "." + name;
    prog->lineStarts.push_back(0);
    for (size_t i = 0; i < source.size(); ++i)
        if (source[i] == '\n') prog->lineStarts.push_back(static_cast<int>(i + 1));
    prog->unit = parseStoredUnit(prog->text, prog->tokens);
    prog->unitCache = cache ? cache : &prog->units;
    // Registered before its body compiles, so that it may call itself.
    if (cache && objn) (*cache)[objn] = prog;
    // Names in stored code resolve in its owner's schema.
    struct Schema {
        SessionContext& s;
        std::string saved;
        ~Schema() { s.setCurrentSchema(saved); }
    } schema{session, session.currentSchema()};
    session.setCurrentSchema(owner);
    try {
        Compiler c(session, *prog);
        c.runStored();
    } catch (...) {
        // A failed compile removes its cache entry, so no later call finds a half-compiled unit;
        // the error is then passed on.
        if (cache && objn) cache->erase(objn);
        throw;
    }
    return prog;
}

}  // namespace orvixdb::plsql
