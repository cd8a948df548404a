#include "GBin2TextStream.h"

#include "GBufferedInStreamDecorator.h"
#include "GExceptionTestSupport.h"
#include "GStreamTestSupport.h"

#include <gtest/gtest.h>

namespace {

class GBin2TextStreamTest : public GEncodingTestBase
{
};

std::string Name(GBin2TextStream& in)
{
    GString line;
    in.ReadLine(line);
    return UTF8Of(line);
}

} // namespace

TEST_F(GBin2TextStreamTest, ByteOrderMarksChooseTheEncoding)
{
    {
        GTextReader in(Bytes({0xFF, 0xFE, 0x41, 0x00, 0x0D, 0x00, 0x0A, 0x00}));
        GString line;
        EXPECT_TRUE(in->ReadLine(line));
        EXPECT_EQ(UTF8Of(line), "A");
        EXPECT_EQ(line.GetEncodingName(), GBuffer("UnicodeEncoding"));
        EXPECT_FALSE(in->ReadLine(line));
    }
    {
        GTextReader in(Bytes({0xFE, 0xFF, 0x00, 0x41, 0x00, 0x42}));  // swapped on this machine
        GString word;
        EXPECT_TRUE(in->ReadString(word));
        EXPECT_EQ(UTF8Of(word), "AB");
    }
    {
        GTextReader in(Bytes({0xEF, 0xBB, 0xBF, 0x61}));
        GString word;
        EXPECT_TRUE(in->ReadString(word));
        EXPECT_EQ(word.GetEncodingName(), GBuffer("UTF-8Encoding"));
        EXPECT_EQ(UTF8Of(word), "a");
    }
    {
        GTextReader in(Bytes({0x41}));  // no mark: the byte stays to be read
        GString word;
        EXPECT_TRUE(in->ReadString(word));
        EXPECT_EQ(UTF8Of(word), "A");
    }
    {
        GTextReader in(std::string("abc"), GUTF8Encoding::GetInstance());  // no mark to consume
        GString word;
        EXPECT_TRUE(in->ReadString(word));
        EXPECT_EQ(UTF8Of(word), "abc");
    }
    {
        GTextReader in(std::string(""));
        GString word("stale");
        EXPECT_FALSE(in->ReadString(word));
        EXPECT_TRUE(word.IsEmpty());
        EXPECT_FALSE(in->ReadLine(word));
        EXPECT_FALSE(in->ReadQuotedString(word));
    }
}

TEST_F(GBin2TextStreamTest, EachKindOfLineEndEndsOneLine)
{
    for (const GEncoding* encoding : {static_cast<const GEncoding*>(GUTF8Encoding::GetInstance()),
                                      static_cast<const GEncoding*>(GUnicodeEncoding::GetInstance())}) {
        SCOPED_TRACE(Text(encoding->GetASCIIDescription()));
        GBuffer bytes;
        GString("a\r\nb\rc\n\nd").GetBuffer(bytes, encoding);
        GTextReader in(bytes, encoding);
        EXPECT_EQ(Name(*in), "a");
        EXPECT_EQ(Name(*in), "b");
        EXPECT_EQ(Name(*in), "c");
        EXPECT_EQ(Name(*in), "");
        GString line;
        EXPECT_TRUE(in->ReadLine(line));
        EXPECT_EQ(UTF8Of(line), "d");
        EXPECT_FALSE(in->ReadLine(line));
        EXPECT_TRUE(line.IsEmpty());
    }
}

TEST_F(GBin2TextStreamTest, WordsSkipBlanksAndLeaveTheSeparatorUnread)
{
    GTextReader in(std::string("  \tword\rnext"), GUTF8Encoding::GetInstance());
    GString word;
    EXPECT_TRUE(in->ReadString(word));
    EXPECT_EQ(UTF8Of(word), "word");
    EXPECT_EQ(in->SkipWhitespace(false), 0);  // CR is not a blank
    EXPECT_EQ(in->SkipWhitespace(true), 1);
    GBuffer rest;
    EXPECT_EQ(in->Read(rest, 10), 4);
    EXPECT_EQ(Text(rest), "next");
}

TEST_F(GBin2TextStreamTest, QuotedStringsUnescape)
{
    struct Case
    {
        const char* name;
        std::string input;
        bool result;
        std::string text;
        std::string rest;
    };
    const Case cases[] = {
        {"line end escape", "\"a\\nb\"x", true, "a\r\nb", "x"},
        {"unknown escape kept", "\"\\x\"", true, "\\x", ""},
        {"quote, apostrophe, backslash, tab", "\"\\\"\\'\\\\\\t\"", true, "\"'\\\t", ""},
        {"no opening quote", " \"a\"", false, "", " \"a\""},
        {"no closing quote", "\"abc", false, "abc", ""},
        {"backslash at the very end", "\"ab\\", false, "ab\\", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GTextReader in(c.input, GUTF8Encoding::GetInstance());
        GString text("stale");
        EXPECT_EQ(in->ReadQuotedString(text), c.result);
        EXPECT_EQ(UTF8Of(text), c.text);
        GBuffer rest;
        in->Read(rest, 100);
        EXPECT_EQ(Text(rest), c.rest);
    }

    GBuffer wide;
    GString("\"q\\\"x\\n\" rest").GetBuffer(wide, GUnicodeEncoding::GetInstance());
    GTextReader in(wide, GUnicodeEncoding::GetInstance());
    GString text;
    EXPECT_TRUE(in->ReadQuotedString(text));
    EXPECT_EQ(UTF8Of(text), "q\"x\r\n");
}

TEST_F(GBin2TextStreamTest, LongLinesCrossChunksAndBufferedSources)
{
    std::string long1(700, 'x'), quoted(600, 'y');
    quoted[299] = '\\';  // an escape across a chunk edge of the buffered source
    const GBuffer bytes = BytesOf(long1 + "\r\n\"" + quoted + "\" tail");
    GMemoryInStream memory(bytes);
    GBufferedInStreamDecorator buffered(memory, 1024);
    GBin2TextStream in(buffered, GUTF8Encoding::GetInstance());
    GString line;
    EXPECT_TRUE(in.ReadLine(line));
    EXPECT_EQ(line.GetLength(), 700);
    EXPECT_TRUE(in.ReadQuotedString(line));
    EXPECT_EQ(line.GetLength(), 600);
    EXPECT_TRUE(in.ReadString(line));
    EXPECT_EQ(UTF8Of(line), "tail");
}

TEST_F(GBin2TextStreamTest, InvalidTextThrowsInvalidDataAndCannotBeCloned)
{
    GTextReader in(std::string("\xC3(ok next"), GUTF8Encoding::GetInstance());
    GString word("stale");
    EXPECT_EQ(ExceptionIDOf([&] { in->ReadString(word); }), 2452);
    EXPECT_EQ(UTF8Of(word), "stale");
    // The bad word was consumed; reading goes on after it.
    EXPECT_TRUE(in->ReadString(word));
    EXPECT_EQ(UTF8Of(word), "next");
    GTextReader line(std::string("\xC3(\r\n"), GUTF8Encoding::GetInstance());
    EXPECT_EQ(ExceptionIDOf([&] { line->ReadLine(word); }), 2452);
    EXPECT_EQ(in->CreateClone(), nullptr);
}

TEST_F(GBin2TextStreamTest, UnitsTerminatorsSkippedCharactersAndEncodingChanges)
{
    GTextReader swapped(std::string("\xFE\xFF\0A\0B", 6));
    GString text;
    EXPECT_EQ(swapped->Read(1, text), 1);
    EXPECT_EQ(UTF8Of(text), "A");
    EXPECT_EQ(swapped->Read(5, text), 1);
    EXPECT_EQ(UTF8Of(text), "B");
    EXPECT_EQ(swapped->Read(1, text), -1);
    EXPECT_EQ(UTF8Of(text), "B");

    GTextReader in(std::string("xxyxz;rest\xEF\xBB\xBFmore"), GWinAnsiEncoding::GetInstance());
    EXPECT_EQ(in->SkipChars(GString("yx")), 4);
    EXPECT_TRUE(in->ReadTillTerminator(GString(";,"), text));
    EXPECT_EQ(UTF8Of(text), "z");
    EXPECT_EQ(in->SkipChars(GString(";")), 1);
    EXPECT_EQ(in->Read(4, text), 4);
    in->SetEncoding(GWinAnsiEncoding::GetInstance());  // the same: nothing is read
    in->SetEncoding(GUTF8Encoding::GetInstance());     // consumes the mark standing here
    EXPECT_EQ(in->GetEncoding(), GUTF8Encoding::GetInstance());
    EXPECT_TRUE(in->ReadString(text));
    EXPECT_EQ(UTF8Of(text), "more");

    GTextReader wide(Units(u"  ab"), GUnicodeEncoding::GetInstance());
    EXPECT_EQ(wide->SkipChars(GString(" a")), 3);
    EXPECT_EQ(wide->Read(1, text), 1);
    EXPECT_EQ(UTF8Of(text), "b");
}
