/*
 * Checks LZW decoding against short hand-made code lists, a stored TIFF strip and the output of
 * the test encoder. Drain empties a decoder in steps of a chosen size, and DecodeError turns a
 * thrown exception into its ID, so good and bad input can be compared as plain values. Where qpdf
 * is built in, it decodes the encoder's output first, so that an error shared by encoder and
 * decoder cannot pass unnoticed.
 */
#include "GLZWDecode.h"

#include "GEncodingTestSupport.h"
#include "GException.h"
#include "GLZWTestEncoder.h"
#include "GLZWTiffStrip.h"
#include "GMemoryInStream.h"

#include <gtest/gtest.h>
#ifdef G_HAVE_QPDF
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#endif

#include <climits>
#include <vector>

namespace {

// The loop stops at the first result that is not positive. The further read must then give -1, so
// the end has to be repeatable.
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
        // Fewer than 8 bits are left over from the code before, so at most 16 bits are pending
        // here. Older bits higher up do no harm, because the cast below keeps only the low byte.
        bits = bits << 9 | static_cast<uint32_t>(code);
        count += 9;
        while (count >= 8) {
            count -= 8;
            out += static_cast<unsigned char>(bits >> count);
        }
    }
    // Left-over bits go to the top of a last byte filled up with zeros: five codes are 45 bits and
    // take 6 bytes, with 3 zero bits at the end.
    if (count > 0) out += static_cast<unsigned char>(bits << (8 - count));
    return out;
}

// Gives 0 when the bytes decode without an exception.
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
    // The nine bytes hold only eight codes of 9 bits, too few to reach a change of width, so both
    // settings must give the same text.
    for (const bool early : {true, false}) {
        GMemoryInStream source(example);
        GLZWDecode decoder(source, early);
        EXPECT_EQ(Text(Drain(decoder, 100)), "-----A---B");
    }
    // Reading 66 after 65 enters "AB" as 258, so the codes give A, B and AB. Draining one byte at
    // a time makes the decoder keep half of that last string between two reads.
    const GBuffer abab = NineBitCodes({256, 65, 66, 258, 257});
    GMemoryInStream source(abab);
    GLZWDecode decoder(source, true);
    EXPECT_EQ(Text(Drain(decoder, 1)), "ABAB");

    // The end code comes before any data, so the first read already reports the end and the bytes
    // behind the code are not decoded.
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
    // Eight bits are one short of a whole code.
    EXPECT_EQ(DecodeError(Bytes({0x80})), 2452);
    EXPECT_EQ(DecodeError(NineBitCodes({256, 65, 260})), 2452);  // two above the next free code
    EXPECT_EQ(DecodeError(NineBitCodes({256, 300})), 2452);      // no string to start from
    // Code 258 is used while it is being made. It stands for the string before it plus that
    // string's first byte, here "AA".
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
    // The clone is drained and deleted before the original reads on. Both must give the same tail,
    // so neither may move the other's position in the source.
    GInStream* clone = decoder.CreateClone();
    GBuffer tail = Drain(*clone, 333);
    delete clone;
    EXPECT_EQ(Drain(decoder, 333), tail);
    head += tail;
    EXPECT_EQ(head, pixels);
    // The decoder is at its end here, and Reset has to bring back the first pixel with a fresh
    // dictionary.
    decoder.Reset();
    EXPECT_EQ(Drain(decoder, 4096), pixels);

    // A count far beyond the data takes memory after the data, not after the count.
    decoder.Reset();
    GBuffer whole;
    EXPECT_EQ(decoder.Read(whole, INT32_MAX), pixels.GetLength());
    EXPECT_EQ(whole, pixels);
    EXPECT_LT(whole.GetAllocatedLength(), 4 * pixels.GetLength());
}

#ifdef G_HAVE_QPDF

namespace {

/// The bytes qpdf decodes from an LZW stream with the given early change.
GBuffer QPDFDecode(const GBuffer& codes, bool earlyChange)
{
    // A qpdf stream object belongs to a document, so an empty one is made to hold it.
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf);
    stream.replaceStreamData(std::string(reinterpret_cast<const char*>(codes.GetPtr()),
                                         static_cast<size_t>(codes.GetLength())),
                             QPDFObjectHandle::newName("/LZWDecode"),
                             QPDFObjectHandle::parse(earlyChange ? "<< /EarlyChange 1 >>" : "<< /EarlyChange 0 >>"));
    const std::shared_ptr<Buffer> decoded = stream.getStreamData(qpdf_dl_all);
    return GBuffer(decoded->getBuffer(), static_cast<int32_t>(decoded->getSize()));
}

} // namespace
#endif

TEST(GLZWDecodeTest, CodeWidthsGrowWithAndWithoutEarlyChange)
{
    // Enough varied bytes to reach 10, 11 and 12-bit codes and clear the dictionary twice.
    GBuffer data;
    uint32_t x = 7;
    for (int32_t i = 0; i < 40000; ++i) {
        // A fixed seed gives the same data on each run, and the unsigned product wraps by
        // definition.
        x = x * 1103515245u + 12345u;
        // Takes the higher bits, as the low bits of such a generator repeat after short periods.
        // The remainder gives 23 letters, 'a' to 'w'.
        data += static_cast<unsigned char>('a' + (x >> 16) % 23);
    }
    for (const bool early : {true, false}) {
        SCOPED_TRACE(early);
        const GBuffer codes = LZWTestEncode(data, early);
#ifdef G_HAVE_QPDF
        // If qpdf disagrees, the codes themselves are in doubt, so the test stops before it judges
        // the decoder by them.
        ASSERT_EQ(QPDFDecode(codes, early), data);
#endif
        for (const int32_t step : {1, 4095, 65536}) {
            GMemoryInStream source(codes);
            GLZWDecode decoder(source, early);
            EXPECT_EQ(Drain(decoder, step), data) << step;
        }
        // The other setting reads the first code after a width change with the wrong width.
        GMemoryInStream source(codes);
        GLZWDecode wrong(source, !early);
        GBuffer misread;
        try {
            // If Drain throws, misread stays empty. The final comparison thus holds for both
            // outcomes, an exception or wrong bytes.
            misread = Drain(wrong, 65536);
        } catch (const GException& e) {
            EXPECT_EQ(e.GetExceptionID(), 2452);
        }
        EXPECT_NE(misread, data);
    }
}
