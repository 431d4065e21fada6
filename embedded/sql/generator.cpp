// Writes the SQLite SQL of a resolved syntax tree: queries, DML, outer
// joins, ROWNUM and ROWID.
#include "generator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "builtins.h"
#include "orvixdb/errors.h"
#include "orvixdb/sqlite_util.h"
#include "parser.h"
#include "resolver.h"

namespace orvixdb::sql {

// select writes each set-operation branch through block, which lays out the select list, the FROM
// clause with ANSI, (+) and grouping-set joins, WHERE with the ROWNUM counter filter, GROUP BY and
// HAVING. source writes each FROM item, and expr handles every expression kind, passing
// comparisons, functions and window calls to compare, func and analytic. These methods share
// Generator members for the block being written, grouping-key conditions, CONNECT BY and PRIOR
// state, the ROWNUM filter flag and limits, and a one-shot select-list wrapper; callers set them
// and restore them around nested writing. planGroupingSets must run before grouping keys are read,
// and block fills the ROWNUM limits that select reads afterwards.
void splitAnd(Expr* e, std::vector<Expr*>& out) {
    if (!e) return;
    if (e->kind == Expr::And) {
        splitAnd(e->args[0].get(), out);
        splitAnd(e->args[1].get(), out);
    } else {
        out.push_back(e);
    }
}

// Reports whether ROWNUM appears in the expression. A node that carries a subquery is not searched
// at all, its own arguments included, so a ROWNUM that belongs to an inner query never moves a
// condition into this block's counter filter.
bool containsRownum(const Expr& e) {
    if (e.kind == Expr::Rownum) return true;
    if (e.sub) return false;
    for (auto& a : e.args) if (containsRownum(*a)) return true;
    return false;
}

namespace {

// Collects each distinct FROM item named by a column marked with (+), without entering subqueries.
// block sends a condition with exactly one such item to that item's LEFT JOIN ON clause and
// rejects a condition with two or more.
void outerItems(const Expr& e, std::vector<FromItem*>& out) {
    if (e.kind == Expr::Column && e.outerJoin && e.source) {
        if (std::find(out.begin(), out.end(), e.source) == out.end()) out.push_back(e.source);
    }
    if (e.sub) return;
    for (auto& a : e.args) outerItems(*a, out);
}

// Reduces a type to the kind letter that as() converts to: 'D' for dates, 'N' for numbers, and 'C'
// for everything else, character types included.
char kindOf(const SqlType& t) {
    if (t.isDate()) return 'D';
    if (t.isNumber()) return 'N';
    return 'C';
}

}  // namespace

const std::string& Generator::alias(const FromItem& f) const {
    // While the item's recursive query is being written, its table is named "t". The static string
    // lets the method return a reference in both cases.
    static const std::string rows = "t";
    return &f == recursive_ ? rows : f.sqlAlias;
}

std::string Generator::rowidColumn(const FromItem& f) const {
    // Items with named storage outside CONNECT BY use SQLite's own rowid. Other items, and the
    // recursive query that copies the id into its first column, expose it as the column "R".
    return sqlIdent(alias(f)) + (f.namedStorage && !f.hierarchical ? ".rowid" : ".\"R\"");
}

// Converts the written expression to the given kind only where its type differs, so a CHAR column
// read as 'N' becomes ORA_TO_NUMBER(col). Binds have no known type, so they are converted for 'N'
// and 'D' but left as bound for 'C'. A NULL literal and an unknown kind pass unchanged.
std::string Generator::as(Expr& e, char kind) {
    std::string s = expr(e);
    if (e.kind == Expr::Null) return s;
    bool bind = e.kind == Expr::BindRef;
    const SqlType& t = e.type;
    switch (kind) {
        case 'N':
            if (bind || t.isChar()) return "ORA_TO_NUMBER(" + s + ")";
            return s;
        case 'C':
            if (bind) return s;
            if (t.isNumber()) return "ORA_TO_CHAR_NUM(" + s + ")";
            if (t.isDate()) return "ORA_TO_CHAR_DATE(" + s + ")";
            return s;
        case 'D':
            if (bind || t.isChar()) return "ORVIX_AS_DATE(" + s + ")";
            return s;
        default:
            return s;
    }
}

// Shapes a value for storing in a column. The column's type code picks the conversion, and codes
// 2, 1 and 96 also fit the value to the column's precision, scale or length. Any other code leaves
// the value unchanged.
std::string Generator::fitSql(const std::string& s, const SqlType& t, bool bind, const cat::ColumnMeta& col) {
    switch (col.type) {
        case 2: {
            std::string v = (bind || t.isChar()) ? "ORA_TO_NUMBER(" + s + ")" : s;
            // With precision 5 and scale 2 this writes ORA_FIT_NUMBER(v, 5, 2). A negative
            // precision with a known scale uses 38 in its place, and a negative scale skips
            // fitting.
            if (col.precision >= 0 && col.scale >= 0)
                return "ORA_FIT_NUMBER(" + v + ", " + std::to_string(col.precision) + ", " + std::to_string(col.scale) + ")";
            if (col.precision < 0 && col.scale >= 0)
                return "ORA_FIT_NUMBER(" + v + ", 38, " + std::to_string(col.scale) + ")";
            return v;
        }
        case 1:
        case 96: {
            std::string v = s;
            if (!bind && t.isNumber()) v = "ORA_TO_CHAR_NUM(" + s + ")";
            else if (!bind && t.isDate()) v = "ORA_TO_CHAR_DATE(" + s + ")";
            // Code 1 fits with ORA_FIT_VARCHAR and code 96 with ORA_FIT_CHAR, each to the column's
            // length.
            return std::string(col.type == 1 ? "ORA_FIT_VARCHAR(" : "ORA_FIT_CHAR(") + v + ", " +
                   std::to_string(col.length) + ")";
        }
        case 12:
            if (bind || t.isChar()) return "ORVIX_AS_DATE(" + s + ")";
            return s;
        case 8:
            if (!bind && t.isNumber()) return "ORA_TO_CHAR_NUM(" + s + ")";
            if (!bind && t.isDate()) return "ORA_TO_CHAR_DATE(" + s + ")";
            return s;
        default:
            return s;
    }
}

std::string Generator::fit(Expr& e, const cat::ColumnMeta& col) {
    // A NULL literal stays NULL for any column and bypasses every fit function.
    if (e.kind == Expr::Null) return "NULL";
    return fitSql(expr(e), e.type, e.kind == Expr::BindRef, col);
}

// rowidOf adds the row id column to the first branch only. aliasColumns names the items c1, c2 and
// so on, so that an enclosing query can read them as q.c1.
std::string Generator::select(Select& s, bool aliasColumns, const FromItem* rowidOf) {
    checkStack(s.pos);
    std::string out;
    for (size_t i = 0; i < s.blocks.size(); ++i) {
        if (i) {
            const std::string& op = s.setOps[i - 1];
            // SQLite has no MINUS, so it is written as EXCEPT; every other set operator is copied
            // as written.
            out += op == "MINUS" ? " EXCEPT " : " " + op + " ";
        }
        out += block(*s.blocks[i], aliasColumns, i == 0 ? rowidOf : nullptr);
    }
    std::string order;
    for (auto& o : s.orderBy) {
        if (!order.empty()) order += ", ";
        // A positional ORDER BY stays a number. An expression is written as if inside the first
        // branch, with that branch's grouping-key conditions, because ORDER BY applies after the
        // set operation.
        if (o.position) {
            order += std::to_string(o.position);
        } else {
            QueryBlock* saved = current_;
            current_ = s.blocks.front().get();
            const GroupKeys* savedKeys = groupKeys_;
            auto sets = groupingSets_.find(current_);
            groupKeys_ = sets == groupingSets_.end() ? nullptr : &sets->second;
            order += expr(*o.expr);
            groupKeys_ = savedKeys;
            current_ = saved;
        }
        if (o.desc) order += " DESC";
        // Oracle sorts NULLs as the highest value.
        int nulls = o.nulls ? o.nulls : (o.desc ? 1 : 2);
        order += nulls == 1 ? " NULLS FIRST" : " NULLS LAST";
    }
    // A lone ungrouped CONNECT BY query without ORDER BY is sorted by the path column of its
    // recursive query, which lists each row after its parent.
    if (order.empty() && s.blocks.size() == 1 && !s.blocks.front()->from.empty() &&
        s.blocks.front()->from.front()->hierarchical && !s.blocks.front()->grouped) {
        order = sqlIdent(alias(*s.blocks.front()->from.front())) + ".\"PTH$\"";
    }
    if (!order.empty()) out += " ORDER BY " + order;
    const QueryBlock& only = *s.blocks.front();
    auto limit = rownumLimits_.find(&only);
    // A ROWNUM bound becomes LIMIT only when the block's row order is its output order: one
    // branch, no ORDER BY, no grouping and no DISTINCT. A negative stored limit is clamped to
    // LIMIT 0.
    if (s.blocks.size() == 1 && order.empty() && limit != rownumLimits_.end() && !only.grouped && !only.distinct)
        out += " LIMIT " + std::to_string(std::max<int64_t>(limit->second, 0));
    return out;
}

// Returns the SQL for one FROM item without its alias. A subquery or view is written in
// parentheses with aliased columns, and a table by its name. A CONNECT BY item becomes a recursive
// query built from START WITH and CONNECT BY.
std::string Generator::source(FromItem& f, QueryBlock& q) {
    // LIMIT -1 keeps SQLite from flattening the subquery or pushing the
    // outer filter into it, which would count ROWNUM before the inner ORDER BY.
    auto keepOrder = [&](const Select& sub) {
        return (!sub.orderBy.empty() || q.rownumSlot >= 0) ? " LIMIT -1" : "";
    };
    if (f.sub) return "(" + select(*f.sub, true) + keepOrder(*f.sub) + ")";
    if (f.view) return "(" + select(*f.view, true) + keepOrder(*f.view) + ")";
    if (!f.hierarchical) return sqlIdent(f.sqlTable);
    // CONNECT BY as a recursive common table expression: "t" is the table,
    // "h" the rows found so far; PRIOR refers to h.
    std::string table = sqlIdent(f.sqlTable);
    // This is the id column of each table row. It is carried into the recursive rows as "R" and
    // also builds the path.
    std::string idCol = f.namedStorage ? "t.rowid" : "t.\"R\"";
    std::string cols = "\"R\"", tcols = idCol;
    for (auto& c : f.cols) {
        cols += ", " + sqlIdent(c.sqlName);
        tcols += ", t." + sqlIdent(c.sqlName);
    }
    const FromItem* saved = recursive_;
    // While START WITH and CONNECT BY are written, alias() names this item "t". recursiveWritten_
    // lets PRIOR columns name "h" from now on.
    recursive_ = &f;
    recursiveWritten_.insert(&f);
    // LEVEL is 1 for the rows START WITH picks and, inside CONNECT BY, one more than the level of
    // the prior row. Clearing the override afterwards lets LEVEL elsewhere read the item's "LVL$"
    // column.
    levelOverride_ = "1";
    // Without START WITH, every row of the table is a root.
    std::string start = q.startWith ? expr(*q.startWith) : "1";
    levelOverride_ = "(h.\"LVL$\" + 1)";
    std::string conn = expr(*q.connectBy);
    levelOverride_.clear();
    recursive_ = saved;
    // A root's path is its id zero-padded to 20 digits, so that text order matches number order.
    // Each child extends its parent's path with ORVIX_CONNECT_PATH.
    return "(WITH RECURSIVE h(" + cols + ", \"LVL$\", \"PTH$\") AS (SELECT " + tcols + ", 1, printf('%020d', " +
           idCol + ") FROM " + table + " t WHERE " + start + " UNION ALL SELECT " + tcols +
           ", h.\"LVL$\" + 1, ORVIX_CONNECT_PATH(h.\"PTH$\", " + idCol + ") FROM " + table + " t JOIN h ON " + conn +
           ") SELECT * FROM h)";
}

// Numbers the grouping sets from 0 to count - 1 as a mixed-radix number "GS$".n. Each ROLLUP of n
// keys is a digit of base n + 1, each CUBE of n keys a digit of base 2^n, and a plain key a digit
// of base 1 with no condition. For each key it records, under its resolver key, the SQL condition
// for the sets that keep it; an empty condition means every set keeps it. The groupingSets entries
// must cover groupBy in order, because at walks both together.
void Generator::planGroupingSets(QueryBlock& q) {
    std::map<std::string, std::string> conds;
    int64_t stride = 1;
    size_t at = 0;
    for (const auto& [kind, n] : q.groupingSets) {
        if (kind == 'C' && n > 12) throw oraErrorAt(q.groupBy[at]->pos, 3001, "CUBE of more than 12 expressions");
        int64_t base = kind == 'R' ? static_cast<int64_t>(n) + 1 : kind == 'C' ? (int64_t{1} << n) : 1;
        for (size_t i = 0; i < n; ++i, ++at) {
            // This is the set number's digit for this group: the number is divided by the product
            // of the earlier bases, and the remainder by this base is taken.
            std::string digit = "((\"GS$\".n / " + std::to_string(stride) + ") % " + std::to_string(base) + ")";
            std::string cond;
            // ROLLUP(a, b) has base 3. Digit 0 keeps a and b (0 < 2 and 0 < 1), digit 1 keeps only
            // a, and digit 2 keeps neither.
            if (kind == 'R')
                cond = digit + " < " + std::to_string(n - i);
            else if (kind == 'C')
                cond = "((" + digit + " >> " + std::to_string(i) + ") & 1) = 0";
            std::string k = Resolver::key(*q.groupBy[at]);
            auto known = conds.find(k);
            // A key listed more than once is kept when any of its conditions holds. Once any
            // listing is unconditional, the entry stays empty for good.
            if (known == conds.end())
                conds.emplace(k, cond);
            else if (!known->second.empty())
                known->second = cond.empty() ? "" : known->second + " OR " + cond;
        }
        // stride ends as the number of grouping sets, so ROLLUP(a, b) with CUBE(c) gives 3 × 2 =
        // 6. The check after each group keeps the count at 4096 or less, and a CUBE of 12 keys
        // alone reaches exactly 4096.
        stride *= base;
        if (stride > 4096) throw oraErrorAt(q.pos, 3001, "GROUP BY with more than 4096 grouping sets");
    }
    groupingSets_[&q] = std::move(conds);
    groupingSetCount_[&q] = stride;
}

std::string Generator::block(QueryBlock& q, bool aliasColumns, const FromItem* rowidOf) {
    // current_ tells ROWNUM, GROUPING and grouping keys which block they belong to. It is restored
    // before returning, so an enclosing block continues with its own.
    QueryBlock* saved = current_;
    current_ = &q;
    if (!q.groupingSets.empty()) planGroupingSets(q);
    // The wrapper set by setItemWrapper is taken and cleared before anything else is written. It
    // therefore applies to this block's select list only, and not to subqueries met while writing
    // it.
    auto wrap = std::move(wrap_);
    wrap_ = nullptr;

    // Split WHERE: (+) conditions go to their table's ON clause, ROWNUM
    // conditions to the counter filter.
    std::vector<Expr*> conj, plain, rownumConds;
    splitAnd(q.where.get(), conj);
    std::map<const FromItem*, std::vector<Expr*>> joinConds;  // the outer-joined items' ON conditions
    // "a.x = b.y(+) AND ROWNUM <= 3 AND a.z > 0" sends the first condition to b's LEFT JOIN, the
    // second to the counter filter and the third to WHERE. ROWNUM conditions stay in WHERE when
    // the block has no counter slot.
    for (Expr* c : conj) {
        std::vector<FromItem*> outer;
        outerItems(*c, outer);
        if (outer.size() == 1) {
            joinConds[outer[0]].push_back(c);
        } else if (outer.size() > 1) {
            throw oraErrorAt(c->pos, 1468);
        } else if (q.rownumSlot >= 0 && containsRownum(*c)) {
            rownumConds.push_back(c);
        } else {
            plain.push_back(c);
        }
    }

    // Grouping keys of ROLLUP and CUBE read NULL where a set leaves them
    // out: in the select list, GROUP BY, HAVING and ORDER BY only.
    const GroupKeys* savedKeys = groupKeys_;
    // planGroupingSets has already filled the entry for this block.
    const GroupKeys* keys = q.groupingSets.empty() ? nullptr : &groupingSets_[&q];
    groupKeys_ = keys;
    std::string out = "SELECT ";
    if (q.distinct) out += "DISTINCT ";
    for (size_t i = 0; i < q.items.size(); ++i) {
        if (i) out += ", ";
        Expr& e = *q.items[i].expr;
        std::string s = expr(e);
        if (wrap) s = wrap(i, e, s);
        out += s;
        if (aliasColumns) out += " AS c" + std::to_string(i + 1);
    }
    // The row id column is added after the select items and takes no alias.
    if (rowidOf) out += ", " + rowidColumn(*rowidOf);
    // Cleared so that FROM, ON and WHERE read the stored column values.
    groupKeys_ = nullptr;

    std::string from;
    for (auto& f : q.from) {
        // Items with (+) conditions are skipped here and joined after all the others.
        if (joinConds.count(f.get())) continue;
        if (f->join.empty()) {
            if (!from.empty()) from += ", ";
            from += source(*f, q) + " " + sqlIdent(alias(*f));
            continue;
        }
        // An ANSI join; USING and NATURAL compare the joined columns.
        std::string on;
        if (f->on) on = expr(*f->on);
        for (const auto& p : f->usingPairs) {
            Expr l;
            l.kind = Expr::Column;
            l.source = p.left;
            l.colIndex = p.leftCol;
            // The left column goes through column(), so a column with coalesce entries is written
            // as COALESCE. The right side is this item's own column.
            on += (on.empty() ? "" : " AND ") + column(l) + " = " + columnOf(*f, p.rightCol);
        }
        // A join without any condition still gets ON 1, so every pair of rows matches. CROSS JOIN
        // is written with no ON clause.
        if (on.empty() && f->join != "CROSS") on = "1";
        from += (f->join == "INNER" ? " JOIN " : " " + f->join + " JOIN ") + source(*f, q) + " " + sqlIdent(alias(*f));
        if (f->join != "CROSS") from += " ON " + on;
    }
    for (auto& f : q.from) {
        auto conds = joinConds.find(f.get());
        if (conds == joinConds.end()) continue;
        std::string on;
        for (Expr* c : conds->second) on += (on.empty() ? "" : " AND ") + expr(*c);
        // A (+) join needs an item already in FROM to attach to; with none, it raises ORA-01417.
        if (from.empty()) throw oraErrorAt(f->pos, 1417);
        from += " LEFT JOIN " + source(*f, q) + " " + sqlIdent(alias(*f)) + " ON " + on;
    }
    // Cross joining a sequence of set numbers repeats every row once per grouping set. GROUP BY
    // puts "GS$".n first, so each set forms its own groups; ROLLUP(a, b) yields the numbers 0, 1
    // and 2.
    if (!q.groupingSets.empty()) {
        from += ", (WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n + 1 < " +
                std::to_string(groupingSetCount_[&q]) + ") SELECT n FROM s) \"GS$\"";
    }
    out += " FROM " + from;

    std::string where;
    for (Expr* c : plain) where += (where.empty() ? "" : " AND ") + expr(*c);
    // SAMPLE (p): each row of the item is read with probability p percent.
    for (auto& f : q.from) {
        if (f->samplePercent <= 0) continue;
        char threshold[40];
        // The threshold is the percent times one million, compared against a random value from 0
        // to 99999999. SAMPLE (10) therefore keeps a row when the value is below 10000000, about
        // one row in ten.
        std::snprintf(threshold, sizeof threshold, "%.0f", f->samplePercent * 1e6);
        where += std::string(where.empty() ? "" : " AND ") + "(abs(random() % 100000000) < " + threshold + ")";
    }
    if (q.rownumSlot >= 0) {
        std::string cond = "1";
        if (!rownumConds.empty()) {
            // "ROWNUM <= n" also bounds the scan.
            for (Expr* c : rownumConds) {
                if (c->kind != Expr::Compare || c->args.size() != 2) continue;
                Expr* a = c->args[0].get();
                Expr* b = c->args[1].get();
                std::string op = c->op;
                // "5 >= ROWNUM" becomes "ROWNUM <= 5" by swapping the sides and mirroring the
                // operator.
                if (b->kind == Expr::Rownum && a->kind == Expr::Num) {
                    std::swap(a, b);
                    op = op == "<=" ? ">=" : op == ">=" ? "<=" : op == "<" ? ">" : op == ">" ? "<" : op;
                }
                // Only ROWNUM against a whole-number literal bounds the scan; a decimal point or
                // an exponent in the literal skips it.
                if (a->kind != Expr::Rownum || b->kind != Expr::Num || b->op.find_first_of(".eE") != std::string::npos)
                    continue;
                int64_t n = std::stoll(b->op);
                // ROWNUM <= 5 gives 5, ROWNUM < 5 gives 4, ROWNUM = 1 gives 1 and ROWNUM = 3 gives
                // 0. Any other operator gives -1 and sets no bound. When a block has several
                // bounds, the smallest is kept.
                int64_t limit = op == "<=" ? n : op == "<" ? n - 1 : op == "=" ? (n == 1 ? 1 : 0) : -1;
                if (limit < 0) continue;
                auto [known, added] = rownumLimits_.emplace(&q, limit);
                if (!added) known->second = std::min(known->second, limit);
            }
            // Inside the counter filter, ROWNUM is written with ORVIX_RN_NEXT rather than
            // ORVIX_RN_CUR.
            inRownumFilter_ = true;
            cond.clear();
            for (Expr* c : rownumConds) cond += (cond.empty() ? "" : " AND ") + expr(*c);
            inRownumFilter_ = false;
        }
        // The FROM items' row ids are passed along so that SQLite evaluates
        // the counter once per joined row, in the innermost loop.
        std::string rowRefs;
        for (auto& f : q.from) {
            if (f->objn) rowRefs += ", " + rowidColumn(*f);
            else if (!f->cols.empty())
                rowRefs += ", " + sqlIdent(alias(*f)) + "." + sqlIdent(f->cols.front().sqlName);
        }
        std::string take = "ORVIX_RN_TAKE(" + param(q.rownumSlot) + ", " + cond + rowRefs + ")";
        where = where.empty() ? take : where + " AND CASE WHEN " + where + " THEN " + take + " ELSE 0 END";
    }
    if (!where.empty()) out += " WHERE " + where;
    // Grouping keys are turned back on for GROUP BY and HAVING; after that, the caller's keys and
    // block are restored.
    groupKeys_ = keys;
    if (!q.groupBy.empty()) {
        out += " GROUP BY ";
        auto sets = groupingSets_.find(&q);
        // The set number leads GROUP BY, so rows of different sets are never grouped together.
        if (sets != groupingSets_.end()) out += "\"GS$\".n, ";
        for (size_t i = 0; i < q.groupBy.size(); ++i) out += (i ? ", " : "") + expr(*q.groupBy[i]);
    }
    if (q.having) out += " HAVING " + expr(*q.having);
    groupKeys_ = savedKeys;
    current_ = saved;
    return out;
}

// Writes a statement condition for the given block without the WHERE keyword. ROWNUM conditions go
// into the counter filter, which passes the first FROM item's row id. Unlike block, it sets no
// LIMIT bound and gives (+) conditions no special handling.
std::string Generator::dmlWhere(QueryBlock& q, Expr& where) {
    QueryBlock* saved = current_;
    current_ = &q;
    std::vector<Expr*> conj, plain, rn;
    splitAnd(&where, conj);
    for (Expr* c : conj) (q.rownumSlot >= 0 && containsRownum(*c) ? rn : plain).push_back(c);
    std::string cond;
    for (Expr* c : plain) cond += (cond.empty() ? "" : " AND ") + expr(*c);
    if (q.rownumSlot >= 0) {
        std::string rnCond;
        inRownumFilter_ = true;
        for (Expr* c : rn) rnCond += (rnCond.empty() ? "" : " AND ") + expr(*c);
        inRownumFilter_ = false;
        // With no ROWNUM condition, the counter call gets 1 as its condition.
        if (rnCond.empty()) rnCond = "1";
        std::string take = "ORVIX_RN_TAKE(" + param(q.rownumSlot) + ", " + rnCond + ", " + rowidColumn(*q.from.front()) + ")";
        cond = cond.empty() ? take : cond + " AND CASE WHEN " + cond + " THEN " + take + " ELSE 0 END";
    }
    current_ = saved;
    return cond;
}

std::string Generator::column(const Expr& e) {
    // A column with coalesce entries is written as COALESCE of its own column and each listed
    // item's column, so the first non-null of them is read.
    const FromItem::Col& c = e.source->cols[e.colIndex];
    if (c.coalesce.empty()) return columnOf(*e.source, e.colIndex);
    std::string out = "COALESCE(" + columnOf(*e.source, e.colIndex);
    for (const auto& [item, col] : c.coalesce) out += ", " + columnOf(*item, col);
    return out + ")";
}

std::string Generator::columnOf(const FromItem& f, int index) {
    const std::string& col = f.cols[index].sqlName;
    // unqualified_ names the item whose columns are written bare, without an alias.
    if (unqualified_ == &f) return sqlIdent(col);
    // PRIOR before the item's recursive query is written has no rows found so far to name.
    if (prior_.count(&f)) return sqlIdent(recursiveWritten_.count(&f) ? "h" : "") + "." + sqlIdent(col);
    return sqlIdent(alias(f)) + "." + sqlIdent(col);
}

std::string Generator::compare(Expr& e) {
    Expr& l = *e.args[0];
    Expr& r = *e.args[1];
    std::string op = e.op;
    // A quantified operator such as "> ALL" holds the comparison, a space, and ANY or ALL.
    // Anything after the space other than ALL is treated as ANY.
    auto quant = op.find(' ');
    if (quant != std::string::npos) {
        std::string base = op.substr(0, quant);
        bool all = op.substr(quant + 1) == "ALL";
        // Against a list, ALL joins one comparison per item with AND, and ANY joins them with OR;
        // each item is converted to the left side's kind.
        if (r.kind == Expr::Row) {
            std::string out;
            for (auto& item : r.args) {
                out += (out.empty() ? "" : (all ? " AND " : " OR ")) + std::string("(") + expr(l) + " " + base +
                       " " + as(*item, kindOf(l.type)) + ")";
            }
            return "(" + out + ")";
        }
        // = ANY and <> ALL map directly onto IN and NOT IN.
        if (base == "=" && !all) return "(" + expr(l) + " IN (" + select(*r.sub) + "))";
        if (base == "<>" && all) return "(" + expr(l) + " NOT IN (" + select(*r.sub) + "))";
        // Other quantified forms read the subquery's first column as q.c1. x > ALL (sub) becomes
        // NOT EXISTS a row where NOT (x > q.c1), which is true for an empty subquery, while ANY
        // needs one matching row.
        std::string sub = "(" + select(*r.sub, true) + ")";
        std::string test = expr(l) + " " + base + " q.c1";
        if (all) return "(NOT EXISTS (SELECT 1 FROM " + sub + " q WHERE NOT (" + test + ")))";
        return "(EXISTS (SELECT 1 FROM " + sub + " q WHERE " + test + "))";
    }
    // ROWID = value compares row ids, so the table's key is used.
    if ((op == "=" || op == "<>") && (l.kind == Expr::RowidRef || r.kind == Expr::RowidRef)) {
        Expr& rid = l.kind == Expr::RowidRef ? l : r;
        Expr& other = l.kind == Expr::RowidRef ? r : l;
        if (other.kind != Expr::RowidRef) {
            // The other side is passed through ORVIX_ROWID_ROW with the table's object number and
            // compared with the table's row id column.
            std::string col = unqualified_ == rid.source ? "\"R\"" : rowidColumn(*rid.source);
            return "(" + col + " " + op + " ORVIX_ROWID_ROW(" + std::to_string(rid.source->objn) + ", " +
                   expr(other) + "))";
        }
    }
    if (l.kind == Expr::Row || r.kind == Expr::Row) return "(" + expr(l) + " " + op + " " + expr(r) + ")";
    // CHAR against CHAR (columns and literals, or a bind) compares blank-padded.
    bool lChar = l.type.ora == kChar, rChar = r.type.ora == kChar;
    if ((lChar && (rChar || r.kind == Expr::BindRef)) || (rChar && l.kind == Expr::BindRef)) {
        // Two string literals are left unpadded. Any other CHAR pair, or CHAR against a bind, has
        // trailing blanks trimmed on both sides first.
        if (l.kind != Expr::Str || r.kind != Expr::Str)
            return "(rtrim(" + expr(l) + ", ' ') " + op + " rtrim(" + expr(r) + ", ' '))";
    }
    char lk = kindOf(l.type), rk = kindOf(r.type);
    bool lb = l.kind == Expr::BindRef, rb = r.kind == Expr::BindRef;
    std::string ls, rs;
    // A bind takes the kind of the other side, and two binds or two sides of one kind are compared
    // as written. Otherwise, a date on either side makes both sides dates, and any other mix is
    // compared as numbers, so a CHAR column against 5 becomes ORA_TO_NUMBER(col) = 5.
    if (lb && rb) { ls = expr(l); rs = expr(r); }
    else if (lb) { ls = as(l, rk); rs = expr(r); }
    else if (rb) { ls = expr(l); rs = as(r, lk); }
    else if (lk == rk) { ls = expr(l); rs = expr(r); }
    else if (lk == 'D' || rk == 'D') { ls = as(l, 'D'); rs = as(r, 'D'); }
    else { ls = as(l, 'N'); rs = as(r, 'N'); }
    return "(" + ls + " " + op + " " + rs + ")";
}

std::string Generator::func(Expr& e) {
    const std::string& n = e.op;
    const Builtin* b = findBuiltin(n);
    // Converts each argument from index from onward to the kind the builtin declares for its
    // position.
    auto args = [&](size_t from = 0) {
        std::string s;
        for (size_t i = from; i < e.args.size(); ++i)
            s += (i > from ? ", " : "") + as(*e.args[i], builtinArgKind(*b, i));
        return s;
    };
    std::string distinct = e.distinct ? "DISTINCT " : "";
    if (n == "COUNT") return e.star ? "count(*)" : "count(" + distinct + expr(*e.args[0]) + ")";
    // SUM, AVG, VARIANCE and STDDEV read their argument as a number; COUNT, MIN and MAX read it as
    // written.
    if (n == "SUM" || n == "AVG") return (n == "SUM" ? "sum(" : "avg(") + distinct + as(*e.args[0], 'N') + ")";
    if (n == "MIN" || n == "MAX") return (n == "MIN" ? "min(" : "max(") + distinct + expr(*e.args[0]) + ")";
    if (n == "VARIANCE" || n == "STDDEV") return "ORA_" + n + "(" + distinct + as(*e.args[0], 'N') + ")";
    char rk = kindOf(e.type);
    // GROUPING is 1 in the sets that leave its key out and 0 elsewhere. A key kept by every set,
    // or a block without grouping sets, always gives 0.
    if (n == "GROUPING") {
        auto sets = groupingSets_.find(current_);
        if (sets == groupingSets_.end()) return "0";
        auto key = sets->second.find(Resolver::key(*e.args[0]));
        if (key == sets->second.end() || key->second.empty()) return "0";
        return "(CASE WHEN " + key->second + " THEN 0 ELSE 1 END)";
    }
    if (n == "COALESCE") {
        std::string s;
        for (auto& a : e.args) s += (s.empty() ? "" : ", ") + as(*a, rk);
        return "COALESCE(" + s + ")";
    }
    if (n == "NULLIF") return "NULLIF(" + expr(*e.args[0]) + ", " + as(*e.args[1], kindOf(e.args[0]->type)) + ")";
    if (n == "NVL") {
        char k = kindOf(e.args[0]->type);
        // NVL(NULL, y) is just y in its own kind; otherwise y is converted to the first argument's
        // kind.
        if (e.args[0]->kind == Expr::Null) return as(*e.args[1], kindOf(e.args[1]->type));
        return "COALESCE(" + expr(*e.args[0]) + ", " + as(*e.args[1], k) + ")";
    }
    if (n == "NVL2")
        return "CASE WHEN " + expr(*e.args[0]) + " IS NOT NULL THEN " + as(*e.args[1], rk) + " ELSE " +
               as(*e.args[2], rk) + " END";
    if (n == "DECODE") {
        // Oracle converts the expression and every search value to the type of
        // the first search value (character when that is NULL) before comparing,
        // and every result to the type of the first result. A bind takes the
        // type of the side it meets, as in a comparison.
        Expr& x = *e.args[0];
        Expr& first = *e.args[1];
        char k = first.kind == Expr::Null ? 'C' : kindOf(first.type);
        if (first.kind == Expr::BindRef) k = x.kind == Expr::BindRef ? 0 : kindOf(x.type);  // 0: both binds, as bound
        std::string xs = as(x, k);
        std::string out = "CASE";
        size_t i = 1;
        // The arguments after x come in search/result pairs, and a trailing odd one is the
        // default. DECODE(x, 1, 'a', 2, 'b', 'z') has pairs at 1 and 3 and its ELSE at 5. IS is
        // used so that a NULL search value matches a NULL x.
        for (; i + 1 < e.args.size(); i += 2) {
            Expr& search = *e.args[i];
            out += " WHEN " + xs + " IS " + as(search, k) + " THEN " + as(*e.args[i + 1], rk);
        }
        if (i < e.args.size()) out += " ELSE " + as(*e.args[i], rk);
        return out + " END";
    }
    if (n == "TO_CHAR") {
        const SqlType& t = e.args[0]->type;
        std::string rest;
        for (size_t i = 1; i < e.args.size(); ++i) rest += ", " + as(*e.args[i], 'C');
        // A bind's type is unknown, so it goes to a function that formats any value. A CHAR
        // argument alone is returned as it is, and a CHAR argument with a format is read as a
        // number first.
        if (e.args[0]->kind == Expr::BindRef) {
            if (e.args.size() >= 2) return "ORVIX_TO_CHAR_ANY(" + expr(*e.args[0]) + rest + ")";
            return "ORA_TO_CHAR(" + expr(*e.args[0]) + rest + ")";
        }
        if (t.isDate()) return "ORA_TO_CHAR_DATE(" + expr(*e.args[0]) + rest + ")";
        if (t.isNumber()) return "ORA_TO_CHAR_NUM(" + expr(*e.args[0]) + rest + ")";
        if (e.args.size() == 1) return expr(*e.args[0]);
        return "ORA_TO_CHAR_NUM(" + as(*e.args[0], 'N') + rest + ")";
    }
    if (n == "ROUND" || n == "TRUNC") {
        // A date argument uses the date variant with an optional format as text. Otherwise, the
        // value and the optional second argument are read as numbers.
        if (e.args[0]->type.isDate()) {
            std::string rest = e.args.size() > 1 ? ", " + as(*e.args[1], 'C') : "";
            return "ORA_" + n + "_DATE(" + expr(*e.args[0]) + rest + ")";
        }
        std::string rest = e.args.size() > 1 ? ", " + as(*e.args[1], 'N') : "";
        return "ORA_" + n + "(" + as(*e.args[0], 'N') + rest + ")";
    }
    if (n == "BITAND")
        return "(CAST(" + as(*e.args[0], 'N') + " AS INTEGER) & CAST(" + as(*e.args[1], 'N') + " AS INTEGER))";
    if (n == "GREATEST" || n == "LEAST") {
        char k = kindOf(e.args[0]->type);
        std::string s;
        for (size_t i = 0; i < e.args.size(); ++i) s += (i ? ", " : "") + as(*e.args[i], k);
        return "ORA_" + n + "(" + s + ")";
    }
    // The part index is the position of the name after "DBMS_ROWID." in kParts. The search stops
    // at 4, so ROWID_TYPE and any unlisted name give 4, and ROWID_BLOCK_NUMBER gives 2.
    if (b && b->name.compare(0, 11, "DBMS_ROWID.") == 0) {
        static const char* const kParts[] = {"ROWID_OBJECT", "ROWID_RELATIVE_FNO", "ROWID_BLOCK_NUMBER",
                                             "ROWID_ROW_NUMBER", "ROWID_TYPE"};
        int part = 0;
        while (part < 4 && b->name.substr(11) != kParts[part]) ++part;
        return "ORVIX_ROWID_PART(" + expr(*e.args[0]) + ", " + std::to_string(part) + ")";
    }
    // A row id is its text here already.
    if (n == "ROWIDTOCHAR" || n == "CHARTOROWID") return as(*e.args[0], 'C');
    // VSIZE of a non-null date is the constant 7.
    if (n == "VSIZE" && e.args[0]->type.isDate()) return "CASE WHEN " + expr(*e.args[0]) + " IS NULL THEN NULL ELSE 7 END";
    if (n == "TO_DATE" && e.args.size() == 1 && e.args[0]->type.isDate()) return expr(*e.args[0]);
    std::string name = n;
    // SUBSTRB, INSTRB and LENGTHB drop their final B and use the character versions, so SUBSTRB
    // becomes ORA_SUBSTR.
    if (n == "SUBSTRB" || n == "INSTRB" || n == "LENGTHB") name = n.substr(0, n.size() - 1);
    if (n == "NLS_UPPER" || n == "NLS_LOWER" || n == "NLS_INITCAP") {
        // NLS_UPPER becomes ORA_UPPER of its first argument only; any further arguments are not
        // written.
        return "ORA_" + n.substr(4) + "(" + as(*e.args[0], 'C') + ")";
    }
    // Every other builtin is written as ORA_ plus its name, with arguments converted per
    // builtinArgKind.
    return "ORA_" + name + "(" + args() + ")";
}

namespace {

// The value of a frame offset made of numbers (the resolver lets nothing
// else through but binds): SQLite takes only literals there.
double foldNumber(const Expr& e) {
    switch (e.kind) {
        case Expr::Num: return std::strtod(e.op.c_str(), nullptr);
        // A unary node is folded as a negation.
        case Expr::Unary: return -foldNumber(*e.args[0]);
        case Expr::Binary: {
            double l = foldNumber(*e.args[0]), r = foldNumber(*e.args[1]);
            if (e.op == "+") return l + r;
            if (e.op == "-") return l - r;
            if (e.op == "*") return l * r;
            // Any operator other than +, - and * divides, and a zero divisor raises ORA-01476.
            if (r == 0) throw oraErrorAt(e.pos, 1476);
            return l / r;
        }
        // Other kinds fold to 0; analytic() handles binds before it calls this.
        default: return 0;
    }
}

}  // namespace

// Writes a window function. args[0] is the call, followed by the PARTITION BY expressions, the
// ORDER BY keys and then the frame offsets, start before end. at walks them in that order, so the
// start bound must be written before the end bound.
std::string Generator::analytic(Expr& e) {
    Expr& call = *e.args[0];
    const WindowSpec& w = *e.window;
    const std::string& f = findBuiltin(call.op)->name;
    using B = WindowSpec;
    bool offsets = w.start == B::Preceding || w.start == B::Following || w.end == B::Preceding || w.end == B::Following;
    size_t at = 1;
    std::string over = " OVER (";
    if (w.partitions) {
        over += "PARTITION BY ";
        for (size_t i = 0; i < w.partitions; ++i) over += (i ? ", " : "") + expr(*e.args[at++]);
    }
    if (!w.order.empty()) {
        over += w.partitions ? " ORDER BY " : "ORDER BY ";
        for (size_t i = 0; i < w.order.size(); ++i) {
            Expr& k = *e.args[at++];
            std::string ks = expr(k);
            // A RANGE offset on a DATE counts days; dates are held in seconds.
            if (w.units == "RANGE" && offsets && k.type.isDate()) ks = "(" + ks + " / 86400.0)";
            over += (i ? ", " : "") + ks + (w.order[i].desc ? " DESC" : "");
            // Oracle sorts NULLs as the highest value.
            int nulls = w.order[i].nulls ? w.order[i].nulls : (w.order[i].desc ? 1 : 2);
            over += nulls == 1 ? " NULLS FIRST" : " NULLS LAST";
        }
    }
    if (!w.units.empty()) {
        auto bound = [&](B::Bound bd) -> std::string {
            switch (bd) {
                case B::UnboundedPreceding: return "UNBOUNDED PRECEDING";
                case B::UnboundedFollowing: return "UNBOUNDED FOLLOWING";
                case B::CurrentRow: return "CURRENT ROW";
                default: break;
            }
            Expr& off = *e.args[at++];
            std::string v;
            // A bound offset is cast to INTEGER for ROWS and to REAL for RANGE. A literal offset
            // is folded and rejected with ORA-01428 when it is negative or NaN. It is then printed
            // as a truncated integer for ROWS, or at full double precision for RANGE.
            if (off.kind == Expr::BindRef) {
                v = "CAST(" + expr(off) + (w.units == "ROWS" ? " AS INTEGER)" : " AS REAL)");
            } else {
                double d = foldNumber(off);
                if (d < 0 || std::isnan(d)) throw oraErrorAt(off.pos, 1428, off.op.empty() ? "offset" : off.op);
                char buf[40];
                if (w.units == "ROWS")
                    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(d));
                else
                    std::snprintf(buf, sizeof buf, "%.17g", d);
                v = buf;
            }
            return v + (bd == B::Preceding ? " PRECEDING" : " FOLLOWING");
        };
        std::string start = bound(w.start);
        over += " " + w.units + " ";
        // A frame with only a start is written without BETWEEN.
        if (w.end == B::None)
            over += start;
        else
            over += "BETWEEN " + start + " AND " + bound(w.end);
    }
    over += ")";
    if (f == "ROW_NUMBER" || f == "RANK" || f == "DENSE_RANK" || f == "PERCENT_RANK" || f == "CUME_DIST")
        return f + "()" + over;
    if (f == "NTILE") return "ntile(CAST(" + as(*call.args[0], 'N') + " AS INTEGER))" + over;
    if (f == "LAG" || f == "LEAD") {
        Expr& x = *call.args[0];
        std::string s = f + "(" + expr(x);
        // LAG and LEAD step one row by default; a default value is converted to the kind of the
        // value read.
        s += ", " + (call.args.size() > 1 ? "CAST(" + as(*call.args[1], 'N') + " AS INTEGER)" : std::string("1"));
        if (call.args.size() > 2) s += ", " + as(*call.args[2], kindOf(x.type));
        return s + ")" + over;
    }
    if (f == "FIRST_VALUE" || f == "LAST_VALUE") return f + "(" + expr(*call.args[0]) + ")" + over;
    if (f == "RATIO_TO_REPORT") {
        std::string x = as(*call.args[0], 'N');
        // RATIO_TO_REPORT is the value divided by its sum over the same window.
        return "ORA_DIV(" + x + ", sum(" + x + ")" + over + ")";
    }
    // Aggregates used as windows are written as plain calls with the OVER clause appended.
    return func(call) + over;
}

std::string Generator::expr(Expr& e) {
    checkStack(e.pos);
    // Grouping-key handling applies to anything but literals, while keys are active and no raw
    // write is under way.
    if (groupKeys_ && !rawGroupKeys_ && e.kind != Expr::Null && e.kind != Expr::Num && e.kind != Expr::Str) {
        {
            // A grouping key is NULL in the rows of the sets that leave it out;
            // an aggregate reads the rows' own values.
            auto key = groupKeys_->find(Resolver::key(e));
            bool rolled = key != groupKeys_->end() && !key->second.empty();
            // A key with a condition is written raw inside CASE WHEN condition THEN raw END, with
            // no ELSE. rawGroupKeys_ stays on for the whole nested write, so parts of a matched
            // key and an aggregate's arguments are not checked again. It is reset even when
            // writing throws.
            if (rolled || (e.kind == Expr::Func && e.aggregate && e.op != "GROUPING")) {
                rawGroupKeys_ = true;
                std::string raw;
                try {
                    raw = expr(e);
                } catch (...) {
                    rawGroupKeys_ = false;
                    throw;
                }
                rawGroupKeys_ = false;
                return rolled ? "CASE WHEN " + key->second + " THEN " + raw + " END" : raw;
            }
        }
    }
    switch (e.kind) {
        case Expr::Null: return "NULL";
        case Expr::Num: return e.op;
        case Expr::Str: return sqlString(e.op);
        // Binds are numbered from 1 in the SQL, one more than bindIndex.
        case Expr::BindRef: return "?" + std::to_string(e.bindIndex + 1);
        case Expr::Column: return column(e);
        // A space keeps a negative operand from starting a "--" comment.
        case Expr::Unary: return "(- " + as(*e.args[0], 'N') + ")";
        case Expr::Binary: {
            Expr& l = *e.args[0];
            Expr& r = *e.args[1];
            if (l.type.isDate() || r.type.isDate()) {
                // date + n and n + date add days with ORA_DATE_ADD. With a date on the right, any
                // other operator gives ORA_DATE_DIFF, and date - n adds the negated number.
                if (e.op == "+") {
                    Expr& d = l.type.isDate() ? l : r;
                    Expr& n = l.type.isDate() ? r : l;
                    return "ORA_DATE_ADD(" + expr(d) + ", " + as(n, 'N') + ")";
                }
                if (r.type.isDate()) return "ORA_DATE_DIFF(" + expr(l) + ", " + expr(r) + ")";
                return "ORA_DATE_ADD(" + expr(l) + ", -(" + as(r, 'N') + "))";
            }
            // Division goes through ORA_DIV; other arithmetic reads both sides as numbers.
            if (e.op == "/") return "ORA_DIV(" + as(l, 'N') + ", " + as(r, 'N') + ")";
            return "(" + as(l, 'N') + " " + e.op + " " + as(r, 'N') + ")";
        }
        case Expr::Concat: return "ORA_CONCAT(" + as(*e.args[0], 'C') + ", " + as(*e.args[1], 'C') + ")";
        case Expr::And: return "(" + expr(*e.args[0]) + " AND " + expr(*e.args[1]) + ")";
        case Expr::Or: return "(" + expr(*e.args[0]) + " OR " + expr(*e.args[1]) + ")";
        case Expr::Not: return "(NOT " + expr(*e.args[0]) + ")";
        case Expr::Compare: return compare(e);
        case Expr::Func: return func(e);
        case Expr::Analytic: return analytic(e);
        case Expr::Case: {
            std::string out = "CASE";
            size_t i = 0;
            char rk = kindOf(e.type);
            char ok = 'A';
            // In CASE x WHEN ..., each WHEN value is converted to x's kind. A searched CASE writes
            // its conditions as they are, and every result is converted to the CASE's own kind.
            if (e.hasOperand) {
                out += " " + expr(*e.args[0]);
                ok = kindOf(e.args[0]->type);
                i = 1;
            }
            // CASE x WHEN 1 THEN 'a' ELSE 'b' END has the args x, 1, 'a' and 'b'. end is 3, the
            // loop writes the pair at 1, and the last argument is the ELSE.
            size_t end = e.args.size() - (e.hasElse ? 1 : 0);
            for (; i + 1 < end + 1 && i < end; i += 2) {
                out += " WHEN " + (e.hasOperand ? as(*e.args[i], ok) : expr(*e.args[i])) + " THEN " +
                       as(*e.args[i + 1], rk);
            }
            if (e.hasElse) out += " ELSE " + as(*e.args.back(), rk);
            return out + " END";
        }
        case Expr::Subquery: {
            Select& s = *e.sub;
            QueryBlock& b = *s.blocks.front();
            // Only a plain single-branch subquery gets the ORVIX_ONE wrapper. The wrapper is
            // stored before select so that block takes it for this subquery's select list.
            bool single = s.blocks.size() == 1 && !b.grouped && !b.distinct && b.rownumSlot < 0 && s.orderBy.empty();
            if (single) {
                // ORA-01427 when a single-row subquery finds more than one row.
                setItemWrapper([](size_t, Expr&, const std::string& sql) { return "ORVIX_ONE(" + sql + ")"; });
            }
            return "(" + select(s) + ")";
        }
        case Expr::Exists: return std::string(e.negated ? "(NOT EXISTS (" : "(EXISTS (") + select(*e.sub) + "))";
        case Expr::InList: {
            Expr& x = *e.args[0];
            // Each row on the list is compared as a whole, with its values converted to the kinds
            // of the matching left-hand values.
            if (x.kind == Expr::Row) {
                // (a, b) IN ((1, 2), (3, 4)): one row comparison per item.
                std::string xs = expr(x), list;
                for (size_t i = 1; i < e.args.size(); ++i) {
                    Expr& item = *e.args[i];
                    std::string row;
                    for (size_t j = 0; j < item.args.size(); ++j)
                        row += (j ? ", " : "") + as(*item.args[j], kindOf(x.args[j]->type));
                    list += (i > 1 ? " OR " : "") + xs + " = (" + row + ")";
                }
                return std::string(e.negated ? "(NOT (" : "((") + list + "))";
            }
            char k = kindOf(x.type);
            std::string list;
            for (size_t i = 1; i < e.args.size(); ++i) {
                Expr& item = *e.args[i];
                // With a bind on the left, the list is written as is, and the bind takes the first
                // item's kind.
                std::string s = x.kind == Expr::BindRef ? expr(item) : as(item, k);
                list += (i > 1 ? ", " : "") + s;
            }
            std::string xs = x.kind == Expr::BindRef && e.args.size() > 1 ? as(x, kindOf(e.args[1]->type)) : expr(x);
            // A ROWID on the left is compared through the table's row id column, with each item
            // passed through ORVIX_ROWID_ROW with the table's object number.
            if (x.kind == Expr::RowidRef) {
                xs = rowidColumn(*x.source);
                list.clear();
                for (size_t i = 1; i < e.args.size(); ++i)
                    list += (i > 1 ? ", " : "") + std::string("ORVIX_ROWID_ROW(") + std::to_string(x.source->objn) +
                            ", " + expr(*e.args[i]) + ")";
            }
            return "(" + xs + (e.negated ? " NOT IN (" : " IN (") + list + "))";
        }
        case Expr::InSub:
            return "(" + expr(*e.args[0]) + (e.negated ? " NOT IN (" : " IN (") + select(*e.sub) + "))";
        case Expr::Between: {
            Expr& x = *e.args[0];
            char k = kindOf(x.type);
            // A bind being tested takes the kind of the lower bound, and both bounds follow that
            // kind.
            if (x.kind == Expr::BindRef) k = kindOf(e.args[1]->type);
            return "(" + as(x, k) + (e.negated ? " NOT BETWEEN " : " BETWEEN ") + as(*e.args[1], k) + " AND " +
                   as(*e.args[2], k) + ")";
        }
        case Expr::Like: {
            std::string s = "ORA_LIKE(" + as(*e.args[0], 'C') + ", " + as(*e.args[1], 'C');
            if (e.args.size() > 2) s += ", " + as(*e.args[2], 'C');
            s += ")";
            return e.negated ? "(NOT " + s + ")" : s;
        }
        case Expr::IsNull:
            return "(" + expr(*e.args[0]) + (e.negated ? " IS NOT NULL)" : " IS NULL)");
        case Expr::Prior: {
            FromItem* f = nullptr;
            // Finds the CONNECT BY item among the columns of the PRIOR operand. While the item is
            // in prior_, columnOf writes its columns against "h". It is removed afterwards so that
            // later columns read the current row.
            std::function<void(Expr&)> find = [&](Expr& x) {
                if (x.kind == Expr::Column && x.source && x.source->hierarchical) f = x.source;
                for (auto& a : x.args) find(*a);
            };
            find(*e.args[0]);
            if (!f) return expr(*e.args[0]);
            prior_.insert(f);
            std::string s = expr(*e.args[0]);
            prior_.erase(f);
            return s;
        }
        case Expr::Cast: {
            Expr& x = *e.args[0];
            // CAST(NULL AS t) is NULL for any type.
            if (x.kind == Expr::Null) return "NULL";
            const SqlType& t = e.castType;
            if (t.isNumber()) {
                std::string v = as(x, 'N');
                // A precision above 0 with a scale other than -127 fits the number; otherwise the
                // value is only converted.
                if (t.precision > 0 && t.scale != -127)
                    return "ORA_FIT_NUMBER(" + v + ", " + std::to_string(t.precision) + ", " + std::to_string(t.scale) + ")";
                return v;
            }
            if (t.isDate()) return as(x, 'D');
            if (t.ora == kVarchar2) return "ORA_FIT_VARCHAR(" + as(x, 'C') + ", " + std::to_string(t.size) + ")";
            if (t.ora == kChar) return "ORA_FIT_CHAR(" + as(x, 'C') + ", " + std::to_string(t.size) + ")";
            // Any other target type leaves the value unchanged.
            return expr(x);
        }
        case Expr::Rownum: {
            QueryBlock* q = current_;
            while (q && q->rownumSlot < 0) q = q->parent;
            if (!q) return "0";
            return (inRownumFilter_ ? "ORVIX_RN_NEXT(" : "ORVIX_RN_CUR(") + param(q->rownumSlot) + ")";
        }
        case Expr::Level:
            // Inside the recursive query, the override set by source() stands in for LEVEL.
            if (!levelOverride_.empty()) return levelOverride_;
            return sqlIdent(alias(*e.source)) + ".\"LVL$\"";
        case Expr::RowidRef: {
            const FromItem& f = *e.source;
            // Unqualified, the row id is the bare rowid for named storage and "R" otherwise.
            // ORVIX_ROWID receives it along with the table's object number.
            std::string col = unqualified_ == &f ? (f.namedStorage ? "rowid" : "\"R\"") : rowidColumn(f);
            return "ORVIX_ROWID(" + std::to_string(f.objn) + ", " + col + ")";
        }
        case Expr::SeqRef:
            return std::string(e.op == "NEXTVAL" ? "ORVIX_NEXTVAL(" : "ORVIX_CURRVAL(") + std::to_string(e.seqObjn) + ")";
        case Expr::Sysdate: return "ORA_SYSDATE()";
        case Expr::UserFn: return "ORA_USER()";
        case Expr::UidFn: return "ORA_UID()";
        case Expr::Row: {
            std::string s;
            for (size_t i = 0; i < e.args.size(); ++i) s += (i ? ", " : "") + expr(*e.args[i]);
            return "(" + s + ")";
        }
    }
    // Reached only for a kind the switch does not name.
    return "NULL";
}

}  // namespace orvixdb::sql
