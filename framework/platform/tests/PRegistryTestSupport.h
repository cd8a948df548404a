// framework/platform/tests/PRegistryTestSupport.h - a registry key of its own for each test,
// below HKEY_CURRENT_USER\Software, removed with everything below it afterwards.
#ifndef FRAMEWORK_PLATFORM_TESTS_PREGISTRYTESTSUPPORT_H
#define FRAMEWORK_PLATFORM_TESTS_PREGISTRYTESTSUPPORT_H

#include "GPlatformTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline const WCHAR* RegW(const std::u16string& text) { return reinterpret_cast<const WCHAR*>(text.c_str()); }

/// Deletes a key and all its sub-keys; a missing key is no error.
inline void DeleteRegistryTree(HKEY parent, const std::u16string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, RegW(path), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    std::vector<std::u16string> names;
    for (DWORD index = 0;; ++index) {
        std::vector<WCHAR> name(512);
        DWORD length = DWORD(name.size());
        if (RegEnumKeyExW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(reinterpret_cast<const char16_t*>(name.data()), length);
    }
    for (const std::u16string& name : names) DeleteRegistryTree(key, name);
    RegCloseKey(key);
    RegDeleteKeyW(parent, RegW(path));
}

/// HKEY_CURRENT_USER\Software\GRegistryTest-<suite>-<process>-<n>, new for each test and open
/// with every right as mKey; under Wine it is the real registry, in the native build the
/// stand-in's.
class PRegistryTestBase : public GPlatformTestBase
{
protected:
    void SetUp() override
    {
        static int sCount = 0;
        std::string suite = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
        for (char& c : suite) c = c == '/' ? '-' : c;  // "Rows/Suite" of parameterised tests
        mPath = u"Software\\" + Widen("GRegistryTest-" + suite + "-" + std::to_string(GetCurrentProcessId()) +
                                      "-" + std::to_string(++sCount));
        DeleteRegistryTree(HKEY_CURRENT_USER, mPath);
        DWORD disposition = 0;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, RegW(mPath), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &mKey, &disposition));
        ASSERT_EQ(DWORD(REG_CREATED_NEW_KEY), disposition);
    }

    void TearDown() override
    {
        if (mKey) RegCloseKey(mKey);
        DeleteRegistryTree(HKEY_CURRENT_USER, mPath);
        GPlatformTestBase::TearDown();
    }

    static std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

    /// The test key's path below HKEY_CURRENT_USER, with `below` appended when given.
    std::u16string Path(const std::u16string& below = u"") const
    {
        return below.empty() ? mPath : mPath + u"\\" + below;
    }

    /// Creates a sub-key of the test key (and the keys between).
    void CreateKey(const std::u16string& below, const std::u16string& className = u"")
    {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS,
                  RegCreateKeyExW(mKey, RegW(below), 0,
                                  className.empty() ? nullptr : const_cast<WCHAR*>(RegW(className)), 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr));
        RegCloseKey(key);
    }

    /// Writes a value of the test key with the UTF-16 function.
    void SetValue(const std::u16string& name, DWORD type, const std::string& bytes, HKEY key = nullptr)
    {
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key ? key : mKey, RegW(name), 0, type,
                                                reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size())));
    }

    /// UTF-16 text as the bytes of a value, with the terminating zero unit unless told otherwise.
    static std::string WideBytes(const std::u16string& text, bool terminate = true)
    {
        std::string bytes(reinterpret_cast<const char*>(text.data()), 2 * text.size());
        if (terminate) bytes.append(2, '\0');
        return bytes;
    }

    std::u16string mPath;
    HKEY mKey = nullptr;
};

#endif // FRAMEWORK_PLATFORM_TESTS_PREGISTRYTESTSUPPORT_H
