/*
 * Checks which three numbers CDLLVersion takes from a DLL's version data and what it reports for
 * files that have none. Each case goes through Read, which uses a fresh reader and returns its
 * result together with the three numbers, so one file cannot influence the next. The inputs are
 * fixture files, files in the test's own folder and, for the lookup by bare name, a temporary copy
 * in the system folder.
 */
#include "win32/CDLLVersion.h"

#include "PWin32TestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

/// A fixture file of tests/data/version in Windows form.
std::u16string Fixture(const char* leaf)
{
    std::u16string path = Widen(std::string(G_PLATFORM_TEST_DATA) + "/version/" + leaf);
    for (char16_t& c : path) c = c == u'/' ? u'\\' : c;
    return path;
}

struct Version
{
    int32_t found, major, minor, build;
};

/// Version files in the test's own folder where a test needs one.
class CDLLVersionTest : public PWin32FolderTest
{
};

Version Read(const std::u16string& file)
{
    // The -1 values show whether ReadVersion wrote its outputs: a file without a version has to
    // leave major at -1.
    Version version = {0, -1, -1, -1};
    CDLLVersion reader;
    version.found = reader.ReadVersion(reinterpret_cast<const GUniChar*>(file.c_str()), version.major, version.minor,
                                       version.build);
    return version;
}

TEST_F(CDLLVersionTest, NumbersComeFromTheVersionTextOrTheFixedBlock)
{
    const struct Row
    {
        const char* file;
        int32_t major, minor, build;
    } rows[] = {
        {"version6.dll", 6, 1, 7601},     // "6.1.7601.17514"
        {"version1.dll", 1, 0, 3},        // "1, 0, 3, 0"
        {"version25.dll", 2, 5, 9},       // "2.5": two numbers, so the fixed block 2.5.9.0
        {"version-mixed.dll", 1, 3, 4},   // "1.2, 3, 4": the comma parse reads the whole text
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const Version version = Read(Fixture(row.file));
        EXPECT_NE(version.found, 0);
        EXPECT_EQ(version.major, row.major);
        EXPECT_EQ(version.minor, row.minor);
        EXPECT_EQ(version.build, row.build);
    }
}

TEST_F(CDLLVersionTest, FilesWithoutAResourceGiveNoVersion)
{
    ASSERT_TRUE(WriteWhole(Path(u"text.dll"), "MZ but no more"));
    for (const std::u16string& file : {Fixture("noversion.dll"), Path(u"text.dll"), Path(u"missing.dll")}) {
        SCOPED_TRACE(Narrow(file));
        const Version version = Read(file);
        EXPECT_EQ(version.found, 0);
        EXPECT_EQ(version.major, -1);
    }
}

TEST_F(CDLLVersionTest, ABareNameIsFoundInTheSystemFolder)
{
    WCHAR folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    ASSERT_GT(length, 0u);
    // With too small a buffer the call returns the size it needs, so a result below MAX_PATH means
    // that the folder was written.
    ASSERT_LT(length, UINT(MAX_PATH));
    // The process ID keeps test programs that run at the same time from sharing one file in the
    // system folder.
    const std::u16string leaf = Widen("gversiontest-" + std::to_string(GetCurrentProcessId()) + ".dll");
    const std::u16string copy = U(folder) + u"\\" + leaf;
    ASSERT_TRUE(CopyFileW(W(Fixture("version6.dll")), W(copy), FALSE)) << GetLastError();
    const Version version = Read(leaf);
    // Deleted before the comparisons, so the copy is gone whatever they find.
    DeleteFileW(W(copy));
    EXPECT_NE(version.found, 0);
    EXPECT_EQ(version.major, 6);
    EXPECT_EQ(version.minor, 1);
    EXPECT_EQ(version.build, 7601);
}

} // namespace
