#include "GLZWDecode.h"

#include "GEncodingTestSupport.h"
#include "GException.h"
#include "GLZWTiffStrip.h"
#include "GMemoryInStream.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

GBuffer Drain(GInStream& in, int32_t step)
{
    GBuffer all, out;
    while (in.Read(out, step) > 0) all += out;
    EXPECT_EQ(in.Read(out, step), -1);
    return all;
}

/// Codes of 9 bits, most significant bit first.
GBuffer NineBitCodes(std::initializer_list<int> codes)
{
    GBuffer out;
    uint32_t bits = 0;
    int count = 0;
    for (const int code : codes) {
        bits = bits << 9 | static_cast<uint32_t>(code);
        count += 9;
        while (count >= 8) {
            count -= 8;
            out += static_cast<unsigned char>(bits >> count);
        }
    }
    if (count > 0) out += static_cast<unsigned char>(bits << (8 - count));
    return out;
}

int32_t DecodeError(const GBuffer& bytes)
{
    GMemoryInStream source(bytes);
    GLZWDecode decoder(source, true);
    try {
        Drain(decoder, 100);
    } catch (const GException& e) {
        return e.GetExceptionID();
    }
    return 0;
}

} // namespace

TEST(GLZWDecodeTest, TheReferenceExampleAndShortCodeLists)
{
    const GBuffer example = Bytes({0x80, 0x0B, 0x60, 0x50, 0x22, 0x0C, 0x0C, 0x85, 0x01});
    for (const bool early : {true, false}) {
        GMemoryInStream source(example);
        GLZWDecode decoder(source, early);
        EXPECT_EQ(Text(Drain(decoder, 100)), "-----A---B");
    }
    const GBuffer abab = NineBitCodes({256, 65, 66, 258, 257});
    GMemoryInStream source(abab);
    GLZWDecode decoder(source, true);
    EXPECT_EQ(Text(Drain(decoder, 1)), "ABAB");

    GBuffer nothing = NineBitCodes({256, 257});
    nothing += "more bytes";
    GMemoryInStream empty(nothing);
    GLZWDecode none(empty, true);
    GBuffer out;
    EXPECT_EQ(none.Read(out, 10), -1);
}

TEST(GLZWDecodeTest, BadInputThrows)
{
    EXPECT_EQ(DecodeError(GBuffer()), 2452);
    EXPECT_EQ(DecodeError(Bytes({0x80})), 2452);
    EXPECT_EQ(DecodeError(NineBitCodes({256, 65, 260})), 2452);  // two above the next free code
    EXPECT_EQ(DecodeError(NineBitCodes({256, 300})), 2452);      // no string to start from
    EXPECT_EQ(DecodeError(NineBitCodes({256, 65, 258, 257})), 0);  // the code being entered
}

TEST(GLZWDecodeTest, AStripWrittenByLibTiffGivesItsPixels)
{
    const GBuffer strip(cLZWTiffStrip, sizeof cLZWTiffStrip);
    const GBuffer pixels(cLZWTiffPixels, sizeof cLZWTiffPixels);
    for (const int32_t step : {1, 7, 4096, 100000}) {
        GMemoryInStream source(strip);
        GLZWDecode decoder(source, true);
        EXPECT_EQ(Drain(decoder, step), pixels) << step;
    }
    GMemoryInStream source(strip);
    GLZWDecode decoder(source, true);
    GBuffer head;
    ASSERT_EQ(decoder.Read(head, 5001), 5001);
    GInStream* clone = decoder.CreateClone();
    GBuffer tail = Drain(*clone, 333);
    delete clone;
    EXPECT_EQ(Drain(decoder, 333), tail);
    head += tail;
    EXPECT_EQ(head, pixels);
    decoder.Reset();
    EXPECT_EQ(Drain(decoder, 4096), pixels);

    // A count far beyond the data takes memory after the data, not after the count.
    decoder.Reset();
    GBuffer whole;
    EXPECT_EQ(decoder.Read(whole, INT32_MAX), pixels.GetLength());
    EXPECT_EQ(whole, pixels);
    EXPECT_LT(whole.GetAllocatedLength(), 4 * pixels.GetLength());
}
