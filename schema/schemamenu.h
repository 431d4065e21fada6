#pragma once
// The schema browser's context menu: which commands it offers for a type,
// a selection and an entry's status.

#include <QString>
#include <QStringList>

namespace orvix::schema {

// Every command of the menu, by caption, in menu order ("Go to Subobjects"
// stands for its submenu of "Tri&ggers....", "&Indexes..." and "Co&nstraints...").
const QStringList &menuCommands();

// The commands offered for `count` selected entries of type; status is the
// focused entry's status (it decides online or offline); server8: the server's
// banner contains " 8.". "&Drop" is always offered.
QStringList offeredCommands(const QString &type, int count, const QString &status, bool server8);

// The caption of "E&xport Data..." for a type and a selection.
QString exportCaption(const QString &type, int count);

// The menu's first line: the name, or count + " Selected".
QString headerCaption(const QString &name, int count);

// The commands whose windows are not part of the program yet.
bool commandAvailable(const QString &caption);

// The object types whose DDL the extract run writes.
bool canExtract(const QString &type);

} // namespace orvix::schema
