// The statement's text: bind-variable names and where they occur, the text
// sent for parsing, and the position of a parse error.
#include "orvix/access/oraclequery.h"

#include "querysupport.h"

#include <algorithm>

namespace orvix {

using namespace querysupport;

namespace {

// Characters that continue a bind-variable name; any character above ASCII counts as one.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#') ||
           c == QLatin1Char('$') || c.unicode() >= 128;
}

} // namespace

// Names are compared in this form, upper case with a leading colon, so "id" and ":ID" both become
// ":ID".
QString TOracleQuery::normalizedVariableName(const QString &name)
{
    QString n = name.toUpper();
    if (!n.startsWith(QLatin1Char(':')))
        n.prepend(QLatin1Char(':'));
    return n;
}

std::vector<TOracleQuery::Occurrence> TOracleQuery::scanVariables(const QString &sqlText,
                                                                  bool keepDuplicates)
{
    enum State { Normal, Name, Quote, DoubleQuote, BlockComment, LineComment };
    // The appended line break ends a name or a line comment that reaches the end of the text; the
    // positions found still index into sqlText itself.
    const QString text = sqlText + QStringLiteral("\r\n");
    std::vector<Occurrence> found;
    State state = Normal;
    int nameStart = 0;
    auto record = [&](int end) {
        // A lone colon, as in PL/SQL's ":=", gives an empty name and is skipped. Without
        // keepDuplicates only the first occurrence of a name is kept. The stored position is the
        // first character after the colon.
        const QString name = text.mid(nameStart + 1, end - nameStart - 1).toUpper();
        if (name.isEmpty())
            return;
        const QString full = QLatin1Char(':') + name;
        if (!keepDuplicates)
            for (const Occurrence &o : found)
                if (o.name == full)
                    return;
        found.push_back({full, nameStart + 1});
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (state) {
        case Name:
            if (isNameChar(c))
                break;
            record(i);
            state = Normal;
            // The character that ended the name is then handled as normal text, so ":A:B" yields
            // both :A and :B.
            [[fallthrough]];
        case Normal:
            if (c == QLatin1Char(':')) {
                state = Name;
                nameStart = i;
            } else if (c == QLatin1Char('\'')) {
                // Colons inside string literals and double-quoted identifiers are not variables; a
                // doubled quote leaves the literal and enters it again, so its content stays
                // skipped.
                state = Quote;
            } else if (c == QLatin1Char('"')) {
                state = DoubleQuote;
            } else if (c == QLatin1Char('/') && i + 1 < text.size() &&
                       text.at(i + 1) == QLatin1Char('*')) {
                state = BlockComment;
                ++i;
            } else if (c == QLatin1Char('-') && i + 1 < text.size() &&
                       text.at(i + 1) == QLatin1Char('-')) {
                state = LineComment;
                ++i;
            }
            break;
        case Quote:
            if (c == QLatin1Char('\''))
                state = Normal;
            break;
        case DoubleQuote:
            if (c == QLatin1Char('"'))
                state = Normal;
            break;
        case BlockComment:
            if (c == QLatin1Char('*') && i + 1 < text.size() &&
                text.at(i + 1) == QLatin1Char('/')) {
                state = Normal;
                ++i;
            }
            break;
        case LineComment:
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                state = Normal;
            break;
        }
    }
    return found;
}

QString TOracleQuery::buildText() const
{
    QString text = SQL.join(QLatin1Char('\n'));
    const bool anySubst = std::any_of(
        m_variables.begin(), m_variables.end(), [](const auto &v) { return v->Type == otSubst; });
    if (anySubst) {
        const auto occurrences = scanVariables(text, true);
        // Replacing from the last occurrence backwards keeps the earlier positions valid, and text
        // put in by a value is never scanned for variables.
        for (auto it = occurrences.rbegin(); it != occurrences.rend(); ++it) {
            const TVariableData *v = findVariable(it->name);
            if (!v || v->Type != otSubst)
                continue;
            // A null or never-set substitution variable is replaced by nothing.
            const QString value = v->Indicators.empty() || v->Indicators[0] == -1
                                      ? QString()
                                      : QString::fromUtf8(v->Buffer.data(), v->ActualLength);
            // position - 1 is the colon, and the replaced length covers the colon and the name.
            text.replace(it->position - 1, it->name.size(), value);
        }
    }
    text = removeCR(text);
    // An empty statement is sent as a single space.
    if (text.isEmpty())
        text = QStringLiteral(" ");
    return text;
}

void TOracleQuery::errorPosition(const QByteArray &text, int offset, int &line, int &column)
{
    line = 1;
    int lineStart = 0;
    offset = std::clamp(offset, 0, int(text.size()));
    for (int i = 0; i < offset; ++i)
        if (text.at(i) == '\n') {
            ++line;
            lineStart = i + 1;
        }
    // Columns count characters, not bytes.
    column = 1 + int(QString::fromUtf8(text.constData() + lineStart, offset - lineStart).size());
}

} // namespace orvix
