// Environment, handles, attributes, errors, connections and transactions.
#include <cstring>
#include <unordered_map>

#include "convert.h"
#include "instance_directory.h"
#include "internal.h"
#include "orvixdb/errors.h"

using namespace orvixdb;
using namespace orvixdb::oci;

namespace orvixdb::oci {
namespace {

// Guards g_live, the one registry of every live handle and descriptor pointer; each registry
// function holds it for a single map operation only, so callers may take other locks around these
// calls.
std::mutex g_liveMutex;
// Maps each live address to the type it was allocated as. Freeing erases the entry, so a reused
// address is simply registered again with its new type.
std::unordered_map<const void*, ub4> g_live;

// Handed out by OCIServerVersion for any attached server, truncated to the client's buffer by
// copyOut.
constexpr const char* kBanner = "Oracle8i Enterprise Edition Release 8.1.7.0.0 - Production";

void setRecord(ErrorRecord& r, int code, const std::string& message) {
    r.code = code;
    r.message = message;
}

// Copies at most size - 1 bytes and always terminates, so a 5-byte buffer receives the first 4
// characters and a NUL. A null buffer or zero size writes nothing, and the caller still reports
// success.
void copyOut(const std::string& s, OraText* buf, ub4 size) {
    if (!buf || size == 0) return;
    size_t n = std::min<size_t>(s.size(), size - 1);
    std::memcpy(buf, s.data(), n);
    buf[n] = 0;
}

}  // namespace

void registerLive(const void* p, ub4 type) {
    std::lock_guard lock(g_liveMutex);
    // Assignment rather than insert, so an address freed and handed out again by the allocator
    // takes its new type.
    g_live[p] = type;
}

void unregisterLive(const void* p) {
    std::lock_guard lock(g_liveMutex);
    g_live.erase(p);
}

ub4 liveType(const void* p) {
    std::lock_guard lock(g_liveMutex);
    auto it = g_live.find(p);
    // 0 never matches any real handle type, so handleAs and every liveType comparison reject
    // unknown pointers with one check.
    return it == g_live.end() ? 0 : it->second;
}

// Records the code and message even for ORA-01403, which clients then read through OCIErrorGet
// alongside OCI_NO_DATA. A negative offset leaves the parse offset as it was, which calls that
// begin with clearError have already reset to 0.
sword fail(Error* err, const OraError& e) {
    if (err) {
        setRecord(err->record, e.code(), e.what());
        if (e.offset() >= 0) err->parseOffset = e.offset();
    }
    return e.code() == 1403 ? OCI_NO_DATA : OCI_ERROR;
}

// The warning text goes into the same single record as errors, replacing whatever was there.
sword warn(Error* err, const OraError& e) {
    if (err) setRecord(err->record, e.code(), e.what());
    return OCI_SUCCESS_WITH_INFO;
}

void clearError(Error* err) {
    if (err) {
        err->record = {};
        err->parseOffset = 0;
    }
}

// ORA-03001 with the call name as its text, used for every feature that is accepted by signature
// but not carried out.
sword unsupported(Error* err, const char* call) { return fail(err, oraError(3001, call)); }

// Frees a handle or descriptor and what it owns.
void destroy(void* p, ub4 type);

namespace {

// A parent must be a live environment handle; any other handle type as parent is refused with
// OCI_INVALID_HANDLE by the callers.
Env* parentEnv(const void* parent) { return handleAs<Env>(parent, OCI_HTYPE_ENV); }

// Gives the handle its zeroed extra memory, which lives exactly as long as the handle, registers
// it, and lists it in the environment so that freeing the environment frees it too. A null base
// (ROWID descriptors, which are no HandleBase) gets no extra memory and *usrmempp is set to null.
void adopt(Env* env, void* p, ub4 type, size_t xtramem, dvoid** usrmempp, HandleBase* base) {
    if (base && xtramem > 0) {
        base->userMemory.assign(xtramem, 0);
        if (usrmempp) *usrmempp = base->userMemory.data();
    } else if (usrmempp) {
        *usrmempp = nullptr;
    }
    registerLive(p, type);
    std::lock_guard lock(env->childrenMutex);
    env->children.insert({p, type});
}

}  // namespace

namespace {

// Ends a session in a fixed order: its statements are released before the connection goes, then an
// optional commit whose failure falls back to a rollback with all errors swallowed, then the
// session is removed from its server's break list. Calling it on a handle with no session is a
// no-op, so it may run twice.
void endSession(UserSession* usr, bool commit) {
    if (!usr || !usr->session) return;
    releaseStatementsOf(usr->session.get());
    if (commit) {
        try {
            usr->session->commit();
        } catch (...) {
            try { usr->session->rollback(); } catch (...) {}
        }
    }
    // The server may already have been freed by the client; its set is only touched while its
    // handle is still registered.
    if (usr->server && liveType(usr->server) == OCI_HTYPE_SERVER) {
        std::lock_guard lock(usr->server->sessionsMutex);
        usr->server->sessions.erase(usr);
    }
    usr->session.reset();  // rolls back anything left
    usr->server = nullptr;
}

// Ends every session begun on this server without committing. The set is copied under the lock and
// walked outside it, because endSession takes the same sessionsMutex to erase itself and would
// otherwise deadlock.
void detachServer(Server* srv) {
    std::set<UserSession*> sessions;
    {
        std::lock_guard lock(srv->sessionsMutex);
        sessions = srv->sessions;
    }
    for (UserSession* u : sessions) endSession(u, false);
    srv->attached = false;
    srv->path.clear();
}

}  // namespace

// Returns null rather than throwing, also when the service context names a session handle the
// client has since freed.
server::Session* sessionOf(SvcCtx* svc) {
    if (!svc || !svc->userSession || liveType(svc->userSession) != OCI_HTYPE_SESSION) return nullptr;
    return svc->userSession->session.get();
}

server::Session* requireSession(SvcCtx* svc) {
    server::Session* s = sessionOf(svc);
    if (!s) throw oraError(3114);
    return s;
}

// Frees one handle or descriptor: it is unregistered first, so any concurrent lookup already
// treats it as gone, then removed from its environment's child list if that environment is still
// live.
void destroy(void* p, ub4 type) {
    unregisterLive(p);
    // ROWID descriptors do not derive from HandleBase, so they take a separate path and must not
    // be cast to it.
    if (type == OCI_DTYPE_ROWID) {
        auto* r = static_cast<RowidDesc*>(p);
        if (r->env && liveType(r->env) == OCI_HTYPE_ENV) {
            std::lock_guard lock(r->env->childrenMutex);
            r->env->children.erase({p, type});
        }
        delete r;
        return;
    }
    auto* h = static_cast<HandleBase*>(p);
    // An environment is its own env; skipping it keeps the environment from trying to lock and
    // edit its own child set here.
    if (h->env && h->env != h && liveType(h->env) == OCI_HTYPE_ENV) {
        std::lock_guard lock(h->env->childrenMutex);
        h->env->children.erase({p, type});
    }
    switch (type) {
        case OCI_HTYPE_ENV: {
            auto* env = static_cast<Env*>(h);
            std::set<std::pair<void*, ub4>> children;
            {
                std::lock_guard lock(env->childrenMutex);
                // Swapping the set out empties it before the children are freed, so no child can
                // find itself listed again during the cleanup below.
                children.swap(env->children);
            }
            // Sessions first: they refer to their servers.
            for (auto& [c, t] : children)
                if (t == OCI_HTYPE_SESSION && liveType(c) == t) endSession(static_cast<UserSession*>(c), false);
            // The liveType check skips children the client already freed, and ones freed by the
            // session pass above, where the address could otherwise be stale.
            for (auto& [c, t] : children)
                if (liveType(c) == t) {
                    unregisterLive(c);
                    if (t == OCI_DTYPE_ROWID) {
                        delete static_cast<RowidDesc*>(c);
                    } else {
                        auto* ch = static_cast<HandleBase*>(c);
                        ch->env = nullptr;
                        if (t == OCI_HTYPE_STMT) destroyStatementParts(static_cast<Stmt*>(ch));
                        delete ch;
                    }
                }
            break;
        }
        // Ends all sessions begun on the server, uncommitted, before the handle is deleted below.
        case OCI_HTYPE_SERVER: detachServer(static_cast<Server*>(h)); break;
        // Freeing a session handle rolls back, unlike OCISessionEnd, which commits.
        case OCI_HTYPE_SESSION: endSession(static_cast<UserSession*>(h), false); break;
        case OCI_HTYPE_STMT: destroyStatementParts(static_cast<Stmt*>(h)); break;
        default: break;
    }
    delete h;
}

}  // namespace orvixdb::oci

// ---- Environment and handles ---------------------------------------------

namespace {
// Written by OCIInitialize.
std::atomic<ub4> g_initMode{0};
}

// Only the mode is kept; the context and the malloc, realloc and free callbacks are ignored.
ORVIX_EXPORT sword OCIInitialize(ub4 mode, dvoid*, OCIMallocFn, OCIReallocFn, OCIFreeFn) {
    g_initMode = mode;
    return OCI_SUCCESS;
}

// The environment is registered but not added to any child list, being the root; a failed
// allocation returns OCI_ERROR with *envp set to null.
ORVIX_EXPORT sword OCIEnvInit(OCIEnv** envp, ub4 mode, size_t xtramem_sz, dvoid** usrmempp) {
    if (!envp) return OCI_INVALID_HANDLE;
    try {
        auto* env = new Env(mode);
        if (xtramem_sz > 0) {
            env->userMemory.assign(xtramem_sz, 0);
            if (usrmempp) *usrmempp = env->userMemory.data();
        }
        registerLive(env, OCI_HTYPE_ENV);
        *envp = reinterpret_cast<OCIEnv*>(env);
        return OCI_SUCCESS;
    } catch (...) {
        *envp = nullptr;
        return OCI_ERROR;
    }
}

// The new handle becomes a child of the parent environment, whatever handle the client later
// attaches it to.
ORVIX_EXPORT sword OCIHandleAlloc(const dvoid* parenth, dvoid** hndlpp, ub4 type, size_t xtramem_sz,
                                  dvoid** usrmempp) {
    Env* env = parentEnv(parenth);
    if (!env || !hndlpp) return OCI_INVALID_HANDLE;
    try {
        HandleBase* h = nullptr;
        switch (type) {
            case OCI_HTYPE_ERROR: h = new Error(type, env); break;
            case OCI_HTYPE_SVCCTX: h = new SvcCtx(type, env); break;
            case OCI_HTYPE_STMT: h = new Stmt(type, env); break;
            case OCI_HTYPE_SERVER: h = new Server(type, env); break;
            case OCI_HTYPE_SESSION: h = new UserSession(type, env); break;
            case OCI_HTYPE_DESCRIBE:
            case OCI_HTYPE_TRANS:
            case OCI_HTYPE_COMPLEXOBJECT:
            case OCI_HTYPE_SECURITY: h = new OpaqueHandle(type, env); break;
            // Unknown types leave their error on the environment record, which OCIErrorGet reads
            // with type OCI_HTYPE_ENV.
            default: setRecord(env->record, 24302, oraErrorText(24302)); return OCI_INVALID_HANDLE;
        }
        adopt(env, h, type, xtramem_sz, usrmempp, h);
        *hndlpp = h;
        return OCI_SUCCESS;
    } catch (...) {
        return OCI_ERROR;
    }
}

ORVIX_EXPORT sword OCIHandleFree(dvoid* hndlp, ub4 type) {
    // The pointer must be registered under exactly the type passed, so freeing a handle under the
    // wrong type, or twice, returns OCI_INVALID_HANDLE instead of deleting.
    if (!hndlp || liveType(hndlp) != type || type < OCI_HTYPE_FIRST || type > OCI_HTYPE_LAST)
        return OCI_INVALID_HANDLE;
    // Bind and define handles belong to their statement and are freed with it, so this call
    // refuses them.
    if (type == OCI_HTYPE_BIND || type == OCI_HTYPE_DEFINE) return OCI_ERROR;  // owned by their statement
    try {
        destroy(hndlp, type);
        return OCI_SUCCESS;
    } catch (...) {
        return OCI_ERROR;
    }
}

ORVIX_EXPORT sword OCIDescriptorAlloc(const dvoid* parenth, dvoid** descpp, ub4 type, size_t xtramem_sz,
                                      dvoid** usrmempp) {
    Env* env = parentEnv(parenth);
    if (!env || !descpp) return OCI_INVALID_HANDLE;
    try {
        switch (type) {
            case OCI_DTYPE_ROWID: {
                auto* r = new RowidDesc;
                r->env = env;
                // Passes a null base, so the xtramem_sz the client asked for is not honoured for
                // ROWID descriptors.
                adopt(env, r, type, 0, usrmempp, nullptr);
                *descpp = r;
                return OCI_SUCCESS;
            }
            case OCI_DTYPE_PARAM: {
                auto* p = new Param(type, env);
                adopt(env, p, type, xtramem_sz, usrmempp, p);
                *descpp = p;
                return OCI_SUCCESS;
            }
            case OCI_DTYPE_LOB:
            case OCI_DTYPE_SNAP:
            case OCI_DTYPE_RSET:
            case OCI_DTYPE_COMPLEXOBJECTCOMP:
            case OCI_DTYPE_FILE:
            case OCI_DTYPE_AQENQ_OPTIONS:
            case OCI_DTYPE_AQDEQ_OPTIONS:
            case OCI_DTYPE_AQMSG_PROPERTIES:
            case OCI_DTYPE_AQAGENT: {
                auto* h = new OpaqueHandle(type, env);
                adopt(env, h, type, xtramem_sz, usrmempp, h);
                *descpp = h;
                return OCI_SUCCESS;
            }
            default: return OCI_INVALID_HANDLE;
        }
    } catch (...) {
        return OCI_ERROR;
    }
}

ORVIX_EXPORT sword OCIDescriptorFree(dvoid* descp, ub4 type) {
    if (!descp || liveType(descp) != type || type < OCI_DTYPE_FIRST || type > OCI_DTYPE_LAST)
        return OCI_INVALID_HANDLE;
    // The static_cast is safe only because liveType already proved the descriptor is a Param.
    if (type == OCI_DTYPE_PARAM && static_cast<Param*>(descp)->ownedByStatement)
        return OCI_SUCCESS;  // the statement frees its column descriptors itself
    try {
        destroy(descp, type);
        return OCI_SUCCESS;
    } catch (...) {
        return OCI_ERROR;
    }
}

// ---- Errors ---------------------------------------------------------------

ORVIX_EXPORT sword OCIErrorGet(dvoid* hndlp, ub4 recordno, OraText*, sb4* errcodep, OraText* bufp, ub4 bufsiz,
                               ub4 type) {
    // The sqlstate argument is ignored; errors are read from an error handle or, with type
    // OCI_HTYPE_ENV, from the environment's own record.
    const ErrorRecord* rec = nullptr;
    if (type == OCI_HTYPE_ERROR) {
        if (auto* e = handleAs<Error>(hndlp, OCI_HTYPE_ERROR)) rec = &e->record;
    } else if (type == OCI_HTYPE_ENV) {
        if (auto* env = handleAs<Env>(hndlp, OCI_HTYPE_ENV)) rec = &env->record;
    }
    if (!rec) return OCI_INVALID_HANDLE;
    // Only one record is kept per handle, so record numbers other than 1, and a cleared record
    // (code 0), report OCI_NO_DATA.
    if (recordno != 1 || rec->code == 0) return OCI_NO_DATA;
    if (errcodep) *errcodep = rec->code;
    copyOut(rec->message, bufp, bufsiz);
    return OCI_SUCCESS;
}

// ---- Attributes -----------------------------------------------------------

namespace {

template <class T>
void put(dvoid* attributep, ub4* sizep, T value) {
    if (attributep) std::memcpy(attributep, &value, sizeof(T));
    if (sizep) *sizep = sizeof(T);
}

// Stores a pointer to the string's own characters rather than copying them, so the client's
// pointer stays usable only while that string lives.
void putText(dvoid* attributep, ub4* sizep, const std::string& s) {
    if (attributep) *static_cast<const OraText**>(attributep) = reinterpret_cast<const OraText*>(s.c_str());
    if (sizep) *sizep = static_cast<ub4>(s.size());
}

// ORA-24315 carrying the attribute and handle type numbers, for any pair the switches below do not
// handle.
sword illegalAttribute(Error* err, ub4 attr, ub4 htype) {
    return fail(err, oraError(24315, std::string("attribute ") + std::to_string(attr) + " of handle type " +
                                         std::to_string(htype)));
}

}  // namespace

ORVIX_EXPORT sword OCIAttrGet(const dvoid* trgthndlp, ub4 trghndltyp, dvoid* attributep, ub4* sizep,
                              ub4 attrtype, OCIError* errhp) {
    Error* err;
    // The handle must be registered under the type the client names, so a mismatched type never
    // reaches the static_casts below.
    if (!errorHandleOk(errhp, err) || !trgthndlp || liveType(trgthndlp) != trghndltyp) return OCI_INVALID_HANDLE;
    // Attribute calls leave the last error in place: clients read the
    // parse error offset and row counts right after a failure.
    return guarded(err, [&]() -> sword {
        void* h = const_cast<dvoid*>(trgthndlp);
        switch (trghndltyp) {
            case OCI_HTYPE_SVCCTX: {
                auto* svc = static_cast<SvcCtx*>(h);
                // Handle attributes are returned as the stored pointers themselves, possibly null
                // or already freed.
                if (attrtype == OCI_ATTR_SERVER) return put(attributep, sizep, svc->server), OCI_SUCCESS;
                if (attrtype == OCI_ATTR_SESSION) return put(attributep, sizep, svc->userSession), OCI_SUCCESS;
                if (attrtype == OCI_ATTR_ENV) return put(attributep, sizep, svc->env), OCI_SUCCESS;
                break;
            }
            case OCI_HTYPE_SERVER: {
                auto* srv = static_cast<Server*>(h);
                if (attrtype == OCI_ATTR_SERVER_STATUS)
                    return put<ub4>(attributep, sizep, srv->attached ? OCI_SERVER_NORMAL : OCI_SERVER_NOT_CONNECTED),
                           OCI_SUCCESS;
                if (attrtype == OCI_ATTR_NONBLOCKING_MODE) return put<ub1>(attributep, sizep, 0), OCI_SUCCESS;
                if (attrtype == OCI_ATTR_ENV) return put(attributep, sizep, srv->env), OCI_SUCCESS;
                break;
            }
            case OCI_HTYPE_SESSION: {
                auto* usr = static_cast<UserSession*>(h);
                if (attrtype == OCI_ATTR_USERNAME) {
                    putText(attributep, sizep, usr->session ? usr->session->userName() : usr->userName);
                    return OCI_SUCCESS;
                }
                break;
            }
            case OCI_HTYPE_ERROR: {
                auto* e = static_cast<Error*>(h);
                if (attrtype == OCI_ATTR_PARSE_ERROR_OFFSET || attrtype == OCI_ATTR_PARSE_ERROR_OFFSET_V80)
                    return put<ub2>(attributep, sizep, static_cast<ub2>(e->parseOffset)), OCI_SUCCESS;
                break;
            }
            case OCI_HTYPE_STMT: return statementAttrGet(static_cast<Stmt*>(h), attributep, sizep, attrtype, err);
            case OCI_DTYPE_PARAM: {
                const ColumnInfo& c = static_cast<Param*>(h)->column;
                switch (attrtype) {
                    case OCI_ATTR_DATA_SIZE: return put<ub2>(attributep, sizep, static_cast<ub2>(c.dataSize)), OCI_SUCCESS;
                    case OCI_ATTR_DATA_TYPE: return put<ub2>(attributep, sizep, static_cast<ub2>(c.oraType)), OCI_SUCCESS;
                    case OCI_ATTR_DISP_SIZE: {
                        int disp = c.dataSize;
                        // A NUMBER with precision 10 reports 12, one without precision 40; a DATE
                        // always reports 9, whatever dataSize holds.
                        if (c.oraType == kNumber) disp = c.precision > 0 ? c.precision + 2 : 40;
                        if (c.oraType == kDate) disp = 9;
                        return put<ub2>(attributep, sizep, static_cast<ub2>(disp)), OCI_SUCCESS;
                    }
                    case OCI_ATTR_NAME: putText(attributep, sizep, c.name); return OCI_SUCCESS;
                    // Implicit describes (of statements) report the precision in two bytes.
                    case OCI_ATTR_PRECISION: return put<sb2>(attributep, sizep, static_cast<sb2>(c.precision)), OCI_SUCCESS;
                    case OCI_ATTR_SCALE: return put<sb1>(attributep, sizep, static_cast<sb1>(c.scale)), OCI_SUCCESS;
                    case OCI_ATTR_IS_NULL: return put<ub1>(attributep, sizep, c.nullable ? 1 : 0), OCI_SUCCESS;
                    case OCI_ATTR_TYPE_NAME:
                    case OCI_ATTR_SCHEMA_NAME: {
                        static const std::string empty;
                        putText(attributep, sizep, empty);
                        return OCI_SUCCESS;
                    }
                    case OCI_ATTR_POSITION:
                        // Truncated to two bytes like the size and type attributes above.
                        return put<ub2>(attributep, sizep, static_cast<ub2>(static_cast<Param*>(h)->position)), OCI_SUCCESS;
                    case OCI_ATTR_CHARSET_ID: return put<ub2>(attributep, sizep, 871), OCI_SUCCESS;  // UTF8
                    case OCI_ATTR_CHARSET_FORM: return put<ub1>(attributep, sizep, 1), OCI_SUCCESS;
                    default: break;
                }
                break;
            }
            // A ROWID descriptor has no readable attributes and gets ORA-24315.
            case OCI_DTYPE_ROWID: break;
            default: break;
        }
        return illegalAttribute(err, attrtype, trghndltyp);
    });
}

ORVIX_EXPORT sword OCIAttrSet(dvoid* trgthndlp, ub4 trghndltyp, dvoid* attributep, ub4 size, ub4 attrtype,
                              OCIError* errhp) {
    Error* err;
    if (!errorHandleOk(errhp, err) || !trgthndlp || liveType(trgthndlp) != trghndltyp) return OCI_INVALID_HANDLE;
    // Attribute calls leave the last error in place: clients read the
    // parse error offset and row counts right after a failure.
    return guarded(err, [&]() -> sword {
        switch (trghndltyp) {
            case OCI_HTYPE_SVCCTX: {
                auto* svc = static_cast<SvcCtx*>(trgthndlp);
                if (attrtype == OCI_ATTR_SERVER) {
                    // Only a registered handle of the right type, or null to clear the link, is
                    // stored; no attach or session state is checked here.
                    if (attributep && liveType(attributep) != OCI_HTYPE_SERVER) return OCI_INVALID_HANDLE;
                    svc->server = static_cast<Server*>(attributep);
                    return OCI_SUCCESS;
                }
                if (attrtype == OCI_ATTR_SESSION) {
                    if (attributep && liveType(attributep) != OCI_HTYPE_SESSION) return OCI_INVALID_HANDLE;
                    svc->userSession = static_cast<UserSession*>(attributep);
                    return OCI_SUCCESS;
                }
                break;
            }
            case OCI_HTYPE_SESSION: {
                auto* usr = static_cast<UserSession*>(trgthndlp);
                // The value is taken as exactly size bytes, so the client's length, not a
                // terminator, decides what is stored.
                std::string value = attributep ? std::string(static_cast<const char*>(attributep), size) : "";
                if (attrtype == OCI_ATTR_USERNAME) return usr->userName = value, OCI_SUCCESS;
                if (attrtype == OCI_ATTR_PASSWORD) return usr->password = value, OCI_SUCCESS;
                break;
            }
            case OCI_HTYPE_STMT: {
                auto* st = static_cast<Stmt*>(trgthndlp);
                ub4 v = 0;
                // Four bytes are read whatever size says; a null attributep sets the value to 0.
                if (attributep) std::memcpy(&v, attributep, sizeof v);
                if (attrtype == OCI_ATTR_PREFETCH_ROWS) return st->prefetchRows = v, OCI_SUCCESS;
                if (attrtype == OCI_ATTR_PREFETCH_MEMORY) return st->prefetchMemory = v, OCI_SUCCESS;
                break;
            }
            case OCI_HTYPE_BIND:
            case OCI_HTYPE_DEFINE:
                // Character set and maximum size hints change nothing here.
                if (attrtype == OCI_ATTR_CHARSET_ID || attrtype == OCI_ATTR_CHARSET_FORM ||
                    attrtype == OCI_ATTR_MAXDATA_SIZE)
                    return OCI_SUCCESS;
                break;
            case OCI_HTYPE_SERVER:
                // Setting non-blocking mode fails with ORA-03001, while reading it always answers
                // 0.
                if (attrtype == OCI_ATTR_NONBLOCKING_MODE) return unsupported(err, "non-blocking mode");
                break;
            default: break;
        }
        return illegalAttribute(err, attrtype, trghndltyp);
    });
}

// ---- Connections ----------------------------------------------------------

ORVIX_EXPORT sword OCIServerAttach(OCIServer* srvhp, OCIError* errhp, const OraText* dblink, sb4 dblink_len,
                                   ub4) {
    Error* err;
    auto* srv = handleAs<Server>(srvhp, OCI_HTYPE_SERVER);
    if (!errorHandleOk(errhp, err) || !srv) return OCI_INVALID_HANDLE;
    clearError(err);
    return guarded(err, [&]() -> sword {
        // A second attach on the same server handle is ORA-24309; detach first.
        if (srv->attached) return fail(err, oraError(24309));
        std::string database;
        if (dblink) {
            const char* s = reinterpret_cast<const char*>(dblink);
            // A negative length means the name is NUL-terminated; a null name resolves the empty
            // string.
            database = dblink_len < 0 ? std::string(s) : std::string(s, static_cast<size_t>(dblink_len));
        }
        // This path is what every later session on the server logs on to.
        srv->path = server::resolveDatabase(database);
        srv->attached = true;
        return OCI_SUCCESS;
    });
}

ORVIX_EXPORT sword OCIServerDetach(OCIServer* srvhp, OCIError* errhp, ub4) {
    Error* err;
    auto* srv = handleAs<Server>(srvhp, OCI_HTYPE_SERVER);
    if (!errorHandleOk(errhp, err) || !srv) return OCI_INVALID_HANDLE;
    clearError(err);
    return guarded(err, [&]() -> sword {
        // Detaching a server that is not attached is ORA-24324.
        if (!srv->attached) return fail(err, oraError(24324));
        detachServer(srv);
        return OCI_SUCCESS;
    });
}

namespace {

// Logs usr on through the service context's server and makes it the context's session.
// allowExpired is passed through to logon and is set only by OCIPasswordChange.
sword beginSession(SvcCtx* svc, UserSession* usr, Error* err, ub4 credt, bool allowExpired = false) {
    Server* srv = svc->server && liveType(svc->server) == OCI_HTYPE_SERVER ? svc->server : nullptr;
    // A server handle the client freed counts as not attached, ORA-03114.
    if (!srv || !srv->attached) return fail(err, oraError(3114));
    // A session handle can carry one session at a time: ORA-24313 until it is ended.
    if (usr->session) return fail(err, oraError(24313));
    server::Session::Credentials cred;
    if (credt == OCI_CRED_RDBMS) cred = server::Session::Credentials::Database;
    else if (credt == OCI_CRED_EXT) cred = server::Session::Credentials::External;
    else
        return fail(err, oraError(24300, std::to_string(credt)));
    std::string warning;
    // A logon failure throws out before any state below changes, so the handle stays unbegun and
    // the caller's guarded turns it into an OCI error.
    usr->session = server::Session::logon(srv->path, usr->userName, usr->password, cred, &warning, allowExpired);
    usr->server = srv;
    {
        std::lock_guard lock(srv->sessionsMutex);
        // Listed so that OCIBreak can reach the session and detachServer or endSession can find
        // and remove it.
        srv->sessions.insert(usr);
    }
    svc->userSession = usr;
    if (!warning.empty()) {
        // A logon warning is reported as ORA-28002 with the warning's text, without failing the
        // call.
        if (err) err->record = {28002, warning};
        return OCI_SUCCESS_WITH_INFO;
    }
    return OCI_SUCCESS;
}

}  // namespace

ORVIX_EXPORT sword OCISessionBegin(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 credt, ub4) {
    Error* err;
    auto* svc = handleAs<SvcCtx>(svchp, OCI_HTYPE_SVCCTX);
    auto* usr = handleAs<UserSession>(usrhp, OCI_HTYPE_SESSION);
    if (!errorHandleOk(errhp, err) || !svc || !usr) return OCI_INVALID_HANDLE;
    clearError(err);
    return guarded(err, [&] { return beginSession(svc, usr, err, credt); });
}

ORVIX_EXPORT sword OCISessionEnd(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4) {
    Error* err;
    auto* svc = handleAs<SvcCtx>(svchp, OCI_HTYPE_SVCCTX);
    if (!errorHandleOk(errhp, err) || !svc) return OCI_INVALID_HANDLE;
    // A null session handle means the one currently set on the service context.
    UserSession* usr = usrhp ? handleAs<UserSession>(usrhp, OCI_HTYPE_SESSION) : svc->userSession;
    if (!usr || liveType(usr) != OCI_HTYPE_SESSION) return OCI_INVALID_HANDLE;
    clearError(err);
    return guarded(err, [&]() -> sword {
        // Ending a handle with no begun session is ORA-03114.
        if (!usr->session) return fail(err, oraError(3114));
        endSession(usr, true);  // a normal end commits, as Oracle does
        return OCI_SUCCESS;
    });
}

ORVIX_EXPORT sword OCILogon(OCIEnv* envhp, OCIError* errhp, OCISvcCtx** svchp, const OraText* username,
                            ub4 uname_len, const OraText* password, ub4 passwd_len, const OraText* dbname,
                            ub4 dbname_len) {
    Error* err;
    Env* env = handleAs<Env>(envhp, OCI_HTYPE_ENV);
    if (!errorHandleOk(errhp, err) || !env || !svchp) return OCI_INVALID_HANDLE;
    clearError(err);
    void *svcp = nullptr, *srvp = nullptr, *usrp = nullptr;
    // The three handles are made under the environment like any client handle; ownsHandles marks
    // them for OCILogoff to free.
    if (OCIHandleAlloc(env, &svcp, OCI_HTYPE_SVCCTX, 0, nullptr) != OCI_SUCCESS ||
        OCIHandleAlloc(env, &srvp, OCI_HTYPE_SERVER, 0, nullptr) != OCI_SUCCESS ||
        OCIHandleAlloc(env, &usrp, OCI_HTYPE_SESSION, 0, nullptr) != OCI_SUCCESS)
        return fail(err, oraError(4030));
    auto* svc = static_cast<SvcCtx*>(svcp);
    auto* srv = static_cast<Server*>(srvp);
    auto* usr = static_cast<UserSession*>(usrp);
    svc->server = srv;
    svc->userSession = usr;
    svc->ownsHandles = true;
    auto copy = [](const OraText* p, ub4 n) {
        return p ? std::string(reinterpret_cast<const char*>(p), n) : std::string();
    };
    usr->userName = copy(username, uname_len);
    usr->password = copy(password, passwd_len);
    // Passing errhp lets the attach record its own error on the same handle.
    sword rc = OCIServerAttach(reinterpret_cast<OCIServer*>(srv), errhp, dbname, static_cast<sb4>(dbname_len), 0);
    if (rc == OCI_SUCCESS) rc = guarded(err, [&] { return beginSession(svc, usr, err, OCI_CRED_RDBMS); });
    // A success with warning keeps the connection; any other result frees all three handles,
    // session first so it leaves its server's list while that server is still live, and leaves
    // *svchp null.
    if (rc != OCI_SUCCESS && rc != OCI_SUCCESS_WITH_INFO) {
        destroy(usr, OCI_HTYPE_SESSION);
        destroy(srv, OCI_HTYPE_SERVER);
        destroy(svc, OCI_HTYPE_SVCCTX);
        *svchp = nullptr;
        return rc;
    }
    *svchp = reinterpret_cast<OCISvcCtx*>(svc);
    return rc;
}

ORVIX_EXPORT sword OCILogoff(OCISvcCtx* svchp, OCIError* errhp) {
    Error* err;
    auto* svc = handleAs<SvcCtx>(svchp, OCI_HTYPE_SVCCTX);
    if (!errorHandleOk(errhp, err) || !svc) return OCI_INVALID_HANDLE;
    clearError(err);
    return guarded(err, [&]() -> sword {
        // Each linked handle is checked before use, since the client may have freed or replaced it
        // after logging on.
        UserSession* usr = liveType(svc->userSession) == OCI_HTYPE_SESSION ? svc->userSession : nullptr;
        Server* srv = liveType(svc->server) == OCI_HTYPE_SERVER ? svc->server : nullptr;
        // Ends with a commit, then detaches, which ends any other sessions on the same server
        // without committing.
        if (usr) endSession(usr, true);
        if (srv) detachServer(srv);
        // Handles linked by the client through attributes stay allocated; only those OCILogon made
        // are freed.
        if (svc->ownsHandles) {
            if (usr) destroy(usr, OCI_HTYPE_SESSION);
            if (srv) destroy(srv, OCI_HTYPE_SERVER);
            destroy(svc, OCI_HTYPE_SVCCTX);
        }
        return OCI_SUCCESS;
    });
}

ORVIX_EXPORT sword OCIPasswordChange(OCISvcCtx* svchp, OCIError* errhp, const OraText* user_name,
                                     ub4 usernm_len, const OraText* opasswd, ub4 opasswd_len,
                                     const OraText* npasswd, ub4 npasswd_len, ub4) {
    Error* err;
    auto* svc = handleAs<SvcCtx>(svchp, OCI_HTYPE_SVCCTX);
    if (!errorHandleOk(errhp, err) || !svc) return OCI_INVALID_HANDLE;
    clearError(err);
    auto copy = [](const OraText* p, ub4 n) {
        return p ? std::string(reinterpret_cast<const char*>(p), n) : std::string();
    };
    // Copied before guarded runs; a null pointer yields an empty string regardless of its length.
    std::string user = copy(user_name, usernm_len), oldPw = copy(opasswd, opasswd_len),
                newPw = copy(npasswd, npasswd_len);
    return guarded(err, [&]() -> sword {
        // A session already begun on the service context changes its password directly; the user
        // name argument is not used on this path.
        if (server::Session* s = sessionOf(svc)) {
            s->changePassword(oldPw, newPw);
            return OCI_SUCCESS;
        }
        // Not logged on (typically: the password has expired). Authenticate
        // with the old password, change it, and begin the session on the
        // service context's user session handle when it has one.
        UserSession* usr = svc->userSession && liveType(svc->userSession) == OCI_HTYPE_SESSION ? svc->userSession
                                                                                              : nullptr;
        // A stack session handle stands in when the context has none; it is never registered,
        // which matches how endSession and beginSession use it.
        UserSession scratch(OCI_HTYPE_SESSION, svc->env);
        UserSession* target = usr ? usr : &scratch;
        target->userName = user;
        target->password = oldPw;
        // allowExpired lets logon succeed with an expired password so the change below can run.
        sword rc = beginSession(svc, target, err, OCI_CRED_RDBMS, true);
        if (rc != OCI_SUCCESS && rc != OCI_SUCCESS_WITH_INFO) return rc;
        try {
            target->session->changePassword(oldPw, newPw);
        } catch (...) {
            // A failed change ends the new session without committing before the error propagates.
            endSession(target, false);
            throw;
        }
        target->password = newPw;
        // Clears the expiry warning that beginSession may have recorded, so the call reports plain
        // success.
        clearError(err);
        if (target == &scratch) {
            endSession(&scratch, false);
            // beginSession pointed the context at the scratch handle, which dies at the end of
            // this block, so the context gets its earlier value back.
            svc->userSession = usr;
        }
        return OCI_SUCCESS;
    });
}

ORVIX_EXPORT sword OCIServerVersion(dvoid* hndlp, OCIError* errhp, OraText* bufp, ub4 bufsz, ub1 hndltype) {
    Error* err;
    // hndltype must be the handle's registered type; only server and service context handles are
    // accepted.
    if (!errorHandleOk(errhp, err) || !hndlp || liveType(hndlp) != hndltype) return OCI_INVALID_HANDLE;
    clearError(err);
    Server* srv = nullptr;
    if (hndltype == OCI_HTYPE_SERVER) srv = static_cast<Server*>(hndlp);
    else if (hndltype == OCI_HTYPE_SVCCTX) srv = static_cast<SvcCtx*>(hndlp)->server;
    else return OCI_INVALID_HANDLE;
    // Reports ORA-03114 when the service context has no server, or the server is freed or
    // detached.
    if (!srv || liveType(srv) != OCI_HTYPE_SERVER || !srv->attached) return fail(err, oraError(3114));
    copyOut(kBanner, bufp, bufsz);
    return OCI_SUCCESS;
}

ORVIX_EXPORT sword OCIBreak(dvoid* hndlp, OCIError* errhp) {
    Error* err;
    if (!errorHandleOk(errhp, err) || !hndlp) return OCI_INVALID_HANDLE;
    ub4 type = liveType(hndlp);
    Server* srv = nullptr;
    if (type == OCI_HTYPE_SVCCTX) {
        auto* svc = static_cast<SvcCtx*>(hndlp);
        // A service context with a begun session breaks only that session.
        if (server::Session* s = sessionOf(svc)) {
            s->requestBreak();
            return OCI_SUCCESS;
        }
        srv = svc->server;
    } else if (type == OCI_HTYPE_SERVER) {
        srv = static_cast<Server*>(hndlp);
    } else {
        return OCI_INVALID_HANDLE;
    }
    // Otherwise every session begun on the server is asked to break, under the lock so the set
    // cannot change while it is walked.
    if (srv && liveType(srv) == OCI_HTYPE_SERVER) {
        std::lock_guard lock(srv->sessionsMutex);
        for (UserSession* u : srv->sessions)
            if (u->session) u->session->requestBreak();
    }
    return OCI_SUCCESS;
}

// ---- Transactions ---------------------------------------------------------

namespace {

template <class F>
sword onSession(OCISvcCtx* svchp, OCIError* errhp, F&& f) {
    Error* err;
    auto* svc = handleAs<SvcCtx>(svchp, OCI_HTYPE_SVCCTX);
    if (!errorHandleOk(errhp, err) || !svc) return OCI_INVALID_HANDLE;
    clearError(err);
    return guarded(err, [&]() -> sword {
        server::Session* s = requireSession(svc);
        s->beginCall();
        // The destructor runs whether f returns or throws, so endCall always follows beginCall
        // before guarded converts the exception.
        struct End {  // the call ends however it ends
            server::Session* s;
            ~End() { s->endCall(); }
        } end{s};
        return f(s, err);
    });
}

}  // namespace

ORVIX_EXPORT sword OCITransCommit(OCISvcCtx* svchp, OCIError* errhp, ub4) {
    return onSession(svchp, errhp, [](server::Session* s, Error*) { s->commit(); return OCI_SUCCESS; });
}

ORVIX_EXPORT sword OCITransRollback(OCISvcCtx* svchp, OCIError* errhp, ub4) {
    return onSession(svchp, errhp, [](server::Session* s, Error*) { s->rollback(); return OCI_SUCCESS; });
}

ORVIX_EXPORT sword OCITransStart(OCISvcCtx* svchp, OCIError* errhp, uword, ub4 flags) {
    return onSession(svchp, errhp, [flags](server::Session*, Error* err) -> sword {
        // A local transaction starts by itself with the first change.
        if (flags & (OCI_TRANS_TWOPHASE | OCI_TRANS_READONLY | OCI_TRANS_SERIALIZABLE))
            return unsupported(err, "OCITransStart with global, read-only or serializable transactions");
        return OCI_SUCCESS;
    });
}

ORVIX_EXPORT sword OCITransDetach(OCISvcCtx* svchp, OCIError* errhp, ub4) {
    // Still passes through onSession, so without a session the client sees ORA-03114 rather than
    // ORA-03001.
    return onSession(svchp, errhp, [](server::Session*, Error* err) { return unsupported(err, "OCITransDetach"); });
}

ORVIX_EXPORT sword OCITransPrepare(OCISvcCtx* svchp, OCIError* errhp, ub4) {
    return onSession(svchp, errhp, [](server::Session*, Error* err) { return unsupported(err, "OCITransPrepare"); });
}

ORVIX_EXPORT sword OCITransForget(OCISvcCtx* svchp, OCIError* errhp, ub4) {
    return onSession(svchp, errhp, [](server::Session*, Error* err) { return unsupported(err, "OCITransForget"); });
}

ORVIX_EXPORT sword OCISvcCtxToLda(OCISvcCtx* svchp, OCIError* errhp, Lda_Def*) {
    Error* err;
    // The handle is validated only so a bad pointer gets OCI_INVALID_HANDLE; the conversion itself
    // always fails with ORA-03001.
    if (!errorHandleOk(errhp, err) || !handleAs<SvcCtx>(svchp, OCI_HTYPE_SVCCTX)) return OCI_INVALID_HANDLE;
    clearError(err);
    return unsupported(err, "OCISvcCtxToLda (the release 7 calls)");
}

ORVIX_EXPORT sword OCILdaToSvcCtx(OCISvcCtx**, OCIError* errhp, Lda_Def*) {
    Error* err;
    // Only the error handle is checked; the service context pointer is never read.
    if (!errorHandleOk(errhp, err)) return OCI_INVALID_HANDLE;
    clearError(err);
    return unsupported(err, "OCILdaToSvcCtx (the release 7 calls)");
}

// Text of a ROWID descriptor; later clients have this call, and the access
// layer uses it when present.
ORVIX_EXPORT sword OCIRowidToChar(OCIRowid* rowidDesc, OraText* outbfp, ub2* outbflp, OCIError* errhp) {
    Error* err;
    auto* r = reinterpret_cast<RowidDesc*>(rowidDesc);
    // outbflp is both the buffer's capacity on entry and the text's length on return, so it may
    // not be null.
    if (!errorHandleOk(errhp, err) || !r || liveType(r) != OCI_DTYPE_ROWID || !outbflp) return OCI_INVALID_HANDLE;
    clearError(err);
    // A descriptor that was never filled is ORA-01410.
    if (!r->valid) return fail(err, oraError(1410));
    std::string rowid = rowidText(r->parts);
    // A too small or missing buffer gets the needed length back with ORA-01406, so the client can
    // retry with a larger buffer.
    if (!outbfp || *outbflp < rowid.size()) {
        *outbflp = static_cast<ub2>(rowid.size());
        return fail(err, oraError(1406));
    }
    std::memcpy(outbfp, rowid.data(), rowid.size());
    // The terminator is written only when the buffer has room beyond the text: with an
    // 18-character text, a 20-byte buffer gets a NUL, an 18-byte one does not.
    if (*outbflp > rowid.size()) outbfp[rowid.size()] = 0;
    *outbflp = static_cast<ub2>(rowid.size());
    return OCI_SUCCESS;
}
