/*
 * Compares the Adler-32 update with known values and with zlib's adler32 over the same bytes. Each
 * check starts from a given value and feeds one run or several in sequence, the result of one call
 * being the start of the next. The data are made to reach the largest sums, different alignments
 * and uneven piece sizes.
 */
#include "GAdler32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

uint32_t Of(const char* text)
{
    return GAdler32::Update(GAdler32::cStart, reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

uint32_t ZLibs(uint32_t adler, const unsigned char* data, size_t count)
{
    return static_cast<uint32_t>(adler32(adler, data, static_cast<uInt>(count)));
}

std::vector<unsigned char> Noise(size_t n)
{
    std::vector<unsigned char> v(n);
    // The seed must not be 0, since the shifts and xors below would then yield only zeros. Being
    // fixed, it gives the same bytes in each run.
    uint32_t x = 2463534242u;
    for (unsigned char& c : v) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<unsigned char>(x >> 7);
    }
    return v;
}

} // namespace

TEST(GAdler32Test, KnownAnswers)
{
    EXPECT_EQ(Of(""), 0x00000001u);
    // Both sums end at 1 + 0x61 = 0x62. For abc the low half is 1 + 97 + 98 + 99 = 295 = 0x127,
    // the high half 98 + 196 + 295 = 589 = 0x24D.
    EXPECT_EQ(Of("a"), 0x00620062u);
    EXPECT_EQ(Of("abc"), 0x024D0127u);
    EXPECT_EQ(Of("Wikipedia"), 0x11E60398u);
    EXPECT_EQ(Of("message digest"), 0x29750586u);
    EXPECT_EQ(Of("abcdefghijklmnopqrstuvwxyz"), 0x90860B20u);
}

TEST(GAdler32Test, LongRunsOfTheLargestByteForceTheModulo)
{
    // All bytes 255 make the sums largest, so a modulo taken too late shows.
    for (const size_t n : {size_t{5551}, size_t{5552}, size_t{5553}, size_t{5536}, size_t{11104}, size_t{1} << 20}) {
        SCOPED_TRACE(n);
        // With bytes of 255, 5552 is the longest run whose sums fit 32 bits without a modulo; 5553
        // overflows.
        const std::vector<unsigned char> ff(n, 0xFF);
        EXPECT_EQ(GAdler32::Update(GAdler32::cStart, ff.data(), n), ZLibs(1, ff.data(), n));
        // From a value just under the base in both halves.
        EXPECT_EQ(GAdler32::Update(0xFFF0FFF0u, ff.data(), n), ZLibs(0xFFF0FFF0u, ff.data(), n));
    }
}

TEST(GAdler32Test, AgreesWithZLibAtEveryLengthAndAlignment)
{
    const std::vector<unsigned char> data = Noise(200000);
    for (size_t start = 0; start < 33; ++start)
        for (size_t n = 0; n <= 100; ++n)
            ASSERT_EQ(GAdler32::Update(GAdler32::cStart, data.data() + start, n), ZLibs(1, data.data() + start, n))
                << start << " " << n;
    // Carried on over pieces of odd sizes, as the decoder does.
    uint32_t ours = GAdler32::cStart, zlibs = 1;
    // The comma runs at += n with the old length before n changes: pieces of 1, 8, 57, 400 and so
    // on, at most 9973.
    for (size_t at = 0, n = 1; at + n <= data.size(); at += n, n = n * 7 % 9973 + 1) {
        ours = GAdler32::Update(ours, data.data() + at, n);
        zlibs = ZLibs(zlibs, data.data() + at, n);
        ASSERT_EQ(ours, zlibs) << at << " " << n;
    }
}
