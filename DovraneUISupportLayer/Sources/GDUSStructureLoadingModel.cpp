// DovraneUISupportLayer/Sources/GDUSStructureLoadingModel.cpp - the one-cell model a view shows
// while its structure loads.
#include "GDUSStructureLoadingModel.h"

GDUSStructureLoadingModel::GDUSStructureLoadingModel(const QString& header, QObject* parent)
    : QAbstractItemModel(parent), mHeader(header)
{
}

QModelIndex GDUSStructureLoadingModel::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex checks against rowCount and columnCount, so those must keep describing a single
    // cell.
    if (row != 0 || column != 0 || parent.isValid() || !hasIndex(row, column, parent)) return QModelIndex();
    return createIndex(row, column, quintptr(0));
}

QModelIndex GDUSStructureLoadingModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int GDUSStructureLoadingModel::rowCount(const QModelIndex& parent) const
{
    // The cell itself must report no rows; if it answered 1 as well, a view would take it for a
    // parent with children.
    return parent.isValid() ? 0 : 1;
}

int GDUSStructureLoadingModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant GDUSStructureLoadingModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row and column -1 and so gets an empty value, as do roles other than
    // the display text.
    if (index.row() != 0 || index.column() != 0 || role != Qt::DisplayRole) return QVariant();
    return tr("Loading. Please wait...");
}

QVariant GDUSStructureLoadingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the first horizontal section carries the given header.
    if (section != 0 || orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    return mHeader;
}
