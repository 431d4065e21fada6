#pragma once
// A grid's view of a dataset with the column titles of the design instead of
// the query's field names; fields beyond the titles keep their own names.

#include <QIdentityProxyModel>
#include <QStringList>

namespace orvix::stats {

class CaptionedModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QStringList Captions;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < Captions.size())
            return Captions.at(section);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

} // namespace orvix::stats
