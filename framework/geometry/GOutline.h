// framework/geometry/GOutline.h - a compact path of move, rectangle, line, curve and close nodes
// packed into one byte buffer, and its iterator.
#ifndef FRAMEWORK_GEOMETRY_GOUTLINE_H
#define FRAMEWORK_GEOMETRY_GOUTLINE_H

#include "GBuffer.h"
#include "GMatrixBase.h"
#include "GPointBase.h"
#include "GRectBase.h"
#include "GSizeBase.h"
#include "GTable.h"

#include <cstdint>
#include <cstring>

/// The byte form is an external format: nodes one after another, no header, no padding, each an
/// operator byte and its coordinates as little-endian IEEE doubles, x before y:
///
///   1 move to x y (17 bytes)          2 rectangle x y width height (33)   3 line to x y (17)
///   4 curve to x1 y1 x2 y2 x3 y3 (49) 5 curve, first control = current point: x2 y2 x3 y3 (33)
///   6 curve, second control = end: x1 y1 x3 y3 (33)                       7 close (1)
///
/// Node numbers (GetNumNodes, GetNode, RemoveNodes): a rectangle is four nodes, its corners
/// (min x, min y), (max x, min y), (max x, max y), (min x, max y); a close is none; every other
/// operator one. A byte that is no operator is a one-byte step of operator 0. Stored bytes are
/// outside data: a node that runs past the end of the bytes ends every walk there, so no reader
/// ever reads beyond them.
///
/// A rectangle node keeps each finite side: an infinite max is an infinite extent, and for an
/// infinite min the extent field holds the finite max itself (x −inf with a finite width reads as
/// max x = width), where x + width would have made it NaN.
class GOutline
{
public:
    enum Operator : unsigned char {
        cNone = 0, cMoveTo = 1, cRect = 2, cLineTo = 3, cCurveTo = 4, cVCurveTo = 5, cYCurveTo = 6, cClose = 7
    };

    GOutline() = default;
    /// An outline over stored bytes (its byte form), read as outside data.
    explicit GOutline(const GBuffer& bytes) : mData(bytes) {}

    void AppendMoveTo(const GPointBase<double>& p);
    void AppendLineTo(const GPointBase<double>& p);
    void AppendRect(const GPointBase<double>& p, const GSizeBase<double>& s);
    void AppendRect(const GRectBase<double>& r);
    void AppendBezier(const GPointBase<double>& p1, const GPointBase<double>& p2, const GPointBase<double>& p3);
    void AppendVBezier(const GPointBase<double>& p2, const GPointBase<double>& p3);
    void AppendYBezier(const GPointBase<double>& p1, const GPointBase<double>& p3);
    void Close();
    /// Empties the outline, reserves 126 bytes and writes that one node.
    void SetMoveTo(const GPointBase<double>& p);
    void SetRect(const GPointBase<double>& p, const GSizeBase<double>& s);
    void SetRect(const GRectBase<double>& r);
    /// Length 0; the capacity is kept.
    void Clear() { mData.SetLength(0); }
    /// Replaces spare capacity by an exact copy.
    void TrimMemoryUsage();

    const GBuffer& GetData() const { return mData; }
    int32_t GetNumNodes() const;
    /// The operator of node `index` (a rectangle's first corner 1, its others 3) and its end point;
    /// 0 and the point untouched when no node has that number.
    unsigned char GetNode(int32_t index, GPointBase<double>& point) const;
    /// The first node's first point; an empty outline leaves the point untouched.
    void GetStartPoint(GPointBase<double>& point) const;
    /// The pen position after the last node; untouched when no node sets one.
    void GetCurrentPoint(GPointBase<double>& point) const;
    /// The last node is a close or a rectangle.
    bool IsClosed() const;

    /// Drops final closes; a final rectangle becomes a move and three lines (no closing edge).
    void Open();
    /// Every point transformed; rectangles become a move, three lines and a close.
    GOutline& Transform(const GMatrixBase<double>& m);
    /// Removes the numbered nodes, joining or lifting the pen as the node kinds need.
    GOutline& RemoveNodes(const GTable<uint32_t>& indices);

    /// The four corners in node-numbering order.
    static void RectToPoints(const GRectBase<double>& r, GTable<GPointBase<double>>& points);
    /// The length of the node that starts with this operator byte; 1 for a byte that is none.
    static int32_t NodeLength(unsigned char op)
    {
        // Byte i of the constant is operator i's length: a walk finds each node from the one
        // before, so its step costs a shift rather than a second load.
        return op < 8 ? static_cast<int32_t>((cNodeLengths >> (8 * op)) & 0xFF) : 1;
    }

private:
    friend class GOutlineIterator;

    /// 1, 17, 33, 17, 49, 33, 33, 1 from operator 0 up.
    static constexpr uint64_t cNodeLengths = 0x0121213111211101;

    /// Appends an operator and n doubles by the capacity rule.
    void AppendNode(unsigned char op, const double* values, int32_t n);
    void AppendPointNode(unsigned char op, const GPointBase<double>& p);
    /// Takes the bytes of another outline, at exactly their size.
    void TakeExact(const GOutline& other);

    GBuffer mData;
};

/// Walks an outline node by node. It reads the outline's storage in place: the outline must not
/// change or go away while the iterator is used.
class GOutlineIterator
{
public:
    explicit GOutlineIterator(const GOutline& outline);

    /// Reads the next node: true and its values, or false with operator 0 at the end. An unknown
    /// byte is a one-byte step of operator 0; a node cut off by the end of the bytes ends the walk.
    /// Inline, so that a walk costs no call per node.
    bool Next();

    unsigned char GetOperator() const { return mOperator; }
    const GPointBase<double>& GetPoint() const { return mPoints[0]; }
    void GetPoints(GPointBase<double>& p1, GPointBase<double>& p2) const;
    void GetPoints(GPointBase<double>& p1, GPointBase<double>& p2, GPointBase<double>& p3) const;
    const GSizeBase<double>& GetSize() const { return mSize; }
    const GRectBase<double>& GetRect() const { return mRect; }

private:
    /// Decodes a rectangle node's values.
    void ReadRect(const unsigned char* values);

    const unsigned char* mPosition;
    const unsigned char* mEnd;
    unsigned char mOperator = 0;
    GPointBase<double> mPoints[3];
    GSizeBase<double> mSize;
    GRectBase<double> mRect;
};

// inlines

inline bool GOutlineIterator::Next()
{
    static_assert(sizeof(GPointBase<double>) == 2 * sizeof(double), "points are read as two doubles");
    const int32_t length = mPosition == mEnd ? 0 : GOutline::NodeLength(*mPosition);
    if (length == 0 || mEnd - mPosition < length) {
        mPosition = mEnd;
        mOperator = GOutline::cNone;
        return false;
    }
    const unsigned char* const v = mPosition + 1;
    mOperator = *mPosition;
    mPosition += length;
    switch (mOperator) {
    case GOutline::cMoveTo: case GOutline::cLineTo: std::memcpy(&mPoints[0], v, 16); break;
    case GOutline::cCurveTo: std::memcpy(&mPoints[0], v, 48); break;
    case GOutline::cVCurveTo: case GOutline::cYCurveTo: std::memcpy(&mPoints[0], v, 32); break;
    case GOutline::cRect: ReadRect(v); break;
    case GOutline::cClose: break;
    default: mOperator = GOutline::cNone; break;
    }
    return true;
}

#endif // FRAMEWORK_GEOMETRY_GOUTLINE_H
