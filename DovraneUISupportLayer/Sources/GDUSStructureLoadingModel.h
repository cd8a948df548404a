// DovraneUISupportLayer/Sources/GDUSStructureLoadingModel.h - the one-cell model a view shows while
// its structure loads.
#ifndef DOVRANEUISUPPORTLAYER_SOURCES_GDUSSTRUCTURELOADINGMODEL_H
#define DOVRANEUISUPPORTLAYER_SOURCES_GDUSSTRUCTURELOADINGMODEL_H
#include <QAbstractItemModel>
#include <QString>

/// One flat cell, "Loading. Please wait...", under a given column header.
class GDUSStructureLoadingModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit GDUSStructureLoadingModel(const QString& header, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString mHeader;
};

#endif // DOVRANEUISUPPORTLAYER_SOURCES_GDUSSTRUCTURELOADINGMODEL_H
