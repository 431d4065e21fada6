#pragma once
// What the benchmarks that run against the embedded instance share: a fresh
// instance in a private folder, the client pointed at the instance's
// library, a SCOTT session on it, and the table of generated rows that the
// grid and dataset benchmarks read.

#include <QString>
#include <QTemporaryDir>

namespace orvix {

class TOracleSession;

// Creates instance `alias` in a temporary folder (ORVIX_DB_DIR) and makes
// the client library load the embedded instance. False (after printing why)
// when the instance cannot be created.
class BenchInstance {
public:
    bool create(const QString &alias);
    // Logs session on as SCOTT.
    void logOn(TOracleSession &session) const;
    const QString &alias() const { return m_alias; }

private:
    QTemporaryDir m_dir;
    QString m_alias;
};

// The table bench_rows (id, code, name, amount, created) with rows
// generated rows, committed; filled by array inserts of 5,000 rows.
void fillBenchRows(TOracleSession &session, int rows);
inline const char *const BenchRowsSelect = "select id, code, name, amount, created from bench_rows";

} // namespace orvix
