/*
 * Runs GPrefFileModule against real files in the fixture's folder. A test opens a module on a
 * path, changes entries in memory, saves, and compares the bytes on disk; Describe shows what the
 * module holds and Contents what the file holds, so the two can be checked apart. Reading back
 * goes through a second module on the same path, because the first would only show its own memory.
 * The encoding passed to the constructor sets the written form: GUnicodeEncoding puts a mark in
 * front, while GUTF8Encoding and GWinAnsiEncoding write none.
 */
#include "GPrefFileModule.h"

#include "GEncodingTestSupport.h"
#include "GException.h"
#include "GFileStreamTestSupport.h"
#include "GFileSystem.h"
#include "GPrefTestSupport.h"
#include "GUTF8Encoding.h"
#include "GWinAnsiEncoding.h"

#include <gtest/gtest.h>

namespace {

class GPrefFileModuleTest : public GFileStreamTestBase
{
};

// The writer's exact form: CR LF line ends, one blank line after the begin marker and one after
// each dictionary. It serves both as file content to read and as the expected output, so a change
// of layout in the writer shows up here.
const char* const cOneGroup = "#BEGINPREFS\r\n\r\n\"g\"\r\n#BEGINDICT\r\n\"k\" \"v\"\r\n#ENDDICT\r\n\r\n#ENDPREFS\r\n";

TEST_F(GPrefFileModuleTest, WritesOnlyWhenChangedAndReadsBackWhatItWrote)
{
    // The folder "sub" is not made by the test, so the first real flush has to create it along
    // with the file.
    const GPathName path = Path("sub/user.uprefs");
    GPrefFileModule module(path, GUnicodeEncoding::GetInstance());
    EXPECT_EQ(Describe(module), "");
    EXPECT_FALSE(module.IsDirty());
    module.FlushPrefs();
    EXPECT_EQ(Contents(path), "<3>") << "a clean module writes nothing";

    module.Set(B("g"), B("k"), U8("v"));
    module.FlushPrefs();
    EXPECT_FALSE(module.IsDirty());
    EXPECT_EQ(Contents(path), Utf16LE(cOneGroup));

    GPrefFileModule again(path, GUnicodeEncoding::GetInstance());
    EXPECT_EQ(Describe(again), "g{k=v}");
    EXPECT_FALSE(again.IsDirty());

    // Taking out the only key leaves "g" without entries, and the writer skips such groups, so
    // just the two markers remain.
    again.Remove(B("g"), B("k"));
    again.FlushPrefs();
    EXPECT_EQ(Contents(path), Utf16LE("#BEGINPREFS\r\n\r\n#ENDPREFS\r\n"));
}

// Works on a copy and changes the first occurrence only; text without the searched part comes back
// unchanged. The placeholders used with it must therefore stand once in the file.
std::string Replaced(std::string text, const std::string& what, const std::string& with)
{
    const size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

TEST_F(GPrefFileModuleTest, ValuesThatAreNotUTF8KeepTheirBytes)
{
    // Each byte that is not UTF-8 reads as its own escape U+DC80..U+DCFF (Python's
    // surrogateescape gives the same units), and a file changed elsewhere is written back with
    // those very bytes.
    struct Row { const char* name; std::string value; std::u16string units; };
    // The reader has to give up one byte at a time and then try again. In C3 28 the 28 is no
    // continuation byte, so only C3 becomes U+DCC3 and "(" stays a character. C0 AF would be a
    // second spelling of "/", ED A0 80 would be U+D800, and F4 90 80 80 would be U+110000, past
    // the last code point; each of their bytes is escaped separately, while the proper C3 A9 in
    // the same value still reads as U+00E9.
    const Row rows[] = {
        {"lone FF", "abc\xFF" "def ghi", u"abc\xDCFF" u"def ghi"},
        {"bad continuation", "\xC3\x28x", u"\xDCC3(x"},
        {"overlong", "/\xC0\xAF/", u"/\xDCC0\xDCAF/"},
        {"encoded surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80 \xC3\xA9", u"\xDCF4\xDC90\xDC80\xDC80 \u00E9"},
        {"truncated at the end", "x\xE2\x82", u"x\xDCE2\xDC82"},
    };
    const GPathName path = Path("bad.uprefs");
    {
        // The file in the writer's own form and order, the value to be put in its place.
        GPrefFileModule writer(path, GUTF8Encoding::GetInstance());
        writer.Set(B("g"), B("k"), U8("@value@"));
        // The entries after the placeholder show that reading goes on past the bad bytes, and
        // "before" gives the test something to change without touching the value under test.
        writer.Set(B("g"), B("n"), U8("1"));
        writer.Set(B("h"), B("m"), U8("before"));
        writer.FlushPrefs();
    }
    const std::string form = Contents(path);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string original = Replaced(form, "@value@", row.value);
        SetContents(path, original);
        GPrefFileModule module(path, GUTF8Encoding::GetInstance());
        const GString& value = module.Get(B("g"), B("k"));
        EXPECT_EQ(ToUnits(value.GetBuffer(GUnicodeEncoding::GetInstance())), row.units);
        // Changing another group forces the whole file to be written again, so the odd bytes of
        // "k" must pass through the writer as well as the reader.
        module.Set(B("h"), B("m"), U8("after"));
        module.FlushPrefs();
        EXPECT_EQ(Contents(path), Replaced(original, "before", "after"));
        EXPECT_FALSE(GFileSystem::TryFileExists(Path("bad.uprefs.damaged"))) << "such a file is not damaged";
    }
    // Anywhere else an escape is a lone surrogate like any other: the plain UTF-8 form writes it
    // on its own.
    SetContents(path, Replaced(form, "@value@", "a\xFF"));
    // Held by value, because the module is a temporary that ends with this statement.
    const GString value = GPrefFileModule(path, GUTF8Encoding::GetInstance()).Get(B("g"), B("k"));
    // U+DCFF in the three-byte UTF-8 pattern is ED B3 BF; the byte FF comes back only when the
    // module writes its file.
    EXPECT_EQ(Text(value.GetBuffer(GUTF8Encoding::GetInstance())), "a\xED\xB3\xBF");
}

TEST_F(GPrefFileModuleTest, LoneSurrogatesThatNoReadingMadeAreWrittenAsReplacementCharacters)
{
    // An escape is written as its byte unless it would read back as a character with the next.
    const GPathName path = Path("set.uprefs");
    GPrefFileModule module(path, GUTF8Encoding::GetInstance());
    // Three cases in one value. U+D800 lies outside the escape range and becomes EF BF BD. U+DCC3
    // U+DCA9 would give the bytes C3 A9, which read back as one character, so the first is
    // replaced and the second is written as A9. U+DC80 stands alone and becomes the byte 80.
    module.Set(B("g"), B("k"), GString(Units(u"a\xD800" u"b\xDCC3\xDCA9" u"c\xDC80"), GUnicodeEncoding::GetInstance(), false));
    module.FlushPrefs();
    EXPECT_NE(Contents(path).find("\"k\" \"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xA9" "c\x80\""), std::string::npos) << Contents(path);
    const GString again = GPrefFileModule(path, GUTF8Encoding::GetInstance()).Get(B("g"), B("k"));
    // The replacement characters are now ordinary text, while the lone bytes A9 and 80 turn into
    // their escapes again.
    EXPECT_EQ(ToUnits(again.GetBuffer(GUnicodeEncoding::GetInstance())), u"a\uFFFD" u"b\uFFFD\xDCA9" u"c\xDC80");
}

TEST_F(GPrefFileModuleTest, RefreshDropsChangesAndRereadsTheFile)
{
    const GPathName path = Path("a.sprefs");
    SetContents(path, cOneGroup);
    GPrefFileModule module(path, GWinAnsiEncoding::GetInstance());
    EXPECT_EQ(Describe(module), "g{k=v}");
    module.Set(B("g"), B("k"), U8("changed"));
    // Written by hand with bare LF and no blank lines, which the reader accepts as well. The byte
    // E9 is U+00E9 in the Windows ANSI encoding, hence C3 A9 in the UTF-8 description below.
    SetContents(path, "#BEGINPREFS\n\"h\"\n#BEGINDICT\n\"x\" \"\xE9\"\n#ENDDICT\n#ENDPREFS\n");
    module.Refresh();
    EXPECT_EQ(Describe(module), "h{x=\xC3\xA9}");
    EXPECT_FALSE(module.IsDirty());

    // Marking the module changed is enough to make the flush write, even with the data just read;
    // the file then gets the writer's CR LF and blank lines.
    module.SetDirty(true);
    module.FlushPrefs();
    EXPECT_EQ(Contents(path), "#BEGINPREFS\r\n\r\n\"h\"\r\n#BEGINDICT\r\n\"x\" \"\xE9\"\r\n#ENDDICT\r\n\r\n#ENDPREFS\r\n")
        << "a single-byte encoding writes no mark";

    // Text without the begin marker leaves the module empty; the constructor does not throw.
    SetContents(path, "not preferences");
    EXPECT_EQ(Describe(GPrefFileModule(path, GWinAnsiEncoding::GetInstance())), "");
}

TEST_F(GPrefFileModuleTest, SaveAsWritesAtOnceAndMovesTheModule)
{
    const GPathName first = Path("first.uprefs");
    SetContents(first, cOneGroup);
    GPrefFileModule module(first, GUTF8Encoding::GetInstance());
    const GPathName second = Path("copy/second.uprefs");
    // The module has no changes here, yet SaveAs writes, and it makes the folder "copy" on the
    // way.
    module.SaveAs(second);
    EXPECT_EQ(Contents(second), cOneGroup);
    EXPECT_TRUE(module.GetPathName() == second);

    module.Set(B("g"), B("k"), U8("w"));
    module.FlushPrefs();
    EXPECT_EQ(Contents(first), cOneGroup);
    EXPECT_NE(Contents(second), cOneGroup);
}

TEST_F(GPrefFileModuleTest, AFailedWriteThrowsAndKeepsTheModuleDirty)
{
    // A plain file sits where the folder would have to be, so neither FlushPrefs nor SaveAs can
    // create its target. The changes must stay in memory and marked, or a later flush would have
    // nothing to save.
    SetContents(Path("blocker"), "a file where a folder should be");
    GPrefFileModule module(Path("blocker/user.uprefs"), GUnicodeEncoding::GetInstance());
    module.Set(B("g"), B("k"), U8("v"));
    EXPECT_THROW(module.FlushPrefs(), GException);
    EXPECT_TRUE(module.IsDirty());
    EXPECT_EQ(Describe(module), "g{k=v}");
    EXPECT_THROW(module.SaveAs(Path("blocker/other.uprefs")), GException);
    EXPECT_TRUE(module.IsDirty());
}

TEST_F(GPrefFileModuleTest, AWriteThatCannotTakeTheFilesPlaceLeavesTheOldFileWhole)
{
    const GPathName path = Path("user.uprefs");
    SetContents(path, cOneGroup);
    GPrefFileModule module(path, GWinAnsiEncoding::GetInstance());
    module.Set(B("g"), B("k"), U8("new"));
    // The group name is given as UTF-8 bytes, and the same bytes must come back after a trip
    // through a file in another encoding.
    module.Set(B("Gr\xC3\xBCppe"), B("k"), U8("v"));
    // A reader that holds the file open keeps the new file, once written, from taking its place.
    HANDLE reader = CreateFileW(W(Native(path)), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_THROW(module.FlushPrefs(), GException);
    CloseHandle(reader);
    EXPECT_EQ(Contents(path), cOneGroup);
    EXPECT_TRUE(module.IsDirty());

    // With the handle closed, the same module saves the changes it kept; nothing has to be set
    // again.
    module.FlushPrefs();
    GPrefFileModule again(path, GWinAnsiEncoding::GetInstance());
    EXPECT_EQ(Describe(again), "Gr\xC3\xBCppe{k=v} g{k=new}") << "a group name outside ASCII reads back";
    WIN32_FIND_DATAW found;
    // Looks for leaves beginning with "~"; an invalid handle means no match, which is the wanted
    // result, so the handle is closed only when the check has failed.
    HANDLE search = FindFirstFileW(W(Native(Path("~*"))), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "no new file is left beside the old one";
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

} // namespace
