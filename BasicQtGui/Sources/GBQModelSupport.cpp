/*
 * Reads the text of a model item and finds an item by its text, with overloads that convert to and
 * from GPathName and leave the checks to the string versions.
 */
#include "GBQModelSupport.h"

#include "GQStringSupport.h"

#include <QAbstractItemModel>
#include <QVariant>

namespace GBQModelSupport {

bool indexText(const QModelIndex& index, int role, QString& text)
{
    if (index.row() < 0 || index.column() < 0 || !index.model()) return false;
    const QVariant value = index.model()->data(index, role);
    if (value.type() != QVariant::String) return false;
    text = value.toString();
    return true;
}

bool indexText(const QModelIndex& index, QString& text) { return indexText(index, Qt::DisplayRole, text); }

bool indexText(const QModelIndex& index, int role, GPathName& path)
{
    // A local text keeps `path` unchanged when the index or the value is refused.
    QString text;
    if (!indexText(index, role, text)) return false;
    path = GQStringSupport::ToGPathName(text, true);
    return true;
}

QModelIndex findIndex(QAbstractItemModel* model, const QString& text, int role)
{
    if (!model) return QModelIndex();
    // An empty model has no such index and ends the search here. The match stays in the column of
    // its start index, so column 0 is searched on each level.
    const QModelIndex start = model->index(0, 0);
    if (!start.isValid()) return QModelIndex();
    const QModelIndexList hits = model->match(start, role, text, 1, Qt::MatchRecursive);
    return hits.isEmpty() ? QModelIndex() : hits.first();
}

QModelIndex findIndex(QAbstractItemModel* model, const GPathName& path, int role)
{
    return findIndex(model, GQStringSupport::ToQString(path), role);
}

} // namespace GBQModelSupport
