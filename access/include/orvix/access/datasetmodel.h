#pragma once
// The table model every grid shows a dataset through: rows appear as the
// dataset reads them (one array fetch per fetchMore), and edits go through
// the dataset's locking and posting rules. A record being edited is posted
// when the grid moves to another row (submit) and given up on revert.

#include <QAbstractTableModel>
#include <QPointer>

namespace orvix {

class TOracleDataSet;

class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The raw value of a cell (null as an invalid QVariant).
    static constexpr int ValueRole = Qt::UserRole + 1;
    // The record's TRecordState.
    static constexpr int RecordStateRole = Qt::UserRole + 2;

    explicit TDataSetModel(TOracleDataSet *dataset, QObject *parent = nullptr);

    TOracleDataSet *DataSet() const { return m_dataset; }
    // The text of the last failed edit, post or fetch.
    QString LastError() const { return m_lastError; }
    // How dates are shown and read back.
    static inline const QString DateFormat = QStringLiteral("dd/MM/yyyy hh:mm:ss");
    // While the dataset is closed and busy on another thread, the model asks
    // it nothing (no fetch on a scroll or resize).
    void setPaused(bool paused) { m_paused = paused; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

public slots:
    bool submit() override;
    void revert() override;

signals:
    // An edit, post, delete or fetch failed; the user's values are kept.
    void errorOccurred(const QString &message);

private:
    void fail(const QString &message);
    void datasetReset();

    QPointer<TOracleDataSet> m_dataset;
    int m_rows = 0;
    int m_columns = 0;
    bool m_paused = false;
    QString m_lastError;
};

} // namespace orvix
