// The SQL runner's view of OCI: the library loaded at run time with dlopen
// (a configured Oracle client first, else the embedded instance beside the
// executable) and one connection with the calls the runner needs.
#pragma once

#include <orvix/oci.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvixdb::sqlrunner {

// OCIEnvCreate is not in our shared declarations (the embedded instance
// offers the release 8.0 pair OCIInitialize/OCIEnvInit); a client that has it
// is called through this type.
typedef sword OCIEnvCreate_fn(OCIEnv** envhpp, ub4 mode, const dvoid* ctxp, OCIMallocFn malocfp,
                              OCIReallocFn ralocfp, OCIFreeFn mfreefp, size_t xtramemsz, dvoid** usrmempp);

struct OciCalls {
#define ORVIXDB_SQLRUNNER_MEMBER(name) name##_fn* name = nullptr;
    ORVIX_OCI_FUNCTIONS(ORVIXDB_SQLRUNNER_MEMBER)
#undef ORVIXDB_SQLRUNNER_MEMBER
    OCIEnvCreate_fn* OCIEnvCreate = nullptr;
};

// Chooses and loads the OCI library. With ORACLE_HOME set, that client's
// libclntsh.so (in lib/ or the home itself, else its newest
// libclntsh.so.N); otherwise liborvixdb.so from the executable's folder.
class OciLibrary {
public:
    OciLibrary() = default;
    OciLibrary(const OciLibrary&) = delete;
    OciLibrary& operator=(const OciLibrary&) = delete;
    ~OciLibrary();

    bool load(std::string& error);
    const OciCalls& calls() const { return m_calls; }
    const std::string& path() const { return m_path; }
    OCIEnv* env() const { return m_env; }

    static std::string choosePath(std::string& error);

private:
    void* m_handle = nullptr;
    OciCalls m_calls;
    std::string m_path;
    OCIEnv* m_env = nullptr;
};

struct OraError {
    int code = 0;
    std::string message;    // "ORA-nnnnn: ..." as the server sent it
    int offset = 0;         // parse error offset in the statement text
};

struct Column {
    std::string name;
    ub2 type = 0;           // Oracle internal type code
    int size = 0;
    int precision = 0;
    int scale = 0;
    bool nullable = true;
};

using Row = std::vector<std::optional<std::string>>;

struct ExecResult {
    ub2 statementType = 0;  // OCI_STMT_...
    ub4 rowCount = 0;       // rows processed (DML) or fetched (query)
};

class Connection {
public:
    explicit Connection(OciLibrary& library);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    bool logon(const std::string& user, const std::string& password, const std::string& database, OraError& error);
    // Ends the session; commits first unless told to roll back.
    void logoff(bool commit);
    bool connected() const { return m_svc != nullptr; }
    const std::string& user() const { return m_user; }
    std::string serverVersion();

    // Runs one statement. For a query, onDescribe gets the columns and
    // onRow each fetched row (returning false stops the fetch).
    bool execute(const std::string& sql, ExecResult& result, OraError& error,
                 const std::function<void(const std::vector<Column>&)>& onDescribe = {},
                 const std::function<bool(const Row&)>& onRow = {});
    // A small query with text binds :1, :2 ... returning all rows as text.
    bool query(const std::string& sql, const std::vector<std::string>& binds, std::vector<Row>& rows,
               OraError& error);
    bool commit(OraError& error);
    bool rollback(OraError& error);
    // Next line of DBMS_OUTPUT; false when the buffer is empty or on error.
    bool dbmsOutputLine(std::string& line, OraError& error);

private:
    bool check(sword rc, OraError& error, OCIStmt* stmt = nullptr);
    // Allocates a statement handle into *stmt (freed by its owner) and prepares sql on it.
    bool prepare(OCIStmt** stmt, const std::string& sql, OraError& error);

    OciLibrary& m_lib;
    OCIError* m_err = nullptr;
    OCISvcCtx* m_svc = nullptr;
    std::string m_user;
};

}  // namespace orvixdb::sqlrunner
