#include "GRange.h"
#include "GString.h"
#include "GEncodingTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

namespace {

class GRangeTest : public GEncodingTestBase
{
protected:
    static std::string ToUtf8(const GString& s) { return ::Text(s.GetBuffer(GUTF8Encoding::GetInstance())); }
    static std::string Text(const GRange& range, int32_t offset = 0)
    {
        GString out;
        range.ToString(out, offset);
        return ToUtf8(out);
    }
    static std::string Compact(const GRange& range, int32_t maxSequences)
    {
        GString out;
        range.ToCompactString(out, maxSequences);
        return ToUtf8(out);
    }
    static GRange Of(const char* text)
    {
        GRange range;
        EXPECT_EQ(range.Set(GBuffer(text)), 0) << text;
        return range;
    }
};

TEST_F(GRangeTest, ReadingTexts)
{
    struct Row { const char* text; int32_t result; const char* written; };
    const Row rows[] = {
        {"1-3, 5,8-", 0, "1-3,5,8-"},
        {"7-3", 0, "3-7"},
        {"-", 0, "-"},
        {"-5", 0, "-5"},
        {"--5", 0, "--5"},
        {"2--3", 0, "-3-2"},
        {"1-3;5", 1, ""},
        {"1,,2", 2, "1"},
        {"1,", 2, "1"},
        {"", 2, ""},
        {" \t", 2, ""},
        {"1-2-3", 2, "1-2"},
        {"99999999999", 0, "2147483647"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        GRange range;
        EXPECT_EQ(range.Set(GBuffer(r.text)), r.result);
        EXPECT_EQ(Text(range), r.written);
    }
    GRange kept = Of("4-6");
    EXPECT_EQ(kept.Set(GBuffer("1-3;5")), 1);  // a forbidden character leaves the range as it was
    EXPECT_EQ(Text(kept), "4-6");
    EXPECT_EQ(Text(GRange(GString("1-3,5,8-"))), "1-3,5,8-");
}

TEST_F(GRangeTest, AddingJoinsAndReportsWhatChanged)
{
    struct Row { int32_t a, b, result; const char* after; };
    const Row rows[] = {
        {4, 6, GRange::cNewSequence, "1-9"},
        {2, 8, GRange::cExtended, "1-9"},
        {5, 5, GRange::cNewSequence, "1-3,5,7-9"},
        {2, 2, GRange::cUnchanged, "1-3,7-9"},
        {0, 0, GRange::cNewSequence, "0-3,7-9"},
        {11, 20, GRange::cNewSequence, "1-3,7-9,11-20"},
        {5, 12, GRange::cExtended, "1-3,5-12"},
        {-5, 8, GRange::cExtended, "-5-9"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.after);
        GRange range = Of("1-3,7-9");
        EXPECT_EQ(range.AddRange(r.a, r.b), r.result);
        EXPECT_EQ(Text(range), r.after);
    }
    GRange all;
    all.SetSelectAll();
    EXPECT_EQ(all.Add(5), GRange::cUnchanged);
    EXPECT_EQ(all.GetCount(), 2147483647);
    int32_t first = 0, last = 0;
    all.GetUnion(first, last);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
}

TEST_F(GRangeTest, MatchesASetModelOnRandomSequences)
{
    std::mt19937 random(99);
    for (int round = 0; round < 200; ++round) {
        GRange range;
        std::set<int32_t> model;
        for (int k = 0; k < 12; ++k) {
            const int32_t a = static_cast<int32_t>(random() % 60);
            const int32_t count = static_cast<int32_t>(random() % 7) - 3;
            range.AddSequence(a, count);
            if (count > 0) for (int32_t v = a; v < a + count; ++v) model.insert(v);
            if (count < 0) for (int32_t v = a + count + 1; v <= a; ++v) model.insert(v);
        }
        ASSERT_EQ(range.GetCount(), static_cast<int32_t>(model.size()));
        for (int32_t v = -2; v < 70; ++v) ASSERT_EQ(range.IsInRange(v), model.count(v) == 1) << v;
        // Sequences are maximal: neither end touches a value of the model outside it.
        for (int32_t i = 0; i < range.GetNumOfSequences(); ++i) {
            int32_t first = 0, length = 0;
            range.GetSequence(i, first, length);
            ASSERT_EQ(model.count(first - 1), 0u);
            ASSERT_EQ(model.count(first + length), 0u);
        }
        // The text form reads back to the same range, and intersections agree with the model.
        if (!model.empty()) {
            ASSERT_EQ(Of(Text(range).c_str()), range);
        }
        GRange half = Of("10-30");
        GRange both = range.GetIntersection(half);
        for (int32_t v = -2; v < 70; ++v) ASSERT_EQ(both.IsInRange(v), model.count(v) == 1 && v >= 10 && v <= 30);
    }
}

TEST_F(GRangeTest, NeighboursComparisonsAndWriting)
{
    GRange range = Of("1-3,7-9");
    EXPECT_EQ(range.GetNext(3), 7);
    EXPECT_EQ(range.GetNext(9), 9);
    EXPECT_EQ(range.GetNext(-4), 1);
    EXPECT_EQ(range.GetPrevious(7), 3);
    EXPECT_EQ(range.GetPrevious(1), 1);
    EXPECT_EQ(range.GetPrevious(20), 9);
    EXPECT_EQ(GRange().GetNext(4), 4);

    GRange one = Of("1-3");
    EXPECT_EQ(one.IsInRange(1, 3), GRange::cEqual);
    EXPECT_EQ(one.IsInRange(2, 3), GRange::cContained);
    EXPECT_EQ(one.IsInRange(3, 4), GRange::cNotContained);
    EXPECT_EQ(one.PartialOrderLessThan(range), GRange::cContained);
    EXPECT_EQ(range.PartialOrderLessThan(range), GRange::cEqual);
    EXPECT_EQ(range.PartialOrderLessThan(one), GRange::cNotContained);

    EXPECT_EQ(Text(Of("0-2,4"), 1), "1-3,5");
    EXPECT_EQ(Compact(range, 1), "1...9");
    EXPECT_EQ(Compact(one, 1), "1-3");
    EXPECT_EQ(Text(GRange::cEmptyRange), "");
}

} // namespace
