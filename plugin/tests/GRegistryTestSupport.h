// plugin/tests/GRegistryTestSupport.h - the registry and package tests: the encodings and the
// preferences started per suite, the registry file removed before each test, and file helpers.
#ifndef PLUGIN_TESTS_GREGISTRYTESTSUPPORT_H
#define PLUGIN_TESTS_GREGISTRYTESTSUPPORT_H

#include "GEncodingTestSupport.h"
#include "GFileSystem.h"
#include "GPreferences.h"
#include "GPrefMemoryModule.h"
#include "GPrinterProcessorRegistry.h"
#include "GUTF8Encoding.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

inline GString U8(const std::string& s)
{
    return GString(reinterpret_cast<const unsigned char*>(s.data()), static_cast<int32_t>(s.size()),
                   GUTF8Encoding::GetInstance(), true);
}

inline std::string Utf8Of(const GString& s)
{
    const GBuffer bytes = s.GetBuffer(GUTF8Encoding::GetInstance());
    return std::string(reinterpret_cast<const char*>(bytes.GetPtr()), static_cast<size_t>(bytes.GetLength()));
}

inline std::string Utf8Of(const GPathName& path)
{
    return Utf8Of(path.GetCrossPlatformString());
}

/// UTF-16 little-endian (both builds' machine order) with the byte-order mark, from UTF-8.
inline std::string Utf16WithMark(const std::string& utf8)
{
    const GBuffer units = U8(utf8).GetBuffer(GUnicodeEncoding::GetInstance());
    return std::string("\xFF\xFE") +
           std::string(reinterpret_cast<const char*>(units.GetPtr()), static_cast<size_t>(units.GetLength()));
}

/// The path's file replaced by the bytes; its folder made when missing.
inline void WriteBytes(const GPathName& path, const std::string& bytes)
{
    if (!GFileSystem::TryFolderExists(path.GetBranch())) GFileSystem::CreateFolder(path.GetBranch());
    const GBuffer native = path.GetNativePathString().GetBuffer(GUnicodeEncoding::GetInstance());
    std::u16string wide(reinterpret_cast<const char16_t*>(native.GetPtr()), size_t(native.GetLength() / 2));
    HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(wide.c_str()), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << Utf8Of(path);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr));
    CloseHandle(file);
}

/// Each test meets no registry file; the preferences have a memory module for the settings.
class GRegistryTestBase : public GEncodingTestBase
{
protected:
    void SetUp() override
    {
        GPreferences::Initialize();
        GPreferences::SetPrefModule(GPreferences::cMemoryModule, new GPrefMemoryModule, true);
        GFileSystem::TryToRemoveFile(GPrinterProcessorRegistry::GetRegistryPath());
    }
    void TearDown() override
    {
        GPreferences::Finalize();
        GEncodingTestBase::TearDown();
    }
};

#endif // PLUGIN_TESTS_GREGISTRYTESTSUPPORT_H
