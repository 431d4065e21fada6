/*
 * Splits an editor's lines into SQL statements: a statement ends at a final semicolon or at a line
 * holding only a slash, while PL/SQL blocks and stored-unit definitions end only at the slash. A
 * line scanner carries string, quoted-name and block-comment state from line to line, so
 * terminators inside them are ignored. Helpers tell whether text is PL/SQL, count leading blank
 * and comment lines, map statement codes to status messages and keep a short history of texts.
 */
#include "worksheet/scriptsplit.h"

#include "orvix/access/sqlscan.h"

#include <QHash>

namespace orvix {

namespace {

// String, Quoted and BlockComment can stay open at the end of a line and are carried into the scan
// of the next one.
enum class Scan { Code, String, Quoted, BlockComment };

// Scans one line from state `state` and returns the index of the last
// character that is code (outside literals, quoted names and comments) and
// not blank, -1 when none; `state` becomes the state at the line's end.
// `anyCode` is set when the line holds code or a literal.
int lastCodeCharacter(const QString &line, Scan &state, bool &anyCode)
{
    int last = -1;
    // For example, for a = 'b;' the last code character is '=' at index 2, because the quotes and
    // everything inside the literal never become last.
    const int n = int(line.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = line.at(i);
        switch (state) {
        case Scan::String:
            anyCode = true;
            if (c == QLatin1Char('\''))
                state = Scan::Code; // a doubled quote re-enters at once
            break;
        case Scan::Quoted:
            anyCode = true;
            if (c == QLatin1Char('"'))
                state = Scan::Code;
            break;
        case Scan::BlockComment:
            if (c == QLatin1Char('*') && i + 1 < n && line.at(i + 1) == QLatin1Char('/')) {
                state = Scan::Code;
                ++i;
            }
            break;
        case Scan::Code:
            // A -- comment ends the scan of the line and leaves state as Code, so a line comment
            // never carries over to the next line.
            if (c == QLatin1Char('-') && i + 1 < n && line.at(i + 1) == QLatin1Char('-'))
                return last;
            if (c == QLatin1Char('/') && i + 1 < n && line.at(i + 1) == QLatin1Char('*')) {
                state = Scan::BlockComment;
                ++i;
                break;
            }
            if (c.isSpace())
                break;
            anyCode = true;
            if (c == QLatin1Char('\''))
                state = Scan::String;
            else if (c == QLatin1Char('"'))
                state = Scan::Quoted;
            else
                last = i;
            break;
        }
    }
    return last;
}

} // namespace

bool isPlsqlText(const QString &text)
{
    const auto tokens = sqlscan::tokens(text);
    // word(i) gives the i-th token's text only when that token is a Word, and an empty string past
    // the end or for any other kind of token.
    auto word = [&](size_t i) {
        return i < tokens.size() && tokens[i].kind == sqlscan::Token::Word ? tokens[i].text
                                                                           : QString();
    };
    const QString first = word(0);
    if (first == QLatin1String("DECLARE") || first == QLatin1String("BEGIN"))
        return true;
    if (first != QLatin1String("CREATE"))
        return false;
    size_t i = 1;
    // OR REPLACE is skipped, so CREATE OR REPLACE PACKAGE BODY checks word 3, PACKAGE.
    if (word(1) == QLatin1String("OR") && word(2) == QLatin1String("REPLACE"))
        i = 3;
    static const QStringList units{QStringLiteral("PROCEDURE"),
                                   QStringLiteral("FUNCTION"),
                                   QStringLiteral("PACKAGE"),
                                   QStringLiteral("TRIGGER"),
                                   QStringLiteral("TYPE")};
    return units.contains(word(i));
}

ScriptSplit splitScript(const QStringList &lines, int fromLine, SplitMode mode, int maxStatements)
{
    ScriptSplit result;
    QStringList buffer;
    int bufferFirst = -1;
    bool bufferHasCode = false;
    Scan state = Scan::Code;

    // flush records the buffered lines from bufferFirst to endLine as a statement only when some
    // line held code or a literal, so blank or comment-only stretches disappear; it also resets
    // the scanner to Code.
    auto flush = [&](int endLine) {
        if (bufferHasCode)
            result.statements.push_back({buffer, bufferFirst, endLine});
        buffer.clear();
        bufferFirst = -1;
        bufferHasCode = false;
        state = Scan::Code;
    };
    // A maxStatements of 0 or less means no limit; with a limit, the loop stops as soon as that
    // many statements are collected.
    auto full = [&] { return maxStatements > 0 && int(result.statements.size()) >= maxStatements; };

    // A negative fromLine starts at the first line; statement line numbers are indexes into lines,
    // not offsets from fromLine.
    for (int i = std::max(0, fromLine); i < int(lines.size()) && !full(); ++i) {
        const QString &line = lines.at(i);
        // In Script mode a slash with blanks around it ends a statement; otherwise the line must
        // be exactly "/".
        const bool slash = mode == SplitMode::Script ? line.trimmed() == QLatin1String("/")
                                                     : line == QLatin1String("/");
        // A slash line inside an open string or quoted name is kept as text, while one inside an
        // open block comment still ends the statement.
        if (slash && state != Scan::String && state != Scan::Quoted) {
            flush(i);
            continue;
        }
        // bufferFirst is the first line after the previous terminator, including any blank or
        // comment lines before the code.
        if (bufferFirst < 0)
            bufferFirst = i;
        bool anyCode = false;
        const int last = lastCodeCharacter(line, state, anyCode);
        // Once any line has held code or a literal, the statement is kept even if every later line
        // is a comment.
        bufferHasCode = bufferHasCode || anyCode;
        // A ';' that is the last code character, with nothing left open, ends the statement unless
        // the text so far reads as PL/SQL; PL/SQL keeps its inner semicolons and ends only at the
        // slash.
        if (last >= 0 && line.at(last) == QLatin1Char(';') && state == Scan::Code) {
            const QString text = (buffer + QStringList{line}).join(QLatin1Char('\n'));
            if (!isPlsqlText(text)) {
                QString cut = line;
                // The terminating ';' is removed from the stored line; e.g. "select 1 from dual;
                // -- done" is kept as "select 1 from dual -- done".
                cut.remove(last, 1);
                buffer << cut;
                flush(i);
                continue;
            }
        }
        buffer << line;
    }
    // Code left after the last terminator is reported by the line where its buffer starts.
    if (bufferHasCode && !full())
        result.unterminatedFrom = bufferFirst;
    return result;
}

int leadingNoiseLines(const QStringList &lines)
{
    int n = 0;
    // Counts leading lines that are blank or start with --; e.g. a blank line, then "-- note",
    // then "select 1" gives 2.
    for (const QString &line : lines) {
        const QString t = line.trimmed();
        if (!t.isEmpty() && !t.startsWith(QLatin1String("--")))
            break;
        ++n;
    }
    return n;
}

bool startsWithSelect(const QStringList &lines)
{
    const int n = leadingNoiseLines(lines);
    // When n equals the number of lines, there is no statement line; otherwise the first six
    // characters of the trimmed line are compared without regard to case.
    return n < lines.size() && lines.at(n).trimmed().left(6).toUpper() == QLatin1String("SELECT");
}

QString statusText(int code, int rows)
{
    // Three codes put the row count in front of their message; any other code is looked up in the
    // table below, and a code missing from the table gives "Statement Processed".
    switch (code) {
    case 3:
        return QString::number(rows) + QStringLiteral(" Rows inserted");
    case 5:
        return QString::number(rows) + QStringLiteral(" Rows updated");
    case 9:
        return QString::number(rows) + QStringLiteral(" Rows deleted");
    default:
        break;
    }
    static const QHash<int, QString> texts{
        {1, QStringLiteral("Table Created.")},
        {6, QStringLiteral("Role dropped")},
        {7, QStringLiteral("View dropped")},
        {8, QStringLiteral("Table dropped")},
        {10, QStringLiteral("View Created")},
        {11, QStringLiteral("User dropped")},
        {12, QStringLiteral("Role Created")},
        {13, QStringLiteral("Sequence Created")},
        {14, QStringLiteral("Sequence Altered")},
        {16, QStringLiteral("Sequence Dropped")},
        {17, QStringLiteral("Schema Created")},
        {18, QStringLiteral("Cluster Created")},
        {19, QStringLiteral("User Created")},
        {20, QStringLiteral("Index Created")},
        {21, QStringLiteral("Index Dropped")},
        {22, QStringLiteral("Cluster Dropped")},
        {23, QStringLiteral("Index Validated")},
        {24, QStringLiteral("Procedure Created")},
        {25, QStringLiteral("Procedure Altered")},
        {26, QStringLiteral("Table Altered")},
        {27, QStringLiteral("Plan Expained")},
        {28, QStringLiteral("Right(s) Granted")},
        {29, QStringLiteral("Right(s) Revoked")},
        {30, QStringLiteral("Synonym Created")},
        {31, QStringLiteral("Synonym Dropped")},
        {33, QStringLiteral("Transaction Set")},
        {35, QStringLiteral("Table Locked")},
        {37, QStringLiteral("Renamed")},
        {38, QStringLiteral("Comment Created")},
        {41, QStringLiteral("Index Altered")},
        {42, QStringLiteral("External Database Created")},
        {43, QStringLiteral("External Database Dropped")},
        {44, QStringLiteral("Database Created")},
        {45, QStringLiteral("Database Altered")},
        {46, QStringLiteral("Rollback Segment Created")},
        {47, QStringLiteral("Rollback Segment Altered")},
        {48, QStringLiteral("Rollback Segment Dropped")},
        {49, QStringLiteral("TableSpace Created")},
        {50, QStringLiteral("TableSpace Altered")},
        {51, QStringLiteral("TableSpace Dropped")},
        {52, QStringLiteral("Session Altered")},
        {53, QStringLiteral("User Altered")},
        {54, QStringLiteral("Commit Complete")},
        {55, QStringLiteral("Rollback Complete")},
        {56, QStringLiteral("Savepoint Saved")},
        {57, QStringLiteral("Control File Created")},
        {58, QStringLiteral("Tracing Altered")},
        {59, QStringLiteral("Trigger Created")},
        {60, QStringLiteral("Trigger Altered")},
        {61, QStringLiteral("Trigger Dropped")},
        {62, QStringLiteral("Table Analyzed")},
        {63, QStringLiteral("Index Analyzed")},
        {64, QStringLiteral("Cluster Analyzed")},
        {65, QStringLiteral("Profile Created")},
        {66, QStringLiteral("Profile Dropped")},
        {67, QStringLiteral("Profile Altered")},
        {68, QStringLiteral("Procedure Dropped")},
        {70, QStringLiteral("Resource Cost Altered")},
        {71, QStringLiteral("Snapshot log Created")},
        {72, QStringLiteral("Snapshot log Altered")},
        {73, QStringLiteral("Shapshot log Dropped")},
        {74, QStringLiteral("Snapshot Created")},
        {75, QStringLiteral("Snapshot Altered")},
        {76, QStringLiteral("Snapshot Dropped")},
    };
    return texts.value(code, QStringLiteral("Statement Processed"));
}

QString errorPositionText(int editorLine, int column)
{
    return QStringLiteral("Error @ Line ") + QString::number(editorLine) +
           QStringLiteral(", Col ") + QString::number(column);
}

bool TQueryHistory::add(const QString &text)
{
    // Text already in the history leaves it unchanged and returns false; new text goes to the
    // front, and the oldest entries are dropped once there are more than Size.
    if (m_items.contains(text))
        return false;
    m_items.prepend(text);
    while (m_items.size() > Size)
        m_items.removeLast();
    return true;
}

} // namespace orvix
