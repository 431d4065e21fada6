// CREATE [OR REPLACE] PROCEDURE and FUNCTION: the source goes to SOURCE$ line
// by line as sent, the PL/SQL engine compiles it, and its errors go to
// ERROR$; code with errors is stored INVALID and the statement succeeds with
// ORA-24344.
#include "catalog/dictionary.h"
#include "catalog/dictionary_writes.h"
#include "ddl_support.h"
#include "orvixdb/errors.h"
#include "plsql_hooks.h"
#include "statement_compilers.h"
#include "statements.h"

namespace orvixdb::sql {

namespace {

// An ActionStatement for CREATE PROCEDURE or FUNCTION that can also report, after it has run,
// whether the unit compiled with errors.
class CodeStatement : public ActionStatement {
public:
    CodeStatement(FunctionCode fn, std::vector<std::string> binds, std::shared_ptr<bool> errors, Action action)
        : ActionStatement(kStmtCreate, fn, std::move(binds), std::move(action)), errors_(std::move(errors)) {}
    // Reads the flag that the action writes. It stays false until the action has run, and each run
    // overwrites it.
    bool compiledWithErrors() const override { return *errors_; }

private:
    // Shared with the action's lambda, which is the only writer, so the statement sees the result
    // of a compile that happens later, at execution.
    std::shared_ptr<bool> errors_;
};

}  // namespace

std::unique_ptr<Statement> compileCreateCode(SessionContext& s, Parser& p, std::string_view text,
                                             const std::vector<std::string>& binds) {
    p.next();  // CREATE
    bool orReplace = false;
    if (p.accept("OR")) {
        p.expect("REPLACE", 922);
        orReplace = true;
    }
    // Position of PROCEDURE or FUNCTION in the text, taken before that token is consumed, so the
    // stored source starts exactly at that keyword.
    const int start = p.peek().pos;
    const bool function = p.next().is("FUNCTION");
    auto target = targetName(s, p, "PROCEDURE");
    // The unit's text as sent, from PROCEDURE or FUNCTION on; a block
    // terminator of a script is not part of it.
    std::string source(text.substr(static_cast<size_t>(start)));
    // Trailing spaces, tabs and line ends are stripped, so "PROCEDURE p IS ... END;\n\n" is stored
    // ending at "END;".
    while (!source.empty() &&
           (source.back() == ' ' || source.back() == '\n' || source.back() == '\r' || source.back() == '\t'))
        source.pop_back();
    const int type = function ? cat::kObjFunction : cat::kObjProcedure;
    auto errors = std::make_shared<bool>(false);
    return std::make_unique<CodeStatement>(function ? kFnCreateFunction : kFnCreateProcedure, binds, errors,
                                           [&s, target, source, type, orReplace, errors](std::vector<Value>&) {
                                               runDdl(s, [&] {
                                                   sqlite3* db = s.db();
                                                   int64_t objn;
                                                   auto existing = cat::findObject(db, target.ownerId, target.name);
                                                   if (existing) {
                                                       // An existing object of another type fails with 955,
                                                       // and so does any existing object without OR
                                                       // REPLACE. With OR REPLACE the object number is kept
                                                       // and the object is touched rather than recreated.
                                                       if (existing->type != type || !orReplace)
                                                           throw oraErrorAt(target.pos, 955);
                                                       objn = existing->objn;
                                                       cat::touchObject(db, objn);
                                                   } else {
                                                       objn = cat::createObject(db, target.ownerId, target.name, type);
                                                   }
                                                   // The source is replaced before the check, so the
                                                   // stored text and the error rows describe the same
                                                   // unit.
                                                   cat::replaceSource(db, objn, source);
                                                   std::vector<cat::CompilationError> rows;
                                                   for (auto& e : checkUnit(s, source, target.owner))
                                                       rows.push_back({e.line, e.position, e.text});
                                                   cat::replaceErrors(db, objn, rows);
                                                   // Status 1 when there are no error rows and 5
                                                   // otherwise. The rows replace those of any earlier
                                                   // compile, so a clean compile clears old errors.
                                                   cat::setObjectStatus(db, objn, rows.empty() ? 1 : 5);
                                                   *errors = !rows.empty();
                                               });
                                           });
}

}  // namespace orvixdb::sql
