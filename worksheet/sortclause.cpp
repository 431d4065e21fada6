#include "worksheet/sortclause.h"

#include "orvix/access/sqlscan.h"

namespace orvix {

namespace {

QString key(int position, bool descending)
{
    return QString::number(position) +
           (descending ? QStringLiteral(" Desc") : QStringLiteral(" Asc"));
}

// Index of the outermost trailing ORDER's token, -1 when none, and of a
// top-level FOR after it (or the end).
struct Clause {
    int order = -1;
    int end = -1; // the token before which the clause ends (tokens.size() when it runs to the end)
};

Clause trailingOrderBy(const std::vector<sqlscan::Token> &t)
{
    Clause c;
    c.end = int(t.size());
    for (int i = 0; i + 1 < int(t.size()); ++i) {
        if (t[i].depth != 0 || t[i].kind != sqlscan::Token::Word)
            continue;
        if (t[i].text == QLatin1String("ORDER") && t[i + 1].kind == sqlscan::Token::Word &&
            t[i + 1].text == QLatin1String("BY"))
            c.order = i;
        // A later query block (UNION ...) makes an earlier ORDER BY no longer trailing.
        else if (t[i].text == QLatin1String("SELECT"))
            c.order = -1;
    }
    if (c.order >= 0) {
        for (int i = c.order + 2; i < int(t.size()); ++i)
            if (t[i].depth == 0 && t[i].kind == sqlscan::Token::Word &&
                t[i].text == QLatin1String("FOR")) {
                c.end = i;
                break;
            }
        // A typed ";" stays after the clause.
        while (c.end > c.order + 2 && t[c.end - 1].kind == sqlscan::Token::Symbol &&
               t[c.end - 1].text == QLatin1String(";"))
            --c.end;
    }
    return c;
}

QString appendLine(const QString &sql, const QString &line)
{
    QString out = sql;
    while (!out.isEmpty() && out.back().isSpace())
        out.chop(1);
    // A trailing ";" typed with the statement stays its last character.
    const bool semicolon = out.endsWith(QLatin1Char(';'));
    if (semicolon)
        out.chop(1);
    return out + QLatin1Char('\n') + line + (semicolon ? QStringLiteral(";") : QString());
}

} // namespace

QString newOrderBy(const QString &sql, int position, bool descending)
{
    const auto tokens = sqlscan::tokens(sql);
    const Clause c = trailingOrderBy(tokens);
    if (c.order < 0)
        return appendLine(sql, QStringLiteral("Order by ") + key(position, descending));
    const int from = tokens[c.order].start;
    const auto &last = tokens[c.end - 1];
    const int to = last.start + last.length;
    return sql.left(from) + QStringLiteral("Order by ") + key(position, descending) + sql.mid(to);
}

QString addToOrderBy(const QString &sql, int position, bool descending)
{
    const auto tokens = sqlscan::tokens(sql);
    const Clause c = trailingOrderBy(tokens);
    if (c.order < 0)
        return appendLine(sql, QStringLiteral("Order by ") + key(position, descending));
    const auto &last = tokens[c.end - 1];
    const int at = last.start + last.length;
    return sql.left(at) + QStringLiteral(", ") + key(position, descending) + sql.mid(at);
}

} // namespace orvix
