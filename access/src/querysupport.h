#pragma once
// What the statement's files share: reading the fixed-size slots of fetch and
// bind buffers, and the line-break conversions of text values.

#include <QString>
#include <QtGlobal>
#include <cstring>

namespace orvix::querysupport {

// Fixed-size fetch buffers hold native integers and doubles, unaligned.
inline qint32 readInt32(const char *slot)
{
    qint32 n;
    std::memcpy(&n, slot, sizeof n);
    return n;
}

inline double readDouble(const char *slot)
{
    double d;
    std::memcpy(&d, slot, sizeof d);
    return d;
}

inline QString removeCR(const QString &text)
{
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString out = text;
    out.remove(QLatin1Char('\r'));
    return out;
}

// Line breaks read from the database become CR LF.
inline QString toCRLF(const QString &text)
{
    if (!text.contains(QLatin1Char('\n')))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') && (i == 0 || text.at(i - 1) != QLatin1Char('\r')))
            out += QLatin1Char('\r');
        out += c;
    }
    return out;
}

} // namespace orvix::querysupport
