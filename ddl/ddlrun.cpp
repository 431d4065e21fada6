/*
 * Drives DDL extraction runs by feeding object names, type by type, to one owned DdlExtractor,
 * which collects the script lines. runObjects handles a list of one type with the choices in the
 * options, while runSchema writes a whole schema, or a given object list, in dependency order:
 * tablespaces, users, sequences and links first, then tables, indexes, constraints, views, code,
 * triggers and grants. runIndexRebuild and runTableStorage write the rebuild and storage scripts.
 * Every run resets the error and cancel state, turns an EAccessError into m_error, and polls the
 * cancelled callback between objects through stop(). Free helpers pick the readable dictionary
 * views, join lines into text and save it to a file.
 */
#include "ddl/ddlrun.h"

#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclesession.h"
#include "shell/preferences.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <map>

namespace orvix::ddl {

QString detectViewPrefix(TOracleSession *session)
{
    // A throwaway extractor with default options, used only to run one query against the DBA
    // views.
    DdlExtractor probe(session, DbaPrefix, DdlOptions());
    try {
        // rownum < 2 keeps the result to at most one row; only whether the query succeeds matters.
        probe.select(QStringLiteral("select username from sys.dba_users where rownum < 2"));
        return DbaPrefix;
    } catch (const EOracleError &error) {
        // ORA-00942 (table or view does not exist) means the session cannot see the DBA views, so
        // the ALL_ views are used. Any other Oracle error goes on to the caller.
        if (error.ErrorCode == 942)
            return AllPrefix;
        throw;
    }
}

// Every line, the last included, gets a trailing newline: {"A", "/"} gives "A\n/\n", and an empty
// list gives an empty string.
QString scriptText(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines) {
        text += line;
        text += QLatin1Char('\n');
    }
    return text;
}

// QSaveFile writes to a temporary file and replaces path only on commit, so a failed save leaves
// any existing file as it was. error is optional; on failure it receives the file's error text.
bool saveAtomically(const QString &path, const QString &text, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    // On a short write, cancelWriting discards the temporary file so that the following commit
    // does nothing.
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    // commit can still fail when the finished temporary file cannot replace path.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

DdlRun::DdlRun(TOracleSession *session, const QString &viewPrefix, const DdlOptions &options)
    : m_extractor(std::make_unique<DdlExtractor>(session, viewPrefix, options)), m_session(session)
{
}

DdlRun::~DdlRun() = default;

// Upper-case dictionary type names, in the same order runSchema writes them. The list is built
// once on first use.
const QStringList &DdlRun::schemaObjectTypes()
{
    static const QStringList types = {
        QStringLiteral("TABLESPACE"),
        QStringLiteral("USER"),
        QStringLiteral("SEQUENCE"),
        QStringLiteral("DATABASE LINK"),
        QStringLiteral("TABLE"),
        QStringLiteral("INDEX"),
        QStringLiteral("VIEW"),
        QStringLiteral("SYNONYM"),
        QStringLiteral("LIBRARY"),
        QStringLiteral("TYPE"),
        QStringLiteral("PACKAGE"),
        QStringLiteral("PROCEDURE"),
        QStringLiteral("FUNCTION"),
        QStringLiteral("TRIGGER"),
    };
    return types;
}

// The result latches: once the callback reports cancellation, it is not asked again until a run
// resets m_cancelled. Without a callback, the run is never cancelled.
bool DdlRun::stop()
{
    if (!m_cancelled && cancelled && cancelled())
        m_cancelled = true;
    return m_cancelled;
}

bool DdlRun::runObjects(const QString &owner, const QString &objectType, const QStringList &names)
{
    DdlExtractor &x = *m_extractor;
    const DdlOptions &o = x.options();
    m_error.clear();
    m_cancelled = false;
    // These mixed-case spellings must match objectType exactly. "Package Body", "Type Body",
    // "Index" and the other types get no public synonym lookup.
    static const QStringList synonymTypes = {
        QStringLiteral("Function"),
        QStringLiteral("Library"),
        QStringLiteral("Package"),
        QStringLiteral("Procedure"),
        QStringLiteral("Sequence"),
        QStringLiteral("Synonym"),
        QStringLiteral("Table"),
        QStringLiteral("Type"),
        QStringLiteral("View"),
    };
    try {
        // In "All" mode the dictionary rows are read once here. endAll below also runs after an
        // EAccessError, because that error is caught inside the block.
        if (o.selectAll)
            x.preloadAll(owner, objectType);
        QStringList tables;
        for (const QString &object : names) {
            if (stop())
                break;
            if (objectType == QLatin1String("Table")) {
                // Recompile is false for each table: the dependents of all tables are recompiled
                // once, after the loop. The target name is the table's own name, and comments are
                // always written.
                x.ExtractTableDDL(owner,
                                  object,
                                  o.tableSumExtents,
                                  o.tableIndexes,
                                  o.includeGrants,
                                  o.tableTriggers,
                                  o.tableConstraints,
                                  false,
                                  o.includeDrop,
                                  object,
                                  true);
                if (o.recompileDependencies)
                    tables.append(object);
            } else if (objectType == QLatin1String("Index")) {
                // ExtractIndexDDL needs the index's table, so it is looked up first. An index that
                // is not found writes nothing and raises no error.
                const DdlRows r = x.select(
                    QStringLiteral("select table_name\nfrom   sys.") + x.viewPrefix() +
                        QStringLiteral("indexes\nwhere  owner = :ind_owner\n"
                                       "and    index_name = :ind_name"),
                    {{QStringLiteral("ind_owner"), owner}, {QStringLiteral("ind_name"), object}});
                if (!r.empty())
                    x.ExtractIndexDDL(owner,
                                      r.front().value(QStringLiteral("TABLE_NAME")),
                                      object,
                                      o.indexSumExtents,
                                      true,
                                      o.includeDrop);
            } else if (objectType == QLatin1String("Constraint")) {
                // Constraints are handled the same way, with index storage written, no index
                // organization and the default type letters.
                const DdlRows r = x.select(
                    QStringLiteral("Select Table_name from sys.") + x.viewPrefix() +
                        QStringLiteral("constraints\nWhere owner = :owner\n"
                                       "and constraint_name = :con_name"),
                    {{QStringLiteral("owner"), owner}, {QStringLiteral("con_name"), object}});
                if (!r.empty())
                    x.ExtractConstraintDDL(
                        owner, object, r.front().value(QStringLiteral("TABLE_NAME")), true, false);
            } else if (objectType == QLatin1String("Trigger")) {
                x.ExtractTriggerDDL(object, owner);
            } else if (objectType == QLatin1String("View")) {
                x.ExtractViewDDL(owner, object, o.includeGrants);
            } else if (objectType == QLatin1String("Function")) {
                x.ExtractFunctionDDL(owner, object, o.includeGrants);
            } else if (objectType == QLatin1String("Procedure")) {
                x.ExtractProcedureDDL(owner, object, o.includeGrants);
            } else if (objectType == QLatin1String("Package")) {
                // A package gets its header, plus its body when headerAndBody is set. "Package
                // Body" below writes only the body, without grants.
                x.ExtractPackageDDL(owner,
                                    object,
                                    o.headerAndBody ? QStringLiteral("Both")
                                                    : QStringLiteral("Header"),
                                    o.includeGrants);
            } else if (objectType == QLatin1String("Package Body")) {
                x.ExtractPackageDDL(owner, object, QStringLiteral("Body"), false);
            } else if (objectType == QLatin1String("Type")) {
                x.ExtractTypeDDL(owner,
                                 object,
                                 o.headerAndBody ? QStringLiteral("Both")
                                                 : QStringLiteral("Header"),
                                 o.includeGrants);
            } else if (objectType == QLatin1String("Type Body")) {
                x.ExtractTypeDDL(owner, object, QStringLiteral("Body"), false);
            } else if (objectType == QLatin1String("Library")) {
                x.ExtractLibraryDDL(owner, object, o.includeGrants);
            } else if (objectType == QLatin1String("Sequence")) {
                x.ExtractSequenceDDL(owner, object, o.recompileDependencies, o.includeDrop);
            } else if (objectType == QLatin1String("Synonym")) {
                x.ExtractSynonymDDL(owner, object);
            } else if (objectType == QLatin1String("Database Link")) {
                x.ExtractDBLinkDDL(owner, object, o.recompileDependencies, o.includeDrop);
            } else if (objectType == QLatin1String("User")) {
                x.ExtractUserDDL(object, o.includeDrop);
            } else if (objectType == QLatin1String("Tablespace")) {
                x.ExtractTableSpaceDDL(object, o.includeDrop);
            }
            if (o.publicSynonyms && synonymTypes.contains(objectType))
                x.ExtractPublicSynonyms(owner, object);
        }
        // tables only fills up when recompileDependencies is set. A cancelled run skips the
        // recompile so that it stops promptly.
        if (!tables.isEmpty() && !m_cancelled)
            x.RecompileReferences(owner, tables);
    } catch (const EAccessError &error) {
        m_error = error.Message();
    }
    x.endAll();
    return m_error.isEmpty();
}

bool DdlRun::runIndexRebuild(const QString &owner, const QStringList &indexes,
                             const IndexRebuildOptions &options)
{
    DdlExtractor &x = *m_extractor;
    m_error.clear();
    m_cancelled = false;
    try {
        for (const QString &index : indexes) {
            if (stop())
                break;
            const DdlRows r = x.select(
                QStringLiteral("select table_name\nfrom   sys.") + x.viewPrefix() +
                    QStringLiteral("indexes\nwhere  owner = :ind_owner\n"
                                   "and    index_name = :ind_name"),
                {{QStringLiteral("ind_owner"), owner}, {QStringLiteral("ind_name"), index}});
            if (!r.empty())
                x.ExtractIndexRebuild(owner,
                                      r.front().value(QStringLiteral("TABLE_NAME")),
                                      &options,
                                      false,
                                      false,
                                      index);
        }
    } catch (const EAccessError &error) {
        m_error = error.Message();
    }
    return m_error.isEmpty();
}

bool DdlRun::runTableStorage(const QString &owner, const QStringList &tables,
                             const TableStorageOptions &options)
{
    DdlExtractor &x = *m_extractor;
    m_error.clear();
    m_cancelled = false;
    try {
        for (const QString &table : tables) {
            if (stop())
                break;
            x.ExtractTableStorage(owner, table, options);
        }
    } catch (const EAccessError &error) {
        m_error = error.Message();
    }
    return m_error.isEmpty();
}

// Orders the given views so that every view follows the listed views it uses. Only view-on-view
// dependencies inside owner are read; edges to views outside the list and self references are
// dropped.
QStringList DdlRun::orderViews(const QString &owner, const QStringList &views)
{
    DdlExtractor &x = *m_extractor;
    // Views that use other views of the list come after them.
    const DdlRows deps =
        x.select(QStringLiteral("select name, referenced_name\nfrom sys.") + x.viewPrefix() +
                     QStringLiteral("dependencies\nwhere owner = :own\nand type = 'VIEW'\n"
                                    "and referenced_owner = :own\nand referenced_type = 'VIEW'"),
                 {{QStringLiteral("own"), owner}});
    const QSet<QString> wanted(views.begin(), views.end());
    std::map<QString, QSet<QString>> uses;
    for (const DdlRow &d : deps) {
        const QString v = d.value(QStringLiteral("NAME"));
        const QString used = d.value(QStringLiteral("REFERENCED_NAME"));
        if (wanted.contains(v) && wanted.contains(used) && v != used)
            uses[v].insert(used);
    }
    QStringList ordered;
    QSet<QString> placed;
    QStringList pending = views;
    // Each pass moves every view whose used views are already placed, keeping list order among
    // them. Example: [A, B, C] where A uses B and B uses C. Pass 1 places only C, pass 2 places B,
    // and pass 3 places A, which gives [C, B, A].
    while (!pending.isEmpty()) {
        bool progress = false;
        for (qsizetype i = 0; i < pending.size();) {
            const QString v = pending.at(i);
            bool ready = true;
            // uses[v] inserts an empty set for a view without dependencies, so that view is ready
            // at once.
            for (const QString &used : uses[v])
                ready = ready && placed.contains(used);
            if (ready) {
                ordered.append(v);
                placed.insert(v);
                pending.removeAt(i);
                progress = true;
            } else {
                ++i;
            }
        }
        if (!progress) { // a cycle: the rest in name order
            // The remaining views keep their input order. That is name order only when the list
            // came from runSchema's dictionary query.
            ordered += pending;
            break;
        }
    }
    return ordered;
}

bool DdlRun::runSchema(const QString &owner, const QList<QPair<QString, QString>> &objects)
{
    DdlExtractor &x = *m_extractor;
    const DdlOptions &o = x.options();
    m_error.clear();
    m_cancelled = false;
    try {
        std::map<QString, QStringList> byType;
        // An empty objects list means the whole schema, read from the dictionary sorted by type
        // and name.
        if (objects.isEmpty()) {
            const DdlRows all = x.select(
                QStringLiteral("select object_type, object_name\nfrom sys.") + x.viewPrefix() +
                    QStringLiteral("objects\nwhere owner = :own\n"
                                   "order by object_type, object_name"),
                {{QStringLiteral("own"), owner}});
            for (const DdlRow &r : all) {
                const QString type = r.value(QStringLiteral("OBJECT_TYPE"));
                if (type != QLatin1String("INDEX")) // indexes come with their tables
                    byType[type].append(r.value(QStringLiteral("OBJECT_NAME")));
            }
        } else {
            for (const auto &[type, objectName] : objects)
                byType[type.toUpper()].append(objectName);
        }
        // Database links are added only for a whole schema run.
        if (objects.isEmpty()) {
            // The schema's database links are no objects of its list.
            for (const DdlRow &r :
                 x.select(QStringLiteral("select db_link from sys.") + x.viewPrefix() +
                              QStringLiteral("db_links\nwhere owner = :own\norder by db_link"),
                          {{QStringLiteral("own"), owner}}))
                byType[QStringLiteral("DATABASE LINK")].append(r.value(QStringLiteral("DB_LINK")));
        }
        // These references stay valid while later byType[...] lookups insert keys, because
        // std::map insertion does not invalidate references.
        const QStringList &sequences = byType[QStringLiteral("SEQUENCE")];
        const QStringList &tables = byType[QStringLiteral("TABLE")];

        // Tablespaces and users (named ones only) before what they hold.
        for (const QString &t : byType[QStringLiteral("TABLESPACE")]) {
            // Cancelling returns true with m_error empty, so a cancelled run counts as a success
            // and skips the rest, grants included.
            if (stop())
                return true;
            x.ExtractTableSpaceDDL(t, o.includeDrop);
        }
        for (const QString &u : byType[QStringLiteral("USER")]) {
            if (stop())
                return true;
            x.ExtractUserDDL(u, o.includeDrop);
        }
        for (const QString &s : sequences) {
            if (stop())
                return true;
            x.ExtractSequenceDDL(owner, s, false, o.includeDrop);
        }
        for (const QString &l : byType[QStringLiteral("DATABASE LINK")]) {
            if (stop())
                return true;
            x.ExtractDBLinkDDL(owner, l, false, o.includeDrop);
        }
        QStringList iots;
        for (const QString &t : tables) {
            if (stop())
                return true;
            // Tables are written bare: no indexes, grants, triggers or constraints. These come in
            // later passes, so every table exists before a constraint refers to it.
            x.ExtractTableDDL(owner,
                              t,
                              o.tableSumExtents,
                              false,
                              false,
                              false,
                              false,
                              false,
                              o.includeDrop,
                              t,
                              true);
            const DdlRows r =
                x.select(QStringLiteral("select iot_type from sys.") + x.viewPrefix() +
                             QStringLiteral("tables where owner = :own and table_name = :tn"),
                         {{QStringLiteral("own"), owner}, {QStringLiteral("tn"), t}});
            // Tables whose IOT_TYPE is "IOT" get no separate index pass, and their constraints are
            // extracted with indexOrganized set.
            if (!r.empty() && r.front().value(QStringLiteral("IOT_TYPE")) == QLatin1String("IOT"))
                iots.append(t);
        }
        for (const QString &t : tables) {
            if (stop())
                return true;
            if (!iots.contains(t))
                x.ExtractIndexDDL(owner, t, QStringLiteral("all"), o.indexSumExtents, false, false);
        }
        // Only entries from a given object list reach this loop, because the dictionary branch
        // drops INDEX rows. It does not check for cancellation.
        for (const QString &i : byType[QStringLiteral("INDEX")]) {
            const DdlRows r =
                x.select(QStringLiteral("select table_name from sys.") + x.viewPrefix() +
                             QStringLiteral("indexes where owner = :own and index_name = :ind"),
                         {{QStringLiteral("own"), owner}, {QStringLiteral("ind"), i}});
            if (!r.empty())
                x.ExtractIndexDDL(owner,
                                  r.front().value(QStringLiteral("TABLE_NAME")),
                                  i,
                                  o.indexSumExtents,
                                  true,
                                  o.includeDrop);
        }
        // Three passes over all tables: primary and unique keys, then checks, then referential
        // constraints. That way every key a foreign key names already exists.
        for (const QString &types :
             {QStringLiteral("PU"), QStringLiteral("C"), QStringLiteral("R")}) {
            for (const QString &t : tables) {
                if (stop())
                    return true;
                x.ExtractConstraintDDL(owner, QString(), t, true, iots.contains(t), types);
            }
        }
        for (const QString &v : orderViews(owner, byType[QStringLiteral("VIEW")])) {
            if (stop())
                return true;
            x.ExtractViewDDL(owner, v, false);
        }
        // Synonyms, libraries, types, packages, procedures and functions are written without
        // cancel checks. Types and packages get both header and body.
        for (const QString &s : byType[QStringLiteral("SYNONYM")])
            x.ExtractSynonymDDL(owner, s);
        for (const QString &l : byType[QStringLiteral("LIBRARY")])
            x.ExtractLibraryDDL(owner, l, false);
        for (const QString &t : byType[QStringLiteral("TYPE")])
            x.ExtractTypeDDL(owner, t, QStringLiteral("Both"), false);
        for (const QString &p : byType[QStringLiteral("PACKAGE")])
            x.ExtractPackageDDL(owner, p, QStringLiteral("Both"), false);
        for (const QString &p : byType[QStringLiteral("PROCEDURE")])
            x.ExtractProcedureDDL(owner, p, false);
        for (const QString &f : byType[QStringLiteral("FUNCTION")])
            x.ExtractFunctionDDL(owner, f, false);
        for (const QString &t : byType[QStringLiteral("TRIGGER")]) {
            if (stop())
                return true;
            x.ExtractTriggerDDL(t, owner);
        }
        // Grants come last, for the listed types only, so that every object exists before any
        // grant on it runs.
        if (o.includeGrants) {
            for (const QString &type : {QStringLiteral("SEQUENCE"),
                                        QStringLiteral("TABLE"),
                                        QStringLiteral("VIEW"),
                                        QStringLiteral("LIBRARY"),
                                        QStringLiteral("TYPE"),
                                        QStringLiteral("PACKAGE"),
                                        QStringLiteral("PROCEDURE"),
                                        QStringLiteral("FUNCTION")}) {
                for (const QString &object : byType[type]) {
                    if (stop())
                        return true;
                    x.ExtractGrants(owner, object);
                }
            }
        }
    } catch (const EAccessError &error) {
        m_error = error.Message();
    }
    return m_error.isEmpty();
}

} // namespace orvix::ddl
