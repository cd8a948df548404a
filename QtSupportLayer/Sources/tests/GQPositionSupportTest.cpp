// Tests of the rectangle conversions between the framework and Qt.
#include "GQPositionSupport.h"

#include "GQtTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

TEST(GQPositionSupportTest, QtEdgesAreTakenAsTheyAre)
{
    // QRect takes x, y, width and height, and its right and bottom are the last points inside: 10
    // + 30 - 1 = 39 and 20 + 40 - 1 = 59. These become the maxima unchanged.
    const GRectBase<double> rect = GQPositionSupport::ToGRect(QRect(10, 20, 30, 40));
    EXPECT_EQ(rect.GetMinX(), 10);
    EXPECT_EQ(rect.GetMinY(), 20);
    EXPECT_EQ(rect.GetMaxX(), 39);
    EXPECT_EQ(rect.GetMaxY(), 59);
    // Not each other's inverse: the way back starts at the maximum y.
    EXPECT_EQ(GQPositionSupport::ToQRect(rect), QRect(10, 59, 29, 39));
}

TEST(GQPositionSupportTest, IntoQtTruncatesTowardZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Half of INT_MAX keeps the widest result measurable: from -cLimit to cLimit, QRect's width is
    // 2 * cLimit + 1, exactly INT_MAX.
    const int cLimit = INT_MAX / 2;
    struct Row { const char* name; GRectBase<double> in; QRect out; };
    // The fields run min x, min y, max x, max y; the result starts at min x and max y. Sizes are
    // truncated from the exact difference: in "fractions" the height is 0.9 + 0.9 = 1.8, so 1,
    // where truncated edges would give 0. A NaN edge makes both x and the width 0.
    const Row rows[] = {
        {"fractions", {0.9, -0.9, 10.9, 0.9}, QRect(0, 0, 10, 1)},
        {"negative", {-10.5, -20.5, -0.5, -5.5}, QRect(-10, -5, 10, 15)},
        {"empty", {}, QRect(0, 0, 0, 0)},
        {"beyond the limit", {-1e12, 0, 1e12, 1e12}, QRect(QPoint(-cLimit, cLimit), QPoint(cLimit, cLimit))},
        {"infinite", {-inf, -inf, inf, inf}, QRect(QPoint(-cLimit, cLimit), QPoint(cLimit, cLimit))},
        {"infinite side", {0, 0, inf, 10}, QRect(QPoint(0, 10), QPoint(cLimit, cLimit))},
        {"nan", {std::nan(""), 0, 4, 2}, QRect(0, 2, 0, 2)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QRect rect = GQPositionSupport::ToQRect(row.in);
        EXPECT_EQ(rect, row.out);
        EXPECT_GE(rect.width(), 0);   // measurable without overflow
    }
}

} // namespace
