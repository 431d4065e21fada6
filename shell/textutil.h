#pragma once
// Text services every window uses: padding, XML escaping, quote doubling and
// the sort toggle of a query's ORDER BY line.

#include <QString>
#include <QStringList>

namespace orvix {

QString padRight(const QString &text, int width);
QString padLeft(const QString &text, int width);
// Centres with blanks: one at the end, then one at the start, alternately.
QString padCentre(const QString &text, int width);
QString xmlEscape(const QString &text);
// Doubles single quotes for use inside an SQL string literal.
QString doubleQuotes(const QString &text);
// Line `line` of sql becomes "Order by <column> Desc", or "... Asc" when it
// already reads " Desc"; missing lines are added.
void toggleSortLine(QStringList &sql, int line, int column);

} // namespace orvix
