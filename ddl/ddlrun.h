#pragma once
// A DDL extract run: the generators called over a list of objects, the
// message of a run that stopped half-way, and the delivery of the script.

#include "ddl/ddlextractor.h"
#include "ddl/storagescripts.h"

#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace orvix {
class TOracleSession;
}

namespace orvix::ddl {

// Shown after a run that an error stopped; the script so far is delivered.
inline const QString ExtractErrorMessage =
    QStringLiteral("An error occurred during the extract and it did not finish properly.  Look at "
                   "the end of the script to see "
                   "where it stopped.");

// "DBA_" when the session may read the DBA views, else "ALL_".
QString detectViewPrefix(TOracleSession *session);

// The script's text: every line ended by a line feed.
QString scriptText(const QStringList &lines);

// Writes text to path whole or not at all: a temporary file in the target's
// folder, renamed over the target once complete. False with error set when
// it could not be written; an existing target is then left as it was.
bool saveAtomically(const QString &path, const QString &text, QString *error);

class DdlRun {
public:
    DdlRun(TOracleSession *session, const QString &viewPrefix, const DdlOptions &options);
    ~DdlRun();

    DdlExtractor &extractor() { return *m_extractor; }
    const QStringList &lines() const { return m_extractor->lines(); }

    // Asked between objects; true stops the run (what is written stays).
    std::function<bool()> cancelled;

    // The window's run over selected objects of one type ("Table", "View",
    // "Index" ..., and "User", "Tablespace", "Database Link": owner is then
    // the link's owner or "PUBLIC", and unused for users and tablespaces). False when an error
    // stopped it: errorText() holds the server's message and lines() the script up to there.
    bool runObjects(const QString &owner, const QString &objectType, const QStringList &names);

    // "Alter Index ... Rebuild" statements for owner's indexes with the
    // choices of the rebuild dialog; false when an error stopped it.
    bool runIndexRebuild(const QString &owner, const QStringList &indexes,
                         const IndexRebuildOptions &options);
    // The move and storage statements of owner's tables; false when an
    // error stopped it.
    bool runTableStorage(const QString &owner, const QStringList &tables,
                         const TableStorageOptions &options);

    // A script that rebuilds the named objects (pairs of an object type such
    // as "TABLE" and a name), or every object of owner when none is named,
    // in an order that runs: sequences, tables with their comments, indexes,
    // primary and unique keys, checks, foreign keys, views in dependency
    // order, synonyms, stored code, triggers, grants.
    bool runSchema(const QString &owner, const QList<QPair<QString, QString>> &objects = {});

    QString errorText() const { return m_error; }
    bool wasCancelled() const { return m_cancelled; }

    // The object types runSchema knows, as the dictionary names them.
    static const QStringList &schemaObjectTypes();

private:
    bool stop();
    QStringList orderViews(const QString &owner, const QStringList &views);

    std::unique_ptr<DdlExtractor> m_extractor;
    TOracleSession *m_session;
    QString m_error;
    bool m_cancelled = false;
};

} // namespace orvix::ddl
