// QtUISupportLayer/Sources/tests/GQUIDotProgressorTest.cpp - stages, captions, spacing and the
// dots' colours and blinking, on a real X server.
#include "GQUIDotProgressor.h"

#include "GQUITestSupport.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Item states seen here: 0 not reached, 1 current and blinking, 3 error, 4 passed. A refused
// SetStage returns false and leaves the current stage as it was.
TEST(GQUIDotProgressorTest, StagesAdvanceOnlyForwardAndStopAtAnError)
{
    GQUIDotProgressor progressor(nullptr);
    EXPECT_EQ(0, progressor.AddItem(QChar('1'), "Scan", QVariant(10)));
    EXPECT_EQ(1, progressor.AddItem(QChar('2'), "Print", QVariant(20)));
    EXPECT_EQ(QString("Scan"), progressor.GetText(0));
    // With two items, position 2 is just past the end and yields an empty text rather than a
    // failure.
    EXPECT_EQ(QString(), progressor.GetText(2));
    EXPECT_EQ(QVariant(10), progressor.GetData(0, Qt::UserRole));
    EXPECT_EQ(256, int(Qt::UserRole));
    // The value is held under Qt::UserRole alone. Another role or a position out of range gives an
    // invalid QVariant, and FindData gives -1 for a wrong role as for an unknown value.
    EXPECT_FALSE(progressor.GetData(0, Qt::DisplayRole).isValid());
    EXPECT_FALSE(progressor.GetData(-1, Qt::UserRole).isValid());
    EXPECT_EQ(1, progressor.FindData(QVariant(20), Qt::UserRole));
    EXPECT_EQ(-1, progressor.FindData(QVariant(20), Qt::DisplayRole));
    EXPECT_EQ(-1, progressor.FindData(QVariant(30), Qt::UserRole));

    QSignalSpy spy(&progressor, &GQUIDotProgressor::StageChanged);
    struct Step
    {
        int position;
        bool accepted;
        int current;
    };
    // The first step goes from -1 to 0. Then 0 is refused as already current, 2 as past the last
    // of the two items and -1 as no item, so just one StageChanged is counted below.
    for (const Step s : {Step{0, true, 0}, Step{0, false, 0}, Step{2, false, 0}, Step{-1, false, 0}}) {
        EXPECT_EQ(s.accepted, progressor.SetStage(s.position)) << s.position;
        EXPECT_EQ(s.current, progressor.GetCurrentStage());
    }
    EXPECT_EQ(1, spy.count());
    EXPECT_EQ(1, progressor.GetItem(0)->GetState());
    EXPECT_TRUE(progressor.GetItem(0)->IsBlinking());
    EXPECT_EQ(QString("Scan"), progressor.GetCaptionLabel()->text());

    // The error ends the blinking and holds the progressor where it is: stage 1 would be the next
    // one, yet it is refused until Reset.
    progressor.SetCurrentState(3);
    EXPECT_FALSE(progressor.GetItem(0)->IsBlinking());
    EXPECT_FALSE(progressor.SetStage(1));
    EXPECT_EQ(0, progressor.GetCurrentStage());
    EXPECT_EQ(3, progressor.GetItem(0)->GetState());

    // Reset takes the current stage back to -1 and the dots to state 0, which also lifts the block
    // left by the error.
    progressor.Reset();
    EXPECT_EQ(-1, progressor.GetCurrentStage());
    EXPECT_EQ(0, progressor.GetItem(0)->GetState());
    EXPECT_TRUE(progressor.SetStage(0));
    EXPECT_TRUE(progressor.SetStage(1));
    // Moving on to stage 1 turns the stage left behind from current (1) to passed (4).
    EXPECT_EQ(4, progressor.GetItem(0)->GetState());
    EXPECT_EQ(1, progressor.GetItem(1)->GetState());
    EXPECT_EQ(QString("Print"), progressor.GetCaptionLabel()->text());
    // The count stood at 1 before the error was set; the error, Reset and the two accepted stages
    // together bring it to 4.
    EXPECT_EQ(4, spy.count());

    // Without the grid no stage can be added.
    GQUIDotProgressor bare(nullptr);
    // Deleting a layout detaches it from its widget, so layout() is null when AddItem runs and it
    // answers -1.
    delete bare.layout();
    EXPECT_EQ(-1, bare.AddItem(QChar('x'), "x", QVariant()));
}

TEST(GQUIDotProgressorTest, AWideCaptionMovesAllCaptionsIntoTheSharedLabel)
{
    GQUIDotProgressor progressor(nullptr);
    progressor.AddItem(QChar('1'), "A", QVariant());
    // While the captions are narrow the tool tip stays empty; it is filled only once the captions
    // have moved.
    EXPECT_TRUE(progressor.GetItem(0)->toolTip().isEmpty());
    // A caption wider than 120 pixels in any usual font.
    const QString wide = QString("Preparing every page for the press");
    // Guards the premise: in a font that drew this text narrower, the checks below would fail for
    // a reason that has nothing to do with the progressor.
    ASSERT_GT(QFontMetrics(progressor.font()).horizontalAdvance(wide), 120);
    progressor.AddItem(QChar('2'), wide, QVariant());
    EXPECT_FALSE(progressor.GetCaptionLabel()->isHidden());
    // The move works backwards as well: item 0 was added before the wide caption and still gets
    // its own caption as tool tip.
    EXPECT_EQ(QString("A"), progressor.GetItem(0)->toolTip());
    EXPECT_EQ(wide, progressor.GetItem(1)->toolTip());
    // Once moved, the captions stay moved: the narrow "C" added afterwards has its caption in the
    // tool tip too.
    progressor.AddItem(QChar('3'), "C", QVariant());
    EXPECT_EQ(QString("C"), progressor.GetItem(2)->toolTip());
    ASSERT_TRUE(progressor.SetStage(1));
    EXPECT_EQ(wide, progressor.GetCaptionLabel()->text());
    ASSERT_TRUE(ShowActive(&progressor));
    SaveScreenshot(&progressor, "GQUIDotProgressor-shared-caption");
}

TEST(GQUIDotProgressorTest, SpacingAndDotSize)
{
    struct Case
    {
        QList<int> widths;
        int spacing;
    };
    // A single dot has no neighbour and gets 0. Narrowing the middle width of {48, 40, 48} to 32
    // takes the spacing from 8 to 0.
    for (const Case& c : {Case{{40, 40}, 8}, Case{{48, 32, 48}, 0}, Case{{40}, 0}, Case{{48, 40, 48}, 8}})
        EXPECT_EQ(c.spacing, GQUIDotProgressor::SpacingFor(c.widths)) << c.widths.size();
    GQUIDotProgressor progressor(nullptr);
    progressor.AddItem(QChar('1'), "", QVariant());
    progressor.AddItem(QChar('2'), "", QVariant());
    // The spacing reaches the real grid as items are added: two items with empty captions get the
    // same 8 as the widths {40, 40}.
    EXPECT_EQ(8, qobject_cast<QGridLayout*>(progressor.layout())->horizontalSpacing());

    GQUIDotProgressItem item(QChar('x'), "x", nullptr);
    item.SetDotSize(20, 50);
    // The values 20 and 50 do not come back as given: the dot ends up 50 wide and 32 high.
    EXPECT_EQ(QSize(50, 32), item.GetDotSize());
}

TEST(GQUIDotProgressorTest, DotsShowTheirStateAndTheCurrentOneBlinks)
{
    GQUIDotProgressor progressor(nullptr);
    // The first letter of each caption serves as the dot's symbol.
    for (const char* caption : {"Open", "Check", "Print", "Done"}) progressor.AddItem(QChar(caption[0]), caption, QVariant());
    ASSERT_TRUE(progressor.SetStage(0));
    ASSERT_TRUE(progressor.SetStage(1));
    progressor.SetCurrentState(3);
    ASSERT_TRUE(ShowActive(&progressor));
    SaveScreenshot(&progressor, "GQUIDotProgressor");

    // The error dot's centre band is red beside its symbol; the done one dark green.
    GQUIDotProgressItem* error = progressor.GetItem(1);
    const QImage errorImage = error->grab().toImage();
    // The dot sits above the caption, so one text line and 4 pixels are taken off the height
    // before halving: at height 60 and a 16 pixel font the centre is at y = 20. The band reaches
    // 12 pixels to each side, past the symbol drawn in the middle.
    const QPoint centre((error->width()) / 2, (error->height() - QFontMetrics(error->font()).height() - 4) / 2);
    EXPECT_GT(CountPixels(errorImage, QRect(centre - QPoint(12, 2), QSize(25, 5)), QColor(Qt::red)), 0);
    const QImage doneImage = progressor.GetItem(0)->grab().toImage();
    EXPECT_GT(CountPixels(doneImage, doneImage.rect(), QColor(Qt::darkGreen)), 20);
    EXPECT_EQ(0, CountPixels(doneImage, doneImage.rect(), QColor(Qt::red)));

    // The blinking stage alternates between grey and green: two grabs half a period apart differ.
    progressor.Reset();
    // Stages may be skipped going forward: after Reset the progressor goes straight from -1 to 2.
    ASSERT_TRUE(progressor.SetStage(2));
    GQUIDotProgressItem* current = progressor.GetItem(2);
    // A second "current" restarts the blink instead of freezing it.
    progressor.SetCurrentState(1);
    EXPECT_TRUE(current->IsBlinking());
    const QImage first = current->grab().toImage();
    // qWait keeps the event loop running, so the blink timer can fire meanwhile; a plain sleep
    // would leave both grabs alike.
    QTest::qWait(550);
    const QImage second = current->grab().toImage();
    EXPECT_NE(first, second);
    // Either grab may have caught the green phase, so the pixels of both are added up.
    const int greens = CountPixels(first, first.rect(), QColor(Qt::green)) + CountPixels(second, second.rect(), QColor(Qt::green));
    EXPECT_GT(greens, 20);
}

} // namespace
