// The grid model over a dataset.
#include "orvix/access/datasetmodel.h"

#include "orvix/access/oracledataset.h"
#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclequery.h"

#include <QDateTime>
#include <QTimeZone>

namespace orvix {

namespace {

QString errorText(const std::exception &e)
{
    if (auto *a = dynamic_cast<const EAccessError *>(&e))
        return a->Message();
    return QString::fromUtf8(e.what());
}

} // namespace

TDataSetModel::TDataSetModel(TOracleDataSet *dataset, QObject *parent)
    : QAbstractTableModel(parent), m_dataset(dataset)
{
    connect(dataset, &TOracleDataSet::reset, this, &TDataSetModel::datasetReset);
    connect(dataset, &TOracleDataSet::recordsFetched, this, [this](int, int) {
        const int now = m_dataset->FetchedCount();
        if (now <= m_rows)
            return;
        beginInsertRows(QModelIndex(), m_rows, now - 1);
        m_rows = now;
        endInsertRows();
    });
    connect(dataset, &TOracleDataSet::recordInserted, this, [this](int row) {
        beginInsertRows(QModelIndex(), row, row);
        m_rows = m_dataset->FetchedCount();
        endInsertRows();
    });
    connect(dataset, &TOracleDataSet::recordRemoved, this, [this](int row) {
        beginRemoveRows(QModelIndex(), row, row);
        m_rows = m_dataset->FetchedCount();
        endRemoveRows();
    });
    connect(dataset, &TOracleDataSet::recordChanged, this, [this](int row) {
        if (row >= 0 && row < m_rows && m_columns > 0)
            emit dataChanged(index(row, 0), index(row, m_columns - 1));
    });
    connect(dataset, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_rows = m_columns = 0;
        endResetModel();
    });
    datasetReset();
}

void TDataSetModel::datasetReset()
{
    beginResetModel();
    m_rows = m_dataset && m_dataset->Active() ? m_dataset->FetchedCount() : 0;
    m_columns = m_dataset && m_dataset->Active() ? m_dataset->FieldCount() : 0;
    endResetModel();
}

void TDataSetModel::fail(const QString &message)
{
    m_lastError = message;
    emit errorOccurred(message);
}

int TDataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TDataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant TDataSetModel::data(const QModelIndex &index, int role) const
{
    if (!m_dataset || !index.isValid() || index.row() >= m_rows || index.column() >= m_columns)
        return {};
    if (role == RecordStateRole)
        return int(m_dataset->RecordState(index.row()));
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != ValueRole)
        return {};
    const QVariant value = m_dataset->Value(index.row(), index.column());
    if (role == ValueRole)
        return value;
    if (!value.isValid() || value.isNull())
        return role == Qt::EditRole ? QVariant(QString()) : QVariant();
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime when = value.toDateTime();
        return when.time() == QTime(0, 0) ? when.toString(QStringLiteral("dd/MM/yyyy"))
                                          : when.toString(DateFormat);
    }
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_dataset)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_columns)
        return {};
    return m_dataset->FieldName(section);
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_dataset && index.isValid() && index.column() < m_columns && m_dataset->CanModify() &&
        !m_dataset->FieldDef(index.column()).ReadOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TDataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_dataset || !index.isValid() || role != Qt::EditRole || index.row() >= m_rows)
        return false;
    const int column = index.column();
    if (m_dataset->FieldDef(column).ReadOnly) {
        fail(QStringLiteral("Field ") + m_dataset->FieldName(column) +
             QStringLiteral(" cannot be modified"));
        return false;
    }
    QVariant stored = value;
    if (m_dataset->FieldDef(column).ExternalType == otDate &&
        value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) {
            stored = QVariant();
        } else {
            QDateTime when = QDateTime::fromString(text, DateFormat);
            if (!when.isValid())
                when =
                    QDateTime(QDate::fromString(text, QStringLiteral("dd/MM/yyyy")), QTime(0, 0));
            if (!when.isValid())
                when = QDateTime::fromString(text, Qt::ISODate);
            if (!when.isValid()) {
                fail(QStringLiteral("'%1' is not a valid date").arg(text));
                return false;
            }
            when.setTimeZone(QTimeZone::utc());
            stored = when;
        }
    }
    try {
        if (m_dataset->RecNo() != index.row())
            m_dataset->MoveTo(index.row()); // posts the record left behind
        if (m_dataset->State() == dsBrowse) {
            // An unchanged value starts no edit (and takes no lock).
            if (m_dataset->Value(index.row(), column) == stored)
                return true;
            m_dataset->Edit();
        }
        m_dataset->SetField(column, stored);
    } catch (const std::exception &e) {
        fail(errorText(e));
        return false;
    }
    return true;
}

bool TDataSetModel::submit()
{
    if (!m_dataset || !m_dataset->Active() || m_dataset->State() == dsBrowse)
        return true;
    try {
        m_dataset->Post();
    } catch (const std::exception &e) {
        fail(errorText(e));
        return false;
    }
    return true;
}

void TDataSetModel::revert()
{
    if (!m_dataset || !m_dataset->Active() || m_dataset->State() == dsBrowse)
        return;
    try {
        m_dataset->Cancel();
    } catch (const std::exception &e) {
        fail(errorText(e));
    }
}

bool TDataSetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_paused && m_dataset && m_dataset->Active() &&
           !m_dataset->AllRecordsFetched();
}

void TDataSetModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    try {
        m_dataset->FetchRecords(std::max(1, m_dataset->ReadBuffer));
    } catch (const std::exception &e) {
        fail(errorText(e));
    }
}

bool TDataSetModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || count != 1 || !m_dataset || !m_dataset->Active() || row < 0 ||
        row > m_rows)
        return false;
    try {
        if (row == m_rows) {
            m_dataset->Append();
        } else {
            m_dataset->MoveTo(row);
            m_dataset->Insert();
        }
    } catch (const std::exception &e) {
        fail(errorText(e));
        return false;
    }
    return true;
}

bool TDataSetModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || count != 1 || !m_dataset || !m_dataset->Active() || row < 0 ||
        row >= m_rows)
        return false;
    try {
        m_dataset->MoveTo(row);
        m_dataset->Delete();
    } catch (const std::exception &e) {
        fail(errorText(e));
        return false;
    }
    return true;
}

} // namespace orvix
