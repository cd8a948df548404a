// The clock progressor: its face probed pixel by pixel at the minimum size, the sector as values
// come, and the ticks of the animation.
#include "GDUSClockProgressor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

/// The face as the widget paints it, without any background, on a transparent image.
QImage Face(GDUSClockProgressor& clock)
{
    QImage image(clock.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    clock.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

/// Nothing painted there, apart from the faintest fringe of antialiasing.
bool IsEmpty(QRgb pixel)
{
    return qAlpha(pixel) <= 8;
}

/// The green of the sector at the painter's opacity of 0.7.
bool IsSectorGreen(QRgb pixel)
{
    return qGreen(pixel) >= 250 && qRed(pixel) <= 5 && qBlue(pixel) <= 5 && std::abs(qAlpha(pixel) - 178) <= 2;
}

/// Distance of the pixel's centre from the face's centre (13, 13) at 28 x 28.
double Radius(int x, int y)
{
    return std::hypot(x + 0.5 - 13, y + 0.5 - 13);
}

/// Runs the event loop until the condition holds or `limit` milliseconds have passed.
bool WaitFor(const std::function<bool()>& condition, int limit = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limit) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

/// Runs the event loop for `milliseconds`.
void Spin(int milliseconds)
{
    WaitFor([] { return false; }, milliseconds);
}

void SaveFace(const QImage& face, const char* name)
{
    const QString folder = QStringLiteral(G_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    face.scaled(face.size() * 8).save(folder + QStringLiteral("/clock-") + QLatin1String(name) + QStringLiteral(".png"));
}

class GDUSClockProgressorTest : public ::testing::Test
{
protected:
    void SetUp() override { mClock.resize(mClock.minimumSizeHint()); }

    GDUSClockProgressor mClock;
};

} // namespace

TEST_F(GDUSClockProgressorTest, IsAWidgetAndAProgressorOfTwentyEightPixels)
{
    EXPECT_EQ(QSize(28, 28), mClock.minimumSizeHint());
    EXPECT_EQ(static_cast<void*>(&mClock), mClock.qt_metacast("GDUSClockProgressor"));
    EXPECT_EQ(static_cast<void*>(static_cast<GProgressor*>(&mClock)), mClock.qt_metacast("GProgressor"));
    EXPECT_EQ(static_cast<void*>(static_cast<QWidget*>(&mClock)), mClock.qt_metacast("QWidget"));
    EXPECT_EQ(0, mClock.GetAngle());
    EXPECT_FALSE(mClock.IsRunning());
    EXPECT_EQ(0.0, mClock.GetFraction());
}

// At 28 x 28 the radius is 14 about (13, 13): a dotted rim of side 24 and pen width 2, an inner
// circle and a sector of side 16, a cross-hair from 3 to 23.
TEST_F(GDUSClockProgressorTest, FaceHasTheRimCircleCrossHairAndSectorWhereTheyBelong)
{
    const QImage empty = Face(mClock);
    SaveFace(empty, "empty");
    int rimDots = 0;
    int rimGaps = 0;
    int rimTotal = 0;
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 28; ++x) {
            const double radius = Radius(x, y);
            const QRgb pixel = empty.pixel(x, y);
            if (radius > 13.6) {
                EXPECT_TRUE(IsEmpty(pixel)) << x << ", " << y << " lies outside the rim";
            }
            if (radius > 11.4 && radius < 12.6) {
                ++rimTotal;
                if (qAlpha(pixel) >= 120) ++rimDots;
                if (qAlpha(pixel) <= 40) ++rimGaps;
                if (!IsEmpty(pixel)) {
                    EXPECT_FALSE(IsSectorGreen(pixel)) << x << ", " << y;
                    EXPECT_LE(qGreen(pixel), 0xd3) << "the shading runs from black to light gray";
                }
            }
            // Between the inner circle and the rim only the cross-hair is drawn.
            if (radius > 9 && radius < 10.5 && std::abs(x - 13) > 1 && std::abs(y - 13) > 1) {
                EXPECT_TRUE(IsEmpty(pixel)) << x << ", " << y;
            }
            // No sector yet.
            if (radius < 7 && std::abs(x - 13) > 1 && std::abs(y - 13) > 1) {
                EXPECT_TRUE(IsEmpty(pixel)) << x << ", " << y;
            }
        }
    // Dots with gaps between them.
    EXPECT_GT(rimDots, rimTotal / 10);
    EXPECT_GT(rimGaps, rimTotal / 10);
    // The inner circle of radius 8 and the cross-hair's ends at 3 and 23.
    for (const QPoint p : {QPoint(13, 5), QPoint(5, 13), QPoint(21, 13), QPoint(13, 21), QPoint(3, 13),
                           QPoint(23, 13), QPoint(13, 3), QPoint(13, 23)})
        EXPECT_GT(qAlpha(empty.pixel(p)), 40) << p.x() << ", " << p.y();
}

TEST_F(GDUSClockProgressorTest, SectorGrowsClockwiseFromTwelveAndNeverShrinks)
{
    // One probe in each quarter: top right, bottom right, bottom left, top left.
    const QPoint quarters[] = {{16, 9}, {16, 16}, {9, 16}, {9, 9}};
    struct Row { const char* name; int maximum; int value; bool force; double fraction; int filled; };
    const Row rows[] = {
        {"a quarter", 100, 25, false, 0.25, 1},
        {"a lower value keeps it", 100, 10, true, 0.25, 1},
        {"a new maximum alone changes nothing", 200, 10, true, 0.25, 1},
        {"half", 200, 100, false, 0.5, 2},
        {"three quarters", 200, 150, false, 0.75, 3},
        {"0 over 0 changes nothing", 0, 0, true, 0.75, 3},
        {"anything over 0 completes", 0, 1, false, 1.0, 4},
        {"complete stays complete", 200, 20, true, 1.0, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        mClock.SetMaximum(row.maximum);
        if (row.force)
            mClock.ForceValue(row.value);
        else
            mClock.SetValue(row.value);
        EXPECT_EQ(row.fraction, mClock.GetFraction());
        const QImage face = Face(mClock);
        for (int q = 0; q < 4; ++q) EXPECT_EQ(q < row.filled, IsSectorGreen(face.pixel(quarters[q]))) << "quarter " << q;
    }
    const QImage full = Face(mClock);
    SaveFace(full, "full");
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 28; ++x)
            if (Radius(x, y) < 7 && std::abs(x - 13) > 1 && std::abs(y - 13) > 1) {
                EXPECT_TRUE(IsSectorGreen(full.pixel(x, y))) << x << ", " << y;
            }
}

TEST_F(GDUSClockProgressorTest, TicksTurnTheRimShadingUntilTheValueReachesTheMaximum)
{
    mClock.SetMaximum(10);
    mClock.SetValue(5);
    const QImage before = Face(mClock);
    mClock.Start();
    EXPECT_TRUE(mClock.IsRunning());
    ASSERT_TRUE(WaitFor([&] { return mClock.GetAngle() == 15; }));
    const QImage after = Face(mClock);
    int rimChanged = 0;
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 28; ++x) {
            if (Radius(x, y) < 10.5) {
                EXPECT_EQ(before.pixel(x, y), after.pixel(x, y)) << x << ", " << y << ": only the rim turns";
            } else if (before.pixel(x, y) != after.pixel(x, y)) {
                ++rimChanged;
            }
        }
    EXPECT_GT(rimChanged, 0);

    // A jump to the maximum: the pending tick runs once more and schedules none.
    mClock.SetValue(10);
    EXPECT_FALSE(mClock.IsRunning());
    EXPECT_EQ(1.0, mClock.GetFraction());
    ASSERT_TRUE(WaitFor([&] { return mClock.GetAngle() == 30; }));
    Spin(1000);
    EXPECT_EQ(30, mClock.GetAngle());
}

TEST_F(GDUSClockProgressorTest, EndStopsAfterThePendingTickAndTwoStartsTurnTwiceAsFast)
{
    mClock.Start();
    ASSERT_TRUE(WaitFor([&] { return mClock.GetAngle() == 15; }));
    mClock.End();
    Spin(1000);
    EXPECT_EQ(30, mClock.GetAngle());

    // Two chains, each ticking, each stopping after its pending tick.
    mClock.Start();
    mClock.Start();
    ASSERT_TRUE(WaitFor([&] { return mClock.GetAngle() == 60; }));
    mClock.End();
    Spin(1000);
    EXPECT_EQ(90, mClock.GetAngle());
}
