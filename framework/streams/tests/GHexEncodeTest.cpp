/*
 * Checks the hex encoding and decoding streams and the GHexSupport functions on short literal
 * inputs. Much of it concerns state between reads, since a count may stop between the two digits
 * of a byte and the end mark must come once. The decoding stream throws on a bad digit, while the
 * array form of GHexSupport takes one without throwing. The last test changes the line ending held
 * by GBufferSupport, which is shared state, and sets it again before it ends.
 */
#include "GHexEncode.h"

#include "GEncodingTestSupport.h"
#include "GHexDecode.h"
#include "GHexSupport.h"
#include "GBufferSupport.h"
#include "GException.h"
#include "GExceptionTestSupport.h"
#include "GMemoryInStream.h"

#include <gtest/gtest.h>

TEST(GHexEncodeTest, OddCountsHoldTheLowDigitAndTheMarkEnds)
{
    const GBuffer data = Bytes({0x0F, 0xA5, 0x3C});
    GMemoryInStream source(data);
    GHexEncode hex(source, true);
    GBuffer out;
    // Three digits cover 0F and the high half of A5; the 5 is held back and opens the next read,
    // giving "53c" and the mark.
    EXPECT_EQ(hex.Read(out, 3), 3);
    EXPECT_EQ(Text(out), "0fa");
    // A zero count gives 0, not the -1 of an end, and must not lose the held digit.
    EXPECT_EQ(hex.Read(out, 0), 0);
    EXPECT_EQ(hex.Read(out, 100), 4);
    EXPECT_EQ(Text(out), "53c>");
    EXPECT_EQ(hex.Read(out, 100), -1);
    hex.Reset();
    EXPECT_EQ(hex.Read(out, 7), 7);  // twice the bytes plus one: digits and the mark in one read
    EXPECT_EQ(Text(out), "0fa53c>");
}

TEST(GHexEncodeTest, SupportWritesDigitsWithoutMark)
{
    // Starts with "x" to show that the digits are appended.
    GBuffer out("x");
    GHexSupport::SetToHexBuffer(Bytes({0x00, 0xFF, 0x10}), out);
    EXPECT_EQ(Text(out), "x00ff10");
}

TEST(GHexDecodeTest, DigitsInEitherCaseWhiteSpaceAndTheMark)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<unsigned char> bytes;
    };
    // Before the mark a lone digit is the high half of a byte, so "A>" gives A0; without the mark
    // it is dropped. The NUL case needs its explicit length of 8, and its "5" is a separate
    // literal because "\05" would be a single octal escape.
    const Case cases[] = {
        {"pairs", "0fA5", {0x0F, 0xA5}},
        {"white space between digits", " 0\tf\r\n\b\vA5 ", {0x0F, 0xA5}},
        {"form feed and NUL, white space to PDF", std::string("0\f\0f\fA\0" "5", 8), {0x0F, 0xA5}},
        {"mark after a single digit", "A>", {0xA0}},
        {"text after the mark is ignored", "01>zz", {0x01}},
        {"single digit at the end is dropped", "0fA", {0x0F}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GBuffer text(reinterpret_cast<const unsigned char*>(c.text.data()), static_cast<int32_t>(c.text.size()));
        GMemoryInStream source(text);
        GHexDecode hex(source);
        // Reading one byte at a time makes the decoder carry its place across white space and
        // between calls.
        GBuffer out, all;
        while (hex.Read(out, 1) > 0) all += out;
        EXPECT_EQ(ToBytes(all), c.bytes);
        // The loop has already met the end; asking again must still give -1.
        EXPECT_EQ(hex.Read(out, 1), -1);
    }
}

TEST(GHexDecodeTest, OtherBytesThrowInvalidData)
{
    // "0g" and "0x12" turn bad only after a valid digit; \x1F shows that not every control
    // character counts as white space.
    for (const char* text : {"0g", "\x1F", "0x12", "\xFF"}) {
        SCOPED_TRACE(text);
        const GBuffer bytes(text);
        GMemoryInStream source(bytes);
        GHexDecode hex(source);
        GBuffer out;
        try {
            hex.Read(out, 10);
            ADD_FAILURE() << "no exception";
        } catch (const GException& e) {
            EXPECT_EQ(e.GetExceptionID(), 2452);
        }
    }
    const GBuffer bytes("00");
    GMemoryInStream source(bytes);
    GHexDecode hex(source);
    GBuffer out;
    EXPECT_EQ(hex.Read(out, 0x7FFFFFFF), 1);  // a huge count asks the source for what it has
}

TEST(GHexSupportTest, BuffersAppendAndArraysReplaceWithEscapes)
{
    GBuffer out;
    GHexSupport::SetToHexBuffer(Bytes({0xAB}), out);
    GHexSupport::SetToHexBuffer(Bytes({0x01, 0x02}), out);
    EXPECT_EQ(Text(out), "ab0102");
    GBuffer decoded("x");
    // White space and the mark work here as in the stream, and the bytes go after the "x".
    GHexSupport::SetFromHexBuffer(GBuffer("48 65 6C\n6c 6F>ignored"), decoded);
    EXPECT_EQ(Text(decoded), "xHello");
    EXPECT_EQ(ExceptionIDOf([&] { GHexSupport::SetFromHexBuffer(GBuffer("4G"), decoded); }), 2452);

    // Must come before the cases, whose escaped "\n" is expected to become CR LF.
    GBufferSupport::SetLineEnding(true, true);
    struct Case { std::string digits; std::vector<unsigned char> bytes; };
    // Digits are decoded first and escapes resolved after: 61 5c 6e 62 is a\nb, which becomes a,
    // CR, LF, b. A bad digit acts like the value -1, so "z1" gives F1 and "1z" gives FF.
    const Case cases[] = {
        {"615c6e62", {'a', '\r', '\n', 'b'}},
        {"5c74", {'\t'}},
        {"5c5c6e", {'\\', '\r', '\n'}},  // a doubled backslash escapes nothing of its own
        {"6e5c", {'n', '\\'}},
        {"zz", {0xFF}},
        {"z1", {0xF1}},
        {"1z", {0xFF}},
        {"616", {'a'}},  // an odd last digit is never read past
        {"", {}},
    };
    for (const Case& c : cases) {
        // Old content that must be gone afterwards, since this form replaces.
        GBuffer bytes("stale");
        GHexSupport::SetFromHexArray(reinterpret_cast<const unsigned char*>(c.digits.data()), static_cast<int32_t>(c.digits.size()),
                                     bytes);
        EXPECT_EQ(ToBytes(bytes), c.bytes) << c.digits;
    }
    // Keeps the CR LF setting from reaching tests that run later in the same process.
    GBufferSupport::SetLineEnding(false, false);
}
