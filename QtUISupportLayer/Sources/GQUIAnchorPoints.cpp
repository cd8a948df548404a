// QtUISupportLayer/Sources/GQUIAnchorPoints.cpp
#include "GQUIAnchorPoints.h"

namespace GQUIAnchorPoints {

namespace {

struct Anchor
{
    int32_t flag;
    GPositionSupport::Position pagePosition;
};

/// By index: top row, middle row, bottom row, each from the left.
const Anchor cAnchors[cCount] = {
    {2, GPositionSupport::cMinXMaxY},   {4, GPositionSupport::cMidXMaxY}, {8, GPositionSupport::cMaxXMaxY},
    {128, GPositionSupport::cMinXMidY}, {1, GPositionSupport::cCenter},   {256, GPositionSupport::cMaxXMidY},
    {16, GPositionSupport::cMinXMinY},  {32, GPositionSupport::cMidXMinY}, {64, GPositionSupport::cMaxXMinY},
};

bool IsIndex(int32_t index) { return index >= 0 && index < cCount; }

/// The same column in the other outer row: where a place lies once y runs the other way.
int32_t Mirrored(int32_t index) { return (2 - index / 3) * 3 + index % 3; }

} // namespace

int32_t FlagOfIndex(int32_t index) { return IsIndex(index) ? cAnchors[index].flag : 0; }

int32_t IndexOfFlag(int32_t flag)
{
    for (int32_t index = 0; index < cCount; ++index)
        if (cAnchors[index].flag == flag) return index;
    return -1;
}

GPositionSupport::Position PagePositionOfIndex(int32_t index)
{
    return IsIndex(index) ? cAnchors[index].pagePosition : GPositionSupport::cCenter;
}

int32_t IndexOfPagePosition(int32_t position)
{
    for (int32_t index = 0; index < cCount; ++index)
        if (cAnchors[index].pagePosition == position) return index;
    return -1;
}

GPositionSupport::Position ScreenPositionOfIndex(int32_t index)
{
    return IsIndex(index) ? cAnchors[Mirrored(index)].pagePosition : GPositionSupport::cCenter;
}

int32_t IndexOfScreenPosition(int32_t position)
{
    const int32_t index = IndexOfPagePosition(position);
    return index < 0 ? -1 : Mirrored(index);
}

} // namespace GQUIAnchorPoints
