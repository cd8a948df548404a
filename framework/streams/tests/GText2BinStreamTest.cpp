/*
 * Checks the text writer over a memory buffer, at first byte by byte and then by reading its
 * output back with GTextReader. The constructor writes the byte order mark for the Unicode
 * encoding, text is converted to the stream's encoding, and raw buffers pass through unchanged.
 * Quoted strings are escaped on writing and restored by the reader, which normalises line ends.
 */
#include "GText2BinStream.h"

#include "GStreamTestSupport.h"

#include <gtest/gtest.h>

namespace {
class GText2BinStreamTest : public GEncodingTestBase
{
};
} // namespace

TEST_F(GText2BinStreamTest, UnicodeStreamStartsWithTheMarkAndWritesCRLF)
{
    GBuffer bytes;
    GMemoryOutStream target(bytes);
    GText2BinStream out(target, GUnicodeEncoding::GetInstance());
    EXPECT_EQ(ToBytes(bytes), ToBytes(Bytes({0xFF, 0xFE})));
    out.Write("A");
    out.WriteEOL();
    EXPECT_EQ(ToBytes(bytes), ToBytes(Bytes({0xFF, 0xFE, 0x41, 0x00, 0x0D, 0x00, 0x0A, 0x00})));
    // Setting the encoding with false adds no second mark: the length stays at 2 for the mark, 2
    // for the letter and 4 for the line end.
    out.SetEncoding(GUnicodeEncoding::GetInstance(), false);
    EXPECT_EQ(bytes.GetLength(), 8);
}

TEST_F(GText2BinStreamTest, EightBitStreamsWriteNoMark)
{
    GBuffer bytes;
    GMemoryOutStream target(bytes);
    GText2BinStream out(target, GUTF8Encoding::GetInstance());
    EXPECT_EQ(bytes.GetLength(), 0);
    out.Write(GString(Bytes({0xC3, 0xA9}), GUTF8Encoding::GetInstance(), true));
    out.Write(Bytes({0x01}));
    EXPECT_EQ(ToBytes(bytes), ToBytes(Bytes({0xC3, 0xA9, 0x01})));
}

TEST_F(GText2BinStreamTest, QuotedStringsAreEscaped)
{
    GBuffer bytes;
    GMemoryOutStream target(bytes);
    GText2BinStream out(target, GWinAnsiEncoding::GetInstance());
    out.WriteQuotedString(GString("\t\r\n\""));
    out.WriteQuotedString(GString("\\"));
    // CR LF shrinks to a single \n escape, so the four characters of the first string take six
    // bytes between the quotes.
    EXPECT_EQ(ToBytes(bytes),
              ToBytes(Bytes({0x22, 0x5C, 0x74, 0x5C, 0x6E, 0x5C, 0x22, 0x22, 0x22, 0x5C, 0x5C, 0x22})));

    GTextReader in(bytes, GWinAnsiEncoding::GetInstance());
    GString back;
    EXPECT_TRUE(in->ReadQuotedString(back));
    EXPECT_EQ(UTF8Of(back), "\t\r\n\"");
}

TEST_F(GText2BinStreamTest, TextReadsBackWithoutNamingTheEncoding)
{
    // Every escape the writer makes, line ends of each kind, a text that holds "\n" itself, and
    // letters beyond ASCII.
    const GString quoted(u8"tab\there \"quoted\" back\\slash \\n cr\rlf\ncrlf\r\nlfcr\n\r \u00e9\u4e2d\U0001F600",
                         GUTF8Encoding::GetInstance(), false);
    // CR, LF, CR LF and LF CR each count as one line end and come back as CR LF. The backslash
    // followed by n is escaped as a backslash and so stays plain text.
    const GString platformEnds(u8"tab\there \"quoted\" back\\slash \\n cr\r\nlf\r\ncrlf\r\nlfcr\r\n \u00e9\u4e2d\U0001F600",
                               GUTF8Encoding::GetInstance(), false);
    const GString line(u8"first line \u00fc", GUTF8Encoding::GetInstance(), false);
    for (const GEncoding* encoding : {static_cast<const GEncoding*>(GUnicodeEncoding::GetInstance()),
                                      static_cast<const GEncoding*>(GUTF8Encoding::GetInstance())}) {
        SCOPED_TRACE(Text(encoding->GetASCIIDescription()));
        GBuffer bytes;
        {
            GMemoryOutStream target(bytes);
            GText2BinStream out(target, encoding);
            // The writer puts no mark in front of UTF-8, so the test adds it as raw bytes; the
            // reader below is given no encoding and has to find it out.
            if (encoding == GUTF8Encoding::GetInstance()) out.Write(GBuffer("\xEF\xBB\xBF"));
            out.Write(line);
            out.WriteEOL();
            out.Write("word1  \tword2");
            out.WriteEOL();
            out.WriteQuotedString(quoted);
            out.WriteEOL();
        }
        if (encoding == GUnicodeEncoding::GetInstance()) {
            ASSERT_GE(bytes.GetLength(), 2);
            EXPECT_EQ(bytes[0], 0xFF);
            EXPECT_EQ(bytes[1], 0xFE);
        }
        GTextReader in(bytes);
        EXPECT_EQ(Text(in->GetEncoding()->GetASCIIDescription()), Text(encoding->GetASCIIDescription()));
        GString text;
        EXPECT_TRUE(in->ReadLine(text));
        EXPECT_EQ(UTF8Of(text), UTF8Of(line));
        EXPECT_TRUE(in->ReadString(text));
        EXPECT_EQ(UTF8Of(text), "word1");
        EXPECT_TRUE(in->ReadString(text));
        EXPECT_EQ(UTF8Of(text), "word2");
        // A line end lies between word2 and the opening quote and must be passed before the quoted
        // string can be read.
        in->SkipWhitespace(true);
        EXPECT_TRUE(in->ReadQuotedString(text));
        EXPECT_EQ(UTF8Of(text), UTF8Of(platformEnds));
        // What remains after the closing quote is just a line end, which reads as one empty line;
        // only the next call reports the end.
        EXPECT_TRUE(in->ReadLine(text));
        EXPECT_TRUE(text.IsEmpty());
        EXPECT_FALSE(in->ReadLine(text));
    }
}
