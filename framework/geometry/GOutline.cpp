/*
 * Stores a path as one packed byte buffer and edits, queries and transforms it there. Each node is
 * an operator byte followed by its doubles, written by AppendNode and read back by ForEachNode,
 * which the queries and the rewriting methods share. Points are numbered from 0 along the path: a
 * rectangle counts as four, a close as none, and GetNumNodes, GetNode and RemoveNodes must agree
 * on this. Transform and RemoveNodes build a second outline while walking the first and take over
 * its bytes at the end, because appending to the buffer being walked could move it.
 */
#include "GOutline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int32_t cFirstReserve = 126;

// A rectangle as the node's x, y, width, height: each finite side stays finite (see the header).
void RectToNode(const GRectBase<double>& r, double node[4])
{
    // For an ordinary side from 2 to 5 this stores 3. For a side from -inf to 5 it stores 5
    // itself, because the difference would be infinite and -inf plus inf reads back as NaN.
    // NodeToRect has to mirror each case.
    const auto extent = [](double min, double max) {
        if (std::isinf(max) && max > 0) return max;
        if (std::isinf(min) && min < 0) return max;   // the finite max itself
        return max - min;
    };
    node[0] = r.GetMinX();
    node[1] = r.GetMinY();
    node[2] = extent(r.GetMinX(), r.GetMaxX());
    node[3] = extent(r.GetMinY(), r.GetMaxY());
}

GRectBase<double> NodeToRect(const double node[4])
{
    const auto max = [](double min, double extent) {
        // A minimum of -inf marks the stored extent as the maximum itself, so 5 reads back as 5.
        if (std::isinf(min) && min < 0) return std::isinf(extent) ? std::numeric_limits<double>::infinity() : extent;
        return min + extent;
    };
    return GRectBase<double>(node[0], node[1], max(node[0], node[2]), max(node[1], node[3]));
}

// How many doubles follow each operator byte.
int32_t ValueCount(unsigned char op)
{
    switch (op) {
    case GOutline::cMoveTo: case GOutline::cLineTo: return 2;
    case GOutline::cRect: case GOutline::cVCurveTo: case GOutline::cYCurveTo: return 4;
    case GOutline::cCurveTo: return 6;
    default: return 0;
    }
}

// One node read in place, bounds checked against the end.
struct Node
{
    unsigned char op = 0;   // 0 for an unknown byte
    double values[6] = {};
    int32_t length = 1;
};

// Reads the node at p; false when it runs past the end.
bool ReadNode(const unsigned char* p, const unsigned char* end, Node& node)
{
    // The caller guarantees at least one byte at p. The length is checked before any value is
    // copied, so a node cut off at the end is not read.
    node.op = *p;
    node.length = GOutline::NodeLength(*p);
    if (end - p < node.length) return false;
    const int32_t n = ValueCount(*p);
    if (n == 0 && *p != GOutline::cClose) node.op = 0;
    // The doubles start one byte after the operator and so are usually unaligned; memcpy reads
    // them where a pointer cast could not.
    if (n > 0) std::memcpy(node.values, p + 1, sizeof(double) * static_cast<size_t>(n));
    return true;
}

// Calls visit(node) for each whole node of the bytes, in order.
template <class Visit>
void ForEachNode(const GBuffer& data, Visit visit)
{
    const unsigned char* p = data.GetRawData();
    if (!p) return;
    const unsigned char* const end = p + data.GetLength();
    // One Node serves the whole walk, so values beyond ValueCount(op) may be left over from an
    // earlier node. The visitor cannot stop the walk, which is why the callers keep flags such as
    // found and first, and it must not change the buffer being walked.
    Node node;
    while (p < end && ReadNode(p, end, node)) {
        visit(node);
        p += node.length;
    }
}

GPointBase<double> PointAt(const double* v) { return GPointBase<double>(v[0], v[1]); }

// The point that ends a node (its last pair of values).
GPointBase<double> EndPoint(const Node& node) { return PointAt(node.values + ValueCount(node.op) - 2); }

} // namespace

// Appends one node of 1 + 8n bytes, so a point takes 17 and a rectangle 33. When space runs out,
// the requested allocation goes from 126 to 254 to 510, doubling the size plus two each time.
void GOutline::AppendNode(unsigned char op, const double* values, int32_t n)
{
    const int32_t length = 1 + 8 * n, old = mData.GetLength();
    if (old == 0) mData.Allocate(cFirstReserve);
    if (mData.GetAllocatedLength() - old < length) mData.Allocate(2 * (mData.GetAllocatedLength() + 2) - 2);
    mData.SetLength(old + length);
    // The write pointer is fetched only after the buffer has its new length, since growing may
    // move the storage.
    unsigned char* p = mData.GetWritePtr() + old;
    *p = op;
    if (n > 0) std::memcpy(p + 1, values, sizeof(double) * static_cast<size_t>(n));
}

void GOutline::AppendPointNode(unsigned char op, const GPointBase<double>& p)
{
    const double v[2] = {p.GetX(), p.GetY()};
    AppendNode(op, v, 2);
}

void GOutline::AppendMoveTo(const GPointBase<double>& p) { AppendPointNode(cMoveTo, p); }

void GOutline::AppendLineTo(const GPointBase<double>& p) { AppendPointNode(cLineTo, p); }

void GOutline::AppendRect(const GPointBase<double>& p, const GSizeBase<double>& s)
{
    const double v[4] = {p.GetX(), p.GetY(), s.GetWidth(), s.GetHeight()};
    AppendNode(cRect, v, 4);
}

void GOutline::AppendRect(const GRectBase<double>& r)
{
    double v[4];
    RectToNode(r, v);
    AppendNode(cRect, v, 4);
}

void GOutline::AppendBezier(const GPointBase<double>& p1, const GPointBase<double>& p2, const GPointBase<double>& p3)
{
    const double v[6] = {p1.GetX(), p1.GetY(), p2.GetX(), p2.GetY(), p3.GetX(), p3.GetY()};
    AppendNode(cCurveTo, v, 6);
}

void GOutline::AppendVBezier(const GPointBase<double>& p2, const GPointBase<double>& p3)
{
    const double v[4] = {p2.GetX(), p2.GetY(), p3.GetX(), p3.GetY()};
    AppendNode(cVCurveTo, v, 4);
}

void GOutline::AppendYBezier(const GPointBase<double>& p1, const GPointBase<double>& p3)
{
    const double v[4] = {p1.GetX(), p1.GetY(), p3.GetX(), p3.GetY()};
    AppendNode(cYCurveTo, v, 4);
}

void GOutline::Close() { AppendNode(cClose, nullptr, 0); }

void GOutline::SetMoveTo(const GPointBase<double>& p)
{
    mData.SetLength(0);
    AppendMoveTo(p);
}

void GOutline::SetRect(const GPointBase<double>& p, const GSizeBase<double>& s)
{
    mData.SetLength(0);
    AppendRect(p, s);
}

void GOutline::SetRect(const GRectBase<double>& r)
{
    mData.SetLength(0);
    AppendRect(r);
}

void GOutline::TrimMemoryUsage()
{
    if (mData.GetAllocatedLength() <= mData.GetLength()) return;
    // Assignment would copy into the storage it already has; a swap gives the exact size.
    GBuffer exact(mData.GetRawData(), mData.GetLength());
    mData.Swap(exact);
}

// Copies just the bytes in use, so the spare room reserved in a temporary result is not carried
// into this outline.
void GOutline::TakeExact(const GOutline& other)
{
    GBuffer exact(other.mData.GetRawData(), other.mData.GetLength());
    mData.Swap(exact);
}

int32_t GOutline::GetNumNodes() const
{
    int32_t count = 0;
    ForEachNode(mData, [&](const Node& node) {
        if (node.op == cRect)
            count += 4;
        else if (node.op != cClose && node.op != cNone)
            ++count;
    });
    return count;
}

// Finds the point with the given number. With a move, a rectangle and a line, the numbers are 0, 1
// to 4 and 5, so index 3 is the rectangle's third corner and is reported as a line. An index
// outside the path returns cNone and leaves point unchanged.
unsigned char GOutline::GetNode(int32_t index, GPointBase<double>& point) const
{
    unsigned char found = cNone;
    int32_t number = 0;
    ForEachNode(mData, [&](const Node& node) {
        if (found != cNone || node.op == cClose || node.op == cNone) return;
        if (node.op == cRect) {
            if (index >= number && index < number + 4) {
                GTable<GPointBase<double>> corners;
                RectToPoints(NodeToRect(node.values), corners);
                point = corners[index - number];
                found = index == number ? cMoveTo : cLineTo;
            }
            number += 4;
            return;
        }
        if (index == number) {
            point = EndPoint(node);
            found = node.op;
        }
        ++number;
    });
    return found;
}

// Looks at the first node alone; for a rectangle the first two values are its minimum corner. An
// empty outline, or one that begins with a close, leaves point unchanged.
void GOutline::GetStartPoint(GPointBase<double>& point) const
{
    bool first = true;
    ForEachNode(mData, [&](const Node& node) {
        if (first && ValueCount(node.op) >= 2) point = PointAt(node.values);
        first = false;
    });
}

// Replays the path to find where the pen ends. A close goes back to the start of its subpath, so
// move (1, 1), line (5, 1), close gives (1, 1); a rectangle ends at its own origin. A path that
// begins without a move uses the first point of its first node as the start.
void GOutline::GetCurrentPoint(GPointBase<double>& point) const
{
    GPointBase<double> subpathStart;
    bool haveStart = false, first = true;
    ForEachNode(mData, [&](const Node& node) {
        if (first && ValueCount(node.op) >= 2) {
            subpathStart = PointAt(node.values);
            haveStart = true;
        }
        first = false;
        switch (node.op) {
        case cMoveTo:
        case cRect:
            subpathStart = point = PointAt(node.values);
            haveStart = true;
            break;
        case cLineTo: case cCurveTo: case cVCurveTo: case cYCurveTo: point = EndPoint(node); break;
        case cClose:
            // A close before any point has no start to go back to.
            if (haveStart) point = subpathStart;
            break;
        default: break;
        }
    });
}

bool GOutline::IsClosed() const
{
    unsigned char last = cNone;
    ForEachNode(mData, [&](const Node& node) { last = node.op; });
    return last == cClose || last == cRect;
}

// Removes the closes at the end one at a time, then turns a final rectangle into a move and three
// lines without a close. Nodes have no link backwards, so each pass walks from the front to find
// the last one.
void GOutline::Open()
{
    // A point node takes 17 bytes, so anything this short holds no point and is left as it is.
    if (mData.GetLength() <= 16) return;
    for (;;) {
        int32_t lastStart = -1;
        Node last;
        int32_t offset = 0;
        ForEachNode(mData, [&](const Node& node) {
            lastStart = offset;
            last = node;
            offset += node.length;
        });
        if (lastStart < 0) return;
        if (last.op == cClose) {
            mData.SetLength(lastStart);
            continue;
        }
        if (last.op == cRect) {
            // last is a copy of the node, so its values survive this cut and the appends that
            // overwrite the same bytes.
            mData.SetLength(lastStart);
            GTable<GPointBase<double>> corners;
            RectToPoints(NodeToRect(last.values), corners);
            AppendMoveTo(corners[0]);
            for (int32_t i = 1; i < 4; ++i) AppendLineTo(corners[i]);
        }
        return;
    }
}

GOutline& GOutline::Transform(const GMatrixBase<double>& m)
{
    GOutline result;
    // A rectangle grows from 33 bytes to 69, four points of 17 and a close, which a factor of
    // three covers.
    result.mData.Allocate(3 * (mData.GetAllocatedLength() + 2));
    const auto transformed = [&](const double* v) {
        GPointBase<double> p = PointAt(v);
        return p.Transform(m);
    };
    ForEachNode(mData, [&](const Node& node) {
        switch (node.op) {
        case cMoveTo: result.AppendMoveTo(transformed(node.values)); break;
        case cLineTo: result.AppendLineTo(transformed(node.values)); break;
        case cCurveTo:
            result.AppendBezier(transformed(node.values), transformed(node.values + 2), transformed(node.values + 4));
            break;
        case cVCurveTo: result.AppendVBezier(transformed(node.values), transformed(node.values + 2)); break;
        case cYCurveTo: result.AppendYBezier(transformed(node.values), transformed(node.values + 2)); break;
        case cRect: {
            // A rotated or skewed rectangle no longer fits the x, y, width, height form, so its
            // four corners are transformed separately and written as a closed polygon.
            GTable<GPointBase<double>> corners;
            RectToPoints(NodeToRect(node.values), corners);
            result.AppendMoveTo(corners[0].Transform(m));
            for (int32_t i = 1; i < 4; ++i) result.AppendLineTo(corners[i].Transform(m));
            result.Close();
            break;
        }
        case cClose: result.Close(); break;
        default: break;   // unknown bytes are dropped
        }
    });
    TakeExact(result);
    return *this;
}

// Drops the listed points and joins up what remains. A removed line or curve just disappears, so
// the next node continues from the last point kept. Removing a subpath's move raises penUp, and
// the next point kept becomes the new move.
GOutline& GOutline::RemoveNodes(const GTable<uint32_t>& indices)
{
    GTable<uint32_t> listed = indices;
    // isListed does a binary search, which needs the numbers sorted; sorting also puts duplicates
    // side by side for the count below.
    std::sort(listed.GetData(), listed.GetData() + listed.GetCount());
    const uint32_t total = static_cast<uint32_t>(GetNumNodes());
    // Duplicates and numbers past the end are not counted: with 3 points, the list 1, 1, 9 counts
    // as one.
    uint32_t distinctInRange = 0;
    for (int32_t i = 0; i < listed.GetCount(); ++i)
        if ((i == 0 || listed[i] != listed[i - 1]) && listed[i] < total) ++distinctInRange;
    if (total > 0 && distinctInRange == total) {
        // Clearing here also drops a close that has no point before it, which the walk below would
        // keep.
        mData.SetLength(0);
        return *this;
    }
    const auto isListed = [&](uint32_t number) {
        return std::binary_search(listed.GetData(), listed.GetData() + listed.GetCount(), number);
    };

    GOutline result;
    result.mData.Allocate(2 * mData.GetLength());
    bool penUp = false;
    uint32_t number = 0;
    ForEachNode(mData, [&](const Node& node) {
        switch (node.op) {
        case cMoveTo:
            if (isListed(number)) {
                penUp = true;
            } else {
                result.AppendMoveTo(PointAt(node.values));
                penUp = false;
            }
            ++number;
            break;
        case cLineTo:
            if (!isListed(number)) {
                if (penUp)
                    result.AppendMoveTo(PointAt(node.values));
                else
                    result.AppendLineTo(PointAt(node.values));
                penUp = false;
            }
            ++number;
            break;
        case cCurveTo: case cVCurveTo: case cYCurveTo:
            if (!isListed(number)) {
                // The curve's starting point is gone, so only its end survives, as a move.
                if (penUp)
                    result.AppendMoveTo(EndPoint(node));
                else
                    result.AppendNode(node.op, node.values, ValueCount(node.op));
                penUp = false;
            }
            ++number;
            break;
        case cClose:
            // penUp still set here means that no point of the subpath was kept, so its close is
            // dropped as well.
            if (penUp)
                penUp = false;
            else
                result.Close();
            break;
        case cRect: {
            bool any = false;
            // A rectangle without a listed corner stays one node. Otherwise it is written out
            // point by point: without corner 2 it becomes a move to corner 0, lines to corners 1
            // and 3, and a close.
            for (uint32_t k = 0; k < 4; ++k) any = any || isListed(number + k);
            if (!any) {
                result.AppendNode(cRect, node.values, 4);
            } else {
                GTable<GPointBase<double>> corners;
                RectToPoints(NodeToRect(node.values), corners);
                for (uint32_t k = 0; k < 4; ++k) {
                    const bool removed = isListed(number + k);
                    if (k == 0) {
                        if (removed) {
                            penUp = true;
                        } else {
                            result.AppendMoveTo(corners[0]);
                            penUp = false;
                        }
                    } else if (!removed) {
                        if (penUp)
                            result.AppendMoveTo(corners[k]);
                        else
                            result.AppendLineTo(corners[k]);
                        penUp = false;
                    }
                }
                if (penUp)
                    penUp = false;
                else
                    result.Close();
            }
            number += 4;
            break;
        }
        default: break;
        }
    });
    TakeExact(result);
    return *this;
}

// The order of the corners, round from minimum x and y through maximum x, is what gives them their
// numbers; GetNode, Open, Transform and RemoveNodes all depend on it.
void GOutline::RectToPoints(const GRectBase<double>& r, GTable<GPointBase<double>>& points)
{
    points.RemoveAll();
    points.Append(GPointBase<double>(r.GetMinX(), r.GetMinY()));
    points.Append(GPointBase<double>(r.GetMaxX(), r.GetMinY()));
    points.Append(GPointBase<double>(r.GetMaxX(), r.GetMaxY()));
    points.Append(GPointBase<double>(r.GetMinX(), r.GetMaxY()));
}

// Holds pointers into the outline's own bytes, so the outline must outlive the iterator and stay
// unchanged meanwhile. mEnd is computed from mPosition, which therefore has to be declared first
// in the class. An outline without data gives two null pointers, an empty range.
GOutlineIterator::GOutlineIterator(const GOutline& outline)
    : mPosition(outline.mData.GetRawData()), mEnd(mPosition ? mPosition + outline.mData.GetLength() : nullptr)
{
}

// Expects 32 readable bytes just after the operator byte. mPoints[0] and mSize keep the stored
// numbers, while mRect is decoded: for a side from -inf to 5, mSize holds 5 as the width and mRect
// has 5 as its maximum x.
void GOutlineIterator::ReadRect(const unsigned char* values)
{
    double node[4];
    std::memcpy(node, values, sizeof node);
    mPoints[0].Set(node[0], node[1]);
    mSize.Set(node[2], node[3]);
    mRect = NodeToRect(node);
}

void GOutlineIterator::GetPoints(GPointBase<double>& p1, GPointBase<double>& p2) const
{
    p1 = mPoints[0];
    p2 = mPoints[1];
}

void GOutlineIterator::GetPoints(GPointBase<double>& p1, GPointBase<double>& p2, GPointBase<double>& p3) const
{
    p1 = mPoints[0];
    p2 = mPoints[1];
    p3 = mPoints[2];
}
