/*
 * Implements the search engine over a TSearchTarget: FindInText does the matching, the four
 * commands move the target's selection and edit through it, and the static helpers build the texts
 * passed to the ShowMessage and Confirm callbacks. Without ShowMessage messages are silent;
 * without Confirm every question counts as yes.
 */
#include "editor/findreplace.h"

namespace orvix {

namespace {

// Upper-cases one UTF-16 unit at a time, so the result has exactly the length of s, unlike
// QString::toUpper, which can lengthen a string.
QString upperCopy(QStringView s)
{
    QString out(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        out[i] = s[i].toUpper();
    return out;
}

} // namespace

int FindInText(QStringView text, QStringView term, int from, bool caseSensitive)
{
    if (term.isEmpty() || from < 0 || from > text.size())
        return -1;
    if (caseSensitive)
        return int(text.indexOf(term, from));
    // Upper-casing keeps the length, so offsets stay those of the text.
    const QString upperTerm = upperCopy(term);
    const qsizetype n = text.size(), m = upperTerm.size();
    const QChar first = upperTerm[0];
    // The loop stops once fewer than m characters remain, so from == text.size() finds nothing.
    // Example: text "aBc", term "bc" gives "BC"; at i = 1 'B' matches, then 'c' upper-cased
    // matches 'C', so 1 is returned.
    for (qsizetype i = from; i + m <= n; ++i) {
        if (text[i].toUpper() != first)
            continue;
        qsizetype k = 1;
        while (k < m && text[i + k].toUpper() == upperTerm[k])
            ++k;
        if (k == m)
            return int(i);
    }
    return -1;
}

QString TFindReplace::NotFoundMessage(const QString &term)
{
    return term + QStringLiteral(" not found.");
}

QString TFindReplace::ReplacedMessage(const QString &term, const QString &replacement, int count)
{
    return term + QStringLiteral(" replaced with ") + replacement + QStringLiteral(" in ")
           + QString::number(count) + QStringLiteral(" place(s).");
}

QString TFindReplace::ConfirmMessage(const QString &term)
{
    return QStringLiteral("Replace this instance of ") + term + QStringLiteral("?");
}

void TFindReplace::message(const QString &text) const
{
    if (ShowMessage)
        ShowMessage(text);
}

bool TFindReplace::confirm(const QString &text) const
{
    return Confirm ? Confirm(text) : true;
}

bool TFindReplace::FindFirst(TSearchTarget &target, const TSearchOptions &o) const
{
    if (o.FindText.isEmpty())
        return false;
    // The selection collapses to its start first, so a failed search leaves only the caret; no
    // message is shown.
    target.Select(target.SelStart(), 0);
    const int p = FindInText(target.Text(), o.FindText, 0, o.CaseSensitive);
    if (p < 0)
        return false;
    target.Select(p, int(o.FindText.size()));
    return true;
}

bool TFindReplace::FindNext(TSearchTarget &target, const TSearchOptions &o) const
{
    if (o.FindText.isEmpty())
        return false;
    // Starting at the selection's end skips the current match and any overlapping one: in "aaa"
    // with "aa" selected at 0, the search starts at 2 and finds nothing.
    const int from = target.SelStart() + target.SelLength();
    const int p = FindInText(target.Text(), o.FindText, from, o.CaseSensitive);
    if (p < 0) {
        message(NotFoundMessage(o.FindText));
        return false;
    }
    target.Select(p, int(o.FindText.size()));
    return true;
}

bool TFindReplace::Replace(TSearchTarget &target, const TSearchOptions &o) const
{
    if (o.FindText.isEmpty() || target.SelLength() == 0)
        return false;
    // Only an occurrence of the search text is replaced, not whatever happens
    // to be selected.
    const QString selected = target.SelText();
    // The selection must be exactly one occurrence: found at offset 0 and of the term's length;
    // without case sensitivity, a selected "abc" matches "ABC".
    if (FindInText(selected, o.FindText, 0, o.CaseSensitive) != 0
        || selected.size() != o.FindText.size())
        return false;
    if (o.Verify && !confirm(ConfirmMessage(o.FindText)))
        return false;
    target.ReplaceSelection(o.ReplaceText);
    return true;
}

int TFindReplace::ReplaceAll(TSearchTarget &target, const TSearchOptions &o) const
{
    // An empty search text matches everywhere and would never finish.
    if (o.FindText.isEmpty())
        return 0;
    // Colouring stays off for the whole run and is switched back on before the message.
    target.SetColoring(false);
    target.Select(0, 0);
    if (!o.Verify)
        target.BeginBulkEdit();
    // The text after the current position is never touched by earlier
    // replacements, so one snapshot serves the whole run; delta maps its offsets
    // to the editor's.
    const QString snapshot = target.Text();
    const int termLength = int(o.FindText.size());
    const int growth = int(o.ReplaceText.size()) - termLength;
    int delta = 0;
    int count = 0;
    int from = 0;
    for (;;) {
        const int p = FindInText(snapshot, o.FindText, from, o.CaseSensitive);
        if (p < 0)
            break;
        // Example: term "ab", replacement "xyz", growth 1; in snapshot "ab ab" the match at 0 is
        // replaced and delta becomes 1, so the match at snapshot offset 3 is selected at 4.
        target.Select(p + delta, termLength);
        // The search resumes after the match in the snapshot, never inside inserted text, so
        // replacing "a" with "aa" still ends. A declined match adds nothing to delta.
        from = p + termLength;
        if (o.Verify && !confirm(ConfirmMessage(o.FindText)))
            continue;
        target.ReplaceSelection(o.ReplaceText);
        delta += growth;
        ++count;
    }
    if (!o.Verify)
        target.EndBulkEdit();
    target.SetColoring(true);
    message(count > 0 ? ReplacedMessage(o.FindText, o.ReplaceText, count)
                      : NotFoundMessage(o.FindText));
    return count;
}

} // namespace orvix
