// QtUISupportLayer/Sources/tests/GQUIArrowButtonViewTest.cpp - the navigator's buttons and field
// for each way of moving, and real clicks and keys, on a real X server.
#include "GQUIArrowButtonView.h"

#include "GQUITestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>
#include <memory>

namespace {

/// The layer's texts and the four arrow images.
class GQUIArrowButtonViewTest : public GQUIArtworkTest
{
protected:
    // The layer and the images are built afresh for every test. A failed ASSERT here is fatal, so
    // gtest skips the test body instead of running it without its arrows.
    void SetUp() override
    {
        mLayer = std::make_unique<ScopedLayer>();
        for (const char* name : {"Gau_first.png", "Gau_prev.png", "Gau_next.png", "Gau_last.png"})
            ASSERT_TRUE(mArtwork.AddImage(QString::fromLatin1(name), 12, 12, Qt::darkBlue));
    }
    // Ends the layer before the fixture is destroyed, while the base's artwork still exists.
    void TearDown() override { mLayer.reset(); }

    /// First, previous, next, last.
    static std::vector<QToolButton*> Buttons(GQUIArrowButtonView& view)
    {
        // findChildren gives the buttons in the order of the object tree, which need not be the
        // order on screen. Sorting by x makes index 0 to 3 mean first, previous, next and last.
        auto buttons = view.findChildren<QToolButton*>();
        std::sort(buttons.begin(), buttons.end(), [](QToolButton* a, QToolButton* b) { return a->x() < b->x(); });
        return std::vector<QToolButton*>(buttons.begin(), buttons.end());
    }
    // One character per button from left to right, so a whole row of states compares as one
    // string: at position 1 of 10 it is "--++", because there is nothing before it to go to.
    static std::string Enabled(GQUIArrowButtonView& view)
    {
        std::string states;
        for (QToolButton* button : Buttons(view)) states += button->isEnabled() ? "+" : "-";
        return states;
    }

    std::unique_ptr<ScopedLayer> mLayer;
};

TEST_F(GQUIArrowButtonViewTest, EachMoveShowsItsPositionAndButtons)
{
    // Each row starts a new view, applies one action and lists what must be seen afterwards. With
    // a maximum of 10 and position 8, SetMaximum(5) pulls the position to 5, now the last one,
    // hence "++--" and one signal. SetMaximum(20) leaves 8 where it is and so emits nothing. A
    // maximum of 0 leaves no position: the field is empty, no button works and no signal is sent.
    const struct {
        long maximum;
        long start; // 0: as constructed
        std::function<void(GQUIArrowButtonView&)> action;
        const char* text;
        const char* enabled; // first, previous, next, last
        // Signals from the action alone; those from reaching the start position are not counted.
        int signals;
    } cases[] = {
        {10, 0, [](GQUIArrowButtonView&) {}, "1", "--++", 0},
        {10, 9, [](GQUIArrowButtonView& v) { v.NextButtonClicked(); }, "10", "++--", 1},
        {10, 5, [](GQUIArrowButtonView& v) { v.PrevButtonClicked(); }, "4", "++++", 1},
        {10, 5, [](GQUIArrowButtonView& v) { v.FirstButtonClicked(); }, "1", "--++", 1},
        {10, 5, [](GQUIArrowButtonView& v) { v.LastButtonClicked(); }, "10", "++--", 1},
        {10, 8, [](GQUIArrowButtonView& v) { v.SetMaximum(5); }, "5", "++--", 1},
        {10, 8, [](GQUIArrowButtonView& v) { v.SetMaximum(20); }, "8", "++++", 0},
        {10, 8, [](GQUIArrowButtonView& v) { v.SetMaximum(1); }, "1", "----", 1},
        {10, 8, [](GQUIArrowButtonView& v) { v.SetMaximum(0); }, "", "----", 0},
        {1, 0, [](GQUIArrowButtonView&) {}, "1", "----", 0},
        {10, 0, [](GQUIArrowButtonView& v) { v.SetValue(7); }, "7", "++++", 1},
    };
    for (const auto& c : cases) {
        GQUIArrowButtonView view(nullptr, c.maximum);
        // The start is set before the spy exists, so its own ValueChanged stays out of the count.
        if (c.start) view.SetValue(c.start);
        QSignalSpy changed(&view, &GQUIArrowButtonView::ValueChanged);
        c.action(view);
        const QLineEdit* edit = view.findChild<QLineEdit*>();
        EXPECT_EQ(QString::fromLatin1(c.text), edit->text()) << c.maximum << " " << c.start << " " << c.text;
        // Comparing a C string with a std::string compares the characters, not the pointers.
        EXPECT_EQ(c.enabled, Enabled(view)) << c.maximum << " " << c.start << " " << c.text;
        EXPECT_EQ(c.signals, changed.count()) << c.maximum << " " << c.start << " " << c.text;
        // The field and the value must agree. An empty text converts to 0, so the row with maximum
        // 0 also expects GetValue() to be 0.
        EXPECT_EQ(QString::fromLatin1(c.text).toLong(), view.GetValue());
    }
}

TEST_F(GQUIArrowButtonViewTest, RealClicksAndKeysMoveThePosition)
{
    GQUIArrowButtonView view(nullptr, 10);
    QSignalSpy changed(&view, &GQUIArrowButtonView::ValueChanged);
    ASSERT_TRUE(ShowActive(&view));
    const auto buttons = Buttons(view);
    // Fatal on purpose: the indexes 0 to 3 below would otherwise run past the end of the vector.
    ASSERT_EQ(4u, buttons.size());
    EXPECT_FALSE(buttons[0]->icon().isNull());
    QLineEdit* edit = view.findChild<QLineEdit*>();
    EXPECT_LE(edit->width(), 40);
    bool hasOf = false;
    for (QLabel* label : view.findChildren<QLabel*>()) hasOf = hasOf || label->text() == QStringLiteral("of");
    EXPECT_TRUE(hasOf);

    // Two clicks on next lead from 1 over 2 to 3.
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    EXPECT_EQ(3, view.GetValue());
    QTest::mouseClick(buttons[3], Qt::LeftButton);
    EXPECT_EQ(10, view.GetValue());
    // The position is already 10, so this click must neither move it nor signal. The next click on
    // previous then gives 9.
    QTest::mouseClick(buttons[3], Qt::LeftButton); // disabled now
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(9, view.GetValue());
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_EQ(1, view.GetValue());
    // Two for next and one each for last, previous and first; the click on the disabled button
    // adds none.
    EXPECT_EQ(5, changed.count());
    SaveScreenshot(&view, "GQUIArrowButtonView");

    // Letters never enter; 0 is below the range and is fixed up to 1 by Return.
    changed.clear();
    QTest::mouseClick(edit, Qt::LeftButton);
    // Selecting everything first makes the typed text replace the old number instead of being
    // added to it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("x0y"));
    EXPECT_EQ(QStringLiteral("0"), edit->text());
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(QStringLiteral("1"), edit->text());
    // The position was 1 before the typing and is 1 again after it, yet the entry is expected to
    // signal exactly once.
    EXPECT_EQ(1, changed.count());
    EXPECT_EQ("--++", Enabled(view));

    // A number typed and entered moves the buttons with it.
    changed.clear();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // 99 lies above the maximum of 10. Return brings it down to 10, so the buttons show the last
    // position.
    QTest::keyClicks(edit, QStringLiteral("99"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(QStringLiteral("10"), edit->text());
    EXPECT_EQ(10, view.GetValue());
    EXPECT_EQ("++--", Enabled(view));
    EXPECT_EQ(1, changed.count());
}

} // namespace
