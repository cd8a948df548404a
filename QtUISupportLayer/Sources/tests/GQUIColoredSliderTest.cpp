// QtUISupportLayer/Sources/tests/GQUIColoredSliderTest.cpp - the sliders' gradients, markers and
// drags, and the colour patch with its dialog, on a real X server.
//
// The mouse goes through the window system's path (QWindowSystemInterface), as a user's does:
// the moves carry the pressed button.
#define QTEST_QPA_MOUSE_HANDLING
#include "GQUIColoredSlider.h"

#include "GQUIColorPatch.h"
#include "GQUIOpacitySlider.h"
#include "GQUITestSupport.h"
#include "GQtUIModalAnswers.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

/// Shown as a window of its own at the size, then grabbed.
QImage ShowAndGrab(QWidget& widget, int width, int height, const char* screenshot = nullptr)
{
    // Without this the widget's own minimum size could enlarge the window, and the cases that ask
    // for a size below the limit would not get it.
    widget.setMinimumSize(1, 1);
    widget.resize(width, height);
    // This has to be EXPECT: GoogleTest's ASSERT macros return without a value, which a function
    // that returns an image cannot do.
    EXPECT_TRUE(ShowActive(&widget));
    if (screenshot) {
        EXPECT_TRUE(SaveScreenshot(&widget, screenshot));
    }
    return widget.grab().toImage();
}

// The expected colours cut the fraction off instead of rounding: 255 * 0.5 = 127.5 becomes 127.
// Rounding here would put many columns off by one.
int Trunc(double value)
{
    return int(value);
}

TEST(GQUIColoredSliderTest, GradientColumnsFollowTheFormulas)
{
    struct Case
    {
        const char* name;
        // Each case carries a factory, so a row can set up its own slider type and colours while
        // the loop below treats them all alike.
        std::function<std::unique_ptr<GQUIColoredSlider>()> make;
        int width;
        std::function<QColor(int column, int columns)> expected;
    };
    // The ramp divides by the number of columns, not by one less, so the end colour is never quite
    // reached: at width 110 there are 104 columns, and the last one, 103, has 255 * 103 / 104, cut
    // to 252.
    const std::vector<Case> cases = {
        {"GQUIRGBColoredSlider", [] { return std::make_unique<GQUIRGBColoredSlider>(nullptr); }, 110,
         [](int i, int) { const int v = Trunc(255.0 * i / 104); return QColor(v, v, v); }},
        {"GQUIRGBColoredSlider-red", [] {
             auto slider = std::make_unique<GQUIRGBColoredSlider>(nullptr);
             slider->SetStartColor(1, 0, 0.5);
             // The blue end is 2 but counts as 1, so blue runs from 0.5 to 1. At column 62 of 124
             // the colour is (127, 127, 191).
             slider->SetEndColor(0, 1, 2); // clamped to 1
             return slider;
         }, 130, [](int i, int n) {
             const double t = double(i) / n;
             return QColor(Trunc(255 * (1 - t)), Trunc(255 * t), Trunc(255 * (0.5 + 0.5 * t)));
         }},
        {"GQUICMYKColoredSlider", [] {
             // Each colour part is 255 * (1 - ink) * (1 - black). Magenta and black at 0.5 fix
             // green at 255 * 0.25, cut to 63, and yellow at 0 leaves blue at 127; only red falls
             // along the strip, from 127 towards 0.
             auto slider = std::make_unique<GQUICMYKColoredSlider>(nullptr);
             slider->SetStartColor(0, 0.5, 0, 0.5);
             slider->SetEndColor(1, 0.5, 0, 0.5);
             return slider;
         }, 110, [](int i, int n) {
             const double c = double(i) / n;
             return QColor(Trunc(255 * (1 - (0.5 + 0.5 * c))), 63, 127);
         }},
        {"GQUIGrayColoredSlider", [] {
             auto slider = std::make_unique<GQUIGrayColoredSlider>(nullptr);
             // The end is darker than the start, so this ramp runs downwards: column 72 of 144 is
             // halfway between 0.8 and 0.2, which gives 127.
             slider->SetStartGray(0.8);
             slider->SetEndGray(0.2);
             return slider;
         }, 150, [](int i, int n) { const int v = Trunc(255 * (0.8 + (0.2 - 0.8) * (double(i) / n))); return QColor(v, v, v); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<GQUIColoredSlider> slider = c.make();
        // The strip spans x 5 to width - 2, which leaves 6 pixels of the width outside it.
        const int columns = c.width - 6;
        // The marker covers strip columns 0 to 10 at value 0 and the last 11 at value 1.
        for (const double value : {0.0, 1.0}) {
            slider->SetValue(value);
            const QImage image = ShowAndGrab(*slider, c.width, 24, value == 0 ? c.name : nullptr);
            // Each pass skips the end where the marker stands, and the other pass checks it. At
            // width 110 these are columns 12 to 103 and then 0 to 91, so together they cover the
            // whole strip.
            const int from = value == 0 ? 12 : 0, to = value == 0 ? columns : columns - 12;
            int wrong = 0;
            for (int i = from; i < to; ++i)
                for (const int y : {1, 12, 22})
                    if (ColorAt(image, QPoint(5 + i, y)) != c.expected(i, columns)) {
                        // Only the first mismatch is spelled out, since a wrong formula would
                        // otherwise report hundreds of pixels; the count after the loops still
                        // tells how many there were.
                        if (wrong++ == 0) {
                            ADD_FAILURE() << "column " << i << " row " << y << ": "
                                          << ColorAt(image, QPoint(5 + i, y)).name().toStdString() << " instead of "
                                          << c.expected(i, columns).name().toStdString();
                        }
                    }
            EXPECT_EQ(0, wrong);
        }
    }
    GQUICMYKColoredSlider cmyk(nullptr);
    cmyk.SetStartColor(0, 0.5, 0, 0.5);
    cmyk.SetEndColor(1, 0.5, 0, 0.5);
    uchar r = 0, g = 0, b = 0;
    cmyk.GetColorAt(r, g, b, 0, 104);
    EXPECT_EQ(QColor(127, 63, 127), QColor(r, g, b));
    cmyk.SetValue(0.5);
    double c = 0, m = 0, y = 0, k = 0;
    cmyk.GetColor(c, m, y, k);
    // The value is a position between the two end colours: cyan runs from 0 to 1 and is 0.5
    // halfway, while black has the same amount at both ends and stays at 0.5.
    EXPECT_DOUBLE_EQ(0.5, c);
    EXPECT_DOUBLE_EQ(0.5, k);
}

TEST(GQUIColoredSliderTest, TooSmallPaintsWhiteAndTheSmallestShowsOutlineAndStrip)
{
    struct Case
    {
        int width, height;
        bool white;
    };
    // The limits are 20 pixels of width and 9 of height, and missing either one is enough to get
    // plain white: 19 x 20 is one too narrow, 40 x 8 one too low.
    for (const Case c : {Case{19, 20, true}, Case{40, 8, true}, Case{20, 9, false}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        GQUIRGBColoredSlider slider(nullptr);
        // At value 1 the marker stands at the right end and leaves the strip's black start free to
        // be sampled.
        slider.SetValue(1);
        const QImage image = ShowAndGrab(slider, c.width, c.height);
        ASSERT_EQ(QSize(c.width, c.height), image.size());
        const int white = CountPixels(image, image.rect(), QColor(Qt::white));
        if (c.white) {
            EXPECT_EQ(c.width * c.height, white);
            continue;
        }
        // Outline x 4..19, y 0..8; the 14 × 7 strip inside it starts black at (5, 1).
        EXPECT_EQ(QColor(Qt::black), ColorAt(image, QPoint(4, 4)));
        EXPECT_EQ(QColor(Qt::black), ColorAt(image, QPoint(12, 0)));
        EXPECT_EQ(QColor(Qt::black), ColorAt(image, QPoint(12, 8)));
        EXPECT_EQ(QColor(Qt::black), ColorAt(image, QPoint(5, 4)));
    }
}

TEST(GQUIColoredSliderTest, MarkerLineSitsAtTheValueInAContrastingColour)
{
    struct Case
    {
        double gray, value;
        bool enabled;
        QColor line;
    };
    const int width = 120;
    // The line's colour follows the gray under it: black on 0.5 and on 1, white on 0. A disabled
    // slider draws it dark gray whatever lies below.
    for (const Case& c : {Case{0.5, 0, true, Qt::black}, Case{1, 0, true, Qt::black}, Case{0, 0, true, Qt::white},
                         Case{0, 1, true, Qt::white}, Case{1, 1, true, Qt::black}, Case{0, 1, false, Qt::darkGray}}) {
        SCOPED_TRACE(testing::Message() << "gray " << c.gray << " value " << c.value << " enabled " << c.enabled);
        GQUIGrayColoredSlider slider(nullptr);
        slider.SetStartGray(c.gray);
        // Equal ends make the strip one flat gray, so the colour under the marker is known at
        // either end.
        slider.SetEndGray(c.gray);
        slider.SetValue(c.value);
        slider.setEnabled(c.enabled);
        const QImage image = ShowAndGrab(slider, width, 24);
        const int x = c.value == 0 ? 5 : width - 2;
        EXPECT_EQ(c.line, ColorAt(image, QPoint(x, 1)));
        EXPECT_EQ(c.line, ColorAt(image, QPoint(x, 23)));
        const int gray = Trunc(255 * c.gray);
        // At value 0 this reads x 3, left of the outline at x 4: the marker's box reaches past the
        // strip's end and is filled with the colour at the value.
        EXPECT_EQ(QColor(gray, gray, gray), ColorAt(image, QPoint(x - 2, 12))); // inside the box
        EXPECT_EQ(c.enabled ? QColor(Qt::black) : QColor(Qt::darkGray), ColorAt(image, QPoint(width / 2, 0)));
    }
}

TEST(GQUIColoredSliderTest, RealPressesAndDrags)
{
    GQUIRGBColoredSlider slider(nullptr);
    slider.resize(110, 24);
    ASSERT_TRUE(ShowActive(&slider));
    // Each entry pairs the value with IsDragging as it was during the emission, which a signal spy
    // could not record.
    std::vector<std::pair<double, bool>> seen;
    QObject::connect(&slider, &GQUIColoredSlider::ValueChanged,
                     [&](double value) { seen.emplace_back(value, slider.IsDragging()); });

    // Presses off the strip do nothing; their releases repeat the unchanged value.
    for (const QPoint at : {QPoint(4, 12), QPoint(50, 0)}) {
        QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_TRUE(seen.empty()) << at.x() << ", " << at.y();
        QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_EQ(1u, seen.size());
        EXPECT_DOUBLE_EQ(0.0, seen[0].first);
        seen.clear();
    }
    QTest::mouseClick(&slider, Qt::RightButton, Qt::NoModifier, QPoint(50, 12));
    EXPECT_TRUE(seen.empty());

    // At width 110 the value is (x - 5) / 100, so x 105 already gives 1 although the strip goes on
    // to x 108.
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(105, 12));
    ASSERT_EQ(1u, seen.size());
    EXPECT_DOUBLE_EQ(1.0, seen[0].first);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(105, 12));
    seen.clear();

    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(55, 12));
    // While the button is held the widget gets moves from beyond its edges as well, and the value
    // is clamped: x 3 gives 0 and x 200 gives 1, while 30 and 15 give 0.25 and 0.1.
    for (const int x : {30, 3, 200, 15}) QTest::mouseMove(&slider, QPoint(x, 12));
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(15, 12));
    // The press reports its value before dragging begins, each move reports with dragging on, and
    // the release repeats the last value with dragging already off.
    const std::vector<std::pair<double, bool>> expected = {
        {0.5, false}, {0.25, true}, {0.0, true}, {1.0, true}, {0.1, true}, {0.1, false}};
    // This must stop the test on a mismatch, because the loop below indexes both vectors by the
    // expected size.
    ASSERT_EQ(expected.size(), seen.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(expected[i].first, seen[i].first) << i;
        EXPECT_EQ(expected[i].second, seen[i].second) << i;
    }
    EXPECT_FALSE(slider.IsDragging());

    // A move without a held button, and nothing at all while disabled.
    seen.clear();
    QTest::mouseMove(&slider, QPoint(60, 12));
    slider.setEnabled(false);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(60, 12));
    QTest::mouseMove(&slider, QPoint(70, 12));
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(70, 12));
    EXPECT_TRUE(seen.empty());
    EXPECT_DOUBLE_EQ(0.1, slider.GetValue());
}

TEST(GQUIOpacitySliderTest, CheckerboardFadesToBlackAndTheMouseSetsTheValue)
{
    GQUIOpacitySlider slider(nullptr);
    slider.SetValue(1);
    const int width = 130, height = 30, columns = width - 6;
    const QImage image = ShowAndGrab(slider, width, height, "GQUIOpacitySlider");
    int wrong = 0;
    for (int i = 0; i < columns - 12; ++i)
        for (int y = 0; y < height - 6; ++y) {
            // The board repeats every 12 pixels in squares of 6, and a square is dark when just
            // one of its two coordinates lies in the second half: (0, 0) is light, (6, 0) dark,
            // (6, 6) light again.
            const bool dark = (i % 12 > 5) != (y % 12 > 5);
            // The board fades towards black by the column's share of the strip: at column 62 of
            // 124 a light square has 127 and a dark one 62.
            const int v = Trunc((1 - double(i) / columns) * (dark ? 125 : 255));
            if (ColorAt(image, QPoint(5 + i, 5 + y)) != QColor(v, v, v)) {
                if (wrong++ == 0) {
                    ADD_FAILURE() << "column " << i << " row " << y;
                }
            }
        }
    EXPECT_EQ(0, wrong);
    // The marker over the last column (shade trunc(255 / 124) = 2) is lined in 1 − 2/255.
    EXPECT_EQ(QColor(253, 253, 253), ColorAt(image, QPoint(width - 2, 5)));
    QSignalSpy spy(&slider, &GQUIOpacitySlider::ValueChanged);
    QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(30, 2)); // above the strip
    EXPECT_EQ(0, spy.count());
    // The mapping is (65 - 5) / (130 - 10) = 0.5, and the move to x 2 falls left of the strip and
    // is clamped to 0.
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(65, 15));
    QTest::mouseMove(&slider, QPoint(2, 15));
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(2, 15));
    ASSERT_EQ(2, spy.count()); // no emission on release
    EXPECT_DOUBLE_EQ(0.5, spy.at(0).at(0).toDouble());
    EXPECT_DOUBLE_EQ(0.0, slider.GetValue());
}

class GQUIColorPatchTest : public ::testing::Test
{
protected:
    ScopedLayer mLayer;
};

/// Picks the colour in the dialog and presses OK, or presses Cancel.
GQtUIModalAnswers::Answer PickColor(const QColor& color, bool ok, const char* screenshot = nullptr)
{
    // The answer runs later, when the dialog is open, so the colour and flags are captured by
    // value. The screenshot name is kept as a bare pointer and must outlive the answer, as string
    // literals do.
    return [color, ok, screenshot](QWidget* modal) {
        auto* dialog = qobject_cast<QColorDialog*>(modal);
        ASSERT_NE(nullptr, dialog);
        // The buttons are found below as child widgets, which only Qt's own dialog offers; a
        // system dialog could not be answered this way.
        EXPECT_TRUE(dialog->testOption(QColorDialog::DontUseNativeDialog));
        EXPECT_EQ(QString("Text colour"), dialog->windowTitle());
        if (ok) dialog->setCurrentColor(color);
        if (screenshot) {
            EXPECT_TRUE(SaveScreenshot(dialog, screenshot));
        }
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(nullptr, buttons);
        buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    };
}

TEST_F(GQUIColorPatchTest, SameColourIsSilentAndADoubleClickRunsTheDialog)
{
    GQUIColorPatch patch(GString("Text colour"), 40, 20);
    EXPECT_EQ(QSize(40, 20), patch.minimumSizeHint());
    // Until SetSizeHint is called the hint is invalid, which tells a layout that there is no
    // preferred size; the constructor's 40 x 20 is only the minimum.
    EXPECT_EQ(QSize(-1, -1), patch.sizeHint());
    patch.SetSizeHint(QSize(60, 30));
    EXPECT_EQ(QSize(60, 30), patch.sizeHint());
    QSignalSpy spy(&patch, &GQUIColorPatch::ColorChanged);
    patch.SetColor(GScreenColor(0.0, 0.0, 1.0));
    EXPECT_EQ(1, spy.count());
    patch.SetColor(GScreenColor(0.0, 0.0, 1.0));
    EXPECT_EQ(1, spy.count());
    patch.resize(60, 30);
    ASSERT_TRUE(ShowActive(&patch));
    const QImage image = patch.grab().toImage();
    EXPECT_EQ(QColor(Qt::blue), ColorAt(image, QPoint(0, 0)));
    // The colour fills the widget to its edges, with no frame: all 1800 pixels are blue.
    EXPECT_EQ(60 * 30, CountPixels(image, image.rect(), QColor(Qt::blue)));
    SaveScreenshot(&patch, "GQUIColorPatch");

    struct Case
    {
        bool ok;
        QColor picked;
        int signals;
        QColor after;
    };
    // The rows build on each other, as the patch keeps its colour between them. A run of the
    // dialog gives one signal however it ends, and a colour that really changes adds another: blue
    // to red gives 2, Cancel 1, and picking the same red again 1.
    for (const Case& c : {Case{true, QColor(255, 0, 0), 2, QColor(255, 0, 0)}, Case{false, QColor(), 1, QColor(255, 0, 0)},
                         Case{true, QColor(255, 0, 0), 1, QColor(255, 0, 0)}}) {
        SCOPED_TRACE(testing::Message() << "ok " << c.ok);
        GQtUIModalAnswers answers;
        // The answer has to be queued before the double click, since the modal dialog holds up
        // that call until it is closed.
        answers.Add(PickColor(c.picked, c.ok, c.ok && c.signals == 2 ? "GQUIChooseColor" : nullptr));
        spy.clear();
        QTest::mouseDClick(&patch, Qt::LeftButton, Qt::NoModifier, QPoint(30, 15));
        EXPECT_EQ(0, answers.GetPending());
        EXPECT_EQ(0, answers.GetUnanswered());
        EXPECT_TRUE(answers.GetRecorder().IsBalanced()) << answers.GetRecorder().Describe();
        EXPECT_EQ(1, answers.GetRecorder().GetBeginCount());
        EXPECT_EQ(c.signals, spy.count());
        EXPECT_EQ(GQUISupport::ToScreenColor(c.after), patch.GetColor());
    }
}

TEST_F(GQUIColorPatchTest, ChooseColorGivesTheInitialColourBackWhenCancelled)
{
    GQtUIModalAnswers answers;
    // The answers are used in the order they were added, so the first call below is cancelled and
    // the second accepted.
    answers.Add(PickColor(QColor(), false));
    answers.Add(PickColor(QColor(0, 255, 0), true));
    const GScreenColor initial(0.25, 0.5, 0.75);
    // Cancel yields the very colour passed in, so a caller cannot tell it from an accepted but
    // unchanged colour by the result alone.
    EXPECT_EQ(initial, GQUIChooseColor(GString("Text colour"), initial));
    EXPECT_EQ(GScreenColor(0.0, 1.0, 0.0), GQUIChooseColor(GString("Text colour"), initial));
    EXPECT_TRUE(answers.GetRecorder().IsBalanced()) << answers.GetRecorder().Describe();
    EXPECT_EQ(2, answers.GetRecorder().GetBeginCount());
}

} // namespace
