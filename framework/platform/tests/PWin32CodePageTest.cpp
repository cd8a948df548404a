// The Windows code-page functions as the platform encodings call them. The same cases run against
// the real functions in the Windows build, so a difference points at compat/win32.
#include "GBasicTypes.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Units = std::u16string;
using Bytes = std::string;

// MB_ERR_INVALID_CHARS makes a byte sequence without a mapping fail the whole call instead of
// yielding a replacement character.
constexpr DWORD cStrict = MB_PRECOMPOSED | MB_ERR_INVALID_CHARS;

// The outcome of one decoding call; text is empty when the call failed.
struct Decoded
{
    int result;
    DWORD error;  // meaningful when result is 0
    Units text;
};

// Decodes exactly in.size() bytes, so zero bytes inside the input are converted like others and no
// terminator is added.
Decoded Decode(UINT codePage, DWORD flags, const Bytes& in)
{
    // No code page used here yields more units than it takes bytes, so the room never runs out,
    // and the eight extra units keep the pointer valid for empty input.
    std::vector<GUniChar> out(in.size() + 8, u'#');
    SetLastError(0);
    const int result = MultiByteToWideChar(codePage, flags, in.data(), int(in.size()),
                                           reinterpret_cast<WCHAR*>(out.data()), int(out.size()));
    // Braces evaluate from left to right, so the error is read before building the string can
    // change it.
    return {result, GetLastError(), Units(out.data(), result > 0 ? size_t(result) : 0)};
}

// The outcome of one encoding call; text is empty after a failure or a size query.
struct Encoded
{
    int result;
    DWORD error;
    Bytes text;
    BOOL usedDefault;
};

// A room of 0 passes a null buffer and so asks only for the size. askUsed must be false for
// CP_UTF8, where Windows rejects a pointer for the flag.
Encoded Encode(UINT codePage, DWORD flags, const Units& in, const char* defaultChar, bool askUsed, int room = 16)
{
    std::vector<char> out(size_t(room) + 1, '#');
    // 7 is neither TRUE nor FALSE, so a call that leaves the flag unwritten shows up in the
    // checks.
    BOOL used = 7;
    SetLastError(0);
    const int result = WideCharToMultiByte(codePage, flags, reinterpret_cast<const WCHAR*>(in.data()), int(in.size()),
                                           room ? out.data() : nullptr, room, defaultChar, askUsed ? &used : nullptr);
    return {result, GetLastError(), Bytes(out.data(), result > 0 && room ? size_t(result) : 0), used};
}

struct DecodeRow
{
    const char* name;
    UINT codePage;
    // A string with its own length, since one row has a zero byte in the middle.
    Bytes in;
    bool strictFails;
    Units lenient;  // also the strict result when that succeeds
};

TEST(PWin32CodePageTest, StrictAndLenientDecoding)
{
    // A 932 lead byte with an invalid trail is replaced together with that trail: 82 20 7A gives
    // U+30FB and z, and the space is gone. A zero byte after the lead byte is kept instead. In
    // UTF-8 a truncated sequence gives one U+FFFD, while stray continuation bytes give one each.
    const DecodeRow rows[] = {
        {"1252 bytes glibc leaves undefined", 1252, "\x81\x8D\x8F\x90\x9D", false, u"\u0081\u008D\u008F\u0090\u009D"},
        {"1252 euro and accents", 1252, "\x80\xE9\xFF", false, u"\u20AC\u00E9\u00FF"},
        {"932 hiragana a", 932, "\x82\xA0", false, u"\u3042"},
        {"932 half-width katakana and 0x80", 932, "\xB1\x80", false, u"\uFF71\u0080"},
        {"932 lone lead byte at the end", 932, "a\x82", true, u"a\u30FB"},
        {"932 lead byte with an invalid trail", 932, "\x82\x20z", true, u"\u30FBz"},
        {"932 lead byte before a zero byte", 932, Bytes("\x82\0z", 3), true, Units(u"\u30FB\0z", 3)},
        {"932 byte only lenient decoding takes", 932, "\xFE", true, u"\uF8F2"},
        {"10000 letters and signs", 10000, "\x80\xBD\xC6\xDB", false, u"\u00C4\u2126\u2206\u20AC"},
        {"10000 byte only lenient decoding takes", 10000, "\xF0", true, u"\uF8FF"},
        {"UTF-8 two and four bytes", CP_UTF8, "\xC3\xA9\xF0\x9F\x98\x80", false, u"\u00E9\U0001F600"},
        {"UTF-8 truncated sequence", CP_UTF8, "a\xC3", true, u"a\uFFFD"},
        {"UTF-8 stray continuation bytes", CP_UTF8, "\x80\x80z", true, u"\uFFFD\uFFFDz"},
    };
    for (const DecodeRow& row : rows) {
        SCOPED_TRACE(row.name);
        // UTF-8 takes no MB_PRECOMPOSED.
        const DWORD strictFlags = row.codePage == CP_UTF8 ? DWORD(MB_ERR_INVALID_CHARS) : cStrict;
        const DWORD lenientFlags = row.codePage == CP_UTF8 ? 0 : DWORD(MB_PRECOMPOSED);
        const Decoded strict = Decode(row.codePage, strictFlags, row.in);
        if (row.strictFails) {
            EXPECT_EQ(strict.result, 0);
            EXPECT_EQ(strict.error, DWORD(ERROR_NO_UNICODE_TRANSLATION));
        } else {
            // A failed call leaves text empty and no row expects an empty string, so this
            // comparison also proves that the strict call succeeded.
            EXPECT_EQ(strict.text, row.lenient);
        }
        const Decoded lenient = Decode(row.codePage, lenientFlags, row.in);
        EXPECT_EQ(lenient.result, int(row.lenient.size()));
        EXPECT_EQ(lenient.text, row.lenient);
    }
}

struct EncodeRow
{
    const char* name;
    UINT codePage;
    DWORD flags;
    Units in;
    // Null selects the code page's own default character, which is ? for 1252.
    const char* defaultChar;
    Bytes out;
    BOOL usedDefault;
};

TEST(PWin32CodePageTest, EncodingWithTheDefaultCharacter)
{
    // The default character stands in for each UTF-16 unit, so a surrogate pair gives @@.
    // WC_NO_BEST_FIT_CHARS refuses mappings that don't lead back: the yen sign becomes @ in 932
    // while the backslash passes. Where 932 has several codes for one character, the row pins the
    // one chosen, such as 81 E0 for U+2252.
    const EncodeRow rows[] = {
        {"932 hiragana a", 932, 0, u"\u3042", "@", "\x82\xA0", FALSE},
        {"1252 hiragana a", 1252, 0, u"a\u3042", "@", "a@", TRUE},
        {"1252 code page's own default", 1252, 0, u"\u3042", nullptr, "?", TRUE},
        {"1252 C1 controls glibc lacks", 1252, 0, u"\u0081\u009D", "@", "\x81\x9D", FALSE},
        {"1252 no best fit for A macron", 1252, WC_NO_BEST_FIT_CHARS, u"\u0100", "@", "@", TRUE},
        {"1252 surrogate pair", 1252, WC_NO_BEST_FIT_CHARS, u"\U0001F600", "@", "@@", TRUE},
        {"932 no one-way yen mapping", 932, WC_NO_BEST_FIT_CHARS, u"\u00A5\\", "@", "@\\", TRUE},
        {"932 duplicate codes pick one", 932, WC_NO_BEST_FIT_CHARS, u"\u2252\u2170", "@", "\x81\xE0\xFA\x40", FALSE},
        {"10000 ohm sign, not omega", 10000, WC_NO_BEST_FIT_CHARS, u"\u2126\u03A9", "@", "\xBD@", TRUE},
    };
    for (const EncodeRow& row : rows) {
        SCOPED_TRACE(row.name);
        const Encoded encoded = Encode(row.codePage, row.flags, row.in, row.defaultChar, true);
        EXPECT_EQ(encoded.result, int(row.out.size()));
        EXPECT_EQ(encoded.text, row.out);
        EXPECT_EQ(encoded.usedDefault, row.usedDefault);
    }
}

TEST(PWin32CodePageTest, Utf8LoneSurrogates)
{
    const Units lone = {u'a', char16_t(0xD800), u'b'};
    // The lone surrogate becomes EF BF BD, which is U+FFFD in UTF-8. The literal is split because
    // b is a hex digit and would otherwise be read as part of the last escape.
    EXPECT_EQ(Encode(CP_UTF8, 0, lone, nullptr, false).text, "a\xEF\xBF\xBD" "b");
    const Encoded strict = Encode(CP_UTF8, WC_ERR_INVALID_CHARS, lone, nullptr, false);
    EXPECT_EQ(strict.result, 0);
    EXPECT_EQ(strict.error, DWORD(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(PWin32CodePageTest, SizeQueriesAndTerminators)
{
    // -1 counts the terminator, in the size and in the output.
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, nullptr, 0), 4);
    GUniChar wide[8] = {};
    ASSERT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, reinterpret_cast<WCHAR*>(wide), 8), 4);
    // The explicit length of 4 keeps the terminating zero in the comparison.
    EXPECT_EQ(Units(wide, 4), Units(u"abc\0", 4));
    // With an explicit length no terminator is counted: four bytes are two double-byte characters.
    EXPECT_EQ(MultiByteToWideChar(932, cStrict, "\x82\xA0\x82\xA2", 4, nullptr, 0), 2);

    const GUniChar hiragana[] = u"\u3042";
    // Two bytes for the character and one for the terminator.
    EXPECT_EQ(WideCharToMultiByte(932, 0, reinterpret_cast<const WCHAR*>(hiragana), -1, nullptr, 0, nullptr, nullptr), 3);
    // A size query reports the use of the default character as well.
    BOOL used = FALSE;
    EXPECT_EQ(WideCharToMultiByte(1252, 0, reinterpret_cast<const WCHAR*>(hiragana), -1, nullptr, 0, "@", &used), 2);
    EXPECT_TRUE(used);

    // Strict decoding fails a size query too.
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(932, cStrict, "a\x82", 2, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(PWin32CodePageTest, SmallBuffersAndBadArguments)
{
    SetLastError(0);
    GUniChar wide[2];
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 3, reinterpret_cast<WCHAR*>(wide), 2), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));

    // A double-byte character is never split; the flag covers only what was converted.
    const Encoded split = Encode(932, 0, u"\u3042", "@", true, 1);
    // The character needs two bytes and there is room for one, so the call fails without reporting
    // a partial count.
    EXPECT_EQ(split.result, 0);
    EXPECT_EQ(split.error, DWORD(ERROR_INSUFFICIENT_BUFFER));
    // T fills the single byte and h no longer fits, so the conversion stops before U+0440, which
    // 1252 lacks, and the flag must be FALSE.
    const Encoded early = Encode(1252, 0, u"Th\u0440i", nullptr, true, 1);
    EXPECT_EQ(early.error, DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_FALSE(early.usedDefault);

    // The calls run while the array is being built, so only their results are kept; each may
    // overwrite the last error of the one before.
    const struct { const char* name; int result; } calls[] = {
        {"empty input", MultiByteToWideChar(1252, 0, "abc", 0, reinterpret_cast<WCHAR*>(wide), 2)},
        {"no output for a size", MultiByteToWideChar(1252, 0, "abc", 3, nullptr, 2)},
        {"negative output size", MultiByteToWideChar(1252, 0, "abc", 3, reinterpret_cast<WCHAR*>(wide), -1)},
        {"unknown code page", MultiByteToWideChar(12345, 0, "abc", 3, reinterpret_cast<WCHAR*>(wide), 2)},
        {"no input", WideCharToMultiByte(1252, 0, nullptr, 3, nullptr, 0, nullptr, nullptr)},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.name);
        EXPECT_EQ(call.result, 0);
    }
    // An input length of 0 is an error even for a size query, and this call stands alone so that
    // its error code can be read.
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 0, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

struct FoldRow
{
    const char* name;
    Units in;
    Units out;
};

TEST(PWin32CodePageTest, FoldPrecomposed)
{
    // Marks are sorted by combining class before composing: the dot below U+0323 moves ahead of
    // the dot above U+0307, and with s they form U+1E69. The same sorting shows in x with two
    // marks, though nothing composes there. U+0915 U+093C stays as it is because Unicode excludes
    // U+0958 from composition.
    const FoldRow rows[] = {
        {"e with combining acute", u"e\u0301", u"\u00E9"},
        {"already composed", u"\u00E9x\u00C5", u"\u00E9x\u00C5"},
        {"two marks on one letter", u"A\u030A\u0301", u"\u01FA"},
        {"marks out of canonical order", u"s\u0307\u0323", u"\u1E69"},
        {"mark that composes with nothing", u"x\u0301\u0327", u"x\u0327\u0301"},
        {"hangul jamo", u"\u1100\u1161\u11A8", u"\uAC01"},
        {"composition exclusion", u"\u0915\u093C", u"\u0915\u093C"},
    };
    for (const FoldRow& row : rows) {
        SCOPED_TRACE(row.name);
        GUniChar out[16] = {};
        const int result = FoldStringW(MAP_PRECOMPOSED, reinterpret_cast<const WCHAR*>(row.in.data()), int(row.in.size()),
                                       reinterpret_cast<WCHAR*>(out), 16);
        EXPECT_EQ(Units(out, result > 0 ? size_t(result) : 0), row.out);
    }
    const GUniChar text[] = u"e\u0301";
    EXPECT_EQ(FoldStringW(MAP_PRECOMPOSED, reinterpret_cast<const WCHAR*>(text), 2, nullptr, 0), 1);
    // -1 takes in the terminator, so the size is 2 where the explicit length above gives 1.
    EXPECT_EQ(FoldStringW(MAP_PRECOMPOSED, reinterpret_cast<const WCHAR*>(text), -1, nullptr, 0), 2);

    // A low surrogate without its high one is invalid text and fails even the size query.
    const GUniChar lone[] = {u'a', GUniChar(0xDC00), 0};
    SetLastError(0);
    EXPECT_EQ(FoldStringW(MAP_PRECOMPOSED, reinterpret_cast<const WCHAR*>(lone), -1, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(PWin32CodePageTest, AnsiCodePageFollowsTheSystemSetting)
{
    // The stand-in reads W32_ACP on every call; Windows keeps its own setting, so the checks
    // below only relate the calls to each other.
    const char* previous = std::getenv("W32_ACP");
    // Copied before putenv, which may invalidate the pointer that getenv returned.
    const std::string saved = previous ? previous : "";
    // Static because the environment refers to this array until the entry is replaced, and not
    // const because putenv takes a char pointer.
    static char japanese[] = "W32_ACP=932";
    putenv(japanese);

    // The checks up to the restoring code are EXPECTs, since a failing ASSERT would return early
    // and leave W32_ACP at 932.
    const UINT acp = GetACP();
    char text[20] = {};
    const int length = GetLocaleInfoA(GetSystemDefaultLCID(), LOCALE_IDEFAULTANSICODEPAGE, text, 20);
    EXPECT_EQ(std::string(text), std::to_string(acp));
    // The length counts the terminator: 932 gives 4.
    EXPECT_EQ(length, int(std::to_string(acp).size() + 1));
    EXPECT_EQ(GetLocaleInfoA(GetSystemDefaultLCID(), LOCALE_IDEFAULTANSICODEPAGE, nullptr, 0), length);
    SetLastError(0);
    // Room for two characters can't hold even a three-digit code page and its terminator.
    EXPECT_EQ(GetLocaleInfoA(GetSystemDefaultLCID(), LOCALE_IDEFAULTANSICODEPAGE, text, 2), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    // CP_ACP must decode like the code page that GetACP named, whichever that is.
    EXPECT_EQ(Decode(CP_ACP, MB_PRECOMPOSED, "\x82\xA0\x80").text, Decode(acp, MB_PRECOMPOSED, "\x82\xA0\x80").text);

    // putenv keeps the pointer, so the restored entry needs storage that outlives the test.
    static char restore[96];
    // Cut to 95 characters so that the terminator still fits into the array.
    const std::string entry = ("W32_ACP=" + saved).substr(0, sizeof restore - 1);
    entry.copy(restore, entry.size());
    // std::string::copy writes no terminating zero.
    restore[entry.size()] = '\0';
    putenv(restore);
}

} // namespace
