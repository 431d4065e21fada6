/*
 * Turns the text being scanned into coloured runs for painting. Produce clears its state, then
 * collects tokens in a fixed order: hot spots, tabs, the caret-line reset, each enabled rule in
 * list order, and finally the selection. Every token carries an absolute document position
 * (ScanStart plus its offset in Text). merge() writes the tokens into one cell per character,
 * where a token of equal or higher kind overwrites a cell, and then joins equal neighbouring cells
 * into runs. The scratch vectors are members reused across calls, and the returned runs reference
 * stays valid only until the next Produce. The free functions compute the line range to scan and
 * locate hot-spot text under the pointer.
 */
#include "editor/colorruns.h"

#include <algorithm>
#include <climits>

namespace orvix {

void TColorRunProducer::add(const TScanInput &in, int start, int end, TRuleColor color,
                            quint8 kind, quint8 keyword)
{
    // Tokens never reach outside the scanned text: a selection of the whole
    // document must not make the merge work grow with the document.
    const int lo = in.ScanStart;
    // With ScanStart 100 and 50 characters the limits are 100..149, so a token spanning 90..120 is
    // stored as 100..120.
    const int hi = in.ScanStart + int(in.Text.size()) - 1;
    start = std::max(start, lo);
    end = std::min(end, hi);
    if (start > end)
        return;
    m_tokens.push_back({start, end, color, kind, keyword});
    // m_low and m_high track the span of all tokens; merge() sizes its cell array from this span.
    m_low = m_low < 0 ? start : std::min(m_low, start);
    m_high = std::max(m_high, end);
}

void TColorRunProducer::produceHotSpots(const TScanInput &in)
{
    const THotSpot &hs = in.HotSpot;
    qsizetype pos = 0;
    for (;;) {
        // Pairs are found left to right; each search restarts after the previous end marker, so
        // pairs never nest.
        const qsizetype b = in.Text.indexOf(hs.BeginChar, pos);
        if (b < 0)
            return;
        const qsizetype e = in.Text.indexOf(hs.EndChar, b + 1);
        if (e < 0)
            return;  // a begin marker without end marker gives nothing
        const int base = in.ScanStart;
        add(in, base + int(b), base + int(b), hs.MarkerColor, TokenKind::HotSpotMarker, 0);
        // Adjacent markers, as in "[]", make this an empty range, which add() discards.
        add(in, base + int(b) + 1, base + int(e) - 1, hs.Color, TokenKind::HotSpotText, 0);
        add(in, base + int(e), base + int(e), hs.MarkerColor, TokenKind::HotSpotMarker, 0);
        pos = e + 1;
    }
}

void TColorRunProducer::produceTabs(const TScanInput &in)
{
    for (qsizetype i = 0; i < in.Text.size(); ++i)
        if (in.Text[i] == u'\t')
            add(in, in.ScanStart + int(i), in.ScanStart + int(i), 0, TokenKind::Tab, 0);
}

void TColorRunProducer::produceKeywords(const TColorRule &rule, const TScanInput &in)
{
    QStringView text = in.Text;
    if (!rule.KeyCase()) {
        // The upper-cased copy is built once per Produce, since m_upperReady is reset there, and
        // is shared by every rule without KeyCase.
        if (!m_upperReady) {
            // Character by character, so offsets stay those of the text.
            m_upper.resize(in.Text.size());
            QChar *out = m_upper.data();
            for (qsizetype i = 0; i < in.Text.size(); ++i)
                out[i] = in.Text[i].toUpper();
            m_upperReady = true;
        }
        text = m_upper;
    }
    const int base = in.ScanStart;
    const qsizetype n = text.size();

    const auto &words = rule.WordTable();
    if (!words.isEmpty()) {
        qsizetype i = 0;
        while (i < n) {
            while (i < n && IsKeySeparator(text[i]))
                ++i;
            const qsizetype start = i;
            while (i < n && !IsKeySeparator(text[i]))
                ++i;
            // Only reached when trailing separators brought i to n, so the loop then ends.
            if (i == start)
                continue;
            // fromRawData wraps the characters without copying; the wrapper is used only while the
            // text it points into is unchanged.
            const QString word = QString::fromRawData(text.data() + start, i - start);
            const auto it = words.constFind(word);
            if (it != words.constEnd())
                add(in, base + int(start), base + int(i) - 1, it.value(), rule.ZOrder(), 1);
        }
    }

    for (const TColorRule::Keyword &k : rule.SubstringKeywords()) {
        const qsizetype len = k.Text.size();
        const TRuleColor colour = rule.KeywordColor(k);
        qsizetype from = 0;
        for (;;) {
            // Matches that overlap are not found again: after an accepted match the search resumes
            // at its end, otherwise one character further.
            const qsizetype p = text.indexOf(k.Text, from);
            if (p < 0)
                break;
            const bool before = p == 0 || IsKeySeparator(text[p - 1]);
            const bool after = p + len >= n || IsKeySeparator(text[p + len]);
            // PartWord accepts a match inside a word; otherwise both neighbours must be separators
            // or the text's edges.
            if (rule.PartWord() || (before && after)) {
                add(in, base + int(p), base + int(p + len) - 1, colour, rule.ZOrder(), 1);
                from = p + len;
            } else {
                from = p + 1;
            }
        }
    }
}

// Begin/end pairs (block comments, literals) and, with toLineEnd, keys that
// colour to the end of their line. The end string is searched after the whole
// begin string and scanning resumes after the whole end string, so "/*/" opens
// a comment and "*/*" does not open a second one.
void TColorRunProducer::produceBeginEnd(const TColorRule &rule, const TScanInput &in,
                                        bool toLineEnd)
{
    const auto &table = rule.Delimiters();
    if (table.empty())
        return;
    const QStringView text = in.Text;
    const int base = in.ScanStart;
    // One cached next-begin position per table entry, so each begin string is searched again only
    // after pos has moved past its cached hit.
    m_nextBegin.assign(table.size(), -2);  // -2: not searched yet, -1: none left
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype best = -1;
        size_t entry = 0;
        for (size_t i = 0; i < table.size(); ++i) {
            qsizetype &next = m_nextBegin[i];
            if (next == -2 || (next >= 0 && next < pos))
                next = text.indexOf(table[i].Begin, pos);
            // The earliest begin wins; on a tie the entry listed first is kept because the
            // comparison is strict.
            if (next >= 0 && (best < 0 || next < best)) {
                best = next;
                entry = i;
            }
        }
        if (best < 0)
            return;
        const TDelimiter &d = table[entry];
        const qsizetype afterBegin = best + d.Begin.size();
        if (toLineEnd) {
            qsizetype nl = text.indexOf(u'\n', afterBegin);
            // The newline itself is not coloured; a key without a following newline colours to the
            // end of the text.
            const qsizetype last = nl < 0 ? text.size() - 1 : nl - 1;
            add(in, base + int(best), base + int(last), d.Color, rule.ZOrder(), 0);
            if (nl < 0)
                return;
            pos = nl + 1;
        } else {
            const qsizetype e = text.indexOf(d.End, afterBegin);
            if (e < 0)
                return;  // unterminated: nothing more from this rule in this pass
            const qsizetype last = e + d.End.size() - 1;
            add(in, base + int(best), base + int(last), d.Color, rule.ZOrder(), 0);
            // Scanning resumes after the whole end string, so text inside a closed pair is never
            // taken as a new begin.
            pos = std::max(e + d.End.size(), afterBegin);
        }
    }
}

void TColorRunProducer::produceEvent(const TColorRule &rule, const TScanInput &in)
{
    // A rule of this type produces nothing without a handler or with ColorLimMax at zero.
    if (in.ColorLimMax <= 0 || !in.OnDraw)
        return;
    m_eventBuffer.assign(size_t(in.ColorLimMax), TKeyDescr{});
    int count = 0;
    in.OnDraw(rule, in.Text, m_eventBuffer, count);
    // The handler reports its own count; it is clamped to the buffer size, so a negative or
    // oversized count cannot read past the entries.
    count = std::clamp(count, 0, in.ColorLimMax);
    for (int i = 0; i < count; ++i) {
        const TKeyDescr &t = m_eventBuffer[size_t(i)];
        // A handler token with Kind 0 takes the rule's ZOrder as its priority; offsets from the
        // handler are relative to Text.
        const quint8 kind = t.Kind != 0 ? t.Kind : rule.ZOrder();
        add(in, in.ScanStart + t.Start, in.ScanStart + t.End, t.Color, kind, 0);
    }
}

void TColorRunProducer::merge()
{
    m_runs.clear();
    if (m_low < 0)
        return;
    // The work here grows with the token span rather than the document, which is why add() clamps
    // tokens to the scanned text.
    const size_t width = size_t(m_high - m_low + 1);
    // The cell array only grows; only the first width cells are cleared and used.
    if (m_cells.size() < width + 2)
        m_cells.resize(width + 2);
    std::fill_n(m_cells.begin(), width, Cell{0, 0, 0, 0});
    for (const TKeyDescr &t : m_tokens) {
        for (int c = t.Start; c <= t.End; ++c) {
            Cell &cell = m_cells[size_t(c - m_low)];
            // Ties go to the later token, so the selection, added last, covers rule colours of
            // equal kind. With 10..14 kind 2 red and then 12..20 kind 1 blue the result is 10..14
            // red and 15..20 blue.
            if (t.Kind >= cell.Kind)
                cell = {t.Color, t.Kind, t.Keyword, 1};
        }
    }
    size_t i = 0;
    while (i < width) {
        const Cell first = m_cells[i];
        size_t j = i + 1;
        while (j < width) {
            const Cell &c = m_cells[j];
            if (c.Color != first.Color || c.Kind != first.Kind || c.Keyword != first.Keyword
                || c.Set != first.Set)
                break;
            ++j;
        }
        // Cells that no token touched break runs but produce none.
        if (first.Set)
            m_runs.push_back({m_low + int(i), m_low + int(j) - 1, first.Color, first.Kind,
                              first.Keyword});
        i = j;
    }
}

const std::vector<TKeyDescr> &TColorRunProducer::Produce(const TDrawRules &rules,
                                                         const TScanInput &in)
{
    m_tokens.clear();
    m_low = m_high = -1;
    // The upper-cased copy belongs to the previous text and must be rebuilt.
    m_upperReady = false;
    if (in.Text.isEmpty()) {
        m_runs.clear();
        return m_runs;
    }
    const THotSpot &hs = in.HotSpot;
    // Hot spots need both the Active flag and a begin character.
    if (hs.Active && !hs.BeginChar.isNull())
        produceHotSpots(in);
    if (in.AcceptsTabs)
        produceTabs(in);
    // When the caret is at the line start the range is empty and add() drops it.
    if (in.CaretLineReset)
        add(in, in.CaretLineStart, in.CaretPos - 1, in.FontColor, TokenKind::CaretLineReset, 0);
    // Rule order matters: when rules give the same priority to a character, the later rule's
    // colour wins in merge().
    for (int r = 0; r < rules.Count(); ++r) {
        const TColorRule &rule = rules.Items(r);
        if (!rule.Enabled())
            continue;
        switch (rule.KeyDrawingType()) {
        case TKeyDrawingType::dtKeyShow: produceKeywords(rule, in); break;
        case TKeyDrawingType::dtBeginEnd: produceBeginEnd(rule, in, false); break;
        case TKeyDrawingType::dtBeginLineEnd: produceBeginEnd(rule, in, true); break;
        case TKeyDrawingType::dtEventDraw: produceEvent(rule, in); break;
        }
    }
    if (in.SelLength > 0)
        add(in, in.SelStart, in.SelStart + in.SelLength - 1, 0, TokenKind::Selection, 0);
    merge();
    return m_runs;
}

TScanRange ComputeScanRange(const TLineGeometry &lines, int firstChosen, int lastChosen,
                            int keyMaxHeight, bool hasRules)
{
    TScanRange r;
    const int above = hasRules ? std::max(keyMaxHeight, 1) - 1 : 0;
    r.StartLine = std::max(0, firstChosen - above);
    r.Start = lines.LineStart(r.StartLine);
    r.End = lines.LineStart(lastChosen) + lines.LineLength(lastChosen);
    // The first chosen line for which LineFits is false cuts the range at that line's start.
    for (int line = firstChosen; line <= lastChosen; ++line) {
        if (!lines.LineFits(line)) {
            r.End = lines.LineStart(line);
            break;
        }
    }
    return r;
}

bool IsOverHotSpot(QStringView lineFromPointer, QChar beginChar, QChar endChar)
{
    const qsizetype e = lineFromPointer.indexOf(endChar);
    if (e < 0)
        return false;
    const qsizetype b = lineFromPointer.indexOf(beginChar);
    // True when an end marker follows the pointer with no begin marker before it, as in
    // "abc]def[", or when both markers are the same character.
    return b < 0 || e < b || beginChar == endChar;
}

QString HotSpotTextAt(QStringView line, int column, QChar beginChar, QChar endChar)
{
    // For "see [ref] x" at column 6, the begin is found at 4 and the end at 8, so the result is
    // "ref".
    const qsizetype b = column > 0 ? line.lastIndexOf(beginChar, column - 1) : -1;
    qsizetype e = line.indexOf(endChar, column);
    // A missing end marker extends the text to the line's end, and a missing begin marker starts
    // it at column 0.
    if (e < 0)
        e = line.size();
    const qsizetype from = b + 1;
    return line.mid(from, std::max<qsizetype>(0, e - from)).toString();
}

} // namespace orvix
