/*
 * Checks the text reader on byte sequences whose right reading is known: which encoding a leading
 * mark selects, where words, lines and quoted strings end, what stays unread, and how results,
 * targets and line numbers behave at the end or on bad text. The last test has no fixed answers.
 * RandomText builds an input from a seed, Steps runs a seeded mix of reads over it and logs each
 * outcome, and the logs from three kinds of source must match. Inputs and read mixes come from
 * fixed seeds, so a failure can be repeated.
 */
#include "GBin2TextStream.h"

#include "GBufferedInStreamDecorator.h"
#include "GExceptionTestSupport.h"
#include "GStreamTestSupport.h"

#include <gtest/gtest.h>

namespace {

class GBin2TextStreamTest : public GEncodingTestBase
{
};

// The result of ReadLine is dropped, so an empty line and the end of the stream both come back as
// "". Where that difference matters, the tests call ReadLine themselves.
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
        // After the mark FF FE the low byte comes first, so 41 00 is "A" and 0D 00 0A 00 is one
        // line end. Nothing follows it, so the second ReadLine reports the end and not an empty
        // last line.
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
        // At the end of input ReadString returns false and also clears the target, so a caller
        // cannot mistake an old value for a new one.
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
        // CR LF, a lone CR and a lone LF each end one line, so the two LFs after c enclose an
        // empty line. The final d has no line end and must still be returned as a line.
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

TEST_F(GBin2TextStreamTest, LinesAreCountedAsTheReadsConsumeTheirEnds)
{
    // 8-bit text where it stands and through a buffered source, and 16-bit text; a CR LF split
    // between two reads or two chunks counts once.
    for (const GEncoding* encoding : {static_cast<const GEncoding*>(GUTF8Encoding::GetInstance()),
                                      static_cast<const GEncoding*>(GUnicodeEncoding::GetInstance())}) {
        for (const bool buffered : {false, true}) {
            SCOPED_TRACE(testing::Message() << Text(encoding->GetASCIIDescription()) << (buffered ? " buffered" : ""));
            GBuffer bytes;
            const std::string source = "a\r\nb\rc\n\n\"q\r\nx\" d\r\n\r\ne" + std::string(19, ' ') + "\r\nf\r";
            GString(source.c_str()).GetBuffer(bytes, encoding);
            GMemoryInStream memory(bytes);
            GBufferedInStreamDecorator blocks(memory, 1024);
            // Both streams exist in each pass, but the reader gets just one of them: the memory
            // stream directly, or the decorator that reads from it in blocks of 1024 bytes.
            GBin2TextStream in(buffered ? static_cast<GBufferedInStream&>(blocks) : memory, encoding);
            GString text;
            in.ReadLine(text);
            EXPECT_EQ(in.GetLineNumber(), 1) << "not counted yet";
            // Counting starts here at 1. The line end after a was consumed earlier and is not
            // added later, so the CR after b brings the number to 2.
            in.CountLines();
            in.ReadLine(text);
            EXPECT_EQ(in.GetLineNumber(), 2);
            in.ReadString(text);
            EXPECT_EQ(UTF8Of(text), "c");
            EXPECT_EQ(in.GetLineNumber(), 2) << "the line end after a word stays unread";
            // Skips the two LFs after c, which takes the number from 2 to 4. The CR LF inside the
            // quoted string then makes it 5.
            in.SkipWhitespace(true);
            EXPECT_EQ(in.GetLineNumber(), 4);
            EXPECT_TRUE(in.ReadQuotedString(text));
            EXPECT_EQ(in.GetLineNumber(), 5);
            // The first of these reads gives d and stops before its line end. The second passes CR
            // LF CR LF on the way to e, so the number goes from 5 to 7.
            in.ReadString(text);
            in.ReadString(text);
            EXPECT_EQ(UTF8Of(text), "e");
            EXPECT_EQ(in.GetLineNumber(), 7);
            in.ReadString(text);
            EXPECT_EQ(UTF8Of(text), "f");
            EXPECT_EQ(in.GetLineNumber(), 8);
            // Just the last CR is left after f. It ends an empty line, so the read succeeds and
            // the number becomes 9.
            EXPECT_TRUE(in.ReadLine(text));
            EXPECT_EQ(in.GetLineNumber(), 9);
        }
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
    // Ten bytes are asked for and four are left, which shows that skipping the CR took nothing of
    // the next word.
    EXPECT_EQ(in->Read(rest, 10), 4);
    EXPECT_EQ(Text(rest), "next");
}

TEST_F(GBin2TextStreamTest, QuotedStringsUnescape)
{
    // text is what the target holds afterwards, on failure too, and rest is what the reader has
    // left unread.
    struct Case
    {
        const char* name;
        std::string input;
        bool result;
        std::string text;
        std::string rest;
    };
    // The escape \n yields CR LF, while an unknown escape keeps its backslash. Without an opening
    // quote nothing is consumed, not even the blank before it. Without a closing quote the input
    // is used up and the characters found so far stay in the target.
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
    // The quoted text starts at byte 703, after 700 x, CR LF and the quote. The first block of
    // 1024 bytes therefore ends 321 characters into it, and the string has to be joined from two
    // blocks.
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
    // The backslash is followed by y, which is no known escape, so both characters are kept and
    // the length stays 600.
    EXPECT_EQ(line.GetLength(), 600);
    EXPECT_TRUE(in.ReadString(line));
    EXPECT_EQ(UTF8Of(line), "tail");
}

TEST_F(GBin2TextStreamTest, InvalidTextThrowsInvalidDataAndCannotBeCloned)
{
    // C3 opens a two-byte UTF-8 sequence, but "(" cannot continue one, so converting the word
    // fails.
    GTextReader in(std::string("\xC3(ok next"), GUTF8Encoding::GetInstance());
    GString word("stale");
    EXPECT_EQ(ExceptionIDOf([&] { in->ReadString(word); }), 2452);
    // A failed conversion leaves the target as it was, unlike a read at the end of input, which
    // clears it.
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
    // The length 6 is needed because the text holds zero bytes, and the constructor without a
    // length would stop at the first one.
    GTextReader swapped(std::string("\xFE\xFF\0A\0B", 6));
    GString text;
    EXPECT_EQ(swapped->Read(1, text), 1);
    EXPECT_EQ(UTF8Of(text), "A");
    // Counts are in characters, not bytes: five are asked for and the one left is delivered. The
    // next read returns -1 and, unlike ReadString, leaves the target alone.
    EXPECT_EQ(swapped->Read(5, text), 1);
    EXPECT_EQ(UTF8Of(text), "B");
    EXPECT_EQ(swapped->Read(1, text), -1);
    EXPECT_EQ(UTF8Of(text), "B");

    GTextReader in(std::string("xxyxz;rest\xEF\xBB\xBFmore"), GWinAnsiEncoding::GetInstance());
    // The argument is a set of characters and their order does not matter: "yx" skips x, x, y, x
    // and stops at z.
    EXPECT_EQ(in->SkipChars(GString("yx")), 4);
    EXPECT_TRUE(in->ReadTillTerminator(GString(";,"), text));
    EXPECT_EQ(UTF8Of(text), "z");
    // ReadTillTerminator stopped in front of the semicolon without consuming it, so it has to be
    // skipped before the next read.
    EXPECT_EQ(in->SkipChars(GString(";")), 1);
    // Takes "rest" so that the reader stands exactly on the three mark bytes when the encoding is
    // changed.
    EXPECT_EQ(in->Read(4, text), 4);
    in->SetEncoding(GWinAnsiEncoding::GetInstance());  // the same: nothing is read
    in->SetEncoding(GUTF8Encoding::GetInstance());     // consumes the mark standing here
    EXPECT_EQ(in->GetEncoding(), GUTF8Encoding::GetInstance());
    EXPECT_TRUE(in->ReadString(text));
    EXPECT_EQ(UTF8Of(text), "more");

    GTextReader wide(Units(u"  ab"), GUnicodeEncoding::GetInstance());
    // Two blanks and the a are three characters in six bytes, and the result is the number of
    // characters.
    EXPECT_EQ(wide->SkipChars(GString(" a")), 3);
    EXPECT_EQ(wide->Read(1, text), 1);
    EXPECT_EQ(UTF8Of(text), "b");
}

namespace {

/// A memory stream the text reader cannot scan in place: it reads chunks and steps back.
class GChunkedMemoryInStream : public GMemoryInStream
{
public:
    using GMemoryInStream::GMemoryInStream;
};

/// What each step of a fixed mix of reads gives over the text: the result or exception, the
/// text and the next byte left unread.
std::vector<std::string> Steps(GBufferedInStream& source, const GEncoding* encoding, uint32_t seed)
{
    GBin2TextStream in(source, encoding);
    std::vector<std::string> out;
    GString text;
    GBuffer next;
    for (int step = 0; step < 400; ++step) {
        // The unsigned multiplication wraps, so a seed gives the same sequence of reads for each
        // source. The kind is taken from bit 16 upwards because the low bits of such a generator
        // repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        const uint32_t kind = (seed >> 16) % 8;
        std::string result;
        try {
            switch (kind) {
            case 0: result = in.ReadString(text) ? "T" : "F"; break;
            case 1: result = in.ReadTillTerminator(GString(";b"), text) ? "T" : "F"; break;
            case 2: result = std::to_string(in.SkipWhitespace(true)); break;
            // Kinds 3 to 7 all land here, so five draws in eight read a line.
            default: result = in.ReadLine(text) ? "T" : "F"; break;
            }
            // After SkipWhitespace the text is still that of an earlier read, so the log would
            // also show a skip that altered the target.
            result += ":" + UTF8Of(text);
        } catch (const GException& e) {
            // The exception number takes the place of result and text, and the loop goes on behind
            // the bad text.
            result = "E" + std::to_string(e.GetExceptionID());
        }
        // Reads one byte and puts it back, so sources that stand at different positions differ in
        // the log at the very step where they parted. Without the Unread each step would lose a
        // byte.
        if (in.Read(next, 1) > 0) {
            result += "|" + std::to_string(next[0]);
            in.Unread(1);
        } else {
            result += "|end";
            out.push_back(result);
            break;
        }
        out.push_back(result);
    }
    return out;
}

/// Lines of random length from a small alphabet with every kind of line end, seven-bit and
/// not, valid and not, some reaching past a chunk.
std::string RandomText(uint32_t seed, bool wide)
{
    static const char* const pieces[] = {"a", "b", " ", "\t", "\r", "\n", "\r\n", "\n\r", ";", "\xC3\xA9", "\xFF", "\xC3"};
    std::string text;
    // The seeds 1 to 60 used below give 2 to 61 pieces.
    const int count = 1 + static_cast<int>(seed % 700);
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        const uint32_t r = (seed >> 16) % 100;
        // Of 100 values, 60 pick a or b, 6 a blank or tab, and 34 a piece from index 4 on. Narrow
        // text can get any of the last eight: r = 70 gives 4 + 70 % 8 = 10, the byte FF. Wide text
        // stops at index 8, before the pieces that are not ASCII.
        const char* piece = r < 60 ? pieces[r % 2] : r < 66 ? pieces[2 + r % 2] : pieces[4 + r % (wide ? 5 : 8)];
        // Adds 250 to 261 x. In narrow text the piece after them is index 4 + 99 % 8 = 7, LF CR,
        // so a line end falls at varying distances from a chunk's edge.
        if (r == 99) text += std::string(250 + (seed >> 8) % 12, 'x');  // ends near a chunk's end
        text += piece;
    }
    if (!wide) return text;
    std::string units;
    // Writes the low byte first, the order that the mark FF FE announces.
    for (char c : text) units += {c, '\0'};
    return units;
}

} // namespace

TEST_F(GBin2TextStreamTest, ReadingInPlaceGivesWhatChunkedReadingGives)
{
    // A null encoding leaves the choice to the mark, which is put in front of the text after any
    // swapping and so is already in its final byte order.
    struct Form { const char* name; const GEncoding* encoding; std::string mark; bool wide; bool swap; };
    const Form forms[] = {
        {"UTF-8", GUTF8Encoding::GetInstance(), "", false, false},
        {"UTF-8 found by its mark", nullptr, "\xEF\xBB\xBF", false, false},
        {"WinAnsi", GWinAnsiEncoding::GetInstance(), "", false, false},
        {"UTF-16 in machine order", nullptr, "\xFF\xFE", true, false},
        {"UTF-16 swapped", nullptr, "\xFE\xFF", true, true},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        for (uint32_t seed = 1; seed <= 60; ++seed) {
            SCOPED_TRACE(seed);
            std::string text = RandomText(seed, form.wide);
            if (form.swap)
                for (size_t i = 0; i + 1 < text.size(); i += 2) std::swap(text[i], text[i + 1]);
            // The odd byte cannot form a unit. It is added after the swap, so it stays the last
            // byte in both orders.
            if (seed % 7 == 0 && form.wide) text += 'z';  // half a unit at the end
            const GBuffer bytes = BytesOf(form.mark + text);
            GMemoryInStream inPlace(bytes);
            GChunkedMemoryInStream chunked(bytes);
            GMemoryInStream behind(bytes);
            GBufferedInStreamDecorator buffered(behind, 1024);
            // The chunked source sets the expected log. Each run consumes its source, so each
            // needs its own stream, and the same seed gives all three the same reads.
            const std::vector<std::string> expected = Steps(chunked, form.encoding, seed);
            EXPECT_EQ(Steps(inPlace, form.encoding, seed), expected);
            EXPECT_EQ(Steps(buffered, form.encoding, seed), expected);
        }
    }
}
