// The OCI handles and descriptors behind the opaque pointers a client holds.
// Every live handle is registered, so a stale or foreign pointer is answered
// with OCI_INVALID_HANDLE instead of being followed.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "orvix/oci.h"
#include "orvixdb/statement.h"
#include "orvixdb/types.h"
#include "session.h"

namespace orvixdb::oci {

struct Env;

struct HandleBase {
    explicit HandleBase(ub4 t, Env* e) : type(t), env(e) {}
    virtual ~HandleBase() = default;
    ub4 type;
    Env* env;
    std::vector<char> userMemory;  // xtramem_sz of the allocating call
};

// Registry of live handles and descriptors: pointer -> type.
void registerLive(const void* p, ub4 type);
void unregisterLive(const void* p);
// The type of a live handle or descriptor, 0 when p is none.
ub4 liveType(const void* p);

template <class T>
T* handleAs(const void* p, ub4 type) {
    return p && liveType(p) == type ? static_cast<T*>(const_cast<void*>(p)) : nullptr;
}

struct ErrorRecord {
    int code = 0;
    std::string message;  // full "ORA-nnnnn: ..." text
};

struct Error : HandleBase {
    using HandleBase::HandleBase;
    ErrorRecord record;
    int parseOffset = 0;
};

struct Env : HandleBase {
    Env(ub4 m) : HandleBase(OCI_HTYPE_ENV, this), mode(m) {}
    ub4 mode;
    ErrorRecord record;  // errors of calls that have no error handle
    std::mutex childrenMutex;
    std::set<std::pair<void*, ub4>> children;  // freed with the environment
};

struct UserSession;

struct Server : HandleBase {
    using HandleBase::HandleBase;
    std::string path;
    bool attached = false;
    std::mutex sessionsMutex;
    std::set<UserSession*> sessions;  // begun on this server, for OCIBreak
};

struct UserSession : HandleBase {
    using HandleBase::HandleBase;
    std::string userName;
    std::string password;
    Server* server = nullptr;
    std::unique_ptr<server::Session> session;
};

struct SvcCtx : HandleBase {
    using HandleBase::HandleBase;
    Server* server = nullptr;
    UserSession* userSession = nullptr;
    bool ownsHandles = false;  // made by OCILogon: frees server and session too
};

struct Stmt;
struct SvcCtx;

struct Bind : HandleBase {
    using HandleBase::HandleBase;
    Stmt* stmt = nullptr;
    std::string name;  // upper case, without colon; empty when bound by position
    ub4 position = 0;
    char* valuep = nullptr;
    sb4 valueSize = 0;
    ub2 dty = 0;
    char* indp = nullptr;
    char* alenp = nullptr;
    char* rcodep = nullptr;
    ub4 maxArrayLength = 0;
    ub4* curelep = nullptr;
    ub4 valueSkip = 0, indSkip = sizeof(sb2), alenSkip = sizeof(ub2), rcodeSkip = sizeof(ub2);
    bool dataAtExec = false;
};

struct Define : HandleBase {
    using HandleBase::HandleBase;
    Stmt* stmt = nullptr;
    ub4 position = 0;
    char* valuep = nullptr;
    sb4 valueSize = 0;
    ub2 dty = 0;
    char* indp = nullptr;
    char* rlenp = nullptr;
    char* rcodep = nullptr;
    ub4 valueSkip = 0, indSkip = sizeof(sb2), rlenSkip = sizeof(ub2), rcodeSkip = sizeof(ub2);
    bool dynamic = false;
    void* callbackContext = nullptr;
    OCICallbackDefine callback = nullptr;
};

struct Param : HandleBase {
    using HandleBase::HandleBase;
    ColumnInfo column;
    ub4 position = 0;
    bool ownedByStatement = false;
};

// ROWID descriptor: the parts come first, as oci.h promises.
struct RowidDesc {
    OCIRowidParts parts{};
    bool valid = false;
    Env* env = nullptr;
};

// Plain descriptors and handles we hand out but do not use (snapshots, LOB
// locators, describe and transaction handles).
struct OpaqueHandle : HandleBase {
    using HandleBase::HandleBase;
};

struct Stmt : HandleBase {
    using HandleBase::HandleBase;
    std::string sql;
    bool prepared = false;
    int statementType = 0;
    std::unique_ptr<Statement> compiled;
    server::Session* compiledFor = nullptr;
    SvcCtx* svc = nullptr;        // of the last execute, for fetches
    int64_t compiledSession = 0;  // session id: a new session may reuse an address
    CompileStamp compiledStamp;   // catalog and roles it was checked against
    std::unique_ptr<server::CursorHold> cursor;  // its entry in the statement cache statistics
    bool returning = false;       // DML with RETURNING ... INTO writes binds back
    bool forUpdate = false;       // SELECT ... FOR UPDATE: its locks outlive the call
    std::vector<std::unique_ptr<Bind>> binds;
    std::vector<std::unique_ptr<Define>> defines;  // index = position - 1
    std::vector<std::unique_ptr<Param>> params;
    bool executed = false;   // a query is open (or described)
    bool queryOpen = false;
    bool eof = true;
    uint64_t rowCount = 0;
    FunctionCode functionCode = kFnNone;
    std::string lastRowid;
    bool wantRowid = false;
    ub4 prefetchRows = 1, prefetchMemory = 0;
    int parseErrorOffset = 0;
    std::vector<Value> row;
    Value rowid;
    std::vector<Value> bindValues;
    std::vector<Bind*> resolvedBinds;
};

}  // namespace orvixdb::oci
