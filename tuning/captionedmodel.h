#pragma once
// A grid's view of a dataset with the column titles of the design instead of
// the query's field names (fields beyond the titles keep their own names),
// and, where a grid shows the instance's counters, a text for the counters
// the instance leaves NULL because it does not measure them.

#include <QIdentityProxyModel>
#include <QStringList>

namespace orvix {
class TOracleDataSet;
}

namespace orvix::stats {

inline const QString NotMeasured = QStringLiteral("not measured");

class CaptionedModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QStringList Captions;
    // Shown for a NULL number when set (the dataset tells which fields are numbers).
    QString NullNumberText;
    orvix::TOracleDataSet *DataSet = nullptr;

    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

} // namespace orvix::stats
