/*
 * Checks the image filters that work row by row: expanding packed samples to a byte each, mapping
 * samples through 16-bit tables, and refusing rows too large for a buffer. Most tests wrap a short
 * run of packed bytes in a counting source, put a filter over it, drain the filter and compare the
 * bytes with ones worked out by hand. Reads are kept small so that they stop inside rows. The last
 * test covers the blur and the resampler too, and builds its filters under a memory limit.
 */
#include "GImageChannelDataRemap.h"

#include "GException.h"
#include "GImageBitExpander.h"
#include "GImageGaussianBlur.h"
#include "GImageResampler.h"
#include "GImageTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

// Entry i holds 65535 - i, so on the 16-bit scale a 2-bit sample 1 is 21845, maps to 43690 and
// comes back as 2.
GTable<unsigned short> Inverting()
{
    GTable<unsigned short> t;
    for (int32_t i = 0; i < 65536; ++i) t.Append(static_cast<unsigned short>(65535 - i));
    return t;
}

std::vector<uint8_t> Remap(const std::vector<uint8_t>& image, int32_t width, int32_t height, int32_t components,
                           int32_t bits, const GImageChannelDataRemap::Tables& tables)
{
    GImageChannelDataRemap remap(GAutoPtr<GInStream, GDeletePtr>(new GCountingSource(image)),
                                 GSizeBase<int32_t>(width, height), components, bits, tables);
    // Pieces of 3 bytes end in the middle of a 16-bit sample, so the result must not depend on
    // where a read stops.
    return ReadAll(remap, 3);
}

} // namespace

TEST(GImageBitExpanderTest, DropsPaddingAndKeepsRawValues)
{
    // 1 bit, 10 pixels: 2 bytes per row, 6 padding bits.
    GCountingSource oneBit({0xA5, 0xC0, 0xFF, 0xFF});
    // This source is passed by reference and stays a local; it is declared first so that it
    // outlives the expander.
    GImageBitExpander expander(oneBit, GSizeBase<int32_t>(10, 2), 1, 1);
    GBuffer out;
    EXPECT_EQ(expander.Read(out, 7), 7);
    EXPECT_EQ(std::vector<uint8_t>(out.GetRawData(), out.GetRawData() + 7),
              (std::vector<uint8_t>{1, 0, 1, 0, 0, 1, 0}));
    // This read crosses the row end: the last bit of 0xA5, two bits of 0xC0, then four of the
    // second row. Padding let through would show up as zeros here.
    EXPECT_EQ(expander.Read(out, 7), 7);
    EXPECT_EQ(std::vector<uint8_t>(out.GetRawData(), out.GetRawData() + 7),
              (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 1}));
    // 20 samples less the 14 already read leave 6; after them the end is reported as -1, not 0.
    EXPECT_EQ(expander.Read(out, 7), 6);
    EXPECT_EQ(expander.Read(out, 7), -1);

    // 4 bits, 3 components, 3 pixels: 36 bits in 5 bytes, 9 samples.
    GImageBitExpander wide(new GCountingSource({0x01, 0x23, 0x45, 0x67, 0x8F}), GSizeBase<int32_t>(3, 1), 3, 4);
    EXPECT_EQ(ReadAll(wide), (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // The source has been read to its end, so without the rewind the clone would have no samples
    // to give.
    wide.Reset();
    GInStream* clone = wide.CreateClone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(ReadAll(*clone).size(), 9u);
    delete clone;
}

TEST(GImageChannelDataRemapTest, InvertingTableInvertsEveryDepth)
{
    const GTable<unsigned short> invert = Inverting();
    GImageChannelDataRemap::Tables tables;
    tables.Append(&invert);
    // Each depth: one row of samples 0, 1 and the depth's maximum, packed; and the inverse.
    struct Case
    {
        int32_t bits, width;
        std::vector<uint8_t> in, out;
    };
    // Inputs have zero padding, which must not go through the table: 0x60 inverted as a whole byte
    // would give 0x9F instead of 0x80.
    const Case cases[] = {
        {1, 3, {0x60}, {0x80}},                    // 0 1 1 -> 1 0 0, padding zero
        {2, 3, {0x1C}, {0xE0}},                    // 0 1 3 -> 3 2 0
        {4, 3, {0x01, 0xF0}, {0xFE, 0x00}},        // 0 1 15 -> 15 14 0
        {8, 3, {0, 1, 255}, {255, 254, 0}},
        {16, 3, {0, 0, 0, 1, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFE, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(Remap(c.in, c.width, 1, 1, c.bits, tables), c.out) << c.bits << " bits";
}

TEST(GImageChannelDataRemapTest, LowBitSamplesUseTheWholeTable)
{
    // A table that is not linear: 0 below the middle of the 16-bit range, full above it. On the
    // 16-bit scale 2-bit samples 0..3 are 0, 21845, 43690, 65535.
    GTable<unsigned short> step;
    for (int32_t i = 0; i < 65536; ++i) step.Append(static_cast<unsigned short>(i < 32768 ? 0 : 65535));
    GImageChannelDataRemap::Tables tables;
    tables.Append(&step);
    // Samples 1 and 2 fall on either side of 32768. Used as indexes unscaled, all four samples
    // would hit the low half and the row would come out as 0x00.
    EXPECT_EQ(Remap({0x1B}, 4, 1, 1, 2, tables), (std::vector<uint8_t>{0x0F}));  // 0 1 2 3 -> 0 0 3 3
}

TEST(GImageChannelDataRemapTest, NullTablesPassThroughAndZeroThePadding)
{
    const GTable<unsigned short> invert = Inverting();
    GImageChannelDataRemap::Tables tables;
    // Tables are matched to components by position, and a null entry leaves its component
    // unchanged.
    tables.Append(nullptr);
    tables.Append(&invert);
    // Two 8-bit components, two rows: only the second component is inverted.
    EXPECT_EQ(Remap({10, 20, 30, 40, 50, 60, 70, 80}, 2, 2, 2, 8, tables),
              (std::vector<uint8_t>{10, 235, 30, 215, 50, 195, 70, 175}));
    GImageChannelDataRemap::Tables none;
    none.Append(nullptr);
    // Each row keeps its top 3 bits: 0xAB is 101 and then 01011, which leaves 0xA0; 0x57 is 010
    // and then 10111, which leaves 0x40.
    EXPECT_EQ(Remap({0xAB, 0x57}, 3, 2, 1, 1, none), (std::vector<uint8_t>{0xA0, 0x40}));

    GImageChannelDataRemap remap(GAutoPtr<GInStream, GDeletePtr>(new GCountingSource({1, 2, 3})),
                                 GSizeBase<int32_t>(3, 1), 1, 8, none);
    GInStream* clone = remap.CreateClone();
    ASSERT_NE(clone, nullptr);
    // The two arguments may be evaluated in either order, so draining one stream must not move the
    // other.
    EXPECT_EQ(ReadAll(remap), ReadAll(*clone));
    delete clone;
    GBuffer out;
    EXPECT_EQ(remap.Read(out, 10), -1);
}

TEST(GImageChannelDataRemapTest, AssignmentTakesOverTheSource)
{
    GImageChannelDataRemap::Tables none;
    none.Append(nullptr);
    GImageChannelDataRemap a(GAutoPtr<GInStream, GDeletePtr>(new GCountingSource({1, 2, 3})),
                             GSizeBase<int32_t>(3, 1), 1, 8, none);
    GImageChannelDataRemap b(GAutoPtr<GInStream, GDeletePtr>(new GCountingSource({0x80})), GSizeBase<int32_t>(1, 1),
                             1, 1, none);
    // The width and depth must come over with the source: b was one 1-bit pixel, which could not
    // yield three bytes.
    b = a;  // b's own source goes, a's is now b's to delete
    EXPECT_EQ(ReadAll(b), (std::vector<uint8_t>{1, 2, 3}));
    GImageBitExpander x(new GCountingSource({0xF0}), GSizeBase<int32_t>(4, 1), 1, 1);
    GImageBitExpander y(new GCountingSource({0x0F}), GSizeBase<int32_t>(4, 1), 1, 1);
    // The high halves differ, so y's own source would have given four zeros.
    y = x;
    EXPECT_EQ(ReadAll(y), (std::vector<uint8_t>{1, 1, 1, 1}));
}

// Sizes a caller declares whose rows, or whose rows of one read, pass the largest buffer: each
// filter says so as out of memory, before it allocates, and gives its source back.
TEST(GImageRowFilterTest, RowsPastTheLargestBufferAreRefusedBeforeAnyIsMade)
{
    // Each entry only builds its filter when called, so that construction happens under the memory
    // limit below. A row of 1 << 29 pixels with 4 one-byte samples is 2^31 bytes, one more than
    // INT32_MAX.
    const std::vector<std::function<GInStream*()>> filters = {
        [] { return new GImageGaussianBlur(new GCountingSource({}), GSizeBase<int32_t>(1 << 29, 4), 4, 8, 1); },
        [] { return new GImageGaussianBlur(new GCountingSource({}), GSizeBase<int32_t>(1 << 30, 4), 2, 2, 1); },
        [] { return new GImageBitExpander(new GCountingSource({}), GSizeBase<int32_t>(1 << 30, 4), 4, 1); },
        [] {
            return new GImageChannelDataRemap(GAutoPtr<GInStream, GDeletePtr>(new GCountingSource({})),
                                              GSizeBase<int32_t>(1 << 29, 4), 2, 16, GImageChannelDataRemap::Tables());
        },
        [] {
            return new GImageResampler(new GCountingSource({}), GSizeBase<int32_t>(1 << 29, 4), 4, 8,
                                       GSizeBase<int32_t>(16, 16), GImageResampler::cBilinear);
        },
        [] {
            // Here the input is small and the output row is the one that is too large.
            return new GImageResampler(new GCountingSource({}), GSizeBase<int32_t>(16, 16), 4, 8,
                                       GSizeBase<int32_t>(1 << 29, 4), GImageResampler::cBilinear);
        },
    };
    for (size_t i = 0; i < filters.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(RunWithMemoryLimit(uint64_t(64) << 20,
                                     [&] {
                                         try {
                                             // Deleting at once keeps a filter that was built
                                             // after all from leaking before 1 is returned.
                                             delete filters[i]();
                                         } catch (const GMemoryException&) {
                                             return 0;
                                         }
                                         return 1;
                                     }),
                  0);
    }
    // Rows of 1 GB each fit a buffer, but two of them in one Read do not.
    EXPECT_EQ(RunWithMemoryLimit(uint64_t(64) << 20,
                                 [] {
                                     // Built outside the try block, so a refusal of the single
                                     // 2^30-byte row would not pass for the expected one.
                                     GImageGaussianBlur blur(new GCountingSource({}), GSizeBase<int32_t>(1 << 28, 8), 4, 8, 1);
                                     GBuffer out;
                                     try {
                                         // INT32_MAX is more than one row of 2^30 bytes, so the
                                         // read needs a second, and two make 2^31.
                                         blur.Read(out, INT32_MAX);
                                     } catch (const GMemoryException&) {
                                         // A refused read must also leave the caller's buffer
                                         // empty; 2 tells that failure apart from 1, where nothing
                                         // was thrown.
                                         return out.GetLength() == 0 ? 0 : 2;
                                     }
                                     return 1;
                                 }),
              0);
}
