/*
 * Runs SQL commands interactively or from scripts over one Connection. runSqlCommand loads the OCI
 * library, and Runner logs on and then reads lines from a script or standard input. runSource
 * sorts each line into client commands, which runCommand runs at once, plain SQL gathered in a
 * Buffer until a closing semicolon, a "/" line or a blank line, and PL/SQL that ends only at "/".
 * Statements pass through &name substitution and then runStatement, where ResultPrinter lays out
 * query rows under Settings and Output writes to the terminal and an optional spool file. WHENEVER
 * and EXIT decide the exit code, and nested @ scripts share the runner's defines, settings and
 * last buffer.
 */
#include "sql_runner.h"

#include "oci_connection.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#ifdef ORVIXDB_HAVE_LIBEDIT
#include <editline/readline.h>
#endif

namespace orvixdb::sqlrunner {

namespace {

// ---- Text helpers ---------------------------------------------------------

std::string upper(std::string s) {
    // Converts each byte on its own, casting through unsigned char so bytes above 127 are valid
    // input to toupper.
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Returns the text between the first and last non-space character; an all-space string gives "".
std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

std::string rtrim(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    return s;
}

// rfind anchored at position 0 can only match there, so this is a plain prefix test.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Number of characters of UTF-8 text.
size_t displayWidth(const std::string& s) {
    // Counts every byte that is not a continuation byte (10xxxxxx), e.g. "café" is 5 bytes and 4
    // characters; each character counts as one column.
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Byte offset of character number `chars` in UTF-8 text.
size_t byteOffset(const std::string& s, size_t chars) {
    // Steps past one lead byte and its continuation bytes per character, so byteOffset("café!", 4)
    // = 5. Asking for more characters than exist returns s.size(), so a substr with the result
    // never overruns.
    size_t i = 0;
    while (i < s.size() && chars > 0) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        --chars;
    }
    return i;
}

// Pads by character count, not bytes. Text already at or past the width comes back whole, so
// callers cut it first where a hard width matters.
std::string padRight(const std::string& s, size_t width) {
    const size_t w = displayWidth(s);
    return w >= width ? s : s + std::string(width - w, ' ');
}

std::string padLeft(const std::string& s, size_t width) {
    const size_t w = displayWidth(s);
    return w >= width ? s : std::string(width - w, ' ') + s;
}

// Letters, digits and _ $ #: the characters of unquoted identifiers and of substitution variable
// names.
bool isIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
}

// Words of a command line, honouring double and single quotes.
std::vector<std::string> splitArguments(const std::string& s) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        if (i >= s.size()) break;
        std::string word;
        // A quoted word runs to the matching quote, and both quotes are dropped; an unclosed quote
        // takes the rest of the line, and "" yields an empty word. Quotes only start a word at its
        // first character, so a'b stays one word with its quote.
        if (s[i] == '"' || s[i] == '\'') {
            const char q = s[i++];
            while (i < s.size() && s[i] != q) word += s[i++];
            ++i;
        } else {
            while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) word += s[i++];
        }
        words.push_back(word);
    }
    return words;
}

// True when `word` is `full` or an abbreviation of it of at least `minimum`
// characters, as SQL*Plus accepts its command names.
bool abbreviates(const std::string& word, const char* full, size_t minimum) {
    // Comparison ignores case because word is upper-cased and full is given in capitals:
    // abbreviates("desc", "DESCRIBE", 4) is true, while "des" is too short and "describes" too
    // long.
    const std::string w = upper(word);
    const size_t n = std::strlen(full);
    return w.size() >= minimum && w.size() <= n && std::strncmp(w.c_str(), full, w.size()) == 0;
}

// Upper-cased words of SQL text, skipping comments and literals; at most
// `limit` words.
std::vector<std::string> sqlWords(const std::string& text, size_t limit) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size() && words.size() < limit) {
        const char c = text[i];
        if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const size_t e = text.find("*/", i + 2);
            i = e == std::string::npos ? text.size() : e + 2;
        } else if (c == '\'' || c == '"') {
            const size_t e = text.find(c, i + 1);
            if (c == '"' && e != std::string::npos) words.push_back(upper(text.substr(i + 1, e - i - 1)));
            i = e == std::string::npos ? text.size() : e + 1;
        } else if (isIdentChar(c)) {
            size_t e = i;
            while (e < text.size() && isIdentChar(text[e])) ++e;
            words.push_back(upper(text.substr(i, e - i)));
            i = e;
        } else if (!std::isspace(static_cast<unsigned char>(c))) {
            words.push_back(std::string(1, c));
            ++i;
        } else {
            ++i;
        }
    }
    return words;
}

// Where a line scan stands: inside a literal or a block comment.
struct LexState {
    // The open quote character while inside a literal or quoted identifier, 0 otherwise; carried
    // from line to line within a buffer.
    char quote = 0;
    bool comment = false;
};

// Scans one line and returns the position of a statement-ending ';': the
// last significant character outside literals and comments. npos otherwise.
size_t scanLine(const std::string& line, LexState& st) {
    size_t semicolon = std::string::npos;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        const char next = i + 1 < line.size() ? line[i + 1] : '\0';
        if (st.comment) {
            if (c == '*' && next == '/') {
                st.comment = false;
                ++i;
            }
            continue;
        }
        if (st.quote) {
            // A doubled quote is an escaped quote inside the literal, so 'it''s' stays one
            // literal.
            if (c == st.quote) {
                if (next == st.quote)
                    ++i;
                else
                    st.quote = 0;
            }
            continue;
        }
        // A -- comment ends the scan of this line, so a ';' before it still counts: "select 1; --
        // done" returns the position of the ';'.
        if (c == '-' && next == '-') break;
        if (c == '/' && next == '*') {
            st.comment = true;
            ++i;
            continue;
        }
        // Opening a literal after a ';' means the ';' no longer ends the statement: "a; 'b'"
        // returns npos.
        if (c == '\'' || c == '"') {
            st.quote = c;
            semicolon = std::string::npos;
            continue;
        }
        if (c == ';') {
            semicolon = i;
            continue;
        }
        // Any visible character after a ';' cancels it: "x; y" gives npos, while "x ;  " gives 2.
        if (!std::isspace(static_cast<unsigned char>(c))) semicolon = std::string::npos;
    }
    // A line that ends inside a literal or comment never ends the statement, even if a ';' came
    // earlier on it.
    if (st.quote || st.comment) return std::string::npos;
    return semicolon;
}

// PL/SQL text ends only at a "/" line.
bool isPlsql(const std::vector<std::string>& w) {
    if (w.empty()) return false;
    if (w[0] == "DECLARE" || w[0] == "BEGIN") return true;
    if (w[0] != "CREATE") return false;
    // OR REPLACE moves the object kind to the fourth word: CREATE OR REPLACE PACKAGE BODY gives
    // w[3] = PACKAGE. Types and Java sources count as PL/SQL too.
    size_t k = 1;
    if (w.size() > 2 && w[1] == "OR" && w[2] == "REPLACE") k = 3;
    if (w.size() <= k) return false;
    static const char* kinds[] = {"PROCEDURE", "FUNCTION", "PACKAGE", "TRIGGER", "TYPE", "LIBRARY", "JAVA"};
    for (const char* kind : kinds)
        if (w[k] == kind) return true;
    return false;
}

// Words that make a line the start of SQL text rather than a client command; "(" lets a
// parenthesised query begin a statement. SET is absent because runSource tells its SQL forms apart
// separately.
bool isSqlStart(const std::string& word) {
    static const char* words[] = {"SELECT",  "INSERT", "UPDATE",   "DELETE",  "CREATE",  "ALTER",  "DROP",
                                  "TRUNCATE", "GRANT", "REVOKE",   "COMMENT", "COMMIT",  "ROLLBACK",
                                  "SAVEPOINT", "LOCK", "RENAME",   "ANALYZE", "AUDIT",   "NOAUDIT",
                                  "EXPLAIN", "CALL",   "DECLARE",  "BEGIN",   "WITH",    "MERGE", "("};
    for (const char* w : words)
        if (word == w) return true;
    return false;
}

// Capitalises only the first byte and lowers the rest, so "MATERIALIZED VIEW" becomes
// "Materialized view".
std::string titleCase(const std::string& s) {
    std::string r = s;
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(r[i]))
                                        : std::tolower(static_cast<unsigned char>(r[i])));
    return r;
}

// The message SQL*Plus shows after a statement other than a query.
std::string feedbackFor(const std::vector<std::string>& w, ub4 rows) {
    if (w.empty()) return "Statement processed.";
    const std::string& v = w[0];
    // rows 1 gives "1 row created.", and 0 gives "0 rows created.".
    auto rowsDone = [rows](const char* verb) {
        return std::to_string(rows) + (rows == 1 ? " row " : " rows ") + verb + ".";
    };
    if (v == "INSERT") return rowsDone("created");
    if (v == "UPDATE") return rowsDone("updated");
    if (v == "DELETE") return rowsDone("deleted");
    if (v == "MERGE") return rowsDone("merged");
    if (v == "COMMIT") return "Commit complete.";
    if (v == "ROLLBACK") return "Rollback complete.";
    if (v == "SAVEPOINT") return "Savepoint created.";
    if (v == "GRANT") return "Grant succeeded.";
    if (v == "REVOKE") return "Revoke succeeded.";
    if (v == "COMMENT") return "Comment created.";
    if (v == "AUDIT") return "Audit succeeded.";
    if (v == "NOAUDIT") return "Noaudit succeeded.";
    if (v == "LOCK") return "Table(s) Locked.";
    if (v == "RENAME") return "Table renamed.";
    if (v == "EXPLAIN") return "Explained.";
    if (v == "CALL") return "Call completed.";
    if (v == "DECLARE" || v == "BEGIN") return "PL/SQL procedure successfully completed.";
    if (v == "TRUNCATE") return (w.size() > 1 && w[1] == "CLUSTER") ? "Cluster truncated." : "Table truncated.";
    if (v == "ANALYZE") return titleCase(w.size() > 1 ? w[1] : "TABLE") + " analyzed.";
    // Modifiers such as OR REPLACE, UNIQUE or GLOBAL TEMPORARY are skipped to find the object
    // kind, and then two-word kinds are joined. CREATE OR REPLACE PACKAGE BODY P gives "Package
    // body created.", and DROP PUBLIC DATABASE LINK L gives "Database link dropped.".
    if (v == "CREATE" || v == "ALTER" || v == "DROP") {
        const char* verb = v == "CREATE" ? "created." : v == "ALTER" ? "altered." : "dropped.";
        size_t k = 1;
        static const char* skipped[] = {"OR", "REPLACE", "UNIQUE", "BITMAP", "PUBLIC", "FORCE", "NOFORCE",
                                        "GLOBAL", "TEMPORARY", "SHARED"};
        while (k < w.size() && std::any_of(std::begin(skipped), std::end(skipped),
                                           [&](const char* s) { return w[k] == s; }))
            ++k;
        // A statement made only of the verb and modifiers falls back to the generic message.
        if (k >= w.size()) return "Statement processed.";
        std::string kind = w[k];
        const std::string second = k + 1 < w.size() ? w[k + 1] : std::string();
        if ((kind == "PACKAGE" || kind == "TYPE") && second == "BODY") kind += " BODY";
        else if (kind == "DATABASE" && second == "LINK") kind = "DATABASE LINK";
        else if (kind == "MATERIALIZED" && second == "VIEW") kind = "MATERIALIZED VIEW";
        else if (kind == "ROLLBACK" && second == "SEGMENT") kind = "ROLLBACK SEGMENT";
        return titleCase(kind) + " " + verb;
    }
    // Reached only for the SQL forms of SET; any second word other than TRANSACTION or ROLE is
    // taken to be CONSTRAINT(S).
    if (v == "SET" && w.size() > 1) {
        if (w[1] == "TRANSACTION") return "Transaction set.";
        if (w[1] == "ROLE") return "Role set.";
        return "Constraint set.";
    }
    return "Statement processed.";
}

// These types are right-aligned, sized from NUMWIDTH rather than their declared size, and never
// wrapped.
bool isNumberType(ub2 type) { return type == SQLT_NUM || type == SQLT_INT || type == SQLT_FLT || type == SQLT_UIN; }

// A number in `width` characters, in scientific notation when it does not
// fit, "#" signs when even that does not.
std::string fitNumber(const std::string& text, size_t width) {
    if (text.size() <= width) return text;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Only text that strtod consumes entirely is reformatted, with the mantissa shortened from 10
    // digits down to 0 until it fits: "123456789012" in width 10 becomes "1.2346E+11". Text that
    // is not fully numeric, or a width below even the shortest form, becomes '#' signs, e.g.
    // "####" for width 4.
    if (end && *end == '\0') {
        for (int digits = 10; digits >= 0; --digits) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.*E", digits, value);
            std::string s = buffer;
            // 1.2E+010 style exponents are printed with two digits at least.
            if (s.size() <= width) return s;
        }
    }
    return std::string(width, '#');
}

// ---- Settings and output ---------------------------------------------------

struct Settings {
    // SET ECHO: lines read from script files are printed with their prompt before they run.
    bool echo = false;
    int feedback = 6;        // queries report their row count from this many rows; 0 = off
    bool heading = true;
    // Lines per page, counting the blank line and headings; 0 means no page breaks and no headings
    // at all.
    int pagesize = 14;
    // Line width in characters: no column is wider, and records wider than this wrap into groups.
    int linesize = 80;
    // Whether DBMS_OUTPUT lines are read and printed after each statement.
    bool serveroutput = false;
    // Substitution on or off; defineChar is the character that introduces a variable.
    bool define = true;
    char defineChar = '&';
    // Shows old and new text for each line that substitution changed.
    bool verify = true;
    // Mirrored into Output::termout; spooling continues while it is off.
    bool termout = true;
    // Minimum display width of numeric columns.
    int numwidth = 10;
    // SET LONG: how many characters of LONG and CLOB values are shown, and those columns' width.
    int longWidth = 80;
    // Text between columns; its byte length counts toward the line size.
    std::string colsep = " ";
    // Shown for NULL values, cut to the column width.
    std::string nullText;
};

// Each write goes to standard output unless termout is off and, independently, to the spool file
// when one is open. stdout is flushed every time so prompts and results appear in order.
class Output {
public:
    ~Output() { spoolOff(); }
    void line(const std::string& s) { write(s + "\n"); }
    void write(const std::string& s) {
        if (termout) {
            std::fwrite(s.data(), 1, s.size(), stdout);
            std::fflush(stdout);
        }
        if (m_spool) std::fwrite(s.data(), 1, s.size(), m_spool);
    }
    // Any previous spool file is closed first; "a" appends and "w" truncates. Returns false when
    // fopen fails, leaving no spool open.
    bool spool(const std::string& path, bool append) {
        spoolOff();
        m_spool = std::fopen(path.c_str(), append ? "a" : "w");
        return m_spool != nullptr;
    }
    void spoolOff() {
        if (m_spool) std::fclose(m_spool);
        m_spool = nullptr;
    }
    bool termout = true;

private:
    FILE* m_spool = nullptr;
};

// ---- Query results ---------------------------------------------------------

class ResultPrinter {
public:
    // Keeps references to the runner's settings and output, which outlive the printer built for
    // each statement.
    ResultPrinter(const Settings& settings, Output& out) : m_set(settings), m_out(out) {}

    // Widths come from the type. Numbers take max(NUMWIDTH, heading length), CHAR and VARCHAR2
    // their declared size, dates 9, LONG and CLOB the LONG setting, RAW two characters per byte,
    // ROWIDs 18, and others max(size, heading). Every width is then capped at the line size. A
    // NUMBER column SAL with NUMWIDTH 10 is 10 wide; a VARCHAR2(5) named DESCRIPTION is 5 wide,
    // and its heading is cut.
    void describe(const std::vector<Column>& columns) {
        m_columns = columns;
        m_widths.clear();
        for (const auto& c : columns) {
            size_t w;
            const size_t heading = displayWidth(c.name);
            if (isNumberType(c.type))
                w = std::max<size_t>(static_cast<size_t>(std::max(m_set.numwidth, 1)), heading);
            else if (c.type == SQLT_CHR || c.type == SQLT_AFC)
                w = static_cast<size_t>(std::max(c.size, 1));
            else if (c.type == SQLT_DAT)
                w = 9;
            else if (c.type == SQLT_LNG || c.type == SQLT_CLOB)
                w = static_cast<size_t>(std::max(m_set.longWidth, 1));
            else if (c.type == SQLT_BIN)
                w = static_cast<size_t>(std::max(c.size, 1)) * 2;
            else if (c.type == SQLT_RID || c.type == SQLT_RDD)
                w = 18;
            else
                w = std::max<size_t>(static_cast<size_t>(std::max(c.size, 1)), heading);
            // No column is wider than a line.
            m_widths.push_back(std::min(w, static_cast<size_t>(std::max(m_set.linesize, 1))));
        }
        // Columns of one record are laid out left to right; one that would
        // pass the line size starts a new line.
        m_groups.clear();
        // With LINESIZE 80, COLSEP " " and widths 30, 30, 30, the first two use 30+1+30 = 61; the
        // third would need 61+31 = 92 > 80, so it opens a second group printed on its own line. A
        // column always joins an empty group, so every group holds at least one column.
        size_t used = 0;
        for (size_t i = 0; i < columns.size(); ++i) {
            const size_t need = (used == 0 ? 0 : m_set.colsep.size()) + m_widths[i];
            if (m_groups.empty() || (used > 0 && used + need > static_cast<size_t>(std::max(m_set.linesize, 1)))) {
                m_groups.push_back({});
                used = 0;
            }
            m_groups.back().push_back(i);
            used += (used == 0 ? 0 : m_set.colsep.size()) + m_widths[i];
        }
    }

    // Builds every output line of one record before printing, so the page-break check knows how
    // many lines the record takes. Within each group, each cell is split into pieces of at most
    // the column width; the tallest cell sets the height, and shorter cells are filled with
    // blanks. Always returns true, so fetching never stops early.
    bool row(const Row& values) {
        std::vector<std::string> lines;
        for (const auto& group : m_groups) {
            // A value wider than its column wraps inside the column.
            std::vector<std::vector<std::string>> cells;
            size_t height = 1;
            for (size_t i : group) {
                std::vector<std::string> pieces;
                const size_t w = m_widths[i];
                // NULL shows the SET NULL text, cut to the column width.
                if (!values[i]) {
                    pieces.push_back(m_set.nullText.substr(0, byteOffset(m_set.nullText, w)));
                } else if (isNumberType(m_columns[i].type)) {
                    // Numbers never wrap: fitNumber keeps them to one piece.
                    pieces.push_back(fitNumber(*values[i], w));
                } else {
                    std::string v = *values[i];
                    if (m_columns[i].type == SQLT_LNG || m_columns[i].type == SQLT_CLOB)
                        v = v.substr(0, byteOffset(v, static_cast<size_t>(std::max(m_set.longWidth, 1))));
                    // Line breaks in a value start a new line in the column.
                    size_t from = 0;
                    for (;;) {
                        const size_t nl = v.find('\n', from);
                        const std::string part = v.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
                        size_t at = 0;
                        // The do-while emits at least one piece, so an empty value, or an empty
                        // line between two newlines, still takes a line. "abcdefgh" in width 3
                        // gives "abc", "def", "gh".
                        do {
                            const size_t take = byteOffset(part.substr(at), w);
                            pieces.push_back(part.substr(at, take));
                            at += take;
                        } while (at < part.size());
                        if (nl == std::string::npos) break;
                        from = nl + 1;
                    }
                }
                height = std::max(height, pieces.size());
                cells.push_back(std::move(pieces));
            }
            for (size_t h = 0; h < height; ++h) {
                std::string text;
                for (size_t k = 0; k < group.size(); ++k) {
                    const size_t i = group[k];
                    if (k > 0) text += m_set.colsep;
                    const std::string piece = h < cells[k].size() ? cells[k][h] : std::string();
                    text += isNumberType(m_columns[i].type) ? padLeft(piece, m_widths[i]) : padRight(piece, m_widths[i]);
                }
                // Trailing blanks are dropped from each printed line, including the padding of its
                // last column.
                lines.push_back(rtrim(text));
            }
        }
        const int pagesize = m_set.pagesize;
        // The first row always opens a page with headings, and a later row opens one when it would
        // pass PAGESIZE. With PAGESIZE 14 and one group, the blank line, heading and dashes take 3
        // lines, leaving 11 one-line rows per page.
        if (m_rows == 0 || (pagesize > 0 && m_lineOnPage + static_cast<int>(lines.size()) > pagesize)) newPage();
        for (const auto& l : lines) m_out.line(l);
        m_lineOnPage += static_cast<int>(lines.size());
        ++m_rows;
        return true;
    }

    // After the last row (or an error part way).
    void finish(bool completed) {
        // With no rows, "no rows selected" appears only when the fetch completed and feedback is
        // on; after an error nothing is printed. With rows, a blank line always follows them, and
        // the count appears once it reaches FEEDBACK: FEEDBACK 6 hides it for 5 rows and shows "6
        // rows selected.".
        if (m_rows == 0) {
            if (completed && m_set.feedback > 0) {
                m_out.line("");
                m_out.line("no rows selected");
                m_out.line("");
            }
            return;
        }
        m_out.line("");
        if (completed && m_set.feedback > 0 && m_rows >= static_cast<ub4>(m_set.feedback)) {
            m_out.line(std::to_string(m_rows) + (m_rows == 1 ? " row selected." : " rows selected."));
            m_out.line("");
        }
    }

private:
    // With PAGESIZE 0 nothing is printed and the line count restarts at 0. Otherwise a blank line
    // opens the page, and with HEADING on each group gets a heading line and a dashes line.
    // Heading names are cut to the column width and right-aligned for numbers.
    void newPage() {
        m_lineOnPage = 0;
        if (m_set.pagesize <= 0) return;
        m_out.line("");
        m_lineOnPage = 1;
        if (!m_set.heading) return;
        for (const auto& group : m_groups) {
            std::string heading, dashes;
            for (size_t k = 0; k < group.size(); ++k) {
                const size_t i = group[k];
                const size_t w = m_widths[i];
                if (k > 0) {
                    heading += m_set.colsep;
                    dashes += m_set.colsep;
                }
                std::string name = m_columns[i].name;
                name = name.substr(0, byteOffset(name, w));
                heading += isNumberType(m_columns[i].type) ? padLeft(name, w) : padRight(name, w);
                dashes += std::string(w, '-');
            }
            m_out.line(rtrim(heading));
            m_out.line(rtrim(dashes));
            m_lineOnPage += 2;
        }
    }

    const Settings& m_set;
    Output& m_out;
    std::vector<Column> m_columns;
    std::vector<size_t> m_widths;
    // Column indexes for each output line, in order; filled by describe, which must run before
    // row.
    std::vector<std::vector<size_t>> m_groups;
    // Rows printed so far; 0 means the next row opens the first page.
    ub4 m_rows = 0;
    // Lines already used on the current page, compared against PAGESIZE.
    int m_lineOnPage = 0;
};

// ---- Scripts -----------------------------------------------------------------

struct Source {
    std::string path;        // empty for standard input
    std::string dir;         // folder @@ names are relative to
    FILE* file = nullptr;
    bool interactive = false;
    // Number of the last line read, counting from 1; used in error positions.
    int line = 0;
    // Nesting level of @ scripts, 0 for the outermost; runFile refuses to go past 20.
    int depth = 0;
};

// SQL text being gathered. lines and original grow together, one entry per input line, so index i
// of each refers to the same line in the old/new report.
struct Buffer {
    std::vector<std::string> lines;      // after substitution
    std::vector<std::string> original;   // as read
    // Source line number of the first line; error messages add the failing line's index to it.
    int firstLine = 0;
    // Quote and comment state carried across lines, so a ';' inside a multi-line literal does not
    // end the statement.
    LexState lex;
    std::string missing;                 // a substitution variable without a value
    int plsql = -1;                      // PL/SQL text (ends only at "/"); -1 while undecided
    bool empty() const { return lines.empty(); }
    // Decided from the first words of the text, once there are enough.
    bool isPlsqlText() {
        // Until decided, the first four words are read again on each call. A positive match
        // decides at once, but a negative one only when four words exist: "CREATE OR" stays
        // undecided because "REPLACE PROCEDURE" may follow.
        if (plsql >= 0) return plsql == 1;
        const auto words = sqlWords(text(), 4);
        const bool result = isPlsql(words);
        if (words.size() >= 4 || result) plsql = result ? 1 : 0;
        return result;
    }
    std::string text() const {
        std::string t;
        // Lines are joined with newlines and no trailing one, so a parse offset in the text maps
        // back onto a buffer line.
        for (size_t i = 0; i < lines.size(); ++i) t += (i ? "\n" : "") + lines[i];
        return t;
    }
};

// WHENEVER SQLERROR state. exit says whether a failed statement ends the run, kind and number
// choose the exit code, and commit whether the session commits or rolls back on the way out. The
// defaults are the CONTINUE state.
struct Whenever {
    bool exit = false;
    enum Kind { Success, Failure, Warning, SqlCode, Number } kind = Failure;
    int number = 0;
    bool commit = true;
};

// Turns off terminal echo only when stdin is a terminal, then reads up to a newline or end of
// input. It restores the saved settings afterwards and prints the newline the hidden Enter did not
// show.
std::string readPassword(const char* prompt) {
    std::fputs(prompt, stdout);
    std::fflush(stdout);
    termios old {};
    const bool tty = tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string value;
    int c;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n') value += static_cast<char>(c);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::fputs("\n", stdout);
    }
    return value;
}

struct Logon {
    std::string user, password, database;
};

// USER/PASSWORD@DATABASE; "AS SYSDBA" and the like are dropped by the caller.
Logon parseLogon(const std::string& text) {
    Logon l;
    std::string rest = text;
    // The last '@' splits off the database and the first '/' splits user from password, so
    // "scott/a/b@db" gives user scott, password a/b and database db.
    const size_t at = rest.rfind('@');
    if (at != std::string::npos) {
        l.database = rest.substr(at + 1);
        rest = rest.substr(0, at);
    }
    const size_t slash = rest.find('/');
    if (slash != std::string::npos) {
        l.user = rest.substr(0, slash);
        l.password = rest.substr(slash + 1);
    } else {
        l.user = rest;
    }
    return l;
}

// Owns the connection, output, settings and shared state for one run. Defines, the last buffer and
// the WHENEVER setting carry across nested scripts because every Source is run by this same
// object.
class Runner {
public:
    // Whether standard input is a terminal is decided once here; value and password prompts happen
    // only when it is.
    explicit Runner(OciLibrary& library) : m_conn(library), m_interactiveTerminal(isatty(STDIN_FILENO) != 0) {}

    // Logs on first; a failed logon prints the error and returns 1 without reading any input.
    // Command-line arguments become defines 1, 2, ... for &1, &2. Reaching the end of the input
    // counts as EXIT: the session commits and the result is 0. When EXIT or WHENEVER stopped the
    // run, the code they set is returned.
    int run(const std::string& connect, const std::string& script, const std::vector<std::string>& args) {
        Logon l = parseLogon(connect);
        // A password is asked for only when a user was given without one and a terminal is
        // attached.
        if (l.password.empty() && m_interactiveTerminal && !l.user.empty()) l.password = readPassword("Enter password: ");
        OraError error;
        if (!m_conn.logon(l.user, l.password, l.database, error)) {
            m_out.line("ERROR:");
            m_out.line(error.message);
            m_out.line("");
            return 1;
        }
        for (size_t i = 0; i < args.size(); ++i) m_defines[std::to_string(i + 1)] = args[i];
        Flow flow = Flow::Next;
        if (!script.empty()) {
            flow = runFile(script, false, nullptr);
        } else {
            Source in;
            in.file = stdin;
            in.interactive = m_interactiveTerminal;
            in.dir = ".";
            if (in.interactive) {
                const std::string version = m_conn.serverVersion();
                m_out.line("");
                m_out.line("Connected to:");
                m_out.line(version.empty() ? "an Oracle server" : version);
                m_out.line("");
#ifdef ORVIXDB_HAVE_LIBEDIT
                using_history();
#endif
            }
            flow = runSource(in);
        }
        if (flow == Flow::Next) {
            // The end of the input is an EXIT: commit and leave.
            m_conn.logoff(true);
            return 0;
        }
        return m_exitCode;
    }

private:
    enum class Flow { Next, Exit };

    // ---- Reading ---------------------------------------------------------
    bool readLine(Source& src, std::string& line, const std::string& prompt) {
        // With libedit on a terminal, readline supplies the line and keeps non-blank lines in
        // history. Otherwise the prompt is printed (terminal only) and a line is read byte by
        // byte. Returns false only at end of input with nothing read, so a last line without a
        // newline is still returned; a trailing CR from CRLF files is dropped.
        if (src.interactive) {
#ifdef ORVIXDB_HAVE_LIBEDIT
            char* text = readline(prompt.c_str());
            if (!text) {
                std::fputs("\n", stdout);
                return false;
            }
            line = text;
            std::free(text);
            if (!trim(line).empty()) add_history(line.c_str());
            return true;
#else
            std::fputs(prompt.c_str(), stdout);
            std::fflush(stdout);
#endif
        }
        line.clear();
        int c;
        bool any = false;
        while ((c = std::fgetc(src.file)) != EOF) {
            any = true;
            if (c == '\n') break;
            line += static_cast<char>(c);
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return any;
    }

    // "SQL> " at the start of a statement, else the next line number right-aligned in three
    // places: "  2  " while the buffer holds one line.
    std::string prompt(const Buffer& b) const {
        if (b.empty()) return "SQL> ";
        char text[32];
        std::snprintf(text, sizeof text, "%3d  ", static_cast<int>(b.lines.size() + 1));
        return text;
    }

    // ---- Substitution ----------------------------------------------------
    // Replaces &name and &&name (a "." after the name ends it and is
    // dropped). A name without a value is asked for on the terminal, or
    // reported through `missing` when there is none.
    std::string substitute(const std::string& line, std::string& missing) {
        // Returns the line unchanged when substitution is off or the define character does not
        // occur; names are matched ignoring case. With X defined as 10, "&x.0" becomes "100",
        // because the dot closes the name and is dropped. "&&y" with no value asks once and keeps
        // the answer as Y, while "&y" asks every time.
        if (!m_set.define || line.find(m_set.defineChar) == std::string::npos) return line;
        std::string out;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] != m_set.defineChar) {
                out += line[i];
                continue;
            }
            const bool twice = i + 1 < line.size() && line[i + 1] == m_set.defineChar;
            size_t start = i + (twice ? 2 : 1), end = start;
            while (end < line.size() && isIdentChar(line[end])) ++end;
            // A define character not followed by a name character stays as text, as in "a & b".
            if (end == start) {
                out += line[i];
                continue;
            }
            const std::string name = line.substr(start, end - start);
            const std::string key = upper(name);
            i = end - 1;
            if (end < line.size() && line[end] == '.') i = end;
            auto found = m_defines.find(key);
            if (found != m_defines.end()) {
                out += found->second;
                continue;
            }
            // Without a terminal the variable is replaced by nothing and only the first missing
            // name is recorded; the caller then refuses to run the statement or command.
            if (!m_interactiveTerminal) {
                if (missing.empty()) missing = name;
                continue;
            }
            std::string value;
            std::fputs(("Enter value for " + name + ": ").c_str(), stdout);
            std::fflush(stdout);
            int c;
            while ((c = std::fgetc(stdin)) != EOF && c != '\n') value += static_cast<char>(c);
            if (twice) m_defines[key] = value;
            out += value;
        }
        return out;
    }

    // ---- The loop over one script -----------------------------------------
    void echo(const Source& src, const Buffer& b, const std::string& line) {
        // Echoes only lines from script files, never from standard input, and only with ECHO on.
        if (!m_set.echo || src.interactive || src.path.empty()) return;
        m_out.line(prompt(b) + line);
    }

    Flow runSource(Source& src) {
        Buffer buffer;
        bool headerComment = false;
        std::string line;
        while (readLine(src, line, prompt(buffer))) {
            ++src.line;
            echo(src, buffer, line);
            std::string t = trim(line);
            if (buffer.empty()) {
                if (headerComment) {
                    const size_t end = line.find("*/");
                    if (end == std::string::npos) continue;
                    headerComment = false;
                    line = line.substr(end + 2);
                    t = trim(line);
                }
                if (t.empty() || startsWith(t, "--")) continue;
                if (startsWith(t, "/*")) {
                    const size_t end = t.find("*/", 2);
                    if (end == std::string::npos) {
                        headerComment = true;
                        continue;
                    }
                    // A comment that closes with nothing after it is skipped; text after it falls
                    // through and is classified by its first words, which sqlWords finds past the
                    // comment.
                    if (trim(t.substr(end + 2)).empty()) continue;
                }
                if (t == "/") {
                    if (m_last.empty()) continue;
                    if (runStatement(src, m_last) == Flow::Exit) return Flow::Exit;
                    continue;
                }
                if (t == ".") continue;
                const auto words = sqlWords(t, 2);
                const std::string first = words.empty() ? std::string() : words[0];
                const std::string second = words.size() > 1 ? words[1] : std::string();
                // SET TRANSACTION, SET ROLE and SET CONSTRAINT(S) are SQL; any other SET is the
                // client SET command.
                const bool sqlSet = first == "SET" && (second == "TRANSACTION" || second == "ROLE" ||
                                                       second == "CONSTRAINT" || second == "CONSTRAINTS");
                if (!isSqlStart(first) && !sqlSet) {
                    const Flow flow = runCommand(src, line);
                    if (flow == Flow::Exit) return Flow::Exit;
                    continue;
                }
                buffer.firstLine = src.line;
            } else if (!buffer.lex.quote && !buffer.lex.comment) {
                if (t == "/") {
                    // The buffer is copied to m_last before it runs, so a later "/" can run it
                    // again.
                    m_last = buffer;
                    buffer = Buffer{};
                    if (runStatement(src, m_last) == Flow::Exit) return Flow::Exit;
                    continue;
                }
                // A blank line ends plain SQL but not PL/SQL, whose blocks may contain blank
                // lines.
                if (t == "." || (t.empty() && !buffer.isPlsqlText())) {
                    // The statement stays in the buffer for a later "/".
                    m_last = buffer;
                    buffer = Buffer{};
                    continue;
                }
            }
            std::string missing;
            std::string text = substitute(line, missing);
            if (!missing.empty() && buffer.missing.empty()) buffer.missing = missing;
            buffer.original.push_back(line);
            buffer.lines.push_back(text);
            const size_t semicolon = scanLine(text, buffer.lex);
            // For plain SQL the ';' and anything after it are dropped from the stored line. When
            // substitution changed the line, the original is cut at its last ';'; otherwise it is
            // set to the cut line. This keeps the old/new comparison in runStatement exact.
            if (semicolon != std::string::npos && !buffer.isPlsqlText()) {
                buffer.lines.back() = rtrim(text.substr(0, semicolon));
                if (text != line) {
                    std::string& shown = buffer.original.back();
                    shown = rtrim(shown.substr(0, shown.rfind(';')));
                } else {
                    buffer.original.back() = buffer.lines.back();
                }
                m_last = buffer;
                buffer = Buffer{};
                if (runStatement(src, m_last) == Flow::Exit) return Flow::Exit;
            }
        }
        return Flow::Next;
    }

    // A name with no '.' after its last '/' gets ".sql", so "v1.2/setup" opens v1.2/setup.sql.
    // Relative @@ names are taken from the calling script's folder. Nesting past depth 20, or a
    // file that will not open, prints a message and returns Next, so neither triggers WHENEVER
    // SQLERROR.
    Flow runFile(const std::string& name, bool relative, const Source* caller) {
        std::string path = name;
        const size_t slash = path.rfind('/');
        if (path.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos) path += ".sql";
        if (relative && caller && !path.empty() && path[0] != '/') path = caller->dir + "/" + path;
        const int depth = caller ? caller->depth + 1 : 0;
        if (depth > 20) {
            m_out.line("SP2-0309: SQL*Plus command procedures may only be nested to a depth of 20.");
            return Flow::Next;
        }
        FILE* f = std::fopen(path.c_str(), "r");
        if (!f) {
            m_out.line("SP2-0310: unable to open file \"" + path + "\"");
            return Flow::Next;
        }
        Source src;
        src.path = path;
        const size_t cut = path.rfind('/');
        // The folder used for @@ inside this script: "." for a bare name, "/" for a file in the
        // root.
        src.dir = cut == std::string::npos ? "." : (cut == 0 ? "/" : path.substr(0, cut));
        src.file = f;
        src.depth = depth;
        const Flow flow = runSource(src);
        std::fclose(f);
        return flow;
    }

    // ---- Statements --------------------------------------------------------
    void printError(const Buffer& b, const OraError& error) {
        // Maps the error offset onto the buffer. Newlines before the offset give the failing line,
        // which is printed with a '*' under the offset. With text "select x\nfrom t" and offset 9,
        // the error points at line index 1, column 0, and reports line firstLine+1. The offset is
        // clamped to the text length, and negative values to 0.
        const std::string text = b.text();
        size_t offset = std::min<size_t>(static_cast<size_t>(std::max(error.offset, 0)), text.size());
        size_t lineIndex = 0, lineStart = 0;
        for (size_t i = 0; i < offset; ++i)
            if (text[i] == '\n') {
                ++lineIndex;
                lineStart = i + 1;
            }
        if (lineIndex < b.lines.size()) {
            m_out.line(b.lines[lineIndex]);
            m_out.line(std::string(displayWidth(text.substr(lineStart, offset - lineStart)), ' ') + "*");
        }
        m_out.line("ERROR at line " + std::to_string(b.firstLine + static_cast<int>(lineIndex)) + ":");
        m_out.line(error.message);
        m_out.line("");
    }

    // WHENEVER SQLERROR after a failed statement.
    Flow sqlFailed(int code) {
        // Records the code for EXIT SQL.SQLCODE. Under CONTINUE the run goes on. Under EXIT the
        // exit code is chosen, the session commits or rolls back as set, and Exit unwinds every
        // nested script. A numeric code keeps its low 8 bits, so 300 becomes 44.
        m_lastCode = code;
        if (!m_onError.exit) return Flow::Next;
        switch (m_onError.kind) {
            case Whenever::Success: m_exitCode = 0; break;
            case Whenever::Failure: m_exitCode = 1; break;
            case Whenever::Warning: m_exitCode = 2; break;
            // A code that is a multiple of 256 would read as success.
            case Whenever::SqlCode: m_exitCode = code % 256 == 0 ? 1 : code % 256; break;
            case Whenever::Number: m_exitCode = m_onError.number & 255; break;
        }
        m_conn.logoff(m_onError.commit);
        return Flow::Exit;
    }

    // Prints pending DBMS_OUTPUT lines until the buffer is empty or a call fails, at most one
    // million of them; errors are ignored.
    void drainOutput() {
        if (!m_set.serveroutput || !m_conn.connected()) return;
        std::string line;
        OraError ignored;
        for (int n = 0; n < 1000000 && m_conn.dbmsOutputLine(line, ignored); ++n) m_out.line(line);
    }

    // Refuses a buffer with an unresolved substitution variable. With VERIFY on, each line that
    // substitution changed is shown as old and new, numbered from 1 within the statement. COMMIT
    // or ROLLBACK alone, or followed by WORK, use the OCI transaction calls; everything else goes
    // through execute, where the describe callback marks a query. Queries print their own rows and
    // count; other statements print a feedback message built from their first words.
    Flow runStatement(const Source&, const Buffer& b) {
        if (!b.missing.empty()) {
            m_out.line("Error: substitution variable \"" + b.missing +
                       "\" has no value and there is no terminal to ask on; statement not run.");
            m_out.line("");
            return Flow::Next;
        }
        if (m_set.verify)
            for (size_t i = 0; i < b.lines.size(); ++i)
                if (b.lines[i] != b.original[i]) {
                    char number[16];
                    std::snprintf(number, sizeof number, "%4d", static_cast<int>(i + 1));
                    m_out.line(std::string("old") + number + ": " + rtrim(b.original[i]));
                    m_out.line(std::string("new") + number + ": " + b.lines[i]);
                }
        if (!m_conn.connected()) {
            m_out.line("SP2-0640: Not connected");
            return sqlFailed(1);
        }
        const std::string text = b.text();
        const auto words = sqlWords(text, 8);
        OraError error;
        ExecResult result;
        bool ok;
        // COMMIT or ROLLBACK followed by anything but WORK, such as ROLLBACK TO S1, is sent to the
        // server as SQL.
        const bool plainEnd = words.size() == 1 || (words.size() == 2 && words[1] == "WORK");
        if (!words.empty() && (words[0] == "COMMIT" || words[0] == "ROLLBACK") && plainEnd) {
            ok = words[0] == "COMMIT" ? m_conn.commit(error) : m_conn.rollback(error);
        } else {
            ResultPrinter printer(m_set, m_out);
            bool query = false;
            ok = m_conn.execute(
                text, result, error,
                [&](const std::vector<Column>& columns) {
                    query = true;
                    printer.describe(columns);
                },
                [&](const Row& row) { return printer.row(row); });
            // finish runs even after a failed fetch, so rows already printed end with a blank line
            // but no count.
            if (query) printer.finish(ok);
            if (ok && query) {
                drainOutput();
                return Flow::Next;
            }
        }
        // A failed statement prints its position and message, then still drains server output that
        // the statement may have written.
        if (!ok) {
            printError(b, error);
            drainOutput();
            return sqlFailed(error.code);
        }
        drainOutput();
        if (m_set.feedback > 0) {
            m_out.line("");
            m_out.line(feedbackFor(words, result.rowCount));
            m_out.line("");
        }
        return Flow::Next;
    }

    // ---- SQL*Plus commands --------------------------------------------------
    Flow runCommand(Source& src, std::string line) {
        std::string t = trim(line);
        // @ and @@ are handled before continuation lines and REMARK: the rest of the line is
        // substituted and split into a file name and arguments.
        if (t[0] == '@') {
            const bool relative = t.size() > 1 && t[1] == '@';
            std::string missing;
            auto args = splitArguments(substitute(t.substr(relative ? 2 : 1), missing));
            return startScript(src, args, relative, missing);
        }
        const auto words = splitArguments(t);
        const std::string cmd = words.empty() ? std::string() : words[0];
        // REMARK is checked before continuation and substitution, so its text is never expanded.
        if (abbreviates(cmd, "REMARK", 3)) return Flow::Next;
        // A command continues on the next line after a trailing " -".
        while (t.size() > 1 && t.back() == '-' && std::isspace(static_cast<unsigned char>(t[t.size() - 2])) &&
               !abbreviates(cmd, "PROMPT", 3)) {
            // Each continuation drops the trailing '-' and joins with one space: "SET LINESIZE -"
            // followed by "120" gives "SET LINESIZE 120". PROMPT is exempt, so its text may end in
            // " -".
            std::string more;
            if (!readLine(src, more, "> ")) break;
            ++src.line;
            t = trim(t.substr(0, t.size() - 1)) + " " + trim(more);
        }
        std::string missing;
        // The whole joined line is substituted, but cmd comes from the words before substitution,
        // so a variable cannot change which command runs.
        const std::string expanded = substitute(t, missing);
        if (!missing.empty()) {
            m_out.line("Error: substitution variable \"" + missing + "\" has no value and there is no terminal to ask on; command not run.");
            return Flow::Next;
        }
        // rest is everything after the first blank of the expanded line, so PROMPT prints its text
        // with inner spacing kept.
        const size_t space = expanded.find_first_of(" \t");
        const std::string rest = space == std::string::npos ? std::string() : trim(expanded.substr(space + 1));
        const auto args = splitArguments(rest);
        if (abbreviates(cmd, "PROMPT", 3)) {
            m_out.line(rest);
        } else if (abbreviates(cmd, "SET", 3)) {
            setCommand(rest);
        } else if (abbreviates(cmd, "DEFINE", 3)) {
            defineCommand(rest);
        } else if (abbreviates(cmd, "UNDEFINE", 5)) {
            for (const auto& a : args) m_defines.erase(upper(a));
        } else if (abbreviates(cmd, "START", 3)) {
            return startScript(src, args, false, "");
        } else if (abbreviates(cmd, "CONNECT", 4)) {
            connectCommand(rest);
        } else if (abbreviates(cmd, "DISCONNECT", 4)) {
            m_conn.logoff(true);
            m_out.line("Disconnected.");
        } else if (abbreviates(cmd, "SPOOL", 3)) {
            spoolCommand(args);
        } else if (abbreviates(cmd, "DESCRIBE", 4)) {
            return describeCommand(rest);
        } else if (upper(cmd) == "WHENEVER") {
            wheneverCommand(args);
        } else if (upper(cmd) == "EXIT" || upper(cmd) == "QUIT") {
            return exitCommand(args);
        } else if (abbreviates(cmd, "EXECUTE", 4)) {
            // EXECUTE strips trailing ';' and blanks, wraps the text as BEGIN ...; END;, stores it
            // as the last buffer so "/" repeats it, and runs it with the usual error handling.
            std::string body = rest;
            while (!body.empty() && (body.back() == ';' || std::isspace(static_cast<unsigned char>(body.back()))))
                body.pop_back();
            Buffer b;
            b.firstLine = src.line;
            b.lines = {"BEGIN " + body + "; END;"};
            b.original = b.lines;
            m_last = b;
            return runStatement(src, b);
        } else if (abbreviates(cmd, "SHOW", 3)) {
            showCommand(args);
        } else {
            // The unknown-command message shows the first 10 characters, with "..." when cut.
            std::string start = t.substr(0, byteOffset(t, 10));
            if (start.size() < t.size()) start += "...";
            m_out.line("SP2-0734: unknown command beginning \"" + start + "\" - rest of line ignored.");
        }
        return Flow::Next;
    }

    // Arguments after the file name overwrite defines 1, 2, ... and stay defined after the script
    // ends. runFile returns Exit only when the nested script exited, and that then unwinds this
    // source too.
    Flow startScript(Source& src, const std::vector<std::string>& args, bool relative, const std::string& missing) {
        if (!missing.empty()) {
            m_out.line("Error: substitution variable \"" + missing + "\" has no value and there is no terminal to ask on; command not run.");
            return Flow::Next;
        }
        if (args.empty()) {
            m_out.line("Usage: @FILE [ARGUMENTS...], @@FILE or START FILE");
            return Flow::Next;
        }
        for (size_t i = 1; i < args.size(); ++i) m_defines[std::to_string(i)] = args[i];
        return runFile(args[0], relative, &src);
    }

    // Accepts ON or OFF in any case; anything else returns false with target unchanged.
    static bool onOff(const std::string& value, bool& target) {
        const std::string v = upper(value);
        if (v == "ON") target = true;
        else if (v == "OFF") target = false;
        else return false;
        return true;
    }

    // Several options may follow one SET, each taking its value: "SET PAGESIZE 0 LINESIZE 200"
    // sets both. The first bad value or unknown option prints a message and drops the rest of the
    // line, keeping options already applied.
    void setCommand(const std::string& rest) {
        const auto args = splitArguments(rest);
        if (args.empty()) {
            m_out.line("Usage: SET option value");
            return;
        }
        size_t i = 0;
        while (i < args.size()) {
            const std::string& option = args[i];
            const std::string value = i + 1 < args.size() ? args[i + 1] : std::string();
            bool ok = true;
            size_t used = 2;
            // Accepts only whole decimal strings in [minimum, 50000]. PAGESIZE accepts 0 but
            // LINESIZE does not, and "12x" is rejected.
            auto number = [&](int& target, int minimum) {
                char* end = nullptr;
                const long n = std::strtol(value.c_str(), &end, 10);
                if (value.empty() || *end || n < minimum || n > 50000) return false;
                target = static_cast<int>(n);
                return true;
            };
            if (abbreviates(option, "ECHO", 4)) {
                ok = onOff(value, m_set.echo);
            } else if (abbreviates(option, "FEEDBACK", 4)) {
                bool on = false;
                // FEEDBACK ON means 1, so every query shows its count; OFF means 0.
                if (onOff(value, on)) m_set.feedback = on ? 1 : 0;
                else ok = number(m_set.feedback, 0);
            } else if (abbreviates(option, "HEADING", 3)) {
                ok = onOff(value, m_set.heading);
            } else if (abbreviates(option, "PAGESIZE", 5)) {
                ok = number(m_set.pagesize, 0);
            } else if (abbreviates(option, "LINESIZE", 3)) {
                ok = number(m_set.linesize, 1);
            } else if (abbreviates(option, "NUMWIDTH", 4)) {
                ok = number(m_set.numwidth, 2);
            } else if (abbreviates(option, "LONG", 4)) {
                ok = number(m_set.longWidth, 1);
            } else if (abbreviates(option, "VERIFY", 3)) {
                ok = onOff(value, m_set.verify);
            } else if (abbreviates(option, "TERMOUT", 4)) {
                ok = onOff(value, m_set.termout);
                // Copied to Output after every attempt; an invalid value leaves both as they were.
                m_out.termout = m_set.termout;
            } else if (abbreviates(option, "DEFINE", 3) || abbreviates(option, "SCAN", 3)) {
                // DEFINE takes ON, OFF, or one character that is neither alphanumeric nor a space;
                // that character becomes the prefix and turns substitution on.
                if (!onOff(value, m_set.define)) {
                    if (value.size() == 1 && !std::isalnum(static_cast<unsigned char>(value[0])) &&
                        !std::isspace(static_cast<unsigned char>(value[0]))) {
                        m_set.defineChar = value[0];
                        m_set.define = true;
                    } else {
                        ok = false;
                    }
                }
            } else if (abbreviates(option, "COLSEP", 4)) {
                m_set.colsep = value;
            } else if (abbreviates(option, "NULL", 4)) {
                m_set.nullText = value;
            } else if (abbreviates(option, "SERVEROUTPUT", 9)) {
                bool on = false;
                ok = onOff(value, on);
                // After ON or OFF, optional SIZE n and FORMAT x pairs are consumed, each adding 2
                // to used so i skips them. A SIZE given with OFF is read but changes nothing.
                int size = 2000;
                while (ok && i + used < args.size()) {
                    const std::string extra = upper(args[i + used]);
                    if (extra == "SIZE" && i + used + 1 < args.size()) {
                        size = std::atoi(args[i + used + 1].c_str());
                        used += 2;
                    } else if (abbreviates(extra, "FORMAT", 3) && i + used + 1 < args.size()) {
                        used += 2;
                    } else {
                        break;
                    }
                }
                if (ok) serverOutput(on, size);
            } else {
                // Known options paired with their shortest accepted abbreviation, whose length is
                // the minimum passed to abbreviates; a match is accepted together with its value.
                static const char* accepted[][2] = {
                    {"TRIMSPOOL", "TRIMS"}, {"TRIMOUT", "TRIM"}, {"TAB", "TAB"}, {"WRAP", "WRA"},
                    {"ARRAYSIZE", "ARRAY"}, {"LONGCHUNKSIZE", "LONGC"}, {"ESCAPE", "ESC"}, {"CONCAT", "CON"},
                    {"TIMING", "TIMI"}, {"TIME", "TI"}, {"SQLPROMPT", "SQLP"}, {"AUTOCOMMIT", "AUTO"},
                    {"NEWPAGE", "NEWP"}, {"SHOWMODE", "SHOW"}, {"SPACE", "SPA"}, {"UNDERLINE", "UND"},
                    {"EMBEDDED", "EMB"}, {"HEADSEP", "HEADS"}, {"SQLBLANKLINES", "SQLBL"},
                    {"SQLTERMINATOR", "SQLT"}, {"DOCUMENT", "DOC"}, {"BUFFER", "BUF"}, {"PAUSE", "PAU"},
                    {"RECSEP", "RECSEP"}, {"RECSEPCHAR", "RECSEPCHAR"}, {"NUMFORMAT", "NUMF"},
                    {"FLUSH", "FLU"}, {"COPYCOMMIT", "COPYC"}, {"ARRAY", "ARRAY"}, {"SUFFIX", "SUF"},
                    {"AUTOTRACE", "AUTOT"}, {"SHIFTINOUT", "SHIFT"}, {"TRUNCATE", "TRU"}, {"BLOCKTERMINATOR", "BLO"},
                    {"CMDSEP", "CMDS"}, {"DESCRIBE", "DESCRIBE"}, {"INSTANCE", "INSTANCE"}, {"LOBOFFSET", "LOBOF"},
                    {"MARKUP", "MARK"}, {"SQLCASE", "SQLC"}, {"SQLCONTINUE", "SQLCO"}, {"SQLNUMBER", "SQLN"},
                    {"SQLPREFIX", "SQLPRE"}, {"CLOSECURSOR", "CLOSECUR"}, {"COMPATIBILITY", "COM"},
                    {"EDITFILE", "EDITF"}};
                bool known = false;
                for (const auto& a : accepted)
                    if (abbreviates(option, a[0], std::strlen(a[1]))) known = true;
                if (!known) {
                    m_out.line("SP2-0158: unknown SET option \"" + option + "\"");
                    return;
                }
                // Accepted for scripts' sake; these change nothing here.
                used = 2;
            }
            if (!ok) {
                m_out.line("SP2-0268: " + upper(option) + " option not a valid number or value");
                return;
            }
            i += used;
        }
    }

    // The setting is recorded even when not connected, and connectCommand applies it again after a
    // logon. Otherwise DBMS_OUTPUT is enabled with at least 2000 bytes, or disabled, and a failure
    // turns the setting back off.
    void serverOutput(bool on, int size) {
        m_set.serveroutput = on;
        if (!m_conn.connected()) return;
        ExecResult r;
        OraError e;
        const std::string sql =
            on ? "BEGIN DBMS_OUTPUT.ENABLE(" + std::to_string(std::max(size, 2000)) + "); END;" : "BEGIN DBMS_OUTPUT.DISABLE; END;";
        if (!m_conn.execute(sql, r, e)) {
            m_out.line("ERROR:");
            m_out.line(e.message);
            m_set.serveroutput = false;
        }
    }

    // With no text, lists all defines in name order (std::map). A name alone shows one define;
    // name=value stores one. A quoted value keeps its inner text, while an unquoted one stops at
    // the first blank, so "DEFINE d = a b" stores "a".
    void defineCommand(const std::string& rest) {
        if (rest.empty()) {
            for (const auto& [name, value] : m_defines) m_out.line("DEFINE " + padRight(name, 15) + " = \"" + value + "\" (CHAR)");
            return;
        }
        const size_t eq = rest.find('=');
        if (eq == std::string::npos) {
            const std::string name = upper(trim(rest));
            auto found = m_defines.find(name);
            if (found == m_defines.end())
                m_out.line("SP2-0135: symbol " + trim(rest) + " is UNDEFINED");
            else
                m_out.line("DEFINE " + padRight(name, 15) + " = \"" + found->second + "\" (CHAR)");
            return;
        }
        const std::string name = upper(trim(rest.substr(0, eq)));
        std::string value = trim(rest.substr(eq + 1));
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
            value = value.substr(1, value.size() - 2);
        else
            value = value.substr(0, value.find_first_of(" \t"));
        // The name must consist only of identifier characters; an empty or bad name is refused.
        if (name.empty() || !std::all_of(name.begin(), name.end(), isIdentChar)) {
            m_out.line("SP2-0136: DEFINE requires a value following equal sign");
            return;
        }
        m_defines[name] = value;
    }

    // AS SYSDBA or AS SYSOPER and what follows are cut off and not passed to logon. An empty user
    // is asked for on a terminal and parsed as a full USER/PASSWORD@DB string. logon closes the
    // old session first, so a failed CONNECT leaves none.
    void connectCommand(std::string rest) {
        const std::string u = upper(rest);
        for (const char* role : {" AS SYSDBA", " AS SYSOPER"}) {
            const size_t at = u.find(role);
            if (at != std::string::npos) rest = trim(rest.substr(0, at));
        }
        Logon l = parseLogon(rest);
        if (l.user.empty() && m_interactiveTerminal) {
            std::fputs("Enter user-name: ", stdout);
            std::fflush(stdout);
            std::string v;
            int c;
            while ((c = std::fgetc(stdin)) != EOF && c != '\n') v += static_cast<char>(c);
            l = parseLogon(v);
        }
        if (l.password.empty() && m_interactiveTerminal) l.password = readPassword("Enter password: ");
        OraError error;
        if (!m_conn.logon(l.user, l.password, l.database, error)) {
            m_out.line("ERROR:");
            m_out.line(error.message);
            m_out.line("");
            m_out.line("Warning: You are no longer connected to ORACLE.");
            return;
        }
        m_out.line("Connected.");
        if (m_set.serveroutput) serverOutput(true, 2000);
    }

    // SPOOL OFF and SPOOL OUT both close the file. Otherwise the name gets ".lst" when it has no
    // '.' after its last '/', and APP or longer forms of APPEND open it for appending.
    void spoolCommand(const std::vector<std::string>& args) {
        if (args.empty()) {
            m_out.line("not spooling currently");
            return;
        }
        const std::string a = upper(args[0]);
        if (a == "OFF" || a == "OUT") {
            m_out.spoolOff();
            return;
        }
        std::string path = args[0];
        const size_t slash = path.rfind('/');
        if (path.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos) path += ".lst";
        const bool append = args.size() > 1 && abbreviates(args[1], "APPEND", 3);
        if (!m_out.spool(path, append))
            m_out.line("SP2-0606: Cannot create SPOOL file \"" + path + "\"");
    }

    // Looks the object up in ALL_TAB_COLUMNS under the given owner, or the session user when none
    // is given. When nothing is found and no owner was given, a synonym with that name is followed
    // once. Quoted name parts keep their case; unquoted parts are upper-cased.
    Flow describeCommand(const std::string& rest) {
        std::string object = trim(rest);
        while (!object.empty() && object.back() == ';') object.pop_back();
        if (object.empty()) {
            m_out.line("Usage: DESCRIBE [schema.]object");
            return Flow::Next;
        }
        if (!m_conn.connected()) {
            m_out.line("SP2-0640: Not connected");
            return Flow::Next;
        }
        auto part = [](std::string s) {
            s = trim(s);
            if (s.size() >= 2 && s[0] == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
            return upper(s);
        };
        std::string owner, name = object;
        const size_t dot = object.find('.');
        if (dot != std::string::npos) {
            owner = part(object.substr(0, dot));
            name = object.substr(dot + 1);
        }
        name = part(name);
        const char* columnsSql =
            "SELECT COLUMN_NAME, NULLABLE, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE "
            "FROM ALL_TAB_COLUMNS WHERE OWNER = :1 AND TABLE_NAME = :2 ORDER BY COLUMN_ID";
        std::vector<Row> rows;
        OraError error;
        bool ok = m_conn.query(columnsSql, {owner.empty() ? m_conn.user() : owner, name}, rows, error);
        if (ok && rows.empty() && owner.empty()) {
            std::vector<Row> synonyms;
            ok = m_conn.query("SELECT TABLE_OWNER, TABLE_NAME FROM ALL_SYNONYMS WHERE SYNONYM_NAME = :1 "
                              "AND (OWNER = :2 OR OWNER = 'PUBLIC') ORDER BY DECODE(OWNER, 'PUBLIC', 2, 1)",
                              {name, m_conn.user()}, synonyms, error);
            // Only the first synonym row is used, and the ORDER BY puts the user's own synonym
            // before a PUBLIC one.
            if (ok && !synonyms.empty() && synonyms[0][0] && synonyms[0][1])
                ok = m_conn.query(columnsSql, {*synonyms[0][0], *synonyms[0][1]}, rows, error);
        }
        if (!ok) {
            m_out.line("ERROR:");
            m_out.line(error.message);
            m_out.line("");
            return sqlFailed(error.code);
        }
        if (rows.empty()) {
            m_out.line("ERROR:");
            m_out.line("ORA-04043: object " + object + " does not exist");
            m_out.line("");
            return sqlFailed(4043);
        }
        m_out.line(" " + padRight("Name", 41) + " " + padRight("Null?", 8) + " Type");
        m_out.line(" " + std::string(41, '-') + " " + std::string(8, '-') + " " + std::string(28, '-'));
        for (const auto& r : rows) {
            const std::string type = r[2].value_or("");
            const std::string length = r[3].value_or("");
            std::string shown = type;
            // NUMBER shows (p,s) when the scale is not 0, (p) when it is 0 or missing, and (38)
            // for scale 0 without precision. FLOAT shows its precision, and character and RAW
            // types show their length.
            if (type == "NUMBER") {
                if (r[4] && r[5] && *r[5] != "0") shown += "(" + *r[4] + "," + *r[5] + ")";
                else if (r[4]) shown += "(" + *r[4] + ")";
                else if (r[5] && *r[5] == "0") shown += "(38)";
            } else if (type == "FLOAT" && r[4]) {
                shown += "(" + *r[4] + ")";
            } else if (type == "VARCHAR2" || type == "CHAR" || type == "NCHAR" || type == "NVARCHAR2" ||
                       type == "RAW" || type == "VARCHAR") {
                shown += "(" + length + ")";
            }
            // NULLABLE = 'N' marks a NOT NULL column.
            const bool notNull = r[1] && *r[1] == "N";
            m_out.line(rtrim(" " + padRight(r[0].value_or(""), 41) + " " + padRight(notNull ? "NOT NULL" : "", 8) +
                             " " + shown));
        }
        m_out.line("");
        return Flow::Next;
    }

    // Only SQLERROR is acted on; OSERROR is accepted and ignored, and CONTINUE resets to the
    // defaults. EXIT takes an optional code word or number and an optional COMMIT or ROLLBACK,
    // e.g. "WHENEVER SQLERROR EXIT SQL.SQLCODE ROLLBACK". A bad word leaves the previous setting
    // in place.
    void wheneverCommand(const std::vector<std::string>& args) {
        if (args.size() < 2) {
            m_out.line("Usage: WHENEVER SQLERROR {EXIT [SUCCESS|FAILURE|WARNING|n|SQL.SQLCODE] [COMMIT|ROLLBACK] | CONTINUE}");
            return;
        }
        const std::string what = upper(args[0]);
        if (what == "OSERROR") return;  // accepted; operating system errors are not watched
        if (what != "SQLERROR") {
            m_out.line("SP2-0734: unknown command beginning \"WHENEVER " + args[0] + "\" - rest of line ignored.");
            return;
        }
        const std::string action = upper(args[1]);
        Whenever w;
        if (action == "CONTINUE") {
            m_onError = w;
            return;
        }
        if (action != "EXIT") {
            m_out.line("SP2-0734: unknown command beginning \"WHENEVER SQLERROR " + args[1] + "\" - rest of line ignored.");
            return;
        }
        w.exit = true;
        size_t k = 2;
        if (k < args.size()) {
            const std::string code = upper(args[k]);
            bool used = true;
            if (code == "SUCCESS") w.kind = Whenever::Success;
            else if (code == "FAILURE") w.kind = Whenever::Failure;
            else if (code == "WARNING") w.kind = Whenever::Warning;
            else if (code == "SQL.SQLCODE") w.kind = Whenever::SqlCode;
            else if (!code.empty() && code.find_first_not_of("0123456789") == std::string::npos) {
                w.kind = Whenever::Number;
                w.number = std::atoi(code.c_str());
            } else used = false;
            // A word that is not a code is tried next as COMMIT or ROLLBACK, so "EXIT ROLLBACK"
            // keeps the FAILURE default.
            if (used) ++k;
        }
        if (k < args.size()) {
            const std::string end = upper(args[k]);
            if (end == "ROLLBACK") w.commit = false;
            else if (end != "COMMIT") {
                m_out.line("SP2-0734: unknown command beginning \"WHENEVER SQLERROR EXIT " + args[k] +
                           "\" - rest of line ignored.");
                return;
            }
        }
        m_onError = w;
    }

    // Each argument can set the code or the commit choice, with later ones winning; a trailing ';'
    // is ignored. SQL.SQLCODE uses the last failed statement's code modulo 256, and numbers keep
    // their low 8 bits. Any other word prints a message and the run continues.
    Flow exitCommand(const std::vector<std::string>& args) {
        int code = 0;
        bool commit = true;
        for (const auto& a : args) {
            std::string v = upper(a);
            while (!v.empty() && v.back() == ';') v.pop_back();
            if (v == "SUCCESS") code = 0;
            else if (v == "FAILURE") code = 1;
            else if (v == "WARNING") code = 2;
            else if (v == "SQL.SQLCODE") code = m_lastCode % 256;
            else if (v == "COMMIT") commit = true;
            else if (v == "ROLLBACK") commit = false;
            else if (!v.empty() && v.find_first_not_of("0123456789") == std::string::npos) code = std::atoi(v.c_str()) & 255;
            else {
                m_out.line("SP2-0584: EXIT variable \"" + a + "\" was non-numeric");
                return Flow::Next;
            }
        }
        m_conn.logoff(commit);
        m_exitCode = code;
        return Flow::Exit;
    }

    // SHOW USER prints the user name kept by Connection. SHOW ERRORS lists USER_ERRORS as
    // LINE/POSITION and text, and reports "No errors." also when not connected or when the query
    // fails.
    void showCommand(const std::vector<std::string>& args) {
        const std::string what = args.empty() ? std::string() : upper(args[0]);
        if (what == "USER") {
            m_out.line("USER is \"" + m_conn.user() + "\"");
        } else if (abbreviates(what, "ERRORS", 3)) {
            std::vector<Row> rows;
            OraError error;
            if (m_conn.connected() &&
                m_conn.query("SELECT LINE || '/' || POSITION, TEXT FROM USER_ERRORS ORDER BY NAME, TYPE, SEQUENCE", {},
                             rows, error) &&
                !rows.empty()) {
                m_out.line("LINE/COL ERROR");
                m_out.line("-------- -----------------------------------------------------------------");
                for (const auto& r : rows) m_out.line(padRight(r[0].value_or(""), 8) + " " + r[1].value_or(""));
            } else {
                m_out.line("No errors.");
            }
        } else {
            m_out.line("SP2-0158: unknown SHOW option \"" + (args.empty() ? std::string() : args[0]) + "\"");
        }
    }

    // Declared first, so it is built before the other members and destroyed last, after Output has
    // closed its spool.
    Connection m_conn;
    Output m_out;
    Settings m_set;
    Whenever m_onError;
    std::map<std::string, std::string> m_defines;
    // The last statement, run again by a lone "/".
    Buffer m_last;
    bool m_interactiveTerminal;
    // Exit code set by EXIT or WHENEVER; run returns it only when the run stopped early.
    int m_exitCode = 0;
    // Error code of the last failed statement, for SQL.SQLCODE.
    int m_lastCode = 0;
};

}  // namespace

// argv[0] is the logon string; argv[1], if present, is the script, with one leading '@' removed,
// and the remaining words become script arguments. The library is loaded before the Runner is
// built, since its Connection needs the OCI environment. Returns 2 with no arguments, 1 when the
// library cannot be loaded, and otherwise the run's result.
int runSqlCommand(int argc, char** argv) {
    if (argc < 1) {
        std::fprintf(stderr, "usage: orvixdb sql USER/PASSWORD[@DATABASE] [@FILE | FILE] [ARGUMENTS...]\n");
        return 2;
    }
    std::string script;
    std::vector<std::string> args;
    if (argc > 1) {
        script = argv[1];
        if (!script.empty() && script[0] == '@') script = script.substr(1);
        for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
    }
    OciLibrary library;
    std::string error;
    if (!library.load(error)) {
        std::fprintf(stderr, "orvixdb sql: %s\n", error.c_str());
        return 1;
    }
    Runner runner(library);
    return runner.run(argv[0], script, args);
}

}  // namespace orvixdb::sqlrunner
