#include "GBQStringListModel.h"

#include <algorithm>

GBQStringListModel::GBQStringListModel(QObject* parent) : QStringListModel(parent) { connectChanged(); }

GBQStringListModel::GBQStringListModel(const QStringList& strings, QObject* parent)
    : QStringListModel(strings, parent)
{
    connectChanged();
}

void GBQStringListModel::connectChanged()
{
    connect(this, &QAbstractItemModel::columnsInserted, this, &GBQStringListModel::changed);
    connect(this, &QAbstractItemModel::columnsMoved, this, &GBQStringListModel::changed);
    connect(this, &QAbstractItemModel::columnsRemoved, this, &GBQStringListModel::changed);
    connect(this, &QAbstractItemModel::dataChanged, this, &GBQStringListModel::changed);
    connect(this, &QAbstractItemModel::headerDataChanged, this, &GBQStringListModel::changed);
    connect(this, &QAbstractItemModel::layoutChanged, this, &GBQStringListModel::changed);
    connect(this, &QAbstractItemModel::modelReset, this, &GBQStringListModel::changed);
    connect(this, &QAbstractItemModel::rowsInserted, this, &GBQStringListModel::changed);
    connect(this, &QAbstractItemModel::rowsMoved, this, &GBQStringListModel::changed);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &GBQStringListModel::changed);
}

void GBQStringListModel::removeIndex(const QModelIndex& index)
{
    if (index.isValid() && index.model() == this) removeRows(index.row(), 1, index.parent());
}

void GBQStringListModel::sortAscending() { sort(0, Qt::AscendingOrder); }

void GBQStringListModel::addUnique(const QString& string)
{
    QStringList strings = stringList();
    if (strings.contains(string, Qt::CaseSensitive)) return;
    strings.append(string);
    setStringList(strings);
}

void GBQStringListModel::addUnique(const QStringList& strings)
{
    for (const QString& string : strings) addUnique(string);
}

QModelIndex GBQStringListModel::findFirst(const QVariant& value, int role) const
{
    const QModelIndexList hits = match(index(0, 0), role, value, 1, Qt::MatchStartsWith | Qt::MatchWrap);
    return hits.isEmpty() ? QModelIndex() : hits.first();
}

void GBQStringListModel::removeFirst(const QVariant& value, int role) { removeIndex(findFirst(value, role)); }

void GBQStringListModel::removeIndexes(const QModelIndexList& indexes)
{
    QModelIndexList sorted = indexes;
    std::sort(sorted.begin(), sorted.end());
    // A row named twice is removed once: its second removal would take the row after it.
    sorted.erase(std::unique(sorted.begin(), sorted.end(),
                             [](const QModelIndex& a, const QModelIndex& b) { return a.row() == b.row(); }),
                 sorted.end());
    for (auto it = sorted.crbegin(); it != sorted.crend(); ++it) removeIndex(*it);
}
