/*
 * Runs the PNG row filters in both directions: fixture files are inflated and unfiltered to known
 * pixels, and encoder output is decoded back to its input. GPNGOptiDecode follows the tag byte
 * before each row, while the other decoders are built for one filter and refuse a different tag.
 * Draining with several step sizes makes reads end inside rows as well as between them. Small
 * hand-made rows then pin down the arithmetic, the bad tags and the empty source.
 */
#include "GPNGPredictor.h"

#include "GStreamTestSupport.h"
#include "GException.h"
#include "GFlateDecode.h"
#include "GMemoryInStream.h"
#include "GPNGFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

/// The IDAT data of a PNG file, joined.
GBuffer IDATOf(const ByteList& file)
{
    GBuffer idat;
    // Skips the 8-byte PNG signature.
    size_t at = 8;
    // A chunk has 12 bytes besides its data: length, type and CRC. A chunk with no data is exactly
    // 12 bytes long, hence the <=.
    while (at + 12 <= file.size()) {
        const uint32_t length = static_cast<uint32_t>(file[at] << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3]);
        if (std::string(file.begin() + at + 4, file.begin() + at + 8) == "IDAT")
            idat.AppendByteArray(file.data() + at + 8, static_cast<int32_t>(length));
        at += 12 + length;
    }
    return idat;
}

// Tags 0 to 4 are the filter numbers of the PNG format. The source is handed over by pointer and
// the tests never delete it, so it belongs to the filter from here on.
GInStream* SingleDecoder(int tag, GInStream* source, int32_t columns, int32_t colours, int32_t bits)
{
    switch (tag) {
    case 0: return new GPNGNoneDecode(source, columns, colours, bits);
    case 1: return new GPNGSubDecode(source, columns, colours, bits);
    case 2: return new GPNGUpDecode(source, columns, colours, bits);
    case 3: return new GPNGAvgDecode(source, columns, colours, bits);
    default: return new GPNGPaethDecode(source, columns, colours, bits);
    }
}

GInStream* Encoder(int tag, GInStream* source, int32_t columns, int32_t colours, int32_t bits)
{
    switch (tag) {
    case 0: return new GPNGNoneEncode(source, columns, colours, bits);
    case 1: return new GPNGSubEncode(source, columns, colours, bits);
    case 2: return new GPNGUpEncode(source, columns, colours, bits);
    case 3: return new GPNGAvgEncode(source, columns, colours, bits);
    default: return new GPNGPaethEncode(source, columns, colours, bits);
    }
}

} // namespace

TEST(GPNGPredictorTest, PNGFilesDecodeToTheirPixels)
{
    for (const GPNGFixture& f : PNGFixtures()) {
        SCOPED_TRACE(testing::Message() << f.colours << " colours, " << f.bitsPerComponent << " bits, filter " << f.filter);
        const GBuffer idat = IDATOf(f.file);
        for (const int32_t step : {1, 5, 4096}) {
            GMemoryInStream source(idat);
            GPNGOptiDecode decoder(new GFlateDecode(source), cPNGFixtureWidth, f.colours, f.bitsPerComponent);
            EXPECT_EQ(Drain(decoder, step), f.pixels);
            // A negative filter number marks a fixture that no single-filter decoder is tried on;
            // GPNGOptiDecode alone handles it.
            if (f.filter >= 0) {
                // The decoder above has used up the shared source, so it must go back to the start
                // before it is inflated again.
                source.Reset();
                std::unique_ptr<GInStream> single(
                    SingleDecoder(f.filter, new GFlateDecode(source), cPNGFixtureWidth, f.colours, f.bitsPerComponent));
                EXPECT_EQ(Drain(*single, step), f.pixels);
                // The file's rows are what our encoder writes too.
                const GBuffer pixels(f.pixels.data(), static_cast<int32_t>(f.pixels.size()));
                std::unique_ptr<GInStream> encoder(
                    Encoder(f.filter, new GMemoryInStream(pixels), cPNGFixtureWidth, f.colours, f.bitsPerComponent));
                source.Reset();
                GFlateDecode inflated(source);
                // The inflated data still has the tag byte before each row, so this compares tags
                // and filtered bytes, not just pixels.
                EXPECT_EQ(Drain(*encoder, step), Drain(inflated, 4096));
                encoder.reset();
            }
        }
    }
}

TEST(GPNGPredictorTest, EveryEncoderRoundTripsIncludingShortRows)
{
    for (const int32_t bits : {1, 4, 8, 16}) {
        for (const int32_t colours : {1, 3}) {
            // A row of 10 columns takes from 2 bytes (1 bit, 1 colour) to 60 (16 bits, 3 colours).
            // With 8 bits and 1 colour, 29 bytes make two rows of 10 and a short one of 9.
            for (const int32_t size : {0, 1, 29, 1000, 4099}) {
                GBuffer data;
                data.SetLength(size);
                for (int32_t i = 0; i < size; ++i) data[i] = static_cast<unsigned char>(i * i + i / 7);
                for (int tag = 0; tag <= 4; ++tag) {
                    // The decoder is not told the tag; it has to find it in the encoder's output.
                    GPNGOptiDecode back(Encoder(tag, new GMemoryInStream(data), 10, colours, bits), 10, colours, bits);
                    EXPECT_EQ(Drain(back, 333), ToBytes(data)) << bits << " " << colours << " " << size << " " << tag;
                }
            }
        }
    }
}

TEST(GPNGPredictorTest, RowsAcrossTheDecodersSourceChunksRoundTrip)
{
    // Rows of 2997 bytes over a 64 KB chunk: some lie across two chunks, and the last one is short.
    GBuffer data;
    // 66 whole rows of 2997 bytes are 197802, which leaves 2201 bytes for the short last row.
    data.SetLength(200003);
    uint32_t x = 3;
    for (int32_t i = 0; i < data.GetLength(); ++i) {
        x = x * 1103515245u + 12345u;
        // Stretches of 1500 noisy bytes alternate with 1500 slowly rising ones. The generator's
        // unsigned arithmetic wraps by design, so the data is the same on each run.
        data[i] = static_cast<unsigned char>(i % 3000 < 1500 ? x >> 24 : i / 7);
    }
    for (int tag = 0; tag <= 4; ++tag) {
        for (const int32_t step : {333, 65536}) {
            GPNGOptiDecode back(Encoder(tag, new GMemoryInStream(data), 999, 3, 8), 999, 3, 8);
            EXPECT_EQ(Drain(back, step), ToBytes(data)) << tag << " " << step;
        }
    }
}

TEST(GPNGPredictorTest, RowsTagsAndPredictors)
{
    const GBuffer row = Bytes({1, 2, 3, 4});
    GMemoryInStream plain(row);
    GPNGSubEncode sub(plain, 4, 1, 8);
    // The tag 1 comes first, then each byte less its left neighbour, with 0 before the first: 1-0,
    // 2-1, 3-2, 4-3.
    EXPECT_EQ(Drain(sub, 1), ByteList({1, 1, 1, 1, 1}));

    // Paeth with a = 10, b = 20, c = 10 takes b; a tag without a row ends the data.
    GBuffer paeth = Bytes({0, 10, 20, 4, 0, 1, 1});
    // Tag 0 gives the row 10, 20 as it stands. In the Paeth row the first byte has nothing to its
    // left, so a and c are 0 and b = 10 is added to 0; the second becomes 1 + 20 = 21.
    GMemoryInStream coded(paeth);
    GPNGOptiDecode opti(coded, 2, 1, 8);
    EXPECT_EQ(Drain(opti, 100), ByteList({10, 20, 10, 21}));

    // The first input starts with a good Sub row and then carries tag 2, which the Sub decoder
    // must refuse. The second has tag 5, beyond the range that GPNGOptiDecode knows.
    for (const GBuffer& bad : {Bytes({1, 5, 5, 2, 5, 5}), Bytes({5, 1, 1})}) {
        GMemoryInStream source(bad);
        GPNGSubDecode single(source, 2, 1, 8);
        GPNGOptiDecode any(source, 2, 1, 8);
        // Both decoders stand on the same source, but just the chosen one is drained, so they do
        // not take bytes from each other.
        GInStream& decoder = bad[0] == 5 ? static_cast<GInStream&>(any) : single;
        // Stays 0 if nothing is thrown, so a missing exception fails the comparison below.
        int32_t id = 0;
        try {
            Drain(decoder, 100);
        } catch (const GException& e) {
            id = e.GetExceptionID();
        }
        EXPECT_EQ(id, 2457);
    }

    const GBuffer empty;
    GMemoryInStream none(empty);
    GPNGPaethEncode encoder(none, 4, 1, 8);
    GBuffer out;
    // No input means no row, so not even a tag byte comes out.
    EXPECT_EQ(encoder.Read(out, 10), -1);
    EXPECT_EQ(encoder.CreateClone(), nullptr);
    GPNGOptiDecode decoder(none, 4, 1, 8);
    EXPECT_EQ(decoder.Read(out, 10), -1);
    EXPECT_EQ(decoder.CreateClone(), nullptr);
}
