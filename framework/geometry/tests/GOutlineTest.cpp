/*
 * Checks the outline, which keeps its path as one packed byte buffer of nodes: an operator byte
 * followed by the coordinates as doubles. The helpers build expected bytes or walk an outline with
 * its iterator and write it as short text, so tests can compare either the storage or its meaning.
 * A rectangle sits in a single node yet counts as four corners, and it turns into a polygon when
 * transformed, opened or stripped of a corner. Later tests feed in malformed bytes and check how
 * the buffer grows.
 */
#include "GGeometryTestSupport.h"
#include "GOutline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

typedef GPointBase<double> P;
typedef GRectBase<double> R;
const double inf = std::numeric_limits<double>::infinity();

// The expected bytes of a node: the operator, then the doubles little-endian.
std::vector<unsigned char> NodeBytes(unsigned char op, std::initializer_list<double> values)
{
    std::vector<unsigned char> bytes{op};
    for (double v : values) {
        // memcpy gives the bit pattern without breaking aliasing rules, and the shifts below emit
        // the low byte first whatever the host's byte order.
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<unsigned char>(bits >> (8 * i)));
    }
    return bytes;
}

std::vector<unsigned char> Bytes(const GOutline& o)
{
    const GBuffer& b = o.GetData();
    return std::vector<unsigned char>(b.GetRawData(), b.GetRawData() + b.GetLength());
}

std::vector<unsigned char> Concat(std::initializer_list<std::vector<unsigned char>> parts)
{
    std::vector<unsigned char> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The operators and end points of an outline, as text: "m0,0 l1,0 h".
std::string Describe(const GOutline& o)
{
    std::string out;
    GOutlineIterator it(o);
    while (it.Next()) {
        if (!out.empty()) out += ' ';
        const auto pt = [](const P& p) {
            // Rounding to whole numbers absorbs the small errors a rotation leaves, at the cost of
            // hiding fractions.
            return std::to_string(std::lround(p.GetX())) + "," + std::to_string(std::lround(p.GetY()));
        };
        switch (it.GetOperator()) {
        case GOutline::cMoveTo: out += "m" + pt(it.GetPoint()); break;
        case GOutline::cLineTo: out += "l" + pt(it.GetPoint()); break;
        case GOutline::cRect: out += "re" + pt(it.GetPoint()); break;
        case GOutline::cClose: out += "h"; break;
        default: out += "op" + std::to_string(it.GetOperator()); break;
        }
    }
    return out;
}

TEST(GOutlineTest, ByteExactNodes)
{
    GOutline o;
    o.AppendMoveTo(P(1, 2));
    o.AppendLineTo(P(-3.5, 1e300));
    EXPECT_EQ(Bytes(o), Concat({NodeBytes(1, {1, 2}), NodeBytes(3, {-3.5, 1e300})}));
    EXPECT_EQ(o.GetData().GetLength(), 34);
    EXPECT_EQ(o.GetNumNodes(), 2);

    GOutline curves;
    curves.AppendMoveTo(P(0, 0));
    curves.AppendBezier(P(1, 2), P(3, 4), P(5, 6));
    curves.AppendVBezier(P(7, 8), P(9, 10));
    curves.AppendYBezier(P(11, 12), P(13, 14));
    curves.Close();
    EXPECT_EQ(Bytes(curves), Concat({NodeBytes(1, {0, 0}), NodeBytes(4, {1, 2, 3, 4, 5, 6}), NodeBytes(5, {7, 8, 9, 10}),
                                     NodeBytes(6, {11, 12, 13, 14}), NodeBytes(7, {})}));
    P current;
    // Closing takes the current point back to the start of the subpath, not to the last curve's
    // end at (13, 14).
    curves.GetCurrentPoint(current);
    EXPECT_EQ(current, P(0, 0));
    EXPECT_TRUE(curves.IsClosed());
}

TEST(GOutlineTest, RectangleNodesAndCorners)
{
    GOutline o;
    o.SetRect(R(1, 2, 4, 8));
    // The node stores the min corner and the size: 4 - 1 = 3 and 8 - 2 = 6.
    EXPECT_EQ(Bytes(o), NodeBytes(2, {1, 2, 3, 6}));
    EXPECT_EQ(o.GetNumNodes(), 4);
    EXPECT_TRUE(o.IsClosed());
    P p;
    EXPECT_EQ(o.GetNode(0, p), 1);
    EXPECT_EQ(p, P(1, 2));
    EXPECT_EQ(o.GetNode(2, p), 3);
    EXPECT_EQ(p, P(4, 8));
    p = P(-1, -1);
    EXPECT_EQ(o.GetNode(4, p), 0);
    EXPECT_EQ(p, P(-1, -1));
    GOutlineIterator it(o);
    ASSERT_TRUE(it.Next());
    EXPECT_TRUE(SameFields(it.GetRect(), R(1, 2, 4, 8)));
    EXPECT_EQ(it.GetSize(), GSizeBase<double>(3, 6));
    EXPECT_FALSE(it.Next());
    EXPECT_EQ(it.GetOperator(), 0);
}

TEST(GOutlineTest, InfiniteRectangleSidesStayFiniteWhereTheyWere)
{
    // Since a node holds a corner and a size, the far side must not simply be their sum: -inf plus
    // an infinite width is NaN, and the max of 10 would be lost.
    for (const R& r : {R(0, 0, inf, 5), R(-inf, 0, 10, 5), R(-inf, -inf, inf, inf), R(2, -inf, 3, inf), R(1, 2, 3, 4)}) {
        SCOPED_TRACE(TextOf(r));
        GOutline o;
        o.SetRect(r);
        GOutlineIterator it(o);
        ASSERT_TRUE(it.Next());
        EXPECT_TRUE(SameFields(it.GetRect(), r)) << TextOf(it.GetRect());
    }
}

TEST(GOutlineTest, TransformedRectangleIsAPolygon)
{
    GOutline o;
    o.SetRect(R(0, 0, 2, 1));
    o.Transform(GMatrixBase<double>(3, 90.0));
    // A move and three lines of 17 bytes plus one close byte: 4 * 17 + 1 = 69.
    EXPECT_EQ(o.GetData().GetLength(), 69);
    EXPECT_EQ(Describe(o), "m0,0 l0,2 l-1,2 l-1,0 h");
    // Exact size afterwards.
    EXPECT_EQ(o.GetData().GetAllocatedLength(), 69);
}

TEST(GOutlineTest, OpenAndCurrentPoint)
{
    GOutline o;
    o.AppendMoveTo(P(0, 0));
    o.AppendLineTo(P(5, 0));
    o.AppendLineTo(P(5, 5));
    o.Close();
    o.Close();
    P current;
    o.GetCurrentPoint(current);
    EXPECT_EQ(current, P(0, 0));
    o.Open();
    EXPECT_EQ(Describe(o), "m0,0 l5,0 l5,5");
    EXPECT_FALSE(o.IsClosed());

    GOutline rect;
    rect.SetRect(R(0, 0, 2, 3));
    // Without a close operator the single rectangle node cannot stay, so it is spelled out as a
    // move and three lines.
    rect.Open();
    EXPECT_EQ(Describe(rect), "m0,0 l2,0 l2,3 l0,3");
    GOutline empty;
    EXPECT_FALSE(empty.IsClosed());
    P untouched(9, 9);
    empty.GetCurrentPoint(untouched);
    EXPECT_EQ(untouched, P(9, 9));
}

TEST(GOutlineTest, RemoveNodesTable)
{
    GOutline abc;
    abc.AppendMoveTo(P(1, 1));
    abc.AppendLineTo(P(2, 2));
    abc.AppendLineTo(P(3, 3));
    GOutline rect;
    rect.SetRect(R(0, 0, 4, 4));
    struct Row { const char* name; const GOutline* outline; std::vector<uint32_t> indices; const char* expected; };
    // When the move goes, the next line takes its place as the move. The indices may be unsorted,
    // repeated or out of range, and a rectangle stays one node unless a corner really goes.
    const Row rows[] = {
        {"first move", &abc, {0}, "m2,2 l3,3"},
        {"middle line", &abc, {1}, "m1,1 l3,3"},
        {"all but one", &abc, {0, 2}, "m2,2"},
        {"every node", &abc, {2, 0, 1, 1}, ""},
        {"beyond the end", &abc, {7}, "m1,1 l2,2 l3,3"},
        {"rectangle's first corner", &rect, {0}, "m4,0 l4,4 l0,4 h"},
        {"rectangle's third corner", &rect, {2}, "m0,0 l4,0 l0,4 h"},
        {"rectangle untouched", &rect, {9}, "re0,0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GOutline o = *r.outline;
        GTable<uint32_t> indices;
        for (uint32_t i : r.indices) indices.Append(i);
        o.RemoveNodes(indices);
        EXPECT_EQ(Describe(o), r.expected);
    }
}

TEST(GOutlineTest, StoredBytesAreReadAsOutsideData)
{
    // A move cut short, after an unknown byte and a close.
    const unsigned char stored[] = {9, 7, 1, 0, 0, 0, 0, 0, 0, 240, 63, 0};
    const GOutline o(GBuffer(stored, sizeof stored));
    // The unknown byte shows as operator 0 and the walk goes on; the cut move ends it. Neither
    // these nor the close counts as a node.
    EXPECT_EQ(Describe(o), "op0 h");
    EXPECT_EQ(o.GetNumNodes(), 0);
    P p(5, 5);
    o.GetCurrentPoint(p);
    EXPECT_EQ(p, P(5, 5));
    GOutline copy = o;
    // Even the identity rewrites the data from the nodes that could be read, so the unknown byte
    // and the cut move drop out.
    copy.Transform(GMatrixBase<double>());
    EXPECT_EQ(Describe(copy), "h");
}

TEST(GOutlineTest, CapacityStartsAt126AndDoubles)
{
    GOutline o;
    o.AppendMoveTo(P(0, 0));
    EXPECT_GE(o.GetData().GetAllocatedLength(), 126);
    const int32_t first = o.GetData().GetAllocatedLength();
    for (int i = 0; i < 7; ++i) o.AppendLineTo(P(i, i));   // 8 nodes, 136 bytes
    // The allocation plus 2 doubles: a first size of 126 gives 2 * 128 - 2 = 254, enough for 136
    // bytes.
    EXPECT_EQ(o.GetData().GetAllocatedLength() + 2, 2 * (first + 2));
    o.TrimMemoryUsage();
    EXPECT_EQ(o.GetData().GetAllocatedLength(), 136);
    GTable<GPointBase<double>> corners;
    GOutline::RectToPoints(R(0, 0, 1, 2), corners);
    ASSERT_EQ(corners.GetCount(), 4);
    EXPECT_EQ(corners[3], P(0, 2));
}

} // namespace
