// The fixed rule sets of the program's editors.
#pragma once

#include "editor/colorrule.h"

#include <QStringList>

namespace orvix {

namespace SqlKeywords {
// The word lists, one keyword per entry, no colour part.
QStringList Operators();
QStringList LogicalWords();
QStringList PlsqlWords();
QStringList SqlWords();
QStringList CompactLogicalWords();
QStringList CompactPlsqlWords();  // includes OLD
QStringList CompactSqlWords();    // without OLD
} // namespace SqlKeywords

// Where the compact set puts OLD: the memo window and the first two code panes
// treat it as a PL/SQL word, the view/function/procedure/package panes as SQL.
enum class TOldWordPlacement { AsPlsqlWord, AsSqlWord };

// Worksheet statement pane: block comment, line comment, operators, PL/SQL,
// SQL words, string literals, logical words.
TDrawRules FullSqlRules();
// Memo window and object editor code panes: the same seven rules, shorter lists.
TDrawRules CompactSqlRules(TOldWordPlacement old);
// Worksheet plan pane.
TDrawRules PlanRules();
// Server output, statistics text, the search form's scratch memos.
inline TDrawRules NoRules() { return {}; }

} // namespace orvix
