/*
 * A proxy model that swaps the horizontal header texts for Captions, matched by position, and
 * shows NullNumberText in the display role for fields of InternalType 2 whose ValueRole data is
 * invalid.
 */
#include "tuning/captionedmodel.h"

#include "orvix/access/datasetmodel.h"
#include "orvix/access/oracledataset.h"

namespace orvix::stats {

QVariant CaptionedModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A section past the end of Captions, or a negative one, falls back to the source model's own
    // header.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < Captions.size())
        return Captions.at(section);
    return QIdentityProxyModel::headerData(section, orientation, role);
}

QVariant CaptionedModel::data(const QModelIndex &index, int role) const
{
    // FieldCount is checked before FieldDef, so a column beyond the dataset's fields is passed
    // through unchanged.
    if (role == Qt::DisplayRole && !NullNumberText.isEmpty() && DataSet && index.isValid() &&
        index.column() < DataSet->FieldCount() &&
        DataSet->FieldDef(index.column()).InternalType == 2 &&
        !QIdentityProxyModel::data(index, TDataSetModel::ValueRole).isValid())
        return NullNumberText;
    return QIdentityProxyModel::data(index, role);
}

} // namespace orvix::stats
