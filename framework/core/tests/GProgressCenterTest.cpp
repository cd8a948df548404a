/*
 * Opens nested GProgress scopes on an installed centre and checks the total they add up to and the
 * values the progressor shows. A scope's weight is its share of the scope around it, and closing
 * it adds that share and moves the display to the total times the maximum. Each thread has its own
 * stack of scopes, but the installed centre and its progressor are shared. Installing hands over
 * ownership: the centre deletes its progressor, and SetInstance deletes the centre it replaces.
 */
#include "GProgressCenter.h"

#include "GException.h"
#include "GProgress.h"
#include "GProgressor.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// Logs each value it is set to; tells a flag when it is deleted.
class RecordingProgressor : public GProgressor
{
public:
    explicit RecordingProgressor(bool* deleted = nullptr) : mDeleted(deleted) { SetMaximum(1000); }
    ~RecordingProgressor() override
    {
        if (mDeleted) *mDeleted = true;
    }
    std::string mLog;

protected:
    void ValueChangedSelf() override { mLog += std::to_string(GetValue()) + " "; }

private:
    bool* mDeleted;
};

class WatchedDummyCenter : public GDummyProgressCenter
{
public:
    explicit WatchedDummyCenter(bool* deleted) : mDeleted(deleted) {}

protected:
    // Protected, so a test can't delete the centre itself; the flag is set when SetInstance
    // deletes it through the base class.
    ~WatchedDummyCenter() override { *mDeleted = true; }

private:
    bool* mDeleted;
};

// Installs a default centre with a recording progressor (maximum 1000) for the test.
class GProgressCenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mCenter = new GDefaultProgressCenter;
        mProgressor = new RecordingProgressor;
        // From here the centre owns the progressor, and after SetInstance the centre is owned too.
        // TearDown therefore deletes both with one SetInstance(nullptr), and the fixture's raw
        // pointers only observe.
        mCenter->SetProgressor(mProgressor);
        GProgressCenter::SetInstance(mCenter);
    }
    void TearDown() override { GProgressCenter::SetInstance(nullptr); }

    GDefaultProgressCenter* mCenter = nullptr;
    RecordingProgressor* mProgressor = nullptr;
};

TEST_F(GProgressCenterTest, NestedWeightsAddUpToTheTotal)
{
    EXPECT_EQ(mCenter->GetTotalProgress(), 1.0);  // nothing open
    {
        GProgress whole(1.0);
        // An open outermost scope with nothing done counts as 0, while an empty stack counts as 1.
        EXPECT_EQ(mCenter->GetTotalProgress(), 0.0);
        { GProgress first(0.5); }
        EXPECT_EQ(mCenter->GetTotalProgress(), 0.5);
        {
            GProgress second(0.5);
            { GProgress part(0.25); }
            // 0.5 from the first scope plus 0.25 of the second scope's 0.5 gives 0.625, shown as
            // 625 of 1000.
            EXPECT_EQ(mCenter->GetTotalProgress(), 0.625);
            EXPECT_EQ(mProgressor->GetValue(), 625);
        }
        EXPECT_EQ(mCenter->GetTotalProgress(), 1.0);
    }
    // The outermost Stop empties the stack: the total is 1, the display at its maximum.
    EXPECT_EQ(mCenter->GetTotalProgress(), 1.0);
    // No 0 comes first, because opening a scope doesn't move the display. 1000 appears once:
    // closing the second scope reaches it, and the outermost Stop then finds the value already
    // there.
    EXPECT_EQ(mProgressor->mLog, "500 625 1000 ");
}

TEST_F(GProgressCenterTest, OuterWeightScalesTheWhole)
{
    GProgress whole(0.5);
    { GProgress half(0.5); }
    // The outermost weight counts as well: 0.5 * 0.5 = 0.25.
    EXPECT_EQ(mCenter->GetTotalProgress(), 0.25);
    EXPECT_EQ(mProgressor->GetValue(), 250);
}

TEST_F(GProgressCenterTest, DoneIsCutToOne)
{
    GProgress whole(1.0);
    {
        GProgress parent(0.5);
        // Each pass opens and closes a child, so the parent is offered 3 * 0.5 = 1.5 of its own
        // work.
        for (int i = 0; i < 3; ++i) GProgress child(0.5);
        EXPECT_EQ(mCenter->GetTotalProgress(), 0.5);  // the parent counts as done, not as 1.5
    }
    { GProgress rest(0.25); }
    EXPECT_EQ(mCenter->GetTotalProgress(), 0.75);
}

TEST_F(GProgressCenterTest, AbortThrowsFromTheNextStartOnceAndLeavesTheStack)
{
    GProgress whole(1.0);
    { GProgress part(0.5); }
    mCenter->Abort();
    // A constructor that throws gets no destructor call, so no Stop would remove an entry pushed
    // by this Start. The total of 0.75 further down shows that none was left: the next scope still
    // adds its 0.25 to the outermost one.
    EXPECT_THROW(GProgress(0.25), GAbortException);
    EXPECT_EQ(mCenter->GetTotalProgress(), 0.5);
    EXPECT_NO_THROW(mCenter->ThrowIfAborted());  // the abort was used up
    { GProgress next(0.25); }
    EXPECT_EQ(mCenter->GetTotalProgress(), 0.75);

    mCenter->Abort();
    EXPECT_THROW(mCenter->ThrowIfAborted(), GAbortException);
    EXPECT_NO_THROW(mCenter->ThrowIfAborted());
}

TEST_F(GProgressCenterTest, ResetLetsTheDisplayStartOver)
{
    { GProgress whole(1.0); }
    EXPECT_EQ(mProgressor->GetValue(), 1000);
    mCenter->Reset();
    EXPECT_EQ(mProgressor->GetValue(), -1);
    {
        GProgress whole(1.0);
        { GProgress part(0.1); }
    }
    // Without the Reset the 100 would be missing, since SetValue ignores a value below the 1000
    // already shown.
    EXPECT_EQ(mProgressor->mLog, "1000 100 1000 ");
}

TEST_F(GProgressCenterTest, EachThreadHasItsOwnStackAndTheDisplayNeverGoesBack)
{
    GProgress mine(1.0);
    { GProgress part(0.25); }
    std::thread other([this] {
        EXPECT_EQ(mCenter->GetTotalProgress(), 1.0);  // this thread has opened nothing
        GProgress theirs(1.0);
        { GProgress part(0.75); }
        EXPECT_EQ(mCenter->GetTotalProgress(), 0.75);
    });
    // Both threads append to the same log string, so this thread waits for the other to end before
    // it moves the display or reads the log.
    other.join();  // its outermost Stop set the display to 1000
    EXPECT_EQ(mCenter->GetTotalProgress(), 0.25);
    { GProgress part(0.25); }
    EXPECT_EQ(mCenter->GetTotalProgress(), 0.5);
    // This thread's second part brings its own total to 0.5, but 500 is below the 1000 already
    // shown and isn't logged.
    EXPECT_EQ(mProgressor->mLog, "250 750 1000 ");
}

TEST_F(GProgressCenterTest, CentreOwnsItsProgressor)
{
    bool firstDeleted = false, secondDeleted = false;
    mCenter->SetProgressor(new RecordingProgressor(&firstDeleted));  // deletes the fixture's
    mProgressor = nullptr;
    mCenter->SetProgressor(new RecordingProgressor(&secondDeleted));
    EXPECT_TRUE(firstDeleted);
    EXPECT_FALSE(secondDeleted);
    mCenter->SetProgressor(nullptr);
    EXPECT_TRUE(secondDeleted);

    // Without a progressor Stop and Reset have nothing to drive.
    mCenter->Reset();
    { GProgress whole(1.0); }
}

TEST_F(GProgressCenterTest, SetInstanceDeletesTheInstalledCentreWithItsProgressor)
{
    bool progressorDeleted = false, centreDeleted = false;
    mCenter->SetProgressor(new RecordingProgressor(&progressorDeleted));
    mProgressor = nullptr;
    // Deletes the fixture's centre, so mCenter must not be used from here on. TearDown later calls
    // SetInstance(nullptr) with nothing installed.
    GProgressCenter::SetInstance(new WatchedDummyCenter(&centreDeleted));
    EXPECT_TRUE(progressorDeleted);
    EXPECT_FALSE(centreDeleted);
    GProgressCenter::SetInstance(nullptr);
    EXPECT_TRUE(centreDeleted);
    EXPECT_EQ(GProgressCenter::GetInstance(), nullptr);
}

TEST_F(GProgressCenterTest, ScopesWithoutACentreDoNothing)
{
    GProgressCenter::SetInstance(nullptr);
    {
        GProgress whole(1.0);
        { GProgress part(0.5); }
    }
    EXPECT_EQ(GProgressCenter::GetInstance(), nullptr);
}

TEST_F(GProgressCenterTest, UnmatchedStopTouchesNothing)
{
    mCenter->Stop();  // nothing started on this thread
    EXPECT_EQ(mCenter->GetTotalProgress(), 1.0);
    {
        GProgress whole(1.0);
        { GProgress half(0.5); }
        // Had the stray Stop left a trace on the stack, this half would not come out as 0.5.
        EXPECT_EQ(mCenter->GetTotalProgress(), 0.5);
    }
    mCenter->Stop();
    EXPECT_EQ(mCenter->GetTotalProgress(), 1.0);
}

TEST_F(GProgressCenterTest, DummyCentreIgnoresEverything)
{
    auto* dummy = new GDummyProgressCenter;
    auto* progressor = new RecordingProgressor;
    dummy->SetProgressor(progressor);
    GProgressCenter::SetInstance(dummy);
    {
        GProgress whole(1.0);
        { GProgress part(0.5); }
    }
    dummy->ThrowIfAborted();
    EXPECT_EQ(progressor->mLog, "");
    // Moves the value away from -1 so that the Reset below has something to undo.
    progressor->SetValue(10);
    dummy->Reset();  // the base's Reset
    EXPECT_EQ(progressor->GetValue(), -1);
}

} // namespace
