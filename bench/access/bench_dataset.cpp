// The buffered dataset and its grid model against TOracleQuery on the same
// rows, in one run against a fresh embedded instance:
//  - first screen: opening the model over the query and reading the first
//    screen of cells, against one 500-row array fetch through TOracleQuery
//    (reading every field of those rows); goal <= 2;
//  - scroll to the end: fetchMore until the model has every row, against
//    TOracleQuery reading every field of every row; goal <= 1.5;
//  - memory per cached row (growth of the heap in use while the rows are
//    cached, divided by the row count) against the raw size of the row's
//    values (4-byte integers, 8-byte doubles, 7-byte dates, text bytes).
//
// Usage: bench_dataset [rows]   (default 1000000)
#include "benchdb.h"
#include "orvix/access/datasetmodel.h"
#include "orvix/access/oracledataset.h"
#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclequery.h"
#include "orvix/access/oraclesession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <malloc.h>

using namespace orvix;

namespace {

constexpr int BatchRows = 500;
constexpr int ScreenRows = 40;
const char *const Select = BenchRowsSelect;

// Bytes the heap has handed out and not taken back.
long long heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return (long long)(info.uordblks + info.hblkhd);
}

// Reads every field of the query's rows; at most `limit` rows.
long long readQuery(TOracleSession &session, int limit)
{
    TOracleQuery q;
    q.setSession(&session);
    q.ReadBuffer = BatchRows;
    q.SQL << Select;
    q.Execute();
    long long sum = 0;
    for (int n = 0; !q.Eof() && n < limit; ++n) {
        for (int i = 0; i < q.FieldCount(); ++i)
            sum += q.Field(i).isValid();
        if (n + 1 < limit)
            q.Next();
    }
    return sum;
}

struct DataSetRun {
    TOracleDataSet ds;
    TDataSetModel model{&ds};
    explicit DataSetRun(TOracleSession &session)
    {
        ds.setSession(&session);
        ds.ReadBuffer = BatchRows;
        ds.QueryAllRecords = false;
        ds.SQL = QStringList{QString::fromLatin1(Select)};
    }
    long long firstScreen()
    {
        ds.Open();
        long long sum = 0;
        for (int r = 0; r < std::min(ScreenRows, model.rowCount()); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                sum += model.data(model.index(r, c)).toString().size();
        return sum;
    }
    void scrollToEnd()
    {
        while (model.canFetchMore(QModelIndex()))
            model.fetchMore(QModelIndex());
    }
};

double best(int rounds, const std::function<void()> &f)
{
    double seconds = 1e300;
    QElapsedTimer timer;
    for (int i = 0; i < rounds; ++i) {
        timer.restart();
        f();
        seconds = std::min(seconds, timer.nsecsElapsed() / 1e9);
    }
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const QString alias = QStringLiteral("BENCHDS");
    BenchInstance instance;
    if (!instance.create(alias))
        return 1;
    try {
        TOracleSession session;
        instance.logOn(session);
        QElapsedTimer timer;
        timer.start();
        fillBenchRows(session, rows);
        std::printf("filled %d rows in %.1f s\n", rows, timer.elapsed() / 1000.0);

        // First screen against one array fetch.
        const double oneFetch = best(5, [&] { readQuery(session, BatchRows); });
        const double screen = best(5, [&] {
            DataSetRun run(session);
            run.firstScreen();
        });
        std::printf("one %d-row fetch (TOracleQuery): %.2f ms\n", BatchRows, oneFetch * 1e3);
        std::printf("first screen of the model:        %.2f ms\n", screen * 1e3);
        std::printf("ratio first screen / one fetch:   %.2f (goal <= 2)\n", screen / oneFetch);

        // Scrolling to the end against TOracleQuery reading all rows.
        const double readAll = best(2, [&] { readQuery(session, INT_MAX); });
        const double scroll = best(2, [&] {
            DataSetRun run(session);
            run.firstScreen();
            run.scrollToEnd();
        });
        // Memory: the heap's growth while every row is cached.
        int cached = 0;
        double rawBytes = 0;
        long long grown = 0;
        {
            DataSetRun run(session);
            const long long before = heapInUse();
            run.firstScreen();
            run.scrollToEnd();
            grown = heapInUse() - before;
            cached = run.ds.FetchedCount();
            for (int r = 0; r < cached; ++r)
                rawBytes += 4 + 4 + run.ds.Value(r, 2).toString().toUtf8().size() + 8 + 7;
        }
        std::printf("TOracleQuery reading all rows:    %.2f s\n", readAll);
        std::printf("model scrolled to the end:        %.2f s (%d rows)\n", scroll, cached);
        std::printf("ratio scroll / read all:          %.2f (goal <= 1.5)\n", scroll / readAll);
        if (cached > 0) {
            const double perRow = double(grown) / cached;
            const double raw = rawBytes / cached;
            std::printf("memory per cached row:            %.0f bytes (heap growth / rows)\n",
                        perRow);
            std::printf("raw size of its values:           %.0f bytes\n", raw);
            std::printf("ratio memory / raw size:          %.2f\n", perRow / raw);
        }
    } catch (const EAccessError &error) {
        std::fprintf(stderr, "%s\n", error.Message().toUtf8().constData());
        return 1;
    }
    return 0;
}
