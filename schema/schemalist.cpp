/*
 * Builds the SQL text and bind values that fill the schema browser's object list, plus the small
 * rules around that list: type and filter captions, the status kept and coloured for each row, the
 * status line, and keystroke-driven incremental search. buildListQuery picks a query shape for the
 * object type in a ListChoice. It then appends the owner bind, any Like/NotLike pattern line, a
 * status or edit-date line, and an Order By clause. IncrementalSearch keeps the typed text and the
 * time of the last key between calls, so type must run before find can match anything.
 */
#include "schema/schemalist.h"

#include <QElapsedTimer>
#include <qnamespace.h>

namespace orvix::schema {

namespace {

// Wraps a Latin-1 C string in a QString; used for the many fixed captions and SQL fragments below.
QString L(const char *s)
{
    return QString::fromLatin1(s);
}

// True for the two filters that compare an edit time against a day count. It decides whether a
// date line is added and, for indexes, whether the objects view must be joined in to supply
// last_ddl_time.
bool isDateFilter(int filter)
{
    return filter == RecentEdit || filter == OldEdit;
}

// "And <column> >= trunc(sysdate - N)" or "<=".
QString dateLine(int filter, const QString &column, int days)
{
    // The filter picks the operator: RecentEdit gives ">=" (edited on or after midnight N days
    // back), OldEdit gives "<=". The day count is written into the text rather than bound; for
    // example, 7 days gives "trunc(sysdate - 7)".
    return QStringLiteral("And %1 %2 trunc(sysdate - %3)")
        .arg(column, filter == RecentEdit ? QStringLiteral(">=") : QStringLiteral("<="))
        .arg(days);
}

// Spells out "Asc" explicitly, for orders that name a column rather than a position.
QString ascDesc(bool descending)
{
    return descending ? QStringLiteral("Desc") : QStringLiteral("Asc");
}

// Orders by select-list position and adds " Desc" only when descending; for example, column 9
// ascending gives "Order By 9".
QString orderByNumber(int column, bool descending)
{
    return QStringLiteral("Order By %1%2")
        .arg(column)
        .arg(descending ? QStringLiteral(" Desc") : QString());
}

// Adds a predicate only for Like and NotLike, so callers can call it for every filter. The user's
// pattern is bound as :object_name exactly as typed, so any wildcards must already be in it.
void likeLines(ListQuery &q, const ListChoice &c, const QString &column)
{
    if (c.filter == Like || c.filter == NotLike) {
        q.sql << QStringLiteral("And %1 %2 :object_name")
                     .arg(column,
                          c.filter == Like ? QStringLiteral("like") : QStringLiteral("not like"));
        q.binds.append({QStringLiteral("object_name"), c.pattern});
    }
}

} // namespace

// Built once on first call; the type box shows the types in this order.
const QStringList &objectTypes()
{
    static const QStringList types = {
        L("Cluster"),
        L("Constraint"),
        L("Database Link"),
        L("Index"),
        L("Function"),
        L("Library"),
        L("Package"),
        L("Package Body"),
        L("Procedure"),
        L("Role"),
        L("Rollback Segment"),
        L("Sequence"),
        L("Snapshot"),
        L("Synonym"),
        L("Table"),
        L("Tablespace"),
        L("Trigger"),
        L("Type"),
        L("Type Body"),
        L("User"),
        L("View"),
    };
    return types;
}

QStringList typesForOwner(const QString &owner)
{
    // Only the exact upper-case name narrows the list; any other owner, including other spellings
    // of PUBLIC, gets every type.
    if (owner == QLatin1String("PUBLIC"))
        return {L("Database Link"), L("Synonym")};
    return objectTypes();
}

const QStringList &filterCaptions()
{
    // The captions follow the Filter enum order, so a caption's index is its Filter value; for
    // example, index 7 is "Recent Edit", which is RecentEdit.
    static const QStringList captions = {L("All"),
                                         L("Like... "),
                                         L("Not Like..."),
                                         L("Invalid"),
                                         L("Valid"),
                                         L("Enabled"),
                                         L("Disabled"),
                                         L("Recent Edit"),
                                         L("Old Edit")};
    return captions;
}

// Each type branch writes its select, from and where lines, then optional filter lines, and ends
// with exactly one Order By line. Types whose branch applies no filter set filterReset so the
// caller can put the filter choice back to All.
ListQuery buildListQuery(const ListChoice &c)
{
    ListQuery q;
    // The prefix is pasted into view names, so "DBA_" turns "SYS.%1indexes" into
    // "SYS.DBA_indexes".
    const QString &P = c.viewPrefix;
    const QString &type = c.type;
    const bool desc = c.descending;

    // Database links are read from dictionary base tables joined by owner number, so viewPrefix is
    // not used. The owner is bound as :uname, and no filter line is added.
    if (type == QLatin1String("Database Link")) {
        q.sql << L("Select  l.name, u.name owner_name, l.userid, l.host, l.password")
              << L("From sys.link$ l, sys.user$ u") << L("Where u.name = :uname")
              << L("and l.owner# = u.user#");
        q.binds.append({L("uname"), c.owner});
        q.filterReset = true;
        q.sql << orderByNumber(1, desc);
    } else if (type == QLatin1String("Index")) {
        // The objects view is joined only when last_ddl_time is needed, either to filter on it or
        // to order by it. The Order By below names o.last_ddl_time whenever byEditDate is set, and
        // byEditDate always selects this joined shape.
        const bool dated = c.byEditDate || isDateFilter(c.filter);
        if (dated)
            q.sql << L("select i.index_name name,") << L("       i.status, o.last_ddl_time")
                  << QStringLiteral("From SYS.%1indexes i, SYS.%1objects o").arg(P)
                  << L("where  o.object_name = i.index_name") << L("and    o.owner = i.owner")
                  << L("and  o.owner = :owner");
        else
            q.sql << L("select i.index_name name, i.status")
                  << QStringLiteral("From SYS.%1indexes i").arg(P) << L("where i.owner = :owner");
        q.binds.append({L("owner"), c.owner});
        likeLines(q, c, L("i.index_name"));
        // Invalid matches any status other than VALID, not one specific value. Enabled and
        // Disabled add nothing for indexes.
        if (c.filter == Invalid)
            q.sql << L("And i.Status <> 'VALID'");
        else if (c.filter == Valid)
            q.sql << L("And i.Status = 'VALID'");
        else if (isDateFilter(c.filter))
            q.sql << dateLine(c.filter, L("o.last_ddl_time"), c.dayCount);
        q.sql << QStringLiteral("Order By %1 %2")
                     .arg(c.byEditDate ? L("o.last_ddl_time") : L("i.index_name"), ascDesc(desc));
    } else if (type == QLatin1String("Snapshot")) {
        q.sql << L("Select D.NAME, D.TABLE_NAME, D.MASTER_VIEW, D.MASTER_OWNER,")
              << L("D.MASTER, D.MASTER_LINK, D.CAN_USE_LOG, D.UPDATABLE, D.LAST_REFRESH,")
              << L("D.NEXT") << QStringLiteral("From sys.%1SNAPSHOTS D").arg(P)
              << L("Where owner = :owner");
        q.binds.append({L("owner"), c.owner});
        q.filterReset = true;
        // Position 9 is D.LAST_REFRESH in the select above, so snapshots sort by refresh time.
        q.sql << orderByNumber(9, desc);
    } else if (type == QLatin1String("User")) {
        // The extra user columns come only when the prefix is exactly "DBA_"; any other prefix
        // reads ALL_users. Users have no owner, so nothing is bound.
        if (P == QLatin1String("DBA_"))
            q.sql << L("Select username \"User Name\", user_id \"User ID\",")
                  << L("       default_tablespace \"Default Tablespace\", temporary_tablespace "
                       "\"Temporary "
                       "Tablespace\",")
                  << L("       created Created, profile \"Profile\"") << L("From sys.DBA_users");
        else
            q.sql << L("Select username \"User Name\", user_id \"User ID\", created Created")
                  << L("From sys.ALL_users");
        q.filterReset = true;
        // byEditDate sorts users by their Created column, since this query has no last-DDL time;
        // otherwise it sorts by position 1, the user name.
        q.sql << (c.byEditDate ? (desc ? L("Order By CREATED Desc") : L("Order By CREATED"))
                               : orderByNumber(1, desc));
    } else if (type == QLatin1String("Role")) {
        // Roles, and rollback segments below, always read DBA_ views whatever the prefix, bind
        // nothing and apply no filter.
        q.sql << L("Select * from sys.DBA_roles");
        q.filterReset = true;
        q.sql << (desc ? L("Order By Role Desc") : L("Order By Role"));
    } else if (type == QLatin1String("Rollback Segment")) {
        q.sql << L("Select")
              << L("       segment_name, owner, tablespace_name, block_id, initial_extent,")
              << L("       next_extent, min_extents, max_extents, status")
              << L("From SYS.DBA_ROLLBACK_SEGS D");
        q.filterReset = true;
        q.sql << (desc ? L("Order By segment_name Desc") : L("Order By segment_name"));
    } else if (type == QLatin1String("Trigger")) {
        // Each row carries both the object status and the trigger's own status, aliased enabled;
        // shownStatus later folds the two into one value.
        q.sql << L("select o.object_name, o.status, t.status enabled,")
              << L("       t.triggering_event, o.created, o.last_ddl_time")
              << QStringLiteral("from sys.%1objects o, sys.%1triggers t").arg(P)
              << L("where  o.object_name = t.trigger_name") << L("and    o.owner = t.owner")
              << L("and    o.owner = :trig_own");
        q.binds.append({L("trig_own"), c.owner});
        likeLines(q, c, L("o.object_name"));
        if (c.filter == Invalid)
            q.sql << L("And o.Status = 'INVALID'");
        else if (c.filter == Valid)
            q.sql << L("And o.Status = 'VALID'");
        else if (c.filter == Enabled)
            q.sql << L("And t.Status = 'ENABLED'");
        else if (c.filter == Disabled)
            q.sql << L("And t.Status = 'DISABLED'");
        else if (isDateFilter(c.filter))
            q.sql << dateLine(c.filter, L("o.last_ddl_time"), c.dayCount);
        // Position 6 is o.last_ddl_time and position 1 the trigger name.
        q.sql << orderByNumber(c.byEditDate ? 6 : 1, desc);
    } else if (type == QLatin1String("Tablespace")) {
        // "Where 1=1" lets each later line start with "and" whether or not anything precedes it.
        // Tablespaces have no owner bind, and Enabled/Disabled map to ONLINE/OFFLINE.
        q.sql << L("Select tablespace_name, initial_extent, next_extent, min_extents,")
              << L("       max_extents, pct_increase, status, contents")
              << L("From   Sys.DBA_TABLESPACES") << L("Where 1=1");
        likeLines(q, c, L("tablespace_name"));
        if (c.filter == Enabled)
            q.sql << L("and status = 'ONLINE'");
        else if (c.filter == Disabled)
            q.sql << L("and status = 'OFFLINE'");
        q.sql << orderByNumber(1, desc);
    } else if (type == QLatin1String("Constraint")) {
        // The decode turns the constraint-type letters C, R, P and U into words; any other letter
        // becomes 'Other'. last_change is selected only when server8 is set.
        q.sql << L("Select   constraint_name, table_name,")
              << L("         decode(constraint_type, 'C', 'Check', 'R', 'Foreign Key', 'P', "
                   "'Primary Key',")
              << L("                'U', 'Unique', 'Other') constraint_type,")
              << (c.server8 ? L("         Status, last_change") : L("         Status"))
              << QStringLiteral("From     sys.%1constraints").arg(P)
              << L("where    owner = :owner");
        q.binds.append({L("owner"), c.owner});
        likeLines(q, c, L("constraint_name"));
        if (c.filter == Enabled)
            q.sql << L("And Status = 'ENABLED'");
        else if (c.filter == Disabled)
            q.sql << L("And Status = 'DISABLED'");
        else if (isDateFilter(c.filter) && c.server8)
            q.sql << dateLine(c.filter, L("last_change"), c.dayCount);
        // Position 5 is last_change, which exists only with server8. Without server8, both the
        // date filter and the date order fall back to no date line and name order.
        q.sql << orderByNumber(c.byEditDate && c.server8 ? 5 : 1, desc);
    } else {
        // Covers every remaining type with one query over the objects view. The type is bound as
        // its upper-cased caption; for example, "Package Body" binds "PACKAGE BODY".
        q.sql << L("Select Object_name, Status") << QStringLiteral("From sys.%1objects").arg(P)
              << L("where owner = :owner") << L("and object_type = :object_type");
        q.binds.append({L("owner"), c.owner});
        q.binds.append({L("object_type"), type.toUpper()});
        if (type == QLatin1String("Table"))
            q.sql << L("and object_name not like 'SYS_IOT_OVER_%'");
        likeLines(q, c, L("object_name"));
        // All and the two Like filters were handled by likeLines and fall through to default here.
        switch (c.filter) {
        case Invalid:
            q.sql << L("And Status = 'INVALID'");
            break;
        case Valid:
            q.sql << L("And Status = 'VALID'");
            break;
        case Enabled:
            q.sql << L("And Status = 'ENABLED'");
            break;
        case Disabled:
            q.sql << L("And Status = 'DISABLED'");
            break;
        case RecentEdit:
        case OldEdit:
            q.sql << dateLine(c.filter, L("last_ddl_time"), c.dayCount);
            break;
        default:
            break;
        }
        // The order names a column, so it needs ascDesc rather than orderByNumber.
        q.sql << QStringLiteral("Order By %1 %2")
                     .arg(c.byEditDate ? L("last_ddl_time") : L("object_name"), ascDesc(desc));
    }
    return q;
}

// All comparisons are exact and case-sensitive. For a trigger, a status of INVALID wins even when
// the trigger is also disabled.
QString shownStatus(const QString &type, const QString &status, const QString &enabled)
{
    if (type == QLatin1String("Trigger")) {
        if (status == QLatin1String("INVALID"))
            return status;
        return enabled == QLatin1String("DISABLED") ? enabled : L("VALID");
    }
    return status.isEmpty() ? L("VALID") : status;
}

// Only exact upper-case matches count. INVALID, OFFLINE and UNUSABLE show red, DISABLED shows
// green, and any other value, including VALID and empty, shows normal.
StatusColour statusColour(const QString &status)
{
    if (status == QLatin1String("INVALID") || status == QLatin1String("OFFLINE") ||
        status == QLatin1String("UNUSABLE"))
        return StatusColour::Red;
    if (status == QLatin1String("DISABLED"))
        return StatusColour::Green;
    return StatusColour::Normal;
}

// Example: owner APP, count 12 and type "Table" give "APP : 12 Table(s)".
QString statusLine(const QString &owner, int count, const QString &type)
{
    return owner + QStringLiteral(" : ") + QString::number(count) + QLatin1Char(' ') + type +
           QStringLiteral("(s)");
}

// The checks run in order: any modifier cancels the search; minus and underscore both give "_". Qt
// key codes for A–Z and 0–9 equal their Latin-1 codes, so QChar(qtKey) is the character itself.
// Other keys fall back to their text when that is one letter or digit. A null QChar means the key
// does not search.
QChar searchCharacter(int qtKey, const QString &text, bool modifiers)
{
    if (modifiers)
        return {};
    if (qtKey == Qt::Key_Minus || qtKey == Qt::Key_Underscore)
        return QLatin1Char('_');
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return QChar(qtKey).toUpper();
    if (text.size() == 1 && text[0].isLetterOrNumber())
        return text[0].toUpper();
    return {};
}

IncrementalSearch::IncrementalSearch()
{
    // The default clock is a function-local static timer started on first use, so every instance
    // shares one start point and reads monotonic milliseconds.
    clock = [] {
        static QElapsedTimer t = [] {
            QElapsedTimer e;
            e.start();
            return e;
        }();
        return t.elapsed();
    };
}

QString IncrementalSearch::type(QChar c)
{
    // A key within ExtendMs of the previous one appends to the text. For example, keys at 0 and
    // 1000 ms give "AB"; a third key at 2500 ms is 1500 ms later and restarts the text. m_started
    // makes the first key always start fresh, even though m_last starts at 0.
    const qint64 now = clock();
    if (m_started && now - m_last <= ExtendMs)
        m_text += c.toUpper();
    else
        m_text = QString(c.toUpper());
    m_started = true;
    m_last = now;
    return m_text;
}

int IncrementalSearch::find(const QStringList &names) const
{
    // An empty text matches nothing rather than every row. The prefix test is case-sensitive
    // against an upper-cased text, and the first match in list order wins.
    if (m_text.isEmpty())
        return -1;
    for (int i = 0; i < names.size(); ++i)
        if (names[i].startsWith(m_text))
            return i;
    return -1;
}

} // namespace orvix::schema
