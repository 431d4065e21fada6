/*
 * Runs worksheet text on a session through two objects: the grid's dataset for queries and a
 * statement object for everything else. Each run is timed, and an Oracle error becomes a
 * RunOutcome that carries its line and column. RunSQL first closes any open rows and sets
 * variables the text does not use aside on both objects for the length of the run. It then calls
 * runOnce, and on ORA-00911 it tries once more without a trailing ";". RunScript cuts text with
 * splitScript, feeds each statement to RunSQL and keeps the first failure.
 */
#include "worksheet/sqlrunner.h"

#include "orvix/access/oracledataset.h"
#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclequery.h"

#include <QElapsedTimer>

namespace orvix {

namespace {

// The user's variables stay declared across runs, but a statement binds
// only those its text uses (the server refuses a name it does not know):
// the others wait aside while it runs and come back, with their values,
// afterwards.
class UnusedVariablesAside {
public:
    // Scans the text for variable occurrences, then collects each declared variable that is not a
    // substitution variable and whose name does not occur in the text. Example: with A and B
    // declared and only A in the text, m_names becomes {B}.
    UnusedVariablesAside(TOracleQuery &query, const QString &text) : m_query(query)
    {
        // With no variables declared there is nothing to set aside, and m_aside stays empty.
        if (query.VariableCount() == 0)
            return;
        QStringList used;
        for (const TOracleQuery::Occurrence &o : TOracleQuery::scanVariables(text, false))
            used << o.name;
        for (const auto &v : query.Variables()) {
            if (v->PLSQLTable || v->Complex || v->Type == otCursor)
                return; // not a set a user edits: left as it is
            if (v->Type != otSubst && !used.contains(v->Name))
                m_names << v->Name;
        }
        if (m_names.isEmpty())
            return;
        // Each type and value is read before DeleteVariable; the order matters because the live
        // query no longer knows the name afterwards.
        m_aside = std::make_unique<TOracleQuery>();
        for (const QString &name : std::as_const(m_names)) {
            m_aside->DeclareVariable(name, query.findVariable(name)->Type);
            m_aside->SetVariable(name, query.GetVariable(name));
            query.DeleteVariable(name);
        }
    }
    // Runs when the enclosing scope ends, whether the run returned normally or an exception
    // unwound it. Each set-aside name is declared again on the live query with its old type and
    // value.
    ~UnusedVariablesAside()
    {
        for (const QString &name : std::as_const(m_names)) {
            m_query.DeclareVariable(name, m_aside->findVariable(name)->Type);
            m_query.SetVariable(name, m_aside->GetVariable(name));
        }
    }
    // One object restores the names it moved; copies would restore them more than once.
    UnusedVariablesAside(const UnusedVariablesAside &) = delete;
    UnusedVariablesAside &operator=(const UnusedVariablesAside &) = delete;

private:
    // The query whose variables were moved out and are restored into.
    TOracleQuery &m_query;
    // Created only when at least one name was set aside.
    std::unique_ptr<TOracleQuery> m_aside;
    QStringList m_names;
};

} // namespace

// The runner owns both objects. setSession runs last so that both get the same session.
TSqlRunner::TSqlRunner(TOracleSession *session)
    : m_dataSet(std::make_unique<TOracleDataSet>()), m_statement(std::make_unique<TOracleQuery>())
{
    // The grid's dataset: editable, written back and committed per post,
    // rows fetched 500 at a time in their own types.
    m_dataSet->ReadBuffer = 500;
    m_dataSet->QueryAllRecords = false;
    m_dataSet->CommitOnPost = true;
    m_dataSet->LockingMode = lmCheckImmediate;
    setSession(session);
}

TSqlRunner::~TSqlRunner() = default;

// Open rows are closed first, so the grid does not keep rows fetched on the previous session.
void TSqlRunner::setSession(TOracleSession *session)
{
    if (m_dataSet->Active())
        m_dataSet->Close();
    m_dataSet->setSession(session);
    m_statement->setSession(session);
}

// A text that starts with SELECT goes straight to the dataset without its leading noise lines,
// with code 4. Any other text is executed on the statement. When the server reports code 4 there
// too, the whole text is opened again on the dataset, so such a query runs twice. The caller
// passes a freshly built outcome, so its code is 0 until something sets it.
bool TSqlRunner::runOnce(const QStringList &lines, RunOutcome &outcome)
{
    const int noise = leadingNoiseLines(lines);
    const bool select = startsWithSelect(lines);
    QElapsedTimer clock;
    clock.start();
    try {
        if (select) {
            m_dataSet->SQL = lines.mid(noise);
            m_dataSet->Open();
            outcome.code = 4;
            outcome.query = true;
        } else {
            // While the statement runs, the dataset holds no text from an earlier query.
            m_dataSet->SQL.clear();
            m_statement->SQL = lines;
            m_statement->Execute();
            outcome.code = m_statement->SQLType();
            if (outcome.code == 4) {
                // The dataset gets every line, noise included, so its error line needs no shift
                // here.
                m_dataSet->SQL = lines;
                m_dataSet->Open();
                outcome.query = true;
            }
        }
        // The time covers both the execute and the open.
        outcome.dbSeconds = double(clock.nsecsElapsed()) / 1e9;
        outcome.ok = true;
        // A query's rows are counted in the grid, so its status gets 0 rows. A statement reports
        // what it processed.
        outcome.status = statusText(outcome.code, outcome.query ? 0 : m_statement->RowsProcessed());
        return true;
    } catch (const EOracleError &e) {
        outcome.dbSeconds = double(clock.nsecsElapsed()) / 1e9;
        outcome.ok = false;
        outcome.query = false;
        outcome.errorCode = e.ErrorCode;
        outcome.message = e.Message();
        outcome.status = e.Message();
        // The position is read from whichever object failed. A failure in Open after a statement's
        // code 4 is read from the dataset.
        const bool fromDataSet = select || outcome.code == 4;
        outcome.errorLine = fromDataSet ? m_dataSet->ErrorLine() : m_statement->ErrorLine();
        outcome.errorColumn = fromDataSet ? m_dataSet->ErrorColumn() : m_statement->ErrorColumn();
        // The dataset ran the text without its leading blank and comment lines.
        if (select && outcome.errorLine > 0)
            outcome.errorLine += noise;
        return false;
    }
}

RunOutcome TSqlRunner::RunSQL(const QStringList &lines)
{
    // Open rows are closed before the variables and the text change.
    if (m_dataSet->Active())
        m_dataSet->Close();
    const QString text = lines.join(QLatin1Char('\n'));
    // Both objects set their unused variables aside. They are destroyed in reverse order after any
    // retry, so both sets come back once the last run is over.
    const UnusedVariablesAside statementAside(*m_statement, text);
    const UnusedVariablesAside dataSetAside(*m_dataSet->Query(), text);
    RunOutcome outcome;
    // Only ORA-00911 leads to a retry; every other outcome is returned as it is.
    if (runOnce(lines, outcome) || outcome.errorCode != 911)
        return outcome;
    // A statement typed with its SQL*Plus terminator.
    int last = int(lines.size()) - 1;
    while (last >= 0 && lines.at(last).trimmed().isEmpty())
        --last;
    // The text is all blank lines, so there is no ";" to drop.
    if (last < 0)
        return outcome;
    QString tail = lines.at(last);
    while (!tail.isEmpty() && tail.back().isSpace())
        tail.chop(1);
    if (!tail.endsWith(QLatin1Char(';')))
        return outcome;
    tail.chop(1);
    // Blank lines after the last text line are dropped along with the ";".
    QStringList retry = lines.mid(0, last);
    retry << tail;
    RunOutcome second;
    // The second outcome replaces the first even when it fails as well.
    runOnce(retry, second);
    return second;
}

// Describes the text without executing it. Only the statement object takes part, so only its
// variables are set aside. A thrown Oracle error still restores them as the stack unwinds.
int TSqlRunner::Parse(const QStringList &lines)
{
    const UnusedVariablesAside aside(*m_statement, lines.join(QLatin1Char('\n')));
    m_statement->SQL = lines;
    m_statement->Describe();
    return m_statement->SQLType();
}

ScriptOutcome TSqlRunner::RunScript(
    const QStringList &lines, int fromLine, bool stopOnErrors,
    const std::function<bool(const ScriptStatement &, const RunOutcome &)> &afterEach)
{
    ScriptOutcome result;
    const ScriptSplit split = splitScript(lines, fromLine, SplitMode::Script);
    result.unterminatedFrom = split.unterminatedFrom;
    for (const ScriptStatement &statement : split.statements) {
        const RunOutcome outcome = RunSQL(statement.lines);
        ++result.run;
        // Only the first failure is kept; later ones count only in run.
        if (!outcome.ok && !result.errors) {
            result.errors = true;
            result.failed = statement;
            result.failure = outcome;
        }
        // The callback sees a failing statement before the stop test. With stopOnErrors set, a
        // failure stops the script whatever the callback returns.
        const bool goOn = !afterEach || afterEach(statement, outcome);
        if (!outcome.ok && stopOnErrors) {
            result.stopped = true;
            break;
        }
        if (!goOn) {
            result.stopped = true;
            break;
        }
    }
    return result;
}

QStringList TSqlRunner::LogLines(const QStringList &lines, const RunOutcome &outcome)
{
    QStringList log;
    // value() yields an empty string when every line is noise, so the log line is then just "...".
    log << lines.value(leadingNoiseLines(lines)) + QStringLiteral("...");
    if (outcome.ok) {
        log << outcome.status;
        // %3.5g gives at most five significant digits, for example 0.0123456 seconds prints as
        // 0.012346.
        log << QString::asprintf("Execution Time : %3.5g seconds.", outcome.dbSeconds);
    } else {
        log << QStringLiteral("ERROR :") + outcome.message;
    }
    log << QString();
    return log;
}

} // namespace orvix
