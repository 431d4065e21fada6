#include "shell/memorygauge.h"

#include <QFile>

#include <cmath>

namespace orvix {

std::optional<MemoryStatus> parseMeminfo(const QByteArray &text)
{
    MemoryStatus m;
    bool haveTotal = false, haveAvailable = false;
    for (const QByteArray &rawLine : text.split('\n')) {
        const int colon = rawLine.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray key = rawLine.left(colon).trimmed();
        QByteArray rest = rawLine.mid(colon + 1).trimmed();
        const int blank = rest.indexOf(' ');
        if (blank > 0)
            rest = rest.left(blank);
        bool ok = false;
        const quint64 kb = rest.toULongLong(&ok);
        if (!ok)
            continue;
        if (key == "MemTotal") {
            m.physTotal = kb;
            haveTotal = true;
        } else if (key == "MemAvailable") {
            m.physAvailable = kb;
            haveAvailable = true;
        } else if (key == "SwapTotal") {
            m.swapTotal = kb;
        } else if (key == "SwapFree") {
            m.swapFree = kb;
        }
    }
    if (!haveTotal || !haveAvailable || m.physTotal == 0)
        return std::nullopt;
    return m;
}

static int usePercent(quint64 total, quint64 available)
{
    if (total == 0)
        return 0;
    const quint64 used = available >= total ? 0 : total - available;
    return int(std::lround(double(used) * 100.0 / double(total)));
}

int physicalUsePercent(const MemoryStatus &m)
{
    return usePercent(m.physTotal, m.physAvailable);
}

int totalUsePercent(const MemoryStatus &m)
{
    return usePercent(m.swapTotal, m.swapFree);
}

QByteArray readProcMeminfo()
{
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool nextPanelRaised(bool raisedNow, int usePercent, int threshold)
{
    return usePercent > threshold ? !raisedNow : false;
}

QString formatSysdate(const QDateTime &value)
{
    return value.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

StatusTexts statusTexts(const QDateTime &now, qint64 clockOffsetMs, const MemoryStatus &m)
{
    StatusTexts t;
    t.clock = QStringLiteral("Sysdate : ") + formatSysdate(now.addMSecs(-clockOffsetMs));
    t.physical = QStringLiteral("Phys Mem Used : ") + QString::number(physicalUsePercent(m)) +
                 QLatin1Char('%');
    t.total =
        QStringLiteral("Tot Mem Used : ") + QString::number(totalUsePercent(m)) + QLatin1Char('%');
    return t;
}

} // namespace orvix
