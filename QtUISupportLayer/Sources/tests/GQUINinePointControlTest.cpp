// QtUISupportLayer/Sources/tests/GQUINinePointControlTest.cpp - the control's painting by pixels
// and its drags with real presses, moves and releases, on a real X server.
//
// The mouse goes through the window system's path (QWindowSystemInterface), as a user's does:
// the moves carry the pressed button and reach the pressed widget.
#define QTEST_QPA_MOUSE_HANDLING
#include "GQUINinePointControl.h"

#include "GQUITestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

/// The marker square for an area flag and a marker flag, from the frame (2, 2, 96, 96), the
/// margin and the marker's side.
QRect ExpectedMarker(int areaPoint, int markerPoint, bool samePoint)
{
    const int m = samePoint ? 10 : 23, s = samePoint ? 30 : 18, h = s / 2;
    const QRect area(2 + m, 2 + m, 96 - 2 * m, 96 - 2 * m);
    const QPoint centre = area.center();
    QPoint p;
    switch (areaPoint) {
    case 1: p = centre; break;
    case 2: p = area.topLeft(); break;
    case 64: p = area.bottomRight(); break;
    default: ADD_FAILURE() << "no expectation for " << areaPoint; break;
    }
    switch (markerPoint) {
    case 1: p -= QPoint(h, h); break;
    case 2: break;
    case 64: p -= QPoint(s, s); break;
    default: ADD_FAILURE() << "no expectation for " << markerPoint; break;
    }
    return QRect(p, QSize(s, s));
}

/// Dark blue within one pixel of the marker's left edge, on a row clear of the guide lines.
bool HasMarkerEdgeAt(const QImage& image, int x, int y)
{
    return CountPixels(image, QRect(x - 1, y, 3, 1), QColor(Qt::darkBlue)) > 0;
}

class GQUINinePointControlTest : public ::testing::Test
{
protected:
    /// Shown at 100 × 100 as a window of its own.
    static bool Show(GQUINinePointControl& control)
    {
        control.resize(100, 100);
        return ShowActive(&control);
    }
    static void Drag(GQUINinePointControl& control, const QPoint& from, const std::vector<QPoint>& path)
    {
        QTest::mousePress(&control, Qt::LeftButton, Qt::NoModifier, from);
        for (const QPoint& point : path) QTest::mouseMove(&control, point);
        QTest::mouseRelease(&control, Qt::LeftButton, Qt::NoModifier, path.empty() ? from : path.back());
    }
};

TEST_F(GQUINinePointControlTest, PaintsFrameAreaAndMarkerWhereTheFormulasPutThem)
{
    for (const bool samePoint : {false, true}) {
        GQUINinePointControl control(nullptr, 511, 511, 1, 1, samePoint);
        EXPECT_EQ(QSize(100, 100), control.minimumSize());
        ASSERT_TRUE(Show(control));
        const QImage image = control.grab().toImage();
        SaveScreenshot(&control, samePoint ? "GQUINinePointControl-same-point" : "GQUINinePointControl");

        EXPECT_EQ(QColor(Qt::black), ColorAt(image, QPoint(2, 30)));   // the frame's left edge
        EXPECT_EQ(QColor(Qt::black), ColorAt(image, QPoint(97, 30)));  // and its right one
        EXPECT_EQ(QColor(Qt::white), ColorAt(image, QPoint(5, 5)));
        const int m = samePoint ? 10 : 23;
        EXPECT_EQ(QColor(50, 50, 50), ColorAt(image, QPoint(2 + m, 2 + m + 3)));  // the area's outline
        EXPECT_EQ(QColor(Qt::white), ColorAt(image, QPoint(2 + m - 2, 2 + m + 3)));

        const QRect marker = ExpectedMarker(1, 1, samePoint);
        EXPECT_EQ(samePoint ? 30 : 18, marker.width());
        const int row = marker.top() + 4;
        EXPECT_TRUE(HasMarkerEdgeAt(image, marker.left(), row)) << samePoint;
        EXPECT_TRUE(HasMarkerEdgeAt(image, marker.right(), row)) << samePoint;
        EXPECT_FALSE(HasMarkerEdgeAt(image, marker.left() - 3, row)) << samePoint;

        control.setEnabled(false);
        const QImage disabled = control.grab().toImage();
        EXPECT_EQ(QColor(Qt::lightGray), ColorAt(disabled, QPoint(5, 5)));
        EXPECT_EQ(QColor(Qt::black), ColorAt(disabled, QPoint(2, 30)));
    }
}

TEST_F(GQUINinePointControlTest, ADragOntoTheAreasTopLeftCornerCommitsOnce)
{
    GQUINinePointControl control(nullptr, 511, 511, 64, 64, false);
    QSignalSpy changed(&control, &GQUINinePointControl::ValueChanged);
    ASSERT_TRUE(Show(control));
    const QRect start = ExpectedMarker(64, 64, false);
    const QRect target = ExpectedMarker(2, 1, false);
    const QPoint from = start.center();
    // Small moves that keep the pair, then the one that puts the marker's centre on the corner.
    Drag(control, from, {from + QPoint(1, 1), from + QPoint(1, 0), from + (target.topLeft() - start.topLeft())});
    EXPECT_EQ(1, changed.count());
    int area = 0, marker = 0;
    control.GetValue(area, marker);
    EXPECT_EQ(2, area);
    EXPECT_EQ(1, marker);
    const QImage image = control.grab().toImage();
    EXPECT_TRUE(HasMarkerEdgeAt(image, target.left(), target.top() + 4));
    SaveScreenshot(&control, "GQUINinePointControl-dragged");
}

TEST_F(GQUINinePointControlTest, DragsThatNeverSnapOrStartOutsideTheFrameChangeNothing)
{
    GQUINinePointControl control(nullptr, 511, 511, 64, 64, false);
    QSignalSpy changed(&control, &GQUINinePointControl::ValueChanged);
    ASSERT_TRUE(Show(control));
    const QPoint from = ExpectedMarker(64, 64, false).center();
    Drag(control, from, {from + QPoint(1, 1), from - QPoint(1, 1), from});
    // Pressed on the margin outside the frame (QTest reads (0, 0) as the centre) and beyond its
    // far edge, then dragged far away.
    Drag(control, QPoint(1, 1), {QPoint(20, 20), QPoint(30, 30)});
    Drag(control, QPoint(99, 50), {QPoint(50, 50), QPoint(26, 26)});
    EXPECT_EQ(0, changed.count());
    int area = 0, marker = 0;
    control.GetValue(area, marker);
    EXPECT_EQ(64, area);
    EXPECT_EQ(64, marker);
}

TEST_F(GQUINinePointControlTest, SamePointModeNeverCommitsTwoDifferentPoints)
{
    GQUINinePointControl control(nullptr, 511, 511, 1, 1, true);
    QSignalSpy changed(&control, &GQUINinePointControl::ValueChanged);
    ASSERT_TRUE(Show(control));
    // A zigzag over the whole area, and a diagonal towards each corner.
    std::vector<QPoint> zigzag;
    for (int row = 0; row < 10; ++row)
        for (int k = 0; k <= 13; ++k) zigzag.push_back(QPoint(row % 2 ? 88 - 6 * k : 10 + 6 * k, 10 + 8 * row));
    const std::vector<std::vector<QPoint>> paths = {
        zigzag,
        {QPoint(45, 45), QPoint(40, 40), QPoint(35, 35), QPoint(30, 30), QPoint(25, 25), QPoint(20, 20)},
        {QPoint(55, 55), QPoint(60, 60), QPoint(65, 65), QPoint(70, 70), QPoint(75, 75), QPoint(80, 80)},
        {QPoint(55, 45), QPoint(62, 38), QPoint(70, 30), QPoint(78, 22)},
    };
    for (const std::vector<QPoint>& path : paths) {
        int area = 0, marker = 0;
        control.GetValue(area, marker);
        Drag(control, ExpectedMarker(1, 1, true).center(), path);
        control.GetValue(area, marker);
        EXPECT_EQ(area, marker);
        control.SetValue(1, 1);
    }
    EXPECT_GE(changed.count(), 1);  // the paths did snap
}

} // namespace
