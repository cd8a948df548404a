/*
 * Pins down what GRegExpSupport::Match and Replace return for given texts, patterns and formats.
 * Match answers for the text as a whole, while Replace goes from match to match and returns only
 * what the format makes of them. Tables of rows drive the ordinary cases; separate tests cover
 * zero bytes, malformed patterns and runaway matching, where both an error in the pattern and a
 * search given up surface as std::runtime_error.
 */
#include "GRegExpSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

std::string Text(const GBuffer& b) { return std::string(reinterpret_cast<const char*>(b.GetRawData()), b.GetLength()); }

GBuffer Bytes(const char* p, int32_t n) { return GBuffer(reinterpret_cast<const unsigned char*>(p), n); }

TEST(GRegExpSupportTest, MatchTakesTheWholeText)
{
    struct Row { const char* text; const char* pattern; bool matches; };
    // For "a|ab" the first alternative leaves "b" over, so the engine must go back and try the
    // second; "a{2}" fails on "aaa" because one "a" remains.
    const Row rows[] = {
        {"abc", "abc", true},
        {"abc", "b", false},          // a part is not enough
        {"abc", "a.*", true},
        {"abc", "a.c", true},
        {"abc", ".*b.*", true},
        {"abc", "ABC", false},        // case-sensitive
        {"ab", "a|ab", true},         // an alternative that matches a prefix first is not the answer
        {"", "", true},
        {"", "a*", true},
        {"aaa", "a{2}", false},
        {"x1y", "\\w\\d\\w", true},   // Perl escapes
        {"ab", "(?=a)ab", true},      // Perl look-ahead
        {"b", "(?<=a)b", false},
        {"abab", "(ab)\\1", true},    // back reference
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.text) + " ~ " + r.pattern);
        EXPECT_EQ(GRegExpSupport::Match(GBuffer(r.text), GBuffer(r.pattern)), r.matches);
    }
}

TEST(GRegExpSupportTest, ReplaceKeepsOnlyTheFormattedMatches)
{
    struct Row { const char* text; const char* pattern; const char* format; const char* expected; };
    // In the "k1=v1;k2=v2" row the pattern's ";?" takes the separator into the match, so it
    // vanishes from the result.
    const Row rows[] = {
        {"a1b22c", "[0-9]+", "<$&>", "<1><22>"},
        {"abc", "b", "x", "x"},                          // not "axc"
        {"abc", "[0-9]", "x", ""},                       // no match: empty
        {"k1=v1;k2=v2", "(\\w+)=(\\w+);?", "$2:$1,", "v1:k1,v2:k2,"},
        {"ab", "(a)(b)", "\\t$2\\n", "\tb\n"},           // backslash escapes of the format
        {"ab", "b", "$$", "$"},
        {"aaa", "a*", "[$&]", "[aaa][]"},                // the empty match at the end counts
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.text) + " / " + r.pattern + " / " + r.format);
        EXPECT_EQ(Text(GRegExpSupport::Replace(GBuffer(r.text), GBuffer(r.pattern), GBuffer(r.format))), r.expected);
    }
}

TEST(GRegExpSupportTest, ArgumentsEndAtTheirFirstZeroByte)
{
    const GBuffer text = Bytes("ab\0c", 4);
    EXPECT_TRUE(GRegExpSupport::Match(text, GBuffer("ab")));
    EXPECT_FALSE(GRegExpSupport::Match(text, GBuffer("abc")));
    EXPECT_TRUE(GRegExpSupport::Match(GBuffer("a"), Bytes("a\0b", 3)));
    // The format is cut to "<$&>". Reading on would add "!" to each match, and reading the text on
    // would add "<c>".
    EXPECT_EQ(Text(GRegExpSupport::Replace(text, GBuffer("[a-z]"), Bytes("<$&>\0!", 6))), "<a><b>");
}

TEST(GRegExpSupportTest, MalformedPatternThrowsTheEnginesError)
{
    for (const char* pattern : {"(", "[a", "a{2,1}", "*"}) {
        SCOPED_TRACE(pattern);
        EXPECT_THROW(GRegExpSupport::Match(GBuffer("abc"), GBuffer(pattern)), std::runtime_error);
        EXPECT_THROW(GRegExpSupport::Replace(GBuffer("abc"), GBuffer(pattern), GBuffer("x")), std::runtime_error);
    }
}

TEST(GRegExpSupportTest, ExplosiveBacktrackingThrowsInsteadOfRunningOn)
{
    // With no "y" in the text, every way of splitting the 40 characters among the nested repeats
    // fails, and their number grows exponentially with the length.
    const GBuffer text(std::string(40, 'x').c_str());
    EXPECT_THROW(GRegExpSupport::Match(text, GBuffer("(x+x+)+y")), std::runtime_error);
}

} // namespace
