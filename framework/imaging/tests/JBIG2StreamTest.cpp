// The segment reader, page composition and the JBIG2 filter, on streams of the test encoder.
#include "GImageTestSupport.h"
#include "JBIG2Fixtures.h"
#include "JBIG2Segment.h"
#include "JBIG2TestSupport.h"

#include <gtest/gtest.h>

namespace {

void Append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

Bytes Page(uint32_t w, uint32_t h, uint8_t flags = 0, uint16_t striping = 0)
{
    return Segment(0, 48, {}, PageInfo(w, h, flags, striping));
}

Bytes Generic(uint32_t number, const TestBitmap& b, uint32_t x, uint32_t y, uint8_t op, uint8_t type = 38,
              int templ = 0, bool mmr = false)
{
    return Segment(number, type, {}, GenericRegionData(b, x, y, op, templ, false, mmr, DefaultGenericAT(templ)));
}

// The page a sequence of regions makes, computed pixel by pixel.
void Draw(TestBitmap& page, const TestBitmap& b, int64_t x, int64_t y, int op)
{
    for (uint32_t j = 0; j < b.height; ++j)
        for (uint32_t i = 0; i < b.width; ++i) {
            const int64_t px = x + i, py = y + j;
            if (px < 0 || py < 0 || px >= page.width || py >= page.height || op > 4) continue;
            const int d = page.Get(px, py), s = b.Get(i, j);
            const int r = op == 0 ? (d | s) : op == 1 ? (d & s) : op == 2 ? (d ^ s) : op == 3 ? 1 - (d ^ s) : s;
            page.Set(uint32_t(px), uint32_t(py), r);
        }
}

JBIG2Bitmap* ToBitmap(const TestBitmap& t)
{
    JBIG2Bitmap* b = JBIG2Bitmap::Create(0, t.width, t.height);
    for (uint32_t y = 0; y < t.height; ++y)
        for (uint32_t x = 0; x < t.width; ++x)
            if (t.Get(x, y)) b->SetPixel(x, y);
    return b;
}

TestBitmap FromBitmap(const JBIG2Bitmap& b)
{
    TestBitmap t(b.GetWidth(), b.GetHeight());
    for (uint32_t y = 0; y < t.height; ++y)
        for (uint32_t x = 0; x < t.width; ++x) t.Set(x, y, b.GetPixel(x, y));
    return t;
}

} // namespace

TEST(JBIG2BitmapTest, CombineMatchesEachOperatorPixelByPixelAtAnyOffset)
{
    const TestBitmap src = MakeTestPage(23, 9, 1);
    const int64_t offsets[][2] = {{0, 0}, {3, 2}, {-5, -3}, {17, 1}, {-22, 0}, {8, -8}, {30, 0}, {0, 12}};
    for (uint32_t op = 0; op < 8; ++op)
        for (const auto& o : offsets) {
            SCOPED_TRACE("op " + std::to_string(op) + " at " + std::to_string(o[0]) + "," + std::to_string(o[1]));
            TestBitmap want = MakeTestPage(29, 11, 2);
            std::unique_ptr<JBIG2Bitmap> dst(ToBitmap(want));
            std::unique_ptr<JBIG2Bitmap> s(ToBitmap(src));
            dst->Combine(*s, o[0], o[1], op);
            Draw(want, src, o[0], o[1], int(op));
            EXPECT_EQ(FromBitmap(*dst), want);
        }
}

TEST(JBIG2BitmapTest, SlicesExpansionAndLimits)
{
    const TestBitmap src = MakeTestPage(20, 10, 3);
    std::unique_ptr<JBIG2Bitmap> b(ToBitmap(src));
    std::unique_ptr<JBIG2Bitmap> slice(b->GetSlice(-3, 4, 12, 9));
    TestBitmap want(12, 9);
    Draw(want, src, 3, -4, 4);
    EXPECT_EQ(FromBitmap(*slice), want);
    ASSERT_TRUE(b->Expand(13, 1));
    EXPECT_EQ(b->GetHeight(), 13u);
    EXPECT_EQ(b->GetPixel(19, 12), 1);
    EXPECT_EQ(b->GetPixel(5, 5), src.Get(5, 5));
    // Sizes are refused before anything is allocated.
    EXPECT_EQ(JBIG2Bitmap::Create(0, 65536, 65536), nullptr);
    EXPECT_EQ(JBIG2Bitmap::Create(0, 0xFFFFFFFFu, 1), nullptr);
    EXPECT_FALSE(b->Expand(0xFFFFFFF0u, 0));
    EXPECT_EQ(b->GetHeight(), 13u);
}

TEST(JBIG2StreamTest, PagesWithoutRegionsGiveTheDefaultPixelAndZeroPadding)
{
    // Width 10: two bytes a row, the six padding bits 0.
    EXPECT_EQ(DecodeJBIG2(Page(10, 2)), (Bytes{0xFF, 0xC0, 0xFF, 0xC0}));
    EXPECT_EQ(DecodeJBIG2(Page(16, 1, 0x04)), (Bytes{0x00, 0x00}));
    EXPECT_EQ(DecodeJBIG2(Page(12, 1, 0x04)), (Bytes{0x00, 0x00}));
}

TEST(JBIG2StreamTest, StreamsWithoutAPageGiveNothing)
{
    EXPECT_TRUE(DecodeJBIG2({}).empty());
    EXPECT_TRUE(DecodeJBIG2(Generic(1, MakeTestPage(8, 8, 1), 0, 0, 0)).empty());
    GCountingSource data(Page(8, 8));
    GJBIG2Decode decoder(data);
    EXPECT_EQ(decoder.CreateClone(), nullptr);
}

TEST(JBIG2StreamTest, ReplaceOverwritesThePageAndOperatorSixLeavesIt)
{
    const TestBitmap region = MakeTestPage(16, 6, 4);
    for (uint8_t op : {4, 6}) {
        SCOPED_TRACE(int(op));
        Bytes s = Page(24, 10, 0x04);
        Append(s, Generic(1, region, 3, 2, op));
        TestBitmap want(24, 10, 1);
        Draw(want, region, 3, 2, op);
        EXPECT_EQ(DecodeJBIG2(s), FilterRows(want));
    }
}

TEST(JBIG2StreamTest, RegionsOfUnknownLengthEndAtTheirRowCount)
{
    // Twelve rows coded of a claimed 40 (or unknown) height; the next segment follows the count.
    const TestBitmap a = MakeTestPage(30, 12, 7), b = MakeTestPage(30, 8, 8);
    for (int mmr = 0; mmr < 2; ++mmr)
        for (uint32_t claimed : {40u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(std::to_string(mmr) + " " + std::to_string(claimed));
            Bytes s = Page(30, 40);
            Append(s, UnknownLengthGenericRegion(1, a, 0, 2, 0, mmr ? 0 : 1, mmr == 0, mmr != 0, claimed));
            Append(s, Generic(2, b, 0, 30, 0));
            TestBitmap want(30, 40);
            Draw(want, a, 0, 2, 0);
            Draw(want, b, 0, 30, 0);
            EXPECT_EQ(DecodeJBIG2(s), FilterRows(want));
        }
}

TEST(JBIG2StreamTest, StripedPagesTakeTheHeightTheirRegionsAndStripesReach)
{
    // Regions reaching row 40 of a page striped by 16.
    const TestBitmap a = MakeTestPage(30, 16, 5), b = MakeTestPage(30, 12, 6);
    Bytes s = Page(30, 0xFFFFFFFFu, 0, 0x8010);
    Append(s, Generic(1, a, 0, 0, 0));
    Append(s, Generic(2, b, 0, 28, 0, 38, 0, true));
    TestBitmap want(30, 40);
    Draw(want, a, 0, 0, 0);
    Draw(want, b, 0, 28, 0);
    EXPECT_EQ(DecodeJBIG2(s), FilterRows(want));
    // End-of-stripe rows past every region still count; the added rows take the default pixel.
    Bytes end;
    PutU32(end, 63);
    Append(s, Segment(3, 50, {}, end));
    Bytes page = DecodeJBIG2(s);
    ASSERT_EQ(page.size(), 4u * 64);
    EXPECT_EQ(Bytes(page.begin(), page.begin() + 160), FilterRows(want));
    EXPECT_EQ(page.back(), 0xFC);
    // A page of known height never grows.
    Bytes known = Page(30, 20);
    Append(known, Generic(1, b, 0, 15, 0));
    Append(known, Segment(2, 50, {}, end));
    EXPECT_EQ(DecodeJBIG2(known).size(), 4u * 20);
}

TEST(JBIG2StreamTest, SegmentsAfterEndOfFileAndExtensionsAreStillRead)
{
    const TestBitmap region = MakeTestPage(20, 20, 7);
    Bytes s = Page(20, 20);
    Append(s, Segment(1, 51, {}, {}));
    Append(s, Segment(2, 62, {}, {1, 2, 3}));
    Append(s, Generic(3, region, 0, 0, 0));
    EXPECT_EQ(DecodeJBIG2(s), FilterRows(region));
}

TEST(JBIG2StreamTest, ReferredToNumbersTakeTheWidthTheSegmentNumberAsks)
{
    // Segments 70000 on refer with 4-byte numbers, 300 with 2-byte ones.
    const TestBitmap region = MakeTestPage(20, 12, 8);
    Bytes s = Page(20, 12);
    Append(s, Segment(300, 62, {0, 0}, {9, 9}));
    Append(s, Segment(70000, 62, {0, 300}, {9}));
    Append(s, Segment(70001, 52, {0, 300, 70000}, {}));
    Append(s, Generic(70002, region, 0, 0, 0));
    EXPECT_EQ(DecodeJBIG2(s), FilterRows(region));
    // The long form of the count: seven referred-to segments and their retention byte.
    Bytes longForm = Page(20, 12);
    for (uint32_t n = 1; n <= 7; ++n) Append(longForm, Segment(n, 62, {}, {}));
    Append(longForm, Segment(8, 62, {1, 2, 3, 4, 5, 6, 7}, {1, 2, 3}));
    Append(longForm, Generic(9, region, 0, 0, 0));
    EXPECT_EQ(DecodeJBIG2(longForm), FilterRows(region));
}

TEST(JBIG2StreamTest, ResetDecodesThePageAgainFromItsFirstByte)
{
    const TestBitmap region = MakeTestPage(40, 30, 9);
    Bytes s = Page(40, 30);
    Append(s, Generic(1, region, 0, 0, 0, 38, 2));
    GCountingSource data(s);
    GJBIG2Decode decoder(data);
    GBuffer half;
    ASSERT_EQ(decoder.Read(half, 75), 75);
    decoder.Reset();
    EXPECT_EQ(ReadAll(decoder, 7), FilterRows(region));
    EXPECT_EQ(decoder.Read(half, 10), -1);
}

TEST(JBIG2StreamTest, RefinementAgainstThePageRectangleAndAgainstAKeptRegion)
{
    // jbig2dec cannot judge these: the round trip through the test encoder does.
    for (bool intermediate : {false, true})
        for (int templ = 0; templ < 2; ++templ) {
            SCOPED_TRACE(std::to_string(intermediate) + " " + std::to_string(templ));
            const uint32_t seed = 60 + templ;
            const TestBitmap target = Perturb(MakeTestPage(61, 47, seed), seed, 40);
            TestBitmap want(71, 53);
            Draw(want, target, 5, 3, 0);
            EXPECT_EQ(DecodeJBIG2(RefinedPage(templ, templ == 1, intermediate, 5, 3, seed)), FilterRows(want));
        }
}

TEST(JBIG2StreamTest, AReferenceIsUsedUpAndBadReferencesAreNotFollowed)
{
    const TestBitmap base = MakeTestPage(16, 8, 10);
    const TestBitmap target = Perturb(base, 10, 9);
    const Bytes refine = RefinementRegionData(target, base, 0, 0, 0, 1, false);
    Bytes s = Page(16, 8);
    Append(s, Generic(1, base, 0, 0, 0, 36));
    Append(s, Segment(2, 42, {1}, refine));
    // Segment 1 has left the list: this one refers to nothing any more.
    Append(s, Segment(3, 42, {1}, RefinementRegionData(base, target, 0, 0, 2, 1, false)));
    // Nor are two references, or one to the page information, followed.
    Append(s, Segment(4, 42, {0, 2}, refine));
    Append(s, Segment(5, 42, {0}, refine));
    EXPECT_EQ(DecodeJBIG2(s), FilterRows(target));
}

TEST(JBIG2StreamTest, SizesAndCountsBeyondTheLimitsEndThePageCleanly)
{
    // A page of 2^32 pixels is refused, not allocated.
    EXPECT_TRUE(DecodeJBIG2(Page(65536, 65536)).empty());
    EXPECT_TRUE(DecodeJBIG2(Page(0xFFFFFFFFu, 0xFFFFFFF0u)).empty());
    // A region too large for any bitmap ends the page as it stands.
    const TestBitmap small = MakeTestPage(8, 4, 11);
    Bytes s = Page(8, 4);
    Append(s, Generic(1, small, 0, 0, 0));
    Bytes huge = RegionInfo(0x10000000u, 0x100, 0, 0, 0);
    huge.insert(huge.end(), {0x00, 3, 0xFF, 0xFD, 0xFF, 2, 0xFE, 0xFE, 0xFE});
    Append(s, Segment(2, 38, {}, huge));
    Append(s, Generic(3, MakeTestPage(8, 4, 12), 0, 0, 2));
    EXPECT_EQ(DecodeJBIG2(s), FilterRows(small));
    // A striped page may not grow past them either.
    Bytes striped = Page(0x4000, 0xFFFFFFFFu, 0, 0x8010);
    Bytes end;
    PutU32(end, 0x7FFFFFFE);
    Append(striped, Segment(1, 50, {}, end));
    EXPECT_EQ(DecodeJBIG2(striped).size(), 0x800u * 16);
    // A referred-to count far beyond the segments read so far is damage.
    Bytes count = Page(8, 4);
    count.insert(count.end(), {0, 0, 0, 1, 62, 0xFF, 0xFF, 0xFF, 0xFF});
    Append(count, Generic(2, small, 0, 0, 0));
    EXPECT_EQ(DecodeJBIG2(count), FilterRows(TestBitmap(8, 4)));
}

// Pattern dictionaries of a million one-pixel patterns each, a few bytes apiece: every bitmap
// record counts against the sample limit, so the first dictionary is refused and the page stays
// as it was, within a quarter of a gigabyte (each dictionary alone would hold over 100 MB).
TEST(JBIG2StreamTest, DictionariesAndPatternsCountAgainstTheSampleLimit)
{
    Bytes s = Page(8, 4);
    for (uint32_t n = 1; n <= 40; ++n) {
        // MMR, 1 x 1 patterns, gray maximum 2^20 - 1; one white row of the collective bitmap.
        Bytes dict = {0x01, 1, 1};
        PutU32(dict, (1u << 20) - 1);
        dict.push_back(0x80);
        Append(s, Segment(n, 16, {}, dict));
    }
    EXPECT_LT(s.size(), 1000u);
    EXPECT_EQ(RunWithMemoryLimit(uint64_t(256) << 20, [&] { return DecodeJBIG2(s) == FilterRows(TestBitmap(8, 4)) ? 0 : 1; }), 0);
}

// The limit is the framework's setting: a page needs its pixels and a record's share of it.
TEST(JBIG2StreamTest, TheSampleLimitMoves)
{
    const TestBitmap picture = MakeTestPage(64, 32, 5);
    Bytes s = Page(64, 32);
    Append(s, Generic(1, picture, 0, 0, 0));
    {
        GSampleLimitScope limit(64 * 32);
        EXPECT_TRUE(DecodeJBIG2(s).empty());
    }
    // The page and its region at once.
    GSampleLimitScope limit(2 * (64 * 32 + JBIG2Bitmap::kBitmapSamples));
    EXPECT_EQ(DecodeJBIG2(s), FilterRows(picture));
}

TEST(JBIG2StreamTest, MMRRowsWithTooManyChangingElementsEndTheRegion)
{
    // Horizontal codes with runs of 0 and 0 never move a0: only the bound on the changing
    // elements stops them, and the region ends white where a row broke.
    std::string bits;
    for (int i = 0; i < 40; ++i) bits += "001" "00110101" "0000110111";
    Bytes damaged;
    uint32_t acc = 0;
    int n = 0;
    for (char c : bits) {
        acc = (acc << 1) | uint32_t(c - '0');
        if (++n == 8) damaged.push_back(uint8_t(acc)), acc = 0, n = 0;
    }
    Bytes data = RegionInfo(8, 3, 0, 0, 4);
    data.push_back(0x01);
    data.insert(data.end(), damaged.begin(), damaged.end());
    Bytes s = Page(8, 3, 0x04);
    Append(s, Segment(1, 38, {}, data, 1));
    EXPECT_EQ(DecodeJBIG2(s), FilterRows(TestBitmap(8, 3)));
}

TEST(JBIG2StreamTest, TruncatedStreamsGiveThePageSoFarOrNothing)
{
    for (const JBIG2Fixture& f : MakeJBIG2Fixtures()) {
        SCOPED_TRACE(f.name);
        const size_t full = DecodeJBIG2(f.stream).size();
        for (size_t cut = 0; cut < f.stream.size(); cut += 1 + f.stream.size() / 97) {
            const Bytes page = DecodeJBIG2(Bytes(f.stream.begin(), f.stream.begin() + std::ptrdiff_t(cut)));
            EXPECT_TRUE(page.empty() || page.size() <= full) << cut;
        }
    }
}
