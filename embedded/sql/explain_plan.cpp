// EXPLAIN PLAN: the statement is compiled as if it were run, and the plan
// SQLite chose for its translation is written into the plan table in Oracle's
// vocabulary (TABLE ACCESS FULL, INDEX RANGE SCAN, NESTED LOOPS, SORT ...),
// one row per step with ID, PARENT_ID and POSITION forming the tree.
#include <cctype>
#include <map>
#include <regex>

#include "catalog/dictionary.h"
#include "orvixdb/errors.h"
#include "orvixdb/sqlite_util.h"
#include "statement_compilers.h"
#include "statements.h"

namespace orvixdb::sql {

namespace {

// Plan tree in plan-table terms; an empty operation means no node.
struct PlanNode {
    std::string operation, options, owner, name;
    std::vector<PlanNode> kids;
};

// One EXPLAIN QUERY PLAN row: its id, its parent's id (0 at the top level) and the detail text.
struct EqpRow {
    int id, parent;
    std::string detail;
};

bool startsWith(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// Object number of an internal SQLite name "T123" / "I123"; 0 otherwise.
int64_t internalObjn(const std::string& name, char kind) {
    // Needs the kind letter followed only by digits, e.g. T57 gives 57, while T5x or a lone T
    // gives 0.
    if (name.size() < 2 || name[0] != kind) return 0;
    for (size_t i = 1; i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
    return std::stoll(name.substr(1));
}

class PlanBuilder {
public:
    // The alias map and all plan rows are read up front; level then builds the tree from rows_.
    PlanBuilder(sqlite3* db, const std::string& sqliteSql) : db_(db) {
        // FROM items are written as "table" "aN" (DML: "table" AS "aN").
        static const std::regex item(R"re("([^"]+)"\s+(?:AS\s+)?"(a[0-9]+)")re");
        // e.g. FROM "T57" "a1" maps a1 to T57, so plan rows naming a1 can be traced back to the
        // table.
        for (std::sregex_iterator it(sqliteSql.begin(), sqliteSql.end(), item), end; it != end; ++it)
            aliases_.emplace((*it)[2].str(), (*it)[1].str());
        SqlStmt q(db, "EXPLAIN QUERY PLAN " + sqliteSql);
        while (q.step()) {
            // Older SQLite releases write "SCAN TABLE x" for "SCAN x".
            std::string detail = q.text(3);
            for (std::string_view verb : {"SCAN TABLE ", "SEARCH TABLE "})
                if (startsWith(detail, verb)) detail.erase(verb.size() - 6, 6);
            // Columns 0, 1 and 3 are the id, parent and detail.
            rows_.push_back({static_cast<int>(q.i64(0)), static_cast<int>(q.i64(1)), detail});
        }
    }

    // Builds the node for parent's children in the order SQLite listed them. CO-ROUTINE and
    // MATERIALIZE rows become VIEW nodes stored by name, and a later SCAN of that name uses the
    // stored VIEW instead of a table access.
    PlanNode level(int parent) {
        std::vector<PlanNode> loops, subqueries;
        std::vector<std::string> sorts;
        for (const auto& r : rows_) {
            if (r.parent != parent) continue;
            const std::string& d = r.detail;
            // Constant-row scans add nothing to the tree.
            if (startsWith(d, "SCAN CONSTANT ROW")) continue;
            if (startsWith(d, "SCAN ") || startsWith(d, "SEARCH ")) {
                std::string target = word(d, d.find(' ') + 1);
                auto v = views_.find(target);
                if (v != views_.end()) loops.push_back(v->second);
                else loops.push_back(access(d, target));
            } else if (startsWith(d, "CO-ROUTINE ") || startsWith(d, "MATERIALIZE ")) {
                PlanNode view{"VIEW", "", "", "", {}};
                PlanNode inner = level(r.id);
                if (!inner.operation.empty()) view.kids.push_back(std::move(inner));
                views_[word(d, d.find(' ') + 1)] = std::move(view);
            } else if (startsWith(d, "USE TEMP B-TREE FOR ")) {
                // A run of ORDER BY temp trees adds only one ORDER BY sort, while each GROUP BY or
                // DISTINCT adds its own.
                if (d.find("GROUP BY") != std::string::npos) sorts.push_back("GROUP BY");
                else if (d.find("DISTINCT") != std::string::npos) sorts.push_back("UNIQUE");
                else if (sorts.empty() || sorts.back() != "ORDER BY") sorts.push_back("ORDER BY");
            } else if (d.find("SUBQUERY") != std::string::npos && !startsWith(d, "LEFT-MOST")) {
                // Subqueries other than the left-most branch of a compound become children of a
                // FILTER.
                PlanNode sub = level(r.id);
                if (!sub.operation.empty()) subqueries.push_back(std::move(sub));
            } else if (startsWith(d, "COMPOUND QUERY")) {
                loops.push_back(compound(r.id));
            } else {
                PlanNode inner = level(r.id);
                if (!inner.operation.empty()) loops.push_back(std::move(inner));
            }
        }
        PlanNode result;
        // Loops fold to the left: scans a, b, c give NESTED LOOPS(NESTED LOOPS(a, b), c).
        for (auto& l : loops) {
            if (result.operation.empty()) result = std::move(l);
            else result = PlanNode{"NESTED LOOPS", "", "", "", {std::move(result), std::move(l)}};
        }
        if (!subqueries.empty()) {
            PlanNode filter{"FILTER", "", "", "", {}};
            if (!result.operation.empty()) filter.kids.push_back(std::move(result));
            for (auto& s : subqueries) filter.kids.push_back(std::move(s));
            result = std::move(filter);
        }
        // Sorts wrap in the order found, so GROUP BY then ORDER BY puts SORT ORDER BY above SORT
        // GROUP BY.
        for (const auto& s : sorts) result = PlanNode{"SORT", s, "", "", {std::move(result)}};
        return result;
    }

private:
    // The text from at up to the next space, or to the end.
    static std::string word(const std::string& d, size_t at) {
        size_t end = d.find(' ', at);
        return d.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }

    // Internal T/I names map to the catalog owner and name; an automatic index maps to SYS with no
    // name, anything else to SYS with its SQLite name.
    std::pair<std::string, std::string> oracleName(const std::string& sqlName, char kind) {
        if (int64_t objn = internalObjn(sqlName, kind)) {
            if (auto o = cat::objectById(db_, objn)) return {o->owner, o->name};
        }
        if (startsWith(sqlName, "sqlite_autoindex_")) return {"SYS", ""};
        return {"SYS", sqlName};
    }

    // An index probe is a unique scan when a unique index has every column
    // compared with "=".
    bool uniqueProbe(const std::string& index, const std::string& detail) {
        // False unless the name is an internal index name and the detail holds a parenthesised
        // condition.
        int64_t objn = internalObjn(index, 'I');
        auto open = detail.find('('), close = detail.rfind(')');
        if (!objn || open == std::string::npos || close == std::string::npos || close < open) return false;
        SqlStmt u(db_, "SELECT \"PROPERTY\", (SELECT COUNT(*) FROM \"ICOL$\" c WHERE c.\"OBJ#\" = i.\"OBJ#\") "
                       "FROM \"IND$\" i WHERE i.\"OBJ#\" = ?");
        u.bind(1, objn);
        // Requires bit 1 of IND$.PROPERTY; the second column counts the index's ICOL$ rows.
        if (!u.step() || (u.i64(0) & 1) == 0) return false;
        std::string cond = detail.substr(open + 1, close - open - 1);
        int terms = 0;
        // e.g. (C1=? AND C2=?) gives two equality terms, a unique scan if the index has two
        // columns; a term like C1>=? contains '>' and fails.
        for (size_t at = 0;;) {
            size_t next = cond.find(" AND ", at);
            std::string term = cond.substr(at, next == std::string::npos ? std::string::npos : next - at);
            if (term.find('=') == std::string::npos || term.find_first_of("<>") != std::string::npos) return false;
            ++terms;
            if (next == std::string::npos) break;
            at = next + 5;
        }
        return terms == u.i64(1);
    }

    PlanNode access(const std::string& d, const std::string& target) {
        auto a = aliases_.find(target);
        auto [owner, name] = oracleName(a == aliases_.end() ? target : a->second, 'T');
        PlanNode table{"TABLE ACCESS", "FULL", owner, name, {}};
        // Virtual tables become FIXED TABLE FULL; rowid lookups become TABLE ACCESS BY USER ROWID.
        if (d.find(" VIRTUAL TABLE") != std::string::npos) return PlanNode{"FIXED TABLE", "FULL", owner, name, {}};
        if (d.find(" USING INTEGER PRIMARY KEY") != std::string::npos || d.find(" USING ROWID") != std::string::npos) {
            table.options = "BY USER ROWID";
            return table;
        }
        auto at = d.find(" INDEX ");
        // Without an index, or with an automatic one, the access is a full table scan.
        if (at == std::string::npos || d.find(" AUTOMATIC ") != std::string::npos) return table;
        // +7 skips " INDEX ", which also finds the name after COVERING INDEX.
        std::string index = word(d, at + 7);
        auto [iowner, iname] = oracleName(index, 'I');
        bool search = startsWith(d, "SEARCH ");
        // SEARCH gives a UNIQUE or RANGE SCAN, SCAN a FULL SCAN.
        PlanNode probe{"INDEX", search ? (uniqueProbe(index, d) ? "UNIQUE SCAN" : "RANGE SCAN") : "FULL SCAN",
                       iowner, iname, {}};
        // A covering index needs no table access, so the index node stands alone; otherwise it
        // becomes the child of TABLE ACCESS BY INDEX ROWID.
        if (d.find(" COVERING INDEX ") != std::string::npos) return probe;
        table.options = "BY INDEX ROWID";
        table.kids.push_back(std::move(probe));
        return table;
    }

    // UNION ALL appends branches; UNION sorts the whole for uniqueness;
    // MINUS and INTERSECT compare sorted branches.
    PlanNode compound(int id) {
        // Children of the COMPOUND QUERY row are folded in order onto acc, starting from the
        // LEFT-MOST branch.
        PlanNode acc;
        for (const auto& r : rows_) {
            if (r.parent != id) continue;
            PlanNode branch = level(r.id);
            if (startsWith(r.detail, "LEFT-MOST")) {
                acc = std::move(branch);
            } else if (startsWith(r.detail, "UNION ALL")) {
                // UNION ALL is tested before UNION because both share that prefix.
                if (acc.operation != "UNION-ALL") acc = PlanNode{"UNION-ALL", "", "", "", {std::move(acc)}};
                acc.kids.push_back(std::move(branch));
            } else if (startsWith(r.detail, "UNION")) {
                // Consecutive UNIONs extend one UNION-ALL under a single SORT UNIQUE; front()
                // exists because that SORT is built with one child.
                if (acc.operation == "SORT" && acc.options == "UNIQUE" && acc.kids.front().operation == "UNION-ALL") {
                    acc.kids.front().kids.push_back(std::move(branch));
                } else {
                    PlanNode all{"UNION-ALL", "", "", "", {std::move(acc), std::move(branch)}};
                    acc = PlanNode{"SORT", "UNIQUE", "", "", {std::move(all)}};
                }
            } else {
                // Any other branch is treated as EXCEPT or INTERSECT: both sides are sorted unique
                // under MINUS or INTERSECTION.
                std::string op = startsWith(r.detail, "EXCEPT") ? "MINUS" : "INTERSECTION";
                PlanNode left{"SORT", "UNIQUE", "", "", {std::move(acc)}};
                PlanNode right{"SORT", "UNIQUE", "", "", {std::move(branch)}};
                acc = PlanNode{op, "", "", "", {std::move(left), std::move(right)}};
            }
        }
        return acc;
    }

    sqlite3* db_;
    std::vector<EqpRow> rows_;
    std::map<std::string, std::string> aliases_;  // SQLite alias -> table
    std::map<std::string, PlanNode> views_;       // materialized subqueries by name
};

struct PlanRow {
    const PlanNode* node;
    int id, parent, position;
};

// Pre-order numbering: a node's id is its index in out and its children get positions 1, 2 and so
// on; the stored pointers are valid only while the tree lives.
void number(const PlanNode& n, int parent, int position, std::vector<PlanRow>& out) {
    int id = static_cast<int>(out.size());
    out.push_back({&n, id, parent, position});
    int pos = 0;
    for (const auto& k : n.kids) number(k, id, ++pos, out);
}

std::string quotedName(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) {
        std::string q = "\"";
        // Embedded double quotes are doubled, and parts are joined with dots, e.g. S and PT give
        // "S"."PT".
        for (char c : p) q += c == '"' ? std::string("\"\"") : std::string(1, c);
        out += (out.empty() ? "" : ".") + q + "\"";
    }
    return out;
}

}  // namespace

std::unique_ptr<Statement> compileExplainPlan(SessionContext& s, Parser& p, std::string_view text) {
    p.next();  // EXPLAIN
    p.expect("PLAN", 905);
    Value statementId = Value::null();
    if (p.accept("SET")) {
        p.expect("STATEMENT_ID", 905);
        p.expectOp("=", 905);
        // The statement id must be a string literal; any other token fails with 1780.
        if (p.peek().kind != Tok::String) p.fail(1780);
        statementId = Value::text(p.next().text);
    }
    std::vector<std::string> into{"PLAN_TABLE"};
    if (p.accept("INTO")) into = p.qualifiedName();
    p.expect("FOR", 905);
    int start = p.peek().pos;
    const Token& first = p.peek();
    // A leading parenthesis counts as a query; only SELECT, INSERT, UPDATE and DELETE are
    // accepted.
    const char* kind = first.is("SELECT") || first.isOp("(") ? "SELECT STATEMENT"
                       : first.is("INSERT")                 ? "INSERT STATEMENT"
                       : first.is("UPDATE")                 ? "UPDATE STATEMENT"
                       : first.is("DELETE")                 ? "DELETE STATEMENT"
                                                            : nullptr;
    if (!kind) p.fail(900);
    std::string innerText(text.substr(static_cast<size_t>(start)));
    std::unique_ptr<Statement> inner;
    try {
        // The inner statement is compiled from its own text, so error offsets are relative to
        // start and are shifted back into the whole text.
        inner = compile(s, innerText);
    } catch (OraError& e) {
        if (e.offset() >= 0) e.setOffset(e.offset() + start);
        throw;
    }
    // Only statements that expose their SQLite translation can be explained; others give 900.
    auto* base = dynamic_cast<StatementBase*>(inner.get());
    const std::string* sqliteSql = base ? base->sqliteText() : nullptr;
    if (!sqliteSql) throw oraErrorAt(start, 900);
    std::string sqlText = *sqliteSql;
    std::string table = quotedName(into);

    return std::make_unique<ActionStatement>(
        kStmtUnknown, kFnExplain, std::vector<std::string>{},
        [&s, sqlText, table, statementId, kind](std::vector<Value>&) {
            // The plan is rebuilt on each run, from SQLite's plan for the translation at that
            // moment.
            PlanBuilder builder(s.db(), sqlText);
            PlanNode root{kind, "", "", "", {}};
            // Top-level plan rows have parent 0; an empty body leaves only the statement row.
            PlanNode body = builder.level(0);
            if (!body.operation.empty()) root.kids.push_back(std::move(body));
            std::vector<PlanRow> rows;
            number(root, -1, 0, rows);
            std::unique_ptr<Statement> insert;
            try {
                // The INSERT goes through the normal compiler, so the plan table is resolved by
                // name; 942 from it becomes 2404.
                insert = compile(s, "INSERT INTO " + table +
                                        " (STATEMENT_ID, TIMESTAMP, OPERATION, OPTIONS, OBJECT_OWNER, OBJECT_NAME, "
                                        "OPTIMIZER, ID, PARENT_ID, POSITION) "
                                        "VALUES (:1, SYSDATE, :2, :3, :4, :5, :6, :7, :8, :9)");
            } catch (const OraError& e) {
                if (e.code() == 942) throw oraError(2404);
                throw;
            }
            auto textOrNull = [](const std::string& v) { return v.empty() ? Value::null() : Value::text(v); };
            for (const auto& r : rows) {
                // Only the root row, id 0, gets CHOOSE as optimizer, no PARENT_ID and no POSITION.
                std::vector<Value> values{statementId,
                                          Value::text(r.node->operation),
                                          textOrNull(r.node->options),
                                          textOrNull(r.node->owner),
                                          textOrNull(r.node->name),
                                          r.id == 0 ? Value::text("CHOOSE") : Value::null(),
                                          Value::integer(r.id),
                                          r.parent < 0 ? Value::null() : Value::integer(r.parent),
                                          r.id == 0 ? Value::null() : Value::integer(r.position)};
                insert->execute(values);
            }
        });
}

}  // namespace orvixdb::sql
