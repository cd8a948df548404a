/*
 * Checks the ASCII85 encoder and decoder streams against prepared vectors, against each other and
 * on bad text. Each test wraps its bytes in a memory stream, puts a filter on it and drains it
 * with ReadAll in several step sizes, because groups of 4 bytes and 5 characters must come out the
 * same wherever a read stops. Bad text is judged by the message ID of the exception it raises.
 */
#include "GASCII85Decode.h"
#include "GASCII85Encode.h"

#include "GASCII85Vectors.h"
#include "GEncodingTestSupport.h"
#include "GException.h"
#include "GMemoryInStream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

GBuffer Of(const std::string& s)
{
    return GBuffer(reinterpret_cast<const unsigned char*>(s.data()), static_cast<int32_t>(s.size()));
}

GBuffer Of(const std::vector<unsigned char>& v)
{
    return GBuffer(v.data(), static_cast<int32_t>(v.size()));
}

GBuffer ReadAll(GInStream& in, int32_t step)
{
    // Read replaces the contents of out, so each piece is appended to all. The step must be
    // positive, since a read of 0 bytes returns 0 and would end the loop at once.
    GBuffer all, out;
    while (in.Read(out, step) > 0) all += out;
    // The loop also stops on 0, so one more read makes sure that the end is reported as -1 and
    // stays so.
    EXPECT_EQ(in.Read(out, step), -1);
    return all;
}

/// The message ID that decoding the text throws, or 0.
int32_t DecodeError(const std::string& text)
{
    const GBuffer bytes = Of(text);
    GMemoryInStream source(bytes);
    GASCII85Decode decoder(source);
    try {
        ReadAll(decoder, 100);
    } catch (const GException& e) {
        return e.GetExceptionID();
    }
    return 0;
}

} // namespace

TEST(GASCII85Test, EncoderMatchesPythonInReadsOfAnySize)
{
    for (const GASCII85Vector& v : ASCII85Vectors()) {
        SCOPED_TRACE(v.text);
        const GBuffer data = Of(v.bytes);
        for (const int32_t step : {1, 3, 5, 7, 4096}) {
            GMemoryInStream source(data);
            GASCII85Encode encoder(source);
            EXPECT_EQ(Text(ReadAll(encoder, step)), v.text) << step;
        }
    }
}

TEST(GASCII85Test, DecoderMatchesPythonWithAndWithoutWhiteSpace)
{
    for (const GASCII85Vector& v : ASCII85Vectors()) {
        SCOPED_TRACE(v.text);
        std::string spaced;
        for (const char c : v.text) {
            spaced += c;
            // One white space character follows each character, so it also falls inside groups and
            // between the two characters of the end mark.
            spaced += " \t\r\n\b\v"[spaced.size() % 6];
        }
        // The third text lacks the closing two characters: the end of the source must finish the
        // data just as the mark does.
        for (const std::string& text : {v.text, spaced, v.text.substr(0, v.text.size() - 2)}) {
            for (const int32_t step : {1, 4, 4096}) {
                const GBuffer bytes = Of(text);
                GMemoryInStream source(bytes);
                GASCII85Decode decoder(source);
                EXPECT_EQ(ToBytes(ReadAll(decoder, step)), v.bytes) << text << " " << step;
            }
        }
    }
}

TEST(GASCII85Test, DecoderAgreesWithPythonOnTextsNoEncoderWrites)
{
    for (const GASCII85DecodeVector& v : ASCII85DecodeVectors()) {
        SCOPED_TRACE(v.text);
        for (const int32_t step : {1, 4096}) {
            const GBuffer bytes = Of(v.text);
            GMemoryInStream source(bytes);
            GASCII85Decode decoder(source);
            if (v.valid) {
                EXPECT_EQ(ToBytes(ReadAll(decoder, step)), v.bytes);
            } else {
                EXPECT_EQ(DecodeError(v.text), 2452);
            }
        }
    }
}

TEST(GASCII85Test, DecoderRefusesBadText)
{
    struct Case
    {
        const char* text;
        int32_t id;
    };
    // A group left with a single character gives 2453, as one character cannot hold a byte. The
    // others give 2452: z inside a group, characters beyond u, a broken end mark, and groups above
    // 32 bits. The group s8W-! is exactly 0xFFFFFFFF, so raising its last character by one
    // overflows. Text after the end mark is not looked at.
    const Case cases[] = {
        {"9~>", 2453},    {"9jqo^9", 2453}, {"!!z", 2452}, {"~x", 2452},  {"<~9jqo^~>", 2452},
        {"v", 2452},      {"s8W-\"", 2452}, {"t!!!!", 2452}, {"9jqo^~", 2452}, {"", 0},
        {" \n\t ", 0},    {"9jqo^~>v", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeError(c.text), c.id) << c.text;
}

TEST(GASCII85Test, LargeDataRoundTripsAroundTheChunkSize)
{
    for (const int32_t size : {4095, 4096, 4097, 3 * 4096 + 1, 100003}) {
        GBuffer data;
        data.SetLength(size);
        for (int32_t i = 0; i < size; ++i) data[i] = static_cast<unsigned char>(i % 7 == 0 ? 0 : i * 31 + 7);
        GMemoryInStream plain(data);
        // The decoder reads straight from the encoder, so the encoded text crosses in whatever
        // pieces the decoder asks for.
        GASCII85Decode decoder(new GASCII85Encode(plain));
        EXPECT_EQ(ReadAll(decoder, 1000), data) << size;
    }
}

TEST(GASCII85Test, ClonesContinueAndResetStartsOver)
{
    const GBuffer data = Of(std::string("Man is distinguished, not only by his reason"));
    GMemoryInStream plain(data);
    GASCII85Encode encoder(plain);
    const GBuffer text = ReadAll(encoder, 4096);
    encoder.Reset();
    GBuffer first;
    // Two groups of five and 3 characters of the third, so the clone must carry the 2 characters
    // still waiting.
    ASSERT_EQ(encoder.Read(first, 13), 13);
    GInStream* encoderClone = encoder.CreateClone();
    first += ReadAll(*encoderClone, 6);
    delete encoderClone;
    EXPECT_EQ(first, text);

    GMemoryInStream source(text);
    GASCII85Decode decoder(source);
    GBuffer head;
    ASSERT_EQ(decoder.Read(head, 9), 9);
    GInStream* clone = decoder.CreateClone();
    head += ReadAll(*clone, 5);
    delete clone;
    EXPECT_EQ(head, data);
    // Filled beforehand to show that a read of 0 bytes empties the buffer and returns 0, not the
    // -1 of the end.
    GBuffer out("x");
    EXPECT_EQ(decoder.Read(out, 0), 0);
    EXPECT_TRUE(out.IsEmpty());
    decoder.Reset();
    EXPECT_EQ(ReadAll(decoder, 100), data);
}
