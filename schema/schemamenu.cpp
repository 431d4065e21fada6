/*
 * Decides which context-menu commands the schema browser offers for the selected objects.
 * offeredCommands takes a per-type list for one object (single) or for several (several), then
 * adds Compile and the compile-statement command for code types. It always adds Drop, and adds
 * remote copy wherever Extract DDL is offered. Finally it rebuilds the result in the fixed order
 * of menuCommands, keeping each caption once. Captions are the commands' identities: every list is
 * matched by exact string, ampersand included, so renaming a caption means changing it in every
 * list.
 */
#include "schema/schemamenu.h"

#include <QSet>

namespace orvix::schema {

namespace {

using S = QStringList;

// Captions used in several lists are defined once so that every comparison sees the same string.
// The "&" marks the accelerator and is part of what is compared.
const QString ExtractDDL = QStringLiteral("&Extract DDL");
const QString CopyRemote = QStringLiteral("Copy to Remote Database");
const QString Drop = QStringLiteral("&Drop");
const QString Compile = QStringLiteral("&Compile");
const QString CompileStatements = QStringLiteral("Extract Compile &Statement(s)");
const QString PublicSynonym = QStringLiteral("Create Public Synonym");
const QString Export = QStringLiteral("E&xport Data...");
const QString Offline = QStringLiteral("Set O&ffline");
const QString Online = QStringLiteral("Set O&nline");

// Membership here adds Compile and Extract Compile Statement(s) to the menu, for one object or
// many.
bool isCodeType(const QString &type)
{
    static const QSet<QString> code = {
        QStringLiteral("View"),
        QStringLiteral("Function"),
        QStringLiteral("Type"),
        QStringLiteral("Type Body"),
        QStringLiteral("Package"),
        QStringLiteral("Procedure"),
        QStringLiteral("Trigger"),
        QStringLiteral("Package Body"),
    };
    return code.contains(type);
}

// Offers the opposite of the current state: ONLINE gives Set Offline, OFFLINE gives Set Online,
// and any other or empty status gives neither.
QStringList onlineOffline(const QString &status)
{
    if (status == QLatin1String("ONLINE"))
        return {Offline};
    if (status == QLatin1String("OFFLINE"))
        return {Online};
    return {};
}

// Commands for one selected object. Order and repeats here do not matter, because offeredCommands
// reorders by menuCommands and keeps each caption once. A type matching no branch gets an empty
// list and so, unless it is a code type, is offered only Drop.
QStringList single(const QString &type, const QString &status, bool server8)
{
    QStringList c;
    // This test is separate from the chain below, so tables and views get these shared data
    // commands and then their own branch as well.
    if (type == QLatin1String("Table") || type == QLatin1String("View"))
        c << S{QStringLiteral("&Privileges..."),
               QStringLiteral("&List Parent/Child Tables..."),
               QStringLiteral("&Find Duplicate Values..."),
               QStringLiteral("Lock..."),
               QStringLiteral("Cop&y Locally"),
               QStringLiteral("&Select * From"),
               QStringLiteral("Des&cribe"),
               QStringLiteral("&Count Records"),
               QStringLiteral("Ed&it Data"),
               QStringLiteral("Copy Data to Remote Database")};
    if (type == QLatin1String("Table")) {
        c << S{QStringLiteral("&Build SQL to Rebuild Storage or Move..."),
               QStringLiteral("Cache Table(s)"),
               PublicSynonym,
               QStringLiteral("List All..."),
               QStringLiteral("Analyze"),
               QStringLiteral("Max Column Si&zes"),
               QStringLiteral("DBMS_Space.Unused_Space Info..."),
               QStringLiteral("Deallocate Unused Space"),
               QStringLiteral("Describe (&Long)")};
        // Drop Column is offered only when server8 is set.
        if (server8)
            c << QStringLiteral("Drop Column");
        c << S{Export,
               ExtractDDL,
               QStringLiteral("Estimate Required Si&ze"),
               QStringLiteral("E&nable All"),
               QStringLiteral("&Disable All"),
               QStringLiteral("&Row Statistics"),
               QStringLiteral("View De&pendencies"),
               QStringLiteral("Extract Compile SQL for Dependencies"),
               QStringLiteral("&Truncate Table (s)"),
               QStringLiteral("Space &Usage Statistics"),
               QStringLiteral("Go to Subobjects")};
    } else if (type == QLatin1String("View")) {
        c << S{QStringLiteral("Max Column Si&zes"),
               Export,
               PublicSynonym,
               ExtractDDL,
               QStringLiteral("Extract Compile SQL for Dependencies"),
               QStringLiteral("View De&pendencies"),
               QStringLiteral("&View References")};
    } else if (type == QLatin1String("User")) {
        c << S{ExtractDDL,
               QStringLiteral("&Compile Objects in Schema (has options)"),
               QStringLiteral("Extract &Grant Statements"),
               QStringLiteral("&Object Privileges"),
               QStringLiteral("List Object Coun&ts"),
               QStringLiteral("List Cached Tables"),
               QStringLiteral("List Invalid Objects"),
               QStringLiteral("Show Buffer Cache Hit Ratio For This User"),
               QStringLiteral("Show Buffer Cache Hit Ratios For This User's Sessions"),
               QStringLiteral("&Change Password"),
               QStringLiteral("List Objects Being Used by User"),
               QStringLiteral("&List Tables by Index Count"),
               QStringLiteral("List Tables by Index Count, Uniqueness"),
               QStringLiteral("Analyze")};
    } else if (type == QLatin1String("Role")) {
        c << S{QStringLiteral("&Object Privileges"), QStringLiteral("Extract &Grant Statements")};
    } else if (type == QLatin1String("Type") || type == QLatin1String("Library")) {
        c << S{ExtractDDL, PublicSynonym};
    } else if (type == QLatin1String("Type Body")) {
        c << ExtractDDL;
    } else if (type == QLatin1String("Rollback Segment")) {
        // status is the row's shown status, so the online/offline command reflects that row.
        c << onlineOffline(status)
          << S{QStringLiteral("Set Transaction"), QStringLiteral("S&hrink")};
    } else if (type == QLatin1String("Tablespace")) {
        c << onlineOffline(status)
          << S{QStringLiteral("&Coalesce Neighboring Free Segments"),
               QStringLiteral("Space &Usage Statistics"),
               QStringLiteral("Object Summary"),
               QStringLiteral("Users with this TS as a Default"),
               QStringLiteral("Users with this TS as a Temporary"),
               ExtractDDL,
               QStringLiteral("List Quotas"),
               QStringLiteral("List All Objects in Tablespace")};
    } else if (type == QLatin1String("Index")) {
        c << S{QStringLiteral("Des&cribe"),
               QStringLiteral("&Build SQL to Rebuild Storage or Move..."),
               QStringLiteral("Estimate Required Si&ze"),
               QStringLiteral("DBMS_Space.Unused_Space Info..."),
               QStringLiteral("Analyze"),
               QStringLiteral("Deallocate Unused Space"),
               ExtractDDL,
               QStringLiteral("&Rebuild Index (es)"),
               QStringLiteral("Storage Statistics...")};
    } else if (type == QLatin1String("Cluster")) {
        c << S{QStringLiteral("Analyze"),
               QStringLiteral("DBMS_Space.Unused_Space Info..."),
               QStringLiteral("Deallocate Unused Space")};
    } else if (type == QLatin1String("Snapshot")) {
        c << S{QStringLiteral("&Row Statistics"),
               Export,
               PublicSynonym,
               QStringLiteral("Max Column Si&zes"),
               QStringLiteral("&Select * From"),
               QStringLiteral("&Refresh"),
               QStringLiteral("Des&cribe")};
    } else if (type == QLatin1String("Constraint") || type == QLatin1String("Trigger")) {
        c << S{QStringLiteral("E&nable"),
               QStringLiteral("Di&sable"),
               QStringLiteral("Des&cribe"),
               ExtractDDL};
    } else if (type == QLatin1String("Procedure") || type == QLatin1String("Function") ||
               type == QLatin1String("Package")) {
        c << S{QStringLiteral("Pin into &Library Cache"),
               QStringLiteral("&Unpin from Library Cache"),
               PublicSynonym,
               QStringLiteral("&Privileges..."),
               QStringLiteral("Des&cribe"),
               QStringLiteral("&Build SQL to Run..."),
               ExtractDDL,
               QStringLiteral("View De&pendencies"),
               QStringLiteral("Extract Compile SQL for Dependencies"),
               QStringLiteral("&View References")};
    } else if (type == QLatin1String("Package Body")) {
        c << S{QStringLiteral("Pin into &Library Cache"),
               QStringLiteral("&Unpin from Library Cache"),
               QStringLiteral("View De&pendencies"),
               ExtractDDL,
               QStringLiteral("&View References"),
               QStringLiteral("Extract Compile SQL for Dependencies")};
    } else if (type == QLatin1String("Sequence")) {
        c << S{ExtractDDL,
               PublicSynonym,
               QStringLiteral("View De&pendencies"),
               QStringLiteral("Show &Current Value"),
               QStringLiteral("Show &Next Value")};
    } else if (type == QLatin1String("Synonym")) {
        c << S{ExtractDDL, QStringLiteral("View De&pendencies"), PublicSynonym};
    } else if (type == QLatin1String("Database Link")) {
        c << ExtractDDL;
    }
    return c;
}

// Commands for a multi-selection: a narrower set per type, leaving out commands such as Describe
// and Edit Data. Role has no branch, so several roles are offered only Drop. server8 is not
// consulted, so Drop Column never appears for several rows.
QStringList several(const QString &type, const QString &status)
{
    QStringList c;
    if (type == QLatin1String("Table"))
        c << S{QStringLiteral("Copy Data to Remote Database"),
               QStringLiteral("&Build SQL to Rebuild Storage or Move..."),
               QStringLiteral("&Count Records"),
               QStringLiteral("DBMS_Space.Unused_Space Info..."),
               QStringLiteral("Deallocate Unused Space"),
               QStringLiteral("Cache Table(s)"),
               ExtractDDL,
               PublicSynonym,
               QStringLiteral("&Truncate Table (s)"),
               QStringLiteral("E&nable All"),
               QStringLiteral("&Disable All"),
               Export};
    else if (type == QLatin1String("View"))
        c << S{ExtractDDL, PublicSynonym, Export};
    else if (type == QLatin1String("Index"))
        c << S{QStringLiteral("&Build SQL to Rebuild Storage or Move..."),
               QStringLiteral("DBMS_Space.Unused_Space Info..."),
               QStringLiteral("Deallocate Unused Space"),
               ExtractDDL,
               QStringLiteral("&Rebuild Index (es)")};
    else if (type == QLatin1String("Rollback Segment"))
        c << onlineOffline(status) << QStringLiteral("S&hrink");
    else if (type == QLatin1String("Snapshot"))
        c << S{PublicSynonym, Export, QStringLiteral("&Refresh")};
    else if (type == QLatin1String("Tablespace"))
        c << onlineOffline(status)
          << S{QStringLiteral("&Coalesce Neighboring Free Segments"), ExtractDDL};
    else if (type == QLatin1String("Constraint") || type == QLatin1String("Trigger"))
        c << S{QStringLiteral("E&nable"), QStringLiteral("Di&sable"), ExtractDDL};
    else if (type == QLatin1String("Cluster"))
        c << S{QStringLiteral("DBMS_Space.Unused_Space Info..."),
               QStringLiteral("Deallocate Unused Space")};
    else if (type == QLatin1String("Procedure") || type == QLatin1String("Function") ||
             type == QLatin1String("Package"))
        c << S{ExtractDDL,
               QStringLiteral("Pin into &Library Cache"),
               QStringLiteral("&Unpin from Library Cache"),
               PublicSynonym};
    else if (type == QLatin1String("Package Body"))
        c << S{ExtractDDL,
               QStringLiteral("Pin into &Library Cache"),
               QStringLiteral("&Unpin from Library Cache")};
    else if (type == QLatin1String("Sequence") || type == QLatin1String("Synonym") ||
             type == QLatin1String("Type") || type == QLatin1String("Library"))
        c << S{ExtractDDL, PublicSynonym};
    else if (type == QLatin1String("Type Body") || type == QLatin1String("User") ||
             type == QLatin1String("Database Link"))
        c << ExtractDDL;
    // An empty list is valid; offeredCommands still adds Drop.
    return c;
}

} // namespace

// The master list fixes the menu order and filters the result of offeredCommands. A caption added
// by single or several but absent here is dropped without notice, so any new command must be added
// here too.
const QStringList &menuCommands()
{
    static const QStringList all = {
        ExtractDDL,
        CopyRemote,
        Drop,
        QStringLiteral("&Truncate Table (s)"),
        Compile,
        CompileStatements,
        QStringLiteral("E&nable"),
        QStringLiteral("Di&sable"),
        QStringLiteral("E&nable All"),
        QStringLiteral("&Disable All"),
        QStringLiteral("Analyze"),
        QStringLiteral("Pin into &Library Cache"),
        QStringLiteral("&Unpin from Library Cache"),
        QStringLiteral("&Rebuild Index (es)"),
        QStringLiteral("&Build SQL to Rebuild Storage or Move..."),
        QStringLiteral("Deallocate Unused Space"),
        QStringLiteral("DBMS_Space.Unused_Space Info..."),
        QStringLiteral("Estimate Required Si&ze"),
        QStringLiteral("Storage Statistics..."),
        QStringLiteral("Cache Table(s)"),
        PublicSynonym,
        QStringLiteral("&Privileges..."),
        QStringLiteral("&Object Privileges"),
        QStringLiteral("&List Parent/Child Tables..."),
        QStringLiteral("&Find Duplicate Values..."),
        QStringLiteral("Lock..."),
        QStringLiteral("Cop&y Locally"),
        QStringLiteral("&Select * From"),
        QStringLiteral("Des&cribe"),
        QStringLiteral("Describe (&Long)"),
        QStringLiteral("&Count Records"),
        QStringLiteral("Ed&it Data"),
        QStringLiteral("Copy Data to Remote Database"),
        QStringLiteral("List All..."),
        QStringLiteral("Max Column Si&zes"),
        QStringLiteral("Drop Column"),
        Export,
        QStringLiteral("&Row Statistics"),
        QStringLiteral("View De&pendencies"),
        QStringLiteral("&View References"),
        QStringLiteral("Extract Compile SQL for Dependencies"),
        QStringLiteral("Space &Usage Statistics"),
        QStringLiteral("Go to Subobjects"),
        QStringLiteral("&Compile Objects in Schema (has options)"),
        QStringLiteral("Extract &Grant Statements"),
        QStringLiteral("List Object Coun&ts"),
        QStringLiteral("List Cached Tables"),
        QStringLiteral("List Invalid Objects"),
        QStringLiteral("Show Buffer Cache Hit Ratio For This User"),
        QStringLiteral("Show Buffer Cache Hit Ratios For This User's Sessions"),
        QStringLiteral("&Change Password"),
        QStringLiteral("List Objects Being Used by User"),
        QStringLiteral("&List Tables by Index Count"),
        QStringLiteral("List Tables by Index Count, Uniqueness"),
        Offline,
        Online,
        QStringLiteral("Set Transaction"),
        QStringLiteral("S&hrink"),
        QStringLiteral("&Coalesce Neighboring Free Segments"),
        QStringLiteral("Object Summary"),
        QStringLiteral("Users with this TS as a Default"),
        QStringLiteral("Users with this TS as a Temporary"),
        QStringLiteral("List Quotas"),
        QStringLiteral("List All Objects in Tablespace"),
        QStringLiteral("&Build SQL to Run..."),
        QStringLiteral("Show &Current Value"),
        QStringLiteral("Show &Next Value"),
        QStringLiteral("&Refresh"),
    };
    // Built once on first call and returned by reference.
    return all;
}

// count > 1 chooses several; 0 or 1 chooses single. Example: one Procedure gets single's list plus
// Compile, the compile-statement command, Drop and, because Extract DDL is present, Copy to Remote
// Database. Reordering then places Extract DDL first, Copy to Remote Database second, and Drop
// third.
QStringList offeredCommands(const QString &type, int count, const QString &status, bool server8)
{
    QStringList c = count > 1 ? several(type, status) : single(type, status, server8);
    // Added regardless of count, after the type list.
    if (isCodeType(type))
        c << Compile << CompileStatements;
    // Every type and selection size gets Drop.
    c << Drop;
    // Remote copy depends only on Extract DDL being present. A Role, or several Clusters, never
    // gets it.
    if (c.contains(ExtractDDL))
        c << CopyRemote;
    // Menu order, each once.
    QStringList ordered;
    // Walking menuCommands rather than c both fixes the order and keeps a caption added twice only
    // once.
    for (const QString &caption : menuCommands())
        if (c.contains(caption))
            ordered << caption;
    return ordered;
}

// For several rows only views get the view caption; every other type gets the tables caption. One
// table or view gets its own caption; any other single type keeps the generic Export caption.
QString exportCaption(const QString &type, int count)
{
    if (count > 1)
        return type == QLatin1String("View") ? QStringLiteral("Export Multiple Views to &File")
                                             : QStringLiteral("Export Multiple Tables to &File");
    if (type == QLatin1String("Table"))
        return QStringLiteral("Export Table Data");
    if (type == QLatin1String("View"))
        return QStringLiteral("Export View Data");
    return Export;
}

QString headerCaption(const QString &name, int count)
{
    // Example: 3 gives "3 Selected"; a count of 0 or 1 shows the name instead.
    return count > 1 ? QString::number(count) + QStringLiteral(" Selected") : name;
}

bool commandAvailable(const QString &caption)
{
    // Their windows (object privileges, remote copy, the data and space
    // tools, describe, storage statistics, the call template) are built
    // elsewhere.
    static const QSet<QString> missing = {
        QStringLiteral("&Privileges..."),
        QStringLiteral("&Object Privileges"),
        CopyRemote,
        QStringLiteral("Copy Data to Remote Database"),
        QStringLiteral("&Count Records"),
        QStringLiteral("&Find Duplicate Values..."),
        Export,
        QStringLiteral("Estimate Required Si&ze"),
        QStringLiteral("DBMS_Space.Unused_Space Info..."),
        QStringLiteral("Des&cribe"),
        QStringLiteral("Storage Statistics..."),
        QStringLiteral("&Build SQL to Run..."),
    };
    // Only captions in the set report false; any other caption, including one not in menuCommands,
    // counts as available.
    return !missing.contains(caption);
}

// Of the types in objectTypes, Cluster, Role, Rollback Segment and Snapshot are absent and report
// false; any unknown type also reports false.
bool canExtract(const QString &type)
{
    static const QSet<QString> types = {
        QStringLiteral("Table"),
        QStringLiteral("Index"),
        QStringLiteral("Constraint"),
        QStringLiteral("Trigger"),
        QStringLiteral("View"),
        QStringLiteral("Function"),
        QStringLiteral("Procedure"),
        QStringLiteral("Package"),
        QStringLiteral("Package Body"),
        QStringLiteral("Type"),
        QStringLiteral("Type Body"),
        QStringLiteral("Library"),
        QStringLiteral("Sequence"),
        QStringLiteral("Synonym"),
        QStringLiteral("User"),
        QStringLiteral("Tablespace"),
        QStringLiteral("Database Link"),
    };
    return types.contains(type);
}

} // namespace orvix::schema
