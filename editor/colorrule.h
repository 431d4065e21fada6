// The colouring rules of the SQL editor: one TColorRule per keyword list,
// begin/end pair list or line-end marker list, gathered in TDrawRules. GUI-free:
// colours are plain 0xRRGGBB numbers so the rule compiler and the token producer
// can be tested without a window.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace orvix {

// 0xRRGGBB.
using TRuleColor = quint32;

namespace RuleColors {
inline constexpr TRuleColor Black = 0x000000, Maroon = 0x800000, Green = 0x008000,
                            Olive = 0x808000, Navy = 0x000080, Purple = 0x800080,
                            Teal = 0x008080, Gray = 0x808080, Silver = 0xC0C0C0,
                            Red = 0xFF0000, Lime = 0x00FF00, Yellow = 0xFFFF00,
                            Blue = 0x0000FF, Fuchsia = 0xFF00FF, Aqua = 0x00FFFF,
                            White = 0xFFFFFF;
}

// Colour text of a list line: one of the 16 VGA names, or a hexadecimal RRGGBB
// (with an optional "#" or "$"); anything else is white.
TRuleColor ParseRuleColor(const QString &text);

enum class TKeyDrawingType : quint8 { dtKeyShow, dtEventDraw, dtBeginEnd, dtBeginLineEnd };

// One entry of the delimiter table: a begin/end pair, or a line-end key (End empty).
struct TDelimiter {
    QString Begin;
    QString End;
    TRuleColor Color = 0;
};

class TColorRule {
public:
    static constexpr int MaxDelimiters = 40;
    static constexpr int MaxDelimiterLength = 6;
    static constexpr int MaxColors = 41;

    // A compiled keyword: its text (upper-cased unless KeyCase) and colour number
    // (1-based index into ColorTable()).
    struct Keyword {
        QString Text;
        int ColorNumber = 0;
    };

    TColorRule() = default;
    TColorRule(const TColorRule &other) { Assign(other); }
    TColorRule &operator=(const TColorRule &other) { Assign(other); return *this; }

    // Copies drawing type, priority, KeyMaxHeight, KeyCase, Enabled, PartWord,
    // DefKeyColor and the three lists; the lists are recompiled.
    void Assign(const TColorRule &source);

    quint8 ZOrder() const { return m_zOrder; }
    void setZOrder(quint8 value) { m_zOrder = value; }
    const QStringList &Keywords() const { return m_keywords; }
    void setKeywords(const QStringList &lines);
    const QStringList &KeyBegEndLst() const { return m_begEnd; }
    void setKeyBegEndLst(const QStringList &lines);
    const QStringList &KeyLineEndLst() const { return m_lineEnd; }
    void setKeyLineEndLst(const QStringList &lines);
    int KeyMaxHeight() const { return m_keyMaxHeight; }
    void setKeyMaxHeight(int value) { m_keyMaxHeight = value; }
    TKeyDrawingType KeyDrawingType() const { return m_type; }
    void setKeyDrawingType(TKeyDrawingType value);
    bool KeyCase() const { return m_keyCase; }
    void setKeyCase(bool value);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool value) { m_enabled = value; }
    bool PartWord() const { return m_partWord; }
    void setPartWord(bool value) { m_partWord = value; invalidate(); }
    TRuleColor DefKeyColor() const { return m_defKeyColor; }
    void setDefKeyColor(TRuleColor value);

    // Compiled form, rebuilt on demand after any change that affects it.
    const std::vector<Keyword> &CompiledKeywords() const;
    const std::vector<TRuleColor> &ColorTable() const;
    TRuleColor KeywordColor(const Keyword &k) const { return ColorTable()[k.ColorNumber - 1]; }
    // The delimiter table in force for this rule's drawing type: the line-end keys
    // for dtBeginLineEnd, else the begin/end pairs.
    const std::vector<TDelimiter> &Delimiters() const;
    // Whole-word keywords without separator characters, for hash lookup:
    // keyword text -> colour (the last list entry wins, as in the merge).
    const QHash<QString, TRuleColor> &WordTable() const;
    // Keywords that contain separators (or all of them under PartWord): searched
    // as substrings.
    const std::vector<Keyword> &SubstringKeywords() const;
    bool HasContent() const;

private:
    void invalidate() { m_compiled = false; }
    void compile() const;

    quint8 m_zOrder = 0;
    QStringList m_keywords, m_begEnd, m_lineEnd;
    int m_keyMaxHeight = 1;
    TKeyDrawingType m_type = TKeyDrawingType::dtBeginEnd;
    bool m_keyCase = false;
    bool m_enabled = true;
    bool m_partWord = false;
    TRuleColor m_defKeyColor = RuleColors::Red;

    mutable bool m_compiled = false;
    mutable std::vector<Keyword> m_compiledKeywords;
    mutable std::vector<TRuleColor> m_colorTable;
    mutable std::vector<TDelimiter> m_delimiters;
    mutable QHash<QString, TRuleColor> m_wordTable;
    mutable std::vector<Keyword> m_substringKeywords;
};

// Word separators of keyword matching: "," and "%", and everything outside
// "*".."9", "!".."&", "<".."Z" and "_".."z". "." is no separator.
inline bool IsKeySeparator(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c == u',' || c == u'%')
        return true;
    return !((c >= u'*' && c <= u'9') || (c >= u'!' && c <= u'&') || (c >= u'<' && c <= u'Z')
             || (c >= u'_' && c <= u'z'));
}

// The ordered rule collection of one editor.
class TDrawRules {
public:
    TDrawRules() = default;
    TDrawRules(const TDrawRules &other) { Assign(other); }
    TDrawRules &operator=(const TDrawRules &other) { Assign(other); return *this; }
    void Assign(const TDrawRules &source);

    TColorRule &Add();
    int Count() const { return int(m_rules.size()); }
    TColorRule &Items(int i) { return *m_rules[size_t(i)]; }
    const TColorRule &Items(int i) const { return *m_rules[size_t(i)]; }
    void Clear() { m_rules.clear(); }
    // Bulk operations switch colouring off and on through every rule's Enabled.
    void SetAllEnabled(bool enabled);

private:
    std::vector<std::unique_ptr<TColorRule>> m_rules;
};

} // namespace orvix
