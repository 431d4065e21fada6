/*
 * Turns the text of a rule's three lists into lookup tables and parses the colour text those lists
 * carry. A TColorRule keeps its raw lists and settings; every setter that affects matching clears
 * a flag, and the next call to any compiled accessor rebuilds all tables in compile(). Keywords
 * end up either in a whole-word hash or in a substring list, each with a colour drawn from a small
 * per-rule colour table. Delimiter lines become begin/end pairs or line-end keys, depending on the
 * drawing type. TDrawRules owns its rules through unique_ptr, so a reference returned by Add or
 * Items stays valid while later rules are added.
 */
#include "editor/colorrule.h"

#include <array>

namespace orvix {

TRuleColor ParseRuleColor(const QString &text)
{
    static const std::array<std::pair<const char *, TRuleColor>, 16> names{{
        {"BLACK", RuleColors::Black}, {"MAROON", RuleColors::Maroon},
        {"GREEN", RuleColors::Green}, {"OLIVE", RuleColors::Olive},
        {"NAVY", RuleColors::Navy}, {"PURPLE", RuleColors::Purple},
        {"TEAL", RuleColors::Teal}, {"GRAY", RuleColors::Gray},
        {"SILVER", RuleColors::Silver}, {"RED", RuleColors::Red},
        {"LIME", RuleColors::Lime}, {"YELLOW", RuleColors::Yellow},
        {"BLUE", RuleColors::Blue}, {"FUCHSIA", RuleColors::Fuchsia},
        {"AQUA", RuleColors::Aqua}, {"WHITE", RuleColors::White},
    }};
    // Only the first 10 characters of the trimmed, upper-cased text are compared or parsed, so
    // longer colour text is cut before matching.
    QString s = text.trimmed().toUpper().left(10);
    for (const auto &[name, color] : names)
        if (s == QLatin1String(name))
            return color;
    // The first "#" is removed wherever it stands, but "$" only when it leads; for example
    // "#ff8000" becomes "FF8000" and parses to 0xFF8000.
    const int hash = s.indexOf(u'#');
    if (hash >= 0)
        s.remove(hash, 1);
    if (s.startsWith(u'$'))
        s.remove(0, 1);
    bool ok = false;
    const uint value = s.toUInt(&ok, 16);
    // Unparsable or empty text falls back to white rather than failing.
    if (!ok || s.isEmpty())
        return RuleColors::White;
    // Bits above 0xFFFFFF are dropped, so "1FF0000" yields 0xFF0000.
    return TRuleColor(value & 0xFFFFFF);
}

void TColorRule::Assign(const TColorRule &source)
{
    // Self-assignment returns early, so the lists are not reassigned onto themselves.
    if (&source == this)
        return;
    m_type = source.m_type;
    m_zOrder = source.m_zOrder;
    m_keyMaxHeight = source.m_keyMaxHeight;
    m_keyCase = source.m_keyCase;
    m_enabled = source.m_enabled;
    m_partWord = source.m_partWord;
    m_defKeyColor = source.m_defKeyColor;
    // The lists go through their setters so that the copy's compiled tables are rebuilt on first
    // use rather than taken from the source.
    setKeywords(source.m_keywords);
    setKeyBegEndLst(source.m_begEnd);
    setKeyLineEndLst(source.m_lineEnd);
}

void TColorRule::setKeywords(const QStringList &lines)
{
    m_keywords = lines;
    invalidate();
}

void TColorRule::setKeyBegEndLst(const QStringList &lines)
{
    m_begEnd = lines;
    invalidate();
}

void TColorRule::setKeyLineEndLst(const QStringList &lines)
{
    m_lineEnd = lines;
    invalidate();
}

void TColorRule::setKeyDrawingType(TKeyDrawingType value)
{
    m_type = value;
    invalidate();
}

void TColorRule::setKeyCase(bool value)
{
    m_keyCase = value;
    invalidate();
}

void TColorRule::setDefKeyColor(TRuleColor value)
{
    m_defKeyColor = value;
    invalidate();
}

const std::vector<TColorRule::Keyword> &TColorRule::CompiledKeywords() const
{
    // Each compiled accessor compiles lazily; a reference it returns is only current until the
    // next change that invalidates the rule.
    compile();
    return m_compiledKeywords;
}

const std::vector<TRuleColor> &TColorRule::ColorTable() const
{
    compile();
    return m_colorTable;
}

const std::vector<TDelimiter> &TColorRule::Delimiters() const
{
    compile();
    return m_delimiters;
}

const QHash<QString, TRuleColor> &TColorRule::WordTable() const
{
    compile();
    return m_wordTable;
}

const std::vector<TColorRule::Keyword> &TColorRule::SubstringKeywords() const
{
    compile();
    return m_substringKeywords;
}

bool TColorRule::HasContent() const
{
    compile();
    return !m_compiledKeywords.empty() || !m_delimiters.empty();
}

namespace {

QString colourPart(const QString &line, qsizetype from)
{
    // An empty string when the colour field would start past the line's end, for example after a
    // trailing ";".
    return from < line.size() ? line.mid(from).trimmed() : QString();
}

// Begin/end pairs: "begin;end[;colour]". A line whose first ";" is missing or
// first ends the table.
std::vector<TDelimiter> compileBeginEnd(const QStringList &lines, TRuleColor defColor)
{
    std::vector<TDelimiter> table;
    for (qsizetype i = 0; i < lines.size() && i < TColorRule::MaxDelimiters; ++i) {
        const QString &line = lines[i];
        const qsizetype semi = line.indexOf(u';');
        // A ";" at index 0 means an empty begin string, which ends the table just like a missing
        // ";".
        if (semi < 1)
            break;
        TDelimiter d;
        // Begin and End are each cut to MaxDelimiterLength (6) characters.
        d.Begin = line.left(semi).left(TColorRule::MaxDelimiterLength);
        const qsizetype endSemi = line.indexOf(u';', semi + 1);
        const qsizetype endLen = (endSemi < 0 ? line.size() : endSemi) - (semi + 1);
        d.End = line.mid(semi + 1, endLen).left(TColorRule::MaxDelimiterLength);
        // Without a second ";" the pair takes the rule's default colour.
        const QString colour = endSemi < 0 ? QString() : colourPart(line, endSemi + 1);
        d.Color = colour.isEmpty() ? defColor : ParseRuleColor(colour);
        table.push_back(d);
    }
    return table;
}

// Line-end keys: "key[;colour]"; a line starting with ";;" makes ";" the key.
std::vector<TDelimiter> compileLineEnd(const QStringList &lines, TRuleColor defColor)
{
    std::vector<TDelimiter> table;
    for (qsizetype i = 0; i < lines.size() && i < TColorRule::MaxDelimiters; ++i) {
        const QString &line = lines[i];
        const qsizetype semi = line.indexOf(u';');
        TDelimiter d;
        QString colour;
        // "--;GRAY" gives the key "--" in gray.
        if (semi >= 1) {
            d.Begin = line.left(semi);
            colour = colourPart(line, semi + 1);
        } else if (line.startsWith(QLatin1String(";;"))) {
            d.Begin = QStringLiteral(";");
            colour = colourPart(line, 2);
        } else {
            // With no usable ";" the whole line is the key, so ";x" becomes the key ";x".
            d.Begin = line;
        }
        d.Begin = d.Begin.left(TColorRule::MaxDelimiterLength);
        // An empty key, for example from a blank line, stops the table there; later lines are
        // ignored.
        if (d.Begin.isEmpty())
            break;
        d.Color = colour.isEmpty() ? defColor : ParseRuleColor(colour);
        table.push_back(d);
    }
    return table;
}

bool hasSeparator(const QString &s)
{
    for (QChar c : s)
        if (IsKeySeparator(c))
            return true;
    return false;
}

} // namespace

void TColorRule::compile() const
{
    // The tables are built once per change; the caches are mutable so const accessors can fill
    // them.
    if (m_compiled)
        return;
    m_compiledKeywords.clear();
    m_colorTable.clear();
    m_wordTable.clear();
    m_substringKeywords.clear();
    int previousNumber = 1;
    for (const QString &line : m_keywords) {
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype semi = line.indexOf(u';');
        // The key is the text before the first ";", taken as written, without trimming.
        QString key = semi < 0 ? line : line.left(semi);
        const QString colourText = semi < 0 ? QString() : line.mid(semi + 1).trimmed();
        const TRuleColor colour = colourText.isEmpty() ? m_defKeyColor : ParseRuleColor(colourText);
        // A blank key is skipped, and it claims no colour slot.
        if (key.trimmed().isEmpty())
            continue;
        // Without KeyCase the keys are upper-cased; the producer matches them against an
        // upper-cased copy of the text.
        if (!m_keyCase)
            key = key.toUpper();
        // Colours are numbered by first appearance: "SELECT;BLUE", "FROM;BLUE" and "WHERE" with
        // default red give the table [blue, red] and the numbers 1, 1 and 2.
        int number = 0;
        for (size_t i = 0; i < m_colorTable.size(); ++i)
            if (m_colorTable[i] == colour) {
                number = int(i) + 1;
                break;
            }
        if (number == 0) {
            if (int(m_colorTable.size()) < MaxColors) {
                m_colorTable.push_back(colour);
                number = int(m_colorTable.size());
            } else {
                number = previousNumber;  // table full: keep the previous keyword's colour
            }
        }
        previousNumber = number;
        m_compiledKeywords.push_back({key, number});
    }
    // Whole words go to a hash looked up once per word of the text; keywords with
    // separators inside need a substring search. When a rule mixes both, all are
    // searched as substrings so that overlaps resolve in list order.
    bool allWords = !m_partWord;
    // A single keyword containing a separator, or PartWord, moves the whole rule to substring
    // search.
    for (const Keyword &k : m_compiledKeywords)
        allWords = allWords && !hasSeparator(k.Text);
    for (const Keyword &k : m_compiledKeywords) {
        // Colour numbers are 1-based, hence the −1; a repeated key is overwritten in the hash, so
        // the later entry's colour wins.
        if (allWords)
            m_wordTable.insert(k.Text, m_colorTable[size_t(k.ColorNumber - 1)]);
        else
            m_substringKeywords.push_back(k);
    }
    // Only the table for the current drawing type is built; the other list is kept but not
    // compiled.
    m_delimiters = m_type == TKeyDrawingType::dtBeginLineEnd
                       ? compileLineEnd(m_lineEnd, m_defKeyColor)
                       : compileBeginEnd(m_begEnd, m_defKeyColor);
    m_compiled = true;
}

void TDrawRules::Assign(const TDrawRules &source)
{
    if (&source == this)
        return;
    // The copy is deep: each rule is copied through TColorRule's copy constructor, which
    // recompiles it on demand.
    m_rules.clear();
    for (const auto &rule : source.m_rules)
        m_rules.push_back(std::make_unique<TColorRule>(*rule));
}

TColorRule &TDrawRules::Add()
{
    // The new rule has the defaults from the header (begin/end type, enabled, red); the caller
    // configures it through the returned reference.
    m_rules.push_back(std::make_unique<TColorRule>());
    return *m_rules.back();
}

void TDrawRules::SetAllEnabled(bool enabled)
{
    // Enabled is not part of the compiled tables, so toggling it does not trigger recompilation.
    for (auto &rule : m_rules)
        rule->setEnabled(enabled);
}

} // namespace orvix
