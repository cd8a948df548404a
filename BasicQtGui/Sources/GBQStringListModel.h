// BasicQtGui/Sources/GBQStringListModel.h - a string-list model that reports every change.
#ifndef BASICQTGUI_SOURCES_GBQSTRINGLISTMODEL_H
#define BASICQTGUI_SOURCES_GBQSTRINGLISTMODEL_H
#include <QModelIndexList>
#include <QStringListModel>

/// `changed` follows each of the model's structural, data, header, layout and reset signals, so
/// one operation may emit it more than once when Qt emits several of them.
class GBQStringListModel : public QStringListModel
{
    Q_OBJECT

public:
    explicit GBQStringListModel(QObject* parent = nullptr);
    explicit GBQStringListModel(const QStringList& strings, QObject* parent = nullptr);

    /// Only a valid index of this model removes its row.
    void removeIndex(const QModelIndex& index);
    void sortAscending();
    /// Appends the string unless the list holds it already (case-sensitive).
    void addUnique(const QString& string);
    void addUnique(const QStringList& strings);
    /// The first row whose value for the role starts with the value, searched with wrap.
    QModelIndex findFirst(const QVariant& value, int role = Qt::DisplayRole) const;
    void removeFirst(const QVariant& value, int role = Qt::DisplayRole);
    /// One row per valid index, the last row first, so that earlier rows keep their numbers; a row
    /// named twice goes once.
    void removeIndexes(const QModelIndexList& indexes);

Q_SIGNALS:
    void changed();

private:
    void connectChanged();
};

#endif // BASICQTGUI_SOURCES_GBQSTRINGLISTMODEL_H
