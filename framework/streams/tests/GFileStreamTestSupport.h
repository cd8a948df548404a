// framework/streams/tests/GFileStreamTestSupport.h - a unique folder for the file-stream tests.
#ifndef FRAMEWORK_STREAMS_TESTS_GFILESTREAMTESTSUPPORT_H
#define FRAMEWORK_STREAMS_TESTS_GFILESTREAMTESTSUPPORT_H

#include "GEncodingTestSupport.h"
#include "GPathName.h"
#include "GString.h"
#include "GUnicodeEncoding.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

/// A suite with the framework's encodings and a new folder under the temporary folder for each
/// test, removed with everything in it afterwards. Files are set up and checked with the Windows
/// API itself, so that the streams are judged by what reached the system.
class GFileStreamTestBase : public GEncodingTestBase
{
protected:
    void SetUp() override
    {
        WCHAR temp[MAX_PATH];
        const DWORD length = GetTempPathW(MAX_PATH, temp);
        ASSERT_GT(length, 0u);
        ASSERT_LT(length, DWORD(MAX_PATH));
        static int sCount = 0;
        const std::string leaf = std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
                                 "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++sCount);
        mFolder = reinterpret_cast<const char16_t*>(temp) + std::u16string(leaf.begin(), leaf.end());
        Remove(mFolder);
        ASSERT_TRUE(CreateDirectoryW(W(mFolder), nullptr)) << GetLastError();
        mRoot.SetNativePathString(GString(reinterpret_cast<const unsigned char*>(mFolder.data()),
                                          static_cast<int32_t>(2 * mFolder.size()), GUnicodeEncoding::GetInstance(),
                                          false));
    }
    void TearDown() override
    {
        Remove(mFolder);
        GEncodingTestBase::TearDown();
    }

    /// The test folder joined with a portable relative path ("a/b.txt").
    GPathName Path(const std::string& relative) const { return mRoot / GPathName(relative.c_str()); }

    /// The file's bytes, or "<code>" when it cannot be read.
    std::string Contents(const GPathName& path) const
    {
        HANDLE file = CreateFileW(W(Native(path)), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return "<" + std::to_string(GetLastError()) + ">";
        std::string bytes;
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got) bytes.append(buffer, got);
        CloseHandle(file);
        return bytes;
    }
    void SetContents(const GPathName& path, const std::string& bytes) const
    {
        HANDLE file = CreateFileW(W(Native(path)), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr));
        CloseHandle(file);
    }
    /// Whether some handle still holds the file: then it cannot be opened without sharing.
    bool IsHeldOpen(const GPathName& path) const
    {
        HANDLE file = CreateFileW(W(Native(path)), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
        CloseHandle(file);
        return false;
    }

    static std::u16string Native(const GPathName& path)
    {
        const GBuffer units = path.GetNativePathString().GetBuffer(GUnicodeEncoding::GetInstance());
        return std::u16string(reinterpret_cast<const char16_t*>(units.GetPtr()), size_t(units.GetLength() / 2));
    }
    static const WCHAR* W(const std::u16string& text) { return reinterpret_cast<const WCHAR*>(text.c_str()); }

    GPathName mRoot;

private:
    static void Remove(const std::u16string& path)
    {
        const DWORD attributes = GetFileAttributesW(W(path));
        if (attributes == INVALID_FILE_ATTRIBUTES) return;
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            DeleteFileW(W(path));
            return;
        }
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(W(path + u"\\*"), &data);
        std::vector<std::u16string> names;
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::u16string name = reinterpret_cast<const char16_t*>(data.cFileName);
                if (name != u"." && name != u"..") names.push_back(name);
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
        for (const std::u16string& name : names) Remove(path + u"\\" + name);
        RemoveDirectoryW(W(path));
    }

    std::u16string mFolder;
};

#endif // FRAMEWORK_STREAMS_TESTS_GFILESTREAMTESTSUPPORT_H
