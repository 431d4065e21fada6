// Syntax tree of SQL statements. The parser fills the syntax fields; the
// resolver fills the annotations (types, bindings to FROM items); the
// generator only reads both (what it works out while writing SQLite SQL is
// its own state).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvixdb/types.h"

namespace orvixdb::sql {

// An Oracle type as inferred for an expression or declared for a column.
struct SqlType {
    int ora = kNumber;   // OraType code
    int size = 22;       // bytes
    int precision = 0;
    int scale = -127;    // -127: NUMBER without scale (computed values, unconstrained columns)
    bool nullable = true;

    static SqlType number() { return {}; }
    static SqlType numberPS(int p, int s) { return {kNumber, 22, p, s, true}; }
    static SqlType varchar(int n) { return {kVarchar2, n, 0, 0, true}; }
    static SqlType fixedChar(int n) { return {kChar, n, 0, 0, true}; }
    static SqlType date() { return {kDate, 7, 0, 0, true}; }
    static SqlType rowid() { return {kRowid, 18, 0, 0, true}; }
    bool isChar() const { return ora == kVarchar2 || ora == kChar || ora == kLong; }
    bool isNumber() const { return ora == kNumber; }
    bool isDate() const { return ora == kDate; }
};

struct Select;
struct QueryBlock;
struct FromItem;

// The OVER clause of an analytic function. The Analytic expression's args
// hold, in this order: the function call, the PARTITION BY expressions, the
// ORDER BY expressions, then the offsets of those frame bounds that have one.
struct WindowSpec {
    enum Bound { None, UnboundedPreceding, Preceding, CurrentRow, Following, UnboundedFollowing };
    struct Key {
        bool desc = false;
        int nulls = 0;  // 0 default, 1 NULLS FIRST, 2 NULLS LAST
    };
    size_t partitions = 0;
    std::vector<Key> order;
    std::string units;  // ROWS, RANGE, or empty without a frame
    Bound start = None;
    Bound end = None;  // None: the frame names its start only
    int framePos = 0;
};

struct Expr {
    // clang-format off
    enum Kind {
        Null, Num, Str, BindRef, Column, Unary, Binary, Concat, And, Or, Not, Compare, Func, Case, Subquery,
        Exists, InList, InSub, Between, Like, IsNull, Prior, Cast, Rownum, Level, RowidRef, SeqRef, Sysdate,
        UserFn, UidFn, Row, Analytic,
    };
    // clang-format on
    Kind kind = Null;
    int pos = 0;                        // offset of the first token
    std::string op;                     // operator, function name, literal text
    std::vector<std::string> names;     // Column: [schema.][table.]column
    std::vector<std::unique_ptr<Expr>> args;
    std::unique_ptr<Select> sub;
    bool negated = false;               // NOT IN / NOT BETWEEN / NOT LIKE / IS NOT NULL / NOT EXISTS
    bool distinct = false;              // aggregate DISTINCT
    bool star = false;                  // COUNT(*)
    bool outerJoin = false;             // column (+)
    bool hasOperand = false;            // simple CASE
    bool hasElse = false;
    SqlType castType;                   // CAST target
    std::unique_ptr<WindowSpec> window;  // Analytic: its OVER clause

    // Annotations.
    SqlType type;
    FromItem* source = nullptr;         // Column / RowidRef / Level: the FROM item
    int colIndex = -1;
    int bindIndex = -1;                 // BindRef: index into the statement's bind names
    int64_t seqObjn = 0;
    bool aggregate = false;             // Func: aggregate function
};

using ExprPtr = std::unique_ptr<Expr>;

struct SelectItem {
    ExprPtr expr;
    std::string alias;                  // explicit alias, or empty
    std::string name;                   // describe name
    bool star = false;                  // * or t.*
    std::vector<std::string> starQualifier;
    int pos = 0;
};

struct FromItem {
    // Syntax.
    std::vector<std::string> name;      // [schema.]object
    std::unique_ptr<Select> sub;        // subquery in FROM
    std::string alias;
    int pos = 0;

    // Resolution.
    struct Col {
        std::string name;
        SqlType type;
        std::string sqlName;
        int joinColumn = 0;   // named by USING (1) or matched by a NATURAL join (2): never qualified
        bool hidden = false;  // the later item's copy of such a column: names reach the earlier one's
        // RIGHT and FULL joins: the value is the first non-NULL of this column and these.
        std::vector<std::pair<const FromItem*, int>> coalesce;
    };
    // An ANSI join of this item to the items before it (up to the last comma).
    struct UsingPair {
        FromItem* left;
        int leftCol;
        int rightCol;
    };
    std::string join;  // INNER, LEFT, RIGHT, FULL, CROSS; empty after a comma
    bool natural = false;
    ExprPtr on;
    std::vector<std::pair<std::string, int>> usingCols;  // name, offset
    std::vector<UsingPair> usingPairs;                   // resolved USING or NATURAL columns
    int joinPos = 0;
    double samplePercent = 0;  // SAMPLE (n); 0 when absent
    std::string sqlAlias;
    std::string sqlTable;               // base table's SQLite name
    std::vector<Col> cols;
    int64_t objn = 0;                   // base table object number (0 for views and subqueries)
    bool namedStorage = false;
    std::string owner, objectName;      // resolved object
    std::unique_ptr<Select> view;       // expanded view text
    bool hierarchical = false;          // source of CONNECT BY
};

struct QueryBlock {
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<std::unique_ptr<FromItem>> from;
    ExprPtr where, startWith, connectBy, having;
    std::vector<ExprPtr> groupBy;
    // GROUP BY with ROLLUP or CUBE: its elements in order, each a kind ('E' a
    // plain expression, 'R' ROLLUP, 'C' CUBE) and how many of groupBy it holds.
    std::vector<std::pair<char, size_t>> groupingSets;
    int pos = 0;

    // Annotations.
    bool grouped = false;               // GROUP BY or aggregates
    int rownumSlot = -1;                // ROWNUM counter parameter, -1 when unused
    QueryBlock* parent = nullptr;       // enclosing block for correlated names
    std::vector<SqlType> outTypes;
    std::vector<std::string> outNames;
};

struct OrderItem {
    ExprPtr expr;
    bool desc = false;
    int nulls = 0;                      // 0 default, 1 NULLS FIRST, 2 NULLS LAST
    int position = 0;                   // resolved select-list position (1-based), 0 when an expression
};

struct Select {
    std::vector<std::unique_ptr<QueryBlock>> blocks;
    std::vector<std::string> setOps;    // UNION, UNION ALL, MINUS, INTERSECT between blocks
    std::vector<OrderItem> orderBy;
    bool forUpdate = false;
    bool nowait = false;
    std::vector<std::vector<std::string>> forUpdateOf;
    int pos = 0;
};

struct InsertStmt {
    std::vector<std::string> table;
    std::string alias;
    int tablePos = 0;
    std::vector<std::pair<std::string, int>> columns;   // name, offset
    std::vector<ExprPtr> values;
    std::unique_ptr<Select> query;
    std::vector<ExprPtr> returning;
    std::vector<std::string> into;                      // bind names
};

struct Assignment {
    std::vector<std::pair<std::string, int>> columns;   // one, or several for (a, b) = (subquery)
    ExprPtr value;
};

struct UpdateStmt {
    std::vector<std::string> table;
    std::string alias;
    int tablePos = 0;
    std::vector<Assignment> sets;
    ExprPtr where;
    std::vector<ExprPtr> returning;
    std::vector<std::string> into;
};

struct DeleteStmt {
    std::vector<std::string> table;
    std::string alias;
    int tablePos = 0;
    ExprPtr where;
    std::vector<ExprPtr> returning;
    std::vector<std::string> into;
};

}  // namespace orvixdb::sql
