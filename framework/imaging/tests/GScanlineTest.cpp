/*
 * Checks the window of image rows that GScanlineCache moves over a source, and how GScanline reads
 * and writes samples. A test initializes the cache with a source and an image size, sets edges or
 * decoding if it needs them, and then asks for row ranges with BuildCache. Several tests run with
 * a source that lends its own memory and with one that is read, and expect the same rows both
 * ways.
 */
#include "GScanline.h"

#include "GImageTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// One component, one byte per sample; pixel x of row y is 10 * y + x + 1, so no sample is 0.
std::vector<uint8_t> Rows(int32_t width, int32_t height)
{
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) bytes.push_back(static_cast<uint8_t>(10 * y + x + 1));
    return bytes;
}

// The image row each window row holds, read from its first stored pixel.
std::vector<int> HeldRows(const GScanlineCache& cache)
{
    std::vector<int> rows;
    for (int32_t i = 0; i < cache.NrLines(); ++i) {
        const uint32_t v = cache.Get(i).Get(0, 0);
        // The first pixel of row y is 10 * y + 1, so 21 gives row 2. A first sample of 0 marks a
        // row the source had no bytes for, shown as -1.
        rows.push_back(v == 0 ? -1 : static_cast<int>((v - 1) / 10));
    }
    return rows;
}

} // namespace

TEST(GScanlineTest, EdgesRepeatTheOuterPixels)
{
    struct Case
    {
        int32_t width, left, right;
        std::vector<uint32_t> pixels;
    };
    // Each list has left + width + right samples. Width 2 with 1 on the left and 2 on the right
    // gives 1, then 1 2, then 2 2.
    const Case cases[] = {
        {1, 2, 2, {1, 1, 1, 1, 1}},
        {2, 1, 2, {1, 1, 2, 2, 2}},
        {4, 1, 1, {1, 1, 2, 3, 4, 4}},
        {3, 0, 0, {1, 2, 3}},
    };
    for (const bool lends : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(lends ? "lent" : "read");
        GCountingSource source(Rows(c.width, 1), true, lends);
        GScanlineCache cache;
        cache.Initialize(&source, GSizeBase<int32_t>(c.width, 1), 1, 1);
        cache.SetEdgeSizes(c.left, c.right);
        cache.BuildCache(0, 0);
        std::vector<uint32_t> got;
        for (int32_t i = 0; i < cache.Get(0).GetSampleCount(); ++i) got.push_back(cache.Get(0).Get(i, 0));
        EXPECT_EQ(got, c.pixels) << "width " << c.width;
    }
}

TEST(GScanlineTest, WindowReadsEachSourceRowOnce)
{
    // Each step: the window asked for, the rows then held and the source rows consumed so far.
    struct Step
    {
        int32_t first, last;
        std::vector<int> held;
        size_t consumed;
    };
    // Rows outside the image repeat the nearest one, and rows passed over still count as consumed:
    // 5..5 takes 6 rows, and the jump from 0..2 to 6..8 goes past 3, 4 and 5 and ends at 9.
    // Sliding from -2..2 to -1..3 reads one new row. No run asks for an earlier window than
    // before.
    const std::vector<std::vector<Step>> runs = {
        {{-2, 2, {0, 0, 0, 1, 2}, 3}, {-2, 2, {0, 0, 0, 1, 2}, 3}, {-1, 3, {0, 0, 1, 2, 3}, 4}},
        {{5, 5, {5}, 6}, {5, 5, {5}, 6}},
        {{7, 11, {7, 8, 9, 9, 9}, 10}, {8, 12, {8, 9, 9, 9, 9}, 10}},
        {{0, 2, {0, 1, 2}, 3}, {6, 8, {6, 7, 8}, 9}},
    };
    for (const bool lends : {false, true})
    for (const std::vector<Step>& run : runs) {
        SCOPED_TRACE(lends ? "lent" : "read");
        GCountingSource source(Rows(4, 10), true, lends);
        GScanlineCache cache;
        cache.Initialize(&source, GSizeBase<int32_t>(4, 10), 1, 1);
        for (const Step& s : run) {
            cache.BuildCache(s.first, s.last);
            EXPECT_EQ(HeldRows(cache), s.held) << s.first << ".." << s.last;
            EXPECT_EQ(source.GetConsumed(), s.consumed * 4) << s.first << ".." << s.last;
        }
    }
}

TEST(GScanlineTest, ShortSourceGivesZeroRowsAndACopyIsDeep)
{
    std::vector<uint8_t> bytes = Rows(4, 3);
    bytes.push_back(99);  // row 3 is cut after one pixel
    for (const bool lends : {false, true}) {
        SCOPED_TRACE(lends ? "lent" : "read");
        GCountingSource source(bytes, true, lends);
        GScanlineCache cache;
        cache.Initialize(&source, GSizeBase<int32_t>(4, 5), 1, 1);
        cache.BuildCache(0, 4);
        // Row 3 starts with 99, and (99 - 1) / 10 gives the 9; its other pixels are filled with 0.
        // Row 4 has no bytes at all and gives -1.
        EXPECT_EQ(HeldRows(cache), (std::vector<int>{0, 1, 2, 9, -1}));
        EXPECT_EQ(cache.Get(3).Get(1, 0), 0u);
        EXPECT_EQ(cache.Get(4).Get(3, 0), 0u);
        // Even a lending source can't serve the cut row in place, as the zeros behind its one byte
        // need memory outside the source.
        EXPECT_FALSE(source.Holds(cache.Get(3).GetBytes()));

        GScanlineCache copy(cache);
        cache.BuildCache(2, 4);
        EXPECT_EQ(copy.NrLines(), 5);
        EXPECT_EQ(copy.Get(0).Get(0, 0), 1u);
        for (int32_t i = 0; i < copy.NrLines(); ++i) EXPECT_FALSE(source.Holds(copy.Get(i).GetBytes())) << i;
    }
}

TEST(GScanlineTest, RowsWithoutEdgesAreReadWhereTheSourceHoldsThem)
{
    // Three rows of two 16-bit samples: the bytes and the decoded samples, lent or read.
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    for (const bool decode : {true, false})
    for (const int32_t left : {0, 1}) {
        SCOPED_TRACE(left);
        GCountingSource lender(bytes, true, true), reader(bytes);
        GScanlineCache lent, read;
        for (auto [cache, source] : {std::pair{&lent, &lender}, std::pair{&read, &reader}}) {
            cache->Initialize(source, GSizeBase<int32_t>(2, 3), 1, 2);
            cache->SetEdgeSizes(left, 0);
            cache->SetDecoding(decode);
            cache->BuildCache(-1, 3);
        }
        ASSERT_EQ(lent.NrLines(), 5);
        for (int32_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const GScanline& a = lent.Get(i);
            const GScanline& b = read.Get(i);
            ASSERT_EQ(a.GetByteCount(), b.GetByteCount());
            EXPECT_EQ(std::vector<uint8_t>(a.GetBytes(), a.GetBytes() + a.GetByteCount()),
                      std::vector<uint8_t>(b.GetBytes(), b.GetBytes() + b.GetByteCount()));
            EXPECT_EQ(a.GetSampleCount(), b.GetSampleCount());
            for (int32_t x = 0; x < a.GetSampleCount(); ++x) EXPECT_EQ(a.Get(x, 0), b.Get(x, 0));
            // The rows above and the three image rows are the source's bytes; the bottom copy is not.
            EXPECT_EQ(lender.Holds(a.GetBytes()), left == 0 && i < 4);
        }
        // A copy owns its rows: the source may go before it.
        const GScanlineCache copy(lent);
        for (int32_t i = 0; i < 5; ++i) EXPECT_FALSE(lender.Holds(copy.Get(i).GetBytes()));
        EXPECT_EQ(copy.Get(2).GetBytes()[2 * left + 3], 8);
    }
}

TEST(GScanlineTest, SamplesAreBigEndian)
{
    GBuffer row;
    row.SetLength(8);
    // Writes into row itself, so both writers fill one buffer: the 16-bit samples take bytes 0 to
    // 3, and sample 1 of the 32-bit writer takes bytes 4 to 7.
    GScanline writer16(row, 2, 1);
    writer16.Set(0, 0, 0x1234);
    writer16.Set(1, 0, 0xABCDEF);  // only the low 16 bits
    GScanline writer32(row, 4, 1);
    writer32.Set(1, 0, 0x89ABCDEF);
    EXPECT_EQ(row[0], 0x12);
    EXPECT_EQ(row[1], 0x34);
    EXPECT_EQ(row[2], 0xCD);
    EXPECT_EQ(row[3], 0xEF);
    EXPECT_EQ(row[4], 0x89);
    EXPECT_EQ(row[7], 0xEF);

    GScanline reader(2, 2);
    reader.SetData(row);
    EXPECT_EQ(reader.GetSampleCount(), 4);
    EXPECT_EQ(reader.Get(0, 0), 4660u);
    EXPECT_EQ(reader.Get(1, 1), 0xCDEFu);
    GScanline reader32(4, 1);
    reader32.SetData(row);
    EXPECT_EQ(reader32.Get(1, 0), 0x89ABCDEFu);
}

TEST(GScanlineTest, RowsLeavingTheWindowServeAgainOnlyForTheSameLayout)
{
    // A window that moved on holds rows for reuse; after taking another cache's 16-bit layout
    // every new row still decodes two bytes per sample.
    const std::vector<uint8_t> narrow = Rows(4, 6);
    GCountingSource first(narrow);
    GScanlineCache cache;
    cache.Initialize(&first, GSizeBase<int32_t>(4, 6), 1, 1);
    cache.BuildCache(0, 3);
    cache.BuildCache(3, 3);
    EXPECT_EQ(HeldRows(cache), (std::vector<int>{3}));

    // Two 16-bit samples take 4 bytes, as much as the four 8-bit ones above. Rows kept from the
    // first image would thus have the right size but the wrong layout, so size alone can't decide
    // whether a row may serve again.
    const std::vector<uint8_t> wide = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C};
    GCountingSource second(wide);
    GScanlineCache other;
    other.Initialize(&second, GSizeBase<int32_t>(2, 3), 1, 2);
    other.BuildCache(0, 0);
    // Brings the other cache's source and layout along. Row 0 of that source is already consumed,
    // so rows 1 and 2 are the next to be read.
    cache = other;
    cache.BuildCache(1, 2);
    for (int32_t i = 0; i < 2; ++i) {
        ASSERT_EQ(cache.Get(i).GetSampleCount(), 2) << i;
        EXPECT_EQ(cache.Get(i).Get(1, 0), 0x0708u + 0x0404u * i) << i;
    }
}
