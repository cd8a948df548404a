// QtUISupportLayer/Sources/GQUIAnchorPoints.h - the nine anchor points of a rectangle in the three
// numberings of the widgets that choose them.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIANCHORPOINTS_H
#define QTUISUPPORTLAYER_SOURCES_GQUIANCHORPOINTS_H
#include "GPositionSupport.h"

#include <cstdint>

/// The places are the screen's: index 0 to 8 row by row from the top left (a grid button), one
/// flag bit each (1 centre, 2 top left, 4 top, 8 top right, 16 bottom left, 32 bottom,
/// 64 bottom right, 128 left, 256 right), and the GPositionSupport position of that place, which
/// depends on which way the rectangle's y runs. One table serves all the conversions.
namespace GQUIAnchorPoints {

constexpr int32_t cCount = 9;
/// All nine flags.
constexpr int32_t cAllFlags = 511;

int32_t FlagOfIndex(int32_t index);
/// -1 for a value that is not exactly one of the nine flags.
int32_t IndexOfFlag(int32_t flag);
/// The position in a page rectangle, whose maximum y is the screen's top.
GPositionSupport::Position PagePositionOfIndex(int32_t index);
/// -1 outside 0 to 8.
int32_t IndexOfPagePosition(int32_t position);
/// The position in a rectangle converted from the screen's (GQPositionSupport::ToGRect), whose
/// minimum y is the screen's top.
GPositionSupport::Position ScreenPositionOfIndex(int32_t index);
int32_t IndexOfScreenPosition(int32_t position);

} // namespace GQUIAnchorPoints

#endif // QTUISUPPORTLAYER_SOURCES_GQUIANCHORPOINTS_H
