// The worksheet's "Explain Plan" and "SQL Statistics" pages.
#include "worksheet/tsql_form.h"

#include "editor/colormemo.h"
#include "editor/rulesets.h"
#include "shell/tmf.h"
#include "shell/tprfs.h"

#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclequery.h"
#include "orvix/access/oraclesession.h"
#include "orvix/access/sqlscan.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orvix {

namespace {

// Every plan row is written under this one statement id, and both the delete and the tree walk
// select by it, so each run replaces the rows that the previous run left under the same id.
const QString PlanId = QStringLiteral("Orvix");

// The statistics of the page, by name, in the order shown.
struct ShownStatistic {
    // Compared exactly with the name column that the statistics query returns, so a spelling that
    // does not match leaves that statistic at zero.
    const char *name; // v$statname.name
    // Label text for the statistic's row on the statistics page.
    const char *caption;
};
// Entry i also indexes Stat, Statt and m_sessionStatistics, so the order here sets both the row on
// the page and the slot each value lands in.
const ShownStatistic Statistics[TSQL_Form::StatisticCount] = {
    {"physical reads", "Physical Reads"},
    {"physical writes", "Physical Writes"},
    {"table scans (short tables)", "Table Scans (Short tables)"},
    {"table scans (long tables)", "Table Scans (long tables)"},
    {"table scan rows gotten", "Table Scan Rows gotten"},
    {"table scan blocks gotten", "Table Scan Blocks gotten"},
    {"table fetch by rowid", "Table fetch by rowid"},
    {"sorts (memory)", "Sorts (memory)"},
    {"sorts (disk)", "Sorts (disk)"},
    {"sorts (rows)", "Sorts (rows)"},
};

// A schema as a plan statement names it: a typed name is taken in upper
// case unless it is quoted, and written so that it cannot change the text.
QString schemaName(const QString &typed)
{
    // Trimmed first, so spaces around a quoted name do not defeat the quote test. For example, `
    // "My""Schema" ` becomes My"Schema, while scott becomes SCOTT.
    QString name = typed.trimmed();
    // The size check keeps a lone `"`, which both starts and ends with a quote, on the upper-case
    // path. Doubled quotes inside a quoted name are undone here, before the name is quoted again.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    else
        name = name.toUpper();
    // Quoted or not on input, every result passes through quoteIdentifier before it is pasted into
    // the delete, create, explain and select texts.
    return sqlscan::quoteIdentifier(name);
}

} // namespace

// Uses the main window's preference store when both the main window and its Prfs exist, and
// otherwise falls back to LocalPreferences.
PreferenceValues TSQL_Form::preferences() const
{
    if (TMF *mf = TMF::instance(); mf && mf->Prfs())
        return mf->Prfs()->values();
    return LocalPreferences;
}

// The statistics query is bound to the statement's session once, here. The Explain Plan page is
// built and shown now, but the statistics page is only built.
void TSQL_Form::createPlanAndStatisticsPages()
{
    m_statisticsQuery = std::make_unique<TOracleQuery>();
    m_statisticsQuery->setSession(m_runner.Statement().Session());
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    auto *l3 = new QVBoxLayout(TabSheet3);
    l3->setContentsMargins(0, 0, 0, 0);
    ColorMemo2 = new TColorMemo(TabSheet3);
    ColorMemo2->setObjectName(QStringLiteral("ColorMemo2"));
    ColorMemo2->setColorRules(PlanRules());
    ColorMemo2->setReadOnly(true);
    ColorMemo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    l3->addWidget(ColorMemo2);
    // Inserted relative to TabSheet1, so the plan page always sits right after it whatever other
    // pages exist.
    PageControl1->insertTab(
        PageControl1->indexOf(TabSheet1) + 1, TabSheet3, QStringLiteral("Explain Plan"));

    // Not inserted here; updateStatisticsPage alone decides whether this page is a tab.
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    auto *grid = new QGridLayout(TabSheet2);
    grid->addWidget(new QLabel(QStringLiteral("Total From Last SQL"), TabSheet2), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Total for this Session"), TabSheet2), 0, 2);
    for (int i = 0; i < StatisticCount; ++i) {
        grid->addWidget(
            new QLabel(QString::fromLatin1(Statistics[i].caption), TabSheet2), i + 1, 0);
        // Stat[i] shows the change since the last collection and Statt[i] the session total, named
        // Stat1 and Stat1t for the first statistic, and so on.
        Stat[i] = new QLabel(QStringLiteral("0"), TabSheet2);
        Stat[i]->setObjectName(QStringLiteral("Stat") + QString::number(i + 1));
        Statt[i] = new QLabel(QStringLiteral("0"), TabSheet2);
        Statt[i]->setObjectName(QStringLiteral("Stat") + QString::number(i + 1) +
                                QStringLiteral("t"));
        for (QLabel *l : {Stat[i], Statt[i]}) {
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Column 1 for the difference and column 2 for the total, under the headings placed in
            // row 0.
            grid->addWidget(l, i + 1, l == Stat[i] ? 1 : 2);
        }
    }
    // The stretch row below the last statistic and the stretch column 3 keep the grid packed at
    // the top left.
    grid->setRowStretch(StatisticCount + 1, 1);
    grid->setColumnStretch(3, 1);
    // Shown only while statistics are collected; the session's totals so
    // far are the base of the first run's figures.
    updateStatisticsPage();
    // Without this first collection m_sessionStatistics would stay at zero, and the first run's
    // difference would equal the whole session total.
    if (preferences().flag(QStringLiteral("Generate SQL Stats")))
        CollectStatistics();

    // The plan is worked out afresh each time the page is selected, so it always follows the
    // editor's current text; nothing is cached.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl1->widget(index) == TabSheet3)
            ShowPlan();
    });
}

void TSQL_Form::updateStatisticsPage()
{
    // The preference is read on every call, so a change made since the last call shows or hides
    // the page now.
    const bool wanted = preferences().flag(QStringLiteral("Generate SQL Stats"));
    // indexOf gives -1 when the page is not a tab. Inserting only when absent and removing only
    // when present makes repeated calls do nothing.
    const int at = PageControl1->indexOf(TabSheet2);
    if (wanted && at < 0)
        PageControl1->insertTab(
            PageControl1->indexOf(TabSheet4) + 1, TabSheet2, QStringLiteral("SQL Statistics"));
    else if (!wanted && at >= 0)
        PageControl1->removeTab(at);
}

// Returns false when there is no session or on an access error; only on success are both columns
// and the baseline updated.
bool TSQL_Form::CollectStatistics()
{
    TOracleQuery &q = *m_statisticsQuery;
    if (!q.Session())
        return false;
    // The SQL is built on the first call only; later calls run the same text again.
    if (q.SQL.isEmpty()) {
        // Read by name: the numbers of the statistics differ between releases.
        q.SQL << QStringLiteral("select n.name, s.value")
              << QStringLiteral("  from v$statname n, v$sesstat s, v$session e")
              << QStringLiteral(" where n.statistic# = s.statistic#")
              << QStringLiteral("   and s.sid = e.sid")
              << QStringLiteral("   and e.audsid = userenv('SESSIONID')");
        QStringList names;
        // Each name becomes a quoted literal, giving `in ('physical reads', 'physical writes',
        // ...)`.
        for (const ShownStatistic &s : Statistics)
            names << QLatin1Char('\'') + QString::fromLatin1(s.name) + QLatin1Char('\'');
        q.SQL << QStringLiteral("   and n.name in (") + names.join(QStringLiteral(", ")) +
                     QLatin1Char(')');
    }
    // Starts at zero, so a statistic the query does not return shows 0. Values are added with +=,
    // so several rows with the same name, as when more than one session row matches, are summed.
    qlonglong values[StatisticCount] = {};
    try {
        q.Execute();
        while (!q.Eof()) {
            const QString name = q.FieldAsString(0);
            for (int i = 0; i < StatisticCount; ++i)
                if (name == QLatin1String(Statistics[i].name))
                    values[i] += q.Field(1).toLongLong();
            q.Next();
        }
        q.Close();
    } catch (const EAccessError &e) {
        // On failure the labels and baseline stay unchanged, so the next successful call's
        // difference covers both runs.
        StatusPanel[0]->setText(e.Message());
        return false;
    }
    for (int i = 0; i < StatisticCount; ++i) {
        // Worked example: with a baseline of 120 and a value of 150 now, Stat shows 30, Statt
        // shows 150 and the baseline becomes 150.
        Stat[i]->setText(QString::number(values[i] - m_sessionStatistics[i]));
        Statt[i]->setText(QString::number(values[i]));
        m_sessionStatistics[i] = values[i];
    }
    return true;
}

// Called after a run; does nothing unless the statistics preference is on.
void TSQL_Form::statisticsAfterRun()
{
    if (!preferences().flag(QStringLiteral("Generate SQL Stats")))
        return;
    // The preference may have been switched on since the page was built, so the tab is added here
    // if needed.
    updateStatisticsPage();
    const QString suffix = QStringLiteral("..collecting stats");
    const QString total = StatusPanel[2]->text();
    StatusPanel[2]->setText(total + suffix);
    // Lets the status panel repaint with the suffix before the query. User input is excluded, so
    // nothing else can be started meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    CollectStatistics();
    // Puts back the panel text as it was before the suffix.
    StatusPanel[2]->setText(total);
}

bool TSQL_Form::ShowPlan()
{
    const QStringList lines = editorLines();
    // m_running stops a second plan, or a plan during another tool, from starting while one is
    // under way.
    if (ColorMemo1->toPlainText().trimmed().isEmpty() || m_running)
        return false;
    TOracleSession *session = m_runner.Statement().Session();
    if (!session)
        return false;
    // Once set, m_running is cleared on every path below, including a failed SetUserSession.
    m_running = true;
    if (!SetUserSession()) {
        m_running = false;
        return false;
    }
    ColorMemo2->clear();
    const QString preferred = preferences().text(QStringLiteral("PlanSchema")).trimmed();
    // Example: with PlanSchema empty and a logon user of scott, the plan table is looked for in
    // quoted SCOTT.
    const QString schema = schemaName(preferred.isEmpty() ? session->LogonUsername : preferred);
    bool ok = false;
    // The three queries share the session. Only q and get bind :pid, because run writes the id as
    // a literal in SET STATEMENT_ID.
    TOracleQuery q, run, get;
    for (TOracleQuery *each : {&q, &run, &get})
        each->setSession(session);
    for (TOracleQuery *each : {&q, &get}) {
        each->DeclareVariable(QStringLiteral("pid"), otString);
        each->SetVariable(QStringLiteral("pid"), PlanId);
    }
    try {
        try {
            q.SQL =
                QStringList{QStringLiteral("delete from ") + schema + QStringLiteral(".plan_table"),
                            QStringLiteral("Where statement_id=:pid")};
            // Clears the rows of the previous plan with the same id. Any Oracle error from this
            // delete is taken as a missing table and leads to a create attempt.
            q.Execute();
        } catch (const EOracleError &) {
            ShowMessage(preferred.isEmpty()
                            ? QStringLiteral("The table PLAN_TABLE does not exist in your schema.  "
                                             "Orvix will attempt to create it.")
                            : QStringLiteral("The table PLAN_TABLE does not exist in the ") +
                                  preferred +
                                  QStringLiteral(" schema.  Orvix will attempt to create it."));
            TOracleQuery create;
            create.setSession(session);
            create.SQL = QStringList{
                QStringLiteral("create table ") + schema + QStringLiteral(".Plan_table"),
                QStringLiteral("(STATEMENT_ID VARCHAR2(30), TIMESTAMP DATE, REMARKS VARCHAR2(80),"),
                QStringLiteral(
                    " OPERATION VARCHAR2(30), OPTIONS VARCHAR2(30), OBJECT_NODE VARCHAR2(128),"),
                QStringLiteral(" OBJECT_OWNER VARCHAR2(30), OBJECT_NAME VARCHAR2(30), "
                               "OBJECT_INSTANCE NUMBER,"),
                QStringLiteral(
                    " OBJECT_TYPE VARCHAR2(30), OPTIMIZER VARCHAR2(255), SEARCH_COLUMNS NUMBER,"),
                QStringLiteral(" ID NUMBER, PARENT_ID NUMBER, POSITION NUMBER, OTHER LONG)")};
            try {
                create.Execute();
            } catch (const EOracleError &) {
                ShowMessage(QStringLiteral(
                    "The table PLAN_TABLE could not be created.  It can be created manually by "
                    "running the SQL script called UTLXPLAN.SQL in your RDBMS\\ADMIN directory."));
                // Rethrown to the outer Oracle-error handler, which shows the message in the
                // status panel and in the plan page.
                throw;
            }
        }
        // The statement as typed, without a closing ";" (which EXPLAIN PLAN refuses).
        QStringList statement = lines;
        // Trailing blank lines go first, so the ";" is looked for on the last line that has text.
        // For example, ["select * from t;", ""] becomes ["select * from t"].
        while (!statement.isEmpty() && statement.last().trimmed().isEmpty())
            statement.removeLast();
        if (!statement.isEmpty()) {
            QString &last = statement.last();
            // Trailing spaces are cut before the test, so "x ;  " ends as "x ". Only one ";" is
            // removed.
            while (!last.isEmpty() && last.back().isSpace())
                last.chop(1);
            if (last.endsWith(QLatin1Char(';')))
                last.chop(1);
        }
        run.SQL = QStringList{QStringLiteral("EXPLAIN PLAN"),
                              QStringLiteral("SET STATEMENT_ID ='") + PlanId + QLatin1Char('\''),
                              QStringLiteral("INTO ") + schema + QStringLiteral(".PLAN_TABLE"),
                              QStringLiteral("FOR")} +
                  statement;
        run.Execute();
        // Walks the plan tree from id 0. The root line shows the optimizer and "Cost = " position,
        // and each child shows LEVEL-1 "." position, then two spaces of indent per level before
        // the operation.
        get.SQL = QStringList{
            QStringLiteral(
                "SELECT DECODE(id, 0, optimizer, TO_CHAR(LEVEL - 1) || '.' || position) ||"),
            QStringLiteral(
                "       '   ' || LPAD(' ', 2 * (LEVEL - 1)) || operation || ' ' || options ||"),
            QStringLiteral("       ' ' || object_name ||"),
            QStringLiteral("       DECODE(id, 0, ' Cost = ' || position) \"Query Plan\""),
            QStringLiteral("From ") + schema + QStringLiteral(".Plan_table"),
            QStringLiteral("START WITH id = 0 AND statement_id =:pid"),
            QStringLiteral("CONNECT BY PRIOR id = parent_id AND statement_id =:pid")};
        get.Execute();
        while (!get.Eof()) {
            // Each plan row becomes one line of the read-only plan page.
            ColorMemo2->appendPlainText(get.FieldAsString(0));
            get.Next();
        }
        ok = true;
    } catch (const EOracleError &e) {
        // The failure of the plan itself is shown with the text it came from.
        StatusPanel[0]->setText(e.Message());
        // The error goes into the plan page only when no plan line was written, so a partly read
        // plan is kept.
        if (ColorMemo2->toPlainText().isEmpty())
            ColorMemo2->setPlainText(e.Message());
    } catch (const EAccessError &e) {
        StatusPanel[0]->setText(e.Message());
        // Access errors that are not Oracle errors are also shown in a dialog.
        ShowMessage(e.Message());
    }
    // Reached on every path after a successful SetUserSession, including the caught failures.
    RestoreUserSession();
    m_running = false;
    return ok;
}

} // namespace orvix
