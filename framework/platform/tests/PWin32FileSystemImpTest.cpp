// The Windows operations where they answer without the facade's checks in front.
#include "GFileTestSupport.h"
#include "win32/PWin32FileSystemImp.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#undef CreateFile

namespace {

/// Reaches the protected operations, as the facade does.
struct Imp : PWin32FileSystemImp
{
    using PWin32FileSystemImp::FileExists;
    using PWin32FileSystemImp::FolderExists;
    using PWin32FileSystemImp::GetDebugFolder;
};

class PWin32FileSystemImpTest : public GFileTestBase
{
};

TEST_F(PWin32FileSystemImpTest, TheEmptyPathIsAFolderAndNoFile)
{
    EXPECT_TRUE(Imp::FolderExists(GPathName()));
    EXPECT_FALSE(Imp::FileExists(GPathName()));
}

TEST_F(PWin32FileSystemImpTest, APlainFolderIsNeverAskedOfTheShell)
{
    // The shell knows no missing path: asking it would throw.
    const GPathName missing = Path("missing.lnk");
    EXPECT_FALSE(PWin32FileSystemImp::IsAliasWithAttributes(missing, FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_FALSE(PWin32FileSystemImp::IsAliasWithAttributes(Path("missing.txt"), FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(ExceptionIDOf([&] { PWin32FileSystemImp::IsAliasWithAttributes(missing, FILE_ATTRIBUTE_ARCHIVE); }),
              40072);
}

TEST_F(PWin32FileSystemImpTest, DebugFolderTakesThePlaceOfATemporaryPathThatNamesAFile)
{
    const GPathName file = Path("temp-file");
    ASSERT_TRUE(WriteWhole(Native(file), ""));
    // The system reads TMP, the stand-in W32_TEMP.
    const GScopedSetting windows("TMP", Narrow(Native(file)));
    const GScopedSetting standIn("W32_TEMP", Narrow(Native(file)));
    GPathName folder;
    Imp::GetDebugFolder(folder);
    EXPECT_EQ(folder, Path("HarbrixDebug"));
}

} // namespace
