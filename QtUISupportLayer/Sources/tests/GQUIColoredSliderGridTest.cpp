// QtUISupportLayer/Sources/tests/GQUIColoredSliderGridTest.cpp - the CMYK grid's rows typed into
// and dragged, its sliders recoloured, and the one-line CMYK entry, on a real X server.
//
// The mouse goes through the window system's path (QWindowSystemInterface), as a user's does.
#define QTEST_QPA_MOUSE_HANDLING
#include "GQUIColoredSliderGrid.h"

#include "GQUICMYKColorEntry.h"
#include "GQUIColoredSlider.h"
#include "GQUIDoubleSpinBox.h"
#include "GQUIOpacitySlider.h"
#include "GQUIPreferenceBridge.h"
#include "GQUITestSupport.h"
#include "GQtUIModalAnswers.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Selecting everything first makes the typed text replace the old value, and Return finishes the
// edit so that the owner hears of it. Keyboard focus needs an active window, so the callers run
// ShowActive before this.
void TypeInto(GQUIDoubleSpinBox* entry, const QString& text)
{
    entry->setFocus();
    entry->selectAll();
    GQtUIModalAnswers::TypeKeys(entry, text);
    QTest::keyClick(entry, Qt::Key_Return);
}

// GoogleTest builds a new fixture for each TEST_F, so mLayer is in place before a body constructs
// its grid, and the destructor runs even when a failed ASSERT leaves the body early.
class GQUIColoredSliderGridTest : public ::testing::Test
{
protected:
    // The bridge is process-wide: its first option goes back to per cent after every test.
    ~GQUIColoredSliderGridTest() override { GQUIPreferenceBridge::GetInstance().SetOption1(true); }

    ScopedLayer mLayer; // the layer's texts
};

TEST_F(GQUIColoredSliderGridTest, CyanAtFullRecoloursTheOtherSlidersOnly)
{
    GQUICMYKColoredSliderGrid grid(nullptr);
    grid.resize(300, 120);
    ASSERT_TRUE(ShowActive(&grid));
    auto grabStrip = [&](int channel) { return grid.GetSlider(channel)->grab().toImage(); };
    // Column 0 is read inside the marker's box at value 0, which shows the colour under it; the
    // C strip is compared away from its marker, which moves.
    const QImage cyanBefore = grabStrip(0);
    const QRect clearOfMarkers(16, 1, cyanBefore.width() - 24, cyanBefore.height() - 2);
    // A strip's left end shows its own channel at 0 with the other three as they stand. With no
    // ink in any channel that is white.
    for (int channel = 1; channel < 4; ++channel)
        EXPECT_EQ(QColor(Qt::white), ColorAt(grabStrip(channel), QPoint(5, 6))) << channel;

    QSignalSpy spy(&grid, &GQUICMYKColoredSliderGrid::ValueChanged);
    TypeInto(grid.GetEntry(0), "100");
    EXPECT_EQ(1, spy.count());
    SaveScreenshot(&grid, "GQUICMYKColoredSliderGrid");
    // The C strip is drawn from M, Y and K, none of which changed, so its pixels must match
    // exactly although its own value went from 0 to 1.
    EXPECT_EQ(cyanBefore.copy(clearOfMarkers), grabStrip(0).copy(clearOfMarkers));
    // With cyan at 1 the red part is 255 * (1 - 1) = 0, so the zero end of the M, Y and K strips
    // turns from white to (0, 255, 255).
    for (int channel = 1; channel < 4; ++channel)
        EXPECT_EQ(QColor(0, 255, 255), ColorAt(grabStrip(channel), QPoint(5, 6))) << channel;
    double c = 0, m = 0, y = 0, k = 0;
    grid.GetCMYK(c, m, y, k);
    // The entries work in per cent while the grid and its sliders hold fractions, so the typed 100
    // reads back as 1.
    EXPECT_DOUBLE_EQ(1.0, c);
    EXPECT_DOUBLE_EQ(1.0, grid.GetSlider(0)->GetValue());
}

TEST_F(GQUIColoredSliderGridTest, EverySlotRunEmitsOneSignal)
{
    GQUICMYKColoredSliderGrid grid(nullptr);
    grid.resize(300, 120);
    ASSERT_TRUE(ShowActive(&grid));
    QSignalSpy spy(&grid, &GQUICMYKColoredSliderGrid::ValueChanged);
    for (int channel = 0; channel < 4; ++channel) {
        SCOPED_TRACE(testing::Message() << "channel " << channel);
        spy.clear();
        TypeInto(grid.GetEntry(channel), "40");
        EXPECT_EQ(1, spy.count());
        EXPECT_DOUBLE_EQ(0.4, grid.GetSlider(channel)->GetValue());

        GQUICMYKColoredSlider* slider = grid.GetSlider(channel);
        const int w = slider->width(), h = slider->height() / 2;
        spy.clear();
        // A slider maps x to (x - 5) / (width - 10). At width 110 this press at x 30 gives 0.25,
        // and the move below to x 55 gives 0.5.
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(5 + (w - 10) / 4, h));
        EXPECT_EQ(1, spy.count());
        QTest::mouseMove(slider, QPoint(5 + (w - 10) / 2, h));
        EXPECT_EQ(2, spy.count());
        EXPECT_TRUE(grid.IsDragging());
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(5 + (w - 10) / 2, h));
        // The release emits once more even though the position has not changed since the move, so
        // a press, one move and a release make three signals.
        EXPECT_EQ(3, spy.count());
        EXPECT_FALSE(grid.IsDragging());
        // The integer division drops half a pixel when the width is odd, so the expected value is
        // computed from the same pixel: at width 111 it is 50 / 101, or 49.505 per cent. The
        // tolerance covers rounding to two decimals, which is off by 0.005 at most.
        EXPECT_NEAR(100.0 * ((w - 10) / 2) / (w - 10), grid.GetEntry(channel)->value(), 0.006);
    }
}

TEST_F(GQUIColoredSliderGridTest, SetCMYKRefreshesOnlyWhenSomethingDiffersOrAnEntryIsEmpty)
{
    GQUICMYKColoredSliderGrid grid(nullptr);
    QSignalSpy spy(&grid, &GQUICMYKColoredSliderGrid::ValueChanged);
    grid.SetCMYK(0.1, 0.2, 0.3, 0.4);
    EXPECT_DOUBLE_EQ(30, grid.GetEntry(2)->value());
    // A control changed behind the grid's back shows whether the next call refreshed.
    grid.GetEntry(0)->blockSignals(true);
    // With its signals blocked the spin box shows 77 while the grid still holds 0.1. The repeated
    // SetCMYK then finds nothing different and leaves the 77; a refresh would have written 10.
    grid.GetEntry(0)->setValue(77);
    grid.GetEntry(0)->blockSignals(false);
    grid.SetCMYK(0.1, 0.2, 0.3, 0.4);
    EXPECT_DOUBLE_EQ(77, grid.GetEntry(0)->value());
    grid.Clear();
    for (int channel = 0; channel < 4; ++channel) EXPECT_TRUE(grid.GetEntry(channel)->text().isEmpty());
    // An empty entry is reason enough to refresh, so even zeros must bring all four texts back
    // after Clear.
    grid.SetCMYK(0, 0, 0, 0);
    for (int channel = 0; channel < 4; ++channel) EXPECT_FALSE(grid.GetEntry(channel)->text().isEmpty());
    EXPECT_EQ(0, spy.count());
}

TEST_F(GQUIColoredSliderGridTest, GrayGridLabelRampAndOneSignalPerEdit)
{
    struct Case
    {
        const char* label;
        int mode;
        const char* shown;
        bool whiteToBlack;
    };
    // An empty label falls back to "Brightness". In mode 0 the label also picks the direction:
    // none runs black to white, "Tint" runs white to black. Mode 2 runs white to black even
    // without a label, and 7 behaves as 1 does.
    for (const Case& c : {Case{"", 0, "Brightness", false}, Case{"Tint", 0, "Tint", true}, Case{"", 2, "Brightness", true},
                          Case{"", 1, "Brightness", false}, Case{"", 7, "Brightness", false}}) {
        SCOPED_TRACE(testing::Message() << c.label << " mode " << c.mode);
        GQUIGrayColoredSliderGrid grid(nullptr, GString(c.label), c.mode);
        EXPECT_EQ(QString(c.shown), grid.GetLabelText());
        // The marker goes to the right end so that it covers neither of the two sampled columns.
        grid.SetValue(1);
        grid.resize(300, 40);
        ASSERT_TRUE(ShowActive(&grid));
        if (c.mode == 0 && !*c.label) SaveScreenshot(&grid, "GQUIGrayColoredSliderGrid");
        const QImage strip = grid.GetSlider()->grab().toImage();
        // Column 11 and the column 12 from the end, clear of the marker at the right end.
        const int near = ColorAt(strip, QPoint(16, 6)).red(), far = ColorAt(strip, QPoint(strip.width() - 30, 6)).red();
        EXPECT_EQ(c.whiteToBlack, near > far) << near << " " << far;
    }
    GQUIGrayColoredSliderGrid grid(nullptr, GString(), 0);
    grid.resize(300, 40);
    ASSERT_TRUE(ShowActive(&grid));
    QSignalSpy spy(&grid, &GQUIGrayColoredSliderGrid::ValueChanged);
    TypeInto(grid.GetEntry(), "30");
    EXPECT_EQ(1, spy.count());
    EXPECT_DOUBLE_EQ(0.3, grid.GetValue());
    const int w = grid.GetSlider()->width();
    QTest::mousePress(grid.GetSlider(), Qt::LeftButton, Qt::NoModifier, QPoint(5 + (w - 10) / 2, 10));
    EXPECT_EQ(2, spy.count());
    QTest::mouseRelease(grid.GetSlider(), Qt::LeftButton, Qt::NoModifier, QPoint(5 + (w - 10) / 2, 10));
    EXPECT_EQ(3, spy.count());
    EXPECT_NEAR(100.0 * ((w - 10) / 2) / (w - 10), grid.GetEntry()->value(), 0.006);
    grid.Clear();
    EXPECT_TRUE(grid.GetEntry()->text().isEmpty());
    // Clearing leaves the gray value at 0, whereas the opacity grid goes to 1. Neither emits a
    // signal for it.
    EXPECT_DOUBLE_EQ(0.0, grid.GetValue());
    EXPECT_EQ(3, spy.count());
}

TEST_F(GQUIColoredSliderGridTest, OpacityGridCarriesTheValueAndClearsToOpaque)
{
    GQUIOpacitySliderGrid grid(nullptr);
    grid.resize(300, 40);
    ASSERT_TRUE(ShowActive(&grid));
    SaveScreenshot(&grid, "GQUIOpacitySliderGrid");
    QSignalSpy spy(&grid, &GQUIOpacitySliderGrid::ValueChanged);
    TypeInto(grid.GetEntry(), "25");
    ASSERT_EQ(1, spy.count());
    // This signal carries the new value as its argument, as a fraction and not as the per cent
    // typed.
    EXPECT_DOUBLE_EQ(0.25, spy.at(0).at(0).toDouble());
    EXPECT_DOUBLE_EQ(0.25, grid.GetSlider()->GetValue());
    grid.SetValue(0.5);
    EXPECT_DOUBLE_EQ(50, grid.GetEntry()->value());
    EXPECT_EQ(1, spy.count());
    grid.Clear();
    EXPECT_DOUBLE_EQ(1.0, grid.GetSlider()->GetValue());
    EXPECT_DOUBLE_EQ(1.0, grid.GetValue());
    EXPECT_TRUE(grid.GetEntry()->text().isEmpty());
    EXPECT_EQ(1, spy.count());
}

TEST_F(GQUIColoredSliderGridTest, RGBGridFollowsTheBridgesModeWithoutASignal)
{
    GQUIPreferenceBridge::GetInstance().SetOption1(true);
    GQUIRGBColoredSliderGrid grid(nullptr);
    QSignalSpy spy(&grid, &GQUIRGBColoredSliderGrid::ValueChanged);
    grid.SetRGB(0.5, 0.25, 1);
    EXPECT_EQ(QString("50"), grid.GetEntry(0)->text()); // the spin box writes canonical texts
    EXPECT_EQ(QString("%"), grid.GetUnit(0)->text());
    EXPECT_DOUBLE_EQ(100, grid.GetEntry(0)->maximum());
    // Switching the option rewrites texts, units and maxima from the stored fractions: 0.5 shows
    // as 50 before and as 0.5 * 255 = 127.5 after. The colour itself stays the same, hence no
    // signal.
    GQUIPreferenceBridge::GetInstance().SetOption1(false);
    EXPECT_EQ(QString("127.5"), grid.GetEntry(0)->text());
    EXPECT_DOUBLE_EQ(127.5, grid.GetEntry(0)->value());
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_EQ(QString("/255"), grid.GetUnit(channel)->text());
        EXPECT_DOUBLE_EQ(255, grid.GetEntry(channel)->maximum());
    }
    EXPECT_EQ(0, spy.count());

    grid.resize(300, 120);
    ASSERT_TRUE(ShowActive(&grid));
    SaveScreenshot(&grid, "GQUIRGBColoredSliderGrid");
    TypeInto(grid.GetEntry(1), "255");
    EXPECT_EQ(1, spy.count());
    double r = 0, g = 0, b = 0;
    grid.GetRGB(r, g, b);
    // Only green was typed, so red must still be exactly 0.5 after its trip through the 127.5
    // display.
    EXPECT_DOUBLE_EQ(0.5, r);
    EXPECT_DOUBLE_EQ(1.0, g);
    // The red strip now runs with green and blue at full: column 0 is cyan.
    EXPECT_EQ(QColor(0, 255, 255), ColorAt(grid.GetSlider(0)->grab().toImage(), QPoint(5, 6)));
    grid.Clear();
    for (int channel = 0; channel < 3; ++channel) EXPECT_TRUE(grid.GetEntry(channel)->text().isEmpty());
    EXPECT_EQ(1, spy.count());
}

TEST_F(GQUIColoredSliderGridTest, LabEntriesShowFractionsWithinTheirRanges)
{
    GQUILabColoredSliderGrid grid(nullptr);
    EXPECT_DOUBLE_EQ(-128, grid.GetAMinimum());
    EXPECT_DOUBLE_EQ(127, grid.GetBMaximum());
    grid.resize(300, 120);
    ASSERT_TRUE(ShowActive(&grid));
    SaveScreenshot(&grid, "GQUILabColoredSliderGrid");
    QSignalSpy spy(&grid, &GQUILabColoredSliderGrid::ValueChanged);
    TypeInto(grid.GetEntry(1), "0");
    EXPECT_EQ(1, spy.count());
    double l = 0, a = 0, b = 0;
    grid.GetLab(l, a, b);
    // The entry shows a number in its range while the grid holds the fraction of that range: 0
    // within -128 to 127 is (0 + 128) / 255.
    EXPECT_DOUBLE_EQ(128.0 / 255, a);
    grid.SetLab(0.5, 0, 1);
    EXPECT_DOUBLE_EQ(50, grid.GetEntry(0)->value());
    EXPECT_DOUBLE_EQ(-128, grid.GetEntry(1)->value());
    EXPECT_DOUBLE_EQ(127, grid.GetEntry(2)->value());
    // The new range changes what the same text means: 25 within 0 to 100 is 0.25, where the old
    // range would have given (25 + 128) / 255 = 0.6.
    grid.SetBMinimum(0);
    grid.SetBMaximum(100);
    TypeInto(grid.GetEntry(2), "25");
    grid.GetLab(l, a, b);
    EXPECT_DOUBLE_EQ(0.25, b);
    // Only the two typed edits count; SetLab and the range setters stay silent.
    EXPECT_EQ(2, spy.count());
    grid.Clear();
    for (int channel = 0; channel < 3; ++channel) EXPECT_TRUE(grid.GetEntry(channel)->text().isEmpty());
}

TEST_F(GQUIColoredSliderGridTest, CMYKEntryReportsFinishedEdits)
{
    GQUICMYKColorEntry entry(nullptr);
    QSignalSpy spy(&entry, &GQUICMYKColorEntry::ValueChanged);
    entry.SetCMYK(0.25, 0.5, 0.75, 1);
    EXPECT_EQ(0, spy.count());
    ASSERT_TRUE(ShowActive(&entry));
    SaveScreenshot(&entry, "GQUICMYKColorEntry");
    TypeInto(entry.GetEntry(3), "12.5");
    // At least one signal is asked for here, not exactly one as with the grids.
    EXPECT_GE(spy.count(), 1);
    double c = 0, m = 0, y = 0, k = 0;
    entry.GetCMYK(c, m, y, k);
    EXPECT_DOUBLE_EQ(0.25, c);
    EXPECT_DOUBLE_EQ(0.75, y);
    EXPECT_DOUBLE_EQ(0.125, k);
}

} // namespace
