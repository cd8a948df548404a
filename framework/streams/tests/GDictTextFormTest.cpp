#include "GDict.h"

#include "GStreamTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using GStringDict = GDict<GBuffer, GString>;

GString U8(const std::string& s)
{
    return GString(BytesOf(s), GUTF8Encoding::GetInstance(), true);
}

template <class Dict>
std::string WriteUTF8(const Dict& dict)
{
    GBuffer bytes;
    GMemoryOutStream target(bytes);
    GText2BinStream out(target, GUTF8Encoding::GetInstance());
    dict.WriteText(out);
    return Text(bytes);
}

template <class Dict>
bool ReadUTF8(Dict& dict, const std::string& text)
{
    GTextReader in(text, GUTF8Encoding::GetInstance());
    return dict.ReadText(*in);
}

std::string ValueOf(const GStringDict& dict, const char* key)
{
    const GString* value = dict.GetValuePtr(GBuffer(key));
    return value ? UTF8Of(*value) : "<absent>";
}

class GDictTextFormTest : public GEncodingTestBase
{
};

} // namespace

// Entries are written in slot order, which the hash and the prime table fix. GBuffer::GetHash
// starts from the length and, per byte, rotates left by 4 and XORs the byte:
//   "UserName"    (8)  -> 0x252687B8 = 623282104   mod 7 = 4   mod 23 = 21
//   "JobPath"     (7)  -> 0x3C976628 = 1016555048  mod 7 = 5   mod 23 = 13
//   "PrinterName" (11) -> 0x922660FA = 2451988730  mod 7 = 2   mod 23 = 15
//   "PortName"    (8)  -> 0x685087B8 = 1750108088  mod 7 = 1   mod 23 = 0
//   "CopyCount"   (9)  -> 0x87D58341 = 2278916929  mod 7 = 2   mod 23 = 17
// In 7 slots the first four go home (4, 5, 2, 1); "CopyCount" finds its home 2 taken and goes to
// slot 3. That is the fifth entry, 5 >= 7 * 3 / 4, so the array grows to the first prime not
// below 14, 23; re-inserted in old slot order (1, 2, 3, 4, 5) each lands at its home mod 23,
// none collide. Slot order in 23 slots: 0 PortName, 13 JobPath, 15 PrinterName, 17 CopyCount,
// 21 UserName.
TEST_F(GDictTextFormTest, PrintJobKeysAreWrittenInHashOrderWithCRLF)
{
    GStringDict job;
    job.Put("UserName", U8("anna"));
    job.Put("JobPath", U8("C:\\Jobs\\1"));
    job.Put("PrinterName", U8("Office"));
    job.Put("PortName", U8("LPT1:"));
    job.Put("CopyCount", U8("2"));
    ASSERT_EQ(job.GetSize(), 23);

    const std::string expected =
        "#BEGINDICT\r\n"
        "\"PortName\" \"LPT1:\"\r\n"
        "\"JobPath\" \"C:\\\\Jobs\\\\1\"\r\n"
        "\"PrinterName\" \"Office\"\r\n"
        "\"CopyCount\" \"2\"\r\n"
        "\"UserName\" \"anna\"\r\n"
        "#ENDDICT\r\n";
    EXPECT_EQ(WriteUTF8(job), expected);

    GString text("stale");
    job.WriteText(text);
    EXPECT_EQ(UTF8Of(text), expected);  // the string writer replaces the target

    GStringDict back;
    ASSERT_TRUE(ReadUTF8(back, expected));
    EXPECT_EQ(back.GetCount(), 5);
    EXPECT_EQ(ValueOf(back, "JobPath"), "C:\\Jobs\\1");
    EXPECT_EQ(WriteUTF8(back), expected);
}

TEST_F(GDictTextFormTest, SpecialCharactersAreEscapedAndLineFeedReadsBackAsCRLF)
{
    GStringDict dict;
    dict.Put("k", U8("say \"hi\"\\\tend\nnext"));
    const std::string written = WriteUTF8(dict);
    EXPECT_EQ(written, "#BEGINDICT\r\n\"k\" \"say \\\"hi\\\"\\\\\\tend\\nnext\"\r\n#ENDDICT\r\n");

    GStringDict back;
    ASSERT_TRUE(ReadUTF8(back, written));
    EXPECT_EQ(ValueOf(back, "k"), "say \"hi\"\\\tend\r\nnext");
}

TEST_F(GDictTextFormTest, UnicodeTextWithMarkRoundTrips)
{
    GDict<GString, GString> dict;
    dict.Put(U8("Gr\xC3\xBC\xC3\x9F" "e"), U8("\xE6\x97\xA5\xE6\x9C\xAC"));
    dict.Put(U8("plain"), U8(""));
    GBuffer bytes;
    {
        GMemoryOutStream target(bytes);
        GText2BinStream out(target, GUnicodeEncoding::GetInstance());
        dict.WriteText(out);
    }
    ASSERT_GE(bytes.GetLength(), 2);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);

    GDict<GString, GString> back;
    GTextReader in(bytes);  // the mark selects the encoding
    ASSERT_TRUE(back.ReadText(*in));
    ASSERT_EQ(back.GetCount(), 2);
    const GString* value = back.GetValuePtr(U8("Gr\xC3\xBC\xC3\x9F" "e"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(UTF8Of(*value), "\xE6\x97\xA5\xE6\x9C\xAC");
}

// Keys whose bytes would not survive the ASCII text form go as a line break and hex digits;
// ASCII keys keep the plain form.
TEST_F(GDictTextFormTest, EveryKeySurvivesARoundTrip)
{
    const std::string keys[] = {
        std::string("R\xC3\xA9glages"), std::string("\x80\xFF", 2), std::string("a\rb"), std::string("a\nb"),
        std::string("nul\0inside", 10), std::string("\x01\x06\x07\x7F"), std::string("\r\n41"), std::string("tab\tand \"quote\" \\n"),
        std::string(""),
    };
    GStringDict dict;
    for (const std::string& k : keys) dict.Put(BytesOf(k), U8(std::to_string(k.size())));
    const std::string written = WriteUTF8(dict);
    EXPECT_NE(written.find("\"\\n52c3a9676c61676573\" \"9\"\r\n"), std::string::npos);
    EXPECT_NE(written.find("\"tab\\tand \\\"quote\\\" \\\\n\" \"18\"\r\n"), std::string::npos);
    EXPECT_NE(written.find("\"\" \"0\"\r\n"), std::string::npos);

    GStringDict back;
    ASSERT_TRUE(ReadUTF8(back, written));
    EXPECT_EQ(back.GetCount(), dict.GetCount());
    for (const std::string& k : keys) {
        SCOPED_TRACE(k);
        const GString* value = back.GetValuePtr(BytesOf(k));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(UTF8Of(*value), std::to_string(k.size()));
    }

    GDict<GString, GString> named;
    named.Put(U8("two\nlines"), U8("v"));
    GDict<GString, GString> namedBack;
    ASSERT_TRUE(ReadUTF8(namedBack, WriteUTF8(named)));
    EXPECT_NE(namedBack.GetValuePtr(U8("two\nlines")), nullptr);
}

TEST_F(GDictTextFormTest, ReaderResultsForMalformedText)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool result;
        int32_t count;
    };
    const Case cases[] = {
        {"end of preferences right after the start", "#BEGINDICT\r\n#ENDPREFS\r\n", true, 0},
        {"any word starting with #", "#BEGINDICT\r\n\"a\" \"1\"\r\n#STOP here\r\n", true, 1},
        {"blank line between entries", "#BEGINDICT\r\n\"a\" \"1\"\r\n\r\n\"b\" \"2\"\r\n#ENDDICT\r\n", false, 1},
        {"key without value", "#BEGINDICT\r\n\"a\" \"1\"\r\n\"b\"\r\n\"c\" \"3\"\r\n#ENDDICT\r\n", false, 1},
        {"value on the next line", "#BEGINDICT\r\n\"a\"\r\n\"1\"\r\n#ENDDICT\r\n", false, 0},
        {"text after the value", "#BEGINDICT\r\n\"a\" \"1\" trailing \"x\"\r\n#ENDDICT\r\n", true, 1},
        {"repeated key keeps the last value", "#BEGINDICT\r\n\"a\" \"1\"\r\n\"a\" \"2\"\r\n#ENDDICT", true, 1},
        {"no start word", "\"a\" \"1\"\r\n#ENDDICT\r\n", false, 0},
        {"other start word", "#BEGINTABLE\r\n#ENDTABLE\r\n", false, 0},
        {"empty input", "", false, 0},
        {"truncated after an entry", "#BEGINDICT\r\n\"a\" \"1\"\r\n", false, 1},
        {"truncated inside a value", "#BEGINDICT\r\n\"a\" \"1\r\n#ENDDICT\r\n", false, 0},
        {"unterminated key", "#BEGINDICT\r\n\"a", false, 0},
        {"plain word where an entry should be", "#BEGINDICT\r\nword\r\n", false, 0},
        {"bytes that are not UTF-8", "#BEGINDICT\r\n\"\xFF\xFE\" \"\xC3\"\r\n#ENDDICT\r\n", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GStringDict dict;
        dict.Put("stale", U8("x"));
        EXPECT_EQ(ReadUTF8(dict, c.text), c.result);
        EXPECT_EQ(dict.GetCount(), c.count);
        EXPECT_FALSE(dict.Find("stale"));
    }

    GStringDict dict;
    ASSERT_TRUE(ReadUTF8(dict, "#BEGINDICT\r\n\"a\" \"1\"\r\n\"a\" \"2\"\r\n#ENDDICT"));
    EXPECT_EQ(ValueOf(dict, "a"), "2");
}
