// Helpers shared by the exported OCI calls.
#pragma once

#include <exception>
#include <string>

#include "handles.h"
#include "orvixdb/errors.h"

#define ORVIX_EXPORT extern "C" __attribute__((visibility("default")))

namespace orvixdb::oci {

// Records an error on the error handle (or the environment) and returns
// OCI_ERROR, or OCI_NO_DATA for ORA-01403.
sword fail(Error* err, const OraError& e);
// Records a warning and returns OCI_SUCCESS_WITH_INFO.
sword warn(Error* err, const OraError& e);
void clearError(Error* err);

// Error handle argument: null is allowed (nothing is recorded), anything else
// must be a live error handle.
inline bool errorHandleOk(OCIError* errhp, Error*& err) {
    err = nullptr;
    if (!errhp) return true;
    err = handleAs<Error>(errhp, OCI_HTYPE_ERROR);
    return err != nullptr;
}

// Runs a call body, turning every exception into an OCI error so that no
// exception ever crosses the C boundary.
template <class F>
sword guarded(Error* err, F&& body) {
    try {
        return body();
    } catch (const OraError& e) {
        return fail(err, e);
    } catch (const std::bad_alloc&) {
        return fail(err, oraError(4030));
    } catch (const std::exception& e) { return fail(err, oraError(600, e.what())); } catch (...) {
        return fail(err, oraError(600, "unknown"));
    }
}

sword unsupported(Error* err, const char* call);

// The session behind a service context: null when none has begun, or
// (requireSession) ORA-03114 "not connected to ORACLE" thrown.
server::Session* sessionOf(SvcCtx* svc);
server::Session* requireSession(SvcCtx* svc);

// Statements (oci_stmt.cpp): dropped before their session's connection closes,
// freed with their handle, and their attributes.
void releaseStatementsOf(const server::Session* s);
void destroyStatementParts(Stmt* st);
sword statementAttrGet(Stmt* st, dvoid* attributep, ub4* sizep, ub4 attr, Error* err);

// Text of an Oracle error number, "ORA-nnnnn: ..." (oerhms).
std::string oracleMessage(int code);

}  // namespace orvixdb::oci
