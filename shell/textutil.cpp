/*
 * Pure string helpers with no shared state: padding to a width with blanks, escaping text for XML,
 * doubling single quotes for SQL literals, and rewriting one line of a query's text so that its
 * sort direction flips.
 */
#include "shell/textutil.h"

namespace orvix {

// Text already at or over width comes back unchanged and is never cut; "ab" at width 5 gives "ab
// ".
QString padRight(const QString &text, int width)
{
    return text.size() >= width ? text : text + QString(width - text.size(), QLatin1Char(' '));
}

QString padLeft(const QString &text, int width)
{
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char(' ')) + text;
}

QString padCentre(const QString &text, int width)
{
    if (text.size() >= width)
        return text;
    // The odd blank goes to the end: "abc" in width 8 has 5 missing, 2 before and 3 after, giving
    // "  abc   ".
    const int missing = width - text.size();
    const int atStart = missing / 2;
    return QString(atStart, QLatin1Char(' ')) + text + QString(missing - atStart, QLatin1Char(' '));
}

QString xmlEscape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '\'':
            out += QLatin1String("&apos;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        default:
            // Control characters other than tab and line breaks cannot be
            // written in XML 1.0 at all.
            if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
                out += QChar(0xFFFD);
            else
                out += c;
        }
    }
    return out;
}

QString doubleQuotes(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return out;
}

void toggleSortLine(QStringList &sql, int line, int column)
{
    // A negative line leaves sql untouched. A line past the end is reached by appending empty
    // lines. The whole line is replaced, so anything else on it is lost, and a line without "
    // Desc" becomes Desc.
    if (line < 0)
        return;
    while (sql.size() <= line)
        sql << QString();
    const QString base = QStringLiteral("Order by ") + QString::number(column);
    sql[line] = sql[line].contains(QLatin1String(" Desc")) ? base + QStringLiteral(" Asc")
                                                           : base + QStringLiteral(" Desc");
}

} // namespace orvix
