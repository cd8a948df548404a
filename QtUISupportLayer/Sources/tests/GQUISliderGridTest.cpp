// QtUISupportLayer/Sources/tests/GQUISliderGridTest.cpp - the slider grid's rows typed into and
// the slider synchronizer's two sides, on a real X server.
#include "GQUISliderGrid.h"

#include "GQUIDoubleSpinBox.h"
#include "GQUISliderSynchronizer.h"
#include "GQUITestSupport.h"
#include "GQtUIModalAnswers.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Tests the slider grid, whose rows pair a slider with a number entry, and the synchronizer that
// ties a slider to a line edit. The grid tests set the ranges of a row, then type into the entry
// or move the slider and check that the other side and the caller's value agree. The synchronizer
// tests check the mapping between position and text, then the two signals: one for each change and
// one for a settled text, which comes after a pause, on Return or when the slider is released.
class GQUISliderGridTest : public ::testing::Test
{
protected:
    // Counts on the rows' children being found in row order; at() asserts in a debug build if the
    // row does not exist.
    QSlider* SliderOf(int row) { return mGrid.findChildren<QSlider*>().at(row); }
    GQUIDoubleSpinBox* EntryOf(int row) { return mGrid.findChildren<GQUIDoubleSpinBox*>().at(row); }

    /// Replaces the entry's text by the keys, then Return.
    void Type(int row, const QString& text)
    {
        GQUIDoubleSpinBox* entry = EntryOf(row);
        entry->setFocus();
        // Selected so that the keys replace the old number rather than adding to it.
        entry->selectAll();
        GQtUIModalAnswers::TypeKeys(entry, text);
        QTest::keyClick(entry, Qt::Key_Return);
    }

    GQUISliderGrid mGrid{nullptr, 3};
};

TEST_F(GQUISliderGridTest, RowsSetUpFromStepsAndTypedValuesSnap)
{
    mGrid.SetLabel(GString("Hue"), 0);
    mGrid.SetUnit(GString("%"), 0);
    mGrid.SetRange(0, 1, 100, 0);
    // The third argument is the number of steps per unit: (10 - 0.5) × 2 gives a slider from 0 to
    // 19. Half steps need one decimal, hundredths two and whole steps none.
    mGrid.SetRange(0.5, 10, 2, 1);
    mGrid.SetRange(0, 255, 1, 2);
    ASSERT_TRUE(ShowActive(&mGrid));
    SaveScreenshot(&mGrid, "GQUISliderGrid");
    EXPECT_EQ(100, SliderOf(0)->maximum());
    EXPECT_EQ(2, EntryOf(0)->decimals());
    EXPECT_EQ(19, SliderOf(1)->maximum());
    EXPECT_EQ(1, EntryOf(1)->decimals());
    EXPECT_EQ(0, EntryOf(2)->decimals());

    struct Case
    {
        int row;
        const char* typed;
        double shown;
        int slider;
    };
    // In row 0, 0.29 × 100 comes out just below 29 in floating point, so cutting it off would give
    // 28; 0.57 has the same trap. In row 1, 1.7 is 2.4 steps above 0.5 and snaps to step 2, which
    // is 1.5. Numbers outside the range go to the nearer end, such as 99 to 10 and 0.2 to 0.5.
    const std::vector<Case> cases = {
        {0, "0.29", 0.29, 29}, {0, "0.57", 0.57, 57}, {0, "0.5", 0.5, 50}, {0, "1", 1, 100},
        {1, "1.7", 1.5, 2},    {1, "10", 10, 19},     {1, "0.5", 0.5, 0},  {1, "99", 10, 19},
        {1, "0.2", 0.5, 0},    {2, "300", 255, 255},  {2, "17", 17, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " typed " << c.typed);
        QSignalSpy spy(&mGrid, &GQUISliderGrid::SliderGridChanged);
        Type(c.row, c.typed);
        EXPECT_DOUBLE_EQ(c.shown, EntryOf(c.row)->value());
        EXPECT_EQ(c.slider, SliderOf(c.row)->value());
        EXPECT_DOUBLE_EQ(c.shown, mGrid.GetValue(c.row));
        // A signal is not demanded for each entry, but one that comes must name the row typed
        // into.
        if (!spy.isEmpty()) {
            EXPECT_EQ(c.row, spy.last().at(0).toInt());
        }
    }

    // The slider moved by a key: the entry follows.
    SliderOf(1)->setFocus();
    QTest::keyClick(SliderOf(1), Qt::Key_Home);
    EXPECT_EQ(0, SliderOf(1)->value());
    QTest::keyClick(SliderOf(1), Qt::Key_Right);
    // One step above the minimum: 0.5 + 1 / 2 = 1.0.
    EXPECT_DOUBLE_EQ(1.0, EntryOf(1)->value());
}

TEST_F(GQUISliderGridTest, CallerValuesMapOntoTheDisplayRange)
{
    mGrid.SetRange(0, 1, 1, 0);
    // The caller keeps working in 0 to 1 while the row shows 0 to 100, so 0.29 appears as 29.
    mGrid.SetDisplayRange(0, 100, 0);
    mGrid.SetValue(0.29, 0);
    EXPECT_DOUBLE_EQ(29, EntryOf(0)->value());
    EXPECT_EQ(29, SliderOf(0)->value());
    // Going to the display range and back may leave a rounding error, hence the tolerance.
    EXPECT_NEAR(0.29, mGrid.GetValue(0), 1e-12);

    QSignalSpy spy(&mGrid, &GQUISliderGrid::SliderGridChanged);
    // Clearing a row empties the entry, sends the slider to its maximum and is reported by a
    // signal.
    mGrid.Clear(0);
    EXPECT_EQ(100, SliderOf(0)->value());
    EXPECT_EQ(SliderOf(0)->maximum(), SliderOf(0)->value());
    EXPECT_TRUE(EntryOf(0)->text().isEmpty());
    EXPECT_FALSE(spy.isEmpty());

    // Equal ends are refused: the row keeps its ranges.
    mGrid.SetRange(5, 5, 10, 0);
    mGrid.SetDisplayRange(3, 3, 0);
    mGrid.SetValueRange(2, 2, 0);
    EXPECT_EQ(100, SliderOf(0)->maximum());
    mGrid.SetValue(0.5, 0);
    EXPECT_DOUBLE_EQ(50, EntryOf(0)->value());
    EXPECT_DOUBLE_EQ(0.5, mGrid.GetValue(0));
}

TEST(GQUISliderSynchronizerTest, MappingBothWays)
{
    QSlider slider(Qt::Horizontal);
    QLineEdit edit;
    auto* sync = new GQUISliderSynchronizer(&slider, &edit);
    EXPECT_EQ(1000, slider.maximum());
    // The range starts as 0 to 255 without decimals: position 500 is 127.5, shown as 128, and 128
    // maps back to 501.96, so 502. A trip through the text can therefore shift the position a
    // little.
    EXPECT_EQ(QString("128"), sync->TextOf(500));
    EXPECT_EQ(502, sync->PositionOf("128"));
    EXPECT_EQ(0, sync->PositionOf("no number"));
    // A number far above the range stops at the slider's end rather than overflowing.
    EXPECT_EQ(1000, sync->PositionOf("1e300"));
    sync->SetExponent(2);
    sync->SetDecimals(1);
    sync->SetRange(0, 100);
    // Half way is 0.5, squared 0.25, and 0.25 of 100 is 25. The way back takes the root, so 25
    // gives position 500 again.
    EXPECT_EQ(QString("25.0"), sync->TextOf(500));
    EXPECT_EQ(500, sync->PositionOf("25"));
    EXPECT_EQ(0, sync->PositionOf("-5")); // no root of a negative number

    QSignalSpy changed(sync, &GQUISliderSynchronizer::valueChanged);
    slider.setValue(1000);
    EXPECT_EQ(QString("100.0"), edit.text());
    // Writing the text in answer to the slider must not come back as a second change; one move
    // gives one signal.
    EXPECT_EQ(1, changed.count());
    edit.setText("64");
    // The root of 64 / 100 is 0.8, so the slider goes to 800.
    EXPECT_EQ(800, slider.value());
    EXPECT_EQ(2, changed.count());
}

TEST(GQUISliderSynchronizerTest, FinishedOncePerDistinctAcceptableText)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* slider = new QSlider(Qt::Horizontal);
    auto* edit = new QLineEdit;
    // The layout hands both widgets to the window, which deletes them when it goes out of scope.
    column->addWidget(slider);
    column->addWidget(edit);
    auto* sync = new GQUISliderSynchronizer(slider, edit);
    ASSERT_TRUE(ShowActive(&window));
    SaveScreenshot(&window, "GQUISliderSynchronizer");

    QSignalSpy finished(sync, &GQUISliderSynchronizer::valueFinished);
    QSignalSpy changed(sync, &GQUISliderSynchronizer::valueChanged);
    edit->setFocus();
    GQtUIModalAnswers::TypeKeys(edit, "200");
    EXPECT_EQ(3, changed.count()); // 2, 20, 200 each move the slider
    EXPECT_EQ(0, finished.count());
    ASSERT_TRUE(finished.wait(5000)); // the second after the last key
    EXPECT_EQ(1, finished.count());
    // 200 / 255 × 1000 is 784.3, rounded to 784.
    EXPECT_EQ(784, slider->value());

    QTest::keyClick(edit, Qt::Key_Return); // the same text again: nothing
    EXPECT_EQ(1, finished.count());
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Backspace has left 20, a new text, and Return settles it at once without waiting for the
    // pause.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(2, finished.count());

    // A slider released after a move settles the text it shows.
    slider->setSliderDown(true);
    slider->setValue(1000);
    EXPECT_EQ(QString("255"), edit->text());
    slider->setSliderDown(false);
    EXPECT_EQ(3, finished.count());
    // No second emission when the timer then fires for the same text.
    EXPECT_FALSE(finished.wait(1500));
    EXPECT_EQ(3, finished.count());
}

} // namespace
