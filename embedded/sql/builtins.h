// Oracle's built-in SQL functions as the resolver and generator see them:
// argument counts, the argument kinds that drive implicit conversions, and
// the describe type of the result.
#pragma once

#include <string>
#include <vector>

#include "ast.h"

namespace orvixdb::sql {

struct Builtin {
    std::string name;
    int minArgs;
    int maxArgs;        // -1: any number
    std::string kinds;  // per argument: C char, N number, D date, A any; the last letter repeats
    bool aggregate;
    bool analyticOnly = false;  // only with an OVER clause (ROW_NUMBER, LAG ...)
};

// nullptr when name is not a built-in function.
const Builtin* findBuiltin(const std::string& name);

// Result type of a call whose arguments are already typed.
SqlType builtinResultType(const Builtin& b, const std::vector<ExprPtr>& args);

// The kind expected for argument i ('C', 'N', 'D' or 'A').
char builtinArgKind(const Builtin& b, size_t i);

}  // namespace orvixdb::sql
