// Feeds arbitrary bytes to the outline reader as stored outline bytes. Besides never reading
// past them, every walk agrees with the node count: a transform keeps the count (a rectangle
// becomes a move and three lines), and removing every node empties the outline.
#include "GOutline.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192) return 0;
    const GOutline outline(GBuffer(data, static_cast<int32_t>(size)));
    const int32_t count = outline.GetNumNodes();
    GPointBase<double> p;
    for (int32_t i = 0; i <= count; ++i) Check((outline.GetNode(i, p) != 0) == (i < count));
    outline.GetStartPoint(p);
    outline.GetCurrentPoint(p);
    (void)outline.IsClosed();

    GOutlineIterator it(outline);
    int32_t steps = 0;
    while (it.Next()) Check(++steps <= static_cast<int32_t>(size));

    GOutline moved = outline;
    moved.Transform(GMatrixBase<double>(2, 0.5, -0.5, 2, 3, 4));
    Check(moved.GetNumNodes() == count);

    GOutline opened = outline;
    opened.Open();
    GTable<uint32_t> some;
    for (uint32_t i = 0; i < static_cast<uint32_t>(count); i += 2) some.Append(i);
    GOutline thinned = outline;
    thinned.RemoveNodes(some);
    Check(thinned.GetNumNodes() <= count);
    GTable<uint32_t> all;
    for (uint32_t i = 0; i < static_cast<uint32_t>(count); ++i) all.Append(i);
    GOutline emptied = outline;
    emptied.RemoveNodes(all);
    Check(count == 0 || emptied.GetData().GetLength() == 0);
    return 0;
}
