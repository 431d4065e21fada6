#pragma once
// How worksheet text becomes statements: the cut of a script into statements
// ("/" lines, and ";" at the end of a line for plain SQL), the test that
// decides whether a statement is a query for the grid, the status texts by
// SQL function code, and the error position shown to the user.

#include <QString>
#include <QStringList>
#include <vector>

namespace orvix {

struct ScriptStatement {
    QStringList lines; // the statement's text without its terminator
    int firstLine = 0; // editor line (from 0) of lines[0]
    int endLine = 0; // editor line of the terminator ("/" line or the line ending in ";")
};

enum class SplitMode {
    // A line whose trimmed text is "/" ends a statement.
    Script,
    // Only a line that is exactly "/" ends a statement (stepping, skipping).
    Step,
};

struct ScriptSplit {
    std::vector<ScriptStatement> statements;
    // First editor line of text left after the last terminator that holds
    // more than blanks and comments; -1 when there is none. It is not run.
    int unterminatedFrom = -1;
};

// Cuts lines[fromLine..] into statements. PL/SQL (anonymous blocks and
// stored units) ends only at a "/" line; other statements also end at a line
// whose last character outside comments and literals is ";", which is
// dropped. Runs of blank and comment lines between statements are no
// statement. maxStatements > 0 stops after that many.
ScriptSplit splitScript(const QStringList &lines, int fromLine = 0,
                        SplitMode mode = SplitMode::Script, int maxStatements = 0);

// True when the text, comments aside, begins a PL/SQL block or stored unit.
bool isPlsqlText(const QString &text);

// Leading lines that are blank or whose trimmed text starts with "--".
int leadingNoiseLines(const QStringList &lines);
// The first line after those starts with SELECT: the grid runs it.
bool startsWithSelect(const QStringList &lines);

// The status text after a statement with SQL function code `code` processed
// `rows` rows.
QString statusText(int code, int rows);

// "Error @ Line n, Col m" (n: editor line from 1, m: column from 1).
QString errorPositionText(int editorLine, int column);

// The worksheet's ten last unique statements, most recent first.
class TQueryHistory {
public:
    static constexpr int Size = 10;
    // Adds text as "Query 1" unless it is already kept; true when added.
    bool add(const QString &text);
    const QStringList &items() const { return m_items; }
    QString item(int i) const { return m_items.value(i); }

private:
    QStringList m_items;
};

} // namespace orvix
