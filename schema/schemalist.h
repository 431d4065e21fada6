#pragma once
// The schema browser's object lists: the object types, the list query built
// from type, owner, filter and order, the status shown and its colour, and
// the incremental search over the list.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

namespace orvix::schema {

// The object types in the order the type box lists them.
const QStringList &objectTypes();
// The types offered for an owner: "PUBLIC" owns only links and synonyms.
QStringList typesForOwner(const QString &owner);

// The "Schema Filter" choices, in their order.
enum Filter { All, Like, NotLike, Invalid, Valid, Enabled, Disabled, RecentEdit, OldEdit };
const QStringList &filterCaptions();

struct ListChoice {
    QString type;
    QString owner;
    int filter = All;
    QString pattern; // bound as :object_name for Like and NotLike
    bool byEditDate = false;
    bool descending = false;
    int dayCount = 0; // "Edited Recently" in days, 0 meaning today
    QString viewPrefix = QStringLiteral("DBA_");
    bool server8 = true; // the server's banner contains " 8."
};

struct ListQuery {
    QStringList sql;
    QList<QPair<QString, QString>> binds; // name without the colon, value
    bool filterReset = false; // the type has no filters: the choice goes back to "All"
};

ListQuery buildListQuery(const ListChoice &choice);

// The status the list keeps for a row: for triggers "INVALID" when the object
// is invalid, "DISABLED" when valid but disabled, else "VALID"; for rows of a
// query without a STATUS column "VALID".
QString shownStatus(const QString &type, const QString &status, const QString &enabled);

enum class StatusColour { Normal, Red, Green };
StatusColour statusColour(const QString &status);

// owner " : " count " " type "(s)"
QString statusLine(const QString &owner, int count, const QString &type);

// Whether a key starts or extends a search: letters, digits, "-" and "_"
// (taken as "_"); 0 when the key does not search.
QChar searchCharacter(int qtKey, const QString &text, bool modifiers);

// The incremental search: characters typed within 1.3 seconds of the
// previous one extend the search text, later ones start a new text.
class IncrementalSearch {
public:
    static constexpr qint64 ExtendMs = 1300;
    static constexpr int RestoreMs = 1200; // the status line comes back after this

    // Milliseconds of a monotonic clock; tests pass their own.
    std::function<qint64()> clock;

    IncrementalSearch();
    // Adds c (upper-cased) and returns the search text.
    QString type(QChar c);
    QString text() const { return m_text; }
    // The first entry of names that begins with the search text, or -1.
    int find(const QStringList &names) const;

private:
    QString m_text;
    qint64 m_last = 0;
    bool m_started = false;
};

} // namespace orvix::schema
