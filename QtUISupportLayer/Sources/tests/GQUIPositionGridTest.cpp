// QtUISupportLayer/Sources/tests/GQUIPositionGridTest.cpp - the anchor grids with generated
// artwork and real clicks and keys, on a real X server; the edit grid's rectangle round trips.
#include "GQUIPositionGrid.h"

#include "GPrefMemoryModule.h"
#include "GPreferences.h"
#include "GQUIAnchorPoints.h"
#include "GQUIPreferenceBridge.h"
#include "GQUITestSupport.h"
#include "GQUIUnitSpinBox.h"
#include "GUnitSupport.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks the anchor numberings first, then the plain grid, then the edit grid. The fixture brings
// up the layer, an in-memory preference module and points as the unit, and takes them down again
// after each test. The tests find the grid's buttons and fields as child widgets, drive them with
// mouse clicks and keys, and compare the checked cell, the signal count and the rectangle read
// back. AddArtwork has to run before a grid is made if the grid is to show images; one test leaves
// it out on purpose. The child order matters: buttons 0 to 8 are the anchors, 9 is the lock, and
// the fields are X, Y, width and height.
const QString cAnchorNames[9] = {
    QStringLiteral("ArtEditUI_AncTopLef"), QStringLiteral("ArtEditUI_AncTop"), QStringLiteral("ArtEditUI_AncTopRig"),
    QStringLiteral("ArtEditUI_AncLef"),    QStringLiteral("ArtEditUI_AncCen"), QStringLiteral("ArtEditUI_AncRig"),
    QStringLiteral("ArtEditUI_AncBotLef"), QStringLiteral("ArtEditUI_AncBot"), QStringLiteral("ArtEditUI_AncBotRig"),
};

/// The layer's texts, an artwork folder of its own, lengths in points and the preference
/// bridge's lock (process-wide) given back as it was.
class GQUIPositionGridTest : public GQUIArtworkTest
{
protected:
    // The layer comes up first and TearDown drops it last, so the preference, unit and bridge
    // calls in between run while it exists.
    void SetUp() override
    {
        mLayer = std::make_unique<ScopedLayer>();
        GPreferences::SetPrefModule(GPreferences::cUserModule, new GPrefMemoryModule(), true);
        // With points as the unit, the numbers typed and shown in the fields equal those of the
        // rectangles, with no conversion in the expected values.
        GUnitSupport::SetDefaultUnitCode(GUnitSupport::cPoints);
        // The bridge is one object for the whole process, and the edit grid test both sets its
        // lock and clicks the lock button, so the old state is kept here for TearDown.
        mLock = GQUIPreferenceBridge::GetInstance().GetPositionLock();
    }
    void TearDown() override
    {
        GQUIPreferenceBridge::GetInstance().SetPositionLock(mLock);
        GPreferences::RemovePrefModule(GPreferences::cUserModule);
        mLayer.reset();
    }
    /// 12 × 12 grey "off" and red "on" anchors, 20 × 20 lock images.
    void AddArtwork()
    {
        // Each anchor needs a pair of files under one name, the plain one and the one ending in
        // _On. A failed assertion leaves this helper but not the test that called it.
        for (const QString& name : cAnchorNames) {
            ASSERT_TRUE(mArtwork.AddImage(name + QStringLiteral(".png"), 12, 12, Qt::gray));
            ASSERT_TRUE(mArtwork.AddImage(name + QStringLiteral("_On.png"), 12, 12, Qt::red));
        }
        ASSERT_TRUE(mArtwork.AddImage(QStringLiteral("Gau_Unlock20x20.png"), 20, 20, Qt::green));
        ASSERT_TRUE(mArtwork.AddImage(QStringLiteral("Gau_Lock20x20.png"), 20, 20, Qt::blue));
    }
    /// The grid's nine anchor buttons in index order (the order they were made), and the lock.
    static QList<QToolButton*> Buttons(QWidget* grid) { return grid->findChildren<QToolButton*>(); }
    // The edit grid's fields come in the order X, Y, width, height, and the tests below index them
    // that way.
    static QList<GQUIUnitSpinBox*> Fields(QWidget* grid) { return grid->findChildren<GQUIUnitSpinBox*>(); }
    // Gives the index of the one checked anchor, -1 when none is checked and -2 when several are,
    // so a loss of exclusivity cannot pass for a valid index. The loop stops at 9 because the
    // button after the anchors is the lock, which has a checked state of its own to keep out of
    // the result. The grid must hold at least nine buttons.
    static int CheckedIndex(QWidget* grid)
    {
        int found = -1;
        const QList<QToolButton*> buttons = Buttons(grid);
        for (int index = 0; index < 9; ++index) {
            if (!buttons[index]->isChecked()) continue;
            if (found >= 0) return -2;  // more than one
            found = index;
        }
        return found;
    }
    /// Types the value over the field's text and presses Return, as a user would.
    static void Type(GQUIUnitSpinBox* field, const QString& text)
    {
        // Focus comes first, then the selection in the inner line edit, so that the first key
        // replaces the old text instead of being inserted into it. Return then commits the value.
        field->setFocus(Qt::MouseFocusReason);
        field->findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // A pointer rather than a plain member, so that SetUp and TearDown decide when the layer
    // starts and ends.
    std::unique_ptr<ScopedLayer> mLayer;
    bool mLock = true;
};

TEST_F(GQUIPositionGridTest, TheAnchorTableConvertsItsThreeNumberingsBothWays)
{
    // Index (screen place), flag, page position (y up), position once y runs down.
    struct Row { int index, flag, page, screen; };
    // Turning y round swaps the top and bottom rows and leaves the middle one alone: index 0 is 2
    // on the page and 1 on the screen, index 6 is 1 and 2, while indexes 3, 4 and 5 keep 5, 0 and
    // 7.
    const Row rows[] = {{0, 2, 2, 1}, {1, 4, 6, 8}, {2, 8, 4, 3}, {3, 128, 5, 5}, {4, 1, 0, 0},
                        {5, 256, 7, 7}, {6, 16, 1, 2}, {7, 32, 8, 6}, {8, 64, 3, 4}};
    for (const Row& r : rows) {
        EXPECT_EQ(r.flag, GQUIAnchorPoints::FlagOfIndex(r.index)) << r.index;
        EXPECT_EQ(r.index, GQUIAnchorPoints::IndexOfFlag(r.flag)) << r.index;
        EXPECT_EQ(r.page, GQUIAnchorPoints::PagePositionOfIndex(r.index)) << r.index;
        EXPECT_EQ(r.index, GQUIAnchorPoints::IndexOfPagePosition(r.page)) << r.index;
        EXPECT_EQ(r.screen, GQUIAnchorPoints::ScreenPositionOfIndex(r.index)) << r.index;
        EXPECT_EQ(r.index, GQUIAnchorPoints::IndexOfScreenPosition(r.screen)) << r.index;
    }
    // 3 is the flags 1 and 2 together and 0 is no flag at all; neither names a single anchor, so
    // both give -1. The positions 9 and -1 lie just outside 0 to 8.
    EXPECT_EQ(-1, GQUIAnchorPoints::IndexOfFlag(3));
    EXPECT_EQ(-1, GQUIAnchorPoints::IndexOfFlag(0));
    EXPECT_EQ(-1, GQUIAnchorPoints::IndexOfPagePosition(9));
    EXPECT_EQ(-1, GQUIAnchorPoints::IndexOfScreenPosition(-1));
}

TEST_F(GQUIPositionGridTest, ANewGridIsBottomLeftAndAClickOnTheCentreChoosesIt)
{
    AddArtwork();
    GQUIPositionGrid grid;
    QSignalSpy changed(&grid, &GQUIPositionGrid::PositionGridChanged);
    // GetPosition speaks the page numbering, in which 1 is the bottom left, index 6 in the table
    // above.
    EXPECT_EQ(1, grid.GetPosition());
    EXPECT_EQ(6, CheckedIndex(&grid));
    ASSERT_TRUE(ShowActive(&grid));
    // The button takes the size of its 12 × 12 image, with no margin round it.
    EXPECT_EQ(QSize(12, 12), Buttons(&grid)[4]->size());

    QTest::mouseClick(Buttons(&grid)[4], Qt::LeftButton);
    EXPECT_EQ(0, grid.GetPosition());
    EXPECT_EQ(4, CheckedIndex(&grid));
    EXPECT_EQ(1, changed.count());
    // A click on the checked button keeps it checked.
    QTest::mouseClick(Buttons(&grid)[4], Qt::LeftButton);
    EXPECT_EQ(4, CheckedIndex(&grid));
    // The second click changes no position but is still reported, so a listener must cope with a
    // signal that brings the same value.
    EXPECT_EQ(2, changed.count());

    // Setting the position from code moves the check mark without a signal; the count is still 2
    // at the end. Page position 8 is index 7, the bottom middle.
    grid.SetPosition(8);
    EXPECT_EQ(7, CheckedIndex(&grid));
    // A position outside the table is kept and returned as it is, with all nine buttons unchecked.
    grid.SetPosition(9);
    EXPECT_EQ(-1, CheckedIndex(&grid));
    EXPECT_EQ(9, grid.GetPosition());
    EXPECT_EQ(2, changed.count());
}

TEST_F(GQUIPositionGridTest, OnlyTheCheckedCellShowsTheCheckedImage)
{
    AddArtwork();
    GQUIPositionGrid grid;
    ASSERT_TRUE(ShowActive(&grid));
    // Page position 0 is the centre, index 4.
    grid.SetPosition(0);
    const QImage image = grid.grab().toImage();
    SaveScreenshot(&grid, "GQUIPositionGrid");
    const QRect centre = Buttons(&grid)[4]->geometry();
    // The centre holds 144 red pixels and so does the whole picture, so no other cell is red. The
    // grey count, 8 × 144 = 1152, shows the other eight images complete and unclipped.
    EXPECT_EQ(12 * 12, CountPixels(image, centre, Qt::red));
    EXPECT_EQ(12 * 12, CountPixels(image, image.rect(), Qt::red));
    EXPECT_EQ(8 * 12 * 12, CountPixels(image, image.rect(), Qt::gray));
}

TEST_F(GQUIPositionGridTest, WithoutArtworkTheButtonsKeepTheirDefaultSize)
{
    GQUIPositionGrid grid;
    GQUIEditPositionGrid edit;
    ASSERT_TRUE(ShowActive(&grid));
    // Never shown; it supplies the style's own icon size to compare with.
    const QToolButton plain;
    for (QToolButton* button : Buttons(&grid)) {
        // QWIDGETSIZE_MAX is Qt's value for no maximum, so no fixed size was forced on a button
        // without an image.
        EXPECT_EQ(QWIDGETSIZE_MAX, button->maximumWidth());
        EXPECT_GT(button->width(), 0);
    }
    EXPECT_EQ(plain.iconSize(), Buttons(&edit)[0]->iconSize());
    SaveScreenshot(&grid, "GQUIPositionGrid-no-artwork");
}

TEST_F(GQUIPositionGridTest, TheEditGridShowsAndReadsTheChosenAnchorPoint)
{
    AddArtwork();
    // The lock is on before the grid is made, so the first width edit below runs locked.
    GQUIPreferenceBridge::GetInstance().SetPositionLock(true);
    GQUIEditPositionGrid grid;
    QSignalSpy changed(&grid, &GQUIEditPositionGrid::PositionGridChanged);
    ASSERT_TRUE(ShowActive(&grid));
    const QList<GQUIUnitSpinBox*> fields = Fields(&grid);
    ASSERT_EQ(4, fields.size());
    GQUIUnitSpinBox* x = fields[0];
    GQUIUnitSpinBox* y = fields[1];
    GQUIUnitSpinBox* w = fields[2];
    GQUIUnitSpinBox* h = fields[3];

    QTest::mouseClick(Buttons(&grid)[4], Qt::LeftButton);
    // The rectangle is given as left, bottom, right, top. With the centre chosen, X is (10 + 30) /
    // 2 = 20 and Y is (20 + 60) / 2 = 40; the width is 20 and the height 40.
    grid.SetRect(GRectBase<double>(10, 20, 30, 60));
    EXPECT_DOUBLE_EQ(20, x->value());
    EXPECT_DOUBLE_EQ(40, y->value());
    EXPECT_DOUBLE_EQ(20, w->value());
    EXPECT_DOUBLE_EQ(40, h->value());
    // Neither the click on an anchor nor SetRect sends the signal here; the edits below do.
    EXPECT_EQ(0, changed.count());
    SaveScreenshot(&grid, "GQUIEditPositionGrid");

    // The centre moves from 20 to 25 and the width stays 20, so the left edge is 15 and the right
    // edge 35.
    Type(x, QStringLiteral("25"));
    EXPECT_EQ(1, changed.count());
    EXPECT_TRUE(grid.GetRect() == GRectBase<double>(15, 20, 35, 60));

    // Locked, the height keeps the ratio to the last width.
    grid.SetRect(GRectBase<double>(10, 20, 30, 60));
    // The width doubles from 20 to 40, so the height goes from 40 to 80. Both grow round the
    // centre (20, 40), which puts the left and bottom edges at 0. Two fields change, but one
    // signal goes out.
    Type(w, QStringLiteral("40"));
    EXPECT_DOUBLE_EQ(80, h->value());
    EXPECT_TRUE(grid.GetRect() == GRectBase<double>(0, 0, 40, 80));
    EXPECT_EQ(2, changed.count());

    // The lock button writes the bridge; unlocked, the height stays.
    QToolButton* lock = Buttons(&grid)[9];
    QTest::mouseClick(lock, Qt::LeftButton);
    EXPECT_FALSE(GQUIPreferenceBridge::GetInstance().GetPositionLock());
    grid.SetRect(GRectBase<double>(10, 20, 30, 60));
    Type(w, QStringLiteral("40"));
    EXPECT_DOUBLE_EQ(40, h->value());

    // Clicking the checked anchor unchecks it: X shows the left edge, Y is kept, and edits read
    // X and Y as left and bottom.
    grid.SetRect(GRectBase<double>(10, 20, 30, 60));
    QTest::mouseClick(Buttons(&grid)[4], Qt::LeftButton);
    EXPECT_EQ(-1, CheckedIndex(&grid));
    EXPECT_DOUBLE_EQ(10, x->value());
    EXPECT_DOUBLE_EQ(40, y->value());
    // Bottom 5 plus height 40 gives the top edge 45; left 10 plus width 20 gives the right edge
    // 30.
    Type(y, QStringLiteral("5"));
    EXPECT_TRUE(grid.GetRect() == GRectBase<double>(10, 5, 30, 45));
}

TEST_F(GQUIPositionGridTest, EveryAnchorShowsItsPointOfTheRectangle)
{
    AddArtwork();
    GQUIEditPositionGrid grid;
    ASSERT_TRUE(ShowActive(&grid));
    const QList<GQUIUnitSpinBox*> fields = Fields(&grid);
    // (10, 20)-(30, 60): left 10, middle 20, right 30; top 60, middle 40, bottom 20.
    const double xs[3] = {10, 20, 30};
    const double ys[3] = {60, 40, 20};
    for (int index = 0; index < 9; ++index) {
        QTest::mouseClick(Buttons(&grid)[index], Qt::LeftButton);
        // A click on an anchor that is already checked unchecks it, as the test above shows. A
        // second click then checks it again, so the loop need not know where the grid starts.
        if (CheckedIndex(&grid) != index) QTest::mouseClick(Buttons(&grid)[index], Qt::LeftButton);
        ASSERT_EQ(index, CheckedIndex(&grid));
        grid.SetRect(GRectBase<double>(10, 20, 30, 60));
        // The column is index % 3 and the row index / 3: index 5 is column 2, row 1, so X shows 30
        // and Y shows 40.
        EXPECT_DOUBLE_EQ(xs[index % 3], fields[0]->value()) << index;
        EXPECT_DOUBLE_EQ(ys[index / 3], fields[1]->value()) << index;
        // And back: the fields give the same rectangle.
        Type(fields[0], QString::number(xs[index % 3]));
        // Typing the value already shown must not move the rectangle. For index 8, X is the right
        // edge 30, and 30 less the width 20 gives the left edge 10 again.
        EXPECT_TRUE(grid.GetRect() == GRectBase<double>(10, 20, 30, 60)) << index;
    }
}

} // namespace
