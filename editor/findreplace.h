// Find and replace over one editor, GUI-free: the editor is reached through
// TSearchTarget, questions and messages through callbacks.
#pragma once

#include <QString>
#include <QStringView>

#include <functional>

namespace orvix {

class TSearchTarget {
public:
    virtual ~TSearchTarget() = default;
    // The whole text, lines joined by '\n' so offsets are the editor's positions.
    virtual QString Text() const = 0;
    virtual int SelStart() const = 0;
    virtual int SelLength() const = 0;
    virtual QString SelText() const = 0;
    // Selects [start, start + length); length 0 puts the caret at start.
    virtual void Select(int start, int length) = 0;
    // Replaces the selection; the caret ends after the inserted text.
    virtual void ReplaceSelection(const QString &text) = 0;
    virtual void SetColoring(bool on) = 0;
    // Replace All without questions groups its edits (one undo step).
    virtual void BeginBulkEdit() {}
    virtual void EndBulkEdit() {}
};

struct TSearchOptions {
    QString FindText;
    QString ReplaceText;
    bool CaseSensitive = false;
    bool Verify = false;
};

// First occurrence of term in text at or after from, or -1. Without caseSensitive
// both sides are upper-cased character by character. An empty term is never found.
int FindInText(QStringView text, QStringView term, int from, bool caseSensitive);

class TFindReplace {
public:
    std::function<void(const QString &)> ShowMessage;
    std::function<bool(const QString &)> Confirm;  // Yes: true

    // Searches the whole text from its start; selects the occurrence.
    bool FindFirst(TSearchTarget &target, const TSearchOptions &o) const;
    // Searches from right after the selection; "<term> not found." when absent.
    bool FindNext(TSearchTarget &target, const TSearchOptions &o) const;
    // Replaces the selection, only when it is an occurrence of the search text.
    bool Replace(TSearchTarget &target, const TSearchOptions &o) const;
    // Replaces every occurrence from the start; returns how many were replaced.
    int ReplaceAll(TSearchTarget &target, const TSearchOptions &o) const;

    static QString NotFoundMessage(const QString &term);
    static QString ReplacedMessage(const QString &term, const QString &replacement, int count);
    static QString ConfirmMessage(const QString &term);

private:
    void message(const QString &text) const;
    bool confirm(const QString &text) const;
};

} // namespace orvix
