#pragma once
// A light scan of a query's text: tokens (comments dropped, literals and
// quoted names kept whole), the table a dataset writes its changes to, the
// columns its select list takes from each table, and the sort clause a grid
// replaces.

#include <QString>
#include <QStringList>
#include <vector>

namespace orvix::sqlscan {

struct Token {
    enum Kind { Word, Quoted, String, Number, Symbol, Bind };
    Kind kind;
    int start; // offset in the text
    int length; // characters in the text
    QString text; // Word: upper-cased; Quoted: the name inside the quotes; else as written
    int depth; // parentheses open before the token
};

std::vector<Token> tokens(const QString &text);

// A name as it is written into SQL: plain upper-case names stay as they are,
// anything else is put in double quotes.
QString quoteIdentifier(const QString &name);

// One entry of a FROM list: a table (SQL-ready name) or an inline view.
struct FromEntry {
    QString table; // empty for an inline view
    QString alias; // SQL-ready, empty when none
    QString lastName; // the table's own name without schema, as stored
};

// One select-list item as the dataset needs to know it.
struct SelectItem {
    enum Kind { Star, Column, RowId, Expression };
    Kind kind;
    QString qualifier; // as stored (upper-cased unless quoted)
    QString column; // Column: the name as stored
};

struct QueryBlock {
    std::vector<FromEntry> from;
    std::vector<SelectItem> items;
    bool plain = true; // every item is "*", "q.*" or an unaliased column
};

// Where a dataset writes: the table (SQL-ready), its alias (empty when
// none), and the query blocks from the outside in down to the block whose
// FROM list holds the table (entry `entry` of the last block).
struct UpdatingTable {
    QString table;
    QString alias;
    std::vector<QueryBlock> blocks;
    int entry = -1;
};

// The first table after the outermost FROM; an inline view in its place
// sends the search into that view. Empty table when none is found.
UpdatingTable updatingTable(const QString &sql);

// The query with its sort clause replaced by "order by <position>" (with
// " desc" when descending): only an ORDER BY at the end of the outermost
// query is replaced; one in a subquery, a literal or a comment is kept.
// `previous` receives the replaced clause (lower-cased), empty when none.
QString replaceOrderBy(const QString &sql, int position, bool descending,
                       QString *previous = nullptr);

} // namespace orvix::sqlscan
