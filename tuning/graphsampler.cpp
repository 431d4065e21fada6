/*
 * Builds the graph window's counter queries and keeps its plotted series. StatisticLines holds a
 * fixed array of LineSlot entries, and a slot counts as used while its statistic name is set. Each
 * sample appends a (milliseconds, value) point, where the value is either the counter itself or
 * its growth since the previous sample. FileLines and QueryLine keep their own last values in the
 * same way, and trim drops the oldest points so that no series grows past its page length.
 */
#include "tuning/graphsampler.h"

namespace orvix::graph {

// Five colours, one per slot index, in slot order.
QStringList slotColours()
{
    return {QStringLiteral("blue"),
            QStringLiteral("red"),
            QStringLiteral("lime"),
            QStringLiteral("yellow"),
            QStringLiteral("white")};
}

QStringList fileQueryBase()
{
    return {QStringLiteral("Select vd.File#,vd.status ,vd.enabled,vd.checkpoint_change#,"),
            QStringLiteral("       vd.name,vf.phyrds ,vf.phywrts,vf.readtim,vf.writetim"),
            QStringLiteral("From   SYS.V_$DATAFILE vd, sys.v_$filestat vf"),
            QStringLiteral("where  vf.file# = vd.file#")};
}

stats::Statement fileQuery(const QString &fileName)
{
    stats::Statement s;
    s.sql = fileQueryBase();
    // An empty name leaves the base query listing every file; any other name appends a condition
    // and binds the name to it.
    if (!fileName.isEmpty()) {
        s.sql << QStringLiteral("and vd.name = :fname");
        s.binds << stats::Bind{QStringLiteral(":FNAME"), QVariant(fileName)};
    }
    return s;
}

QStringList statisticListSql()
{
    return {QStringLiteral("select name from sys.v_$sysstat"), QStringLiteral("order by name")};
}

stats::Statement sysstatTimed(const QString &name)
{
    return {{QStringLiteral("select value from sys.v_$sysstat where name =:name")},
            {{QStringLiteral(":NAME"), QVariant(name)}}};
}

stats::Statement sessStatTimed(const QString &name, qint64 sid)
{
    return {
        {QStringLiteral("select v2.Value"),
         QStringLiteral("from   sys.v_$sesstat v2, sys.v_$sysstat v1"),
         QStringLiteral("where  v1.statistic# = v2.statistic#"),
         QStringLiteral("and    v2.sid = :sid_num"),
         QStringLiteral("and    v1.name = :name")},
        {{QStringLiteral(":SID_NUM"), QVariant(sid)}, {QStringLiteral(":NAME"), QVariant(name)}}};
}

QString sessionPickSql()
{
    return QStringLiteral(
        "SELECT SID, USERNAME, STATUS, OSUSER, TERMINAL, PROGRAM, LOGON_TIME, serial# FROM   "
        "SYS.V_$SESSION WHERE  TYPE = 'USER' AND    USERNAME IS NOT NULL");
}

QString orientationSql()
{
    return QStringLiteral("select 'Landscape' \"Printer Orientation\" from dual union all "
                          "select 'Portrait' from dual");
}

void trim(QList<QPointF> &points, int maxPoints)
{
    // A negative limit counts as 0. For example, 10 points with maxPoints 7 lose the 3 oldest
    // points from the front.
    const int keep = std::max(0, maxPoints);
    if (points.size() > keep)
        points.remove(0, points.size() - keep);
}

double plotted(bool total, double value, double last)
{
    return total ? value : value - last;
}

QString LineSlot::legend() const
{
    // A sid of 0 means the whole database, giving "redo size (global)" rather than "redo size (SID
    // 12)".
    return sid ? statistic + QStringLiteral(" (SID ") + QString::number(sid) + QLatin1Char(')')
               : statistic + QStringLiteral(" (global)");
}

int StatisticLines::firstFree() const
{
    for (int i = 0; i < MaxLines; ++i)
        if (!m_slots.at(size_t(i)).used())
            return i;
    return -1;
}

// An empty statistic is refused because emptiness marks a free slot. The slot is reset first so
// that the points and total flag of a former line do not carry over, and last starts at the
// current value so that the first growth is measured from the moment of adding.
int StatisticLines::add(const QString &statistic, qint64 sid, double currentValue)
{
    const int i = firstFree();
    if (i < 0 || statistic.isEmpty())
        return -1;
    LineSlot &s = m_slots.at(size_t(i));
    s = LineSlot{};
    s.statistic = statistic;
    s.sid = sid;
    s.last = currentValue;
    return i;
}

int StatisticLines::usedCount() const
{
    int n = 0;
    for (const LineSlot &s : m_slots)
        n += s.used() ? 1 : 0;
    return n;
}

void StatisticLines::trimAll(int maxPoints)
{
    for (LineSlot &s : m_slots)
        trim(s.points, maxPoints);
}

void StatisticLines::sample(int i, double value, qint64 atMs)
{
    LineSlot &s = slot(i);
    if (!s.used())
        return;
    // The first point sits one millisecond before the sample, at zero growth or at the previous
    // value for a total. Example: with last 100 and value 130 at time t, the points are (t-1, 0)
    // and (t, 30), and last becomes 130.
    if (s.points.isEmpty())
        s.points << QPointF(double(atMs - 1), s.total ? s.last : 0.0);
    s.points << QPointF(double(atMs), plotted(s.total, value, s.last));
    s.last = value;
}

void StatisticLines::clear()
{
    for (LineSlot &s : m_slots)
        s = LineSlot{};
}

void FileLines::start(double totalReads, double totalWrites, qint64 nowMs, int maxPoints)
{
    reads.clear();
    writes.clear();
    lastReads = totalReads;
    lastWrites = totalWrites;
    // Example: maxPoints 3 and nowMs 10000 give points at 8000, 9000 and 10000. A maxPoints of 0
    // or less leaves both lines empty.
    for (int i = maxPoints - 1; i >= 0; --i) {
        const double x = double(nowMs - qint64(i) * 1000);
        reads << QPointF(x, 0);
        writes << QPointF(x, 0);
    }
}

void FileLines::sample(double totalReads, double totalWrites, qint64 nowMs, int maxPoints)
{
    // Room for the new point.
    trim(reads, maxPoints - 1);
    trim(writes, maxPoints - 1);
    // Each point is the growth of a running total since the previous sample. Without start,
    // lastReads is 0 and the first point is the whole total.
    reads << QPointF(double(nowMs), totalReads - lastReads);
    writes << QPointF(double(nowMs), totalWrites - lastWrites);
    lastReads = totalReads;
    lastWrites = totalWrites;
}

void QueryLine::sample(double value, bool difference, qint64 nowMs, int maxPoints)
{
    trim(points, maxPoints - 1);
    double y = value;
    // With difference set, the very first sample plots 0 because there is no previous value yet;
    // hasLast is set afterwards in every case.
    if (difference)
        y = hasLast ? value - last : 0.0;
    points << QPointF(double(nowMs), y);
    last = value;
    hasLast = true;
}

double dateValue(const QDateTime &when)
{
    // A day is 86,400,000 ms, so 129,600,000 ms gives 1.5. Fractions of a day are kept.
    return double(when.toMSecsSinceEpoch()) / 86400000.0;
}

} // namespace orvix::graph
