// Statements: prepare, binds, defines, execute, describe and fetch.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

#include "convert.h"
#include "internal.h"
#include "orvixdb/errors.h"
#include "orvixdb/functions.h"
#include "orvixdb/text.h"

using namespace orvixdb;
using namespace orvixdb::oci;

namespace orvixdb::oci {
namespace {

// Statements holding a compiled statement, so that ending a session can drop
// them before its connection closes.
std::mutex g_compiledMutex;
// Set of statements that hold a compiled statement. ensureCompiled adds to it,
// destroyStatementParts removes from it, and releaseStatementsOf walks it. Every access takes
// g_compiledMutex first.
std::set<Stmt*> g_compiled;

// The statement type known right after the prepare, from the first keyword.
int leadingStatementType(const std::string& sql, bool& returning, bool& forUpdate) {
    size_t i = 0;
    const size_t n = sql.size();
    for (;;) {
        while (i < n && (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == '(')) ++i;
        // A line comment is skipped up to its newline. The newline itself is then eaten by the
        // whitespace pass on the next loop turn.
        if (i + 1 < n && sql[i] == '-' && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n') ++i;
        } else if (i + 1 < n && sql[i] == '/' && sql[i + 1] == '*') {
            size_t end = sql.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
        } else {
            break;
        }
    }
    size_t j = i;
    while (j < n && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_')) ++j;
    std::string word = upperAscii(sql.substr(i, j - i));
    // RETURNING and FOR UPDATE are matched as plain substrings anywhere in the upper-cased text,
    // not only as clauses at a fixed place.
    const std::string all = upperAscii(sql);
    returning = all.find("RETURNING") != std::string::npos;
    forUpdate = all.find("FOR UPDATE") != std::string::npos;
    // A WITH clause is treated as a query, the same as SELECT.
    if (word == "SELECT" || word == "WITH") return OCI_STMT_SELECT;
    if (word == "UPDATE") return OCI_STMT_UPDATE;
    if (word == "DELETE") return OCI_STMT_DELETE;
    if (word == "INSERT") return OCI_STMT_INSERT;
    if (word == "CREATE") return OCI_STMT_CREATE;
    if (word == "DROP") return OCI_STMT_DROP;
    if (word == "ALTER") return OCI_STMT_ALTER;
    if (word == "BEGIN") return OCI_STMT_BEGIN;
    if (word == "DECLARE") return OCI_STMT_DECLARE;
    // Any other first word gives 0. ensureCompiled later replaces statementType with the type
    // reported by the compiled statement.
    return 0;
}

// Each param is unregistered before clear() destroys it, so no pointer stays registered after its
// object is freed.
void destroyParams(Stmt* st) {
    for (auto& p : st->params) unregisterLive(p.get());
    st->params.clear();
}

void destroyBindsAndDefines(Stmt* st) {
    for (auto& b : st->binds) unregisterLive(b.get());
    // defines can hold empty slots, because OCIDefineByPos resizes the vector up to the highest
    // position defined, so null entries are skipped.
    for (auto& d : st->defines)
        if (d) unregisterLive(d.get());
    st->binds.clear();
    st->defines.clear();
}

void buildParams(Stmt* st) {
    // Params are built at most once per compile. ensureCompiled empties them before recompiling,
    // so the next call rebuilds them from the new column list.
    if (!st->params.empty() || !st->compiled) return;
    ub4 pos = 1;
    for (const ColumnInfo& c : st->compiled->columns()) {
        auto p = std::make_unique<Param>(OCI_DTYPE_PARAM, st->env);
        p->column = c;
        // Column names are cut to 30 bytes. A 35-character alias keeps only its first 30.
        if (p->column.name.size() > 30) p->column.name.resize(30);
        // Positions are 1-based, matching the pos - 1 index used by OCIParamGet.
        p->position = pos++;
        p->ownedByStatement = true;
        registerLive(p.get(), OCI_DTYPE_PARAM);
        st->params.push_back(std::move(p));
    }
}

// Fetches up to nrows rows into the defines. Returns OCI_SUCCESS,
// OCI_SUCCESS_WITH_INFO (a value was truncated) or OCI_NO_DATA.
// Bytes a value takes on the wire: a length byte and the value's bytes
// (NUMBER: two digits a byte and the exponent; DATE: 7).
int64_t wireSize(const Value& v) {
    // For Int, the digit count is taken from the decimal text, including any minus sign. For
    // example, 12345 has 5 characters, (5+1)/2 = 3, and 2+3 gives 5. For -7 there are 2
    // characters, 3/2 = 1, and the size is 3.
    switch (v.kind) {
        case Value::Null: return 1;
        case Value::Int: return 2 + static_cast<int64_t>(std::to_string(v.i).size() + 1) / 2;
        case Value::Real: return 12;
        case Value::Date: return 8;
        case Value::Text:
        case Value::Raw: return 1 + static_cast<int64_t>(v.s.size());
    }
    // Reached only for a kind that the switch does not list.
    return 1;
}

// Row r of a fetch call is written at each buffer's base plus r times that buffer's skip. So the
// caller's arrays are filled from element 0 on every call, not continued from the previous fetch.
sword fetchRows(Stmt* st, Error* err, ub4 nrows) {
    // Once the end has been reached, the call fails at once and leaves the defines untouched.
    if (st->eof) return fail(err, oraError(1403));
    bool truncated = false;
    const size_t columns = st->compiled->columns().size();
    // The session is looked up only while the remembered service context is still a live service
    // context. Otherwise the byte statistics are skipped.
    server::Session* session =
        st->svc && liveType(st->svc) == OCI_HTYPE_SVCCTX ? sessionOf(st->svc) : nullptr;
    ub4 r = 0;
    for (; r < nrows; ++r) {
        // A ROWID is requested only when wantRowid is set, either by a FOR UPDATE query or by a
        // read of OCI_ATTR_ROWID.
        if (!st->compiled->fetch(st->row, st->wantRowid ? &st->rowid : nullptr)) {
            st->eof = true;
            break;
        }
        ++st->rowCount;
        if (session) {
            int64_t bytes = 0;
            for (const Value& v : st->row) bytes += wireSize(v);
            session->addStat(server::kStatBytesSent, bytes);
        }
        // Keeps the text ROWID of the latest fetched row, which is what OCI_ATTR_ROWID later
        // parses.
        if (st->wantRowid && st->rowid.kind == Value::Text) st->lastRowid = st->rowid.s;
        // Columns with no define, and define slots past the column count, are skipped.
        for (size_t c = 0; c < columns && c < st->defines.size(); ++c) {
            Define* d = st->defines[c].get();
            if (!d) continue;
            // A row shorter than the column count gives a default-constructed Value for each
            // missing column.
            const Value& v = c < st->row.size() ? st->row[c] : Value();
            // Dynamic defines receive their data through deliverPieces instead of being stored
            // into a fixed buffer.
            if (d->dynamic) {
                deliverPieces(*d, r, v);
                continue;
            }
            // Example: with valueSkip 22 and r = 2, the value goes 44 bytes past valuep. A buffer
            // pointer that is null is passed on as nullptr.
            int rc = storeSlot(v, d->dty, d->valuep ? d->valuep + static_cast<size_t>(r) * d->valueSkip : nullptr,
                               d->valueSize, d->indp ? d->indp + static_cast<size_t>(r) * d->indSkip : nullptr,
                               d->rlenp ? d->rlenp + static_cast<size_t>(r) * d->rlenSkip : nullptr,
                               d->rcodep ? d->rcodep + static_cast<size_t>(r) * d->rcodeSkip : nullptr);
            // A 1405 result is thrown and ends the whole fetch. Rows stored before it stay in the
            // buffers, and rowCount already counts them.
            if (rc == 1405) throw oraError(1405);
            // Truncation does not stop the fetch. It is remembered and reported once the loop is
            // over.
            if (rc == 1406) truncated = true;
        }
    }
    // Getting fewer rows than asked means the end was reached. For example, with nrows 10 and 4
    // rows left, 4 are stored, rowCount grows by 4, and the call still fails with 1403.
    if (r < nrows) return fail(err, oraError(1403));
    // Truncation is only reported as a warning when every requested row was delivered.
    if (truncated) return warn(err, oraError(1406));
    return OCI_SUCCESS;
}

void ensureCompiled(Stmt* st, server::Session* s) {
    // Compiled again after DDL, GRANT/REVOKE or SET ROLE: the checks made at
    // compile time (names, rights) must hold for this execute. The handle's
    // previous query is closed first, so that the catalog is read as it is
    // now and not as that query's open read saw it.
    if (st->compiled) st->compiled->close();
    CompileStamp stamp = compileStamp(*s);
    // The compiled statement is reused only for the same session object, with the same session id
    // and an unchanged compile stamp. Any change forces a recompile.
    if (st->compiled && st->compiledFor == s && st->compiledSession == s->sessionId() && st->compiledStamp == stamp)
        return;
    {
        // The statement is registered before compiling, so releaseStatementsOf can reach it.
        // Inserting a pointer that is already in the set leaves the set unchanged.
        std::lock_guard lock(g_compiledMutex);
        g_compiled.insert(st);
    }
    // The old compiled statement and its params are dropped before compile runs. A failed compile
    // therefore leaves none, and a later fetch or OCIParamGet fails with 24338.
    st->compiled.reset();
    st->compiledFor = nullptr;
    destroyParams(st);
    try {
        st->compiled = compile(*s, st->sql);
    } catch (const OraError& e) {
        // A negative offset is stored as 0. OCIStmtExecute copies a nonzero offset into the error
        // handle.
        st->parseErrorOffset = e.offset() >= 0 ? e.offset() : 0;
        throw;
    }
    st->compiledFor = s;
    st->compiledSession = s->sessionId();
    st->compiledStamp = stamp;
    // The compiled statement's type replaces the guess made from the first keyword at prepare
    // time.
    st->statementType = st->compiled->statementType();
    st->cursor = s->openCursor(st->sql, st->compiled->functionCode(), st->compiled->objects());
    // The SQL text length is counted as bytes received once per compile, not once per execute.
    s->addStat(server::kStatBytesReceived, static_cast<int64_t>(st->sql.size()));
}

void resolveBinds(Stmt* st) {
    // Each bind is placed in its placeholder's slot. A named bind is placed by exact match in
    // bindNames, and a positional bind at position - 1. For example, with names {A, B}, a bind at
    // position 2 fills slot 1.
    const auto& names = st->compiled->bindNames();
    st->resolvedBinds.assign(names.size(), nullptr);
    for (auto& b : st->binds) {
        size_t idx;
        if (!b->name.empty()) {
            auto it = std::find(names.begin(), names.end(), b->name);
            if (it == names.end()) throw oraError(1036);
            idx = static_cast<size_t>(it - names.begin());
        } else {
            if (b->position == 0 || b->position > names.size()) throw oraError(1036);
            idx = b->position - 1;
        }
        // If two binds reach the same slot, the one later in binds wins.
        st->resolvedBinds[idx] = b.get();
    }
    // Every placeholder must have a bind. An empty slot fails with 1008, while an unknown name or
    // an out-of-range position fails with 1036.
    for (Bind* b : st->resolvedBinds)
        if (!b) throw oraError(1008);
}

// Date compares its i field, and Text, Raw and any other kind compare s. Real uses ==, so a NaN
// never compares equal and is always written back.
bool sameValue(const Value& a, const Value& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case Value::Null: return true;
        case Value::Int:
        case Value::Date: return a.i == b.i;
        case Value::Real: return a.r == b.r;
        default: return a.s == b.s;
    }
}

// After iteration i, only binds whose value the execute changed are stored back into the caller's
// element i. Unchanged binds, and binds with no value buffer, are left alone.
void writeBack(Stmt* st, ub4 i, const std::vector<Value>& before, bool& truncated) {
    for (size_t k = 0; k < st->resolvedBinds.size(); ++k) {
        if (sameValue(before[k], st->bindValues[k])) continue;
        Bind& b = *st->resolvedBinds[k];
        if (!b.valuep) continue;
        // The bind's alenp slot receives the returned length, in the place a define's rlenp would
        // take it.
        int rc = storeSlot(st->bindValues[k], b.dty, b.valuep + static_cast<size_t>(i) * b.valueSkip, b.valueSize,
                           b.indp ? b.indp + static_cast<size_t>(i) * b.indSkip : nullptr,
                           b.alenp ? b.alenp + static_cast<size_t>(i) * b.alenSkip : nullptr,
                           b.rcodep ? b.rcodep + static_cast<size_t>(i) * b.rcodeSkip : nullptr);
        if (rc == 1405) throw oraError(1405);
        if (rc == 1406) truncated = true;
    }
}

}  // namespace

// Statements compiled for the ending session lose their compiled statement and are marked closed
// at end. The next execute sees no compiled statement and recompiles, while a fetch fails with
// 24338.
void releaseStatementsOf(const server::Session* s) {
    std::lock_guard lock(g_compiledMutex);
    for (Stmt* st : g_compiled)
        if (st->compiledFor == s) {
            st->compiled.reset();
            st->compiledFor = nullptr;
            st->queryOpen = false;
            st->eof = true;
        }
}

void destroyStatementParts(Stmt* st) {
    {
        std::lock_guard lock(g_compiledMutex);
        // Removing the statement from the set under the lock first keeps releaseStatementsOf from
        // touching it while its parts are being destroyed.
        g_compiled.erase(st);
    }
    st->compiled.reset();
    destroyParams(st);
    destroyBindsAndDefines(st);
}

sword statementAttrGet(Stmt* st, dvoid* attributep, ub4* sizep, ub4 attr, Error* err) {
    // put copies the value's raw bytes and reports sizeof of the cast type. For example, a
    // rowCount above the ub4 range is truncated by the cast.
    auto put = [&](auto v) {
        if (attributep) std::memcpy(attributep, &v, sizeof v);
        if (sizep) *sizep = sizeof v;
        return OCI_SUCCESS;
    };
    switch (attr) {
        case OCI_ATTR_ROW_COUNT: return put(static_cast<ub4>(st->rowCount));
        case OCI_ATTR_SQLFNCODE: return put(static_cast<ub2>(st->functionCode));
        case OCI_ATTR_STMT_TYPE: return put(static_cast<ub2>(st->statementType));
        case OCI_ATTR_PARAM_COUNT:
            // The column count is only known once the statement has been compiled by an execute.
            if (!st->compiled) return fail(err, oraError(24338));
            return put(static_cast<ub4>(st->compiled->columns().size()));
        case OCI_ATTR_PREFETCH_ROWS: return put(st->prefetchRows);
        case OCI_ATTR_PREFETCH_MEMORY: return put(st->prefetchMemory);
        case OCI_ATTR_PARSE_ERROR_OFFSET:
        case OCI_ATTR_PARSE_ERROR_OFFSET_V80: return put(static_cast<ub2>(st->parseErrorOffset));
        case OCI_ATTR_ENV: return put(st->env);
        case OCI_ATTR_STATEMENT:
            // Hands out a pointer into st->sql, not a copy. It changes when a later prepare
            // reassigns the text.
            if (attributep) *static_cast<const char**>(attributep) = st->sql.c_str();
            if (sizep) *sizep = static_cast<ub4>(st->sql.size());
            return OCI_SUCCESS;
        case OCI_ATTR_ROWID: {
            st->wantRowid = true;  // later fetches remember their rows' ROWIDs
            auto* desc = static_cast<RowidDesc*>(attributep);
            // wantRowid stays set even when the descriptor check below fails.
            if (!desc || liveType(desc) != OCI_DTYPE_ROWID) return OCI_INVALID_HANDLE;
            OCIRowidParts parts{};
            // With no remembered ROWID, or one that parseRowid rejects, the call fails with 1410
            // and the descriptor is left unchanged.
            if (st->lastRowid.empty() || !parseRowid(st->lastRowid, parts)) return fail(err, oraError(1410));
            desc->parts = parts;
            desc->valid = true;
            if (sizep) *sizep = sizeof(OCIRowidParts);
            return OCI_SUCCESS;
        }
        default:
            return fail(err, oraError(24315, std::string("attribute ") + std::to_string(attr) + " of a statement"));
    }
}

}  // namespace orvixdb::oci

// ---- Prepare ---------------------------------------------------------------

ORVIX_EXPORT sword OCIStmtPrepare(OCIStmt* stmtp, OCIError* errhp, const OraText* stmt, ub4 stmt_len, ub4, ub4) {
    Error* err;
    auto* st = handleAs<Stmt>(stmtp, OCI_HTYPE_STMT);
    if (!errorHandleOk(errhp, err) || !st) return OCI_INVALID_HANDLE;
    clearError(err);
    return guarded(err, [&]() -> sword {
        // A null text fails with 900. Exactly stmt_len bytes are copied, so the text needs no
        // terminating nul.
        if (!stmt) return fail(err, oraError(900));
        st->sql.assign(reinterpret_cast<const char*>(stmt), stmt_len);
        // Prepare discards the compiled statement, the params, the binds and the defines. Callers
        // must therefore bind and define again after each prepare, and handles from earlier binds
        // and defines are freed.
        st->compiled.reset();
        st->compiledFor = nullptr;
        destroyParams(st);
        destroyBindsAndDefines(st);
        st->prepared = true;
        st->queryOpen = false;
        st->eof = true;
        st->rowCount = 0;
        st->functionCode = kFnNone;
        st->lastRowid.clear();
        st->parseErrorOffset = 0;
        // Rows locked by SELECT ... FOR UPDATE are named by the ROWID
        // attribute, so those queries remember each row's ROWID.
        st->statementType = leadingStatementType(st->sql, st->returning, st->forUpdate);
        st->wantRowid = st->forUpdate;
        return OCI_SUCCESS;
    });
}

// ---- Binds -------------------------------------------------------------------

namespace {

sword bindCommon(Stmt* st, Error* err, OCIBind** bindp, const std::string& name, ub4 position, dvoid* valuep,
                 sb4 value_sz, ub2 dty, dvoid* indp, ub2* alenp, ub2* rcodep, ub4 maxarr_len, ub4* curelep,
                 ub4 mode) {
    // Binds need a prepared statement. Array binds and OCI_DATA_AT_EXEC are rejected before any
    // handle is made.
    if (!st->prepared) return fail(err, oraError(24337));
    if (maxarr_len > 0) return unsupported(err, "binding PL/SQL tables");
    if (mode & OCI_DATA_AT_EXEC) return unsupported(err, "piecewise and dynamic binds (OCI_DATA_AT_EXEC)");
    Bind* b = nullptr;
    // Rebinding the same name, or the same position without a name, reuses the existing Bind. A
    // handle returned earlier then sees the new settings.
    for (auto& existing : st->binds)
        if ((!name.empty() && existing->name == name) || (name.empty() && existing->name.empty() && existing->position == position))
            b = existing.get();
    if (!b) {
        auto nb = std::make_unique<Bind>(OCI_HTYPE_BIND, st->env);
        b = nb.get();
        registerLive(b, OCI_HTYPE_BIND);
        st->binds.push_back(std::move(nb));
    }
    b->stmt = st;
    b->name = name;
    b->position = position;
    b->valuep = static_cast<char*>(valuep);
    b->valueSize = value_sz;
    b->dty = dty;
    b->indp = static_cast<char*>(indp);
    b->alenp = reinterpret_cast<char*>(alenp);
    b->rcodep = reinterpret_cast<char*>(rcodep);
    b->maxArrayLength = maxarr_len;
    b->curelep = curelep;
    // Default skips describe packed arrays. A value_sz of 0 or less gives a skip of 0, so every
    // iteration reads the same element.
    b->valueSkip = value_sz > 0 ? static_cast<ub4>(value_sz) : 0;
    b->indSkip = sizeof(sb2);
    b->alenSkip = b->rcodeSkip = sizeof(ub2);
    // The Bind object itself is handed out as the OCIBind handle.
    if (bindp) *bindp = reinterpret_cast<OCIBind*>(b);
    return OCI_SUCCESS;
}

}  // namespace

ORVIX_EXPORT sword OCIBindByPos(OCIStmt* stmtp, OCIBind** bindp, OCIError* errhp, ub4 position, dvoid* valuep,
                                sb4 value_sz, ub2 dty, dvoid* indp, ub2* alenp, ub2* rcodep, ub4 maxarr_len,
                                ub4* curelep, ub4 mode) {
    Error* err;
    auto* st = handleAs<Stmt>(stmtp, OCI_HTYPE_STMT);
    if (!errorHandleOk(errhp, err) || !st) return OCI_INVALID_HANDLE;
    clearError(err);
    return guarded(err, [&]() -> sword {
        // Positions are 1-based, so 0 fails with 1036 before any bind is made.
        if (position == 0) return fail(err, oraError(1036));
        return bindCommon(st, err, bindp, "", position, valuep, value_sz, dty, indp, alenp, rcodep, maxarr_len,
                          curelep, mode);
    });
}

ORVIX_EXPORT sword OCIBindByName(OCIStmt* stmtp, OCIBind** bindp, OCIError* errhp, const OraText* placeholder,
                                 sb4 placeh_len, dvoid* valuep, sb4 value_sz, ub2 dty, dvoid* indp, ub2* alenp,
                                 ub2* rcodep, ub4 maxarr_len, ub4* curelep, ub4 mode) {
    Error* err;
    auto* st = handleAs<Stmt>(stmtp, OCI_HTYPE_STMT);
    if (!errorHandleOk(errhp, err) || !st) return OCI_INVALID_HANDLE;
    clearError(err);
    return guarded(err, [&]() -> sword {
        if (!placeholder) return fail(err, oraError(1036));
        const char* p = reinterpret_cast<const char*>(placeholder);
        // A negative length means the placeholder is nul-terminated.
        std::string name = placeh_len < 0 ? std::string(p) : std::string(p, static_cast<size_t>(placeh_len));
        // The colon is dropped first, and a quoted name then keeps its case without the quotes;
        // anything else is upper-cased. For example, ":emp_id" becomes "EMP_ID" and ":\"Mixed\""
        // becomes "Mixed".
        if (!name.empty() && name[0] == ':') name.erase(0, 1);
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
            name = name.substr(1, name.size() - 2);
        else
            name = upperAscii(name);
        // A placeholder of only ":" or "\"\"" leaves an empty name and fails with 1036.
        if (name.empty()) return fail(err, oraError(1036));
        return bindCommon(st, err, bindp, name, 0, valuep, value_sz, dty, indp, alenp, rcodep, maxarr_len, curelep,
                          mode);
    });
}

ORVIX_EXPORT sword OCIBindArrayOfStruct(OCIBind* bindp, OCIError* errhp, ub4 pvskip, ub4 indskip, ub4 alskip,
                                        ub4 rcskip) {
    Error* err;
    auto* b = handleAs<Bind>(bindp, OCI_HTYPE_BIND);
    if (!errorHandleOk(errhp, err) || !b) return OCI_INVALID_HANDLE;
    clearError(err);
    // The skips replace the defaults from bindCommon without checks. They take effect when the
    // next execute reads the bind and writes back.
    b->valueSkip = pvskip;
    b->indSkip = indskip;
    b->alenSkip = alskip;
    b->rcodeSkip = rcskip;
    return OCI_SUCCESS;
}

ORVIX_EXPORT sword OCIBindDynamic(OCIBind* bindp, OCIError* errhp, dvoid*, OCICallbackInBind, dvoid*,
                                  OCICallbackOutBind) {
    Error* err;
    if (!errorHandleOk(errhp, err) || !handleAs<Bind>(bindp, OCI_HTYPE_BIND)) return OCI_INVALID_HANDLE;
    clearError(err);
    // Only the handles are checked; the callbacks are never stored.
    return unsupported(err, "OCIBindDynamic");
}

ORVIX_EXPORT sword OCIBindObject(OCIBind* bindp, OCIError* errhp, const OCIType*, dvoid**, ub4*, dvoid**, ub4*) {
    Error* err;
    if (!errorHandleOk(errhp, err) || !handleAs<Bind>(bindp, OCI_HTYPE_BIND)) return OCI_INVALID_HANDLE;
    clearError(err);
    return unsupported(err, "OCIBindObject (object types)");
}

// ---- Defines -----------------------------------------------------------------

ORVIX_EXPORT sword OCIDefineByPos(OCIStmt* stmtp, OCIDefine** defnp, OCIError* errhp, ub4 position, dvoid* valuep,
                                  sb4 value_sz, ub2 dty, dvoid* indp, ub2* rlenp, ub2* rcodep, ub4 mode) {
    Error* err;
    auto* st = handleAs<Stmt>(stmtp, OCI_HTYPE_STMT);
    if (!errorHandleOk(errhp, err) || !st) return OCI_INVALID_HANDLE;
    clearError(err);
    return guarded(err, [&]() -> sword {
        // Positions are 1-based; 0 fails with 1007.
        if (position == 0) return fail(err, oraError(1007));
        // Growing the vector up to position leaves null slots for positions never defined, which
        // fetchRows skips.
        if (st->defines.size() < position) st->defines.resize(position);
        auto& slot = st->defines[position - 1];
        if (!slot) {
            slot = std::make_unique<Define>(OCI_HTYPE_DEFINE, st->env);
            registerLive(slot.get(), OCI_HTYPE_DEFINE);
        }
        Define* d = slot.get();
        d->stmt = st;
        d->position = position;
        d->valuep = static_cast<char*>(valuep);
        d->valueSize = value_sz;
        d->dty = dty;
        d->indp = static_cast<char*>(indp);
        d->rlenp = reinterpret_cast<char*>(rlenp);
        d->rcodep = reinterpret_cast<char*>(rcodep);
        // Default skips describe packed arrays, as for binds.
        d->valueSkip = value_sz > 0 ? static_cast<ub4>(value_sz) : 0;
        d->indSkip = sizeof(sb2);
        d->rlenSkip = d->rcodeSkip = sizeof(ub2);
        // The callback is cleared on every redefine, so OCIDefineDynamic must be called again
        // after each OCIDefineByPos.
        d->dynamic = (mode & OCI_DYNAMIC_FETCH) != 0;
        d->callback = nullptr;
        d->callbackContext = nullptr;
        if (defnp) *defnp = reinterpret_cast<OCIDefine*>(d);
        return OCI_SUCCESS;
    });
}

ORVIX_EXPORT sword OCIDefineArrayOfStruct(OCIDefine* defnp, OCIError* errhp, ub4 pvskip, ub4 indskip, ub4 rlskip,
                                          ub4 rcskip) {
    Error* err;
    auto* d = handleAs<Define>(defnp, OCI_HTYPE_DEFINE);
    if (!errorHandleOk(errhp, err) || !d) return OCI_INVALID_HANDLE;
    clearError(err);
    // The skips replace the defaults set by OCIDefineByPos, and the next fetch uses them.
    d->valueSkip = pvskip;
    d->indSkip = indskip;
    d->rlenSkip = rlskip;
    d->rcodeSkip = rcskip;
    return OCI_SUCCESS;
}

ORVIX_EXPORT sword OCIDefineDynamic(OCIDefine* defnp, OCIError* errhp, dvoid* octxp, OCICallbackDefine ocbfp) {
    Error* err;
    auto* d = handleAs<Define>(defnp, OCI_HTYPE_DEFINE);
    if (!errorHandleOk(errhp, err) || !d) return OCI_INVALID_HANDLE;
    clearError(err);
    // OCIDefineDynamic must follow an OCIDefineByPos made with OCI_DYNAMIC_FETCH, and it needs a
    // non-null callback.
    if (!d->dynamic) return fail(err, oraError(24324, "define was not made with OCI_DYNAMIC_FETCH"));
    if (!ocbfp) return fail(err, oraError(24343, "no callback"));
    d->callback = ocbfp;
    d->callbackContext = octxp;
    return OCI_SUCCESS;
}

ORVIX_EXPORT sword OCIDefineObject(OCIDefine* defnp, OCIError* errhp, const OCIType*, dvoid**, ub4*, dvoid**,
                                   ub4*) {
    Error* err;
    if (!errorHandleOk(errhp, err) || !handleAs<Define>(defnp, OCI_HTYPE_DEFINE)) return OCI_INVALID_HANDLE;
    clearError(err);
    return unsupported(err, "OCIDefineObject (object types)");
}

// ---- Execute and fetch -------------------------------------------------------------

ORVIX_EXPORT sword OCIStmtExecute(OCISvcCtx* svchp, OCIStmt* stmtp, OCIError* errhp, ub4 iters, ub4 rowoff,
                                  const OCISnapshot*, OCISnapshot*, ub4 mode) {
    Error* err;
    auto* svc = handleAs<SvcCtx>(svchp, OCI_HTYPE_SVCCTX);
    auto* st = handleAs<Stmt>(stmtp, OCI_HTYPE_STMT);
    if (!errorHandleOk(errhp, err) || !svc || !st) return OCI_INVALID_HANDLE;
    clearError(err);
    server::Session* s = nullptr;
    sword rc = guarded(err, [&]() -> sword {
        if (!st->prepared) return fail(err, oraError(24337));
        s = requireSession(svc);
        // beginCall is paired with the endCall after guarded returns, which runs whenever s was
        // obtained, whatever the result.
        s->beginCall();
        // The service context is remembered because OCIStmtFetch gets its session from it.
        st->svc = svc;
        st->queryOpen = false;
        st->eof = true;
        st->rowCount = 0;
        st->parseErrorOffset = 0;
        ensureCompiled(st, s);
        buildParams(st);
        // Describe and parse modes stop after compiling and building params, so binds are not
        // checked.
        if (mode & (OCI_DESCRIBE_ONLY | OCI_PARSE_ONLY)) return OCI_SUCCESS;
        resolveBinds(st);
        const bool query = st->statementType == OCI_STMT_SELECT;
        // A non-query needs at least one iteration, while a query runs exactly once whatever iters
        // is.
        if (!query && iters == 0) return fail(err, oraError(24333));
        const bool mayWriteBack =
            st->statementType == OCI_STMT_BEGIN || st->statementType == OCI_STMT_DECLARE || st->returning;
        // Example: a DML statement with rowoff 2 and iters 3 runs for i = 2, 3, 4, reading bind
        // element i each time. A query reads only element rowoff.
        const ub4 first = rowoff, last = query ? rowoff + 1 : rowoff + iters;
        bool truncated = false;
        const auto work = s->sampleWork();
        // The destructor records the work on every exit, including thrown errors, using rowCount
        // as it stands at that moment.
        struct Charge {  // charged however the execute ends
            server::Session* s;
            Stmt* st;
            server::Session::Work work;
            bool query;
            ~Charge() {
                s->noteWork(st->cursor ? st->cursor->cursor() : nullptr, work, true, query,
                            static_cast<int64_t>(st->rowCount));
            }
        } charge{s, st, work, query};
        std::vector<Value> before;
        for (ub4 i = first; i < last; ++i) {
            st->bindValues.resize(st->resolvedBinds.size());
            for (size_t k = 0; k < st->resolvedBinds.size(); ++k) {
                st->bindValues[k] = readBind(*st->resolvedBinds[k], i);
                s->addStat(server::kStatBytesReceived, wireSize(st->bindValues[k]));
            }
            // The values read are copied so that writeBack can see which ones the execute changed.
            if (mayWriteBack) before = st->bindValues;
            s->beginStatement(!query && (st->statementType == OCI_STMT_BEGIN || st->statementType == OCI_STMT_DECLARE));
            try {
                st->compiled->execute(st->bindValues);
                s->endStatement(true, !query || st->forUpdate);
            } catch (...) {
                // A failure in endStatement(false) is swallowed, so the original exception is the
                // one rethrown.
                try {
                    s->endStatement(false);
                } catch (...) {}
                throw;
            }
            if (!query) {
                // DML row counts add up across iterations, and lastRowid holds the last
                // iteration's value.
                st->rowCount += st->compiled->rowCount();
                st->lastRowid = st->compiled->lastRowid();
            }
            if (mayWriteBack) writeBack(st, i, before, truncated);
        }
        st->functionCode = st->compiled->functionCode();
        if (query) {
            st->queryOpen = true;
            st->eof = false;
            st->lastRowid.clear();
            // A query with iters above 0 fetches that many rows into the defines at once.
            if (iters > 0) return fetchRows(st, err, iters);
            return OCI_SUCCESS;
        }
        // Commit happens only for non-queries, and only after every iteration succeeded. A
        // truncation warning is returned after that commit.
        if (mode & OCI_COMMIT_ON_SUCCESS) s->commit();
        if (truncated) return warn(err, oraError(1406));
        if (st->compiled->compiledWithErrors()) return warn(err, oraError(24344));
        return OCI_SUCCESS;
    });
    if (s) s->endCall();
    // When a break was requested, any error record other than 1013 is replaced with 1013.
    if (rc == OCI_ERROR && s && s->breakRequested() && err && err->record.code != 1013) {
        err->record = {1013, oraErrorText(1013)};
    }
    if (rc == OCI_ERROR && err && err->record.code != 0 && st->parseErrorOffset) err->parseOffset = st->parseErrorOffset;
    // After any error the query is closed, so a following fetch fails with 1002.
    if (rc == OCI_ERROR) {
        st->queryOpen = false;
        st->eof = true;
    }
    return rc;
}

ORVIX_EXPORT sword OCIStmtFetch(OCIStmt* stmtp, OCIError* errhp, ub4 nrows, ub2 orientation, ub4) {
    Error* err;
    auto* st = handleAs<Stmt>(stmtp, OCI_HTYPE_STMT);
    if (!errorHandleOk(errhp, err) || !st) return OCI_INVALID_HANDLE;
    clearError(err);
    server::Session* s = nullptr;
    sword rc = guarded(err, [&]() -> sword {
        // Fetch needs a compiled query. After a prepare, or after its session ended, this fails
        // with 24338.
        if (!st->compiled || st->statementType != OCI_STMT_SELECT) return fail(err, oraError(24338));
        s = st->svc && liveType(st->svc) == OCI_HTYPE_SVCCTX ? sessionOf(st->svc) : nullptr;
        // The current session must have the same id as the one the query was compiled for;
        // otherwise the call fails with 1012.
        if (!s || s->sessionId() != st->compiledSession) return fail(err, oraError(1012));
        if (orientation != OCI_FETCH_NEXT && orientation != OCI_DEFAULT)
            return unsupported(err, "scrollable cursors (fetch orientations other than OCI_FETCH_NEXT)");
        if (!st->queryOpen) return fail(err, oraError(1002));
        // Asking for 0 rows closes the cursor, and a later fetch then fails with 1002.
        if (nrows == 0) {  // cancels the cursor
            st->eof = true;
            st->queryOpen = false;
            return OCI_SUCCESS;
        }
        s->beginCall();
        const auto work = s->sampleWork();
        // Only the rows this call delivered are charged to the work sample.
        const uint64_t before = st->rowCount;
        sword r = fetchRows(st, err, nrows);
        s->noteWork(st->cursor ? st->cursor->cursor() : nullptr, work, false, true, static_cast<int64_t>(st->rowCount - before));
        return r;
    });
    if (s) s->endCall();
    // As in OCIStmtExecute, an error during a requested break is reported as 1013.
    if (rc == OCI_ERROR && s && s->breakRequested() && err) err->record = {1013, oraErrorText(1013)};
    return rc;
}

ORVIX_EXPORT sword OCIParamGet(const dvoid* hndlp, ub4 htype, OCIError* errhp, dvoid** parmdpp, ub4 pos) {
    Error* err;
    if (!errorHandleOk(errhp, err) || !hndlp || !parmdpp) return OCI_INVALID_HANDLE;
    clearError(err);
    // Only statement handles can be described here; other handle types are rejected before the
    // cast.
    if (htype != OCI_HTYPE_STMT) return unsupported(err, "OCIParamGet on handles other than statements");
    auto* st = handleAs<Stmt>(hndlp, OCI_HTYPE_STMT);
    if (!st) return OCI_INVALID_HANDLE;
    if (!st->compiled) return fail(err, oraError(24338));
    // Params are built lazily here, so describing works after a DESCRIBE_ONLY execute.
    buildParams(st);
    if (pos == 0 || pos > st->params.size()) return fail(err, oraError(24334));
    *parmdpp = st->params[pos - 1].get();
    return OCI_SUCCESS;
}

// These entry points check only the error handle, clear it, and report the feature as unsupported.
// Their other arguments are ignored.
ORVIX_EXPORT sword OCIParamSet(dvoid*, ub4, OCIError* errhp, const dvoid*, ub4, ub4) {
    Error* err;
    if (!errorHandleOk(errhp, err)) return OCI_INVALID_HANDLE;
    clearError(err);
    return unsupported(err, "OCIParamSet (complex object retrieval)");
}

ORVIX_EXPORT sword OCIStmtGetPieceInfo(OCIStmt*, OCIError* errhp, dvoid**, ub4*, ub1*, ub4*, ub4*, ub1*) {
    Error* err;
    if (!errorHandleOk(errhp, err)) return OCI_INVALID_HANDLE;
    clearError(err);
    return unsupported(err, "OCIStmtGetPieceInfo (piecewise operations; use dynamic defines)");
}

ORVIX_EXPORT sword OCIStmtSetPieceInfo(dvoid*, ub4, OCIError* errhp, const dvoid*, ub4*, ub1, const dvoid*, ub2*) {
    Error* err;
    if (!errorHandleOk(errhp, err)) return OCI_INVALID_HANDLE;
    clearError(err);
    return unsupported(err, "OCIStmtSetPieceInfo (piecewise operations; use dynamic defines)");
}

ORVIX_EXPORT sword OCIStmtGetBindInfo(OCIStmt*, OCIError* errhp, ub4, ub4, sb4*, OraText*[], ub1[], OraText*[],
                                      ub1[], ub1[], OCIBind*[]) {
    Error* err;
    if (!errorHandleOk(errhp, err)) return OCI_INVALID_HANDLE;
    clearError(err);
    return unsupported(err, "OCIStmtGetBindInfo");
}

ORVIX_EXPORT sword OCIDescribeAny(OCISvcCtx*, OCIError* errhp, dvoid*, ub4, ub1, ub1, ub1, OCIDescribe*) {
    Error* err;
    if (!errorHandleOk(errhp, err)) return OCI_INVALID_HANDLE;
    clearError(err);
    return unsupported(err, "OCIDescribeAny (describe with a query or the dictionary views instead)");
}

// The result handle is never examined; only the error handle is checked.
ORVIX_EXPORT sword OCIResultSetToStmt(OCIResult*, OCIError* errhp) {
    Error* err;
    if (!errorHandleOk(errhp, err)) return OCI_INVALID_HANDLE;
    clearError(err);
    return unsupported(err, "OCIResultSetToStmt (REF CURSOR results)");
}
