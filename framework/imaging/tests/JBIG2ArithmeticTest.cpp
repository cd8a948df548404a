/*
 * Checks the arithmetic decoder and the test encoder, first each alone against published data,
 * then against each other. The bytes pass from an in-memory input through a segment reader to the
 * decoder. Each decoding test attaches the input and calls Start before it decodes anything.
 * Context statistics belong to the test and carry over from one decoded value to the next.
 */
#include "JBIG2ArithmeticDecoder.h"
#include "JBIG2StreamInput.h"
#include "JBIG2TestEncoder.h"

#include <gtest/gtest.h>

namespace {

// The arithmetic coder test sequence of T.88 Annex H.2: 256 decisions, all in one context.
const Bytes kH2Decisions = {0x00, 0x02, 0x00, 0x51, 0x00, 0x00, 0x00, 0xC0, 0x03, 0x52, 0x87,
                            0x2A, 0xAA, 0xAA, 0xAA, 0xAA, 0x82, 0xC0, 0x20, 0x00, 0xFC, 0xD7,
                            0x9E, 0xF6, 0xBF, 0x7F, 0xED, 0x90, 0x4F, 0x46, 0xA3, 0xBF};
const Bytes kH2Coded = {0x84, 0xC7, 0x3B, 0xFC, 0xE1, 0xA1, 0x43, 0x04, 0x02, 0x20, 0x00, 0x00, 0x41, 0x0D, 0xBB,
                        0x86, 0xF4, 0x31, 0x7F, 0xFF, 0x88, 0xFF, 0x37, 0x47, 0x1A, 0xDB, 0x6A, 0xDF, 0xFF, 0xAC};

class BytesInput : public JBIG2StreamInput
{
public:
    explicit BytesInput(Bytes bytes) : mBytes(std::move(bytes)) {}
    // Returns -1 at the end without moving mPos, so mPos counts the bytes handed out since the
    // last Rewind.
    int32_t GetByte() override { return mPos < mBytes.size() ? mBytes[mPos++] : -1; }
    void Rewind() override { mPos = 0; }
    size_t mPos = 0;

private:
    Bytes mBytes;
};

} // namespace

TEST(JBIG2ArithmeticTest, DecoderReproducesTheStandardTestSequence)
{
    BytesInput input(kH2Coded);
    JBIG2SegmentReader reader;
    reader.Attach(&input);
    JBIG2ArithmeticDecoder decoder(&reader);
    JBIG2ArithmeticStats stats(1);
    decoder.Start();
    Bytes decoded(kH2Decisions.size(), 0);
    // Decisions fill each byte from its top bit: decision 10 lands in byte 1, shifted left by 7 -
    // 2 = 5.
    for (size_t i = 0; i < decoded.size() * 8; ++i)
        decoded[i / 8] |= uint8_t(decoder.DecodeBit(0, stats) << (7 - i % 8));
    EXPECT_EQ(decoded, kH2Decisions);
}

TEST(JBIG2ArithmeticTest, TestEncoderReproducesTheStandardCodedData)
{
    JBIG2TestMQEncoder encoder;
    std::vector<uint8_t> stats(1, 0);
    for (size_t i = 0; i < kH2Decisions.size() * 8; ++i)
        encoder.Encode((kH2Decisions[i / 8] >> (7 - i % 8)) & 1, 0, stats);
    EXPECT_EQ(encoder.Finish(), kH2Coded);
}

TEST(JBIG2ArithmeticTest, IntegersAndSymbolIDsRoundTrip)
{
    // Pairs such as 3 and 4, 19 and 20 or 4435 and 4436 straddle the points where the integer code
    // changes to a longer prefix.
    const int32_t values[] = {0, 1, -1, 3, 4, -4, 19, 20, 83, 84, 339, 340, 4435, 4436, -4436, 100000, -2000000000,
                              2000000000};
    JBIG2TestMQEncoder encoder;
    std::vector<uint8_t> stats(512, 0), ids(1 << 6, 0);
    for (int32_t v : values) encoder.EncodeInt(v, stats);
    // Codes the out-of-band mark, which DecodeInt reports below by returning false.
    encoder.EncodeInt(0, stats, true);
    for (uint32_t id = 0; id < 32; id += 3) encoder.EncodeIAID(id, 5, ids);
    BytesInput input(encoder.Finish());
    JBIG2SegmentReader reader;
    reader.Attach(&input);
    JBIG2ArithmeticDecoder decoder(&reader);
    JBIG2ArithmeticStats s(9), i(6);
    decoder.Start();
    // Values must be read back in the order they were coded, since the contexts adapt with each
    // one.
    for (int32_t v : values) {
        int32_t got = 0;
        ASSERT_TRUE(decoder.DecodeInt(got, s));
        EXPECT_EQ(got, v);
    }
    int32_t oob = 7;
    EXPECT_FALSE(decoder.DecodeInt(oob, s));
    for (uint32_t id = 0; id < 32; id += 3) EXPECT_EQ(decoder.DecodeIAID(5, i), id);
}

TEST(JBIG2ArithmeticTest, DecodingPastTheEndNeverReadsBeyondTheData)
{
    BytesInput input({0x12});
    JBIG2SegmentReader reader;
    reader.Attach(&input);
    reader.Limit(1);
    JBIG2ArithmeticDecoder decoder(&reader);
    JBIG2ArithmeticStats stats(4);
    decoder.Start();
    // The mask cycles through contexts 0 to 15: i = 17 uses context 1.
    for (int i = 0; i < 10000; ++i) decoder.DecodeBit(uint32_t(i) & 15, stats);
    EXPECT_EQ(input.mPos, 1u);
}
