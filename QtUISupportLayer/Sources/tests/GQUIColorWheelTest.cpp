// QtUISupportLayer/Sources/tests/GQUIColorWheelTest.cpp - the wheel's disc and strip by pixels,
// real presses on them and the grid kept in step, on a real X server.
//
// The mouse goes through the window system's path (QWindowSystemInterface), as a user's does.
#define QTEST_QPA_MOUSE_HANDLING
#include "GQUIColorWheel.h"

#include "GQUIDoubleSpinBox.h"
#include "GQUISliderGrid.h"
#include "GQUITestSupport.h"
#include "GQtUIModalAnswers.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

GScreenColor FromHSV(double hue, double saturation, double value)
{
    GScreenColor color;
    color.SetHSV(hue, saturation, value);
    return color;
}

double SaturationOf(const GScreenColor& color)
{
    double h = 0, s = 0, v = 0;
    color.GetHSV(h, s, v);
    return s;
}

double HueOf(const GScreenColor& color)
{
    double h = 0, s = 0, v = 0;
    color.GetHSV(h, s, v);
    return h;
}

/// The widget's own pixels over transparency (no window background).
QImage Pixels(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

/// Within 1 per channel of the colour's 8-bit components, opaque.
::testing::AssertionResult Near(const QColor& seen, const GScreenColor& wanted)
{
    const int r = wanted.GetRedIntValue(), g = wanted.GetGreenIntValue(), b = wanted.GetBlueIntValue();
    if (seen.alpha() == 255 && std::abs(seen.red() - r) <= 1 && std::abs(seen.green() - g) <= 1 &&
        std::abs(seen.blue() - b) <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << seen.name(QColor::HexArgb).toStdString() << " instead of (" << r << ", "
                                         << g << ", " << b << ")";
}

class GQUIColorWheelTest : public ::testing::Test
{
protected:
    GQUIColorWheelTest() { EXPECT_TRUE(ShowActive(&mWheel)); }

    GQUIDoubleSpinBox* EntryOf(int row) { return mWheel.GetGrid()->findChildren<GQUIDoubleSpinBox*>().at(row); }

    ScopedLayer mLayer; // the layer's texts
    GQUIColorWheel mWheel{nullptr};
};

TEST_F(GQUIColorWheelTest, DiscAndStripPixelsFollowTheColour)
{
    // Cyan at half saturation: the marker sits left of the centre, clear of the checked points.
    for (const double value : {1.0, 0.5}) {
        SCOPED_TRACE(testing::Message() << "value " << value);
        mWheel.SetColor(FromHSV(0.5, 0.5, value));
        if (value == 1.0) SaveScreenshot(&mWheel, "GQUIColorWheel");
        const QImage disc = Pixels(mWheel.GetHSPane());
        for (const QPoint at : {QPoint(50, 50), QPoint(94, 50), QPoint(50, 6), QPoint(70, 80)}) {
            double hue = 0, saturation = 0;
            GQUIHSPane::HueSaturationAt(at.x(), at.y(), 100, 100, hue, saturation);
            EXPECT_TRUE(Near(ColorAt(disc, at), FromHSV(hue, saturation, value))) << at.x() << ", " << at.y();
        }
        const QColor centre = ColorAt(disc, QPoint(50, 50)), right = ColorAt(disc, QPoint(94, 50));
        EXPECT_GE(centre.red(), int(250 * value));
        EXPECT_GE(centre.blue(), int(250 * value));
        EXPECT_GE(right.red(), int(254 * value));
        EXPECT_LE(right.green(), int(20 * value));
        for (const QPoint corner : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 99), QPoint(99, 99), QPoint(10, 10)})
            EXPECT_EQ(0, ColorAt(disc, corner).alpha()) << corner.x() << ", " << corner.y();

        const QImage strip = Pixels(mWheel.GetVPane());
        // At full brightness the marker covers the top rows.
        if (value < 1) {
            EXPECT_TRUE(Near(ColorAt(strip, QPoint(8, 0)), FromHSV(0.5, 0.5, 1)));
        }
        EXPECT_TRUE(Near(ColorAt(strip, QPoint(8, 20)), FromHSV(0.5, 0.5, 79.0 / 99)));
        EXPECT_TRUE(Near(ColorAt(strip, QPoint(8, 99)), GScreenColor(0.0, 0.0, 0.0)));
    }
}

TEST_F(GQUIColorWheelTest, PressesOnThePanesSetTheColourWithOneSignal)
{
    mWheel.SetColor(FromHSV(0.2, 0.4, 0.8));
    QSignalSpy spy(&mWheel, &GQUIColorWheel::ValueChanged);
    struct Case
    {
        QPoint at;
        double saturation, hue;
    };
    for (const Case& c : {Case{QPoint(50, 50), 0.015, -1}, Case{QPoint(1, 50), 1, 0.5}, Case{QPoint(99, 99), 1, 0.875},
                          Case{QPoint(50, 1), 1, 0.25}}) {
        SCOPED_TRACE(testing::Message() << c.at.x() << ", " << c.at.y());
        spy.clear();
        QTest::mouseClick(mWheel.GetHSPane(), Qt::LeftButton, Qt::NoModifier, c.at);
        EXPECT_EQ(1, spy.count());
        EXPECT_NEAR(c.saturation, SaturationOf(mWheel.GetColor()), 0.001);
        if (c.hue >= 0) {
            EXPECT_NEAR(c.hue, HueOf(mWheel.GetColor()), 0.002);
        }
        EXPECT_NEAR(0.8, mWheel.GetGrid()->GetValue(2), 1e-9);
        EXPECT_NEAR(c.saturation, mWheel.GetGrid()->GetValue(1), 0.0001);
    }
    // The strip keeps hue and saturation and takes the brightness from the row.
    spy.clear();
    QTest::mouseClick(mWheel.GetVPane(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 99));
    EXPECT_EQ(1, spy.count());
    EXPECT_NEAR(0.0, mWheel.GetGrid()->GetValue(2), 1e-9);

    // Off: presses do nothing, a colour from the wheel still repaints.
    mWheel.GetHSPane()->SetInteractive(false);
    mWheel.SetColor(FromHSV(0.0, 1, 1));
    const QImage before = Pixels(mWheel.GetHSPane());
    spy.clear();
    QTest::mouseClick(mWheel.GetHSPane(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_EQ(0, spy.count());
    mWheel.SetColor(FromHSV(0.0, 1, 0.5));
    EXPECT_NE(before, Pixels(mWheel.GetHSPane()));
}

TEST_F(GQUIColorWheelTest, GridShowsSignedHueAndSetColorIsQuietWhenNothingChanges)
{
    mWheel.SetColor(FromHSV(0.75, 0.29, 0.57));
    EXPECT_NEAR(-90.0, EntryOf(0)->value(), 0.01);
    EXPECT_DOUBLE_EQ(29, EntryOf(1)->value()); // snapped without losing the typed step
    EXPECT_DOUBLE_EQ(57, EntryOf(2)->value());
    mWheel.SetColor(FromHSV(0.25, 1, 1));
    EXPECT_NEAR(90.0, EntryOf(0)->value(), 0.01);

    QSignalSpy spy(&mWheel, &GQUIColorWheel::ValueChanged);
    mWheel.SetColor(FromHSV(0.6, 0.5, 0.5));
    EXPECT_EQ(1, spy.count());
    mWheel.SetColor(FromHSV(0.6, 0.5, 0.5));
    EXPECT_EQ(1, spy.count());

    // A typed brightness recolours both panes once.
    spy.clear();
    EntryOf(2)->setFocus();
    EntryOf(2)->selectAll();
    GQtUIModalAnswers::TypeKeys(EntryOf(2), "100");
    QTest::keyClick(EntryOf(2), Qt::Key_Return);
    EXPECT_GE(spy.count(), 1);
    const GScreenColor typed = mWheel.GetColor();
    EXPECT_NEAR(1.0, std::max({typed.GetRed(), typed.GetGreen(), typed.GetBlue()}), 1e-6);
    EXPECT_EQ(typed, mWheel.GetHSPane()->GetColor());
    EXPECT_EQ(typed, mWheel.GetVPane()->GetColor());

    // Text that is no number never reaches the colour as NaN.
    EntryOf(1)->setFocus();
    EntryOf(1)->selectAll();
    GQtUIModalAnswers::TypeKeys(EntryOf(1), "x-.");
    QTest::keyClick(EntryOf(1), Qt::Key_Return);
    EXPECT_TRUE(std::isfinite(mWheel.GetColor().GetRed()));
    EXPECT_TRUE(std::isfinite(mWheel.GetColor().GetGreen()));

    mWheel.Clear();
    EXPECT_EQ(GScreenColor(1.0, 1.0, 1.0), mWheel.GetHSPane()->GetColor());
    EXPECT_EQ(GScreenColor(1.0, 1.0, 1.0), mWheel.GetVPane()->GetColor());
    for (int row = 0; row < 3; ++row) EXPECT_TRUE(EntryOf(row)->text().isEmpty()) << row;
    SaveScreenshot(&mWheel, "GQUIColorWheel-cleared");
}

} // namespace
