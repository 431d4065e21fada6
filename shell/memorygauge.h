#pragma once
// The status bar's memory gauges and database clock: memory figures from
// /proc/meminfo, use percentages, the blinking panels and the panel texts.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace orvix {

struct MemoryStatus {
    quint64 physTotal = 0;
    quint64 physAvailable = 0;
    quint64 swapTotal = 0;
    quint64 swapFree = 0;
};

// Parses /proc/meminfo text; nullopt when MemTotal or MemAvailable is missing.
std::optional<MemoryStatus> parseMeminfo(const QByteArray &text);
// Nearest integer percentage of used physical memory.
int physicalUsePercent(const MemoryStatus &m);
// The same for the swap space; 0 when there is none.
int totalUsePercent(const MemoryStatus &m);

// Where the gauges read memory figures; tests replace it.
using MeminfoSource = std::function<QByteArray()>;
QByteArray readProcMeminfo();

inline constexpr int PhysBlinkAbove = 95;
inline constexpr int TotalBlinkAbove = 90;
// A panel's next bevel: above the threshold it flips on every tick, at or
// below it stays lowered (false = lowered).
bool nextPanelRaised(bool raisedNow, int usePercent, int threshold);

struct StatusTexts {
    QString clock;
    QString physical;
    QString total;
};
// The three status panels for a moment and the database clock offset
// (local time minus the database's sysdate, in milliseconds).
StatusTexts statusTexts(const QDateTime &now, qint64 clockOffsetMs, const MemoryStatus &m);
QString formatSysdate(const QDateTime &value);

} // namespace orvix
