// QtUISupportLayer/Sources/tests/GQUILineWidgetTest.cpp - the separator's size and its painted
// line, shown on a real X server.
#include "GQUILineWidget.h"

#include "GQUITestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Checks the separator's width rules without showing it, then counts coloured pixels in grabs of
// shown lines. The width sets both the height hint and the rows painted. Values below one become
// three, in the constructor and in SetLineWidth alike, and an even width asks for one row more, so
// 4 hints 5 and 6 hints 7. The hint's width of -1 states no preference.
TEST(GQUILineWidgetTest, WidthsBelowOneKeepThreeAndTheHeightHintIsOdd)
{
    struct Case { int width, expectedWidth, expectedHeight; };
    const Case cases[] = {{0, 3, 3}, {-2, 3, 3}, {1, 1, 1}, {4, 4, 5}, {5, 5, 5}};
    for (const Case& c : cases) {
        GQUILineWidget line(c.width, Qt::red);
        EXPECT_EQ(c.expectedWidth, line.GetLineWidth()) << c.width;
        EXPECT_EQ(QSize(-1, c.expectedHeight), line.sizeHint()) << c.width;
    }
    GQUILineWidget line;
    EXPECT_EQ(3, line.GetLineWidth());
    line.SetLineWidth(0);
    EXPECT_EQ(3, line.GetLineWidth());
    line.SetLineWidth(6);
    EXPECT_EQ(QSize(-1, 7), line.sizeHint());
}

TEST(GQUILineWidgetTest, AShownLineFillsItsRowsInItsColour)
{
    GQUILineWidget line;
    line.SetColor(255, 0, 0);
    // As high as the default width of three, so the line must cover all 300 pixels.
    line.resize(100, 3);
    line.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&line));
    const QImage image = line.grab().toImage();
    SaveScreenshot(&line, "GQUILineWidget");
    // Checked before counting, because a scaled screen would give a larger image and other counts.
    ASSERT_EQ(QSize(100, 3), image.size());
    EXPECT_EQ(100 * 3, CountPixels(image, image.rect(), Qt::red));

    // A width-1 line in a taller widget lies on the top row only.
    GQUILineWidget thin(1, Qt::blue);
    thin.resize(40, 5);
    thin.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&thin));
    const QImage thinImage = thin.grab().toImage();
    EXPECT_EQ(40, CountPixels(thinImage, QRect(0, 0, 40, 1), Qt::blue));
    EXPECT_EQ(0, CountPixels(thinImage, QRect(0, 1, 40, 4), Qt::blue));
}

} // namespace
