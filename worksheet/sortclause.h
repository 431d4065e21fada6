#pragma once
// Re-sorting a worksheet query by a grid column: the statement's own
// top-level ORDER BY is replaced or extended, and nothing else of the
// user's text changes.

#include <QString>

namespace orvix {

// The query sorted by select-list position `position` only ("Order by n Asc"
// or "Desc"): a trailing top-level ORDER BY is replaced, otherwise the line
// is added at the end.
QString newOrderBy(const QString &sql, int position, bool descending);

// The query with position `position` added as the last sort key: ", n Asc"
// (or "Desc") at the end of its top-level ORDER BY, or a new "Order by n
// Asc" line when it has none. A FOR UPDATE clause stays last.
QString addToOrderBy(const QString &sql, int position, bool descending);

} // namespace orvix
