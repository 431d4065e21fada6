#pragma once
// A buffered, scrollable, editable result set: the rows of a query kept in
// memory, read in array batches as they are needed, and changes written back
// to the one table the query selects from, addressed by ROWID, after the row
// was locked and checked against the values it was read with.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace orvix {

class TOracleSession;
class TOracleQuery;

enum TLockingMode { lmNone, lmCheckImmediate, lmLockImmediate, lmLockDelayed };

enum TRefreshOption : int {
    roBeforeEdit = 1,
    roAfterInsert = 2,
    roAfterUpdate = 4,
    roAllFields = 8,
};

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum TRecordState { rsFetched, rsInserted, rsModified, rsDeleted };

struct TDataSetField {
    QString Name;
    int InternalType = 0;
    int ExternalType = 0;
    int Size = 0;
    int Precision = 0;
    int Scale = 0;
    bool Nullable = true;
    // A post needs a value in the field (a NOT NULL column) before the
    // database is asked.
    bool Required = false;
    // The column of the updating table the field shows (as stored, for
    // quoting), empty when the field is not one: such fields are read-only.
    QString Column;
    bool ReadOnly = true;
};

struct TDataSetRecord {
    std::vector<QVariant> Values;
    QString RowId; // as first read (or returned by the insert)
    TRecordState State = rsFetched;
};

class TOracleDataSet : public QObject {
    Q_OBJECT
public:
    explicit TOracleDataSet(QObject *parent = nullptr);
    ~TOracleDataSet() override;

    static inline const QString LockPoint = QStringLiteral("QPL__LOCKPOINT");
    static inline const QString LockedMessage = QStringLiteral("Record is locked by another user");
    static inline const QString ChangedMessage =
        QStringLiteral("Record has been changed by another user");
    static inline const QString DeletedMessage =
        QStringLiteral("Record has been deleted by another user");

    // ---- properties ----
    QStringList SQL;
    int ReadBuffer = 25;
    bool Optimize = true;
    bool Debug = false;
    bool StringFieldsOnly = false;
    int Cursor = 0;
    bool ReadOnly = false;
    TLockingMode LockingMode = lmCheckImmediate;
    bool QueryAllRecords = true;
    bool CountAllRecords = false;
    int RefreshOptions = 0;
    bool CommitOnPost = true;
    // Empty: derived from the SQL when first needed. Written into SQL as
    // it stands when set.
    QString UpdatingTable;

    TOracleSession *Session() const { return m_session; }
    void setSession(TOracleSession *session);

    // ---- events ----
    std::function<void(TOracleDataSet *)> BeforeOpen;
    std::function<void(TOracleDataSet *)> AfterOpen;
    std::function<void(TOracleDataSet *)> AfterClose;
    std::function<void(TOracleDataSet *)> AfterScroll;
    std::function<void(TOracleDataSet *)> BeforeQuery;
    std::function<void(TOracleDataSet *)> AfterQuery;
    // (dataset, action "R", "L", "C", "D", applied): set applied when the
    // handler did the work itself.
    std::function<void(TOracleDataSet *, QChar, bool &)> OnApplyRecord;
    // (dataset, action, error code, message): may rewrite the message.
    std::function<void(TOracleDataSet *, QChar, int, QString &)> OnTranslateMessage;

    // ---- open and close ----
    bool Active() const { return m_state != dsInactive; }
    void setActive(bool active);
    void Open();
    void Close();
    // Executes the query again and reads its rows afresh.
    void Refresh();

    // ---- reading on demand ----
    // Reads up to count more rows (one array fetch when count is the read
    // buffer); returns how many were read.
    int FetchRecords(int count);
    bool AllRecordsFetched() const { return m_allFetched; }
    int RecordCount();
    int FetchedCount() const { return int(m_records.size()); }

    // ---- navigation ----
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    int RecNo() const { return m_current; } // 0-based, -1 when empty
    // Makes record `index` current (reading further as needed); false when
    // there is no such record.
    bool MoveTo(int index);

    // ---- fields ----
    int FieldCount() const { return int(m_fields.size()); }
    const TDataSetField &FieldDef(int i) const { return m_fields.at(size_t(i)); }
    void SetFieldRequired(int i, bool required) { m_fields.at(size_t(i)).Required = required; }
    QString FieldName(int i) const { return FieldDef(i).Name; }
    int FieldIndex(const QString &name) const;
    QVariant Field(int i) const;
    QVariant Field(const QString &name) const;
    QString FieldAsString(int i) const;
    bool FieldIsNull(int i) const;
    // Sets a field of the current record in edit or insert state.
    void SetField(int i, const QVariant &value);
    void SetField(const QString &name, const QVariant &value);
    // The value of record `row` as buffered (including a pending edit of the
    // current record).
    QVariant Value(int row, int field) const;
    TRecordState RecordState(int row) const { return m_records.at(size_t(row)).State; }
    QString RowId() const;
    int RowIdField() const { return m_rowidField; }
    bool CanModify() const;

    // ---- changes ----
    TDataSetState State() const { return m_state; }
    void Edit();
    void Insert(); // before the current record
    void Append(); // after the last record
    void Post();
    void Cancel();
    void Delete();
    // Reads the current record again from the database.
    void RefreshRecord();

    // The table changes go to (SQL-ready) and its alias.
    QString UpdatingTableName();
    QString UpdatingTableAlias();

    // ---- variables, forwarded to the query ----
    void DeclareVariable(const QString &name, int type);
    void SetVariable(const QString &name, const QVariant &value);
    QVariant GetVariable(const QString &name) const;
    void DeleteVariable(const QString &name);
    void DeleteVariables();
    void ClearVariables();
    int VariableCount() const;
    QString VariableName(int i) const;
    int ErrorLine() const;
    int ErrorColumn() const;
    TOracleQuery *Query() const { return m_query.get(); }

    // ---- master/detail ----
    TOracleDataSet *Master() const { return m_master; }
    // Raises "Circular master/detail dependency not allowed".
    void setMaster(TOracleDataSet *master);
    QString MasterFields; // ";"-separated
    QString DetailFields; // ";"-separated, the detail's variable names
    // Re-queries the detail when the master's key changed since it was
    // opened; true when it did.
    bool SyncWithMaster();

signals:
    // Rows from first to last were appended by a fetch.
    void recordsFetched(int first, int last);
    // The set of records was replaced (open, close, refresh).
    void reset();
    // One record changed (edited, posted, cancelled, refreshed).
    void recordChanged(int row);
    void recordInserted(int row);
    void recordRemoved(int row);
    void scrolled();

private:
    struct UpdateTarget;
    void checkActive() const;
    void readDescription();
    void readCurrentRow(TDataSetRecord &record);
    void scrolledTo(int index);
    void deriveTarget();
    void lockRecord(bool lock, const TDataSetRecord &record, QChar action);
    [[noreturn]] void raiseTranslated(QChar action, int code, QString message);
    void rollbackLock();
    void afterWrite();
    void postUpdate();
    void postInsert();
    void refreshRecordValues(TDataSetRecord &record);
    void readBack(TDataSetRecord &record);
    void readBackQuietly(TDataSetRecord &record);
    QString refreshStatement(bool lock) const;
    QString rowidMissing(const QString &action) const;
    void bindField(TOracleQuery &q, const QString &name, int field, const QVariant &value);
    QString masterKey() const;
    void applyMasterValues();
    void detailsFollow();

    TOracleSession *m_session = nullptr;
    std::unique_ptr<TOracleQuery> m_query;
    std::unique_ptr<TOracleQuery> m_writer;
    std::vector<TDataSetField> m_fields;
    std::vector<TDataSetRecord> m_records;
    TDataSetRecord m_editBuffer; // the record being edited or inserted
    std::vector<bool> m_changed;
    TDataSetState m_state = dsInactive;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_allFetched = true;
    bool m_rowPending = false; // the query's current row is not yet copied
    int m_rowidField = -1;
    bool m_targetDerived = false;
    QString m_table;
    QString m_alias;
    bool m_locked = false;
    bool m_savepointSet = false;
    bool m_insertAppended = false;
    TOracleDataSet *m_master = nullptr;
    std::vector<TOracleDataSet *> m_details;
    QString m_openedKey;
    int m_countedRecords = -1;
};

} // namespace orvix
