// The table of Oracle's built-in SQL functions (argument counts and kinds,
// result types) and the lookups the resolver and generator make in it.
#include "builtins.h"

#include <map>

namespace orvixdb::sql {

namespace {

const std::map<std::string, Builtin>& table() {
    static const std::map<std::string, Builtin> t = [] {
        std::map<std::string, Builtin> m;
        auto add = [&m](const char* n, int mn, int mx, const char* kinds, bool agg = false) {
            m[n] = Builtin{n, mn, mx, kinds, agg};
        };
        add("COUNT", 1, 1, "A", true);
        add("SUM", 1, 1, "N", true);
        add("AVG", 1, 1, "N", true);
        add("MIN", 1, 1, "A", true);
        add("MAX", 1, 1, "A", true);
        add("VARIANCE", 1, 1, "N", true);
        add("STDDEV", 1, 1, "N", true);
        // Analytic functions: only with OVER (...).
        auto analytic = [&m](const char* n, int mn, int mx, const char* kinds) {
            m[n] = Builtin{n, mn, mx, kinds, false, true};
        };
        for (const char* f : {"ROW_NUMBER", "RANK", "DENSE_RANK", "PERCENT_RANK", "CUME_DIST"}) analytic(f, 0, 0, "");
        analytic("NTILE", 1, 1, "N");
        analytic("RATIO_TO_REPORT", 1, 1, "N");
        analytic("LAG", 1, 3, "ANA");
        analytic("LEAD", 1, 3, "ANA");
        analytic("FIRST_VALUE", 1, 1, "A");
        analytic("LAST_VALUE", 1, 1, "A");
        add("NVL", 2, 2, "A");
        add("COALESCE", 2, -1, "A");
        add("NULLIF", 2, 2, "A");
        add("GROUPING", 1, 1, "A", true);
        add("NVL2", 3, 3, "A");
        add("DECODE", 3, -1, "A");
        add("GREATEST", 1, -1, "A");
        add("LEAST", 1, -1, "A");
        add("VSIZE", 1, 1, "A");
        add("TO_CHAR", 1, 3, "ACC");
        add("TO_NUMBER", 1, 3, "C");
        add("TO_DATE", 1, 3, "C");
        add("SUBSTR", 2, 3, "CN");
        add("SUBSTRB", 2, 3, "CN");
        add("INSTR", 2, 4, "CCN");
        add("INSTRB", 2, 4, "CCN");
        add("LENGTH", 1, 1, "C");
        add("LENGTHB", 1, 1, "C");
        add("LPAD", 2, 3, "CNC");
        add("RPAD", 2, 3, "CNC");
        add("LTRIM", 1, 2, "C");
        add("RTRIM", 1, 2, "C");
        add("TRIM", 1, 3, "C");
        add("UPPER", 1, 1, "C");
        add("LOWER", 1, 1, "C");
        add("INITCAP", 1, 1, "C");
        add("NLS_UPPER", 1, 2, "C");
        add("NLS_LOWER", 1, 2, "C");
        add("NLS_INITCAP", 1, 2, "C");
        add("REPLACE", 2, 3, "C");
        add("TRANSLATE", 3, 3, "C");
        add("CONCAT", 2, 2, "C");
        add("CHR", 1, 1, "N");
        add("ASCII", 1, 1, "C");
        add("ROUND", 1, 2, "AA");
        add("TRUNC", 1, 2, "AA");
        add("MOD", 2, 2, "N");
        add("ABS", 1, 1, "N");
        add("SIGN", 1, 1, "N");
        add("CEIL", 1, 1, "N");
        add("FLOOR", 1, 1, "N");
        add("POWER", 2, 2, "N");
        add("SQRT", 1, 1, "N");
        add("EXP", 1, 1, "N");
        add("LN", 1, 1, "N");
        add("LOG", 2, 2, "N");
        add("BITAND", 2, 2, "N");
        add("ADD_MONTHS", 2, 2, "DN");
        add("MONTHS_BETWEEN", 2, 2, "D");
        add("LAST_DAY", 1, 1, "D");
        add("NEXT_DAY", 2, 2, "DC");
        add("USERENV", 1, 1, "C");
        add("SOUNDEX", 1, 1, "C");
        add("RAWTOHEX", 1, 1, "A");
        add("HEXTORAW", 1, 1, "C");
        add("ROWIDTOCHAR", 1, 1, "A");
        add("CHARTOROWID", 1, 1, "C");
        for (const char* f : {"SIN", "COS", "TAN", "SINH", "COSH", "TANH", "ASIN", "ACOS", "ATAN"}) add(f, 1, 1, "N");
        add("ATAN2", 2, 2, "N");
        // The row id functions of DBMS_ROWID that SQL may call.
        for (const char* f : {"ROWID_OBJECT", "ROWID_RELATIVE_FNO", "ROWID_BLOCK_NUMBER", "ROWID_ROW_NUMBER",
                              "ROWID_TYPE"})
            add((std::string("DBMS_ROWID.") + f).c_str(), 1, 1, "A");
        return m;
    }();
    return t;
}

SqlType varcharOf(const SqlType& t) {
    if (t.isChar()) return SqlType::varchar(t.size > 0 ? t.size : 1);
    if (t.isDate()) return SqlType::varchar(75);
    return SqlType::varchar(40);
}

}  // namespace

const Builtin* findBuiltin(const std::string& name) {
    // Package functions may be named with their owner: SYS.DBMS_ROWID.ROWID_TYPE.
    auto it = table().find(name.compare(0, 4, "SYS.") == 0 && name.find('.', 4) != std::string::npos
                               ? name.substr(4) : name);
    return it == table().end() ? nullptr : &it->second;
}

char builtinArgKind(const Builtin& b, size_t i) {
    if (b.kinds.empty()) return 'A';
    return i < b.kinds.size() ? b.kinds[i] : b.kinds.back();
}

SqlType builtinResultType(const Builtin& b, const std::vector<ExprPtr>& args) {
    const std::string& n = b.name;
    auto arg = [&](size_t i) { return i < args.size() ? args[i]->type : SqlType::varchar(4000); };
    SqlType t;
    if (n == "COUNT") {
        t = SqlType::number();
        t.nullable = false;
        return t;
    }
    if (n == "ROW_NUMBER" || n == "RANK" || n == "DENSE_RANK" || n == "NTILE") {
        t = SqlType::number();
        t.nullable = false;
        return t;
    }
    if (n == "LAG" || n == "LEAD" || n == "FIRST_VALUE" || n == "LAST_VALUE") {
        t = arg(0);
        if (t.ora == kChar) t.ora = kVarchar2;
        if (args.empty() || args[0]->kind == Expr::Null) t = SqlType::varchar(0);
        t.nullable = true;
        return t;
    }
    if (n == "MIN" || n == "MAX") {
        t = arg(0);
        if (t.ora == kChar) t.ora = kVarchar2;
        t.nullable = true;
        return t;
    }
    if (n == "NVL" || n == "GREATEST" || n == "LEAST") {
        t = arg(0);
        if (t.ora == kChar) t.ora = kVarchar2;
        if (t.isChar()) for (const auto& a : args) t.size = std::max(t.size, varcharOf(a->type).size);
        if (t.isNumber()) { t.precision = 0; t.scale = -127; }
        t.nullable = n != "NVL" || args.size() < 2 || args[1]->type.nullable;
        return t;
    }
    if (n == "GROUPING") {
        t = SqlType::number();
        t.nullable = false;
        return t;
    }
    if (n == "NULLIF") {
        t = arg(0);
        if (t.ora == kChar) t.ora = kVarchar2;
        t.nullable = true;
        return t;
    }
    if (n == "COALESCE") {
        // The type of the first argument that is not NULL; character results widen to the longest.
        const Expr* first = nullptr;
        for (const auto& a : args)
            if (a->kind != Expr::Null) {
                first = a.get();
                break;
            }
        if (!first) return SqlType::varchar(0);
        t = first->type;
        if (t.isChar()) {
            int size = 0;
            for (const auto& a : args)
                if (a->kind != Expr::Null) size = std::max(size, varcharOf(a->type).size);
            t = SqlType::varchar(size);
        } else if (t.isNumber()) {
            t = SqlType::number();
        }
        t.nullable = true;
        for (const auto& a : args) t.nullable = t.nullable && (a->kind == Expr::Null || a->type.nullable);
        return t;
    }
    if (n == "NVL2" || n == "DECODE") {
        // Result type is the first result's; character results widen to the longest.
        std::vector<const Expr*> results;
        if (n == "NVL2") {
            results = {args[1].get(), args[2].get()};
        } else {
            for (size_t i = 2; i < args.size(); i += 2) results.push_back(args[i].get());
            if (args.size() % 2 == 0) results.push_back(args.back().get());
        }
        t = results.front()->type;
        if (results.front()->kind == Expr::Null) t = SqlType::varchar(0);
        if (t.isChar() || t.ora == 0) {
            int size = 0;
            for (auto* r : results) if (r->kind != Expr::Null) size = std::max(size, varcharOf(r->type).size);
            t = SqlType::varchar(size);
        } else if (t.isNumber()) {
            t = SqlType::number();
        }
        t.nullable = true;
        return t;
    }
    if (n == "TO_CHAR") {
        if (args.size() == 1 && arg(0).isChar()) return varcharOf(arg(0));
        return arg(0).isDate() ? SqlType::varchar(75) : SqlType::varchar(40);
    }
    if (n == "TO_DATE" || n == "ADD_MONTHS" || n == "LAST_DAY" || n == "NEXT_DAY") return SqlType::date();
    if ((n == "ROUND" || n == "TRUNC") && arg(0).isDate()) return SqlType::date();
    if (n == "UPPER" || n == "LOWER" || n == "INITCAP" || n == "NLS_UPPER" || n == "NLS_LOWER" ||
        n == "NLS_INITCAP" || n == "LTRIM" || n == "RTRIM" || n == "TRIM" || n == "SUBSTR" || n == "SUBSTRB" ||
        n == "TRANSLATE") {
        return varcharOf(arg(0));
    }
    if (n == "LPAD" || n == "RPAD") {
        if (args.size() >= 2 && args[1]->kind == Expr::Num) {
            int w = std::atoi(args[1]->op.c_str());
            return SqlType::varchar(w > 0 ? w : 1);
        }
        return SqlType::varchar(4000);
    }
    if (n == "REPLACE") return SqlType::varchar(4000);
    if (n == "CONCAT") return SqlType::varchar(varcharOf(arg(0)).size + varcharOf(arg(1)).size);
    if (n == "CHR") return SqlType::varchar(1);
    if (n == "SOUNDEX") return SqlType::varchar(4);
    if (n == "HEXTORAW") return {kRaw, std::max(1, (varcharOf(arg(0)).size + 1) / 2), 0, 0, true};
    if (n == "ROWIDTOCHAR") return SqlType::varchar(18);
    if (n == "CHARTOROWID") return SqlType::rowid();
    if (n == "RAWTOHEX") return SqlType::varchar(std::max(2, 2 * varcharOf(arg(0)).size));
    if (n == "USERENV") return SqlType::varchar(256);
    return SqlType::number();
}

}  // namespace orvixdb::sql
