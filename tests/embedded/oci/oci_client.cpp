#include "oci_client.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace ocitest {

const Api& api() {
    static Api a = [] {
        Api x;
        void* lib = dlopen(ORVIXDB_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            x.missing.push_back(std::string("dlopen: ") + dlerror());
            return x;
        }
#define OCITEST_BIND(name)                                                  \
    x.name = reinterpret_cast<name##_fn*>(dlsym(lib, #name));              \
    if (!x.name) x.missing.push_back(#name);
        ORVIX_OCI_FUNCTIONS(OCITEST_BIND)
        OCITEST_BIND(OCIDirPathPrepare)
        OCITEST_BIND(oerhms)
#undef OCITEST_BIND
        x.OCIInitialize(OCI_THREADED | OCI_OBJECT, nullptr, nullptr, nullptr, nullptr);
        return x;
    }();
    return a;
}

std::string freshInstanceDirectory() {
    static const fs::path root = [] {
        fs::path r = fs::temp_directory_path() / ("orvix-oci-test-" + std::to_string(getpid()));
        fs::remove_all(r);
        fs::create_directories(r / "template");
        // The first logon with an empty database creates ORCL; later tests
        // start from a copy of that file, which is much faster.
        setenv("ORVIX_DB_DIR", (r / "template").c_str(), 1);
        const Api& oci = api();
        OCIEnv* env = nullptr;
        oci.OCIEnvInit(&env, OCI_DEFAULT, 0, nullptr);
        void* srv = nullptr;
        void* err = nullptr;
        oci.OCIHandleAlloc(env, &err, OCI_HTYPE_ERROR, 0, nullptr);
        oci.OCIHandleAlloc(env, &srv, OCI_HTYPE_SERVER, 0, nullptr);
        sword rc = oci.OCIServerAttach(static_cast<OCIServer*>(srv), static_cast<OCIError*>(err),
                                       reinterpret_cast<const OraText*>(""), 0, OCI_DEFAULT);
        if (rc != OCI_SUCCESS) ADD_FAILURE() << "creating the template instance failed";
        oci.OCIServerDetach(static_cast<OCIServer*>(srv), static_cast<OCIError*>(err), OCI_DEFAULT);
        oci.OCIHandleFree(env, OCI_HTYPE_ENV);
        std::atexit([] { std::error_code ec; fs::remove_all(fs::temp_directory_path() / ("orvix-oci-test-" + std::to_string(getpid())), ec); });
        return r;
    }();
    static std::atomic<int> counter{0};
    fs::path dir = root / ("t" + std::to_string(++counter));
    fs::create_directories(dir);
    fs::copy_file(root / "template" / "orcl.odb", dir / "orcl.odb");
    setenv("ORVIX_DB_DIR", dir.c_str(), 1);
    return dir.string();
}

// ---- Bind ---------------------------------------------------------------------

Bind Bind::text(const std::string& name, const std::string& value, size_t size) {
    Bind b;
    b.name = name;
    b.type = SQLT_STR;
    b.buffer.assign(size, 0);
    std::memcpy(b.buffer.data(), value.data(), std::min(value.size(), size - 1));
    return b;
}

Bind Bind::integer(const std::string& name, int32_t value) {
    return bytes(name, SQLT_INT, &value, sizeof value);
}

Bind Bind::real(const std::string& name, double value) { return bytes(name, SQLT_FLT, &value, sizeof value); }

Bind Bind::null(const std::string& name, ub2 type, size_t size) {
    Bind b;
    b.name = name;
    b.type = type;
    b.buffer.assign(size, 0);
    b.indicator = -1;
    return b;
}

Bind Bind::bytes(const std::string& name, ub2 type, const void* data, size_t size) {
    Bind b;
    b.name = name;
    b.type = type;
    b.buffer.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
    return b;
}

std::string Bind::str() const { return indicator == -1 ? "<null>" : std::string(buffer.data()); }

int32_t Bind::asInt() const {
    int32_t v;
    std::memcpy(&v, buffer.data(), sizeof v);
    return v;
}

// ---- Connection ------------------------------------------------------------------

Connection::Connection() {
    const Api& oci = api();
    oci.OCIEnvInit(&env, OCI_DEFAULT, 0, nullptr);
    oci.OCIHandleAlloc(env, reinterpret_cast<void**>(&err), OCI_HTYPE_ERROR, 0, nullptr);
    oci.OCIHandleAlloc(env, reinterpret_cast<void**>(&svc), OCI_HTYPE_SVCCTX, 0, nullptr);
    oci.OCIHandleAlloc(env, reinterpret_cast<void**>(&srv), OCI_HTYPE_SERVER, 0, nullptr);
    oci.OCIHandleAlloc(env, reinterpret_cast<void**>(&usr), OCI_HTYPE_SESSION, 0, nullptr);
}

Connection::~Connection() {
    logoff();
    if (env) api().OCIHandleFree(env, OCI_HTYPE_ENV);
}

sword Connection::logon(const std::string& user, const std::string& password, const std::string& database) {
    const Api& oci = api();
    sword rc = oci.OCIServerAttach(srv, err, reinterpret_cast<const OraText*>(database.c_str()),
                                   static_cast<sb4>(database.size()), OCI_DEFAULT);
    if (rc != OCI_SUCCESS) return rc;
    attached = true;
    oci.OCIAttrSet(svc, OCI_HTYPE_SVCCTX, srv, 0, OCI_ATTR_SERVER, err);
    oci.OCIAttrSet(svc, OCI_HTYPE_SVCCTX, usr, 0, OCI_ATTR_SESSION, err);
    ub4 cred = OCI_CRED_EXT;
    if (!user.empty() || !password.empty()) {
        oci.OCIAttrSet(usr, OCI_HTYPE_SESSION, const_cast<char*>(user.data()), static_cast<ub4>(user.size()),
                       OCI_ATTR_USERNAME, err);
        oci.OCIAttrSet(usr, OCI_HTYPE_SESSION, const_cast<char*>(password.data()),
                       static_cast<ub4>(password.size()), OCI_ATTR_PASSWORD, err);
        cred = OCI_CRED_RDBMS;
    }
    rc = oci.OCISessionBegin(svc, err, usr, cred, OCI_DEFAULT);
    loggedOn = rc == OCI_SUCCESS || rc == OCI_SUCCESS_WITH_INFO;
    return rc;
}

void Connection::logoff() {
    const Api& oci = api();
    if (loggedOn) oci.OCISessionEnd(svc, err, usr, OCI_DEFAULT);
    if (attached) oci.OCIServerDetach(srv, err, OCI_DEFAULT);
    loggedOn = attached = false;
}

int Connection::errorCode() const {
    sb4 code = 0;
    if (api().OCIErrorGet(err, 1, nullptr, &code, nullptr, 0, OCI_HTYPE_ERROR) != OCI_SUCCESS) return 0;
    return code;
}

std::string Connection::errorText() const {
    char buf[4001] = {};
    sb4 code = 0;
    if (api().OCIErrorGet(err, 1, nullptr, &code, reinterpret_cast<OraText*>(buf), sizeof buf, OCI_HTYPE_ERROR) !=
        OCI_SUCCESS)
        return "";
    return buf;
}

sword Connection::commit() { return api().OCITransCommit(svc, err, OCI_DEFAULT); }
sword Connection::rollback() { return api().OCITransRollback(svc, err, OCI_DEFAULT); }

Result Connection::run(const std::string& sql, std::vector<Bind>* binds, ub4 mode, ub4 batchRows) {
    const Api& oci = api();
    Result r;
    Statement st(*this, sql);
    auto failed = [&](sword rc) {
        r.rc = rc;
        r.code = errorCode();
        r.message = errorText();
        ub2 off = 0;
        oci.OCIAttrGet(err, OCI_HTYPE_ERROR, &off, nullptr, OCI_ATTR_PARSE_ERROR_OFFSET, err);
        r.offset = off;
        return r;
    };
    sword rc = oci.OCIStmtPrepare(st.stmt, err, reinterpret_cast<const OraText*>(sql.data()),
                                  static_cast<ub4>(sql.size()), OCI_NTV_SYNTAX, OCI_DEFAULT);
    if (rc != OCI_SUCCESS) return failed(rc);
    ub2 type = 0;
    oci.OCIAttrGet(st.stmt, OCI_HTYPE_STMT, &type, nullptr, OCI_ATTR_STMT_TYPE, err);
    r.statementType = type;
    if (binds) {
        for (Bind& b : *binds) {
            OCIBind* h = nullptr;
            if (b.name.empty())
                rc = oci.OCIBindByPos(st.stmt, &h, err, b.position, b.buffer.data(), static_cast<sb4>(b.buffer.size()),
                                      b.type, &b.indicator, nullptr, nullptr, 0, nullptr, OCI_DEFAULT);
            else
                rc = oci.OCIBindByName(st.stmt, &h, err, reinterpret_cast<const OraText*>(b.name.c_str()), -1,
                                       b.buffer.data(), static_cast<sb4>(b.buffer.size()), b.type, &b.indicator,
                                       nullptr, nullptr, 0, nullptr, OCI_DEFAULT);
            if (rc != OCI_SUCCESS) return failed(rc);
        }
    }
    const bool query = type == OCI_STMT_SELECT;
    rc = oci.OCIStmtExecute(svc, st.stmt, err, query ? 0 : 1, 0, nullptr, nullptr, mode);
    if (rc != OCI_SUCCESS && rc != OCI_SUCCESS_WITH_INFO) return failed(rc);
    if (rc == OCI_SUCCESS_WITH_INFO) r.info = errorText();
    ub2 fn = 0;
    oci.OCIAttrGet(st.stmt, OCI_HTYPE_STMT, &fn, nullptr, OCI_ATTR_SQLFNCODE, err);
    r.functionCode = fn;
    if (query) {
        ub4 count = 0;
        oci.OCIAttrGet(st.stmt, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT, err);
        std::vector<std::vector<char>> buffers(count);
        std::vector<std::vector<sb2>> indicators(count);
        for (ub4 i = 1; i <= count; ++i) {
            void* p = nullptr;
            oci.OCIParamGet(st.stmt, OCI_HTYPE_STMT, err, &p, i);
            Column c;
            ub2 u2 = 0;
            sb2 prec = 0;
            ub1 isNull = 0;
            sb1 scale = 0;
            OraText* name = nullptr;
            ub4 nameLen = 0;
            oci.OCIAttrGet(p, OCI_DTYPE_PARAM, &u2, nullptr, OCI_ATTR_DATA_TYPE, err);
            c.type = u2;
            oci.OCIAttrGet(p, OCI_DTYPE_PARAM, &u2, nullptr, OCI_ATTR_DATA_SIZE, err);
            c.size = u2;
            oci.OCIAttrGet(p, OCI_DTYPE_PARAM, &name, &nameLen, OCI_ATTR_NAME, err);
            c.name.assign(reinterpret_cast<char*>(name), nameLen);
            oci.OCIAttrGet(p, OCI_DTYPE_PARAM, &prec, nullptr, OCI_ATTR_PRECISION, err);
            c.precision = prec;
            oci.OCIAttrGet(p, OCI_DTYPE_PARAM, &scale, nullptr, OCI_ATTR_SCALE, err);
            c.scale = scale;
            oci.OCIAttrGet(p, OCI_DTYPE_PARAM, &isNull, nullptr, OCI_ATTR_IS_NULL, err);
            c.nullable = isNull != 0;
            r.columns.push_back(c);
            buffers[i - 1].assign(static_cast<size_t>(batchRows) * 4001, 0);
            indicators[i - 1].assign(batchRows, 0);
            OCIDefine* d = nullptr;
            oci.OCIDefineByPos(st.stmt, &d, err, i, buffers[i - 1].data(), 4001, SQLT_STR, indicators[i - 1].data(),
                               nullptr, nullptr, OCI_DEFAULT);
        }
        if (!(mode & OCI_DESCRIBE_ONLY)) {
            ub4 before = 0;
            for (;;) {
                rc = oci.OCIStmtFetch(st.stmt, err, batchRows, OCI_FETCH_NEXT, OCI_DEFAULT);
                if (rc != OCI_SUCCESS && rc != OCI_NO_DATA && rc != OCI_SUCCESS_WITH_INFO) return failed(rc);
                ub4 total = 0;
                oci.OCIAttrGet(st.stmt, OCI_HTYPE_STMT, &total, nullptr, OCI_ATTR_ROW_COUNT, err);
                for (ub4 row = 0; row < total - before; ++row) {
                    std::vector<std::string> values;
                    for (ub4 c = 0; c < count; ++c)
                        values.push_back(indicators[c][row] == -1 ? "<null>"
                                                                  : std::string(buffers[c].data() + row * 4001));
                    r.rows.push_back(values);
                }
                before = total;
                if (rc == OCI_NO_DATA) break;
            }
        }
    }
    ub4 rows = 0;
    oci.OCIAttrGet(st.stmt, OCI_HTYPE_STMT, &rows, nullptr, OCI_ATTR_ROW_COUNT, err);
    r.rowCount = rows;
    return r;
}

Result Connection::ok(const std::string& sql, std::vector<Bind>* binds, ub4 mode) {
    Result r = run(sql, binds, mode);
    EXPECT_EQ(r.code, 0) << sql << "\n" << r.message;
    return r;
}

std::string Connection::value(const std::string& sql, std::vector<Bind>* binds) {
    Result r = ok(sql, binds);
    if (r.rows.size() != 1 || r.rows[0].size() != 1) {
        ADD_FAILURE() << sql << ": expected one value, got " << r.rows.size() << " rows";
        return "";
    }
    return r.rows[0][0];
}

Statement::Statement(Connection& c, const std::string& sql) : conn(c) {
    api().OCIHandleAlloc(c.env, reinterpret_cast<void**>(&stmt), OCI_HTYPE_STMT, 0, nullptr);
    if (!sql.empty())
        api().OCIStmtPrepare(stmt, c.err, reinterpret_cast<const OraText*>(sql.data()), static_cast<ub4>(sql.size()),
                             OCI_NTV_SYNTAX, OCI_DEFAULT);
}

Statement::~Statement() { api().OCIHandleFree(stmt, OCI_HTYPE_STMT); }

}  // namespace ocitest
