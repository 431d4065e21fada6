// Extracts the DDL of a schema of N tables (each with a primary key, an
// index, a check, a foreign key to the table before it, comments and a
// grant) in the "All" selection mode, then runs the very dictionary
// statements that extraction ran, with the same binds, by themselves
// (fetching every row), and prints the extraction's time as a ratio of the
// statements' (the goal is 3 at most).
//
// Usage: bench_ddl [tables] [directory]   (default 1000 tables in a
// temporary directory). With a directory the instance is kept there and a
// later run with the same number of tables uses it again instead of
// building the schema anew.
#include "ddl/ddlrun.h"

#include "orvix/access/ociclient.h"
#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclequery.h"
#include "orvix/access/oraclesession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace orvix;

namespace {

struct Statement {
    QString sql;
    std::vector<std::pair<QString, QVariant>> binds;
};

std::unique_ptr<TOracleSession> logOn(const QString &user, const QString &password)
{
    auto s = std::make_unique<TOracleSession>();
    s->LogonUsername = user;
    s->LogonPassword = password;
    s->LogonDatabase = QStringLiteral("BENCHDDL");
    s->LogOn();
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int tables = argc > 1 ? std::atoi(argv[1]) : 1000;
    QTemporaryDir temporary;
    const QString dir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();
    QDir().mkpath(dir);
    qputenv("ORVIX_DB_DIR", dir.toLocal8Bit());
    // A kept instance is used again when it holds this many tables.
    QFile mark(QDir(dir).filePath(QStringLiteral("bench_ddl.tables")));
    bool reuse = false;
    if (mark.open(QIODevice::ReadOnly)) {
        reuse = mark.readAll().trimmed().toInt() == tables;
        mark.close();
    }
    if (!reuse) {
        QProcess drop;
        drop.start(QStringLiteral(ORVIX_DB_TOOL),
                   {QStringLiteral("drop"), QStringLiteral("BENCHDDL")});
        drop.waitForFinished(300000);
        QProcess tool;
        tool.start(QStringLiteral(ORVIX_DB_TOOL),
                   {QStringLiteral("create"), QStringLiteral("BENCHDDL")});
        tool.waitForFinished(300000);
    }
    ClientEnvironment environment;
    environment.arguments =
        QStringList{QStringLiteral("bench"), QStringLiteral("OCIDLL=" ORVIX_DB_LIBRARY)};
    OciClient::instance().setEnvironment(environment);
    try {
        if (!reuse) {
            auto system = logOn(QStringLiteral("system"), QStringLiteral("MANAGER"));
            system->ExecSQL(
                QStringLiteral("create user bench identified by pw default tablespace users"));
            system->ExecSQL(QStringLiteral("grant connect, resource to bench"));
        }
        auto bench = logOn(QStringLiteral("bench"), QStringLiteral("pw"));
        QElapsedTimer building;
        building.start();
        if (!reuse)
            std::fprintf(stderr, "creating %d tables...\n", tables);
        auto exec = [&bench](const QString &sql) {
            try {
                bench->ExecSQL(sql);
            } catch (const EAccessError &error) {
                throw EAccessError(sql + QStringLiteral(": ") + error.Message());
            }
        };
        for (int i = 0; i < tables && !reuse; ++i) {
            if (i > 0 && i % 100 == 0)
                std::fprintf(stderr, "  %d tables, %lld s\n", i, building.elapsed() / 1000);
            const QString t = QStringLiteral("T%1").arg(i, 5, 10, QLatin1Char('0'));
            QString sql =
                QStringLiteral(
                    "create table %1 (id number(9) constraint %1_PK primary key, "
                    "name varchar2(30) default 'x' not null, amount number(10,2) "
                    "constraint %1_CK check (amount >= 0), parent number(9), created date")
                    .arg(t);
            if (i > 0)
                sql += QStringLiteral(", constraint %1_FK foreign key (parent) references T%2 (id)")
                           .arg(t)
                           .arg(i - 1, 5, 10, QLatin1Char('0'));
            exec(sql + QLatin1Char(')'));
            exec(QStringLiteral("create index %1_I on %1 (name, created)").arg(t));
            exec(QStringLiteral("comment on table %1 is 'table %1'").arg(t));
            exec(QStringLiteral("comment on column %1.amount is 'what it''s worth'").arg(t));
            exec(QStringLiteral("grant select on %1 to scott").arg(t));
        }
        if (!reuse && mark.open(QIODevice::WriteOnly)) {
            mark.write(QByteArray::number(tables));
            mark.close();
        }
        QStringList names;
        for (int i = 0; i < tables; ++i)
            names.append(QStringLiteral("T%1").arg(i, 5, 10, QLatin1Char('0')));

        ddl::DdlOptions options;
        options.selectAll = true;
        std::vector<Statement> statements;
        ddl::DdlRun run(bench.get(), ddl::detectViewPrefix(bench.get()), options);
        run.extractor().onSelect = [&](const QString &sql,
                                       const std::vector<std::pair<QString, QVariant>> &binds) {
            statements.push_back({sql, binds});
        };
        QElapsedTimer timer;
        timer.start();
        if (!run.runObjects(QStringLiteral("BENCH"), QStringLiteral("Table"), names)) {
            std::fprintf(stderr, "extract failed: %s\n", qPrintable(run.errorText()));
            return 1;
        }
        const qint64 extractMs = timer.elapsed();

        timer.restart();
        long long rows = 0;
        for (const Statement &s : statements) {
            TOracleQuery q;
            q.setSession(bench.get());
            q.StringFieldsOnly = true;
            q.ReadBuffer = 500;
            q.SQL = s.sql.split(QLatin1Char('\n'));
            for (const auto &[name, value] : s.binds) {
                q.DeclareVariable(name, value.typeId() == QMetaType::Int ? otInteger : otString);
                q.SetVariable(name, value);
            }
            // The extraction meets the same errors (views a user cannot read)
            // and goes on without them.
            try {
                q.Execute();
            } catch (const EOracleError &) {
                continue;
            }
            for (; !q.Eof(); q.Next()) {
                for (int i = 0; i < q.FieldCount(); ++i)
                    q.FieldAsString(i);
                ++rows;
            }
        }
        const qint64 queriesMs = timer.elapsed();
        std::printf("tables %d, script lines %lld, dictionary statements %zu (%lld rows)\n",
                    tables,
                    static_cast<long long>(run.lines().size()),
                    statements.size(),
                    rows);
        std::printf("extract %lld ms, the statements alone %lld ms, ratio %.2f (goal <= 3)\n",
                    extractMs,
                    queriesMs,
                    queriesMs > 0 ? double(extractMs) / double(queriesMs) : 0.0);
    } catch (const EAccessError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.Message()));
        return 1;
    }
    return 0;
}
