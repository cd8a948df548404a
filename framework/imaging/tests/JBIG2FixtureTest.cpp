// The committed streams against the rasters jbig2dec made of them, and, where jbig2dec is
// installed, the same streams and fresh random pages against jbig2dec itself.
#include "JBIG2Fixtures.h"
#include "JBIG2TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

const std::string kFolder = std::string(G_IMAGING_TEST_DATA) + "/jbig2";

// jbig2dec's raster with white rows added up to height.
TestBitmap Extend(const TestBitmap& page, uint32_t height)
{
    if (height <= page.height) return page;
    TestBitmap taller(page.width, height);
    std::copy(page.pixels.begin(), page.pixels.end(), taller.pixels.begin());
    return taller;
}

// The page with the rectangle (x, y, w, h) inverted.
TestBitmap Invert(TestBitmap page, uint32_t x, uint32_t y, uint32_t w, uint32_t h)
{
    for (uint32_t r = y; r < y + h; ++r)
        for (uint32_t c = x; c < x + w; ++c) page.Set(c, r, !page.Get(c, r));
    return page;
}

} // namespace

TEST(JBIG2FixtureTest, CommittedStreamsAreWhatTheTestEncoderMakes)
{
    for (const JBIG2Fixture& f : MakeJBIG2Fixtures()) {
        SCOPED_TRACE(f.name);
        Bytes committed;
        ASSERT_TRUE(ReadFile(kFolder + "/" + f.name + ".jb2", committed));
        EXPECT_EQ(committed, f.stream);
        if (!f.globals.empty()) {
            ASSERT_TRUE(ReadFile(kFolder + "/" + f.name + ".glb", committed));
            EXPECT_EQ(committed, f.globals);
        }
    }
}

TEST(JBIG2FixtureTest, EachStreamDecodesToTheRasterJBIG2DecGave)
{
    for (const JBIG2Fixture& f : MakeJBIG2Fixtures()) {
        SCOPED_TRACE(f.name);
        Bytes stream, pbm;
        TestBitmap expected;
        ASSERT_TRUE(ReadFile(kFolder + "/" + f.name + ".jb2", stream));
        ASSERT_TRUE(ReadFile(kFolder + "/" + f.name + ".pbm", pbm));
        ASSERT_TRUE(ReadPBM(pbm, expected));
        EXPECT_EQ(DecodeJBIG2(stream, f.globals), FilterRows(Extend(expected, f.height)));
    }
}

TEST(JBIG2FixtureTest, LiveJBIG2DecAgreesOnTheStreams)
{
    if (!HaveJBIG2Dec()) GTEST_SKIP() << "jbig2dec is not installed (or is no program of this system)";
    for (const JBIG2Fixture& f : MakeJBIG2Fixtures()) {
        SCOPED_TRACE(f.name);
        TestBitmap oracle;
        std::string why;
        ASSERT_TRUE(RunJBIG2Dec(f.stream, oracle, why, f.globals)) << why;
        EXPECT_EQ(DecodeJBIG2(f.stream, f.globals), FilterRows(Extend(oracle, f.height)));
    }
}

TEST(JBIG2FixtureTest, LiveJBIG2DecAgreesOnRandomPages)
{
    if (!HaveJBIG2Dec()) GTEST_SKIP() << "jbig2dec is not installed (or is no program of this system)";
    uint32_t seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int i = 0; i < 24; ++i) {
        const uint32_t w = 1 + next() % 150, h = 1 + next() % 60;
        const int templ = int(next() % 4);
        const bool tp = next() % 2, mmr = i % 5 == 4;
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " t" + std::to_string(templ) +
                     (tp ? " tp" : "") + (mmr ? " mmr" : ""));
        const TestBitmap region = MakeTestPage(w, h, next());
        const uint32_t x = next() % 9, y = next() % 9;
        Bytes s = Segment(0, 48, {}, PageInfo(w + x, h + y, uint8_t(next() % 2 ? 0x04 : 0)));
        const uint8_t op = uint8_t(next() % 5);
        // Every third page has its region's length unknown, its height 0xFFFFFFFF or a row more.
        const Bytes r = i % 3 != 2 ? Segment(1, 38, {}, GenericRegionData(region, x, y, op, mmr ? 0 : templ, tp, mmr,
                                                                         DefaultGenericAT(mmr ? 0 : templ)))
                                   : UnknownLengthGenericRegion(1, region, x, y, op, templ, tp, mmr,
                                                                i % 2 ? 0xFFFFFFFFu : h + 1);
        s.insert(s.end(), r.begin(), r.end());
        TestBitmap oracle;
        std::string why;
        ASSERT_TRUE(RunJBIG2Dec(s, oracle, why)) << why;
        EXPECT_EQ(DecodeJBIG2(s), FilterRows(oracle));
    }
}

// A halftone region whose default pixel is 1 starts all black, where jbig2dec starts it with only
// every eighth pixel black. Its raster of the same page with default pixel 0 decides: with the
// patterns XORed into the region and the region XORed into the page, the two pages differ by
// the region's rectangle, inverted.
TEST(JBIG2FixtureTest, HalftoneRegionOfDefaultPixelOneStartsBlack)
{
    Bytes pbm;
    TestBitmap white;
    ASSERT_TRUE(ReadFile(kFolder + "/halftone-xor.pbm", pbm));
    ASSERT_TRUE(ReadPBM(pbm, white));
    EXPECT_EQ(DecodeJBIG2(HalftoneXorPage(1)), FilterRows(Invert(white, 3, 2, 84, 44)));
}

TEST(JBIG2FixtureTest, LiveJBIG2DecDecidesAHalftoneOfDefaultPixelOne)
{
    if (!HaveJBIG2Dec()) GTEST_SKIP() << "jbig2dec is not installed (or is no program of this system)";
    // A mutated halftone-xor page: the region (84 x 44 at (0, 3)) on a slanted grid, its data
    // length cut short of its data.
    const Bytes stream = {
        0x00, 0x00, 0x00, 0x00, 0x30, 0x00, 0x01, 0x00, 0x00, 0x00, 0x13, 0x00, 0x00, 0x00, 0x5A, 0x00,
        0x00, 0x00, 0x32, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x01, 0x10, 0x00, 0x01, 0x00, 0x00, 0x00, 0x10, 0x00, 0x04, 0x04, 0x00, 0x00, 0x00, 0x03,
        0x57, 0xE4, 0x76, 0xF6, 0xFD, 0xEA, 0x26, 0xFF, 0xAC, 0x00, 0x00, 0x00, 0x40, 0x16, 0x20, 0x01,
        0x01, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0x54, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x03, 0x02, 0xA2, 0x00, 0x00, 0x00, 0x15, 0x00, 0x00, 0x00, 0x0B, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x2F, 0x00, 0x1C, 0xE5, 0x94, 0xF4,
        0xE7, 0x29, 0x3B, 0x77, 0x9B, 0x88, 0x13, 0x22, 0xBE, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x38, 0xFA, 0xC8, 0x7C, 0x2D, 0x6A, 0x11, 0xD9, 0x5E, 0xA2, 0xC8, 0xA8, 0xBA, 0x1B, 0xF0, 0xC4,
        0xCC, 0xE4, 0x80, 0x49, 0x18, 0x22, 0x85, 0x7C, 0x50, 0xF2, 0xB0, 0x7F, 0x15, 0x9E, 0xC8, 0xB8,
        0x20, 0x11, 0xC3, 0x1C, 0x57, 0xD7, 0xEE, 0x37, 0x15, 0x5F, 0x7B, 0x4D, 0x0D, 0xC9, 0xC2, 0x7F,
        0xFF, 0xAC, 0x00, 0x00, 0x00, 0x03, 0x31, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
    };
    const size_t halftoneFlags = 0x56;
    ASSERT_EQ(stream[halftoneFlags], 0xA2);
    Bytes white = stream;
    white[halftoneFlags] &= 0x7F;
    TestBitmap oracle;
    std::string why;
    ASSERT_TRUE(RunJBIG2Dec(white, oracle, why)) << why;
    EXPECT_EQ(DecodeJBIG2(stream), FilterRows(Invert(oracle, 0, 3, 84, 44)));
}
