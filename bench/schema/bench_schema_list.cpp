// The schema browser's object list over a schema of many objects, in one run
// against a fresh embedded instance (offscreen):
//  - fill: the browser's list built (query, names and statuses kept, list
//    filled and painted) against the same query with its binds run through
//    TOracleQuery, every row's name and status read; goal <= 1.5;
//  - filter: the "Like..." filter chosen with a pattern matching a tenth of
//    the names, against the filtered query through TOracleQuery;
//  - search: the longest time one search keystroke keeps the event loop.
//
// Usage: bench_schema_list [objects]   (default 10000)
#include "schema/tschema.h"

#include "benchdb.h"
#include "orvix/access/oraclequery.h"
#include "orvix/access/oraclesession.h"
#include "schema/schemalist.h"
#include "shell/radiogroup.h"
#include "shell/settingsstore.h"
#include "shell/tmf.h"
#include "shell/tprfs.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>

using namespace orvix;

namespace {

double best(int rounds, const std::function<void()> &f)
{
    double seconds = 1e300;
    QElapsedTimer timer;
    for (int i = 0; i < rounds; ++i) {
        timer.restart();
        f();
        seconds = std::min(seconds, double(timer.nsecsElapsed()) / 1e9);
    }
    return seconds;
}

// The list query of choice through TOracleQuery alone, every row read.
int readList(TOracleSession &session, const schema::ListChoice &choice)
{
    const schema::ListQuery lq = schema::buildListQuery(choice);
    TOracleQuery q;
    q.setSession(&session);
    q.ReadBuffer = 500;
    q.SQL = lq.sql;
    for (const auto &[name, value] : lq.binds) {
        q.DeclareVariable(name, otString);
        q.SetVariable(name, value);
    }
    q.Execute();
    int n = 0;
    for (; !q.Eof(); q.Next()) {
        n += q.FieldAsString(0).isEmpty() ? 0 : 1;
        n += q.FieldAsString(1).isEmpty() ? 0 : 0;
    }
    return n;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int objects = argc > 1 ? std::max(10, std::atoi(argv[1])) : 10000;

    BenchInstance instance;
    if (!instance.create(QStringLiteral("BENCHSCH")))
        return 1;
    QTemporaryDir settings;
    TMF mf(settings.filePath(QStringLiteral("orvix.ini")));
    auto *prfs = new TPrfs(mf.Store(), &mf);
    mf.setPrfs(prfs);
    TOracleSession &session = *prfs->OracleSession1;
    instance.logOn(session);
    session.LogonUsername = QStringLiteral("SCOTT");
    prfs->setDataSource(1);
    mf.UserNames = QStringList{QStringLiteral("SCOTT")};
    mf.UserIds = QList<int>{54};

    std::printf("creating %d sequences...\n", objects);
    std::fflush(stdout);
    for (int i = 0; i < objects; ++i) {
        TOracleQuery q;
        q.setSession(&session);
        q.SQL =
            QStringList{QStringLiteral("create sequence SEQ_%1").arg(i, 6, 10, QLatin1Char('0'))};
        q.Execute();
    }

    TSchemaForm form(mf);
    form.resize(300, 700);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    form.FormShow();
    form.SchemaBox->setCurrentText(QStringLiteral("Sequence"));
    if (form.ListTS.size() != objects) {
        std::printf("the browser listed %d objects, not %d\n", int(form.ListTS.size()), objects);
        return 1;
    }

    schema::ListChoice choice;
    choice.type = QStringLiteral("Sequence");
    choice.owner = QStringLiteral("SCOTT");
    choice.viewPrefix = prfs->ViewPrefix();

    const double window = best(5, [&] {
        form.BuildList();
        form.UserSchemas->viewport()->repaint();
    });
    const double query = best(5, [&] { readList(session, choice); });
    std::printf(
        "fill %d objects:   browser %8.1f ms   TOracleQuery %8.1f ms   ratio %.2f (goal <= 1.5)\n",
        objects,
        window * 1e3,
        query * 1e3,
        window / query);

    form.FilterPattern = QStringLiteral("SEQ_000%"); // a tenth of 10,000 names
    form.AskText = [&form](const QString &, const QString &, const QString &, bool) {
        return form.FilterPattern;
    };
    choice.filter = schema::Like;
    choice.pattern = form.FilterPattern;
    form.RadioGroup2->setItemIndex(schema::Like); // asks for the pattern and builds the list
    const double filterWindow = best(5, [&] {
        form.BuildList();
        form.UserSchemas->viewport()->repaint();
    });
    const int filtered = int(form.ListTS.size());
    form.RadioGroup2->setItemIndex(schema::All);
    const double filterQuery = best(5, [&] { readList(session, choice); });
    std::printf("filter to %d:     browser %8.1f ms   TOracleQuery %8.1f ms   ratio %.2f\n",
                filtered,
                filterWindow * 1e3,
                filterQuery * 1e3,
                filterWindow / filterQuery);

    double longest = 0;
    QElapsedTimer t;
    form.UserSchemas->setFocus();
    for (const auto key :
         {Qt::Key_S, Qt::Key_E, Qt::Key_Q, Qt::Key_Minus, Qt::Key_0, Qt::Key_0, Qt::Key_9}) {
        t.restart();
        QTest::keyClick(form.UserSchemas, key);
        form.UserSchemas->viewport()->repaint();
        longest = std::max(longest, double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("search keystroke: longest %.2f ms over %d entries (current: %s)\n",
                longest,
                int(form.ListTS.size()),
                qPrintable(form.UserSchemas->currentIndex().data().toString()));
    return 0;
}
