/*
 * Checks the TIFF horizontal predictor, which replaces each sample by its difference from the same
 * colour of the pixel to the left. Filtered drains an encoder or decoder over the bytes in reads
 * of a chosen size, so every case must come out the same however the reads are cut.
 */
#include "GTIFFPredictor.h"

#include "GEncodingTestSupport.h"
#include "GMemoryInStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ByteList = std::vector<unsigned char>;

template <class Filter>
ByteList Filtered(const ByteList& bytes, int32_t columns, int32_t colours, int32_t bits, int32_t step)
{
    const GBuffer data(bytes.data(), static_cast<int32_t>(bytes.size()));
    GMemoryInStream source(data);
    Filter filter(source, columns, colours, bits);
    GBuffer all, out;
    while (filter.Read(out, step) > 0) all += out;
    EXPECT_EQ(filter.Read(out, step), -1);
    return ToBytes(all);
}

} // namespace

TEST(GTIFFPredictorTest, Table)
{
    struct Case
    {
        const char* name;
        int32_t columns, colours, bits;
        ByteList plain, coded;
    };
    // The first pixel of a row is kept as it is and differences wrap at the sample size: in the
    // second row of "rows start over", 9 stays and 8 - 9 gives 0xFF. Sixteen-bit samples are
    // big-endian, so 0x0100 - 0x00FF = 1. With 2 bits, 0x1B holds 0, 1, 2, 3 and becomes 0, 1, 1,
    // 1, which is 0x15.
    const Case cases[] = {
        {"8 bits grey", 3, 1, 8, {0x10, 0x20, 0x30}, {0x10, 0x10, 0x10}},
        {"8 bits colour", 2, 3, 8, {1, 2, 3, 11, 12, 13}, {1, 2, 3, 10, 10, 10}},
        {"rows start over", 2, 1, 8, {5, 7, 9, 8}, {5, 2, 9, 0xFF}},
        {"16 bits carry", 2, 1, 16, {0x00, 0xFF, 0x01, 0x00}, {0x00, 0xFF, 0x00, 0x01}},
        {"1 bit", 8, 1, 1, {0xF0}, {0x88}},
        {"2 bits", 4, 1, 2, {0x1B}, {0x15}},
        // Plain differencing modulo 16 for every sample, as TIFF 6.0 has it: 9 then 1 - 9 = 8.
        {"4 bits", 2, 1, 4, {0x91}, {0x98}},
        {"4 bits two colours", 4, 2, 4, {0x12, 0x54}, {0x12, 0x42}},
        {"empty", 4, 1, 8, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int32_t step : {1, 3, 4096}) {
            EXPECT_EQ(Filtered<GTIFFPred2Encode>(c.plain, c.columns, c.colours, c.bits, step), c.coded);
            EXPECT_EQ(Filtered<GTIFFPred2Decode>(c.coded, c.columns, c.colours, c.bits, step), c.plain);
        }
    }
}

TEST(GTIFFPredictorTest, RoundTripsWithShortLastRows)
{
    for (const int32_t bits : {1, 2, 4, 8, 16}) {
        for (const int32_t colours : {1, 3, 4}) {
            ByteList data;
            // An odd byte count leaves half a sample at the end for 16 bits, and most combinations
            // end in the middle of a row; the cut-off data must still survive the round trip.
            for (int i = 0; i < 1001; ++i) data.push_back(static_cast<unsigned char>(i * 37 + i / 3));
            const ByteList coded = Filtered<GTIFFPred2Encode>(data, 13, colours, bits, 100);
            EXPECT_EQ(Filtered<GTIFFPred2Decode>(coded, 13, colours, bits, 7), data) << bits << " " << colours;
        }
    }
    const GBuffer empty;
    GMemoryInStream source(empty);
    GTIFFPred2Decode decoder(source, 4, 1, 8);
    EXPECT_EQ(decoder.CreateClone(), nullptr);
}
