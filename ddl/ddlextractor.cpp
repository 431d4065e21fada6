/*
 * Builds Oracle DDL script text for tables, indexes, constraints, triggers, grants, views, stored
 * code, sequences, synonyms and libraries by reading the data dictionary and emitting each script
 * line through write(). Every dictionary read goes through select(), which returns rows as maps
 * keyed by upper-case column name; the views read are chosen by m_prefix, placed before each view
 * name. Lookups of the common kinds go through rows(), which either runs one filtered query per
 * object or, between preloadAll() and endAll(), serves the owner's rows from caches indexed by
 * their first key column. The table extractor chains into the index, constraint, trigger, grant
 * and recompile extractors according to its flags, and DdlOptions decide schema qualification,
 * drops, forced views and view column lists.
 */
#include "ddl/ddlextractor.h"

#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclequery.h"
#include "orvix/access/oraclesession.h"
#include "shell/preferences.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace orvix::ddl {

namespace {

// The statement terminator line: each generated statement is followed by a line holding only this,
// so the script runs one statement per slash.
const QString Slash = QStringLiteral("/");

// Right-pads with spaces to width so types and names line up in columns; a text already at or past
// width comes back unchanged and is never cut, e.g. pad("NUMBER", 15) adds nine spaces.
QString pad(const QString &text, int width)
{
    return text.size() >= width ? text : text + QString(width - text.size(), QLatin1Char(' '));
}

// Makes an SQL string literal by doubling each single quote and wrapping the result in quotes,
// e.g. O'Brien becomes 'O''Brien', so comment text and file specs can be embedded in a statement.
QString sqlString(const QString &text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// Blanks and control characters off both ends.
QString trimControls(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // The bound of 32 also takes NUL and the other control codes that are not whitespace, so a
    // default stored as 'N' followed by a line feed and spaces comes back as 'N'.
    while (start < end && text.at(start).unicode() <= 32)
        ++start;
    while (end > start && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(start, end - start);
}

// Words Oracle reserves: a name spelt like one must be quoted.
const QSet<QString> &reservedWords()
{
    static const QSet<QString> words = {
        QStringLiteral("ACCESS"),     QStringLiteral("ADD"),        QStringLiteral("ALL"),
        QStringLiteral("ALTER"),      QStringLiteral("AND"),        QStringLiteral("ANY"),
        QStringLiteral("AS"),         QStringLiteral("ASC"),        QStringLiteral("AUDIT"),
        QStringLiteral("BETWEEN"),    QStringLiteral("BY"),         QStringLiteral("CHAR"),
        QStringLiteral("CHECK"),      QStringLiteral("CLUSTER"),    QStringLiteral("COLUMN"),
        QStringLiteral("COMMENT"),    QStringLiteral("COMPRESS"),   QStringLiteral("CONNECT"),
        QStringLiteral("CREATE"),     QStringLiteral("CURRENT"),    QStringLiteral("DATE"),
        QStringLiteral("DECIMAL"),    QStringLiteral("DEFAULT"),    QStringLiteral("DELETE"),
        QStringLiteral("DESC"),       QStringLiteral("DISTINCT"),   QStringLiteral("DROP"),
        QStringLiteral("ELSE"),       QStringLiteral("EXCLUSIVE"),  QStringLiteral("EXISTS"),
        QStringLiteral("FILE"),       QStringLiteral("FLOAT"),      QStringLiteral("FOR"),
        QStringLiteral("FROM"),       QStringLiteral("GRANT"),      QStringLiteral("GROUP"),
        QStringLiteral("HAVING"),     QStringLiteral("IDENTIFIED"), QStringLiteral("IMMEDIATE"),
        QStringLiteral("IN"),         QStringLiteral("INCREMENT"),  QStringLiteral("INDEX"),
        QStringLiteral("INITIAL"),    QStringLiteral("INSERT"),     QStringLiteral("INTEGER"),
        QStringLiteral("INTERSECT"),  QStringLiteral("INTO"),       QStringLiteral("IS"),
        QStringLiteral("LEVEL"),      QStringLiteral("LIKE"),       QStringLiteral("LOCK"),
        QStringLiteral("LONG"),       QStringLiteral("MAXEXTENTS"), QStringLiteral("MINUS"),
        QStringLiteral("MLSLABEL"),   QStringLiteral("MODE"),       QStringLiteral("MODIFY"),
        QStringLiteral("NOAUDIT"),    QStringLiteral("NOCOMPRESS"), QStringLiteral("NOT"),
        QStringLiteral("NOWAIT"),     QStringLiteral("NULL"),       QStringLiteral("NUMBER"),
        QStringLiteral("OF"),         QStringLiteral("OFFLINE"),    QStringLiteral("ON"),
        QStringLiteral("ONLINE"),     QStringLiteral("OPTION"),     QStringLiteral("OR"),
        QStringLiteral("ORDER"),      QStringLiteral("PCTFREE"),    QStringLiteral("PRIOR"),
        QStringLiteral("PRIVILEGES"), QStringLiteral("PUBLIC"),     QStringLiteral("RAW"),
        QStringLiteral("RENAME"),     QStringLiteral("RESOURCE"),   QStringLiteral("REVOKE"),
        QStringLiteral("ROW"),        QStringLiteral("ROWID"),      QStringLiteral("ROWNUM"),
        QStringLiteral("ROWS"),       QStringLiteral("SELECT"),     QStringLiteral("SESSION"),
        QStringLiteral("SET"),        QStringLiteral("SHARE"),      QStringLiteral("SIZE"),
        QStringLiteral("SMALLINT"),   QStringLiteral("START"),      QStringLiteral("SUCCESSFUL"),
        QStringLiteral("SYNONYM"),    QStringLiteral("SYSDATE"),    QStringLiteral("TABLE"),
        QStringLiteral("THEN"),       QStringLiteral("TO"),         QStringLiteral("TRIGGER"),
        QStringLiteral("UID"),        QStringLiteral("UNION"),      QStringLiteral("UNIQUE"),
        QStringLiteral("UPDATE"),     QStringLiteral("USER"),       QStringLiteral("VALIDATE"),
        QStringLiteral("VALUES"),     QStringLiteral("VARCHAR"),    QStringLiteral("VARCHAR2"),
        QStringLiteral("VIEW"),       QStringLiteral("WHENEVER"),   QStringLiteral("WHERE"),
        QStringLiteral("WITH"),
    };
    // Built once on first use; quoteIdentifier compares names against these upper-case entries
    // exactly, so a name in another case is quoted anyway by the pattern check before this set
    // matters.
    return words;
}

// The dictionary's text for a column NOT NULL: "COL" IS NOT NULL.
bool isColumnNotNull(const QString &condition)
{
    // Anchored at both ends: the whole condition must be one quoted name followed by IS NOT NULL,
    // so a text such as "A" IS NOT NULL AND "B" > 0 does not match and stays a check constraint.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*\"[^\"]+\"\\s+IS\\s+NOT\\s+NULL\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(condition).hasMatch();
}

QString numberText(double value)
{
    // Rounds to the nearest whole number, halves away from zero, and prints it without exponent or
    // decimals: 20480.5 gives 20481, so a derived extent size is a plain integer in the script.
    return QString::number(qint64(std::llround(value)));
}

} // namespace

// Copies each extraction switch from the stored preference of the same meaning; every field is set
// from its own key, so the result depends only on the values passed in.
DdlOptions DdlOptions::fromPreferences(const PreferenceValues &v)
{
    DdlOptions o;
    o.showBeforeExtract = v.flag(QStringLiteral("Show Prefs"));
    o.includeDrop = v.flag(QStringLiteral("Include Drop"));
    o.tableTriggers = v.flag(QStringLiteral("Include Triggers"));
    o.tableIndexes = v.flag(QStringLiteral("Include Indexes"));
    o.indexSumExtents = v.flag(QStringLiteral("Index Sum Extents"));
    o.recompileDependencies = v.flag(QStringLiteral("Dependencies"));
    o.includeGrants = v.flag(QStringLiteral("Include Grants"));
    o.tableSumExtents = v.flag(QStringLiteral("Table Sum Extents"));
    o.writeToFile = v.flag(QStringLiteral("Save DDL to File"));
    o.tableConstraints = v.flag(QStringLiteral("Include Constraints"));
    o.schemaPrefix = v.flag(QStringLiteral("Include Schema"));
    o.forceViews = v.flag(QStringLiteral("Force Views"));
    o.headerAndBody = v.flag(QStringLiteral("Header and Body"));
    o.viewColumnNames = v.flag(QStringLiteral("ViewColNames"));
    o.publicSynonyms = v.flag(QStringLiteral("PubSyn"));
    return o;
}

// Leaves a name bare only when it starts with an upper-case letter, holds only upper-case letters,
// digits, _, $ and #, is at most 30 characters and is not in reservedWords(); otherwise it is
// double-quoted with inner quotes doubled. EMP stays EMP, Emp becomes "Emp", TABLE becomes
// "TABLE", and a"b becomes "a""b".
QString quoteIdentifier(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$#]*$"));
    if (plain.match(name).hasMatch() && name.size() <= 30 && !reservedWords().contains(name))
        return name;
    QString doubled = name;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

// Turns dictionary type columns into the declaration text. Any type whose name contains CHAR
// (CHAR, VARCHAR2, NCHAR and the like) and RAW take the length; DATE, NUMBER and FLOAT with
// precision are padded to 15 so the column lines align; any other type is returned alone, unpadded
// and without size.
QString columnTypeText(const QString &dataType, const QString &length, const QString &precision,
                       const QString &scale)
{
    if (dataType.contains(QLatin1String("CHAR")) || dataType == QLatin1String("RAW"))
        return pad(dataType + QLatin1Char('(') + length + QLatin1Char(')'), 15);
    if (dataType == QLatin1String("NUMBER")) {
        QString text = QStringLiteral("NUMBER");
        // Chooses the NUMBER form from which parts the dictionary filled: precision 10 and scale 2
        // give NUMBER(10, 2); scale 0 with no precision gives NUMBER(*,0); precision 5 alone gives
        // NUMBER(5); neither gives bare NUMBER.
        if (!precision.isEmpty() && !scale.isEmpty())
            text = QStringLiteral("NUMBER(%1, %2)").arg(precision, scale);
        else if (!scale.isEmpty())
            text = QStringLiteral("NUMBER(*,%1)").arg(scale); // the precision left to the server
        else if (!precision.isEmpty())
            text = QStringLiteral("NUMBER(%1)").arg(precision);
        return pad(text, 15);
    }
    if (dataType == QLatin1String("DATE"))
        return pad(dataType, 15);
    if (dataType == QLatin1String("FLOAT") && !precision.isEmpty())
        return pad(QStringLiteral("FLOAT(%1)").arg(precision), 15);
    // Other types, such as LONG or a user type, carry no size in this text.
    return dataType;
}

// The view prefix is upper-cased here because it is compared with AllPrefix and DbaPrefix and
// pasted into view names; the session is held as a pointer for every later query.
DdlExtractor::DdlExtractor(TOracleSession *session, const QString &viewPrefix,
                           const DdlOptions &options)
    : m_session(session), m_prefix(viewPrefix.toUpper()), m_options(options)
{
    // Header times come from whatever clock returns; by default that is the current local time,
    // and the member can be replaced before any extract call.
    clock = [] { return QDateTime::currentDateTime(); };
}

DdlExtractor::~DdlExtractor() = default;

// Runs one statement and returns all its rows in fetch order, each as a map from upper-case column
// name to text. onSelect, if set, sees the statement and binds before they run. Errors raised by
// Execute are not caught here; callers such as extentSum and writePartitions catch EOracleError to
// try another view.
DdlRows DdlExtractor::select(const QString &sql,
                             const std::vector<std::pair<QString, QVariant>> &binds)
{
    if (onSelect)
        onSelect(sql, binds);
    TOracleQuery query;
    query.setSession(m_session);
    // Every field is fetched as text, so counts, sizes and flags all arrive as strings and the
    // callers compare them with string literals such as "0" or "YES".
    query.StringFieldsOnly = true;
    query.ReadBuffer = 500;
    // The statement is handed over line by line, split at each line feed of the built SQL.
    query.SQL = sql.split(QLatin1Char('\n'));
    for (const auto &[variable, value] : binds) {
        // A QVariant holding an int is bound as an integer, anything else as a string: writeIot
        // binds column_id this way, while owners and names are strings.
        query.DeclareVariable(variable, value.typeId() == QMetaType::Int ? otInteger : otString);
        query.SetVariable(variable, value);
    }
    query.Execute();
    DdlRows result;
    QStringList names;
    for (int i = 0; i < query.FieldCount(); ++i)
        names.append(query.FieldName(i).toUpper());
    while (!query.Eof()) {
        DdlRow row;
        for (int i = 0; i < names.size(); ++i) {
            // Line breaks come as the client shows them (CR LF); the script
            // writes its own.
            QString value = query.FieldIsNull(i) ? QString() : query.FieldAsString(i);
            // A null field stays a null QString, which value() callers read as empty, so "no
            // value" and "empty string" are treated alike.
            value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            row.insert(names.at(i), value);
        }
        result.push_back(std::move(row));
        query.Next();
    }
    // Rows are copied out before the query closes, so the result stays valid after this call
    // returns.
    query.Close();
    return result;
}

// Forwards progress text to onStatus when one is set; with no handler the text is dropped.
void DdlExtractor::status(const QString &text)
{
    if (onStatus)
        onStatus(text);
}

// Writes the three comment lines that open an extract: what is extracted, the database and user of
// the session in upper case, and the time from clock in the form HH:mm:ss, MM/dd/yyyy.
void DdlExtractor::header(const QString &kindAndName)
{
    write(QStringLiteral("-- Begin DDL Extract of ") + kindAndName);
    write(QStringLiteral("-- Extracted from ") + m_session->LogonDatabase.toUpper() +
          QStringLiteral(" by ") + m_session->LogonUsername.toUpper());
    write(QStringLiteral("-- Extracted at ") +
          clock().toString(QStringLiteral("HH:mm:ss, MM/dd/yyyy")));
}

// The script name of an object: with schemaPrefix both parts are quoted separately and joined by a
// dot, e.g. SCOTT.EMP or SCOTT."Emp"; without it only the object name appears.
QString DdlExtractor::name(const QString &owner, const QString &object) const
{
    return m_options.schemaPrefix
               ? quoteIdentifier(owner) + QLatin1Char('.') + quoteIdentifier(object)
               : quoteIdentifier(object);
}

// The column holding the owner in the privileges view: TABLE_SCHEMA when the prefix is AllPrefix,
// OWNER for any other prefix; it fills the %O mark of the GRANTS statement.
QString DdlExtractor::ownerColumn() const
{
    return m_prefix == AllPrefix ? QStringLiteral("TABLE_SCHEMA") : QStringLiteral("OWNER");
}

// ---- dictionary rows: one query per object, or preloaded for the owner ----

namespace {

// One kind of dictionary read that rows() can serve either per object or preloaded per owner; the
// same text feeds both, differing only in what replaces %F.
struct Component {
    QString sql; // %P the view prefix; %F the filter line(s)
    QStringList bindNames; // bound to owner, then the keys
    QStringList keyColumns; // the columns the keys match
    QStringList filterLines; // one per key, as the individual query has them
    QStringList allLines; // their replacements in "All" mode
};

const QHash<QString, Component> &components()
{
    // Keyed by the kind names passed to rows() and preloadAll(). In "All" mode each key filter
    // becomes a comparison of a bind with itself; preloadAll binds every key to the same text, so
    // for TABLES the line reads and 'x' = 'x' and every table of the owner comes back under the
    // same binds.
    static const QHash<QString, Component> table = {
        {QStringLiteral("TABLES"),
         {QStringLiteral("Select * from SYS.%PTABLES\nWhere owner =:own_n\n%F"),
          {QStringLiteral("own_n"), QStringLiteral("tn")},
          {QStringLiteral("TABLE_NAME")},
          {QStringLiteral("and table_name =:tn")},
          {QStringLiteral("and :tn =:tn")}}},
        {QStringLiteral("COLUMNS"),
         {QStringLiteral(
              "select     table_name, column_name, data_type, data_length, data_precision,\n"
              "data_scale, nullable, data_default\nFrom Sys.%Ptab_columns\nwhere  owner =:own\n%F\n"
              "order by  table_name, column_id"),
          {QStringLiteral("own"), QStringLiteral("tn")},
          {QStringLiteral("TABLE_NAME")},
          {QStringLiteral("and     table_name =:tn")},
          {QStringLiteral("and :tn = :tn")}}},
        {QStringLiteral("INDEXES"),
         {QStringLiteral("select *\nFrom Sys.%Pindexes\nwhere  owner =:OWN_N\n%F\norder by "
                         "table_name, index_name"),
          {QStringLiteral("OWN_N"), QStringLiteral("TN")},
          {QStringLiteral("TABLE_NAME")},
          {QStringLiteral("and    TABLE_NAME =:TN")},
          {QStringLiteral("and :tn =:tn")}}},
        {QStringLiteral("INDCOLS"),
         {QStringLiteral("select * from sys.%Pind_columns\nwhere INDEX_owner = :OWN_N\n%F\n"
                         "ORDER BY index_name, COLUMN_POSITION"),
          {QStringLiteral("OWN_N"), QStringLiteral("IND_NAME")},
          {QStringLiteral("INDEX_NAME")},
          {QStringLiteral("AND INDEX_NAME = :IND_NAME")},
          {QStringLiteral("and :ind_name =:ind_name")}}},
        {QStringLiteral("CONS"),
         {QStringLiteral(
              "select   OWNER ,\nCONSTRAINT_NAME , \nCONSTRAINT_TYPE , \nTABLE_NAME , "
              "\nSEARCH_CONDITION , \n"
              "R_OWNER , \nR_CONSTRAINT_NAME ,  \nDELETE_RULE ,  \nSTATUS , \nGENERATED \n"
              "From Sys.%Pconstraints\nwhere    owner =:own\n%F\n"
              "order by table_name, constraint_type, constraint_name"),
          {QStringLiteral("own"), QStringLiteral("tn")},
          {QStringLiteral("TABLE_NAME")},
          {QStringLiteral("and      table_name =:tn")},
          {QStringLiteral("and :tn = :tn")}}},
        {QStringLiteral("CONSCOLS"),
         {QStringLiteral(
              "SELECT      TABLE_NAME, CONSTRAINT_NAME, COLUMN_NAME\nFrom Sys.%PCONS_COLUMNS\n"
              "WHERE      OWNER =:OWN\n%F\nORDER BY TABLE_NAME, CONSTRAINT_NAME, POSITION"),
          {QStringLiteral("OWN"), QStringLiteral("TN"), QStringLiteral("CN")},
          {QStringLiteral("TABLE_NAME"), QStringLiteral("CONSTRAINT_NAME")},
          {QStringLiteral("AND            TABLE_NAME =:TN"),
           QStringLiteral("AND            CONSTRAINT_NAME =:CN")},
          {QStringLiteral("and :tn =:tn"), QStringLiteral("and :cn =:cn")}}},
        {QStringLiteral("GRANTS"),
         {QStringLiteral(
              "select   GRANTEE, PRIVILEGE, GRANTABLE, TABLE_NAME from sys.%Ptab_privs\n%F\n"
              "AND %O =:ts\nORDER BY TABLE_NAME, GRANTEE"),
          {QStringLiteral("ts"), QStringLiteral("tn")},
          {QStringLiteral("TABLE_NAME")},
          {QStringLiteral("where    table_name =:tn")},
          {QStringLiteral("where :tn = :tn")}}},
        {QStringLiteral("TRIGGERS"),
         {QStringLiteral("SELECT OWNER, TRIGGER_NAME, TRIGGER_TYPE, TRIGGERING_EVENT, TABLE_OWNER, "
                         "TABLE_NAME,\n"
                         "REFERENCING_NAMES, WHEN_CLAUSE, STATUS, TRIGGER_BODY, DESCRIPTION\n"
                         "From Sys.%PTRIGGERS\nWHERE  OWNER =:TRIG_OWNER\n%F"),
          {QStringLiteral("TRIG_OWNER"), QStringLiteral("TN")},
          {QStringLiteral("TRIGGER_NAME")},
          {QStringLiteral("AND TRIGGER_NAME=:TN")},
          {QStringLiteral("and :tn = :tn")}}},
    };
    return table;
}

} // namespace

// Returns the rows of one kind for owner and the given keys, in the order the statement sorts
// them. keys line up with bindNames after the owner and with keyColumns; when that kind is
// preloaded for this owner no query runs.
DdlRows DdlExtractor::rows(const QString &kind, const QString &owner, const QStringList &keys)
{
    const Component &c = components()[kind];
    // The cache is used only inside preloadAll/endAll, for the very owner that was preloaded and a
    // kind that was loaded; any other owner, such as a referenced key's schema, falls back to a
    // query.
    const bool preloaded = m_all && owner == m_allOwner && m_preloaded.contains(kind);
    if (!preloaded) {
        QString sql = c.sql;
        // All filter lines are placed, each tying a key bind to its column, so the query returns
        // only the object's rows; the %P and %O marks are filled after.
        sql.replace(QLatin1String("%F"), c.filterLines.join(QLatin1Char('\n')));
        sql.replace(QLatin1String("%P"), m_prefix);
        sql.replace(QLatin1String("%O"), ownerColumn());
        // The owner always takes the first bind name and each key the next, e.g. CONSCOLS with
        // keys {EMP, EMP_PK} binds OWN, TN and CN.
        std::vector<std::pair<QString, QVariant>> binds{{c.bindNames.at(0), owner}};
        for (int i = 0; i < keys.size(); ++i)
            binds.emplace_back(c.bindNames.at(i + 1), keys.at(i));
        return select(sql, binds);
    }
    // The rows of the first key, in the order they came, then the others.
    DdlRows result;
    const DdlRows &all = m_preloaded[kind];
    // A first key absent from the index, such as a table with no indexes, gives an empty result at
    // once.
    const auto byFirst = m_preloadedIndex[kind].constFind(keys.value(0));
    if (byFirst == m_preloadedIndex[kind].constEnd())
        return result;
    for (const size_t at : *byFirst) {
        const DdlRow &row = all[at];
        bool match = true;
        // Later keys are checked against their key columns on each candidate row: for CONSCOLS
        // keys {EMP, EMP_PK}, the EMP rows are kept only where CONSTRAINT_NAME is EMP_PK, still in
        // POSITION order.
        for (int i = 1; i < keys.size() && match; ++i)
            match = row.value(c.keyColumns.at(i)) == keys.at(i);
        if (match)
            result.push_back(row);
    }
    return result;
}

// Switches rows() to cache mode for owner and loads, in one query each, every kind the extract of
// objectType will ask for, dropping any earlier cache first. It must come before the extract calls
// it is meant to speed up, and endAll() must follow; while on, writeStorage also lays out storage
// lines differently.
void DdlExtractor::preloadAll(const QString &owner, const QString &objectType)
{
    m_all = true;
    m_allOwner = owner;
    m_preloaded.clear();
    m_preloadedIndex.clear();
    auto load = [&](const QString &kind, const QString &statusText) {
        status(statusText);
        const Component &c = components()[kind];
        QString sql = c.sql;
        sql.replace(QLatin1String("%F"), c.allLines.join(QLatin1Char('\n')));
        sql.replace(QLatin1String("%P"), m_prefix);
        sql.replace(QLatin1String("%O"), ownerColumn());
        std::vector<std::pair<QString, QVariant>> binds{{c.bindNames.at(0), owner}};
        // Each key bind gets the same placeholder text, which the allLines comparisons of a bind
        // with itself turn into no filter at all.
        for (int i = 1; i < c.bindNames.size(); ++i)
            binds.emplace_back(c.bindNames.at(i), QStringLiteral("x"));
        DdlRows loaded = select(sql, binds);
        // Looked up by their first key column: one table's rows among
        // those of thousands.
        QHash<QString, std::vector<size_t>> index;
        const QString &first = c.keyColumns.at(0);
        // Row positions are grouped by the first key's value, e.g. the COLUMNS rows of EMP at
        // positions 4 to 9 are stored under EMP, keeping their sort order.
        for (size_t i = 0; i < loaded.size(); ++i)
            index[loaded[i].value(first)].push_back(i);
        m_preloadedIndex.insert(kind, std::move(index));
        m_preloaded.insert(kind, std::move(loaded));
    };
    // Tables and their columns are loaded only for a table extract; the index, constraint and
    // trigger kinds come either with the matching table options or when objectType names that
    // kind.
    const bool table = objectType == QLatin1String("Table");
    if (table) {
        load(QStringLiteral("TABLES"), QStringLiteral("Retreiving Table info..."));
        load(QStringLiteral("COLUMNS"), QStringLiteral("Retreiving Table Column info..."));
    }
    if ((table && m_options.tableIndexes) || objectType == QLatin1String("Index")) {
        load(QStringLiteral("INDEXES"), QStringLiteral("Retreiving Index info..."));
        load(QStringLiteral("INDCOLS"), QStringLiteral("Retreiving Index Column info..."));
    }
    if ((table && m_options.tableConstraints) || objectType == QLatin1String("Constraint")) {
        load(QStringLiteral("CONS"), QStringLiteral("Retreiving Constraint info..."));
        load(QStringLiteral("CONSCOLS"), QStringLiteral("Retreiving Constraint Column info..."));
    }
    if ((table && m_options.tableTriggers) || objectType == QLatin1String("Trigger"))
        load(QStringLiteral("TRIGGERS"), QStringLiteral("Retreiving Trigger info..."));
    // Grants are loaded whenever grants are included, whatever objectType is.
    if (m_options.includeGrants)
        load(QStringLiteral("GRANTS"), QStringLiteral("Retreiving Grant info..."));
}

// Leaves cache mode and drops the cached rows, so rows() queries per object again and writeStorage
// returns to its per-object layout.
void DdlExtractor::endAll()
{
    m_all = false;
    m_allOwner.clear();
    m_preloaded.clear();
    m_preloadedIndex.clear();
}

// ---- tables ----

QString DdlExtractor::extentSum(const QString &owner, const QString &segmentType,
                                const QString &segment, bool &found)
{
    // Sums the bytes of a segment's extents as text and sets found when a sum came back. The DBA
    // view is tried first; on EOracleError, only when owner is the logged-on user (case ignored)
    // is the user's own extents view read instead, and otherwise an empty text with found false is
    // returned. An error from that second read is not caught.
    found = false;
    const QString filter =
        QStringLiteral("\nand      segment_type = :SEG_TYPE\nand      segment_name = :TN");
    DdlRows r;
    try {
        r = select(
            QStringLiteral("Select  to_char(sum(bytes)) as new_initial, count(1) as seg_count\n"
                           "From    sys.dba_extents\nWhere owner= :SEG_OWNER") +
                filter,
            {{QStringLiteral("SEG_OWNER"), owner},
             {QStringLiteral("SEG_TYPE"), segmentType},
             {QStringLiteral("TN"), segment}});
    } catch (const EOracleError &) {
        // A user without the DBA views reads his own segments' extents.
        if (owner.compare(m_session->LogonUsername, Qt::CaseInsensitive) != 0)
            return {};
        // The user view needs no owner bind, since it holds only the logged-on user's segments;
        // the same type and name filter is appended.
        r = select(QStringLiteral("Select  to_char(sum(bytes)) as new_initial\nFrom    "
                                  "sys.user_extents\nWhere 1 = 1") +
                       filter,
                   {{QStringLiteral("SEG_TYPE"), segmentType}, {QStringLiteral("TN"), segment}});
    }
    // A segment with no extents sums to null, which select makes empty, so found stays false and
    // the caller keeps the dictionary's extents.
    if (r.empty() || r.front().value(QStringLiteral("NEW_INITIAL")).isEmpty())
        return {};
    found = true;
    return r.front().value(QStringLiteral("NEW_INITIAL"));
}

// Writes the initial and next lines of a storage clause. With sumExtents and a sum found, initial
// becomes the summed bytes and next the larger of its current value and a tenth of that sum; e.g.
// a sum of 204800 and next 10240 give initial 204800 and next 20480.
void DdlExtractor::writeStorage(const DdlRow &row, const QString &owner, const QString &segmentType,
                                const QString &segment, bool sumExtents, const QString &indent,
                                bool indexLines)
{
    QString initial = row.value(QStringLiteral("INITIAL_EXTENT"));
    QString next = row.value(QStringLiteral("NEXT_EXTENT"));
    QString lead = indent;
    if (sumExtents) {
        bool found = false;
        const QString sum = extentSum(owner, segmentType, segment, found);
        if (found) {
            const double s = sum.toDouble();
            const double tenth = s / 10;
            const double current = next.toDouble();
            initial = sum;
            // Both branches keep the larger value, and a tie gives the rounded tenth either way;
            // in preload mode a table's lines are also indented by 13 spaces instead of the indent
            // passed in.
            if (m_all) {
                next = tenth >= current ? numberText(tenth) : next;
                if (!indexLines)
                    lead = QString(13, QLatin1Char(' '));
            } else {
                next = current > tenth ? next : numberText(tenth);
            }
        }
    }
    write(lead + QStringLiteral("initial     ") + initial);
    write(lead + QStringLiteral("next        ") + next);
}

// Writes the partition clause of a table: nothing for a table absent from the partitioned-tables
// view, a Range or Hash clause from the key columns and partitions otherwise, and nothing for
// other partitioning types. Errors from the fallback read propagate; ExtractTableDDL catches
// EOracleError.
void DdlExtractor::writePartitions(const QString &owner, const QString &table)
{
    // The partition views of the DBA family, or the prefix's own for a user
    // who cannot read those.
    auto read = [&](const QString &sqlWithPrefix,
                    const std::vector<std::pair<QString, QVariant>> &binds) {
        QString dba = sqlWithPrefix;
        dba.replace(QLatin1String("%P"), DbaPrefix);
        try {
            return select(dba, binds);
        } catch (const EOracleError &) {
            // When the extractor already reads the DBA views there is no other view to try, so the
            // error goes back to the caller.
            if (m_prefix == DbaPrefix)
                throw;
            QString own = sqlWithPrefix;
            own.replace(QLatin1String("%P"), m_prefix);
            return select(own, binds);
        }
    };
    const std::vector<std::pair<QString, QVariant>> binds{{QStringLiteral("owner"), owner},
                                                          {QStringLiteral("tab_name"), table}};
    const DdlRows part = read(
        QStringLiteral(
            "Select *\nFrom sys.%Ppart_tables\nwhere owner =:owner\nand table_name =:tab_name"),
        binds);
    // No partitioned-tables row means the table has no partitioning to describe, so the key and
    // partition reads are skipped.
    if (part.empty())
        return;
    const DdlRows keys = read(
        QStringLiteral(
            "Select * \nFrom SYS.%PPART_KEY_COLUMNS\nwhere owner =:owner\nand name =:tab_name\n"
            "order by column_position"),
        binds);
    const DdlRows parts =
        read(QStringLiteral("select *\nfrom sys.%Ptab_partitions\nwhere table_owner =:owner\n"
                            "and table_name =:tab_name\norder by partition_position"),
             binds);
    QStringList keyNames;
    for (const DdlRow &k : keys)
        keyNames.append(quoteIdentifier(k.value(QStringLiteral("COLUMN_NAME"))));
    // Only the first partitioned-tables row is read; keyNames keeps column_position order and
    // partitions keep partition_position order, and each partition but the last ends with a comma.
    const QString type = part.front().value(QStringLiteral("PARTITIONING_TYPE"));
    if (type == QLatin1String("RANGE")) {
        write(QStringLiteral("Partition by Range (") + keyNames.join(QLatin1Char(',')) +
              QLatin1Char(')'));
        write(QStringLiteral("("));
        for (size_t i = 0; i < parts.size(); ++i) {
            const DdlRow &p = parts[i];
            auto v = [&p](const char *column) { return p.value(QLatin1String(column)); };
            write(QStringLiteral(" Partition ") + quoteIdentifier(v("PARTITION_NAME")) +
                  QStringLiteral(" values less than (") + v("HIGH_VALUE") + QLatin1Char(')'));
            write(QStringLiteral("  PctFree  ") + v("PCT_FREE") + QStringLiteral(" PctUsed ") +
                  v("PCT_USED"));
            write(QStringLiteral("  IniTrans ") + v("INI_TRANS") + QStringLiteral(" MaxTrans ") +
                  v("MAX_TRANS"));
            write(QStringLiteral("  Storage (Initial     ") + v("INITIAL_EXTENT") +
                  QStringLiteral("  Next ") + v("NEXT_EXTENT"));
            write(QStringLiteral("           PctIncrease ") + v("PCT_INCREASE"));
            write(QStringLiteral("           MinExtents  ") + v("MIN_EXTENT") +
                  QStringLiteral(" MaxExtents ") + v("MAX_EXTENT") + QLatin1Char(')'));
            write(QStringLiteral("  TableSpace ") + quoteIdentifier(v("TABLESPACE_NAME")) +
                  (v("LOGGING") == QLatin1String("NO") ? QStringLiteral(" NOLOGGING") : QString()) +
                  (i + 1 < parts.size() ? QStringLiteral(",") : QString()));
        }
        write(QStringLiteral(")"));
    } else if (type == QLatin1String("HASH")) {
        write(QStringLiteral("Partition by Hash (") + keyNames.join(QLatin1Char(',')) +
              QLatin1Char(')'));
        write(QStringLiteral("("));
        for (size_t i = 0; i < parts.size(); ++i) {
            const DdlRow &p = parts[i];
            write(QStringLiteral(" Partition ") +
                  quoteIdentifier(p.value(QStringLiteral("PARTITION_NAME"))) +
                  QStringLiteral(" TableSpace ") +
                  quoteIdentifier(p.value(QStringLiteral("TABLESPACE_NAME"))) +
                  (i + 1 < parts.size() ? QStringLiteral(",") : QString()));
        }
        write(QStringLiteral(")"));
    }
}

// Writes the clauses that close an index-organized table's statement: the primary key,
// Organization Index with the key index's tablespace and storage, an optional Including column,
// and an Overflow section when the table has one. It runs after the column lines, whose last line
// ended with a comma.
void DdlExtractor::writeIot(const QString &owner, const QString &table)
{
    const std::vector<std::pair<QString, QVariant>> own{{QStringLiteral("t_own"), owner}};
    // The overflow segment is a table whose iot_name is this table; whether it exists decides both
    // the PctThreshold line and the Overflow section.
    DdlRows overflow =
        select(QStringLiteral("Select * from sys.") + m_prefix +
                   QStringLiteral("tables\nWhere owner = :t_own\nand iot_name =:iot_name"),
               {{QStringLiteral("t_own"), owner}, {QStringLiteral("iot_name"), table}});
    // The primary key's constraint name is then used as the index name, so the index read below
    // finds the key's index by that name; without a primary key the index name stays empty.
    const DdlRows pk =
        select(QStringLiteral("Select * from sys.") + m_prefix +
                   QStringLiteral("constraints\nWhere owner = :t_own\nand table_name =:t_name\n"
                                  "and constraint_type = 'P'"),
               {{QStringLiteral("t_own"), owner}, {QStringLiteral("t_name"), table}});
    QString indexName;
    if (!pk.empty()) {
        const DdlRow &key = pk.front();
        indexName = key.value(QStringLiteral("CONSTRAINT_NAME"));
        const DdlRows cols =
            select(QStringLiteral("Select * from sys.") + m_prefix +
                       QStringLiteral("ind_columns\nWhere table_owner = :t_own\n"
                                      "and index_owner = :i_own\nand index_name = :i_name\n"
                                      "order by column_position"),
                   {{QStringLiteral("t_own"), owner},
                    {QStringLiteral("i_own"), owner},
                    {QStringLiteral("i_name"), indexName}});
        QStringList names;
        for (const DdlRow &c : cols)
            names.append(quoteIdentifier(c.value(QStringLiteral("COLUMN_NAME"))));
        // The list carries its own closing parenthesis and the statement adds one more, e.g.
        // Primary Key (ID)), so the key line also closes the column list.
        const QString list = names.join(QLatin1Char(',')) + QStringLiteral(")");
        if (key.value(QStringLiteral("GENERATED")) == QLatin1String("GENERATED NAME"))
            write(QStringLiteral("Primary Key (") + list + QLatin1Char(')'));
        else
            write(QStringLiteral("Constraint ") + quoteIdentifier(indexName) +
                  QStringLiteral(" Primary Key (") + list + QLatin1Char(')'));
    }
    const DdlRows index =
        select(QStringLiteral("Select * from sys.") + m_prefix +
                   QStringLiteral("indexes\nWhere table_owner = :t_own\nand owner = :i_own\n"
                                  "and index_name = :i_name"),
               {{QStringLiteral("t_own"), owner},
                {QStringLiteral("i_own"), owner},
                {QStringLiteral("i_name"), indexName}});
    // Written even when no index row was found, in which case no tablespace or storage lines
    // follow.
    write(QStringLiteral("Organization Index"));
    if (!index.empty()) {
        const DdlRow &i = index.front();
        auto v = [&i](const char *column) { return i.value(QLatin1String(column)); };
        write(QStringLiteral("Tablespace ") + quoteIdentifier(v("TABLESPACE_NAME")));
        write(QStringLiteral(" PctFree ") + v("PCT_FREE"));
        write(QStringLiteral(" storage ( initial     ") + v("INITIAL_EXTENT"));
        write(QStringLiteral("           next        ") + v("NEXT_EXTENT"));
        write(QStringLiteral("           pctincrease ") + v("PCT_INCREASE"));
        write(QStringLiteral("           maxextents  ") + v("MAX_EXTENTS") + QStringLiteral(" )"));
        // PctThreshold is written only when an overflow segment exists.
        if (!overflow.empty())
            write(QStringLiteral("PctThreshold ") + v("PCT_THRESHOLD"));
        // INCLUDE_COLUMN holds a column position, bound as an integer, and the column's name is
        // looked up; an EAccessError there leaves the Including line out and the extract goes on.
        if (!v("INCLUDE_COLUMN").isEmpty()) {
            try {
                const DdlRows c =
                    select(QStringLiteral("Select column_name from sys.") + m_prefix +
                               QStringLiteral("tab_columns\nWhere owner = :t_own\n"
                                              "and table_name = :t_name\nand column_id = :colpos"),
                           {{QStringLiteral("t_own"), owner},
                            {QStringLiteral("t_name"), table},
                            {QStringLiteral("colpos"), v("INCLUDE_COLUMN").toInt()}});
                if (!c.empty())
                    write(QStringLiteral("Including ") +
                          quoteIdentifier(c.front().value(QStringLiteral("COLUMN_NAME"))));
            } catch (const EAccessError &) {
            }
        }
    }
    if (!overflow.empty()) {
        const DdlRow &o = overflow.front();
        auto v = [&o](const char *column) { return o.value(QLatin1String(column)); };
        write(QStringLiteral("Overflow Tablespace ") + quoteIdentifier(v("TABLESPACE_NAME")));
        write(QStringLiteral(" PctFree ") + v("PCT_FREE"));
        write(QStringLiteral(" PctUsed ") + v("PCT_USED"));
        write(QStringLiteral(" Storage ( initial ") + v("INITIAL_EXTENT"));
        write(QStringLiteral("           next ") + v("NEXT_EXTENT"));
        write(QStringLiteral("           pctincrease ") + v("PCT_INCREASE"));
        write(QStringLiteral("           maxextents ") + v("MAX_EXTENTS") + QStringLiteral(" )"));
    }
}

// Writes a Comment statement for the table or view comment and for each column comment, each
// followed by a slash. The table row is told apart by the literal (TABLE) put in its COLUMN_NAME;
// rows with empty comment text are skipped, and UNION drops duplicate rows.
void DdlExtractor::writeComments(const QString &owner, const QString &object)
{
    const DdlRows comments = select(
        QStringLiteral("select '(TABLE)' COLUMN_NAME, comments\nFrom Sys.") + m_prefix +
            QStringLiteral("tab_comments\nwhere table_name =:tn\nand   owner =:own\nUNION\n"
                           "select column_name, comments\nFrom Sys.") +
            m_prefix + QStringLiteral("col_comments\nwhere table_name =:tn\nand   owner =:own"),
        {{QStringLiteral("tn"), object}, {QStringLiteral("own"), owner}});
    const QString target = name(owner, object);
    for (const DdlRow &row : comments) {
        const QString text = row.value(QStringLiteral("COMMENTS"));
        if (text.isEmpty())
            continue;
        const QString column = row.value(QStringLiteral("COLUMN_NAME"));
        // The pseudo column name (TABLE) selects the table form; any other value is a real column,
        // written as target.column.
        if (column == QLatin1String("(TABLE)"))
            write(QStringLiteral("Comment on table ") + target + QStringLiteral(" is ") +
                  sqlString(text));
        else
            write(QStringLiteral("Comment on column ") + target + QLatin1Char('.') +
                  quoteIdentifier(column) + QStringLiteral(" is ") + sqlString(text));
        write(Slash);
    }
}

// Writes one table's script and, by its flags, those of its indexes, constraints, triggers, grants
// and recompile statements. When targetName differs from table it writes a copy instead: create
// table target as select from the source, ordered by the primary key columns, with no header,
// drop, column list or comments.
void DdlExtractor::ExtractTableDDL(const QString &owner, const QString &table, bool sumExtents,
                                   bool includeIndexes, bool includeGrants, bool includeTriggers,
                                   bool includeConstraints, bool recompile, bool includeDrop,
                                   const QString &targetName, bool includeComments)
{
    const QString raw = owner + QLatin1Char('.') + table;
    const QString q = name(owner, table);
    // Any name other than the table's own makes a copy; the copy uses the source's owner with
    // targetName.
    const bool copy = targetName != table;
    const QString t = name(owner, targetName);
    status(QStringLiteral("Extracting Table ") + raw);

    const DdlRows found = rows(QStringLiteral("TABLES"), owner, {table});
    // A name missing from the tables view may be an object table; it gets header, optional drop
    // and a create ... of type statement. If neither view has it, only the end line is written.
    if (found.empty()) {
        const DdlRows objectTable =
            select(QStringLiteral("Select * from sys.") + m_prefix +
                       QStringLiteral("OBJECT_TABLES\nWhere owner = :owner\n"
                                      "and table_name =:tab_name"),
                   {{QStringLiteral("owner"), owner}, {QStringLiteral("tab_name"), table}});
        // The object table's type owner is written only with the schema prefix.
        if (!objectTable.empty()) {
            const DdlRow &o = objectTable.front();
            header(QStringLiteral("Table ") + raw);
            if (includeDrop) {
                write(QStringLiteral("drop table ") + q + QStringLiteral(" cascade constraints"));
                write(Slash);
                write(QString());
            }
            const QString type = quoteIdentifier(o.value(QStringLiteral("TABLE_TYPE")));
            if (m_options.schemaPrefix)
                write(QStringLiteral("create table ") + q + QStringLiteral(" of ") +
                      quoteIdentifier(o.value(QStringLiteral("TABLE_TYPE_OWNER"))) +
                      QLatin1Char('.') + type);
            else
                write(QStringLiteral("create table ") + q + QStringLiteral(" of ") + type);
            write(Slash);
            return;
        }
        write(QStringLiteral("-- End DDL Extract of Table ") + raw);
        return;
    }
    const DdlRow &row = found.front();
    auto v = [&row](const char *column) { return row.value(QLatin1String(column)); };
    // These three flags choose the shape of the statement: GLOBAL TEMPORARY, the IOT clauses, and
    // the partition clause in place of the plain storage lines.
    const bool temporary = v("TEMPORARY") == QLatin1String("Y");
    const bool iot = v("IOT_TYPE") == QLatin1String("IOT");
    const bool partitioned = v("PARTITIONED") == QLatin1String("YES");

    // Header, the extent notes and the drop statement belong only to a full extract, never to a
    // copy.
    if (!copy) {
        header(QStringLiteral("Table ") + raw);
        if (sumExtents) {
            write(QStringLiteral("-- Initial Extent = SUM(size of existing extents)"));
            write(QStringLiteral(
                "-- Next Extent = MAX(10% of initial extent, current value for next extent)"));
        }
        write(QString());
        if (includeDrop) {
            write(QStringLiteral("drop table ") + q + QStringLiteral(" cascade constraints"));
            write(Slash);
            write(QString());
        }
    }

    // GLOBAL TEMPORARY is written for a temporary table; a copy is always an ordinary create
    // table.
    const QString global = temporary ? QStringLiteral("GLOBAL TEMPORARY ") : QString();
    if (copy)
        write(QStringLiteral("create table ") + t);
    else if (m_options.schemaPrefix)
        write(QStringLiteral("create ") + global + QStringLiteral("table ") + q);
    else
        write(QStringLiteral("create  ") + global + QStringLiteral("table ") + q);

    if (!copy) {
        write(QStringLiteral("("));
        const DdlRows columns = rows(QStringLiteral("COLUMNS"), owner, {table});
        for (size_t i = 0; i < columns.size(); ++i) {
            const DdlRow &c = columns[i];
            auto cv = [&c](const char *column) { return c.value(QLatin1String(column)); };
            QString line =
                QStringLiteral("  ") + pad(quoteIdentifier(cv("COLUMN_NAME")), 35) +
                columnTypeText(
                    cv("DATA_TYPE"), cv("DATA_LENGTH"), cv("DATA_PRECISION"), cv("DATA_SCALE"));
            // The stored default text is placed after DEFAULT as it stands, trimmed of the line
            // breaks and blanks the dictionary keeps around it.
            const QString def = trimControls(cv("DATA_DEFAULT"));
            if (!def.isEmpty())
                line += QStringLiteral(" DEFAULT ") + def;
            if (cv("NULLABLE") == QLatin1String("N"))
                line += QStringLiteral(" NOT NULL ");
            // Each column line but the last ends with a comma; the last ends with ) unless the
            // table is index-organized, where writeIot's key line closes the list instead.
            line += (i + 1 < columns.size() || iot) ? QStringLiteral(",") : QStringLiteral(")");
            write(line);
        }
        if (iot)
            writeIot(owner, table);
        // A session-duration temporary table keeps rows over commit; the other duration writes no
        // clause.
        if (temporary && v("DURATION") == QLatin1String("SYS$SESSION"))
            write(QStringLiteral("ON COMMIT PRESERVE ROWS"));
    }

    if (partitioned) {
        // The table's own flag shows the option is there; a server whose
        // partition views cannot be read leaves the clause out.
        try {
            writePartitions(owner, table);
        } catch (const EOracleError &) {
        }
        if (v("ROW_MOVEMENT") == QLatin1String("ENABLED"))
            write(QStringLiteral("Enable Row Movement"));
    } else if (!iot && !temporary) {
        // Heap tables only: partitioned, index-organized and temporary tables get none of these
        // physical lines.
        write(QStringLiteral("pctfree       ") + v("PCT_FREE"));
        write(QStringLiteral("pctused       ") + v("PCT_USED"));
        write(QStringLiteral("initrans      ") + v("INI_TRANS"));
        write(QStringLiteral("maxtrans      ") + v("MAX_TRANS"));
        write(QStringLiteral("tablespace    ") + quoteIdentifier(v("TABLESPACE_NAME")));
        if (v("LOGGING") == QLatin1String("NO"))
            write(QStringLiteral("NOLOGGING"));
        write(QStringLiteral("storage ("));
        // Table lines take a 10-space indent and the TABLE segment type for any extent sum.
        writeStorage(row,
                     owner,
                     QStringLiteral("TABLE"),
                     table,
                     sumExtents,
                     QString(10, QLatin1Char(' ')),
                     false);
        write(QStringLiteral("          pctincrease ") + v("PCT_INCREASE"));
        write(QStringLiteral("          maxextents  ") + v("MAX_EXTENTS"));
        // buffer_pool is written only when the server version text contains " 8." and the pool is
        // set to something other than DEFAULT.
        if (m_session->ServerVersion().contains(QLatin1String(" 8.")) &&
            !v("BUFFER_POOL").isEmpty() && v("BUFFER_POOL") != QLatin1String("DEFAULT"))
            write(QStringLiteral("          buffer_pool ") + v("BUFFER_POOL"));
        write(QStringLiteral("        )"));
    }
    if (v("MONITORING") == QLatin1String("YES"))
        write(QStringLiteral("MONITORING"));

    // In a copy the create line is followed directly by the select, then the primary key columns
    // in key position order as an Order By; a table with no primary key or no key columns gets no
    // Order By.
    if (copy) {
        write(QStringLiteral("as select * from ") + name(owner, table));
        const DdlRows pk = select(
            QStringLiteral("select constraint_name from sys.") + m_prefix +
                QStringLiteral("constraints\nwhere owner = :oname\nand   table_name  = :tname\n"
                               "and   constraint_type = 'P'"),
            {{QStringLiteral("oname"), owner}, {QStringLiteral("tname"), table}});
        if (!pk.empty()) {
            const DdlRows cols = select(
                QStringLiteral("Select COLUMN_NAME From sys.") + m_prefix +
                    QStringLiteral("CONS_COLUMNS\nwhere owner = :oname\n"
                                   "and   table_name  = :tname\n"
                                   "AND constraint_name = :cname\nORDER BY POSITION"),
                {{QStringLiteral("oname"), owner},
                 {QStringLiteral("tname"), table},
                 {QStringLiteral("cname"), pk.front().value(QStringLiteral("CONSTRAINT_NAME"))}});
            QStringList names;
            for (const DdlRow &c : cols)
                names.append(quoteIdentifier(c.value(QStringLiteral("COLUMN_NAME"))));
            if (!names.isEmpty())
                write(QStringLiteral("Order By ") + names.join(QStringLiteral(", ")));
        }
    }
    write(Slash);
    write(QString());

    // Comments are not extracted for a copy, since the target name would not match the source's
    // comments.
    if (includeComments && !copy)
        writeComments(owner, table);
    // An index-organized table's index is the table itself, so no index statements follow; IOT
    // storage comes from writeIot instead.
    if (includeIndexes && !iot)
        ExtractIndexDDL(
            owner, table, QStringLiteral("all"), m_options.indexSumExtents, false, false);
    // Constraints are asked for with their index storage whenever indexes are not extracted
    // alongside, and the IOT flag keeps its primary key out.
    if (includeConstraints)
        ExtractConstraintDDL(owner, QString(), table, !includeIndexes, iot);
    if (includeTriggers) {
        // Triggers are found by a direct query on the table and its owner, each then extracted by
        // its own name and trigger owner.
        const DdlRows triggers = select(
            QStringLiteral("select trigger_name, owner\nfrom sys.") + m_prefix +
                QStringLiteral("triggers\nwhere  table_name = :table_name\n"
                               "and    table_owner = :table_owner\norder by owner, trigger_name"),
            {{QStringLiteral("table_name"), table}, {QStringLiteral("table_owner"), owner}});
        for (const DdlRow &tr : triggers)
            ExtractTriggerDDL(tr.value(QStringLiteral("TRIGGER_NAME")),
                              tr.value(QStringLiteral("OWNER")));
    }
    if (includeGrants)
        ExtractGrants(owner, table);
    if (recompile)
        RecompileReferences(owner, {table});
    // The end line is written only for a full extract; a copy ends with its slash.
    if (!copy)
        write(QStringLiteral("-- End DDL Extract of Table ") + raw);
}

// ---- indexes and constraints ----

void DdlExtractor::ExtractIndexDDL(const QString &owner, const QString &table, const QString &index,
                                   bool sumExtents, bool standalone, bool includeDrop)
{
    // The index argument "all", in any case, extracts every index of the table; any other value
    // extracts only the index of that exact name.
    const bool every = index.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0;
    // The index of a primary or unique key is made by the key's statement,
    // which describes its storage.
    QSet<QString> keyIndexes;
    // Key indexes are only collected for the "all" case, so a single index asked for by name is
    // written even when it backs a key.
    if (every) {
        for (const DdlRow &c : rows(QStringLiteral("CONS"), owner, {table})) {
            const QString type = c.value(QStringLiteral("CONSTRAINT_TYPE"));
            if (type == QLatin1String("P") || type == QLatin1String("U"))
                keyIndexes.insert(c.value(QStringLiteral("CONSTRAINT_NAME")));
        }
    }
    for (const DdlRow &row : rows(QStringLiteral("INDEXES"), owner, {table})) {
        auto v = [&row](const char *column) { return row.value(QLatin1String(column)); };
        if (!every && v("INDEX_NAME") != index)
            continue;
        // An index owned by the table's owner and named like one of its primary or unique keys is
        // skipped, since the key statement writes its storage.
        if (v("OWNER") == owner && keyIndexes.contains(v("INDEX_NAME")))
            continue;
        // The index of an index-organized table is the table itself.
        if (v("INDEX_TYPE").startsWith(QLatin1String("IOT")))
            continue;
        status(QStringLiteral("Extracting Index ") + v("OWNER") + QLatin1Char('.') +
               v("INDEX_NAME"));
        // A standalone extract gets its own header and extent notes; when called from
        // ExtractTableDDL the index lines follow the table's script directly.
        if (standalone) {
            header(QStringLiteral("Index ") + index + QStringLiteral(" on Table ") + table);
            if (sumExtents) {
                write(QStringLiteral("-- Initial Extent = SUM(size of existing extents)"));
                write(QStringLiteral(
                    "-- Next Extent = MAX(10% of initial extent, current value for next extent)"));
            }
            write(QString());
        }
        const QString indexName = name(v("OWNER"), v("INDEX_NAME"));
        const QString tableName = name(v("TABLE_OWNER"), table);
        if (includeDrop) {
            write(QStringLiteral("drop index ") + indexName);
            write(Slash);
            write(QString());
        }
        // A BITMAP index type takes the bitmap form; UNIQUE uniqueness is written as it stands;
        // everything else becomes a plain index.
        if (v("INDEX_TYPE") == QLatin1String("BITMAP"))
            write(QStringLiteral("Create bitmap Index ") + indexName + QStringLiteral(" on ") +
                  tableName);
        else if (v("UNIQUENESS") == QLatin1String("UNIQUE") ||
                 v("UNIQUENESS") == QLatin1String("BITMAP"))
            write(QStringLiteral("Create ") + v("UNIQUENESS") + QStringLiteral(" Index ") +
                  indexName + QStringLiteral(" on ") + tableName);
        else
            write(QStringLiteral("Create Index ") + indexName + QStringLiteral(" on ") + tableName);
        write(QStringLiteral("("));
        // Index columns are read for the index's owner and name in position order, each but the
        // last ending with a comma and marked DESC when descending.
        const DdlRows columns = rows(QStringLiteral("INDCOLS"), v("OWNER"), {v("INDEX_NAME")});
        for (size_t i = 0; i < columns.size(); ++i) {
            const DdlRow &c = columns[i];
            write(QStringLiteral(" ") + quoteIdentifier(c.value(QStringLiteral("COLUMN_NAME"))) +
                  (c.value(QStringLiteral("DESCEND")) == QLatin1String("DESC")
                       ? QStringLiteral(" DESC")
                       : QString()) +
                  (i + 1 < columns.size() ? QStringLiteral(",") : QString()));
        }
        write(QStringLiteral(")"));
        write(QStringLiteral("pctfree      ") + v("PCT_FREE"));
        write(QStringLiteral("initrans     ") + v("INI_TRANS"));
        write(QStringLiteral("maxtrans     ") + v("MAX_TRANS"));
        write(QStringLiteral("tablespace   ") + quoteIdentifier(v("TABLESPACE_NAME").trimmed()));
        if (v("LOGGING") == QLatin1String("NO"))
            write(QStringLiteral("NOLOGGING"));
        write(QStringLiteral("storage    ("));
        // Extents are summed as segment type INDEX under the table's owner, with a 13-space
        // indent; passing true keeps that indent in preload mode too.
        writeStorage(row,
                     owner,
                     QStringLiteral("INDEX"),
                     v("INDEX_NAME"),
                     sumExtents,
                     QString(13, QLatin1Char(' ')),
                     true);
        write(QStringLiteral("             pctincrease ") + v("PCT_INCREASE"));
        write(QStringLiteral("             maxextents  ") + v("MAX_EXTENTS"));
        write(QStringLiteral("           )"));
        write(Slash);
        write(QString());
    }
}

// Writes one Alter table ... add statement per selected constraint of a table, or only the named
// constraint when constraint is not empty. Nothing at all is written when no constraint passes the
// filters, not even the begin and end lines.
void DdlExtractor::ExtractConstraintDDL(const QString &owner, const QString &constraint,
                                        const QString &table, bool indexStorage,
                                        bool indexOrganized, const QString &types)
{
    const QString q = name(owner, table);
    DdlRows selected;
    for (const DdlRow &row : rows(QStringLiteral("CONS"), owner, {table})) {
        if (!constraint.isEmpty() && row.value(QStringLiteral("CONSTRAINT_NAME")) != constraint)
            continue;
        const QString type = row.value(QStringLiteral("CONSTRAINT_TYPE"));
        // types is matched by containment, so a types text holding P, U and R keeps primary,
        // unique and foreign keys and drops checks; a row with no type is always dropped.
        if (type.isEmpty() || !types.contains(type))
            continue;
        // A check that is only a column's NOT NULL is skipped, since the column line already says
        // NOT NULL.
        if (type == QLatin1String("C") &&
            isColumnNotNull(row.value(QStringLiteral("SEARCH_CONDITION"))))
            continue; // written with its column
        if (type == QLatin1String("P") && indexOrganized)
            continue; // part of the table statement
        selected.push_back(row);
    }
    if (selected.empty())
        return;
    // The title names the single constraint when one was asked for, otherwise owner.table; it
    // appears in both the begin and end lines.
    const QString title = constraint.isEmpty() ? QStringLiteral("Constraints for Table ") + owner +
                                                     QLatin1Char('.') + table
                                               : QStringLiteral("Constraint ") + constraint;
    write(QStringLiteral("-- Begin DDL Extract of ") + title);

    // Constraint columns come from the CONSCOLS kind by owner, table and constraint name, in
    // position order, quoted one by one; a foreign key's referenced columns are read the same way
    // under the referenced owner.
    auto columnsOf = [this](const QString &consOwner,
                            const QString &consTable,
                            const QString &consName) {
        QStringList names;
        for (const DdlRow &c : rows(QStringLiteral("CONSCOLS"), consOwner, {consTable, consName}))
            names.append(quoteIdentifier(c.value(QStringLiteral("COLUMN_NAME"))));
        return names;
    };
    for (const DdlRow &row : selected) {
        auto v = [&row](const char *column) { return row.value(QLatin1String(column)); };
        const QString type = v("CONSTRAINT_TYPE");
        const QString consName = v("CONSTRAINT_NAME");
        write(QString());
        // Constraints are written in the order the CONS rows come, by table, type and name.
        write(QStringLiteral("Alter table ") + q);
        // A name the server made up is left to the server again: the same
        // name may be taken where the script runs.
        if (v("GENERATED") == QLatin1String("GENERATED NAME"))
            write(QStringLiteral(" add"));
        else
            write(QStringLiteral(" add Constraint ") + quoteIdentifier(consName));
        if (type == QLatin1String("C")) {
            write(QStringLiteral(" check (") + v("SEARCH_CONDITION") + QLatin1Char(')'));
        } else if (type == QLatin1String("R")) {
            write(QStringLiteral(" foreign key (") +
                  columnsOf(owner, table, consName).join(QStringLiteral(", ")) + QLatin1Char(')'));
            // The referenced key: by its owner and name, a primary or a
            // unique key.
            const QString rOwner = v("R_OWNER");
            const QString rName = v("R_CONSTRAINT_NAME");
            // The referenced key is looked up among primary and unique keys only; when it is not
            // found the referenced table name is left empty.
            const DdlRows key = select(
                QStringLiteral("Select TABLE_NAME, OWNER\nFrom Sys.") + m_prefix +
                    QStringLiteral("constraints\nWhere  owner = :con_owner\n"
                                   "And    constraint_name = :con_name\n"
                                   "And    constraint_type in ('P', 'U')"),
                {{QStringLiteral("con_owner"), rOwner}, {QStringLiteral("con_name"), rName}});
            const QString rTable =
                key.empty() ? QString() : key.front().value(QStringLiteral("TABLE_NAME"));
            const bool otherOwner = rOwner != owner;
            // A key of another schema is always named with its owner.
            write(QStringLiteral(" references ") +
                  (m_options.schemaPrefix || otherOwner ? quoteIdentifier(rOwner) + QLatin1Char('.')
                                                        : QString()) +
                  quoteIdentifier(rTable));
            // Another schema's key takes the compact spacing, its own schema's key the spaced
            // form; the column names are the same either way.
            const QString refColumns = columnsOf(rOwner, rTable, rName).join(QStringLiteral(", "));
            if (otherOwner)
                write(QStringLiteral(" (") + refColumns + QLatin1Char(')'));
            else
                write(QStringLiteral(" ( ") + refColumns + QStringLiteral(" )"));
            if (v("DELETE_RULE") == QLatin1String("CASCADE"))
                write(QStringLiteral(" on delete cascade"));
            else if (v("DELETE_RULE") == QLatin1String("SET NULL"))
                write(QStringLiteral(" on delete set null"));
        } else if (type == QLatin1String("P") || type == QLatin1String("U")) {
            // Primary and unique keys always carry a using index clause read from the index named
            // like the key under the table owner; an EAccessError there leaves the clause out and
            // the statement is still closed.
            write((type == QLatin1String("P") ? QStringLiteral(" primary key ( ")
                                              : QStringLiteral(" unique ( ")) +
                  columnsOf(owner, table, consName).join(QStringLiteral(", ")) +
                  QStringLiteral(" )"));
            // The key's index is not written by the index generator, so its
            // storage always goes with the key.
            Q_UNUSED(indexStorage);
            {
                try {
                    const DdlRows ind = select(
                        QStringLiteral("select TABLESPACE_NAME , \nINITIAL_EXTENT , \n"
                                       "NEXT_EXTENT , \nMIN_EXTENTS , \nMAX_EXTENTS , \n"
                                       "PCT_INCREASE , \nFREELISTS , \nFREELIST_GROUPS\n"
                                       "From Sys.") +
                            m_prefix +
                            QStringLiteral("indexes\nwhere  owner =:own\nand    index_name =:ind"),
                        {{QStringLiteral("own"), owner}, {QStringLiteral("ind"), consName}});
                    if (!ind.empty()) {
                        const DdlRow &i = ind.front();
                        auto iv = [&i](const char *column) {
                            return i.value(QLatin1String(column));
                        };
                        write(QStringLiteral(" using index tablespace ") +
                              quoteIdentifier(iv("TABLESPACE_NAME")));
                        write(QStringLiteral(" storage ("));
                        write(QStringLiteral("  initial      ") + iv("INITIAL_EXTENT"));
                        write(QStringLiteral("  next         ") + iv("NEXT_EXTENT"));
                        write(QStringLiteral("  minextents   ") + iv("MIN_EXTENTS"));
                        write(QStringLiteral("  maxextents   ") + iv("MAX_EXTENTS"));
                        write(QStringLiteral("  pctincrease  ") + iv("PCT_INCREASE"));
                        write(QStringLiteral("         )"));
                    }
                } catch (const EAccessError &) {
                }
            }
        }
        // A disabled constraint is added with Disable, so the script recreates it in the same
        // state.
        if (v("STATUS") == QLatin1String("DISABLED"))
            write(QStringLiteral("Disable"));
        write(Slash);
    }
    write(QString());
    write(QStringLiteral("-- End DDL Extract of ") + title);
    write(QString());
}

// ---- triggers, grants, recompile ----

void DdlExtractor::ExtractTriggerDDL(const QString &trigger, const QString &owner)
{
    // Writes one trigger's CREATE OR REPLACE statement from its TRIGGERS row, an UPDATE OF column
    // list when there is one, its REFERENCING and WHEN clauses and body, then a DISABLE statement
    // when it was disabled.
    status(QStringLiteral("Extracting Trigger ") + trigger);
    const DdlRows found = rows(QStringLiteral("TRIGGERS"), owner, {trigger});
    // Nothing is written when no row came back or the first row names another trigger; in preload
    // mode the owner must also match the preloaded owner for the cache to serve it.
    if (found.empty() || found.front().value(QStringLiteral("TRIGGER_NAME")) != trigger)
        return;
    const DdlRow &row = found.front();
    auto v = [&row](const char *column) { return row.value(QLatin1String(column)); };
    const QString type = v("TRIGGER_TYPE").toUpper();
    const QString event = v("TRIGGERING_EVENT").toUpper();
    header(QStringLiteral("Trigger ") + trigger);
    write(QString());
    write(QStringLiteral("CREATE OR REPLACE TRIGGER ") + name(v("OWNER"), trigger));
    QString line;
    // The timing word is found by containment in TRIGGER_TYPE, e.g. BEFORE EACH ROW gives BEFORE;
    // a type with none of the three leaves the line without timing.
    if (type.contains(QLatin1String("BEFORE")))
        line = QStringLiteral("  BEFORE ");
    else if (type.contains(QLatin1String("AFTER")))
        line = QStringLiteral("  AFTER ");
    else if (type.contains(QLatin1String("INSTEAD OF")))
        line = QStringLiteral("  INSTEAD OF ");
    // Events are always written in the order INSERT, DELETE, UPDATE, whatever order
    // TRIGGERING_EVENT lists them: INSERT OR UPDATE becomes INSERT or UPDATE.
    QStringList events;
    if (event.contains(QLatin1String("INSERT")))
        events.append(QStringLiteral("INSERT"));
    if (event.contains(QLatin1String("DELETE")))
        events.append(QStringLiteral("DELETE"));
    if (event.contains(QLatin1String("UPDATE")))
        events.append(QStringLiteral("UPDATE"));
    line += events.join(QStringLiteral(" or "));
    write(line);
    // Only triggers that fire on UPDATE can have an OF column list; the trigger-columns view lists
    // just those columns named in the trigger's own column list.
    if (line.contains(QLatin1String("UPDATE"))) {
        const DdlRows cols =
            select(QStringLiteral("SELECT COLUMN_NAME   \nFrom Sys.") + m_prefix +
                       QStringLiteral("TRIGGER_COLS    \nWHERE TABLE_OWNER =:TAB_OWN\n"
                                      "AND TRIGGER_OWNER =:TRIG_OWN  \nAND TABLE_NAME =:TAB_NAME\n"
                                      "AND TRIGGER_NAME =:TRIG_NAME  \nAND COLUMN_LIST = 'YES'"),
                   {{QStringLiteral("TAB_OWN"), v("TABLE_OWNER")},
                    {QStringLiteral("TRIG_OWN"), v("OWNER")},
                    {QStringLiteral("TAB_NAME"), v("TABLE_NAME")},
                    {QStringLiteral("TRIG_NAME"), trigger}});
        if (!cols.empty()) {
            write(QStringLiteral("  OF"));
            for (size_t i = 0; i < cols.size(); ++i)
                write(QStringLiteral("    ") +
                      quoteIdentifier(cols[i].value(QStringLiteral("COLUMN_NAME"))) +
                      (i + 1 < cols.size() ? QStringLiteral(",") : QString()));
        }
    }
    write(QStringLiteral("  ON ") + name(v("TABLE_OWNER"), v("TABLE_NAME")));
    // REFERENCING_NAMES reads "REFERENCING NEW AS NEW OLD AS OLD".
    const QStringList words = v("REFERENCING_NAMES").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString newAs = QStringLiteral("NEW");
    QString oldAs = QStringLiteral("OLD");
    // The loop stops two words before the end so i + 2 always exists: for REFERENCING NEW AS N OLD
    // AS O, NEW at 1 gives N and OLD at 4 gives O. NEW and OLD match in any case, AS only in upper
    // case, and unnamed parts keep NEW and OLD.
    for (int i = 0; i + 2 < words.size(); ++i) {
        if (words.at(i).compare(QLatin1String("NEW"), Qt::CaseInsensitive) == 0 &&
            words.at(i + 1) == QLatin1String("AS"))
            newAs = words.at(i + 2);
        if (words.at(i).compare(QLatin1String("OLD"), Qt::CaseInsensitive) == 0 &&
            words.at(i + 1) == QLatin1String("AS"))
            oldAs = words.at(i + 2);
    }
    // The REFERENCING line is always written, with NEW and OLD when the dictionary named nothing
    // else.
    write(QStringLiteral("  REFERENCING NEW AS ") + newAs + QStringLiteral(" OLD AS ") + oldAs);
    // A statement trigger is one without FOR EACH ROW: the language has no
    // FOR EACH STATEMENT clause, and a script holding one would not run.
    if (type.contains(QLatin1String("ROW")))
        write(QStringLiteral("  FOR EACH ROW"));
    if (!v("WHEN_CLAUSE").isEmpty()) {
        write(QStringLiteral("  WHEN "));
        write(QStringLiteral("    ("));
        write(QStringLiteral("     ") + v("WHEN_CLAUSE"));
        write(QStringLiteral("    )"));
    }
    // The stored body is written line by line; one trailing line feed is dropped so no empty line
    // stands before the slash.
    QString body = v("TRIGGER_BODY");
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (body.endsWith(QLatin1Char('\n')))
        body.chop(1);
    for (const QString &bodyLine : body.split(QLatin1Char('\n')))
        write(bodyLine);
    write(Slash);
    // A disabled trigger stays disabled.
    if (v("STATUS") == QLatin1String("DISABLED")) {
        write(QStringLiteral("ALTER TRIGGER ") + name(v("OWNER"), trigger) +
              QStringLiteral(" DISABLE"));
        write(Slash);
    }
    write(QString());
    write(QStringLiteral("-- End DDL Extract of Trigger ") + v("OWNER") + QLatin1Char('.') +
          trigger);
}

// Writes Grant statements for an object from the GRANTS kind, one per grantee for ordinary
// privileges and one with grant option for those the grantee may pass on. No rows means no output,
// not even the heading.
void DdlExtractor::ExtractGrants(const QString &owner, const QString &object)
{
    status(QStringLiteral("Extracting Grants for ") + owner + QLatin1Char('.') + object);
    const DdlRows grants = rows(QStringLiteral("GRANTS"), owner, {object});
    if (grants.empty())
        return;
    write(QStringLiteral("-- Grants for ") + object);
    write(QString());
    // One statement per grantee, and the privileges a grantee may pass on
    // in one of their own.
    for (size_t i = 0; i < grants.size();) {
        const QString grantee = grants[i].value(QStringLiteral("GRANTEE"));
        QStringList plain;
        QStringList passable;
        // Groups consecutive rows of one grantee; the GRANTS statement orders by table and
        // grantee, so one object's privileges per grantee come together. A grantee seen again
        // later would start a new group.
        for (; i < grants.size() && grants[i].value(QStringLiteral("GRANTEE")) == grantee; ++i) {
            const QString privilege = grants[i].value(QStringLiteral("PRIVILEGE"));
            if (grants[i].value(QStringLiteral("GRANTABLE")) == QLatin1String("YES"))
                passable.append(privilege);
            else
                plain.append(privilege);
        }
        // PUBLIC is written bare: quoteIdentifier would quote it as a reserved word, and the grant
        // is meant for everyone rather than a user spelled PUBLIC.
        const QString tail =
            QStringLiteral(" on ") + name(owner, object) + QStringLiteral(" to ") +
            (grantee == QLatin1String("PUBLIC") ? grantee : quoteIdentifier(grantee));
        if (!plain.isEmpty()) {
            write(QStringLiteral("Grant ") + plain.join(QStringLiteral(", ")) + tail);
            write(Slash);
            write(QString());
        }
        if (!passable.isEmpty()) {
            write(QStringLiteral("Grant ") + passable.join(QStringLiteral(", ")) + tail +
                  QStringLiteral(" with grant option"));
            write(Slash);
            write(QString());
        }
    }
}

// Writes Alter ... Compile statements for the objects that depend on the given names of owner, as
// one list even when the names are many. An empty list writes nothing, and the comment heading
// names the object when there is one name.
void DdlExtractor::RecompileReferences(const QString &owner, const QStringList &names)
{
    if (names.isEmpty())
        return;
    if (names.size() == 1) {
        status(QStringLiteral("Extracting Compile SQL Statements for References of ") + owner +
               QLatin1Char('.') + sqlString(names.front()));
        write(QStringLiteral("-- Recompile Statements for objects dependant on ") +
              sqlString(names.front()));
    } else {
        status(QStringLiteral("Extracting Compile SQL Statements"));
        write(QStringLiteral(
            "-- Recompile Statements for objects dependant on all objects in DDL Extract"));
    }
    // The names are bound, one variable each.
    QStringList marks;
    std::vector<std::pair<QString, QVariant>> binds{{QStringLiteral("OWN"), owner}};
    // Each name gets its own bind, so two names build in (:tn0, :tn1) and bind tn0 and tn1; no
    // name is pasted into the statement.
    for (int i = 0; i < names.size(); ++i) {
        marks.append(QStringLiteral(":tn%1").arg(i));
        binds.emplace_back(QStringLiteral("tn%1").arg(i), names.at(i));
    }
    // Package bodies are left out; the statement returns distinct name and type pairs ordered by
    // type, then name.
    const DdlRows refs =
        select(QStringLiteral("SELECT distinct NAME, TYPE \nFrom Sys.") + m_prefix +
                   QStringLiteral("DEPENDENCIES\nWHERE  REFERENCED_OWNER =:OWN\n"
                                  "AND    REFERENCED_NAME in (") +
                   marks.join(QStringLiteral(", ")) +
                   QStringLiteral(")\nAND TYPE <> 'PACKAGE BODY'\nORDER BY TYPE, NAME"),
               binds);
    // Each dependent is compiled under the owner passed in, e.g. Alter VIEW EMP_V Compile; a row
    // with no type writes only a slash.
    for (const DdlRow &row : refs) {
        if (!row.value(QStringLiteral("TYPE")).isEmpty())
            write(QStringLiteral("Alter ") + row.value(QStringLiteral("TYPE")) + QLatin1Char(' ') +
                  name(owner, row.value(QStringLiteral("NAME"))) + QStringLiteral(" Compile"));
        write(Slash);
    }
}

// ---- views, stored code, sequences, synonyms ----

void DdlExtractor::ExtractViewDDL(const QString &owner, const QString &viewName, bool includeGrants)
{
    // Writes a Create or Replace View statement with the stored view text, an optional column
    // list, then the view's comments, optional grants and end line. The header and statement are
    // written even when the view's text was not found.
    status(QStringLiteral("Extracting View ") + owner + QLatin1Char('.') + viewName);
    DdlRows text;
    // The text is read only for a named view, so an empty name skips the query and leaves the body
    // empty.
    if (!viewName.isEmpty())
        text = select(QStringLiteral("Select  Text \nFrom Sys.") + m_prefix +
                          QStringLiteral("views\nWhere owner =:own\nand view_name=:vn"),
                      {{QStringLiteral("own"), owner}, {QStringLiteral("vn"), viewName}});
    header(QStringLiteral("View ") + viewName);
    write(QString());
    write(QStringLiteral("Create or Replace ") +
          (m_options.forceViews ? QStringLiteral("FORCE ") : QString()) + QStringLiteral("View ") +
          name(owner, viewName));
    // A view whose tables are missing has no columns to list.
    const DdlRows columns =
        m_options.viewColumnNames ? rows(QStringLiteral("COLUMNS"), owner, {viewName}) : DdlRows();
    // The column list comes from the COLUMNS kind only when viewColumnNames is on; no columns
    // means no list, and the view body alone defines them.
    if (!columns.empty()) {
        write(QStringLiteral(" ("));
        for (size_t i = 0; i < columns.size(); ++i)
            write(QStringLiteral("     ") +
                  quoteIdentifier(columns[i].value(QStringLiteral("COLUMN_NAME"))) +
                  (i + 1 < columns.size() ? QStringLiteral(",") : QString()));
        write(QStringLiteral("     )"));
    }
    write(QStringLiteral("AS"));
    if (!text.empty()) {
        QString body = text.front().value(QStringLiteral("TEXT"));
        body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        for (const QString &line : body.split(QLatin1Char('\n')))
            write(line);
    }
    write(Slash);
    // Comments are always written for a view, with no option to turn them off.
    writeComments(owner, viewName);
    if (includeGrants)
        ExtractGrants(owner, viewName);
    write(QStringLiteral("-- End DDL Extract of View ") + viewName);
    write(QString());
}

// Writes CREATE OR REPLACE, then the stored source lines of one object and type in line order,
// then a slash. With the schema prefix and a keyword length above zero, the first line's keyword
// is rewritten and the object name qualified with the owner.
void DdlExtractor::writeSource(const QString &owner, const QString &codeName, const QString &type,
                               int keywordLength, const QString &keyword)
{
    const DdlRows source = select(QStringLiteral("Select text\nFrom Sys.") + m_prefix +
                                      QStringLiteral("source\nwhere name =:oid\nand owner=:ownid\n"
                                                     "and type = :otype\norder by line"),
                                  {{QStringLiteral("oid"), codeName},
                                   {QStringLiteral("ownid"), owner},
                                   {QStringLiteral("otype"), type}});
    write(QStringLiteral("CREATE OR REPLACE"));
    // With the schema prefix the name is qualified with the owner: on the
    // keyword's line, or on the next line holding something when the keyword
    // stands alone. A name the source already qualifies is left as it is.
    bool qualifyNext = false;
    const QString ownerDot = quoteIdentifier(owner) + QLatin1Char('.');
    auto qualified = [&](const QString &rest) {
        if (rest.startsWith(owner + QLatin1Char('.'), Qt::CaseInsensitive) ||
            rest.startsWith(ownerDot, Qt::CaseInsensitive))
            return rest;
        return ownerDot + rest;
    };
    // One row per stored line, its line feed at the end; a row holding
    // several lines is written as those lines.
    QStringList lines;
    for (const DdlRow &row : source) {
        QString text = row.value(QStringLiteral("TEXT"));
        // One trailing line break is dropped from each row before splitting, so a row ending in a
        // line feed adds no empty line.
        if (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        lines += text.split(QLatin1Char('\n'));
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        // The first keywordLength characters of the trimmed first line are replaced by keyword:
        // procedure do_it (x number) with length 9 becomes Procedure SCOTT.do_it (x number). A
        // first line holding only the keyword defers the qualification to the next non-blank line.
        if (i == 0 && m_options.schemaPrefix && keywordLength > 0) {
            const QString rest = line.trimmed().mid(keywordLength).trimmed();
            if (rest.isEmpty()) {
                line = keyword;
                qualifyNext = true;
            } else {
                line = keyword + QLatin1Char(' ') + qualified(rest);
            }
        } else if (qualifyNext && !line.trimmed().isEmpty()) {
            // The indent is the length of the leading whitespace; it is kept and the owner placed
            // after it, so an indented name stays indented.
            const qsizetype indent =
                line.size() -
                QString(line).remove(QRegularExpression(QStringLiteral("^\\s+"))).size();
            line = line.left(indent) + qualified(line.mid(indent));
            qualifyNext = false;
        }
        write(line);
    }
    write(Slash);
}

// Shared by procedures and functions: a header only when the source exists, then the source
// statement, then grants either before or after a blank line, then the end line. writeSource is
// called even when nothing was found, so CREATE OR REPLACE and a slash are written anyway.
void DdlExtractor::writeStoredCode(const QString &kind, const QString &owner,
                                   const QString &codeName, const QString &type, int keywordLength,
                                   const QString &keyword, bool includeGrants, bool grantsFirst)
{
    status(QStringLiteral("Extracting ") + kind + QLatin1Char(' ') + owner + QLatin1Char('.') +
           codeName);
    const DdlRows exists =
        select(QStringLiteral("Select count(*) n\nFrom Sys.") + m_prefix +
                   QStringLiteral("source\nwhere name =:oid\nand owner=:ownid\nand type = :otype"),
               {{QStringLiteral("oid"), codeName},
                {QStringLiteral("ownid"), owner},
                {QStringLiteral("otype"), type}});
    // count(*) arrives as text, so any value other than "0" means source rows exist.
    if (!exists.empty() && exists.front().value(QStringLiteral("N")) != QLatin1String("0")) {
        header(kind + QLatin1Char(' ') +
               (m_options.schemaPrefix ? owner + QLatin1Char('.') + codeName : codeName));
        write(QString());
    }
    writeSource(owner, codeName, type, keywordLength, keyword);
    // grantsFirst puts the grants before the blank line that separates the source from the end
    // line; otherwise they come after it.
    if (includeGrants && grantsFirst)
        ExtractGrants(owner, codeName);
    write(QString());
    if (includeGrants && !grantsFirst)
        ExtractGrants(owner, codeName);
    write(QStringLiteral("-- End DDL Extract of ") + kind + QLatin1Char(' ') + codeName);
    write(QString());
}

// The keyword length 9 is the length of Procedure, so the first source line's own keyword is
// replaced; grants come before the blank line.
void DdlExtractor::ExtractProcedureDDL(const QString &owner, const QString &procedure,
                                       bool includeGrants)
{
    writeStoredCode(QStringLiteral("Procedure"),
                    owner,
                    procedure,
                    QStringLiteral("PROCEDURE"),
                    9,
                    QStringLiteral("Procedure"),
                    includeGrants,
                    true);
}

// The keyword length 8 is the length of Function; grants come after the blank line.
void DdlExtractor::ExtractFunctionDDL(const QString &owner, const QString &function,
                                      bool includeGrants)
{
    writeStoredCode(QStringLiteral("Function"),
                    owner,
                    function,
                    QStringLiteral("FUNCTION"),
                    8,
                    QStringLiteral("Function"),
                    includeGrants,
                    false);
}

// Writes a package specification, body or both according to part; a part other than Header, Body
// or Both writes neither, but grants and the end lines still follow.
void DdlExtractor::ExtractPackageDDL(const QString &owner, const QString &package,
                                     const QString &part, bool includeGrants)
{
    // Both turns on the specification and the body.
    const bool withHeader = part == QLatin1String("Header") || part == QLatin1String("Both");
    const bool body = part == QLatin1String("Body") || part == QLatin1String("Both");
    auto count = [&](const QString &type) {
        const DdlRows r = select(
            QStringLiteral("Select count(*) n\nFrom Sys.") + m_prefix +
                QStringLiteral("source\nwhere name =:oid\nand owner=:ownid\nand type = :otype"),
            {{QStringLiteral("oid"), package},
             {QStringLiteral("ownid"), owner},
             {QStringLiteral("otype"), type}});
        return !r.empty() && r.front().value(QStringLiteral("N")) != QLatin1String("0");
    };
    status(QStringLiteral("Extracting Package ") + owner + QLatin1Char('.') + package);
    if (withHeader) {
        if (count(QStringLiteral("PACKAGE"))) {
            header(QStringLiteral("Package ") + owner + QLatin1Char('.') + package);
            write(QString());
        }
        // The specification source is written even when no rows exist, as with writeStoredCode;
        // only the header depends on the count.
        writeSource(owner, package, QStringLiteral("PACKAGE"), 7, QStringLiteral("Package"));
    }
    // The body is written only when body source exists, and it has no header of its own.
    if (body && count(QStringLiteral("PACKAGE BODY")))
        writeSource(
            owner, package, QStringLiteral("PACKAGE BODY"), 12, QStringLiteral("Package Body"));
    if (includeGrants)
        ExtractGrants(owner, package);
    write(QString());
    write(QStringLiteral("-- End DDL Extract of Package ") + package);
    write(QString());
}

// Works like ExtractPackageDDL for types, with the same part values and the body only written when
// it exists.
void DdlExtractor::ExtractTypeDDL(const QString &owner, const QString &typeName,
                                  const QString &part, bool includeGrants)
{
    const bool withHeader = part == QLatin1String("Header") || part == QLatin1String("Both");
    const bool body = part == QLatin1String("Body") || part == QLatin1String("Both");
    status(QStringLiteral("Extracting Type ") + owner + QLatin1Char('.') + typeName);
    auto count = [&](const QString &type) {
        const DdlRows r = select(
            QStringLiteral("Select count(*) n\nFrom Sys.") + m_prefix +
                QStringLiteral("source\nwhere name =:oid\nand owner=:ownid\nand type = :otype"),
            {{QStringLiteral("oid"), typeName},
             {QStringLiteral("ownid"), owner},
             {QStringLiteral("otype"), type}});
        return !r.empty() && r.front().value(QStringLiteral("N")) != QLatin1String("0");
    };
    if (withHeader) {
        if (count(QStringLiteral("TYPE"))) {
            header(QStringLiteral("Type ") + owner + QLatin1Char('.') + typeName);
            write(QString());
        }
        // A keyword length of 0 turns off writeSource's rewriting, so type source is written with
        // no owner added even under the schema prefix.
        writeSource(owner, typeName, QStringLiteral("TYPE"), 0, QString());
    }
    if (body && count(QStringLiteral("TYPE BODY")))
        writeSource(owner, typeName, QStringLiteral("TYPE BODY"), 0, QString());
    if (includeGrants)
        ExtractGrants(owner, typeName);
    write(QString());
    write(QStringLiteral("-- End DDL Extract of Type ") + typeName);
    write(QString());
}

// Writes a CREATE OR REPLACE Library statement with the file spec as a string literal; the slash,
// optional grants and end line are written even when no library row was found.
void DdlExtractor::ExtractLibraryDDL(const QString &owner, const QString &library,
                                     bool includeGrants)
{
    status(QStringLiteral("Extracting Library ") + owner + QLatin1Char('.') + library);
    const DdlRows found =
        select(QStringLiteral("Select  *\nFrom Sys.") + m_prefix +
                   QStringLiteral("libraries\nWhere owner =:own\nand library_name=:lib_name"),
               {{QStringLiteral("own"), owner}, {QStringLiteral("lib_name"), library}});
    if (!found.empty()) {
        const DdlRow &row = found.front();
        header(QStringLiteral("Library ") +
               (m_options.schemaPrefix ? owner + QLatin1Char('.') + library : library));
        write(QStringLiteral("CREATE OR REPLACE Library ") +
              name(owner, row.value(QStringLiteral("LIBRARY_NAME"))) + QStringLiteral(" as ") +
              sqlString(row.value(QStringLiteral("FILE_SPEC"))));
        write(QString());
    }
    write(Slash);
    if (includeGrants)
        ExtractGrants(owner, library);
    write(QString());
    write(QStringLiteral("-- End DDL Extract of Library ") + library);
    write(QString());
}

// Writes a Create sequence statement from the sequence's dictionary row, preceded by header and
// optional drop and followed by optional recompile statements; a missing sequence writes header
// and end line only.
void DdlExtractor::ExtractSequenceDDL(const QString &owner, const QString &sequence, bool recompile,
                                      bool includeDrop)
{
    const QString raw = owner + QLatin1Char('.') + sequence;
    status(QStringLiteral("Extracting Sequence ") + raw);
    header(QStringLiteral("Sequence ") + raw);
    write(QString());
    const QString n = name(owner, sequence);
    if (includeDrop) {
        write(QStringLiteral("drop sequence ") + n);
        write(Slash);
        write(QString());
    }
    const DdlRows found =
        select(QStringLiteral("Select * from Sys.") + m_prefix +
                   QStringLiteral("sequences\nWhere sequence_owner = :seq_owner\n"
                                  "and sequence_name = :seq_name"),
               {{QStringLiteral("seq_owner"), owner}, {QStringLiteral("seq_name"), sequence}});
    if (!found.empty()) {
        const DdlRow &s = found.front();
        auto v = [&s](const char *column) { return s.value(QLatin1String(column)); };
        write(QStringLiteral("Create sequence ") + n);
        // The new sequence starts at the dictionary's LAST_NUMBER rather than at any original
        // start value.
        write(QStringLiteral("  Start with    ") + v("LAST_NUMBER"));
        write(QStringLiteral("  Increment by  ") + v("INCREMENT_BY"));
        write(QStringLiteral("  Minvalue      ") + v("MIN_VALUE"));
        write(QStringLiteral("  Maxvalue      ") + v("MAX_VALUE"));
        write(v("CYCLE_FLAG") == QLatin1String("Y") ? QStringLiteral("  Cycle")
                                                    : QStringLiteral("  Nocycle"));
        write(v("ORDER_FLAG") == QLatin1String("Y") ? QStringLiteral("  Order")
                                                    : QStringLiteral("  Noorder"));
        // A cache size of "0" is written as Nocache, any other value as Cache with that size.
        if (v("CACHE_SIZE") != QLatin1String("0"))
            write(QStringLiteral("  Cache         ") + v("CACHE_SIZE"));
        else
            write(QStringLiteral("  Nocache"));
        write(Slash);
        write(QString());
    }
    if (recompile)
        RecompileReferences(owner, {sequence});
    write(QString());
    write(QStringLiteral("-- End DDL Extract of Sequence ") + raw);
    write(QString());
}

// Writes one synonym's script and returns true; returns false and writes nothing when the synonym
// is not found for owner.
bool DdlExtractor::ExtractSynonymDDL(const QString &owner, const QString &synonym)
{
    const DdlRows found =
        select(QStringLiteral("Select OWNER, SYNONYM_NAME, TABLE_OWNER, TABLE_NAME, DB_LINK\n"
                              "From Sys.") +
                   m_prefix + QStringLiteral("synonyms\nwhere owner =:own\nand synonym_name =:sn"),
               {{QStringLiteral("own"), owner}, {QStringLiteral("sn"), synonym}});
    if (found.empty())
        return false;
    const DdlRow &s = found.front();
    auto v = [&s](const char *column) { return s.value(QLatin1String(column)); };
    const bool isPublic = v("OWNER") == QLatin1String("PUBLIC");
    // A public synonym never gets an owner before its name; a private one gets it only with the
    // schema prefix.
    QString text =
        QStringLiteral("CREATE ") + (isPublic ? QStringLiteral(" PUBLIC") : QString()) +
        QStringLiteral(" SYNONYM ") +
        (isPublic || !m_options.schemaPrefix ? QString()
                                             : quoteIdentifier(v("OWNER")) + QLatin1Char('.')) +
        quoteIdentifier(v("SYNONYM_NAME")) + QStringLiteral(" FOR ");
    // An object of the synonym's own schema goes with it when the names
    // carry no schema.
    if (!v("TABLE_OWNER").isEmpty() &&
        (m_options.schemaPrefix || isPublic || v("TABLE_OWNER") != v("OWNER")))
        text += quoteIdentifier(v("TABLE_OWNER")) + QLatin1Char('.');
    text += quoteIdentifier(v("TABLE_NAME"));
    // A synonym over a database link keeps it after @ as stored, e.g. EMP@REMOTE_DB.
    if (!v("DB_LINK").isEmpty())
        text += QLatin1Char('@') + v("DB_LINK");
    // The same three header lines as header(), written here with the synonym's own name after the
    // kind.
    write(QStringLiteral("-- Begin DDL Extract of Synonym ") + synonym);
    write(QStringLiteral("-- Extracted from ") + m_session->LogonDatabase.toUpper() +
          QStringLiteral(" by ") + m_session->LogonUsername.toUpper());
    write(QStringLiteral("-- Extracted at ") +
          clock().toString(QStringLiteral("HH:mm:ss, MM/dd/yyyy")));
    write(QString());
    write(text);
    write(Slash);
    write(QString());
    write(QStringLiteral("-- End DDL Extract of Synonym ") + synonym);
    write(QString());
    return true;
}

// Writes one CREATE PUBLIC SYNONYM statement per public synonym pointing at owner.object, in
// synonym-name order; the target is always qualified with the owner, whatever the schema prefix
// option says, since a public synonym has no schema of its own to resolve it.
void DdlExtractor::ExtractPublicSynonyms(const QString &owner, const QString &object)
{
    const DdlRows found = select(
        QStringLiteral("Select SYNONYM_NAME, TABLE_OWNER, TABLE_NAME\nFrom Sys.") + m_prefix +
            QStringLiteral("synonyms\nwhere owner = 'PUBLIC'\nand table_owner = :T_OWN\n"
                           "and table_name = :T_NAME\norder by synonym_name"),
        {{QStringLiteral("T_OWN"), owner}, {QStringLiteral("T_NAME"), object}});
    for (const DdlRow &s : found) {
        write(QStringLiteral("-- Begin Extract of Public Synonym for ") + object);
        write(QStringLiteral("CREATE PUBLIC SYNONYM ") +
              quoteIdentifier(s.value(QStringLiteral("SYNONYM_NAME"))) + QStringLiteral(" FOR ") +
              quoteIdentifier(owner) + QLatin1Char('.') + quoteIdentifier(object));
        write(Slash);
        write(QStringLiteral("-- End Extract of Public Synonym for ") + object);
    }
}

} // namespace orvix::ddl
