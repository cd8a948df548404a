// The registry functions as the registry classes call them. The same cases run against Wine's
// registry in the Windows build, so a difference points at compat/win32.
#include "PRegistryTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Exercises the registry calls on mKey, a key under HKEY_CURRENT_USER that the tests expect to
// find empty at their start. Text is often written through one character form and read through the
// other, so a conversion mistake cannot cancel itself out. The helpers turn results into plain
// strings and lists, which lets one comparison cover both data and errors. The last two tests form
// a pair: the final one starts copies of this program that run only the disabled one, and then
// counts what they wrote.
class PWin32RegistryApiTest : public PRegistryTestBase
{
protected:
    /// The text in the ANSI code page, as the system converts it.
    static std::string Ansi(const std::u16string& text)
    {
        // The first call only measures, the second fills the string. The length is passed
        // explicitly, so no terminating zero is counted or written, and callers add 1 where the
        // registry needs it. Empty or unconvertible text gives size 0 and so an empty result.
        const int size = WideCharToMultiByte(CP_ACP, 0, RegW(text), int(text.size()), nullptr, 0, nullptr, nullptr);
        std::string bytes(size_t(size > 0 ? size : 0), '\0');
        if (size > 0)
            WideCharToMultiByte(CP_ACP, 0, RegW(text), int(text.size()), &bytes[0], size, nullptr, nullptr);
        return bytes;
    }

    /// A value's type and bytes through the UTF-16 function, or the error as "<code>".
    std::string QueryW(const std::u16string& name, DWORD& type, HKEY key = nullptr)
    {
        // A fixed ceiling: a value above 4096 bytes comes back as an error text, not as data.
        std::string bytes(4096, '\0');
        DWORD size = DWORD(bytes.size());
        const LONG result = RegQueryValueExW(key ? key : mKey, RegW(name), nullptr, &type,
                                             reinterpret_cast<BYTE*>(&bytes[0]), &size);
        // The brackets keep an error apart from the data a test expects, so a missing value
        // compares equal to "<2>".
        if (result != ERROR_SUCCESS) return "<" + std::to_string(result) + ">";
        bytes.resize(size);
        return bytes;
    }

    // Returns the names in the order the registry lists them, which the case test depends on. An
    // unexpected error is reported and ends the walk, as the index loop has no other bound.
    std::vector<std::u16string> SubKeyNames(HKEY key)
    {
        std::vector<std::u16string> names;
        for (DWORD index = 0;; ++index) {
            WCHAR name[256];
            // Set again on each pass, because the call replaces the room with the length of the
            // name found. Key names have at most 255 characters, so 256 leaves space for the zero.
            DWORD length = 256;
            const LONG result = RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
            if (result == ERROR_NO_MORE_ITEMS) break;
            EXPECT_EQ(ERROR_SUCCESS, result);
            if (result != ERROR_SUCCESS) break;
            names.emplace_back(reinterpret_cast<const char16_t*>(name), length);
        }
        return names;
    }
};

TEST_F(PWin32RegistryApiTest, AnsiFunctionsConvertTextInTheAnsiCodePage)
{
    // The two letters outside ASCII make the conversion visible. These 5 characters take 5 bytes
    // in code page 1252 but 7 in UTF-8, so the checks below use ansi.size() and no fixed number.
    const std::u16string text = u"Gr\u00FC\u00DFe";
    const std::string ansi = Ansi(text);
    ASSERT_FALSE(ansi.empty());
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(mKey, "Ansi", 0, REG_SZ, reinterpret_cast<const BYTE*>(ansi.c_str()),
                                            DWORD(ansi.size() + 1)));
    DWORD type = 0;
    EXPECT_EQ(WideBytes(text), QueryW(u"ANSI", type));
    EXPECT_EQ(DWORD(REG_SZ), type);

    // The size asked for without a buffer is that of the ANSI text.
    SetValue(u"Wide", REG_EXPAND_SZ, WideBytes(text));
    DWORD size = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(mKey, "wide", nullptr, &type, nullptr, &size));
    EXPECT_EQ(DWORD(REG_EXPAND_SZ), type);
    EXPECT_EQ(DWORD(ansi.size() + 1), size);
    std::string bytes(size, '#');
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(mKey, "Wide", nullptr, &type, reinterpret_cast<BYTE*>(&bytes[0]), &size));
    EXPECT_EQ(ansi + '\0', bytes);

    // A text given without its zero gets the zero that follows it in memory, if one does.
    const char letters[] = "abcd";
    // The call looks one byte past the size it is given. After "abc" it finds 'd', so the value is
    // stored without a zero; in the "Ended" case below, "bcd" is followed by the literal's own
    // zero, which is stored too. The array must therefore reach beyond the 3 bytes passed.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(mKey, "Cut", 0, REG_SZ, reinterpret_cast<const BYTE*>(letters), 3));
    EXPECT_EQ(WideBytes(u"abc", false), QueryW(u"Cut", type));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(mKey, "Ended", 0, REG_SZ, reinterpret_cast<const BYTE*>(letters + 1), 3));
    EXPECT_EQ(WideBytes(u"bcd"), QueryW(u"Ended", type));

    // Other types pass unchanged.
    const std::string binary("\xFC\0\xDF", 3);
    // The zero in the middle and the two bytes above 0x7F would not survive being treated as text,
    // so they show whether a conversion took place.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(mKey, "Binary", 0, REG_BINARY,
                                            reinterpret_cast<const BYTE*>(binary.data()), DWORD(binary.size())));
    EXPECT_EQ(binary, QueryW(u"Binary", type));

    // Key names too.
    const std::string keyName = "K" + Ansi(u"\u00E9");
    CreateKey(u"K\u00E9");
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(mKey, keyName.c_str(), 0, KEY_READ, &key));
    RegCloseKey(key);
}

TEST_F(PWin32RegistryApiTest, BuffersTooSmallGiveMoreDataAndTheSizeNeeded)
{
    SetValue(u"Text", REG_SZ, WideBytes(u"Hello"));
    BYTE small[4];
    DWORD size = sizeof small, type = 0;
    EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueExW(mKey, RegW(u"Text"), nullptr, &type, small, &size));
    // "Hello" and its zero are 6 characters: 12 bytes in UTF-16, and 6 through the ANSI function
    // below. The failed call has overwritten size, so it is set anew before the next one.
    EXPECT_EQ(12u, size);
    size = 3;
    EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueExA(mKey, "Text", nullptr, &type, small, &size));
    EXPECT_EQ(6u, size);

    CreateKey(u"Longer");
    WCHAR name[16];
    DWORD length = 6;  // no room for the zero
    EXPECT_EQ(ERROR_MORE_DATA, RegEnumKeyExW(mKey, 0, name, &length, nullptr, nullptr, nullptr, nullptr));
    // The room is counted with the zero and the length returned without it: "Longer" needs 7 and
    // reports 6.
    length = 7;
    EXPECT_EQ(ERROR_SUCCESS, RegEnumKeyExW(mKey, 0, name, &length, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(6u, length);
    EXPECT_EQ(u"Longer", std::u16string(reinterpret_cast<const char16_t*>(name)));

    // The name has ample room here, so the error can come only from the 4-byte data buffer. Type
    // and needed size are still filled in.
    length = 16;
    size = sizeof small;
    EXPECT_EQ(ERROR_MORE_DATA, RegEnumValueW(mKey, 0, name, &length, nullptr, &type, small, &size));
    EXPECT_EQ(12u, size);
    EXPECT_EQ(DWORD(REG_SZ), type);

    DWORD subKeys = 0, maxSubKey = 0, values = 0, maxValueName = 0, maxValue = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyW(mKey, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values,
                                              &maxValueName, &maxValue, nullptr, nullptr));
    EXPECT_EQ(1u, subKeys);
    // The longest names are counted in characters without the zero, 6 for "Longer" and 4 for
    // "Text", while the longest value is counted in bytes with it. A name buffer sized from these
    // numbers needs one more character.
    EXPECT_EQ(6u, maxSubKey);
    EXPECT_EQ(1u, values);
    EXPECT_EQ(4u, maxValueName);
    EXPECT_EQ(12u, maxValue);
}

TEST_F(PWin32RegistryApiTest, NamesIgnoreCaseAndKeepTheirFirstCase)
{
    CreateKey(u"beta");
    CreateKey(u"Alpha");
    CreateKey(u"GAMMA");
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExW(mKey, RegW(u"ALPHA"), 0, nullptr, 0, KEY_READ, nullptr, &key, &disposition));
    EXPECT_EQ(DWORD(REG_OPENED_EXISTING_KEY), disposition);
    RegCloseKey(key);
    // The order is alphabetical without regard to case and not that of creation. Comparing plain
    // character codes would put GAMMA before beta.
    EXPECT_EQ((std::vector<std::u16string>{u"Alpha", u"beta", u"GAMMA"}), SubKeyNames(mKey));

    // Runs of separators count as one.
    CreateKey(u"alpha\\\\Inner");
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(mKey, RegW(u"ALPHA\\inner"), 0, KEY_READ, &key));
    RegCloseKey(key);

    SetValue(u"Value", REG_SZ, WideBytes(u"1"));
    // This replaces the data of the value above instead of adding a second one: index 0 keeps the
    // name "Value", while its data is now "2".
    SetValue(u"VALUE", REG_SZ, WideBytes(u"2"));
    WCHAR name[16];
    DWORD length = 16;
    ASSERT_EQ(ERROR_SUCCESS, RegEnumValueW(mKey, 0, name, &length, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(u"Value", std::u16string(reinterpret_cast<const char16_t*>(name), length));
    DWORD type = 0;
    EXPECT_EQ(WideBytes(u"2"), QueryW(u"value", type));
}

TEST_F(PWin32RegistryApiTest, EnumerationsEndWithNoMoreItems)
{
    WCHAR name[16];
    DWORD length = 16;
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumKeyExW(mKey, 0, name, &length, nullptr, nullptr, nullptr, nullptr));
    length = 16;
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumValueW(mKey, 0, name, &length, nullptr, nullptr, nullptr, nullptr));
    // Keys and values have separate name spaces, so both can be called "Only", and index 1 is past
    // the end in each list.
    CreateKey(u"Only");
    SetValue(u"Only", REG_DWORD, std::string(4, '\0'));
    length = 16;
    EXPECT_EQ(ERROR_SUCCESS, RegEnumKeyExW(mKey, 0, name, &length, nullptr, nullptr, nullptr, nullptr));
    length = 16;
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumKeyExW(mKey, 1, name, &length, nullptr, nullptr, nullptr, nullptr));
    length = 16;
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumValueW(mKey, 1, name, &length, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(PWin32RegistryApiTest, DeletedKeysAndValuesAreGone)
{
    CreateKey(u"Parent\\Child");
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyW(mKey, RegW(u"Parent")));  // it has a sub-key
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteKeyW(mKey, RegW(u"Missing")));
    HKEY child = nullptr;
    // Opened before the deletion, so that a handle to the deleted key remains for the checks
    // below.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(mKey, RegW(u"Parent\\Child"), 0, KEY_ALL_ACCESS, &child));
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyW(mKey, RegW(u"parent\\child")));
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(mKey, RegW(u"Parent\\Child"), 0, KEY_READ, &key));

    // The open handle stays with the deleted key, even once another takes its name.
    CreateKey(u"Parent\\Child");
    DWORD type = 0;
    const DWORD zero = 0;
    // The path leads to the new key by now. A handle that looked its path up again would write
    // there and succeed; the error shows that it is bound to the key it opened.
    EXPECT_EQ(ERROR_KEY_DELETED,
              RegSetValueExW(child, RegW(u"x"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), 4));
    EXPECT_EQ("<" + std::to_string(ERROR_KEY_DELETED) + ">", QueryW(u"x", type, child));
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(child));
    // Open nothing between these two closes: the system could hand out the same handle value
    // again, and the second close would then succeed.
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(child));

    SetValue(u"Gone", REG_DWORD, std::string(4, '\0'));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteValueW(mKey, RegW(u"GONE")));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValueW(mKey, RegW(u"Gone")));
    EXPECT_EQ("<2>", QueryW(u"Gone", type));
}

TEST_F(PWin32RegistryApiTest, HandlesKeepTheRightsTheyWereOpenedWith)
{
    CreateKey(u"Sub");
    // Bytes of 1, so that a zero written in spite of missing rights would show up when the value
    // is read back.
    SetValue(u"Value", REG_DWORD, std::string(4, '\1'));
    const DWORD zero = 0;
    DWORD type = 0;
    WCHAR name[16];
    DWORD length = 16;

    HKEY reader = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, RegW(Path()), 0, KEY_READ, &reader));
    EXPECT_EQ(ERROR_ACCESS_DENIED,
              RegSetValueExW(reader, RegW(u"Value"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), 4));
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteValueW(reader, RegW(u"Value")));
    // The unchanged bytes show that the refused write and the refused deletion left the value
    // alone.
    EXPECT_EQ(std::string(4, '\1'), QueryW(u"Value", type, reader));
    EXPECT_EQ(ERROR_SUCCESS, RegEnumKeyExW(reader, 0, name, &length, nullptr, nullptr, nullptr, nullptr));
    RegCloseKey(reader);

    HKEY writer = nullptr;
    // KEY_SET_VALUE alone covers neither querying nor enumerating, so the write succeeds while the
    // reads below get error 5, access denied.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, RegW(Path()), 0, KEY_SET_VALUE, &writer));
    EXPECT_EQ(ERROR_SUCCESS,
              RegSetValueExW(writer, RegW(u"Value"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), 4));
    EXPECT_EQ("<5>", QueryW(u"Value", type, writer));
    length = 16;
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegEnumKeyExW(writer, 0, name, &length, nullptr, nullptr, nullptr, nullptr));
    length = 16;
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegEnumValueW(writer, 0, name, &length, nullptr, nullptr, nullptr, nullptr));
    RegCloseKey(writer);
}

TEST_F(PWin32RegistryApiTest, BadPathsAndHandlesAreRefused)
{
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_BAD_PATHNAME, RegOpenKeyExW(HKEY_CURRENT_USER, RegW(u"\\" + Path()), 0, KEY_READ, &key));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(mKey, RegW(u"Missing\\Deeper"), 0, KEY_READ, &key));
    // Both failed openings must have left the variable as it was, so that a caller can test it for
    // null.
    EXPECT_EQ(nullptr, key);
    HKEY closed = nullptr;
    // Without a sub-key name this opens the same key a second time. Closing the new handle leaves
    // mKey usable and yields a value known to be stale.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(mKey, nullptr, 0, KEY_READ, &closed));
    ASSERT_EQ(ERROR_SUCCESS, RegCloseKey(closed));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegOpenKeyExW(closed, RegW(u""), 0, KEY_READ, &key));
}

// The second process of the next test: once the value "Go" appears in the key named by
// G_REGISTRY_WRITER_KEY, adds cWrites values named after G_REGISTRY_WRITER_ID, one opening and
// write at a time.
constexpr int cWrites = 100;

// The DISABLED_ prefix keeps this out of ordinary runs, where the two variables are not set and
// the assertions on them would fail.
TEST_F(PWin32RegistryApiTest, DISABLED_WriterProcess)
{
    const char* path = std::getenv("G_REGISTRY_WRITER_KEY");
    const char* id = std::getenv("G_REGISTRY_WRITER_ID");
    ASSERT_NE(nullptr, path);
    ASSERT_NE(nullptr, id);
    for (int wait = 0;; ++wait) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key));
        const LONG result = RegQueryValueExA(key, "Go", nullptr, nullptr, nullptr, nullptr);
        RegCloseKey(key);
        if (result == ERROR_SUCCESS) break;
        // The bound lets a writer end by itself if the starting process fails before giving the
        // signal.
        ASSERT_LT(wait, 60000);
        Sleep(1);
    }
    for (int i = 0; i < cWrites; ++i) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_SET_VALUE, &key));
        // The id keeps the writers' names apart, from w0-0 to w2-99, so a value missing from the
        // total was lost and not overwritten by another writer.
        const std::string name = std::string(id) + "-" + std::to_string(i);
        const DWORD value = DWORD(i);
        ASSERT_EQ(ERROR_SUCCESS,
                  RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4));
        RegCloseKey(key);
    }
}

TEST_F(PWin32RegistryApiTest, ProcessesWritingAtOnceLoseNothing)
{
    WCHAR program[1024];
    const DWORD programLength = GetModuleFileNameW(nullptr, program, 1024);
    ASSERT_GT(programLength, 0u);
    // A result equal to the buffer size would mean a cut path, which could not be started.
    ASSERT_LT(programLength, 1024u);
    // The quotes keep a program path with spaces together as one argument.
    std::u16string line = u"\"" + std::u16string(reinterpret_cast<const char16_t*>(program)) +
                          u"\" --gtest_filter=PWin32RegistryApiTest.DISABLED_WriterProcess"
                          u" --gtest_also_run_disabled_tests --gtest_brief=1";
    std::u16string own;
    WCHAR* strings = GetEnvironmentStringsW();
    // The block is a row of zero-terminated entries, ended by an empty one. Each step skips an
    // entry and its zero, and own collects the entries without the final empty one, so that more
    // can be appended.
    for (const WCHAR* p = strings; *p;) {
        const std::u16string entry(reinterpret_cast<const char16_t*>(p));
        own += entry + u'\0';
        p += entry.size() + 1;
    }
    FreeEnvironmentStringsW(strings);

    const int cProcesses = 3;
    std::vector<PROCESS_INFORMATION> processes;
    for (int n = 0; n < cProcesses; ++n) {
        // The second zero at the end closes the whole block; without it the system would read on
        // past the last variable.
        std::u16string environment = own + u"G_REGISTRY_WRITER_KEY=" + Path() + u'\0' + u"G_REGISTRY_WRITER_ID=w" +
                                     Widen(std::to_string(n)) + u'\0' + u'\0';
        // CreateProcessW may write into its command line, so each process gets a copy of its own.
        std::u16string mutableLine = line;
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        ASSERT_TRUE(CreateProcessW(program, const_cast<WCHAR*>(RegW(mutableLine)), nullptr, nullptr, FALSE,
                                   CREATE_UNICODE_ENVIRONMENT, const_cast<WCHAR*>(RegW(environment)), nullptr,
                                   &startup, &process))
            << GetLastError();
        processes.push_back(process);
    }
    // All start writing at once.
    SetValue(u"Go", REG_DWORD, std::string(4, '\0'));
    for (PROCESS_INFORMATION& process : processes) {
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, 120000));
        // Starts as a failure, so that an exit code that could not be read does not pass for
        // success. A failed assertion in a writer also gives a code other than 0.
        DWORD code = 1;
        EXPECT_TRUE(GetExitCodeProcess(process.hProcess, &code));
        EXPECT_EQ(0u, code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    DWORD values = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyW(mKey, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                                              nullptr, nullptr, nullptr, nullptr));
    // 3 writers with 100 values each and "Go" make 301. If one process overwrote another's change
    // to the key, the count would be lower.
    EXPECT_EQ(DWORD(cProcesses * cWrites + 1), values);
}

} // namespace
