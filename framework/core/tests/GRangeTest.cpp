/*
 * Checks a set of 32-bit integers kept as sorted, separate sequences: reading and writing its
 * text, adding, intersecting, comparing and stepping to neighbours. Most tests build a range from
 * text with Of, change it and compare the text written back, so parser and writer check each
 * other. The random test compares against std::set instead. Much of the rest concerns the ends of
 * the 32-bit range, where lengths and counts no longer fit and are capped at INT32_MAX.
 */
#include "GRange.h"
#include "GString.h"
#include "GEncodingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <set>
#include <string>

namespace {

class GRangeTest : public GEncodingTestBase
{
protected:
    // The qualified ::Text is needed because the member Text hides the free function of that name.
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
    // A text that doesn't read is reported, but the test goes on with whatever Set left in the
    // range.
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
    // Result 1 means a forbidden character and 2 a malformed text. With 2 the sequences read
    // before the error stay, so "1-2-3" leaves 1-2. A leading dash followed by a number is a sign,
    // so "-5" is one value, while "--5" runs from the open start to -5. Reversed ends are swapped,
    // and a number too large becomes 2147483647.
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
    // In these rows cExtended means that the new values overlap a sequence. Values that merely
    // adjoin one are joined to it but reported as cNewSequence: 4 to 6 closes the gap between 1-3
    // and 7-9 and yields the single sequence 1-9.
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
    // With everything selected there are no finite ends to give, and both come back as -1.
    all.GetUnion(first, last);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
}

TEST_F(GRangeTest, MatchesASetModelOnRandomSequences)
{
    // The fixed seed gives the same sequences on every run, so a failure can be repeated.
    std::mt19937 random(99);
    for (int round = 0; round < 200; ++round) {
        GRange range;
        std::set<int32_t> model;
        for (int k = 0; k < 12; ++k) {
            const int32_t a = static_cast<int32_t>(random() % 60);
            // Runs from -3 to 3. A negative count goes down from a, including it: a = 10 with -3
            // adds 8, 9 and 10. A count of 0 adds nothing.
            const int32_t count = static_cast<int32_t>(random() % 7) - 3;
            range.AddSequence(a, count);
            if (count > 0) for (int32_t v = a; v < a + count; ++v) model.insert(v);
            if (count < 0) for (int32_t v = a + count + 1; v <= a; ++v) model.insert(v);
        }
        ASSERT_EQ(range.GetCount(), static_cast<int32_t>(model.size()));
        // Values drawn lie between -2 (0 with count -3) and 61 (59 with count 3), so the loop also
        // covers places beyond them.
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
            // The empty range is left out because its text is empty, which Set answers with 2.
            ASSERT_EQ(Of(Text(range).c_str()), range);
        }
        GRange half = Of("10-30");
        GRange both = range.GetIntersection(half);
        for (int32_t v = -2; v < 70; ++v) ASSERT_EQ(both.IsInRange(v), model.count(v) == 1 && v >= 10 && v <= 30);
    }
}

TEST_F(GRangeTest, SequencesOfMoreValuesThanA32BitLength)
{
    // Texts as short as "-" or "--0" hold 2^31 values or more.
    struct Row { const char* text; int32_t first, length, count; };
    // The open ends are -2147483647 and 2147483646. "0-" therefore holds exactly INT32_MAX values
    // and "1-" one fewer, while "--0" holds 2^31 and is capped.
    const Row rows[] = {
        {"-", GRange::cOpenStart, INT32_MAX, INT32_MAX},
        {"--0", GRange::cOpenStart, INT32_MAX, INT32_MAX},
        {"--1", GRange::cOpenStart, INT32_MAX, INT32_MAX},
        {"0-", 0, INT32_MAX, INT32_MAX},
        {"1-", 1, INT32_MAX - 1, INT32_MAX - 1},
        {"-2147483647-2147483647", GRange::cOpenStart, INT32_MAX, INT32_MAX},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const GRange range = Of(r.text);
        // Starts from 7, a value no row expects, so an output that isn't written shows up.
        int32_t first = 7, length = 7;
        range.GetSequence(0, first, length);
        EXPECT_EQ(first, r.first);
        EXPECT_EQ(length, r.length);
        EXPECT_EQ(range.GetCount(), r.count);
        // Adding the range adds the same set, alone or over other sequences.
        GRange copy;
        EXPECT_EQ(copy.Add(range), GRange::cNewSequence);
        EXPECT_EQ(copy, range);
        GRange over = Of("-9,-3,2,40");
        over.Add(range);
        EXPECT_EQ(over.GetIntersection(range), range);
        for (int32_t v : {-9, -3, 2, 40}) EXPECT_TRUE(over.IsInRange(v)) << v;
        // The four extra values count unless the range already has them. For "1-" that is
        // 2147483646 + 4 - 2 = 2147483648, which is why the sum is made in 64 bits before the cap.
        EXPECT_EQ(over.GetCount(), std::min<int64_t>(INT32_MAX, int64_t(range.GetCount()) + 4 -
                                                                  range.GetIntersection(Of("-9,-3,2,40")).GetCount()));
    }
    GRange tail;
    // 1000 values from here would end at 2147483999, so the sequence is cut at INT32_MAX. The
    // downward one below is cut at INT32_MIN.
    EXPECT_EQ(tail.AddSequence(2147483000, 1000), GRange::cNewSequence);
    EXPECT_EQ(Text(tail), "2147483000-2147483647");
    EXPECT_EQ(tail.AddSequence(-2147483000, -1000), GRange::cNewSequence);
    EXPECT_EQ(Text(tail), "-2147483648--2147483000,2147483000-2147483647");
    GRange all;
    all.SetSelectAll();
    // There is no value after INT32_MAX to step to, so the argument comes back, as for any value
    // without a next one.
    EXPECT_EQ(all.GetNext(INT32_MAX), INT32_MAX);
    EXPECT_EQ(all.GetPrevious(INT32_MIN), INT32_MIN);
    // The offset is added in more than 32 bits: 5 + 2147483647 is written in full and doesn't
    // wrap.
    EXPECT_EQ(Text(Of("5"), INT32_MAX), "2147483652");
}

TEST_F(GRangeTest, TheTextFormReadsBackToTheSameRange)
{
    struct Row { int32_t first, last; const char* written; };
    // The open start is written as a bare dash where that can be read back. Up to 5 it can't be,
    // because "-5" is the single value -5, so the number is spelled out; up to -5 or 0 the form
    // "--5" or "--0" is clear.
    const Row rows[] = {
        {GRange::cOpenStart, GRange::cOpenEnd, "-"},
        {GRange::cOpenStart, -5, "--5"},
        {GRange::cOpenStart, 0, "--0"},
        {GRange::cOpenStart, 5, "-2147483647-5"},
        {GRange::cOpenStart, INT32_MAX, "-2147483647-2147483647"},
        {GRange::cOpenStart, GRange::cOpenStart, "-2147483647"},
        {GRange::cOpenStart + 1, 0, "-2147483646-0"},
        {-5, GRange::cOpenEnd, "-5-"},
        {-5, -3, "-5--3"},
        {GRange::cOpenEnd, GRange::cOpenEnd, "2147483646"},
        {GRange::cOpenEnd, INT32_MAX, "2147483646-2147483647"},
        {0, 0, "0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.written);
        GRange range;
        range.AddRange(r.first, r.last);
        EXPECT_EQ(Text(range), r.written);
        EXPECT_EQ(Of(r.written), range);
        // For a range that ends at the open end, INT32_MAX adjoins it and moves the end one
        // further. A trailing dash would then lose that last value, so the text has to spell out
        // the number.
        GRange more = range;
        more.Add(INT32_MAX);
        EXPECT_EQ(Of(Text(more).c_str()), more) << Text(more);
    }
    GRange two;
    two.Add(GRange::cOpenStart);
    two.Add(3);
    EXPECT_EQ(Text(two), "-2147483647,3");
    // -2147483648 has no text: it is written, and read back as the open start.
    GRange lowest;
    lowest.Add(INT32_MIN);
    EXPECT_EQ(Text(lowest), "-2147483648");
    EXPECT_EQ(Of("-2147483648"), Of("-2147483647"));
}

TEST_F(GRangeTest, NeighboursComparisonsAndWriting)
{
    GRange range = Of("1-3,7-9");
    // The argument needn't be in the range: -4 leads to 1, and 20 leads back to 9. Without a
    // neighbour on that side the argument itself is returned, as for 9 and 1.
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
    // Partly inside is not enough: 3 is in the range but 4 isn't.
    EXPECT_EQ(one.IsInRange(3, 4), GRange::cNotContained);
    // The order is set inclusion, so 1-3 comes before 1-3,7-9 but not the reverse.
    EXPECT_EQ(one.PartialOrderLessThan(range), GRange::cContained);
    EXPECT_EQ(range.PartialOrderLessThan(range), GRange::cEqual);
    EXPECT_EQ(range.PartialOrderLessThan(one), GRange::cNotContained);

    EXPECT_EQ(Text(Of("0-2,4"), 1), "1-3,5");
    // Two sequences exceed the limit of 1, so just the lowest and highest value are written. A
    // single sequence fits and keeps its normal form.
    EXPECT_EQ(Compact(range, 1), "1...9");
    EXPECT_EQ(Compact(one, 1), "1-3");
    EXPECT_EQ(Text(GRange::cEmptyRange), "");
    EXPECT_EQ(Compact(GRange::cEmptyRange, -1), "");  // no span to read
    EXPECT_EQ(Compact(range, -1), "1...9");
}

} // namespace
