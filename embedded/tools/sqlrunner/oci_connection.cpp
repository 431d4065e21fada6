/*
 * Loads an OCI client library at run time, looks up its entry points with dlsym into a table of
 * function pointers, and creates one OCI environment. On top of that it runs a single database
 * session. OciLibrary::load must succeed before a Connection is built, because the constructor
 * allocates its error handle from the library's environment and every call goes through the loaded
 * table. Connection turns each OCI return code into an OraError through check. execute and query
 * each prepare a statement on a handle that a local Statement frees on every exit; execute streams
 * rows to callbacks, while query collects all rows as text.
 */
#include "oci_connection.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace orvixdb::sqlrunner {

namespace {

// True only for a path that stat accepts and that is not a directory, so a symlink to a file
// counts and a missing path or a folder does not.
bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Resolves the running binary through the /proc/self/exe link and returns its folder; a readlink
// failure, or a result with no slash, falls back to ".". readlink does not terminate its output,
// so the string is built from the returned length n.
std::string executableDirectory() {
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return ".";
    std::string path(buffer.data(), static_cast<size_t>(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// "12.1" -> {12, 1}, for choosing the newest libclntsh.so.N.
std::vector<int> versionOf(const std::string& suffix) {
    std::vector<int> parts;
    size_t at = 0;
    while (at < suffix.size()) {
        size_t end = suffix.find('.', at);
        if (end == std::string::npos) end = suffix.size();
        const std::string part = suffix.substr(at, end - at);
        // Any empty or non-digit part rejects the whole suffix: "19.0" gives {19, 0}, while
        // "19.0a" or "1..2" give an empty vector, which choosePath skips as having no version.
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos) return {};
        parts.push_back(std::atoi(part.c_str()));
        at = end + 1;
    }
    return parts;
}

// Reads one attribute into a value-initialised T and returns it; the OCIAttrGet return code is
// ignored, so a failed read yields T{}. The caller picks T to match the attribute's width, e.g.
// ub2 for a statement type and ub4 for a row count.
template <typename T>
T attr(const OciCalls& oci, const void* handle, ub4 type, ub4 attribute, OCIError* err) {
    T value{};
    ub4 size = 0;
    oci.OCIAttrGet(handle, type, &value, &size, attribute, err);
    return value;
}

// A statement handle freed on every path.
struct Statement {
    // Held by reference, so the OciCalls table owned by OciLibrary must outlive every Statement.
    const OciCalls& oci;
    OCIStmt* stmt = nullptr;
    explicit Statement(const OciCalls& calls) : oci(calls) {}
    // Frees only a handle that was stored; a Statement that never received one does nothing.
    ~Statement() {
        if (stmt) oci.OCIHandleFree(stmt, OCI_HTYPE_STMT);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

// Bytes of text a column's value can take when fetched as a string.
sb4 fetchBufferSize(const Column& c) {
    // Each size includes one byte for the terminator that SQLT_STR fetches add. Character columns
    // allow four bytes per declared unit, e.g. size 10 gives 10*4+1 = 41. Binary data doubles, as
    // it arrives as two hex digits per byte, e.g. 16 gives 33. Long and LOB types get a fixed
    // 32768 bytes. Other types get twice their size with a floor of 64, e.g. size 22 gives
    // max(44,64)+1 = 65.
    switch (c.type) {
        case SQLT_CHR:
        case SQLT_AFC: return std::max(c.size, 1) * 4 + 1;
        case SQLT_BIN: return std::max(c.size, 1) * 2 + 1;
        case SQLT_LNG:
        case SQLT_LBI:
        case SQLT_CLOB:
        case SQLT_BLOB: return 32768;
        default: return std::max(c.size * 2, 64) + 1;
    }
}

}  // namespace

// Frees the environment before unloading, since OCIHandleFree lives in the library that dlclose
// removes; the pointer check covers a load that failed before the symbols were bound.
OciLibrary::~OciLibrary() {
    if (m_env && m_calls.OCIHandleFree) m_calls.OCIHandleFree(m_env, OCI_HTYPE_ENV);
    if (m_handle) dlclose(m_handle);
}

// With a non-empty ORACLE_HOME, an exact libclntsh.so in home/lib or home wins. Failing that,
// every libclntsh.so.N in those two folders is compared by numeric version and the highest wins:
// .so.10 beats .so.9 because the vectors compare element by element, not as text. Without
// ORACLE_HOME only liborvixdb.so beside the executable is tried. An empty return always comes with
// error set.
std::string OciLibrary::choosePath(std::string& error) {
    const char* home = std::getenv("ORACLE_HOME");
    if (home && *home) {
        const std::string dirs[] = {std::string(home) + "/lib", std::string(home)};
        for (const auto& dir : dirs)
            if (fileExists(dir + "/libclntsh.so")) return dir + "/libclntsh.so";
        std::string best;
        std::vector<int> bestVersion;
        for (const auto& dir : dirs) {
            DIR* d = ::opendir(dir.c_str());
            if (!d) continue;
            while (dirent* e = ::readdir(d)) {
                const std::string name = e->d_name;
                const std::string prefix = "libclntsh.so.";
                if (name.compare(0, prefix.size(), prefix) != 0) continue;
                const auto version = versionOf(name.substr(prefix.size()));
                if (version.empty()) continue;
                // Equal versions keep the first one found, so with the same version in both
                // folders lib/ wins, as it is scanned first.
                if (best.empty() || version > bestVersion) {
                    best = dir + "/" + name;
                    bestVersion = version;
                }
            }
            ::closedir(d);
        }
        if (best.empty()) error = "no OCI library (libclntsh.so) in ORACLE_HOME " + std::string(home);
        return best;
    }
    const std::string embedded = executableDirectory() + "/liborvixdb.so";
    if (!fileExists(embedded)) {
        error = "the embedded instance " + embedded + " is missing";
        return {};
    }
    return embedded;
}

// Must succeed once before calls() or env() are used; on any failure it returns false with error
// set, and the destructor releases whatever was already loaded.
bool OciLibrary::load(std::string& error) {
    m_path = choosePath(error);
    if (m_path.empty()) return false;
    // A real client takes its character set from NLS_LANG; we exchange UTF-8.
    setenv("NLS_LANG", "AMERICAN_AMERICA.AL32UTF8", 0);
    // setenv's last argument 0 keeps an NLS_LANG the user already set. RTLD_NOW resolves every
    // symbol while loading, so a broken library fails here rather than on its first call, and
    // RTLD_LOCAL keeps its symbols out of the global namespace.
    m_handle = dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* reason = dlerror();
        error = "could not load " + m_path + ": " + (reason ? reason : "unknown reason");
        return false;
    }
    std::string missing;
// Binds each named entry point and collects every missing name, so one error lists them all, e.g.
// "... lacks OCILogon, OCIStmtFetch", rather than stopping at the first.
#define ORVIXDB_SQLRUNNER_BIND(name)                                                  \
    m_calls.name = reinterpret_cast<name##_fn*>(dlsym(m_handle, #name));              \
    if (!m_calls.name) missing += missing.empty() ? #name : ", " #name;
    ORVIXDB_SQLRUNNER_BIND(OCIInitialize)
    ORVIXDB_SQLRUNNER_BIND(OCIEnvInit)
    ORVIXDB_SQLRUNNER_BIND(OCIHandleAlloc)
    ORVIXDB_SQLRUNNER_BIND(OCIHandleFree)
    ORVIXDB_SQLRUNNER_BIND(OCIDescriptorFree)
    ORVIXDB_SQLRUNNER_BIND(OCIAttrGet)
    ORVIXDB_SQLRUNNER_BIND(OCIParamGet)
    ORVIXDB_SQLRUNNER_BIND(OCIErrorGet)
    ORVIXDB_SQLRUNNER_BIND(OCILogon)
    ORVIXDB_SQLRUNNER_BIND(OCILogoff)
    ORVIXDB_SQLRUNNER_BIND(OCIStmtPrepare)
    ORVIXDB_SQLRUNNER_BIND(OCIStmtExecute)
    ORVIXDB_SQLRUNNER_BIND(OCIStmtFetch)
    ORVIXDB_SQLRUNNER_BIND(OCIDefineByPos)
    ORVIXDB_SQLRUNNER_BIND(OCIBindByPos)
    ORVIXDB_SQLRUNNER_BIND(OCITransCommit)
    ORVIXDB_SQLRUNNER_BIND(OCITransRollback)
    ORVIXDB_SQLRUNNER_BIND(OCIServerVersion)
#undef ORVIXDB_SQLRUNNER_BIND
    if (!missing.empty()) {
        error = m_path + " lacks " + missing;
        return false;
    }
    // OCIEnvCreate is optional: when present it creates the environment in one call; otherwise the
    // OCIInitialize then OCIEnvInit pair is used, which is why both are in the required list
    // above.
    m_calls.OCIEnvCreate = reinterpret_cast<OCIEnvCreate_fn*>(dlsym(m_handle, "OCIEnvCreate"));
    sword rc;
    if (m_calls.OCIEnvCreate) {
        rc = m_calls.OCIEnvCreate(&m_env, OCI_DEFAULT, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    } else {
        rc = m_calls.OCIInitialize(OCI_DEFAULT, nullptr, nullptr, nullptr, nullptr);
        if (rc == OCI_SUCCESS) rc = m_calls.OCIEnvInit(&m_env, OCI_DEFAULT, 0, nullptr);
    }
    // A success code with a null environment is still a failure, since Connection allocates every
    // handle from m_env.
    if (rc != OCI_SUCCESS || !m_env) {
        error = "could not initialize " + m_path;
        return false;
    }
    return true;
}

// Allocates the error handle that every later call reports into; the return code is not checked,
// and the destructor frees m_err only when it was set.
Connection::Connection(OciLibrary& library) : m_lib(library) {
    m_lib.calls().OCIHandleAlloc(m_lib.env(), reinterpret_cast<dvoid**>(&m_err), OCI_HTYPE_ERROR, 0, nullptr);
}

// Ends any open session with a commit before the error handle is freed, since logoff passes m_err
// to OCI.
Connection::~Connection() {
    logoff(true);
    if (m_err) m_lib.calls().OCIHandleFree(m_err, OCI_HTYPE_ERROR);
}

// OCI_SUCCESS_WITH_INFO and OCI_NO_DATA count as success, so a fetch loop reaching its end is not
// an error. For real failures the first error record is copied from m_err, trailing newlines and
// spaces are trimmed, and the parse offset is read from the same handle.
bool Connection::check(sword rc, OraError& error, OCIStmt*) {
    if (rc == OCI_SUCCESS || rc == OCI_SUCCESS_WITH_INFO || rc == OCI_NO_DATA) return true;
    error = OraError{};
    // An invalid handle leaves no record on m_err to read, so only a fixed message is set and code
    // stays 0.
    if (rc == OCI_INVALID_HANDLE) {
        error.message = "invalid OCI handle";
        return false;
    }
    std::vector<char> text(3072, '\0');
    sb4 code = 0;
    m_lib.calls().OCIErrorGet(m_err, 1, nullptr, &code, reinterpret_cast<OraText*>(text.data()),
                              static_cast<ub4>(text.size()), OCI_HTYPE_ERROR);
    error.code = code;
    error.message = text.data();
    while (!error.message.empty() && (error.message.back() == '\n' || error.message.back() == ' '))
        error.message.pop_back();
    if (error.message.empty()) error.message = "OCI call failed";
    error.offset = attr<ub2>(m_lib.calls(), m_err, OCI_HTYPE_ERROR, OCI_ATTR_PARSE_ERROR_OFFSET, m_err);
    return false;
}

// Short-circuits: a failed allocation skips OCIStmtPrepare. Whatever was written to *stmt is left
// for its owner, a Statement, to free.
bool Connection::prepare(OCIStmt** stmt, const std::string& sql, OraError& error) {
    const auto& oci = m_lib.calls();
    return check(oci.OCIHandleAlloc(m_lib.env(), reinterpret_cast<dvoid**>(stmt), OCI_HTYPE_STMT, 0, nullptr), error) &&
           check(oci.OCIStmtPrepare(*stmt, m_err, reinterpret_cast<const OraText*>(sql.data()),
                                    static_cast<ub4>(sql.size()), OCI_NTV_SYNTAX, OCI_DEFAULT),
                 error);
}

// Any previous session is committed and closed first. After a successful OCILogon the session user
// is asked of the server, so m_user holds the name as the server spells it; if that query fails or
// returns NULL, the name given is kept.
bool Connection::logon(const std::string& user, const std::string& password, const std::string& database,
                       OraError& error) {
    logoff(true);
    const auto& oci = m_lib.calls();
    sword rc = oci.OCILogon(m_lib.env(), m_err, &m_svc, reinterpret_cast<const OraText*>(user.data()),
                            static_cast<ub4>(user.size()), reinterpret_cast<const OraText*>(password.data()),
                            static_cast<ub4>(password.size()), reinterpret_cast<const OraText*>(database.data()),
                            static_cast<ub4>(database.size()));
    if (!check(rc, error)) {
        // Clearing m_svc keeps connected() false and stops logoff and the destructor from using it
        // after a failed logon.
        m_svc = nullptr;
        return false;
    }
    std::vector<Row> rows;
    OraError ignored;
    if (query("SELECT USER FROM DUAL", {}, rows, ignored) && !rows.empty() && rows[0][0])
        m_user = *rows[0][0];
    else
        m_user = user;
    return true;
}

// Does nothing without a session. Commit and rollback results are ignored, so the session is
// always closed and m_svc and m_user cleared even when ending the transaction fails.
void Connection::logoff(bool commit) {
    if (!m_svc) return;
    const auto& oci = m_lib.calls();
    if (commit)
        oci.OCITransCommit(m_svc, m_err, OCI_DEFAULT);
    else
        oci.OCITransRollback(m_svc, m_err, OCI_DEFAULT);
    oci.OCILogoff(m_svc, m_err);
    m_svc = nullptr;
    m_user.clear();
}

// Empty when not connected or when the call fails; otherwise the text written into the 512-byte
// buffer, up to its first NUL.
std::string Connection::serverVersion() {
    if (!m_svc) return {};
    std::vector<char> text(512, '\0');
    if (m_lib.calls().OCIServerVersion(m_svc, m_err, reinterpret_cast<OraText*>(text.data()),
                                       static_cast<ub4>(text.size()), OCI_HTYPE_SVCCTX) != OCI_SUCCESS)
        return {};
    return text.data();
}

// The statement type decides the iteration count. Queries execute with 0 iterations so no row is
// fetched yet; other statements run once and report OCI_ATTR_ROW_COUNT. For a query the select
// list is described by 1-based position and onDescribe is called once. Each column is then defined
// as a NUL-terminated string buffer, and rows are fetched one at a time into a single Row reused
// for every onRow call.
bool Connection::execute(const std::string& sql, ExecResult& result, OraError& error,
                         const std::function<void(const std::vector<Column>&)>& onDescribe,
                         const std::function<bool(const Row&)>& onRow) {
    result = ExecResult{};
    const auto& oci = m_lib.calls();
    Statement s(oci);
    if (!prepare(&s.stmt, sql, error)) return false;
    // The type is known after prepare alone, so it is read before executing.
    result.statementType = attr<ub2>(oci, s.stmt, OCI_HTYPE_STMT, OCI_ATTR_STMT_TYPE, m_err);
    const bool isQuery = result.statementType == OCI_STMT_SELECT;
    if (!check(oci.OCIStmtExecute(m_svc, s.stmt, m_err, isQuery ? 0 : 1, 0, nullptr, nullptr, OCI_DEFAULT), error))
        return false;
    if (!isQuery) {
        result.rowCount = attr<ub4>(oci, s.stmt, OCI_HTYPE_STMT, OCI_ATTR_ROW_COUNT, m_err);
        return true;
    }

    const ub4 count = attr<ub4>(oci, s.stmt, OCI_HTYPE_STMT, OCI_ATTR_PARAM_COUNT, m_err);
    std::vector<Column> columns;
    for (ub4 i = 1; i <= count; ++i) {
        OCIParam* param = nullptr;
        if (!check(oci.OCIParamGet(s.stmt, OCI_HTYPE_STMT, m_err, reinterpret_cast<dvoid**>(&param), i), error))
            return false;
        Column c;
        OraText* name = nullptr;
        ub4 nameLength = 0;
        oci.OCIAttrGet(param, OCI_DTYPE_PARAM, &name, &nameLength, OCI_ATTR_NAME, m_err);
        if (name) c.name.assign(reinterpret_cast<const char*>(name), nameLength);
        c.type = attr<ub2>(oci, param, OCI_DTYPE_PARAM, OCI_ATTR_DATA_TYPE, m_err);
        c.size = attr<ub2>(oci, param, OCI_DTYPE_PARAM, OCI_ATTR_DATA_SIZE, m_err);
        c.precision = attr<sb2>(oci, param, OCI_DTYPE_PARAM, OCI_ATTR_PRECISION, m_err);
        c.scale = attr<sb1>(oci, param, OCI_DTYPE_PARAM, OCI_ATTR_SCALE, m_err);
        c.nullable = attr<ub1>(oci, param, OCI_DTYPE_PARAM, OCI_ATTR_IS_NULL, m_err) != 0;
        // Each parameter descriptor is freed as soon as its attributes are copied into the Column.
        oci.OCIDescriptorFree(param, OCI_DTYPE_PARAM);
        columns.push_back(std::move(c));
    }
    if (onDescribe) onDescribe(columns);

    struct Buffer {
        std::vector<char> data;
        sb2 indicator = 0;
        ub2 length = 0;
        ub2 rcode = 0;
    };
    // buffers is sized once, before any define, and never resized, because OCI keeps the addresses
    // of data, indicator, length and rcode for every later fetch.
    std::vector<Buffer> buffers(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        buffers[i].data.assign(static_cast<size_t>(fetchBufferSize(columns[i])), '\0');
        OCIDefine* define = nullptr;
        if (!check(oci.OCIDefineByPos(s.stmt, &define, m_err, static_cast<ub4>(i + 1), buffers[i].data.data(),
                                      static_cast<sb4>(buffers[i].data.size()), SQLT_STR, &buffers[i].indicator,
                                      &buffers[i].length, &buffers[i].rcode, OCI_DEFAULT),
                   error))
            return false;
    }
    Row row(columns.size());
    for (;;) {
        const sword rc = oci.OCIStmtFetch(s.stmt, m_err, 1, OCI_FETCH_NEXT, OCI_DEFAULT);
        if (rc == OCI_NO_DATA) break;
        if (!check(rc, error)) return false;
        ++result.rowCount;
        for (size_t i = 0; i < columns.size(); ++i) {
            // An indicator of -1 marks NULL. Other values are read up to their NUL, bounded by the
            // buffer size.
            if (buffers[i].indicator == -1)
                row[i].reset();
            else
                row[i] = std::string(buffers[i].data.data(), strnlen(buffers[i].data.data(), buffers[i].data.size()));
        }
        // onRow returning false stops fetching but still counts as success, with rowCount holding
        // the rows seen so far.
        if (onRow && !onRow(row)) break;
    }
    return true;
}

// Every bind is a NUL-terminated string whose length counts the terminator (size()+1). The values
// are copied into a local vector first so their storage stays in place until execute. Each column
// is fetched into its own 4001-byte text buffer, and every row is copied into rows.
bool Connection::query(const std::string& sql, const std::vector<std::string>& binds, std::vector<Row>& rows,
                       OraError& error) {
    rows.clear();
    const auto& oci = m_lib.calls();
    Statement s(oci);
    if (!prepare(&s.stmt, sql, error)) return false;
    std::vector<std::string> values = binds;
    std::vector<sb2> indicators(values.size(), 0);
    for (size_t i = 0; i < values.size(); ++i) {
        OCIBind* bind = nullptr;
        if (!check(oci.OCIBindByPos(s.stmt, &bind, m_err, static_cast<ub4>(i + 1), values[i].data(),
                                    static_cast<sb4>(values[i].size() + 1), SQLT_STR, &indicators[i], nullptr,
                                    nullptr, 0, nullptr, OCI_DEFAULT),
                   error))
            return false;
    }
    // Zero iterations suit a query: rows come from the fetch loop below.
    if (!check(oci.OCIStmtExecute(m_svc, s.stmt, m_err, 0, 0, nullptr, nullptr, OCI_DEFAULT), error)) return false;
    const ub4 count = attr<ub4>(oci, s.stmt, OCI_HTYPE_STMT, OCI_ATTR_PARAM_COUNT, m_err);
    std::vector<std::vector<char>> buffers(count, std::vector<char>(4001, '\0'));
    std::vector<sb2> fetchIndicators(count, 0);
    for (ub4 i = 0; i < count; ++i) {
        OCIDefine* define = nullptr;
        if (!check(oci.OCIDefineByPos(s.stmt, &define, m_err, i + 1, buffers[i].data(),
                                      static_cast<sb4>(buffers[i].size()), SQLT_STR, &fetchIndicators[i], nullptr,
                                      nullptr, OCI_DEFAULT),
                   error))
            return false;
    }
    for (;;) {
        const sword rc = oci.OCIStmtFetch(s.stmt, m_err, 1, OCI_FETCH_NEXT, OCI_DEFAULT);
        if (rc == OCI_NO_DATA) break;
        if (!check(rc, error)) return false;
        Row row(count);
        for (ub4 i = 0; i < count; ++i)
            if (fetchIndicators[i] != -1) row[i] = std::string(buffers[i].data());
        rows.push_back(std::move(row));
    }
    return true;
}

// Unlike logoff, a failed commit or rollback is reported through error with the server's message.
bool Connection::commit(OraError& error) {
    return check(m_lib.calls().OCITransCommit(m_svc, m_err, OCI_DEFAULT), error);
}

bool Connection::rollback(OraError& error) {
    return check(m_lib.calls().OCITransRollback(m_svc, m_err, OCI_DEFAULT), error);
}

// Runs an anonymous block that fills bind 1 with the line and bind 2 with a status, which starts
// at 1. Status 0 means a line came back. Any other status, or a NULL status, returns false with
// error untouched, which is how an empty buffer differs from a failed call. A NULL line becomes an
// empty string.
bool Connection::dbmsOutputLine(std::string& line, OraError& error) {
    const auto& oci = m_lib.calls();
    Statement s(oci);
    static const std::string sql = "BEGIN DBMS_OUTPUT.GET_LINE(:1, :2); END;";
    if (!prepare(&s.stmt, sql, error)) return false;
    std::vector<char> text(32768, '\0');
    sb2 textIndicator = 0;
    ub2 textLength = 0;
    sb4 status = 1;
    sb2 statusIndicator = 0;
    OCIBind* b1 = nullptr;
    OCIBind* b2 = nullptr;
    if (!check(oci.OCIBindByPos(s.stmt, &b1, m_err, 1, text.data(), static_cast<sb4>(text.size()), SQLT_STR,
                                &textIndicator, &textLength, nullptr, 0, nullptr, OCI_DEFAULT),
               error) ||
        !check(oci.OCIBindByPos(s.stmt, &b2, m_err, 2, &status, sizeof status, SQLT_INT, &statusIndicator, nullptr,
                                nullptr, 0, nullptr, OCI_DEFAULT),
               error) ||
        !check(oci.OCIStmtExecute(m_svc, s.stmt, m_err, 1, 0, nullptr, nullptr, OCI_DEFAULT), error))
        return false;
    if (statusIndicator == -1 || status != 0) return false;
    line = textIndicator == -1 ? std::string() : std::string(text.data(), strnlen(text.data(), text.size()));
    return true;
}

}  // namespace orvixdb::sqlrunner
