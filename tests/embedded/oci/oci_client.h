// A small OCI client for the tests: loads liborvixdb.so with dlopen and binds
// every entry point by name, as a real client does, and wraps the handle
// dance of logging on, running statements and reading results.
#pragma once

#include <orvix/oci.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ocitest {

struct Api {
#define OCITEST_MEMBER(name) name##_fn* name = nullptr;
    ORVIX_OCI_FUNCTIONS(OCITEST_MEMBER)
#undef OCITEST_MEMBER
    OCIDirPathPrepare_fn* OCIDirPathPrepare = nullptr;
    oerhms_fn* oerhms = nullptr;
    std::vector<std::string> missing;  // names dlsym did not find
};

// The library, loaded once per process.
const Api& api();

// Points $ORVIX_DB_DIR at a fresh directory holding a copy of a freshly
// created ORCL instance, and returns that directory.
std::string freshInstanceDirectory();

struct Column {
    std::string name;
    int type = 0;
    int size = 0;
    int precision = 0;
    int scale = 0;
    bool nullable = true;
};

// One bind variable with its own buffer.
struct Bind {
    std::string name;   // ":NAME", or empty to bind by position
    unsigned position = 0;
    ub2 type = SQLT_STR;
    std::vector<char> buffer;
    sb2 indicator = 0;
    ub2 length = 0;
    ub2 rcode = 0;

    static Bind text(const std::string& name, const std::string& value, size_t size = 4001);
    static Bind integer(const std::string& name, int32_t value);
    static Bind real(const std::string& name, double value);
    static Bind null(const std::string& name, ub2 type = SQLT_STR, size_t size = 4001);
    static Bind bytes(const std::string& name, ub2 type, const void* data, size_t size);
    std::string str() const;  // text of a SQLT_STR buffer
    int32_t asInt() const;
};

struct Result {
    sword rc = OCI_SUCCESS;
    int code = 0;               // ORA- number, 0 when none
    std::string message;        // "ORA-nnnnn: ..."
    int offset = 0;             // parse error offset
    std::vector<Column> columns;
    std::vector<std::vector<std::string>> rows;  // SQLT_STR text, "<null>" for NULL
    unsigned rowCount = 0;
    int statementType = 0;
    int functionCode = 0;
    std::string info;  // the execute's warning text (OCI_SUCCESS_WITH_INFO), else empty
};

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Attach, set user name and password, begin the session (credentials 1,
    // or 2 when both are empty). Returns the call's result code.
    sword logon(const std::string& user, const std::string& password, const std::string& database = "ORCL");
    void logoff();

    // Runs one statement; queries are fetched completely in batches of
    // batchRows rows with every column as a zero-terminated string.
    Result run(const std::string& sql, std::vector<Bind>* binds = nullptr, ub4 mode = OCI_DEFAULT,
               ub4 batchRows = 25);
    // run() that fails the test when the statement fails.
    Result ok(const std::string& sql, std::vector<Bind>* binds = nullptr, ub4 mode = OCI_DEFAULT);
    // The single value of a one-row, one-column query.
    std::string value(const std::string& sql, std::vector<Bind>* binds = nullptr);

    sword commit();
    sword rollback();

    int errorCode() const;
    std::string errorText() const;

    OCIEnv* env = nullptr;
    OCIError* err = nullptr;
    OCISvcCtx* svc = nullptr;
    OCIServer* srv = nullptr;
    OCISession* usr = nullptr;
    bool attached = false;
    bool loggedOn = false;
};

// Statement handle owned by the test, for calls the helpers do not cover.
class Statement {
public:
    Statement(Connection& c, const std::string& sql);
    ~Statement();
    OCIStmt* stmt = nullptr;
    Connection& conn;
};

}  // namespace ocitest
