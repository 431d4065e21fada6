// Fetches the same rows (5 columns) through TOracleQuery (ReadBuffer 500,
// reading every field) and through raw OCI calls with 500-row array
// fetches, in one run against a fresh embedded instance, and prints the
// throughput of TOracleQuery as a ratio of the raw one.
//
// Usage: bench_access [rows]   (default 1000000)
#include "benchdb.h"
#include "orvix/access/ociclient.h"
#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclequery.h"
#include "orvix/access/oraclesession.h"

#include <orvix/oci.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHashFunctions>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace orvix;

namespace {

constexpr int BatchRows = 500;
const char *const Select = "select id, code, name, amount, created from bench_rows";

// What a reading path saw: the rows, and the sum of one hash per row over all
// five values (the rows come in no particular order; a value on the wrong row
// or a wrong name, amount or time changes the row's hash).
struct Checksum {
    long long rows = 0;
    long long ids = 0;
    quint64 values = 0;
    void add(int id, int code, const QString &name, qint64 cents, qint64 seconds)
    {
        ++rows;
        ids += id;
        values += qHashMulti(0, id, code, name, cents, seconds);
    }
    bool operator==(const Checksum &o) const
    {
        return rows == o.rows && ids == o.ids && values == o.values;
    }
};

const QDateTime FirstCreated(QDate(2000, 1, 1), QTime(8, 0), Qt::UTC);

// Row i as fill() writes it.
QString nameOf(int i)
{
    return QStringLiteral("name of row %1").arg(i);
}
double amountOf(int i)
{
    return (i % 100000) / 100.0;
}
QDateTime createdOf(int i)
{
    return FirstCreated.addSecs(qint64(i) * 61);
}

Checksum expected(int rows)
{
    Checksum sum;
    for (int i = 0; i < rows; ++i)
        sum.add(
            i, i % 977, nameOf(i), qRound64(amountOf(i) * 100), createdOf(i).toSecsSinceEpoch());
    return sum;
}

void fill(TOracleSession &session, int rows)
{
    session.ExecSQL("create table bench_rows (id number(9), code number(9), name varchar2(30), "
                    "amount number(12,2), created date)");
    TOracleQuery insert;
    insert.setSession(&session);
    insert.SQL << "insert into bench_rows values (:id, :code, :name, :amount, :created)";
    insert.DeclareVariable("id", otInteger);
    insert.DeclareVariable("code", otInteger);
    insert.DeclareVariable("name", otString);
    insert.DeclareVariable("amount", otFloat);
    insert.DeclareVariable("created", otDate);
    const int chunk = 5000;
    for (int first = 0; first < rows; first += chunk) {
        QVariantList ids, codes, names, amounts, dates;
        for (int i = first; i < std::min(rows, first + chunk); ++i) {
            ids << i;
            codes << i % 977;
            names << nameOf(i);
            amounts << amountOf(i);
            dates << createdOf(i);
        }
        insert.SetVariable("id", ids);
        insert.SetVariable("code", codes);
        insert.SetVariable("name", names);
        insert.SetVariable("amount", amounts);
        insert.SetVariable("created", dates);
        insert.ExecuteArray(0, int(ids.size()));
    }
    session.Commit();
}

Checksum viaQuery(TOracleSession &session)
{
    Checksum sum;
    TOracleQuery q;
    q.setSession(&session);
    q.ReadBuffer = BatchRows;
    q.SQL << Select;
    q.Execute();
    while (!q.Eof()) {
        sum.add(q.FieldAsInteger(0),
                q.FieldAsInteger(1),
                q.FieldAsString(2),
                qRound64(q.FieldAsFloat(3) * 100),
                q.FieldAsDate(4).toSecsSinceEpoch());
        q.Next();
    }
    return sum;
}

#define BENCH_CALL(name) OciClient::instance().fn<name##_fn *>(#name)

Checksum viaRawOci(const QString &database)
{
    OCIEnv *env = nullptr;
    OCIError *err = nullptr;
    OCISvcCtx *svc = nullptr;
    OCIServer *srv = nullptr;
    OCISession *usr = nullptr;
    OCIStmt *stmt = nullptr;
    BENCH_CALL(OCIEnvInit)(&env, OCI_DEFAULT, 0, nullptr);
    BENCH_CALL(OCIHandleAlloc)(env, reinterpret_cast<dvoid **>(&err), OCI_HTYPE_ERROR, 0, nullptr);
    BENCH_CALL(OCIHandleAlloc)(env, reinterpret_cast<dvoid **>(&svc), OCI_HTYPE_SVCCTX, 0, nullptr);
    BENCH_CALL(OCIHandleAlloc)(env, reinterpret_cast<dvoid **>(&srv), OCI_HTYPE_SERVER, 0, nullptr);
    BENCH_CALL(OCIHandleAlloc)(env, reinterpret_cast<dvoid **>(&usr), OCI_HTYPE_SESSION, 0, nullptr);
    const QByteArray db = database.toUtf8();
    BENCH_CALL(OCIServerAttach)(srv, err, reinterpret_cast<const OraText *>(db.constData()), sb4(db.size()), 0);
    BENCH_CALL(OCIAttrSet)(svc, OCI_HTYPE_SVCCTX, srv, 0, OCI_ATTR_SERVER, err);
    BENCH_CALL(OCIAttrSet)(usr, OCI_HTYPE_SESSION, const_cast<char *>("scott"), 5, OCI_ATTR_USERNAME, err);
    BENCH_CALL(OCIAttrSet)(usr, OCI_HTYPE_SESSION, const_cast<char *>("TIGER"), 5, OCI_ATTR_PASSWORD, err);
    if (BENCH_CALL(OCISessionBegin)(svc, err, usr, OCI_CRED_RDBMS, OCI_DEFAULT) != OCI_SUCCESS) {
        std::fprintf(stderr, "raw OCI log on failed\n");
        return {};
    }
    BENCH_CALL(OCIAttrSet)(svc, OCI_HTYPE_SVCCTX, usr, 0, OCI_ATTR_SESSION, err);
    BENCH_CALL(OCIHandleAlloc)(env, reinterpret_cast<dvoid **>(&stmt), OCI_HTYPE_STMT, 0, nullptr);
    BENCH_CALL(OCIStmtPrepare)(stmt, err, reinterpret_cast<const OraText *>(Select), ub4(std::strlen(Select)),
                               OCI_NTV_SYNTAX, OCI_DEFAULT);
    BENCH_CALL(OCIStmtExecute)(svc, stmt, err, 0, 0, nullptr, nullptr, OCI_DEFAULT);

    std::vector<sb4> id(BatchRows), code(BatchRows);
    std::vector<char> name(size_t(BatchRows) * 31);
    std::vector<double> amount(BatchRows);
    std::vector<ub1> created(size_t(BatchRows) * 7);
    std::vector<sb2> ind(size_t(BatchRows) * 5);
    std::vector<ub2> len(size_t(BatchRows) * 5);
    OCIDefine *defines[5] = {};
    auto define = [&](int position, void *buffer, sb4 size, ub2 type) {
        BENCH_CALL(OCIDefineByPos)(stmt, &defines[position - 1], err, ub4(position), buffer, size, type,
                                   &ind[size_t(position - 1) * BatchRows], &len[size_t(position - 1) * BatchRows],
                                   nullptr, OCI_DEFAULT);
    };
    define(1, id.data(), 4, SQLT_INT);
    define(2, code.data(), 4, SQLT_INT);
    define(3, name.data(), 31, SQLT_STR);
    define(4, amount.data(), 8, SQLT_FLT);
    define(5, created.data(), 7, SQLT_DAT);

    Checksum sum;
    ub4 before = 0;
    for (;;) {
        const sword status = BENCH_CALL(OCIStmtFetch)(stmt, err, BatchRows, OCI_FETCH_NEXT, OCI_DEFAULT);
        ub4 total = 0;
        BENCH_CALL(OCIAttrGet)(stmt, OCI_HTYPE_STMT, &total, nullptr, OCI_ATTR_ROW_COUNT, err);
        const int rows = int(total - before);
        before = total;
        for (int r = 0; r < rows; ++r) {
            const char *text = &name[size_t(r) * 31];
            const ub1 *d = &created[size_t(r) * 7];
            const QDateTime when(QDate(d[0] * 100 + d[1] - 10100, d[2], d[3]),
                                 QTime(d[4] - 1, d[5] - 1, d[6] - 1),
                                 Qt::UTC);
            sum.add(id[r],
                    code[r],
                    QString::fromUtf8(text, qsizetype(strnlen(text, 31))),
                    qRound64(amount[r] * 100),
                    when.toSecsSinceEpoch());
        }
        if (status != OCI_SUCCESS || rows < BatchRows)
            break;
    }
    BENCH_CALL(OCIHandleFree)(stmt, OCI_HTYPE_STMT);
    BENCH_CALL(OCISessionEnd)(svc, err, usr, OCI_DEFAULT);
    BENCH_CALL(OCIServerDetach)(srv, err, OCI_DEFAULT);
    BENCH_CALL(OCIHandleFree)(env, OCI_HTYPE_ENV);
    return sum;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const QString alias = QStringLiteral("BENCHDB");
    BenchInstance instance;
    if (!instance.create(alias))
        return 1;
    try {
        TOracleSession session;
        instance.logOn(session);
        QElapsedTimer timer;
        timer.start();
        fill(session, rows);
        std::printf("filled %d rows in %.1f s\n", rows, timer.elapsed() / 1000.0);

        // Warm both paths once on a small scale, then measure alternately.
        double rawBest = 1e300, queryBest = 1e300;
        Checksum raw, query;
        for (int round = 0; round < 2; ++round) {
            timer.restart();
            raw = viaRawOci(alias);
            rawBest = std::min(rawBest, timer.nsecsElapsed() / 1e9);
            timer.restart();
            query = viaQuery(session);
            queryBest = std::min(queryBest, timer.nsecsElapsed() / 1e9);
        }
        // Both paths must read back exactly the values written.
        const Checksum want = expected(rows);
        if (!(raw == want) || !(query == want)) {
            std::fprintf(
                stderr,
                "values differ from those written (rows/ids/value hash): expected %lld/%lld/%llx, "
                "raw %lld/%lld/%llx, query %lld/%lld/%llx\n",
                want.rows,
                want.ids,
                (unsigned long long)want.values,
                raw.rows,
                raw.ids,
                (unsigned long long)raw.values,
                query.rows,
                query.ids,
                (unsigned long long)query.values);
            return 1;
        }
        std::printf("raw OCI:      %.3f s (%.0f rows/s)\n", rawBest, rows / rawBest);
        std::printf("TOracleQuery: %.3f s (%.0f rows/s)\n", queryBest, rows / queryBest);
        std::printf("ratio TOracleQuery/raw OCI throughput: %.3f (target >= 0.8)\n", rawBest / queryBest);
    } catch (const EAccessError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.Message()));
        return 1;
    }
    return 0;
}
