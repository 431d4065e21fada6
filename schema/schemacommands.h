#pragma once
// The statements and reports of the schema browser's commands, and the
// command runs that ask, execute and report (drop, truncate, compile ...),
// with their questions and messages as replaceable functions.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace orvix {
class TOracleSession;
}

namespace orvix::schema {

// A name as a statement needs it: a plain upper-case name as it is, any
// other quoted with its double quotes doubled.
QString sqlName(const QString &name);
// owner "." name, each part by sqlName.
QString qualified(const QString &owner, const QString &name);
// A string literal: the text in single quotes, its single quotes doubled.
QString literal(const QString &text);

QString compileSql(const QString &type, const QString &owner, const QString &name);
// table: the table of a constraint.
QString dropSql(const QString &type, const QString &owner, const QString &name,
                const QString &table = {});
QString truncateSql(const QString &owner, const QString &name, bool reuseStorage);
// Triggers and constraints (table: the constraint's table).
QString enableSql(const QString &type, const QString &owner, const QString &name,
                  const QString &table, bool enable);
QString pinSql(const QString &owner, const QString &name, bool keep);
QString rebuildIndexSql(const QString &owner, const QString &name);
QString publicSynonymSql(const QString &owner, const QString &name);
QString cacheSql(const QString &owner, const QString &name);
QString coalesceSql(const QString &tablespace);

// The "Analyze Options" choices.
enum AnalyzeOption { Compute, Estimate, DeleteStats, ListChainedRows, ValidateStructure };
const QStringList &analyzeCaptions();
// The statement for a table, index, cluster or user; empty for a user with a
// choice the schema analysis does not offer.
QString analyzeSql(const QString &type, const QString &owner, const QString &name, int option,
                   int percent);

// The reports a new SQL window receives and runs.
enum class Report {
    AllObjectsInTablespace,
    UsersWithDefaultTs,
    UsersWithTemporaryTs,
    Quotas,
    ObjectSummary,
    CachedTables,
    InvalidObjects,
    ObjectCounts,
    ObjectsUsedByUser,
    TablesByIndexCount,
    TablesByIndexCountUniqueness,
    HitRatioForUser,
    HitRatiosForSessions,
    TablespaceSpace,
};
// The report of a menu caption, or false.
bool reportForCaption(const QString &caption, Report *report);
QString reportSql(Report report, const QString &name, const QString &viewPrefix);
// "Space Usage Statistics" of a table; on a server before 8 the owner's user
// id is taken from the user list by the owner's name (-1: looked up by name).
QString tableSpaceUsageSql(const QString &owner, const QString &table, bool server8, int ownerId);
// The id of name in a user list kept as parallel lists of names and ids.
int userIdByName(const QString &name, const QStringList &names, const QList<int> &ids);

// Whether the two password entries may be used: equal and not empty;
// false with the message to show otherwise.
bool checkNewPassword(const QString &first, const QString &second, QString *message);
QString changePasswordSql(const QString &user, const QString &password);

// Tablespaces and rollback segments on or off line; mode: NORMAL,
// TEMPORARY or IMMEDIATE for a tablespace going off line.
QString onlineSql(const QString &type, const QString &name, bool online, const QString &mode = {});
// "Lock Table owner.name in <mode> MODE" [NOWAIT] with its note.
QString lockSql(const QString &owner, const QString &name, const QString &mode, bool wait);
const QStringList &lockModes();
// Reports over one table or view, given its columns.
QString maxColumnSizesSql(const QString &owner, const QString &name, const QStringList &columns);
QString rowStatisticsSql(const QString &owner, const QString &name, const QStringList &columns);
QString parentChildSql(const QString &viewPrefix, const QString &owner, const QString &table);
// The objects that depend on owner.name (referenced: the objects it uses),
// as OWNER, NAME, TYPE.
QString dependenciesSql(const QString &viewPrefix, const QString &owner, const QString &name,
                        bool referenced);
// The indexes, constraints and triggers of a table (subtype "Index",
// "Constraint", "Trigger", or empty for all three with their kind).
QString subobjectsSql(const QString &viewPrefix, const QString &subtype, const QString &owner,
                      const QString &table);

// Runs the commands on a session, asking and reporting through the functions.
class SchemaCommands {
public:
    SchemaCommands(TOracleSession *session, const QString &viewPrefix);

    std::function<bool(const QString &question)> AskYesNo;
    std::function<void(const QString &message)> ShowMessage;
    std::function<void(const QString &status)> Status;
    // Asks for text; an empty answer cancels.
    std::function<QString(const QString &title, const QString &prompt, const QString &value,
                          bool secret)>
        AskText;

    // Each returns the number of objects done; statements that fail are
    // shown, and the multi-object runs (drop, truncate) name the object that
    // failed and go on.
    int Drop(const QString &type, const QString &owner, const QStringList &names);
    int Truncate(const QString &owner, const QStringList &names);
    int Compile(const QString &type, const QString &owner, const QStringList &names);
    int Enable(const QString &type, const QString &owner, const QStringList &names, bool enable);
    int Pin(const QString &type, const QString &owner, const QStringList &names, bool keep);
    int RebuildIndexes(const QString &owner, const QStringList &names);
    int CreatePublicSynonyms(const QString &owner, const QStringList &names);
    int CacheTables(const QString &owner, const QStringList &names);
    int Coalesce(const QStringList &tablespaces);
    bool Analyze(const QString &type, const QString &owner, const QString &name, int option,
                 int percent);
    bool ChangePassword(const QString &user);
    // "Create Table owner.newName ... as select * from owner.name" after
    // choosing the option (0..3) and the new name.
    bool CopyLocally(const QString &owner, const QString &name, int option);
    // "Alter ... Compile" lines, each followed by "/".
    QStringList CompileStatements(const QString &type, const QString &owner,
                                  const QStringList &names) const;
    QStringList DependencyCompileStatements(const QString &owner, const QString &name);
    QStringList GrantStatements(const QString &grantee, bool isUser);
    // Online or offline after asking "Set Selected ... Offline?".
    int SetOnline(const QString &type, const QStringList &names, bool online,
                  const QString &mode = {});
    bool SetTransaction(const QString &rollbackSegment);
    int Shrink(const QStringList &rollbackSegments);
    int RefreshSnapshots(const QString &owner, const QStringList &names);
    // Every enabled (enable false) or disabled trigger or constraint of each
    // table; kind "Triggers" or "Constraints".
    int EnableAll(const QString &owner, const QStringList &tables, const QString &kind,
                  bool enable);
    bool DropColumn(const QString &owner, const QString &table, const QString &column);
    // Compiles the user's stored code (only the invalid with invalidOnly).
    int CompileSchema(const QString &user, bool invalidOnly, bool stopOnErrors);
    QStringList Columns(const QString &owner, const QString &name)
    {
        return columnsOf(owner, name);
    }
    // The names of a query's first column, binds as name/value pairs.
    QStringList names(const QString &sql, const QList<QPair<QString, QString>> &binds = {});

    // The table an index, constraint or trigger belongs to, found by owner
    // and name (empty for other types or when there is none).
    QString ObjectTable(const QString &type, const QString &owner, const QString &name);
    // The constraint's table, or empty.
    QString constraintTable(const QString &owner, const QString &name);
    // The lines of a select-all statement over the table's columns for editing.
    QStringList EditDataSql(const QString &owner, const QString &name);

    // Runs one statement; false after showing its error.
    bool execute(const QString &sql, QString *error = nullptr);
    QStringList executed; // every statement run, in order

private:
    QStringList columnsOf(const QString &owner, const QString &name);
    // Runs sql(name) for each name (showing status + name first, when status
    // is not empty) until one fails, whose error is shown; the number that ran.
    int executeEach(const QStringList &names, const QString &status,
                    const std::function<QString(const QString &)> &sql);

    TOracleSession *m_session;
    QString m_prefix;
};

} // namespace orvix::schema
