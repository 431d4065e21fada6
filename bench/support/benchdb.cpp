/*
 * Prepares a private embedded database for benchmarks. create() points ORVIX_DB_DIR at this
 * object's temporary folder, runs the database tool to create the alias there, and points the
 * client environment at the instance's library. logOn() then connects a session to that alias, so
 * create() must come first. fillBenchRows() builds and commits the generated table.
 */
#include "benchdb.h"

#include "orvix/access/ociclient.h"
#include "orvix/access/oraclequery.h"
#include "orvix/access/oraclesession.h"

#include <QDateTime>
#include <QProcess>
#include <QVariantList>

#include <algorithm>
#include <cstdio>

namespace orvix {

bool BenchInstance::create(const QString &alias)
{
    m_alias = alias;
    // The tool started next inherits this environment, so it creates the instance inside m_dir.
    qputenv("ORVIX_DB_DIR", m_dir.path().toLocal8Bit());
    if (QProcess::execute(QStringLiteral(ORVIX_DB_TOOL), {QStringLiteral("create"), alias}) != 0) {
        std::fprintf(stderr, "orvixdb create failed\n");
        return false;
    }
    ClientEnvironment environment;
    environment.arguments =
        QStringList{QStringLiteral("bench"), QStringLiteral("OCIDLL=" ORVIX_DB_LIBRARY)};
    OciClient::instance().setEnvironment(environment);
    return true;
}

void BenchInstance::logOn(TOracleSession &session) const
{
    session.LogonUsername = QStringLiteral("scott");
    session.LogonPassword = QStringLiteral("TIGER");
    session.LogonDatabase = m_alias;
    session.LogOn();
}

void fillBenchRows(TOracleSession &session, int rows)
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
    const QDateTime start(QDate(2000, 1, 1), QTime(8, 0));
    for (int first = 0; first < rows; first += chunk) {
        QVariantList ids, codes, names, amounts, dates;
        // Chunks of 5,000 rows. The last chunk stops at `rows`, so 12,000 rows insert as 5,000,
        // 5,000 and 2,000.
        for (int i = first; i < std::min(rows, first + chunk); ++i) {
            ids << i;
            codes << i % 977;
            names << QStringLiteral("name of row %1").arg(i);
            // Amounts cycle every 100,000 rows. Row 123456 gets 23456 / 100 = 234.56.
            amounts << (i % 100000) / 100.0;
            // Each row is 61 seconds after the previous one. Row 2 is 2000-01-01 08:02:02.
            dates << start.addSecs(qint64(i) * 61);
        }
        insert.SetVariable("id", ids);
        insert.SetVariable("code", codes);
        insert.SetVariable("name", names);
        insert.SetVariable("amount", amounts);
        insert.SetVariable("created", dates);
        insert.ExecuteArray(0, int(ids.size()));
    }
    // A single commit follows all chunks.
    session.Commit();
}

} // namespace orvix
