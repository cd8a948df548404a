/*
 * Checks the geometry of numbered positions on a rectangle: the centre, its corners and the
 * middles of its sides. Positions run from 0 to 8, and a quarter turn maps one number to another,
 * which corner lookup and the placement matrices build on. The matrix tests move a rectangle or
 * point and look at where it lands, so they check the effect rather than the matrix values. The
 * last test finds the nearest pair of positions on two rectangles.
 */
#include "GGeometryTestSupport.h"
#include "GPositionSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

typedef GPositionSupport S;
typedef GRectBase<double> R;

TEST(GPositionSupportTest, RotateCornerTable)
{
    // Row p lists where position p lands after 0, 90, 180 and 270 degrees. Corner 1 at the min
    // point goes to 3, 4 and 2, and the side middles cycle among 5 to 8.
    const int32_t expected[9][4] = {{0, 0, 0, 0}, {1, 3, 4, 2}, {2, 1, 3, 4}, {3, 4, 2, 1}, {4, 2, 1, 3},
                                    {5, 8, 7, 6}, {6, 5, 8, 7}, {7, 6, 5, 8}, {8, 7, 6, 5}};
    for (int32_t p = 0; p < 9; ++p) {
        SCOPED_TRACE(p);
        for (int32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(S::RotateCorner(90 * k, p), expected[p][k]);
            EXPECT_EQ(S::RotateCorner(90 * k - 360, p), expected[p][k]);
            EXPECT_EQ(S::RotateCorner(90 * k + 720, p), expected[p][k]);
        }
    }
    EXPECT_EQ(S::RotateCorner(450, 1), 3);
    // An angle that is no quarter turn gives -1. Without a turn the position comes back unchecked,
    // even 12.
    EXPECT_EQ(S::RotateCorner(45, 1), -1);
    EXPECT_EQ(S::RotateCorner(0, 12), 12);
    EXPECT_EQ(S::RotateCorner(90, 12), -1);
}

TEST(GPositionSupportTest, CornersAlignmentsAndPortraits)
{
    const R r(0, 0, 10, 20);
    EXPECT_EQ(S::GetCorner(r, 2, 0), GPointBase<double>(0, 20));
    EXPECT_EQ(S::GetCorner(r, 8, 0), GPointBase<double>(5, 0));
    EXPECT_EQ(S::GetCorner(r, 2, 180), GPointBase<double>(10, 0));
    EXPECT_EQ(S::GetCorner(r, 2, 45), GPointBase<double>(0, 0));
    for (int32_t p = 0; p < 9; ++p)
        EXPECT_EQ(S::GetCornerFromHorAndVertAlignment(S::GetHorizontalAlignment(p), S::GetVerticalAlignment(p)), p);
    EXPECT_EQ(S::GetHorizontalAlignment(9), 2);
    EXPECT_EQ(S::GetCornerFromHorAndVertAlignment(7, 7), 0);
    EXPECT_TRUE(S::IsPortrait(GSizeBase<double>(10, 20)));
    // The min corner stays and the sizes swap: 20 by 10 becomes 10 by 20.
    EXPECT_TRUE(SameFields(S::EnsurePortrait(R(5, 5, 25, 15)), R(5, 5, 15, 25)));
    EXPECT_EQ(S::EnsurePortrait(GSizeBase<double>(30, 20)), GSizeBase<double>(20, 30));
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(S::IsPortrait(R(0, 0, inf, 1)));
}

TEST(GPositionSupportTest, DockingCorner)
{
    EXPECT_EQ(S::GetDockingCorner(R(0, 0, 100, 100), R(0, 0, 100, 100), true), 1);
    EXPECT_EQ(S::GetDockingCorner(R(0, 0, 100, 100), R(40, 40, 60, 60), true), 1);
    EXPECT_EQ(S::GetDockingCorner(R(0, 0, 100, 100), R(-10, -10, 90, 90), true), 4);   // ends before the max sides
    // A wide other rectangle centred on this one docks at the middle, unless the centre is not allowed.
    EXPECT_EQ(S::GetDockingCorner(R(10, 10, 90, 90), R(-40, -40, 140, 140), true), 0);
    EXPECT_EQ(S::GetDockingCorner(R(10, 10, 90, 90), R(-40, -40, 140, 140), false), 8);
}

TEST(GPositionSupportTest, MatrixForPositioningPutsTheAnchorOnTheTarget)
{
    const R rect(0, 0, 30, 10), target(100, 200, 160, 260);
    for (int32_t rotation : {0, 90, 180, 270}) {
        for (int32_t p = 0; p < 9; ++p) {
            for (int32_t tp = 0; tp < 9; ++tp) {
                SCOPED_TRACE(testing::Message() << rotation << " " << p << " " << tp);
                const GMatrixBase<double> m = S::GetMatrixForPositioning(rect, p, 0, 0, 0, target, tp, rotation);
                R moved = rect;
                moved.Transform(m);
                // Both lookups take the rotation, because the anchor's corner number turns with
                // the rectangle. At 90 degrees anchor 1 is the moved box's (maxX, minY), which for
                // target position 1 lands on the target's own at (160, 200).
                EXPECT_EQ(S::GetCorner(moved, p, rotation), S::GetCorner(target, tp, rotation));
            }
        }
    }
    // The offset is turned with the rotation.
    const GMatrixBase<double> m = S::GetMatrixForPositioning(rect, 1, 0, 5, 0, target, 1, 90);
    R moved = rect;
    moved.Transform(m);
    GPointBase<double> shifted = S::GetCorner(target, 1, 90);
    shifted.Translate(0, 5);   // (5, 0) turned by 90 degrees
    EXPECT_EQ(S::GetCorner(moved, 1, 90), shifted);
}

TEST(GPositionSupportTest, CompensationKeepsPointsFixed)
{
    const GMatrixBase<double> scale(2, 0, 0, 3, 0, 0);
    GPointBase<double> fixed(7, 4);
    // Scaling alone would take (7, 4) to (14, 12); the returned matrix must bring it back.
    fixed.Transform(S::TranslateAndCompensate(scale, 7, 4, 90));
    EXPECT_EQ(fixed, GPointBase<double>(7, 4));
    const R rect(10, 10, 20, 30);
    for (int32_t p = 0; p < 9; ++p) {
        R moved = rect;
        moved.Transform(S::AdjustMatrixToKeepCornerFixed(scale, rect, static_cast<S::Position>(p)));
        EXPECT_EQ(S::GetCorner(moved, p, 0), S::GetCorner(rect, p, 0)) << p;
    }
    // Turned, (1, 0) becomes (0, 1); the expected result lies a further 10, the box's width, along
    // x.
    EXPECT_EQ(S::RotatePoint(GPointBase<double>(1, 0), R(0, 0, 10, 20), 90), GPointBase<double>(10, 1));
}

TEST(GPositionSupportTest, ClosestCornersByDistance)
{
    GTable<S::Position> none;
    S::Position a, b;
    double dx, dy;
    // An empty table puts no limit on the choice. Several pairs are 10 apart here, among them (10,
    // 0) with (20, 0), and the expected winner is the max y pair. The differences are first minus
    // second: 10 - 20 = -10.
    S::GetClosestCorners(R(0, 0, 10, 10), none, R(20, 0, 30, 10), none, a, b, dx, dy);
    EXPECT_EQ(a, S::cMaxXMaxY);
    EXPECT_EQ(b, S::cMinXMaxY);
    EXPECT_EQ(dx, -10);
    EXPECT_EQ(dy, 0);
    // Far apart below zero: a seed made of coordinate sums would beat every real pair.
    S::GetClosestCorners(R(-1000, -1000, -990, -990), none, R(-900, -1000, -890, -990), none, a, b, dx, dy);
    EXPECT_EQ(a, S::cMaxXMaxY);
    EXPECT_EQ(b, S::cMinXMaxY);
    EXPECT_EQ(dx, -90);
    EXPECT_EQ(dy, 0);
    GTable<S::Position> only;
    only.Append(S::cMidXMinY);
    S::GetClosestCorners(R(0, 0, 10, 10), only, R(0, 20, 10, 30), none, a, b, dx, dy);
    EXPECT_EQ(a, S::cMidXMinY);
    EXPECT_EQ(b, S::cMidXMinY);
    EXPECT_EQ(dy, -20);
}

} // namespace
