// Inserting and fetching 1,000,000 rows of five columns through the embedded
// instance's OCI entry points (100-row array binds, 500-row array fetches),
// each timed against the raw SQLite C API doing the same work. Prints the
// times and the ratio raw / OCI (1.0 = as fast as raw SQLite). With
// "indexed", both tables carry an index on the id column, so that the
// instance also keeps the index segment's space up to date while loading.
//
//   bench_embedded_oci [rows] [indexed]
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

struct Api {
#define BENCH_MEMBER(name) name##_fn* name = nullptr;
    ORVIX_OCI_FUNCTIONS(BENCH_MEMBER)
#undef BENCH_MEMBER
};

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

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

constexpr int kInsertBatch = 100;
constexpr int kFetchBatch = 500;

// Row i of the data set.
struct Row {
    int32_t id;
    char name[31];
    double amount;
    int64_t created;  // seconds since 1970
    char flag[2];
};

Row makeRow(int i) {
    Row r{};
    r.id = i;
    std::snprintf(r.name, sizeof r.name, "name %d", i);
    r.amount = (i % 100000) / 4.0;
    r.created = 946684800 + static_cast<int64_t>(i) * 61;  // every second of the minute
    r.flag[0] = i % 2 ? 'Y' : 'N';
    return r;
}

// A hash of all five values of a row; results are compared as the sum of
// their rows' hashes (the order of the rows is not fixed).
uint64_t rowHash(const Row& r) {
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    mix(&r.id, sizeof r.id);
    mix(r.name, std::strlen(r.name) + 1);
    mix(&r.amount, sizeof r.amount);
    mix(&r.created, sizeof r.created);
    mix(r.flag, 1);
    return h;
}

void encodeDate(int64_t secs, unsigned char out[7]) {
    int64_t z = secs / 86400 + 719468, rem = secs % 86400;
    int64_t era = z / 146097;
    unsigned doe = static_cast<unsigned>(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    unsigned d = doy - (153 * mp + 2) / 5 + 1;
    unsigned m = mp < 10 ? mp + 3 : mp - 9;
    int64_t y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
    out[0] = static_cast<unsigned char>(y / 100 + 100);
    out[1] = static_cast<unsigned char>(y % 100 + 100);
    out[2] = static_cast<unsigned char>(m);
    out[3] = static_cast<unsigned char>(d);
    out[4] = static_cast<unsigned char>(rem / 3600 + 1);
    out[5] = static_cast<unsigned char>(rem / 60 % 60 + 1);
    out[6] = static_cast<unsigned char>(rem % 60 + 1);
}

int64_t decodeDate(const unsigned char in[7]) {
    int64_t y = (in[0] - 100) * 100 + (in[1] - 100);
    unsigned m = in[2], d = in[3];
    y -= m <= 2;
    int64_t era = y / 400;
    unsigned yoe = static_cast<unsigned>(y - era * 400);
    unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    int64_t days = era * 146097 + static_cast<int64_t>(doe) - 719468;
    return days * 86400 + (in[4] - 1) * 3600 + (in[5] - 1) * 60 + (in[6] - 1);
}

void check(sword rc, const Api& oci, OCIError* err, const char* what) {
    if (rc == OCI_SUCCESS || rc == OCI_SUCCESS_WITH_INFO || rc == OCI_NO_DATA) return;
    char buf[1024] = {};
    sb4 code = 0;
    oci.OCIErrorGet(err, 1, nullptr, &code, reinterpret_cast<OraText*>(buf), sizeof buf, OCI_HTYPE_ERROR);
    std::fprintf(stderr, "%s failed: %s\n", what, buf);
    std::exit(1);
}

void sqliteExec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s: %s\n", sql, err);
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const bool indexed = argc > 2 && std::strcmp(argv[2], "indexed") == 0;
    fs::path dir = fs::temp_directory_path() / ("orvix-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    setenv("ORVIX_DB_DIR", dir.c_str(), 1);
    const Api oci = load();
    oci.OCIInitialize(OCI_THREADED, nullptr, nullptr, nullptr, nullptr);

    // ---- Raw SQLite: the same five columns, one transaction, prepared once.
    sqlite3* raw = nullptr;
    sqlite3_open((dir / "raw.db").c_str(), &raw);
    sqliteExec(raw, "PRAGMA journal_mode=WAL");
    sqliteExec(raw, "PRAGMA synchronous=NORMAL");
    sqliteExec(raw, "CREATE TABLE t (id INTEGER, name TEXT, amount REAL, created INTEGER, flag TEXT)");
    if (indexed) sqliteExec(raw, "CREATE INDEX t_id ON t (id)");
    auto t0 = std::chrono::steady_clock::now();
    {
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(raw, "INSERT INTO t VALUES (?, ?, ?, ?, ?)", -1, &ins, nullptr);
        sqliteExec(raw, "BEGIN");
        for (int i = 0; i < rows; ++i) {
            Row r = makeRow(i);
            sqlite3_bind_int(ins, 1, r.id);
            sqlite3_bind_text(ins, 2, r.name, -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(ins, 3, r.amount);
            sqlite3_bind_int64(ins, 4, r.created);
            sqlite3_bind_text(ins, 5, r.flag, 1, SQLITE_TRANSIENT);
            if (sqlite3_step(ins) != SQLITE_DONE) return 1;
            sqlite3_reset(ins);
        }
        sqliteExec(raw, "COMMIT");
        sqlite3_finalize(ins);
    }
    const double rawInsert = seconds(t0);

    t0 = std::chrono::steady_clock::now();
    uint64_t rawChecksum = 0;
    {
        sqlite3_stmt* sel = nullptr;
        sqlite3_prepare_v2(raw, "SELECT id, name, amount, created, flag FROM t", -1, &sel, nullptr);
        std::vector<Row> batch(kFetchBatch);
        int n = 0;
        while (sqlite3_step(sel) == SQLITE_ROW) {
            Row& r = batch[n];
            r.id = sqlite3_column_int(sel, 0);
            std::snprintf(r.name, sizeof r.name, "%s", reinterpret_cast<const char*>(sqlite3_column_text(sel, 1)));
            r.amount = sqlite3_column_double(sel, 2);
            r.created = sqlite3_column_int64(sel, 3);
            std::memcpy(r.flag, sqlite3_column_text(sel, 4), 2);
            if (++n == kFetchBatch) {
                for (const Row& x : batch) rawChecksum += rowHash(x);
                n = 0;
            }
        }
        for (int k = 0; k < n; ++k) rawChecksum += rowHash(batch[k]);
        sqlite3_finalize(sel);
    }
    const double rawFetch = seconds(t0);
    sqlite3_close(raw);

    // ---- Through OCI.
    OCIEnv* env = nullptr;
    OCIError* err = nullptr;
    OCISvcCtx* svc = nullptr;
    oci.OCIEnvInit(&env, OCI_DEFAULT, 0, nullptr);
    oci.OCIHandleAlloc(env, reinterpret_cast<void**>(&err), OCI_HTYPE_ERROR, 0, nullptr);
    check(oci.OCILogon(env, err, &svc, reinterpret_cast<const OraText*>("SCOTT"), 5,
                       reinterpret_cast<const OraText*>("TIGER"), 5, reinterpret_cast<const OraText*>(""), 0),
          oci, err, "logon");
    auto run = [&](const char* sql) {
        OCIStmt* st = nullptr;
        oci.OCIHandleAlloc(env, reinterpret_cast<void**>(&st), OCI_HTYPE_STMT, 0, nullptr);
        oci.OCIStmtPrepare(st, err, reinterpret_cast<const OraText*>(sql), static_cast<ub4>(std::strlen(sql)),
                           OCI_NTV_SYNTAX, OCI_DEFAULT);
        check(oci.OCIStmtExecute(svc, st, err, 1, 0, nullptr, nullptr, OCI_DEFAULT), oci, err, sql);
        oci.OCIHandleFree(st, OCI_HTYPE_STMT);
    };
    run("CREATE TABLE BENCH (ID NUMBER(10), NAME VARCHAR2(30), AMOUNT NUMBER, CREATED DATE, FLAG CHAR(1))");
    if (indexed) run("CREATE INDEX BENCH_ID ON BENCH (ID)");

    t0 = std::chrono::steady_clock::now();
    {
        OCIStmt* st = nullptr;
        oci.OCIHandleAlloc(env, reinterpret_cast<void**>(&st), OCI_HTYPE_STMT, 0, nullptr);
        const char* sql = "INSERT INTO BENCH VALUES (:1, :2, :3, :4, :5)";
        oci.OCIStmtPrepare(st, err, reinterpret_cast<const OraText*>(sql), static_cast<ub4>(std::strlen(sql)),
                           OCI_NTV_SYNTAX, OCI_DEFAULT);
        std::vector<int32_t> ids(kInsertBatch);
        std::vector<char> names(kInsertBatch * 31);
        std::vector<double> amounts(kInsertBatch);
        std::vector<unsigned char> dates(kInsertBatch * 7);
        std::vector<char> flags(kInsertBatch * 2);
        OCIBind* b = nullptr;
        oci.OCIBindByPos(st, &b, err, 1, ids.data(), 4, SQLT_INT, nullptr, nullptr, nullptr, 0, nullptr, OCI_DEFAULT);
        oci.OCIBindByPos(st, &b, err, 2, names.data(), 31, SQLT_STR, nullptr, nullptr, nullptr, 0, nullptr, OCI_DEFAULT);
        oci.OCIBindByPos(st, &b, err, 3, amounts.data(), 8, SQLT_FLT, nullptr, nullptr, nullptr, 0, nullptr, OCI_DEFAULT);
        oci.OCIBindByPos(st, &b, err, 4, dates.data(), 7, SQLT_DAT, nullptr, nullptr, nullptr, 0, nullptr, OCI_DEFAULT);
        oci.OCIBindByPos(st, &b, err, 5, flags.data(), 2, SQLT_STR, nullptr, nullptr, nullptr, 0, nullptr, OCI_DEFAULT);
        for (int base = 0; base < rows; base += kInsertBatch) {
            int n = std::min(kInsertBatch, rows - base);
            for (int k = 0; k < n; ++k) {
                Row r = makeRow(base + k);
                ids[k] = r.id;
                std::memcpy(&names[k * 31], r.name, 31);
                amounts[k] = r.amount;
                encodeDate(r.created, &dates[k * 7]);
                std::memcpy(&flags[k * 2], r.flag, 2);
            }
            check(oci.OCIStmtExecute(svc, st, err, static_cast<ub4>(n), 0, nullptr, nullptr, OCI_DEFAULT), oci, err,
                  "insert");
        }
        check(oci.OCITransCommit(svc, err, OCI_DEFAULT), oci, err, "commit");
        oci.OCIHandleFree(st, OCI_HTYPE_STMT);
    }
    const double ociInsert = seconds(t0);

    t0 = std::chrono::steady_clock::now();
    uint64_t ociChecksum = 0;
    long long nulls = 0;
    long long fetched = 0;
    {
        OCIStmt* st = nullptr;
        oci.OCIHandleAlloc(env, reinterpret_cast<void**>(&st), OCI_HTYPE_STMT, 0, nullptr);
        const char* sql = "SELECT ID, NAME, AMOUNT, CREATED, FLAG FROM BENCH";
        oci.OCIStmtPrepare(st, err, reinterpret_cast<const OraText*>(sql), static_cast<ub4>(std::strlen(sql)),
                           OCI_NTV_SYNTAX, OCI_DEFAULT);
        check(oci.OCIStmtExecute(svc, st, err, 0, 0, nullptr, nullptr, OCI_DEFAULT), oci, err, "select");
        std::vector<int32_t> ids(kFetchBatch);
        std::vector<char> names(kFetchBatch * 31);
        std::vector<double> amounts(kFetchBatch);
        std::vector<unsigned char> dates(kFetchBatch * 7);
        std::vector<char> flags(kFetchBatch * 2);
        std::vector<sb2> ind(kFetchBatch * 5);
        OCIDefine* d = nullptr;
        oci.OCIDefineByPos(st, &d, err, 1, ids.data(), 4, SQLT_INT, &ind[0], nullptr, nullptr, OCI_DEFAULT);
        oci.OCIDefineByPos(st, &d, err, 2, names.data(), 31, SQLT_STR, &ind[kFetchBatch], nullptr, nullptr, OCI_DEFAULT);
        oci.OCIDefineByPos(st, &d, err, 3, amounts.data(), 8, SQLT_FLT, &ind[2 * kFetchBatch], nullptr, nullptr,
                           OCI_DEFAULT);
        oci.OCIDefineByPos(st, &d, err, 4, dates.data(), 7, SQLT_DAT, &ind[3 * kFetchBatch], nullptr, nullptr,
                           OCI_DEFAULT);
        oci.OCIDefineByPos(st, &d, err, 5, flags.data(), 2, SQLT_STR, &ind[4 * kFetchBatch], nullptr, nullptr,
                           OCI_DEFAULT);
        for (;;) {
            sword rc = oci.OCIStmtFetch(st, err, kFetchBatch, OCI_FETCH_NEXT, OCI_DEFAULT);
            check(rc, oci, err, "fetch");
            ub4 total = 0;
            oci.OCIAttrGet(st, OCI_HTYPE_STMT, &total, nullptr, OCI_ATTR_ROW_COUNT, err);
            for (long long k = 0; k < total - fetched; ++k) {
                const size_t i = static_cast<size_t>(k);
                Row r{};
                r.id = ids[i];
                std::memcpy(r.name, &names[i * 31], 31);
                r.amount = amounts[i];
                r.created = decodeDate(&dates[i * 7]);
                r.flag[0] = flags[i * 2];
                for (int c = 0; c < 5; ++c) nulls += ind[c * kFetchBatch + i] != 0;
                ociChecksum += rowHash(r);
            }
            fetched = total;
            if (rc == OCI_NO_DATA) break;
        }
        oci.OCIHandleFree(st, OCI_HTYPE_STMT);
    }
    const double ociFetch = seconds(t0);
    oci.OCILogoff(svc, err);
    oci.OCIHandleFree(env, OCI_HTYPE_ENV);
    std::error_code ec;
    fs::remove_all(dir, ec);

    // Both must read back exactly the values written, row by row.
    uint64_t expected = 0;
    for (int i = 0; i < rows; ++i) expected += rowHash(makeRow(i));
    if (fetched != rows || nulls != 0 || ociChecksum != expected || rawChecksum != expected) {
        std::fprintf(stderr, "mismatch: fetched %lld of %d rows, %lld NULLs, values %s (OCI) and %s (raw SQLite)\n",
                     fetched, rows, nulls, ociChecksum == expected ? "as written" : "differ",
                     rawChecksum == expected ? "as written" : "differ");
        return 1;
    }
    std::printf("rows: %d, five columns (integer, text, number, date, char)%s\n", rows,
                indexed ? ", indexed on the first" : "");
    std::printf("insert, %d-row array binds: OCI %.3f s, raw SQLite %.3f s, ratio %.2f (target >= 0.30)\n",
                kInsertBatch, ociInsert, rawInsert, rawInsert / ociInsert);
    std::printf("fetch, %d-row array fetches: OCI %.3f s, raw SQLite %.3f s, ratio %.2f (target >= 0.50)\n",
                kFetchBatch, ociFetch, rawFetch, rawFetch / ociFetch);
    return 0;
}
