// Turns the scanned stretch of an editor's text into coloured runs: every rule
// produces tokens, the tokens are merged character by character by priority
// (kind), and the merged cells are cut back into runs. GUI-free.
#pragma once

#include "editor/colorrule.h"

#include <QStringView>

#include <functional>
#include <vector>

namespace orvix {

// One token or run: zero-based offsets into the whole text, End inclusive.
struct TKeyDescr {
    qint32 Start = 0;
    qint32 End = 0;
    TRuleColor Color = 0;
    quint8 Kind = 0;     // merge priority: a rule's ZOrder, or one of TokenKind
    quint8 Keyword = 0;  // 1 for tokens found by keyword matching

    bool operator==(const TKeyDescr &) const = default;
};

namespace TokenKind {
inline constexpr quint8 CaretLineReset = 0;
inline constexpr quint8 HotSpotText = 252;
inline constexpr quint8 HotSpotMarker = 253;
inline constexpr quint8 Selection = 254;  // never drawn: keeps the selection's own highlight
inline constexpr quint8 Tab = 255;        // never drawn: keeps runs from spanning tabs
} // namespace TokenKind

// Clickable words: text between BeginChar and EndChar.
struct THotSpot {
    QChar BeginChar{char16_t(30)};
    QChar EndChar{char16_t(31)};
    TRuleColor Color = RuleColors::Blue;
    TRuleColor MarkerColor = RuleColors::White;  // the editor sets its window colour
    bool Active = false;
    bool Underlined = true;
};

// Supplies tokens for dtEventDraw rules: offsets relative to fromPos; the handler
// fills at most a.size() records and sets itemsCount.
using TDrawEvent = std::function<void(const TColorRule &sender, QStringView fromPos,
                                      std::vector<TKeyDescr> &a, int &itemsCount)>;

struct TScanInput {
    QStringView Text;   // the scanned text, whole lines joined by '\n', cut at the scan end
    int ScanStart = 0;  // offset of Text[0] in the whole text
    bool AcceptsTabs = true;
    THotSpot HotSpot;
    bool CaretLineReset = false;  // RedrawAlways
    int CaretLineStart = 0;
    int CaretPos = 0;
    TRuleColor FontColor = RuleColors::Black;
    int SelStart = 0;
    int SelLength = 0;
    int ColorLimMax = 0;
    TDrawEvent OnDraw;
};

class TColorRunProducer {
public:
    // Runs of the scanned range, in text order. The reference stays valid until
    // the next call; buffers are reused from call to call.
    const std::vector<TKeyDescr> &Produce(const TDrawRules &rules, const TScanInput &in);
    // The tokens of the last call, before merging (for inspection).
    const std::vector<TKeyDescr> &Tokens() const { return m_tokens; }

private:
    struct Cell {
        TRuleColor Color;
        quint8 Kind;
        quint8 Keyword;
        quint8 Set;
    };
    void add(const TScanInput &in, int start, int end, TRuleColor color, quint8 kind,
             quint8 keyword);
    void produceHotSpots(const TScanInput &in);
    void produceTabs(const TScanInput &in);
    void produceKeywords(const TColorRule &rule, const TScanInput &in);
    void produceBeginEnd(const TColorRule &rule, const TScanInput &in, bool toLineEnd);
    void produceEvent(const TColorRule &rule, const TScanInput &in);
    void merge();

    std::vector<TKeyDescr> m_tokens;
    std::vector<TKeyDescr> m_runs;
    std::vector<Cell> m_cells;
    std::vector<TKeyDescr> m_eventBuffer;
    std::vector<qsizetype> m_nextBegin;
    QString m_upper;
    bool m_upperReady = false;
    int m_low = -1;
    int m_high = -1;
};

// Which lines one paint scans: StartLine .. the line holding End, offsets
// [Start, End). A bottom line that does not fit whole is left out.
struct TScanRange {
    int StartLine = 0;
    int Start = 0;
    int End = 0;
};

class TLineGeometry {
public:
    virtual ~TLineGeometry() = default;
    virtual int LineStart(int line) const = 0;
    virtual int LineLength(int line) const = 0;  // without the line break
    // The line's top plus one character height lies above the client area's bottom.
    virtual bool LineFits(int line) const = 0;
};

// firstChosen..lastChosen are the lines to paint (the caret line alone, or the
// first visible line to the last line); keyMaxHeight is the first rule's.
TScanRange ComputeScanRange(const TLineGeometry &lines, int firstChosen, int lastChosen,
                            int keyMaxHeight, bool hasRules);

// Hot spots. lineFromPointer is the line's text from the character under the
// mouse pointer onwards.
bool IsOverHotSpot(QStringView lineFromPointer, QChar beginChar, QChar endChar);
// The clicked hot spot's text: after the nearest BeginChar before column, up to
// the character before the next EndChar.
QString HotSpotTextAt(QStringView line, int column, QChar beginChar, QChar endChar);

} // namespace orvix
