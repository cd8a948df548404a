// QtUISupportLayer/Sources/GQUIFileTableMimeData.h - lists of paths as drag-and-drop and
// clipboard data.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIFILETABLEMIMEDATA_H
#define QTUISUPPORTLAYER_SOURCES_GQUIFILETABLEMIMEDATA_H

#include "GPathName.h"
#include "GTable.h"

class QMimeData;

namespace GQUISupport {

/// The layer's own MIME type: the string-table text form of the paths' portable strings in
/// 16-bit Unicode (byte-order mark first).
extern const char* const cFileTableMimeType;

/// New data (the caller's, or Qt's drag machinery's) holding each path once, in first order.
QMimeData* PackFileTable(const GTable<GPathName>& paths);
/// Empties `paths`, then reads the layer's own type when present, else a standard URI list (its
/// local files). Any application can put data on the clipboard: a payload of the own type that
/// is not one whole table text gives false and no paths; so does data of neither type.
bool UnpackFileTable(const QMimeData* data, GTable<GPathName>& paths);

} // namespace GQUISupport

#endif // QTUISUPPORTLAYER_SOURCES_GQUIFILETABLEMIMEDATA_H
