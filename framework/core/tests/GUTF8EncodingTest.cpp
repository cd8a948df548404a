#include "GEncodingTestSupport.h"

#include <gtest/gtest.h>

#include "GUTF8Sequence.h"

#include <codecvt>
#include <cstring>
#include <locale>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

/// The standard library's UTF-8 form of the text: the outside answer the tests compare with.
std::string StandardUTF8(const std::u16string& text)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return std::wstring_convert<std::codecvt_utf8_utf16<char16_t>, char16_t>().to_bytes(text);
#pragma GCC diagnostic pop
}

class GUTF8EncodingTest : public GEncodingTestBase
{
protected:
    static const GUTF8Encoding* UTF8() { return GUTF8Encoding::GetInstance(); }

    static int32_t Decode(const GBuffer& bytes, GBuffer& units)
    {
        return UTF8()->ConvertTo(bytes, GUnicodeEncoding::GetInstance(), units);
    }

    static int32_t Encode(const GBuffer& units, GBuffer& bytes)
    {
        return UTF8()->ConvertFrom(units, GUnicodeEncoding::GetInstance(), bytes);
    }
};

struct DecodeCase
{
    const char* name;
    std::vector<unsigned char> in;
    std::u16string out;
    int32_t result;
};

TEST_F(GUTF8EncodingTest, DecodesValidInvalidAndTruncatedSequences)
{
    // Python's bytes.decode("utf-8", "replace") gives the same units: one U+FFFD for each maximal
    // malformed subsequence. Malformed text comes back whole with result 2 | 4.
    const DecodeCase cases[] = {
        {"two bytes", {0xC3, 0xA9}, u"\u00E9", 1},
        {"three bytes", {0xE2, 0x82, 0xAC}, u"\u20AC", 1},
        {"ascii", {'a', 'b', 'c'}, u"abc", 1},
        {"zero byte", {0x41, 0x00, 0x42}, std::u16string(u"A\0B", 3), 2},
        {"lone lead byte", {0xC3}, u"\uFFFD", 6},
        {"four-byte sequence", {0x41, 0xF0, 0x9F, 0x98, 0x80}, u"A\xD83D\xDE00", 1},
        {"last scalar value", {0xF4, 0x8F, 0xBF, 0xBF}, u"\xDBFF\xDFFF", 1},
        {"past U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, u"\uFFFD\uFFFD\uFFFD\uFFFD", 6},
        {"overlong zero", {0xC0, 0x80}, u"\uFFFD\uFFFD", 6},
        {"overlong slash", {0xE0, 0x80, 0xAF}, u"\uFFFD\uFFFD\uFFFD", 6},
        {"encoded surrogate", {0xED, 0xA0, 0x80}, u"\uFFFD\uFFFD\uFFFD", 6},
        {"truncated three bytes", {0xE2, 0x82}, u"\uFFFD", 6},
        {"truncated after text", {'x', 0xE2, 0x82}, u"x\uFFFD", 6},
        {"truncated four bytes before text", {0xF0, 0x9F, 0x98, 'A'}, u"\uFFFDA", 6},
        {"continuation first", {0x80, 0x41}, u"\uFFFDA", 6},
        {"bad continuation keeps the next character", {0xC3, 0x28}, u"\uFFFD(", 6},
        {"bad third byte", {0xE2, 0x82, 0x41}, u"\uFFFDA", 6},
        {"byte FF", {0x41, 0xFF}, u"A\uFFFD", 6},
        {"byte F8", {0xF8, 0x88, 0x80, 0x80, 0x80}, u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", 6},
        {"text after an invalid byte is kept", {'a', 'b', 0xFF, 'c', 'd', ' ', 'e', 'f'}, u"ab\uFFFDcd ef", 6},
        {"maximal subparts", {0xE1, 0x80, 0xE2, 0xF0, 0x91, 0x92, 0xF1, 0xBF, 0x41}, u"\uFFFD\uFFFD\uFFFD\uFFFDA", 6},
        {"last of each length", {0x7F, 0xDF, 0xBF, 0xEF, 0xBF, 0xBF}, u"\u007F\u07FF\uFFFF", 1},
        {"empty", {}, u"", 1},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        GBuffer units("stale");
        EXPECT_EQ(Decode(GBuffer(c.in.data(), static_cast<int32_t>(c.in.size())), units), c.result);
        EXPECT_EQ(ToUnits(units), c.out);
    }
}

TEST_F(GUTF8EncodingTest, EncodesUnitsAndSurrogatePairs)
{
    struct Row { const char* name; std::u16string in; std::vector<unsigned char> out; };
    const Row rows[] = {
        {"e acute", u"\u00E9", {0xC3, 0xA9}},
        {"surrogate pair", u"\xD83D\xDE00", {0xF0, 0x9F, 0x98, 0x80}},
        {"lone surrogates", u"\xDE00\xD83D", {0xED, 0xB8, 0x80, 0xED, 0xA0, 0xBD}},
        {"zero", std::u16string(1, u'\0'), {0x00}},
        {"boundaries", u"\u007F\u0080\u07FF\u0800\uFFFF", {0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GBuffer bytes("stale");
        EXPECT_EQ(Encode(Units(r.in), bytes), 1);
        EXPECT_EQ(ToBytes(bytes), r.out);
    }
}

TEST_F(GUTF8EncodingTest, KeepingBytesReadsEachBadByteAsAnEscapeAndWritesItBack)
{
    // Python's bytes.decode("utf-8", "surrogateescape") gives the same units.
    const GUTF8Encoding* keeping = GUTF8Encoding::GetKeepingBytesInstance();
    ASSERT_NE(keeping, nullptr);
    const DecodeCase cases[] = {
        {"lone FF", {'a', 0xFF, 'b'}, u"a\xDCFF" u"b", 6},
        {"bad continuation", {0xC3, 0x28}, u"\xDCC3(", 6},
        {"overlong", {0xC0, 0xAF}, u"\xDCC0\xDCAF", 6},
        {"encoded surrogate", {0xED, 0xA0, 0x80}, u"\xDCED\xDCA0\xDC80", 6},
        {"past U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, u"\xDCF4\xDC90\xDC80\xDC80", 6},
        {"truncated at the end", {'x', 0xE2, 0x82}, u"x\xDCE2\xDC82", 6},
        {"maximal subparts", {0xE1, 0x80, 0xE2, 0xF0, 0x91, 0x92, 0xF1, 0xBF, 0x41},
         u"\xDCE1\xDC80\xDCE2\xDCF0\xDC91\xDC92\xDCF1\xDCBF" u"A", 6},
        {"truncated before a character", {0xE2, 0x82, 0xE2, 0x82, 0xAC}, u"\xDCE2\xDC82\u20AC", 6},
        {"valid text", {0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80}, u"\u00E9\xD83D\xDE00", 1},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const GBuffer bytes(c.in.data(), static_cast<int32_t>(c.in.size()));
        GBuffer units, again;
        EXPECT_EQ(keeping->ConvertTo(bytes, GUnicodeEncoding::GetInstance(), units), c.result);
        EXPECT_EQ(ToUnits(units), c.out);
        EXPECT_EQ(keeping->ConvertFrom(units, GUnicodeEncoding::GetInstance(), again), 1);
        EXPECT_EQ(ToBytes(again), c.in);
        // Elsewhere an escape is a lone surrogate like any other.
        EXPECT_EQ(Decode(bytes, again), c.result);
        if (c.result != 1) {
            EXPECT_NE(ToUnits(again), c.out);
        }
    }

    // Lone surrogates that no reading made: U+FFFD, also for escapes that would read back as a
    // character together.
    struct Row { const char* name; std::u16string in; std::vector<unsigned char> out; };
    const Row rows[] = {
        {"high and low", u"a\xD800" u"b\xDC00" u"c\xDFFF", {'a', 0xEF, 0xBF, 0xBD, 'b', 0xEF, 0xBF, 0xBD, 'c', 0xEF, 0xBF, 0xBD}},
        {"escapes of a character", u"\xDCC3\xDCA9", {0xEF, 0xBF, 0xBD, 0xA9}},
        {"escapes of a four-byte character", u"\xDCF0\xDC9F\xDC98\xDC80", {0xEF, 0xBF, 0xBD, 0x9F, 0x98, 0x80}},
        {"escapes before a character", u"\xDCC3\u00E9", {0xC3, 0xC3, 0xA9}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GBuffer bytes, units, again;
        EXPECT_EQ(keeping->ConvertFrom(Units(r.in), GUnicodeEncoding::GetInstance(), bytes), 1);
        EXPECT_EQ(ToBytes(bytes), r.out);
        keeping->ConvertTo(bytes, GUnicodeEncoding::GetInstance(), units);
        keeping->ConvertFrom(units, GUnicodeEncoding::GetInstance(), again);
        EXPECT_EQ(ToBytes(again), r.out) << "written once, the text stays";
    }

    // Bad bytes at every place of runs that are widened in blocks.
    for (int32_t at = 0; at < 40; ++at) {
        std::string text(40, 'q');
        text.insert(size_t(at), "\xE2\x82");
        const GBuffer bytes(reinterpret_cast<const unsigned char*>(text.data()), int32_t(text.size()));
        GBuffer units, again;
        keeping->ConvertTo(bytes, GUnicodeEncoding::GetInstance(), units);
        keeping->ConvertFrom(units, GUnicodeEncoding::GetInstance(), again);
        ASSERT_EQ(Text(again), text) << "at " << at;
    }
}

TEST_F(GUTF8EncodingTest, EveryBMPScalarValueRoundTripsAsTheStandardLibraryEncodesIt)
{
    std::u16string all;
    for (char32_t u = 1; u <= 0xFFFF; ++u)
        if (u < 0xD800 || u > 0xDFFF) all += static_cast<char16_t>(u);
    const std::string expected = StandardUTF8(all);

    GBuffer bytes;
    ASSERT_EQ(Encode(Units(all), bytes), 1);
    ASSERT_EQ(Text(bytes), expected);
    GBuffer units;
    ASSERT_EQ(Decode(bytes, units), 1);
    EXPECT_TRUE(ToUnits(units) == all);

    // U+0000 is a zero byte, decoded with result 2.
    ASSERT_EQ(Encode(Units(std::u16string(1, u'\0')), bytes), 1);
    EXPECT_EQ(Decode(bytes, units), 2);
    EXPECT_EQ(ToUnits(units), std::u16string(1, u'\0'));
}

TEST_F(GUTF8EncodingTest, RunsOfASCIIEndWhereverTheOtherCharactersStand)
{
    // ASCII runs are converted in blocks: an e acute, a zero or a bad byte at every place of runs
    // of every length up to three blocks, against the standard library's form.
    for (int32_t length = 1; length <= 48; ++length) {
        for (int32_t at = 0; at < length; ++at) {
            SCOPED_TRACE(testing::Message() << "length " << length << ", at " << at);
            std::u16string text;
            for (int32_t i = 0; i < length; ++i) text += static_cast<char16_t>('a' + i % 26);
            text[size_t(at)] = u'\u00e9';
            GBuffer bytes, units;
            ASSERT_EQ(Encode(Units(text), bytes), 1);
            ASSERT_EQ(Text(bytes), StandardUTF8(text));
            ASSERT_EQ(Decode(bytes, units), 1);
            ASSERT_TRUE(ToUnits(units) == text);

            text[size_t(at)] = u'\0';
            ASSERT_EQ(Encode(Units(text), bytes), 1);
            EXPECT_EQ(Decode(bytes, units), 2);
            EXPECT_TRUE(ToUnits(units) == text);

            std::string bad = StandardUTF8(text);
            bad[size_t(at)] = '\x80';
            EXPECT_EQ(Decode(GBuffer(reinterpret_cast<const unsigned char*>(bad.data()), int32_t(bad.size())), units), 6);
            text[size_t(at)] = u'\uFFFD';
            EXPECT_TRUE(ToUnits(units) == text) << "the text after the bad byte is kept";
        }
    }
}

TEST_F(GUTF8EncodingTest, UnitsEncodeIntoTheirExactRoomAndNoFurther)
{
    // Blocks of ASCII are narrowed sixteen or eight at a time: a unit of each length at every place
    // of texts up to three blocks long, written into exactly their room before guard bytes.
    for (int32_t length = 1; length <= 48; ++length) {
        for (int32_t at = 0; at < length; ++at) {
            for (char16_t other : {u'\u00e9', u'\u20ac', u'\u007f'}) {
                SCOPED_TRACE(testing::Message() << "length " << length << ", at " << at << ", unit " << int(other));
                std::u16string text;
                for (int32_t i = 0; i < length; ++i) text += static_cast<char16_t>('a' + i % 26);
                text[size_t(at)] = other;
                const std::string expected = StandardUTF8(text);
                std::vector<unsigned char> out(expected.size() + 4, 0xA5);
                const int32_t written = GUTF8Encoding::EncodeUnits(reinterpret_cast<const unsigned char*>(text.data()), length, out.data());
                ASSERT_EQ(written, int32_t(expected.size()));
                ASSERT_EQ(std::string(out.begin(), out.begin() + written), expected);
                ASSERT_EQ(std::vector<unsigned char>(out.begin() + written, out.end()), std::vector<unsigned char>(4, 0xA5));
            }
        }
    }
}

/// The decoding rule one sequence at a time, as GUTF8Sequence states it: the answer the block
/// conversions must give for every text.
int32_t DecodeByTheRule(const std::string& bytes, bool keepBytes, std::u16string& units)
{
    units.clear();
    bool zero = false, invalid = false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) {
            zero |= *p == 0;
            units += char16_t(*p++);
            continue;
        }
        uint32_t c = 0;
        bool valid = false;
        const int32_t taken = GUTF8Sequence::Measure(p, end, c, valid);
        if (!valid) {
            invalid = true;
            for (int32_t i = 0; i < (keepBytes ? taken : 1); ++i) units += keepBytes ? GUTF8Sequence::Escape(p[i]) : u'\uFFFD';
        } else if (c >= 0x10000) {
            units += char16_t(0xD800 + ((c - 0x10000) >> 10));
            units += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            units += char16_t(c);
        }
        p += taken;
    }
    return invalid ? 6 : zero ? 2 : 1;
}

/// The encoding rule one unit at a time: pairs as four bytes, every other unit on its own.
std::string EncodeByTheRule(const std::u16string& units)
{
    std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        const int length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (length == 1) {
            out += char(c);
            continue;
        }
        out += char((0xF00 >> length) | (c >> (6 * (length - 1))));
        for (int k = length - 2; k >= 0; --k) out += char(0x80 | ((c >> (6 * k)) & 0x3F));
    }
    return out;
}

/// Random text of whole characters of every length, with damage in some: cut sequences, stray
/// continuation and invalid bytes, encoded surrogates, zeros and CRs. With fourBytes, one piece
/// in three is a four-byte character and half the damage is to four-byte sequences.
std::string RandomUTF8(std::mt19937& random, size_t length, bool damaged, bool fourBytes = false)
{
    static const char* const pieces[] = {"a", "Z", " ", "0", "\xC3\xA9", "\xD0\xB4", "\xDF\xBF", "\xC2\x80", "\xE4\xB8\x80",
                                         "\xE2\x82\xAC", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xEF\xBF\xBF", "\xEE\x80\x80",
                                         "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF", "\r\n", "\r"};
    static const char* const damage[] = {"\x80", "\xBF", "\xC0\x80", "\xC1\xBF", "\xC3", "\xE2\x82", "\xE0\x9F\xBF",
                                         "\xED\xA0\x80", "\xF0\x9F\x98", "\xF4\x90\x80\x80", "\xF5", "\xFF", ""};
    // The first and last of each range of second bytes, and the planes between.
    static const char* const fourByte[] = {"\xF0\x90\x80\x80", "\xF0\xBF\xBF\xBF", "\xF0\x9F\x8E\x89", "\xF1\x80\x80\x80",
                                           "\xF2\xA7\x9D\x82", "\xF3\xBF\xBF\xBF", "\xF4\x80\x80\x80", "\xF4\x8F\xBF\xBF"};
    static const char* const fourByteDamage[] = {"\xF0\x8F\xBF\xBF", "\xF0\x80\x80\x80", "\xF4\x90\x80\x80", "\xF4\xBF",
                                                 "\xF0", "\xF1\x80", "\xF3\xBF\xBF", "\xF0\x9F\x98\x80\x80", "\xF5\x80\x80\x80",
                                                 "\xF7\xBF\xBF\xBF", "\xF8\x88\x80\x80\x80", "\xF0\x9F\xC3\xA9", "\xF0\x9F\x98\xE2\x82\xAC"};
    const auto pick = [&random](const auto& list) { return std::string(list[random() % (sizeof list / sizeof *list)]); };
    std::string text;
    while (text.size() < length) {
        if (damaged && random() % 16 == 0) {
            const std::string bad = fourBytes && random() % 2 == 0 ? pick(fourByteDamage) : pick(damage);
            text += bad.empty() ? std::string(1, '\0') : bad;
        } else if (fourBytes && random() % 3 == 0) {
            text += pick(fourByte);
        } else {
            const size_t k = random() % 4 == 0 ? random() % (sizeof pieces / sizeof *pieces) : random() % 10;
            text += pieces[k];
        }
    }
    text.resize(length);  // may cut the last character: damage too
    return text;
}

/// Encodes the units, put `offset` bytes into a buffer, into exactly their room before guard
/// bytes: the rule's bytes and nothing beyond them.
void ExpectEncodedIntoTheirRoom(const std::u16string& units, size_t offset)
{
    const std::string expected = EncodeByTheRule(units);
    GBuffer storage;
    storage.SetLength(int32_t(2 * units.size() + offset));
    unsigned char* const at = storage.GetWritePtr() + offset;
    if (!units.empty()) std::memcpy(at, units.data(), 2 * units.size());
    std::vector<unsigned char> out(expected.size() + 4, 0xA5);
    ASSERT_EQ(GUTF8Encoding::EncodeUnits(at, int32_t(units.size()), out.data()), int32_t(expected.size()));
    ASSERT_EQ(std::string(out.begin(), out.begin() + int32_t(expected.size())), expected);
    ASSERT_EQ(std::vector<unsigned char>(out.end() - 4, out.end()), std::vector<unsigned char>(4, 0xA5));
}

/// The text at `offset` bytes into a larger buffer, so that the blocks meet it at every
/// alignment, through both decoders and back, against the rule one sequence at a time.
void ExpectTheRule(const std::string& text, size_t offset)
{
    const GUTF8Encoding* const plain = GUTF8Encoding::GetInstance();
    const GUTF8Encoding* const keeping = GUTF8Encoding::GetKeepingBytesInstance();
    GBuffer storage;
    storage.SetLength(int32_t(text.size() + offset));
    std::memcpy(storage.GetWritePtr() + offset, text.data(), text.size());
    GBuffer bytes;
    bytes.SetFromStatic(reinterpret_cast<const char*>(storage.GetRawData() + offset), int32_t(text.size()), int32_t(text.size()));
    for (bool keepBytes : {false, true}) {
        std::u16string expected;
        const int32_t result = DecodeByTheRule(text, keepBytes, expected);
        GBuffer units;
        ASSERT_EQ((keepBytes ? keeping : plain)->ConvertTo(bytes, GUnicodeEncoding::GetInstance(), units), result);
        ASSERT_TRUE(ToUnits(units) == expected) << (keepBytes ? "keeping bytes" : "plain");

        // Units back, from an odd place too: the rule's bytes, into their exact room.
        ExpectEncodedIntoTheirRoom(expected, offset % 2 == 0 ? 0 : 2);
        if (testing::Test::HasFatalFailure()) return;
        const std::string encoded = EncodeByTheRule(expected);
        GBuffer again;
        ASSERT_EQ((keepBytes ? keeping : plain)->ConvertFrom(units, GUnicodeEncoding::GetInstance(), again), 1);
        if (keepBytes) {
            ASSERT_EQ(Text(again), text) << "kept bytes write back as they were read";
        } else {
            ASSERT_EQ(Text(again), encoded);
        }
    }
}

TEST_F(GUTF8EncodingTest, BlockConversionsMatchTheRuleOnRandomTexts)
{
    // Every length up to 100 at every place in the buffer, then long texts, valid and damaged;
    // then the same with many four-byte characters.
    std::mt19937 random(85);
    for (bool fourBytes : {false, true}) {
        std::vector<std::pair<std::string, size_t>> texts;
        for (size_t length = 0; length <= 100; ++length)
            for (size_t offset = 0; offset < 16; ++offset)
                texts.emplace_back(RandomUTF8(random, length, offset % 2 == 1, fourBytes), offset);
        for (size_t k = 0; k < 24; ++k) texts.emplace_back(RandomUTF8(random, 5000 + random() % 3000, k % 2 == 1, fourBytes), k % 16);
        for (const auto& [text, offset] : texts) {
            SCOPED_TRACE(testing::Message() << "length " << text.size() << ", offset " << offset << (fourBytes ? ", four bytes" : ""));
            ExpectTheRule(text, offset);
            if (HasFatalFailure()) return;
        }
    }
}

TEST_F(GUTF8EncodingTest, FourByteSequencesDecodeWhereverTheyStandInABlock)
{
    // One sequence, whole, cut or malformed, and two characters side by side, at every place of
    // the first three blocks of ASCII runs: so that each meets the blocks' ends at every byte, at
    // the text's end, shortly before it and well before it.
    const char* const sequences[] = {"\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF", "\xF0\x90\x80\x80", "\xF0\x9F\x98",
                                     "\xF0\x9F", "\xF0", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF0\x9F\x41\x80",
                                     "\xF0\x9F\x98\x41", "\xF5\x80\x80\x80", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF",
                                     "\xF0\x9F\x98\x80\xE2\x82\xAC", "\xF0\x9F\x98\x80\x80"};
    for (const char* sequence : sequences) {
        for (size_t at = 0; at < 48; ++at) {
            for (size_t length : {at, at + 5, at + 20}) {
                SCOPED_TRACE(testing::Message() << "sequence " << testing::PrintToString(std::string(sequence)) << ", length "
                                                << length << ", at " << at);
                std::string text(length, 'q');
                text.insert(at, sequence);
                ExpectTheRule(text, 0);
                if (HasFatalFailure()) return;
            }
        }
    }
}

TEST_F(GUTF8EncodingTest, UnitsWithSurrogatesEncodeAsTheRuleHasThem)
{
    // Random units of every length, with pairs, lone and reversed surrogates and units of each
    // length at every place, from even and odd addresses into their exact room before guard bytes.
    static const char16_t* const pieces[] = {u"a", u" ", u"\u00E9", u"\u07FF", u"\u0800", u"\u4E00", u"\uFFFF",
                                             u"\xD83D\xDE00", u"\xD800\xDC00", u"\xDBFF\xDFFF", u"\xD83C\xDF89",
                                             u"\xD800", u"\xDBFF", u"\xDC00", u"\xDFFF", u"\xDE00\xD83D"};
    std::mt19937 random(16);
    std::vector<std::u16string> texts;
    for (size_t length = 0; length <= 100; ++length) {
        for (size_t k = 0; k < 8; ++k) {
            std::u16string text;
            const bool lone = k % 2 == 1;
            while (text.size() < length) {
                const size_t choice = random() % 4 == 0 ? random() % (lone ? 16 : 11) : random() % 2 == 0 ? 0 : 7 + random() % 4;
                text += pieces[choice];
            }
            text.resize(length);  // may cut a pair: a lone high surrogate at the end
            texts.push_back(text);
        }
    }
    for (const std::u16string& text : texts) {
        for (size_t offset : {0, 1}) {  // at an odd address, units off their boundary
            SCOPED_TRACE(testing::Message() << "length " << text.size() << ", offset " << offset);
            ExpectEncodedIntoTheirRoom(text, offset);
            if (HasFatalFailure()) return;
            GBuffer bytes;
            ASSERT_EQ(UTF8()->ConvertFrom(Units(text), GUnicodeEncoding::GetInstance(), bytes), 1);
            ASSERT_EQ(Text(bytes), EncodeByTheRule(text));
        }
    }
}

TEST_F(GUTF8EncodingTest, ConvertFromOtherEncodingsKeepsTheFirstStepsResult)
{
    GBuffer out;
    EXPECT_EQ(UTF8()->ConvertFrom(Bytes({0xE9, 0x80}), GWinAnsiEncoding::GetInstance(), out), 1);
    EXPECT_EQ(ToBytes(out), (std::vector<unsigned char>{0xC3, 0xA9, 0xE2, 0x82, 0xAC}));
    EXPECT_EQ(UTF8()->ConvertFrom(Bytes({0x41, 0x01}), GWinAnsiEncoding::GetInstance(), out), 2);
    EXPECT_EQ(Text(out), "A@");
    out = "stale";
    EXPECT_EQ(UTF8()->ConvertFrom(Bytes({0x41, 0xC3}), UTF8(), out), 6);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(UTF8()->ConvertFrom(Bytes({0xC3, 0xA9}), UTF8(), out), 1);
    EXPECT_EQ(ToBytes(out), (std::vector<unsigned char>{0xC3, 0xA9}));
}

TEST_F(GUTF8EncodingTest, OtherTargetsGoThroughUnicode)
{
    GBuffer out;
    EXPECT_EQ(GWinAnsiEncoding::GetInstance()->ConvertFrom(Bytes({0xE2, 0x82, 0xAC, 0x41}), UTF8(), out), 1);
    EXPECT_EQ(ToBytes(out), (std::vector<unsigned char>{0x80, 0x41}));
    EXPECT_EQ(GASCIIEncoding::GetInstance()->ConvertFrom(Bytes({0xC3, 0xA9, 0x41}), UTF8(), out), 3);
    EXPECT_EQ(Text(out), "@A");
}

TEST_F(GUTF8EncodingTest, GlyphNamesOfCodesThatDecodeToOneUnit)
{
    GBuffer name;
    EXPECT_TRUE(UTF8()->GetGlyphName(GCharCode(0xC3A9u, 2), name));
    EXPECT_EQ(Text(name), "eacute");
    EXPECT_TRUE(UTF8()->GetGlyphName(GCharCode(0x41u, 1), name));
    EXPECT_EQ(Text(name), "A");
    EXPECT_FALSE(UTF8()->GetGlyphName(GCharCode(0xC3u, 1), name));
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_FALSE(UTF8()->GetGlyphName(GCharCode(0x4142u, 2), name));  // two units

    GCharCode code;
    UTF8()->GetCharCode("Euro", code);
    EXPECT_EQ(ToBytes(code), (std::vector<unsigned char>{0xE2, 0x82, 0xAC}));
    UTF8()->GetCharCode("A", code);
    EXPECT_EQ(ToBytes(code), (std::vector<unsigned char>{0x41}));
    UTF8()->GetCharCode("nosuchglyph", code);
    EXPECT_EQ(code.GetLength(), 0);
}

TEST_F(GUTF8EncodingTest, LengthIsBytesBeforeTheZeroByte)
{
    EXPECT_EQ(UTF8()->GetLength(reinterpret_cast<const unsigned char*>("\xC3\xA9x\0y")), 3);
}

} // namespace
