// BasicQtGui/Sources/GBQModelSupport.h - reading and finding model items by their text.
#ifndef BASICQTGUI_SOURCES_GBQMODELSUPPORT_H
#define BASICQTGUI_SOURCES_GBQMODELSUPPORT_H
#include "GPathName.h"

#include <QModelIndex>
#include <QString>

class QAbstractItemModel;

/// Invalid input is reported through the result (false, an invalid index); nothing throws.
namespace GBQModelSupport {

/// Only a string value counts; any other leaves `text` unchanged and gives false.
bool indexText(const QModelIndex& index, int role, QString& text);
bool indexText(const QModelIndex& index, QString& text);
/// The text taken as a portable path.
bool indexText(const QModelIndex& index, int role, GPathName& path);

/// The first item on any level whose value for the role equals the text exactly.
QModelIndex findIndex(QAbstractItemModel* model, const QString& text, int role = Qt::DisplayRole);
/// Searches for the path's portable form.
QModelIndex findIndex(QAbstractItemModel* model, const GPathName& path, int role = Qt::DisplayRole);

} // namespace GBQModelSupport

#endif // BASICQTGUI_SOURCES_GBQMODELSUPPORT_H
