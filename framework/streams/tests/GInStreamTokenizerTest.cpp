/*
 * Checks how a tokenizer cuts bytes into words, numbers, separators, keywords and an end mark.
 * Tokens runs a tokenizer over a buffer to its end and writes its results as strings, which the
 * table tests compare with literal lists. The last test calls the tokenizer directly on a stream
 * instead, to see the effect of the stream's start position and of tokens longer than one chunk.
 */
#include "GInStreamTokenizer.h"

#include "GEncodingTestSupport.h"
#include "GMemoryInStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

GBuffer Of(const std::string& s)
{
    return GBuffer(reinterpret_cast<const unsigned char*>(s.data()), static_cast<int32_t>(s.size()));
}

// Each byte of the string becomes one separator, so an empty string gives a table without
// separators and a tab then stays inside a word.
GTable<unsigned char> Separators(const std::string& s)
{
    GTable<unsigned char> t;
    for (char c : s) t.Append(static_cast<unsigned char>(c));
    return t;
}

/// Each token as kind:text, with the value for numbers (kind:text=int or =real).
std::vector<std::string> Tokens(const std::string& text, const std::string& separators,
                                const GDict<GBuffer, uint32_t>& keywords = GDict<GBuffer, uint32_t>())
{
    const GBuffer bytes = Of(text);
    GInStreamTokenizer tokens(bytes, keywords, Separators(separators));
    std::vector<std::string> out;
    for (;;) {
        const int32_t kind = tokens.GetNextToken();
        EXPECT_EQ(tokens.GetCurrentToken(), kind);
        std::string t = std::to_string(kind) + ":" + Text(tokens.GetTokenBuffer());
        // Both widths are written, 64 bits before the slash and 32 after it. 4294967301 is 2^32 +
        // 5, so it shows as 4294967301/5.
        if (kind == GInStreamTokenizer::cInteger) t += "=" + std::to_string(tokens.GetInt64()) + "/" + std::to_string(tokens.GetInt());
        if (kind == GInStreamTokenizer::cReal) t += "=" + std::to_string(tokens.GetReal());
        out.push_back(t);
        // The end token is stored before the loop stops, which is why the expected lists close
        // with "-2:", even for empty text.
        if (kind == GInStreamTokenizer::cEnd) break;
    }
    // At the end mark the position has to equal the input size, so skipped bytes or bytes counted
    // twice show up here.
    EXPECT_EQ(tokens.GetStreamPos(), static_cast<int32_t>(text.size()));
    return out;
}

using Strings = std::vector<std::string>;

} // namespace

TEST(GInStreamTokenizerTest, TokensOfEachKind)
{
    struct Case { std::string text; std::string separators; Strings tokens; };
    const Case cases[] = {
        {"ab 12;", " ;", {"-3:ab", "-1: ", "-4:12=12/12", "-1:;", "-2:"}},
        {"", " ", {"-2:"}},
        {"  ", " ", {"-1: ", "-1: ", "-2:"}},
        {"-12.25 +7 - . 5.", " ", {"-5:-12.25=-12.250000", "-1: ", "-4:+7=7/7", "-1: ", "-4:-=0/0", "-1: ", "-5:.=0.000000",
                                     "-1: ", "-5:5.=5.000000", "-2:"}},
        {"0.5 3", " ", {"-5:0.5=0.500000", "-1: ", "-4:3=3/3", "-2:"}},
        {".25", " ", {"-5:.25=0.250000", "-2:"}},
        {"12ab 1.2.3 1e5 x-1", " ", {"-3:12ab", "-1: ", "-3:1.2.3", "-1: ", "-3:1e5", "-1: ", "-3:x-1", "-2:"}},
        // Integers keep 64 bits; GetInt cuts them to 32.
        {"4294967301 -2147483649", " ",
         {"-4:4294967301=4294967301/5", "-1: ", "-4:-2147483649=-2147483649/2147483647", "-2:"}},
        // Comment and string syntax is not the tokenizer's: quotes and slashes are word bytes.
        {"\"a b\" //c", " ", {"-3:\"a", "-1: ", "-3:b\"", "-1: ", "-3://c", "-2:"}},
        {"a\tb", "", {"-3:a\tb", "-2:"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Tokens(c.text, c.separators), c.tokens) << c.text;
}

TEST(GInStreamTokenizerTest, KeywordsAndZeroBytes)
{
    GDict<GBuffer, uint32_t> keywords;
    // The value stored for a keyword comes back as its token kind. Only a whole token matches:
    // "if" gives 7, while "iff" stays a word.
    keywords.Put(Of("if"), 7);
    EXPECT_EQ(Tokens("if iff", " ", keywords), (Strings{"7:if", "-1: ", "-3:iff", "-2:"}));
    // The default separators are read only between Initialize and Finalize, so the copy below has
    // to come after this call.
    GInStreamTokenizer::Initialize();
    // The explicit length keeps the zero byte; without it the string would end after "a".
    std::string zero("a\0b", 3);
    std::string defaults(reinterpret_cast<const char*>(GInStreamTokenizer::cDefaultSeparators.GetData()),
                         GInStreamTokenizer::cDefaultSeparators.GetCount());
    EXPECT_EQ(Tokens(zero, defaults), (Strings{"-3:a", "-1:" + std::string(1, '\0'), "-3:b", "-2:"}));
    EXPECT_EQ(Tokens(zero, " "), (Strings{"-3:" + zero, "-2:"}));
    GInStreamTokenizer::Finalize();
}

TEST(GInStreamTokenizerTest, TokensCrossChunksAndTheCallersStreamStays)
{
    // A number that spans the 1024-byte chunk boundary.
    std::string text(1020, 'x');
    // The space is at offset 1020 and the digits at 1021 to 1029. The number therefore spans a
    // boundary whether chunks are counted from offset 0 or from offset 1, where the tokenizer
    // starts.
    text += " 123456789 ";
    text += std::string("\0z", 2);
    const GBuffer bytes = Of(text);
    GMemoryInStream source(bytes);
    GBuffer piece;
    // Moves the source to offset 1 before the tokenizer gets it, so the first word has 1019 of the
    // 1020 letters.
    source.Read(piece, 1);
    GDict<GBuffer, uint32_t> none;
    GInStreamTokenizer tokens(source, none, Separators(" "));
    EXPECT_EQ(tokens.GetNextToken(), GInStreamTokenizer::cWord);
    EXPECT_EQ(tokens.GetTokenBuffer().GetLength(), 1019);  // from the stream's position
    EXPECT_EQ(tokens.GetNextToken(), GInStreamTokenizer::cSeparator);
    EXPECT_EQ(tokens.GetNextToken(), GInStreamTokenizer::cInteger);
    EXPECT_EQ(tokens.GetInt(), 123456789);
    EXPECT_EQ(tokens.GetNextToken(), GInStreamTokenizer::cSeparator);
    EXPECT_EQ(tokens.GetNextToken(), GInStreamTokenizer::cWord);
    EXPECT_EQ(tokens.GetTokenBuffer().GetLength(), 2);
    EXPECT_EQ(tokens.GetNextToken(), GInStreamTokenizer::cEnd);
    // Asking again after the end gives the end token again.
    EXPECT_EQ(tokens.GetNextToken(), GInStreamTokenizer::cEnd);
    // The source still stands at offset 1: of 1033 bytes it delivers the remaining 1032, although
    // the tokenizer has read to the end.
    EXPECT_EQ(source.Read(piece, 10000), static_cast<int32_t>(text.size()) - 1);
}
