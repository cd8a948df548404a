/*
 * These tests call the Windows version-resource API directly on small library files. The first
 * reads a whole resource into a buffer and queries it by path; the returned pointers lead into
 * that buffer, so it must outlive them. The second checks the error codes for files that give no
 * resource.
 */
#include "PWin32TestSupport.h"

#include <windows.h>
#include <winver.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::u16string VersionFixture()
{
    std::string path = std::string(G_PLATFORM_TEST_DATA) + "/version/version6.dll";
    std::u16string wide(path.begin(), path.end());
    // Backslashes are needed later too: the second test swaps the file name after the last one.
    for (char16_t& c : wide) c = c == u'/' ? u'\\' : c;
    return wide;
}

TEST(PWin32VersionApiTest, TheResourceAnswersItsFixedBlockTranslationAndTexts)
{
    const std::u16string file = VersionFixture();
    DWORD handle = 1;
    const DWORD size = GetFileVersionInfoSizeW(W(file.c_str()), &handle);
    ASSERT_GT(size, 0u) << GetLastError();
    std::vector<BYTE> resource(size);
    ASSERT_TRUE(GetFileVersionInfoW(W(file.c_str()), 0, size, resource.data()));

    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(resource.data(), W(u"\\"), &value, &length));
    ASSERT_EQ(length, UINT(sizeof(VS_FIXEDFILEINFO)));
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, value, sizeof fixed);
    EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
    // Each half packs two 16-bit numbers, the higher one first: 6 and 1 give 0x00060001. With 7601
    // and 17514 below, this is the 6.1.7601.17514 of the text entry.
    EXPECT_EQ(fixed.dwFileVersionMS, (6u << 16) | 1u);
    EXPECT_EQ(fixed.dwFileVersionLS, (7601u << 16) | 17514u);

    ASSERT_TRUE(VerQueryValueW(resource.data(), W(u"\\VarFileInfo\\Translation"), &value, &length));
    ASSERT_EQ(length, 4u);
    WORD pair[2];
    std::memcpy(pair, value, 4);
    // One language and code page pair takes four bytes. 0x0409 is US English and 0x04B0 is 1200,
    // UTF-16; written as hex digits they form the 040904b0 key used below.
    EXPECT_EQ(pair[0], 0x0409);
    EXPECT_EQ(pair[1], 0x04B0);

    // Keys are found ignoring case.
    ASSERT_TRUE(VerQueryValueW(resource.data(), W(u"\\StringFileInfo\\040904b0\\FileVersion"), &value, &length));
    const std::u16string text(static_cast<const char16_t*>(value));
    EXPECT_EQ(text, u"6.1.7601.17514");
    // The length of a text value is in characters and may include the closing zero, hence at least
    // the text's size.
    EXPECT_GE(length, UINT(text.size()));
    EXPECT_FALSE(VerQueryValueW(resource.data(), W(u"\\StringFileInfo\\040904B0\\Missing"), &value, &length));
}

TEST(PWin32VersionApiTest, FilesWithoutAResourceHaveNoSize)
{
    std::u16string file = VersionFixture();
    file.replace(file.rfind(u'\\') + 1, std::u16string::npos, u"noversion.dll");
    DWORD handle = 0;
    EXPECT_EQ(GetFileVersionInfoSizeW(W(file.c_str()), &handle), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_DATA_NOT_FOUND));  // it has no resources at all
    file.replace(file.rfind(u'\\') + 1, std::u16string::npos, u"missing.dll");
    EXPECT_EQ(GetFileVersionInfoSizeW(W(file.c_str()), &handle), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

} // namespace
