/*
 * Checks that samples of a few bits are packed into bytes and unpacked again with the highest bits
 * first. The expander and compressor are streams drained with several request sizes, which must
 * not change the result. The bit reader and writer are tested on hand-computed fields and then
 * against each other, where both sides have to use the same widths and byte boundaries in the same
 * order.
 */
#include "GBitExpander.h"
#include "GBitReader.h"

#include "GStreamTestSupport.h"
#include "GMemoryInStream.h"
#include "GMemoryOutStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

} // namespace

TEST(GBitDepthTest, ExpanderAndCompressorTables)
{
    struct Case
    {
        const char* name;
        int32_t bits, rowLength;
        ByteList packed, samples;
    };
    // 0xB4 is 10110100: in pairs 10, 11, 01, 00 it gives 2, 3, 1, 0, and bit by bit 1, 0, 1, 1, 0,
    // 1, 0, 0.
    const Case cases[] = {
        {"2 bits", 2, 0, {0xB4}, {2, 3, 1, 0}},
        {"1 bit", 1, 0, {0xB4}, {1, 0, 1, 1, 0, 1, 0, 0}},
        {"4 bits", 4, 0, {0x12, 0xF0}, {1, 2, 15, 0}},
        {"empty", 2, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests of 1 and 3 can end inside a packed byte, and 100 asks for more than there is.
        for (const int32_t step : {1, 3, 100}) {
            const GBuffer packed(c.packed.data(), static_cast<int32_t>(c.packed.size()));
            GMemoryInStream source(packed);
            GBitExpander expander(source, c.bits);
            EXPECT_EQ(Drain(expander, step), c.samples) << step;
            const GBuffer samples(c.samples.data(), static_cast<int32_t>(c.samples.size()));
            GMemoryInStream plain(samples);
            GBitCompressor compressor(plain, c.bits);
            EXPECT_EQ(Drain(compressor, step), c.packed) << step;
        }
    }
    // Four one-bit samples fill half a byte. The rest is padded with zeros, so 1011 becomes 0xB0.
    const GBuffer four = Bytes({1, 0, 1, 1});
    GMemoryInStream ones(four);
    GBitCompressor oneBit(ones, 1);
    EXPECT_EQ(Drain(oneBit, 10), ByteList({0xB0}));

    const GBuffer rows = Bytes({1, 2, 3, 4, 5, 6});
    for (const int32_t step : {1, 2, 100}) {
        GMemoryInStream source(rows);
        // The third argument is the row length in samples. Each row starts on a new byte: 1, 2, 3
        // pack to 0x12 0x30, and the 4 opens 0x45 instead of filling the free half.
        GBitCompressor compressor(source, 4, 3);
        EXPECT_EQ(Drain(compressor, step), ByteList({0x12, 0x30, 0x45, 0x60})) << step;
    }
}

TEST(GBitDepthTest, ExpanderKeepsTheRestOfAByte)
{
    const GBuffer packed = Bytes({0xB4, 0x1B});
    GMemoryInStream source(packed);
    GBitExpander expander(source, 2);
    GBuffer out;
    // Three of the four samples in 0xB4 are taken, so a 0 is still pending. The clone must carry
    // that remainder along, and draining the clone must not move the original.
    ASSERT_EQ(expander.Read(out, 3), 3);
    EXPECT_EQ(ToBytes(out), ByteList({2, 3, 1}));
    GInStream* clone = expander.CreateClone();
    EXPECT_EQ(Drain(*clone, 2), ByteList({0, 0, 1, 2, 3}));
    delete clone;
    EXPECT_EQ(Drain(expander, 100), ByteList({0, 0, 1, 2, 3}));
}

TEST(GBitDepthTest, ReaderAndWriter)
{
    // The bits are 10100101 11111111. Three give 101 = 5, the next nine cross the byte edge as
    // 001011111 = 0x5F, four more give 0xF, and then none are left.
    const GBuffer bytes = Bytes({0xA5, 0xFF});
    GMemoryInStream source(bytes);
    GBitReader reader(source);
    uint32_t value = 0;
    EXPECT_TRUE(reader.ReadNBits(3, value));
    EXPECT_EQ(value, 5u);
    EXPECT_TRUE(reader.ReadNBits(9, value));
    EXPECT_EQ(value, 0x5Fu);
    EXPECT_TRUE(reader.ReadNBits(4, value));
    EXPECT_EQ(value, 0xFu);
    EXPECT_FALSE(reader.ReadNBits(1, value));

    EXPECT_EQ(GBitUtils::Mask(32), 0xFFFFFFFFu);
    EXPECT_EQ(GBitUtils::Mask(3), 7u);
    EXPECT_EQ(GBitUtils::RangeValue(0xABCD, 16, 4), 0xAu);

    // The inner block ends the writer before the check, and that brings out the unfinished byte:
    // 101 and 1, padded with zeros, are 0xB0.
    GBuffer written;
    {
        GMemoryOutStream target(written);
        GBitWriter writer(target);
        writer.WriteNBits(5u, 3);
        writer.WriteNBits(1u, 1);
    }
    EXPECT_EQ(ToBytes(written), ByteList({0xB0}));

    // Fields of every width up to 64 bits, across the writer's 1024-byte blocks, read back.
    GBuffer fields;
    {
        GMemoryOutStream target(fields);
        GBitWriter writer(target);
        for (uint32_t n = 1; n <= 64; ++n) {
            // The value is usually wider than the field. The writer keeps the low n bits, which
            // the mask in the expected value below repeats.
            writer.WriteNBits(0x0123456789ABCDEFull * n, n);
            if (n % 7 == 0) writer.NextByteBoundary();
        }
        writer.WriteNIdenticalBits(1, 40);
        // 300 fields of 29 bits are 8700 bits, about 1087 bytes, so this loop alone passes the end
        // of a block.
        for (int i = 0; i < 300; ++i) writer.WriteNBits(static_cast<uint32_t>(i * 2654435761u), 29);
    }
    GMemoryInStream back(fields);
    GBitReader fieldReader(back);
    for (uint32_t n = 1; n <= 64; ++n) {
        unsigned __int64 field = 0;
        ASSERT_TRUE(fieldReader.ReadNBits(n, field));
        // A shift by 64 is undefined for a 64-bit value, so the full width is compared without a
        // mask.
        const unsigned __int64 expected = n == 64 ? 0x0123456789ABCDEFull * n : (0x0123456789ABCDEFull * n) & ((1ull << n) - 1);
        EXPECT_EQ(field, expected) << n;
        // Has to mirror the writer's boundary after each seventh width, or the fields that follow
        // are read from the wrong bit.
        if (n % 7 == 0) fieldReader.NextByteBoundary();
    }
    unsigned __int64 ones = 0;
    ASSERT_TRUE(fieldReader.ReadNBits(40, ones));
    EXPECT_EQ(ones, 0xFFFFFFFFFFull);
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(fieldReader.ReadNBits(29, value));
        EXPECT_EQ(value, (i * 2654435761u) & 0x1FFFFFFFu) << i;
    }
}
