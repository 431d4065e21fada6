// A 10,000-statement script (inserts, updates by key and a few queries)
// through the worksheet's script runner (TSqlRunner::RunScript: cutting at
// "/" lines, the statement classifier, the dataset for queries, the status
// texts) against the same statements through raw OCI calls (one statement
// handle prepared per statement, queries fetched whole), in one run against
// a fresh embedded instance. Prints the ratio of the two; goal <= 1.5.
//
// Usage: bench_worksheet_script [statements]   (default 10000)
#include "worksheet/sqlrunner.h"

#include "benchdb.h"
#include "orvix/access/ociclient.h"
#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclequery.h"
#include "orvix/access/oraclesession.h"

#include <orvix/oci.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

using namespace orvix;

namespace {

// The script's statements: inserts first, then updates of rows inserted
// earlier, one query in a hundred.
QStringList statements(int count)
{
    QStringList list;
    int inserted = 0;
    for (int i = 0; i < count; ++i) {
        if (i % 100 == 99)
            list << QStringLiteral("select id, name, amount from bench_script where id < %1")
                        .arg(i % 1000 + 10);
        else if (inserted < 20 || i % 5 != 0) {
            list << QStringLiteral("insert into bench_script values (%1, 'row %1', %2)")
                        .arg(inserted)
                        .arg((inserted % 1000) * 1.25);
            ++inserted;
        } else
            list << QStringLiteral("update bench_script set amount = amount + 1 where id = %1")
                        .arg((i * 7) % inserted);
    }
    return list;
}

void resetTable(TOracleSession &session)
{
    try {
        session.ExecSQL(QStringLiteral("drop table bench_script"));
    } catch (const EAccessError &) {
    }
    session.ExecSQL(QStringLiteral("create table bench_script (id number(9) primary key, name "
                                   "varchar2(30), amount number(12,2))"));
}

QString checksum(TOracleSession &session)
{
    TOracleQuery q;
    q.setSession(&session);
    q.SQL << QStringLiteral("select count(*), sum(amount) from bench_script");
    q.Execute();
    return q.FieldAsString(0) + QLatin1Char('/') + q.FieldAsString(1);
}

#define BENCH_CALL(name) OciClient::instance().fn<name##_fn *>(#name)

struct RawSession {
    OCIEnv *env = nullptr;
    OCIError *err = nullptr;
    OCISvcCtx *svc = nullptr;
    OCIServer *srv = nullptr;
    OCISession *usr = nullptr;

    bool logOn(const QString &database)
    {
        BENCH_CALL(OCIEnvInit)(&env, OCI_DEFAULT, 0, nullptr);
        BENCH_CALL(OCIHandleAlloc)
        (env, reinterpret_cast<dvoid **>(&err), OCI_HTYPE_ERROR, 0, nullptr);
        BENCH_CALL(OCIHandleAlloc)
        (env, reinterpret_cast<dvoid **>(&svc), OCI_HTYPE_SVCCTX, 0, nullptr);
        BENCH_CALL(OCIHandleAlloc)
        (env, reinterpret_cast<dvoid **>(&srv), OCI_HTYPE_SERVER, 0, nullptr);
        BENCH_CALL(OCIHandleAlloc)
        (env, reinterpret_cast<dvoid **>(&usr), OCI_HTYPE_SESSION, 0, nullptr);
        const QByteArray db = database.toUtf8();
        BENCH_CALL(OCIServerAttach)
        (srv, err, reinterpret_cast<const OraText *>(db.constData()), sb4(db.size()), 0);
        BENCH_CALL(OCIAttrSet)(svc, OCI_HTYPE_SVCCTX, srv, 0, OCI_ATTR_SERVER, err);
        BENCH_CALL(OCIAttrSet)
        (usr, OCI_HTYPE_SESSION, const_cast<char *>("scott"), 5, OCI_ATTR_USERNAME, err);
        BENCH_CALL(OCIAttrSet)
        (usr, OCI_HTYPE_SESSION, const_cast<char *>("TIGER"), 5, OCI_ATTR_PASSWORD, err);
        if (BENCH_CALL(OCISessionBegin)(svc, err, usr, OCI_CRED_RDBMS, OCI_DEFAULT) != OCI_SUCCESS)
            return false;
        BENCH_CALL(OCIAttrSet)(svc, OCI_HTYPE_SVCCTX, usr, 0, OCI_ATTR_SESSION, err);
        return true;
    }

    // Runs every statement; queries are fetched whole into a row buffer.
    int run(const QStringList &list)
    {
        int failures = 0;
        std::vector<sb4> id(500);
        std::vector<char> name(500 * 31);
        std::vector<double> amount(500);
        std::vector<sb2> ind(500 * 3);
        for (const QString &text : list) {
            const QByteArray sql = text.toUtf8();
            OCIStmt *stmt = nullptr;
            BENCH_CALL(OCIHandleAlloc)
            (env, reinterpret_cast<dvoid **>(&stmt), OCI_HTYPE_STMT, 0, nullptr);
            BENCH_CALL(OCIStmtPrepare)
            (stmt,
             err,
             reinterpret_cast<const OraText *>(sql.constData()),
             ub4(sql.size()),
             OCI_NTV_SYNTAX,
             OCI_DEFAULT);
            ub2 type = 0;
            BENCH_CALL(OCIAttrGet)(stmt, OCI_HTYPE_STMT, &type, nullptr, OCI_ATTR_STMT_TYPE, err);
            const bool query = type == OCI_STMT_SELECT;
            if (BENCH_CALL(OCIStmtExecute)(
                    svc, stmt, err, query ? 0 : 1, 0, nullptr, nullptr, OCI_DEFAULT) != OCI_SUCCESS)
                ++failures;
            else if (query) {
                OCIDefine *d[3] = {};
                BENCH_CALL(OCIDefineByPos)
                (stmt,
                 &d[0],
                 err,
                 1,
                 id.data(),
                 4,
                 SQLT_INT,
                 &ind[0],
                 nullptr,
                 nullptr,
                 OCI_DEFAULT);
                BENCH_CALL(OCIDefineByPos)
                (stmt,
                 &d[1],
                 err,
                 2,
                 name.data(),
                 31,
                 SQLT_STR,
                 &ind[500],
                 nullptr,
                 nullptr,
                 OCI_DEFAULT);
                BENCH_CALL(OCIDefineByPos)
                (stmt,
                 &d[2],
                 err,
                 3,
                 amount.data(),
                 8,
                 SQLT_FLT,
                 &ind[1000],
                 nullptr,
                 nullptr,
                 OCI_DEFAULT);
                while (BENCH_CALL(OCIStmtFetch)(stmt, err, 500, OCI_FETCH_NEXT, OCI_DEFAULT) ==
                       OCI_SUCCESS) { }
            }
            BENCH_CALL(OCIHandleFree)(stmt, OCI_HTYPE_STMT);
        }
        BENCH_CALL(OCITransCommit)(svc, err, OCI_DEFAULT);
        return failures;
    }

    ~RawSession()
    {
        if (!env)
            return;
        BENCH_CALL(OCISessionEnd)(svc, err, usr, OCI_DEFAULT);
        BENCH_CALL(OCIServerDetach)(srv, err, OCI_DEFAULT);
        BENCH_CALL(OCIHandleFree)(env, OCI_HTYPE_ENV);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(100, std::atoi(argv[1])) : 10000;
    const QString alias = QStringLiteral("BENCHSCRIPT");
    BenchInstance instance;
    if (!instance.create(alias))
        return 1;
    try {
        TOracleSession session;
        instance.logOn(session);
        RawSession raw;
        if (!raw.logOn(alias)) {
            std::fprintf(stderr, "raw OCI log on failed\n");
            return 1;
        }
        const QStringList list = statements(count);
        QStringList script;
        for (const QString &s : list)
            script << s << QStringLiteral("/");

        // Each way twice, alternating; the better time of each counts.
        double best[2] = {1e30, 1e30};
        QString sums[2];
        for (int round = 0; round < 2; ++round) {
            resetTable(session);
            QElapsedTimer clock;
            clock.start();
            const int failures = raw.run(list);
            best[0] = std::min(best[0], double(clock.nsecsElapsed()) / 1e9);
            sums[0] = checksum(session);
            if (failures)
                std::fprintf(stderr, "raw OCI: %d statements failed\n", failures);

            resetTable(session);
            TSqlRunner runner(&session);
            clock.restart();
            const ScriptOutcome outcome = runner.RunScript(script, 0, false);
            session.Commit();
            best[1] = std::min(best[1], double(clock.nsecsElapsed()) / 1e9);
            sums[1] = checksum(session);
            if (outcome.errors || outcome.run != count)
                std::fprintf(stderr,
                             "script runner: %d run, first failure: %s\n",
                             outcome.run,
                             outcome.failure.message.toUtf8().constData());
        }
        if (sums[0] != sums[1])
            std::fprintf(stderr,
                         "the two ways left different tables: %s and %s\n",
                         sums[0].toUtf8().constData(),
                         sums[1].toUtf8().constData());
        std::printf("%d statements (%d queries)\n", count, count / 100);
        std::printf("raw OCI:                     %.3f s (%.1f us a statement)\n",
                    best[0],
                    best[0] * 1e6 / count);
        std::printf("worksheet script runner:     %.3f s (%.1f us a statement)\n",
                    best[1],
                    best[1] * 1e6 / count);
        std::printf("ratio script runner / raw:   %.2f (goal <= 1.5)\n", best[1] / best[0]);
    } catch (const EAccessError &error) {
        std::fprintf(stderr, "%s\n", error.Message().toUtf8().constData());
        return 1;
    }
    return 0;
}
