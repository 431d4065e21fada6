// Syntax tree of PL/SQL units. The parser fills the syntax fields; the
// compiler (names, types, embedded SQL) fills the annotations that the
// interpreter reads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvixdb/types.h"

namespace orvixdb {
class Statement;
}

namespace orvixdb::plsql {

struct Program;
struct Expr;
struct Stmt;
struct Block;
struct Subprogram;
struct RecordType;
using ExprP = std::unique_ptr<Expr>;
using StmtP = std::unique_ptr<Stmt>;
using StmtList = std::vector<StmtP>;

// A datatype as the compiler knows it.
struct DataType {
    enum Base : unsigned char { Unknown, Number, Varchar2, Char, Date, Boolean, Integer, Long, Raw, Rowid, Record };
    Base base = Unknown;
    int length = 0;      // VARCHAR2, CHAR, RAW: maximum length (0: none)
    int precision = -1;  // NUMBER(p, s)
    int scale = -1;
    int lower = 1, upper = 0;  // subtype range (NATURAL, POSITIVE ...); lower > upper: none
    bool notNull = false;
    std::shared_ptr<const RecordType> record;
    bool isChar() const { return base == Varchar2 || base == Char || base == Long; }
    bool isNumeric() const { return base == Number || base == Integer; }
};

struct RecordType {
    std::string name;
    std::vector<std::string> fields;
    std::vector<DataType> types;
    int find(const std::string& field) const {
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i] == field) return static_cast<int>(i);
        return -1;
    }
};

// A datatype as written: NUMBER(5,2), VARCHAR2(10), emp.sal%TYPE, dept%ROWTYPE, a record type's name.
struct TypeRef {
    std::vector<std::string> name;
    std::string attribute;  // "TYPE", "ROWTYPE" or empty
    int length = -1, precision = -1, scale = -1;
    int pos = 0;
};

struct Expr {
    enum Kind {
        // Syntax.
        Literal,
        Name,
        Bind,
        Negate,
        Arith,
        Concat,
        Compare,
        And,
        Or,
        Not,
        IsNull,
        Like,
        Between,
        In,
        // Resolved names.
        Var,
        SqlFunction,
        Call,
        CursorAttr,
        SqlAttr,
        SqlCode,
        SqlErrm,
        TriggerPredicate,  // INSERTING, UPDATING [('column')], DELETING: op
    };
    Kind kind = Literal;
    int pos = 0;
    std::string op;                     // operator; Name/Call: upper-case dotted name; attribute after '%'
    Value value;                        // Literal (booleans are Int 0/1 with type Boolean)
    std::vector<std::string> names;     // Name: the dotted parts
    std::vector<ExprP> args;            // operands or call arguments
    std::vector<std::string> argNames;  // named notation (same size as args; empty: positional)
    bool hasArgs = false;               // Name followed by a parenthesized list
    bool negated = false;               // NOT LIKE, NOT BETWEEN, NOT IN, IS NOT NULL
    int treeDepth = 1;                  // operator nesting below and at this node

    // Annotations.
    DataType type;
    int level = -1, slot = -1, field = -1;  // Var: the frame level and slot, the record field (-1: all)
    Subprogram* callee = nullptr;           // Call
    Program* program = nullptr;             // Call of stored code: the unit's program
    int cursor = -1;                        // CursorAttr: the cursor's slot (-1 with op: SQL%)
    std::shared_ptr<Statement> sql;         // SqlFunction: SELECT f(:1, ...) FROM DUAL
    std::string sqlText;
};

struct Param {
    std::string name;
    bool in = true, out = false;
    TypeRef type;
    ExprP defaultValue;
    int pos = 0;
    // Annotation.
    DataType resolved;
};

// SQL text inside PL/SQL: a range of the unit's text, with the ranges of
// INTO clauses left out.
struct SqlText {
    int from = 0, to = 0;
    std::vector<std::pair<int, int>> cut;
    // DML ... RETURNING ... INTO targets: the range of the targets, which the
    // SQL layer receives as placeholders.
    int returningFrom = -1, returningTo = -1;
};

struct Decl {
    enum Kind { Variable, Exception, Cursor, RecordTypeDecl, Procedure, ExceptionInit };
    Kind kind = Variable;
    std::string name;
    int pos = 0;
    bool constant = false, notNull = false;
    TypeRef type;
    ExprP init;
    // Cursor: parameters and query; RecordTypeDecl: fields (as parameters).
    std::vector<Param> params;
    SqlText query;
    // Procedure and function.
    std::shared_ptr<Subprogram> sub;
    // PRAGMA EXCEPTION_INIT(name, code).
    int errorCode = 0;
    // Annotation: a variable's type.
    DataType resolvedType;
};

struct Handler {
    std::vector<std::string> names;  // exception names; "OTHERS"
    std::vector<int> namePos;
    StmtList body;
    int pos = 0;
    // Annotation: the exceptions' identities (error code, or user exception id).
    std::vector<int64_t> ids;
};

struct Block {
    std::string label;
    std::vector<Decl> decls;
    StmtList body;
    std::vector<Handler> handlers;
    int pos = 0;
    int endPos = 0;
    // Annotations: per declaration, its slot (variables, cursors) or exception id.
    std::vector<int> slots;
};

struct Subprogram {
    std::string name;
    bool function = false;
    std::vector<Param> params;
    TypeRef returns;
    std::unique_ptr<Block> body;  // null for a forward declaration
    int pos = 0;
    // Annotations.
    DataType returnType;
    int level = 0;                     // frame level of its body
    int frameSize = 0;                 // slots its frame holds
    int cursorCount = 0;               // cursors its frame holds
    Subprogram* definition = nullptr;  // forward declaration: the body
};

// An embedded SQL statement, compiled against the names in scope.
struct SqlStatement {
    SqlText text;
    std::string sql;             // the SQL as sent to the SQL layer
    std::vector<ExprP> binds;    // per bind name of the compiled statement: what it reads
    std::vector<int> returning;  // per bind name: the RETURNING INTO target it fills, or -1
    std::shared_ptr<Statement> compiled;
    int64_t catalogStamp = -1, rolesStamp = -1;
    std::vector<std::string> locals;  // the names given to the SQL layer as PL/SQL variables
    int scopeLevel = 0;
};

struct Stmt {
    enum Kind {
        Goto,
        Null,
        Assign,
        If,
        Loop,
        While,
        ForRange,
        ForCursor,
        Exit,
        Return,
        Raise,
        Call,
        Nested,
        Sql,
        SelectInto,
        Open,
        Fetch,
        Close,
        ExecuteImmediate,
    };
    Kind kind = Null;
    int pos = 0;
    std::string label;               // loops: <<label>>
    ExprP target, value;             // Assign; ExecuteImmediate: value is the text; Exit: value is WHEN
    std::vector<ExprP> conditions;   // If: one per branch
    std::vector<StmtList> branches;  // If: per condition, then the ELSE part when given
    StmtList body;                   // loops
    std::string var;                 // FOR loop index / record
    int varPos = 0;
    bool reverse = false;
    ExprP low, high;                    // ForRange; While: low is the condition
    ExprP cursor;                       // ForCursor, Open, Fetch, Close: the cursor (with its arguments)
    std::unique_ptr<SqlStatement> sql;  // Sql, SelectInto, ForCursor over (SELECT ...)
    std::vector<ExprP> into;            // SelectInto, Fetch, ExecuteImmediate INTO
    std::vector<ExprP> usingArgs;       // ExecuteImmediate USING
    std::vector<int> usingModes;        // 1 IN, 2 OUT, 3 IN OUT
    std::unique_ptr<Block> block;       // Nested
    // Annotations.
    int slot = -1;                              // loop variable's slot
    int loopId = 0;                             // loops: their id; Exit: the loop it leaves; Goto: its target
    int gotoId = 0;                             // a labelled statement: its id as a GOTO target
    int64_t exceptionId = 0;                    // Raise
    std::shared_ptr<const RecordType> rowType;  // ForCursor
};

}  // namespace orvixdb::plsql
