/*
 * Drives a progressor through its setters and reads back which changes it announced. The setters
 * store the new state first and then call the virtual hooks, which the recording subclass turns
 * into a log; the order and number of entries is what most tests compare. The console progressor
 * is checked by its captured output instead.
 */
#include "GProgressor.h"

#include "GEncodingTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Logs each notification as a letter and the value it saw: "v5 m10 t".
class RecordingProgressor : public GProgressor
{
public:
    RecordingProgressor() = default;
    RecordingProgressor(const RecordingProgressor& other) = default;
    RecordingProgressor& operator=(const RecordingProgressor& other) = default;

    std::string mLog;

protected:
    void ValueChangedSelf() override { mLog += "v" + std::to_string(GetValue()) + " "; }
    void MaximumChangedSelf() override { mLog += "m" + std::to_string(GetMaximum()) + " "; }
    void SetTextSelf() override { mLog += "t "; }
};

// Texts compare through the encodings, so the suite runs with them started.
class GProgressorTest : public GEncodingTestBase
{
};

TEST_F(GProgressorTest, StartsUnsetAndEmpty)
{
    RecordingProgressor p;
    EXPECT_EQ(p.GetValue(), -1);
    EXPECT_EQ(p.GetMaximum(), -1);
    EXPECT_TRUE(p.GetText().IsEmpty());
}

TEST_F(GProgressorTest, SetValueOnlyRaisesWhileForceValueAlwaysNotifies)
{
    RecordingProgressor p;
    p.SetValue(5);
    p.SetValue(5);   // not greater
    p.SetValue(3);   // lower
    p.SetValue(-7);
    EXPECT_EQ(p.GetValue(), 5);
    p.ForceValue(2);
    p.ForceValue(2);
    p.SetValue(4);
    // The first 5 is logged, while the second 5, the 3 and the -7 don't raise the value.
    // ForceValue logs 2 twice, even unchanged, and lowers the value so that 4 counts as a rise
    // again.
    EXPECT_EQ(p.mLog, "v5 v2 v2 v4 ");
}

TEST_F(GProgressorTest, ResetValueIsSilentAndLetsTheNextSetValueNotify)
{
    RecordingProgressor p;
    p.SetValue(80);
    p.ResetValue();
    EXPECT_EQ(p.GetValue(), -1);
    // 0 is greater than the unset -1 and so notifies; against the earlier 80 it would have been
    // ignored.
    p.SetValue(0);
    EXPECT_EQ(p.mLog, "v80 v0 ");
}

TEST_F(GProgressorTest, SetToMaximumRaisesOnlyAValueBelowIt)
{
    RecordingProgressor p;
    p.SetMaximum(10);
    p.SetToMaximum();
    p.SetToMaximum();  // already there
    // ForceValue doesn't stop at the maximum, so 12 of 10 is kept.
    p.ForceValue(12);
    p.SetToMaximum();  // above it: stays
    EXPECT_EQ(p.GetValue(), 12);
    EXPECT_EQ(p.mLog, "m10 v10 v12 ");
}

TEST_F(GProgressorTest, MaximumAndTextNotifyOnlyWhenChanged)
{
    RecordingProgressor p;
    p.SetMaximum(100);
    p.SetMaximum(100);
    p.SetMaximum(-1);
    p.SetText("Saving");
    p.SetText(GString("Saving", GUTF8Encoding::GetInstance(), false));  // same text, other encoding
    p.SetText("Saving.");
    p.SetText(GString());
    // The repeated maximum and the equal text leave no entry. The three t's are "Saving",
    // "Saving." and the change to the empty text.
    EXPECT_EQ(p.mLog, "m100 m-1 t t t ");
    EXPECT_TRUE(p.GetText().IsEmpty());
}

TEST_F(GProgressorTest, CopiesTakeValueMaximumAndText)
{
    RecordingProgressor p;
    p.SetMaximum(50);
    p.SetValue(20);
    p.SetText("Copying");
    RecordingProgressor copy(p);
    RecordingProgressor assigned;
    // Assigns to an object that already exists, so the assignment operator runs and not the copy
    // constructor.
    assigned = p;
    for (const RecordingProgressor* q : {&copy, &assigned}) {
        EXPECT_EQ(q->GetValue(), 20);
        EXPECT_EQ(q->GetMaximum(), 50);
        EXPECT_TRUE(q->GetText() == GString("Copying"));
    }
}

TEST_F(GProgressorTest, ConsoleProgressorOverwritesThePercentageInPlace)
{
    struct Row { int32_t maximum, value; const char* printed; };
    // The number is 100 * value / maximum, padded to three places: 2 of 3 gives 66, 5 of 1000
    // gives 0, and 25 of 10 gives 250 without a cut at 100. Four backspaces then take the cursor
    // back over the four characters, so the next percentage overwrites them.
    const Row rows[] = {
        {3, 1, " 33%\b\b\b\b"},   // truncated, not rounded
        {3, 2, " 66%\b\b\b\b"},
        {1000, 5, "  0%\b\b\b\b"},
        {200, 200, "100%\b\b\b\b"},
        {10, 25, "250%\b\b\b\b"},
        {0, 5, ""},               // no percentage of nothing
        {-4, 2, ""},              // nor of a negative whole
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.printed);
        // A new progressor for each row, because SetValue would ignore a value not above the
        // previous row's.
        GConsoleProgressor p;
        p.SetMaximum(r.maximum);
        testing::internal::CaptureStdout();
        p.SetValue(r.value);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), r.printed);
    }
}

} // namespace
