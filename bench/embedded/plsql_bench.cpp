// The PL/SQL engine of the embedded instance, each measure against a
// baseline run in the same process:
//  - a PL/SQL loop inserting N rows one INSERT at a time, against the same
//    rows inserted through OCI with 100-row array binds;
//  - a pure computation loop (integer and string work, M iterations), against
//    the same work in SQLite's own SQL (a recursive CTE).
// Prints the times and the ratios baseline / PL/SQL (1.0 = as fast).
//
//   bench_embedded_plsql [rows] [iterations]
#include <dlfcn.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <orvix/oci.h>

namespace fs = std::filesystem;

namespace {

// Holds one function pointer per entry point named in ORVIX_OCI_FUNCTIONS, each typed as that
// name's `_fn` type and null until load() fills it.
struct Api {
#define BENCH_MEMBER(name) name##_fn* name = nullptr;
    ORVIX_OCI_FUNCTIONS(BENCH_MEMBER)
#undef BENCH_MEMBER
};

// Loads the shared library with RTLD_NOW so that unresolved symbols fail at dlopen and not at
// first call. On failure it prints dlerror() and ends the process. Any entry point that dlsym
// cannot find stays a null pointer in the returned Api.
Api load() {
    Api a;
    void* lib = dlopen(ORVIXDB_LIBRARY, RTLD_NOW);
    if (!lib) {
        std::fprintf(stderr, "dlopen: %s\n", dlerror());
        std::exit(1);
    }
#define BENCH_BIND(name) a.name = reinterpret_cast<name##_fn*>(dlsym(lib, #name));
    ORVIX_OCI_FUNCTIONS(BENCH_BIND)
#undef BENCH_BIND
    return a;
}

// Returns the time from `since` to now in seconds, as a fraction. Each measure below restarts t0
// before it runs and reads this right after.
double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Treats success, success-with-info and no-data as success. On any other code it reads the first
// error record from `err` into a zero-filled buffer, prints it with `what`, and exits. A failed
// step therefore ends the benchmark and is never timed.
void check(sword rc, const Api& oci, OCIError* err, const char* what) {
    if (rc == OCI_SUCCESS || rc == OCI_SUCCESS_WITH_INFO || rc == OCI_NO_DATA) return;
    char buf[1024] = {};
    sb4 code = 0;
    oci.OCIErrorGet(err, 1, nullptr, &code, reinterpret_cast<OraText*>(buf), sizeof buf, OCI_HTYPE_ERROR);
    std::fprintf(stderr, "%s failed: %s\n", what, buf);
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int iterations = argc > 2 ? std::atoi(argv[2]) : 1000000;
    // The process id in the name gives concurrent runs separate folders. The variable is set
    // before the library is loaded, and the folder is removed at the end.
    fs::path dir = fs::temp_directory_path() / ("orvix-bench-plsql-" + std::to_string(getpid()));
    fs::create_directories(dir);
    setenv("ORVIX_DB_DIR", dir.c_str(), 1);
    const Api oci = load();
    oci.OCIInitialize(OCI_THREADED, nullptr, nullptr, nullptr, nullptr);
    OCIEnv* env = nullptr;
    OCIError* err = nullptr;
    OCISvcCtx* svc = nullptr;
    oci.OCIEnvInit(&env, OCI_DEFAULT, 0, nullptr);
    oci.OCIHandleAlloc(env, reinterpret_cast<void**>(&err), OCI_HTYPE_ERROR, 0, nullptr);
    // Logs on as SCOTT/TIGER with an empty database name of length 0.
    check(oci.OCILogon(env, err, &svc, reinterpret_cast<const OraText*>("SCOTT"), 5,
                       reinterpret_cast<const OraText*>("TIGER"), 5, reinterpret_cast<const OraText*>(""), 0),
          oci, err, "logon");
    // Runs a statement with an optional bind :n (an integer) and :r (text out).
    auto run = [&](const std::string& sql, int32_t* n = nullptr, char* out = nullptr, size_t outSize = 0) {
        OCIStmt* st = nullptr;
        oci.OCIHandleAlloc(env, reinterpret_cast<void**>(&st), OCI_HTYPE_STMT, 0, nullptr);
        oci.OCIStmtPrepare(st, err, reinterpret_cast<const OraText*>(sql.c_str()), static_cast<ub4>(sql.size()),
                           OCI_NTV_SYNTAX, OCI_DEFAULT);
        OCIBind* b = nullptr;
        if (n)
            oci.OCIBindByName(st, &b, err, reinterpret_cast<const OraText*>(":N"), -1, n, 4, SQLT_INT, nullptr, nullptr,
                              nullptr, 0, nullptr, OCI_DEFAULT);
        if (out)
            oci.OCIBindByName(st, &b, err, reinterpret_cast<const OraText*>(":R"), -1, out, static_cast<sb4>(outSize),
                              SQLT_STR, nullptr, nullptr, nullptr, 0, nullptr, OCI_DEFAULT);
        check(oci.OCIStmtExecute(svc, st, err, 1, 0, nullptr, nullptr, OCI_DEFAULT), oci, err, sql.c_str());
        oci.OCIHandleFree(st, OCI_HTYPE_STMT);
    };

    // ---- Inserts: array binds through OCI, then a PL/SQL loop.
    run("CREATE TABLE bench_a (id NUMBER, name VARCHAR2(30), amount NUMBER)");
    run("CREATE TABLE bench_b (id NUMBER, name VARCHAR2(30), amount NUMBER)");
    auto t0 = std::chrono::steady_clock::now();
    {
        // One statement and three arrays of 100 slots are bound once. Each batch refills the same
        // buffers in place, so the binds stay valid across the loop.
        constexpr int batch = 100;
        OCIStmt* st = nullptr;
        const char* sql = "INSERT INTO bench_a VALUES (:1, :2, :3)";
        oci.OCIHandleAlloc(env, reinterpret_cast<void**>(&st), OCI_HTYPE_STMT, 0, nullptr);
        oci.OCIStmtPrepare(st, err, reinterpret_cast<const OraText*>(sql), static_cast<ub4>(std::strlen(sql)),
                           OCI_NTV_SYNTAX, OCI_DEFAULT);
        std::vector<int32_t> ids(batch);
        // Each name slot is 31 bytes: up to 30 characters for VARCHAR2(30) plus the terminating
        // NUL that SQLT_STR expects.
        std::vector<char> names(batch * 31);
        std::vector<double> amounts(batch);
        OCIBind* b = nullptr;
        oci.OCIBindByPos(st, &b, err, 1, ids.data(), 4, SQLT_INT, nullptr, nullptr, nullptr, 0, nullptr, OCI_DEFAULT);
        oci.OCIBindByPos(st, &b, err, 2, names.data(), 31, SQLT_STR, nullptr, nullptr, nullptr, 0, nullptr,
                         OCI_DEFAULT);
        oci.OCIBindByPos(st, &b, err, 3, amounts.data(), 8, SQLT_FLT, nullptr, nullptr, nullptr, 0, nullptr,
                         OCI_DEFAULT);
        for (int base = 0; base < rows; base += batch) {
            // The last batch may be short. For example, rows = 250 gives batches of 100, 100 and
            // 50.
            int n = std::min(batch, rows - base);
            for (int k = 0; k < n; ++k) {
                ids[k] = base + k;
                // Writes the name into slot k at offset k*31, at most 30 characters plus NUL, so
                // no slot overruns into the next.
                std::snprintf(&names[static_cast<size_t>(k) * 31], 31, "name %d", base + k);
                amounts[k] = (base + k) * 0.5;
            }
            // iters = n runs the insert once for each of the first n array slots in a single call.
            check(oci.OCIStmtExecute(svc, st, err, static_cast<ub4>(n), 0, nullptr, nullptr, OCI_DEFAULT), oci, err,
                  "array insert");
        }
        oci.OCIHandleFree(st, OCI_HTYPE_STMT);
        // The commit falls inside the timed span, as the PL/SQL block's own COMMIT does, so both
        // figures include committing.
        oci.OCITransCommit(svc, err, OCI_DEFAULT);
    }
    const double arrayInsert = seconds(t0);
    t0 = std::chrono::steady_clock::now();
    // `n` is bound by address as :n. It is reused below for the iteration count, which the next
    // run then reads.
    int32_t n = rows;
    run("BEGIN FOR i IN 0 .. :n - 1 LOOP INSERT INTO bench_b VALUES (i, 'name ' || i, i * 0.5); END LOOP; "
        "COMMIT; END;",
        &n);
    const double plsqlInsert = seconds(t0);

    // ---- Computation: a PL/SQL loop, then the same in a recursive CTE.
    char plsqlResult[64] = {};
    // The PL/SQL loop and the CTE compute the same value. At i = 1, total = 7 and 'x1' has length
    // 2, so nothing is added. At i = 150, 'x150' has length 4, so total gains 1. With iterations =
    // 0 both yield 0.
    n = iterations;
    t0 = std::chrono::steady_clock::now();
    run("DECLARE total PLS_INTEGER := 0; s VARCHAR2(100);\n"
        "BEGIN\n"
        "  FOR i IN 1 .. :n LOOP\n"
        "    total := MOD(total + i * 7, 1000003);\n"
        "    s := 'x' || MOD(i, 1000);\n"
        "    IF LENGTH(s) > 3 THEN total := total + 1; END IF;\n"
        "  END LOOP;\n"
        "  :r := total;\n"
        "END;",
        &n, plsqlResult, sizeof plsqlResult);
    const double plsqlLoop = seconds(t0);

    sqlite3* raw = nullptr;
    sqlite3_open(":memory:", &raw);
    std::string cte =
        "WITH RECURSIVE l(i, total) AS (SELECT 0, 0 UNION ALL SELECT i + 1, "
        "((total + (i + 1) * 7) % 1000003) + (CASE WHEN length('x' || ((i + 1) % 1000)) > 3 THEN 1 "
        "ELSE 0 END) FROM l WHERE i < " +
        std::to_string(iterations) + ") SELECT total FROM l WHERE i = " + std::to_string(iterations);
    t0 = std::chrono::steady_clock::now();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, cte.c_str(), -1, &st, nullptr);
    // Reads the single row whose i equals iterations. -1 stands for "no row returned".
    long long cteResult = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    const double cteLoop = seconds(t0);
    sqlite3_close(raw);

    std::printf("PL/SQL inserts, %d rows: array insert %.3f s, PL/SQL loop %.3f s, ratio %.3f\n", rows, arrayInsert,
                plsqlInsert, arrayInsert / plsqlInsert);
    std::printf("PL/SQL FORALL: not measured (FORALL is not supported yet)\n");
    std::printf("computation, %d iterations: SQLite CTE %.3f s (%lld), PL/SQL %.3f s (%s), ratio %.3f\n", iterations,
                cteLoop, cteResult, plsqlLoop, plsqlResult, cteLoop / plsqlLoop);
    // The error_code overload of remove_all keeps a failed cleanup from throwing.
    oci.OCILogoff(svc, err);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
