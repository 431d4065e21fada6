// The generators of objects whose DDL is put together from dictionary
// columns: users, tablespaces and database links; and the rebuild, storage
// and deallocation scripts.

#include "ddl/ddlextractor.h"
#include "ddl/storagescripts.h"

#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclequery.h"
#include "orvix/access/oraclesession.h"

#include <QRegularExpression>

#include <cmath>

namespace orvix::ddl {

namespace {

const QString Slash = QStringLiteral("/");

QString literal(const QString &text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// A whole number of the dictionary as digits; anything else as it came.
QString wholeNumber(double value)
{
    return QString::number(qint64(std::llround(value)));
}

// A role or profile name: the statements that take one read CONNECT,
// RESOURCE or DEFAULT as the names they are, so only names that are not
// plain upper case are quoted.
QString roleName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$#]*$"));
    return plain.match(name).hasMatch() ? name : quoteIdentifier(name);
}

} // namespace

QString sizeText(qint64 value, SizeUnit unit)
{
    switch (unit) {
    case SizeUnit::K:
        return QString::number(value) + QLatin1Char('K');
    case SizeUnit::M:
        return QString::number(value) + QLatin1Char('M');
    case SizeUnit::Bytes:
        break;
    }
    return QString::number(value);
}

QString deallocateStatement(const QString &objectType, const QString &owner, const QString &name,
                            const DeallocateOptions &options)
{
    QString text = QStringLiteral("Alter ") + objectType + QLatin1Char(' ') +
                   quoteIdentifier(owner) + QLatin1Char('.') + quoteIdentifier(name) +
                   QStringLiteral(" deallocate unused");
    if (options.keep)
        text += QStringLiteral("\nKeep ") + sizeText(options.keep->value, options.keep->unit);
    return text;
}

void runDeallocate(TOracleSession *session, const QString &objectType, const QString &owner,
                   const QStringList &names, const DeallocateOptions &options,
                   const std::function<void(const QString &)> &onStatus)
{
    for (const QString &n : names) {
        TOracleQuery query;
        query.setSession(session);
        query.SQL = deallocateStatement(objectType, owner, n, options).split(QLatin1Char('\n'));
        query.Execute();
        if (onStatus)
            onStatus(QStringLiteral("Working on ") + n);
    }
}

// ---- users ----

void DdlExtractor::ExtractUserDDL(const QString &user, bool includeDrop)
{
    status(QStringLiteral("Extracting DDL for user ") + user);
    const std::vector<std::pair<QString, QVariant>> who{{QStringLiteral("username"), user}};
    const DdlRows found =
        select(QStringLiteral("Select * from SYS.DBA_USERS where username = :username"), who);
    if (found.empty())
        return;
    const DdlRow &u = found.front();
    auto v = [&u](const char *column) { return u.value(QLatin1String(column)); };
    const QString n = quoteIdentifier(user);
    header(QStringLiteral("User ") + user);
    if (includeDrop) {
        write(QStringLiteral("-- Drop and all owned objects"));
        write(QStringLiteral("Drop user ") + n + QStringLiteral(" cascade"));
        write(Slash);
    }
    // The account keeps the password it has: its stored hash, never a
    // password anyone could guess.
    const QString password = v("PASSWORD");
    if (password == QLatin1String("EXTERNAL")) {
        write(QStringLiteral("Create User ") + n + QStringLiteral(" Identified Externally"));
    } else if (password == QLatin1String("GLOBAL")) {
        write(QStringLiteral("Create User ") + n + QStringLiteral(" Identified Globally As ") +
              literal(v("EXTERNAL_NAME")));
    } else if (!password.isEmpty()) {
        write(QStringLiteral("Create User ") + n + QStringLiteral(" Identified By Values ") +
              literal(password));
    } else {
        write(QStringLiteral("-- The password of ") + user +
              QStringLiteral(" could not be read: choose one before running this"));
        write(QStringLiteral("Create User ") + n +
              QStringLiteral(" Identified By \"<new password>\""));
    }
    write(QStringLiteral("  Default   Tablespace ") + quoteIdentifier(v("DEFAULT_TABLESPACE")));
    write(QStringLiteral("  Temporary Tablespace ") + quoteIdentifier(v("TEMPORARY_TABLESPACE")));
    write(QStringLiteral("  Profile ") + roleName(v("PROFILE")));
    write(Slash);

    // Privileges: object grants, system privileges and roles, one statement
    // each, in the order of their text.
    QStringList grants;
    const QString grantee = quoteIdentifier(user);
    for (const DdlRow &r :
         select(QStringLiteral("SELECT PRIVILEGE, OWNER, TABLE_NAME, GRANTABLE\n"
                               "FROM SYS.DBA_TAB_PRIVS\nWHERE GRANTEE = :username"),
                who))
        grants.append(QStringLiteral("GRANT ") + r.value(QStringLiteral("PRIVILEGE")) +
                      QStringLiteral(" ON ") + quoteIdentifier(r.value(QStringLiteral("OWNER"))) +
                      QLatin1Char('.') + quoteIdentifier(r.value(QStringLiteral("TABLE_NAME"))) +
                      QStringLiteral(" TO ") + grantee +
                      (r.value(QStringLiteral("GRANTABLE")) == QLatin1String("YES")
                           ? QStringLiteral(" WITH GRANT OPTION")
                           : QString()));
    for (const DdlRow &r : select(QStringLiteral("SELECT PRIVILEGE, ADMIN_OPTION\n"
                                                 "FROM SYS.DBA_sys_PRIVS DSP\n"
                                                 "WHERE GRANTEE = :username"),
                                  who))
        grants.append(QStringLiteral("GRANT ") + r.value(QStringLiteral("PRIVILEGE")) +
                      QStringLiteral(" TO ") + grantee +
                      (r.value(QStringLiteral("ADMIN_OPTION")) == QLatin1String("YES")
                           ? QStringLiteral(" WITH admin OPTION")
                           : QString()));
    const DdlRows roles = select(QStringLiteral("SELECT GRANTED_ROLE, ADMIN_OPTION, DEFAULT_ROLE\n"
                                                "From SYS.DBA_ROLE_PRIVS\n"
                                                "WHERE GRANTEE = :username"),
                                 who);
    QStringList defaultRoles;
    for (const DdlRow &r : roles) {
        const QString role = roleName(r.value(QStringLiteral("GRANTED_ROLE")));
        grants.append(QStringLiteral("GRANT ") + role + QStringLiteral(" TO ") + grantee +
                      (r.value(QStringLiteral("ADMIN_OPTION")) == QLatin1String("YES")
                           ? QStringLiteral(" WITH admin OPTION")
                           : QString()));
        if (r.value(QStringLiteral("DEFAULT_ROLE")) == QLatin1String("YES"))
            defaultRoles.append(role);
    }
    grants.sort();
    grants.removeDuplicates();
    for (const QString &g : grants) {
        write(g);
        write(Slash);
    }

    const DdlRows quotas = select(
        QStringLiteral("select decode(MAX_BYTES, -1, 'UNLIMITED', to_char(max_bytes)) max_bytes, "
                       "tablespace_name from sys.dba_ts_quotas\nwhere username = :username\n"
                       "order by tablespace_name"),
        who);
    if (!quotas.empty()) {
        write(QStringLiteral("Alter User ") + n);
        for (const DdlRow &q : quotas)
            write(QStringLiteral("  QUOTA ") + q.value(QStringLiteral("MAX_BYTES")) +
                  QStringLiteral(" on ") +
                  quoteIdentifier(q.value(QStringLiteral("TABLESPACE_NAME"))));
        write(Slash);
    }

    // Granting a role makes it a default role; a user whose roles are not
    // all default gets the list (or NONE) back.
    defaultRoles.sort();
    if (!defaultRoles.isEmpty()) {
        write(QStringLiteral("Alter user ") + n + QStringLiteral(" default role ") +
              defaultRoles.join(QStringLiteral(" ,")));
        write(Slash);
    } else if (!roles.empty()) {
        write(QStringLiteral("Alter user ") + n + QStringLiteral(" default role NONE"));
        write(Slash);
    }
    write(QStringLiteral("-- End DDL Extract of User ") + user);
}

// ---- tablespaces ----

void DdlExtractor::ExtractTableSpaceDDL(const QString &tablespace, bool includeDrop)
{
    status(QStringLiteral("Extracting tablespace ") + tablespace);
    const std::vector<std::pair<QString, QVariant>> ts{{QStringLiteral("tsname"), tablespace}};
    const DdlRows space = select(
        QStringLiteral("Select * from sys.dba_tablespaces where tablespace_name = :tsname"), ts);
    if (space.empty())
        return;
    const DdlRows files = select(
        QStringLiteral(
            "Select * from sys.dba_data_files where tablespace_name = :tsname\norder by file_id"),
        ts);
    const QString n = quoteIdentifier(tablespace);
    header(QStringLiteral("tablespace ") + tablespace);
    if (includeDrop) {
        write(QStringLiteral("drop tablespace ") + n + QStringLiteral(" including contents"));
        write(Slash);
        write(QString());
    }
    write(QStringLiteral("Create tablespace ") + n);
    write(QStringLiteral("DataFile "));
    for (size_t i = 0; i < files.size(); ++i) {
        const DdlRow &f = files[i];
        auto v = [&f](const char *column) { return f.value(QLatin1String(column)); };
        QString line =
            QStringLiteral("  ") + literal(v("FILE_NAME")) + QStringLiteral(" Size ") + v("BYTES");
        if (f.contains(QStringLiteral("AUTOEXTENSIBLE"))) {
            if (v("AUTOEXTENSIBLE") == QLatin1String("YES")) {
                // The step is counted in blocks; the clause takes bytes.
                const double blocks = v("BLOCKS").toDouble();
                const double blockSize = blocks > 0 ? v("BYTES").toDouble() / blocks : 0;
                line += QStringLiteral(" AutoExtend On Next ") +
                        wholeNumber(v("INCREMENT_BY").toDouble() * blockSize) +
                        QStringLiteral("  MAXSIZE ") + v("MAXBYTES");
            } else {
                line += QStringLiteral(" AutoExtend Off");
            }
        }
        if (i + 1 < files.size())
            line += QLatin1Char(',');
        write(line);
    }
    const DdlRow &s = space.front();
    auto v = [&s](const char *column) { return s.value(QLatin1String(column)); };
    if (v("EXTENT_MANAGEMENT") == QLatin1String("LOCAL")) {
        // A locally managed tablespace takes no default storage; its
        // extents are all of one size or chosen by the server.
        write(QStringLiteral("Extent Management Local ") +
              (v("ALLOCATION_TYPE") == QLatin1String("UNIFORM")
                   ? QStringLiteral("Uniform Size ") + v("NEXT_EXTENT")
                   : QStringLiteral("Autoallocate")));
    } else {
        write(QStringLiteral("Default Storage ("));
        write(QStringLiteral("  Initial  ") + v("INITIAL_EXTENT"));
        write(QStringLiteral("  Next  ") + v("NEXT_EXTENT"));
        write(QStringLiteral("  Minextents  ") + v("MIN_EXTENTS"));
        write(QStringLiteral("  Maxextents  ") + v("MAX_EXTENTS"));
        write(QStringLiteral("  Pctincrease  ") + v("PCT_INCREASE"));
        write(QStringLiteral("                 )"));
    }
    // A tablespace is created online or offline; read only is set after.
    const bool readOnly = v("STATUS") == QLatin1String("READ ONLY");
    write(readOnly ? QStringLiteral("ONLINE") : v("STATUS"));
    write(v("CONTENTS"));
    write(Slash);
    if (readOnly) {
        write(QStringLiteral("Alter tablespace ") + n + QStringLiteral(" read only"));
        write(Slash);
    }
    write(QString());
    write(QStringLiteral("-- End DDL Extract of Tablespace ") + tablespace);
}

// ---- database links ----

void DdlExtractor::ExtractDBLinkDDL(const QString &owner, const QString &link, bool recompile,
                                    bool includeDrop)
{
    const QString raw = owner + QLatin1Char('.') + link;
    status(QStringLiteral("Extracting DB Link ") + raw);
    header(QStringLiteral("DB Link ") + raw);
    write(QString());
    // The link's own row first when a public link has the same name.
    DdlRows found;
    try {
        found = select(QStringLiteral("Select u.name owner_name, l.name db_link_name, l.userid, "
                                      "l.host, l.ctime, l.password\n"
                                      "From sys.link$ l, sys.user$ u\n"
                                      "Where u.name in ('PUBLIC', :username)\n"
                                      "and l.owner# = u.user#\nand l.name = :linkname\n"
                                      "order by decode(u.name, :username, 0, 1)"),
                       {{QStringLiteral("username"), owner}, {QStringLiteral("linkname"), link}});
    } catch (const EOracleError &error) {
        if (error.ErrorCode != 942)
            throw;
        // Without the link table: the user's own links keep their password,
        // the others are written with a place for it.
        if (owner.compare(m_session->LogonUsername, Qt::CaseInsensitive) == 0)
            found = select(QStringLiteral("Select db_link db_link_name, username userid, host, "
                                          "created ctime, password\nFrom sys.user_db_links\n"
                                          "Where db_link = :linkname"),
                           {{QStringLiteral("linkname"), link}});
        else
            found =
                select(QStringLiteral("Select db_link db_link_name, username userid, host, "
                                      "created ctime\nFrom sys.") +
                           m_prefix +
                           QStringLiteral("db_links\nWhere owner = :username\n"
                                          "and db_link = :linkname"),
                       {{QStringLiteral("username"), owner}, {QStringLiteral("linkname"), link}});
        for (DdlRow &r : found)
            r.insert(QStringLiteral("OWNER_NAME"), owner);
    }
    if (!found.empty()) {
        const DdlRow &l = found.front();
        auto v = [&l](const char *column) { return l.value(QLatin1String(column)); };
        const bool isPublic = v("OWNER_NAME") == QLatin1String("PUBLIC");
        // Link names carry their domain after dots: never quoted or
        // qualified with the owner.
        const QString n = v("DB_LINK_NAME");
        if (includeDrop) {
            write((isPublic ? QStringLiteral("drop public database link ")
                            : QStringLiteral("drop database link ")) +
                  n);
            write(Slash);
            write(QString());
        }
        write((isPublic ? QStringLiteral("Create public database link ")
                        : QStringLiteral("Create Database Link ")) +
              n);
        if (!v("USERID").isEmpty()) {
            write(QStringLiteral("  connect to     ") + quoteIdentifier(v("USERID")));
            if (l.contains(QStringLiteral("PASSWORD")))
                write(QStringLiteral("  Identified by  ") + quoteIdentifier(v("PASSWORD")));
            else
                write(QStringLiteral("  Identified by  \"<password>\""));
        }
        if (!v("HOST").isEmpty())
            write(QStringLiteral("  using          ") + literal(v("HOST")));
        write(Slash);
        write(QString());
    }
    if (recompile)
        RecompileReferences(owner, {link});
    write(QString());
    write(QStringLiteral("-- End DDL Extract of DB Link ") + raw);
    write(QString());
}

// ---- rebuild and storage scripts ----

void DdlExtractor::ExtractIndexRebuild(const QString &owner, const QString &table,
                                       const IndexRebuildOptions *dialog, bool singleExtent,
                                       bool unrecoverable, const QString &index)
{
    const bool every = index.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0;
    // A named index is that index: an "_" in its name matches itself only.
    const DdlRows indexes = select(
        QStringLiteral("select *\nFrom Sys.") + m_prefix +
            QStringLiteral("indexes\nwhere  owner =:OWN_N\nand    TABLE_NAME =:TN\n") +
            (every ? QStringLiteral("order by index_name")
                   : QStringLiteral("and    index_name = :ind_name")),
        every ? std::vector<std::pair<QString, QVariant>>{{QStringLiteral("OWN_N"), owner},
                                                          {QStringLiteral("TN"), table}}
              : std::vector<std::pair<QString, QVariant>>{{QStringLiteral("OWN_N"), owner},
                                                          {QStringLiteral("TN"), table},
                                                          {QStringLiteral("ind_name"), index}});
    const bool oneExtent = singleExtent || (dialog && dialog->singleExtent);
    for (const DdlRow &row : indexes) {
        auto v = [&row](const char *column) { return row.value(QLatin1String(column)); };
        const QString indexName = v("INDEX_NAME");
        status(QStringLiteral("Extracting Index ") + owner + QLatin1Char('.') + indexName);
        if (oneExtent) {
            write(QStringLiteral("-- Initial Extent = SUM(size of existing extents)"));
            write(QStringLiteral(
                "-- Next Extent = MAX(10% of initial extent, current value for next extent)"));
        }
        write(QStringLiteral("Alter Index ") + quoteIdentifier(owner) + QLatin1Char('.') +
              quoteIdentifier(indexName) + QStringLiteral(" Rebuild"));
        write(QStringLiteral("pctfree      ") +
              (dialog && dialog->pctFree ? QString::number(*dialog->pctFree) : v("PCT_FREE")));
        write(QStringLiteral("initrans     ") + v("INI_TRANS"));
        write(QStringLiteral("maxtrans     ") + v("MAX_TRANS"));
        write(QStringLiteral("tablespace   ") +
              quoteIdentifier(dialog && dialog->tablespace ? *dialog->tablespace
                                                           : v("TABLESPACE_NAME").trimmed()));
        write(QStringLiteral("storage    ("));
        bool summed = false;
        QString sum;
        if (oneExtent)
            sum = extentSum(owner, QStringLiteral("INDEX"), indexName, summed);
        if (summed) {
            write(QStringLiteral("             initial     ") + sum);
            write(QStringLiteral("             next        ") +
                  (v("NEXT_EXTENT").toDouble() > sum.toDouble() / 10
                       ? v("NEXT_EXTENT")
                       : wholeNumber(sum.toDouble() / 10)));
        } else {
            write(QStringLiteral("             initial     ") +
                  (dialog && dialog->initial
                       ? sizeText(dialog->initial->value, dialog->initial->unit)
                       : v("INITIAL_EXTENT")));
            write(QStringLiteral("             next        ") +
                  (dialog && dialog->next ? sizeText(dialog->next->value, dialog->next->unit)
                                          : v("NEXT_EXTENT")));
        }
        write(QStringLiteral("             pctincrease ") +
              (dialog && dialog->pctIncrease ? QString::number(*dialog->pctIncrease)
                                             : v("PCT_INCREASE")));
        write(QStringLiteral("             maxextents  ") +
              (dialog && dialog->maxExtents ? QString::number(*dialog->maxExtents)
                                            : v("MAX_EXTENTS")));
        write(QStringLiteral("           )"));
        if (dialog ? dialog->unrecoverable : unrecoverable)
            write(QStringLiteral("Unrecoverable"));
        write(Slash);
        write(QString());
    }
}

void DdlExtractor::ExtractTableStorage(const QString &owner, const QString &table,
                                       const TableStorageOptions &options)
{
    const QString n = quoteIdentifier(owner) + QLatin1Char('.') + quoteIdentifier(table);
    if (options.moveTo) {
        write(QStringLiteral("Alter Table ") + n);
        write(QStringLiteral("Move TableSpace ") + quoteIdentifier(*options.moveTo));
        if (options.singleExtent) {
            bool found = false;
            const QString sum = extentSum(owner, QStringLiteral("TABLE"), table, found);
            if (found)
                write(QStringLiteral("Storage (initial ") + sum + QLatin1Char(')'));
        }
        write(Slash);
    }
    if (!options.pctFree && !options.pctIncrease && !options.maxExtents && !options.next)
        return;
    write(QStringLiteral("Alter Table ") + n);
    if (options.pctFree)
        write(QStringLiteral("  Pctfree ") + QString::number(*options.pctFree));
    if (options.pctIncrease || options.maxExtents || options.next) {
        write(QStringLiteral("  Storage ("));
        if (options.next)
            write(QStringLiteral("           Next   ") +
                  sizeText(options.next->value, options.next->unit));
        if (options.maxExtents)
            write(QStringLiteral("           MaxExtents   ") +
                  QString::number(*options.maxExtents));
        if (options.pctIncrease)
            write(QStringLiteral("           PctIncrease ") +
                  QString::number(*options.pctIncrease));
        write(QStringLiteral("          )"));
    }
    write(Slash);
}

} // namespace orvix::ddl
