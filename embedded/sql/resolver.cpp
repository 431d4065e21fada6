// Name resolution, access checks and type inference over the syntax tree.
#include "resolver.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "builtins.h"
#include "catalog/fixed_tables.h"
#include "lexer.h"
#include "orvixdb/errors.h"
#include "orvixdb/sqlite_util.h"
#include "parser.h"
#include "plsql_hooks.h"
#include "temporary_tables.h"

namespace orvixdb::sql {

namespace {

[[noreturn]] void invalidColumn(int pos) { throw oraErrorAt(pos, 904); }

// Sets a flag for a scope and puts its old value back on leaving it.
class FlagScope {
public:
    FlagScope(bool& flag, bool value) : flag_(flag), saved_(flag) { flag = value; }
    ~FlagScope() { flag_ = saved_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool saved_;
};

bool isRankingFunction(const std::string& f) {
    return f == "ROW_NUMBER" || f == "RANK" || f == "DENSE_RANK" || f == "PERCENT_RANK" || f == "CUME_DIST" ||
           f == "NTILE" || f == "LAG" || f == "LEAD";
}

// A frame offset SQLite can take: a number, a bind, or arithmetic on numbers.
bool isConstantOffset(const Expr& e) {
    switch (e.kind) {
        case Expr::Num:
        case Expr::BindRef: return true;
        case Expr::Unary:
        case Expr::Binary:
            for (auto& a : e.args)
                if (a->kind == Expr::BindRef || !isConstantOffset(*a)) return false;
            return true;
        default: return false;
    }
}

SqlType charWiden(const SqlType& t) {
    if (t.isChar()) return SqlType::varchar(t.size);
    if (t.isDate()) return SqlType::varchar(75);
    return SqlType::varchar(40);
}

bool isBooleanKind(Expr::Kind k) {
    switch (k) {
        case Expr::And: case Expr::Or: case Expr::Not: case Expr::Compare: case Expr::Exists: case Expr::InList:
        case Expr::InSub: case Expr::Between: case Expr::Like: case Expr::IsNull:
            return true;
        default:
            return false;
    }
}

}  // namespace

Resolver::Resolver(sqlite3* db, const std::string& user, int64_t userId, const std::string& schema,
                   const std::vector<std::string>& bindNames)
    : db_(db), user_(user), userId_(userId), schema_(schema), ctxUserId_(userId), ctxSchema_(schema) {
    for (size_t i = 0; i < bindNames.size(); ++i) bindIndex_.emplace(bindNames[i], static_cast<int>(i));
}

const cat::Rights& Resolver::rights() {
    auto it = rightsCache_.find(ctxUserId_);
    if (it == rightsCache_.end()) it = rightsCache_.emplace(ctxUserId_, cat::Rights(db_, ctxUserId_)).first;
    return it->second;
}

namespace {
// The ANY system privilege that stands in for an object privilege.
const char* anyPrivilegeFor(int objType, int objectPrivilege) {
    if (objType == cat::kObjSequence)
        return objectPrivilege == cat::kPrivSelect  ? "SELECT ANY SEQUENCE"
               : objectPrivilege == cat::kPrivAlter ? "ALTER ANY SEQUENCE"
                                                    : nullptr;
    switch (objectPrivilege) {
        case cat::kPrivSelect: return "SELECT ANY TABLE";
        case cat::kPrivInsert: return "INSERT ANY TABLE";
        case cat::kPrivUpdate: return "UPDATE ANY TABLE";
        case cat::kPrivDelete: return "DELETE ANY TABLE";
        case cat::kPrivAlter: return "ALTER ANY TABLE";
        case cat::kPrivIndex: return "CREATE ANY INDEX";
        case cat::kPrivComment: return "COMMENT ANY TABLE";
        case cat::kPrivLock: return "LOCK ANY TABLE";
        default: return nullptr;
    }
}
}  // namespace

bool Resolver::canAccess(const cat::ObjectMeta& o) {
    if (o.ownerId == ctxUserId_ || o.ownerId == cat::kPublicUserId) return true;
    const auto& r = rights();
    if (r.isSys()) return true;
    if (o.type == cat::kObjSequence ? r.has("SELECT ANY SEQUENCE")
                                    : (r.has("SELECT ANY TABLE") || r.has("INSERT ANY TABLE") ||
                                       r.has("UPDATE ANY TABLE") || r.has("DELETE ANY TABLE")))
        return true;
    return r.hasAnyOn(o.objn);
}

bool Resolver::holdsOnObject(const cat::ObjectMeta& o, int objectPrivilege) {
    if (o.ownerId == ctxUserId_) return true;
    const auto& r = rights();
    if (r.isSys()) return true;
    const char* any = anyPrivilegeFor(o.type, objectPrivilege);
    if (any && r.has(any)) return true;
    return r.hasOn(o.objn, objectPrivilege);
}

void Resolver::requirePrivilege(const cat::ObjectMeta& o, int objectPrivilege, int pos) {
    if (!holdsOnObject(o, objectPrivilege)) throw oraErrorAt(pos, 1031);
}

void Resolver::requireColumnPrivilege(const cat::ObjectMeta& o, int objectPrivilege, const std::vector<int>& colNos,
                                      int pos) {
    if (holdsOnObject(o, objectPrivilege)) return;
    const auto& r = rights();
    bool all = !colNos.empty();
    for (int c : colNos) all = all && r.hasOnColumn(o.objn, objectPrivilege, c);
    if (all) return;
    // Holding the privilege on other columns only still makes the object
    // visible: the answer is "insufficient privileges", not "no such table".
    throw oraErrorAt(pos, 1031);
}

std::optional<cat::ObjectMeta> Resolver::findInSchema(int64_t ownerId, const std::string& name) {
    if (ownerId == cat::kSysUserId && ctxUserId_ == cat::kSysUserId)  // fixed tables: SYS only
        if (auto fixed = cat::findFixedTable(name)) return fixed;
    return cat::findObject(db_, ownerId, name);
}

cat::ObjectMeta Resolver::lookupObject(const std::vector<std::string>& name, int pos, bool allowSequence) {
    auto notFound = [pos]() -> OraError { return oraErrorAt(pos, 942); };
    std::optional<cat::ObjectMeta> obj;
    if (name.size() > 2) throw notFound();
    if (name.size() == 2) {
        auto owner = cat::userIdByName(db_, name[0]);
        if (!owner) throw notFound();
        obj = findInSchema(*owner, name[1]);
    } else {
        auto schemaId = cat::userIdByName(db_, ctxSchema_);
        if (schemaId) obj = findInSchema(*schemaId, name[0]);
        if (!obj) obj = findInSchema(cat::kPublicUserId, name[0]);
    }
    for (int hops = 0; obj && obj->type == cat::kObjSynonym; ++hops) {
        if (hops > 16) throw oraErrorAt(pos, 1775);
        auto target = cat::synonymTarget(db_, obj->objn);
        if (!target) throw notFound();
        auto owner = cat::userIdByName(db_, target->first);
        obj = owner ? findInSchema(*owner, target->second) : std::nullopt;
        if (!obj && hops == 0 && name.size() == 1) break;
    }
    if (!obj) throw notFound();
    if (obj->type != cat::kObjTable && obj->type != cat::kObjView &&
        !(allowSequence && obj->type == cat::kObjSequence)) {
        if (obj->type == cat::kObjSequence) throw oraErrorAt(pos, 2201);
        throw notFound();
    }
    if (!canAccess(*obj)) throw notFound();
    // What the statement names itself, not what the views it reads name.
    if (viewDepth_ == 0) referenced_.push_back(obj->objn);
    return *obj;
}

cat::TableMeta Resolver::lookupRelation(const std::vector<std::string>& name, int pos) {
    auto t = cat::loadTable(db_, lookupObject(name, pos));
    noteTable(t);
    return t;
}

void Resolver::noteTable(const cat::TableMeta& t) {
    if (!isTemporaryTable(t)) return;
    // The copy must exist before the statement is prepared, or SQLite binds
    // the name to the shared (always empty) table.
    useTemporaryTable(db_, t);
    if (std::find(temporary_.begin(), temporary_.end(), t.objn) == temporary_.end()) temporary_.push_back(t.objn);
}

void Resolver::bindTable(FromItem& f, const cat::TableMeta& t) {
    f.objn = t.objn;
    f.sqlTable = t.sqlName;
    f.namedStorage = t.namedStorage;
    f.owner = t.owner;
    f.objectName = t.name;
    if (f.sqlAlias.empty()) f.sqlAlias = newAlias();
    f.cols.clear();
    for (const auto& c : t.cols) {
        TypeSpec declared{c.type, c.length, c.precision, c.scale, 0};
        SqlType ty = sqlTypeOf(declared);
        if (c.type == 2 && c.precision < 0 && c.scale >= 0) ty = SqlType::numberPS(38, c.scale);
        if (c.type == 2 && c.precision >= 0 && c.scale < 0) ty = SqlType::numberPS(c.precision, -127);
        if (c.type == 2 && c.precision < 0 && c.scale < 0) ty = SqlType::numberPS(0, -127);
        ty.nullable = !c.notNull;
        f.cols.push_back({c.name, ty, c.sqlName, 0, false, {}});
    }
}

void Resolver::resolveFrom(FromItem& f, QueryBlock&) {
    f.sqlAlias = newAlias();
    auto fillFromSelect = [&](const Select& s, const std::vector<std::string>* names) {
        const QueryBlock& first = *s.blocks.front();
        f.cols.clear();
        for (size_t i = 0; i < first.outTypes.size(); ++i) {
            std::string n = names && i < names->size() ? (*names)[i] : first.outNames[i];
            f.cols.push_back({n, first.outTypes[i], "c" + std::to_string(i + 1), 0, false, {}});
        }
    };
    if (f.sub) {
        resolveSelect(*f.sub, nullptr);
        fillFromSelect(*f.sub, nullptr);
        return;
    }
    auto obj = lookupObject(f.name, f.pos);
    requirePrivilege(obj, cat::kPrivSelect, f.pos);
    auto meta = cat::loadTable(db_, obj);
    f.owner = meta.owner;
    f.objectName = meta.name;
    if (obj.type == cat::kObjTable) {
        noteTable(meta);
        std::string alias = f.sqlAlias;
        bindTable(f, meta);
        f.sqlAlias = alias;
        return;
    }
    // A view: its text is parsed and resolved with its owner's names and rights.
    if (++viewDepth_ > 24) throw oraErrorAt(f.pos, 1731);
    auto savedUser = ctxUserId_;
    auto savedSchema = ctxSchema_;
    ctxUserId_ = obj.ownerId;
    ctxSchema_ = obj.owner;
    try {
        Parser p(meta.viewText, tokenize(meta.viewText));
        f.view = p.select();
        resolveSelect(*f.view, nullptr);
    } catch (const OraError&) {
        ctxUserId_ = savedUser;
        ctxSchema_ = savedSchema;
        --viewDepth_;
        throw oraErrorAt(f.pos, 4063, obj.owner, obj.name);
    }
    ctxUserId_ = savedUser;
    ctxSchema_ = savedSchema;
    --viewDepth_;
    std::vector<std::string> names;
    for (const auto& c : meta.cols) names.push_back(c.name);
    if (names.size() != f.view->blocks.front()->outTypes.size()) names.clear();
    fillFromSelect(*f.view, names.empty() ? nullptr : &names);
}

void Resolver::resolveSelect(Select& s, QueryBlock* parent) {
    checkStack(s.pos);
    for (auto& b : s.blocks) resolveBlock(*b, parent);
    if (s.blocks.size() > 1) {
        size_t n = s.blocks.front()->outTypes.size();
        for (auto& b : s.blocks) {
            if (b->outTypes.size() != n) throw oraErrorAt(b->pos, 1789);
        }
        for (size_t i = 0; i < n; ++i) {
            SqlType& first = s.blocks.front()->outTypes[i];
            for (size_t k = 1; k < s.blocks.size(); ++k) {
                const SqlType& other = s.blocks[k]->outTypes[i];
                bool firstNull = first.ora == kVarchar2 && first.size == 0;
                if (firstNull) { first = other; continue; }
                if (other.ora == kVarchar2 && other.size == 0) continue;
                bool same = (first.isChar() && other.isChar()) || first.ora == other.ora;
                if (!same) throw oraErrorAt(s.blocks[k]->pos, 1790);
                if (first.isChar()) {
                    first = SqlType::varchar(std::max(first.size, other.size));
                } else if (first.isNumber() && (first.precision != other.precision || first.scale != other.scale)) {
                    first = SqlType::number();
                }
                first.nullable = first.nullable || other.nullable;
            }
        }
    }
    resolveOrderBy(s);
    if (s.forUpdate) {
        if (s.blocks.size() > 1 || s.blocks.front()->distinct || s.blocks.front()->grouped)
            throw oraErrorAt(s.pos, 1786);
    }
}

void Resolver::expandStars(QueryBlock& q) {
    std::vector<SelectItem> out;
    for (auto& item : q.items) {
        if (!item.star) {
            out.push_back(std::move(item));
            continue;
        }
        bool matched = false;
        if (item.starQualifier.empty()) {
            for (const auto& [f, i] : starColumns(q)) {
                SelectItem s;
                s.pos = item.pos;
                s.expr = std::make_unique<Expr>();
                s.expr->kind = Expr::Column;
                s.expr->pos = item.pos;
                s.expr->names = {f->cols[i].name};
                s.expr->source = f;
                s.expr->colIndex = i;
                s.expr->type = f->cols[i].type;
                s.name = f->cols[i].name;
                out.push_back(std::move(s));
            }
            continue;
        }
        for (auto& f : q.from) {
            if (!item.starQualifier.empty()) {
                const auto& qual = item.starQualifier;
                bool hit = false;
                if (qual.size() == 1) hit = f->alias.empty() ? qual[0] == f->objectName : qual[0] == f->alias;
                else hit = f->alias.empty() && qual[0] == f->owner && qual[1] == f->objectName;
                if (!hit) continue;
            }
            matched = true;
            for (size_t i = 0; i < f->cols.size(); ++i) {
                SelectItem s;
                s.pos = item.pos;
                s.expr = std::make_unique<Expr>();
                s.expr->kind = Expr::Column;
                s.expr->pos = item.pos;
                s.expr->names = {f->cols[i].name};
                s.expr->source = f.get();
                s.expr->colIndex = static_cast<int>(i);
                s.expr->type = f->cols[i].type;
                s.name = f->cols[i].name;
                out.push_back(std::move(s));
            }
        }
        if (!matched) invalidColumn(item.pos);
    }
    q.items = std::move(out);
}

std::vector<std::pair<FromItem*, int>> Resolver::starColumns(QueryBlock& q) {
    // Items joined with USING or NATURAL show the join columns once, first,
    // then the other columns of the items joined so far.
    std::vector<std::pair<FromItem*, int>> out, chain;
    auto flush = [&] {
        out.insert(out.end(), chain.begin(), chain.end());
        chain.clear();
    };
    for (auto& fp : q.from) {
        FromItem* f = fp.get();
        if (f->join.empty()) flush();
        std::vector<std::pair<FromItem*, int>> front, rest;
        for (const auto& p : f->usingPairs) front.emplace_back(p.left, p.leftCol);
        for (const auto& c : chain) {
            bool isJoinCol = false;
            for (const auto& fc : front) isJoinCol = isJoinCol || fc == c;
            if (!isJoinCol) rest.push_back(c);
        }
        for (size_t i = 0; i < f->cols.size(); ++i)
            if (!f->cols[i].hidden) rest.emplace_back(f, static_cast<int>(i));
        chain = std::move(front);
        chain.insert(chain.end(), rest.begin(), rest.end());
    }
    flush();
    return out;
}

void Resolver::resolveJoins(QueryBlock& q) {
    size_t chainStart = 0;
    bool ansi = false;
    for (size_t k = 0; k < q.from.size(); ++k) {
        FromItem& f = *q.from[k];
        if (f.join.empty()) {
            chainStart = k;
            continue;
        }
        ansi = true;
        // The visible column of that name among the items joined so far.
        auto leftColumn = [&](const std::string& name, int pos, FromItem*& item, int& col) {
            item = nullptr;
            for (size_t i = chainStart; i < k; ++i) {
                for (size_t c = 0; c < q.from[i]->cols.size(); ++c) {
                    const auto& lc = q.from[i]->cols[c];
                    if (lc.hidden || lc.name != name) continue;
                    if (item) throw oraErrorAt(pos, 918);
                    item = q.from[i].get();
                    col = static_cast<int>(c);
                }
            }
        };
        std::vector<std::pair<std::string, int>> names = f.usingCols;
        if (f.natural) {
            for (const auto& c : f.cols) {
                FromItem* item;
                int col = -1;
                leftColumn(c.name, f.joinPos, item, col);
                if (item) names.emplace_back(c.name, f.joinPos);
            }
        }
        for (const auto& [name, pos] : names) {
            FromItem* left;
            int lc = -1, rc = -1;
            leftColumn(name, pos, left, lc);
            for (size_t c = 0; c < f.cols.size(); ++c)
                if (f.cols[c].name == name) rc = static_cast<int>(c);
            if (!left || rc < 0) throw oraErrorAt(pos, 904);
            for (const auto& p : f.usingPairs)
                if (p.rightCol == rc) throw oraErrorAt(pos, 918);
            int kind = f.natural ? 2 : 1;
            left->cols[lc].joinColumn = kind;
            f.cols[rc].joinColumn = kind;
            f.cols[rc].hidden = true;
            if (f.join == "RIGHT" || f.join == "FULL") left->cols[lc].coalesce.emplace_back(&f, rc);
            f.usingPairs.push_back({left, lc, rc});
        }
        if (f.on) {
            resolve(*f.on, q);
            // ON names only the items joined so far (and enclosing queries).
            std::function<void(const Expr&)> check = [&](const Expr& x) {
                if (x.kind == Expr::Column && x.source) {
                    for (size_t i = k + 1; i < q.from.size(); ++i)
                        if (q.from[i].get() == x.source) throw oraErrorAt(x.pos, 904);
                }
                for (const auto& a : x.args) check(*a);
            };
            check(*f.on);
        }
    }
    if (!ansi) return;
    // (+) has no place beside ANSI joins.
    std::function<void(const Expr&)> oldStyle = [&](const Expr& x) {
        if (x.kind == Expr::Column && x.outerJoin) throw oraErrorAt(x.pos, 25156);
        for (const auto& a : x.args) oldStyle(*a);
    };
    if (q.where) oldStyle(*q.where);
    for (auto& f : q.from)
        if (f->on) oldStyle(*f->on);
}

void Resolver::resolveBlock(QueryBlock& q, QueryBlock* parent) {
    FlagScope noAnalytic(analyticOk_, false);
    q.parent = parent;
    for (auto& f : q.from) resolveFrom(*f, q);
    resolveJoins(q);
    if (q.connectBy) {
        if (q.from.size() != 1 || !q.from.front()->objn) throw oraErrorAt(q.pos, 1437);
        q.from.front()->hierarchical = true;
    }
    expandStars(q);
    for (auto& item : q.items) {
        if (item.expr->colIndex < 0 || item.expr->kind != Expr::Column || !item.expr->source) {
            FlagScope selectList(analyticOk_, true);
            resolve(*item.expr, q);
        }
        if (isBooleanKind(item.expr->kind)) throw oraErrorAt(item.expr->pos, 923);
        if (item.expr->kind == Expr::Row) throw oraErrorAt(item.expr->pos, 907);
    }
    if (q.where) resolve(*q.where, q);
    if (q.startWith) resolve(*q.startWith, q);
    if (q.connectBy) resolve(*q.connectBy, q);
    for (auto& g : q.groupBy) {
        resolve(*g, q);
        if (g->aggregate) throw oraErrorAt(g->pos, 934);
    }
    if (q.having) resolve(*q.having, q);
    bool hasAgg = false;
    std::function<void(const Expr&)> findAgg = [&](const Expr& e) {
        if (e.kind == Expr::Func && e.aggregate) { hasAgg = true; return; }
        if (e.kind == Expr::Subquery || e.kind == Expr::Exists || e.kind == Expr::InSub) {
            for (auto& a : e.args) findAgg(*a);
            return;
        }
        for (auto& a : e.args) findAgg(*a);
    };
    for (auto& item : q.items) findAgg(*item.expr);
    if (q.having) findAgg(*q.having);
    if (q.where) {
        bool before = hasAgg;
        hasAgg = false;
        findAgg(*q.where);
        if (hasAgg) throw oraErrorAt(q.where->pos, 934);
        hasAgg = before;
    }
    q.grouped = hasAgg || !q.groupBy.empty() || q.having != nullptr;
    q.outTypes.clear();
    q.outNames.clear();
    for (auto& item : q.items) {
        std::string name = item.alias;
        if (name.empty()) {
            if (item.expr->kind == Expr::Column && item.expr->source)
                name = item.expr->source->cols[item.expr->colIndex].name;
            else if (item.expr->kind == Expr::RowidRef)
                name = "ROWID";
            else if (item.expr->kind == Expr::SeqRef)
                name = item.expr->op;  // seq.NEXTVAL is headed NEXTVAL
            else
                name = item.name;
        }
        q.outNames.push_back(name);
        q.outTypes.push_back(item.expr->type);
    }
    if (q.grouped) checkGrouping(q, nullptr);
}

void Resolver::resolveOrderBy(Select& s) {
    QueryBlock& first = *s.blocks.front();
    bool compound = s.blocks.size() > 1;
    for (auto& o : s.orderBy) {
        Expr& e = *o.expr;
        if (e.kind == Expr::Num) {
            int n = std::atoi(e.op.c_str());
            if (n < 1 || n > static_cast<int>(first.outNames.size()) || e.op.find('.') != std::string::npos)
                throw oraErrorAt(e.pos, 1785);
            o.position = n;
            continue;
        }
        if (e.kind == Expr::Column && e.names.size() == 1) {
            int found = 0;
            for (size_t i = 0; i < first.items.size(); ++i) {
                bool byAlias = !first.items[i].alias.empty() && first.items[i].alias == e.names[0];
                if (byAlias) {
                    if (found) throw oraErrorAt(e.pos, 960);
                    found = static_cast<int>(i) + 1;
                }
            }
            if (!found && compound) {
                for (size_t i = 0; i < first.outNames.size(); ++i)
                    if (first.outNames[i] == e.names[0]) { found = static_cast<int>(i) + 1; break; }
            }
            if (found) { o.position = found; continue; }
        }
        if (compound) throw oraErrorAt(e.pos, 1785);
        {
            FlagScope orderBy(analyticOk_, true);
            resolve(e, first);
        }
        if (first.distinct) {
            std::string k = key(e);
            bool inList = false;
            for (auto& item : first.items) if (key(*item.expr) == k) inList = true;
            if (!inList) throw oraErrorAt(e.pos, 1791);
        }
        if (first.grouped) {
            std::vector<std::string> keys;
            for (auto& g : first.groupBy) keys.push_back(key(*g));
            checkGroupedExpr(e, keys, !first.groupBy.empty(), first);
        }
    }
}

void Resolver::resolveExpr(Expr& e, QueryBlock& scope) { resolve(e, scope); }

bool Resolver::lookupSequence(Expr& e) {
    const std::string& last = e.names.back();
    if (last != "NEXTVAL" && last != "CURRVAL") return false;
    std::vector<std::string> seqName(e.names.begin(), e.names.end() - 1);
    cat::ObjectMeta obj;
    try {
        obj = lookupObject(seqName, e.pos, true);
    } catch (const OraError&) {
        return false;
    }
    if (obj.type != cat::kObjSequence) return false;
    requirePrivilege(obj, cat::kPrivSelect, e.pos);
    e.kind = Expr::SeqRef;
    e.seqObjn = obj.objn;
    e.op = last;
    e.type = SqlType::number();
    if (last == "NEXTVAL") usesNextval_ = true;
    return true;
}

void Resolver::resolveColumn(Expr& e, QueryBlock& q) {
    const auto& n = e.names;
    for (QueryBlock* b = &q; b; b = b->parent) {
        FromItem* hit = nullptr;
        int hitCol = -1;
        for (auto& f : b->from) {
            if (n.size() == 2) {
                bool match = f->alias.empty() ? n[0] == f->objectName : n[0] == f->alias;
                if (!match) continue;
            } else if (n.size() == 3) {
                if (!f->alias.empty() || n[0] != f->owner || n[1] != f->objectName) continue;
            } else if (n.size() > 3) {
                continue;
            }
            for (size_t i = 0; i < f->cols.size(); ++i) {
                const FromItem::Col& col = f->cols[i];
                if (col.name == n.back()) {
                    if (n.size() == 1 && col.hidden) continue;
                    if (n.size() > 1 && col.joinColumn == 1) throw oraErrorAt(e.pos, 25154);
                    if (n.size() > 1 && col.joinColumn == 2) throw oraErrorAt(e.pos, 25155);
                    if (hit) throw oraErrorAt(e.pos, 918);
                    hit = f.get();
                    hitCol = static_cast<int>(i);
                }
            }
        }
        if (hit) {
            e.source = hit;
            e.colIndex = hitCol;
            e.type = hit->cols[hitCol].type;
            return;
        }
    }
    if (n.size() >= 2 && lookupSequence(e)) return;
    if (n.size() == 1 && n[0] == "LEVEL") { e.kind = Expr::Level; e.type = SqlType::number(); return; }
    // SQL inside PL/SQL: a name no column takes may be a PL/SQL variable,
    // which the statement reads as a bind (never inside a view's text).
    if (viewDepth_ == 0 && n.size() <= 3) {
        std::string local(1, kLocalBindMarker);
        for (size_t i = 0; i < n.size(); ++i) local += (i ? "." : "") + n[i];
        auto it = bindIndex_.find(local);
        if (it != bindIndex_.end()) {
            e.kind = Expr::BindRef;
            e.op = local;
            e.bindIndex = it->second;
            e.type = SqlType::varchar(4000);
            return;
        }
    }
    // name.NEXTVAL that names no column: a sequence that does not exist.
    if (n.size() >= 2 && (n.back() == "NEXTVAL" || n.back() == "CURRVAL")) throw oraErrorAt(e.pos, 2289);
    invalidColumn(e.pos);
}

void Resolver::resolve(Expr& e, QueryBlock& q) {
    checkStack(e.pos);
    switch (e.kind) {
        case Expr::Null: e.type = SqlType::varchar(0); return;
        case Expr::Num: e.type = SqlType::number(); e.type.nullable = false; return;
        case Expr::Str:
            e.type = SqlType::fixedChar(static_cast<int>(e.op.size()));
            e.type.nullable = false;
            return;
        case Expr::BindRef: {
            auto it = bindIndex_.find(e.op);
            if (it == bindIndex_.end()) throw oraErrorAt(e.pos, 1008);
            e.bindIndex = it->second;
            e.type = SqlType::varchar(4000);
            return;
        }
        case Expr::Column:
            resolveColumn(e, q);
            return;
        case Expr::Rownum: {
            if (q.rownumSlot < 0) q.rownumSlot = rownumSlots_++;
            e.type = SqlType::number();
            e.type.nullable = false;
            return;
        }
        case Expr::Level: {
            bool hier = false;
            for (QueryBlock* b = &q; b && !hier; b = b->parent)
                for (auto& f : b->from) if (f->hierarchical) { hier = true; e.source = f.get(); }
            if (!hier) throw oraErrorAt(e.pos, 904);
            e.type = SqlType::number();
            e.type.nullable = false;
            return;
        }
        case Expr::Sysdate: e.type = SqlType::date(); e.type.nullable = false; return;
        case Expr::UserFn: e.type = SqlType::varchar(30); e.type.nullable = false; return;
        case Expr::UidFn: e.type = SqlType::number(); e.type.nullable = false; return;
        case Expr::RowidRef: {
            FromItem* src = nullptr;
            if (e.names.size() >= 2) {
                std::vector<std::string> qual(e.names.begin(), e.names.end() - 1);
                for (QueryBlock* b = &q; b && !src; b = b->parent) {
                    for (auto& f : b->from) {
                        bool match = qual.size() == 1 ? (f->alias.empty() ? qual[0] == f->objectName : qual[0] == f->alias)
                                                      : (f->alias.empty() && qual[0] == f->owner && qual[1] == f->objectName);
                        if (match) { src = f.get(); break; }
                    }
                }
                if (!src) invalidColumn(e.pos);
            } else {
                int tables = 0;
                for (auto& f : q.from) if (f->objn) { src = f.get(); ++tables; }
                if (tables != 1 || q.from.size() != 1) {
                    if (tables == 0) throw oraErrorAt(e.pos, 1445);
                    throw oraErrorAt(e.pos, 918);
                }
            }
            if (!src->objn) throw oraErrorAt(e.pos, 1445);
            e.source = src;
            e.type = SqlType::rowid();
            e.type.nullable = false;
            return;
        }
        case Expr::Subquery:
        case Expr::Exists: {
            resolveSelect(*e.sub, &q);
            if (e.kind == Expr::Subquery) {
                auto& outTypes = e.sub->blocks.front()->outTypes;
                if (outTypes.size() != 1) throw oraErrorAt(e.pos, 913);
                e.type = outTypes.front();
                e.type.nullable = true;
            } else {
                e.type = SqlType::number();
            }
            return;
        }
        case Expr::Compare:
            // (a, b) = (SELECT x, y ...): a row against a row of the subquery.
            if (e.args[0]->kind == Expr::Row && e.args[1]->kind == Expr::Subquery) {
                resolve(*e.args[0], q);
                Expr& sub = *e.args[1];
                resolveSelect(*sub.sub, &q);
                size_t want = e.args[0]->args.size();
                size_t have = sub.sub->blocks.front()->outTypes.size();
                if (have > want) throw oraErrorAt(sub.pos, 913);
                if (have < want) throw oraErrorAt(sub.pos, 947);
                sub.type = SqlType::number();
                e.type = SqlType::number();
                return;
            }
            break;
        case Expr::InSub: {
            resolve(*e.args[0], q);
            resolveSelect(*e.sub, &q);
            size_t want = e.args[0]->kind == Expr::Row ? e.args[0]->args.size() : 1;
            size_t have = e.sub->blocks.front()->outTypes.size();
            if (have > want) throw oraErrorAt(e.pos, 913);
            if (have < want) throw oraErrorAt(e.pos, 947);
            e.type = SqlType::number();
            return;
        }
        case Expr::Func:
            resolveFunc(e, q);
            return;
        case Expr::Analytic: resolveAnalytic(e, q); return;
        case Expr::Cast:
            resolve(*e.args[0], q);
            e.type = e.castType;
            e.type.nullable = e.args[0]->type.nullable || e.args[0]->kind == Expr::Null;
            return;
        default:
            break;
    }
    for (auto& a : e.args) resolve(*a, q);
    switch (e.kind) {
        case Expr::Unary: e.type = SqlType::number(); break;
        case Expr::Binary: {
            const SqlType& l = e.args[0]->type;
            const SqlType& r = e.args[1]->type;
            if (e.op == "+" && (l.isDate() || r.isDate())) {
                if (l.isDate() && r.isDate()) throw oraErrorAt(e.pos, 975);
                e.type = SqlType::date();
            } else if (e.op == "-" && l.isDate()) {
                e.type = r.isDate() ? SqlType::number() : SqlType::date();
            } else {
                if ((l.isDate() || r.isDate())) throw oraErrorAt(e.pos, 932);
                e.type = SqlType::number();
            }
            e.type.nullable = l.nullable || r.nullable;
            break;
        }
        case Expr::Concat: {
            int size = charWiden(e.args[0]->type).size + charWiden(e.args[1]->type).size;
            if (e.args[0]->kind == Expr::Null) size -= 0;
            e.type = SqlType::varchar(std::min(size, 4000));
            break;
        }
        case Expr::Prior: e.type = e.args[0]->type; break;
        case Expr::Case: inferCase(e); break;
        case Expr::Row: e.type = SqlType::number(); break;
        case Expr::InList:
            if (e.args[0]->kind == Expr::Row) {
                size_t want = e.args[0]->args.size();
                for (size_t i = 1; i < e.args.size(); ++i) {
                    const Expr& item = *e.args[i];
                    if (item.kind != Expr::Row) throw oraErrorAt(item.pos, 920);
                    if (item.args.size() > want) throw oraErrorAt(item.pos, 913);
                    if (item.args.size() < want) throw oraErrorAt(item.pos, 947);
                }
            }
            e.type = SqlType::number();
            break;
        case Expr::Compare:
            if (e.args[1]->kind == Expr::Row && e.args[0]->kind != Expr::Row && e.op.find(' ') == std::string::npos)
                throw oraErrorAt(e.pos, 920);
            e.type = SqlType::number();
            break;
        default: e.type = SqlType::number(); break;
    }
}

void Resolver::inferCase(Expr& e) {
    size_t start = e.hasOperand ? 1 : 0;
    size_t end = e.args.size() - (e.hasElse ? 1 : 0);
    std::vector<const Expr*> results;
    for (size_t i = start + 1; i < end; i += 2) results.push_back(e.args[i].get());
    if (e.hasElse) results.push_back(e.args.back().get());
    SqlType t = SqlType::varchar(0);
    bool set = false;
    for (auto* r : results) {
        if (r->kind == Expr::Null) continue;
        if (!set) { t = r->type; set = true; if (t.isChar()) t = SqlType::varchar(t.size); else if (t.isNumber()) t = SqlType::number(); continue; }
        if (t.isChar() != r->type.isChar() || (!t.isChar() && t.ora != r->type.ora)) throw oraErrorAt(r->pos, 932);
        if (t.isChar()) t.size = std::max(t.size, r->type.size);
    }
    t.nullable = true;
    e.type = t;
}

void Resolver::resolveFunc(Expr& e, QueryBlock& q) {
    const Builtin* b = findBuiltin(e.op);
    if (!b) invalidColumn(e.pos);
    if (b->analyticOnly) throw oraErrorAt(e.pos, 30484);
    if (!e.star) {
        int n = static_cast<int>(e.args.size());
        if (n < b->minArgs && b->name == "COALESCE") throw oraErrorAt(e.pos, 938);
        if (n < b->minArgs || (b->maxArgs >= 0 && n > b->maxArgs)) throw oraErrorAt(e.pos, 909);
    }
    for (auto& a : e.args) {
        resolve(*a, q);
        if (b->aggregate && a->kind == Expr::Func && a->aggregate && !q.groupBy.empty() == false) {
            // Nested aggregates need GROUP BY; Oracle reports ORA-00978 otherwise.
        }
    }
    e.aggregate = b->aggregate;
    e.type = builtinResultType(*b, e.args);
    if (!b->aggregate && b->name != "NVL" && b->name != "NVL2" && b->name != "DECODE" && b->name != "COALESCE" &&
        b->name != "NULLIF") {
        bool nullable = false;
        for (auto& a : e.args) nullable = nullable || a->type.nullable || a->kind == Expr::Null;
        e.type.nullable = nullable || e.type.nullable;
    }
}

void Resolver::resolveAnalytic(Expr& e, QueryBlock& q) {
    Expr& call = *e.args[0];
    if (!analyticOk_) throw oraErrorAt(call.pos, 30483);
    // Nothing inside an analytic function may be one itself.
    FlagScope inside(analyticOk_, false);
    WindowSpec& w = *e.window;
    const Builtin* b = call.kind == Expr::Func ? findBuiltin(call.op) : nullptr;
    if (!b) invalidColumn(call.pos);
    if (!b->aggregate && !b->analyticOnly) throw oraErrorAt(e.pos, 923);
    if (!call.star) {
        int n = static_cast<int>(call.args.size());
        if (n < b->minArgs || (b->maxArgs >= 0 && n > b->maxArgs)) throw oraErrorAt(call.pos, 909);
    }
    for (auto& a : call.args) resolve(*a, q);
    for (size_t i = 1; i < e.args.size(); ++i) resolve(*e.args[i], q);
    // Aggregates in the arguments belong to the query's groups; the
    // analytic function itself is computed over the rows (or groups) after.
    call.aggregate = false;
    const std::string& f = b->name;
    bool ordered = !w.order.empty();
    bool ranking = isRankingFunction(f);
    if (ranking && !ordered) throw oraErrorAt(e.pos, 30485);
    if (f == "NTILE" && call.args[0]->kind == Expr::Num && std::strtod(call.args[0]->op.c_str(), nullptr) < 1)
        throw oraErrorAt(call.args[0]->pos, 1428, call.args[0]->op);
    if ((f == "RATIO_TO_REPORT" || call.distinct) && ordered) throw oraErrorAt(e.pos, 30487);
    // SQLite computes no DISTINCT aggregate over a window.
    if (call.distinct) throw oraErrorAt(call.pos, 3001, "DISTINCT in an analytic function");
    if (!w.units.empty()) {
        if (ranking || f == "RATIO_TO_REPORT") throw oraErrorAt(w.framePos, 907);
        if (!ordered) throw oraErrorAt(w.framePos, 30485);
        using B = WindowSpec;
        bool valid = w.start != B::UnboundedFollowing && w.end != B::UnboundedPreceding;
        if (w.end == B::None) valid = valid && w.start != B::Following;
        if (w.start == B::CurrentRow) valid = valid && w.end != B::Preceding;
        if (w.start == B::Following) valid = valid && (w.end == B::Following || w.end == B::UnboundedFollowing);
        if (!valid) throw oraErrorAt(w.framePos, 30486);
        bool offsets =
            w.start == B::Preceding || w.start == B::Following || w.end == B::Preceding || w.end == B::Following;
        size_t firstOffset = 1 + w.partitions + w.order.size();
        for (size_t i = firstOffset; i < e.args.size(); ++i) {
            Expr& off = *e.args[i];
            if (off.type.isDate()) throw oraErrorAt(off.pos, 932);
            if (!isConstantOffset(off)) throw oraErrorAt(off.pos, 3001, "A window offset that is not a constant");
            if (off.kind == Expr::Num && off.op[0] == '-') throw oraErrorAt(off.pos, 1428, off.op);
        }
        if (w.units == "RANGE" && offsets) {
            if (w.order.size() != 1) throw oraErrorAt(w.framePos, 30486);
            const SqlType& k = e.args[1 + w.partitions]->type;
            if (!k.isNumber() && !k.isDate()) throw oraErrorAt(e.args[1 + w.partitions]->pos, 902);
        }
    }
    call.type = builtinResultType(*b, call.args);
    e.type = call.type;
}

std::string Resolver::key(const Expr& e) {
    std::string k = std::to_string(static_cast<int>(e.kind)) + "[" + e.op;
    if (e.source) k += "@" + e.source->sqlAlias + "." + std::to_string(e.colIndex);
    else for (auto& n : e.names) k += "." + n;
    if (e.distinct) k += " D";
    if (e.negated) k += " N";
    if (e.star) k += "*";
    if (e.window) {
        const WindowSpec& w = *e.window;
        k += " P" + std::to_string(w.partitions) + " O";
        for (auto& o : w.order) k += std::to_string(o.desc) + std::to_string(o.nulls);
        k += " " + w.units + std::to_string(w.start) + std::to_string(w.end);
    }
    for (auto& a : e.args) k += "," + key(*a);
    if (e.sub) k += "{sub" + std::to_string(reinterpret_cast<uintptr_t>(e.sub.get())) + "}";
    return k + "]";
}

void Resolver::checkGroupedExpr(const Expr& e, const std::vector<std::string>& keys, bool hasGroupBy,
                                const QueryBlock& q) {
    std::string k = key(e);
    for (auto& g : keys) if (g == k) return;
    switch (e.kind) {
        case Expr::Func:
            if (e.op == "GROUPING") {
                if (q.groupingSets.empty()) throw oraErrorAt(e.pos, 30481);
                std::string arg = key(*e.args[0]);
                if (std::find(keys.begin(), keys.end(), arg) == keys.end()) throw oraErrorAt(e.args[0]->pos, 979);
                return;
            }
            if (e.aggregate) return;
            break;
        case Expr::Column:
        case Expr::RowidRef:
        case Expr::Rownum:
        case Expr::Level:
            if (e.kind == Expr::Column && e.source) {
                // Outer references of a correlated subquery are constants here.
                bool local = false;
                for (const auto& f : q.from) local = local || f.get() == e.source;
                if (!local) return;
            }
            if (hasGroupBy) throw oraErrorAt(e.pos, 979);
            throw oraErrorAt(e.pos, 937);
        case Expr::Subquery:
        case Expr::Exists:
        case Expr::InSub:
            return;
        default:
            break;
    }
    for (auto& a : e.args) checkGroupedExpr(*a, keys, hasGroupBy, q);
}

void Resolver::checkGrouping(QueryBlock& q, Select*) {
    std::vector<std::string> keys;
    for (auto& g : q.groupBy) keys.push_back(key(*g));
    for (auto& item : q.items) checkGroupedExpr(*item.expr, keys, !q.groupBy.empty(), q);
    if (q.having) checkGroupedExpr(*q.having, keys, !q.groupBy.empty(), q);
}

std::vector<ColumnInfo> Resolver::describe(const Select& s) const {
    std::vector<ColumnInfo> out;
    const QueryBlock& first = *s.blocks.front();
    for (size_t i = 0; i < first.outTypes.size(); ++i) {
        const SqlType& t = first.outTypes[i];
        ColumnInfo c;
        c.name = first.outNames[i];
        c.oraType = t.ora;
        c.dataSize = t.size;
        c.precision = t.precision;
        c.scale = t.ora == kNumber ? t.scale : 0;
        c.nullable = t.nullable;
        if (t.ora == kNumber) c.dataSize = 22;
        if (t.ora == kDate) c.dataSize = 7;
        out.push_back(c);
    }
    return out;
}

}  // namespace orvixdb::sql
