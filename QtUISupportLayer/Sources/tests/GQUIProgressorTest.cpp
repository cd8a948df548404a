// QtUISupportLayer/Sources/tests/GQUIProgressorTest.cpp - the progress window: its place on the
// screen, its run, how often the bar follows the value, and the animation, on a real X server.
#include "GQUIProgressor.h"

#include "GQUITestSupport.h"
#include "PSystem.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Drives the progress window through its setters and reads its label and bar back as child
// widgets. The fixture starts the layer and registers a callback that counts the windows shown,
// and takes both away again after each test. BarSettings feeds a series of values and keeps those
// at which the bar moved, which is how the throttling is measured. The operating system code
// decides whether a window made to animate really does, so two tests branch on it.
class GQUIProgressorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counter is static and outlives each test, so it is set back before a window can be
        // shown.
        sShown = 0;
        mLayer = std::make_unique<ScopedLayer>();
        GQtUISupportLayer::SetModelessShownCallback(&CountShown);
    }
    void TearDown() override
    {
        // Cleared while the layer still exists, so that the callback does not stay registered for
        // later tests.
        GQtUISupportLayer::SetModelessShownCallback(nullptr);
        mLayer.reset();
    }
    static void CountShown(HWND) { ++sShown; }

    /// The bar's values after each of the values, where they changed.
    static std::vector<int> BarSettings(GQUIProgressor& window, int32_t maximum, const std::vector<int32_t>& values)
    {
        QProgressBar* bar = window.findChild<QProgressBar*>();
        window.SetMaximum(maximum);
        std::vector<int> settings;
        // Read after the maximum is set, so a change caused by SetMaximum is not taken for one
        // caused by a value.
        int previous = bar->value();
        for (int32_t v : values) {
            window.SetValue(v);
            // Records the bar's own value, not the one passed in, and compares the next step with
            // it.
            if (bar->value() != previous) settings.push_back(previous = bar->value());
        }
        return settings;
    }
    // Both ends are included: from 1 to 7 gives seven values. An empty list comes back if the last
    // is below the first.
    static std::vector<int32_t> Rising(int32_t first, int32_t last)
    {
        std::vector<int32_t> values;
        for (int32_t v = first; v <= last; ++v) values.push_back(v);
        return values;
    }

    // Static because the callback is a plain function and has no fixture object to count in.
    static inline int sShown = 0;
    std::unique_ptr<ScopedLayer> mLayer;
};

TEST_F(GQUIProgressorTest, ShowsOnceNearTheBottomRightOfTheCursorsScreen)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(nullptr, screen);
    const QRect area = screen->geometry();
    // The window chooses its place by the screen the cursor is on, so the cursor is put there
    // before the window is made.
    QCursor::setPos(area.center());

    // The constructor shows the window by itself; the test calls no show.
    GQUIProgressor window(false, GString("Exporting"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(1, sShown);
    EXPECT_FALSE(window.GetRememberGeometry());
    EXPECT_FALSE(window.isModal());
    EXPECT_EQ(QSize(250, 70), window.size());
    // QRect's right and bottom are the last pixels inside. On a screen of 1920 × 1080 at the
    // origin they are 1919 and 1079, which puts the window at (1639, 889).
    EXPECT_EQ(QPoint(area.right() - 250 - 30, area.bottom() - 70 - 120), window.pos());

    window.SetText(GString("Page 3 of 200"));
    const QLabel* label = window.findChild<QLabel*>();
    const QProgressBar* bar = window.findChild<QProgressBar*>();
    ASSERT_TRUE(label && bar);
    EXPECT_EQ(QStringLiteral("Page 3 of 200"), label->text());
    EXPECT_LE(label->geometry().bottom(), bar->geometry().top());
    window.SetMaximum(200);
    window.SetValue(100);
    EXPECT_EQ(100, bar->value());
    SaveScreenshot(&window, "GQUIProgressor");
    // Changing the text, the maximum and the value did not show the window a second time.
    EXPECT_EQ(1, sShown);
}

TEST_F(GQUIProgressorTest, TheBarFollowsAtMostOncePerThousandthOfTheRange)
{
    std::vector<int32_t> aroundSteps;
    // Takes the values from one below to two above each step, such as 999, 1000, 1001 and 1002, to
    // find the exact value at which the bar moves.
    for (int32_t step = 1000; step <= 3000; step += 1000)
        for (int32_t v = step - 1; v <= step + 2; ++v) aroundSteps.push_back(v);
    struct Case { int32_t maximum; std::vector<int32_t> values; std::vector<int> settings; };
    // A value must pass a thousandth of the range, not just reach it. For 1000000 that is 1000, so
    // 1000 leaves the bar alone and 1001 moves it. For 1000 it is 1, so 1 is held back and 2 goes
    // through, while for 999 it is 0.999 and each value passes.
    const Case cases[] = {
        {1000000, aroundSteps, {1001, 2001, 3001}},
        {1000, Rising(1, 7), {2, 4, 6}},
        {999, Rising(1, 4), {1, 2, 3, 4}},
        // Without a range every value updates, and nothing divides by the maximum.
        {0, Rising(1, 3), {1, 2, 3}},
        // Near the top of the value range, 1000 × v needs 64 bits.
        {2147483647, {2147483, 2147484, 4294967, 4294968}, {2147484, 4294968}},
    };
    for (const Case& c : cases) {
        // A new window for each case, so no progress from the last one affects where the bar next
        // moves.
        GQUIProgressor window(false, GString("Throttle"));
        ASSERT_FALSE(window.IsIndeterminate());
        EXPECT_EQ(c.settings, BarSettings(window, c.maximum, c.values)) << c.maximum;
    }
}

TEST_F(GQUIProgressorTest, AnIndeterminateBarRunsFromZeroTo99AndAgain)
{
    if (PSystem::GetOSCode() <= 3004) GTEST_SKIP() << "the bar cannot animate before Windows XP";
    GQUIProgressor window(true, GString("Searching"));
    ASSERT_TRUE(window.IsIndeterminate());
    QProgressBar* bar = window.findChild<QProgressBar*>();
    EXPECT_EQ(0, bar->minimum());
    EXPECT_EQ(100, bar->maximum());
    EXPECT_FALSE(bar->isTextVisible());
    window.SetMaximum(50);  // the range stays the animation's
    EXPECT_EQ(100, bar->maximum());
    std::vector<int> values;
    // Each call moves the bar on by one, starting at 0: call 100 shows 99, call 101 starts again
    // at 0 and call 102 shows 1.
    for (int32_t v = 1; v <= 102; ++v) {
        window.SetValue(v);
        values.push_back(bar->value());
    }
    std::vector<int> expected;
    for (int k = 0; k < 100; ++k) expected.push_back(k);
    expected.push_back(0);
    expected.push_back(1);
    EXPECT_EQ(expected, values);
    // ForceValue moves it too, also to a lower value.
    window.ForceValue(1);
    // The bar stood at 1 and goes to 2: it takes the next step of the animation, not the value
    // passed.
    EXPECT_EQ(2, bar->value());
}

TEST_F(GQUIProgressorTest, DeterminateAlthoughWantedBeforeXP)
{
    // The test command runs this case a second time, alone, as on Windows 2000 (see the main).
    if (const char* expected = std::getenv("G_EXPECTED_OS_CODE")) {
        // If the simulated system did not take effect, the run fails here instead of quietly
        // testing the other branch.
        ASSERT_EQ(std::atoi(expected), PSystem::GetOSCode());
    }
    const bool old = PSystem::GetOSCode() <= 3004;
    GQUIProgressor window(true, GString("Searching"));
    EXPECT_EQ(!old, window.IsIndeterminate());
    // An animated window has its own test above; what follows is for the window that fell back to
    // a plain bar.
    if (!old) return;
    const QProgressBar* bar = window.findChild<QProgressBar*>();
    EXPECT_TRUE(bar->isTextVisible());
    // The list stands in brackets of its own because the macro would otherwise split it at the
    // commas. The fallback bar is throttled just like one made without animation.
    EXPECT_EQ((std::vector<int>{2, 4, 6}), BarSettings(window, 1000, Rising(1, 7)));
    // Here the maximum is taken over, whereas an animated bar would stay at 100.
    EXPECT_EQ(1000, bar->maximum());
    SaveScreenshot(&window, "GQUIProgressor-determinate");
}

} // namespace
