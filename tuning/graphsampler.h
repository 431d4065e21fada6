#pragma once
// What the graph window samples and plots, without any widget: the SQL it
// reads counters with, the five line slots of the statistics page with
// their "per Scan" choice, the data file's read and write lines, the user
// query's line, the trimming to "Max Points per Page", and the gate that
// keeps a timer tick from starting while the previous sample still runs.
//
// Points are (milliseconds since 1970, value): the chart's time axis.

#include "tuning/statisticssql.h"

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <array>

namespace orvix::graph {

constexpr int MaxLines = 5;
inline const QString MaxLinesMessage =
    QStringLiteral("There is a maximum of 5 lines per graph.  Open another window for more.");
inline const QString PerScanHint =
    QStringLiteral("Checked gives total value, unchecked gives value since last scan");
// The colours of the slots, in order (SVG colour names).
QStringList slotColours();

// ---- SQL ---------------------------------------------------------------

QStringList fileQueryBase();
// The data files' statistics, of one file when name is given (bound).
stats::Statement fileQuery(const QString &fileName = QString());
QStringList statisticListSql();
stats::Statement sysstatTimed(const QString &name);
stats::Statement sessStatTimed(const QString &name, qint64 sid);
QString sessionPickSql();
QString orientationSql();
inline const QString QueryNote =
    QStringLiteral("Note - Your query MUST select only one column and one row.  The column must "
                   "contain a number or a date.");

// ---- series ------------------------------------------------------------

// Drops the oldest points until at most maxPoints remain.
void trim(QList<QPointF> &points, int maxPoints);
// The plotted value: the value itself for a total, else its growth since
// the last sample.
double plotted(bool total, double value, double last);

// One line of the statistics page.
struct LineSlot {
    QString statistic; // empty while the slot is free
    qint64 sid = 0; // 0: the whole database
    double last = 0;
    bool total = false; // the "per Scan" box
    QList<QPointF> points;
    bool used() const { return !statistic.isEmpty(); }
    QString legend() const;
};

class StatisticLines {
public:
    // The first free slot, -1 when all five are used.
    int firstFree() const;
    // Fills the first free slot; -1 (and nothing changes) when all are used.
    int add(const QString &statistic, qint64 sid, double currentValue);
    LineSlot &slot(int i) { return m_slots.at(size_t(i)); }
    const LineSlot &slot(int i) const { return m_slots.at(size_t(i)); }
    int usedCount() const;
    void trimAll(int maxPoints);
    // Plots one sample of a used slot at atMs and keeps the value as its
    // last; a slot without points first gets a starting point at zero
    // growth (or at the value itself for a total).
    void sample(int slot, double value, qint64 atMs);
    void clear();

private:
    std::array<LineSlot, MaxLines> m_slots;
};

// The data file page's two lines.
class FileLines {
public:
    QList<QPointF> reads, writes;
    double lastReads = 0, lastWrites = 0;
    // A newly chosen file: maxPoints zeros at one-second steps ending at nowMs.
    void start(double totalReads, double totalWrites, qint64 nowMs, int maxPoints);
    void sample(double totalReads, double totalWrites, qint64 nowMs, int maxPoints);
};

// The user query's line.
class QueryLine {
public:
    QList<QPointF> points;
    double last = 0;
    bool hasLast = false;
    QString title;
    void sample(double value, bool difference, qint64 nowMs, int maxPoints);
};

// A date value of a user query as a number to plot: days since 1970.
double dateValue(const QDateTime &when);

// Keeps timer ticks from overlapping: a tick that finds the gate held
// (the previous sample is still running and let events through) skips.
class TickGate {
public:
    bool busy() const { return m_busy; }
    class Hold {
    public:
        explicit Hold(TickGate &gate) : m_gate(gate), m_entered(!gate.m_busy)
        {
            gate.m_busy = true;
        }
        ~Hold()
        {
            if (m_entered)
                m_gate.m_busy = false;
        }
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        // False when another tick held the gate: this one must skip.
        bool entered() const { return m_entered; }

    private:
        TickGate &m_gate;
        bool m_entered;
    };

private:
    bool m_busy = false;
};

} // namespace orvix::graph
