// The light scan of query text behind datasets and sortable grids.
#include "orvix/access/sqlscan.h"

#include <QRegularExpression>
#include <QSet>

namespace orvix::sqlscan {

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
           c == QLatin1Char('#') || c.unicode() >= 128;
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || c.isDigit();
}

bool isWord(const Token &t, const char *word)
{
    return t.kind == Token::Word && t.text == QLatin1String(word);
}

bool isSymbol(const Token &t, char c)
{
    return t.kind == Token::Symbol && t.text.size() == 1 && t.text.at(0) == QLatin1Char(c);
}

// Words that end a FROM entry instead of naming its alias.
const QSet<QString> &neverAlias()
{
    static const QSet<QString> words{"WHERE",
                                     "ORDER",
                                     "GROUP",
                                     "FOR",
                                     "START",
                                     "CONNECT",
                                     "HAVING",
                                     "UNION",
                                     "MINUS",
                                     "INTERSECT"};
    return words;
}

// The stored form of a name token: upper-cased unless it was quoted.
QString storedName(const Token &t)
{
    return t.text;
}

bool isName(const Token &t)
{
    return t.kind == Token::Word || t.kind == Token::Quoted;
}

SelectItem classify(const std::vector<Token> &item, bool &plain)
{
    std::vector<Token> ts = item;
    while (!ts.empty() && (isWord(ts.front(), "DISTINCT") || isWord(ts.front(), "UNIQUE") ||
                           isWord(ts.front(), "ALL")))
        ts.erase(ts.begin());
    const auto n = ts.size();
    if (n == 1 && isSymbol(ts[0], '*'))
        return {SelectItem::Star, {}, {}};
    if (n == 3 && isName(ts[0]) && isSymbol(ts[1], '.') && isSymbol(ts[2], '*'))
        return {SelectItem::Star, storedName(ts[0]), {}};
    // [schema .] [table .] column, then an optional [AS] alias.
    size_t i = 0;
    QStringList parts;
    while (i < n && isName(ts[i])) {
        parts << storedName(ts[i]);
        ++i;
        if (i < n && isSymbol(ts[i], '.'))
            ++i;
        else
            break;
    }
    if (parts.isEmpty() || parts.size() > 3 || (i > 0 && isSymbol(ts[i - 1], '.'))) {
        plain = false;
        return {SelectItem::Expression, {}, {}};
    }
    const size_t rest = n - i;
    bool aliased = false;
    if (rest == 1 && isName(ts[i]))
        aliased = true;
    else if (rest == 2 && isWord(ts[i], "AS") && isName(ts[i + 1]))
        aliased = true;
    else if (rest != 0) {
        plain = false;
        return {SelectItem::Expression, {}, {}};
    }
    const QString column = parts.takeLast();
    const QString qualifier = parts.isEmpty() ? QString() : parts.last();
    const bool quotedColumn = ts[i - 1].kind == Token::Quoted;
    if (!quotedColumn && column == QLatin1String("ROWID"))
        return {SelectItem::RowId, qualifier, {}};
    if (aliased)
        plain = false;
    return {SelectItem::Column, qualifier, column};
}

} // namespace

std::vector<Token> tokens(const QString &text)
{
    std::vector<Token> out;
    const int n = int(text.size());
    int depth = 0;
    int i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && text.at(i + 1) == QLatin1Char('-')) {
            while (i < n && text.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('*')) {
            const int end = int(text.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 2;
            continue;
        }
        const int start = i;
        if (c == QLatin1Char('\'')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('\'')) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out.push_back({Token::String, start, i - start, text.mid(start, i - start), depth});
            continue;
        }
        if (c == QLatin1Char('"')) {
            const int end = int(text.indexOf(QLatin1Char('"'), i + 1));
            i = end < 0 ? n : end + 1;
            const int inner = (end < 0 ? n : end) - start - 1;
            out.push_back({Token::Quoted, start, i - start, text.mid(start + 1, inner), depth});
            continue;
        }
        if (isNameStart(c)) {
            while (i < n && isNameChar(text.at(i)))
                ++i;
            out.push_back(
                {Token::Word, start, i - start, text.mid(start, i - start).toUpper(), depth});
            continue;
        }
        if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && text.at(i + 1).isDigit())) {
            while (i < n && (text.at(i).isDigit() || text.at(i) == QLatin1Char('.')))
                ++i;
            if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
                ++i;
                if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
                    ++i;
                while (i < n && text.at(i).isDigit())
                    ++i;
            }
            out.push_back({Token::Number, start, i - start, text.mid(start, i - start), depth});
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < n &&
            (isNameChar(text.at(i + 1)) || text.at(i + 1) == QLatin1Char('"'))) {
            ++i;
            while (i < n && isNameChar(text.at(i)))
                ++i;
            out.push_back(
                {Token::Bind, start, i - start, text.mid(start, i - start).toUpper(), depth});
            continue;
        }
        ++i;
        if (c == QLatin1Char(')') && depth > 0)
            --depth;
        out.push_back({Token::Symbol, start, 1, QString(c), depth});
        if (c == QLatin1Char('('))
            ++depth;
    }
    return out;
}

QString quoteIdentifier(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$#]*$"));
    static const QSet<QString> reserved{
        "ACCESS",    "ADD",        "ALL",        "ALTER",      "AND",        "ANY",       "AS",
        "ASC",       "AUDIT",      "BETWEEN",    "BY",         "CHAR",       "CHECK",     "CLUSTER",
        "COLUMN",    "COMMENT",    "COMPRESS",   "CONNECT",    "CREATE",     "CURRENT",   "DATE",
        "DECIMAL",   "DEFAULT",    "DELETE",     "DESC",       "DISTINCT",   "DROP",      "ELSE",
        "EXCLUSIVE", "EXISTS",     "FILE",       "FLOAT",      "FOR",        "FROM",      "GRANT",
        "GROUP",     "HAVING",     "IDENTIFIED", "IMMEDIATE",  "IN",         "INCREMENT", "INDEX",
        "INITIAL",   "INSERT",     "INTEGER",    "INTERSECT",  "INTO",       "IS",        "LEVEL",
        "LIKE",      "LOCK",       "LONG",       "MAXEXTENTS", "MINUS",      "MODE",      "MODIFY",
        "NOAUDIT",   "NOCOMPRESS", "NOT",        "NOWAIT",     "NULL",       "NUMBER",    "OF",
        "OFFLINE",   "ON",         "ONLINE",     "OPTION",     "OR",         "ORDER",     "PCTFREE",
        "PRIOR",     "PRIVILEGES", "PUBLIC",     "RAW",        "RENAME",     "RESOURCE",  "REVOKE",
        "ROW",       "ROWID",      "ROWNUM",     "ROWS",       "SELECT",     "SESSION",   "SET",
        "SHARE",     "SIZE",       "SMALLINT",   "START",      "SUCCESSFUL", "SYNONYM",   "SYSDATE",
        "TABLE",     "THEN",       "TO",         "TRIGGER",    "UID",        "UNION",     "UNIQUE",
        "UPDATE",    "USER",       "VALIDATE",   "VALUES",     "VARCHAR",    "VARCHAR2",  "VIEW",
        "WHENEVER",  "WHERE",      "WITH"};
    if (plain.match(name).hasMatch() && !reserved.contains(name))
        return name;
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

UpdatingTable updatingTable(const QString &sql)
{
    UpdatingTable result;
    const std::vector<Token> ts = tokens(sql);
    const int n = int(ts.size());
    int depth = 0;
    int i = 0;
    static const QSet<QString> fromEnds{"WHERE",
                                        "GROUP",
                                        "ORDER",
                                        "CONNECT",
                                        "START",
                                        "HAVING",
                                        "UNION",
                                        "MINUS",
                                        "INTERSECT",
                                        "FOR"};
    while (i < n) {
        int k = i;
        while (k < n && !(isWord(ts[k], "FROM") && ts[k].depth == depth))
            ++k;
        if (k >= n)
            return {};
        QueryBlock block;
        // The select list of this block.
        int s = k - 1;
        while (s >= i && !(isWord(ts[s], "SELECT") && ts[s].depth == depth))
            --s;
        if (s >= i) {
            std::vector<Token> item;
            for (int j = s + 1; j <= k; ++j) {
                if (j == k || (isSymbol(ts[j], ',') && ts[j].depth == depth)) {
                    block.items.push_back(classify(item, block.plain));
                    item.clear();
                } else {
                    item.push_back(ts[j]);
                }
            }
        } else {
            block.plain = false;
        }
        // The FROM list.
        int j = k + 1;
        int firstViewOpen = -1;
        while (j < n && ts[j].depth == depth &&
               !(ts[j].kind == Token::Word && fromEnds.contains(ts[j].text)) &&
               !isSymbol(ts[j], ';')) {
            FromEntry entry;
            if (isSymbol(ts[j], '(')) {
                if (block.from.empty())
                    firstViewOpen = j;
                ++j;
                while (j < n && !(isSymbol(ts[j], ')') && ts[j].depth == depth))
                    ++j;
                ++j;
            } else {
                QStringList sqlParts;
                while (j < n && isName(ts[j]) && ts[j].depth == depth) {
                    sqlParts << quoteIdentifier(storedName(ts[j]));
                    entry.lastName = storedName(ts[j]);
                    ++j;
                    if (j < n && isSymbol(ts[j], '.'))
                        ++j;
                    else
                        break;
                }
                if (j < n && isSymbol(ts[j], '@')) { // a database link
                    sqlParts.last() += QLatin1Char('@');
                    ++j;
                    while (j < n && (isName(ts[j]) || isSymbol(ts[j], '.'))) {
                        sqlParts.last() +=
                            ts[j].kind == Token::Quoted ? quoteIdentifier(ts[j].text) : ts[j].text;
                        ++j;
                    }
                }
                entry.table = sqlParts.join(QLatin1Char('.'));
            }
            if (j < n && ts[j].depth == depth &&
                ((ts[j].kind == Token::Word && !neverAlias().contains(ts[j].text)) ||
                 ts[j].kind == Token::Quoted)) {
                entry.alias = quoteIdentifier(storedName(ts[j]));
                ++j;
            }
            block.from.push_back(entry);
            // Anything else up to the next comma belongs to this entry.
            while (j < n && ts[j].depth >= depth &&
                   !(ts[j].depth == depth &&
                     (isSymbol(ts[j], ',') || isSymbol(ts[j], ';') ||
                      (ts[j].kind == Token::Word && fromEnds.contains(ts[j].text)))))
                ++j;
            if (j < n && isSymbol(ts[j], ',') && ts[j].depth == depth)
                ++j;
            else
                break;
        }
        result.blocks.push_back(block);
        if (block.from.empty())
            return {};
        if (firstViewOpen >= 0) {
            // An inline view: the table is the first one of the query inside.
            depth = depth + 1;
            i = firstViewOpen + 1;
            continue;
        }
        if (block.from.front().table.isEmpty())
            return {};
        result.table = block.from.front().table;
        result.alias = block.from.front().alias;
        result.entry = 0;
        return result;
    }
    return {};
}

QString replaceOrderBy(const QString &sql, int position, bool descending, QString *previous)
{
    const std::vector<Token> ts = tokens(sql);
    int orderAt = -1;
    for (size_t k = 0; k + 1 < ts.size(); ++k) {
        if (ts[k].depth != 0)
            continue;
        if (isWord(ts[k], "ORDER") && isWord(ts[k + 1], "BY"))
            orderAt = int(k);
        else if (ts[k].kind == Token::Word &&
                 (ts[k].text == QLatin1String("UNION") || ts[k].text == QLatin1String("MINUS") ||
                  ts[k].text == QLatin1String("INTERSECT")))
            orderAt = -1; // an ORDER BY before a set operator belongs to nothing we replace
    }
    QString head = sql;
    if (previous)
        previous->clear();
    if (orderAt >= 0) {
        head = sql.left(ts[size_t(orderAt)].start);
        if (previous)
            *previous = sql.mid(ts[size_t(orderAt)].start).trimmed().toLower();
    }
    while (!head.isEmpty() && head.back().isSpace())
        head.chop(1);
    QString clause = QStringLiteral("order by %1").arg(position);
    if (descending)
        clause += QLatin1String(" desc");
    return head + QLatin1Char('\n') + clause;
}

} // namespace orvix::sqlscan
