// QtUISupportLayer/Sources/GQUIStringTable.h - the Qt UI layer's built-in English texts.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUISTRINGTABLE_H
#define QTUISUPPORTLAYER_SOURCES_GQUISTRINGTABLE_H
#include "GStringLookup.h"

#include <cstdint>

/// The texts of the layer's dialogs and widgets by string ID, in WinAnsi, registered for "enUS"
/// by the layer's first Initialize. A string file of the language that has an ID keeps its text.
namespace GQUIStringTable {

extern const GStringPoolDataStruct cRows[];
extern const int32_t cRowCount;

} // namespace GQUIStringTable

#endif // QTUISUPPORTLAYER_SOURCES_GQUISTRINGTABLE_H
