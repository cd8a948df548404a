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

const char* const cOneGroup = "#BEGINPREFS\r\n\r\n\"g\"\r\n#BEGINDICT\r\n\"k\" \"v\"\r\n#ENDDICT\r\n\r\n#ENDPREFS\r\n";

TEST_F(GPrefFileModuleTest, WritesOnlyWhenChangedAndReadsBackWhatItWrote)
{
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

    again.Remove(B("g"), B("k"));
    again.FlushPrefs();
    EXPECT_EQ(Contents(path), Utf16LE("#BEGINPREFS\r\n\r\n#ENDPREFS\r\n"));
}

TEST_F(GPrefFileModuleTest, ValuesThatAreNotUTF8AreReplacedNeverCut)
{
    // Each maximal invalid sequence becomes U+FFFD and the text after it stays, read and written.
    const GPathName path = Path("bad.uprefs");
    const std::string value = "abc\xFF" "def \xC3\x28 \xF4\x90\x80\x80 ghi";
    SetContents(path, "#BEGINPREFS\r\n\r\n\"g\"\r\n#BEGINDICT\r\n\"k\" \"" + value + "\"\r\n#ENDDICT\r\n\r\n#ENDPREFS\r\n");
    GPrefFileModule module(path, GUTF8Encoding::GetInstance());
    const GBuffer units = module.Get(B("g"), B("k")).GetBuffer(GUnicodeEncoding::GetInstance());
    EXPECT_EQ(ToUnits(units), u"abc\uFFFD" u"def \uFFFD( \uFFFD\uFFFD\uFFFD\uFFFD ghi");
    module.Set(B("g"), B("other"), U8("x"));
    module.FlushPrefs();
    const std::string replaced = "abc\xEF\xBF\xBD" "def \xEF\xBF\xBD( \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD ghi";
    EXPECT_NE(Contents(path).find("\"k\" \"" + replaced + "\""), std::string::npos) << Contents(path);
}

TEST_F(GPrefFileModuleTest, RefreshDropsChangesAndRereadsTheFile)
{
    const GPathName path = Path("a.sprefs");
    SetContents(path, cOneGroup);
    GPrefFileModule module(path, GWinAnsiEncoding::GetInstance());
    EXPECT_EQ(Describe(module), "g{k=v}");
    module.Set(B("g"), B("k"), U8("changed"));
    SetContents(path, "#BEGINPREFS\n\"h\"\n#BEGINDICT\n\"x\" \"\xE9\"\n#ENDDICT\n#ENDPREFS\n");
    module.Refresh();
    EXPECT_EQ(Describe(module), "h{x=\xC3\xA9}");
    EXPECT_FALSE(module.IsDirty());

    module.SetDirty(true);
    module.FlushPrefs();
    EXPECT_EQ(Contents(path), "#BEGINPREFS\r\n\r\n\"h\"\r\n#BEGINDICT\r\n\"x\" \"\xE9\"\r\n#ENDDICT\r\n\r\n#ENDPREFS\r\n")
        << "a single-byte encoding writes no mark";

    SetContents(path, "not preferences");
    EXPECT_EQ(Describe(GPrefFileModule(path, GWinAnsiEncoding::GetInstance())), "");
}

TEST_F(GPrefFileModuleTest, SaveAsWritesAtOnceAndMovesTheModule)
{
    const GPathName first = Path("first.uprefs");
    SetContents(first, cOneGroup);
    GPrefFileModule module(first, GUTF8Encoding::GetInstance());
    const GPathName second = Path("copy/second.uprefs");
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
    module.Set(B("Gr\xC3\xBCppe"), B("k"), U8("v"));
    // A reader that holds the file open keeps the new file, once written, from taking its place.
    HANDLE reader = CreateFileW(W(Native(path)), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_THROW(module.FlushPrefs(), GException);
    CloseHandle(reader);
    EXPECT_EQ(Contents(path), cOneGroup);
    EXPECT_TRUE(module.IsDirty());

    module.FlushPrefs();
    GPrefFileModule again(path, GWinAnsiEncoding::GetInstance());
    EXPECT_EQ(Describe(again), "Gr\xC3\xBCppe{k=v} g{k=new}") << "a group name outside ASCII reads back";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(W(Native(Path("~*"))), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "no new file is left beside the old one";
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

} // namespace
