#pragma once
// Runs worksheet statements on a session: a SELECT opens the grid's dataset,
// anything else runs on a statement object and reports its function code;
// Oracle errors are caught and come back with their position in the text.

#include "worksheet/scriptsplit.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>

namespace orvix {

class TOracleSession;
class TOracleDataSet;
class TOracleQuery;

struct RunOutcome {
    bool ok = false;
    bool query = false; // the rows are open in the dataset
    int code = 0; // SQL function code (4 for a query)
    int errorCode = 0;
    QString message; // the Oracle error text
    QString status; // the status text
    // Position of the error within the statement's lines (both from 1;
    // 0 when the failure reported none).
    int errorLine = 0;
    int errorColumn = 0;
    double dbSeconds = 0;
};

struct ScriptOutcome {
    int run = 0; // statements run
    bool errors = false;
    bool stopped = false; // stopped at a failing statement
    ScriptStatement failed; // the first failing statement
    RunOutcome failure; // and what it reported
    int unterminatedFrom = -1; // text after the last terminator, not run
};

class TSqlRunner {
public:
    explicit TSqlRunner(TOracleSession *session);
    ~TSqlRunner();
    TSqlRunner(const TSqlRunner &) = delete;
    TSqlRunner &operator=(const TSqlRunner &) = delete;

    TOracleDataSet &DataSet() { return *m_dataSet; }
    TOracleQuery &Statement() { return *m_statement; }
    void setSession(TOracleSession *session);

    // Runs one statement. A text whose last line ends in ";" that the server
    // refuses with ORA-00911 runs once more without it.
    RunOutcome RunSQL(const QStringList &lines);

    // Parses lines on the statement object without executing them and
    // returns the SQL function code; Oracle errors are thrown.
    int Parse(const QStringList &lines);

    // Runs the statements of lines from fromLine on. afterEach sees every
    // statement and its outcome; returning false stops the script.
    ScriptOutcome RunScript(
        const QStringList &lines, int fromLine, bool stopOnErrors,
        const std::function<bool(const ScriptStatement &, const RunOutcome &)> &afterEach = {});

    // The run log's lines for one statement: its first line + "...", the
    // error or the status with the time, and an empty line.
    static QStringList LogLines(const QStringList &lines, const RunOutcome &outcome);

    // The editor position (line and column from 1) of a failure of a
    // statement whose first line is editor line firstLine (from 0).
    static int EditorErrorLine(int firstLine, const RunOutcome &outcome)
    {
        return firstLine + std::max(1, outcome.errorLine);
    }

private:
    bool runOnce(const QStringList &lines, RunOutcome &outcome);

    std::unique_ptr<TOracleDataSet> m_dataSet;
    std::unique_ptr<TOracleQuery> m_statement;
};

} // namespace orvix
