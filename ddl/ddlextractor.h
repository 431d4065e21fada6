#pragma once
// The DDL generators: each reads the data dictionary of one object through
// the session and appends the statements that recreate it to the script.
// Every statement ends with a line holding a single "/", so SQL*Plus style
// runners take the script unchanged.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

namespace orvix {
class TOracleSession;
class PreferenceValues;
} // namespace orvix

namespace orvix::ddl {

struct IndexRebuildOptions;
struct TableStorageOptions;

// The options of a run, as the "DDL Extraction" preferences hold them.
struct DdlOptions {
    bool showBeforeExtract = true;
    bool includeDrop = true;
    bool includeGrants = true;
    bool recompileDependencies = true;
    bool writeToFile = false;
    bool schemaPrefix = true;
    bool publicSynonyms = false;
    bool tableIndexes = true;
    bool tableSumExtents = true;
    bool tableTriggers = true;
    bool tableConstraints = true;
    bool indexSumExtents = true;
    bool forceViews = false;
    bool viewColumnNames = true;
    bool headerAndBody = false;
    bool selectAll = false; // "Selection Method" "All"

    static DdlOptions fromPreferences(const PreferenceValues &values);
};

// One dictionary row: upper-case column name to its text (a null reads as
// the empty string).
using DdlRow = QHash<QString, QString>;
using DdlRows = std::vector<DdlRow>;

// An identifier as a statement must write it: plain upper-case names stay
// bare, anything else (lower case, blanks, quotes, reserved words) goes in
// double quotes.
QString quoteIdentifier(const QString &name);

// The type text of a column line for the dictionary's DATA_TYPE,
// DATA_LENGTH, DATA_PRECISION and DATA_SCALE.
QString columnTypeText(const QString &dataType, const QString &length, const QString &precision,
                       const QString &scale);

class DdlExtractor {
public:
    // viewPrefix: "DBA_" or "ALL_".
    DdlExtractor(TOracleSession *session, const QString &viewPrefix, const DdlOptions &options);
    ~DdlExtractor();

    const DdlOptions &options() const { return m_options; }
    QString viewPrefix() const { return m_prefix; }

    // The script written so far.
    const QStringList &lines() const { return m_lines; }
    void clearLines() { m_lines.clear(); }
    void write(const QString &line) { m_lines.append(line); }

    // Status texts ("Extracting Table SCOTT.EMP"); the caller shows them
    // and may process window events.
    std::function<void(const QString &)> onStatus;
    // Told every dictionary statement before it runs (sql, binds).
    std::function<void(const QString &, const std::vector<std::pair<QString, QVariant>> &)>
        onSelect;
    // The time written in the headers; the local clock by default.
    std::function<QDateTime()> clock;

    // "All" mode: reads each dictionary view once for owner; generators
    // then look their rows up in memory. endAll() forgets them.
    void preloadAll(const QString &owner, const QString &objectType);
    void endAll();

    // ---- the generators ----
    void ExtractTableDDL(const QString &owner, const QString &table, bool sumExtents,
                         bool includeIndexes, bool includeGrants, bool includeTriggers,
                         bool includeConstraints, bool recompile, bool includeDrop,
                         const QString &targetName, bool includeComments);
    // index: a name or "all".
    void ExtractIndexDDL(const QString &owner, const QString &table, const QString &index,
                         bool sumExtents, bool standalone, bool includeDrop);
    // constraint empty: every constraint of the table. types: the constraint
    // type letters to write (all by default).
    void ExtractConstraintDDL(const QString &owner, const QString &constraint, const QString &table,
                              bool indexStorage, bool indexOrganized,
                              const QString &types = QStringLiteral("CPRU"));
    void ExtractTriggerDDL(const QString &trigger, const QString &owner);
    void ExtractGrants(const QString &owner, const QString &object);
    // names: the object names the statements are for; their dependents are
    // recompiled.
    void RecompileReferences(const QString &owner, const QStringList &names);
    void ExtractViewDDL(const QString &owner, const QString &view, bool includeGrants);
    void ExtractProcedureDDL(const QString &owner, const QString &name, bool includeGrants);
    void ExtractFunctionDDL(const QString &owner, const QString &name, bool includeGrants);
    // part: "Header", "Body" or "Both".
    void ExtractPackageDDL(const QString &owner, const QString &name, const QString &part,
                           bool includeGrants);
    void ExtractTypeDDL(const QString &owner, const QString &name, const QString &part,
                        bool includeGrants);
    void ExtractLibraryDDL(const QString &owner, const QString &name, bool includeGrants);
    void ExtractSequenceDDL(const QString &owner, const QString &name, bool recompile,
                            bool includeDrop);
    // A user: the account (its password hash, or IDENTIFIED EXTERNALLY),
    // its grants, quotas and default roles. Nothing for a missing user.
    void ExtractUserDDL(const QString &user, bool includeDrop);
    // A tablespace: its data files (autoextend steps in bytes), default
    // storage, status and contents.
    void ExtractTableSpaceDDL(const QString &tablespace, bool includeDrop);
    // A database link of owner, or a public one when owner is "PUBLIC".
    void ExtractDBLinkDDL(const QString &owner, const QString &link, bool recompile,
                          bool includeDrop);
    // "Alter Index ... Rebuild" statements for the indexes of owner's table:
    // index is one index's exact name or "all". dialog: the choices of the
    // "Index Rebuild Script Options" dialog, or null to keep every value
    // the index has (singleExtent and unrecoverable then apply).
    void ExtractIndexRebuild(const QString &owner, const QString &table,
                             const IndexRebuildOptions *dialog, bool singleExtent,
                             bool unrecoverable, const QString &index);
    // The "Alter Table" statements that move owner's table or change its
    // storage as options say; nothing when options choose nothing.
    void ExtractTableStorage(const QString &owner, const QString &table,
                             const TableStorageOptions &options);
    // A private or public synonym; returns false when there is none.
    bool ExtractSynonymDDL(const QString &owner, const QString &name);
    // The public synonyms that point at owner's object.
    void ExtractPublicSynonyms(const QString &owner, const QString &object);

    // Runs sql with the binds (name, value); every column read as text.
    DdlRows select(const QString &sql, const std::vector<std::pair<QString, QVariant>> &binds = {});

private:
    void status(const QString &text);
    void header(const QString &kindAndName);
    QString name(const QString &owner, const QString &object) const;
    QString view(const QString &name) const { return QStringLiteral("sys.") + m_prefix + name; }
    // Rows of a per-object dictionary query: run with the binds, or in "All"
    // mode taken from the preloaded rows whose key columns match.
    DdlRows rows(const QString &kind, const QString &owner, const QStringList &keys);
    QString ownerColumn() const;
    void writeStorage(const DdlRow &row, const QString &owner, const QString &segmentType,
                      const QString &segment, bool sumExtents, const QString &indent,
                      bool indexLines);
    void writePartitions(const QString &owner, const QString &table);
    void writeIot(const QString &owner, const QString &table);
    void writeComments(const QString &owner, const QString &object);
    void writeSource(const QString &owner, const QString &name, const QString &type,
                     int keywordLength, const QString &keyword);
    void writeStoredCode(const QString &kind, const QString &owner, const QString &name,
                         const QString &type, int keywordLength, const QString &keyword,
                         bool includeGrants, bool grantsFirst);
    QString extentSum(const QString &owner, const QString &segmentType, const QString &segment,
                      bool &found);

    TOracleSession *m_session;
    QString m_prefix;
    DdlOptions m_options;
    QStringList m_lines;
    bool m_all = false;
    QString m_allOwner;
    QHash<QString, DdlRows> m_preloaded;
    QHash<QString, QHash<QString, std::vector<size_t>>> m_preloadedIndex;
};

} // namespace orvix::ddl
