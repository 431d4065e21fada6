// The buffered dataset: reading rows in array batches, and writing a
// record's changes back by ROWID after locking and checking it.
#include "orvix/access/oracledataset.h"

#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclequery.h"
#include "orvix/access/oraclesession.h"
#include "orvix/access/sqlscan.h"

#include <QSet>
#include <climits>
#include <optional>

namespace orvix {

namespace {

// TOracleDataSet runs two TOracleQuery objects: m_query executes the user's SQL and copies its
// rows into the in-memory vector m_records, ReadBuffer rows per batch, while m_writer runs the
// generated lock, check, UPDATE, INSERT and DELETE statements. A record enters dsEdit or dsInsert
// through Edit, Insert or Append. Changes collect in m_editBuffer and m_changed until Post writes
// them or Cancel drops them. deriveTarget uses sqlscan and a table describe to tie each field to a
// column of the updating table, and only tied fields can be set or written. Locks sit under the
// savepoint LockPoint; rollbackLock, Cancel or afterWrite's commit release them. Detail datasets
// re-query from scrolledTo when the master key built from MasterFields changes.
const QString kRowidVariable = QStringLiteral("QPL__ROWID");
// Line separator placed between the parts of generated statements and of the rowid message.
const QString kCrLf = QStringLiteral("\r\n");

// The bind type a field's value is written with: the type it was read as.
int bindTypeOf(const TDataSetField &f)
{
    // Any external type other than these five is bound as otString, so its value is passed to the
    // server as text.
    switch (f.ExternalType) {
    case otInteger:
    case otFloat:
    case otDate:
    case otLong:
    case otLongRaw:
        return f.ExternalType;
    default:
        return otString;
    }
}

bool isNullValue(const QVariant &v)
{
    // An invalid QVariant, a null one and an empty string all count as null. So an empty string
    // typed into a field is written as NULL by postUpdate and fails the required check in Post.
    return !v.isValid() || v.isNull() ||
           (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// The column names of a table as the database describes them; nullopt when
// the table cannot be described.
std::optional<QStringList> describeColumns(TOracleSession *session, const QString &table)
{
    // No table name means no query is made at all.
    if (table.isEmpty())
        return std::nullopt;
    TOracleQuery q;
    q.setSession(session);
    q.SQL = QStringList{QStringLiteral("select * from ") + table};
    try {
        // Only the description is asked for. Any access error is turned into nullopt, so callers
        // treat the table as unknown and leave its fields read-only.
        q.Describe();
    } catch (const EAccessError &) {
        return std::nullopt;
    }
    QStringList names;
    for (int i = 0; i < q.FieldCount(); ++i)
        names << q.FieldName(i);
    return names;
}

} // namespace

// m_query reads the dataset's rows. m_writer is kept apart so that writing a record never disturbs
// the open read cursor.
TOracleDataSet::TOracleDataSet(QObject *parent)
    : QObject(parent), m_query(std::make_unique<TOracleQuery>()),
      m_writer(std::make_unique<TOracleQuery>())
{
    // The callbacks are looked up when the query fires, not when it is built, so a handler
    // assigned after construction still runs. The handler receives the dataset rather than the
    // inner query.
    m_query->BeforeQuery = [this](TOracleQuery *) {
        if (BeforeQuery)
            BeforeQuery(this);
    };
    m_query->AfterQuery = [this](TOracleQuery *) {
        if (AfterQuery)
            AfterQuery(this);
    };
}

// Detaching from the session and the master (setMaster also closes), then clearing each detail's
// back pointer, leaves no other dataset holding a pointer to this one.
TOracleDataSet::~TOracleDataSet()
{
    if (m_session)
        m_session->unregisterDataSet(this);
    setMaster(nullptr);
    for (TOracleDataSet *detail : m_details)
        detail->m_master = nullptr;
}

// The dataset closes before switching, so rows read through the old session never stay open under
// the new one. Both queries follow the session.
void TOracleDataSet::setSession(TOracleSession *session)
{
    if (session == m_session)
        return;
    Close();
    if (m_session)
        m_session->unregisterDataSet(this);
    m_session = session;
    if (m_session)
        m_session->registerDataSet(this);
    m_query->setSession(session);
    m_writer->setSession(session);
}

void TOracleDataSet::checkActive() const
{
    if (m_state == dsInactive)
        throw EAccessError(QStringLiteral("Dataset not open"));
}

// ---------------------------------------------------------------------------
// Opening and reading

void TOracleDataSet::setActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

// Opening an already open dataset is a no-op. The SQL and fetch settings are copied into m_query
// here, so changes to them take effect only at the next Open.
void TOracleDataSet::Open()
{
    if (m_state != dsInactive)
        return;
    if (!m_session)
        throw EAccessError(QStringLiteral("Session undefined"));
    if (BeforeOpen)
        BeforeOpen(this);
    m_query->SQL = SQL;
    // ReadBuffer is clamped to at least 1; for example a ReadBuffer of 0 reads one row per batch.
    m_query->ReadBuffer = std::max(1, ReadBuffer);
    m_query->Optimize = Optimize;
    m_query->Debug = Debug;
    m_query->StringFieldsOnly = StringFieldsOnly;
    m_query->Cursor = Cursor;
    // Master values are bound before Execute, so a detail query runs with the master's current
    // row.
    if (m_master)
        applyMasterValues();
    m_query->Execute();
    readDescription();
    m_records.clear();
    m_state = dsBrowse;
    // After Execute the query already stands on its first row. m_rowPending marks that this row is
    // not yet copied, so FetchRecords takes it before calling Next.
    m_rowPending = !m_query->Eof();
    m_allFetched = !m_rowPending;
    m_countedRecords = -1;
    // The master key these rows belong to. SyncWithMaster compares against it to decide whether to
    // re-query.
    m_openedKey = m_master ? masterKey() : QString();
    // QueryAllRecords loads every row now; otherwise one batch is loaded.
    FetchRecords(QueryAllRecords ? INT_MAX : std::max(1, ReadBuffer));
    m_current = m_records.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_records.empty();
    emit reset();
    if (AfterOpen)
        AfterOpen(this);
    // Called last, so AfterScroll runs and the details sync with the first row after AfterOpen.
    scrolledTo(m_current);
}

void TOracleDataSet::Close()
{
    if (m_state == dsInactive)
        return;
    // A pending edit or insert is cancelled, not posted. Its errors are swallowed so that Close
    // always completes.
    if (m_state != dsBrowse) {
        try {
            Cancel();
        } catch (const EAccessError &) {
        }
    }
    // Closing errors are ignored for the same reason: the dataset must end inactive.
    try {
        m_query->Close();
        m_writer->Close();
    } catch (const EAccessError &) {
    }
    m_records.clear();
    m_fields.clear();
    m_state = dsInactive;
    m_current = -1;
    m_eof = m_bof = true;
    m_allFetched = true;
    m_rowPending = false;
    // The next Open derives the updating table and columns again.
    m_targetDerived = false;
    emit reset();
    if (AfterClose)
        AfterClose(this);
    // Details close after this dataset's AfterClose has run.
    for (TOracleDataSet *detail : m_details)
        detail->Close();
}

void TOracleDataSet::Refresh()
{
    checkActive();
    // A pending change is written first, never dropped by a re-query.
    if (m_state != dsBrowse)
        Post();
    // The current index is kept so the cursor returns to the same position after the re-query.
    const int keep = m_current;
    if (m_master)
        applyMasterValues();
    m_query->Execute();
    readDescription();
    m_records.clear();
    m_rowPending = !m_query->Eof();
    m_allFetched = !m_rowPending;
    m_countedRecords = -1;
    m_openedKey = m_master ? masterKey() : QString();
    FetchRecords(QueryAllRecords ? INT_MAX : std::max(1, ReadBuffer));
    // Batches are loaded until the kept index exists or no rows remain. For example, with keep 250
    // and ReadBuffer 100, the row count goes 100, 200, 300 and then stops.
    while (!m_allFetched && keep >= int(m_records.size()))
        FetchRecords(std::max(1, ReadBuffer));
    // If the new result is shorter, the cursor lands on its last row; for example keep 250 with 40
    // rows gives 39.
    m_current = m_records.empty() ? -1 : std::clamp(keep, 0, int(m_records.size()) - 1);
    m_eof = m_records.empty();
    m_bof = m_current <= 0;
    emit reset();
    scrolledTo(m_current);
}

void TOracleDataSet::readDescription()
{
    // The old description is kept to compare with the new one.
    const std::vector<TDataSetField> before = m_fields;
    m_fields.clear();
    m_rowidField = -1;
    int firstRowidType = -1;
    for (int i = 0; i < m_query->FieldCount(); ++i) {
        TDataSetField f;
        f.Name = m_query->FieldName(i);
        f.InternalType = m_query->FieldInternalType(i);
        f.ExternalType = m_query->FieldType(i);
        f.Size = m_query->FieldSize(i);
        f.Precision = m_query->FieldPrecision(i);
        f.Scale = m_query->FieldScale(i);
        f.Nullable = m_query->FieldOptional(i);
        f.Required = !f.Nullable;
        // A column named ROWID, in any case, is taken first as the rowid source.
        if (m_rowidField < 0 && f.Name.compare(QLatin1String("ROWID"), Qt::CaseInsensitive) == 0)
            m_rowidField = i;
        // Otherwise the first column of internal type 11 or 104 serves, applied after the loop.
        if (firstRowidType < 0 && (f.InternalType == 11 || f.InternalType == 104))
            firstRowidType = i;
        m_fields.push_back(f);
    }
    if (m_rowidField < 0)
        m_rowidField = firstRowidType;
    // The same text described the same way keeps its derived columns.
    bool same = m_targetDerived && before.size() == m_fields.size();
    for (size_t i = 0; same && i < m_fields.size(); ++i)
        same = before[i].Name == m_fields[i].Name &&
               before[i].InternalType == m_fields[i].InternalType;
    if (same) {
        for (size_t i = 0; i < m_fields.size(); ++i) {
            m_fields[i].Column = before[i].Column;
            m_fields[i].ReadOnly = before[i].ReadOnly;
        }
        return;
    }
    m_targetDerived = false;
    // A ReadOnly dataset never derives a target, so m_targetDerived stays false.
    if (!ReadOnly)
        deriveTarget();
}

// Which field shows which column of the updating table. Whatever cannot be
// traced to a column of that table stays read-only, so that an edit is never
// written into a column it was not read from.
void TOracleDataSet::deriveTarget()
{
    // Set first so that an early return below still counts as derived. lockRecord, Post and
    // readDescription then do not derive again.
    m_targetDerived = true;
    // Every field starts unwritable; only a traced column below makes one writable.
    for (auto &f : m_fields) {
        f.Column.clear();
        f.ReadOnly = true;
    }
    const sqlscan::UpdatingTable derived = sqlscan::updatingTable(SQL.join(QLatin1Char('\n')));
    // An explicit UpdatingTable overrides the table parsed from the SQL.
    m_table = UpdatingTable.isEmpty() ? derived.table : UpdatingTable;
    m_alias = derived.alias;
    // The parsed alias belongs to the parsed table, so it is dropped when UpdatingTable names a
    // different table.
    if (!UpdatingTable.isEmpty() && derived.table.compare(UpdatingTable, Qt::CaseInsensitive) != 0)
        m_alias.clear();
    if (m_table.isEmpty())
        return;
    // If the table cannot be described, every field stays read-only.
    const std::optional<QStringList> tableColumns = describeColumns(m_session, m_table);
    if (!tableColumns)
        return;
    // Ties a field to the column of the same name (case-sensitive), skipping the rowid field.
    const auto byName = [&] {
        for (size_t i = 0; i < m_fields.size(); ++i)
            if (int(i) != m_rowidField && tableColumns->contains(m_fields[i].Name))
                m_fields[i].Column = m_fields[i].Name;
    };
    // When UpdatingTable names a table other than the one in the SQL, there is no select list to
    // trace, so names alone decide.
    if (!UpdatingTable.isEmpty() &&
        derived.table.compare(UpdatingTable, Qt::CaseInsensitive) != 0) {
        byName();
    } else if (derived.blocks.size() > 1) {
        // Through inline views: only plain select lists over one table each.
        bool plain = true;
        for (const auto &block : derived.blocks)
            plain = plain && block.plain && block.from.size() == 1;
        // Any block that fails the test leaves every field read-only.
        if (plain)
            byName();
    } else if (derived.blocks.size() == 1) {
        // One query block: the select items are matched to the fields by position.
        const sqlscan::QueryBlock &block = derived.blocks.front();
        // Column lists per FROM entry are described lazily, at most once each. Entry 0 reuses
        // tableColumns, so the first FROM entry is treated as the updating table.
        std::vector<std::optional<QStringList>> columns(block.from.size());
        std::vector<bool> described(block.from.size(), false);
        const auto columnsOf = [&](size_t e) -> const std::optional<QStringList> & {
            if (!described[e]) {
                described[e] = true;
                columns[e] =
                    e == 0 ? tableColumns : describeColumns(m_session, block.from[e].table);
            }
            return columns[e];
        };
        // Finds the FROM entry a qualifier names: by its alias, or by the table's last name when
        // it has no alias. Both sides are compared in quoted form; -1 if none matches.
        const auto entryOf = [&](const QString &qualifier) -> int {
            const QString q = sqlscan::quoteIdentifier(qualifier);
            for (size_t e = 0; e < block.from.size(); ++e) {
                const sqlscan::FromEntry &entry = block.from[e];
                if (entry.alias.isEmpty() ? sqlscan::quoteIdentifier(entry.lastName) == q
                                          : entry.alias == q)
                    return int(e);
            }
            return -1;
        };
        // One entry per result column: the column name it writes to, or empty when it cannot be
        // written. known turns false once the list can no longer be trusted.
        std::vector<QString> mapped;
        bool known = true;
        for (const sqlscan::SelectItem &item : block.items) {
            if (!known)
                break;
            switch (item.kind) {
            // A star expands to every column of each entry it covers, and only entry 0's names
            // stay writable. For example, select * from emp e, dept d, with 3 and 2 columns, maps
            // to [c1, c2, c3, "", ""].
            case sqlscan::SelectItem::Star: {
                std::vector<size_t> entries;
                if (item.qualifier.isEmpty()) {
                    for (size_t e = 0; e < block.from.size(); ++e)
                        entries.push_back(e);
                } else {
                    const int e = entryOf(item.qualifier);
                    if (e < 0) {
                        known = false;
                        // This break leaves the switch only; the check at the top of the loop then
                        // stops it.
                        break;
                    }
                    entries.push_back(size_t(e));
                }
                for (size_t e : entries) {
                    const auto &cols = columnsOf(e);
                    if (!cols) {
                        known = false;
                        break;
                    }
                    for (const QString &c : *cols)
                        mapped.push_back(e == 0 ? c : QString());
                }
                break;
            }
            case sqlscan::SelectItem::Column: {
                int e = -1;
                if (!item.qualifier.isEmpty()) {
                    e = entryOf(item.qualifier);
                } else if (block.from.size() == 1) {
                    e = 0;
                } else {
                    // Unqualified in a join: the one table that has it.
                    int found = 0;
                    for (size_t k = 0; k < block.from.size(); ++k) {
                        const auto &cols = columnsOf(k);
                        if (!cols) {
                            found = 2; // an inline view might have it too
                            break;
                        }
                        if (cols->contains(item.column)) {
                            ++found;
                            e = int(k);
                        }
                    }
                    if (found != 1)
                        e = -1;
                }
                // Writable only when the column comes from entry 0 and that table really has it.
                mapped.push_back(e == 0 && tableColumns->contains(item.column) ? item.column
                                                                               : QString());
                break;
            }
            // Expressions and any other item kinds are never writable.
            default:
                mapped.push_back(QString());
                break;
            }
        }
        // The mapping is applied only if it yields one entry per described field. A miscount
        // leaves every field read-only rather than shifting columns.
        if (known && mapped.size() == m_fields.size())
            for (size_t i = 0; i < m_fields.size(); ++i)
                if (int(i) != m_rowidField)
                    m_fields[i].Column = mapped[i];
    }
    // ReadOnly follows the mapping: only fields with a column can be set.
    for (auto &f : m_fields)
        f.ReadOnly = f.Column.isEmpty();
}

QString TOracleDataSet::UpdatingTableName()
{
    // Derived lazily on first request while open.
    if (!m_targetDerived && m_state != dsInactive)
        deriveTarget();
    // While closed, the SQL is only parsed; nothing is described.
    if (m_state == dsInactive)
        return UpdatingTable.isEmpty() ? sqlscan::updatingTable(SQL.join(QLatin1Char('\n'))).table
                                       : UpdatingTable;
    return m_table;
}

QString TOracleDataSet::UpdatingTableAlias()
{
    // Called for its side effect of deriving m_alias.
    UpdatingTableName();
    return m_alias;
}

void TOracleDataSet::readCurrentRow(TDataSetRecord &record)
{
    // Copies every column of the query's current row. The rowid, when a field carries it, is also
    // kept as text in RowId.
    const int n = int(m_fields.size());
    record.Values.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        record.Values[size_t(i)] = m_query->Field(i);
    if (m_rowidField >= 0)
        record.RowId = record.Values[size_t(m_rowidField)].toString();
}

int TOracleDataSet::FetchRecords(int count)
{
    // Returns the number of rows added: 0 when closed, fully fetched, or count is not positive.
    if (m_state == dsInactive || m_allFetched || count <= 0)
        return 0;
    int n = 0;
    const int first = int(m_records.size());
    while (n < count) {
        // The row left pending by Execute is consumed before advancing.
        if (!m_rowPending) {
            m_query->Next();
            if (m_query->Eof()) {
                m_allFetched = true;
                break;
            }
        }
        m_rowPending = false;
        TDataSetRecord record;
        readCurrentRow(record);
        m_records.push_back(std::move(record));
        ++n;
    }
    if (n > 0) {
        // A cursor left at end-of-data is no longer at the end once rows arrive after it.
        if (m_eof && m_current >= 0 && m_current < int(m_records.size()) - 1)
            m_eof = false;
        // Reports the new index range; for example first 100 and n 50 give 100..149.
        emit recordsFetched(first, first + n - 1);
    }
    return n;
}

int TOracleDataSet::RecordCount()
{
    checkActive();
    // Without CountAllRecords only the rows loaded so far are counted.
    if (!CountAllRecords)
        return int(m_records.size());
    // The count is cached until Open, Refresh, Post or Delete resets it to -1.
    if (m_countedRecords >= 0)
        return m_countedRecords;
    TOracleQuery count;
    count.setSession(m_session);
    // Counts by wrapping the dataset's SQL in a count(*) subquery. Each variable declared on
    // m_query is copied with its type and value.
    count.SQL = QStringList{
        QStringLiteral("select count(*) from ("), SQL.join(QLatin1Char('\n')), QStringLiteral(")")};
    // The query's variables that occur in the text.
    for (int i = 0; i < m_query->VariableCount(); ++i) {
        const QString name = m_query->VariableName(i);
        count.DeclareVariable(name, m_query->VariableType(i));
        count.SetVariable(name, m_query->GetVariable(name));
    }
    count.Execute();
    m_countedRecords = count.FieldAsInteger(0);
    return m_countedRecords;
}

// ---------------------------------------------------------------------------
// Navigation

void TOracleDataSet::scrolledTo(int index)
{
    // Sets the cursor, notifies views and AfterScroll, then lets each active detail re-query if
    // the master key changed.
    m_current = index;
    emit scrolled();
    if (AfterScroll)
        AfterScroll(this);
    for (TOracleDataSet *detail : m_details)
        if (detail->Active())
            detail->SyncWithMaster();
}

bool TOracleDataSet::MoveTo(int index)
{
    // Negative indexes and indexes past the last row return false without moving.
    checkActive();
    if (index < 0)
        return false;
    // Batches are loaded until the wanted row exists or the rows run out.
    while (index >= int(m_records.size()) && !m_allFetched)
        FetchRecords(std::max(1, ReadBuffer));
    if (index >= int(m_records.size()))
        return false;
    // Staying on the same row posts nothing and fires no scroll.
    if (index == m_current) {
        m_eof = m_bof = false;
        return true;
    }
    // A pending change is written before leaving its row. If Post throws, the move does not
    // happen.
    if (m_state != dsBrowse)
        Post();
    m_eof = m_bof = false;
    scrolledTo(index);
    return true;
}

void TOracleDataSet::First()
{
    checkActive();
    // An empty buffer gets one more chance to load before reporting no rows.
    if (m_records.empty())
        FetchRecords(std::max(1, ReadBuffer));
    if (m_records.empty()) {
        m_eof = m_bof = true;
        return;
    }
    MoveTo(0);
    // MoveTo clears m_bof, so it is set again afterwards.
    m_bof = true;
}

void TOracleDataSet::Next()
{
    checkActive();
    // Past the last row the cursor stays put and m_eof is set.
    if (!MoveTo(m_current + 1))
        m_eof = true;
}

void TOracleDataSet::Prior()
{
    checkActive();
    // On the first row (or none) only m_bof is set.
    if (m_current <= 0 || !MoveTo(m_current - 1))
        m_bof = true;
}

void TOracleDataSet::Last()
{
    checkActive();
    // Every remaining row is loaded, so the last row is the true last row.
    while (!m_allFetched)
        FetchRecords(INT_MAX);
    if (m_records.empty()) {
        m_eof = m_bof = true;
        return;
    }
    MoveTo(int(m_records.size()) - 1);
    m_eof = true;
}

// ---------------------------------------------------------------------------
// Fields

int TOracleDataSet::FieldIndex(const QString &name) const
{
    // An exact name match wins over a case-insensitive one; among equals the first field wins.
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].Name == name)
            return int(i);
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QVariant TOracleDataSet::Value(int row, int field) const
{
    // The row being edited or inserted is read from the edit buffer, so pending values are
    // visible. at() throws std::out_of_range for bad indexes.
    if (row == m_current && m_state != dsBrowse && m_state != dsInactive)
        return m_editBuffer.Values.at(size_t(field));
    return m_records.at(size_t(row)).Values.at(size_t(field));
}

QVariant TOracleDataSet::Field(int i) const
{
    checkActive();
    if (m_current < 0)
        throw EAccessError(QStringLiteral("No current record"));
    if (i < 0 || i >= FieldCount())
        throw EAccessError(QStringLiteral("Field %1 does not exist").arg(i));
    return Value(m_current, i);
}

QVariant TOracleDataSet::Field(const QString &name) const
{
    const int i = FieldIndex(name);
    if (i < 0)
        throw EAccessError(QStringLiteral("Field ") + name + QStringLiteral(" does not exist"));
    return Field(i);
}

QString TOracleDataSet::FieldAsString(int i) const
{
    const QVariant v = Field(i);
    // Datetimes are formatted day first; other values use QVariant's text conversion.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    return v.toString();
}

bool TOracleDataSet::FieldIsNull(int i) const
{
    return isNullValue(Field(i));
}

QString TOracleDataSet::RowId() const
{
    // Reads the stored record, so a row being inserted has an empty rowid until it is posted.
    if (m_current < 0 || m_current >= int(m_records.size()))
        return {};
    return m_records[size_t(m_current)].RowId;
}

bool TOracleDataSet::CanModify() const
{
    // True only when open, not ReadOnly, and at least one field is tied to a column.
    if (ReadOnly || m_state == dsInactive)
        return false;
    for (const auto &f : m_fields)
        if (!f.ReadOnly)
            return true;
    return false;
}

void TOracleDataSet::SetField(int i, const QVariant &value)
{
    if (m_state != dsEdit && m_state != dsInsert)
        throw EAccessError(QStringLiteral("Dataset not in edit or insert mode"));
    if (i < 0 || i >= FieldCount())
        throw EAccessError(QStringLiteral("Field %1 does not exist").arg(i));
    // Fields not traced to a column of the updating table can never be set.
    if (m_fields[size_t(i)].ReadOnly)
        throw EAccessError(QStringLiteral("Field ") + m_fields[size_t(i)].Name +
                           QStringLiteral(" cannot be modified"));
    m_editBuffer.Values[size_t(i)] = value;
    // Only flagged fields are written by postUpdate and postInsert.
    m_changed[size_t(i)] = true;
    emit recordChanged(m_current);
}

void TOracleDataSet::SetField(const QString &name, const QVariant &value)
{
    const int i = FieldIndex(name);
    if (i < 0)
        throw EAccessError(QStringLiteral("Field ") + name + QStringLiteral(" does not exist"));
    SetField(i, value);
}

// ---------------------------------------------------------------------------
// Locks, checks and messages

QString TOracleDataSet::rowidMissing(const QString &action) const
{
    return action + QStringLiteral(" cannot be performed without a rowid.") + kCrLf +
           QStringLiteral(
               "Provide a rowid in the query or handle this action in the OnApplyRecord event");
}

void TOracleDataSet::raiseTranslated(QChar action, int code, QString message)
{
    // Never returns: it always throws EOracleError with the given code after OnTranslateMessage
    // has run.
    if (OnTranslateMessage)
        OnTranslateMessage(this, action, code, message);
    throw EOracleError(message, code);
}

void TOracleDataSet::rollbackLock()
{
    // Errors from the rollback are ignored; both lock flags are cleared either way.
    if (m_savepointSet) {
        try {
            m_session->RollbackToSavepoint(LockPoint);
        } catch (const EAccessError &) {
        }
    }
    m_savepointSet = false;
    m_locked = false;
}

// The statement that reads a record again: the dataset's own query narrowed
// to the record's ROWID, its WHERE condition kept.
QString TOracleDataSet::refreshStatement(bool lock) const
{
    QString text = SQL.join(QLatin1Char('\n'));
    // Text from this marker on is left out of the refresh statement.
    const int end = int(text.indexOf(QLatin1String("/* END_REFRESH */")));
    if (end >= 0)
        text.truncate(end);
    // The rowid is qualified by the alias, or by the table name when there is none.
    const QString alias = m_alias.isEmpty() ? m_table : m_alias;
    const QString rowidTerm = alias + QStringLiteral(".rowid = :qpl__rowid");
    const std::vector<sqlscan::Token> ts = sqlscan::tokens(text);
    // Keywords that end a top-level WHERE condition; the rest of the statement from there is kept
    // as the tail.
    static const QSet<QString> clauseEnds{
        "GROUP", "ORDER", "CONNECT", "START", "HAVING", "UNION", "MINUS", "INTERSECT", "FOR"};
    int where = -1, from = -1, clauseEnd = -1;
    for (size_t k = 0; k < ts.size(); ++k) {
        const sqlscan::Token &t = ts[k];
        // Only top-level words count, so FROM and WHERE inside subqueries are ignored.
        if (t.depth != 0 || t.kind != sqlscan::Token::Word)
            continue;
        if (from < 0 && t.text == QLatin1String("FROM"))
            from = int(k);
        else if (from >= 0 && where < 0 && t.text == QLatin1String("WHERE"))
            where = int(k);
        else if (from >= 0 && clauseEnd < 0 && clauseEnds.contains(t.text))
            clauseEnd = int(k);
    }
    // Without a clause-ending word the tail is empty.
    const int tailAt = clauseEnd >= 0 ? ts[size_t(clauseEnd)].start : int(text.size());
    QString head, tail = text.mid(tailAt);
    if (where >= 0) {
        const int condAt = ts[size_t(where)].start + ts[size_t(where)].length;
        // The existing condition is wrapped and joined with the rowid test. For example, select *
        // from emp e where dept = :d order by name becomes ... where (dept = :d) and (e.rowid =
        // :qpl__rowid) order by name.
        head = text.left(ts[size_t(where)].start) + QStringLiteral("where (") +
               text.mid(condAt, tailAt - condAt).trimmed() + QLatin1Char(')') + kCrLf +
               QStringLiteral("and") + kCrLf + QLatin1Char('(') + rowidTerm + QLatin1Char(')');
    } else {
        // Without WHERE, a rowid condition is appended before the tail.
        head = text.left(tailAt).trimmed() + kCrLf + QStringLiteral("where ") + rowidTerm;
    }
    QString statement = head + kCrLf + tail.trimmed();
    // A lock takes no sort; FOR UPDATE goes last.
    if (lock) {
        // A lock drops the tail (sort, grouping and so on). Naming a column of the updating table
        // in FOR UPDATE OF limits the lock to that table's rows in a join.
        QString firstColumn;
        for (const auto &f : m_fields)
            if (!f.Column.isEmpty()) {
                firstColumn = sqlscan::quoteIdentifier(f.Column);
                break;
            }
        if (!firstColumn.isEmpty())
            statement = head + kCrLf + QStringLiteral("for update of ") + alias + QLatin1Char('.') +
                        firstColumn + QStringLiteral(" nowait");
        else
            statement = head + kCrLf + QStringLiteral("for update nowait");
    }
    return statement;
}

void TOracleDataSet::lockRecord(bool lock, const TDataSetRecord &record, QChar action)
{
    bool applied = false;
    // OnApplyRecord may handle the action itself; if it sets applied, nothing is read or locked
    // here.
    if (OnApplyRecord)
        OnApplyRecord(this, action, applied);
    if (applied)
        return;
    if (record.RowId.isEmpty())
        throw EAccessError(rowidMissing(QStringLiteral("A lock, refresh or check")));
    if (!m_targetDerived)
        deriveTarget();
    if (m_table.isEmpty())
        throw EAccessError(QStringLiteral("Cannot determine the table to update"));
    // roAllFields re-reads through the dataset's own SQL, with every field compared by position.
    // Otherwise the row is selected straight from the table and compared by column name.
    const bool ownSql = (RefreshOptions & roAllFields) != 0;
    m_writer->Close();
    m_writer->DeleteVariables();
    if (ownSql) {
        m_writer->SQL = QStringList{refreshStatement(lock)};
        const QString text = m_writer->SQL.join(QLatin1Char('\n'));
        // Variables the refresh statement uses are copied from m_query with their current values.
        for (const auto &occurrence : TOracleQuery::scanVariables(text, false)) {
            TVariableData *v = m_query->findVariable(occurrence.name);
            if (v && !m_writer->findVariable(occurrence.name)) {
                m_writer->DeclareVariable(occurrence.name, v->Type);
                m_writer->SetVariable(occurrence.name, m_query->GetVariable(occurrence.name));
            }
        }
    } else {
        m_writer->SQL = QStringList{QStringLiteral("select * from ") + m_table +
                                    QStringLiteral(" where rowid = :qpl__rowid")};
        if (lock)
            m_writer->SQL << QStringLiteral("for update nowait");
    }
    if (!m_writer->findVariable(kRowidVariable))
        m_writer->DeclareVariable(kRowidVariable, otString);
    m_writer->SetVariable(kRowidVariable, record.RowId);
    m_writer->StringFieldsOnly = StringFieldsOnly;
    // A lock taken on Edit keeps its savepoint: a cancel must release it too.
    if (lock && !m_session->AutoCommit && !m_savepointSet) {
        m_session->Savepoint(LockPoint);
        m_savepointSet = true;
    }
    try {
        m_writer->Execute();
    } catch (const EOracleError &error) {
        rollbackLock();
        // Code 54 gets LockedMessage. raiseTranslated always throws, so the next line runs only
        // for other codes, which keep the server's message.
        if (error.ErrorCode == 54)
            raiseTranslated(QLatin1Char('L'), 54, LockedMessage);
        raiseTranslated(QLatin1Char('L'), error.ErrorCode, error.Message());
    }
    // Marked locked only once the locking select has succeeded.
    if (lock)
        m_locked = true;
    // No row means the record is gone; the lock is released and DeletedMessage raised.
    if (m_writer->Eof()) {
        rollbackLock();
        raiseTranslated(QLatin1Char('L'), 1403, DeletedMessage);
    }
    // Any difference between the row read now and the stored values counts as a change by someone
    // else. The lock is then released and ChangedMessage raised.
    bool changed = false;
    if (ownSql) {
        for (int i = 0; i < FieldCount() && i < m_writer->FieldCount() && !changed; ++i)
            changed = m_writer->Field(i) != record.Values[size_t(i)];
    } else {
        for (size_t i = 0; i < m_fields.size() && !changed; ++i) {
            if (m_fields[i].Column.isEmpty())
                continue;
            for (int c = 0; c < m_writer->FieldCount(); ++c)
                if (m_writer->FieldName(c) == m_fields[i].Column) {
                    changed = m_writer->Field(c) != record.Values[i];
                    break;
                }
        }
    }
    m_writer->Close();
    if (changed) {
        rollbackLock();
        raiseTranslated(QLatin1Char('L'), 0, ChangedMessage);
    }
}

void TOracleDataSet::afterWrite()
{
    // CommitOnPost commits each write unless the session commits on its own.
    if (CommitOnPost && !m_session->AutoCommit)
        m_session->Commit();
    // Without a commit the lock stays held in the open transaction, so the flags stay set for a
    // later Cancel.
    if (CommitOnPost || m_session->AutoCommit) {
        m_locked = false;
        m_savepointSet = false;
    }
}

void TOracleDataSet::refreshRecordValues(TDataSetRecord &record)
{
    bool applied = false;
    // Action 'R' gives OnApplyRecord the chance to do the refresh itself.
    if (OnApplyRecord)
        OnApplyRecord(this, QLatin1Char('R'), applied);
    if (applied)
        return;
    readBack(record);
}

void TOracleDataSet::readBack(TDataSetRecord &record)
{
    if (record.RowId.isEmpty())
        throw EAccessError(rowidMissing(QStringLiteral("A lock, refresh or check")));
    if (!m_targetDerived)
        deriveTarget();
    // A local query is used, so m_writer and its variables are left as they are.
    TOracleQuery q;
    q.setSession(m_session);
    q.StringFieldsOnly = StringFieldsOnly;
    const bool ownSql = (RefreshOptions & roAllFields) != 0;
    if (ownSql) {
        q.SQL = QStringList{refreshStatement(false)};
        for (const auto &occurrence :
             TOracleQuery::scanVariables(q.SQL.join(QLatin1Char('\n')), false)) {
            TVariableData *v = m_query->findVariable(occurrence.name);
            if (v && !q.findVariable(occurrence.name)) {
                q.DeclareVariable(occurrence.name, v->Type);
                q.SetVariable(occurrence.name, m_query->GetVariable(occurrence.name));
            }
        }
    } else {
        q.SQL = QStringList{QStringLiteral("select * from ") + m_table +
                            QStringLiteral(" where rowid = :qpl__rowid")};
    }
    if (!q.findVariable(kRowidVariable))
        q.DeclareVariable(kRowidVariable, otString);
    q.SetVariable(kRowidVariable, record.RowId);
    q.Execute();
    // A record that no longer exists raises DeletedMessage with action 'R'.
    if (q.Eof())
        raiseTranslated(QLatin1Char('R'), 1403, DeletedMessage);
    if (ownSql) {
        for (int i = 0; i < FieldCount() && i < q.FieldCount(); ++i)
            record.Values[size_t(i)] = q.Field(i);
    } else {
        for (size_t i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].Column.isEmpty())
                continue;
            for (int c = 0; c < q.FieldCount(); ++c)
                if (q.FieldName(c) == m_fields[i].Column) {
                    record.Values[i] = q.Field(c);
                    break;
                }
        }
    }
}

void TOracleDataSet::readBackQuietly(TDataSetRecord &record)
{
    try {
        // Used after a write has already succeeded, so a failed read-back must not turn it into an
        // error.
        readBack(record);
    } catch (const EAccessError &) {
        // What was written stays as typed.
    }
}

void TOracleDataSet::RefreshRecord()
{
    checkActive();
    if (m_current < 0)
        return;
    // A pending change is dropped, not posted, before the reload.
    if (m_state != dsBrowse)
        Cancel();
    refreshRecordValues(m_records[size_t(m_current)]);
    emit recordChanged(m_current);
}

// ---------------------------------------------------------------------------
// Changes

void TOracleDataSet::Edit()
{
    checkActive();
    // Already editing or inserting: nothing to do.
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    if (ReadOnly)
        throw EAccessError(QStringLiteral("Cannot modify a read-only dataset"));
    // With no current row, editing becomes an append.
    if (m_current < 0) {
        Append();
        return;
    }
    // Reloaded first so that the check or lock below compares against the row as it is now.
    if (RefreshOptions & roBeforeEdit) {
        refreshRecordValues(m_records[size_t(m_current)]);
        emit recordChanged(m_current);
    }
    TDataSetRecord &record = m_records[size_t(m_current)];
    // lmCheckImmediate only checks for changes; lmLockImmediate also locks the row until the post
    // or cancel.
    if (LockingMode == lmCheckImmediate)
        lockRecord(false, record, QLatin1Char('C'));
    else if (LockingMode == lmLockImmediate)
        lockRecord(true, record, QLatin1Char('L'));
    // The edit buffer starts as a copy of the record, with no field marked changed.
    m_editBuffer = record;
    m_changed.assign(m_fields.size(), false);
    m_state = dsEdit;
}

void TOracleDataSet::Insert()
{
    checkActive();
    if (ReadOnly)
        throw EAccessError(QStringLiteral("Cannot modify a read-only dataset"));
    // A pending change is written before the new row is added.
    if (m_state != dsBrowse)
        Post();
    // The new row goes before the current row, or at 0 when there is none.
    const int at = m_current < 0 ? 0 : m_current;
    TDataSetRecord record;
    record.Values.assign(m_fields.size(), QVariant());
    record.State = rsInserted;
    // The row is in m_records at once so that views and Value see it; Cancel erases it again.
    m_records.insert(m_records.begin() + at, record);
    m_editBuffer = record;
    m_changed.assign(m_fields.size(), false);
    m_current = at;
    m_state = dsInsert;
    m_eof = m_bof = false;
    emit recordInserted(at);
}

void TOracleDataSet::Append()
{
    checkActive();
    if (ReadOnly)
        throw EAccessError(QStringLiteral("Cannot modify a read-only dataset"));
    if (m_state != dsBrowse)
        Post();
    // Every row is loaded first, so the new row is truly last and later batches cannot land after
    // it.
    while (!m_allFetched)
        FetchRecords(INT_MAX);
    TDataSetRecord record;
    record.Values.assign(m_fields.size(), QVariant());
    record.State = rsInserted;
    m_records.push_back(record);
    m_editBuffer = record;
    m_changed.assign(m_fields.size(), false);
    m_current = int(m_records.size()) - 1;
    m_state = dsInsert;
    m_eof = m_bof = false;
    emit recordInserted(m_current);
}

void TOracleDataSet::bindField(TOracleQuery &q, const QString &name, int field,
                               const QVariant &value)
{
    // The variable takes the field's bind type, so the value goes to the server as the type the
    // field was read as.
    q.DeclareVariable(name, bindTypeOf(m_fields[size_t(field)]));
    q.SetVariable(name, value);
}

void TOracleDataSet::postUpdate()
{
    TDataSetRecord &record = m_records[size_t(m_current)];
    bool any = false;
    for (bool c : m_changed)
        any = any || c;
    // With no change, nothing is written and any lock from Edit is released.
    if (!any) {
        // Nothing to write: leave as a cancel would, lock released.
        Cancel();
        return;
    }
    // The row is locked and checked again just before writing, even if Edit already locked it.
    if (LockingMode != lmNone)
        lockRecord(true, record, QLatin1Char('L'));
    if (record.RowId.isEmpty())
        throw EAccessError(rowidMissing(QStringLiteral("An update")));
    TOracleQuery &q = *m_writer;
    int processed = 0;
    try {
        q.Close();
        q.DeleteVariables();
        QStringList sql{QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET")};
        QStringList sets;
        for (size_t i = 0; i < m_fields.size(); ++i) {
            if (!m_changed[i])
                continue;
            const QVariant &value = m_editBuffer.Values[i];
            QString set = sqlscan::quoteIdentifier(m_fields[i].Column);
            // A null value is written as a literal NULL, except for long and long raw fields,
            // which are still bound.
            if (isNullValue(value) && bindTypeOf(m_fields[i]) != otLong &&
                bindTypeOf(m_fields[i]) != otLongRaw) {
                set += QStringLiteral(" = NULL");
            } else {
                // Synthetic bind names: a column name need not be one.
                const QString bind = QStringLiteral("QPL__F%1").arg(i + 1);
                set += QStringLiteral(" = :") + bind;
                bindField(q, bind, int(i), value);
            }
            sets << set;
        }
        sql << sets.join(QStringLiteral(", ")) << QStringLiteral("WHERE ROWID = :QPL__ROWID");
        q.SQL = sql;
        q.DeclareVariable(kRowidVariable, otString);
        q.SetVariable(kRowidVariable, record.RowId);
        q.Execute();
        processed = q.RowsProcessed();
    } catch (const EOracleError &error) {
        rollbackLock();
        raiseTranslated(QLatin1Char('U'), error.ErrorCode, error.Message());
    } catch (const EAccessError &) {
        rollbackLock();
        throw;
    }
    // No row updated means the row disappeared after the check.
    if (processed == 0) {
        rollbackLock();
        raiseTranslated(QLatin1Char('U'), 1403, DeletedMessage);
    }
    // The row as the database now holds it (typed text becomes the column's
    // value), read while the lock still keeps others out: the next check
    // compares against this.
    TDataSetRecord written = m_editBuffer;
    readBackQuietly(written);
    afterWrite();
    // A row inserted earlier in this session keeps rsInserted; others become rsModified.
    const TRecordState state = record.State == rsInserted ? rsInserted : rsModified;
    record = written;
    record.State = state;
    m_state = dsBrowse;
    if (RefreshOptions & roAfterUpdate)
        refreshRecordValues(record);
}

void TOracleDataSet::postInsert()
{
    TDataSetRecord &record = m_records[size_t(m_current)];
    if (!m_targetDerived)
        deriveTarget();
    if (m_table.isEmpty())
        throw EAccessError(QStringLiteral("Cannot determine the table to update"));
    TOracleQuery &q = *m_writer;
    q.Close();
    q.DeleteVariables();
    QStringList columns, values;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        // Only tied fields given a value in this insert are listed; other columns take the table's
        // defaults.
        if (m_fields[i].Column.isEmpty() || !m_changed[i])
            continue;
        columns << sqlscan::quoteIdentifier(m_fields[i].Column);
        const QString bind = QStringLiteral("QPL__F%1").arg(i + 1);
        values << QStringLiteral(":") + bind;
        bindField(q, bind, int(i), m_editBuffer.Values[i]);
    }
    // An insert with no column to fill is refused before reaching the server.
    if (columns.isEmpty())
        throw EAccessError(QStringLiteral("No field of ") + m_table +
                           QStringLiteral(" has a value to insert"));
    q.SQL = QStringList{QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") +
                            columns.join(QStringLiteral(", ")) + QLatin1Char(')'),
                        QStringLiteral("VALUES"),
                        QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')'),
                        QStringLiteral("RETURNING ROWID INTO :QPL__ROWID")};
    // The new row's rowid comes back through the RETURNING clause.
    q.DeclareVariable(kRowidVariable, otString);
    try {
        q.Execute();
    } catch (const EOracleError &error) {
        raiseTranslated(QLatin1Char('I'), error.ErrorCode, error.Message());
    }
    QString rowid = q.GetVariable(kRowidVariable).toString();
    // If the returned variable is empty, the query's own rowid is used.
    if (rowid.isEmpty())
        rowid = q.RowId();
    TDataSetRecord written = m_editBuffer;
    written.RowId = rowid;
    // The rowid field also shows the new rowid, so the next lock and read-back can find the row.
    if (m_rowidField >= 0)
        written.Values[size_t(m_rowidField)] = rowid;
    readBackQuietly(written);
    afterWrite();
    record = written;
    record.State = rsInserted;
    m_state = dsBrowse;
    if (RefreshOptions & roAfterInsert)
        refreshRecordValues(record);
}

void TOracleDataSet::Post()
{
    checkActive();
    if (m_state == dsEdit || m_state == dsInsert) {
        // Derived first so the required check knows which fields are tied to columns.
        if (!m_targetDerived)
            deriveTarget();
        for (size_t i = 0; i < m_fields.size(); ++i) {
            const TDataSetField &f = m_fields[i];
            // A required, tied field must not be null: every such field on insert, only changed
            // ones on edit.
            if (f.Required && !f.Column.isEmpty() && (m_state == dsInsert || m_changed[i]) &&
                isNullValue(m_editBuffer.Values[i]))
                throw EAccessError(QStringLiteral("Field '") + f.Name +
                                   QStringLiteral("' must have a value"));
        }
    }
    if (m_state == dsEdit)
        postUpdate();
    else if (m_state == dsInsert)
        postInsert();
    else
        return;
    // A write changes the row count, so the cached count is dropped.
    m_countedRecords = -1;
    emit recordChanged(m_current);
}

void TOracleDataSet::Cancel()
{
    if (m_state == dsEdit) {
        // A lock under a savepoint is rolled back to it. Without one, only CommitOnPost rolls back
        // the whole transaction.
        if (m_locked) {
            if (m_savepointSet)
                m_session->RollbackToSavepoint(LockPoint);
            else if (CommitOnPost)
                m_session->Rollback();
        }
        m_locked = false;
        m_savepointSet = false;
        m_state = dsBrowse;
        emit recordChanged(m_current);
    } else if (m_state == dsInsert) {
        // The unposted row is removed and the cursor stays at the same index or the new last row;
        // -1 when none remain.
        const int at = m_current;
        m_records.erase(m_records.begin() + at);
        m_state = dsBrowse;
        m_current = std::min(at, int(m_records.size()) - 1);
        m_eof = m_records.empty();
        emit recordRemoved(at);
    }
}

void TOracleDataSet::Delete()
{
    checkActive();
    if (ReadOnly)
        throw EAccessError(QStringLiteral("Cannot modify a read-only dataset"));
    // Deleting an unposted insert just discards it.
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (m_state == dsEdit)
        Cancel();
    if (m_current < 0)
        return;
    TDataSetRecord &record = m_records[size_t(m_current)];
    // The row is locked and checked before it is deleted.
    if (LockingMode != lmNone)
        lockRecord(true, record, QLatin1Char('L'));
    bool applied = false;
    // Action 'D' lets OnApplyRecord perform the delete; the row is then still removed locally.
    if (OnApplyRecord)
        OnApplyRecord(this, QLatin1Char('D'), applied);
    if (!applied) {
        if (record.RowId.isEmpty())
            throw EAccessError(rowidMissing(QStringLiteral("A delete")));
        if (!m_targetDerived)
            deriveTarget();
        TOracleQuery &q = *m_writer;
        q.Close();
        q.DeleteVariables();
        q.SQL = QStringList{QStringLiteral("DELETE FROM ") + m_table +
                            QStringLiteral(" WHERE ROWID = :QPL__ROWID")};
        q.DeclareVariable(kRowidVariable, otString);
        q.SetVariable(kRowidVariable, record.RowId);
        int processed = 0;
        try {
            q.Execute();
            processed = q.RowsProcessed();
        } catch (const EOracleError &error) {
            rollbackLock();
            raiseTranslated(QLatin1Char('D'), error.ErrorCode, error.Message());
        }
        if (processed == 0) {
            rollbackLock();
            raiseTranslated(QLatin1Char('D'), 1403, DeletedMessage);
        }
    }
    // Commits or keeps the lock exactly as a post would.
    afterWrite();
    const int at = m_current;
    m_records.erase(m_records.begin() + at);
    m_countedRecords = -1;
    // If the only loaded row was removed and more remain on the server, a batch is loaded so the
    // cursor has a row.
    if (m_records.empty() && !m_allFetched)
        FetchRecords(std::max(1, ReadBuffer));
    // For example, deleting index 9 of 10 rows leaves the cursor on 8.
    m_current = std::min(at, int(m_records.size()) - 1);
    m_eof = m_records.empty();
    emit recordRemoved(at);
    scrolledTo(m_current);
}

// ---------------------------------------------------------------------------
// Variables

void TOracleDataSet::DeclareVariable(const QString &name, int type)
{
    // Variables live on the reading query only; a new value takes effect at the next Open or
    // Refresh.
    m_query->DeclareVariable(name, type);
}

void TOracleDataSet::SetVariable(const QString &name, const QVariant &value)
{
    m_query->SetVariable(name, value);
}

QVariant TOracleDataSet::GetVariable(const QString &name) const
{
    return m_query->GetVariable(name);
}

void TOracleDataSet::DeleteVariable(const QString &name)
{
    m_query->DeleteVariable(name);
}

void TOracleDataSet::DeleteVariables()
{
    m_query->DeleteVariables();
}

void TOracleDataSet::ClearVariables()
{
    m_query->ClearVariables();
}

int TOracleDataSet::VariableCount() const
{
    return m_query->VariableCount();
}

QString TOracleDataSet::VariableName(int i) const
{
    return m_query->VariableName(i);
}

int TOracleDataSet::ErrorLine() const
{
    // Reports the reading query's last error position, not the writer's.
    return m_query->ErrorLine();
}

int TOracleDataSet::ErrorColumn() const
{
    return m_query->ErrorColumn();
}

// ---------------------------------------------------------------------------
// Master and detail

void TOracleDataSet::setMaster(TOracleDataSet *master)
{
    if (master == m_master)
        return;
    // Walks up the new master's chain; finding this dataset there would make a cycle.
    for (TOracleDataSet *m = master; m; m = m->m_master)
        if (m == this)
            throw EAccessError(QStringLiteral("Circular master/detail dependency not allowed"));
    // Removed from the old master's details, then closed, since its rows belonged to the old
    // master.
    if (m_master)
        std::erase(m_master->m_details, this);
    Close();
    m_master = master;
    if (m_master)
        m_master->m_details.push_back(this);
}

QString TOracleDataSet::masterKey() const
{
    if (!m_master)
        return {};
    QString key;
    // Field names are separated by ';' and empty entries are skipped.
    const QStringList names = MasterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &name : names) {
        QVariant v;
        // A closed master or one with no current row gives a null value for every field.
        if (m_master->Active() && m_master->RecNo() >= 0)
            v = m_master->Field(name.trimmed());
        // Type, length and text: no two different values give one key.
        const QString text = v.typeId() == QMetaType::QDateTime
                                 ? v.toDateTime().toString(Qt::ISODate)
                                 : v.toString();
        // Each part is type, text length and text; a null type is -1. For example, a null gives
        // -1:0:; and the length keeps text containing ':' or ';' from looking like another key.
        key += QStringLiteral("%1:%2:%3;")
                   .arg(isNullValue(v) ? -1 : v.typeId())
                   .arg(text.size())
                   .arg(text);
    }
    return key;
}

void TOracleDataSet::applyMasterValues()
{
    const QStringList masters = MasterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList details = DetailFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // The n-th master field feeds the n-th detail variable, so the two lists must have the same
    // length.
    if (masters.size() != details.size())
        throw EAccessError(
            QStringLiteral("MasterFields and DetailFields must name the same number of fields"));
    for (qsizetype i = 0; i < masters.size(); ++i) {
        const QString masterName = masters[i].trimmed();
        const QString variable = details[i].trimmed();
        QVariant value;
        int type = otString;
        // While the master is closed every variable is bound as a null string.
        if (m_master->Active()) {
            const int f = m_master->FieldIndex(masterName);
            if (f < 0)
                throw EAccessError(QStringLiteral("Field ") + masterName +
                                   QStringLiteral(" does not exist"));
            type = bindTypeOf(m_master->FieldDef(f));
            // Long and long raw master fields are bound as strings.
            if (type == otLong || type == otLongRaw)
                type = otString;
            if (m_master->RecNo() >= 0)
                value = m_master->Field(f);
        }
        // A variable already declared keeps its own type; only its value is replaced.
        if (!m_query->findVariable(variable))
            m_query->DeclareVariable(variable, type);
        m_query->SetVariable(variable, value);
    }
}

bool TOracleDataSet::SyncWithMaster()
{
    // Returns true only when the detail actually re-queried.
    if (!m_master || !Active())
        return false;
    const QString key = masterKey();
    if (key == m_openedKey)
        return false;
    // Refresh posts any pending change of this detail before re-reading.
    Refresh();
    return true;
}

} // namespace orvix
